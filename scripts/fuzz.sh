#!/usr/bin/env bash
# Runs every libFuzzer harness of the fuzz preset for a bounded time, all at once, each from its
# seed corpus in tests/fuzz/corpus/<name>. Fails when any harness finds a crash, a sanitizer
# report, a leak or a broken harness check; the input that did it is kept in build/fuzz/findings
# and the end of the harness's log is printed.
# Usage: scripts/fuzz.sh [seconds per harness; default $UC_FUZZ_SECONDS, else 8]
# Replay a finding: build/fuzz/fuzz/fuzz_<name> build/fuzz/findings/<name>-crash-...
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-${UC_FUZZ_SECONDS:-8}}
out=build/fuzz/findings
harnesses=(spawn_record chunk_file input_script pref_args auction_record bid_response)
mkdir -p "$out"
for h in "${harnesses[@]}"; do
  [ -x "build/fuzz/fuzz/fuzz_$h" ] || { echo "fuzz: no build/fuzz/fuzz/fuzz_$h; build it: scripts/build.sh fuzz fuzzers" >&2; exit 1; }
done

start() {
  local h=$1
  # New inputs go to a scratch folder; the committed corpus stays the seeds.
  local work=build/fuzz/work/$h
  rm -rf "$work" && mkdir -p "$work"
  local args=(-max_total_time="$seconds" -seed=1 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
              -artifact_prefix="$out/$h-")
  [ -f "fuzz/$h.dict" ] && args+=(-dict="fuzz/$h.dict")
  "build/fuzz/fuzz/fuzz_$h" "${args[@]}" "$work" "tests/fuzz/corpus/$h" >"build/fuzz/$h.log" 2>&1
}

. scripts/lsan_tracer.sh

declare -A pid
for h in "${harnesses[@]}"; do
  start "$h" &
  pid[$h]=$!
done
failed=0
for h in "${harnesses[@]}"; do
  wait "${pid[$h]}"
  rc=$?
  if [ "$rc" -ne 0 ] && lsan_tracer_crash_only "build/fuzz/$h.log"; then
    echo "fuzz $h: LeakSanitizer's tracer crashed; running it again"
    start "$h"
    rc=$?
  fi
  if [ "$rc" -eq 0 ]; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "build/fuzz/$h.log" | grep -o '[0-9]*$')
    echo "fuzz $h: ${runs:-?} inputs in ${seconds} s, no fault"
  else
    failed=1
    echo "fuzz $h: FAULT (log build/fuzz/$h.log, the input in $out/)" >&2
    # The report from its first line (the broken check or the sanitizer's), else the log's end.
    first=$(grep -n -m1 -E "harness check failed|runtime error|ERROR: " "build/fuzz/$h.log" | cut -d: -f1)
    if [ -n "$first" ]; then tail -n +"$first" "build/fuzz/$h.log" | head -n 40 >&2
    else tail -n 20 "build/fuzz/$h.log" >&2; fi
  fi
done
exit $failed
