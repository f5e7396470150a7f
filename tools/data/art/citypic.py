#!/usr/bin/python3
"""Draws the town of the instant replay (640 x 350, 16 colours).

The replay drops a bomb on a grey trail from (100, 0) to about (321, 225), grows
the explosion from (319, 225) over a ground line that sinks to row 289, and prints
"Happyville" at text row 21, column 13 and "1,010,101" at row 23, column 15 in
8 x 14 cells with black backgrounds. So the town stands on a street at row 225,
the sky along the trail is dark, and the town sign in the lower left has a black
board under those two text lines.

  /usr/bin/python3 tools/data/art/citypic.py [OUT.png]   (default tools/data/art/citypic.png)
"""

import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pixel_art import (PC, BLACK, BLUE, GREEN, CYAN, RED, BROWN, LIGHT_GREY, DARK_GREY,
                       LIGHT_GREEN, LIGHT_CYAN, YELLOW, WHITE, new_picture, draw_text, finish)

WIDTH, HEIGHT = 640, 350
STREET_TOP = 226  # the explosion centre (319, 225) sits on the street's edge

# Text cells of the replay's two lines: (row, column, length) in 8 x 14 cells.
SIGN_LINES = [(21, 13, 10), (23, 15, 9)]


def cell_box(row, column, length):
    return ((column - 1) * 8, (row - 1) * 14, (column - 1 + length) * 8 - 1, row * 14 - 1)


def box(draw, x1, y1, x2, y2, colour):
    draw.rectangle((x1, y1, x2, y2), fill=PC[colour])


def draw_sky(draw, rng):
    for _ in range(120):
        x, y = rng.randrange(WIDTH), rng.randrange(170)
        draw.point((x, y), fill=PC[rng.choice([DARK_GREY, DARK_GREY, LIGHT_GREY, WHITE])])
    # A crescent moon, well away from the bomb's trail.
    draw.ellipse((520, 34, 556, 70), fill=PC[YELLOW])
    draw.ellipse((530, 28, 566, 64), fill=PC[BLACK])


def draw_hills(draw):
    points = [(0, 204), (60, 192), (130, 200), (200, 186), (270, 198), (340, 190),
              (420, 182), (500, 196), (570, 188), (639, 198), (639, STREET_TOP), (0, STREET_TOP)]
    draw.polygon(points, fill=PC[BLUE])


def windows(draw, rng, x1, y1, x2, y2, step_x, step_y, lit=0.55):
    for y in range(y1, y2 - 3, step_y):
        for x in range(x1, x2 - 2, step_x):
            colour = YELLOW if rng.random() < lit else BLACK
            box(draw, x, y, x + 2, y + 3, colour)


