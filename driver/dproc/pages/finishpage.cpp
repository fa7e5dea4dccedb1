// The Finish page of the document sheet (template 110): staple, punch,
// centre staple and erase, fold, trim, division into sets, the finish tray
// and its mode, paper arrangement, upper load, tandem, perfect binding and
// tab image shift.
#include "pdbase.h"
#include "iface/pduiproc_iface.h"
#include "pageframe/pageskel.h"
#include "ui/dlgstate.h"
#include "pageframe/dispstr.h"
#include "pageframe/hints.h"
#include "pageframe/preview.h"
#include "pageframe/cliptest.h"
#include "pages/finishpos.h"
#include "pageframe/finishmarks.h"
#include "paperdlg/paperdlg.h"
#include "devmode/sheetrules.h"
#include "model/helpers.h"
#include "pageframe/uihelpers.h"
#include "stores/easyset.h"
#include "pdmodule.h"
#include "res/pdresid.h"
#include "constraints/constrcheck.h"
#include <commctrl.h>
#include <prsht.h>
#include <initializer_list>
#include <string.h>

namespace {

// Runs one property sheet page: kFinishPage hands tables and callbacks to RunPageProc, and most
// combo and check boxes are described by rows of kFinishCtrls alone. The division check box, its
// number edit and its spin have their own handlers, because edit and spin write each other;
// DivisionFlags, kept on the window, stops that from looping. The handlers change the OEMDEV
// record of the page context, then check constraints, renew marks and hints, and report the
// change. InitFinish must run before the number is shown, since it sets the spin's range, and
// OnDestroy undoes its subclassing.
const LONG kPageId = IDD_FINISHPAGE;
const int kMsgCaptionRow = 1;
const int kMsgRangeRow = 2;
const int kMsgDivisionRow = 50;
const UINT kWarningIcon = 32515;

// Turns a member of FEATURECAPS into its index counted in LONGs, the form Cap() expects, so a
// table can name a capability as a plain number.
#define CAP(name) (LONG)(offsetof(FEATURECAPS, name) / sizeof(LONG))
// Byte offset of a field within OEMDEV. The tables pair it with a byte count, and the two must
// agree with the member's real type.
#define OFS(f) (WORD) offsetof(OEMDEV, f)

const FEATURESET *Features()
{
    return PdModule()->Model.pFeatureSet;
}

// Reads one capability by index. Without a feature set, or with an index outside FEATURECAPS, the
// answer is 0, which callers treat as a missing feature. The bounds test must stay ahead of the
// copy, because the index is turned straight into an address.
LONG Cap(LONG index)
{
    const FEATURESET *fs = Features();
    LONG v = 0;
    if (fs && index >= 0 && (size_t)index < sizeof(FEATURECAPS) / sizeof(LONG))
        memcpy(&v, (const BYTE *)&fs->caps + index * sizeof(LONG), sizeof v);
    return v;
}

// ---- the option lists of the combo boxes ------------------------------------
#define ROWS_OF(fn, member, type)                                  \
    const BYTE *fn(HWND, const PAGECTX *, DWORD *pcbRow)           \
    {                                                              \
        const FEATURESET *fs = Features();                         \
        *pcbRow = fs && fs->member ? (DWORD)sizeof(type) : 0;      \
        return fs ? (const BYTE *)fs->member : NULL;               \
    }
// The row types differ in size, so each callback also reports the size of its row for stepping
// through the list. A model without the list gives a null pointer and a row size of 0.
ROWS_OF(StapleRows, pStaple, OPTROW288)
ROWS_OF(PunchRows, pHolePunch, OPTROW288)
ROWS_OF(FoldRows, pFolding, OPTROW240)
ROWS_OF(TrayRows, pOutputTray, OPTROW272)
ROWS_OF(ModeRows, pOutputOrder, OPTROW240)
ROWS_OF(ArrangementRows, pPaperArrangement, OPTROW272)
#undef ROWS_OF

// The combo boxes come first, in the order the page reads them when it is
// left; the check boxes whose change needs nothing beyond the common
// handler follow; the labels are here for the text-fit report.
const PAGECTRL kFinishCtrls[] = {
    {.nCtrlId = IDC_STAPLE_POS, .nKind = PAGECTL_COMBO, .wOffset = OFS(nStapleMode), .cbField = 1,
     .pfnRows = StapleRows, .nCapability = -1, .nItemHeight = 16, .pszClipLabel = WSTR("Staple Combo")},
    {.nCtrlId = IDC_HOLEPUNCH, .nKind = PAGECTL_COMBO, .wOffset = OFS(nPunchNum), .cbField = 1, .pfnRows = PunchRows,
     .nCapability = -1, .nItemHeight = 16, .pszClipLabel = WSTR("HolePunch Combo")},
    {.nCtrlId = IDC_OUTPUTTRAY, .nKind = PAGECTL_COMBO, .wOffset = OFS(nOutBin), .cbField = 2, .pfnRows = TrayRows,
     .nCapability = -1, .nItemHeight = 16, .pszClipLabel = WSTR("OutputTray Combo")},
    {.nCtrlId = IDC_OUTPUTORDER, .nKind = PAGECTL_COMBO, .wOffset = OFS(nOutputMode), .cbField = 1, .pfnRows = ModeRows,
     .nCapability = -1, .nItemHeight = 16, .pszClipLabel = WSTR("OutputOrder Combo")},
    {.nCtrlId = IDC_FOLDING, .nKind = PAGECTL_COMBO, .wOffset = OFS(nFoldingMode), .cbField = 1, .pfnRows = FoldRows,
     .nCapability = -1, .nItemHeight = 32, .pszClipLabel = WSTR("Folding Combo")},
    {.nCtrlId = IDC_PAPER_ARRANGEMENT, .nKind = PAGECTL_COMBO, .wOffset = OFS(bPaperArrangement), .cbField = 1,
     .pfnRows = ArrangementRows, .nCapability = -1, .nItemHeight = 16, .pszClipLabel = WSTR("PaperArrangement Combo")},
    {.nCtrlId = IDC_STAPLE, .nKind = PAGECTL_CHECK, .wOffset = OFS(bStaple), .cbField = 1, .nCapability = -1},
    {.nCtrlId = IDC_PUNCH, .nKind = PAGECTL_CHECK, .wOffset = OFS(bPunch), .cbField = 1, .nCapability = -1},
    {.nCtrlId = IDC_FOLD, .nKind = PAGECTL_CHECK, .wOffset = OFS(bFolding), .cbField = 1, .nCapability = -1},
    {.nCtrlId = IDC_CENTER_STAPLE, .nKind = PAGECTL_CHECK, .wOffset = OFS(bCenterStapleFold), .cbField = 1,
     .nCapability = -1},
    {.nCtrlId = IDC_CENTER_ERASE, .nKind = PAGECTL_CHECK, .wOffset = OFS(bCenterErase), .cbField = 1,
     .nCapability = -1},
    {.nCtrlId = IDC_TRIM, .nKind = PAGECTL_CHECK, .wOffset = OFS(bTrim), .cbField = 1, .nCapability = -1},
    {.nCtrlId = IDC_UPPER_LOAD_PERMISSION, .nKind = PAGECTL_CHECK, .wOffset = OFS(bPileMode), .cbField = 1,
     .nCapability = -1},
    {.nCtrlId = IDC_TANDEM_MODE, .nKind = PAGECTL_CHECK, .wOffset = OFS(bTandem), .cbField = 1, .nCapability = -1},
    // Perfect binding and tab image shift, and the dialogs their buttons
    // open, leave the preset selection as it is.
    {.nCtrlId = IDC_PERFECT_BINDING, .nKind = PAGECTL_CHECK, .wOffset = OFS(bPerfectBinding), .cbField = 1,
     .nCapability = -1, .bKeepPreset = TRUE},
    {.nCtrlId = IDC_TAB_IMAGE_SHIFT, .nKind = PAGECTL_CHECK, .wOffset = OFS(bTabImageShift), .cbField = 1,
     .nCapability = -1, .bKeepPreset = TRUE},
    {.nCtrlId = IDC_PERFECT_BINDING_SETTING, .nKind = PAGECTL_OPENER, .nCapability = -1,
     .pfnOpen = OpenPerfectBindingDlg, .bKeepPreset = TRUE},
    {.nCtrlId = IDC_TAB_IMAGESHIFT_SETTING, .nKind = PAGECTL_OPENER, .nCapability = -1,
     .pfnOpen = OpenTABImageShiftDlg, .bKeepPreset = TRUE},
    {.nCtrlId = IDC_DIVISION_CREDIT, .nKind = PAGECTL_LABEL, .nCapability = -1},
    {.nCtrlId = IDC_DIVISION_CREDIT_RANGE, .nKind = PAGECTL_LABEL, .nCapability = -1},
    {.nCtrlId = IDC_FINISH_TRAY, .nKind = PAGECTL_LABEL, .nCapability = -1},
    {.nCtrlId = IDC_FINISH_TRAY_MODE, .nKind = PAGECTL_LABEL, .nCapability = -1},
    {.nCtrlId = IDC_PAPER_ARRANGEMENT_LABEL, .nKind = PAGECTL_LABEL, .nCapability = -1},
    {},
};

// The groups a model without the feature does not show.
struct CapGroup {
    // Index from CAP(); the group is hidden when Cap() returns 0 for it.
    LONG nCap;
    // Unused places at the end are 0 and are skipped. The division group is the longest with six
    // ids, so a group of more than seven needs a larger array.
    LONG ids[7];
};
// A control that belongs to a feature must be listed here with its icon and label, or it stays on
// the page of a model that lacks the feature.
const CapGroup kCapGroups[] = {
    {CAP(bStaple), {IDC_STAPLE, IDC_STAPLE_POS, IDC_STAPLE_ICON}},
    {CAP(bHolePunch), {IDC_PUNCH, IDC_HOLEPUNCH, IDC_HOLEPUNCH_ICON}},
    {CAP(bCenterStaple), {IDC_CENTER_STAPLE, IDC_CENTER_STAPLE_ICON}},
    {CAP(bCenterErase), {IDC_CENTER_ERASE, IDC_CENTER_ERASE_ICON}},
    {CAP(bFolding), {IDC_FOLD, IDC_FOLDING, IDC_FOLDING_ICON}},
    {CAP(bTrim), {IDC_TRIM, IDC_TRIM_ICON}},
    {CAP(bDivideOutput),
     {IDC_DIVIDEOUTPUT, IDC_DIVISION_FINISH, IDC_DIVISION_CREDIT, IDC_DIVISION_CREDIT_EDIT, IDC_DIVISION_CREDIT_SPIN,
      IDC_DIVISION_CREDIT_RANGE}},
    {CAP(bOutputTray), {IDC_FINISH_TRAY, IDC_OUTPUTTRAY, IDC_OUTPUTTRAY_ICON}},
    {CAP(bOutputOrder), {IDC_FINISH_TRAY_MODE, IDC_OUTPUTORDER, IDC_OUTPUTORDER_ICON}},
    {CAP(bPileMode), {IDC_UPPER_LOAD_PERMISSION, IDC_PILEMODE}},
    {CAP(bTandem), {IDC_TANDEM_MODE, IDC_TANDEM}},
    {CAP(bPerfectBinding), {IDC_PERFECT_BINDING, IDC_PERFECT_BINDING_SETTING, IDC_PERFECT_BINDING_ICON}},
    {CAP(bTABImageShift), {IDC_TAB_IMAGE_SHIFT, IDC_TAB_IMAGESHIFT_SETTING}},
    {CAP(bPaperArrangement), {IDC_PAPER_ARRANGEMENT_LABEL, IDC_PAPER_ARRANGEMENT, IDC_PAPER_ARRANGEMENT_ICON}},
};

// The list ends with 0, so new ids go before it.
const LONG kReadOnlyIds[] = {IDC_PREVIEW, IDC_SETTING_ICON_PANEL, IDC_VIEWTOGGLE, IDC_FAVOURITE_SETTINGS_GROUP, IDC_EASYSETLIST, IDC_EASYSETSAVE, IDC_EASYSETEDIT, IDC_STAPLE, IDC_STAPLE_POS, IDC_PUNCH, IDC_HOLEPUNCH, IDC_CENTER_STAPLE,
                             IDC_CENTER_ERASE, IDC_FOLD, IDC_FOLDING, IDC_TRIM, IDC_DIVISION_FINISH, IDC_DIVISION_CREDIT, IDC_DIVISION_CREDIT_EDIT, IDC_DIVISION_CREDIT_RANGE, IDC_FINISH_TRAY, IDC_OUTPUTTRAY, IDC_FINISH_TRAY_MODE, IDC_OUTPUTORDER,
                             IDC_UPPER_LOAD_PERMISSION, IDC_TANDEM_MODE, IDC_PERFECT_BINDING, IDC_TAB_IMAGE_SHIFT, IDC_PAPER_ARRANGEMENT_LABEL, IDC_PAPER_ARRANGEMENT, IDC_DEFAULT, 0};

// Pairs of control id and help id, closed by two zeros. Controls that belong together share a help
// id: the staple check box and its position list both give 12190.
const DWORD kHelpIds[] = {
    IDC_PREVIEW_FRAME, (DWORD)-1, IDC_PREVIEW, (DWORD)-1, IDC_SETTING_ICON_PANEL, (DWORD)-1, IDC_FAVOURITE_SETTINGS_GROUP, 9570, IDC_EASYSETLIST, 9570, IDC_EASYSETSAVE, 9580, IDC_EASYSETEDIT, 9590,
    IDC_SEPARATOR, (DWORD)-1, IDC_STAPLE, 12190, IDC_STAPLE_POS, 12190, IDC_PUNCH, 12200, IDC_HOLEPUNCH, 12200, IDC_CENTER_STAPLE, 12210, IDC_CENTER_ERASE, 12215,
    IDC_FOLD, 12220, IDC_FOLDING, 12220, IDC_TRIM, 12240, IDC_EASYSETEDIT_LINE, (DWORD)-1, IDC_DIVISION_FINISH, 12250, IDC_DIVISION_CREDIT, 12260, IDC_DIVISION_CREDIT_EDIT, 12260,
    IDC_DIVISION_CREDIT_SPIN, 12260, IDC_DIVISION_CREDIT_RANGE, 12270, IDC_FINISH_TRAY, 12280, IDC_OUTPUTTRAY, 12280, IDC_FINISH_TRAY_MODE, 12290, IDC_OUTPUTORDER, 12290, IDC_UPPER_LOAD_PERMISSION, 12300,
    IDC_TANDEM_MODE, 12310, IDC_PERFECT_BINDING, 12330, IDC_PERFECT_BINDING_SETTING, 12340, IDC_TAB_IMAGE_SHIFT, 12350, IDC_TAB_IMAGESHIFT_SETTING, 12360, IDC_SEPARATOR_LINE, (DWORD)-1, IDC_HINTICON, (DWORD)-1,
    IDC_HINTTEXT, (DWORD)-1, IDC_WEBBUTTON, 9520, IDC_VIEWTOGGLE, 11000, IDC_PAPER_ARRANGEMENT_LABEL, 12320, IDC_PAPER_ARRANGEMENT, 12320, IDC_DEFAULT, 9510, 0, 0};

// The fields the Default button puts back, in its order.
struct FieldDef {
    // Byte offset in OEMDEV, used on the page's record and on the default record alike.
    WORD wOffset;
    // Number of bytes compared and copied. With too small a count, HandleDefault would miss part
    // of a change and copy only part of the value.
    WORD cbField;
};
// The order matters for the positions: bStaple stands before nStapleMode and bPunch before
// nPunchNum, so the check box value is already restored when HandleDefault adjusts the position
// that follows it.
const FieldDef kDefaultFields[] = {
    {OFS(bStaple), 1},      {OFS(nStapleMode), 1},    {OFS(bPunch), 1},      {OFS(nPunchNum), 1},
    {OFS(bCenterStapleFold), 1}, {OFS(bCenterErase), 1}, {OFS(bFolding), 1}, {OFS(nFoldingMode), 1},
    {OFS(bTrim), 1},        {OFS(bPageLoop), 1},      {OFS(nPageLoopNum), 2}, {OFS(nOutBin), 2},
    {OFS(nOutputMode), 1},  {OFS(bPileMode), 1},      {OFS(bTandem), 1},     {OFS(bPerfectBinding), 1},
    {OFS(bTabImageShift), 1}, {OFS(bPaperArrangement), 1},
};

// The page's flags, on its window.
struct DivisionFlags {
    // Set while the spin and the edit write each other, so the edit's
    // change does not move the spin again.
    bool spinWrites = false;
    // Set while the page puts the stored number into the edit and the spin.
    bool loading = false;
};

// The window's flags, made on first use; null when hDlg is no window.
DivisionFlags *Flags(HWND hDlg)
{
    DivisionFlags *f = GetDlgState<DivisionFlags>(hDlg);
    return f ? f : NewDlgState<DivisionFlags>(hDlg);
}

// Runs f with spinWrites set. Setting the edit's text sends EN_CHANGE before the call returns, so
// HandleDivisionChange sees the flag while f is still running. The earlier value is put back
// instead of false, so an inner call does not end the protection of an outer one.
template <class F> void SpinWrite(HWND hDlg, F f)
{
    DivisionFlags *flags = Flags(hDlg);
    const bool was = flags && flags->spinWrites;
    if (flags)
        flags->spinWrites = true;
    f();
    if (flags)
        flags->spinWrites = was;
}

// Declared early because the handlers need the page definition, while the definition itself needs
// the addresses of those handlers.
const PAGEDEF *FinishPage();

// The one source of the limits for the edit's length, the spin, the range label and the checks, so
// they agree with one another. Without a UI model the range is 1 to 9999.
VALUELIMIT DivisionRange()
{
    PDUIMODEL *pUi = PdModule()->pUi;
    if (pUi)
        return pUi->Limit[RANGE_DIVIDEFINISH];
    VALUELIMIT v = {1, 9999};
    return v;
}

// Tells the property sheet, the page's parent, that the page has unsaved changes.
void Changed(HWND hDlg)
{
    SendMessageW(GetParent(hDlg), PSM_CHANGED, (WPARAM)hDlg, 0);
}

// The division number into the edit and the spin.
void SetDivision(HWND hDlg, const OEMDEV *p)
{
    // With loading set, HandleDivisionChange returns at once. The number comes from the record, so
    // it must not be read back, reported as a user's change or cause a refresh for each of the two
    // writes.
    DivisionFlags *flags = Flags(hDlg);
    if (flags)
        flags->loading = true;
    SpinWrite(hDlg, [&] {
        // The spin comes first because it holds its position to its range, and may write that
        // position into the edit. The edit is written last and so shows the stored number itself:
        // with a range of 1 to 9999 and a stored 0, the spin stands at 1 and the edit shows 0.
        SendDlgItemMessageW(hDlg, IDC_DIVISION_CREDIT_SPIN, UDM_SETPOS32, 0, (LPARAM)p->nPageLoopNum);
        // The SHORT is widened with its sign before the cast, and TRUE asks for signed text, so a
        // stored -5 is shown as -5 and not as a huge positive number.
        SetDlgItemInt(hDlg, IDC_DIVISION_CREDIT_EDIT, (UINT)(LONG)p->nPageLoopNum, TRUE);
    });
    if (flags)
        flags->loading = false;
}

// The controls that are not in the common table.
void SetOwnControls(HWND hDlg, const OEMDEV *p)
{
    CheckDlgButton(hDlg, IDC_DIVISION_FINISH, p->bPageLoop ? BST_CHECKED : BST_UNCHECKED);
    SetDivision(hDlg, p);
}

// A model without paper arrangement keeps its combo box empty.
void EmptyArrangementWithoutFeature(HWND hDlg)
{
    if (!Cap(CAP(bPaperArrangement)))
        SendDlgItemMessageW(hDlg, IDC_PAPER_ARRANGEMENT, CB_RESETCONTENT, 0, 0);
}

// After the table's controls: the arrangement list of a model without the
// feature stays empty, the division and its number show the record.
void FillOwnControls(HWND hDlg, PAGECTX *pCtx)
{
    EmptyArrangementWithoutFeature(hDlg);
    if (const OEMDEV *p = GetPageOEMDev(pCtx))
        SetOwnControls(hDlg, p);
}

// ---- the page's steps -------------------------------------------------------
void InitFinish(HWND hDlg, PAGECTX *pCtx)
{
    const VALUELIMIT r = DivisionRange();
    // This limits what the user can type, not what the program sets, so SetDivision can still show
    // a longer stored number.
    SendDlgItemMessageW(hDlg, IDC_DIVISION_CREDIT_EDIT, EM_LIMITTEXT, (WPARAM)GetMaxDigits(r.nMin, r.nMax), 0);
    HWND hSpin = GetDlgItem(hDlg, IDC_DIVISION_CREDIT_SPIN);
    if (hSpin) {
        // The spin needs its buddy, base and range before SetOwnControls below gives it a
        // position; otherwise the position would be held to whatever range the spin had before.
        SendMessageW(hSpin, UDM_SETBUDDY, (WPARAM)GetDlgItem(hDlg, IDC_DIVISION_CREDIT_EDIT), 0);
        if (SendMessageW(hSpin, UDM_GETBASE, 0, 0) != 10)
            SendMessageW(hSpin, UDM_SETBASE, 10, 0);
        SendMessageW(hSpin, UDM_SETRANGE32, (WPARAM)r.nMin, (LPARAM)r.nMax);
    }
    // The range beside the field comes from the model.
    WCHAR range[40], lo[16], hi[16];
    // Sixteen characters are enough for any 32-bit number: the longest, -2147483648, takes eleven
    // and the terminator.
    wsprintfW(lo, WSTR("%d"), (int)r.nMin);
    wsprintfW(hi, WSTR("%d"), (int)r.nMax);
    FormatRangeText(range, 40, NULL, lo, hi);
    SetDlgItemTextW(hDlg, IDC_DIVISION_CREDIT_RANGE, range);

    // Hiding also has an effect later: KillActiveFinish and PickMissingRows pass over controls
    // that are not visible, so a feature the model lacks cannot keep the user on the page.
    for (const CapGroup &g : kCapGroups)
        if (!Cap(g.nCap))
            for (LONG id : g.ids)
                if (id)
                    ShowDlgItem(hDlg, id, FALSE);

    SHEETWORK *w = GetPageWork(pCtx);
    HWND hFold = GetDlgItem(hDlg, IDC_FOLDING);
    if (w && hFold) {
        // The work record has room for one subclassed combo box. OnDestroy uses the id kept here
        // to tell that the saved procedure belongs to the folding list. This must run once per
        // window: a second run would save ComboTipSubclassProc as the old procedure and lose the
        // real one.
        w->nSubclassedComboId = IDC_FOLDING;
        w->pfnSavedComboProc = (void *)SetWindowLongPtrW(hFold, GWLP_WNDPROC, (LONG_PTR)ComboTipSubclassProc);
    }
    EmptyArrangementWithoutFeature(hDlg);
    if (const OEMDEV *p = GetPageOEMDev(pCtx))
        SetOwnControls(hDlg, p);
}

// Brings the enabled state of dependent controls in line with the record. It reads the record, not
// the check boxes, so a handler must store its change before it asks for a refresh.
void RefreshFinish(HWND hDlg, PAGECTX *pCtx)
{
    const OEMDEV *p = GetPageOEMDev(pCtx);
    if (!p)
        return;
    UpdateStaplePunchPosFlags(hDlg, pCtx);
    // The position lists follow their check boxes, but a list the rules
    // disabled (holes without the punch kit) stays disabled.
    EnableCtrlByConstraint(hDlg, kPageId, IDC_STAPLE_POS, 0, p->bStaple != 0);
    EnableCtrlByConstraint(hDlg, kPageId, IDC_HOLEPUNCH, 0, p->bPunch != 0);
    EnableCtrlByConstraint(hDlg, kPageId, IDC_FOLDING, 0, p->bFolding != 0);
    // The disabled edit matters beyond its looks: KillActiveFinish does not test a disabled field,
    // so the number is not checked while division is off.
    for (int id : {IDC_DIVISION_CREDIT, IDC_DIVISION_CREDIT_EDIT, IDC_DIVISION_CREDIT_SPIN, IDC_DIVISION_CREDIT_RANGE})
        EnableVisibleWnd(GetDlgItem(hDlg, id), p->bPageLoop != 0);
    // The two setting buttons can be used only while the option they belong to is on.
    EnableVisibleWnd(GetDlgItem(hDlg, IDC_PERFECT_BINDING_SETTING), p->bPerfectBinding != 0);
    EnableVisibleWnd(GetDlgItem(hDlg, IDC_TAB_IMAGESHIFT_SETTING), p->bTabImageShift != 0);
    EnableDevWebPageButton(hDlg, pCtx);
}

// The division check box goes through the common change sequence once the
// number is in order (the refresh takes the staple and punch marks again
// for the edge the rules left); it is not in the page's table, which the
// engine would run before the page's own step.
const PAGECTRL kDivisionRow = {.nCtrlId = IDC_DIVISION_FINISH, .nKind = PAGECTL_CHECK, .wOffset = OFS(bPageLoop),
                               .cbField = 1, .nCapability = -1};

// Division off with a number out of range: the default number comes back
// first, so the page can be left again.
void HandleDivisionCheck(HWND hDlg, PAGECTX *pCtx)
{
    // The record is not tested for null here; CommandFinish has done so before it calls this
    // handler. The default record may be missing, and then the number is left as it is.
    OEMDEV *p = GetPageOEMDev(pCtx);
    const OEMDEV *d = GetDefaultOEMDev(pCtx);
    const VALUELIMIT r = DivisionRange();
    // The button is asked, because the common change sequence at the end has yet to handle the
    // click. With a range of 1 to 9999, a stored 0 is replaced by the default number when division
    // is switched off, while a stored 12 is kept. Switching division on with a bad number changes
    // nothing here; KillActiveFinish reports it.
    if (IsDlgButtonChecked(hDlg, IDC_DIVISION_FINISH) != BST_CHECKED && d &&
        (p->nPageLoopNum < r.nMin || p->nPageLoopNum > r.nMax)) {
        p->nPageLoopNum = d->nPageLoopNum;
        // SetDivision keeps the edit's change handler quiet, so the steps which that handler would
        // have caused, the report of the change among them, follow here by hand.
        SetDivision(hDlg, p);
        CheckPageConstraints(hDlg, 0);
        UpdateStaplePunchPosFlags(hDlg, pCtx);
        DispHintControl(hDlg, pCtx, kPageId);
        NotifyPageChanged(hDlg, FinishPage(), pCtx);
    }
    HandlePageCtrlChange(hDlg, FinishPage(), pCtx, &kDivisionRow);
}

void HandleDivisionChange(HWND hDlg, PAGECTX *pCtx)
{
    // Runs for every change of the edit's text, whether typed or written by the spin. Both ways
    // end in the same store below, so this is also how a click on the spin reaches the record.
    OEMDEV *p = GetPageOEMDev(pCtx);
    const DivisionFlags *flags = Flags(hDlg);
    // SetDivision is showing the stored number, so there is nothing to take over.
    if (flags && flags->loading)
        return;
    BOOL ok = FALSE;
    if (!flags || !flags->spinWrites) {
        // A typed number moves the spin when it lies in the spin's range
        // (the spin would write its own limit over a number outside it).
        const UINT typed = GetDlgItemInt(hDlg, IDC_DIVISION_CREDIT_EDIT, &ok, FALSE);
        const VALUELIMIT r = DivisionRange();
        HWND hSpin = GetDlgItem(hDlg, IDC_DIVISION_CREDIT_SPIN);
        // The signed cast keeps out numbers beyond the LONG range: 3000000000 turns negative and
        // fails the lower limit. The comparison with the present position avoids a needless write,
        // through which the spin could replace the text while the user is typing.
        if (ok && hSpin && (LONG)typed >= r.nMin && (LONG)typed <= r.nMax &&
            SendMessageW(hSpin, UDM_GETPOS32, 0, 0) != (LRESULT)typed)
            SpinWrite(hDlg, [&] { SendMessageW(hSpin, UDM_SETPOS32, 0, (LPARAM)typed); });
    }
    const SHORT old = p->nPageLoopNum;
    // The text is stored even when it is out of range, since a half-typed number must be allowed.
    // An empty or unreadable field reads as 0: replacing 12 by 35 can pass through 0 and 3 before
    // 35 is stored. The range is tested when the page is left.
    p->nPageLoopNum = (SHORT)(LONG)GetDlgItemInt(hDlg, IDC_DIVISION_CREDIT_EDIT, &ok, TRUE);
    // Text that gives the same number, such as 012 after 12, is not reported as a change.
    if (p->nPageLoopNum != old)
        NotifyPageChanged(hDlg, FinishPage(), pCtx);
    RefreshPage(hDlg, FinishPage(), pCtx);
    InvalidateRect(hDlg, NULL, FALSE);
}

void HandleDivisionLeave(HWND hDlg, PAGECTX *pCtx)
{
    // The rules are applied when the focus leaves the field, not at each key, so unfinished
    // numbers do not set them off.
    const LONG r = CheckPageConstraints(hDlg, IDC_DIVISION_CREDIT_EDIT);
    UpdateStaplePunchPosFlags(hDlg, pCtx);
    if (r == CONSTR_RESULT_REFUSED) {
        // After a refusal the focus goes back to the edit. The message is used in place of a bare
        // SetFocus so that the dialog manager also keeps its default button and text selection in
        // order. The hint is not renewed on this path.
        SendMessageW(hDlg, WM_NEXTDLGCTL, (WPARAM)GetDlgItem(hDlg, IDC_DIVISION_CREDIT_EDIT), TRUE);
        SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, TRUE);
        return;
    }
    DispHintControl(hDlg, pCtx, kPageId);
}

