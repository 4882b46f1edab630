#!/usr/bin/python3
"""Independent check of the plot package's fast drawing.

Runs the writer, which draws generated curves (linear and logarithmic axes, dots and small squares) into
the graph's background image and saves each image with the points and axes it was drawn from. For every
point this recomputes, from the drawing's formulas, the pixels the dot sets (later points over earlier
ones) and compares the whole image with the saved one: any difference fails.
"""
import argparse
import math
import os
import subprocess
import sys

import numpy as np


def axis_range(log, lo, hi):
    """The drawing's range: on a log axis the decades (whole exponents around LogMin and LogMax)."""
    if not log:
        return lo, hi
    mn = math.log10(lo)
    if mn != math.floor(mn):
        mn = math.trunc(mn) - 1
    mx = math.log10(hi)
    if mx != math.floor(mx):
        mx = math.trunc(mx) + 1
    return float(mn), float(mx)


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields = []
    pos = 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            while data[pos:pos + 1] != b"\n":
                pos += 1
            continue
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    if fields[0] != b"P6" or int(fields[3]) != 255:
        raise ValueError(f"{path}: not an 8-bit P6 image")
    width, height = int(fields[1]), int(fields[2])
    pixels = np.frombuffer(data[pos + 1:pos + 1 + width * height * 3], dtype=np.uint8)
    return pixels.reshape(height, width, 3)


def expected_image(case_csv, shape):
    axes = {}
    width = height = size = None
    points = []
    with open(case_csv) as f:
        for line in f:
            parts = line.strip().split(",")
            if parts[0] in ("x", "y"):
                axes[parts[0]] = (parts[1] == "1", float(parts[2]), float(parts[3]))
            elif parts[0] == "area":
                width, height = int(parts[1]), int(parts[2])
            elif parts[0] == "size":
                size = int(parts[1])
            elif parts[0] == "p":
                points.append((float(parts[1]), float(parts[2]), float(parts[3]), float(parts[4]), int(parts[5])))
    logx, *xr = axes["x"]
    logy, *yr = axes["y"]
    minx, maxx = axis_range(logx, *xr)
    miny, maxy = axis_range(logy, *yr)
    left, top, right, bottom = 0, 0, width, height
    scalex = 0.0 if maxx == minx else (right - left) / (maxx - minx)
    scaley = 0.0 if maxy == miny else (top - bottom) / (maxy - miny)
    image = np.full(shape, 255, dtype=np.uint8)
    h, w = shape[0], shape[1]
    s = 1
    for x, y, rawx, rawy, tag in points:
        vx = rawx if logx else x
        vy = rawy if logy else y
        px = math.trunc(right - (maxx - vx) * scalex)
        py = math.trunc(top - (maxy - vy) * scaley)
        if py == bottom:
            py -= 1
        rgb = (tag & 0xFF, (tag >> 8) & 0xFF, (tag >> 16) & 0xFF)
        if size > 1:
            x0, x1 = max(px - s, 0), min(px + s, w)
            y0, y1 = max(py - s, 0), min(py + s, h)
            if x0 < x1 and y0 < y1:
                image[y0:y1, x0:x1] = rgb
        elif 0 <= px < w and 0 <= py < h:
            image[py, px] = rgb
    return image, len(points)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--writer", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    subprocess.run([args.writer, args.out], check=True)
    cases = sorted(name[:-4] for name in os.listdir(args.out) if name.endswith(".csv"))
    if not cases:
        print("no cases written")
        return 1
    failed = 0
    for case in cases:
        saved = read_ppm(os.path.join(args.out, case + ".ppm"))
        expected, count = expected_image(os.path.join(args.out, case + ".csv"), saved.shape)
        diff = np.argwhere(np.any(saved != expected, axis=2))
        drawn = int(np.count_nonzero(np.any(expected != 255, axis=2)))
        if drawn == 0:
            print(f"{case}: nothing drawn")
            failed += 1
        elif len(diff):
            y, x = diff[0]
            print(f"{case}: {len(diff)} pixels differ, first at ({x}, {y}): image {saved[y, x]}, expected {expected[y, x]}")
            failed += 1
        else:
            print(f"{case}: {count} points, {drawn} pixels set, no difference")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
