#!/usr/bin/env bash
# tools/deps.sh waits for the package lock that another apt or dpkg holds, says what it waits
# for, and runs apt-get once the lock is free, with apt's own wait for it as well. apt-get,
# dpkg-query and sudo are stand-ins here; the lock is a scratch file held for a second.
set -euo pipefail
root=$1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/varnok-apt-lock-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
bin=$scratch/bin
lock=$scratch/lock-frontend
mkdir "$bin"
touch "$lock"
# The stand-ins: nothing is installed; apt-get notes its arguments and whether the lock was free.
cat > "$bin/dpkg-query" <<'STANDIN'
#!/bin/sh
exit 1
STANDIN
cat > "$bin/apt-get" <<STANDIN
#!/bin/sh
if flock -n "$lock" true; then state=free; else state=held; fi
echo "\$state \$*" >> "$scratch/apt-get.log"
STANDIN
cat > "$bin/sudo" <<'STANDIN'
#!/bin/sh
exec "$@"
STANDIN
chmod +x "$bin"/*

flock "$lock" sleep 1 &
holder=$!
# The lock is taken before deps.sh starts.
for _ in $(seq 100); do grep -q ":$(stat -c %i "$lock") " /proc/locks && break; sleep 0.01; done
said=$(PATH="$bin:$PATH" VARNOK_APT_LOCKS="$lock" VARNOK_APT_LOCK_WAIT=60 "$root/tools/deps.sh" player 2>&1 >/dev/null)
wait "$holder"

fail=0
case $said in
  *"Waiting for $lock: another apt or dpkg"*) ;;
  *) echo "deps.sh did not say what it waits for: $said"; fail=1 ;;
esac
if grep -v '^free ' "$scratch/apt-get.log"; then echo "apt-get ran while the lock was held"; fail=1; fi
if [ "$(grep -c -- '-o DPkg::Lock::Timeout=' "$scratch/apt-get.log")" -ne 2 ]; then
  echo "apt-get does not wait for the lock itself:"; cat "$scratch/apt-get.log"; fail=1
fi
exit $fail
