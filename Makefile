# SPDX-License-Identifier: GPL-3.0-or-later
# Thin wrapper over the CMake presets.
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60

.PHONY: deps build run run-headless screenshots test test-default test-asan release format-check fuzz bench demo-pictures help-pictures package check-install clean

deps:
	tools/install-deps

build: deps
	cmake --preset default
	cmake --build --preset default -j $(JOBS)

# "run" starts the desktop program on the bundled demo title: File, Open
# starts in the title's scripts directory; open INTRO.SCR, press "Playback",
# then "II>". "run-headless" plays the same title without a window: a click
# past the welcome card, the pointer over the transparent Gallery label, a
# click on Tour and, at the end of the tour, a click back to the menu; it
# leaves frames as PNGs and prints the log.
run: build
	build/default/cli/quorvane

CLI = build/default/cli/quorvane-cli
run-headless: build
	$(CLI) play /h0/SCRIPTS/INTRO.SCR --seed 1 --steps 830 \
	  --at 160:click:10,10 --at 200:move:280,139 --at 230:click:104,139 --at 760:click:10,10 \
	  --snap 200:build/default/demo-0200.png --snap 291:build/default/demo-0291.png \
	  --snap 341:build/default/demo-0341.png --snap 541:build/default/demo-0541.png \
	  --snap 830:build/default/demo-0830.png
	@echo; cat build/default/cli/PLAYBK.TXT | tr -d '\r'
	@echo; echo "Frames written to build/default/demo-*.png"

# Five grabs of the demo title playing in the desktop program, on a virtual X
# screen; the README's picture is docs/demo-main-window.png, one of them.
screenshots: build
	tools/demo-screenshots build/default build/default/demo-screenshots
	cp build/default/demo-screenshots/menu.png docs/demo-main-window.png

test: deps test-default test-asan

test-default:
	cmake --preset default
	cmake --build --preset default -j $(JOBS)
	ctest --preset default

# The asan test preset turns off the runtime's __tls_get_addr hook
# (intercept_tls_get_addr=0). Up to GCC 13 the hook takes a dynamic TLS block
# that malloc happens to place 16 bytes into a page for an old glibc layout
# and reads the two words before it as the block's bounds; LeakSanitizer then
# dies scanning that range at exit ("Tracer caught signal 11"). libjpeg's
# block, made when a PDF embeds a picture, lands there or not as the heap
# layout falls. Without the hook nothing is missed: glibc makes those blocks
# with malloc from the dynamic linker, which LeakSanitizer scans as live.
test-asan:
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan

# The plain build a user makes (no presets, so no -Werror and no buffer
# poisoning), with clang so that CI sees both compilers, and its tests.
RELEASE_CONFIGURE = cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_COMPILER=clang++
release: deps
	$(RELEASE_CONFIGURE)
	cmake --build build/release -j $(JOBS)
	QT_QPA_PLATFORM=offscreen ctest --test-dir build/release -j $(JOBS) --output-on-failure

format-check:
	git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	tools/run-fuzzers build/fuzz $(FUZZ_SECONDS)

bench: build
	tools/run-benchmarks build/default

# Draws the demo title's pictures again and re-encodes them into data/demo/cd/
# (after a change to the pictures or to the encoder).
demo-pictures: build
	cmake --build --preset default -j $(JOBS) --target demo_pictures

help-pictures: build
	tools/help-pictures build/default data/help

# The Debian package of the plain Release build, left in build/release as
# quorvane_VERSION-1_ARCH.deb.
package: deps
	$(RELEASE_CONFIGURE)
	cmake --build build/release -j $(JOBS) --target package

# Installs into a staging prefix and checks the installation from outside.
check-install: build
	tools/check-install build/default

clean:
	rm -rf build
