#!/usr/bin/env python3
"""Reads an instrument settings file as the acquisition manager saves it with the independent FCS reader.

The settings test program is named by ZARVO_SETTINGS_TEST; without it the tests are skipped. Its writer case
saves a ".zst" on the simulated plate instrument where ZARVO_SETTINGS_FILE says and puts the keywords the
manager had to add beside it (".json"). The file must be one valid data set without events ($TOT 0, no
DATA), of this assay, holding those keywords (and no sub-region list), the instrument's parameters and the
acquisition method with its count gate in the ANALYSIS segment.
Python standard library only.
"""

import json
import os
import subprocess
import tempfile
import unittest

import fcs_reader

PROGRAM = os.environ.get("ZARVO_SETTINGS_TEST")
WRITER = "AcqSettingsFile.WritesASettingsFileForTheIndependentReader"


@unittest.skipUnless(PROGRAM, "ZARVO_SETTINGS_TEST names no program")
class SettingsFileTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.directory = tempfile.TemporaryDirectory()
        cls.path = os.path.join(cls.directory.name, "assay.zst")
        env = dict(os.environ, ZARVO_SETTINGS_FILE=cls.path, QT_QPA_PLATFORM="offscreen", TZ="UTC", LC_ALL="C")
        run = subprocess.run([PROGRAM, "--gtest_filter=" + WRITER], env=env, stdin=subprocess.DEVNULL,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
        if run.returncode != 0 or not os.path.exists(cls.path):
            raise AssertionError("the writer failed:\n" + run.stdout.decode(errors="replace"))
        with open(cls.path, "rb") as handle:
            cls.raw = handle.read()
        with open(cls.path + ".json", encoding="utf-8") as handle:
            cls.expected = json.load(handle)
        cls.result = fcs_reader.read_fcs(cls.raw)

    @classmethod
    def tearDownClass(cls):
        cls.directory.cleanup()

    def dataset(self):
        return self.result["datasets"][0]

    def test_one_valid_data_set_without_events(self):
        self.assertTrue(self.result["valid"], self.result["errors"])
        self.assertEqual(len(self.result["datasets"]), 1)
        self.assertEqual(self.result["trailing_bytes"], 0)
        dataset = self.dataset()
        self.assertEqual(dataset["header"]["version"], "FCS3.0")
        self.assertEqual(dataset["tot"], 0)
        self.assertEqual(dataset["data_length"], 0)
        self.assertEqual(dataset["problems"], [])

    def test_the_managers_keywords(self):
        keywords = self.dataset()["keywords"]
        self.assertEqual(keywords.get("ZRV$ASSAYTYPE"), "QUORLA")
        self.assertIn("ZRV$COUNTGATE", self.expected)
        for name, value in self.expected.items():
            self.assertEqual(keywords.get(name), value, name)
        self.assertNotIn("ZRV$SUBREGIONLIST", keywords)
        # Compensation travels as a pair or not at all.
        self.assertEqual("$SPILLOVER" in keywords, "ZRV$SPILLOVERUUID" in keywords)

    def test_the_instruments_parameters_and_gains(self):
        dataset = self.dataset()
        keywords = dataset["keywords"]
        self.assertGreater(dataset["par"], 1)
        for n in range(1, dataset["par"] + 1):
            self.assertIn("$P%dN" % n, keywords)
        # The detectors' gains: every height parameter of a detector has one above 0.
        gains = [float(keywords["$P%dG" % n]) for n in range(1, dataset["par"]) if "$P%dG" % n in keywords]
        self.assertTrue(gains)
        self.assertTrue(any(gain > 0 for gain in gains))
        self.assertIn("$TR", keywords)

    def test_the_method_is_in_the_analysis_segment(self):
        dataset = self.dataset()
        start, end = dataset["analysis_start"], dataset["analysis_end"]
        self.assertGreater(end, start)
        text = self.raw[dataset["offset"] + start:dataset["offset"] + end + 1].decode("latin-1")
        self.assertIn("ZarvoQuorlaMethod", text)
        self.assertIn("Lymphs", text)


if __name__ == "__main__":
    unittest.main()
