// Printer-page dialogs whose windows are not there yet answer that they
// cannot be shown.
#include "pdbase.h"
#include "pages/prndlgs.h"

INT_PTR OpenConsumablesDlg(HWND, PAGECTX *)
{
    return -1;
}
