// DeviceCapabilities answers of the user-interface module.
#include "pdbase.h"
#include "ui/pagehelp.h"
#include "model/devcaps.h"
#include "model/paperindex.h"
#include "model/uimodel.h"
#include "pdmodule.h"
#include "pdtext.h"
#include "system/sysquery.h"
#include <stdlib.h>
#include <string.h>

namespace {

// GetSystemVersion has to succeed and report an NT platform of major version 5 or later. A failed
// query counts as an older system, so the answers that depend on this check are then withheld.
BOOL Win2000OrLater(void)
{
    OSVERSIONINFOW vi;
    return GetSystemVersion(&vi) && vi.dwPlatformId == VER_PLATFORM_WIN32_NT && vi.dwMajorVersion >= 5;
}

// The three print rate answers travel together, so that DC_PRINTRATE, DC_PRINTRATEUNIT and
// DC_PRINTRATEPPM come from the same lookup in RateOf.
struct PrintRate {
    LONG rate, unit, ppm;
};

// The unit of a "PrintRateUnit" value; 0 for a text that names no unit.
LONG UnitCode(LPCSTR v)
{
    if (PdNameEqualI(v, "CPS"))
        return 2;
    if (PdNameEqualI(v, "LPM"))
        return 3;
    if (PdNameEqualI(v, "IPM"))
        return 4;
    if (PdNameEqualI(v, "PPM"))
        return 1;
    // RateOf tests for this 0 and keeps the unit it already has, so an unreadable unit text never
    // replaces a valid one.
    return 0;
}

// Equal without case over the length of the shorter text.
BOOL PrefixEqualI(LPCSTR a, LPCSTR b)
{
    // The loop ends with the shorter text, so "ABC" equals "abc 200", and an empty text equals
    // everything. RateOf therefore makes sure that both names have content before it compares
    // them.
    for (; *a && *b; a++, b++) {
        char x = *a, y = *b;
        if (x >= 'a' && x <= 'z')
            x -= 32;
        if (y >= 'a' && y <= 'z')
            y -= 32;
        if (x != y)
            return FALSE;
    }
    return TRUE;
}

// Starts from the model's own rates and lets the row of the installed machine override them. The
// machine comes from the "OpMachine" choice in the device block; without a block, an option table,
// a machine table or a choice, the model's rates stand.
PrintRate RateOf(const PDMODEL *m, const DEVDMODE *block)
{
    const FEATURESET *fs = m->pFeatureSet;
    // A stored unit outside 2 to 4 becomes 1, the code UnitCode gives for PPM.
    PrintRate r = {fs->nPrintRate, fs->byPrintRateUnit >= 2 && fs->byPrintRateUnit <= 4 ? fs->byPrintRateUnit : 1,
                   fs->nPrintRatePPM};
    if (!block || !m->pDevOptionTable || !fs->pMachineInfo)
        return r;
    CHAR machine[33] = {0};
    GetDevOptionChoiceKey(m, &block->DevOption, "OpMachine", machine, sizeof machine);
    if (!machine[0])
        return r;
    for (LONG k = 0; k < fs->nMachineInfo; k++) {
        const MACHINEINFO &mi = fs->pMachineInfo[k];
        CHAR name[17];
        PdCopyText(name, sizeof name, mi.szName, 16);
        // A row without a name (the table's closing row) names no machine.
        if (!name[0] || !PrefixEqualI(name, machine))
            continue;
        // The first matching row that holds a rate key ends the search. A matching row without one
        // is passed over, so a later row with the same prefix can still answer. Keys that the row
        // lacks keep the model's values.
        BOOL any = FALSE;
        // The pairs end at nPairs or at the first empty key, whichever comes first.
        for (LONG p = 0; mi.pPairs && p < mi.nPairs && mi.pPairs[p].szKey[0]; p++) {
            CHAR key[17], value[17];
            PdCopyText(key, sizeof key, mi.pPairs[p].szKey, 16);
            PdCopyText(value, sizeof value, mi.pPairs[p].szValue, 16);
            if (PdNameEqualI(key, "PrintRate")) {
                r.rate = atol(value);
                any = TRUE;
            } else if (PdNameEqualI(key, "PrintRateUnit") && UnitCode(value)) {
                r.unit = UnitCode(value);
                any = TRUE;
            } else if (PdNameEqualI(key, "PrintRatePPM")) {
                r.ppm = atol(value);
                any = TRUE;
            }
        }
        if (any)
            break;
    }
    return r;
}

} // namespace

