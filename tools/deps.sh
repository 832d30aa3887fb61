#!/usr/bin/env bash
# Installs the Debian packages that are missing, silent when everything is there.
#   tools/deps.sh player   what building the launcher and the stand-in game needs (make demo)
#   tools/deps.sh dos      that and the assembler of the DOS stand-in game (make demo-dos)
#   tools/deps.sh deb      what building the Debian package needs besides debian/control's list
#   tools/deps.sh          that and everything the tests, benchmarks and fuzzers need
set -euo pipefail

player_packages=(
  cmake make g++
  libsdl2-dev
  gettext
)

test_packages=(
  pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libvterm-dev tmux
  libasound2-dev
  sox
  nasm dosbox
  strace
  dbus-x11 xvfb
  clang-14 libclang-rt-14-dev
  groff-base
  dpkg-dev debhelper lintian librsvg2-bin man-db
  locales
  xdotool x11-apps xterm kitty sakura rxvt-unicode libgl1-mesa-dri
  # The Windows build and its tests under Wine (GoogleTest built from its sources for them).
  g++-mingw-w64-x86-64-posix wine wine64 googletest zip
)

dos_packages=(nasm)

deb_packages=(dpkg-dev debhelper lintian)

mode="${1:-all}"
case "$mode" in
  player) packages=("${player_packages[@]}") ;;
  dos)    packages=("${player_packages[@]}" "${dos_packages[@]}") ;;
  deb)    packages=("${deb_packages[@]}") ;;
  all)    packages=("${player_packages[@]}" "${test_packages[@]}") ;;
  *)      echo "usage: tools/deps.sh [player|dos|deb]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
# The German messages are tested under LANG=de_DE.UTF-8 too, which needs that locale generated.
german_locale() { [ "$mode" != all ] || locale -a 2>/dev/null | grep -qix 'de_DE.utf-\?8'; }
[ ${#missing[@]} -eq 0 ] && german_locale && exit 0

if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
. "$(dirname "$0")/apt_get.sh"
export DEBIAN_FRONTEND=noninteractive
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  apt_get update -q >/dev/null
  apt_get install -y -q --no-install-recommends "${missing[@]}" >/dev/null
fi
if ! german_locale; then
  echo "Generating the locale de_DE.UTF-8"
  if grep -q '^# *de_DE.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
    "${sudo[@]}" sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  elif ! grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
    echo 'de_DE.UTF-8 UTF-8' | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null
  fi
  "${sudo[@]}" locale-gen >/dev/null
fi
