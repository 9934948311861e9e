#!/usr/bin/env python3
"""Draws the pressed-look shadow masks and the directional resize cursors.

Writes Resources/shadow24x24.png and Resources/shadow32x32.png (8-bit grey
masks for the overlay blend: 128 leaves a pixel as it is, less darkens, more
lightens), the twelve 16 x 16 resize cursors and the other tool cursors under
Resources/cursors/macos/ (a cross-hair on the hot spot with a badge), and the
action icons under Resources/icons/ at 48 pixels with 24-pixel ".small"
companions and at 32 pixels for the "medium" theme, the project lists' error
thumbnail and their drag cursor. Only the standard
library is needed.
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


# Image cursors besides the resize cursors: file name, hot spot x, y.
TOOL_CURSORS = [
    ("select.png", 1, 1), ("drag.png", 7, 7), ("drag_copy.png", 7, 7), ("rotate_c.png", 4, 7),
    ("handclose.png", 7, 6), ("handopen.png", 8, 8), ("rectangl.png", 6, 7), ("line.png", 7, 7),
    ("ellipse.png", 6, 6), ("cutter.png", 1, 11), ("stroke.png", 8, 7), ("poly_drag.png", 1, 1),
    ("poly_end.png", 4, 1), ("poly_snap.png", 4, 1), ("poly_del.png", 4, 1), ("poly_add.png", 4, 1),
    ("poly.png", 4, 1), ("pick_col.png", 1, 14), ("paint_un.png", 3, 3), ("persp.png", 0, 0),
    ("pers_rst.png", 0, 0), ("pers_act.png", 2, 1), ("persp_on.png", 0, 0), ("paint_cu.png", 12, 14),
    ("auto_paint.png", 11, 14), ("auto_unpaint.png", 12, 15), ("unpaint.png", 12, 14), ("contour.png", 2, 1),
    ("contour_action.png", 2, 1), ("contour_reset.png", 2, 1), ("handle_close.png", 2, 1),
    ("contour_break.png", 2, 1), ("handle_open.png", 2, 1), ("contour_plus.png", 2, 1),
    ("contour_on.png", 2, 1), ("zoomout.png", 6, 6), ("zoomin.png", 6, 6), ("rotate.png", 7, 8),
    ("eraser.png", 4, 14), ("ink_curs.png", 0, 0), ("select_lasso.png", 3, 14), ("AddKeyPoint.png", 8, 7),
    ("add_control_point.png", 8, 7), ("tl_left_right.png", 9, 8), ("fe_add_control_point.png", 0, 0),
    ("fe_delete_control_point.png", 0, 0), ("text_add.png", 8, 8), ("text_edit.png", 8, 8),
]


def stroke_rows(size, segments, width, fill, rim=None):
    """Pixels within `width` of any segment get `fill`, within width + 1.2 the
    rim colour; the rest stays transparent."""
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            px, py = x + 0.5, y + 0.5
            d = min(distance_to_segment(px, py, *a, *b) for a, b in segments) if segments else 99
            if d <= width:
                row += fill
            elif rim and d <= width + 1.2:
                row += rim
            else:
                row += [0, 0, 0, 0]
        rows.append(row)
    return rows


def tool_cursor(index, hot_x, hot_y):
    """A cross-hair through the hot spot and a small square badge whose place
    tells the cursors apart."""
    hx, hy = hot_x + 0.5, hot_y + 0.5
    segments = [((hx - 4, hy), (hx + 4, hy)), ((hx, hy - 4), (hx, hy + 4))]
    bx, by = 9 + index % 4, 9 + (index // 4) % 4
    segments += [((bx, by + k * 0.5), (bx + 3, by + k * 0.5)) for k in range(7)]
    return stroke_rows(16, segments, 0.6, [0, 0, 0, 255], [255, 255, 255, 255])


# Action icons: name, colour, glyph strokes in a 0..1 square.
ICONS = [
    ("new", (70, 130, 200), [((0.3, 0.2), (0.3, 0.8)), ((0.3, 0.8), (0.7, 0.8)), ((0.7, 0.8), (0.7, 0.35)),
                             ((0.7, 0.35), (0.55, 0.2)), ((0.55, 0.2), (0.3, 0.2))]),
    ("open", (210, 160, 60), [((0.2, 0.35), (0.2, 0.75)), ((0.2, 0.75), (0.8, 0.75)), ((0.8, 0.75), (0.8, 0.4)),
                              ((0.8, 0.4), (0.45, 0.4)), ((0.45, 0.4), (0.38, 0.3)), ((0.38, 0.3), (0.2, 0.35))]),
    ("save", (90, 90, 160), [((0.25, 0.25), (0.75, 0.25)), ((0.75, 0.25), (0.75, 0.75)), ((0.75, 0.75), (0.25, 0.75)),
                             ((0.25, 0.75), (0.25, 0.25)), ((0.35, 0.25), (0.35, 0.45)), ((0.35, 0.45), (0.65, 0.45)),
                             ((0.65, 0.45), (0.65, 0.25))]),
    ("undo", (200, 90, 80), [((0.25, 0.5), (0.75, 0.5)), ((0.25, 0.5), (0.42, 0.33)), ((0.25, 0.5), (0.42, 0.67))]),
    ("redo", (80, 170, 90), [((0.25, 0.5), (0.75, 0.5)), ((0.75, 0.5), (0.58, 0.33)), ((0.75, 0.5), (0.58, 0.67))]),
    ("help", (120, 120, 120), [((0.38, 0.35), (0.5, 0.25)), ((0.5, 0.25), (0.62, 0.35)), ((0.62, 0.35), (0.5, 0.5)),
                               ((0.5, 0.5), (0.5, 0.6)), ((0.5, 0.72), (0.5, 0.75))]),
    ("showall", (60, 160, 160), [((0.2, 0.5), (0.5, 0.3)), ((0.5, 0.3), (0.8, 0.5)), ((0.8, 0.5), (0.5, 0.7)),
                                 ((0.5, 0.7), (0.2, 0.5)), ((0.5, 0.47), (0.5, 0.53))]),
    ("hideall", (160, 100, 160), [((0.2, 0.5), (0.5, 0.3)), ((0.5, 0.3), (0.8, 0.5)), ((0.8, 0.5), (0.5, 0.7)),
                                  ((0.5, 0.7), (0.2, 0.5)), ((0.25, 0.25), (0.75, 0.75))]),
]


def icon_rows(size, colour, glyph):
    """A rounded coloured tile with a white glyph."""
    radius = size * 0.18
    strokes = [((a[0] * size, a[1] * size), (b[0] * size, b[1] * size)) for a, b in glyph]
    width = max(1.0, size / 20.0)
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            px, py = x + 0.5, y + 0.5
            dx = max(radius - px, 0, px - (size - radius))
            dy = max(radius - py, 0, py - (size - radius))
            if dx * dx + dy * dy > radius * radius:
                row += [0, 0, 0, 0]
            elif min(distance_to_segment(px, py, *a, *b) for a, b in strokes) <= width:
                row += [255, 255, 255, 255]
            else:
                row += [colour[0], colour[1], colour[2], 255]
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
    for index, (name, hot_x, hot_y) in enumerate(TOOL_CURSORS):
        write_png(os.path.join(cursors, name), 16, 16, 6, tool_cursor(index, hot_x, hot_y))
    icons = os.path.join(root, "icons")
    medium = os.path.join(root, "Themes", "medium", "icons")
    os.makedirs(icons, exist_ok=True)
    os.makedirs(medium, exist_ok=True)
    for name, colour, glyph in ICONS:
        write_png(os.path.join(icons, name + ".png"), 48, 48, 6, icon_rows(48, colour, glyph))
        write_png(os.path.join(icons, name + ".small.png"), 24, 24, 6, icon_rows(24, colour, glyph))
        write_png(os.path.join(medium, name + ".png"), 32, 32, 6, icon_rows(32, colour, glyph))
        write_png(os.path.join(medium, name + ".small.png"), 24, 24, 6, icon_rows(24, colour, glyph))
    # The project lists' stand-in for a missing or unreadable thumbnail, and
    # the cursor of a project dragged onto the favourites.
    error = os.path.join(root, "icons", "TemplateBrowserLib")
    os.makedirs(error, exist_ok=True)
    write_png(os.path.join(error, "large_error.png"), 100, 100, 6,
              icon_rows(100, (150, 150, 150), [((0.3, 0.3), (0.7, 0.7)), ((0.3, 0.7), (0.7, 0.3))]))
    images = os.path.join(root, "Styles", "images")
    os.makedirs(images, exist_ok=True)
    write_png(os.path.join(images, "dragProject_add.png"), 24, 24, 6,
              icon_rows(24, (60, 150, 70), [((0.5, 0.25), (0.5, 0.75)), ((0.25, 0.5), (0.75, 0.5))]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
