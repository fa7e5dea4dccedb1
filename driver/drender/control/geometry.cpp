// Paper and page geometry: the page in 0.1 mm and in dots with the device's
// margins at the job's resolution, the output sheet and the device's layout
// sheet, and the output paper's keyword and id.
#include "pdbase.h"
#include "control/xlcontrol.h"
#include "feature/paperid.h"
#include "sheet/trayrules.h"
#include "sheet/pagegeom.h"

#include <string.h>

static_assert(offsetof(PAPERSIZEITEM, PaperResMargin) == 672 && offsetof(PAPERSIZEITEM, rcPaperExtra) == 792 &&
              offsetof(PAPERSIZEITEM, bPaperMargin) == 808 && offsetof(PAPERSIZEITEM, bPaperResMargin) == 812 &&
              offsetof(PAPERSIZEITEM, bCustomDefined) == 828 && offsetof(PAPERSIZEITEM, szLayoutKey) == 832 &&
              offsetof(PAPERSIZEITEM, nLayoutValues) == 864 && offsetof(PAPERSIZEITEM, szLayoutText) == 876,
              "the paper row's layout-sheet fields");

namespace {

// The four margins of a paper (0.1 mm or dots): left, top, right, bottom.
struct Margins {
    LONG l = 0, t = 0, r = 0, b = 0;
};

Margins RowMargins(const PAPERSIZEITEM *row)
{
    RECT rc;
    memcpy(&rc, (const BYTE *)row + offsetof(PAPERSIZEITEM, rcPaperMargin), sizeof rc);
    Margins m;
    m.l = rc.left, m.t = rc.top, m.r = rc.right, m.b = rc.bottom;
    return m;
}

Margins OemMargins(const OEMDEV *poem)
{
    Margins m;
    m.l = poem->rcMargin.left, m.t = poem->rcMargin.top, m.r = poem->rcMargin.right, m.b = poem->rcMargin.bottom;
    return m;
}

// The sheet info of a paper row: its resolution rows and the seven values
// behind them.
void RowSheetData(const PAPERSIZEITEM *row, LAYOUTSHEETINFO *pInfo, const BYTE **ppData)
{
    if (pInfo) {
        memcpy(pInfo->aResMargin, (const BYTE *)row + offsetof(PAPERSIZEITEM, PaperResMargin), sizeof pInfo->aResMargin);
        memcpy(pInfo->anRowValues, (const BYTE *)row + offsetof(PAPERSIZEITEM, rcPaperExtra), sizeof pInfo->anRowValues);
    }
    if (ppData)
        *ppData = (const BYTE *)row + offsetof(PAPERSIZEITEM, szLayoutText);
}

void SetMargins(LAYOUTSHEETINFO *pInfo, Margins m)
{
    if (pInfo)
        pInfo->anMargin[0] = m.l, pInfo->anMargin[1] = m.t, pInfo->anMargin[2] = m.r, pInfo->anMargin[3] = m.b;
}

bool IsSameCode(LONG code) { return code == OEMDEV_OUTSIZE_SAME1 || code == OEMDEV_OUTSIZE_SAME2; }

// The double-size sheet that output code 358 prints on, as the preview shows
// it: the paper whose device layout sheet is the document paper (Ledger for
// Letter), or, for a size of the user's, a custom paper or a form, that size
// turned with its length doubled, while the model's custom range holds it.
// The pages are drawn onto it at the fit zoom.  False, and the document
// paper is printed, when the device lays out the sheet (it then puts two
// pages on the double sheet itself), when the paper has no such sheet, or
// when the code is another.
bool DoubleSheet(const FEATURESET *pfs, const OEMDEV *poem, LONG *pId, SIZEL *psiz)
{
    if (poem->nOutPaperSize != OEMDEV_OUTSIZE_DOUBLE || GetDeviceLayoutSheet(pfs, poem, NULL, NULL, NULL, NULL))
        return false;
    LONG doc = poem->nPaperSize;
    SIZEL siz;
    if (IsCustomOrFormPaperId(doc) || doc == PAPERID_USER) {
        const SIZE16 own = doc == PAPERID_USER ? poem->sizInUserDefPaperMM : poem->sizServerPaper;
        siz.cx = own.cy;
        siz.cy = 2 * (LONG)own.cx;
        if (!pfs || !FindPaperRow(pfs, PAPERID_USER) || siz.cx < pfs->nUserWidthMin || siz.cx > pfs->nUserWidthMax ||
            siz.cy < pfs->nUserLengthMin || siz.cy > pfs->nUserLengthMax)
            return false;
    } else {
        LONG id = GetDoublePaperId(pfs, doc);
        const PAPERSIZEITEM *row = id && id != doc ? FindPaperRow(pfs, id) : NULL;
        if (!row)
            return false;
        doc = id;
        siz.cx = row->nPaperWidth;
        siz.cy = row->nPaperLength;
    }
    if (pId)
        *pId = doc;
    if (psiz)
        *psiz = siz;
    return true;
}

}  // namespace

