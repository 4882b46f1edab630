"""The DNA-fragmentation and cytotoxicity programs, which check no library version, started on the other
program's build under their own library's file name: each says which library lacks which of its functions
(through the dialog log, as a test answers dialogs of a program run without the runner) and ends with 1."""

import os
import subprocess
import tempfile
import unittest

CASES = [
    # program, its library's file name, the library put in its place, a function it must name
    ("ZARVO_MARLO_PROGRAM", "libZarvoMarloBlue.so", "ZARVO_FYNLORE_LIBRARY", "CreateZarvoMarloAssayEngine"),
    ("ZARVO_FYNLORE_PROGRAM", "libZarvoFynloreBlue.so", "ZARVO_MARLO_LIBRARY", "CreateZarvoFynloreTivanAssayEngine"),
]


@unittest.skipUnless(all(os.environ.get(c[0]) and os.environ.get(c[2]) for c in CASES),
                     "the programs and libraries are named by the environment")
class WrongLibraryTest(unittest.TestCase):
    def test_a_program_on_another_builds_library_names_it_and_ends(self):
        for program, library, other, function in CASES:
            with self.subTest(program=program), tempfile.TemporaryDirectory() as folder:
                # The other build's library found first under this program's library name.
                os.symlink(os.environ[other], os.path.join(folder, library))
                log = os.path.join(folder, "dialogs.txt")
                env = dict(os.environ, LD_LIBRARY_PATH=folder, ZARVO_DIALOG_LOG=log,
                           ZARVO_ROOT=os.path.join(folder, "root"))
                done = subprocess.run([os.environ[program], "-demo"], capture_output=True, text=True, env=env,
                                      timeout=60)
                self.assertEqual(done.returncode, 1, done.stdout + done.stderr)
                self.assertNotIn("symbol lookup error", done.stderr)
                with open(log, encoding="utf-8") as f:
                    told = f.read()
                self.assertIn("%s lacks the functions this program calls:" % library, told)
                self.assertIn(function, told)


if __name__ == "__main__":
    unittest.main()
