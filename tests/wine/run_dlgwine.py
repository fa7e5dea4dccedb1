#!/usr/bin/env python3
"""Runs dlgwine.exe under wine on a virtual X server (one wine start for all
templates) and turns its BMP pictures into PNG files beside them.

Exit codes: 0 passed, 1 failed, 77 wine or xvfb-run is not installed."""
import argparse
import os
import subprocess
import sys

import winerun


def main():
    ap = argparse.ArgumentParser()
    for a in ('exe', 'dll', 'expected', 'kinds', 'spots', 'work'):
        ap.add_argument('--' + a, required=True)
    ap.add_argument('--indirect', nargs='*', default=[],
                    help='dialog templates built in memory, one per file')
    ap.add_argument('--defs', nargs='*', default=[],
                    help='.def files of the modules beside --dll whose exports must resolve when loaded')
    a = ap.parse_args()
    tools = winerun.find_tools()
    if not tools:
        return 77
    wine, xvfb = tools
    if not winerun.all_built((a.exe, a.dll)):
        return 1
    shots = winerun.empty_folder(os.path.join(a.work, 'screenshots'))
    env = dict(os.environ, WINEPREFIX=os.path.join(a.work, 'wineprefix'), WINEDEBUG=winerun.RUN_DEBUG,
               WINEDLLOVERRIDES='mscoree,mshtml=')
    # The prefix is kept from run to run once it is whole.
    if not winerun.make_prefix(env['WINEPREFIX'], wine, env):
        return 1

    def run(cmd, timeout):
        p = subprocess.run(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=timeout)
        return p.returncode, p.stdout.decode('utf-8', 'replace')

    cmd = [xvfb, '-a', '-s', '-screen 0 1600x1400x24', wine, a.exe, winerun.winpath(a.dll),
           winerun.winpath(a.expected), winerun.winpath(a.kinds), winerun.winpath(a.spots), winerun.winpath(shots)] + [winerun.winpath(t) for t in a.indirect]
    rc, out = winerun.run_program(lambda: run(cmd, 540), 'dlgwine:')
    print(out)
    winerun.pictures_to_png(shots)
    if rc != 0 or 'dlgwine:' not in out:
        return 1
    if a.defs:
        # Every module loaded as a program loads it, every export looked up.
        bindir = os.path.dirname(os.path.abspath(a.dll))
        listing = os.path.join(a.work, 'exports.txt')
        with open(listing, 'w') as f:
            for d in a.defs:
                lines = [l.strip() for l in open(d) if l.strip() and not l.startswith(';')]
                module = lines[0].split()[1]
                for name in lines[lines.index('EXPORTS') + 1:]:
                    f.write('%s %s\n' % (winerun.winpath(os.path.join(bindir, module)), name.split()[0]))
        rc, out = winerun.run_program(lambda: run([xvfb, '-a', wine, a.exe, '--exports', winerun.winpath(listing)],
                                                  300), 'dlgwine:')
        print(out)
        if rc != 0 or 'dlgwine:' not in out:
            return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
