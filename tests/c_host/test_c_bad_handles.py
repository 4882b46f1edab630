"""Runs the C host that tries every exported function with handles, buffers and indices it must refuse,
and the analysis-mode driver of a second program while a first one holds the library."""

import os
import subprocess
import tempfile
import unittest


class CHostBadHandlesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.host = os.environ.get("ZARVO_C_BAD_HANDLES")
        cls.rawgen = os.environ.get("ZARVO_RAWGEN")
        if not cls.host or not cls.rawgen:
            raise unittest.SkipTest("ZARVO_C_BAD_HANDLES and ZARVO_RAWGEN name the programs under test")
        cls.tmp = tempfile.TemporaryDirectory()
        root = cls.tmp.name
        os.makedirs(os.path.join(root, "Samples"))
        cls.recording = os.path.join(root, "cells.RAW")
        subprocess.run([cls.rawgen, "--out", cls.recording, "--channels", "14", "--pulses", "200",
                        "--event-rate", "3000", "--seed", "5"], check=True, capture_output=True, timeout=60)
        # A namespace of this test's own: the library's instance marker is shared only by its programs.
        cls.env = dict(os.environ, ZARVO_ROOT=root, ZARVO_IPC_NAMESPACE="c_bad_%d_" % os.getpid())

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def test_every_bad_handle_buffer_and_index_is_refused(self):
        work = os.path.join(self.tmp.name, "work")
        os.makedirs(work, exist_ok=True)
        proc = subprocess.run([self.host, self.recording, work], env=self.env, capture_output=True, text=True,
                              timeout=90)
        self.assertEqual(proc.returncode, 0, proc.stdout + proc.stderr)
        self.assertIn("failures 0", proc.stdout)
        probes = int(proc.stdout.split("probes ")[1].split()[0])
        self.assertGreater(probes, 300)

    def test_analysis_mode_driver_while_another_program_holds_the_library(self):
        holder = subprocess.Popen([self.host, "--hold"], env=self.env, stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, text=True)
        try:
            self.assertEqual(holder.stdout.readline().strip(), "held")
            proc = subprocess.run([self.host, "--analysis"], env=self.env, capture_output=True, text=True,
                                  timeout=60)
            self.assertEqual(proc.returncode, 0, proc.stdout + proc.stderr)
            self.assertIn("failures 0", proc.stdout)
        finally:
            holder.stdin.close()
            self.assertEqual(holder.wait(timeout=30), 0)
            holder.stdout.close()


if __name__ == "__main__":
    unittest.main()
