#!/usr/bin/env python3
"""Writes window/album_export.ico, the programs' icon: a photo (a frame with a sun and a
mountain) in front of a second frame, white on the window's accent colour.

Every size is drawn on its own, edges snapped to whole pixels at the small sizes so that 16 x 16
stays sharp, and stored as a PNG entry (Windows reads those at every size since Vista).
Standard library only. Run it again after changing the drawing: scripts/make_icon.py"""
import pathlib
import struct
import zlib

ACCENT = (0x28, 0x7C, 0x82)
TINT = (0xE8, 0xF0, 0xF0)
WHITE = (0xFF, 0xFF, 0xFF)
SIZES = (16, 24, 32, 48, 64, 128, 256)
SAMPLES = 4  # per pixel and axis
OUT = pathlib.Path(__file__).resolve().parent.parent / "window/album_export.ico"


class Box:
    """A rounded rectangle in icon units (0..1 across, y downwards)."""

    def __init__(self, left, top, right, bottom, radius):
        self.left, self.top, self.right, self.bottom, self.radius = left, top, right, bottom, radius

    def grown(self, by):
        return Box(self.left - by, self.top - by, self.right + by, self.bottom + by,
                   max(self.radius + by, 0.0))

    def contains(self, x, y):
        if not (self.left <= x <= self.right and self.top <= y <= self.bottom):
            return False
        r = self.radius
        dx = max(self.left + r - x, x - (self.right - r), 0.0)
        dy = max(self.top + r - y, y - (self.bottom - r), 0.0)
        return dx * dx + dy * dy <= r * r


class Circle:
    def __init__(self, cx, cy, radius):
        self.cx, self.cy, self.radius = cx, cy, radius

    def contains(self, x, y):
        return (x - self.cx) ** 2 + (y - self.cy) ** 2 <= self.radius ** 2


class Triangle:
    def __init__(self, *corners):
        self.corners = corners

    def contains(self, x, y):
        signs = []
        for (ax, ay), (bx, by) in zip(self.corners, self.corners[1:] + self.corners[:1]):
            signs.append((bx - ax) * (y - ay) - (by - ay) * (x - ax) >= 0)
        return all(signs) or not any(signs)


class Clipped:
    def __init__(self, shape, clip):
        self.shape, self.clip = shape, clip

    def contains(self, x, y):
        return self.clip.contains(x, y) and self.shape.contains(x, y)


def layers(size):
    """The drawing for one size, bottom layer first, as (colour, shape) pairs."""
    # Small icons get edges on whole pixels and strokes of whole pixels; large ones are drawn as
    # designed.
    def snap(v):
        return round(v * size) / size if size <= 48 else v

    def stroke(v):
        return max(1, round(v * size)) / size if size <= 48 else v

    def box(left, top, right, bottom, radius):
        return Box(snap(left), snap(top), snap(right), snap(bottom), radius)

    def dot(cx, cy, radius):
        if size > 48:
            return Circle(cx, cy, radius)
        # Centred where four pixels meet, a small dot is a solid square of four with soft edges.
        return Circle(snap(cx), snap(cy), max(radius, 1.3 / size))

    border = stroke(0.075)
    gap = stroke(0.06)
    back = box(0.30, 0.14, 0.90, 0.62, 0.05)
    front = box(0.10, 0.32, 0.72, 0.86, 0.05)
    window = front.grown(-border)
    return [
        (ACCENT, Box(0.0, 0.0, 1.0, 1.0, 0.22)),
        (TINT, back),
        (ACCENT, back.grown(-border)),
        (ACCENT, front.grown(gap)),
        (WHITE, front),
        (ACCENT, window),
        (WHITE, dot(window.right - 0.14, window.top + 0.14, 0.062)),
        (WHITE, Clipped(Triangle((window.left - 0.05, window.bottom + 0.01),
                                 (window.left + 0.17, window.top + 0.16),
                                 (window.left + 0.39, window.bottom + 0.01)), window)),
        (WHITE, Clipped(Triangle((window.left + 0.24, window.bottom + 0.01),
                                 (window.left + 0.35, window.top + 0.30),
                                 (window.right + 0.04, window.bottom + 0.01)), window)),
    ]


def render(size):
    """RGBA rows for one size: each pixel the average of its samples, each sample the colour of
    the topmost layer there (none outside the rounded square)."""
    top_first = list(reversed(layers(size)))
    n = SAMPLES
    offsets = [(i + 0.5) / n for i in range(n)]
    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            r = g = b = hits = 0
            for oy in offsets:
                y = (py + oy) / size
                for ox in offsets:
                    x = (px + ox) / size
                    for colour, shape in top_first:
                        if shape.contains(x, y):
                            r += colour[0]
                            g += colour[1]
                            b += colour[2]
                            hits += 1
                            break
            if hits:
                # Colour over the covered samples only, so edges fade in alpha, not to black.
                row += bytes((round(r / hits), round(g / hits), round(b / hits),
                              round(255 * hits / (n * n))))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return rows


def png(size, rows):
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data)))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    pixels = b"".join(b"\0" + row for row in rows)  # filter 0 on every row
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(pixels, 9)) + chunk(b"IEND", b""))


def ico(images):
    """An ICO file from (size, PNG bytes) pairs."""
    offset = 6 + 16 * len(images)
    directory = struct.pack("<HHH", 0, 1, len(images))
    for size, data in images:
        side = size % 256  # 0 stands for 256
        directory += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return directory + b"".join(data for _, data in images)


def main():
    OUT.write_bytes(ico([(size, png(size, render(size))) for size in SIZES]))
    print(f"wrote {OUT}")


if __name__ == "__main__":
    main()
