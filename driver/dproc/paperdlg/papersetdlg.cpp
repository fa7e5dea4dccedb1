// The Paper Setting dialog: tray by tray, the paper the document expects in
// each input tray (media type, basis weight, paper colour, pre-punched),
// with what the printer reports for its trays above, and the copy of the
// reported values into the document's entries.
#include "pdbase.h"
#include "paperdlg/paperdlg.h"
#include "paperdlg/mediatypelist.h"
#include "pageframe/pageskel.h"
#include "pageframe/dispstr.h"
#include "pageframe/hints.h"
#include "constraints/constrcheck.h"
#include "model/uimodel.h"
#include "feature/featureset.h"
#include "sheet/trayrules.h"
#include "drawitem.h"
#include "res/pdresid.h"
#include "pdmodule.h"
#include "pdtext.h"
#include <commctrl.h>
#include <initializer_list>
#include <string.h>

namespace {

// Runs a modal dialog in which the user picks an input tray row and edits the media type, weight,
// colour and pre-punched values stored for it. Init builds the tray list from the feature set,
// points the document's source at the chosen tray and fills the combos; after that, list
// notifications reach OnTrayChanged and combo choices reach OnSetting, and both try a value, run
// the constraint check and take it back when refused. Row n, the n-th non-automatic tray and entry
// n of PTInfoEach stand for the same tray throughout. The state in g ties the handlers together,
// and closing the window restores the source and media type that ChooseTray saved.
enum : LONG { kPaperSourceId = IDC_DEFAULTSOURCE };

// Pairs of control id and help id, ended by a pair of zeros.
const DWORD kHelpIds[] = {IDC_MEDIA_TYPE_INFO, 1510, IDC_TRAY_LIST, 1510, IDC_TRAY_SETTINGS_GROUP, 1520, IDC_TRAY_SETTINGS_LIST, 1520, IDC_PAPER_SELECT_LABEL, 1530, IDC_PAPER_SELECT, 1530, IDC_BASIC_WEIGHT, 1570,
                          IDC_BASIC_WEIGHT_COMBO, 1570, IDC_PAPER_COLOR, 1535, IDC_PAPER_COLOR_COMBO, 1535, IDC_MEDIA_OPENING_LABEL, 1540, IDC_MEDIA_OPENING, 1540, IDC_COPY_THE_REPORTED_VALUES, 1550,
                          IDC_SEPARATOR, (DWORD)-1, IDC_DEFAULT, 9510, 0, 0};
// Ends at the zero. The two list views are left out of it.
const LONG kReadOnly[] = {IDC_TRAY_SETTINGS_GROUP, IDC_PAPER_SELECT_LABEL, IDC_PAPER_SELECT, IDC_BASIC_WEIGHT, IDC_BASIC_WEIGHT_COMBO, IDC_PAPER_COLOR, IDC_PAPER_COLOR_COMBO, IDC_MEDIA_OPENING_LABEL, IDC_MEDIA_OPENING, IDC_COPY_THE_REPORTED_VALUES, IDC_MEDIA_TYPE_INFO, 0};
const PAGECTRL kNoCtrls[] = {{}};

// Declared ahead because RefreshSettings needs its address, while its definition names handlers
// that come later.
extern const PAGEDEF kDialog;

// The dialog's state; one Paper Setting dialog is open at a time on the
// sheet's thread.
struct State {
    SHORT nSavedSource = 0, nSavedMediaType = 0; // put back when the dialog closes
    int nCurrent = 0;                            // the tray row the combos show
    // Set by a key press in the tray list when the key is Up; the next row change consumes it and
    // is not counted in nRepeat.
    BOOL bUpKey = FALSE;
    // Row changes counted since the last key press or accepted change; the second one is put back
    // without a constraint check.
    int nRepeat = 0;
    // While set, RefreshSettings keeps the four labels and combos disabled; the next counted-in
    // row change clears it.
    BOOL bMediaLock = FALSE; // a tray change was answered with a reset
    int nColumns = 0;        // of the information list
    // Stays at or below OEMDEV_TRAYS, so a row below it is a valid index into PTInfoEach.
    int nTrays = 0;          // rows of the tray list
} g;

const FEATURESET *Fs()
{
    return PdModule()->Model.pFeatureSet;
}

// The n-th input tray that is not the automatic one; null past the last.
const INTRAYITEM *NonAutoTray(int n)
{
    // The tray array ends at an empty keyword. The automatic tray uses up no number wherever it
    // stands: with automatic, T1, T2 in the array, n = 0 gives T1, n = 1 gives T2 and n = 2 gives
    // null.
    const FEATURESET *fs = Fs();
    const LONG autoId = GetAutoTrayId();
    for (const INTRAYITEM *t = fs ? fs->pInTray : NULL; t && t->szKeyword[0]; t++) {
        if (t->nId == autoId)
            continue;
        if (n-- == 0)
            return t;
    }
    return NULL;
}

const OPTROW240 *SettingRows(int s)
{
    const FEATURESET *fs = Fs();
    if (!fs)
        return NULL;
    switch (s) {
    case MEDIASET_TYPE: return fs->pMediaType;
    case MEDIASET_WEIGHT: return fs->pMediaWeight;
    case MEDIASET_COLOR: return fs->pMediaColor;
    default: return fs->pMediaPrePunched;
    }
}

void SettingName(int s, LONG v, WCHAR *out)
{
    out[0] = 0;
    for (const OPTROW240 *r = SettingRows(s); r && r->szKeyword[0]; r++) {
        // The id is narrowed the way the entry stores it, or it would not match: a pre-punched id
        // with low byte 0xFF compares as 255, while a 16-bit id of 0xFFFF compares as -1. A value
        // that no row has leaves the name empty.
        LONG id = s == MEDIASET_HOLE ? (LONG)(BYTE)r->nId : (LONG)(SHORT)r->nId;
        if (id == v) {
            PdCopyText(out, 33, r->szName, 32);
            return;
        }
    }
}

HWND Trays(HWND hDlg)
{
    return GetDlgItem(hDlg, IDC_TRAY_SETTINGS_LIST);
}

int SelectedRow(HWND hDlg)
{
    // Answers -1 when no row is selected, so callers check the range before using it as an index.
    return (int)SendMessageW(Trays(hDlg), LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED);
}

// Changing the selection makes the list send LVN_ITEMCHANGED before this returns, so OnTrayChanged
// runs inside the call. Callers set g.nCurrent to the row first; the nested call then finds no
// change of tray and only refreshes the controls.
void SelectRow(HWND hDlg, int n)
{
    LVITEMW it = {};
    it.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    it.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(Trays(hDlg), LVM_SETITEMSTATE, (WPARAM)n, (LPARAM)&it);
    SendMessageW(Trays(hDlg), LVM_ENSUREVISIBLE, (WPARAM)n, FALSE);
}

// The sub-items of a tray row: the names of its entry's settings.
void RewriteRow(HWND hDlg, const OEMDEV *o, int n)
{
    if (n < 0 || n >= g.nTrays)
        return;
    // Sub-items are numbered over the shown settings only, in step with the columns BuildTrayList
    // inserts. With the weight hidden, type is 1, colour 2 and pre-punched 3.
    int col = 1;
    for (int s = 0; s < MEDIASET_COUNT; s++) {
        if (!IsMediaSettingShown(g_MediaColumnKeys[g_MediaSettings[s].nColumn]))
            continue;
        WCHAR name[33];
        SettingName(s, GetMediaSetting(&o->PTInfoEach[n], s), name);
        LVITEMW it = {};
        it.iSubItem = col++;
        it.pszText = name;
        SendMessageW(Trays(hDlg), LVM_SETITEMTEXTW, (WPARAM)n, (LPARAM)&it);
    }
}

// The tray column at least as wide as its widest name needs: a row draws
// its name 20 pixels into the label (after the warning's place) and it must
// end clear of the next column.
void WidenTrayColumn(HWND h)
{
    const int rows = (int)SendMessageW(h, LVM_GETITEMCOUNT, 0, 0);
    RECT bounds = {}, label = {};
    // LVM_GETITEMRECT reads the wanted part of the item from the left member and then overwrites
    // the rectangle. Row 0 is measured, which is why an empty list returns early.
    bounds.left = LVIR_BOUNDS;
    label.left = LVIR_LABEL;
    if (rows <= 0 || !SendMessageW(h, LVM_GETITEMRECT, 0, (LPARAM)&bounds) ||
        !SendMessageW(h, LVM_GETITEMRECT, 0, (LPARAM)&label))
        return;
    int widest = 0;
    for (int i = 0; i < rows; i++) {
        WCHAR text[261] = {};
        LVITEMW it = {};
        it.pszText = text;
        it.cchTextMax = 260;
        SendMessageW(h, LVM_GETITEMTEXTW, (WPARAM)i, (LPARAM)&it);
        const int w = (int)SendMessageW(h, LVM_GETSTRINGWIDTHW, 0, (LPARAM)text);
        if (w > widest)
            widest = w;
    }
    // With the label starting 18 pixels into the row and a widest name of 90, the need is 18 + 20
    // + 90 + 6 = 134. A column of 120 grows to 134; one of 150 stays, as the column is only
    // widened.
    const int need = (int)(label.left - bounds.left) + 20 + widest + 6;
    if (need > (int)SendMessageW(h, LVM_GETCOLUMNWIDTH, 0, 0))
        SendMessageW(h, LVM_SETCOLUMNWIDTH, 0, need);
}

// Inserts the columns, the warning image and the rows in one go with redrawing switched off.
// ChooseTray relies on the row count left in g.nTrays, so this has to run before it.
void BuildTrayList(HWND hDlg, const OEMDEV *o)
{
    HWND h = Trays(hDlg);
    HWND hHeader = (HWND)SendMessageW(h, LVM_GETHEADER, 0, 0);
    if (hHeader)
        SetWindowLongPtrW(hHeader, GWL_STYLE, GetWindowLongPtrW(hHeader, GWL_STYLE) & ~(LONG_PTR)HDS_BUTTONS);
    SendMessageW(h, WM_SETREDRAW, FALSE, 0);
    RECT rc = {};
    GetWindowRect(h, &rc);
    const float width = (float)(rc.right - rc.left);
    // Shares of the list's width by column: tray, type, weight, colour, hole.
    static const struct {
        // A list 400 pixels wide gives tray 80 + 20 = 100, type 100, weight 80, colour 60 and
        // pre-punched 40. The room of a hidden column is not handed to the others.
        int col;
        float share;
        int extra;
    } kCols[] = {{MEDIACOL_TRAY, 0.20f, 20}, {MEDIACOL_TYPE, 0.25f, 0}, {MEDIACOL_WEIGHT, 0.20f, 0},
                 {MEDIACOL_COLOR, 0.15f, 0}, {MEDIACOL_HOLE, 0.10f, 0}};
    // Advances only for inserted columns, so hidden ones leave no gap in the numbering that
    // RewriteRow counts along with.
    int at = 0;
    for (const auto &c : kCols) {
        // The tray column always stands, so that a row can be chosen.
        if (c.col != MEDIACOL_TRAY && !IsMediaSettingShown(g_MediaColumnKeys[c.col]))
            continue;
        WCHAR text[49] = {};
        GetMediaColumnHeader(c.col, text);
        LVCOLUMNW lc = {};
        lc.mask = LVCF_FMT | LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        lc.fmt = LVCFMT_LEFT;
        lc.pszText = text;
        lc.cx = (int)(width * c.share) + c.extra;
        lc.iSubItem = at;
        SendMessageW(h, LVM_INSERTCOLUMNW, (WPARAM)at, (LPARAM)&lc);
        at++;
    }
    HIMAGELIST hIml = ImageList_Create(16, 16, ILC_MASK, 1, 0);
    if (hIml) {
        // First image added, hence index 0, which DrawTrayItem uses for a marked tray.
        AddIconToImageList(hIml, LoadIconW(NULL, IDI_WARNING));
        SendMessageW(h, LVM_SETIMAGELIST, LVSIL_SMALL, (LPARAM)hIml);
    }
    SendMessageW(h, LVM_DELETEALLITEMS, 0, 0);
    g.nTrays = 0;
    for (int n = 0; n < OEMDEV_TRAYS; n++) {
        const INTRAYITEM *t = NonAutoTray(n);
        if (!t)
            break;
        WCHAR name[33] = {};
        PdCopyText(name, 33, t->szName, 32);
        LVITEMW it = {};
        it.mask = LVIF_TEXT | LVIF_PARAM;
        it.iItem = n;
        it.pszText = name;
        it.lParam = n;
        SendMessageW(h, LVM_INSERTITEMW, 0, (LPARAM)&it);
        // Raised before RewriteRow, which ignores rows at or above the count and would leave the
        // new row without its setting names.
        g.nTrays = n + 1;
        RewriteRow(hDlg, o, n);
    }
    // Needs the rows in place, since it measures their texts.
    WidenTrayColumn(h);
    SendMessageW(h, WM_SETREDRAW, TRUE, 0);
}

// The tray the dialog opens with: the document's own tray when it is not
// marked, else (and for the automatic tray) the next unmarked one after it.
void ChooseTray(OEMDEV *o)
{
    const FEATURESET *fs = Fs();
    const LONG autoId = GetAutoTrayId();
    int pos = 0, autos = 0;
    BOOL further = FALSE;
    const INTRAYITEM *chosen = NULL;
    int chosenPos = 0, chosenAutos = 0;
    for (const INTRAYITEM *t = fs ? fs->pInTray : NULL; t && t->szKeyword[0]; t++, pos++) {
        if (t->nId == autoId) {
            autos++;
            if (o->nDefaultSource == autoId)
                further = TRUE;
            continue;
        }
        if (t->nId == o->nDefaultSource || further) {
            if (!t->nUnavailable) {
                chosen = t;
                chosenPos = pos;
                chosenAutos = autos;
                break;
            }
            further = TRUE;
        }
    }
    // Saved before the source is overwritten below; WM_DESTROY puts both values back.
    g.nSavedSource = o->nDefaultSource;
    g.nSavedMediaType = o->nMediaType;
    if (chosen) {
        g.nCurrent = chosenPos - chosenAutos;
        o->nDefaultSource = (SHORT)chosen->nId;
    } else {
        // One past the last row means that no tray qualifies: Init then selects nothing, and Ok
        // refuses until the user picks a row.
        g.nCurrent = g.nTrays;
        o->nDefaultSource = 0;
    }
}

void SelectCombos(HWND hDlg, const OEMDEV *o)
{
    int row = SelectedRow(hDlg);
    // Without a usable row the combos keep what they show.
    if (row < 0 || row >= OEMDEV_TRAYS)
        return;
    for (int s = 0; s < MEDIASET_COUNT; s++)
        SelectMediaCombo(hDlg, s, GetMediaSetting(&o->PTInfoEach[row], s));
}

void RefreshSettings(HWND hDlg, PAGECTX *pCtx)
{
    for (const MEDIASETTING &m : g_MediaSettings) {
        BOOL shown = IsMediaSettingShown(g_MediaColumnKeys[m.nColumn]);
        for (LONG id : {m.nLabelId, m.nComboId}) {
            ShowDlgItem(hDlg, id, shown);
            EnableWindow(GetDlgItem(hDlg, id), shown && !g.bMediaLock);
        }
    }
    // Comes after the enabling above, so that what it does to the listed controls is not
    // overwritten.
    RunReadOnlyLoop(hDlg, &kDialog, pCtx);
}

void Init(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *o = GetPageOEMDev(pCtx);
    if (!o)
        return;
    SubclassFullWidthList(Trays(hDlg));
    SubclassFullWidthList(GetDlgItem(hDlg, MEDIALIST_CTRL_ID));
    // Nothing of an earlier opening carries over.
    g.bMediaLock = FALSE;
    g.nRepeat = 0;
    g.bUpKey = FALSE;
    FillMediaCombos(hDlg);
    BuildTrayList(hDlg, o);
    // Moves the document's source to the chosen tray before the constraint check below looks at
    // the sheet.
    ChooseTray(o);
    CheckPageConstraints(hDlg, 0);
    DispHintControl(hDlg, pCtx, IDD_PAPERSETTING);
    if (g.nCurrent < g.nTrays)
        SelectRow(hDlg, g.nCurrent);
    const DEVACQINFO *acq = GetPageAcquireInfo(pCtx);
    DEVOPTION *dev = GetPageDevOption(pCtx);
    // The printer's report replaces the sheet's tray records only once it has been acquired, and
    // before FillMediaTypeList reads them. The size is that of the destination, so the two arrays
    // must keep the same layout.
    if (acq && dev && acq->bAcquired)
        memcpy(dev->TrayInfo, acq->Trays, sizeof dev->TrayInfo);
    InitMediaTypeListColumns(hDlg);
    // Kept for DrawItem, which needs the column count of this fill to paint the information list.
    g.nColumns = FillMediaTypeList(hDlg, pCtx);
    const FEATURESET *fs = Fs();
    if (fs && !fs->caps.bDlg_MediaType_DevStatus) {
        // Without the printer's report the settings move up into its place.
        RECT info = {}, trays = {};
        GetWindowRect(GetDlgItem(hDlg, IDC_MEDIA_TYPE_INFO), &info);
        GetWindowRect(GetDlgItem(hDlg, IDC_TRAY_SETTINGS_GROUP), &trays);
        // The distance by which everything below moves up. With the report's caption at 50 and the
        // tray group at 210 it is 160, and the dialog becomes 160 pixels shorter as well.
        int dy = trays.top - info.top;
        static const LONG kHidden[] = {IDC_MEDIA_TYPE_INFO, MEDIALIST_CTRL_ID, IDC_COPY_THE_REPORTED_VALUES};
        static const LONG kMoved[] = {IDC_TRAY_SETTINGS_GROUP, IDC_TRAY_SETTINGS_LIST, IDC_PAPER_SELECT_LABEL, IDC_PAPER_SELECT, IDC_PAPER_COLOR, IDC_PAPER_COLOR_COMBO, IDC_BASIC_WEIGHT, IDC_BASIC_WEIGHT_COMBO, IDC_MEDIA_OPENING_LABEL, IDC_MEDIA_OPENING,
                                      IDOK,     IDCANCEL, IDC_HELPBUTTON, IDC_SEPARATOR};
        for (LONG id : kHidden)
            ShowDlgItem(hDlg, id, FALSE);
        for (LONG id : kMoved) {
            HWND h = GetDlgItem(hDlg, id);
            if (!h)
                continue;
            RECT r;
            GetWindowRect(h, &r);
            // SetWindowPos places a child window in its parent's client coordinates, while
            // GetWindowRect answers screen coordinates.
            ScreenToClientRect(hDlg, &r);
            SetWindowPos(h, NULL, r.left, r.top - dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        RECT d;
        GetWindowRect(hDlg, &d);
        SetWindowPos(hDlg, NULL, 0, 0, d.right - d.left, d.bottom - d.top - dy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    RefreshSettings(hDlg, pCtx);
    g.bUpKey = FALSE;
}

// The id of the non-automatic tray whose name is the row's text.
LONG TrayIdOfRow(HWND hDlg, int row)
{
    WCHAR text[261] = {};
    LVITEMW it = {};
    it.pszText = text;
    it.cchTextMax = 260;
    SendMessageW(Trays(hDlg), LVM_GETITEMTEXTW, (WPARAM)row, (LPARAM)&it);
    for (int n = 0;; n++) {
        const INTRAYITEM *t = NonAutoTray(n);
        if (!t)
            return 0;
        WCHAR name[33] = {};
        // Cut to 32 characters exactly as BuildTrayList did for the row; a longer name compared in
        // full would not match its own row. The comparison ignores case, and the first match wins.
        PdCopyText(name, 33, t->szName, 32);
        if (!lstrcmpiW(name, text))
            return t->nId;
    }
}

// Points the document at the newly selected tray and lets the constraint check accept, refuse or
// flag it. Called with the row already current, as after SelectRow puts a selection back, it only
// refreshes the controls.
void OnTrayChanged(HWND hDlg, PAGECTX *pCtx, int row)
{
    OEMDEV *o = GetPageOEMDev(pCtx);
    if (!o)
        return;
    if (row != g.nCurrent) {
        if (g.bUpKey) {
            g.bUpKey = FALSE;
            g.nRepeat = 0;
        } else if (++g.nRepeat >= 2) {
            // A refused change leaves the count at 1, so another one made without a key press in
            // between brings it to 2 and ends here: the old row is selected again and the count
            // starts afresh.
            SelectRow(hDlg, g.nCurrent);
            g.nRepeat = 0;
            return;
        }
        // The lock belongs to the tray being left, so it is lifted before the new one is checked.
        g.bMediaLock = FALSE;
        int previous = g.nCurrent;
        SHORT oldSource = o->nDefaultSource;
        g.nCurrent = row;
        RewriteRow(hDlg, o, row);
        // Must be stored before the check, which is handed only a control id and so has to find
        // the new tray in the sheet.
        o->nDefaultSource = (SHORT)TrayIdOfRow(hDlg, row);
        LONG r = CheckPageConstraints(hDlg, kPaperSourceId);
        if (r == CONSTR_RESULT_REFUSED) {
            // The user kept the tray: back to it, with its binding.
            o->nDefaultSource = oldSource;
            // Set before SelectRow, because the notification it causes would otherwise count as
            // another change of tray.
            g.nCurrent = previous;
            SelectRow(hDlg, previous);
        } else {
            g.nRepeat = 0;
            // The new tray stays selected, but its settings cannot be edited until another row is
            // chosen.
            if (r == CONSTR_RESULT_CONFLICT)
                g.bMediaLock = TRUE;
        }
    }
    RefreshSettings(hDlg, pCtx);
    SelectCombos(hDlg, o);
}

// Stores the choice first and checks afterwards, keeping the old values so that an undone
// constraint can restore the entry, the document's media type and the combo. Nothing happens
// without a selected row or a choice in the combo.
void OnSetting(HWND hDlg, PAGECTX *pCtx, int s)
{
    OEMDEV *o = GetPageOEMDev(pCtx);
    int row = SelectedRow(hDlg);
    LONG v;
    if (!o || row < 0 || row >= OEMDEV_TRAYS || !GetMediaComboChoice(hDlg, s, &v))
        return;
    PTINFO &e = o->PTInfoEach[row];
    LONG old = GetMediaSetting(&e, s);
    SHORT oldType = o->nMediaType;
    SetMediaSetting(&e, s, v);
    // The document's media type follows the shown tray's type while the dialog is open; closing
    // the dialog restores the saved one.
    if (s == MEDIASET_TYPE)
        o->nMediaType = (SHORT)v;
    LONG r = CheckPageConstraints(hDlg, g_MediaSettings[s].nComboId);
    if (IsConstraintUndone(r)) {
        SetMediaSetting(&e, s, old);
        if (s == MEDIASET_TYPE)
            o->nMediaType = oldType;
        SelectMediaCombo(hDlg, s, GetMediaSetting(&e, s));
    }
    DispHintControl(hDlg, pCtx, IDD_PAPERSETTING);
    // Done in both outcomes, so the row shows whatever the entry finally holds.
    RewriteRow(hDlg, o, row);
}

// The printer's reported media of each tray into the document's entry of
// the same tray; unknown values and settings the model hides stay.
void OnCopy(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *o = GetPageOEMDev(pCtx);
    const DEVOPTION *dev = GetPageDevOption(pCtx);
    if (!o || !dev)
        return;
    for (int n = 0; n < OEMDEV_TRAYS; n++) {
        const INTRAYITEM *t = NonAutoTray(n);
        if (!t)
            break;
        CHAR kw[33];
        PdCopyText(kw, sizeof kw, t->szKeyword, 32);
        // Both searches end at the first empty key, so records behind a gap are not reached.
        for (int i = 0; i < OEMDEV_TRAYS && dev->TrayInfo[i].szKey[0]; i++) {
            const TRAYINFO &ti = dev->TrayInfo[i];
            CHAR key[33];
            PdCopyText(key, sizeof key, ti.szKey, 32);
            if (!PdNameEqualI(key, kw))
                continue;
            for (int k = 0; k < OEMDEV_TRAYS && o->PTInfoEach[k].szKey[0]; k++) {
                PTINFO &e = o->PTInfoEach[k];
                CHAR ek[33];
                PdCopyText(ek, sizeof ek, e.szKey, 32);
                if (!PdNameEqualI(ek, key))
                    continue;
                if (IsMediaSettingShown("MediaTypeList_Type") && ti.nMediaType != -1)
                    e.nPaperType2 = ti.nMediaType;
                if (IsMediaSettingShown("MediaTypeList_Weight") && ti.nMediaWeight != -1)
                    e.nPaperWeight = ti.nMediaWeight;
                if (IsMediaSettingShown("MediaTypeList_Color") && ti.nMediaColor != -1)
                    e.nPaperColor = ti.nMediaColor;
                if (IsMediaSettingShown("MediaTypeList_Hole") && ti.nPrePunched != 255)
                    e.nPaperPrePunched = ti.nPrePunched;
                // Only the first entry with the key takes the values.
                break;
            }
        }
        RewriteRow(hDlg, o, n);
    }
    // The entries changed behind the combos, which must be reloaded for the selected row.
    SelectCombos(hDlg, o);
    RefreshSettings(hDlg, pCtx);
}

BOOL Command(HWND hDlg, PAGECTX *pCtx, WPARAM wParam)
{
    LONG id = LOWORD(wParam);
    UINT code = HIWORD(wParam);
    int s = MediaSettingOfCombo(id);
    // CBN_SELENDOK comes when the user accepts a choice from the list; a list closed by cancelling
    // does not get here.
    if (s >= 0 && code == CBN_SELENDOK) {
        OnSetting(hDlg, pCtx, s);
        return TRUE;
    }
    if (id == IDC_COPY_THE_REPORTED_VALUES && code == BN_CLICKED) {
        OnCopy(hDlg, pCtx);
        return TRUE;
    }
    return FALSE;
}

BOOL Ok(HWND hDlg, PAGECTX *)
{
    // The cast turns -1, no selection, into 4294967295, so one comparison catches both a missing
    // selection and a row above 9.
    if ((UINT)SelectedRow(hDlg) > 9) {
        // The box is captioned with the dialog's own title.
        WCHAR title[128] = {};
        GetWindowTextW(hDlg, title, 128);
        MessageBoxW(hDlg, WSTR("Please select one tray."), title, MB_OK);
        return FALSE;
    }
    return TRUE;
}

void DrawTrayItem(HWND hDlg, const DRAWITEMSTRUCT *pdis)
{
    HDC hdc = pdis->hDC;
    HWND h = pdis->hwndItem;
    // An item id of -1 means the list has no item to paint, only its focus to show. This returns
    // before the brush is created, so there is nothing to free.
    if (pdis->itemID == (UINT)-1) {
        DrawFocusRect(hdc, &pdis->rcItem);
        return;
    }
    COLORREF bk, fg;
    // Selection is tested before the disabled state, so a selected row keeps its highlight in a
    // disabled list.
    if (pdis->itemState & ODS_SELECTED) {
        bk = GetSysColor(COLOR_HIGHLIGHT);
        fg = GetSysColor(COLOR_HIGHLIGHTTEXT);
        SetBkColor(hdc, bk);
    } else if (pdis->itemState & ODS_DISABLED) {
        bk = GetSysColor(COLOR_BTNFACE);
        fg = GetSysColor(COLOR_GRAYTEXT);
    } else {
        bk = (COLORREF)SendMessageW(h, LVM_GETTEXTBKCOLOR, 0, 0);
        // CLR_NONE, all bits set, is the list's answer when it has no text background of its own;
        // a real RGB colour has a zero high byte.
        if (bk & 0xFF000000u)
            bk = GetSysColor(COLOR_WINDOW);
        fg = GetSysColor(COLOR_WINDOWTEXT);
    }
    HBRUSH brush = CreateSolidBrush(bk);
    RECT bounds = {}, client = {};
    bounds.left = LVIR_BOUNDS;
    SendMessageW(h, LVM_GETITEMRECT, pdis->itemID, (LPARAM)&bounds);
    GetClientRect(h, &client);
    // Reaches to the client's right edge rather than the last column's, so the highlight also
    // covers the space beside the columns.
    RECT row = {bounds.left + 1, bounds.top, client.right - 1, bounds.bottom};
    FillRect(hdc, &row, brush);
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, fg);
    WCHAR text[261] = {};
    LVITEMW it = {};
    it.pszText = text;
    it.cchTextMax = 260;
    SendMessageW(h, LVM_GETITEMTEXTW, pdis->itemID, (LPARAM)&it);
    // Column 0: the warning before a marked tray, then the name.
    for (int n = 0;; n++) {
        const INTRAYITEM *t = NonAutoTray(n);
        if (!t)
            break;
        WCHAR name[33] = {};
        PdCopyText(name, 33, t->szName, 32);
        if (lstrcmpiW(name, text))
            continue;
        if (t->nUnavailable) {
            RECT icon = {};
            icon.left = LVIR_ICON;
            SendMessageW(h, LVM_GETITEMRECT, pdis->itemID, (LPARAM)&icon);
            HIMAGELIST hIml = (HIMAGELIST)SendMessageW(h, LVM_GETIMAGELIST, LVSIL_SMALL, 0);
            if (hIml)
                ImageList_Draw(hIml, 0, hdc, icon.left + 3, icon.top, ILD_TRANSPARENT);
        }
        break;
    }
    RECT label = {};
    label.left = LVIR_LABEL;
    SendMessageW(h, LVM_GETITEMRECT, pdis->itemID, (LPARAM)&label);
    // Shifted 16 pixels to clear the warning's place, whether or not one is drawn. The right edge
    // runs 16 pixels into the next column, whose own fill below covers any overrun.
    RECT clip = {label.left + 16, label.top, label.right + 16, label.bottom};
    ExtTextOutW(hdc, label.left + 20, label.top + 1, ETO_CLIPPED, &clip, text, (UINT)PdTextLen(text, 260), NULL);
    // Cells follow from the tray column's right edge by adding widths: from 100, columns of 80 and
    // 60 give cells 100 to 180 and 180 to 240.
    int x = label.right;
    HWND hHeader = (HWND)SendMessageW(h, LVM_GETHEADER, 0, 0);
    // Without a header window only the tray column is drawn.
    int columns = hHeader ? (int)SendMessageW(hHeader, HDM_GETITEMCOUNT, 0, 0) : 1;
    for (int c = 1; c < columns; c++) {
        int w = (int)SendMessageW(h, LVM_GETCOLUMNWIDTH, (WPARAM)c, 0);
        RECT cell = {x, pdis->rcItem.top, x + w, pdis->rcItem.bottom};
        FillRect(hdc, &cell, brush);
        WCHAR sub[261] = {};
        LVITEMW si = {};
        si.iSubItem = c;
        si.pszText = sub;
        si.cchTextMax = 260;
        SendMessageW(h, LVM_GETITEMTEXTW, pdis->itemID, (LPARAM)&si);
        ExtTextOutW(hdc, cell.left + 3, cell.top + 1, ETO_CLIPPED, &cell, sub, (UINT)PdTextLen(sub, 260), NULL);
        x += w;
    }
    // Drawn last, or the cell fills above would paint over it.
    if ((pdis->itemState & ODS_FOCUS) && GetFocus() == h)
        DrawFocusRect(hdc, &row);
    DeleteObject(brush);
    (void)hDlg;
}

BOOL DrawItem(HWND hDlg, PAGECTX *, const DRAWITEMSTRUCT *pdis)
{
    if (pdis->CtlID == (UINT)IDC_TRAY_SETTINGS_LIST) {
        DrawTrayItem(hDlg, pdis);
        return TRUE;
    }
    // The information list and the setting combos share their painting with the other paper
    // dialog.
    return DrawMediaDlgItem(hDlg, pdis, g.nColumns);
}

BOOL OnNotify(HWND hDlg, const NMHDR *hdr)
{
    PAGECTX *pCtx = GetStoredPageCtx(hDlg);
    if (!pCtx)
        return FALSE;
    if (hdr->code == LVN_ITEMCHANGED) {
        const NMLISTVIEW *nm = (const NMLISTVIEW *)hdr;
        // The list also reports lost selection and focus changes; only a row going from unselected
        // to selected counts as a change of tray.
        if (hdr->idFrom == (UINT_PTR)IDC_TRAY_SETTINGS_LIST && (nm->uNewState & LVIS_SELECTED) && !(nm->uOldState & LVIS_SELECTED))
            OnTrayChanged(hDlg, pCtx, nm->iItem);
        else if (hdr->idFrom == (UINT_PTR)MEDIALIST_CTRL_ID)
            RefreshSettings(hDlg, pCtx);
        return TRUE;
    }
    if (hdr->code == LVN_KEYDOWN && (hdr->idFrom == (UINT_PTR)IDC_TRAY_SETTINGS_LIST || hdr->idFrom == (UINT_PTR)MEDIALIST_CTRL_ID)) {
        const NMLVKEYDOWN *k = (const NMLVKEYDOWN *)hdr;
        g.nRepeat = 0;
        // The key notification precedes the selection change that the key causes, so the flag is
        // ready when OnTrayChanged runs. Any other key clears it.
        g.bUpKey = GetFocus() == Trays(hDlg) && k->wVKey == VK_UP;
        return TRUE;
    }
    return FALSE;
}

const PAGEDEF kDialog = {
    .nTemplateId = IDD_PAPERSETTING, .nKind = PAGEKIND_DIALOG, .nTextTable = CTRLTEXT_MEDIATYPE, .dwHelpContext = 1500,
    .pHelpIds = kHelpIds, .pReadOnlyIds = kReadOnly, .pCtrls = kNoCtrls, .pszClipName = WSTR("Paper Setting Dialog"),
    .pfnInit = Init, .pfnCommand = Command, .pfnDrawItem = DrawItem, .pfnOk = Ok,
};

} // namespace

// Handles what this dialog needs for itself and passes the rest to RunPageProc, which works from
// kDialog. Initialising and destroying do their own part first and then go on to the frame as
// well.
INT_PTR CALLBACK MediaTypeDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg) {
    case WM_INITDIALOG:
        // The media keywords bind to the tray the dialog shows.
        nMediaDlgMode = 2;
        break;
    case WM_NOTIFY:
        if (lParam && OnNotify(hDlg, (const NMHDR *)lParam)) {
            // A dialog procedure hands back a notification's result through DWLP_MSGRESULT; its
            // own TRUE only says that the message was handled.
            SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, 0);
            return TRUE;
        }
        break;
    case WM_MEASUREITEM:
        if (MeasureMediaComboItem(lParam))
            return TRUE;
        break;
    case WM_DESTROY: {
        UnsubclassFullWidthList(Trays(hDlg));
        UnsubclassFullWidthList(GetDlgItem(hDlg, MEDIALIST_CTRL_ID));
        nMediaDlgMode = 0;
        OEMDEV *o = GetPageOEMDev(GetStoredPageCtx(hDlg));
        if (o) {
            // Applies after OK and Cancel alike: the source and media type were only borrowed to
            // bind the checks to the shown tray. The entries in PTInfoEach are not touched here.
            o->nMediaType = g.nSavedMediaType;
            o->nDefaultSource = g.nSavedSource;
        }
        break;
    }
    default:
        break;
    }
    return RunPageProc(&kDialog, hDlg, uMsg, wParam, lParam);
}

INT_PTR OpenPaperSettingDlg(HWND hPage, PAGECTX *pCtx)
{
    PDUIMODEL *pUi = PdModule()->pUi;
    // Without the UI model the template is asked for with a null module handle.
    return MyPageDialogBox(pUi ? pUi->hDlgRes : NULL, hPage, IDD_PAPERSETTING, MediaTypeDlgProc, pCtx);
}
