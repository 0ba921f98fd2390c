#!/usr/bin/python3
"""Generates the OID database, the en_US OID catalogue and the C++ OID constants.

The single source is the OID registry table (data/oid/oid-registry.txt; its header comment
describes the columns). The build runs this script; nothing it writes is kept in the
source tree. Every run checks the whole table first and writes nothing when a row is
wrong, so a broken table stops the build with "file:line: message" diagnostics.

Outputs:
  --database   the OID database file read by the dictionary loader at start-up
  --catalogue  the en_US text catalogue (names of the OIDs)
  --header     oid/OidConstants.h, declaring every constant
  --units      folder for the defining units OidConstants<Family>.cpp
"""

import argparse
import os
import re
import sys

KINDS = {"att": 1, "val": 2, "syn": 3, "oc": 4, "vc": 5}
FAMILY_PREFIXES = [("ID_QV_QVE_", "val"), ("ID_ATT_", "att"), ("ID_VAL_", "val"),
                   ("ID_SYN_", "syn"), ("ID_OC_", "oc"), ("ID_VC_", "vc")]
ROOTS = {"ID_DPA", "ID_OC", "ID_OP", "ID_SYN", "ID_VC"}
CARDINALITY = {"single": 1, "multi": 3}
FLAG_NAMES = ("supported", "ready", "command", "filtered", "console", "spare", "nocheck")
FIELDS = ("syntax", "card", "specify", "flags", "supported", "ready", "represents", "classes",
          "vc", "ext", "name", "desc", "given")
ATTRIBUTE_ONLY = ("syntax", "card", "specify", "supported", "ready", "classes")
# Reference fields: the prefix they leave out and the kind the target must have.
REFERENCES = {"syntax": ("ID_SYN_", "syn"), "supported": ("ID_ATT_", "att"),
              "ready": ("ID_ATT_", "att"), "represents": ("ID_VC_", "vc"),
              "classes": ("ID_OC_", "oc"), "vc": ("ID_VC_", "vc")}

# Limits of the two file formats that the readers enforce.
DB_LINE_MAX = 1022       # a record line is read into 1024 bytes with its line feed
CAT_LINE_MAX = 510       # a catalogue line is read into 512 bytes with its line feed
CAT_FIELD_MAX = 255
LIST_MAX = 255           # counts of the list lines are kept in 8 bits
CATALOGUE_VERSION = "1"  # must equal the dictionary's version text
UNITS = (("Att", "attribute types", lambda r: r.name.startswith("ID_ATT_")),
         ("Val", "values", lambda r: r.name.startswith("ID_VAL_")),
         ("Vc", "value classes", lambda r: r.name.startswith("ID_VC_")),
         ("Syn", "syntaxes", lambda r: r.name.startswith("ID_SYN_")),
         ("Other", "roots, object classes and problem identifiers",
          lambda r: not r.name.startswith(("ID_ATT_", "ID_VAL_", "ID_VC_", "ID_SYN_"))))


class TableError(Exception):
    pass


class Row:
    def __init__(self, line, name, oid, kind, fields):
        self.line = line
        self.name = name
        self.oid = oid
        self.kind = kind
        self.fields = fields

    def list(self, key):
        value = self.fields.get(key)
        return value.split(",") if value else []


def family_kind(name):
    for prefix, kind in FAMILY_PREFIXES:
        if name.startswith(prefix):
            return kind
    return None


def derived_name(name):
    for prefix, _ in FAMILY_PREFIXES:
        if name.startswith(prefix):
            return name[len(prefix):].lower().replace("_", "-")
    return name[len("ID_"):].lower()


def valid_oid(text):
    if not re.fullmatch(r"(0|[1-9][0-9]*)(\.(0|[1-9][0-9]*))+", text):
        return False
    return all(int(arc) <= 0x7FFFFFFF for arc in text.split("."))


def valid_name(text):
    # A catalogue field: no white space, no double quote, not starting a comment.
    return (0 < len(text) <= CAT_FIELD_MAX and not text.startswith("!")
            and "PREFIX=" not in text and re.fullmatch(r"[^\s\"\x00-\x1f]+", text) is not None)


