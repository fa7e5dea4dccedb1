#!/bin/bash
# Runs every test: the Linux build (where the tests of work on several
# threads at once, jobsatonce and dprocstart, run with ThreadSanitizer's
# runtime: two locks taken in both orders anywhere in the process fail
# them), then the same suite under
# AddressSanitizer + UndefinedBehaviorSanitizer, where every fuzz target goes
# on mutating inputs after its fixed ones until it has run PD_FUZZ_SECONDS
# (default 5: the whole run must stay within half an hour on two cores);
# last, one fuzz target built for clang's libFuzzer and run.
# A freed block waits in the sanitizer's quarantine until 32 MB more have
# been freed (the default 256 MB makes every short test touch fresh memory:
# a fifth of the sanitizer run's time went to those page faults).
# Each block keeps the ten innermost calls of its allocation and of its
# release (the default thirty cost the phase 8% in walking and storing
# stacks): a report still names where the block was made and freed, and
# the faulting access's own stack is whole.
# The sanitizer runtime's watch on dynamic thread-local blocks is off
# (intercept_tls_get_addr=0): this toolchain's runtime takes some blocks of
# the modules a run loads for an older C library's layout, depending only on
# where the heap puts them, and its leak check at exit then reads from near
# address 0 and dies ("Tracer caught signal 11") in a run that did nothing
# wrong.
# Exits non-zero on any failure.
set -uo pipefail
cd "$(dirname "$0")/.."
JOBS=$(nproc)
rc=0
ctest --test-dir build --output-on-failure -j "$JOBS" || rc=1
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:quarantine_size_mb=32:malloc_context_size=10:intercept_tls_get_addr=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
PD_FUZZ_SECONDS=${PD_FUZZ_SECONDS:-5} ctest --test-dir build-asan --output-on-failure -j "$JOBS" || rc=1
# The fuzz targets also build for clang's libFuzzer (docs/architecture.md,
# "Fuzzing"): the reader's target, which needs nothing else of the tree, is
# built that way and run, so that this build cannot break unseen.
{ CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Release -DPD_SANITIZE=ON \
      -DPD_LIBFUZZER=ON -DPython3_EXECUTABLE=/usr/bin/python3 >/dev/null &&
  cmake --build build-fuzz --target fuzz_xlread -j "$JOBS" >/dev/null &&
  ctest --test-dir build-fuzz -R '^fuzz_xlread$' --output-on-failure; } || rc=1
exit $rc
