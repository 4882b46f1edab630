#!/usr/bin/env python3
"""The end-of-session cleaning walk expanded from its procedure's state table into the transcript the legacy
trace tool prints (zarvo_protocol_trace_legacy with "builtin end-of-session"): per tick the service state
("pending"), the shown step and its description, the driver calls, the log entries and the call-backs.

The stand-ins are the trace tool's: a tray that finishes every command at once (ready; out after an eject, so
the first position read finds it home), a run driver whose moves hold their flag for PUMP ms (0: for ever),
both prompts confirmed. Written from the procedure's tables, not from the library.

    eos_walk.py PUMP_MS            prints the transcript
    eos_walk.py PUMP_MS TRACE      compares it with a trace file; exit 1 and the first difference otherwise
"""

import sys

from walk_compare import Transcript, compare

# Steps: description and allotted time, step n at n - 1.
STEPS = [("Ready to Start End of Session Cleaning", 0)] * 3 + [
    ("Cleaning Mixer", 15000), ("Cleaning Mixer", 15000), ("Rinsing Mixer", 15000), ("Rinsing Mixer", 15000),
    ("Drying mixer", 15000), ("Drying mixer", 15000), ("Resetting Pump", 10000), ("Pump Reset", 1000),
    ("Waste Cycle", 10000), ("End of Waste", 1000), ("Moving Tray", 0), ("Moving Tray", 0),
    ("Cleaning Pump", 10000), ("End of Cleaning Pump", 1000), ("Waste Cycle", 10000), ("End of Waste", 1000),
    ("End of Waste", 0), ("Moving Tray", 0), ("Moving Tray", 0), ("1st Flush Capillary Cycle", 10000),
    ("End of Flush Capillary Cycle", 1000), ("1st Backflush", 5000), ("End of Backflush", 1000),
    ("2nd Flush Capillary Cycle", 10000), ("End of Flush Capillary Cycle", 1000), ("2nd  Backflush", 5000),
    ("End of Backflush", 1000), ("3rd Flush Capillary Cycle", 10000), ("End of Flush Capillary Cycle", 1000),
    ("3rd  Backflush", 5000), ("End of Backflush", 1000), ("Moving Tray", 0), ("Moving Tray", 0),
    ("Cleaning Capillary", 120000), ("End of Capillary Cleaning", 1000), ("Backflush", 5000),
    ("End of Backflush", 1000), ("Waste Cycle", 10000), ("End of Waste", 1000), ("Moving Tray", 0),
    ("Start Rinsing Cycles", 0), ("Start Rinsing Cycles", 0), ("Rinsing Pump", 10000),
    ("End of Rinsing Pump", 1000), ("Waste Cycle", 10000), ("End of Waste", 0), ("End of Waste", 1000),
    ("Moving Tray", 0), ("Moving Tray", 0), ("1st Rinse Capillary Cycle", 10000),
    ("End of Rinse Capillary Cycle", 1000), ("1st  Backflush", 5000), ("End of Backflush", 1000),
    ("2nd Rinse Capillary Cycle", 10000), ("End of Rinse Capillary Cycle", 1000), ("2nd  Backflush", 5000),
    ("End of Backflush", 1000), ("3rd Rinse Capillary Cycle", 10000), ("End of Rinse Capillary Cycle", 1000),
    ("3rd  Backflush", 5000), ("End of Backflush", 1000)] + [("Moving Tray", 0)] * 4 + [
    ("Rinsing Capillary", 120000), ("End of Capillary Rinsing", 1000), ("Waste Cycle", 10000),
    ("End of Waste", 1000), ("Rinsing Capillary", 120000), ("End of Capillary Rinsing", 1000),
    ("Waste Cycle", 10000), ("End of Waste", 1000), ("End of Session Completed", 0),
    ("End of Session Completed", 0)]
assert len(STEPS) == 78

PROMPT1 = ("Screw the vial cap at the back of the instrument to a vial filled with cleaning solution. Place "
           "cleaning solution in tubes w1 and w4, DI water in tubes w2, w5, and T10, and empty tubes in w3 and w6.")
PROMPT2 = (" Remove the vial of cleaning solution. Discard any unused cleaning solution and rinse both the vial "
           "and the tubing under the screw cap. Fill the vial with dH20 and replace the screw cap. Reattach the "
           "vial to the back of the instrument.")

