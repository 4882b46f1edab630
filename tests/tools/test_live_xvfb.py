#!/usr/bin/env python3
"""The protein-expression program's script run (run.txt) on a real X display, as the live program runs:
Xvfb at 1280 x 1024, the xcb platform, the simulated eight-channel plate. Every state the script pictures
passes the window's geometry check, and the run ends as it does off screen.

Environment: ZARVO_SOLVANEPRO_DEMO (the demo program), ZARVO_SOLVANEPRO_SCRIPT (run.txt), ZARVO_WITH_XVFB
(tests/tools/with_xvfb.sh).
"""

import os
import shutil
import subprocess
import tempfile
import unittest


@unittest.skipUnless(shutil.which("Xvfb"), "Xvfb is not installed (scripts/setup installs it)")
class LiveOnXvfb(unittest.TestCase):
    def test_the_script_runs_on_a_display_and_every_pictured_state_is_sound(self):
        root = tempfile.mkdtemp(prefix="live_xvfb_")
        self.addCleanup(shutil.rmtree, root, True)
        with open(os.environ["ZARVO_SOLVANEPRO_SCRIPT"], encoding="utf-8") as handle:
            script = handle.read().replace("@ROOT@", root)
        path = os.path.join(root, "run.txt")
        with open(path, "w", encoding="utf-8") as handle:
            handle.write(script)
        env = dict(os.environ, ZARVO_SIM_PLATE="plate", ZARVO_SIM_CHANNELS="8", ZARVO_SIM_DSP_FW="700",
                   ZARVO_SIM_POPULATIONS="expression", TZ="UTC", LC_ALL="C")
        env.pop("QT_QPA_PLATFORM", None)
        run = subprocess.run([os.environ["ZARVO_WITH_XVFB"], os.environ["ZARVO_SOLVANEPRO_DEMO"], "--prepare",
                              "--root", root, "--script", path, "--time-scale", "200", "--timeout", "480"],
                             env=env, capture_output=True, text=True, timeout=540)
        self.assertEqual(run.returncode, 0, run.stdout[-3000:] + run.stderr[-2000:])
        self.assertEqual([line for line in run.stdout.splitlines() if line.startswith("geometry ")], [])
        self.assertIn("program ended (0)", run.stdout)
        # Pictured on the display: the window at its real size.
        with open(os.path.join(root, "screenshots", "markers-before-worklist.png"), "rb") as picture:
            header = picture.read(24)
        self.assertEqual(header[:8], b"\x89PNG\r\n\x1a\n")
        self.assertEqual((int.from_bytes(header[16:20], "big"), int.from_bytes(header[20:24], "big")), (1272, 770))


if __name__ == "__main__":
    unittest.main()
