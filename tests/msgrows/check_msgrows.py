#!/usr/bin/env python3
"""Holds the sample's message rows to the row table beside them
(data/pddevdep/messagerows.txt), to the rule file, to the edit rules and to
the driver's sources:

- a change, conflict, tool-tip, hint or icon-panel row that the rule file,
  the edit rules, the driver or the table names must have a text in the
  sample; a row of those tables that the sample holds must be named in the
  table; a row's %-items must be the ones its caller fills.  The driver
  names a row by number in a call (MSGTABLE_CHANGE, 73), in a list of rows
  of one table (MSGTABLE_CHANGE, {1, 74}), to the hint, tip and box helpers,
  and the settings icon panel by its cells' codes.
- Of the message rows (MessageStr) the table lists those that lead or
  follow another row and those the caller fills: they must have a text
  with those %-items, and a row that leads another ends with a line break.
  A message row the driver names by number must have a text.
- An edit rule (values.zpds) that checks a range names its caption, its
  text and both unit rows of the range, each taking the two bounds; a rule
  that checks a length and leads with a text that ends in a line break
  names the row that says the length, which takes the two lengths.
- A rule's stop-icon tip has somewhere to show: a dependent change's tip
  goes to the icon of its subject's control, which must have one; a
  forbidden option's tip goes to the option in its subject's list, which
  must be a list.

usage: check_msgrows.py SOURCE_ROOT [--messages F] [--rules F] [--table F]
                        [--values F] [--controls F]
"""
import argparse
import os
import re
import sys

SECTIONS = {"MessageStr": "Msg", "ChgMessageStr": "Chg", "CstMessageStr": "Cst", "ToolChipStr": "Tip",
            "HintStr": "Hint", "ViewTipsStr": "View"}
RULE_ACTIONS = {"change": "Chg", "prohibit": "Cst", "stopicon": "Tip", "evaluate": "Hint"}
CODE_TABLES = {"MSGTABLE_CHANGE": "Chg", "MSGTABLE_CONFLICT": "Cst", "MSGTABLE_TOOLTIP": "Tip", "MSGTABLE_HINT": "Hint",
               "MSGTABLE_VIEWTIP": "View"}
# Kinds of the control table (constraints/constrctl.h): a forbidden option's
# tip is an item tip of a list.
LIST_KINDS = {"CTRL_COMBO", "CTRL_LIST"}


def lines_of(path):
    with open(path, encoding="utf-8") as f:
        return f.read().splitlines(True)


def placeholders(text):
    return [m for m in re.findall(r"%[-+#0]*\d*(?:\.\d+)?(?:l|h)?[dsuxXcf%]", text) if m != "%%"]


def read_messages(path):
    rows, section = {}, None
    for line in lines_of(path):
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
    """The rows the rules name, and each rule's kind, subject and stop-icon
    rows with its line."""
    named, icons = set(), []
    for i, line in enumerate(lines_of(path), 1):
        if line.lstrip().startswith(";"):
            continue
        for act, n in re.findall(r"\b(change|prohibit|stopicon|evaluate)\((\d+)\)", line):
            named.add((RULE_ACTIONS[act], int(n)))
        m = re.match(r"\s*rule\s+(\w+)\s+subject=(\w+)", line)
        if m:
            for n in re.findall(r"\bstopicon\((\d+)\)", line):
                icons.append((i, m.group(1), m.group(2), int(n)))
    return named, icons


def read_table(path):
    rows, errors = {}, []
    for i, line in enumerate(lines_of(path), 1):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        parts = [p.strip() for p in line.split("|")]
        m = re.match(r"(Msg|Chg|Cst|Tip|Hint|View)\s+(\d+)$", parts[0])
        if len(parts) != 4 or not m or not parts[2] or not parts[3]:
            errors.append("%s:%d: not 'table row | placeholders | where | when'" % (path, i))
            continue
        key = (m.group(1), int(m.group(2)))
        if key in rows:
            errors.append("%s:%d: %s %d twice" % (path, i, key[0], key[1]))
        rows[key] = ([] if parts[1] == "-" else parts[1].split(), parts[2])
    return rows, errors


def numbers(text):
    """The whole numbers of a text, but for array indexes."""
    return [int(n) for n in re.findall(r"(?<![\w.\[])(\d+)(?![\w.\]])", text)]


