#!/usr/bin/env bash
# Builds the Debian package: configures and builds in Release in its own
# folder (build-release/; only the program, the simulated panel and the icon
# and man page files, not the tests or benchmarks), then writes
# build/quenovars_<version>_amd64.deb with CPack, its dependencies taken from
# the shared libraries the executables use.
#
#   bash tools/package.sh [BUILD_FOLDER [OUTPUT_FOLDER]]
#
# The folders default to build-release/ and build/ of the repository. The
# package names its maintainer from QN_PACKAGE_CONTACT ("Name <address>"),
# else a placeholder.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/tools/setup.sh"
dir=${1:-$here/build-release}
out=${2:-$here/build}
mkdir -p "$out"

echo "package: configuring $dir (Release, installed under /usr)..."
contact=()
if [ -n "${QN_PACKAGE_CONTACT:-}" ]; then
  contact=(-DQN_PACKAGE_CONTACT="$QN_PACKAGE_CONTACT")
fi
cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DQN_BUILD_BENCH=OFF "${contact[@]}" >/dev/null
echo "package: building the program, the simulated panel, the icons and the man page..."
cmake --build "$dir" --target quenovars panel-sim package-files -- -j"$(nproc)" 2>&1 |
  { grep -vE '^\[[0-9]+/[0-9]+\] ' || true; }
echo "package: writing the package..."
(cd "$dir" && cpack -G DEB -B "$dir/cpack" >/dev/null)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$dir/CMakeCache.txt")
deb=$(ls "$dir/cpack"/quenovars_"$version"*_amd64.deb)
cp "$deb" "$out/quenovars_${version}_amd64.deb"
echo "package: $out/quenovars_${version}_amd64.deb"
