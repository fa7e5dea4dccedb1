// Heaps, global and local memory, the per-thread last error, and the system
// values a test can set (version, computer name, clock, debug output).
#include "kt_util.h"

#include <string.h>

#include <thread>
#include <vector>

namespace {

bool AllZero(const void *p, size_t n)
{
    const BYTE *b = (const BYTE *)p;
    for (size_t i = 0; i < n; ++i)
        if (b[i])
            return false;
    return true;
}

TEST(KernelMemory, HeapZeroFillAndDestroy)
{
    HANDLE heap = HeapCreate(0, 0, 0);
    ASSERT_NE(nullptr, heap);
    BYTE *p = (BYTE *)HeapAlloc(heap, HEAP_ZERO_MEMORY, 1000);
    ASSERT_NE(nullptr, p);
    EXPECT_TRUE(AllZero(p, 1000));
    EXPECT_EQ(1000u, HeapSize(heap, 0, p));
    memset(p, 0xAB, 1000);
    p = (BYTE *)HeapReAlloc(heap, HEAP_ZERO_MEMORY, p, 4000);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(0xAB, p[999]);
    EXPECT_TRUE(AllZero(p + 1000, 3000));  // the grown part is zeroed too
    // Blocks belong to their heap.
    SetLastError(0);
    EXPECT_FALSE(HeapFree(GetProcessHeap(), 0, p));
    EXPECT_NE(0u, GetLastError());
    // Destroying the heap frees what is left in it (the leak checker agrees).
    HeapAlloc(heap, 0, 123);
    EXPECT_TRUE(HeapDestroy(heap));
    EXPECT_FALSE(HeapDestroy(GetProcessHeap()));

    void *q = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, 16);
    EXPECT_TRUE(AllZero(q, 16));
    EXPECT_TRUE(HeapFree(GetProcessHeap(), 0, q));
}

TEST(KernelMemory, GlobalAndLocalBlocks)
{
    BYTE *fixed = (BYTE *)GlobalAlloc(GPTR, 300);
    ASSERT_NE(nullptr, fixed);
    EXPECT_TRUE(AllZero(fixed, 300));
    EXPECT_EQ(300u, GlobalSize(fixed));
    EXPECT_EQ((LPVOID)fixed, GlobalLock(fixed));  // a fixed block is its own pointer
    EXPECT_EQ(nullptr, GlobalFree(fixed));

    HGLOBAL h = GlobalAlloc(GHND, 10);
    ASSERT_NE(nullptr, h);
    BYTE *p = (BYTE *)GlobalLock(h);
    ASSERT_NE(nullptr, p);
    EXPECT_NE((void *)h, (void *)p);
    EXPECT_TRUE(AllZero(p, 10));
    EXPECT_EQ(p, GlobalLock(h));
    EXPECT_EQ(2u, GlobalFlags(h) & GMEM_LOCKCOUNT);
    EXPECT_TRUE(GlobalUnlock(h));
    SetLastError(123);
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ((DWORD)NO_ERROR, GetLastError());
    memset(p, 7, 10);
    // Locked, the block may move only when the caller allows it.
    GlobalLock(h);
    EXPECT_EQ(1u, GlobalFlags(h) & GMEM_LOCKCOUNT);
    EXPECT_EQ(nullptr, GlobalReAlloc(h, 5000, GMEM_ZEROINIT));
    h = GlobalReAlloc(h, 5000, GMEM_MOVEABLE | GMEM_ZEROINIT);
    ASSERT_NE(nullptr, h);
    p = (BYTE *)GlobalLock(h);
    EXPECT_EQ(7, p[9]);
    EXPECT_TRUE(AllZero(p + 10, 4990));
    EXPECT_EQ(5000u, GlobalSize(h));
    GlobalUnlock(h);
    GlobalUnlock(h);
    EXPECT_NE(nullptr, GlobalReAlloc(h, 9000, 0));  // unlocked, it may move
    EXPECT_EQ(nullptr, GlobalFree(h));

    // A wrong handle is reported, not followed.
    int local;
    SetLastError(0);
    EXPECT_EQ((HGLOBAL)&local, GlobalFree((HGLOBAL)&local));
    EXPECT_EQ((DWORD)ERROR_INVALID_HANDLE, GetLastError());
    EXPECT_EQ(0u, GlobalSize((HGLOBAL)&local));

    HLOCAL l = LocalAlloc(LPTR, 64);
    ASSERT_NE(nullptr, l);
    EXPECT_TRUE(AllZero(l, 64));
    // A fixed block may not move unless the caller allows it.
    SetLastError(0);
    EXPECT_EQ(nullptr, LocalReAlloc(l, 1 << 20, LMEM_ZEROINIT));
    EXPECT_EQ((DWORD)ERROR_NOT_ENOUGH_MEMORY, GetLastError());
    EXPECT_EQ(l, LocalReAlloc(l, 32, 0));  // shrinking stays in place
    EXPECT_EQ(32u, LocalSize(l));
    HLOCAL l2 = LocalReAlloc(l, 1 << 20, LMEM_MOVEABLE | LMEM_ZEROINIT);
    ASSERT_NE(nullptr, l2);
    EXPECT_TRUE(AllZero(l2, 1 << 20));
    EXPECT_EQ(nullptr, LocalFree(l2));
}

