#!/usr/bin/env python3
"""Sums callgrind dumps taken one per frame (valgrind --dump-before=...runFrame*) into steady
frames and load frames, with the inclusive instructions of the functions named on the command
line and, on request, the functions that cost most in the steady frames.

A frame is a load frame when any function matching --load ran in it (a level template being
made, the old level going). The first dump is what ran before the first frame (start-up), the last one
the last frame with the shutdown after it: both are counted apart. Inclusive cost of a function in a dump: its own cost plus what its calls cost,
not counting calls to itself.

  frame_costs.py DUMP_PREFIX --load REGEX --fn NAME=REGEX ... [--top N] [--callers REGEX]
"""

import argparse
import glob
import re
import sys
from collections import defaultdict


def parse(path):
    """Returns (total, {function: inclusive}, {(caller, callee): inclusive}, {function: calls})
    for one dump."""
    names = {"fn": {}, "fl": {}, "ob": {}}
    space = {"fn": "fn", "cfn": "fn", "fl": "fl", "fi": "fl", "fe": "fl", "cfi": "fl", "cfl": "fl",
             "ob": "ob", "cob": "ob"}
    positions = 1
    inclusive = defaultdict(int)
    calls = defaultdict(int)
    called = defaultdict(int)
    total = 0
    fn = None
    callee = None  # set by a calls= line: the next cost line is that call's inclusive cost
    pending_cfn = None

    def name_of(kind, text):
        text = text.strip()
        table = names[space[kind]]
        if text.startswith("("):
            close = text.index(")")
            key = text[1:close]
            rest = text[close + 1:].strip()
            if rest:
                table[key] = rest
                return rest
            return table.get(key, text)
        return text

    with open(path, "r", errors="replace") as f:
        for line in f:
            if not line or line[0] == "#":
                continue
            c = line[0]
            if c.isdigit() or c in "+-*":
                parts = line.split()
                cost = int(parts[positions]) if len(parts) > positions else 0
                if callee is not None:
                    if callee != fn:
                        inclusive[fn] += cost
                        calls[(fn, callee)] += cost
                    callee = None
                else:
                    inclusive[fn] += cost
                continue
            key, _, value = line.partition("=")
            if key == "fn":
                fn = name_of("fn", value)
            elif key == "cfn":
                pending_cfn = name_of("cfn", value)
            elif key == "calls":
                callee = pending_cfn
                if callee != fn:
                    called[callee] += int(value.split()[0])
            elif key in space:
                name_of(key, value)
            elif line.startswith("positions:"):
                positions = len(line.split(":", 1)[1].split())
            elif line.startswith("totals:") or line.startswith("summary:"):
                total = int(line.split(":", 1)[1].split()[0])
    return total, inclusive, calls, called


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("prefix")
    ap.add_argument("--load", required=True, help="regex of a function that marks a load frame")
    ap.add_argument("--fn", action="append", default=[], help="LABEL=REGEX (first function matching)")
    ap.add_argument("--calls", action="append", default=[],
                    help="LABEL=REGEX: how many times the functions matching were called")
    ap.add_argument("--top", type=int, default=0)
    ap.add_argument("--callers", default="", help="regex: list who calls the matching functions in steady frames")
    args = ap.parse_args()

    def number(p):
        m = re.search(r"\.(\d+)$", p)
        return int(m.group(1)) if m else 0

    dumps = sorted(glob.glob(args.prefix + ".*"), key=number)
    if not dumps:
        sys.exit("frame_costs: no dumps named " + args.prefix + ".*")
    load = re.compile(args.load)
    wanted = [(label, re.compile(rx)) for label, rx in (s.split("=", 1) for s in args.fn)]
    counted = [(label, re.compile(rx)) for label, rx in (s.split("=", 1) for s in args.calls)]
    sums = {"steady": defaultdict(int), "load": defaultdict(int)}
    counts = {"steady": defaultdict(int), "load": defaultdict(int)}
    callers = defaultdict(int)
    callers_of = re.compile(args.callers) if args.callers else None
    frames = {"steady": 0, "load": 0}
    totals = {"steady": 0, "load": 0}
    matched = {}
    for index, path in enumerate(dumps):
        total, inclusive, calls, called = parse(path)
        if index == 0:
            print(f"start-up before the first frame: {total} instructions")
            continue
        if index == len(dumps) - 1:
            print(f"the last frame with the shutdown after it: {total} instructions")
            continue
        kind = "load" if any(load.search(name) for name in inclusive) else "steady"
        frames[kind] += 1
        totals[kind] += total
        acc = sums[kind]
        for name, cost in inclusive.items():
            acc[name] += cost
        for label, rx in counted:
            counts[kind][label] += sum(n for name, n in called.items() if rx.search(name))
        if callers_of and kind == "steady":
            for (caller, callee), cost in calls.items():
                if callers_of.search(callee):
                    callers[(caller, callee)] += cost
    for label, rx in wanted:
        for kind in ("steady", "load"):
            for name in sums[kind]:
                if rx.search(name):
                    matched.setdefault(label, name)
                    break
    for kind in ("steady", "load"):
        print(f"{kind} frames: {frames[kind]}, all instructions {totals[kind]}")
        for label, _ in wanted:
            name = matched.get(label)
            print(f"  {label} {sums[kind].get(name, 0) if name else 0}")
        for label, _ in counted:
            print(f"  {label} {counts[kind][label]}")
    if args.top:
        print(f"most inclusive in steady frames, per frame (of {frames['steady']}):")
        n = max(1, frames["steady"])
        for name, cost in sorted(sums["steady"].items(), key=lambda kv: -kv[1])[: args.top]:
            print(f"  {cost // n:>10}  {name}")


    if callers_of:
        print(f"callers in steady frames, per frame:")
        n = max(1, frames["steady"])
        for (caller, callee), cost in sorted(callers.items(), key=lambda kv: -kv[1])[:40]:
            print(f"  {cost // n:>10}  {caller}  ->  {callee}")


if __name__ == "__main__":
    main()