def parse_table(path):
    rows, errors = [], []
    with open(path, encoding="utf-8") as f:
        for number, text in enumerate(f, 1):
            text = text.rstrip("\n")
            if not text.strip() or text.lstrip().startswith("#"):
                continue
            where = "%s:%d" % (path, number)
            tokens = text.split()
            if len(tokens) < 3:
                errors.append("%s: a row needs a constant, an identifier and a kind" % where)
                continue
            fields = {}
            for token in tokens[3:]:
                key, sep, value = token.partition("=")
                if not sep or key not in FIELDS:
                    errors.append("%s: unknown field '%s'" % (where, token))
                elif key in fields:
                    errors.append("%s: field '%s' given twice" % (where, key))
                elif value == "":
                    errors.append("%s: field '%s' is empty" % (where, key))
                else:
                    fields[key] = value
            rows.append(Row(where, tokens[0], tokens[1], tokens[2], fields))
    return rows, errors


def check_rows(rows):
    errors = []
    by_name, by_oid = {}, {}
    for r in rows:
        if not re.fullmatch(r"ID_[A-Za-z0-9_]+", r.name):
            errors.append("%s: '%s' is not a constant name" % (r.line, r.name))
        if r.name in by_name:
            errors.append("%s: %s already defined at %s" % (r.line, r.name, by_name[r.name].line))
        by_name.setdefault(r.name, r)
        if not valid_oid(r.oid):
            errors.append("%s: '%s' is not a dotted identifier" % (r.line, r.oid))
        elif r.oid in by_oid:
            errors.append("%s: %s has the identifier of %s (%s)"
                          % (r.line, r.name, by_oid[r.oid].name, by_oid[r.oid].line))
        by_oid.setdefault(r.oid, r)
        if r.kind not in KINDS:
            errors.append("%s: unknown kind '%s'" % (r.line, r.kind))
        expected = family_kind(r.name)
        if expected and r.kind != expected:
            errors.append("%s: %s must be of kind %s" % (r.line, r.name, expected))
        if not expected and r.name not in ROOTS:
            errors.append("%s: %s belongs to no constant family" % (r.line, r.name))
    allclasses = [r.name for r in rows if r.kind == "oc"]
    names = {}
    for r in rows:
        f = r.fields
        if r.kind != "att":
            for key in ATTRIBUTE_ONLY:
                if key in f:
                    errors.append("%s: '%s' is only for attributes" % (r.line, key))
        elif "card" not in f:
            errors.append("%s: an attribute needs card=single or card=multi" % r.line)
        if "card" in f and f["card"] not in CARDINALITY:
            errors.append("%s: card must be single or multi" % r.line)
        if "specify" in f and f["specify"] not in ("0", "1", "2"):
            errors.append("%s: specify must be 0, 1 or 2" % r.line)
        for flag in r.list("flags"):
            if flag not in FLAG_NAMES and not re.fullmatch(r"spare=[0-7]", flag):
                errors.append("%s: unknown flag '%s'" % (r.line, flag))
        for key, (prefix, kind) in REFERENCES.items():
            targets = r.list(key)
            if key == "classes" and targets == ["*"]:
                targets = [n[len(prefix):] for n in allclasses]
            if key in ("syntax", "supported", "ready", "represents") and len(targets) > 1:
                errors.append("%s: '%s' takes one constant" % (r.line, key))
            for t in targets:
                target = by_name.get(prefix + t)
                if target is None:
                    errors.append("%s: %s names unknown %s%s" % (r.line, key, prefix, t))
                elif target.kind != kind:
                    errors.append("%s: %s%s is not of kind %s" % (r.line, prefix, t, kind))
        for t in r.list("ext"):
            if t not in by_name:
                errors.append("%s: ext names unknown %s" % (r.line, t))
        for key in ("classes", "vc", "ext"):
            if len(r.list(key)) > LIST_MAX:
                errors.append("%s: more than %d entries in '%s'" % (r.line, LIST_MAX, key))
        name = f.get("name", derived_name(r.name))
        if "name" in f and f["name"] == derived_name(r.name):
            errors.append("%s: name=%s repeats the derived name" % (r.line, f["name"]))
        if not valid_name(name):
            errors.append("%s: '%s' cannot be a catalogue name" % (r.line, name))
        key = (r.kind, name.lower())
        if key in names:
            errors.append("%s: catalogue name '%s' is already used by %s"
                          % (r.line, name, names[key].name))
        names.setdefault(key, r)
        if "desc" in f and not re.fullmatch(r"[1-9][0-9]{0,5}", f["desc"]):
            errors.append("%s: desc takes a message number" % r.line)
        if "given" in f and not re.fullmatch(r"[oscvkn]+", f["given"]):
            errors.append("%s: given takes the letters o s c v k n" % r.line)
    return errors


