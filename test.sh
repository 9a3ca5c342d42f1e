#!/usr/bin/env bash
# Builds everything (game, tests, benchmarks) and runs every test, then the tests again under
# AddressSanitizer + UndefinedBehaviorSanitizer, then fuzzes the readers of stored data and of
# input for a few seconds each (clang's libFuzzer, ASan + UBSan). Renderer tests need a display:
# without one the suite runs inside its own virtual X server (xvfb-run -a).
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
# Each folder includes only the folders its uc_module line lists, and the graph has no cycles.
python3 scripts/module_graph.py
jobs=$(nproc)

run_ctest() {
  if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    xvfb-run -a -s "-screen 0 1280x720x24" ctest --preset "$1" -j "$jobs"
  else
    ctest --preset "$1" -j "$jobs"
  fi
}

scripts/build.sh release
run_ctest release
if [ "${UC_SKIP_ASAN:-0}" != 1 ]; then
  # Only what the tests run: the test binary and the game program its end-to-end tests start.
  scripts/build.sh asan undercell_tests undercell
  run_ctest asan
fi
if [ "${UC_SKIP_FUZZ:-0}" != 1 ]; then
  # The harnesses and the few sources they read through, built by clang (libFuzzer needs its
  # coverage instrumentation); scripts/fuzz.sh says how long each runs.
  scripts/build.sh fuzz fuzzers
  scripts/fuzz.sh
fi
