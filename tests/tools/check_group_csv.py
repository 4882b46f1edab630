#!/usr/bin/python3
"""Reads a group statistics CSV file as a spreadsheet would and compares it with what the table held.

Usage: check_group_csv.py <csv file> <expected json>
The JSON gives "header" (the four header lines), "columns" (the header row) and "rows" (one list of cells
per run; numbers as JSON numbers, compared exactly after reading the cell as a float).
Exits 0 when the file matches, else prints the first difference and exits 1.
"""
import json
import sys

from crlf_csv import fail, read_crlf_csv


def main():
    text, rows = read_crlf_csv(sys.argv[1])
    expected = json.load(open(sys.argv[2], encoding='utf-8'))
    if len(rows) < 7:
        fail('only %d lines' % len(rows))
    header = [r[0] if r else '' for r in rows[:4]]
    if header != expected['header']:
        fail('header lines %r, expected %r' % (header, expected['header']))
    if rows[4] != [] or rows[5] != []:
        fail('lines 5 and 6 are not empty: %r %r' % (rows[4], rows[5]))
    # Every cell ends with a comma, so each line ends with one empty field.
    columns = rows[6]
    if columns[-1] != '' or columns[:-1] != expected['columns']:
        fail('column headers %r, expected %r' % (columns, expected['columns']))
    body = rows[7:]
    if len(body) != len(expected['rows']):
        fail('%d runs, expected %d' % (len(body), len(expected['rows'])))
    for n, (row, want) in enumerate(zip(body, expected['rows'])):
        if row[-1] != '' or len(row) - 1 != len(want):
            fail('run %d: %r' % (n + 1, row))
        for cell, value in zip(row, want):
            if isinstance(value, (int, float)) and not isinstance(value, bool):
                try:
                    same = float(cell) == float(value)
                except ValueError:
                    same = False
            else:
                same = cell == value
            if not same:
                fail('run %d: cell %r, expected %r' % (n + 1, cell, value))
    print('ok: %d runs, %d columns' % (len(body), len(columns) - 1))


if __name__ == '__main__':
    main()
