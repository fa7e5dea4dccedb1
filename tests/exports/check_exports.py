#!/usr/bin/env python3
"""Checks that each module exports exactly the names of its .def file.

  check_exports.py elf  <bin dir> <def> [<def> ...]
  check_exports.py pe   <bin dir> <objdump> [--entry <NAME.DLL>:<export> ...] <def> [<def> ...]

ELF: the dynamic symbol table of <NAME>.DLL (nm -D --defined-only).
PE:  the export name table printed by objdump -p, plus the ordinal given in
     the .def for a name that has one.  --entry: the module's entry point
     (AddressOfEntryPoint) is that export itself, with no C runtime start-up
     in front of it.
"""
import os
import re
import subprocess
import sys


def read_def(path):
    """Returns (module file name, {export name: ordinal or None})."""
    library = None
    names = {}
    in_exports = False
    with open(path, encoding="utf-8") as f:
        for raw in f:
            line = raw.split(";", 1)[0].strip()
            if not line:
                continue
            word = line.split()[0]
            if word == "LIBRARY":
                library = line.split()[1]
                in_exports = False
                continue
            if word == "EXPORTS":
                in_exports = True
                continue
            if not in_exports:
                continue
            m = re.match(r"([A-Za-z_][A-Za-z0-9_@?$]*)(?:\s*=\s*\S+)?(?:\s+@(\d+))?", line)
            if not m:
                raise SystemExit(f"{path}: cannot read export line: {raw.rstrip()}")
            names[m.group(1)] = int(m.group(2)) if m.group(2) else None
    if not library:
        raise SystemExit(f"{path}: no LIBRARY line")
    return library, names


def elf_exports(path):
    out = subprocess.run(["nm", "-D", "--defined-only", path], check=True,
                         capture_output=True, text=True).stdout
    names = set()
    for line in out.splitlines():
        parts = line.split()
        if len(parts) == 3 and parts[1] in "TtWiDdBbRrVv":
            names.add(parts[2].split("@")[0])
    return names


def pe_exports(objdump, path):
    out = subprocess.run([objdump, "-p", path], check=True,
                         capture_output=True, text=True).stdout
    names = {}
    base = None
    m = re.search(r"^AddressOfEntryPoint\s+([0-9A-Fa-f]+)", out, re.M)
    entry = int(m.group(1), 16) if m else None
    # Export Address Table: "[   0] +base[   1] 1000 Export RVA", by ordinal
    rvas = {}
    for m in re.finditer(r"\[\s*\d+\]\s+\+base\[\s*(\d+)\]\s+([0-9A-Fa-f]+)\s+Export RVA", out):
        rvas[int(m.group(1))] = int(m.group(2), 16)
    m = re.search(r"Ordinal Base\s+(\d+)", out)
    if m:
        base = int(m.group(1))
    # Export Address Table entries: "[   0] +base[   1] 1000 Export RVA" (binutils 2.40)
    section = out.split("[Ordinal/Name Pointer] Table", 1)
    if len(section) == 2:
        for line in section[1].splitlines()[1:]:
            m = re.match(r"\s*\[\s*(\d+)\]\s+(\S+)", line)
            if not m:
                break
            # the index shown is the ordinal less the ordinal base
            names[m.group(2)] = int(m.group(1)) + (base or 0)
    return names, base, entry, rvas


def main():
    kind = sys.argv[1]
    bindir = sys.argv[2]
    own_entry = {}
    if kind == "pe":
        objdump = sys.argv[3]
        rest = sys.argv[4:]
        defs = []
        i = 0
        while i < len(rest):
            if rest[i] == "--entry" and i + 1 < len(rest):
                module, _, export = rest[i + 1].partition(":")
                own_entry[module.upper()] = export
                i += 2
            else:
                defs.append(rest[i])
                i += 1
    else:
        defs = sys.argv[3:]
    failures = 0
    for d in defs:
        library, want = read_def(d)
        path = os.path.join(bindir, library)
        if not os.path.exists(path):
            print(f"FAIL {library}: not built ({path})")
            failures += 1
            continue
        if kind == "elf":
            got = elf_exports(path)
            extra = sorted(got - set(want))
            missing = sorted(set(want) - got)
        else:
            got_map, base, entry, rvas = pe_exports(objdump, path)
            got = set(got_map)
            export = own_entry.pop(library.upper(), None)
            if export is not None:
                rva = rvas.get(got_map.get(export))
                if rva is None or entry != rva:
                    print(f"FAIL {library}: entry point {entry and hex(entry)} is not {export} ({rva and hex(rva)})")
                    failures += 1
                else:
                    print(f"ok   {library}: the entry point is {export} ({hex(rva)})")
            extra = sorted(got - set(want))
            missing = sorted(set(want) - got)
            for name, ordinal in want.items():
                if ordinal is not None and name in got_map and got_map[name] != ordinal:
                    print(f"FAIL {library}: {name} has ordinal {got_map[name]}, not {ordinal}")
                    failures += 1
        if extra or missing:
            print(f"FAIL {library}: missing {missing} unexpected {extra}")
            failures += 1
        else:
            print(f"ok   {library}: {len(want)} exports")
    for module in own_entry:
        print(f"FAIL {module}: no .def file given for the entry check")
        failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
