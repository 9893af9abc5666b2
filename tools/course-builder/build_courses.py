#!/usr/bin/env python3
"""Writes the race levels (content/scenes/levels/levelN.scene.json) from the course plans below.

A plan is a list of track pieces laid end to end towards +Z. The builder places the piece prefabs
of content/prefabs/course, links gaps for the opponents' navigation, and adds what every level has:
the start gate with its UI, the race UI, the end screens, the finish, the fall volume, the camera,
the race outcome wiring, the player and the opponents.

Run from anywhere: python3 tools/course-builder/build_courses.py. Needs only the standard library.
The written scenes are committed; edit the plans here, not the scenes.
"""
import json
import math
import os
import subprocess

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
LEVELS = os.path.join(ROOT, "content", "scenes", "levels")
COURSE = "prefabs/course/"
TRACK_WIDTH = 8.0
SHOP_SCENE = "scenes/shop.scene.json"


def ref(path, component=None):
    value = {"ref": path}
    if component:
        value["component"] = component
    return value


def rounded(values):
    return [round(v, 3) for v in values]


class Course:
    """Lays pieces along the track; (x, top, z) is where the next piece starts."""

    def __init__(self):
        self.objects = []
        self.links = []
        self.cannons = []
        self.gear_zones = []
        self.x, self.top, self.z = 0.0, 0.0, 6.0
        self.lowest = 0.0
        self.counts = {}

    def _id(self, kind):
        n = self.counts.get(kind, 0)
        self.counts[kind] = n + 1
        return f"{kind}{n}"

    def place(self, prefab, kind, position, scale=None, rotation=None, overrides=None, name=None):
        obj = {"prefab": COURSE + prefab + ".prefab.json", "id": self._id(kind)}
        if name:
            obj["name"] = name
        obj["position"] = rounded(position)
        if rotation:
            obj["rotation"] = rounded(rotation)
        if scale:
            obj["scale"] = rounded(scale)
        if overrides:
            obj["overrides"] = overrides
        self.objects.append(obj)
        return obj["id"]

    # Track pieces -------------------------------------------------------------------------

    def deck(self, prefab, kind, length, width=TRACK_WIDTH, thickness=1.0, dx=0.0):
        centre_x = self.x + dx / 2
        self.place(prefab, kind, [centre_x, self.top - thickness / 2, self.z + length / 2],
                   scale=[width + abs(dx), thickness, length])
        start = self.z
        self.z += length
        self.x += dx
        return start

    def straight(self, length):
        return self.deck("straight", "straight", length)

    def conveyor(self, length):
        return self.deck("conveyor", "conveyor", length)

    def bridge(self, length, width=2.4):
        return self.deck("narrow-bridge", "bridge", length, width=width, thickness=0.6)

    def turn(self, dx, length=8.0):
        """Shifts the track sideways by dx over a deck wide enough for both lanes."""
        return self.deck("turn", "turn", length, dx=dx)

    def ramp(self, length, rise):
        angle = math.atan2(rise, length)
        slope = math.hypot(length, rise) + 0.3  # overlaps the decks at both ends
        mid_z, mid_y = self.z + length / 2, self.top + rise / 2
        half = 0.2
        self.place("ramp", "ramp", [self.x, mid_y - half * math.cos(angle), mid_z + half * math.sin(angle)],
                   scale=[TRACK_WIDTH, 2 * half, slope], rotation=[-math.degrees(angle), 0, 0])
        self.z += length
        self.top += rise
        self.lowest = min(self.lowest, self.top)

    def gap(self, length, drop=0.0):
        """An empty stretch: the player jumps it, the opponents take the links across it."""
        self.place("gap", "gap", [self.x, self.top, self.z],
                   overrides={
                       "Show:Rework.Environment.HintAnimationActivator":
                           {"_hintAnimator": ref("raceUI/JumpHint"), "_target": ref("player/Body")},
                       "Hide:Rework.Environment.HintAnimationDeactivator":
                           {"_hintAnimator": ref("raceUI/JumpHint"), "_target": ref("player/Body")},
                   })
        for lane in (-2.0, 0.0, 2.0):
            self.links.append({"start": rounded([self.x + lane, self.top, self.z - 0.6]),
                               "end": rounded([self.x + lane, self.top - drop, self.z + length + 0.6]),
                               "radius": 0.6, "bidirectional": False})
        self.z += length
        self.top -= drop
        self.lowest = min(self.lowest, self.top)

    # Things on the track ------------------------------------------------------------------

    def block(self, x, z, width=1.6):
        self.place("block", "block", [self.x + x, self.top + 0.6, z], scale=[width, 1.2, 1.2])

    def bumper(self, x, z, width=2.4):
        self.place("bumper-wall", "bumper", [self.x + x, self.top + 0.6, z], scale=[width, 1.2, 0.6])

    def sweeper(self, z, speed=110):
        overrides = None
        if speed != 110:
            overrides = {"Arm:engine.HingeJoint": {"_motorTargetVelocity": speed}}
        self.place("sweeper", "sweeper", [self.x, self.top, z], overrides=overrides)

    def cannon(self, side, z):
        """A cannon on a stand beside the track (side -1 left, +1 right), aimed across it and
        a little back towards the oncoming racers."""
        stand_x = self.x + side * (TRACK_WIDTH / 2 + 1.5)
        self.place("straight", "stand", [stand_x, self.top - 0.5, z], scale=[3, 1, 3], name="CannonStand")
        yaw = -90 - 20 if side > 0 else 90 + 20
        self.cannons.append({"prefab": COURSE + "cannon.prefab.json", "id": self._id("cannon"),
                             "position": rounded([stand_x, self.top, z]), "rotation": [0, yaw, 0]})
        # Bombs that leave the track fall into a zone that removes them.
        self.place("destroyer-zone", "destroyer", [self.x - side * (TRACK_WIDTH / 2 + 4), self.top - 3, z],
                   scale=[6, 4, 24])

    def gear(self, speed, z=None):
        """Opponents that cross this line walk at `speed` metres per second from then on."""
        self.gear_zones.append((self.x, self.top, self.z if z is None else z, speed))


