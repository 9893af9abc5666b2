#!/usr/bin/env python3
"""Packages the web build for players.

  package.py content SOURCE STAGED   the content folder as the page ships it (no demo scenes, no
                                     tools, no notes; long sounds as Ogg Vorbis), into STAGED
  package.py site APP PAGE_DIR ICON OUT
                                     the page's files in OUT: the game's files under content-hashed
                                     names, the page, its manifest, service worker and icons, each
                                     beside its brotli and gzip forms

Needs the standard library, oggenc (vorbis-tools) and brotli: the Python module where this
Python has it, else the brotli program (scripts/setup installs them).
"""
import gzip
import hashlib
import json
import os
import shutil
import struct
import subprocess
import sys
import zlib

try:
    import brotli
except ImportError:  # another Python than the system's, without the module
    brotli = None

# What the player's package leaves out of the content folder: scenes only the desktop program
# opens (demos, tool scenes) and the files that only explain or make content.
LEFT_OUT_DIRS = {os.path.join("scenes", "demo"), os.path.join("scenes", "tools")}
LEFT_OUT_SUFFIXES = (".py", ".md")

# Sound files larger than this go into the package as Ogg Vorbis under their own names (the
# engine reads either): the music, which as 16-bit PCM would be most of the download.
COMPRESSED_SOUND_BYTES = 256 * 1024
VORBIS_QUALITY = "3"

# Compressed forms smaller than this share of the file are kept; others would only cost CPU.
WORTH_COMPRESSING = 0.95


def stage_content(source, staged):
    """Copies `source` into `staged`, leaving out what players never load; files already there
    and unchanged are left alone, so the link step sees new times only for changed files."""
    wanted = set()
    for folder, dirs, files in os.walk(source):
        relative = os.path.relpath(folder, source)
        dirs[:] = sorted(d for d in dirs if os.path.normpath(os.path.join(relative, d)) not in LEFT_OUT_DIRS)
        for name in files:
            if name.endswith(LEFT_OUT_SUFFIXES):
                continue
            path = os.path.normpath(os.path.join(relative, name))
            wanted.add(path)
            target = os.path.join(staged, path)
            data = open(os.path.join(folder, name), "rb").read()
            if name.endswith(".wav") and len(data) > COMPRESSED_SOUND_BYTES:
                data = vorbis(os.path.join(folder, name))
            if os.path.exists(target) and open(target, "rb").read() == data:
                continue
            os.makedirs(os.path.dirname(target), exist_ok=True)
            with open(target, "wb") as out:
                out.write(data)
    for folder, _, files in os.walk(staged, topdown=False):
        for name in files:
            path = os.path.normpath(os.path.relpath(os.path.join(folder, name), staged))
            if path not in wanted:
                os.remove(os.path.join(folder, name))
        if folder != staged and not os.listdir(folder):
            os.rmdir(folder)


def vorbis(wav):
    """The WAV file as Ogg Vorbis (the same bytes for the same file: a fixed stream serial)."""
    try:
        return subprocess.run(["oggenc", "--quiet", "-q", VORBIS_QUALITY, "--serial", "1", "-o", "-", wav],
                              stdout=subprocess.PIPE, check=True).stdout
    except FileNotFoundError:
        raise SystemExit("package.py: oggenc is missing (vorbis-tools; scripts/setup installs it)") from None


def hashed_name(name, data):
    stem, dot, suffix = name.rpartition(".")
    return f"{stem}.{hashlib.sha256(data).hexdigest()[:10]}.{suffix}"


