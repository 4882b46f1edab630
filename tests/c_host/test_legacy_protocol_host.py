#!/usr/bin/env python3
"""A plain C11 host of each legacy build, with no Qt and no event loop, starts the pump-reset protocol on the
simulated instrument and polls its status: the protocol takes each of its steps and ends completed. The three
hosts run side by side, each in a namespace and a folder of its own.

ZARVO_PROTOCOL_HOST_<build> names the host of each build; without them the test is skipped.
"""

import os
import subprocess
import tempfile
import unittest

BUILDS = ("Zarvo30", "Zarvo25", "Zarvo25_2003")
HOSTS = {build: os.environ.get("ZARVO_PROTOCOL_HOST_" + build) for build in BUILDS}


@unittest.skipUnless(all(HOSTS.values()), "ZARVO_PROTOCOL_HOST_<build> for the three builds")
class LegacyProtocolHostTest(unittest.TestCase):
    def test_a_host_without_an_event_loop_sees_the_protocol_run_to_its_end(self):
        with tempfile.TemporaryDirectory() as folder:
            runs = {}
            for build in BUILDS:
                root = os.path.join(folder, build)
                os.mkdir(root)
                env = {k: v for k, v in os.environ.items() if k not in ("QT_QPA_PLATFORM", "DISPLAY")}
                env.update(ZARVO_ROOT=root, TMPDIR=root,
                           ZARVO_IPC_NAMESPACE="legacyprotocolhost_%d_%s_" % (os.getpid(), build))
                # The bound only keeps a broken build from hanging the suite: the protocol lasts about 20 s.
                runs[build] = subprocess.Popen([HOSTS[build], "Pump Reset Protocol", "240"], stdout=subprocess.PIPE,
                                               stderr=subprocess.STDOUT, text=True, env=env)
            for build, run in runs.items():
                out = run.communicate(timeout=280)[0]
                with self.subTest(build=build):
                    self.assertEqual(run.returncode, 0, out)
                    lines = out.splitlines()
                    self.assertIn("start 0", lines)
                    steps = [line for line in lines if line.startswith("step ") and not line.startswith("step 0")]
                    self.assertEqual(steps, ["step 1 Pump Reset Cycle (Reset)", "step 2 Pump Reset Cycle",
                                             "step 3 Pump Reset Cycle (Waste)"], out)
                    self.assertIn("ended, status 0", lines)
                    logged = [line.split(" : ", 1)[1].strip() for line in lines if line.startswith("log ")]
                    self.assertEqual(logged[-2:], ["End of Pump Reset Cycle", "Pump Reset Protocol Completed"], out)


if __name__ == "__main__":
    unittest.main()
