"""quorla_worklist against an independent reading of the binary worklists it converts.

Binary files come from the core library (versions 4, 8, 9 and 11 on 96- and 384-well plates) and from the
writer in worklist_reader.py (version 3). For each, the tool's dump must agree with what worklist_reader.py
reads once the main program's rules are applied: wells 1-based in the file and 0-based in the dump, the
editor's bounds on every value, tube 10 never marked, the companion settings from version 5 on, the
washing tube from 8, the clean type from 9. The CSV and XML the tool writes are then read with the
standard csv module and checked with xmllint, and written again from themselves: the same bytes.
"""
import csv
import io
import json
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import worklist_reader  # noqa: E402

TOOL = os.environ.get("QUORLA_WORKLIST")
FIXTURES = os.environ.get("QUORLA_WORKLIST_FIXTURES")
HEADER = (" Sample ID, Sample well, Sample volume (ml), Dilution factor, Events to Acquire, Time Limit, "
          "Replicates, Autosave FCS 2.0 files, Mix Time (sec), Mix Speed (rpm),, General settings, ")


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def clamp(x, low, high):
    return max(low, min(high, x))


def expected_position(rec, tube):
    dilution = f32(rec["dilution"])
    if not math.isfinite(dilution):
        dilution = 1.0
    elif dilution < f32(0.0099):
        dilution = f32(0.01)
    volume = f32(rec["volume"])
    volume = 10.0 if not math.isfinite(volume) else clamp(volume, f32(0.1), 1.0e7)
    return {
        "acquire": rec["acquire"] and not (tube and rec["number"] >= 10),
        "sampleID": rec["sampleID"],
        "events": clamp(rec["events"], 100, 200000),
        "time": clamp(rec["time"], 1, 600),
        "replicates": clamp(rec["replicates"], 1, 15 if tube else 8),
        "dilution": min(dilution, 100000.0),
        "volume": volume,
        "autoSave": rec["autoSave"],
        "mixSpeed": clamp(rec["mixSpeed"], 0, 2),
        "mixTime": clamp(rec["mixTime"], 0, 9),
    }


def expected_general(w):
    clean = w["cleanType"] if w["cleanType"] == 2 else 1
    frequency = w["quickCleanFrequency"] if w["quickCleanFrequency"] in (12, 24, 48) else 96
    if clean == 1 and frequency == 12:
        frequency = 24
    later = w["docVersion"] > 4
    return {
        "acquisitionOrder": w["acquisitionOrder"],
        "mixerTime": w["mixerTime"],
        "mixerSpeed": w["mixerSpeed"],
        "washCapillaryTime": w["washCapillaryTime"],
        "sampleGroupName": w["sampleGroupName"],
        "washMixerState": w["washMixerState"],
        "washCapillaryState": w["washCapillaryState"] and not w["washMixerState"],
        "doMixing": w["doMixing"],
        "docVersion": w["docVersion"],
        "quickCleanFrequency": frequency,
        "cleanType": clean,
        "limitConcentration": w["limit"] if 50 <= w["limit"] <= 9999 else 500,
        "settingsFile": w["settingsFile"] if later else "",
        "clogAction": w["clogAction"] if later else 0,
        "adjustSettingWell": w["adjustSettingWell"] if later else "A1",
        "washingTube": w["washingTube"] if w["docVersion"] >= 8 else 0,
        "assayType": "Quorla",
        "tubeCount": 10,
    }