def read_png(data):
    """(width, height, RGBA rows) of an 8-bit RGB or RGBA PNG without interlacing (what the icon
    tool and Chromium's screenshots write)."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    at, idat, channels = 8, b"", 4
    while at < len(data):
        length = int.from_bytes(data[at:at + 4], "big")
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height = struct.unpack(">II", body[:8])
            assert body[8] == 8 and body[9] in (2, 6) and body[12] == 0, "not an 8-bit RGB(A) PNG without interlacing"
            channels = 4 if body[9] == 6 else 3
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw, stride, rows = zlib.decompress(idat), width * channels, []
    previous = bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - channels] if x >= channels else 0
            up, corner = previous[x], previous[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + left) & 255
            elif kind == 2:
                line[x] = (line[x] + up) & 255
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[x] = (line[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(bytes(line) if channels == 4 else bytes(
            b for i in range(width) for b in (*line[i * 3:i * 3 + 3], 255)))
        previous = line
    return width, height, rows


def write_png(width, height, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    raw = b"".join(b"\x00" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def scaled_png(data, size):
    """The PNG scaled to size x size, each target pixel the coverage-weighted mean of the source
    pixels under it (alpha-weighted, so transparent edges keep their colour)."""
    width, height, rows = read_png(data)
    if (width, height) == (size, size):
        return data
    out = []
    for ty in range(size):
        y0, y1 = ty * height / size, (ty + 1) * height / size
        line = bytearray()
        for tx in range(size):
            x0, x1 = tx * width / size, (tx + 1) * width / size
            acc, weight = [0.0] * 4, 0.0
            for sy in range(int(y0), min(height, int(y1 + 0.999999))):
                wy = min(y1, sy + 1) - max(y0, sy)
                row = rows[sy]
                for sx in range(int(x0), min(width, int(x1 + 0.999999))):
                    w = wy * (min(x1, sx + 1) - max(x0, sx))
                    r, g, b, a = row[sx * 4:sx * 4 + 4]
                    acc[0] += r * a * w
                    acc[1] += g * a * w
                    acc[2] += b * a * w
                    acc[3] += a * w
                    weight += w
            alpha = acc[3] / weight
            line += bytes([round(acc[c] / acc[3]) if acc[3] else 0 for c in range(3)] + [round(alpha)])
        out.append(bytes(line))
    return write_png(size, size, out)


def brotli_compress(data):
    if brotli is not None:
        return brotli.compress(data, quality=11)
    return subprocess.run(["brotli", "-q", "11", "-c"], input=data, stdout=subprocess.PIPE, check=True).stdout


def write_with_compressed_forms(out, name, data):
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
    for suffix, squeeze in ((".br", brotli_compress),
                            (".gz", lambda d: gzip.compress(d, 9, mtime=0))):
        packed = squeeze(data)
        if len(packed) < WORTH_COMPRESSING * len(data):
            with open(os.path.join(out, name + suffix), "wb") as f:
                f.write(packed)


def build_site(app, page_dir, icon, out):
    if os.path.isdir(out):
        shutil.rmtree(out)
    os.makedirs(out)
    files = {}  # plain name -> (served name, bytes)
    for name in ("knockabout.js", "knockabout.wasm", "knockabout.data"):
        data = open(os.path.join(app, name), "rb").read()
        files[name] = (hashed_name(name, data), data)
    icon_data = open(icon, "rb").read()
    for size in (192, 256):
        data = scaled_png(icon_data, size)
        files[f"icon-{size}.png"] = (hashed_name(f"icon-{size}.png", data), data)
    names = {plain: served for plain, (served, _) in files.items()}

    manifest = json.loads(open(os.path.join(page_dir, "manifest.webmanifest")).read())
    manifest["icons"] = [{"src": names[f"icon-{s}.png"], "sizes": f"{s}x{s}", "type": "image/png", "purpose": "any"}
                         for s in (192, 256)]
    page_files = {"manifest.webmanifest": json.dumps(manifest, indent=2).encode() + b"\n"}

    # The page learns the served names and the game files' sizes (the loading bar counts the
    # unpacked bytes, whatever encoding the transfer used).
    version = hashlib.sha256("".join(sorted(names.values())).encode()).hexdigest()[:10]
    build = {"version": version, "files": names,
             "sizes": {plain: len(data) for plain, (_, data) in files.items() if plain.startswith("knockabout.")}}
    page = open(os.path.join(page_dir, "index.html")).read()
    page_files["index.html"] = page.replace("@BUILD@", json.dumps(build)).replace(
        "@ICON@", names["icon-192.png"]).encode()
    worker = open(os.path.join(page_dir, "sw.js")).read()
    worker = worker.replace("@VERSION@", json.dumps(version)).replace(
        "@FILES@", json.dumps(sorted(names.values())))
    page_files["sw.js"] = worker.encode()

    for served, data in files.values():
        write_with_compressed_forms(out, served, data)
    for name, data in page_files.items():
        write_with_compressed_forms(out, name, data)


def main(argv):
    if len(argv) == 3 and argv[0] == "content":
        stage_content(argv[1], argv[2])
    elif len(argv) == 5 and argv[0] == "site":
        build_site(*argv[1:])
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
