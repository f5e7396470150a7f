#!/usr/bin/env python3
"""Self-test of check_layers.py: runs it, as CTest does, on small trees built in a temp folder."""
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

SCRIPT = Path(__file__).resolve().with_name("check_layers.py")

# One small file per layer, each with includes the layering allows.
CLEAN_TREE = {
    "pc/screen.h": "#pragma once\n",
    "pc/screen.cpp": '#include "pc/screen.h"\n#include "pc/internal/host_pump.h"\n#include <vector>\n',
    "pc/internal/host_pump.h": '#include "pc/host.h"\n',
    "pc/host.h": '#include "pc/state.h"\n',
    "pc/state.h": '#include "pc/font.h"\n',
    "pc/font.h": "#pragma once\n",
    "routines/picture.h": '#include "pc/screen.h"\n',
    "routines/picture.cpp": '#include "routines/picture.h"\n',
    "cities/c.h": "#pragma once\n",
    "cities/c.cpp": '#include "cities/c.h"\n#include "routines/picture.h"\n',
    "planning/p.h": '#include "cities/c.h"\n',
    "planning/x.cpp": '#include "p.h"\n',  # same-folder style, resolves to planning/p.h
    "strike/strike.h": '#include "planning/p.h"\n#include "cities/c.h"\n',
    "strike/flight.cpp": '#  include "strike/strike.h"\n',
    "scoring/s.cpp": '#include "cities/c.h"\n',
    "shell/program.h": "#pragma once\n",
    "shell/war.h": "#pragma once\n",
    "shell/war.cpp": '#include "shell/war.h"\n#include "strike/strike.h"\n#include "pc/screen.h"\n',
    "host/common/frame.h": '#include "pc/state.h"\n#include "pc/font.h"\n#include "pc/screen.h"\n',
    "host/sdl/sdl_host.h": '#include "host/common/frame.h"\n#include <SDL2/SDL.h>\n',
    "host/sdl/a.cpp": '#include "shell/program.h"\n#include "pc/host.h"\n#include "sdl_host.h"\n',
    "host/headless/h.h": '#include "pc/host.h"\n#include "host/net/link.h"\n',
    "host/net/link.h": '#include "host/common/frame.h"\n#include "protocol/codec.h"\n#include "pc/state.h"\n',
    "host/web/w.cpp": '#include <emscripten/html5.h>\n#include "shell/program.h"\n',
    "host/sdl/wide_text_windows.h": "#pragma once\n",
    "host/sdl/print_windows.cpp": '#include <windows.h>\n#include "host/sdl/wide_text_windows.h"\n',
    "pc/internal/files_windows.cpp": "#include <windows.h>\n",
    "protocol/codec.h": '#include "protocol/messages.h"\n#include <boost/json.hpp>\n',
    "protocol/messages.h": "#pragma once\n",
    "cities/city_table.h": "#pragma once\n#include <array>\n",
    "cities/city_table.cpp": '#include "cities/city_table.h"\n',
    "planning/plan_rules.h": '#include "cities/city_table.h"\n',
    "strike/strike_outcome.cpp": '#include "planning/plan_rules.h"\n#include "cities/city_table.h"\n',
    "server/room.cpp": '#include "protocol/codec.h"\n#include "planning/plan_rules.h"\n'
                       '#include "cities/city_table.h"\n#include "server/store.h"\n',
    "server/store.h": "#pragma once\n",
}

# Outside the scan: each would fail if the check looked at it.
UNSCANNED = {
    "tests/t.cpp": '#include "tests/helper.h"\n#include <SDL.h>\n',
    "pc/tests/t.cpp": '#include "shell/war.h"\n',
    "strike/build/gen.cpp": '#include "shell/war.h"\n',
    "docs/notes.cpp": '#include "host/sdl/sdl_host.h"\n',
}

