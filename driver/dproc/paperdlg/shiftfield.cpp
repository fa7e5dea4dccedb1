// The shared machinery of the metric and inch shift fields.
#include "pdbase.h"
#include "paperdlg/shiftfield.h"
#include "model/helpers.h"
#include "pageframe/uihelpers.h"
#include "model/uimodel.h"
#include "model/uistart.h"
#include "pageframe/dispstr.h"
#include "pdmodule.h"
#include "pdtext.h"
#include <map>
#include <string.h>

namespace {

const int kEditCch = 64;   // an edit's text: at most 63 characters
const int kBoundCch = 32;  // a bound's text: at most 31
const int kLabelCch = 260; // a label: at most 259

SHORT *Member(OEMDEV *pOem, WORD wOff)
{
    return (SHORT *)((BYTE *)pOem + wOff);
}

SHORT ReadMember(const OEMDEV *pOem, WORD wOff)
{
    SHORT v;
    memcpy(&v, (const BYTE *)pOem + wOff, sizeof v);
    return v;
}

void WriteMember(OEMDEV *pOem, WORD wOff, LONG v)
{
    SHORT s = (SHORT)v;
    memcpy(Member(pOem, wOff), &s, sizeof s);
}

// The sheets' spin-echo flags, one per work area.
std::map<const void *, BOOL> g_spinFlags;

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
    WCHAR text[kLabelCch] = {};
    wsprintfW(text, byUnit ? WSTR("inch[%s...%s]") : WSTR("mm[%s...%s]"), lo, hi);
    PdCopyText(pszOut, (size_t)cchOut, text, kLabelCch);
}

void GetShiftRange(const SHIFTFIELD *pField, BYTE byUnit, LONG *pnMin, LONG *pnMax)
{
    PDUIMODEL *pUi = PdModule()->pUi;
    LONG mn = 0, mx = 0;
    if (pUi && pField->nRange >= 0 && pField->nRange < RANGE_COUNT) {
        mn = pUi->Limit[pField->nRange].nMin;
        mx = pUi->Limit[pField->nRange].nMax;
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

BYTE GetShiftUnit(const SHIFTDLG *pDlg, const OEMDEV *pOem)
{
    return pOem ? *((const BYTE *)pOem + pDlg->wOffUnit) : 0;
}

BOOL StoreShiftEditValue(HWND hDlg, PAGECTX *pCtx, const SHIFTDLG *pDlg, const SHIFTFIELD *pField, BOOL bClamp)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!pOem)
        return FALSE;
    WCHAR text[kEditCch] = {};
    GetDlgItemTextW(hDlg, pField->nEditId, text, kEditCch);
    if (!text[0])
        return FALSE;
    BYTE unit = GetShiftUnit(pDlg, pOem);
    LONG v = ParseShiftText(unit, text), mn, mx;
    GetShiftRange(pField, unit, &mn, &mx);
    if (v < mn || v > mx) {
        if (!bClamp)
            return FALSE;
        v = v < mn ? mn : mx;
    }
    if (unit) {
        WriteMember(pOem, pField->wOffInch, v);
        WriteMember(pOem, pField->wOffMM, ShiftInchToMM(v));
    } else {
        WriteMember(pOem, pField->wOffMM, v);
        WriteMember(pOem, pField->wOffInch, ShiftMMToInch(v));
    }
    return TRUE;
}

void ShowShiftEditValue(HWND hDlg, PAGECTX *pCtx, const SHIFTDLG *pDlg, const SHIFTFIELD *pField)
{
    const OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!pOem)
        return;
    BYTE unit = GetShiftUnit(pDlg, pOem);
    LONG v = ReadMember(pOem, unit ? pField->wOffInch : pField->wOffMM);
    WCHAR text[kBoundCch] = {};
    BoundText(unit, v, text, kBoundCch);
    // The up-down is moved first: the edit's update then finds its own text.
    SendDlgItemMessageW(hDlg, pField->nSpinId, UDM_SETPOS, 0, MAKELPARAM((WORD)(SHORT)v, 0));
    SetDlgItemTextW(hDlg, pField->nEditId, text);
}