LONG GetNupLayout(const OEMDEV *poem)
{
    if (!poem->bNup || (poem->nNup >= OEMDEV_NUP_POSTER_FIRST && poem->nNup <= OEMDEV_NUP_POSTER_LAST))
        return 0;
    return poem->nNup;
}

BOOL GetLayoutSheetInfo(const FEATURESET *pfs, LONG nId, BOOL bOutput, const OEMDEV *poem, LPCSTR *ppszKeyword,
                        WORD *pwId, LAYOUTSHEETINFO *pInfo, const BYTE **ppSheetData)
{
    if (ppszKeyword) *ppszKeyword = NULL;
    if (pwId) *pwId = 0;
    if (pInfo) memset(pInfo, 0, sizeof *pInfo);
    if (ppSheetData) *ppSheetData = NULL;
    if (IsCustomOrFormPaperId(nId) || nId == PAPERID_USER) {
        LONG cx, cy;
        if (nId == PAPERID_USER) {
            cx = bOutput ? poem->sizOutUserDefPaperMM.cx : poem->sizInUserDefPaperMM.cx;
            cy = bOutput ? poem->sizOutUserDefPaperMM.cy : poem->sizInUserDefPaperMM.cy;
        } else {
            cx = bOutput ? poem->sizOutPaper.cx : poem->sizPaper.cx;
            cy = bOutput ? poem->sizOutPaper.cy : poem->sizPaper.cy;
        }
        const PAPERSIZEITEM *user = FindPaperRow(pfs, PAPERID_USER);
        if (!user)
            return FALSE;
        if (ppszKeyword) *ppszKeyword = user->szKeyword;
        if (pwId) *pwId = (WORD)user->nId;
        if (pInfo) {
            // Half the sheet, turned: the width is half the length.
            pInfo->cx = cy / 2;
            pInfo->cy = cx;
        }
        SetMargins(pInfo, RowMargins(user));
        RowSheetData(user, pInfo, ppSheetData);
        return TRUE;
    }
    const PAPERSIZEITEM *row = FindPaperRow(pfs, nId);
    if (!row || !row->bCustomDefined)
        return FALSE;
    if (ppszKeyword) *ppszKeyword = row->szLayoutKey;
    if (pwId) *pwId = (WORD)row->nLayoutValues[0];
    if (pInfo) {
        pInfo->cx = row->nLayoutValues[1];
        pInfo->cy = row->nLayoutValues[2];
    }
    SetMargins(pInfo, RowMargins(row));
    RowSheetData(row, pInfo, ppSheetData);
    return TRUE;
}

BOOL GetDeviceLayoutSheet(const FEATURESET *pfs, const OEMDEV *poem, LPCSTR *ppszKeyword, WORD *pwId,
                          LAYOUTSHEETINFO *pInfo, const BYTE **ppSheetData)
{
    const bool deviceBooklet = poem->nDuplex == OEMDEV_DUPLEX_BOOKLET && !FeatureSetFlag(pfs, 0);
    if (!deviceBooklet && !poem->bLayout && !poem->bMusenToji)
        return FALSE;
    LONG code = poem->nOutPaperSize;
    LONG id = GetOutPaperId(pfs, poem->nPaperSize, code);
    BOOL bOutput = !IsSameCode(code) && code != OEMDEV_OUTSIZE_DOUBLE;
    return GetLayoutSheetInfo(pfs, id, bOutput, poem, ppszKeyword, pwId, pInfo, ppSheetData);
}