void HandleDefault(HWND hDlg, PAGECTX *pCtx)
{
    FocusDlgItem(hDlg, IDC_DEFAULT);
    OEMDEV *p = GetPageOEMDev(pCtx);
    const OEMDEV *d = GetDefaultOEMDev(pCtx);
    if (!p || !d)
        return;
    bool changed = false;
    for (const FieldDef &f : kDefaultFields) {
        BYTE *to = (BYTE *)p + f.wOffset;
        const BYTE *from = (const BYTE *)d + f.wOffset;
        // Equal fields are passed over, so changed stays false when the record already holds the
        // defaults, and the checks and the report below are left out.
        if (memcmp(to, from, f.cbField) == 0)
            continue;
        memcpy(to, from, f.cbField);
        changed = true;
        // The default position may not suit the binding edge the document has now, so it is moved
        // to a fitting variant as soon as it is copied. The result can therefore differ from the
        // default record.
        if (f.wOffset == OFS(nStapleMode))
            AdjustStaplePos(Features(), p);
        else if (f.wOffset == OFS(nPunchNum))
            AdjustPunchPos(Features(), p);
    }
    // The controls are filled again even if no field was copied. The table's controls come first;
    // then the arrangement list is emptied again for a model without the feature, and the division
    // controls, which are not in the table, follow.
    FillPageControls(hDlg, FinishPage(), pCtx);
    EmptyArrangementWithoutFeature(hDlg);
    SetOwnControls(hDlg, p);
    if (changed) {
        CheckPageConstraints(hDlg, 0);
        UpdateStaplePunchPosFlags(hDlg, pCtx);
        DispHintControl(hDlg, pCtx, kPageId);
        NotifyPageChanged(hDlg, FinishPage(), pCtx);
    }
    RefreshPage(hDlg, FinishPage(), pCtx);
    InvalidateRect(hDlg, NULL, FALSE);
}

