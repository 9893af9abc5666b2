#!/usr/bin/env python3
"""Writes the skin shop: content/scenes/shop.scene.json, its icon template
content/prefabs/ui/character-icon.prefab.json, and the icon studio
content/scenes/tools/skin-icons.scene.json from which tools/skin-icons renders one picture per
skin into content/sprites/skins/.

Run from anywhere: python3 tools/course-builder/build_shop.py. Needs only the standard library.
The written files are committed; edit the layout and the prices here. After a change to the studio
or to the racer's skins, render the icons again (and commit them) from the source tree:

    xvfb-run -a -s "-screen 0 1280x1024x24" build/dev/tools/skin-icons/skin-icons content content/sprites/skins
"""
import json
import os

from build_courses import ROOT, ref

CONTENT = os.path.join(ROOT, "content")
SKINS = 10
# Skin 0 is every player's first skin; the others cost more the further along the strip.
PRICES = [0, 100, 150, 200, 250, 300, 400, 500, 650, 800]
# The names the shop shows, in skin order (the racer rig's skins, tools/clip-author/racer_rig.py).
NAMES = ["SUNNY", "BUNNY", "RACER", "FROGGY", "BEAR", "ROBOT", "NINJA", "CHEF", "PENGUIN", "ALIEN"]
# Reference units between a screen edge and what is anchored to it (see build_ui.py).
EDGE = 60
# The strip leaves room at each end for its scroll arrows.
ARROW = 70
HEAD = "Hips/Spine/Chest/Neck/Head/Skin{}Head"
BODY = "Hips/Spine/Chest/Skin{}Body"
GOLD = [1, 0.8, 0.2]


def rect(anchor_min, anchor_max, position=(0, 0), size=(0, 0), pivot=None):
    fields = {"_anchorMin": list(anchor_min), "_anchorMax": list(anchor_max),
              "_anchoredPosition": list(position), "_sizeDelta": list(size)}
    if pivot:
        fields["_pivot"] = list(pivot)
    return {"type": "engine.RectTransform", "fields": fields}


def stretch(inset=0):
    return rect((0, 0), (1, 1), size=(-2 * inset, -2 * inset))


def image(color, sprite="sprites/panel.png", raycast=True):
    fields = {"_color": color}
    if sprite:
        fields["_sprite"] = {"asset": sprite}
    if not raycast:
        fields["_raycastTarget"] = False
    return {"type": "engine.Image", "fields": fields}


def text(value, size, color=(1, 1, 1)):
    return {"type": "engine.Text", "fields": {"_text": value, "_fontSize": size, "_color": list(color)}}


def label(name, value, size, layout=None, color=(1, 1, 1)):
    return {"name": name, "components": [layout or stretch(), text(value, size, color)]}


def skin_parts(model):
    """The head and body lists of a StoreSkinChanger over the racer model `model`."""
    return {"_heads": [ref(model + "/" + HEAD.format(i)) for i in range(SKINS)],
            "_bodys": [ref(model + "/" + BODY.format(i)) for i in range(SKINS)]}


def character_icon():
    """One square icon: a frame per marker behind the picture, a dark veil with the price and a
    coin over a locked one. CharactersScrollView sizes and places the copies."""
    marker = lambda name, color: {"name": name, "active": False,
                                  "components": [stretch(), image(color, raycast=False)]}
    return {"object": {"id": "icon", "name": "CharacterIcon", "components": [
        rect((0, 0.5), (0, 0.5), pivot=(0, 0.5), size=(100, 100)),
        image([0.16, 0.22, 0.4, 0.9]),
        {"type": "Rework.UI.CharacterIcon", "fields": {
            "_selfRect": ref("icon"), "_characterImage": ref("icon/Picture"), "_lockedImage": ref("icon/Locked"),
            "_unlockedImage": ref("icon/Unlocked"), "_selectedImage": ref("icon/Selected"),
            "_priceText": ref("icon/Locked/Price", "engine.Text")}}],
        "children": [
            marker("Selected", GOLD + [1]),
            marker("Unlocked", [0.55, 0.85, 1, 1]),
            {"name": "Picture", "components": [stretch(14), image([1, 1, 1, 1], sprite=None, raycast=False)]},
            {"name": "Locked", "active": False, "components": [stretch(14), image([0.05, 0.05, 0.15, 0.55],
                                                                                    raycast=False)],
             "children": [{"name": "Coin", "components": [
                 rect((1, 0), (1, 0), position=(-8, 8), size=(60, 60), pivot=(1, 0)),
                 image([1, 1, 1, 1], sprite="sprites/coin.png", raycast=False)]},
                 {"name": "Price", "components": [
                     rect((0, 0), (1, 0), position=(-38, 8), size=(-76, 60), pivot=(0.5, 0)),
                     {"type": "engine.Text", "fields": {"_text": "0", "_fontSize": 52, "_color": [1, 1, 1],
                                                        "_alignment": "MiddleRight",
                                                        "_outlineColor": [0, 0, 0, 0.8], "_outlineWidth": 3}}]}]},
        ]}}


