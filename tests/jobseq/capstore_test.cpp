// Capture stores: memory chunks and their boundaries, reads at and past
// the data length, emptying for reuse, copies that run short, the run
// arrays, and the temporary files (exclusive names, the temporary
// directory's length).
#include "pdbase.h"
#include "control/capstore.h"
#include "pdplat/testapi_kernel.h"
#include "xltest.h"

#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<BYTE> Pattern(size_t n, BYTE seed)
{
    std::vector<BYTE> v(n);
    for (size_t i = 0; i < n; i++)
        v[i] = (BYTE)(seed + i * 7);
    return v;
}

std::vector<BYTE> ReadAll(CAPSTORE *s)
{
    std::vector<BYTE> out(s->cbData);
    DWORD got = 0;
    if (!out.empty()) {
        EXPECT_TRUE(ReadCaptureStore(s, 0, out.data(), (DWORD)out.size(), &got));
    }
    out.resize(got);
    return out;
}

std::u16string W(const std::string &s) { return std::u16string(s.begin(), s.end()); }

bool FileExists(const WCHAR *path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

struct StoreDeleter {
    void operator()(CAPSTORE *s) const { FreeCaptureStore(s); }
};
using StorePtr = std::unique_ptr<CAPSTORE, StoreDeleter>;

class CaptureStore : public ::testing::Test {
protected:
    void TearDown() override
    {
        TestAllocFailAt(0);
        PdSetTempPath(nullptr);
    }
};

}  // namespace

// Byte n lies in chunk n / 65,536: one byte either side of the boundary
// takes two chunks and the data length follows the highest byte written.
TEST_F(CaptureStore, MemoryChunksMeetAtTheBoundary)
{
    StorePtr s(CreateCaptureStore(7, CAPSTORE_MEMORY));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->wKind, CAPSTORE_MEMORY);
    EXPECT_EQ(s->cChunks, 1);
    EXPECT_EQ(s->cbCapacity, 65536u);
    BYTE a = 0xA1, b = 0xB2;
    ASSERT_TRUE(WriteCaptureStore(s.get(), 65535, &a, 1));
    EXPECT_EQ(s->cChunks, 1);
    ASSERT_TRUE(WriteCaptureStore(s.get(), 65536, &b, 1));
    EXPECT_EQ(s->cChunks, 2);
    EXPECT_EQ(s->cbData, 65537u);
    BYTE two[4] = {};
    DWORD got = 0;
    ASSERT_TRUE(ReadCaptureStore(s.get(), 65535, two, sizeof two, &got));
    EXPECT_EQ(got, 2u);
    EXPECT_EQ(two[0], 0xA1);
    EXPECT_EQ(two[1], 0xB2);
    // Bytes never written read as zero; a chunk that existed keeps its place
    // when the table grows.
    BYTE *first = s->ppChunks[0];
    std::vector<BYTE> big = Pattern(200000, 3);
    ASSERT_TRUE(WriteCaptureStore(s.get(), 10, big.data(), (DWORD)big.size()));
    EXPECT_EQ(s->ppChunks[0], first);
    EXPECT_EQ(s->cChunks, 4);
    std::vector<BYTE> back = ReadAll(s.get());
    ASSERT_EQ(back.size(), 200010u);
    EXPECT_EQ(std::vector<BYTE>(back.begin(), back.begin() + 10), std::vector<BYTE>(10, 0));
    EXPECT_EQ(std::vector<BYTE>(back.begin() + 10, back.end()), big);
}

