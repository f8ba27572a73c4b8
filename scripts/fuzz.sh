#!/usr/bin/env bash
# Builds one fuzz target with clang and libFuzzer (in build-fuzz/, all of
# Selvane with coverage feedback, AddressSanitizer and UBSan) and runs it for
# SECONDS with its dictionary, starting from its committed seeds and
# reproducers; what it learns stays in build-fuzz/corpus/TARGET for the next
# run. A crashing input is written to build-fuzz/findings/TARGET/: mend the
# fault, then commit the input (minimised with -minimize_crash=1) under
# fuzz/regressions/TARGET/, where every build's tests run it.
# Usage: scripts/fuzz.sh TARGET SECONDS [libFuzzer options...]
#   TARGET: picture, charset, keys, connect or sql
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -lt 2 ]; then
  echo "usage: scripts/fuzz.sh picture|charset|keys|connect|sql SECONDS [libFuzzer options...]" >&2
  exit 2
fi
target="$1" seconds="$2"
shift 2
case "$target" in
  picture|charset|keys|connect|sql) ;;
  *) echo "unknown fuzz target: $target" >&2; exit 2 ;;
esac

# clang and its libFuzzer runtime are needed for fuzzing only.
scripts/install-deps.sh clang libclang-rt-14-dev llvm

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
# Assertions stay on (Debug), at -O1 so that runs are not needlessly slow.
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Debug -DSELVANE_FUZZ=ON \
  -DCMAKE_C_FLAGS_DEBUG="-O1 -g" -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" "${launcher[@]}" >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target "fuzz_$target"

work="build-fuzz/corpus/$target" findings="build-fuzz/findings/$target"
mkdir -p "$work" "$findings" "fuzz/regressions/$target"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=0"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1"
# Picture inputs are kept small (the committed huge-picture reproducers are cut
# when read as seeds) and given time, since painting one can take seconds. SQL
# stays short too: its deep-nesting reproducer would otherwise set the length.
limits=(-timeout=10)
[ "$target" = picture ] && limits=(-timeout=30 -max_len=16384)
[ "$target" = sql ] && limits=(-timeout=10 -max_len=4096)
exec "build-fuzz/bin/fuzz_$target" "$work" "fuzz/corpus/$target" "fuzz/regressions/$target" \
  -dict="fuzz/dict/$target.dict" -max_total_time="$seconds" "${limits[@]}" -rss_limit_mb=2560 \
  -artifact_prefix="$findings/" -print_final_stats=1 "$@"
