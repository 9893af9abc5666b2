#!/usr/bin/env python3
"""Lays out the shared level screens in content/prefabs/ui: the world map of the pre-race screen
(and its level tile, level-tile.prefab.json), the end screens' banners and race summary, the pause
overlay's buttons, and how every level canvas meets the screen.

Run from anywhere: python3 tools/course-builder/build_ui.py. Needs only the standard library. It
edits the prefabs in place and can run again: what it places is replaced, the rest is kept.

Every level canvas uses the Expand match: the 1080x1920 reference layout is scaled to fit the
screen whole, whatever its shape, so what does not overlap in the reference layout does not
overlap on any screen. Controls anchored to a screen edge keep EDGE reference units from it, more
than the safe margin the layout test checks (3 % of the screen's shorter side).
"""
import json
import os

from build_courses import ROOT
from build_shop import rect

UI = os.path.join(ROOT, "content", "prefabs", "ui")
EDGE = 60
WHITE = [1, 1, 1]
WORLD_NAMES = ["MEADOW", "ORCHARD", "VOLCANO"]
LEVELS_PER_WORLD = 5
TILE = (180, 230)
STAR = "sprites/star.png"
GOLD = [1, 0.84, 0.2]


def read(name):
    with open(os.path.join(UI, name)) as f:
        return json.load(f)


def write(name, prefab):
    with open(os.path.join(UI, name), "w") as f:
        json.dump(prefab, f, indent=2, ensure_ascii=False)
        f.write("\n")


def centred(position, size):
    return rect((0.5, 0.5), (0.5, 0.5), position, size)


def image(color, sprite=None, raycast=None):
    fields = {"_color": color}
    if sprite:
        fields["_sprite"] = {"asset": sprite}
    if raycast is not None:
        fields["_raycastTarget"] = raycast
    return {"type": "engine.Image", "fields": fields}


def text(value, size, color=WHITE, outline=None):
    fields = {"_text": value, "_fontSize": size, "_color": color}
    if outline:
        fields["_outlineColor"], fields["_outlineWidth"] = outline
    return {"type": "engine.Text", "fields": fields}


def label(value, size, name="Label", lift=0):
    return {"name": name, "components": [rect((0, 0), (1, 1), (0, lift)), text(value, size)]}


def button(name, placement, color, caption, size, lift=0):
    return {"name": name, "components": [placement, image(color, "sprites/button.png"), {"type": "engine.Button"}],
            "children": [label(caption, size, lift=lift)]}


def ref(path, component=None):
    value = {"ref": path}
    if component:
        value["component"] = component
    return value


def child(parent, name):
    return next(c for c in parent.get("children", []) if c.get("name") == name)


def put(parent, obj, before=None):
    """Puts `obj` among `parent`'s children in place of the one of the same name, or before the
    child named `before`, or last."""
    children = parent.setdefault("children", [])
    for i, c in enumerate(children):
        if c.get("name") == obj["name"]:
            children[i] = obj
            return
    at = next((i for i, c in enumerate(children) if c.get("name") == before), len(children))
    children.insert(at, obj)


def component(obj, kind):
    return next(c for c in obj["components"] if c["type"] == kind)


def set_component(obj, new):
    for i, c in enumerate(obj["components"]):
        if c["type"] == new["type"]:
            obj["components"][i] = new
            return
    obj["components"].append(new)


def expand(prefab):
    component(prefab["object"], "engine.Canvas").setdefault("fields", {})["_screenMatchMode"] = "Expand"


def move_in_from_edge(obj):
    fields = component(obj, "engine.RectTransform")["fields"]
    x, y = fields["_anchoredPosition"]
    anchor = fields["_anchorMin"][0]
    fields["_anchoredPosition"] = [EDGE if anchor == 0 else -EDGE if anchor == 1 else x, y]


