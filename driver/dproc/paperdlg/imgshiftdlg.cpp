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

enum : LONG {
    kSetupGroup = 1412, kDriver = 1244, kPrinter = 1245,
    kFrontGroup = 1262, kFrontLeft = 1246, kFrontRight = 1247, kFrontUp = 1248, kFrontDown = 1249,
    kFrontHEdit = 1258, kFrontHSpin = 1259, kFrontHLabel = 1257,
    kFrontVEdit = 1269, kFrontVSpin = 1256, kFrontVLabel = 1261,
    kBackGroup = 1263, kBackLeft = 1250, kBackRight = 1251, kBackUp = 1252, kBackDown = 1253,
    kBackHEdit = 1265, kBackHSpin = 1266, kBackHLabel = 1264,
    kBackVEdit = 1363, kBackVSpin = 1649, kBackVLabel = 1268,
    kAuto = 1607, kUnitGroup = 1409, kMM = 1240, kInch = 1241, kDefault = 1032,
};

#define SIDE(side, m) (WORD)(offsetof(OEMDEV, side) + offsetof(IMGSHIFTSIDE, m))
const SHIFTFIELD kFields[] = {
    {kFrontHEdit, kFrontHSpin, kFrontHLabel, SIDE(ImgShiftFronSide, nX), SIDE(ImgShiftFronSide, nX_Inch),
     RANGE_IMGSHIFTMFP_FRONTH},
    {kFrontVEdit, kFrontVSpin, kFrontVLabel, SIDE(ImgShiftFronSide, nY), SIDE(ImgShiftFronSide, nY_Inch),
     RANGE_IMGSHIFTMFP_FRONTV},
    {kBackHEdit, kBackHSpin, kBackHLabel, SIDE(ImgShiftBackSide, nX), SIDE(ImgShiftBackSide, nX_Inch),
     RANGE_IMGSHIFTMFP_BACKH},
    {kBackVEdit, kBackVSpin, kBackVLabel, SIDE(ImgShiftBackSide, nY), SIDE(ImgShiftBackSide, nY_Inch),
     RANGE_IMGSHIFTMFP_BACKV},
};
#undef SIDE
const SHIFTDLG kShift = {(WORD)offsetof(OEMDEV, byImageShiftUnit), kFields, 4, 42, 43};

const DWORD kHelpIds[] = {1412, 2560, 1244, 2570, 1245, 2580, 1262, 2590, 1246, 2600, 1250, 2600, 1247, 2610,
                          1251, 2610, 1258, 2620, 1259, 2620, 1257, 2620, 1248, 2630, 1252, 2630, 1249, 2640,
                          1253, 2640, 1269, 2650, 1256, 2650, 1261, 2650, 1263, 2680, 1265, 2690, 1266, 2690,
                          1264, 2690, 1363, 2450, 1649, 2450, 1268, 2450, 1607, 2700, 1409, 2460, 1240, 2460,
                          1241, 2460, 1069, (DWORD)-1, 1032, 9510, 0, 0};
const LONG kReadOnly[] = {1412, 1244, 1245, 1409, 1240, 1241, 1262, 1246, 1247, 1258, 1259, 1257, 1248, 1249, 1269,
                          1256, 1261, 1263, 1250, 1251, 1265, 1266, 1264, 1252, 1253, 1363, 1649, 1268, 1607, 1032, 0};
