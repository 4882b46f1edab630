"""The companion link channel end to end: the Acquire mode run headless in link mode (quorla_acq's link
road) on the simulated plate instrument, driven through its local socket by the companion's client, byte
for byte."""

import os
import select
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import time
import unittest

HOST = os.environ.get("QUORLA_ACQ")
QUORLA = os.environ.get("QUORLA")
CLIENT = os.environ.get("ZRVQ_CLIENT") or os.path.join(os.path.dirname(__file__), "..", "..", "tools",
                                                        "zrvq_client.py")
sys.path.insert(0, os.path.dirname(os.path.abspath(CLIENT)))
import zrvq_client as zrvq  # noqa: E402
import fcs_reader  # noqa: E402
from killed_process import release_shared_memory  # noqa: E402

TIME_SCALE = "150"
LONG = 90.0

NO_SUCH_COMMAND = b"\x65\x00"
DONE = b"\x00\x00"


def reply(code):
    return struct.pack("<h", code)


def worklist(path, positions, adjust="B3"):
    with open(path, "w") as out:
        out.write('<?xml version="1.0" encoding="utf-8" ?>\n<TrovlaneInfo docVersion="11"><WorkList>'
                  '<Tray maxRow="8" maxCol="12" maxTube="16">%s</Tray></WorkList>'
                  '<ZarvoLink adjustSettingWell="%s"/></TrovlaneInfo>\n' % (positions, adjust))
    return path


