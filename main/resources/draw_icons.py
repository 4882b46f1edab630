#!/usr/bin/python3
"""Draws the plotter's tool-button icons and zoom cursors into icons/ (run by hand; the PNGs are committed).

Icons are drawn eight times larger and scaled down, so that edges are smooth at every size; the cursors
are drawn pixel by pixel in black and white, since the plotter masks them with a one-bit copy of themselves.
"""
import os
from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
SCALE = 8

INK = (40, 48, 64, 255)
GLASS = (196, 226, 250, 255)
HANDLE = (120, 72, 36, 255)


def canvas(size):
    image = Image.new("RGBA", (size * SCALE, size * SCALE), (255, 255, 255, 0))
    return image, ImageDraw.Draw(image), size * SCALE


def box(n, x0, y0, x1, y1):
    """A rectangle given in fractions of the icon's side."""
    return [round(x0 * n), round(y0 * n), round(x1 * n), round(y1 * n)]


def magnifier(draw, n, sign):
    draw.line(box(n, 0.58, 0.58, 0.92, 0.92), fill=HANDLE, width=round(0.16 * n))
    draw.ellipse(box(n, 0.06, 0.06, 0.68, 0.68), fill=GLASS, outline=INK, width=max(1, round(0.08 * n)))
    if sign in ("+", "-"):
        draw.rectangle(box(n, 0.20, 0.37 - 0.035, 0.54, 0.37 + 0.035), fill=INK)
    if sign == "+":
        draw.rectangle(box(n, 0.37 - 0.035, 0.20, 0.37 + 0.035, 0.54), fill=INK)


def zoomi(size):
    image, draw, n = canvas(size)
    magnifier(draw, n, "+")
    return image


def forms(size):
    image, draw, n = canvas(size)
    draw.rectangle(box(n, 0.06, 0.40, 0.54, 0.88), fill=(70, 120, 220, 255), outline=INK, width=round(0.05 * n))
    draw.ellipse(box(n, 0.40, 0.06, 0.94, 0.60), fill=(230, 80, 70, 255), outline=INK, width=round(0.05 * n))
    draw.polygon([(0.72 * n, 0.50 * n), (0.96 * n, 0.94 * n), (0.48 * n, 0.94 * n)],
                 fill=(90, 180, 90, 255), outline=INK, width=round(0.05 * n))
    return image


def mixing(size):
    image, draw, n = canvas(size)
    draw.rounded_rectangle(box(n, 0.04, 0.04, 0.96, 0.96), radius=round(0.12 * n), fill=(232, 232, 236, 255),
                           outline=INK, width=round(0.05 * n))
    for column, knob in zip((0.27, 0.50, 0.73), (0.30, 0.62, 0.45)):
        draw.rectangle(box(n, column - 0.03, 0.14, column + 0.03, 0.86), fill=INK)
        draw.rectangle(box(n, column - 0.10, knob - 0.07, column + 0.10, knob + 0.07), fill=(240, 150, 40, 255),
                       outline=INK, width=round(0.03 * n))
    return image


def table(size):
    image, draw, n = canvas(size)
    draw.rectangle(box(n, 0.06, 0.10, 0.94, 0.90), fill=(255, 255, 255, 255))
    draw.rectangle(box(n, 0.06, 0.10, 0.94, 0.30), fill=(70, 120, 220, 255))
    line = max(1, round(0.05 * n))
    for y in (0.30, 0.50, 0.70):
        draw.line(box(n, 0.06, y, 0.94, y), fill=INK, width=line)
    for x in (0.36, 0.65):
        draw.line(box(n, x, 0.10, x, 0.90), fill=INK, width=line)
    draw.rectangle(box(n, 0.06, 0.10, 0.94, 0.90), outline=INK, width=round(0.06 * n))
    return image


def colors(size):
    image, draw, n = canvas(size)
    layer = Image.new("RGBA", image.size, (255, 255, 255, 0))
    for (x, y), colour in (((0.34, 0.36), (230, 60, 60, 190)), ((0.66, 0.36), (60, 170, 70, 190)),
                           ((0.50, 0.64), (60, 100, 230, 190))):
        disc = Image.new("RGBA", image.size, (255, 255, 255, 0))
        ImageDraw.Draw(disc).ellipse(box(n, x - 0.30, y - 0.30, x + 0.30, y + 0.30), fill=colour,
                                     outline=INK, width=round(0.04 * n))
        layer = Image.alpha_composite(layer, disc)
    return layer


def zoom_button(checked):
    size = 32
    image, draw, n = canvas(size)
    if checked:
        draw.rounded_rectangle(box(n, 0.0, 0.0, 1.0, 1.0), radius=round(0.18 * n), fill=(255, 214, 120, 255),
                               outline=(200, 130, 20, 255), width=round(0.06 * n))
    magnifier(draw, n, "")
    return image


def smooth(image, size):
    return image.resize((size, size), Image.LANCZOS)


def cursor(sign):
    """32 x 32, lens centred on the hot spot (6, 6): black outline, white glass, black sign."""
    image = Image.new("RGBA", (32, 32), (255, 255, 255, 0))
    draw = ImageDraw.Draw(image)
    draw.line([(10, 10), (16, 16)], fill=(0, 0, 0, 255), width=3)
    draw.ellipse([0, 0, 12, 12], fill=(255, 255, 255, 255), outline=(0, 0, 0, 255), width=2)
    draw.line([(3, 6), (9, 6)], fill=(0, 0, 0, 255))
    if sign == "+":
        draw.line([(6, 3), (6, 9)], fill=(0, 0, 0, 255))
    return image


def save(image, *parts):
    path = os.path.join(HERE, "icons", *parts)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    image.save(path, optimize=True)


def main():
    for name, draw in (("zoomi", zoomi), ("forms", forms), ("mixing", mixing), ("table", table)):
        for size in (32, 24, 16):
            save(smooth(draw(size), size), "Auvelle", f"{name}_{size}x{size}.png")
    for size in (32, 24, 16):
        save(smooth(colors(size), size), "IconShock", f"colors_{size}.png")
    save(smooth(zoom_button(False), 32), "Auvelle", "ZoomUnchecked.png")
    save(smooth(zoom_button(True), 32), "Auvelle", "ZoomChecked.png")
    save(cursor("+"), "Cursors", "ZoomIn.png")
    save(cursor("-"), "Cursors", "ZoomOut.png")


if __name__ == "__main__":
    main()