BOOL CommandFinish(HWND hDlg, PAGECTX *pCtx, WPARAM wParam)
{
    OEMDEV *p = GetPageOEMDev(pCtx);
    // The handlers below use the record without a test of their own and rely on this one.
    if (!p)
        return FALSE;
    const int id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (id == IDC_DIVISION_CREDIT_EDIT && code == EN_CHANGE) {
        HandleDivisionChange(hDlg, pCtx);
        return TRUE;
    }
    if (id == IDC_DIVISION_CREDIT_EDIT && code == EN_KILLFOCUS) {
        HandleDivisionLeave(hDlg, pCtx);
        return TRUE;
    }
    if (id == IDC_FOLDING && code == CBN_CLOSEUP) {
        SHEETWORK *w = GetPageWork(pCtx);
        // The tip of the folding list goes when the list closes. Its handle is cleared so that
        // OnDestroy does not destroy the same window again.
        if (w && w->hComboToolTip) {
            DestroyWindow(w->hComboToolTip);
            w->hComboToolTip = NULL;
        }
        return TRUE;
    }
    if (code != BN_CLICKED)
        return FALSE;
    switch (id) {
    case IDC_DIVISION_FINISH:
        HandleDivisionCheck(hDlg, pCtx);
        return TRUE;
    case IDC_DEFAULT:
        HandleDefault(hDlg, pCtx);
        return TRUE;
    default:
        return FALSE;
    }
}

