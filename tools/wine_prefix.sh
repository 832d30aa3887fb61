#!/usr/bin/env bash
# Makes the Wine prefix PREFIX once (a few seconds, about 700 MB), headless; silent when it is
# there. Several callers at once make it once: the first holds a lock while the others wait.
#   tools/wine_prefix.sh PREFIX
set -euo pipefail
prefix=$1
[ -f "$prefix/.varnok-ready" ] && exit 0
mkdir -p "$(dirname "$prefix")"
exec 9>"$prefix.lock"
flock 9
[ -f "$prefix/.varnok-ready" ] && exit 0
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
wineboot -i >/dev/null 2>&1
# The server writes the registry files when it ends: only then is the prefix whole for copies.
wineserver -w
[ -f "$prefix/system.reg" ] && [ -f "$prefix/user.reg" ] || { echo "wineboot left no registry in $prefix" >&2; exit 1; }
touch "$prefix/.varnok-ready"
