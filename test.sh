#!/usr/bin/env bash
# Installs missing packages, builds, and runs every test through CTest.
cd "$(dirname "$0")"
source tools/setup.sh
kv_build
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j"$(nproc)" "$@"
# The whole run also builds, installs and removes the Debian package.
if [ $# -eq 0 ]; then
    tools/package-test.sh
fi