// After the table's controls: the division number in range (when the field
// can be changed).
BOOL KillActiveFinish(HWND hDlg, PAGECTX *pCtx, LONG *pnFailId)
{
    OEMDEV *p = GetPageOEMDev(pCtx);
    // TRUE lets the user leave the page. FALSE keeps it open, with the id of the control at fault
    // in *pnFailId.
    if (!p)
        return TRUE;
    HWND hEdit = GetDlgItem(hDlg, IDC_DIVISION_CREDIT_EDIT);
    // A hidden field (no such feature) or a disabled one (division off) is not tested, as the user
    // could not correct it.
    if (hEdit && IsWindowVisible(hEdit) && IsWindowEnabled(hEdit)) {
        const VALUELIMIT r = DivisionRange();
        BOOL ok = FALSE;
        // The text is tested, not the record, because the record cannot tell an empty field from a
        // typed 0. An empty field gives ok as FALSE; with a range of 1 to 9999, 0 and 10000 read
        // well but fail the comparison.
        const LONG v = (LONG)GetDlgItemInt(hDlg, IDC_DIVISION_CREDIT_EDIT, &ok, TRUE);
        if (!ok || v < r.nMin || v > r.nMax) {
            MyMessageBox(hDlg, kMsgCaptionRow, kMsgRangeRow, kMsgDivisionRow, MB_ICONWARNING, (DWORD)r.nMin,
                         (DWORD)r.nMax);
            *pnFailId = IDC_DIVISION_CREDIT_EDIT;
            return FALSE;
        }
    }
    return TRUE;
}

