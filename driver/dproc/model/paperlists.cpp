// The paper-size and output-size lists of the document pages.
#include "pdbase.h"
#include "model/paperlists.h"
#include "model/paperindex.h"
#include "feature/feature.h"
#include "feature/paperid.h"
#include "pdtext.h"
#include <string.h>
#include <vector>

namespace {

// A FORM_INFO_1W as the spooler lays it out for a 64-bit caller.
const DWORD kFormInfoBytes = 40;

// The copied head brings the model row's own cbSize with it, so cbSize is reset afterwards to 188.
// Code that steps through the list by that size would otherwise land inside a row.
void SetHead(PAPERLISTITEM &it, const OPTIONITEM *head)
{
    memcpy(&it, head, sizeof(OPTIONITEM));
    it.cbSize = PAPERLISTITEM_SIZE;
}

// Builds the head of a row that has no model row behind it. The remaining head fields keep the
// zeros from AllocRows.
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
    // The record holds 0.001 mm and the row 0.1 mm: 210000 becomes 2100. The undivided figures go
    // into nWidthRaw and nLengthRaw.
    it.nWidth = (LONG)(c.nWidth / 100);
    it.nLength = (LONG)(c.nLength / 100);
    it.nWidthRaw = (LONG)c.nWidth;
    it.nLengthRaw = (LONG)c.nLength;
    // The printable rectangle; a margin wider than the paper gives 0, not a
    // wrapped size.
    it.rcPaper.left = (LONG)(c.rcImage[0] / 100);
    it.rcPaper.top = (LONG)(c.rcImage[1] / 100);
    // The right and bottom edges are measured from the far side: a width of 210000 with a right
    // margin of 5000 gives (210000 - 5000) / 100 = 2050.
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
    // The first call has no buffer and is there to learn the size. ERROR_INSUFFICIENT_BUFFER is
    // therefore the normal answer; success with a size of 0 means no forms and still returns true
    // with a count of 0.
    BOOL ok = EnumFormsW(h, 1, NULL, 0, &need, &count);
    DWORD err = ok ? 0 : GetLastError();
    bool good = ok || err == 0 || err == ERROR_INSUFFICIENT_BUFFER;
    if (good && need) {
        buf.assign(need, 0);
        // The pName pointers filled in here point into buf itself, so buf must stay alive and
        // unresized until the names have been copied.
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
    // The keyword is copied into a buffer one longer than its 32 characters, so the comparison
    // gets a terminated string even when the field is full.
    CHAR kw[33];
    PdCopyText(kw, sizeof kw, it->szKeyword, 32);
    return it->bInUserRange && PdNameEqualI(kw, "OutServerPaper");
}

PAPERLISTITEM *AllocRows(size_t rows)
{
    // The extra row stays zero and closes the list: readers stop at a cbSize of 0. LMEM_FIXED
    // makes the returned handle usable directly as the pointer that LocalFree later takes.
    return (PAPERLISTITEM *)LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, (rows + 1) * sizeof(PAPERLISTITEM));
}

} // namespace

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
        // Keeps the loop over the forms inside the bytes that were really read, whatever count the
        // spooler reported.
        if (nForms > forms.size() / sizeof(FORM_INFO_1W))
            nForms = (DWORD)(forms.size() / sizeof(FORM_INFO_1W));
    } else {
        // Without a printer, without the request or after a failed read, the list is still built
        // from the model rows and custom papers.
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
        // The size estimate above includes the name strings, so it may reserve more rows than get
        // used. The test against rows keeps writes inside the block and the closing row zero.
        for (DWORD i = 0; i < nForms && n < rows; i++) {
            DWORD inRange = 0;
            // Forms that do not pass leave no gap in the list. inRange is reset for each form
            // because it is stored in the row below.
            if (!IsFormUsable(fs, data, &f[i], &inRange))
                continue;
            PAPERLISTITEM &it = list[n++];
            // The id follows the form's place in the spooler's enumeration, not its row here. The
            // third form gets OEMDEV_PAPER_FORM | 3 even when the first two were skipped, so the
            // id can be traced back to that form.
            const LONG id = OEMDEV_PAPER_FORM | (LONG)(i + 1);
            SetHead(it, "OutServerPaper", id);
            if (f[i].pName)
                PdCopyText(it.szName, 48, f[i].pName);
            it.nPaperId = id;
            it.nWidth = f[i].Size.cx / 100;
            it.nLength = f[i].Size.cy / 100;
            it.nWidthRaw = f[i].Size.cx;
            it.nLengthRaw = f[i].Size.cy;
            // Forms take the model's margins for user-sized paper; the imageable area in the form
            // record is not used.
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
    // Counts the matching forms first so that the block can be sized exactly; the second walk
    // below applies the same test. Both walks rely on the zero row that closes pInList.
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
        // An output-size row gets no width or length here; those fields stay 0.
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
    // a is the paper the output choice resolves to for this input paper, while c is the choice
    // itself. Comparing the two below tells an explicitly chosen output paper from one that
    // follows the input.
    const LONG a = GetOutPaperId(fs, poem->nPaperSize, c);
    LONG w, l;
    if (a == PAPERID_USER) {
        // The output's own user size counts when the user paper was chosen as output; otherwise
        // the input's user size is taken over.
        const SIZE16 &s = c == PAPERID_USER ? poem->sizOutUserDefPaperMM : poem->sizInUserDefPaperMM;
        w = s.cx;
        l = s.cy;
    } else if (!IsCustomOrFormPaperId(a)) {
        // A model paper: its row as it stands.
        const PAPERSIZEITEM *row = FindPaperRow(fs, a);
        if (!row)
            return FALSE;
        // Returns early, so the turn for the double-size code below does not touch model papers.
        size[0] = row->nPaperWidth;
        size[1] = row->nPaperLength;
        return TRUE;
    } else {
        // As with user sizes: a custom paper or form chosen as output has its size in sizOutPaper,
        // one that follows from the input in sizServerPaper.
        const SIZE16 &s = a == c ? poem->sizOutPaper : poem->sizServerPaper;
        w = s.cx;
        l = s.cy;
    }
    if (c == OUTSIZE_DOUBLE) {
        // The old length becomes the width and twice the old width the length: 2100 x 2970 gives
        // 2970 x 4200.
        size[0] = l;
        size[1] = 2 * w;
    } else {
        size[0] = w;
        size[1] = l;
    }
    return TRUE;
}
