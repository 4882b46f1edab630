"""An independent reader and writer of the suite's binary worklist files ("ZBin0.93").

Everything is little-endian; a flag is an int16, a text an int32 byte count and that many Latin-1 bytes.
The file: magic, assay code, acquisition order, sample group name, capillary wash flag and time, mixer
wash flag, mixing flag, mixer time and speed, time allowed after mixing, four reserved ints, the format
version, the quick-clean frequency, an eight-byte block (the third int16 is the concentration limit),
for version 3 the settings file, clog action and adjust-settings well, the plate format and four ints,
a record per well (96 or 384), ten tube records and six wash records; then, by version, the companion
settings (above 4), the washing tube (8 and above), the clean type (9 and above), the clean-and-shutdown
tube (11 and above) and an optional trailing text.
"""
import struct

MAGIC = b"ZBin0.93"
HALBRIN4 = 14  # the CD3/CD4 counting assay's code


def split_reagent(rec):
    """A CD3/CD4 sample-ID field "ID~@lot~@expiry": the ID, the reagent lot and the expiry apart."""
    parts = rec["sampleID"].split("~@", 2)
    parts += [""] * (3 - len(parts))
    rec["sampleID"], rec["lot"], rec["expiry"] = parts[0], parts[1], parts[2]


class Reader:
    def __init__(self, data):
        self.data = data
        self.at = 0

    def take(self, n):
        if n < 0 or self.at + n > len(self.data):
            raise ValueError("file ends early")
        chunk = self.data[self.at:self.at + n]
        self.at += n
        return chunk

    def int16(self):
        return struct.unpack("<h", self.take(2))[0]

    def int32(self):
        return struct.unpack("<i", self.take(4))[0]

    def double(self):
        return struct.unpack("<d", self.take(8))[0]

    def flag(self):
        return self.int16() != 0

    def text(self):
        return self.take(self.int32()).decode("latin-1")

    def left(self):
        return len(self.data) - self.at


def read_record(r):
    rec = {}
    rec["row"] = r.int32()
    rec["number"] = r.int32()
    rec["acquire"] = r.flag()
    rec["events"] = r.int32()
    rec["time"] = r.int32()
    rec["sampleID"] = r.text()
    rec["autoSave"] = r.flag()
    rec["replicates"] = r.int32()
    rec["mixSpeed"] = r.int32()
    rec["mixTime"] = r.int32()
    rec["reagentType"] = r.int32()  # the CD3/CD4 assay's reagent: 0 CD4, 1 CD8
    r.int32()
    rec["dilution"] = r.double()
    rec["volume"] = r.double()
    r.flag()
    r.flag()
    return rec


