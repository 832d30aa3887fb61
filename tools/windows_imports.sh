#!/usr/bin/env bash
# Checks that a Windows program of the build needs no DLL beside it: it imports only from the
# system's own DLLs. Prints each other import and exits 1; silent and 0 when all is well.
#   tools/windows_imports.sh PROGRAM.exe
set -euo pipefail
allowed='^(KERNEL32|msvcrt|ADVAPI32|USER32|WINMM|WS2_32|SHELL32|ole32)\.dll$'
status=0
while read -r dll; do
  if ! grep -qiE "$allowed" <<<"$dll"; then
    echo "$1: imports $dll, which is not a DLL of the system's own"
    status=1
  fi
done < <(x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p')
exit $status
