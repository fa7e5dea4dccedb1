// Media-type lists: the six columns of the per-tray media dialog (paper
// sizes, orientations, media types, weights, colours, pre-punched), each
// from the feature set's rows plus an Unknown row named by the description.
#include "pdbase.h"
#include "feature/feature.h"
#include "feature/optiontable.h"
#include "pdtext.h"
#include <string.h>

// Builds the six row arrays of a media-type list from feature-set rows and texts looked up in the
// description. CreateMediaTypeLists counts the source rows, allocates all columns and then fills
// them, with SetMediaTypeListRow writing the named rows. The counts size the arrays and also bound
// the fill loops, so both must come from the same tables. The caller owns the result and releases
// it with FreeMediaTypeLists.
BOOL GetZpdEntryText(ZPDFILE *pFile, LPCSTR pszSection, LPCSTR pszKey, LPWSTR pszOut)
{
    if (!pszOut)
        return FALSE;
    // Cleared before the other arguments are checked, so a FALSE return leaves an empty text. The
    // caller's buffer must hold 48 units, whatever the length of the text.
    memset(pszOut, 0, 48 * sizeof(WCHAR));
    if (!pFile || !pszSection || !pszKey)
        return FALSE;
    ZPDSECT s;
    if (!OpenZpdSection(pFile, pszSection, &s) || s.idx.dwCount == 0)
        return FALSE;
    ZPDCHAIN chain;
    ZPDENTRY e;
    ZpdChainBegin(&s, &chain);
    while (ZpdChainNext(pFile, &chain, &e, NULL)) {
        CHAR key[ZPD_MAX_STRING + 1] = {0};
        if (!ReadZpdStringA(pFile, e.dwKey, key, sizeof key) || !PdNameEqualI(key, pszKey))
            continue;
        ReadZpdStringW(pFile, e.dwText, pszOut, 48);
        // The first entry with the key decides: if its text is empty the answer is FALSE, even
        // when a later entry repeats the key with a text.
        return pszOut[0] != 0;
    }
    return FALSE;
}

void SetMediaTypeListRow(POPTROW144 pRow, const OPTIONITEM *pSource, LPCWSTR pszName)
{
    if (!pRow)
        return;
    // Clearing the whole row first means that a null pSource leaves the keyword empty, and readers
    // take such a row for the end of the column.
    memset(pRow, 0, sizeof *pRow);
    pRow->cbSize = sizeof(OPTROW144);
    if (pSource) {
        PdCopyText(pRow->szKeyword, sizeof pRow->szKeyword, pSource->szKeyword);
        pRow->nId = pSource->nId;
    }
    pRow->wMarker = OPTIONITEM_MARKER;
    PdCopyText(pRow->szName, 48, pszName);
}

// The Unknown row of a column: written with keyword and id only when the
// description names it; otherwise it ends the column.
static void SetUnknownRow(ZPDFILE *f, POPTROW144 pRow, LPCSTR pszSection, LPCSTR pszKey, LONG nId)
{
    WCHAR name[48];
    // Size and marker are set even without a name; the keyword stays empty, and that is what ends
    // the column.
    pRow->cbSize = sizeof(OPTROW144);
    pRow->wMarker = OPTIONITEM_MARKER;
    if (!GetZpdEntryText(f, pszSection, pszKey, name))
        return;
    OPTIONITEM src;
    memset(&src, 0, sizeof src);
    PdCopyText(src.szKeyword, sizeof src.szKeyword, pszKey);
    src.nId = nId;
    SetMediaTypeListRow(pRow, &src, name);
}

void ReadMediaTypeListOrient(ZPDFILE *pFile, PFEATURESET pFs, POPTROW144 pRows)
{
    static const struct {
        LPCSTR key;
        LONG id;
    } orient[3] = {{"MediaTypeList_Portrait", 1}, {"MediaTypeList_Landscape", 2}, {"MediaTypeList_Orient_Unknown", -1}};
    if (!pRows)
        return;
    int n = 0;
    for (int i = 0; i < 3; i++) {
        WCHAR name[48];
        if (!GetZpdEntryText(pFile, "MediaTypeList_Orient", orient[i].key, name))
            continue;
        OPTIONITEM src;
        memset(&src, 0, sizeof src);
        PdCopyText(src.szKeyword, sizeof src.szKeyword, orient[i].key);
        src.nId = orient[i].id;
        // n advances only for a named orientation, so the rows stay packed: without a landscape
        // text, portrait is row 0 and unknown is row 1. An empty row between them would end the
        // column early.
        SetMediaTypeListRow(&pRows[n++], &src, name);
    }
}

// Rows of the paper-size array up to its end: an empty keyword or id 0.
static int CountPaperRows(const PAPERSIZEITEM *p)
{
    // A null table counts as 0 rows. A row with a keyword but id 0 also ends the count, so rows
    // behind it are not copied.
    int n = 0;
    if (p)
        while (p[n].szKeyword[0] && p[n].nId != 0)
            n++;
    return n;
}

