# The two commands of the README: `make play` and `make test`.
JOBS   ?= $(shell nproc 2>/dev/null || echo 2)
BUILD  ?= build
ASAN   ?= build-asan
PLAY   ?= play

.PHONY: play test build build-asan test-release test-asan bench fuzz fuzz-build fuzz-ci soak clean song-report

play: build
	mkdir -p $(PLAY)
	cp $(BUILD)/data/Ansi.dat $(BUILD)/data/*.amd $(PLAY)/ 2>/dev/null || true
	cd $(PLAY) && ../$(BUILD)/bravik

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS)

build-asan:
	cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DBRAVIK_SANITIZE=ON -DBRAVIK_BENCH=OFF
	cmake --build $(ASAN) -j $(JOBS)

test-release: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-asan: build-asan
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(ASAN) --output-on-failure -j $(JOBS)

# Every test, built twice: a release build, then under AddressSanitizer and UBSan.
test: test-release test-asan

bench: build
	for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done

# Fuzzing: clang with libFuzzer, ASan and UBSan in its own build folder; each target runs for
# FUZZ_SECONDS, FUZZ_PARALLEL at a time. CI runs the short form after the tests.
FUZZ          ?= build-fuzz
FUZZ_SECONDS  ?= 60
FUZZ_PARALLEL ?= $(JOBS)
FUZZ_TARGETS   = $(patsubst fuzz/%.cpp,fuzz_%,$(wildcard fuzz/*.cpp))

fuzz-build:
	cmake -S . -B $(FUZZ) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DBRAVIK_FUZZ=ON -DBRAVIK_SANITIZE=ON -DBRAVIK_TESTS=OFF -DBRAVIK_BENCH=OFF
	cmake --build $(FUZZ) -j $(JOBS) --target $(FUZZ_TARGETS)

fuzz: fuzz-build
	bash fuzz/run.sh $(FUZZ) $(FUZZ_SECONDS) $(FUZZ_PARALLEL) $(BUILD)/data

fuzz-ci:
	$(MAKE) fuzz FUZZ_SECONDS=30

# The long soak: many hours of game and music instead of the few seconds the tests run.
soak: build
	BRAVIK_SOAK=long BRAVIK_DATA=$(CURDIR)/$(BUILD)/data $(BUILD)/tests/hardening_tests --gtest_filter='Soak*'

clean:
	rm -rf $(BUILD) $(ASAN) $(FUZZ)

# The README's pictures, from scripted games on the test machine: docs/screenshots/*.png.
.PHONY: screenshots
screenshots:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS) --target screenshots

# The song checker's report of the shipped songs: docs/song-report.md.
song-report: build
	{ printf '# The shipped songs, checked\n\n'; \
	  printf 'Written by `make song-report`: `bravik-music check` ([song-check.md](song-check.md)) on\n'; \
	  printf 'every song in `data/songs/`.\n\n```\n'; \
	  $(BUILD)/tools/bravik-music/bravik-music check data/songs/*.bsong || true; \
	  printf '```\n'; } > docs/song-report.md
