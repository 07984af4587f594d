# Set-up, build and test in one place. Every target installs the Debian packages it is missing
# first, all of them in one apt-get run.
.PHONY: all deps configure build test run sanitize tsan package format clean

BUILD ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
GENERATOR := Ninja
APT_LOG := $(BUILD)/apt.log

# Debian packages, by what needs them. Building and running the program, with Qt's translation
# tools for its catalogues, and Qt's and the C library's own texts in the user's language:
RUN_PACKAGES := cmake ninja-build g++ pkg-config libssl-dev \
	qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev libxkbcommon-dev libxcb1-dev libwayland-dev \
	qt6-tools-dev qt6-l10n-tools qt6-translations-l10n libc-l10n
# The tests, on top of those: GoogleTest, the reference hash tools, an X server with a window
# manager and the tools that drive it, xcb's binding of the server's record of a client's
# requests, a second Qt style, the accessibility bus a screen reader reads, FUSE for the test
# medium that holds, slows and fails reads, the sources of the locales the tests in other
# languages make, a font with Chinese and Japanese letters, Perl, whose Time::HiRes gives the
# scripts a monotonic clock in milliseconds, and Qt's GTK theme, which brings the desktop's own
# file dialog, with the keyboard map its test types by.
TEST_PACKAGES := libgtest-dev nettle-dev openssl nettle-bin rhash coreutils time perl \
	xvfb xauth xdotool openbox x11-utils libxcb-record0-dev xclip imagemagick fonts-dejavu-core \
	qt6ct locales fonts-wqy-microhei \
	weston xwayland qt6-wayland wl-clipboard \
	at-spi2-core dbus-daemon python3-gi qt6-gtk-platformtheme x11-xserver-utils \
	fuse3 libfuse3-dev
# The Debian package and the checkers of its files (also run by the tests), with the X server,
# window manager and drivers that run the packaged program through a digest to see what it
# loads. Building it takes what debian/control's Build-Depends name (read from there, so the two
# cannot part; of alternatives the first), with debhelper for debhelper-compat.
PACKAGE_PACKAGES := dpkg-dev build-essential debhelper file lintian desktop-file-utils appstream \
	groff-base blhc devscripts xvfb xauth openbox xdotool x11-utils xclip ${filter-out debhelper-compat,${shell sed -n \
	'/^Build-Depends:/,/^[^ ]/{s/^Build-Depends://;/^[^ ]/d;s/|[^,]*//g;s/([^)]*)//g;s/<[^>]*>//g;s/\[[^]]*\]//g;s/,/ /g;p}' \
	debian/control}}
# The desktops `make test-desktops` runs the program on, beyond openbox and Weston: GNOME's
# mutter, KDE's KWin with its usual frames (X11 and Wayland), Xfce's xfwm4, i3 and sway; a tool
# that asks a window manager to maximise a window, as a taskbar would, and the one that lets
# the tests into the Xwayland of sway, which runs as nobody.
DESKTOP_PACKAGES := mutter kwin-x11 kwin-wayland kwin-style-breeze xfwm4 i3-wm sway wmctrl \
	x11-xserver-utils
# The formatter of the sources (its settings are .clang-format).
FORMAT_PACKAGES := clang-format

# What each goal needs beyond building and running; every goal of one make command is served
# by a single installation. `make deps` installs everything.
PACKAGES.test := $(TEST_PACKAGES) $(PACKAGE_PACKAGES)
PACKAGES.sanitize := $(TEST_PACKAGES) $(PACKAGE_PACKAGES)
PACKAGES.tsan := libgtest-dev nettle-dev fuse3 libfuse3-dev
PACKAGES.package := $(PACKAGE_PACKAGES)
PACKAGES.format := $(FORMAT_PACKAGES)
PACKAGES.deps := $(TEST_PACKAGES) $(PACKAGE_PACKAGES) $(FORMAT_PACKAGES)
PACKAGES.test-desktops := $(TEST_PACKAGES) $(DESKTOP_PACKAGES)
NEEDED := $(sort $(RUN_PACKAGES) $(foreach goal,$(MAKECMDGOALS),$(PACKAGES.$(goal))))

