# The README's two commands, and the tools around them.
#   make demo   build and run the main job on the sample reports
#   make test   build with AddressSanitizer + UBSan and run the whole suite, with a
#               throwaway PostgreSQL server up for the database tests
#   make fuzz   run every fuzz target for FUZZ_SECONDS seconds (default 60)
#   make bench  build in Release and run the benchmarks

JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: demo test fuzz bench deps format clean

deps:
	scripts/install-deps

build/CMakeCache.txt: | deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQOR_TESTS=OFF $(CMAKE_FLAGS)

demo: deps build/CMakeCache.txt
	cmake --build build -j $(JOBS)
	scripts/demo build

build-test/CMakeCache.txt: | deps
	cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DQOR_SANITIZE=ON -DQOR_WERROR=ON $(CMAKE_FLAGS)

test: deps build-test/CMakeCache.txt
	cmake --build build-test -j $(JOBS)
	cd build-test && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ../scripts/con-postgres ctest --output-on-failure -j $(JOBS)

fuzz: deps
	scripts/fuzz

bench: deps
	scripts/bench

format:
	find src apps tests bench fuzz examples -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf build build-test build-fuzz build-bench
