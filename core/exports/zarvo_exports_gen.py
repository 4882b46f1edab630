#!/usr/bin/env python3
"""Generates the public C header of a library build, and the test tables, from the export tables.

    zarvo_exports_gen.py --root CORE_DIR --table T1 [--table T2 ...] [--header OUT --guard NAME]
                         [--names OUT] [--probes OUT] [--c-probes OUT --c-include HEADER]

--header  the public header: records, call-back types and one prototype per table row;
--names   every exported name as a C string literal, one per line (for the test that resolves them);
--probes  C++ rows for the test that calls every function with null and wrong-kind handles.
--c-probes  the same rows in C11 for a host that includes only the build's public header (--c-include).
The output is written only when it changes, so that an unchanged table rebuilds nothing.
"""

import argparse
import os
import re
import sys

HANDLE_KINDS = ("engine", "driver", "session", "csvFile", "worklist", "protocol")
INTEGER_TYPES = ("int", "unsigned", "int32_t", "int16_t", "uint8_t", "uint16_t", "uint32_t", "intptr_t")


class TableError(Exception):
    pass


class Param:
    def __init__(self, text, where):
        text = " ".join(text.split())
        self.optional = text.endswith("?")
        if self.optional:
            text = text[:-1].rstrip()
        m = re.match(r"^(.*?[\s\*])([A-Za-z_][A-Za-z0-9_]*)$", text)
        if not m:
            raise TableError("%s: cannot read parameter %r" % (where, text))
        self.type = " ".join(m.group(1).replace("*", " * ").split()).replace(" *", "*")
        self.name = m.group(2)
        self.kind = self.name if self.type == "ZarvoHandle" else None
        if self.kind and self.kind not in HANDLE_KINDS:
            raise TableError("%s: handle parameter %r names no handle kind" % (where, self.name))
        if self.optional and not self.kind:
            raise TableError("%s: only handles may be marked optional" % where)

    def c_text(self):
        return "%s %s" % (self.type, self.name)


class Function:
    def __init__(self, result, name, params, bad, section, where):
        self.result = " ".join(result.split())
        self.name = name
        self.section = section
        params = params.strip()
        self.params = [] if params in ("", "void") else [Param(p, where) for p in params.split(",")]
        self.bad = bad.strip() if bad else self.default_bad(where)

    def default_bad(self, where):
        r = self.result
        if r == "void":
            return ""
        if r == "bool":
            return "false"
        if r == "float":
            return "-1.0f"
        if r == "ZarvoHandle":
            return "0"
        if r.endswith("*"):
            return "nullptr"
        if r in INTEGER_TYPES:
            return "-1"
        raise TableError("%s: no default bad-handle result for %r" % (where, r))

    def prototype(self):
        params = ", ".join(p.c_text() for p in self.params) or "void"
        return "%s %s(%s);" % (self.result, self.name, params)

    def handles(self):
        return [p for p in self.params if p.kind]


class Types:
    """The records and call-back types of one table, guarded so that several build headers can meet."""

    def __init__(self, guard):
        self.guard = guard
        self.typedefs = []  # (header, name)
        self.structs = []  # (header, name)
        self.c_lines = []


class Table:
    def __init__(self):
        self.functions = []
        self.types = []


def read_table(path, table):
    section = ""
    names = {f.name for f in table.functions}
    stem = re.sub(r"[^A-Za-z0-9]", "_", os.path.splitext(os.path.basename(path))[0]).upper()
    types = Types("ZARVO_TYPES_%s" % stem)
    table.types.append(types)
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            where = "%s:%d" % (os.path.basename(path), number)
            line = raw.rstrip("\n")
            if line.startswith("@c"):
                types.c_lines.append(line[3:] if len(line) > 2 else "")
                continue
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            if line.startswith("@typedef "):
                words = line.split()
                types.typedefs += [(words[1], n) for n in words[2:]]
            elif line.startswith("@struct "):
                words = line.split()
                types.structs += [(words[1], n) for n in words[2:]]
            elif line.startswith("@section "):
                section = line[len("@section "):].strip()
            elif line.startswith("@"):
                raise TableError("%s: unknown directive" % where)
            else:
                cells = [c.strip() for c in line.split("|")]
                if len(cells) not in (3, 4):
                    raise TableError("%s: a row has 3 or 4 cells" % where)
                if not re.match(r"^[A-Za-z_][A-Za-z0-9_]*$", cells[1]):
                    raise TableError("%s: bad function name %r" % (where, cells[1]))
                if cells[1] in names:
                    raise TableError("%s: %s is listed twice" % (where, cells[1]))
                names.add(cells[1])
                table.functions.append(
                    Function(cells[0], cells[1], cells[2], cells[3] if len(cells) == 4 else None, section, where))


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    return re.sub(r"//[^\n]*", " ", text)


