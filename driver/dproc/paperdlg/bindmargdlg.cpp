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
#include <utility>

namespace {

// Edits the front and back binding margins, keeping each one twice in the OEMDEV record: in whole
// millimetres and in hundredths of an inch. The kCtrls rows tie controls to record fields, and the
// two edits reach their inch twin, up-down and range label through a PAGELENGTH whose kMarginForm
// functions read, check, show and store the value. byBindingUnit decides which twin is shown and
// typed; storing one always derives the other. While bBindingSame is set, the back margin is
// copied from the front, by the record in CopyFrontToBack and by the edit's text in Command.
// DrawItem paints the binding picture that BindingPictureId selects.
const DWORD kHelpIds[] = {IDC_SHIFT_MODE, 2340, IDC_BINDING_PICTURE, 2340, IDC_PARALLEL, 2340, IDC_STRETCH, 2340, IDC_FRONT_SIDE_LABEL, 2300, IDC_UNIT_FRONT_SIDE, 2300, IDC_FRONT_SIDE_SPIN, 2300,
                          IDC_FRONT_MARGIN, 2300, IDC_BACK_SIDE_LABEL, 2310, IDC_STOP_INFO_ICON, 2310, IDC_UNIT_BACK_SIDE, 2310, IDC_BACK_SIDE_SPIN, 2310, IDC_BACK_MARGIN, 2310, IDC_SAME_AS_FRONT_SIDE, 2320,
                          IDC_UNIT, 2330, IDC_MM, 2330, IDC_INCH, 2330, IDC_SEPARATOR, (DWORD)-1, IDC_DEFAULT, 9510, 0, 0};
const LONG kReadOnly[] = {IDC_PREVIEW, IDC_SHIFT_MODE, IDC_PARALLEL, IDC_STRETCH, IDC_FRONT_SIDE_LABEL, IDC_UNIT_FRONT_SIDE, IDC_FRONT_SIDE_SPIN, IDC_FRONT_MARGIN, IDC_BACK_SIDE_LABEL, IDC_UNIT_BACK_SIDE,
                          IDC_BACK_SIDE_SPIN, IDC_BACK_MARGIN, IDC_SAME_AS_FRONT_SIDE, IDC_UNIT, IDC_MM, IDC_INCH, IDC_DEFAULT, 0};
// Declared ahead because TakeFrontMargin looks up a row through kDialog, whose definition needs
// the functions and tables below.
extern const PAGEDEF kDialog;

} // namespace

// One hundredth of an inch is 0.254 mm, so the value is mm * 1000 / 254, and adding 127, half the
// divisor, rounds it to the nearest. 10 mm gives 10127 / 254 = 39, which is 0.39 inch.
LONG BindMMToInch(LONG nMM)
{
    return (nMM * 1000 + 127) / 254;
}

// Rounds twice, first to tenths of a millimetre and then to whole ones: 39 gives 9956 / 100 = 99,
// then 104 / 10 = 10 mm. Millimetres are the coarser step, so inches do not always survive the
// round trip: 13 becomes 3 mm, and 3 mm becomes 12. That is why the typed inch value is stored
// itself and not recomputed from the millimetres.
LONG BindInchToMM(LONG nInch)
{
    return ((nInch * 254 + 50) / 100 + 5) / 10;
}

