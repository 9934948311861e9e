#!/usr/bin/env python3
"""Draws the pressed-look shadow masks and the directional resize cursors.

Writes Resources/shadow24x24.png and Resources/shadow32x32.png (8-bit grey
masks for the overlay blend: 128 leaves a pixel as it is, less darkens, more
lightens) and the twelve 16 x 16 resize cursors under
Resources/cursors/macos/. Only the standard library is needed.
"""
import math
import os
import struct
import sys
import zlib


def write_png(path, width, height, colour_type, rows):
    """colour_type 0: grey bytes per pixel; 6: RGBA bytes per pixel."""
    raw = b"".join(b"\x00" + bytes(row) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def shadow_mask(size):
    """A button pressed in: darker overall, a soft shadow along the top and
    left edges, a thin highlight along the bottom and right."""
    rows = []
    depth = size / 6.0
    for y in range(size):
        row = []
        for x in range(size):
            value = 112.0
            edge = min(x, y)
            if edge < depth:
                value -= 56.0 * (1.0 - edge / depth) ** 1.5
            far = min(size - 1 - x, size - 1 - y)
            if far < 2:
                value += 24.0 * (2 - far) / 2.0
            row.append(max(0, min(255, int(round(value)))))
        rows.append(row)
    return rows


def distance_to_segment(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def resize_cursor(degrees):
    """A black double-headed arrow with a white rim through the centre at the
    given angle (counter-clockwise from the right, y up on screen)."""
    size, centre, half = 16, 7.5, 6.5
    a = math.radians(degrees)
    ux, uy = math.cos(a), -math.sin(a)  # image rows grow downwards
    tip1 = (centre + ux * half, centre + uy * half)
    tip2 = (centre - ux * half, centre - uy * half)
    segments = [(tip1, tip2)]
    for tip, sign in ((tip1, 1.0), (tip2, -1.0)):
        for side in (1.0, -1.0):
            back = (tip[0] + math.cos(a + side * math.radians(140)) * 3.5 * sign,
                    tip[1] - math.sin(a + side * math.radians(140)) * 3.5 * sign)
            segments.append((tip, back))
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            px, py = x + 0.5, y + 0.5
            d = min(distance_to_segment(px, py, s[0][0], s[0][1], s[1][0], s[1][1]) for s in segments)
            if d <= 0.75:
                row += [0, 0, 0, 255]
            elif d <= 1.9:
                row += [255, 255, 255, 255]
            else:
                row += [0, 0, 0, 0]
        rows.append(row)
    return rows


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Resources")
    for size in (24, 32):
        write_png(os.path.join(root, "shadow%dx%d.png" % (size, size)), size, size, 0, shadow_mask(size))
    cursors = os.path.join(root, "cursors", "macos")
    os.makedirs(cursors, exist_ok=True)
    for degrees in (0, 15, 30, 45, 60, 75, 90, -15, -30, -45, -60, -75):
        name = "resize%d.png" % degrees if degrees >= 0 else "resizem%d.png" % -degrees
        write_png(os.path.join(cursors, name), 16, 16, 6, resize_cursor(degrees))
    return 0


if __name__ == "__main__":
    sys.exit(main())
