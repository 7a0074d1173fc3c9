#!/usr/bin/env bash
# Installs the packages of tools/package.sh into a clean Debian 12 root and
# checks them there: apt resolves their dependencies, Pellmora answers
# --version and --help without a display and is the mailto: handler, the
# service's unit verifies, its user exists and it listens on loopback.
#
# Needs root, debootstrap and a Debian mirror (the first bookworm one in
# /etc/apt/sources.list*, or PELLMORA_DEBIAN_MIRROR). Takes minutes and the
# network, so it is not part of CTest. The root is made anew in
# build-package/debian-root each time.
set -euo pipefail
cd "$(dirname "$0")/.."

[ "$(id -u)" -eq 0 ] || { echo "package-test: run as root (debootstrap and chroot)" >&2; exit 2; }
command -v debootstrap >/dev/null || { echo "package-test: needs debootstrap (apt-get install debootstrap)" >&2; exit 2; }

bash tools/package.sh
client=$(echo build-package/pellmora_*.deb)
service=$(echo build-package/pellmora-service_*.deb)

# The machine's own Debian mirror for bookworm, one-line or deb822 sources.
debian_mirror() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -r "$f" ] || continue
    awk '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { if ($(i + 1) == "bookworm") print $i; break } }' "$f"
    awk 'BEGIN { RS = "" } /Suites:[^\n]*bookworm( |\n|$)/ {
           if (match($0, /URIs:[ \t]*[^ \t\n]+/)) { u = substr($0, RSTART, RLENGTH); sub(/URIs:[ \t]*/, "", u); print u } }' "$f"
  done | head -n1
}
mirror=${PELLMORA_DEBIAN_MIRROR:-$(debian_mirror)}
mirror=${mirror:-http://deb.debian.org/debian}

root="$(pwd)/build-package/debian-root"
log="$(pwd)/build-package/package-test.log"
cleanup() {
  if mountpoint -q "$root/proc"; then umount "$root/proc"; fi
}
trap cleanup EXIT
cleanup
rm -rf --one-file-system "$root"
: > "$log"

passed=0
failed=0
in_root() {
  env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"
}
run() { in_root chroot "$root" "$@"; }
# check WHAT SHELL-TEXT: the text runs here, with run and the variables at hand.
check() {
  if (eval "$2") >> "$log" 2>&1; then
    echo "ok   $1"
    passed=$((passed + 1))
  else
    echo "FAIL $1 (see $log)"
    failed=$((failed + 1))
  fi
}

echo "package-test: debootstrap bookworm from $mirror into $root"
debootstrap --variant=minbase bookworm "$root" "$mirror" >> "$log" 2>&1 \
  || { echo "package-test: debootstrap failed (see $log)" >&2; exit 1; }
mount -t proc proc "$root/proc"
cp /etc/resolv.conf "$root/etc/resolv.conf"
# Nothing started inside the root.
printf '#!/bin/sh\nexit 101\n' > "$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"
cp "$client" "$service" "$root/tmp/"
client_deb=$(basename "$client")
service_deb=$(basename "$service")
unit=$root/usr/lib/systemd/system/pellmora-service.service

run apt-get update >> "$log" 2>&1
check "apt-get install ./$client_deb resolves every dependency" \
  'run sh -c "cd /tmp && apt-get install -y ./$client_deb"'
check "no library of Pellmora is missing" \
  'run sh -c "ldd /usr/bin/Pellmora /usr/lib/*/pellmora/libApp.so" > "$root/tmp/ldd"; ! grep "not found" "$root/tmp/ldd"'
check "the web engine's helper process is installed" 'run test -x /usr/lib/qt6/libexec/QtWebEngineProcess'

versions=$(run env QT_QPA_PLATFORM=offscreen Pellmora --version 2>>"$log" || true)
echo "$versions" | sed 's/^/     /'
check "Pellmora --version (offscreen) names Pellmora, Qt and the web engine" \
  'grep -q "^Pellmora [0-9]" <<<"$versions" && grep -q "^Qt 6\." <<<"$versions" \
   && grep -q "^Qt WebEngine 6\..*Chromium" <<<"$versions"'
check "Pellmora --version without a display or platform" 'run Pellmora --version | grep -q "^Pellmora [0-9]"'
check "Pellmora --help (offscreen) lists the options" \
  'help=$(run env QT_QPA_PLATFORM=offscreen Pellmora --help) && grep -q -- --verbose <<<"$help" \
   && grep -q -- --version <<<"$help" && grep -q -- --development <<<"$help"'
check "Pellmora --help without a display or platform" 'run Pellmora --help | grep -q -- --verbose'
check "the man page is installed" 'run test -s /usr/share/man/man1/Pellmora.1.gz'

desktop=/usr/share/applications/com.pellmora.Pellmora.desktop
check "the launcher entry handles mailto:" 'run grep -q "^MimeType=.*x-scheme-handler/mailto;" "$desktop"'
run apt-get install -y --no-install-recommends desktop-file-utils xdg-utils appstream >> "$log" 2>&1
check "desktop-file-validate passes on the installed entry" 'run desktop-file-validate "$desktop"'
check "appstreamcli validate passes on the installed metainfo" \
  'run appstreamcli validate --no-net /usr/share/metainfo/com.pellmora.Pellmora.metainfo.xml'
run update-desktop-database /usr/share/applications >> "$log" 2>&1
check "mimeinfo.cache names Pellmora for x-scheme-handler/mailto" \
  'run grep -q "^x-scheme-handler/mailto=.*com.pellmora.Pellmora.desktop" /usr/share/applications/mimeinfo.cache'
handler=$(run xdg-mime query default x-scheme-handler/mailto 2>>"$log" || true)
echo "     xdg-mime query default x-scheme-handler/mailto: $handler"
check "xdg-mime gives Pellmora as the mailto: handler" 'test "$handler" = com.pellmora.Pellmora.desktop'

# The service, on a root with systemd as a real machine has it (and man,
# which systemd-analyze asks for the unit's documentation).
run apt-get install -y --no-install-recommends systemd man-db >> "$log" 2>&1
check "apt-get install ./$service_deb resolves every dependency" \
  'run sh -c "cd /tmp && apt-get install -y ./$service_deb"'
check "the system user pellmora-service exists, without a login" \
  'run getent passwd pellmora-service | grep -q "^pellmora-service:x:[0-9]*:[0-9]*:.*:/var/lib/pellmora-service:/usr/sbin/nologin$"'
check "/var/lib/pellmora-service belongs to it (mode 750)" \
  'test "$(run stat -c "%U:%G %a" /var/lib/pellmora-service)" = "pellmora-service:pellmora-service 750"'
check "/etc/default/pellmora-service is root's alone and sets no password" \
  'test "$(run stat -c "%U %a" /etc/default/pellmora-service)" = "root 600" \
   && ! grep -q "^[^#]*PASSWORD=." "$root/etc/default/pellmora-service"'
check "systemd-analyze verify passes on the unit" \
  'run systemd-analyze verify /usr/lib/systemd/system/pellmora-service.service'
check "the unit is enabled" 'test -L "$root/etc/systemd/system/multi-user.target.wants/pellmora-service.service"'
check "the unit keeps the service on loopback, without a password or test control" \
  'grep -q "^Environment=PELLMORA_SERVICE_HOST=127.0.0.1$" "$unit" && ! grep -qi password "$unit" \
   && ! grep -q test-control "$unit"'
listening=$(run timeout 5 runuser -u pellmora-service -- pellmora-service --data /var/lib/pellmora-service \
              --host 127.0.0.1 --port 0 2>>"$log" | head -n1 || true)
echo "     $listening"
check "the service starts as its user and listens on loopback" \
  'grep -q "^listening on http://127\.0\.0\.1:[0-9]" <<<"$listening"'
check "the service refuses the well-known demo password beyond loopback" \
  'status=0; run timeout 5 runuser -u pellmora-service -- pellmora-service --data /var/lib/pellmora-service \
     --host 0.0.0.0 --port 0 --demo || status=$?; test "$status" -eq 2'

echo "package-test: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
