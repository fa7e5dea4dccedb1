// The output sink: the 512-byte gathering buffer, direct writes of large
// pieces, the abort and discard switches, a spooler that fails or takes
// nothing, and page capture (a stand-in spooler behind the PDEV's output);
// then a failing WritePrinter of the platform's spooler.
#include "xlrtest.h"
#include "pdplat/testapi.h"

#include <cstring>

namespace {

// A stand-in WritePrinter: records each call's size and what it took; fails
// at call failAt (1-based, 0: never); answers "0 bytes written" for the
// first zeroFor calls; takes at most maxTake bytes per call.
struct FakeSpool {
    std::vector<DWORD> calls;
    Bytes taken;
    unsigned failAt = 0;
    unsigned zeroFor = 0;
    DWORD maxTake = 0xFFFFFFFF;
};

// The spool the stand-in writes into.
FakeSpool *g_spool;

BOOL WINAPI FakeWrite(HANDLE, LPVOID pv, DWORD cb, LPDWORD pcb)
{
    FakeSpool *f = g_spool;
    f->calls.push_back(cb);
    *pcb = 0;
    if (f->failAt && f->calls.size() == f->failAt)
        return FALSE;
    if (f->calls.size() <= f->zeroFor)
        return TRUE;
    DWORD n = cb < f->maxTake ? cb : f->maxTake;
    f->taken.insert(f->taken.end(), (const uint8_t *)pv, (const uint8_t *)pv + n);
    *pcb = n;
    return TRUE;
}

// A PDEV whose output goes to the stand-in: the spooler's answers call by
// call are what these tests vary.
class XlSinkFaultTest : public ::testing::Test {
protected:
    FakeSpool spool;
    pdevtest::TestPdev job;
    XLPDEV *pdev = nullptr;
    void SetUp() override
    {
        Reopen();
        ASSERT_EQ(pdev->work.cbOutCapacity, 512u);
        ASSERT_EQ(pdev->work.acbRegion[XLWORK_OUTPUT], 65536u);
    }
    void TearDown() override
    {
        job.Close();
        g_spool = nullptr;
    }
    // A new PDEV writing into a new spool of these faults.
    void Reopen(unsigned failAt = 0, unsigned zeroFor = 0)
    {
        spool = FakeSpool();
        spool.failAt = failAt;
        spool.zeroFor = zeroFor;
        g_spool = &spool;
        ASSERT_TRUE(job.Open()) << GetLastError();
        pdev = job.pdev;
        pdev->pRun->out.pfnWrite = FakeWrite;
    }
    BOOL Put(DWORD n, uint8_t fill = 'x')
    {
        std::vector<uint8_t> b(n, fill);
        return WriteSpoolData(pdev, b.data(), n);
    }
    bool Aborted() const { return (pdev->fJob & XLJOB_ABORTED) != 0; }
};

}  // namespace

TEST_F(XlSinkFaultTest, SmallWritesAreGatheredAndLargeOnesGoDirectly)
{
    EXPECT_TRUE(Put(300));
    EXPECT_TRUE(spool.calls.empty());
    EXPECT_TRUE(Put(300));                        // the first 300 go out, the second are held
    EXPECT_EQ(spool.calls, (std::vector<DWORD>{300}));
    EXPECT_EQ(pdev->work.cbOutPending, 300u);

    spool.calls.clear();
    EXPECT_TRUE(FlushSpoolData(pdev));
    EXPECT_TRUE(Put(10));
    EXPECT_TRUE(Put(513));                        // 10 pending, then the 513 directly
    EXPECT_EQ(spool.calls, (std::vector<DWORD>{300, 10, 513}));

    // A write of exactly the capacity flushes what is pending, then fills the buffer.
    spool.calls.clear();
    EXPECT_TRUE(Put(10));
    EXPECT_TRUE(Put(512));
    EXPECT_EQ(spool.calls, (std::vector<DWORD>{10}));
    EXPECT_EQ(pdev->work.cbOutPending, 512u);
    EXPECT_TRUE(FlushSpoolData(pdev));
    EXPECT_EQ(spool.taken.size(), 300u + 300 + 10 + 513 + 10 + 512);
}

TEST_F(XlSinkFaultTest, WithoutWorkMemoryEveryByteGoesStraightToTheSpooler)
{
    FreeWorkMemory(pdev);
    EXPECT_EQ(pdev->work.cbOutCapacity, 0u);
    EXPECT_TRUE(Put(1));
    EXPECT_EQ(spool.calls, (std::vector<DWORD>{1}));
}

TEST_F(XlSinkFaultTest, DiscardedOutputNeverReachesTheSpooler)
{
    pdev->bDiscardOutput = 1;
    EXPECT_TRUE(Put(1000));
    EXPECT_TRUE(Put(20));
    EXPECT_TRUE(FlushSpoolData(pdev));
    EXPECT_TRUE(spool.calls.empty());
    EXPECT_EQ(pdev->work.cbOutPending, 0u);
}

