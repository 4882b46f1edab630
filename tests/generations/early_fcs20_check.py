#!/usr/bin/env python3
"""Checks an early FCS 2.0 export against its source data set, independently of the suite's conversion.

    early_fcs20_check.py SOURCE EXPORT

Both files are read with tests/tools/fcs_reader.py; each source float becomes value x 255.75 for a short
name ending in "L", x 0.25 for one ending in "P", else itself, truncated towards zero and kept within
0..65535. TIME is not clipped: past 1023 it declares the range its largest value needs (1024 doubled), and
past 65535 it counts in a step of d source ticks ("$TIMESTEP" x d), d the smallest that fits 16 bits; its
values stay in order. Prints "ok" or what differs; exit status 0 only when everything agrees.
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tools"))
import fcs_reader  # noqa: E402


def dataset(path):
    with open(path, "rb") as handle:
        result = fcs_reader.read_fcs(handle.read(), True, None)
    if not result["valid"]:
        raise SystemExit("invalid %s: %s" % (path, result["errors"]))
    return result["datasets"][0]


def expected(name, value):
    if name.endswith("L"):
        value *= 255.75
    elif name.endswith("P"):
        value *= 0.25
    if math.isnan(value) or value <= 0:
        return 0
    return min(65535, int(value))


def time_form(values):
    """The divisor and declared range of TIME for its source values."""
    largest = max((int(v) for v in values if not math.isnan(v) and v > 0), default=0)
    if largest < 1024:
        return 1, 1024
    divisor = 1 if largest < 65536 else largest // 65536 + 1
    top, declared = largest // divisor, 1024
    while declared <= top:
        declared *= 2
    return divisor, declared


def differences(source, export):
    """What differs between an export and its source data set (both as fcs_reader reads them with values)."""
    problems = []
    if export["header"]["version"] != "FCS2.0":
        problems.append("version %s" % export["header"]["version"])
    keys = export["keywords"]
    for key, want in (("$DATATYPE", "I"), ("$BYTEORD", "4,3,2,1")):
        if keys.get(key) != want:
            problems.append("%s %r" % (key, keys.get(key)))
    par = source["par"]
    names = [source["keywords"]["$P%dN" % (i + 1)] for i in range(par)]
    time = names.index("TIME") if "TIME" in names else -1
    divisor, declared = time_form([row[time] for row in source["values"]]) if time >= 0 else (1, 1024)
    for i in range(par):
        want = str(declared) if i == time else "1024"
        if keys.get("$P%dB" % (i + 1)) != "16" or keys.get("$P%dR" % (i + 1)).strip() != want:
            problems.append("parameter %d bits or range %r, expected %s" % (i + 1, keys.get("$P%dR" % (i + 1)), want))
    if divisor > 1:
        step = float(source["keywords"]["$TIMESTEP"]) * divisor
        if abs(float(keys.get("$TIMESTEP", "nan")) - step) > 1e-9 * step:
            problems.append("$TIMESTEP %r, expected %r" % (keys.get("$TIMESTEP"), step))
    if not export["data_length_ok"]:
        problems.append("DATA length")
    for e, (row, got) in enumerate(zip(source["values"], export["values"])):
        want = [expected(names[p], row[p]) for p in range(par)]
        if time >= 0:
            v = row[time]
            want[time] = min(65535, (int(v) if not math.isnan(v) and v > 0 else 0) // divisor)
        if list(got) != want:
            problems.append("event %d: %s, expected %s" % (e, got, want))
    if time >= 0:
        times = [got[time] for got in export["values"]]
        if [row[time] for row in source["values"]] == sorted(row[time] for row in source["values"]) and \
                times != sorted(times):
            problems.append("the exported times are out of order")
    if len(source["values"]) != len(export["values"]):
        problems.append("event counts differ")
    return problems


def main():
    problems = differences(dataset(sys.argv[1]), dataset(sys.argv[2]))
    print("ok" if not problems else "\n".join(problems))
    return 0 if not problems else 1

if __name__ == "__main__":
    sys.exit(main())
