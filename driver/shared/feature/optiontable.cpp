// The device-option table ("DeviceOption" and one choice section per
// option), the default installed options, and the choice test and setter.
//
// DEVOPTION has installed-choice slots for the first 64 options only; an
// option further down the table is listed but has no slot, so it is never
// read from or written to the block.
#include "pdbase.h"
#include "feature/feature.h"
#include "feature/optiontable.h"
#include "pdtext.h"
#include <string.h>

// ---------------------------------------------------------------------------
// The table

int CountDevOptions(const DEVOPTIONITEM *pTable)
{
    // Stops at the first empty keyword, so an option whose keyword could not be read hides those
    // behind it from this count. FreeDevOptionTable walks by cbSize instead and still reaches
    // them.
    int n = 0;
    if (pTable)
        while (pTable[n].szKeyword[0])
            n++;
    return n;
}

// Choice rows of one option.  *pbMissing tells a missing section from a
// failed allocation.
static POPTROW144 ReadChoices(ZPDFILE *f, PFEATURESET fs, LPCSTR pszOption, LONG *pnDefault, BOOL *pbMissing)
{
    *pbMissing = FALSE;
    ZPDSECT s;
    if (!pszOption || !OpenZpdSection(f, pszOption, &s)) {
        *pbMissing = TRUE;
        return NULL;
    }
    CHAR defKey[ZPD_MAX_STRING + 1] = {0};
    ZPDENTRY def;
    // The section names its default by record offset, not by row position. Its key is fetched
    // first and matched against the rows below, because skipped records can shift the positions.
    if (s.idx.dwDefault && ReadZpdEntry(f, s.idx.dwDefault, &def))
        ReadZpdStringA(f, def.dwKey, defKey, sizeof defKey);

    // One row more than the section has records, for the end row; each skipped record leaves a
    // further unused row behind the choices.
    POPTROW144 rows = (POPTROW144)FeatureAlloc((SIZE_T)s.idx.dwCount + 1, sizeof(OPTROW144));
    if (!rows)
        return NULL;
    // The interim choice is dropped when the feature set lacks the capability, and also when there
    // is no feature set at all.
    const BOOL bDropInterim = PdNameEqualI(pszOption, "DevUserAuthentication") &&
                              !(fs && fs->caps.bInterimAuthenticSetting);
    LONG n = 0;
    for (DWORD i = 0; i < s.idx.dwCount; i++) {
        DWORD off;
        ZPDENTRY e;
        CHAR key[ZPD_MAX_STRING + 1] = {0};
        if (!ReadZpdRecordOffset(f, &s.idx, i, &off) || !ReadZpdEntry(f, off, &e) ||
            !ReadZpdStringA(f, e.dwKey, key, sizeof key) || !key[0])
            continue;
        if (bDropInterim && PdNameEqualI(key, "DevUserAuthentic_InterSV"))
            continue;
        OPTROW144 *row = &rows[n];
        row->cbSize = sizeof(OPTROW144);
        PdCopyText(row->szKeyword, sizeof row->szKeyword, key);
        // The id is the row's position, not the record's: of three records with the second
        // skipped, the others get 0 and 1. DEVOPTION.nOptionValue holds the same number, and
        // IsDevOptionChoice uses it as an index into these rows.
        row->nId = n;
        row->wMarker = OPTIONITEM_MARKER;
        ReadZpdStringW(f, e.dwText, row->szName, 48);
        // Without a match *pnDefault is left alone, so the caller must set it beforehand. If
        // several rows carry the default key, the last one wins.
        if (pnDefault && defKey[0] && PdNameEqualI(key, defKey))
            *pnDefault = n;
        n++;
    }
    return rows;
}

POPTROW144 ReadDevOptionChoices(ZPDFILE *pFile, PFEATURESET pFs, LPCSTR pszOption, LONG *pnDefault)
{
    // Callers of this form get null for a missing section and for a failed allocation alike.
    BOOL bMissing;
    return ReadChoices(pFile, pFs, pszOption, pnDefault, &bMissing);
}

void FreeDevOptionTable(PDEVOPTIONITEM pTable)
{
    if (!pTable)
        return;
    // Every row up to the end row owns its choices; rows behind an
    // unreadable one may own some too, so the walk goes by the pointers.
    for (PDEVOPTIONITEM p = pTable; p->cbSize; p++)
        FeatureFree(p->pChoices);
    FeatureFree(pTable);
}

