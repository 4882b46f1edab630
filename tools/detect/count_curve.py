#!/usr/bin/env python3
"""Counts over truth against concentration, measured on each simulated instrument through the harness.

For each instrument a recording of generated cells is played at concentrations from a tenth of the warning
limit (500 particles/uL) to twice it; the events one sample counted are held against the generated cells
whose centres lie in the frames that sample read, so a coincidence (two cells in one event) shows as a
count below 1. The merge window tau of each instrument is fitted to the Poisson expectation
events/cells = exp(-rate * tau), which gives the concentration at which the count falls 5 % short.

    count_curve.py [--build DIR] [--out DIR] [--only plate,blue,early-plate]

writes DIR/count-curve.csv (one row per run), DIR/count-curve.svg (the plot) and prints a table for
docs/simulators.md. Runs on Debian's /usr/bin/python3 (numpy).
"""

import argparse
import csv
import math
import os
import re
import subprocess
import sys
import tempfile

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "tools"))
import fcs_reader  # noqa: E402

LIMIT = 500.0  # particles per uL, where the programs warn
FLOW = 0.59  # uL a second, the plate and blue instruments' sample flow
FRACTIONS = (0.1, 0.25, 0.5, 0.75, 1.0, 1.5, 2.0)

# name: (library, harness options, generator options, frames a second, what a sample takes)
INSTRUMENTS = {
    "plate": ("libZarvoDrevane.so", ["--sim", "plate", "--channels", "6"], ["--channels", "6"], 40000, "events"),
    "blue": ("libZarvoFerrowinBlue.so", ["--sim", "blue", "--channels", "4"],
             ["--channels", "4", "--rate", "20000", "--noise", "0.5", "--populations", "viability"], 20000, "volume"),
    "early-plate": ("libZarvoBrastel.so", ["--sim", "early-plate"], ["--early", "--populations", "brastel"], 20000,
                    "recording"),
}
PLATE_EVENTS = 8000
BLUE_SECONDS = 120.0
EARLY_PULSES = 3000


def run(command, **kw):
    done = subprocess.run(command, capture_output=True, text=True, timeout=900, **kw)
    if done.returncode != 0:
        sys.exit("failed: %s\n%s%s" % (" ".join(command), done.stdout[-3000:], done.stderr))
    return done.stdout


def measure(build, name, rate, folder):
    library, harness, generator, frames, kind = INSTRUMENTS[name]
    raw, truth = os.path.join(folder, "r.raw"), os.path.join(folder, "r.csv")
    if kind == "events":
        pulses = int(PLATE_EVENTS * 1.3)
    elif kind == "volume":
        pulses = int(rate * (BLUE_SECONDS + 20))
    else:
        pulses = EARLY_PULSES
    run([os.path.join(build, "tools", "zarvo_rawgen"), "--out", raw, "--truth", truth, "--pulses", str(pulses),
         "--event-rate", "%g" % rate, *generator])
    with open(truth, newline="") as f:
        rows = list(csv.DictReader(f))
    centres = np.array([float(r["centre_frame"]) for r in rows])
    session = os.path.join(folder, "s.fcs")
    env = dict(os.environ, ZARVO_ROOT=folder, QT_QPA_PLATFORM="offscreen",
               ZARVO_IPC_NAMESPACE="countcurve%d_" % os.getpid())
    command = [os.path.join(build, "tools", "run", "zarvo_run"), "--lib", os.path.join(build, "lib", library),
               *harness, "--recording", raw, "--session", session, "--csv", os.path.join(folder, "s.csv")]
    if kind == "events":
        command += ["--wells", "A1", "--events", str(PLATE_EVENTS), "--time-scale", "50"]
    elif kind == "volume":
        command += ["--adjust", "--samples", "1", "--time-scale", "50"]
    else:
        command += ["--wells", "A1", "--time-scale", "200"]
    out = run(command, env=env)
    volume = float(re.findall(r"concentration of sample \d+: [\d.]+ particles/\S+ in ([\d.]+)", out)[-1])
    with open(session, "rb") as f:
        ds = fcs_reader.read_fcs(f.read(), with_values=True)["datasets"][-1]
    events = len(ds["values"])
    if kind == "recording":
        # The well plays the recording once from its start; the over-long pulses are given up by design.
        cells = sum(1 for r in rows if float(r.get("plateau_frames") or 0) <= 5000)
        seconds = len_frames(raw, generator) / frames
    else:
        names = [ds["keywords"]["$P%dN" % (i + 1)] for i in range(ds["par"])]
        step = float(ds["keywords"].get("$TIMESTEP", "0") or 0)
        last = ds["values"][-1][names.index("TIME")]
        # The blue builds keep the time in seconds, the plate builds in readings of $TIMESTEP.
        read = last if kind == "volume" else last * step
        length = len_frames(raw, generator)
        start, end = int(re.findall(r"recording played from frame (\d+)", out)[-1]) % length, read * frames
        if end >= length:
            sys.exit("%s at %g cells/s: the sample read the recording more than once" % (name, rate))
        # A sample that reaches the recording's end reads on from its start: other cells, none twice.
        cells = int(((centres >= start) & (centres < start + end)).sum() + (centres < start + end - length).sum())
        seconds = read
    return events, cells, volume, seconds


def len_frames(raw, generator):
    channels = int(generator[generator.index("--channels") + 1]) if "--channels" in generator else 4
    if "--early" in generator:
        channels = 4
    return (os.path.getsize(raw) - 256) // (2 * channels)


def fit_tau(rates, ratios):
    """Least squares of -ln(ratio) = rate * tau through the origin."""
    r, y = np.asarray(rates), -np.log(np.asarray(ratios))
    return float((r * y).sum() / (r * r).sum())


