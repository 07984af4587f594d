#!/usr/bin/env bash
# Checks that every shared library the packaged program loads comes from a Debian package that
# the .deb's dependencies bring: the program, unpacked from the .deb, is started on a private X
# server with a window manager and computes one SHA-256 digest through its file dialog, while
# the dynamic loader reports each object it loads and what loaded it (LD_DEBUG=files), and the
# process's maps are read once the digest shows. Each library's file is looked up in dpkg's
# database; its package must be one that Depends or Pre-Depends names, or one in their closure
# as dpkg resolves it on this system: each dependency followed to the installed packages that
# satisfy it (the installed alternatives of a choice, the installed providers of a virtual
# package); Recommends and Suggests are not followed, since nothing makes them be there.
# One kind of library is let pass outside the closure, and listed: one that a library of another
# package opens by itself at run time (dlopen), with what that one needs in turn. Whether such a
# library is needed is its opener's to say in its own package (Qt tries the cursor library and
# every image format plugin that is installed, and does without them); a library the program
# links or opens itself is always the program's to declare. Since the loader names the caller of
# dlopen, and Qt's QLibrary calls it from libQt6Core, nothing passes so when the program itself
# imports a way to open libraries (dlopen, dlmopen, QLibrary, QPluginLoader).
# Usage: check-libs.sh DEB
deb=$(realpath "${1:?usage: check-libs.sh DEB}")
# shellcheck source=SCRIPTDIR/../tests/e2e/xsession.sh
source "$(dirname "$0")/../tests/e2e/xsession.sh"

dpkg-deb -x "$deb" "$work/tree" || fail "dpkg-deb could not unpack $deb"
program=$work/tree/usr/bin/orvalis
[ -x "$program" ] || fail "$deb holds no /usr/bin/orvalis"

# What the loader finds is the system's, as for an installed program: none of the settings that
# send Qt or the loader elsewhere, and no desktop that would bring a platform theme of its own.
unset LD_LIBRARY_PATH LD_PRELOAD QT_PLUGIN_PATH QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE \
    XDG_CURRENT_DESKTOP DESKTOP_SESSION WAYLAND_DISPLAY
start_x_session
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
head -c 100000 /dev/urandom >"$work/input"
sha256=$(sha256sum "$work/input" | cut -d' ' -f1 | tr a-f A-F)

mkdir "$work/ld"
start_program env LD_DEBUG=files LD_DEBUG_OUTPUT="$work/ld/trace" "$program"
main=$(wait_window '^Orvalis$') || fail "no visible window titled Orvalis"
retry 10 is_active "$main" || fail "the window never got the keyboard focus"
# SHA-256 is two items on from MD5, the one selected at start.
choose_file "$main" "$work/input" Down Down Return
box=$(retry 30 blank_box) || fail "no digest box; windows: $(program_windows)"
copied=$(copy_box_text "$box")
[ "$copied" = "$sha256" ] || fail "the digest box says '$copied', sha256sum '$sha256'"
sed -n 's/^[^/]*\(\/.*\.so[.0-9]*\)$/\1/p' "/proc/$program_pid/maps" >"$work/mapped"
dismiss_box
close_and_expect_exit_0 "$main"

# shellcheck disable=SC2016  # dpkg-query's own fields, not the shell's
dpkg-query -W -f='${Package}\t${db:Status-Status}\t${Provides}\t${Pre-Depends}, ${Depends}\n' \
    >"$work/status"
depends=$(dpkg-deb -f "$deb" Pre-Depends Depends | sed 's/^[A-Za-z-]*: //' | paste -sd, -)
opens=$(nm -D --undefined-only "$program" |
    sed -n 's/^ *U \(dlopen\|dlmopen\|_ZN8QLibrary.*\|_ZN13QPluginLoader.*\)$/\1/p' | paste -sd' ' -)
cat "$work"/ld/trace.* >"$work/trace" 2>/dev/null
grep -q 'calling init: .*libc\.so' "$work/trace" ||
    fail "the loader reported no library (LD_DEBUG ignored?)"
