#!/usr/bin/env python3
"""The cleaning build through its public header from C11, and its exported names.

ZARVO_CLEAN_HOST names the C host program and ZARVO_CLEAN_LIB the build; without them the tests are skipped.
Standard library and binutils' nm only.
"""

import os
import subprocess
import tempfile
import unittest

HOST = os.environ.get("ZARVO_CLEAN_HOST")
LIB = os.environ.get("ZARVO_CLEAN_LIB")
NAMES = ["CreateZarvoCleanShutdownAssayEngine", "ZarvoCleanShutdownAssayEngine_CanPerformParking",
         "ZarvoCleanShutdownAssayEngine_IsParkingAllowed", "ZarvoCleanShutdownAssayEngine_SetParkingLocation",
         "ZarvoCleanShutdownAssayEngine_RegisterSuperCleanMsgCallback", "ZarvoCleanShutdownAssayEngine_SetLaserStatus",
         "ZarvoAssayEngine_GetCleanHistoryFileName", "ZarvoAssayEngine_ExportHistoryLog",
         "ZarvoAssayEngine_GetHistoryContent", "ZarvoAssayEngine_AbortSequencerProtocol",
         "ZarvoAssayEngine_StopSequencerProtocol", "ZarvoAssayEngine_PauseSequencerProtocol", "FreeLogBuffer",
         "GetZarvoDLLVersion", "ShutdownZarvoAssayEngine"]


@unittest.skipUnless(HOST and LIB, "ZARVO_CLEAN_HOST and ZARVO_CLEAN_LIB are not set")
class CleanHostTest(unittest.TestCase):
    def test_the_c_host_passes_its_checks_and_the_log_folder_is_made(self):
        with tempfile.TemporaryDirectory() as root:
            env = dict(os.environ, ZARVO_ROOT=root, QT_QPA_PLATFORM="offscreen",
                       ZARVO_IPC_NAMESPACE="cleanhost%d_" % os.getpid())
            result = subprocess.run([HOST], env=env, capture_output=True, text=True, timeout=120)
            self.assertEqual(result.returncode, 0, result.stderr + result.stdout)
            self.assertIn("history %s/Log/ZarvoCleanHistoryLog.csv" % root, result.stdout.splitlines())
            with open(os.path.join(root, "Log", "ZarvoCleanLog.txt"), "rb") as handle:
                self.assertIn(b"  STATUS : Zarvo Clean assay module launched \r\n", handle.read())

    def test_an_unwritable_clean_log_is_reported(self):
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, "Log", "ZarvoCleanLog.txt"))
            env = dict(os.environ, ZARVO_ROOT=root, QT_QPA_PLATFORM="offscreen",
                       ZARVO_IPC_NAMESPACE="cleanhost2%d_" % os.getpid())
            result = subprocess.run([HOST], env=env, capture_output=True, text=True, timeout=120)
        self.assertIn("FAILED: a missing Log folder is made and the engine starts", result.stderr)
        self.assertIn("ERROR : the clean log %s/Log/ZarvoCleanLog.txt cannot be opened" % root, result.stderr)

    def test_nm_lists_the_exported_names(self):
        listing = subprocess.run(["nm", "-D", "--defined-only", LIB], capture_output=True, text=True,
                                 check=True).stdout
        exported = {line.split()[-1] for line in listing.splitlines() if line.split()[1] in ("T", "W")}
        self.assertEqual([n for n in NAMES if n not in exported], [])
        # The platform is a library of its own: none of its names is the build's.
        self.assertFalse([n for n in exported if n.startswith("_ZN10ZarvoClock")], "the clock is shared")


if __name__ == "__main__":
    unittest.main()
