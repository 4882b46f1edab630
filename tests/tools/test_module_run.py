"""The module programs' runner from outside: ZarvoFrameworkTest_demo runs a script on the stand-in window,
prints its steps and the dialogs it met, and exits 0, 1 (a step that did not hold) or 2 (usage)."""

import os
import subprocess
import tempfile
import unittest

DEMO = os.environ.get("ZARVO_FRAMEWORK_DEMO", "")
SCRIPT = os.environ.get("ZARVO_FRAMEWORK_SCRIPT", "")


@unittest.skipUnless(DEMO and SCRIPT, "ZARVO_FRAMEWORK_DEMO and ZARVO_FRAMEWORK_SCRIPT name the runner")
class ModuleRunTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)
        self.root = os.path.join(self.tmp.name, "root")

    def run_demo(self, *args):
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", LC_ALL="C", TZ="UTC")
        env.pop("ZARVO_ROOT", None)
        # On the simulated plate the start connects without a message of its own.
        env["ZARVO_SIM_PLATE"] = "plate"
        return subprocess.run([DEMO] + list(args), capture_output=True, text=True, env=env, timeout=120)

    def script(self, text):
        path = os.path.join(self.tmp.name, "script.txt")
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        return path

    def assert_each_exits_one(self, cases):
        """Each script ends the run with exit 1, its reason on stderr."""
        for text, reason in cases:
            with self.subTest(text=text):
                done = self.run_demo("--root", self.root, "--script", self.script(text))
                self.assertEqual(done.returncode, 1, done.stdout + done.stderr)
                self.assertIn(reason, done.stderr)

    def test_the_stand_in_window_answers_dumps_pictures_and_closes(self):
        done = self.run_demo("--prepare", "--root", self.root, "--script", SCRIPT)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        lines = done.stdout.splitlines()
        self.assertIn("dialog Message | Do you want to count the stand-in's events? -> Yes", lines)
        dump = lines.index("> dump LAnswer")
        self.assertEqual(lines[dump + 1], "  Answered Yes")
        self.assertIn("dialog About ... |  -> OK", lines)
        picture = os.path.join(self.root, "screenshots", "standin.png")
        self.assertTrue(os.path.getsize(picture) > 1000)
        with open(picture, "rb") as f:
            self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")
        # The preparation: demo mode allowed, a recording with its truth, the administrator's marker.
        with open(os.path.join(self.root, "config", "machine.ini"), encoding="utf-8") as f:
            self.assertIn("DemoMode=Allowed", f.read())
        self.assertTrue(os.path.getsize(os.path.join(self.root, "Samples", "Demo.RAW")) > 0)
        with open(os.path.join(self.root, "Samples", "Demo-truth.csv"), encoding="utf-8") as f:
            self.assertGreater(len(f.readlines()), 100)
        self.assertTrue(os.path.exists(os.path.join(self.root, "AccessRights", "Administrator.txt")))
        self.assertTrue(os.path.isdir(os.path.join(self.root, "Log")))

    def test_a_wrong_object_name_exits_one_naming_it(self):
        done = self.run_demo("--root", self.root, "--script", self.script("start\nclick BtNoSuchButton\n"))
        self.assertEqual(done.returncode, 1, done.stdout + done.stderr)
        self.assertIn("no object named BtNoSuchButton", done.stderr)

    def test_a_dialog_nobody_answers_and_a_wrong_check_exit_one(self):
        cases = [("start\nclick BtAsk\n", "met with no answer"),
                 ("start\ncheck LAnswer Answered Yes\n", 'reads "No answer yet", not "Answered Yes"'),
                 ("start\nanswer count -> Perhaps\nclick BtAsk\n", 'no button "Perhaps"'),
                 ("start\nfly away\n", "unknown command fly"),
                 # An answer is a click: a button the operator cannot press cannot answer.
                 ("start\nanswer Settings -> Save Settings\nclick BtSettings\n",
                  'the button "Save Settings" is disabled')]
        self.assert_each_exits_one(cases)

    def test_a_target_the_operator_cannot_reach_exits_one_saying_why(self):
        cases = [("start\nclick BtUnder\n", "BtUnder is covered by PCover"),
                 # Another window of the program over the target takes the click: what the screen shows counts.
                 ("start\nclick BtTool\nclick BtUnderTool\n", "BtUnderTool is covered by the window PToolWindow"),
                 ("start\nset cbDumpRAWData 1\n", "cbDumpRAWData is hidden"),
                 ("start\nclick BtNext\n", "BtNext is disabled"),
                 # The analysis buttons stand in the group slid out at the window's right edge.
                 ("start\nclick BtnAcqAnalysis\nclick BtnOpenDataSet\n", "BtnOpenDataSet lies outside its window")]
        self.assert_each_exits_one(cases)
        # Slid in, the same button is the operator's.
        text = ("start\nclick BtnAcqAnalysis\nclick BtnShowButtonGroup\nwait BtnShowButtonGroup text \"Hide Analysis Buttons\"\n"
                "answer Open Analysis File -> Cancel\nclick BtnOpenDataSet\nclose\n")
        done = self.run_demo("--root", self.root, "--script", self.script(text))
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)

    def test_steps_within_a_dialog_run_on_it_before_its_answer(self):
        text = ("start\nwithin count the stand-in :: property BtCancel enabled true\n"
                "within count the stand-in :: screenshot question\n"
                "answer count the stand-in -> Yes\nclick BtAsk\nproperty BtAsk enabled true\nclose\n")
        done = self.run_demo("--root", self.root, "--script", self.script(text))
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        lines = done.stdout.splitlines()
        # Queued first, run when the question comes, before its answer.
        asked = lines.index("> click BtAsk")
        self.assertEqual(lines[asked + 1:asked + 3], ["> property BtCancel enabled true", "> screenshot question"])
        self.assertTrue(lines[asked + 4].startswith("dialog Message | Do you want to count"))
        with open(os.path.join(self.root, "screenshots", "question.png"), "rb") as f:
            self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")
        cases = [("start\nproperty BtAsk enabled false\n", 'BtAsk.enabled is "true", not "false"'),
                 ("start\nwithin count :: property BtCancel enabled false\nanswer count -> Yes\nclick BtAsk\n",
                  'BtCancel.enabled is "true", not "false"'),
                 ("start\nwithin count the stand-in\n", "wrong arguments for within")]
        self.assert_each_exits_one(cases)

    def test_usage_errors_exit_two(self):
        for args in (["--bogus"], [], ["--script"], ["--script", SCRIPT, "--time-scale", "0"]):
            with self.subTest(args=args):
                done = self.run_demo(*args)
                self.assertEqual(done.returncode, 2, done.stdout + done.stderr)
                self.assertIn("usage:", done.stderr)


if __name__ == "__main__":
    unittest.main()
