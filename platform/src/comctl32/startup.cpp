// Common-controls start-up: nothing to register without windows; the calls
// are recorded for the tests.
#include <windows.h>
#include <commctrl.h>
#include "pdplat/testapi_user.h"
#include "pdplat/testapi_kernel.h"

#include <mutex>

namespace {

// Keeps one shared record of calls to the two initialisers: each valid call goes through Count,
// which bumps that function's counter, merges the requested class bits and notes a
// PdGetActCtxDepth() above zero, while reading and resetting the record take the same g_lock.
std::mutex g_lock;
PDCOMMONCONTROLSLOG g_log;

void Count(DWORD *counter, DWORD icc)
{
    std::lock_guard<std::mutex> l(g_lock);
    (*counter)++;
    g_log.dwICC |= icc;
    if (PdGetActCtxDepth() > 0)
        g_log.nUnderActCtx++;
}

} // namespace

PDAPI void WINAPI InitCommonControls(void)
{
    Count(&g_log.nInitCalls, 0);
}

PDAPI BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX *picce)
{
    // A rejected call returns before Count, so it leaves no trace in the log.
    if (!picce || picce->dwSize != sizeof(INITCOMMONCONTROLSEX)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Count(&g_log.nInitExCalls, picce->dwICC);
    return TRUE;
}

PDAPI void PdCommonControlsReset(void)
{
    std::lock_guard<std::mutex> l(g_lock);
    g_log = PDCOMMONCONTROLSLOG();
}

PDAPI void PdGetCommonControlsLog(PDCOMMONCONTROLSLOG *pOut)
{
    std::lock_guard<std::mutex> l(g_lock);
    if (pOut)
        *pOut = g_log;
}
