// The media-type setting dialogs and their opener.
#include "mediadlg.h"
#include "traylist.h"
#include "devdlg.h"
#include "drawitem.h"
#include "ddstart.h"
#include "pdmodule.h"
#include "ui/dlgstate.h"
#include "feature/featureset.h"
#include "feature/optiontable.h"
#include "iface/pduiproc_iface.h"
#include <commctrl.h>
#include <stddef.h>
#include <string.h>
#include "res/pdresid.h"

namespace {

const LONG kHintId = 155;
const DWORD kHelpContext = 7300;
// InitDialog adds the two in this order, which makes portrait image 0 and landscape image 1 of the
// tray list.
const UINT kPortraitIcon = 473, kLandscapeIcon = 474;

// A combo of the dialogs: its tray field, its media list and its label.
struct MediaCombo {
    int ctrl;
    int label;
    // Offset of the value inside TRAYINFO. GetTrayField and SetTrayField read and write one byte
    // there when byteField is set, otherwise a SHORT, so the flag has to agree with the type of
    // the field.
    size_t field;
    bool byteField;
    size_t list;  // offset of the array in MEDIATYPELIST
};
// The kCombos lists below and the features table in InitDialog refer to these rows by index, so a
// row moved or inserted here means changing those numbers as well.
const MediaCombo kCombos[] = {
    {IDC_MEDIA_PAPER_SIZE, IDC_TRAY_PAPER_SIZE_LABEL, offsetof(TRAYINFO, nPaperSize), false, offsetof(MEDIATYPELIST, pPaperSize)},
    {IDC_PAPER_DIRECTION_COMBO, IDC_PAPER_DIRECTION, offsetof(TRAYINFO, nOrientation), false, offsetof(MEDIATYPELIST, pOrientation)},
    {IDC_PAPER_SELECT, IDC_PAPER_SELECT_LABEL, offsetof(TRAYINFO, nMediaType), false, offsetof(MEDIATYPELIST, pMediaType)},
    {IDC_BASIC_WEIGHT_COMBO, IDC_BASIC_WEIGHT, offsetof(TRAYINFO, nMediaWeight), false, offsetof(MEDIATYPELIST, pMediaWeight)},
    {IDC_PAPER_COLOR_COMBO, IDC_PAPER_COLOR, offsetof(TRAYINFO, nMediaColor), false, offsetof(MEDIATYPELIST, pMediaColor)},
    {IDC_MEDIA_OPENING, IDC_MEDIA_OPENING_LABEL, offsetof(TRAYINFO, nPrePunched), true, offsetof(MEDIATYPELIST, pPrePunched)},
};

struct Variant {
    int nCombos;  // the first n rows of kCombos
    bool bFeatureHiding;
    const DWORD *pHelp;
    const int *pReadOnly;
};
// Pairs of control id and help context, ended by 0, 0, in the form WinHelp expects for
// HELP_WM_HELP and HELP_CONTEXTMENU. A label and its combo share one context, so help on either
// opens the same topic.
const DWORD kHelp155[] = {IDC_MEDIA_TYPE_INFO, 7310, IDC_TRAY_LIST, 7320, IDC_TRAY_PAPER_SIZE_LABEL, 7330, IDC_MEDIA_PAPER_SIZE, 7330, IDC_PAPER_DIRECTION, 7340, IDC_PAPER_DIRECTION_COMBO, 7340, IDC_PAPER_SELECT_LABEL, 7350,
                          IDC_PAPER_SELECT, 7350, IDC_BASIC_WEIGHT, 7360, IDC_BASIC_WEIGHT_COMBO, 7360, IDC_PAPER_COLOR, 7370, IDC_PAPER_COLOR_COMBO, 7370, IDC_MEDIA_OPENING_LABEL, 7380, IDC_MEDIA_OPENING, 7380, 0, 0};
const DWORD kHelp165[] = {IDC_MEDIA_TYPE_INFO, 7310, IDC_TRAY_LIST, 7320, IDC_TRAY_PAPER_SIZE_LABEL, 7330, IDC_MEDIA_PAPER_SIZE, 7330, IDC_PAPER_DIRECTION, 7340, IDC_PAPER_DIRECTION_COMBO, 7340,
                          IDC_PAPER_SELECT_LABEL, 7350, IDC_PAPER_SELECT, 7350, IDC_PAPER_COLOR, 7370, IDC_PAPER_COLOR_COMBO, 7370, IDC_MEDIA_OPENING_LABEL, 7380, IDC_MEDIA_OPENING, 7380, 0, 0};
const DWORD kHelp166[] = {IDC_MEDIA_TYPE_INFO, 7310, IDC_TRAY_LIST, 7320, IDC_TRAY_PAPER_SIZE_LABEL, 7330, IDC_MEDIA_PAPER_SIZE, 7330,
                          IDC_PAPER_DIRECTION, 7340, IDC_PAPER_DIRECTION_COMBO, 7340, IDC_PAPER_SELECT_LABEL, 7350, IDC_PAPER_SELECT, 7350, 0, 0};
// Ended by 0, as DisableReadOnlyDlgItems stops at the first id that is not positive. The tray list
// is in it too, so a user without permission cannot move to another row either.
const int kRo155[] = {IDC_TRAY_LIST, IDC_MEDIA_PAPER_SIZE, IDC_PAPER_DIRECTION_COMBO, IDC_PAPER_SELECT, IDC_BASIC_WEIGHT_COMBO, IDC_PAPER_COLOR_COMBO, IDC_MEDIA_OPENING, 0};
const int kRo165[] = {IDC_TRAY_LIST, IDC_MEDIA_PAPER_SIZE, IDC_PAPER_DIRECTION_COMBO, IDC_PAPER_SELECT, IDC_PAPER_COLOR_COMBO, IDC_MEDIA_OPENING, 0};
const int kRo166[] = {IDC_TRAY_LIST, IDC_MEDIA_PAPER_SIZE, IDC_PAPER_DIRECTION_COMBO, IDC_PAPER_SELECT, 0};
// 165 has no weight: its combos are rows 0-2, 4 and 5.
const int kCombos155[] = {0, 1, 2, 3, 4, 5, -1};
// Ended by -1 and not by 0, because 0 is a valid row of kCombos.
const int kCombos165[] = {0, 1, 2, 4, 5, -1};
const int kCombos166[] = {0, 1, 2, -1};

struct VariantDef {
    const int *combos;
    const DWORD *help;
    const int *readOnly;
};
// Indexed by the variant number the three dialog procedures pass to MediaProc: 0 for template 155,
// 1 for 165 and 2 for 166.
const VariantDef kVariants[3] = {{kCombos155, kHelp155, kRo155}, {kCombos165, kHelp165, kRo165},
                                 {kCombos166, kHelp166, kRo166}};

// The module's state of an open dialog, on its window: the page module's
// functions, the tip window, the image list and the tray values at open.
struct MediaState {
    HWND hTool;
    PduiprocApi ui;  // holds the load of PDUIPROC
    // Its pointers lead into the module that ui keeps loaded, so they must be cleared when ui is
    // freed; ReleaseUiProc does both.
    PduiprocConstraintApi cons;
    HIMAGELIST hImages;
    // One copy for each tray row, the same range SelectedTray accepts.
    TRAYINFO saved[10];
};

// The dialog's, made on first use (hDlg is the dialog's window).
MediaState &Media(HWND hDlg)
{
    MediaState *m = GetDlgState<MediaState>(hDlg);
    return m ? *m : *NewDlgState<MediaState>(hDlg);
}

// NULL until InitDialog has stored the context, which is why the WM_ACTIVATE branch tests it.
PAGECTX *CtxOf(HWND h) { return (PAGECTX *)GetWindowLongPtrW(h, DWLP_USER); }

// Picks the option array through the offset in the kCombos row, so one function serves all the
// combos. NULL when the model has no media lists, which leaves the combo empty in FillCombo.
const OPTROW144 *ListOf(const MediaCombo &c)
{
    const MEDIATYPELIST *ml = PdModule()->Model.pMediaTypeLists;
    if (!ml)
        return NULL;
    const OPTROW144 *p;
    memcpy(&p, (const BYTE *)ml + c.list, sizeof p);
    return p;
}

// A SHORT comes back with its sign and a byte without: stored 0xFFFF reads as -1, a stored byte
// 0xC8 as 200. ShowCombo narrows the option ids in the same way before it compares.
LONG GetTrayField(const TRAYINFO *t, const MediaCombo &c)
{
    const BYTE *p = (const BYTE *)t + c.field;
    if (c.byteField)
        return *p;
    SHORT v;
    memcpy(&v, p, 2);
    return v;
}

// The value is cut to the width of the field, the counterpart of GetTrayField.
void SetTrayField(TRAYINFO *t, const MediaCombo &c, LONG v)
{
    BYTE *p = (BYTE *)t + c.field;
    if (c.byteField) {
        *p = (BYTE)v;
        return;
    }
    SHORT s = (SHORT)v;
    memcpy(p, &s, 2);
}

int SelectedRow(HWND hDlg)
{
    HWND hList = GetDlgItem(hDlg, IDC_TRAY_LIST);
    return hList ? (int)SendMessageW(hList, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED) : -1;
}

// The tray of the selected row, -1 with none.
int SelectedTray(HWND hDlg)
{
    // The number indexes TrayInfo, so anything outside 0 - 9 counts as no selection. Rows and
    // trays are numbered apart: the tray always has to be asked for through the row.
    int k = GetTrayListRowTray(hDlg, SelectedRow(hDlg));
    return k >= 0 && k < 10 ? k : -1;
}

// Rebuilds the combo from its option array, which ends at the first empty keyword. Each item
// carries a pointer to its table row, and ShowCombo, StoreCombo and DrawComboItem work from that
// pointer, not from the item's position.
void FillCombo(HWND hDlg, const MediaCombo &c)
{
    HWND h = GetDlgItem(hDlg, c.ctrl);
    if (!h)
        return;
    SendMessageW(h, CB_RESETCONTENT, 0, 0);
    for (const OPTROW144 *r = ListOf(c); r && r->szKeyword[0]; r++) {
        LRESULT i = SendMessageW(h, CB_ADDSTRING, 0, (LPARAM)r->szName);
        // The index is the one CB_ADDSTRING answered, so the pointer lands on the right item even
        // if the combo sorts; a negative answer means nothing was added.
        if (i >= 0)
            SendMessageW(h, CB_SETITEMDATA, (WPARAM)i, (LPARAM)r);
    }
}

// Moves the selection to the item whose id equals the value of the selected tray. With no tray
// selected the combo stays as it is, which covers the moment when the list reports the old row
// losing its selection before the new one gains it.
void ShowCombo(HWND hDlg, const MediaCombo &c)
{
    HWND h = GetDlgItem(hDlg, c.ctrl);
    DEVOPTION *dev = GetPageDevOption(CtxOf(hDlg));
    int k = SelectedTray(hDlg);
    if (!h || !dev || k < 0)
        return;
    LONG want = GetTrayField(&dev->TrayInfo[k], c);
    int n = (int)SendMessageW(h, CB_GETCOUNT, 0, 0);
    int found = -1;
    for (int i = 0; i < n && found < 0; i++) {
        const OPTROW144 *r = (const OPTROW144 *)SendMessageW(h, CB_GETITEMDATA, (WPARAM)i, 0);
        if (r && (c.byteField ? (LONG)(BYTE)r->nId : (LONG)(SHORT)r->nId) == want)
            found = i;
    }
    // A value that is not among the options leaves found at -1, and CB_SETCURSEL then clears the
    // selection.
    SendMessageW(h, CB_SETCURSEL, (WPARAM)found, 0);
}

// Writes the selected option's id into the selected tray. The answer is 1 whenever the combo has a
// selection, even if no tray or device options were there to take the value.
int StoreCombo(HWND hDlg, const MediaCombo &c)
{
    HWND h = GetDlgItem(hDlg, c.ctrl);
    DEVOPTION *dev = GetPageDevOption(CtxOf(hDlg));
    LRESULT sel = h ? SendMessageW(h, CB_GETCURSEL, 0, 0) : CB_ERR;
    if (sel < 0)
        return 0;
    int k = SelectedTray(hDlg);
    const OPTROW144 *r = (const OPTROW144 *)SendMessageW(h, CB_GETITEMDATA, (WPARAM)sel, 0);
    if (dev && k >= 0 && r)
        SetTrayField(&dev->TrayInfo[k], c, r->nId);
    return 1;
}

// Only disables, so it can be repeated after each step that might have enabled a control again.
void ReadOnly(HWND hDlg, const VariantDef &v)
{
    if (!IsDevDlgEditable(CtxOf(hDlg)))
        DisableReadOnlyDlgItems(hDlg, v.readOnly);
}

void ShowAll(HWND hDlg, const VariantDef &v)
{
    for (const int *p = v.combos; *p >= 0; p++)
        ShowCombo(hDlg, kCombos[*p]);
}

void Hint(HWND hDlg)
{
    MediaState &md = Media(hDlg);
    if (md.cons.DispHintControl)
        md.cons.DispHintControl(hDlg, (struct _PAGECTX *)CtxOf(hDlg), kHintId);
}

// Runs the rules with control id 0, where Change passes the id of the combo that was edited.
void CheckAll(HWND hDlg)
{
    MediaState &md = Media(hDlg);
    if (md.cons.DoConstraints)
        md.cons.DoConstraints(0, hDlg, md.hTool, 0, -1);
}

// The icon drawn on a key colour and added with that colour as its mask,
// so the picture keeps its own colours at whatever depth it was made.
void AddIcon(HIMAGELIST il, HMODULE hImg, UINT id)
{
    const int cx = 16, cy = 16;
    const COLORREF key = RGB(255, 0, 255);
    // A missing icon is not an error: the bitmap is then added with nothing but the key colour,
    // fully transparent, so the image after it still gets its expected index.
    HICON icon = hImg ? (HICON)LoadImageW(hImg, MAKEINTRESOURCEW(id), IMAGE_ICON, cx, cy, 0) : NULL;
    HDC screen = GetDC(NULL);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, cx, cy);
    ReleaseDC(NULL, screen);
    if (dc && bmp) {
        HGDIOBJ old = SelectObject(dc, bmp);
        HBRUSH brush = CreateSolidBrush(key);
        RECT rc = {0, 0, cx, cy};
        FillRect(dc, &rc, brush);
        DeleteObject(brush);
        if (icon)
            DrawIconEx(dc, 0, 0, icon, cx, cy, 0, NULL, DI_NORMAL);
        // The bitmap has to be out of the device context before ImageList_AddMasked may use it.
        SelectObject(dc, old);
        ImageList_AddMasked(il, bmp, key);
    }
    if (bmp)
        DeleteObject(bmp);
    if (dc)
        DeleteDC(dc);
    if (icon)
        DestroyIcon(icon);
}