// Thousands of fixed blocks made, moved and freed in turn: every live block
// is found by its pointer with its size and contents, every freed or moved-
// away pointer is refused, whatever the order of the frees.
TEST(KernelMemory, ManyFixedBlocksStayKnownAcrossFreesAndMoves)
{
    struct Live {
        BYTE *p;
        size_t n;     // bytes filled
        size_t size;  // the block's size
        BYTE fill;
    };
    std::vector<Live> live;
    std::vector<BYTE *> gone;
    for (int i = 0; i < 5000; ++i) {
        size_t n = 8 + (size_t)(i * 37 % 300);
        BYTE *p = (BYTE *)GlobalAlloc(GMEM_FIXED, n);
        ASSERT_NE(nullptr, p);
        memset(p, (BYTE)i, n);
        live.push_back({p, n, n, (BYTE)i});
        // Every third block made so far goes again, and every fifth moves.
        if (i % 3 == 2) {
            size_t k = (size_t)i * 7919 % live.size();
            EXPECT_EQ(nullptr, GlobalFree(live[k].p));
            gone.push_back(live[k].p);
            live.erase(live.begin() + (long)k);
        } else if (i % 5 == 4) {
            Live &m = live[(size_t)i * 104729 % live.size()];
            m.size += 4096;
            BYTE *q = (BYTE *)GlobalReAlloc(m.p, m.size, GMEM_MOVEABLE);
            ASSERT_NE(nullptr, q);
            if (q != m.p)
                gone.push_back(m.p);
            m.p = q;
        }
    }
    for (const Live &l : live) {
        ASSERT_EQ(l.size, GlobalSize(l.p));
        ASSERT_EQ((HGLOBAL)l.p, GlobalHandle(l.p));
        for (size_t i = 0; i < l.n; ++i)
            ASSERT_EQ(l.fill, l.p[i]);
    }
    for (BYTE *p : gone) {
        bool reused = false;
        for (const Live &l : live)
            reused = reused || l.p == p;  // the C heap may hand an address out again
        if (reused)
            continue;
        SetLastError(0);
        EXPECT_EQ(0u, GlobalSize(p));
        EXPECT_EQ((DWORD)ERROR_INVALID_HANDLE, GetLastError());
    }
    for (const Live &l : live)
        EXPECT_EQ(nullptr, GlobalFree(l.p));
}

// Global memory that has run out: new blocks and growth fail with the
// system's error, blocks already made stay usable, local memory is not
// touched, and switching it off lets allocation succeed again.
TEST(KernelMemory, ExhaustedGlobalMemoryFailsOnlyNewGlobalBlocks)
{
    HGLOBAL kept = GlobalAlloc(GPTR, 16);
    ASSERT_NE(kept, nullptr);
    PdSetGlobalMemoryExhausted(TRUE);
    SetLastError(0);
    EXPECT_EQ(GlobalAlloc(GPTR, 8), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_ENOUGH_MEMORY);
    SetLastError(0);
    EXPECT_EQ(GlobalReAlloc(kept, 64, GMEM_MOVEABLE), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_ENOUGH_MEMORY);
    memset(kept, 0x5A, 16);
    HLOCAL local = LocalAlloc(LPTR, 8);
    EXPECT_NE(local, nullptr);
    LocalFree(local);
    PdSetGlobalMemoryExhausted(FALSE);
    HGLOBAL again = GlobalAlloc(GPTR, 8);
    EXPECT_NE(again, nullptr);
    GlobalFree(again);
    EXPECT_EQ(GlobalFree(kept), nullptr);
}

TEST(KernelSystem, LastErrorIsPerThread)
{
    SetLastError(ERROR_MORE_DATA);
    DWORD other = 1;
    std::thread t([&] {
        other = GetLastError();
        SetLastError(ERROR_ACCESS_DENIED);
    });
    t.join();
    EXPECT_EQ(0u, other);
    EXPECT_EQ((DWORD)ERROR_MORE_DATA, GetLastError());
}

