#!/usr/bin/env python3
"""Synthesises every sound of the game into content/sounds/ (16-bit mono WAV).

Run from anywhere: python3 tools/sound-synth/make_sounds.py. Needs only the standard library and
writes the same files every time (fixed random seed). The written files are committed; change the
recipes here, not the files. Effects are 22050 Hz; the music pieces are 16000 Hz, one per world: an
intro, a melody (A) and its answer (B) over the world's chords, A again and a turn back, about
a minute long and a whole number of bars, so they loop without a seam.
"""
import math
import os
import random
import struct
import wave

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "content", "sounds")
RATE = 22050
MUSIC_RATE = 16000


def write(name, samples, rate=RATE):
    peak = max(1e-9, max(abs(s) for s in samples))
    scale = 0.8 / peak if peak > 0.8 else 1.0
    frames = b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s * scale)) * 32767)) for s in samples)
    with wave.open(os.path.join(OUT, name + ".wav"), "wb") as f:
        f.setnchannels(1)
        f.setsampwidth(2)
        f.setframerate(rate)
        f.writeframes(frames)


def length(seconds, rate=RATE):
    return int(seconds * rate)


def envelope(i, n, attack=0.005, rate=RATE, curve=4.0):
    """A fast attack, then an exponential fall to silence at the end."""
    t = i / rate
    a = min(1.0, t / attack) if attack > 0 else 1.0
    return a * math.exp(-curve * i / n) * (1 - i / n)


def sweep(seconds, f0, f1, wave_shape=math.sin, curve=4.0, rate=RATE):
    n = length(seconds, rate)
    out, phase = [], 0.0
    for i in range(n):
        f = f0 + (f1 - f0) * i / n
        phase += 2 * math.pi * f / rate
        out.append(wave_shape(phase) * envelope(i, n, curve=curve, rate=rate))
    return out


def noise(seconds, smooth=0.0, curve=6.0, rng=None, rate=RATE):
    """White noise through a one-pole low-pass (`smooth` 0 = none, towards 1 = darker)."""
    rng = rng or random.Random(1)
    n = length(seconds, rate)
    out, y = [], 0.0
    for i in range(n):
        y = smooth * y + (1 - smooth) * rng.uniform(-1, 1)
        out.append(y * envelope(i, n, attack=0.001, curve=curve, rate=rate))
    return out


def tone(freq, seconds, harmonics=(1.0,), curve=3.0, rate=RATE, attack=0.005):
    n = length(seconds, rate)
    return [sum(a * math.sin(2 * math.pi * freq * (k + 1) * i / rate) for k, a in enumerate(harmonics))
            * envelope(i, n, attack=attack, curve=curve, rate=rate) for i in range(n)]


def mix(*parts, gains=None):
    gains = gains or [1.0] * len(parts)
    n = max(len(p) for p in parts)
    return [sum(g * (p[i] if i < len(p) else 0.0) for p, g in zip(parts, gains)) for i in range(n)]


def sequence(notes, rate=RATE, **kwargs):
    """Notes as (frequency, start seconds, seconds), summed."""
    end = max(start + sec for _, start, sec in notes)
    out = [0.0] * length(end + 0.05, rate)
    for freq, start, sec in notes:
        offset = length(start, rate)
        for i, s in enumerate(tone(freq, sec, rate=rate, **kwargs)):
            out[offset + i] += s
    return out


def square(phase):
    return 1.0 if math.sin(phase) >= 0 else -1.0


def note(semitones_from_a4):
    return 440.0 * 2 ** (semitones_from_a4 / 12)


