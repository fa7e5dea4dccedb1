// The Cover Page page of the document sheet (template 113): front and back
// covers with their trays, the inserter's covers, transparency interleaving
// and the choice of a per-page list.  And the page names PDUIPROC exports
// that no module binds.
#include "pdbase.h"
#include "iface/pduiproc_iface.h"
#include "pageframe/pageskel.h"
#include "pageframe/dispstr.h"
#include "pageframe/cliptest.h"
#include "pageframe/hints.h"
#include "pageframe/preview.h"
#include "perpage/perpagedlg.h"
#include "constraints/constrcheck.h"
#include "model/uimodel.h"
#include "ui/pagehelp.h"
#include "drawitem.h"
#include "system/prnquery.h"
#include "pdmodule.h"
#include "pdtext.h"
#include "res/pdresid.h"
#include "system/sysquery.h"
#include <prsht.h>

#include <initializer_list>
#include <string.h>

// Binds the cover, transparency and per-page controls to fields of the driver's private settings
// (OEMDEV). Most of the work is table-driven: kCtrls ties each control to a field, a source of
// rows and a capability, and kPage hands that table and the hooks to RunPageProc. Init shapes the
// layout once from the model's capabilities, while Refresh enables controls from the state of the
// check boxes. The hooks on the front cover keep the back tray equal to the front tray in a
// driver-composed booklet. The per-page combo gets the users' list names, and the lists held in
// the sheet's work area are freed when the page is destroyed.
#define COVER_FIELD(f) .wOffset = (WORD)offsetof(OEMDEV, f), .cbField = (WORD)sizeof(((OEMDEV *)0)->f)
// For fields of the COVERMFP block nested in OEMDEV: the offset is that of the block plus that of
// the field inside it, so both kinds of row count from the start of OEMDEV.
#define COVER_MFP(f) .wOffset = (WORD)(offsetof(OEMDEV, CoverMFP) + offsetof(COVERMFP, f)), \
                     .cbField = (WORD)sizeof(((COVERMFP *)0)->f)

