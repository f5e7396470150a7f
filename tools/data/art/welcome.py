#!/usr/bin/python3
"""Draws the title picture (640 x 350, 16 colours): the night side of the world
under a starry sky, missile trails arcing over it and the game's title.

The welcome screen later prints two text lines that scroll the picture up by 28
pixels and blank the text rows below it, so the top 28 rows carry only stars and
the rows from 322 down are left black for the version and credit lines.

  /usr/bin/python3 tools/data/art/welcome.py [OUT.png]   (default tools/data/art/welcome.png)
"""

import math
import os
import random
import sys

from PIL import Image, ImageDraw

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pixel_art import (PC, BLACK, BLUE, CYAN, RED, BROWN, LIGHT_GREY, DARK_GREY, LIGHT_BLUE,
                       LIGHT_CYAN, LIGHT_RED, YELLOW, WHITE, new_picture, draw_text, text_width,
                       finish)

WIDTH, HEIGHT = 640, 350
GLOBE_CENTRE = (320, 700)
GLOBE_RADIUS = 480
TEXT_BAND_TOP = 322  # rows from here down stay black for the version and credit


def globe_contains(x, y, radius=GLOBE_RADIUS):
    return (x - GLOBE_CENTRE[0]) ** 2 + (y - GLOBE_CENTRE[1]) ** 2 <= radius ** 2


def disc(draw, centre, radius, colour):
    cx, cy = centre
    draw.ellipse((cx - radius, cy - radius, cx + radius, cy + radius), fill=PC[colour])


def draw_stars(draw, rng):
    for _ in range(260):
        x, y = rng.randrange(WIDTH), rng.randrange(TEXT_BAND_TOP)
        if globe_contains(x, y, GLOBE_RADIUS + 8):
            continue
        colour = rng.choice([DARK_GREY] * 6 + [LIGHT_GREY] * 3 + [WHITE])
        draw.point((x, y), fill=PC[colour])
    for _ in range(7):  # a few brighter stars with a small cross
        x, y = rng.randrange(8, WIDTH - 8), rng.randrange(4, 200)
        draw.line((x - 2, y, x + 2, y), fill=PC[LIGHT_GREY])
        draw.line((x, y - 2, x, y + 2), fill=PC[LIGHT_GREY])
        draw.point((x, y), fill=PC[WHITE])


def continent_outline(rng, cx, cy, rx, ry):
    """A ragged closed outline around (cx, cy), squashed towards the horizon."""
    steps = 48
    wobble = [rng.uniform(0.65, 1.15) for _ in range(steps)]
    points = []
    for i in range(steps):
        # Smooth the wobble with its neighbours so the coast is ragged, not spiky.
        r = (wobble[i - 1] + 2 * wobble[i] + wobble[(i + 1) % steps]) / 4
        angle = 2 * math.pi * i / steps
        points.append((cx + rx * r * math.cos(angle), cy + ry * r * math.sin(angle)))
    return points


def draw_globe(image, rng):
    draw = ImageDraw.Draw(image)
    disc(draw, GLOBE_CENTRE, GLOBE_RADIUS + 4, CYAN)  # the thin air glowing at the rim
    disc(draw, GLOBE_CENTRE, GLOBE_RADIUS + 2, LIGHT_BLUE)
    disc(draw, GLOBE_CENTRE, GLOBE_RADIUS, BLUE)

    land = Image.new("1", image.size, 0)
    land_draw = ImageDraw.Draw(land)
    for cx, cy, rx, ry in [(70, 300, 95, 30), (215, 262, 80, 22), (330, 300, 70, 28),
                           (455, 250, 105, 20), (590, 295, 70, 32), (400, 318, 60, 14)]:
        land_draw.polygon(continent_outline(rng, cx, cy, rx, ry), fill=1)
    sea = Image.new("1", image.size, 0)
    cx, cy, r = GLOBE_CENTRE[0], GLOBE_CENTRE[1], GLOBE_RADIUS - 3
    ImageDraw.Draw(sea).ellipse((cx - r, cy - r, cx + r, cy + r), fill=1)
    land_pixels, sea_pixels = land.load(), sea.load()
    pixels = image.load()
    land_points = []
    for y in range(HEIGHT):
        for x in range(WIDTH):
            if not sea_pixels[x, y]:
                continue
            if land_pixels[x, y]:
                pixels[x, y] = PC[DARK_GREY]
                land_points.append((x, y))
            elif y % 2:
                pixels[x, y] = PC[BLACK]  # every other row dark: a sea in shadow

    # City lights on the dark land, denser in a few clusters.
    for _ in range(140):
        x, y = rng.choice(land_points)
        draw.point((x, y), fill=PC[rng.choice([YELLOW, YELLOW, BROWN, WHITE])])


