#!/usr/bin/env bash
# Installs the Debian packages that are missing, silent when everything is there.
#   tools/deps.sh player   what building the launcher and the stand-in game needs (make demo)
#   tools/deps.sh          that and everything the tests, benchmarks and fuzzers need
set -euo pipefail

player_packages=(
  cmake make g++
  libsdl2-dev
)

test_packages=(
  pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libvterm-dev tmux
  libasound2-dev
  sox
  nasm dosbox
  strace
  clang-14 libclang-rt-14-dev
  groff-base
  dpkg-dev debhelper lintian librsvg2-bin man-db
)

case "${1:-all}" in
  player) packages=("${player_packages[@]}") ;;
  all)    packages=("${player_packages[@]}" "${test_packages[@]}") ;;
  *)      echo "usage: tools/deps.sh [player]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q >/dev/null
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null