LONG DmDeviceCapabilities(const PDMODEL *m, const DEVMODEW *pdm, const OEMDEV *poem, const DEVDMODE *block,
                          WORD index, void *out)
{
    if (!pdm || !poem || !m)
        return -1;
    const FEATURESET *fs = m->pFeatureSet;
    // These answers need only the DEVMODE and the private record, so they come before the feature
    // set check and work for a model without one.
    switch (index) {
    case DC_FIELDS: return (LONG)pdm->dmFields;
    case DC_DUPLEX: return 1;
    case DC_SIZE: return pdm->dmSize;
    case DC_EXTRA: return pdm->dmDriverExtra;
    case DC_VERSION: return pdm->dmSpecVersion;
    case DC_DRIVER: return pdm->dmDriverVersion;
    case DC_TRUETYPE: return poem->nTTFont == 0 ? DCTT_SUBDEV : (poem->nTTFont == 1 ? DCTT_DOWNLOAD : 0);
    case DC_ORIENTATION: return poem->bLandscape270 ? 270 : 90;
    case DC_COLLATE: return 0;
    default: break;
    }
    if (!fs)
        return -1;
    switch (index) {
    case DC_PAPERS:
    case DC_PAPERSIZE:
    case DC_PAPERNAMES:
    case DC_MEDIAREADY: {
        int n = 0;
        PAPERLISTENTRY *list = BuildPaperList(m, poem, block, &n);
        // With a null out the loop does not run and only the count is returned. A caller asks once
        // for the count, allocates the buffer and asks again. Names take fixed slots of 64
        // characters, so name i starts at character i * 64.
        for (int i = 0; out && i < n; i++) {
            if (index == DC_PAPERS)
                ((WORD *)out)[i] = (WORD)list[i].nPaperId;
            else if (index == DC_PAPERSIZE)
                ((POINT *)out)[i] = POINT{list[i].cx, list[i].cy};
            else
                memcpy((WCHAR *)out + (SIZE_T)i * 64, list[i].szName, 64 * sizeof(WCHAR));
        }
        FreePaperList(list);
        return n;
    }
    case DC_MINEXTENT:
    case DC_MAXEXTENT: {
        LONG w = index == DC_MINEXTENT ? fs->nUserWidthMin : fs->nUserWidthMax;
        LONG l = index == DC_MINEXTENT ? fs->nUserLengthMin : fs->nUserLengthMax;
        if (out)
            *(POINT *)out = POINT{w, l};
        // The extent also goes into the return value, width in the low word and length in the high
        // word: 900 x 1480 gives 1480 * 65536 + 900. Each value is cut to 16 bits there, while the
        // POINT holds it whole.
        return (LONG)MAKELONG((WORD)w, (WORD)l);
    }
    case DC_ENUMRESOLUTIONS: {
        LONG n = 0;
        for (const RESOLUTIONITEM *r = fs->pResolution; r && r->szKeyword[0]; r++) {
            BOOL seen = FALSE;
            // Looks through the rows before r for the same pair, because several rows may share
            // one resolution. Rows of 600x600, 1200x1200 and 600x600 give a count of 2 and write
            // four LONGs. The count and the fill pass skip the same rows, so a buffer sized by the
            // first fits the second.
            for (const RESOLUTIONITEM *q = fs->pResolution; q != r; q++)
                if (q->nResoH == r->nResoH && q->nResoV == r->nResoV)
                    seen = TRUE;
            if (seen)
                continue;
            if (out) {
                ((LONG *)out)[2 * n] = r->nResoH;
                ((LONG *)out)[2 * n + 1] = r->nResoV;
            }
            n++;
        }
        return n;
    }
    case DC_COPIES: return fs->nCopiesMax;
    case DC_PRINTRATE:
    case DC_PRINTRATEUNIT:
    case DC_PRINTRATEPPM: {
        // The rate queries answer -1 on an older system, whereas DC_STAPLE and DC_COLORDEVICE
        // below answer 0 there.
        if (!Win2000OrLater())
            return -1;
        PrintRate r = RateOf(m, block);
        return index == DC_PRINTRATE ? r.rate : (index == DC_PRINTRATEUNIT ? r.unit : r.ppm);
    }
    case DC_STAPLE: return Win2000OrLater() && fs->bDevStaple ? 1 : 0;
    case DC_COLORDEVICE: return Win2000OrLater() && fs->bColorDevice ? 1 : 0;
    case DC_MEDIATYPENAMES:
    case DC_MEDIATYPES: {
        LONG n = 0;
        // n advances in the loop header, so rows are counted even when out is null and the body is
        // skipped.
        for (const OPTROW240 *r = fs->pMediaType; r && r->nId; r++, n++) {
            if (!out)
                continue;
            if (index == DC_MEDIATYPES) {
                ((DWORD *)out)[n] = (DWORD)r->nId;
            } else {
                WCHAR name[64];
                // The whole 64-character slot is copied to the caller, so it is cleared first and
                // carries no stack contents behind the name.
                memset(name, 0, sizeof name);
                PdCopyText(name, 64, r->szName, 32);
                memcpy((WCHAR *)out + (SIZE_T)n * 64, name, sizeof name);
            }
        }
        return n;
    }
    default:
        return -1;
    }
}

LONG Prc_DeviceCapabilities(DEVMODEW *pdm, OEMDEV *poem, DEVDMODE *pDevDMode, LPVOID, WORD wIndex, void *pOutput)
{
    if (!pdm || !poem)
        return -1;
    PDMODULECTX *ctx = PdModule();
    if (ctx->pUi) {
        PFN_DDProc_DeviceCapabilities hook = ctx->pUi->DDProc.DDProc_DeviceCapabilities;
        // Preset to -1, so a hook that returns true without writing a result reports failure. When
        // the hook returns false, the module's own answer below is used.
        DWORD result = (DWORD)-1;
        if (hook && hook(ctx->Model.pFeatureSet, ctx->Model.pDevOptionTable, poem,
                         pDevDMode ? &pDevDMode->DevOption : NULL, wIndex, pOutput, &result))
            return (LONG)result;
    }
    return DmDeviceCapabilities(&ctx->Model, pdm, poem, pDevDMode, wIndex, pOutput);
}