# Parts every level shares ---------------------------------------------------------------------

def shop_entry():
    """The way into the shop from the pre-race screen: the overrides that make the pre-race prefab's
    SHOP button call StoreOpener.IntoStore, and that opener. The button and the Coins balance beside
    it are laid out in prefabs/ui/pre-race-ui.prefab.json; the win screen's balance in
    prefabs/ui/end-screens.prefab.json."""
    overrides = {"ShopButton:engine.Button": {"_onClick": [
        {"target": ref("storeOpener", "StoreOpener"), "method": "IntoStore"}]}}
    opener = {"id": "storeOpener", "name": "StoreOpener", "components": [
        {"type": "StoreOpener", "fields": {"_shopScene": SHOP_SCENE}}]}
    return overrides, opener


def ui_objects(number, coins):
    """The start gate, the countdown after START, the canvases and the shop's entry; `number`: the level's caption
    number, `coins`: the win screen's reward."""
    shop_overrides, shop_opener = shop_entry()
    return [
        {"id": "startGame", "name": "StartGame", "components": [{"type": "StartGame", "fields": {
            "_closedUI": [ref("preRaceUI")], "_openedUI": [ref("raceUI")],
            "_startablesGameObjects": [ref("place"), ref("cannons")]}}]},
        {"prefab": "prefabs/ui/pre-race-ui.prefab.json", "id": "preRaceUI", "name": "PreRaceUI", "overrides": {
            "LevelPanel:LevelShow": {"_location": 1, "_level": number},
            "StartButton:engine.Button": {"_onClick": [
                {"target": ref("countdown", "RaceCountdown"), "method": "Begin"}]},
            **shop_overrides}},
        {"prefab": "prefabs/ui/countdown.prefab.json", "id": "countdown", "name": "Countdown", "overrides": {
            "RaceCountdown": {"_startGame": ref("startGame", "StartGame")}}},
        shop_opener,
        {"prefab": "prefabs/ui/race-ui.prefab.json", "id": "raceUI", "name": "RaceUI", "overrides": {
            "PlayerMarker:PlayerMarker": {"_target": ref("player/Body"), "_place": ref("place", "RunnerPlace")},
            "ProgressStrip:ProgressStrip": {"_place": ref("place", "RunnerPlace")}}},
        {"prefab": "prefabs/ui/end-screens.prefab.json", "id": "screens", "name": "EndScreens",
         "overrides": {"Win/Coins:EndScreenFillCoins": {"_coinsPerLevel": coins}}},
        {"prefab": "prefabs/ui/pause-menu.prefab.json", "id": "pauseMenu", "name": "PauseMenu"},
    ]


