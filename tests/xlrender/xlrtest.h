// Shared fixture of the rendering-control tests (beside the encoder's): a PDEV whose output is
// spooled into a vector, with the settings of a plain colour page at
// 600 dpi, and its encoder writing into the PDEV's output.
#pragma once
#include "xltest.h"
#include "control/xlcontrol.h"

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
        pdev = XL_AllocPdev(&spooled, SpoolToVector);
        ASSERT_NE(pdev, nullptr);
        pe = PdevEnc(pdev);
        OEMDEV *oem = PdevOem(pdev);
        oem->nResoH = oem->nResoV = 600;
        oem->nOrientation = OEMDEV_ORIENT_PORTRAIT;
        oem->nDuplex = OEMDEV_DUPLEX_SIMPLEX;
        oem->nScale = 100;
        oem->bScaleAuto = 1;
        oem->nColorMode = 0;
        oem->bStopBlankPaper = 0;
        SetDeviceConstants(pdev);
        ResetPDEVEvent(pdev, pdev->pSettings, XLEVENT_SURFACE_ENABLED);
    }
    void TearDown() override { XL_FreePdev(pdev); }

    // Everything written since the last call.
    Bytes Take()
    {
        FlushSpoolData(pdev);
        Bytes r;
        r.swap(spooled);
        return r;
    }
    std::string TakeHex() { return HexOf(Take()); }
};
