#!/usr/bin/python3
"""Draws the palette pictures of the report item kinds into icons/Report/ (run by hand; the PNGs are
committed): the plate view, the plot, the statistics table, the picture and the text box."""
import os

from draw_shell_icons import HERE, INK, Canvas, write_png

SIZE = 40


def plate(c):
    c.outlined(c.rect(0.04, 0.14, 0.96, 0.86, 0.08), c.rect(0.08, 0.18, 0.92, 0.82, 0.06), (236, 240, 246))
    shades = ((40, 90, 210), (90, 140, 225), (150, 185, 235), (205, 220, 245))
    for row in range(3):
        for column in range(4):
            cx, cy = 0.22 + column * 0.187, 0.32 + row * 0.18
            c.outlined(c.circle(cx, cy, 0.075), c.circle(cx, cy, 0.055), shades[(column + row) % 4])


def plot(c):
    c.outlined(c.rect(0.04, 0.04, 0.96, 0.96, 0.06), c.rect(0.08, 0.08, 0.92, 0.92, 0.04), (255, 255, 255))
    c.paint(c.rect(0.16, 0.14, 0.20, 0.84), INK)
    c.paint(c.rect(0.16, 0.80, 0.86, 0.84), INK)
    for x, y in ((0.32, 0.62), (0.38, 0.68), (0.42, 0.58), (0.36, 0.54), (0.46, 0.64), (0.62, 0.34),
                 (0.68, 0.28), (0.72, 0.38), (0.66, 0.42), (0.76, 0.30), (0.58, 0.40)):
        c.paint(c.circle(x, y, 0.035), (40, 110, 200) if x < 0.5 else (220, 90, 60))


def table(c):
    c.outlined(c.rect(0.04, 0.10, 0.96, 0.90, 0.04), c.rect(0.08, 0.14, 0.92, 0.86, 0.02), (255, 255, 255))
    c.paint(c.rect(0.08, 0.14, 0.92, 0.32), (70, 120, 200))
    for top in (0.50, 0.68):
        c.paint(c.rect(0.08, top, 0.92, top + 0.03), (150, 160, 180))
    for left in (0.36, 0.64):
        c.paint(c.rect(left, 0.14, left + 0.03, 0.86), (150, 160, 180))


def picture(c):
    c.outlined(c.rect(0.04, 0.12, 0.96, 0.88, 0.05), c.rect(0.08, 0.16, 0.92, 0.84, 0.03), (150, 200, 240))
    c.paint(c.circle(0.72, 0.34, 0.09), (250, 200, 60))
    c.paint(c.triangle(((0.08, 0.84), (0.38, 0.40), (0.66, 0.84))), (60, 140, 80))
    c.paint(c.triangle(((0.44, 0.84), (0.66, 0.54), (0.92, 0.84))), (90, 170, 100))


def text(c):
    c.outlined(c.rect(0.12, 0.04, 0.88, 0.96, 0.04), c.rect(0.16, 0.08, 0.84, 0.92, 0.03), (255, 255, 255))
    c.paint(c.rect(0.24, 0.16, 0.64, 0.26), INK)
    for top, right in ((0.36, 0.76), (0.48, 0.70), (0.60, 0.76), (0.72, 0.56)):
        c.paint(c.rect(0.24, top, right, top + 0.05), (120, 140, 170))


ICONS = {"ButtonPlateGrid": plate, "ButtonPlot": plot, "ButtonTable": table, "ButtonImage": picture,
         "ButtonHTML": text}


def main():
    for name, draw in ICONS.items():
        canvas = Canvas(SIZE)
        draw(canvas)
        write_png(os.path.join(HERE, "icons", "Report", "%s.png" % name), canvas.image())


if __name__ == "__main__":
    main()
