#!/usr/bin/env bash
# Installs what is missing, builds, starts the stand-in service with demo mail
# and the app signed in against it.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash tools/deps.sh
bash tools/build.sh

: "${PELLMORA_DEMO_EMAIL:=demo@pellmora.test}"
: "${PELLMORA_DEMO_PASSWORD:=pellmora-demo}"
export PELLMORA_DEMO_PASSWORD
data="${XDG_DATA_HOME:-$HOME/.local/share}/pellmora-service-demo"
mkdir -p "$data"
[ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1

if ! (exec 3<>/dev/tcp/127.0.0.1/8877) 2>/dev/null; then
  "$root/build/service/pellmora-service" --data "$data" --port 8877 --demo \
    --demo-email "$PELLMORA_DEMO_EMAIL" --demo-password "$PELLMORA_DEMO_PASSWORD" > "$data/service.out" 2>&1 &
  service=$!
  trap 'kill $service 2>/dev/null || true' EXIT
  for _ in $(seq 100); do grep -q "listening on" "$data/service.out" 2>/dev/null && break; sleep 0.1; done
fi
echo "Service: http://127.0.0.1:8877 — sign in as $PELLMORA_DEMO_EMAIL / $PELLMORA_DEMO_PASSWORD"

app="$root/build/src/Pellmora"
# The app keeps its session in the Secret Service; start one where none runs.
with_keyring() {
  if dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
       string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true"; then
    "$@"
  else
    dbus-run-session -- bash -c 'mkdir -p "$HOME/.local/share/keyrings"
      eval "$(printf pw | gnome-keyring-daemon --unlock --components=secrets)"
      exec "$@"' keyring "$@"
  fi
}

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  shot="$root/demo-screenshot.png"
  with_keyring xvfb-run -a -s "-screen 0 1400x900x24" \
    "$app" --development --demo-login "$PELLMORA_DEMO_EMAIL" --screenshot "$shot"
  echo "No display here: the app signed in under Xvfb and saved the main window to $shot"
else
  with_keyring "$app" --development
fi
