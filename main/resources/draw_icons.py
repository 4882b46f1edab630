#!/usr/bin/python3
"""Draws the plotter's tool-button icons and zoom cursors into icons/ (run by hand; the PNGs are committed).

Icons are drawn eight times larger and scaled down, so that edges are smooth at every size; the cursors
are drawn pixel by pixel in black and white, since the plotter masks them with a one-bit copy of themselves.
"""
import math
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


# Run controls of the Acquire mode: media-player shapes for the worklist, tools for the instrument.
PLAY = (60, 160, 70, 255)
BLUE = (60, 110, 210, 255)
RED = (210, 60, 50, 255)
PAPER = (250, 250, 246, 255)


def triangle(draw, n, x0, y0, x1, y1, direction, fill):
    """A triangle inside the box, pointing right, left, up or down."""
    xm, ym = (x0 + x1) / 2, (y0 + y1) / 2
    points = {"right": [(x0, y0), (x1, ym), (x0, y1)], "left": [(x1, y0), (x0, ym), (x1, y1)],
              "up": [(x0, y1), (xm, y0), (x1, y1)], "down": [(x0, y0), (xm, y1), (x1, y0)]}[direction]
    draw.polygon([(x * n, y * n) for x, y in points], fill=fill, outline=INK, width=max(1, round(0.04 * n)))


def bar(draw, n, x0, y0, x1, y1, fill):
    draw.rectangle(box(n, x0, y0, x1, y1), fill=fill, outline=INK, width=max(1, round(0.04 * n)))


def play(size):
    image, draw, n = canvas(size)
    triangle(draw, n, 0.20, 0.10, 0.88, 0.90, "right", PLAY)
    return image


def pause(size):
    image, draw, n = canvas(size)
    bar(draw, n, 0.18, 0.12, 0.42, 0.88, BLUE)
    bar(draw, n, 0.58, 0.12, 0.82, 0.88, BLUE)
    return image


def forwd(size):
    image, draw, n = canvas(size)
    triangle(draw, n, 0.06, 0.16, 0.52, 0.84, "right", PLAY)
    triangle(draw, n, 0.48, 0.16, 0.94, 0.84, "right", PLAY)
    return image


def skipf(size):
    image, draw, n = canvas(size)
    triangle(draw, n, 0.10, 0.14, 0.70, 0.86, "right", BLUE)
    bar(draw, n, 0.72, 0.14, 0.88, 0.86, BLUE)
    return image


def stop(size):
    image, draw, n = canvas(size)
    draw.rounded_rectangle(box(n, 0.14, 0.14, 0.86, 0.86), radius=round(0.08 * n), fill=RED, outline=INK,
                           width=max(1, round(0.04 * n)))
    return image


def cancl(size):
    image, draw, n = canvas(size)
    draw.ellipse(box(n, 0.06, 0.06, 0.94, 0.94), fill=RED, outline=INK, width=max(1, round(0.04 * n)))
    width = round(0.12 * n)
    draw.line(box(n, 0.32, 0.32, 0.68, 0.68), fill=(255, 255, 255, 255), width=width)
    draw.line(box(n, 0.32, 0.68, 0.68, 0.32), fill=(255, 255, 255, 255), width=width)
    return image


def scrub(size):
    """A dial whose needle is being set."""
    image, draw, n = canvas(size)
    draw.ellipse(box(n, 0.06, 0.06, 0.94, 0.94), fill=(232, 232, 236, 255), outline=INK, width=round(0.05 * n))
    for x0, y0, x1, y1 in ((0.50, 0.12, 0.50, 0.22), (0.12, 0.50, 0.22, 0.50), (0.78, 0.50, 0.88, 0.50),
                           (0.23, 0.23, 0.30, 0.30), (0.77, 0.23, 0.70, 0.30)):
        draw.line(box(n, x0, y0, x1, y1), fill=INK, width=max(1, round(0.04 * n)))
    draw.line(box(n, 0.50, 0.56, 0.74, 0.26), fill=RED, width=round(0.08 * n))
    draw.ellipse(box(n, 0.40, 0.46, 0.60, 0.66), fill=INK)
    return image


