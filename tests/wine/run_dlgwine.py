#!/usr/bin/env python3
"""Runs dlgwine.exe under wine on a virtual X server (one wine start for all
templates) and turns its BMP pictures into PNG files beside them.

Exit codes: 0 passed, 1 failed, 77 wine or xvfb-run is not installed."""
import argparse
import os
import shutil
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
    env = dict(os.environ, WINEPREFIX=os.path.join(a.work, 'wineprefix'), WINEDEBUG='-all',
               WINEDLLOVERRIDES='mscoree,mshtml=')
    # Unmanaged windows: without a window manager wine would wait for each
    # window's state change when it is hidden or destroyed.
    user_reg = os.path.join(env['WINEPREFIX'], 'user.reg')
    if not os.path.exists(user_reg) or '"Managed"="N"' not in open(user_reg, errors='replace').read():
        subprocess.run([wine, 'reg', 'add', 'HKCU\\Software\\Wine\\X11 Driver', '/v', 'Managed',
                        '/d', 'N', '/f'], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=300)
    # The wine server of a new prefix outlives that first call with a desktop
    # that has no display; windows of the test would then fail to be made.
    # Wait for it to end before the test starts its own under the X server.
    server = shutil.which('wineserver') or '/usr/lib/wine/wineserver'
    if os.access(server, os.X_OK):
        try:
            subprocess.run([server, '-w'], env=env, timeout=60)
        except subprocess.TimeoutExpired:
            subprocess.run([server, '-k'], env=env)
    cmd = [xvfb, '-a', '-s', '-screen 0 1600x1400x24', wine, a.exe, winerun.winpath(a.dll),
           winerun.winpath(a.expected), winerun.winpath(a.kinds), winerun.winpath(a.spots), winerun.winpath(shots)] + [winerun.winpath(t) for t in a.indirect]
    p = subprocess.run(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                       timeout=540)
    out = p.stdout.decode('utf-8', 'replace')
    print(out)
    winerun.pictures_to_png(shots)
    if p.returncode != 0 or 'dlgwine:' not in out:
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
        p = subprocess.run([xvfb, '-a', wine, a.exe, '--exports', winerun.winpath(listing)], env=env,
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=300)
        out = p.stdout.decode('utf-8', 'replace')
        print(out)
        if p.returncode != 0 or 'dlgwine:' not in out:
            return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
