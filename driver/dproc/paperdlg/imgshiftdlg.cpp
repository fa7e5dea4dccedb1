// The Image Shift Setting dialog: the front and back shift of the printed
// image with their directions, the unit, the driver's or the printer's
// setting, and a back side that follows the front side.
#include "pdbase.h"
#include "paperdlg/paperdlg.h"
#include "paperdlg/shiftfield.h"
#include "pageframe/pageskel.h"
#include "pageframe/dispstr.h"
#include "pageframe/hints.h"
#include "model/uimodel.h"
#include "feature/featureset.h"
#include "res/pdresid.h"
#include "pdmodule.h"
#include <stddef.h>
#include <initializer_list>

namespace {

// The four amounts, each in the unit the record keeps for the dialog.
#define SIDE(side, m) (offsetof(OEMDEV, side) + offsetof(IMGSHIFTSIDE, m))
// Edits the shift of the printed image for the front and back sides, each with a horizontal and a
// vertical amount and a direction for both. The kCtrls rows bind the controls to OEMDEV, and the
// amounts are kept in millimetres with an inch twin, byImageShiftUnit choosing which one is shown.
// While the auto box is ticked, Mirror makes the back follow the front: the buttons call it
// through pfnAfterRules, the front edits through Command. EnableRules greys out what the printer's
// own setting, one-sided printing or the auto box makes pointless.
#define AMOUNT(side, m, spin, label, range)                                                                        \
    {.wUnitOffset = (WORD)offsetof(OEMDEV, byImageShiftUnit), .wInchOffset = (WORD)SIDE(side, m##_Inch),           \
     .cbInch = 2, .nSpinId = spin, .nRangeId = label, .nRange = range, .nWarnMetric = 42, .nWarnInch = 43,        \
     .pForm = &g_ShiftLengthForm}
const PAGELENGTH kFrontX =
    AMOUNT(ImgShiftFronSide, nX, IDC_FRONT_HORIZONTAL_AMOUNT_SPIN, IDC_FRONT_HORIZONTAL_AMOUNT, RANGE_IMGSHIFTMFP_FRONTH);
// The control names do not match their roles here: IDC_FRONT_VERTICAL_AMOUNT is the up-down and
// IDC_FRONT_VERTICAL_AMOUNT_UNIT the range label. On the back side, kBackY uses the _SPIN name for
// the up-down.
const PAGELENGTH kFrontY =
    AMOUNT(ImgShiftFronSide, nY, IDC_FRONT_VERTICAL_AMOUNT, IDC_FRONT_VERTICAL_AMOUNT_UNIT, RANGE_IMGSHIFTMFP_FRONTV);
const PAGELENGTH kBackX =
    AMOUNT(ImgShiftBackSide, nX, IDC_BACK_HORIZONTAL_AMOUNT_SPIN, IDC_BACK_HORIZONTAL_AMOUNT, RANGE_IMGSHIFTMFP_BACKH);
const PAGELENGTH kBackY =
    AMOUNT(ImgShiftBackSide, nY, IDC_BACK_VERTICAL_AMOUNT_SPIN, IDC_BACK_VERTICAL_AMOUNT, RANGE_IMGSHIFTMFP_BACKV);
#undef AMOUNT

const DWORD kHelpIds[] = {IDC_CHANGE_SETTING, 2560, IDC_USE_THE_DRIVER_S_SETTING, 2570, IDC_USE_THE_PRINTER_S_SETTING, 2580, IDC_FRONT_SIDE, 2590, IDC_FRONT_LEFT_RIGHT_SHIFT, 2600, IDC_BACK_LEFT_RIGHT_SHIFT, 2600, IDC_FRONT_LEFT_RIGHT_SHIFT_RADIO, 2610,
                          IDC_BACK_SHIFT_RIGHT, 2610, IDC_FRONT_SIDE_EDIT, 2620, IDC_FRONT_HORIZONTAL_AMOUNT_SPIN, 2620, IDC_FRONT_HORIZONTAL_AMOUNT, 2620, IDC_FRONT_UP_DOWN_SHIFT, 2630, IDC_BACK_UP_DOWN_SHIFT, 2630, IDC_FRONT_UP_DOWN_SHIFT_RADIO, 2640,
                          IDC_BACK_SHIFT_DOWN, 2640, IDC_FRONT_HORIZONTAL_AMOUNT_EDIT, 2650, IDC_FRONT_VERTICAL_AMOUNT, 2650, IDC_FRONT_VERTICAL_AMOUNT_UNIT, 2650, IDC_BACK_SIDE, 2680, IDC_BACK_SIDE_EDIT, 2690, IDC_BACK_HORIZONTAL_AMOUNT_SPIN, 2690,
                          IDC_BACK_HORIZONTAL_AMOUNT, 2690, IDC_BACK_HORIZONTAL_AMOUNT_EDIT, 2450, IDC_BACK_VERTICAL_AMOUNT_SPIN, 2450, IDC_BACK_VERTICAL_AMOUNT, 2450, IDC_BACK_SIDE_AUTO_SETTING, 2700, IDC_UNIT, 2460, IDC_MM, 2460,
                          IDC_INCH, 2460, IDC_SEPARATOR, (DWORD)-1, IDC_DEFAULT, 9510, 0, 0};
const LONG kReadOnly[] = {IDC_CHANGE_SETTING, IDC_USE_THE_DRIVER_S_SETTING, IDC_USE_THE_PRINTER_S_SETTING, IDC_UNIT, IDC_MM, IDC_INCH, IDC_FRONT_SIDE, IDC_FRONT_LEFT_RIGHT_SHIFT, IDC_FRONT_LEFT_RIGHT_SHIFT_RADIO, IDC_FRONT_SIDE_EDIT, IDC_FRONT_HORIZONTAL_AMOUNT_SPIN, IDC_FRONT_HORIZONTAL_AMOUNT, IDC_FRONT_UP_DOWN_SHIFT, IDC_FRONT_UP_DOWN_SHIFT_RADIO, IDC_FRONT_HORIZONTAL_AMOUNT_EDIT,
                          IDC_FRONT_VERTICAL_AMOUNT, IDC_FRONT_VERTICAL_AMOUNT_UNIT, IDC_BACK_SIDE, IDC_BACK_LEFT_RIGHT_SHIFT, IDC_BACK_SHIFT_RIGHT, IDC_BACK_SIDE_EDIT, IDC_BACK_HORIZONTAL_AMOUNT_SPIN, IDC_BACK_HORIZONTAL_AMOUNT, IDC_BACK_UP_DOWN_SHIFT, IDC_BACK_SHIFT_DOWN, IDC_BACK_HORIZONTAL_AMOUNT_EDIT, IDC_BACK_VERTICAL_AMOUNT_SPIN, IDC_BACK_VERTICAL_AMOUNT, IDC_BACK_SIDE_AUTO_SETTING, IDC_DEFAULT, 0};
// The controls that matter only with the driver's setting, including the unit buttons, which serve
// both sides. The 0 ends the loop in EnableRules.
const LONG kFrontCtrls[] = {IDC_UNIT, IDC_MM, IDC_INCH, IDC_FRONT_SIDE, IDC_FRONT_LEFT_RIGHT_SHIFT, IDC_FRONT_LEFT_RIGHT_SHIFT_RADIO, IDC_FRONT_SIDE_EDIT, IDC_FRONT_HORIZONTAL_AMOUNT_SPIN, IDC_FRONT_HORIZONTAL_AMOUNT, IDC_FRONT_UP_DOWN_SHIFT, IDC_FRONT_UP_DOWN_SHIFT_RADIO, IDC_FRONT_HORIZONTAL_AMOUNT_EDIT, IDC_FRONT_VERTICAL_AMOUNT, IDC_FRONT_VERTICAL_AMOUNT_UNIT, 0};
// The auto box is left out on purpose of this list's rule: it has to stay usable while it disables
// these controls, or it could not be cleared again.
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

// Any value other than 1 ticks the first button, so exactly one of the pair is always on.
void ShowPair(HWND hDlg, LONG first, LONG second, BYTE v)
{
    Check(hDlg, first, v != 1);
    Check(hDlg, second, v == 1);
}

void EnableRules(HWND hDlg, PAGECTX *pCtx)
{
    const OEMDEV *o = GetPageOEMDev(pCtx);
    if (!o)
        return;
    // nImgShiftSetting 1 leaves the shift to the printer and disables both sides; nDuplex 1 is
    // one-sided printing and disables only the back. With the driver's setting, two sides and the
    // auto box ticked, the front and the box stay enabled and the back controls do not.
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

// An amount's edit shows its member again.
void ShowAmount(HWND hDlg, const OEMDEV *o, LONG nEditId)
{
    // Only the edit is updated from the record; nothing is stored. An id without a row in kCtrls
    // is ignored.
    if (const PAGECTRL *c = FindPageCtrl(&kDialog, nEditId))
        g_ShiftLengthForm.pfnShow(hDlg, c, o);
}

// The back side follows the front side while the auto box is ticked: the
// amounts are copied, the directions are the opposite ones.
void Mirror(HWND hDlg, PAGECTX *pCtx, LONG id)
{
    // id names the front control that changed and limits the work to its counterpart; 0 brings all
    // four values into step. Whether to follow at all is read from the tick box in the window.
    // Each value is written, shown and checked only if it differs, so a back side already in step
    // causes no further updates.
    OEMDEV *o = GetPageOEMDev(pCtx);
    if (!o || !Checked(hDlg, IDC_BACK_SIDE_AUTO_SETTING))
        return;
    IMGSHIFTSIDE &f = o->ImgShiftFronSide, &b = o->ImgShiftBackSide;
    BOOL inch = o->byImageShiftUnit != 0;
    if (id == 0 || id == IDC_FRONT_SIDE_EDIT) {
        // The comparison uses the unit on display, but both twins are copied, so the back needs no
        // conversion and cannot differ from the front by rounding.
        if (inch ? f.nX_Inch != b.nX_Inch : f.nX != b.nX) {
            b.nX = f.nX;
            b.nX_Inch = f.nX_Inch;
            ShowAmount(hDlg, o, IDC_BACK_SIDE_EDIT);
            // The constraints are checked after the record has its new value, so they judge the
            // mirrored amount.
            CheckPageConstraints(hDlg, IDC_BACK_SIDE_EDIT);
        }
    }
    // Despite its name this edit holds the vertical amount nY; the horizontal one is
    // IDC_FRONT_SIDE_EDIT above. The back edits are named the same way.
    if (id == 0 || id == IDC_FRONT_HORIZONTAL_AMOUNT_EDIT) {
        if (inch ? f.nY_Inch != b.nY_Inch : f.nY != b.nY) {
            b.nY = f.nY;
            b.nY_Inch = f.nY_Inch;
            ShowAmount(hDlg, o, IDC_BACK_HORIZONTAL_AMOUNT_EDIT);
            CheckPageConstraints(hDlg, IDC_BACK_HORIZONTAL_AMOUNT_EDIT);
        }
    }
    if (id == 0 || id == IDC_FRONT_LEFT_RIGHT_SHIFT || id == IDC_FRONT_LEFT_RIGHT_SHIFT_RADIO) {
        // The back takes the opposite direction: a front of 0 gives 1, and anything else gives 0.
        BYTE h = f.byHShift == 0 ? 1 : 0;
        if (b.byHShift != h) {
            b.byHShift = h;
            ShowPair(hDlg, IDC_BACK_LEFT_RIGHT_SHIFT, IDC_BACK_SHIFT_RIGHT, h);
            CheckPageConstraints(hDlg, IDC_BACK_LEFT_RIGHT_SHIFT);
            // Both buttons of the pair are checked, since setting one direction also clears the
            // other.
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
    // The hint is refreshed after every pass with the box ticked, even if no value had to change.
    DispHintControl(hDlg, pCtx, IDD_IMAGESHIFTSETTING_MFP);
}

void Init(HWND hDlg, PAGECTX *)
{
    const FEATURESET *pfs = PdModule()->Model.pFeatureSet;
    // The choice between the driver's and the printer's setting is hidden if the feature set is
    // absent or does not offer the switch.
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
    // The id of the pair's first button is enough, because Mirror treats both ids of a pair alike.
    // MirrorVShift relies on the same.
    Mirror(hDlg, pCtx, IDC_FRONT_LEFT_RIGHT_SHIFT);
}
void MirrorVShift(HWND hDlg, PAGECTX *pCtx)
{
    Mirror(hDlg, pCtx, IDC_FRONT_UP_DOWN_SHIFT);
}

// The argument may be a nested member such as ImgShiftFronSide.byHShift, for which both offsetof
// and sizeof work.
#define FIELD(f) .wOffset = (WORD)offsetof(OEMDEV, f), .cbField = (WORD)sizeof(((OEMDEV *)0)->f)
// The two buttons of a pair: the first stands for 0, the second for 1.
#define PAIR(first, second, f, ...)                                                                             \
    {.nCtrlId = first, .nKind = PAGECTL_RADIO, FIELD(f), .nCapability = -1, .nValue = 0 __VA_OPT__(, ) __VA_ARGS__}, \
        {.nCtrlId = second, .nKind = PAGECTL_RADIO, FIELD(f), .nCapability = -1, .nValue = 1 __VA_OPT__(, ) __VA_ARGS__}
// The front direction pairs and the auto box mirror through pfnAfterRules. The amount edits have
// no such hook and depend on Command; their DeriveShiftInch only brings the inch twin in line with
// the millimetres. The empty row ends the table.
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
    PAIR(IDC_MM, IDC_INCH, byImageShiftUnit),
    {.nCtrlId = IDC_FRONT_SIDE_EDIT, .nKind = PAGECTL_EDIT, FIELD(ImgShiftFronSide.nX), .nCapability = -1,
     .nUnit = PAGEUNIT_FROM_FIELD, .pfnAfterSet = DeriveShiftInch<SIDE(ImgShiftFronSide, nX), SIDE(ImgShiftFronSide, nX_Inch)>,
     .pLength = &kFrontX},
    {.nCtrlId = IDC_FRONT_HORIZONTAL_AMOUNT_EDIT, .nKind = PAGECTL_EDIT, FIELD(ImgShiftFronSide.nY), .nCapability = -1,
     .nUnit = PAGEUNIT_FROM_FIELD, .pfnAfterSet = DeriveShiftInch<SIDE(ImgShiftFronSide, nY), SIDE(ImgShiftFronSide, nY_Inch)>,
     .pLength = &kFrontY},
    {.nCtrlId = IDC_BACK_SIDE_EDIT, .nKind = PAGECTL_EDIT, FIELD(ImgShiftBackSide.nX), .nCapability = -1,
     .nUnit = PAGEUNIT_FROM_FIELD, .pfnAfterSet = DeriveShiftInch<SIDE(ImgShiftBackSide, nX), SIDE(ImgShiftBackSide, nX_Inch)>,
     .pLength = &kBackX},
    {.nCtrlId = IDC_BACK_HORIZONTAL_AMOUNT_EDIT, .nKind = PAGECTL_EDIT, FIELD(ImgShiftBackSide.nY), .nCapability = -1,
     .nUnit = PAGEUNIT_FROM_FIELD, .pfnAfterSet = DeriveShiftInch<SIDE(ImgShiftBackSide, nY), SIDE(ImgShiftBackSide, nY_Inch)>,
     .pLength = &kBackY},
    // The text-fit report's frames and range labels.
    {.nCtrlId = IDC_CHANGE_SETTING, .nKind = PAGECTL_LABEL, .nCapability = -1},
    {.nCtrlId = IDC_FRONT_SIDE, .nKind = PAGECTL_LABEL, .nCapability = -1},
    {.nCtrlId = IDC_BACK_SIDE, .nKind = PAGECTL_LABEL, .nCapability = -1},
    {.nCtrlId = IDC_UNIT, .nKind = PAGECTL_LABEL, .nCapability = -1},
    {},
};
#undef PAIR
#undef FIELD

// The interval and offset of each side have no control here: the Default
// button puts them back with their inch twins.
BOOL DefaultIntervals(OEMDEV *o, const OEMDEV *d)
{
    // Returns TRUE if at least one side really changed, found by comparing each side with a copy
    // taken before the writes.
    BOOL changed = FALSE;
    IMGSHIFTSIDE *sides[2] = {&o->ImgShiftFronSide, &o->ImgShiftBackSide};
    const IMGSHIFTSIDE *defs[2] = {&d->ImgShiftFronSide, &d->ImgShiftBackSide};
    for (int i = 0; i < 2; i++) {
        IMGSHIFTSIDE *s = sides[i];
        const IMGSHIFTSIDE before = *s;
        s->nInterval = defs[i]->nInterval;
        s->nOffset = defs[i]->nOffset;
        // The inch twins are computed from the default millimetres instead of being copied from
        // the defaults' own inch members, so the two units agree afterwards.
        s->nInterval_Inch = (SHORT)ShiftMMToInch(defs[i]->nInterval);
        s->nOffset_Inch = (SHORT)ShiftMMToInch(defs[i]->nOffset);
        changed |= memcmp(&before, s, sizeof before) != 0;
    }
    return changed;
}
#undef SIDE

// A front amount typed: the back side follows it (while the auto box is
// ticked); a back amount typed: the enable rules again.
BOOL Command(HWND hDlg, PAGECTX *pCtx, WPARAM wParam)
{
    // Mirror copies from the record, not from the edit's text, so the typed amount must already be
    // stored when this runs. The result is FALSE even when the notification was acted on.
    const LONG id = LOWORD(wParam);
    if (HIWORD(wParam) != EN_UPDATE)
        return FALSE;
    if (id == IDC_FRONT_SIDE_EDIT || id == IDC_FRONT_HORIZONTAL_AMOUNT_EDIT)
        Mirror(hDlg, pCtx, id);
    else if (id == IDC_BACK_SIDE_EDIT)
        RefreshPage(hDlg, &kDialog, pCtx);
    return FALSE;
}

// MirrorAll and its kin are reached through kCtrls, while the callbacks named here serve the
// dialog as a whole. DefaultIntervals covers the fields that have no row in that table.
const PAGEDEF kDialog = {
    .nTemplateId = IDD_IMAGESHIFTSETTING_MFP, .nKind = PAGEKIND_DIALOG, .nTextTable = CTRLTEXT_IMGSHIFTMFP,
    .dwHelpContext = 2391, .pHelpIds = kHelpIds, .pReadOnlyIds = kReadOnly, .pCtrls = kCtrls,
    .pszClipName = WSTR("Image Shift Settings Dialog"), .pfnInit = Init, .pfnRefresh = Refresh, .pfnCommand = Command,
    .pfnDefaultFields = DefaultIntervals,
};

} // namespace

INT_PTR CALLBACK ImgShiftDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return RunPageProc(&kDialog, hDlg, uMsg, wParam, lParam);
}

INT_PTR OpenImgShiftDlg(HWND hPage, PAGECTX *pCtx)
{
    // Without a model the resource module passed on is NULL.
    PDUIMODEL *pUi = PdModule()->pUi;
    return MyPageDialogBox(pUi ? pUi->hDlgRes : NULL, hPage, IDD_IMAGESHIFTSETTING_MFP, ImgShiftDlgProc, pCtx);
}
