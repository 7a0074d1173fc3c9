#!/usr/bin/env bash
# Builds the Debian packages pellmora and pellmora-service into build-package/.
# tools/package-test.sh installs them into a clean Debian 12 root.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# Installed under /usr; the install step needs only the programs, not the tests.
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON "${launcher[@]}" >/dev/null
cmake --build build-package -j"${PELLMORA_JOBS:-$(nproc)}" --target Pellmora pellmora-service man_pages debian_changelog
rm -f build-package/*.deb
(cd build-package && cpack -G DEB >/dev/null)
for deb in build-package/*.deb; do
  echo "$deb"
  dpkg-deb --field "$deb" Package Version Depends Recommends | sed 's/^/    /'
done
