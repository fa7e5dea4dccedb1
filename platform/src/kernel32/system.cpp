// Last error, the handle table, process and thread ids, clocks, version,
// computer name and the debug-output recorder.
#include "kinternal.h"
#include "pdplat/testapi_kernel.h"

#include <time.h>
#include <unistd.h>
#include <sys/syscall.h>

#include <mutex>
#include <unordered_map>

using namespace pdk;

namespace {
// Answers a set of kernel calls from process state that tests can override. HandleAdd issues a
// number, HandleGet resolves it, and HandleClose removes it before running the kind's close
// callback. Clock, name and version queries look at values set through the Pd functions; the
// clocks fall back to the host when no override is on. g_hLock guards the handle table and
// g_sysLock the clock, name, version and debug text. Neither mutex is recursive, so a function
// that takes one must be called with it free.
thread_local DWORD t_lastError = 0;
}

PDAPI DWORD WINAPI GetLastError(void) { return t_lastError; }
PDAPI void WINAPI SetLastError(DWORD e) { t_lastError = e; }

// ---- handle table ----

namespace {

struct HandleEntry {
    const pdk::HandleKind *kind;
    void *object;
};

std::mutex g_hLock;
// Allocated once and not destroyed at exit, so static destructors that still close handles find a
// live map.
std::unordered_map<uintptr_t, HandleEntry> &g_handles = *new std::unordered_map<uintptr_t, HandleEntry>;
// Runs 0x1000, 0x1004, 0x1008 and so on. A closed number is not handed out again, so a stale
// handle fails the lookup instead of reaching a newer object.
uintptr_t g_nextHandle = 0x1000;

}  // namespace

