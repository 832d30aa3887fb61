#!/usr/bin/env bash
# Builds the Debian package from a scratch copy of the source tree, collects the results in
# OUTDIR and runs lintian on them, which must find no error and no warning. dpkg-buildpackage
# writes next to the tree it builds, so neither this tree nor its parent changes; lintian's
# scratch files stay in the scratch folder too. DEB_BUILD_OPTIONS is passed on (nocheck,
# parallel=N).
# Usage: tools/deb.sh OUTDIR
set -euo pipefail

out=${1:?usage: tools/deb.sh OUTDIR}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)

mkdir -p "$out"
out=$(cd "$out" && pwd)
scratch=$(mktemp -d "$out/.build.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
tree=$scratch/varnok-$version

# The files git knows and the new ones it does not ignore: the tree as it stands, without builds.
mkdir "$tree"
git -C "$source_dir" ls-files -z --cached --others --exclude-standard |
  (cd "$source_dir" && tar --null --files-from=- --ignore-failed-read -cf - 2>/dev/null) |
  tar -xf - -C "$tree"

(cd "$tree" && dpkg-buildpackage -us -uc -b)

rm -f "$out"/varnok_* "$out"/varnok-dbgsym_*
find "$scratch" -maxdepth 1 -type f -name 'varnok*' -exec mv -t "$out" {} +
echo "Built into $out:"
ls -1 "$out"

TMPDIR=$scratch lintian --fail-on error,warning "$out"/varnok_"$version"_*.changes "$out"/varnok_"$version"_*.deb
echo "lintian: no error, no warning"
