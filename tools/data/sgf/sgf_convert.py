#!/usr/bin/python3
"""Converts between PNG images and SGF run-length pictures.

  sgf_convert.py png2sgf IN.png OUT.sgf [--mode 9] [--flags N]
  sgf_convert.py sgf2png IN.sgf OUT.png

An SGF file is a mode byte, the pixel rows as runs of (colour, count) bytes and a
flag byte (bit 0 beep, bit 1 wait for a key, bit 2 blinds wipe). A run with count c
started at x sets the pixels x to x + c - 1 and the next run starts at x + c - 1,
so a run of L pixels is stored with the count L + 1. A row ends once x reaches the
last column.
"""

import argparse
import sys

from PIL import Image

PICTURE_SIZES = {
    1: (320, 200), 2: (640, 200), 3: (720, 348), 4: (640, 400), 7: (320, 200),
    8: (640, 200), 9: (640, 350), 10: (640, 350), 11: (640, 480), 12: (640, 480),
    13: (320, 200),
}

# The standard 16 PC colours, index 0 to 15.
PC_PALETTE = [
    (0x00, 0x00, 0x00), (0x00, 0x00, 0xAA), (0x00, 0xAA, 0x00), (0x00, 0xAA, 0xAA),
    (0xAA, 0x00, 0x00), (0xAA, 0x00, 0xAA), (0xAA, 0x55, 0x00), (0xAA, 0xAA, 0xAA),
    (0x55, 0x55, 0x55), (0x55, 0x55, 0xFF), (0x55, 0xFF, 0x55), (0x55, 0xFF, 0xFF),
    (0xFF, 0x55, 0x55), (0xFF, 0x55, 0xFF), (0xFF, 0xFF, 0x55), (0xFF, 0xFF, 0xFF),
]

# Modes whose colours 0 to 15 show the standard PC palette.
SIXTEEN_COLOUR_MODES = (7, 8, 9, 12, 13)

MAX_RUN = 254


def nearest_index(rgb, cache):
    """The palette index closest to an RGB colour (squared distance, lowest index wins)."""
    if rgb not in cache:
        cache[rgb] = min(range(16), key=lambda i: sum((a - b) ** 2
                                                      for a, b in zip(rgb, PC_PALETTE[i])))
    return cache[rgb]


def encode_row(indices):
    """The run bytes of one row of colour indices."""
    out = bytearray()
    x, width = 0, len(indices)
    while x < width - 1:
        colour = indices[x]
        length = 1
        while x + length < width and indices[x + length] == colour and length < MAX_RUN:
            length += 1
        out += bytes((colour, length + 1))
        x += length
    return out


def png_to_sgf(png_path, sgf_path, mode, flags):
    if mode not in SIXTEEN_COLOUR_MODES:
        sys.exit(f"mode {mode}: only the 16-colour modes {SIXTEEN_COLOUR_MODES} are supported")
    if not 0 <= flags <= 255:
        sys.exit("flags must lie in 0..255")
    width, height = PICTURE_SIZES[mode]
    image = Image.open(png_path).convert("RGB")
    if image.size != (width, height):
        sys.exit(f"{png_path} is {image.size[0]}x{image.size[1]}; mode {mode} needs "
                 f"{width}x{height}")
    cache = {}
    pixels = [nearest_index(rgb, cache) for rgb in image.getdata()]
    out = bytearray((mode,))
    for y in range(height):
        out += encode_row(pixels[y * width:(y + 1) * width])
    out.append(flags)
    with open(sgf_path, "wb") as f:
        f.write(out)


def decode_sgf(data):
    """Mode, width, height, colour bytes and flag byte of an SGF file."""
    if not data or data[0] not in PICTURE_SIZES:
        sys.exit("not an SGF picture: refused mode byte")
    mode = data[0]
    width, height = PICTURE_SIZES[mode]
    pixels = bytearray(width * height)
    pos = 1
    for y in range(height):
        x = 0
        while x < width - 1:
            if len(data) - pos < 2:
                sys.exit(f"file ends in row {y}")
            colour, count = data[pos], data[pos + 1]
            pos += 2
            last = x + count - 1 if count > 1 else x
            for px in range(max(x, 0), min(last, width - 1) + 1):
                pixels[y * width + px] = colour
            x += count - 1
    flags = data[pos] if pos < len(data) else 0
    return mode, width, height, pixels, flags


def sgf_to_png(sgf_path, png_path):
    with open(sgf_path, "rb") as f:
        mode, width, height, pixels, flags = decode_sgf(f.read())
    image = Image.new("RGB", (width, height))
    image.putdata([PC_PALETTE[p & 15] for p in pixels])
    image.save(png_path)
    print(f"mode {mode}, {width}x{height}, flags {flags}")


def main():
    parser = argparse.ArgumentParser(description="Convert PNG images to SGF pictures and back.")
    sub = parser.add_subparsers(dest="command", required=True)
    to_sgf = sub.add_parser("png2sgf", help="encode a PNG as an SGF picture")
    to_sgf.add_argument("png")
    to_sgf.add_argument("sgf")
    to_sgf.add_argument("--mode", type=int, default=9)
    to_sgf.add_argument("--flags", type=int, default=0)
    to_png = sub.add_parser("sgf2png", help="decode an SGF picture to a PNG")
    to_png.add_argument("sgf")
    to_png.add_argument("png")
    args = parser.parse_args()
    if args.command == "png2sgf":
        png_to_sgf(args.png, args.sgf, args.mode, args.flags)
    else:
        sgf_to_png(args.sgf, args.png)


if __name__ == "__main__":
    main()
