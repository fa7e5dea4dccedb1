#!/usr/bin/env python3
"""jpegenc against pictures whose header promises more than the file holds.

  jpegenc_test.py <jpegenc> <djpeg> <work dir> rlimit|asan

A header declaring 65,535 x 65,535 pixels in a 19-byte file is refused as
truncated without allocating the picture: the run is held to 512 MB of
address space (rlimit), or in the sanitizer build to allocations of at most
512 MB.  A small honest picture still encodes, top row first.
"""
import os
import resource
import subprocess
import sys

jpegenc, djpeg, work, limit = sys.argv[1:5]
os.makedirs(work, exist_ok=True)
LIMIT = 512 << 20
failures = []


def run(args):
    env = dict(os.environ)
    pre = None
    if limit == "asan":
        env["ASAN_OPTIONS"] = "max_allocation_size_mb=512:allocator_may_return_null=0:abort_on_error=1"
    else:
        def pre():
            resource.setrlimit(resource.RLIMIT_AS, (LIMIT, LIMIT))
    return subprocess.run(args, env=env, preexec_fn=pre, capture_output=True, text=True, timeout=120)


def check(what, ok, detail=""):
    print(("ok   " if ok else "FAIL ") + what + ("" if ok else ": " + detail))
    if not ok:
        failures.append(what)


cases = [
    ("P5 header of 65535 x 65535, no pixels", b"P5\n65535 65535\n255\n"),
    ("P6 header of 37000 x 37000, no pixels", b"P6\n37000 37000\n255\n"),
    ("P6 header of 65535 x 65535: more than a source can hold", b"P6\n65535 65535\n255\n"),
    ("P5 header of 65535 x 65535, one row", b"P5\n65535 65535\n255\n" + bytes(65535)),
    ("P6 of 2 x 2, one byte short", b"P6\n2 2\n255\n" + bytes(11)),
]
for i, (what, data) in enumerate(cases):
    src = os.path.join(work, "bad%d.pnm" % i)
    with open(src, "wb") as f:
        f.write(data)
    if i == 0:
        check("the reproducer is 19 bytes", len(data) == 19, str(len(data)))
    r = run([jpegenc, src, os.path.join(work, "bad.jpg")])
    want = "too large" if "more than" in what else "truncated"
    check(what, r.returncode == 1 and want in r.stderr, "rc %d, %s" % (r.returncode, r.stderr.strip()))

# 16 x 16 grey: the top half black, the bottom half white
w = h = 16
pixels = bytes([0 if y < h // 2 else 255 for y in range(h) for x in range(w)])
src = os.path.join(work, "halves.pgm")
with open(src, "wb") as f:
    f.write(b"P5\n%d %d\n255\n" % (w, h) + pixels)
jpg = os.path.join(work, "halves.jpg")
r = run([jpegenc, src, jpg, "--quality", "95"])
check("a whole picture encodes", r.returncode == 0, r.stderr.strip())
if r.returncode == 0:
    d = subprocess.run([djpeg, "-pnm", jpg], capture_output=True, timeout=60)
    out = d.stdout
    # P5 header of djpeg: "P5\n16 16\n255\n"
    body = out[out.index(b"255\n") + 4:] if d.returncode == 0 else b""
    check("djpeg reads it", len(body) == w * h, "rc %d, %d bytes" % (d.returncode, len(body)))
    if len(body) == w * h:
        top = sum(body[:w * 4]) / (w * 4)
        bottom = sum(body[-w * 4:]) / (w * 4)
        check("the top rows stay on top", top < 32 and bottom > 223, "top %.1f, bottom %.1f" % (top, bottom))

sys.exit(1 if failures else 0)
