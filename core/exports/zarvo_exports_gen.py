#!/usr/bin/env python3
"""Generates the public C header of a library build, and the test tables, from the export tables.

    zarvo_exports_gen.py --root CORE_DIR --table T1 [--table T2 ...] [--header OUT --guard NAME]
                         [--names OUT] [--probes OUT] [--c-probes OUT --c-include HEADER]
                         [--c-range-probes OUT --c-include HEADER]
                         [--forwarders OUT --forwarders-table T --forwarders-include HEADER]
                         [--loader OUT --loader-include HEADER [--loader-namespace NAME]]
                         [--calls OUT --calls-include HEADER]

--header  the public header: records, call-back types and one prototype per table row;
--names   every exported name as a C string literal, one per line (for the test that resolves them);
--version-script  a linker version script that leaves exactly the tables' functions visible (a build
            whose tables are its whole interface);
--probes  C++ rows for the test that calls every function with null and wrong-kind handles.
--c-probes  the same rows in C11 for a host that includes only the build's public header (--c-include).
--c-range-probes  C11 rows for a host that opens any build at run time: every function that takes a handle,
            called through its resolved address with live handles, out-of-range numbers and null buffers,
            and the engine factories that take a driver (--c-include names the header of the same tables).
--calls   a C++ header (including --calls-include, the --loader header of the same tables) with the
            function that calls a row by its name, the arguments given as words and typed from the row:
            the harness's scripts call any export this way.
--loader  a C++ header (including --loader-include, the public header of the same tables) with one
            function-pointer member per row, typed from the row's prototype, and the function that resolves
            them by name: hosts that open a build at run time (dlopen) call it through this table. Its
            namespace is --loader-namespace (default ZarvoLoader).
--forwarders  the C++ definitions of the rows of the --forwarders-table tables that name a forward, each
            looking up its objects, answering the row's bad result without them, and calling one member.
The output is written only when it changes, so that an unchanged table rebuilds nothing.
"""

import argparse
import os
import re
import sys

HANDLE_KINDS = ("engine", "driver", "session", "csvFile", "worklist", "protocol")
INTEGER_TYPES = ("int", "unsigned", "int32_t", "int16_t", "uint8_t", "uint16_t", "uint32_t", "intptr_t")
# A non-const pointer to one of these is a value the forwarded call hands back through a reference.
OUT_TYPES = ("int", "unsigned", "int32_t", "int16_t", "uint8_t", "uint16_t", "uint32_t", "bool", "float")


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
    def __init__(self, result, name, params, bad, section, where, table=None, forward=None):
        self.result = " ".join(result.split())
        self.name = name
        self.section = section
        self.where = where
        self.table = table
        params = params.strip()
        self.params = [] if params in ("", "void") else [Param(p, where) for p in params.split(",")]
        self.bad = bad.strip() if bad else self.default_bad(where)
        self.forward = Forward(forward, self, where) if forward else None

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

    def pointer_member(self):
        """The member of a loader table: a pointer typed from the row itself, so that a loader never needs
        the build's own declaration of the name (two builds may give one name other signatures)."""
        params = ", ".join(p.c_text() for p in self.params) or "void"
        return "%s (*%s)(%s) = nullptr;" % (self.result, self.name, params)

    def signature(self):
        return (self.prototype(), self.bad)

    def handles(self):
        return [p for p in self.params if p.kind]


def split_top(text, separator):
    """text split at separator where no bracket is open."""
    parts, depth, start = [], 0, 0
    for i, ch in enumerate(text):
        if ch in "([{<":
            depth += 1
        elif ch in ")]}>":
            depth -= 1
        elif ch == separator and depth == 0:
            parts.append(text[start:i])
            start = i + 1
    parts.append(text[start:])
    return [p.strip() for p in parts]


