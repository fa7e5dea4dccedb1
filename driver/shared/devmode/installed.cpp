// The installed trays and options and a record kept to them (see
// installed.h).
#include "pdbase.h"
#include "devmode/installed.h"
#include "devmode/fieldindex.h"
#include "sheet/trayrules.h"
#include "feature/feature.h"
#include "pdmodule.h"
#include "pdtext.h"
#include <stddef.h>
#include <stdio.h>
#include <string.h>

namespace {

// A per-page entry's tray: the document's.
const LONG kTrayOfBody = 0x7FFF;
// A per-page entry's staple or punch: the job's.
const SHORT kFinishAsJob = 255;

// The chosen choice's keyword of a device option, or null when the table
// has no such option (or its value names no choice).
LPCSTR ChosenChoice(const DEVOPTIONITEM *pTable, const DEVOPTION *pDevOption, LPCSTR pszOption)
{
    if (!pTable || !pDevOption || !pszOption)
        return NULL;
    for (const DEVOPTIONITEM *o = pTable; o->szKeyword[0]; o++) {
        if (strcmp(o->szKeyword, pszOption) != 0 || o->nIndex < 0 || o->nIndex >= DEVOPTION_MAX_OPTIONS ||
            !o->pChoices)
            continue;
        const LONG v = pDevOption->nOptionValue[o->nIndex];
        if (v < 0 || v >= CountOptionRows(o->pChoices, sizeof(OPTROW144)))
            return NULL;
        return o->pChoices[v].szKeyword;
    }
    return NULL;
}

// The keyword of the tray of that id in the tray key table, or null.
const CHAR *TrayKeyword(LONG nTrayId)
{
    const TRAYKEYINFO *t = PdModule()->Model.TrayKeyInfo;
    for (int i = 0; i < TRAYKEYINFO_ROWS && t[i].szKeyword[0]; i++)
        if (t[i].nTrayId == nTrayId)
            return t[i].szKeyword;
    return NULL;
}

BOOL KeywordInstalled(const DEVOPTIONITEM *pTable, const DEVOPTION *pDevOption, const CHAR *pszKeyword)
{
    if (!pszKeyword || !pszKeyword[0])
        return TRUE;
    CHAR option[2 + 32 + 1] = "Op";
    PdCopyText(option + 2, sizeof option - 2, pszKeyword, 32);
    LPCSTR c = ChosenChoice(pTable, pDevOption, option);
    return !c || PdNameEqualNI(c, "EnaOp", 5);
}

// The first row of a tray list whose tray is installed; FALSE when none is.
BOOL FirstInstalledRow(const OPTROW144 *rows, const DEVOPTIONITEM *pTable, const DEVOPTION *pDevOption, LONG *pnId)
{
    for (const OPTROW144 *r = rows; r && r->szKeyword[0]; r++)
        if (IsTrayInstalled(pTable, pDevOption, r->nId)) {
            *pnId = r->nId;
            return TRUE;
        }
    return FALSE;
}

// A setting's value in the record, and the value written back.
LONG ReadSetting(const OEMDEV *p, const UNITSETTING &s)
{
    const BYTE *at = (const BYTE *)p + s.dwOffset;
    switch (s.cbSize) {
    case 1: return s.bSigned ? (LONG)(signed char)at[0] : (LONG)at[0];
    case 2: {
        WORD w;
        memcpy(&w, at, 2);
        return s.bSigned ? (LONG)(SHORT)w : (LONG)w;
    }
    default: {
        DWORD d;
        memcpy(&d, at, 4);
        return (LONG)d;
    }
    }
}

void WriteSetting(OEMDEV *p, const UNITSETTING &s, LONG v)
{
    BYTE *at = (BYTE *)p + s.dwOffset;
    if (s.cbSize == 1) {
        at[0] = (BYTE)v;
    } else if (s.cbSize == 2) {
        const WORD w = (WORD)v;
        memcpy(at, &w, 2);
    } else {
        const DWORD d = (DWORD)v;
        memcpy(at, &d, 4);
    }
}

// Whether the value needs the unit that serves the setting.
BOOL NeedsUnit(const UNITSETTING &s, LONG v)
{
    if (v == s.nFallback)
        return FALSE;
    if (!s.nNeed)
        return TRUE;
    for (DWORD i = 0; i < s.nNeed && i < ZPD_UNIT_NEEDS; i++)
        if (s.nNeedValues[i] == v)
            return TRUE;
    return FALSE;
}

// TRUE while every unit of the table that serves the setting of that key
// is there.
BOOL ServedThere(const INSTALLEDUNIT *pUnits, const DEVOPTIONITEM *pTable, const DEVOPTION *pDevOption, LPCSTR pszKey)
{
    for (const INSTALLEDUNIT *u = pUnits; u && u->szOption[0]; u++)
        for (DWORD i = 0; i < u->nSettings; i++)
            if (!strcmp(u->Settings[i].szKey, pszKey) && !IsUnitThere(u, pTable, pDevOption))
                return FALSE;
    return TRUE;
}

// The fields that name a tray, each with the switch that makes it count
// and the control that shows it (a cover and its tray are one control).
#define PD_TRAY_FIELD(field, on, control)                                                                             \
    {                                                                                                                  \
        #field, control, (DWORD)offsetof(OEMDEV, field), (DWORD)sizeof(((OEMDEV *)0)->field),                         \
            (DWORD)offsetof(OEMDEV, on), (DWORD)sizeof(((OEMDEV *)0)->on), TRUE                                        \
    }
const GOVERNEDSETTING kTrayFields[] = {
    PD_TRAY_FIELD(nDefaultSource, nDefaultSource, "InTray"),
    PD_TRAY_FIELD(nFrontCoverTray, bFrontCover, "FCoverTray"),
    PD_TRAY_FIELD(nBackCoverTray, bBackCover, "BCoverTray"),
    PD_TRAY_FIELD(bOHP, bOHP, "OHP_Interleave"),
    PD_TRAY_FIELD(nOHPTray, bOHP, "OHPIntTray"),
    PD_TRAY_FIELD(CoverMFP.bPIFCover, CoverMFP.bPIFCover, "PIFrontCover"),
    PD_TRAY_FIELD(CoverMFP.nPIFCoverTray, CoverMFP.bPIFCover, "PIFrontCover"),
    PD_TRAY_FIELD(CoverMFP.bPIBCover, CoverMFP.bPIBCover, "PIBackCover"),
    PD_TRAY_FIELD(CoverMFP.nPIBCoverTray, CoverMFP.bPIBCover, "PIBackCover"),
    PD_TRAY_FIELD(nPBCoverTray, bPerfectBinding, "PBCoverTray"),
};
#undef PD_TRAY_FIELD

} // namespace

