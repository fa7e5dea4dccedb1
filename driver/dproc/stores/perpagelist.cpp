// The defaults of a per-page list and the numbering of its tab positions.
#include "stores/perpagelist.h"
#include "model/uimodel.h"
#include "pdmodule.h"
#include "pdtext.h"
#include <stddef.h>
#include <string.h>

namespace {

// Supplies the default name and tab-paper settings of a per-page list, the limits of those
// settings, and the tab position of each entry. ComputeRealTabPositions reads a start page from
// each entry's page text, walks the entries in page order and gives each one it reaches its fixed
// position or the one after the previous. FormatTabPositionCell turns such a position into display
// text. Entry fields are copied out by byte offset, which needs no alignment of the entry.
LONG EntryLong(const PERPAGEENTRY *e, size_t off)
{
    LONG v;
    memcpy(&v, (const BYTE *)e + off, sizeof v);
    return v;
}

} // namespace

// Each row gives a field's offset, minimum, maximum and name. The -1 of nGap lies below its
// minimum and is no real bound: the largest gap depends on tab count and paper size, as
// TabPaperMaxGap works it out.
const TABPAPERLIMIT g_TabPaperLimits[4] = {
    {offsetof(TABPAPER, nSpaceAbove), 0, 50, "nSpaceAbove"},
    {offsetof(TABPAPER, nSpaceBelow), 0, 50, "nSpaceBelow"},
    {offsetof(TABPAPER, nGap), 0, -1, "nGap"},
    {offsetof(TABPAPER, nTextPosition), -10, 10, "nTextPosition"},
};

// From 10 to 15 tabs the gap shrinks by one per tab: 12 tabs give 20 - 3 = 17 on Letter and 18 on
// other sizes, 15 tabs give 14 and 15. Other tab counts, or no tab data, give 20 for any paper.
LONG TabPaperMaxGap(const TABPAPER *pTab)
{
    if (!pTab || pTab->nNumberOfTab < 10 || pTab->nNumberOfTab > 15)
        return 20;
    // Letter loses one millimetre more: its tabs run along a shorter side.
    LONG gap = 20 - (pTab->nNumberOfTab - 9);
    return pTab->nPaperSize == 1 ? gap : (pTab->nNumberOfTab == 10 ? 20 : gap + 1);
}

// The table ends at a row with an empty keyword. The result points into the model's own table, so
// the caller must not free it.
const TABPAPERITEM *FindTabPaperSize(LONG nPaperSize)
{
    const FEATURESET *fs = PdModule()->Model.pFeatureSet;
    for (const TABPAPERITEM *r = fs ? fs->pTabPaperPaperSize : nullptr; r && r->szKeyword[0]; r++)
        if (r->nId == nPaperSize)
            return r;
    return nullptr;
}

// A list that already has a name is left alone and gives 0. If no row matches nList the name stays
// empty, yet the tab settings are written and 1 is returned, so a later call fills the list again.
int SetPerPageListDefaults(PERPAGELIST *pList, int nList)
{
    if (!pList || pList->szName[0])
        return 0;
    const PDUIMODEL *ui = PdModule()->pUi;
    if (ui) {
        const OPTLIST &l = ui->OptList[OPTLIST_PERPAGESETTING];
        // The rows carry no count here; only a row with an empty keyword, or the match, ends the
        // loop. Rows are cbRow bytes apart, with the name right behind the OPTIONITEM.
        for (DWORD i = 0; l.pRows && l.cbRow; i++) {
            const BYTE *row = l.pRows + (size_t)i * l.cbRow;
            const OPTIONITEM *head = (const OPTIONITEM *)row;
            if (!head->szKeyword[0])
                break;
            if (head->nId != nList)
                continue;
            // The first 16 characters; the 17th stays as the header has it.
            memcpy(pList->szName, row + sizeof(OPTIONITEM), 16 * sizeof(WCHAR));
            break;
        }
    }
    const TABPAPER &t = ui ? ui->DefTabPaper : g_BuiltInTabPaper;
    memcpy(pList->TabPaper, &t, sizeof(TABPAPER));
    return 1;
}

