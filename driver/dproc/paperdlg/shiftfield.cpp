// The numbers, texts and length form of the metric and inch shift fields.
#include "pdbase.h"
#include "paperdlg/shiftfield.h"
#include "model/helpers.h"
#include "pageframe/uihelpers.h"
#include "model/uimodel.h"
#include "model/uistart.h"
#include "pageframe/dispstr.h"
#include "pdmodule.h"
#include "pdtext.h"
#include <string.h>

namespace {

const int kEditCch = 64;   // an edit's text: at most 63 characters
const int kBoundCch = 32;  // a bound's text: at most 31
const int kLabelCch = 260; // a label: at most 259

// Bound i of a range in the unit's steps as the edit shows it.
void BoundText(BYTE byUnit, LONG v, WCHAR *out, int cch)
{
    if (byUnit)
        Fixed3ToStr(v, out, cch);
    else
        Fixed1ToStr(v, out, cch);
}

} // namespace

LONG ShiftMMToInch(LONG nMM)
{
    return (nMM * 1000 + 127) / 254;
}

LONG ShiftInchToMM(LONG nInch)
{
    return (nInch * 254 + 500) / 1000;
}

void ConvShiftRangeToInch(LONG *pnInchMin, LONG *pnInchMax, LONG nMin, LONG nMax)
{
    LONG aMin = nMin < 0 ? -nMin : nMin, aMax = nMax < 0 ? -nMax : nMax;
    if (aMin == aMax) {
        LONG m = aMax * 1000 / 254;
        *pnInchMin = -m;
        *pnInchMax = m;
        return;
    }
    *pnInchMin = (nMin * 1000 + 253) / 254;
    *pnInchMax = nMax * 1000 / 254;
}

void FormatShiftRangeLabel(BYTE byUnit, LONG nMin, LONG nMax, WCHAR *pszOut, int cchOut)
{
    if (!pszOut || cchOut <= 0)
        return;
    // The integer part keeps the value's sign also when it is 0 (-5 tenths
    // is "-0.5"), so the sign is written by hand.
    WCHAR lo[kBoundCch] = {}, hi[kBoundCch] = {};
    BoundText(byUnit, nMin, lo, kBoundCch);
    BoundText(byUnit, nMax, hi, kBoundCch);
    FormatRangeText(pszOut, (DWORD)cchOut, byUnit ? WSTR("inch") : WSTR("mm"), lo, hi);
}

void GetShiftRange(int nRange, BYTE byUnit, LONG *pnMin, LONG *pnMax)
{
    PDUIMODEL *pUi = PdModule()->pUi;
    LONG mn = 0, mx = 0;
    if (pUi && nRange >= 0 && nRange < RANGE_COUNT) {
        mn = pUi->Limit[nRange].nMin;
        mx = pUi->Limit[nRange].nMax;
    }
    if (byUnit)
        ConvShiftRangeToInch(pnMin, pnMax, mn, mx);
    else {
        *pnMin = mn;
        *pnMax = mx;
    }
}

LONG ParseShiftText(BYTE byUnit, const WCHAR *pszText)
{
    return byUnit ? StrToFixed3(pszText) : StrToFixed2(pszText) / 10;
}