BOOL FindOemNumberField(LPCSTR pszName, DWORD *pdwOffset, DWORD *pcbSize, BOOL *pbSigned, BOOL *pbKey)
{
    PDFIELDLEAF leaf;
    if (!PdFindOemField(pszName, &leaf) || leaf.wCount || leaf.cbSize > 4)
        return FALSE;
    switch (leaf.byKind) {
    case PDFK_BYTE:
    case PDFK_CHAR:
    case PDFK_WORD:
    case PDFK_SHORT:
    case PDFK_DWORD:
    case PDFK_LONG:
        break;
    default:
        return FALSE;
    }
    if (pdwOffset)
        *pdwOffset = leaf.dwOffset;
    if (pcbSize)
        *pcbSize = leaf.cbSize;
    if (pbSigned)
        *pbSigned = leaf.byKind == PDFK_CHAR || leaf.byKind == PDFK_SHORT || leaf.byKind == PDFK_LONG;
    if (pbKey)
        *pbKey = leaf.rule.Carried() ? TRUE : FALSE;
    return TRUE;
}

PINSTALLEDUNIT CreateInstalledUnits(ZPDFILE *pFile)
{
    ZPDSECT s;
    if (!pFile || !OpenZpdSection(pFile, "InstalledUnits", &s))
        return NULL;
    // One row a record the file holds whole, and the end row; the count is
    // the file's, so it is held to what the file can hold.
    const DWORD n = s.idx.dwCount < 256 ? s.idx.dwCount : 256;
    PINSTALLEDUNIT units = (PINSTALLEDUNIT)LocalAlloc(LPTR, sizeof(INSTALLEDUNIT) * (n + 1));
    if (!units)
        return NULL;
    DWORD kept = 0;
    for (DWORD i = 0; i < n; i++) {
        DWORD off;
        ZPDUNITREC rec;
        if (!ReadZpdRecordOffset(pFile, &s.idx, i, &off) || !ReadZpdBlock(pFile, off, sizeof rec, &rec))
            continue;
        INSTALLEDUNIT &u = units[kept];
        memset(&u, 0, sizeof u);
        PdCopyText(u.szOption, sizeof u.szOption, rec.szOption, sizeof rec.szOption - 1);
        for (DWORD k = 0; k < rec.dwThereCount && k < ZPD_UNIT_THERE_MAX; k++) {
            ZPDPAIR p;
            if (!ReadZpdBlock(pFile, rec.dwThere + (DWORD)sizeof p * k, sizeof p, &p))
                break;
            PdCopyText(u.There[u.nThere].szOption, 32, p.szKey, sizeof p.szKey - 1);
            PdCopyText(u.There[u.nThere].szChoice, 32, p.szValue, sizeof p.szValue - 1);
            u.nThere++;
        }
        for (DWORD k = 0; k < rec.dwSettingCount && k < ZPD_UNIT_SETTINGS_MAX; k++) {
            ZPDUNITSETTING z;
            if (!ReadZpdBlock(pFile, rec.dwSettings + (DWORD)sizeof z * k, sizeof z, &z))
                break;
            UNITSETTING &t = u.Settings[u.nSettings];
            PdCopyText(t.szKey, sizeof t.szKey, z.szKey, sizeof z.szKey - 1);
            PdCopyText(t.szControl, sizeof t.szControl, z.szControl, sizeof z.szControl - 1);
            if (!FindOemNumberField(t.szKey, &t.dwOffset, &t.cbSize, &t.bSigned, NULL))
                continue;
            t.nFallback = z.nFallback;
            t.nNeed = z.dwNeedCount <= ZPD_UNIT_NEEDS ? z.dwNeedCount : ZPD_UNIT_NEEDS;
            memcpy(t.nNeedValues, z.nNeed, sizeof t.nNeedValues);
            u.nSettings++;
        }
        if (u.szOption[0] && u.nThere && u.nSettings)
            kept++;
        else
            memset(&u, 0, sizeof u);
    }
    return units;
}