def start_objects():
    return [{"prefab": COURSE + "start-platform.prefab.json", "id": "startPlatform", "position": [0, -0.5, 0]}]


def finish_objects(course):
    finish_z = course.straight(20) + 6
    x, top = course.x, course.top
    return [
        {"prefab": COURSE + "finish-line.prefab.json", "id": "finish", "position": rounded([x, top + 1, finish_z])},
        {"prefab": COURSE + "finish-box.prefab.json", "id": "finishBox", "position": rounded([x, top, finish_z + 7])},
        {"prefab": COURSE + "fall-volume.prefab.json", "id": "fall",
         "position": rounded([0, course.lowest - 12, finish_z / 2])},
        {"id": "camera", "name": "LevelCamera", "position": [0, 7, -9], "rotation": [28, 0, 0], "components": [
            {"type": "engine.Camera", "fields": {"_fieldOfView": 60}},
            {"type": "engine.FollowCamera", "fields": {"_follow": ref("player/Body"), "_offset": [0, 7, -9],
                                                       "_damping": 0.25}},
            {"type": "engine.AudioListener"},
            {"type": "PreRaceCamera", "fields": {"_camera": ref("camera", "engine.FollowCamera"),
                                                 "_countdown": ref("countdown", "RaceCountdown"),
                                                 "_startGame": ref("startGame", "StartGame")}}]},
        {"id": "cameraTarget", "name": "FinishCameraTarget", "position": rounded([x, top + 1, finish_z + 2])},
        {"id": "effects", "name": "FinishEffects", "position": rounded([x, top, finish_z]), "components": [
            {"type": "FinishEffects", "fields": {"_effects": [ref("finish/Confetti")],
                                                 "_finishCameraTarget": ref("cameraTarget"),
                                                 "_virtualCamera": ref("camera")}}]},
        {"id": "place", "name": "RunnerPlace", "components": [
            {"type": "RunnerPlace", "fields": {"_placeText": ref("raceUI/PlaceLabel"), "_finish": ref("finish")}}]},
        {"id": "outcome", "name": "WinLoseSetup", "components": [{"type": "Rework.WinLoseSetup", "fields": {
            "_finishTrigger": ref("finish"), "_fallTrigger": ref("fall"), "_runnerPlace": ref("place"),
            "_finishScreen": ref("screens"), "_finishEffects": ref("effects"), "_player": ref("player/Body")}}]},
    ]


def navigation(course):
    return {"id": "navigation", "name": "Navigation", "components": [{"type": "engine.NavMeshSettings", "fields": {
        "_walkableLayers": ["Ground"], "_agentRadius": 0.5, "_agentHeight": 2, "_maxClimb": 0.4, "_maxSlope": 45,
        "_cellSize": 0.2, "_cellHeight": 0.1, "_offMeshLinks": course.links}}]}


