#!/usr/bin/python3
"""Checks the launcher's settings file after exit, read as plain INI text.

usage: launcher_ini_check.py INI USER NAME=PATH...

The file must hold Used=Once and, under the user's group, exactly the favourites given, in order, as
keys "Favorites\\<position>#<name>" (a "/" or "\\" in a name escaped as %2F or %5C) valued with the path.
"""
import configparser
import sys
import urllib.parse


def escaped(name):
    if '/' in name or '\\' in name:
        return name.replace('%', '%25').replace('/', '%2F').replace('\\', '%5C')
    return name


def main():
    path, user, pairs = sys.argv[1], sys.argv[2], sys.argv[3:]
    parser = configparser.ConfigParser(interpolation=None, strict=False)
    parser.optionxform = str
    with open(path, encoding='utf-8') as f:
        parser.read_file(f)
    errors = []
    if parser.get('General', 'Used', fallback=None) != 'Once':
        errors.append('Used is %r' % parser.get('General', 'Used', fallback=None))
    if not parser.has_section(user):
        errors.append('no group %r: %s' % (user, parser.sections()))
    else:
        # The store percent-encodes characters such as "#" and "%" in the keys it writes.
        found = [(urllib.parse.unquote(k), v) for k, v in parser.items(user) if k.startswith('Favorites\\')]
        wanted = []
        for i, pair in enumerate(pairs, 1):
            name, _, value = pair.partition('=') if not pair.startswith('/') else pair.rpartition('=')
            wanted.append(('Favorites\\%d#%s' % (i, escaped(name)), value))
        if found != wanted:
            errors.append('favourites %r, expected %r' % (found, wanted))
    for error in errors:
        print(error)
    return 1 if errors else 0


if __name__ == '__main__':
    sys.exit(main())
