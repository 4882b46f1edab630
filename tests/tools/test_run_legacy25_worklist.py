#!/usr/bin/env python3
"""Whole plate runs of the two Zarvo25 builds through the harness on the simulated plate: the MultiDrevane plate
engine's sequencer asks for the worklist (files of worklist_reader.py's writer in each build's layout) and the
session, runs the adjustment, pauses once, and works through the tubes and wells with their replicates, mixes,
washes and quick cleans; the worklist log, the engine log, the session's data sets and the tray's wire (each
command's CRC computed here on its own) are compared with lists written by hand from the sequencer's rules.

ZARVO_RUN, ZARVO_LEGACY25_LIB and ZARVO_LEGACY25_2003_LIB name the harness and the builds; without them the
tests are skipped.
"""
import json
import os
import re
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "legacy"))
import fcs_reader  # noqa: E402
from tray_wire import wire  # noqa: E402

RUN = os.environ.get("ZARVO_RUN")
BUILDS = {"2004": os.environ.get("ZARVO_LEGACY25_LIB"), "2003": os.environ.get("ZARVO_LEGACY25_2003_LIB")}
WRITER = os.path.join(HERE, "worklist_reader.py")
FACTORY = "CreateZarvoMultiDrevaneAssayEngineTivan96"
MULTIDREVANE, SOLVANE = 3, 1  # assay codes of both layouts
BEGIN = ["@$RL"]  # the loader's start: the tray's location (these builds never ask the firmware)
# The sequencer's start: the tray out for the samples and in again, the loader started afresh; then the
# adjustment's control sample, well A01 (the harness's choice), mixed and loaded.
START = ["@$EJ", "@$HI", "@$RL", "@$MWA0124", "@$LWA01"]
END = ["@$LWT14", "@$UW"]  # the quick clean on its default tube, the unload


