#!/usr/bin/env python3
"""Writes the third-person controller's demo (content/scenes/demo/thirdperson.scene.json).

A straight course towards +Z for MyCharacterThirdPerson driven by StickInput: a slope up, steps
down, a moving platform, a wall to run up onto a ledge, a gap to double-jump and a landing. The
stick steers sideways only (the runner always heads forward); ThirdPersonDemoDriver presses jump
at the marks below, so the demo runs itself headless (the space key and the stick still work).

Run from anywhere: python3 tools/course-builder/build_thirdperson_demo.py. Standard library only.
"""
import json
import os

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "content", "scenes", "demo", "thirdperson.scene.json")

GRASS = [0.45, 0.7, 0.35]
STONE = [0.75, 0.72, 0.66]
WALL = [0.85, 0.55, 0.35]
PLATFORM = [0.3, 0.55, 0.85]

# Jump marks (character z, metres): the ledge's wall, then the gap with a second press in the air.
JUMPS = [37.5, 51.2, 52.6]


def box(oid, center, size, color, layer="Default", rotation=None, extra=()):
    obj = {"id": oid, "layer": layer, "position": [round(v, 3) for v in center], "scale": size,
           "components": [{"type": "engine.BoxCollider"},
                          {"type": "engine.MeshRenderer", "fields": {"_mesh": "Cube", "_color": color}},
                          *extra]}
    if rotation:
        obj["rotation"] = rotation
    return obj


def course():
    objs = [box("floor", [0, -0.5, 45], [10, 1, 110], GRASS, "Ground")]
    # Slope up to a 1.5 m plateau, then three 0.5 m steps down.
    objs.append(box("slope", [0, 0.556, 11.05], [6, 0.4, 6.2], STONE, "Ground", [-14, 0, 0]))
    objs.append(box("plateau", [0, 0.75, 17], [6, 1.5, 6], STONE, "Ground"))
    for i, top in enumerate((1.0, 0.5)):
        objs.append(box(f"step{i}", [0, top / 2, 20.5 + i], [6, top, 1], STONE, "Ground"))
    # A slab sliding sideways across the path, nearly flush with the floor.
    objs.append(box("platform", [-1.5, -0.08, 29], [4, 0.2, 6], PLATFORM, "Ground", extra=(
        {"type": "engine.Rigidbody", "fields": {"_isKinematic": True}},
        {"type": "MovingPlatform", "fields": {"_travel": [3, 0, 0], "_speed": 1}})))
    # The ledge: its 2.5 m front face is the wall to run up; then the gap and the landing.
    objs.append(box("ledge", [0, 1.25, 46], [8, 2.5, 12], WALL))
    objs.append(box("landing", [0, 1.25, 66], [8, 2.5, 14], WALL))
    objs.append(box("endWall", [0, 2, 99], [10, 4, 1], STONE))
    return objs


def hero():
    return {
        "id": "hero", "name": "ThirdPersonHero", "layer": "Player", "position": [0, 0, 0],
        "components": [
            {"type": "engine.CapsuleCollider", "fields": {"_radius": 0.3, "_height": 1.8, "_center": [0, 0.9, 0]}},
            {"type": "engine.Rigidbody", "fields": {"_mass": 60}},
            {"type": "StickInput", "fields": {"_isPlayer": True, "_variableJoystick": {"ref": "joystick"},
                                              "canCrouch": True}},
            {"type": "MyCharacterThirdPerson", "fields": {
                "characterAnimation": {"ref": "heroModel"}, "userControl": {"ref": "hero"},
                "cam": {"ref": "camera"}, "groundLayers": ["Default", "Ground"], "wallRunLayers": ["Default"],
                "jumpPower": 9, "doubleJumpEnabled": True, "doubleJumpPowerMlp": 0.8, "wallRunRotationSpeed": 6}},
        ],
        "children": [{"prefab": "prefabs/thirdperson-model.prefab.json", "id": "heroModel",
                      "overrides": {"MyCharAnimIK": {"characterController": {"ref": "hero"}}}}],
    }


def ui():
    ring = {"name": "Background", "components": [
        {"type": "engine.RectTransform", "fields": {"_anchorMin": [0, 0], "_anchorMax": [0, 0],
                                                    "_anchoredPosition": [540, 400], "_sizeDelta": [380, 380]}},
        {"type": "engine.Image", "fields": {"_sprite": {"asset": "sprites/joystick_ring.png"},
                                            "_color": [0.3, 0.45, 0.85, 1], "_raycastTarget": False}}],
        "children": [{"name": "Handle", "components": [
            {"type": "engine.RectTransform", "fields": {"_sizeDelta": [170, 170]}},
            {"type": "engine.Image", "fields": {"_sprite": {"asset": "sprites/joystick_knob.png"},
                                                "_raycastTarget": False}}]}]}
    return {"id": "ui", "name": "DemoUI", "components": [{"type": "engine.Canvas"}], "children": [
        {"id": "joystick", "name": "JoystickArea", "components": [
            {"type": "engine.RectTransform", "fields": {"_anchorMin": [0, 0], "_anchorMax": [1, 0.5], "_sizeDelta": [0, 0]}},
            {"type": "engine.Image", "fields": {"_color": [1, 1, 1, 0]}},
            {"type": "VariableJoystick", "fields": {"background": {"ref": "joystick/Background"},
                                                    "handle": {"ref": "joystick/Background/Handle"}}}],
         "children": [ring]}]}


def scene():
    objs = [
        {"id": "sun", "name": "Sun", "rotation": [50, -35, 0], "components": [
            {"type": "engine.Light", "fields": {"_intensity": 1.0, "_shadowStrength": 0.5}},
            {"type": "engine.RenderSettings", "fields": {"_skyTop": [0.33, 0.62, 0.98],
                                                         "_skyHorizon": [0.82, 0.93, 1.0],
                                                         "_ambient": [0.5, 0.52, 0.6]}}]},
        # Behind and above: the stick's forward is the camera's, so the camera looks along +Z.
        {"id": "camera", "name": "Camera", "position": [0, 4, -7], "rotation": [18, 0, 0], "components": [
            {"type": "engine.Camera", "fields": {"_fieldOfView": 60}},
            {"type": "engine.FollowCamera", "fields": {"_follow": {"ref": "hero"}, "_lookAt": {"ref": "hero"},
                                                       "_offset": [0, 4, -7], "_damping": 0.2}}]},
        *course(), hero(), ui(),
        {"id": "script", "name": "DemoScript", "components": [
            {"type": "ThirdPersonDemoDriver", "fields": {"_character": {"ref": "hero"}, "_jumpAtZ": JUMPS}}]},
    ]
    return {"objects": objs}


def main():
    with open(OUT, "w") as f:
        json.dump(scene(), f, indent=1)
        f.write("\n")
    print("wrote", os.path.relpath(OUT, ROOT))


if __name__ == "__main__":
    main()
