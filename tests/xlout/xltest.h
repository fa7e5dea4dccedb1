// Shared fixture of the encoder tests: the encoder alone, writing into a
// sink that appends to a vector (no PDEV, no rendering control), at 600 dpi
// with the caches as after the PDEV reset.
#pragma once
#include "pdbase.h"
#include "xlout/xlout.h"
#include "xlcheck.h"
#include "pdplat/testapi_ddi.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <functional>
#include <vector>

using Bytes = std::vector<uint8_t>;

// A sink whose writes append to a vector; with failAfter at 0 or above, a
// write that would take the bytes past that many fails.
struct VectorSink {
    XLSINK sink;   // first: the write finds its record from the sink
    Bytes bytes;
    long failAfter = -1;
    size_t writes = 0;

    static BOOL Write(XLSINK *s, const void *pv, DWORD cb)
    {
        VectorSink *v = (VectorSink *)s;
        ++v->writes;
        if (v->failAfter >= 0 && v->bytes.size() + cb > (size_t)v->failAfter)
            return FALSE;
        v->bytes.insert(v->bytes.end(), (const uint8_t *)pv, (const uint8_t *)pv + cb);
        return TRUE;
    }
    VectorSink()
    {
        static const XLSINKOPS kOps = {Write};
        XlSinkInit(&sink, &kOps);
    }
};

inline std::string HexOf(const Bytes &b)
{
    std::string s;
    char t[4];
    for (uint8_t c : b) {
        snprintf(t, sizeof t, "%02X ", c);
        s += t;
    }
    if (!s.empty())
        s.pop_back();
    return s;
}

class XlTest : public ::testing::Test {
protected:
    VectorSink vs;
    XLENC enc;
    XLENC *pe = &enc;

    void SetUp() override
    {
        XL_EncInit(pe, &vs.sink);
        pe->dwResX = pe->dwResY = 600;
    }
    void TearDown() override { XL_EncFree(pe); }

    // Everything written since the last call.
    Bytes Take()
    {
        Bytes r;
        r.swap(vs.bytes);
        return r;
    }
    std::string TakeHex() { return HexOf(Take()); }
    // The output read back by the checker as a piece of a page.
    xlcheck::Result TakeChecked()
    {
        Bytes b = Take();
        return xlcheck::CheckStream(b.data(), b.size(), false);
    }
};

inline std::string Joined(const std::vector<std::string> &v)
{
    std::string s;
    for (const std::string &e : v)
        s += e + "\n";
    return s;
}

inline std::vector<std::string> OpNames(const xlcheck::Result &r)
{
    std::vector<std::string> v;
    for (const auto &op : r.ops)
        v.push_back(op.name);
    return v;
}

// A FIX point of device units x, y.
inline POINTFIX Fx(LONG x, LONG y) { return POINTFIX{x * 16, y * 16}; }

// An engine path the test fills with records.
struct PathHolder {
    PATHOBJ *ppo = PdPathCreate();
    ~PathHolder() { PdPathFree(ppo); }
    void Add(FLONG fl, std::vector<POINTFIX> pts) { ASSERT_TRUE(PdPathAddRecord(ppo, fl, pts.data(), (ULONG)pts.size())); }
};

// The test program's allocator (testalloc.cpp) stands in for the encoder's:
// it fails the n-th allocation from now on when n > 0 (and the count - 1
// after it), and counts the blocks not yet freed.
void TestAllocFailAt(int n, int count = 1);
long TestAllocOutstanding();
// Every allocation of more than cb bytes fails (0: none), as in a process
// with little memory left.
void TestAllocLimit(SIZE_T cb);
// The allocations asked for since the last call: how many, how many were
// refused, and the largest size asked for.
struct TestAllocLog {
    size_t calls = 0, refused = 0;
    SIZE_T largest = 0;
};
TestAllocLog TestAllocTakeLog();