perl -MDpkg::Deps -MCwd=realpath -MFile::Basename -e '
    my ($program, $trace, $mapped, $status, $roots, $opens) = @ARGV;
    my $self = realpath($program);

    # What was loaded: each object as the loader reports loading it, with what loaded it and
    # how (needed: a dependency of the loading object; opened: a dlopen), and the files the
    # process has mapped.
    my (%reason, %loaded, %path);
    open my $in, "<", $trace or die "$trace: $!";
    while (<$in>) {
        if (/file=(\S+) \[\d+\];\s+(needed|dynamically loaded) by (\S+) \[/) {
            $reason{$1} //= [$2 eq "needed" ? "needed" : "opened", $3];
        } elsif (/file=(\S+) \[\d+\];\s+generating link map/) {
            $loaded{$1} = 1;
        } elsif (/calling init: (\/\S+)/) {
            $path{basename($1)} //= $1;
            $path{$1} = $1;
        }
    }
    open $in, "<", $mapped or die "$mapped: $!";
    while (<$in>) {
        chomp;
        $path{basename($_)} //= $_;
        $path{$_} //= $_;
    }
    my $unplaced = 0;
    my %library; # real path -> [path as loaded, how, by (real path)]
    # A name tried and not found is no load.
    for my $name (grep { $loaded{$_} } keys %reason) {
        my $at = $path{$name} // ($name =~ m{^/} ? $name : undef);
        if (!defined $at) {
            print "FAIL: $name was loaded, and left no trace of where from\n";
            $unplaced++;
            next;
        }
        my ($how, $by) = @{$reason{$name}};
        $library{realpath($at)} = [$at, $how, realpath($by) // $by];
    }
    for my $at (values %path) {
        $library{realpath($at)} //= [$at, "mapped", ""];
    }
    delete $library{$self};

    # Their packages, by every path dpkg may have recorded for each (Debian 12 merges /lib into
    # /usr/lib, and the database keeps each file where its package ships it).
    my %package;
    for my $real (keys %library) {
        my @paths = map { ($_, m{^/usr/} ? substr($_, 4) : "/usr$_") } ($library{$real}[0], $real);
        for (qx(dpkg-query -S @paths 2>/dev/null)) {
            $package{$real} //= $1 if /^([^:,\s]+)(?::\S+)?: (\/\S+)$/;
        }
    }

    # The closure of the dependencies among the installed packages.
    my (%depends, %providers);
    open $in, "<", $status or die "$status: $!";
    while (<$in>) {
        chomp;
        my ($name, $state, $provides, $deps) = split /\t/;
        next unless $state eq "installed";
        $depends{$name} .= ", $deps";
        $providers{$name}{$name} = 1;
        $providers{$_->{package}}{$name} = 1 for deps_parse($provides, union => 1)->get_deps;
    }
    my (%brought, @queue);
    my $follow = sub {
        (my $list = $_[0] // "") =~ s/^[,\s]+|[,\s]+$//g;
        $list =~ s/,[,\s]*/, /g;
        return if $list eq "";
        my $deps = deps_parse($list) or die "cannot parse: $list\n";
        for my $dep ($deps->get_deps) {
            for my $alternative ($dep->isa("Dpkg::Deps::OR") ? $dep->get_deps : ($dep)) {
                for my $installed (keys %{$providers{$alternative->{package}} // {}}) {
                    push @queue, $installed unless $brought{$installed}++;
                }
            }
        }
    };
    $follow->($roots);
    $follow->($depends{shift @queue}) while @queue;

    # A library outside the closure passes when another package opened it, or when what needed
    # it passes so.
    my %passes;
    my $passes;
    $passes = sub {
        my ($real, $depth) = @_;
        return $passes{$real} if exists $passes{$real};
        my ($at, $how, $by) = @{$library{$real}};
        return 0 if $opens ne "" || $depth > 50 || $by eq $self || $how eq "mapped";
        return $passes{$real} = 1 if $how eq "opened";
        return $passes{$real} = exists $library{$by} && !$brought{$package{$by} // ""}
            && $passes->($by, $depth + 1);
    };
    my ($failures, @passed) = ($unplaced);
    for my $real (sort keys %library) {
        my ($at, $how, $by) = @{$library{$real}};
        my $package = $package{$real};
        my $from = $how eq "mapped" ? "mapped" : "$how by $by";
        if (!defined $package) {
            print "FAIL: $at ($from) belongs to no Debian package\n";
            $failures++;
        } elsif ($brought{$package}) {
            next;
        } elsif ($passes->($real, 0)) {
            push @passed, "  $at, $package\x27s, $from";
        } else {
            print "FAIL: $at ($from) is $package\x27s, which the dependencies do not bring: $roots\n";
            $failures++;
        }
    }
    print "the program opens libraries itself ($opens): whatever was opened is its own to declare\n"
        if $opens ne "" && $failures;
    exit 1 if $failures;
    my %packages = map { $_ => 1 } grep { $brought{$_} } values %package;
    printf "libraries loaded at start and through a SHA-256 digest: %d, %d of them from %d " .
        "packages that the dependencies bring (%s)\n", scalar(keys %library),
        scalar(keys %library) - @passed, scalar(keys %packages), $roots;
    print "opened by another package\x27s library on its own, which decides whether it needs them:\n",
        join("\n", @passed), "\n" if @passed;
' "$program" "$work/trace" "$work/mapped" "$work/status" "$depends" "$opens"