PDEVOPTIONITEM CreateDevOptionTable(ZPDFILE *pFile, PFEATURESET pFs, DEVOPTION *pDefault)
{
    DEVOPTION scratch;
    // With no block given, the defaults go into a local one, so the code below writes through def
    // without testing it.
    DEVOPTION *def = pDefault ? pDefault : &scratch;
    // Reset before the section is opened, so a description without device options leaves a count
    // of 0 and no stale choices.
    def->nOptionCount = 0;
    memset(def->nOptionValue, 0, sizeof def->nOptionValue);

    ZPDSECT s;
    if (!OpenZpdSection(pFile, "DeviceOption", &s))
        return NULL;
    // The extra row is the end row, which FreeDevOptionTable recognises by a cbSize of 0.
    PDEVOPTIONITEM table = (PDEVOPTIONITEM)FeatureAlloc((SIZE_T)s.idx.dwCount + 1, sizeof(DEVOPTIONITEM));
    if (!table)
        return NULL;
    for (DWORD i = 0; i < s.idx.dwCount; i++) {
        DEVOPTIONITEM *row = &table[i];
        // Set before anything in this row can fail: the clean-up walk stops at cbSize 0 and would
        // otherwise miss the rows from here on.
        row->cbSize = sizeof(DEVOPTIONITEM);
        row->nIndex = (LONG)i;
        DWORD off;
        ZPDSHORTREC rec;
        if (ReadZpdRecordOffset(pFile, &s.idx, i, &off) && ReadZpdBlock(pFile, off, sizeof rec, &rec)) {
            ReadZpdStringA(pFile, rec.dwKey, row->szKeyword, sizeof row->szKeyword);
            ReadZpdStringW(pFile, rec.dwName, row->szName, 48);
        }
        // Choice 0, the first row, stands when the option's section names no default or its
        // default is not among the rows kept.
        LONG nDefault = 0;
        BOOL bMissing;
        row->pChoices = ReadChoices(pFile, pFs, row->szKeyword, i < DEVOPTION_MAX_OPTIONS ? &nDefault : NULL, &bMissing);
        if (!row->pChoices && bMissing) {
            // An option without its choice section keeps its place (the
            // slots of the options behind it stay where they are) with no
            // choices; the rest of the table stands.
            row->pChoices = (POPTROW144)FeatureAlloc(1, sizeof(OPTROW144));
        }
        // Only a failed allocation gets here, since a missing section was given an empty row
        // above. The whole table is given up, and the defaults already stored are reset to match.
        if (!row->pChoices) {
            FreeDevOptionTable(table);
            def->nOptionCount = 0;
            memset(def->nOptionValue, 0, sizeof def->nOptionValue);
            return NULL;
        }
        if (i < DEVOPTION_MAX_OPTIONS)
            def->nOptionValue[i] = nDefault;
    }
    // Capped at the number of slots: with 70 options the table has 70 rows, but the block counts
    // 64.
    def->nOptionCount = s.idx.dwCount < DEVOPTION_MAX_OPTIONS ? s.idx.dwCount : DEVOPTION_MAX_OPTIONS;
    return table;
}

// ---------------------------------------------------------------------------
// Default installed options from the description

BOOL GetZpdPaperSizeRecord(ZPDFILE *pFile, LPCSTR pszKeyword, LONG *pnPaperId, ZPDPAPERREC *pRecord)
{
    ZPDSECT s;
    if (!OpenZpdSection(pFile, "PaperSize", &s))
        return FALSE;
    ZPDPAPERREC rec;
    BOOL found = FALSE;
    // The loop ends at the first match, with its record still in rec. After a search without a
    // match rec holds some other entry, so the default record is read over it.
    if (pszKeyword && pszKeyword[0]) {
        for (DWORD i = 0; i < s.idx.dwCount && !found; i++) {
            DWORD off;
            CHAR key[ZPD_MAX_STRING + 1] = {0};
            if (ReadZpdRecordOffset(pFile, &s.idx, i, &off) && ReadZpdBlock(pFile, off, sizeof rec, &rec) &&
                ReadZpdStringA(pFile, rec.dwKey, key, sizeof key) && PdNameEqualI(key, pszKeyword))
                found = TRUE;
        }
    }
    if (!found)
        found = s.idx.dwDefault && ReadZpdBlock(pFile, s.idx.dwDefault, sizeof rec, &rec);
    if (found) {
        if (pnPaperId)
            *pnPaperId = rec.nPaperId;
        if (pRecord)
            *pRecord = rec;
    }
    // TRUE says only that the section exists. When no record was found the outputs are unchanged,
    // so callers must set them beforehand.
    return TRUE;
}

// Id (byte 12) of a section's default record of cbRecord bytes; 0 when the
// section or its default is missing.  *pbFound tells whether the section exists.
static LONG DefaultRecordId(ZPDFILE *f, LPCSTR pszSection, DWORD cbRecord, BOOL *pbFound)
{
    ZPDSECT s;
    BYTE rec[160];
    if (pbFound)
        *pbFound = FALSE;
    if (!OpenZpdSection(f, pszSection, &s))
        return 0;
    if (pbFound)
        *pbFound = TRUE;
    LONG id = 0;
    // A record size beyond the local buffer is refused and gives id 0. The id is copied out
    // bytewise because rec is a plain byte buffer with no alignment for a LONG.
    if (s.idx.dwDefault && cbRecord <= sizeof rec && ReadZpdBlock(f, s.idx.dwDefault, cbRecord, rec))
        memcpy(&id, rec + 12, sizeof id);
    return id;
}