class Forward:
    """The "=> object.Member(arguments) [if condition] [then result]" cell of a row.

    object and any argument that names a @target are looked up from the function's handles; without them
    the function gives its bad result, as it does when the condition is false. Without arguments the
    parameters that are not handles are passed in order. A parameter passes as it stands, a text as a
    QString, a pointer to a number as a local the member fills by reference and that is copied out when
    the pointer is not null ("name:type" gives that local another type). "&name:type" passes a fresh
    local ("&name:type=value" with a first value). The result is the member's ("result" in the
    then-expression), or the then-expression; a function without a result runs the then-expression after
    the call.
    """

    def __init__(self, text, fn, where):
        m = re.match(r"^([A-Za-z_][A-Za-z0-9_]*)\.([A-Za-z_][A-Za-z0-9_]*)\s*(\((.*?)\))?"
                     r"(?:\s+if\s+(.+?))?(?:\s+then\s+(.+))?$", text)
        if not m:
            raise TableError("%s: cannot read forward %r" % (where, text))
        self.target, self.member = m.group(1), m.group(2)
        self.arguments = None if m.group(3) is None else [a for a in split_top(m.group(4), ",") if a]
        self.condition, self.then = m.group(5), m.group(6)



class Types:
    """The records and call-back types of one table, guarded so that several build headers can meet."""

    def __init__(self, guard):
        self.guard = guard
        self.typedefs = []  # (header, name)
        self.structs = []  # (header, name)
        self.c_lines = []


class Target:
    def __init__(self, name, type_, lookup):
        self.name, self.type, self.lookup = name, type_, lookup
        self.handles = [k for k in HANDLE_KINDS if re.search(r"\b%s\b" % k, lookup)]


class Table:
    def __init__(self):
        self.functions = []
        self.types = []
        self.targets = {}
        self.includes = []
        # Zarvo25 columns of the legacy table: name -> "2004" (only the 2004 build) or "absent".
        self.zarvo25 = {}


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
            elif line.startswith("@target "):
                words = line.split(None, 3)
                if len(words) != 4:
                    raise TableError("%s: @target NAME TYPE LOOKUP" % where)
                table.targets[words[1]] = Target(words[1], words[2], words[3])
            elif line.startswith("@include "):
                table.includes.append(line.split(None, 1)[1])
            elif line.startswith("@zarvo25 "):
                words = line.split()
                if len(words) < 3 or words[1] not in ("2004", "absent"):
                    raise TableError("%s: @zarvo25 2004|absent NAME..." % where)
                for name in words[2:]:
                    table.zarvo25[name] = words[1]
            elif line.startswith("@section "):
                section = line[len("@section "):].strip()
            elif line.startswith("@"):
                raise TableError("%s: unknown directive" % where)
            else:
                cells = [c.strip() for c in line.split("|")]
                forward = None
                if len(cells) > 3 and cells[-1].startswith("=>"):
                    forward = cells.pop()[2:].strip()
                if len(cells) not in (3, 4):
                    raise TableError("%s: a row has 3 or 4 cells and may end with a forward" % where)
                if not re.match(r"^[A-Za-z_][A-Za-z0-9_]*$", cells[1]):
                    raise TableError("%s: bad function name %r" % (where, cells[1]))
                function = Function(cells[0], cells[1], cells[2], cells[3] if len(cells) == 4 else None, section,
                                    where, path, forward)
                if cells[1] in names:
                    # Two builds may offer one function under one name: a host that knows both tables
                    # (the harness) takes it once, when both rows say the same. How each build forwards it
                    # is its own.
                    same = [f for f in table.functions if f.name == cells[1] and f.table != path and
                            f.signature() == function.signature()]
                    if not same:
                        raise TableError("%s: %s is listed twice" % (where, cells[1]))
                    continue
                names.add(cells[1])
                table.functions.append(function)


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    return re.sub(r"//[^\n]*", " ", text)


def find_in_header(root, header, pattern, what):
    """The first match of pattern in the core header without its comments; what names it when missing."""
    with open(os.path.join(root, header), encoding="utf-8") as f:
        text = strip_comments(f.read())
    m = re.search(pattern, text, flags=re.S)
    if not m:
        raise TableError("%s: no %s" % (header, what))
    return m


