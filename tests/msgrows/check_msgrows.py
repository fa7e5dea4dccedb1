#!/usr/bin/env python3
"""Holds the sample's change, conflict, tool-tip and hint rows to the row
table beside them (data/pddevdep/messagerows.txt): a row that the rule file,
the driver or the table names must have a text in the sample; a row the
sample holds must be named in the table; a row's %-items must be the ones
its caller fills.  Of the message rows (MessageStr) the table lists those
that lead or follow another row and those the caller fills: they must have
a text with those %-items, and a row that leads another ends with a line
break.

usage: check_msgrows.py SOURCE_ROOT [MESSAGES RULES TABLE]
"""
import os
import re
import sys

SECTIONS = {"MessageStr": "Msg", "ChgMessageStr": "Chg", "CstMessageStr": "Cst", "ToolChipStr": "Tip", "HintStr": "Hint"}
RULE_ACTIONS = {"change": "Chg", "prohibit": "Cst", "stopicon": "Tip", "evaluate": "Hint"}
CODE_TABLES = {"MSGTABLE_CHANGE": "Chg", "MSGTABLE_CONFLICT": "Cst", "MSGTABLE_TOOLTIP": "Tip", "MSGTABLE_HINT": "Hint"}


def placeholders(text):
    return [m for m in re.findall(r"%[-+#0]*\d*(?:\.\d+)?(?:l|h)?[dsuxXcf%]", text) if m != "%%"]


def read_messages(path):
    rows, section = {}, None
    for line in open(path, encoding="utf-8"):
        line = line.rstrip("\n")
        m = re.match(r"\[(\w+)\]", line)
        if m:
            section = SECTIONS.get(m.group(1))
            continue
        m = re.match(r"([A-Za-z]+)(\d+)\s*=\s*\"(.*)\"\s*$", line)
        if section and m:
            rows[(section, int(m.group(2)))] = m.group(3)
    return rows


def read_rules(path):
    named = set()
    for line in open(path, encoding="utf-8"):
        if line.lstrip().startswith(";"):
            continue
        for act, n in re.findall(r"\b(change|prohibit|stopicon|evaluate)\((\d+)\)", line):
            named.add((RULE_ACTIONS[act], int(n)))
    return named


def read_table(path):
    rows, errors = {}, []
    for i, line in enumerate(open(path, encoding="utf-8"), 1):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        parts = [p.strip() for p in line.split("|")]
        m = re.match(r"(Msg|Chg|Cst|Tip|Hint)\s+(\d+)$", parts[0])
        if len(parts) != 4 or not m or not parts[2] or not parts[3]:
            errors.append("%s:%d: not 'table row | placeholders | where | when'" % (path, i))
            continue
        key = (m.group(1), int(m.group(2)))
        if key in rows:
            errors.append("%s:%d: %s %d twice" % (path, i, key[0], key[1]))
        rows[key] = ([] if parts[1] == "-" else parts[1].split(), parts[2])
    return rows, errors


def read_code(root):
    named = set()
    pats = [
        (re.compile(r"\b(MSGTABLE_CHANGE|MSGTABLE_CONFLICT|MSGTABLE_TOOLTIP|MSGTABLE_HINT),\s*(\d+)\b"), None),
        (re.compile(r"ShowBuiltinIcon\(\s*c,\s*s,\s*(\d+)"), "Tip"),
        (re.compile(r"AppendHintRow\(\s*\w+,\s*(\d+)\)"), "Hint"),
    ]
    for d, _, files in os.walk(os.path.join(root, "driver")):
        for f in files:
            if not f.endswith((".cpp", ".h")):
                continue
            text = open(os.path.join(d, f), encoding="utf-8", errors="replace").read()
            for pat, table in pats:
                for m in pat.finditer(text):
                    if table:
                        named.add((table, int(m.group(1))))
                    else:
                        named.add((CODE_TABLES[m.group(1)], int(m.group(2))))
    return named


def main(argv):
    root = argv[1]
    messages = argv[2] if len(argv) > 2 else os.path.join(root, "data/pddevdep/messages.zpds")
    rules = argv[3] if len(argv) > 3 else os.path.join(root, "data/pduicore.zpds")
    table_path = argv[4] if len(argv) > 4 else os.path.join(root, "data/pddevdep/messagerows.txt")
    sample = read_messages(messages)
    table, errors = read_table(table_path)
    by_rule = read_rules(rules)
    by_code = read_code(root)
    name = lambda k: "%s %d" % k
    for k in sorted(by_rule - set(table)):
        errors.append("%s: named by the rule file, not in the row table" % name(k))
    for k in sorted(by_code - set(table)):
        errors.append("%s: named by the driver, not in the row table" % name(k))
    for k in sorted((by_rule | by_code | set(table)) - {k for k, v in sample.items() if v}):
        errors.append("%s: named, but the sample has no text for it" % name(k))
    for k in sorted(k for k in set(sample) - set(table) if k[0] != "Msg"):
        errors.append("%s: the sample holds it, nothing names it: \"%s\"" % (name(k), sample[k]))
    for k in sorted(set(sample) & set(table)):
        if placeholders(sample[k]) != table[k][0]:
            errors.append("%s: fills %s, the text has %s" % (name(k), table[k][0] or "nothing", placeholders(sample[k])))
        if "a line break follows" in table[k][1] and not sample[k].endswith("\\n"):
            errors.append("%s: leads another row but ends without a line break" % name(k))
    for e in errors:
        print(e)
    print("%d rows checked, %d faults" % (len(table), len(errors)))
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