def effects():
    rng = random.Random(7)
    write("footstep", mix(noise(0.07, smooth=0.85, curve=8, rng=rng), tone(90, 0.07, curve=8), gains=[0.8, 0.5]))
    write("jump", sweep(0.2, 320, 760, curve=2.5))
    write("landing", mix(tone(70, 0.16, curve=6), noise(0.1, smooth=0.9, rng=rng), gains=[1.0, 0.6]))
    write("knockdown", mix(sweep(0.42, 520, 110, wave_shape=lambda p: math.sin(p) + 0.3 * square(p), curve=3),
                           noise(0.25, smooth=0.7, rng=rng), gains=[0.8, 0.4]))
    write("getup", sequence([(note(-9), 0.0, 0.1), (note(-2), 0.09, 0.16)], harmonics=(1.0, 0.3)))
    boing = length(0.38)
    write("bumper", [math.sin(2 * math.pi * (170 * i / RATE + 1.5 * math.sin(2 * math.pi * 12 * i / RATE)))
                     * envelope(i, boing, curve=3) for i in range(boing)])
    write("sweeper-hit", mix(noise(0.18, smooth=0.4, curve=7, rng=rng), sweep(0.18, 230, 150, wave_shape=square, curve=6),
                             gains=[0.7, 0.4]))
    write("cannon-shot", mix(noise(0.55, smooth=0.95, curve=5, rng=rng), sweep(0.5, 90, 40, curve=4), gains=[1.0, 0.9]))
    write("fruit-splat", mix(noise(0.22, smooth=0.6, curve=7, rng=rng), sweep(0.12, 400, 120, curve=6), gains=[0.8, 0.4]))
    write("countdown", tone(880, 0.18, harmonics=(1.0, 0.2), curve=3))
    write("go", mix(tone(1320, 0.45, harmonics=(1.0, 0.3), curve=2.5), tone(990, 0.45, curve=2.5), gains=[0.7, 0.5]))
    write("overtake", mix(noise(0.18, smooth=0.5, curve=4, rng=rng), sequence([(1568, 0.08, 0.22)], harmonics=(1.0, 0.4)),
                          gains=[0.25, 0.8]))
    whistle = length(0.55)
    write("finish", [math.sin(2 * math.pi * (2100 * i / RATE + 3 * math.sin(2 * math.pi * 28 * i / RATE)))
                     * envelope(i, whistle, attack=0.02, curve=1.5) for i in range(whistle)])
    write("win", sequence([(note(3), 0.0, 0.18), (note(7), 0.15, 0.18), (note(10), 0.3, 0.18), (note(15), 0.45, 0.7),
                           (note(10), 0.45, 0.7)], harmonics=(1.0, 0.4, 0.2), curve=2.5))
    write("lose", sequence([(note(3), 0.0, 0.25), (note(2), 0.25, 0.25), (note(1), 0.5, 0.25), (note(0), 0.75, 0.7)],
                           harmonics=(1.0, 0.5, 0.3), curve=2.5))
    write("coin", mix(tone(1760, 0.08, curve=5), tone(2640, 0.08, curve=6), gains=[0.6, 0.4]))
    write("purchase", sequence([(1760, 0.0, 0.1), (2349, 0.09, 0.3)], harmonics=(1.0, 0.5), curve=3))
    write("low-balance", sequence([(196, 0.0, 0.14), (165, 0.16, 0.2)], harmonics=(1.0, 0.6, 0.4), curve=2))
    write("ui-tap", tone(1200, 0.04, harmonics=(1.0, 0.3), curve=7, attack=0.001))
    # A falling whistle and a soft thump far below: a racer has dropped off the course.
    whistle = sweep(0.7, 1400, 300, wave_shape=lambda p: math.sin(p) + 0.2 * math.sin(2 * p), curve=1.2)
    thump = [0.0] * length(0.62) + mix(tone(60, 0.2, curve=6), noise(0.15, smooth=0.9, rng=rng), gains=[1.0, 0.5])
    write("fall", mix(whistle, thump, gains=[0.7, 0.9]))


