#!/usr/bin/env python3
"""Checks an early FCS 2.0 export against its source data set, independently of the suite's conversion.

    early_fcs20_check.py SOURCE EXPORT

Both files are read with tests/tools/fcs_reader.py; each source float becomes value x 255.75 for a short
name ending in "L", x 0.25 for one ending in "P", else itself, truncated towards zero and kept within
0..65535. Prints "ok" or what differs; exit status 0 only when everything agrees.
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
    for i in range(par):
        if keys.get("$P%dB" % (i + 1)) != "16" or keys.get("$P%dR" % (i + 1)) != "1024":
            problems.append("parameter %d bits or range" % (i + 1))
    if not export["data_length_ok"]:
        problems.append("DATA length")
    for e, (row, got) in enumerate(zip(source["values"], export["values"])):
        want = [expected(names[p], row[p]) for p in range(par)]
        if list(got) != want:
            problems.append("event %d: %s, expected %s" % (e, got, want))
    if len(source["values"]) != len(export["values"]):
        problems.append("event counts differ")
    return problems


def main():
    problems = differences(dataset(sys.argv[1]), dataset(sys.argv[2]))
    print("ok" if not problems else "\n".join(problems))
    return 0 if not problems else 1

if __name__ == "__main__":
    sys.exit(main())
