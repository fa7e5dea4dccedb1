// The byte sink: spool buffer, direct writes of large pieces, a failed
// WritePrinter, discarded output and page capture, against the platform's
// spooler.
#include "xlrtest.h"
#include "pdplat/testapi.h"

#include <cstring>

namespace {

class XlSinkTest : public ::testing::Test {
protected:
    HANDLE hPrinter = nullptr;
    DWORD jobId = 0;
    XLPDEV *pdev = nullptr;

    void SetUp() override
    {
        PdRegistryReset();
        PdSpoolReset();
        ASSERT_TRUE(PdAddPrinter(WSTR("XL Printer"), WSTR("USB001"), WSTR("PCL XL Driver"), TRUE));
        ASSERT_TRUE(OpenPrinterW((LPWSTR)WSTR("XL Printer"), &hPrinter, nullptr));
        DOC_INFO_1W di = {};
        di.pDocName = (LPWSTR)WSTR("sink");
        jobId = StartDocPrinterW(hPrinter, 1, (LPBYTE)&di);
        ASSERT_NE(jobId, 0u);
        pdev = XL_AllocPdev(hPrinter, nullptr, 16);
        ASSERT_NE(pdev, nullptr);
    }
    void TearDown() override
    {
        XL_FreePdev(pdev);
        EndDocPrinter(hPrinter);
        ClosePrinter(hPrinter);
        PdSpoolReset();
    }
    std::string JobText()
    {
        const BYTE *p = nullptr;
        size_t cb = 0;
        EXPECT_TRUE(PdGetJobBytes(jobId, &p, &cb));
        return std::string((const char *)p, cb);
    }
    BOOL Put(const char *s) { return WriteOutputData(pdev, s, (DWORD)strlen(s)); }
};

}  // namespace

TEST_F(XlSinkTest, BuffersSmallPiecesAndWritesLargeOnesDirectly)
{
    EXPECT_TRUE(WriteOutputData(pdev, "x", 0));
    EXPECT_TRUE(Put("0123456789"));
    EXPECT_EQ(JobText(), "");                 // still in the buffer
    EXPECT_TRUE(Put("abcdefgh"));            // does not fit: the buffer goes first
    EXPECT_EQ(JobText(), "0123456789");
    EXPECT_TRUE(Put("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));   // larger than the buffer
    EXPECT_EQ(JobText(), "0123456789abcdefghABCDEFGHIJKLMNOPQRSTUVWXYZ");
    EXPECT_TRUE(Put("!"));
    EXPECT_TRUE(FlushOutputData(pdev));
    EXPECT_EQ(JobText(), "0123456789abcdefghABCDEFGHIJKLMNOPQRSTUVWXYZ!");
    EXPECT_EQ(pdev->rs.out.cbSent, 45u);
}

TEST_F(XlSinkTest, AFailedWriteAbortsTheJobOutput)
{
    PdSetWritePrinterFailAfter(12);
    EXPECT_TRUE(Put("0123456789"));
    EXPECT_TRUE(Put("abcdefgh"));             // flushes the first ten bytes
    EXPECT_FALSE(Put("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));   // the spooler refuses past 12 bytes
    EXPECT_TRUE(pdev->rs.out.bAborted);
    EXPECT_FALSE(Put("more"));
    EXPECT_FALSE(FlushOutputData(pdev));
    PdSetWritePrinterFailAfter((SIZE_T)-1);
    EXPECT_FALSE(Put("after"));
    EXPECT_EQ(JobText().size(), 12u);
}

TEST_F(XlSinkTest, DiscardedOutputIsCountedAndCaptureGoesToTheStore)
{
    pdev->rs.out.bDiscard = 1;
    EXPECT_TRUE(Put("0123456789012345678901234567890123"));
    EXPECT_EQ(pdev->rs.out.cbSent, 34u);
    pdev->rs.out.bDiscard = 0;
    ASSERT_TRUE(XL_BeginCapture(pdev));
    EXPECT_TRUE(Put("captured page"));
    EXPECT_TRUE(FlushOutputData(pdev));
    EXPECT_EQ(JobText(), "");
    ASSERT_NE(pdev->rs.out.pCapture, nullptr);
    EXPECT_EQ(std::string((const char *)pdev->rs.out.pCapture->pb, pdev->rs.out.pCapture->cb), "captured page");
    XL_EndCapture(pdev);
    EXPECT_TRUE(Put("sent"));
    FlushOutputData(pdev);
    EXPECT_EQ(JobText(), "sent");
}