// Both arrays must hold PERPAGE_TAB_TABLE numbers whatever the entry count, as they are cleared in
// full. For an empty list they are not touched. Entries beyond the table are ignored.
void ComputeRealTabPositions(const PERPAGELIST *pList, LONG *pnRealPos, LONG *pnStartPage)
{
    if (!pList || !pList->pEntries || !pList->nCount || !pnRealPos || !pnStartPage)
        return;
    memset(pnRealPos, 0, PERPAGE_TAB_TABLE * sizeof(LONG));
    memset(pnStartPage, 0, PERPAGE_TAB_TABLE * sizeof(LONG));
    DWORD n = pList->nCount < PERPAGE_TAB_TABLE ? pList->nCount : PERPAGE_TAB_TABLE;
    for (DWORD i = 0; i < n; i++) {
        const PERPAGEENTRY *e = PerPageEntryAt(pList, i);
        if (!EntryLong(e, offsetof(PERPAGEENTRY, fgUseTabPaper))) {
            pnStartPage[i] = -1;
            continue;
        }
        LONG page = 0;
        const BYTE *txt = (const BYTE *)e + offsetof(PERPAGEENTRY, szPageNumber);
        // Reads the leading digits only: "12-15" gives 12, and a text that starts with no digit
        // gives 0, which gets no position. The bound on page stops at 999999, far from overflow.
        for (int k = 0; k < PERPAGE_PAGENUMBER_CCH; k++) {
            WCHAR c;
            memcpy(&c, txt + k * 2, 2);
            if (c < u'0' || c > u'9' || page > 99999)
                break;
            page = page * 10 + (c - u'0');
        }
        pnStartPage[i] = page;
    }
    LONG nTabs;
    memcpy(&nTabs, pList->TabPaper + offsetof(TABPAPER, nNumberOfTab), sizeof nTabs);
    // A stored list without tab data may hold no tab count: positions then
    // stay at 1.
    if (nTabs < 1)
        nTabs = 1;
    bool handled[PERPAGE_TAB_TABLE] = {};
    // The first entry of the smallest start page above a page (first in
    // array order among equals), or -1.
    auto nextAbove = [&](LONG page) {
        LONG best = -1;
        for (DWORD i = 0; i < n; i++)
            if (!handled[i] && pnStartPage[i] > page && (best < 0 || pnStartPage[i] < pnStartPage[best]))
                best = (LONG)i;
        return best;
    };
    LONG cur = nextAbove(0);
    if (cur < 0)
        return;
    LONG page = pnStartPage[cur], prev = 0, onPage = 0;
    while (cur >= 0) {
        LONG fixed = EntryLong(PerPageEntryAt(pList, (DWORD)cur), offsetof(PERPAGEENTRY, TabText) + offsetof(TABTEXT, nTabPos));
        // Numbering continues from the previous position and wraps: with 5 tabs, 3 is followed by
        // 4 and 5 by 1. A fixed position is taken as it stands, and the next automatic one counts
        // on from it.
        LONG pos = fixed ? fixed : prev % nTabs + 1;
        pnRealPos[cur] = pos;
        prev = pos;
        handled[cur] = true;
        // A page takes two entries, then the walk moves to the next page. For start pages 5, 5, 6
        // the third entry is found on page 6; for 5, 9 the walk jumps from 5 to 9 and counts
        // afresh.
        if (++onPage >= 2) {
            page++;
            onPage = 0;
        }
        cur = -1;
        for (DWORD i = 0; i < n && cur < 0; i++)
            if (!handled[i] && pnStartPage[i] == page)
                cur = (LONG)i;
        if (cur < 0) {
            cur = nextAbove(page);
            if (cur >= 0) {
                page = pnStartPage[cur];
                onPage = 0;
            }
        }
    }
}

// Gives "3/5" for a fixed position and "*3/5" for one numbered automatically. An entry without tab
// paper or without a position gives an empty text.
void FormatTabPositionCell(const PERPAGEENTRY *pEntry, LONG nRealPos, LONG nNumberOfTab, LPWSTR pszOut, DWORD cch)
{
    if (!pszOut || !cch)
        return;
    pszOut[0] = 0;
    if (!pEntry || !EntryLong(pEntry, offsetof(PERPAGEENTRY, fgUseTabPaper)) || nRealPos < 1)
        return;
    DWORD n = 0;
    if (!EntryLong(pEntry, offsetof(PERPAGEENTRY, TabText) + offsetof(TABTEXT, nTabPos)))
        PdAppendText(pszOut, cch, &n, WSTR("*"));
    PdAppendNumber(pszOut, cch, &n, nRealPos);
    PdAppendText(pszOut, cch, &n, WSTR("/"));
    PdAppendNumber(pszOut, cch, &n, nNumberOfTab);
}
