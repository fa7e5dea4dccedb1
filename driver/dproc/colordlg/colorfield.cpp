/*
 * Carries the number field shared by several dialogs: SetupAdjField sets its limits,
 * ShowAdjFieldValue writes a number and ReadAdjField reads it back from the edit. AdjSliderMoved
 * feeds a slider's position into the same path through the up-down. No state is kept here; the
 * controls hold the number and the caller passes the range each time.
 */
#include "colordlg/colorfield.h"
#include "pageframe/dispstr.h"
#include "model/helpers.h"
#include "pageframe/uihelpers.h"
#include "model/uimodel.h"
#include "pdmodule.h"
#include "ui/sliderticks.h"
#include <commctrl.h>
#include <stdio.h>
#include <string.h>

void SetupAdjField(HWND hDlg, const ADJFIELD &f, LONG nMin, LONG nMax)
{
    // The limit holds for typing only; text set by the program may be longer.
    SendDlgItemMessageW(hDlg, f.nEdit, EM_LIMITTEXT, (WPARAM)GetMaxDigits(nMin, nMax), 0);
    SendDlgItemMessageW(hDlg, f.nSpin, UDM_SETRANGE32, (WPARAM)nMin, (LPARAM)nMax);
    SendDlgItemMessageW(hDlg, f.nSlider, TBM_SETRANGEMIN, FALSE, nMin);
    SendDlgItemMessageW(hDlg, f.nSlider, TBM_SETRANGEMAX, TRUE, nMax);
    SendDlgItemMessageW(hDlg, f.nSlider, TBM_SETTICFREQ, (WPARAM)TickStep(nMin, nMax), 0);
    SendDlgItemMessageW(hDlg, f.nSlider, TBM_SETPAGESIZE, 0, 1);
    SendDlgItemMessageW(hDlg, f.nSlider, TBM_SETLINESIZE, 0, 1);
    SetDlgItemNumber(hDlg, f.nLow, "%ld", nMin);
    SetDlgItemNumber(hDlg, f.nHigh, "+%ld", nMax);
    // One step size from second 0 on, so a held arrow does not speed up.
    UDACCEL accel = {0, 1};
    SendDlgItemMessageW(hDlg, f.nSpin, UDM_SETACCEL, 1, (LPARAM)&accel);
}

void ShowAdjFieldValue(HWND hDlg, const ADJFIELD &f, LONG nValue)
{
    // The up-down clamps to its range, while the edit then gets nValue as it is.
    SendDlgItemMessageW(hDlg, f.nSpin, UDM_SETPOS32, 0, nValue);
    SetDlgItemNumber(hDlg, f.nEdit, "%ld", nValue);
}

BOOL ReadAdjField(HWND hDlg, const ADJFIELD &f, BOOL bFilter, LONG nMin, LONG nMax, LONG *pValue)
{
    WCHAR text[64] = {};
    GetDlgItemTextW(hDlg, f.nEdit, text, 64);
    if (bFilter)
        FilterEditNumber(hDlg, f.nEdit, text, TRUE);
    LONG v;
    if (!ReadSignedDecimal(text, &v) || v < nMin || v > nMax)
        return FALSE;
    *pValue = v;
    return TRUE;
}

BOOL AdjSliderMoved(HWND hDlg, const ADJFIELD &f, HWND hSlider)
{
    if (!hSlider || hSlider != GetDlgItem(hDlg, f.nSlider))
        return FALSE;
    LONG pos = (LONG)SendMessageW(hSlider, TBM_GETPOS, 0, 0);
    SendDlgItemMessageW(hDlg, f.nSpin, UDM_SETPOS32, 0, pos);
    return TRUE;
}

BOOL ReadSignedDecimal(const WCHAR *p, LONG *pValue)
{
    bool neg = *p == u'-';
    if (neg)
        p++;
    if (!*p)
        return FALSE;
    LONG v = 0;
    for (; *p; p++) {
        // Testing before the multiplication prevents overflow: 100000 may take one more digit,
        // giving at most 1000009, and a further digit is refused.
        if (*p < u'0' || *p > u'9' || v > 100000)
            return FALSE;
        v = v * 10 + (*p - u'0');
    }
    *pValue = neg ? -v : v;
    return TRUE;
}

void SetDlgItemNumber(HWND hDlg, int nCtrlId, const char *pszFormat, LONG nValue)
{
    char a[24];
    snprintf(a, sizeof a, pszFormat, (long)nValue);
    // At most 23 characters are widened, which leaves the closing zero.
    WCHAR w[24] = {};
    for (int i = 0; a[i] && i < 23; i++)
        w[i] = (WCHAR)a[i];
    SetDlgItemTextW(hDlg, nCtrlId, w);
}

void FilterEditNumber(HWND hDlg, int nCtrlId, WCHAR *pszText, BOOL bAllowMinus)
{
    WCHAR cut[64];
    // Copies the full 64 characters, so pszText must point to a buffer of at least that size.
    memcpy(cut, pszText, sizeof cut);
    cut[63] = 0;
    size_t before = (size_t)lstrlenW(cut);
    // "12x" shrinks from 3 characters to 2 and is written back; the EN_CHANGE this raises finds
    // nothing more to cut.
    if ((size_t)CutNumericText(cut, bAllowMinus, FALSE) != before)
        FilterNumericEditText(hDlg, nCtrlId, pszText, bAllowMinus, FALSE);
}

void DisableDlgItems(HWND hDlg, const int *pIds, size_t n)
{
    if (!hDlg)
        return;
    for (size_t i = 0; i < n; i++) {
        HWND h = GetDlgItem(hDlg, pIds[i]);
        if (h)
            EnableWindow(h, FALSE);
    }
}

INT_PTR OpenMarkDialog(HWND hOwner, LONG nTemplate, DLGPROC pfnProc, PAGECTX *pCtx)
{
    PDUIMODEL *pUi = PdModule()->pUi;
    if (!pUi)
        return -1;
    return MyPageDialogBox(pUi->hDlgRes, hOwner, nTemplate, pfnProc, pCtx);
}
