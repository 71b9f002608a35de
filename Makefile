# The front door. `make play` builds the release and starts the game; `make test` builds and runs every test.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_CONFIGURE = cmake --preset

.PHONY: setup play release debug asan web-engine test test-release test-asan bench format assets clean

setup:
	@bash scripts/setup

release: setup
	@$(CMAKE_CONFIGURE) release >/dev/null
	@cmake --build build/release -j $(JOBS)

debug: setup
	@$(CMAKE_CONFIGURE) debug >/dev/null
	@cmake --build build/debug -j $(JOBS)

asan: setup
	@$(CMAKE_CONFIGURE) asan >/dev/null
	@cmake --build build/asan -j $(JOBS)

# The portable engine compiled with Emscripten, so nothing platform-specific creeps into it.
web-engine: setup
	@$(CMAKE_CONFIGURE) web >/dev/null
	@cmake --build build/web -j $(JOBS)

play: release
	./build/release/tarrowick

test-release: release
	cd build/release && ctest --output-on-failure -j $(JOBS)

test-asan: asan
	cd build/asan && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j $(JOBS) -LE program

test: test-release test-asan web-engine

bench: release
	./build/release/bench/trw_bench

format:
	@find src tests bench tools -name '*.cpp' -o -name '*.h' | xargs clang-format -i

assets:
	@TRW_SETUP_CONTENT=1 bash scripts/setup
	@bash tools/make-assets

clean:
	rm -rf build
