#!/usr/bin/python3
"""Checks the generated OID data of the test workspace and the generated constants.

Reads the OID database and the en_US catalogue from the workspace named by QVBASE, the way
the dictionary reads them, and the generated header and defining units. It replays what the
loader does with the database (the interning hash table with its probe limit, the kind
lists) and what a name lookup does with the catalogue, so that data the server would
refuse or misread at start-up fails here first. Written apart from the generator on
purpose: it shares no code with scripts/oidgen.py.

Usage: oid_data_check.py HEADER UNITS_DIR      (QVBASE names the workspace)
"""

import collections
import os
import re
import sys

HASH_SLOTS = 5501
MAX_PASSED = 9              # a new node lies at most 9 slots after its start slot
DB_LINE_MAX = 1022
CAT_LINE_MAX = 510
CAT_FIELD_MAX = 255
DB_VERSION = "1"
TABLE_CAPACITY = {0: 512, 1: 1200, 2: 1500, 3: 128, 4: 32, 5: 256}
WHITE = " \t\n\v\f\r"

FAMILY_COUNTS = [("ID_ATT_", 787, 1), ("ID_VAL_", 1140, 2), ("ID_VC_", 156, 5),
                 ("ID_SYN_", 90, 3), ("ID_OC_", 21, 4), ("ID_QV_QVE_", 17, None)]
ROOTS = {"ID_DPA": "1.0.10175.1", "ID_OC": "1.0.10175.1.3", "ID_SYN": "1.0.10175.1.5",
         "ID_VC": "1.0.10175.1.6", "ID_OP": "1.0.10175.1.7"}

# Identifiers that lie off the usual arcs; they must stand exactly as given.
OFF_PATTERN = {
    "ID_ATT_BACK_SPACE": "1.0.18.0.4.2.3.2.21", "ID_ATT_PROBLEM_MESSAGE": "1.0.18.0.4.2.3.2.22",
    "ID_ATT_OUTPUT_BIN_NUMBERS": "1.0.18.0.4.2.3.2.23",
    "ID_ATT_JOB_BATCHES_READY": "1.0.18.0.4.2.3.2.24",
    "ID_ATT_PROTECTED_ATTRIBUTES": "1.0.18.0.4.2.3.2.25",
    "ID_ATT_FORWARD_SPACE": "1.0.18.0.4.2.3.2.26", "ID_ATT_ACCEPT_JOBS": "1.0.18.0.4.2.3.2.27",
    "ID_ATT_FORCE_DESTINATION_SETUP": "1.0.18.0.4.2.3.2.28",
    "ID_ATT_CURRENT_PAGE_PRINTING": "1.0.18.0.4.3.3.1.18",
    "ID_VC_ATTACHMENT_TYPE": "1.3.18.0.4.36.535",
    "ID_VAL_ATTACHMENT_TYPE_CHANNEL": "1.3.18.0.4.3.6.535.0",
    "ID_VAL_ATTACHMENT_TYPE_COMMAND": "1.3.18.0.4.3.6.535.1",
    "ID_VAL_ATTACHMENT_TYPE_TCPIP": "1.3.18.0.4.3.6.535.2",
    "ID_VAL_ATTACHMENT_TYPE_OTHER_DRIVER": "1.3.18.0.4.3.6.535.3",
    "ID_VAL_ATTACHMENT_TYPE_UPLOAD_TCPIP": "1.3.18.0.4.3.6.535.4",
    "ID_VAL_ATTACHMENT_TYPE_UPLOAD_SNA": "1.3.18.0.4.3.6.535.5",
    "ID_VAL_DOCUMENT_STATE_TRANSFER_PENDING": "1.0.10175.1.3.6.23.0",
    "ID_VAL_DOCUMENT_STATE_PENDING": "1.0.10175.1.3.6.23.1",
    "ID_VAL_DOCUMENT_STATE_PROCESSING": "1.0.10175.1.3.6.23.2",
    "ID_VAL_DOCUMENT_STATE_COMPLETED": "1.0.10175.1.3.6.23.3",
    "ID_VC_DOCUMENT_STATE": "1.0.10175.1.6.23",
    # constants that the server compares against everywhere
    "ID_ATT_GENERIC_DUMMY": "1.3.18.0.4.3.3.0.1", "ID_VAL_GENERIC_DUMMY": "1.3.18.0.4.3.6.2.1",
    "ID_VAL_GENERIC_NONE": "1.0.10175.1.6.2.0", "ID_VAL_TRUE": "1.3.18.0.4.3.6.999.6",
    "ID_VAL_FALSE": "1.3.18.0.4.3.6.999.7", "ID_OC_GENERIC": "1.0.10175.1.3.0",
    "ID_VC_GENERIC": "1.0.10175.1.6.2", "ID_OC_QUEUE": "1.2.840.113554.1.1.3.51",
    "ID_OC_LOG": "1.3.18.0.4.1.3.100", "ID_VAL_DESTINATION_MODEL_ANY": "1.3.18.0.4.3.6.566.100",
}
OFF_PATTERN.update(ROOTS)
# The medium names of the third branch: 17 values under 1.3.18.0.4.3.4.50.n.
EXTRA_MEDIA = ("ID_VAL_MEDIUM_STATEMENT", "ID_VAL_MEDIUM_7_75X4_ENVELOPE")
EXTRA_MEDIA_ARCS = set(range(1, 16)) | {17, 18}

