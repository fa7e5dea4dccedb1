// Input rules of the edit fields while a dialog runs: filters and length
// cuts as the user types, ranges in display units and the warnings.
#include "pageframe/editrule.h"
#include "model/editcheck.h"
#include "pageframe/dispstr.h"
#include "model/helpers.h"
#include "pageframe/uihelpers.h"
#include "pdtext.h"
#include <commctrl.h>
#include <string.h>
#include <vector>

using namespace editcheck;

namespace {

// Checks edit fields against the rule found for their control id, in two stages. While the user
// types, the change handlers act only on filter rules and rewrite the field without a message.
// When the focus leaves, CheckEditOnKillFocus tests the length first, then either warns about the
// range or clamps the number to it. Bounds are converted to the display unit before they are
// compared, so the typed number is never converted back. The remaining functions convert, format
// and parse display values and share the same unit numbers.
std::vector<WCHAR> WideOf(const FieldText &t)
{
    std::vector<WCHAR> w;
    for (const FieldChar &c : t)
        w.push_back(c.w);
    w.push_back(0);
    return w;
}

// An empty text also passes, so callers deal with that case first. A sign, a point or a multi-byte
// character fails.
BOOL AllDigits(const FieldText &t)
{
    for (const FieldChar &c : t)
        if (c.nb != 1 || c.b[0] < '0' || c.b[0] > '9')
            return FALSE;
    return TRUE;
}

// Reads up to the first character that is no digit, so "-12a" gives -12 and a text without digits
// gives 0.
LONG ParsePlain(LPCWSTR p)
{
    while (*p == ' ')
        p++;
    BOOL neg = *p == '-';
    if (*p == '-' || *p == '+')
        p++;
    long long v = 0;
    for (; *p >= '0' && *p <= '9'; p++) {
        v = v * 10 + (*p - '0');
        // Capped after each digit, so v cannot overflow however long the text is.
        if (v > 0x7FFFFFFFLL)
            v = 0x7FFFFFFFLL;
    }
    return (LONG)(neg ? -v : v);
}

// The field's value in its display unit.
LONG ParseDisplay(LPCWSTR p, int nDispUnit)
{
    // Units 1 and 2 divide what StrToFixed2 returns and drop the rest: 2109 becomes 21 in unit 1
    // and 210 in unit 2.
    switch (nDispUnit) {
    case 1: return StrToFixed2(p) / 100;
    case 2: return StrToFixed2(p) / 10;
    case 3: return StrToFixed2(p);
    case 4: return StrToFixed3(p);
    default: return ParsePlain(p);
    }
}

BOOL InRange(const EDITRULE *pRule, LONG v, int nUnitKind, int nDispUnit)
{
    // Both sides are in display units, so a bound can be typed exactly as shown. A maximum of 2159
    // in unit 3 becomes 850: 850 passes and 851 is refused.
    LONG lo = EditBoundToDisplay(pRule->head.nMin, nUnitKind, nDispUnit, TRUE);
    LONG hi = EditBoundToDisplay(pRule->head.nMax, nUnitKind, nDispUnit, FALSE);
    if (lo != ZPD_NO_BOUND && v < lo)
        return FALSE;
    if (hi != ZPD_NO_BOUND && v > hi)
        return FALSE;
    return TRUE;
}

// A display value as the field writes it.
void DisplayText(LONG v, int nDispUnit, WCHAR *out, int cch)
{
    switch (nDispUnit) {
    case 2: Fixed1ToStr(v, out, cch); break;
    case 3: Fixed2ToStr(v, out, cch); break;
    case 4: Fixed3ToStr(v, out, cch); break;
    default: wsprintfW(out, WSTR("%d"), (int)v); break;
    }
}

// A bound of the range warning: whole millimetres carry the true value in
// parentheses when rounding moved the shown one beyond it.
void WarningBoundText(LONG v, int nUnitKind, int nDispUnit, BOOL bMinimum, WCHAR *out, int cch)
{
    // An unset bound becomes a blank, so the marker value never reaches the message.
    if (v == ZPD_NO_BOUND) {
        PdCopyText(out, (size_t)cch, WSTR(" "));
        return;
    }
    LONG shown = EditBoundToDisplay(v, nUnitKind, nDispUnit, bMinimum);
    if (nDispUnit == 1) {
        long long ten = (long long)shown * 10;
        // A minimum of 1484 is shown as 148, and 1480 lies below it, so the text is "148(148.4)".
        // A maximum of 2159 rounds to 216 and gives "216(215.9)".
        if (bMinimum ? ten < v : ten > v) {
            WCHAR exact[24];
            Fixed1ToStr(v, exact, 24);
            wsprintfW(out, WSTR("%d(%s)"), (int)shown, exact);
        } else {
            wsprintfW(out, WSTR("%d"), (int)shown);
        }
        return;
    }
    if (nDispUnit >= 2 && nDispUnit <= 4) {
        DisplayText(shown, nDispUnit, out, cch);
        return;
    }
    wsprintfW(out, WSTR("%d"), (int)v);
}

// Back to the refused field.  The check runs while the focus is leaving
// it, so the move is posted: sent at once it would be undone by the focus
// change that is still under way.
void RefocusField(HWND hDlg, int nCtrlId)
{
    HWND hItem = GetDlgItem(hDlg, nCtrlId);
    // The 1 in lParam says that wParam is a control handle and not a direction.
    if (hItem)
        PostMessageW(hDlg, WM_NEXTDLGCTL, (WPARAM)hItem, 1);
}

void ShowEditRangeWarning(HWND hDlg, const EDITRULE *pRule, int nCtrlId, int nUnitKind, int nDispUnit)
{
    WCHAR lo[32], hi[32];
    WarningBoundText(pRule->head.nMin, nUnitKind, nDispUnit, TRUE, lo, 32);
    WarningBoundText(pRule->head.nMax, nUnitKind, nDispUnit, FALSE, hi, 32);
    // The inch units take the rule's second format row.
    int format = (int)(nDispUnit == 3 || nDispUnit == 4 ? pRule->typing.dwFormat2 : pRule->typing.dwFormat1);
    MyMessageBoxStr(hDlg, (int)pRule->typing.dwCaption, (int)pRule->typing.dwText, format, MB_ICONWARNING, lo, hi);
    RefocusField(hDlg, nCtrlId);
}

// A snapshot of the field: its text, cut at kTextCch characters, and the selection to put back
// after a rewrite.
struct FieldState {
    WCHAR text[kTextCch + 1];
    DWORD selStart, selEnd;
};

void ReadField(HWND hItem, FieldState &s)
{
    memset(s.text, 0, sizeof s.text);
    GetWindowTextW(hItem, s.text, kTextCch + 1);
    DWORD a = 0, b = 0;
    SendMessageW(hItem, EM_GETSEL, (WPARAM)&a, (LPARAM)&b);
    s.selStart = a;
    s.selEnd = b;
}

void WriteField(HWND hItem, const FieldText &t, DWORD selStart, DWORD selEnd)
{
    std::vector<WCHAR> w = WideOf(t);
    // Setting the text loses the selection, hence the EM_SETSEL after it. It can also raise
    // EN_CHANGE, so a change handler may re-enter the check before this returns.
    SetWindowTextW(hItem, w.data());
    SendMessageW(hItem, EM_SETSEL, selStart, selEnd);
}

// The rule's mode decides what happens to unwanted characters: filter mode removes them and goes
// on, range mode warns and answers FALSE. The length cut at the end applies to text rules in
// whichever mode gets that far.
BOOL CheckEditText(HWND hDlg, const EDITRULE *pRule, int nCtrlId, BOOL bNumeric, int nUnitKind, int nDispUnit,
                   int nLimit)
{
    if (!pRule || pRule->typing.dwMode == ZPD_CHECK_NONE)
        return TRUE;
    HWND hItem = GetDlgItem(hDlg, nCtrlId);
    if (!hItem)
        return TRUE;
    BOOL text = IsText(pRule);
    size_t limit = text ? TextLimit(pRule, nLimit) : (size_t)kTextCch;
    DWORD minLength = text ? pRule->head.dwMinLength : 0;
    FieldState s;
    ReadField(hItem, s);
    FieldText t = MakeText(s.text, kTextCch);
    DWORD mode = pRule->typing.dwMode;
    if (!t.empty()) {
        // The filters work on a copy, because range mode must leave the typed text in the field.
        FieldText f = t;
        int removed = ApplyEditFilters(pRule, f);
        if (removed && mode == ZPD_CHECK_FILTER) {
            // The selection moves left by the number of characters removed: position 5 with one
            // removed becomes 4. It stops at 0, since the unsigned subtraction would wrap.
            DWORD a = s.selStart > (DWORD)removed ? s.selStart - (DWORD)removed : 0;
            DWORD b = s.selEnd > (DWORD)removed ? s.selEnd - (DWORD)removed : 0;
            WriteField(hItem, f, a, b);
            t = f;
            s.selStart = a;
            s.selEnd = b;
        } else if (removed && mode == ZPD_CHECK_RANGE) {
            ShowEditRangeWarning(hDlg, pRule, nCtrlId, nUnitKind, nDispUnit);
            return FALSE;
        } else if (!removed && mode == ZPD_CHECK_RANGE && (bNumeric || AllDigits(t))) {
            // A text that is not all digits has no numeric value to test unless the caller says
            // the field is numeric.
            std::vector<WCHAR> w = WideOf(t);
            if (!InRange(pRule, ParseDisplay(w.data(), nDispUnit), nUnitKind, nDispUnit)) {
                ShowEditRangeWarning(hDlg, pRule, nCtrlId, nUnitKind, nDispUnit);
                return FALSE;
            }
        }
    } else if (mode == ZPD_CHECK_RANGE && minLength > 0) {
        // An empty field is refused only under a text rule with a minimum length; for other rules
        // minLength is 0.
        ShowEditRangeWarning(hDlg, pRule, nCtrlId, nUnitKind, nDispUnit);
        return FALSE;
    }
    // One kind of text is limited in characters, the other in ANSI bytes.
    if (pRule->head.dwKind == ZPD_EDIT_TEXTW && t.size() > limit) {
        t.resize(limit);
        WriteField(hItem, t, s.selStart, s.selEnd);
    } else if (pRule->head.dwKind == ZPD_EDIT_TEXTA && AnsiLength(t) > limit) {
        size_t bytes = 0, keep = 0;
        // Whole characters are kept, so a double-byte one is never split. With a limit of 5, three
        // two-byte characters are cut to two, 4 bytes, because the third would make 6.
        while (keep < t.size() && bytes + (size_t)t[keep].nb <= limit)
            bytes += (size_t)t[keep++].nb;
        t.resize(keep);
        WriteField(hItem, t, s.selStart, s.selEnd);
    }
    return TRUE;
}

// Leaving a field whose rule does not warn: a number beyond a bound becomes
// that bound, written in the display unit.  Always accepts.
BOOL ClampEditToRange(HWND hDlg, const EDITRULE *pRule, int nCtrlId, BOOL bNumeric, int nUnitKind, int nDispUnit)
{
    if (pRule->typing.dwMode == ZPD_CHECK_NONE)
        return TRUE;
    HWND hItem = GetDlgItem(hDlg, nCtrlId);
    if (!hItem)
        return TRUE;
    FieldState s;
    ReadField(hItem, s);
    FieldText t = MakeText(s.text, kTextCch);
    if (t.empty())
        return TRUE;
    FieldText f = t;
    // Only a clean number is clamped. A text the filters would change stays as typed, and the
    // filtered copy is dropped.
    if (ApplyEditFilters(pRule, f) || (!bNumeric && !AllDigits(t)))
        return TRUE;
    LONG v = ParseDisplay(s.text, nDispUnit);
    LONG lo = EditBoundToDisplay(pRule->head.nMin, nUnitKind, nDispUnit, TRUE);
    LONG hi = EditBoundToDisplay(pRule->head.nMax, nUnitKind, nDispUnit, FALSE);
    LONG target;
    if (lo != ZPD_NO_BOUND && v < lo)
        target = lo;
    else if (hi != ZPD_NO_BOUND && v > hi)
        target = hi;
    else
        return TRUE;
    WCHAR out[32];
    DisplayText(target, nDispUnit, out, 32);
    SetWindowTextW(hItem, out);
    SendMessageW(hItem, EM_SETSEL, s.selStart, s.selEnd);
    return TRUE;
}

BOOL CheckEditLength(HWND hDlg, const EDITRULE *pRule, int nCtrlId, BOOL bNumeric, int nLimit)
{
    if (pRule->typing.dwMode == ZPD_CHECK_NONE || !IsText(pRule) || bNumeric)
        return TRUE;
    // A rule with both numeric bounds is not measured by length.
    if (pRule->head.nMin != ZPD_NO_BOUND && pRule->head.nMax != ZPD_NO_BOUND)
        return TRUE;
    HWND hItem = GetDlgItem(hDlg, nCtrlId);
    if (!hItem)
        return TRUE;
    size_t limit = TextLimit(pRule, nLimit);
    // The minimum counts only when the rule also has a maximum.
    size_t minLength = pRule->head.dwMaxLength ? pRule->head.dwMinLength : 0;
    FieldState s;
    ReadField(hItem, s);
    FieldText t = MakeText(s.text, kTextCch);
    size_t length = pRule->head.dwKind == ZPD_EDIT_TEXTA ? AnsiLength(t) : t.size();
    if (length >= minLength && length <= limit)
        return TRUE;
    int extra = pRule->length.dwCaption ? (int)pRule->length.dwFormat1 : 0;
    MyMessageBox(hDlg, (int)pRule->length.dwCaption, (int)pRule->length.dwText, extra, MB_ICONWARNING,
                 (DWORD)minLength, (DWORD)limit);
    RefocusField(hDlg, nCtrlId);
    return FALSE;
}

} // namespace

