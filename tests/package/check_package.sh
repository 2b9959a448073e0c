#!/usr/bin/env bash
# Checks a built package: the files it installs, its desktop entry and
# AppStream metadata, its man pages, changelog and copyright file, that its
# dependencies were found, and that lintian finds no error and no warning.
#
#   bash tests/package/check_package.sh build/quenovars_<version>_amd64.deb
set -uo pipefail
deb=${1:?usage: check_package.sh DEB}
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

listing=$(dpkg-deb -c "$deb") || { echo "FAIL: dpkg-deb cannot read $deb"; exit 1; }
expected=(
  ./usr/bin/quenovars
  ./usr/bin/quenovars-panel-sim
  ./usr/share/applications/quenovars.desktop
  ./usr/share/metainfo/org.quenovars.Logger.metainfo.xml
  ./usr/share/man/man1/quenovars.1.gz
  ./usr/share/man/man1/quenovars-panel-sim.1.gz
  ./usr/share/doc/quenovars/
  ./usr/share/doc/quenovars/changelog.gz
  ./usr/share/doc/quenovars/copyright
  ./usr/share/icons/hicolor/scalable/apps/quenovars.svg
)
for size in 16 32 48 64 128 256; do
  expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/quenovars.png")
done
files=$(awk '{print $NF}' <<<"$listing")
for path in "${expected[@]}"; do
  grep -qxF "$path" <<<"$files" || fail "the package has no $path"
done
# Nothing outside /usr: the operator's files are never the package's.
outside=$(grep -vE '^\./(usr(/.*)?)?$' <<<"$files")
[ -z "$outside" ] || fail "files outside /usr: $outside"
for exe in ./usr/bin/quenovars ./usr/bin/quenovars-panel-sim; do
  grep -E " $exe\$" <<<"$listing" | grep -q '^-rwxr-xr-x' || fail "$exe is not executable"
done

depends=$(dpkg-deb -f "$deb" Depends)
[ -n "$depends" ] || fail "the package has no Depends"
grep -q 'libqt6serialport6' <<<"$depends" || fail "Depends lacks the serial port library: $depends"
grep -q 'libmosquitto1' <<<"$depends" || fail "Depends lacks the MQTT client library: $depends"
grep -q 'libqt6svg6' <<<"$depends" || fail "Depends lacks the SVG library (--render): $depends"
grep -q 'libqt6network6' <<<"$depends" || fail "Depends lacks the network library (a second start raising the window): $depends"
[ "$(dpkg-deb -f "$deb" Package)" = quenovars ] || fail "the package is not named quenovars"

dpkg-deb -x "$deb" "$root/x"
desktop-file-validate "$root/x/usr/share/applications/quenovars.desktop" ||
  fail "desktop-file-validate found fault with the desktop entry"
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$root/x/usr/share/metainfo/org.quenovars.Logger.metainfo.xml" ||
    fail "appstreamcli found fault with the metainfo file"
fi
# Each man page with an option it must show.
for page in quenovars:--data-dir quenovars-panel-sim:--hangup-after; do
  name=${page%%:*} option=${page#*:}
  file=$root/x/usr/share/man/man1/$name.1.gz
  gzip -t "$file" || fail "the man page $name.1 is not gzipped"
  if command -v man >/dev/null; then
    text=$(MANWIDTH=80 man -l "$file" 2>"$root/man-err")
    grep -q -- "$option" <<<"$text" || fail "the man page $name.1 does not show $option"
    [ ! -s "$root/man-err" ] || fail "man warns on $name.1: $(cat "$root/man-err")"
  fi
done
doc=$root/x/usr/share/doc/quenovars
grep -q 'GPL-3.0-or-later' "$doc/copyright" || fail "the copyright file does not name GPL-3.0-or-later"
grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$doc/copyright" ||
  fail "the copyright file is not in Debian's machine-readable format"
version=$(dpkg-deb -f "$deb" Version)
first=$(gzip -dc "$doc/changelog.gz" | head -1)
[ "$first" = "quenovars ($version) unstable; urgency=medium" ] ||
  fail "the changelog starts with \"$first\", not the package's version $version"
for size in 16 32 48 64 128 256; do
  png=$root/x/usr/share/icons/hicolor/${size}x${size}/apps/quenovars.png
  dims=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $3*256+$4 "x" $7*256+$8}')
  [ "$dims" = "${size}x${size}" ] || fail "$png is $dims"
done
grep -q '<rect' "$root/x/usr/share/icons/hicolor/scalable/apps/quenovars.svg" ||
  fail "the SVG icon draws nothing"
"$root/x/usr/bin/quenovars" --version | grep -qx "quenovars $(dpkg-deb -f "$deb" Version)" ||
  fail "quenovars --version does not say the package's version"

# Debian's own check of a package; it is shown whole, errors (E:) and
# warnings (W:) fail, notes (I:) and pedantic remarks (P:) do not.
if command -v lintian >/dev/null; then
  allow_root=()
  [ "$(id -u)" = 0 ] && allow_root=(--allow-root)
  lint=$(lintian "${allow_root[@]}" --display-info --pedantic --fail-on error,warning "$deb" 2>&1)
  lint_status=$?
  [ -z "$lint" ] || sed 's/^/lintian: /' <<<"$lint"
  case $lint_status in
    0) ;;
    2) fail "lintian reports errors or warnings (above)" ;;
    *) fail "lintian could not check the package (status $lint_status)" ;;
  esac
  # Also should a later lintian count them otherwise.
  if [ "$lint_status" = 0 ] && grep -qE '^[EW]: ' <<<"$lint"; then
    fail "lintian reports errors or warnings (above)"
  fi
else
  fail "lintian is not installed (bash tools/setup.sh installs it)"
fi

[ "$failures" = 0 ] || exit 1
echo "package: $deb passed its checks"
