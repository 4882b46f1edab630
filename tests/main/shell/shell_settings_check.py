#!/usr/bin/python3
"""Reads the main program's settings file as an INI file and checks a first start's defaults: the window's
position as given, its default size and the printer's defaults."""
import configparser
import sys


def main(path, pos):
    parser = configparser.RawConfigParser()
    parser.optionxform = str
    if not parser.read(path):
        print("cannot read %s" % path)
        return 1
    general = parser["General"]
    expected = {
        "MainWindowPos": pos,
        "MainWindowSize": "@Size(1024 768)",
        "Printer.Orientation": "0",
        "Printer.Margin.Left": "0.75",
        "Printer.Margin.Top": "0.75",
        "Printer.Margin.Right": "0.75",
        "Printer.Margin.Bottom": "0.5",
        "Printer.PaperSize": "2",
    }
    wrong = []
    for key, value in expected.items():
        got = general.get(key)
        if got != value:
            wrong.append("%s: %r, expected %r" % (key, got, value))
    for line in wrong:
        print(line)
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
