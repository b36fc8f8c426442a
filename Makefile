# Entry points: `make test` and `make bench`. Each installs what is missing first.
JOBS ?= $(shell nproc)

.PHONY: deps test build-test bench build-release clean

deps:
	scripts/install-deps

build-test: deps
	cmake --preset test
	cmake --build --preset test -j $(JOBS)

# Tests that need a display run in a private X server; the rest run directly.
test: build-test
	ctest --preset test -j $(JOBS) -LE x11
	@if ctest --test-dir build/test -N -L x11 | grep -q 'Total Tests: [1-9]'; then \
	  scripts/x11-session ctest --preset test -L x11; \
	fi

build-release: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

# Some benchmarks need a display: all run in a private X server.
bench: build-release
	scripts/x11-session scripts/run-benchmarks build/release/bench

clean:
	rm -rf build
