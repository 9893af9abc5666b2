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
import random
import subprocess

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
LEVELS = os.path.join(ROOT, "content", "scenes", "levels")
COURSE = "prefabs/course/"
TRACK_WIDTH = 8.0
SHOP_SCENE = "scenes/shop.scene.json"
# The player's rendered hips: they follow the ragdoll, so what tracks them keeps the body in view.
PLAYER_HIPS = "player/Body/Racer/Hips"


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
        self.track_colour = None
        self.prop_spots = []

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
        colour = self.track_colour if prefab in ("straight", "turn") else None
        self.place(prefab, kind, [centre_x, self.top - thickness / 2, self.z + length / 2],
                   scale=[width + abs(dx), thickness, length],
                   overrides={"engine.MeshRenderer": {"_color": colour}} if colour else None)
        start = self.z
        for z in range(int(start) + 7, int(start + length), 14):
            side = 1 if (z // 14) % 2 else -1
            self.prop_spots.append((self.x + dx / 2 + side * (width / 2 + abs(dx) / 2 + 4), self.top, float(z)))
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

    def bumper(self, x, z, width=2.4, force=None):
        overrides = {"AddForceObject": {"_force": round(force, 2)}} if force is not None else None
        self.place("bumper-wall", "bumper", [self.x + x, self.top + 0.6, z], scale=[width, 1.2, 0.6],
                   overrides=overrides)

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


def ui_objects(number, coins, world=1):
    """The start gate, the countdown after START, the canvases and the shop's entry; `world` and
    `number`: the level's caption ("Level 2-3"), `coins`: the win screen's reward."""
    shop_overrides, shop_opener = shop_entry()
    return [
        {"id": "startGame", "name": "StartGame", "components": [{"type": "StartGame", "fields": {
            "_closedUI": [ref("preRaceUI")], "_openedUI": [ref("raceUI")],
            "_startablesGameObjects": [ref("place"), ref("cannons")]}}]},
        {"prefab": "prefabs/ui/pre-race-ui.prefab.json", "id": "preRaceUI", "name": "PreRaceUI", "overrides": {
            "LevelPanel:LevelShow": {"_location": world, "_level": number},
            "StartButton:engine.Button": {"_onClick": [
                {"target": ref("countdown", "RaceCountdown"), "method": "Begin"}]},
            **shop_overrides}},
        {"prefab": "prefabs/ui/countdown.prefab.json", "id": "countdown", "name": "Countdown", "overrides": {
            "RaceCountdown": {"_startGame": ref("startGame", "StartGame")}}},
        shop_opener,
        {"prefab": "prefabs/ui/race-ui.prefab.json", "id": "raceUI", "name": "RaceUI", "overrides": {
            "PlayerMarker:PlayerMarker": {"_target": ref(PLAYER_HIPS), "_height": 1.35,
                                          "_place": ref("place", "RunnerPlace")},
            "ProgressStrip:ProgressStrip": {"_place": ref("place", "RunnerPlace")},
            "OvertakePop:OvertakePop": {"_place": ref("place", "RunnerPlace")}}},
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
            {"type": "engine.FollowCamera", "fields": {"_follow": ref(PLAYER_HIPS), "_offset": [0, 6.25, -9],
                                                       "_damping": 0.25, "_maxLag": 2.5}},
            {"type": "engine.AudioListener", "fields": {"_ears": ref(PLAYER_HIPS)}},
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


# Start grid: the player in the middle of the front row, the opponents beside him and behind,
# none on the line between him and the camera behind him.
GRID = [(2, 1), (-2, 1), (4, -0.5), (-4, -0.5), (1.1, -2), (2, -3.5), (-2, -3.5)]


def racers(opponents, catch_up=None):
    """The player and `opponents` opponents; `catch_up`, if given, is the opponents' catch-up boost as
    (lead in metres where it starts, lead where it is full, extra speed at full in m/s)."""
    body = {"Rework.EnemySetup": {"_startGame": ref("startGame"), "_finishBox": ref("finishBox")}}
    if catch_up is not None:
        start, full, boost = catch_up
        body["Rework.GearBoostFromDistanceToPlayer"] = {"_minDistanceToPlayer": start, "_maxDistanceToPlayer": full}
        body["Rework.NavMeshAgentGearBox"] = {"_boost": boost}
    objects = [{"prefab": "prefabs/player.prefab.json", "id": "player", "name": "Player", "position": [0, 0.05, 1],
                "overrides": {"Body:Rework.PlayerSetup": {"_remappedJoystick": ref("raceUI/PlayerInput"),
                                                          "_startGame": ref("startGame"),
                                                          "_doubleTap": ref("raceUI/PlayerInput")}}}]
    for n in range(opponents):
        x, z = GRID[n]
        objects.append({"prefab": "prefabs/opponent.prefab.json", "id": f"opponent{n}", "name": f"Opponent{n}",
                        "position": [x, 0.05, z],
                        "overrides": {f"Body:{component}": fields for component, fields in body.items()}})
    return objects


def music(world):
    return {"id": "music", "name": "Music", "components": [
        {"type": "Rework.LevelMusic", "fields": {"_music": f"sounds/music-{world}.wav"}}]}


def look_objects(course, world):
    """The world's own sky, fog and light, a ground far below the course, and props beside it."""
    look = WORLDS[world - 1]
    objects = [{"id": "look", "name": "WorldLook", "rotation": [50, -35, 0], "components": [
        {"type": "engine.RenderSettings", "fields": {
            "_skyTop": look["sky"], "_skyHorizon": look["horizon"], "_ambient": look["ambient"],
            "_fogColor": look["horizon"], "_fogStart": look["fog"][0], "_fogEnd": look["fog"][1]}}]}]
    ground_y = course.lowest - 40
    objects.append({"id": "ground", "name": "Ground", "position": rounded([0, ground_y, course.z / 2]),
                    "scale": rounded([600, 1, course.z + 400]), "components": [
                        {"type": "engine.MeshRenderer", "fields": {"_mesh": "Cube", "_color": look["ground"]}}]})
    for n, (x, top, z) in enumerate(course.prop_spots):
        height = top - ground_y - 1.5
        trunk = {"name": "Trunk", "position": [0, height / 2, 0], "scale": rounded([0.8, height, 0.8]),
                 "components": [{"type": "engine.MeshRenderer", "fields": {"_mesh": look["trunk_mesh"],
                                                                           "_color": look["trunk"]}}]}
        crown = {"name": "Crown", "position": rounded([0, height + 0.8, 0]), "scale": look["crown_scale"],
                 "components": [{"type": "engine.MeshRenderer", "fields": {"_mesh": look["crown_mesh"],
                                                                           "_color": look["crown"]}}]}
        objects.append({"id": f"prop{n}", "name": look["prop"], "position": rounded([x, ground_y, z]),
                        "children": [trunk, crown]})
    return objects


def build(number, plan, opponents, coins, world=1, level=None, change=None, catch_up=None):
    """Writes level `number`; `change`, if given, turns the finished scene dict into the one written;
    `catch_up`: the opponents' catch-up boost (see `racers`), the prefab's if None."""
    name = f"level{number}"
    course = Course()
    course.track_colour = WORLDS[world - 1]["track"]
    plan(course)
    tail = finish_objects(course)
    objects = ui_objects(number if level is None else level, coins, world) + [music(WORLDS[world - 1]["music"])]
    objects += start_objects() + course.objects
    objects += [navigation(course)]
    objects += hazard_objects(course) + tail + racers(opponents, catch_up) + look_objects(course, world)
    scene = {"objects": objects}
    if change is not None:
        scene = change(scene)
    path = os.path.join(LEVELS, name + ".scene.json")
    with open(path, "w") as f:
        json.dump(scene, f, indent=1)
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


# The worlds and their levels -------------------------------------------------------------------

WORLDS = [
    {"name": "meadow", "music": "meadow", "sky": [0.33, 0.62, 0.98], "horizon": [0.82, 0.93, 1.0],
     "ambient": [0.5, 0.52, 0.6], "fog": [35, 110], "ground": [0.42, 0.72, 0.36], "track": [0.98, 0.9, 0.7],
     "prop": "Tree", "trunk_mesh": "Cylinder", "trunk": [0.5, 0.35, 0.2], "crown_mesh": "Sphere",
     "crown": [0.3, 0.65, 0.3], "crown_scale": [3, 3, 3]},
    {"name": "orchard", "music": "orchard", "sky": [0.55, 0.5, 0.85], "horizon": [1.0, 0.8, 0.6],
     "ambient": [0.55, 0.5, 0.5], "fog": [30, 100], "ground": [0.62, 0.7, 0.3], "track": [0.95, 0.8, 0.62],
     "prop": "FruitTree", "trunk_mesh": "Cylinder", "trunk": [0.45, 0.3, 0.2], "crown_mesh": "Sphere",
     "crown": [0.95, 0.55, 0.2], "crown_scale": [2.6, 2.6, 2.6]},
    {"name": "volcano", "music": "volcano", "sky": [0.35, 0.12, 0.1], "horizon": [0.85, 0.4, 0.25],
     "ambient": [0.5, 0.4, 0.4], "fog": [25, 90], "ground": [0.3, 0.12, 0.08], "track": [0.72, 0.66, 0.64],
     "prop": "Spire", "trunk_mesh": "Cube", "trunk": [0.25, 0.2, 0.2], "crown_mesh": "Cube",
     "crown": [0.95, 0.35, 0.1], "crown_scale": [1.2, 0.6, 1.2]},
]

LEVELS_PER_WORLD = 5
# Opponents per level in each world.
OPPONENTS = (5, 5, 6)


def blocks(c, r, d):
    start = c.straight(24)
    for n in range(2 + int(2 * d)):
        c.block(r.choice((-2.4, -1, 0, 1.2, 2.4)), start + 6 + n * 6, width=r.choice((1.6, 2.4)))


# Rows of bumper walls, (x, width) each: every row leaves lanes of 2 m or more, and a wall at the
# side reaches the edge, so nobody is squeezed through a slot there and thrown off the course.
BUMPER_ROWS = (((-2.75, 2.5), (2.75, 2.5)), ((0, 3),), ((-2.5, 3),), ((2.5, 3),))


def bumpers(c, r, d):
    start = c.straight(22)
    rows = 2 + int(d) if d > 0 else 1  # the first level's walls come one at a time
    first = r.randrange(len(BUMPER_ROWS))
    for n in range(rows):
        for x, width in BUMPER_ROWS[(first + n) % len(BUMPER_ROWS)]:
            # Softer walls early on: a beginner knocked aside stays on the course.
            c.bumper(x, start + 5 + n * 16 / rows, width=width, force=3 + 4 * d)


def ramp(c, r, d):
    rise = 1 + 1.5 * d
    c.ramp(10, rise)
    c.straight(10 + r.randrange(6))
    c.ramp(10, -rise)


def turn(c, r, d):
    c.turn(r.choice((-6, -5, 5, 6)))
    c.straight(12)


def gap(c, r, d):
    c.straight(10)
    c.gap(2.5 + 0.7 * d)
    c.straight(12)


def conveyor(c, r, d):
    c.conveyor(14 + r.randrange(6))
    c.straight(8)


def cannons(c, r, d):
    start = c.straight(30)
    sides = r.choice(((1, -1), (-1, 1), (1, -1, 1)) if d > 0.6 else ((1, -1), (-1, 1)))
    for n, side in enumerate(sides):
        c.cannon(side, start + 6 + n * 22 / len(sides))


def bridge(c, r, d):
    c.bridge(12 + r.randrange(5), width=2.6 - 0.4 * d)
    c.straight(10)


def sweeper(c, r, d):
    # A long run-up in sight of the arm, and a deck wider than its reach: a racer can time it or
    # pass outside the sweep.
    width = TRACK_WIDTH + 3
    start = c.deck("straight", "straight", 28, width=width)
    c.sweeper(start + 16, speed=r.choice((1, -1)) * (90 + 25 * d))
    # Rails along the sides, beyond the arm's reach: a racer the arm throws stays on the deck.
    for side in (-1, 1):
        c.place("block", "rail", [c.x + side * (width / 2 - 0.25), c.top + 0.5, start + 14],
                scale=[0.5, 1.0, 28], name="Rail")


def bridge_gap(c, r, d):
    c.bridge(10, width=2.8)
    c.gap(2.5 + 0.3 * d)
    c.bridge(10, width=2.8)
    c.straight(10)


# The course elements each world brings in (first met there) and those it keeps.
NEW = [(blocks, bumpers, ramp, turn, gap, conveyor), (cannons, bridge), (sweeper, bridge_gap)]


HAZARDS = (cannons, sweeper, bridge_gap)

# Hazard sections per level, the world's own first-met ones included: with the opponents' speed
# the knob that sets how hard a level is.
HAZARD_BUDGET = (0, 0, 0, 0, 0, 2, 2, 3, 3, 4, 5, 5, 5, 5, 6)

# The opponents' base gear speed per level, m/s (gear zones vary it by -0.4 to +0.6). The player
# runs about 8 m/s (the first-generation runner of 1-4 about 6.7), so the closer to that, the less
# a knock-down or a missed jump may cost before the race is lost; a field faster than the player
# still loses time at the hazards. 3-4 keeps its earlier speed: at 7.8 or 7.9 its field bunches
# into more contacts than the physics step reserved room for.
OPPONENT_SPEED = (5.4, 6.6, 6.7, 6.2, 6.8, 6.6, 6.6, 7.4, 7.3, 7.7, 8.1, 7.65, 8.25, 5.4 + 2.6 * 13 / 14, 8.6)

# The opponents' catch-up boost per level: (the player's lead in metres where it starts, the lead
# where it is full, the extra speed then in m/s); None keeps the opponent prefab's (1, 10, 10).
# A boost that starts closer and is full sooner keeps the field at a leader's heels, where it
# shoves him at the turns and bumper walls: the way a good driver loses a world-1 race. It acts in
# steps (a start of 0 loses half the races of 1-1, 0.37 instead of 0.4 a fifth of 1-2's), so the
# values are those measured; a field pressed closer still bunches into more contacts than the
# physics step reserved room for. The first-generation player of 1-4 is pushed off by a closer one.
# Worlds 2 and 3 hold their field at (0.4, 6, 10): with the prefab's boost a driver who steers
# along the path at every frame rate won 86 % and 65 % of them, where faster opponents moved nothing.
CATCH_UP = ((0.25, 4, 10), (0.4, 4, 10), (0.25, 4, 10), (1, 7.5, 10), (0.25, 3.2, 10)) + ((0.4, 6, 10),) * 10


def plan_for(index):
    """Level `index` (0-based): sections from its world's elements and the earlier ones', longer
    and harder the further on; the world's own elements come first."""
    world = index // LEVELS_PER_WORLD
    d = index / 14.0
    r = random.Random(1000 + index)
    pool = [s for w in range(world + 1) for s in NEW[w]]
    calm_pool = [s for s in pool if s not in HAZARDS]
    hazard_pool = [s for s in pool if s in HAZARDS]
    length = 250 + 11 * index
    speed = OPPONENT_SPEED[index]

    def plan(c):
        c.gear(speed, z=2)
        c.straight(14)
        first = list(NEW[world])
        r.shuffle(first)
        # A calm opening lets the field string out before the world's own elements come, and a
        # calm stretch lies between those two.
        calm = (blocks, turn, ramp)
        sections = [r.choice(calm), r.choice(calm), first[0], r.choice(calm), first[1]]
        hazards = HAZARD_BUDGET[index] - sum(s in HAZARDS for s in sections)
        last, calm_run = None, 0
        while c.z < length:
            if sections:
                section = sections.pop(0)
            elif hazards > 0 and calm_run >= 1 + r.randrange(2):
                # One or two calm sections after each hazard: a racer who gets past has time to recover.
                section = r.choice([s for s in hazard_pool if s is not last] or hazard_pool)
                hazards -= 1
            else:
                section = r.choice([s for s in calm_pool if s is not last])
            section(c, r, d)
            last = section
            calm_run = 0 if section in HAZARDS else calm_run + 1
            if r.random() < 0.35:
                c.gear(round(speed + r.uniform(-0.4, 0.6), 1))
            c.straight(6)

    plan.__name__ = f"level{index + 1}"
    return plan


def first_generation_levels():
    """The levels the first generation races in, by index, with how many of the level's opponents
    are of the first generation: 1-4 is run by a first-generation player, 2-2 has two
    first-generation opponents beside its second-generation ones."""
    import legacy_levels as legacy  # builds on this file's pieces

    return {3: (legacy.first_gen_level, 0), 6: (lambda scene: legacy.with_first_gen_opponents(scene, 2), 2)}


def main():
    first_generation = first_generation_levels()
    for index in range(3 * LEVELS_PER_WORLD):
        world, level = index // LEVELS_PER_WORLD + 1, index % LEVELS_PER_WORLD + 1
        change, first_gen_opponents = first_generation.get(index, (None, 0))
        course = build(index + 1, plan_for(index), OPPONENTS[world - 1] - first_gen_opponents, 50 + 10 * index,
                       world, level, change, CATCH_UP[index])
        print(f"level{index + 1} ({world}-{level}): {course.z:.0f} m, {len(course.links)} links, "
              f"{len(course.cannons)} cannons")
    bake_navigation()


if __name__ == "__main__":
    main()
