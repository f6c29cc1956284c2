#!/usr/bin/env bash
# Builds and runs the benchmarks in bench/ (not part of the tests).
cd "$(dirname "$0")"
source tools/setup.sh
kv_build
export QT_QPA_PLATFORM=offscreen
status=0
for bench in build/bench/bench_*; do
    [ -f "$bench" ] && [ -x "$bench" ] || continue
    echo "== $(basename "$bench")"
    "$bench" || status=1
done
exit $status
