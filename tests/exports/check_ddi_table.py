#!/usr/bin/env python3
"""Checks the graphics-DDI function table inside the PE build of PDXLREND.DLL.

  check_ddi_table.py <PDXLREND.DLL>

The module exports QueryFunctionTblPtr, and it hands out one constant table
of 32 DRVFN rows {ULONG index, 4 bytes of padding, 64-bit handler address}.
Read from the file itself: the table exists once with the indexes in the
order the printing host receives them; every handler address lies in code
of the module; every address is covered by a 64-bit base relocation (so it
still points at its handler when the loader moves the module); and no two
rows share a handler.
"""
import struct
import sys

ORDER = [8, 0, 7, 1, 2, 3, 4, 18, 20, 19, 68, 69, 23, 37, 12, 17,
         15, 16, 31, 14, 35, 33, 32, 34, 57, 58, 26, 27, 28, 43, 49, 24]

SCN_MEM_EXECUTE = 0x20000000
REL_BASED_DIR64 = 10


class Pe:
    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise ValueError("no MZ header")
        (pe_off,) = struct.unpack_from("<I", data, 0x3C)
        if data[pe_off:pe_off + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        coff = pe_off + 4
        machine, nsec, _, _, _, opt_size, _ = struct.unpack_from("<HHIIIHH", data, coff)
        if machine != 0x8664:
            raise ValueError(f"machine {machine:#x} is not x86-64")
        opt = coff + 20
        (magic,) = struct.unpack_from("<H", data, opt)
        if magic != 0x20B:
            raise ValueError("not a PE32+ image")
        (self.image_base,) = struct.unpack_from("<Q", data, opt + 24)
        (ndirs,) = struct.unpack_from("<I", data, opt + 108)
        self.dirs = [struct.unpack_from("<II", data, opt + 112 + 8 * i) for i in range(ndirs)]
        self.sections = []
        sec = opt + opt_size
        for i in range(nsec):
            name, vsize, va, rawsize, rawptr = struct.unpack_from("<8sIIII", data, sec + 40 * i)
            (chars,) = struct.unpack_from("<I", data, sec + 40 * i + 36)
            self.sections.append((name.rstrip(b"\0").decode(), va, vsize, rawptr, rawsize, chars))

    def section_of(self, rva):
        for s in self.sections:
            if s[1] <= rva < s[1] + max(s[2], s[4]):
                return s
        return None

    def read(self, rva, size):
        s = self.section_of(rva)
        if not s:
            raise ValueError(f"RVA {rva:#x} lies in no section")
        off = s[3] + (rva - s[1])
        return self.data[off:off + size]

    def dir64_relocations(self):
        rva, size = self.dirs[5] if len(self.dirs) > 5 else (0, 0)
        fixed = set()
        pos = 0
        while pos + 8 <= size:
            page, block = struct.unpack("<II", self.read(rva + pos, 8))
            if block < 8:
                break
            entries = self.read(rva + pos + 8, block - 8)
            for (e,) in struct.iter_unpack("<H", entries):
                if e >> 12 == REL_BASED_DIR64:
                    fixed.add(page + (e & 0xFFF))
            pos += block
        return fixed


def find_tables(pe):
    """RVAs of every 512-byte run whose rows carry the table's indexes."""
    head = struct.pack("<II", ORDER[0], 0)
    found = []
    for name, va, vsize, rawptr, rawsize, chars in pe.sections:
        if chars & SCN_MEM_EXECUTE:
            continue
        raw = pe.data[rawptr:rawptr + min(vsize, rawsize) if vsize else rawsize]
        at = raw.find(head)
        while at >= 0:
            if at % 8 == 0 and at + 512 <= len(raw) and all(
                    struct.unpack_from("<II", raw, at + 16 * i) == (ORDER[i], 0) for i in range(32)):
                found.append(va + at)
            at = raw.find(head, at + 1)
    return found


def main():
    path = sys.argv[1]
    with open(path, "rb") as f:
        pe = Pe(f.read())
    failures = []
    tables = find_tables(pe)
    if len(tables) != 1:
        print(f"FAIL {path}: {len(tables)} function tables with the 32 indexes in order")
        return 1
    table = tables[0]
    relocated = pe.dir64_relocations()
    seen = {}
    for i, index in enumerate(ORDER):
        slot = table + 16 * i + 8
        (va,) = struct.unpack("<Q", pe.read(slot, 8))
        rva = va - pe.image_base
        s = pe.section_of(rva) if va > pe.image_base else None
        if not s or not s[5] & SCN_MEM_EXECUTE:
            failures.append(f"row {i + 1} (index {index}): {va:#x} is not in the module's code")
        if slot not in relocated:
            failures.append(f"row {i + 1} (index {index}): its address has no base relocation")
        if rva in seen:
            failures.append(f"row {i + 1} (index {index}): the same handler as row {seen[rva] + 1}")
        seen.setdefault(rva, i)
    for f in failures:
        print(f"FAIL {path}: {f}")
    if not failures:
        print(f"ok   {path}: 32 handlers at RVA {table:#x}, each in code and relocated")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
