#!/usr/bin/env bash
# Runs the fault harness over every step of every writing command (killed, full
# disk, I/O error) and prints the table of results as Markdown. Takes hours on
# two cores; CTest runs a sample of the same steps (label "faults").
#   tools/fault-campaign.sh [--stride K] [--error-stride K] [SCENARIO...]     (default: all, every step)
cd "$(dirname "$0")/.."
source tools/setup.sh
kv_build --target laufbahnempfehlung kvschooltool
options=()
while [ $# -gt 0 ] && [[ "$1" == --* ]]; do
    options+=("$1" "$2")
    shift 2
done
scenarios=("$@")
if [ ${#scenarios[@]} -eq 0 ]; then
    mapfile -t scenarios < <(/usr/bin/python3 -B -c 'import sys; sys.path.insert(0, "tests/faults"); import scenarios; print("\n".join(scenarios.SCENARIOS))')
fi
/usr/bin/python3 -B tests/faults/faultharness.py --mode full --markdown --keep "${options[@]}" \
    --program build/laufbahnempfehlung --tool build/tests/faults/kvschooltool "${scenarios[@]}"
