"""Reads a CSV file the suite writes for spreadsheets: Latin-1, every line break outside quoted cells CR LF."""
import csv
import io
import sys


def fail(message):
    print(message)
    sys.exit(1)


def read_crlf_csv(path):
    """Returns the file's text and its rows as a spreadsheet reads them; fails on a bare LF or a missing last CR LF."""
    data = open(path, 'rb').read()
    if not data.endswith(b'\r\n'):
        fail('the last line does not end with CR LF')
    quoted = False
    for i, byte in enumerate(data):
        if byte == ord('"'):
            quoted = not quoted
        elif byte == ord('\n') and not quoted and (i == 0 or data[i - 1] != ord('\r')):
            fail('a line ends with a bare LF at byte %d' % i)
    text = data.decode('latin-1')
    return text, list(csv.reader(io.StringIO(text, newline=''), skipinitialspace=True))