namespace {

// ---- the form of a shift field's length row --------------------------------------

BYTE UnitOf(const PAGECTRL *c, const void *pRecord)
{
    return ((const BYTE *)pRecord)[c->pLength->wUnitOffset];
}

void WriteMember(void *pRecord, WORD wOff, LONG v)
{
    SHORT s = (SHORT)v;
    memcpy((BYTE *)pRecord + wOff, &s, sizeof s);
}

LONG ReadMember(const void *pRecord, WORD wOff)
{
    SHORT v;
    memcpy(&v, (const BYTE *)pRecord + wOff, sizeof v);
    return v;
}

void ShowRange(HWND hDlg, const PAGECTRL *c, const void *pRecord)
{
    const PAGELENGTH *l = c->pLength;
    const BYTE unit = UnitOf(c, pRecord);
    HWND hSpin = GetDlgItem(hDlg, l->nSpinId);
    if (hSpin) {
        // The edit shows fractions the up-down cannot write: it leaves the
        // text to the dialog.
        LONG_PTR style = GetWindowLongPtrW(hSpin, GWL_STYLE);
        if (style & UDS_SETBUDDYINT)
            SetWindowLongPtrW(hSpin, GWL_STYLE, style & ~(LONG_PTR)UDS_SETBUDDYINT);
        if (SendMessageW(hSpin, UDM_GETBASE, 0, 0) != 10)
            SendMessageW(hSpin, UDM_SETBASE, 10, 0);
    }
    LONG mn, mx;
    GetShiftRange(l->nRange, unit, &mn, &mx);
    WCHAR lo[kBoundCch] = {}, hi[kBoundCch] = {};
    BoundText(unit, mn, lo, kBoundCch);
    BoundText(unit, mx, hi, kBoundCch);
    size_t n = PdTextLen(lo, kBoundCch), m = PdTextLen(hi, kBoundCch);
    SendDlgItemMessageW(hDlg, c->nCtrlId, EM_LIMITTEXT, (WPARAM)(n > m ? n : m), 0);
    SendMessageW(hSpin, UDM_SETRANGE, 0, MAKELPARAM((WORD)(SHORT)mx, (WORD)(SHORT)mn));
    WCHAR label[kLabelCch] = {};
    FormatShiftRangeLabel(unit, mn, mx, label, kLabelCch);
    SetDlgItemTextW(hDlg, l->nRangeId, label);
}

void Show(HWND hDlg, const PAGECTRL *c, const void *pRecord)
{
    const BYTE unit = UnitOf(c, pRecord);
    LONG v = unit ? ReadMember(pRecord, c->pLength->wInchOffset) : ReadMember(pRecord, c->wOffset);
    WCHAR text[kBoundCch] = {};
    BoundText(unit, v, text, kBoundCch);
    // The up-down is moved first: the edit's update then finds its own text.
    SendDlgItemMessageW(hDlg, c->pLength->nSpinId, UDM_SETPOS, 0, MAKELPARAM((WORD)(SHORT)v, 0));
    SetDlgItemTextW(hDlg, c->nCtrlId, text);
}

BOOL Store(HWND hDlg, const PAGECTRL *c, void *pRecord, BOOL bClamp)
{
    WCHAR text[kEditCch] = {};
    GetDlgItemTextW(hDlg, c->nCtrlId, text, kEditCch);
    if (!text[0])
        return FALSE;
    const BYTE unit = UnitOf(c, pRecord);
    LONG v = ParseShiftText(unit, text), mn, mx;
    GetShiftRange(c->pLength->nRange, unit, &mn, &mx);
    if (v < mn || v > mx) {
        if (!bClamp)
            return FALSE;
        v = v < mn ? mn : mx;
    }
    if (unit) {
        WriteMember(pRecord, c->pLength->wInchOffset, v);
        WriteMember(pRecord, c->wOffset, ShiftInchToMM(v));
    } else {
        WriteMember(pRecord, c->wOffset, v);
        WriteMember(pRecord, c->pLength->wInchOffset, ShiftMMToInch(v));
    }
    return TRUE;
}

void Filter(HWND hDlg, const PAGECTRL *c, const void *pRecord, LONG *pnPos)
{
    WCHAR text[kEditCch] = {};
    GetDlgItemTextW(hDlg, c->nCtrlId, text, kEditCch);
    WCHAR before[kEditCch];
    memcpy(before, text, sizeof before);
    CutNumericText(text, TRUE, TRUE);
    if (memcmp(before, text, sizeof before) != 0)
        FilterNumericEditText(hDlg, c->nCtrlId, before, TRUE, TRUE);
    *pnPos = ParseShiftText(UnitOf(c, pRecord), text);
}

void SpinText(HWND, const PAGECTRL *c, const void *pRecord, LONG nPos, WCHAR *pszOut, int cch)
{
    BoundText(UnitOf(c, pRecord), nPos, pszOut, cch);
}

void Warn(HWND hDlg, const PAGECTRL *c, const void *pRecord)
{
    const BYTE unit = UnitOf(c, pRecord);
    LONG mn, mx;
    GetShiftRange(c->pLength->nRange, unit, &mn, &mx);
    if (unit) {
        LONG rmin = mn % 1000;
        ShowRangeWarning(hDlg, c->pLength->nWarnInch, mn / 1000, rmin < 0 ? -rmin : rmin, mx / 1000, mx % 1000);
    } else
        ShowRangeWarning(hDlg, c->pLength->nWarnMetric, mn / 10, mx / 10, 0, 0);
}

} // namespace

const PAGELENGTHFORM g_ShiftLengthForm = {EN_UPDATE, FALSE, ShowRange, Show, Store, Filter, SpinText, Warn};

void ShowRangeWarning(HWND hDlg, int nUnitRow, LONG a, LONG b, LONG c, LONG d)
{
    PDUIMODEL *pUi = PdModule()->pUi;
    WCHAR caption[MSGTABLE_ROW_CCH] = {}, format[2 * MSGTABLE_ROW_CCH + 4] = {}, row[MSGTABLE_ROW_CCH] = {};
    LoadMsgString(1, caption, MSGTABLE_ROW_CCH);
    // The lead text: a backslash starts a new line, the letter after it
    // becomes a blank.
    LPCWSTR lead = pUi ? LockMessageRow(pUi, MSGTABLE_MESSAGE, 2) : NULL;
    if (lead) {
        PdCopyText(format, MSGTABLE_ROW_CCH, lead, MSGTABLE_ROW_CCH);
        UnlockMessageTable(pUi, MSGTABLE_MESSAGE);
    }
    for (WCHAR *c = format; *c; c++)
        if (c[0] == '\\') {
            c[0] = '\n';
            if (c[1])
                *++c = ' ';
        }
    size_t n = PdTextLen(format, MSGTABLE_ROW_CCH);
    format[n++] = '\n';
    format[n++] = '\n';
    LoadMsgString(nUnitRow, row, MSGTABLE_ROW_CCH);
    PdCopyText(format + n, MSGTABLE_ROW_CCH, row, MSGTABLE_ROW_CCH);
    // wsprintfW writes at most 1,024 characters and the terminator; a row
    // that is no format of numbers is shown as it stands.
    WCHAR text[1025] = {};
    if (!FormatTakesOnly(format, "lh", "diu", ""))
        PdCopyText(text, 1025, format, sizeof format / sizeof format[0]);
    else
        wsprintfW(text, format, a, b, c, d);
    MessageBoxW(hDlg, text, caption, MB_ICONWARNING);
}

