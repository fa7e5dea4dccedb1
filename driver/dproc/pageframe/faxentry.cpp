// The fax entry points: this driver has no fax, so they show nothing.
#include "pdbase.h"
#include "iface/pduiproc_iface.h"

PDEXPORT LONG WINAPI FaxCoverSheet_PopupDialog(void)
{
    return -1;
}

PDEXPORT LONG WINAPI Popup_FaxSendToDlg(void)
{
    return 2;
}