void InitDefaultDevOption(ZPDFILE *pFile, LPCSTR pszPaperKey, DEVOPTION *pDefault)
{
    DEVOPTION *def = pDefault;
    if (!pFile || !def)
        return;
    LONG nPaper = 0;
    GetZpdPaperSizeRecord(pFile, pszPaperKey, &nPaper, NULL);
    const LONG nType = DefaultRecordId(pFile, "MediaType", sizeof(ZPDTRAYREC), NULL);
    const LONG nWeight = DefaultRecordId(pFile, "MediaWeight", sizeof(ZPDOPTIONREC), NULL);
    const LONG nColor = DefaultRecordId(pFile, "MediaColor", sizeof(ZPDOPTIONREC), NULL);
    // Masked before the test for 0 below, so the test sees the value that will be stored in a
    // byte: 256 becomes 0 and counts as not given, while -1 becomes 255.
    const LONG nHole = DefaultRecordId(pFile, "MediaPrePunched", sizeof(ZPDOPTIONREC), NULL) & 0xFF;
    // All ten trays get the same defaults. An id of 0 means that the description gives none and
    // keeps what the tray already holds, so the built-in contents must be in place before this
    // call.
    for (int t = 0; t < 10; t++) {
        TRAYINFO *tray = &def->TrayInfo[t];
        if (nPaper)
            tray->nPaperSize = (SHORT)nPaper;
        if (nType)
            tray->nMediaType = (SHORT)nType;
        if (nWeight)
            tray->nMediaWeight = (SHORT)nWeight;
        if (nColor)
            tray->nMediaColor = (SHORT)nColor;
        if (nHole)
            tray->nPrePunched = (BYTE)nHole;
    }
    // For these switches 0 is a real value, so the section's existence decides, not the id: a
    // section without a default record stores 0, and a missing section keeps the old value.
    BOOL found;
    LONG v = DefaultRecordId(pFile, "AutoAcquisition", sizeof(ZPDSHORTREC), &found);
    if (found)
        def->bAutoAcquisition = (SHORT)v;
    v = DefaultRecordId(pFile, "EMFSpool", sizeof(ZPDSHORTREC), &found);
    if (found)
        def->nEMFSpool = (SHORT)v;
    v = DefaultRecordId(pFile, "EncryptionKey", sizeof(ZPDSHORTREC), &found);
    if (found)
        def->nEncryptionKey = (SHORT)v;
}

// ---------------------------------------------------------------------------
// Choice test and setter (keywords compare exactly)

BOOL IsDevOptionChoice(const DEVOPTION *pDevOption, const DEVOPTIONITEM *pTable, LPCSTR pszOption,
                       LPCSTR pszChoice)
{
    if (!pDevOption || !pTable || !pszOption || !pszChoice)
        return FALSE;
    for (const DEVOPTIONITEM *o = pTable; o->szKeyword[0]; o++) {
        // The index check keeps options without a slot from reading past nOptionValue. A row that
        // fails any test is passed over rather than ending the search, so a later row with the
        // same keyword can still match.
        if (strcmp(o->szKeyword, pszOption) != 0 || o->nIndex < 0 || o->nIndex >= DEVOPTION_MAX_OPTIONS || !o->pChoices)
            continue;
        const LONG v = pDevOption->nOptionValue[o->nIndex];
        // A stored position can lie outside this table's choices, and that counts as not
        // installed. An option with no choices has a row count of 0, so every value is refused
        // here.
        if (v < 0 || v >= CountOptionRows(o->pChoices, sizeof(OPTROW144)))
            continue;
        if (strcmp(o->pChoices[v].szKeyword, pszChoice) == 0)
            return TRUE;
    }
    return FALSE;
}

BOOL SetDevOptionChoice(DEVOPTION *pDevOption, const DEVOPTIONITEM *pTable, LPCSTR pszOption, LPCSTR pszChoice)
{
    if (!pDevOption || !pTable || !pszOption || !pszChoice)
        return FALSE;
    BOOL stored = FALSE;
    for (const DEVOPTIONITEM *o = pTable; o->szKeyword[0]; o++) {
        if (strcmp(o->szKeyword, pszOption) != 0 || o->nIndex < 0 || o->nIndex >= DEVOPTION_MAX_OPTIONS || !o->pChoices)
            continue;
        // The search goes on after a hit: a repeated choice keyword stores its last position, and
        // options sharing a keyword are all updated in their own slots.
        for (LONG c = 0; o->pChoices[c].szKeyword[0]; c++) {
            if (strcmp(o->pChoices[c].szKeyword, pszChoice) == 0) {
                pDevOption->nOptionValue[o->nIndex] = c;
                stored = TRUE;
            }
        }
    }
    return stored;
}
