#!/usr/bin/python3
"""Draws the command icons of the workspace lists and the main window's tool bar into icons/ (run by hand;
the PNGs are committed): add, open, save, copy, remove, the data drive and the note pad, and the panel buttons
of the tool strip: sample information, group statistics, instrument settings, gain and miscellaneous controls.

Shapes are filled on a grid eight times finer than the icon and averaged down, so edges are smooth; only numpy
and the standard library are used.
"""
import os
import struct
import zlib

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
SCALE = 8
INK = (40, 48, 64)


class Canvas:
    def __init__(self, size):
        self.size = size
        n = size * SCALE
        self.rgba = np.zeros((n, n, 4), dtype=np.float64)
        ys, xs = np.mgrid[0:n, 0:n]
        # Coordinates in fractions of the icon's side, at pixel centres.
        self.x = (xs + 0.5) / n
        self.y = (ys + 0.5) / n

    def paint(self, mask, colour, alpha=1.0):
        a = mask.astype(np.float64) * alpha
        for c in range(3):
            self.rgba[..., c] = self.rgba[..., c] * (1 - a) + colour[c] / 255.0 * a
        self.rgba[..., 3] = self.rgba[..., 3] * (1 - a) + a

    def rect(self, x0, y0, x1, y1, radius=0.0):
        x, y = self.x, self.y
        if radius <= 0:
            return (x >= x0) & (x <= x1) & (y >= y0) & (y <= y1)
        cx = np.clip(x, x0 + radius, x1 - radius)
        cy = np.clip(y, y0 + radius, y1 - radius)
        return (x >= x0) & (x <= x1) & (y >= y0) & (y <= y1) & ((x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2)

    def circle(self, cx, cy, r):
        return (self.x - cx) ** 2 + (self.y - cy) ** 2 <= r * r

    def segment(self, x0, y0, x1, y1, width):
        """A stroke of the given width from (x0, y0) to (x1, y1) with round ends."""
        dx, dy = x1 - x0, y1 - y0
        t = np.clip(((self.x - x0) * dx + (self.y - y0) * dy) / (dx * dx + dy * dy), 0.0, 1.0)
        return (self.x - x0 - t * dx) ** 2 + (self.y - y0 - t * dy) ** 2 <= (width / 2) ** 2

    def triangle(self, points):
        """The inside of a triangle given as three (x, y) corners."""
        (ax, ay), (bx, by), (cx, cy) = points

        def side(px, py, qx, qy):
            return (qx - px) * (self.y - py) - (qy - py) * (self.x - px)

        d1, d2, d3 = side(ax, ay, bx, by), side(bx, by, cx, cy), side(cx, cy, ax, ay)
        return ((d1 >= 0) & (d2 >= 0) & (d3 >= 0)) | ((d1 <= 0) & (d2 <= 0) & (d3 <= 0))

    def polar(self):
        dx, dy = self.x - 0.5, self.y - 0.5
        return np.sqrt(dx * dx + dy * dy), np.arctan2(dy, dx)

    def outlined(self, mask_outer, mask_inner, fill, line=INK):
        self.paint(mask_outer, line)
        self.paint(mask_inner, fill)

    def image(self):
        n = self.size
        small = self.rgba.reshape(n, SCALE, n, SCALE, 4).mean(axis=(1, 3))
        out = np.zeros((n, n, 4), dtype=np.uint8)
        alpha = small[..., 3]
        safe = np.where(alpha > 0, alpha, 1)
        for c in range(3):
            out[..., c] = np.clip(small[..., c] / safe * 255 + 0.5, 0, 255)
        out[..., 3] = np.clip(alpha * 255 + 0.5, 0, 255)
        return out


def write_png(path, pixels):
    height, width, _ = pixels.shape
    raw = b"".join(b"\x00" + pixels[row].tobytes() for row in range(height))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as handle:
        handle.write(png)


def add(c):
    c.outlined(c.circle(0.5, 0.5, 0.46), c.circle(0.5, 0.5, 0.40), (70, 170, 80))
    c.paint(c.rect(0.24, 0.43, 0.76, 0.57), (255, 255, 255))
    c.paint(c.rect(0.43, 0.24, 0.57, 0.76), (255, 255, 255))


def remov(c):
    c.outlined(c.circle(0.5, 0.5, 0.46), c.circle(0.5, 0.5, 0.40), (210, 70, 60))
    c.paint(c.rect(0.24, 0.43, 0.76, 0.57), (255, 255, 255))


def open_(c):
    c.outlined(c.rect(0.06, 0.16, 0.46, 0.34, 0.04), c.rect(0.10, 0.20, 0.42, 0.34, 0.03), (236, 186, 70))
    c.outlined(c.rect(0.06, 0.28, 0.94, 0.86, 0.05), c.rect(0.10, 0.32, 0.90, 0.82, 0.04), (246, 206, 96))
    c.paint(c.rect(0.10, 0.46, 0.90, 0.82, 0.04), (250, 222, 130))


def save(c):
    c.outlined(c.rect(0.08, 0.08, 0.92, 0.92, 0.08), c.rect(0.13, 0.13, 0.87, 0.87, 0.05), (60, 110, 200))
    c.paint(c.rect(0.26, 0.13, 0.74, 0.42), (236, 240, 246))
    c.paint(c.rect(0.56, 0.18, 0.67, 0.36), (60, 110, 200))
    c.paint(c.rect(0.22, 0.56, 0.78, 0.87), (40, 70, 140))


def copy(c):
    c.outlined(c.rect(0.08, 0.06, 0.62, 0.70, 0.03), c.rect(0.12, 0.10, 0.58, 0.66, 0.02), (250, 250, 252))
    c.outlined(c.rect(0.38, 0.30, 0.92, 0.94, 0.03), c.rect(0.42, 0.34, 0.88, 0.90, 0.02), (250, 250, 252))
    for top in (0.46, 0.58, 0.70):
        c.paint(c.rect(0.48, top, 0.82, top + 0.04), (120, 140, 170))


def hd(c):
    c.outlined(c.rect(0.06, 0.30, 0.94, 0.74, 0.08), c.rect(0.10, 0.34, 0.90, 0.70, 0.06), (190, 196, 206))
    c.paint(c.rect(0.10, 0.56, 0.90, 0.70, 0.06), (150, 158, 172))
    c.paint(c.circle(0.78, 0.63, 0.045), (60, 200, 80))
    c.paint(c.rect(0.18, 0.61, 0.56, 0.65), (90, 98, 112))


def notep(c):
    c.outlined(c.rect(0.14, 0.08, 0.86, 0.94, 0.04), c.rect(0.18, 0.12, 0.82, 0.90, 0.03), (255, 252, 228))
    c.paint(c.rect(0.14, 0.08, 0.86, 0.22, 0.04), (70, 110, 190))
    for top in (0.34, 0.48, 0.62, 0.76):
        c.paint(c.rect(0.26, top, 0.74, top + 0.035), (130, 150, 190))


def about(c):
    # Sample information: the white "i" on a blue disc.
    c.outlined(c.circle(0.5, 0.5, 0.46), c.circle(0.5, 0.5, 0.40), (50, 110, 200))
    c.paint(c.circle(0.5, 0.29, 0.075), (255, 255, 255))
    c.paint(c.rect(0.43, 0.42, 0.57, 0.76, 0.03), (255, 255, 255))
    c.paint(c.rect(0.36, 0.70, 0.64, 0.77), (255, 255, 255))


def cal(c):
    # Group statistics: a bar chart of the group's runs on its axes.
    c.outlined(c.rect(0.06, 0.06, 0.94, 0.94, 0.08), c.rect(0.10, 0.10, 0.90, 0.90, 0.06), (250, 250, 252))
    for left, top, colour in ((0.22, 0.52, (70, 130, 210)), (0.38, 0.30, (70, 130, 210)),
                              (0.54, 0.42, (70, 130, 210)), (0.70, 0.20, (230, 140, 50))):
        c.outlined(c.rect(left, top, left + 0.13, 0.80), c.rect(left + 0.025, top + 0.025, left + 0.105, 0.80),
                   colour)
    c.paint(c.rect(0.16, 0.79, 0.86, 0.83), INK)
    c.paint(c.rect(0.16, 0.16, 0.20, 0.83), INK)


def confg(c):
    # Instrument settings: a steel cog wheel.
    r, theta = c.polar()
    teeth = np.cos(8 * theta) > -0.1
    wheel = (r <= 0.33) | ((r <= 0.46) & teeth)
    inner = (r <= 0.28) | ((r <= 0.41) & (np.cos(8 * theta) > 0.15))
    c.paint(wheel, INK)
    c.paint(inner, (168, 176, 190))
    c.paint(r <= 0.19, INK)
    c.rgba[r <= 0.14] = 0.0


def equalizer(c):
    # Gain controls: an amplifier with its input and output.
    c.paint(c.triangle(((0.16, 0.06), (0.16, 0.94), (0.88, 0.50))), INK)
    c.paint(c.triangle(((0.215, 0.165), (0.215, 0.835), (0.775, 0.50))), (246, 176, 60))
    c.paint(c.segment(0.02, 0.50, 0.16, 0.50, 0.08), INK)
    c.paint(c.segment(0.88, 0.50, 0.98, 0.50, 0.08), INK)
    c.paint(c.rect(0.27, 0.46, 0.49, 0.54), INK)
    c.paint(c.rect(0.34, 0.39, 0.42, 0.61), INK)


def opts(c):
    # Miscellaneous controls: a short list of options, two of them ticked.
    c.outlined(c.rect(0.08, 0.06, 0.92, 0.94, 0.06), c.rect(0.12, 0.10, 0.88, 0.90, 0.04), (250, 250, 252))
    for top, ticked in ((0.18, True), (0.42, False), (0.66, True)):
        c.outlined(c.rect(0.18, top, 0.38, top + 0.20, 0.02), c.rect(0.22, top + 0.04, 0.34, top + 0.16), (255, 255, 255))
        c.paint(c.rect(0.46, top + 0.08, 0.80, top + 0.12), (120, 140, 170))
        if ticked:
            c.paint(c.segment(0.21, top + 0.10, 0.28, top + 0.17, 0.06), (40, 150, 60))
            c.paint(c.segment(0.28, top + 0.17, 0.41, top - 0.02, 0.06), (40, 150, 60))


ICONS = {
    "add": (add, (32, 24, 16)),
    "remov": (remov, (32, 24, 16)),
    "open": (open_, (32, 24, 16)),
    "save": (save, (24, 16)),
    "copy": (copy, (32, 24, 16)),
    "hd": (hd, (32,)),
    "notep": (notep, (32, 24, 16)),
    "about": (about, (32, 24, 16)),
    "cal": (cal, (32,)),
    "confg": (confg, (32,)),
    "equalizer": (equalizer, (32, 24, 16)),
    "opts": (opts, (32, 24, 16)),
}


def main():
    for name, (draw, sizes) in ICONS.items():
        for size in sizes:
            canvas = Canvas(size)
            draw(canvas)
            write_png(os.path.join(HERE, "icons", "Auvelle", "%s_%dx%d.png" % (name, size, size)), canvas.image())


if __name__ == "__main__":
    main()
