"""FCS 3.0 files of 32-bit float data sets for the tool tests, written from the FCS 3.0 standard."""

import numpy as np


def write_fcs(path, names, runs, extra=(), per_run=None, next_width=None, par_range="262144"):
    """One data set per run (events row by row), chained by $NEXTDATA; extra keyword pairs go in each,
    per_run[i]'s pairs only in run i's. next_width=10 writes $NEXTDATA right-aligned in ten characters, as
    the legacy session writer does (else twelve zero-padded digits); par_range is every $PnR."""
    next_format = "%%%dd" % next_width if next_width else "%012d"
    blobs = []
    for index, events in enumerate(runs):
        data = np.asarray(events, dtype="<f4").tobytes()
        pairs = [("$BYTEORD", "1,2,3,4"), ("$DATATYPE", "F"), ("$MODE", "L"), ("$PAR", str(len(names))),
                 ("$TOT", str(len(events))), ("$BEGINSTEXT", "0"), ("$ENDSTEXT", "0"),
                 ("$BEGINANALYSIS", "0"), ("$ENDANALYSIS", "0")] + list(extra)
        if per_run:
            pairs += list(per_run[index])
        for i, name in enumerate(names):
            pairs += [("$P%dB" % (i + 1), "32"), ("$P%dE" % (i + 1), "0,0"), ("$P%dN" % (i + 1), name),
                      ("$P%dR" % (i + 1), par_range)]

        def text(begin, end, nxt, pairs=pairs):
            body = "".join("/%s/%s" % kv for kv in pairs + [("$BEGINDATA", "%012d" % begin),
                                                           ("$ENDDATA", "%012d" % end),
                                                           ("$NEXTDATA", next_format % nxt)])
            return (body + "/").encode("latin-1")

        length = len(text(0, 0, 0))
        blobs.append((text, length, 58 + length, 58 + length + len(data) - 1, data))
    out = bytearray()
    for index, (text, length, begin, end, data) in enumerate(blobs):
        nxt = begin + len(data) if index + 1 < len(blobs) else 0
        header = b"FCS3.0    " + b"".join(b"%8d" % v for v in (58, 58 + length - 1, begin, end, 0, 0))
        out += header + text(begin, end, nxt) + data
    with open(path, "wb") as handle:
        handle.write(out)
