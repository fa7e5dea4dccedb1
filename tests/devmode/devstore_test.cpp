// The printer-wide device block and the default installed options in the
// printer data of a test printer.
#include "pdbase.h"
#include "devmode/devdmode.h"
#include "pdplat/testapi.h"

#include <gtest/gtest.h>
#include <string.h>
#include <vector>

namespace {

// Writes the device block and the default installed options to a test printer, and checks them
// against the raw printer data below the read and write calls. The block is kept as two values,
// 1024 and 220 bytes, while the options are a single value. The fixture sets up a fresh printer
// for each test; Stored and Store go to the data by printer name, whereas the calls under test go
// through a handle and its access rights. A refused read must leave the caller's buffer as it was.
const WCHAR kPrinter[] = WSTR("DM Printer");
const WCHAR kPart1[] = WSTR("Private DevMode01");
const WCHAR kPart2[] = WSTR("Private DevMode02");
const WCHAR kDefOption[] = WSTR("DefaultDevOption");

class DevStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PdRegistryReset();
        PdSpoolReset();
        ASSERT_TRUE(PdAddPrinter(kPrinter, WSTR("USB001"), WSTR("PD Driver"), TRUE));
        h_ = Open(PRINTER_ALL_ACCESS);
        ASSERT_NE(h_, nullptr);
    }
    void TearDown() override
    {
        // Handles are closed while the printer they were opened on still exists, before the spool
        // is reset.
        for (HANDLE h : opened_) ClosePrinter(h);
        PdSpoolReset();
    }
    HANDLE Open(ACCESS_MASK access)
    {
        // The access asked for here decides what the handle may do: the tests read with
        // PRINTER_ACCESS_USE, but a write through such a handle is denied.
        PRINTER_DEFAULTSW pd = {NULL, NULL, access};
        HANDLE h = NULL;
        EXPECT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter), &h, &pd));
        if (h) opened_.push_back(h);
        return h;
    }
    // The stored bytes of a value, or an empty vector with *found false.
    std::vector<BYTE> Stored(const WCHAR *value, DWORD *type = nullptr, bool *found = nullptr)
    {
        DWORD need = 0, t = 0;
        // Asks for the size with no buffer. A value with bytes answers ERROR_MORE_DATA and an
        // empty one ERROR_SUCCESS, so both count as found, and only a value with bytes needs the
        // second call.
        DWORD st = PdGetPrinterDataRaw(kPrinter, NULL, value, &t, NULL, 0, &need);
        if (found) *found = st == ERROR_SUCCESS || st == ERROR_MORE_DATA;
        std::vector<BYTE> b(need);
        if (need) {
            EXPECT_EQ(PdGetPrinterDataRaw(kPrinter, NULL, value, &t, b.data(), need, &need), (DWORD)ERROR_SUCCESS);
        }
        if (type) *type = t;
        return b;
    }
    // The ASSERT ends only this helper when it fails; the calling test goes on.
    void Store(const WCHAR *value, const BYTE *data, DWORD cb)
    {
        ASSERT_EQ(PdSetPrinterDataRaw(kPrinter, NULL, value, REG_BINARY, data, cb), (DWORD)ERROR_SUCCESS);
    }

    HANDLE h_ = nullptr;
    std::vector<HANDLE> opened_;
};

std::vector<BYTE> Pattern(size_t n, int seed)
{
    std::vector<BYTE> b(n);
    // The i >> 8 term keeps the bytes from repeating every 256. With seed 3, byte 0 is 3, byte 256
    // is 4 and byte 1024 is 7, so a part read from the wrong multiple of 256 does not compare
    // equal.
    for (size_t i = 0; i < n; i++) b[i] = (BYTE)(i * 7 + seed + (i >> 8));
    return b;
}

TEST_F(DevStoreTest, BlockIsStoredInTwoPartsAndReadsBackEqual)
{
    const std::vector<BYTE> src = Pattern(DEVDMODE_SIZE, 3);
    ASSERT_EQ(WritePrinterDevDMode(h_, reinterpret_cast<const DEVDMODE *>(src.data())), (DWORD)ERROR_SUCCESS);

    DWORD t1 = 0, t2 = 0;
    const std::vector<BYTE> p1 = Stored(kPart1, &t1), p2 = Stored(kPart2, &t2);
    ASSERT_EQ(p1.size(), 1024u);
    ASSERT_EQ(p2.size(), 220u);
    EXPECT_EQ(t1, (DWORD)REG_BINARY);
    EXPECT_EQ(t2, (DWORD)REG_BINARY);
    EXPECT_TRUE(std::equal(p1.begin(), p1.end(), src.begin()));
    EXPECT_TRUE(std::equal(p2.begin(), p2.end(), src.begin() + 1024));

    std::vector<BYTE> back(DEVDMODE_SIZE, 0);
    ASSERT_EQ(ReadPrinterDevDMode(h_, reinterpret_cast<DEVDMODE *>(back.data())), (DWORD)ERROR_SUCCESS);
    EXPECT_EQ(back, src);
}

