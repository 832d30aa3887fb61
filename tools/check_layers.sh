#!/usr/bin/env bash
# Holds every #include "..." of the launcher's own code to the allowed arrows between layers and
# subsystems (HACKING.md). Prints each wrong include and exits 1; silent and 0 when all is well.
# Usage: tools/check_layers.sh [tree]   (default: the tree this script belongs to)
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root"

# What the files of each folder may include, besides their own folder.
allowed_for() {
  case $1 in
    app)              echo "launcher" ;;
    launcher)         echo "files platform/dos platform/console platform/sound platform/clock platform/host" ;;
    files)            echo "platform/dos platform/host" ;;
    platform/console) echo "platform/clock platform/host" ;;
    platform/sound)   echo "platform/clock platform/host" ;;
    platform/clock)   echo "platform/host" ;;
    platform/dos)     echo "platform/host" ;;
    platform/host)    echo "" ;;
    *)                return 1 ;;
  esac
}

status=0
for f in $(find app launcher files platform -type f \( -name '*.h' -o -name '*.cpp' \) | sort); do
  folder=$(dirname "$f")
  if ! allowed=$(allowed_for "$folder"); then
    echo "$f: a source file in $folder/, which is no layer or subsystem (platform/ holds only subsystem folders)"
    status=1
    continue
  fi
  while IFS= read -r line; do
    inc=${line#*\"}; inc=${inc%%\"*}
    target=$(dirname "$inc")
    [ "$target" = "$folder" ] && continue
    ok=0
    for a in $allowed; do [ "$target" = "$a" ] && ok=1; done
    if [ $ok = 0 ]; then
      echo "$f: includes \"$inc\", but $folder/ may use only: ${allowed:-nothing else}"
      status=1
    fi
  done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$f" || true)
done
exit $status
