#!/usr/bin/env bash
# Runs the benchmarks of the release build; arguments go to Google Benchmark,
# e.g. ./bench.sh --benchmark_filter=BM_PrefsFlush20 --benchmark_format=json
# The reference mesher the terrain benchmark compares against (OpenVDB) is installed here only:
# it is never linked into the game.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh libopenvdb-dev libboost-dev >&2
cmake --preset release >/dev/null
cmake --build --preset release --target undercell_bench >&2
exec build/release/bench/undercell_bench "$@"
