// The paper list: model rows, custom papers, usable spooler forms.
#include "pdbase.h"
#include "model/paperindex.h"
#include "model/editcheck.h"
#include "res/pdresid.h"
#include "pdmodule.h"
#include "pdtext.h"
#include <string.h>
#include <vector>

// Builds the list anew on each call, in the fixed order model rows, custom papers, spooler forms;
// the index functions below count in that order. The caller frees the result with FreePaperList.
// pnCount must not be null and is 0 whenever NULL is returned.
PAPERLISTENTRY *BuildPaperList(const PDMODEL *pModel, const OEMDEV *poem, const DEVDMODE *pDevDMode, int *pnCount)
{
    *pnCount = 0;
    const FEATURESET *fs = pModel ? pModel->pFeatureSet : NULL;
    if (!fs || !poem)
        return NULL;
    std::vector<PAPERLISTENTRY> list;
    PAPERLISTENTRY e;
    int r = 0;
    for (const PAPERSIZEITEM *row = fs->pPaperSize; row && row->nId; row++, r++) {
        // The entry is reused for every row, so it is cleared first to keep nothing of the
        // previous paper.
        memset(&e, 0, sizeof e);
        e.nPaperId = row->nId;
        e.cx = row->nPaperWidth;
        e.cy = row->nPaperLength;
        // The user-defined paper takes its size from the private record, not from the model table.
        if (row->nId == OEMDEV_PAPER_USER) {
            e.cx = poem->sizInUserDefPaperMM.cx;
            e.cy = poem->sizInUserDefPaperMM.cy;
        }
        PdCopyText(e.szName, 64, row->szName, 48);
        e.nKind = PAPERKIND_MODEL;
        e.nRow = r;
        list.push_back(e);
    }
    HANDLE hPrinter = poem->hPrinter;
    CUSTOMPAPERDATA data;
    // Cleared first because the form test further down is handed this record even when reading the
    // custom papers failed.
    memset(&data, 0, sizeof data);
    if (hPrinter && GetCustomPaperData(hPrinter, &data)) {
        for (UINT i = 0; i < CustomPapersInUse(&data); i++) {
            const CUSTOMPAPER &c = data.Paper[i];
            memset(&e, 0, sizeof e);
            e.nPaperId = c.nPaperId;
            e.cx = (LONG)(c.nWidth / 100);
            e.cy = (LONG)(c.nLength / 100);
            PdCopyText(e.szName, 64, c.szName, 20);
            e.nKind = PAPERKIND_CUSTOM;
            e.nRow = (int)i;
            list.push_back(e);
        }
    }
    if (hPrinter && pDevDMode && pDevDMode->DevOption.nUseServerForm) {
        DWORD need = 0, n = 0;
        // The first call has no buffer and only reports the size needed. If the forms outgrow that
        // size before the second call, it fails and the list goes without forms.
        EnumFormsW(hPrinter, 1, NULL, 0, &need, &n);
        std::vector<BYTE> buf(need ? need : 1);
        if (need && EnumFormsW(hPrinter, 1, buf.data(), need, &need, &n)) {
            const FORM_INFO_1W *forms = (const FORM_INFO_1W *)buf.data();
            for (DWORD i = 0; i < n && i < need / sizeof(FORM_INFO_1W); i++) {
                if (!IsFormUsable(fs, &data, &forms[i], NULL))
                    continue;
                memset(&e, 0, sizeof e);
                // The id comes from the form's position in the spooler's enumeration, starting at
                // 1, and skipped forms still count: the third form gets number 3 even when the
                // second is unusable.
                e.nPaperId = OEMDEV_PAPER_FORM | (LONG)(i + 1);
                // Spooler forms are measured in thousandths of a millimetre and the list in
                // tenths: an A4 width of 210000 becomes 2100.
                e.cx = forms[i].Size.cx / 100;
                e.cy = forms[i].Size.cy / 100;
                if (forms[i].pName)
                    PdCopyText(e.szName, 64, forms[i].pName);
                e.nKind = PAPERKIND_FORM;
                e.nRow = (int)i;
                list.push_back(e);
            }
        }
    }
    // The extra element keeps the size above zero, so an empty list still gives a valid pointer
    // with count 0.
    PAPERLISTENTRY *out = (PAPERLISTENTRY *)LocalAlloc(LMEM_FIXED, (list.size() + 1) * sizeof(PAPERLISTENTRY));
    if (!out)
        return NULL;
    if (!list.empty())
        memcpy(out, list.data(), list.size() * sizeof(PAPERLISTENTRY));
    *pnCount = (int)list.size();
    return out;
}

void FreePaperList(PAPERLISTENTRY *pList)
{
    if (pList)
        LocalFree(pList);
}

namespace {

// A list held for the length of one lookup.
struct HeldList {
    PAPERLISTENTRY *p = NULL;
    int n = 0;
    // The holder owns the list and frees it when it goes out of scope. It must not be copied, or
    // both holders would free the same block.
    HeldList(const PDMODEL *m, const OEMDEV *o, const DEVDMODE *d) { p = BuildPaperList(m, o, d, &n); }
    ~HeldList() { FreePaperList(p); }
    // Null for a list that could not be built and for an index out of range, including the -1 of
    // PaperIndexOf.
    const PAPERLISTENTRY *At(int i) const { return (p && i >= 0 && i < n) ? &p[i] : NULL; }
};

} // namespace