BOOL GetOutPaperExtentMargin(const FEATURESET *pfs, const OEMDEV *poem, SIZEL *psiz, LONG anMargin[4])
{
    LONG code = poem->nOutPaperSize;
    LAYOUTSHEETINFO info;
    LONG cx, cy;
    Margins m;
    LONG doubleId;
    SIZEL doubleSiz;
    if (code != OEMDEV_OUTSIZE_DOUBLE && GetDeviceLayoutSheet(pfs, poem, NULL, NULL, &info, NULL)) {
        cx = info.cx, cy = info.cy;
        m.l = info.anMargin[0], m.t = info.anMargin[1], m.r = info.anMargin[2], m.b = info.anMargin[3];
    } else if (DoubleSheet(pfs, poem, &doubleId, &doubleSiz)) {
        // A paper of the table keeps its own margins; a size of the user's
        // takes the user-size row's.
        const PAPERSIZEITEM *row = FindPaperRow(pfs, IsCustomOrFormPaperId(doubleId) ? PAPERID_USER : doubleId);
        cx = doubleSiz.cx, cy = doubleSiz.cy;
        m = RowMargins(row);
    } else if (IsSameCode(code) || code == OEMDEV_OUTSIZE_DOUBLE) {
        cx = poem->sizPaper.cx, cy = poem->sizPaper.cy;
        m = OemMargins(poem);
    } else if (IsCustomOrFormPaperId(code) || code == PAPERID_USER) {
        const PAPERSIZEITEM *user = FindPaperRow(pfs, PAPERID_USER);
        if (!user)
            return FALSE;
        if (code == PAPERID_USER)
            cx = poem->sizOutUserDefPaperMM.cx, cy = poem->sizOutUserDefPaperMM.cy;
        else
            cx = poem->sizOutPaper.cx, cy = poem->sizOutPaper.cy;
        m = RowMargins(user);
    } else {
        const PAPERSIZEITEM *row = FindPaperRow(pfs, code);
        if (!row)
            return FALSE;
        cx = row->nPaperWidth, cy = row->nPaperLength;
        m = RowMargins(row);
    }
    if (psiz)
        psiz->cx = cx, psiz->cy = cy;
    if (anMargin)
        anMargin[0] = m.l, anMargin[1] = m.t, anMargin[2] = m.r, anMargin[3] = m.b;
    return TRUE;
}

BOOL GetOutPaperKey(const FEATURESET *pfs, const OEMDEV *poem, LPCSTR *ppszKeyword, WORD *pwId,
                    LAYOUTSHEETINFO *pInfo, const BYTE **ppSheetData)
{
    LONG code = poem->nOutPaperSize;
    LONG id;
    if (code == OEMDEV_OUTSIZE_DOUBLE) {
        if (!DoubleSheet(pfs, poem, &id, NULL))
            id = poem->nPaperSize;
    } else if (GetDeviceLayoutSheet(pfs, poem, ppszKeyword, pwId, pInfo, ppSheetData))
        return TRUE;
    else
        id = IsSameCode(code) ? poem->nPaperSize : code;
    if (IsCustomOrFormPaperId(id))
        id = PAPERID_USER;
    if (ppszKeyword) *ppszKeyword = NULL;
    if (pwId) *pwId = 0;
    if (pInfo) memset(pInfo, 0, sizeof *pInfo);
    if (ppSheetData) *ppSheetData = NULL;
    const PAPERSIZEITEM *row = FindPaperRow(pfs, id);
    if (!row)
        return FALSE;
    if (ppszKeyword) *ppszKeyword = row->szKeyword;
    if (pwId) *pwId = (WORD)id;
    if (pInfo) {
        SIZEL siz = {0, 0};
        if (GetOutPaperExtentMargin(pfs, poem, &siz, pInfo->anMargin)) {
            pInfo->cx = siz.cx;
            pInfo->cy = siz.cy;
        }
    }
    RowSheetData(row, pInfo, ppSheetData);
    return TRUE;
}

BOOL IsOutPaperSameAsDoc(const FEATURESET *pfs, const OEMDEV *poem)
{
    LONG code = poem->nOutPaperSize;
    if (code == OEMDEV_OUTSIZE_DOUBLE)
        return !DoubleSheet(pfs, poem, NULL, NULL);
    if (IsSameCode(code))
        return !GetDeviceLayoutSheet(pfs, poem, NULL, NULL, NULL, NULL);
    return FALSE;
}

BOOL DefaultPaperStandsIn(const FEATURESET *pfs, const OEMDEV *poem, WORD wDefaultPaperId)
{
    LONG id = poem->nPaperSize;
    return pfs && wDefaultPaperId != 0xFFFF && poem->nOutPaperSize == OEMDEV_OUTSIZE_SAME2 && id != PAPERID_USER &&
           !IsCustomOrFormPaperId(id) && !XL_FindOptionRow(pfs->pOutPaperSize, id);
}