def c_view_typedef(root, header, name):
    m = find_in_header(root, header, r"typedef\s+[^;{}]*?\(\s*\*\s*%s\s*\)\s*\([^;]*?\)\s*;" % re.escape(name),
                       "function-pointer typedef %s" % name)
    # A reference parameter crosses the C boundary as a pointer of the same representation.
    return " ".join(m.group(0).split()).replace("&", "*")


def c_view_struct(root, header, name):
    m = find_in_header(root, header, r"struct\s+%s\s*\{(.*?)\}\s*;" % re.escape(name), "struct %s" % name)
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


# Numbers a range probe passes as the host's out-of-range value.
RANGE_INTEGERS = INTEGER_TYPES + ("long", "int64_t", "short", "unsigned long", "size_t", "uint64_t", "char")


def range_argument(param, handle_index):
    """The argument of a range probe: live handles, every number the value under test, every text and
    buffer null."""
    t = param.type
    if param.kind:
        return "ZarvoRangeHandle(%d)" % handle_index
    if t.endswith("*") or t.endswith("Callback"):
        return "NULL"
    if t == "bool":
        return "true"
    if t in ("float", "double"):
        return "(%s)ZarvoRangeReal()" % t
    if t in RANGE_INTEGERS:
        return "(%s)ZarvoRangeInt()" % t
    raise TableError("no range probe argument for %s %s" % (t, param.name))


def c_range_probes_text(table, sources, include):
    """C11 probes for a host that opens any build at run time: every function that takes a handle, called
    through the address the host resolved, with live handles, out-of-range numbers and null buffers. Each
    probe hands back its result as a number (pointers as 0 or 1) and whether it took an output buffer."""
    out = ["/* Generated from %s: one range probe per function that takes a handle. */" % ", ".join(sources),
           '#include "%s"' % include, '#include "zarvo_c_range_probe.h"', "", "#include <stddef.h>", ""]
    rows, factories = [], []
    for fn in table.functions:
        params = ", ".join(p.c_text() for p in fn.params) or "void"
        handles = fn.handles()
        if (fn.result == "ZarvoHandle" and fn.name.startswith("Create") and "AssayEngine" in fn.name and
                fn.params and fn.params[0].kind == "driver"):
            args = ["driver"]
            for p in fn.params[1:]:
                if p.type == "int*":
                    args.append("&status")
                elif p.type.endswith("*") or p.type.endswith("Callback"):
                    args.append("NULL")
                elif p.type in RANGE_INTEGERS:
                    args.append("1000")  # a time or count the factory needs above 0
                elif p.type == "bool":
                    args.append("false")
                else:
                    args = None
                    break
            if args is not None:
                out.append("typedef ZarvoHandle (*Factory_%s_t)(%s);" % (fn.name, params))
                out.append("static ZarvoHandle Factory_%s(ZarvoAnyFunction fn, ZarvoHandle driver)\n{\n    int status = 0;\n"
                           "    ZarvoHandle engine = ((Factory_%s_t)fn)(%s);\n    (void)status;\n    return engine;\n}\n"
                           % (fn.name, fn.name, ", ".join(args)))
                factories.append('    {"%s", Factory_%s},' % (fn.name, fn.name))
        if not handles:
            continue
        args, k = [], 0
        for p in fn.params:
            args.append(range_argument(p, k))
            if p.kind:
                k += 1
        call = "((Range_%s_t)fn)(%s)" % (fn.name, ", ".join(args))
        out.append("typedef %s (*Range_%s_t)(%s);" % (fn.result, fn.name, params))
        if fn.result == "void":
            body = "%s;\n    return 0.0;" % call
        elif fn.result.endswith("*") or fn.result.endswith("Callback"):
            body = "return %s != NULL ? 1.0 : 0.0;" % call
        else:
            body = "return (double)%s;" % call
        out.append("static double Range_%s(ZarvoAnyFunction fn)\n{\n    %s\n}\n" % (fn.name, body))
        kinds = ", ".join('"%s"' % p.kind for p in handles)
        buffer = "1" if any(p.type == "char*" for p in fn.params) else "0"
        answer = ("void" if fn.result == "void" else "bool" if fn.result == "bool" else
                  "pointer" if fn.result.endswith("*") or fn.result.endswith("Callback") else "number")
        rows.append('    {"%s", "%s", %s, %d, {%s}, Range_%s},' % (fn.name, answer, buffer, len(handles), kinds,
                                                                 fn.name))
    out.append("const ZarvoRangeProbe g_zarvoRangeProbes[] = {")
    out += rows
    out.append("};")
    out.append("const int g_zarvoRangeProbeCount = (int)(sizeof g_zarvoRangeProbes / sizeof g_zarvoRangeProbes[0]);")
    out.append("const ZarvoRangeFactory g_zarvoRangeFactories[] = {")
    out += factories
    out.append("};")
    out.append("const int g_zarvoRangeFactoryCount = (int)(sizeof g_zarvoRangeFactories / "
               "sizeof g_zarvoRangeFactories[0]);")
    return "\n".join(out) + "\n"


