#!/usr/bin/env python3
"""The window's "Play a friend" panel under Xvfb with the real server: F2, the server typed,
H hosts, and the room's code is in the title and its link on the clipboard at once; a
second window of the same player, opened plain, joins by F2, Ctrl+V and Enter and takes the
other seat. The friend plans the WTO's strike and waits for NATO's plan with Esc named; the
host plans NATO's; both windows fight the strike and each shows the casualty totals of the
server's reveal, as its store keeps them. Both go on to a second strike. A game of another
player's machine that takes the host's seat up with its ticket puts the host's connection
out: the host's window plays on, without the room in its title. The friend plans again, and
Esc on "Waiting for NATO's plan" leaves the room: the window plays on, without the room in
its title. The server typed is remembered in window.conf.

Usage: panel_test.py --game SKARNFELD --server SKARNFELD-SERVER --data DATA
Exit codes: 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or x11-utils missing)."""

import argparse
import json
import os
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pictures import console_font, read_ppm, sample_mode, screen_text  # noqa: E402
from server import start_server  # noqa: E402
from window_test import letterbox  # noqa: E402
from xvfb import (READ_CLIPBOARD, Failure, desktop_env, room_windows,  # noqa: E402
                  start_xvfb, wait_until)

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


# The WTO's plan typed at the planning screens: ten cities to launch from, fifteen targets.
WTO_PLAN = ["Alma-Ata", "Ashkhabad", "Baku", "Berlin", "Bucharest", "Budapest", "Cluj-Napoca",
            "Dnepropetrovsk", "Donetsk", "Dresden",
            "Washington", "New York", "London", "Paris", "Bonn", "Rome", "Chicago", "Los Angeles",
            "Madrid", "Ottawa", "Brussels", "Oslo", "Houston", "Munich", "Toronto"]


# The WTO's second strike, from cities NATO's first strike aimed at none of.
WTO_SECOND_PLAN = ["Alma-Ata", "Ashkhabad", "Cluj-Napoca", "Dnepropetrovsk", "Donetsk", "Dresden",
                   "Dushanbe", "Frunze", "Gorky", "Irkutsk"] + WTO_PLAN[10:]
NATO_PLAN = ["Amsterdam", "Anchorage", "Ankara", "Athens", "Atlanta", "Barcelona", "Bergen",
             "Birmingham", "Bonn", "Boston",
             "Moscow", "Leningrad", "Kiev", "Minsk", "Berlin", "Warsaw", "Prague", "Budapest",
             "Sofia", "Bucharest", "Omsk", "Tashkent", "Baku", "Riga", "Odessa"]

# Each screen that waits for the player, and the keys typed there once its help line shows.
TO_THE_WAR = [("the title", ["Return"]), ("the main menu", ["3", "Return"])]
# The totals wait for a key, then the replay's closing wait.
AFTER_THE_STRIKE = [("the totals", ["Return"]), ("the replay's end", ["Return"])]


def plan(names):
    """The screens of one strike's plan: ten cities to launch from, then fifteen targets."""
    return [("the cities to launch from", [k for n in names[:10] for k in (n, "Return")]),
            ("the targets", [k for n in names[10:] for k in (n, "Return")])]


