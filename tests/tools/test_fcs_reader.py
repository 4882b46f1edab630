"""Unit tests of the independent FCS reader, on small files built here byte by byte."""

import json
import os
import struct
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fcs_reader  # noqa: E402


def escape(text, delim):
    return text.replace(delim, delim + delim)


def dataset(keywords, data=b"", delim="/", version="FCS3.0", zero_header_data=False, text_offsets=True,
            header_data=None):
    """One data set; $BEGINDATA/$ENDDATA are filled in when text_offsets is set."""
    def text_for(begin, end):
        pairs = list(keywords)
        if text_offsets:
            pairs += [("$BEGINDATA", "%9d" % begin), ("$ENDDATA", "%9d" % end)]
        body = delim + "".join(escape(k, delim) + delim + escape(v, delim) + delim for k, v in pairs)
        return body.encode("latin-1")

    text = text_for(0, 0)
    text_end = 58 + len(text) - 1
    begin, end = (text_end + 1, text_end + len(data)) if data else (0, 0)
    text = text_for(begin, end)
    hb, he = header_data if header_data else ((0, 0) if zero_header_data else (begin, end))
    header = ("%s    %8d%8d%8d%8d%8d%8d" % (version, 58, text_end, hb, he, 0, 0)).encode("ascii")
    return header + text + data


def floats(rows, order="<"):
    return b"".join(struct.pack(order + "%df" % len(r), *r) for r in rows)


def float_keywords(par, tot, nextdata="0", order="1,2,3,4"):
    kw = [("$NEXTDATA", nextdata), ("$BYTEORD", order), ("$DATATYPE", "F"), ("$MODE", "L"),
          ("$PAR", str(par)), ("$TOT", str(tot))]
    for n in range(1, par + 1):
        kw += [("$P%dB" % n, "32"), ("$P%dR" % n, "4096"), ("$P%dN" % n, "P%d" % n)]
    return kw


def chain(parts):
    """Concatenates data sets and sets each $NEXTDATA (written as %10d) to the next one's distance."""
    out = b""
    for i, part in enumerate(parts):
        if i + 1 < len(parts):
            at = part.index(b"$NEXTDATA/") + len(b"$NEXTDATA/")
            part = part[:at] + (b"%10d" % len(part)) + part[at + 10:]
        out += part
    return out


ROWS = [[1.5, 2.5], [3.0, -4.0], [1e6, 0.0]]


class SplitText(unittest.TestCase):
    def test_doubled_delimiters_and_padding(self):
        delim, pairs, warnings = fcs_reader.split_text(b"/$FIL//NAME/a//b/$P4F/561////10 nm/   ")
        self.assertEqual(delim, "/")
        self.assertEqual(pairs, [("$FIL/NAME", "a/b"), ("$P4F", "561//10 nm")])
        self.assertTrue(any("padding" in w for w in warnings))

    def test_other_delimiter_keeps_slashes(self):
        _, pairs, warnings = fcs_reader.split_text(b"\x0c$FIL\x0cruns/a.fcs\x0c$PAR\x0c2\x0c")
        self.assertEqual(pairs, [("$FIL", "runs/a.fcs"), ("$PAR", "2")])
        self.assertEqual(warnings, [])


