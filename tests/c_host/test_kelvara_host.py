#!/usr/bin/env python3
"""The quantitation build through its public header from C11, and its exported names.

ZARVO_KELVARA_HOST names the C host program, ZARVO_KELVARA_LIB the build and ZARVO_KELVARA_NAMES the names
of its export tables; without them the tests are skipped. Standard library and binutils' nm only.
"""

import os
import subprocess
import unittest

HOST = os.environ.get("ZARVO_KELVARA_HOST")
LIB = os.environ.get("ZARVO_KELVARA_LIB")
NAMES = os.environ.get("ZARVO_KELVARA_NAMES")


@unittest.skipUnless(HOST and LIB and NAMES, "ZARVO_KELVARA_HOST, ZARVO_KELVARA_LIB and ZARVO_KELVARA_NAMES are not set")
class KelvaraHostTest(unittest.TestCase):
    def test_the_c_host_passes_its_checks(self):
        result = subprocess.run([HOST], capture_output=True, text=True, timeout=60,
                                env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
        self.assertEqual(result.returncode, 0, result.stderr + result.stdout)
        self.assertIn("0 failures", result.stdout)

    def test_nm_lists_exactly_the_tables_names(self):
        with open(NAMES, encoding="ascii") as names:
            table = {line.split('"')[1] for line in names if line.count('"') >= 2}
        listing = subprocess.run(["nm", "-D", "--defined-only", LIB], capture_output=True, text=True,
                                 check=True).stdout
        # The C names: the build's own classes leave it mangled, for the tests that link them.
        exported = {line.split()[-1] for line in listing.splitlines()
                    if line.split()[1] in ("T", "W") and not line.split()[-1].startswith("_Z")}
        # Besides the tables' names only the call-back the single-tube instrument's card library calls.
        self.assertEqual(sorted(exported - table), ["TivanDAQEventCallback"])
        self.assertEqual(sorted(table - exported), [])
        for name in ("CreateZarvoKelvaraAssayEngine", "ZarvoKelvaraAssayEngine_GetKVWellInfo",
                     "ZarvoSolvanePlusAssayEngine_SetESFStepTime", "ZarvoAssayEngine_GetParamsForChannel"):
            self.assertIn(name, exported)


if __name__ == "__main__":
    unittest.main()
