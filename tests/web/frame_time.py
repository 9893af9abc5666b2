#!/usr/bin/env python3
"""The race frame time of the web build in headless Chromium against the desktop program's, on
the same seeded autoplay run.

  tests/web/frame_time.py BUILD_DIR [KNOCKABOUT] [--seconds 40] [--seed 3] [--runs 3] [--sound-suspended]

BUILD_DIR is the web build's packaged page (build/web/site), KNOCKABOUT a desktop program (a release
build for a fair figure). Both play level 0 with the same seed, headless on the desktop and as a
bounded page run in the browser, and record every frame's times (--frame-stats). A frame's cost
here is its time without drawing: the desktop run draws nothing, and the page draws only the last
stepped frame of each animation frame with software WebGL, which no desktop figure matches. The
frames of the level load and the few after it are left out. Prints the median and mean per run
(with each section's mean) and the ratio of the runs' median means: the mean, because the
browser's clock ticks in 100 us steps, which a median of sub-millisecond frames cannot hide.
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser_test import Server, open_game  # noqa: E402
from webdriver import Browser  # noqa: E402

# Frames left out at the start: the level load and the frames just after it.
SKIP_FRAMES = 30


def race_frame_costs(stats):
    """Microseconds per recorded frame without the render section, and the mean of each section
    over those frames."""
    columns, rows = stats["columns"], stats["perFrame"][SKIP_FRAMES:]
    total, render = columns.index("total_us"), columns.index("render_us")
    sections = {name[:-3]: statistics.fmean(row[i] for row in rows) for i, name in enumerate(columns)
                if i not in (total, render)}
    return [row[total] - row[render] for row in rows], sections


def desktop_run(program, seconds, seed):
    with tempfile.TemporaryDirectory() as data:
        path = os.path.join(data, "frames.json")
        subprocess.run([program, "--headless", "--autoplay", "--level", "0", "--seconds", str(seconds), "--seed",
                        str(seed), "--no-analytics", "--data-dir", data, "--frame-stats", path],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=600)
        return race_frame_costs(json.load(open(path)))


def web_run(browser, server, seconds, seed):
    open_game(browser, server.url + f"?autoplay&seconds={seconds}&seed={seed}&level=0&no-analytics&frame-stats")
    browser.wait_for("window.knockabout.ended !== null", 600, "the end of the autoplay run")
    assert browser.run("return window.knockabout.ended;") == 0, "the autoplay run failed"
    return race_frame_costs(json.loads(browser.run("return window.knockabout.frameStats();")))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("desktop", nargs="?", help="without it only the page is measured")
    parser.add_argument("--seconds", type=int, default=40)
    parser.add_argument("--seed", type=int, default=3)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--sound-suspended", action="store_true")
    args = parser.parse_args()

    means = {"desktop": [], "web": []}

    def show(kind, run):
        costs, sections = run
        p50, mean = statistics.median(costs), statistics.fmean(costs)
        means[kind].append(mean)
        parts = ", ".join(f"{name} {value:.0f}" for name, value in sections.items())
        print(f"{kind:8} {len(costs)} frames, p50 {p50:.0f} us, mean {mean:.0f} us ({parts})", flush=True)

    server = Server(args.build)
    try:
        with tempfile.TemporaryDirectory() as profile, Browser(profile, sound_running=not args.sound_suspended) as browser:
            for _ in range(args.runs):  # alternated, so a change of the machine's load hits both
                if args.desktop:
                    show("desktop", desktop_run(args.desktop, args.seconds, args.seed))
                show("web", web_run(browser, server, args.seconds, args.seed))
    finally:
        server.close()
    web = statistics.median(means["web"])
    if not args.desktop:
        print(f"median of the runs' means: web {web:.0f} us")
        return 0
    desktop = statistics.median(means["desktop"])
    print(f"median of the runs' means: desktop {desktop:.0f} us, web {web:.0f} us, web / desktop {web / desktop:.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
