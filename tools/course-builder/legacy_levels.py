#!/usr/bin/env python3
"""The first generation of characters on the courses: prefabs, and functions that turn a level's
scene (the {"objects": [...]} dict build_courses.py writes) into one where they race.

- with_first_gen_opponents(scene, n): adds n first-generation opponents (Enemy on a navigation
  agent) on the start places no racer stands on, heading for the scene's finish.
- with_first_gen_player(scene): the player becomes the first-generation Player (PlayerMove on a
  character controller, StickInput reading the race UI's VariableJoystick and double taps). The
  new player keeps the id "player" and its child "Body", so every reference to "player/Body"
  (camera, outcome, marker, hints) still holds.
- with_discarding_sweepers(scene): every sweeper also throws first-generation characters off with
  DiscardingCharacter.
- first_gen_level(scene, opponents): all three; course_scene(plan, opponents) puts a scene
  together from a course plan as build_courses.py does.

The prefabs they use are written by write_prefabs(); running this file writes them and the demo
scene scenes/demo/legacy-player-race.scene.json. Standard library only.
"""
import copy
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import build_courses as courses  # noqa: E402

CONTENT = os.path.join(courses.ROOT, "content")
ref = courses.ref

ENEMY_PREFAB = "prefabs/legacy-enemy.prefab.json"
PLAYER_PREFAB = "prefabs/legacy-player.prefab.json"
RACE_UI_PREFAB = "prefabs/ui/legacy-race-ui.prefab.json"
SWEEPER_PREFAB = courses.COURSE + "sweeper.prefab.json"
DISCARDING_SWEEPER_PREFAB = courses.COURSE + "sweeper-discarding.prefab.json"

# Places on the start platform (14 x 12 m around the origin) a racer may start from, the front
# first; racers are placed on those no other racer of the scene stands on.
START_PLACES = courses.GRID + [(4, -5), (-4, -5), (-1.1, -5), (6, 1), (-6, 1), (6, -3.5), (-6, -3.5)]
RACER_PREFABS = ("prefabs/player.prefab.json", "prefabs/opponent.prefab.json")


def read(path):
    with open(os.path.join(CONTENT, path)) as f:
        return json.load(f)


def write(path, data, indent=1):
    with open(os.path.join(CONTENT, path), "w") as f:
        json.dump(data, f, indent=indent)
        f.write("\n")


def components(node):
    """Every component dict in an object tree of a prefab."""
    for component in node.get("components", []):
        yield component
    for child in node.get("children", []):
        yield from components(child)


def legacy_ragdoll():
    """The second-generation opponent's ragdoll under its puppet (its references stay inside the
    ragdoll and to the sibling "model"), thrown by RagdollBody."""
    opponent = read("prefabs/opponent.prefab.json")["object"]
    ragdoll = copy.deepcopy(next(c for c in opponent["children"] if c.get("id") == "ragdoll"))
    ragdoll["components"].append({"type": "RagdollBody", "fields": {"_ragdollRoot": ref("rdHips")}})
    # First-generation characters do not rest (see docs/decisions.md): a legacy opponent thrown
    # from rest got up below the floor.
    for component in components(ragdoll):
        if component["type"] == "engine.PuppetController":
            component["fields"].pop("_restWhenClear", None)
    return ragdoll


def character_fields(delay=2, immortality=3):
    return {"_ragdollBody": ref("ragdoll"), "_animator": ref("model"), "_runIndex": 0, "_getUpIndex": 0,
            "_delayTime": delay, "_animationEventListener": ref("model"), "_immortalityTime": immortality,
            "_avatarTransform": ref("model")}