const LONG kFrontCtrls[] = {1409, 1240, 1241, 1262, 1246, 1247, 1258, 1259, 1257, 1248, 1249, 1269, 1256, 1261, 0};
const LONG kBackCtrls[] = {1263, 1250, 1251, 1265, 1266, 1264, 1252, 1253, 1363, 1649, 1268, 0};
const PAGECTRL kNoCtrls[] = {{}};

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
    ShowPair(hDlg, kDriver, kPrinter, o->nImgShiftSetting ? 1 : 0);
    ShowPair(hDlg, kMM, kInch, o->byImageShiftUnit ? 1 : 0);
    ShowPair(hDlg, kFrontLeft, kFrontRight, o->ImgShiftFronSide.byHShift);
    ShowPair(hDlg, kFrontUp, kFrontDown, o->ImgShiftFronSide.byVShift);
    ShowPair(hDlg, kBackLeft, kBackRight, o->ImgShiftBackSide.byHShift);
    ShowPair(hDlg, kBackUp, kBackDown, o->ImgShiftBackSide.byVShift);
    Check(hDlg, kAuto, o->bImgShiftBackAuto != 0);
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
    EnableVisibleWnd(GetDlgItem(hDlg, kAuto), driver && twoSided);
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
    if (!o || !Checked(hDlg, kAuto))
        return;
    IMGSHIFTSIDE &f = o->ImgShiftFronSide, &b = o->ImgShiftBackSide;
    BOOL inch = o->byImageShiftUnit != 0;
    if (id == 0 || id == kFrontHEdit) {
        if (inch ? f.nX_Inch != b.nX_Inch : f.nX != b.nX) {
            b.nX = f.nX;
            b.nX_Inch = f.nX_Inch;
            ShowShiftEditValue(hDlg, pCtx, &kShift, &kFields[2]);
            CheckPageConstraints(hDlg, kBackHEdit);
        }
    }
    if (id == 0 || id == kFrontVEdit) {
        if (inch ? f.nY_Inch != b.nY_Inch : f.nY != b.nY) {
            b.nY = f.nY;
            b.nY_Inch = f.nY_Inch;
            ShowShiftEditValue(hDlg, pCtx, &kShift, &kFields[3]);
            CheckPageConstraints(hDlg, kBackVEdit);
        }
    }
    if (id == 0 || id == kFrontLeft || id == kFrontRight) {
        BYTE h = f.byHShift == 0 ? 1 : 0;
        if (b.byHShift != h) {
            b.byHShift = h;
            ShowPair(hDlg, kBackLeft, kBackRight, h);
            CheckPageConstraints(hDlg, kBackLeft);
            CheckPageConstraints(hDlg, kBackRight);
        }
    }
    if (id == 0 || id == kFrontUp || id == kFrontDown) {
        BYTE v = f.byVShift == 0 ? 1 : 0;
        if (b.byVShift != v) {
            b.byVShift = v;
            ShowPair(hDlg, kBackUp, kBackDown, v);
            CheckPageConstraints(hDlg, kBackUp);
            CheckPageConstraints(hDlg, kBackDown);
        }
    }
    DispHintControl(hDlg, pCtx, IDD_IMAGESHIFTSETTING_182);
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
        for (LONG id : {kSetupGroup, kDriver, kPrinter})
            ShowDlgItem(hDlg, id, FALSE);
}

// One setting of a radio pair or the auto box: written, checked, undone on
// a refusal.
void ChangeByte(HWND hDlg, PAGECTX *pCtx, BYTE *pField, BYTE nNew, LONG id)
{
    OEMDEV *o = GetPageOEMDev(pCtx);
    BYTE old = *pField;
    *pField = nNew;
    LONG r = CheckPageConstraints(hDlg, id);
    if (r == 100 || r == 101) {
        *pField = old;
        ShowRadios(hDlg, o);
    }
    DispHintControl(hDlg, pCtx, IDD_IMAGESHIFTSETTING_182);
}

void ChangeUnit(HWND hDlg, PAGECTX *pCtx, LONG id)
{
    OEMDEV *o = GetPageOEMDev(pCtx);
    for (const SHIFTFIELD &f : kFields)
        StoreShiftEditValue(hDlg, pCtx, &kShift, &f, TRUE);
    BYTE old = o->byImageShiftUnit;
    o->byImageShiftUnit = Checked(hDlg, kMM) ? 0 : 1;
    LONG r = CheckPageConstraints(hDlg, id);
    if (r == 100 || r == 101) {
        o->byImageShiftUnit = old;
        ShowPair(hDlg, kMM, kInch, old ? 1 : 0);
    }
    DispHintControl(hDlg, pCtx, IDD_IMAGESHIFTSETTING_182);
    SetShiftEditRanges(hDlg, pCtx, &kShift);
    ShowAmounts(hDlg, pCtx);
    for (const SHIFTFIELD &f : kFields)
        StoreShiftEditValue(hDlg, pCtx, &kShift, &f, TRUE);
    ShowAmounts(hDlg, pCtx);
}

