# Entry points: `make test`, `make bench`, `make fuzz` and `make run`. Each installs what is
# missing first.
# `make format` puts every C++ file of the tree in the format of .clang-format; the test
# code_format (scripts/check-format) fails on any file it would change.
JOBS ?= $(shell nproc)

.PHONY: deps test build-test bench build-release fuzz run format clean

deps:
	scripts/install-deps

build-test: deps
	cmake --preset test
	cmake --build --preset test -j $(JOBS)

# Every test program in one run, as many at once as there are cores. Programs that need a
# display start their own private X server of the shape their label asks for (see
# cmake/TavriluneTargets.cmake), so they run beside the others.
test: build-test
	ctest --preset test -j $(JOBS)

build-release: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

# Some benchmarks need a display or a sound server: all run in a private X server with a
# private PulseAudio.
bench: build-release
	scripts/x11-session scripts/pulse-session scripts/run-benchmarks build/release/bench

# Every fuzz target (or those named in FUZZ_TARGETS) under libFuzzer for FUZZ_SECONDS each,
# keeping the fewest inputs that reach new code in fuzz/corpus/<target>/.
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?=
fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS) --target fuzz_targets
	scripts/run-fuzzers build/fuzz/fuzz $(FUZZ_SECONDS) $(FUZZ_TARGETS)

# The optimised program on this desktop's X display.
run: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target tavrilune
	build/release/app/tavrilune

format:
	git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format -i

clean:
	rm -rf build
