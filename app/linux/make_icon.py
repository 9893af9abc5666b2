#!/usr/bin/env python3
"""Draws the game's desktop icon (knockabout.png, 256x256) beside this script.

Run from anywhere: python3 app/linux/make_icon.py. Needs only the standard library; uses the PNG
writer and shapes of content/sprites/make_sprites.py. A round runner on a sky-blue rounded square
with a green track.
"""
import importlib.util
import os

HERE = os.path.dirname(os.path.abspath(__file__))
SPRITES = os.path.join(HERE, "..", "..", "content", "sprites", "make_sprites.py")
loader_spec = importlib.util.spec_from_file_location("make_sprites", SPRITES)
sprites = importlib.util.module_from_spec(loader_spec)
loader_spec.loader.exec_module(sprites)
sprites.HERE = HERE  # write_png writes beside this script

SIZE = 256


def icon(x, y):
    colour = (0, 0, 0, 0)
    tile = sprites.coverage(sprites.rounded_rect(x - 8, y - 8, SIZE - 16, SIZE - 16, 48))
    sky = 0.55 + 0.4 * (y / SIZE)
    colour = sprites.over((0.36 * sky, 0.62 * sky + 0.1, 0.95, tile), colour)
    track = sprites.coverage(176 - y) * tile
    colour = sprites.over((0.35, 0.78, 0.4, track), colour)
    shadow = sprites.coverage(sprites.circle(x, (y - 186) * 3 + 186, 128, 186, 56))
    colour = sprites.over((0, 0, 0, 0.25 * shadow * tile), colour)
    body = sprites.coverage(sprites.circle(x, y, 128, 118, 62))
    colour = sprites.over((1.0, 0.55, 0.25, body), colour)
    for eye_x in (108, 148):
        white = sprites.coverage(sprites.circle(x, y, eye_x, 104, 13))
        colour = sprites.over((1, 1, 1, white), colour)
        pupil = sprites.coverage(sprites.circle(x, y, eye_x + 3, 106, 6))
        colour = sprites.over((0.1, 0.1, 0.2, pupil), colour)
    return colour


if __name__ == "__main__":
    sprites.write_png("knockabout.png", SIZE, SIZE, icon)
    print("wrote", os.path.join(os.path.relpath(HERE), "knockabout.png"))