void SetShiftEditRanges(HWND hDlg, PAGECTX *pCtx, const SHIFTDLG *pDlg)
{
    BYTE unit = GetShiftUnit(pDlg, GetPageOEMDev(pCtx));
    for (int i = 0; i < pDlg->nFields; i++) {
        const SHIFTFIELD *f = &pDlg->pFields[i];
        HWND hSpin = GetDlgItem(hDlg, f->nSpinId);
        if (hSpin) {
            // The edit shows fractions the up-down cannot write: it leaves
            // the text to the dialog.
            LONG_PTR style = GetWindowLongPtrW(hSpin, GWL_STYLE);
            if (style & UDS_SETBUDDYINT)
                SetWindowLongPtrW(hSpin, GWL_STYLE, style & ~(LONG_PTR)UDS_SETBUDDYINT);
            if (SendMessageW(hSpin, UDM_GETBASE, 0, 0) != 10)
                SendMessageW(hSpin, UDM_SETBASE, 10, 0);
        }
        LONG mn, mx;
        GetShiftRange(f, unit, &mn, &mx);
        WCHAR lo[kBoundCch] = {}, hi[kBoundCch] = {};
        BoundText(unit, mn, lo, kBoundCch);
        BoundText(unit, mx, hi, kBoundCch);
        size_t n = PdTextLen(lo, kBoundCch), m = PdTextLen(hi, kBoundCch);
        SendDlgItemMessageW(hDlg, f->nEditId, EM_LIMITTEXT, (WPARAM)(n > m ? n : m), 0);
        SendMessageW(hSpin, UDM_SETRANGE, 0, MAKELPARAM((WORD)(SHORT)mx, (WORD)(SHORT)mn));
        WCHAR label[kLabelCch] = {};
        FormatShiftRangeLabel(unit, mn, mx, label, kLabelCch);
        SetDlgItemTextW(hDlg, f->nLabelId, label);
    }
}

void OnShiftEditUpdate(HWND hDlg, PAGECTX *pCtx, const SHIFTDLG *pDlg, const SHIFTFIELD *pField)
{
    WCHAR text[kEditCch] = {};
    GetDlgItemTextW(hDlg, pField->nEditId, text, kEditCch);
    WCHAR before[kEditCch];
    memcpy(before, text, sizeof before);
    CutNumericText(text, TRUE, TRUE);
    if (memcmp(before, text, sizeof before) != 0)
        FilterNumericEditText(hDlg, pField->nEditId, before, TRUE, TRUE);
    BYTE unit = GetShiftUnit(pDlg, GetPageOEMDev(pCtx));
    LONG v = ParseShiftText(unit, text);
    BOOL *pEcho = ShiftSpinFlag(pCtx);
    if (pEcho && *pEcho)
        *pEcho = FALSE;
    else
        SendDlgItemMessageW(hDlg, pField->nSpinId, UDM_SETPOS, 0, MAKELPARAM((WORD)(SHORT)v, 0));
    StoreShiftEditValue(hDlg, pCtx, pDlg, pField, FALSE);
}

BOOL OnShiftSpinDelta(HWND hDlg, PAGECTX *pCtx, const SHIFTDLG *pDlg, const NMUPDOWN *pnm)
{
    HWND hSpin = pnm->hdr.hwndFrom;
    HWND hBuddy = (HWND)SendMessageW(hSpin, UDM_GETBUDDY, 0, 0);
    if (!hBuddy)
        return TRUE;
    DWORD r = (DWORD)SendMessageW(hSpin, UDM_GETRANGE, 0, 0);
    LONG hi = (SHORT)LOWORD(r), lo = (SHORT)HIWORD(r);
    LONG mn = lo < hi ? lo : hi, mx = lo < hi ? hi : lo;
    LONG v = pnm->iPos + pnm->iDelta;
    if (v < mn)
        v = mn;
    if (v > mx)
        v = mx;
    WCHAR text[kBoundCch] = {};
    BoundText(GetShiftUnit(pDlg, GetPageOEMDev(pCtx)), v, text, kBoundCch);
    BOOL *pEcho = ShiftSpinFlag(pCtx);
    if (pEcho)
        *pEcho = TRUE;
    SetWindowTextW(hBuddy, text);
    SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, 0);
    return TRUE;
}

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