// What every write and flush answers once the spooler has failed or the job
// was aborted: FALSE, and the spooler is not asked again, even for a byte
// that would only have been buffered.
TEST_F(XlSinkFaultTest, FaultTable)
{
    struct Row {
        const char *name;
        unsigned failAt, zeroFor;
        DWORD firstWrite;           // bytes of the first write
        BOOL firstResult;
        size_t callsAfterFirst;
        bool aborted;
    };
    const unsigned kLoop = XL_ZERO_WRITE_RETRIES + 1;
    const Row rows[] = {
        {"fails at call 1", 1, 0, 600, FALSE, 1, true},
        {"0 bytes a few times, then taken", 0, 3, 600, TRUE, 4, false},
        {"0 bytes for ever", 0, 1000, 600, FALSE, kLoop, true},
        {"buffered only, no fault", 0, 0, 100, TRUE, 0, false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        Reopen(r.failAt, r.zeroFor);
        EXPECT_EQ(Put(r.firstWrite), r.firstResult);
        EXPECT_EQ(spool.calls.size(), r.callsAfterFirst);
        EXPECT_EQ(Aborted(), r.aborted);
        if (!r.aborted)
            continue;
        size_t calls = spool.calls.size();
        EXPECT_FALSE(Put(1));                     // would only be buffered: still FALSE
        EXPECT_FALSE(Put(2000));
        EXPECT_FALSE(FlushSpoolData(pdev));
        EXPECT_EQ(spool.calls.size(), calls);
    }

    // A failure at the second call: the flush of the buffered bytes
    // succeeds, the direct write fails.
    Reopen(2);
    EXPECT_TRUE(Put(100));
    EXPECT_FALSE(Put(600));
    EXPECT_EQ(spool.calls, (std::vector<DWORD>{100, 600}));
    EXPECT_TRUE(Aborted());

    // Abort (as an aborted document sets it), then a 1-byte write.
    Reopen();
    EXPECT_TRUE(Put(5));
    pdev->fJob |= XLJOB_ABORTED;
    EXPECT_FALSE(Put(1));
    EXPECT_FALSE(FlushSpoolData(pdev));           // the pending bytes are dropped
    EXPECT_EQ(pdev->work.cbOutPending, 0u);
    EXPECT_TRUE(spool.calls.empty());
}

TEST_F(XlSinkFaultTest, PartialWritesAdvanceUntilEverythingIsTaken)
{
    spool.maxTake = 100;
    std::vector<uint8_t> b(650);
    for (size_t i = 0; i < b.size(); i++)
        b[i] = (uint8_t)i;
    EXPECT_TRUE(WriteSpoolData(pdev, b.data(), (DWORD)b.size()));
    EXPECT_EQ(spool.calls, (std::vector<DWORD>{650, 550, 450, 350, 250, 150, 50}));
    EXPECT_EQ(spool.taken, b);
}

TEST_F(XlSinkFaultTest, CaptureGoesToThePageStore)
{
    ASSERT_TRUE(XL_BeginCapture(pdev));
    EXPECT_TRUE(WriteOutputData(pdev, "captured page", 13));
    CAPSTORE *store = pdev->pRun->job.pPageStore;
    ASSERT_NE(store, nullptr);
    char back[32] = {};
    DWORD got = 0;
    ASSERT_TRUE(ReadCaptureStore(store, 0, back, sizeof back, &got));
    EXPECT_EQ(std::string(back, got), "captured page");
    XL_EndCapture(pdev);
    EXPECT_TRUE(WriteOutputData(pdev, "spooled", 7));
    EXPECT_TRUE(FlushSpoolData(pdev));
    EXPECT_EQ(std::string(spool.taken.begin(), spool.taken.end()), "spooled");
}

// Through the platform's spooler: WritePrinter fails once the job holds 12
// bytes; the job keeps what was taken.
TEST(XlSinkSpooler, AFailedWritePrinterAbortsTheJobOutput)
{
    PdRegistryReset();
    PdSpoolReset();
    pdevtest::TestPdev job;
    ASSERT_TRUE(job.Open()) << GetLastError();
    XLPDEV *pdev = job.pdev;
    PdSetWritePrinterFailAfter(12);
    EXPECT_TRUE(WriteSpoolData(pdev, "0123456789", 10));
    EXPECT_TRUE(FlushSpoolData(pdev));
    std::vector<uint8_t> big(600, 'a');
    EXPECT_FALSE(WriteSpoolData(pdev, big.data(), 600));
    EXPECT_TRUE(pdev->fJob & XLJOB_ABORTED);
    PdSetWritePrinterFailAfter((SIZE_T)-1);
    EXPECT_FALSE(WriteSpoolData(pdev, "after", 5));
    const BYTE *p = nullptr;
    size_t cb = 0;
    EXPECT_TRUE(PdGetJobBytes(job.jobId, &p, &cb));
    EXPECT_EQ(cb, 12u);
    job.Close();
    PdSpoolReset();
}