def level_tile():
    width, height = TILE
    stars = [{"name": "Star{}".format(i + 1), "components": [
        centred(((i - 1) * 52, 2), (48, 48)), image(GOLD, STAR, False)]} for i in range(3)]
    return {"object": {"name": "LevelTile", "components": [
        centred((0, -40), (width, height)), image([0.5, 0.53, 0.6], "sprites/panel.png"), {"type": "engine.Button"},
        {"type": "Rework.UI.LevelTile", "fields": {
            "_button": ref("LevelTile", "engine.Button"), "_background": ref("LevelTile", "engine.Image"),
            "_caption": ref("LevelTile/Caption", "engine.Text"), "_detail": ref("LevelTile/Detail", "engine.Text"),
            "_stars": [ref("LevelTile/Star{}".format(i + 1), "engine.Image") for i in range(3)]}}],
        "children": [
            {"name": "Caption", "components": [rect((0.5, 1), (0.5, 1), (0, -48), (width - 10, 70)), text("1-1", 56)]},
            *stars,
            {"name": "Detail", "components": [rect((0.5, 0), (0.5, 0), (0, 42), (width - 10, 50)), text("", 34)]}]}}


def world_map(root_id):
    rows = []
    for world in range(len(WORLD_NAMES)):
        rows.append({"name": "World{}".format(world + 1), "components": [centred((0, 470 - 430 * world), (1000, 330))],
                     "children": [{"name": "Heading", "components": [
                         rect((0.5, 1), (0.5, 1), (0, -40), (1000, 80)), text("WORLD", 60)]}]})
    panel = {"name": "Map", "active": False, "components": [
        rect((0, 0), (1, 1)), image([0.08, 0.12, 0.28, 0.96])],
        "children": [
            {"name": "Title", "components": [centred((0, 790), (900, 160)), text("WORLD MAP", 110)]},
            *rows,
            button("BackButton", centred((0, -760), (520, 180)), [1, 0.55, 0.25], "BACK", 84)]}
    behaviour = {"type": "Rework.UI.WorldMap", "fields": {
        "_openButton": ref(root_id + "/MapButton", "engine.Button"),
        "_closeButton": ref(root_id + "/Map/BackButton", "engine.Button"),
        "_panel": ref(root_id + "/Map"),
        "_worlds": [ref(root_id + "/Map/World{}".format(w + 1), "engine.RectTransform")
                    for w in range(len(WORLD_NAMES))],
        "_worldNames": WORLD_NAMES,
        "_tilePrefab": {"asset": "prefabs/ui/level-tile.prefab.json"},
        "_levelsPerWorld": LEVELS_PER_WORLD}}
    return panel, behaviour


def pre_race_ui():
    prefab = read("pre-race-ui.prefab.json")
    expand(prefab)
    root = prefab["object"]
    for name in ("Balance", "ShopButton"):
        move_in_from_edge(child(root, name))
    # Narrow enough to keep clear of the pause button in the top right corner.
    component(child(root, "LevelPanel"), "engine.RectTransform")["fields"]["_sizeDelta"] = [560, 170]
    put(root, button("MapButton", rect((0, 1), (0, 1), (EDGE, -500), (380, 180), (0, 1)), [0.2, 0.65, 0.75],
                     "MAP", 80, lift=10))
    panel, behaviour = world_map(root["id"])
    put(root, panel)
    set_component(root, behaviour)
    write("pre-race-ui.prefab.json", prefab)


def banner(color):
    """A band across the whole width behind a screen's caption."""
    return {"name": "Banner", "components": [rect((0, 0.5), (1, 0.5), (0, 330), (0, 250)), image(color, raycast=False)]}