LONG EditBoundToDisplay(LONG nValue, int nUnitKind, int nDispUnit, BOOL bMinimum)
{
    // The marker must be caught before the arithmetic, which would scale it into an ordinary
    // number.
    if (nValue == ZPD_NO_BOUND || (nUnitKind == 0 && nDispUnit == 0))
        return nValue;
    BOOL neg = nValue < 0;
    // Widened before the sign is dropped, so the lowest LONG has a magnitude and the products
    // below cannot overflow.
    long long a = neg ? -(long long)nValue : nValue, r;
    // Rounding up the magnitude moves a negative value down: a minimum rounds
    // its magnitude up when positive, down when negative; a maximum the other
    // way.
    BOOL up = bMinimum != neg;
    switch (nDispUnit) {
    // Whole millimetres round to the nearest, not inwards, which is why the range warning may add
    // the exact value.
    case 1: r = (a + 5) / 10; break;
    case 2: r = a; break;
    // An inch is 254 tenths of a millimetre, and adding 253 rounds the division up. A bound of
    // 1000 gives 393.7, so a minimum becomes 394 and a maximum 393.
    case 3: r = up ? (a * 100 + 253) / 254 : a * 100 / 254; break;
    case 4: r = up ? (a * 1000 + 253) / 254 : a * 1000 / 254; break;
    default: r = a; break;
    }
    return (LONG)(neg ? -r : r);
}

