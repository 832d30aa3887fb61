#!/usr/bin/env bash
# Packs the Windows release: varnok.exe, its German messages beside it, the README for Windows
# players (English and German) and the licence, in one folder "varnok" of the zip.
#   tools/windows_zip.sh BUILD-WINDOWS OUTPUT.zip
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$1
out=$(realpath -m "$2")
stage=$(mktemp -d "${TMPDIR:-/tmp}/varnok-zip-XXXXXX")
trap 'rm -rf "$stage"' EXIT
mkdir -p "$stage/varnok/locale/de/LC_MESSAGES"
cp "$build/varnok.exe" "$stage/varnok/"
cp "$build/locale/de/LC_MESSAGES/varnok.mo" "$stage/varnok/locale/de/LC_MESSAGES/"
# Windows' own editor reads CR LF.
sed 's/$/\r/' "$root/docs/README-windows.txt" > "$stage/varnok/README.txt"
sed 's/$/\r/' "$root/LICENSE" > "$stage/varnok/LICENSE.txt"
rm -f "$out"
(cd "$stage" && zip -q -r -X "$out" varnok)
echo "$out"
