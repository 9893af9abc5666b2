"""A small client of ChromeDriver for the browser tests: headless Chromium with software WebGL,
driven over the WebDriver protocol, with the DevTools protocol for real touch events."""
import base64
import json
import os
import socket
import subprocess
import time
import urllib.error
import urllib.request

CHROMIUM = os.environ.get("KNOCKABOUT_CHROMIUM", "/usr/bin/chromium")
CHROMEDRIVER = os.environ.get("KNOCKABOUT_CHROMEDRIVER", "/usr/bin/chromedriver")

# WebGL 2 without a GPU, a phone-sized portrait view, and nothing of the desktop browser's own.
CHROMIUM_ARGS = [
    "--headless=new",
    "--no-sandbox",
    "--disable-dev-shm-usage",
    "--use-gl=angle",
    "--use-angle=swiftshader",
    "--enable-unsafe-swiftshader",
    "--ignore-gpu-blocklist",
    "--window-size=450,800",
    "--no-first-run",
    "--no-default-browser-check",
    "--disable-extensions",
    "--disable-background-networking",
    "--disable-renderer-backgrounding",
    "--disable-background-timer-throttling",
    "--disable-backgrounding-occluded-windows",
    "--mute-audio",
]


class WebDriverError(RuntimeError):
    pass


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Browser:
    """One ChromeDriver process and one Chromium session; use as a context manager. With
    `sound_running` the page's audio runs from the start, as it does once a player has tapped: the
    browser allows sound without a gesture and each opened page gets a key press (the game opens
    its sound output at the first touch, click or key)."""

    def __init__(self, profile_dir, sound_running=False):
        self._sound_running = sound_running
        self._port = free_port()
        self._driver = subprocess.Popen(
            [CHROMEDRIVER, f"--port={self._port}"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self._base = f"http://127.0.0.1:{self._port}"
        self._wait_ready()
        args = CHROMIUM_ARGS + [f"--user-data-dir={profile_dir}"]
        if sound_running:
            args.append("--autoplay-policy=no-user-gesture-required")
        options = {"binary": CHROMIUM, "args": args}
        caps = {"browserName": "chrome", "goog:chromeOptions": options, "goog:loggingPrefs": {"browser": "ALL"}}
        answer = self._call("POST", "/session", {"capabilities": {"alwaysMatch": caps}})
        self._session = f"/session/{answer['sessionId']}"

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        try:
            self._call("DELETE", self._session)
        except (WebDriverError, OSError):
            pass
        self._driver.terminate()
        try:
            self._driver.wait(10)
        except subprocess.TimeoutExpired:
            self._driver.kill()

    def _wait_ready(self):
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            try:
                if self._call("GET", "/status").get("ready"):
                    return
            except (OSError, WebDriverError):
                pass
            time.sleep(0.1)
        raise WebDriverError("chromedriver did not start")

    def _call(self, method, path, body=None):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(self._base + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=300) as response:
                return json.loads(response.read() or b"{}").get("value")
        except urllib.error.HTTPError as e:
            raise WebDriverError(f"{method} {path}: {e.read().decode(errors='replace')[:2000]}") from None

    def session(self, method, path, body=None):
        return self._call(method, self._session + path, body)

    def open(self, url):
        self.session("POST", "/url", {"url": url})
        if self._sound_running:
            # The game opens its sound at the page's first gesture: a key it does not use.
            for kind in ("keyDown", "keyUp"):
                self.devtools("Input.dispatchKeyEvent", {"type": kind, "key": "F24", "code": "F24",
                                                         "windowsVirtualKeyCode": 135})

    def run(self, script, *args):
        """Runs `script` (a function body) in the page and returns what it returns."""
        return self.session("POST", "/execute/sync", {"script": script, "args": list(args)})

    def wait_for(self, expression, timeout, what):
        """Waits until `expression` is truthy in the page; returns its value."""
        deadline = time.monotonic() + timeout
        while True:
            value = self.run(f"return ({expression});")
            if value:
                return value
            if time.monotonic() > deadline:
                raise AssertionError(f"timed out after {timeout} s waiting for {what}")
            time.sleep(0.25)

    def screenshot(self, path):
        with open(path, "wb") as out:
            out.write(base64.b64decode(self.session("GET", "/screenshot")))

    def console(self):
        """The browser console's entries since the last call: dicts with level and message."""
        return self.session("POST", "/se/log", {"type": "browser"}) or []

    def devtools(self, command, params):
        """Sends one DevTools protocol command to the page."""
        return self.session("POST", "/goog/cdp/execute", {"cmd": command, "params": params})

    def touch(self, kind, points):
        """A real touch event: kind touchStart, touchMove or touchEnd; points (id, x, y) in CSS px."""
        touch_points = [{"x": x, "y": y, "id": i, "radiusX": 4, "radiusY": 4, "force": 1} for i, x, y in points]
        self.devtools("Input.dispatchTouchEvent", {"type": kind, "touchPoints": touch_points})
