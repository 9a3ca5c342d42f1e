#!/usr/bin/env bash
# Runs one shard of the sanitized suite. LeakSanitizer's stop-the-world tracer sometimes
# crashes at process exit ("Tracer caught signal 11") after every test passed; that is the
# sanitizer failing, not our code. Such a run is repeated once; any other failure, and a
# second tracer crash, fails the shard as it is.
set -uo pipefail
. "$(dirname "$0")/lsan_tracer.sh"
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$@" 2>&1 | tee "$out"
rc=${PIPESTATUS[0]}
if [ "$rc" -ne 0 ] && lsan_tracer_crash_only "$out"; then
  echo "sanitized_shard: LeakSanitizer's tracer crashed after the tests passed; running the shard again"
  "$@"
  rc=$?
fi
exit "$rc"
