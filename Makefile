# Thin wrapper over the CMake presets.
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60

.PHONY: deps build run test test-default test-asan release format-check fuzz bench clean

deps:
	tools/install-deps

build: deps
	cmake --preset default
	cmake --build --preset default -j $(JOBS)

# Until the main window lands, "run" plays the bundled demo title headless:
# the pointer over a transparent hotspot, a click on the tour, a right-button
# release to end its wait. It leaves frames as PNGs and prints the log.
CLI = build/default/cli/quorvane-cli
run: build
	$(CLI) play /h0/START.SCR --seed 1 \
	  --at 300:move:250,120 --at 400:click:100,120 --at 700:rup:10,10 \
	  --snap 60:build/default/demo-0060.png --snap 150:build/default/demo-0150.png \
	  --snap 320:build/default/demo-0320.png --snap 480:build/default/demo-0480.png
	@echo; cat build/default/cli/PLAYBK.TXT | tr -d '\r'
	@echo; echo "Frames written to build/default/demo-*.png"

test: deps test-default test-asan

test-default:
	cmake --preset default
	cmake --build --preset default -j $(JOBS)
	ctest --preset default

test-asan:
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan

# The plain build a user makes (no presets, so no -Werror and no buffer
# poisoning), with clang so that CI sees both compilers, and its tests.
release: deps
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++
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

clean:
	rm -rf build
