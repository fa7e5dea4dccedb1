// The printer escapes of PDXLREND.DLL as the printer-interface core and
// applications send them: every escape with an absent, a short, an exact
// and a long block (blocks are allocated to their size, so a read or write
// past one is caught by the sanitizer build), the 16-bit code of
// QUERYESCSUPPORT, the copy count, the per-page list and its size
// arithmetic, the credentials' byte map, the tab-sheet capture, and the
// settings-file escapes through a stand-in PDUIPROC beside the renderer.
// The PDEV is read back as the printer-interface core reads it, through
// XLESC_GETPDEV.
#include "pdbase.h"
#include "pdddi.h"
#include "devmode/oemdev.h"
#include "devmode/perpage.h"
#include "userreg/credstore.h"
#include "xlpdev.h"
#include "xlesc.h"
#include "pdplat/testapi.h"
#include "xlcheck.h"
#include "rendhost.h"

#include "../support/binfolder.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const WCHAR kUiProcDll[] = WSTR("C:\\Windows\\System32\\spool\\drivers\\x64\\3\\PDUIPROC.DLL");

// The sample printer's settings at 600 dpi, two copies.
std::vector<BYTE> AppDevMode()
{
    std::vector<BYTE> buf = AppDevMode(600, 600, OEMDEV_ORIENT_PORTRAIT);
    OEMDEVMODE *dm = (OEMDEVMODE *)buf.data();
    dm->oem.nCopies = 2;
    SetOEMDevChecksum(&dm->oem);
    return buf;
}

// A block of exactly n bytes on the heap, filled with a pattern.
std::unique_ptr<BYTE[]> Block(size_t n, BYTE seed = 0x41)
{
    std::unique_ptr<BYTE[]> p(new BYTE[n ? n : 1]);
    for (size_t i = 0; i < n; i++)
        p[i] = (BYTE)(seed + i * 7);
    return p;
}

// A folder with the renderer and its files from the build, and the
// stand-in PDUIPROC in place of the real one.
std::string StandInFolder()
{
    static std::string dir;
    if (!dir.empty())
        return dir;
    dir = CopyBinFolderWithout(PD_BIN_DIR, "pdesc", {"PDUIPROC.DLL"});
    if (dir.empty())
        return dir;
    fs::copy_file(std::string(ESC_MOD_DIR) + "/PDUIPROC.DLL", dir + "/PDUIPROC.DLL");
    std::atexit([] { fs::remove_all(dir); });
    return dir;
}

class Escape : public ::testing::Test {
protected:
    HMODULE dll = nullptr;
    DRVFN fn[32] = {};
    HANDLE hPrinter = nullptr;
    HDEV hdev = nullptr;
    DHPDEV pdev = nullptr;
    SURFOBJ so = {};
    PFN_DrvEscape esc = nullptr;

    virtual std::string DriverDir() { return PD_BIN_DIR; }
    // The printer's stored settings, before the PDEV is made.
    virtual void PreparePrinter() {}

    void SetUp() override
    {
        std::string dir = DriverDir();
        ASSERT_FALSE(dir.empty());
        PdSetDriverDir(dir.c_str());
        PdRegistryReset();
        PdSpoolReset();
        ASSERT_TRUE(PdAddPrinter(WSTR("XL Sample"), WSTR("USB001"), WSTR("PCL XL Driver"), TRUE));
        ASSERT_TRUE(OpenPrinterW((LPWSTR)WSTR("XL Sample"), &hPrinter, nullptr));
        ASSERT_NO_FATAL_FAILURE(PreparePrinter());
        dll = LoadLibraryW(kDriverDll);
        ASSERT_NE(dll, nullptr) << GetLastError();
        auto query = (PFN_QUERYTABLE)(void *)GetProcAddress(dll, "QueryFunctionTblPtr");
        ASSERT_NE(query, nullptr);
        ASSERT_EQ(query(fn, 32), 32u);
        esc = (PFN_DrvEscape)(void *)Get(INDEX_DrvEscape);
        ASSERT_NE(esc, nullptr);

        hdev = PdEngCreateDevice(fn, 32);
        ASSERT_NE(hdev, nullptr);
        GDIINFO gi = {};
        DEVINFO di = {};
        HSURF patterns[HS_DDI_MAX] = {};
        std::vector<BYTE> dm = AppDevMode();
        pdev = ((PFN_DrvEnablePDEV)(void *)Get(INDEX_DrvEnablePDEV))(
            (DEVMODEW *)dm.data(), (LPWSTR)WSTR("USB001"), HS_DDI_MAX, patterns, sizeof gi, (ULONG *)&gi, sizeof di,
            &di, hdev, (LPWSTR)WSTR("XL Sample"), hPrinter);
        ASSERT_NE(pdev, nullptr) << GetLastError();
        ASSERT_TRUE(PdEngSetDevicePdev(hdev, pdev, di.hpalDefault, &gi));
        ((PFN_DrvCompletePDEV)(void *)Get(INDEX_DrvCompletePDEV))(pdev, hdev);
        // The escapes reach the renderer on an information DC's record too:
        // a surface object that names the PDEV.
        so.dhpdev = pdev;
        so.hdev = hdev;
        so.iType = STYPE_DEVICE;
    }
    void TearDown() override
    {
        if (pdev)
            ((PFN_DrvDisablePDEV)(void *)Get(INDEX_DrvDisablePDEV))(pdev);
        if (hdev)
            PdEngDeleteDevice(hdev);
        if (hPrinter)
            ClosePrinter(hPrinter);
        if (dll)
            FreeLibrary(dll);
        PdSpoolReset();
        PdSetDriverDir(PD_BIN_DIR);
    }

