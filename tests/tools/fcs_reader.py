#!/usr/bin/env python3
"""Independent FCS 2.0/3.0/3.1 reader used by the tests to check what the suite writes.

Written from the public FCS standard with the Python standard library only; it shares no code with the
suite's own reader. It walks the $NEXTDATA chain, reports each data set's HEADER offsets, TEXT keywords and
DATA extent, checks $TOT x $PAR x bytes against the DATA length and can decode the DATA values.

    fcs_reader.py FILE --json [--values] [--max-events N] [--lenient]

Strict by default: a data set without $BYTEORD, $DATATYPE or $MODE is reported in its problems. With
--lenient those keywords default to 1,2,3,4, F and L (the five-parameter build's settings data sets lack them).

Every offset is checked against the file size before use, so a broken file gives errors, not exceptions.
"""

import argparse
import json
import struct
import sys

HEADER_SIZE = 58
KNOWN_VERSIONS = ("FCS2.0", "FCS3.0", "FCS3.1", "FCS3.2")


class FcsError(Exception):
    pass


def _header_number(field, name, blank_is_zero):
    text = field.decode("ascii", "replace").strip(" ")
    if text == "":
        if blank_is_zero:
            return 0
        raise FcsError("HEADER field %s is blank" % name)
    if not text.isdigit():
        raise FcsError("HEADER field %s is not a number: %r" % (name, text))
    return int(text)


def parse_header(raw):
    """The 58-byte HEADER: version and the six offsets (relative to the data set's first byte)."""
    if len(raw) < HEADER_SIZE:
        raise FcsError("HEADER cut short (%d bytes)" % len(raw))
    version = raw[0:6].decode("latin-1")
    if version not in KNOWN_VERSIONS:
        raise FcsError("not an FCS HEADER: %r" % raw[0:6])
    names = ("text_start", "text_end", "data_start", "data_end", "analysis_start", "analysis_end")
    header = {"version": version}
    for i, name in enumerate(names):
        field = raw[10 + 8 * i:18 + 8 * i]
        header[name] = _header_number(field, name, not name.startswith("text"))
    return header


def _unshielded(value, delim):
    """A value that begins with the delimiter is written behind a blank, which is no part of it."""
    return value[1:] if len(value) > 1 and value[0:1] == b" " and value[1:2] == delim else value


def split_text(segment):
    """Splits a TEXT segment (first byte = delimiter) into (keyword, value) pairs and a list of warnings.

    A doubled delimiter stands for one delimiter character inside a keyword or value. Content after the
    final delimiter (padding) is reported as a warning and ignored.
    """
    if len(segment) < 2:
        raise FcsError("TEXT segment too short")
    delim = segment[0:1]
    words = []
    warnings = []
    current = bytearray()
    i = 1
    n = len(segment)
    closed = True
    while i < n:
        b = segment[i:i + 1]
        if b == delim:
            if i + 1 < n and segment[i + 1:i + 2] == delim and len(current) > 0:
                current += delim
                i += 2
                continue
            words.append(bytes(current))
            current = bytearray()
            closed = True
            i += 1
            continue
        current += b
        closed = False
        i += 1
    if not closed:
        if current.strip(b" \x00\r\n"):
            warnings.append("content after the final delimiter: %r" % bytes(current[:20]))
        else:
            warnings.append("padding after the final delimiter")
    if len(words) % 2:
        warnings.append("keyword without a value: %r" % words[-1][:20])
        words = words[:-1]
    pairs = [(words[k].decode("latin-1"), _unshielded(words[k + 1], delim).decode("latin-1"))
             for k in range(0, len(words), 2)]
    return delim.decode("latin-1"), pairs, warnings


def _keyword_int(keywords, name):
    value = keywords.get(name)
    if value is None:
        return None
    text = value.strip(" ")
    if not text.isdigit():
        return None
    return int(text)


def _choose(header_value, text_value, name, errors):
    if header_value == 0 and text_value is not None:
        return text_value
    if text_value not in (None, 0) and text_value != header_value:
        errors.append("HEADER %s %d disagrees with TEXT %d" % (name, header_value, text_value))
    return header_value


