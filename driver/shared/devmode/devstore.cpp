/* The printer-wide device block and the default installed options in
 * printer data. */
#include "pdbase.h"
#include "devmode/devdmode.h"
#include <string.h>

/* "Private DevMode" followed by the part number as two decimal digits. */
static void PartValueName(WCHAR name[20], UINT part)
{
    static const WCHAR base[] = WSTR("Private DevMode");
    // The count leaves out the terminator: 15 characters, so with two digits and the closing zero
    // a name takes 18 of the 20 units. Part 1 gives "Private DevMode01".
    const size_t n = sizeof(base) / sizeof(base[0]) - 1;
    memcpy(name, base, n * sizeof(WCHAR));
    name[n] = (WCHAR)('0' + part / 10 % 10);
    name[n + 1] = (WCHAR)('0' + part % 10);
    name[n + 2] = 0;
}

// Stores the block as two consecutive slices, each under its own numbered value. The first error
// ends the loop, so a failure on part 2 leaves the new part 1 stored beside whatever part 2 was
// there before.
DWORD WritePrinterDevDMode(HANDLE hPrinter, const DEVDMODE *pBlock)
{
    if (!pBlock) return ERROR_INVALID_PARAMETER;
    const BYTE *p = (const BYTE *)pBlock;
    const DWORD cbPart[2] = {DEVDMODE_PART1_SIZE, DEVDMODE_PART2_SIZE};
    DWORD done = 0;
    for (UINT i = 0; i < 2; i++) {
        WCHAR name[20];
        PartValueName(name, i + 1);
        DWORD err = SetPrinterDataW(hPrinter, name, REG_BINARY, (LPBYTE)(p + done), cbPart[i]);
        if (err != ERROR_SUCCESS) return err;
        done += cbPart[i];
    }
    return ERROR_SUCCESS;
}

// Joins the parts in a local buffer and copies them out only once the total is right, so *pOut is
// unchanged on every error.
DWORD ReadPrinterDevDMode(HANDLE hPrinter, DEVDMODE *pOut)
{
    if (!pOut) return ERROR_INVALID_PARAMETER;
    BYTE buf[DEVDMODE_SIZE];
    DWORD total = 0;
    for (UINT i = 0; i < 2; i++) {
        WCHAR name[20];
        PartValueName(name, i + 1);
        // Asks for what is still missing, capped at the size of part 1, so a read cannot run past
        // the end of buf.
        DWORD want = DEVDMODE_SIZE - total;
        if (want > DEVDMODE_PART1_SIZE) want = DEVDMODE_PART1_SIZE;
        DWORD type = 0, got = 0;
        DWORD err = GetPrinterDataW(hPrinter, name, &type, buf + total, want, &got);
        if (err != ERROR_SUCCESS) return err;
        if (got > want) return ERROR_INVALID_DATA; /* never more than asked for */
        total += got;
    }
    if (total != DEVDMODE_SIZE) return ERROR_INVALID_DATA;
    memcpy(pOut, buf, sizeof(buf));
    return ERROR_SUCCESS;
}

static const WCHAR s_DefaultDevOptionName[] = WSTR("DefaultDevOption");

DWORD WriteDefaultDevOption(HANDLE hPrinter, const DEVOPTION *pDevOption)
{
    if (!pDevOption) return ERROR_INVALID_PARAMETER;
    WCHAR name[sizeof(s_DefaultDevOptionName) / sizeof(WCHAR)];
    // SetPrinterDataW takes a non-const name, hence the writable copy; sizeof brings the
    // terminator along.
    memcpy(name, s_DefaultDevOptionName, sizeof(name));
    return SetPrinterDataW(hPrinter, name, REG_BINARY, (LPBYTE)pDevOption, DEVOPTION_SIZE);
}

DWORD ReadDefaultDevOption(HANDLE hPrinter, DEVOPTION *pOut)
{
    if (!pOut) return ERROR_INVALID_PARAMETER;
    WCHAR name[sizeof(s_DefaultDevOptionName) / sizeof(WCHAR)];
    memcpy(name, s_DefaultDevOptionName, sizeof(name));
    BYTE buf[DEVOPTION_SIZE];
    DWORD type = 0, got = 0;
    DWORD err = GetPrinterDataW(hPrinter, name, &type, buf, sizeof(buf), &got);
    if (err != ERROR_SUCCESS) return err;
    // A longer value already failed above with ERROR_MORE_DATA; this refuses a shorter one before
    // *pOut is touched.
    if (got != DEVOPTION_SIZE) return ERROR_INVALID_DATA;
    memcpy(pOut, buf, sizeof(buf));
    return ERROR_SUCCESS;
}
