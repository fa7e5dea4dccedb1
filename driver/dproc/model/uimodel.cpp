// PDUIPROC's tables: built from the built-in contents, found by name, freed.
#include "pdbase.h"
#include "model/uibuiltin.h"
#include "pdtext.h"
#include "devmode/defoemdev.h"
#include <stddef.h>
#include <string.h>

namespace {

// The included list is expanded to its names alone. A name's position is the index into pCtrlText
// and g_CtrlTableDefs, so the order has to agree with the CTRLTEXT_ ids.
const char *const kCtrlTextNames[CTRLTEXT_COUNT] = {
#define PD_CTRLTEXT(id, name) name,
#include "ctrltextlist.h"
#undef PD_CTRLTEXT
};

// Names by OPTLIST_ id, in step with g_OptListDefs and OptList. Some names may carry a '#' or ':'
// suffix, which NameIsSection cuts off when matching a section.
const char *const kOptListNames[OPTLIST_COUNT] = {
#define PD_OPTLIST(id, name) name,
#include "optlistlist.h"
#undef PD_OPTLIST
};

void *Alloc(SIZE_T cb)
{
    // GPTR gives fixed, zero-filled memory. The builders rely on the zeros: untouched rows serve
    // as closing rows, and pointers not yet set are null when a half-built model is freed.
    return GlobalAlloc(GPTR, cb);
}

void Free(void *p)
{
    if (p)
        GlobalFree(p);
}

// One option row: head, name cut to the row's field and the bytes behind the
// name of the odd-sized rows.
void BuildOptionRow(BYTE *pRow, DWORD cbRow, const OptRowDef &def)
{
    memset(pRow, 0, cbRow);
    OPTIONITEM *head = (OPTIONITEM *)pRow;
    // cbSize must be set before SetRowName is called, which reads it from the row to find how much
    // room the name has.
    head->cbSize = cbRow;
    PdCopyText(head->szKeyword, sizeof head->szKeyword, def.key);
    head->nId = def.id;
    head->wMarker = OPTIONITEM_MARKER;
    SetRowName(pRow, def.name);
    // The row size tells which struct lies behind the head. b1 thus means a different field in
    // each of the three sizes, and a row of any other size ignores it.
    if (cbRow == sizeof(OPTROW145))
        ((OPTROW145 *)pRow)->byValue = def.b1;
    else if (cbRow == sizeof(OPTROW146)) {
        ((OPTROW146 *)pRow)->byDevice = def.b1;
        ((OPTROW146 *)pRow)->byRegistered = def.b2;
    } else if (cbRow == sizeof(OPTROW241)) {
        OPTROW241 *r = (OPTROW241 *)pRow;
        PdCopyText(r->szTextKey, sizeof r->szTextKey, def.textKey ? def.textKey : "");
        PdCopyText(r->szImageKey, sizeof r->szImageKey, def.imageKey ? def.imageKey : "");
        PdCopyText(r->szGraphKey, sizeof r->szGraphKey, def.graphKey ? def.graphKey : "");
        r->byHidden = def.b1;
    }
}

void SetLabel(TEXTLABEL *pOut, const LabelDef &def)
{
    PdCopyText(pOut->szKey, sizeof pOut->szKey, def.key);
    PdCopyText(pOut->szText, CTRLTEXT_CCH, def.text);
}

template <size_t N> void SetLabels(TEXTLABEL (&out)[N], const LabelDef *defs, size_t n)
{
    // Bounded by the target array as well as by the count, so a longer definition table cannot
    // write past the labels.
    for (size_t i = 0; i < n && i < N; i++)
        SetLabel(&out[i], defs[i]);
}

BOOL BuildCtrlTexts(PDUIMODEL *pUi)
{
    for (int t = 0; t < CTRLTEXT_COUNT; t++) {
        const CtrlTableDef &def = g_CtrlTableDefs[t];
        // One row more than the definitions; it stays zero and closes the table.
        CTRLTEXTTABLE *rows = (CTRLTEXTTABLE *)Alloc(sizeof(CTRLTEXTTABLE) * (SIZE_T)(def.count + 1));
        if (!rows)
            return FALSE;
        for (int r = 0; r < def.count; r++) {
            for (int k = 0; k < 4; k++)
                rows[r].nCtrlId[k] = def.rows[r].ids[k];
            PdCopyText(rows[r].szText, CTRLTEXT_CCH, def.rows[r].text);
            PdCopyText(rows[r].szKey, sizeof rows[r].szKey, def.rows[r].key);
        }
        pUi->pCtrlText[t] = rows;
    }
    return TRUE;
}

BOOL BuildOptionLists(PDUIMODEL *pUi)
{
    for (int l = 0; l < OPTLIST_COUNT; l++) {
        const OptListDef &def = g_OptListDefs[l];
        OPTLIST &list = pUi->OptList[l];
        list.cbRow = def.cbRow;
        list.nCapacity = def.capacity;
        list.pRows = (BYTE *)Alloc((SIZE_T)def.cbRow * def.capacity);
        if (!list.pRows)
            return FALSE;
        // The capacity includes the closing row, so a capacity of 5 takes at most 4 built-in rows.
        // The zero keyword after the last row is what CountListRows stops at.
        for (int r = 0; r < def.count && (DWORD)r + 1 < def.capacity; r++)
            BuildOptionRow(list.pRows + (SIZE_T)def.cbRow * r, def.cbRow, def.rows[r]);
    }
    return TRUE;
}

// The index, with the generated switch lists: "<keyword>OFF" 0 and
// "<keyword>ON" 1 and the closing row.
BOOL BuildOptionIndex(PDUIMODEL *pUi)
{
    // Counted first because the generated lists share one block, three rows each: "OFF", "ON" and
    // a zero closing row.
    int switches = 0;
    for (const OptIndexDef &d : g_OptIndexDefs)
        switches += d.source == OPTSRC_SWITCH;
    const DWORD cb = sizeof(OPTROW144);
    pUi->pSwitchLists = (BYTE *)Alloc((SIZE_T)switches * 3 * cb);
    if (!pUi->pSwitchLists)
        return FALSE;
    BYTE *next = pUi->pSwitchLists;
    for (int i = 0; i < OPTINDEX_ROWS; i++) {
        const OptIndexDef &d = g_OptIndexDefs[i];
        OPTLISTINDEX &row = pUi->OptIndex[i];
        row.pszKeyword = d.keyword;
        row.cbRow = sizeof(OPTROW144);
        if (d.source >= 0) {
            // The index borrows the rows of OptList and does not own them. BuildOptionLists must
            // have run before, and code that replaces a list's block has to update this pointer
            // too.
            row.pList = pUi->OptList[d.source].pRows;
            row.cbRow = pUi->OptList[d.source].cbRow;
        } else if (d.source == OPTSRC_SWITCH) {
            CHAR off[32], on[32];
            // The keyword is cut to 28 characters so that "OFF" and its closing zero just fill the
            // 32-byte buffer: 28 + 4 = 32.
            size_t n = PdTextLen(d.keyword, 28);
            memcpy(off, d.keyword, n);
            memcpy(on, d.keyword, n);
            memcpy(off + n, "OFF", 4);
            memcpy(on + n, "ON", 3);
            BuildOptionRow(next, cb, {off, 0, WSTR("Off"), 0, 0});
            BuildOptionRow(next + cb, cb, {on, 1, WSTR("On"), 0, 0});
            row.pList = next;
            next += 3 * cb;
        } else if (d.source == OPTSRC_DEST_TEXT || d.source == OPTSRC_DEST_IMAGE || d.source == OPTSRC_DEST_GRAPHICS) {
            // The three sources count down from -7, so the difference is the object kind: for
            // images -7 - (-8) = 1. The lists lie inside pUi, so the address can be taken before
            // BuildDestinationLists fills them.
            row.pList = (const BYTE *)pUi->DestList[OPTSRC_DEST_TEXT - d.source];
        }
    }
    // The array has one row beyond OPTINDEX_ROWS; its empty keyword ends the search in
    // FindIndexedOptList. Rows whose source matches no case above keep a null list.
    pUi->OptIndex[OPTINDEX_ROWS].pszKeyword = "";
    return TRUE;
}

void BuildDestinationLists(PDUIMODEL *pUi)
{
    // The order text, image, graphics must match the OPTSRC_DEST_ values, from which
    // BuildOptionIndex computes the position. Each list starts with one "Auto" row of id 0.
    static const char *const keys[3] = {"Text_DestAuto", "Img_DestAuto", "Graph_DestAuto"};
    for (int k = 0; k < 3; k++)
        BuildOptionRow((BYTE *)&pUi->DestList[k][0], sizeof(OPTROW144), {keys[k], 0, WSTR("Auto"), 0, 0});
}

void BuildWatermarks(PDUIMODEL *pUi)
{
    // The colour of the default private settings (not of the record
    // template, whose watermark is red): grey without a description.
    pUi->nWmkColor = (LONG)DefaultWatermarkColor(NULL);
    for (int i = 0; i < g_WmkDefaultCount && i < WMARK_TABLE_ROWS; i++) {
        const WmkDef &d = g_WmkDefaults[i];
        // The row is put together in a cleared, aligned local and copied in whole, so fields not
        // named here are zero. Table rows beyond the built-in ones stay empty.
        alignas(8) WMARKINFO w;
        memset(&w, 0, sizeof w);
        PdCopyText(w.szKey, sizeof w.szKey, d.key);
        PdCopyText(w.szWmkTitle, 32, d.title);
        PdCopyText(w.szWmkStr, 129, d.text);
        // Built-in watermarks start with the first font of the table, so that table must not be
        // empty.
        PdCopyText(w.szFontName, 32, g_WmkFontDefaults[0]);
        w.nStyle = d.nStyle;
        w.wSize = d.wSize;
        w.nAngle = d.nAngle;
        w.ptWmkPos.x = d.x;
        w.ptWmkPos.y = d.y;
        w.wFrame = d.wFrame;
        w.crColor = pUi->nWmkColor;
        memcpy(&pUi->WmkTable[i], &w, sizeof w);
    }
    for (int i = 0; i < g_WmkFontDefaultCount && i < WMARK_FONTS; i++)
        PdCopyText(pUi->szWmkFont[i], 32, g_WmkFontDefaults[i]);
    // These starting values come with an empty title and text. The colour was set at the top of
    // the function and has to be known before this point.
    WMARKINFO &n = pUi->NewWmk;
    PdCopyText(n.szFontName, 32, g_WmkFontDefaults[0]);
    n.nStyle = 1;  // regular
    n.wFrame = 1;  // no frame
    n.wSize = 72;
    n.nAngle = 45;
    n.crColor = pUi->nWmkColor;
    PdCopyText(pUi->szWmkNone, CTRLTEXT_CCH, WSTR("<None>"));
}

void BuildLabels(PDUIMODEL *pUi)
{
    PdCopyText(pUi->szEasySetDefault, 32, WSTR("Default"));
    PdCopyText(pUi->szEasySetUntitled, 32, WSTR("Untitled"));
    // These columns carry a kind besides key and text, so they are filled here and not through
    // SetLabels.
    for (int i = 0; i < PERPAGE_COLUMNS; i++) {
        PERPAGECOLUMN &c = pUi->PerPageColumn[i];
        PdCopyText(c.szKey, sizeof c.szKey, g_PerPageColumnDefs[i].key);
        PdCopyText(c.szText, CTRLTEXT_CCH, g_PerPageColumnDefs[i].text);
        c.nKind = g_PerPageColumnKinds[i];
    }
    SetLabels(pUi->PerPagePrintType, g_PerPagePrintTypeDefs, PERPAGE_PRINTTYPES);
    SetLabels(pUi->PerPageLabel, g_PerPageLabelDefs, LABEL_PERPAGE_COUNT);
    SetLabels(pUi->TabPaperView, g_TabPaperViewDefs, TABVIEW_LABELS);
    PdCopyText(pUi->szCreateFormTitle, CTRLTEXT_CCH, WSTR("Create New Overlay Form File"));
    PdCopyText(pUi->szImportFormTitle, CTRLTEXT_CCH, WSTR("Import Overlay Form File"));
    SetLabels(pUi->OvlFormColumn, g_OvlFormColumnDefs, OVLFORM_COLUMNS);
    SetLabels(pUi->OvlInfoLabel, g_OvlInfoLabelDefs, OVLINFO_LABELS);
    SetLabels(pUi->ProfRgbColumn, g_ProfRgbColumnDefs, PROFLIST_COLUMNS);
    SetLabels(pUi->ProfFileColumn, g_ProfFileColumnDefs, PROFLIST_COLUMNS);
    PdCopyText(pUi->szPrinterFontNotUse, CTRLTEXT_CCH, WSTR("<Not use>"));
    PdCopyText(pUi->szVersionLabel, CTRLTEXT_CCH, WSTR("Version"));
    SetLabels(pUi->TrayColumn, g_TrayColumnDefs, TRAY_COLUMNS);
}

void BuildSingleValues(PDUIMODEL *pUi)
{
    PdCopyText(pUi->szDLManagerFile, CONSUMABLES_URL_CHARS, "DLMANAGR.EXE");
    pUi->bSupplies = 1;
    PdCopyText(pUi->szOverlayNone, CTRLTEXT_CCH, WSTR("<None>"));
    PdCopyText(pUi->szDriverVersion, VERSION_TEXT_CCH, WSTR("1.2.6"));
    // The limits are copied so that later changes reach this model and not the shared defaults.
    for (int i = 0; i < RANGE_COUNT; i++)
        pUi->Limit[i] = g_LimitDefaults[i];
    // A4 tab paper with five tabs until the description and the locale say
    // otherwise.
    pUi->nLocalePaperId = 9;
    pUi->DefTabPaper = g_BuiltInTabPaper;
    PdCopyText(pUi->szTabFontName, 32, WSTR("Arial"));
}

} // namespace

