#!/usr/bin/env bash
# A CUPS server of the tests' own, with a PDF printer as its default printer,
# so that the printing tests print for real without touching the machine's
# printers: its own configuration, spool, state, cache and logs in one folder,
# and only a local socket (no network port).
#
#   bash tools/test-cups.sh start DIR   starts it and prints what its clients need:
#                                       CUPS_SERVER=<its socket>,
#                                       CUPS_SERVERROOT=<its configuration folder>,
#                                       QN_TEST_PDF_FOLDER=<where its pages go> and
#                                       QN_TEST_PDF2_FOLDER=<where PDF2's pages go>
#   bash tools/test-cups.sh stop DIR    stops it (nothing happens when none runs)
#
# cupsd runs as root, as the PDF backend needs (sudo when not root). Its
# filters run as the user lp, which must reach the printer's files: when lp
# cannot enter DIR (a home folder closed to others), or DIR is too deep for a
# socket path, the server's files go to a folder under /tmp instead; DIR then
# names it in server-folder. The PDF printer is an instance of cups-pdf of
# its own (cups-pdf:/NAME, configured by /etc/cups/cups-pdf-NAME.conf, which
# stop removes), so its pages, spool and log stay in the server's folder,
# not in the printing user's ~/PDF. A second one, PDF2, is not the default:
# the tests choose it by name and find its pages in a folder of its own.
set -euo pipefail