LONG GetPageGeometry(const FEATURESET *pfs, WORD wDefaultPaperId, PAGEGEOMETRY *pg, const OEMDEV *poem,
                     LONG nOrientation)
{
    OEMDEV s;
    memcpy(&s, poem, sizeof s);
    if (DefaultPaperStandsIn(pfs, &s, wDefaultPaperId))
        s.nOutPaperSize = (SHORT)wDefaultPaperId;

    SIZEL siz;
    LONG mm[4];
    Margins m;
    LONG cx, cy;
    if (GetOutPaperExtentMargin(pfs, &s, &siz, mm)) {
        cx = siz.cx, cy = siz.cy;
        m.l = mm[0], m.t = mm[1], m.r = mm[2], m.b = mm[3];
    } else {
        cx = s.sizPaper.cx, cy = s.sizPaper.cy;
        m = OemMargins(&s);
    }
    WORD id = 0;
    bool known = GetOutPaperKey(pfs, &s, NULL, &id, NULL, NULL) != FALSE;
    const PAPERSIZEITEM *row = known ? FindPaperRow(pfs, id) : NULL;
    const PAPERSIZEITEM *dots = known ? row : FindPaperRow(pfs, GetOutPaperId(pfs, s.nPaperSize, s.nOutPaperSize));
    const RECT rc = {m.l, m.t, m.r, m.b};
    CalcSheetGeometry(pfs, pg, &s, nOrientation, cx, cy, &rc, row, known, dots);
    return pg->yMarginDots;
}

BOOL GetFormPaperGeometry(const XLPDEV *pdev, LONG cx, LONG cy, LONG nOrientation, PAGEGEOMETRY *pg)
{
    const OEMDEV *poem = PdevOem(pdev);
    const FEATURESET *pfs = pdev->pRun->pFeatureSet;
    // The paper sizes of a settings record are 16-bit: any other is no
    // paper's, nor is a size of 0 (a header that keeps none).
    if (cx <= 0 || cy <= 0 || cx > 0x7FFF || cy > 0x7FFF)
        return FALSE;
    if (cx == poem->sizPaper.cx && cy == poem->sizPaper.cy)
        return FALSE;
    // The paper of the table of that size (the user-size row aside), with
    // its margins; else a size of the user's, with that row's margins.
    const PAPERSIZEITEM *row = NULL;
    for (const BYTE *p = pfs ? (const BYTE *)pfs->pPaperSize : NULL; p && !row;) {
        const PAPERSIZEITEM *r = (const PAPERSIZEITEM *)p;
        if (!r->szKeyword[0])
            break;
        if (r->nId != PAPERID_USER && r->nPaperWidth == cx && r->nPaperLength == cy)
            row = r;
        if (r->cbSize < sizeof(OPTIONITEM))
            break;
        p += r->cbSize;
    }
    RECT rc = {0, 0, 0, 0};
    if (row)
        memcpy(&rc, (const BYTE *)row + offsetof(PAPERSIZEITEM, rcPaperMargin), sizeof rc);
    else if (pfs)
        memcpy(&rc, (const BYTE *)pfs + offsetof(FEATURESET, rcUserPaperMargin), sizeof rc);
    CalcSheetGeometry(pfs, pg, poem, nOrientation, cx, cy, &rc, row, row != NULL, row);
    return TRUE;
}

BOOL GetDocPaperExtentMargin(const XLPDEV *pdev, LONG nPaperId, SIZEL *psiz, LONG anMargin[4])
{
    const OEMDEV *poem = PdevOem(pdev);
    const FEATURESET *pfs = pdev->pRun->pFeatureSet;
    LONG cx, cy;
    Margins m;
    if (IsCustomOrFormPaperId(nPaperId) || nPaperId == PAPERID_USER) {
        // A size of the user's or of a form: the description's margins for
        // the resolution, in 0.1 mm.
        const SIZE16 siz = nPaperId == PAPERID_USER ? poem->sizInUserDefPaperMM : poem->sizServerPaper;
        cx = siz.cx, cy = siz.cy;
        const LONG dpi = poem->nResoH > 0 ? poem->nResoH : 600;
        RECT rc;
        GetResolutionMargins(pfs, &rc, dpi);
        auto tenths = [dpi](LONG dots) { return (LONG)(((LONGLONG)dots * 2540 / dpi + 9) / 10); };
        m.l = tenths(rc.left), m.t = tenths(rc.top), m.r = tenths(rc.right), m.b = tenths(rc.bottom);
    } else if (const PAPERSIZEITEM *row = FindPaperRow(pfs, nPaperId)) {
        cx = row->nPaperWidth, cy = row->nPaperLength;
        m = RowMargins(row);
    } else {
        return FALSE;
    }
    if (psiz)
        psiz->cx = cx, psiz->cy = cy;
    if (anMargin)
        anMargin[0] = m.l, anMargin[1] = m.t, anMargin[2] = m.r, anMargin[3] = m.b;
    return TRUE;
}

