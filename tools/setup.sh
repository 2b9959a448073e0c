#!/usr/bin/env bash
# Installs what building, running and testing need on Debian 12, once.
# A second run finds everything in place and returns at once.
set -euo pipefail

packages=(
  qt6-base-dev qt6-serialport-dev qt6-charts-dev qt6-svg-dev libqt6opengl6-dev libgl-dev
  qt6-multimedia-dev # the alarm's sound
  cmake ninja-build g++ libgtest-dev libbenchmark-dev clang-format
  xvfb xauth socat poppler-utils fonts-dejavu-core
  cups-daemon cups-client printer-driver-cups-pdf
  clang libclang-rt-14-dev # the sanitizer and fuzz builds of the tests
  dpkg-dev desktop-file-utils appstream lintian # the Debian package and its checks
  systemd # the package's check reads its unit (systemd-analyze) and user (systemd-sysusers)
  libmosquitto-dev # publishing the readings to an MQTT broker
  libssl-dev # why the broker's certificate was refused
  libsystemd-dev # telling systemd the service is ready and alive (sd_notify)
  mosquitto mosquitto-clients openssl # a broker of their own for the MQTT tests
)
# tools/screenshots.sh: pictures of the screen, keys typed into the program.
if [ "${1:-}" = --screenshots ]; then
  packages+=(x11-apps x11-utils netpbm xdotool)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  # A fresh machine takes minutes here: say what happens and when it is done.
  echo "setup: installing ${#missing[@]} packages: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  started=$SECONDS
  echo "setup: updating the package lists..."
  "${sudo_cmd[@]}" apt-get update -qq
  echo "setup: downloading and installing..."
  # apt's own lines, thinned: the totals, then how far it got every 20 s.
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" | {
    total=? got=0 set_up=0 last=$SECONDS
    while IFS= read -r line; do
      case $line in
        *" newly installed, "*)
          read -r upgraded _ installed _ <<<"$line"
          total=$((upgraded + installed))
          echo "setup: $line"
          ;;
        "Need to get "* | "Fetched "*) echo "setup: $line" ;;
        Get:*) got=$((got + 1)) ;;
        "Setting up "*) set_up=$((set_up + 1)) ;;
      esac
      if [ $((SECONDS - last)) -ge 20 ]; then
        echo "setup: $got of $total packages downloaded, $set_up set up"
        last=$SECONDS
      fi
    done
  }
  echo "setup: installed in $((SECONDS - started)) s"
fi
