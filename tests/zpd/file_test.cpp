// Opening description files through the file functions: by wide and ANSI
// path, beside a module, and read through the handle when the file is not
// held in memory.
#include <gtest/gtest.h>

#include "pdmodule.h"
#include "pdplat/testapi.h"
#include "zpdtest.h"

#include <cstring>

using namespace zpdtest;

namespace {

// Opens real compiled description files through a Windows path and checks what comes back against
// the bytes on disk. The fixture points the driver directory at the build output before each test,
// so this path resolves to the compiled file there. Later tests reach files by the location of the
// executable, or drop the buffer and compare reads through the handle with the same reads on a
// copy in memory.
const WCHAR kDevDep[] = WSTR("C:\\Windows\\System32\\spool\\drivers\\x64\\3\\PDDEVDEP.ZPD");

struct FileTest : ::testing::Test {
    void SetUp() override { PdSetDriverDir(PD_BIN_DIR); }
};

TEST_F(FileTest, OpensWholeFileIntoMemory)
{
    ZPDFILE *f = OpenZpdFile(kDevDep);
    ASSERT_NE(f, nullptr);
    std::vector<uint8_t> disk = ReadBytes(std::string(PD_BIN_DIR) + "/PDDEVDEP.ZPD");
    ASSERT_NE(f->pBuffer, nullptr);
    // The size is checked first because memcmp below reads disk.size() bytes from the buffer; a
    // shorter buffer must stop the test here.
    ASSERT_EQ(f->cbSize, disk.size());
    EXPECT_EQ(memcmp(f->pBuffer, disk.data(), disk.size()), 0);
    EXPECT_EQ(std::u16string((const char16_t *)f->szPath), std::u16string((const char16_t *)kDevDep));
    CHAR key[32];
    EXPECT_TRUE(GetZpdSectionString(f, "PaperSize", key, sizeof key));
    EXPECT_STREQ(key, "A4");
    CloseZpdFile(f);
}

TEST_F(FileTest, MissingFileGivesNull)
{
    EXPECT_EQ(OpenZpdFile(WSTR("C:\\Windows\\System32\\spool\\drivers\\x64\\3\\NOSUCH.ZPD")), nullptr);
    EXPECT_EQ(OpenZpdFileA("C:\\Windows\\System32\\spool\\drivers\\x64\\3\\NOSUCH.ZPD"), nullptr);
    EXPECT_EQ(OpenZpdFile(nullptr), nullptr);
    // Closing a null file must do no harm, so a caller may close whatever the open returned.
    CloseZpdFile(nullptr);
}

TEST_F(FileTest, AnsiPathOpensTheSameFile)
{
    ZPDFILE *f = OpenZpdFileA("C:\\Windows\\System32\\spool\\drivers\\x64\\3\\PDDEVDEP.ZPD");
    ASSERT_NE(f, nullptr);
    ZPDSECT s;
    EXPECT_TRUE(OpenZpdSection(f, "XLUserDeviceFont", &s));
    CloseZpdFile(f);
}

TEST_F(FileTest, PathBesideTheModule)
{
    // The program folder is mapped to the build output, and the executable name supplies the
    // folder that a NULL module stands for. Both settings are undone at the end so that later
    // tests do not inherit them.
    PdMapPath(WSTR("C:\\Program Files\\PdTest"), PD_BIN_DIR);
    PdSetExeName(WSTR("C:\\Program Files\\PdTest\\HOST.EXE"));
    WCHAR path[MAX_PATH];
    ASSERT_TRUE(BuildSiblingPath(NULL, WSTR("PDCMDSET.ZPD"), path, MAX_PATH));
    EXPECT_EQ(Narrow(path), "C:\\Program Files\\PdTest\\PDCMDSET.ZPD");
    WCHAR tiny[10];
    // The file name alone has 12 characters, so 10 units cannot hold any full path and the build
    // must fail.
    EXPECT_FALSE(BuildSiblingPath(NULL, WSTR("PDCMDSET.ZPD"), tiny, 10));
    ZPDFILE *f = OpenModuleZpdFile(NULL, WSTR("PDCOMMON.ZPD"));
    ASSERT_NE(f, nullptr);
    EXPECT_NE(FindZpdSection(f, "Version"), 0u);
    CloseZpdFile(f);
    PdSetExeName(NULL);
    PdMapPath(WSTR("C:\\Program Files\\PdTest"), NULL);
}

// Without the whole-file buffer (no memory for it) every read goes through
// the handle and gives what the buffered reads give, whether the size is
// known or not.
TEST_F(FileTest, ReadsThroughTheHandleMatchBufferedReads)
{
    for (bool sizeKnown : {true, false}) {
        SCOPED_TRACE(sizeKnown ? "size known" : "size unknown");
        ZPDFILE *f = OpenZpdFile(kDevDep);
        ASSERT_NE(f, nullptr);
        // The copy is taken while the buffer still exists; it is the reference once the block is
        // freed and the pointer cleared.
        Mem m(std::vector<uint8_t>(f->pBuffer, f->pBuffer + f->cbSize));
        GlobalFree(f->pBuffer);
        f->pBuffer = NULL;
        DWORD size = (DWORD)m.bytes.size();
        f->cbSize = sizeKnown ? size : 0;

        BYTE a[16], b[16];
        // Sixteen bytes are asked for with six left, so both ways return the short count 6.
        EXPECT_EQ(ReadZpdData(f, a, 16, size - 6), 6);
        EXPECT_EQ(ReadZpdData(m.F(), b, 16, size - 6), 6);
        EXPECT_EQ(memcmp(a, b, 6), 0);
        EXPECT_EQ(ReadZpdData(f, a, 4, size + 10), 0);
        DWORD d;
        EXPECT_FALSE(ReadZpdDword(f, size - 2, &d));
        for (const char *name : {"PaperSize", "InTray", "MessageStr", "Copies", "Missing"}) {
            SCOPED_TRACE(name);
            EXPECT_EQ(FindZpdSection(f, name), FindZpdSection(m.F(), name));
            CHAR k1[64] = "x", k2[64] = "x";
            EXPECT_EQ(GetZpdSectionString(f, name, k1, sizeof k1), GetZpdSectionString(m.F(), name, k2, sizeof k2));
            EXPECT_STREQ(k1, k2);
        }
        CHAR v[64];
        ASSERT_TRUE(GetZpdPairValue(f, "DevInfo", "PDLType", v, sizeof v));
        EXPECT_STREQ(v, "2.1");
        ZPDSECT s;
        ASSERT_TRUE(OpenZpdSection(f, "MessageStr", &s));
        ZPDCHAIN ch;
        ZpdChainBegin(&s, &ch);
        ZPDENTRY e;
        ASSERT_TRUE(ZpdChainNext(f, &ch, &e, nullptr));
        WCHAR w[291];
        ASSERT_TRUE(ReadZpdStringW(f, e.dwText, w, 291));
        EXPECT_EQ(Narrow(w), "Warning");
        CloseZpdFile(f);
    }
}

} // namespace
