#!/usr/bin/env python3
"""The plate's clean and rinse walks expanded from their shapes into the transcript the legacy trace tool
prints (zarvo_protocol_trace_legacy with "builtin clean-tivan96" or "builtin rinse-tivan96"): on the first
tick the host's start-quick-clean call-back; then per move a starting state (flow rate, prepare, start; once
the step before has had its time) and a waiting state that, until its step's time has passed, reads the run
driver's status every tick while the move's bit is set, then aborts the move; the last state, once the step before
has had its time, aborts the run driver and ends with the quick-clean-complete call-back.

The run driver is the trace tool's stand-in: a move's bit held for PUMP ms (0: until the abort). Written from
the shapes and the step tables, not from the library.

    fluidics_walk.py clean|rinse PUMP_MS          prints the transcript
    fluidics_walk.py clean|rinse PUMP_MS TRACE    compares it with a trace file; exit 1 and the first difference
"""

import sys

from walk_compare import Transcript, compare

IDLE, BACKFLUSH, CAPILLARY, WASTE = 0x01, 0x02, 0x04, 0x08
MOVES = {"waste": (500, "PrepareForWaste", "StartWaste", WASTE),
         "capillary": (20, "PrepareForCapillaryRun", "StartCapillaryRun", CAPILLARY),
         "backflush": (200, "PrepareForBackFlush", "StartBackFlush", BACKFLUSH)}

# Step n at n - 1: description and allotted time; the moves in order.
WALKS = {
    "clean": ([("", 0), ("Waste Cycle", 10000), ("End of Waste Cycle", 1000), ("First Cleaning...", 120000),
               ("Next Cleaning Step...", 1000), ("First Backflush...", 5000), ("First Backflush Complete", 1000),
               ("Second Cleaning...", 20000), ("Next Cleaning Step...", 1000), ("Second Backflush...", 5000),
               ("Second Backflush Complete", 1000), ("Third Cleaning...", 20000), ("Next Cleaning Step...", 1000),
               ("Third Backflush...", 5000), ("Third Backflush Complete", 1000), ("Waste Cycle...", 10000),
               ("Waste Cycle Complete", 1000), ("Cleaning Complete", 100)],
              ["waste", "capillary", "backflush", "capillary", "backflush", "capillary", "backflush", "waste"]),
    "rinse": ([("", 0), ("First Rinse...", 120000), ("First Rinse Complete", 1000), ("Waste Cycle...", 10000),
               ("Waste Cycle Complete", 1000), ("Second Rinse...", 120000), ("Second Rinse Complete", 1000),
               ("Waste Cycle...", 10000), ("Waste Cycle Complete", 1000), ("Cleaning Complete", 100)],
              ["capillary", "waste", "capillary", "waste"]),
}


class Walk:
    def __init__(self, name, pump):
        self.steps, self.moves = WALKS[name]
        assert len(self.steps) == 2 * len(self.moves) + 2
        self.pump, self.out = pump, []
        self.state, self.shown, self.since, self.now = 0, 0, 0, 0
        self.word, self.started = IDLE, 0
        self.running = True

    def call(self, name, argument=""):
        self.out.append("  %s(%s) = 0" % (name, argument))

    def show(self, step):
        self.shown, self.since = step, self.now

    def had_its_time(self):
        return self.now - self.since >= self.steps[self.shown - 1][1]

    def tick(self):
        if self.word != IDLE and self.pump > 0 and self.now - self.started >= self.pump:
            self.word = IDLE
        if self.state == 0:
            self.state = 1
        last = len(self.steps)
        if self.state == 1:
            self.show(1)
            self.out.append("  call-back StartQuickClean")
            self.state = 2
        elif self.state == last:
            if not self.had_its_time():
                return
            self.call("Abort")
            self.word = IDLE
            self.out.append("  call-back QuickCleanComplete")
            self.state = self.shown = 0
            self.running = False
        elif self.state % 2 == 0:
            if not self.had_its_time():
                return
            rate, prepare, start, bit = MOVES[self.moves[self.state // 2 - 1]]
            self.show(self.state)
            self.call("SetFlowRate", str(rate))
            self.call(prepare)
            self.call(start)
            self.word, self.started = bit, self.now
            self.state += 1
        else:
            # The step's time is looked at first: once it has passed, the status is not read.
            if not self.had_its_time():
                bit = MOVES[self.moves[self.state // 2 - 1]][3]
                self.out.append("  GetStatus() = 0, 0x%02x" % self.word)
                if self.word & bit:
                    return
            self.show(self.state)
            self.call("Abort")
            self.word = IDLE
            self.state += 1


def transcript(name, pump):
    walk = Walk(name, pump)
    out = Transcript()
    while walk.running:
        walk.now += 100
        walk.out = []
        walk.tick()
        description = walk.steps[walk.shown - 1][0] if walk.shown else ""
        out.tick(walk.now, walk.state, walk.shown, description, walk.out)
    return out.finish()


def main(argv):
    if len(argv) not in (3, 4) or argv[1] not in WALKS:
        sys.stderr.write(__doc__)
        return 2
    expected = transcript(argv[1], int(argv[2]))
    if len(argv) == 3:
        print("\n".join(expected))
        return 0
    return compare(expected, argv[3])


if __name__ == "__main__":
    sys.exit(main(sys.argv))
