#!/usr/bin/env python3
"""The window's "Play a friend" panel under Xvfb with the real server: F2, the server typed,
H hosts, and the room's code is in the title and its link on the clipboard at once; a
second window of the same player, opened plain, joins by F2, Ctrl+V and Enter and takes the
other seat; the server typed is remembered in window.conf.

Usage: panel_test.py --game SKARNFELD --server SKARNFELD-SERVER --data DATA
Exit codes: 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or x11-utils missing)."""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from room_title_test import READ_CLIPBOARD, Failure, room_windows, wait_until  # noqa: E402
from server import start_server  # noqa: E402
from xvfb import start_xvfb  # noqa: E402

SKIP = 77


def window_of(process, env):
    """The visible window of the game PROCESS, or None."""
    found = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(process.pid),
                            "--name", "Vorhaxa: Skarnfeld"], env=env, capture_output=True,
                           text=True, timeout=10).stdout.split()
    return found[-1] if found else None


def xdotool(env, *arguments):
    subprocess.run(["xdotool"] + list(arguments), env=env, check=True, timeout=30)


def open_panel(process, env):
    """Focuses PROCESS's window and opens its panel with F2."""
    window = wait_until(lambda: window_of(process, env) or process.poll() is not None, 60,
                        "the game's window did not appear")
    if window is True:
        raise Failure("the game ended with status %d" % process.returncode)
    xdotool(env, "windowfocus", "--sync", window)
    xdotool(env, "key", "F2")
    return window


def check(args, display, work):
    server, port = start_server(os.path.abspath(args.server), args.data, work)
    home = os.path.join(work, "home")
    env = dict(os.environ, DISPLAY=display, HOME=home, XDG_CONFIG_HOME=home + "/config",
               XDG_STATE_HOME=home + "/state", SDL_AUDIODRIVER="dummy")
    env.pop("WAYLAND_DISPLAY", None)
    game = [os.path.abspath(args.game), "--folder", args.data]
    games = []
    try:
        with open(os.path.join(work, "host.out"), "w") as out:
            games.append(subprocess.Popen(game, env=env, stdout=out, stderr=subprocess.STDOUT))
        open_panel(games[0], env)
        address = "127.0.0.1:" + port
        xdotool(env, "type", "--delay", "30", "s" + address)
        xdotool(env, "key", "Return")
        xdotool(env, "type", "--delay", "30", "h")
        titled = wait_until(lambda: room_windows(env) or games[0].poll() is not None, 60,
                            "no window's title names a room")
        if titled is True:
            raise Failure("the host ended with status %d" % games[0].returncode)
        (_, code), = titled.items()
        link = subprocess.run(["/usr/bin/python3", "-c", READ_CLIPBOARD], env=env,
                              capture_output=True, text=True, timeout=60).stdout.strip()
        expected = "skarnfeld://%s/%s" % (address, code)
        if link != expected:
            raise Failure("the clipboard holds %r, not %r" % (link, expected))
        print("the panel hosted room %s and the clipboard has %s" % (code, link))

        with open(os.path.join(work, "friend.out"), "w") as out:
            games.append(subprocess.Popen(game, env=env, stdout=out, stderr=subprocess.STDOUT))
        open_panel(games[1], env)
        xdotool(env, "key", "ctrl+v")
        xdotool(env, "key", "Return")
        wait_until(lambda: len(room_windows(env)) == 2 or games[1].poll() is not None, 60,
                   "the friend's window never named the room")
        if games[1].poll() is not None:
            raise Failure("the friend ended with status %d" % games[1].returncode)
        if set(room_windows(env).values()) != {code}:
            raise Failure("the windows name the rooms %s" % room_windows(env))
        seats = os.path.join(home, "state", "skarnfeld", "seats")
        wait_until(lambda: all(os.path.exists(os.path.join(seats, "%s-%d.seat" % (code, seat)))
                               for seat in (1, 2)), 60, "the two seats are not both kept")
        if games[0].poll() is not None:
            raise Failure("the friend's window put the host's out (status %d)"
                          % games[0].returncode)
        print("the pasted link joined a second window on the other seat of %s" % code)
        # SDL turns SIGTERM into a quit event, as if the window were closed.
        for process in games:
            process.terminate()
        for name, process in zip(("host", "friend"), games):
            status = process.wait(timeout=60)
            if status != 0:
                raise Failure("the %s's window ended with status %d" % (name, status))
        with open(os.path.join(home, "config", "skarnfeld", "window.conf")) as f:
            saved = f.read()
        if not re.search(r"^server %s$" % re.escape(address), saved, re.M):
            raise Failure("window.conf does not remember the server:\n" + saved)
        print("window.conf remembers the server %s" % address)
    finally:
        for process in games:
            if process.poll() is None:
                process.kill()
                process.wait()
        server.terminate()
        server.wait()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--game", required=True)
    parser.add_argument("--server", required=True)
    parser.add_argument("--data", required=True)
    args = parser.parse_args()
    missing = [tool for tool in ("Xvfb", "xdotool", "xwininfo") if not shutil.which(tool)]
    if missing:
        print("SKIPPED: the test needs", ", ".join(missing))
        return SKIP
    work = tempfile.mkdtemp(prefix="skarnfeld-panel-")
    xvfb, display = start_xvfb("1024x768")
    try:
        check(args, display, work)
    except (Failure, OSError, ValueError, subprocess.SubprocessError) as error:
        print("FAILED:", error)
        return 1
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