# The state table: state -> (block, parameters). "pause" before a block: the previous step's time first.
T10, W1, W2, W3, W4, W5, W6 = 10, 11, 12, 13, 14, 15, 16
TABLE = {1: ("tray-check",), 2: ("prompt1",), 3: ("tray-ready",), 4: ("load", W4), 5: ("mix", W1), 6: ("load", W5),
         7: ("mix", W2), 8: ("load", W6), 9: ("mix", W3), 10: ("reset-start",), 11: ("reset-end",),
         12: ("waste-first",), 13: ("waste-end",), 14: ("pause-load", W4, "show-before-ready"), 15: ("load-done",),
         16: ("run", 500, True), 17: ("run-end",), 18: ("waste-start",), 19: ("waste-end",), 20: ("cycle", 16),
         21: ("load", W6), 22: ("load-done",), 23: ("run", 500, True), 24: ("run-end",), 25: ("flush-start",),
         26: ("flush-end",), 27: ("pause-run", 500, True), 28: ("run-end",), 29: ("flush-start",),
         30: ("flush-end",), 31: ("pause-run", 500, True), 32: ("run-end",), 33: ("flush-start",),
         34: ("flush-end",), 35: ("pause-load", W4, "keep-clock"), 36: ("load-done",), 37: ("run", 25, True),
         38: ("run-end",), 39: ("flush-start",), 40: ("flush-end",), 41: ("waste-start",), 42: ("waste-end",),
         43: ("pause-load", W5), 44: ("load-done",), 45: ("prompt2",), 46: ("run", 500, True), 47: ("run-end",),
         48: ("waste-start",), 49: ("waste-end",), 50: ("cycle", 46), 51: ("pause-load", W3, "restart-before-ready"),
         52: ("load-done", "show"), 53: ("pause-run", 500, True), 54: ("run-end",), 55: ("flush-start",),
         56: ("flush-end",), 57: ("pause-run", 500, True), 58: ("run-end",), 59: ("flush-start",),
         60: ("flush-end",), 61: ("pause-run", 500, True), 62: ("run-end",), 63: ("flush-start",),
         64: ("flush-end",), 65: ("pause-load", W5), 66: ("load-done", "show"), 67: ("load", T10),
         68: ("load-done", "show"), 69: ("run", 25, False), 70: ("run-end",), 71: ("waste-start",),
         72: ("waste-end",), 73: ("run", 25, False), 74: ("run-end",), 75: ("waste-start",), 76: ("waste-end",),
         77: ("home-unload",), 78: ("completion",)}
assert sorted(TABLE) == list(range(1, 79))

IDLE, BACKFLUSH, CAPILLARY, WASTE, RESET = 0x01, 0x02, 0x04, 0x08, 0x10


class Fluidics:
    """The trace tool's stand-in run driver: a move's flag held for pump ms (0: never cleared but by Abort)."""

    def __init__(self, pump, out):
        self.pump, self.out, self.word, self.start, self.now = pump, out, IDLE, 0, 0

    def advance(self, now):
        self.now = now
        moves = BACKFLUSH | CAPILLARY | WASTE | RESET
        if self.word & moves and self.pump > 0 and now - self.start >= self.pump:
            self.word = IDLE

    def call(self, name, argument=""):
        self.out.append("  %s(%s) = 0" % (name, argument))

    def move(self, name, bit):
        self.call(name)
        self.word = bit
        self.start = self.now

    def status(self):
        self.out.append("  GetStatus() = 0, 0x%02x" % self.word)
        return self.word

    def abort(self):
        self.call("Abort")
        self.word = IDLE