# How many constants each registration arc holds, by node kind.
ARC_COUNTS = {
    "1.0.10175.1": {1: 295, 2: 535, 3: 72, 4: 18, 5: 61},
    "1.3.18.0.4.1": {2: 68, 4: 2, 5: 58},
    "1.3.18.0.4.2": {1: 44},
    "1.3.18.0.4.3": {1: 401, 2: 483, 3: 15, 5: 32},
    "1.3.18.0.4.36": {5: 1},
    "1.0.18.0.4": {1: 9},
    "1.2.840.113543.7": {1: 22, 2: 47, 3: 1, 5: 2},
    "1.2.840.113554.1.1": {1: 16, 2: 7, 3: 2, 4: 1, 5: 2},
}

failures = []


def fail(message):
    failures.append(message)


def atoi(text):
    m = re.match(r"\s*([+-]?\d+)", text)
    return int(m.group(1)) if m else 0


def arcs_of(dotted):
    # The loader takes atoi at the start of the text and just after each '.'.
    values = [atoi(dotted)]
    for i, ch in enumerate(dotted):
        if ch == ".":
            values.append(atoi(dotted[i + 1:]))
    return values


def hash_of(arcs):
    h = x = 0
    for a in arcs:
        a &= 0xFFFFFFFF
        h = ((h + a) << 8) & 0xFFFFFFFF
        x ^= a
    return h % HASH_SLOTS, x


class Node:
    def __init__(self, text):
        self.text = text
        self.arcs = arcs_of(text)
        self.kind = 0
        self.defined = False
        self.classes, self.vcs, self.exts = [], [], []
        self.refs = [None] * 5


class Dictionary:
    """The interning table as the loader builds it."""

    def __init__(self):
        self.slots = [None] * HASH_SLOTS
        self.nodes = []

    def create(self, text):
        start, key = hash_of(arcs_of(text))
        passed = 0
        for i in range(start, start + HASH_SLOTS):
            if i >= HASH_SLOTS:
                fail("%s: its probe chain runs past the end of the table" % text)
                return None
            node = self.slots[i]
            if node is None:
                if passed > MAX_PASSED:
                    fail("%s: refused, %d occupied slots after its start slot" % (text, passed))
                    return None
                node = Node(text)
                node.key = key
                self.slots[i] = node
                self.nodes.append(node)
                return node
            if node.key == key:
                if node.text == text:
                    return node
                fail("%s: refused, same arc key as %s on its probe chain" % (text, node.text))
                return None
            passed += 1
        return None

    def lookup(self, text):
        arcs = arcs_of(text)
        start, key = hash_of(arcs)
        i = start
        while self.slots[i % HASH_SLOTS] is not None:
            node = self.slots[i % HASH_SLOTS]
            if node.key == key:
                return node
            i += 1
        return None


def db_tokens(line):
    # Blanks, commas and line feeds separate tokens; a tab does not.
    return [t for t in re.split(r"[ ,\n]+", line) if t]


