#!/usr/bin/env python3
"""The runner's "call": an export of the program's build called by name with the window's engine, its
words typed from the export table; a call that cannot be made ends the script with the reason.

ZARVO_REDUCED_DEMO names the test program's runner and ZARVO_REDUCED_ROOT the machine folder; without the
first the tests are skipped.
"""

import os
import sys
import unittest

sys.path.insert(0, os.environ.get("ZARVO_TOOLS_DIR", os.path.join(os.path.dirname(__file__), "..", "..", "tools")))
import module_run  # noqa: E402

DEMO = os.environ.get("ZARVO_REDUCED_DEMO")
ROOT = os.environ.get("ZARVO_REDUCED_ROOT", "/tmp/zarvo_reduced_call")
START = ["answer Select a RAW Data File -> Samples/Demo.RAW", "start -demo -channels 3"]
REGION = '"Events of Interest"'

CASES = [
    # (calls, exit code, printed on stdout, the reason on stderr)
    (["ChangeRegion_SetRect %s 12.5 3000 16 3.25" % REGION, "ZarvoRegion_GetRect %s" % REGION],
     0, ["call ChangeRegion_SetRect Events of Interest 12.5 3000 16 3.25 => = 0",
         "call ZarvoRegion_GetRect Events of Interest => = 0; x1=12.5; x2=3000; y1=16; y2=3.25"], None),
    (['ZarvoRegion_GetRect "No such region"'], 0, ["call ZarvoRegion_GetRect No such region => = -1;"], None),
    (["ZarvoRegion_GetRect"], 1, [], "line 3: ZarvoRegion_GetRect: the arguments are 1 words"),
    (["ChangeRegion_SetRect %s left 3000 16 3.25" % REGION], 1, [], "ChangeRegion_SetRect: the arguments are x1"),
    (["ZarvoNoSuchExport 1"], 1, [], "ZarvoNoSuchExport: no function of this name can be called by name"),
]


@unittest.skipUnless(DEMO, "ZARVO_REDUCED_DEMO not set")
class RunnerCall(unittest.TestCase):
    def test_calls(self):
        for n, (calls, code, printed, reason) in enumerate(CASES):
            with self.subTest(calls=calls):
                root = os.path.join(ROOT, str(n))
                os.makedirs(ROOT, exist_ok=True)
                script = os.path.join(ROOT, "call%d.txt" % n)
                with open(script, "w") as f:
                    f.write("\n".join(START + ["call " + c for c in calls] + ["close"]) + "\n")
                result = module_run.run_script(DEMO, script, root, time_scale=None, timeout=60)
                self.assertEqual(result.returncode, code, result.stdout[-2000:] + result.stderr[-2000:])
                for text in printed:
                    self.assertIn(text, result.stdout)
                if reason:
                    self.assertIn(reason, result.stderr)


if __name__ == "__main__":
    unittest.main()
