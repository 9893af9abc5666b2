#!/usr/bin/env python3
"""Energy of a whole race: CPU time per second of play of one headless level-1-1 race at 8 racers.

Runs `knockabout --headless --autoplay --races 1` on the first level (boot, load, the race to its
decision) and reports, per run, the CPU milliseconds of the whole process and of the frames per
second of play, and the frames' p50/p99. With a second binary the two alternate run by run, so
that load from other jobs falls on both alike, and the medians are compared. `--callgrind` counts
instructions instead (repeatable whatever the load; about fifty times slower).

    bench/race_energy.py build/bench/app/knockabout [BASELINE] [--runs 5] [--cpu 11] [--seed 7]
"""

import argparse
import json
import os
import re
import resource
import statistics
import subprocess
import sys
import tempfile


def run_once(binary, args, scratch, tag):
    """One race; a dict of its figures."""
    stats_file = os.path.join(scratch, tag + ".frames.json")
    data_dir = os.path.join(scratch, tag + ".data")
    command = [binary, "--headless", "--autoplay", "--no-analytics", "--level", str(args.level),
               "--seed", str(args.seed), "--races", "1", "--frame-stats", stats_file,
               "--data-dir", data_dir, "--report", os.path.join(scratch, tag + ".report.json")]
    if args.callgrind:
        out = os.path.join(scratch, tag + ".callgrind")
        command = ["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out] + command
    if args.cpu is not None:
        command = ["taskset", "-c", str(args.cpu)] + command
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    done = subprocess.run(command, capture_output=True, text=True, check=False)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if done.returncode != 0:
        sys.exit(f"{binary} failed ({done.returncode}):\n{done.stdout}\n{done.stderr}")
    with open(stats_file, encoding="utf-8") as f:
        stats = json.load(f)
    frames = stats["frames"]
    # Older binaries do not write the play time; a headless frame is 1/60 s.
    play = stats.get("playSeconds", frames / 60.0)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    figures = {
        "play_s": play,
        "process_ms_per_s": cpu * 1e3 / play,
        "frames_ms_per_s": sum(stats["cpuPerFrame"]) * 1e-3 / play,
        "p50_us": stats["summary"]["cpu"]["p50_us"],
        "p99_us": stats["summary"]["cpu"]["p99_us"],
    }
    race = re.search(r"race: .*", done.stdout + done.stderr)
    figures["race"] = race.group(0) if race else "(no race line)"
    if args.callgrind:
        with open(out, encoding="utf-8", errors="replace") as f:
            totals = re.search(r"^(?:summary|totals): (\d+)", f.read(), re.M)
        figures["Minstr_per_s"] = int(totals.group(1)) / 1e6 / play if totals else 0
    return figures


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("binary")
    parser.add_argument("baseline", nargs="?")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--cpu", type=int, help="core to pin each run to (taskset)")
    parser.add_argument("--seed", type=int, default=7)
    parser.add_argument("--level", type=int, default=0, help="0 is level 1-1")
    parser.add_argument("--callgrind", action="store_true")
    args = parser.parse_args()

    binaries = [("new", args.binary)] + ([("baseline", args.baseline)] if args.baseline else [])
    results = {name: [] for name, _ in binaries}
    with tempfile.TemporaryDirectory() as scratch:
        for i in range(args.runs):
            for name, binary in binaries if i % 2 == 0 else reversed(binaries):
                figures = run_once(binary, args, scratch, f"{name}{i}")
                results[name].append(figures)
                shown = ", ".join(f"{k} {v:.2f}" for k, v in figures.items() if k != "race")
                print(f"{name:8} run {i}: {shown}; {figures['race']}", flush=True)
    load = os.getloadavg()
    print(f"load average at the end: {load[0]:.1f} {load[1]:.1f} {load[2]:.1f}")
    medians = {}
    for name, runs in results.items():
        medians[name] = {k: statistics.median(r[k] for r in runs) for k in runs[0] if k != "race"}
        shown = ", ".join(f"{k} {v:.2f}" for k, v in medians[name].items())
        print(f"{name:8} median: {shown}")
    if args.baseline:
        for key in medians["new"]:
            if key != "play_s" and medians["baseline"][key] > 0:
                print(f"new / baseline, {key}: {medians['new'][key] / medians['baseline'][key]:.3f}")


if __name__ == "__main__":
    main()
