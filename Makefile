# Entry points: `make test`, `make bench`, `make fuzz` and `make run`. Each installs what is
# missing first.
# `make format` puts every C++ file of the tree in the format of .clang-format.
JOBS ?= $(shell nproc)
# Leaks that libraries outside the project keep until exit are not reported; ours are.
SANITIZER_ENV = LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan-suppressions.txt:print_suppressions=0

.PHONY: deps test build-test bench build-release fuzz run format clean

deps:
	scripts/install-deps

build-test: deps
	cmake --preset test
	cmake --build --preset test -j $(JOBS)

# Tests that need a display run in a private X server, those labelled x11-multihead and
# x11-noshm in servers of that shape; the rest run directly.
MULTIHEAD_SESSION = --screen 3840x1080x24 --monitors LEFT:1920x1080+0+0,RIGHT:1280x1024+1920+0
define run_x11_label
	@if ctest --test-dir build/test -N -L '^$(1)$$' | grep -q 'Total Tests: [1-9]'; then \
	  $(SANITIZER_ENV) scripts/x11-session $(2) ctest --preset test -L '^$(1)$$'; \
	fi
endef

test: build-test
	$(SANITIZER_ENV) ctest --preset test -j $(JOBS) -LE x11
	$(call run_x11_label,x11,scripts/pulse-session)
	$(call run_x11_label,x11-multihead,$(MULTIHEAD_SESSION))
	$(call run_x11_label,x11-noshm,--no-shm)

build-release: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

# Some benchmarks need a display: all run in a private X server.
bench: build-release
	scripts/x11-session scripts/run-benchmarks build/release/bench

# Every fuzz target (or those named in FUZZ_TARGETS) under libFuzzer for FUZZ_SECONDS each,
# keeping the fewest inputs that reach new code in fuzz/corpus/<target>/.
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?=
fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS) --target fuzz_targets
	$(SANITIZER_ENV) scripts/run-fuzzers build/fuzz/fuzz $(FUZZ_SECONDS) $(FUZZ_TARGETS)

# The optimised program on this desktop's X display.
run: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target tavrilune
	build/release/app/tavrilune

format:
	git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format -i

clean:
	rm -rf build
