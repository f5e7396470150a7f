"""The game's own server for a test, on 127.0.0.1 and a free port, stopped by its id."""

import os
import re
import subprocess


def start_server(server, data, work):
    """Starts skarnfeld-server with its rooms in WORK; returns the process and its port.
    Raises OSError when it does not listen."""
    process = subprocess.Popen([server, "--listen", "127.0.0.1:0", "--store",
                                os.path.join(work, "rooms.db"), "--data", data],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    match = re.search(r"listening on 127\.0\.0\.1:(\d+)", process.stdout.readline())
    if not match:
        process.kill()
        process.wait()
        raise OSError("the server did not listen")
    return process, match.group(1)