def call_args(text, start):
    """The text of a call's arguments from just after its '(' to the
    matching ')'."""
    depth, i = 1, start
    while i < len(text) and depth:
        depth += {"(": 1, ")": -1}.get(text[i], 0)
        i += 1
    return text[start:i - 1]


def read_code(root):
    """The rows the driver names by number: {(table, row)}."""
    named = set()
    pats = [
        (re.compile(r"\b(MSGTABLE_(?:CHANGE|CONFLICT|TOOLTIP|HINT|VIEWTIP)),\s*(\d+)\b"), None),
        (re.compile(r"ShowBuiltinIcon\(\s*c,\s*s,\s*(\d+)"), "Tip"),
        (re.compile(r"AppendHintRow\(\s*\w+,\s*(\d+)\)"), "Hint"),
        (re.compile(r"AddToolChipTool\([^;]*,\s*(\d+)\)"), "Tip"),
    ]
    lists = re.compile(r"\b(MSGTABLE_(?:CHANGE|CONFLICT|TOOLTIP|HINT|VIEWTIP)),\s*\{([\d,\s]+)\}")
    # Message rows: caption, text and the row after it of the box helpers,
    # and the range rows of the dialogs' own range checks.
    boxes = re.compile(r"\b(MyMessageBox|MyMessageBoxStr|ShowMessageStrBox|OkRange|ShowRangeWarning)\(")
    for d, _, files in os.walk(os.path.join(root, "driver")):
        for f in files:
            if not f.endswith((".cpp", ".h")):
                continue
            path = os.path.join(d, f)
            with open(path, encoding="utf-8", errors="replace") as fh:
                text = fh.read()
            for pat, table in pats:
                for m in pat.finditer(text):
                    if table:
                        named.add((table, int(m.group(1))))
                    else:
                        named.add((CODE_TABLES[m.group(1)], int(m.group(2))))
            for m in lists.finditer(text):
                for n in numbers(m.group(2)):
                    named.add((CODE_TABLES[m.group(1)], n))
            for m in boxes.finditer(text):
                # Declarations name no row: only whole numbers count.
                args = [a.strip() for a in call_args(text, m.end()).split(",")]
                if m.group(1) in ("MyMessageBox", "MyMessageBoxStr"):
                    rows = args[1:4]
                elif m.group(1) == "ShowMessageStrBox":
                    rows = [re.sub(r"\s*\*\s*(?:290|MSGTABLE_ROW_CCH)$", "", a) for a in args[1:3]]
                elif m.group(1) == "OkRange":
                    rows = args[-1:]
                else:
                    rows = args[1:2]
                named.update(("Msg", int(a)) for a in rows if re.fullmatch(r"\d+", a) and int(a) > 0)
            if f == "previewicon.cpp":
                # The panel's codes: what its cells hand to Tip() and the
                # codes they choose.
                for m in re.finditer(r"\b\w*Tip\(", text):
                    named.update(("View", n) for n in numbers(call_args(text, m.end())))
                for m in re.finditer(r"\bcode\s*=([^;]*);", text):
                    named.update(("View", n) for n in numbers(m.group(1)))
    return named


def read_controls(path):
    """The control table's rows by keyword: [(kind, icon control)]."""
    rows = {}
    text = "".join(lines_of(path))
    for m in re.finditer(r"\{\{[^}]*\},\s*(\w+),\s*(CTRL_\w+),\s*\"(\w+)\",\s*\"\w*\",\s*(\w+),", text):
        rows.setdefault(m.group(3), []).append((m.group(2), m.group(4)))
    return rows


def read_edit_rules(path):
    """The edit rules' message rows: [(line, section, check, rows)].  A
    length check is made only behind a typing check (the field's rule says
    "typing = none": no length box shows)."""
    out, section, typed = [], None, {}
    for i, line in enumerate(lines_of(path), 1):
        m = re.match(r"\[(\w+)\]", line)
        if m:
            section = m.group(1)
            continue
        m = re.match(r"\s*typing\s*=\s*(\w+)", line)
        if m:
            typed[section] = m.group(1) != "none"
        m = re.match(r"\s*(typing)\s*=\s*range\b(.*)$|\s*(length)\s*=\s*check\b(.*)$", line)
        if m:
            check = m.group(1) or m.group(3)
            out.append((i, section, check, numbers(m.group(2) or m.group(4) or "")))
    return [r for r in out if r[2] == "typing" or typed.get(r[1], False)]