void LimitEditText(HWND hDlg, void *, int nCtrlId, int nDefaultLimit)
{
    const EDITRULE *pRule = FindEditRule(nCtrlId);
    if (pRule && pRule->head.dwKind == ZPD_EDIT_NUMBER)
        return;
    // EM_LIMITTEXT takes 0 as the control's own largest length, so a rule without a maximum does
    // not block typing.
    WPARAM limit = pRule ? (WPARAM)pRule->head.dwMaxLength : (WPARAM)nDefaultLimit;
    SendDlgItemMessageW(hDlg, nCtrlId, EM_LIMITTEXT, limit, 0);
}

void SetEditRangeText(HWND hDlg, void *, int nEditId, int nUpDownId, int nLabelId, int nUnitKind, int nDispUnit)
{
    const EDITRULE *pRule = FindEditRule(nEditId);
    if (!pRule)
        return;
    LONG lo = EditBoundToDisplay(pRule->head.nMin, nUnitKind, nDispUnit, TRUE);
    LONG hi = EditBoundToDisplay(pRule->head.nMax, nUnitKind, nDispUnit, FALSE);
    WCHAR loText[32], hiText[32];
    DisplayText(lo, nDispUnit, loText, 32);
    DisplayText(hi, nDispUnit, hiText, 32);
    LPCWSTR unit = (nDispUnit == 1 || nDispUnit == 2) ? WSTR("mm") : (nDispUnit == 3 || nDispUnit == 4) ? WSTR("inch") : NULL;
    size_t a = PdTextLen(loText, 32), b = PdTextLen(hiText, 32);
    // Room for the longer of the two bounds: "50.0" and "1000.0" allow 6 characters.
    SendDlgItemMessageW(hDlg, nEditId, EM_LIMITTEXT, (WPARAM)(a > b ? a : b), 0);
    // The up-down control counts in display units, so one step is one millimetre in unit 1 and a
    // hundredth of an inch in unit 3.
    SendDlgItemMessageW(hDlg, nUpDownId, UDM_SETRANGE32, (WPARAM)lo, (LPARAM)hi);
    WCHAR label[96];
    FormatRangeText(label, 96, unit, loText, hiText);
    SetDlgItemTextW(hDlg, nLabelId, label);
}

