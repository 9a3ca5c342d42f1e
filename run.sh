#!/usr/bin/env bash
# Builds and starts the game. With no display and no arguments the player bot starts a new game
# in a fresh data folder and plays the mission chain, printing each lesson it completes.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh >&2
scripts/build.sh release undercell >&2
if [ $# -eq 0 ] && [ -z "${DISPLAY:-}" ]; then
  data="$(mktemp -d)"
  exec build/release/undercell --headless --autoplay --data-dir "$data" --summary
fi
exec build/release/undercell "$@"
