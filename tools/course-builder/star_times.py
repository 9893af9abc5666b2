#!/usr/bin/env python3
"""Writes content/Resources/StarTimes.asset.json, the race times per level that earn the second and
the third star, from a balance report of the good driver (knockabout --balance --skill 0.8):

    python3 tools/course-builder/star_times.py balance/balance.json

A race's time is set by the course and by knock-downs far more than by steering: the driver runs
at one speed, and each knock-down costs about three seconds. So the third star asks for a clean
run at the good driver's pace (its median winning time and half a second), the second allows one
knock-down (four seconds more), and any win earns the first. Needs only the standard library.
"""
import json
import math
import os
import statistics
import sys

from build_courses import ROOT

CLEAN_SLACK = 0.5
KNOCK_DOWN = 3.5


def up(seconds):
    """Rounded up to a tenth of a second, as the screens show times."""
    return math.ceil(seconds * 10 - 1e-9) / 10


def star_times(report):
    wins = {}
    for race in report["races"]:
        if race.get("result") == "win":
            wins.setdefault(race["level"], []).append(race["time"])
    levels = []
    for level in range(len(report["levels"])):
        if level not in wins:
            sys.exit(f"level {level + 1} was never won in the report: no star times for it")
        pace = statistics.median(wins[level])
        levels.append({"twoStars": up(pace + CLEAN_SLACK + KNOCK_DOWN), "threeStars": up(pace + CLEAN_SLACK)})
    return levels


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    with open(sys.argv[1]) as f:
        levels = star_times(json.load(f))
    path = os.path.join(ROOT, "content", "Resources", "StarTimes.asset.json")
    with open(path, "w") as f:
        json.dump({"type": "StarTimes", "fields": {"levels": levels}}, f, indent=1)
        f.write("\n")
    print(f"{path}: {len(levels)} levels")