def legacy_enemy():
    return {"object": {
        "id": "enemy", "name": "LegacyEnemy", "layer": "Enemy",
        "components": [
            {"type": "engine.CapsuleCollider", "fields": {"_radius": 0.3, "_height": 1.6, "_center": [0, 0.8, 0]}},
            {"type": "engine.Rigidbody", "fields": {"_mass": 60, "_isKinematic": True, "_useGravity": False}},
            {"type": "engine.NavMeshAgent", "fields": {"_speed": 5.2, "_acceleration": 20, "_angularSpeed": 540,
                                                       "_stoppingDistance": 0.5, "_radius": 0.4, "_height": 1.8}},
            {"type": "Enemy", "fields": {**character_fields(), "_finishTargetRange": {"_x": -2, "_y": 2}}},
        ],
        "children": [{"prefab": "prefabs/racer-legacy.prefab.json", "id": "model", "name": "Racer"},
                     legacy_ragdoll()]}}


def legacy_player():
    """The first-generation player: a root holding "Body", the runner (character controller with
    its capsule above the feet, Player, PlayerMove, StickInput and the adapter that drives the
    runner from it), with the model wearing the shop's skin, its ground probe and its ragdoll."""
    body = {
        "id": "body", "name": "Body", "layer": "Player",
        "components": [
            {"type": "engine.CharacterController", "fields": {
                "_height": 1.6, "_radius": 0.3, "_center": [0, 0.8, 0], "_stepOffset": 0.3, "_slopeLimit": 45}},
            {"type": "Player", "fields": {**character_fields(), "_isTest": False}},
            {"type": "PlayerMove", "fields": {
                "_groundCheck": ref("body/GroundCheck"), "_groundDistance": 0.25, "_groundMask": ["Ground"],
                "_speed": 5, "_avatarTransform": ref("model"), "_maxRotationRadius": 30,
                "_defaultSpeed": [0, 0, 7], "_jumpHeight": 1.2}},
            {"type": "StickInput", "fields": {"_variableJoystick": None, "_isPlayer": True}},
            {"type": "StickInputToPlayerMove"},
        ],
        "children": [{"name": "GroundCheck", "position": [0, 0.1, 0]},
                     {"prefab": "prefabs/racer-legacy-player.prefab.json", "id": "model", "name": "Racer"},
                     legacy_ragdoll()]}
    highlight, ring = player_highlight()
    return {"object": {"id": "character", "name": "LegacyPlayer", "components": [highlight],
                       "children": [body, ring]}}


def player_highlight():
    """The second-generation player's see-through look and ground ring (its PlayerHighlight and the
    ring object), which find the rig by the same names ("model", "model/Hips", "ring")."""
    player = read("prefabs/player.prefab.json")["object"]
    highlight = next(c for c in player["components"] if c["type"] == "Rework.PlayerHighlight")
    ring = next(c for c in player["children"] if c.get("id") == "ring")
    return copy.deepcopy(highlight), copy.deepcopy(ring)


def legacy_race_ui():
    """The race UI with a VariableJoystick in place of the floating one (StickInput reads that
    kind and switches it to floating itself)."""
    ui = copy.deepcopy(read("prefabs/ui/race-ui.prefab.json"))
    area = next(c for c in ui["object"]["children"] if c.get("name") == "JoystickArea")
    stick = next(c for c in area["components"] if c["type"] == "FloatingJoystick")
    stick["type"] = "VariableJoystick"
    stick["fields"]["joystickType"] = "Floating"
    return ui


def discarding_sweeper():
    """The sweeper whose arm throws first-generation characters by how fast it meets them; its
    punch still knocks the second generation over (and comes second for the first, which the
    throw has made immune)."""
    sweeper = copy.deepcopy(read(SWEEPER_PREFAB))
    arm = next(c for c in sweeper["object"]["children"] if c.get("name") == "Arm")
    at = next(i for i, c in enumerate(arm["components"]) if c["type"] == "ObstacleDamager")
    arm["components"].insert(at, {"type": "DiscardingCharacter", "fields": {"_minForce": 5}})
    return sweeper


def write_prefabs():
    write(ENEMY_PREFAB, legacy_enemy())
    write(PLAYER_PREFAB, legacy_player())
    write(RACE_UI_PREFAB, legacy_race_ui(), indent=2)  # as build_ui.py, which lays it out after
    write(DISCARDING_SWEEPER_PREFAB, discarding_sweeper())


# Scene transforms ---------------------------------------------------------------------------

def _objects(scene):
    return scene["objects"]


