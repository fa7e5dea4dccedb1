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

wine's own start can fail before anything ran ("failed to map the shared
user data"); the stand-in fails chosen starts so, and the scripts make such
a start once more, never a start that failed otherwise or twice.

Exit code 0 when every case holds."""
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

FAKE_WINE = r'''#!/usr/bin/env python3
import os, re, sys
prefix = os.environ['WINEPREFIX']
args = sys.argv[1:]
with open(os.environ['FAKEWINE_LOG'], 'a') as log:
    log.write('wine %s\n' % ' '.join(args))
START_ERROR = 'err:virtual:virtual_alloc_first_teb wine: failed to map the shared user data: c0000018'


def start_error_said():
    """wine says its start error only where WINEDEBUG lets the err class
    of the virtual channel speak."""
    said = True
    for item in os.environ.get('WINEDEBUG', '').split(','):
        m = re.match(r'(err|warn|fixme|trace)?([+-])(\w+)$', item)
        if m and m.group(1) in (None, 'err') and m.group(3) in ('all', 'virtual'):
            said = m.group(2) == '+'
    return said


# FAKEWINE_START=WHAT:N: the first N starts of WHAT (wineboot, reg, or a
# program such as dlgwine.exe) fail as wine's own start fails, with exit
# code 1.  Such a start leaves the prefix's time stamp: a start made again
# in a prefix not cleared first finds it half made.
what, _, n = os.environ.get('FAKEWINE_START', '').partition(':')
if what == os.path.basename(args[0]):
    failed = os.environ['FAKEWINE_LOG'] + '.start-errors'
    done = len(open(failed).read().splitlines()) if os.path.exists(failed) else 0
    if done < int(n):
        open(failed, 'a').write(what + '\n')
        os.makedirs(prefix, exist_ok=True)
        if not os.path.exists(os.path.join(prefix, '.update-timestamp')):
            open(os.path.join(prefix, '.update-timestamp'), 'w').write('1676758571\n')
        if start_error_said():
            print(START_ERROR)
        sys.exit(1)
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
    # FAKEWINE_PROGRAM=fails: the program says it failed, a start of wine
    # it made failed with wine's start error, and it ends with 1.
    if os.environ.get('FAKEWINE_PROGRAM') == 'fails':
        print('%s: failed' % os.path.basename(args[0])[:-4])
        if start_error_said():
            print(START_ERROR)
        sys.exit(1)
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
        #  wine's ways (FAKEWINE_*), exit code, starts of wineboot, starts of
        #  the program, whether a start is said to be made once more, text
        #  expected)
        stops = {'FAKEWINE_MAKING': 'stops'}
        start_error = 'failed to map the shared user data'
        cases = [
            ('a prefix whose making stopped half way is made afresh', 'dialogs', 'half', {}, 0, 1, 1, False,
             'dlgwine: ran'),
            ('a whole prefix is kept', 'dialogs', 'whole', {}, 0, 0, 1, False, 'dlgwine: ran'),
            ('no prefix: it is made', 'dialogs', None, {}, 0, 1, 1, False, 'dlgwine: ran'),
            ('a prefix that cannot be made is named with what wine said, once', 'dialogs', None, stops, 1, 1, 0,
             False, 'could not load kernel32.dll'),
            ('a printing run makes a fresh prefix over a whole one', 'prefs', 'whole', {}, 0, 1, 2, False,
             'prefswine: ran'),
            ('a printing run over a half-made prefix', 'prefs', 'half', {}, 0, 1, 2, False, 'prefswine: ran'),
            ("wine's own start error at wineboot -i: the prefix is cleared and made once more", 'dialogs', None,
             {'FAKEWINE_START': 'wineboot:1'}, 0, 2, 1, True, 'dlgwine: ran'),
            ("wine's own start error at wineboot -i twice fails the making, naming it", 'dialogs', None,
             {'FAKEWINE_START': 'wineboot:2'}, 1, 2, 0, True, "wine's own start failed twice (err:virtual:"
             "virtual_alloc_first_teb wine: " + start_error),
            ("wine's own start error at reg add: it is made once more", 'dialogs', None,
             {'FAKEWINE_START': 'reg:1'}, 0, 1, 1, True, 'dlgwine: ran'),
            ("wine's own start error at the program's start: it is started once more", 'dialogs', None,
             {'FAKEWINE_START': 'dlgwine.exe:1'}, 0, 1, 2, True, 'dlgwine: ran'),
            ("wine's own start error at the program's start twice fails the run with it", 'dialogs', None,
             {'FAKEWINE_START': 'dlgwine.exe:2'}, 1, 1, 2, True, start_error),
            ("a program that said it failed is not started again, wine's start error in its output or not",
             'dialogs', None, {'FAKEWINE_PROGRAM': 'fails'}, 1, 1, 1, False, 'dlgwine: failed'),
            ("a printing run starts its program once more after wine's own start error", 'prefs', None,
             {'FAKEWINE_START': 'prefswine.exe:1'}, 0, 1, 3, True, 'prefswine: ran'),
        ]
        for n, (name, which, before, fake, want_rc, want_boots, want_programs, want_again,
                want_text) in enumerate(cases):
            cmd, prefix_name, _ = runs[which]
            work = os.path.join(root, 'work%d' % n)
            os.makedirs(work)
            prefix = os.path.join(work, prefix_name)
            log = os.path.join(root, 'log%d' % n)
            plain = dict(os.environ, PATH=bindir + os.pathsep + os.environ.get('PATH', ''), FAKEWINE_LOG=log)
            env = dict(plain, **fake)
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
                p = subprocess.run(cmd + ['--work', work], env=plain,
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
            programs = sum(1 for c in calls if c.startswith('wine ') and c.split()[1].endswith('.exe'))
            again = re.search(r"wine's own start failed \(.*\): trying .*once more", out) is not None
            problems = []
            if p.returncode != want_rc:
                problems.append('exit %d, not %d' % (p.returncode, want_rc))
            if boots != want_boots:
                problems.append('wineboot -i started %d times, not %d' % (boots, want_boots))
            if programs != want_programs:
                problems.append('the program started %d times, not %d' % (programs, want_programs))
            if again != want_again:
                problems.append('a start is %s to be made once more' % ('not said' if want_again else 'said'))
            if want_text not in out:
                problems.append('"%s" not said' % want_text)
            if want_rc == 1 and want_programs == 0 and 'could not be made' not in out:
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
