#!/usr/bin/env python3
"""Checks the includes of a source tree against a table of allowed edges.

  check_layers.py <root> <edges file> [--print-edges]

The edges file names the include folders (relative to <root>) in a line
"roots: a b c" and then one line per library:

  <library>: <path pattern> [<path pattern> ...] -> <library> [<library> ...]

A path pattern is a folder ending in "/" or a file name (both relative to
<root>).  A file belongs to the first library with a matching pattern.  Each
#include "..." of a library's file is looked up beside the file, then under
each root; a header found that belongs to another library must be one of
the libraries after "->".  Headers found nowhere (system, platform) are not
checked.  Exit status 1 and one line per forbidden include when any.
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


def owner(rel, libs):
    for name, patterns, _ in libs:
        for p in patterns:
            if (p.endswith("/") and rel.startswith(p)) or rel == p:
                return name
    return None


def check(root, table):
    roots, libs = read_table(table)
    allowed = {name: deps for name, _, deps in libs}
    bad, edges = [], set()
    patterns = [p for _, ps, _ in libs for p in ps]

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


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    bad, edges = check(sys.argv[1], sys.argv[2])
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