// One column from 240-byte feature rows, then its Unknown row.
static void FillColumn(ZPDFILE *f, POPTROW144 pCol, const OPTROW240 *pSrc, int n, LPCSTR pszSection,
                       LPCSTR pszUnknown, LONG nUnknownId)
{
    // The cast reads the leading option part of the wider row, of which keyword and id are used;
    // the name is passed separately. Row n then takes Unknown, so pCol needs room for n + 2 rows.
    for (int i = 0; i < n; i++)
        SetMediaTypeListRow(&pCol[i], (const OPTIONITEM *)&pSrc[i], pSrc[i].szName);
    SetUnknownRow(f, &pCol[n], pszSection, pszUnknown, nUnknownId);
}

PMEDIATYPELIST CreateMediaTypeLists(ZPDFILE *pFile, PFEATURESET pFs)
{
    PFEATURESET fs = pFs;
    if (!pFile || !fs)
        return NULL;
    PMEDIATYPELIST list = (PMEDIATYPELIST)FeatureAlloc(1, sizeof(MEDIATYPELIST));
    if (!list)
        return NULL;
    const PAPERSIZEITEM *pPaper = fs->pPaperSize;
    const OPTROW240 *pType = fs->pMediaType, *pWeight = fs->pMediaWeight, *pColor = fs->pMediaColor,
                    *pHole = fs->pMediaPrePunched;
    const int nPaper = CountPaperRows(pPaper);
    const int nType = CountOptionRows(pType, sizeof(OPTROW240));
    const int nWeight = CountOptionRows(pWeight, sizeof(OPTROW240));
    const int nColor = CountOptionRows(pColor, sizeof(OPTROW240));
    const int nHole = CountOptionRows(pHole, sizeof(OPTROW240));

    // n rows, the Unknown row and the end row.
    list->pPaperSize = (POPTROW144)FeatureAlloc((SIZE_T)nPaper + 2, sizeof(OPTROW144));
    // Fixed size: at most three orientations and the end row. The other columns grow with their
    // source, so 5 media types take 7 rows: 0 to 4 for the types, 5 for Unknown and 6 for the end.
    list->pOrientation = (POPTROW144)FeatureAlloc(4, sizeof(OPTROW144));
    list->pMediaType = (POPTROW144)FeatureAlloc((SIZE_T)nType + 2, sizeof(OPTROW144));
    list->pMediaWeight = (POPTROW144)FeatureAlloc((SIZE_T)nWeight + 2, sizeof(OPTROW144));
    list->pMediaColor = (POPTROW144)FeatureAlloc((SIZE_T)nColor + 2, sizeof(OPTROW144));
    list->pPrePunched = (POPTROW144)FeatureAlloc((SIZE_T)nHole + 2, sizeof(OPTROW144));
    if (!list->pPaperSize || !list->pOrientation || !list->pMediaType || !list->pMediaWeight ||
        !list->pMediaColor || !list->pPrePunched) {
        // All six pointers have been assigned by now, so the columns that were obtained are
        // released together with the list, whichever allocation failed.
        FreeMediaTypeLists(list);
        return NULL;
    }

    for (int i = 0; i < nPaper; i++)
        SetMediaTypeListRow(&list->pPaperSize[i], (const OPTIONITEM *)&pPaper[i], pPaper[i].szName);
    SetUnknownRow(pFile, &list->pPaperSize[nPaper], "MediaTypeList_Size", "MediaTypeList_Size_Unknown", -1);
    ReadMediaTypeListOrient(pFile, fs, list->pOrientation);
    FillColumn(pFile, list->pMediaType, pType, nType, "MediaTypeList_Type", "MediaTypeList_Type_Unknown", -1);
    FillColumn(pFile, list->pMediaWeight, pWeight, nWeight, "MediaTypeList_Weight", "MediaTypeList_Weight_Unknown",
               -1);
    FillColumn(pFile, list->pMediaColor, pColor, nColor, "MediaTypeList_Color", "MediaTypeList_Color_Unknown", -1);
    // Unknown is 255 here because a tray keeps its pre-punched id in a single byte, where -1 would
    // read back as 255.
    FillColumn(pFile, list->pPrePunched, pHole, nHole, "MediaTypeList_Hole", "MediaTypeList_Hole_Unknown", 255);
    return list;
}

void FreeMediaTypeLists(PMEDIATYPELIST pList)
{
    if (!pList)
        return;
    FeatureFree(pList->pPaperSize);
    FeatureFree(pList->pOrientation);
    FeatureFree(pList->pMediaType);
    FeatureFree(pList->pMediaWeight);
    FeatureFree(pList->pMediaColor);
    FeatureFree(pList->pPrePunched);
    // The list goes last, since the column pointers are read from it.
    FeatureFree(pList);
}