@unittest.skipUnless(RUN and all(BUILDS.values()), "ZARVO_RUN and the Zarvo25 builds")
class RunLegacy25WorklistTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.TemporaryDirectory()

    @classmethod
    def tearDownClass(cls):
        cls.root.cleanup()

    def worklist(self, form, name, **layout):
        path = os.path.join(self.root.name, "%s-%s.zwl" % (form, name))
        layout.setdefault("assay", MULTIDREVANE)
        subprocess.run([sys.executable, WRITER, "write-25-json", form, path, json.dumps(layout)], check=True,
                       timeout=60)
        return path

    def run_plate(self, form, worklist, *options):
        folder = tempfile.mkdtemp(dir=self.root.name)
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", ZARVO_ROOT=folder,
                   ZARVO_IPC_NAMESPACE="run25wl_%s_%d_%s_" % (form, os.getpid(), os.path.basename(folder)))
        self.session = os.path.join(folder, "w.fcs")
        tray = os.path.join(folder, "w-tray.txt")
        run = subprocess.run([RUN, "--lib", BUILDS[form], "--sim", "plate", "--factory", FACTORY, "--worklist",
                              worklist, "--auto-resume", "--session", self.session, "--csv",
                              os.path.join(folder, "w.csv"), "--start", "Zarvo Sequencer", "--time-scale", "500",
                              "--tray-log", tray, *options],
                             capture_output=True, text=True, timeout=400, env=env)
        self.assertEqual(run.returncode, 0, run.stdout[-6000:] + run.stderr)
        with open(tray, "rb") as log:
            return run.stdout.splitlines(), log.read()

    def worklist_log(self, lines, level=4):
        prefix = "worklist log %d " % level
        return [l[len(prefix):] for l in lines if l.startswith(prefix)]

    def statuses(self):
        """The engine log's STATUS entries in order, as the session file keeps the log: from "ZRV$BEGINLOG" to
        "ZRV$ENDLOG", each entry its time, "  STATUS : ", the text and " \r\n"; a text that begins with a line
        feed has it before the time."""
        with open(self.session, "rb") as handle:
            data = handle.read()
        keywords = fcs_reader.read_fcs(data)["datasets"][0]["keywords"]
        log = data[int(keywords["ZRV$BEGINLOG"]):int(keywords["ZRV$ENDLOG"]) + 1].decode("latin-1")
        return [feed + text for feed, text in re.findall(r"(\n?)[^\r\n]*?  STATUS : (.*?) \r\n", log)]

    def datasets(self):
        with open(self.session, "rb") as handle:
            session = fcs_reader.read_fcs(handle.read())
        self.assertTrue(session["valid"], session.get("errors"))
        return session["datasets"]

    def assertCompleted(self, lines):
        self.assertIn("worklist log 4 *** STATUS: Worklist Complete.", lines)
        self.assertEqual(sum(l.startswith("call-back SequencerProtocolComplete") for l in lines), 1)
        self.assertIn('call-back ShowProtocolStatusMsg "Worklist Complete" 0 0', lines)
        self.assertIn("protocol Zarvo Sequencer ended, status 0", lines)
        self.assertLess(lines.index("worklist log 4 *** STATUS: Worklist Complete."),
                        [i for i, l in enumerate(lines) if l.startswith("call-back SequencerProtocolComplete")][0])

    def test_a_tube_and_two_wells_with_replicates_run_to_the_end_in_both_builds(self):
        for form in BUILDS:
            with self.subTest(form=form):
                worklist = self.worklist(form, "three", quick_clean=12, mix_time=4, mix_speed=2, max_time=100000,
                                         tubes={"T03": {"id": "Tube3", "events": 300}},
                                         wells={"A01": {"id": "W1", "events": 300},
                                                "A02": {"id": "W2", "events": 300, "replicates": 3}})
                lines, tray = self.run_plate(form, worklist)
                self.assertCompleted(lines)
                log = self.worklist_log(lines)
                self.assertEqual(log[0], "\\nStarting Worklist = '%s'" % worklist)
                self.assertIn("*** STATUS: Worklist loaded for Zarvo MultiDrevane assay.", log)
                ids = [l for l in log if l.startswith("*** STATUS:    SampleID")]
                self.assertEqual(ids, ["*** STATUS:    SampleID      : '%s'." % i
                                       for i in ("Tube3", "W1", "W2-Rep 001", "W2-Rep 002", "W2-Rep 003")])
                self.assertEqual([l for l in log if "Acquisition starting" in l],
                                 ["*** STATUS: Acquisition starting for tube T3."] +
                                 ["*** STATUS: Acquisition starting for well A%d." % c for c in (1, 2, 2, 2)])
                # One pause, between the adjustment and the first sample, resumed as the operator does.
                self.assertEqual(lines.count("call-back SetPauseResumeBtnText false"), 1)
                adjusted = lines.index("worklist log 4 *** STATUS: Adjust Settings protocol complete.")
                paused = lines.index("call-back SetPauseResumeBtnText false")
                first = [i for i, l in enumerate(lines) if l.startswith("call-back SetSampleInfo")][0]
                self.assertLess(adjusted, paused)
                self.assertLess(paused, first)
                # One quick clean, after the last sample.
                self.assertEqual(log.count("*** STATUS: Quick Clean Protocol started."), 1)
                self.assertLess(log.index(ids[-1]), log.index("*** STATUS: Quick Clean Protocol started."))
                entries = [e for e in self.statuses() if e.startswith(("Begin", "Loading", "\nBegin"))]
                self.assertEqual(entries, ["\nBegin Tube T03", "Loading Tube T03 ", "\nBegin Well A01",
                                           "Loading Well A01", "\nBegin Well A02", "Loading Well A02",
                                           "Loading Well A02", "Loading Well A02"])
                self.assertEqual(len(self.datasets()), 5)
                # Each container mixed once when first due (the interval is long), the tube by its tube text;
                # no forward mix (A03, A04 are not marked).
                self.assertEqual(tray, wire(BEGIN + START + ["@$MWT0324", "@$LWT03", "@$MWA0124", "@$LWA01",
                                                             "@$MWA0224", "@$LWA02", "@$LWA02", "@$LWA02"] + END))

    def test_the_quick_clean_follows_every_twelfth_sample_and_the_last(self):
        names = ["A%02d" % c for c in range(1, 13)] + ["B01"]
        # Row by row: A01 to A12, then B01.
        worklist = self.worklist("2004", "thirteen", quick_clean=12, mixer=False, order=0,
                                 wells={n: {"id": n, "events": 200} for n in names})
        lines, tray = self.run_plate("2004", worklist)
        self.assertCompleted(lines)
        loads = ["@$LW" + n for n in names]
        self.assertEqual(tray, wire(BEGIN + ["@$EJ", "@$HI", "@$RL", "@$LWA01"] + loads[:12] + ["@$LWT14"] +
                                    loads[12:] + END))
        self.assertEqual(len(self.datasets()), 13)
        for frequency in (0, 96):
            with self.subTest(frequency=frequency):
                worklist = self.worklist("2004", "f%d" % frequency, quick_clean=frequency, mixer=False,
                                         wells={n: {"id": n, "events": 200} for n in ("A01", "B02")})
                lines, tray = self.run_plate("2004", worklist)
                self.assertCompleted(lines)
                self.assertEqual(tray, wire(BEGIN + ["@$EJ", "@$HI", "@$RL", "@$LWA01", "@$LWA01", "@$LWB02"] + END))

    def test_a_stop_during_the_second_sample_finishes_it_and_unloads(self):
        worklist = self.worklist("2004", "stop", mixer=False,
                                 wells={n: {"id": n, "events": 200} for n in ("A01", "A02", "A03")})
        lines, tray = self.run_plate("2004", worklist, "--stop-at", "Acquisition starting@2")
        self.assertIn("stop sequencer 0", lines)
        self.assertEqual(tray, wire(BEGIN + ["@$EJ", "@$HI", "@$RL", "@$LWA01", "@$LWA01", "@$LWA02", "@$UW"]))
        log = self.worklist_log(lines)
        self.assertLess(log.index("*** STATUS: Acquisition starting for well A2."),
                        log.index("*** STATUS: Worklist Stopped."))
        self.assertNotIn("*** STATUS: Quick Clean Protocol started.", log)
        self.assertNotIn("*** STATUS: Worklist Complete.", log)
        self.assertIn('call-back ShowProtocolStatusMsg "Worklist Stopped" 0 0', lines)
        self.assertEqual(sum(l.startswith("call-back SequencerProtocolComplete") for l in lines), 1)
        self.assertEqual(len(self.datasets()), 2)

    def test_refused_worklists_tell_the_operator_and_ask_again_with_the_tray_in(self):
        refusals = [
            ("beta", {"version": 1}, "Kemwa Pilot units are unable to use Beta Worklists.",
             "Kemwa Pilot units are unable to use Beta Worklists."),
            ("solvane", {"assay": SOLVANE}, "WRONG worklist selected.\\n\\nPlease select the worklist for Zarvo "
             "MultiDrevane assay.", "Wrong assay selected. Worklist for Solvane cannot be loaded in Zarvo MultiDrevane "
             "assay."),
            # The tray holds 96-well plates only: a 384-well worklist's wells are not where its index says.
            ("plate384", {"plate_format": 1}, "WRONG worklist selected.\\n\\nThe worklist is for a 384-well plate: "
             "please select a 96-well worklist for Zarvo MultiDrevane assay.",
             "Worklist for a 384-well plate cannot be loaded in Zarvo MultiDrevane assay.")]
        for form in BUILDS:
            good = self.worklist(form, "good", mixer=False, wells={"B03": {"id": "B3", "events": 200}})
            for name, layout, shown, logged in refusals:
                with self.subTest(form=form, worklist=name):
                    first = self.worklist(form, name, mixer=False, wells={"A05": {"id": "X", "events": 200}},
                                          **layout)
                    lines, tray = self.run_plate(form, good, "--worklist-first", first)
                    self.assertCompleted(lines)
                    self.assertEqual([l for l in lines if l.startswith("call-back GetWorklistFileName")],
                                     ["call-back GetWorklistFileName 1024 => " + first,
                                      "call-back GetWorklistFileName 1024 => " + good])
                    self.assertIn("call-back WorkListErrMsg " + shown, lines)
                    self.assertEqual(self.worklist_log(lines, 1), [logged])
                    # The tray out once only; nothing of the refused worklist loaded.
                    self.assertEqual(tray, wire(BEGIN + ["@$EJ", "@$HI", "@$RL", "@$LWA01", "@$LWB03"] + END))
                    self.assertEqual(len(self.datasets()), 1)

    def test_wells_are_named_with_two_digit_columns_but_acquired_with_one(self):
        worklist = self.worklist("2004", "b03", mixer=False, wells={"B03": {"id": "B3", "events": 200}})
        lines, _ = self.run_plate("2004", worklist)
        self.assertIn("*** STATUS: Acquisition starting for well B3.", self.worklist_log(lines))
        self.assertIn("\nBegin Well B03", self.statuses())
        self.assertIn("Loading Well B03", self.statuses())

    def test_with_the_wash_on_and_the_mixer_off_each_container_is_washed_twice_before_its_first_replicate(self):
        worklist = self.worklist("2004", "wash", mixer=False, capillary_wash=True, wash_time=3,
                                 wells={"A01": {"id": "W", "events": 200, "replicates": 2}},
                                 tubes={"T02": {"id": "T", "events": 200}})
        lines, tray = self.run_plate("2004", worklist)
        self.assertCompleted(lines)
        # The adjustment washes once before its control sample.
        self.assertEqual(tray, wire(BEGIN + ["@$EJ", "@$HI", "@$RL", "@$WC3", "@$LWA01", "@$WC3", "@$WC3", "@$LWT02",
                                             "@$WC3", "@$WC3", "@$LWA01", "@$LWA01", "@$LWT14", "@$UW"]))

    def test_an_empty_run_list_completes_after_the_pause(self):
        for form in BUILDS:
            with self.subTest(form=form):
                worklist = self.worklist(form, "empty", mixer=False)
                lines, tray = self.run_plate(form, worklist)
                self.assertCompleted(lines)
                self.assertEqual(lines.count("call-back SetPauseResumeBtnText false"), 1)
                self.assertFalse(any(l.startswith("call-back SetSampleInfo") for l in lines))
                self.assertNotIn("call-back AbortProtocol", lines)
                self.assertEqual(tray, wire(BEGIN + ["@$EJ", "@$HI", "@$RL", "@$LWA01"] + END))


if __name__ == "__main__":
    unittest.main()
