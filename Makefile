# The two commands of the README: `make play` and `make test`.
JOBS   ?= $(shell nproc 2>/dev/null || echo 2)
BUILD  ?= build
ASAN   ?= build-asan
PLAY   ?= play

.PHONY: play test build build-asan test-release test-asan bench fuzz clean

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

clean:
	rm -rf $(BUILD) $(ASAN)