void GetRowName(const BYTE *pRow, WCHAR *pszOut)
{
    if (!pszOut)
        return;
    // The whole 48-character output is cleared first, so the caller's buffer must be that large
    // whatever the row size. A null row gives an empty name.
    memset(pszOut, 0, 48 * sizeof(WCHAR));
    if (!pRow)
        return;
    UINT cch = OptionNameCch(((const OPTIONITEM *)pRow)->cbSize);
    memcpy(pszOut, pRow + sizeof(OPTIONITEM), cch * sizeof(WCHAR));
    // The field may be full to its last character; the forced zero ends the name at the cost of
    // that character.
    pszOut[cch - 1] = 0;
}

void SetRowName(BYTE *pRow, const WCHAR *pszName)
{
    if (!pRow)
        return;
    WCHAR name[48];
    UINT cch = OptionNameCch(((const OPTIONITEM *)pRow)->cbSize);
    memset(name, 0, sizeof name);
    PdCopyText(name, cch, pszName);
    // The whole field is written from a cleared buffer, so nothing of a longer earlier name stays
    // behind. The row's cbSize must already be set, as it decides the field's length.
    memcpy(pRow + sizeof(OPTIONITEM), name, cch * sizeof(WCHAR));
}

PDUIMODEL *CreateUiModel(void)
{
    PDUIMODEL *pUi = (PDUIMODEL *)Alloc(sizeof(PDUIMODEL));
    if (!pUi)
        return NULL;
    // The order matters: the index takes pointers to the option lists, so they must exist first.
    // These three steps allocate and can fail; the block starts out zero, so FreeUiModel can clean
    // up after any of them.
    if (!BuildCtrlTexts(pUi) || !BuildOptionLists(pUi) || !BuildOptionIndex(pUi)) {
        FreeUiModel(pUi);
        return NULL;
    }
    // The remaining steps write into the model block itself and allocate nothing here, so they
    // have no failure to report.
    BuildDestinationLists(pUi);
    BuildWatermarks(pUi);
    BuildLabels(pUi);
    BuildSingleValues(pUi);
    return pUi;
}

