// The Image Shift Setting dialog: the front and back shift of the printed
// image with their directions, the unit, the driver's or the printer's
// setting, and a back side that follows the front side.
#include "pdbase.h"
#include "paperdlg/paperdlg.h"
#include "paperdlg/shiftfield.h"
#include "pageframe/pageskel.h"
#include "pageframe/dispstr.h"
#include "pageframe/hints.h"
#include "pageframe/cliptest.h"
#include "model/uimodel.h"
#include "feature/featureset.h"
#include "res/pdresid.h"
#include "pdmodule.h"
#include <stddef.h>
#include <initializer_list>

namespace {

#define SIDE(side, m) (WORD)(offsetof(OEMDEV, side) + offsetof(IMGSHIFTSIDE, m))
const SHIFTFIELD kFields[] = {
    {IDC_FRONT_SIDE_EDIT, IDC_FRONT_HORIZONTAL_AMOUNT_SPIN, IDC_FRONT_HORIZONTAL_AMOUNT, SIDE(ImgShiftFronSide, nX), SIDE(ImgShiftFronSide, nX_Inch),
     RANGE_IMGSHIFTMFP_FRONTH},
    {IDC_FRONT_HORIZONTAL_AMOUNT_EDIT, IDC_FRONT_VERTICAL_AMOUNT, IDC_FRONT_VERTICAL_AMOUNT_UNIT, SIDE(ImgShiftFronSide, nY), SIDE(ImgShiftFronSide, nY_Inch),
     RANGE_IMGSHIFTMFP_FRONTV},
    {IDC_BACK_SIDE_EDIT, IDC_BACK_HORIZONTAL_AMOUNT_SPIN, IDC_BACK_HORIZONTAL_AMOUNT, SIDE(ImgShiftBackSide, nX), SIDE(ImgShiftBackSide, nX_Inch),
     RANGE_IMGSHIFTMFP_BACKH},
    {IDC_BACK_HORIZONTAL_AMOUNT_EDIT, IDC_BACK_VERTICAL_AMOUNT_SPIN, IDC_BACK_VERTICAL_AMOUNT, SIDE(ImgShiftBackSide, nY), SIDE(ImgShiftBackSide, nY_Inch),
     RANGE_IMGSHIFTMFP_BACKV},
};
#undef SIDE
const SHIFTDLG kShift = {(WORD)offsetof(OEMDEV, byImageShiftUnit), kFields, 4, 42, 43};

const DWORD kHelpIds[] = {IDC_CHANGE_SETTING, 2560, IDC_USE_THE_DRIVER_S_SETTING, 2570, IDC_USE_THE_PRINTER_S_SETTING, 2580, IDC_FRONT_SIDE, 2590, IDC_FRONT_LEFT_RIGHT_SHIFT, 2600, IDC_BACK_LEFT_RIGHT_SHIFT, 2600, IDC_FRONT_LEFT_RIGHT_SHIFT_RADIO, 2610,
                          IDC_BACK_SHIFT_RIGHT, 2610, IDC_FRONT_SIDE_EDIT, 2620, IDC_FRONT_HORIZONTAL_AMOUNT_SPIN, 2620, IDC_FRONT_HORIZONTAL_AMOUNT, 2620, IDC_FRONT_UP_DOWN_SHIFT, 2630, IDC_BACK_UP_DOWN_SHIFT, 2630, IDC_FRONT_UP_DOWN_SHIFT_RADIO, 2640,
                          IDC_BACK_SHIFT_DOWN, 2640, IDC_FRONT_HORIZONTAL_AMOUNT_EDIT, 2650, IDC_FRONT_VERTICAL_AMOUNT, 2650, IDC_FRONT_VERTICAL_AMOUNT_UNIT, 2650, IDC_BACK_SIDE, 2680, IDC_BACK_SIDE_EDIT, 2690, IDC_BACK_HORIZONTAL_AMOUNT_SPIN, 2690,
                          IDC_BACK_HORIZONTAL_AMOUNT, 2690, IDC_BACK_HORIZONTAL_AMOUNT_EDIT, 2450, IDC_BACK_VERTICAL_AMOUNT_SPIN, 2450, IDC_BACK_VERTICAL_AMOUNT, 2450, IDC_BACK_SIDE_AUTO_SETTING, 2700, IDC_UNIT, 2460, IDC_MM, 2460,
                          IDC_INCH, 2460, IDC_SEPARATOR, (DWORD)-1, IDC_DEFAULT, 9510, 0, 0};
const LONG kReadOnly[] = {IDC_CHANGE_SETTING, IDC_USE_THE_DRIVER_S_SETTING, IDC_USE_THE_PRINTER_S_SETTING, IDC_UNIT, IDC_MM, IDC_INCH, IDC_FRONT_SIDE, IDC_FRONT_LEFT_RIGHT_SHIFT, IDC_FRONT_LEFT_RIGHT_SHIFT_RADIO, IDC_FRONT_SIDE_EDIT, IDC_FRONT_HORIZONTAL_AMOUNT_SPIN, IDC_FRONT_HORIZONTAL_AMOUNT, IDC_FRONT_UP_DOWN_SHIFT, IDC_FRONT_UP_DOWN_SHIFT_RADIO, IDC_FRONT_HORIZONTAL_AMOUNT_EDIT,
                          IDC_FRONT_VERTICAL_AMOUNT, IDC_FRONT_VERTICAL_AMOUNT_UNIT, IDC_BACK_SIDE, IDC_BACK_LEFT_RIGHT_SHIFT, IDC_BACK_SHIFT_RIGHT, IDC_BACK_SIDE_EDIT, IDC_BACK_HORIZONTAL_AMOUNT_SPIN, IDC_BACK_HORIZONTAL_AMOUNT, IDC_BACK_UP_DOWN_SHIFT, IDC_BACK_SHIFT_DOWN, IDC_BACK_HORIZONTAL_AMOUNT_EDIT, IDC_BACK_VERTICAL_AMOUNT_SPIN, IDC_BACK_VERTICAL_AMOUNT, IDC_BACK_SIDE_AUTO_SETTING, IDC_DEFAULT, 0};
const LONG kFrontCtrls[] = {IDC_UNIT, IDC_MM, IDC_INCH, IDC_FRONT_SIDE, IDC_FRONT_LEFT_RIGHT_SHIFT, IDC_FRONT_LEFT_RIGHT_SHIFT_RADIO, IDC_FRONT_SIDE_EDIT, IDC_FRONT_HORIZONTAL_AMOUNT_SPIN, IDC_FRONT_HORIZONTAL_AMOUNT, IDC_FRONT_UP_DOWN_SHIFT, IDC_FRONT_UP_DOWN_SHIFT_RADIO, IDC_FRONT_HORIZONTAL_AMOUNT_EDIT, IDC_FRONT_VERTICAL_AMOUNT, IDC_FRONT_VERTICAL_AMOUNT_UNIT, 0};
const LONG kBackCtrls[] = {IDC_BACK_SIDE, IDC_BACK_LEFT_RIGHT_SHIFT, IDC_BACK_SHIFT_RIGHT, IDC_BACK_SIDE_EDIT, IDC_BACK_HORIZONTAL_AMOUNT_SPIN, IDC_BACK_HORIZONTAL_AMOUNT, IDC_BACK_UP_DOWN_SHIFT, IDC_BACK_SHIFT_DOWN, IDC_BACK_HORIZONTAL_AMOUNT_EDIT, IDC_BACK_VERTICAL_AMOUNT_SPIN, IDC_BACK_VERTICAL_AMOUNT, 0};

extern const PAGEDEF kDialog;

void Check(HWND hDlg, LONG id, BOOL on)
{
    CheckDlgButton(hDlg, id, on ? BST_CHECKED : BST_UNCHECKED);
}
BOOL Checked(HWND hDlg, LONG id)
{
    return IsDlgButtonChecked(hDlg, id) == BST_CHECKED;
}

void ShowPair(HWND hDlg, LONG first, LONG second, BYTE v)
{
    Check(hDlg, first, v != 1);
    Check(hDlg, second, v == 1);
}

void ShowRadios(HWND hDlg, const OEMDEV *o)
{
    ShowPair(hDlg, IDC_USE_THE_DRIVER_S_SETTING, IDC_USE_THE_PRINTER_S_SETTING, o->nImgShiftSetting ? 1 : 0);
    ShowPair(hDlg, IDC_MM, IDC_INCH, o->byImageShiftUnit ? 1 : 0);
    ShowPair(hDlg, IDC_FRONT_LEFT_RIGHT_SHIFT, IDC_FRONT_LEFT_RIGHT_SHIFT_RADIO, o->ImgShiftFronSide.byHShift);
    ShowPair(hDlg, IDC_FRONT_UP_DOWN_SHIFT, IDC_FRONT_UP_DOWN_SHIFT_RADIO, o->ImgShiftFronSide.byVShift);
    ShowPair(hDlg, IDC_BACK_LEFT_RIGHT_SHIFT, IDC_BACK_SHIFT_RIGHT, o->ImgShiftBackSide.byHShift);
    ShowPair(hDlg, IDC_BACK_UP_DOWN_SHIFT, IDC_BACK_SHIFT_DOWN, o->ImgShiftBackSide.byVShift);
    Check(hDlg, IDC_BACK_SIDE_AUTO_SETTING, o->bImgShiftBackAuto != 0);
}

void ShowAmounts(HWND hDlg, PAGECTX *pCtx)
{
    for (const SHIFTFIELD &f : kFields)
        ShowShiftEditValue(hDlg, pCtx, &kShift, &f);
}

void EnableRules(HWND hDlg, PAGECTX *pCtx)
{
    const OEMDEV *o = GetPageOEMDev(pCtx);
    if (!o)
        return;
    BOOL driver = o->nImgShiftSetting != 1;
    BOOL twoSided = o->nDuplex != 1;
    for (const LONG *id = kFrontCtrls; *id; id++)
        EnableVisibleWnd(GetDlgItem(hDlg, *id), driver);
    EnableVisibleWnd(GetDlgItem(hDlg, IDC_BACK_SIDE_AUTO_SETTING), driver && twoSided);
    for (const LONG *id = kBackCtrls; *id; id++)
        EnableVisibleWnd(GetDlgItem(hDlg, *id), driver && !o->bImgShiftBackAuto && twoSided);
}

// The enable rules, then the read-only loop of the sheet.
void Refresh(HWND hDlg, PAGECTX *pCtx)
{
    EnableRules(hDlg, pCtx);
}

// The back side follows the front side while the auto box is ticked: the
// amounts are copied, the directions are the opposite ones.
void Mirror(HWND hDlg, PAGECTX *pCtx, LONG id)
{
    OEMDEV *o = GetPageOEMDev(pCtx);
    if (!o || !Checked(hDlg, IDC_BACK_SIDE_AUTO_SETTING))
        return;
    IMGSHIFTSIDE &f = o->ImgShiftFronSide, &b = o->ImgShiftBackSide;
    BOOL inch = o->byImageShiftUnit != 0;
    if (id == 0 || id == IDC_FRONT_SIDE_EDIT) {
        if (inch ? f.nX_Inch != b.nX_Inch : f.nX != b.nX) {
            b.nX = f.nX;
            b.nX_Inch = f.nX_Inch;
            ShowShiftEditValue(hDlg, pCtx, &kShift, &kFields[2]);
            CheckPageConstraints(hDlg, IDC_BACK_SIDE_EDIT);
        }
    }
    if (id == 0 || id == IDC_FRONT_HORIZONTAL_AMOUNT_EDIT) {
        if (inch ? f.nY_Inch != b.nY_Inch : f.nY != b.nY) {
            b.nY = f.nY;
            b.nY_Inch = f.nY_Inch;
            ShowShiftEditValue(hDlg, pCtx, &kShift, &kFields[3]);
            CheckPageConstraints(hDlg, IDC_BACK_HORIZONTAL_AMOUNT_EDIT);
        }
    }
    if (id == 0 || id == IDC_FRONT_LEFT_RIGHT_SHIFT || id == IDC_FRONT_LEFT_RIGHT_SHIFT_RADIO) {
        BYTE h = f.byHShift == 0 ? 1 : 0;
        if (b.byHShift != h) {
            b.byHShift = h;
            ShowPair(hDlg, IDC_BACK_LEFT_RIGHT_SHIFT, IDC_BACK_SHIFT_RIGHT, h);
            CheckPageConstraints(hDlg, IDC_BACK_LEFT_RIGHT_SHIFT);
            CheckPageConstraints(hDlg, IDC_BACK_SHIFT_RIGHT);
        }
    }
    if (id == 0 || id == IDC_FRONT_UP_DOWN_SHIFT || id == IDC_FRONT_UP_DOWN_SHIFT_RADIO) {
        BYTE v = f.byVShift == 0 ? 1 : 0;
        if (b.byVShift != v) {
            b.byVShift = v;
            ShowPair(hDlg, IDC_BACK_UP_DOWN_SHIFT, IDC_BACK_SHIFT_DOWN, v);
            CheckPageConstraints(hDlg, IDC_BACK_UP_DOWN_SHIFT);
            CheckPageConstraints(hDlg, IDC_BACK_SHIFT_DOWN);
        }
    }
    DispHintControl(hDlg, pCtx, IDD_IMAGESHIFTSETTING_MFP);
}

void Init(HWND hDlg, PAGECTX *pCtx)
{
    const OEMDEV *o = GetPageOEMDev(pCtx);
    if (!o)
        return;
    SetShiftEditRanges(hDlg, pCtx, &kShift);
    ShowRadios(hDlg, o);
    ShowAmounts(hDlg, pCtx);
    const FEATURESET *pfs = PdModule()->Model.pFeatureSet;
    if (!pfs || !pfs->caps.bImageShift_SwitchSetup)
        for (LONG id : {IDC_CHANGE_SETTING, IDC_USE_THE_DRIVER_S_SETTING, IDC_USE_THE_PRINTER_S_SETTING})
            ShowDlgItem(hDlg, id, FALSE);
}

// The back side follows the front side (while the auto box is ticked)
// whatever the rules answered.
void MirrorAll(HWND hDlg, PAGECTX *pCtx)
{
    Mirror(hDlg, pCtx, 0);
}
void MirrorHShift(HWND hDlg, PAGECTX *pCtx)
{
    Mirror(hDlg, pCtx, IDC_FRONT_LEFT_RIGHT_SHIFT);
}
void MirrorVShift(HWND hDlg, PAGECTX *pCtx)
{
    Mirror(hDlg, pCtx, IDC_FRONT_UP_DOWN_SHIFT);
}

// A new unit: the amounts typed are taken in the unit they were typed in
// (kept in their ranges), then shown, ranged and taken again in the unit
// chosen now.
void TakeAmounts(HWND hDlg, PAGECTX *pCtx)
{
    for (const SHIFTFIELD &f : kFields)
        StoreShiftEditValue(hDlg, pCtx, &kShift, &f, TRUE);
}

void ShowAmountsInUnit(HWND hDlg, PAGECTX *pCtx)
{
    SetShiftEditRanges(hDlg, pCtx, &kShift);
    ShowAmounts(hDlg, pCtx);
    TakeAmounts(hDlg, pCtx);
    ShowAmounts(hDlg, pCtx);
}

#define FIELD(f) .wOffset = (WORD)offsetof(OEMDEV, f), .cbField = (WORD)sizeof(((OEMDEV *)0)->f)
// The two buttons of a pair: the first stands for 0, the second for 1.
#define PAIR(first, second, f, ...)                                                                             \
    {.nCtrlId = first, .nKind = PAGECTL_RADIO, FIELD(f), .nCapability = -1, .nValue = 0 __VA_OPT__(, ) __VA_ARGS__}, \
        {.nCtrlId = second, .nKind = PAGECTL_RADIO, FIELD(f), .nCapability = -1, .nValue = 1 __VA_OPT__(, ) __VA_ARGS__}
const PAGECTRL kCtrls[] = {
    PAIR(IDC_USE_THE_DRIVER_S_SETTING, IDC_USE_THE_PRINTER_S_SETTING, nImgShiftSetting),
    PAIR(IDC_FRONT_LEFT_RIGHT_SHIFT, IDC_FRONT_LEFT_RIGHT_SHIFT_RADIO, ImgShiftFronSide.byHShift,
         .pfnAfterRules = MirrorHShift),
    PAIR(IDC_FRONT_UP_DOWN_SHIFT, IDC_FRONT_UP_DOWN_SHIFT_RADIO, ImgShiftFronSide.byVShift,
         .pfnAfterRules = MirrorVShift),
    PAIR(IDC_BACK_LEFT_RIGHT_SHIFT, IDC_BACK_SHIFT_RIGHT, ImgShiftBackSide.byHShift),
    PAIR(IDC_BACK_UP_DOWN_SHIFT, IDC_BACK_SHIFT_DOWN, ImgShiftBackSide.byVShift),
    {.nCtrlId = IDC_BACK_SIDE_AUTO_SETTING, .nKind = PAGECTL_CHECK, FIELD(bImgShiftBackAuto), .nCapability = -1,
     .pfnAfterRules = MirrorAll},
    PAIR(IDC_MM, IDC_INCH, byImageShiftUnit, .pfnBeforeSet = TakeAmounts, .pfnAfterRules = ShowAmountsInUnit),
    {},
};
#undef PAIR
#undef FIELD

void Default(HWND hDlg, PAGECTX *pCtx)
{
    FocusDlgItem(hDlg, IDC_DEFAULT);
    OEMDEV *o = GetPageOEMDev(pCtx);
    const OEMDEV *d = GetDefaultOEMDev(pCtx);
    if (!o || !d)
        return;
    o->byImageShiftUnit = d->byImageShiftUnit;
    o->nImgShiftSetting = d->nImgShiftSetting;
    o->bImgShiftBackAuto = d->bImgShiftBackAuto;
    IMGSHIFTSIDE *sides[2] = {&o->ImgShiftFronSide, &o->ImgShiftBackSide};
    const IMGSHIFTSIDE *defs[2] = {&d->ImgShiftFronSide, &d->ImgShiftBackSide};
    for (int i = 0; i < 2; i++) {
        IMGSHIFTSIDE *s = sides[i];
        const IMGSHIFTSIDE *t = defs[i];
        s->byHShift = t->byHShift;
        s->byVShift = t->byVShift;
        s->nX = t->nX;
        s->nY = t->nY;
        s->nInterval = t->nInterval;
        s->nOffset = t->nOffset;
        s->nX_Inch = (SHORT)ShiftMMToInch(t->nX);
        s->nY_Inch = (SHORT)ShiftMMToInch(t->nY);
        s->nInterval_Inch = (SHORT)ShiftMMToInch(t->nInterval);
        s->nOffset_Inch = (SHORT)ShiftMMToInch(t->nOffset);
    }
    Mirror(hDlg, pCtx, 0);
    CheckPageConstraints(hDlg, 0);
    DispHintControl(hDlg, pCtx, IDD_IMAGESHIFTSETTING_MFP);
    SetShiftEditRanges(hDlg, pCtx, &kShift);
    ShowRadios(hDlg, o);
    ShowAmounts(hDlg, pCtx);
}

void ClipTest(HWND hDlg, DWORD mode)
{
    static const struct {
        LONG id, kind;
    } rows[] = {{IDC_CHANGE_SETTING, CLIPKIND_GROUP}, {IDC_USE_THE_DRIVER_S_SETTING, CLIPKIND_RADIO},
                {IDC_USE_THE_PRINTER_S_SETTING, CLIPKIND_RADIO}, {IDC_FRONT_SIDE, CLIPKIND_GROUP},
                {IDC_FRONT_LEFT_RIGHT_SHIFT, CLIPKIND_RADIO}, {IDC_FRONT_LEFT_RIGHT_SHIFT_RADIO, CLIPKIND_RADIO},
                {IDC_FRONT_HORIZONTAL_AMOUNT, CLIPKIND_STATIC}, {IDC_FRONT_UP_DOWN_SHIFT, CLIPKIND_RADIO},
                {IDC_FRONT_UP_DOWN_SHIFT_RADIO, CLIPKIND_RADIO}, {IDC_FRONT_VERTICAL_AMOUNT_UNIT, CLIPKIND_STATIC},
                {IDC_BACK_SIDE, CLIPKIND_GROUP}, {IDC_BACK_LEFT_RIGHT_SHIFT, CLIPKIND_RADIO},
                {IDC_BACK_SHIFT_RIGHT, CLIPKIND_RADIO}, {IDC_BACK_HORIZONTAL_AMOUNT, CLIPKIND_STATIC},
                {IDC_BACK_UP_DOWN_SHIFT, CLIPKIND_RADIO}, {IDC_BACK_SHIFT_DOWN, CLIPKIND_RADIO},
                {IDC_BACK_VERTICAL_AMOUNT, CLIPKIND_STATIC}, {IDC_BACK_SIDE_AUTO_SETTING, CLIPKIND_CHECK},
                {IDC_UNIT, CLIPKIND_GROUP}, {IDC_MM, CLIPKIND_RADIO}, {IDC_INCH, CLIPKIND_RADIO},
                {IDOK, CLIPKIND_BUTTON}, {IDCANCEL, CLIPKIND_BUTTON}, {IDC_DEFAULT, CLIPKIND_BUTTON},
                {IDC_HELPBUTTON, CLIPKIND_BUTTON}};
    ClipTestMarkDialog(kDialog.pszClipName, TRUE);
    for (const auto &r : rows)
        ClipTestCtrlText(hDlg, r.id, r.kind, NULL, mode);
    ClipTestMarkDialog(kDialog.pszClipName, FALSE);
}

BOOL Command(HWND hDlg, PAGECTX *pCtx, WPARAM wParam)
{
    OEMDEV *o = GetPageOEMDev(pCtx);
    if (!o)
        return FALSE;
    LONG id = LOWORD(wParam);
    UINT code = HIWORD(wParam);
    if (code == EN_UPDATE) {
        const SHIFTFIELD *f = FindShiftField(&kShift, id);
        if (!f || f->nEditId != id)
            return FALSE;
        OnShiftEditUpdate(hDlg, pCtx, &kShift, f);
        if (id == IDC_FRONT_SIDE_EDIT || id == IDC_FRONT_HORIZONTAL_AMOUNT_EDIT)
            Mirror(hDlg, pCtx, id);
        else if (id == IDC_BACK_SIDE_EDIT)
            RefreshPage(hDlg, &kDialog, pCtx);
        return TRUE;
    }
    if (code != BN_CLICKED)
        return FALSE;
    switch (id) {
    case IDC_DEFAULT:
        Default(hDlg, pCtx);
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

BOOL Ok(HWND hDlg, PAGECTX *pCtx)
{
    return StoreAllShiftFields(hDlg, pCtx, &kShift);
}

const PAGEDEF kDialog = {
    .nTemplateId = IDD_IMAGESHIFTSETTING_MFP, .nKind = PAGEKIND_DIALOG, .nTextTable = CTRLTEXT_IMGSHIFTMFP,
    .dwHelpContext = 2391, .pHelpIds = kHelpIds, .pReadOnlyIds = kReadOnly, .pCtrls = kCtrls,
    .pszClipName = WSTR("Image Shift Settings Dialog"), .pfnInit = Init, .pfnRefresh = Refresh, .pfnCommand = Command,
    .pfnOk = Ok,
};

} // namespace

INT_PTR CALLBACK ImgShiftDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return RunShiftDlgProc(&kDialog, &kShift, hDlg, uMsg, wParam, lParam);
}

INT_PTR OpenImgShiftDlg(HWND hPage, PAGECTX *pCtx)
{
    PDUIMODEL *pUi = PdModule()->pUi;
    return MyDialogBox(pUi ? pUi->hDlgRes : NULL, hPage, IDD_IMAGESHIFTSETTING_MFP, ImgShiftDlgProc, (LPARAM)pCtx);
}
