#!/usr/bin/env python3
"""Draws the throughputs bench/compare-peers.sh measured as an SVG bar chart: one group per
algorithm, ours and each tool's bar, each group on its own scale (MD2 runs at a hundredth of
SHA-1's speed). Usage: bench/chart.py DATA.tsv OUT.svg"""

import sys
from html import escape

COLOURS = {"ours": "#1f6feb", "openssl": "#8c959f", "rhash": "#bf8700",
           "nettle-hash": "#2da44e", "coreutils": "#cf222e"}
ORDER = ["ours", "openssl", "rhash", "nettle-hash", "coreutils"]


def read(path):
    rows, title = {}, ""
    with open(path, encoding="utf-8") as data:
        for line in data:
            if line.startswith("#"):
                title = line.lstrip("# ").strip()
                continue
            alg, tool, rate = line.split()
            rows.setdefault(alg, {})[tool] = float(rate)
    return rows, title


def draw(rows, title):
    bar, gap, label_w, plot_w = 14, 12, 90, 520
    y = 44
    parts = []
    for alg, tools in rows.items():
        top = max(tools.values())
        names = [t for t in ORDER if t in tools] + sorted(set(tools) - set(ORDER))
        parts.append(f'<text x="8" y="{y + bar * len(names) / 2 + 4:.0f}" '
                     f'font-weight="bold">{escape(alg)}</text>')
        for name in names:
            width = plot_w * tools[name] / top if top > 0 else 0
            colour = COLOURS.get(name, "#6e7781")
            parts.append(f'<rect x="{label_w}" y="{y}" width="{width:.1f}" height="{bar - 2}" '
                         f'fill="{colour}"/>')
            parts.append(f'<text x="{label_w + width + 4:.1f}" y="{y + bar - 4}" '
                         f'font-size="11">{escape(name)} {tools[name]:.0f} MB/s</text>')
            y += bar
        y += gap
    height = y + 10
    width = label_w + plot_w + 170
    head = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'font-family="DejaVu Sans, sans-serif" font-size="12">'
            f'<rect width="100%" height="100%" fill="white"/>'
            f'<text x="8" y="22" font-size="14">Throughput in MB/s, {escape(title)}; '
            f'each group on its own scale</text>')
    return head + "".join(parts) + "</svg>\n"


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    rows, title = read(sys.argv[1])
    with open(sys.argv[2], "w", encoding="utf-8") as out:
        out.write(draw(rows, title))


if __name__ == "__main__":
    main()
