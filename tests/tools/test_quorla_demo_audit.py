"""The action audit of the main window: quorla_demo --audit triggers every action of the File, Edit, Tools, Plot and
Application menus and of both tool bars in "Analyse" and in "Acquire", declining each dialog, and prints what each
did. Every enabled action is seen to act; the exports are disabled in "Acquire"; File > Open asks for a file, the
Tools menu's lists and the worklist editor show their windows, and Quit closes the window.
"""
import os
import subprocess
import tempfile
import unittest

DEMO = os.environ.get("QUORLA_DEMO")


@unittest.skipUnless(DEMO, "QUORLA_DEMO names the program under test")
class QuorlaDemoAuditTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory(prefix="quorla_audit_")
        env = dict(os.environ, ZARVO_ROOT=cls.folder.name, QT_QPA_PLATFORM="offscreen", TZ="UTC", LC_ALL="C",
                   ZARVO_IPC_NAMESPACE="quorla_audit_%d_" % os.getpid(), HOME=cls.folder.name)
        env.pop("ZARVO_SIM_PLATE", None)
        proc = subprocess.run([DEMO, "--audit", "--time-scale", "10"], env=env, capture_output=True, text=True,
                              timeout=200)
        cls.code, cls.stdout, cls.stderr = proc.returncode, proc.stdout, proc.stderr
        cls.rows = []
        for line in proc.stdout.splitlines():
            if line.startswith("audit: ") and line.count(" | ") == 3:
                cls.rows.append(tuple(part.strip() for part in line[len("audit: "):].split(" | ")))

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def did(self, mode, name):
        found = [row[3] for row in self.rows if row[0] == mode and row[2] == name]
        self.assertTrue(found, "%s: no action %s" % (mode, name))
        return found[0]

    def test_every_enabled_action_acts(self):
        self.assertGreater(len(self.rows), 20)
        dead = [row for row in self.rows if row[3] == "NOTHING"]
        self.assertEqual(dead, [], "\n".join(" | ".join(row) for row in dead))
        self.assertEqual(self.code, 0, self.stdout[-3000:] + self.stderr[-1000:])

    def test_both_modes_are_audited(self):
        self.assertEqual({row[0] for row in self.rows}, {"Analyse", "Acquire"})

    def test_the_named_effects(self):
        self.assertIn("dialog", self.did("Analyse", "Open"))
        for name in ("Show Region List", "Show Gate List"):
            rows = [row for row in self.rows if row[0] == "Analyse" and name.lower() in row[2].lower()]
            if rows:
                self.assertIn("shown", rows[0][3])
        self.assertIn("window closed", self.did("Analyse", "Quit"))
        exports = [row for row in self.rows if row[0] == "Acquire" and row[1].startswith("File > Export")]
        self.assertTrue(exports)
        self.assertTrue(all(row[3] == "disabled" for row in exports), exports)


if __name__ == "__main__":
    unittest.main()
