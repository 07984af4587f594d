#!/bin/sh
# The Makefile reads the package's build dependencies out of debian/control with sed; dpkg's own
# parser must find no dependency that the Makefile's list misses (one of each set of
# alternatives), and the list must hold nothing apt-get could not take as a package name.
# Usage: control-deps.sh SOURCE_DIR
set -eu
top=${1:?usage: control-deps.sh SOURCE_DIR}
# $(info) rather than a recipe: the list reaches no shell.
# shellcheck disable=SC2016  # make's expansions, not the shell's
listed=$(printf '$(info $(PACKAGE_PACKAGES))\nprint-package-packages: ; @:\n' |
    make -s -C "$top" -f Makefile -f - print-package-packages)
parsed=$(perl -MDpkg::Control::Info -MDpkg::Deps -e '
    my $deps = deps_parse(Dpkg::Control::Info->new($ARGV[0])->get_source->{"Build-Depends"},
                          build_dep => 1, reduce_restrictions => 0);
    for my $dep ($deps->get_deps) {
        my @alternatives = $dep->isa("Dpkg::Deps::OR") ? $dep->get_deps : ($dep);
        print join("|", map { $_->{package} } @alternatives), "\n";
    }' "$top/debian/control")
[ -n "$parsed" ] || { echo "FAIL: dpkg finds no Build-Depends in debian/control"; exit 1; }
status=0
for word in $listed; do
    printf '%s\n' "$word" | grep -Eqx '[a-z0-9][a-z0-9+.-]+' ||
        { echo "FAIL: the Makefile's package list holds '$word'"; status=1; }
done
for alternatives in $parsed; do
    found=
    for dep in $(printf '%s' "$alternatives" | tr '|' ' '); do
        [ "$dep" = debhelper-compat ] && dep=debhelper
        case " $listed " in *" $dep "*) found=$dep ;; esac
    done
    [ -n "$found" ] ||
        { echo "FAIL: the Makefile installs no $alternatives, a build dependency"; status=1; }
done
[ "$status" = 0 ] && echo "the Makefile installs every build dependency:" "$parsed"
exit "$status"
