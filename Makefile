# The two commands of the README: `make play` and `make test`.
JOBS   ?= $(shell nproc 2>/dev/null || echo 2)
# The player's build (make play, install, bench, web) and the tests' own builds, which treat
# a warning of the project's code as an error: a newer compiler's new warning stops the
# tests, never a player's build.
BUILD  ?= build
TEST   ?= build-test
ASAN   ?= build-asan
PLAY   ?= play
# make test FORMAT_CHECK=OFF leaves out the check of the sources' format.
FORMAT_CHECK ?= ON
# make install PREFIX=~/.local; without PREFIX, CMake's own prefix (/usr/local unless configured).
PREFIX ?=
TOOLS   = bravik-cfg ansidat bravik-music
.DEFAULT_GOAL := play

.PHONY: play test build build-test build-asan test-release test-asan test-web bench bench-web fuzz fuzz-build \
        fuzz-ci soak clean install uninstall packages song-report web web-test serve-web web-screenshots format tidy

# The Debian packages the goals being made need, installed when missing (tools/packages.sh):
# make test's own browser tests among them, the page's build without the browser.
PACKAGE_GROUPS = build \
  $(if $(filter test test-release test-asan test-web test-party test-far-music bench bench-web soak build-test format,$(MAKECMDGOALS)),tests) \
  $(if $(filter fuzz fuzz-build fuzz-ci,$(MAKECMDGOALS)),fuzz) \
  $(if $(filter test web serve-web test-web bench-web web-screenshots web-test test-party test-far-music,$(MAKECMDGOALS)),web) \
  $(if $(filter test test-web test-party test-far-music bench-web web-screenshots,$(MAKECMDGOALS)),browser) \
  $(if $(filter tidy,$(MAKECMDGOALS)),tidy)

packages:
	@bash tools/packages.sh $(PACKAGE_GROUPS)

