#!/usr/bin/python3
"""Draws the report palette's pictures into icons/Palette/ (run by hand; the PNGs are committed): the plate
view, a plot, a statistics table, a picture and a text box, with the shapes and writer of draw_shell_icons.
"""
import os

import numpy as np

from draw_shell_icons import HERE, Canvas, write_png

SIZE = 40
PAPER = (250, 250, 252)


def frame(c):
    c.outlined(c.rect(0.05, 0.05, 0.95, 0.95, 0.06), c.rect(0.09, 0.09, 0.91, 0.91, 0.04), PAPER)


def plate(c):
    frame(c)
    for row in range(4):
        for col in range(6):
            cx, cy = 0.2 + col * 0.12, 0.26 + row * 0.16
            colour = (70, 150, 220) if (row + col) % 3 else (230, 120, 60)
            c.paint(c.circle(cx, cy, 0.045), colour)


def plot(c):
    frame(c)
    c.paint(c.rect(0.16, 0.14, 0.20, 0.84), (40, 48, 64))
    c.paint(c.rect(0.16, 0.80, 0.86, 0.84), (40, 48, 64))
    rng = np.random.default_rng(7)
    for x, y in rng.normal((0.42, 0.56), 0.07, (40, 2)):
        c.paint(c.circle(x, y, 0.018), (40, 110, 200))
    for x, y in rng.normal((0.66, 0.32), 0.06, (30, 2)):
        c.paint(c.circle(x, y, 0.018), (210, 70, 60))


def table(c):
    frame(c)
    c.paint(c.rect(0.09, 0.09, 0.91, 0.28), (70, 110, 190))
    for top in (0.46, 0.64):
        c.paint(c.rect(0.09, top, 0.91, top + 0.03), (150, 160, 180))
    for left in (0.36, 0.63):
        c.paint(c.rect(left, 0.28, left + 0.03, 0.91), (150, 160, 180))


def picture(c):
    frame(c)
    c.paint(c.rect(0.09, 0.09, 0.91, 0.91, 0.04), (200, 226, 250))
    c.paint(c.circle(0.70, 0.30, 0.09), (250, 200, 60))
    mountain = (c.y > 0.88 - (0.45 - np.abs(c.x - 0.38)) * 1.3) & (c.y < 0.91) & (c.x > 0.09) & (c.x < 0.91)
    c.paint(mountain, (70, 140, 80))


def text(c):
    frame(c)
    c.paint(c.rect(0.18, 0.18, 0.62, 0.28), (40, 48, 64))
    for top, right in ((0.40, 0.82), (0.52, 0.82), (0.64, 0.82), (0.76, 0.56)):
        c.paint(c.rect(0.18, top, right, top + 0.05), (120, 140, 170))


ICONS = {
    "ButtonPlateGrid": plate,
    "ButtonPlot": plot,
    "ButtonTable": table,
    "ButtonImage": picture,
    "ButtonHTML": text,
}


def main():
    for name, draw in ICONS.items():
        canvas = Canvas(SIZE)
        draw(canvas)
        write_png(os.path.join(HERE, "icons", "Palette", name + ".png"), canvas.image())


if __name__ == "__main__":
    main()
