#!/usr/bin/env python3
"""The real game in a window under Xvfb: menu choices typed, a two-player war whose first
plan is picked with the mouse and whose second is typed, the window's screenshots compared pixel by pixel (scaled back to the mode's pixels)
with the golden screens and with the headless runner's screens of the same input, and the
beeps found in SDL's disk audio output. The window's help is on, so the screens are
found in the picture above the help's bar. A failed run keeps its folder for a look.
With --zip and --wine it plays the Windows edition under Wine: the skarnfeld.exe of the
zip, started in the zip's folder, with the Windows runner as the reference.

Exit codes: 0 passed, 1 failed, 77 skipped (a tool the test needs is missing)."""

import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pictures import compare_pixels, read_png, read_ppm, sample_mode, write_ppm  # noqa: E402
from beeps import find_bursts, tones_ended  # noqa: E402
from xvfb import start_xvfb  # noqa: E402

SKIP = 77
WINESERVER = "/usr/lib/wine/wineserver"
WINDOW_TITLE = "Vorhaxa: Skarnfeld"
BEEP_HZ, BEEP_SECONDS = 800, 0.25
GAME_FILES = ["NATO.CTY", "WTO.CTY", "CITY.CTY", "WELCOME.SGF", "WORLD.SGF", "CITYPIC.SGF"]
EXPECTED_BEEPS = ["the welcome beep"] + ["countdown beep %d" % k for k in range(1, 13)]

# NATO picks its plan with the mouse (every desktop has one); the WTO types its own.
LAUNCH = ["Amsterdam", "Anchorage", "Ankara", "Athens", "Atlanta",
          "Barcelona", "Bergen", "Birmingham", "Bonn", "Boston"]
TARGETS = ["Moscow", "Leningrad", "Kiev", "Minsk", "Warsaw", "Prague", "Budapest", "Sofia",
           "Bucharest", "Omsk", "Tashkent", "Baku", "Riga", "Odessa", "Vienna"]
TYPED_LAUNCH = ["Alma-Ata", "Ashkhabad", "Baku", "Berlin", "Bucharest", "Budapest",
                "Cluj-Napoca", "Dnepropetrovsk", "Donetsk", "Dresden"]
TYPED_TARGETS = ["Washington", "New York", "London", "Paris", "Bonn", "Rome", "Chicago",
                 "Los Angeles", "Madrid", "Ottawa", "Brussels", "Oslo", "Houston", "Munich",
                 "Toronto"]


class Failure(Exception):
    pass


def picks(prefix, names, places, last_shot=True):
    """Each name picked as a player does: a click highlights it, a second one chooses it."""
    s = []
    for k, name in enumerate(names, 1):
        s += [("mouse", places[name]), ("click", None), ("shot", "%s_%02d_lit" % (prefix, k)),
              ("click", None)]
        if k < len(names) or last_shot:
            s += [("shot", "%s_%02d" % (prefix, k))]
    return s


def typed(prefix, names, last_shot=True):
    """Each name typed and ended with Enter, as a player without a mouse would."""
    s = []
    for k, name in enumerate(names, 1):
        s += [("line", name)]
        if k < len(names) or last_shot:
            s += [("shot", "%s_%02d" % (prefix, k))]
    return s


def steps(launch_places, target_places):
    """The session as (action, argument) pairs; the same list drives the headless run
    and the window. A "shot" is a screen the window must come to show. Without the
    places of the names it stops at the first screen that shows them."""
    s = [("expect", "Version"), ("shot", "welcome"), ("key", "enter"),
         ("expect", "Enter number of option"), ("shot", "menu"),
         ("line", "6"), ("expect", "Do you really"), ("type", "y"), ("shot", "quit"),
         ("key", "backspace"), ("line", "n"), ("expect", "Enter number of option"),
         ("line", "3"), ("expect", "Enter cities to launch from"), ("shot", "launch_00")]
    if launch_places is None:
        return s
    s += picks("launch", LAUNCH, launch_places)
    s += [("expect", "Target Select"), ("shot", "targets_00")]
    if target_places is None:
        return s
    s += picks("targets", TARGETS, target_places)
    s += [("expect", "WTO, Enter cities to launch from"), ("shot", "typed_launch_00")]
    s += typed("typed_launch", TYPED_LAUNCH)
    return s + typed("typed_targets", TYPED_TARGETS, last_shot=False)


