// The driver job id: machine part by NetBIOS or at random, time part from
// the UTC clock; the print-notification library's call.
#include "jobid.h"
#include "printtime.h"
#include "pdmodule.h"
#include "system/prnquery.h"

#include <nb30.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include <atomic>
#include <mutex>

namespace {

typedef UCHAR(APIENTRY *PFN_NETBIOS)(PNCB pncb);
typedef void(WINAPI *PFN_GETTIME)(LPSYSTEMTIME pst);
typedef LONG(WINAPI *PFN_BdcSetNotifyPrint)(LPCSTR pszDriverJobId, LPCSTR pszPrinterName);

// The last id made on this thread, and whether its last STARTDOC made it.
// The events of one document come on the thread that prints it, and every
// use of the id comes within the STARTDOC that made it, so a job that
// starts at the same time on another thread never hands its id to this one.
thread_local CHAR t_szJobId[DRIVERJOBID_SIZE];
thread_local BOOL t_bFresh;

// The generator of the random machine part: its own state, so that the
// application's rand() sequence is left alone; seeded once, and stepped
// whole by each caller however many ask at once.
std::atomic<ULONG> s_nRandState{0};
std::once_flag s_randSeeded;

template <class F> F Proc(HMODULE h, const char *name)
{
    return h ? (F)(void *)GetProcAddress(h, name) : (F)NULL;
}

// netapi32 (Netbios) and kernel32 (GetLocalTime, GetSystemTime), loaded for
// one use.
struct TimeModules {
    HMODULE hNet, hKernel;
    PFN_NETBIOS pNetbios;
    PFN_GETTIME pLocal, pSystem;
    TimeModules()
    {
        hNet = LoadLibraryW(WSTR("netapi32.dll"));
        hKernel = LoadLibraryW(WSTR("kernel32.dll"));
        pNetbios = Proc<PFN_NETBIOS>(hNet, "Netbios");
        pLocal = Proc<PFN_GETTIME>(hKernel, "GetLocalTime");
        pSystem = Proc<PFN_GETTIME>(hKernel, "GetSystemTime");
    }
    ~TimeModules()
    {
        if (hNet)
            FreeLibrary(hNet);
        if (hKernel)
            FreeLibrary(hKernel);
    }
};

void WideFromAscii(const char *s, WCHAR *out, size_t cch)
{
    size_t i = 0;
    for (; s[i] && i + 1 < cch; ++i)
        out[i] = (WCHAR)(unsigned char)s[i];
    out[i] = 0;
}

}  // namespace

void FormatAdapterText(const BYTE a[6], WCHAR szOut[JOBID_MACHINE_CCH])
{
    char buf[16];
    snprintf(buf, sizeof buf, "%02X%02X%02X%02X%02X%02X", a[0], a[1], a[2], a[3], a[4], a[5]);
    WideFromAscii(buf, szOut, JOBID_MACHINE_CCH);
}

void FormatRandomMachineText(UINT nRandom, WCHAR szOut[JOBID_MACHINE_CCH])
{
    char buf[32];
    snprintf(buf, sizeof buf, "ACDE48%06X", nRandom & 0xFFFFFFu);
    WideFromAscii(buf, szOut, JOBID_MACHINE_CCH);
}

void FormatTimeStampText(const SYSTEMTIME *st, WCHAR szOut[JOBID_TIME_CCH])
{
    char buf[32];
    snprintf(buf, sizeof buf, "%02X%02X%02X%02X%02X%04X", st->wMonth & 0xFF, st->wDay & 0xFF, st->wHour & 0xFF,
             st->wMinute & 0xFF, st->wSecond & 0xFF, st->wMilliseconds & 0xFFFF);
    WideFromAscii(buf, szOut, JOBID_TIME_CCH);
}

UINT NextJobIdRandom(void)
{
    std::call_once(s_randSeeded, [] {
        s_nRandState.store((ULONG)time(NULL) ^ (ULONG)GetTickCount() ^ (ULONG)GetCurrentProcessId() << 16,
                           std::memory_order_relaxed);
    });
    ULONG state = s_nRandState.load(std::memory_order_relaxed), next;
    do
        next = state * 1103515245u + 12345u;
    while (!s_nRandState.compare_exchange_weak(state, next, std::memory_order_relaxed));
    return (UINT)(next >> 16) & 0x7FFFu;
}

