#!/usr/bin/env python3
"""What a screen reader finds of the window and the About box on the accessibility bus (AT-SPI).

Run by check_accessible_names.sh, inside a display and a D-Bus session of its own.
    check_accessible_names.py MAZEKO
"""
import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import Atspi, GLib

EXPECTED = [  # role, name, words its description must hold
    ("text", "日本語のテキスト", "翻訳する"),
    ("text", "モニョ語のテキスト", "翻訳の結果"),
    ("push button", "上下のテキストを入れ替え", "入れ替えます"),
    ("push button", "日本語→モニョ語", "Ctrl+Return"),
    ("push button", "モニョ語→日本語", "Ctrl+Shift+Return"),
    ("check box", "漢字も読む(K)", "漢字をかなに読んでから翻訳"),
    ("menu item", "翻訳(T)", ""),
    ("menu item", "読み上げ(R)", ""),
    ("push button", "読み上げ", "speech-dispatcher-espeak-ng"),
    ("link", "作者のサイト https://example.org/", "作者のサイトを開きます"),
]


def wait_for(find, seconds=30):
    """find() once the bus has delivered its news, or None after `seconds`."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        pause = time.monotonic() + 0.2
        while time.monotonic() < pause:
            GLib.MainContext.default().iteration(False)
            time.sleep(0.01)
        try:
            found = find()
        except GLib.Error:  # a window on its way
            found = None
        if found:
            return found
    return None


def main():
    desktop = pyatspi.Registry.getDesktop(0)  # starts the registry before the program looks for it
    environment = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    window = subprocess.Popen([sys.argv[1]], env=environment)
    try:
        app = wait_for(lambda: next((a for a in desktop if a is not None and a.name == "mazeko"), None))
        if app is None:
            print("FAIL: mazeko never appeared on the accessibility bus", file=sys.stderr)
            return 1
        menu_item = wait_for(lambda: pyatspi.findDescendant(
            app, lambda a: a.getRoleName() == "menu item" and a.name.startswith("バージョン情報")))
        # The item opens the About box modally, so its answer comes only once the box is closed.
        Atspi.set_timeout(500, 500)
        try:
            menu_item.queryAction().doAction(0)
        except GLib.Error:
            pass
        Atspi.set_timeout(-1, -1)
        wait_for(lambda: any(w.getRoleName() == "dialog" for w in app))

        controls = [c for w in app for c in pyatspi.findAllDescendants(
            w, lambda a: a.getRoleName() in ("text", "push button", "check box", "label", "link", "menu item"))]
        found = [(c.getRoleName(), c.name, c.description) for c in controls]
        for line in found:
            print(line)
        failures = []
        for role, name, words in EXPECTED:
            match = [f for f in found if f[0] == role and f[1] == name]
            if not match:
                failures.append(f"no {role} named {name!r}")
            elif words not in match[0][2]:
                failures.append(f"{role} {name!r}: description {match[0][2]!r} lacks {words!r}")
        unnamed = [f for f in found if f[0] != "label" and not f[1]]
        if unnamed:
            failures.append(f"controls without a name: {unnamed}")
        for failure in failures:
            print("FAIL:", failure, file=sys.stderr)
        return 1 if failures else 0
    finally:
        window.terminate()
        window.wait(10)


if __name__ == "__main__":
    sys.exit(main())