# The game and its tools in ./play beside its files, so that every command of the docs works
# there as typed (`cd play && ./bravik-cfg show`). ARGS go to the game (make play ARGS=--window).
play: build
	mkdir -p $(PLAY)
	cp $(BUILD)/data/Ansi.dat $(BUILD)/data/*.amd $(PLAY)/
	cp --remove-destination $(BUILD)/bravik $(foreach t,$(TOOLS),$(BUILD)/tools/$(t)/$(t)) $(PLAY)/
	rm -rf $(PLAY)/party && cp -r $(BUILD)/party $(PLAY)/party
	$(call party_chip,$(PLAY)/party)
	cd $(PLAY) && ./bravik $(ARGS)

build: packages
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DBRAVIK_WERROR=OFF
	cmake --build $(BUILD) -j $(JOBS)

# The tests' builds: warnings are errors, and the sources' format is checked with the tests.
TEST_OPTIONS = -DBRAVIK_WERROR=ON -DBRAVIK_FORMAT_CHECK=$(FORMAT_CHECK)

build-test: packages
	cmake -S . -B $(TEST) -DCMAKE_BUILD_TYPE=Release $(TEST_OPTIONS)
	cmake --build $(TEST) -j $(JOBS)

build-asan: packages
	cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DBRAVIK_SANITIZE=ON -DBRAVIK_BENCH=OFF $(TEST_OPTIONS)
	cmake --build $(ASAN) -j $(JOBS)

test-release: build-test
	ctest --test-dir $(TEST) --output-on-failure --no-tests=error -j $(JOBS)

test-asan: build-asan
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(ASAN) --output-on-failure --no-tests=error -j $(JOBS)

# Every test, built twice: a release build, then under AddressSanitizer and UBSan; then the
# page in a real browser, and a party of phones against the real host. Among the tests, the includes are held to the README's table of folders
# and the sources to .clang-format.
test: test-release test-asan test-web test-party

# $(call quoted,TEXT): TEXT as one word of the shell, whatever it holds (PREFIX="$HOME/my games").
quoted = '$(subst ','\'',$(1))'
# As root in a checkout that is a user's own (sudo make install), the build is made as that
# user: no file in the checkout becomes root's.
OWNER    = $(shell stat -c %u:%g . 2>/dev/null)
AS_OWNER = $(if $(filter 0,$(shell id -u)),$(if $(filter 0:0,$(OWNER)),,setpriv --reuid=$(word 1,$(subst :, ,$(OWNER))) \
             --regid=$(word 2,$(subst :, ,$(OWNER))) --clear-groups))

# The game, the tools, the data and a desktop entry (bin, share/bravik, share/applications);
# make uninstall removes them again (tools/install.sh).
install: packages
	+$(AS_OWNER) $(MAKE) --no-print-directory build
	bash tools/install.sh install $(call quoted,$(BUILD)) $(call quoted,$(PREFIX))

uninstall:
	bash tools/install.sh uninstall $(call quoted,$(BUILD))

bench: build
	for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done

# Fuzzing: clang with libFuzzer, ASan and UBSan in its own build folder; each target runs for
# FUZZ_SECONDS, FUZZ_PARALLEL at a time. CI runs the short form after the tests.
FUZZ          ?= build-fuzz
FUZZ_SECONDS  ?= 60
FUZZ_PARALLEL ?= $(JOBS)
FUZZ_TARGETS   = $(patsubst fuzz/%.cpp,fuzz_%,$(wildcard fuzz/*.cpp))

fuzz-build: packages
	cmake -S . -B $(FUZZ) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DBRAVIK_FUZZ=ON -DBRAVIK_SANITIZE=ON -DBRAVIK_TESTS=OFF -DBRAVIK_BENCH=OFF -DBRAVIK_WERROR=ON
	cmake --build $(FUZZ) -j $(JOBS) --target $(FUZZ_TARGETS)

# The shipped pictures and songs seed the fuzzers, from the tests' build where make test made them.
fuzz: fuzz-build
	bash fuzz/run.sh $(FUZZ) $(FUZZ_SECONDS) $(FUZZ_PARALLEL) $(TEST)/data

fuzz-ci:
	$(MAKE) fuzz FUZZ_SECONDS=30

# The long soak: many hours of game and music instead of the few seconds the tests run.
soak: build-test
	BRAVIK_SOAK=long BRAVIK_DATA=$(abspath $(TEST))/data $(TEST)/tests/hardening_tests --gtest_filter='Soak*'

clean:
	rm -rf $(BUILD) $(TEST) $(ASAN) $(FUZZ) $(WEB) $(WEB_TEST)

# The sources in the project's format (.clang-format, with Debian 12's clang-format 14), in place.
format: packages
	bash tools/check_format.sh --fix

# clang-tidy's checks of .clang-tidy over the project's code, with the player's build's
# compile_commands.json; not part of make test. Fails when it finds anything.
tidy: build
	bash tools/tidy.sh $(BUILD) $(JOBS)

# The README's pictures, from scripted games on the test machine: docs/screenshots/*.png.
.PHONY: screenshots
screenshots: packages
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS) --target screenshots

# The song checker's report of the shipped songs: docs/song-report.md.
song-report: build
	{ printf '# The shipped songs, checked\n\n'; \
	  printf 'Written by `make song-report`: `bravik-music check` ([song-check.md](song-check.md)) on\n'; \
	  printf 'every song in `data/songs/`.\n\n```\n'; \
	  $(BUILD)/tools/bravik-music/bravik-music check data/songs/*.bsong || true; \
	  printf '```\n'; } > docs/song-report.md

# The web page: a folder of static files in $(WEB)/page, built with emscripten from the same
# game code; the pictures, songs and fonts come from the native build. Debian's emscripten
# finds its JavaScript modules through NODE_PATH. The browser tests build their own page in
# $(WEB_TEST), from the tests' native build and with warnings as errors.
WEB       ?= build-web
WEB_TEST  ?= build-web-test
WEB_PORT  ?= 8080
export NODE_PATH ?= /usr/share/nodejs
CHROMIUM  ?= $(shell command -v chromium || command -v chromium-browser || command -v google-chrome)

# $(call web_page,NATIVE,WEB,WERROR): the page in WEB/page, with the data of the native build NATIVE.
define web_page
	cmake --build $(1) -j $(JOBS) --target web-data
	emcmake cmake -S . -B $(2) -DCMAKE_BUILD_TYPE=Release -DBRAVIK_WERROR=$(3) -DBRAVIK_DATA_DIR=$(abspath $(1))/data \
	  -DBRAVIK_WEB_DATA_DIR=$(abspath $(1))/web > /dev/null
	cmake --build $(2) -j $(JOBS)
endef

web: build
	$(call web_page,$(BUILD),$(WEB),OFF)
	$(call party_chip,$(BUILD)/party)

web-test: build-test
	$(call web_page,$(TEST),$(WEB_TEST),ON)

# Serves the page on this computer only: http://127.0.0.1:$(WEB_PORT)/
serve-web: web
	python3 -m http.server $(WEB_PORT) --bind 127.0.0.1 --directory $(WEB)/page

# The browser tests' tools: puppeteer-core from npm (pinned in tests/web/package-lock.json),
# driving the system's Chromium.
tests/web/node_modules: tests/web/package.json tests/web/package-lock.json
	cd tests/web && npm ci --no-audit --no-fund
	touch $@

# The chip as WebAssembly under Node beside the native benchmark, then the page in headless
# Chromium: its size, the time to the logo, its CPU while the game waits.
bench-web: web tests/web/node_modules
	$(BUILD)/bench/bench_opl2_chip --benchmark_filter='(nine busy channels|one busy channel) / chip' 2>/dev/null | sed 's/\x1b\[[0-9;]*m//g' | grep _max || true
	node $(WEB)/bench_opl2_wasm.js
	CHROMIUM=$(CHROMIUM) node bench/web/page.mjs $(WEB)/page

# The README's pictures of the page: docs/screenshots/web-*.png.
web-screenshots: web tests/web/node_modules
	CHROMIUM=$(CHROMIUM) node tests/web/screenshots.mjs $(WEB)/page docs/screenshots

# Far phones' music: the chip's WebAssembly from the web build, beside the party page, where
# make web built it (the page says the music is missing otherwise).
party_chip = if [ -f $(WEB)/page/bravik-chip.wasm ]; then cp $(WEB)/page/bravik-chip.wasm $(1)/; fi

# Party mode: the phones' page's pieces under Node, then the real host in party mode (the
# tests' build, in a pseudo-terminal) and three phones in headless Chromium playing by taps,
# then a far phone's music (the chip from the web test build).
.PHONY: test-party test-far-music
test-party: build-test web-test tests/web/node_modules
	node tests/party/page_units.mjs --fonts $(TEST)/party
	CHROMIUM=$(CHROMIUM) node tests/party/party.mjs --bravik $(abspath $(TEST))/bravik --data $(TEST)/data
	$(far_music)

# A far phone's music through a delaying proxy, its chip's samples held to the host's.
far_music = CHROMIUM=$(CHROMIUM) node tests/party/far_music.mjs --bravik $(abspath $(TEST))/bravik \
  --data $(TEST)/data --web $(abspath $(WEB_TEST))/page
test-far-music: build-test web-test tests/web/node_modules
	$(far_music)

# The page in headless Chromium against the scripted machine's screens for the same keys.
test-web: packages
	$(MAKE) web-test tests/web/node_modules
	cmake --build $(TEST) -j $(JOBS) --target web_reference
	CHROMIUM=$(CHROMIUM) node tests/web/run.mjs --page $(WEB_TEST)/page --reference $(TEST)/tests/web_reference \
	  --data $(TEST)/data --fonts $(TEST)/web