def headless_script(session):
    out = []
    for action, arg in session:
        if action == "mouse":
            out.append("mouse %d %d" % arg)
        elif action == "click":
            out.append("click")
        else:
            out.append("%s %s" % (action, arg))
    return "\n".join(out) + "\n"


def run_headless(headless, data, work, name, session):
    """HEADLESS is the runner's command: its program, after what runs it."""
    folder = os.path.join(work, name)
    shutil.copytree(data, os.path.join(folder, "data"))
    script = os.path.join(folder, "input.script")
    with open(script, "w") as f:
        f.write(headless_script(session))
    out = os.path.join(folder, "out")
    subprocess.run(headless + ["--dir", os.path.join(folder, "data"), "--script", script,
                               "--out", out, "--mouse", "--seed", "1", "--limit", "600"],
                   check=False, timeout=60, stdout=subprocess.DEVNULL)
    return out


def name_places(text_file, names):
    """The centre of the first letter of each name on a 640 x 200 planning screen."""
    with open(text_file) as f:
        rows = f.read().split("\n")
    places = {}
    for name in names:
        for row, line in enumerate(rows):
            found = re.search(r"(?<!\S)%s(?!\S)" % re.escape(name), line)
            if found:
                places[name] = (found.start() * 8 + 4, row * 8 + 4)
                break
        else:
            raise Failure("%s is not on the screen %s" % (name, text_file))
    return places


