"""One sample through the harness on a generated recording, its events held against the generated cells
whose centres lie in the frames the sample read: the count an instrument makes at a cell rate, and the
Poisson expectation exp(-rate * tau) of an instrument's merge window tau.

The plate plays its recording on from where the last acquisition stopped (the device log's "recording
played from frame A"), the blue instrument from its start for each sample, the early plate once whole for
each well, the legacy library's playback instrument on from where it stopped (found by the events' times).
A sample that would read the recording twice is refused, so no cell is counted twice.
"""

import csv
import itertools
import math
import os
import re
import subprocess

import acquired_truth
import fcs_reader

LIMIT = 500.0  # particles per uL, where the programs warn
FLOW = 0.59  # uL a second through the plate's and the blue instrument's capillary
LEGACY_TAU, LEGACY_FIVE = 459e-6, 230.0

# Each instrument: harness options, generator options, frames a second, its sample flow (uL/s), what ends a
# sample, and the merge window (seconds) and concentration of 5 % loss that docs/simulators.md gives.
INSTRUMENTS = {
    "plate": dict(harness=["--sim", "plate", "--channels", "6"], generator=["--channels", "6"], frames=40000,
                  flow=FLOW, sample="events", tau=158e-6, five=550.0),
    "blue": dict(harness=["--sim", "blue", "--channels", "4"],
                 generator=["--channels", "4", "--rate", "20000", "--noise", "0.5", "--populations", "viability"],
                 frames=20000, flow=FLOW, sample="volume", tau=247e-6, five=350.0),
    "early-plate": dict(harness=["--sim", "early-plate"], generator=["--early", "--populations", "brastel"],
                        frames=20000, flow=FLOW, sample="recording", tau=374e-6, five=230.0),
    # The legacy library's single-pair build on its playback instrument: a headerless early recording played
    # at the legacy layout's 19,240 frames a second.
    "legacy": dict(harness=["--factory", "CreateZarvoSolvaneAssayEngineTivan", "--sim", "playback"],
                   generator=["--early", "--headerless", "--populations", "annexin"], frames=19240, flow=0.478,
                   sample="legacy", tau=LEGACY_TAU, five=LEGACY_FIVE),
}
PLATE_EVENTS = 8000
LEGACY_EVENTS = 3000
BLUE_SECONDS = 120.0
EARLY_PULSES = 3000
EARLY_LONGEST = 5000  # frames: the detection gives up longer plateaus


def expected(instrument, rate):
    """The share of its cells a sample counts at this many cells a second."""
    return math.exp(-rate * INSTRUMENTS[instrument]["tau"])


def cell_rate(instrument, concentration):
    """Cells a second at this many particles per uL of the instrument's flow; a legacy recording made at
    20,000 frames a second plays slower by its 19,240."""
    spec = INSTRUMENTS[instrument]
    return concentration * spec["flow"] * (20000.0 / spec["frames"] if spec["sample"] == "legacy" else 1.0)


def result_row(lines):
    """A result CSV's first row (LINES, the file's lines): {(column group, heading): value}, each group's name
    carried over the columns it heads; the row is the one below the headings ("Sample No", "Sample Number")."""
    rows = list(csv.reader(lines))
    at = next(i for i, row in enumerate(rows) if row and row[0].strip().startswith("Sample N"))
    group, found = "", {}
    for name, heading, value in itertools.zip_longest(rows[at - 1], rows[at], rows[at + 1], fillvalue=""):
        group = name.strip() or group
        found[(group, heading.strip())] = value.strip()
    return found


def _run(command, **kw):
    done = subprocess.run(command, capture_output=True, text=True, timeout=900, **kw)
    if done.returncode != 0:
        raise RuntimeError("failed: %s\n%s%s" % (" ".join(command), done.stdout[-3000:], done.stderr))
    return done.stdout


