#!/usr/bin/env python3
"""Holds the sample's message rows to the row table beside them
(data/pddevdep/messagerows.txt), to the rule file, to the edit rules and to
the driver's sources:

- a change, conflict, tool-tip, hint or icon-panel row that the rule file,
  the edit rules, the driver or the table names must have a text in the
  sample; a row of those tables that the sample holds must be named in the
  table; a row's %-items must be the ones its caller fills.  The driver
  names a row by number (or by a constant) in a call (MSGTABLE_CHANGE, 73),
  in a list of rows of one table (MSGTABLE_CHANGE, {1, 74}), to the hint,
  tip and box helpers, to a function of its own that hands a parameter on
  to one of those (Say(hChild, 89, ...): at each call of it), in the
  initialisers of a structure member such a call is given (v.nMsgRow), in
  the staple and punch position tables, and the settings icon panel by its
  cells' codes.  A fault of a row the driver names gives the first place
  that names it.
- Of the message rows (MessageStr) the table lists those that lead or
  follow another row and those the caller fills: they must have a text
  with those %-items, and a row that leads another ends with a line break.
  A message row the driver names by number must have a text.
- An edit rule (values.zpds) that checks a range names its caption, its
  text and both unit rows of the range, each taking the two bounds; a rule
  that checks a length and leads with a text that ends in a line break
  names the row that says the length, which takes the two lengths; a rule
  that filters while typing names, if any, 0 and the hint row that says
  what the field takes.
- A rule's stop-icon tip has somewhere to show: a dependent change's tip
  goes to the icon of its subject's control, which must have one; a
  forbidden option's tip goes to the option in its subject's list, which
  must be a list.
- A rule that greys a control says why: a rule with "disable" gives a
  stop icon too, whose tip shows beside the greyed control.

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
               "MSGTABLE_VIEWTIP": "View", "MSGTABLE_MESSAGE": "Msg"}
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
    """The rows the rules name, each rule's kind, subject and stop-icon rows
    with its line, and the lines of the rules that grey a control without a
    stop icon."""
    named, icons, silent = set(), [], []
    for i, line in enumerate(lines_of(path), 1):
        if line.lstrip().startswith(";"):
            continue
        for act, n in re.findall(r"\b(change|prohibit|stopicon|evaluate)\((\d+)\)", line):
            named.add((RULE_ACTIONS[act], int(n)))
        m = re.match(r"\s*rule\s+(\w+)\s+subject=(\w+)", line)
        if m:
            for n in re.findall(r"\bstopicon\((\d+)\)", line):
                icons.append((i, m.group(1), m.group(2), int(n)))
            actions = line.split(" do ", 1)[1] if " do " in line else ""
            if re.search(r"\bdisable\b", actions) and not re.search(r"\bstopicon\(", actions):
                silent.append((i, m.group(2)))
    return named, icons, silent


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


# Functions whose arguments name rows: {name: [(argument index, table)]}
# (-1: the last argument).  A call with MSGTABLE_x before an argument names
# a row of that table by it, whatever the function.
ROW_SINKS = {
    "LoadMsgString": [(0, "Msg")],
    "MyMessageBox": [(1, "Msg"), (2, "Msg"), (3, "Msg")],
    "MyMessageBoxStr": [(1, "Msg"), (2, "Msg"), (3, "Msg")],
    "ShowMessageStrBox": [(1, "Msg"), (2, "Msg")],
    "OkRange": [(-1, "Msg")],
    "ShowRangeWarning": [(1, "Msg")],
    "ShowBuiltinIcon": [(2, "Tip")],
    "AppendHintRow": [(1, "Hint")],
    "AddToolChipTool": [(-1, "Tip")],
}
DEFINITION_TAIL = re.compile(r"\s*(?:const\s*|noexcept\s*|override\s*)*\{")
DECLARED_TYPE = re.compile(r"\b(?:void|int|BOOL|LONG|INT_PTR|LRESULT|UINT|DWORD)\s*$")
KEYWORDS = {"if", "for", "while", "switch", "catch", "return", "sizeof", "defined", "decltype", "alignof",
            "static_assert", "offsetof", "__attribute__"}


LITERAL_OR_COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/|\"(?:\\.|[^\"\\\n])*\"|'(?:\\.|[^'\\\n])*'", re.S)


def blank_comments_and_strings(text):
    """The text with comments and the insides of string and character
    literals made blanks; lines and offsets stay where they were."""
    def blank(m):
        t = m.group(0)
        if t[0] in "\"'":
            return t[0] + " " * (len(t) - 2) + t[-1]
        return re.sub(r"[^\n]", " ", t)
    return LITERAL_OR_COMMENT.sub(blank, text)


def split_top(text):
    """The parts of a text between its top-level commas, with their offsets."""
    parts, depth, start = [], 0, 0
    for i, c in enumerate(text):
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        elif c == "," and depth == 0:
            parts.append((text[start:i], start))
            start = i + 1
    parts.append((text[start:], start))
    return [(t.strip(), o + len(t) - len(t.lstrip())) for t, o in parts]


def next_argument(text, at):
    """The argument of a call that starts at `at` (up to the next comma or
    the call's closing parenthesis), with its offset."""
    depth, i = 0, at
    while i < len(text):
        c = text[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            if depth == 0:
                break
            depth -= 1
        elif c in ",;" and depth == 0:
            break
        i += 1
    t = text[at:i]
    return t.strip(), at + len(t) - len(t.lstrip())


class Source:
    """One driver source: its text with comments and literals blanked, its
    function definitions, structures, initialised variables and number
    constants."""

    def __init__(self, rel, text):
        self.rel, self.code = rel, blank_comments_and_strings(text)
        # Where each bracket closes, found once for the whole text.
        self.closes, stack = {}, []
        for m in re.finditer(r"[()\[\]{}]", self.code):
            c = m.group(0)
            if c in "([{":
                stack.append((c, m.start()))
            elif stack and stack[-1][0] == {")": "(", "]": "[", "}": "{"}[c]:
                self.closes[stack.pop()[1]] = m.start() + 1
        self.functions = []  # (name, [parameter names], body start, body end)
        self.named_at = {}  # name: [offsets of "name("]
        for m in re.finditer(r"(?<![\w.>])(?:\w+::)*(\w+)\s*\(", self.code):
            if m.group(1) in KEYWORDS:
                continue
            self.named_at.setdefault(m.group(1), []).append(m)
            close = self.matching(m.end() - 1)
            rest = DEFINITION_TAIL.match(self.code, close)
            if not rest:
                continue
            body = rest.end() - 1
            params = []
            for p, _ in split_top(self.code[m.end():close - 1]):
                p = re.sub(r"=.*$", "", p, flags=re.S).strip()
                p = re.sub(r"\[[^\]]*\]\s*$", "", p).strip()
                pm = re.search(r"(\w+)$", p)
                # A parameter has a type before its name; "void" and an
                # unnamed one give none.
                params.append(pm.group(1) if pm and (len(p.split()) > 1 or "*" in p or "&" in p) else None)
            self.functions.append((m.group(1), params, body, self.matching(body)))
        self.consts = {}
        for m in re.finditer(r"#define\s+(\w+)\s+\(?(\d+)\)?\s*$|\b(?:const|constexpr)\s+(?:\w+\s+)+?(\w+)\s*=\s*(\d+)\s*;",
                             self.code, re.M):
            self.consts[m.group(1) or m.group(3)] = int(m.group(2) or m.group(4))
        self.structs = {}  # name: [(field, type, is array)]
        for m in re.finditer(r"\bstruct\s+(\w+)\s*(?::[^;{]*)?\{", self.code):
            body = self.code[m.end():self.matching(m.end() - 1) - 1]
            fields, depth, decl = [], 0, ""
            for c in body:
                depth += c in "({[" and 1 or c in ")}]" and -1 or 0
                if c == ";" and depth == 0:
                    fields += self.declarators(decl)
                    decl = ""
                else:
                    decl += c
            self.structs[m.group(1)] = fields

    def matching(self, at):
        """The offset just after the bracket that closes the one at `at`."""
        return self.closes.get(at, len(self.code))

    @staticmethod
    def declarators(decl):
        decl = decl.strip()
        if not decl or "(" in decl or re.match(r"(static|using|typedef|enum|struct|friend|template)\b", decl):
            return []
        parts = split_top(decl)
        first = re.sub(r"\s*(=.*|\{.*)$", "", parts[0][0], flags=re.S)
        m = re.match(r"(.*?)(\w+)\s*(\[[^\]]*\])?$", first, re.S)
        if not m:
            return []
        types = re.findall(r"\w+", m.group(1))
        base = [t for t in types if t not in ("const", "unsigned", "signed", "volatile", "mutable")]
        typ = base[-1] if base else ""
        out = [(m.group(2), typ, bool(m.group(3)))]
        for p, _ in parts[1:]:
            d = re.match(r"[\s*&]*(\w+)\s*(\[[^\]]*\])?", p)
            if d:
                out.append((d.group(1), typ, bool(d.group(2))))
        return out

    def line(self, offset):
        return self.code.count("\n", 0, offset) + 1

    def where(self, offset):
        return "%s:%d" % (self.rel, self.line(offset))

    def enclosing(self, offset):
        best = None
        for f in self.functions:
            if f[2] < offset < f[3] and (best is None or f[2] > best[2]):
                best = f
        return best

    def calls(self, name):
        """Each call of a function: ([(argument, offset)], offset of the
        call)."""
        for m in self.named_at.get(name, []):
            close = self.matching(m.end() - 1)
            if DEFINITION_TAIL.match(self.code, close) or \
                    DECLARED_TYPE.search(self.code[max(0, m.start() - 40):m.start()]):
                continue  # a definition or a declaration
            args = [(a, m.end() + o) for a, o in split_top(self.code[m.end():close - 1])]
            yield args, m.start()

    def brace_tree(self, at):
        """The initialiser list whose brace is at `at`: [(element, offset)],
        an element a list, ("=", field, element) or a text."""
        end = self.matching(at)
        out = []
        for t, o in split_top(self.code[at + 1:end - 1]):
            o += at + 1
            d = re.match(r"\.(\w+)\s*=\s*", t)
            if d:
                out.append((("=", d.group(1), self.element(t[d.end():], o + d.end())), o))
            elif t:
                out.append((self.element(t, o), o))
        return out

    def element(self, t, o):
        return self.brace_tree(o) if t.startswith("{") else t


def number_of(expr, src, sources):
    """The whole number an argument or an initialiser gives: a literal, a
    cast one, or a constant of its file or a define of a header."""
    expr = re.sub(r"^\((?:LONG|int|DWORD|UINT|WORD|SHORT)\)\s*", "", expr.strip())
    if re.fullmatch(r"\d+", expr):
        return int(expr)
    if expr in src.consts:
        return src.consts[expr]
    for s in sources:
        if s.rel.endswith(".h") and expr in s.consts:
            return s.consts[expr]
    return None


class CodeRows:
    """The rows the driver names, each with the first place it is named:
    as a number (or a constant) where a row is read or shown, through a
    function that hands one of its parameters on to such a place (at its
    callers), and in the initialisers of the structure members handed on
    so."""

    def __init__(self, root):
        self.root, self.named, self.sources = root, {}, []
        for d, dirs, files in os.walk(os.path.join(root, "driver")):
            dirs.sort()
            for f in sorted(files):
                if f.endswith((".cpp", ".h")):
                    path = os.path.join(d, f)
                    with open(path, encoding="utf-8", errors="replace") as fh:
                        self.sources.append(Source(os.path.relpath(path, root), fh.read()))
        # A function a header declares is called from any file; another
        # one only from its own.
        self.declared = set()
        for s in self.sources:
            if s.rel.endswith(".h"):
                self.declared.update(s.named_at)
        self.helpers = {}  # (name, its file or None): [(parameter index, table)]
        self.members = set()  # (file, member, table)
        for s in self.sources:
            for name, sinks in ROW_SINKS.items():
                for args, at in s.calls(name):
                    for i, table in sinks:
                        if -len(args) <= i < len(args):
                            arg, o = args[i]
                            if name == "ShowMessageStrBox":
                                arg = re.sub(r"\s*\*\s*(?:290|MSGTABLE_ROW_CCH)$", "", arg)
                            self.argument(s, arg, o, table)
            for m in re.finditer(r"\b(MSGTABLE_(?:MESSAGE|CHANGE|CONFLICT|TOOLTIP|HINT|VIEWTIP))\s*,", s.code):
                arg, o = next_argument(s.code, m.end())
                self.argument(s, arg, o, CODE_TABLES[m.group(1)])
        # The callers of each such function, until no caller hands a row
        # on to another.
        done = {}
        while any(len(v) > done.get(k, 0) for k, v in self.helpers.items()):
            for key, sinks in list(self.helpers.items()):
                new, done[key] = sinks[done.get(key, 0):], len(sinks)
                name, home = key
                for s in self.sources:
                    if home is not None and s.rel != home:
                        continue
                    for args, _ in s.calls(name):
                        for i, table in new:
                            if i < len(args):
                                self.argument(s, args[i][0], args[i][1], table)
        for home, member, table in sorted(self.members):
            src = next(s for s in self.sources if s.rel == home)
            self.member_rows(src, member, table)
        self.position_tables()

    def name(self, table, row, where):
        if row > 0:
            self.named.setdefault((table, row), where)

    def argument(self, s, arg, at, table):
        """An argument that names a row of the table."""
        arg = arg.strip()
        if arg.startswith("{"):
            for n in numbers(arg):
                self.name(table, n, s.where(at))
            return
        cond = re.match(r"[^?]*\?(.*):(.*)$", arg, re.S)
        if cond:
            for branch in cond.groups():
                self.argument(s, branch, at, table)
            return
        n = number_of(arg, s, self.sources)
        if n is not None:
            self.name(table, n, s.where(at))
            return
        arg = re.sub(r"^\((?:LONG|int|DWORD|UINT|WORD|SHORT)\)\s*", "", arg)
        member = re.search(r"(?:\.|->)(\w+)$", arg)
        if member:
            self.members.add((s.rel, member.group(1), table))
            return
        if re.fullmatch(r"\w+", arg):
            f = s.enclosing(at)
            if f and arg in f[1]:
                home = None if f[0] in self.declared else s.rel
                sinks = self.helpers.setdefault((f[0], home), [])
                if (f[1].index(arg), table) not in sinks:
                    sinks.append((f[1].index(arg), table))

    def member_rows(self, s, member, table):
        """The values of a member in the initialisers of the structures of
        its file (and of the structures holding them)."""
        def walk(struct, tree):
            fields, i = s.structs[struct], 0
            for el, o in tree:
                if isinstance(el, tuple):
                    names = [f[0] for f in fields]
                    if el[1] not in names:
                        continue
                    i = names.index(el[1])
                    el = el[2]
                if i >= len(fields):
                    break
                fname, ftype, array = fields[i]
                i += 1
                values = [(e, eo) for e, eo in el] if array and isinstance(el, list) else [(el, o)]
                for v, vo in values:
                    if isinstance(v, list) and ftype in s.structs:
                        walk(ftype, v)
                    elif fname == member and isinstance(v, str):
                        n = number_of(v, s, self.sources)
                        if n is not None:
                            self.name(table, n, s.where(vo))
        holders = {n for n, f in s.structs.items() if any(x[0] == member for x in f)}
        grown = True
        while grown:
            more = {n for n, f in s.structs.items() if any(x[1] in holders for x in f)} - holders
            grown = bool(more)
            holders |= more
        for m in re.finditer(r"\b(\w+)\s+(\w+)\s*(\[[^\]]*\])?\s*=?\s*\{", s.code):
            if m.group(1) not in holders:
                continue
            tree = s.brace_tree(m.end() - 1)
            if m.group(3):
                for el, _ in tree:
                    if isinstance(el, list):
                        walk(m.group(1), el)
            else:
                walk(m.group(1), tree)

    def position_tables(self):
        """The staple and punch position tables: in each binding edge's group
        of four words of a row, the conflict row and the change row (the
        words' places as the driver reads them)."""
        head = next((s for s in self.sources if s.rel.endswith(os.path.join("devmode", "finishcodes.h"))), None)
        init = r"\bPositionDef\s+g_\w+Positions\s*\[[^\]]*\]\s*=\s*\{"
        table = next((s for s in self.sources if re.search(init, s.code)), None)
        if not head or not table:
            return
        words = {k: head.consts.get("FINISHPOS_" + k) for k in ("CONFLICT_ROW", "CHANGE_ROW")}
        for m in re.finditer(init, table.code):
            for row, _ in table.brace_tree(m.end() - 1):
                if not isinstance(row, list) or len(row) < 2 or not isinstance(row[1][0], list):
                    continue
                values = row[1][0]
                for group in range(0, len(values) - 3, 4):
                    for word, tab in ((words["CONFLICT_ROW"], "Cst"), (words["CHANGE_ROW"], "Chg")):
                        v, o = values[group + word]
                        n = number_of(v, table, self.sources) if isinstance(v, str) else None
                        if n:
                            self.name(tab, n, table.where(o))


def read_code(root):
    """The rows the driver names: {(table, row): where it is first named}."""
    code = CodeRows(root)
    named = code.named
    for s in code.sources:
        if os.path.basename(s.rel) == "previewicon.cpp":
            # The panel's codes: what its cells hand to Tip() and the
            # codes they choose.
            for m in re.finditer(r"\b\w*Tip\(", s.code):
                for n in numbers(call_args(s.code, m.end())):
                    named.setdefault(("View", n), s.where(m.start()))
            for m in re.finditer(r"\bcode\s*=([^;]*);", s.code):
                for n in numbers(m.group(1)):
                    named.setdefault(("View", n), s.where(m.start()))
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
        m = re.match(r"\s*typing\s*=\s*filter\b(.*)$", line)
        if m and numbers(m.group(1)):
            out.append((i, section, "filter", numbers(m.group(1))))
    return [r for r in out if r[2] in ("typing", "filter") or typed.get(r[1], False)]


def check_edit_rules(rules, sample, path):
    """Faults of the edit rules' rows, and the message rows they name."""
    errors, named = [], set()
    text = lambda n: sample.get(("Msg", n), "")
    for line, section, check, rows in rules:
        where = "%s:%d: [%s]" % (path, line, section)
        if check == "filter":
            # A filter names no caption, and the hint row that says what
            # the field takes.
            if len(rows) != 2 or rows[0] != 0 or rows[1] <= 0:
                errors.append("%s filter names %s: it needs 0 and the hint row" %
                              (where, " ".join(map(str, rows))))
            else:
                named.add(("Hint", rows[1]))
            continue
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
    by_rule, icons, silent = read_rules(rules)
    by_code = read_code(root)
    rule_errors, by_values = check_edit_rules(read_edit_rules(values), sample, values)
    errors += rule_errors
    errors += check_stop_icons(icons, read_controls(controls), rules)
    for line, subject in silent:
        errors.append("%s:%d: the rule greys %s and gives no stop icon, so nothing says why" % (rules, line, subject))
    name = lambda k: "%s %d" % k
    for k in sorted(by_rule - set(table)):
        errors.append("%s: named by the rule file, not in the row table" % name(k))
    at = lambda k: " (%s)" % by_code[k] if k in by_code else ""
    for k in sorted(k for k in set(by_code) - set(table) if k[0] != "Msg"):
        errors.append("%s: named by the driver, not in the row table%s" % (name(k), at(k)))
    for k in sorted(k for k in by_values - set(table) if placeholders(sample.get(k, ""))):
        errors.append("%s: named by an edit rule and filled by the driver, not in the row table" % name(k))
    for k in sorted((by_rule | set(by_code) | by_values | set(table)) - {k for k, v in sample.items() if v}):
        errors.append("%s: named, but the sample has no text for it%s" % (name(k), at(k)))
    for k in sorted(k for k in set(sample) - set(table) if k[0] != "Msg"):
        errors.append("%s: the sample holds it, nothing names it: \"%s\"" % (name(k), sample[k]))
    for k in sorted(k for k in set(table) - set(by_code) if k[0] == "View"):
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
