#!/usr/bin/env bash
# Installs the Debian packages Selvane builds and runs with, and any further
# packages named as arguments (tools only some scripts need); does nothing when
# they are all present, so the set-up commands stay quick on a second run.
# Usage: scripts/install-deps.sh [package...]
set -euo pipefail

packages=(
  cmake g++ make pkg-config lld
  qt6-base-dev libgl-dev
  libsqlite3-dev libsodium-dev libmd-dev
  libpng-dev libjpeg62-turbo-dev libgif-dev zlib1g-dev
  fonts-noto-cjk fonts-ipafont-gothic fonts-dejavu-core fonts-symbola
  xvfb xauth dbus-daemon x11-utils
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
