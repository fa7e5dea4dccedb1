/* Defaults of the printer-wide device block and its storage in printer
 * data. */
#include "pdbase.h"
#include "devmode/devdmode.h"
#include <string.h>

void BuildBuiltinDevOption(DEVOPTION *p)
{
    if (!p) return;
    memset(p, 0, sizeof(*p));
    for (TRAYINFO &t : p->TrayInfo) {
        t.nPaperSize = 9;
        t.nOrientation = 1;
        t.nMediaType = 256;
        t.nMediaWeight = 257;
        t.nMediaColor = 257;
    }
    p->bAutoAcquisition = 1;
    p->nDisplayConstMsg = 1;
}

static void SetChroma(HTCHROMA *c, LONG x, LONG y, LONG Y)
{
    c->x = x;
    c->y = y;
    c->Y = Y;
}

void BuildDefaultHTInfo(HTINFO *p)
{
    if (!p) return;
    memset(p, 0, sizeof(*p));
    p->HTFlags = 2;       /* the device has a black dye */
    p->HTPatternSize = 7; /* 8 x 8, modified */
    p->DevPelsDPI = 0;
    HTCOLORINFO *c = &p->ColorInfo;
    SetChroma(&c->Red, 6810, 3050, 0);
    SetChroma(&c->Green, 2260, 6550, 0);
    SetChroma(&c->Blue, 1810, 500, 0);
    SetChroma(&c->Cyan, 2000, 2450, 65534);
    SetChroma(&c->Magenta, 5210, 2100, 0);
    SetChroma(&c->Yellow, 4750, 5100, 0);
    SetChroma(&c->AlignmentWhite, 3324, 3474, 10000);
    c->RedGamma = c->GreenGamma = c->BlueGamma = 10000;
    c->MagentaInCyanDye = 1422;
    c->YellowInCyanDye = 952;
    c->CyanInMagentaDye = 787;
    c->YellowInMagentaDye = 495;
    c->CyanInYellowDye = 324;
    c->MagentaInYellowDye = 248;
}

void BuildDefaultDevDMode(DEVDMODE *p, const DEVOPTION *pDevOption)
{
    if (!p) return;
    memset(p, 0, sizeof(*p));
    BuildDefaultHTInfo(&p->HTInfo);
    if (pDevOption)
        memcpy(&p->DevOption, pDevOption, sizeof(p->DevOption));
    else
        BuildBuiltinDevOption(&p->DevOption);
}

/* "Private DevMode" followed by the part number as two decimal digits. */
static void PartValueName(WCHAR name[20], UINT part)
{
    static const WCHAR base[] = WSTR("Private DevMode");
    const size_t n = sizeof(base) / sizeof(base[0]) - 1;
    memcpy(name, base, n * sizeof(WCHAR));
    name[n] = (WCHAR)('0' + part / 10 % 10);
    name[n + 1] = (WCHAR)('0' + part % 10);
    name[n + 2] = 0;
}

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

DWORD ReadPrinterDevDMode(HANDLE hPrinter, DEVDMODE *pOut)
{
    if (!pOut) return ERROR_INVALID_PARAMETER;
    BYTE buf[DEVDMODE_SIZE];
    DWORD total = 0;
    for (UINT i = 0; i < 2; i++) {
        WCHAR name[20];
        PartValueName(name, i + 1);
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
    if (got != DEVOPTION_SIZE) return ERROR_INVALID_DATA;
    memcpy(pOut, buf, sizeof(buf));
    return ERROR_SUCCESS;
}
