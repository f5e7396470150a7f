#!/usr/bin/env python3
"""The Windows installer under Wine. A silent install puts the game in Program Files with
a Start menu entry, a shortcut on the desktop of all users and an entry in the installed
programs (its values read back from the registry: the size of what was installed, the
read-me as its help) and the handler of skarnfeld: links, in a Wine prefix of its own;
the entry's target, started in the entry's folder, plays in the player's own folder
(%APPDATA%\\skarnfeld) and leaves the program's folder as it was. A silent uninstall
removes the program, both shortcuts and the registry keys, and keeps the player's folder
with the Top 10 in it.

Usage: windows_installer_test.py --setup SETUP.exe --wine WINE_RUN
Exit codes: 0 passed, 1 failed, 77 skipped (Wine is missing)."""

import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

SKIP = 77
WINESERVER = "/usr/lib/wine/wineserver"
PROGRAM = r"C:\Program Files\Skarnfeld"
SHORTCUT = r"C:\ProgramData\Microsoft\Windows\Start Menu\Programs\Vorhaxa Skarnfeld.lnk"
DESKTOP_SHORTCUT = r"%PUBLIC%\Desktop\Vorhaxa Skarnfeld.lnk"
UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\skarnfeld"
LINK_KEY = r"HKLM\Software\Classes\skarnfeld"
GAME_FILES = ["NATO.CTY", "WTO.CTY", "CITY.CTY", "WELCOME.SGF", "WORLD.SGF", "CITYPIC.SGF"]
INSTALLED = ["skarnfeld.exe", "SDL2.dll", "uninstall.exe", "README.txt", "LICENSE.txt",
             "COPYRIGHT.txt"] + ["data/" + name for name in GAME_FILES]
# A table of ten 22-byte records, as the player's own file.
TOP_TEN = bytes(range(220))


class Failure(Exception):
    pass