namespace {

// ---- the form of a margin: whole millimetres or hundredths of an inch --------------

BYTE UnitOf(const PAGECTRL *c, const void *pRecord)
{
    // 0 means millimetres, any other value inches; the IDC_MM and IDC_INCH buttons store 0 and 1.
    return ((const BYTE *)pRecord)[c->pLength->wUnitOffset];
}

// Reads a signed 16-bit field known only by its byte offset. Fields reached this way must be
// SHORT-sized; memcpy avoids any assumption about alignment.
SHORT Member(const void *pRecord, WORD wOff)
{
    SHORT v;
    memcpy(&v, (const BYTE *)pRecord + wOff, sizeof v);
    return v;
}

void SetMember(void *pRecord, WORD wOff, LONG v)
{
    // The value is cut to 16 bits here, so the range check has to come before the call.
    const SHORT s = (SHORT)v;
    memcpy((BYTE *)pRecord + wOff, &s, sizeof s);
}

// Gives the limits in the unit on display. The model holds them in millimetres; for inches the
// minimum is rounded up and the maximum down, so that no accepted inch value lies outside the
// metric range. With limits of 1 and 30 mm this gives 1253 / 254 = 4 and 30000 / 254 = 118, that
// is 0.04 to 1.18 inch. Without a model both limits are 0 and only 0 passes.
void Range(const PAGECTRL *c, BYTE unit, LONG *pMin, LONG *pMax)
{
    PDUIMODEL *pUi = PdModule()->pUi;
    const int r = c->pLength->nRange;
    LONG mn = pUi ? pUi->Limit[r].nMin : 0, mx = pUi ? pUi->Limit[r].nMax : 0;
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

// Sets everything that depends on the unit's limits: the edit's text length, the up-down's range
// and the range label. It must run again when the unit changes, because the same margin has other
// limits and another text length in inches.
void ShowMarginRange(HWND hDlg, const PAGECTRL *c, const void *pRecord)
{
    const BYTE unit = UnitOf(c, pRecord);
    LONG mn, mx;
    Range(c, unit, &mn, &mx);
    WCHAR lo[32] = {}, hi[32] = {}, label[260] = {};
    ValueText(unit, mn, lo, 32);
    ValueText(unit, mx, hi, 32);
    size_t a = PdTextLen(lo, 32), b = PdTextLen(hi, 32);
    // Either limit may have the longer text, so the edit accepts as many characters as the longer
    // one needs.
    SendDlgItemMessageW(hDlg, c->nCtrlId, EM_LIMITTEXT, (WPARAM)(a > b ? a : b), 0);
    // UDM_SETRANGE takes the maximum in the low word and the minimum in the high word.
    SendDlgItemMessageW(hDlg, c->pLength->nSpinId, UDM_SETRANGE, 0, MAKELPARAM((WORD)(SHORT)mx, (WORD)(SHORT)mn));
    WCHAR loLabel[32] = {}, hiLabel[32] = {};
    if (unit) {
        // The hundredths are printed without their own sign, as the whole part already carries it:
        // 118 becomes 1.18 and -150 becomes -1.50.
        LONG rmin = mn % 100, rmax = mx % 100;
        wsprintfW(loLabel, WSTR("%d.%02d"), (int)(mn / 100), (int)(rmin < 0 ? -rmin : rmin));
        wsprintfW(hiLabel, WSTR("%d.%02d"), (int)(mx / 100), (int)(rmax < 0 ? -rmax : rmax));
    } else {
        wsprintfW(loLabel, WSTR("%d"), (int)mn);
        wsprintfW(hiLabel, WSTR("%d"), (int)mx);
    }
    FormatRangeText(label, 260, unit ? WSTR("inch") : WSTR("mm"), loLabel, hiLabel);
    SetDlgItemTextW(hDlg, c->pLength->nRangeId, label);
}

// Shows the member of the current unit as stored, without converting, so switching the unit back
// and forth loses nothing.
void ShowMargin(HWND hDlg, const PAGECTRL *c, const void *pRecord)
{
    const BYTE unit = UnitOf(c, pRecord);
    LONG v = unit ? Member(pRecord, c->pLength->wInchOffset) : Member(pRecord, c->wOffset);
    WCHAR text[32] = {};
    ValueText(unit, v, text, 32);
    SendDlgItemMessageW(hDlg, c->pLength->nSpinId, UDM_SETPOS, 0, MAKELPARAM((WORD)(SHORT)v, 0));
    SetDlgItemTextW(hDlg, c->nCtrlId, text);
}

// Reads the edit into the record and returns FALSE, with the record untouched, when the text is
// empty, is no whole number in millimetre mode, or is out of range without bClamp. With bClamp an
// out-of-range value moves to the nearer limit, but an empty edit is still refused.
BOOL StoreMargin(HWND hDlg, const PAGECTRL *c, void *pRecord, BOOL bClamp)
{
    WCHAR text[260] = {};
    GetDlgItemTextW(hDlg, c->nCtrlId, text, 260);
    if (!text[0])
        return FALSE;
    const BYTE unit = UnitOf(c, pRecord);
    LONG mn, mx, v;
    Range(c, unit, &mn, &mx);
    if (unit)
        v = StrToFixed2(text);
    else {
        BOOL ok = FALSE;
        v = (LONG)(INT)GetDlgItemInt(hDlg, c->nCtrlId, &ok, TRUE);
        if (!ok)
            return FALSE;
    }
    if (v < mn || v > mx) {
        if (!bClamp)
            return FALSE;
        v = v < mn ? mn : mx;
    }
    // The typed unit is stored exactly and the other twin derived from it: 0.39 inch stores 39 and
    // 10 mm. Both must be written together, or the margin would change when the unit is switched.
    if (unit) {
        SetMember(pRecord, c->pLength->wInchOffset, v);
        SetMember(pRecord, c->wOffset, BindInchToMM(v));
    } else {
        SetMember(pRecord, c->wOffset, v);
        SetMember(pRecord, c->pLength->wInchOffset, BindMMToInch(v));
    }
    return TRUE;
}

// Removes characters that do not belong in the number and reports the up-down position that
// matches what is left. A decimal point is allowed only for inches.
void FilterMargin(HWND hDlg, const PAGECTRL *c, const void *pRecord, LONG *pnPos)
{
    const BYTE unit = UnitOf(c, pRecord);
    WCHAR text[260] = {};
    GetDlgItemTextW(hDlg, c->nCtrlId, text, 260);
    WCHAR cut[260];
    // The whole buffer is copied because the comparison below covers the whole buffer, not just
    // the text. The edit is rewritten only if something was cut.
    memcpy(cut, text, sizeof cut);
    CutNumericText(cut, FALSE, unit != 0);
    if (memcmp(cut, text, sizeof cut) != 0)
        FilterNumericEditText(hDlg, c->nCtrlId, text, FALSE, unit != 0);
    *pnPos = unit ? StrToFixed2(cut) : (StrToFixed2(cut) / 10 + 5) / 10;
}

void MarginSpinText(HWND, const PAGECTRL *c, const void *pRecord, LONG nPos, WCHAR *pszOut, int cch)
{
    ValueText(UnitOf(c, pRecord), nPos, pszOut, cch);
}

void WarnMargin(HWND hDlg, const PAGECTRL *c, const void *pRecord)
{
    const BYTE unit = UnitOf(c, pRecord);
    LONG mn, mx;
    Range(c, unit, &mn, &mx);
    // The inch limits are passed as whole and hundredths parts, so 118 goes in as 1 and 18; the
    // metric limits have no fraction and pass zeros.
    if (unit)
        ShowRangeWarning(hDlg, c->pLength->nWarnInch, mn / 100, mn % 100, mx / 100, mx % 100);
    else
        ShowRangeWarning(hDlg, c->pLength->nWarnMetric, mn, mx, 0, 0);
}

// The entries are positional, so their order has to follow the members of PAGELENGTHFORM.
const PAGELENGTHFORM kMarginForm = {EN_CHANGE,      FALSE,          ShowMarginRange, ShowMargin,
                                    StoreMargin,    FilterMargin,   MarginSpinText,  WarnMargin};

// Copies both twins instead of converting one, so the back shows exactly the front's value in
// either unit.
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
    // nDuplex 1 is one-sided printing. The same-as-front box needs two sides; the back controls
    // also need that box to be clear.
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
    // One-sided printing has no back margin of its own; the record Cancel
    // puts back was kept before, so Cancel undoes this.
    if (o->nDuplex == 1) {
        o->bBindingSame = 1;
        CopyFrontToBack(o);
    }
    // The edits show fractions the up-downs cannot write: the up-downs
    // leave the text to the dialog.
    for (const auto &side : {std::pair<LONG, LONG>{IDC_FRONT_SIDE_SPIN, IDC_UNIT_FRONT_SIDE},
                             std::pair<LONG, LONG>{IDC_BACK_SIDE_SPIN, IDC_UNIT_BACK_SIDE}}) {
        HWND hSpin = GetDlgItem(hDlg, side.first);
        if (!hSpin)
            continue;
        LONG_PTR style = GetWindowLongPtrW(hSpin, GWL_STYLE);
        if (style & UDS_SETBUDDYINT)
            SetWindowLongPtrW(hSpin, GWL_STYLE, style & ~(LONG_PTR)UDS_SETBUDDYINT);
        // The up-down is tied to its edit explicitly, and base 10 makes it count in decimal. A
        // missing up-down is skipped above, leaving the other side still set up.
        SendMessageW(hSpin, UDM_SETBUDDY, (WPARAM)GetDlgItem(hDlg, side.second), 0);
        SendMessageW(hSpin, UDM_SETBASE, 10, 0);
    }
}

// The back side the same as the front takes the front's margin.
BOOL TakeFrontMargin(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *o = GetPageOEMDev(pCtx);
    if (o && o->bBindingSame) {
        CopyFrontToBack(o);
        // The record alone has changed so far; without this the back edit would go on showing its
        // old margin. Clearing the box copies nothing, so the back starts from the margin it last
        // shared.
        if (const PAGECTRL *c = FindPageCtrl(&kDialog, IDC_UNIT_BACK_SIDE))
            ShowMargin(hDlg, c, o);
    }
    return TRUE;
}

// The margins' inch twins follow their millimetres; the back side the same
// as the front takes the front's margin.
void FrontInch(OEMDEV *o)
{
    // Used after the millimetre field is set directly, not typed through StoreMargin: 10 mm sets
    // the inch twin to 39. The copy comes last so that the back receives the new twin as well.
    o->nBindingUp_Inch = (SHORT)BindMMToInch(o->nBindingUp);
    if (o->bBindingSame)
        CopyFrontToBack(o);
}
void BackInch(OEMDEV *o)
{
    o->nBindingDown_Inch = (SHORT)BindMMToInch(o->nBindingDown);
}

// nWarnMetric and nWarnInch are the messages WarnMargin chooses between by unit, and cbInch 2
// matches the SHORT that Member reads.
#define MARGIN(edit, spin, label, range, inch)                                                                     \
    {.wUnitOffset = (WORD)offsetof(OEMDEV, byBindingUnit), .wInchOffset = (WORD)offsetof(OEMDEV, inch),          \
     .cbInch = 2, .nSpinId = spin, .nRangeId = label, .nRange = range, .nWarnMetric = 40, .nWarnInch = 41,     \
     .pForm = &kMarginForm}
const PAGELENGTH kFront = MARGIN(IDC_UNIT_FRONT_SIDE, IDC_FRONT_SIDE_SPIN, IDC_FRONT_MARGIN, RANGE_BINDSHIFT_FRONT,
                                 nBindingUp_Inch);
const PAGELENGTH kBack = MARGIN(IDC_UNIT_BACK_SIDE, IDC_BACK_SIDE_SPIN, IDC_BACK_MARGIN, RANGE_BINDSHIFT_BACK,
                                nBindingDown_Inch);
#undef MARGIN

#define FIELD(f) .wOffset = (WORD)offsetof(OEMDEV, f), .cbField = (WORD)sizeof(((OEMDEV *)0)->f)
// The empty row ends the table. nBindingUp and nBindingDown are the millimetre fields; their inch
// twins are reached only through pLength and the pfnAfterSet functions.
const PAGECTRL kCtrls[] = {
    {.nCtrlId = IDC_SHIFT_MODE, .nKind = PAGECTL_LABEL, .nCapability = -1},
    // The picture of the binding shows the mode: the engine draws it again
    // when the mode changes, by the buttons or by Default.
    {.nCtrlId = IDC_PARALLEL, .nKind = PAGECTL_RADIO, FIELD(nBindingMode), .nCapability = -1,
     .nPictureId = IDC_BINDING_PICTURE, .nValue = 0},
    {.nCtrlId = IDC_STRETCH, .nKind = PAGECTL_RADIO, FIELD(nBindingMode), .nCapability = -1,
     .nPictureId = IDC_BINDING_PICTURE, .nValue = 1},
    {.nCtrlId = IDC_FRONT_SIDE_LABEL, .nKind = PAGECTL_LABEL, .nCapability = -1},
    {.nCtrlId = IDC_UNIT_FRONT_SIDE, .nKind = PAGECTL_EDIT, FIELD(nBindingUp), .nCapability = -1,
     .nUnit = PAGEUNIT_FROM_FIELD, .pfnAfterSet = FrontInch, .pLength = &kFront},
    {.nCtrlId = IDC_BACK_SIDE_LABEL, .nKind = PAGECTL_LABEL, .nCapability = -1},
    {.nCtrlId = IDC_UNIT_BACK_SIDE, .nKind = PAGECTL_EDIT, FIELD(nBindingDown), .nCapability = -1,
     .nUnit = PAGEUNIT_FROM_FIELD, .pfnAfterSet = BackInch, .pLength = &kBack},
    {.nCtrlId = IDC_SAME_AS_FRONT_SIDE, .nKind = PAGECTL_CHECK, FIELD(bBindingSame), .nCapability = -1,
     .pfnAfterChange = TakeFrontMargin},
    {.nCtrlId = IDC_UNIT, .nKind = PAGECTL_LABEL, .nCapability = -1},
    {.nCtrlId = IDC_MM, .nKind = PAGECTL_RADIO, FIELD(byBindingUnit), .nCapability = -1, .nValue = 0},
    {.nCtrlId = IDC_INCH, .nKind = PAGECTL_RADIO, FIELD(byBindingUnit), .nCapability = -1, .nValue = 1},
    {},
};
#undef FIELD

// The front margin typed while the back side is the same: the back edit
// shows the same text (and so takes the same margin).
BOOL Command(HWND hDlg, PAGECTX *pCtx, WPARAM wParam)
{
    // Only the front edit's change passes this test, so the change that setting the back edit's
    // text raises does not come round again.
    const OEMDEV *o = GetPageOEMDev(pCtx);
    if (!o || LOWORD(wParam) != IDC_UNIT_FRONT_SIDE || HIWORD(wParam) != EN_CHANGE || !o->bBindingSame)
        return FALSE;
    WCHAR text[260] = {};
    GetDlgItemTextW(hDlg, IDC_UNIT_FRONT_SIDE, text, 260);
    SetDlgItemTextW(hDlg, IDC_UNIT_BACK_SIDE, text);
    return TRUE;
}

} // namespace

