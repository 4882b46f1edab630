"""A transcript expanded from a walk against the trace tool's: the first differing line, or the length."""


def compare(expected, path):
    """0 when the trace file at path holds exactly the expected lines, else 1; says which."""
    with open(path) as f:
        actual = f.read().splitlines()
    for n, (a, e) in enumerate(zip(actual, expected), 1):
        if a != e:
            print("line %d differs:\n  trace:    %s\n  expected: %s" % (n, a, e))
            return 1
    if len(actual) != len(expected):
        print("the trace has %d lines, the walk %d" % (len(actual), len(expected)))
        return 1
    print("the trace is the walk's: %d lines" % len(expected))
    return 0


class Transcript:
    """The trace tool's transcript as a walk makes it tick by tick: a tick is written (its time, the service
    state, the shown step and its description, the tick's result, then its lines) when it has lines, moves or
    fails; a run of ticks that repeat the lines before in the same state is written as one line."""

    def __init__(self):
        self.lines = ["run 1", "  OnStart = 0"]
        self.last, self.last_tick, self.repeats, self.repeat_ms = None, [], 0, 0

    def flush(self):
        if self.repeats:
            self.lines.append("%8d ms  the same for %d more ticks" % (self.repeat_ms, self.repeats))
        self.repeats = 0

    def tick(self, ms, state, shown, description, out, result=0):
        now = (state, shown, description)
        moved = now != self.last
        if not moved and result == 0 and out and out == self.last_tick:
            self.repeats += 1
            self.repeat_ms = ms
        elif out or moved or result:
            self.flush()
            self.last_tick = list(out)
            self.lines.append('%8d ms  pending %d  shown %d  "%s"  tick %d' % (ms, state, shown, description, result))
            self.lines.extend(out)
        else:
            self.flush()
            self.last_tick = []
        self.last = now

    def finish(self):
        self.flush()
        self.lines.append("  status 0")
        return self.lines
