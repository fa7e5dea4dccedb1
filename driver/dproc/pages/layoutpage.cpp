// The Layout page of the document sheet (template 101).  Its lists depend
// on one another (the combination and binding lists follow the sheet's
// direction, which N-up and orientation decide), so the page fills and
// reads its controls itself; the page skeleton runs the common flow.
#include "pdbase.h"
#include "iface/pduiproc_iface.h"
#include "pageframe/pageskel.h"
#include "ui/dlgstate.h"
#include "pageframe/dispstr.h"
#include "pageframe/hints.h"
#include "pageframe/cliptest.h"
#include "pageframe/preview.h"
#include "paperdlg/paperdlg.h"
#include "paperdlg/pagelist.h"
#include "pages/layoutpage.h"
#include "model/uimodel.h"
#include "model/helpers.h"
#include "pageframe/uihelpers.h"
#include "model/pagesync.h"
#include "model/dmservices.h"
#include "constraints/constrcheck.h"
#include "feature/paperid.h"
#include "drawitem.h"
#include "devmode/sheetrules.h"
#include "ui/pagehelp.h"
#include "system/sysquery.h"
#include "res/pdresid.h"
#include "pdmodule.h"
#include <commctrl.h>
#include <prsht.h>
#include <string.h>
#include <initializer_list>