def _bits_per_event(keywords, par, datatype, problems):
    if datatype == "F":
        return 32 * par
    if datatype == "D":
        return 64 * par
    if datatype == "I":
        total = 0
        for n in range(1, par + 1):
            bits = _keyword_int(keywords, "$P%dB" % n)
            if bits is None or bits == 0 or bits % 8:
                problems.append("$P%dB is not a whole number of bytes" % n)
                return None
            total += bits
        return total
    problems.append("data type %r is not checked" % datatype)
    return None


def _byte_order(keywords):
    order = keywords.get("$BYTEORD", "").replace(" ", "")
    if order in ("1,2,3,4", "1,2", "1", "1,2,3,4,5,6,7,8"):
        return "<"
    if order in ("4,3,2,1", "2,1", "8,7,6,5,4,3,2,1"):
        return ">"
    return None


def decode_values(raw, dataset, max_events=None):
    """The DATA values as rows of numbers (integers unmasked, as stored)."""
    kw = dataset["keywords"]
    par = dataset["par"]
    tot = dataset["tot"]
    order = _byte_order(kw)
    if order is None or par is None or tot is None:
        raise FcsError("cannot decode: byte order, $PAR or $TOT unknown")
    datatype = dataset["datatype"]
    if datatype == "F":
        formats = ["f"] * par
    elif datatype == "D":
        formats = ["d"] * par
    elif datatype == "I":
        sizes = {8: "B", 16: "H", 32: "I", 64: "Q"}
        formats = []
        for n in range(1, par + 1):
            bits = _keyword_int(kw, "$P%dB" % n)
            if bits not in sizes:
                raise FcsError("cannot decode $P%dB=%r" % (n, kw.get("$P%dB" % n)))
            formats.append(sizes[bits])
    else:
        raise FcsError("cannot decode data type %r" % datatype)
    row = struct.Struct(order + "".join(formats))
    events = tot if max_events is None else min(tot, max_events)
    start = dataset["offset"] + dataset["data_start"]
    if dataset["data_length"] < row.size * tot:
        raise FcsError("DATA shorter than $TOT events")
    return [list(row.unpack_from(raw, start + e * row.size)) for e in range(events)]


LENIENT_DEFAULTS = (("$BYTEORD", "1,2,3,4"), ("$DATATYPE", "F"), ("$MODE", "L"))


def read_fcs(raw, with_values=False, max_events=None, lenient=False):
    """Reads every data set of the chain. Returns a dict; problems go to its 'errors' and never raise."""
    result = {"size": len(raw), "datasets": [], "errors": [], "warnings": []}
    offset = 0
    seen = set()
    chain_end = 0
    while True:
        if offset in seen:
            result["errors"].append("$NEXTDATA loops back to %d" % offset)
            break
        seen.add(offset)
        try:
            dataset = read_dataset(raw, offset, lenient)
        except FcsError as exc:
            result["errors"].append("data set at %d: %s" % (offset, exc))
            break
        if with_values and dataset["datatype"] in ("F", "D", "I") and dataset["data_length_ok"]:
            try:
                dataset["values"] = decode_values(raw, dataset, max_events)
            except FcsError as exc:
                dataset["problems"].append(str(exc))
        result["datasets"].append(dataset)
        chain_end = max(chain_end, offset + dataset["extent"])
        nextdata = dataset["nextdata"]
        if nextdata is None:
            result["errors"].append("data set at %d has no usable $NEXTDATA" % offset)
            break
        if nextdata == 0:
            break
        following = offset + nextdata
        if following < offset + dataset["extent"]:
            result["errors"].append("$NEXTDATA of data set at %d points back into it or before it" % offset)
            break
        if following + HEADER_SIZE > len(raw):
            result["errors"].append("$NEXTDATA of data set at %d points past the end of the file" % offset)
            break
        offset = following
    result["chain_end"] = chain_end
    result["trailing_bytes"] = len(raw) - chain_end
    result["valid"] = not result["errors"]
    return result


