"""What the two wine runs share: finding wine and xvfb-run, checking that
the Windows build made what a run needs, the wine prefix a run uses, a wine
start made again once when wine's own start failed, an emptied picture
folder, paths as wine sees them, and the programs' BMP pictures turned into
PNGs."""
import fcntl
import os
import shutil
import struct
import subprocess
import zlib


def find_tools():
    """(wine, xvfb-run), or None when either is missing."""
    wine = shutil.which('wine64') or shutil.which('wine')
    if not wine and os.access('/usr/lib/wine/wine64', os.X_OK):
        wine = '/usr/lib/wine/wine64'    # Debian's wine64 package without the wine wrapper
    xvfb = shutil.which('xvfb-run')
    if not wine or not xvfb:
        print('SKIP: wine (wine64) and xvfb-run are needed for this test; they are not installed')
        return None
    return wine, xvfb


def wineserver():
    return shutil.which('wineserver') or '/usr/lib/wine/wineserver'


# Marks a prefix that make_prefix made whole; it is written last.
WHOLE_MARK = '.pd-prefix-whole'
# wine's messages while a prefix is made: its own and its errors, but the
# display's (a prefix is made without one).
MAKING_DEBUG = '-all,err+all,err-winediag,err-systray,err-ole'
# wine's messages while a program runs: none but the errors of its address
# space, where wine says its own start failed.
RUN_DEBUG = '-all,err+virtual'
# wine's own start error: a start that finds its fixed shared page taken by
# where the kernel put the process's first mappings ends at once with exit
# code 1, before anything of the program or of wineboot ran; the next start
# is laid out afresh and mostly goes well.
START_ERRORS = ('failed to map the shared user data',)


def start_error(out):
    """The line of wine's output that says wine's own start failed, or None."""
    for line in out.splitlines():
        if any(e in line for e in START_ERRORS):
            return line.strip()
    return None


def run_program(start, mark):
    """start() starts a program under wine and gives its exit code and
    output.  A start that failed with wine's own start error while the
    program said nothing (no line of its own, which holds `mark`) has what
    it said printed and is made once more; a program that said anything is
    never started again.  Gives the last start's exit code and output."""
    rc, out = start()
    err = start_error(out) if rc != 0 and mark not in out else None
    if err:
        print(out)
        print("wine's own start failed (%s): trying once more" % err)
        rc, out = start()
    return rc, out


def prefix_whole(prefix):
    """True when make_prefix made the prefix whole: its mark and the
    system's kernel32.dll are there."""
    return (os.path.exists(os.path.join(prefix, WHOLE_MARK)) and
            os.path.exists(os.path.join(prefix, 'drive_c', 'windows', 'system32', 'kernel32.dll')))