// Reads stop at the data length, in both kinds of store; an emptied store
// reads as empty although its chunks or its file are kept.
TEST_F(CaptureStore, ReadsStopAtTheDataLengthAndEmptyingKeepsTheStore)
{
    for (WORD kind : {(WORD)CAPSTORE_MEMORY, (WORD)CAPSTORE_FILE}) {
        SCOPED_TRACE(kind);
        StorePtr s(CreateCaptureStore(0x1234, kind));
        ASSERT_TRUE(s);
        std::vector<BYTE> v = Pattern(70000, 1);
        ASSERT_TRUE(AppendCaptureStore(s.get(), v.data(), (DWORD)v.size()));
        EXPECT_EQ(s->cbData, 70000u);
        BYTE buf[100];
        DWORD got = 99;
        EXPECT_FALSE(ReadCaptureStore(s.get(), 70000, buf, sizeof buf, &got));   // at the length
        EXPECT_EQ(got, 0u);
        EXPECT_FALSE(ReadCaptureStore(s.get(), 0, buf, 0, &got));                 // nothing asked
        ASSERT_TRUE(ReadCaptureStore(s.get(), 69990, buf, sizeof buf, &got));     // past the end
        EXPECT_EQ(got, 10u);
        EXPECT_EQ(memcmp(buf, v.data() + 69990, 10), 0);
        EXPECT_EQ(ReadAll(s.get()), v);

        ResetCaptureStore(s.get(), TRUE);
        EXPECT_EQ(s->cbData, 0u);
        EXPECT_FALSE(ReadCaptureStore(s.get(), 0, buf, sizeof buf, &got));
        if (kind == CAPSTORE_MEMORY) {
            EXPECT_EQ(s->cChunks, 2);                 // the chunks stay, with their old bytes
            EXPECT_EQ(s->ppChunks[1][0], v[65536]);
        } else {
            EXPECT_TRUE(FileExists(s->szPath));
        }
        BYTE x = 9;
        ASSERT_TRUE(AppendCaptureStore(s.get(), &x, 1));
        EXPECT_EQ(ReadAll(s.get()), std::vector<BYTE>{9});
        // Writes of nothing, or into no store, fail without a trace.
        EXPECT_FALSE(WriteCaptureStore(s.get(), 0, &x, 0));
        EXPECT_FALSE(WriteCaptureStore(nullptr, 0, &x, 1));
        EXPECT_FALSE(WriteCaptureStore(s.get(), 0xFFFFFFFFu, &x, 2));   // past 4 GB
        EXPECT_EQ(s->cbData, 1u);
    }
}

// A copy that asks for more than the source holds copies what there was
// and reports failure; a whole copy crosses chunks in pieces.
TEST_F(CaptureStore, CopiesRunInPiecesAndAnOverLongOneFails)
{
    StorePtr src(CreateCaptureStore(1, CAPSTORE_MEMORY)), dst(CreateCaptureStore(1, CAPSTORE_FILE));
    ASSERT_TRUE(src && dst);
    std::vector<BYTE> v = Pattern(150000, 5);
    ASSERT_TRUE(AppendCaptureStore(src.get(), v.data(), (DWORD)v.size()));
    ASSERT_TRUE(CopyCaptureStore(src.get(), 1000, dst.get(), 0, 140000));
    EXPECT_EQ(ReadAll(dst.get()), std::vector<BYTE>(v.begin() + 1000, v.begin() + 141000));

    ResetCaptureStore(dst.get(), TRUE);
    EXPECT_FALSE(CopyCaptureStore(src.get(), 100000, dst.get(), 0, 60000));
    EXPECT_EQ(ReadAll(dst.get()), std::vector<BYTE>(v.begin() + 100000, v.end()));
    EXPECT_FALSE(CopyCaptureStore(src.get(), 150000, dst.get(), 0, 1));   // offset at the length
    EXPECT_FALSE(CopyCaptureStore(nullptr, 0, dst.get(), 0, 1));
    EXPECT_FALSE(CopyCaptureStore(src.get(), 0, nullptr, 0, 1));
}

