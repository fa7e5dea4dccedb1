// Jobs of the stand-in spooler: the bytes of a document, the WritePrinter
// fault switch, abort and cancel, and the job records.
#include "spool_fixture.h"

#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Runs documents through one use-access handle, h_, opened before each test. A test starts a
// document, writes to it and ends, aborts or cancels it, then compares what it sent with what the
// Pd calls report for the job id. Those calls still find a job after it has left the queue, which
// is how finished and aborted jobs are checked.
class JobsTest : public SpoolTest {
protected:
    // The override replaces the fixture's set-up, so it has to call that itself before it opens
    // the printer.
    void SetUp() override
    {
        SpoolTest::SetUp();
        h_ = Open(u"PD Printer", PRINTER_ACCESS_USE);
    }

    // Starts a RAW document on h_ and returns its job id. A failed start is recorded with its
    // error and gives 0. EXPECT is used because ASSERT cannot return from a function that has a
    // result.
    DWORD Start(const char16_t *doc = u"Report")
    {
        DOC_INFO_1W di = {W(doc), NULL, W(u"RAW")};
        DWORD id = StartDocPrinterW(h_, 1, (LPBYTE)&di);
        EXPECT_NE(0u, id) << "error " << GetLastError();
        return id;
    }
    // Copies the bytes out, so the result stays usable whatever the spooler does next. If the call
    // fails and leaves data and cb untouched, the result is empty.
    std::vector<BYTE> JobBytes(DWORD id)
    {
        const BYTE *data = nullptr;
        size_t cb = 0;
        EXPECT_TRUE(PdGetJobBytes(id, &data, &cb));
        return std::vector<BYTE>(data, data + cb);
    }

    HANDLE h_ = NULL;
};

// Sends text with an escape character, binary data and a run of zeros through one document, so any
// handling of the bytes as a string would cut or change them.
TEST_F(JobsTest, WrittenBytesAreCapturedExactly)
{
    DWORD id = Start();
    std::vector<BYTE> expected;
    ASSERT_TRUE(StartPagePrinter(h_));
    const char pjl[] = "\x1B%-12345X@PJL ENTER LANGUAGE=PCLXL\r\n";
    std::vector<BYTE> binary(5000);
    // 31 is odd, so the pattern passes through all 256 byte values before it repeats; i = 9 gives
    // 279 - 256 = 23.
    for (size_t i = 0; i < binary.size(); ++i) binary[i] = (BYTE)(i * 31);
    binary[10] = 0;
    // The - 1 leaves out the literal's terminator, which is not part of the data.
    for (auto chunk : {std::vector<BYTE>(pjl, pjl + sizeof pjl - 1), binary, std::vector<BYTE>{0, 0, 0}}) {
        DWORD written = 0;
        ASSERT_TRUE(WritePrinter(h_, chunk.data(), (DWORD)chunk.size(), &written));
        EXPECT_EQ(chunk.size(), written);
        expected.insert(expected.end(), chunk.begin(), chunk.end());
    }
    // Starts at 5 so that the 0 must come from the call. A write of no bytes succeeds even with a
    // NULL pointer.
    DWORD written = 5;
    EXPECT_TRUE(WritePrinter(h_, NULL, 0, &written));
    EXPECT_EQ(0u, written);
    ASSERT_TRUE(EndPagePrinter(h_));
    // A page with nothing written on it still counts, which makes the total 2.
    ASSERT_TRUE(StartPagePrinter(h_));
    ASSERT_TRUE(EndPagePrinter(h_));
    EXPECT_EQ((DWORD)JOB_STATUS_SPOOLING, PdGetJobStatus(id));
    ASSERT_TRUE(EndDocPrinter(h_));

    EXPECT_EQ(expected, JobBytes(id));
    EXPECT_EQ((DWORD)JOB_STATUS_PRINTED, PdGetJobStatus(id));
    EXPECT_EQ(2u, PdGetJobPages(id));
    EXPECT_EQ(1u, PdGetJobCount());
    EXPECT_EQ(id, PdGetJobId(0));

    // A second document is a new job with its own bytes.
    DWORD id2 = Start(u"Second");
    EXPECT_GT(id2, id);
    BYTE one = 0x42;
    // No page was started for this write: an open document is enough.
    ASSERT_TRUE(WritePrinter(h_, &one, 1, &written));
    ASSERT_TRUE(EndDocPrinter(h_));
    EXPECT_EQ(std::vector<BYTE>{0x42}, JobBytes(id2));
    // The first job's bytes must survive the second document on the same handle.
    EXPECT_EQ(expected, JobBytes(id));
    EXPECT_EQ(2u, PdGetJobCount());
}

