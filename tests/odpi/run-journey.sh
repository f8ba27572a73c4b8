#!/usr/bin/env bash
# Runs the node-oracledb journey (journey.js) in Thick mode on the stand-in
# client library of a built tree, as a new user would: a fresh stand-in home
# with the service "xe" and the account SYSTEM, a client folder whose
# libclntsh.so is the stand-in, and node-oracledb installed from the lockfile.
# Usage: tests/odpi/run-journey.sh <build folder>     (ctest runs it so)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:?usage: run-journey.sh <build folder>}" && pwd)"
bin="$build/bin"
standin="$bin/libselvane-standin-oci.so"
[ -f "$standin" ] || { echo "no stand-in library at $standin" >&2; exit 1; }

# node-oracledb from the lockfile, kept in the build tree; reinstalled when the lockfile changes.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  echo "SKIP: node and npm are not installed (scripts/install-deps.sh nodejs npm)"
  exit 77
fi
npm_dir="$build/tests/odpi/npm"
mkdir -p "$npm_dir"
if ! cmp -s "$here/package-lock.json" "$npm_dir/package-lock.json" ||
  [ ! -d "$npm_dir/node_modules/oracledb" ]; then
  cp "$here/package.json" "$here/package-lock.json" "$npm_dir/"
  (cd "$npm_dir" && npm ci --no-audit --no-fund --loglevel=error)
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/client"
ln -s "$standin" "$work/client/libclntsh.so"
export SELVANE_STANDIN_HOME="$work/home"
export JOURNEY_PASSWORD="journey-$RANDOM$RANDOM"
"$bin/selvane-standin-admin" create-service xe >/dev/null
printf '%s\n' "$JOURNEY_PASSWORD" | "$bin/selvane-standin-admin" add-account xe SYSTEM >/dev/null
export ORACLE_LIB_DIR="$work/client"
export SELVANE_STANDIN_LIB="$standin"
export SELVANE_PEER="$bin/selvane_odpi_peer"
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

# A sanitized stand-in needs its runtime loaded first in the uninstrumented node; node's
# own allocations are not ours to check for leaks (the peer is checked as any test is).
node_env=()
export PEER_ASAN_OPTIONS="${ASAN_OPTIONS:-}"
if asan="$(ldd "$standin" | awk '/libasan/ {print $3}')" && [ -n "$asan" ]; then
  node_env=(LD_PRELOAD="$asan" ASAN_OPTIONS="detect_leaks=0:verify_asan_link_order=0")
fi
cd "$work"
env "${node_env[@]}" NODE_PATH="$npm_dir/node_modules" node "$here/journey.js"