void FreeUiModel(PDUIMODEL *pUi)
{
    if (!pUi)
        return;
    // The lists reached through OptIndex are not freed on their own: as built here they belong to
    // OptList, to pSwitchLists or to the model block.
    for (CTRLTEXTTABLE *t : pUi->pCtrlText)
        Free(t);
    for (OPTLIST &l : pUi->OptList)
        Free(l.pRows);
    Free(pUi->pSwitchLists);
    // Must come after the frees above, since it also wipes the pointers they use.
    SecureZeroMemory(pUi, sizeof *pUi);
    Free(pUi);
}

CTRLTEXTTABLE *FindCtrlTextTable(PDUIMODEL *pUi, LPCSTR pszName)
{
    if (!pUi || !pszName)
        return NULL;
    // The full table name is compared, including any '#' or ':' suffix; matching by section is
    // left to NameIsSection. The caller gets the model's own rows, not a copy.
    for (int i = 0; i < CTRLTEXT_COUNT; i++)
        if (PdNameEqualI(kCtrlTextNames[i], pszName))
            return pUi->pCtrlText[i];
    return NULL;
}

const char *CtrlTextTableName(int i)
{
    // An index out of range gives an empty string, not null, so the result can be compared
    // directly.
    return i >= 0 && i < CTRLTEXT_COUNT ? kCtrlTextNames[i] : "";
}

