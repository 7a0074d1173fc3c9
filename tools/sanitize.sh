#!/usr/bin/env bash
# Builds the app, the service and the tests with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-asan/ and runs every test there.
# Fails when a test fails or when any process (tests, the service they start,
# helper programs) wrote a sanitizer report. Extra arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELLMORA_SANITIZE=ON "${launcher[@]}" >/dev/null
cmake --build build-asan -j"$(nproc)"

reports="$(pwd)/build-asan/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"
# Reports go to files, so that one from a child process (the service a test
# starts) is not lost in a pipe the test never reads; any report fails the run.
# detect_leaks=0: Qt, fontconfig and QtWebEngine keep process-lifetime
# allocations on purpose, and work whose store was closed stays parked in its
# coroutine frame for good (a task cannot be cancelled); neither corrupts a heap.
# new_delete_type_mismatch=0: Chromium inside QtWebEngine deletes some objects
# through a base of another size on every web view teardown, and ASan cannot
# suppress that check by library.
export ASAN_OPTIONS="detect_leaks=0:new_delete_type_mismatch=0:halt_on_error=1:exitcode=86:check_initialization_order=1:detect_stack_use_after_return=1:log_path=$reports/asan"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_path=$reports/ubsan"
[ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1

status=0
(cd build-asan && dbus-run-session -- xvfb-run -a -s "-screen 0 1600x1000x24" \
  ctest --output-on-failure -j2 "$@") || status=$?

if compgen -G "$reports/*" >/dev/null; then
  for f in "$reports"/*; do echo "== $f"; cat "$f"; done
  echo "Sanitizer reports were written (above)." >&2
  exit 1
fi
exit $status
