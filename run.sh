#!/usr/bin/env bash
# Installs what is needed, builds Selvane in Release and opens the window; on
# its first start the program prepares the embedded stand-in database.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-release -j"$(nproc)" --target Selvane

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display to open the window on; run it as: xvfb-run dbus-run-session ./run.sh"
  exit 1
fi

# The program starts in its own folder, beside the stand-in client library,
# so a settings file that names the library by its bare name still finds it.
cd build-release/bin

# Without a session bus, Qt's first D-Bus call waits seconds for autolaunch
# before giving up; a private bus for this run makes the window appear at once.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && command -v dbus-run-session >/dev/null; then
  exec dbus-run-session -- ./Selvane
fi
exec ./Selvane
