#!/usr/bin/env python3
"""`skarnfeld --speech` in a window under Xvfb, speaking to a private speech-dispatcher
whose output module is its dummy one: the server's log (at its most detailed level it
records every message it hands to the module) must hold the menu's lines, the typed
keys, the screen repeated by Ctrl+R, the newest announcement again by Ctrl+Up, and the
quit question with its answer, in order; the welcome's key stops its line, and what is
said again on request drops all that was being said first.
Without a speech-dispatcher the game says so in one line and plays on.

Exit codes: 0 passed, 1 failed, 77 skipped (a tool the test needs is missing)."""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from window_test import Desktop, Failure, wait_for_tones  # noqa: E402

SKIP = 77

# What the private server must have been given, in this order.
EXPECTED = ["Vorhaxa:", "Skarnfeld", "Main Menu", "1. Play a 1 Player Game and be NATO",
            "6. Quit", "Enter number of option",
            "Main Menu\n1. Play a 1 Player Game and be NATO",  # Ctrl+R: the screen again
            "6", "Enter number of option 6", "Do you really want to quit (Y/N) ?", "y",
            "Do you really want to quit (Y/N) ? y"]


def start_server(work):
    """speech-dispatcher on a socket of its own, with the dummy module and a full log."""
    config = os.path.join(work, "speechd")
    logs = os.path.join(work, "speechd-log")
    os.makedirs(config)
    os.makedirs(logs)
    with open(os.path.join(config, "speechd.conf"), "w") as conf:
        conf.write('LogLevel 5\nAddModule "dummy" "sd_dummy" ""\nDefaultModule dummy\nAudioOutputMethod "libao"\n')
    socket = os.path.join(work, "speechd.sock")
    server = subprocess.Popen(
        ["speech-dispatcher", "-s", "-t", "60", "-C", config, "-L", logs, "-c", "unix_socket",
         "-S", socket], env=dict(os.environ, XDG_RUNTIME_DIR=work, HOME=work),
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 10
    while not os.path.exists(socket):
        if server.poll() is not None or time.monotonic() > deadline:
            raise Failure("speech-dispatcher did not start")
        time.sleep(0.05)
    return server, socket, os.path.join(logs, "speech-dispatcher.log")


def queued_messages(log_file):
    """The texts the server queued, from its log, in order."""
    with open(log_file, errors="replace") as log:
        text = log.read()
    return re.findall(r"Queueing message \|(.*?)\| with priority", text, re.S)


def speech_events(log_file):
    """What the game asked of the server, in order: ("say", text), ("stop",) or ("cancel",)."""
    with open(log_file, errors="replace") as log:
        text = log.read()
    found = re.finditer(r"Queueing message \|(.*?)\| with priority|DATA:\|(STOP|CANCEL) SELF",
                        text, re.S)
    return [("say", m.group(1)) if m.group(1) is not None else (m.group(2).lower(),) for m in found]


def check_stops(events):
    """The welcome's key stops its line before the menu is said, and each line said again on
    request (Ctrl+R, Ctrl+Up) drops all that is being said first."""
    loading = next(k for k, e in enumerate(events) if e[0] == "say" and "Loading Database" in e[1])
    version = max(k for k, e in enumerate(events[:loading]) if e[0] == "say" and "Version" in e[1])
    if ("stop",) not in events[version:loading]:
        raise Failure("the welcome's key did not stop its line: %r" % events[version:loading])
    screen = next(k for k, e in enumerate(events) if e[0] == "say" and "Main Menu\n" in e[1])
    newest = next(k for k, e in enumerate(events)
                  if k > screen and e[0] == "say" and "Enter number of option" in e[1])
    for k in (screen, newest):
        if events[k - 1] != ("cancel",):
            raise Failure("a line said again was not said alone: %r" % events[k - 2:k + 1])


def wait_for(predicate, what, seconds=30):
    deadline = time.monotonic() + seconds
    while not predicate():
        if time.monotonic() > deadline:
            raise Failure("timed out waiting for " + what)
        time.sleep(0.1)


def start_game(desktop, game, folder, extra_env):
    """Starts the game and waits until its welcome picture waits for a key: its beep, in
    SDL's disk audio output, is over."""
    audio_file = os.path.join(desktop.work, "audio.raw")
    env = dict(desktop.env, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=audio_file,
               SDL_VIDEODRIVER="x11", **extra_env,
               ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0")
    errors = open(os.path.join(desktop.work, "game.err"), "w")
    desktop.game = subprocess.Popen([game, "--speech", "--no-mouse", "--folder", folder],
                                    env=env, stdout=subprocess.DEVNULL, stderr=errors)
    desktop.processes.append(desktop.game)
    def window():
        if desktop.game.poll() is not None:
            raise Failure("the game ended at once with code %d" % desktop.game.returncode)
        desktop.window = desktop.find_window()
        return desktop.window
    wait_for(window, "the game's window")
    desktop.tool("xdotool", "windowfocus", desktop.window)
    wait_for_tones(audio_file, 1)


def in_order(messages, expected):
    """The first expected text that is not found after the ones before it, or None."""
    at = 0
    for text in expected:
        while at < len(messages) and text not in messages[at]:
            at += 1
        if at == len(messages):
            return text
        at += 1
    return None


def spoken_session(game, folder, work):
    server, socket, log_file = start_server(work)
    desktop = Desktop(work)
    try:
        start_game(desktop, game, folder, {"SPEECHD_ADDRESS": "unix_socket:" + socket})
        said = lambda text: lambda: any(text in m for m in queued_messages(log_file))
        wait_for(said("Version"), "the welcome picture's line")
        desktop.press("enter")
        wait_for(said("Enter number of option"), "the menu")
        desktop.tool("xdotool", "key", "--window", desktop.current_window(), "ctrl+r")
        wait_for(said("Main Menu\n"), "the screen repeated by Ctrl+R")
        # Ctrl+Up says the newest announcement again: the menu's question.
        asked = lambda: sum("Enter number of option" in m for m in queued_messages(log_file))
        before = asked()
        desktop.tool("xdotool", "key", "--window", desktop.current_window(), "ctrl+Up")
        wait_for(lambda: asked() > before, "the newest announcement said again by Ctrl+Up")
        desktop.type("6")
        desktop.press("enter")
        wait_for(said("Do you really want to quit"), "the quit question")
        desktop.type("y")
        desktop.press("enter")
        code = desktop.game.wait(timeout=30)
        if code != 0:
            raise Failure("the game ended with code %d" % code)
        messages = queued_messages(log_file)
        missing = in_order(messages, EXPECTED)
        if missing:
            raise Failure("not said in its place: %r; said: %r" % (missing, messages))
        if any("r" == m for m in messages):
            raise Failure("Ctrl+R reached the game as a typed r")
        check_stops(speech_events(log_file))
    finally:
        desktop.close()
        server.kill()
        server.wait()


def silent_session(game, folder, work):
    """No server, and none can be started: one line on standard error, the game plays."""
    desktop = Desktop(work)
    try:
        start_game(desktop, game, folder,
                   {"SPEECHD_ADDRESS": "unix_socket:" + os.path.join(work, "none.sock"),
                    "SPEECHD_CMD": "/bin/false"})
        desktop.press("enter")
        desktop.type("6")
        desktop.press("enter")
        # Typed ahead: the question takes its answer from the keyboard's buffer.
        desktop.type("y")
        desktop.press("enter")
        code = desktop.game.wait(timeout=30)
        with open(os.path.join(work, "game.err")) as errors:
            lines = [line for line in errors.read().splitlines() if "speech" in line]
        if code != 0:
            raise Failure("without speech-dispatcher the game ended with code %d" % code)
        if len(lines) != 1 or "speech-dispatcher" not in lines[0]:
            raise Failure("without speech-dispatcher it said %r" % lines)
    finally:
        desktop.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--game", required=True)
    parser.add_argument("--data", required=True)
    args = parser.parse_args()
    missing = [t for t in ("Xvfb", "xdotool", "speech-dispatcher") if shutil.which(t) is None]
    if missing:
        print("SKIPPED: the speech test needs %s (Debian xvfb, xdotool, speech-dispatcher)"
              % ", ".join(missing))
        return SKIP
    work = tempfile.mkdtemp(prefix="skarnfeld-speech-")
    try:
        for name, session in (("spoken", spoken_session), ("silent", silent_session)):
            folder = os.path.join(work, name, "game")
            shutil.copytree(os.path.abspath(args.data), folder)
            session(os.path.abspath(args.game), folder, os.path.join(work, name))
    except (Failure, OSError, subprocess.SubprocessError) as error:
        print("FAILED:", error)
        print("the run's files are kept in", work)
        return 1
    shutil.rmtree(work)
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
