// A PDEV's memory over its life: every block DrvEnablePDEV takes is given
// back by DrvDisablePDEV, so a spooler that prints job after job does not
// grow by a PDEV a job.
#include "pdevhelper.h"

#include <gtest/gtest.h>

#include <vector>

// The PDEV record and its run record are platform memory blocks while the
// PDEV lives and no longer blocks once it is disabled.
TEST(PdevLife, DisablingThePdevFreesItsRecord)
{
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        pdevtest::TestPdev job;
        ASSERT_TRUE(job.Open()) << GetLastError();
        void *record = job.pdev;
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(GlobalSize((HGLOBAL)record), (SIZE_T)XLPDEV_SIZE);
        job.Close();
        SetLastError(0);
        EXPECT_EQ(GlobalSize((HGLOBAL)record), 0u) << "a disabled PDEV's record is still allocated";
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
    }
}
