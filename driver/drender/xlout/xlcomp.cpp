// Raster row compression: delta row (compression 3) and run-length
// (compression 1, the PackBits form). Pure functions over caller buffers.
//
// Worst cases: the delta-row encoders write at most 9n/8 + 1 bytes (offset
// extension bytes are always outweighed by the unchanged bytes they skip);
// the run-length encoder at most about 3n/2 (rows of alternating equal
// pairs such as 0 1 1 0 0 1 1 ...).
#include "xlout.h"

#include <string.h>

namespace {

// One delta-row command: count-1 in bits 7-5, the offset in bits 4-0 (31 and
// extension bytes from 31 on), then the replacement bytes.
DWORD DeltaCommand(BYTE *out, DWORD offset, const BYTE *bytes, DWORD count)
{
    DWORD k = 0;
    BYTE cmd = (BYTE)((count - 1) << 5);
    if (offset < 31) {
        out[k++] = cmd | (BYTE)offset;
    } else {
        out[k++] = cmd | 31;
        DWORD r = offset - 31;
        if (r < 255) {
            out[k++] = (BYTE)r;
        } else {
            DWORD ff = (r - 255) / 255 + 1;
            for (DWORD i = 0; i < ff; ++i)
                out[k++] = 0xFF;
            out[k++] = (BYTE)(r - 255 * ff);
        }
    }
    memcpy(out + k, bytes, count);
    return k + count;
}

}  // namespace

DWORD CompressFirstDeltaRow(const BYTE *pRow, BYTE *pOut, DWORD n)
{
    DWORD k = 0, i = 0;
    for (; i + 8 <= n; i += 8) {
        pOut[k++] = 0xE0;
        memcpy(pOut + k, pRow + i, 8);
        k += 8;
    }
    DWORD r = n - i;
    if (r) {
        pOut[k++] = (BYTE)((r - 1) << 5);
        memcpy(pOut + k, pRow + i, r);
        k += r;
    }
    return k;
}

// Bit 7 of each byte of x set where that byte is 0.
static inline ULONGLONG ZeroBytes(ULONGLONG x)
{
    return (x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull;
}

DWORD CompressDeltaRow(const BYTE *pRow, const BYTE *pSeed, BYTE *pOut, DWORD n)
{
    // A row equal to its seed has no command (rows of a picture that does
    // not change downwards, such as a horizontal gradient).
    if (memcmp(pRow, pSeed, n) == 0)
        return 0;
    DWORD out = 0, run = 0, last = 0;
    for (DWORD i = 0; i < n; ++i) {
        // Between runs, eight bytes at a time: eight unchanged bytes are
        // passed over, eight changed ones make a command of eight, as the
        // byte-by-byte steps below would.
        while (run == 0 && n - i >= 8) {
            ULONGLONG a, b;
            memcpy(&a, pRow + i, 8);
            memcpy(&b, pSeed + i, 8);
            ULONGLONG x = a ^ b;
            if (x == 0) {
                i += 8;
            } else if (ZeroBytes(x) == 0) {
                out += DeltaCommand(pOut + out, i - last, pRow + i, 8);
                i += 8;
                last = i;
            } else {
                break;
            }
        }
        if (i >= n)
            break;
        if (pRow[i] == pSeed[i]) {
            if (run) {
                out += DeltaCommand(pOut + out, (i - run) - last, pRow + i - run, run);
                last = i;
                run = 0;
            }
        } else if (++run == 8) {
            out += DeltaCommand(pOut + out, (i - 7) - last, pRow + i - 7, 8);
            last = i + 1;
            run = 0;
        }
    }
    if (run)
        out += DeltaCommand(pOut + out, (n - run) - last, pRow + n - run, run);
    return out;
}

DWORD CompressRunLength(BYTE *pOut, const BYTE *pRow, DWORD n)
{
    if (!pOut || !pRow || n == 0)
        return 0;
    DWORD k = 0, i = 0;
    while (i + 1 < n) {
        if (pRow[i] == pRow[i + 1]) {
            DWORD count = 1;
            while (count < 128 && i + count < n && pRow[i + count] == pRow[i])
                ++count;
            pOut[k++] = (BYTE)(1 - (int)count);
            pOut[k++] = pRow[i];
            i += count;
        } else {
            BYTE lit[128];
            DWORD count = 0;
            lit[count++] = pRow[i];
            while (count < 128 && i + count < n && pRow[i + count] != pRow[i + count - 1])
                lit[count] = pRow[i + count], ++count;
            // The literal stops before a byte equal to its predecessor: that
            // pair starts the next run, and its first byte stays here.
            pOut[k++] = (BYTE)(count - 1);
            memcpy(pOut + k, lit, count);
            k += count;
            i += count;
        }
    }
    if (i == n - 1) {
        pOut[k++] = 0x00;
        pOut[k++] = pRow[i];
    }
    return k;
}
