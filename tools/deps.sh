#!/usr/bin/env bash
# Installs the Debian packages Pellmora needs to build, test and run, and any
# further packages named as arguments (tools that only some runs need).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-httpserver-dev qt6-webengine-dev libqt6webenginecore6-bin qt6-svg-dev
  libqt6sql6-sqlite qt6-tools-dev qt6-l10n-tools qt6-translations-l10n qcoro-qt6-dev qtkeychain-qt6-dev libssl-dev libgl-dev
  xvfb xauth dbus dbus-x11 gnome-keyring at-spi2-core
  desktop-file-utils appstream
  fonts-noto-core fonts-noto-cjk fonts-noto-color-emoji fonts-dejavu-core
  apertium apertium-eng-spa apertium-eng-cat apertium-fr-es apertium-es-pt
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
