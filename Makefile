# Entry points: `make test`, `make bench` and `make run`. Each installs what is missing first.
# `make format` puts every C++ file of the tree in the format of .clang-format.
JOBS ?= $(shell nproc)
# Leaks that libraries outside the project keep until exit are not reported; ours are.
SANITIZER_ENV = LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan-suppressions.txt:print_suppressions=0

.PHONY: deps test build-test bench build-release run format clean

deps:
	scripts/install-deps

build-test: deps
	cmake --preset test
	cmake --build --preset test -j $(JOBS)

# Tests that need a display run in a private X server; the rest run directly.
test: build-test
	$(SANITIZER_ENV) ctest --preset test -j $(JOBS) -LE x11
	@if ctest --test-dir build/test -N -L x11 | grep -q 'Total Tests: [1-9]'; then \
	  $(SANITIZER_ENV) scripts/x11-session ctest --preset test -L x11; \
	fi

build-release: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

# Some benchmarks need a display: all run in a private X server.
bench: build-release
	scripts/x11-session scripts/run-benchmarks build/release/bench

# The optimised program on this desktop's X display.
run: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target tavrilune
	build/release/app/tavrilune

format:
	git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format -i

clean:
	rm -rf build
