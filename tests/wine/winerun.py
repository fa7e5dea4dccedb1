"""What the two wine runs share: finding wine and xvfb-run, checking that
the Windows build made what a run needs, an emptied picture folder, paths
as wine sees them, and the programs' BMP pictures turned into PNGs."""
import os
import shutil
import struct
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
