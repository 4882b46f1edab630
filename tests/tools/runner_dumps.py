"""What a module program's runner printed for its script: each "dump" of a control, row by row."""


def dumps(lines, name):
    """Each dump of a control: its rows, cells split at tabs."""
    found, current = [], None
    for line in lines:
        if line.startswith("> "):
            current = [] if line == "> dump " + name else None
            if current is not None:
                found.append(current)
        elif current is not None and line.startswith("  "):
            current.append(line[2:].split("\t"))
    return found
