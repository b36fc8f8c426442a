# Entry points: `make test` and `make bench`. Each installs what is missing first.
JOBS ?= $(shell nproc)

.PHONY: deps test build-test bench build-release clean

deps:
	scripts/install-deps

build-test: deps
	cmake --preset test
	cmake --build --preset test -j $(JOBS)

test: build-test
	ctest --preset test -j $(JOBS)

build-release: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

bench: build-release
	scripts/run-benchmarks build/release/bench

clean:
	rm -rf build