int PaperCountOf(const PDMODEL *pModel, const OEMDEV *pOem, const DEVDMODE *pDevDMode)
{
    // The count is copied out before the temporary holder frees its list at the end of the
    // statement.
    return HeldList(pModel, pOem, pDevDMode).n;
}

int PaperIndexOf(const PDMODEL *pModel, const OEMDEV *pOem, const DEVDMODE *pDevDMode, LONG nPaperId)
{
    HeldList l(pModel, pOem, pDevDMode);
    // The first match wins, so a model row comes before a custom paper with the same id.
    for (int i = 0; i < l.n; i++)
        if (l.p[i].nPaperId == nPaperId)
            return i;
    return -1;
}

LONG PaperIdAt(const PDMODEL *pModel, const OEMDEV *pOem, const DEVDMODE *pDevDMode, int nIndex)
{
    HeldList l(pModel, pOem, pDevDMode);
    const PAPERLISTENTRY *e = l.At(nIndex);
    // An index outside the list answers with the paper currently set in the record, or 0 without a
    // record.
    return e ? e->nPaperId : (pOem ? pOem->nPaperSize : 0);
}

BOOL PaperExtentAt(const PDMODEL *pModel, const OEMDEV *pOem, const DEVDMODE *pDevDMode, int nIndex, LONG size[2])
{
    HeldList l(pModel, pOem, pDevDMode);
    const PAPERLISTENTRY *e = l.At(nIndex);
    if (!e || !size)
        return FALSE;
    // The values are copied out because the entry is freed with the holder on return.
    size[0] = e->cx;
    size[1] = e->cy;
    return TRUE;
}

BOOL PaperNameAt(const PDMODEL *pModel, const OEMDEV *pOem, const DEVDMODE *pDevDMode, int nIndex, WCHAR *pszName,
                 int cchMax)
{
    HeldList l(pModel, pOem, pDevDMode);
    const PAPERLISTENTRY *e = l.At(nIndex);
    if (!e || !pszName || cchMax <= 0)
        return FALSE;
    PdCopyText(pszName, (size_t)cchMax, e->szName);
    return TRUE;
}

int GetPaperCount(LPVOID, OEMDEV *pOem, DEVDMODE *pDevDMode)
{
    return PaperCountOf(&PdModule()->Model, pOem, pDevDMode);
}

LONG GetPaperIdByIndex(DEVMODEW *, OEMDEV *pOem, DEVDMODE *pDevDMode, LPVOID, int nIndex)
{
    return PaperIdAt(&PdModule()->Model, pOem, pDevDMode, nIndex);
}

int GetPaperIndex(DEVMODEW *, OEMDEV *pOem, DEVDMODE *pDevDMode, LPVOID, LONG nPaperId)
{
    return PaperIndexOf(&PdModule()->Model, pOem, pDevDMode, nPaperId);
}

namespace {

const FEATURESET *ModelFeatures()
{
    return PdModule()->Model.pFeatureSet;
}

} // namespace

void GetUserPaperRange(BOOL bLength, LONG *pMin, LONG *pMax)
{
    const FEATURESET *fs = ModelFeatures();
    *pMin = fs ? (bLength ? fs->nUserPaperMinLength : fs->nUserPaperMinWidth) : 0;
    *pMax = fs ? (bLength ? fs->nUserPaperMaxLength : fs->nUserPaperMaxWidth) : 0;
}

void GetCustomPaperRange(BOOL bLength, LONG *pMin, LONG *pMax)
{
    GetUserPaperRange(bLength, pMin, pMax);
    const EDITRULE *r = FindEditRule(bLength ? IDC_SETTING_LENGTH : IDC_SETTING_WIDTH);
    // An edit rule replaces each end of the range on its own; 0x80000000 marks an end for which
    // the user paper range stays in force.
    if (r && r->head.nMin != (LONG)0x80000000)
        *pMin = r->head.nMin;
    if (r && r->head.nMax != (LONG)0x80000000)
        *pMax = r->head.nMax;
}

LONG UserPaperInchUnit(void)
{
    const FEATURESET *fs = ModelFeatures();
    return fs && fs->bPaperSizeFigureMFP ? 1000 : 100;
}

LONG UserPaperMMToInch(LONG nMM)
{
    // Millimetre values are in tenths, 254 to the inch, and adding 127 rounds to the nearest unit.
    // At 100 units per inch 2100 becomes 210127 / 254 = 827, at 1000 units 8268.
    return (nMM * UserPaperInchUnit() + 127) / 254;
}

LONG UserPaperInchToMM(LONG nInch)
{
    const LONG k = UserPaperInchUnit();
    // Rounds to nearest as well, but a round trip need not be exact: at 100 units per inch 2100
    // goes to 827 and comes back as 2101.
    return (nInch * 254 + k / 2) / k;
}

// The minimum is rounded up and the maximum down, so the inch range stays inside the millimetre
// range. At 100 units per inch a minimum of 900 gives 355, since 354 would be just under it, and a
// maximum of 2970 gives 1169.
void GetUserPaperInchRange(BOOL bLength, LONG *pMin, LONG *pMax)
{
    LONG mn, mx;
    GetUserPaperRange(bLength, &mn, &mx);
    *pMin = (mn * UserPaperInchUnit() + 253) / 254;
    *pMax = mx * UserPaperInchUnit() / 254;
}