def editscript(size):
    image, draw, n = canvas(size)
    draw.rectangle(box(n, 0.12, 0.06, 0.72, 0.94), fill=PAPER, outline=INK, width=round(0.05 * n))
    for y in (0.24, 0.40, 0.56, 0.72):
        draw.line(box(n, 0.22, y, 0.62, y), fill=BLUE, width=max(1, round(0.05 * n)))
    draw.line(box(n, 0.50, 0.86, 0.90, 0.30), fill=(240, 170, 40, 255), width=round(0.14 * n))
    draw.polygon([(0.44 * n, 0.96 * n), (0.46 * n, 0.80 * n), (0.56 * n, 0.88 * n)], fill=INK)
    return image


def down(size):
    image, draw, n = canvas(size)
    bar(draw, n, 0.36, 0.06, 0.64, 0.52, BLUE)
    triangle(draw, n, 0.14, 0.50, 0.86, 0.94, "down", BLUE)
    return image


def drop(draw, n, x, y, r, fill):
    draw.polygon([(x * n, (y - 2.0 * r) * n), ((x - 0.85 * r) * n, (y - 0.45 * r) * n),
                  ((x + 0.85 * r) * n, (y - 0.45 * r) * n)], fill=fill)
    draw.ellipse(box(n, x - r, y - r, x + r, y + r), fill=fill, outline=INK, width=max(1, round(0.03 * n)))


def apps(size):
    """Clean and rinse: drops of rinsing fluid."""
    image, draw, n = canvas(size)
    drop(draw, n, 0.30, 0.40, 0.17, (90, 170, 240, 255))
    drop(draw, n, 0.70, 0.40, 0.17, (90, 170, 240, 255))
    drop(draw, n, 0.50, 0.76, 0.17, BLUE)
    return image


def effects(size):
    """Quick clean: a sparkle."""
    image, draw, n = canvas(size)
    points = []
    for k in range(8):
        radius = 0.46 if k % 2 == 0 else 0.14
        angle = math.pi / 4 * k - math.pi / 2
        points.append(((0.5 + radius * math.cos(angle)) * n, (0.5 + radius * math.sin(angle)) * n))
    draw.polygon(points, fill=(250, 200, 40, 255), outline=INK, width=max(1, round(0.04 * n)))
    return image


def last(size):
    """Eject tray: the eject sign, the tray goes out."""
    image, draw, n = canvas(size)
    triangle(draw, n, 0.12, 0.10, 0.88, 0.58, "up", BLUE)
    bar(draw, n, 0.12, 0.70, 0.88, 0.86, BLUE)
    return image


def previous(size):
    """Load tray: the eject sign turned over, the tray comes in."""
    image, draw, n = canvas(size)
    bar(draw, n, 0.12, 0.14, 0.88, 0.30, PLAY)
    triangle(draw, n, 0.12, 0.42, 0.88, 0.90, "down", PLAY)
    return image


def floppy(draw, n, body):
    draw.rounded_rectangle(box(n, 0.08, 0.08, 0.92, 0.92), radius=round(0.06 * n), fill=body, outline=INK,
                           width=round(0.05 * n))
    draw.rectangle(box(n, 0.26, 0.08, 0.70, 0.34), fill=(220, 224, 230, 255), outline=INK,
                   width=max(1, round(0.03 * n)))
    draw.rectangle(box(n, 0.56, 0.12, 0.64, 0.30), fill=INK)
    draw.rectangle(box(n, 0.20, 0.50, 0.80, 0.92), fill=PAPER, outline=INK, width=max(1, round(0.03 * n)))


def save_icon(size):
    image, draw, n = canvas(size)
    floppy(draw, n, BLUE)
    return image


