#!/usr/bin/env bash
# Installs what is needed, builds Selvane in Release, prepares the embedded
# stand-in database on first use, and opens the window.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-release -j"$(nproc)" --target Selvane
scripts/prepare-default.sh build-release/bin

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display to open the window on; run it as: xvfb-run dbus-run-session ./run.sh"
  exit 1
fi

# The default [VendorLib] text names the stand-in client library, which sits
# beside the program, so the program starts in that folder.
cd build-release/bin

# Without a session bus, Qt's first D-Bus call waits seconds for autolaunch
# before giving up; a private bus for this run makes the window appear at once.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && command -v dbus-run-session >/dev/null; then
  exec dbus-run-session -- ./Selvane
fi
exec ./Selvane
