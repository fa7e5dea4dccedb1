// Shared fixture of the rendering-control tests (beside the encoder's): a
// PDEV of the sample printer made through DrvEnablePDEV with the settings
// of a plain colour page at 600 dpi (pdevhelper.h), an open document, and
// the document's bytes read back from the spooler.
#pragma once
#include "xltest.h"
#include "control/xlcontrol.h"
#include "pdevhelper.h"

class XlPdevTest : public ::testing::Test {
protected:
    pdevtest::TestPdev job;
    XLPDEV *pdev = nullptr;
    XLENC *pe = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(job.Open()) << GetLastError();
        pdev = job.pdev;
        pe = PdevEnc(pdev);
    }
    void TearDown() override { job.Close(); }

    // Everything written since the last call.
    Bytes Take() { return job.Take(); }
    std::string TakeHex() { return HexOf(Take()); }
};
