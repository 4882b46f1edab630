"""Runs the C host that opens each library build at run time and calls every function of it that takes a
handle with live handles, out-of-range numbers and null buffers: no build may abort the host, and the
answers that have an error code give it."""

import os
import subprocess
import tempfile
import unittest

HOST = os.environ.get("ZARVO_C_RANGE_HOST")
BUILDS = os.environ.get("ZARVO_RANGE_BUILDS")


def builds():
    with open(BUILDS, encoding="utf-8") as f:
        return [line.split("|")[:2] for line in f.read().splitlines() if line.strip()]


@unittest.skipUnless(HOST and BUILDS, "ZARVO_C_RANGE_HOST and ZARVO_RANGE_BUILDS name the host and the builds")
class CRangeHostTest(unittest.TestCase):
    def run_build(self, name, library):
        with tempfile.TemporaryDirectory() as root:
            env = dict(os.environ, ZARVO_ROOT=root, ZARVO_IPC_NAMESPACE="c_range_%s_%d_" % (name, os.getpid()))
            proc = subprocess.run([HOST, library, root], env=env, capture_output=True, text=True, timeout=300)
        calls = {}
        for line in proc.stdout.splitlines():
            words = line.split()
            if words[:1] == ["call"]:
                calls.setdefault(words[1], {})[int(words[2])] = (float(words[3]), words[4], words[5] == "1")
        return proc, calls

    def test_every_build_answers_every_call(self):
        listed = builds()
        self.assertGreater(len(listed), 15)
        for name, library in listed:
            with self.subTest(build=name):
                proc, calls = self.run_build(name, library)
                self.assertEqual(proc.returncode, 0, proc.stdout[-2000:] + proc.stderr[-4000:])
                self.assertIn("failures 0", proc.stdout)
                self.assertRegex(proc.stdout, r"engine Create\w+")
                self.assertGreater(len(calls), 150, proc.stdout[-2000:])
                results = {f: {v: r[0] for v, r in by.items()} for f, by in calls.items()}
                # A data-set number outside the session is the bad argument of the FCS 2.0 export.
                self.assertEqual(results["ZarvoAssayEngine_ExportFCS20"], {-1: 6.0, 2147483647: 6.0})
                # Out-of-range channels and matrix elements are refused with -1.
                for function in ("ZarvoAssayEngine_GetChannelBaseline",
                                 "ZarvoAssayEngine_GetColorCorrectionMatrixElement"):
                    self.assertEqual(set(results[function].values()), {-1.0}, function)
                # A null text buffer is never filled: each such call answers its failure.
                for function, by in calls.items():
                    for value, (result, answer, buffer) in by.items():
                        if not buffer or answer == "void":
                            continue
                        failed = result == 0.0 if answer in ("bool", "pointer") else result != 0.0
                        self.assertTrue(failed, "%s %d answered %g" % (function, value, result))


if __name__ == "__main__":
    unittest.main()
