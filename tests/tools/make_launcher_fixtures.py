#!/usr/bin/python3
"""Settings and data files for the launcher's tests, written from the FCS 3.0 standard.

usage: make_launcher_fixtures.py OUTDIR

Each data set is a HEADER (version, then six 8-byte ASCII offsets: TEXT, DATA and ANALYSIS begin and
end, relative to the data set's first byte), a TEXT segment of delimited keyword/value pairs, a DATA
segment of 32-bit little-endian floats in list mode, and an optional ANALYSIS segment holding the stored
analysis method. $NEXTDATA gives the next data set's offset from this one's first byte.
"""
import os
import struct
import sys

HEADER_SIZE = 58


def method(name=None, version=None):
    attributes = ''
    if name is not None:
        attributes += ' PairedAppName="%s"' % name
    if version is not None:
        attributes += ' PairedAppVersion="%s"' % version
    return ('<?xml version="1.0"?>\n<ZarvoQuorlaMethod version="1">\n'
            ' <analysisMethod name="Assay">\n'
            '  <Template Width="800" Height="600"%s/>\n'
            '  <Regions/>\n'
            ' </analysisMethod>\n</ZarvoQuorlaMethod>\n' % attributes).encode('latin-1')


def text_segment(keywords):
    out = b'/'
    for key, value in keywords:
        out += key.encode('latin-1') + b'/' + value.encode('latin-1') + b'/'
    return out


def data_set(events, parameters, analysis=b'', version=b'FCS3.0', next_data=0):
    """One data set; numbers in TEXT have fixed widths so that its length does not depend on them."""
    data = b''.join(struct.pack('<%df' % len(e), *e) for e in events)

    def keywords(text_length):
        data_begin = HEADER_SIZE + text_length if data else 0
        data_end = data_begin + len(data) - 1 if data else 0
        analysis_begin = HEADER_SIZE + text_length + len(data) if analysis else 0
        analysis_end = analysis_begin + len(analysis) - 1 if analysis else 0
        k = [('$BEGINANALYSIS', '%012d' % analysis_begin), ('$ENDANALYSIS', '%012d' % analysis_end),
             ('$BEGINSTEXT', '0'), ('$ENDSTEXT', '0'),
             ('$BEGINDATA', '%012d' % data_begin), ('$ENDDATA', '%012d' % data_end),
             ('$BYTEORD', '1,2,3,4'), ('$DATATYPE', 'F'), ('$MODE', 'L'),
             ('$NEXTDATA', '%012d' % next_data),
             ('$PAR', str(len(parameters))), ('$TOT', str(len(events)))]
        for i, name in enumerate(parameters, 1):
            k += [('$P%dB' % i, '32'), ('$P%dE' % i, '0,0'), ('$P%dN' % i, name), ('$P%dR' % i, '1024')]
        k.append(('ZRV$SAMPLEID', 'Sample'))
        k.append(('ZRV$WELL', 'A01'))
        return k, (data_begin, data_end), (analysis_begin, analysis_end)

    length = len(text_segment(keywords(0)[0]))
    k, data_range, analysis_range = keywords(length)
    text = text_segment(k)
    assert len(text) == length
    header = version.ljust(10, b' ')
    for value in (HEADER_SIZE, HEADER_SIZE + len(text) - 1) + data_range + analysis_range:
        header += str(value).rjust(8).encode('ascii')
    return header + text + data + analysis


def chained(sets):
    """Data sets given as keyword arguments of data_set, chained through $NEXTDATA."""
    sizes = [len(data_set(**s)) for s in sets]
    out = b''
    for i, s in enumerate(sets):
        nxt = sizes[i] if i + 1 < len(sets) else 0
        out += data_set(next_data=nxt, **s)
    return out


def events(count, parameters, seed):
    return [[float((seed * 31 + e * 7 + p * 13) % 1000) for p in range(parameters)] for e in range(count)]


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    params = ['FSC-HLin', 'SSC-HLin']

    def write(name, content):
        with open(os.path.join(out, name), 'wb') as f:
            f.write(content)

    # Settings files: one data set without events, carrying the method.
    settings = {
        'x.zst': method('Quorla', '3.1'),
        'paired-3.1.zst': method('Quorla', '3.1'),
        'paired-3.2.zst': method('Quorla', '3.2'),
        'paired-3.0.5.zst': method('Quorla', '3.0.5'),
        'pro-3.1.zst': method('Quorla Pro', '3.1'),
        'no-version.zst': method('Quorla', None),
        'unpaired.zst': method(),
    }
    for name, xml in settings.items():
        write(name, data_set([], params, analysis=xml))
    write('upper-3.1.FCS', data_set(events(5, 2, 1), params, analysis=method('Quorla', '3.1')))

    # Three data sets, the method on the third only.
    write('three-sets.fcs', chained([
        dict(events=events(20, 2, 1), parameters=params),
        dict(events=events(20, 2, 2), parameters=params),
        dict(events=events(20, 2, 3), parameters=params, analysis=method('Quorla', '3.2')),
    ]))
    # The first data set carries a method; the second's HEADER names no FCS version.
    write('damaged-2.fcs', chained([
        dict(events=events(20, 2, 1), parameters=params, analysis=method('Quorla', '3.2')),
        dict(events=events(20, 2, 2), parameters=params, version=b'FCSX.X'),
    ]))
    # The method's XML ends in the middle of an element.
    whole = method('Quorla', '3.2')
    write('cut-method.fcs', data_set(events(10, 2, 1), params, analysis=whole[:len(whole) // 2]))


if __name__ == '__main__':
    main()
