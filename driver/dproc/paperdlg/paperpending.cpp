// The paper dialogs whose windows are not there yet: each answers that it
// cannot be shown, and the pages-per-sheet combo is drawn as plain text.
#include "pdbase.h"
#include "paperdlg/paperdlg.h"

INT_PTR OpenPaperSettingDlg(HWND, PAGECTX *)
{
    return -1;
}

INT_PTR OpenAutoPaperSettingDlg(HWND, PAGECTX *)
{
    return -1;
}

INT_PTR OpenUserPaperDlg(HWND, PAGECTX *, BOOL)
{
    return -1;
}

INT_PTR OpenStyleSettingDlg(HWND, PAGECTX *)
{
    return -1;
}

void DrawNupComboItem(HWND, const DRAWITEMSTRUCT *)
{
}

LRESULT SelectNupCombo(HWND, PAGECTX *)
{
    return CB_ERR;
}