// A store that cannot grow keeps its length; every allocation failure
// while a store is made leaves nothing behind.
TEST_F(CaptureStore, AllocationFailuresLeaveTheStoreAsItWas)
{
    StorePtr s(CreateCaptureStore(1, CAPSTORE_MEMORY));
    ASSERT_TRUE(s);
    std::vector<BYTE> v = Pattern(1000, 2);
    ASSERT_TRUE(AppendCaptureStore(s.get(), v.data(), 1000));
    std::vector<BYTE> big = Pattern(200000, 4);
    for (int n = 1; n <= 3; n++) {
        SCOPED_TRACE(n);
        TestAllocFailAt(n);   // the table, the first and the second new chunk
        EXPECT_FALSE(AppendCaptureStore(s.get(), big.data(), (DWORD)big.size()));
        TestAllocFailAt(0);
        EXPECT_EQ(s->cbData, 1000u);
        EXPECT_EQ(s->cChunks, 1);
    }
    EXPECT_EQ(ReadAll(s.get()), v);
    const long before = TestAllocOutstanding();
    for (int n = 1; n <= 3; n++) {
        TestAllocFailAt(n);
        EXPECT_EQ(CreateCaptureStore(1, CAPSTORE_MEMORY), nullptr) << n;
        TestAllocFailAt(0);
    }
    EXPECT_EQ(TestAllocOutstanding(), before);
}

