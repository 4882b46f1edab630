#!/usr/bin/env python3
"""A legacy plate engine's two-well worklist through the sequencer on the plate instrument, as the annexin and
DNA-fragmentation harness tests run it: the 16-step adjustment first, then a row per well that
legacy_result_check.py recomputes."""

import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, "..", "tools", "legacy_result_check.py")
ADJUSTMENT = ["Waste Cycle", "End of Waste Cycle", "Establishing Steady Flow", "Setting Thresholds...", "Thresholds Set",
              "Thresholds Set", "Adjust Settings...", "End of Settings", "End of Settings", "Waste Cycle",
              "End of Waste Cycle", "Setting Thresholds...", "Setting Thresholds...", "Thresholds Set",
              "Thresholds Set", "Adjust Settings Completed"]


def check_plate_run(test, run, lib, writer, recording, root, assay, factory, regions):
    worklist = os.path.join(root, "w%s.zwl" % assay)
    subprocess.run([writer, worklist, "5", "0", assay, "run", "2"], check=True, timeout=60)
    folder = tempfile.mkdtemp(dir=root)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", ZARVO_ROOT=folder,
               ZARVO_IPC_NAMESPACE="runlegacy%s_%d_%s_" % (assay, os.getpid(), os.path.basename(folder)))
    # The samples stand in A01 and A02 (1000 and 1001 events).
    done = subprocess.run([run, "--lib", lib, "--sim", "plate", "--recording", recording, "--factory", factory,
                           "--worklist", worklist, "--start", "Zarvo Sequencer", "--select", "2,5",
                           "--session", os.path.join(folder, "p.fcs"), "--csv", os.path.join(folder, "p.csv"),
                           "--time-scale", "500", *[a for r in regions for a in ("--region", r)]],
                          capture_output=True, text=True, timeout=300, env=env)
    test.assertEqual(done.returncode, 0, done.stdout + done.stderr)
    lines = done.stdout.splitlines()
    test.assertIn("protocol Zarvo Sequencer ended, status 0", lines)
    wells = [l for l in lines if l.startswith("call-back ShowSlectedWell 1 ")]
    test.assertEqual(wells, ["call-back ShowSlectedWell 1 1", "call-back ShowSlectedWell 1 2"])
    # The adjustment's 16 steps before the first sample.
    statuses = [l.split("*** STATUS: ", 1)[1] for l in lines if l.startswith("worklist log 4 *** STATUS: ")]
    adjust = statuses[:statuses.index("Adjust Settings Completed") + 1]
    test.assertLess(len(adjust), statuses.index("Acquisition starting for well A1."))
    test.assertEqual(adjust, ADJUSTMENT)
    test.assertEqual([l for l in lines if l.startswith("sample ")],
                     ["sample 1 events 1000 dataset 0 row 0", "sample 2 events 1001 dataset 0 row 0"])
    check = subprocess.run([sys.executable, CHECK, os.path.join(folder, "p.fcs"), os.path.join(folder, "p.csv")],
                           capture_output=True, text=True, timeout=120)
    test.assertEqual(check.returncode, 0, check.stdout + check.stderr)
    test.assertIn("2 rows checked, 0 failures", check.stdout)
