// A settings-file module in place of PDUIPROC: each settings-file function
// records what it was given and answers a code of its own; the message of a
// code is "message <code>", or a long text for code 99.
#include "pdbase.h"
#include <stdio.h>
#include <string.h>

namespace {
char g_last[32];
char g_printer[8192];
char g_path[8192];
char g_message[64];
char g_long[300];

DWORD Record(const char *fn, LPCSTR printer, LPCSTR path, DWORD code)
{
    snprintf(g_last, sizeof g_last, "%s", fn);
    // The renderer promises terminated texts; longer ones than a field
    // would show up here as lengths above 4,095.
    snprintf(g_printer, sizeof g_printer, "%s", printer ? printer : "(null)");
    snprintf(g_path, sizeof g_path, "%s", path ? path : "(null)");
    return code;
}
}  // namespace

extern "C" PDEXPORT DWORD WINAPI SPRINST_SettingExport(LPCSTR printer, LPCSTR path)
{
    return Record("export", printer, path, 3);
}

extern "C" PDEXPORT DWORD WINAPI SPRINST_SettingImport(LPCSTR printer, LPCSTR path)
{
    return Record("import", printer, path, 4);
}

extern "C" PDEXPORT DWORD WINAPI SPRINST_PersonalInfoImport(LPCSTR printer, LPCSTR path)
{
    return Record("personal", printer, path, 5);
}

extern "C" PDEXPORT DWORD WINAPI SPRINST_DefaultSetting(LPCSTR printer, LPCSTR path)
{
    return Record("default", printer, path, 6);
}

extern "C" PDEXPORT LPCSTR WINAPI SPRINST_GetErrorMsg(DWORD code)
{
    snprintf(g_last, sizeof g_last, "message");
    if (code == 99) {
        memset(g_long, 'L', sizeof g_long - 1);
        return g_long;
    }
    snprintf(g_message, sizeof g_message, "message %lu", (unsigned long)code);
    return g_message;
}

// The last call: its name, the printer name and the path it was given.
extern "C" PDEXPORT void FakeSprinstLastCall(const char **name, const char **printer, const char **path)
{
    *name = g_last;
    *printer = g_printer;
    *path = g_path;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}
