#!/usr/bin/env python3
"""The web game as a phone player gets it: headless Chromium emulating a phone (390x844 CSS px,
device pixel ratio 3, touch only, a phone's user agent) on the served page.

  tests/web/phone_test.py SITE_DIR [--shots DIR] [--frames-only]

SITE_DIR is the packaged page (build/web/site). One fresh browser profile plays the tour: the
first visit's download, a tap on START letting the sound run (and again after the sound was held),
a race under touch to its end (inside a notch's and a home bar's safe areas), the shop, the pause menu and its settings, the phone turned on its
side, full screen asked again, the manifest and installability, the second visit's download, and
a reload with the server gone; the console stays free of errors and warnings throughout. It also
measures the drawn frame at device pixel ratios 1 and 3. Prints one line per check; exits 1 when
one fails. --frames-only measures the drawn frames alone.
"""
import argparse
import base64
import http.server
import json
import os
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser_test import (assert_shows_a_scene, checker, hold_stick_until_decided, open_game,  # noqa: E402
                          picture_difference)
from webdriver import Browser  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PHONE = {"width": 390, "height": 844, "deviceScaleFactor": 3, "mobile": True}
# A notch above and a home bar below, as such a phone reports them (CSS px).
SAFE_AREA = {"top": 47, "bottom": 34}
PHONE_UA = ("Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) "
            "Chrome/120.0.0.0 Mobile Safari/537.36")
# The session pings' address in content/Resources/Settings.asset.json.
PING_PORT = 8765
FIRST_VISIT_LIMIT = 2_500_000
SECOND_VISIT_LIMIT = 50_000
RACE_LIMIT = 90  # wall seconds for the touch race to be decided
# The UI's reference layout; the game scales it by the geometric mean of the size ratios.
REFERENCE = (1080, 1920)


class CountingServer:
    """scripts/serve_web.py on a free loopback port, counting the bytes of its answers."""

    def __init__(self, folder, port=0):
        self.folder = folder
        self._process = subprocess.Popen(
            [sys.executable, os.path.join(ROOT, "scripts", "serve_web.py"), folder, "--port", str(port),
             "--quiet", "--count"], stdout=subprocess.PIPE, text=True)
        self.url = self._process.stdout.readline().strip()
        assert self.url.startswith("http://127.0.0.1:"), "the server printed no address"
        self.port = int(self.url.rstrip("/").rsplit(":", 1)[1])
        self._lines, self._lock = [], threading.Lock()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self._process.stdout:
            with self._lock:
                self._lines.append(line.split())

    def take(self):
        """The answers since the last call: (status, path, encoding, bytes)."""
        time.sleep(0.3)  # the last answers' lines
        with self._lock:
            lines, self._lines = self._lines, []
        return [(int(s), p, e, int(n)) for _, s, p, e, n in (line for line in lines if len(line) == 5)]

    def close(self):
        self._process.terminate()
        self._process.wait(10)


class PingStub:
    """The analytics service on the pings' loopback address, answering each ping with 200 and
    the cross-origin header a web game's service sends."""

    def __init__(self):
        pings = self.pings = []

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                pings.append(self.path)
                self.send_response(200)
                self.send_header("Access-Control-Allow-Origin", "*")
                self.send_header("Content-Length", "0")
                self.end_headers()

            def log_message(self, *args):
                pass

        try:
            self._server = http.server.ThreadingHTTPServer(("127.0.0.1", PING_PORT), Handler)
        except OSError as e:
            raise SystemExit(f"the pings' port {PING_PORT} is taken ({e}); the tour needs it") from None
        threading.Thread(target=self._server.serve_forever, daemon=True).start()

    def close(self):
        self._server.shutdown()
        self._server.server_close()


