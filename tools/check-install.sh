#!/usr/bin/env bash
# Installs the package on this machine and tries it as an ordinary user, then
# removes it again. Also its system service: the user it runs as, made by the
# package, and the unit, installed disabled, whose enabling a purge undoes.
# What the check made (the service's user and group) is removed after it.
# Needs root; not run by the tests.
#
#   sudo bash tools/check-install.sh [DEB]
#
# DEB defaults to build/quenovars_*.deb. The user is $QN_CHECK_USER when set,
# else a throwaway user made for the check and deleted after it.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
[ "$(id -u)" = 0 ] || { echo "check-install: needs root (sudo bash $0)" >&2; exit 1; }
deb=${1:-}
if [ -z "$deb" ]; then
  debs=("$here"/build/quenovars_*.deb)
  deb=${debs[-1]}
fi
[ -f "$deb" ] || { echo "check-install: no package $deb; run bash tools/package.sh" >&2; exit 1; }
deb=$(readlink -f "$deb")

user=${QN_CHECK_USER:-}
made_user=
if [ -z "$user" ]; then
  user=qncheck$$
  useradd --create-home --shell /bin/bash "$user"
  made_user=1
fi
home=$(getent passwd "$user" | cut -d: -f6)
# The service's user and group stay when the package goes (they may own
# readings); made by this check, they go with it.
service_user_was_there=
getent passwd quenovars >/dev/null && service_user_was_there=1
service_group_was_there=
getent group quenovars >/dev/null && service_group_was_there=1
enable_link=/etc/systemd/system/multi-user.target.wants/quenovars.service
sim_pid=
cleanup() {
  if [ -n "$sim_pid" ]; then kill "$sim_pid" 2>/dev/null || true; sleep 0.5; fi
  if dpkg-query -W -f='${Status}' quenovars 2>/dev/null | grep -q "install ok installed"; then
    apt-get remove -y -qq quenovars >/dev/null 2>&1 || true
  fi
  if dpkg-query -W -f='${Status}' quenovars 2>/dev/null | grep -q "config-files"; then
    dpkg --purge quenovars >/dev/null 2>&1 || true
  fi
  if [ -z "$service_user_was_there" ] && getent passwd quenovars >/dev/null; then
    userdel quenovars 2>/dev/null || echo "check-install: could not delete the user quenovars" >&2
  fi
  if [ -z "$service_group_was_there" ] && getent group quenovars >/dev/null; then
    groupdel quenovars 2>/dev/null || echo "check-install: could not delete the group quenovars" >&2
  fi
  if [ -n "$made_user" ]; then
    userdel --remove "$user" 2>/dev/null || echo "check-install: could not delete the user $user" >&2
  fi
}
trap cleanup EXIT
# Runs a command as the user in a login environment without a display.
as_user() { runuser -u "$user" -- env -i HOME="$home" USER="$user" PATH=/usr/bin:/bin "$@"; }
failures=0
check() { if eval "$2"; then echo "check-install: ok: $1"; else echo "check-install: FAIL: $1"; failures=$((failures + 1)); fi; }

echo "check-install: installing $deb"
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >/dev/null
check "installed as /usr/bin/quenovars" '[ -x /usr/bin/quenovars ] && [ -x /usr/bin/quenovars-panel-sim ]'

echo "check-install: the system service"
service_user=$(getent passwd quenovars || true)
echo "  $service_user"
check "the package made the user quenovars in its own group" \
  '[ -n "$service_user" ] && [ "$(cut -d: -f4 <<<"$service_user")" = "$(getent group quenovars | cut -d: -f3)" ]'
check "quenovars is in dialout and cannot log in" \
  'id -nG quenovars | grep -qw dialout && [ "$(cut -d: -f7 <<<"$service_user")" = /usr/sbin/nologin ]'
check "the unit is installed, disabled" \
  '[ -f /lib/systemd/system/quenovars.service ] && [ ! -e "$enable_link" ] && [ "$(systemctl is-enabled quenovars 2>/dev/null)" = disabled ]'
# Enabled as an operator would; the purge at the end must undo it.
systemctl enable quenovars >/dev/null 2>&1 || true
check "systemctl enable quenovars links it into multi-user.target" '[ -L "$enable_link" ]'

echo "check-install: as $user: quenovars --version"
out=$(as_user quenovars --version)
echo "  $out"
check "--version says $(dpkg-deb -f "$deb" Version)" '[ "$out" = "quenovars $(dpkg-deb -f "$deb" Version)" ]'

entry=$home/.config/autostart/quenovars.desktop
echo "check-install: as $user: quenovars --autostart on"
as_user quenovars --autostart on | sed 's/^/  /'
check "the autostart entry is written and starts /usr/bin/quenovars" \
  'grep -qx "Exec=/usr/bin/quenovars" "$entry" && desktop-file-validate "$entry"'
echo "check-install: as $user: quenovars --autostart off"
as_user quenovars --autostart off | sed 's/^/  /'
check "the autostart entry is removed" '[ ! -e "$entry" ]'

# A reading every 3 seconds, so that a cycle ends within the run.
data=$home/.local/share/quenovars
as_user mkdir -p "$data"
as_user sh -c "printf '3,\"\",\"Legend\"\r\n\"A\",\"B\",\"C\",\"D\"\r\n' >'$data/quenovars.ini'"
as_user sh -c "printf '\"1\",\"9600\",\"\",\"Panel1 label:\"\r\n' >'$data/quenovarsPanel1.ini'"
echo "check-install: as $user: quenovars-panel-sim --link $data/COM1"
# The simulator's own process id (not runuser's), so that it can be stopped.
pid_file=/tmp/qncheck-sim.$$.pid
as_user sh -c 'echo $$ >"$1"; exec quenovars-panel-sim --link "$2"' _ "$pid_file" "$data/COM1" \
  >"/tmp/qncheck-sim.$$.log" 2>&1 &
for _ in $(seq 50); do [ -s "$pid_file" ] && break; sleep 0.1; done
sim_pid=$(cat "$pid_file")
rm -f "$pid_file"
for _ in $(seq 50); do [ -L "$data/COM1" ] && break; sleep 0.1; done
check "the simulated panel is linked as COM1" '[ -L "$data/COM1" ]'
echo "check-install: as $user: quenovars --offscreen, for 20 s"
set +e
as_user timeout 20 quenovars --offscreen 2>&1 | sed 's/^/  /'
set -e
kill "$sim_pid" 2>/dev/null || true
for _ in $(seq 50); do kill -0 "$sim_pid" 2>/dev/null || break; sleep 0.1; done
sim_pid=
day=$data/quenovarsLog/$(date +%y%m%d).txt
check "the day file $day appeared" '[ -s "$day" ]'
[ -s "$day" ] && sed 's/^/  /' "$day" | head -3
rm -f "/tmp/qncheck-sim.$$.log"

echo "check-install: removing the package"
DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq quenovars >/dev/null
check "the package is removed" '[ ! -e /usr/bin/quenovars ]'
check "the user's files stay" '[ -s "$data/quenovars.ini" ] && [ -d "$data/quenovarsLog" ]'
check "the service's user stays" 'getent passwd quenovars >/dev/null'
echo "check-install: purging the package"
dpkg --purge quenovars >/dev/null
check "purging removes the link that enabled the service" '[ ! -e "$enable_link" ] && [ ! -L "$enable_link" ]'

[ "$failures" = 0 ] || { echo "check-install: $failures checks failed"; exit 1; }
echo "check-install: all checks passed"