def hazard_objects(course):
    objects = [{"id": "cannons", "name": "Cannons", "components": [{"type": "CannonActivator"}],
                "children": course.cannons}]
    if course.cannons:
        objects.append({"id": "fruits", "name": "FruitPrefabs", "components": [{"type": "FruitPrefabs", "fields": {
            "_initBomb": [{"asset": COURSE + f"fruit-{name}.prefab.json"} for name in ("apple", "orange", "melon")]}}]})
    for n, (x, top, z, speed) in enumerate(course.gear_zones):
        objects.append({"prefab": COURSE + "gear-zone.prefab.json", "id": f"gear{n}",
                        "position": rounded([x, top + 1, z]),
                        "overrides": {"Rework.GearChangingZone": {"_agentsSpeed": speed}}})
    return objects


# Start grid: the player in front, the opponents beside and behind him.
GRID = [(2, 1), (-2, 1), (4, -0.5), (-4, -0.5), (0, -2), (2, -3.5), (-2, -3.5)]


def racers(opponents):
    objects = [{"prefab": "prefabs/player.prefab.json", "id": "player", "name": "Player", "position": [0, 0.05, 1],
                "overrides": {"Body:Rework.PlayerSetup": {"_remappedJoystick": ref("raceUI/PlayerInput"),
                                                          "_startGame": ref("startGame"),
                                                          "_doubleTap": ref("raceUI/PlayerInput")}}}]
    for n in range(opponents):
        x, z = GRID[n]
        objects.append({"prefab": "prefabs/opponent.prefab.json", "id": f"opponent{n}", "name": f"Opponent{n}",
                        "position": [x, 0.05, z],
                        "overrides": {"Body:Rework.EnemySetup": {"_startGame": ref("startGame"),
                                                                 "_finishBox": ref("finishBox")}}})
    return objects


def music(world):
    return {"id": "music", "name": "Music", "components": [
        {"type": "Rework.LevelMusic", "fields": {"_music": f"sounds/music-{world}.wav"}}]}


def build(number, plan, opponents, coins):
    name = f"level{number}"
    course = Course()
    plan(course)
    tail = finish_objects(course)
    objects = ui_objects(number, coins) + [music(plan.__name__)] + start_objects() + course.objects
    objects += [navigation(course)]
    objects += hazard_objects(course) + tail + racers(opponents)
    path = os.path.join(LEVELS, name + ".scene.json")
    with open(path, "w") as f:
        json.dump({"objects": objects}, f, indent=1)
        f.write("\n")
    return course


def bake_navigation():
    """Writes every level's navigation mesh beside its scene with navmesh-baker, so the game reads it
    instead of building it at load. The baker is $KNOCKABOUT_NAVMESH_BAKER or the one of a build
    tree; without one the levels keep building their meshes at load (a stale file is never used:
    the game checks that it was baked from the course the scene holds)."""
    candidates = [os.environ.get("KNOCKABOUT_NAVMESH_BAKER", "")] + [
        os.path.join(ROOT, "build", tree, "tools", "navmesh-baker", "navmesh-baker")
        for tree in ("release", "dev", "bench")]
    baker = next((c for c in candidates if c and os.access(c, os.X_OK)), None)
    if baker is None:
        print("navmesh-baker not built: no navigation meshes baked")
        return
    scenes = sorted(f"scenes/levels/{name}" for name in os.listdir(LEVELS) if name.endswith(".scene.json"))
    subprocess.run([baker, os.path.join(ROOT, "content")] + scenes, check=True)


# The courses ----------------------------------------------------------------------------------

