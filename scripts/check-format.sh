#!/usr/bin/env bash
# Fails when a tracked C or C++ source has drifted from .clang-format, so a
# drift fails CI instead of piling up. Fuzz seeds and reproducers are data.
set -euo pipefail
cd "$(dirname "$0")/.."

git ls-files -z '*.cpp' '*.h' '*.c' ':!:fuzz/corpus/**' ':!:fuzz/regressions/**' |
  xargs -0 clang-format --dry-run -Werror
echo "format: every tracked source matches .clang-format"