def action_button(name, color, components, children):
    return {"name": name, "components": [rect((0.5, 0), (0.5, 0), position=(0, 230), size=(640, 210)),
                                         image(color, sprite="sprites/button.png"), {"type": "engine.Button"}]
            + components, "children": children}


def shop_ui():
    buy = action_button("BuyButton", [0.3, 0.85, 0.35], [{"type": "BuyButton", "fields": {
        "_button": ref("shopUI/BuyButton"), "_costText": ref("shopUI/BuyButton/Price"),
        "_costAnimator": ref("shopUI/BuyButton/Price")}}], [
        label("Label", "BUY", 96, rect((0, 0), (0.5, 1), position=(20, 12))),
        {"name": "Coin", "components": [rect((0.5, 0.5), (0.5, 0.5), position=(40, 6), size=(110, 110)),
                                        image([1, 1, 1, 1], sprite="sprites/coin.png", raycast=False)]},
        {"name": "Price", "components": [rect((0.5, 0), (1, 1), position=(70, 12)), text("0", 96),
                                         {"type": "engine.Animator", "fields": {
                                             "_controller": {"asset": "anim/price.controller.json"}}}]}])
    select = action_button("SelectButton", [0.3, 0.55, 1], [{"type": "SelectButton", "fields": {
        "_button": ref("shopUI/SelectButton"), "_text": ref("shopUI/SelectButton/Label")}}], [
        label("Label", "Select", 96, rect((0, 0), (1, 1), position=(0, 12)))])
    select["active"] = False
    return {"id": "shopUI", "name": "ShopUI", "components": [
        {"type": "engine.Canvas", "fields": {"_sortingOrder": 10, "_screenMatchMode": "Expand"}},
        {"type": "Rework.UI.ShopSetup", "fields": {
            "_charactersScrollView": ref("shopUI/Strip"), "_coins": ref("shopUI/Balance"),
            "_storeSkinChanger": ref("preview/Turntable"), "_buyButton": ref("shopUI/BuyButton"),
            "_selectButton": ref("shopUI/SelectButton"),
            "_characterSprites": [{"asset": f"sprites/skins/skin{i}.png"} for i in range(SKINS)],
            "_costs": PRICES, "_skinNames": NAMES, "_nameText": ref("shopUI/SkinName", "engine.Text"),
            "_needText": ref("shopUI/Needed", "engine.Text")}},
        {"type": "Rework.UI.ScrollHint", "fields": {
            "_viewport": ref("shopUI/Strip", "engine.RectTransform"),
            "_content": ref("shopUI/Strip/Content", "engine.RectTransform"),
            "_left": ref("shopUI/MoreLeft"), "_right": ref("shopUI/MoreRight")}}],
        "children": [
            {"name": "BackButton", "components": [
                rect((0, 1), (0, 1), position=(EDGE, -EDGE), size=(280, 150), pivot=(0, 1)),
                image([1, 0.55, 0.2], sprite="sprites/button.png"),
                {"type": "engine.Button", "fields": {"_onClick": [
                    {"target": ref("opener", "StoreOpener"), "method": "BackToLevel"}]}}],
             "children": [label("Label", "BACK", 72, rect((0, 0), (1, 1), position=(0, 8)))]},
            {"name": "Balance", "components": [
                rect((1, 1), (1, 1), position=(-EDGE, -EDGE), size=(400, 150), pivot=(1, 1)),
                image([0.1, 0.15, 0.35, 0.75], raycast=False), {"type": "Coins"}],
             "children": [
                 {"name": "Coin", "components": [rect((0, 0.5), (0, 0.5), position=(20, 0), size=(110, 110), pivot=(0, 0.5)),
                                                 image([1, 1, 1, 1], sprite="sprites/coin.png", raycast=False)]},
                 label("Count", "0", 84, rect((0, 0), (1, 1), position=(60, 6)))]},
            label("Title", "SKINS", 110, rect((0.5, 1), (0.5, 1), position=(0, -300), size=(800, 160)),
                  color=(0.15, 0.25, 0.5)),
            {"name": "Strip", "components": [
                rect((0, 0), (1, 0), position=(0, 470), size=(-2 * (EDGE + ARROW), 270), pivot=(0.5, 0)),
                image([0.1, 0.15, 0.35, 0.55]), {"type": "engine.Mask"},
                {"type": "engine.ScrollRect", "fields": {"_content": ref("shopUI/Strip/Content")}},
                {"type": "Rework.UI.CharactersScrollView", "fields": {
                    "_characterIconPrefab": {"asset": "prefabs/ui/character-icon.prefab.json"},
                    "_contentRectTransform": ref("shopUI/Strip/Content"), "_spacing": 20}}],
             "children": [{"name": "Content", "components": [
                 rect((0, 0), (0, 1), position=(20, 0), size=(0, -40), pivot=(0, 0.5))]}]},
            label("SkinName", "", 72, rect((0.5, 1), (0.5, 1), position=(0, -420), size=(800, 100)),
                  color=(0.25, 0.35, 0.6)),
            arrow("MoreLeft", "\u2039", 0),
            arrow("MoreRight", "\u203a", 1),
            label("Needed", "", 52, rect((0.5, 0), (0.5, 0), position=(0, 395), size=(800, 70)),
                  color=(0.15, 0.25, 0.5)),
            buy, select,
        ]}