def meadow(c):
    """Level 1: wide and forgiving; blocks to steer round, a ramp, one short gap, bumpers."""
    c.gear(5, z=2)
    c.straight(24)
    for x, z in ((0, 12), (2.2, 19), (-2, 26)):
        c.block(x, z)
    c.straight(14)
    c.ramp(10, 1.5)
    c.straight(16)
    c.bumper(-2, c.z - 10)
    c.bumper(2.2, c.z - 4)
    c.ramp(10, -1.5)
    c.gear(5.5)
    c.turn(-6)
    c.straight(18)
    c.gap(2.5)
    c.straight(22)
    for x, z in ((-2.4, c.z - 16), (0.5, c.z - 10), (2.4, c.z - 4)):
        c.block(x, z)
    c.turn(6)
    c.gear(6)
    c.straight(26)
    for x, z in ((-2.5, c.z - 18), (2.5, c.z - 18), (0, c.z - 8)):
        c.bumper(x, z, width=2)
    c.ramp(8, 1)
    c.straight(14)
    c.ramp(8, -1)
    c.straight(30)
    for x, z in ((-2, c.z - 24), (2, c.z - 17), (-2, c.z - 10)):
        c.block(x, z, width=3)
    c.straight(20)
    c.bumper(0, c.z - 10, width=3)
    c.straight(12)


def orchard(c):
    """Level 2: cannons across a long straight, a conveyor, a narrow bridge, a sweeper, two gaps."""
    c.gear(6, z=2)
    c.straight(20)
    c.block(-2, 12)
    c.block(2, 17)
    c.straight(30)
    c.cannon(1, c.z - 22)
    c.cannon(-1, c.z - 8)
    c.gear(6)
    c.conveyor(18)
    c.gap(2.5)
    c.straight(20)
    c.sweeper(c.z - 10)
    c.turn(5)
    c.gear(5)
    c.bridge(16)
    c.straight(14)
    c.ramp(10, 2)
    c.straight(12)
    c.gap(3)
    c.gear(6.5)
    c.straight(24)
    for x, z in ((-2.2, c.z - 18), (2.2, c.z - 18), (0, c.z - 10), (-2.5, c.z - 4), (2.5, c.z - 4)):
        c.bumper(x, z, width=1.8)
    c.ramp(10, -2)
    c.straight(30)
    c.cannon(-1, c.z - 20)
    c.sweeper(c.z - 8, speed=-100)
    c.straight(14)


def volcano(c):
    """Level 3: fast opponents, two sweepers, cannons on both sides, narrow bridges, three gaps."""
    c.gear(7, z=2)
    c.straight(18)
    c.block(0, 14, width=2.4)
    c.straight(24)
    c.sweeper(c.z - 12, speed=130)
    c.gap(3)
    c.gear(7.5)
    c.straight(26)
    c.cannon(1, c.z - 20)
    c.cannon(-1, c.z - 12)
    c.cannon(1, c.z - 4)
    c.conveyor(16)
    c.turn(-5)
    c.gear(6.5)
    c.bridge(14, width=2.2)
    c.gap(2.5)
    c.bridge(12, width=2.2)
    c.gear(7.5)
    c.straight(22)
    c.sweeper(c.z - 11, speed=-120)
    c.ramp(12, 2.5)
    c.straight(18)
    for x, z in ((-2.5, c.z - 13), (0, c.z - 8), (2.5, c.z - 13), (-1.5, c.z - 3), (1.5, c.z - 3)):
        c.bumper(x, z, width=1.6)
    c.gap(3.5)
    c.straight(20)
    c.cannon(-1, c.z - 14)
    c.cannon(1, c.z - 6)
    c.ramp(12, -2.5)
    c.turn(5)
    c.gear(7.5)
    c.straight(26)
    c.sweeper(c.z - 13, speed=140)
    c.conveyor(16)
    c.bridge(16, width=2.4)
    c.straight(24)
    for x, z in ((-2.4, c.z - 16), (2.4, c.z - 16), (0, c.z - 8)):
        c.bumper(x, z, width=2)


if __name__ == "__main__":
    for number, plan, opponents, coins in ((1, meadow, 5, 50), (2, orchard, 6, 75), (3, volcano, 7, 100)):
        course = build(number, plan, opponents, coins)
        print(f"level{number}: {course.z:.0f} m, {len(course.links)} links, {len(course.cannons)} cannons")
    bake_navigation()