namespace {

enum {
    kFront = IDC_FRONT_COVER_PAGE,
    kFrontMode = IDC_FRONTCOVER_COMBO,
    kFrontTrayLabel = IDC_FRONT_COVER_INPUT_TRAY,
    kFrontTray = IDC_INPUT_TRAY,
    kBack = IDC_BACK_COVER_PAGE,
    kBackMode = IDC_BACKCOVER_COMBO,
    kBackTrayLabel = IDC_BACK_COVER_INPUT_TRAY,
    // The id's name does not tell its use here: this is the combo of the back cover's tray, bound
    // to nBackCoverTray.
    kBackTray = IDC_BCOVERPRINT,
    kPIFront = IDC_PI_FRONT_COVER,
    kPIFrontTray = IDC_PIFRONTCOVER_COMBO,
    kPIBack = IDC_PI_BACK_COVER,
    kPIBackTray = IDC_PIBACKCOVER_COMBO,
    kPerPage = IDC_PER_PAGE_SETTING,
    kPerPageList = IDC_PERPAGESETTING_COMBO,
    kPerPageEdit = IDC_SET_LIST_EDIT,
    kOHP = IDC_OHP_INTERLEAVE,
    kOHPMode = IDC_OHP_INTERLEAVE_OP,
    kOHPTrayLabel = IDC_OHP_INTERLEAVE_INPUT_TRAY,
    kOHPTray = IDC_OHPINTTRAY_COMBO,
    kOHPIcon = IDC_BOHP,
    kOHPTrayIcon = IDC_OHPINTTRAY,
    kPerPageIcon = IDC_PER_PAGE_SETTING_ICON,
    kPIFrontIcon = IDC_PI_FRONT_COVER_ICON,
    kPIBackIcon = IDC_PI_BACK_COVER_ICON,
    kDefaultBtn = IDC_DEFAULT
};

// Capability fields (their index in the feature set's capability block).
enum { kCapOHP = 4, kCapOHPModes = 5, kCapPerPage = 29, kCapPICover = 30 };

// Declared ahead because kPage takes their addresses before their bodies appear.
void Init(HWND hDlg, PAGECTX *pCtx);
void Refresh(HWND hDlg, PAGECTX *pCtx);
BOOL DrawItem(HWND hDlg, PAGECTX *pCtx, const DRAWITEMSTRUCT *pdis);

// Null while no feature set is loaded. Cap turns that into 0, so every capability then reads as
// absent and Init hides the optional groups.
const FEATURECAPS *Caps()
{
    const FEATURESET *fs = PdModule()->Model.pFeatureSet;
    return fs ? &fs->caps : NULL;
}

// Takes a pointer to member, so a caller names the capability by its field; the numbers kCapOHP
// and its neighbours serve the kCtrls table instead.
LONG Cap(LONG FEATURECAPS::*f)
{
    const FEATURECAPS *c = Caps();
    return c ? c->*f : 0;
}

// Hands out the first row of a model list and the size of one row, not of the whole list. The size
// is 0 whenever the result is null.
const BYTE *ModelList(int nList, DWORD *pcb)
{
    PDUIMODEL *pUi = PdModule()->pUi;
    *pcb = 0;
    if (!pUi || !pUi->OptList[nList].pRows)
        return NULL;
    *pcb = pUi->OptList[nList].cbRow;
    return pUi->OptList[nList].pRows;
}

// The cover modes: composed by the driver, or the device's own.
const BYTE *FrontModeRows(HWND, const PAGECTX *, DWORD *pcb)
{
    return ModelList(Cap(&FEATURECAPS::bFCoverPrint) ? OPTLIST_FCOVER_DRIVER : OPTLIST_FCOVER_DEVICE, pcb);
}

const BYTE *BackModeRows(HWND, const PAGECTX *, DWORD *pcb)
{
    return ModelList(Cap(&FEATURECAPS::bBCoverPrint) ? OPTLIST_BCOVER_DRIVER : OPTLIST_BCOVER_DEVICE, pcb);
}

const BYTE *PerPageRows(HWND, const PAGECTX *, DWORD *pcb)
{
    return ModelList(OPTLIST_PERPAGESETTING, pcb);
}

// The feature set's special tray lists (144-byte rows) and its interleave
// modes (272-byte rows).
template <class T, size_t At> const BYTE *FsRows(HWND, const PAGECTX *, DWORD *pcb)
{
    // T is the row type, whose size is reported, and At is the offset of the list's pointer in
    // FEATURESET. The pointer is copied out by its bytes, so one template serves members of
    // different pointer types.
    const FEATURESET *fs = PdModule()->Model.pFeatureSet;
    T *rows = NULL;
    if (fs)
        memcpy(&rows, (const BYTE *)fs + At, sizeof rows);
    *pcb = rows ? sizeof(T) : 0;
    return (const BYTE *)rows;
}

// Per Page Setting starts on the first row of its list.
INT_PTR OpenPerPageEdit(HWND hDlg, PAGECTX *pCtx)
{
    SHEETWORK *w = GetPageWork(pCtx);
    if (w)
        w->nPerPageSelRow = 0;
    return OpenPerPageSettingDlg(hDlg, pCtx);
}

// Needed ahead of kCtrls because of a cycle: the table points to these hooks, the hooks look up
// the back tray through kPage, and kPage points to the table.
void FrontCoverSet(HWND hDlg, PAGECTX *pCtx);
BOOL FrontTrayChanged(HWND hDlg, PAGECTX *pCtx);

// One row a control, ended by the empty row. A capability of -1 ties the control to none. The
// transparency modes have a capability of their own (kCapOHPModes), apart from the check box and
// tray (kCapOHP), because a model can offer interleaving without a choice of modes. A field added
// here must exist in OEMDEV or COVERMFP, since offset and size are taken from it.
const PAGECTRL kCtrls[] = {
    {.nCtrlId = kFront, .nKind = PAGECTL_CHECK, COVER_FIELD(bFrontCover), .nCapability = -1, .nPictureId = kFrontMode,
     .pfnAfterRules = FrontCoverSet},
    {.nCtrlId = kFrontMode, .nKind = PAGECTL_COMBO, COVER_FIELD(nFrontCoverMode), .pfnRows = FrontModeRows,
     .nCapability = -1, .nItemHeight = 32, .pszClipLabel = WSTR("FrontCover Combo")},
    {.nCtrlId = kFrontTrayLabel, .nKind = PAGECTL_LABEL, .nCapability = -1},
    {.nCtrlId = kFrontTray, .nKind = PAGECTL_COMBO, COVER_FIELD(nFrontCoverTray),
     .pfnRows = FsRows<OPTROW144, offsetof(FEATURESET, pFCoverTray)>, .nCapability = -1, .nItemHeight = 16,
     .pszClipLabel = WSTR("FCoverTray Combo"), .pfnAfterChange = FrontTrayChanged},
    {.nCtrlId = kBack, .nKind = PAGECTL_CHECK, COVER_FIELD(bBackCover), .nCapability = -1, .nPictureId = kBackMode},
    {.nCtrlId = kBackMode, .nKind = PAGECTL_COMBO, COVER_FIELD(nBackCoverMode), .pfnRows = BackModeRows,
     .nCapability = -1, .nItemHeight = 32, .pszClipLabel = WSTR("BackCover Combo")},
    {.nCtrlId = kBackTrayLabel, .nKind = PAGECTL_LABEL, .nCapability = -1},
    {.nCtrlId = kBackTray, .nKind = PAGECTL_COMBO, COVER_FIELD(nBackCoverTray),
     .pfnRows = FsRows<OPTROW144, offsetof(FEATURESET, pBCoverTray)>, .nCapability = -1, .nItemHeight = 16,
     .pszClipLabel = WSTR("BCoverTray Combo")},
    {.nCtrlId = kPIFront, .nKind = PAGECTL_CHECK, COVER_MFP(bPIFCover), .nCapability = kCapPICover,
     .nPictureId = kPIFrontTray},
    {.nCtrlId = kPIFrontTray, .nKind = PAGECTL_COMBO, COVER_MFP(nPIFCoverTray),
     .pfnRows = FsRows<OPTROW144, offsetof(FEATURESET, pPIFrontCover)>, .nCapability = kCapPICover, .nItemHeight = 16,
     .pszClipLabel = WSTR("PIFrontCover Combo")},
    {.nCtrlId = kPIBack, .nKind = PAGECTL_CHECK, COVER_MFP(bPIBCover), .nCapability = kCapPICover,
     .nPictureId = kPIBackTray},
    {.nCtrlId = kPIBackTray, .nKind = PAGECTL_COMBO, COVER_MFP(nPIBCoverTray),
     .pfnRows = FsRows<OPTROW144, offsetof(FEATURESET, pPIBackCover)>, .nCapability = kCapPICover, .nItemHeight = 16,
     .pszClipLabel = WSTR("PIBackCover Combo")},
    {.nCtrlId = kPerPage, .nKind = PAGECTL_CHECK, COVER_MFP(bUsePerPageSet), .nCapability = kCapPerPage,
     .nPictureId = kPerPageList},
    {.nCtrlId = kPerPageList, .nKind = PAGECTL_COMBO, COVER_MFP(nPerPageList), .pfnRows = PerPageRows,
     .nCapability = kCapPerPage, .nItemHeight = 16, .pszClipLabel = WSTR("PerPageSetting Combo")},
    {.nCtrlId = kPerPageEdit, .nKind = PAGECTL_OPENER, .nCapability = -1, .pfnOpen = OpenPerPageEdit},
    {.nCtrlId = kOHP, .nKind = PAGECTL_CHECK, COVER_FIELD(bOHP), .nCapability = kCapOHP, .nPictureId = kOHPMode},
    {.nCtrlId = kOHPMode, .nKind = PAGECTL_COMBO, COVER_FIELD(nOHPMode),
     .pfnRows = FsRows<OPTROW272, offsetof(FEATURESET, pOHPInterleave)>, .nCapability = kCapOHPModes, .nItemHeight = 32,
     .pszClipLabel = WSTR("OHP_Interleave Combo")},
    {.nCtrlId = kOHPTrayLabel, .nKind = PAGECTL_LABEL, .nCapability = kCapOHP},
    {.nCtrlId = kOHPTray, .nKind = PAGECTL_COMBO, COVER_FIELD(nOHPTray),
     .pfnRows = FsRows<OPTROW144, offsetof(FEATURESET, pOHPIntTray)>, .nCapability = kCapOHP, .nItemHeight = 16,
     .pszClipLabel = WSTR("OHPIntTray Combo")},
    {},
};

// Ended by 0. The per-page check box and combo are listed, but the button that opens the list
// editor is not.
const LONG kReadOnly[] = {IDC_PREVIEW, IDC_SETTING_ICON_PANEL, IDC_VIEWTOGGLE, IDC_FAVOURITE_SETTINGS_GROUP, IDC_EASYSETLIST, IDC_EASYSETSAVE, IDC_EASYSETEDIT, kFront, kFrontMode, kFrontTrayLabel, kFrontTray,
                          kBack, kBackMode, kBackTrayLabel, kBackTray, kPerPage, kPerPageList, kOHP, kOHPMode,
                          kOHPTrayLabel, kOHPTray, kPIFront, kPIFrontTray, kPIBack, kPIBackTray, kDefaultBtn, 0};

// Pairs of control id and help topic, ended by 0, 0. The icon, label and combo of one option share
// a topic, and -1 marks controls without one.
const DWORD kHelp[] = {IDC_PREVIEW_FRAME, (DWORD)-1, IDC_PREVIEW, (DWORD)-1, IDC_SETTING_ICON_PANEL, (DWORD)-1, IDC_FAVOURITE_SETTINGS_GROUP, 9570, IDC_EASYSETLIST, 9570, IDC_EASYSETSAVE, 9580,
                       IDC_EASYSETEDIT, 9590, IDC_SEPARATOR, (DWORD)-1, IDC_BFRONTCOVER, 3010, IDC_FRONT_COVER_PAGE, 3010, IDC_FRONTCOVER_COMBO, 3010, IDC_FCOVERTRAY, 3020, IDC_FRONT_COVER_INPUT_TRAY, 3020,
                       IDC_INPUT_TRAY, 3020, IDC_BBACKCOVER, 3030, IDC_BACK_COVER_PAGE, 3030, IDC_BACKCOVER_COMBO, 3030, IDC_BCOVERTRAY, 3040, IDC_BACK_COVER_INPUT_TRAY, 3040, IDC_BCOVERPRINT, 3040,
                       IDC_BOHP, 3070, IDC_OHP_INTERLEAVE, 3070, IDC_OHP_INTERLEAVE_OP, 3070, IDC_OHPINTTRAY, 3080, IDC_OHP_INTERLEAVE_INPUT_TRAY, 3080, IDC_OHPINTTRAY_COMBO, 3080, IDC_EASYSETEDIT_LINE, (DWORD)-1,
                       IDC_PER_PAGE_SETTING_ICON, 3100, IDC_PER_PAGE_SETTING, 3100, IDC_PERPAGESETTING_COMBO, 3100, IDC_SET_LIST_EDIT, 3110, IDC_PI_FRONT_COVER, 3120, IDC_PIFRONTCOVER_COMBO, 3120, IDC_PI_FRONT_COVER_ICON, 3120,
                       IDC_PI_BACK_COVER, 3130, IDC_PIBACKCOVER_COMBO, 3130, IDC_PI_BACK_COVER_ICON, 3130, IDC_SEPARATOR_LINE, (DWORD)-1, IDC_HINTICON, (DWORD)-1, IDC_HINTTEXT, (DWORD)-1,
                       IDC_WEBBUTTON, 9520, IDC_VIEWTOGGLE, 11000, IDC_DEFAULT, 9510, 0, 0};

// Tests the frame's common controls, which have no row in kCtrls; the combos of the page carry
// their clip labels in that table.
void ClipTest(HWND hDlg, DWORD mode)
{
    LONG b = LOWORD(GetDialogBaseUnits());
    ClipTestCtrlText(hDlg, IDC_FAVOURITE_SETTINGS_GROUP, CLIPKIND_STATIC, NULL, mode);
    // The allowance is the dialog base width rounded down to an even number, plus 34: base widths
    // of 8 and 9 both give 42.
    ClipTestComboItems(hDlg, IDC_EASYSETLIST, WSTR("EasySet Combo"), (b & ~1L) + 34, mode);
    ClipTestCtrlText(hDlg, IDC_EASYSETSAVE, CLIPKIND_BUTTON, NULL, mode);
    ClipTestCtrlText(hDlg, IDC_EASYSETEDIT, CLIPKIND_BUTTON, NULL, mode);
    ClipTestCtrlText(hDlg, kDefaultBtn, CLIPKIND_BUTTON, NULL, mode);
    ClipTestCtrlText(hDlg, IDC_VIEWTOGGLE, CLIPKIND_BUTTON, NULL, mode);
    ClipTestCtrlText(hDlg, IDC_WEBBUTTON, CLIPKIND_BUTTON, NULL, mode);
}

void NamePerPageItems(HWND hDlg, PAGECTX *pCtx);

// The per-page list shows the lists' own names wherever the page is filled.
// Leaving the page never keeps the user, whatever is chosen.
const PAGEDEF kPage = {
    .nTemplateId = IDD_COVERPAGEPAGE, .nKind = PAGEKIND_DOCUMENT, .nTextTable = CTRLTEXT_COVERPAGE, .nLogoIndex = 3,
    .dwHelpContext = 3001, .pHelpIds = kHelp, .pReadOnlyIds = kReadOnly, .pCtrls = kCtrls,
    .pszClipName = WSTR("Cover Page Tab"), .pfnInit = Init, .pfnRefresh = Refresh, .pfnDrawItem = DrawItem,
    .pfnClipTest = ClipTest, .pfnFill = NamePerPageItems, .bLeaveUnread = TRUE,
};

void Enable(HWND hDlg, int id, BOOL on)
{
    HWND h = GetDlgItem(hDlg, id);
    if (h)
        EnableVisibleWnd(h, on);
}

BOOL Checked(HWND hDlg, int id)
{
    return IsDlgButtonChecked(hDlg, id) != BST_UNCHECKED;
}

// A check box counts only while it can be used.
BOOL CheckedAndEnabled(HWND hDlg, int id)
{
    HWND h = GetDlgItem(hDlg, id);
    return h && IsWindowEnabled(h) && Checked(hDlg, id);
}

// Booklet with covers the driver composes: the back cover comes from the
// front cover's tray.
bool DriverBooklet(const OEMDEV *pOem)
{
    // All three capabilities are needed besides the booklet value 3 of nDuplex. A model lacking
    // one of them keeps independent cover trays.
    return Cap(&FEATURECAPS::bBookletPrint) && Cap(&FEATURECAPS::bFCoverPrint) && Cap(&FEATURECAPS::bBCoverPrint) &&
           pOem->nDuplex == 3;
}

// Only hides or moves controls, by capabilities alone; no setting is read or changed. Enabling is
// left to Refresh.
void Init(HWND hDlg, PAGECTX *)
{
    if (!Cap(&FEATURECAPS::bOHP_Interleave)) {
        for (int id : {(int)kOHPIcon, (int)kOHP, (int)kOHPMode, (int)kOHPTrayIcon, (int)kOHPTrayLabel, (int)kOHPTray})
            ShowDlgItem(hDlg, id, FALSE);
    } else if (!Cap(&FEATURECAPS::bOHP_Interleave_op)) {
        // No interleave modes: the tray row takes the mode combo's place.
        RECT mode, r;
        if (GetDlgItemRect(hDlg, kOHPMode, &mode)) {
            // Looks for the topmost edge of the three tray controls, starting from the largest
            // LONG so that any real edge replaces it. If none of them exists it stays, and the
            // shift becomes 0.
            LONG top = 0x7FFFFFFF;
            for (int id : {(int)kOHPTrayIcon, (int)kOHPTrayLabel, (int)kOHPTray})
                if (GetDlgItemRect(hDlg, id, &r) && r.top < top)
                    top = r.top;
            // One shift for all three keeps their offsets to each other. With the mode combo at
            // 100 and the tray controls at 130, 134 and 132, dy is 30 and they land at 100, 104
            // and 102.
            LONG dy = top == 0x7FFFFFFF ? 0 : top - mode.top;
            for (int id : {(int)kOHPTrayIcon, (int)kOHPTrayLabel, (int)kOHPTray})
                if (GetDlgItemRect(hDlg, id, &r))
                    MoveWindow(GetDlgItem(hDlg, id), r.left, r.top - dy, r.right - r.left, r.bottom - r.top, FALSE);
        }
        ShowDlgItem(hDlg, kOHPMode, FALSE);
    }
    if (!Cap(&FEATURECAPS::bPerPageSetting))
        for (int id : {(int)kPerPageIcon, (int)kPerPage, (int)kPerPageList, (int)kPerPageEdit})
            ShowDlgItem(hDlg, id, FALSE);
    if (!Cap(&FEATURECAPS::bPICover))
        for (int id : {(int)kPIFront, (int)kPIFrontTray, (int)kPIFrontIcon, (int)kPIBack, (int)kPIBackTray,
                       (int)kPIBackIcon})
            ShowDlgItem(hDlg, id, FALSE);
}

// The per-page rows show the user's name of their list where it has one.
void NamePerPageItems(HWND hDlg, PAGECTX *pCtx)
{
    // Skipped when the model has no per-page setting, as Init has hidden the combo then.
    HWND h = GetDlgItem(hDlg, kPerPageList);
    if (!h || !Cap(&FEATURECAPS::bPerPageSetting))
        return;
    int n = (int)SendMessageW(h, CB_GETCOUNT, 0, 0);
    for (int i = 0; i < n && i < PERPAGE_LISTS; i++) {
        // Combo rows count from 0 and the lists from 1, so row 0 shows the name of list 1. A list
        // that is missing or unnamed keeps the text the row already has.
        const PERPAGELIST *l = GetPagePerPageList(pCtx, i + 1);
        WCHAR name[PERPAGE_LIST_NAME_CCH + 1] = {};
        if (l)
            PdCopyText(name, PERPAGE_LIST_NAME_CCH + 1, l->szName, PERPAGE_LIST_NAME_CCH);
        if (!name[0])
            continue;
        // A combo box cannot change an item's text in place, so the row is deleted and inserted
        // again at the same index. Its item data must be saved first and put back, because
        // DrawItem uses it as the pointer to the option row.
        LRESULT data = SendMessageW(h, CB_GETITEMDATA, (WPARAM)i, 0);
        SendMessageW(h, CB_DELETESTRING, (WPARAM)i, 0);
        SendMessageW(h, CB_INSERTSTRING, (WPARAM)i, (LPARAM)name);
        SendMessageW(h, CB_SETITEMDATA, (WPARAM)i, data);
    }
    // Deleting the selected row clears the combo's selection, so it is set again from the stored
    // setting once the names are in.
    SetPageControl(hDlg, FindPageCtrl(&kPage, kPerPageList), GetPageOEMDev(pCtx));
}

// Works from the check boxes as they stand on the page, so they must show the current settings
// before this runs. Only the booklet test looks at the stored settings.
void Refresh(HWND hDlg, PAGECTX *pCtx)
{
    const OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!pOem)
        return;
    BOOL f = Checked(hDlg, kFront);
    for (int id : {(int)kFrontMode, (int)kFrontTrayLabel, (int)kFrontTray})
        Enable(hDlg, id, f);
    BOOL b = CheckedAndEnabled(hDlg, kBack);
    for (int id : {(int)kBackMode, (int)kBackTrayLabel, (int)kBackTray})
        Enable(hDlg, id, b);
    // Must follow the loop above, which has just enabled the tray with the other back cover
    // controls. With both covers on in a driver-composed booklet the tray is dictated by the front
    // cover and cannot be chosen.
    if (DriverBooklet(pOem) && f && b)
        Enable(hDlg, kBackTray, FALSE);
    BOOL i = Checked(hDlg, kOHP);
    // Without the modes Init has hidden this combo, so its state is left alone.
    if (Cap(&FEATURECAPS::bOHP_Interleave_op))
        Enable(hDlg, kOHPMode, i);
    Enable(hDlg, kOHPTrayLabel, i);
    Enable(hDlg, kOHPTray, i);
    const DEVOPTION *dev = GetPageDevOption(pCtx);
    HANDLE hp = GetPagePrinter(pCtx);
    // Per-page settings are blocked only when everything here holds: the model has the EMF spool
    // capability, the system is older than NT 6, the printer is a connection, and the device
    // option for EMF spooling is on. The handle is checked for both null and -1 before it is
    // queried.
    if (Cap(&FEATURECAPS::bEMFSpool) && !IsNt6OrLater() && hp && hp != (HANDLE)-1 && IsPrnConnection(hp) && dev &&
        dev->nEMFSpool != 0) {
        for (int id : {(int)kPerPage, (int)kPerPageList, (int)kPerPageEdit})
            Enable(hDlg, id, FALSE);
    } else {
        // The editor button follows the check box like the combo, so lists can be edited only
        // while per-page setting is on.
        Enable(hDlg, kPerPageList, Checked(hDlg, kPerPage));
        Enable(hDlg, kPerPageEdit, Checked(hDlg, kPerPage));
    }
    // The inserter's trays need a box that is both checked and enabled, so a box that is checked
    // but disabled leaves its tray unusable.
    Enable(hDlg, kPIFrontTray, CheckedAndEnabled(hDlg, kPIFront));
    Enable(hDlg, kPIBackTray, CheckedAndEnabled(hDlg, kPIBack));
    EnableDevWebPageButton(hDlg, pCtx);
}

