// A caller that passes what the list row takes: compiles.
#include "iface/pduiproc_iface.h"

UINT AskPaperKey(HMODULE hCaller)
{
    PdSiblingCall<PduiprocApi> ui(hCaller);
    CHAR key[32];
    return ui && ui->Prc_GetDefaultInPaperKey ? ui->Prc_GetDefaultInPaperKey(key, sizeof key) : 0;
}
