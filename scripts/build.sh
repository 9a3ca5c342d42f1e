#!/usr/bin/env bash
# Configures (once) and builds one preset. Usage: scripts/build.sh PRESET [ninja target ...]
set -euo pipefail
cd "$(dirname "$0")/.."
preset=$1; shift
if [ ! -f "build/$preset/build.ninja" ]; then
  cmake --preset "$preset" >/dev/null
fi
cmake --build --preset "$preset" ${1:+--target "$@"}
