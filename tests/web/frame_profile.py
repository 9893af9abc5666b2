#!/usr/bin/env python3
"""Where the web build's frames go: a sampled CPU profile of a seeded autoplay run in headless
Chromium, taken through the DevTools protocol, summed by function.

  tests/web/frame_profile.py BUILD_DIR [--seconds 8] [--top 40] [--under NAME ...] [--callers NAME ...] [--within NAME ...]

BUILD_DIR is a web build's app folder. Function names need a build linked with names kept
(`-D KNOCKABOUT_WEB_PROFILING=ON` on the web preset); without them the wasm functions show as
numbers. Prints the functions with the most time of their own, and with --under the time spent
inside each function whose name contains NAME (itself and all it calls), as a share of the
samples taken while the game ran; with --callers NAME, who calls functions named like NAME; with --within NAME,
what they call.
"""
import argparse
import collections
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser_test import Server, open_game  # noqa: E402
from webdriver import Browser  # noqa: E402

SAMPLING_US = 100


def profile_run(browser, server, seconds):
    """The profile of `seconds` wall seconds of a bounded autoplay run, from its first level on."""
    open_game(browser, server.url + "?autoplay&seconds=600&seed=3&level=0&no-analytics")
    time.sleep(1)  # past the level load
    browser.devtools("Profiler.enable", {})
    browser.devtools("Profiler.setSamplingInterval", {"interval": SAMPLING_US})
    browser.devtools("Profiler.start", {})
    time.sleep(seconds)
    return browser.devtools("Profiler.stop", {})["profile"]


def summarise(profile, top, under, callers, within):
    nodes = {node["id"]: node for node in profile["nodes"]}
    parent = {child: node["id"] for node in profile["nodes"] for child in node.get("children", [])}
    name = {i: n["callFrame"]["functionName"] or "(anonymous)" for i, n in nodes.items()}
    counts = collections.Counter(profile["samples"])
    idle = {"(idle)", "(program)", "(garbage collector)"}
    busy = sum(c for i, c in counts.items() if name[i] not in idle) or 1

    own = collections.Counter()
    for i, c in counts.items():
        own[name[i]] += c
    print(f"{busy} busy samples of {SAMPLING_US} us; most time of their own:")
    for fn, c in own.most_common(top):
        print(f"  {100 * c / busy:5.1f}%  {fn[:150]}")

    for pattern in under:
        inside = collections.Counter()
        for i, c in counts.items():
            seen, at = set(), i
            while at is not None:  # each enclosing function matching once per sample
                if pattern in name[at] and name[at] not in seen:
                    seen.add(name[at])
                    inside[name[at]] += c
                at = parent.get(at)
        print(f"inside functions named like '{pattern}':")
        for fn, c in inside.most_common(top):
            print(f"  {100 * c / busy:5.1f}%  {fn[:150]}")

    for pattern in within:
        by = collections.Counter()
        for i, c in counts.items():
            path, at = [], i
            while at is not None:
                path.append(at)
                at = parent.get(at)
            path.reverse()  # outermost first
            for depth, node in enumerate(path):
                if pattern in name[node]:
                    child = path[depth + 1] if depth + 1 < len(path) else None
                    by[name[child] if child is not None else "(itself)"] += c
                    break
        print(f"what functions named like '{pattern}' call (outermost call, inclusive):")
        for fn, c in by.most_common(top):
            print(f"  {100 * c / busy:5.1f}%  {fn[:150]}")

    for pattern in callers:
        by = collections.Counter()
        for i, c in counts.items():
            at = i
            while at is not None and pattern not in name[at]:
                at = parent.get(at)
            if at is not None:  # the nearest enclosing function that is not the one asked about
                up = parent.get(at)
                while up is not None and pattern in name[up]:
                    up = parent.get(up)
                by[name[up] if up is not None else "(root)"] += c
        print(f"callers of functions named like '{pattern}':")
        for fn, c in by.most_common(top):
            print(f"  {100 * c / busy:5.1f}%  {fn[:150]}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--seconds", type=float, default=8)
    parser.add_argument("--top", type=int, default=40)
    parser.add_argument("--under", action="append", default=[])
    parser.add_argument("--callers", action="append", default=[])
    parser.add_argument("--within", action="append", default=[])
    parser.add_argument("--sound-suspended", action="store_true", help="as before a player's first tap")
    args = parser.parse_args()
    server = Server(args.build)
    try:
        with tempfile.TemporaryDirectory() as profile_dir, Browser(profile_dir, sound_running=not args.sound_suspended) as browser:
            summarise(profile_run(browser, server, args.seconds), args.top, args.under, args.callers, args.within)
    finally:
        server.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
