#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
bash tools/build.sh
# Tests get their own session bus; widget tests draw offscreen, web views under Xvfb.
[ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
cd build
exec dbus-run-session -- xvfb-run -a -s "-screen 0 1600x1000x24" ctest --output-on-failure -j2
