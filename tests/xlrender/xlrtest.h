// Shared fixture of the rendering-control tests (beside the encoder's): a PDEV whose output is
// spooled into a vector, with the job values of a plain colour page at
// 600 dpi, and its encoder writing into the PDEV's output.
#pragma once
#include "xltest.h"
#include "control/xlpdev.h"

inline BOOL WINAPI SpoolToVector(HANDLE h, LPVOID pv, DWORD cb, LPDWORD pcb)
{
    auto *v = static_cast<Bytes *>(h);
    v->insert(v->end(), (const uint8_t *)pv, (const uint8_t *)pv + cb);
    *pcb = cb;
    return TRUE;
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
