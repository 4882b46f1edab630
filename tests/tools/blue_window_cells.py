"""The cells a blue-laser window's results table showed, as its runner printed them, held against values
recomputed from the events: texts read from "dump NAME" blocks, numbers to the decimals shown,
concentrations in the "0.00e-00" text. Standard library only."""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from drevane_results import concentration_text  # noqa: E402  (the suite's one "0.00e-00" rule)
from runner_dumps import dumps  # noqa: E402


class Mismatch(Exception):
    pass


def shown(lines, names):
    """The text each named label showed at its last dump; a label never dumped is a mismatch."""
    texts = {}
    for name in names:
        found = dumps(lines, name)
        if not found or not found[-1]:
            raise Mismatch("no dump of %s" % name)
        texts[name] = "\t".join(found[-1][0])
    return texts


def expect_text(got, want, what):
    if got != want:
        raise Mismatch("%s: window %r, recomputed %r" % (what, got, want))


def expect_fixed(got, want, decimals, width, what, relative=0.0):
    """A number shown as "%WIDTH.DECIMALSf": that form, and the value within half its last decimal (and
    the single precision of the stored events, and RELATIVE of a rounded input) of the recomputed one."""
    if not re.fullmatch(r" *-?\d+\.\d{%d}" % decimals, got) or len(got) < width:
        raise Mismatch("%s: %r is not %%%d.%df" % (what, got, width, decimals))
    if abs(float(got) - want) > 0.5 * 10 ** -decimals + (1e-6 + relative) * max(1.0, abs(want)):
        raise Mismatch("%s: window %r, recomputed %.6f" % (what, got, want))


def expect_concentration(got, count, volume, rounding, what):
    """Cells/mL = count / volume x 1000 in the "0.00e-00" text; the volume as the CSV printed it, so the
    value may be off by that rounding besides the mantissa's last decimal."""
    if volume <= 0:
        expect_text(got, "0.00e00", what)
        return
    if not re.fullmatch(r"\d\.\d\de-?\d{2,}", got):
        raise Mismatch("%s: %r is not 0.00e-00" % (what, got))
    want = count / volume * 1000.0
    if want == 0:
        expect_text(got, "0.00e00", what)
    elif abs(float(got) - want) > want * (rounding + 0.0051):
        raise Mismatch("%s: window %r, recomputed %s" % (what, got, concentration_text(want)))
