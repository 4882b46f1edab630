"""trovlane_file against the independent reader and writer of tests/tools/worklist_reader.py: the new file,
files built field by field in Python, and the core library's fixtures."""
import json
import os
import struct
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.environ.get("WORKLIST_READER_DIR", os.path.join(os.path.dirname(__file__), "..", "tools")))
import worklist_reader  # noqa: E402

TOOL = os.environ.get("TROVLANE_FILE")
FIXTURES = os.environ.get("QUORLA_WORKLIST_FIXTURES")


def name_of(row, number):
    return ("T" if row == 0 else chr(64 + row)) + "%02d" % number


def editor_file(assay=0, version=4, block=(0, 0), limits=None, wash=(False, False), plate=0, wells=None,
                tubes=None, v3=None):
    """A worklist as the editor lays it out, from the defaults of a new worklist; wells and tubes are
    dictionaries of record fields by (row, column) and tube number."""
    wells = wells or {}
    tubes = tubes or {}
    out = worklist_reader.Writer()
    out.parts.append(worklist_reader.MAGIC)
    out.int32(assay)
    out.int32(0)
    out.text("")
    out.flag(wash[0])
    out.int32(0)
    out.flag(wash[1])
    out.flag(False)
    out.int32(2)
    out.int32(2)
    out.int32(600)
    for _ in range(4):
        out.int32(0)
    out.int32(version)
    out.int32(0)
    if limits:
        for v in (limits[0], limits[1], limits[2], limits[0]):
            out.int16(v)
    else:
        out.int32(block[0])
        out.int32(block[1])
    if version == 3:
        out.text(v3[0])
        out.int32(v3[1])
        out.text(v3[2])
    rows, columns = (16, 24) if plate == 1 else (8, 12)
    out.int32(plate)
    for v in (plate, rows, columns, 16):
        out.int32(v)

    def record(row, number, rec):
        out.int32(row)
        out.int32(number)
        out.flag(rec.get("acquire", False))
        out.int32(rec.get("events", 1000))
        out.int32(rec.get("time", 600))
        out.text(rec.get("sampleID", name_of(row, number)))
        out.flag(rec.get("autoSave", False))
        out.int32(rec.get("replicates", 1))
        out.int32(rec.get("mixSpeed", 2))
        out.int32(rec.get("mixTime", 2))
        out.int32(0)
        out.int32(0)
        out.double(rec.get("dilution", 20.0))
        out.double(rec.get("volume", 10.0))
        out.flag(False)
        out.flag(False)

    for r in range(1, rows + 1):
        for c in range(1, columns + 1):
            record(r, c, wells.get((r, c), {}))
    for n in range(1, 17):
        record(0, n, tubes.get(n, {}))
    return out.bytes()


def run(*args):
    return subprocess.run([TOOL, *args], capture_output=True, timeout=60)


def dump(path):
    done = run("dump", path)
    if done.returncode != 0:
        raise AssertionError(done.stderr.decode())
    return json.loads(done.stdout)


