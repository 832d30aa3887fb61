#!/usr/bin/env bash
# Runs a Windows program of the build under Wine, headless, in the build's own prefix (made on
# the first run): CTest's emulator for the Windows tests, and the way the tests start varnok.exe.
#   tools/wine_run.sh PROGRAM.exe [ARGUMENTS...]
# WINEPREFIX, when set, names the prefix; else VARNOK_WINE_TEMPLATE, else build-windows/wine-prefix.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
prefix=${WINEPREFIX:-${VARNOK_WINE_TEMPLATE:-$here/build-windows/wine-prefix}}
export WINEPREFIX=$prefix
export WINEDEBUG=-all
# No Mono, no Gecko, and no sound driver: a test hears nothing and waits for no sound server.
export WINEDLLOVERRIDES="mscoree,mshtml,winealsa.drv,winepulse.drv,wineoss.drv,winecoreaudio.drv="
unset DISPLAY WAYLAND_DISPLAY
"$here/tools/wine_prefix.sh" "$prefix"
exec wine "$@"