def _index(scene, object_id):
    for i, obj in enumerate(_objects(scene)):
        if obj.get("id") == object_id:
            return i
    raise ValueError(f"the scene has no object with id {object_id!r}")


def free_start_places(scene):
    """The start places no racer of `scene` stands on (within a metre), in START_PLACES order."""
    taken = [o["position"] for o in _objects(scene)
             if o.get("prefab") in RACER_PREFABS + (ENEMY_PREFAB, PLAYER_PREFAB) and "position" in o]
    return [(x, z) for x, z in START_PLACES
            if all((x - p[0]) ** 2 + (z - p[2]) ** 2 > 1.0 for p in taken)]


def with_first_gen_opponents(scene, n, grid=None):
    """Adds `n` first-generation opponents (ids legacy0, legacy1, ...) heading for the scene's
    finish, on `grid` (x, z places) or by default on the start places left free."""
    places = grid if grid is not None else free_start_places(scene)
    if n > len(places):
        raise ValueError(f"{n} first-generation opponents but {len(places)} free start places")
    start = sum(1 for o in _objects(scene) if o.get("prefab") == ENEMY_PREFAB)
    for k in range(n):
        x, z = places[k]
        number = start + k
        _objects(scene).append({
            "prefab": ENEMY_PREFAB, "id": f"legacy{number}", "name": f"LegacyEnemy{number}",
            "position": [x, 0.05, z], "overrides": {"Enemy": {"_finish": ref("finish")}}})
    return scene


def with_first_gen_player(scene):
    """Replaces the second-generation player (id "player") with the first-generation one at the
    same place, and the race UI with the one whose joystick StickInput reads."""
    objects = _objects(scene)
    at = _index(scene, "player")
    old = objects[at]
    objects[at] = {"prefab": PLAYER_PREFAB, "id": "player", "name": old.get("name", "Player"),
                   "position": old.get("position", [0, 0.05, 1]),
                   "overrides": {"Body:StickInput": {"_variableJoystick": ref("raceUI/JoystickArea")}}}
    objects[_index(scene, "raceUI")]["prefab"] = RACE_UI_PREFAB
    return scene


def with_discarding_sweepers(scene):
    """Every sweeper of the scene becomes one that also throws first-generation characters."""
    for obj in _objects(scene):
        if obj.get("prefab") == SWEEPER_PREFAB:
            obj["prefab"] = DISCARDING_SWEEPER_PREFAB
    return scene


def first_gen_level(scene, opponents=0):
    """The whole change for a level whose player is of the first generation, racing the level's
    second-generation opponents plus `opponents` first-generation ones."""
    return with_discarding_sweepers(with_first_gen_opponents(with_first_gen_player(scene), opponents))


# The demo ------------------------------------------------------------------------------------

def demo_course(c):
    """A short meadow for the first-generation runner: blocks, a bumper, a gap to jump, a cannon
    and a sweeper."""
    c.gear(5.5, z=2)
    c.straight(22)
    c.block(0, 12)
    c.block(2.4, 18)
    c.straight(10)
    c.gap(2.5)
    c.straight(18)
    c.cannon(1, c.z - 16)
    c.sweeper(c.z - 9, speed=90)
    c.straight(12)
    c.bumper(-2, c.z - 6)


def course_scene(plan, opponents, number=1, coins=50):
    """The scene dict of a level laid out by `plan` with `opponents` of the second generation, put
    together from build_courses.py's pieces as it puts a level together (no music)."""
    c = courses.Course()
    plan(c)
    tail = courses.finish_objects(c)
    objects = courses.ui_objects(number, coins) + courses.start_objects() + c.objects + [courses.navigation(c)]
    objects += courses.hazard_objects(c) + tail + courses.racers(opponents)
    return {"objects": objects}


def demo_scene():
    return first_gen_level(course_scene(demo_course, 4), opponents=1)


def main():
    write_prefabs()
    write("scenes/demo/legacy-player-race.scene.json", demo_scene())
    print("wrote the first-generation prefabs and scenes/demo/legacy-player-race.scene.json")


if __name__ == "__main__":
    main()
