// The Binding Margin Setting dialog: the front and back margins in whole
// millimetres or hundredths of an inch, the back side the same as the
// front, parallel shift or stretch, and a picture of the binding.
#include "pdbase.h"
#include "paperdlg/paperdlg.h"
#include "paperdlg/shiftfield.h"
#include "pageframe/pageskel.h"
#include "pageframe/dispstr.h"
#include "pageframe/hints.h"
#include "pageframe/cliptest.h"
#include "model/helpers.h"
#include "pageframe/uihelpers.h"
#include "model/uimodel.h"
#include "devmode/sheetrules.h"
#include "feature/featureset.h"
#include "res/pdresid.h"
#include "pdmodule.h"
#include "pdtext.h"
#include <initializer_list>

namespace {

const DWORD kHelpIds[] = {IDC_SHIFT_MODE, 2340, IDC_BINDING_PICTURE, 2340, IDC_PARALLEL, 2340, IDC_STRETCH, 2340, IDC_FRONT_SIDE_LABEL, 2300, IDC_UNIT_FRONT_SIDE, 2300, IDC_FRONT_SIDE_SPIN, 2300,
                          IDC_FRONT_MARGIN, 2300, IDC_BACK_SIDE_LABEL, 2310, IDC_STOP_INFO_ICON, 2310, IDC_UNIT_BACK_SIDE, 2310, IDC_BACK_SIDE_SPIN, 2310, IDC_BACK_MARGIN, 2310, IDC_SAME_AS_FRONT_SIDE, 2320,
                          IDC_UNIT, 2330, IDC_MM, 2330, IDC_INCH, 2330, IDC_SEPARATOR, (DWORD)-1, IDC_DEFAULT, 9510, 0, 0};
const LONG kReadOnly[] = {IDC_PREVIEW, IDC_SHIFT_MODE, IDC_PARALLEL, IDC_STRETCH, IDC_FRONT_SIDE_LABEL, IDC_UNIT_FRONT_SIDE, IDC_FRONT_SIDE_SPIN, IDC_FRONT_MARGIN, IDC_BACK_SIDE_LABEL, IDC_UNIT_BACK_SIDE,
                          IDC_BACK_SIDE_SPIN, IDC_BACK_MARGIN, IDC_SAME_AS_FRONT_SIDE, IDC_UNIT, IDC_MM, IDC_INCH, IDC_DEFAULT, 0};
extern const PAGEDEF kDialog;

// One margin: its controls, range and the two members.
struct Side {
    LONG nEdit, nSpin, nLabel;
    int nRange;
    SHORT OEMDEV::*pMM;
    SHORT OEMDEV::*pInch;
};
const Side kFront = {IDC_UNIT_FRONT_SIDE, IDC_FRONT_SIDE_SPIN, IDC_FRONT_MARGIN, RANGE_BINDSHIFT_FRONT, &OEMDEV::nBindingUp,
                     &OEMDEV::nBindingUp_Inch};
const Side kBack = {IDC_UNIT_BACK_SIDE, IDC_BACK_SIDE_SPIN, IDC_BACK_MARGIN, RANGE_BINDSHIFT_BACK, &OEMDEV::nBindingDown,
                    &OEMDEV::nBindingDown_Inch};

} // namespace

LONG BindMMToInch(LONG nMM)
{
    return (nMM * 1000 + 127) / 254;
}

LONG BindInchToMM(LONG nInch)
{
    return ((nInch * 254 + 50) / 100 + 5) / 10;
}

