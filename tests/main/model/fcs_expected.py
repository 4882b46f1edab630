#!/usr/bin/env python3
"""What the independent reader (tests/tools/fcs_reader.py) finds in an FCS file, for the run reader's tests.

    fcs_expected.py FILE [MAX_EVENTS]
    fcs_expected.py --fcs2 FILE EVENTS SPEC

The first form prints JSON: valid, errors and per data set its version, $PAR, $TOT, data type, $MODE and up
to MAX_EVENTS (default 1000) events spread evenly over the data set as [index, values].

The second checks an FCS 2.0 file against the run's compensated events (EVENTS: float32 rows, little-endian,
of the parameters written) and SPEC (JSON: "names", "ranges"): each channel computed here from the table of
channel kinds and ranges, clamped to 0..1023. Prints JSON with the number of events and of mismatches.
"""

import json
import os
import struct
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import fcs_reader  # noqa: E402


def spread(count, wanted):
    if count <= wanted:
        return list(range(count))
    return sorted({i * (count - 1) // (wanted - 1) for i in range(wanted)})


def fcs2_kind(name):
    if name.endswith(("HLin", "ALin")):
        return "lin"
    if name.endswith(("HLog", "ALog")):
        return "log"
    if name.endswith(("-A", "-W", "P")):
        return "lin"
    if name.endswith("L"):
        return "log"
    return "none"


def fcs2_channels(x, kind, value_range):
    """Channels of float64 values x (float32 values widened) by the table, clamped to 0..1023."""
    mode = 100000 if value_range == 100000 else 10000 if value_range == 10000 else 4096
    # Each product in the order the table states it, so double rounding matches exactly.
    table = {
        ("log", 100000): lambda v: v * 1023 / 5, ("log", 10000): lambda v: v * 1023 * 0.25,
        ("log", 4096): lambda v: v * 1023 * 0.25,
        ("lin", 100000): lambda v: v * 1023 / 100000, ("lin", 10000): lambda v: v * 1023 / 10000,
        ("lin", 4096): lambda v: v * 0.25,
        ("none", 100000): lambda v: v / 100, ("none", 10000): lambda v: v / 10, ("none", 4096): lambda v: v,
    }
    with np.errstate(invalid="ignore", over="ignore"):
        y = table[(kind, mode)](x)
        y = np.where(y > 0, y, 0.0)
        y = np.minimum(y, 1023.0)
    return np.trunc(y).astype(np.int64)


def check_fcs2(path, events_path, spec_path):
    with open(path, "rb") as handle:
        raw = handle.read()
    with open(spec_path) as handle:
        spec = json.load(handle)
    result = fcs_reader.read_fcs(raw)
    ds = result["datasets"][0] if result["datasets"] else None
    columns = len(spec["names"])
    expected = np.fromfile(events_path, dtype="<f4").reshape(-1, columns).astype(np.float64)
    out = {"valid": result["valid"], "errors": result["errors"], "events": 0, "mismatches": -1}
    if ds is None or ds["par"] != columns or not ds["data_length_ok"]:
        return out
    # 16-bit big-endian channels, as the reader's own checks above found the layout to be.
    start = ds["offset"] + ds["data_start"]
    channels = np.frombuffer(raw, dtype=">u2", count=ds["tot"] * columns, offset=start).reshape(-1, columns)
    mismatches = 0
    for p, name in enumerate(spec["names"]):
        wanted = fcs2_channels(expected[:, p], fcs2_kind(name), spec["ranges"][p])
        mismatches += int(np.count_nonzero(channels[:, p] != wanted))
    out.update(events=int(channels.shape[0]), mismatches=mismatches, tot=ds["tot"])
    return out


def spread_values(raw, ds, indices):
    """The values of the events at indices, decoded as fcs_reader.decode_values does for every event."""
    first = fcs_reader.decode_values(raw, ds, 1)
    if not first:
        return []
    kw = ds["keywords"]
    order = fcs_reader._byte_order(kw)
    if ds["datatype"] == "F":
        formats = "f" * ds["par"]
    else:
        sizes = {8: "B", 16: "H", 32: "I", 64: "Q"}
        formats = "".join(sizes[fcs_reader._keyword_int(kw, "$P%dB" % n)] for n in range(1, ds["par"] + 1))
    row = struct.Struct(order + formats)
    start = ds["offset"] + ds["data_start"]
    return [[i, list(row.unpack_from(raw, start + i * row.size))] for i in indices]


def main():
    if sys.argv[1] == "--fcs2":
        json.dump(check_fcs2(sys.argv[2], sys.argv[3], sys.argv[4]), sys.stdout)
        return 0
    path = sys.argv[1]
    wanted = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
    with open(path, "rb") as handle:
        raw = handle.read()
    result = fcs_reader.read_fcs(raw)
    out = {"valid": result["valid"], "errors": result["errors"], "datasets": []}
    for ds in result["datasets"]:
        entry = {
            "version": ds["header"]["version"],
            "par": ds["par"],
            "tot": ds["tot"],
            "datatype": ds["datatype"],
            "mode": ds["keywords"].get("$MODE", "").strip(" ").upper(),
            "events": [],
        }
        if ds["datatype"] in ("I", "F") and ds["tot"] and ds["par"]:
            try:
                entry["events"] = spread_values(raw, ds, spread(ds["tot"], wanted))
            except fcs_reader.FcsError as exc:
                entry["decode_error"] = str(exc)
        out["datasets"].append(entry)
    json.dump(out, sys.stdout)
    return 0


if __name__ == "__main__":
    sys.exit(main())