TEST(KernelSystem, SettableValues)
{
    OSVERSIONINFOEXW vi = {};
    vi.dwOSVersionInfoSize = sizeof vi;
    ASSERT_TRUE(GetVersionExW((LPOSVERSIONINFOW)&vi));
    EXPECT_EQ(10u, vi.dwMajorVersion);
    EXPECT_EQ(0u, vi.dwMinorVersion);
    EXPECT_EQ((DWORD)VER_PLATFORM_WIN32_NT, vi.dwPlatformId);
    PdSetVersion(5, 2, 3790, VER_PLATFORM_WIN32_NT);
    OSVERSIONINFOW v = {};
    v.dwOSVersionInfoSize = sizeof v;
    ASSERT_TRUE(GetVersionExW(&v));
    EXPECT_EQ(5u, v.dwMajorVersion);
    EXPECT_EQ(2u, v.dwMinorVersion);
    EXPECT_EQ(3790u, v.dwBuildNumber);
    v.dwOSVersionInfoSize = 100;
    EXPECT_FALSE(GetVersionExW(&v));
    PdSetVersion(10, 0, 19045, VER_PLATFORM_WIN32_NT);

    WCHAR name[32];
    DWORD n = 3;
    EXPECT_FALSE(GetComputerNameW(name, &n));
    EXPECT_EQ((DWORD)ERROR_BUFFER_OVERFLOW, GetLastError());
    EXPECT_EQ(9u, n);
    n = 32;
    ASSERT_TRUE(GetComputerNameW(name, &n));
    EXPECT_EQ(8u, n);
    EXPECT_WSTREQ(u"PDTESTPC", name);
    PdSetComputerName(u"PRINTHOST");
    n = 32;
    ASSERT_TRUE(GetComputerNameW(name, &n));
    EXPECT_WSTREQ(u"PRINTHOST", name);
    PdSetComputerName(nullptr);

    SYSTEMTIME fixed = {2024, 2, 4, 29, 13, 45, 7, 250};
    PdSetLocalTime(&fixed);
    SYSTEMTIME st;
    GetLocalTime(&st);
    EXPECT_EQ(0, memcmp(&fixed, &st, sizeof st));
    GetSystemTime(&st);
    EXPECT_EQ(0, memcmp(&fixed, &st, sizeof st));
    FILETIME ft;
    ASSERT_TRUE(SystemTimeToFileTime(&fixed, &ft));
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &st));
    EXPECT_EQ(0, memcmp(&fixed, &st, sizeof st));  // the day of the week is computed
    PdSetLocalTime(nullptr);
    GetLocalTime(&st);
    EXPECT_GE(st.wYear, 2024);

    PdSetVirtualClock(TRUE, 1000);
    EXPECT_EQ(1000u, GetTickCount());
    Sleep(5000);  // does not wait
    EXPECT_EQ(6000u, GetTickCount());
    PdSetVirtualClock(FALSE, 0);
}

TEST(KernelSystem, ActivationContexts)
{
    ACTCTXW ac = {};
    ac.cbSize = sizeof ac;
    ac.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID | ACTCTX_FLAG_HMODULE_VALID;
    ac.lpSource = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\PDUIPROC.DLL";
    ac.lpResourceName = MAKEINTRESOURCEW(2);
    HANDLE ctx = CreateActCtxW(&ac);
    ASSERT_NE(INVALID_HANDLE_VALUE, ctx);
    ULONG_PTR outer, inner;
    ASSERT_TRUE(ActivateActCtx(ctx, &outer));
    ASSERT_TRUE(ActivateActCtx(ctx, &inner));
    EXPECT_EQ(2, PdGetActCtxDepth());
    HANDLE cur = nullptr;
    ASSERT_TRUE(GetCurrentActCtx(&cur));
    EXPECT_EQ(ctx, cur);
    ReleaseActCtx(cur);
    // Activations end innermost first.
    EXPECT_FALSE(DeactivateActCtx(0, outer));
    EXPECT_TRUE(DeactivateActCtx(0, inner));
    EXPECT_TRUE(DeactivateActCtx(0, outer));
    EXPECT_EQ(0, PdGetActCtxDepth());
    EXPECT_FALSE(DeactivateActCtx(0, outer));

    // Another thread has its own activations.
    ASSERT_TRUE(ActivateActCtx(ctx, &outer));
    int otherDepth = -1;
    std::thread t([&] { otherDepth = PdGetActCtxDepth(); });
    t.join();
    EXPECT_EQ(0, otherDepth);
    EXPECT_TRUE(DeactivateActCtx(0, outer));

    // A test can make contexts fail.
    PdSetActCtxFails(TRUE);
    SetLastError(0);
    EXPECT_FALSE(ActivateActCtx(ctx, &outer));
    EXPECT_NE(0u, GetLastError());
    EXPECT_EQ(INVALID_HANDLE_VALUE, CreateActCtxW(&ac));
    PdSetActCtxFails(FALSE);
    ReleaseActCtx(ctx);
    EXPECT_FALSE(ActivateActCtx(ctx, &outer));  // released: no longer a context
}

TEST(KernelSystem, DebugOutputIsRecorded)
{
    PdClearDebugOutput();
    OutputDebugStringW(u"wide ");
    OutputDebugStringA("narrow\n");
    EXPECT_WSTREQ(u"wide narrow\n", PdGetDebugOutput());
    PdClearDebugOutput();
    EXPECT_WSTREQ(u"", PdGetDebugOutput());
}

}  // namespace