// Frees the hold on PDUIPROC and wipes what depended on it. Code that runs later finds null
// pointers in cons and skips the rules and the hint. Called at the start of InitDialog and again
// in WM_DESTROY.
void ReleaseUiProc(HWND hDlg)
{
    MediaState &md = Media(hDlg);
    PdIfaceFree(&md.ui);
    memset(&md.cons, 0, sizeof md.cons);
    md.hTool = NULL;
}

void InitDialog(HWND hDlg, int variant, PAGECTX *ctx)
{
    MediaState &md = Media(hDlg);
    const VariantDef &v = kVariants[variant];
    // Comes first because CheckAll, Hint, ShowCombo and ReadOnly all fetch the context back from
    // the window.
    SetWindowLongPtrW(hDlg, DWLP_USER, (LONG_PTR)ctx);
    HWND hList = GetDlgItem(hDlg, IDC_TRAY_LIST);
    SubclassFullWidthRepaint(hList);
    ReleaseUiProc(hDlg);
    // If the bind fails the dialog still opens and edits, without replaced texts, constraint
    // rules, hints or tray icons.
    if (PdIfaceBind(&md.ui, PdModuleHandle())) {
        // Bound from the module that ui has just loaded, so it takes no hold of its own.
        PdIfaceBindLoaded(&md.cons, md.ui.hModule);
        DDTABLES *t = DDProcTables();
        if (md.ui.ReplaceDlgDispStringCmnItem)
            md.ui.ReplaceDlgDispStringCmnItem(hDlg, (const struct tagCTRLTEXTTABLE *)t->CtrlText[DDCTRL_PROPERTY0]);
        if (md.ui.ReplaceDlgDispString)
            md.ui.ReplaceDlgDispString(hDlg,
                                            (const struct tagCTRLTEXTTABLE *)t->CtrlText[DDCTRL_PAPERSOURCETRAY]);
        // The tool window has to exist before CheckAll, which hands hTool to the rules.
        if (md.cons.CreateToolWnd)
            md.hTool = md.cons.CreateToolWnd(hDlg);
        if (md.cons.StoreStopIconRectExp)
            md.cons.StoreStopIconRectExp(hDlg);
        CheckAll(hDlg);
        Hint(hDlg);
        if (md.ui.GetImgResInst && hList) {
            HIMAGELIST il = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 2, 1);
            if (il) {
                HMODULE hImg = md.ui.GetImgResInst();
                AddIcon(il, hImg, kPortraitIcon);
                AddIcon(il, hImg, kLandscapeIcon);
                HIMAGELIST old = (HIMAGELIST)SendMessageW(hList, LVM_SETIMAGELIST, LVSIL_SMALL, (LPARAM)il);
                // The list view gives up its former image list when it gets a new one, so that one
                // is destroyed here.
                if (old && old != il)
                    ImageList_Destroy(old);
                md.hImages = il;
            }
            SendMessageW(hList, LVM_DELETEALLITEMS, 0, 0);
        }
    }
    // Taken after the first CheckAll and before FillTrayList, so Cancel goes back to the values as
    // the rules left them at opening.
    if (DEVOPTION *dev = GetPageDevOption(ctx))
        memcpy(md.saved, dev->TrayInfo, sizeof md.saved);
    InitTrayListColumns(hDlg);
    FillTrayList(hDlg, ctx);
    // Row 0 is selected so that SelectedTray finds a tray; without it ShowAll would leave every
    // combo alone.
    if (hList) {
        LVITEMW it = {};
        it.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        it.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageW(hList, LVM_SETITEMSTATE, 0, (LPARAM)&it);
    }
    // A combo can only show a value it has an item for, so the filling must come before ShowAll.
    // The selection above may already have triggered a ShowAll on the empty combos, which this one
    // makes good.
    for (const int *p = v.combos; *p >= 0; p++)
        FillCombo(hDlg, kCombos[*p]);
    ShowAll(hDlg, v);
    // Template 166 shows only rows 0 - 2 of kCombos, none of which depends on a capability. The
    // other two lose the label and combo of each feature the model lacks; without a feature set
    // all three count as lacking.
    if (variant < 2) {
        const FEATURESET *fs = PdModule()->Model.pFeatureSet;
        struct {
            int row;
            LONG has;
        } features[3] = {{3, fs ? fs->caps.bMediaWeight : 0},
                         {4, fs ? fs->caps.bMediaColor : 0},
                         {5, fs ? fs->caps.bMediaPrePunched : 0}};
        for (const auto &f : features) {
            // Row 3, the weight, is passed over for variant 1 because template 165 has no such
            // controls.
            if (f.has || (variant == 1 && f.row == 3))
                continue;
            const int ids[2] = {kCombos[f.row].label, kCombos[f.row].ctrl};
            for (int id : ids)
                if (HWND h = GetDlgItem(hDlg, id)) {
                    ShowWindow(h, SW_HIDE);
                    // Disabled as well as hidden, so the keyboard cannot reach it, for instance
                    // through the mnemonic of its label.
                    EnableWindow(h, FALSE);
                }
        }
    }
    ReadOnly(hDlg, v);
}