def read_dataset(raw, offset, lenient=False):
    header = parse_header(raw[offset:offset + HEADER_SIZE])
    size = len(raw)
    errors = []
    ts, te = header["text_start"], header["text_end"]
    if ts < HEADER_SIZE or te <= ts:
        raise FcsError("TEXT offsets %d..%d are not a segment after the HEADER" % (ts, te))
    if offset + te >= size:
        raise FcsError("TEXT ends at %d, past the end of the file" % (offset + te))
    delimiter, pairs, warnings = split_text(raw[offset + ts:offset + te + 1])
    keywords = {}
    order = []
    for key, value in pairs:
        upper = key.upper()
        if upper in keywords:
            warnings.append("duplicate keyword %s" % key)
            continue
        keywords[upper] = value
        order.append(key)

    ds = _choose(header["data_start"], _keyword_int(keywords, "$BEGINDATA"), "DATA start", errors)
    de = _choose(header["data_end"], _keyword_int(keywords, "$ENDDATA"), "DATA end", errors)
    as_ = _choose(header["analysis_start"], _keyword_int(keywords, "$BEGINANALYSIS"), "ANALYSIS start", errors)
    ae = _choose(header["analysis_end"], _keyword_int(keywords, "$ENDANALYSIS"), "ANALYSIS end", errors)
    extent = te + 1
    for name, start, end in (("DATA", ds, de), ("ANALYSIS", as_, ae)):
        if start == 0 and end == 0:
            continue
        if start < HEADER_SIZE or end < start - 1:
            errors.append("%s offsets %d..%d are not a segment" % (name, start, end))
            continue
        if end >= start and not (end < ts or start > te):
            errors.append("%s segment %d..%d overlaps the TEXT" % (name, start, end))
        if offset + end >= size:
            errors.append("%s segment ends at %d, past the end of the file" % (name, offset + end))
        extent = max(extent, end + 1)
    if errors:
        raise FcsError("; ".join(errors))

    problems = []
    for key, default in LENIENT_DEFAULTS:
        if key in keywords:
            continue
        if lenient:
            keywords[key] = default
            warnings.append("%s missing, taken as %s" % (key, default))
        else:
            problems.append("%s missing" % key)
    par = _keyword_int(keywords, "$PAR")
    tot = _keyword_int(keywords, "$TOT")
    datatype = keywords.get("$DATATYPE", "").strip(" ").upper()
    data_length = de - ds + 1 if not (ds == 0 and de == 0) else 0
    expected = None
    if par is not None and tot is not None:
        bits = _bits_per_event(keywords, par, datatype, problems)
        if bits is not None:
            expected = tot * bits // 8
    nextdata_text = keywords.get("$NEXTDATA")
    nextdata = None
    if nextdata_text is not None and nextdata_text.strip(" ").isdigit():
        nextdata = int(nextdata_text.strip(" "))
    return {
        "offset": offset,
        "header": header,
        "delimiter": delimiter,
        "keywords": keywords,
        "keyword_order": order,
        "warnings": warnings,
        "data_start": ds,
        "data_end": de,
        "analysis_start": as_,
        "analysis_end": ae,
        "extent": extent,
        "nextdata": nextdata,
        "par": par,
        "tot": tot,
        "datatype": datatype,
        "data_length": data_length,
        "expected_data_length": expected,
        "data_length_ok": expected is not None and expected == data_length,
        "problems": problems,
    }


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("file")
    parser.add_argument("--json", action="store_true", help="print the whole result as JSON")
    parser.add_argument("--values", action="store_true", help="include the decoded DATA values")
    parser.add_argument("--max-events", type=int, default=None, help="decode at most this many events")
    parser.add_argument("--lenient", action="store_true",
                        help="take a missing $BYTEORD, $DATATYPE or $MODE as 1,2,3,4, F and L")
    args = parser.parse_args(argv)
    try:
        with open(args.file, "rb") as handle:
            raw = handle.read()
    except OSError as exc:
        print("cannot read %s: %s" % (args.file, exc), file=sys.stderr)
        return 2
    result = read_fcs(raw, args.values, args.max_events, args.lenient)
    result["file"] = args.file
    if args.json:
        json.dump(result, sys.stdout, ensure_ascii=True)
        sys.stdout.write("\n")
    else:
        for ds in result["datasets"]:
            print("data set at %d: %s, $PAR %s, $TOT %s, DATA %d..%d, length ok %s"
                  % (ds["offset"], ds["header"]["version"], ds["par"], ds["tot"], ds["data_start"],
                     ds["data_end"], ds["data_length_ok"]))
        for error in result["errors"]:
            print("error: %s" % error)
    return 0 if result["valid"] else 1


if __name__ == "__main__":
    sys.exit(main())
