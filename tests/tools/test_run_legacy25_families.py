#!/usr/bin/env python3
"""The assay families on the two Zarvo25 builds by the harness: two samples of each family's engines on
playback into a session and a result file. Each data set carries its family's assay type right behind the
base keywords and "$TR" by its build's channel list; each result file starts with the 2.5 header lines, no
automation suffix and no plate barcode. The apoptosis-enzyme files (of the single tube, whose flow constant
the data set's "%f" keeps whole) and the plate expression files (through the sequencer on the simulated
plate) pass the independent check of their layout on both builds; the 2003 CD4 engine has no sampling
protocol.

ZARVO_RUN, ZARVO_RAWGEN, ZARVO_WORKLIST_WRITER, ZARVO_LEGACY25_LIB and ZARVO_LEGACY25_2003_LIB name the
programs and builds; without them the tests are skipped.
"""
import json
import os
import re
import subprocess
import sys
import tempfile
import unittest

RUN = os.environ.get("ZARVO_RUN")
RAWGEN = os.environ.get("ZARVO_RAWGEN")
WRITER = os.environ.get("ZARVO_WORKLIST_WRITER")
BUILDS = {"2004": os.environ.get("ZARVO_LEGACY25_LIB"), "2003": os.environ.get("ZARVO_LEGACY25_2003_LIB")}
HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, "legacy_result_check.py")

# Factory, recording, assay type, software name line (after any lead blank).
FAMILIES = [
    ("CreateZarvoOrbanelAssayEngineTivan", "dna", "ORBANEL", "Orbanel"),
    ("CreateZarvoOrbanelAssayEngineTivan96", "dna", "ORBANEL", "Orbanel"),
    ("CreateZarvoTramoAssayEngineTivan", "annexin", "TRAMO", "Tramo"),
    ("CreateZarvoTramoAssayEngineTivan96", "annexin", "TRAMO", "Tramo"),
    ("CreateZarvoMarloAssayEngineTivan", "fragmentation", "MARLO", "MARLO"),
    ("CreateZarvoMarloAssayEngineTivan96", "fragmentation", "MARLO", "MARLO"),
    ("CreateZarvoMultiDrevaneAssayEngineTivan", "zod", "MULTIDREVEANE", "MultiDrevane"),
    ("CreateZarvoMultiDrevaneAssayEngineTivan96", "zod", "MULTIDREVEANE", "MultiDrevane"),
    ("CreateZarvoSolvaneAssayEngineTivan", "expression", "SOLVANE", "Solvane"),
    ("CreateZarvoSolvaneAssayEngineTivan96", "expression", "SOLVANE", "Solvane"),
    ("CreateZarvoSolvanePlusAssayEngineTivan96", "zod", "SOLVANEAFP", None),
    ("CreateZarvoFerrowinAssayEngineTivan", "viability", "FERROWIN", "Ferrowin"),
    ("CreateZarvoFerrowinAssayEngineKemwa", "viability", "FERROWIN", "Ferrowin"),
    ("CreateZarvoFerrowinClusteringAssayEngineTivan", "viability", "FERROWINRCS", "Ferrowin"),
    ("CreateZarvoFerrowinClusteringAssayEngineTivan96", "viability", "FERROWINRCS", "Ferrowin"),
    ("CreateZarvoHalbrin4AssayEngineTivan", "cd4", "Halbrin4", "Halbrin4"),
]
SOFTWARE = {"2004": "Solvane ZOD", "2003": "Solvane Plus"}
VERSION = {"2004": "2.5.0.4", "2003": "2.5.0.3"}
# The assays whose data sets name forward scatter in "$TR"; the others name FL2.
FORWARD = {"2004": {"MARLO", "Tramo", "MultiDrevane", "Solvane", "Orbanel", "SolvaneZOD", "SolvaneSSc", "Halbrin4"},
           "2003": {"MARLO", "Tramo", "MultiDrevane", "Solvane", "Orbanel", "SolvaneZOD"}}
ASSAY = {"ORBANEL": "Orbanel", "TRAMO": "Tramo", "MARLO": "MARLO", "MULTIDREVEANE": "MultiDrevane",
         "SOLVANE": "Solvane", "SOLVANEAFP": "SolvaneZOD", "FERROWIN": "Ferrowin", "FERROWINRCS": "Ferrowin",
         "Halbrin4": "Halbrin4"}