def load_database(path, dictionary):
    with open(path, encoding="ascii") as f:
        lines = f.read().split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    start = None
    for i, line in enumerate(lines):
        if len(line) > 510:
            fail("%s:%d: line before the header longer than 511 characters" % (path, i + 1))
        if line.startswith("! OIDDB"):
            start = i + 1
            break
    if start is None:
        fail("%s: no '! OIDDB' header" % path)
        return
    body = lines[start:]
    if len(body) % 5:
        fail("%s: %d lines after the header, not whole records of five" % (path, len(body)))
    for r in range(0, len(body) - len(body) % 5, 5):
        where = "%s:%d" % (path, start + r + 1)
        record = body[r:r + 5]
        for line in record:
            if len(line) > DB_LINE_MAX:
                fail("%s: record line longer than %d characters" % (where, DB_LINE_MAX))
            if "\t" in line or not line.strip():
                fail("%s: record line empty or holding a tab" % where)
        head = db_tokens(record[0])
        if len(head) != 13 or head[0] != "0" or not all(re.fullmatch(r"-?\d+", t)
                                                         for t in [head[0]] + head[2:]):
            fail("%s: head line needs 13 tokens of a definition record" % where)
            continue
        node = dictionary.create(head[1])
        if node is None:
            continue
        if node.defined:
            fail("%s: %s defined twice" % (where, head[1]))
        node.defined = True
        node.kind = int(head[2]) & 7
        node.card = int(head[3]) & 7
        node.specify = int(head[4]) & 3
        refs = db_tokens(record[1])
        if len(refs) != 5:
            fail("%s: reference line needs 5 tokens" % where)
            continue
        node.refs = [None if t == "NULL" else dictionary.create(t) for t in refs]
        lists = []
        for line in record[2:5]:
            tokens = db_tokens(line)
            if not tokens or not re.fullmatch(r"\d+", tokens[0]) or \
                    int(tokens[0]) != len(tokens) - 1 or int(tokens[0]) > 255:
                fail("%s: list line '%s' does not hold its count" % (where, line[:40]))
                lists.append([])
                continue
            lists.append([dictionary.create(t) for t in tokens[1:]])
        node.classes, node.vcs, node.exts = lists


def check_dictionary(dictionary, constants):
    for node in dictionary.nodes:
        if not node.defined or not 1 <= node.kind <= 5:
            fail("%s: named but never defined with a kind from 1 to 5" % node.text)
    for name, oid in constants.items():
        node = dictionary.lookup(oid)
        if node is None or node.text != oid:
            fail("%s (%s): lookup does not find its own node" % (name, oid))
    by_kind = collections.Counter(n.kind for n in dictionary.nodes)
    for kind, count in by_kind.items():
        if kind in TABLE_CAPACITY and count > TABLE_CAPACITY[kind] - 1:
            fail("%d nodes of kind %d do not fit the catalogue table" % (count, kind))
    for node in dictionary.nodes:
        if node.kind == 1:
            if node.card not in (1, 2, 3, 4):
                fail("%s: attribute without a cardinality" % node.text)
            if node.refs[0] is not None and node.refs[0].kind != 3:
                fail("%s: its syntax is not a syntax" % node.text)
            for ref in node.refs[1:3]:
                if ref is not None and ref.kind != 1:
                    fail("%s: its supported or ready link is not an attribute" % node.text)
            if any(c.kind != 4 for c in node.classes if c):
                fail("%s: an object class of it is not an object class" % node.text)
        if any(v.kind != 5 for v in node.vcs if v):
            fail("%s: a value class of it is not a value class" % node.text)
    # Value classes must not nest in a cycle, or membership tests would not end.
    for node in dictionary.nodes:
        seen, todo = set(), list(node.vcs)
        while todo:
            vc = todo.pop()
            if vc is node:
                fail("%s: its value classes nest back to itself" % node.text)
                break
            if vc is not None and id(vc) not in seen:
                seen.add(id(vc))
                todo.extend(vc.vcs)


def read_field(line, pos):
    """One catalogue field from pos: (text, next pos), or (None, pos) when absent."""
    while pos < len(line) and line[pos] in WHITE:
        pos += 1
    if pos >= len(line) or line[pos] == "!":
        return None, len(line)
    if line[pos] == '"':
        end = line.find('"', pos + 1)
        if end < 0:
            return line[pos + 1:], len(line)
        return line[pos + 1:end], end + 1
    end = pos
    while end < len(line) and line[end] not in WHITE and line[end] != '"':
        end += 1
    return line[pos:end], end