def draw_building(draw, rng, x1, top, x2, colour, roof=None):
    box(draw, x1, top, x2, STREET_TOP - 1, colour)
    windows(draw, rng, x1 + 4, top + 5, x2 - 2, STREET_TOP - 8, 7, 9)
    if roof is not None:
        draw.polygon([(x1 - 3, top), ((x1 + x2) // 2, top - (x2 - x1) // 3), (x2 + 3, top)],
                     fill=PC[roof])


def draw_town_hall(draw, rng):
    # The tallest building, right over the point of impact.
    box(draw, 286, 150, 352, STREET_TOP - 1, BROWN)
    box(draw, 306, 96, 332, 150, BROWN)  # the clock tower
    draw.polygon([(302, 96), (319, 62), (336, 96)], fill=PC[RED])
    draw.ellipse((311, 104, 327, 120), fill=PC[WHITE])
    draw.line((319, 112, 319, 106), fill=PC[BLACK])
    draw.line((319, 112, 323, 112), fill=PC[BLACK])
    windows(draw, rng, 292, 158, 350, 204, 9, 12, lit=0.7)
    box(draw, 311, 206, 327, STREET_TOP - 1, BLACK)  # the door
    draw.polygon([(282, 150), (319, 132), (356, 150)], fill=PC[RED])


def draw_town(draw, rng):
    # (left, top, right, colour, roof) from the left edge of town to the right.
    for x1, top, x2, colour, roof in [
            (120, 176, 150, CYAN, RED), (154, 150, 184, DARK_GREY, None),
            (188, 186, 214, RED, BROWN), (218, 130, 250, BLUE, None),
            (254, 168, 282, DARK_GREY, None), (356, 140, 388, CYAN, None),
            (392, 176, 420, RED, BROWN), (424, 118, 452, DARK_GREY, None),
            (456, 170, 486, BLUE, RED), (490, 190, 516, BROWN, RED)]:
        draw_building(draw, rng, x1, top, x2, colour, roof)
    draw_town_hall(draw, rng)
    # A radio mast on the tallest office block.
    draw.line((438, 118, 438, 92), fill=PC[DARK_GREY])
    draw.point((438, 91), fill=PC[RED])


def draw_ground(draw, rng):
    box(draw, 0, STREET_TOP, WIDTH - 1, 236, DARK_GREY)
    for x in range(6, WIDTH, 24):
        box(draw, x, 231, x + 10, 231, YELLOW)
    box(draw, 0, 237, WIDTH - 1, HEIGHT - 1, GREEN)
    # The road out of town, widening towards the viewer.
    for y in range(238, HEIGHT, 2):  # every other row dark: grass at night
        draw.line((0, y, WIDTH - 1, y), fill=PC[BLACK])
    draw.polygon([(300, 237), (338, 237), (420, HEIGHT - 1), (218, HEIGHT - 1)],
                 fill=PC[DARK_GREY])
    for y in range(246, HEIGHT, 22):
        draw.line((319, y, 319, y + 9), fill=PC[YELLOW])
    for _ in range(90):  # tufts of grass
        x, y = rng.randrange(WIDTH), rng.randrange(240, HEIGHT)
        if not 200 <= x <= 440:
            draw.point((x, y), fill=PC[LIGHT_GREEN])


def draw_tree(draw, x, y):
    box(draw, x - 1, y, x + 1, y + 12, BROWN)
    draw.ellipse((x - 9, y - 16, x + 9, y + 2), fill=PC[GREEN])
    draw.ellipse((x - 7, y - 14, x + 5, y - 4), fill=PC[LIGHT_GREEN])


def draw_houses(draw, rng):
    for x1, y1, x2 in [(470, 262, 530), (552, 252, 606)]:
        box(draw, x1, y1, x2, y1 + 30, CYAN if x1 < 500 else BROWN)
        draw.polygon([(x1 - 6, y1), ((x1 + x2) // 2, y1 - 20), (x2 + 6, y1)], fill=PC[RED])
        box(draw, x1 + 8, y1 + 8, x1 + 16, y1 + 16, YELLOW)
        box(draw, x2 - 16, y1 + 8, x2 - 8, y1 + 16, YELLOW)
        box(draw, (x1 + x2) // 2 - 4, y1 + 14, (x1 + x2) // 2 + 4, y1 + 30, BLACK)
    for x, y in [(40, 262), (226, 250), (446, 292), (620, 300), (30, 330)]:
        draw_tree(draw, x, y)


def draw_sign(draw):
    """The town sign: a black board under the name and the population."""
    left = min(cell_box(*line)[0] for line in SIGN_LINES) - 10
    right = max(cell_box(*line)[2] for line in SIGN_LINES) + 10
    top = cell_box(*SIGN_LINES[0])[1] - 8
    bottom = cell_box(*SIGN_LINES[-1])[3] + 6
    for x in (left + 14, right - 14):  # posts
        box(draw, x - 2, bottom, x + 2, HEIGHT - 1, BROWN)
    box(draw, left - 3, top - 3, right + 3, bottom + 3, WHITE)
    box(draw, left, top, right, bottom, BLACK)
    label_row, label_column, _ = SIGN_LINES[1]
    label_x = (label_column - 1) * 8 - 18
    draw_text(draw, label_x, (label_row - 1) * 14 + 4, "POP", 1, LIGHT_GREY, spacing=0)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__),
                                                              "citypic.png")
    rng = random.Random(1010101)
    image, draw = new_picture(WIDTH, HEIGHT)
    draw_sky(draw, rng)
    draw_hills(draw)
    draw_town(draw, rng)
    draw_ground(draw, rng)
    draw_houses(draw, rng)
    draw_sign(draw)
    finish(image, out)


if __name__ == "__main__":
    main()