class TrovlaneFile(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not TOOL:
            raise unittest.SkipTest("TROVLANE_FILE names the tool")
        cls.tmp = tempfile.TemporaryDirectory()
        cls.dir = cls.tmp.name

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def path(self, name, data=None):
        p = os.path.join(self.dir, name)
        if data is not None:
            with open(p, "wb") as f:
                f.write(data)
        return p

    def test_new_is_the_defaults(self):
        p = self.path("n.zwl")
        self.assertEqual(run("new", p).returncode, 0)
        with open(p, "rb") as f:
            data = f.read()
        self.assertEqual(len(data), 7598)
        self.assertEqual(data, editor_file())
        w = worklist_reader.read_worklist(p)
        self.assertEqual(w["docVersion"], 4)
        self.assertEqual([x["sampleID"] for x in w["wells"]][:13], [name_of(1, c) for c in range(1, 13)] + ["B01"])
        self.assertTrue(all(x["events"] == 1000 and x["time"] == 600 and x["dilution"] == 20.0
                            and x["volume"] == 10.0 for x in w["wells"]))

    def test_round_trips(self):
        every = "".join(chr(c) for c in range(1, 256))
        cases = [
            ("assay 15 limits", dict(assay=15, limits=(900, 700, 400)),
             {"AssayType": 15, "VeryLowLimit": 900, "LowLimit": 700, "MediumLimit": 400}),
            ("viability clustering", dict(assay=0, block=(1, 0)),
             {"RCSEnabled": 1, "VeryLowLimit": 1200, "LowLimit": 800, "MediumLimit": 500}),
            ("both wash flags", dict(wash=(True, True)), {"WashCapillary": False, "WashCapillaryAndMixer": True}),
            ("sample IDs", dict(wells={(1, 1): {"sampleID": every}, (1, 2): {"sampleID": ""}}), {}),
            ("unmarked wells keep mixing", dict(wells={(2, 2): {"mixTime": 9, "mixSpeed": 0}}), {}),
            ("384 wells", dict(plate=1, wells={(16, 24): {"acquire": True, "events": 5}}),
             {"PlateFormat": 1, "Rows": 16, "Cols": 24}),
        ]
        for name, spec, expected in cases:
            with self.subTest(name):
                data = editor_file(**spec)
                p = self.path(name.replace(" ", "_") + ".zwl", data)
                d = dump(p)
                for key, value in expected.items():
                    self.assertEqual(d[key], value, key)
                ref = worklist_reader.read_worklist(p)
                self.assertEqual([x["SampleID"] for x in d["Wells"]], [x["sampleID"] for x in ref["wells"]])
                self.assertEqual([(x["MixSpeed"], x["MixTime"]) for x in d["Wells"]],
                                 [(x["mixSpeed"], x["mixTime"]) for x in ref["wells"]])
                again = self.path(name.replace(" ", "_") + ".again.zwl")
                self.assertEqual(run("resave", p, again).returncode, 0)
                with open(again, "rb") as f:
                    written = f.read()
                # With both wash flags: read, the capillary wash is cleared; saved, the mixer wash sets it again.
                self.assertEqual(written, data)

    def test_wrong_version(self):
        data = bytearray(editor_file())
        data[7] = ord("4")
        done = run("dump", self.path("v94.zwl", bytes(data)))
        self.assertEqual(done.returncode, 1)
        self.assertEqual(done.stderr.decode().strip(), "Wrong version")

    def test_damaged_files_are_refused(self):
        good = editor_file()
        first = 8 + 70 + 16
        cases = [
            ("truncated", good[:-3]),
            ("string count", good[:first + 18] + struct.pack("<i", 1 << 30) + good[first + 22:]),
            ("plate format", good[:74] + struct.pack("<i", 300) + good[78:]),
            ("well row", good[:first] + struct.pack("<i", 9) + good[first + 4:]),
        ]
        for name, data in cases:
            with self.subTest(name):
                done = run("dump", self.path(name + ".zwl", data))
                self.assertEqual(done.returncode, 1)
                self.assertTrue(done.stderr)

    def test_version3_from_the_python_writer(self):
        p = self.path("v3.zwl")
        worklist_reader.write_version3(p, {(1, 2): {"acquire": True, "sampleID": "Old B3", "events": 77}},
                                       {4: {"acquire": True, "sampleID": "Old T5"}})
        d = dump(p)
        ref = worklist_reader.read_worklist(p)
        self.assertEqual(d["DocVersion"], 3)
        self.assertEqual(d["SettingsFileName"], "old.zst")
        self.assertEqual(d["OperationAfterClog"], 2)
        self.assertEqual(d["AdjustSettingsWell"], "C03")
        self.assertEqual(d["SampleGroupName"], "Old group")
        self.assertEqual(d["QuickCleanFrequency"], 48)
        self.assertTrue(d["WashCapillaryAndMixer"])
        self.assertEqual(d["Wells"][14]["SampleID"], "Old B3")
        self.assertEqual(d["Wells"][14]["EventsToAcquire"], 77)
        self.assertEqual(d["Tubes"][4]["SampleID"], "Old T5")
        self.assertEqual([x["SampleID"] for x in d["Wells"]], [x["sampleID"] for x in ref["wells"]])
        # The fillers of the six wash positions leave them as new.
        self.assertEqual([x["SampleID"] for x in d["Tubes"][10:]], [name_of(0, n) for n in range(11, 17)])
        again = self.path("v3.again.zwl")
        self.assertEqual(run("resave", p, again).returncode, 0)
        back = worklist_reader.read_worklist(again)
        for key in ("docVersion", "settingsFile", "clogAction", "adjustSettingWell", "sampleGroupName"):
            self.assertEqual(back[key], ref[key], key)

    def test_core_fixtures(self):
        if not FIXTURES:
            self.skipTest("QUORLA_WORKLIST_FIXTURES names the fixture writer")
        folder = os.path.join(self.dir, "core")
        os.makedirs(folder, exist_ok=True)
        subprocess.run([FIXTURES, folder], check=True, timeout=60)
        for version in (4, 8, 9, 11):
            for size in (96, 384):
                with self.subTest(version=version, size=size):
                    p = os.path.join(folder, "core-v%d-%d.zwl" % (version, size))
                    ref = worklist_reader.read_worklist(p)
                    d = dump(p)
                    pairs = [("AssayType", "assayCode"), ("AcquisitionOrder", "acquisitionOrder"),
                             ("SampleGroupName", "sampleGroupName"), ("WashCapillary", "washCapillaryState"),
                             ("CapillaryWashTime", "washCapillaryTime"), ("WashCapillaryAndMixer", "washMixerState"),
                             ("MixEachWell", "doMixing"), ("MixTime", "mixerTime"), ("MixSpeed", "mixerSpeed"),
                             ("MaxTimeAfterMix", "maxTimeAfterMix"), ("DocVersion", "docVersion"),
                             ("QuickCleanFrequency", "quickCleanFrequency"), ("PlateFormat", "plateFormat"),
                             ("Rows", "rows"), ("Cols", "columns"), ("WashTubeCode", "washingTube")]
                    if version > 4:
                        pairs += [("SettingsFileName", "settingsFile"), ("OperationAfterClog", "clogAction"),
                                  ("AdjustSettingsWell", "adjustSettingWell"), ("BackflushWell", "backflushWell"),
                                  ("QuickCleanWell", "quickCleanWell"), ("ClogThreshold", "clogThreshold")]
                    if version >= 9:
                        pairs.append(("CleanType", "cleanType"))
                    for ours, theirs in pairs:
                        self.assertEqual(d[ours], ref[theirs], ours)
                    fields = [("Row", "row"), ("Col", "number"), ("Acquire", "acquire"), ("EventsToAcquire", "events"),
                              ("TimeToAcquire", "time"), ("SampleID", "sampleID"), ("AutoSaveFCS20", "autoSave"),
                              ("NumReplicates", "replicates"), ("MixSpeed", "mixSpeed"), ("MixTime", "mixTime"),
                              ("DilutionFactor", "dilution"), ("OriginalVolume", "volume")]
                    for mine, theirs in zip(d["Wells"] + d["Tubes"][:10], ref["wells"] + ref["tubes"]):
                        for a, b in fields:
                            self.assertEqual(mine[a], theirs[b], a)
                    for n, tube in enumerate(d["Tubes"][10:], start=11):
                        self.assertEqual((tube["Row"], tube["Col"], tube["SampleID"], tube["EventsToAcquire"]),
                                         (0, n, name_of(0, n), 1000))
                    if version == 9:
                        again = os.path.join(folder, "v9.again.zwl")
                        self.assertEqual(run("resave", p, again).returncode, 0)
                        back = worklist_reader.read_worklist(again)
                        for key in ref:
                            self.assertEqual(back[key], ref[key], key)


if __name__ == "__main__":
    unittest.main()
