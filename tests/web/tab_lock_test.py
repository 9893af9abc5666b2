#!/usr/bin/env python3
"""Two tabs of the page on one browser profile: the first keeps the saved progress, the second
tells the player it is open in another tab and writes nothing; a reload keeps the lock.

    python3 tests/web/tab_lock_test.py build/web/site
"""
import argparse
import sys
import tempfile
import time

from browser_test import PREFS, Server, open_game
from webdriver import Browser

LOCK = "return Module.knockaboutTabLock;"  # 1: this tab holds the store, 2: another tab does


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--shot", default=None)
    args = parser.parse_args()
    server = Server(args.build)
    try:
        with tempfile.TemporaryDirectory() as profile, Browser(profile) as browser:
            url = server.url + "?no-analytics"
            open_game(browser, url)
            browser.wait_for("Module.knockaboutTabLock === 1", 10, "the first tab's lock")
            first = browser.session("GET", "/window")
            open_game(browser, url)  # a reload
            browser.wait_for("Module.knockaboutTabLock === 1", 10, "the lock after a reload")
            # The level loaded is stored when a level has loaded: a second tab that wrote would
            # put this entry back.
            browser.run(f"localStorage.removeItem('{PREFS}level_index');")
            before = browser.run("return JSON.stringify(Object.entries(localStorage).sort());")

            second = browser.session("POST", "/window/new", {"type": "tab"})["handle"]
            browser.session("POST", "/window", {"handle": second})
            open_game(browser, url)
            browser.wait_for("Module.knockaboutTabLock === 2", 10, "the second tab told it is second")
            time.sleep(1)
            if args.shot:
                browser.screenshot(args.shot)
            after = browser.run("return JSON.stringify(Object.entries(localStorage).sort());")
            assert after == before, f"the second tab wrote: {before} -> {after}"
            browser.session("POST", "/window", {"handle": first})
            assert browser.run(LOCK) == 1, "the first tab lost the lock"
            print(f"ok   two tabs: the second is told and writes nothing ({PREFS}*)")
    finally:
        server.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
