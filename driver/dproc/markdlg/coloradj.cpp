/*
 * Runs a modal dialog that edits three signed-byte settings of the page's private record, each
 * through a slider, an edit box and a spin control. WM_INITDIALOG stores the page context in the
 * window, and the later handlers fetch the record through it. Typing, slider moves and
 * programmatic updates all pass through the edit box, whose change notification makes StoreEdit
 * validate the text, write the live record and move the slider. Because edits reach the record at
 * once, opening takes a snapshot, Cancel copies it back, and OK checks the shown groups again
 * before closing.
 */
#include "markdlg/coloradj.h"
#include "pageframe/dispstr.h"
#include "pageframe/hints.h"
#include "model/constrcheck.h"
#include "model/helpers.h"
#include "model/uimodel.h"
#include "pdmodule.h"
#include "res/pdresid.h"
#include <commctrl.h>
#include <initializer_list>
#include <stdio.h>
#include <string.h>

namespace {

const LONG kTemplate = IDD_COLORADJUSTMENT_197;

/* The controls of a group in the order that pairs them across groups. */
enum { CAPTION, SLIDER, LOW, HIGH, ZERO, EDIT, SPIN, PERCENT, GROUP_CTRLS };

// Offsets instead of pointers let one loop serve all three groups: Field and Range add them to
// whichever record or feature set is current.
struct Group {
    size_t nField; /* signed byte of the private record */
    int ids[GROUP_CTRLS];
    size_t nMax, nMin; /* the range in the feature set */
    int nMsgRow;
    DWORD dwHelp;
};

// Row order must match the enum below, and Layout also relies on it: each group can take the place
// of the row before it.
const Group kGroups[3] = {
    {offsetof(OEMDEV, nMonoDensity), {2357, 2363, 2358, 2359, 2362, 2360, 2361, 2366},
     offsetof(FEATURESET, nDensityMax), offsetof(FEATURESET, nDensityMin), 79, 6201},
    {offsetof(OEMDEV, nMonoBrightness), {1452, 1733, 1456, 1457, 2364, 1453, 1454, 1455},
     offsetof(FEATURESET, nBrightnessMax), offsetof(FEATURESET, nBrightnessMin), 80, 6200},
    {offsetof(OEMDEV, nMonoContrast), {1458, 1734, 1462, 1463, 2365, 1459, 1460, 1461},
     offsetof(FEATURESET, nContrastMax), offsetof(FEATURESET, nContrastMin), 81, 6210},
};
enum { DENSITY, BRIGHTNESS, CONTRAST };

const DWORD kHelp[] = {
    2357, 6201, 2363, 6201, 2358, 6201, 2359, 6201, 2362, 6201, 2360, 6201, 2361, 6201, 2366, 6201,
    1452, 6200, 1733, 6200, 1456, 6200, 1457, 6200, 2364, 6200, 1453, 6200, 1454, 6200, 1455, 6200,
    1458, 6210, 1734, 6210, 1462, 6210, 1463, 6210, 2365, 6210, 1459, 6210, 1460, 6210, 1461, 6210,
    IDC_SEPARATOR, (DWORD)-1, IDC_DEFAULT, 9510, 0, 0};

PAGECTX *Ctx(HWND hDlg)
{
    // Null until OnInit has stored the context, so callers test the result before using it.
    return (PAGECTX *)GetWindowLongPtrW(hDlg, DWLP_USER);
}

LONG AdjustType()
{
    const FEATURESET *pfs = PdModule()->Model.pFeatureSet;
    return pfs ? pfs->caps.nDlg_ColorAdjustType : 1;
}

// Type 2 shows density alone, type 1 brightness and contrast, and other values all three. With no
// feature set AdjustType gives 1, so density is hidden.
bool Shown(int g)
{
    LONG t = AdjustType();
    if (t == 2)
        return g == DENSITY;
    if (t == 1)
        return g != DENSITY;
    return true;
}

void Range(int g, LONG *pMin, LONG *pMax)
{
    const FEATURESET *pfs = PdModule()->Model.pFeatureSet;
    *pMin = *pMax = 0;
    // Without a feature set the range stays 0 to 0, and StoreEdit then accepts nothing but zero.
    if (!pfs)
        return;
    memcpy(pMax, (const BYTE *)pfs + kGroups[g].nMax, sizeof(LONG));
    memcpy(pMin, (const BYTE *)pfs + kGroups[g].nMin, sizeof(LONG));
}

CHAR *Field(OEMDEV *pOem, int g)
{
    return (CHAR *)pOem + kGroups[g].nField;
}

/* A signed decimal: an optional leading minus, then at least one digit. */
BOOL ReadSigned(const WCHAR *p, LONG *pValue)
{
    bool neg = *p == u'-';
    if (neg)
        p++;
    // Refuses empty text and a lone minus, which is what the edit holds while a negative number is
    // being typed.
    if (!*p)
        return FALSE;
    LONG v = 0;
    for (; *p; p++) {
        // The size test runs before the multiplication, so v is at most 100000 here and the result
        // at most 1000009, which fits a LONG. For "-12", v goes 1, then 12, and is negated at the
        // end.
        if (*p < u'0' || *p > u'9' || v > 100000)
            return FALSE;
        v = v * 10 + (*p - u'0');
    }
    *pValue = neg ? -v : v;
    return TRUE;
}

void SetNumber(HWND hDlg, int id, const char *fmt, LONG v)
{
    char a[24];
    snprintf(a, sizeof a, fmt, (long)v);
    WCHAR w[24] = {};
    // Stopping at 23 leaves the last element at its initial zero, so the text is always
    // terminated.
    for (int i = 0; a[i] && i < 23; i++)
        w[i] = (WCHAR)a[i];
    SetDlgItemTextW(hDlg, id, w);
}

/* The edit of group g read into its field when it holds a number of the
 * range; FALSE otherwise (nothing stored). */
BOOL StoreEdit(HWND hDlg, int g, BOOL bFilter)
{
    PAGECTX *pCtx = Ctx(hDlg);
    OEMDEV *pOem = pCtx ? GetPageOEMDev(pCtx) : NULL;
    if (!pOem)
        return FALSE;
    WCHAR text[64] = {};
    GetDlgItemTextW(hDlg, kGroups[g].ids[EDIT], text, 64);
    if (bFilter) {
        // Written back only when the cut changes the text: writing it is a
        // change of its own.
        WCHAR cut[64];
        memcpy(cut, text, sizeof cut);
        size_t before = (size_t)lstrlenW(cut);
        if ((size_t)CutNumericText(cut, TRUE, FALSE) != before)
            FilterNumericEditText(hDlg, kGroups[g].ids[EDIT], text, TRUE, FALSE);
    }
    LONG v, lo, hi;
    Range(g, &lo, &hi);
    // The order matters: v is set only if ReadSigned succeeds. With a range of -5 to 5, typing 7
    // leaves the earlier value in the record while the edit shows 7, which is why OK has to check
    // again.
    if (!ReadSigned(text, &v) || v < lo || v > hi)
        return FALSE;
    *Field(pOem, g) = (CHAR)v;
    // TBM_SETPOS sends no WM_HSCROLL, so moving the slider from here does not loop back through
    // OnHScroll.
    SendDlgItemMessageW(hDlg, kGroups[g].ids[SLIDER], TBM_SETPOS, TRUE, v);
    return TRUE;
}

void ShowValues(HWND hDlg, const OEMDEV *pOem)
{
    // Setting an edit's text raises EN_CHANGE, which re-enters StoreEdit and may write the live
    // record. Reading from a copy keeps the values to show unaffected. That same notification is
    // what positions the slider, as nothing here does so directly.
    OEMDEV copy;
    memcpy(&copy, pOem, sizeof copy);
    for (int g = 0; g < 3; g++) {
        LONG v = *Field(&copy, g);
        SendDlgItemMessageW(hDlg, kGroups[g].ids[SPIN], UDM_SETPOS32, 0, v);
        SetNumber(hDlg, kGroups[g].ids[EDIT], "%ld", v);
    }
}

// Runs after DoConstraints in both callers, so the disabling here comes last. On a sheet that
// can't be edited it greys the group controls but leaves OK, Cancel and Default alone.
void FinalStep(HWND hDlg, PAGECTX *pCtx)
{
    ShowDlgItem(hDlg, kGroups[DENSITY].ids[PERCENT], FALSE);
    if (IsDocSheetEditable(pCtx))
        return;
    for (const Group &g : kGroups)
        for (int id : g.ids) {
            HWND h = GetDlgItem(hDlg, id);
            if (h)
                EnableWindow(h, FALSE);
        }
}

void MoveTo(HWND hDlg, int id, LONG x, LONG y)
{
    RECT rc;
    if (GetDlgItemRect(hDlg, id, &rc))
        SetWindowPos(GetDlgItem(hDlg, id), NULL, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Layout(HWND hDlg)
{
    RECT rcOk, rcClient, rcSep, rcZero;
    if (!GetDlgItemRect(hDlg, IDOK, &rcOk) || !GetClientRect(hDlg, &rcClient) ||
        !GetDlgItemRect(hDlg, IDC_SEPARATOR, &rcSep) || !GetDlgItemRect(hDlg, kGroups[CONTRAST].ids[ZERO], &rcZero))
        return;
    // Both distances are measured before anything moves, since the contrast controls used for the
    // gap may be shifted below.
    LONG margin = rcClient.bottom - rcOk.bottom;
    LONG gap = rcSep.top - rcZero.bottom;
    if (AdjustType() == 1) {
        // Contrast where brightness was, brightness where density was.
        for (int g = CONTRAST; g > DENSITY; g--)
            for (int k = 0; k < GROUP_CTRLS; k++) {
                RECT own, to;
                if (!GetDlgItemRect(hDlg, kGroups[g].ids[k], &own) ||
                    !GetDlgItemRect(hDlg, kGroups[g - 1].ids[k], &to))
                    continue;
                // The zero label keeps its own horizontal position and takes just the new row's
                // height. Contrast must move first, while brightness still marks its original
                // place; the other way round, contrast would land on density's row.
                MoveTo(hDlg, kGroups[g].ids[k], k == ZERO ? own.left : to.left, to.top);
            }
    }
    int last = Shown(CONTRAST) ? CONTRAST : Shown(BRIGHTNESS) ? BRIGHTNESS : DENSITY;
    RECT rcLast;
    if (!GetDlgItemRect(hDlg, kGroups[last].ids[ZERO], &rcLast))
        return;
    // The space freed below the last shown group. With the separator at 200, a gap of 10 and the
    // last label now ending at 130, dy is 60. When contrast has not moved, dy is 0 and the buttons
    // stay put.
    LONG dy = rcSep.top - gap - rcLast.bottom;
    if (dy > 0) {
        for (int id : {IDC_SEPARATOR, IDOK, IDCANCEL, IDC_HELPBUTTON, IDC_DEFAULT}) {
            RECT rc;
            if (GetDlgItemRect(hDlg, id, &rc))
                MoveTo(hDlg, id, rc.left, rc.top - dy);
        }
    }
    // Read again because OK may just have moved up.
    if (!GetDlgItemRect(hDlg, IDOK, &rcOk))
        return;
    RECT rcWnd;
    GetWindowRect(hDlg, &rcWnd);
    LONG want = rcOk.bottom + margin;
    // Changing the outer height by the difference in client height preserves the caption and
    // borders: if the client area needs 240 instead of 300, the window shrinks by 60.
    LONG h = (rcWnd.bottom - rcWnd.top) + (want - rcClient.bottom);
    SetWindowPos(hDlg, NULL, 0, 0, rcWnd.right - rcWnd.left, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL OnInit(HWND hDlg, PAGECTX *pCtx)
{
    // Comes first because filling the edits later sends EN_CHANGE to handlers that need this
    // pointer.
    SetWindowLongPtrW(hDlg, DWLP_USER, (LONG_PTR)pCtx);
    // The constraint check finds the dialog's rules by the window's id.
    SetWindowLongPtrW(hDlg, GWLP_ID, kTemplate);
    // The snapshot that Cancel restores, taken before any control can write to the record.
    OEMDEV *pOem = GetPageOEMDev(pCtx), *pSaved = GetPageSavedOEMDev(pCtx);
    if (pOem && pSaved)
        memcpy(pSaved, pOem, sizeof *pSaved);
    PDUIMODEL *pUi = PdModule()->pUi;
    if (pUi) {
        ReplaceDlgDispStringCmnItem(hDlg, pUi->pCtrlText[CTRLTEXT_COMMON]);
        ReplaceDlgDispString(hDlg, pUi->pCtrlText[CTRLTEXT_COLORADJUST_T1]);
    }
    DispHintControl(hDlg, pCtx, kTemplate);
    Layout(hDlg);
    for (int g = 0; g < 3; g++)
        if (!Shown(g))
            for (int id : kGroups[g].ids)
                ShowDlgItem(hDlg, id, FALSE);
    // Ranges must be in place before ShowValues, since the spin and slider pull a position outside
    // their range to the nearest limit. Hidden groups are set up too.
    for (int g = 0; g < 3; g++) {
        LONG lo, hi;
        Range(g, &lo, &hi);
        const int *ids = kGroups[g].ids;
        SendDlgItemMessageW(hDlg, ids[EDIT], EM_LIMITTEXT, (WPARAM)GetMaxDigits(lo, hi), 0);
        SendDlgItemMessageW(hDlg, ids[SPIN], UDM_SETRANGE32, (WPARAM)lo, (LPARAM)hi);
        SendDlgItemMessageW(hDlg, ids[SLIDER], TBM_SETRANGEMIN, FALSE, lo);
        SendDlgItemMessageW(hDlg, ids[SLIDER], TBM_SETRANGEMAX, TRUE, hi);
        SendDlgItemMessageW(hDlg, ids[SLIDER], TBM_SETTICFREQ, 1, 0);
        SendDlgItemMessageW(hDlg, ids[SLIDER], TBM_SETPAGESIZE, 0, 1);
        SendDlgItemMessageW(hDlg, ids[SLIDER], TBM_SETLINESIZE, 0, 1);
        SetNumber(hDlg, ids[LOW], "%ld", lo);
        SetNumber(hDlg, ids[HIGH], "+%ld", hi);
        // A single entry, effective from second 0 with step 1, keeps the spin from speeding up
        // while an arrow is held.
        UDACCEL accel = {0, 1};
        SendDlgItemMessageW(hDlg, ids[SPIN], UDM_SETACCEL, 1, (LPARAM)&accel);
    }
    if (pOem)
        ShowValues(hDlg, pOem);
    DoConstraints(0, hDlg, NULL, 0, -1);
    FinalStep(hDlg, pCtx);
    return FALSE;
}

/* Every group the dialog shows is checked, density included when shown
 * beside the other two: a value the person sees is never left unchecked. */
BOOL CheckOnOk(HWND hDlg)
{
    for (int g = 0; g < 3; g++) {
        // StoreEdit also writes the value, so a group that passes is stored again. Filtering is
        // off, which leaves the text as typed for the person to correct.
        if (!Shown(g) || StoreEdit(hDlg, g, FALSE))
            continue;
        LONG lo, hi;
        Range(g, &lo, &hi);
        MyMessageBox(hDlg, 1, 2, kGroups[g].nMsgRow, MB_ICONWARNING, (DWORD)lo, (DWORD)hi);
        // WM_NEXTDLGCTL, unlike a bare SetFocus, also keeps the default button's state right and
        // selects the edit's text.
        SendMessageW(hDlg, WM_NEXTDLGCTL, (WPARAM)GetDlgItem(hDlg, kGroups[g].ids[EDIT]), TRUE);
        return FALSE;
    }
    return TRUE;
}

BOOL OnCommand(HWND hDlg, WPARAM wParam)
{
    PAGECTX *pCtx = Ctx(hDlg);
    OEMDEV *pOem = pCtx ? GetPageOEMDev(pCtx) : NULL;
    if (!pOem)
        return FALSE;
    int id = LOWORD(wParam);
    UINT code = HIWORD(wParam);
    if (code == EN_CHANGE) {
        for (int g = 0; g < 3; g++)
            if (id == kGroups[g].ids[EDIT]) {
                StoreEdit(hDlg, g, TRUE);
                return TRUE;
            }
        return FALSE;
    }
    if (code != BN_CLICKED)
        return FALSE;
    switch (id) {
    case IDOK:
        if (CheckOnOk(hDlg))
            EndDialog(hDlg, 1);
        return TRUE;
    case IDCANCEL: {
        // Restores the whole record, so changes made outside the three fields while the dialog was
        // open are undone as well.
        const OEMDEV *pSaved = GetPageSavedOEMDev(pCtx);
        if (pSaved)
            memcpy(pOem, pSaved, sizeof *pOem);
        EndDialog(hDlg, 2);
        return TRUE;
    }
    case IDC_HELPBUTTON:
        ShowDrvHelp(hDlg, HELP_CONTEXT, 6152);
        return TRUE;
    case IDC_DEFAULT: {
        FocusDlgItem(hDlg, IDC_DEFAULT);
        OEMDEV *pDef = GetDefaultOEMDev(pCtx);
        bool changed = false;
        // Copies the three fields alone, hidden groups included. Without a default record the loop
        // does not run and the current values are simply shown again.
        for (int g = 0; pDef && g < 3; g++)
            if (*Field(pOem, g) != *Field(pDef, g)) {
                *Field(pOem, g) = *Field(pDef, g);
                changed = true;
            }
        // Needed even when nothing changed: an edit may hold rejected text that never reached the
        // record, and this replaces it.
        ShowValues(hDlg, pOem);
        if (changed) {
            DoConstraints(0, hDlg, NULL, 0, -1);
            DispHintControl(hDlg, pCtx, kTemplate);
        }
        FinalStep(hDlg, pCtx);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

void OnHScroll(HWND hDlg, HWND hSlider)
{
    for (int g = 0; g < 3; g++)
        if (hSlider && hSlider == GetDlgItem(hDlg, kGroups[g].ids[SLIDER])) {
            LONG pos = (LONG)SendMessageW(hSlider, TBM_GETPOS, 0, 0);
            SendDlgItemMessageW(hDlg, kGroups[g].ids[SPIN], UDM_SETPOS32, 0, pos);
            // StoreEdit reads the edit's text, not pos, so this relies on the spin having written
            // its new position into the edit.
            StoreEdit(hDlg, g, TRUE);
            return;
        }
}

} // namespace

INT_PTR CALLBACK ColorAdjustDlgProc_T1(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    PDUIMODEL *pUi = PdModule()->pUi;
    // The hook sees each message first, WM_INITDIALOG included. If it handles that one, OnInit
    // does not run and no context is stored here, a case the handlers below guard against.
    if (pUi && pUi->DDProc.DDProc_DlgProc) {
        BOOL handled = FALSE;
        INT_PTR r = pUi->DDProc.DDProc_DlgProc((UINT)kTemplate, hDlg, uMsg, wParam, lParam, &handled);
        if (handled)
            return r;
    }
    switch (uMsg) {
    case WM_INITDIALOG:
        return OnInit(hDlg, (PAGECTX *)lParam);
    case WM_COMMAND:
        return OnCommand(hDlg, wParam);
    case WM_HSCROLL:
        if (!Ctx(hDlg))
            return FALSE;
        OnHScroll(hDlg, (HWND)lParam);
        return TRUE;
    case WM_HELP: {
        const HELPINFO *hi = (const HELPINFO *)lParam;
        if (hi)
            ShowDrvHelp((HWND)hi->hItemHandle, HELP_WM_HELP, (ULONG_PTR)kHelp);
        return TRUE;
    }
    case WM_CONTEXTMENU:
        ShowDrvHelp((HWND)wParam, HELP_CONTEXTMENU, (ULONG_PTR)kHelp);
        return TRUE;
    default:
        return FALSE;
    }
}

INT_PTR OpenColorAdjustDlg(HWND hPage, PAGECTX *pCtx)
{
    PDUIMODEL *pUi = PdModule()->pUi;
    // The dialog template is loaded from the UI model's resource module, so without a model the
    // call fails with -1.
    if (!pUi)
        return -1;
    return MyDialogBox(pUi->hDlgRes, hPage, kTemplate, ColorAdjustDlgProc_T1, (LPARAM)pCtx);
}
