// The printer's custom papers in printer data.
#include "pdbase.h"
#include "devmode/custompaper.h"
#include <string.h>

// Reads the value into a zeroed local record and copies it out after success, so a failed read
// leaves the caller zeros and a short value a zero tail.
BOOL GetCustomPaperData(HANDLE hPrinter, CUSTOMPAPERDATA *pOut)
{
    if (!pOut)
        return FALSE;
    memset(pOut, 0, sizeof *pOut);
    if (!hPrinter)
        return FALSE;
    WCHAR name[] = WSTR("CustomPaperData");
    DWORD type = 0, got = 0;
    CUSTOMPAPERDATA buf;
    memset(&buf, 0, sizeof buf);
    if (GetPrinterDataW(hPrinter, name, &type, (LPBYTE)&buf, sizeof buf, &got) != ERROR_SUCCESS)
        return FALSE;
    memcpy(pOut, &buf, sizeof buf);
    return TRUE;
}