// Cancel: every tray row as it was at the opening, the keys and ids the
// tray list wrote included.
void RestoreSaved(HWND hDlg)
{
    MediaState &md = Media(hDlg);
    DEVOPTION *dev = GetPageDevOption(CtxOf(hDlg));
    if (!dev)
        return;
    memcpy(dev->TrayInfo, md.saved, sizeof md.saved);
}

// Takes over a choice made in one combo: store it, let the rules judge it, put the old value back
// if they undid it, then refresh the hint, the permissions and the tray list.
void Change(HWND hDlg, int variant, const MediaCombo &c)
{
    MediaState &md = Media(hDlg);
    DEVOPTION *dev = GetPageDevOption(CtxOf(hDlg));
    // The tray is noted before anything is changed, since the refill of the list below can lose
    // the selection.
    int k = SelectedTray(hDlg);
    if (k < 0 || !dev)
        return;
    // Read before StoreCombo overwrites it; this is the value to return to when the rules refuse
    // the new one.
    LONG kept = GetTrayField(&dev->TrayInfo[k], c);
    StoreCombo(hDlg, c);
    if (md.cons.DoConstraints) {
        LONG r = md.cons.DoConstraints(0, hDlg, md.hTool, c.ctrl, -1);
        // Both sides have to go back: the field in the device options, and the combo, which still
        // shows the refused choice.
        if (IsConstraintUndone(r)) {
            SetTrayField(&dev->TrayInfo[k], c, kept);
            ShowCombo(hDlg, c);
        }
    }
    Hint(hDlg);
    // After the rules, so that a control they enabled is disabled again for a user without
    // permission.
    ReadOnly(hDlg, kVariants[variant]);
    FillTrayList(hDlg, CtxOf(hDlg));
    HWND hList = GetDlgItem(hDlg, IDC_TRAY_LIST);
    int n = hList ? (int)SendMessageW(hList, LVM_GETITEMCOUNT, 0, 0) : 0;
    // Looks for the edited tray by its number and not by its former row, then selects it and
    // scrolls it into view, so the next edit goes to the same tray.
    for (int row = 0; row < n; row++)
        if (GetTrayListRowTray(hDlg, row) == k) {
            LVITEMW it = {};
            it.stateMask = LVIS_SELECTED;
            it.state = LVIS_SELECTED;
            SendMessageW(hList, LVM_SETITEMSTATE, (WPARAM)row, (LPARAM)&it);
            SendMessageW(hList, LVM_ENSUREVISIBLE, (WPARAM)row, FALSE);
            break;
        }
}

