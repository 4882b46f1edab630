#!/usr/bin/python3
"""Peak memory of the main program's reader on files of every shape, beside its bound.

    bench/reader_memory.py BUILD_DIR [WORK_DIR]

Makes the files in WORK_DIR (a temporary folder when not given): another cytometer's compensated file
(the shared fixture fortessa_3_0.fcs, its events repeated) at 250k, 1M and 4M events, the other fixtures of
other shapes at 1M, and generated files of 3 and 34 float parameters and of 8 integer ones, each with a
spill-over. Each is read by BUILD_DIR/tools/metrics/quorla_metrics under /usr/bin/time: once asking for a
parameter no file has (the program stops right after reading: the reader's figure) and once for the
metrics of the first parameter (the whole program). The bound is the shown events, plus 0.3 times the file,
plus the program's own memory (its peak on the 11,585 events of the fixture itself).
"""
import os
import re
import subprocess
import sys
import tempfile

import numpy as np

FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'shared', 'fixtures', 'fcs')


def keywords(data):
    begin, end = int(data[10:18]), int(data[18:26])
    text = data[begin:end + 1]
    parts = text[1:].split(text[0:1])
    return text[0:1], list(zip(parts[0::2], parts[1::2]))


def write_fcs(path, delim, pairs, body):
    """An FCS 3.0 file of these keywords (offsets filled in) and DATA bytes."""
    def text(begin, end):
        items = [(k, v) for k, v in pairs if k.upper() not in (b'$BEGINDATA', b'$ENDDATA')]
        items += [(b'$BEGINDATA', b'%020d' % begin), (b'$ENDDATA', b'%020d' % end)]
        return delim + delim.join(k + delim + v for k, v in items) + delim
    begin = 58 + len(text(0, 0))
    end = begin + len(body) - 1
    segment = text(begin, end)
    header = b'FCS3.0    ' + b'%8d%8d' % (58, 57 + len(segment))
    header += (b'%8d%8d' % (begin, end)) if end < 10 ** 8 else b'%8d%8d' % (0, 0)
    with open(path, 'wb') as out:
        out.write(header + b'%8d%8d' % (0, 0) + segment + body)


def replicate(source, path, events):
    data = open(source, 'rb').read()
    delim, pairs = keywords(data)
    values = {k.upper(): v for k, v in pairs}
    total = int(values[b'$TOT'])
    begin, end = int(values[b'$BEGINDATA']), int(values[b'$ENDDATA'])
    size = (end + 1 - begin) // total
    body = data[begin:begin + total * size] * (-(-events // total))
    pairs = [(k, str(events).encode() if k.upper() == b'$TOT' else v) for k, v in pairs]
    write_fcs(path, delim, pairs, body[:events * size])


def generate(path, parameters, events, kind):
    names = ['FSC-A', 'SSC-A'] + ['FL%d-A' % i for i in range(1, parameters - 1)]
    pairs = [('$BYTEORD', '1,2,3,4'), ('$DATATYPE', kind), ('$MODE', 'L'), ('$NEXTDATA', '0'),
             ('$PAR', str(parameters)), ('$TOT', str(events))]
    for i, name in enumerate(names, 1):
        pairs += [('$P%dN' % i, name), ('$P%dB' % i, '32' if kind == 'F' else '16'), ('$P%dE' % i, '0,0'),
                  ('$P%dR' % i, '262144' if kind == 'F' else '1024')]
    channels = names[2:]
    matrix = np.eye(len(channels)) + 0.05 * (1 - np.eye(len(channels)))
    pairs.append(('$SPILLOVER', ','.join([str(len(channels))] + channels + ['%g' % v for v in matrix.ravel()])))
    random = np.random.default_rng(1)
    if kind == 'F':
        body = random.normal(1000, 800, size=(events, parameters)).astype('<f4').tobytes()
    else:
        body = random.integers(0, 1024, size=(events, parameters)).astype('<u2').tobytes()
    write_fcs(path, b'/', [(k.encode(), v.encode()) for k, v in pairs], body)


def peak_kb(metrics, path, parameter):
    run = subprocess.run(['/usr/bin/time', '-f', 'peak %M', metrics, path, '--param', parameter],
                         capture_output=True, text=True)
    return int(re.findall(r'peak (\d+)', run.stderr)[-1]), run.stderr


def main():
    if len(sys.argv) > 1 and sys.argv[1] in ('-h', '--help'):
        print(__doc__.strip())
        return 0
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    metrics = os.path.join(sys.argv[1], 'tools', 'metrics', 'quorla_metrics')
    work = sys.argv[2] if len(sys.argv) > 2 else tempfile.mkdtemp(prefix='reader-memory-')
    os.makedirs(work, exist_ok=True)
    fortessa = os.path.join(FIXTURES, 'fortessa_3_0.fcs')
    files = []
    for events in (250000, 1000000, 4000000):
        files.append(('compensated, 11 float', events, 'fortessa_%d.fcs' % events,
                      lambda p, e=events: replicate(fortessa, p, e)))
    for name, shape in (('G11', 'FCS 3.1, 12 float, spill-over'),
                        ('data_start_offset_discrepancy_example', '26 integer, own logarithms'),
                        ('miltenyi_3_1_duplicate_names', '9 float, no spill-over')):
        files.append((shape, 1000000, name + '.fcs',
                      lambda p, n=name: replicate(os.path.join(FIXTURES, n + '.fcs'), p, 1000000)))
    for parameters, kind in ((3, 'F'), (34, 'F'), (8, 'I')):
        files.append(('%d %s, spill-over' % (parameters, 'float' if kind == 'F' else 'integer'), 1000000,
                      'generated_%d%s.fcs' % (parameters, kind),
                      lambda p, n=parameters, k=kind: generate(p, n, 1000000, k)))

    code, _ = peak_kb(metrics, fortessa, 'NO-SUCH-PARAMETER')
    print('%-32s %9s %8s %8s %9s %9s %7s' % ('file', 'events', 'file MB', 'shown MB', 'read MB', 'whole MB',
                                             'bound'))
    for shape, events, name, make in files:
        path = os.path.join(work, name)
        if not os.path.exists(path):
            make(path)
        read, stderr = peak_kb(metrics, path, 'NO-SUCH-PARAMETER')
        listed = re.search(r'its parameters: (.*)\)', stderr)
        if not listed:
            sys.exit('%s: %s' % (name, stderr))
        shown = listed.group(1).split(', ')
        whole, _ = peak_kb(metrics, path, shown[0])
        size = os.path.getsize(path)
        bound = (len(shown) * 4 * events + 0.3 * size) / 1024 + code
        print('%-32s %9d %8.1f %8.1f %9.1f %9.1f %7.1f' % (shape, events, size / 2 ** 20,
                                                          len(shown) * 4 * events / 2 ** 20, read / 1024,
                                                          whole / 1024, bound / 1024))
    print('program alone: %.1f MB' % (code / 1024))


if __name__ == '__main__':
    main()
