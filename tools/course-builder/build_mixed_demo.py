#!/usr/bin/env python3
"""Writes the mixed race demo content/scenes/demo/mixed-race.scene.json: first-generation opponents
(Enemy on a navigation agent) racing beside the second generation on a short course, over a
sweeper that throws the first generation off with DiscardingCharacter. The first-generation
prefabs and scene transforms come from legacy_levels.py.

Run from anywhere: python3 tools/course-builder/build_mixed_demo.py. Standard library only.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import legacy_levels as legacy  # noqa: E402


def course(c):
    """A short meadow: blocks to steer round, bumpers, a ramp up to a sweeper and down again."""
    c.gear(5, z=2)
    c.straight(22)
    for x, z in ((0, 12), (2.2, 18)):
        c.block(x, z)
    c.straight(12)
    c.bumper(-2, c.z - 8)
    c.bumper(2.2, c.z - 3)
    c.ramp(10, 1.5)
    c.straight(14)
    c.sweeper(c.z - 7, speed=90)
    c.ramp(10, -1.5)
    c.straight(16)


def scene():
    return legacy.with_discarding_sweepers(legacy.with_first_gen_opponents(legacy.course_scene(course, 3), 4))


def main():
    legacy.write_prefabs()
    legacy.write("scenes/demo/mixed-race.scene.json", scene())
    print("wrote the first-generation prefabs and scenes/demo/mixed-race.scene.json")


if __name__ == "__main__":
    main()