void DrawComboItem(const DRAWITEMSTRUCT *dis)
{
    // An itemID of -1 is an empty combo that has the focus: there is no text to draw, only the
    // focus rectangle below.
    if (dis->itemID != (UINT)-1 && (dis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) {
        DrawItemBackground(dis);
        const OPTROW144 *r = (const OPTROW144 *)dis->itemData;
        if (r && dis->itemData != (ULONG_PTR)CB_ERR)
            DrawItemIconText(dis, r->nUnavailable ? r->wMarker : 0, r->szName);
    }
    // A full redraw or a selection change has just painted over the focus rectangle, so an item
    // holding the focus gets it again even when ODA_FOCUS is not set.
    if ((dis->itemAction & ODA_FOCUS) || ((dis->itemState & ODS_FOCUS) && GetFocus() == dis->hwndItem))
        DrawItemFocusRect(dis);
}

INT_PTR MediaProc(int variant, HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    const VariantDef &v = kVariants[variant];
    switch (uMsg) {
    case WM_INITDIALOG:
        InitDialog(hDlg, variant, (PAGECTX *)lParam);
        return 0;
    case WM_COMMAND:
        // Compared as a whole, so only a notification code of 0, a button click, matches these
        // ids; combo notifications carry their code in the high word and fall through to the test
        // below.
        switch (wParam) {
        case IDOK:
            EndDialog(hDlg, 1);
            return 1;
        case IDCANCEL:
            // The edits went straight into the device options, so Cancel has to write the saved
            // rows back before the dialog ends; OK has nothing left to store.
            RestoreSaved(hDlg);
            EndDialog(hDlg, 2);
            return 1;
        case 9:
            DevShowDrvHelp(hDlg, HELP_CONTEXT, kHelpContext);
            return 1;
        default:
            break;
        }
        // Sent once the user has settled on an item, so browsing through the open list does not
        // run the rules for each item passed.
        if (HIWORD(wParam) == CBN_SELENDOK)
            for (const int *p = v.combos; *p >= 0; p++)
                if (kCombos[*p].ctrl == (int)LOWORD(wParam)) {
                    Change(hDlg, variant, kCombos[*p]);
                    return 1;
                }
        return 0;
    case WM_NOTIFY: {
        const NMHDR *nm = (const NMHDR *)lParam;
        // Arrives for the row that loses the selection and for the one that gains it; ShowCombo
        // ignores the first, as no tray is selected then.
        if (nm && nm->idFrom == IDC_TRAY_LIST && nm->code == LVN_ITEMCHANGED)
            ShowAll(hDlg, v);
        return 0;
    }
    case WM_ACTIVATE:
        // Activation can come before WM_INITDIALOG has stored the context, and the rules are not
        // run until it is there.
        if (LOWORD(wParam) != WA_INACTIVE && CtxOf(hDlg)) {
            CheckAll(hDlg);
            Hint(hDlg);
            ShowAll(hDlg, v);
            ReadOnly(hDlg, v);
        }
        return 0;
    // Windows sends this for owner-drawn controls before WM_INITDIALOG, so it must not rely on the
    // dialog's state. The height of 16 equals that of the tray icons.
    case WM_MEASUREITEM: {
        MEASUREITEMSTRUCT *mis = (MEASUREITEMSTRUCT *)lParam;
        if (!mis || (mis->CtlID != IDC_TRAY_LIST && mis->CtlType != ODT_COMBOBOX))
            return FALSE;
        mis->itemHeight = 16;
        return TRUE;
    }
    case WM_DRAWITEM: {
        const DRAWITEMSTRUCT *dis = (const DRAWITEMSTRUCT *)lParam;
        if (!dis)
            return FALSE;
        if (dis->CtlID == IDC_TRAY_LIST)
            DrawTrayListItem(hDlg, dis);
        else if (dis->CtlType == ODT_COMBOBOX)
            DrawComboItem(dis);
        return TRUE;
    }
    case WM_HELP: {
        const HELPINFO *hi = (const HELPINFO *)lParam;
        if (hi)
            DevShowDrvHelp((HWND)hi->hItemHandle, HELP_WM_HELP, (ULONG_PTR)v.help);
        return TRUE;
    }
    case WM_CONTEXTMENU:
        DevShowDrvHelp((HWND)wParam, HELP_CONTEXTMENU, (ULONG_PTR)v.help);
        return TRUE;
    case WM_DESTROY: {
        MediaState &md = Media(hDlg);
        HWND hList = GetDlgItem(hDlg, IDC_TRAY_LIST);
        // The image list is detached first, because a list view destroys the one it still holds;
        // then it is destroyed here, exactly once.
        if (hList)
            SendMessageW(hList, LVM_SETIMAGELIST, LVSIL_SMALL, 0);
        if (md.hImages)
            ImageList_Destroy(md.hImages);
        md.hImages = NULL;
        ReleaseUiProc(hDlg);
        return 0;
    }
    case WM_NCDESTROY:
        // Last of all, since WM_DESTROY still needs the state.
        FreeDlgStates(hDlg);
        return 0;
    default:
        return 0;
    }
}

}  // namespace

