"""The count one engine of each library generation makes at a tenth of the warning limit (500 particles/uL),
at half of it and at the limit, through the harness on a generated recording: events against the generated
cells in the frames the sample read. The loss is the Poisson expectation exp(-rate * tau) for the merge
window docs/simulators.md gives for the instrument, within 2 points; at the limit the plate instruments
count within 5 % of the cells. The blue and early instruments' slower sampling keeps them from that: they
count within 5 % at the concentration docs/simulators.md gives for them, and hold the Poisson expectation
at the limit. The programs' own concentration line is the events over the volume the sample drew.

ZARVO_RUN, ZARVO_RAWGEN and the builds' variables name what runs; a build that is not named is skipped.
"""

import os
import re
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import count_truth  # noqa: E402

RUN = os.environ.get("ZARVO_RUN")
RAWGEN = os.environ.get("ZARVO_RAWGEN")
# Generation, build variable, instrument, harness options of the build.
ENGINES = [
    ("2011", "ZARVO_DREVANE_LIB", "plate", []),
    ("older", "ZARVO_KELVARA_LIB", "plate", ["--dsp-fw", "700"]),
    ("blue", "ZARVO_FERROWIN_LIB", "blue", []),
    ("early", "ZARVO_BRASTEL_LIB", "early-plate", []),
]
FRACTIONS = (0.1, 0.5, 1.0)


@unittest.skipUnless(RUN and RAWGEN, "ZARVO_RUN and ZARVO_RAWGEN name the harness and the generator")
class CountAccuracy(unittest.TestCase):
    def count(self, library, instrument, extra, concentration):
        rate = concentration * count_truth.FLOW
        with tempfile.TemporaryDirectory() as folder:
            events, cells, volume, seconds, out = count_truth.measure(RUN, RAWGEN, library, instrument, rate, folder,
                                                                     extra)
        line = re.findall(r"concentration of sample \d+: ([\d.]+) particles", out)[-1]
        self.assertAlmostEqual(float(line), events / volume, delta=0.01)
        # The volume is the flow over the time the sample read.
        self.assertAlmostEqual(volume / seconds, count_truth.FLOW, delta=0.02 * count_truth.FLOW)
        return events / cells

    def test_counts_follow_the_cells_up_to_the_limit(self):
        for generation, variable, instrument, extra in ENGINES:
            library = os.environ.get(variable)
            if not library:
                continue
            spec = count_truth.INSTRUMENTS[instrument]
            concentrations = [f * count_truth.LIMIT for f in FRACTIONS]
            if spec["five"] < count_truth.LIMIT:
                concentrations.append(spec["five"])
            for concentration in concentrations:
                with self.subTest(generation=generation, concentration=concentration):
                    ratio = self.count(library, instrument, extra, concentration)
                    poisson = count_truth.expected(instrument, concentration * count_truth.FLOW)
                    self.assertAlmostEqual(1 - ratio, 1 - poisson, delta=0.02,
                                           msg="events/cells %.4f, Poisson %.4f" % (ratio, poisson))
                    if concentration == count_truth.LIMIT and spec["five"] >= count_truth.LIMIT:
                        self.assertGreaterEqual(ratio, 0.95)
                    if concentration == spec["five"]:
                        self.assertGreaterEqual(ratio, 0.95 - 0.005)


if __name__ == "__main__":
    unittest.main()
