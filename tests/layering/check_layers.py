#!/usr/bin/env python3
"""Layering check for the Vorhaxa: Skarnfeld source tree.

Quoted includes are written from the repository root ("pc/screen.h").
The layers, bottom to top:

  pc/        The modelled PC (namespace pc). Its headers come in three kinds:
             game-facing (every pc/*.h but the three below), host-facing
             (pc/host.h, pc/state.h, pc/font.h: the seam a host implements and
             the state it presents) and internals (pc/internal/).
             Anything in pc/ includes only pc/.
  routines/  Shared routines every room uses: game-facing pc/, routines/.
  rooms      cities/, planning/, strike/, scoring/: game-facing pc/, routines/,
             their own folder, and the other rooms listed in ROOM_USES.
  shell/     Start-up, menu, war, error box: game-facing pc/, routines/,
             every room, shell/.
  host/      host/common/: game-facing and host-facing pc/, host/common/.
             host/net/: the same and host/net/, the desktop's network client.
             host/<name>/: the same, its own folder, and the one entry point
             shell/program.h. Never another host's folder; host/net/ only for
             the hosts in NET_USERS.

Beside them:

  protocol/  The network war's messages: protocol/ only, nothing of the game.
             The shell, the hosts and the server may include it.
  server/    The network war's server: protocol/, the shared rules (RULES)
             and server/. Never pc/, the shell, a host or the rest of a room;
             nothing includes it.

The shared rules are the files of the CMake target skarnfeld_rules, which the
game and the server both link: the city table, the plan check and the
strike's outcome. They include only one another, so that the server links
nothing of the PC.

Only host/ sees SDL or the browser (emscripten), pc/internal/ is private to
pc/, and a quoted include naming no layer folder is refused.

What differs between the systems lives in files of its own, chosen by the build:
Windows's headers (<windows.h> and the rest) and the project's *_windows.h
headers are included only by *_windows.cpp and *_windows.h files, so that no
#ifdef for Windows runs through the game.

Usage: python3 check_layers.py --root DIR
Exit status: 0 clean, 1 violations found, 2 bad usage.
"""
import argparse
import os
import posixpath
import re
import sys
from pathlib import Path

# Which other rooms each room may include. Edit here when a room gains a use.
ROOM_USES = {
    "cities": set(),
    "planning": {"cities"},
    "strike": {"cities", "planning"},
    "scoring": {"cities"},
}

# The files of skarnfeld_rules (cities/, planning/ and strike/ CMakeLists.txt), the only
# game code the server includes. Edit here and there together.
RULES = {f"{name}.{ext}" for name in ("cities/city_table", "planning/match_key",
                                       "planning/plan_rules", "planning/plan_tables",
                                       "strike/strike_outcome") for ext in ("h", "cpp")}
PROTOCOL_USERS = {"shell", "host", "server"}
# The hosts that play network wars through the desktop's client in host/net.
NET_USERS = {"sdl", "headless"}

LAYERS = ("pc", "routines", *ROOM_USES, "shell", "host", "protocol", "server")
HOST_FACING = {"pc/host.h", "pc/state.h", "pc/font.h"}
ENTRY_POINT = "shell/program.h"
HOST_ONLY_HEADERS = ("SDL", "emscripten")
WINDOWS_HEADERS = {"windows.h", "winspool.h", "sapi.h", "shellapi.h", "shlobj.h",
                   "knownfolders.h", "objbase.h", "winver.h"}
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp"}
SKIPPED_DIRS = {"tests", "bench", "tools"}  # and any build*

