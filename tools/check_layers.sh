#!/usr/bin/env bash
# Holds every #include "..." of the launcher's own code to the allowed arrows between layers and
# subsystems: the rows of tools/layers.txt, by which CMake links the libraries too. Prints each
# wrong include and exits 1; silent and 0 when all is well.
# Usage: tools/check_layers.sh [tree]   (default: the tree this script belongs to)
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}

# The layer table: a row per folder, the folder and then what it may include besides itself.
declare -A allowed_for
while read -r folder uses; do
  case $folder in ''|'#'*) continue ;; esac
  allowed_for[$folder]=$uses
done < "$(dirname "$0")/layers.txt"
cd "$root"

# What one host does lives in a folder of its own inside the subsystem (platform/console/posix/),
# which belongs to the subsystem's row; only the subsystem itself sees inside it.
host_folders='posix windows'
subsystem_of() {  # the folder without a trailing host folder
  local d=$1 h
  for h in $host_folders; do [ "${d%/$h}" != "$d" ] && { echo "${d%/$h}"; return; }; done
  echo "$d"
}

# The headers of each host's own system: only that host's folder includes them, so that the rest
# of the tree, which every host shares, sees no errno, descriptor, handle or system type, and a
# host's folder none of another host's.
posix_headers='unistd\.h|fcntl\.h|dirent\.h|pwd\.h|grp\.h|signal\.h|csignal|spawn\.h|poll\.h|pthread\.h|termios\.h|dlfcn\.h|libintl\.h|cerrno|errno\.h|sys/[a-z_]+\.h'
windows_headers='windows\.h|win[a-z0-9_]*\.h|mmsystem\.h|mmreg\.h|aclapi\.h|sddl\.h|shlobj\.h|shellapi\.h|objbase\.h|io\.h|direct\.h|conio\.h|[a-z]+api\.h'
host_of() {  # the host folder a file lies in, or nothing
  case /$1/ in */posix/*) echo posix ;; */windows/*) echo windows ;; esac
}
refuse_headers() {  # refuse_headers <file> <pattern> <whose>
  while IFS= read -r line; do
    inc=${line#*<}; inc=${inc%%>*}
    echo "$1: includes <$inc>, a header of one host's system ($3), which only a $3/ folder includes"
    status=1
  done < <(grep -E "^[[:space:]]*#[[:space:]]*include[[:space:]]*<($2)>" "$1" || true)
}

status=0
for f in $(find app launcher files platform -type f \( -name '*.h' -o -name '*.cpp' \) | sort); do
  folder=$(subsystem_of "$(dirname "$f")")
  host=$(host_of "$(dirname "$f")")
  [ "$host" = posix ] || refuse_headers "$f" "$posix_headers" posix
  [ "$host" = windows ] || refuse_headers "$f" "$windows_headers" windows
  if [ -z "${allowed_for[$folder]+row}" ]; then
    echo "$f: a source file in $folder/, which is no layer or subsystem (platform/ holds only subsystem folders)"
    status=1
    continue
  fi
  allowed=${allowed_for[$folder]}
  while IFS= read -r line; do
    inc=${line#*\"}; inc=${inc%%\"*}
    target=$(subsystem_of "$(dirname "$inc")")
    [ "$target" = "$folder" ] && continue
    if [ "$target" != "$(dirname "$inc")" ]; then
      echo "$f: includes \"$inc\", which only $target/ itself may use (a host's own code)"
      status=1
      continue
    fi
    ok=0
    for a in $allowed; do [ "$target" = "$a" ] && ok=1; done
    if [ $ok = 0 ]; then
      echo "$f: includes \"$inc\", but $folder/ may use only: ${allowed:-nothing else}"
      status=1
    fi
  done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$f" || true)
done
exit $status
