#!/usr/bin/env python3
"""The wine runs' prefix, made whole before a program runs in it.

A prefix whose making stopped half way keeps wine's time stamp, which says
the prefix is up to date, while its system folder lacks kernel32.dll: every
later wine start in it fails at once with "could not load kernel32.dll".
This runs the two wine runs' own scripts (run_dlgwine.py, run_prefswine.py)
with a stand-in wine, wineserver and xvfb-run that keep a prefix as wine
keeps it in that respect: a start in a folder without the time stamp
writes the stamp and then fills the system folder (or stops between the
two, as a killed start does); a program starts only when kernel32.dll is
there.  Each tool writes what it was asked to a log.

Exit code 0 when every case holds."""
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

FAKE_WINE = r'''#!/usr/bin/env python3
import os, sys
prefix = os.environ['WINEPREFIX']
args = sys.argv[1:]
with open(os.environ['FAKEWINE_LOG'], 'a') as log:
    log.write('wine %s\n' % ' '.join(args))
system = os.path.join(prefix, 'drive_c', 'windows', 'system32')
if not os.path.isdir(prefix):
    os.makedirs(os.path.join(prefix, 'dosdevices'))
    print("wine: created the configuration directory '%s'" % prefix)
stamp = os.path.join(prefix, '.update-timestamp')
if not os.path.exists(stamp):
    open(stamp, 'w').write('1676758571\n')
    if os.environ.get('FAKEWINE_MAKING') == 'stops':
        print('0024:err:environ:run_wineboot boot event wait timed out')
    else:
        os.makedirs(system, exist_ok=True)
        open(os.path.join(system, 'kernel32.dll'), 'w').write('builtin\n')
if not os.path.exists(os.path.join(system, 'kernel32.dll')):
    print('wine: could not load kernel32.dll, status c0000135')
    sys.exit(53)
if args[0] == 'reg':
    open(os.path.join(prefix, 'user.reg'), 'a').write('[Software\\\\Wine\\\\X11 Driver]\n"Managed"="N"\n')
elif args[0].endswith('.exe'):
    print('%s: ran' % os.path.basename(args[0])[:-4])
'''

FAKE_WINESERVER = r'''#!/usr/bin/env python3
import os, sys
with open(os.environ['FAKEWINE_LOG'], 'a') as log:
    log.write('wineserver %s\n' % ' '.join(sys.argv[1:]))
'''

# xvfb-run -a -s ARGS program...: runs the program.
FAKE_XVFB_RUN = r'''#!/bin/sh
while [ $# -gt 0 ]; do
    case "$1" in
        -a) shift ;;
        -s) shift 2 ;;
        *) break ;;
    esac
done
exec "$@"
'''


def tools(folder):
    os.makedirs(folder)
    for name, text in (('wine64', FAKE_WINE), ('wineserver', FAKE_WINESERVER), ('xvfb-run', FAKE_XVFB_RUN)):
        path = os.path.join(folder, name)
        with open(path, 'w') as f:
            f.write(text)
        os.chmod(path, 0o755)


def half_made(prefix):
    """A prefix as a start killed while it filled the system folder leaves
    it: the time stamp, the registry with windows unmanaged, no kernel32."""
    os.makedirs(os.path.join(prefix, 'drive_c', 'windows', 'system32'))
    open(os.path.join(prefix, '.update-timestamp'), 'w').write('1676758571\n')
    open(os.path.join(prefix, 'user.reg'), 'w').write('[Software\\\\Wine\\\\X11 Driver]\n"Managed"="N"\n')