def forwarder_lines(fn, targets):
    f = fn.forward
    params = {p.name: p for p in fn.params}
    where = fn.where

    def target(name):
        if name not in targets:
            raise TableError("%s: no @target %s" % (where, name))
        t = targets[name]
        for kind in t.handles:
            if kind not in params:
                raise TableError("%s: @target %s needs the handle %s" % (where, name, kind))
        return t

    def variable(name):
        return name + "Object" if name in params else name

    objects = [target(f.target)]
    locals_, copies, args = [], [], []
    spelled = f.arguments
    if spelled is None:
        spelled = [p.name for p in fn.params if not p.kind]
    for a in spelled:
        m = re.match(r"^(&?)([A-Za-z_][A-Za-z0-9_]*)(?::([^=]+))?(?:=(.+))?$", a)
        if m and m.group(1):
            if not m.group(3):
                raise TableError("%s: the local %s needs a type" % (where, m.group(2)))
            locals_.append("%s %s{%s};" % (m.group(3).strip(), m.group(2), m.group(4) or ""))
            args.append(m.group(2))
        elif m and m.group(2) in params and not (params[m.group(2)].kind and m.group(2) in targets):
            p = params[m.group(2)]
            pointee = p.type[:-1] if p.type.endswith("*") else None
            if m.group(3) or pointee in OUT_TYPES:
                local = p.name + "Value"
                locals_.append("%s %s{};" % (m.group(3) or pointee, local))
                copies.append("if (%s)\n        *%s = %s;" % (p.name, p.name, local))
                args.append(local)
            elif p.type == "const char*":
                args.append("FromC(%s)" % p.name)
            else:
                args.append(p.name)
        elif m and not m.group(3) and m.group(2) in targets:
            t = target(m.group(2))
            if t not in objects:
                objects.append(t)
            args.append(variable(t.name))
        else:
            args.append(a)
    bad = "" if fn.result == "void" else " " + fn.bad
    out = ["ZARVO_EXPORT %s" % fn.prototype()[:-1], "{"]
    for t in objects:
        out.append("    %s* const %s = %s;" % (t.type, variable(t.name), t.lookup))
    out.append("    if (%s)" % " || ".join("!" + variable(t.name) for t in objects))
    out.append("        return%s;" % bad)
    if f.condition:
        simple = re.match(r"^[A-Za-z_][A-Za-z0-9_:]*(\(.*\))?$", f.condition) and "&&" not in f.condition
        out.append("    if (!%s)" % (f.condition if simple else "(%s)" % f.condition))
        out.append("        return%s;" % bad)
    out += ["    " + l for l in locals_]
    call = "%s->%s(%s)" % (variable(f.target), f.member, ", ".join(args))
    then = f.then
    if fn.result != "void" and not then:
        then = "result"
    uses_result = bool(then) and re.search(r"\bresult\b", then)
    if uses_result and then == "result" and not copies:
        out.append("    return %s;" % call)
    else:
        out.append("    %s%s;" % ("const auto result = " if uses_result else "", call))
        out += ["    " + c for c in copies]
        if then:
            out.append("    %s%s;" % ("" if fn.result == "void" else "return ", then))
    out.append("}")
    return out


