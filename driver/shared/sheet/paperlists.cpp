// The paper-size and output-size lists of the document pages, and a
// record's papers resolved against them.
#include "pdbase.h"
#include "sheet/paperlists.h"
#include "devmode/defoemdev.h"
#include "feature/feature.h"
#include "feature/paperid.h"
#include "pdtext.h"
#include <string.h>
#include <vector>

namespace {

// A FORM_INFO_1W as the spooler lays it out for a 64-bit caller.
const DWORD kFormInfoBytes = 40;

void SetHead(PAPERLISTITEM &it, const OPTIONITEM *head)
{
    memcpy(&it, head, sizeof(OPTIONITEM));
    it.cbSize = PAPERLISTITEM_SIZE;
}

void SetHead(PAPERLISTITEM &it, const char *keyword, LONG id)
{
    it.cbSize = PAPERLISTITEM_SIZE;
    PdCopyText(it.szKeyword, sizeof it.szKeyword, keyword);
    it.nId = id;
    it.wMarker = OPTIONITEM_MARKER;
}

void CustomRow(PAPERLISTITEM &it, const CUSTOMPAPER &c, const char *keyword)
{
    SetHead(it, keyword, c.nPaperId);
    PdCopyText(it.szName, 48, c.szName, 20);
    it.nPaperId = c.nPaperId;
    it.nWidth = (LONG)(c.nWidth / 100);
    it.nLength = (LONG)(c.nLength / 100);
    it.nWidthRaw = (LONG)c.nWidth;
    it.nLengthRaw = (LONG)c.nLength;
    // The printable rectangle; a margin wider than the paper gives 0, not a
    // wrapped size.
    it.rcPaper.left = (LONG)(c.rcImage[0] / 100);
    it.rcPaper.top = (LONG)(c.rcImage[1] / 100);
    it.rcPaper.right = c.nWidth >= c.rcImage[2] ? (LONG)((c.nWidth - c.rcImage[2]) / 100) : 0;
    it.rcPaper.bottom = c.nLength >= c.rcImage[3] ? (LONG)((c.nLength - c.rcImage[3]) / 100) : 0;
    it.nUnit = c.nUnit;
}

int ModelPaperRows(const FEATURESET *fs)
{
    return fs ? CountOptionRows(fs->pPaperSize, sizeof(PAPERSIZEITEM)) : 0;
}

// The printer's forms (level 1) in a buffer; false when the spooler gives
// none.
bool ReadPrinterForms(LPCWSTR printer, std::vector<BYTE> &buf, DWORD &count, DWORD &need)
{
    HANDLE h = NULL;
    count = need = 0;
    if (!printer || !OpenPrinterW((LPWSTR)printer, &h, NULL))
        return false;
    BOOL ok = EnumFormsW(h, 1, NULL, 0, &need, &count);
    DWORD err = ok ? 0 : GetLastError();
    bool good = ok || err == 0 || err == ERROR_INSUFFICIENT_BUFFER;
    if (good && need) {
        buf.assign(need, 0);
        good = EnumFormsW(h, 1, buf.data(), need, &need, &count) != FALSE;
        if (!good)
            count = 0;
    } else {
        count = 0;
    }
    ClosePrinter(h);
    return good;
}

// A spooler form of an input list that lies in the user-size range.
bool IsInRangeForm(const PAPERLISTITEM *it)
{
    CHAR kw[33];
    PdCopyText(kw, sizeof kw, it->szKeyword, 32);
    return it->bInUserRange && PdNameEqualI(kw, "OutServerPaper");
}

BOOL SameText(const WCHAR *a, const WCHAR *b)
{
    while (*a && *a == *b)
        a++, b++;
    return *a == *b;
}

PAPERLISTITEM *AllocRows(size_t rows)
{
    return (PAPERLISTITEM *)LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, (rows + 1) * sizeof(PAPERLISTITEM));
}

} // namespace

