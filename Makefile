# The commands of the README. `make demo` and `make test` work on a fresh machine.
BUILD      ?= build
BUILD_SAN  ?= build-san
BUILD_FUZZ ?= build-fuzz
BUILD_PLAYER ?= build-player
BUILD_WINDOWS ?= build-windows
BUILD_WINDOWS_TESTS ?= build-windows-tests
PREFIX     ?= /usr/local
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: format all deps deps-player deps-dos build build-san build-fuzz build-player build-player-dos check-layers test test-fast test-windows fuzz fuzz-ci demo demo-dos install bench deb windows windows-zip clean

all: build

deps:
	@tools/deps.sh
	@tools/build_deps.sh

deps-player:
	@tools/deps.sh player

deps-dos:
	@tools/deps.sh dos

# The developers' builds stop at any warning; the player's build and the package do not.
$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(CMAKE_ARGS) -DVARNOK_WERROR=ON

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

$(BUILD_SAN)/CMakeCache.txt:
	cmake -S . -B $(BUILD_SAN) -DCMAKE_BUILD_TYPE=Debug -DVARNOK_SANITIZE=ON -DVARNOK_BENCH=OFF -DVARNOK_WERROR=ON

build-san: deps $(BUILD_SAN)/CMakeCache.txt
	cmake --build $(BUILD_SAN) -j $(JOBS)

# The libFuzzer targets of fuzz/, built with clang, AddressSanitizer and UndefinedBehaviorSanitizer.
$(BUILD_FUZZ)/CMakeCache.txt:
	cmake -S . -B $(BUILD_FUZZ) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang-14 \
	  -DCMAKE_CXX_COMPILER=clang++-14 -DVARNOK_FUZZ=ON -DVARNOK_TESTS=OFF -DVARNOK_BENCH=OFF -DVARNOK_WERROR=ON

build-fuzz: deps $(BUILD_FUZZ)/CMakeCache.txt
	cmake --build $(BUILD_FUZZ) -j $(JOBS)

# Every include against the allowed arrows between layers and subsystems (HACKING.md).
check-layers:
	@tools/check_layers.sh

# The layer check, every test (the Windows e2e tests of varnok.exe under Wine among them), the
# Windows build's own tests under Wine, then the same tests built with AddressSanitizer and
# UndefinedBehaviorSanitizer, then a short pass of each fuzz target.
test: check-layers build build-san windows
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) test-windows
	cd $(BUILD_SAN) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS)
	$(MAKE) fuzz-ci

# Each fuzz target for FUZZ_SECONDS, side by side; the corpus grows in $(BUILD_FUZZ)/fuzz-corpus/.
# FUZZ_TARGETS picks some (e.g. FUZZ_TARGETS="music key_decoder").
FUZZ_SECONDS    ?= 60
FUZZ_CI_SECONDS ?= 20
FUZZ_TARGETS    ?=
fuzz: build-fuzz
	tools/fuzz.sh $(BUILD_FUZZ) $(FUZZ_SECONDS) keep $(FUZZ_TARGETS)

# The CI pass: each target for FUZZ_CI_SECONDS on a scratch copy of the committed seeds.
fuzz-ci: build-fuzz
	tools/fuzz.sh $(BUILD_FUZZ) $(FUZZ_CI_SECONDS) fresh $(FUZZ_TARGETS)

# Only the plain build's tests: quicker while working.
test-fast: check-layers build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# varnok.exe for Windows 10 and 11, cross-built with mingw-w64: static, no DLL beside it.
WINDOWS_CMAKE = -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DVARNOK_BENCH=OFF
$(BUILD_WINDOWS)/CMakeCache.txt:
	cmake -S . -B $(BUILD_WINDOWS) $(WINDOWS_CMAKE) -DVARNOK_TESTS=OFF -DVARNOK_WERROR=ON

windows: deps $(BUILD_WINDOWS)/CMakeCache.txt
	cmake --build $(BUILD_WINDOWS) -j $(JOBS) --target varnok menue menue_dos stand_in_emulator
	tools/windows_imports.sh $(BUILD_WINDOWS)/varnok.exe

# The Windows build's unit tests under Wine, in a prefix of the build's own (made on the first run).
$(BUILD_WINDOWS_TESTS)/CMakeCache.txt:
	cmake -S . -B $(BUILD_WINDOWS_TESTS) $(WINDOWS_CMAKE) -DVARNOK_WERROR=ON

