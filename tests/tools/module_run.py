"""A module program's runner started on a script from outside, headless on the suite's clock and locale,
and the reading of the PDF reports it printed."""

import os
import shutil
import subprocess
import unicodedata


def run_script(demo, script, root, env=None, time_scale="100", timeout=500, prepare=True, fresh=True):
    """Runs DEMO on SCRIPT in a fresh ROOT (or in ROOT as it is, fresh=False); the completed process (stdout
    and stderr as text). Without env['ZARVO_SIM_PLATE'] no simulated instrument is connected."""
    if fresh:
        shutil.rmtree(root, ignore_errors=True)
    environment = dict(os.environ, QT_QPA_PLATFORM="offscreen", TZ="UTC", LC_ALL="C")
    environment.pop("ZARVO_SIM_PLATE", None)
    environment.update(env or {})
    command = [demo] + (["--prepare"] if prepare else []) + ["--root", root, "--script", script]
    if time_scale:
        command += ["--time-scale", time_scale]
    command += ["--timeout", str(timeout)]
    return subprocess.run(command, env=environment, capture_output=True, text=True, encoding="utf-8",
                          errors="replace", timeout=timeout + 60)


def dialogs_holding(stdout, text):
    """The runner's lines of the dialogs met ("dialog TITLE | TEXT -> REPLY") whose line holds text."""
    return [line for line in stdout.splitlines() if line.startswith("dialog ") and text in line]


def callbacks(stdout):
    """The library's call-backs to the device window as the runner printed them, in order."""
    return [line[len("callback "):] for line in stdout.splitlines() if line.startswith("callback ")]


def check_loader_run(test, result, backflushes, started):
    """A run of a program's loader.txt, which clicks every button of the loader frame: it ended well, the
    library ran the cleans clicked (at least BACKFLUSHES backflushes and a quick clean), an Adjust Settings
    and a sample, and the worklist's start met the dialog line STARTED."""
    test.assertEqual(result.returncode, 0, result.stdout[-3000:] + result.stderr[-2000:])
    seen = callbacks(result.stdout)
    test.assertGreaterEqual(seen.count("BackflushComplete"), backflushes)
    test.assertGreaterEqual(seen.count("QuickCleanComplete"), 1)
    test.assertIn("StartAdjustSettings", seen)
    test.assertIn("StartSampling", seen)
    test.assertIn(started, result.stdout)


def pdf_pages(pdf):
    """The page count pdfinfo reads, None when it cannot read the file."""
    info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True)
    if info.returncode != 0:
        return None
    for line in info.stdout.splitlines():
        if line.startswith("Pages:"):
            return int(line.split()[1])
    return None


def pdf_images(pdf):
    """The rows of pdfimages -list below its two header lines: one per picture."""
    rows = subprocess.run(["pdfimages", "-list", pdf], capture_output=True, text=True, check=True).stdout
    return rows.splitlines()[2:]


def pdf_text(pdf):
    """The text of the pages as pdftotext lays it out, in compatibility form: ligatures ("ﬀ") as their
    letters, the micro sign as the Greek mu."""
    text = subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True, text=True, check=True).stdout
    return unicodedata.normalize("NFKC", text)


def pdf_page_picture(pdf, folder, name):
    """The first page as FOLDER/NAME.png at 80 dpi (a screen of the report)."""
    os.makedirs(folder, exist_ok=True)
    subprocess.run(["pdftoppm", "-png", "-r", "80", "-singlefile", pdf, os.path.join(folder, name)], check=True)
