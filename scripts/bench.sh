#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them: store/fetch against SQLite's
# C API, and picture decoding against the plain library decoders.
# Usage: scripts/bench.sh [storefetch|decode] [benchmark arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release >/dev/null
which="${1:-all}"
[ $# -gt 0 ] && shift
case "$which" in
  storefetch|decode)
    cmake --build build-release -j"$(nproc)" --target "bench_$which"
    "build-release/bin/bench_$which" "$@"
    ;;
  all)
    cmake --build build-release -j"$(nproc)" --target bench_storefetch bench_decode
    build-release/bin/bench_storefetch
    echo
    build-release/bin/bench_decode
    ;;
  *)
    echo "usage: scripts/bench.sh [storefetch|decode] [arguments...]" >&2
    exit 2
    ;;
esac
