// The User Defined Paper dialog: width, length and display unit of the
// document's custom input or output paper.  Each size is held in 0.1 mm
// and in an inch unit (1/1000 inch on models whose paper figures are given
// with one decimal in mm, else 1/100 inch); the two are kept in step.
#include "pdbase.h"
#include "paperdlg/paperdlg.h"
#include "paperdlg/shiftfield.h"
#include "pageframe/pageskel.h"
#include "ui/dlgstate.h"
#include "pageframe/dlgopening.h"
#include "pageframe/dispstr.h"
#include "pageframe/hints.h"
#include "pageframe/cliptest.h"
#include "model/helpers.h"
#include "model/paperindex.h"
#include "pageframe/uihelpers.h"
#include "model/uimodel.h"
#include "model/uistart.h"
#include "feature/featureset.h"
#include "res/pdresid.h"
#include "pdmodule.h"
#include "pdtext.h"
#include <commctrl.h>
#include <initializer_list>
#include <string.h>

namespace {

const DWORD kHelpIds[] = {IDC_WIDTH_LABEL, 1200, IDC_WIDTH, 1200, IDC_WIDTH_STEPS, 1200, IDC_WIDTH_RANGE, 1200, IDC_LENGTH_LABEL, 1210, IDC_LENGTH, 1210, IDC_LENGTH_STEPS, 1210,
                          IDC_LENGTH_RANGE, 1210, IDC_UNIT, 1220, IDC_MM, 1220, IDC_INCH, 1220, IDC_SEPARATOR, (DWORD)-1, IDC_DEFAULT, 9510, 0, 0};
const LONG kReadOnly[] = {0};

extern const PAGEDEF kDialog;

// The paper the dialog edits (the output paper or the input one), kept on
// its window from WM_INITDIALOG.
struct PaperDlg {
    BOOL bOutput;
};

BOOL Output(HWND hDlg)
{
    const PaperDlg *d = GetDlgState<PaperDlg>(hDlg);
    return d && d->bOutput;
}

// A size of the paper: its edit, up-down and range label, the width or the
// length, and the "MessageStr" rows of its range message.
struct Field {
    LONG nEdit, nSpin, nLabel;
    BOOL bLength;
    int nRowMM, nRowInch;
};
const Field kWidthField = {IDC_WIDTH, IDC_WIDTH_STEPS, IDC_WIDTH_RANGE, FALSE, 12, 13};
const Field kLengthField = {IDC_LENGTH, IDC_LENGTH_STEPS, IDC_LENGTH_RANGE, TRUE, 14, 15};

// The size of a length row (its PAGELENGTH.nRange: 0 the width, 1 the
// length).
const Field &FieldOf(const PAGECTRL *c)
{
    return c->pLength->nRange ? kLengthField : kWidthField;
}

const FEATURESET *Fs()
{
    return PdModule()->Model.pFeatureSet;
}

BOOL Figure()
{
    const FEATURESET *fs = Fs();
    return fs && fs->bPaperSizeFigureMFP;
}

LONG F()
{
    return UserPaperInchUnit();
}

// The ranges and conversions are the model's (model/paperindex.h), which
// the settings check reads too.
void LimitsMM(const Field &f, LONG *pMin, LONG *pMax)
{
    GetUserPaperRange(f.bLength, pMin, pMax);
}

LONG MMToInch(LONG mm)
{
    return UserPaperMMToInch(mm);
}

LONG InchToMM(LONG in)
{
    return UserPaperInchToMM(in);
}

void LimitsInch(const Field &f, LONG *pMin, LONG *pMax)
{
    GetUserPaperInchRange(f.bLength, pMin, pMax);
}

// ---- the edited paper's members ----

BYTE Unit(BOOL out, const OEMDEV *o)
{
    return out ? o->byUnitOutUserDefPaper : o->byUnitInUserDefPaper;
}

void SetUnit(BOOL out, OEMDEV *o, BYTE u)
{
    if (out)
        o->byUnitOutUserDefPaper = u;
    else
        o->byUnitInUserDefPaper = u;
}

LONG GetMM(BOOL out, const OEMDEV *o, const Field &f)
{
    if (out)
        return f.bLength ? o->sizOutUserDefPaperMM.cy : o->sizOutUserDefPaperMM.cx;
    return f.bLength ? o->sizInUserDefPaperMM.cy : o->sizInUserDefPaperMM.cx;
}

LONG GetInch(BOOL out, const OEMDEV *o, const Field &f)
{
    if (out)
        return f.bLength ? o->sizOutUserDefPaperIN.cy : o->sizOutUserDefPaperIN.cx;
    return f.bLength ? o->sizInUserDefPaperIN.cy : o->sizInUserDefPaperIN.cx;
}

void SetSize(BOOL out, OEMDEV *o, const Field &f, LONG mm, LONG in)
{
    SHORT m = (SHORT)mm;
    if (out) {
        if (f.bLength) {
            o->sizOutUserDefPaperMM.cy = m;
            o->sizOutUserDefPaperIN.cy = in;
        } else {
            o->sizOutUserDefPaperMM.cx = m;
            o->sizOutUserDefPaperIN.cx = in;
        }
    } else if (f.bLength) {
        o->sizInUserDefPaperMM.cy = m;
        o->sizInUserDefPaperIN.cy = in;
    } else {
        o->sizInUserDefPaperMM.cx = m;
        o->sizInUserDefPaperIN.cx = in;
    }
}

// ---- texts ----

// A value in the unit shown: whole mm, 0.1 mm with one decimal, or inches.
void ValueText(BOOL inch, LONG v, WCHAR *out, int cch)
{
    if (inch) {
        if (Figure())
            Fixed3ToStr(v, out, cch);
        else
            Fixed2ToStr(v, out, cch);
    } else if (Figure())
        Fixed1ToStr(v, out, cch);
    else
        wsprintfW(out, WSTR("%d"), (int)v);
}

// The limits in the unit shown, as the up-down and the label use them.
void ShownLimits(const Field &f, BYTE unit, LONG *pMin, LONG *pMax)
{
    if (unit) {
        LimitsInch(f, pMin, pMax);
        return;
    }
    LimitsMM(f, pMin, pMax);
    if (!Figure()) {
        *pMin = (*pMin + 5) / 10;
        *pMax = (*pMax + 5) / 10;
    }
}

LONG Abs(LONG v)
{
    return v < 0 ? -v : v;
}

// A size's range in the unit shown: its label, the edit's length limit and
// the up-down's range.
void SetRange(HWND hDlg, const OEMDEV *o, const Field *f)
{
    const BOOL out = Output(hDlg);
    BYTE unit = Unit(out, o);
    {
        LONG mn, mx;
        ShownLimits(*f, unit, &mn, &mx);
        WCHAR lo[32] = {}, hi[32] = {}, label[128] = {};
        ValueText(unit != 0, mn, lo, 32);
        ValueText(unit != 0, mx, hi, 32);
        // The limits' texts: whole and decimal parts (the integer part
        // as the division leaves it).
        WCHAR loLabel[32] = {}, hiLabel[32] = {};
        const LONG k = unit ? F() : Figure() ? 10 : 1;
        const WCHAR *form = !Figure() && !unit ? WSTR("%d") : unit && Figure() ? WSTR("%d.%03d")
                            : unit ? WSTR("%d.%02d") : WSTR("%d.%d");
        wsprintfW(loLabel, form, (int)(mn / k), (int)Abs(mn % k));
        wsprintfW(hiLabel, form, (int)(mx / k), (int)Abs(mx % k));
        FormatRangeText(label, 128, unit ? WSTR("inch") : WSTR("mm"), loLabel, hiLabel);
        SetDlgItemTextW(hDlg, f->nLabel, label);
        size_t a = PdTextLen(lo, 32), b = PdTextLen(hi, 32);
        SendDlgItemMessageW(hDlg, f->nEdit, EM_LIMITTEXT, (WPARAM)(a > b ? a : b), 0);
        SendDlgItemMessageW(hDlg, f->nSpin, UDM_SETRANGE32, (WPARAM)mn, (LPARAM)mx);
    }
}

void ShowField(HWND hDlg, const OEMDEV *o, const Field &f)
{
    const BOOL out = Output(hDlg);
    LONG v;
    if (Unit(out, o))
        v = GetInch(out, o, f);
    else if (Figure())
        v = GetMM(out, o, f);
    else
        v = (GetMM(out, o, f) + 5) / 10;
    SendDlgItemMessageW(hDlg, f.nSpin, UDM_SETPOS32, 0, (LPARAM)v);
    if (!Unit(out, o) && !Figure())
        SetDlgItemInt(hDlg, f.nEdit, (UINT)v, TRUE);
    else {
        WCHAR text[32] = {};
        ValueText(Unit(out, o) != 0, v, text, 32);
        SetDlgItemTextW(hDlg, f.nEdit, text);
    }
}


// Stores one field from its edit in the unit the record holds; without
// clamping a value outside the limits is refused.
BOOL StoreField(HWND hDlg, OEMDEV *o, const Field &f, BOOL bClamp)
{
    const BOOL out = Output(hDlg);
    WCHAR text[261] = {};
    GetDlgItemTextW(hDlg, f.nEdit, text, 261);
    if (!text[0])
        return FALSE;
    LONG mn, mx;
    LimitsMM(f, &mn, &mx);
    LONG d, e;
    if (Unit(out, o)) {
        LONG lo, hi;
        LimitsInch(f, &lo, &hi);
        e = Figure() ? StrToFixed3(text) : StrToFixed2(text);
        if (e < lo || e > hi) {
            if (!bClamp)
                return FALSE;
            e = e < lo ? lo : hi;
        }
        d = InchToMM(e);
    } else {
        LONG v;
        if (Figure())
            v = StrToFixed2(text) / 10;
        else {
            BOOL ok = FALSE;
            LONG h = (LONG)(INT)GetDlgItemInt(hDlg, f.nEdit, &ok, TRUE);
            if (!ok)
                return FALSE;
            v = h * 10;
            // The whole-mm bounds stand for the exact limits they round to.
            if (h == (mn + 5) / 10 && v < mn)
                v = mn;
            if (h == (mx + 5) / 10 && v > mx)
                v = mx;
        }
        if (v < mn || v > mx) {
            if (!bClamp)
                return FALSE;
            v = v < mn ? mn : mx;
        }
        d = v;
        e = MMToInch(v);
    }
    SetSize(out, o, f, d, e);
    return TRUE;
}

// The bound of the range message in the unit shown.
void LimitText(BYTE unit, LONG limit, BOOL upper, WCHAR *out, int cch)
{
    if (unit) {
        LONG k = F();
        wsprintfW(out, Figure() ? WSTR("%d.%03d") : WSTR("%d.%02d"), (int)(limit / k), (int)Abs(limit % k));
    } else if (Figure())
        wsprintfW(out, WSTR("%d.%d"), (int)(limit / 10), (int)Abs(limit % 10));
    else {
        LONG r = (limit + 5) / 10;
        BOOL exact = upper ? limit < r * 10 : limit > r * 10;
        if (exact)
            wsprintfW(out, WSTR("%d(%d.%d)"), (int)r, (int)(limit / 10), (int)Abs(limit % 10));
        else
            wsprintfW(out, WSTR("%d"), (int)r);
    }
    (void)cch;
}

void RangeMessage(HWND hDlg, const OEMDEV *o, const Field &f)
{
    const BOOL out = Output(hDlg);
    BYTE unit = Unit(out, o);
    LONG mn, mx;
    if (unit)
        LimitsInch(f, &mn, &mx);
    else
        LimitsMM(f, &mn, &mx);
    WCHAR lo[48] = {}, hi[48] = {};
    LimitText(unit, mn, FALSE, lo, 48);
    LimitText(unit, mx, TRUE, hi, 48);
    WCHAR caption[MSGTABLE_ROW_CCH] = {}, lead[MSGTABLE_ROW_CCH] = {}, row[MSGTABLE_ROW_CCH] = {};
    LoadMsgString(1, caption, MSGTABLE_ROW_CCH);
    // The lead text as the table holds it: a backslash starts a new line,
    // the character after it becomes a blank.
    PDUIMODEL *pUi = PdModule()->pUi;
    LPCWSTR raw = pUi ? LockMessageRow(pUi, MSGTABLE_MESSAGE, 2) : NULL;
    if (raw) {
        PdCopyText(lead, MSGTABLE_ROW_CCH, raw, MSGTABLE_ROW_CCH);
        UnlockMessageTable(pUi, MSGTABLE_MESSAGE);
    }
    LoadMsgString(unit ? f.nRowInch : f.nRowMM, row, MSGTABLE_ROW_CCH);
    WCHAR format[2 * MSGTABLE_ROW_CCH + 4] = {};
    PdCopyText(format, MSGTABLE_ROW_CCH, lead, MSGTABLE_ROW_CCH);
    for (WCHAR *c = format; *c; c++)
        if (c[0] == '\\') {
            c[0] = '\n';
            if (c[1])
                *++c = ' ';
        }
    size_t n = PdTextLen(format, MSGTABLE_ROW_CCH);
    format[n++] = '\n';
    format[n++] = '\n';
    PdCopyText(format + n, MSGTABLE_ROW_CCH, row, MSGTABLE_ROW_CCH);
    // The unit row takes the two bounds as texts; any other conversion in
    // a row is shown as it stands.
    int strings = 0;
    BOOL other = FALSE;
    for (const WCHAR *c = format; *c; c++)
        if (c[0] == '%') {
            if (c[1] == '%')
                c++;
            else if (c[1] == 's')
                strings++;
            else
                other = TRUE;
        }
    WCHAR text[1025] = {};
    if (other || strings > 2)
        PdCopyText(text, 1025, format, sizeof format / sizeof format[0]);
    else
        wsprintfW(text, format, lo, hi);
    MessageBoxW(hDlg, text, caption, MB_ICONWARNING);
}

// The up-downs leave the edits' texts to the dialog.
void Init(HWND hDlg, PAGECTX *)
{
    for (const Field *f : {&kWidthField, &kLengthField}) {
        HWND hSpin = GetDlgItem(hDlg, f->nSpin);
        if (!hSpin)
            continue;
        LONG_PTR style = GetWindowLongPtrW(hSpin, GWL_STYLE);
        if (style & UDS_SETBUDDYINT)
            SetWindowLongPtrW(hSpin, GWL_STYLE, style & ~(LONG_PTR)UDS_SETBUDDYINT);
        SendMessageW(hSpin, UDM_SETBUDDY, (WPARAM)GetDlgItem(hDlg, f->nEdit), 0);
        if (SendMessageW(hSpin, UDM_GETBASE, 0, 0) != 10)
            SendMessageW(hSpin, UDM_SETBASE, 10, 0);
    }
}

// ---- the form of a paper size's length row ------------------------------------------

void ShowSizeRange(HWND hDlg, const PAGECTRL *c, const void *pRecord)
{
    SetRange(hDlg, (const OEMDEV *)pRecord, &FieldOf(c));
}

void ShowSize(HWND hDlg, const PAGECTRL *c, const void *pRecord)
{
    ShowField(hDlg, (const OEMDEV *)pRecord, FieldOf(c));
}

BOOL StoreSize(HWND hDlg, const PAGECTRL *c, void *pRecord, BOOL bClamp)
{
    return StoreField(hDlg, (OEMDEV *)pRecord, FieldOf(c), bClamp);
}

// The text cut to the unit the buttons show: whole millimetres (or tenths
// on models whose paper figures have a decimal), or inches.
void FilterSize(HWND hDlg, const PAGECTRL *c, const void *, LONG *pnPos)
{
    const Field &f = FieldOf(c);
    WCHAR text[261] = {};
    GetDlgItemTextW(hDlg, f.nEdit, text, 261);
    BOOL mm = IsDlgButtonChecked(hDlg, IDC_MM) == BST_CHECKED;
    BOOL point = mm ? Figure() : TRUE;
    WCHAR cut[261];
    memcpy(cut, text, sizeof cut);
    CutNumericText(cut, FALSE, point);
    if (memcmp(cut, text, sizeof cut) != 0)
        FilterNumericEditText(hDlg, f.nEdit, text, FALSE, point);
    if (mm) {
        LONG v = StrToFixed2(cut) / 10;
        *pnPos = Figure() ? v : (v + 5) / 10;
    } else
        *pnPos = Figure() ? StrToFixed3(cut) : StrToFixed2(cut);
}

void SizeSpinText(HWND hDlg, const PAGECTRL *, const void *, LONG nPos, WCHAR *pszOut, int cch)
{
    BOOL mm = IsDlgButtonChecked(hDlg, IDC_MM) == BST_CHECKED;
    ValueText(!mm, nPos, pszOut, cch);
}

void WarnSize(HWND hDlg, const PAGECTRL *c, const void *pRecord)
{
    RangeMessage(hDlg, (const OEMDEV *)pRecord, FieldOf(c));
}

const PAGELENGTHFORM kSizeForm = {EN_CHANGE, TRUE, ShowSizeRange, ShowSize, StoreSize, FilterSize, SizeSpinText, WarnSize};

// The inch twin of a size: 1/1000 inch on models whose paper figures have a
// decimal in mm, else 1/100 inch.
template <size_t nMM, size_t nInch> void SizeInch(OEMDEV *o)
{
    SHORT mm;
    memcpy(&mm, (const BYTE *)o + nMM, sizeof mm);
    const LONG inch = MMToInch(mm);
    memcpy((BYTE *)o + nInch, &inch, sizeof inch);
}

// The unit, width and length of the input or of the output paper.
#define SIZE(unit, mm, in, edit, spin, label, which)                                                              \
    {.wUnitOffset = (WORD)offsetof(OEMDEV, unit), .wInchOffset = (WORD)offsetof(OEMDEV, in), .cbInch = 4,         \
     .nSpinId = spin, .nRangeId = label, .nRange = which, .pForm = &kSizeForm}
const PAGELENGTH kInWidth = SIZE(byUnitInUserDefPaper, sizInUserDefPaperMM.cx, sizInUserDefPaperIN.cx, IDC_WIDTH,
                                 IDC_WIDTH_STEPS, IDC_WIDTH_RANGE, 0);
const PAGELENGTH kInLength = SIZE(byUnitInUserDefPaper, sizInUserDefPaperMM.cy, sizInUserDefPaperIN.cy, IDC_LENGTH,
                                  IDC_LENGTH_STEPS, IDC_LENGTH_RANGE, 1);
const PAGELENGTH kOutWidth = SIZE(byUnitOutUserDefPaper, sizOutUserDefPaperMM.cx, sizOutUserDefPaperIN.cx, IDC_WIDTH,
                                  IDC_WIDTH_STEPS, IDC_WIDTH_RANGE, 0);
const PAGELENGTH kOutLength = SIZE(byUnitOutUserDefPaper, sizOutUserDefPaperMM.cy, sizOutUserDefPaperIN.cy,
                                   IDC_LENGTH, IDC_LENGTH_STEPS, IDC_LENGTH_RANGE, 1);
#undef SIZE

#define ROWS(unit, mmW, inW, mmL, inL, width, length)                                                              \
    {.nCtrlId = IDC_WIDTH_LABEL, .nKind = PAGECTL_LABEL, .nCapability = -1},                                       \
        {.nCtrlId = IDC_WIDTH, .nKind = PAGECTL_EDIT, .wOffset = (WORD)offsetof(OEMDEV, mmW), .cbField = 2,        \
         .nCapability = -1, .nUnit = PAGEUNIT_FROM_FIELD,                                                          \
         .pfnAfterSet = SizeInch<offsetof(OEMDEV, mmW), offsetof(OEMDEV, inW)>, .pLength = &width},                \
        {.nCtrlId = IDC_LENGTH_LABEL, .nKind = PAGECTL_LABEL, .nCapability = -1},                                  \
        {.nCtrlId = IDC_LENGTH, .nKind = PAGECTL_EDIT, .wOffset = (WORD)offsetof(OEMDEV, mmL), .cbField = 2,       \
         .nCapability = -1, .nUnit = PAGEUNIT_FROM_FIELD,                                                          \
         .pfnAfterSet = SizeInch<offsetof(OEMDEV, mmL), offsetof(OEMDEV, inL)>, .pLength = &length},               \
        {.nCtrlId = IDC_UNIT, .nKind = PAGECTL_LABEL, .nCapability = -1},                                          \
        {.nCtrlId = IDC_MM, .nKind = PAGECTL_RADIO, .wOffset = (WORD)offsetof(OEMDEV, unit), .cbField = 1,         \
         .nCapability = -1, .nValue = 0},                                                                           \
        {.nCtrlId = IDC_INCH, .nKind = PAGECTL_RADIO, .wOffset = (WORD)offsetof(OEMDEV, unit), .cbField = 1,       \
         .nCapability = -1, .nValue = 1},                                                                           \
    {}
const PAGECTRL kInputCtrls[] = {ROWS(byUnitInUserDefPaper, sizInUserDefPaperMM.cx, sizInUserDefPaperIN.cx,
                                     sizInUserDefPaperMM.cy, sizInUserDefPaperIN.cy, kInWidth, kInLength)};
const PAGECTRL kOutputCtrls[] = {ROWS(byUnitOutUserDefPaper, sizOutUserDefPaperMM.cx, sizOutUserDefPaperIN.cx,
                                      sizOutUserDefPaperMM.cy, sizOutUserDefPaperIN.cy, kOutWidth, kOutLength)};
#undef ROWS

BOOL Ok(HWND hDlg, PAGECTX *pCtx)
{
    const BOOL out = Output(hDlg);
    OEMDEV *o = GetPageOEMDev(pCtx);
    const OEMDEV *saved = GetDialogOpeningRecord(hDlg);
    if (!o)
        return TRUE;
    // Only the checked size leaves the dialog.
    if (saved)
        memcpy(o, saved, sizeof *o);
    SetUnit(out, o, IsDlgButtonChecked(hDlg, IDC_MM) == BST_CHECKED ? 0 : 1);
    for (const Field *f : {&kWidthField, &kLengthField})
        if (!StoreField(hDlg, o, *f, FALSE)) {
            RangeMessage(hDlg, o, *f);
            FocusDlgItem(hDlg, f->nEdit);
            return FALSE;
        }
    const FEATURESET *fs = Fs();
    if (fs && fs->caps.bPaper_L_LargerThan_W) {
        BOOL wider = Unit(out, o) ? GetInch(out, o, kWidthField) > GetInch(out, o, kLengthField)
                                  : GetMM(out, o, kWidthField) > GetMM(out, o, kLengthField);
        if (wider) {
            // A width above the length is refused even where the
            // description has no text to say so.
            ShowMessageStrBox(hDlg, 1 * MSGTABLE_ROW_CCH, 220 * MSGTABLE_ROW_CCH);
            FocusDlgItem(hDlg, IDC_WIDTH);
            return FALSE;
        }
    }
    return TRUE;
}

const PAGEDEF kDialog = {
    .nTemplateId = IDD_USERDEFINEDPAPER, .nKind = PAGEKIND_DIALOG, .nTextTable = CTRLTEXT_USERPAPER,
    .dwHelpContext = 1190, .pHelpIds = kHelpIds, .pReadOnlyIds = kReadOnly, .pCtrls = kInputCtrls,
    .pszClipName = WSTR("Custom Size Settings Dialog"), .pfnInit = Init, .pfnOk = Ok,
};
// The same dialog for the output paper's size.
const PAGEDEF kOutputDialog = {
    .nTemplateId = IDD_USERDEFINEDPAPER, .nKind = PAGEKIND_DIALOG, .nTextTable = CTRLTEXT_USERPAPER,
    .dwHelpContext = 1190, .pHelpIds = kHelpIds, .pReadOnlyIds = kReadOnly, .pCtrls = kOutputCtrls,
    .pszClipName = WSTR("Custom Size Settings Dialog"), .pfnInit = Init, .pfnOk = Ok,
};

INT_PTR Run(BOOL bOutput, HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_INITDIALOG)
        if (PaperDlg *d = NewDlgState<PaperDlg>(hDlg))
            d->bOutput = bOutput;
    return RunPageProc(bOutput ? &kOutputDialog : &kDialog, hDlg, uMsg, wParam, lParam);
}

INT_PTR CALLBACK OutputUserPaperDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return Run(TRUE, hDlg, uMsg, wParam, lParam);
}

} // namespace

INT_PTR CALLBACK UserPaperDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return Run(FALSE, hDlg, uMsg, wParam, lParam);
}

INT_PTR OpenUserPaperDlg(HWND hPage, PAGECTX *pCtx, BOOL bOutput)
{
    PDUIMODEL *pUi = PdModule()->pUi;
    return MyPageDialogBox(pUi ? pUi->hDlgRes : NULL, hPage, IDD_USERDEFINEDPAPER,
                       bOutput ? OutputUserPaperDlgProc : UserPaperDlgProc, pCtx);
}
