#!/usr/bin/env python3
"""Every program answers --help with its usage on standard output and exit 0, without opening a
window or starting an instrument (the programs would otherwise wait for a person).

ZARVO_HELP_PROGRAMS_FILE names the list the build writes (every program it makes outside tests/ and bench/, one
a line); ZARVO_HELP_PROGRAMS names programs separated by ":" instead. Without either the test is skipped.
"""

import os
import subprocess
import tempfile
import unittest

def programs():
    listed = os.environ.get("ZARVO_HELP_PROGRAMS_FILE")
    if listed:
        with open(listed, encoding="utf-8") as f:
            return [line.strip() for line in f if line.strip()]
    return [p for p in os.environ.get("ZARVO_HELP_PROGRAMS", "").split(":") if p]


PROGRAMS = programs()


@unittest.skipUnless(PROGRAMS, "ZARVO_HELP_PROGRAMS names the programs")
class ProgramHelpTest(unittest.TestCase):
    def test_help_is_the_usage_and_exit_0(self):
        with tempfile.TemporaryDirectory() as root:
            env = dict(os.environ, QT_QPA_PLATFORM="offscreen", ZARVO_ROOT=root,
                       ZARVO_IPC_NAMESPACE="program_help_%d_" % os.getpid())
            for program in PROGRAMS:
                for option in ("--help", "-h"):
                    with self.subTest(program=os.path.basename(program), option=option):
                        done = subprocess.run([program, option], capture_output=True, text=True, timeout=60,
                                              env=env, stdin=subprocess.DEVNULL)
                        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
                        self.assertTrue(done.stdout.lower().startswith("usage: "), done.stdout)
            # Nothing started: no settings, samples or logs were made in the suite's folder.
            self.assertEqual(os.listdir(root), [])


if __name__ == "__main__":
    unittest.main()