void FreeInstalledUnits(PINSTALLEDUNIT pUnits)
{
    if (pUnits)
        LocalFree(pUnits);
}

BOOL IsUnitThere(const INSTALLEDUNIT *pUnit, const DEVOPTIONITEM *pTable, const DEVOPTION *pDevOption)
{
    if (!pUnit)
        return TRUE;
    LPCSTR own = ChosenChoice(pTable, pDevOption, pUnit->szOption);
    if (!own)
        return TRUE;
    for (DWORD i = 0; i < pUnit->nThere && i < ZPD_UNIT_THERE_MAX; i++) {
        LPCSTR c = ChosenChoice(pTable, pDevOption, pUnit->There[i].szOption);
        if (c && !strcmp(c, pUnit->There[i].szChoice))
            return TRUE;
    }
    return FALSE;
}

void ForEachGovernedSetting(const INSTALLEDUNIT *pUnits, PDGOVERNEDVISIT pfnVisit, void *pCtx)
{
    if (!pfnVisit)
        return;
    for (const GOVERNEDSETTING &t : kTrayFields)
        pfnVisit(pCtx, &t);
    // The units' settings once each, in the record's order (the pages'
    // order: Basic, Layout, Finishing), whatever order the units come in.
    const UNITSETTING *next = NULL;
    for (const UNITSETTING *last = NULL;; last = next, next = NULL) {
        for (const INSTALLEDUNIT *u = pUnits; u && u->szOption[0]; u++)
            for (DWORD i = 0; i < u->nSettings; i++) {
                const UNITSETTING &s = u->Settings[i];
                if ((!last || s.dwOffset > last->dwOffset) && (!next || s.dwOffset < next->dwOffset))
                    next = &s;
            }
        if (!next)
            break;
        const GOVERNEDSETTING g = {next->szKey,   next->szControl, next->dwOffset, next->cbSize,
                                   next->dwOffset, next->cbSize,    FALSE};
        pfnVisit(pCtx, &g);
    }
}

BOOL IsTrayInstalled(const DEVOPTIONITEM *pTable, const DEVOPTION *pDevOption, LONG nTrayId)
{
    return KeywordInstalled(pTable, pDevOption, TrayKeyword(nTrayId));
}