def c_view_typedef(root, header, name):
    with open(os.path.join(root, header), encoding="utf-8") as f:
        text = strip_comments(f.read())
    m = re.search(r"typedef\s+[^;{}]*?\(\s*\*\s*%s\s*\)\s*\([^;]*?\)\s*;" % re.escape(name), text, flags=re.S)
    if not m:
        raise TableError("%s: no function-pointer typedef %s" % (header, name))
    # A reference parameter crosses the C boundary as a pointer of the same representation.
    return " ".join(m.group(0).split()).replace("&", "*")


def c_view_struct(root, header, name):
    with open(os.path.join(root, header), encoding="utf-8") as f:
        text = strip_comments(f.read())
    m = re.search(r"struct\s+%s\s*\{(.*?)\}\s*;" % re.escape(name), text, flags=re.S)
    if not m:
        raise TableError("%s: no struct %s" % (header, name))
    fields = [" ".join(l.split()) for l in m.group(1).split(";") if l.strip()]
    body = "".join("    %s;\n" % fld for fld in fields)
    return "#pragma pack(push, 1)\ntypedef struct %s\n{\n%s} %s;\n#pragma pack(pop)" % (name, body, name)


def write_if_changed(path, text):
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def header_text(table, root, guard, sources):
    out = []
    out.append("/* The exported C interface of a Zarvo core library build.")
    out.append(" * Generated from %s: edit the table, not this file. */" % ", ".join(sources))
    out.append("#ifndef %s" % guard)
    out.append("#define %s" % guard)
    out.append("")
    out.append("#include <stddef.h>")
    out.append("#include <stdint.h>")
    out.append("#ifndef __cplusplus")
    out.append("#include <stdbool.h>")
    out.append("#define ZARVO_STATIC_ASSERT(condition, message) _Static_assert(condition, message)")
    out.append("#else")
    out.append("#define ZARVO_STATIC_ASSERT(condition, message) static_assert(condition, message)")
    out.append("#endif")
    out.append("")
    for types in table.types:
        out.append("#ifndef %s" % types.guard)
        out.append("#define %s" % types.guard)
        headers = []
        for header, _ in types.typedefs + types.structs:
            if header not in headers:
                headers.append(header)
        if headers:
            out.append("/* Inside the library the call-back types and records are the core's own; a host sees the")
            out.append("   same representation in C terms. */")
            out.append("#if defined(__cplusplus) && defined(ZARVO_BUILDING_CORE)")
            out += ['#include "%s"' % h for h in headers]
            out.append("#else")
            for header, name in types.typedefs:
                out.append(c_view_typedef(root, header, name))
            for header, name in types.structs:
                out.append(c_view_struct(root, header, name))
            out.append("#endif")
            out.append("")
        out += types.c_lines
        out.append("#endif")
        out.append("")
    out.append("#ifdef __cplusplus")
    out.append('extern "C" {')
    out.append("#endif")
    section = None
    for fn in table.functions:
        if fn.section != section:
            section = fn.section
            out.append("")
            out.append("/* %s */" % section)
        out.append(fn.prototype())
    out.append("")
    out.append("#ifdef __cplusplus")
    out.append("}")
    out.append("#endif")
    out.append("")
    out.append("#endif")
    return "\n".join(out) + "\n"


def names_text(table):
    return "".join('"%s",\n' % fn.name for fn in table.functions)


# How a probe passes each kind of argument, in C++ (the library's own tests) and in C (the C11 host).
PROBE_DIALECTS = {
    "c++": {"handle": "c.Handle(%d)", "text": "c.Text()", "buffer": "c.Buffer()",
            "pointer": "reinterpret_cast<%s>(c.Scratch())", "callback": "nullptr",
            "integer": "static_cast<%s>(c.Int())"},
    "c": {"handle": "ZarvoProbeHandle(%d)", "text": "ZarvoProbeText()", "buffer": "ZarvoProbeBuffer()",
          "pointer": "(%s)ZarvoProbeScratch()", "callback": "NULL", "integer": "(%s)ZarvoProbeInt()"},
}