namespace pdk {

HANDLE HandleAdd(const HandleKind *kind, void *object)
{
    std::lock_guard<std::mutex> lock(g_hLock);
    uintptr_t h = g_nextHandle;
    g_nextHandle += 4;  // kernel handles are multiples of four
    g_handles[h] = HandleEntry{kind, object};
    return (HANDLE)h;
}

// A null kind accepts a handle of any kind; otherwise the HandleKind address must match. The lock
// covers only the lookup and no reference is counted, so the caller must keep the handle open
// while it uses the object.
void *HandleGet(HANDLE h, const HandleKind *kind)
{
    std::lock_guard<std::mutex> lock(g_hLock);
    auto it = g_handles.find((uintptr_t)h);
    if (it == g_handles.end() || (kind && it->second.kind != kind)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return it->second.object;
}

BOOL HandleClose(HANDLE h, const HandleKind *kind)
{
    HandleEntry e;
    {
        std::lock_guard<std::mutex> lock(g_hLock);
        auto it = g_handles.find((uintptr_t)h);
        if (it == g_handles.end() || (kind && it->second.kind != kind)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        // The entry is copied out and erased under the lock, and the callback runs after the lock
        // is released, so a callback may itself use the handle table. A second close of the same
        // handle fails at the lookup and cannot run the callback twice.
        e = it->second;
        g_handles.erase(it);
    }
    if (e.kind->close)
        e.kind->close(e.object);
    return TRUE;
}

// Returns the length without the terminator on success, or the size needed with it when the buffer
// is null or short. For "abc", cch 4 copies and returns 3; cch 3 returns 4 and leaves the buffer
// untouched.
UINT CopyOutSized(const std::u16string &s, LPWSTR buf, UINT cch)
{
    if (!buf || cch < s.size() + 1)
        return (UINT)s.size() + 1;
    memcpy(buf, s.c_str(), (s.size() + 1) * sizeof(WCHAR));
    return (UINT)s.size();
}

UINT CopyOutSizedA(const std::string &s, LPSTR buf, UINT cch)
{
    if (!buf || cch < s.size() + 1)
        return (UINT)s.size() + 1;
    memcpy(buf, s.c_str(), s.size() + 1);
    return (UINT)s.size();
}

}  // namespace pdk

PDAPI BOOL WINAPI CloseHandle(HANDLE h)
{
    // The pseudo-handles -1 and -2 have no table entry, so HandleClose would reject them.
    if (h == GetCurrentProcess() || h == GetCurrentThread())
        return TRUE;
    return HandleClose(h, nullptr);
}

PDAPI HANDLE WINAPI GetCurrentProcess(void) { return (HANDLE)(LONG_PTR)-1; }
PDAPI HANDLE WINAPI GetCurrentThread(void) { return (HANDLE)(LONG_PTR)-2; }
PDAPI DWORD WINAPI GetCurrentProcessId(void) { return (DWORD)getpid(); }
PDAPI DWORD WINAPI GetCurrentThreadId(void) { return (DWORD)syscall(SYS_gettid); }

// ---- clocks ----

namespace {

std::mutex g_sysLock;
bool g_fixedTime = false;
SYSTEMTIME g_fixed;
bool g_virtualClock = false;
ULONGLONG g_virtualTicks = 0;

ULONGLONG MonotonicMs()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (ULONGLONG)ts.tv_sec * 1000 + (ULONGLONG)ts.tv_nsec / 1000000;
}

void FromTm(const struct tm &tm, long nsec, SYSTEMTIME *st)
{
    // struct tm counts years from 1900 and months from 0, so 2024 arrives as 124 and January as 0.
    st->wYear = (WORD)(tm.tm_year + 1900);
    st->wMonth = (WORD)(tm.tm_mon + 1);
    st->wDayOfWeek = (WORD)tm.tm_wday;
    st->wDay = (WORD)tm.tm_mday;
    st->wHour = (WORD)tm.tm_hour;
    st->wMinute = (WORD)tm.tm_min;
    st->wSecond = (WORD)tm.tm_sec;
    st->wMilliseconds = (WORD)(nsec / 1000000);
}

// 100-ns intervals between 1601-01-01 and 1970-01-01.
const ULONGLONG kEpochDiff = 116444736000000000ull;

}  // namespace

PDAPI void PdSetLocalTime(const SYSTEMTIME *st)
{
    std::lock_guard<std::mutex> lock(g_sysLock);
    // Null switches the fixed time off. Otherwise the structure is copied, so the caller need not
    // keep it.
    g_fixedTime = st != nullptr;
    if (st)
        g_fixed = *st;
}

PDAPI void PdSetVirtualClock(BOOL on, DWORD startMs)
{
    std::lock_guard<std::mutex> lock(g_sysLock);
    g_virtualClock = on != FALSE;
    g_virtualTicks = startMs;
}

PDAPI ULONGLONG WINAPI GetTickCount64(void)
{
    {
        std::lock_guard<std::mutex> lock(g_sysLock);
        if (g_virtualClock)
            return g_virtualTicks;
    }
    return MonotonicMs();
}

// Cutting to 32 bits makes the count wrap to 0 after 2^32 ms, about 49.7 days; unsigned DWORD
// differences stay right across one wrap.
PDAPI DWORD WINAPI GetTickCount(void) { return (DWORD)GetTickCount64(); }

namespace pdk {

// Stores the ticks even when the virtual clock is off, so the caller must test the result before
// using them.
bool VirtualClockNow(ULONGLONG *now)
{
    std::lock_guard<std::mutex> lock(g_sysLock);
    *now = g_virtualTicks;
    return g_virtualClock;
}

// Called by VirtualAdvance with the test-thread mutex held. The lock order is therefore that mutex
// first, then g_sysLock, and code holding g_sysLock must not call into the test threads.
void SetVirtualTicks(ULONGLONG ticks)
{
    std::lock_guard<std::mutex> lock(g_sysLock);
    g_virtualTicks = ticks;
}

}  // namespace pdk

PDAPI void WINAPI Sleep(DWORD ms)
{
    ULONGLONG now;
    // On the virtual clock no real time is slept: with ticks at 1000, Sleep(250) leaves them at
    // 1250. The sum is 64-bit, so a large ms does not wrap.
    if (pdk::VirtualClockNow(&now)) {
        // Test threads waiting for a time on the way run at that time.
        pdk::VirtualAdvance(now + ms);
        return;
    }
    struct timespec ts = {(time_t)(ms / 1000), (long)(ms % 1000) * 1000000L};
    // When a signal interrupts the sleep, nanosleep writes the remaining time back to ts and the
    // loop sleeps just that rest.
    while (nanosleep(&ts, &ts) != 0) {
    }
}

namespace {

// The clock read through a local or a UTC calendar; a fixed clock runs in a
// time zone of UTC and gives the same time both ways.
void ReadClock(LPSYSTEMTIME st, struct tm *(*toCalendar)(const time_t *, struct tm *))
{
    {
        std::lock_guard<std::mutex> lock(g_sysLock);
        // A fixed time wins over the host clock. The virtual tick clock has no effect on calendar
        // time.
        if (g_fixedTime) {
            *st = g_fixed;
            return;
        }
    }
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    struct tm tm;
    toCalendar(&ts.tv_sec, &tm);
    FromTm(tm, ts.tv_nsec, st);
}

}  // namespace

PDAPI void WINAPI GetLocalTime(LPSYSTEMTIME st) { ReadClock(st, localtime_r); }

PDAPI void WINAPI GetSystemTime(LPSYSTEMTIME st) { ReadClock(st, gmtime_r); }

PDAPI BOOL WINAPI SystemTimeToFileTime(const SYSTEMTIME *st, LPFILETIME ft)
{
    // The FILETIME count starts in 1601 and is unsigned, hence the lower limit on the year.
    // wDayOfWeek is ignored.
    if (!st || !ft || st->wMonth < 1 || st->wMonth > 12 || st->wDay < 1 || st->wDay > 31 || st->wHour > 23 ||
        st->wMinute > 59 || st->wSecond > 59 || st->wMilliseconds > 999 || st->wYear < 1601) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    struct tm tm = {};
    tm.tm_year = st->wYear - 1900;
    tm.tm_mon = st->wMonth - 1;
    tm.tm_mday = st->wDay;
    tm.tm_hour = st->wHour;
    tm.tm_min = st->wMinute;
    tm.tm_sec = st->wSecond;
    // timegm reads the fields as UTC and gives a negative count before 1970; adding kEpochDiff
    // below brings it back to zero or more.
    long long secs = (long long)timegm(&tm);
    // 1970-01-01 00:00:01.005 gives 10000000 + 116444736000000000 + 50000 = 116444736010050000.
    ULONGLONG v = (ULONGLONG)((secs * 10000000LL) + (long long)kEpochDiff) + (ULONGLONG)st->wMilliseconds * 10000;
    ft->dwLowDateTime = (DWORD)v;
    ft->dwHighDateTime = (DWORD)(v >> 32);
    return TRUE;
}

PDAPI BOOL WINAPI FileTimeToSystemTime(const FILETIME *ft, LPSYSTEMTIME st)
{
    if (!ft || !st) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ULONGLONG v = ((ULONGLONG)ft->dwHighDateTime << 32) | ft->dwLowDateTime;
    // Dividing first drops the part below a millisecond and keeps both operands inside the signed
    // range, so times before 1970 come out negative.
    long long rel = (long long)(v / 10000) - (long long)(kEpochDiff / 10000);  // ms since 1970
    // Rounds down rather than toward zero, so the milliseconds left over are never negative: rel =
    // -1 gives secs = -1 and 999 ms, which is 23:59:59.999 on 1969-12-31.
    long long secs = rel >= 0 ? rel / 1000 : -((-rel + 999) / 1000);
    time_t t = (time_t)secs;
    struct tm tm;
    gmtime_r(&t, &tm);
    FromTm(tm, 0, st);
    st->wMilliseconds = (WORD)(rel - secs * 1000);
    return TRUE;
}

PDAPI void WINAPI GetSystemTimeAsFileTime(LPFILETIME ft)
{
    SYSTEMTIME st;
    // Going through GetSystemTime makes a fixed time apply here too and limits the result to whole
    // milliseconds.
    GetSystemTime(&st);
    SystemTimeToFileTime(&st, ft);
}

PDAPI BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER *f)
{
    f->QuadPart = 10000000;
    return TRUE;
}

