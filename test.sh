#!/usr/bin/env bash
# Installs what is needed, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test through ctest.
set -euo pipefail
cd "$(dirname "$0")"

# The validators of the installed desktop entry and metainfo; the node-oracledb journey
# needs Node.js and npm: Debian's, when no node is installed.
tools=(clang-format desktop-file-utils appstream)
command -v node >/dev/null || tools+=(nodejs npm)
scripts/install-deps.sh "${tools[@]}"
scripts/check-format.sh
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DSELVANE_SANITIZE=ON >/dev/null
cmake --build build-test -j"$(nproc)"
cd build-test
status=0
ctest --output-on-failure -j"$(nproc)" >ctest.log 2>&1 || status=$?
# How many fault points each swept journey has, once and persisting, and how
# many power-cut states; then ctest's own report, whose summary stays the last lines.
grep -hE "fault points|crash states" Testing/Temporary/LastTest.log | sed 's/^QINFO *: [^)]*) //' || true
# The node-oracledb journey: its versions and steps.
grep -h -E "^(node-oracledb|Thick mode|step [0-9]+:|all [0-9]+ steps)" Testing/Temporary/LastTest.log || true
cat ctest.log
exit "$status"
