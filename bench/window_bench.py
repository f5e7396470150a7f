#!/usr/bin/env python3
"""The window edition's costs under Xvfb, for one or more builds of `skarnfeld` side by
side in one run: resident memory and idle load at the main menu, how soon the window is
mapped and shows the welcome picture, the load of a strike's flight (game and X server)
at the default window size, and of the ignition's flicker in a 3840 x 2160 window.

The war is planned with the mouse (two clicks a name), which every build understands.
Usage: window_bench.py --probe PROBE --data DATA LABEL=GAME [LABEL=GAME]..."""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "host", "sdl"))
from xvfb import start_xvfb  # noqa: E402

DEFAULT_SCREEN = "1920x1080"
STARTS = 3


def cpu_seconds(pid):
    """Time on a CPU of every thread of the process, from the scheduler's nanoseconds."""
    total = 0
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, task)) as f:
                total += int(f.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass
    return total / 1e9


def resident_mb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return float("nan")


def load(pids, seconds):
    """Share of one core the processes use together over the next seconds, in percent."""
    before = [cpu_seconds(p) for p in pids]
    start = time.monotonic()
    time.sleep(seconds)
    used = sum(cpu_seconds(p) for p in pids) - sum(before)
    return 100 * used / (time.monotonic() - start)


class Session:
    """One game in a fresh folder of its own on the display, started by the probe."""

    def __init__(self, game, data, display, probe):
        self.work = tempfile.mkdtemp(prefix="skarnfeld-bench-")
        folder = os.path.join(self.work, "data")
        shutil.copytree(data, folder)
        self.env = dict(os.environ, DISPLAY=display, HOME=self.work,
                        XDG_DATA_HOME=os.path.join(self.work, "share"),
                        XDG_CONFIG_HOME=os.path.join(self.work, "config"),
                        SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="disk",
                        SDL_DISKAUDIOFILE="/dev/null")
        out = subprocess.run([probe, game], cwd=folder, env=self.env, capture_output=True,
                             text=True, timeout=30).stdout
        values = dict(line.split(" ", 1) for line in out.splitlines())
        self.pid = int(values["pid"])
        found = self.tool("xdotool", "search", "--name", "Vorhaxa: Skarnfeld").split()
        self.window = found[-1] if found else str(int(values["window"], 16))
        self.mapped_ms = float(values["mapped_ms"])
        self.picture_ms = float(values["picture_ms"])

    def tool(self, *args):
        return subprocess.run(list(args), env=self.env, check=True, capture_output=True,
                              timeout=20).stdout.decode()

    def key(self, *names):
        self.tool("xdotool", "key", "--window", self.window, *names)

    def size(self):
        out = self.tool("xdotool", "getwindowgeometry", self.window)
        geometry = [l for l in out.splitlines() if "Geometry:" in l][0].split()[-1]
        width, height = geometry.split("x")
        return int(width), int(height)

    def pick(self, row, column, window_size):
        """Clicks the name listed at a text cell of the 640 x 200 planning screens twice."""
        width, height = window_size
        if width * 3 > height * 4:
            vh, vw = height, (height * 4 + 1) // 3
        else:
            vw, vh = width, (width * 3 + 2) // 4
        vx, vy = (width - vw) // 2, (height - vh) // 2
        x = vx + ((column - 1) * 8 + 4) * vw // 640
        y = vy + ((row - 1) * 8 + 3) * vh // 200
        self.tool("xdotool", "mousemove", "--window", self.window, str(x), str(y))
        for _ in range(2):
            self.tool("xdotool", "click", "1")
            time.sleep(0.06)

    def plan_war(self):
        """From the welcome picture: the war of plan_war_from_menu."""
        time.sleep(0.5)
        self.key("Return")
        time.sleep(1)
        self.plan_war_from_menu()

    def plan_war_from_menu(self):
        """A one-player war as NATO, ten launch sites down the first column of the list and
        fifteen targets down the first column of theirs."""
        self.key("1", "Return")
        time.sleep(1.5)
        size = self.size()
        for row in range(7, 17):
            self.pick(row, 1, size)
        time.sleep(0.5)
        for row in range(6, 21):
            self.pick(row, 1, size)

    def close(self):
        try:
            os.kill(self.pid, 9)
            os.waitpid(self.pid, 0)
        except (ProcessLookupError, ChildProcessError):
            pass
        shutil.rmtree(self.work, ignore_errors=True)


def measure(game, data, probe):
    figures = {}
    xvfb, display = start_xvfb(DEFAULT_SCREEN)
    try:
        mapped, picture = [], []
        for _ in range(STARTS):
            session = Session(game, data, display, probe)
            mapped.append(session.mapped_ms)
            picture.append(session.picture_ms)
            session.close()
        figures["mapped"] = statistics.median(mapped)
        figures["picture"] = statistics.median(picture)

        session = Session(game, data, display, probe)
        time.sleep(0.5)
        session.key("Return")
        time.sleep(2)
        figures["rss"] = resident_mb(session.pid)
        figures["idle"] = load([session.pid], 4)
        session.key("BackSpace")  # the menu keeps waiting for its line
        time.sleep(0.3)
        session.plan_war_from_menu()
        # The countdown and the ignition take about 15 seconds; the flight 30 more.
        time.sleep(19)
        before = (time.monotonic(), cpu_seconds(session.pid), cpu_seconds(xvfb.pid))
        time.sleep(5)
        seconds = time.monotonic() - before[0]
        game_used = cpu_seconds(session.pid) - before[1]
        figures["flight"] = 100 * (game_used + cpu_seconds(xvfb.pid) - before[2]) / seconds
        figures["flight_game"] = 100 * game_used / seconds
        session.close()
    finally:
        xvfb.kill()
        xvfb.wait()

    xvfb, display = start_xvfb("3840x2160")
    try:
        session = Session(game, data, display, probe)
        # The whole screen, as the full screen is without a window manager.
        session.tool("xdotool", "windowmove", session.window, "0", "0")
        session.tool("xdotool", "windowsize", session.window, "3840", "2160")
        session.plan_war()
        # The ignition is the dearest stretch of the countdown, the flight and
        # everything around it: the largest load of two seconds from 8 to 19 seconds.
        samples = []
        time.sleep(8)
        for _ in range(44):
            samples.append((time.monotonic(), cpu_seconds(session.pid), cpu_seconds(xvfb.pid)))
            time.sleep(0.25)
        best_game = best_both = 0
        for k in range(len(samples) - 8):
            (t0, g0, x0), (t1, g1, x1) = samples[k], samples[k + 8]
            best_game = max(best_game, 100 * (g1 - g0) / (t1 - t0))
            best_both = max(best_both, 100 * (g1 - g0 + x1 - x0) / (t1 - t0))
        figures["ignition"] = best_game
        figures["ignition_both"] = best_both
        session.close()
    finally:
        xvfb.kill()
        xvfb.wait()
    return figures


ROWS = [
    ("rss", "resident memory at the main menu", "MB", 25),
    ("mapped", "window mapped after the process start", "ms", 30),
    ("picture", "welcome picture on the window", "ms", 60),
    ("flight", "strike flight, game + X server", "% core", 5),
    ("flight_game", "strike flight, game alone", "% core", None),
    ("ignition", "ignition at 3840 x 2160, game", "% core", 50),
    ("ignition_both", "ignition at 3840 x 2160, game + X", "% core", None),
    ("idle", "idle at the main menu", "% core", 1),
]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--probe", required=True)
    parser.add_argument("--data", required=True)
    parser.add_argument("builds", nargs="+", help="LABEL=GAME")
    args = parser.parse_args()
    builds = [b.split("=", 1) for b in args.builds]
    results = {}
    for label, game in builds:
        print("measuring %s (%s)" % (label, game), file=sys.stderr, flush=True)
        results[label] = measure(os.path.abspath(game), os.path.abspath(args.data),
                                 os.path.abspath(args.probe))
    header = "%-40s %8s" % ("figure (Xvfb %s)" % DEFAULT_SCREEN, "target") + "".join(
        " %12s" % label for label, _ in builds)
    print(header)
    for key, name, unit, limit in ROWS:
        line = "%-40s %8s" % ("%s, %s" % (name, unit), "<= %g" % limit if limit else "")
        for label, _ in builds:
            line += " %12.1f" % results[label][key]
        print(line)
    last = results[builds[-1][0]]
    missed = [name for key, name, _, limit in ROWS if limit and not last[key] <= limit]
    print("targets missed by %s: %s" % (builds[-1][0], ", ".join(missed) if missed else "none"))


if __name__ == "__main__":
    main()