# One Wine server and its services stay up for the whole run (a client started while an idle
# server ends could find none), started apart from every test so that none holds a test's output
# open, and ended after it. A test that fails runs once more: under load a Wine start can fail at
# once with no output (rarely: none in 240 starts side by side); one that fails twice fails.
WINE_PREFIX ?= $(CURDIR)/$(BUILD_WINDOWS)/wine-prefix
test-windows: deps $(BUILD_WINDOWS_TESTS)/CMakeCache.txt
	cmake --build $(BUILD_WINDOWS_TESTS) -j $(JOBS)
	tools/wine_prefix.sh $(WINE_PREFIX)
	WINEPREFIX=$(WINE_PREFIX) wineserver -k 2>/dev/null; WINEPREFIX=$(WINE_PREFIX) wineserver -w
	WINEPREFIX=$(WINE_PREFIX) wineserver -p </dev/null >/dev/null 2>&1
	WINEPREFIX=$(WINE_PREFIX) WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" wineboot </dev/null >/dev/null 2>&1
	cd $(BUILD_WINDOWS_TESTS) && VARNOK_WINE_TEMPLATE=$(WINE_PREFIX) ctest --output-on-failure -j $(JOBS) \
	  --repeat until-pass:2; \
	  status=$$?; WINEPREFIX=$(WINE_PREFIX) wineserver -k; exit $$status

# The release for Windows players: varnok.exe, its German messages, the README and the licence.
windows-zip: windows
	tools/windows_zip.sh $(BUILD_WINDOWS) $(BUILD_WINDOWS)/varnok-$$(sed -n 's/^project(varnok VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)-windows.zip

# The player's build: only the launcher and the stand-in game, no tests, benchmarks or fuzzers.
$(BUILD_PLAYER)/CMakeCache.txt:
	cmake -S . -B $(BUILD_PLAYER) -DCMAKE_BUILD_TYPE=Release -DVARNOK_TESTS=OFF -DVARNOK_BENCH=OFF

build-player: deps-player $(BUILD_PLAYER)/CMakeCache.txt
	cmake --build $(BUILD_PLAYER) -j $(JOBS) --target varnok menue

# A fresh scratch copy of the example game directory, so the one in the repository never changes.
# Ctrl+C (status 130) is the player's way out of the demo, not a failure make should report.
demo: build-player
	rm -rf $(BUILD_PLAYER)/demo-game
	cp -r examples/game $(BUILD_PLAYER)/demo-game
	cp $(BUILD_PLAYER)/menue $(BUILD_PLAYER)/demo-game/menue.exe
	cd $(BUILD_PLAYER)/demo-game && { ../varnok || [ $$? -eq 130 ]; }

# The player's build with the DOS stand-in game, assembled with nasm; CMake looks for nasm again,
# which a player's build made before it was installed did not find.
build-player-dos: deps-dos $(BUILD_PLAYER)/CMakeCache.txt
	cmake -S . -B $(BUILD_PLAYER) >/dev/null
	cmake --build $(BUILD_PLAYER) -j $(JOBS) --target varnok menue_dos

# The DOS stand-in game as menue.exe in a fresh copy of the example game directory, handed to the
# PC emulator the player has (DOSBox Staging, DOSBox-X or DOSBox): the player's build and the
# assembler only, none of the tests' packages.
demo-dos: build-player-dos
	rm -rf $(BUILD_PLAYER)/demo-dos
	cp -r examples/game $(BUILD_PLAYER)/demo-dos
	cp $(BUILD_PLAYER)/menue-dos.exe $(BUILD_PLAYER)/demo-dos/menue.exe
	cd $(BUILD_PLAYER)/demo-dos && { ../varnok || [ $$? -eq 130 ]; }

# Installs the launcher (stripped), its manual pages and desktop entry under PREFIX. Under sudo
# the player's build is given back to whoever called sudo, so that their next `make demo` can
# build in it again.
install: build-player
	cmake --build $(BUILD_PLAYER) -j $(JOBS)
	cmake --install $(BUILD_PLAYER) --strip --prefix $(PREFIX)
	@if [ "$$(id -u)" -eq 0 ] && [ -n "$${SUDO_UID:-}" ] && [ "$$SUDO_UID" != 0 ]; then \
	  chown -R -h "$$SUDO_UID:$${SUDO_GID:-$$SUDO_UID}" '$(BUILD_PLAYER)'; fi

bench: build
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done; true

# The Debian package, built from a scratch copy of the tree into $(BUILD)/deb/, and lintian on it.
DEB_BUILD_OPTIONS ?= parallel=$(JOBS)
deb:
	@tools/deps.sh deb
	@tools/build_deps.sh
	DEB_BUILD_OPTIONS='$(DEB_BUILD_OPTIONS)' tools/deb.sh $(BUILD)/deb

# Every C++ file of the tree in the style of .clang-format.
format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(BUILD_SAN) $(BUILD_FUZZ) $(BUILD_PLAYER) $(BUILD_WINDOWS) $(BUILD_WINDOWS_TESTS)