    PFN Get(ULONG index) const
    {
        for (const DRVFN &f : fn)
            if (f.iFunc == index)
                return f.pfn;
        return nullptr;
    }

    ULONG Esc(ULONG code, ULONG cjIn, const void *in, ULONG cjOut = 0, void *out = nullptr)
    {
        return esc(&so, code, cjIn, const_cast<void *>(in), cjOut, out);
    }

    // The PDEV as the printer-interface core sees it.
    std::vector<BYTE> Pdev()
    {
        std::vector<BYTE> v(XLPDEV_SIZE);
        EXPECT_EQ(Esc(XLESC_GETPDEV, 0, nullptr, (ULONG)v.size(), v.data()), 1u);
        return v;
    }
    static DWORD U32(const std::vector<BYTE> &v, size_t at)
    {
        DWORD d;
        memcpy(&d, v.data() + at, 4);
        return d;
    }
};

// Offsets in the PDEV record of what the escapes set.
const size_t kWmk = 26408, kTabDraw = 26412, kTabIndex = 26736, kOrigin = 26696, kPerPage = 26744,
             kTabAfter = 26752, kTabDefined = 26756, kSnapMark = 25868 + 515, kJobId = 26778, kDiscard = 26812,
             kForm = 26824, kDate = 26832, kOem = 232, kDevOption = 10956, kCopies = 15080, kCapture = 26624;

}  // namespace

// Each escape with an input block: absent and short answer 0 and change
// nothing; exact and long answer 1, and only the block's first bytes count.
TEST_F(Escape, InputBlocksAbsentShortExactLong)
{
    struct Row {
        const char *name;
        ULONG code;
        ULONG cb;       // the block's minimum
        size_t at;      // where its bytes land in the PDEV
        size_t cbKept;  // how many of them land there
        size_t from;    // from this byte of the block on
    };
    const Row rows[] = {
        {"SETWMKDRAW", XLESC_SETWMKDRAW, 4, kWmk, 4},
        {"SETTABDRAW", XLESC_SETTABDRAW, 4, kTabDraw, 4},
        {"SETTABINDEX", XLESC_SETTABINDEX, 4, kTabIndex, 4},
        {"SETPAGEORIGIN", XLESC_SETPAGEORIGIN, 4, kOrigin, 4},
        {"SETTABAFTERPAGE", XLESC_SETTABAFTERPAGE, 4, kTabAfter, 4},
        {"SETTABDEFINED", XLESC_SETTABDEFINED, 4, kTabDefined, 4},
        {"SETDRIVERJOBID", XLESC_SETDRIVERJOBID, 27, kJobId, 26},
        {"SETDATESTAMP", XLESC_SETDATESTAMP, 9, kDate, 8},
        {"SETFORMFILE", XLESC_SETFORMFILE, 8, kForm, 8},
        {"SETOEMDEV", XLESC_SETOEMDEV, OEMDEV_SIZE, kOem, OEMDEV_SIZE},
        {"SETDEVOPTION", XLESC_SETDEVOPTION, DEVOPTION_SIZE, kDevOption, DEVOPTION_SIZE},
        {"SETPAGESNAPFLAG", XLESC_SETPAGESNAPFLAG, 5, kSnapMark, 1, 4},
        {"SETAUTHINFO", XLESC_SETAUTHINFO, sizeof(AUTHINFO), kOem + 5673, 1},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        const std::vector<BYTE> before = Pdev();
        // Absent: no pointer, or a pointer with no size.
        auto some = Block(r.cb);
        EXPECT_EQ(Esc(r.code, 0, nullptr), 0u);
        EXPECT_EQ(Esc(r.code, r.cb, nullptr), 0u);
        EXPECT_EQ(Esc(r.code, 0, some.get()), 0u);
        // Short by one byte, in a block of exactly that size.
        auto shortBlock = Block(r.cb - 1);
        EXPECT_EQ(Esc(r.code, r.cb - 1, shortBlock.get()), 0u);
        EXPECT_EQ(Pdev(), before);
        // Exact.
        auto exact = Block(r.cb, 0x31);
        EXPECT_EQ(Esc(r.code, r.cb, exact.get()), 1u);
        std::vector<BYTE> after = Pdev();
        EXPECT_EQ(memcmp(after.data() + r.at, exact.get() + r.from, r.cbKept), 0);
        // Long: the bytes behind the block's size are not taken.
        auto longer = Block(r.cb + 9, 0x52);
        EXPECT_EQ(Esc(r.code, r.cb + 9, longer.get()), 1u);
        after = Pdev();
        EXPECT_EQ(memcmp(after.data() + r.at, longer.get() + r.from, r.cbKept), 0);
        if (r.cbKept + 1 == r.cb) { // a text field: its last byte is the terminator
            EXPECT_EQ(after[r.at + r.cbKept], 0);
        }
    }
    // The settings and the form file as they were.
    const std::vector<BYTE> dm = AppDevMode();
    EXPECT_EQ(Esc(XLESC_SETOEMDEV, OEMDEV_SIZE, &((const OEMDEVMODE *)dm.data())->oem), 1u);
    const LONGLONG none = -1;
    EXPECT_EQ(Esc(XLESC_SETFORMFILE, 8, &none), 1u);
}

