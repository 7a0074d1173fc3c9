#!/usr/bin/env bash
# Pellmora --version and --help answer with no display and no platform set.
set -euo pipefail
program=$1
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
version=$("$program" --version)
grep -q "^Pellmora [0-9]" <<<"$version" || { echo "no program version in: $version"; exit 1; }
grep -q "^Qt 6\.[0-9]*\.[0-9]* (built with 6\." <<<"$version" || { echo "no Qt version in: $version"; exit 1; }
grep -q "^Qt WebEngine 6\..* (Chromium [0-9]" <<<"$version" || { echo "no web engine version in: $version"; exit 1; }
help=$("$program" --help)
for option in --help --version --verbose --development --screenshot --demo-login mailto; do
  grep -q -- "$option" <<<"$help" || { echo "--help does not list $option"; exit 1; }
done
# An option of the window system in front changes nothing.
"$program" -platform xcb -v | grep -q "^Pellmora [0-9]"
echo "$version"
