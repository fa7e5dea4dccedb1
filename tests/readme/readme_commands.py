#!/usr/bin/env python3
"""Runs every command shown in the READMEs exactly as written.

usage: readme_commands.py SOURCE_DIR BUILD_DIR

A command is an indented code block whose first line starts a program of
the project or the shell (build/..., bash, printf, P=..., $P ...).  The
blocks of one README run in order, each with bash -e, in a folder of their
own where build/ is BUILD_DIR and tools/ and data/ are the sources; the
tools keep their state in a folder of that folder (PD_STATE_DIR), so a
README's commands see each other's settings as a person's would, and
nothing of the user's own state is touched (HOME points there too).

The two commands CI itself runs as its two steps (scripts/setup.sh and
scripts/test.sh, see .ci/run) are not run again here: the second runs this
test.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

READMES = ["README.md", "tools/printhost/README.md", "tools/printprefs/README.md"]
CI_STEPS = {"bash scripts/setup.sh", "bash scripts/test.sh"}
COMMAND = re.compile(r"^(build/|bash |printf |P=|\$P )")


def blocks(text):
    """Indented code blocks: runs of lines indented by four spaces that
    start after a blank line."""
    out, cur, blank = [], None, True
    for line in text.split("\n"):
        if line.startswith("    ") and (cur is not None or blank):
            cur = (cur or []) + [line[4:]]
        elif cur is not None and line.strip() == "":
            cur.append("")
        else:
            if cur:
                out.append(cur)
            cur = None
        blank = line.strip() == ""
    if cur:
        out.append(cur)
    return ["\n".join(b).strip("\n") for b in out]


def commands(text):
    return [b for b in blocks(text) if COMMAND.match(b) and b.strip() not in CI_STEPS]


def main():
    source, build = sys.argv[1], sys.argv[2]
    failures, ran = [], 0
    for readme in READMES:
        with open(os.path.join(source, readme), encoding="utf-8") as f:
            text = f.read()
        work = tempfile.mkdtemp(prefix="readme-")
        try:
            os.symlink(build, os.path.join(work, "build"))
            for d in ("tools", "data"):
                os.symlink(os.path.join(source, d), os.path.join(work, d))
            env = dict(os.environ, PD_STATE_DIR=os.path.join(work, "state"), HOME=work)
            env.pop("XDG_STATE_HOME", None)
            for block in commands(text):
                ran += 1
                r = subprocess.run(["bash", "-e", "-o", "pipefail", "-c", block], cwd=work, env=env,
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=300)
                if r.returncode != 0:
                    failures.append("%s: exit %d from\n%s\n%s" % (readme, r.returncode, block,
                                                                   r.stdout.decode(errors="replace")))
                    break  # the blocks after it may need what it makes
        finally:
            shutil.rmtree(work, ignore_errors=True)
    for f in failures:
        print("FAIL " + f)
    if ran == 0:
        print("FAIL no command found in the READMEs")
        return 1
    print("%d command blocks of %d READMEs run" % (ran, len(READMES)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