namespace {

enum : LONG { kPageId = 101 };

const LONG kChapterBytes = 160;  // szChapterPage without its terminator

// The module pointer is used without a test, so the module must exist before page code runs; pUi
// itself may be null, and both callers, OptIndexList and FillBinding, test for that.
PDUIMODEL *Ui()
{
    return PdModule()->pUi;
}

const FEATURESET *Fs()
{
    return PdModule()->Model.pFeatureSet;
}

// Capabilities as the page reads them (a model without a feature set has
// none).
struct Caps {
    bool poster, engine2in1, chapter, adhesive, driverBooklet, fourBind, bindShift, imgShift, printPos, fCover,
        bCover;
};

// Two kinds of test are used: the driver booklet and the four-edge binding need the value 1
// exactly, while the other capabilities accept any non-zero value. A bBookletPrint of 2 therefore
// reads as no driver booklet.
Caps ReadCaps()
{
    Caps c = {};
    const FEATURESET *fs = Fs();
    if (!fs)
        return c;
    c.poster = fs->caps.bPoster != 0;
    c.engine2in1 = fs->caps.bEngine2in1 != 0;
    c.chapter = fs->caps.bChapter != 0;
    c.adhesive = fs->caps.bAdhesiveBind != 0;
    c.driverBooklet = fs->caps.bBookletPrint == 1;
    c.fourBind = fs->caps.bBindingEdge == 1;
    c.bindShift = fs->caps.bBindingShift != 0;
    c.imgShift = fs->caps.bImageShift != 0;
    c.printPos = fs->caps.bPrintPosition != 0;
    c.fCover = fs->caps.bFCoverPrint != 0;
    c.bCover = fs->caps.bBCoverPrint != 0;
    return c;
}

// What the page keeps on its window.
struct LayoutState {
    // The N-up value in force before a poster was chosen.
    LONG nNupBeforePoster = -1;
    // The binding rows of two-position models: the built-in rows with the
    // model's display names (rebuilt at each fill; the combo's item data
    // points here).
    OPTROW144 bindingRows[5] = {};
};

// The page's, made on first use; null when hDlg is no window.
LayoutState *StateOf(HWND hDlg)
{
    LayoutState *st = GetDlgState<LayoutState>(hDlg);
    return st ? st : NewDlgState<LayoutState>(hDlg);
}

const LONG kReadOnly[] = {IDC_PREVIEW, IDC_SETTING_ICON_PANEL, IDC_VIEWTOGGLE, IDC_FAVOURITE_SETTINGS_GROUP, IDC_EASYSETLIST, IDC_EASYSETSAVE, IDC_EASYSETEDIT, IDC_PAGES_PER_SHEET_N, IDC_NUP, IDC_DUPLEX_LABEL, IDC_DUPLEX, IDC_MUSENTOJI,
                          IDC_BINDING_LABEL, IDC_BINDING, IDC_BINDING_MARGIN, IDC_ROTATE180, IDC_STOPBLANKPAPER, IDC_IMGSHIFT, IDC_PRINT_POSITION_SETTING, IDC_CHAPTERMODE, IDC_CHAPTERPAGE_LABEL, IDC_CHAPTERPAGE, IDC_DEFAULT, 0};

// Pairs of control id and help id, closed by a pair of zeros, so a new entry must add both halves
// before that pair. Controls that belong together share one id, as the binding label, list and
// icon share 2520.
const DWORD kHelpIds[] = {
    IDC_PREVIEW_FRAME, (DWORD)-1, IDC_PREVIEW, (DWORD)-1, IDC_SETTING_ICON_PANEL, (DWORD)-1, IDC_SEPARATOR, (DWORD)-1, IDC_EASYSETEDIT_LINE, (DWORD)-1, IDC_SEPARATOR_LINE, (DWORD)-1,
    IDC_HINTICON, (DWORD)-1, IDC_HINTTEXT, (DWORD)-1, IDC_FAVOURITE_SETTINGS_GROUP, 9570, IDC_EASYSETLIST, 9570, IDC_EASYSETSAVE, 9580, IDC_EASYSETEDIT, 9590,
    IDC_ICON_PLACES, 2010, IDC_LAYOUT, 2010, IDC_LAYOUTMODE, 2010, IDC_NUP, 2020, IDC_PAGES_PER_SHEET_N, 2025, IDC_STYLE_SETTING, 2030, IDC_STYLE_SETTING_ICON, 2030, IDC_ROTATE180, 2040,
    IDC_STOPBLANKPAPER, 2050, IDC_STOPBLANKPAPER_ICON, 2050, IDC_DUPLEX_LABEL, 2060, IDC_DUPLEX_ICON, 2060, IDC_DUPLEX, 2060, IDC_CHAPTERMODE_ICON, 2500, IDC_CHAPTERMODE, 2500, IDC_CHAPTERPAGE, 2500,
    IDC_CHAPTERPAGE_LABEL, 2500, IDC_BOOKLET_SETTING, 2510, IDC_BINDING_LABEL, 2520, IDC_BINDING, 2520, IDC_BINDING_ICON, 2520, IDC_BINDING_MARGIN, 2530, IDC_BINDING_MARGIN_ICON, 2530, IDC_MARGIN_SETTING, 2532,
    IDC_IMGSHIFT_ICON, 2540, IDC_IMGSHIFT, 2540, IDC_SHIFT_SETTING, 2542, IDC_PRINT_POSITION_SETTING, 2550, IDC_MUSENTOJI, 2555, IDC_DEFAULT, 9510, IDC_WEBBUTTON, 9520, IDC_VIEWTOGGLE, 11000,
    0, 0};

// The buttons that open the page's dialogs; the page's own lists and
// boxes are filled by FillAndSet.
const PAGECTRL kLayoutCtrls[] = {
    {.nCtrlId = IDC_BOOKLET_SETTING, .nKind = PAGECTL_OPENER, .nCapability = -1, .pfnOpen = OpenBookletStyleDlg},
    {.nCtrlId = IDC_MARGIN_SETTING, .nKind = PAGECTL_OPENER, .nCapability = -1, .pfnOpen = OpenBindShiftDlg},
    {.nCtrlId = IDC_SHIFT_SETTING, .nKind = PAGECTL_OPENER, .nCapability = -1, .pfnOpen = OpenImgShiftDlg},
    {.nCtrlId = IDC_PRINT_POSITION_SETTING, .nKind = PAGECTL_OPENER, .nCapability = -1,
     .pfnOpen = OpenPrintPositionDlg},
    {},
};

// Declared ahead because kLayoutPage needs their addresses, while their bodies further down pass
// kLayoutPage to RefreshPage and NotifyPageChanged; neither side could come first without these
// declarations.
void LayoutInit(HWND hDlg, PAGECTX *pCtx);
void FillAndSet(HWND hDlg, PAGECTX *pCtx);
void LayoutRefresh(HWND hDlg, PAGECTX *pCtx);
BOOL LayoutCommand(HWND hDlg, PAGECTX *pCtx, WPARAM wParam);
BOOL LayoutKillActive(HWND hDlg, PAGECTX *pCtx, LONG *pnFail);
BOOL LayoutDrawItem(HWND hDlg, PAGECTX *pCtx, const DRAWITEMSTRUCT *pdis);
void LayoutClipTest(HWND hDlg, DWORD dwMode);
void SetActiveSteps(HWND hDlg, PAGECTX *pCtx);

BOOL LayoutNotify(HWND hDlg, PAGECTX *pCtx, const NMHDR *pnm);

// List items are 32 pixels high; the selection field keeps the height the
// template gives it.
BOOL LayoutMeasureItem(HWND, MEASUREITEMSTRUCT *pmis)
{
    if (pmis->CtlType != ODT_COMBOBOX || pmis->itemID == (UINT)-1 ||
        (pmis->CtlID != (UINT)IDC_NUP && pmis->CtlID != (UINT)IDC_LAYOUTMODE && pmis->CtlID != (UINT)IDC_DUPLEX &&
         pmis->CtlID != (UINT)IDC_BINDING))
        return FALSE;
    // High enough for the 32 x 32 pictures that DrawPictureItem puts in front of the item text.
    pmis->itemHeight = 32;
    return TRUE;
}

const PAGEDEF kLayoutPage = {
    .nTemplateId = IDD_LAYOUTPAGE, .nKind = PAGEKIND_DOCUMENT, .nTextTable = CTRLTEXT_LAYOUT, .nLogoIndex = 2,
    .dwHelpContext = 2000, .pHelpIds = kHelpIds, .pReadOnlyIds = kReadOnly, .pCtrls = kLayoutCtrls,
    .pszClipName = WSTR("Layout Tab"), .pfnInit = LayoutInit, .pfnRefresh = LayoutRefresh, .pfnCommand = LayoutCommand,
    .pfnKillActive = LayoutKillActive, .pfnDrawItem = LayoutDrawItem, .pfnClipTest = LayoutClipTest,
    .pfnFill = FillAndSet, .pfnSetActive = SetActiveSteps, .pfnNotify = LayoutNotify,
    .pfnMeasureItem = LayoutMeasureItem,
};

// Any other notification of the page: the read-only loop again.
BOOL LayoutNotify(HWND hDlg, PAGECTX *pCtx, const NMHDR *)
{
    RunReadOnlyLoop(hDlg, &kLayoutPage, pCtx);
    return FALSE;
}

// ---- rows and combo boxes -----------------------------------------------------

LONG RowId(const BYTE *pRow)
{
    LONG id;
    memcpy(&id, pRow + offsetof(OPTIONITEM, nId), sizeof id);
    return id;
}

// Exact, case-sensitive match, unlike KeyEqualI. The keyword field is 32 bytes and may fill them
// without a terminator, so it is copied into a zeroed buffer of 33 before strcmp.
bool RowKeyIs(const BYTE *pRow, const char *pszKey)
{
    char key[33] = {};
    memcpy(key, pRow + offsetof(OPTIONITEM, szKeyword), 32);
    return strcmp(key, pszKey) == 0;
}

// A row begins with its own size in bytes. The walks over model lists add this size to reach the
// next row, so rows of different lengths can share one list.
DWORD RowSize(const BYTE *pRow)
{
    DWORD cb;
    memcpy(&cb, pRow, sizeof cb);
    return cb;
}

// The null test comes first, so a walk may start from a missing list and simply finds it empty. A
// size smaller than an OPTIONITEM also ends the list, which keeps a row of size 0 from holding the
// walk in place forever.
bool RowEnds(const BYTE *pRow)
{
    return !pRow || pRow[offsetof(OPTIONITEM, szKeyword)] == 0 || RowSize(pRow) < sizeof(OPTIONITEM);
}

// The item data is the row's address, not a copy, so the row must stay in place as long as the
// combo holds the item. The index comes from CB_ADDSTRING, which keeps text and row together even
// if the list sorts its items.
void AddRow(HWND hCombo, const BYTE *pRow)
{
    WCHAR name[49] = {};
    GetRowName(pRow, name);
    LRESULT at = SendMessageW(hCombo, CB_ADDSTRING, 0, (LPARAM)name);
    if (at >= 0)
        SendMessageW(hCombo, CB_SETITEMDATA, (WPARAM)at, (LPARAM)pRow);
}

// CB_ERR becomes null, so callers need one test for both a failed query and an item without a row.
const BYTE *ItemRow(HWND hCombo, LRESULT nItem)
{
    LRESULT data = SendMessageW(hCombo, CB_GETITEMDATA, (WPARAM)nItem, 0);
    return data == CB_ERR ? NULL : (const BYTE *)data;
}

// The row of the chosen item, or null.
const BYTE *SelectedRow(HWND hDlg, LONG nId)
{
    HWND h = GetDlgItem(hDlg, nId);
    if (!h)
        return NULL;
    LRESULT sel = SendMessageW(h, CB_GETCURSEL, 0, 0);
    return sel < 0 ? NULL : ItemRow(h, sel);
}

// Selects the item whose row has the id (the last such item with bLast),
// or none.  The index chosen.
LRESULT SelectById(HWND hDlg, LONG nId, LONG nValue, bool bLast = false)
{
    HWND h = GetDlgItem(hDlg, nId);
    if (!h)
        return -1;
    LRESULT n = SendMessageW(h, CB_GETCOUNT, 0, 0), pick = -1;
    for (LRESULT i = 0; i < n; i++) {
        const BYTE *r = ItemRow(h, i);
        if (r && RowId(r) == nValue) {
            // With bLast the search runs on and a later match replaces pick; otherwise the first
            // match ends it. Without a match pick stays -1 and the selection is cleared.
            pick = i;
            if (!bLast)
                break;
        }
    }
    SendMessageW(h, CB_SETCURSEL, (WPARAM)pick, 0);
    return pick;
}

// Walks the index up to the entry whose keyword is null or empty. A missing model and an unknown
// keyword both give null, which RowEnds takes as an empty list, so callers can start a row walk
// with the result directly.
const BYTE *OptIndexList(const char *pszKey)
{
    PDUIMODEL *pUi = Ui();
    if (!pUi)
        return NULL;
    for (const OPTLISTINDEX *x = pUi->OptIndex; x->pszKeyword && x->pszKeyword[0]; x++)
        if (strcmp(x->pszKeyword, pszKey) == 0)
            return x->pList;
    return NULL;
}

void FillNup(HWND hDlg, PAGECTX *pCtx)
{
    HWND h = GetDlgItem(hDlg, IDC_NUP);
    if (!h)
        return;
    SendMessageW(h, CB_RESETCONTENT, 0, 0);
    // The model's list carries the description's names; the built-in table
    // stands in without it.
    const BYTE *rows = OptIndexList("Nup_op");
    if (RowEnds(rows))
        rows = (const BYTE *)GetNupOptionTable(pCtx);
    bool poster = ReadCaps().poster;
    for (const BYTE *r = rows; !RowEnds(r); r += RowSize(r)) {
        // Rows with ids from OEMDEV_NUP_POSTER_FIRST upwards are posters and are left out on
        // models without that capability. A record that still holds such a value then finds no
        // item by its id.
        if (RowId(r) >= OEMDEV_NUP_POSTER_FIRST && !poster)
            continue;
        AddRow(h, r);
    }
}

void FillDuplex(HWND hDlg)
{
    HWND h = GetDlgItem(hDlg, IDC_DUPLEX);
    if (!h)
        return;
    SendMessageW(h, CB_RESETCONTENT, 0, 0);
    // There is no built-in table to fall back on here: without a DoubleSides list the combo stays
    // empty, ListReadable answers false for it, and nDuplex is kept when the page is left.
    for (const BYTE *r = OptIndexList("DoubleSides"); !RowEnds(r); r += RowSize(r))
        AddRow(h, r);
}

// The result depends on the whole record, not just nOrientation. Callers read 1 as portrait and 2
// as landscape.
int SheetOrientation(const OEMDEV *p)
{
    return GetSheetOrientation(Fs(), p->nOrientation, p);
}

void FillCombination(HWND hDlg, const OEMDEV *p)
{
    HWND h = GetDlgItem(hDlg, IDC_LAYOUTMODE);
    if (!h)
        return;
    SendMessageW(h, CB_RESETCONTENT, 0, 0);
    // The first two keywords are common to both directions; the last two differ, up and down for
    // portrait against left and right for landscape. The items appear in the order of the model's
    // rows, not of these arrays.
    static const char *const kPortrait[] = {"TwoInOne", "TwoRepeat", "TwoRepeatR_U", "TwoRepeatR_D"};
    static const char *const kLandscape[] = {"TwoInOne", "TwoRepeat", "TwoRepeatR_L", "TwoRepeatR_R"};
    // Any direction other than 1 gets the landscape set. FillCombination must therefore run again
    // after a change of N-up or orientation, which FillAndSet takes care of by refilling
    // everything.
    const char *const *keys = SheetOrientation(p) == 1 ? kPortrait : kLandscape;
    const FEATURESET *fs = Fs();
    const BYTE *rows = fs ? (const BYTE *)fs->pCombination : NULL;
    for (const BYTE *r = rows; !RowEnds(r); r += RowSize(r))
        for (int k = 0; k < 4; k++)
            if (RowKeyIs(r, keys[k])) {
                AddRow(h, r);
                break;
            }
}

// Case-blind comparison over the longer of the two keywords.
bool KeyEqualI(const BYTE *pRow, const char *pszKey)
{
    char key[33] = {};
    memcpy(key, pRow + offsetof(OPTIONITEM, szKeyword), 32);
    size_t a = strlen(key), b = strlen(pszKey);
    // Keywords of different length cannot match, so the loop below may index both strings up to
    // the same end.
    if (a != b)
        return false;
    for (size_t i = 0; i < a; i++) {
        char x = key[i], y = pszKey[i];
        // Only the letters A to Z are folded, by hand, so the result does not depend on the
        // locale.
        if (x >= 'A' && x <= 'Z')
            x = (char)(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = (char)(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

void FillBinding(HWND hDlg, const OEMDEV *p)
{
    HWND h = GetDlgItem(hDlg, IDC_BINDING);
    if (!h)
        return;
    SendMessageW(h, CB_RESETCONTENT, 0, 0);
    // An earlier fill may have disabled the list for an undetermined direction, so it is enabled
    // again before the cases are told apart.
    EnableWindow(h, TRUE);
    PDUIMODEL *pUi = Ui();
    if (!pUi)
        return;
    if (ReadCaps().fourBind) {
        // A negative direction means the sheet's direction is undetermined. The list is then left
        // empty and disabled, SelectBinding finds nothing to select, and nBinding keeps its value.
        int dir = GetNupSheetDirection(p);
        if (dir < 0) {
            EnableWindow(h, FALSE);
            return;
        }
        // Direction 0 takes the portrait rows and any positive one the landscape rows. These
        // built-in lists have a fixed row length, so the walk steps by l.cbRow and not by the size
        // stored in the row.
        const OPTLIST &l = pUi->OptList[dir == 0 ? OPTLIST_BINDING_PRN_PORT : OPTLIST_BINDING_PRN_LAND];
        for (const BYTE *r = l.pRows; !RowEnds(r); r += l.cbRow)
            AddRow(h, r);
        return;
    }
    // Two-position models: the list is the intersection of the built-in rows and the model's own,
    // in built-in order. A built-in row is shown when the model has its keyword, and takes the
    // model's display name.
    const OPTLIST &l = pUi->OptList[OPTLIST_BINDING_MFP];
    const FEATURESET *fs = Fs();
    const BYTE *model = fs ? (const BYTE *)fs->pBindingEdgeMFP : NULL;
    LayoutState *st = StateOf(hDlg);
    if (!st)
        return;
    // The rows are rewritten in place, which is possible because CB_RESETCONTENT above has already
    // dropped the items whose data pointed at them.
    memset(st->bindingRows, 0, sizeof st->bindingRows);
    int n = 0;
    // At most four of the five rows are used, so the last one stays zeroed and reads as an end of
    // list for RowEnds.
    for (const BYTE *r = l.pRows; !RowEnds(r) && n < 4; r += l.cbRow) {
        char key[33] = {};
        memcpy(key, r + offsetof(OPTIONITEM, szKeyword), 32);
        for (const BYTE *m = model; !RowEnds(m); m += RowSize(m)) {
            if (!KeyEqualI(m, key))
                continue;
            OPTROW144 &row = st->bindingRows[n];
            // The copy covers the common OPTIONITEM head, id and keyword included, so the selected
            // id is the built-in one. cbSize is then set to the length of the larger row that now
            // holds it.
            memcpy(&row, r, sizeof(OPTIONITEM));
            row.cbSize = sizeof(OPTROW144);
            WCHAR name[49] = {};
            GetRowName(m, name);
            // Cuts the name to 47 characters before it is stored in the row.
            name[47] = 0;
            SetRowName((BYTE *)&row, name);
            AddRow(h, (const BYTE *)&row);
            n++;
            break;
        }
    }
}

// The binding selection: the item with nBinding; else the current item, or
// the first when none is chosen, whose id then becomes nBinding.
void SelectBinding(HWND hDlg, OEMDEV *p)
{
    HWND h = GetDlgItem(hDlg, IDC_BINDING);
    if (!h)
        return;
    LRESULT n = SendMessageW(h, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; i++) {
        const BYTE *r = ItemRow(h, i);
        if (r && RowId(r) == p->nBinding) {
            SendMessageW(h, CB_SETCURSEL, (WPARAM)i, 0);
            return;
        }
    }
    LRESULT sel = SendMessageW(h, CB_GETCURSEL, 0, 0);
    // FillBinding has just reset the list, so on the way through FillAndSet there is no current
    // item and the first one is taken. If nBinding is 6 and the list offers 0 and 1, item 0 is
    // selected and nBinding becomes 0; filling the page can thus alter the record. An empty list
    // changes nothing.
    if (sel < 0 && n > 0) {
        sel = 0;
        SendMessageW(h, CB_SETCURSEL, 0, 0);
    }
    const BYTE *r = sel >= 0 ? ItemRow(h, sel) : NULL;
    if (r)
        p->nBinding = (BYTE)RowId(r);
}

void SelectNup(HWND hDlg, PAGECTX *pCtx, const OEMDEV *p)
{
    // The Style dialog's module draws and selects this list; until it can,
    // the page selects the row of nNup itself.
    if (SelectNupCombo(hDlg, pCtx) < 0)
        SelectById(hDlg, IDC_NUP, p->nNup);
}

// Every list filled and every control set from the record.
void FillAndSet(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *p = GetPageOEMDev(pCtx);
    if (!p)
        return;
    // All four lists are filled before anything is selected, because filling resets a list
    // together with its selection. FillCombination and FillBinding work from the record, so its
    // layout fields must be settled before this is called.
    FillNup(hDlg, pCtx);
    FillCombination(hDlg, p);
    FillDuplex(hDlg);
    FillBinding(hDlg, p);
    // The limit counts characters, while the record's field counts bytes. Text with double-byte
    // characters can pass this limit and still be too long, which is why HandleChapterUpdate
    // measures the bytes again.
    SendDlgItemMessageW(hDlg, IDC_CHAPTERPAGE, EM_LIMITTEXT, kChapterBytes, 0);
    CheckDlgButton(hDlg, IDC_PAGES_PER_SHEET_N, p->bNup ? BST_CHECKED : BST_UNCHECKED);
    SelectNup(hDlg, pCtx, p);
    CheckDlgButton(hDlg, IDC_LAYOUT, p->bLayout ? BST_CHECKED : BST_UNCHECKED);
    SelectById(hDlg, IDC_LAYOUTMODE, p->nLayoutMode);
    // If two rows carry the same id, the last one is selected.
    SelectById(hDlg, IDC_DUPLEX, p->nDuplex, true);
    CheckDlgButton(hDlg, IDC_MUSENTOJI, p->bMusenToji ? BST_CHECKED : BST_UNCHECKED);
    SelectBinding(hDlg, p);
    CheckDlgButton(hDlg, IDC_BINDING_MARGIN, p->bBinding ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(hDlg, IDC_ROTATE180, p->bRotate180 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(hDlg, IDC_STOPBLANKPAPER, p->bStopBlankPaper ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(hDlg, IDC_IMGSHIFT, p->bImgShift ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(hDlg, IDC_CHAPTERMODE, p->bChapterMode ? BST_CHECKED : BST_UNCHECKED);
    CHAR a[kChapterBytes + 1] = {};
    memcpy(a, p->szChapterPage, kChapterBytes);
    WCHAR w[kChapterBytes + 1] = {};
    // The zeroed 161-byte copy guarantees a terminator even when the field uses all 160 bytes, and
    // 160 bytes give at most 160 wide characters, so the result fits w.
    MultiByteToWideChar(CP_ACP, 0, a, -1, w, kChapterBytes + 1);
    w[kChapterBytes] = 0;
    SetDlgItemTextW(hDlg, IDC_CHAPTERPAGE, w);
}

// ---- derived values ------------------------------------------------------------

bool DriverBooklet(const OEMDEV *p)
{
    // A booklet on a model without the capability is not a driver booklet: SetPublicDuplex then
    // reports it as plain vertical duplex, and LayoutRefresh leaves the binding controls enabled.
    return p->nDuplex == OEMDEV_DUPLEX_BOOKLET && ReadCaps().driverBooklet;
}

// Recomputes the scale when automatic scaling is on. It has to run after the field that affects
// the fit has been written, since CalcFitPaperZoom works from the record; a result of zero or less
// keeps the old scale.
void FitZoom(OEMDEV *p)
{
    if (p->bScaleAuto != 1)
        return;
    int z = CalcFitPaperZoom(&PdModule()->Model, p);
    if (z > 0)
        p->nScale = (SHORT)z;
}

// The public duplex code from the print style; left alone for Excel while
// its job control is on.
void SetPublicDuplex(PAGECTX *pCtx, const OEMDEV *p)
{
    DEVMODEW *dm = GetPagePublicDM(pCtx);
    if (!dm)
        return;
    if (IsExcelProcess() && GetExcelJobCtrl(&PdModule()->Model, GetPagePrinter(pCtx)))
        return;
    Caps c = ReadCaps();
    // The order of the tests decides. Simplex wins over everything, then a booklet the driver does
    // not make itself, or adhesive binding on a model that has it, gives vertical. What reaches
    // the last test is two-sided print or a driver booklet, where the binding edge picks vertical
    // or horizontal. Any other nDuplex leaves dmDuplex as it was.
    if (p->nDuplex == OEMDEV_DUPLEX_SIMPLEX)
        dm->dmDuplex = DMDUP_SIMPLEX;
    else if ((p->nDuplex == OEMDEV_DUPLEX_BOOKLET && !c.driverBooklet) || (p->bMusenToji && c.adhesive))
        dm->dmDuplex = DMDUP_VERTICAL;
    else if (p->nDuplex == 2 || p->nDuplex == OEMDEV_DUPLEX_BOOKLET)
        dm->dmDuplex = IsLongEdgeBinding(Fs(), p->nOrientation, p) ? DMDUP_VERTICAL : DMDUP_HORIZONTAL;
}

// HandleChange calls this before the control is read, so the values handed over are those in force
// before the change. ClearPending withdraws the same seven entries; an entry added here must be
// added there too.
void SetPending(PAGECTX *pCtx, const OEMDEV *p)
{
    SetPaperViewPending(pCtx, PVPAP_BNUP, TRUE, p->bNup);
    SetPaperViewPending(pCtx, PVPAP_NNUP, TRUE, p->nNup);
    SetPaperViewPending(pCtx, PVPAP_PAGELAYOUT, TRUE, p->nPageLayout);
    SetPaperViewPending(pCtx, PVPAP_BLAYOUT, TRUE, p->bLayout);
    SetPaperViewPending(pCtx, PVPAP_LAYOUTMODE, TRUE, p->nLayoutMode);
    SetPaperViewPending(pCtx, PVPAP_DUPLEX, TRUE, p->nDuplex);
    SetPaperViewPending(pCtx, PVPAP_BINDING, TRUE, p->nBinding);
}

void ClearPending(PAGECTX *pCtx)
{
    static const int kPairs[] = {PVPAP_BNUP,       PVPAP_NNUP,   PVPAP_PAGELAYOUT, PVPAP_BLAYOUT,
                                 PVPAP_LAYOUTMODE, PVPAP_DUPLEX, PVPAP_BINDING};
    for (int pair : kPairs)
        SetPaperViewPending(pCtx, pair, FALSE, 0);
}

// ---- control handlers -----------------------------------------------------------

// Reads the control that changed into the record; false when it cannot be
// read (a list without a selection).
bool ReadChanged(HWND hDlg, LONG nId, OEMDEV *p)
{
    // The first switch handles the check boxes, which can be read in any state; the lists need a
    // chosen row and come after it. Anything other than BST_CHECKED, the indeterminate state
    // included, is stored as 0.
    auto checked = [&](LONG id) { return (BYTE)(IsDlgButtonChecked(hDlg, id) == BST_CHECKED ? 1 : 0); };
    const BYTE *row = NULL;
    switch (nId) {
    case IDC_PAGES_PER_SHEET_N:
        p->bNup = checked(nId);
        return true;
    case IDC_LAYOUT:
        p->bLayout = checked(nId);
        // The fit depends on the field just written, so the zoom is recalculated at once, before
        // the constraint check sees the record.
        FitZoom(p);
        return true;
    case IDC_ROTATE180:
        p->bRotate180 = checked(nId);
        return true;
    case IDC_STOPBLANKPAPER:
        p->bStopBlankPaper = checked(nId);
        return true;
    case IDC_CHAPTERMODE:
        p->bChapterMode = checked(nId);
        return true;
    case IDC_MUSENTOJI:
        p->bMusenToji = checked(nId);
        FitZoom(p);
        return true;
    case IDC_BINDING_MARGIN:
        p->bBinding = checked(nId);
        return true;
    case IDC_IMGSHIFT:
        p->bImgShift = checked(nId);
        return true;
    default:
        break;
    }
    row = SelectedRow(hDlg, nId);
    // No selection, or an id that is neither a box nor a list of this page, ends here with the
    // record unchanged.
    if (!row)
        return false;
    LONG id = RowId(row);
    switch (nId) {
    case IDC_NUP:
        p->nNup = (BYTE)id;
        // Poster ids 7, 8 and 9 give 2, 3 and 4 poster pages; every other id gives 1.
        // LayoutKillActive repeats the same formula, so a change has to be made in both places.
        p->byPosterPages = (BYTE)(id >= 7 && id <= 9 ? id - 5 : 1);
        AdjustNupLayout(p);
        return true;
    case IDC_LAYOUTMODE:
        p->nLayoutMode = (BYTE)id;
        return true;
    case IDC_DUPLEX:
        p->nDuplex = (BYTE)id;
        FitZoom(p);
        return true;
    case IDC_BINDING:
        p->nBinding = (BYTE)id;
        return true;
    default:
        return false;
    }
}

// The normalisers that follow an accepted change of a control.
void AfterChange(HWND hDlg, PAGECTX *pCtx, LONG nId, OEMDEV *p, const OEMDEV &before)
{
    const FEATURESET *fs = Fs();
    switch (nId) {
    case IDC_PAGES_PER_SHEET_N:
    case IDC_NUP:
        // The binding position is updated before the N-up layout, and the combination is adjusted
        // last. SetActiveSteps keeps the same order.
        UpdateBindingPos(pCtx);
        AdjustNupLayout(p);
        AdjustLayoutMode(fs, p);
        // The earlier value comes from the copy HandleChange took before reading the control,
        // because p already holds the poster. Choosing the same poster value again leaves the
        // remembered one alone.
        if (nId == IDC_NUP && p->bNup && p->nNup >= OEMDEV_NUP_POSTER_FIRST && p->nNup != before.nNup)
            if (LayoutState *st = StateOf(hDlg))
                st->nNupBeforePoster = before.nNup;
        break;
    case IDC_LAYOUT:
        AdjustLayoutMode(fs, p);
        break;
    case IDC_DUPLEX:
        UpdateBindingPos(pCtx);
        AdjustNupLayout(p);
        AdjustBookletOrder(p);
        AdjustLayoutMode(fs, p);
        SetPublicDuplex(pCtx, p);
        break;
    case IDC_BINDING:
        // Staple and punch positions are adjusted to the new binding edge, and the public duplex
        // code is derived anew because it depends on whether that edge is the long one.
        AdjustStaplePos(fs, p);
        AdjustPunchPos(fs, p);
        SetPublicDuplex(pCtx, p);
        break;
    case IDC_MUSENTOJI:
        UpdateBindingPos(pCtx);
        SetPublicDuplex(pCtx, p);
        break;
    default:
        break;
    }
}

// One control's change: written, checked against the rules (undone when
// they refuse), the sheet told when the record changed, the page refilled.
void HandleChange(HWND hDlg, PAGECTX *pCtx, LONG nId)
{
    OEMDEV *p = GetPageOEMDev(pCtx);
    DEVMODEW *dm = GetPagePublicDM(pCtx);
    if (!p)
        return;
    OEMDEV before;
    // The full copy serves three purposes: undoing a refused change, finding out whether anything
    // changed at all, and giving AfterChange the previous N-up value.
    memcpy(&before, p, sizeof before);
    short dmDuplexBefore = dm ? dm->dmDuplex : 0;
    SetPending(pCtx, p);
    bool read = ReadChanged(hDlg, nId, p);
    // The public duplex code is written before the check. That is why the undo below restores
    // dmDuplex as well as the private record.
    if (read && nId == IDC_DUPLEX)
        SetPublicDuplex(pCtx, p);
    // A control that could not be read counts as a conflict, and the check is not run for it.
    LONG r = read ? CheckPageConstraints(hDlg, nId) : CONSTR_RESULT_CONFLICT;
    if (IsConstraintUndone(r)) {
        memcpy(p, &before, sizeof before);
        if (dm)
            dm->dmDuplex = dmDuplexBefore;
    }
    // Cleared whether the change was kept or undone, so that the old values do not outlive this
    // one change.
    ClearPending(pCtx);
    DispHintControl(hDlg, pCtx, kPageId);
    // After an undo the record equals the copy and this block is skipped. The comparison covers
    // the whole record, so changes made during the check count as well as those from the control.
    if (memcmp(p, &before, sizeof before) != 0) {
        AfterChange(hDlg, pCtx, nId, p, before);
        if (nId == IDC_DUPLEX && DriverBooklet(p)) {
            Caps c = ReadCaps();
            // When a driver booklet is chosen on a model that prints both covers and the front
            // cover is on, the back cover takes the front cover's tray.
            if (c.fCover && c.bCover && p->bFrontCover)
                p->nBackCoverTray = p->nFrontCoverTray;
        }
        NotifyPageChanged(hDlg, &kLayoutPage, pCtx);
    }
    // The chapter pages are stored when the page is left; keep what is typed.
    WCHAR typed[kChapterBytes + 2] = {};
    GetDlgItemTextW(hDlg, IDC_CHAPTERPAGE, typed, kChapterBytes + 1);
    // The refill also runs after an undo, which puts the refused control back to the record's
    // value. It overwrites the chapter box from szChapterPage as well, so the typed text is read
    // before it and put back after it.
    FillAndSet(hDlg, pCtx);
    SetDlgItemTextW(hDlg, IDC_CHAPTERPAGE, typed);
    RefreshPage(hDlg, &kLayoutPage, pCtx);
    InvalidateRect(hDlg, NULL, FALSE);
}

// The chapter text as ANSI bytes (up to 260).
int ChapterTextA(HWND hDlg, CHAR *pszOut, int cbOut)
{
    WCHAR w[261] = {};
    GetDlgItemTextW(hDlg, IDC_CHAPTERPAGE, w, 261);
    // The count returned includes the terminator, so 0 stands for a failed conversion; that gives
    // an empty string and length 0, not a partial text.
    int n = WideCharToMultiByte(CP_ACP, 0, w, -1, pszOut, cbOut, NULL, NULL);
    if (n <= 0) {
        pszOut[0] = 0;
        return 0;
    }
    pszOut[cbOut - 1] = 0;
    return (int)strlen(pszOut);
}

// Typing into the chapter list: a text beyond 160 bytes is cut at 160, or at
// 159 when byte 159 starts a double-byte character.
void HandleChapterUpdate(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *p = GetPageOEMDev(pCtx);
    if (!p)
        return;
    CHAR a[261] = {};
    int len = ChapterTextA(hDlg, a, sizeof a);
    if (len > kChapterBytes) {
        int cut = kChapterBytes;
        // The walk has to start at the first byte, because a trail byte can have a value that also
        // looks like a lead byte. With 159 single bytes and then a double-byte character, i
        // reaches 159 on a lead byte and the cut is 159; with 158 single bytes before it, the pair
        // fills 158 and 159 and the cut stays 160.
        for (int i = 0; i < kChapterBytes;) {
            if (IsDBCSLeadByte((BYTE)a[i])) {
                if (i == kChapterBytes - 1) {
                    cut = kChapterBytes - 1;
                    break;
                }
                i += 2;
            } else {
                i++;
            }
        }
        a[cut] = 0;
        DWORD selStart = 0, selEnd = 0;
        // Setting the text resets the caret, so the selection is saved first and then limited to
        // the new length. Without this, typing at the limit would throw the caret to the start of
        // the box.
        SendDlgItemMessageW(hDlg, IDC_CHAPTERPAGE, EM_GETSEL, (WPARAM)&selStart, (LPARAM)&selEnd);
        WCHAR w[kChapterBytes + 1] = {};
        MultiByteToWideChar(CP_ACP, 0, a, -1, w, kChapterBytes + 1);
        w[kChapterBytes] = 0;
        SetDlgItemTextW(hDlg, IDC_CHAPTERPAGE, w);
        LRESULT n = SendDlgItemMessageW(hDlg, IDC_CHAPTERPAGE, WM_GETTEXTLENGTH, 0, 0);
        if ((LRESULT)selStart > n)
            selStart = (DWORD)n;
        if ((LRESULT)selEnd > n)
            selEnd = (DWORD)n;
        SendDlgItemMessageW(hDlg, IDC_CHAPTERPAGE, EM_SETSEL, selStart, selEnd);
    }
    // Typing only marks the page as changed; the text itself reaches the record in
    // LayoutKillActive or is replaced in HandleDefault.
    if (strncmp(a, p->szChapterPage, kChapterBytes) != 0)
        NotifyPageChanged(hDlg, &kLayoutPage, pCtx);
}

// The flag is set but not cleared here, so a single flag passed through a series of calls tells
// whether at least one field differed.
void CopyIfDiffers(BYTE *pLive, const BYTE *pDefault, size_t cb, bool &changed)
{
    if (memcmp(pLive, pDefault, cb) != 0) {
        memcpy(pLive, pDefault, cb);
        changed = true;
    }
}

// Default: the page's settings back to the defaults.
void HandleDefault(HWND hDlg, PAGECTX *pCtx)
{
    FocusDlgItem(hDlg, IDC_DEFAULT);
    OEMDEV *p = GetPageOEMDev(pCtx);
    const OEMDEV *d = GetDefaultOEMDev(pCtx);
    if (!p || !d)
        return;
    bool changed = false;
// Offset and size both come from the field name, so the live and the default value are taken from
// the same place in the two records.
#define PD_DEFAULT(f) CopyIfDiffers((BYTE *)p + offsetof(OEMDEV, f), (const BYTE *)d + offsetof(OEMDEV, f), sizeof(p->f), changed)
    PD_DEFAULT(bNup);
    PD_DEFAULT(nNup);
    PD_DEFAULT(byNupPages);
    PD_DEFAULT(byPosterPages);
    PD_DEFAULT(bLayout);
    PD_DEFAULT(nLayoutMode);
    PD_DEFAULT(nDuplex);
    PD_DEFAULT(bMusenToji);
    PD_DEFAULT(bBinding);
    // Has to be taken before the next line copies the default over nBinding, after which the two
    // would compare equal.
    bool bindingChanged = p->nBinding != d->nBinding;
    PD_DEFAULT(nBinding);
    PD_DEFAULT(bRotate180);
    PD_DEFAULT(bStopBlankPaper);
    PD_DEFAULT(bImgShift);
    PD_DEFAULT(byBindingUnit);
    PD_DEFAULT(byImageShiftUnit);
    PD_DEFAULT(byPBUnit);
    PD_DEFAULT(byTABImageShiftUnit);
    PD_DEFAULT(bChapterMode);
    PD_DEFAULT(bPosterBorder);
#undef PD_DEFAULT
    CHAR typed[261] = {};
    ChapterTextA(hDlg, typed, sizeof typed);
    // Both the box and the record are compared: typed text may not have been stored yet, in which
    // case the record can already match the default while the box does not.
    if (strncmp(typed, d->szChapterPage, kChapterBytes) != 0 ||
        memcmp(p->szChapterPage, d->szChapterPage, kChapterBytes) != 0) {
        memcpy(p->szChapterPage, d->szChapterPage, kChapterBytes);
        p->szChapterPage[kChapterBytes] = 0;
        changed = true;
    }
    // These two go back to the fixed values 1 and 0 and are not read from the default record. The
    // test comes before the assignments so that a difference still counts as a change.
    if (p->byBookletOrder != 1 || p->bNupBorder != 0)
        changed = true;
    p->byBookletOrder = 1;
    p->bNupBorder = 0;
    if (changed) {
        const FEATURESET *fs = Fs();
        AdjustLayoutMode(fs, p);
        AdjustNupLayout(p);
        // The binding position is converted only if the default moved it, and before the staple
        // and punch positions, which follow the binding edge.
        if (bindingChanged)
            ConvertBindingPos(fs, p);
        AdjustStaplePos(fs, p);
        AdjustPunchPos(fs, p);
        SetPublicDuplex(pCtx, p);
        // The 0 names no single control, since many fields changed together. The result is not
        // used: unlike in HandleChange, nothing is rolled back here.
        CheckPageConstraints(hDlg, 0);
        DispHintControl(hDlg, pCtx, kPageId);
        NotifyPageChanged(hDlg, &kLayoutPage, pCtx);
    }
    // Runs even when no field differed, so that the controls show the record again.
    FillAndSet(hDlg, pCtx);
    RefreshPage(hDlg, &kLayoutPage, pCtx);
    InvalidateRect(hDlg, NULL, FALSE);
}

// The set-active normalisation and refill.
void SetActiveSteps(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *p = GetPageOEMDev(pCtx);
    if (!p)
        return;
    const FEATURESET *fs = Fs();
    // The results are combined with |= and not ||, so every normaliser runs even after an earlier
    // one has reported a change.
    int changed = UpdateBindingPos(pCtx);
    changed |= AdjustNupLayout(p);
    changed |= AdjustBookletOrder(p);
    changed |= AdjustLayoutMode(fs, p);
    // Only changes made by the normalisers are reported; showing the page without them does not
    // mark the sheet as changed.
    if (changed)
        NotifyPageChanged(hDlg, &kLayoutPage, pCtx);
    FillAndSet(hDlg, pCtx);
    RefreshPage(hDlg, &kLayoutPage, pCtx);
}

void StyleButton(HWND hDlg, PAGECTX *pCtx)
{
    INT_PTR r = OpenStyleSettingDlg(hDlg, pCtx);
    // The dialog holds controls with this page's ids: the icons' places are
    // taken again.
    StoreStopIconRect(hDlg);
    OEMDEV *p = GetPageOEMDev(pCtx);
    if (r == 1 && p) {
        // SetActiveSteps reports only what the normalisers changed, not what the dialog itself
        // wrote. NotifyPageChanged is therefore called below without a condition.
        SetActiveSteps(hDlg, pCtx);
        UpdateBindingPos(pCtx);
        FillAndSet(hDlg, pCtx);
        NotifyPageChanged(hDlg, &kLayoutPage, pCtx);
        RefreshPage(hDlg, &kLayoutPage, pCtx);
    } else if (p) {
        // After any other result just the N-up selection is set again from the record and the
        // rules are checked; the remaining lists are not refilled.
        SelectNup(hDlg, pCtx, p);
        CheckPageConstraints(hDlg, 0);
    }
    InvalidateRect(hDlg, NULL, FALSE);
}

BOOL LayoutCommand(HWND hDlg, PAGECTX *pCtx, WPARAM wParam)
{
    LONG id = LOWORD(wParam);
    UINT code = HIWORD(wParam);
    // CBN_SELENDOK means the choice was accepted, so moving through an open list and then
    // cancelling it does not touch the record.
    if (code == CBN_SELENDOK && (id == IDC_NUP || id == IDC_LAYOUTMODE || id == IDC_DUPLEX || id == IDC_BINDING)) {
        HandleChange(hDlg, pCtx, id);
        return TRUE;
    }
    if (code == EN_UPDATE && id == IDC_CHAPTERPAGE) {
        HandleChapterUpdate(hDlg, pCtx);
        return TRUE;
    }
    if (code != BN_CLICKED)
        return FALSE;
    // The margin, shift, booklet and print-position buttons are not handled here. They end in the
    // default case with FALSE, as their dialogs are opened through kLayoutCtrls.
    switch (id) {
    case IDC_PAGES_PER_SHEET_N:
    case IDC_LAYOUT:
    case IDC_ROTATE180:
    case IDC_STOPBLANKPAPER:
    case IDC_CHAPTERMODE:
    case IDC_MUSENTOJI:
    case IDC_BINDING_MARGIN:
    case IDC_IMGSHIFT:
        HandleChange(hDlg, pCtx, id);
        return TRUE;
    case IDC_STYLE_SETTING:
        StyleButton(hDlg, pCtx);
        return TRUE;
    case IDC_DEFAULT:
        HandleDefault(hDlg, pCtx);
        return TRUE;
    default:
        return FALSE;
    }
}

// ---- page steps -----------------------------------------------------------------

void LayoutInit(HWND hDlg, PAGECTX *pCtx)
{
    // Controls of missing capabilities are hidden, and that state is used later: EnableIfShown
    // keeps them disabled, while ListReadable and the shown test in LayoutKillActive skip them so
    // that their fields keep their values.
    Caps c = ReadCaps();
    auto hide = [&](std::initializer_list<int> ids) {
        for (int id : ids)
            ShowDlgItem(hDlg, id, FALSE);
    };
    if (!c.engine2in1)
        hide({IDC_LAYOUTMODE_ICON, IDC_LAYOUT, IDC_LAYOUTMODE});
    if (!c.chapter)
        hide({IDC_CHAPTERMODE, IDC_CHAPTERPAGE, IDC_CHAPTERPAGE_LABEL, IDC_CHAPTERMODE_ICON});
    if (!c.adhesive)
        hide({IDC_MUSENTOJI, IDC_MUSENTOJI_ICON});
    if (!c.driverBooklet)
        hide({IDC_BOOKLET_SETTING});
    if (!c.bindShift)
        hide({IDC_BINDING_MARGIN, IDC_MARGIN_SETTING, IDC_BINDING_MARGIN_ICON});
    if (!c.imgShift)
        hide({IDC_IMGSHIFT, IDC_SHIFT_SETTING, IDC_IMGSHIFT_ICON});
    if (!c.printPos)
        hide({IDC_PRINT_POSITION_SETTING});
    // The lists and boxes are filled by the engine's fill (FillAndSet).
}

// The style bit is read in place of IsWindowVisible, because the latter also depends on the parent
// windows and would answer no while the page itself is hidden. A control without the bit is
// disabled whatever bEnable says.
void EnableIfShown(HWND hDlg, int nId, BOOL bEnable)
{
    HWND h = GetDlgItem(hDlg, nId);
    if (h)
        EnableWindow(h, bEnable && (GetWindowLongW(h, GWL_STYLE) & WS_VISIBLE));
}

void LayoutRefresh(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *p = GetPageOEMDev(pCtx);
    if (!p)
        return;
    EnableIfShown(hDlg, IDC_STYLE_SETTING, p->bNup != 0);
    EnableIfShown(hDlg, IDC_NUP, p->bNup != 0);
    bool booklet = DriverBooklet(p);
    if (booklet) {
        // A driver booklet does not take a binding margin, so a margin still switched on is
        // cleared in the box and in the record alike. Refreshing can therefore change the record.
        if (ReadCaps().bindShift && p->bBinding) {
            CheckDlgButton(hDlg, IDC_BINDING_MARGIN, BST_UNCHECKED);
            p->bBinding = 0;
        }
        for (int id : {IDC_BINDING_MARGIN, IDC_BINDING, IDC_MARGIN_SETTING, IDC_BINDING_LABEL})
            EnableIfShown(hDlg, id, FALSE);
        EnableIfShown(hDlg, IDC_BOOKLET_SETTING, TRUE);
    } else {
        // The margin button is enabled here with the rest of the group, but the later line for
        // IDC_MARGIN_SETTING has the last word: it stays enabled only with bBinding on and no
        // driver booklet.
        for (int id : {IDC_BINDING_MARGIN, IDC_BINDING, IDC_MARGIN_SETTING, IDC_BINDING_LABEL})
            EnableIfShown(hDlg, id, TRUE);
        EnableIfShown(hDlg, IDC_BOOKLET_SETTING, FALSE);
        // An undetermined sheet direction leaves the binding list empty.
        HWND hb = GetDlgItem(hDlg, IDC_BINDING);
        if (hb && SendMessageW(hb, CB_GETCOUNT, 0, 0) <= 0)
            EnableWindow(hb, FALSE);
    }
    EnableIfShown(hDlg, IDC_LAYOUTMODE, p->bLayout != 0);
    EnableIfShown(hDlg, IDC_MARGIN_SETTING, p->bBinding && !booklet);
    EnableIfShown(hDlg, IDC_SHIFT_SETTING, p->bImgShift != 0);
    EnableIfShown(hDlg, IDC_CHAPTERPAGE, p->bChapterMode != 0);
    EnableIfShown(hDlg, IDC_CHAPTERPAGE_LABEL, p->bChapterMode != 0);
    EnableDevWebPageButton(hDlg, pCtx);
}

// A list that can be read must have a selection; a hidden, disabled or
// empty list keeps its field.
bool ListReadable(HWND hDlg, LONG nId)
{
    HWND h = GetDlgItem(hDlg, nId);
    // The enabled test matters for lists that LayoutRefresh switches off: with N-up unticked, nNup
    // keeps its value when the page is left, and with a driver booklet so does nBinding.
    return h && (GetWindowLongW(h, GWL_STYLE) & WS_VISIBLE) && IsWindowEnabled(h) &&
           SendMessageW(h, CB_GETCOUNT, 0, 0) > 0;
}

BOOL CheckChapterPages(HWND hDlg, OEMDEV *p)
{
    WCHAR w[PAGELIST_TEXT_CCH + 2] = {};
    GetDlgItemTextW(hDlg, IDC_CHAPTERPAGE, w, PAGELIST_TEXT_CCH + 1);
    if (!w[0]) {
        MyMessageBox(hDlg, 1, 3, 120, MB_ICONWARNING, 0, 0);
        return FALSE;
    }
    // The limits are passed through variables outside this function, so they are set right before
    // each call: page numbers up to 9999 and a total of 30.
    PageListMaxPage = 9999;
    PageListMaxTotal = 30;
    LPWSTR overlap = NULL;
    LONG r = NormalizePageListText(w, &overlap);
    // Row 0 means the text is accepted, as for any result not mapped below. The test for row 232
    // spans a range of codes, so it depends on PAGELIST_ZERO to PAGELIST_HYPHEN staying
    // consecutive.
    int row = 0;
    if (r == PAGELIST_OVERLAP)
        row = 230;
    else if (r == PAGELIST_TOOLARGE)
        row = 231;
    else if (r >= PAGELIST_ZERO && r <= PAGELIST_HYPHEN)
        row = 232;
    else if (r == PAGELIST_TOTAL)
        row = 234;
    if (row == 230)
        MyMessageBoxStr(hDlg, 1, row, 0, MB_ICONWARNING, overlap ? overlap : WSTR(""), NULL);
    else if (row)
        MyMessageBox(hDlg, 1, row, 0, MB_ICONWARNING, 0, 0);
    // The overlap text belongs to this function after the call. It is freed after the message that
    // shows it and before either return.
    if (overlap)
        GlobalFree(overlap);
    if (row)
        return FALSE;
    // The normalised text goes back into the box because LayoutKillActive reads the box again to
    // fill the record.
    SetDlgItemTextW(hDlg, IDC_CHAPTERPAGE, w);
    (void)p;
    return TRUE;
}

BOOL LayoutKillActive(HWND hDlg, PAGECTX *pCtx, LONG *pnFail)
{
    OEMDEV *p = GetPageOEMDev(pCtx);
    if (!p)
        return TRUE;
    auto checked = [&](LONG id) { return (BYTE)(IsDlgButtonChecked(hDlg, id) == BST_CHECKED ? 1 : 0); };
    auto shown = [&](LONG id) {
        HWND h = GetDlgItem(hDlg, id);
        return h && (GetWindowLongW(h, GWL_STYLE) & WS_VISIBLE);
    };
    // Names the control that stopped the page from being left; the FALSE it returns is passed on
    // as the result of LayoutKillActive.
    auto fail = [&](LONG id) {
        *pnFail = id;
        return FALSE;
    };
    p->bNup = checked(IDC_PAGES_PER_SHEET_N);
    // Hidden, disabled and empty lists are skipped and keep their fields. A list that can be read
    // but has no selection is an error, except the binding list when the print style is booklet.
    if (ListReadable(hDlg, IDC_NUP)) {
        const BYTE *r = SelectedRow(hDlg, IDC_NUP);
        if (!r)
            return fail(IDC_NUP);
        LONG id = RowId(r);
        p->nNup = (BYTE)id;
        p->byPosterPages = (BYTE)(id >= 7 && id <= 9 ? id - 5 : 1);
    }
    if (shown(IDC_LAYOUT)) {
        p->bLayout = checked(IDC_LAYOUT);
        FitZoom(p);
    }
    if (ListReadable(hDlg, IDC_LAYOUTMODE)) {
        const BYTE *r = SelectedRow(hDlg, IDC_LAYOUTMODE);
        if (!r)
            return fail(IDC_LAYOUTMODE);
        p->nLayoutMode = (BYTE)RowId(r);
    }
    if (ListReadable(hDlg, IDC_DUPLEX)) {
        const BYTE *r = SelectedRow(hDlg, IDC_DUPLEX);
        if (!r)
            return fail(IDC_DUPLEX);
        p->nDuplex = (BYTE)RowId(r);
        SetPublicDuplex(pCtx, p);
        FitZoom(p);
    }
    if (ListReadable(hDlg, IDC_BINDING)) {
        const BYTE *r = SelectedRow(hDlg, IDC_BINDING);
        // Depends on nDuplex having been read just above: for a booklet a missing binding choice
        // is accepted and nBinding stays as it is.
        if (!r && p->nDuplex != OEMDEV_DUPLEX_BOOKLET)
            return fail(IDC_BINDING);
        if (r)
            p->nBinding = (BYTE)RowId(r);
    }
    if (shown(IDC_BINDING_MARGIN))
        p->bBinding = checked(IDC_BINDING_MARGIN);
    p->bRotate180 = checked(IDC_ROTATE180);
    p->bStopBlankPaper = checked(IDC_STOPBLANKPAPER);
    if (shown(IDC_CHAPTERMODE))
        p->bChapterMode = checked(IDC_CHAPTERMODE);
    if (shown(IDC_IMGSHIFT))
        p->bImgShift = checked(IDC_IMGSHIFT);
    // The page list is checked only while chapter mode is on and the box is shown. This has to
    // follow the reading of bChapterMode, so that the current state of the tick box decides.
    if (p->bChapterMode == 1 && shown(IDC_CHAPTERPAGE) && !CheckChapterPages(hDlg, p))
        return fail(IDC_CHAPTERPAGE);

    CHAR a[261] = {};
    ChapterTextA(hDlg, a, sizeof a);
    // The field is cleared first so that no bytes of a longer earlier text remain behind the new
    // one; HandleDefault compares all 160 bytes, not just the text. The copy stops at 160, which
    // leaves the terminator in place.
    memset(p->szChapterPage, 0, sizeof p->szChapterPage);
    memcpy(p->szChapterPage, a, strnlen(a, kChapterBytes));
    // The forms the spooler reads.
    p->bNupBorder = 0;
    p->byNupPages = 1;
    p->byBookletOrder = 1;
    p->bPosterBorder = 0;
    // The three cases below run from weak to strong. Plain N-up takes the user's border choice, a
    // driver booklet then replaces border and order with its own, and a poster comes last. A
    // poster with nPosterMarginLine set ends with bPosterBorder 1 and bNupBorder 2.
    bool poster = p->nNup >= OEMDEV_NUP_POSTER_FIRST && p->nNup <= 9;
    if (p->bNup && !poster)
        p->bNupBorder = p->bNupBorder_ui ? 1 : 0;
    if (DriverBooklet(p)) {
        p->byNupPages = 0;
        p->byBookletOrder = p->nBookletOrder;
        p->bNupBorder = p->bBookletBorder ? 1 : 0;
    }
    if (p->bNup && poster) {
        p->bPosterBorder = p->nPosterMarginLine ? 1 : 0;
        p->bNupBorder = p->nPosterMarginLine ? 2 : 0;
    }
    return TRUE;
}

// ---- pictures of the owner-drawn lists --------------------------------------------

// The item's text (empty for the selection field without a selection).
void ComboItemText(const DRAWITEMSTRUCT *pdis, WCHAR *text)
{
    text[0] = 0;
    // CB_GETLBTEXT takes no buffer size, so the length is asked for first. An item text that would
    // not fit is left out and the text stays empty.
    if (pdis->itemID != (UINT)-1 && SendMessageW(pdis->hwndItem, CB_GETLBTEXTLEN, pdis->itemID, 0) < CTRLTEXT_CCH)
        SendMessageW(pdis->hwndItem, CB_GETLBTEXT, pdis->itemID, (LPARAM)text);
}

// The picture of a print-style item: the output strip of the printed
// sheet's direction, one row per kind.
UINT DuplexPicture(const PAGECTX *pCtx, const OEMDEV *p, const BYTE *pRow, int *pRowNo)
{
    // Example: a driver booklet on a portrait sheet without N-up turns 1 into 2 and uses strip
    // 449, while the same booklet with nNup 1 keeps direction 1 and uses strip 451. The caller
    // takes the next number as the mask.
    int sheet = SheetOrientation(p);
    // A driver booklet folds the sheet once more, unless 2-up or 6-up has
    // turned the pages on it already.
    if (DriverBooklet(p) && !(p->bNup && (p->nNup == 1 || p->nNup == 3)))
        sheet = sheet == 1 ? 2 : 1;
    const LONG id = RowId(pRow);
    // Rows of the strip: 0 for simplex and other ids, 1 for id 2, 3 for booklet, and 2 for a
    // booklet whose option is marked.
    if (id == OEMDEV_DUPLEX_BOOKLET)
        *pRowNo = IsSheetOptionKeyMarked(pCtx, "DoubleSides", "Booklet") ? 2 : 3;
    else
        *pRowNo = id == 2 ? 1 : 0;
    return sheet == 2 ? 449 : 451;
}

// The picture of a combination item by its id and the sheet's direction.
UINT CombinationPicture(const OEMDEV *p, const BYTE *pRow, UINT *pMask)
{
    const bool portrait = SheetOrientation(p) == 1;
    UINT img;
    // For most ids the mask is the picture's number plus one, so id 1 in portrait gives 973 and
    // 974. Id 4 and the default set their masks themselves and return early, because their numbers
    // do not follow that pattern.
    switch (RowId(pRow)) {
    case 0: img = portrait ? 965 : 963; break;
    case 1: img = portrait ? 973 : 967; break;
    case 2: img = 969; break;
    case 3: img = 971; break;
    case 4: *pMask = 977; return 978;
    case 5: img = 975; break;
    default: *pMask = 180; return 178;
    }
    *pMask = img + 1;
    return img;
}

// The row of the binding-edge strip for an item's binding code.
int BindingPictureRow(const OEMDEV *p, LONG code)
{
    const FEATURESET *fs = Fs();
    const bool landscape = SheetOrientation(p) == 2;
    // An automatic edge is first resolved to a concrete code from the output paper and the sheet's
    // direction; the switch below then treats it like one chosen by the user.
    if (code == OEMDEV_BIND_AUTO) {
        LONG paper = GetOutPaperId(fs, p->nPaperSize, p->nOutPaperSize);
        code = GetAutoBindingEdge(fs, paper, SheetOrientation(p), p);
    }
    // Codes 10 and 11 follow the page's own direction on the sheet.
    const bool turned = IsNupTurned(p) != 0;
    // True when exactly one of the two holds, landscape orientation or turned by N-up. A portrait
    // page that N-up turns counts as landscape, so code 10 gives row 4 for it and row 0 when it is
    // not turned.
    const bool pageLand = (p->nOrientation == 2 && !turned) || (p->nOrientation == 1 && turned);
    switch (code) {
    case 0: return 0;
    case 1: return 1;
    case 2: return 4;
    case 3: return 5;
    case 4: return 6;
    case 5: return 7;
    case 6: return 2;
    case 7: return 3;
    case 10: return pageLand ? 4 : 0;
    case 11: return pageLand ? 6 : 2;
    // Codes 15 to 17 depend on the direction of the sheet, not of the page: 15 is row 6 on a
    // landscape sheet and row 0 otherwise.
    case 15: return landscape ? 6 : 0;
    case 16: return landscape ? 7 : 1;
    case 17: return landscape ? 4 : 2;
    default: return 0;
    }
}

// Print style, combination and binding edge: a 32 x 32 picture and the
// item's text.
BOOL DrawPictureItem(PAGECTX *pCtx, const DRAWITEMSTRUCT *pdis)
{
    const OEMDEV *p = GetPageOEMDev(pCtx);
    if (pdis->itemID == (UINT)-1 || !p) {
        DrawItemBackground(pdis);
        if (pdis->itemState & ODS_FOCUS)
            DrawItemFocusRect(pdis);
        return TRUE;
    }
    // A focus-only action skips the repaint, so the picture and text are not drawn again just
    // because the focus moved.
    if (pdis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
        DrawItemBackground(pdis);
        const BYTE *row = ItemRow(pdis->hwndItem, pdis->itemID);
        WCHAR text[CTRLTEXT_CCH + 1];
        ComboItemText(pdis, text);
        if (row) {
            UINT img = 0, mask = 0, ovl = 0, ovlMask = 0;
            int n = 0;
            if (pdis->CtlID == (UINT)IDC_DUPLEX) {
                img = DuplexPicture(pCtx, p, row, &n);
                mask = img + 1;
            } else if (pdis->CtlID == (UINT)IDC_LAYOUTMODE) {
                img = CombinationPicture(p, row, &mask);
            } else {
                // The binding list uses one strip when nDuplex is 1 and another for every other
                // style, so its pictures depend on the print style as well as on the item.
                img = p->nDuplex == 1 ? 6069 : 6071;
                mask = img + 1;
                n = BindingPictureRow(p, RowId(row));
                char key[33] = {};
                memcpy(key, row + offsetof(OPTIONITEM, szKeyword), 32);
                if (IsSheetOptionKeyMarked(pCtx, "BindingEdge", key))
                    ovl = 779, ovlMask = 780;
            }
            DrawItemIconOverlayText(pdis, img, mask, n, text, ovl, ovlMask);
        } else {
            DrawItemSysIconText(pdis, 0, text);
        }
    }
    // Comes last because the background and picture would cover the rectangle. After a full
    // repaint it is drawn again only if the list itself has the focus.
    if ((pdis->itemAction & ODA_FOCUS) || ((pdis->itemState & ODS_FOCUS) && GetFocus() == pdis->hwndItem))
        DrawItemFocusRect(pdis);
    return TRUE;
}

BOOL LayoutDrawItem(HWND hDlg, PAGECTX *pCtx, const DRAWITEMSTRUCT *pdis)
{
    if (pdis->CtlType != ODT_COMBOBOX)
        return FALSE;
    if (pdis->CtlID == (UINT)IDC_DUPLEX || pdis->CtlID == (UINT)IDC_LAYOUTMODE || pdis->CtlID == (UINT)IDC_BINDING)
        return DrawPictureItem(pCtx, pdis);
    // Combo boxes other than the four handled here are answered with FALSE, which leaves their
    // drawing to the caller.
    if (pdis->CtlID != (UINT)IDC_NUP)
        return FALSE;
    // The item's text first; the N-up painter draws its picture over it.
    BOOL sel = (pdis->itemState & ODS_SELECTED) != 0;
    FillRect(pdis->hDC, &pdis->rcItem, GetSysColorBrush(sel ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    WCHAR text[CTRLTEXT_CCH + 1];
    ComboItemText(pdis, text);
    DrawItemSysIconText(pdis, 0, text);
    DrawNupComboItem(hDlg, pdis);
    if (pdis->itemState & ODS_FOCUS)
        DrawFocusRect(pdis->hDC, &pdis->rcItem);
    return TRUE;
}

void LayoutClipTest(HWND hDlg, DWORD dwMode)
{
    static const struct {
        LONG id;
        int kind;
    } kTexts[] = {{IDC_FAVOURITE_SETTINGS_GROUP, CLIPKIND_STATIC}, {IDC_EASYSETSAVE, CLIPKIND_BUTTON},
                  {IDC_EASYSETEDIT, CLIPKIND_BUTTON}, {IDC_PAGES_PER_SHEET_N, CLIPKIND_CHECK},
                  {IDC_STYLE_SETTING, CLIPKIND_BUTTON}, {IDC_LAYOUT, CLIPKIND_CHECK}, {IDC_ROTATE180, CLIPKIND_CHECK},
                  {IDC_STOPBLANKPAPER, CLIPKIND_CHECK}, {IDC_CHAPTERMODE, CLIPKIND_CHECK},
                  {IDC_CHAPTERPAGE_LABEL, CLIPKIND_STATIC}, {IDC_DUPLEX_LABEL, CLIPKIND_STATIC},
                  {IDC_BINDING_LABEL, CLIPKIND_STATIC}, {IDC_BINDING_MARGIN, CLIPKIND_CHECK},
                  {IDC_IMGSHIFT, CLIPKIND_CHECK}, {IDC_DEFAULT, CLIPKIND_BUTTON}, {IDC_VIEWTOGGLE, CLIPKIND_BUTTON},
                  {IDC_WEBBUTTON, CLIPKIND_BUTTON}};
    for (const auto &t : kTexts)
        ClipTestCtrlText(hDlg, t.id, t.kind, NULL, dwMode);
    // The low word is the average character width in pixels. Each list gets the 32 pixels of the
    // picture plus one character width: at a width of 8 that is 40, and 42 for the EasySet list,
    // whose width is first rounded down to an even number.
    LONG du = LOWORD(GetDialogBaseUnits());
    ClipTestComboItems(hDlg, IDC_EASYSETLIST, WSTR("EasySet Combo"), (du / 2) * 2 + 34, dwMode);
    ClipTestComboItems(hDlg, IDC_NUP, WSTR("Nup Combo"), du + 32, dwMode);
    ClipTestComboItems(hDlg, IDC_LAYOUTMODE, WSTR("Combination Combo"), du + 32, dwMode);
    ClipTestComboItems(hDlg, IDC_DUPLEX, WSTR("DoubleSides Combo"), du + 32, dwMode);
    ClipTestComboItems(hDlg, IDC_BINDING, WSTR("BindingEdge Combo"), du + 32, dwMode);
}

}  // namespace

// -1 stands for both no remembered value and no stored state. The state is looked up without
// StateOf, so asking does not create it.
LONG GetNupBeforePoster(HWND hLayoutPage)
{
    const LayoutState *st = GetDlgState<LayoutState>(hLayoutPage);
    return st ? st->nNupBeforePoster : -1;
}

void ClearNupBeforePoster(HWND hLayoutPage)
{
    if (LayoutState *st = GetDlgState<LayoutState>(hLayoutPage))
        st->nNupBeforePoster = -1;
}

// Every message goes to the page skeleton with kLayoutPage, whose function pointers lead back into
// the handlers above.
INT_PTR CALLBACK Prc_DocPaper2Proc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return RunPageProc(&kLayoutPage, hDlg, uMsg, wParam, lParam);
}