// The fold picture of an option id: a 32 x 32 cell of a list-picture strip
// of the image module and its mask.
void FoldPicture(LONG nId, UINT *pImage, UINT *pMask)
{
    // Indexed by option id. Place 0 only fills the gap, since the test below starts at 1, and ids
    // 1 and 2 share a picture. The mask is the next resource number: id 3 gives image 979 and mask
    // 980. Any other id gets the pair 178 and 180, which does not follow that rule.
    static const UINT kStrip[16] = {0, 1003, 1003, 979, 991, 993, 995, 1005, 999, 981, 983, 985, 987, 989, 1001, 997};
    if (nId >= 1 && nId <= 15) {
        *pImage = kStrip[nId];
        *pMask = kStrip[nId] + 1;
    } else {
        *pImage = 178;
        *pMask = 180;
    }
}

BOOL DrawItemFinish(HWND, PAGECTX *, const DRAWITEMSTRUCT *pdis)
{
    const LONG id = (LONG)pdis->CtlID;
    // FALSE leaves other controls undrawn here, among them the preset list on the same page.
    if (pdis->CtlType != ODT_COMBOBOX ||
        (id != IDC_STAPLE_POS && id != IDC_HOLEPUNCH && id != IDC_OUTPUTTRAY && id != IDC_OUTPUTORDER &&
         id != IDC_PAPER_ARRANGEMENT && id != IDC_FOLDING))
        return FALSE;
    const BOOL sel = (pdis->itemState & ODS_SELECTED) != 0;
    FillRect(pdis->hDC, &pdis->rcItem, GetSysColorBrush(sel ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    WCHAR text[CTRLTEXT_CCH + 1] = {};
    const OPTIONITEM *row = NULL;
    // An item id of -1 means the combo box has no row to draw; the background and, if needed, the
    // focus frame are still painted.
    if (pdis->itemID != (UINT)-1) {
        // CB_GETLBTEXT takes no buffer size, so the length is asked first. It does not count the
        // terminator, for which the buffer has one more place. A text of CTRLTEXT_CCH characters
        // or more is left out and the row is drawn without it.
        if (SendMessageW(pdis->hwndItem, CB_GETLBTEXTLEN, pdis->itemID, 0) < CTRLTEXT_CCH)
            SendMessageW(pdis->hwndItem, CB_GETLBTEXT, pdis->itemID, (LPARAM)text);
        // The item data is the address of the option row behind the line, so that row must live as
        // long as the list does.
        const LRESULT data = SendMessageW(pdis->hwndItem, CB_GETITEMDATA, pdis->itemID, 0);
        if (data != CB_ERR && data)
            row = (const OPTIONITEM *)data;
    }
    if (id == IDC_FOLDING) {
        UINT image = 0, mask = 0;
        if (row) {
            FoldPicture(row->nId, &image, &mask);
            DrawItemIconOverlayText(pdis, image, mask, 0, text, 0, 0);
        }
    } else {
        // A row marked unavailable stays in the list and can be seen there, with the warning icon
        // before its text.
        DrawItemSysIconText(pdis, row && row->nUnavailable ? kWarningIcon : 0, text);
    }
    // The frame is drawn by inverting pixels, so it has to come after everything else in the row.
    if (pdis->itemState & ODS_FOCUS)
        DrawFocusRect(pdis->hDC, &pdis->rcItem);
    return TRUE;
}

void ClipTestFinish(HWND hDlg, DWORD dwMode)
{
    // Covers texts that have no row in kFinishCtrls: the preset group, the division check box and
    // the common buttons.
    ClipTestCtrlText(hDlg, IDC_FAVOURITE_SETTINGS_GROUP, CLIPKIND_STATIC, NULL, dwMode);
    // The horizontal base unit is rounded down to an even number before 34 is added, so units of 8
    // and 9 both give 42.
    ClipTestComboItems(hDlg, IDC_EASYSETLIST, WSTR("EasySet Combo"), (LOWORD(GetDialogBaseUnits()) & ~1) + 34, dwMode);
    for (int id : {IDC_EASYSETSAVE, IDC_EASYSETEDIT})
        ClipTestCtrlText(hDlg, id, CLIPKIND_BUTTON, NULL, dwMode);
    ClipTestCtrlText(hDlg, IDC_DIVISION_FINISH, CLIPKIND_CHECK, NULL, dwMode);
    for (int id : {IDC_DEFAULT, IDC_VIEWTOGGLE, IDC_WEBBUTTON})
        ClipTestCtrlText(hDlg, id, CLIPKIND_BUTTON, NULL, dwMode);
}

void BeforeSetActive(HWND hDlg, PAGECTX *pCtx);
void PickMissingRows(HWND hDlg, PAGECTX *pCtx);
BOOL NotifyFinish(HWND hDlg, PAGECTX *pCtx, const NMHDR *pnm);

const PAGEDEF kFinishPage = {
    .nTemplateId = kPageId, .nKind = PAGEKIND_DOCUMENT, .nTextTable = CTRLTEXT_FINISHING, .nLogoIndex = 2,
    .dwHelpContext = 12001, .pHelpIds = kHelpIds, .pReadOnlyIds = kReadOnlyIds, .pCtrls = kFinishCtrls,
    .pszClipName = WSTR("Finish Tab"), .pfnInit = InitFinish, .pfnRefresh = RefreshFinish, .pfnCommand = CommandFinish,
    .pfnKillActive = KillActiveFinish, .pfnDrawItem = DrawItemFinish, .pfnClipTest = ClipTestFinish,
    .pfnEnter = BeforeSetActive, .pfnFill = FillOwnControls, .pfnLeave = PickMissingRows, .pfnNotify = NotifyFinish,
};

const PAGEDEF *FinishPage()
{
    return &kFinishPage;
}

// ---- the page's own steps of the flow ---------------------------------------
// Activation: the marks of the position rows start clean, and a position
// that does not suit the binding edge moves to its variant.
void BeforeSetActive(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *p = GetPageOEMDev(pCtx);
    const FEATURESET *fs = Features();
    if (!p || !fs)
        return;
    // The marks lie in the model's own option rows, not in a copy for this page, so those from an
    // earlier visit would still be there. A list ends at the row with an empty keyword, and a null
    // list is skipped by the loop's first test.
    for (POPTROW288 rows : {fs->pStaple, fs->pHolePunch})
        for (POPTROW288 r = rows; r && r->szKeyword[0]; r++)
            r->nUnavailable = 0;
    SHEETWORK *w = GetPageWork(pCtx);
    const EASYSETLIST *list = w ? (const EASYSETLIST *)w->pEasySetList : NULL;
    // Worked out once for both positions. It needs a current preset whose first restore byte is
    // set; otherwise the preset selection is left alone.
    const bool untitle = list && list->pCurrent && list->pCurrent->Header.byRestore[0];
    // A nonzero result means the record was altered without the user touching a control, so the
    // sheet is told here. A position that already suits changes nothing and sends nothing.
    if (AdjustStaplePos(fs, p)) {
        Changed(hDlg);
        if (untitle && g_PageFlowSteps.pfnSetEasySetUntitled)
            g_PageFlowSteps.pfnSetEasySetUntitled(hDlg, p);
    }
    if (AdjustPunchPos(fs, p)) {
        Changed(hDlg);
        if (untitle && g_PageFlowSteps.pfnSetEasySetUntitled)
            g_PageFlowSteps.pfnSetEasySetUntitled(hDlg, p);
    }
}

// Leaving the page: a combo box that can be changed but shows no row (its
// stored value names none) takes the row of the default settings, else its
// first row, so the page never holds the user without a word.
void PickMissingRows(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *p = GetPageOEMDev(pCtx);
    const OEMDEV *d = GetDefaultOEMDev(pCtx);
    if (!p)
        return;
    bool changed = false;
    // The table ends with an empty row, whose control id is 0.
    for (const PAGECTRL *c = kFinishCtrls; c->nCtrlId; c++) {
        HWND h = GetDlgItem(hDlg, c->nCtrlId);
        // The tests go from the window to its contents: the list must be usable and have at least
        // one row, yet show no selection, for which CB_GETCURSEL gives a negative number.
        if (c->nKind != PAGECTL_COMBO || !h || !IsWindowVisible(h) || !IsWindowEnabled(h) ||
            SendMessageW(h, CB_GETCOUNT, 0, 0) <= 0 || SendMessageW(h, CB_GETCURSEL, 0, 0) >= 0)
            continue;
        const LONG old = GetPageField(p, c);
        // The list is set from the default record, while the page's record keeps its old value for
        // now. If a stored tray id of 7 has no row and the default id has one, that row is
        // selected; if neither has one, the first row is taken below.
        if (d)
            SetPageControl(hDlg, c, d);
        if (SendMessageW(h, CB_GETCURSEL, 0, 0) < 0)
            SendMessageW(h, CB_SETCURSEL, 0, 0);
        const LRESULT data = SendMessageW(h, CB_GETITEMDATA, SendMessageW(h, CB_GETCURSEL, 0, 0), 0);
        // Without an option row behind the line there is no id to store, so the record keeps its
        // value although the list now shows a selection.
        if (data == CB_ERR || !data)
            continue;
        // The id is taken from the selected row, so record and list agree whichever of the two
        // ways chose it.
        SetPageField(p, c, ((const OPTIONITEM *)data)->nId);
        changed = changed || GetPageField(p, c) != old;
    }
    // One report covers all the lists that were changed.
    if (changed)
        NotifyPageChanged(hDlg, FinishPage(), pCtx);
}

// The spin moves the number within its range and writes it into the edit.
void OnSpinDelta(HWND hDlg, const NMUPDOWN *nm)
{
    HWND hSpin = GetDlgItem(hDlg, IDC_DIVISION_CREDIT_SPIN);
    if (!hSpin)
        return;
    LONG lo = 0, hi = 0;
    SendMessageW(hSpin, UDM_GETRANGE32, (WPARAM)&lo, (LPARAM)&hi);
    // The notice arrives before the spin moves: iPos is the present position and iDelta the step
    // it wants. At 9999 with an upper limit of 9999, a step of 1 gives 10000 and is brought back
    // to 9999.
    LONG v = nm->iPos + nm->iDelta;
    if (v < lo)
        v = lo;
    if (v > hi)
        v = hi;
    // The write still sends EN_CHANGE, and HandleDivisionChange stores the number from it; the
    // flag only stops that handler from moving the spin in turn.
    SpinWrite(hDlg, [&] { SetDlgItemInt(hDlg, IDC_DIVISION_CREDIT_EDIT, (UINT)v, TRUE); });
    // For this notice, 0 allows the spin to carry out its own move; any other value would stop it.
    SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, 0);
}

BOOL NotifyFinish(HWND hDlg, PAGECTX *, const NMHDR *pnm)
{
    // The id is tested as well as the code, because only then may the header be taken as the
    // NMUPDOWN of this spin.
    if (pnm->code != (UINT)UDN_DELTAPOS || pnm->idFrom != (UINT_PTR)IDC_DIVISION_CREDIT_SPIN)
        return FALSE;
    OnSpinDelta(hDlg, (const NMUPDOWN *)pnm);
    return TRUE;
}

void OnDestroy(HWND hDlg)
{
    // GetDlgState is used instead of Flags(), which would create the state on a window that is
    // going away.
    if (DivisionFlags *flags = GetDlgState<DivisionFlags>(hDlg))
        *flags = DivisionFlags();
    SHEETWORK *w = GetPageWork(GetStoredPageCtx(hDlg));
    if (!w)
        return;
    if (w->hComboToolTip) {
        DestroyWindow(w->hComboToolTip);
        w->hComboToolTip = NULL;
    }
    // A parent receives WM_DESTROY while its child windows still exist, so the folding list can
    // still be given back its own procedure. The id test makes sure that the saved procedure is
    // really that of this list.
    HWND hFold = GetDlgItem(hDlg, IDC_FOLDING);
    if (hFold && w->pfnSavedComboProc && w->nSubclassedComboId == IDC_FOLDING)
        SetWindowLongPtrW(hFold, GWLP_WNDPROC, (LONG_PTR)w->pfnSavedComboProc);
    // Cleared even if the procedure was not put back, so the work record does not go on naming a
    // control that is gone.
    w->pfnSavedComboProc = NULL;
    w->nSubclassedComboId = 0;
}

} // namespace

// The page's dialog procedure. OnDestroy goes first because it looks up the work record through
// the page context stored for the window; the message then still goes to RunPageProc like any
// other.
INT_PTR CALLBACK Prc_DocFinishingProc_T2(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_DESTROY)
        OnDestroy(hDlg);
    return RunPageProc(&kFinishPage, hDlg, uMsg, wParam, lParam);
}
