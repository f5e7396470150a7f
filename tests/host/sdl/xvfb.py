"""A private Xvfb server on a display number of its own choosing."""

import os
import subprocess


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
