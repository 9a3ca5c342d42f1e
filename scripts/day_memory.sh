#!/usr/bin/env bash
# Peak resident memory of headless autoplay runs from a new game, for a few lengths of play:
# memory should stay flat from day to day. Usage: scripts/day_memory.sh [DAYS...] (default 1 10 30);
# UC_BIN names the game program (default build/release/undercell). The runs go side by side,
# each on a core of its own when there are enough, and print one line each:
#   days=N peak_rss_kb=K wall_s=S
# Not a test: it takes minutes (30 days of play are about 43,200 simulated seconds).
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${UC_BIN:-build/release/undercell}
[ -x "$bin" ] || { echo "day_memory: no game program at $bin (scripts/build.sh release)" >&2; exit 2; }
days=("$@")
[ ${#days[@]} -gt 0 ] || days=(1 10 30)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cores=$(nproc)
i=0
pids=()
for d in "${days[@]}"; do
  [[ "$d" =~ ^[0-9]+$ ]] && [ "$d" -gt 0 ] || { echo "day_memory: '$d' is not a number of days" >&2; exit 2; }
  (
    /usr/bin/time -f "%M %e" -o "$work/$d.time" taskset -c $((i % cores)) "$bin" --headless --autoplay \
      --seconds $((d * 1440)) --seed 1 --data-dir "$work/data-$d" >/dev/null 2>"$work/$d.err" ||
      { echo "days=$d failed: $(tail -1 "$work/$d.err")"; exit 1; }
    read -r kb wall <"$work/$d.time"
    echo "days=$d peak_rss_kb=$kb wall_s=$wall"
  ) &
  pids+=($!)
  i=$((i + 1))
done
rc=0
for p in "${pids[@]}"; do wait "$p" || rc=1; done
exit $rc