const char *OptListName(int i)
{
    return i >= 0 && i < OPTLIST_COUNT ? kOptListNames[i] : "";
}

int CountListRows(const BYTE *pRows, DWORD cbRow)
{
    int n = 0;
    // The stride must cover at least the head: with 0 the loop would read the same row again and
    // again. The list must end with a row whose keyword is empty, as nothing else stops the count.
    if (pRows && cbRow >= sizeof(OPTIONITEM))
        while (((const OPTIONITEM *)(pRows + (SIZE_T)cbRow * n))->szKeyword[0])
            n++;
    return n;
}

namespace {

// The name a table or list has in the description: its name up to '#' or
// ':' (a second table or list that the same section fills).
BOOL NameIsSection(const char *pszName, LPCSTR pszSection)
{
    // A table named "Abc#2" therefore matches the section "Abc" just as "Abc" does, which lets one
    // section fill several targets.
    size_t n = 0;
    while (pszName[n] && pszName[n] != '#' && pszName[n] != ':')
        n++;
    return PdTextEqualI(pszName, n, pszSection, PdTextLen(pszSection, 64));
}

// The control-text tables and option lists a section fills by key: the
// N-up style dialog also takes the layout page's texts, and the stamp
// texts are reordered by the section of the third copy-protect dialog type.
template <class F> void ForSectionTargets(LPCSTR pszSection, F f)
{
    // The callback gets a table index or a list index, with -1 for the other, and is called once
    // per match. It cannot end the walk early.
    for (int t = 0; t < CTRLTEXT_COUNT; t++)
        if (NameIsSection(kCtrlTextNames[t], pszSection) ||
            (t == CTRLTEXT_NUPSTYLE && PdNameEqualI(pszSection, "Property_2")))
            f(t, -1);
    // Only the lists from OPTLIST_SERVERSETTING to OPTLIST_EDGETYPE_OP are considered, so where a
    // new list stands in the enum decides whether sections reach it.
    for (int l = OPTLIST_SERVERSETTING; l <= OPTLIST_EDGETYPE_OP; l++)
        if (NameIsSection(kOptListNames[l], pszSection) ||
            (l == OPTLIST_CPE_STRING && PdNameEqualI(pszSection, "CPE_StringTYPE3_op")))
            f(-1, l);
}

} // namespace