def main():
    failures = []
    root = tempfile.mkdtemp(prefix='wineprefix-test-')
    try:
        bindir = os.path.join(root, 'bin')
        tools(bindir)
        files = os.path.join(root, 'files')
        os.makedirs(files)
        for f in ('dlgwine.exe', 'prefswine.exe', 'PDDLGRES.DLL', 'list.txt'):
            open(os.path.join(files, f), 'w').close()
        # What run_prefswine.py checks the Windows build made.
        sys.path.insert(0, HERE)
        import run_prefswine
        for m in run_prefswine.MODULES:
            open(os.path.join(files, m), 'w').close()
        F = lambda n: os.path.join(files, n)  # noqa: E731
        runs = {
            'dialogs': ([sys.executable, os.path.join(HERE, 'run_dlgwine.py'), '--exe', F('dlgwine.exe'),
                         '--dll', F('PDDLGRES.DLL'), '--expected', F('list.txt'), '--kinds', F('list.txt'),
                         '--spots', F('list.txt')], 'wineprefix', 'dlgwine: ran'),
            'prefs': ([sys.executable, os.path.join(HERE, 'run_prefswine.py'), '--exe', F('prefswine.exe'),
                       '--bindir', files, '--expected', F('list.txt'), '--spots', F('list.txt')], 'prefsprefix',
                      'prefswine: ran'),
        }
        # (name, run, what lies in the prefix's place before, the stand-in
        #  wine's making, exit code, starts of wineboot, text expected)
        cases = [
            ('a prefix whose making stopped half way is made afresh', 'dialogs', 'half', '', 0, 1, 'dlgwine: ran'),
            ('a whole prefix is kept', 'dialogs', 'whole', '', 0, 0, 'dlgwine: ran'),
            ('no prefix: it is made', 'dialogs', None, '', 0, 1, 'dlgwine: ran'),
            ('a prefix that cannot be made is named with what wine said, once', 'dialogs', None, 'stops', 1, 1,
             'could not load kernel32.dll'),
            ('a printing run makes a fresh prefix over a whole one', 'prefs', 'whole', '', 0, 1, 'prefswine: ran'),
            ('a printing run over a half-made prefix', 'prefs', 'half', '', 0, 1, 'prefswine: ran'),
        ]
        for n, (name, which, before, making, want_rc, want_boots, want_text) in enumerate(cases):
            cmd, prefix_name, _ = runs[which]
            work = os.path.join(root, 'work%d' % n)
            os.makedirs(work)
            prefix = os.path.join(work, prefix_name)
            log = os.path.join(root, 'log%d' % n)
            env = dict(os.environ, PATH=bindir + os.pathsep + os.environ.get('PATH', ''), FAKEWINE_LOG=log,
                       FAKEWINE_MAKING=making)
            if before == 'half':
                half_made(prefix)
            elif before == 'whole' and which == 'prefs':
                # As an earlier printing run kept it (a failed run keeps
                # its prefix to be looked into).
                import winerun
                half_made(prefix)
                open(os.path.join(prefix, 'drive_c', 'windows', 'system32', 'kernel32.dll'), 'w').close()
                open(os.path.join(prefix, winerun.WHOLE_MARK), 'w').close()
            elif before == 'whole':
                p = subprocess.run(cmd + ['--work', work], env=dict(env, FAKEWINE_MAKING=''),
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
                if p.returncode != 0:
                    failures.append(name)
                    print('FAILED: %s: the first run failed:\n%s' % (name, p.stdout.decode()))
                    continue
                if os.path.exists(log):
                    os.remove(log)
            p = subprocess.run(cmd + ['--work', work], env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            out = p.stdout.decode('utf-8', 'replace')
            calls = open(log).read().splitlines() if os.path.exists(log) else []
            boots = calls.count('wine wineboot -i')
            problems = []
            if p.returncode != want_rc:
                problems.append('exit %d, not %d' % (p.returncode, want_rc))
            if boots != want_boots:
                problems.append('wineboot -i started %d times, not %d' % (boots, want_boots))
            if want_text not in out:
                problems.append('"%s" not said' % want_text)
            if want_rc == 1 and 'could not be made' not in out:
                problems.append('the prefix is not named as one that could not be made')
            if before == 'half' and calls and calls[0] != 'wineserver -k':
                problems.append('the half-made prefix\'s server is not stopped first (%s)' % calls[0])
            if problems:
                failures.append(name)
                print('FAILED: %s: %s\n--- output:\n%s--- calls:\n%s' % (name, '; '.join(problems), out,
                                                                        '\n'.join(calls)))
            else:
                print('ok: %s' % name)
    finally:
        shutil.rmtree(root, ignore_errors=True)
    print('%d of %d cases failed' % (len(failures), len(cases)))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