def make_prefix(prefix, wine, env, fresh=False):
    """Makes the wine prefix `prefix` for a run, or keeps the one there when
    it is whole and `fresh` is false.

    A prefix whose making stopped half way (its first wine start killed, a
    server ended while it installed) keeps a time stamp that tells wine it
    is up to date while the system folder lacks kernel32.dll: every later
    start in it fails at once ("could not load kernel32.dll").  So a prefix
    is used only when this function made it whole and marked it so.  Any
    other is removed, after the server still serving its path (if any) is
    stopped, and made afresh: `wineboot -i` waited for, then windows left
    unmanaged (without a window manager wine would wait for each window's
    state change when it is hidden or destroyed), and each wine server let
    end (`wineserver -w`), so that the run starts its own server on its own
    display (a whole prefix that is kept has a server an earlier run left
    on it stopped).  The wine tests of one build folder make their prefixes one
    at a time, under a lock file beside them.  A wine start of the making
    (`wineboot -i`, `reg add`) that failed with wine's own start error is
    made once more, and `wineboot -i` then in a prefix cleared as above.
    When the prefix cannot be made, what wine said is printed and False
    returned; nothing else is tried again."""
    folder = os.path.dirname(os.path.abspath(prefix))
    os.makedirs(folder, exist_ok=True)
    server = wineserver()
    menv = dict(env, WINEPREFIX=prefix, WINEDEBUG=MAKING_DEBUG)
    said = []
    # wine's start error of a start that failed with it again.
    again = []

    def run(what, cmd, timeout):
        try:
            p = subprocess.run(cmd, env=menv, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=timeout)
            said.append('%s (exit %d):\n%s' % (what, p.returncode, p.stdout.decode('utf-8', 'replace').rstrip()))
            return p.returncode == 0
        except subprocess.TimeoutExpired as e:
            said.append('%s: no end after %d s:\n%s' % (what, timeout, (e.stdout or b'').decode('utf-8', 'replace')))
            return False

    def start(what, cmd, timeout, before_again=None):
        """A wine start of the making, made once more (after before_again)
        when wine's own start failed."""
        if run(what, cmd, timeout):
            return True
        err = start_error(said[-1])
        if not err:
            return False
        print("wine's own start failed (%s): trying %s once more" % (err, what))
        if before_again:
            before_again()
        if run(what + ', once more', cmd, timeout):
            return True
        err = start_error(said[-1])
        if err:
            again.append(err)
        return False

    def clear():
        """Removes what lies in the prefix's place, after the server still
        serving its path (if any) is stopped."""
        if os.path.isdir(prefix):
            run('wineserver -k', [server, '-k'], 60)
            shutil.rmtree(prefix)

    def failed(why):
        if again:
            why += "; wine's own start failed twice (%s)" % again[0]
        print('the wine prefix %s could not be made: %s' % (prefix, why))
        for s in said:
            print(s)
        return False

    with open(os.path.join(folder, 'wineprefix.lock'), 'w') as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if not fresh and prefix_whole(prefix):
            # A server an earlier run left on it would keep its desktop on
            # that run's display.
            run('wineserver -k', [server, '-k'], 60)
            return True
        clear()
        if not start('wineboot -i', [wine, 'wineboot', '-i'], 240, clear):
            return failed('wineboot -i did not end well')
        if not run('wineserver -w', [server, '-w'], 120):
            return failed('the server that made it did not end')
        kernel32 = os.path.join(prefix, 'drive_c', 'windows', 'system32', 'kernel32.dll')
        if not os.path.exists(kernel32):
            return failed('wineboot -i left its system folder without kernel32.dll')
        if not start('reg add', [wine, 'reg', 'add', 'HKCU\\Software\\Wine\\X11 Driver', '/v', 'Managed',
                                 '/d', 'N', '/f'], 120):
            return failed('windows could not be left unmanaged')
        if not run('wineserver -w', [server, '-w'], 120):
            return failed('the server that set it up did not end')
        user_reg = os.path.join(prefix, 'user.reg')
        if not os.path.exists(user_reg) or '"Managed"="N"' not in open(user_reg, errors='replace').read():
            return failed('its user registry does not keep windows unmanaged')
        with open(os.path.join(prefix, WHOLE_MARK), 'w') as f:
            f.write('made whole by tests/wine/winerun.py\n')
        return True


def all_built(files):
    """True when every file is there; else says which one is missing."""
    for f in files:
        if not os.path.exists(f):
            print('missing %s: build the Windows build (build-win) first' % f)
            return False
    return True


def empty_folder(path):
    """The folder, made or emptied."""
    os.makedirs(path, exist_ok=True)
    for f in os.listdir(path):
        os.remove(os.path.join(path, f))
    return path


def bmp_to_png(src, dst):
    b = open(src, 'rb').read()
    off, = struct.unpack_from('<I', b, 10)
    w, h, _, bpp = struct.unpack_from('<iiHH', b, 18)
    if bpp != 24:
        raise ValueError('%s: %d bits per pixel' % (src, bpp))
    stride = (w * 3 + 3) & ~3
    rows = []
    for y in range(abs(h)):
        sy = abs(h) - 1 - y if h > 0 else y
        line = b[off + sy * stride: off + sy * stride + w * 3]
        rgb = bytearray(line)
        rgb[0::3], rgb[2::3] = line[2::3], line[0::3]
        rows.append(b'\0' + bytes(rgb))

    def chunk(tag, data):
        c = struct.pack('>I', len(data)) + tag + data
        return c + struct.pack('>I', zlib.crc32(tag + data) & 0xFFFFFFFF)
    png = (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, abs(h), 8, 2, 0, 0, 0))
           + chunk(b'IDAT', zlib.compress(b''.join(rows), 6)) + chunk(b'IEND', b''))
    open(dst, 'wb').write(png)


def winpath(p):
    return 'Z:' + os.path.abspath(p).replace('/', '\\')


def pictures_to_png(folder):
    """Every BMP the program saved in the folder becomes a PNG."""
    n = 0
    for f in sorted(os.listdir(folder)):
        if f.endswith('.bmp'):
            bmp_to_png(os.path.join(folder, f), os.path.join(folder, f[:-4] + '.png'))
            os.remove(os.path.join(folder, f))
            n += 1
    print('%d pictures in %s' % (n, folder))
