# Sourced by the scripts that run sanitized programs. LeakSanitizer's stop-the-world tracer
# sometimes crashes at process exit by itself ("Tracer caught signal 11 ... LeakSanitizer has
# encountered a fatal error"): that is the sanitizer failing, not our code. True when the log
# FILE shows that crash and nothing else went wrong (no failed test, no sanitizer report, no
# broken harness check), so the run may be repeated once.
lsan_tracer_crash_only() {
  grep -q "LeakSanitizer has encountered a fatal error" "$1" &&
    ! grep -qE "^\[  FAILED  \]|ERROR: (Address|Leak)Sanitizer|runtime error|harness check failed" "$1"
}