// The escapes with an output block: absent and short answer 0 and write
// nothing; exact and long answer 1 and write only the block's size.
TEST_F(Escape, OutputBlocksAbsentShortExactLong)
{
    struct Row {
        const char *name;
        ULONG code;
        ULONG cb;
    };
    const Row rows[] = {
        {"GETPDEV", XLESC_GETPDEV, XLPDEV_SIZE},
        {"HASPERPAGELIST", XLESC_HASPERPAGELIST, 4},
        {"QUERYDISCARD", XLESC_QUERYDISCARD, 4},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(Esc(r.code, 0, nullptr, 0, nullptr), 0u);
        EXPECT_EQ(Esc(r.code, 0, nullptr, r.cb, nullptr), 0u);
        auto shortBlock = Block(r.cb - 1);
        auto copy = Block(r.cb - 1);
        EXPECT_EQ(Esc(r.code, 0, nullptr, r.cb - 1, shortBlock.get()), 0u);
        EXPECT_EQ(memcmp(shortBlock.get(), copy.get(), r.cb - 1), 0);
        auto exact = Block(r.cb);
        EXPECT_EQ(Esc(r.code, 0, nullptr, r.cb, exact.get()), 1u);
        auto longer = Block(r.cb + 5);
        EXPECT_EQ(Esc(r.code, 0, nullptr, r.cb + 5, longer.get()), 1u);
        EXPECT_EQ(memcmp(longer.get(), exact.get(), r.cb), 0);
        for (int i = 0; i < 5; i++)
            EXPECT_EQ(longer[r.cb + i], (BYTE)(0x41 + (r.cb + i) * 7));
    }
    // What the answers hold.
    DWORD v = 7;
    EXPECT_EQ(Esc(XLESC_QUERYDISCARD, 0, nullptr, 4, &v), 1u);
    EXPECT_EQ(v, 0u);
    EXPECT_EQ(Esc(XLESC_DISCARDOUTPUT, 0, nullptr), 1u);
    EXPECT_EQ(Esc(XLESC_QUERYDISCARD, 0, nullptr, 4, &v), 1u);
    EXPECT_EQ(v, 1u);
    EXPECT_EQ(U32(Pdev(), kDiscard), 1u);
    std::vector<BYTE> p = Pdev();
    EXPECT_EQ(U32(p, 0) & 0xFFFF, 0x8940u);
    EXPECT_EQ(U32(p, 4), XLPDEV_SIZE);
}

// The escapes without blocks answer 1 whatever they are given; unknown
// codes answer 0; a surface without a valid PDEV answers 0 with
// ERROR_INVALID_PARAMETER.
TEST_F(Escape, CodesWithoutBlocksAndUnknownCodes)
{
    const ULONG ones[] = {XLESC_FREEPERPAGELIST, XLESC_RESETPAGEDRAWSTATE, XLESC_RESETPAGEGS,
                          XLESC_REMOVESOFTFONTS, XLESC_MERGECAPTURE, XLESC_NOOP_30008,
                          XLESC_NOOP_30009, XLESC_NOOP_3000A, XLESC_NOOP_3000F,
                          XLESC_NOOP_30010, XLESC_DISCARDOUTPUT};
    auto block = Block(16);
    for (ULONG c : ones) {
        EXPECT_EQ(Esc(c, 0, nullptr), 1u) << std::hex << c;
        EXPECT_EQ(Esc(c, 16, block.get(), 16, block.get()), 1u) << std::hex << c;
    }
    const ULONG unknown[] = {0, 1, 19, 9999, 10005, 0x10000, 0x10003, 0x20003, 0x20011, 0x30001, 0x30012, 0x40000,
                             0x40005, 0x40021, 0xFFFFFFFF};
    for (ULONG c : unknown)
        EXPECT_EQ(Esc(c, 16, block.get(), 16, block.get()), 0u) << std::hex << c;

    SURFOBJ bad = so;
    BYTE notPdev[64] = {};
    bad.dhpdev = (DHPDEV)notPdev;
    DWORD v = 5;
    SetLastError(0);
    EXPECT_EQ(esc(&bad, SETCOPYCOUNT, 4, &v, 4, &v), 0u);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    SetLastError(0);
    EXPECT_EQ(esc(nullptr, XLESC_DISCARDOUTPUT, 0, nullptr, 0, nullptr), 0u);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
}

