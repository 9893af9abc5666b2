#!/usr/bin/env python3
"""Writes the mixed race demo: first-generation opponents (Enemy on a navigation agent) racing
beside the second generation on a short course.

- content/prefabs/legacy-enemy.prefab.json: the first-generation opponent: capsule, kinematic
  body, navigation agent and Enemy; the racer-legacy model (random skin, get-up relay); the
  second-generation opponent's ragdoll under a puppet, with RagdollBody.
- content/scenes/demo/mixed-race.scene.json: a level built with build_courses.py's pieces (start
  gate, UI, finish, second-generation player and opponents) plus first-generation opponents.

Run from anywhere: python3 tools/course-builder/build_mixed_demo.py. Standard library only.
"""
import copy
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import build_courses as courses  # noqa: E402

CONTENT = os.path.join(courses.ROOT, "content")
ref = courses.ref


def write(path, data):
    with open(os.path.join(CONTENT, path), "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def legacy_enemy():
    with open(os.path.join(CONTENT, "prefabs", "opponent.prefab.json")) as f:
        opponent = json.load(f)["object"]
    ragdoll = copy.deepcopy(next(c for c in opponent["children"] if c.get("id") == "ragdoll"))
    ragdoll["components"].append({"type": "RagdollBody", "fields": {"_ragdollRoot": ref("rdHips")}})
    return {"object": {
        "id": "enemy", "name": "LegacyEnemy", "layer": "Enemy",
        "components": [
            {"type": "engine.CapsuleCollider", "fields": {"_radius": 0.3, "_height": 1.6, "_center": [0, 0.8, 0]}},
            {"type": "engine.Rigidbody", "fields": {"_mass": 60, "_isKinematic": True, "_useGravity": False}},
            {"type": "engine.NavMeshAgent", "fields": {"_speed": 5.2, "_acceleration": 20, "_angularSpeed": 540,
                                                       "_stoppingDistance": 0.5, "_radius": 0.4, "_height": 1.8}},
            {"type": "Enemy", "fields": {
                "_ragdollBody": ref("ragdoll"), "_animator": ref("model"), "_runIndex": 0, "_getUpIndex": 0,
                "_delayTime": 2, "_animationEventListener": ref("model"), "_immortalityTime": 3,
                "_avatarTransform": ref("model"), "_finishTargetRange": {"_x": -2, "_y": 2}}},
        ],
        "children": [{"prefab": "prefabs/racer-legacy.prefab.json", "id": "model", "name": "Racer"}, ragdoll]}}


def course(c):
    """A short meadow: blocks to steer round, bumpers, a ramp."""
    c.gear(5, z=2)
    c.straight(22)
    for x, z in ((0, 12), (2.2, 18)):
        c.block(x, z)
    c.straight(12)
    c.bumper(-2, c.z - 8)
    c.bumper(2.2, c.z - 3)
    c.ramp(10, 1.5)
    c.straight(14)
    c.ramp(10, -1.5)
    c.straight(16)


# First-generation grid: the free places of the second generation's start grid.
LEGACY_GRID = [(-4, -0.5), (0, -2), (-2, -3.5), (2, -3.5)]


def legacy_racers():
    return [{"prefab": "prefabs/legacy-enemy.prefab.json", "id": f"legacy{n}", "name": f"LegacyEnemy{n}",
             "position": [x, 0.05, z], "overrides": {"Enemy": {"_finish": ref("finish")}}}
            for n, (x, z) in enumerate(LEGACY_GRID)]


def scene():
    c = courses.Course()
    course(c)
    tail = courses.finish_objects(c)
    objects = courses.ui_objects(1, 50) + courses.start_objects() + c.objects + [courses.navigation(c)]
    objects += courses.hazard_objects(c) + tail + courses.racers(3) + legacy_racers()
    return {"objects": objects}


def main():
    write("prefabs/legacy-enemy.prefab.json", legacy_enemy())
    write("scenes/demo/mixed-race.scene.json", scene())
    print("wrote legacy-enemy.prefab.json and scenes/demo/mixed-race.scene.json")


if __name__ == "__main__":
    main()