@unittest.skipUnless(HOST and os.path.exists(HOST), "QUORLA_ACQ names no quorla_acq program")
class LinkHost(unittest.TestCase):
    """The host started for each test, in a folder of its own."""

    def prepare_root(self, root):
        pass

    def host_command(self):
        return [HOST, "--road", "link", "--time-scale", TIME_SCALE, "--timeout", "900",
                "--report", os.path.join(self.folder, "report.json")]

    def host_environment(self, env):
        return env

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="zrvq-")
        env = dict(os.environ)
        # The socket, the settings and the logs of this host stay in the test's own folder.
        env.update({"TMPDIR": self.folder, "ZARVO_ROOT": os.path.join(self.folder, "root"),
                    "ZARVO_SIM_PLATE": "plate", "QT_QPA_PLATFORM": "offscreen"})
        os.makedirs(env["ZARVO_ROOT"])
        self.prepare_root(env["ZARVO_ROOT"])
        self.errors = open(os.path.join(self.folder, "host.err"), "w+")
        # The Acquire mode headless in link mode; its report goes to a file, so that the standard output
        # carries only what the companion reads.
        self.host = subprocess.Popen(self.host_command(), stdout=subprocess.PIPE, stderr=self.errors,
                                     env=self.host_environment(env))
        self.clients = []
        ready = self.read_stdout(len(b"Quorla Ready"), 60)
        self.assertEqual(ready, b"Quorla Ready")
        self.path = os.path.join(os.path.realpath(self.folder), "QuorlaApplication")

    def tearDown(self):
        for client in self.clients:
            client.close()
        self.host.terminate()
        try:
            self.host.wait(20)
        except subprocess.TimeoutExpired:
            self.host.kill()
            self.host.wait()
        release_shared_memory(self.host.pid)
        self.host.stdout.close()
        self.errors.close()
        shutil.rmtree(self.folder, ignore_errors=True)

    def read_stdout(self, count, timeout):
        got = b""
        deadline = time.monotonic() + timeout
        while len(got) < count and time.monotonic() < deadline:
            ready, _, _ = select.select([self.host.stdout], [], [], 0.2)
            if ready:
                chunk = os.read(self.host.stdout.fileno(), count - len(got))
                if not chunk:
                    break
                got += chunk
        return got

    def connect(self):
        client = zrvq.ZrvqClient(self.path, timeout=20)
        self.clients.append(client)
        return client

    def wait_for_status(self, client, expected, timeout=LONG):
        """Asks for the status until it answers the expected bytes; the answers seen on the way."""
        seen = []
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            client.send(zrvq.packet(zrvq.STATUS))
            code = client.receive(2)
            answer = code + (client.receive(4) if code == DONE else b"")
            if not seen or seen[-1] != answer:
                seen.append(answer)
            if answer == expected:
                return seen
            time.sleep(0.05)
        self.fail("status never answered %s; seen %s" % (expected.hex(" "), [s.hex(" ") for s in seen]))

    def wait_for_reply(self, client, number, expected, timeout=LONG):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if client.command(number) == expected:
                return
            time.sleep(0.05)
        self.fail("command %d never answered %d" % (number, expected))

    def pause(self, client, timeout=LONG):
        """Pauses the running worklist. The sequencer takes a pause only while it runs a step of its own, so
        the request is repeated (answered 0) until the status tells that it is paused."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            code, state, _, _ = client.status()
            self.assertEqual(code, 0)
            if state == 3:
                self.assertEqual(client.status(), (0, 3, 0, 0))
                return
            self.assertEqual(state, 0, "the worklist ended before it paused")
            self.assertIn(client.command(zrvq.PAUSE_WORKLIST), (0, 3))
            time.sleep(0.2)
        self.fail("the worklist never paused")



class LinkChannel(LinkHost):
    def test_refusals_tray_and_the_byte_stream(self):
        # Nothing follows the ready text: no line end.
        self.assertEqual(self.read_stdout(1, 0.3), b"")
        client = self.connect()
        self.assertEqual(client.status(), (1, None, None, None))
        for number in (0, 9, 13):
            client.send(zrvq.packet(number))
            self.assertEqual(client.receive(2), NO_SUCH_COMMAND, number)
        self.assertEqual(client.load_worklist(os.path.join(self.folder, "missing.xml")), 2)
        # The companion writes its paths with backslashes.
        lists = worklist(os.path.join(self.folder, "plate.xml"), '<Well row="1" col="2"/>')
        self.assertEqual(client.command(zrvq.LOAD_WORKLIST, zrvq.text(lists.replace("/", "\\"))), 0)
        self.assertEqual(client.load_worklist(lists), 4)
        client.send(zrvq.packet(zrvq.RUN_WORKLIST))
        self.assertEqual(client.receive(2), reply(5))
        self.assertEqual(client.status(), (2, None, None, None))
        self.assertEqual(client.command(zrvq.ALLOW_EXIT), 0)
        self.assertEqual(client.command(zrvq.ALLOW_EXIT_12), 0)

        # The tray: in already answers at once; eject answers once the tray is out, after a status asked
        # in the same write; out already answers at once.
        self.assertEqual(client.command(zrvq.LOAD_TRAY), 0)
        client.send(zrvq.packet(zrvq.EJECT_TRAY) + zrvq.packet(zrvq.STATUS))
        self.assertEqual(client.receive(2), reply(2))
        self.assertEqual(client.receive(2, LONG), DONE)
        self.assertEqual(client.command(zrvq.EJECT_TRAY), 0)
        self.assertEqual(client.run_worklist("PLATE-1", os.path.join(self.folder, "run")), 99)
        self.assertEqual(client.command(zrvq.BACKFLUSH), 5)
        self.assertEqual(client.command(zrvq.QUICK_CLEAN), 5)
        self.assertEqual(client.command(zrvq.LOAD_TRAY, timeout=LONG), 0)
        self.assertTrue(client.nothing_more())

        # A packet split over two writes, and then two packets in one write.
        whole = zrvq.packet(zrvq.STATUS)
        client.send(whole[:7])
        self.assertTrue(client.nothing_more(0.3))
        client.send(whole[7:])
        self.assertEqual(client.receive(2), reply(2))
        client.send(zrvq.packet(9) + zrvq.packet(zrvq.STATUS))
        self.assertEqual(client.receive(4), NO_SUCH_COMMAND + reply(2))
        # A bad start is dropped with its 12 bytes and reading goes on.
        client.send(b"ZRVX" + whole[4:] + zrvq.packet(13))
        self.assertEqual(client.receive(2), NO_SUCH_COMMAND)
        self.assertTrue(client.nothing_more())

        # A second companion replaces the first, whose socket is closed.
        second = self.connect()
        self.assertTrue(client.closed_by_server())
        self.assertEqual(second.status(), (2, None, None, None))

        # A length the channel has no room for is answered 101 and ends the connection.
        second.send(zrvq.packet(zrvq.STATUS, length=1025) + zrvq.packet(zrvq.ALLOW_EXIT))
        self.assertEqual(second.receive(2), NO_SUCH_COMMAND)
        self.assertTrue(second.closed_by_server())
        third = self.connect()
        third.send(zrvq.packet(zrvq.STATUS, length=-1))
        self.assertEqual(third.receive(2), NO_SUCH_COMMAND)
        self.assertTrue(third.closed_by_server())
        self.assertEqual(self.connect().status(), (2, None, None, None))
        # No dialog was raised by any of it.
        self.errors.seek(0)
        self.assertNotIn("dialog:", self.errors.read())

    def test_worklist_runs_status_cleaning_pause_and_abort(self):
        client = self.connect()
        lists = worklist(os.path.join(self.folder, "plate.xml"),
                         '<Well row="1" col="2" eventsToAcquire="300"/><Well col="3" eventsToAcquire="300"/>')
        self.assertEqual(client.load_worklist(lists), 0)

        # A folder that does not exist is refused before anything starts: no working copy is begun.
        self.assertEqual(client.run_worklist("PLATE-0", os.path.join(self.folder, "none", "x.fcs")), 5)
        samples = os.path.join(self.folder, "root", "Samples")
        self.assertEqual([n for n in os.listdir(samples) if n.upper().endswith(".FCS")] if os.path.isdir(samples)
                         else [], [])

        # The path's trailing backslash goes and ".FCS" is appended.
        runs = os.path.join(self.folder, "runs")
        os.makedirs(runs)
        self.assertEqual(client.run_worklist("PLATE-1", (runs + "/first\\").replace("/", "\\")), 0)
        self.wait_for_status(client, bytes.fromhex("00 00 00 00 0f 00"))
        # While it runs.
        for number, code in ((zrvq.RUN_WORKLIST, 7), (zrvq.ALLOW_EXIT, 2), (zrvq.ALLOW_EXIT_12, 2),
                             (zrvq.EJECT_TRAY, 3), (zrvq.LOAD_TRAY, 3), (zrvq.BACKFLUSH, 2),
                             (zrvq.QUICK_CLEAN, 2), (zrvq.LOAD_WORKLIST, 4)):
            data = zrvq.text("x") + zrvq.text(runs + "/other") if number == zrvq.RUN_WORKLIST else b""
            self.assertEqual(client.command(number, data), code, number)
        self.wait_for_status(client, bytes.fromhex("00 00 00 01 04 00"))
        self.wait_for_status(client, bytes.fromhex("00 00 01 00 00 00"))
        self.assertTrue(os.path.exists(os.path.join(runs, "first.FCS")))
        self.assertTrue(os.path.exists(os.path.join(runs, "first.csv")))
        # The result table is made through a private temporary file, yet gets a new file's usual permissions.
        umask = os.umask(0o022)
        os.umask(umask)
        self.assertEqual(os.stat(os.path.join(runs, "first.csv")).st_mode & 0o777, 0o666 & ~umask)
        self.assertFalse(os.path.exists(os.path.join(runs, "other.FCS")))
        self.assertEqual(client.command(zrvq.ABORT_WORKLIST), 3)
        self.assertEqual(client.command(zrvq.PAUSE_WORKLIST), 4)

        # Quick clean and backflush, each refusing the other and the tray and run commands while it runs.
        self.assertEqual(client.command(zrvq.QUICK_CLEAN), 0)
        self.assertEqual(client.command(zrvq.BACKFLUSH), 3)
        self.assertEqual(client.command(zrvq.QUICK_CLEAN), 4)
        self.assertEqual(client.command(zrvq.ALLOW_EXIT), 3)
        self.assertEqual(client.command(zrvq.ALLOW_EXIT_12), 4)
        self.wait_for_reply(client, zrvq.ALLOW_EXIT, 0)
        self.assertEqual(client.command(zrvq.BACKFLUSH), 0)
        self.assertEqual(client.command(zrvq.QUICK_CLEAN), 3)
        self.assertEqual(client.command(zrvq.BACKFLUSH), 4)
        self.assertEqual(client.command(zrvq.EJECT_TRAY), 4)
        self.assertEqual(client.command(zrvq.RUN_WORKLIST, zrvq.text("x") + zrvq.text(runs + "/other")), 8)
        self.wait_for_reply(client, zrvq.ALLOW_EXIT_12, 0)

        # A second run, whose path keeps its own suffix: paused, then aborted.
        self.assertEqual(client.run_worklist("PLATE-2", os.path.join(runs, "second.fcs")), 0)
        self.wait_for_status(client, bytes.fromhex("00 00 00 00 0f 00"))
        self.pause(client)
        self.assertEqual(client.command(zrvq.PAUSE_WORKLIST), 3)
        self.assertEqual(client.command(zrvq.ABORT_WORKLIST), 0)
        self.assertEqual(client.status(), (0, 2, 0, 0))
        # A session that got no sample leaves no file: neither its FCS file nor an empty result CSV.
        self.assertEqual(sorted(n for n in os.listdir(runs) if n.startswith("second")), [])
        # The abort sends the tray out; the companion brings it back.
        self.assertEqual(client.command(zrvq.EJECT_TRAY, timeout=LONG), 0)
        self.assertEqual(client.command(zrvq.LOAD_TRAY, timeout=LONG), 0)
        self.assertEqual(client.status(), (0, 2, 0, 0))
        self.assertTrue(client.nothing_more())


    def test_a_worklist_of_a_tube_and_a_well_adjusts_then_acquires_both(self):
        # The worklist adjusts at its well A1 first. In link mode nothing ends the adjustment early (the
        # next-step action is hidden), so it takes its whole step: 600 s of instrument time, 4 s here.
        client = self.connect()
        lists = worklist(os.path.join(self.folder, "mixed.xml"),
                         '<Well col="3" eventsToAcquire="100" timeToAcquire="5"/>'
                         '<Well row="1" col="2" eventsToAcquire="100" timeToAcquire="5"/>', adjust="A1")
        self.assertEqual(client.load_worklist(lists), 0)
        runs = os.path.join(self.folder, "runs")
        os.makedirs(runs)
        self.assertEqual(client.run_worklist("PLATE-M", os.path.join(runs, "mixed.fcs")), 0)
        seen = self.wait_for_status(client, bytes.fromhex("00 00 01 00 00 00"), timeout=3 * LONG)
        adjusting, tube, well = (bytes.fromhex(h) for h in ("00 00 00 00 01 00", "00 00 00 01 04 00",
                                                             "00 00 00 00 0f 00"))
        for answer in (adjusting, tube, well):
            self.assertIn(answer, seen, [s.hex(" ") for s in seen])
        self.assertLess(seen.index(adjusting), seen.index(tube))
        self.assertLess(seen.index(tube), seen.index(well))
        with open(os.path.join(runs, "mixed.fcs"), "rb") as handle:
            stored = fcs_reader.read_fcs(handle.read())
        self.assertTrue(stored["valid"], stored["errors"])
        self.assertEqual([(ds["keywords"]["$WELLID"], ds["tot"]) for ds in stored["datasets"]],
                         [("T04", 100), ("B03", 100)])
        # The result table is written in the instrument's code page ("µL" in its headings).
        with open(os.path.join(runs, "mixed.csv"), encoding="latin-1", newline="") as handle:
            rows = [line.split(",") for line in handle.read().splitlines()]
        self.assertEqual([r[1].strip() for r in rows if len(r) > 2 and r[1].strip() in ("T04", "B03")],
                         ["T04", "B03"])

        # Paused while it adjusts: the sequencer takes the pause once the adjustment's step has ended, so it
        # reads as paused only then (the pause helper asks again until it does). Aborted before its first
        # sample, the run leaves no file.
        self.assertEqual(client.run_worklist("PLATE-N", os.path.join(runs, "paused.fcs")), 0)
        self.wait_for_status(client, adjusting)
        self.pause(client)
        self.assertEqual(client.command(zrvq.ABORT_WORKLIST), 0)
        self.assertEqual(client.status(), (0, 2, 0, 0))
        self.assertEqual(sorted(n for n in os.listdir(runs) if n.startswith("paused")), [])


@unittest.skipUnless(QUORLA, "QUORLA names the main program")
class RealProgramLinkChannel(LinkChannel):
    """The same commands to the main program itself in link mode (build/main/Quorla -demo -ZarvoLink) on the
    simulated plate, whose waits run TIME_SCALE times faster (ZARVO_SIM_TIME_SCALE), as a companion drives it."""

    def host_command(self):
        return [QUORLA, "-demo", "-ZarvoLink"]

    def host_environment(self, env):
        return dict(env, ZARVO_SIM_TIME_SCALE=TIME_SCALE,
                    ZARVO_IPC_NAMESPACE="reallinkchannel%d_" % os.getpid())


class PacketForm(unittest.TestCase):
    def test_packets_are_little_endian_and_carry_the_spare_bytes(self):
        self.assertEqual(zrvq.packet(7).hex(" "), "5a 52 56 51 00 00 00 00 00 00 07 00")
        self.assertEqual(zrvq.packet(5, b"ab\0", spare=b"\1\2\3\4").hex(" "),
                         "5a 52 56 51 03 00 01 02 03 04 05 00 61 62 00")
        self.assertEqual(zrvq.packet(1, length=-2)[4:6], b"\xfe\xff")


class LinkSettingsRight(LinkHost):
    """A worklist's settings file overrides the instrument's settings only where the role may do so."""
    barred = True

    def prepare_root(self, root):
        rights = os.path.join(root, "AccessRights")
        os.makedirs(rights)
        open(os.path.join(rights, "Operator.txt"), "w").close()
        with open(os.path.join(rights, "AccessRights.ini"), "w") as ini:
            ini.write("[Operator]\nDisable_Acquisition_Settings_Override=%s\n" % ("true" if self.barred else "false"))

    def test_the_worklists_settings_file_is_read_only_with_the_right(self):
        # Not a settings file: reading it tells so, which shows that it was read.
        settings = os.path.join(self.folder, "not-settings.zst")
        with open(settings, "w") as out:
            out.write("plain text\n")
        lists = os.path.join(self.folder, "plate.xml")
        with open(lists, "w") as out:
            out.write('<?xml version="1.0" encoding="utf-8" ?>\n<TrovlaneInfo docVersion="11"><WorkList>'
                      '<Tray maxRow="8" maxCol="12" maxTube="16"><Well col="2" eventsToAcquire="100"/></Tray>'
                      '</WorkList><ZarvoLink adjustSettingWell="B3" settingsFile="%s"/></TrovlaneInfo>\n' % settings)
        client = self.connect()
        self.assertEqual(client.load_worklist(lists), 0)
        runs = os.path.join(self.folder, "runs")
        os.makedirs(runs)
        self.assertEqual(client.run_worklist("PLATE-R", os.path.join(runs, "r.fcs")), 0)
        self.wait_for_status(client, bytes.fromhex("00 00 01 00 00 00"))
        self.errors.seek(0)
        read = "Sorry, this settings file does not appear" in self.errors.read()
        self.assertEqual(read, not self.barred)


class LinkSettingsAllowed(LinkSettingsRight):
    barred = False




@unittest.skipUnless(QUORLA, "QUORLA names the main program")
class RealProgramLinkStart(unittest.TestCase):
    """The main program in link mode says "Quorla Ready" only once its server listens; a start that cannot serve
    the link (a socket path too long, another Quorla serving it) says why on standard error and ends non-zero,
    leaving the one that serves as it was."""

    def start(self, folder, tmpdir):
        env = dict(os.environ, TMPDIR=tmpdir, ZARVO_ROOT=os.path.join(folder, "root"), QT_QPA_PLATFORM="offscreen",
                   ZARVO_IPC_NAMESPACE="reallink%d_" % os.getpid())
        env.pop("ZARVO_SIM_PLATE", None)
        os.makedirs(env["ZARVO_ROOT"], exist_ok=True)
        return subprocess.Popen([QUORLA, "-demo", "-ZarvoLink"], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                env=env)

    def test_a_socket_path_too_long_is_told_and_ends_the_start(self):
        folder = tempfile.mkdtemp(prefix="zrvq-")
        self.addCleanup(shutil.rmtree, folder, True)
        tmpdir = os.path.join(folder, "t" * (121 - len(folder) - 1))
        os.makedirs(tmpdir)
        program = self.start(folder, tmpdir)
        out, err = program.communicate(timeout=120)
        self.assertEqual(program.returncode, 1, err)
        self.assertNotIn(b"Quorla Ready", out)
        self.assertIn(b"longer than the 107 bytes a local socket's path may have", err)

    def test_a_second_start_says_so_and_the_first_goes_on_serving(self):
        folder = tempfile.mkdtemp(prefix="zrvq-")
        self.addCleanup(shutil.rmtree, folder, True)
        first = self.start(folder, folder)
        try:
            got = b""
            deadline = time.monotonic() + 60
            while b"Quorla Ready" not in got and time.monotonic() < deadline:
                ready, _, _ = select.select([first.stdout], [], [], 0.2)
                if ready:
                    chunk = os.read(first.stdout.fileno(), 64)
                    if not chunk:
                        break
                    got += chunk
            self.assertIn(b"Quorla Ready", got)
            second = self.start(folder, folder)
            out, err = second.communicate(timeout=60)
            self.assertEqual(second.returncode, 1, err)
            self.assertNotIn(b"Quorla Ready", out)
            self.assertIn(b"Quorla is already running", err)
            # The first one's socket still answers.
            path = os.path.join(os.path.realpath(folder), "QuorlaApplication")
            with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as probe:
                probe.settimeout(10)
                probe.connect(path)
        finally:
            first.terminate()
            try:
                first.wait(30)
            except subprocess.TimeoutExpired:
                first.kill()
                first.wait()
            release_shared_memory(first.pid)


class ClientWithoutHostTest(unittest.TestCase):
    """With no program listening, the client run as a program says so and fails, as a person runs it."""

    def test_no_listener_is_a_message_and_exit_1(self):
        with tempfile.TemporaryDirectory() as folder:
            done = subprocess.run([CLIENT, "status"], capture_output=True, text=True, timeout=60,
                                  env=dict(os.environ, TMPDIR=folder))
        self.assertEqual(done.returncode, 1, done.stderr)
        self.assertNotIn("Traceback", done.stderr)
        self.assertIn("no program answers on %s" % os.path.join(os.path.realpath(folder), "QuorlaApplication"),
                      done.stderr)


if __name__ == "__main__":
    unittest.main()