// The note of what the job's settings could not have: what a job kept on
// the device lacks, judged on the settings the PDEV holds now (as the
// printer-interface core left them at the document's start), in the
// words of the pages; empty for settings that lack nothing.  The text is
// UTF-16, one line a thing, cut to the block given; an absent block or one
// too short for its terminator answers 0.
TEST_F(Escape, SettingsNoteNamesWhatAJobKeptOnTheDeviceLacks)
{
    EXPECT_EQ(Esc(XLESC_GETSETTINGSNOTE, 0, nullptr, 0, nullptr), 0u);
    auto one = Block(1);
    EXPECT_EQ(Esc(XLESC_GETSETTINGSNOTE, 0, nullptr, 1, one.get()), 0u);
    EXPECT_EQ(one[0], 0x41);
    auto note = [&](ULONG cb) {
        std::vector<char16_t> text(cb / 2 + 4, u'*');
        EXPECT_EQ(Esc(XLESC_GETSETTINGSNOTE, 0, nullptr, cb, text.data()), 1u);
        for (size_t i = cb / 2; i < text.size(); i++)
            EXPECT_EQ(text[i], u'*') << "written past the block at " << i;
        return std::u16string(text.data());
    };
    EXPECT_EQ(note(2048), u"");
    const struct {
        const char *what;
        BYTE method;
        const char *id, *box;
        const char16_t *line;
    } rows[] = {
        {"Secure Print without its ID and password", 3, "", "", u"what its setting \"Output Mode\" (Secure Print) "
                                                                  u"needs: the settings hold no ID and Password, so"},
        {"Secure Print without its password", 3, "1234", "", u"the settings hold no Password, so the device holds"},
        {"Save in User Box without its box number", 7, "", "", u"what its setting \"Output Mode\" (Save in User "
                                                                u"Box) needs: the settings hold no Box Number, so"},
        {"Save in User Box and Print without its box number", 8, "", "", u"(Save in User Box and Print) needs: the "
                                                                         u"settings hold no Box Number, so"},
        {"Save in User Box with its box number", 7, "", "12345", nullptr},
        {"Print", 0, "", "", nullptr},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        std::vector<BYTE> dm = AppDevMode();
        OEMDEV *o = &((OEMDEVMODE *)dm.data())->oem;
        o->nOutputMethod = r.method;
        memset(o->szSecurePrintId, 0, sizeof o->szSecurePrintId);
        strcpy(o->szSecurePrintId, r.id);
        o->nSecurePrintPassLen = 0;
        memset(o->szBoxNum, 0, sizeof o->szBoxNum);
        strcpy(o->szBoxNum, r.box);
        ASSERT_EQ(Esc(XLESC_SETOEMDEV, OEMDEV_SIZE, o), 1u);
        const std::u16string text = note(2048);
        if (!r.line) {
            EXPECT_EQ(text, u"");
            continue;
        }
        EXPECT_NE(text.find(r.line), std::u16string::npos) << std::string(text.begin(), text.end());
        EXPECT_EQ(text.back(), u'\n');
        EXPECT_EQ(text.find(u'\n'), text.size() - 1) << "one line";
        // A block of 11 characters holds the first 10 and the terminator.
        EXPECT_EQ(note(22), text.substr(0, 10));
    }
}

// QUERYESCSUPPORT reads a 16-bit code: the private codes above 0xFFFF are
// asked about by their low 16 bits and never reported.
TEST_F(Escape, QueryReadsASixteenBitCode)
{
    struct Row {
        DWORD asked;
        ULONG cb;
        ULONG answer;
    };
    const Row rows[] = {
        {QUERYESCSUPPORT, 2, 1},
        {SETCOPYCOUNT, 2, 1},
        {SETCOPYCOUNT, 4, 1},
        {0x00010011, 4, 1},        // 17 in the low 16 bits
        {XLESC_SETPERPAGELIST, 4, 0},  // 0x000A
        {XLESC_GETPDEV, 4, 0},      // 0x0001
        {XLESC_DISCARDOUTPUT, 4, 0},
        {PASSTHROUGH, 2, 0},
        {SETCOPYCOUNT, 1, 0},      // short
        {SETCOPYCOUNT, 0, 0},      // absent
        {XLESC_SETTINGEXPORT, 2, 1},   // the real PDUIPROC's settings-file functions
        {XLESC_GETERRORMSG, 2, 1},
    };
    for (const Row &r : rows) {
        auto in = Block(r.cb);
        memcpy(in.get(), &r.asked, r.cb < 4 ? r.cb : 4);
        EXPECT_EQ(Esc(QUERYESCSUPPORT, r.cb, in.get()), r.answer) << std::hex << r.asked << " " << r.cb;
    }
    EXPECT_EQ(Esc(QUERYESCSUPPORT, 2, nullptr), 0u);
    EXPECT_EQ(PdGetModuleRefCount(WSTR("PDUIPROC.DLL")), 0);
}

// SETCOPYCOUNT: the count from the input when there is one, reported in
// the output when there is one; a block too small for the count answers 0.
TEST_F(Escape, CopyCount)
{
    DWORD out = 0;
    EXPECT_EQ(Esc(SETCOPYCOUNT, 0, nullptr, 4, &out), 1u);
    EXPECT_EQ(out, 2u);   // the DEVMODE's count, kept
    DWORD in = 5;
    out = 0;
    EXPECT_EQ(Esc(SETCOPYCOUNT, 4, &in, 4, &out), 1u);
    EXPECT_EQ(out, 5u);
    EXPECT_EQ(U32(Pdev(), kCopies), 5u);
    in = 9;
    EXPECT_EQ(Esc(SETCOPYCOUNT, 4, &in, 0, nullptr), 1u);
    EXPECT_EQ(U32(Pdev(), kCopies), 9u);
    auto shortIn = Block(3);
    auto shortOut = Block(3);
    EXPECT_EQ(Esc(SETCOPYCOUNT, 3, shortIn.get(), 4, &out), 0u);
    in = 11;
    EXPECT_EQ(Esc(SETCOPYCOUNT, 4, &in, 3, shortOut.get()), 0u);
    EXPECT_EQ(shortOut[0], 0x41);
    EXPECT_EQ(U32(Pdev(), kCopies), 9u);
}

