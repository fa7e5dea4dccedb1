// Starting programs and opening help, recorded: ShellExecuteW,
// CreateProcessW, WinHelpW and HtmlHelpW never run or show anything; each
// call is logged with its arguments and answers as a test configured it.
#include <windows.h>
#include <htmlhelp.h>
#include <shellapi.h>

#include "kernel32/kinternal.h"
#include "pdplat/testapi_shell.h"

#include <deque>
#include <mutex>
#include <string>

namespace {

// Each of the four entry points stores its arguments as a Call in one process-wide log, then reads
// its configured answer under the same mutex. A test sets the answers first, lets the program run,
// and reads the calls back by index in the order they were logged. CreateProcessW also hands out
// handles and ids, though no process exists behind them.
struct Call {
    PDSHELLKIND kind;
    HWND hwnd;
    bool hasVerb;
    std::u16string verb, file, params, dir;
    int nShow;
    UINT command;
    // The caller's dwData for the two help calls, the creation flags for CreateProcessW, 0 for
    // ShellExecuteW.
    ULONG_PTR data;
};

struct Log {
    std::mutex mu;
    std::deque<Call> calls;  // a deque keeps the texts where they are
    // ShellExecuteW reports success by a value above 32, so the default is a success.
    INT_PTR shellResult = 42;
    DWORD processError = 0;
    BOOL winHelpResult = TRUE;
    HWND htmlHelpResult = (HWND)(ULONG_PTR)0x4848;
    DWORD nextPid = 4000;
};

// Never deleted, so it can still be used while other statics are destroyed at exit.
Log &TheLog()
{
    static Log *log = new Log;
    return *log;
}

// Takes the mutex itself, and std::mutex is not recursive: a caller must not hold it, which is why
// the entry points lock only after recording.
void Record(const Call &c)
{
    Log &l = TheLog();
    std::lock_guard<std::mutex> g(l.mu);
    l.calls.push_back(c);
}

void CloseNothing(void *) {}
const pdk::HandleKind kProcessKind = {"process", CloseNothing};

}  // namespace

// The defaults repeat the initialisers of Log and must be kept in step with them. nextPid runs on,
// so process ids do not start over after a reset.
PDAPI void PdShellReset(void)
{
    Log &l = TheLog();
    std::lock_guard<std::mutex> g(l.mu);
    l.calls.clear();
    l.shellResult = 42;
    l.processError = 0;
    l.winHelpResult = TRUE;
    l.htmlHelpResult = (HWND)(ULONG_PTR)0x4848;
}

PDAPI DWORD PdGetShellCallCount(void)
{
    Log &l = TheLog();
    std::lock_guard<std::mutex> g(l.mu);
    return (DWORD)l.calls.size();
}

// The texts handed out point into the log: later calls leave them valid, PdShellReset ends them.
PDAPI BOOL PdGetShellCall(DWORD index, PDSHELLCALL *pOut)
{
    Log &l = TheLog();
    std::lock_guard<std::mutex> g(l.mu);
    if (!pOut || index >= l.calls.size())
        return FALSE;
    const Call &c = l.calls[index];
    pOut->kind = c.kind;
    pOut->hwnd = c.hwnd;
    // Only the verb keeps whether it was null; the other texts come out as non-null pointers.
    pOut->pVerb = c.hasVerb ? c.verb.c_str() : nullptr;
    pOut->pFile = c.file.c_str();
    pOut->pParameters = c.params.c_str();
    pOut->pDirectory = c.dir.c_str();
    pOut->nShow = c.nShow;
    pOut->nCommand = c.command;
    pOut->dwData = c.data;
    return TRUE;
}

// Holds for every later call until it is set again or reset, not just for the next one.
PDAPI void PdSetShellExecuteResult(INT_PTR result)
{
    std::lock_guard<std::mutex> g(TheLog().mu);
    TheLog().shellResult = result;
}

PDAPI void PdSetCreateProcessError(DWORD error)
{
    std::lock_guard<std::mutex> g(TheLog().mu);
    TheLog().processError = error;
}