class Wine:
    def __init__(self, runner, prefix):
        self.runner = runner
        self.prefix = prefix
        # A fresh Windows, with no display and no sound card.
        self.env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
        self.env.update(SKARNFELD_WINEPREFIX=prefix, SDL_VIDEODRIVER="dummy",
                        SDL_AUDIODRIVER="dummy")

    def stop(self):
        subprocess.run([WINESERVER, "--kill"], env=dict(self.env, WINEPREFIX=self.prefix),
                       check=False)

    def run(self, *args, timeout=120):
        return subprocess.run([self.runner] + list(args), env=self.env, capture_output=True,
                              timeout=timeout)

    def start(self, *args, cwd):
        return subprocess.Popen([self.runner] + list(args), env=self.env, cwd=cwd,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def unix_path(self, windows_path):
        out = self.run("winepath", "-u", windows_path).stdout.decode().strip()
        if not out:
            raise Failure("Wine has no folder for %s" % windows_path)
        return out

    def variable(self, name):
        return self.run("cmd", "/c", "echo %" + name + "%").stdout.decode().strip()

    def has_key(self, key):
        return self.run("reg", "query", key).returncode == 0

    def values(self, key):
        """The values of a registry key by name: a string, or a number for a DWORD."""
        result = self.run("reg", "query", key)
        if result.returncode != 0:
            raise Failure("no registry key %s" % key)
        found = {}
        for line in result.stdout.decode().splitlines():
            # An empty value ends with its type.
            parts = line.strip().split("    ", 2) + [""]
            if len(parts) >= 3 and parts[1].startswith("REG_"):
                name, kind, value = parts[:3]
                found[name] = int(value, 16) if kind == "REG_DWORD" else value
        return found


def shortcut_target(lnk_file):
    """The target and the working folder of a shell link (.lnk): the LinkInfo's local
    path and the working folder among the strings after it."""
    with open(lnk_file, "rb") as f:
        data = f.read()
    flags = struct.unpack_from("<I", data, 0x14)[0]
    at = 0x4C
    if flags & 0x1:  # an item ID list
        at += 2 + struct.unpack_from("<H", data, at)[0]
    target = None
    if flags & 0x2:  # the LinkInfo
        size, header = struct.unpack_from("<II", data, at)
        local = struct.unpack_from("<I", data, at + 16)[0]
        if header >= 0x24:
            start = end = at + struct.unpack_from("<I", data, at + 28)[0]
            while data[end:end + 2] != b"\0\0":
                end += 2
            target = data[start:end].decode("utf-16-le")
        else:
            target = data[at + local:data.index(b"\0", at + local)].decode("cp1252")
        at += size
    unicode = flags & 0x80
    strings = {}
    for bit, name in ((0x4, "name"), (0x8, "relative"), (0x10, "folder"), (0x20, "arguments"),
                      (0x40, "icon")):
        if flags & bit:
            count = struct.unpack_from("<H", data, at)[0]
            width = 2 if unicode else 1
            raw = data[at + 2:at + 2 + count * width]
            # Wine counts the string's final NUL too.
            strings[name] = raw.decode("utf-16-le" if unicode else "cp1252").rstrip("\0")
            at += 2 + count * width
    return target, strings.get("folder")


def files_under(folder):
    found = []
    for root, _, names in os.walk(folder):
        for name in names:
            found.append(os.path.relpath(os.path.join(root, name), folder).replace(os.sep, "/"))
    return sorted(found)


def wait_until(condition, seconds, what):
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            raise Failure(what)
        time.sleep(0.2)


def check_uninstall_entry(wine, program, installed):
    """The entry of the installed programs says what Windows shows of the game."""
    values = wine.values(UNINSTALL_KEY)
    expected = {
        "DisplayName": "Vorhaxa: Skarnfeld",
        "Publisher": "The Skarnfeld team",
        "DisplayIcon": PROGRAM + r"\skarnfeld.exe",
        "InstallLocation": PROGRAM,
        "UninstallString": '"%s\\uninstall.exe"' % PROGRAM,
        "QuietUninstallString": '"%s\\uninstall.exe" /S' % PROGRAM,
        "HelpLink": PROGRAM + r"\README.txt",
        "NoModify": 1,
        "NoRepair": 1,
    }
    wrong = {name: values.get(name) for name, value in expected.items()
             if values.get(name) != value}
    if wrong:
        raise Failure("the installed programs' entry has %s" % wrong)
    # In KiB, of every file put down, each rounded on its own at most.
    total = sum(os.path.getsize(os.path.join(program, name)) for name in installed)
    size = values.get("EstimatedSize")
    if not isinstance(size, int) or abs(size * 1024 - total) >= 1024 * len(installed):
        raise Failure("the entry's EstimatedSize is %r KiB for %d bytes installed"
                      % (size, total))


def check_link_handler(wine):
    """A skarnfeld: link opens the installed game with the link as its one argument."""
    expected = {
        LINK_KEY: {"(Default)": "URL:Vorhaxa: Skarnfeld room", "URL Protocol": ""},
        LINK_KEY + r"\DefaultIcon": {"(Default)": '"%s\\skarnfeld.exe",0' % PROGRAM},
        LINK_KEY + r"\shell\open\command": {
            "(Default)": '"%s\\skarnfeld.exe" "%%1"' % PROGRAM},
    }
    for key, wanted in expected.items():
        values = wine.values(key)
        wrong = {name: values.get(name) for name, value in wanted.items()
                 if values.get(name) != value}
        if wrong:
            raise Failure("the key %s has %s" % (key, wrong))


def check(wine, setup):
    program = wine.unix_path(PROGRAM)
    shortcut = wine.unix_path(SHORTCUT)
    desktop_shortcut = wine.unix_path(DESKTOP_SHORTCUT.replace("%PUBLIC%",
                                                               wine.variable("PUBLIC")))
    player = os.path.join(wine.unix_path(wine.variable("APPDATA")), "skarnfeld")
    result = wine.run(setup, "/S")
    if result.returncode != 0:
        raise Failure("the silent install ended with code %d" % result.returncode)
    installed = files_under(program)
    missing = [name for name in INSTALLED if name not in installed]
    if missing:
        raise Failure("the install lacks %s" % ", ".join(missing))
    if not os.path.isfile(shortcut):
        raise Failure("no Start menu entry %s" % SHORTCUT)
    if not os.path.isfile(desktop_shortcut):
        raise Failure("no shortcut on the desktop %s" % desktop_shortcut)
    check_uninstall_entry(wine, program, installed)
    check_link_handler(wine)

    # The game is started as the last, the Start menu entry, starts it.
    for what, lnk in (("the desktop shortcut", desktop_shortcut),
                      ("the Start menu entry", shortcut)):
        target, folder = shortcut_target(lnk)
        if not target or target.lower() != (PROGRAM + r"\skarnfeld.exe").lower():
            raise Failure("%s starts %r" % (what, target))
    game = wine.start(target, cwd=wine.unix_path(folder or PROGRAM))
    try:
        wait_until(lambda: game.poll() is not None or all(
            os.path.isfile(os.path.join(player, name)) for name in GAME_FILES), 30,
            "the game did not set up the player's folder %s" % player)
        if game.poll() is not None:
            raise Failure("the game from the Start menu ended at once with code %d"
                          % game.returncode)
        time.sleep(1)
        if game.poll() is not None:
            raise Failure("the game ended with code %d at its start" % game.returncode)
    finally:
        if game.poll() is None:
            game.kill()
        game.wait()
    if files_under(program) != installed:
        raise Failure("the game changed the program's folder: %s"
                      % sorted(set(files_under(program)) ^ set(installed)))

    with open(os.path.join(player, "TOP10.DAT"), "wb") as f:
        f.write(TOP_TEN)
    # The uninstaller runs on as a copy of itself; it is done when the folder has gone.
    wine.run(PROGRAM + r"\uninstall.exe", "/S")
    wait_until(lambda: not os.path.exists(program), 60,
               "the uninstall left %s" % files_under(program))
    if os.path.exists(shortcut):
        raise Failure("the uninstall left the Start menu entry")
    if os.path.exists(desktop_shortcut):
        raise Failure("the uninstall left the desktop shortcut")
    if wine.has_key(UNINSTALL_KEY):
        raise Failure("the uninstall left the entry among the installed programs")
    if wine.has_key(LINK_KEY):
        raise Failure("the uninstall left the handler of skarnfeld: links")
    with open(os.path.join(player, "TOP10.DAT"), "rb") as f:
        if f.read() != TOP_TEN:
            raise Failure("the uninstall changed the player's Top 10")
    kept = [name for name in GAME_FILES if os.path.isfile(os.path.join(player, name))]
    if kept != GAME_FILES:
        raise Failure("the uninstall took files from the player's folder")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--setup", required=True)
    parser.add_argument("--wine", required=True)
    args = parser.parse_args()
    if not os.path.exists(WINESERVER):
        print("SKIPPED: the installer test needs Wine (Debian wine64)")
        return SKIP
    work = tempfile.mkdtemp(prefix="skarnfeld-setup-")
    wine = Wine(os.path.abspath(args.wine), os.path.join(work, "wine"))
    try:
        check(wine, os.path.abspath(args.setup))
    except (Failure, OSError, ValueError, struct.error, subprocess.SubprocessError) as error:
        print("FAILED:", error)
        return 1
    finally:
        wine.stop()
        shutil.rmtree(work, ignore_errors=True)
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
