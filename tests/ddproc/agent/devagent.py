#!/usr/bin/env python3
"""A device's tables for snmpd's pass_persist: host storage, the printer
tables and the maker's tables, read from a data file of lines
"OID TYPE VALUE" (TYPE: integer, gauge, counter, timeticks, string,
objectid).  The file is read again whenever it changes, so one agent
serves every case of a test fixture."""
import os
import sys

data_path = sys.argv[1]
prefix = sys.argv[2] if len(sys.argv) > 2 else ""
table = {}
stamp = None


def key(oid):
    return tuple(int(p) for p in oid.strip(".").split(".") if p != "")


def load():
    global table, stamp
    try:
        st = os.stat(data_path)
    except OSError:
        table, stamp = {}, None
        return
    now = (st.st_mtime_ns, st.st_size)
    if now == stamp:
        return
    rows = {}
    with open(data_path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            oid, typ, value = line.split(" ", 2)
            rows[key(oid)] = (typ, value)
    table, stamp = rows, now


def under(k):
    return prefix == "" or k[: len(key(prefix))] == key(prefix)


def answer(k):
    typ, value = table[k]
    out = "." + ".".join(str(p) for p in k) + "\n" + typ + "\n" + value + "\n"
    sys.stdout.write(out)


def main():
    while True:
        line = sys.stdin.readline()
        if not line:
            return
        cmd = line.strip()
        if cmd == "PING":
            sys.stdout.write("PONG\n")
        elif cmd in ("get", "getnext"):
            oid = key(sys.stdin.readline())
            load()
            if cmd == "get":
                if oid in table and under(oid):
                    answer(oid)
                else:
                    sys.stdout.write("NONE\n")
            else:
                nxt = [k for k in sorted(table) if k > oid and under(k)]
                if nxt:
                    answer(nxt[0])
                else:
                    sys.stdout.write("NONE\n")
        elif cmd == "set":
            sys.stdin.readline()
            sys.stdin.readline()
            sys.stdout.write("not-writable\n")
        else:
            sys.stdout.write("NONE\n")
        sys.stdout.flush()


if __name__ == "__main__":
    main()
