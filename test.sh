#!/usr/bin/env bash
# Builds everything (game, tests, benchmarks) and runs every test, then the tests again under
# AddressSanitizer + UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
jobs=$(nproc)
scripts/build.sh release
ctest --preset release -j "$jobs"
if [ "${UC_SKIP_ASAN:-0}" != 1 ]; then
  scripts/build.sh asan
  ctest --preset asan -j "$jobs"
fi