// Stored parts of other lengths: the second part is read right after the
// bytes the first gave; only a total of exactly 1,244 bytes is a block.
TEST_F(DevStoreTest, ShortOrMissingPartsAreRefused)
{
    // Lengths of 1000 and 244 add up to 1244 and are accepted, though the split is unusual. 1025
    // and 219 give the same total but are refused, since the first part may not exceed 1024. 1000
    // and 220 give only 1220, which is invalid data, not a missing value.
    struct Row {
        const char *why;
        long part1, part2; // stored lengths, -1 not stored
        DWORD result;
    } rows[] = {
        {"both parts", 1024, 220, ERROR_SUCCESS},
        {"no second part", 1024, -1, ERROR_FILE_NOT_FOUND},
        {"no first part", -1, 220, ERROR_FILE_NOT_FOUND},
        {"nothing stored", -1, -1, ERROR_FILE_NOT_FOUND},
        {"short second part", 1024, 200, ERROR_INVALID_DATA},
        {"empty second part", 1024, 0, ERROR_INVALID_DATA},
        {"short first part made up by the second", 1000, 244, ERROR_SUCCESS},
        {"short first part", 1000, 220, ERROR_INVALID_DATA},
        {"first part too long", 1025, 219, ERROR_MORE_DATA},
        {"second part too long", 1024, 221, ERROR_MORE_DATA},
    };
    const std::vector<BYTE> src = Pattern(2048, 11);
    for (const Row &r : rows) {
        SCOPED_TRACE(r.why);
        PdSpoolReset();
        ASSERT_TRUE(PdAddPrinter(kPrinter, WSTR("USB001"), WSTR("PD Driver"), TRUE));
        // Forgets the handles opened before the reset, so TearDown closes just the last row's
        // handle.
        opened_.clear();
        HANDLE h = Open(PRINTER_ACCESS_USE);
        if (r.part1 >= 0) Store(kPart1, src.data(), (DWORD)r.part1);
        // The second part continues the source where the first ended, at byte 1000 for a 1000-byte
        // first part, so a successful read must equal the start of src whatever the split. With no
        // first part it starts at byte 0.
        if (r.part2 >= 0) Store(kPart2, src.data() + (r.part1 > 0 ? r.part1 : 0), (DWORD)r.part2);

        std::vector<BYTE> out(DEVDMODE_SIZE, 0xEE);
        EXPECT_EQ(ReadPrinterDevDMode(h, reinterpret_cast<DEVDMODE *>(out.data())), r.result);
        if (r.result == ERROR_SUCCESS)
            EXPECT_TRUE(std::equal(out.begin(), out.end(), src.begin()));
        else
            EXPECT_EQ(out, std::vector<BYTE>(DEVDMODE_SIZE, 0xEE)); // untouched
    }
}

TEST_F(DevStoreTest, WriteStopsAtTheFirstRefusedPart)
{
    HANDLE user = Open(PRINTER_ACCESS_USE);
    const std::vector<BYTE> src = Pattern(DEVDMODE_SIZE, 5);
    EXPECT_EQ(WritePrinterDevDMode(user, reinterpret_cast<const DEVDMODE *>(src.data())), (DWORD)ERROR_ACCESS_DENIED);
    // Both start true, so a false afterwards comes from Stored having looked and found no value.
    bool found1 = true, found2 = true;
    Stored(kPart1, nullptr, &found1);
    Stored(kPart2, nullptr, &found2);
    EXPECT_FALSE(found1);
    EXPECT_FALSE(found2);
}

TEST_F(DevStoreTest, DefaultDevOptionIsWholeOrRefused)
{
    const std::vector<BYTE> src = Pattern(DEVOPTION_SIZE, 9);
    ASSERT_EQ(WriteDefaultDevOption(h_, reinterpret_cast<const DEVOPTION *>(src.data())), (DWORD)ERROR_SUCCESS);
    EXPECT_EQ(Stored(kDefOption), src);
    std::vector<BYTE> back(DEVOPTION_SIZE, 0);
    ASSERT_EQ(ReadDefaultDevOption(h_, reinterpret_cast<DEVOPTION *>(back.data())), (DWORD)ERROR_SUCCESS);
    EXPECT_EQ(back, src);

    // The lengths lie around the 968 bytes of the options: one byte less is invalid data, one more
    // is ERROR_MORE_DATA. A value of length 0 exists, so it is invalid and not missing.
    struct Row {
        long stored; // -1 missing
        DWORD result;
    } rows[] = {{-1, ERROR_FILE_NOT_FOUND}, {0, ERROR_INVALID_DATA}, {967, ERROR_INVALID_DATA},
                {969, ERROR_MORE_DATA}};
    const std::vector<BYTE> big = Pattern(1000, 1);
    for (const Row &r : rows) {
        SCOPED_TRACE(r.stored);
        // Removes what the write above or the previous row stored; without this the -1 row would
        // find the full options and succeed.
        DeletePrinterDataW(h_, const_cast<LPWSTR>(kDefOption));
        if (r.stored >= 0) Store(kDefOption, big.data(), (DWORD)r.stored);
        std::vector<BYTE> out(DEVOPTION_SIZE, 0xEE);
        EXPECT_EQ(ReadDefaultDevOption(h_, reinterpret_cast<DEVOPTION *>(out.data())), r.result);
        EXPECT_EQ(out, std::vector<BYTE>(DEVOPTION_SIZE, 0xEE));
    }
}

}  // namespace
