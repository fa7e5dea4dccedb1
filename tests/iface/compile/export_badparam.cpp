// An exporter's definition whose parameter differs from its list row
// (WCHAR * for CHAR *): no build.
#include "iface/pduiproc_iface.h"

PDEXPORT UINT WINAPI Prc_GetDefaultInPaperKey(WCHAR *pszDst, UINT cbSize)
{
    return 0;
}
