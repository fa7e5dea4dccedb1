// The encoder's allocator in this test program: the same fixed global
// blocks, with an allocation that can be made to fail, a size above which
// every allocation fails, a count of the blocks not yet freed and a log of
// the allocations asked for. (The encoder library's own allocator lives in a file
// of its own, so that this one takes its place at link time.)
#include "xltest.h"

namespace {
int g_failAt = 0;
int g_failCount = 0;
long g_outstanding = 0;
SIZE_T g_limit = 0;
TestAllocLog g_log;
}  // namespace

void TestAllocLimit(SIZE_T cb) { g_limit = cb; }
TestAllocLog TestAllocTakeLog()
{
    TestAllocLog l = g_log;
    g_log = TestAllocLog();
    return l;
}

void TestAllocFailAt(int n, int count)
{
    g_failAt = n;
    g_failCount = count;
}
long TestAllocOutstanding() { return g_outstanding; }

void *XlAllocMem(SIZE_T cb, BOOL bZero)
{
    ++g_log.calls;
    if (cb > g_log.largest)
        g_log.largest = cb;
    if (g_limit && cb > g_limit) {
        ++g_log.refused;
        return NULL;
    }
    if (g_failAt > 0 && --g_failAt == 0) {
        if (--g_failCount > 0)
            g_failAt = 1;  // the next one fails too
        return NULL;
    }
    void *p = (void *)GlobalAlloc(bZero ? GPTR : GMEM_FIXED, cb ? cb : 1);
    if (p)
        ++g_outstanding;
    return p;
}

void XlFreeMem(void *pv)
{
    if (pv) {
        --g_outstanding;
        GlobalFree((HGLOBAL)pv);
    }
}
