#!/usr/bin/env bash
# Every message the code passes to translate() has its German translation in po/de.po, po/de.po
# holds no translation that the code no longer uses, and the catalogue compiles without a fault
# or a fuzzy entry. Silent when all holds.
set -euo pipefail
root=$1
cd "$root"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/varnok-catalogue-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
pot=$scratch/messages.pot
xgettext --language=C++ --keyword=translate --from-code=UTF-8 --no-location -o "$pot" \
  $(grep -rl 'translate(' app launcher files platform --include='*.cpp')
# The pot keeps its header, so that the catalogue's own header counts as used.
if ! report=$(msgcmp po/de.po "$pot" 2>&1) || [ -n "$report" ]; then
  echo "$report"
  exit 1
fi
stats=$(LC_ALL=C msgfmt --check --statistics -o /dev/null po/de.po 2>&1)
case $stats in
  *fuzzy*|*untranslated*) echo "po/de.po: $stats"; exit 1 ;;
esac