def end_screens():
    prefab = read("end-screens.prefab.json")
    expand(prefab)
    root = prefab["object"]
    root_id = root["id"]
    win, lose = child(root, "Win"), child(root, "Lose")
    for screen, color in ((win, [0.95, 0.62, 0.1, 0.95]), (lose, [0.78, 0.26, 0.3, 0.95])):
        # A flat dim over the whole screen; the panel sprite's rounded corners left them bright.
        component(screen, "engine.Image")["fields"] = {"_color": [0, 0, 0, 0.6]}
        put(screen, banner(color), before="Title")
        component(child(screen, "Title"), "engine.RectTransform")["fields"]["_anchoredPosition"] = [0, 330]
    stars = [{"name": "Star{}".format(i + 1), "components": [
        centred(((i - 1) * 160, 140), (130, 130)), image(GOLD, STAR, False)]} for i in range(3)]
    for star in stars:
        put(win, star, before="Coins")
    put(win, {"name": "Time", "components": [centred((0, 20), (1000, 90)), text("", 56)]}, before="Coins")
    component(child(win, "Coins"), "engine.RectTransform")["fields"]["_anchoredPosition"] = [0, -100]
    component(child(win, "Balance"), "engine.RectTransform")["fields"]["_anchoredPosition"] = [0, -260]
    put(lose, {"name": "Reason", "components": [centred((0, 140), (1000, 100)), text("", 56)]}, before="RestartButton")
    put(lose, {"name": "Distance", "components": [centred((0, 40), (1000, 80)), text("", 48, [0.85, 0.88, 0.95])]},
        before="RestartButton")
    set_component(root, {"type": "Rework.UI.EndScreenSummary", "fields": {
        "_winTime": ref(root_id + "/Win/Time", "engine.Text"),
        "_winStars": [ref(root_id + "/Win/Star{}".format(i + 1), "engine.Image") for i in range(3)],
        "_loseReason": ref(root_id + "/Lose/Reason", "engine.Text"),
        "_loseDistance": ref(root_id + "/Lose/Distance", "engine.Text")}})
    write("end-screens.prefab.json", prefab)


def pause_menu():
    prefab = read("pause-menu.prefab.json")
    expand(prefab)
    root = prefab["object"]
    root_id = root["id"]
    pause = child(root, "PauseButton")
    component(pause, "engine.RectTransform")["fields"]["_anchoredPosition"] = [-EDGE, -EDGE]
    overlay = child(root, "Overlay")
    component(child(overlay, "Title"), "engine.RectTransform")["fields"]["_anchoredPosition"] = [0, 560]
    for name, y in (("ResumeButton", 300), ("SettingsButton", -480)):
        component(child(overlay, name), "engine.RectTransform")["fields"]["_anchoredPosition"] = [0, y]
    put(overlay, button("RestartButton", centred((0, 40), (640, 210)), [1, 0.55, 0.25], "RESTART", 96),
        before="SettingsButton")
    put(overlay, button("HomeButton", centred((0, -220), (640, 210)), [0.2, 0.65, 0.75], "HOME", 96),
        before="SettingsButton")
    settings_box(child(child(overlay, "Settings"), "Box"))
    menu = component(root, "Rework.PauseMenu")["fields"]
    menu["_restartButton"] = ref(root_id + "/Overlay/RestartButton")
    menu["_homeButton"] = ref(root_id + "/Overlay/HomeButton")
    write("pause-menu.prefab.json", prefab)


# The settings rows from the top: (name, centre, height); every button at least 172 units tall,
# 9 mm on a 360x640 phone at 160 dpi, and no label under its slider.
SETTINGS_ROWS = [("Title", 790, 150), ("EffectsLabel", 650, 100), ("EffectsSlider", 520, 180),
                 ("MusicLabel", 370, 100), ("MusicSlider", 240, 180), ("HapticsButton", 60, 172),
                 ("MotionButton", -130, 172), ("QualityButton", -320, 172), ("ResetButton", -510, 172),
                 ("BackButton", -720, 172)]


def settings_box(box):
    component(box, "engine.RectTransform")["fields"]["_sizeDelta"] = [960, 1800]
    for name, y, height in SETTINGS_ROWS:
        fields = component(child(box, name), "engine.RectTransform")["fields"]
        fields["_anchoredPosition"] = [0, y]
        fields["_sizeDelta"] = [fields["_sizeDelta"][0], height]


def race_uis():
    for name in ("race-ui.prefab.json", "legacy-race-ui.prefab.json", "countdown.prefab.json"):
        prefab = read(name)
        expand(prefab)
        strip = next((c for c in prefab["object"].get("children", []) if c.get("name") == "ProgressStrip"), None)
        if strip is not None:
            move_in_from_edge(strip)
        write(name, prefab)


if __name__ == "__main__":
    write("level-tile.prefab.json", level_tile())
    pre_race_ui()
    end_screens()
    pause_menu()
    race_uis()