LONG CalcFitOutputZoom(const XLPDEV *pdev)
{
    const OEMDEV *poem = PdevOem(pdev);
    const FEATURESET *pfs = pdev->pRun->pFeatureSet;
    if (IsOutPaperSameAsDoc(pfs, poem) || (!GetNupLayout(poem) && !IsDriverBooklet(pdev)))
        return 100;
    SIZEL doc;
    LONG mm[4];
    if (!GetDocPaperExtentMargin(pdev, poem->nPaperSize, &doc, mm))
        return 100;
    const LONG dcx = doc.cx, dcy = doc.cy;
    Margins dm;
    dm.l = mm[0], dm.t = mm[1], dm.r = mm[2], dm.b = mm[3];
    SIZEL out;
    LONG om[4];
    if (!GetOutPaperExtentMargin(pfs, poem, &out, om))
        return 100;
    LONGLONG dpw = dcx - dm.l - dm.r, dph = dcy - dm.t - dm.b;
    LONGLONG opw = out.cx - om[0] - om[2], oph = out.cy - om[1] - om[3];
    if (dpw <= 0 || dph <= 0)
        return 100;
    LONGLONG zx = (opw * 1000 / dpw + 5) / 10, zy = (oph * 1000 / dph + 5) / 10;
    LONGLONG z = zx < zy ? zx : zy;
    LONG zmin = pfs && pfs->nZoomMin > 0 ? pfs->nZoomMin : 25;
    LONG zmax = pfs && pfs->nZoomMax > 0 ? pfs->nZoomMax : 400;
    return (z >= zmin && z <= zmax) ? (LONG)z : 100;
}

namespace {

// The snapshot laid over a copy of the PDEV's settings.
void ApplyPageSnapshot(const XLPDEV *pdev, const PAGESNAPSHOT *ps, OEMDEV *s)
{
    memcpy(s, PdevOem(pdev), sizeof *s);
    s->nPaperSize = (SHORT)ps->nPaperSize;
    s->sizPaper.cx = (SHORT)ps->cxPaper;
    s->sizPaper.cy = (SHORT)ps->cyPaper;
    s->nMediaType = (SHORT)ps->nMediaType;
    s->nDefaultSource = (SHORT)ps->nDefaultSource;
    s->nOrientation = (BYTE)ps->nOrientation;
    s->nDuplex = (BYTE)ps->nDuplex;
    s->bRotate180 = (BYTE)ps->bRotate180;
    s->nBinding = (BYTE)ps->nBinding;
}

} // namespace

void GetPagePaperKey(const XLPDEV *pdev, const PAGESNAPSHOT *ps, LPCSTR *ppszKeyword, WORD *pwPaperId)
{
    const FEATURESET *pfs = pdev->pRun->pFeatureSet;
    OEMDEV s;
    ApplyPageSnapshot(pdev, ps, &s);
    WORD id = 0;
    if (!GetOutPaperKey(pfs, &s, ppszKeyword, &id, NULL, NULL)) {
        *ppszKeyword = NULL;
        id = (WORD)GetOutPaperId(pfs, s.nPaperSize, s.nOutPaperSize);
    }
    *pwPaperId = id;
}

BOOL IsPageLongEdgeBinding(const XLPDEV *pdev, LONG nOrientation, const PAGESNAPSHOT *ps)
{
    OEMDEV s;
    ApplyPageSnapshot(pdev, ps, &s);
    return IsLongEdgeBindingXL(pdev->pRun ? pdev->pRun->pFeatureSet : NULL, (int)nOrientation, &s);
}

void SetPdevGeometry(XLPDEV *pdev, LONG nOrientation)
{
    BYTE extra[16];
    CalcPageGeometry(pdev->pRun->pFeatureSet, &pdev->geomPage, extra, PdevOem(pdev), nOrientation);
    pdev->geomSheet = pdev->geomPage;
    pdev->geomOut = pdev->geomPage;
    // The clip of the page's area is the cell or printable area of the sheet
    // just laid: whatever is drawn from now on, recorded or sent, is cut
    // to it.
    XL_UpdatePageClip(pdev);
}
