#!/usr/bin/env python3
"""Checks the includes of a source tree against a table of allowed edges.

  check_layers.py <root> <edges file> [--print-edges] [--allow-cycle a,b,...]

The edges file names the include folders (relative to <root>) in a line
"roots: a b c" and then one line per library:

  <library>: <path pattern> [<path pattern> ...] -> <library> [<library> ...]

A path pattern is a folder ending in "/", a folder ending in "/*" (the files
directly in it, not those of its subfolders) or a file name (all relative to
<root>).  A file belongs to the first library with a matching pattern.  Each
#include "..." of a library's file is looked up beside the file, then under
each root; a header found that belongs to another library must be one of
the libraries after "->".  Headers found nowhere (system, platform) are not
checked.  Exit status 1 and one line per forbidden include when any.

The table itself must run one way: every library after "->" is a library of
the table, and the libraries sort topologically (none reaches itself through
the "->" lists).  A table with a cycle is refused before any file is read,
naming the cycle.  --allow-cycle names the libraries of one cycle the table
is known to hold while it is being taken apart: a cycle among those alone is
let pass, any other is refused, and the allowance fails once those
libraries no longer form a cycle (so that it is dropped with the cycle).
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def read_table(path):
    roots, libs = [], []
    with open(path, encoding="utf-8") as f:
        for n, raw in enumerate(f, 1):
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            if line.startswith("roots:"):
                roots = line[len("roots:"):].split()
                continue
            m = re.match(r"([\w-]+):\s*(.*?)\s*->\s*(.*)$", line)
            if not m:
                raise SystemExit(f"{path}:{n}: cannot read: {raw.rstrip()}")
            libs.append((m.group(1), m.group(2).split(), set(m.group(3).split())))
    return roots, libs


def matches(p, rel):
    if p.endswith("/*"):
        return rel.startswith(p[:-1]) and "/" not in rel[len(p) - 1:]
    if p.endswith("/"):
        return rel.startswith(p)
    return rel == p


def owner(rel, libs):
    for name, patterns, _ in libs:
        for p in patterns:
            if matches(p, rel):
                return name
    return None


def table_errors(libs):
    """Names after "->" that no row defines, and the cycles of the table: one
    per group of libraries that reach each other (a strongly connected
    component), as a path through the group with its first library repeated
    at the end, and the group."""
    names = [name for name, _, _ in libs]
    known = set(names)
    unknown = sorted({(name, d) for name, _, deps in libs for d in deps if d not in known})
    graph = {name: sorted(d for d in deps if d in known and d != name) for name, _, deps in libs}
    # Tarjan's components, in the table's order.
    index, low, on, stack, groups = {}, {}, set(), [], []

    def visit(n):
        index[n] = low[n] = len(index)
        stack.append(n)
        on.add(n)
        for d in graph[n]:
            if d not in index:
                visit(d)
                low[n] = min(low[n], low[d])
            elif d in on:
                low[n] = min(low[n], index[d])
        if low[n] == index[n]:
            group = []
            while True:
                m = stack.pop()
                on.discard(m)
                group.append(m)
                if m == n:
                    break
            if len(group) > 1:
                groups.append(sorted(group, key=names.index))
    for n in names:
        if n not in index:
            visit(n)
    cycles = []
    for group in groups:
        # The shortest way from the group's first library back to itself.
        start, inside = group[0], set(group)
        prev, todo = {start: None}, [start]
        path = None
        while todo and path is None:
            nxt = []
            for n in todo:
                for d in graph[n]:
                    if d == start:
                        path = [n]
                        while prev[path[-1]] is not None:
                            path.append(prev[path[-1]])
                        path = path[::-1] + [start]
                        break
                    if d in inside and d not in prev:
                        prev[d] = n
                        nxt.append(d)
                if path:
                    break
            todo = nxt
        cycles.append((path, set(group)))
    return unknown, cycles


def topological_order(libs):
    """The libraries from the lowest up, or None when the table has a cycle."""
    graph = {name: {d for d in deps if d != name} for name, _, deps in libs}
    order, done = [], set()
    while len(done) < len(graph):
        ready = [n for n, _, _ in libs if n not in done and graph[n] <= done]
        if not ready:
            return None
        order += ready
        done.update(ready)
    return order


def check(root, table):
    roots, libs = read_table(table)
    allowed = {name: deps for name, _, deps in libs}
    bad, edges = [], set()
    patterns = [p[:-1] if p.endswith("/*") else p for _, ps, _ in libs for p in ps]

    def wanted(rel):
        # A folder that holds or lies inside a pattern's path.
        rel = "" if rel == "." else rel + "/"
        return any(p.startswith(rel) or rel.startswith(p) for p in patterns)

    for dirpath, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs
                         if wanted(os.path.relpath(os.path.join(dirpath, d), root).replace(os.sep, "/")))
        for fn in sorted(files):
            if not fn.endswith((".cpp", ".h", ".c", ".inc")):
                continue
            full = os.path.join(dirpath, fn)
            rel = os.path.relpath(full, root).replace(os.sep, "/")
            lib = owner(rel, libs)
            if not lib:
                continue
            with open(full, encoding="utf-8", errors="replace") as f:
                for n, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    inc = m.group(1)
                    cands = [os.path.join(dirpath, inc)] + [os.path.join(root, r, inc) for r in roots]
                    hit = next((c for c in cands if os.path.isfile(c)), None)
                    if not hit:
                        continue
                    target = owner(os.path.relpath(hit, root).replace(os.sep, "/"), libs)
                    if not target or target == lib:
                        continue
                    edges.add((lib, target))
                    if target not in allowed[lib]:
                        bad.append(f"{rel}:{n}: {lib} may not include {target} ({inc})")
    return bad, edges


def check_table(table, allowed_cycle):
    """Lines that refuse the table (empty when it runs one way)."""
    _, libs = read_table(table)
    unknown, cycles = table_errors(libs)
    out = [f"{table}: {name} lists {dep}, which no row defines" for name, dep in unknown]
    known = [g for _, g in cycles if allowed_cycle and g <= allowed_cycle]
    for path, group in cycles:
        if group not in known:
            more = f" (and more among {', '.join(sorted(group))})" if len(group) > len(path) - 1 else ""
            out.append(f"{table}: the table has a cycle: {' -> '.join(path)}{more}")
    if allowed_cycle and not known:
        out.append(f"{table}: --allow-cycle {','.join(sorted(allowed_cycle))}: "
                   "no cycle of the table lies among those libraries alone; drop the allowance")
    if not cycles and topological_order(libs) is None:
        out.append(f"{table}: the table has no order")
    return out


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    allowed_cycle = set()
    if "--allow-cycle" in sys.argv:
        i = sys.argv.index("--allow-cycle")
        if i + 1 >= len(sys.argv):
            raise SystemExit(__doc__)
        allowed_cycle = set(sys.argv[i + 1].split(","))
        args.remove(sys.argv[i + 1])
    if len(args) < 2:
        raise SystemExit(__doc__)
    refused = check_table(args[1], allowed_cycle)
    if refused:
        for line in refused:
            print(line)
        print("the table is refused")
        return 1
    bad, edges = check(args[0], args[1])
    if "--print-edges" in sys.argv:
        for a, b in sorted(edges):
            print(f"{a} -> {b}")
    for line in bad:
        print(line)
    if bad:
        print(f"{len(bad)} forbidden include(s)")
        return 1
    print("every include follows the table")
    return 0


if __name__ == "__main__":
    sys.exit(main())