class Walk:
    def __init__(self, pump):
        self.out = []
        self.run = Fluidics(pump, self.out)
        self.state, self.shown, self.clock, self.forced, self.cycle = 0, 1, 0, False, 0
        self.ejected, self.now, self.running = False, 0, True

    def elapsed_over(self):
        # The previous step's time has passed since the clock was restarted (no forcing in these runs).
        return self.now - self.clock >= STEPS[self.state - 2][1]

    def tray(self, call):
        self.out.append("  tray %s = 0" % call)

    def show(self):
        self.shown = self.state

    def restart(self):
        self.clock = self.now

    def load(self, p, keep_clock=False):
        self.show()
        if not keep_clock:
            self.restart()
        self.out.append("  call-back ShowSlectedWell 0 %d" % p)
        self.tray("SelectLoadTube(%d)" % p)
        self.tray("LoadTube(%d)" % p)

    def run_start(self, rate, valve):
        self.show()
        self.restart()
        self.run.call("SetFlowRate", str(rate))
        self.run.call("SetValveStatus", "open" if valve else "closed")
        self.run.call("PrepareForCapillaryRun")
        self.run.move("StartCapillaryRun", CAPILLARY)

    def move_end(self, bit, close_valve=False):
        word = self.run.status()
        if word & bit and not self.elapsed_over():
            return False
        self.show()
        self.restart()
        self.run.abort()
        if close_valve:
            self.run.call("SetValveStatus", "closed")
        return True

    def tick(self):
        if self.state == 0:
            self.state = 1
        row = TABLE[self.state]
        block, args = row[0], row[1:]
        advance = True
        if block == "tray-check":
            self.show()
            self.restart()
            if not self.ejected:  # the stand-in tray starts home: position (0, 0)
                self.tray("EjectTray()")
                self.ejected = True
        elif block == "prompt1":
            # The tray reports it ejected: the operator is asked.
            self.out.append("  call-back EoSCleaningDlg " + PROMPT1)
            self.tray("HomeTray()")
            self.ejected = False
            self.cycle = 0
        elif block in ("tray-ready", "load-done"):
            if block == "load-done" and args:
                self.show()
        elif block == "load":
            self.load(args[0])
        elif block == "mix":
            self.show()
            self.tray("SelectMixTube(%d)" % args[0])
            self.tray("MixTube(%d, 5, 9)" % args[0])
        elif block == "reset-start":
            self.show()
            self.restart()
            self.run.call("SetFlowRate", "500")
            self.run.call("SetValveStatus", "closed")
            self.run.call("PrepareForReset")
            self.run.move("StartReset", RESET)
        elif block == "reset-end":
            word = self.run.status()
            if word & RESET and not self.elapsed_over():
                return 0
            self.show()
            self.restart()
            self.out.append("  log STATUS: " + STEPS[self.state - 1][0])
            self.run.abort()
        elif block == "waste-first":
            if not self.elapsed_over():
                return 0
            self.show()
            self.out.append("  log STATUS: " + STEPS[self.state - 1][0])
            self.run.call("SetFlowRate", "500")
            self.run.call("PrepareForWaste")
            self.restart()
            self.run.move("StartWaste", WASTE)
        elif block == "pause-load":
            if not self.elapsed_over():
                return 0
            # The tray is ready at once: the exceptions' early show and restart come to the same tick.
            self.load(args[0], keep_clock="keep-clock" in args)
        elif block == "run":
            self.run_start(*args)
        elif block == "pause-run":
            if not self.elapsed_over():
                return 0
            self.run_start(*args)
        elif block == "run-end":
            advance = self.move_end(CAPILLARY, close_valve=True)
        elif block == "flush-start":
            if not self.elapsed_over():
                return 0
            self.show()
            self.restart()
            self.run.call("SetFlowRate", "200")
            self.run.call("PrepareForBackFlush")
            self.run.move("StartBackFlush", BACKFLUSH)
        elif block == "flush-end":
            advance = self.move_end(BACKFLUSH)
        elif block == "waste-start":
            if not self.elapsed_over():
                return 0
            self.show()
            self.restart()
            self.run.call("SetFlowRate", "500")
            self.run.call("PrepareForWaste")
            self.run.move("StartWaste", WASTE)
        elif block == "waste-end":
            advance = self.move_end(WASTE)
        elif block == "cycle":
            if not self.elapsed_over():
                return 0
            self.show()
            self.restart()
            self.cycle += 1
            if self.cycle < 13:
                self.state = args[0]
                return 0
            self.cycle = 0
        elif block == "prompt2":
            self.show()
            self.out.append("  call-back EoSCleaningDlg " + PROMPT2)
        elif block == "home-unload":
            if not self.elapsed_over():
                return 0
            self.show()
            self.tray("HomeTray()")
            self.tray("UnloadTray()")
        elif block == "completion":
            self.show()
            self.out.append("  call-back CheckSequencerProtocolComplete")
            self.state, self.shown, self.running = 0, 0, False
            return 0
        if advance:
            self.state += 1
        return 0


def transcript(pump, limit=2000000):
    walk = Walk(pump)
    out = Transcript()
    while walk.running and walk.now <= limit:
        walk.now += 100
        walk.out.clear()
        walk.run.advance(walk.now)
        result = walk.tick()
        description = STEPS[walk.shown - 1][0] if walk.shown else ""
        out.tick(walk.now, walk.state, walk.shown, description, list(walk.out), result)
    return out.finish()


def main(argv):
    if len(argv) not in (2, 3):
        sys.stderr.write(__doc__)
        return 2
    expected = transcript(int(argv[1]))
    if len(argv) == 2:
        print("\n".join(expected))
        return 0
    return compare(expected, argv[2])


if __name__ == "__main__":
    sys.exit(main(sys.argv))