BOOL IsFormUsable(const FEATURESET *fs, const CUSTOMPAPERDATA *data, const FORM_INFO_1W *form, DWORD *pInRange)
{
    if (pInRange)
        *pInRange = 0;
    if (!fs || !form)
        return FALSE;
    const long long w = form->Size.cx, l = form->Size.cy;
    const BOOL inRange = w >= fs->nUserWidthMin * 100LL && w <= fs->nUserWidthMax * 100LL &&
                         l >= fs->nUserLengthMin * 100LL && l <= fs->nUserLengthMax * 100LL;
    BOOL sameSize = FALSE;
    for (const PAPERSIZEITEM *row = fs->pPaperSize; row && row->nId; row++)
        if (row->nPaperWidth * 100LL == w && row->nPaperLength * 100LL == l)
            sameSize = TRUE;
    if ((fs->caps.bPaper_L_LargerThan_W && l < w) || (!inRange && !sameSize))
        return FALSE;
    LPCWSTR name = form->pName ? form->pName : WSTR("");
    for (const PAPERSIZEITEM *row = fs->pPaperSize; row && row->nId; row++) {
        WCHAR rowName[49];
        PdCopyText(rowName, 49, row->szName, 48);
        if (SameText(rowName, name))
            return FALSE;
    }
    if (data)
        for (UINT i = 0; i < CustomPapersInUse(data); i++) {
            WCHAR cname[21];
            PdCopyText(cname, 21, data->Paper[i].szName, 20);
            if (SameText(cname, name))
                return FALSE;
        }
    if (pInRange)
        *pInRange = inRange ? 1 : 0;
    return TRUE;
}

int BuildInPaperList(const PDMODEL *m, LPCWSTR pszPrinter, const CUSTOMPAPERDATA *data, BOOL bForms,
                     PAPERLISTITEM **ppList)
{
    if (!ppList)
        return 0;
    *ppList = NULL;
    const FEATURESET *fs = m ? m->pFeatureSet : NULL;
    const int models = ModelPaperRows(fs);
    const UINT customs = data ? CustomPapersInUse(data) : 0;
    size_t rows = (size_t)models + customs;
    std::vector<BYTE> forms;
    DWORD nForms = 0, need = 0;
    if (pszPrinter && bForms && ReadPrinterForms(pszPrinter, forms, nForms, need)) {
        // Room for every form the spooler holds, usable or not.
        rows += need / kFormInfoBytes;
        if (nForms > forms.size() / sizeof(FORM_INFO_1W))
            nForms = (DWORD)(forms.size() / sizeof(FORM_INFO_1W));
    } else {
        bForms = FALSE;
    }
    PAPERLISTITEM *list = AllocRows(rows);
    if (!list)
        return 0;
    size_t n = 0;
    for (int i = 0; i < models; i++) {
        const PAPERSIZEITEM &row = fs->pPaperSize[i];
        PAPERLISTITEM &it = list[n++];
        SetHead(it, (const OPTIONITEM *)&row);
        PdCopyText(it.szName, 48, row.szName, 47);
        it.nPaperId = row.nId;
        it.nWidth = row.nPaperWidth;
        it.nLength = row.nPaperLength;
        memcpy(&it.rcPaper, &row.rcPaperMargin, sizeof it.rcPaper);
    }
    for (UINT i = 0; i < customs; i++)
        CustomRow(list[n++], data->Paper[i], "CustomPaper");
    if (bForms) {
        const FORM_INFO_1W *f = (const FORM_INFO_1W *)forms.data();
        for (DWORD i = 0; i < nForms && n < rows; i++) {
            DWORD inRange = 0;
            if (!IsFormUsable(fs, data, &f[i], &inRange))
                continue;
            PAPERLISTITEM &it = list[n++];
            const LONG id = OEMDEV_PAPER_FORM | (LONG)(i + 1);
            SetHead(it, "OutServerPaper", id);
            if (f[i].pName)
                PdCopyText(it.szName, 48, f[i].pName);
            it.nPaperId = id;
            it.nWidth = f[i].Size.cx / 100;
            it.nLength = f[i].Size.cy / 100;
            it.nWidthRaw = f[i].Size.cx;
            it.nLengthRaw = f[i].Size.cy;
            memcpy(&it.rcPaper, &fs->rcUserPaperMargin, sizeof it.rcPaper);
            it.bInUserRange = (LONG)inRange;
        }
    }
    *ppList = list;
    return (int)n;
}