PDAPI BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER *c)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Counts 100-ns units, matching the 10000000 per second reported above, and stays on the
    // host's monotonic clock even while the virtual clock is on.
    c->QuadPart = (LONGLONG)ts.tv_sec * 10000000 + ts.tv_nsec / 100;
    return TRUE;
}

// ---- computer name, version ----

namespace {
std::u16string &g_computerName = *new std::u16string(u"PDTESTPC");
DWORD g_verMajor = 10, g_verMinor = 0, g_verBuild = 19045, g_verPlatform = VER_PLATFORM_WIN32_NT;
}  // namespace

PDAPI void PdSetComputerName(LPCWSTR name)
{
    std::lock_guard<std::mutex> lock(g_sysLock);
    g_computerName = name ? WStr(name) : u"PDTESTPC";
}

PDAPI BOOL WINAPI GetComputerNameW(LPWSTR buf, LPDWORD size)
{
    if (!size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::u16string name;
    {
        std::lock_guard<std::mutex> lock(g_sysLock);
        name = g_computerName;
    }
    // On failure *size receives the length with the terminator, on success the length without it:
    // "PDTESTPC" needs 9 and reports 8.
    if (!buf || *size < name.size() + 1) {
        *size = (DWORD)name.size() + 1;
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return FALSE;
    }
    memcpy(buf, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
    *size = (DWORD)name.size();
    return TRUE;
}

PDAPI void PdSetVersion(DWORD major, DWORD minor, DWORD build, DWORD platformId)
{
    std::lock_guard<std::mutex> lock(g_sysLock);
    g_verMajor = major;
    g_verMinor = minor;
    g_verBuild = build;
    g_verPlatform = platformId;
}

PDAPI BOOL WINAPI GetVersionExW(LPOSVERSIONINFOW vi)
{
    if (!vi || (vi->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW) &&
                vi->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEXW))) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(g_sysLock);
    // The size is saved because the memset clears that field along with the rest.
    DWORD cb = vi->dwOSVersionInfoSize;
    memset(vi, 0, cb);
    vi->dwOSVersionInfoSize = cb;
    vi->dwMajorVersion = g_verMajor;
    vi->dwMinorVersion = g_verMinor;
    vi->dwBuildNumber = g_verBuild;
    vi->dwPlatformId = g_verPlatform;
    // Only the larger structure has this member; writing it into the smaller one would run past
    // the caller's buffer.
    if (cb == sizeof(OSVERSIONINFOEXW))
        ((LPOSVERSIONINFOEXW)vi)->wProductType = VER_NT_WORKSTATION;
    return TRUE;
}