namespace {

void Range(const Side &s, BYTE unit, LONG *pMin, LONG *pMax)
{
    PDUIMODEL *pUi = PdModule()->pUi;
    LONG mn = pUi ? pUi->Limit[s.nRange].nMin : 0, mx = pUi ? pUi->Limit[s.nRange].nMax : 0;
    if (unit) {
        *pMin = (mn * 1000 + 253) / 254;
        *pMax = mx * 1000 / 254;
    } else {
        *pMin = mn;
        *pMax = mx;
    }
}

void ValueText(BYTE unit, LONG v, WCHAR *out, int cch)
{
    if (unit)
        Fixed2ToStr(v, out, cch);
    else
        wsprintfW(out, WSTR("%d"), (int)v);
}

BOOL *SpinEcho(PAGECTX *pCtx)
{
    return ShiftSpinFlag(pCtx);
}

void SetRanges(HWND hDlg, const OEMDEV *o)
{
    for (const Side *s : {&kFront, &kBack}) {
        LONG mn, mx;
        Range(*s, o->byBindingUnit, &mn, &mx);
        WCHAR lo[32] = {}, hi[32] = {}, label[260] = {};
        ValueText(o->byBindingUnit, mn, lo, 32);
        ValueText(o->byBindingUnit, mx, hi, 32);
        size_t a = PdTextLen(lo, 32), b = PdTextLen(hi, 32);
        SendDlgItemMessageW(hDlg, s->nEdit, EM_LIMITTEXT, (WPARAM)(a > b ? a : b), 0);
        SendDlgItemMessageW(hDlg, s->nSpin, UDM_SETRANGE, 0, MAKELPARAM((WORD)(SHORT)mx, (WORD)(SHORT)mn));
        if (o->byBindingUnit) {
            LONG rmin = mn % 100, rmax = mx % 100;
            wsprintfW(label, WSTR("inch [%d.%02d...%d.%02d]"), (int)(mn / 100), (int)(rmin < 0 ? -rmin : rmin),
                      (int)(mx / 100), (int)(rmax < 0 ? -rmax : rmax));
        } else
            wsprintfW(label, WSTR("mm [%d...%d]"), (int)mn, (int)mx);
        SetDlgItemTextW(hDlg, s->nLabel, label);
    }
}

void ShowSide(HWND hDlg, const OEMDEV *o, const Side &s)
{
    LONG v = o->byBindingUnit ? o->*s.pInch : o->*s.pMM;
    WCHAR text[32] = {};
    ValueText(o->byBindingUnit, v, text, 32);
    SendDlgItemMessageW(hDlg, s.nSpin, UDM_SETPOS, 0, MAKELPARAM((WORD)(SHORT)v, 0));
    SetDlgItemTextW(hDlg, s.nEdit, text);
}

void ShowChoices(HWND hDlg, const OEMDEV *o)
{
    CheckDlgButton(hDlg, IDC_MM, o->byBindingUnit ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(hDlg, IDC_INCH, o->byBindingUnit ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(hDlg, IDC_PARALLEL, o->nBindingMode == 1 ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(hDlg, IDC_STRETCH, o->nBindingMode == 1 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(hDlg, IDC_SAME_AS_FRONT_SIDE, o->bBindingSame ? BST_CHECKED : BST_UNCHECKED);
}

BOOL StoreSide(HWND hDlg, OEMDEV *o, const Side &s, BOOL bClamp)
{
    WCHAR text[260] = {};
    GetDlgItemTextW(hDlg, s.nEdit, text, 260);
    if (!text[0])
        return FALSE;
    LONG mn, mx, v;
    Range(s, o->byBindingUnit, &mn, &mx);
    if (o->byBindingUnit)
        v = StrToFixed2(text);
    else {
        BOOL ok = FALSE;
        v = (LONG)(INT)GetDlgItemInt(hDlg, s.nEdit, &ok, TRUE);
        if (!ok)
            return FALSE;
    }
    if (v < mn || v > mx) {
        if (!bClamp)
            return FALSE;
        v = v < mn ? mn : mx;
    }
    if (o->byBindingUnit) {
        o->*s.pInch = (SHORT)v;
        o->*s.pMM = (SHORT)BindInchToMM(v);
    } else {
        o->*s.pMM = (SHORT)v;
        o->*s.pInch = (SHORT)BindMMToInch(v);
    }
    return TRUE;
}

void CopyFrontToBack(OEMDEV *o)
{
    o->nBindingDown = o->nBindingUp;
    o->nBindingDown_Inch = o->nBindingUp_Inch;
}

void Refresh(HWND hDlg, PAGECTX *pCtx)
{
    const OEMDEV *o = GetPageOEMDev(pCtx);
    if (!o)
        return;
    BOOL twoSided = o->nDuplex != 1;
    EnableVisibleWnd(GetDlgItem(hDlg, IDC_SAME_AS_FRONT_SIDE), twoSided);
    for (LONG id : {IDC_BACK_SIDE_LABEL, IDC_UNIT_BACK_SIDE, IDC_BACK_SIDE_SPIN, IDC_BACK_MARGIN})
        EnableVisibleWnd(GetDlgItem(hDlg, id), twoSided && !o->bBindingSame);
}

void Init(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *o = GetPageOEMDev(pCtx);
    if (!o)
        return;
    // One-sided printing has no back margin of its own; the saved copy was
    // taken before, so Cancel undoes this.
    if (o->nDuplex == 1) {
        o->bBindingSame = 1;
        CopyFrontToBack(o);
    }
    if (BOOL *e = SpinEcho(pCtx))
        *e = FALSE;
    for (const Side *s : {&kFront, &kBack}) {
        HWND hSpin = GetDlgItem(hDlg, s->nSpin);
        if (!hSpin)
            continue;
        LONG_PTR style = GetWindowLongPtrW(hSpin, GWL_STYLE);
        if (style & UDS_SETBUDDYINT)
            SetWindowLongPtrW(hSpin, GWL_STYLE, style & ~(LONG_PTR)UDS_SETBUDDYINT);
        SendMessageW(hSpin, UDM_SETBUDDY, (WPARAM)GetDlgItem(hDlg, s->nEdit), 0);
        SendMessageW(hSpin, UDM_SETBASE, 10, 0);
    }
    SetRanges(hDlg, o);
    ShowSide(hDlg, o, kFront);
    ShowSide(hDlg, o, kBack);
    ShowChoices(hDlg, o);
}

void OnEditChange(HWND hDlg, PAGECTX *pCtx, const Side &s)
{
    OEMDEV *o = GetPageOEMDev(pCtx);
    WCHAR text[260] = {};
    GetDlgItemTextW(hDlg, s.nEdit, text, 260);
    WCHAR cut[260];
    memcpy(cut, text, sizeof cut);
    CutNumericText(cut, FALSE, o->byBindingUnit != 0);
    if (memcmp(cut, text, sizeof cut) != 0)
        FilterNumericEditText(hDlg, s.nEdit, text, FALSE, o->byBindingUnit != 0);
    LONG v = o->byBindingUnit ? StrToFixed2(cut) : (StrToFixed2(cut) / 10 + 5) / 10;
    BOOL *e = SpinEcho(pCtx);
    if (e && *e)
        *e = FALSE;
    else
        SendDlgItemMessageW(hDlg, s.nSpin, UDM_SETPOS, 0, MAKELPARAM((WORD)(SHORT)v, 0));
    StoreSide(hDlg, o, s, FALSE);
    if (&s == &kFront && o->bBindingSame)
        SetDlgItemTextW(hDlg, IDC_UNIT_BACK_SIDE, cut);
}

BOOL OnSpinDelta(HWND hDlg, PAGECTX *pCtx, const NMUPDOWN *pnm)
{
    HWND hSpin = pnm->hdr.hwndFrom;
    HWND hBuddy = (HWND)SendMessageW(hSpin, UDM_GETBUDDY, 0, 0);
    const OEMDEV *o = GetPageOEMDev(pCtx);
    if (!hBuddy || !o)
        return TRUE;
    DWORD r = (DWORD)SendMessageW(hSpin, UDM_GETRANGE, 0, 0);
    LONG hi = (SHORT)LOWORD(r), lo = (SHORT)HIWORD(r);
    LONG mn = lo < hi ? lo : hi, mx = lo < hi ? hi : lo;
    LONG v = pnm->iPos + pnm->iDelta;
    v = v < mn ? mn : v > mx ? mx : v;
    WCHAR text[32] = {};
    ValueText(o->byBindingUnit, v, text, 32);
    if (BOOL *e = SpinEcho(pCtx))
        *e = TRUE;
    SetWindowTextW(hBuddy, text);
    SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, 0);
    return TRUE;
}

void Warn(HWND hDlg, const OEMDEV *o, const Side &s)
{
    LONG mn, mx;
    Range(s, o->byBindingUnit, &mn, &mx);
    if (o->byBindingUnit)
        ShowRangeWarning(hDlg, 41, mn / 100, mn % 100, mx / 100, mx % 100);
    else
        ShowRangeWarning(hDlg, 40, mn, mx, 0, 0);
    FocusDlgItem(hDlg, s.nEdit);
}

BOOL Ok(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *o = GetPageOEMDev(pCtx);
    if (!o)
        return TRUE;
    o->byBindingUnit = IsDlgButtonChecked(hDlg, IDC_MM) == BST_CHECKED ? 0 : 1;
    o->bBindingSame = IsDlgButtonChecked(hDlg, IDC_SAME_AS_FRONT_SIDE) == BST_CHECKED ? 1 : 0;
    if (!StoreSide(hDlg, o, kFront, FALSE)) {
        Warn(hDlg, o, kFront);
        return FALSE;
    }
    if (o->bBindingSame)
        CopyFrontToBack(o);
    else if (!StoreSide(hDlg, o, kBack, FALSE)) {
        Warn(hDlg, o, kBack);
        return FALSE;
    }
    o->nBindingMode = IsDlgButtonChecked(hDlg, IDC_PARALLEL) == BST_CHECKED ? 0 : 1;
    return TRUE;
}

void Default(HWND hDlg, PAGECTX *pCtx)
{
    FocusDlgItem(hDlg, IDC_DEFAULT);
    OEMDEV *o = GetPageOEMDev(pCtx);
    const OEMDEV *d = GetDefaultOEMDev(pCtx);
    if (!o || !d)
        return;
    o->nBindingMode = d->nBindingMode;
    o->bBindingSame = d->bBindingSame;
    o->nBindingUp = d->nBindingUp;
    o->nBindingDown = d->nBindingDown;
    o->byBindingUnit = d->byBindingUnit;
    o->nBindingUp_Inch = (SHORT)BindMMToInch(o->nBindingUp);
    o->nBindingDown_Inch = (SHORT)BindMMToInch(o->nBindingDown);
    if (o->bBindingSame)
        CopyFrontToBack(o);
    ShowChoices(hDlg, o);
    SetRanges(hDlg, o);
    ShowSide(hDlg, o, kFront);
    ShowSide(hDlg, o, kBack);
    CheckPageConstraints(hDlg, 0);
    DispHintControl(hDlg, pCtx, IDD_BINDINGMARGINSETTING);
}

void ClipTest(HWND hDlg, DWORD mode)
{
    static const LONG rows[][2] = {{IDC_SHIFT_MODE, CLIPKIND_GROUP}, {IDC_PARALLEL, CLIPKIND_RADIO},
                                   {IDC_STRETCH, CLIPKIND_RADIO}, {IDC_FRONT_SIDE_LABEL, CLIPKIND_STATIC},
                                   {IDC_FRONT_MARGIN, CLIPKIND_STATIC}, {IDC_BACK_SIDE_LABEL, CLIPKIND_STATIC},
                                   {IDC_BACK_MARGIN, CLIPKIND_STATIC}, {IDC_SAME_AS_FRONT_SIDE, CLIPKIND_CHECK},
                                   {IDC_UNIT, CLIPKIND_GROUP}, {IDC_MM, CLIPKIND_RADIO}, {IDC_INCH, CLIPKIND_RADIO},
                                   {IDOK, CLIPKIND_BUTTON}, {IDCANCEL, CLIPKIND_BUTTON},
                                   {IDC_DEFAULT, CLIPKIND_BUTTON}, {IDC_HELPBUTTON, CLIPKIND_BUTTON}};
    ClipTestMarkDialog(kDialog.pszClipName, TRUE);
    for (const auto &r : rows)
        ClipTestCtrlText(hDlg, r[0], r[1], NULL, mode);
    ClipTestMarkDialog(kDialog.pszClipName, FALSE);
}

// The back side the same as the front takes the front's margin.
BOOL TakeFrontMargin(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *o = GetPageOEMDev(pCtx);
    if (o && o->bBindingSame) {
        CopyFrontToBack(o);
        ShowSide(hDlg, o, kBack);
    }
    return TRUE;
}

// A new unit: the margins typed are taken in the unit they were typed in
// (kept in their ranges), then ranged, shown and taken again in the unit
// chosen now.
void TakeMargins(HWND hDlg, PAGECTX *pCtx)
{
    if (OEMDEV *o = GetPageOEMDev(pCtx)) {
        StoreSide(hDlg, o, kFront, TRUE);
        StoreSide(hDlg, o, kBack, TRUE);
    }
}

void ShowMarginsInUnit(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *o = GetPageOEMDev(pCtx);
    if (!o)
        return;
    SetRanges(hDlg, o);
    ShowSide(hDlg, o, kFront);
    ShowSide(hDlg, o, kBack);
    TakeMargins(hDlg, pCtx);
    ShowSide(hDlg, o, kFront);
    ShowSide(hDlg, o, kBack);
}

void RedrawPicture(HWND hDlg, PAGECTX *)
{
    InvalidateRect(GetDlgItem(hDlg, IDC_BINDING_PICTURE), NULL, TRUE);
}

#define FIELD(f) .wOffset = (WORD)offsetof(OEMDEV, f), .cbField = (WORD)sizeof(((OEMDEV *)0)->f)
const PAGECTRL kCtrls[] = {
    {.nCtrlId = IDC_SAME_AS_FRONT_SIDE, .nKind = PAGECTL_CHECK, FIELD(bBindingSame), .nCapability = -1,
     .pfnAfterChange = TakeFrontMargin},
    {.nCtrlId = IDC_MM, .nKind = PAGECTL_RADIO, FIELD(byBindingUnit), .nCapability = -1, .nValue = 0,
     .pfnBeforeSet = TakeMargins, .pfnAfterRules = ShowMarginsInUnit},
    {.nCtrlId = IDC_INCH, .nKind = PAGECTL_RADIO, FIELD(byBindingUnit), .nCapability = -1, .nValue = 1,
     .pfnBeforeSet = TakeMargins, .pfnAfterRules = ShowMarginsInUnit},
    {.nCtrlId = IDC_PARALLEL, .nKind = PAGECTL_RADIO, FIELD(nBindingMode), .nCapability = -1, .nValue = 0,
     .pfnAfterRules = RedrawPicture},
    {.nCtrlId = IDC_STRETCH, .nKind = PAGECTL_RADIO, FIELD(nBindingMode), .nCapability = -1, .nValue = 1,
     .pfnAfterRules = RedrawPicture},
    {},
};
#undef FIELD

BOOL Command(HWND hDlg, PAGECTX *pCtx, WPARAM wParam)
{
    OEMDEV *o = GetPageOEMDev(pCtx);
    if (!o)
        return FALSE;
    LONG id = LOWORD(wParam);
    UINT code = HIWORD(wParam);
    if (code == EN_CHANGE && (id == IDC_UNIT_FRONT_SIDE || id == IDC_UNIT_BACK_SIDE)) {
        OnEditChange(hDlg, pCtx, id == IDC_UNIT_FRONT_SIDE ? kFront : kBack);
        return TRUE;
    }
    if (code != BN_CLICKED)
        return FALSE;
    switch (id) {
    case IDC_DEFAULT:
        Default(hDlg, pCtx);
        InvalidateRect(GetDlgItem(hDlg, IDC_BINDING_PICTURE), NULL, TRUE);
        break;
    case IDC_HELPBUTTON:
        ShowPaperDlgHelp(hDlg, pCtx, kDialog.dwHelpContext, ClipTest);
        return TRUE;
    default:
        return FALSE;
    }
    RefreshPage(hDlg, &kDialog, pCtx);
    return TRUE;
}

} // namespace

WORD BindingPictureId(BYTE nMode, int nSheetOrient, int nEdge, WORD *pwMask)
{
    // {image, mask} by mode, sheet and edge.
    static const WORD kPort[2][4][2] = {{{1025, 1037}, {1026, 1038}, {1074, 1075}, {1024, 1036}},
                                        {{1031, 1043}, {1032, 1044}, {1078, 1079}, {1030, 1042}}};
    static const WORD kLand[2][4][2] = {{{1029, 1041}, {1076, 1077}, {1028, 1040}, {1027, 1039}},
                                        {{1035, 1047}, {1080, 1081}, {1034, 1046}, {1033, 1045}}};
    int m = nMode == 1 ? 1 : 0, k;
    const WORD *pair;
    if (nSheetOrient == 1) {
        k = (nEdge == 1 || nEdge == 16) ? 0 : (nEdge == 6 || nEdge == 17) ? 1 : nEdge == 7 ? 2 : 3;
        pair = kPort[m][k];
    } else {
        k = (nEdge == 2 || nEdge == 17) ? 0 : nEdge == 3 ? 1 : (nEdge == 5 || nEdge == 16) ? 2 : 3;
        pair = kLand[m][k];
    }
    if (pwMask)
        *pwMask = pair[1];
    return pair[0];
}

namespace {

BOOL DrawItem(HWND, PAGECTX *pCtx, const DRAWITEMSTRUCT *pdis)
{
    if (pdis->CtlID != (UINT)IDC_BINDING_PICTURE)
        return FALSE;
    const OEMDEV *o = GetPageOEMDev(pCtx);
    const FEATURESET *pfs = PdModule()->Model.pFeatureSet;
    PDUIMODEL *pUi = PdModule()->pUi;
    if (!o || !pUi || !pUi->hImgRes)
        return TRUE;
    int orient = GetSheetOrientation(pfs, o->nOrientation, o);
    int edge = GetBindingEdge(pfs, orient, o);
    WORD mask = 0, image = BindingPictureId(o->nBindingMode, orient, edge, &mask);
    HBITMAP hImage = LoadBitmapW(pUi->hImgRes, MAKEINTRESOURCEW(image));
    HBITMAP hMask = LoadBitmapW(pUi->hImgRes, MAKEINTRESOURCEW(mask));
    if (hImage && hMask) {
        BITMAP bm = {};
        GetObjectW(hImage, sizeof bm, &bm);
        HDC mem = CreateCompatibleDC(pdis->hDC);
        if (mem) {
            HGDIOBJ old = SelectObject(mem, hMask);
            BitBlt(pdis->hDC, pdis->rcItem.left, pdis->rcItem.top, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCAND);
            SelectObject(mem, hImage);
            BitBlt(pdis->hDC, pdis->rcItem.left, pdis->rcItem.top, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCINVERT);
            SelectObject(mem, old);
            DeleteDC(mem);
        }
    }
    if (hImage)
        DeleteObject(hImage);
    if (hMask)
        DeleteObject(hMask);
    return TRUE;
}

const PAGEDEF kDialog = {
    .nTemplateId = IDD_BINDINGMARGINSETTING, .nKind = PAGEKIND_DIALOG, .nTextTable = CTRLTEXT_BINDSHIFT,
    .dwHelpContext = 2290, .pHelpIds = kHelpIds, .pReadOnlyIds = kReadOnly, .pCtrls = kCtrls,
    .pszClipName = WSTR("Binding Margin Settings Dialog"), .pfnInit = Init, .pfnRefresh = Refresh,
    .pfnCommand = Command, .pfnDrawItem = DrawItem, .pfnOk = Ok,
};

} // namespace

INT_PTR CALLBACK BindShiftDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_NOTIFY && lParam && ((const NMHDR *)lParam)->code == UDN_DELTAPOS) {
        PAGECTX *pCtx = GetStoredPageCtx(hDlg);
        if (pCtx)
            return OnSpinDelta(hDlg, pCtx, (const NMUPDOWN *)lParam);
    }
    if (uMsg == WM_DESTROY)
        ForgetShiftSpinFlag(GetStoredPageCtx(hDlg));
    return RunPageProc(&kDialog, hDlg, uMsg, wParam, lParam);
}

INT_PTR OpenBindShiftDlg(HWND hPage, PAGECTX *pCtx)
{
    PDUIMODEL *pUi = PdModule()->pUi;
    return MyDialogBox(pUi ? pUi->hDlgRes : NULL, hPage, IDD_BINDINGMARGINSETTING, BindShiftDlgProc, (LPARAM)pCtx);
}