// Store files are made exclusively: two jobs whose ids share their low 24
// bits, or two jobs with id 0, get files of their own and neither truncates
// the other's; releasing a store deletes its file.
TEST_F(CaptureStore, TemporaryFilesAreMadeExclusively)
{
    StorePtr a(CreateCaptureStore(0x0ABCDE, CAPSTORE_FILE));
    ASSERT_TRUE(a);
    EXPECT_EQ(std::u16string((const char16_t *)a->szPath), u"C:\\Windows\\Temp\\zp0abcde.tmp");
    std::vector<BYTE> va = Pattern(5000, 11);
    ASSERT_TRUE(AppendCaptureStore(a.get(), va.data(), (DWORD)va.size()));
    StorePtr b(CreateCaptureStore(0x7F0ABCDE, CAPSTORE_FILE));
    ASSERT_TRUE(b);
    EXPECT_EQ(std::u16string((const char16_t *)b->szPath), u"C:\\Windows\\Temp\\zp0abcde01.tmp");
    BYTE x = 1;
    ASSERT_TRUE(AppendCaptureStore(b.get(), &x, 1));
    EXPECT_EQ(ReadAll(a.get()), va);

    StorePtr z1(CreateCaptureStore(0, CAPSTORE_FILE)), z2(CreateCaptureStore(0, CAPSTORE_FILE));
    ASSERT_TRUE(z1 && z2);
    EXPECT_NE(std::u16string((const char16_t *)z1->szPath), std::u16string((const char16_t *)z2->szPath));

    // A file someone else left under the name is not overwritten either.
    std::u16string taken = u"C:\\Windows\\Temp\\zp000042.tmp";
    HANDLE h = CreateFileW((LPCWSTR)taken.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD w = 0;
    ASSERT_TRUE(WriteFile(h, "keep", 4, &w, nullptr));
    CloseHandle(h);
    StorePtr c(CreateCaptureStore(0x42, CAPSTORE_FILE));
    ASSERT_TRUE(c);
    EXPECT_EQ(std::u16string((const char16_t *)c->szPath), u"C:\\Windows\\Temp\\zp00004201.tmp");
    h = CreateFileW((LPCWSTR)taken.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    char kept[8] = {};
    DWORD r = 0;
    EXPECT_TRUE(ReadFile(h, kept, sizeof kept, &r, nullptr));
    CloseHandle(h);
    EXPECT_EQ(std::string(kept, r), "keep");
    DeleteFileW((LPCWSTR)taken.c_str());

    std::u16string pathA((const char16_t *)a->szPath);
    a.reset();
    EXPECT_FALSE(FileExists((LPCWSTR)pathA.c_str()));
    EXPECT_TRUE(FileExists(b->szPath));
}

// The temporary directory with its backslash may have 246 characters; at
// 247 the file store cannot be made (the memory store still can).
TEST_F(CaptureStore, ATemporaryDirectoryOf247CharactersHasNoFileStore)
{
    // C:\Windows\Temp\ (16) + two folders of 114 characters with their
    // backslashes = 246.
    std::string base = "C:\\Windows\\Temp\\";
    std::string d1 = base + std::string(114, 'a') + "\\";
    std::string d2 = d1 + std::string(114, 'b') + "\\";
    ASSERT_EQ(d2.size(), 246u);
    std::string d3 = d1 + std::string(115, 'c') + "\\";
    ASSERT_EQ(d3.size(), 247u);
    for (const std::string &d : {d1, d2, d3})
        CreateDirectoryW((LPCWSTR)W(d).c_str(), nullptr);

    PdSetTempPath((LPCWSTR)W(d2).c_str());
    StorePtr ok(CreateCaptureStore(5, CAPSTORE_FILE));
    ASSERT_TRUE(ok);
    std::u16string path((const char16_t *)ok->szPath);
    EXPECT_EQ(path.size(), 246u + 12u);
    EXPECT_TRUE(FileExists(ok->szPath));
    ok.reset();

    PdSetTempPath((LPCWSTR)W(d3).c_str());
    const long before = TestAllocOutstanding();
    EXPECT_EQ(CreateCaptureStore(5, CAPSTORE_FILE), nullptr);
    EXPECT_EQ(TestAllocOutstanding(), before);
    StorePtr mem(CreateCaptureStore(5, CAPSTORE_MEMORY));
    EXPECT_TRUE(mem);
}

// Runs: an entry describes a whole store; appending to no array makes a
// one-entry array; an array and a count that disagree give nothing; with a
// target store the run's bytes go to its end first; a failure keeps the
// old array.
TEST_F(CaptureStore, RunArraysGrowByOneEntryAndCopyToTheTarget)
{
    StorePtr page(CreateCaptureStore(1, CAPSTORE_MEMORY)), job(CreateCaptureStore(1, CAPSTORE_MEMORY));
    ASSERT_TRUE(page && job);
    PAGESNAPSHOT snap = {};
    snap.nPaperSize = 9;
    snap.byTabMark = PAGESNAP_TAB_NONE;
    CAPPAGEINFO e;
    ASSERT_TRUE(AppendCaptureStore(page.get(), "first page", 10));
    InitCapPageInfo(&e, 1, page.get(), &snap);
    EXPECT_EQ(e.cbLength, 10u);
    EXPECT_EQ(e.snap.nPaperSize, 9);

    EXPECT_EQ(AppendCapPageInfo(nullptr, 3, &e, nullptr), nullptr);
    CAPPAGEINFO *a = AppendCapPageInfo(nullptr, 0, &e, job.get());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(AppendCapPageInfo(a, 0, &e, nullptr), nullptr);
    EXPECT_EQ(AppendCapPageInfo(a, 1, nullptr, nullptr), nullptr);
    EXPECT_EQ(a[0].pStore, job.get());
    EXPECT_EQ(a[0].dwOffset, 0u);

    ResetCaptureStore(page.get(), TRUE);
    ASSERT_TRUE(AppendCaptureStore(page.get(), "second", 6));
    InitCapPageInfo(&e, 2, page.get(), nullptr);
    CAPPAGEINFO *b = AppendCapPageInfo(a, 1, &e, job.get());
    ASSERT_NE(b, nullptr);
    a = b;
    EXPECT_EQ(a[1].nKind, 2);
    EXPECT_EQ(a[1].dwOffset, 10u);
    EXPECT_EQ(a[1].cbLength, 6u);
    EXPECT_EQ(a[1].snap.nPaperSize, 0);
    std::vector<BYTE> all = ReadAll(job.get());
    EXPECT_EQ(std::string(all.begin(), all.end()), "first pagesecond");

    // The new array cannot be had: the old one stays whole.
    TestAllocFailAt(2);   // the copy's buffer, then the array
    EXPECT_EQ(AppendCapPageInfo(a, 2, &e, job.get()), nullptr);
    TestAllocFailAt(0);
    EXPECT_EQ(a[1].cbLength, 6u);
    // Without a target the entry keeps its store and offset.
    CAPPAGEINFO *d = DupCapPageInfo(&a[1], nullptr);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->pStore, job.get());
    EXPECT_EQ(d->dwOffset, 10u);
    XlFreeMem(d);
    XlFreeMem(a);
}