void Default(HWND hDlg, PAGECTX *pCtx)
{
    FocusDlgItem(hDlg, kDefault);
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
    DispHintControl(hDlg, pCtx, IDD_IMAGESHIFTSETTING_182);
    SetShiftEditRanges(hDlg, pCtx, &kShift);
    ShowRadios(hDlg, o);
    ShowAmounts(hDlg, pCtx);
}

void ClipTest(HWND hDlg, DWORD mode)
{
    static const struct {
        LONG id, kind;
    } rows[] = {{1412, 5}, {1244, 4}, {1245, 4}, {1262, 5}, {1246, 4}, {1247, 4}, {1257, 2}, {1248, 4},
                {1249, 4}, {1261, 2}, {1263, 5}, {1250, 4}, {1251, 4}, {1264, 2}, {1252, 4}, {1253, 4},
                {1268, 2}, {1607, 3}, {1409, 5}, {1240, 4}, {1241, 4}, {1, 1},    {2, 1},    {1032, 1},
                {9, 1}};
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
        if (id == kFrontHEdit || id == kFrontVEdit)
            Mirror(hDlg, pCtx, id);
        else if (id == kBackHEdit)
            RefreshPage(hDlg, &kDialog, pCtx);
        return TRUE;
    }
    if (code != BN_CLICKED)
        return FALSE;
    switch (id) {
    case kDriver:
    case kPrinter:
        ChangeByte(hDlg, pCtx, &o->nImgShiftSetting, Checked(hDlg, kDriver) ? 0 : 1, id);
        break;
    case kFrontLeft:
    case kFrontRight:
        ChangeByte(hDlg, pCtx, &o->ImgShiftFronSide.byHShift, Checked(hDlg, kFrontLeft) ? 0 : 1, id);
        Mirror(hDlg, pCtx, id);
        break;
    case kFrontUp:
    case kFrontDown:
        ChangeByte(hDlg, pCtx, &o->ImgShiftFronSide.byVShift, Checked(hDlg, kFrontUp) ? 0 : 1, id);
        Mirror(hDlg, pCtx, id);
        break;
    case kBackLeft:
    case kBackRight:
        ChangeByte(hDlg, pCtx, &o->ImgShiftBackSide.byHShift, Checked(hDlg, kBackLeft) ? 0 : 1, id);
        break;
    case kBackUp:
    case kBackDown:
        ChangeByte(hDlg, pCtx, &o->ImgShiftBackSide.byVShift, Checked(hDlg, kBackUp) ? 0 : 1, id);
        break;
    case kAuto:
        ChangeByte(hDlg, pCtx, &o->bImgShiftBackAuto, Checked(hDlg, kAuto) ? 1 : 0, id);
        Mirror(hDlg, pCtx, 0);
        break;
    case kMM:
    case kInch:
        ChangeUnit(hDlg, pCtx, id);
        break;
    case kDefault:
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
    .nTemplateId = IDD_IMAGESHIFTSETTING_182, .nKind = PAGEKIND_DIALOG, .nTextTable = CTRLTEXT_IMGSHIFTMFP,
    .dwHelpContext = 2391, .pHelpIds = kHelpIds, .pReadOnlyIds = kReadOnly, .pCtrls = kNoCtrls,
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
    return MyDialogBox(pUi ? pUi->hDlgRes : NULL, hPage, IDD_IMAGESHIFTSETTING_182, ImgShiftDlgProc, (LPARAM)pCtx);
}
