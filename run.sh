#!/usr/bin/env bash
# Installs missing packages, builds, and starts the program (arguments are passed on).
cd "$(dirname "$0")"
source tools/setup.sh
kv_build --target laufbahnempfehlung
exec build/laufbahnempfehlung "$@"
