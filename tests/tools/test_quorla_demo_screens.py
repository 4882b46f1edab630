"""The main program's demo story on the smaller screens a lab meets (a 1024 x 768 monitor, a 1366 x 768
laptop): quorla_demo on an off-screen screen of that size, with the geometry check at each picture. Every window
it shows (the main window, the worklist editor, the print preview, the panels) lies whole on the screen with
its frame; a form larger than the screen scrolls. Before, the main window ran off a 1024-pixel screen, the
worklist editor's buttons past its right edge, and Gain Controls' last columns past a 1280-pixel one's."""
import concurrent.futures
import json
import os
import shutil
import subprocess
import tempfile
import unittest

DEMO = os.environ.get("QUORLA_DEMO")
SCREENS = [(1024, 768), (1366, 768)]


def run_on_screen(width, height, folder):
    config = os.path.join(folder, "screen.json")
    with open(config, "w") as out:
        json.dump({"screens": [{"name": "s1", "x": 0, "y": 0, "width": width, "height": height, "logicalDpi": 96,
                                "logicalBaseDpi": 96, "dpr": 1}]}, out)
    root = os.path.join(folder, "root")
    os.makedirs(root)
    env = dict(os.environ, ZARVO_ROOT=root, HOME=root, QT_QPA_PLATFORM="offscreen:configfile=" + config, TZ="UTC",
               LC_ALL="C", ZARVO_IPC_NAMESPACE="quorla_screens_%d_%d_" % (os.getpid(), width))
    env.pop("ZARVO_SIM_PLATE", None)
    env.pop("ZARVO_GEOMETRY", None)
    done = subprocess.run([DEMO, "--time-scale", "10", "--timeout", "200"], env=env, capture_output=True, text=True,
                          timeout=280)
    pictures = os.environ.get("ZARVO_SCREENS_DIR")
    if pictures and os.path.isdir(os.path.join(root, "screenshots")):
        target = os.path.join(pictures, "%dx%d" % (width, height), "quorla")
        shutil.rmtree(target, ignore_errors=True)
        shutil.copytree(os.path.join(root, "screenshots"), target)
    return done


@unittest.skipUnless(DEMO, "QUORLA_DEMO names the program under test")
class QuorlaDemoOnSmallerScreensTest(unittest.TestCase):
    def test_every_window_lies_on_the_screen_and_nothing_is_cut(self):
        with tempfile.TemporaryDirectory() as tmp, concurrent.futures.ThreadPoolExecutor(len(SCREENS)) as pool:
            runs = []
            for width, height in SCREENS:
                folder = os.path.join(tmp, "%dx%d" % (width, height))
                os.makedirs(folder)
                runs.append(pool.submit(run_on_screen, width, height, folder))
            for (width, height), run in zip(SCREENS, runs):
                done = run.result()
                with self.subTest(screen="%dx%d" % (width, height)):
                    said = done.stdout[-3000:] + done.stderr[-3000:]
                    self.assertEqual(done.returncode, 0, said)
                    self.assertNotIn("geometry ", done.stderr, said)


if __name__ == "__main__":
    unittest.main()