def music(name, root, scale, bpm, verse, chorus, seed):
    """One world's piece: bass on the beat, a soft arpeggio and hat, and a lead melody. Sections
    of four-bar phrases: intro (verse chords, no lead), A (a motif over the verse, repeated with
    a changed ending), B (its answer over the chorus chords, an octave higher), A, and a turn (the
    chorus without lead) that leads back to the start. Each chord lasts a bar; `verse` and
    `chorus` are four scale degrees each."""
    rng = random.Random(seed)
    beat = 60.0 / bpm
    sections = [("intro", verse, None), ("A", verse, 0), ("A", verse, 1), ("B", chorus, 0), ("B", chorus, 1),
                ("A", verse, 0), ("A", verse, 1), ("turn", chorus, None)]
    bars = sum(len(chords) for _, chords, _ in sections)
    total = length(bars * 4 * beat, MUSIC_RATE)
    out = [0.0] * total

    def add(freq, start, seconds, gain, harmonics, curve, attack=0.005):
        offset = length(start, MUSIC_RATE)
        for i, v in enumerate(tone(freq, seconds, harmonics=harmonics, curve=curve, rate=MUSIC_RATE, attack=attack)):
            out[(offset + i) % total] += gain * v  # a tail past the end rings into the start

    def chord_of(degree):
        return [scale[(degree + k) % 7] + 12 * ((degree + k) // 7) for k in (0, 2, 4)]

    def degree_pitch(step):
        return scale[step % 7] + 12 * (step // 7)

    # The motif: a rhythm (beats) and scale steps above the chord's root, made once per piece, so
    # every A sounds like the same tune; B answers with its own.
    def motif():
        rhythm = rng.choice([[1, 0.5, 0.5, 1, 1], [0.5, 0.5, 1, 0.5, 0.5, 1], [1.5, 0.5, 1, 1], [1, 1, 0.5, 0.5, 1]])
        steps = [rng.choice((0, 2, 4)) if i % 2 == 0 else rng.choice((1, 2, 3, 4, 5)) for i in range(len(rhythm))]
        return rhythm, steps

    motifs = {"A": motif(), "B": motif()}
    bar = 0
    for section, chords, ending in sections:
        for n, degree in enumerate(chords):
            chord = chord_of(degree)
            for b in range(4):
                start = (bar * 4 + b) * beat
                add(note(root + chord[0] - 24), start, beat * 0.9, 0.5, (1.0, 0.5, 0.25), 3)
                pitch = chord[(b + bar) % 3] + 12
                add(note(root + pitch), start + beat / 2, beat * 0.45, 0.12, (1.0, 0.3), 4)
                hat = noise(0.04, smooth=0.1, curve=9, rng=rng, rate=MUSIC_RATE)
                offset = length(start + beat / 2, MUSIC_RATE)
                for i, v in enumerate(hat):
                    out[(offset + i) % total] += 0.06 * v
            if ending is not None:
                rhythm, steps = motifs[section]
                lift = 7 if section == "B" else 0
                t = 0.0
                last = n == len(chords) - 1
                for k, (beats, step) in enumerate(zip(rhythm, steps)):
                    pitch = degree_pitch(degree + step + lift) + 12
                    if last and k == len(rhythm) - 1:
                        pitch = degree_pitch(lift if ending else degree + lift) + 12  # home, or left open
                    add(note(root + pitch), (bar * 4 + t) * beat, beats * beat * 0.95, 0.32,
                        (1.0, 0.45, 0.25, 0.1), 1.6, attack=0.015)
                    t += beats
            bar += 1
    write(name, out, MUSIC_RATE)


MAJOR = [0, 2, 4, 5, 7, 9, 11]
MINOR = [0, 2, 3, 5, 7, 8, 10]

if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    effects()
    music("music-meadow", 3, MAJOR, 112, [0, 5, 3, 4], [3, 4, 0, 4], seed=11)
    music("music-orchard", 8, MAJOR, 120, [0, 3, 4, 0], [5, 3, 4, 4], seed=12)
    music("music-volcano", 0, MINOR, 132, [0, 5, 6, 4], [0, 3, 6, 4], seed=13)
    print("wrote", len(os.listdir(OUT)), "sounds to", os.path.relpath(OUT, ROOT))
