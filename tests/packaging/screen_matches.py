#!/usr/bin/python3
"""Reads a screenshot of the game's window (PPM on stdin) and exits 0 when, scaled back to
the mode's pixels, it shows exactly the golden PNG given; otherwise prints how many pixels
differ and exits 1.   import -window ID ppm:- | screen_matches.py GOLDEN.png"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "host", "sdl"))
from pictures import compare_pixels, read_png, read_ppm, sample_mode  # noqa: E402
from window_test import letterbox  # noqa: E402


def main():
    expected = read_png(sys.argv[1])
    shot = read_ppm(sys.stdin.buffer.read())
    actual = sample_mode(shot, letterbox(shot[0], shot[1]), expected[0], expected[1])
    differing = compare_pixels(actual, expected)
    if differing:
        print("%d of %d pixels differ from %s" % (differing, expected[0] * expected[1],
                                                   os.path.basename(sys.argv[1])))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
