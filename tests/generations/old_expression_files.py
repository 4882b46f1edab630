#!/usr/bin/env python3
"""Data sets of the older expression assays, for the protein-expression build's conversion test.

    old_expression_files.py write DIR   writes four.fcs (two "4PARAMSOLVANEPLUS" data sets, the second with
                                        "PM3Max"), plus20.fcs ("SOLVANEPLUS20") and broken.fcs (a good
                                        "4PARAMSOLVANEPLUS" data set, then one of nine parameters)
    old_expression_files.py many FILE N EVENTS
                                        writes N "4PARAMSOLVANEPLUS" data sets of EVENTS events each
    old_expression_files.py verdicts DIR VERSION
                                        writes one file per compatibility case (see VERDICTS)
    old_expression_files.py check DIR   reads the converted four.fcs with the independent reader and checks
                                        the renumbered values and names; exits 1 with the reasons otherwise

Old parameter p of event e holds 100 * p + e. Standard library and numpy only.
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tools"))

import fcs_reader  # noqa: E402
from fcs_float_writer import write_fcs  # noqa: E402

EVENTS = 5
# The four-parameter build's layouts: three detectors, and four with the third PMT.
OLD = {
    1: ["FSCMax", "PM1Max", "PM2Max", "PM1Width", "FSCWidth", "Time", "FSCLog", "PM1Log", "PM2Log", "PM2Width"],
    2: ["FSCMax", "PM1Max", "PM2Max", "PM3Max", "FSCWidth", "Time", "FSCLog", "PM1Log", "PM2Log", "PM3Log"],
}
# Old number -> new number, and the new short names, by configuration.
RENUMBER = {1: [0, 4, 5, 8, 7, 6, 3, 1, 2, 9], 2: [0, 6, 7, 5, 9, 8, 4, 2, 3, 1]}
NEW = {
    1: ["FSC-HLin", "YEL-HLog", "RED-HLog", "FSC-HLog", "YEL-HLin", "RED-HLin", "TIME", "FSC-W", "YEL-W", "RED-W"],
    2: ["FSC-HLin", "GRN-HLog", "YEL-HLog", "RED-HLog", "FSC-HLog", "GRN-HLin", "YEL-HLin", "RED-HLin", "TIME",
        "FSC-W"],
}


def events(parameters):
    return [[100.0 * p + e for p in range(parameters)] for e in range(EVENTS)]


def names_pairs(names):
    return [("$P%dS" % (i + 1), name) for i, name in enumerate(names)]


def write(folder):
    common = [("ZRV$NUMPLOTS", "0"), ("$CYT", "Zarvo Tivan(tm), Fennoxar 1.0"), ("$P4V", "610"), ("$P8V", "1200"), ("$TIMESTEP", "0.0009765625")]
    write_fcs(os.path.join(folder, "four.fcs"), OLD[1], [events(10), events(10)],
              extra=[("ZRV$ASSAYTYPE", "4PARAMSOLVANEPLUS")] + common,
              per_run=[names_pairs(OLD[1]), names_pairs(OLD[2])])
    write_fcs(os.path.join(folder, "plus20.fcs"), ["FSC-HLin", "YEL-HLog", "RED-HLog", "FSC-HLog", "TIME"],
              [events(5)], extra=[("ZRV$ASSAYTYPE", "SOLVANEPLUS20"), ("ZRV$INSTRUMENTTYPE", "1"), ("ZRV$NUMPLOTS", "0")])
    write_fcs(os.path.join(folder, "broken.fcs"), OLD[1][:9], [events(9)],
              extra=[("ZRV$ASSAYTYPE", "4PARAMSOLVANEPLUS")] + common, per_run=[names_pairs(OLD[1][:9])])
    # The first data set of broken.fcs is a good one of ten parameters.
    good = os.path.join(folder, "good.fcs")
    write_fcs(good, OLD[1], [events(10)], extra=[("ZRV$ASSAYTYPE", "4PARAMSOLVANEPLUS")] + common,
              per_run=[names_pairs(OLD[1])])
    with open(good, "rb") as handle:
        first = bytearray(handle.read())
    with open(os.path.join(folder, "broken.fcs"), "rb") as handle:
        second = handle.read()
    os.remove(good)
    # Chain them: the first data set's $NEXTDATA points at the second (fixed-width field of 12 digits).
    marker = b"/$NEXTDATA/000000000000/"
    at = first.index(marker)
    first[at:at + len(marker)] = b"/$NEXTDATA/%012d/" % len(first)
    with open(os.path.join(folder, "broken.fcs"), "wb") as handle:
        handle.write(bytes(first) + second)


def many(path, datasets, count):
    common = [("ZRV$NUMPLOTS", "0"), ("$TIMESTEP", "0.000025")]
    rows = [[100.0 * p + e % 1000 for p in range(10)] for e in range(count)]
    write_fcs(path, OLD[2], [rows] * datasets, extra=[("ZRV$ASSAYTYPE", "4PARAMSOLVANEPLUS")] + common,
              per_run=[names_pairs(OLD[2])] * datasets)


# File name: (assay type, configuration, $CYT version) of each data set.
VERDICTS = {
    "own.fcs": [("SOLVANEPRO80", "2", None)],
    "own_other_configuration.fcs": [("SOLVANEPRO80", "7", None)],
    "own_other_version.fcs": [("SOLVANEPRO80", "2", "1.0")],
    "sallowmar.fcs": [("SALLOWMAR", "7", None)],
    "plus20.fcs": [("SOLVANEPLUS20", "2", None)],
    "plus20_other_configuration.fcs": [("SOLVANEPLUS20", "7", None)],
    "mixed.fcs": [("SOLVANEPRO80", "2", None), ("SOLVANEPLUS20", "2", None)],
}


def verdicts(folder, version):
    for name, datasets in VERDICTS.items():
        per_run = [[("ZRV$ASSAYTYPE", assay), ("ZRV$INSTRUMENTTYPE", configuration),
                    ("$CYT", "Zarvo Tivan(tm), Fennoxar " + (own or version))]
                   for assay, configuration, own in datasets]
        write_fcs(os.path.join(folder, name), ["FSC-HLin"], [[[1.0]]] * len(datasets), per_run=per_run)


def check(folder):
    problems = []
    with open(os.path.join(folder, "four.fcs"), "rb") as handle:
        result = fcs_reader.read_fcs(handle.read(), with_values=True)
    if result["errors"]:
        problems += result["errors"]
    datasets = result["datasets"]
    if len(datasets) != 2:
        problems.append("%d data sets" % len(datasets))
    for index, configuration in enumerate((1, 2)[:len(datasets)]):
        kw = datasets[index]["keywords"]
        names = [kw.get("$P%dN" % (p + 1)) for p in range(10)]
        if names != NEW[configuration]:
            problems.append("data set %d names %s" % (index, names))
        if kw.get("ZRV$ASSAYTYPE") != "SOLVANEPRO80":
            problems.append("data set %d assay %r" % (index, kw.get("ZRV$ASSAYTYPE")))
        if kw.get("ZRV$INSTRUMENTTYPE") != str(configuration):
            problems.append("data set %d configuration %r" % (index, kw.get("ZRV$INSTRUMENTTYPE")))
        values = datasets[index].get("values", [])
        if len(values) != EVENTS:
            problems.append("data set %d has %d events" % (index, len(values)))
        # TIME is written in raw samples at the rate $TIMESTEP gives (written with six decimals): seconds are
        # the old values.
        rate = round(1.0 / float(kw.get("$TIMESTEP", "1")))
        for e, row in enumerate(values):
            for old, new in enumerate(RENUMBER[configuration]):
                value = row[new] / rate if NEW[configuration][new] == "TIME" else row[new]
                if abs(value - (100.0 * old + e)) > 1e-3:
                    problems.append("data set %d event %d: parameter %d holds %r, old %d" % (index, e, new, value, old))
    for line in problems:
        print(line)
    return 1 if problems else 0


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "verdicts":
        sys.exit(verdicts(sys.argv[2], sys.argv[3]) or 0)
    if len(sys.argv) == 5 and sys.argv[1] == "many":
        sys.exit(many(sys.argv[2], int(sys.argv[3]), int(sys.argv[4])) or 0)
    if len(sys.argv) != 3 or sys.argv[1] not in ("write", "check"):
        print(__doc__)
        sys.exit(2)
    sys.exit(write(sys.argv[2]) or 0 if sys.argv[1] == "write" else check(sys.argv[2]))