# Goals that build the tests into $(BUILD). The others leave them out of a new build directory
# (GoogleTest is not installed for them) and keep whatever an existing one says.
TEST_GOALS := test
TESTING := $(if $(filter $(TEST_GOALS),$(MAKECMDGOALS)),-DBUILD_TESTING=ON)

all: build

deps:
	@missing=$$(for p in $(NEEDED); do \
		dpkg-query -W -f='$${db:Status-Status}\n' $$p 2>/dev/null | grep -qx installed || echo $$p; \
	done); \
	[ -z "$$missing" ] && exit 0; \
	if [ "$$(id -u)" != 0 ]; then \
		echo "Missing Debian packages; as root, run:"; \
		echo "apt-get update && apt-get install -y" $$missing; \
		exit 1; \
	fi; \
	mkdir -p $(BUILD) && : >$(APT_LOG); \
	echo "Installing from Debian:" $$missing; \
	echo "  (apt's output goes to $(APT_LOG))"; \
	start=$$(date +%s); \
	run_apt() { DEBIAN_FRONTEND=noninteractive apt-get -q -o DPkg::Lock::Timeout=300 "$$@" >>$(APT_LOG) 2>&1 \
		|| { echo "apt-get $$1 failed; its output is in $(APT_LOG), ending with:"; \
		     tail -n 5 $(APT_LOG) | sed 's/^/  /'; exit 1; }; }; \
	run_apt update; \
	run_apt install -y --no-install-recommends $$missing; \
	echo "Installed in $$(( $$(date +%s) - start )) s:" \
		"$$(grep -E '^[0-9]+ upgraded, [0-9]+ newly installed' $(APT_LOG) | tail -n 1)"

configure: deps
	@cmake -S . -B $(BUILD) -G $(GENERATOR) \
		$(or $(TESTING),$(if $(wildcard $(BUILD)/CMakeCache.txt),,-DBUILD_TESTING=OFF)) >/dev/null

build: configure
	@cmake --build $(BUILD)

test: build
	@cd $(BUILD) && ctest --output-on-failure

# The program on each desktop (tests/desktops), in a build tree of its own so that `make test`
# keeps to its quick tests; the screenshots are kept in $(DESKTOPS_BUILD)/shots.
.PHONY: test-desktops
DESKTOPS_BUILD ?= $(BUILD)/desktops
test-desktops: deps
	@cmake -S . -B $(DESKTOPS_BUILD) -G $(GENERATOR) -DBUILD_TESTING=ON -DORVALIS_DESKTOP_TESTS=ON >/dev/null
	@cmake --build $(DESKTOPS_BUILD) --target orvalis window-watch
	@cd $(DESKTOPS_BUILD) && ctest --output-on-failure -L '^desktops$$'

# The program itself says in one line when no display answers.
run: configure
	@cmake --build $(BUILD) --target orvalis
	@$(BUILD)/bin/orvalis

# The whole suite once more under AddressSanitizer and UndefinedBehaviorSanitizer, but the .deb:
# a package of a sanitized build is no package anyone installs (the installed tree is checked).
sanitize: deps
	@cmake -S . -B $(ASAN_BUILD) -G $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DORVALIS_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN_BUILD)
	@cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
		UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -LE '^deb$$'

# The engine's tests once more under ThreadSanitizer: the file's reader runs on a thread of its
# own. The window's tests stay out; Qt's libraries are not built for it. So do the tests
# labelled slow (the hex text of a gibibyte, the hash of more than 4 GiB), which have no thread
# to watch and take minutes under the sanitizer.
tsan: deps
	@cmake -S . -B $(TSAN_BUILD) -G $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DORVALIS_TSAN=ON >/dev/null
	@cmake --build $(TSAN_BUILD) --target engine_tests
	@cd $(TSAN_BUILD) && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
		ctest --output-on-failure -L '^engine$$' -LE '^slow$$'

# The source package and the .deb built from it by dpkg-buildpackage, in $(BUILD)/package/,
# then blhc on the build log, the checks of the .deb's files and lintian's verdict on both.
package: deps
	@sh tests/packaging/build-deb.sh $(BUILD)/package packaging/check-deb.sh

format: deps
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD)