int BuildOutPaperList(const PDMODEL *m, const CUSTOMPAPERDATA *data, const PAPERLISTITEM *pInList,
                      PAPERLISTITEM **ppList)
{
    if (!ppList)
        return 0;
    *ppList = NULL;
    const FEATURESET *fs = m ? m->pFeatureSet : NULL;
    const int outs = fs ? CountOptionRows(fs->pOutPaperSize, sizeof(OUTPAPERITEM)) : 0;
    const UINT customs = data ? CustomPapersInUse(data) : 0;
    size_t forms = 0;
    for (const PAPERLISTITEM *it = pInList; it && it->cbSize; it++)
        if (IsInRangeForm(it))
            forms++;
    PAPERLISTITEM *list = AllocRows((size_t)outs + customs + forms);
    if (!list)
        return 0;
    size_t n = 0;
    for (int i = 0; i < outs; i++) {
        const OUTPAPERITEM &row = fs->pOutPaperSize[i];
        PAPERLISTITEM &it = list[n++];
        SetHead(it, (const OPTIONITEM *)&row);
        PdCopyText(it.szName, 48, row.szName, 47);
        it.nPaperId = row.nId;
    }
    for (UINT i = 0; i < customs; i++)
        CustomRow(list[n++], data->Paper[i], "OutCustomPaper");
    for (const PAPERLISTITEM *it = pInList; it && it->cbSize; it++)
        if (IsInRangeForm(it) && n < (size_t)outs + customs + forms)
            list[n++] = *it;
    *ppList = list;
    return (int)n;
}

void FreePaperListItems(PAPERLISTITEM *pList)
{
    if (pList)
        LocalFree(pList);
}

BOOL GetOutPaperExtent(const FEATURESET *fs, const OEMDEV *poem, LONG size[2])
{
    if (!poem || !size)
        return FALSE;
    const LONG c = poem->nOutPaperSize;
    const LONG a = GetOutPaperId(fs, poem->nPaperSize, c);
    LONG w, l;
    if (a == PAPERID_USER) {
        const SIZE16 &s = c == PAPERID_USER ? poem->sizOutUserDefPaperMM : poem->sizInUserDefPaperMM;
        w = s.cx;
        l = s.cy;
    } else if (!IsCustomOrFormPaperId(a)) {
        // A model paper: its row as it stands.
        const PAPERSIZEITEM *row = FindPaperRow(fs, a);
        if (!row)
            return FALSE;
        size[0] = row->nPaperWidth;
        size[1] = row->nPaperLength;
        return TRUE;
    } else {
        const SIZE16 &s = a == c ? poem->sizOutPaper : poem->sizServerPaper;
        w = s.cx;
        l = s.cy;
    }
    if (c == OUTSIZE_DOUBLE) {
        size[0] = l;
        size[1] = 2 * w;
    } else {
        size[0] = w;
        size[1] = l;
    }
    return TRUE;
}

int GetPaperDimension(const PDMODEL *m, const OEMDEV *poem, LONG id, BOOL bOutput, LONG size[2], LONG margins[4])
{
    const FEATURESET *fs = m->pFeatureSet;
    if (!fs)
        return 0;
    const RECT u = fs->rcUserPaperMargin; // a copy: the field stands at an odd offset
    if (id == OEMDEV_PAPER_USER || IsCustomOrFormPaperId(id)) {
        const SIZE16 &s = id == OEMDEV_PAPER_USER ? (bOutput ? poem->sizOutUserDefPaperMM : poem->sizInUserDefPaperMM)
                                                  : (bOutput ? poem->sizOutPaper : poem->sizServerPaper);
        size[0] = s.cx;
        size[1] = s.cy;
        margins[0] = u.left;
        margins[1] = u.top;
        margins[2] = u.right;
        margins[3] = u.bottom;
        return 1;
    }
    const PAPERSIZEITEM *row = FindPaperRow(fs, id);
    if (!row)
        return 0;
    size[0] = row->nPaperWidth;
    size[1] = row->nPaperLength;
    margins[0] = row->rcPaperMargin.left;
    margins[1] = row->rcPaperMargin.top;
    margins[2] = row->rcPaperMargin.right;
    margins[3] = row->rcPaperMargin.bottom;
    return 1;
}

