#!/usr/bin/env bash
# Formats the C++ sources with the repository's .clang-format: every *.cpp and
# *.h file git tracks or would track. With --check nothing changes; the files
# that need formatting are listed and the status is non-zero when there are any.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

check=
case "${1:-}" in
  "") ;;
  --check) check=1 ;;
  *) echo "usage: bash tools/format.sh [--check]" >&2; exit 2 ;;
esac

listed=$(git -c core.quotePath=false ls-files --cached --others --exclude-standard '*.cpp' '*.h')
files=()
while IFS= read -r f; do
  if [ -f "$f" ]; then files+=("$f"); fi # a tracked file may be deleted in the work tree
done <<<"$listed"

[ ${#files[@]} -gt 0 ] || exit 0 # clang-format without files would read stdin
if [ -z "$check" ]; then
  exec clang-format -i --style=file "${files[@]}"
fi
# One run for all files (one per file is slow); one complaint per file is enough.
if out=$(clang-format --dry-run --Werror --ferror-limit=1 --style=file "${files[@]}" 2>&1); then
  exit 0
fi
listed=$(sed -n 's/:[0-9]*:[0-9]*: error: code should be clang-formatted.*//p' <<<"$out" | sort -u)
echo "${listed:-$out}" # anything else that went wrong is shown as it is
exit 1