// Shows the stored back tray in its combo; the setting must be written before this is called.
void SelectBackTray(HWND hDlg, PAGECTX *pCtx)
{
    SetPageControl(hDlg, FindPageCtrl(&kPage, kBackTray), GetPageOEMDev(pCtx));
}

// A driver-composed booklet prints both covers from one tray: the back
// cover follows the front cover's tray when the front cover is switched
// on (whether the rules kept the click or not), and when the front tray
// changes while both covers are on.
void FollowFrontTray(HWND hDlg, PAGECTX *pCtx, bool bNotify)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    // Equal trays end the work early, so the sheet is not told of a change that did not happen.
    if (!pOem || !DriverBooklet(pOem) || !pOem->bFrontCover || pOem->nBackCoverTray == pOem->nFrontCoverTray)
        return;
    // The setting is written before the combo is updated, because SelectBackTray reads it from
    // there. With front tray 2 and back tray 5, the back tray becomes 2.
    pOem->nBackCoverTray = pOem->nFrontCoverTray;
    SelectBackTray(hDlg, pCtx);
    if (bNotify)
        NotifyPageChanged(hDlg, &kPage, pCtx);
}

// Does not ask whether the back cover is on, unlike FrontTrayChanged, so the trays already agree
// if the back cover is switched on later. Notifies, because the tray is a second setting changed
// besides the click.
void FrontCoverSet(HWND hDlg, PAGECTX *pCtx)
{
    FollowFrontTray(hDlg, pCtx, true);
}