BOOL KeepToInstalledOptions(OEMDEV *p, const FEATURESET *pfs, const DEVOPTIONITEM *pTable,
                            const DEVOPTION *pDevOption)
{
    if (!p || !pTable || !pDevOption)
        return FALSE;
    BOOL changed = FALSE;
    // The record is packed: its fields are compared and written whole.
#define KEEP_SET(field, v)                                                                                             \
    do {                                                                                                               \
        const LONG value_ = (LONG)(v);                                                                                 \
        if ((LONG)p->field != value_) {                                                                                \
            p->field = (decltype(+p->field))value_;                                                                    \
            changed = TRUE;                                                                                            \
        }                                                                                                              \
    } while (0)
    if (!IsTrayInstalled(pTable, pDevOption, p->nDefaultSource))
        KEEP_SET(nDefaultSource, GetAutoTrayId());
    if (!IsTrayInstalled(pTable, pDevOption, p->nFrontCoverTray))
        KEEP_SET(nFrontCoverTray, OEMDEV_COVER_TRAY_NONE);
    if (!IsTrayInstalled(pTable, pDevOption, p->nBackCoverTray))
        KEEP_SET(nBackCoverTray, OEMDEV_COVER_TRAY_NONE);
    // Trays of lists without "same as body": the first that is there, or
    // the feature goes off.
    struct Listed {
        SHORT *tray;
        BYTE *on;
        const OPTROW144 *rows;
    };
    SHORT ohp = p->nOHPTray, pif = p->CoverMFP.nPIFCoverTray, pib = p->CoverMFP.nPIBCoverTray;
    BYTE ohpOn = p->bOHP, pifOn = p->CoverMFP.bPIFCover, pibOn = p->CoverMFP.bPIBCover;
    Listed listed[] = {{&ohp, &ohpOn, pfs ? pfs->pOHPIntTray : NULL},
                       {&pif, &pifOn, pfs ? pfs->pPIFrontCover : NULL},
                       {&pib, &pibOn, pfs ? pfs->pPIBackCover : NULL}};
    for (Listed &l : listed) {
        if (IsTrayInstalled(pTable, pDevOption, *l.tray))
            continue;
        LONG id = 0;
        if (FirstInstalledRow(l.rows, pTable, pDevOption, &id))
            *l.tray = (SHORT)id;
        else
            *l.on = 0;
    }
    KEEP_SET(nOHPTray, ohp);
    KEEP_SET(bOHP, ohpOn);
    KEEP_SET(CoverMFP.nPIFCoverTray, pif);
    KEEP_SET(CoverMFP.bPIFCover, pifOn);
    KEEP_SET(CoverMFP.nPIBCoverTray, pib);
    KEEP_SET(CoverMFP.bPIBCover, pibOn);
    // The perfect-binding cover: trays 1-8 and inserters 1-5 by number.
    const LONG pb = p->nPBCoverTray;
    if (pb >= 1 && pb <= 13) {
        CHAR key[16];
        snprintf(key, sizeof key, pb <= 8 ? "InTray%d" : "PITray%d", (int)(pb <= 8 ? pb : pb - 8));
        if (!KeywordInstalled(pTable, pDevOption, key))
            KEEP_SET(nPBCoverTray, 0);
    }
    // Each setting a unit serves, while the unit is not there, takes the
    // value it has without it.
    for (const INSTALLEDUNIT *u = PdModule()->Model.pUnits; u && u->szOption[0]; u++) {
        if (IsUnitThere(u, pTable, pDevOption))
            continue;
        for (DWORD i = 0; i < u->nSettings; i++) {
            const UNITSETTING &st = u->Settings[i];
            if (NeedsUnit(st, ReadSetting(p, st))) {
                WriteSetting(p, st, st.nFallback);
                changed = TRUE;
            }
        }
    }
#undef KEEP_SET
    return changed;
}

BOOL KeepPerPageToInstalledOptions(BYTE *pEntries, DWORD nCount, const DEVOPTIONITEM *pTable,
                                   const DEVOPTION *pDevOption)
{
    if (!pEntries || !pTable || !pDevOption)
        return FALSE;
    BOOL changed = FALSE;
    const INSTALLEDUNIT *units = PdModule()->Model.pUnits;
    const BOOL stapler = ServedThere(units, pTable, pDevOption, "bStaple");
    const BOOL puncher = ServedThere(units, pTable, pDevOption, "bPunch");
    // An entry's staple or punch of its own (anything but none and "as the
    // job", which follows the job's, kept above) goes off without its unit.
    auto keepOff = [&](BYTE *entry, size_t at) {
        SHORT v;
        memcpy(&v, entry + at, sizeof v);
        if (v == 0 || v == kFinishAsJob)
            return;
        v = 0;
        memcpy(entry + at, &v, sizeof v);
        changed = TRUE;
    };
    for (DWORD i = 0; i < nCount; i++) {
        BYTE *entry = pEntries + (size_t)i * sizeof(PERPAGEENTRY);
        BYTE *at = entry + offsetof(PERPAGEENTRY, nPaperSource);
        LONG tray;
        memcpy(&tray, at, sizeof tray);
        if (tray != kTrayOfBody && !IsTrayInstalled(pTable, pDevOption, tray)) {
            tray = kTrayOfBody;
            memcpy(at, &tray, sizeof tray);
            changed = TRUE;
        }
        if (!stapler)
            keepOff(entry, offsetof(PERPAGEENTRY, nStaple));
        if (!puncher)
            keepOff(entry, offsetof(PERPAGEENTRY, nHolePunch));
    }
    return changed;
}
