#!/usr/bin/env bash
# Sets up, builds and runs every test headless; prints ctest's summary.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/tools/build.sh"
if ! bash "$here/tools/format.sh" --check; then
  echo "test: the files above are not formatted; run: bash tools/format.sh" >&2
  exit 1
fi

# The printing tests print through the system's default printer: a CUPS
# server (started here when it is not running; no service manager needed)
# with a PDF printer as the default. Quick when it is already in place.
pdf_printer() {
  local sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  command -v cupsd >/dev/null && command -v lpadmin >/dev/null || return 1
  if ! lpstat -r 2>/dev/null | grep -q "is running"; then
    "${sudo_cmd[@]}" mkdir -p /run/cups
    "${sudo_cmd[@]}" cupsd || return 1
    for _ in $(seq 50); do
      lpstat -r 2>/dev/null | grep -q "is running" && break
      sleep 0.2
    done
  fi
  if ! lpstat -p PDF >/dev/null 2>&1; then
    "${sudo_cmd[@]}" lpadmin -p PDF -v cups-pdf:/ -m lsb/usr/cups-pdf/CUPS-PDF_opt.ppd -E \
      2> >(grep -v "drivers are deprecated" >&2) || return 1
  fi
  # The default PostScript step turns the page's text into glyph pictures;
  # through cairo it stays text that the tests can read back.
  if ! lpoptions -p PDF 2>/dev/null | grep -q "pdftops-renderer=pdftocairo"; then
    "${sudo_cmd[@]}" lpadmin -p PDF -o pdftops-renderer-default=pdftocairo || return 1
  fi
  if ! lpstat -d 2>/dev/null | grep -q ": PDF$"; then
    "${sudo_cmd[@]}" lpadmin -d PDF || return 1
  fi
}
if ! pdf_printer; then
  echo "test: no CUPS PDF printer could be set up; the system printer test will" \
       "skip (and fail in CI)"
fi

export QT_QPA_PLATFORM=offscreen
cd "$here/build"
ctest --output-on-failure -j"$(nproc)"
