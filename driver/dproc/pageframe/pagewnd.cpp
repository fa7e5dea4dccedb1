// The page's context by its window, and two selections the printer pages
// read.
#include "pdbase.h"
#include "pageframe/pagewnd.h"
#include <string.h>
#include "ui/dlgfont.h"
#include "ui/dlgstate.h"
#include "pdmodule.h"
#include "pdtext.h"
#include "res/pdresid.h"

namespace {
// The Custom Paper dialog's current line, on its window.
struct CustomPaperLine {
    // -1 stands for no current line, so newly created state reads the same as a window that has
    // none yet.
    int n = -1;
};
}

// Never returns null unless the shared empty context is null, so callers can read fields at once.
// A page whose slot is still unset gets that shared context, which is no place to store settings.
PAGECTX *GetPageCtxOrDummy(HWND hPage)
{
    PAGECTX *p = hPage ? (PAGECTX *)GetWindowLongPtrW(hPage, DWLP_USER) : NULL;
    return p ? p : GetEmptyPageCtx();
}

BOOL IsAuthDevOptSelected(HWND hPage, LPVOID)
{
    HWND hList = GetDlgItem(hPage, IDC_DEVICE_OPTION_LIST);
    if (!hList)
        return FALSE;
    LRESULT sel = SendMessageW(hList, LB_GETCURSEL, 0, 0);
    if (sel < 0)
        return FALSE;
    LRESULT index = SendMessageW(hList, LB_GETITEMDATA, (WPARAM)sel, 0);
    const PDMODEL *m = &PdModule()->Model;
    if (index < 0 || !m->pDevOptionTable)
        return FALSE;
    const DEVOPTIONITEM *o = m->pDevOptionTable;
    // The table ends at an item with an empty keyword, so the walk goes item by item instead of
    // jumping to the index. With 3 options and index 5 it stops at i = 3 and returns FALSE.
    for (LRESULT i = 0; i < index; i++, o++)
        if (!o->szKeyword[0])
            return FALSE;
    if (!o->szKeyword[0])
        return FALSE;
    CHAR kw[33];
    PdCopyText(kw, sizeof kw, o->szKeyword, 32);
    return PdNameEqualI(kw, "DevUserAuthentication") || PdNameEqualI(kw, "DevAccountTrack");
}

void SetCurCustomPaperLine(HWND hDlg, int nLine)
{
    // The state is created on the first set; if that fails, the getter goes on answering -1.
    CustomPaperLine *l = GetDlgState<CustomPaperLine>(hDlg);
    if (!l)
        l = NewDlgState<CustomPaperLine>(hDlg);
    if (l)
        l->n = nLine;
}

int GetCurCustomPaperLine(HWND hDlg)
{
    const CustomPaperLine *l = GetDlgState<CustomPaperLine>(hDlg);
    return l ? l->n : -1;
}

CUSTOMPAPER *GetSelCustomPaperItem(HWND hDlg)
{
    HWND hList = GetDlgItem(hDlg, IDC_CUSTOM_PAPER_LIST_LIST);
    const int line = GetCurCustomPaperLine(hDlg);
    if (!hList || line < 0)
        return NULL;
    LRESULT data = SendMessageW(hList, LB_GETITEMDATA, (WPARAM)line, 0);
    // LB_ERR comes back for a line past the list's end and must not be cast to a record pointer.
    return data == LB_ERR ? NULL : (CUSTOMPAPER *)data;
}

DWORD CopyDlgTemplateGuiFont(HMODULE hModule, LONG nTemplateId, BYTE *pOut, DWORD cbOut)
{
    return PdCopyTemplateGuiFont(hModule, nTemplateId, pOut, cbOut);
}