BOOL FrontTrayChanged(HWND hDlg, PAGECTX *pCtx)
{
    const OEMDEV *pOem = GetPageOEMDev(pCtx);
    // The sheet is told of the change itself once this answers.
    if (pOem && pOem->bBackCover)
        FollowFrontTray(hDlg, pCtx, false);
    // Answers TRUE in every case, also when no tray had to follow.
    return TRUE;
}

// The picture row of a cover mode.
int CoverPictureRow(LONG id)
{
    // Mode ids and picture rows differ in order: 2 gives row 3, 3 gives row 4 and 5 gives row 2.
    // Modes 1 and 4 share row 1, and an unknown id falls back to row 0.
    switch (id) {
    case 1:
    case 4:
        return 1;
    case 2:
        return 3;
    case 3:
        return 4;
    case 5:
        return 2;
    default:
        return 0;
    }
}

// Paints the page's own combos and returns FALSE for other controls. The mode combos get a picture
// with text, the tray and per-page combos a small icon with text. The item data is the option row
// the item was filled from, and its id and unavailable mark steer the drawing.
BOOL DrawItem(HWND hDlg, PAGECTX *pCtx, const DRAWITEMSTRUCT *pdis)
{
    int id = (int)pdis->CtlID;
    if (pdis->CtlType != ODT_COMBOBOX)
        return FALSE;
    // An item id of -1 means the combo has no item to draw. Item data equal to CB_ERR is no
    // pointer either, so both cases end up without a row.
    const BYTE *row = pdis->itemID != (UINT)-1 ? (const BYTE *)pdis->itemData : NULL;
    if (row == (const BYTE *)(LONG_PTR)CB_ERR)
        row = NULL;
    LONG rowId = 0, marked = 0;
    if (row) {
        memcpy(&rowId, row + offsetof(OPTIONITEM, nId), sizeof rowId);
        memcpy(&marked, row + offsetof(OPTIONITEM, nUnavailable), sizeof marked);
    }
    WCHAR text[CTRLTEXT_CCH + 1] = {};
    // Longer texts are not fetched, since CB_GETLBTEXT takes no buffer size and would write past
    // the end; the item is then drawn without text.
    if (pdis->itemID != (UINT)-1 && SendMessageW(pdis->hwndItem, CB_GETLBTEXTLEN, pdis->itemID, 0) < CTRLTEXT_CCH)
        SendMessageW(pdis->hwndItem, CB_GETLBTEXT, pdis->itemID, (LPARAM)text);
    if (id == kFrontMode || id == kBackMode || id == kOHPMode) {
        // A pure focus change skips the picture and goes on to the focus rectangle below.
        if (row && (pdis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) {
            DrawItemBackground(pdis);
            // Transparency modes 1 and 2 use picture rows 1 and 2 and others row 0. They carry no
            // mark for unavailable rows, while both cover combos add the overlay pair 779 and 780.
            if (id == kOHPMode)
                DrawItemIconOverlayText(pdis, 183, 184, rowId == 1 ? 1 : rowId == 2 ? 2 : 0, text, 0, 0);
            else if (id == kFrontMode)
                DrawItemIconOverlayText(pdis, 178, 180, CoverPictureRow(rowId), text, marked ? 779 : 0,
                                        marked ? 780 : 0);
            else
                DrawItemIconOverlayText(pdis, 181, 182, CoverPictureRow(rowId), text, marked ? 779 : 0,
                                        marked ? 780 : 0);
        }
        if ((pdis->itemAction & ODA_FOCUS) || pdis->itemID == (UINT)-1 ||
            ((pdis->itemState & ODS_FOCUS) && GetFocus() == pdis->hwndItem))
            DrawItemFocusRect(pdis);
        return TRUE;
    }
    if (id == kFrontTray || id == kBackTray || id == kOHPTray || id == kPIFrontTray || id == kPIBackTray ||
        id == kPerPageList) {
        // Painted in full for every action, unlike the mode combos, and also without a row, which
        // gives an empty background with no icon.
        DrawItemBackground(pdis);
        UINT icon = 0;
        // An unavailable row is still listed and only marked; the per-page list uses a different
        // icon from the trays.
        if (marked)
            icon = id == kPerPageList ? 32516 : 32515;
        DrawItemSysIconText(pdis, icon, text);
        if (pdis->itemState & ODS_FOCUS)
            DrawItemFocusRect(pdis);
        return TRUE;
    }
    return FALSE;
}

} // namespace

