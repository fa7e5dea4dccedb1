#!/usr/bin/env python3
"""Runs prefswine.exe under wine on a virtual X server in a fresh prefix:
the driver is installed into that prefix's spooler, its printing
preferences are opened and every page is checked and pictured; the BMP
pictures become PNG files beside them.

Exit codes: 0 passed, 1 failed, 77 wine or xvfb-run is not installed."""
import argparse
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import winerun  # noqa: E402

MODULES = ('PDXLREND.DLL', 'PDUICORE.DLL', 'PDUIPROC.DLL', 'PDDEVDEP.DLL', 'PDDLGRES.DLL', 'PDIMGRES.DLL',
           'PDJPEGLB.DLL', 'PDXLFONT.DLL', 'PDDEVDEP.ZPD', 'PDUICORE.ZPD', 'PDCOMMON.ZPD', 'PDCMDSET.ZPD',
           'PDCIPHER.DAT')


def main():
    ap = argparse.ArgumentParser()
    for a in ('exe', 'bindir', 'work', 'expected', 'spots'):
        ap.add_argument('--' + a, required=True)
    a = ap.parse_args()
    tools = winerun.find_tools()
    if not tools:
        return 77
    wine, xvfb = tools
    if not winerun.all_built([a.exe] + [os.path.join(a.bindir, m) for m in MODULES]):
        return 1
    shots = winerun.empty_folder(os.path.join(a.work, 'prefs-pictures'))
    # A fresh prefix each run: its spooler has no driver and no printer.
    prefix = os.path.join(a.work, 'prefsprefix')
    env = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG=winerun.RUN_DEBUG, WINEDLLOVERRIDES='mscoree,mshtml=;winedbg.exe=d')
    if not winerun.make_prefix(prefix, wine, env, fresh=True):
        return 1
    server = winerun.wineserver()

    def start(extra):
        cmd = [xvfb, '-a', '-s', '-screen 0 1600x1200x24', wine, a.exe, winerun.winpath(a.bindir), winerun.winpath(shots),
               winerun.winpath(a.expected), winerun.winpath(a.spots)]
        try:
            p = subprocess.run(cmd + list(extra), env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                               timeout=150)
            return p.returncode, p.stdout.decode('utf-8', 'replace')
        except subprocess.TimeoutExpired as e:
            return 1, (e.stdout or b'').decode('utf-8', 'replace') + '\nprefswine did not end'

    def run(*extra):
        return winerun.run_program(lambda: start(extra), 'prefswine:')

    rc, out = run()
    print(out)
    ok = rc == 0 and 'prefswine:' in out
    # The printer properties.  The driver's header names the sheet's title by
    # the system's own string id 64717 (a resource id with a zero high word,
    # as the header's title may be) and its icon by the system's id 64062.
    # Wine's compstui reads that title as a text pointer and faults reading
    # address 0xFCCD (64717) in its string copy: a limit of wine, not a
    # fault of the driver, reported as SKIP.  Any other end is a failure.
    prc, pout = run('props')
    print(pout)
    if 'prefswine:' not in pout:
        fault = [l for l in pout.splitlines() if l.startswith('wine:')]
        if fault and 'read access to 000000000000FCCD' in fault[0]:
            print('SKIP printer properties: wine\'s compstui reads the header\'s title, the system string id '
                  '64717 (0xFCCD), as a text pointer and faults (%s); the driver passes a resource id with a zero '
                  'high word, which the header allows' % fault[0])
        else:
            print('printer properties: the sheet did not open%s' % (' (%s)' % fault[0] if fault else ''))
            ok = False
    elif prc != 0:
        ok = False
    winerun.pictures_to_png(shots)
    if os.access(server, os.X_OK):
        subprocess.run([server, '-k'], env=env)
    # The prefix holds some 700 MB of wine's own modules and the next run
    # makes a fresh one: it is kept only to look into a failed run.
    if ok:
        shutil.rmtree(prefix, ignore_errors=True)
    return 0 if ok else 1


if __name__ == '__main__':
    sys.exit(main())