def load_catalogue(path, dictionary):
    with open(path, "rb") as f:
        data = f.read().decode("latin-1")
    lines = data.split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    version = None
    entries = []
    for number, line in enumerate(lines, 1):
        line = line[:-1] if line.endswith("\r") else line
        if len(line) > CAT_LINE_MAX:
            fail("%s:%d: line longer than %d bytes" % (path, number, CAT_LINE_MAX))
        if version is None:
            if line.startswith("!VERSION") and line[8:].strip(WHITE):
                version = line[8:].lstrip(WHITE)
                if version != DB_VERSION:
                    fail("%s: version '%s', the database has '%s'" % (path, version, DB_VERSION))
            continue
        if "PREFIX=" in line or not line.strip(WHITE) or line.lstrip(WHITE).startswith("!"):
            continue
        fields, pos = [], 0
        for _ in range(4):
            text, pos = read_field(line, pos)
            if text is None:
                break
            if len(text) > CAT_FIELD_MAX:
                fail("%s:%d: field longer than %d bytes" % (path, number, CAT_FIELD_MAX))
            fields.append(text)
        if len(fields) < 2:
            fail("%s:%d: a name without an identifier ends the file" % (path, number))
            break
        if len(fields) >= 3 and fields[2][:1] in ("\x01", "\x02"):
            fail("%s:%d: special synonym not expected in generated data" % (path, number))
        node = dictionary.lookup(fields[1])
        if node is None or node.text != fields[1]:
            fail("%s:%d: %s is not in the database" % (path, number, fields[1]))
            continue
        entries.append((fields[0], node))
    if version is None:
        fail("%s: no '!VERSION' header" % path)
    return entries


def word_match(pattern, name):
    # Every word of the pattern must start the word of the name at the same place.
    p, n = pattern.lower().split("-"), name.lower().split("-")
    return len(p) <= len(n) and all(b.startswith(a) for a, b in zip(p, n))


def check_names(entries):
    by_kind = collections.defaultdict(list)
    for name, node in entries:
        by_kind[node.kind].append((name, node))
    for kind, items in by_kind.items():
        if len(items) > TABLE_CAPACITY[kind] - 1:
            fail("catalogue table of kind %d gets %d entries" % (kind, len(items)))
        by_first = collections.defaultdict(list)
        for name, node in items:
            by_first[name[:1].lower()].append((name, node))
        for name, node in items:
            # The lookup of a name: abbreviation matches among the entries of the kind,
            # then the exact ones, then those with as many words.
            found, nodes_found = [], set()
            for other, onode in by_first[name[:1].lower()]:
                if word_match(name, other) and id(onode) not in nodes_found:
                    nodes_found.add(id(onode))
                    found.append((other, onode))
            if len(found) > 1:
                exact = [f for f in found if f[0] == name]
                if exact:
                    found = exact
            if len(found) > 1:
                same = [f for f in found if f[0].count("-") == name.count("-")]
                if same:
                    found = same
            nodes = {id(f[1]) for f in found}
            if len(nodes) != 1 or found[0][1] is not node:
                fail("catalogue name '%s' does not resolve to exactly %s"
                     % (name, node.text))


def read_constants(header_path, units_dir):
    with open(header_path, encoding="utf-8") as f:
        header = f.read()
    if '#include "oid/Oid.h"' not in header or "namespace qv {" not in header:
        fail("%s: must include oid/Oid.h and declare in namespace qv" % header_path)
    declared = re.findall(r"^extern const Oid (ID_[A-Za-z0-9_]+);$", header, re.M)
    if len(declared) != len(set(declared)):
        fail("%s: a constant is declared twice" % header_path)
    defined = {}
    for unit in sorted(os.listdir(units_dir)):
        if not unit.endswith(".cpp"):
            continue
        with open(os.path.join(units_dir, unit), encoding="utf-8") as f:
            text = f.read()
        if '#include "oid/OidConstants.h"' not in text:
            fail("%s: does not include its header" % unit)
        for name, oid in re.findall(r'^const Oid (ID_[A-Za-z0-9_]+)\("([^"]*)"\);$', text, re.M):
            if name in defined:
                fail("%s defined twice" % name)
            defined[name] = oid
    if set(declared) != set(defined):
        fail("declared and defined constants differ: %s"
             % sorted(set(declared) ^ set(defined))[:10])
    return defined