// The per-page list: a header of 82 bytes and n entries of 574; the copy
// points at its own entries. A count whose entries do not fit the input is
// a short input, also when 574 x n wraps 32 bits.
TEST_F(Escape, PerPageList)
{
    auto list = [](DWORD n, size_t cb) {
        auto b = Block(cb);
        memcpy(b.get() + PERPAGELIST_COUNT_AT, &n, 4);
        return b;
    };
    DWORD has = 7;
    EXPECT_EQ(Esc(XLESC_HASPERPAGELIST, 0, nullptr, 4, &has), 1u);
    EXPECT_EQ(has, 0u);
    EXPECT_EQ(Esc(XLESC_FREEPERPAGELIST, 0, nullptr), 1u);   // none held

    const size_t two = 82 + 574 * 2;
    auto b2 = list(2, two + 3);
    ASSERT_EQ(Esc(XLESC_SETPERPAGELIST, (ULONG)(two + 3), b2.get()), 1u);
    BYTE *copy;
    memcpy(&copy, Pdev().data() + kPerPage, sizeof copy);
    ASSERT_NE(copy, nullptr);
    BYTE *entries;
    memcpy(&entries, copy + PERPAGELIST_ENTRIES_AT, sizeof entries);
    EXPECT_EQ(entries, copy + 82);
    EXPECT_EQ(memcmp(copy, b2.get(), PERPAGELIST_ENTRIES_AT), 0);
    // The entries as given, but for their holes: the sample printer has no
    // punch kit installed.
    std::vector<BYTE> kept(b2.get(), b2.get() + two);
    for (size_t e = 82; e < two; e += 574)
        memset(&kept[e + offsetof(PERPAGEENTRY, nHolePunch)], 0, 2);
    EXPECT_EQ(memcmp(copy + 46, kept.data() + 46, two - 46), 0);
    EXPECT_EQ(Esc(XLESC_HASPERPAGELIST, 0, nullptr, 4, &has), 1u);
    EXPECT_EQ(has, 1u);

    // Three entries announced in the size of two; a count whose entries
    // wrap 32 bits to a size the input reaches; a header cut short. The
    // list held stays.
    struct Bad {
        DWORD n;
        size_t cb;
    };
    const DWORD wraps = 7482522;   // 574 x n = 2^32 + 332
    const Bad bad[] = {{3, two}, {wraps, 82 + 332}, {wraps, 82 + 574}, {0xFFFFFFFF, 82 + 574 * 3}, {0, 81}};
    for (const Bad &b : bad) {
        auto in = list(b.n, b.cb);
        EXPECT_EQ(Esc(XLESC_SETPERPAGELIST, (ULONG)b.cb, in.get()), 0u) << b.n << " " << b.cb;
        BYTE *now;
        memcpy(&now, Pdev().data() + kPerPage, sizeof now);
        EXPECT_EQ(now, copy);
    }

    // An empty list is a list; a second list replaces the first.
    auto b0 = list(0, 82);
    EXPECT_EQ(Esc(XLESC_SETPERPAGELIST, 82, b0.get()), 1u);
    memcpy(&copy, Pdev().data() + kPerPage, sizeof copy);
    memcpy(&entries, copy + PERPAGELIST_ENTRIES_AT, sizeof entries);
    EXPECT_EQ(entries, copy + 82);
    EXPECT_EQ(Esc(XLESC_FREEPERPAGELIST, 0, nullptr), 1u);
    EXPECT_EQ(Esc(XLESC_HASPERPAGELIST, 0, nullptr, 4, &has), 1u);
    EXPECT_EQ(has, 0u);
    // A list left held is the PDEV's to free (the sanitizer build checks).
    EXPECT_EQ(Esc(XLESC_SETPERPAGELIST, (ULONG)(two + 3), b2.get()), 1u);
}

// The credentials land in the private settings at their places, nothing
// else of the settings changes, and nothing is deciphered.
TEST_F(Escape, AuthInfoByteMap)
{
    const std::vector<BYTE> before = Pdev();
    auto auth = Block(sizeof(AUTHINFO), 0x10);
    ASSERT_EQ(Esc(XLESC_SETAUTHINFO, sizeof(AUTHINFO), auth.get()), 1u);
    const std::vector<BYTE> after = Pdev();
    struct Move {
        size_t from, to, cb;
    };
    const Move map[] = {{0, 5673, 1},     {2, 5674, 162},   {164, 5836, 81}, {246, 5918, 2},
                        {248, 5920, 9},   {257, 5929, 73},  {330, 6002, 2},  {332, 1072, 2},
                        {334, 604, 17},   {351, 621, 73},   {424, 694, 2}};
    std::vector<bool> moved(OEMDEV_SIZE, false);
    for (const Move &m : map) {
        EXPECT_EQ(memcmp(after.data() + kOem + m.to, auth.get() + m.from, m.cb), 0) << m.from << " -> " << m.to;
        for (size_t i = 0; i < m.cb; i++)
            moved[m.to + i] = true;
    }
    for (size_t i = 0; i < OEMDEV_SIZE; i++)
        if (!moved[i]) {
            ASSERT_EQ(after[kOem + i], before[kOem + i]) << "settings byte " << i;
        }
    EXPECT_EQ(memcmp(after.data(), before.data(), kOem), 0);
    EXPECT_EQ(memcmp(after.data() + kOem + OEMDEV_SIZE, before.data() + kOem + OEMDEV_SIZE, 26744 - kOem - OEMDEV_SIZE),
              0);
}

// The tab mark of XLESC_SETPAGESNAPFLAG goes to the current page's snapshot
// while no page is captured, whatever the index.
TEST_F(Escape, PageSnapFlag)
{
    BYTE in[5] = {0, 0, 0, 0, 1};
    EXPECT_EQ(Esc(XLESC_SETPAGESNAPFLAG, 5, in), 1u);
    EXPECT_EQ(Pdev()[kSnapMark], 1);
    DWORD index = 3;
    memcpy(in, &index, 4);
    in[4] = 0xFF;
    EXPECT_EQ(Esc(XLESC_SETPAGESNAPFLAG, 5, in), 1u);
    EXPECT_EQ(Pdev()[kSnapMark], 0xFF);
}