def forwarders_text(table, sources, own, include):
    out = ["// Generated from %s: the exported functions that forward to one member of an object behind"
           % ", ".join(sorted(own)), "// a handle.", '#include "%s"' % include, '#include "exports/ZarvoExports.h"', ""]
    out += ['#include "%s"' % h for h in table.includes]
    out += ["", "using namespace ZarvoExports;", "", 'extern "C"', "{"]
    for fn in table.functions:
        if fn.forward and os.path.basename(fn.table) in own:
            out += forwarder_lines(fn, table.targets) + [""]
    if out[-1] == "":
        out.pop()
    out.append("}")
    return "\n".join(out) + "\n"


def loader_text(table, sources, include, namespace="ZarvoLoader"):
    out = ["// The functions of a Zarvo core library build for a host that opens it at run time.",
           "// Generated from %s: edit the table, not this file." % ", ".join(sources),
           "#pragma once",
           "",
           '#include "%s"' % include,
           "",
           "#include <vector>",
           "",
           "namespace %s" % namespace,
           "{",
           "inline constexpr int kFunctionCount = %d;" % len(table.functions),
           "",
           "// One member per exported function, null until resolved (and when the build lacks it).",
           "struct Functions",
           "{"]
    for fn in table.functions:
        out.append("    " + fn.pointer_member())
    out += ["};",
            "",
            "// Every name through lookup(name) -> void*; the names the build does not export go to missing.",
            "template <class Lookup>",
            "inline void Resolve(Functions& f, Lookup lookup, std::vector<const char*>* missing = nullptr)",
            "{"]
    for fn in table.functions:
        out.append('    f.%s = reinterpret_cast<decltype(f.%s)>(lookup("%s"));' % (fn.name, fn.name, fn.name))
        out.append('    if (!f.%s && missing)' % fn.name)
        out.append('        missing->push_back("%s");' % fn.name)
    out.append("}")
    if table.zarvo25:
        # A host that opens a Zarvo25 build tells it by the names it lacks, exactly these.
        for form in ZARVO25_FORMS:
            lacks = zarvo25_lacks(table, form)
            out += ["", "inline const char* const kNotInZarvo25_%s[] = {%s};" % (form, ", ".join(
                ['"%s"' % n for n in lacks] or ["nullptr"])), "inline constexpr int kNotInZarvo25_%sCount = %d;" % (form, len(lacks))]
    out += ["} // namespace %s" % namespace, ""]
    return "\n".join(out)

# Numbers a call by name reads from a word, and the conversion of the word.
CALL_NUMBERS = {t: "Integer" for t in INTEGER_TYPES + ("long", "int64_t")}
CALL_NUMBERS.update({"float": "Float", "double": "Float", "bool": "Bool"})
CALL_BUFFER = 256


