#!/usr/bin/env python3
"""Stops a writing command of the program at its file-changing system calls and
checks what a user would find afterwards.

Each scenario is run once under strace to count its steps, then again for each
chosen step N with strace's fault injection: killed (SIGKILL) before its N-th
call of one kind, or that call failing with ENOSPC or EIO. After every run the
one checker (invariants.py) looks at the school, the outputs and the folders.

    faultharness.py --program P --tool T [--mode sample|full] [--faults kill,enospc,eio]
                    [--calls openat,rename,...] [--stride K] [--error-stride K] [--markdown] SCENARIO...
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
from dataclasses import dataclass, field

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import invariants  # noqa: E402
import scenarios  # noqa: E402

# The calls that change files. openat counts only where it opens for writing.
FILE_CALLS = ["openat", "write", "pwrite64", "fsync", "fdatasync", "rename", "renameat2",
              "linkat", "unlink", "unlinkat", "rmdir", "ftruncate", "mkdir"]
# Calls that are few and decisive: the sample takes twice as many of them.
RARE_CALLS = {"fsync", "fdatasync", "rename", "renameat2", "linkat", "unlink", "unlinkat", "rmdir",
              "ftruncate", "mkdir"}
WRITE_FLAGS = re.compile(r"O_WRONLY|O_RDWR|O_CREAT|O_TRUNC")
TRACE_LINE = re.compile(r"^(\d+)\s+(?:<\.\.\. )?(\w+)\(")
RUN_TIMEOUT = 60


@dataclass
class Step:
    call: str
    nth: int  # the call's ordinal in its thread, as strace's when= counts it


@dataclass
class Outcome:
    step: Step
    fault: str
    problems: list = field(default_factory=list)


def count_steps(run, argv):
    """The file-changing calls of one undisturbed run, with their ordinals."""
    log = os.path.join(run.root, "strace.log")
    subprocess.run(["strace", "-f", "-qq", "-o", log, "-e", "trace=" + ",".join(FILE_CALLS), "--"] + argv,
                   env=run.env, cwd=run.cwd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL,
                   timeout=RUN_TIMEOUT * 3, check=False)
    ordinals = {}
    steps = []
    with open(log, encoding="utf-8", errors="replace") as lines:
        for line in lines:
            match = TRACE_LINE.match(line)
            if not match or "resumed>" in line or match.group(2) not in FILE_CALLS:
                continue
            tid, call = match.group(1), match.group(2)
            ordinals[(tid, call)] = ordinals.get((tid, call), 0) + 1
            if call == "openat" and not WRITE_FLAGS.search(line):
                continue
            steps.append(Step(call, ordinals[(tid, call)]))
    # Threads count alike: one step per call and ordinal.
    unique = {(s.call, s.nth): s for s in steps}
    return sorted(unique.values(), key=lambda s: (s.call, s.nth))


# The calls a full disk or an I/O error can fail.
ERROR_CALLS = {"enospc": {"openat", "write", "pwrite64", "ftruncate", "mkdir", "rename", "renameat2", "linkat"},
               "eio": {"openat", "write", "pwrite64", "fsync", "fdatasync"}}


def spread(items, count):
    """count items evenly spread over the list, the last one always among them."""
    if len(items) <= count:
        return items
    picked = [items[(i * len(items)) // count] for i in range(count - 1)]
    return picked + [items[-1]]


def choose(steps, mode, fault, every, stride=1, only=None):
    calls = sorted({s.call for s in steps if (fault == "kill" or s.call in ERROR_CALLS[fault])
                    and (not only or s.call in only)})
    if mode == "full":
        return [s for s in steps if s.call in calls][::stride]
    chosen = []
    for call in calls:
        of_call = [s for s in steps if s.call == call]
        chosen += spread(of_call, every * (2 if call in RARE_CALLS else 1))
    return chosen


def injection(step, fault):
    action = "signal=SIGKILL" if fault == "kill" else "error=" + fault.upper()
    return f"inject={step.call}:{action}:when={step.nth}"


def run_faulted(run, argv, step, fault):
    return run.execute(["strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=" + step.call,
                        "-e", injection(step, fault), "--"] + argv)


def campaign(args, scenario, template, expected):
    outcomes = []
    counting = invariants.Run.copy_of(template)
    steps = count_steps(counting, scenario.argv(counting, args.program))
    counting.remove()
    for fault in args.faults:
        chosen = choose(steps, args.mode, fault, args.every if fault == "kill" else max(1, args.every // 2),
                        args.stride if fault == "kill" else args.error_stride, args.calls)
        for step in chosen:
            run = invariants.Run.copy_of(template)
            try:
                result = run_faulted(run, scenario.argv(run, args.program), step, fault)
                problems = invariants.check(run, scenario, expected, result, fault, args)
            except subprocess.TimeoutExpired:
                problems = ["Zeitüberschreitung"]
            outcomes.append(Outcome(step, fault, problems))
            if not problems:
                run.remove()
            else:
                print(f"FEHLER {scenario.name} {fault} {step.call}#{step.nth}: {'; '.join(problems)}"
                      f" (Ordner {run.root})", flush=True)
    return steps, outcomes


def markdown(rows):
    out = ["| Befehl | Schritte | Kill | ENOSPC | EIO | Fehler |", "|---|---|---|---|---|---|"]
    for name, steps, outcomes in rows:
        counts = {f: sum(1 for o in outcomes if o.fault == f) for f in ("kill", "enospc", "eio")}
        failed = sorted({f"{o.fault} {o.step.call}#{o.step.nth}: {o.problems[0]}" for o in outcomes if o.problems})
        out.append(f"| {name} | {len(steps)} | {counts['kill']} | {counts['enospc']} | {counts['eio']} | "
                   f"{'<br>'.join(failed[:5]) + (' …' if len(failed) > 5 else '') or '–'} |")
    return "\n".join(out)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--tool", required=True)
    parser.add_argument("--mode", choices=["sample", "full"], default="sample")
    parser.add_argument("--every", type=int, default=2, help="sample: steps taken per kind of call")
    parser.add_argument("--faults", default="kill,enospc,eio")
    parser.add_argument("--stride", type=int, default=1, help="full: every K-th step is killed")
    parser.add_argument("--error-stride", type=int, default=1, help="full: every K-th step fails with ENOSPC or EIO")
    parser.add_argument("--calls", default="", help="only these kinds of call (comma-separated)")
    parser.add_argument("--markdown", action="store_true")
    parser.add_argument("--keep", action="store_true", help="keep the folders of failed runs")
    parser.add_argument("scenarios", nargs="+")
    args = parser.parse_args()
    args.faults = args.faults.split(",")
    args.calls = set(filter(None, args.calls.split(",")))
    args.program = os.path.abspath(args.program)
    args.tool = os.path.abspath(args.tool)
    if shutil.which("strace") is None:
        print("strace fehlt", file=sys.stderr)
        return 2
    invariants.TOOL = args.tool
    base = tempfile.mkdtemp(prefix="kvfaults-")
    os.environ["KV_FAULTS_BASE"] = base
    rows = []
    failed = False
    try:
        for name in args.scenarios:
            scenario = scenarios.by_name(name)
            template, expected = invariants.prepare(scenario, args.program)
            steps, outcomes = campaign(args, scenario, template, expected)
            rows.append((name, steps, outcomes))
            bad = [o for o in outcomes if o.problems]
            failed = failed or bool(bad)
            print(f"{name}: {len(steps)} Schritte, {len(outcomes)} Läufe, {len(bad)} fehlerhaft", flush=True)
    finally:
        if not (failed and args.keep):
            shutil.rmtree(base, ignore_errors=True)
    if args.markdown:
        print(markdown(rows))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
