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
