"""The five-parameter build exports the two parameter functions its window needs."""
import os
import subprocess
import unittest

LIB = os.environ.get("ZARVO_SOLVANEPLUS_LIB", "")


class Exports(unittest.TestCase):
    def test_parameter_functions_are_exported(self):
        listing = subprocess.run(["nm", "-D", "--defined-only", LIB], capture_output=True, text=True,
                                 check=True).stdout
        exported = {line.split()[-1] for line in listing.splitlines() if " T " in line}
        for name in ("ZarvoAssayEngine_GetParamsForChannel", "ZarvoAssayEngine_GetParameterName",
                     "CreateZarvo5ParamSolvanePlusAssayEngine", "CreateZarvo5ParamSolvanePlusAssayEngineTivan"):
            self.assertIn(name, exported)


if __name__ == "__main__":
    unittest.main()