def settings_sliders(draw, n):
    for y, knob in ((0.62, 0.36), (0.76, 0.60), (0.88, 0.46)):
        draw.line(box(n, 0.26, y, 0.74, y), fill=INK, width=max(1, round(0.03 * n)))
        draw.rectangle(box(n, knob - 0.04, y - 0.04, knob + 0.04, y + 0.04), fill=(240, 150, 40, 255))


def SaveSettings(size):
    image, draw, n = canvas(size)
    floppy(draw, n, PLAY)
    settings_sliders(draw, n)
    return image


def RetrieveSettings(size):
    image, draw, n = canvas(size)
    draw.polygon([(0.06 * n, 0.24 * n), (0.36 * n, 0.24 * n), (0.44 * n, 0.34 * n), (0.94 * n, 0.34 * n),
                  (0.94 * n, 0.90 * n), (0.06 * n, 0.90 * n)], fill=(240, 200, 90, 255), outline=INK,
                 width=round(0.05 * n))
    bar(draw, n, 0.40, 0.46, 0.60, 0.66, PLAY)
    triangle(draw, n, 0.26, 0.06, 0.74, 0.48, "up", PLAY)
    settings_sliders(draw, n)
    return image


def tools(size):
    """A wrench."""
    image, draw, n = canvas(size)
    steel = (150, 160, 175, 255)
    draw.line(box(n, 0.22, 0.78, 0.62, 0.38), fill=INK, width=round(0.22 * n))
    draw.line(box(n, 0.22, 0.78, 0.62, 0.38), fill=steel, width=round(0.14 * n))
    draw.ellipse(box(n, 0.46, 0.06, 0.94, 0.54), fill=steel, outline=INK, width=round(0.05 * n))
    draw.polygon([(0.70 * n, 0.02 * n), (0.98 * n, 0.30 * n), (0.80 * n, 0.42 * n), (0.58 * n, 0.20 * n)],
                 fill=(255, 255, 255, 0))
    draw.ellipse(box(n, 0.10, 0.68, 0.32, 0.90), fill=steel, outline=INK, width=max(1, round(0.04 * n)))
    return image


def shuffle(size):
    """The compensation panel: two crossing arrows, light moved from one channel to another."""
    image, draw, n = canvas(size)
    width = round(0.10 * n)
    for (x0, y0, x1, y1), colour in (((0.10, 0.78, 0.72, 0.22), BLUE), ((0.10, 0.22, 0.72, 0.78), PLAY)):
        draw.line(box(n, x0, y0, x1, y1), fill=colour, width=width)
        tip = (0.92 * n, y1 * n)
        draw.polygon([tip, (0.66 * n, (y1 - 0.16) * n), (0.66 * n, (y1 + 0.16) * n)], fill=colour)
    return image


ALL_SIZES = (32, 24, 16)
RUN_CONTROL_ICONS = {  # base name: drawing, sizes
    "play": (play, (32,)), "pause": (pause, ALL_SIZES), "forwd": (forwd, ALL_SIZES), "skipf": (skipf, ALL_SIZES),
    "stop": (stop, ALL_SIZES), "cancl": (cancl, ALL_SIZES), "scrub": (scrub, ALL_SIZES),
    "editscript": (editscript, ALL_SIZES), "down": (down, (32,)), "apps": (apps, (32,)),
    "effects": (effects, (32,)), "last": (last, ALL_SIZES), "previous": (previous, ALL_SIZES),
    "SaveSettings": (SaveSettings, (32,)), "RetrieveSettings": (RetrieveSettings, (32,)), "tools": (tools, (32,)),
    "save": (save_icon, (32,)),
    "shuffle": (shuffle, ALL_SIZES),
}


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
    for name, (draw, sizes) in RUN_CONTROL_ICONS.items():
        for size in sizes:
            save(smooth(draw(size), size), "Auvelle", f"{name}_{size}x{size}.png")


if __name__ == "__main__":
    main()
