"""Just enough image handling for the window test: the game's own PNG files, ImageMagick's
PPM screenshots and the window's picture scaled back to a screen mode's pixels. An image is
(width, height, bytes of R, G, B rows)."""

import gzip
import struct
import zlib


def read_png(path):
    """Decodes an 8-bit, non-interlaced PNG of palette, RGB or RGBA pixels."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + " is not a PNG file")
    at, idat, palette = 8, b"", b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = body
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    if depth != 8 or interlace or colour not in (2, 3, 6):
        raise ValueError(path + ": unsupported PNG layout")
    channels = {2: 3, 3: 1, 6: 4}[colour]
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        unfilter(kind, row, previous, channels)
        rows.append(row)
        previous = row
    pixels = bytearray()
    for row in rows:
        if colour == 3:
            for index in row:
                pixels += palette[index * 3:index * 3 + 3]
        elif colour == 2:
            pixels += row
        else:
            for x in range(width):
                pixels += row[x * 4:x * 4 + 3]
    return (width, height, bytes(pixels))


def unfilter(kind, row, previous, bpp):
    for i in range(len(row)):
        left = row[i - bpp] if i >= bpp else 0
        up = previous[i]
        corner = previous[i - bpp] if i >= bpp else 0
        if kind == 1:
            row[i] = (row[i] + left) & 0xFF
        elif kind == 2:
            row[i] = (row[i] + up) & 0xFF
        elif kind == 3:
            row[i] = (row[i] + (left + up) // 2) & 0xFF
        elif kind == 4:
            p = left + up - corner
            pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
            guess = left if pa <= pb and pa <= pc else up if pb <= pc else corner
            row[i] = (row[i] + guess) & 0xFF


def read_ppm(data):
    """Decodes a binary PPM (P6) with 8-bit samples."""
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at)
            continue
        start = at
        while not data[at:at + 1].isspace():
            at += 1
        fields.append(data[start:at])
    if fields[0] != b"P6" or int(fields[3]) != 255:
        raise ValueError("not an 8-bit binary PPM")
    width, height = int(fields[1]), int(fields[2])
    at += 1
    return (width, height, data[at:at + width * height * 3])


def write_ppm(path, image):
    width, height, pixels = image
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (width, height) + pixels)


def sample_mode(image, viewport, mode_width, mode_height):
    """The window's picture as mode pixels: each one read at the centre of the block of
    window pixels it is drawn as."""
    width, _, pixels = image
    vx, vy, vw, vh = viewport
    columns = [(vx + (2 * i + 1) * vw // (2 * mode_width)) * 3 for i in range(mode_width)]
    out = bytearray()
    for j in range(mode_height):
        row = (vy + (2 * j + 1) * vh // (2 * mode_height)) * width * 3
        for c in columns:
            out += pixels[row + c:row + c + 3]
    return (mode_width, mode_height, bytes(out))


def compare_pixels(actual, expected):
    """The number of pixels that differ; every pixel when the sizes differ."""
    if actual[:2] != expected[:2]:
        return expected[0] * expected[1]
    a, e = actual[2], expected[2]
    if a == e:
        return 0
    return sum(1 for k in range(0, len(e), 3) if a[k:k + 3] != e[k:k + 3])


def console_font(height):
    """The printable ASCII glyphs of Debian's console font Uni2-VGA of cell HEIGHT (8, 14 or
    16), which the game's PC font is made from: {rows as a tuple of bytes: character}."""
    with gzip.open("/usr/share/consolefonts/Uni2-VGA%d.psf.gz" % height) as f:
        data = f.read()
    if data[:2] != b"\x36\x04" or data[3] != height:
        raise ValueError("Uni2-VGA%d is not a PSF1 font of that height" % height)
    count = 512 if data[2] & 1 else 256
    glyphs = [data[4 + k * height:4 + (k + 1) * height] for k in range(count)]
    table, at, index, found = data[4 + count * height:], 0, 0, {}
    while index < count and at + 1 < len(table):
        (value,) = struct.unpack("<H", table[at:at + 2])
        at += 2
        if value == 0xFFFF:
            index += 1
        elif 32 <= value < 127:
            found.setdefault(tuple(glyphs[index]), chr(value))
    return found


def screen_text(image, font, height):
    """The text of a mode-sized IMAGE read cell by cell against FONT's glyphs of HEIGHT
    rows: a cell's ink is what differs from its commonest colour; unknown cells read '?'."""
    width, rows, pixels = image
    lines = []
    for top in range(0, rows - height + 1, height):
        line = ""
        for left in range(0, width - 7, 8):
            cell = [[pixels[at:at + 3] for at in range(3 * ((top + y) * width + left),
                                                        3 * ((top + y) * width + left + 8), 3)]
                    for y in range(height)]
            colours = [c for row in cell for c in row]
            paper = max(set(colours), key=colours.count)
            glyph = tuple(sum(0x80 >> x for x in range(8) if row[x] != paper) for row in cell)
            line += font.get(glyph, " " if not any(glyph) else "?")
        lines.append(line.rstrip())
    return "\n".join(lines)