def check_edit_rules(rules, sample, path):
    """Faults of the edit rules' rows, and the message rows they name."""
    errors, named = [], set()
    text = lambda n: sample.get(("Msg", n), "")
    for line, section, check, rows in rules:
        where = "%s:%d: [%s]" % (path, line, section)
        named.update(("Msg", n) for n in rows if n > 0)
        if check == "typing":
            if len(rows) != 4:
                errors.append("%s range check names %s: it needs caption, text and the range's two unit rows" %
                              (where, " ".join(map(str, rows)) or "no rows"))
                continue
            for n in rows[2:]:
                if len(placeholders(text(n))) < 2:
                    errors.append("%s range row Msg %d does not take the two bounds: \"%s\"" % (where, n, text(n)))
        elif len(rows) >= 2 and text(rows[1]).endswith("\\n"):
            if len(rows) < 3:
                errors.append("%s length check leads with Msg %d and names no row that says the length" %
                              (where, rows[1]))
            elif placeholders(text(rows[2])) != ["%d", "%d"]:
                errors.append("%s length row Msg %d does not take the two lengths: \"%s\"" %
                              (where, rows[2], text(rows[2])))
    return errors, named


def check_stop_icons(icons, controls, path):
    errors = []
    for line, kind, subject, row in icons:
        where = "%s:%d: stopicon(%d) of %s" % (path, line, row, subject)
        ctrls = controls.get(subject, [])
        if not ctrls:
            errors.append("%s: the control table has no row of that keyword" % where)
        elif kind == "prohibit":
            if not any(k in LIST_KINDS for k, _ in ctrls):
                errors.append("%s: a forbidden option's tip shows in a list, and its control is none" % where)
        elif not any(icon != "0" for _, icon in ctrls):
            errors.append("%s: its control has no stop icon, so the tip never shows" % where)
    return errors


def main(argv):
    ap = argparse.ArgumentParser()
    ap.add_argument("root")
    ap.add_argument("--messages")
    ap.add_argument("--rules")
    ap.add_argument("--table")
    ap.add_argument("--values")
    ap.add_argument("--controls")
    a = ap.parse_args(argv[1:])
    root = a.root
    messages = a.messages or os.path.join(root, "data/pddevdep/messages.zpds")
    rules = a.rules or os.path.join(root, "data/pduicore.zpds")
    table_path = a.table or os.path.join(root, "data/pddevdep/messagerows.txt")
    values = a.values or os.path.join(root, "data/pddevdep/values.zpds")
    controls = a.controls or os.path.join(root, "driver/dproc/constraints/constrdefs.cpp")
    sample = read_messages(messages)
    table, errors = read_table(table_path)
    by_rule, icons = read_rules(rules)
    by_code = read_code(root)
    rule_errors, by_values = check_edit_rules(read_edit_rules(values), sample, values)
    errors += rule_errors
    errors += check_stop_icons(icons, read_controls(controls), rules)
    name = lambda k: "%s %d" % k
    for k in sorted(by_rule - set(table)):
        errors.append("%s: named by the rule file, not in the row table" % name(k))
    for k in sorted(k for k in by_code - set(table) if k[0] != "Msg"):
        errors.append("%s: named by the driver, not in the row table" % name(k))
    for k in sorted(k for k in by_values - set(table) if placeholders(sample.get(k, ""))):
        errors.append("%s: named by an edit rule and filled by the driver, not in the row table" % name(k))
    for k in sorted((by_rule | by_code | by_values | set(table)) - {k for k, v in sample.items() if v}):
        errors.append("%s: named, but the sample has no text for it" % name(k))
    for k in sorted(k for k in set(sample) - set(table) if k[0] != "Msg"):
        errors.append("%s: the sample holds it, nothing names it: \"%s\"" % (name(k), sample[k]))
    for k in sorted(k for k in set(table) - by_code if k[0] == "View"):
        errors.append("%s: in the row table, but no cell of the settings icon panel shows it" % name(k))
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
