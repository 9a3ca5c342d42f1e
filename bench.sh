#!/usr/bin/env bash
# Runs the benchmarks of the release build; arguments go to Google Benchmark,
# e.g. ./bench.sh --benchmark_filter=BM_PrefsFlush20 --benchmark_format=json
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh >&2
scripts/build.sh release undercell_bench >&2
exec build/release/bench/undercell_bench "$@"
