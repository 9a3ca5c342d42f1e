#!/usr/bin/env bash
# Builds and starts the game. With no display and no arguments it plays one headless day.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh >&2
scripts/build.sh release undercell >&2
if [ $# -eq 0 ] && [ -z "${DISPLAY:-}" ]; then
  exec build/release/undercell --headless --autoplay --summary
fi
exec build/release/undercell "$@"
