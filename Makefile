# Set-up, build and test in one place. Every target installs what is missing first.
.PHONY: all deps configure build test run sanitize package bench format clean

BUILD ?= build
ASAN_BUILD ?= build-asan
GENERATOR := Ninja

# Debian packages the build, the tests and the benchmark need.
PACKAGES := cmake ninja-build g++ pkg-config libssl-dev openssl nettle-dev nettle-bin \
	qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev libxkbcommon-dev libxcb1-dev \
	xvfb xauth xdotool openbox x11-utils xclip imagemagick fonts-dejavu-core qt6ct \
	at-spi2-core dbus-daemon python3-gi \
	libgtest-dev rhash coreutils time dpkg-dev file

all: build

deps:
	@missing=$$(for p in $(PACKAGES); do \
		dpkg-query -W -f='$${db:Status-Status}\n' $$p 2>/dev/null | grep -qx installed || echo $$p; \
	done); \
	if [ -n "$$missing" ]; then \
		if [ "$$(id -u)" = 0 ]; then \
			echo "Installing:" $$missing; \
			apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $$missing; \
		else \
			echo "Missing packages; run as root:"; \
			echo "apt-get update && apt-get install -y" $$missing; \
			exit 1; \
		fi; \
	fi

configure: deps
	@cmake -S . -B $(BUILD) -G $(GENERATOR) >/dev/null

build: configure
	@cmake --build $(BUILD)

test: build
	@cd $(BUILD) && ctest --output-on-failure

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
		echo "make run: no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)."; \
		exit 1; \
	fi
	@$(BUILD)/bin/orvalis

# The whole suite once more under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize: deps
	@cmake -S . -B $(ASAN_BUILD) -G $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DORVALIS_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN_BUILD)
	@cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
		UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure

package: build
	@cmake --build $(BUILD) --target package

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
