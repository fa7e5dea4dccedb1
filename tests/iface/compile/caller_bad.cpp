// A caller that passes a wide buffer where the list row takes an ANSI one:
// no build.
#include "iface/pduiproc_iface.h"

UINT AskPaperKey(HMODULE hCaller)
{
    PdSiblingCall<PduiprocApi> ui(hCaller);
    WCHAR key[32];
    return ui && ui->Prc_GetDefaultInPaperKey ? ui->Prc_GetDefaultInPaperKey(key, 32) : 0;
}