# Planted includes: (file, text appended to it, a word the reason must contain).
# The offending include is the text's last line; reason None means the tree must stay clean.
PLANTED = [
    ("pc/screen.cpp", '#include "shell/war.h"\n', "PC layer"),
    ("strike/flight.cpp", '#include "host/sdl/sdl_host.h"\n', "never includes a host"),
    ("planning/x.cpp", '#include "pc/internal/host_pump.h"\n', "pc/internal/ is private"),
    ("host/web/w.cpp", '#include "pc/internal/host_pump.h"\n', "pc/internal/ is private"),
    ("planning/x.cpp", '#include "pc/state.h"\n', "game-facing"),
    ("routines/picture.cpp", '#include "strike/strike.h"\n', "routines include no room"),
    ("scoring/s.cpp", '#include "shell/program.h"\n', "no room includes the shell"),
    ("cities/c.cpp", '#include "planning/p.h"\n', "cities room may not use the planning"),
    ("scoring/s.cpp", '#include "strike/strike.h"\n', "scoring room may not use the strike"),
    ("host/sdl/a.cpp", '#include "host/headless/h.h"\n', "no other host"),
    ("host/web/w.cpp", '#include "strike/strike.h"\n', "only through shell/program.h"),
    ("host/common/frame.h", '#include "shell/program.h"\n', "host/common includes no game"),
    ("shell/war.cpp", "#include <SDL.h>\n", "SDL"),
    ("routines/picture.cpp", '#include "SDL.h"\n', "SDL"),
    ("pc/screen.cpp", "#include <emscripten.h>\n", "browser"),
    ("cities/c.cpp", '#include "tests/helper.h"\n', "no layer folder"),
    ("strike/flight.cpp", '#include "missing.h"\n', "cannot resolve"),
    ("shell/new.cpp", '/* old:\n#include "host/sdl/sdl_host.h"\n*/\n  #  include "host/sdl/sdl_host.h"\n',
     "never includes a host"),
    ("pc/screen.cpp", "#include <windows.h>\n", "Windows"),
    ("host/sdl/a.cpp", "#include <Windows.h>\n", "Windows"),
    ("host/sdl/a.cpp", '#include "host/sdl/wide_text_windows.h"\n', "Windows"),
    ("protocol/codec.h", '#include "pc/screen.h"\n', "protocol includes only protocol/"),
    ("protocol/codec.h", '#include "cities/c.h"\n', "protocol includes only protocol/"),
    ("strike/flight.cpp", '#include "protocol/codec.h"\n', "only the shell, the hosts and the server"),
    ("pc/screen.cpp", '#include "protocol/codec.h"\n', "PC layer"),
    ("shell/war.cpp", '#include "protocol/codec.h"\n', None),
    ("host/common/frame.h", '#include "protocol/codec.h"\n', None),
    ("server/room.cpp", '#include "pc/screen.h"\n', "server uses only"),
    ("server/room.cpp", '#include "shell/war.h"\n', "server uses only"),
    ("server/room.cpp", '#include "scoring/s.cpp"\n', "server uses only"),
    ("server/room.cpp", '#include "host/headless/h.h"\n', "server uses only"),
    ("shell/war.cpp", '#include "server/store.h"\n', "nothing includes the server"),
    ("host/sdl/a.cpp", '#include "server/store.h"\n', "nothing includes the server"),
    ("server/room.cpp", "#include <SDL.h>\n", "SDL"),
    ("server/room.cpp", '#include "strike/strike.h"\n', "server uses only"),
    ("server/room.cpp", '#include "cities/c.h"\n', "server uses only"),
    ("strike/strike_outcome.cpp", '#include "pc/screen.h"\n', "shared rules include only"),
    ("cities/city_table.cpp", '#include "routines/picture.h"\n', "shared rules include only"),
    ("planning/plan_rules.h", '#include "planning/p.h"\n', "shared rules include only"),
    ("planning/x.cpp", '#include "planning/plan_rules.h"\n', None),
    ("host/sdl/a.cpp", '#include "host/net/link.h"\n', None),
    ("host/web/w.cpp", '#include "host/net/link.h"\n', "only the window and the headless runner"),
    ("host/common/frame.h", '#include "host/net/link.h"\n', "only the window and the headless runner"),
    ("host/net/link.h", '#include "shell/program.h"\n', "host/net includes no game code"),
    ("host/net/link.h", '#include "host/sdl/sdl_host.h"\n', "no other host"),
    ("cities/c.cpp", '// #include "planning/p.h"\n', None),
    ("cities/c.cpp", '/* #include "planning/p.h" */\nconst char* s = "/*";\n', None),
]


def run_check(root):
    done = subprocess.run([sys.executable, str(SCRIPT), "--root", str(root)],
                          capture_output=True, text=True)
    return done.returncode, done.stdout + done.stderr


def build(root, extra=None):
    """Write the clean tree under root, with `extra` = (file, text) appended."""
    files = {**CLEAN_TREE, **UNSCANNED}
    if extra:
        files[extra[0]] = files.get(extra[0], "") + extra[1]
    for rel, text in files.items():
        path = root / rel
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)
    return files


class LayeringCheckTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.root = Path(self.tmp.name)
        self.addCleanup(self.tmp.cleanup)

    def test_clean_tree_passes(self):
        build(self.root)
        code, out = run_check(self.root)
        self.assertEqual(code, 0, out)
        self.assertIn(f"layering: {len(CLEAN_TREE)} files, ", out)
        self.assertIn("no violations", out)

    def test_planted_includes(self):
        for rel, text, reason in PLANTED:
            with self.subTest(file=rel, text=text), tempfile.TemporaryDirectory() as tmp:
                files = build(Path(tmp), (rel, text))
                code, out = run_check(tmp)
                if reason is None:
                    self.assertEqual(code, 0, out)
                    continue
                self.assertEqual(code, 1, out)
                line = files[rel].count("\n")
                reported = [l for l in out.splitlines() if not l.startswith("layering:")]
                self.assertEqual(len(reported), 1, out)
                self.assertTrue(reported[0].startswith(f"{rel}:{line}: includes "), out)
                self.assertIn(reason, reported[0])
                self.assertIn("1 violation", out)

    def test_bad_usage(self):
        (self.root / "docs").mkdir()
        for args in (["--root", str(self.root / "absent")], ["--root", str(self.root)], []):
            with self.subTest(args=args):
                done = subprocess.run([sys.executable, str(SCRIPT), *args], capture_output=True)
                self.assertEqual(done.returncode, 2)


if __name__ == "__main__":
    unittest.main()
