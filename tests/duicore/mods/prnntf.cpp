// A stand-in for the outside print-notification library: it keeps every
// call it is given ("job id|printer name", one a line) for the test to read.
#include "pdbase.h"

#include <string>

namespace {
std::string g_log;
}

extern "C" LONG WINAPI BdcSetNotifyPrint(LPCSTR pszDriverJobId, LPCSTR pszPrinterName)
{
    g_log += pszDriverJobId ? pszDriverJobId : "(null)";
    g_log += '|';
    g_log += pszPrinterName ? pszPrinterName : "(null)";
    g_log += '\n';
    return 1;
}

extern "C" const char *PrnNtfGetLog(void)
{
    return g_log.c_str();
}

extern "C" void PrnNtfClearLog(void)
{
    g_log.clear();
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}
