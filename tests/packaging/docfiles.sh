#!/usr/bin/env bash
# Each package's tree, as cpack takes it from `cmake --install`, holds the
# copyright file and a changelog whose latest entry is the version built.
set -euo pipefail
build=$1
version=$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
for entry in client:pellmora service:pellmora-service; do
  component=${entry%%:*}
  package=${entry#*:}
  DESTDIR="$root/$package" cmake --install "$build" --component "$component" --prefix /usr >/dev/null
  doc="$root/$package/usr/share/doc/$package"
  grep -q "^Files: \*" "$doc/copyright" || { echo "$package: no copyright file in $doc"; exit 1; }
  gzip -t "$doc/changelog.Debian.gz" || { echo "$package: no changelog.Debian.gz in $doc"; exit 1; }
  latest=$(gzip -dc "$doc/changelog.Debian.gz" | head -n1)
  [[ $latest == "pellmora ($version-"* ]] || { echo "$package: the changelog's latest entry is not $version: $latest"; exit 1; }
done
override="$root/pellmora-service/usr/share/lintian/overrides/pellmora-service"
grep -q "non-standard-file-perm .*etc/default/pellmora-service" "$override" \
  || { echo "pellmora-service: no lintian override for its settings file's mode"; exit 1; }