const PAPERLISTITEM *FindListedPaper(const PAPERLISTITEM *pList, LONG nCount, LONG nPaperId)
{
    for (LONG i = 0; pList && i < nCount && pList[i].szKeyword[0]; i++)
        if (pList[i].nPaperId == nPaperId)
            return &pList[i];
    return NULL;
}

void TakeListedPaperSize(OEMDEV *pOem, const PAPERLISTITEM *p)
{
    if (!pOem || !p)
        return;
    if (p->nPaperId & PAPERID_FORM) {
        pOem->sizServerPaper.cx = (SHORT)p->nWidth;
        pOem->sizServerPaper.cy = (SHORT)p->nLength;
    } else if (IsCustomPaperId(p->nPaperId)) {
        pOem->sizServerPaper.cx = (SHORT)(p->nWidthRaw / 100);
        pOem->sizServerPaper.cy = (SHORT)(p->nLengthRaw / 100);
    }
}

namespace {

bool IsKnownSize(const SIZE16 &s)
{
    return s.cx > 0 && s.cy > 0;
}

// Whether a listed custom paper is of a size a record keeps (0.1 mm; the
// list holds 0.001 mm).
bool HasSize(const PAPERLISTITEM *row, const SIZE16 &s)
{
    return row && row->nWidthRaw / 100 == s.cx && row->nLengthRaw / 100 == s.cy;
}

// The row of the record's paper (bOutput: its output size).  A model paper
// or a form is the row of its id.  A custom paper's id is only the slot it
// had: the record's paper is the slot's while the slot holds a paper of the
// record's size, else the listed custom paper of that size (the same paper
// deleted and added again while another took its slot), else none (it was
// deleted, resized, or another took its slot).  The record keeps the
// paper's size in sizServerPaper (the output size's in sizOutPaper).  Where
// its sizPaper says another size, one of the two was written without the
// other (an application's paper chosen through the public fields sets
// sizPaper and leaves sizServerPaper as it was; a favourite may bring
// sizServerPaper and not the paper): the slot's paper stands when it is of
// either size, and a paper in another slot is found by sizPaper, the size
// that came with the id.  A record without the size (sizServerPaper 0: an
// older writer) keeps the slot's paper.
const PAPERLISTITEM *FindRecordPaper(const OEMDEV *p, const PAPERLISTITEM *pList, LONG nCount, BOOL bOutput)
{
    const LONG id = bOutput ? p->nOutPaperSize : p->nPaperSize;
    const PAPERLISTITEM *row = FindListedPaper(pList, nCount, id);
    const SIZE16 kept = bOutput ? p->sizOutPaper : p->sizServerPaper;
    if (!IsCustomPaperId(id) || !IsKnownSize(kept))
        return row;
    const SIZE16 chosen = !bOutput && IsKnownSize(p->sizPaper) ? p->sizPaper : kept;
    if (HasSize(row, kept) || HasSize(row, chosen))
        return row;
    for (LONG i = 0; pList && i < nCount && pList[i].szKeyword[0]; i++)
        if (IsCustomPaperId(pList[i].nPaperId) && HasSize(&pList[i], chosen))
            return &pList[i];
    return NULL;
}

} // namespace

const PAPERLISTITEM *ResolveListedPaper(OEMDEV *pOem, const OEMDEV *pDefault, const PAPERLISTITEM *pList,
                                        LONG nCount, BOOL bOutput)
{
    if (!pOem)
        return NULL;
    auto take = [&](LONG id) {
        if (bOutput)
            pOem->nOutPaperSize = (SHORT)id;
        else
            pOem->nPaperSize = (SHORT)id;
    };
    const PAPERLISTITEM *row = FindRecordPaper(pOem, pList, nCount, bOutput);
    if (row)
        take(row->nPaperId);
    if (!row && pList && nCount > 0 && pList[0].szKeyword[0] && pDefault) {
        take(bOutput ? pDefault->nOutPaperSize : pDefault->nPaperSize);
        row = FindListedPaper(pList, nCount, bOutput ? pOem->nOutPaperSize : pOem->nPaperSize);
    }
    if (row && !bOutput)
        TakeListedPaperSize(pOem, row);
    return row;
}