def svg(results, taus, path):
    width, height, left, bottom, top, right = 640, 400, 60, 50, 20, 150
    colours = {"plate": "#1f77b4", "blue": "#2ca02c", "early-plate": "#d62728"}
    xmax, ymin, ymax = 2.0 * LIMIT, 0.7, 1.02

    def px(c):
        return left + (width - left - right) * c / xmax

    def py(v):
        return top + (height - top - bottom) * (ymax - v) / (ymax - ymin)

    parts = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" font-family="sans-serif" '
             'font-size="12">' % (width, height), '<rect width="100%" height="100%" fill="white"/>']
    for v in (0.7, 0.8, 0.9, 0.95, 1.0):
        parts.append('<line x1="%d" x2="%d" y1="%.1f" y2="%.1f" stroke="#ddd"/>' % (left, width - right, py(v), py(v)))
        parts.append('<text x="%d" y="%.1f" text-anchor="end">%.2f</text>' % (left - 6, py(v) + 4, v))
    for c in range(0, int(xmax) + 1, 250):
        parts.append('<text x="%.1f" y="%d" text-anchor="middle">%d</text>' % (px(c), height - bottom + 18, c))
    parts.append('<line x1="%.1f" x2="%.1f" y1="%d" y2="%d" stroke="#999" stroke-dasharray="4"/>'
                 % (px(LIMIT), px(LIMIT), top, height - bottom))
    parts.append('<text x="%.1f" y="%d" fill="#666">warning limit</text>' % (px(LIMIT) + 4, top + 12))
    parts.append('<text x="%d" y="%d" text-anchor="middle">generated particles/µL</text>'
                 % ((left + width - right) // 2, height - 12))
    parts.append('<text x="16" y="%d" transform="rotate(-90 16 %d)" text-anchor="middle">events / cells</text>'
                 % ((top + height - bottom) // 2, (top + height - bottom) // 2))
    for k, (name, rows) in enumerate(results.items()):
        colour = colours.get(name, "black")
        points = " ".join("%.1f,%.1f" % (px(c), py(ratio)) for c, _, ratio in rows)
        parts.append('<polyline fill="none" stroke="%s" stroke-width="2" points="%s"/>' % (colour, points))
        for c, _, ratio in rows:
            parts.append('<circle cx="%.1f" cy="%.1f" r="3" fill="%s"/>' % (px(c), py(ratio), colour))
        parts.append('<text x="%d" y="%d" fill="%s">%s</text>' % (width - right + 10, top + 20 + 18 * k, colour, name))
        # The Poisson expectation for the fitted merge window, dashed.
        tau, flow = taus[name]
        curve = " ".join("%.1f,%.1f" % (px(c), py(math.exp(-c * flow * tau))) for c in np.linspace(0, xmax, 41))
        parts.append('<polyline fill="none" stroke="%s" stroke-dasharray="3 3" points="%s"/>' % (colour, curve))
    parts.append('<text x="%d" y="%d" fill="#666">dashed: Poisson,</text>' % (width - right + 10, top + 40 + 18 * k))
    parts.append('<text x="%d" y="%d" fill="#666">fitted window</text>' % (width - right + 10, top + 55 + 18 * k))
    parts.append("</svg>")
    with open(path, "w") as f:
        f.write("\n".join(parts) + "\n")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--build", default=os.path.join(HERE, "..", "..", "build"))
    ap.add_argument("--out", default=None)
    ap.add_argument("--only", default=",".join(INSTRUMENTS))
    a = ap.parse_args()
    build = os.path.abspath(a.build)
    out = os.path.abspath(a.out or os.path.join(build, "count-curve"))
    os.makedirs(out, exist_ok=True)
    results, table, taus = {}, [], {}
    with open(os.path.join(out, "count-curve.csv"), "w", newline="") as f:
        writer = csv.writer(f)
        writer.writerow(["instrument", "cells_per_s", "particles_per_uL", "events", "cells", "events_over_cells",
                         "volume_uL"])
        for name in a.only.split(","):
            rows = []
            for fraction in FRACTIONS:
                rate = fraction * LIMIT * FLOW
                with tempfile.TemporaryDirectory() as folder:
                    events, cells, volume, seconds = measure(build, name, rate, folder)
                ratio = events / cells
                # The concentration of the cells' stream: their rate over the flow the program computed (an
                # early recording's quiet stretches and long pulses add volume without cells).
                concentration = rate * seconds / volume
                writer.writerow([name, "%.1f" % rate, "%.1f" % concentration, events, cells, "%.4f" % ratio,
                                 "%.3f" % volume])
                f.flush()
                rows.append((concentration, rate, ratio))
                print("%-12s %6.1f cells/s %6.1f /uL  events/cells %.4f" % (name, rate, concentration, ratio),
                      flush=True)
            results[name] = rows
            tau = fit_tau([r for _, r, _ in rows], [q for _, _, q in rows])
            flow = sum(r for _, r, _ in rows) / sum(c for c, _, _ in rows)
            five = -math.log(0.95) / tau / flow
            at_limit = [q for c, r, q in rows if abs(r - LIMIT * FLOW) < 1e-6][0]
            table.append((name, tau * 1e6, at_limit, five))
            taus[name] = (tau, flow)
    svg(results, taus, os.path.join(out, "count-curve.svg"))
    print("\n| instrument | merge window | events/cells at 500/µL | within 5 % up to |\n|---|---|---|---|")
    for name, tau, at_limit, five in table:
        print("| %s | %.0f µs | %.3f | %.0f particles/µL |" % (name, tau, at_limit, five))
    print("\nwritten: %s" % out)


if __name__ == "__main__":
    main()