class Desktop:
    """A private Xvfb display and the game's window on it."""

    def __init__(self, work):
        self.work = work
        self.processes = []
        self.xvfb, self.display = start_xvfb("1024x768")
        self.processes.append(self.xvfb)
        self.env = dict(os.environ, DISPLAY=self.display, HOME=work, XDG_DATA_HOME=work)
        self.window = None

    def tool(self, *args):
        return subprocess.run(list(args), env=self.env, check=True, capture_output=True,
                              timeout=20).stdout

    def start_game(self, game, folder, audio_file, more_env=None):
        """GAME is the game's command: its program, after what runs it. MORE_ENV is what a
        game under Wine needs besides (its video driver)."""
        # In a sanitizer build the X11, Mesa and D-Bus libraries leave allocations at exit
        # that are not the game's; the in-process tests check the game's own for leaks.
        env = dict(self.env, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=audio_file,
                   SDL_VIDEODRIVER="x11",
                   ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0")
        env.update(more_env or {})
        # The help is on, as a player has it: the screens are compared with the goldens in
        # the picture above the help's bar, which a slow step may fill with the help line.
        with open(os.path.join(self.work, "game.err"), "w") as errors:
            self.game = subprocess.Popen(game, cwd=folder, env=env,
                                         stdout=subprocess.DEVNULL, stderr=errors)
        self.processes.append(self.game)
        deadline = time.monotonic() + 15
        while time.monotonic() < deadline:
            self.window = self.find_window()
            if self.window:
                break
            if self.game.poll() is not None:
                raise Failure("the game ended at once with code %d" % self.game.returncode)
            time.sleep(0.1)
        if not self.window:
            raise Failure("the game's window did not appear")
        self.tool("xdotool", "mousemove", "--window", self.window, "1", "1")
        self.tool("xdotool", "windowfocus", self.window)

    def find_window(self):
        """The game's visible window, or None. SDL may replace its first window when it sets
        up rendering, so each use finds it anew."""
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", WINDOW_TITLE],
                               env=self.env, capture_output=True, timeout=10).stdout.split()
        return found[-1].decode() if found else None

    def current_window(self):
        window = self.find_window()
        if window and window != self.window:
            self.window = window
            self.tool("xdotool", "windowfocus", self.window)
        return self.window

    def screenshot(self):
        return read_ppm(self.tool("import", "-window", self.current_window(), "-depth", "8", "ppm:-"))

    def press(self, key):
        names = {"enter": "Return", "backspace": "BackSpace"}
        self.tool("xdotool", "key", "--window", self.current_window(), names[key])

    def type(self, text):
        self.tool("xdotool", "type", "--delay", "15", text)

    def mouse(self, point, mode_size):
        width, height, _ = self.screenshot()
        vx, vy, vw, vh = letterbox(width, height, help_bar=True)
        x = vx + (2 * point[0] + 1) * vw // (2 * mode_size[0])
        y = vy + (2 * point[1] + 1) * vh // (2 * mode_size[1])
        self.tool("xdotool", "mousemove", "--window", self.current_window(), str(x), str(y))

    def click(self):
        self.tool("xdotool", "click", "1")

    def close(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.kill()
                process.wait()


def letterbox(width, height, help_bar=False):
    """The 4:3 rectangle the window shows the mode in, as the game places it: the largest
    centred one, or with the help on the largest that leaves the help's bar free below it,
    raised just enough (host/sdl/letterbox.cpp, host/sdl/help_line.cpp)."""
    above = height - (12 * max(1, height // 240) if help_bar else 0)
    if width <= 0 or above <= 0:
        return (0, 0, 0, 0)
    if width * 3 > above * 4:
        vh, vw = above, (above * 4 + 1) // 3
    else:
        vw, vh = width, (width * 3 + 2) // 4
    vw, vh = min(vw, width), min(vh, above)
    return ((width - vw) // 2, min((height - vh) // 2, above - vh), vw, vh)


def wait_for_screen(desktop, expected, name, failures, seconds=10):
    """Waits until the window, scaled back to the mode's pixels, shows the expected image."""
    mode_width, mode_height, _ = expected
    deadline = time.monotonic() + seconds
    while True:
        shot = desktop.screenshot()
        actual = sample_mode(shot, letterbox(shot[0], shot[1], help_bar=True), mode_width,
                             mode_height)
        differing = compare_pixels(actual, expected)
        if differing == 0:
            return
        if time.monotonic() > deadline:
            write_ppm(os.path.join(failures, name + ".actual.ppm"), actual)
            write_ppm(os.path.join(failures, name + ".expected.ppm"), expected)
            raise Failure("screen %s: %d of %d pixels differ (images in %s)"
                          % (name, differing, mode_width * mode_height, failures))
        time.sleep(0.05)


def wait_for_tones(audio_file, count, seconds=30):
    """Waits until the first COUNT tones have been played whole."""
    deadline = time.monotonic() + seconds
    while True:
        if os.path.exists(audio_file):
            with open(audio_file, "rb") as f:
                if tones_ended(f.read(), 48000, count):
                    return
        if time.monotonic() > deadline:
            raise Failure("the first %d tones never ended in %s" % (count, audio_file))
        time.sleep(0.05)


def play_session(desktop, session, reference, golden, failures, audio_file):
    mode_size = (640, 200)
    for action, arg in session:
        if action == "shot":
            expected = read_png(os.path.join(reference, arg + ".png"))
            mode_size = expected[:2]
            wait_for_screen(desktop, expected, arg, failures)
            if arg == "welcome":
                # The picture waits for a key once its beep is over; a key before is not it.
                wait_for_tones(audio_file, 1)
            if arg == "quit":
                wait_for_screen(desktop, read_png(os.path.join(golden, "shell_menu_quit.png")),
                                "shell_menu_quit", failures)
        elif action == "key":
            desktop.press(arg)
        elif action == "type":
            desktop.type(arg)
        elif action == "line":
            desktop.type(arg)
            desktop.press("enter")
        elif action == "mouse":
            desktop.mouse(arg, mode_size)
        elif action == "click":
            desktop.click()


def check_countdown(desktop, golden, failures, audio_file):
    """The numbers must be shown whole, each for a second: 10, 9 a second later and 6
    three seconds after 9."""
    numbers = {n: read_png(os.path.join(golden, "strike_countdown_%02d.png" % n))
               for n in (10, 9, 6)}
    seen = {}
    deadline = time.monotonic() + 25
    while 6 not in seen:
        shot = desktop.screenshot()
        moment = time.monotonic()
        actual = sample_mode(shot, letterbox(shot[0], shot[1], help_bar=True), 320, 200)
        if moment > deadline:
            write_ppm(os.path.join(failures, "countdown.actual.ppm"), actual)
            raise Failure("countdown: %s never shown (last screen in %s)"
                          % (sorted(set(numbers) - set(seen)), failures))
        for n, expected in numbers.items():
            if n not in seen and actual == expected:
                seen[n] = moment
    if not (10 in seen and 9 in seen and 0.6 < seen[9] - seen[10] < 1.6
            and 2.4 < seen[6] - seen[9] < 3.6):
        raise Failure("countdown numbers seen at %s s" % {n: round(t - min(seen.values()), 2)
                                                           for n, t in seen.items()})
    # Seven more beeps and the ignition follow; the disk driver writes in real time.
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        time.sleep(0.5)
        with open(audio_file, "rb") as f:
            if len(find_bursts(f.read(), 48000)) >= len(EXPECTED_BEEPS):
                break
    time.sleep(0.5)


def check_beeps(audio_file):
    """The welcome picture's beep and the countdown's twelve, and nothing else, must have
    reached SDL: 800 Hz for a quarter of a second each, the countdown's a second apart."""
    with open(audio_file, "rb") as f:
        bursts = find_bursts(f.read(), 48000)
    if len(bursts) != len(EXPECTED_BEEPS):
        raise Failure("%d bursts of sound reached SDL, expected %d: %s"
                      % (len(bursts), len(EXPECTED_BEEPS), bursts))
    for k, ((start, seconds, hertz), what) in enumerate(zip(bursts, EXPECTED_BEEPS)):
        if abs(hertz - BEEP_HZ) > 20 or abs(seconds - BEEP_SECONDS) > 0.02:
            raise Failure("%s: %.0f Hz for %.3f s, expected %d Hz for %.2f s"
                          % (what, hertz, seconds, BEEP_HZ, BEEP_SECONDS))
        if k > 1 and not 0.9 < start - bursts[k - 1][0] < 1.3:
            raise Failure("%s came %.3f s after the one before" % (what, start - bursts[k - 1][0]))
    countdown = bursts[1:]
    print("countdown: 12 beeps of %.0f Hz, %.3f s each, %.3f s apart on average"
          % (sum(b[2] for b in countdown) / 12, sum(b[1] for b in countdown) / 12,
             (countdown[-1][0] - countdown[0][0]) / 11))


def unpack_windows_zip(zip_file, work):
    """The zip's one folder unpacked in WORK and its game."""
    with zipfile.ZipFile(zip_file) as archive:
        tops = {name.split("/")[0] for name in archive.namelist()}
        if len(tops) != 1:
            raise Failure("the zip holds %s instead of one folder" % sorted(tops))
        archive.extractall(os.path.join(work, "zip"))
    folder = os.path.join(work, "zip", tops.pop())
    return folder, os.path.join(folder, "skarnfeld.exe")


def check_player_folder(folder, unpacked, wine):
    """The zip's game plays in the player's folder, %APPDATA%\\skarnfeld of the test's
    Wine prefix, which holds its data, and leaves the zip's folder as it was unpacked."""
    appdata = subprocess.run([wine, "cmd", "/c", "echo %APPDATA%"], capture_output=True,
                             timeout=60).stdout.decode().strip()
    player = os.path.join(subprocess.run([wine, "winepath", "-u", appdata], capture_output=True,
                                         timeout=60).stdout.decode().strip(), "skarnfeld")
    missing = [name for name in GAME_FILES if not os.path.isfile(os.path.join(player, name))]
    if missing:
        raise Failure("the player's folder %s lacks %s" % (player, ", ".join(missing)))
    if files_under(folder) != unpacked:
        raise Failure("the game changed the zip's folder: %s"
                      % sorted(set(files_under(folder)) ^ set(unpacked)))


def files_under(folder):
    return sorted(os.path.relpath(os.path.join(root, name), folder)
                  for root, _, names in os.walk(folder) for name in names)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--game")
    parser.add_argument("--zip", help="the Windows edition's zip, whose game is played")
    parser.add_argument("--wine", help="the program that runs the Windows programs")
    parser.add_argument("--headless", required=True)
    parser.add_argument("--data", required=True)
    parser.add_argument("--golden", required=True)
    args = parser.parse_args()
    if not args.game and not args.zip:
        parser.error("--game or --zip is needed")
    for name in ("game", "zip", "wine", "headless", "data", "golden"):
        if getattr(args, name):
            setattr(args, name, os.path.abspath(getattr(args, name)))
    runner = [args.wine] if args.wine else []
    if args.wine and not os.path.exists(WINESERVER):
        print("SKIPPED: the window test of the Windows edition needs Wine (Debian wine64)")
        return SKIP
    missing = [t for t in ("Xvfb", "xdotool", "import") if shutil.which(t) is None]
    if missing:
        print("SKIPPED: the window test needs %s (Debian xvfb, xdotool, imagemagick)"
              % ", ".join(missing))
        return SKIP

    work = tempfile.mkdtemp(prefix="skarnfeld-e2e-")
    failures = os.path.join(work, "failures")
    os.makedirs(failures)
    desktop = None
    # The game's Wine prefix is its own: Wine's desktop belongs to the display of the first
    # program that opens it, and this test's display is its own. The headless runs stay in
    # the shared prefix, since Winsock, which the runner loads, opens the desktop too.
    wine_prefix = os.path.join(work, "wine")
    try:
        headless = runner + [args.headless]
        probe = run_headless(headless, args.data, work, "probe", steps(None, None))
        launch_places = name_places(os.path.join(probe, "launch_00.txt"), LAUNCH)
        probe = run_headless(headless, args.data, work, "probe2", steps(launch_places, None))
        target_places = name_places(os.path.join(probe, "targets_00.txt"), TARGETS)
        session = steps(launch_places, target_places)
        reference = run_headless(headless, args.data, work, "reference", session)

        audio_file = os.path.join(work, "audio.raw")
        if args.wine:
            os.environ["SKARNFELD_WINEPREFIX"] = wine_prefix
        desktop = Desktop(work)
        if args.wine:
            # The prefix is made before the game starts, whose window has a deadline.
            subprocess.run(runner + ["cmd", "/c", "exit"], env=desktop.env, check=True,
                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=120)
        if args.zip:
            folder, game = unpack_windows_zip(args.zip, work)
            unpacked = files_under(folder)
            desktop.start_game(runner + [game], folder, audio_file, {"SDL_VIDEODRIVER": "windows"})
        else:
            folder = os.path.join(work, "game")
            shutil.copytree(args.data, folder)
            desktop.start_game([args.game], folder, audio_file)
        play_session(desktop, session, reference, args.golden, failures, audio_file)
        check_countdown(desktop, args.golden, failures, audio_file)
        if args.zip:
            # Alt+F4 closes a window on Windows; SDL takes it as the window closed.
            desktop.tool("xdotool", "key", "--window", desktop.current_window(), "alt+F4")
        else:
            # SDL turns SIGTERM into a quit event, as if the window were closed.
            desktop.game.send_signal(signal.SIGTERM)
        code = desktop.game.wait(timeout=10)
        if code != 0:
            raise Failure("the game ended with code %d after its window closed" % code)
        check_beeps(audio_file)
        if args.zip:
            check_player_folder(folder, unpacked, args.wine)
    except (Failure, OSError, ValueError, subprocess.SubprocessError) as error:
        print("FAILED:", error)
        print("the run's files are kept in", work)
        return 1
    finally:
        if desktop:
            desktop.close()
        if args.wine:
            subprocess.run([WINESERVER, "--kill"], env=dict(os.environ, WINEPREFIX=wine_prefix),
                           check=False)
            shutil.rmtree(wine_prefix, ignore_errors=True)
    shutil.rmtree(work)
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
