#!/usr/bin/env python3
"""Draws the game's UI sprites from signed-distance shapes and writes them as PNG files here.

Run from anywhere: python3 content/sprites/make_sprites.py. Needs only the standard library.
Shapes are mostly white so that an Image's colour tints them; the coin carries its own colours.
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def write_png(name, width, height, pixel):
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            r, g, b, a = pixel(x + 0.5, y + 0.5)
            rows += bytes(max(0, min(255, int(round(c * 255)))) for c in (r, g, b, a))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(png)


def coverage(distance):
    """Anti-aliased coverage of a shape at a signed distance in pixels (negative inside)."""
    return max(0.0, min(1.0, 0.5 - distance))


def circle(x, y, cx, cy, r):
    return math.hypot(x - cx, y - cy) - r


def rounded_rect(x, y, w, h, r):
    qx = abs(x - w / 2) - (w / 2 - r)
    qy = abs(y - h / 2) - (h / 2 - r)
    return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r


def over(top, bottom):
    """Composites straight-alpha colour `top` over `bottom`."""
    ta, ba = top[3], bottom[3]
    a = ta + ba * (1 - ta)
    if a <= 0:
        return (0, 0, 0, 0)
    return tuple((top[i] * ta + bottom[i] * ba * (1 - ta)) / a for i in range(3)) + (a,)


def ring(x, y):
    d = circle(x, y, 128, 128, 120)
    fill = (1, 1, 1, 0.22 * coverage(d))
    rim = (1, 1, 1, 0.85 * coverage(abs(d + 5) - 5))
    return over(rim, fill)


def knob(x, y):
    d = circle(x, y, 64, 64, 58)
    shade = 1 - 0.18 * max(0.0, (y - 40) / 80)
    body = (shade, shade, shade, coverage(d))
    shine = (1, 1, 1, 0.55 * coverage(circle(x, y, 48, 42, 16)))
    return over(shine, body)


def button(x, y):
    d = rounded_rect(x, y, 256, 128, 56)
    base = 1.0 if y < 96 else 0.78  # a darker lip along the bottom reads as a raised pill
    body = (base, base, base, coverage(d))
    gloss = (1, 1, 1, 0.35 * coverage(rounded_rect(x - 24, y - 12, 208, 40, 20)))
    return over(gloss, body)


def panel(x, y):
    return (1, 1, 1, 0.92 * coverage(rounded_rect(x, y, 256, 256, 40)))


def pill(x, y):
    return (1, 1, 1, coverage(rounded_rect(x, y, 256, 64, 32)))


def coin(x, y):
    outer = circle(x, y, 64, 64, 60)
    inner = circle(x, y, 64, 64, 44)
    rim = (0.93, 0.62, 0.10, coverage(outer))
    face = (1.00, 0.82, 0.22, coverage(inner))
    angle = math.atan2(y - 64, x - 64)
    star_r = 26 + 9 * math.cos(5 * angle)
    star = (1.0, 0.95, 0.60, coverage(math.hypot(x - 64, y - 64) - star_r))
    return over(star, over(face, rim))


def star_distance(x, y, cx, cy, outer, inner):
    """Signed distance (pixels) to a five-pointed star with a point up: to the nearest of its ten
    edges, negative inside."""
    corners = []
    for k in range(10):
        r = outer if k % 2 == 0 else inner
        a = math.pi * k / 5
        corners.append((cx + r * math.sin(a), cy - r * math.cos(a)))
    nearest = float("inf")
    inside = False
    for i in range(10):
        (ax, ay), (bx, by) = corners[i], corners[(i + 1) % 10]
        ex, ey = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * ex + (y - ay) * ey) / (ex * ex + ey * ey)))
        nearest = min(nearest, math.hypot(x - ax - t * ex, y - ay - t * ey))
        if (ay > y) != (by > y) and x < ax + (y - ay) * ex / ey:
            inside = not inside
    return -nearest if inside else nearest


def star(x, y):
    """A white star with a darker rim, tinted gold when earned and grey when not."""
    d = star_distance(x, y, 64, 68, 60, 27)
    rim = (0.8, 0.8, 0.8, coverage(d))
    face = (1, 1, 1, coverage(d + 7))
    return over(face, rim)


def belt(x, y):
    """Dark rubber with yellow chevrons pointing up the texture; tiles seamlessly both ways."""
    v = (y + abs(x - 64) * 0.6) % 64
    stripe = coverage(abs(v - 16) - 8)
    rubber = (0.22, 0.22, 0.26, 1)
    return over((1.0, 0.78, 0.15, stripe), rubber)


if __name__ == "__main__":
    write_png("joystick_ring.png", 256, 256, ring)
    write_png("joystick_knob.png", 128, 128, knob)
    write_png("button.png", 256, 128, button)
    write_png("panel.png", 256, 256, panel)
    write_png("bar.png", 256, 64, pill)
    write_png("coin.png", 128, 128, coin)
    write_png("belt.png", 128, 128, belt)
    write_png("star.png", 128, 128, star)