// Picks the image and its mask for a mode, sheet orientation and binding edge. Mode 1 uses the
// second block and any other value the first; orientation 1 uses kPort, the rest kLand. Edge codes
// not named in the tests fall to the last column. Mode 0, orientation 1, edge 7 gives column 2:
// image 1074, mask 1075. Edges 16 and 17 belong to different columns in the two tables. pwMask may
// be NULL.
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
    // The picture control counts as handled even when there is nothing to draw from.
    if (!o || !pUi || !pUi->hImgRes)
        return TRUE;
    // The edge is worked out from the resulting sheet orientation, not from the page orientation
    // in the record, so this call must come first.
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
            // ANDing the mask first clears the picture's shape in the target and leaves its
            // surroundings; XORing the image then fills in the colours. In the opposite order the
            // mask would cut into the image. The picture is drawn at its own size, not stretched
            // to the control.
            BitBlt(pdis->hDC, pdis->rcItem.left, pdis->rcItem.top, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCAND);
            SelectObject(mem, hImage);
            BitBlt(pdis->hDC, pdis->rcItem.left, pdis->rcItem.top, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCINVERT);
            // The bitmaps must be out of the memory DC before they are deleted below, since GDI
            // does not delete a bitmap that is still selected.
            SelectObject(mem, old);
            DeleteDC(mem);
        }
    }
    // Each bitmap is released on its own, as one may have loaded without the other.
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
    .pfnCommand = Command, .pfnDrawItem = DrawItem,
};

} // namespace

INT_PTR CALLBACK BindShiftDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return RunPageProc(&kDialog, hDlg, uMsg, wParam, lParam);
}

INT_PTR OpenBindShiftDlg(HWND hPage, PAGECTX *pCtx)
{
    // Without a model the resource module passed on is NULL.
    PDUIMODEL *pUi = PdModule()->pUi;
    return MyPageDialogBox(pUi ? pUi->hDlgRes : NULL, hPage, IDD_BINDINGMARGINSETTING, BindShiftDlgProc, pCtx);
}
