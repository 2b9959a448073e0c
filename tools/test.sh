#!/usr/bin/env bash
# Sets up, builds (warnings are errors) and runs every test headless; prints
# ctest's summary. Then makes the Debian package from that build and checks
# it, runs the same tests again built with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-asan/, and runs every fuzz target for
# a short while (tools/fuzz.sh, into build-fuzz/). Stops at the first part
# that fails.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# How long each part took, for whoever waits for it.
started=$SECONDS
took() {
  echo "test: $1 took $((SECONDS - started)) s"
  started=$SECONDS
}
# Our code's warnings are errors here (the plain build only warns).
bash "$here/tools/build.sh" build -DQN_WERROR=ON
if ! bash "$here/tools/format.sh" --check; then
  echo "test: the files above are not formatted; run: bash tools/format.sh" >&2
  exit 1
fi

# The printing tests print through the default printer of a CUPS server of
# their own (tools/test-cups.sh), stopped when this command ends however it
# ends. Without it they find no printer rather than the machine's.
cups_dir=$here/build/cups-test
export CUPS_SERVER=$cups_dir/cups.sock CUPS_SERVERROOT=$cups_dir/etc
unset LPDEST PRINTER # they would name a printer of the machine's
stop_cups() { bash "$here/tools/test-cups.sh" stop "$cups_dir" || true; }
trap stop_cups EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
if cups_env=$(bash "$here/tools/test-cups.sh" start "$cups_dir"); then
  while IFS= read -r line; do
    case ${line%%=*} in
      CUPS_SERVER | CUPS_SERVERROOT | QN_TEST_PDF_FOLDER | QN_TEST_PDF2_FOLDER)
        export "${line%%=*}=${line#*=}"
        ;;
    esac
  done <<<"$cups_env"
else
  echo "test: the test CUPS server could not be started; the system printer test" \
       "will skip (and fail in CI)"
fi

export QT_QPA_PLATFORM=offscreen
# The sound system's client (the alarm's sound) keeps files in the user's
# config and runtime folders: the tests get folders of their own, so that
# they leave the machine's as they found them.
test_home=$here/build/test-home
mkdir -p "$test_home/config" "$test_home/runtime"
chmod 0700 "$test_home/runtime"
export XDG_CONFIG_HOME=$test_home/config XDG_RUNTIME_DIR=$test_home/runtime
run_tests() {
  (cd "$1" && ctest --output-on-failure -j"$(nproc)")
}
run_tests "$here/build"
took "building and running the tests"

# build/ has the package's configuration (tools/package-config.sh), so the
# package is made from the build just tested, without compiling it again.
echo "test: the Debian package (from build/) and its checks"
bash "$here/tools/package.sh" "$here/build"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$here/build/CMakeCache.txt")
bash "$here/tests/package/check_package.sh" "$here/build/quenovars_${version}_amd64.deb"
took "building and checking the package"

# The sanitizers stop a test at its first finding, with the stack. Leaks are
# reported for our code; those that Qt and the system libraries keep on
# purpose (caches, plugins, fonts) are named in tools/lsan-suppressions.txt.
echo "test: the tests again with AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/)"
sanitize=-fsanitize=address,undefined
CXX=clang++ bash "$here/tools/build.sh" build-asan -DCMAKE_BUILD_TYPE= -DQN_BUILD_BENCH=OFF -DQN_WERROR=ON \
  "-DCMAKE_CXX_FLAGS=-O1 -gline-tables-only $sanitize -fno-omit-frame-pointer -fno-sanitize-recover=undefined" \
  "-DCMAKE_EXE_LINKER_FLAGS=$sanitize"
(
  export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1
  export LSAN_OPTIONS=suppressions=$here/tools/lsan-suppressions.txt:print_suppressions=0
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  run_tests "$here/build-asan"
)
took "building and running the sanitizer tests"

echo "test: a short run of every fuzz target (build-fuzz/)"
bash "$here/tools/fuzz.sh"
took "building and running the fuzz targets"
