#!/usr/bin/env python3
"""Draws talvoro.ico: the program's icon at every size Windows asks for.

    host/windows/resources/make_icon.py [OUTPUT]

A rounded teal square with three white bars on a base line, drawn afresh
at each size rather than scaled from one picture: the bars' edges fall on
whole pixels, so the small sizes (the title bar's 16 and 20 pixels, the
taskbar's 24 to 40) stay sharp. Each image is a 32-bit PNG inside the .ico.
Plain Python, no imaging library.
"""
import struct
import sys
import zlib

SIZES = (16, 20, 24, 32, 40, 48, 64, 96, 128, 256)

# The design, on a 128-unit square.
BACKGROUND = (4, 4, 124, 124)  # left, top, right, bottom
CORNER = 16
TOP_COLOUR = (14, 123, 133)
BOTTOM_COLOUR = (29, 94, 119)
BARS = ((30, 70), (56, 46), (82, 28))  # left edge, top edge; 18 wide
BAR_WIDTH = 18
BAR_BOTTOM = 98
BASE = (24, 100, 104, 106)
SUBSAMPLES = 4


def background_coverage(x, y, unit):
    """The share of pixel (x, y) inside the rounded square."""
    left, top, right, bottom = BACKGROUND
    inside = 0
    for i in range(SUBSAMPLES):
        for j in range(SUBSAMPLES):
            px = (x + (i + 0.5) / SUBSAMPLES) / unit
            py = (y + (j + 0.5) / SUBSAMPLES) / unit
            if not (left <= px < right and top <= py < bottom):
                continue
            cx = min(max(px, left + CORNER), right - CORNER)
            cy = min(max(py, top + CORNER), bottom - CORNER)
            if (px - cx) ** 2 + (py - cy) ** 2 <= CORNER ** 2:
                inside += 1
    return inside / SUBSAMPLES ** 2


def snapped(value, unit):
    return int(round(value * unit))


def white_rectangles(size):
    """The bars and the base line in whole pixels, a pixel apart at least."""
    unit = size / 128
    base_top = snapped(BASE[1], unit)
    base = (snapped(BASE[0], unit), base_top, snapped(BASE[2], unit), max(base_top + 1, snapped(BASE[3], unit)))
    bottom = min(snapped(BAR_BOTTOM, unit), base_top - 1)
    bars = []
    for left, top in BARS:
        x0 = snapped(left, unit)
        x1 = max(x0 + 1, snapped(left + BAR_WIDTH, unit))
        bars.append((x0, min(snapped(top, unit), bottom - 1), x1, bottom))
    return bars + [base]


def draw(size):
    unit = size / 128
    white = white_rectangles(size)
    rows = []
    for y in range(size):
        row = bytearray([0])  # PNG filter: none
        t = min(max((y / unit - BACKGROUND[1]) / (BACKGROUND[3] - BACKGROUND[1]), 0), 1)
        colour = [round(a + (b - a) * t) for a, b in zip(TOP_COLOUR, BOTTOM_COLOUR)]
        for x in range(size):
            alpha = background_coverage(x, y, unit)
            if any(x0 <= x < x1 and y0 <= y < y1 for x0, y0, x1, y1 in white):
                row += bytes((255, 255, 255, round(255 * alpha)))
            else:
                row += bytes((*colour, round(255 * alpha)))
        rows.append(bytes(row))
    return png(size, b"".join(rows))


def png(size, raw):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def icon(images):
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    data = b""
    for size, image in images:
        side = 0 if size == 256 else size  # 0 stands for 256
        directory += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(image), offset + len(data))
        data += image
    return directory + data


def main():
    output = sys.argv[1] if len(sys.argv) > 1 else "talvoro.ico"
    with open(output, "wb") as file:
        file.write(icon([(size, draw(size)) for size in SIZES]))


if __name__ == "__main__":
    main()