usage() {
  echo "usage: bash tools/test-cups.sh start|stop DIR" >&2
  exit 2
}
[ $# -eq 2 ] || usage
action=$1
dir=$(mkdir -p "$2" && cd "$2" && pwd)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Where the server's files are: DIR itself, or the folder under /tmp it names.
server_folder() {
  if [ -f "$dir/server-folder" ]; then cat "$dir/server-folder"; else echo "$dir"; fi
}

# Whether pid is the cupsd started from these files (not a later process
# that happens to have the same number).
is_our_cupsd() {
  tr '\0' ' ' <"/proc/$1/cmdline" 2>/dev/null | grep -qF -- "-c $2/etc/cupsd.conf "
}

stop() {
  local srv pid
  srv=$(server_folder)
  if [ -f "$dir/pdf-instance" ]; then
    local instance
    while IFS= read -r instance; do
      [ -z "$instance" ] || as_root rm -f "/etc/cups/cups-pdf-$instance.conf"
    done <"$dir/pdf-instance"
    rm -f "$dir/pdf-instance"
  fi
  if [ -f "$dir/pid" ]; then
    pid=$(cat "$dir/pid")
    if is_our_cupsd "$pid" "$srv" && as_root kill -TERM "$pid"; then
      for _ in $(seq 100); do
        is_our_cupsd "$pid" "$srv" || break
        sleep 0.1
      done
      if is_our_cupsd "$pid" "$srv"; then as_root kill -KILL "$pid" || true; fi
    fi
    rm -f "$dir/pid"
  fi
  if [ "$srv" != "$dir" ]; then
    as_root rm -rf "$srv"
    rm -f "$dir/server-folder"
  elif [ "$(id -u)" -ne 0 ] && [ -d "$srv/etc" ]; then
    # cupsd made some of its files root's: give them back, so that the build
    # folder can be removed.
    as_root chown -R "$(id -u):$(id -g)" "$srv"
  fi
}

# Whether the user lp can enter a folder (every folder on its path).
lp_can_enter() {
  as_root runuser -u lp -- test -x "$1" 2>/dev/null
}

write_config() {
  local srv=$1 socket=$2
  mkdir -p "$srv/etc" "$srv/spool" "$srv/state" "$srv/cache" "$srv/log"
  cat >"$srv/etc/cups-files.conf" <<EOF
ServerRoot $srv/etc
RequestRoot $srv/spool
StateDir $srv/state
CacheDir $srv/cache
ErrorLog $srv/log/error_log
AccessLog $srv/log/access_log
PageLog $srv/log/page_log
# Not the machine's printcap file: that one is the machine's server's.
Printcap $srv/state/printcap
SystemGroup root lpadmin
PeerCred on
EOF
  # Printing is open to every local user; changing printers needs root.
  cat >"$srv/etc/cupsd.conf" <<EOF
LogLevel warn
MaxLogSize 0
Listen $socket
Browsing No
BrowseLocalProtocols none
WebInterface No
DefaultAuthType Basic
<Location />
  Order allow,deny
</Location>
<Policy default>
  JobPrivateAccess default
  JobPrivateValues default
  SubscriptionPrivateAccess default
  SubscriptionPrivateValues default
  <Limit CUPS-Add-Modify-Printer CUPS-Delete-Printer CUPS-Add-Modify-Class CUPS-Delete-Class CUPS-Set-Default CUPS-Get-Devices Pause-Printer Resume-Printer Enable-Printer Disable-Printer CUPS-Accept-Jobs CUPS-Reject-Jobs Cancel-Jobs>
    AuthType Default
    Require user @SYSTEM
    Order deny,allow
  </Limit>
  <Limit Validate-Job Cancel-My-Jobs Close-Job CUPS-Get-Document>
    Order deny,allow
  </Limit>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
}

# The PDF printers' own cups-pdf instances: PDF's writing into srv/pdf,
# PDF2's into srv/pdf2. pdf-instance lists them, one a line, PDF's first.
write_pdf_instances() {
  local srv=$1 instance out
  instance=quenovarstest$(printf %s "$srv" | md5sum | cut -c1-8)
  printf '%s\n' "$instance" "${instance}2" >"$dir/pdf-instance"
  for out in pdf pdf2; do
    mkdir -p "$srv/$out"
    as_root tee "/etc/cups/cups-pdf-$instance${out#pdf}.conf" >/dev/null <<EOF
Out $srv/$out
AnonDirName $srv/$out
Spool $srv/$out-spool
Log $srv/log
Grp lpadmin
EOF
  done
}

# Adds the PDF printers to the server at socket and makes PDF its default.
add_pdf_printers() {
  local admin=(as_root env CUPS_SERVER="$1" CUPS_SERVERROOT="$2" lpadmin)
  local line=0 printer instance
  for printer in PDF PDF2; do
    line=$((line + 1))
    instance=$(sed -n "${line}p" "$dir/pdf-instance")
    "${admin[@]}" -p "$printer" -v "cups-pdf:/$instance" \
      -m lsb/usr/cups-pdf/CUPS-PDF_opt.ppd -E \
      2> >(grep -v "drivers are deprecated" >&2) || return 1
    # The default PostScript step turns the page's text into glyph pictures;
    # through cairo it stays text that the tests can read back.
    "${admin[@]}" -p "$printer" -o pdftops-renderer-default=pdftocairo || return 1
  done
  "${admin[@]}" -d PDF || return 1
  lpstat -d | grep -q ": PDF$"
}

start() {
  local srv socket pid
  stop # whatever an interrupted run left
  as_root rm -rf "$dir/etc" "$dir/spool" "$dir/state" "$dir/cache" "$dir/log" "$dir/cups.sock"
  srv=$dir
  # A socket path has room for 107 bytes.
  if [ ${#dir} -gt 90 ] || ! lp_can_enter "$dir"; then
    srv=$(mktemp -d /tmp/quenovars-cups.XXXXXX)
    chmod 755 "$srv"
    echo "$srv" >"$dir/server-folder"
  fi
  socket=$srv/cups.sock
  write_config "$srv" "$socket"
  write_pdf_instances "$srv"

  # In the foreground of its own session: its process id is the one to stop,
  # and a Ctrl-C at the terminal reaches the test command, which stops it.
  # shellcheck disable=SC2016 # expanded by the inner shell
  pid=$(as_root sh -c 'setsid "$@" </dev/null >>"$0" 2>&1 & echo $!' \
    "$srv/log/cupsd.out" cupsd -f -c "$srv/etc/cupsd.conf" -s "$srv/etc/cups-files.conf")
  echo "$pid" >"$dir/pid"

  export CUPS_SERVER=$socket
  # The client reads no lpoptions or client.conf of the machine's.
  export CUPS_SERVERROOT=$srv/etc
  local up=
  for _ in $(seq 100); do
    if lpstat -r 2>/dev/null | grep -q "is running"; then
      up=1
      break
    fi
    is_our_cupsd "$pid" "$srv" || break
    sleep 0.1
  done
  if [ -z "$up" ]; then
    echo "test-cups: the test CUPS server did not start; its logs:" >&2
    cat "$srv/log/cupsd.out" "$srv/log/error_log" >&2 2>/dev/null || true
    stop
    return 1
  fi

  if ! add_pdf_printers "$socket" "$srv/etc"; then
    echo "test-cups: the PDF printers could not be added, PDF as the test server's default" >&2
    stop
    return 1
  fi
  echo "CUPS_SERVER=$socket"
  echo "CUPS_SERVERROOT=$srv/etc"
  echo "QN_TEST_PDF_FOLDER=$srv/pdf"
  echo "QN_TEST_PDF2_FOLDER=$srv/pdf2"
}

case $action in
  start) start ;;
  stop) stop ;;
  *) usage ;;
esac
