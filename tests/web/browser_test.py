#!/usr/bin/env python3
"""The web build in a real browser: headless Chromium with software WebGL opens the served page.

  tests/web/browser_test.py BUILD_DIR [--desktop KNOCKABOUT] [--shots DIR]

BUILD_DIR is the web build's packaged page (build/web/site). With --desktop, the autoplay run's races
are compared with the desktop program's for the same seed. Prints one line per check; exits 1 when
one fails.
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile
import time
import traceback

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "app", "web"))
from package import read_png as decode_png  # noqa: E402 (the packaging's PNG reader)
from webdriver import Browser  # noqa: E402
SEED = 3
# Game seconds: long enough for the first race to be decided (about 32 s), the end screen, the next
# level to load and its count to begin.
AUTOPLAY_SECONDS = 46
PREFS = "/knockabout/prefs.sqlite3#"
# Wall seconds the touch race may take to be decided (level 0 takes about 30 s of game time).
TOUCH_RACE_LIMIT = 75


def picture_summary(path):
    """How many distinct colours (quantised) and what share of pixels the commonest one covers."""
    width, height, rows = decode_png(open(path, "rb").read())
    counts = {}
    for row in rows[::4]:
        for x in range(0, width * 4, 16):
            key = (row[x] >> 3, row[x + 1] >> 3, row[x + 2] >> 3)
            counts[key] = counts.get(key, 0) + 1
    return len(counts), max(counts.values()) / sum(counts.values())


def assert_shows_a_scene(path, what):
    colours, commonest = picture_summary(path)
    # The page's dark margins beside a portrait canvas on a wide view cover up to about 60%.
    assert colours >= 40 and commonest < 0.75, f"{what} looks blank: {colours} colours, commonest {commonest:.0%}"


class Server:
    """scripts/serve_web.py on a free loopback port."""

    def __init__(self, folder):
        self._process = subprocess.Popen(
            [sys.executable, os.path.join(ROOT, "scripts", "serve_web.py"), folder, "--port", "0", "--quiet"],
            stdout=subprocess.PIPE, text=True)
        self.url = self._process.stdout.readline().strip()
        assert self.url.startswith("http://127.0.0.1:"), "the server printed no address"

    def close(self):
        self._process.terminate()
        self._process.wait(10)


def console_errors(browser):
    return [e["message"] for e in browser.console() if e.get("level") == "SEVERE"]


def open_game(browser, url, timeout=90):
    browser.open(url)
    browser.wait_for("window.knockabout && (window.knockabout.level !== null || window.knockabout.ended !== null)",
                     timeout, "the first level")
    ended = browser.run("return window.knockabout.ended;")
    assert ended is None, f"the game stopped at once with status {ended}"


def check_boot(browser, server, shots):
    """The game boots behind its loading bar; the pre-race screen and a moment of play show the
    track."""
    open_game(browser, server.url + "?no-analytics")
    ms = browser.run("return window.knockabout.interactiveMs;")
    time.sleep(1.5)  # the pre-race screen's own animation settles
    shot = os.path.join(shots, "web-pre-race.png")
    browser.screenshot(shot)
    assert_shows_a_scene(shot, "the pre-race screen")
    assert browser.run("return getComputedStyle(document.getElementById('loading')).display;") == "none", \
        "the loading screen is still up"
    return f"first level ready {ms:.0f} ms after navigation"


def check_hint_follows_touch_points(browser, server, shots):
    """The pre-race hint names the keys where the device has no touch points (this headless
    browser) and the stick where it has (DevTools' touch emulation): the hint's strip differs."""
    keys = os.path.join(shots, "web-pre-race.png")
    assert os.path.exists(keys), "needs the boot check's screenshot"
    browser.devtools("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
    try:
        open_game(browser, server.url + "?no-analytics")
        assert browser.run("return navigator.maxTouchPoints;") == 5, "touch emulation did not take"
        time.sleep(1.5)
        touch = os.path.join(shots, "web-pre-race-touch.png")
        browser.screenshot(touch)
    finally:
        browser.devtools("Emulation.setTouchEmulationEnabled", {"enabled": False})
    top, height = browser.run("const r = document.getElementById('canvas').getBoundingClientRect();"
                              "return [r.top, r.height];")
    # The hint's line just below START; the rest of the screen shows the same pre-race scene.
    strip = (top + 0.865 * height, top + 0.9 * height)
    changed = picture_difference(keys, touch, rows=strip)
    assert changed > 0.02, f"the hint looks the same with and without touch points ({changed:.1%} of its strip)"
    return f"{changed:.0%} of the hint's strip differs"


def canvas_point(browser, fx, fy):
    """The page position (CSS px) at fractions fx, fy of the canvas's width and height."""
    box = browser.run("const r = document.getElementById('canvas').getBoundingClientRect();"
                      "return [r.left, r.top, r.width, r.height];")
    return box[0] + fx * box[2], box[1] + fy * box[3]


def check_touch(browser, server, shots):
    """Real touch events: a tap on START begins the race, a finger on the stick runs the player
    forward (the camera follows) until the race is decided, and the page's race report holds it."""
    open_game(browser, server.url + "?no-analytics&level=0")
    time.sleep(1.5)
    start = canvas_point(browser, 0.5, 0.776)  # the START button of the pre-race screen
    browser.touch("touchStart", [(1, *start)])
    browser.touch("touchEnd", [])
    browser.wait_for("window.knockabout.events.some((e) => e[0] === 'started')", 30, "the race to start")
    time.sleep(1.0)  # longer than a double tap, so the stick press is not a jump
    # (The first tap asked for full screen, so the view may have changed its size; it stays now.)
    before = os.path.join(shots, "web-touch-start.png")
    browser.screenshot(before)
    stick = canvas_point(browser, 0.5, 0.85)
    browser.touch("touchStart", [(2, *stick)])
    for step in range(1, 11):
        browser.touch("touchMove", [(2, stick[0], stick[1] - 6 * step)])
        time.sleep(0.05)
    time.sleep(4)
    during = os.path.join(shots, "web-touch-race.png")
    browser.screenshot(during)
    assert_shows_a_scene(during, "the race under touch")
    changed = picture_difference(before, during)
    # The canvas is about 40% of a wide view; a still player would change little beyond the UI.
    assert changed > 0.1, f"the view hardly changed after running ({changed:.0%} of pixels)"
    races = hold_stick_until_decided(browser, stick, TOUCH_RACE_LIMIT)
    browser.touch("touchEnd", [])
    browser.screenshot(os.path.join(shots, "web-touch-end.png"))
    assert len(races) == 1 and races[0]["result"] in ("win", "lose") and races[0]["level"] == 0, \
        f"the page's report after the touch race: {races}"
    race = races[0]
    lost = f" ({race['lostAt']})" if race["lostAt"] else ""
    return f"{changed:.0%} of the view changed; level 0 {race['result']}{lost} place {race['place']} {race['time']} s"


def hold_stick_until_decided(browser, stick, limit):
    """Keeps the finger pushed forward on the stick, swaying a little to either side, until the
    page's race report holds a race; returns the report's entries."""
    deadline = time.monotonic() + limit
    sway = 0
    while time.monotonic() < deadline:
        races = json.loads(browser.run("return window.knockabout.report();") or "[]")
        if races:
            return races
        sway += 1
        browser.touch("touchMove", [(2, stick[0] + (6 if sway % 4 < 2 else -6), stick[1] - 60)])
        time.sleep(0.5)
    raise AssertionError(f"no race decided within {limit} s of touch play")


def picture_difference(a, b, rows=None):
    """The share of sampled pixels that differ clearly between two screenshots of one size; with
    `rows` (first, last in CSS px) only between those rows."""
    _, height, rows_a = decode_png(open(a, "rb").read())
    _, _, rows_b = decode_png(open(b, "rb").read())
    first, last, step = 0, height, 4
    if rows:
        first, last, step = max(0, int(rows[0])), min(height, int(rows[1]) + 1), 1
    differ = total = 0
    for row_a, row_b in zip(rows_a[first:last:step], rows_b[first:last:step]):
        for x in range(0, min(len(row_a), len(row_b)), 16):
            total += 1
            differ += sum(abs(row_a[x + c] - row_b[x + c]) for c in range(3)) > 60
    return differ / max(1, total)


def run_autoplay(browser, server, shots):
    open_game(browser, server.url + f"?autoplay&seconds={AUTOPLAY_SECONDS}&seed={SEED}&no-analytics&level=0")
    browser.wait_for("window.knockabout.ended !== null", 240, "the end of the autoplay run")
    shot = os.path.join(shots, "web-autoplay-end.png")
    browser.screenshot(shot)
    assert_shows_a_scene(shot, "the screen at the end of the run")
    assert browser.run("return window.knockabout.ended;") == 0, "the autoplay run failed"
    text = browser.run("return window.knockabout.report();")
    assert text, "no race report on the page"
    return json.loads(text)


def desktop_races(program):
    with tempfile.TemporaryDirectory() as data:
        report = os.path.join(data, "report.json")
        subprocess.run([program, "--headless", "--autoplay", "--seconds", str(AUTOPLAY_SECONDS), "--seed", str(SEED),
                        "--no-analytics", "--data-dir", data, "--report", report],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=600)
        return json.load(open(report))


def same_races(web, desktop):
    """Level, result, place and coins match; race times agree to a tenth of a second (the browser's
    floating point differs from the desktop compiler's in the last bits)."""
    keys = ("level", "scene", "result", "place", "coins")
    if [{k: r[k] for k in keys} for r in web] != [{k: r[k] for k in keys} for r in desktop]:
        return False
    return all(abs(w["time"] - d["time"]) <= 0.1 for w, d in zip(web, desktop))


def checker(failures):
    """check(name, step): runs one check, prints its line (with the note `step` returns) and adds
    its name to `failures` when it fails; one failed check does not hide the others."""
    def check(name, step):
        started = time.monotonic()
        try:
            note = step()
            print(f"ok   {name} ({time.monotonic() - started:.1f} s){': ' + note if note else ''}", flush=True)
        except Exception as e:
            failures.append(name)
            print(f"FAIL {name}: {e}", flush=True)
            if not isinstance(e, AssertionError):
                traceback.print_exc()
    return check


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--desktop")
    parser.add_argument("--shots", default=None)
    args = parser.parse_args()
    shots = args.shots or tempfile.mkdtemp(prefix="knockabout-web-")
    os.makedirs(shots, exist_ok=True)

    failures = []
    check = checker(failures)

    server = Server(args.build)
    try:
        with tempfile.TemporaryDirectory() as profile, Browser(profile) as browser:
            check("the game boots and shows its pre-race screen", lambda: check_boot(browser, server, shots))
            check("the pre-race hint names the keys without touch points and the stick with them",
                  lambda: check_hint_follows_touch_points(browser, server, shots))
            check("a tap on START and a finger on the stick play a race to its end", lambda: check_touch(browser, server, shots))
            races = []

            def autoplay():
                races.extend(run_autoplay(browser, server, shots))
                assert races and races[0]["result"] in ("win", "lose"), f"no race decided: {races}"
                return ", ".join(f"level {r['level']} {r['result']} place {r['place']} {r['time']} s" for r in races)

            check("autoplay in the page runs a race and reports it", autoplay)

            def reload_keeps_progress():
                assert races and races[0]["result"] == "win", "needs the autoplay run's win"
                coins = browser.run(f"return localStorage.getItem('{PREFS}PlayerCoins');")
                open_game(browser, server.url + "?no-analytics")
                level = browser.run("return window.knockabout.level;")
                assert level == races[0]["level"] + 1, f"after a reload the game opens level {level}"
                after = browser.run(f"return localStorage.getItem('{PREFS}PlayerCoins');")
                assert after is not None and int(after) >= races[0]["coins"] and after == coins, \
                    f"coins {coins} before the reload, {after} after"
                return f"level {level}, coins {after}"

            check("saved progress survives a reload", reload_keeps_progress)
            if args.desktop:
                def matches_desktop():
                    desktop = desktop_races(args.desktop)
                    assert same_races(races, desktop), f"web {races} but desktop {desktop}"

                check("the same seed gives the desktop build's races", matches_desktop)

            def no_console_errors():
                errors = console_errors(browser)
                assert not errors, "console errors: " + " | ".join(errors[:5])

            check("the browser console has no error", no_console_errors)
    finally:
        server.close()
    print(f"screenshots in {shots}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