void RecalcRecordPaper(const PDMODEL *m, OEMDEV *pOem, const PAPERLISTITEM *out, LONG nOut)
{
    if (!m || !pOem || !out || nOut <= 0)
        return;
    const FEATURESET *fs = m->pFeatureSet;
    LONG size[2] = {0, 0}, margins[4] = {0, 0, 0, 0};
    if (GetPaperDimension(m, pOem, pOem->nPaperSize, FALSE, size, margins)) {
        pOem->sizPaper.cx = (SHORT)size[0];
        pOem->sizPaper.cy = (SHORT)size[1];
        pOem->rcMargin.left = (SHORT)margins[0];
        pOem->rcMargin.top = (SHORT)margins[1];
        pOem->rcMargin.right = (SHORT)margins[2];
        pOem->rcMargin.bottom = (SHORT)margins[3];
    }
    LONG code = pOem->nOutPaperSize;
    if (code == OUTSIZE_SAME1 || code == OUTSIZE_SAME2) {
        pOem->sizOutPaper.cx = pOem->sizPaper.cx;
        pOem->sizOutPaper.cy = pOem->sizPaper.cy;
        return;
    }
    LONG id = GetOutPaperId(fs, pOem->nPaperSize, code);
    const PAPERLISTITEM *row = IsCustomOrFormPaperId(id) ? FindListedPaper(out, nOut, id) : NULL;
    LONG ext[2];
    if (row) {
        if (code == OUTSIZE_DOUBLE) {
            pOem->sizOutPaper.cx = (SHORT)row->nLength;
            pOem->sizOutPaper.cy = (SHORT)(2 * row->nWidth);
        } else {
            pOem->sizOutPaper.cx = (SHORT)row->nWidth;
            pOem->sizOutPaper.cy = (SHORT)row->nLength;
        }
    } else if (GetOutPaperExtent(fs, pOem, ext)) {
        pOem->sizOutPaper.cx = (SHORT)ext[0];
        pOem->sizOutPaper.cy = (SHORT)ext[1];
    } else {
        pOem->sizOutPaper.cx = pOem->sizPaper.cx;
        pOem->sizOutPaper.cy = pOem->sizPaper.cy;
    }
}

namespace {

// The fields a record's papers are made of.
struct PaperFields {
    SHORT nPaperSize, nOutPaperSize;
    SIZE16 sizServerPaper, sizPaper, sizOutPaper;
    RECT16 rcMargin;

    explicit PaperFields(const OEMDEV *p)
    {
        memset(this, 0, sizeof *this);
        nPaperSize = p->nPaperSize;
        nOutPaperSize = p->nOutPaperSize;
        sizServerPaper = p->sizServerPaper;
        sizPaper = p->sizPaper;
        sizOutPaper = p->sizOutPaper;
        rcMargin = p->rcMargin;
    }
    bool operator==(const PaperFields &o) const { return memcmp(this, &o, sizeof *this) == 0; }
};

} // namespace

BOOL KeepToPrinterPapers(const PDMODEL *m, OEMDEV *pOem, HANDLE hPrinter, LPCWSTR pszPrinter,
                         const DEVOPTION *pDevOption)
{
    if (!m || !m->pFeatureSet || !pOem ||
        (!IsCustomOrFormPaperId(pOem->nPaperSize) && !IsCustomOrFormPaperId(pOem->nOutPaperSize)))
        return FALSE;
    const PaperFields before(pOem);
    // The lists as the pages build them when they are shown.
    CUSTOMPAPERDATA data;
    GetCustomPaperData(hPrinter, &data);
    PAPERLISTITEM *in = NULL, *out = NULL;
    const int nIn = BuildInPaperList(m, pszPrinter, &data, pDevOption && pDevOption->nUseServerForm, &in);
    const int nOut = BuildOutPaperList(m, &data, in, &out);
    OEMDEV *def = (OEMDEV *)LocalAlloc(LMEM_FIXED, sizeof(OEMDEV));
    if (in && out && def) {
        FillPrinterDefaultOEMDev(m, hPrinter, def);
        ResolveListedPaper(pOem, def, in, nIn, FALSE);
        ResolveListedPaper(pOem, def, out, nOut, TRUE);
        RecalcRecordPaper(m, pOem, out, nOut);
    }
    if (def)
        LocalFree(def);
    FreePaperListItems(in);
    FreePaperListItems(out);
    return !(PaperFields(pOem) == before);
}
