# apt-get for tools/deps.sh and tools/build_deps.sh (sourced, with `sudo` set): it waits for the
# package lock that another apt or dpkg holds (an upgrade in a terminal, unattended-upgrades, a
# software centre) instead of stopping at once, and says what it waits for.
#   VARNOK_APT_LOCK_WAIT  seconds to wait at most (600)
#   VARNOK_APT_LOCKS      the lock files looked at (dpkg's frontend lock, apt's lists lock)

apt_lock_wait=${VARNOK_APT_LOCK_WAIT:-600}
read -r -a apt_locks <<< "${VARNOK_APT_LOCKS:-/var/lib/dpkg/lock-frontend /var/lib/apt/lists/lock}"

# The lock file that some process holds a lock on now (as /proc/locks lists it), if any.
held_apt_lock() {
  local file id major minor inode
  for file in "${apt_locks[@]}"; do
    id=$(stat -c '%Hd %Ld %i' "$file" 2>/dev/null) || continue
    # /proc/locks names a file by its device's major and minor number in hex, and its inode.
    read -r major minor inode <<< "$id"
    if grep -q " $(printf '%02x:%02x' "$major" "$minor"):$inode " /proc/locks 2>/dev/null; then
      echo "$file"
      return 0
    fi
  done
  return 1
}

# apt-get "$@" once no other apt or dpkg holds the lock, at most apt_lock_wait seconds from now;
# apt itself waits as long for the lock taken meanwhile (DPkg::Lock::Timeout).
apt_get() {
  local waited=0 file said=
  while file=$(held_apt_lock); do
    if [ -z "$said" ]; then
      echo "Waiting for $file: another apt or dpkg (an upgrade, unattended-upgrades, a software centre) is at work; up to ${apt_lock_wait}s" >&2
      said=yes
    fi
    [ "$waited" -ge "$apt_lock_wait" ] && break
    sleep 1
    waited=$((waited + 1))
  done
  "${sudo[@]}" apt-get -o DPkg::Lock::Timeout="$((apt_lock_wait - waited))" "$@"
}