// A procedure of its own: a dialog of PDDEVDEP, which has no page engine; it reaches the rules through the bound constraint export.
INT_PTR CALLBACK MediaTypeSettingDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return MediaProc(0, hDlg, uMsg, wParam, lParam);
}
// A procedure of its own: a dialog of PDDEVDEP, which has no page engine.
INT_PTR CALLBACK MediaTypeSettingDlgProc_T2(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return MediaProc(1, hDlg, uMsg, wParam, lParam);
}
// A procedure of its own: a dialog of PDDEVDEP, which has no page engine.
INT_PTR CALLBACK MediaTypeSettingDlgProc_T3(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return MediaProc(2, hDlg, uMsg, wParam, lParam);
}

INT WINAPI OpenMediaTypeDialog(HWND hPage, LPVOID pPageContext)
{
    // Stored on the page itself as well, in the same slot that CtxOf reads on the dialog.
    SetWindowLongPtrW(hPage, DWLP_USER, (LONG_PTR)pPageContext);
    PdSiblingCall<PduiprocApi> api(PdModuleHandle());
    if (!api)
        return 0;
    // Indexed by type - 1: type 2 takes template 165 and its procedure, which runs MediaProc as
    // variant 1.
    static const struct {
        int tmpl;
        DLGPROC proc;
    } kTypes[3] = {{155, MediaTypeSettingDlgProc}, {165, MediaTypeSettingDlgProc_T2}, {166, MediaTypeSettingDlgProc_T3}};
    LONG type = MediaTypeDialogType();
    if (api->MyDialogBox && type >= 1 && type <= 3) {
        INT_PTR r = api->MyDialogBox(DDProcDlgResModule(), hPage, kTypes[type - 1].tmpl, kTypes[type - 1].proc,
                                    (LPARAM)pPageContext);
        // 1 is what the IDOK branch gives to EndDialog. Cancel gives 2 and a failed opening other
        // values, and the sheet then stays unmarked.
        if (r == 1)
            SendMessageW(GetParent(hPage), PSM_CHANGED, (WPARAM)hPage, 0);
    }
    return 0;
}

INT WINAPI OpenMediaTypeDialogHook(HWND hPage, LPVOID pPageContext, BOOL *pbHandled)
{
    (void)pbHandled;  // the page goes on handling the click
    return OpenMediaTypeDialog(hPage, pPageContext);
}