def help_length(window, env):
    """The length in characters of the help line WINDOW shows under its picture, 0 for none:
    the span of its light grey ink over its glyphs' width (host/sdl/help_line.cpp)."""
    # The windows lie on one another, and the grab takes what the screen shows.
    xdotool(env, "windowraise", window)
    width, height, pixels = read_ppm(subprocess.run(
        ["import", "-window", window, "-depth", "8", "ppm:-"], env=env, capture_output=True,
        check=True, timeout=30).stdout)
    _, top, _, picture = letterbox(width, height, help_bar=True)
    lit = [x for y in range(top + picture, height) for x in range(width)
           if pixels[3 * (y * width + x):3 * (y * width + x) + 3] == b"\xaa\xaa\xaa"]
    if not lit:
        return 0
    # Glyphs of 8 x 8 pixels at the PC text row's scale; the ink spans most of the last.
    return round((max(lit) - min(lit) + 1) / (8 * max(1, height // 240)))


def title_of(window, env):
    return subprocess.run(["xdotool", "getwindowname", window], env=env, capture_output=True,
                          text=True, timeout=10).stdout.strip()


def play(window, env, steps):
    """Types each step's keys in WINDOW once its wait has shown the help line, and waits
    until the help line is gone, the keys taken."""
    for name, keys in steps:
        wait_until(lambda: help_length(window, env) > 0, 120, "no help line at " + name)
        # A window that opened since may have taken the keyboard.
        xdotool(env, "windowfocus", "--sync", window)
        for key in keys:
            if key == "Return" or key == "Escape":
                xdotool(env, "key", key)
            else:
                xdotool(env, "type", "--delay", "30", key)
        wait_until(lambda: help_length(window, env) == 0, 60, "the keys at %s not taken" % name)


# The waiting screen's help: Esc named, after what the friend does when the friend's game
# has said it (the window's words for each activity).
WAITING_HELP_LENGTHS = {len(where + "Esc: leave the room") for where in
                        ["", "The friend is away. "] +
                        ["The friend is here%s. " % doing for doing in (
                            ", at the menu", " and planning", " and has sent the plan",
                            ' and answering "Proceed with second strike ?"',
                            " and has answered")]}


def check_waiting(window, env, code):
    """Checks that WINDOW waits for the other's plan with Esc named and the room in its title."""
    wait_until(lambda: help_length(window, env) > 0, 120, "no help line on the waiting screen")
    shown = help_length(window, env)
    if shown not in WAITING_HELP_LENGTHS:
        raise Failure("the waiting screen's help line is %d characters long, not those of "
                      "'Esc: leave the room' after what the friend does; the screen reads:\n%s"
                      % (shown, screen_of(window, env, TEXT_MODE)))
    if title_of(window, env) != "Vorhaxa: Skarnfeld - Room " + code:
        raise Failure("the title is %r on the waiting screen" % title_of(window, env))


def screen_of(window, env, mode):
    """The text WINDOW's screen shows in MODE: its width, height and cell height in pixels."""
    xdotool(env, "windowraise", window)
    shot = read_ppm(subprocess.run(["import", "-window", window, "-depth", "8", "ppm:-"],
                                   env=env, capture_output=True, check=True, timeout=30).stdout)
    width, height, cell = mode
    image = sample_mode(shot, letterbox(shot[0], shot[1], help_bar=True), width, height)
    return screen_text(image, console_font(cell), cell)


# The modes of the strike's map and of the planning screens and the second strike's question.
STRIKE_MODE = (640, 350, 14)
TEXT_MODE = (640, 200, 8)


def shown_totals(window, env):
    """The three casualty totals WINDOW's screen shows (NATO, WTO, neutral), or None."""
    numbers = [line.rsplit("are", 1)[1] for line in screen_of(window, env, STRIKE_MODE).splitlines()
               if re.search(r"Deaths +are", line)]
    totals = [int(n.replace(",", "")) for n in numbers if re.fullmatch(r" *[\d,]+", n)]
    return totals if len(totals) == 3 else None


def room_row(store, code):
    """Room CODE's row in the server's store, by column name, or None."""
    with sqlite3.connect("file:%s?mode=ro" % store, uri=True, timeout=30) as database:
        database.row_factory = sqlite3.Row
        return database.execute("SELECT * FROM rooms WHERE code = ?", (code,)).fetchone()


def answer_yes(window, env, store, code, condition, what):
    """Answers the second strike's question in WINDOW, which waits for its first key without a
    help line, and waits until the server's row of room CODE meets CONDITION."""
    wait_until(lambda: "Proceed with second strike ?" in screen_of(window, env, TEXT_MODE),
               120, "the second strike's question is not asked in the %s's window" % what)
    xdotool(env, "windowfocus", "--sync", window)
    xdotool(env, "type", "--delay", "30", "y")
    xdotool(env, "key", "Return")
    wait_until(lambda: condition(room_row(store, code)), 60,
               "the server did not take the %s's answer" % what)


def revealed_totals(store, code, round_number):
    """The casualty totals of ROUND_NUMBER's reveal in room CODE, as the server's store keeps
    them, or None before the reveal."""
    row = room_row(store, code)
    if not row or not row["reveal%d" % round_number]:
        return None
    return json.loads(row["reveal%d" % round_number])["deaths"]


def plays_on_without_room(process, window, env, what):
    """Waits until WINDOW's title names no room, and checks that PROCESS still runs."""
    wait_until(lambda: title_of(window, env) == "Vorhaxa: Skarnfeld" or process.poll() is not None,
               60, "the title still names the room after " + what)
    if process.poll() is not None:
        raise Failure("the window ended with status %d after %s" % (process.returncode, what))


def check(args, display, work):
    server, port = start_server(os.path.abspath(args.server), args.data, work)
    home = os.path.join(work, "home")
    env = desktop_env(display, home)
    game = [os.path.abspath(args.game), "--folder", args.data]
    games = []
    try:
        # Without a mouse the planning screens wait for typed lines, with their help line.
        with open(os.path.join(work, "host.out"), "w") as out:
            games.append(subprocess.Popen(game + ["--no-mouse"], env=env, stdout=out,
                                          stderr=subprocess.STDOUT))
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
            games.append(subprocess.Popen(game + ["--no-mouse"], env=env, stdout=out,
                                          stderr=subprocess.STDOUT))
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

        # Each side plans its strike, the friend first: the friend's window waits for NATO's
        # plan, with Esc named by the help line, until the host's plan is in.
        friend = window_of(games[1], env)
        host = window_of(games[0], env)
        for window in (friend, host):
            xdotool(env, "windowfocus", "--sync", window)
            xdotool(env, "key", "Escape")
        play(friend, env, TO_THE_WAR + plan(WTO_PLAN))
        check_waiting(friend, env, code)
        play(host, env, TO_THE_WAR + plan(NATO_PLAN))

        # Both windows fight the strike; the totals each shows are those of the server's reveal.
        shown = {name: wait_until(lambda: shown_totals(window, env), 300,
                                  "no totals on the %s's screen" % name)
                 for name, window in (("host", host), ("friend", friend))}
        store = os.path.join(work, "rooms.db")
        revealed = wait_until(lambda: revealed_totals(store, code, 1),
                              60, "the server keeps no reveal of room " + code)
        for name, totals in shown.items():
            if totals != revealed:
                raise Failure("the %s's window shows the totals %s, the server's reveal of room "
                              "%s has %s" % (name, totals, code, revealed))
        print("both windows showed the totals of room %s: %s" % (code, revealed))
        # Past the replay, both go on to a second strike.
        for window in (host, friend):
            play(window, env, AFTER_THE_STRIKE)
        answer_yes(host, env, store, code, lambda row: row["answer1"], "host")
        answer_yes(friend, env, store, code, lambda row: row["round"] == 2, "friend")

        # The host's seat taken up on another machine, with a home of its own and a copy of
        # the host's seat file.
        elsewhere = os.path.join(work, "elsewhere")
        os.makedirs(os.path.join(elsewhere, "state", "skarnfeld", "seats"))
        shutil.copy(os.path.join(seats, "%s-1.seat" % code),
                    os.path.join(elsewhere, "state", "skarnfeld", "seats"))
        with open(os.path.join(work, "elsewhere.out"), "w") as out:
            games.append(subprocess.Popen(game + ["--server", address, "--join", code],
                                          env=desktop_env(display, elsewhere), stdout=out,
                                          stderr=subprocess.STDOUT))
        plays_on_without_room(games[0], host, env, "its seat was taken up")
        print("the host's window plays on when its seat is taken up elsewhere")

        # The friend plans the second strike and leaves the room with Esc on the waiting
        # screen.
        play(friend, env, plan(WTO_SECOND_PLAN))
        check_waiting(friend, env, code)
        xdotool(env, "key", "Escape")
        plays_on_without_room(games[1], friend, env, "Esc on the waiting screen")
        print("Esc on the waiting screen left room %s" % code)
        # SDL turns SIGTERM into a quit event, as if the window were closed.
        for process in games:
            process.terminate()
        for name, process in zip(("host", "friend", "other machine"), games):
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
