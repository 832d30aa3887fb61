#!/usr/bin/env bash
# Runs the fuzz targets of a fuzz build side by side, each for a set time, and prints one line of
# figures per target. Exits non-zero when any target finds a fault; its input is kept in
# <build>/fuzz-artifacts/<name>/.
#
#   tools/fuzz.sh <build dir> <seconds> keep|fresh [target ...]
#
# keep:  the corpus grows in <build>/fuzz-corpus/<name>/ from run to run, seeded from fuzz/corpus/.
# fresh: a scratch copy of the committed seeds only, thrown away afterwards (the CI pass).
# The committed seed files are never written. fuzz/<name>.options, when there is one, adds its
# libFuzzer flags (one a line, # starts a comment) to that target's run.
set -euo pipefail

build=${1:?build dir}
seconds=${2:?seconds}
mode=${3:?keep or fresh}
shift 3
root=$(cd "$(dirname "$0")/.." && pwd)

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$build"/fuzz/*_fuzz; do
    [ -x "$f" ] && targets+=("$(basename "$f" _fuzz)")
  done
fi
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets in $build/fuzz" >&2; exit 1; }

if [ "$mode" = fresh ]; then
  work=$(mktemp -d "${TMPDIR:-/tmp}/varnok-fuzz-XXXXXX")
  trap 'rm -rf "$work"' EXIT
  corpora=$work/corpus
  logs=$work/logs
else
  corpora=$(cd "$build" && pwd)/fuzz-corpus
  logs=$(cd "$build" && pwd)/fuzz-logs
fi
artifacts=$(cd "$build" && pwd)/fuzz-artifacts
mkdir -p "$corpora" "$logs"

pids=()
for t in "${targets[@]}"; do
  mkdir -p "$corpora/$t" "$artifacts/$t"
  cp -n "$root/fuzz/corpus/$t/"* "$corpora/$t/" 2>/dev/null || true
  options=()
  if [ -f "$root/fuzz/$t.options" ]; then
    while read -r option; do
      [ -n "$option" ] && [ "${option#\#}" = "$option" ] && options+=("$option")
    done <"$root/fuzz/$t.options"
  fi
  "$build/fuzz/${t}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 "${options[@]}" \
    -print_final_stats=1 -artifact_prefix="$artifacts/$t/" "$corpora/$t" >"$logs/$t.log" 2>&1 &
  pids+=($!)
done

failed=0
printf '%-14s %10s %8s %6s %6s %7s  %s\n' target runs seconds cov ft corpus result
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then result=clean; else result=FAULT; failed=1; fi
  log=$logs/$t.log
  runs=$(sed -n 's/^Done \([0-9]*\) runs in \([0-9]*\) second.*/\1/p' "$log" | tail -1)
  secs=$(sed -n 's/^Done \([0-9]*\) runs in \([0-9]*\) second.*/\2/p' "$log" | tail -1)
  last=$(grep -E '^#[0-9]+' "$log" | tail -1 || true)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  corp=$(sed -n 's/.* corp: \([0-9]*\).*/\1/p' <<<"$last")
  printf '%-14s %10s %8s %6s %6s %7s  %s\n' "$t" "${runs:--}" "${secs:--}" "${cov:--}" "${ft:--}" \
    "${corp:--}" "$result"
  if [ "$result" = FAULT ]; then
    grep -E 'ERROR|SUMMARY|Test unit written|runtime error' "$log" | head -20 | sed 's/^/    /' || true
  fi
done
exit $failed