void ShowShiftRangeMessage(HWND hDlg, const OEMDEV *pOem, const SHIFTDLG *pDlg, LONG nMin, LONG nMax)
{
    if (GetShiftUnit(pDlg, pOem)) {
        LONG rmin = nMin % 1000;
        ShowRangeWarning(hDlg, pDlg->nRowInch, nMin / 1000, rmin < 0 ? -rmin : rmin, nMax / 1000, nMax % 1000);
    } else
        ShowRangeWarning(hDlg, pDlg->nRowMM, nMin / 10, nMax / 10, 0, 0);
}

BOOL StoreAllShiftFields(HWND hDlg, PAGECTX *pCtx, const SHIFTDLG *pDlg)
{
    for (int i = 0; i < pDlg->nFields; i++) {
        const SHIFTFIELD *f = &pDlg->pFields[i];
        if (StoreShiftEditValue(hDlg, pCtx, pDlg, f, FALSE))
            continue;
        const OEMDEV *pOem = GetPageOEMDev(pCtx);
        LONG mn, mx;
        GetShiftRange(f, GetShiftUnit(pDlg, pOem), &mn, &mx);
        ShowShiftRangeMessage(hDlg, pOem, pDlg, mn, mx);
        FocusDlgItem(hDlg, f->nEditId);
        return FALSE;
    }
    return TRUE;
}

const SHIFTFIELD *FindShiftField(const SHIFTDLG *pDlg, LONG nCtrlId)
{
    for (int i = 0; i < pDlg->nFields; i++)
        if (pDlg->pFields[i].nEditId == nCtrlId || pDlg->pFields[i].nSpinId == nCtrlId)
            return &pDlg->pFields[i];
    return NULL;
}

BOOL *ShiftSpinFlag(PAGECTX *pCtx)
{
    const void *key = pCtx ? (const void *)GetPageWork(pCtx) : NULL;
    return key ? &g_spinFlags[key] : NULL;
}

void ForgetShiftSpinFlag(PAGECTX *pCtx)
{
    if (pCtx)
        g_spinFlags.erase(GetPageWork(pCtx));
}

INT_PTR RunShiftDlgProc(const PAGEDEF *pDef, const SHIFTDLG *pDlg, HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_NOTIFY && lParam && ((const NMHDR *)lParam)->code == UDN_DELTAPOS) {
        PAGECTX *pCtx = GetStoredPageCtx(hDlg);
        if (pCtx)
            return OnShiftSpinDelta(hDlg, pCtx, pDlg, (const NMUPDOWN *)lParam);
    }
    if (uMsg == WM_DESTROY)
        ForgetShiftSpinFlag(GetStoredPageCtx(hDlg));
    return RunPageProc(pDef, hDlg, uMsg, wParam, lParam);
}

BOOL OnOneShiftFieldCommand(HWND hDlg, PAGECTX *pCtx, const PAGEDEF *pDef, const SHIFTDLG *pDlg, LONG nDefaultId,
                            void (*pfnDefault)(HWND hDlg, PAGECTX *pCtx), WPARAM wParam)
{
    LONG id = LOWORD(wParam);
    UINT code = HIWORD(wParam);
    if (id == pDlg->pFields[0].nEditId && code == EN_UPDATE) {
        OnShiftEditUpdate(hDlg, pCtx, pDlg, &pDlg->pFields[0]);
        return TRUE;
    }
    if (id == nDefaultId && code == BN_CLICKED) {
        pfnDefault(hDlg, pCtx);
        RefreshPage(hDlg, pDef, pCtx);
        return TRUE;
    }
    return FALSE;
}
