# Thin wrapper over the CMake presets.
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60

.PHONY: deps build run test test-default test-asan fuzz bench clean

deps:
	tools/install-deps

build: deps
	cmake --preset default
	cmake --build --preset default -j $(JOBS)

# Until the main window lands, "run" plays the bundled demo title headless
# and prints what playback did.
run: build
	build/default/cli/quorvane-cli play data/demo/START.SCR --home build/default --steps 2000

test: deps test-default test-asan

test-default:
	cmake --preset default
	cmake --build --preset default -j $(JOBS)
	ctest --preset default

test-asan:
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan

fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	tools/run-fuzzers build/fuzz $(FUZZ_SECONDS)

bench: build
	tools/run-benchmarks build/default

clean:
	rm -rf build