// A document whose page holds a tab sheet captured through the escapes:
// the page's bytes before and after the capture reach the job, the tab
// sheet's own bytes only as the stream "TABPROC", and an inserted tab sheet
// is a page of its own that does not count as a side.
TEST_F(Escape, TabSheetCaptureBecomesAStream)
{
    HSURF hsurf = ((PFN_DrvEnableSurface)(void *)Get(INDEX_DrvEnableSurface))(pdev);
    ASSERT_NE(hsurf, nullptr);
    SURFOBJ *s = EngLockSurface(hsurf);
    ASSERT_NE(s, nullptr);
    DOC_INFO_1W doc = {};
    doc.pDocName = (LPWSTR)WSTR("tab sheet");
    DWORD job = StartDocPrinterW(hPrinter, 1, (LPBYTE)&doc);
    ASSERT_NE(job, 0u);
    ASSERT_TRUE(((PFN_DrvStartDoc)(void *)Get(INDEX_DrvStartDoc))(s, (LPWSTR)WSTR("tab sheet"), job));
    ASSERT_TRUE(((PFN_DrvStartPage)(void *)Get(INDEX_DrvStartPage))(s));
    ASSERT_EQ(esc(s, XLESC_SETPAGEDEFAULTCTM, 0, nullptr, 0, nullptr), 1u);
    ASSERT_EQ(esc(s, XLESC_BEGINTABCAPTURE, 0, nullptr, 0, nullptr), 1u);
    std::vector<BYTE> p = Pdev();
    EXPECT_EQ(U32(p, kCapture), 1u);
    EXPECT_EQ(U32(p, kTabDefined), 1u);
    // What is drawn now is the tab sheet's; a capture begun again drops
    // what the first one held.
    ASSERT_EQ(esc(s, XLESC_SETPAGEDEFAULTCTM, 0, nullptr, 0, nullptr), 1u);
    ASSERT_EQ(esc(s, XLESC_BEGINTABCAPTURE, 0, nullptr, 0, nullptr), 1u);
    ASSERT_EQ(esc(s, XLESC_SETCLIPTOPAGE, 0, nullptr, 0, nullptr), 1u);
    ASSERT_EQ(esc(s, XLESC_ENDTABCAPTURE, 0, nullptr, 0, nullptr), 1u);
    EXPECT_EQ(U32(Pdev(), kCapture), 0u);
    // Ending a capture that is not running does nothing.
    ASSERT_EQ(esc(s, XLESC_ENDTABCAPTURE, 0, nullptr, 0, nullptr), 1u);
    ASSERT_TRUE(((PFN_DrvSendPage)(void *)Get(INDEX_DrvSendPage))(s));
    const DWORD sides = U32(Pdev(), 26692);
    ASSERT_EQ(esc(s, XLESC_INSERTTABSHEET, 0, nullptr, 0, nullptr), 1u);
    EXPECT_EQ(U32(Pdev(), 26692), sides);
    ASSERT_TRUE(((PFN_DrvEndDoc)(void *)Get(INDEX_DrvEndDoc))(s, 0));
    EndDocPrinter(hPrinter);
    EngUnlockSurface(s);
    ((PFN_DrvDisableSurface)(void *)Get(INDEX_DrvDisableSurface))(pdev);

    const BYTE *pb = nullptr;
    size_t cb = 0;
    ASSERT_TRUE(PdGetJobBytes(job, &pb, &cb));
    xlcheck::Result r = xlcheck::CheckJob(pb, cb);
    EXPECT_TRUE(r.errors.empty()) << r.listing;
    const std::string &l = r.listing;
    // The page: SetPageDefaultCTM, PushGS, the stream defined, PopGS,
    // EndPage; then the tab sheet's page running the stream.
    size_t ctm = l.find("SetPageDefaultCTM"), push = l.find("PushGS", ctm), begin = l.find("BeginStream", push),
           end = l.find("EndStream", begin), pop = l.find("PopGS", end),
           endPage = l.find("EndPage", pop), page2 = l.find("BeginPage", endPage),
           exec = l.find("ExecStream", page2), endPage2 = l.find("EndPage", exec);
    EXPECT_NE(ctm, std::string::npos) << l;
    EXPECT_NE(push, std::string::npos) << l;
    EXPECT_NE(begin, std::string::npos) << l;
    EXPECT_NE(end, std::string::npos) << l;
    EXPECT_NE(pop, std::string::npos) << l;
    EXPECT_NE(endPage, std::string::npos) << l;
    EXPECT_NE(page2, std::string::npos) << l;
    EXPECT_NE(exec, std::string::npos) << l;
    EXPECT_NE(endPage2, std::string::npos) << l;
    EXPECT_NE(l.find("TABPROC"), std::string::npos) << l;
    EXPECT_EQ(l.find("PushGS", push + 1), std::string::npos) << l;
    EXPECT_EQ(l.find("SetPageDefaultCTM", ctm + 1), std::string::npos) << l;
    // The stream's data: the 16-byte stream header, then the tab sheet's
    // bytes: its SetClipToPage alone.
    const std::string data = std::string(") HP-PCL XL;2;1\n") + "\x69";
    std::string all((const char *)pb, cb);
    EXPECT_NE(all.find(std::string("\xFA\x11\x00\x00\x00", 5) + data), std::string::npos);
}

