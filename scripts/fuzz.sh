#!/usr/bin/env bash
# Runs every libFuzzer harness of the fuzz preset for a bounded time, all at once, each from its
# seed corpus in tests/fuzz/corpus/<name>. Fails when any harness finds a crash, a sanitizer
# report, a leak or a broken harness check; the input that did it is kept in build/fuzz/findings
# and the harness's log is printed. Usage: scripts/fuzz.sh [seconds per harness, default 8]
# Replay one finding: build/fuzz/fuzz/fuzz_<name> build/fuzz/findings/<file>
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-${UC_FUZZ_SECONDS:-8}}
bin=build/fuzz/fuzz
out=build/fuzz/findings
harnesses=(spawn_record chunk_file input_script pref_args)
mkdir -p "$out"
declare -A pid
for h in "${harnesses[@]}"; do
  # New inputs go to a scratch copy; the committed corpus stays the seeds.
  work=build/fuzz/work/$h
  rm -rf "$work" && mkdir -p "$work"
  args=(-max_total_time="$seconds" -seed=1 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
        -artifact_prefix="$out/$h-")
  [ -f "fuzz/$h.dict" ] && args+=(-dict="fuzz/$h.dict")
  "$bin/fuzz_$h" "${args[@]}" "$work" "tests/fuzz/corpus/$h" >"build/fuzz/$h.log" 2>&1 &
  pid[$h]=$!
done
failed=0
for h in "${harnesses[@]}"; do
  if wait "${pid[$h]}"; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "build/fuzz/$h.log" | grep -o '[0-9]*$' || true)
    echo "fuzz $h: ${runs:-?} inputs in ${seconds}s, no fault"
  else
    failed=1
    echo "fuzz $h: FAULT (log build/fuzz/$h.log, input in $out/)" >&2
    tail -n 20 "build/fuzz/$h.log" >&2
  fi
done
exit $failed
