#!/usr/bin/env python3
"""Errors that end the game where the player looks, under Xvfb. Started with standard
error to a file, as from the desktop's menu, a seat the real server refuses, a folder
without the game's files and an unknown option each show a message box, whose picture is
that of SDL's box with the line's text (drawn by SDL itself, through ctypes), and end with
the same status and the line on standard error once the box is closed with Enter. With
standard error a terminal the game ends at once, with no box.

Usage: error_box_test.py --game SKARNFELD --server SKARNFELD-SERVER --data DATA
Exit codes: 0 passed, 1 failed, 77 skipped (Xvfb, xdotool, x11-utils or import missing)."""

import argparse
import os
import pty
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from server import start_server  # noqa: E402
from xvfb import Failure, desktop_env, start_xvfb, wait_until  # noqa: E402

SKIP = 77
TITLE = "Vorhaxa: Skarnfeld"
GAME_FILES = "NATO.CTY, WTO.CTY, CITY.CTY, WELCOME.SGF, WORLD.SGF, CITYPIC.SGF"
# Shows SDL's own box with the given text, as the game would.
SDL_BOX = """
import ctypes, sys
sdl = ctypes.CDLL("libSDL2-2.0.so.0")
sdl.SDL_ShowSimpleMessageBox(0x10, sys.argv[1].encode(), sys.argv[2].encode(), None)
"""


class Desktop:
    def __init__(self, display, work):
        self.env = desktop_env(display, os.path.join(work, "home"))
        self.work = work

    def run(self, *args):
        return subprocess.run(list(args), env=self.env, capture_output=True, text=True)

    def dialogs(self):
        """The windows titled as the game whose type is a dialogue: the message boxes, by
        their id and size. (xdotool finds no window whose name is of the type UTF-8.)"""
        tree = self.run("xwininfo", "-root", "-children").stdout
        found = re.findall(r"^\s*(0x[0-9a-f]+) \"%s\": \(.*\)\s+(\d+x\d+)\+" % re.escape(TITLE),
                           tree, re.M)
        return [(window, size) for window, size in found
                if "DIALOG" in self.run("xprop", "-id", window, "_NET_WM_WINDOW_TYPE").stdout]

    def picture(self, box, name):
        window, size = box
        path = os.path.join(self.work, name + ".rgb")
        self.run("import", "-window", window, "-depth", "8", "rgb:" + path)
        with open(path, "rb") as f:
            return size, f.read()

    def box_picture(self, process, name, others=()):
        """The picture of the box PROCESS shows (not one of OTHERS), once it has drawn it."""
        window = wait_until(lambda: [box for box in self.dialogs() if box not in others]
                            or process.poll() is not None, 60, "%s: no message box came" % name)
        if window is True:
            raise Failure("%s: ended with status %d and no box" % (name, process.returncode))
        # The box is drawn once it is mapped; two equal pictures in a row are its own.
        last = None
        for _ in range(100):
            shot = self.picture(window[0], name)
            if shot == last:
                return window[0], shot
            last = shot
            time.sleep(0.1)
        raise Failure("%s: the box never settled" % name)

    def close_box(self, box):
        self.run("xdotool", "windowfocus", "--sync", box[0])
        self.run("xdotool", "key", "--window", box[0], "Return")

    def sdl_box(self, text, name, others):
        shower = subprocess.Popen(["/usr/bin/python3", "-c", SDL_BOX, TITLE, text], env=self.env)
        try:
            window, shot = self.box_picture(shower, name, others)
            self.close_box(window)
            shower.wait(timeout=60)
            return shot
        finally:
            if shower.poll() is None:
                shower.kill()
                shower.wait()


def check_case(desktop, game, name, arguments, status, line):
    err_path = os.path.join(desktop.work, name + ".err")
    with open(err_path, "w") as err:
        process = subprocess.Popen([game] + arguments, env=desktop.env, stdout=subprocess.DEVNULL,
                                   stderr=err)
    try:
        window, shot = desktop.box_picture(process, name)
        text = line[len("skarnfeld: "):]
        if shot != desktop.sdl_box(text, name + "-expected", [window]):
            raise Failure("%s: the box does not say %r" % (name, text))
        if process.poll() is not None:
            raise Failure("%s: the game ended before its box was closed" % name)
        desktop.close_box(window)
        code = process.wait(timeout=60)
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
    if code != status:
        raise Failure("%s: status %d, not %d" % (name, code, status))
    with open(err_path) as f:
        said = f.read()
    if line + "\n" not in said:
        raise Failure("%s: standard error has %r, not the line %r" % (name, said, line))
    print("%s: the box said it, status %d" % (name, code))
    return shot


def check_terminal(desktop, game, arguments, status):
    """With standard error a terminal, the line goes there and the game ends by itself."""
    leader, follower = pty.openpty()
    try:
        process = subprocess.Popen([game] + arguments, env=desktop.env,
                                   stdout=subprocess.DEVNULL, stderr=follower)
        try:
            code = process.wait(timeout=60)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
            raise Failure("with standard error a terminal the game waited (for a box?)")
    finally:
        os.close(follower)
        os.close(leader)
    if code != status:
        raise Failure("from a terminal: status %d, not %d" % (code, status))
    print("from a terminal: no box, status %d" % code)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--game", required=True)
    parser.add_argument("--server", required=True)
    parser.add_argument("--data", required=True)
    args = parser.parse_args()
    missing = [tool for tool in ("Xvfb", "xdotool", "xwininfo", "xprop", "import")
               if not shutil.which(tool)]
    if missing:
        print("SKIPPED: the test needs", ", ".join(missing))
        return SKIP
    work = tempfile.mkdtemp(prefix="skarnfeld-error-box-")
    empty = os.path.join(work, "empty")
    os.makedirs(empty)
    xvfb, display = start_xvfb("1024x768")
    server, port = None, None
    try:
        server, port = start_server(os.path.abspath(args.server), args.data, work)
        desktop = Desktop(display, work)
        game = os.path.abspath(args.game)
        cases = [
            ("no-room", ["--folder", args.data, "--server", "127.0.0.1:" + port, "--join",
                         "ZZZZ-ZZZZ"], 5,
             "skarnfeld: the server refused the seat: There is no room ZZZZ-ZZZZ."),
            ("no-files", ["--folder", empty], 2,
             "skarnfeld: the game folder %s lacks %s" % (empty, GAME_FILES)),
            ("bogus", ["--bogus"], 2, "skarnfeld: unknown option '--bogus'"),
        ]
        shots = [check_case(desktop, game, *case) for case in cases]
        if len(set(shots)) != len(shots):
            raise Failure("boxes of different lines look the same: the pictures tell nothing")
        check_terminal(desktop, game, ["--folder", empty], 2)
    except (Failure, OSError, subprocess.SubprocessError) as error:
        print("FAILED:", error)
        return 1
    finally:
        if server:
            server.terminate()
            server.wait()
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