// The bytes reach the job's file while the document is being written, not
// at its end: a large job is never held whole in memory.  A file named for
// the next job receives exactly its bytes and stays after the job and a
// reset; the job after it goes back to a spool file of its own.
TEST_F(JobsTest, BytesGoToTheJobFileAsTheyArrive)
{
    // mkdtemp fills in the X characters in place, so this has to be a writable array; it then
    // holds the name that rmdir needs at the end.
    char tmpl[] = "/tmp/pdspool-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string dir = tmpl, path = dir + "/job.prn";
    // Opens the file afresh on each call and goes past the spooler, so it sees just what has
    // reached the file by then.
    auto fileBytes = [&]() {
        std::ifstream f(path, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        std::string b = ss.str();
        return std::vector<BYTE>(b.begin(), b.end());
    };
    // Has to come before the start of the document, because the name applies to the next job
    // started.
    PdSetNextJobFile(path.c_str());
    DWORD id = Start();
    std::vector<BYTE> sent;
    // Small writes and large ones, past several buffers' worth.
    for (int i = 0; i < 40; ++i) {
        // Three small writes, then a large one: i = 0, 1, 2 give 5000, 5001 and 5002 bytes, 15003
        // together and well under 64 KiB, while i = 3 gives 200000, more than a whole buffer.
        std::vector<BYTE> chunk(i % 4 == 3 ? 200000 : 5000 + i);
        // Adding i shifts the pattern from one write to the next, so writes that were swapped or
        // repeated show up.
        for (size_t k = 0; k < chunk.size(); ++k) chunk[k] = (BYTE)(k * 7 + i);
        DWORD written = 0;
        ASSERT_TRUE(WritePrinter(h_, chunk.data(), (DWORD)chunk.size(), &written));
        ASSERT_EQ(chunk.size(), written);
        sent.insert(sent.end(), chunk.begin(), chunk.end());
        // What the file holds is the start of what was sent, and no more
        // than a buffer's worth (64 KiB) short of it.
        std::vector<BYTE> now = fileBytes();
        // Must stop the test on failure: the std::equal below reads as many bytes from sent as now
        // holds and would run past its end.
        ASSERT_LE(now.size(), sent.size());
        // The allowance is added on the left because subtracting it from an unsigned size would
        // wrap. After the first write 0 + 65536 >= 5000 holds even if the file is still empty.
        EXPECT_GE(now.size() + 64 * 1024, sent.size()) << "write " << i;
        EXPECT_TRUE(std::equal(now.begin(), now.end(), sent.begin())) << "write " << i;
    }
    // Read back while the job is open, and after it ended.
    EXPECT_EQ(sent, JobBytes(id));
    ASSERT_TRUE(EndDocPrinter(h_));
    // Ending the document writes out the rest, so no lag is allowed any more.
    EXPECT_EQ(sent, fileBytes());
    EXPECT_EQ(sent, JobBytes(id));

    // The next job writes elsewhere; the named file keeps the first job.
    DWORD id2 = Start(u"Second");
    BYTE one = 0x5A;
    DWORD written = 0;
    ASSERT_TRUE(WritePrinter(h_, &one, 1, &written));
    ASSERT_TRUE(EndDocPrinter(h_));
    EXPECT_EQ(std::vector<BYTE>{0x5A}, JobBytes(id2));
    EXPECT_EQ(sent, fileBytes());
    PdSpoolReset();
    EXPECT_EQ(sent, fileBytes());

    // A file that cannot be made fails the start of the document; no job is
    // made, and the name is not kept for the job after.
    ASSERT_TRUE(PdAddPrinter(u"PD Printer", u"USB001", u"PD Driver", TRUE));
    h_ = Open(u"PD Printer", PRINTER_ACCESS_USE);
    PdSetNextJobFile((dir + "/no/such/folder/job.prn").c_str());
    DOC_INFO_1W di = {W(u"Lost"), NULL, W(u"RAW")};
    // Called directly, since Start() would report the expected 0 as a failure.
    EXPECT_EQ(0u, StartDocPrinterW(h_, 1, (LPBYTE)&di));
    EXPECT_EQ((DWORD)ERROR_FILE_NOT_FOUND, GetLastError());
    EXPECT_EQ(0u, PdGetJobCount());
    // Succeeds only if the bad name was dropped with the failed start; had it been kept, this
    // start would fail in the same way.
    EXPECT_NE(0u, Start());
    ASSERT_TRUE(EndDocPrinter(h_));
    // rmdir removes only an empty folder, so the file goes first.
    unlink(path.c_str());
    rmdir(tmpl);
}

// The limit counts bytes over all writes of a document, not per write. With limit 10 and writes of
// 4, the first two bring the total to 8, the third takes 2 and fails, and the fourth takes 0 and
// fails. With limit 8 the second write ends exactly on the limit and still succeeds.
TEST_F(JobsTest, WritePrinterFailsOnceTheLimitIsReached)
{
    struct Row {
        const char *label;
        SIZE_T limit;
        std::vector<DWORD> writes;
        std::vector<DWORD> written;  // count reported by each write
        int firstFailure;            // index of the first failing write, -1 none
    } rows[] = {
        {"off", (SIZE_T)-1, {4, 4, 4}, {4, 4, 4}, -1},
        {"limit inside the third write", 10, {4, 4, 4, 4}, {4, 4, 2, 0}, 2},
        {"limit on a write boundary", 8, {4, 4, 4}, {4, 4, 0}, 2},
        {"limit zero", 0, {4}, {0}, 0},
        {"one large write", 100, {1000}, {100}, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        PdSetWritePrinterFailAfter(row.limit);
        DWORD id = Start();
        std::vector<BYTE> sent;
        // Runs on across the writes of a row, so bytes kept from the wrong place in a write would
        // differ from the expected ones.
        BYTE value = 0;
        for (size_t i = 0; i < row.writes.size(); ++i) {
            std::vector<BYTE> chunk(row.writes[i]);
            for (auto &b : chunk) b = value++;
            // Neither 12345 nor a last error of 0 is an expected outcome of a failing write, so
            // values left over from before cannot pass.
            DWORD written = 12345;
            SetLastError(0);
            BOOL ok = WritePrinter(h_, chunk.data(), (DWORD)chunk.size(), &written);
            // After the first failure the later writes must fail too.
            bool shouldFail = row.firstFailure >= 0 && (int)i >= row.firstFailure;
            EXPECT_EQ(!shouldFail, ok != FALSE) << "write " << i;
            if (shouldFail) {
                EXPECT_EQ((DWORD)ERROR_WRITE_FAULT, GetLastError());
            }
            EXPECT_EQ(row.written[i], written) << "write " << i;
            // A failing write may still have taken a first part, and that part belongs to the job.
            // In the "one large write" row it is 100 bytes of 1000.
            sent.insert(sent.end(), chunk.begin(), chunk.begin() + written);
        }
        // A write fault does not close the document; ending it still works.
        ASSERT_TRUE(EndDocPrinter(h_));
        EXPECT_EQ(sent, JobBytes(id));
    }
    // Turns the fault off again, with the same value as the "off" row.
    PdSetWritePrinterFailAfter((SIZE_T)-1);
}

// Abort takes effect on two sides: the handle loses its document, and the queue loses the job. The
// Pd calls still find the record, so status and bytes can be checked afterwards.
TEST_F(JobsTest, AbortPrinterDeletesTheJobAndKeepsItsBytesForTheTest)
{
    DWORD id = Start();
    BYTE data[3] = {1, 2, 3};
    DWORD written;
    ASSERT_TRUE(WritePrinter(h_, data, 3, &written));
    ASSERT_TRUE(AbortPrinter(h_));
    EXPECT_EQ((DWORD)JOB_STATUS_DELETED, PdGetJobStatus(id));
    EXPECT_EQ(std::vector<BYTE>(data, data + 3), JobBytes(id));

    // The document is gone from the handle and the job from the queue.
    EXPECT_FALSE(WritePrinter(h_, data, 3, &written));
    EXPECT_EQ((DWORD)ERROR_SPL_NO_STARTDOC, GetLastError());
    EXPECT_FALSE(EndDocPrinter(h_));
    EXPECT_EQ((DWORD)ERROR_SPL_NO_STARTDOC, GetLastError());
    EXPECT_FALSE(AbortPrinter(h_));
    DWORD need = 0;
    // The print API no longer knows the id and calls it an invalid parameter.
    EXPECT_FALSE(GetJobW(h_, id, 1, NULL, 0, &need));
    EXPECT_EQ((DWORD)ERROR_INVALID_PARAMETER, GetLastError());
}

// Cancelling happens in two steps. SetJobW marks the job as deleting while the writer still has
// its document open, and the job becomes deleted when the writer ends that document.
TEST_F(JobsTest, CancelledJobRefusesFurtherBytes)
{
    DWORD id = Start();
    BYTE data[4] = {9, 9, 9, 9};
    DWORD written;
    ASSERT_TRUE(WritePrinter(h_, data, 4, &written));

    // Another handle on the printer cancels it, as a job-cancel path does.
    HANDLE other = Open(u"PD Printer", PRINTER_ACCESS_USE);
    ASSERT_TRUE(SetJobW(other, id, 0, NULL, JOB_CONTROL_CANCEL));
    EXPECT_EQ((DWORD)(JOB_STATUS_SPOOLING | JOB_STATUS_DELETING), PdGetJobStatus(id));
    EXPECT_FALSE(WritePrinter(h_, data, 4, &written));
    EXPECT_EQ((DWORD)ERROR_PRINT_CANCELLED, GetLastError());
    // written held 4 from the first write, so the refused call has to reset it.
    EXPECT_EQ(0u, written);
    ASSERT_TRUE(EndDocPrinter(h_));
    EXPECT_EQ((DWORD)JOB_STATUS_DELETED, PdGetJobStatus(id));
    EXPECT_EQ(std::vector<BYTE>(data, data + 4), JobBytes(id));
    // The job is already deleted, so there is nothing left to cancel.
    EXPECT_FALSE(SetJobW(other, id, 0, NULL, JOB_CONTROL_CANCEL));
}

TEST_F(JobsTest, DocumentCallsNeedAnOpenDocument)
{
    BYTE b = 0;
    DWORD written;
    EXPECT_FALSE(WritePrinter(h_, &b, 1, &written));
    EXPECT_EQ((DWORD)ERROR_SPL_NO_STARTDOC, GetLastError());
    EXPECT_FALSE(StartPagePrinter(h_));
    EXPECT_EQ((DWORD)ERROR_SPL_NO_STARTDOC, GetLastError());
    EXPECT_FALSE(EndDocPrinter(h_));
    DOC_INFO_1W di = {W(u"x"), NULL, NULL};
    // No document is open yet, so the level alone is the reason for this refusal.
    EXPECT_EQ(0u, StartDocPrinterW(h_, 2, (LPBYTE)&di));
    EXPECT_EQ((DWORD)ERROR_INVALID_LEVEL, GetLastError());
    Start();
    // A handle carries one document at a time; the level is right here and the open document is
    // the reason.
    EXPECT_EQ(0u, StartDocPrinterW(h_, 1, (LPBYTE)&di));
    EXPECT_EQ((DWORD)ERROR_INVALID_PRINTER_STATE, GetLastError());
    // Only Start() made a job; the refused starts left no record.
    EXPECT_EQ(1u, PdGetJobCount());
}

// Reads the record in the middle of a document: 10 bytes are written and the page is still open,
// yet Size is 10 and TotalPages already 1.
TEST_F(JobsTest, JobRecordsWhileSpooling)
{
    DWORD id = Start(u"Quarterly Report");
    BYTE data[10] = {};
    DWORD written;
    ASSERT_TRUE(StartPagePrinter(h_));
    ASSERT_TRUE(WritePrinter(h_, data, 10, &written));

    DWORD need = 0;
    EXPECT_FALSE(GetJobW(h_, id, 2, NULL, 0, &need));
    EXPECT_EQ((DWORD)ERROR_INSUFFICIENT_BUFFER, GetLastError());
    std::vector<BYTE> buf(need);
    ASSERT_TRUE(GetJobW(h_, id, 2, buf.data(), need, &need));
    auto *j2 = reinterpret_cast<JOB_INFO_2W *>(buf.data());
    EXPECT_EQ(id, j2->JobId);
    EXPECT_EQ(std::u16string(u"PD Printer"), std::u16string(j2->pPrinterName));
    EXPECT_EQ(std::u16string(u"Quarterly Report"), std::u16string(j2->pDocument));
    EXPECT_EQ(std::u16string(u"pduser"), std::u16string(j2->pUserName));
    EXPECT_EQ(std::u16string(u"RAW"), std::u16string(j2->pDatatype));
    EXPECT_EQ(std::u16string(u"PD Driver"), std::u16string(j2->pDriverName));
    // Only the leading backslash is checked, because the rest depends on the machine the test runs
    // on.
    EXPECT_EQ(u'\\', j2->pMachineName[0]);
    EXPECT_EQ((DWORD)JOB_STATUS_SPOOLING, j2->Status);
    EXPECT_EQ(10u, j2->Size);
    EXPECT_EQ(1u, j2->TotalPages);
    EXPECT_EQ(1u, j2->Position);
    EXPECT_TRUE(InBuffer(j2->pDocument, buf, need));

    // A roomy buffer instead of a size query: 512 bytes beyond the record for its strings, so one
    // call is enough.
    buf.assign(sizeof(JOB_INFO_1W) + 512, 0);
    ASSERT_TRUE(GetJobW(h_, id, 1, buf.data(), (DWORD)buf.size(), &need));
    auto *j1 = reinterpret_cast<JOB_INFO_1W *>(buf.data());
    EXPECT_EQ(id, j1->JobId);
    EXPECT_EQ(std::u16string(u"Quarterly Report"), std::u16string(j1->pDocument));

    // Level 1 changes the document name.
    JOB_INFO_1W change = *j1;
    change.pDocument = W(u"Renamed");
    ASSERT_TRUE(SetJobW(h_, id, 1, (LPBYTE)&change, 0));
    // Refills buf in place without resizing it, so j1 still points at the record and shows the new
    // name.
    ASSERT_TRUE(GetJobW(h_, id, 1, buf.data(), (DWORD)buf.size(), &need));
    EXPECT_EQ(std::u16string(u"Renamed"), std::u16string(j1->pDocument));

    // The queue lists the open job; a finished job leaves it.
    DWORD count = 0;
    EXPECT_FALSE(EnumJobsW(h_, 0, 1, 1, NULL, 0, &need, &count));
    EXPECT_EQ((DWORD)ERROR_INSUFFICIENT_BUFFER, GetLastError());
    buf.assign(need, 0);
    ASSERT_TRUE(EnumJobsW(h_, 0, 1, 1, buf.data(), need, &need, &count));
    EXPECT_EQ(1u, count);
    ASSERT_TRUE(EndDocPrinter(h_));
    // With no jobs there is nothing to store, so the call succeeds without a buffer where it
    // failed above.
    ASSERT_TRUE(EnumJobsW(h_, 0, 10, 1, NULL, 0, &need, &count));
    EXPECT_EQ(0u, count);
    EXPECT_EQ(0u, need);
}

TEST_F(JobsTest, PausedPrinterKeepsFinishedJobsQueued)
{
    ASSERT_TRUE(PdSetPrinterStatus(u"PD Printer", PRINTER_STATUS_PAUSED, PRINTER_ATTRIBUTE_LOCAL));
    DWORD id = Start();
    ASSERT_TRUE(EndDocPrinter(h_));
    // Finished but held back: the spooling flag is gone and the printed flag not yet set.
    EXPECT_EQ(0u, PdGetJobStatus(id));
    DWORD need = 0, count = 0;
    std::vector<BYTE> buf(1024);
    ASSERT_TRUE(EnumJobsW(h_, 0, 10, 2, buf.data(), (DWORD)buf.size(), &need, &count));
    EXPECT_EQ(1u, count);

    HANDLE admin = Open(u"PD Printer", PRINTER_ALL_ACCESS);
    ASSERT_TRUE(SetPrinterW(admin, 0, NULL, PRINTER_CONTROL_RESUME));
    // The held job is already printed when the resume call returns; there is no wait.
    EXPECT_EQ((DWORD)JOB_STATUS_PRINTED, PdGetJobStatus(id));
    ASSERT_TRUE(EnumJobsW(h_, 0, 10, 2, buf.data(), (DWORD)buf.size(), &need, &count));
    EXPECT_EQ(0u, count);
}

// Four writers run at once, one handle and one document each, since a handle holds a single
// document.
TEST_F(JobsTest, JobsOfSeveralThreadsKeepTheirOwnBytes)
{
    const int kThreads = 4, kWrites = 100;
    std::vector<DWORD> ids(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it. ids has its full size
        // beforehand and each thread writes its own element, so no lock is needed.
        threads.emplace_back([t, &ids] {
            PRINTER_DEFAULTSW pd = {NULL, NULL, PRINTER_ACCESS_USE};
            HANDLE h = NULL;
            // A thread that cannot open the printer leaves its id at 0, which the check after the
            // join catches.
            if (!OpenPrinterW(W(u"PD Printer"), &h, &pd)) return;
            DOC_INFO_1W di = {W(u"threaded"), NULL, NULL};
            ids[t] = StartDocPrinterW(h, 1, (LPBYTE)&di);
            for (int i = 0; i < kWrites; ++i) {
                // A write carries its thread, its index and a mix of both: t = 2, i = 3 gives 2,
                // 3, 1. A byte that strays into another job breaks the comparison there.
                BYTE chunk[3] = {(BYTE)t, (BYTE)i, (BYTE)(t ^ i)};
                DWORD written;
                WritePrinter(h, chunk, 3, &written);
            }
            EndDocPrinter(h);
            ClosePrinter(h);
        });
    }
    // Joining first makes the ids and the jobs complete before they are read.
    for (auto &th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) {
        SCOPED_TRACE(t);
        ASSERT_NE(0u, ids[t]);
        std::vector<BYTE> expected;
        for (int i = 0; i < kWrites; ++i) {
            expected.push_back((BYTE)t);
            expected.push_back((BYTE)i);
            expected.push_back((BYTE)(t ^ i));
        }
        EXPECT_EQ(expected, JobBytes(ids[t]));
    }
    EXPECT_EQ((DWORD)kThreads, PdGetJobCount());
}

}  // namespace
