# The front door. `make play` builds the release and starts the game; `make test` builds and runs every test.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_CONFIGURE = cmake --preset

.PHONY: setup play release debug asan fuzz web web-engine serve-web serve-stats bench-stats test test-release test-asan test-web test-format bench format assets clean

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

# Every loader of outside input under libFuzzer (clang, with the sanitizers), each target for FUZZ_SECONDS;
# findings land in build/fuzz/findings/ and fail the run. Not part of `make test`: the collected findings are.
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?= settings layout material clip picture font glyphs http args
fuzz:
	@TRW_SETUP_FUZZ=1 bash scripts/setup
	@$(CMAKE_CONFIGURE) fuzz >/dev/null
	@cmake --build build/fuzz -j $(JOBS)
	@bash tests/fuzz/run.sh build/fuzz $(FUZZ_SECONDS) $(JOBS) $(FUZZ_TARGETS)

# The game in a web page (Emscripten): build/web/dist/ is the folder to publish (web/README.md).
web: setup
	@$(CMAKE_CONFIGURE) web >/dev/null
	@NODE_PATH=/usr/share/nodejs cmake --build build/web -j $(JOBS)

# The web build also keeps the engine free of anything platform-specific (the name of the older, engine-only check).
web-engine: web

# Serves build/web/dist on http://127.0.0.1:$(PORT)/ for a person to open (make serve-web PORT=9000 for another port).
PORT ?= 8080
serve-web: web
	node web/serve.mjs build/web/dist $(PORT)

# The statistics collector on 127.0.0.1:$(STATS_PORT) with its embedded database (in $XDG_DATA_HOME, or
# ~/.local/share, under tarrowick-stats/); it prints the dashboard's address. With the web build present, it serves
# the game's page too, which then sends its records to this collector.
STATS_PORT ?= 8787
serve-stats: release
	@web=""; for d in build/web/dist build/web; do if [ -f $$d/index.html ]; then web="--web $$d"; break; fi; done; \
	./build/release/tarrowick-stats --listen 127.0.0.1:$(STATS_PORT) $$web

play: release
	./build/release/tarrowick

test-release: release
	cd build/release && ctest --output-on-failure -j $(JOBS)

test-asan: asan
	cd build/asan && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j $(JOBS) -LE program

# The browser tests: Debian's chromium, driven by playwright-core from npm, against the page served on 127.0.0.1.
test-web: web release
	@TRW_SETUP_BROWSER=1 bash scripts/setup
	@cd web && npm ci --no-audit --no-fund --loglevel=error
	cd web && node --test --test-concurrency=1 tests/

# Every C++ file must match .clang-format; `make format` is the fix.
test-format: setup
	@git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' 'tools/*.cpp' 'tools/*.h' \
		| xargs clang-format --dry-run -Werror \
		|| { echo "format: the files above differ from .clang-format; run 'make format'"; exit 1; }

test: test-format test-release test-asan test-web

bench: release
	./build/release/bench/trw_bench

# The collector under load: wrk POSTs records at 1, 16 and 64 connections into SQLite and PostgreSQL (a throw-away
# cluster); records stored per second, answer times, and nothing lost. Not part of make test.
bench-stats: release
	@TRW_SETUP_BENCH=1 bash scripts/setup
	python3 bench/collector/bench_stats.py build/release/tarrowick-stats

format:
	@git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' 'tools/*.cpp' 'tools/*.h' \
		| xargs clang-format -i

assets:
	@TRW_SETUP_CONTENT=1 bash scripts/setup
	@bash tools/make-assets

clean:
	rm -rf build
