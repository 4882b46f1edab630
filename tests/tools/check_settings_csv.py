#!/usr/bin/python3
"""Reads an instrument settings CSV file as a spreadsheet would and compares it with what the runs held.

Usage: check_settings_csv.py <csv file> <expected json>
The JSON gives "preamble" (the four opening lines), "columns" (how many header fields), "rows" (how many
runs), "high_calibration" (the detector names of the high-calibration columns) and "cells" (per header
name, one value per run; numbers compared as floats after reading the cell).
Exits 0 when the file matches, else prints the first difference and exits 1.
"""
import json
import re
import sys

from crlf_csv import fail, read_crlf_csv


def main():
    text, rows = read_crlf_csv(sys.argv[1])
    expected = json.load(open(sys.argv[2], encoding='utf-8'))
    if len(rows) < 8:
        fail('only %d lines' % len(rows))
    preamble = [r[0] if r else '' for r in rows[:4]]
    if preamble != expected['preamble']:
        fail('preamble %r, expected %r' % (preamble, expected['preamble']))
    if rows[4] != [] or rows[5] != []:
        fail('lines 5 and 6 are not empty: %r %r' % (rows[4], rows[5]))

    raw_lines = text.split('\r\n')
    section = raw_lines[6]
    match = re.fullmatch(r'(,*)Gains(,*)High Calibration(,*)Compensation(,*)', section)
    if not match:
        fail('section line %r' % section)
    commas = [len(g) for g in match.groups()]
    if commas != [12, 14, 13, 37]:
        fail('section line commas %r' % commas)

    header = rows[7]
    if header[-1] != '' or len(header) - 1 != expected['columns']:
        fail('%d header fields: %r' % (len(header) - 1, header))
    columns = header[:-1]
    if columns[0] != 'Sample Number':
        fail('first header field %r' % columns[0])
    raw_header = raw_lines[7]
    if not raw_header.startswith(' Sample Number,'):
        fail('header line starts %r' % raw_header[:30])
    for name in expected['high_calibration']:
        if (',  %s,' % name) not in raw_header:
            fail('no high calibration field "  %s"' % name)

    body = rows[8:]
    if len(body) != expected['rows']:
        fail('%d runs, expected %d' % (len(body), expected['rows']))
    for n, row in enumerate(body):
        if row[-1] != '' or len(row) - 1 != len(columns):
            fail('run %d has %d fields' % (n + 1, len(row) - 1))
    for name, values in expected['cells'].items():
        if name not in columns:
            fail('no column %r' % name)
        c = columns.index(name)
        for n, (row, want) in enumerate(zip(body, values)):
            cell = row[c]
            if isinstance(want, (int, float)) and not isinstance(want, bool):
                try:
                    same = float(cell) == float(want)
                except ValueError:
                    same = False
            else:
                same = cell == want
            if not same:
                fail('run %d, %s: %r, expected %r' % (n + 1, name, cell, want))
    print('ok: %d runs, %d columns' % (len(body), len(columns)))


if __name__ == '__main__':
    main()
