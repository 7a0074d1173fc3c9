#!/usr/bin/env bash
# The Mac bundle declares every language the app has a translation for:
# macOS reports only declared languages to the app.
set -euo pipefail
plist=$1
translations=$2
declared=$(awk '/<key>CFBundleLocalizations<\/key>/ { on = 1; next }
                on && /<\/array>/ { exit }
                on { if (match($0, /<string>[^<]*<\/string>/)) print substr($0, RSTART + 8, RLENGTH - 17) }' "$plist")
[ -n "$declared" ] || { echo "$plist declares no CFBundleLocalizations"; exit 1; }
for ts in "$translations"/pellmora_*.ts; do
  language=$(basename "$ts" .ts)
  language=${language#pellmora_}
  grep -qx "$language" <<<"$declared" || { echo "$plist does not declare $language ($ts)"; exit 1; }
done
