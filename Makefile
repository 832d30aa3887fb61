# The commands of the README. `make demo` and `make test` work on a fresh machine.
BUILD      ?= build
BUILD_SAN  ?= build-san
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all deps build build-san test test-fast demo bench clean

all: build

deps:
	@tools/deps.sh

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(CMAKE_ARGS)

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

$(BUILD_SAN)/CMakeCache.txt:
	cmake -S . -B $(BUILD_SAN) -DCMAKE_BUILD_TYPE=Debug -DVARNOK_SANITIZE=ON -DVARNOK_BENCH=OFF

build-san: deps $(BUILD_SAN)/CMakeCache.txt
	cmake --build $(BUILD_SAN) -j $(JOBS)

# Every test, then the same tests built with AddressSanitizer and UndefinedBehaviorSanitizer.
test: build build-san
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(BUILD_SAN) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS)

# Only the plain build's tests: quicker while working.
test-fast: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# A fresh scratch copy of the example game directory, so the one in the repository never changes.
demo: build
	rm -rf $(BUILD)/demo-game
	cp -r examples/game $(BUILD)/demo-game
	@if [ -x $(BUILD)/menue ]; then cp $(BUILD)/menue $(BUILD)/demo-game/menue.exe; fi
	cd $(BUILD)/demo-game && ../varnok

bench: build
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done; true

clean:
	rm -rf $(BUILD) $(BUILD_SAN)