BOOL CheckEditOnChange(HWND hDlg, void *, int nCtrlId, int, int, int, int nLimit)
{
    const EDITRULE *pRule = FindEditRule(nCtrlId);
    // Other modes wait until the focus leaves, so no message box interrupts typing.
    if (pRule && pRule->typing.dwMode == ZPD_CHECK_FILTER)
        CheckEditText(hDlg, pRule, nCtrlId, FALSE, 0, 0, nLimit);
    return TRUE;
}

BOOL CheckEditNumOnChange(HWND hDlg, void *, int nCtrlId, int nUpDownId, int nUnitKind, int nDispUnit)
{
    const EDITRULE *pRule = FindEditRule(nCtrlId);
    // A field with an up-down control counts as numeric. The 16 is a length limit and matters only
    // under a text rule.
    if (pRule && pRule->typing.dwMode == ZPD_CHECK_FILTER)
        CheckEditText(hDlg, pRule, nCtrlId, nUpDownId != 0, nUnitKind, nDispUnit, 16);
    return TRUE;
}

BOOL CheckEditOnKillFocus(HWND hDlg, void *, int nCtrlId, int nUpDownId, int nUnitKind, int nDispUnit, int nLimit)
{
    const EDITRULE *pRule = FindEditRule(nCtrlId);
    if (!pRule)
        return TRUE;
    BOOL bNumeric = nUpDownId != 0;
    // The length comes first, so a refused field shows one warning and is not clamped as well.
    if (pRule->length.dwMode == ZPD_CHECK_LENGTH && !CheckEditLength(hDlg, pRule, nCtrlId, bNumeric, nLimit))
        return FALSE;
    if (pRule->typing.dwMode == ZPD_CHECK_RANGE)
        return CheckEditText(hDlg, pRule, nCtrlId, bNumeric, nUnitKind, nDispUnit, nLimit);
    return ClampEditToRange(hDlg, pRule, nCtrlId, bNumeric, nUnitKind, nDispUnit);
}