PDAPI DWORD WINAPI GetVersion(void)
{
    std::lock_guard<std::mutex> lock(g_sysLock);
    // Major is in the low byte, minor in the next, build in bits 16 to 30: 10.0.19045 gives
    // 0x4A65000A. The build is cut to 15 bits because bit 31 marks a platform other than NT.
    DWORD v = (g_verMajor & 0xFF) | ((g_verMinor & 0xFF) << 8) | ((g_verBuild & 0x7FFF) << 16);
    if (g_verPlatform != VER_PLATFORM_WIN32_NT)
        v |= 0x80000000u;
    return v;
}

#ifdef __cplusplus
// GetVersionExW tells the two forms apart by size. 276 is five DWORDs plus 128 two-byte
// characters, so a four-byte WCHAR stops the build here.
static_assert(sizeof(OSVERSIONINFOW) == 276, "OSVERSIONINFOW is 276 bytes");
static_assert(sizeof(OSVERSIONINFOEXW) == 284, "OSVERSIONINFOEXW is 284 bytes");
static_assert(sizeof(WIN32_FIND_DATAW) == 592, "WIN32_FIND_DATAW is 592 bytes");
static_assert(sizeof(SYSTEMTIME) == 16, "SYSTEMTIME is 16 bytes");
static_assert(sizeof(ACTCTXW) == 56, "ACTCTXW is 56 bytes");
#endif

// ---- debug output ----

namespace {
std::u16string &g_debugOut = *new std::u16string;
// Holds the snapshot whose pointer PdGetDebugOutput returns. Later output or a clear leaves it
// alone; the next PdGetDebugOutput call replaces it and may move it.
std::u16string &g_debugCopy = *new std::u16string;
}  // namespace

PDAPI void WINAPI OutputDebugStringW(LPCWSTR s)
{
    if (!s)
        return;
    std::lock_guard<std::mutex> lock(g_sysLock);
    g_debugOut += WStr(s);
}

PDAPI void WINAPI OutputDebugStringA(LPCSTR s)
{
    if (!s)
        return;
    std::u16string w = MbToWide(CP_ACP, s, -1);
    std::lock_guard<std::mutex> lock(g_sysLock);
    g_debugOut += w;
}

PDAPI LPCWSTR PdGetDebugOutput(void)
{
    std::lock_guard<std::mutex> lock(g_sysLock);
    g_debugCopy = g_debugOut;
    return g_debugCopy.c_str();
}

PDAPI void PdClearDebugOutput(void)
{
    std::lock_guard<std::mutex> lock(g_sysLock);
    g_debugOut.clear();
}