BASE_LAST = "ZRV$FULLUSERNAME"
# The apoptosis-enzyme markers between the dim and the bright stains, the cells' rectangle.
DREVANE_REGIONS = ["Events of Interest=3.3,4.0,3.8,0", "SR-VAD-FMK=1.9@0", "7 - AAD=1.9@0"]
ZOD_REGIONS = ["Events of Interest=1.5,4.0,4.0,0", "FSCvsPM2 Events of Interest=1.5,4.0,4.0,0", "SR-VAD-FMK=2.0@0",
               "7 - AAD=2.0@0", "PM1 Histogram=100.0,4095"]


def environment(name, root):
    return dict(os.environ, QT_QPA_PLATFORM="offscreen", ZARVO_ROOT=root,
                ZARVO_IPC_NAMESPACE="run25fam_%s_%d_" % (name, os.getpid()))


@unittest.skipUnless(RUN and RAWGEN and WRITER and all(BUILDS.values()),
                     "ZARVO_RUN, ZARVO_RAWGEN, ZARVO_WORKLIST_WRITER and the Zarvo25 builds")
class RunLegacy25FamiliesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.TemporaryDirectory()
        cls.raw = {}
        for population in sorted({f[1] for f in FAMILIES}):
            cls.raw[population] = os.path.join(cls.root.name, population + ".raw")
            subprocess.run([RAWGEN, "--early", "--headerless", "--populations", population, "--out",
                            cls.raw[population]], check=True, capture_output=True, timeout=120)
        cls.worklist = os.path.join(cls.root.name, "a1a2.zwl")
        subprocess.run([WRITER, cls.worklist, "5", "0", "SolvaneZOD", "run", "2"], check=True, timeout=60)

    @classmethod
    def tearDownClass(cls):
        cls.root.cleanup()

    def run_harness(self, form, *options):
        # From its own folder, so that the worklist is named by a relative path, as the data sets keep it.
        folder = tempfile.mkdtemp(dir=self.root.name)
        session, result = os.path.join(folder, "f.fcs"), os.path.join(folder, "f.csv")
        run = subprocess.run([RUN, "--lib", BUILDS[form], "--session", session, "--csv", result, "--time-scale",
                              "200", *options], capture_output=True, text=True, timeout=300,
                             env=environment(form, folder), cwd=folder)
        return run, session, result

    def samples(self, form, factory, population, *options):
        # A plate engine on the plate instrument: its adjustment takes the tube the tray selection gives.
        sim = ["--sim", "plate", "--select", "2,5"] if factory.endswith("Tivan96") else ["--sim", "playback"]
        return self.run_harness(form, *sim, "--recording", self.raw[population], "--factory", factory,
                                "--adjust", "--samples", "2", *options)

    def independent_check(self, session, result, *layout):
        check = subprocess.run(["/usr/bin/python3", CHECK, session, result, *layout], capture_output=True, text=True,
                               timeout=120)
        self.assertEqual(check.returncode, 0, check.stdout + check.stderr)

    def test_each_family_samples_into_its_session_and_result_file(self):
        for form in BUILDS:
            for factory, population, token, name in FAMILIES:
                with self.subTest(form=form, factory=factory):
                    run, session, result = self.samples(form, factory, population)
                    if factory == "CreateZarvoHalbrin4AssayEngineTivan" and form == "2003":
                        # The 2003 build has no CD4 sampling protocol: the engine cannot sample.
                        self.assertNotEqual(run.returncode, 0)
                        self.assertIn("protocol Sampling Protocol: not found", run.stdout)
                        continue
                    self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
                    # Each sample took the cells of an adjusted instrument (an empty one is refused).
                    counts = re.findall(r"^sample \d+ events (\d+) dataset 0 row 0$", run.stdout, re.M)
                    self.assertEqual(len(counts), 2, run.stdout)
                    self.assertTrue(all(int(c) >= 1000 for c in counts), counts)
                    read = subprocess.run([sys.executable, os.path.join(HERE, "fcs_reader.py"), session, "--json"],
                                          check=True, capture_output=True, text=True, timeout=60)
                    datasets = json.loads(read.stdout)["datasets"]
                    self.assertEqual(len(datasets), 2)
                    for dataset in datasets:
                        keywords = dataset["keywords"]
                        names = list(keywords)
                        self.assertEqual(keywords["ZRV$ASSAYTYPE"], token)
                        self.assertEqual(names[names.index(BASE_LAST) + 1], "ZRV$ASSAYTYPE")
                        channel = "FS" if ASSAY[token] in FORWARD[form] else "FL2"
                        self.assertRegex(keywords["$TR"], r"^%s,\d+$" % channel)
                        self.assertNotIn("ZRV$PLATEBARCODE", keywords)
                    with open(result, "rb") as f:
                        lines = f.read().decode("latin-1").split("\r\n")
                    header = lines[:lines.index("")]
                    software = "Software Name - " + (name or SOFTWARE[form])
                    self.assertIn(software, [line.strip() for line in header])
                    # The host's version is the build's own, unless the host says otherwise.
                    versions = [line.strip() for line in header if "Version Number - " in line]
                    self.assertEqual(versions, ["Version Number - %s" % VERSION[form]] if versions else [])
                    self.assertNotIn("Automation", "".join(header))
                    self.assertFalse(any(line.startswith("Plate Barcode") for line in header), header)
                    if factory.startswith("CreateZarvoMarlo"):
                        self.assertEqual(len(header), 3, "three header lines, then the empty one")
                    if name is None:
                        # The plate instrument tells its serial number; the playback one has none.
                        serial = "ZRV0123456" if factory.endswith("Tivan96") else "N/A"
                        self.assertEqual(header[:2], ["Instrument Serial Number - " + serial, software])

    def test_only_the_2004_build_exports_the_cd4_reagent_type(self):
        names = {"ZarvoHalbrin4AssayEngine_GetReagentType", "ZarvoHalbrin4AssayEngine_SetReagentType",
                 "ZarvoAssayEngine_ReadLastHalbrinxFCSDatasetNumber"}
        for form, lib in BUILDS.items():
            with self.subTest(form=form):
                symbols = subprocess.run(["nm", "-D", "--defined-only", lib], check=True, capture_output=True,
                                         text=True, timeout=60).stdout
                exported = {line.split()[-1] for line in symbols.splitlines() if line.split()}
                self.assertEqual(names & exported, names if form == "2004" else set())

    def test_the_apoptosis_enzyme_files_pass_their_layout_on_both_builds(self):
        # On playback the 2.5 simulated driver keeps no flow constant: its rows are computed with the unset
        # constant, which the data set's keyword holds rounded.
        for form in BUILDS:
            for sim, regions in (("single-tube", DREVANE_REGIONS), ("playback", [])):
                with self.subTest(form=form, sim=sim):
                    self.check_drevane(form, sim, regions)

    def check_drevane(self, form, sim, regions):
        run, session, result = self.run_harness(
            form, "--sim", sim, "--recording", self.raw["zod"], "--factory",
            "CreateZarvoMultiDrevaneAssayEngineTivan", "--adjust", "--samples", "2", "--events", "2000",
            *[a for r in regions for a in ("--region", r)])
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.independent_check(session, result)
        with open(result, "rb") as f:
            self.assertIn(b"\r\nSoftware Name - MultiDrevane\r\n", f.read())

    def test_the_plate_expression_rows_pass_each_builds_layout(self):
        # A worklist named by an absolute path begins with the keyword delimiter: it is read back as it was named.
        for form, layout, worklist in (("2004", "SOLVANEAFP2004", os.path.join("..", "a1a2.zwl")),
                                       ("2003", "SOLVANEAFP2003", os.path.join("..", "a1a2.zwl")),
                                       ("2004", "SOLVANEAFP2004", self.worklist),
                                       ("2003", "SOLVANEAFP2003", self.worklist)):
            with self.subTest(form=form, worklist=worklist):
                run, session, result = self.run_harness(
                    form, "--factory", "CreateZarvoSolvanePlusAssayEngineTivan96", "--sim", "plate", "--recording",
                    self.raw["zod"], "--worklist", worklist, "--auto-resume", "--start", "Zarvo Sequencer",
                    "--select", "2,5",
                    *[a for r in ZOD_REGIONS for a in ("--region", r)])
                self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
                self.assertEqual(len([l for l in run.stdout.splitlines() if l.startswith("sample ")]), 2)
                self.independent_check(session, result, "--layout", layout)
                read = subprocess.run([sys.executable, os.path.join(HERE, "fcs_reader.py"), session, "--json"],
                                      check=True, capture_output=True, text=True, timeout=60)
                for dataset in json.loads(read.stdout)["datasets"]:
                    self.assertEqual(dataset["keywords"]["ZRV$WORKLIST"], worklist)
                with open(result, "rb") as f:
                    text = f.read()
                self.assertRegex(text[:80], rb"^Instrument Serial Number - \w+\r\nSoftware Name - %s\r\n"
                                 % SOFTWARE[form].encode())


if __name__ == "__main__":
    unittest.main()
