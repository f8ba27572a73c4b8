#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them: store/fetch against SQLite's
# C API, picture decoding against the plain library decoders, how long the
# window takes to appear without a display of its own, and the cost of showing
# small hostile files, and the memory cost of failing clicks against succeeding
# ones (the last three are not part of "all": run them by name).
# Usage: scripts/bench.sh [storefetch|decode|startup|hostile|clicks] [benchmark arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release >/dev/null
which="${1:-all}"
[ $# -gt 0 ] && shift
case "$which" in
  storefetch|decode|hostile|clicks)
    cmake --build build-release -j"$(nproc)" --target "bench_$which"
    "build-release/bin/bench_$which" "$@"
    ;;
  startup)
    cmake --build build-release -j"$(nproc)" --target Selvane
    scripts/startup-time.sh build-release/bin "$@"
    ;;
  all)
    cmake --build build-release -j"$(nproc)" --target bench_storefetch bench_decode
    build-release/bin/bench_storefetch
    echo
    build-release/bin/bench_decode
    ;;
  *)
    echo "usage: scripts/bench.sh [storefetch|decode|startup|hostile|clicks] [arguments...]" >&2
    exit 2
    ;;
esac