class ReadFcs(unittest.TestCase):
    def test_float_dataset(self):
        raw = dataset(float_keywords(2, 3), floats(ROWS))
        result = fcs_reader.read_fcs(raw, with_values=True)
        self.assertTrue(result["valid"], result["errors"])
        ds = result["datasets"][0]
        self.assertEqual((ds["par"], ds["tot"], ds["data_length"]), (2, 3, 24))
        self.assertTrue(ds["data_length_ok"])
        self.assertEqual(ds["values"], ROWS)
        self.assertEqual(result["trailing_bytes"], 0)

    def test_missing_byte_order_type_and_mode_default_only_when_lenient(self):
        # A five-parameter settings data set: parameter names and amplification only, no events.
        kw = [("$NEXTDATA", "0"), ("$PAR", "1"), ("$P1S", "Forward//Side"), ("$P1N", "FSC-HLog"),
              ("$P1E", "4.0,1.0")]
        strict = fcs_reader.read_fcs(dataset(kw))
        self.assertTrue(strict["valid"], strict["errors"])
        self.assertEqual(strict["datasets"][0]["problems"],
                         ["$BYTEORD missing", "$DATATYPE missing", "$MODE missing"])
        lenient = fcs_reader.read_fcs(dataset(kw), lenient=True)
        ds = lenient["datasets"][0]
        self.assertEqual(ds["problems"], [])
        self.assertEqual((ds["keywords"]["$BYTEORD"], ds["datatype"], ds["keywords"]["$MODE"]), ("1,2,3,4", "F", "L"))
        # With events the defaults decode the DATA as little-endian floats.
        kw = [k for k in float_keywords(2, 3) if k[0] not in ("$BYTEORD", "$DATATYPE", "$MODE")]
        ds = fcs_reader.read_fcs(dataset(kw, floats(ROWS)), with_values=True, lenient=True)["datasets"][0]
        self.assertEqual(ds["values"], ROWS)

    def test_big_endian_and_lowercase_keywords(self):
        kw = [(k.lower(), v) for k, v in float_keywords(2, 3, order="4,3,2,1")]
        ds = fcs_reader.read_fcs(dataset(kw, floats(ROWS, ">")), with_values=True)["datasets"][0]
        self.assertEqual(ds["values"], ROWS)

    def test_integer_widths_and_fcs20(self):
        kw = [("$NEXTDATA", "0"), ("$BYTEORD", "4,3,2,1"), ("$DATATYPE", "I"), ("$PAR", "2"), ("$TOT", "2"),
              ("$P1B", "16"), ("$P2B", "32"), ("$P1R", "1024"), ("$P2R", "1024")]
        data = struct.pack(">HIHI", 1023, 70000, 5, 6)
        raw = dataset(kw, data, version="FCS2.0", text_offsets=False)
        result = fcs_reader.read_fcs(raw, with_values=True)
        self.assertTrue(result["valid"], result["errors"])
        ds = result["datasets"][0]
        self.assertEqual(ds["expected_data_length"], 12)
        self.assertEqual(ds["values"], [[1023, 70000], [5, 6]])

    def test_data_length_mismatch_is_reported(self):
        ds = fcs_reader.read_fcs(dataset(float_keywords(2, 4), floats(ROWS)))["datasets"][0]
        self.assertFalse(ds["data_length_ok"])
        self.assertEqual((ds["expected_data_length"], ds["data_length"]), (32, 24))

    def test_chain_of_three(self):
        parts = [dataset(float_keywords(2, 3, nextdata="%10d" % 0), floats(ROWS)) for _ in range(3)]
        raw = chain(parts)
        result = fcs_reader.read_fcs(raw)
        self.assertTrue(result["valid"], result["errors"])
        self.assertEqual([d["offset"] for d in result["datasets"]], [0, len(parts[0]), 2 * len(parts[0])])

    def test_header_zero_takes_text_offsets(self):
        raw = dataset(float_keywords(2, 3), floats(ROWS), zero_header_data=True)
        ds = fcs_reader.read_fcs(raw)["datasets"][0]
        self.assertGreater(ds["data_start"], 58)
        self.assertTrue(ds["data_length_ok"])

    def test_broken_files(self):
        good = dataset(float_keywords(2, 3, nextdata="%10d" % 0), floats(ROWS))
        text_end = int(good[18:26])
        cases = {
            "not fcs": b"oi21j08cn\n",
            "short header": good[:30],
            "text past end": good[:18] + b"99999999" + good[26:],
            "data past end": good[:-1],
            "disagreement": dataset(float_keywords(2, 3), floats(ROWS), header_data=(text_end + 2, text_end + 24)),
            "overlap": dataset(float_keywords(2, 3), floats(ROWS), text_offsets=False, header_data=(60, 83)),
            "loop": chain([good, good]).replace(b"%10d" % len(good), b"%10d" % 1, 1),
            "past end link": chain([good, good])[:len(good) + 40],
            "no nextdata": dataset(float_keywords(2, 3)[1:], floats(ROWS)),
        }
        for name, raw in cases.items():
            with self.subTest(name):
                result = fcs_reader.read_fcs(raw)
                self.assertFalse(result["valid"])
                self.assertTrue(result["errors"])


class CommandLine(unittest.TestCase):
    def test_json_output(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "a.fcs")
            with open(path, "wb") as handle:
                handle.write(dataset(float_keywords(2, 3), floats(ROWS)))
            script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fcs_reader.py")
            run = subprocess.run([sys.executable, script, path, "--json", "--values"], capture_output=True,
                                 check=True)
            result = json.loads(run.stdout)
            self.assertEqual(result["datasets"][0]["values"], ROWS)
            bad = os.path.join(folder, "bad.fcs")
            with open(bad, "wb") as handle:
                handle.write(b"nothing")
            self.assertEqual(subprocess.run([sys.executable, script, bad], capture_output=True).returncode, 1)


if __name__ == "__main__":
    unittest.main()