def emulate_phone(browser, landscape=False, ratio=3):
    metrics = dict(PHONE, deviceScaleFactor=ratio)
    if landscape:
        metrics.update(width=PHONE["height"], height=PHONE["width"],
                       screenOrientation={"type": "landscapePrimary", "angle": 90})
    else:
        metrics["screenOrientation"] = {"type": "portraitPrimary", "angle": 0}
    browser.devtools("Emulation.setDeviceMetricsOverride", metrics)
    browser.devtools("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
    browser.devtools("Emulation.setUserAgentOverride", {"userAgent": PHONE_UA, "platform": "Linux armv8l"})
    browser.devtools("Emulation.setSafeAreaInsetsOverride", {"insets": SAFE_AREA})


def ui_point(browser, anchor, position, pivot=(0.5, 0.5), size=(0, 0)):
    """The CSS point at the centre of a UI element of the reference layout: its anchor (fractions
    of the canvas from the bottom left), anchored position and size in layout units, pivot."""
    left, top, width, height = browser.run("const r = document.getElementById('canvas').getBoundingClientRect();"
                                           "return [r.left, r.top, r.width, r.height];")
    unit = ((width / REFERENCE[0]) * (height / REFERENCE[1])) ** 0.5
    x = anchor[0] * width + (position[0] + (0.5 - pivot[0]) * size[0]) * unit
    y = anchor[1] * height + (position[1] + (0.5 - pivot[1]) * size[1]) * unit
    return left + x, top + height - y


# Centres of the controls the tour taps (content/prefabs/ui, content/scenes/shop.scene.json).
START = ((0.5, 0), (0, 420))
SHOP = ((1, 1), (-40, -500), (1, 1), (380, 180))
SHOP_BACK = ((0, 1), (40, -60), (0, 1), (280, 150))
PAUSE = ((1, 1), (-36, -36), (1, 1), (180, 180))
RESUME = ((0.5, 0.5), (0, 110))
SETTINGS = ((0.5, 0.5), (0, -160))
SETTINGS_BACK = ((0.5, 0.5), (0, -660))
END_BUTTON = ((0.5, 0), (0, 420))


def tap(browser, control, settle=0.8):
    x, y = ui_point(browser, *control)
    browser.touch("touchStart", [(9, x, y)])
    browser.touch("touchEnd", [])
    time.sleep(settle)


def screenshot(browser, shots, name):
    """The view at its CSS size (a third of the phone's pixels: enough to look at and compare)."""
    width, height, ratio = browser.run("return [innerWidth, innerHeight, devicePixelRatio];")
    shot = browser.devtools("Page.captureScreenshot", {
        "format": "png", "clip": {"x": 0, "y": 0, "width": width, "height": height, "scale": 1 / ratio}})
    path = os.path.join(shots, name)
    with open(path, "wb") as out:
        out.write(base64.b64decode(shot["data"]))
    return path


def console_problems(browser):
    return [f"{e.get('level')}: {e['message']}" for e in browser.console() if e.get("level") in ("SEVERE", "WARNING")]


def sent_bytes(answers):
    return sum(n for _, _, _, n in answers)


def wait_for_offline_copy(browser):
    browser.run("navigator.serviceWorker.ready.then(() => { window.knockabout.offlineReady = true; });")
    browser.wait_for("window.knockabout.offlineReady === true", 60, "the service worker to be ready")


def check_first_visit(browser, server, shots):
    """A first visit downloads at most 2.5 MB, precompressed; the game sits inside the safe area
    and its drawing buffer is capped."""
    emulate_phone(browser)
    browser.open(server.url)
    screenshot(browser, shots, "portrait-loading.png")  # the page's loading screen, as a rule
    browser.wait_for("window.knockabout.level !== null || window.knockabout.ended !== null", 90, "the first level")
    assert browser.run("return window.knockabout.ended;") is None, "the game stopped at once"
    wait_for_offline_copy(browser)
    time.sleep(1.5)
    answers = server.take()
    total = sent_bytes(answers)
    encodings = {p: e for _, p, e, _ in answers}
    game_files = [p for p in encodings if ".wasm" in p or ".data" in p or p.endswith(".js") and "knockabout." in p]
    assert game_files and all(encodings[p] == "br" for p in game_files), f"not all sent as brotli: {encodings}"
    assert total <= FIRST_VISIT_LIMIT, f"the first visit took {total} bytes: {answers}"
    width, height, top, bottom, css_w, css_h = browser.run(
        "const c = document.getElementById('canvas'); const r = c.getBoundingClientRect();"
        "return [c.width, c.height, r.top, r.bottom, r.width, r.height];")
    expected = (SAFE_AREA["top"], PHONE["height"] - SAFE_AREA["bottom"], PHONE["width"])
    assert (top, bottom, css_w) == expected, f"the canvas spans {top}..{bottom} x {css_w} CSS px, not {expected}"
    assert width <= 2 * css_w and height <= 2 * css_h, f"drawing buffer {width}x{height} for {css_w}x{css_h} CSS px"
    assert_shows_a_scene(screenshot(browser, shots, "portrait-pre-race.png"), "the pre-race screen")
    return f"{total / 1e6:.2f} MB in {len(answers)} answers; canvas {css_w}x{css_h} CSS px, buffer {width}x{height}"


def audio_states(browser):
    return browser.run("return window.knockabout.audioStates();")


def check_sound(browser, shots):
    """A tap on START lets the sound run; held again (as by a call), the next tap lets it go."""
    states = audio_states(browser)
    assert not states, f"before any tap the sound is {states} (it opens at the first gesture)"
    tap(browser, START, settle=0.5)
    browser.wait_for("window.knockabout.events.some((e) => e[0] === 'started')", 30, "the race to start")
    browser.wait_for("window.knockabout.audioStates().length > 0 && "
                     "window.knockabout.audioStates().every((s) => s === 'running')", 5, "the sound to run")
    browser.run("window.knockabout.held = Promise.all(Object.values(AL.contexts).map((c) => c.audioCtx.suspend()));")
    browser.wait_for("window.knockabout.audioStates().every((s) => s === 'suspended')", 5, "the sound to be held")
    stick = ui_point(browser, (0.5, 0), (0, 300))
    browser.touch("touchStart", [(2, *stick)])
    browser.touch("touchEnd", [])
    browser.wait_for("window.knockabout.audioStates().every((s) => s === 'running')", 5, "the sound to run again")
    return "running after START, and again after being held"


def check_race(browser, shots):
    """A finger on the stick plays the race to its end."""
    stick = ui_point(browser, (0.5, 0), (0, 300))
    before = screenshot(browser, shots, "portrait-race-start.png")
    browser.touch("touchStart", [(2, *stick)])
    for step in range(1, 11):
        browser.touch("touchMove", [(2, stick[0], stick[1] - 6 * step)])
        time.sleep(0.05)
    time.sleep(3)
    during = screenshot(browser, shots, "portrait-race.png")
    assert picture_difference(before, during) > 0.1, "the view hardly changed while running"
    races = hold_stick_until_decided(browser, stick, RACE_LIMIT)
    browser.touch("touchEnd", [])
    time.sleep(3)  # the end screen's count-up
    screenshot(browser, shots, "portrait-end.png")
    race = races[0]
    assert race["result"] in ("win", "lose"), races
    return f"level {race['level']} {race['result']} place {race['place']} {race['time']} s"


def check_shop_pause_settings(browser, shots):
    """From the end screen to the next pre-race screen, the shop and back, then the pause menu,
    its settings and back to the race."""
    level = browser.run("return window.knockabout.level;")
    events = len(browser.run("return window.knockabout.events;"))
    tap(browser, END_BUTTON)
    browser.wait_for(f"window.knockabout.events.slice({events}).some((e) => e[0] === 'level')", 60,
                     "the next pre-race screen")
    time.sleep(1.5)
    pre_race = screenshot(browser, shots, "portrait-next-pre-race.png")
    tap(browser, SHOP, settle=3)
    shop = screenshot(browser, shots, "portrait-shop.png")
    assert picture_difference(pre_race, shop) > 0.2, "the shop did not open"
    tap(browser, SHOP_BACK)
    browser.wait_for(f"window.knockabout.events.slice({events}).filter((e) => e[0] === 'level').length >= 2", 60,
                     "the level again after the shop")
    time.sleep(1.5)
    tap(browser, PAUSE)
    paused = screenshot(browser, shots, "portrait-paused.png")
    tap(browser, SETTINGS)
    settings = screenshot(browser, shots, "portrait-settings.png")
    assert picture_difference(paused, settings) > 0.05, "the settings did not open"
    tap(browser, SETTINGS_BACK)
    tap(browser, RESUME)
    return f"level {level} -> {browser.run('return window.knockabout.level;')}, shop, pause, settings"


def check_sideways(browser, shots):
    """On its side the phone shows the prompt over the game, which pauses (its pause menu is up
    when the phone is upright again, waiting for the player's Resume)."""
    before = screenshot(browser, shots, "portrait-before-turn.png")
    emulate_phone(browser, landscape=True)
    browser.wait_for("window.knockabout.sideways === true", 5, "the page to see the phone on its side")
    time.sleep(1.5)
    screenshot(browser, shots, "landscape-turn-prompt.png")
    shown = browser.run("return getComputedStyle(document.getElementById('turn')).display;")
    assert shown == "flex", f"the prompt is {shown}"
    emulate_phone(browser)
    browser.wait_for("window.knockabout.sideways === false", 5, "the page to see the phone upright")
    time.sleep(1.5)
    upright = screenshot(browser, shots, "portrait-after-turn.png")
    paused = picture_difference(before, upright)
    assert paused > 0.3, f"no pause menu after the turn ({paused:.0%} of the view changed)"
    tap(browser, RESUME)
    resumed = picture_difference(before, screenshot(browser, shots, "portrait-resumed.png"))
    assert resumed < paused, "Resume did not close the pause menu"
    return f"prompt shown; upright again {paused:.0%} of the view is the pause menu"


def check_fullscreen(browser):
    """Every tap while not full screen asks for it again."""
    browser.run("if (document.fullscreenElement) document.exitFullscreen();")
    browser.wait_for("!document.fullscreenElement", 5, "full screen to end")
    x, y = ui_point(browser, (0.5, 0.5), (0, 0))
    browser.touch("touchStart", [(3, x, y)])
    browser.touch("touchEnd", [])
    browser.wait_for("!!document.fullscreenElement", 5, "full screen after a tap")
    browser.run("document.exitFullscreen();")
    return "asked again after leaving it"


def check_installable(browser):
    """The manifest parses without errors and DevTools finds no installability error."""
    manifest = browser.devtools("Page.getAppManifest", {})
    errors = manifest.get("errors") or []
    assert not errors, f"manifest errors: {errors}"
    parsed = json.loads(manifest.get("data") or "{}")
    for key in ("name", "icons", "display", "orientation", "theme_color", "start_url"):
        assert parsed.get(key), f"the manifest has no {key}"
    install = browser.devtools("Page.getInstallabilityErrors", {}).get("installabilityErrors") or []
    assert not install, f"installability errors: {install}"
    persisted = browser.run("return window.knockabout.persisted;")
    asked = browser.run("return localStorage.getItem('knockabout:persist-asked');")
    assert asked == "1", "persistent storage was not asked for"
    return f"{len(parsed['icons'])} icons, display {parsed['display']}, persisted {persisted}"


def check_second_visit(browser, server):
    """A second visit takes at most 50 KB: the page revalidated, the game from the kept copy."""
    server.take()
    open_game(browser, server.url)
    answers = server.take()
    total = sent_bytes(answers)
    assert total <= SECOND_VISIT_LIMIT, f"the second visit took {total} bytes: {answers}"
    return f"{total} bytes in {len(answers)} answers"


def check_offline(browser, server, shots):
    """With the server gone, a reload plays."""
    server.close()
    open_game(browser, server.url)
    time.sleep(1.5)
    assert_shows_a_scene(screenshot(browser, shots, "portrait-offline.png"), "the offline page")
    return "first level ready without a server"


def drawn_frames(browser, url, ratio, seconds=8):
    """Median and p90 time between shown frames (ms) in the race, and the drawing buffer, at a
    device pixel ratio; with ?fixed-quality, at the setting's quality."""
    emulate_phone(browser, ratio=ratio)
    open_game(browser, url)
    time.sleep(1)
    tap(browser, START, settle=1)
    browser.run("""
        const times = window.knockabout.frameTimes = [];
        let last = performance.now();
        const tick = (now) => { times.push(now - last); last = now; if (times.length < 100000) requestAnimationFrame(tick); };
        requestAnimationFrame(tick);""")
    time.sleep(seconds)
    times = browser.run("const t = window.knockabout.frameTimes; window.knockabout.frameTimes = []; return t;")[2:]
    size = browser.run("const c = document.getElementById('canvas'); return [c.width, c.height];")
    times.sort()
    return statistics.median(times), times[int(0.9 * (len(times) - 1))], len(times), size


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("site")
    parser.add_argument("--shots", default=None)
    parser.add_argument("--frames-only", action="store_true")
    args = parser.parse_args()
    shots = args.shots or tempfile.mkdtemp(prefix="knockabout-phone-")
    os.makedirs(shots, exist_ok=True)
    failures = []
    check = checker(failures)

    server = CountingServer(args.site)
    pings = PingStub()
    problems = []  # (check, console line) through the tour
    try:
        if not args.frames_only:
            with tempfile.TemporaryDirectory() as profile, Browser(profile) as browser:
                plain_check = check

                def check(name, step):  # noqa: F811 (the tour's checks also collect the console)
                    plain_check(name, step)
                    problems.extend((name, line) for line in console_problems(browser))

                check("a first visit downloads at most 2.5 MB, precompressed, inside the safe area, capped",
                      lambda: check_first_visit(browser, server, shots))
                check("a tap on START lets the sound run, every time it is held", lambda: check_sound(browser, shots))
                check("a finger on the stick plays the race to its end", lambda: check_race(browser, shots))
                check("the shop, the pause menu and its settings answer taps",
                      lambda: check_shop_pause_settings(browser, shots))
                check("on its side the phone shows a prompt over the held game", lambda: check_sideways(browser, shots))
                check("a tap asks for full screen again", lambda: check_fullscreen(browser))
                check("the page is installable", lambda: check_installable(browser))
                check("a second visit downloads at most 50 KB", lambda: check_second_visit(browser, server))

                def quiet_console():
                    problems.extend(("the end", line) for line in console_problems(browser))
                    assert not problems, "console: " + " | ".join(f"[{n}] {line}" for n, line in problems[:6])
                    assert pings.pings, "no session ping reached the service"
                    return f"{len(pings.pings)} pings answered"

                check("the console has no error or warning through the tour", quiet_console)
                check("a reload without the server plays", lambda: check_offline(browser, server, shots))
                server = None
        if server is None:
            server = CountingServer(args.site)
        with tempfile.TemporaryDirectory() as profile, Browser(profile) as browser:
            def frames():
                lines = []
                for ratio in (1, 3):
                    for fixed in (False, True):
                        url = server.url + ("?fixed-quality" if fixed else "")
                        p50, p90, count, size = drawn_frames(browser, url, ratio)
                        lines.append(f"DPR {ratio} {'setting' if fixed else 'auto'}: p50 {p50:.0f} ms, "
                                     f"p90 {p90:.0f} ms ({count} frames, buffer {size[0]}x{size[1]})")
                return "; ".join(lines)

            check("drawn frames at device pixel ratios 1 and 3", frames)
    finally:
        pings.close()
        if server is not None:
            server.close()
    print(f"screenshots in {shots}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