def read_worklist(path):
    """The file's fields as a dictionary; raises ValueError for a file that is not sound."""
    with open(path, "rb") as f:
        r = Reader(f.read())
    if r.take(8) != MAGIC:
        raise ValueError("no binary worklist")
    w = {"assayCode": r.int32(), "acquisitionOrder": r.int32()}
    if w["acquisitionOrder"] not in (0, 1):
        raise ValueError("order")
    w["sampleGroupName"] = r.text()
    w["washCapillaryState"] = r.flag()
    w["washCapillaryTime"] = r.int32()
    w["washMixerState"] = r.flag()
    w["doMixing"] = r.flag()
    w["mixerTime"] = r.int32()
    w["mixerSpeed"] = r.int32()
    w["maxTimeAfterMix"] = r.int32()
    for _ in range(4):
        r.int32()
    w["docVersion"] = r.int32()
    w["quickCleanFrequency"] = r.int32()
    block = r.take(8)
    w["limit"] = struct.unpack("<h", block[4:6])[0]
    w["settingsFile"], w["clogAction"], w["adjustSettingWell"] = "", 0, "A1"
    if w["docVersion"] == 3:
        w["settingsFile"] = r.text()
        w["clogAction"] = r.int32()
        w["adjustSettingWell"] = r.text()
    w["plateFormat"] = r.int32()
    if w["plateFormat"] not in (0, 1):
        raise ValueError("plate format")
    for _ in range(4):
        r.int32()
    rows, columns = (16, 24) if w["plateFormat"] == 1 else (8, 12)
    w["rows"], w["columns"] = rows, columns
    w["wells"] = [read_record(r) for _ in range(rows * columns)]
    w["tubes"] = [read_record(r) for _ in range(10)]
    for _ in range(6):
        read_record(r)
    if w["assayCode"] == HALBRIN4:
        for rec in w["wells"] + w["tubes"]:
            split_reagent(rec)
    version = w["docVersion"]
    w["backflushWell"], w["quickCleanWell"], w["clogThreshold"] = "w1", "w4", 1.0
    if version > 4:
        w["settingsFile"] = r.text() or w["settingsFile"]
        w["clogAction"] = r.int32()
        w["adjustSettingWell"] = r.text() or "A1"
        w["backflushWell"] = r.text() or "w1"
        w["quickCleanWell"] = r.text() or "w4"
        w["clogThreshold"] = r.double()
        r.text()
        r.text()
        r.int32()
    w["washingTube"] = 0
    if version >= 8:
        r.flag()
        w["washingTube"] = r.int32()
    w["cleanType"] = r.int16() if version >= 9 else 1
    if version >= 11:
        r.int16()
    if r.left() >= 4:
        r.text()
    return w


class Writer:
    def __init__(self):
        self.parts = []

    def int16(self, v):
        self.parts.append(struct.pack("<h", v))

    def int32(self, v):
        self.parts.append(struct.pack("<i", v))

    def double(self, v):
        self.parts.append(struct.pack("<d", v))

    def flag(self, v):
        self.int16(1 if v else 0)

    def text(self, s):
        b = s.encode("latin-1")
        self.int32(len(b))
        self.parts.append(b)

    def bytes(self):
        return b"".join(self.parts)


def write_record(out, row, number, rec):
    out.int32(row)
    out.int32(number)
    out.flag(rec.get("acquire", False))
    out.int32(rec.get("events", 1000))
    out.int32(rec.get("time", 60))
    out.text(rec.get("sampleID", ""))
    out.flag(rec.get("autoSave", False))
    out.int32(rec.get("replicates", 1))
    out.int32(rec.get("mixSpeed", 2))
    out.int32(rec.get("mixTime", 2))
    out.int32(rec.get("reagentType", 0))
    out.int32(0)
    out.double(rec.get("dilution", 1.0))
    out.double(rec.get("volume", 10.0))
    out.flag(False)
    out.flag(False)


def write_version3(path, wells, tubes, settings_file="old.zst", clog=2, adjust="C03"):
    """A format-version-3 worklist of a 96-well plate: wells and tubes are dictionaries by position."""
    write_old(path, 3, wells, tubes, settings_file=settings_file, clog=clog, adjust=adjust)


def write_old(path, version, wells, tubes, settings_file="old.zst", clog=2, adjust="C03", assay=0,
              assay_ints=(0, 0), plate_format=0, quick_clean=48):
    """A worklist of format version 3 or 4 as the older writers made it: version 3 carries the settings
    file, clog action and adjust-settings well before the plate, version 4 none of them."""
    if version not in (3, 4):
        raise ValueError("only versions 3 and 4")
    out = Writer()
    out.parts.append(MAGIC)
    out.int32(assay)
    out.int32(0)
    out.text("Old group")
    out.flag(False)
    out.int32(2)
    out.flag(True)
    out.flag(True)
    out.int32(4)
    out.int32(1)
    out.int32(120)
    for _ in range(4):
        out.int32(0)
    out.int32(version)
    out.int32(quick_clean)
    out.int32(assay_ints[0])
    out.int32(assay_ints[1])
    if version == 3:
        out.text(settings_file)
        out.int32(clog)
        out.text(adjust)
    rows, columns = (16, 24) if plate_format == 1 else (8, 12)
    out.int32(plate_format)
    for v in (plate_format, rows, columns, 10):
        out.int32(v)
    for row in range(rows):
        for column in range(columns):
            write_record(out, row + 1, column + 1, wells.get((row, column), {}))
    for n in range(10):
        write_record(out, 0, n + 1, tubes.get(n, {}))
    for n in range(6):
        write_record(out, 0, n + 1, {"sampleID": "000"})
    out.text("Ferrowin 1.0")
    with open(path, "wb") as f:
        f.write(out.bytes())


