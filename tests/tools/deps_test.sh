#!/usr/bin/env bash
# tools/deps.sh asks apt-get for what each route needs, the player's routes for no package of the
# tests; and it waits for the package lock that another apt or dpkg holds, says what it waits for,
# and runs apt-get once the lock is free, with apt's own wait for it as well. apt-get, dpkg-query
# and sudo are stand-ins here (nothing counts as installed); the lock is a scratch file.
set -euo pipefail
root=$1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/varnok-deps-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
bin=$scratch/bin
lock=$scratch/lock-frontend
log=$scratch/apt-get.log
mkdir "$bin"
touch "$lock"
cat > "$bin/dpkg-query" <<'STANDIN'
#!/bin/sh
exit 1
STANDIN
# apt-get notes whether the lock was free, and its arguments.
cat > "$bin/apt-get" <<STANDIN
#!/bin/sh
if flock -n "$lock" true; then state=free; else state=held; fi
echo "\$state \$*" >> "$log"
STANDIN
cat > "$bin/sudo" <<'STANDIN'
#!/bin/sh
exec "$@"
STANDIN
chmod +x "$bin"/*
deps() { PATH="$bin:$PATH" VARNOK_APT_LOCKS="$lock" VARNOK_APT_LOCK_WAIT=60 "$root/tools/deps.sh" "$@"; }
fail=0

# The routes: the packages each one installs.
for route in "player:cmake make g++ libsdl2-dev gettext" "dos:cmake make g++ libsdl2-dev gettext nasm"; do
  mode=${route%%:*}
  rm -f "$log"
  if ! deps "$mode" >/dev/null 2>"$scratch/said"; then echo "deps.sh $mode failed: $(cat "$scratch/said")"; fail=1; continue; fi
  asked=$(sed -n 's/^free .* install -y -q --no-install-recommends //p' "$log" 2>/dev/null)
  if [ "$asked" != "${route#*:}" ]; then echo "deps.sh $mode installs: $asked (not ${route#*:})"; fail=1; fi
done

# The lock, taken before deps.sh starts and held for a second.
rm -f "$log"
flock "$lock" sleep 1 &
holder=$!
for _ in $(seq 100); do grep -q ":$(stat -c %i "$lock") " /proc/locks && break; sleep 0.01; done
said=$(deps player 2>&1 >/dev/null)
wait "$holder"
case $said in
  *"Waiting for $lock: another apt or dpkg"*) ;;
  *) echo "deps.sh did not say what it waits for: $said"; fail=1 ;;
esac
if grep -v '^free ' "$log"; then echo "apt-get ran while the lock was held"; fail=1; fi
if [ "$(grep -c -- '-o DPkg::Lock::Timeout=' "$log")" -ne 2 ]; then
  echo "apt-get does not wait for the lock itself:"; cat "$log"; fail=1
fi
exit $fail