def call_lines(fn):
    """The branch of Call for one row, or None when a parameter cannot be given as a word or the result is
    not a number."""
    if fn.result not in CALL_NUMBERS and fn.result not in ("void", "ZarvoHandle"):
        return None
    lines, args, outs, word = [], [], [], 1
    params = fn.params
    skip_size = set()
    for i, p in enumerate(params):
        if i in skip_size:
            continue
        local = "a%d" % i
        if p.kind:
            args.append("handles.%s" % p.kind)
        elif p.type in CALL_NUMBERS:
            lines.append("        %s %s{};" % (p.type, local))
            lines.append("        if (!Read%s(words.value(%d), %s))" % (CALL_NUMBERS[p.type], word, local))
            lines.append('            return Refuse(error, name, "%s");' % p.name)
            args.append(local)
            word += 1
        elif p.type == "const char*":
            lines.append("        const QByteArray %s = words.value(%d).toLatin1();" % (local, word))
            args.append("%s.constData()" % local)
            word += 1
        elif p.type == "char*":
            lines.append("        char %s[%d] = {};" % (local, CALL_BUFFER))
            args.append(local)
            outs.append('"%s=\\"" + QString::fromLatin1(%s) + "\\""' % (p.name, local))
            if i + 1 < len(params) and params[i + 1].type in INTEGER_TYPES and not params[i + 1].kind:
                skip_size.add(i + 1)
                args.append("%d" % CALL_BUFFER)
        elif p.type.endswith("*") and p.type[:-1] in CALL_NUMBERS:
            lines.append("        %s %s{};" % (p.type[:-1], local))
            args.append("&%s" % local)
            outs.append('"%s=" + Printed(%s)' % (p.name, local))
        else:
            return None
    call = "f.%s(%s)" % (fn.name, ", ".join(args))
    out = ["    if (name == QLatin1String(\"%s\"))" % fn.name, "    {",
           "        if (!f.%s)" % fn.name,
           '            return Refuse(error, name, nullptr);',
           "        if (words.size() != %d)" % word,
           '            return Refuse(error, name, "%d words");' % (word - 1)]
    out += lines
    if fn.result == "void":
        out.append("        %s;" % call)
        out.append("        QStringList parts;")
    else:
        out.append("        const auto result = %s;" % call)
        out.append('        QStringList parts{QStringLiteral("= ") + Printed(result)};')
    for o in outs:
        out.append("        parts << %s;" % o)
    out.append('        printed = words.join(QLatin1Char(\' \')) + QStringLiteral(" => ") + parts.join(QStringLiteral("; "));')
    out += ["        return true;", "    }"]
    return out


def calls_text(table, sources, include, namespace="ZarvoLoader"):
    out = ["// Calls the functions of a Zarvo core library build by name, for scripts.",
           "// Generated from %s: edit the table, not this file." % ", ".join(sources),
           "#pragma once",
           "",
           '#include "%s"' % include,
           "",
           "#include <QString>",
           "#include <QStringList>",
           "",
           "#include <type_traits>",
           "",
           "namespace %s" % namespace,
           "{",
           "// The handles a call is given for its handle parameters.",
           "struct CallHandles",
           "{"]
    out += ["    ZarvoHandle %s = 0;" % k for k in HANDLE_KINDS]
    out += ["};",
            "",
            "namespace CallWords",
            "{",
            "template <class T> bool ReadInteger(const QString& word, T& value)",
            "{",
            "    bool ok = false;",
            "    const qlonglong number = word.toLongLong(&ok, 0);",
            "    value = static_cast<T>(number);",
            "    return ok && static_cast<qlonglong>(value) == number;",
            "}",
            "template <class T> bool ReadFloat(const QString& word, T& value)",
            "{",
            "    bool ok = false;",
            "    value = static_cast<T>(word.toDouble(&ok));",
            "    return ok;",
            "}",
            "inline bool ReadBool(const QString& word, bool& value)",
            "{",
            '    value = word == QLatin1String("1") || word == QLatin1String("true");',
            '    return value || word == QLatin1String("0") || word == QLatin1String("false");',
            "}",
            "template <class T> QString Printed(T value)",
            "{",
            "    if constexpr (std::is_same_v<T, bool>)",
            '        return value ? QStringLiteral("true") : QStringLiteral("false");',
            "    else if constexpr (std::is_floating_point_v<T>)",
            "        return QString::number(static_cast<double>(value), 'g', 9);",
            "    else",
            "        return QString::number(static_cast<qlonglong>(value));",
            "}",
            "inline bool Refuse(QString& error, const QString& name, const char* why)",
            "{",
            '    error = why ? name + QStringLiteral(": the arguments are ") + QLatin1String(why)',
            '                : name + QStringLiteral(": the build does not export it");',
            "    return false;",
            "}",
            "} // namespace CallWords",
            "",
            "// words: the function's name, then one word per parameter that is neither a handle nor a text",
            "// buffer (buffers are 256 bytes; pointers to numbers are handed back). True with the words, the",
            "// result and what came back in printed (\"NAME ARGS => = result; out=value\"); false with the reason",
            "// in error.",
            "inline bool Call(const Functions& f, const CallHandles& handles, const QStringList& words, QString& printed,",
            "                 QString& error)",
            "{",
            "    using namespace CallWords;",
            "    const QString name = words.value(0);"]
    for fn in table.functions:
        lines = call_lines(fn)
        if lines:
            out += lines
    out += ['    error = name + QStringLiteral(": no function of this name can be called by name");',
            "    return false;",
            "}",
            "} // namespace %s" % namespace,
            ""]
    return "\n".join(out)


