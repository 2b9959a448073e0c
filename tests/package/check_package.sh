#!/usr/bin/env bash
# Checks a built package: the files it installs, its desktop entry and
# AppStream metadata, its man pages, changelog and copyright file, that its
# dependencies were found, its system service (the unit as systemd reads it,
# the user it runs as, installed disabled), and that lintian finds no error
# and no warning.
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
  ./lib/systemd/system/quenovars.service
  ./usr/lib/sysusers.d/quenovars.conf
)
for size in 16 32 48 64 128 256; do
  expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/quenovars.png")
done
files=$(awk '{print $NF}' <<<"$listing")
for path in "${expected[@]}"; do
  grep -qxF "$path" <<<"$files" || fail "the package has no $path"
done
# Nothing outside /usr: the operator's files are never the package's. The one
# exception is the service's unit, in /lib/systemd/system where Debian 12's
# packages keep theirs (Debian 12 moves no package's files between / and /usr).
outside=$(grep -vE '^\./(usr(/.*)?|lib/|lib/systemd/|lib/systemd/system/|lib/systemd/system/quenovars\.service)?$' <<<"$files")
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
grep -q 'libsystemd0' <<<"$depends" ||
  fail "Depends lacks libsystemd0: quenovars does not tell systemd it is ready, and the service (Type=notify) would be stopped at every start: $depends"
grep -q 'systemd | systemd-standalone-sysusers | systemd-sysusers' <<<"$depends" ||
  fail "Depends lacks systemd-sysusers, which the postinst makes the service's user with: $depends"
[ "$(dpkg-deb -f "$deb" Package)" = quenovars ] || fail "the package is not named quenovars"

dpkg-deb -x "$deb" "$root/x"
desktop-file-validate "$root/x/usr/share/applications/quenovars.desktop" ||
  fail "desktop-file-validate found fault with the desktop entry"
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$root/x/usr/share/metainfo/org.quenovars.Logger.metainfo.xml" ||
    fail "appstreamcli found fault with the metainfo file"
fi
# Each man page with an option it must show.
for page in quenovars:--data-dir quenovars:--service quenovars-panel-sim:--hangup-after; do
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

# The service. systemd reads the unit as it would once installed: a root of
# the package's files and this machine's units (sysinit.target and the other
# units every service follows), the man page it names found in the package
# (when man is there to look).
# systemd-analyze verify warns about a key or value it does not take but
# still exits with 0, so anything it says fails.
unit=lib/systemd/system/quenovars.service
if command -v systemd-analyze >/dev/null && [ -d /lib/systemd/system ]; then
  cp -a "$root/x" "$root/verify"
  cp -rn /lib/systemd/system/. "$root/verify/lib/systemd/system/"
  man=no
  command -v man >/dev/null && man=yes
  verify=$(MANPATH=$root/x/usr/share/man systemd-analyze verify --man=$man --root="$root/verify" "/$unit" 2>&1)
  verify_status=$?
  [ -z "$verify" ] || sed 's/^/systemd-analyze: /' <<<"$verify"
  [ "$verify_status" = 0 ] && [ -z "$verify" ] || fail "systemd-analyze verify finds fault with the unit (above)"
else
  fail "systemd-analyze is not installed (bash tools/setup.sh installs systemd)"
fi
# What the logger relies on: systemd told of its start and watching it, its
# user with the serial ports, its data folder, the device locks shared with
# desktop loggers; and no setting that hides the serial devices.
for line in Type=notify NotifyAccess=main User=quenovars SupplementaryGroups=dialout \
  StateDirectory=quenovars Restart=on-failure ReadWritePaths=/run/lock \
  Environment=QT_QPA_PLATFORM=offscreen WantedBy=multi-user.target \
  'ExecStart=/usr/bin/quenovars --service --data-dir /var/lib/quenovars'; do
  grep -qxF "$line" "$root/x/$unit" || fail "the unit lacks $line"
done
grep -qE '^WatchdogSec=[1-9]' "$root/x/$unit" || fail "the unit has no watchdog"
hiding=$(grep -E '^(PrivateDevices|ProtectClock|DevicePolicy|DeviceAllow)=' "$root/x/$unit")
[ -z "$hiding" ] || fail "the unit hides the serial devices: $hiding"
# The user as systemd-sysusers makes it from the package's file, into an
# empty root: its own group, in dialout, no login.
if command -v systemd-sysusers >/dev/null; then
  mkdir -p "$root/users/etc"
  systemd-sysusers --root="$root/users" "$root/x/usr/lib/sysusers.d/quenovars.conf" >/dev/null 2>&1 ||
    fail "systemd-sysusers cannot apply quenovars.conf"
  user=$(grep '^quenovars:' "$root/users/etc/passwd" 2>/dev/null)
  group=$(grep '^quenovars:' "$root/users/etc/group" 2>/dev/null | cut -d: -f3)
  [ -n "$group" ] && [ "$(cut -d: -f4 <<<"$user")" = "$group" ] ||
    fail "quenovars.conf makes no user quenovars in its group quenovars: \"$user\""
  [ "$(cut -d: -f6- <<<"$user")" = /var/lib/quenovars:/usr/sbin/nologin ] ||
    fail "the user quenovars is not at home in /var/lib/quenovars without a login: \"$user\""
  grep -qE '^dialout:[^:]*:[0-9]+:(.*,)?quenovars(,.*)?$' "$root/users/etc/group" ||
    fail "quenovars.conf does not put quenovars in dialout"
else
  fail "systemd-sysusers is not installed (bash tools/setup.sh installs systemd)"
fi
# Installed disabled: the maintainer scripts make the user and tell systemd,
# but never enable or start the service.
mkdir -p "$root/control"
dpkg-deb -e "$deb" "$root/control"
grep -qxE '[[:space:]]*systemd-sysusers quenovars\.conf' "$root/control/postinst" 2>/dev/null ||
  fail "the postinst does not make the service's user"
starting=$(grep -HnE '^[^#]*(systemctl|deb-systemd-helper|deb-systemd-invoke|invoke-rc\.d).*\b(enable|start|restart|reenable|unmask)\b' \
  "$root/control"/{preinst,postinst,prerm,postrm} 2>/dev/null)
[ -z "$starting" ] || fail "a maintainer script enables or starts the service: $starting"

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