LONG EditValueToDisplay(LONG nValue, int nDispUnit)
{
    const BOOL neg = nValue < 0;
    const long long a = neg ? -(long long)nValue : nValue;
    long long r;
    switch (nDispUnit) {
    case 1: r = (a + 5) / 10; break;
    // Adding 127, half of 254, rounds to the nearest: 2100 gives 827 here and 8268 in thousandths.
    case 3: r = (a * 100 + 127) / 254; break;
    case 4: r = (a * 1000 + 127) / 254; break;
    default: r = a; break;
    }
    return (LONG)(neg ? -r : r);
}

LONG EditDisplayToValue(LONG nDisplay, int nDispUnit)
{
    const BOOL neg = nDisplay < 0;
    const long long a = neg ? -(long long)nDisplay : nDisplay;
    long long r;
    switch (nDispUnit) {
    case 1: r = a * 10; break;
    // Hundredths of an inch are coarser than tenths of a millimetre, so a round trip can shift the
    // value: 2100 becomes 827 and comes back as 2101. Thousandths bring 2100 back.
    case 3: r = (a * 254 + 50) / 100; break;
    case 4: r = (a * 254 + 500) / 1000; break;
    default: r = a; break;
    }
    // Large inputs are capped at the LONG range instead of wrapping.
    if (r > 0x7FFFFFFFLL)
        r = 0x7FFFFFFFLL;
    return (LONG)(neg ? -r : r);
}

void FormatEditDisplay(LONG nDisplay, int nDispUnit, WCHAR *pszOut, int cchOut)
{
    WCHAR text[32];
    // DisplayText does not hold its whole numbers to the given size, so the text is built here and
    // then copied within cchOut.
    DisplayText(nDisplay, nDispUnit, text, 32);
    PdCopyText(pszOut, (size_t)cchOut, text);
}

BOOL ParseEditDisplay(LPCWSTR pszText, int nDispUnit, LONG *pnDisplay)
{
    // Digits with an optional sign, and as many decimals as the unit shows.
    const int decimals = nDispUnit == 2 ? 1 : nDispUnit == 3 ? 2 : nDispUnit == 4 ? 3 : 0;
    const WCHAR *p = pszText;
    if (*p == '-' || *p == '+')
        p++;
    // after stays -1 until a point is seen, then counts the decimals. A second point, or one in a
    // unit without decimals, is refused.
    int digits = 0, after = -1;
    for (; *p; p++) {
        if (*p >= '0' && *p <= '9') {
            digits++;
            if (after >= 0)
                after++;
        } else if (*p == '.' && after < 0 && decimals > 0) {
            after = 0;
        } else {
            return FALSE;
        }
    }
    // In unit 3 "8.27" has two decimals and passes, while "8.275" has three and fails. A lone sign
    // or point has no digits. On refusal *pnDisplay is left untouched.
    if (!digits || digits > 9 || after > decimals)
        return FALSE;
    *pnDisplay = ParseDisplay(pszText, nDispUnit);
    return TRUE;
}