// The escapes go through the platform's printer DC as an application
// sends them.
TEST_F(Escape, ThroughTheApplicationsPrinterDc)
{
    HDC dc = CreateDCW(WSTR("WINSPOOL"), WSTR("XL Sample"), nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    WORD q = SETCOPYCOUNT;
    EXPECT_EQ(ExtEscape(dc, QUERYESCSUPPORT, 2, (LPCSTR)&q, 0, nullptr), 1);
    DWORD q32 = XLESC_QUERYDISCARD;
    EXPECT_EQ(ExtEscape(dc, QUERYESCSUPPORT, 4, (LPCSTR)&q32, 0, nullptr), 0);
    DWORD v = 9;
    EXPECT_EQ(ExtEscape(dc, (int)XLESC_QUERYDISCARD, 0, nullptr, 4, (LPSTR)&v), 1);
    EXPECT_EQ(v, 0u);
    EXPECT_EQ(ExtEscape(dc, (int)XLESC_DISCARDOUTPUT, 0, nullptr, 0, nullptr), 1);
    EXPECT_EQ(ExtEscape(dc, (int)XLESC_QUERYDISCARD, 0, nullptr, 4, (LPSTR)&v), 1);
    EXPECT_EQ(v, 1u);
    EXPECT_EQ(ExtEscape(dc, (int)XLESC_QUERYDISCARD, 0, nullptr, 3, (LPSTR)&v), 0);
    std::vector<BYTE> p(XLPDEV_SIZE);
    EXPECT_EQ(ExtEscape(dc, (int)XLESC_GETPDEV, 0, nullptr, (int)p.size(), (LPSTR)p.data()), 1);
    EXPECT_EQ(U32(p, kDiscard), 1u);
    DeleteDC(dc);
}

namespace {

// The same renderer with a PDUIPROC that has the settings-file functions.
class SettingsFileEscape : public Escape {
protected:
    HMODULE ui = nullptr;
    void (*lastCall)(const char **, const char **, const char **) = nullptr;

    std::string DriverDir() override { return StandInFolder(); }
    // The stand-in PDUIPROC has no settings defaults for PDUICORE to build
    // the printer's settings from: the printer keeps its own, whole.
    void PreparePrinter() override
    {
        std::vector<BYTE> stored = AppDevMode();
        ASSERT_TRUE(PdSetPrinterDevMode(WSTR("XL Sample"), (DEVMODEW *)stored.data(), (DWORD)stored.size()));
        std::vector<BYTE> part(1024, 0);
        ASSERT_EQ(PdSetPrinterDataRaw(WSTR("XL Sample"), NULL, WSTR("Private DevMode01"), REG_BINARY, part.data(),
                                      1024),
                  (DWORD)ERROR_SUCCESS);
        ASSERT_EQ(PdSetPrinterDataRaw(WSTR("XL Sample"), NULL, WSTR("Private DevMode02"), REG_BINARY, part.data(),
                                      220),
                  (DWORD)ERROR_SUCCESS);
    }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(Escape::SetUp());
        ui = LoadLibraryW(kUiProcDll);
        ASSERT_NE(ui, nullptr);
        lastCall = (decltype(lastCall))(void *)GetProcAddress(ui, "FakeSprinstLastCall");
        ASSERT_NE(lastCall, nullptr);
    }
    void TearDown() override
    {
        PdSetExportAbsent(WSTR("PDUIPROC.DLL"), "SPRINST_DefaultSetting", FALSE);
        PdSetModuleAbsent(WSTR("PDUIPROC.DLL"), FALSE);
        if (ui)
            FreeLibrary(ui);
        Escape::TearDown();
    }
    std::string Last(std::string *printer = nullptr, std::string *path = nullptr)
    {
        const char *n, *pr, *pa;
        lastCall(&n, &pr, &pa);
        if (printer)
            *printer = pr;
        if (path)
            *path = pa;
        return n;
    }
};

}  // namespace

// The four settings-file escapes call their function with the printer name
// and the path and report its code; each field is cut inside its 4,096
// bytes when it has no terminator. PDUIPROC is freed after every call.
TEST_F(SettingsFileEscape, FileEscapesCallTheirFunction)
{
    const struct {
        ULONG code;
        const char *fn;
        DWORD result;
    } rows[] = {{XLESC_SETTINGEXPORT, "export", 3},
                {XLESC_SETTINGIMPORT, "import", 4},
                {XLESC_PERSONALINFOIMPORT, "personal", 5},
                {XLESC_DEFAULTSETTING, "default", 6}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.fn);
        WORD q = (WORD)r.code;
        EXPECT_EQ(Esc(QUERYESCSUPPORT, 2, &q), 1u);
        std::vector<BYTE> in(XLESC_SETTINGS_IN, 0);
        strcpy((char *)in.data(), "C:\\settings\\one.zps");
        strcpy((char *)in.data() + 4096, "XL Sample");
        DWORD out = 0xEEEEEEEE;
        ASSERT_EQ(Esc(r.code, (ULONG)in.size(), in.data(), 4, &out), 1u);
        std::string printer, path;
        EXPECT_EQ(Last(&printer, &path), r.fn);
        EXPECT_EQ(printer, "XL Sample");
        EXPECT_EQ(path, "C:\\settings\\one.zps");
        EXPECT_EQ(out, r.result);
        EXPECT_EQ(PdGetModuleRefCount(WSTR("PDUIPROC.DLL")), 1);   // the test's own reference

        // Fields without a terminator, in a block of exactly 8,192 bytes.
        auto full = Block(XLESC_SETTINGS_IN, 0x61);
        for (size_t i = 0; i < XLESC_SETTINGS_IN; i++)
            full[i] = (BYTE)('a' + i % 26);
        ASSERT_EQ(Esc(r.code, XLESC_SETTINGS_IN, full.get(), 4, &out), 1u);
        Last(&printer, &path);
        EXPECT_EQ(path.size(), 4095u);
        EXPECT_EQ(printer.size(), 4095u);
        EXPECT_EQ(path, std::string((const char *)full.get(), 4095));
        EXPECT_EQ(printer, std::string((const char *)full.get() + 4096, 4095));

        // Absent, short and long blocks.
        auto shortIn = Block(XLESC_SETTINGS_IN - 1);
        auto shortOut = Block(3);
        out = 0xEEEEEEEE;
        EXPECT_EQ(Esc(r.code, 0, nullptr, 4, &out), 0u);
        EXPECT_EQ(Esc(r.code, XLESC_SETTINGS_IN - 1, shortIn.get(), 4, &out), 0u);
        EXPECT_EQ(Esc(r.code, (ULONG)in.size(), in.data(), 0, nullptr), 0u);
        EXPECT_EQ(Esc(r.code, (ULONG)in.size(), in.data(), 4, nullptr), 0u);
        EXPECT_EQ(Esc(r.code, (ULONG)in.size(), in.data(), 3, shortOut.get()), 0u);
        EXPECT_EQ(out, 0xEEEEEEEEu);
        EXPECT_EQ(shortOut[0], 0x41);
        std::vector<BYTE> longIn = in;
        longIn.resize(in.size() + 100, 'x');
        BYTE longOut[12];
        memset(longOut, 0xCC, sizeof longOut);
        EXPECT_EQ(Esc(r.code, (ULONG)longIn.size(), longIn.data(), sizeof longOut, longOut), 1u);
        EXPECT_EQ(U32(std::vector<BYTE>(longOut, longOut + 12), 0), r.result);
        EXPECT_EQ(longOut[4], 0xCC);
    }
}

