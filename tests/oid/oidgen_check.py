#!/usr/bin/python3
"""Runs the OID generator on small tables: a good one must give exactly the expected
database records, catalogue lines and constants; each broken one must be refused with its
diagnostic and leave no output behind.

Usage: oidgen_check.py PATH_TO_OIDGEN
"""

import os
import subprocess
import sys
import tempfile

GOOD = """\
# a small registry
ID_SYN_TEXT        1.2.3.5.10    syn
ID_OC_JOB          1.2.3.3.1     oc
ID_VC_STATE        1.2.3.6.0     vc
ID_ATT_JOB_NAME    1.2.3.3.1.1   att syntax=TEXT card=single specify=2 flags=supported,console supported=JOB_NAME classes=JOB vc=STATE
ID_ATT_ALL         1.2.3.3.0.9   att card=multi classes=* flags=nocheck,spare,spare=5
ID_VAL_STATE_READY 1.2.3.6.0.1   val vc=STATE represents=STATE name=ready ext=ID_ATT_ALL
"""

GOOD_DATABASE = """\
! OIDDB
0 1.2.3.5.10 3 0 0 1 0 0 0 0 0 0 0
NULL NULL NULL NULL NULL
0
0
0
0 1.2.3.3.1 4 0 0 1 0 0 0 0 0 0 0
NULL NULL NULL NULL NULL
0
0
0
0 1.2.3.6.0 5 0 0 1 0 0 0 0 0 0 0
NULL NULL NULL NULL NULL
0
0
0
0 1.2.3.3.1.1 1 1 2 1 1 0 0 1 0 0 0
1.2.3.5.10 1.2.3.3.1.1 NULL NULL NULL
1 1.2.3.3.1
1 1.2.3.6.0
0
0 1.2.3.3.0.9 1 3 0 0 0 0 0 0 0 1 5
NULL NULL NULL NULL NULL
1 1.2.3.3.1
0
0
0 1.2.3.6.0.1 2 0 0 1 0 0 0 0 0 0 0
NULL NULL NULL 1.2.3.6.0 NULL
0
1 1.2.3.6.0
1 1.2.3.3.0.9
"""

GOOD_CATALOGUE = """\
!VERSION 1
text 1.2.3.5.10
job 1.2.3.3.1
state 1.2.3.6.0
job-name 1.2.3.3.1.1
all 1.2.3.3.0.9
ready 1.2.3.6.0.1
"""

BASE = "ID_SYN_TEXT 1.2.3.5.10 syn\nID_OC_JOB 1.2.3.3.1 oc\n"

# (what is wrong, extra rows, text the diagnostic must hold)
BROKEN = [
    ("two constants, one identifier", "ID_OC_QUEUE 1.2.3.3.1 oc\n", "has the identifier of"),
    ("one constant twice", "ID_OC_JOB 1.2.3.3.2 oc\n", "already defined"),
    ("identifier with a leading zero", "ID_OC_QUEUE 1.2.3.03 oc\n", "not a dotted identifier"),
    ("identifier with one arc", "ID_OC_QUEUE 7 oc\n", "not a dotted identifier"),
    ("arc beyond 32 bits", "ID_OC_QUEUE 1.2.4294967296 oc\n", "not a dotted identifier"),
    ("kind against the family", "ID_VAL_X 1.2.3.6.1.1 att card=single\n", "must be of kind val"),
    ("attribute without cardinality", "ID_ATT_X 1.2.3.3.1.2 att\n", "needs card="),
    ("unknown syntax", "ID_ATT_X 1.2.3.3.1.2 att card=single syntax=NOPE\n",
     "names unknown ID_SYN_NOPE"),
    ("class that is no object class", "ID_ATT_X 1.2.3.3.1.2 att card=single classes=TEXT\n",
     "names unknown ID_OC_TEXT"),
    ("attribute field on a value", "ID_VAL_X 1.2.3.6.1.1 val syntax=TEXT\n", "only for attributes"),
    ("unknown field", "ID_VAL_X 1.2.3.6.1.1 val colour=red\n", "unknown field"),
    ("unknown flag", "ID_VAL_X 1.2.3.6.1.1 val flags=loud\n", "unknown flag"),
    ("catalogue name used twice in a kind", "ID_OC_QUEUE 1.2.3.3.51 oc name=JOB\n",
     "already used by ID_OC_JOB"),
    ("catalogue name with a blank", 'ID_OC_QUEUE 1.2.3.3.51 oc name="a\n',
     "cannot be a catalogue name"),
    ("no family", "ID_THING 1.2.3.9 vc\n", "belongs to no constant family"),
    ("too many classes", "ID_ATT_X 1.2.3.3.1.2 att card=multi classes=%s\n"
     % ",".join(["JOB"] * 256), "more than 255"),
]


def run(generator, table_text, folder):
    table = os.path.join(folder, "t.txt")
    with open(table, "w", encoding="utf-8") as f:
        f.write(table_text)
    out = {"database": os.path.join(folder, "ws", "oids", "zov.db"),
           "catalogue": os.path.join(folder, "ws", "nls", "en_US", "Qv", "zovoid.cat"),
           "header": os.path.join(folder, "gen", "oid", "OidConstants.h")}
    result = subprocess.run([sys.executable, generator, "--table", table,
                             "--database", out["database"], "--catalogue", out["catalogue"],
                             "--header", out["header"], "--units",
                             os.path.join(folder, "gen", "oid")],
                            capture_output=True, text=True)
    return result, out


def body(path, marker):
    # The generated files open with a note before their header line.
    with open(path, encoding="utf-8") as f:
        text = f.read()
    return text[text.index(marker):]


def main(argv):
    generator = argv[0]
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        result, out = run(generator, GOOD, folder)
        if result.returncode != 0:
            failures.append("good table refused: " + result.stderr)
        else:
            if body(out["database"], "! OIDDB") != GOOD_DATABASE:
                failures.append("database differs:\n" + body(out["database"], "! OIDDB"))
            if body(out["catalogue"], "!VERSION") != GOOD_CATALOGUE:
                failures.append("catalogue differs:\n" + body(out["catalogue"], "!VERSION"))
            with open(out["header"], encoding="utf-8") as f:
                header = f.read()
            for line in ('#include "oid/Oid.h"', "extern const Oid ID_ATT_JOB_NAME;",
                         "extern const Oid ID_VAL_STATE_READY;"):
                if line not in header:
                    failures.append("header lacks " + line)
            with open(os.path.join(folder, "gen", "oid", "OidConstantsAtt.cpp"),
                      encoding="utf-8") as f:
                unit = f.read()
            if 'const Oid ID_ATT_JOB_NAME("1.2.3.3.1.1");' not in unit or "ID_VAL_" in unit:
                failures.append("attribute unit wrong:\n" + unit)
    for what, rows, expected in BROKEN:
        with tempfile.TemporaryDirectory() as folder:
            result, out = run(generator, BASE + rows, folder)
            if result.returncode == 0:
                failures.append("%s: accepted" % what)
            elif expected not in result.stderr or "t.txt:" not in result.stderr:
                failures.append("%s: diagnostic '%s'" % (what, result.stderr.strip()))
            if any(os.path.exists(p) for p in out.values()):
                failures.append("%s: output written for a refused table" % what)
    for message in failures:
        print("FAIL: " + message)
    if failures:
        return 1
    print("OK: good table and %d broken tables" % len(BROKEN))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