def resolve(rows):
    """Turns the rows into database records: (oid, head numbers, references, lists)."""
    by_name = {r.name: r for r in rows}
    allclasses = [r.oid for r in rows if r.kind == "oc"]
    records = []
    for r in rows:
        f = r.fields
        flags = r.list("flags")
        spare_value = 0
        for flag in flags:
            if flag.startswith("spare="):
                spare_value = int(flag[len("spare="):])
        head = [KINDS[r.kind], CARDINALITY.get(f.get("card"), 0), int(f.get("specify", "0")),
                0 if "nocheck" in flags else 1, int("supported" in flags),
                int("ready" in flags), int("filtered" in flags), int("console" in flags),
                int("command" in flags), int("spare" in flags), spare_value]

        def ref(key):
            if key not in f:
                return "NULL"
            return by_name[REFERENCES[key][0] + f[key]].oid

        refs = [ref("syntax"), ref("supported"), ref("ready"), ref("represents"), "NULL"]
        if f.get("classes") == "*":
            classes = list(allclasses)
        else:
            classes = [by_name["ID_OC_" + c].oid for c in r.list("classes")]
        vcs = [by_name["ID_VC_" + c].oid for c in r.list("vc")]
        exts = [by_name[c].oid for c in r.list("ext")]
        records.append((r, head, refs, classes, vcs, exts))
    return records


def database_text(records, source):
    lines = ["Generated from %s; do not edit." % source, "! OIDDB"]
    for r, head, refs, classes, vcs, exts in records:
        record = ["0 %s %s" % (r.oid, " ".join(str(n) for n in head)),
                  " ".join(refs),
                  " ".join([str(len(classes))] + classes),
                  " ".join([str(len(vcs))] + vcs),
                  " ".join([str(len(exts))] + exts)]
        for line in record:
            if len(line) > DB_LINE_MAX:
                raise TableError("%s: database line of %d characters (at most %d)"
                                 % (r.line, len(line), DB_LINE_MAX))
        lines.extend(record)
    return "\n".join(lines) + "\n"


def catalogue_text(rows, source):
    lines = ["! Generated from %s; do not edit." % source, "!VERSION " + CATALOGUE_VERSION]
    for r in rows:
        name = r.fields.get("name", derived_name(r.name))
        line = "%s %s" % (name, r.oid)
        if "desc" in r.fields:
            # The synonym field stands before the descriptor; the synonym is the name.
            line += " %s %s" % (name, r.fields["desc"])
        if len(line) > CAT_LINE_MAX:
            raise TableError("%s: catalogue line of %d bytes (at most %d)"
                             % (r.line, len(line), CAT_LINE_MAX))
        lines.append(line)
    return "\n".join(lines) + "\n"


def header_text(rows, source):
    out = ["// Generated from %s by scripts/oidgen.py; do not edit." % source,
           "// The OID constants of the system. Each names one node of the OID dictionary and",
           "// is bound when its defining unit is initialised; the constants are read-only.",
           "#pragma once", "", '#include "oid/Oid.h"', "", "namespace qv {", ""]
    out += ["extern const Oid %s;" % r.name for r in rows]
    out += ["", "} // namespace qv", ""]
    return "\n".join(out)


def unit_text(rows, what, source):
    out = ["// Generated from %s by scripts/oidgen.py; do not edit." % source,
           "// Definitions of the OID constants: %s." % what,
           '#include "oid/OidConstants.h"', "", "namespace qv {", ""]
    out += ['const Oid %s("%s");' % (r.name, r.oid) for r in rows]
    out += ["", "} // namespace qv", ""]
    return "\n".join(out)


def write(path, text):
    # Keep an unchanged file untouched so that dependent objects are not rebuilt.
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except OSError:
        pass
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    os.replace(tmp, path)


def main(argv):
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--table", required=True)
    p.add_argument("--database")
    p.add_argument("--catalogue")
    p.add_argument("--header")
    p.add_argument("--units")
    a = p.parse_args(argv)
    source = os.path.basename(a.table)
    try:
        rows, errors = parse_table(a.table)
        errors += check_rows(rows)
        if errors:
            raise TableError("\n".join(errors))
        outputs = []
        if a.database:
            outputs.append((a.database, database_text(resolve(rows), source)))
        if a.catalogue:
            outputs.append((a.catalogue, catalogue_text(rows, source)))
        if a.header:
            outputs.append((a.header, header_text(rows, source)))
        if a.units:
            for suffix, what, member in UNITS:
                outputs.append((os.path.join(a.units, "OidConstants%s.cpp" % suffix),
                                unit_text([r for r in rows if member(r)], what, source)))
    except (TableError, OSError) as e:
        print("oidgen: %s" % e, file=sys.stderr)
        return 1
    for path, text in outputs:
        write(path, text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
