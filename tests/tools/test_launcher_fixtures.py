#!/usr/bin/python3
"""The launcher's fixture files, read back with the independent FCS reader.

usage: test_launcher_fixtures.py FIXTURES
"""
import os
import sys
import xml.dom.minidom

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fcs_reader  # noqa: E402


def analysis(raw, dataset):
    begin, end = dataset['analysis_start'], dataset['analysis_end']
    if begin == 0:
        return None
    return raw[dataset['offset'] + begin:dataset['offset'] + end + 1]


def main():
    folder = sys.argv[1]
    errors = []

    def read(name):
        raw = open(os.path.join(folder, name), 'rb').read()
        return raw, fcs_reader.read_fcs(raw)

    raw, three = read('three-sets.fcs')
    methods = [analysis(raw, d) is not None for d in three['datasets']]
    if not three['valid'] or methods != [False, False, True]:
        errors.append('three-sets.fcs: %s %s' % (three['errors'], methods))
    else:
        doc = xml.dom.minidom.parseString(analysis(raw, three['datasets'][2]))
        template = doc.getElementsByTagName('Template')[0]
        if template.getAttribute('PairedAppVersion') != '3.2':
            errors.append('three-sets.fcs: method of data set 3 names %s' % template.toxml())

    raw, damaged = read('damaged-2.fcs')
    if damaged['valid'] or len(damaged['datasets']) != 1 or analysis(raw, damaged['datasets'][0]) is None:
        errors.append('damaged-2.fcs: %s' % damaged['errors'])

    raw, cut = read('cut-method.fcs')
    try:
        xml.dom.minidom.parseString(analysis(raw, cut['datasets'][0]))
        errors.append('cut-method.fcs: the method parses')
    except Exception:
        pass

    raw, settings = read('x.zst')
    if not settings['valid'] or int(settings['datasets'][0]['keywords']['$TOT']) != 0:
        errors.append('x.zst: %s' % settings['errors'])

    for error in errors:
        print(error)
    return 1 if errors else 0


if __name__ == '__main__':
    sys.exit(main())
