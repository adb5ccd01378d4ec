#!/usr/bin/env bash
# Builds Kestrovane, its programs and every test with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-sanitize/, then runs the whole test suite with options that turn any finding into a failure. The programs
# the tests start (kvengine, vtracer, the test children) are built and run sanitized too.
#
#   scripts/sanitize.sh [ctest arguments...]      e.g. scripts/sanitize.sh -R RenameModel
#
# BUILD_JOBS and TEST_JOBS set the parallelism (default: the number of cores). Suppressions, each for a finding
# inside a third-party library and commented with why it is not ours, live in scripts/sanitizers/.
# Every AddressSanitizer and LeakSanitizer report, of a test or of a program it started, is written to
# build-sanitize/sanitizer-logs/; the run fails when a test fails or when any report was written.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build="$root/build-sanitize"
logs="$build/sanitizer-logs"
bash scripts/bootstrap.sh

flags="-fsanitize=address,undefined -fno-omit-frame-pointer"
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ "${launcher[@]}" \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="$flags" -DCMAKE_SHARED_LINKER_FLAGS="$flags" >/dev/null
cmake --build "$build" --parallel "${BUILD_JOBS:-$(nproc)}"

rm -rf "$logs"
mkdir -p "$logs"
supp="$root/scripts/sanitizers"
# log_path keeps the report of a child process whose error output a test reads or throws away.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:halt_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:detect_odr_violation=2:log_path=$logs/asan:log_exe_name=1:suppressions=$supp/asan.supp"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
# UndefinedBehaviorSanitizer, inside the AddressSanitizer runtime, writes to standard error whatever its log_path;
# it aborts the process, so a finding in a program a test starts still fails that test.
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:abort_on_error=1:suppressions=$supp/ubsan.supp"

status=0
(cd "$build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "${TEST_JOBS:-$(nproc)}" "$@") || status=$?

reports=("$logs"/*)
if [ -e "${reports[0]}" ]; then
  echo
  echo "Sanitizer reports (${#reports[@]}), in $logs:"
  for report in "${reports[@]}"; do
    echo "=== $(basename "$report")"
    cat "$report"
  done
  status=1
fi
exit "$status"
