"""What the two wine runs share: finding wine and xvfb-run, checking that
the Windows build made what a run needs, and an emptied picture folder."""
import os
import shutil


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
