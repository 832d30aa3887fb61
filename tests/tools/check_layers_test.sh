#!/usr/bin/env bash
# The layer check passes on the tree and fails on a copy of it with one wrong arrow planted.
set -euo pipefail
source_dir=$1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/varnok-layers-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

"$source_dir/tools/check_layers.sh" "$source_dir"

fails_with() {  # fails_with <file to plant into> <line> <expected message part>
  rm -rf "$scratch/tree"; mkdir "$scratch/tree"
  cp -r "$source_dir"/{app,launcher,files,platform} "$scratch/tree/"
  mkdir -p "$(dirname "$scratch/tree/$1")"
  echo "$2" >> "$scratch/tree/$1"
  if out=$("$source_dir/tools/check_layers.sh" "$scratch/tree"); then
    echo "not refused: $2 in $1"; exit 1
  fi
  grep -qF "$3" <<<"$out" || { echo "unexpected message: $out"; exit 1; }
}

fails_with platform/console/screen.cpp '#include "platform/dos/dos.h"' 'platform/console/screen.cpp: includes "platform/dos/dos.h"'
fails_with platform/host/failure.h '#include "platform/clock/clock.h"' 'platform/host/ may use only: nothing else'
fails_with files/line_records.cpp '#include "launcher/flow.h"' 'files/line_records.cpp: includes "launcher/flow.h"'
fails_with platform/dos/dos.cpp '  #  include "platform/sound/speaker.h"' 'includes "platform/sound/speaker.h"'
# The emulator knows nothing of the DOS services that use it.
fails_with platform/emulator/emulator_search.cpp '#include "platform/dos/dos.h"' 'platform/emulator/ may use only: platform/host'
fails_with platform/stray.cpp '// a file of no subsystem' 'platform/stray.cpp: a source file in platform/'
# A host's folder is part of its subsystem, and private to it.
fails_with platform/console/posix/planted.cpp '#include "platform/dos/dos.h"' 'platform/console/ may use only'
fails_with launcher/flow.cpp '#include "platform/console/posix/planted.h"' 'which only platform/console/ itself may use'
# The headers of the host's own system belong to its folders alone.
fails_with platform/host/files.h '#include <unistd.h>' 'platform/host/files.h: includes <unistd.h>, a header of one host'
fails_with platform/dos/dos.cpp '#  include <sys/stat.h>' 'platform/dos/dos.cpp: includes <sys/stat.h>'
fails_with platform/console/screen.cpp '#include <windows.h>' 'platform/console/screen.cpp: includes <windows.h>, a header of one host'
fails_with platform/host/posix/files.cpp '#include <windows.h>' 'only a windows/ folder includes'
fails_with platform/host/windows/files.cpp '#include <unistd.h>' 'only a posix/ folder includes'
# The check reads its arrows from the table: with the row widened, the same include passes.
mkdir "$scratch/tools"
cp "$source_dir/tools/check_layers.sh" "$scratch/tools/"
sed 's|^platform/console .*|& platform/dos|' "$source_dir/tools/layers.txt" > "$scratch/tools/layers.txt"
rm -rf "$scratch/tree"; mkdir "$scratch/tree"
cp -r "$source_dir"/{app,launcher,files,platform} "$scratch/tree/"
echo '#include "platform/dos/dos.h"' >> "$scratch/tree/platform/console/screen.cpp"
"$source_dir/tools/check_layers.sh" "$scratch/tree" >/dev/null && { echo "not refused by the real table"; exit 1; }
out=$("$scratch/tools/check_layers.sh" "$scratch/tree") || { echo "an arrow of the widened table refused: $out"; exit 1; }
echo "layer check: 1 tree passed, 13 planted faults refused, the table's arrows followed"