class WorklistTool(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not TOOL or not FIXTURES:
            raise unittest.SkipTest("QUORLA_WORKLIST and QUORLA_WORKLIST_FIXTURES name the programs")
        cls.dir = tempfile.mkdtemp()
        subprocess.run([FIXTURES, cls.dir], check=True, timeout=60)
        wells = {(0, 0): {"acquire": True, "sampleID": "first", "events": 300},
                 (3, 5): {"acquire": True, "sampleID": "D06 old", "replicates": 30, "dilution": 0.001},
                 (7, 11): {"acquire": True, "sampleID": "last", "events": 999999}}
        tubes = {1: {"acquire": True, "sampleID": "tube 2"}, 9: {"acquire": True, "sampleID": "tube 10"}}
        worklist_reader.write_version3(os.path.join(cls.dir, "python-v3-96.zwl"), wells, tubes)
        cls.files = sorted(f for f in os.listdir(cls.dir) if f.endswith(".zwl"))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)

    def run_tool(self, *args):
        done = subprocess.run([TOOL, *args], capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        return done.stdout

    def dump(self, path):
        return json.loads(self.run_tool("dump", path))

    def test_every_binary_file_dumps_as_the_independent_reader_reads_it(self):
        self.assertEqual(len(self.files), 9)
        for name in self.files:
            with self.subTest(name):
                path = os.path.join(self.dir, name)
                raw = worklist_reader.read_worklist(path)
                got = self.dump(path)
                self.assertEqual((got["rows"], got["columns"]), (raw["rows"], raw["columns"]))
                for key, value in expected_general(raw).items():
                    self.assertEqual(got["general"][key], value, key)
                wells = {(p["row"], p["column"]): p for p in got["wells"]}
                self.assertEqual(len(wells), raw["rows"] * raw["columns"])
                for rec in raw["wells"]:
                    position = wells[(rec["row"] - 1, rec["number"] - 1)]
                    for key, value in expected_position(rec, False).items():
                        if isinstance(value, float):
                            self.assertAlmostEqual(position[key], value, places=4, msg=key)
                        else:
                            self.assertEqual(position[key], value, key)
                self.assertEqual(len(got["tubes"]), 10)
                for rec in raw["tubes"]:
                    position = got["tubes"][rec["number"] - 1]
                    for key, value in expected_position(rec, True).items():
                        if isinstance(value, float):
                            self.assertAlmostEqual(position[key], value, places=4, msg=key)
                        else:
                            self.assertEqual(position[key], value, key)
                self.assertFalse(got["tubes"][9]["acquire"], "tube 10 is never marked")

    def test_csv_and_xml_read_with_standard_tools_and_come_back_the_same(self):
        for name in self.files:
            with self.subTest(name):
                path = os.path.join(self.dir, name)
                base = os.path.join(self.dir, name[:-4])
                self.run_tool("convert", path, base + ".csv")
                self.run_tool("convert", path, base + ".xml")
                got = self.dump(path)
                positions = got["rows"] * got["columns"] + 10

                with open(base + ".csv", "rb") as f:
                    data = f.read()
                self.assertTrue(data.endswith(b"\r\n"))
                self.assertEqual(data.count(b"\n"), data.count(b"\r\n"), "every line ends with CR LF")
                self.assertIn(b"(cells/\xb5L)", data)
                rows = list(csv.reader(io.StringIO(data.decode("latin-1"), newline="")))
                self.assertEqual(rows[0], HEADER.split(","))
                self.assertEqual(len(rows), positions + 1)
                for number, row in enumerate(rows[1:], start=1):
                    self.assertEqual(len(row), 13 if number <= 9 else 10, number)

                subprocess.run(["xmllint", "--noout", base + ".xml"], check=True, timeout=60)
                count = subprocess.run(["xmllint", "--xpath", "count(//Well)", base + ".xml"],
                                       capture_output=True, text=True, check=True, timeout=60).stdout
                marked = sum(p["acquire"] for p in got["wells"]) + sum(p["acquire"] for p in got["tubes"])
                self.assertEqual(int(float(count)), marked)

                for suffix in (".csv", ".xml"):
                    self.run_tool("convert", base + suffix, base + "-again" + suffix)
                    with open(base + suffix, "rb") as a, open(base + "-again" + suffix, "rb") as b:
                        self.assertEqual(a.read(), b.read(), suffix)
                again = self.dump(base + ".xml")
                self.assertEqual((again["rows"], again["columns"]), (got["rows"], got["columns"]))

    def test_a_file_that_cannot_be_read_fails(self):
        bad = os.path.join(self.dir, "bad.zwl")
        with open(bad, "wb") as f:
            f.write(b"ZBin0.93\x01")
        done = subprocess.run([TOOL, "dump", bad], capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 1)
        self.assertTrue(done.stderr)


def plate_xml(path, rows, columns, wells):
    """A worklist XML of the given plate; wells maps a position name ("P24") to its sample ID."""
    marks = ""
    for name, sample_id in wells.items():
        row, column = ord(name[0]) - ord("A"), int(name[1:]) - 1
        marks += '<Well sampleID=%s row="%d" col="%d" eventsToAcquire="500"/>' % (
            xml_quote(sample_id), row, column)
    with open(path, "w", encoding="utf-8") as out:
        out.write('<?xml version="1.0" encoding="utf-8" ?>\n<TrovlaneInfo docVersion="11"><WorkList>'
                  '<Tray maxRow="%d" maxCol="%d" maxTube="16">%s</Tray></WorkList></TrovlaneInfo>\n'
                  % (rows, columns, marks))


def xml_quote(text):
    return '"%s"' % text.replace("&", "&amp;").replace("<", "&lt;").replace('"', "&quot;")


@unittest.skipUnless(TOOL, "QUORLA_WORKLIST names the program under test")
class WorklistCsvRoundTrips(unittest.TestCase):
    """XML to CSV and back through the tool: plate size, sample IDs and the files told apart by suffix."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="worklist_csv_")
        self.addCleanup(shutil.rmtree, self.dir, True)

    def tool(self, *args):
        return subprocess.run([TOOL, *args], capture_output=True, text=True, timeout=60)

    def dump(self, path):
        done = self.tool("dump", path)
        self.assertEqual(done.returncode, 0, done.stderr)
        return json.loads(done.stdout)

    @staticmethod
    def marked(dump):
        return {chr(ord("A") + w["row"]) + str(w["column"] + 1): w["sampleID"] for w in dump["wells"] if w["acquire"]}

    def test_plates_and_sample_ids_come_back_unchanged(self):
        # (plate, wells and their IDs, the ID cells a spreadsheet reads from the CSV)
        cases = [
            ((16, 24), {"P24": "a,b", "A1": "x"}, {"P24": "a,b"}),
            ((16, 24), {"I1": "row I only"}, {}),
            ((16, 24), {"A13": "column 13 only", "H12": "\"quoted, twice\""}, {}),
            ((8, 12), {"H12": "last, of 96"}, {}),
            ((8, 12), {"A1": "=1+1", "A2": "+cmd", "A3": "-x", "A4": "@sum", "A5": "'=q", "A6": "-5",
                       "A7": "'plain", "A8": "'"},
             {"A1": "'=1+1", "A2": "'+cmd", "A3": "'-x", "A4": "'@sum", "A5": "''=q", "A6": "-5",
              "A7": "'plain", "A8": "'"}),
        ]
        for n, (plate, wells, cells) in enumerate(cases):
            with self.subTest(plate=plate, wells=wells):
                source = os.path.join(self.dir, "in%d.xml" % n)
                csv_path = os.path.join(self.dir, "w%d.csv" % n)
                back = os.path.join(self.dir, "back%d.xml" % n)
                plate_xml(source, plate[0], plate[1], wells)
                for args in (("convert", source, csv_path), ("convert", csv_path, back)):
                    done = self.tool(*args)
                    self.assertEqual(done.returncode, 0, done.stderr)
                got = self.dump(back)
                self.assertEqual((got["rows"], got["columns"]), plate)
                self.assertEqual(self.marked(got), wells)
                with open(csv_path, newline="", encoding="latin-1") as f:
                    rows = {r[1].strip(): r[0] for r in list(csv.reader(f, skipinitialspace=True))[1:] if len(r) > 1}
                for position, cell in cells.items():
                    self.assertEqual(rows[position], cell, position)

    def test_ids_a_csv_file_cannot_hold_are_refused_with_their_wells(self):
        source = os.path.join(self.dir, "in.xml")
        target = os.path.join(self.dir, "w.csv")
        plate_xml(source, 8, 12, {"A1": "fine", "B3": "\u03a9mega", "C7": "\u6837\u54c1"})
        done = self.tool("convert", source, target)
        self.assertEqual(done.returncode, 1)
        self.assertIn("B3, C7", done.stderr)
        self.assertNotIn("A1", done.stderr)
        self.assertFalse(os.path.exists(target))

    def test_files_are_told_apart_by_their_suffix_in_any_case(self):
        source = os.path.join(self.dir, "in.xml")
        plate_xml(source, 8, 12, {"B2": "b2"})
        for name in ("upper.CSV", "mixed.Csv", "named.csv.xml"):
            with self.subTest(name=name):
                path = os.path.join(self.dir, name)
                done = self.tool("convert", source, path)
                self.assertEqual(done.returncode, 0, done.stderr)
                with open(path, "rb") as f:
                    head = f.read(5)
                self.assertEqual(head == b"<?xml", name.endswith(".xml"), head)
                self.assertEqual(self.marked(self.dump(path)), {"B2": "b2"})


if __name__ == "__main__":
    unittest.main()