def bezier(p0, p1, p2, t):
    u = 1 - t
    return (u * u * p0[0] + 2 * u * t * p1[0] + t * t * p2[0],
            u * u * p0[1] + 2 * u * t * p1[1] + t * t * p2[1])


def draw_flash(draw, x, y, size):
    disc(draw, (x, y), size + 3, RED)
    disc(draw, (x, y), size + 1, LIGHT_RED)
    disc(draw, (x, y), size, YELLOW)
    disc(draw, (x, y), max(size - 3, 1), WHITE)


def draw_missiles(draw):
    # (start, apex control, end, how far along it has flown, trail colour)
    flights = [
        ((60, 296), (200, 90), (470, 252), 1.00, LIGHT_RED),
        ((120, 292), (260, 110), (380, 300), 0.80, LIGHT_RED),
        ((215, 258), (330, 100), (585, 290), 0.62, LIGHT_RED),
        ((590, 292), (420, 84), (200, 262), 1.00, LIGHT_CYAN),
        ((470, 248), (340, 116), (90, 298), 0.70, LIGHT_CYAN),
        ((540, 256), (470, 134), (330, 296), 0.88, LIGHT_CYAN),
    ]
    for start, control, end, flown, colour in flights:
        steps = 400
        last = None
        for i in range(int(steps * flown) + 1):
            point = bezier(start, control, end, i / steps)
            p = (round(point[0]), round(point[1]))
            if last is not None:
                draw.line((last, p), fill=PC[colour])
            last = p
        if flown >= 1.0:
            draw_flash(draw, end[0], end[1], 6)
        else:
            x, y = last
            draw.rectangle((x - 1, y - 1, x + 1, y + 1), fill=PC[WHITE])
            draw.point((x, y), fill=PC[YELLOW])


def draw_title(draw):
    lines = [("VORHAXA:", 8, 48), ("SKARNFELD", 6, 124)]
    for text, scale, top in lines:
        left = (WIDTH - text_width(text, scale, 1)) // 2
        # A black plate behind the letters keeps the stars and trails off them.
        draw.rectangle((left - scale, top - scale, left + text_width(text, scale, 1) + 4 + scale,
                        top + 7 * scale + 4 + scale), fill=PC[BLACK])
        for depth in range(4, 0, -1):
            draw_text(draw, left + depth, top + depth, text, scale, RED)
        draw_text(draw, left, top, text, scale, YELLOW)
        # A white glint along the top row of every letter.
        for i, ch in enumerate(text):
            if ch == ":":
                continue
            glyph_left = left + i * 6 * scale
            draw.line((glyph_left + scale // 2, top + 1, glyph_left + 4 * scale, top + 1),
                      fill=PC[WHITE])


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__),
                                                              "welcome.png")
    rng = random.Random(1986)
    image, draw = new_picture(WIDTH, HEIGHT)
    draw_stars(draw, rng)
    draw_globe(image, rng)
    draw = ImageDraw.Draw(image)
    draw_missiles(draw)
    draw_title(draw)
    draw.rectangle((0, TEXT_BAND_TOP, WIDTH - 1, HEIGHT - 1), fill=PC[BLACK])
    finish(image, out)


if __name__ == "__main__":
    main()
