// Helpers of PDDEVDEP's own dialogs.
#include "devdlg.h"
#include "pdmodule.h"
#include "pdtext.h"
#include "feature/featureset.h"
#include "ui/hostsheet.h"
#include "ui/rowpaint.h"
#include "ui/dlgstate.h"
#include "system/sysquery.h"
#include <htmlhelp.h>
#include <stdio.h>
#include <string.h>

namespace {

// A list view subclassed for full-width repaints keeps its previous
// procedure on its own window.
struct RepaintSlot {
    // Kept until WM_NCDESTROY, since FullWidthRepaintProc passes every message of the list on to
    // it.
    WNDPROC pfnOld;
};

// NULL stands for a window without a slot, so callers can tell a list not yet subclassed from one
// that is.
WNDPROC OldProcOf(HWND h)
{
    const RepaintSlot *s = GetDlgState<RepaintSlot>(h);
    return s ? s->pfnOld : NULL;
}

}  // namespace

BOOL IsDevDlgEditable(const PAGECTX *pCtx)
{
    // Without a context or a sheet state behind lParam there is no permission to read, and the
    // dialog counts as editable.
    if (!pCtx || !pCtx->lParam)
        return TRUE;
    const SHEETSTATE *s = (const SHEETSTATE *)pCtx->lParam;
    if (s->byLayout == 0)
        return s->bEditable != 0;
    return !(GetHostSheetFlags(pCtx) & HOSTFLAG_DOC_NOPERMISSION);
}

void DisableReadOnlyDlgItems(HWND hDlg, const int *pIds)
{
    for (; pIds && *pIds > 0; pIds++)
        if (HWND h = GetDlgItem(hDlg, *pIds))
            EnableWindow(h, FALSE);
}

LRESULT CALLBACK FullWidthRepaintProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // Fetched before the message is looked at: the WM_NCDESTROY branch deletes the slot it comes
    // from, while the last line still has to forward the message.
    WNDPROC old = OldProcOf(hWnd);
    // The region has to grow before the list's own procedure runs, because painting uses up the
    // update region.
    if (uMsg == WM_PAINT)
        WidenUpdateToRows(hWnd);
    if (uMsg == WM_NCDESTROY) {
        DeleteDlgState<RepaintSlot>(hWnd);
        if (old)
            SetWindowLongPtrW(hWnd, GWLP_WNDPROC, (LONG_PTR)old);
    }
    return old ? CallWindowProcW(old, hWnd, uMsg, wParam, lParam) : DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

WNDPROC SubclassFullWidthRepaint(HWND hList)
{
    if (!hList)
        return NULL;
    // A second call must not store FullWidthRepaintProc as its own predecessor, which would make
    // it call itself without end.
    if (WNDPROC old = OldProcOf(hList))
        return old;
    RepaintSlot *s = NewDlgState<RepaintSlot>(hList);
    if (!s)
        return NULL;
    // The slot is filled before the procedure is swapped, so the first message that reaches
    // FullWidthRepaintProc already finds where to forward.
    s->pfnOld = (WNDPROC)GetWindowLongPtrW(hList, GWLP_WNDPROC);
    SetWindowLongPtrW(hList, GWLP_WNDPROC, (LONG_PTR)FullWidthRepaintProc);
    return s->pfnOld;
}

void FormatProfileDispName(const PROFINFO *pProf, LPWSTR pszOut, int cchOut)
{
    if (!pszOut || cchOut <= 0)
        return;
    pszOut[0] = 0;
    if (!pProf)
        return;
    WCHAR name[41], down[41], where[49] = {};
    memcpy(name, pProf->szProfileName, sizeof name);
    memcpy(down, pProf->szDownloadName, sizeof down);
    // A field that uses all its 41 characters is ended here, so the joining loop below stops.
    name[40] = down[40] = 0;
    DWORD type = pProf->dwSrcType;
    const PFEATURESET fs = PdModule()->Model.pFeatureSet;
    if (fs && fs->pProfLocation)
        for (const OPTROW272 *r = fs->pProfLocation; r->szKeyword[0]; r++)
            if ((DWORD)r->nId == type) {
                memcpy(where, r->szName, sizeof r->szName);
                where[48] = 0;
                break;
            }
    // Pieces joined by hand: the output is cut, never overrun.
    const WCHAR *parts[5];
    // With download name "A", profile name "B" and location "HDD" the pieces give "A (B) HDD";
    // without a profile name they give "A HDD". The location is not in parts but is taken as piece
    // number n by the loop.
    int n = 0;
    parts[n++] = down;
    if (name[0]) {
        parts[n++] = WSTR(" (");
        parts[n++] = name;
        parts[n++] = WSTR(") ");
    } else {
        parts[n++] = WSTR(" ");
    }
    int len = 0;
    for (int i = 0; i <= n; i++) {
        // One character is kept back for the terminator: with cchOut 4, "A (B) HDD" ends as "A (".
        const WCHAR *p = i < n ? parts[i] : where;
        for (; *p && len < cchOut - 1; p++)
            pszOut[len++] = *p;
    }
    pszOut[len] = 0;
}

ULONG_PTR DevShowDrvHelp(HWND hWnd, UINT uCommand, ULONG_PTR dwData)
{
    BOOL nt6 = IsNt6OrLater();
    WCHAR path[MAX_PATH];
    if (!BuildSiblingPath(PdModuleHandle(), nt6 ? WSTR("PDCOMMON.CHM") : WSTR("PDCOMMON.HLP"), path, MAX_PATH))
        return 0;
    // HTML Help gets only HELP_CONTEXT; the pop-up commands HELP_WM_HELP and HELP_CONTEXTMENU
    // answer 0 here and work through WinHelp alone.
    if (nt6) {
        if (uCommand != HELP_CONTEXT)
            return 0;
        return (ULONG_PTR)HtmlHelpW(hWnd, path, HH_HELP_CONTEXT, dwData);
    }
    return (ULONG_PTR)WinHelpW(hWnd, path, uCommand, dwData);
}
