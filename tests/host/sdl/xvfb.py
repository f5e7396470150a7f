"""A private Xvfb server on a display number of its own choosing, and what the tests of the
game's windows on it share: a home of the test's own, waiting for a condition, the windows
whose title names a room and the clipboard as another program reads it."""

import os
import re
import subprocess
import time

# The clipboard as another program of the desktop reads it.
READ_CLIPBOARD = """
import ctypes
sdl = ctypes.CDLL("libSDL2-2.0.so.0")
sdl.SDL_GetClipboardText.restype = ctypes.c_char_p
if sdl.SDL_Init(0x20) != 0:
    raise SystemExit("no video")
print(sdl.SDL_GetClipboardText().decode())
"""


class Failure(Exception):
    pass


def wait_until(condition, seconds, what):
    """CONDITION's first true value within SECONDS; raises Failure(WHAT) when none comes."""
    deadline = time.monotonic() + seconds
    while True:
        found = condition()
        if found:
            return found
        if time.monotonic() > deadline:
            raise Failure(what)
        time.sleep(0.1)


def desktop_env(display, home):
    """The environment of a game on DISPLAY with HOME and its settings and seats in it, and
    no sound device."""
    env = dict(os.environ, DISPLAY=display, HOME=home, XDG_CONFIG_HOME=home + "/config",
               XDG_STATE_HOME=home + "/state", SDL_AUDIODRIVER="dummy")
    env.pop("WAYLAND_DISPLAY", None)
    return env


def room_windows(env):
    """The windows whose title names a room, by id: the room's code."""
    tree = subprocess.run(["xwininfo", "-root", "-children"], env=env, capture_output=True,
                          text=True).stdout
    return dict(re.findall(r"^\s*(0x[0-9a-f]+) \"Vorhaxa: Skarnfeld - Room ([0-9A-Z-]+)\"",
                           tree, re.M))


def start_xvfb(size):
    """Starts Xvfb with one screen of SIZE ("1024x768") and returns the process and its
    display name (":N"). Raises OSError when the server does not come up."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", size + "x24",
                             "-nolisten", "tcp", "-noreset"], pass_fds=[write_end],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    with os.fdopen(read_end, "rb") as pipe:
        while not number.endswith(b"\n"):
            chunk = pipe.read(1)
            if not chunk:
                raise OSError("Xvfb did not start")
            number += chunk
    return xvfb, ":" + number.decode().strip()