def write25(path, form="2004", version=5, assay=4, max_time=120, quick_clean=48, clog_switch=1,
            capillary_wash=False, mixer_wash=False, plate_format=0, settings_file="run.zst", clog=2, adjust="T03",
            threshold=2.5, wells=None, tubes=None, mixer=True, mix_time=4, mix_speed=2, wash_time=3, order=1):
    """A worklist in the Zarvo25 layout: the version-3 extension before the plate format, the version-5 one
    (with an 8-byte clog threshold whose first 4 bytes are the float) after the six spare records; the 2003
    file ends after the tubes and has neither extension."""
    wells = wells or {}
    tubes = tubes or {}
    out = Writer()
    out.parts.append(MAGIC)
    out.int32(assay)
    out.int32(order)
    out.text("Group 25")
    out.flag(capillary_wash)
    out.int32(wash_time)
    out.flag(mixer_wash)
    out.flag(mixer)
    out.int32(mix_time)
    out.int32(mix_speed)
    for v in (max_time, 11, 12, 13, 14, version, quick_clean, clog_switch, 18):
        out.int32(v)
    extensions = form == "2004"
    if extensions and version == 3:
        out.text(settings_file)
        out.int32(clog)
        out.text(adjust)
    rows, columns = (16, 24) if plate_format == 1 else (8, 12)
    out.int32(plate_format)
    for v in (0, 0, 0, 0):
        out.int32(v)
    for row in range(rows):
        for column in range(columns):
            write_record(out, row + 1, column + 1, wells.get((row, column), {}))
    for n in range(10):
        write_record(out, 0, n + 1, tubes.get(n, {}))
    if extensions:
        for n in range(6):
            write_record(out, 0, n + 1, {"sampleID": "spare"})
        if version == 5:
            out.text(settings_file)
            out.int32(clog)
            out.text(adjust)
            out.parts.append(struct.pack("<f", threshold) + b"\0\0\0\0")
    with open(path, "wb") as f:
        f.write(out.bytes())


def position(name):
    """(row, column) from 0 of a well "A01", or the tube index from 0 of "T01"."""
    if name[0] == "T":
        return int(name[1:]) - 1
    return ord(name[0]) - ord("A"), int(name[1:]) - 1


