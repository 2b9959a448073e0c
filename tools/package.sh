#!/usr/bin/env bash
# Builds the Debian package: configures and builds in its own folder
# (build-release/; only the program, the simulated panel and the package's
# files, not the tests or benchmarks) as tools/package-config.sh says
# (RelWithDebInfo, Debian's hardening flags, installed under /usr), then
# writes build/quenovars_<version>_amd64.deb with CPack, its dependencies
# taken from the shared libraries the executables use.
#
#   bash tools/package.sh [BUILD_FOLDER [OUTPUT_FOLDER]]
#
# The folders default to build-release/ and build/ of the repository. build/
# has the same configuration (tools/build.sh), so the test command packages
# it as it is. The package names its maintainer from QN_PACKAGE_CONTACT
# ("Name <address>"), else the project's maintainers.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/tools/setup.sh"
dir=$(realpath -m "${1:-$here/build-release}")
out=$(realpath -m "${2:-$here/build}")
mkdir -p "$out"

echo "package: configuring $dir (RelWithDebInfo, Debian's hardening flags, installed under /usr)..."
source "$here/tools/package-config.sh"
# Without QN_PACKAGE_CONTACT, the project's default, also in a folder
# configured with another one before.
contact=(-UQN_PACKAGE_CONTACT)
if [ -n "${QN_PACKAGE_CONTACT:-}" ]; then
  contact=(-DQN_PACKAGE_CONTACT="$QN_PACKAGE_CONTACT")
fi
cmake -S "$here" -B "$dir" -G Ninja "${package_cmake_arguments[@]}" "${contact[@]}" >/dev/null
echo "package: building the program, the simulated panel, the icons, man pages and changelog..."
cmake --build "$dir" --target package-files -- -j"$(nproc)" 2>&1 |
  bash "$here/tools/build-progress.sh"
echo "package: writing the package..."
(cd "$dir" && cpack -G DEB -B "$dir/cpack" >/dev/null)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$dir/CMakeCache.txt")
deb=$(ls "$dir/cpack"/quenovars_"$version"*_amd64.deb)
cp "$deb" "$out/quenovars_${version}_amd64.deb"
echo "package: $out/quenovars_${version}_amd64.deb"
