// What the dialogs opened from the Per Page Setting dialog share: their
// procedure frame, the list and entry that dialog published, the up-down
// step of their number fields and the tab paper limits.
#include "perpage/perpagedlg.h"
#include "stores/perpagelist.h"
#include "pageframe/pageskel.h"
#include "ui/dlgstate.h"
#include "pdmodule.h"
#include <string.h>

namespace {

// On the dialog: an edit's text came from its up-down.
struct SpinFlag {
    BOOL b;
};

} // namespace

INT_PTR RunPerPageSubDlg(const PAGEDEF *pDef, HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam,
                         void (*pfnCancel)(HWND hDlg, PAGECTX *pCtx))
{
    // An up-down's step is taken by the per-page family's own rule (the
    // edit's change then knows it came from the arrows).
    if (uMsg == WM_NOTIFY && lParam && ((const NMHDR *)lParam)->code == UDN_DELTAPOS) {
        if (PAGECTX *pCtx = GetStoredPageCtx(hDlg)) {
            SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, HandleUpDownDeltaPos(hDlg, pCtx, (const NMUPDOWN *)lParam));
            return TRUE;
        }
    }
    // Cancel: the dialog's own work, then the engine's (the record as the
    // dialog opened with it).
    if (uMsg == WM_COMMAND && wParam == IDCANCEL && pfnCancel)
        if (PAGECTX *pCtx = GetStoredPageCtx(hDlg))
            pfnCancel(hDlg, pCtx);
    return RunPageProc(pDef, hDlg, uMsg, wParam, lParam);
}

PERPAGELIST *GetPublishedPerPageList(PAGECTX *pCtx)
{
    SHEETWORK *w = GetPageWork(pCtx);
    if (!w || w->nPerPageEditIndex < 0 || w->nPerPageEditIndex >= PERPAGE_LISTS)
        return nullptr;
    return (PERPAGELIST *)w->pPerPageEdit[w->nPerPageEditIndex];
}

PERPAGEENTRY *GetCurrentPerPageEntry(PAGECTX *pCtx)
{
    PERPAGELIST *l = GetPublishedPerPageList(pCtx);
    SHEETWORK *w = GetPageWork(pCtx);
    if (!l || !w || !l->pEntries || !l->nCount)
        return nullptr;
    for (DWORD i = 0; i < l->nCount; i++) {
        if (PerPageEntryAt(l, i)->nIndex == w->nPerPageSelRow)
            return PerPageEntryAt(l, i);
    }
    return PerPageEntryAt(l, 0);
}

LONG GetTabPaperMaxGap(PAGECTX *pCtx)
{
    PERPAGELIST *l = GetPublishedPerPageList(pCtx);
    if (!l)
        return 20;
    TABPAPER t;
    memcpy(&t, l->TabPaper, sizeof t);
    return TabPaperMaxGap(&t);
}

BOOL TakePerPageSpinFlag(HWND hDlg)
{
    SpinFlag *f = GetDlgState<SpinFlag>(hDlg);
    BOOL b = f && f->b;
    if (f)
        f->b = FALSE;
    return b;
}

void ClearPerPageSpinFlag(HWND hDlg)
{
    if (SpinFlag *f = GetDlgState<SpinFlag>(hDlg))
        f->b = FALSE;
}

BOOL HandleUpDownDeltaPos(HWND hDlg, PAGECTX *, const NMUPDOWN *pNm)
{
    HWND ud = pNm->hdr.hwndFrom;
    HWND buddy = (HWND)SendMessageW(ud, UDM_GETBUDDY, 0, 0);
    if (!buddy)
        return TRUE;
    int lo = 0, hi = 0;
    SendMessageW(ud, UDM_GETRANGE32, (WPARAM)&lo, (LPARAM)&hi);
    if (lo > hi) {
        int t = lo;
        lo = hi;
        hi = t;
    }
    long long pos = (long long)pNm->iPos + pNm->iDelta;
    if (pos < lo)
        pos = lo;
    if (pos > hi)
        pos = hi;
    WCHAR text[16];
    wsprintfW(text, WSTR("%d"), (int)pos);
    SpinFlag *flag = GetDlgState<SpinFlag>(hDlg);
    if (!flag)
        flag = NewDlgState<SpinFlag>(hDlg);
    if (flag)
        flag->b = TRUE;
    SendMessageW(ud, UDM_SETPOS32, 0, (LPARAM)pos);
    SetWindowTextW(buddy, text);
    return TRUE;
}

LONG PerPageTextValue(LPCWSTR pszText)
{
    long long v = 0;
    BOOL minus = pszText && pszText[0] == '-';
    for (const WCHAR *p = pszText ? pszText + (minus ? 1 : 0) : nullptr; p && *p >= '0' && *p <= '9'; p++)
        if (v < 0x80000000LL)
            v = v * 10 + (*p - '0');
    v = minus ? -v : v;
    return v > 0x7FFFFFFFLL ? 0x7FFFFFFF : v < -0x7FFFFFFFLL ? -0x7FFFFFFF : (LONG)v;
}

void SetPerPageSpinPos(HWND hSpin, LONG nPos)
{
    // The up-down writes its buddy's text when its position changes, and
    // the buddy's change handler comes back here: only a new position is
    // set, and only one within the range (a value outside it would be
    // written back cut to the range while the user is still typing).
    int lo = 0, hi = 0;
    SendMessageW(hSpin, UDM_GETRANGE32, (WPARAM)&lo, (LPARAM)&hi);
    if (nPos < (lo < hi ? lo : hi) || nPos > (lo < hi ? hi : lo))
        return;
    if ((LONG)SendMessageW(hSpin, UDM_GETPOS32, 0, 0) != nPos)
        SendMessageW(hSpin, UDM_SETPOS32, 0, (LPARAM)nPos);
}
