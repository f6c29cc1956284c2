#!/usr/bin/env bash
# The whole project built with AddressSanitizer and UndefinedBehaviorSanitizer
# into build-asan/, then every CTest test run under them. Any finding (a bad
# access, undefined behaviour, a leak not listed in tools/lsan.supp) ends the
# test process with an error, so the test fails.
#
#   tools/sanitize.sh              configure, build, run every test
#   tools/sanitize.sh -R replay_   extra arguments go to ctest
#
# The seed corpora of the fuzz targets run here too, through their replay_<reader>
# tests. It takes long on a busy machine: it runs at the lowest priority.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/setup.sh

sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
# -O1 keeps the build and the tests fast enough while the reports stay readable.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
    -DCMAKE_CXX_FLAGS="$sanitizers" \
    -DCMAKE_EXE_LINKER_FLAGS="$sanitizers" \
    -DCMAKE_SHARED_LINKER_FLAGS="$sanitizers" \
    -DKV_FAULT_TEST_TIMEOUT=900 >/dev/null
start=$(date +%s)
nice -n 19 cmake --build build-asan
echo "build: $(( $(date +%s) - start )) s"

export QT_QPA_PLATFORM=offscreen
# Findings end the process with an exit code of its own; no test expects 23.
# A failed allocation returns null instead of ending the process: a test takes
# the address space away on purpose to see the program cope.
export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1:abort_on_error=0:exitcode=23:detect_stack_use_after_return=1:check_initialization_order=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:exitcode=23"
export LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp:print_suppressions=0"
start=$(date +%s)
status=0
nice -n 19 ctest --test-dir build-asan --output-on-failure -LE faults "$@" || status=$?
# The fault scenarios run the program under strace, where LeakSanitizer cannot
# work; they look for bad accesses and undefined behaviour only.
ASAN_OPTIONS="${ASAN_OPTIONS/detect_leaks=1/detect_leaks=0}" \
    nice -n 19 ctest --test-dir build-asan --output-on-failure -L faults "$@" || status=$?
echo "tests: $(( $(date +%s) - start )) s"
exit $status