INT_PTR CALLBACK Prc_DocCoverPageProc_T2(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // The context is fetched before the page frame handles the message, and the lists are freed
    // only after it, so the frame's own handling can still use them.
    if (uMsg == WM_DESTROY) {
        // The per-page lists the sheet still holds go with the page.
        PAGECTX *pCtx = GetStoredPageCtx(hDlg);
        INT_PTR r = RunPageProc(&kPage, hDlg, uMsg, wParam, lParam);
        SHEETWORK *w = pCtx ? GetPageWork(pCtx) : NULL;
        for (int k = 0; w && k < PERPAGE_LISTS; k++) {
            if (w->pPerPageList[k])
                FreePerPageList((PERPAGELIST *)w->pPerPageList[k]);
            // Clearing the slot keeps the work area, which outlives this loop, from pointing to a
            // freed list.
            w->pPerPageList[k] = NULL;
        }
        return r;
    }
    return RunPageProc(&kPage, hDlg, uMsg, wParam, lParam);
}

// Page names of other models' sheets that this module answers without a
// page: every message is left unhandled.
INT_PTR CALLBACK Prc_DocCoverPageProc(HWND, UINT, WPARAM, LPARAM)
{
    // For a dialog procedure 0 means the message was not processed, so the dialog manager applies
    // its default handling.
    return 0;
}
INT_PTR CALLBACK Prc_DocCoverPageProc_T3(HWND, UINT, WPARAM, LPARAM)
{
    return 0;
}
INT_PTR CALLBACK Prc_DocFaxProc(HWND, UINT, WPARAM, LPARAM)
{
    return 0;
}
INT_PTR CALLBACK Prc_DocFinishingProc_T1(HWND, UINT, WPARAM, LPARAM)
{
    return 0;
}
INT_PTR CALLBACK Prc_DocQualityPrnMonoProc(HWND, UINT, WPARAM, LPARAM)
{
    return 0;
}
INT_PTR CALLBACK Prc_DocQualityProc(HWND, UINT, WPARAM, LPARAM)
{
    return 0;
}