ZARVO25_FORMS = ("2004", "2003")


def zarvo25_lacks(table, form):
    """The names a Zarvo25 build of that form does not export: rows marked absent, and in 2003 also those
    marked 2004."""
    return [fn.name for fn in table.functions
            if table.zarvo25.get(fn.name) == "absent" or (form == "2003" and table.zarvo25.get(fn.name) == "2004")]


def filter_zarvo25(table, form):
    unknown = sorted(set(table.zarvo25) - {fn.name for fn in table.functions})
    if unknown:
        raise TableError("@zarvo25 names rows the tables lack: %s" % ", ".join(unknown))
    lacks = set(zarvo25_lacks(table, form))
    table.functions = [fn for fn in table.functions if fn.name not in lacks]


def version_script_text(table):
    """A linker version script that leaves exactly the table's functions visible."""
    names = "".join("        %s;\n" % fn.name for fn in table.functions)
    return "/* Generated from the export tables. */\n{\n    global:\n%s    local:\n        *;\n};\n" % names


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--table", action="append", required=True)
    parser.add_argument("--header")
    parser.add_argument("--guard", default="ZARVO_EXPORTS_H")
    parser.add_argument("--names")
    parser.add_argument("--version-script")
    parser.add_argument("--probes")
    parser.add_argument("--c-probes")
    parser.add_argument("--c-include")
    parser.add_argument("--c-range-probes")
    parser.add_argument("--forwarders")
    parser.add_argument("--forwarders-table", action="append", default=[])
    parser.add_argument("--forwarders-include")
    parser.add_argument("--loader")
    parser.add_argument("--loader-include")
    parser.add_argument("--loader-namespace", default="ZarvoLoader")
    parser.add_argument("--calls")
    parser.add_argument("--calls-include")
    parser.add_argument("--zarvo25", choices=ZARVO25_FORMS,
                        help="only the rows that this Zarvo25 build exports, by the tables' @zarvo25 marks")
    args = parser.parse_args(argv)
    table = Table()
    try:
        for path in args.table:
            read_table(path, table)
        if args.zarvo25:
            filter_zarvo25(table, args.zarvo25)
        sources = [os.path.basename(p) for p in args.table]
        if args.header:
            write_if_changed(args.header, header_text(table, args.root, args.guard, sources))
        if args.names:
            write_if_changed(args.names, names_text(table))
        if args.version_script:
            write_if_changed(args.version_script, version_script_text(table))
        if args.probes:
            write_if_changed(args.probes, probes_text(table, sources))
        if args.c_probes:
            if not args.c_include:
                raise TableError("--c-probes needs --c-include")
            write_if_changed(args.c_probes, c_probes_text(table, sources, args.c_include))
        if args.c_range_probes:
            if not args.c_include:
                raise TableError("--c-range-probes needs --c-include")
            write_if_changed(args.c_range_probes, c_range_probes_text(table, sources, args.c_include))
        if args.loader:
            if not args.loader_include:
                raise TableError("--loader needs --loader-include")
            write_if_changed(args.loader, loader_text(table, sources, args.loader_include, args.loader_namespace))
        if args.calls:
            if not args.calls_include:
                raise TableError("--calls needs --calls-include")
            write_if_changed(args.calls, calls_text(table, sources, args.calls_include, args.loader_namespace))
        if args.forwarders:
            if not args.forwarders_include:
                raise TableError("--forwarders needs --forwarders-include")
            own = {os.path.basename(p) for p in args.forwarders_table}
            write_if_changed(args.forwarders, forwarders_text(table, sources, own, args.forwarders_include))
    except (TableError, OSError) as e:
        print("zarvo_exports_gen: %s" % e, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