PDAPI void PdSetWinHelpResult(BOOL result)
{
    std::lock_guard<std::mutex> g(TheLog().mu);
    TheLog().winHelpResult = result;
}

PDAPI void PdSetHtmlHelpResult(HWND result)
{
    std::lock_guard<std::mutex> g(TheLog().mu);
    TheLog().htmlHelpResult = result;
}

PDAPI HINSTANCE WINAPI ShellExecuteW(HWND hwnd, LPCWSTR lpOperation, LPCWSTR lpFile, LPCWSTR lpParameters,
                                     LPCWSTR lpDirectory, INT nShowCmd)
{
    Record({PD_SHELL_EXECUTE, hwnd, lpOperation != nullptr, pdk::WStr(lpOperation), pdk::WStr(lpFile),
            pdk::WStr(lpParameters), pdk::WStr(lpDirectory), nShowCmd, 0, 0});
    std::lock_guard<std::mutex> g(TheLog().mu);
    return (HINSTANCE)TheLog().shellResult;
}

PDAPI BOOL WINAPI CreateProcessW(LPCWSTR lpApplicationName, LPWSTR lpCommandLine,
                                 SECURITY_ATTRIBUTES *lpProcessAttributes, SECURITY_ATTRIBUTES *lpThreadAttributes,
                                 BOOL bInheritHandles, DWORD dwCreationFlags, LPVOID lpEnvironment,
                                 LPCWSTR lpCurrentDirectory, LPSTARTUPINFOW lpStartupInfo,
                                 LPPROCESS_INFORMATION lpProcessInformation)
{
    (void)lpProcessAttributes;
    (void)lpThreadAttributes;
    (void)bInheritHandles;
    (void)lpEnvironment;
    // A call refused here is not logged, whereas one that fails through processError is.
    if ((!lpApplicationName && !lpCommandLine) || !lpStartupInfo || !lpProcessInformation) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // wShowWindow counts only with its flag; -1 records that none was given, distinct from
    // SW_HIDE, which is 0.
    int show = (lpStartupInfo->dwFlags & STARTF_USESHOWWINDOW) ? lpStartupInfo->wShowWindow : -1;
    Record({PD_CREATE_PROCESS, nullptr, false, u"", pdk::WStr(lpApplicationName), pdk::WStr(lpCommandLine),
            pdk::WStr(lpCurrentDirectory), show, 0, dwCreationFlags});
    DWORD err, pid;
    {
        std::lock_guard<std::mutex> g(TheLog().mu);
        err = TheLog().processError;
        // Raised before use and also for a call set to fail: the first process gets 4004 and its
        // thread 4005, the next 4008 and 4009, so the ids never meet.
        pid = TheLog().nextPid += 4;
    }
    // lpProcessInformation is left untouched on failure.
    if (err) {
        SetLastError(err);
        return FALSE;
    }
    // Two separate handles, each for the caller to close.
    lpProcessInformation->hProcess = pdk::HandleAdd(&kProcessKind, nullptr);
    lpProcessInformation->hThread = pdk::HandleAdd(&kProcessKind, nullptr);
    lpProcessInformation->dwProcessId = pid;
    lpProcessInformation->dwThreadId = pid + 1;
    return TRUE;
}

// A configured FALSE comes back without a last error being set.
PDAPI BOOL WINAPI WinHelpW(HWND hWndMain, LPCWSTR lpszHelp, UINT uCommand, ULONG_PTR dwData)
{
    Record({PD_WINHELP, hWndMain, false, u"", pdk::WStr(lpszHelp), u"", u"", 0, uCommand, dwData});
    std::lock_guard<std::mutex> g(TheLog().mu);
    return TheLog().winHelpResult;
}

// The configured window is returned whatever uCommand asks for.
PDAPI HWND WINAPI HtmlHelpW(HWND hwndCaller, LPCWSTR pszFile, UINT uCommand, DWORD_PTR dwData)
{
    Record({PD_HTMLHELP, hwndCaller, false, u"", pdk::WStr(pszFile), u"", u"", 0, uCommand, dwData});
    std::lock_guard<std::mutex> g(TheLog().mu);
    return TheLog().htmlHelpResult;
}
