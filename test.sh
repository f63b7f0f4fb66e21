#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test: under ctest,
# one process per test, then each test program as one process.
set -euo pipefail
cd "$(dirname "$0")"
# Includes under src/ point only down (a second; fails before the build).
scripts/check_layers.sh
bash scripts/install-deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
(cd build && ctest --output-on-failure -j "$jobs")
# Every test program once more as one process, from the folder ctest runs it
# in: a test must also pass after the others, as a host's runs follow one
# another in one process.
log=$(mktemp)
for program in build/tests/test_* build/tests/*/test_*; do
  [[ -f $program && -x $program ]] || continue
  if ! (cd "$(dirname "$program")" && "./$(basename "$program")" --gtest_brief=1) >"$log" 2>&1; then
    grep -E '^\[  FAILED  \]|Failure|Segmentation' "$log" | head -40 >&2 || true
    echo "$program fails when run as one process" >&2
    rm -f "$log"
    exit 1
  fi
done
rm -f "$log"
