// A small module for the loader tests.  It is built twice (KTMODA.DLL and
// KTMODB.DLL).  Its entry point can be told through the environment to refuse
// the attach (KTMOD_FAIL_ATTACH=<module name>) or to load a sibling while it
// attaches (KTMOD_LOAD_AT_ATTACH=<file name>, freed again at detach), and
// notes each detach in a file (KTMOD_DETACH_MARK=<Linux path>).
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define PDEXPORT extern "C"

namespace {
HINSTANCE g_hinst;
HMODULE g_sibling;
int g_attachSeen;
}  // namespace

PDEXPORT HMODULE KtLoadSibling(LPCWSTR fileName)
{
    WCHAR path[MAX_PATH];
    DWORD n = GetModuleFileNameW(g_hinst, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return NULL;
    WCHAR *slash = path;
    for (WCHAR *p = path; *p; ++p)
        if (*p == '\\')
            slash = p + 1;
    if ((slash - path) + lstrlenW(fileName) + 1 > MAX_PATH)
        return NULL;
    lstrcpyW(slash, fileName);
    return LoadLibraryW(path);
}

PDEXPORT BOOL WINAPI DllMain(HINSTANCE hinst, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_ATTACH) {
        g_hinst = hinst;
        ++g_attachSeen;
        const char *fail = getenv("KTMOD_FAIL_ATTACH");
        if (fail && strcmp(fail, KTMOD_NAME) == 0)
            return FALSE;
        const char *load = getenv("KTMOD_LOAD_AT_ATTACH");
        if (load && *load && strcmp(load, KTMOD_NAME ".DLL") != 0) {
            WCHAR w[64];
            int i = 0;
            for (; load[i] && i < 63; ++i)
                w[i] = (WCHAR)load[i];
            w[i] = 0;
            g_sibling = KtLoadSibling(w);
        }
    } else if (reason == DLL_PROCESS_DETACH) {
        if (const char *mark = getenv("KTMOD_DETACH_MARK")) {
            if (FILE *f = fopen(mark, "a")) {
                fprintf(f, "%s %s\n", KTMOD_NAME, reserved ? "exit" : "free");
                fclose(f);
            }
        }
        if (g_sibling)
            FreeLibrary(g_sibling);
        g_sibling = NULL;
    }
    return TRUE;
}

PDEXPORT int KtHello(void) { return KTMOD_ID; }
PDEXPORT HINSTANCE KtInstance(void) { return g_hinst; }
PDEXPORT int KtAttachSeen(void) { return g_attachSeen; }
// Not listed in the .def file: not an export.
PDEXPORT int KtHidden(void) { return -1; }
