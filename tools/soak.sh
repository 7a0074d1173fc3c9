#!/usr/bin/env bash
# The long runs of the fault tests, which CI runs only briefly: the scripted
# user under network faults for SECONDS (default 1200, at least 20 minutes for
# a real soak), then ROUNDS kill rounds (default 500). A failure prints the
# seed; PELLMORA_FAULT_SEED=<seed> replays it.
# Usage: tools/soak.sh [SECONDS] [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
seconds=${1:-1200}
rounds=${2:-500}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
cmake --build build -j"${JOBS:-6}" --target tst_soak tst_kills killclient pellmora-service
[ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
cd build
export QT_QPA_PLATFORM=offscreen
status=0
PELLMORA_SOAK_SECONDS="$seconds" dbus-run-session -- xvfb-run -a -s "-screen 0 1600x1000x24" \
  tests/faults/tst_soak || status=$?
PELLMORA_KILL_ROUNDS="$rounds" tests/faults/tst_kills || status=$?
exit $status
