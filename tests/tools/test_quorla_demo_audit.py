"""The action audit of the main window: quorla_demo --audit opens a plate of analysed runs in designer mode and
triggers every action of the File, Edit, Tools, Plot and Application menus and of both tool bars in "Analyse" and in
"Acquire" (there also the Acquire page's commands), answering each file to save with a path of its own and
declining every other dialog (the instrument's position questions take what they propose), and prints what each
did. Every action is found in the table below with what it is meant to do: the dialog it opens through
the dialog seam (by title), the file it writes, the panel or window it shows, the plots it lays out, or that it is
disabled. Quit, last, closes the window.
"""
import os
import re
import subprocess
import tempfile
import unittest

DEMO = os.environ.get("QUORLA_DEMO")

BOTH = ("Analyse", "Acquire")
# Mode(s), where the action is, its text, what it does (a regular expression matched at the start of its outcome).
TABLE = [
    (BOTH, "File", "New", r"disabled$"),
    (BOTH, "File", "Open", r'dialog "Open File"$'),
    (("Analyse",), "File > Export", "Export FCS 2.0",
     r'dialog "Export to FCS 2\.0"; file written audit/export-\d+/export-\d+-1\.fcs .*-3\.fcs$'),
    (("Analyse",), "File > Export", "Export FCS 3.0",
     r'dialog "Export to FCS 3\.0"; file written audit/export-\d+/export-\d+-1\.fcs .*-3\.fcs$'),
    (("Analyse",), "File > Export", "Export List Mode Data",
     r'dialog "Export List Mode Data to CSV File"; file written .*\.A01\.CSV .*\.A02\.CSV .*\.A03\.CSV$'),
    (("Acquire",), "File > Export", "Export FCS 2.0", r"disabled$"),
    (("Acquire",), "File > Export", "Export FCS 3.0", r"disabled$"),
    (("Acquire",), "File > Export", "Export List Mode Data", r"disabled$"),
    (BOTH, "File", "Page Setup...", r'dialog "Page Setup"$'),
    (("Analyse",), "File > Edit Print Layout", "Header", r'dialog "Edit Print Header Layout"'),
    (("Analyse",), "File > Edit Print Layout", "Body", r'dialog "Edit Print Body Layout"'),
    (("Analyse",), "File > Edit Print Layout", "Footer", r'dialog "Edit Print Footer Layout"'),
    (("Acquire",), "File > Edit Print Layout", "Header", r"disabled$"),
    (("Acquire",), "File > Edit Print Layout", "Body", r"disabled$"),
    (("Acquire",), "File > Edit Print Layout", "Footer", r"disabled$"),
    (("Analyse",), "File", "Print Preview", r'dialog "Print Preview"'),
    (("Analyse",), "File", "Print...", r'dialog "Print"'),
    (("Acquire",), "File", "Print Preview", r"disabled$"),
    (("Acquire",), "File", "Print...", r"disabled$"),
    (BOTH, "Edit", "Cut", r"disabled$"),
    (BOTH, "Edit", "Copy", r"disabled$"),
    (BOTH, "Edit", "Paste", r"disabled$"),
    (BOTH, "Tools", "Show EventLog", r'dialog "FCS Event Log"'),
    # The dock's toggle is named after the panel of the tab shown.
    (("Acquire",), "Tools", "Show/Hide Acquisition Controls", r"hidden Float; checked"),
    (("Analyse",), "Tools", r"Show/Hide Data\s+Method Lists", r"hidden Float; checked"),
    (BOTH, "Tools", "Show Region List", r"shown TRegionListDialog"),
    (BOTH, "Tools", "Show Gate List", r"shown TGateListDialog"),
    (BOTH, "Tools", "Show Current Run Stats", r"shown TStatItemTablePanel"),
    (BOTH, "Tools", "Show Group Stats", r"shown TStatRunItemPanel"),
    (BOTH, "Tools", "Show Instrument Settings", r"shown TInstrumentSettingsPanel"),
    (BOTH, "Tools", "Show Compensation Controls", r"shown TAcqCompControls"),
    (BOTH, "Tools", "(Show|Hide) Pie Legend", r"shown Pie Legend"),
    (BOTH, "Tools", "Show Sample Info", r"shown TSampleInfoPanel"),
    (BOTH, "Tools", "Show Gain Controls", r"shown TAcqGainControls"),
    (BOTH, "Tools", "Show Miscellaneous Controls", r"shown TAcqMiscControls"),
    (BOTH, "Application", "Worklist Editor", r"shown TrovlaneDialog"),
    (BOTH, "Application", "Change Parameter Names", r'dialog "Parameter Names"$'),
    (BOTH, "tool strip", "Event Log", r'dialog "FCS Event Log"'),
    (("Acquire",), "tool strip", "Acquisition Controls", r"shown Float; checked"),
    (("Analyse",), "tool strip", r"Data\s+Method Lists", r"shown Float; checked"),
    (BOTH, "tool strip", "Region List", r"shown TRegionListDialog"),
    (BOTH, "tool strip", "Gate List", r"shown TGateListDialog"),
    (BOTH, "tool strip", "Show Current Run Stats", r"shown TStatItemTablePanel"),
    (BOTH, "tool strip", "Show Group Stats", r"shown TStatRunItemPanel"),
    (BOTH, "tool strip", "Show Instrument Settings", r"shown TInstrumentSettingsPanel"),
    (BOTH, "tool strip", "Show Compensation Controls", r"shown TAcqCompControls"),
    (BOTH, "tool strip", "(Show|Hide) Pie Legend", r"shown Pie Legend"),
    (BOTH, "tool strip", "Show Sample Info", r"shown TSampleInfoPanel"),
    (BOTH, "acquisition tool bar", "Show Gain Controls", r"shown TAcqGainControls"),
    (BOTH, "acquisition tool bar", "Show Miscellaneous Controls", r"shown TAcqMiscControls"),
    (("Analyse",), "File", "Quit", r"window closed"),
]
# The Acquire page's commands, its position questions answered with what they propose: the cleaning protocols run
# to their end; what needs a session or a running worklist is disabled; Adjust Settings, its position declined
# (nothing is proposed), gives the page back as it was; the tray ejects, which leaves only Load usable of the
# instrument's commands, and loads again, which gives them back.
ACQUIRE = ("Acquire",)
TABLE += [
    (ACQUIRE, "run controls", "Backflush", r'protocol run; dialog "Backflush"$'),
    (ACQUIRE, "run controls", "Quick Clean", r'protocol run; dialog "Quick Clean"$'),
    (ACQUIRE, "run controls", r"Clean\s+Rinse", r'protocol run; dialog "Clean and Rinse"$'),
    (ACQUIRE, "run controls", "Save Settings", r"disabled$"),
    (ACQUIRE, "run controls", "Retrieve Settings", r"disabled$"),
    (ACQUIRE, "run controls", "Capillary Cleaning Tools", r"menu Backflush, Clean\s+Rinse, Quick Clean$"),
    (ACQUIRE, "run controls", "Edit Worklist", r"shown TrovlaneDialog"),
    (ACQUIRE, "run controls", "Start Worklist", r'dialog "Open WorkList File"$'),
    (ACQUIRE, "run controls", "Pause Worklist", r"disabled$"),
    (ACQUIRE, "run controls", "Resume Worklist", r"disabled$"),
    (ACQUIRE, "run controls", "Next Step", r"disabled$"),
    (ACQUIRE, "run controls", "Stop Worklist", r"disabled$"),
    (ACQUIRE, "run controls", "Abort Worklist", r"disabled$"),
    (ACQUIRE, "run controls", "Save and Close Current Sample", r"disabled$"),
    (ACQUIRE, "run controls", "Stop and Close Session File", r"disabled$"),
    (ACQUIRE, "run controls", "Adjust Settings", r'dialog "Adjust Settings"$'),
    (ACQUIRE, "run controls", "Eject Tray",
     r"page shows Backflush \(disabled\), Quick Clean \(disabled\), Clean\s+Rinse \(disabled\), "
     r"Capillary Cleaning Tools \(disabled\), Start Worklist \(disabled\), Adjust Settings \(disabled\), Load Tray$"),
    (ACQUIRE, "run controls", "Load Tray",
     r"page shows Backflush, Quick Clean, Clean\s+Rinse, Capillary Cleaning Tools, Start Worklist, Adjust Settings, "
     r"Eject Tray$"),
]
# The Plot menu's layouts: rows by columns of cells, one of them the plate, the others plots.
TABLE += [(BOTH, "Plot", "%dx%d" % (r, c), r"(checked; )?plots laid out \(%d\)$" % (r * c - 1))
          for r, c in ((5, 5), (5, 4), (4, 5), (4, 4), (4, 3), (4, 2), (3, 4), (3, 3), (3, 2), (2, 4), (2, 3), (2, 2))]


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

    def test_every_action_does_what_its_table_row_says(self):
        self.assertEqual(self.code, 0, self.stdout[-3000:] + self.stderr[-1000:])
        unmatched = list(self.rows)
        for modes, where, name, outcome in TABLE:
            for mode in modes:
                with self.subTest(mode=mode, where=where, name=name):
                    # A name listed twice (two commands of one text) takes the rows in their order.
                    found = [row for row in unmatched
                             if row[0] == mode and row[1] == where and re.fullmatch(name, row[2])]
                    self.assertTrue(found, "%s | %s | %s" % (mode, where, name))
                    self.assertRegex(found[0][3], "^" + outcome)
                    unmatched.remove(found[0])
        # Every action the audit met has its row: nothing new goes unchecked.
        self.assertEqual(unmatched, [])

    def test_no_enabled_action_does_nothing(self):
        dead = [row for row in self.rows if row[3] == "NOTHING"]
        self.assertEqual(dead, [], "\n".join(" | ".join(row) for row in dead))


if __name__ == "__main__":
    unittest.main()
