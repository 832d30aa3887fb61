#!/usr/bin/env bash
# Installs the build dependencies that debian/control names, when any is missing, as apt-get
# build-dep reads them from the source tree. Silent when everything is there.
set -euo pipefail
cd "$(dirname "$0")/.."

dpkg-checkbuilddeps >/dev/null 2>&1 && exit 0

if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
. tools/apt_get.sh
echo "Installing the build dependencies of debian/control"
export DEBIAN_FRONTEND=noninteractive
apt_get update -q >/dev/null
apt_get build-dep -y -q --no-install-recommends ./ >/dev/null
