#!/usr/bin/env bash
# Every message the code passes to translate() has its German translation in po/de.po, and the
# catalogue compiles without a fault or a fuzzy entry.
set -euo pipefail
root=$1
cd "$root"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/varnok-catalogue-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
pot=$scratch/messages.pot
xgettext --language=C++ --keyword=translate --from-code=UTF-8 --no-location --omit-header -o "$pot" \
  $(grep -rl 'translate(' app launcher files platform --include='*.cpp')
msgcmp po/de.po "$pot"
stats=$(LC_ALL=C msgfmt --check --statistics -o /dev/null po/de.po 2>&1)
case $stats in
  *fuzzy*|*untranslated*) echo "po/de.po: $stats"; exit 1 ;;
esac
