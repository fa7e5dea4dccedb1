// Shared fixture of the rendering-control tests: a PDEV whose output is
// spooled into a vector, with the job values of a plain colour page at
// 600 dpi, and its encoder writing into the PDEV's output.
#pragma once
#include "pdbase.h"
#include "control/xlpdev.h"
#include "xlcheck.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

inline BOOL WINAPI SpoolToVector(HANDLE h, LPVOID pv, DWORD cb, LPDWORD pcb)
{
    auto *v = static_cast<Bytes *>(h);
    v->insert(v->end(), (const uint8_t *)pv, (const uint8_t *)pv + cb);
    *pcb = cb;
    return TRUE;
}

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

inline std::string Joined(const std::vector<std::string> &v)
{
    std::string s;
    for (const std::string &e : v)
        s += e + "\n";
    return s;
}

class XlPdevTest : public ::testing::Test {
protected:
    Bytes spooled;
    XLPDEV *pdev = nullptr;
    XLENC *pe = nullptr;

    void SetUp() override
    {
        pdev = XL_AllocPdev(&spooled, SpoolToVector, 4096);
        ASSERT_NE(pdev, nullptr);
        pe = &pdev->rs.enc;
        pe->dwResX = pe->dwResY = 600;
        XLJOBVALUES jv = {};
        jv.nOrientation = OEMDEV_ORIENT_PORTRAIT;
        jv.nDuplex = OEMDEV_DUPLEX_SIMPLEX;
        jv.nScale = 100;
        jv.bScaleAuto = 1;
        XL_SetJobValues(pdev, &jv);
        XL_PdevEventReset(pdev);
    }
    void TearDown() override { XL_FreePdev(pdev); }

    // Everything written since the last call.
    Bytes Take()
    {
        FlushOutputData(pdev);
        Bytes r;
        r.swap(spooled);
        return r;
    }
    std::string TakeHex() { return HexOf(Take()); }
};
