#!/usr/bin/env python3
"""Level 1-1 in the page in real time, played through real DevTools touch events.

The game's own driver decides (the page's `advise` parameter: it watches the race and says which
finger goes down, moves or lifts where), and this test delivers each frame's touches as real touch
events, one animation frame after another, on the page's wall clock. It wins at least as many of
three seeds as the headless desktop run does.

    python3 tests/web/realtime_race_test.py build/web/app --desktop build/dev/app/knockabout
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser_test import Server, open_game  # noqa: E402
from webdriver import Browser  # noqa: E402

SEEDS = (1, 2, 3)
# Wall seconds a race may take to be decided (1-1 takes about 32 s of game time after the start).
RACE_LIMIT = 150

TAKE_ADVICE = "const a = window.knockaboutAdvice || []; window.knockaboutAdvice = []; return a;"
NEXT_FRAME = "return new Promise((done) => requestAnimationFrame(() => done(0)));"


def headless_result(program, seed):
    with tempfile.TemporaryDirectory() as data:
        report = os.path.join(data, "report.json")
        subprocess.run([program, "--headless", "--autoplay", "--races", "1", "--level", "0", "--seed", str(seed),
                        "--no-analytics", "--data-dir", data, "--report", report],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=600)
        return json.load(open(report))[0]["result"]


def play(browser, server, seed):
    """One race of 1-1 in the page, the driver's touches played as real ones; its result."""
    open_game(browser, server.url + f"?advise&level=0&seed={seed}&no-analytics")
    down = {}  # finger -> (x, y) of the fingers on the screen
    started = time.monotonic()
    while time.monotonic() - started < RACE_LIMIT:
        advice = browser.run(TAKE_ADVICE)
        # The touches of one game frame go together, each frame's in an animation frame of its own,
        # so that a lift and the next press of a double tap land as they were meant to.
        frames = sorted({a["frame"] for a in advice})
        for frame in frames:
            for a in (a for a in advice if a["frame"] == frame):
                finger = int(a["finger"])
                if a["kind"] == "up":
                    down.pop(finger, None)
                    kind = "touchEnd"
                else:
                    kind = "touchStart" if a["kind"] == "down" and finger not in down else "touchMove"
                    down[finger] = (a["x"], a["y"])
                browser.touch(kind, [(f, x, y) for f, (x, y) in down.items()])
            browser.run(NEXT_FRAME)
        if not frames:
            browser.run(NEXT_FRAME)
        text = browser.run("return window.knockabout.report();")
        races = json.loads(text) if text else []
        if races:
            print(f"seed {seed}: {races[0]}", flush=True)
            return races[0]["result"]
    raise AssertionError(f"seed {seed}: no race decided within {RACE_LIMIT} s")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--desktop", required=True)
    args = parser.parse_args()
    expected = {seed: headless_result(args.desktop, seed) for seed in SEEDS}
    server = Server(args.build)
    played = {}
    try:
        with tempfile.TemporaryDirectory() as profile, Browser(profile) as browser:
            browser.devtools("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
            for seed in SEEDS:
                begun = time.monotonic()
                played[seed] = play(browser, server, seed)
                print(f"seed {seed}: page {played[seed]} in {time.monotonic() - begun:.0f} s of wall time, "
                      f"headless {expected[seed]}", flush=True)
    finally:
        server.close()
    wins = sum(r == "win" for r in played.values())
    headless_wins = sum(r == "win" for r in expected.values())
    if wins < headless_wins:
        print(f"FAIL the real-time touch race won {wins} of {len(SEEDS)}, headless {headless_wins}")
        return 1
    print(f"ok   the real-time touch race won {wins} of {len(SEEDS)} (headless {headless_wins})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