def write_halbrin4(path, wells, tubes, version=4, assay=HALBRIN4, mixer=True, capillary_wash=True,
                   mixer_wash=False, wash_time=2, mix_time=4, mix_speed=1, quick_clean=12, order=0):
    """A CD3/CD4 worklist of a 96-well plate without the later extensions (format versions 1, 2 or 4):
    wells and tubes by name ("A01", "T01"), each {"id", "lot", "expiry", "reagent" ("CD4"/"CD8"),
    "replicates", "events"}; the ID, lot and expiry go into the sample-ID field joined by "~@"."""
    if version == 3 or version > 4:
        raise ValueError("versions 1, 2 and 4 only")
    out = Writer()
    out.parts.append(MAGIC)
    out.int32(assay)
    out.int32(order)
    out.text("CD4 group")
    out.flag(capillary_wash)
    out.int32(wash_time)
    out.flag(mixer_wash)
    out.flag(mixer)
    out.int32(mix_time)
    out.int32(mix_speed)
    out.int32(120)
    for _ in range(4):
        out.int32(0)
    out.int32(version)
    out.int32(quick_clean)
    out.int32(0)
    out.int32(0)

    def record(spec):
        field = spec.get("id", "")
        if "lot" in spec or "expiry" in spec:
            field += "~@" + spec.get("lot", "") + "~@" + spec.get("expiry", "")
        return {"acquire": True, "sampleID": field, "events": spec.get("events", 1000),
                "replicates": spec.get("replicates", 1), "reagentType": 1 if spec.get("reagent") == "CD8" else 0}

    placed = {position(name): record(spec) for name, spec in wells.items()}
    tubed = {position(name): record(spec) for name, spec in tubes.items()}
    out.int32(0)
    for v in (0, 8, 12, 10):
        out.int32(v)
    for row in range(8):
        for column in range(12):
            write_record(out, row + 1, column + 1, placed.get((row, column), {}))
    for n in range(10):
        write_record(out, 0, n + 1, tubed.get(n, {}))
    for n in range(6):
        write_record(out, 0, n + 1, {"sampleID": "000"})
    with open(path, "wb") as f:
        f.write(out.bytes())


if __name__ == "__main__":
    # write-old VERSION PATH ASSAY CLUSTERING: marks wells A1 and B3 and tube 2, for the C++ readers' tests.
    import sys
    if len(sys.argv) == 6 and sys.argv[1] == "write-old":
        marked = {(0, 0): {"acquire": True, "sampleID": "First", "events": 500, "replicates": 2},
                  (1, 2): {"acquire": True, "sampleID": "Old B3", "events": 77, "dilution": 3.5}}
        tube = {1: {"acquire": True, "sampleID": "Tube two", "time": 30, "volume": 0.25}}
        write_old(sys.argv[3], int(sys.argv[2]), marked, tube, assay=int(sys.argv[4]),
                  assay_ints=(int(sys.argv[5]), 0))
    elif len(sys.argv) >= 4 and sys.argv[1] == "write-25":
        # write-25 FORM PATH [NAME=VALUE...]: integers where they read as one; well A1 and tube 2 marked.
        options = {}
        for pair in sys.argv[4:]:
            name, value = pair.split("=", 1)
            try:
                options[name] = int(value)
            except ValueError:
                options[name] = float(value) if name == "threshold" else value
        write25(sys.argv[3], form=sys.argv[2],
                wells={(0, 0): {"acquire": True, "sampleID": "A one", "events": 500, "replicates": 2}},
                tubes={1: {"acquire": True, "sampleID": "Tube two", "volume": 0.25}}, **options)
    elif len(sys.argv) == 5 and sys.argv[1] == "write-25-json":
        # write-25-json FORM PATH JSON: {"wells": {"A01": {"id", "replicates", "events"}}, "tubes": {"T03":
        # {...}}, and write25's options}.
        import json
        spec = json.loads(sys.argv[4])

        def record(entry):
            return {"acquire": True, "sampleID": entry.get("id", ""), "events": entry.get("events", 1000),
                    "replicates": entry.get("replicates", 1)}
        wells = {position(name): record(entry) for name, entry in spec.pop("wells", {}).items()}
        tubes = {position(name): record(entry) for name, entry in spec.pop("tubes", {}).items()}
        write25(sys.argv[3], form=sys.argv[2], wells=wells, tubes=tubes, **spec)
    elif len(sys.argv) == 4 and sys.argv[1] == "write-halbrin4":
        # write-halbrin4 PATH JSON: {"wells": {...}, "tubes": {...}, and write_halbrin4's options}.
        import json
        spec = json.loads(sys.argv[3])
        write_halbrin4(sys.argv[2], spec.pop("wells", {}), spec.pop("tubes", {}), **spec)
    else:
        sys.exit("usage: worklist_reader.py write-old VERSION PATH ASSAY CLUSTERING | write-25 FORM PATH [NAME=VALUE...]")