# Comments are blanked; string and char literals are matched only so that a
# "/*" or "//" inside one does not start a comment.
COMMENT_OR_LITERAL = re.compile(
    r"//[^\n]*|/\*.*?(?:\*/|\Z)|\"(?:\\.|[^\"\\\n])*\"|'(?:\\.|[^'\\\n])*'", re.S)
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*([<"])([^>"\n]*)[>"]', re.M)


def strip_comments(text):
    """Blank out comments but keep their newlines, so line numbers stay true."""
    def blank(m):
        s = m.group(0)
        return s if s[0] in "\"'" else re.sub(r"[^\n]", " ", s)
    return COMMENT_OR_LITERAL.sub(blank, text)


def host_name(path):
    """'host/sdl/a.cpp' -> 'sdl'; a file straight in host/ belongs to no host."""
    parts = path.split("/")
    return parts[1] if len(parts) > 2 else ""


def judge(src, dst):
    """Why src may not include dst (both root-relative), or None if it may."""
    s, d = src.split("/")[0], dst.split("/")[0]
    if d not in LAYERS:
        return "names no layer folder"
    if s == "pc":
        return None if d == "pc" else "the PC layer includes only pc/"
    if s == "protocol":
        return None if d == "protocol" else "the protocol includes only protocol/"
    if d == "protocol":
        return None if s in PROTOCOL_USERS else \
            "only the shell, the hosts and the server use the protocol"
    if d == "server" and s != "server":
        return "nothing includes the server"
    if s == "server":
        return None if d == "server" or dst in RULES else \
            "the server uses only the protocol, the shared rules and its own folder"
    if src in RULES:
        return None if dst in RULES else "the shared rules include only the shared rules"
    if dst.startswith("pc/internal/"):
        return "pc/internal/ is private to pc/"
    if s == "host":
        mine = host_name(src)
        if d == "pc":
            return None
        if d == "host":
            theirs = host_name(dst)
            if theirs == "net" and mine != "net":
                return None if mine in NET_USERS else \
                    "only the window and the headless runner use host/net"
            return None if theirs in (mine, "common") else "a host includes no other host"
        if mine in ("common", "net"):
            return f"host/{mine} includes no game code"
        return None if dst == ENTRY_POINT else "a host reaches the game only through shell/program.h"
    # From here on src is game code: routines, a room or the shell.
    if d == "host":
        return "the game never includes a host"
    if d == "pc":
        return "the game sees only game-facing pc/ headers" if dst in HOST_FACING else None
    if d == "routines" or s == "shell":
        return None
    if s == "routines":
        return "the routines include no room and not the shell"
    if d == "shell":
        return "no room includes the shell"
    if d == s or d in ROOM_USES[s]:
        return None
    return f"the {s} room may not use the {d} room"


def resolve(root, src, name):
    """Root-relative path of a quoted include; None when a local one finds no file."""
    if "/" in name and not name.startswith(("./", "../")):
        return posixpath.normpath(name)
    local = posixpath.normpath(posixpath.join(posixpath.dirname(src), name))
    if not local.startswith("../") and (root / local).is_file():
        return local
    return None


def is_windows_file(path):
    return posixpath.splitext(path)[0].endswith("_windows")


def reason(root, src, kind, name):
    """Why the include of `name` in `src` breaks the layering, or None."""
    windows_only = (kind == "<" and name.lower() in WINDOWS_HEADERS) or \
        (kind == '"' and is_windows_file(name))
    if windows_only and not is_windows_file(src):
        return "only a *_windows source includes what is Windows's own"
    if name.startswith(HOST_ONLY_HEADERS):
        return None if src.startswith("host/") else "only host/ sees SDL or the browser"
    if kind == "<":
        return None  # other system and library headers are no layer's business
    dst = resolve(root, src, name)
    return "cannot resolve" if dst is None else judge(src, dst)


def source_files(root):
    """Every source file under the layer folders, in a stable order."""
    for layer in LAYERS:
        for dirpath, dirnames, filenames in os.walk(root / layer):
            dirnames[:] = sorted(d for d in dirnames
                                 if d not in SKIPPED_DIRS and not d.startswith("build"))
            for name in sorted(filenames):
                if os.path.splitext(name)[1] in SOURCE_SUFFIXES:
                    yield Path(dirpath, name).relative_to(root).as_posix()


def includes_of(root, rel):
    """(line, kind, name) for each live #include in one file."""
    text = strip_comments((root / rel).read_text(encoding="utf-8", errors="replace"))
    for m in INCLUDE.finditer(text):
        yield text.count("\n", 0, m.start()) + 1, m.group(1), m.group(2)


def main(argv=None):
    parser = argparse.ArgumentParser(description="Check the include layering of the source tree.")
    parser.add_argument("--root", required=True, help="repository root")
    root = Path(parser.parse_args(argv).root)
    if not root.is_dir():
        print(f"layering: no such folder: {root}", file=sys.stderr)
        return 2
    if not any((root / layer).is_dir() for layer in LAYERS):
        print(f"layering: none of {', '.join(LAYERS)} under {root}", file=sys.stderr)
        return 2

    files = includes = violations = 0
    for rel in source_files(root):
        files += 1
        for line, kind, name in includes_of(root, rel):
            includes += 1
            why = reason(root, rel, kind, name)
            if why:
                violations += 1
                shown = f'"{name}"' if kind == '"' else f"<{name}>"
                print(f"{rel}:{line}: includes {shown}: {why}")

    found = "no violations" if not violations else \
        f"{violations} violation{'s' if violations != 1 else ''}"
    print(f"layering: {files} files, {includes} includes, {found}")
    return 1 if violations else 0


if __name__ == "__main__":
    sys.exit(main())