BOOL GetAdapterAddressText(WCHAR szOut[JOBID_MACHINE_CCH])
{
    TimeModules m;
    if (!m.pNetbios || !m.pLocal)
        return FALSE;
    LANA_ENUM lanas;
    memset(&lanas, 0, sizeof lanas);
    NCB ncb;
    memset(&ncb, 0, sizeof ncb);
    ncb.ncb_command = NCBENUM;
    ncb.ncb_buffer = (PUCHAR)&lanas;
    ncb.ncb_length = sizeof lanas;
    if (m.pNetbios(&ncb) != NRC_GOODRET)
        return FALSE;
    // The LANA numbers in ascending order.
    UCHAR n = lanas.length;
    for (UCHAR i = 1; i < n; ++i)
        for (UCHAR k = i; k > 0 && lanas.lana[k - 1] > lanas.lana[k]; --k) {
            UCHAR t = lanas.lana[k];
            lanas.lana[k] = lanas.lana[k - 1];
            lanas.lana[k - 1] = t;
        }
    for (UCHAR i = 0; i < n; ++i) {
        memset(&ncb, 0, sizeof ncb);
        ncb.ncb_command = NCBRESET;
        ncb.ncb_lana_num = lanas.lana[i];
        if (m.pNetbios(&ncb) != NRC_GOODRET)
            return FALSE;
        struct {
            ADAPTER_STATUS status;
            BYTE names[600 - sizeof(ADAPTER_STATUS)];
        } answer;
        memset(&answer, 0, sizeof answer);
        memset(&ncb, 0, sizeof ncb);
        ncb.ncb_command = NCBASTAT;
        ncb.ncb_lana_num = lanas.lana[i];
        memset(ncb.ncb_callname, ' ', NCBNAMSZ - 1);
        ncb.ncb_callname[0] = '*';
        ncb.ncb_callname[NCBNAMSZ - 1] = 0;
        ncb.ncb_buffer = (PUCHAR)&answer;
        ncb.ncb_length = sizeof answer;
        if (m.pNetbios(&ncb) == NRC_GOODRET) {
            FormatAdapterText(answer.status.adapter_address, szOut);
            return TRUE;
        }
    }
    return FALSE;
}

BOOL GetTimeStampText(WCHAR szOut[JOBID_TIME_CCH])
{
    TimeModules m;
    if (!m.pNetbios || !m.pLocal || !m.pSystem)
        return FALSE;
    SYSTEMTIME st;
    m.pSystem(&st);
    FormatTimeStampText(&st, szOut);
    return TRUE;
}

BOOL BuildDriverJobId(CHAR szOut[DRIVERJOBID_SIZE])
{
    WCHAR machine[JOBID_MACHINE_CCH] = {0}, stamp[JOBID_TIME_CCH] = {0};
    // A process that holds netapi32 already, or no adapter: the random form.
    if (GetModuleHandleW(WSTR("netapi32.dll")) || !GetAdapterAddressText(machine))
        FormatRandomMachineText(NextJobIdRandom(), machine);
    if (!GetTimeStampText(stamp))
        return FALSE;
    CHAR id[DRIVERJOBID_SIZE];
    memset(id, 0, sizeof id);
    int k = 0;
    for (const WCHAR *p = machine; *p && k < DRIVERJOBID_SIZE - 1; ++p)
        id[k++] = (CHAR)*p;
    for (const WCHAR *p = stamp; *p && k < DRIVERJOBID_SIZE - 1; ++p)
        id[k++] = (CHAR)*p;
    memcpy(szOut, id, DRIVERJOBID_SIZE);
    return TRUE;
}

BOOL MakeDriverJobId(HANDLE hPrinter, HDC hdc)
{
    (void)hPrinter;
    CHAR id[DRIVERJOBID_SIZE];
    t_bFresh = FALSE;
    if (!BuildDriverJobId(id))
        return TRUE;
    memcpy(t_szJobId, id, DRIVERJOBID_SIZE);
    t_bFresh = TRUE;
    SendXlEscape(hdc, XLESC_SETDRIVERJOBID, t_szJobId, DRIVERJOBID_SIZE);
    return TRUE;
}

const CHAR *GetKeptDriverJobId(void)
{
    return t_szJobId;
}

BOOL IsDriverJobIdFresh(void)
{
    return t_bFresh;
}

LONG NotifyPrintStart(HANDLE hPrinter)
{
    // Only a job that got an id of its own is told of; an earlier job's id
    // is never passed on for this one.
    if (!t_bFresh)
        return 0;
    WCHAR name[260];
    if (!QueryPrnName(hPrinter, name, 260))
        return 0;
    // The printer's name in the system code page.
    CHAR ansi[520];
    if (!WideCharToMultiByte(CP_ACP, 0, name, -1, ansi, sizeof ansi, NULL, NULL))
        return 0;
    LONG result = 0;
    HMODULE h = LoadSiblingLibrary(PdModuleHandle(), WSTR("PDPRNNTF.DLL"));
    PFN_BdcSetNotifyPrint notify = Proc<PFN_BdcSetNotifyPrint>(h, "BdcSetNotifyPrint");
    if (notify)
        result = notify(t_szJobId, ansi);
    if (h)
        FreeLibrary(h);
    return result;
}