def check_constants(constants, dictionary):
    seen = {}
    for name, oid in constants.items():
        if not re.fullmatch(r"(0|[1-9]\d*)(\.(0|[1-9]\d*))+", oid):
            fail("%s: '%s' is not a dotted identifier" % (name, oid))
        if oid in seen:
            fail("%s and %s share %s" % (seen[oid], name, oid))
        seen[oid] = name
    counted = collections.Counter()
    for name, oid in constants.items():
        node = dictionary.lookup(oid)
        kind = node.kind if node else None
        for prefix, _, expected in FAMILY_COUNTS:
            if name.startswith(prefix):
                counted[prefix] += 1
                if expected is not None and kind != expected:
                    fail("%s: node of kind %s, its family is of kind %d" % (name, kind, expected))
                break
        else:
            if name not in ROOTS:
                fail("%s belongs to no family" % name)
    for prefix, count, _ in FAMILY_COUNTS:
        if counted[prefix] != count:
            fail("%d constants %s..., expected %d" % (counted[prefix], prefix, count))
    if len(constants) != 2216:
        fail("%d constants in all, expected 2216" % len(constants))
    models = [n for n in constants
              if n.startswith("ID_VAL_DESTINATION_MODEL_") and n != "ID_VAL_DESTINATION_MODEL_ANY"]
    if len(models) != 34:
        fail("%d destination-model values, expected 34" % len(models))
    for n in models:
        if not re.fullmatch(r"1\.3\.18\.0\.4\.3\.6\.(566|548)\.\d+", constants[n]):
            fail("%s: %s is not under a model value class" % (n, constants[n]))
    for name, oid in OFF_PATTERN.items():
        if constants.get(name) != oid:
            fail("%s is %s, expected %s" % (name, constants.get(name), oid))
    extra = [n for n, o in constants.items() if o.startswith("1.3.18.0.4.3.4.50.")]
    if len(extra) != 17 or {int(constants[n].rsplit(".", 1)[1]) for n in extra} != EXTRA_MEDIA_ARCS \
            or not all(n in extra for n in EXTRA_MEDIA):
        fail("the 17 medium values of 1.3.18.0.4.3.4.50 are not as given")
    arcs = collections.defaultdict(collections.Counter)
    for name, oid in constants.items():
        if name in ROOTS or name.startswith("ID_QV_QVE_"):
            continue
        node = dictionary.lookup(oid)
        for arc in ARC_COUNTS:
            if oid.startswith(arc + "."):
                arcs[arc][node.kind if node else 0] += 1
                break
        else:
            fail("%s: %s lies under no registration arc" % (name, oid))
    for arc, counts in ARC_COUNTS.items():
        if dict(arcs[arc]) != counts:
            fail("arc %s holds %s, expected %s" % (arc, dict(arcs[arc]), counts))


def main(argv):
    if len(argv) != 2 or not os.environ.get("QVBASE"):
        print(__doc__)
        return 2
    base = os.environ["QVBASE"]
    try:
        constants = read_constants(argv[0], argv[1])
        dictionary = Dictionary()
        load_database(os.path.join(base, "oids", "zov.db"), dictionary)
        check_dictionary(dictionary, constants)
        check_constants(constants, dictionary)
        entries = load_catalogue(os.path.join(base, "nls", "en_US", "Qv", "zovoid.cat"),
                                 dictionary)
    except OSError as e:
        print("FAIL: %s" % e)
        return 1
    named = {id(node) for _, node in entries}
    for name, oid in constants.items():
        node = dictionary.lookup(oid)
        if node is not None and id(node) not in named:
            fail("%s has no name in the catalogue" % name)
    check_names(entries)
    for message in failures[:50]:
        print("FAIL: " + message)
    if failures:
        print("%d failures" % len(failures))
        return 1
    print("OK: %d constants, %d dictionary nodes, %d catalogue entries"
          % (len(constants), len(dictionary.nodes), len(entries)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