UINT SectionTextRoom(LPCSTR pszSection)
{
    UINT room = 0;
    if (!pszSection)
        return 0;
    ForSectionTargets(pszSection, [&](int t, int l) {
        UINT r = t >= 0 ? CTRLTEXT_CCH - 1 : OptionNameCch(g_OptListDefs[l].cbRow) - 1;
        // Keeps the smallest room of the targets, so a text of that length fits them all; 0 stands
        // for no target so far. Rooms of 47 and then 31 give 31, and a section without targets
        // gives 0.
        room = room ? (r < room ? r : room) : r;
    });
    return room;
}

BOOL SectionHasKey(LPCSTR pszSection, LPCSTR pszKey)
{
    BOOL found = FALSE;
    if (!pszSection || !pszKey)
        return FALSE;
    // Looks in the built-in definitions, not in a model's working rows, so the answer stays the
    // same after a description has changed the tables. One target that has the key is enough.
    ForSectionTargets(pszSection, [&](int t, int l) {
        if (t >= 0) {
            for (int r = 0; r < g_CtrlTableDefs[t].count; r++)
                found |= PdNameEqualI(g_CtrlTableDefs[t].rows[r].key, pszKey);
        } else {
            for (int r = 0; r < g_OptListDefs[l].count; r++)
                found |= PdNameEqualI(g_OptListDefs[l].rows[r].key, pszKey);
        }
    });
    return found;
}

const BYTE *FindIndexedOptList(const PDUIMODEL *pUi, LPCSTR pszKeyword, DWORD *pcbRow)
{
    if (pcbRow)
        *pcbRow = 0;
    // The walk ends at the empty keyword that BuildOptionIndex puts in the last row. The
    // comparison is exact in case, unlike the name lookups above.
    for (const OPTLISTINDEX *x = pUi ? pUi->OptIndex : NULL; x && x->pszKeyword && x->pszKeyword[0]; x++)
        if (strcmp(x->pszKeyword, pszKeyword) == 0) {
            // A known keyword without a usable list ends the search with null and a row size of 0,
            // the same answer as for an unknown keyword.
            if (!x->pList || x->cbRow < sizeof(OPTIONITEM))
                return NULL;
            if (pcbRow)
                *pcbRow = x->cbRow;
            return x->pList;
        }
    return NULL;
}

BOOL IsOfferedFontDownloadRow(const BYTE *pRow, int nIndex)
{
    // The copy ends the keyword even if it fills its field. The first row of the list and the
    // "NativeTTDownload" row are the two cases answered with FALSE; pRow must not be null.
    CHAR kw[33];
    PdCopyText(kw, sizeof kw, (const CHAR *)pRow + offsetof(OPTIONITEM, szKeyword), 32);
    return nIndex != 0 && strcmp(kw, "NativeTTDownload") != 0;
}
