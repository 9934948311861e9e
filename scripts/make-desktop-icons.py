#!/usr/bin/env python3
"""Draws the program's icon: a blue tile holding a four-panel strip with a
bouncing ball. Writes desktop/icons/hicolor/scalable/apps/<id>.svg and the
same drawing as PNGs of 16 to 512 pixels under desktop/icons/hicolor/
<n>x<n>/apps/. Only the standard library is needed."""
import os
import struct
import sys
import zlib

APP_ID = "org.pellar.Pellar"
SIZES = (16, 24, 32, 48, 64, 128, 256, 512)

# Shapes in a 64-unit square, painted in order: (kind, geometry, RGBA).
TILE = ("round", (2, 2, 60, 60, 12), (46, 94, 170, 255))
STRIP = ("round", (10, 14, 44, 36, 3), (255, 255, 255, 255))
PANELS = [("rect", (13 + (i % 2) * 20, 17 + (i // 2) * 16, 18, 14), (232, 238, 247, 255)) for i in range(4)]
BALLS = [
    ("circle", (22, 22, 4), (240, 140, 30, 255)),
    ("circle", (42, 27, 4), (240, 140, 30, 255)),
    ("circle", (22, 43, 4), (240, 140, 30, 255)),
    ("circle", (42, 38, 4), (240, 140, 30, 255)),
]
SHAPES = [TILE, STRIP] + PANELS + BALLS


def inside(kind, g, x, y):
    if kind == "rect":
        return g[0] <= x < g[0] + g[2] and g[1] <= y < g[1] + g[3]
    if kind == "circle":
        return (x - g[0]) ** 2 + (y - g[1]) ** 2 <= g[2] ** 2
    left, top, width, height, r = g
    if not (left <= x < left + width and top <= y < top + height):
        return False
    dx = max(left + r - x, 0, x - (left + width - r))
    dy = max(top + r - y, 0, y - (top + height - r))
    return dx * dx + dy * dy <= r * r


def render(size, samples=4):
    rows = []
    scale = 64.0 / size
    offsets = [(i + 0.5) / samples for i in range(samples)]
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for oy in offsets:
                for ox in offsets:
                    x, y = (px + ox) * scale, (py + oy) * scale
                    colour = (0, 0, 0, 0)
                    for kind, g, c in SHAPES:
                        if inside(kind, g, x, y):
                            colour = c
                    a = colour[3] / 255.0
                    acc[0] += colour[0] * a
                    acc[1] += colour[1] * a
                    acc[2] += colour[2] * a
                    acc[3] += a
            n = samples * samples
            alpha = acc[3] / n
            if alpha > 0:
                row += [round(acc[0] / acc[3]), round(acc[1] / acc[3]), round(acc[2] / acc[3]), round(alpha * 255)]
            else:
                row += [0, 0, 0, 0]
        rows.append(row)
    return rows


def write_png(path, size, rows):
    raw = b"".join(b"\x00" + bytes(row) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def svg():
    parts = ['<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">']
    for kind, g, c in SHAPES:
        fill = "#%02x%02x%02x" % c[:3]
        if kind == "rect":
            parts.append('  <rect x="%g" y="%g" width="%g" height="%g" fill="%s"/>' % (*g, fill))
        elif kind == "circle":
            parts.append('  <circle cx="%g" cy="%g" r="%g" fill="%s"/>' % (*g, fill))
        else:
            parts.append('  <rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="%s"/>' % (*g, fill))
    parts.append("</svg>")
    return "\n".join(parts) + "\n"


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "desktop", "icons", "hicolor")
    scalable = os.path.join(root, "scalable", "apps")
    os.makedirs(scalable, exist_ok=True)
    with open(os.path.join(scalable, APP_ID + ".svg"), "w") as f:
        f.write(svg())
    for size in SIZES:
        folder = os.path.join(root, "%dx%d" % (size, size), "apps")
        os.makedirs(folder, exist_ok=True)
        write_png(os.path.join(folder, APP_ID + ".png"), size, render(size, 4 if size <= 128 else 2))
    return 0


if __name__ == "__main__":
    sys.exit(main())
