#!/usr/bin/env python3
"""A window that hosts a war, under Xvfb with the real server: as soon as the room is made
its code is in the window's title and its skarnfeld: link on the clipboard (read back by
SDL in another process); a second window of the same player opened with that link, as
the desktop opens one, joins the room on the other seat, and both windows play on until
they are closed, each with status 0.

Usage: room_title_test.py --game SKARNFELD --server SKARNFELD-SERVER --data DATA
Exit codes: 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or x11-utils missing)."""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from server import start_server  # noqa: E402
from xvfb import (READ_CLIPBOARD, Failure, desktop_env, room_windows,  # noqa: E402
                  start_xvfb, wait_until)

SKIP = 77
def check(args, display, work):
    server, port = start_server(os.path.abspath(args.server), args.data, work)
    home = os.path.join(work, "home")
    env = desktop_env(display, home)
    game = [os.path.abspath(args.game), "--folder", args.data]
    games = []
    try:
        with open(os.path.join(work, "host.out"), "w") as out:
            games.append(subprocess.Popen(game + ["--server", "127.0.0.1:" + port, "--host"],
                                          env=env, stdout=out, stderr=subprocess.STDOUT))
        titled = wait_until(lambda: room_windows(env) or games[0].poll() is not None, 60,
                            "no window's title names a room")
        if titled is True:
            raise Failure("the host ended with status %d" % games[0].returncode)
        (host_window, code), = titled.items()
        with open(os.path.join(work, "host.out")) as f:
            if "Room %s\n" % code not in f.read():
                raise Failure("the title's room %s is not the one the host made" % code)
        link = subprocess.run(["/usr/bin/python3", "-c", READ_CLIPBOARD], env=env,
                              capture_output=True, text=True, timeout=60).stdout.strip()
        expected = "skarnfeld://127.0.0.1:%s/%s" % (port, code)
        if link != expected:
            raise Failure("the clipboard holds %r, not %r" % (link, expected))
        print("the host's title names room %s and the clipboard has %s" % (code, link))

        with open(os.path.join(work, "friend.out"), "w") as out:
            games.append(subprocess.Popen(game + [link], env=env, stdout=out,
                                          stderr=subprocess.STDOUT))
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
        print("the link opened a second window on the other seat of %s" % code)
        # SDL turns SIGTERM into a quit event, as if the window were closed.
        for process in games:
            process.terminate()
        for name, process in zip(("host", "friend"), games):
            status = process.wait(timeout=60)
            if status != 0:
                raise Failure("the %s's window ended with status %d" % (name, status))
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
    work = tempfile.mkdtemp(prefix="skarnfeld-room-title-")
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
