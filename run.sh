#!/usr/bin/env bash
# Builds and starts the game. With no display and no arguments it plays one headless day, in a
# fresh data folder, as a player who is past the first lessons (so the guard keeps his rounds
# and the toilet takes the dug dirt).
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh >&2
scripts/build.sh release undercell >&2
if [ $# -eq 0 ] && [ -z "${DISPLAY:-}" ]; then
  data="$(mktemp -d)"
  exec build/release/undercell --headless --autoplay --pref IndexMission=14 --data-dir "$data" --summary
fi
exec build/release/undercell "$@"