// GETERRORMSG: the output is zero-filled and holds at most its size less
// one characters of the text.
TEST_F(SettingsFileEscape, ErrorMessage)
{
    DWORD code = 12;
    char out[32];
    memset(out, 'z', sizeof out);
    ASSERT_EQ(Esc(XLESC_GETERRORMSG, 4, &code, sizeof out, out), 1u);
    EXPECT_STREQ(out, "message 12");
    for (size_t i = strlen("message 12"); i < sizeof out; i++)
        EXPECT_EQ(out[i], 0) << i;
    auto one = Block(1);
    ASSERT_EQ(Esc(XLESC_GETERRORMSG, 4, &code, 1, one.get()), 1u);
    EXPECT_EQ(one[0], 0);
    auto five = Block(5);
    ASSERT_EQ(Esc(XLESC_GETERRORMSG, 4, &code, 5, five.get()), 1u);
    EXPECT_STREQ((const char *)five.get(), "mess");
    code = 99;   // a text longer than the output
    auto small = Block(40);
    ASSERT_EQ(Esc(XLESC_GETERRORMSG, 4, &code, 40, small.get()), 1u);
    EXPECT_EQ(std::string((const char *)small.get()), std::string(39, 'L'));
    // Absent and short blocks.
    auto shortIn = Block(3);
    memset(out, 'z', sizeof out);
    EXPECT_EQ(Esc(XLESC_GETERRORMSG, 0, nullptr, sizeof out, out), 0u);
    EXPECT_EQ(Esc(XLESC_GETERRORMSG, 3, shortIn.get(), sizeof out, out), 0u);
    EXPECT_EQ(Esc(XLESC_GETERRORMSG, 4, &code, 0, out), 0u);
    EXPECT_EQ(Esc(XLESC_GETERRORMSG, 4, &code, sizeof out, nullptr), 0u);
    EXPECT_EQ(out[0], 'z');
    EXPECT_EQ(PdGetModuleRefCount(WSTR("PDUIPROC.DLL")), 1);
}

// A missing function or a missing PDUIPROC: the escape and its query answer
// 0 and nothing is written.
TEST_F(SettingsFileEscape, MissingFunctionOrModule)
{
    std::vector<BYTE> in(XLESC_SETTINGS_IN, 0);
    DWORD out = 0xEEEEEEEE;
    WORD q = XLESC_DEFAULTSETTING;
    PdSetExportAbsent(WSTR("PDUIPROC.DLL"), "SPRINST_DefaultSetting", TRUE);
    EXPECT_EQ(Esc(QUERYESCSUPPORT, 2, &q), 0u);
    EXPECT_EQ(Esc(XLESC_DEFAULTSETTING, (ULONG)in.size(), in.data(), 4, &out), 0u);
    EXPECT_EQ(out, 0xEEEEEEEEu);
    q = XLESC_SETTINGEXPORT;
    EXPECT_EQ(Esc(QUERYESCSUPPORT, 2, &q), 1u);
    PdSetExportAbsent(WSTR("PDUIPROC.DLL"), "SPRINST_DefaultSetting", FALSE);

    FreeLibrary(ui);
    ui = nullptr;
    PdSetModuleAbsent(WSTR("PDUIPROC.DLL"), TRUE);
    EXPECT_EQ(Esc(QUERYESCSUPPORT, 2, &q), 0u);
    EXPECT_EQ(Esc(XLESC_SETTINGEXPORT, (ULONG)in.size(), in.data(), 4, &out), 0u);
    DWORD code = 1;
    char msg[8] = "unset";
    EXPECT_EQ(Esc(XLESC_GETERRORMSG, 4, &code, sizeof msg, msg), 0u);
    EXPECT_STREQ(msg, "unset");
    EXPECT_EQ(out, 0xEEEEEEEEu);
}
