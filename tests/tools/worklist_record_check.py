"""Unpacks the worklist property record (2124 bytes) and container records (428 bytes) that a module
program hands the library, by their offsets, independently of the C++ structs.

    worklist_record_check.py RECORD [CONTAINER...]

prints one "name=value" line per field: the worklist record's fields, then "<row>,<column>.name=value" per
container. A file of the wrong size exits 2.
"""
import struct
import sys

WORKLIST_SIZE = 2124
CONTAINER_SIZE = 428

# offset, struct format, name
WORKLIST = [
    (0, "<h", "assayCode"),
    (2, "<h", "acquisitionOrder"),
    (4, "1024s", "name"),
    (1028, "<B", "capillaryWash"),
    (1029, "<B", "mixerWash"),
    (1032, "<i", "capillaryWashTime"),
    (1036, "<B", "mixerOn"),
    (1040, "<i", "mixTime"),
    (1044, "<i", "mixSpeed"),
    (1048, "<i", "maxTimeAfterMix"),
    (1052, "<i", "docVersion"),
    (1056, "<i", "quickCleanFrequency"),
    (1060, "<h", "wellTimeout"),
    (1062, "<h", "tubeTimeout"),
    (1064, "<h", "highConcLimit"),
    (1066, "1024s", "settingsFileName"),
    (2090, "<h", "clogOperation"),
    (2092, "5s", "adjustSettingsWell"),
    (2097, "5s", "backflushWell"),
    (2102, "5s", "quickCleanWell"),
    (2108, "<f", "clogThreshold"),
    (2112, "<B", "appendAllowed"),
    (2116, "<i", "capillaryWashTube"),
    (2120, "<h", "cleanType"),
    (2122, "<h", "cleanShutdownTube"),
]
# Bytes no field covers; they must stay zero.
WORKLIST_GAPS = [(1030, 2), (1037, 3), (2107, 1), (2113, 3)]

CONTAINER = [
    (0, "<h", "row"),
    (2, "<h", "column"),
    (260, "128s", "sampleID"),
    (388, "<B", "acquire"),
    (392, "<i", "eventsToAcquire"),
    (396, "<i", "timeToAcquire"),
    (404, "<i", "replicates"),
    (408, "<f", "dilutionFactor"),
    (412, "<f", "originalVolume"),
    (416, "<B", "saveFCS20"),
    (420, "<i", "mixSpeed"),
    (424, "<i", "mixTime"),
]
CONTAINER_GAPS = [(4, 256), (389, 3), (400, 4), (417, 3)]


def text(raw):
    end = raw.find(b"\0")
    if end < 0:
        raise ValueError("text without its terminator")
    return raw[:end].decode("latin-1")


def unpack(data, fields, gaps):
    values = {}
    for offset, fmt, name in fields:
        (value,) = struct.unpack_from(fmt, data, offset)
        if isinstance(value, bytes):
            value = text(value)
        elif isinstance(value, float):
            value = "%.6g" % value
        values[name] = value
    for offset, length in gaps:
        if any(data[offset:offset + length]):
            values["gap%d" % offset] = "nonzero"
    return values


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    with open(argv[1], "rb") as f:
        record = f.read()
    if len(record) != WORKLIST_SIZE:
        print("worklist record of %d bytes" % len(record), file=sys.stderr)
        return 2
    for name, value in unpack(record, WORKLIST, WORKLIST_GAPS).items():
        print("%s=%s" % (name, value))
    for path in argv[2:]:
        with open(path, "rb") as f:
            data = f.read()
        if len(data) != CONTAINER_SIZE:
            print("container record of %d bytes" % len(data), file=sys.stderr)
            return 2
        values = unpack(data, CONTAINER, CONTAINER_GAPS)
        key = "%d,%d" % (values["row"], values["column"])
        for name, value in values.items():
            print("%s.%s=%s" % (key, name, value))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