def probe_argument(param, handle_index, dialect):
    d = PROBE_DIALECTS[dialect]
    t = param.type
    if param.kind:
        return d["handle"] % handle_index
    if t == "const char*":
        return d["text"]
    if t == "char*":
        return d["buffer"]
    if t.endswith("*"):
        return d["pointer"] % t
    if t.endswith("Callback"):
        return d["callback"]
    if t == "bool":
        return "true"
    if t == "float":
        return "1.0f"
    if t in INTEGER_TYPES:
        return d["integer"] % t
    raise TableError("no %s probe argument for %s %s" % (dialect, t, param.name))


def probe_calls(table, dialect):
    """(function, its handle parameters, the call with probe arguments) for every function taking a handle."""
    for fn in table.functions:
        handles = fn.handles()
        if not handles:
            continue
        args, k = [], 0
        for p in fn.params:
            args.append(probe_argument(p, k, dialect))
            if p.kind:
                k += 1
        yield fn, handles, "%s(%s)" % (fn.name, ", ".join(args))


def probes_text(table, sources):
    out = ["// Generated from %s: one probe per function that takes a handle." % ", ".join(sources),
           '#include "ZarvoExportProbe.h"', "", "const std::vector<ZarvoExportProbe>& ZarvoExportProbes()", "{",
           "    static const std::vector<ZarvoExportProbe> probes = {"]
    for fn, handles, call in probe_calls(table, "c++"):
        if fn.result == "void":
            body = "%s; return true;" % call
        else:
            body = "return c.Expect(%s, %s);" % (call, fn.bad)
        kinds = ", ".join('{"%s", %s}' % (p.kind, "true" if p.optional else "false") for p in handles)
        out.append('        {"%s", {%s}, [](ZarvoProbeContext& c) { %s }},' % (fn.name, kinds, body))
    out += ["    };", "    return probes;", "}"]
    return "\n".join(out) + "\n"


def c_probes_text(table, sources, include):
    out = ["/* Generated from %s: one probe per function that takes a handle. */" % ", ".join(sources),
           '#include "%s"' % include, '#include "zarvo_c_probe.h"', "", "#include <stddef.h>", ""]
    rows = []
    for fn, handles, call in probe_calls(table, "c"):
        if fn.result == "void":
            body = "%s;\n    return 1;" % call
        else:
            bad = "NULL" if fn.bad == "nullptr" else fn.bad
            body = "return %s == (%s)(%s);" % (call, fn.result, bad)
        out.append("static int Probe_%s(void)\n{\n    %s\n}\n" % (fn.name, body))
        kinds = ", ".join('"%s"' % p.kind for p in handles)
        optional = ", ".join("1" if p.optional else "0" for p in handles)
        rows.append('    {"%s", %d, {%s}, {%s}, Probe_%s},' % (fn.name, len(handles), kinds, optional, fn.name))
    out.append("const ZarvoCProbe g_zarvoCProbes[] = {")
    out += rows
    out.append("};")
    out.append("const int g_zarvoCProbeCount = (int)(sizeof g_zarvoCProbes / sizeof g_zarvoCProbes[0]);")
    return "\n".join(out) + "\n"


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--table", action="append", required=True)
    parser.add_argument("--header")
    parser.add_argument("--guard", default="ZARVO_EXPORTS_H")
    parser.add_argument("--names")
    parser.add_argument("--probes")
    parser.add_argument("--c-probes")
    parser.add_argument("--c-include")
    args = parser.parse_args(argv)
    table = Table()
    try:
        for path in args.table:
            read_table(path, table)
        sources = [os.path.basename(p) for p in args.table]
        if args.header:
            write_if_changed(args.header, header_text(table, args.root, args.guard, sources))
        if args.names:
            write_if_changed(args.names, names_text(table))
        if args.probes:
            write_if_changed(args.probes, probes_text(table, sources))
        if args.c_probes:
            if not args.c_include:
                raise TableError("--c-probes needs --c-include")
            write_if_changed(args.c_probes, c_probes_text(table, sources, args.c_include))
    except (TableError, OSError) as e:
        print("zarvo_exports_gen: %s" % e, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