def measure(run, rawgen, library, instrument, rate, folder, extra=(), generator=()):
    """(events, cells, volume uL, seconds, harness output) of one sample at RATE cells a second; EXTRA goes to
    the harness, GENERATOR to the recording's generator."""
    spec = INSTRUMENTS[instrument]
    raw, truth = os.path.join(folder, "r.raw"), os.path.join(folder, "r.csv")
    kind, frames = spec["sample"], spec["frames"]
    pulses = {"events": int(PLATE_EVENTS * 1.3), "volume": int(rate * (BLUE_SECONDS + 20)),
              "legacy": 3 * LEGACY_EVENTS}.get(kind, EARLY_PULSES)
    _run([rawgen, "--out", raw, "--truth", truth, "--pulses", str(pulses), "--event-rate", "%g" % rate,
          *spec["generator"], *generator])
    with open(truth, newline="") as f:
        rows = list(csv.DictReader(f))
    centres = [float(r["centre_frame"]) for r in rows]
    channels = sum(1 for key in rows[0] if re.fullmatch(r"h\d+", key))
    header = 0 if "--headerless" in spec["generator"] else 256
    length = (os.path.getsize(raw) - header) // (2 * channels)
    session = os.path.join(folder, "s.fcs")
    env = dict(os.environ, ZARVO_ROOT=folder, QT_QPA_PLATFORM="offscreen",
               ZARVO_IPC_NAMESPACE="counttruth%d_%s_" % (os.getpid(), os.path.basename(folder)))
    command = [run, "--lib", library, *spec["harness"], "--recording", raw, "--session", session, "--csv",
               os.path.join(folder, "s.csv"), *extra]
    if kind == "events":
        command += ["--wells", "A1", "--events", str(PLATE_EVENTS), "--time-scale", "50"]
    elif kind == "volume":
        command += ["--adjust", "--samples", "1", "--time-scale", "50"]
    elif kind == "legacy":
        command += ["--adjust", "--samples", "1", "--events", str(LEGACY_EVENTS), "--time-scale", "200"]
    else:
        command += ["--wells", "A1", "--time-scale", "200"]
    out = _run(command, env=env)
    volume = float(re.findall(r"concentration of sample \d+: [\d.]+ particles/\S+ in ([\d.]+)", out)[-1])
    with open(session, "rb") as f:
        ds = fcs_reader.read_fcs(f.read(), with_values=True)["datasets"][-1]
    events = len(ds["values"])
    if kind == "recording":
        cells = sum(1 for r in rows if float(r.get("plateau_frames") or 0) <= EARLY_LONGEST)
        seconds = length / frames
    elif kind == "legacy":
        # The time in frames; the stretches of the recording the sample played, from its events' times (the
        # playback starts its recording again as the acquisition step begins).
        names = [ds["keywords"]["$P%dN" % (i + 1)] for i in range(ds["par"])]
        times = [v[names.index("TIME")] for v in ds["values"]]
        read = times[-1]
        if read >= length:
            raise RuntimeError("legacy at %g cells/s: the sample read the recording more than once" % rate)
        stretches = acquired_truth.played_stretches(sorted((c, "") for c in centres), length, times, read)
        cells = sum(1 for c in centres for first, _, span in stretches if 0 <= (c - first) % length < span)
        seconds = read / frames
    else:
        names = [ds["keywords"]["$P%dN" % (i + 1)] for i in range(ds["par"])]
        last = ds["values"][-1][names.index("TIME")]
        # The blue builds keep the time in seconds, the plate builds in readings of $TIMESTEP.
        seconds = last if kind == "volume" else last * float(ds["keywords"]["$TIMESTEP"])
        start, read = played_frames(out, seconds * frames, channels)
        start %= length
        if read >= length:
            raise RuntimeError("%s at %g cells/s: the sample read the recording more than once" % (instrument, rate))
        # A sample that reaches the recording's end reads on from its start: other cells, none twice.
        cells = sum(1 for c in centres if start <= c < start + read or c < start + read - length)
    return events, cells, volume, seconds, out


class PlayedMismatch(AssertionError):
    """The sample's readings are not the frames the instrument played it: data repeated or lost."""


def block_frames(channels):
    """Frames of one of the plate instrument's data blocks (16,384 samples, four of them status words on the
    instruments of 5, 6 and 14 channels)."""
    return (16384 - (4 if channels in (5, 6, 14) else 0)) // channels


def played_frames(out, read, channels):
    """(first frame, frames read) of the last acquisition: the device log's "recording played from frame A"
    and "to frame B" against READ, the frames of the sample's last event. That event lies in one of the last
    blocks the host was given: it reads on some two or three blocks while its stop goes out. Each 64th block
    delivered twice (the readings run past B) or lost (they fall short of it by more than those blocks) shows
    in any sample of 400 blocks or more (8,000 events at the limit)."""
    start = int(re.findall(r"recording played from frame (\d+)", out)[-1])
    end = int(re.findall(r"recording played to frame (\d+)", out)[-1])
    played, block = end - start, block_frames(channels)
    if not played - 4 * block <= read <= played:
        raise PlayedMismatch("the sample read %d frames, the instrument played it %d (from %d to %d)" %
                             (read, played, start, end))
    return start, read