def arrow(name, sign, side):
    """A chevron beside one end of the strip, shown while more icons lie beyond that end."""
    x = EDGE + ARROW / 2
    return {"name": name, "active": False, "components": [
        rect((side, 0), (side, 0), position=(x if side == 0 else -x, 605), size=(ARROW, 200)),
        text(sign, 150, (0.15, 0.25, 0.5))]}


def racer_model(id_, name, position, rotation, controller=None):
    model = {"prefab": "prefabs/racer.prefab.json", "id": id_ + "Model", "name": "Racer"}
    if controller:
        model["overrides"] = {"engine.Animator": {"_controller": {"asset": controller}}}
    return {"id": id_, "name": name, "position": position, "rotation": rotation,
            "components": [{"type": "StoreSkinChanger", "fields": skin_parts(id_ + "Model")}],
            "children": [model]}


def lighting():
    """The sky, the ambient light and the sun of the shop and of the icon studio."""
    return [
        {"id": "settings", "name": "RenderSettings", "components": [{"type": "engine.RenderSettings", "fields": {
            "_skyTop": [0.33, 0.62, 0.98], "_skyHorizon": [0.82, 0.93, 1.0], "_ambient": [0.55, 0.57, 0.65]}}]},
        {"id": "sun", "name": "Sun", "rotation": [40, -25, 0], "components": [{"type": "engine.Light"}]},
    ]


def preview():
    """The viewed skin on a slowly turning stand, idling, with its own camera."""
    turntable = racer_model("turntable", "Turntable", [0, 0.15, 0], [0, 180, 0])
    turntable["components"].append({"type": "engine.Animator", "fields": {
        "_controller": {"asset": "anim/shop/turntable.controller.json"}}})
    return lighting() + [
        {"id": "camera", "name": "ShopCamera", "position": [0, 1.7, -6.6], "rotation": [8, 0, 0],
         "components": [{"type": "engine.Camera", "fields": {"_fieldOfView": 48}}]},
        {"id": "preview", "name": "Preview", "children": [
            {"name": "Stand", "position": [0, 0.05, 0], "scale": [2.2, 0.1, 2.2],
             "components": [{"type": "engine.MeshRenderer", "fields": {"_mesh": "Cylinder", "_color": GOLD}}]},
            {"name": "Floor", "position": [0, -0.02, 2], "scale": [1.6, 1, 1.2], "components": [
                {"type": "engine.MeshRenderer", "fields": {"_mesh": "Plane", "_color": [0.55, 0.75, 1]}}]},
            turntable]},
    ]


def shop_scene():
    return {"objects": [{"id": "opener", "name": "StoreOpener", "components": [{"type": "StoreOpener"}]}]
            + preview() + [shop_ui()]}


def icon_studio():
    """One racer facing the camera; tools/skin-icons wears each skin in turn and saves the frame."""
    return {"objects": lighting() + [
        {"id": "camera", "name": "IconCamera", "position": [0, 1.02, -3.1], "rotation": [3, 0, 0],
         "components": [{"type": "engine.Camera", "fields": {"_fieldOfView": 36}}]},
        racer_model("model", "IconModel", [0, 0, 0], [0, 155, 0]),
    ]}


def turntable_animation():
    clip = {"length": 12, "loop": True, "tracks": [{"property": "localRotation", "keys": [
        [0, [0, 180, 0]], [3, [0, 270, 0]], [6, [0, 360, 0]], [9, [0, 450, 0]], [12, [0, 540, 0]]]}]}
    controller = {"layers": [{"name": "Base", "defaultState": "Turn",
                              "states": [{"name": "Turn", "clip": "anim/shop/turntable.clip.json"}]}]}
    return clip, controller


def write(path, value):
    with open(os.path.join(CONTENT, path), "w") as f:
        json.dump(value, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    write("prefabs/ui/character-icon.prefab.json", character_icon())
    write("scenes/shop.scene.json", shop_scene())
    write("scenes/tools/skin-icons.scene.json", icon_studio())
    clip, controller = turntable_animation()
    write("anim/shop/turntable.clip.json", clip)
    write("anim/shop/turntable.controller.json", controller)
    print(f"shop: {SKINS} skins, prices {PRICES}")
