// The private settings record: template bytes, checksum, validity and the
// identity scan of a DEVMODE.
#include "pdbase.h"
#include "devmode/oemdev.h"
#include "devmode/devoption.h"
#include "model/devdmodesvc.h"

#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>
#include <memory>
#include <vector>

namespace {

// ---- the template's bytes, written from the published value list by raw
// offset (not through the record's members) --------------------------------
struct Val {
    DWORD offset;
    int width; // 1, 2 or 4 bytes, little-endian
    int64_t value;
};

const Val kTemplateValues[] = {
    {0, 4, 10576}, {8, 4, 1}, {12, 4, 10576},
    {64, 1, 1}, {66, 2, 9}, {68, 2, 2100}, {70, 2, 2970},
    {72, 2, 43}, {74, 2, 43}, {76, 2, 43}, {78, 2, 43},
    {81, 2, 2100}, {83, 2, 2970}, {88, 4, 827}, {92, 4, 1169},
    {96, 2, 357}, {98, 2, 2100}, {100, 2, 2970},
    {103, 2, 2100}, {105, 2, 2970}, {108, 4, 827}, {112, 4, 1169},
    {116, 1, 1}, {118, 2, 100}, {120, 2, 7}, {122, 2, 257},
    {598, 2, 1},
    {1243, 1, 1}, {1246, 1, 1}, {1412, 1, 1}, {1414, 1, 1}, {1416, 1, 1}, {1417, 1, 1}, {1418, 1, 1},
    {1420, 1, 1}, {1422, 1, 1}, {1426, 2, 1}, {1430, 1, 1}, {1444, 1, 1}, {1445, 1, 1},
    {1491, 1, 1}, {1493, 1, 1}, {1494, 2, 257}, {1500, 1, 3}, {1506, 2, 1},
    {1513, 1, 1}, {1514, 1, 1}, {1518, 2, 100}, {1520, 2, 394}, {1524, 2, 125}, {1526, 2, 492},
    {1529, 1, 4}, {1530, 2, 32767}, {1533, 1, 4}, {1534, 2, 32767}, {1537, 1, 1}, {1538, 2, 257},
    {1541, 2, 1001}, {1546, 2, 1001}, {1551, 2, 1},
    {1974, 2, 1}, {1976, 2, 72}, {1978, 4, 255}, {2000, 2, 1}, {2002, 1, 1},
    {2008, 1, 2}, {2012, 2, 1}, {2016, 1, 1}, {2020, 2, 1}, {2022, 2, 1}, {2024, 2, 1},
    {2026, 1, 1}, {2027, 1, 1}, {2028, 4, 1}, {2032, 1, 1}, {2034, 2, 1},
    {2037, 1, 1}, {2039, 1, 1}, {2040, 1, 1}, {2045, 1, 1}, {2046, 2, 1}, {2051, 1, 1}, {2054, 1, 1},
    {2056, 2, 1}, {2062, 2, 1},
    {2067, 2, 1}, {2069, 2, 1}, {2071, 2, 1}, {2074, 4, 1}, {2078, 4, 1}, {2082, 1, 1},
    {2083, 2, 1}, {2085, 2, 1}, {2087, 2, 1},
    {2095, 2, 1}, {2103, 2, 1},
    {2108, 4, 1}, {2112, 4, 1}, {2118, 2, -1}, {2168, 1, 2}, {2170, 1, 1},
    {2211, 1, 1}, {2212, 1, 1}, {2217, 1, 1}, {2218, 1, 2},
    {2220, 2, 600}, {2222, 2, 600}, {2224, 2, 848}, {2226, 2, 4},
    {2228, 1, 1}, {2229, 1, 4}, {2236, 1, 1}, {2239, 1, 1},
    {2244, 1, 1}, {2245, 1, 1}, {2250, 1, 1}, {2252, 1, 1}, {2253, 1, 2}, {2256, 1, 1},
    {2612, 2, 1}, {2614, 2, 1}, {2616, 2, 1}, {2618, 2, 1},
    {3664, 1, 95}, {3665, 1, 2}, {3667, 1, 1},
    {5424, 2, 9}, {5540, 1, 1},
    {10465, 2, 2100}, {10467, 2, 2970}, {10470, 1, 128},
};

struct Text {
    DWORD offset;
    const char *bytes; // ANSI bytes, or UTF-16 when wide
    bool wide;
};

const Text kTemplateTexts[] = {
    {4, "SPLX", false}, {16, "ZUDRO", false}, {32, "PCLXL", false},
    {2620, "sRGB", true}, {2792, "sRGB", true}, {2964, "sRGB", true},
};

// Substitution rows: face (Shift-JIS for the Japanese faces), printer font,
// family, and the byte sum of the face.
struct Subst {
    const char *face;
    const char *printerFont;
    int family;
    long number;
};
const Subst kSubstRows[] = {
    {"Arial", "Arial", 5, 489},
    {"Courier New", "Courier", 11, 1059},
    {"Times New Roman", "Times New Roman", 23, 1385},
    {"Symbol", "Symbol", 20, 630},
    {"Wingdings", "Wingdings", 26, 938},
    {"\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e", "HGGothic-Bold", 29, 1383},
    {"\x82\x6c\x82\x72\x20\x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e", "HGPGothic-Bold", 30, 1624},
    {"\x82\x6c\x82\x72\x20\x96\xbe\x92\xa9", "HGMincho-Light", 31, 1169},
    {"\x82\x6c\x82\x72\x20\x82\x6f\x96\xbe\x92\xa9", "HGPMincho-Light", 32, 1410},
};

void Put(std::vector<BYTE> &b, DWORD off, int width, int64_t v)
{
    for (int i = 0; i < width; i++) b[off + i] = (BYTE)((uint64_t)v >> (8 * i));
}

std::vector<BYTE> ExpectedTemplate()
{
    std::vector<BYTE> b(OEMDEV_SIZE, 0);
    for (const Val &v : kTemplateValues) Put(b, v.offset, v.width, v.value);
    // Paper-type entries of the automatic tray and the ten trays.
    for (int e = 0; e < 11; e++) {
        const DWORD base = e == 0 ? 124 : 167 + 43 * (e - 1);
        Put(b, base + 36, 2, 256);
        Put(b, base + 38, 2, 257);
        Put(b, base + 40, 2, 257);
    }
    for (const Text &t : kTemplateTexts)
        for (size_t i = 0; t.bytes[i]; i++) {
            if (t.wide)
                Put(b, t.offset + 2 * i, 2, (BYTE)t.bytes[i]);
            else
                b[t.offset + i] = (BYTE)t.bytes[i];
        }
    for (size_t r = 0; r < sizeof(kSubstRows) / sizeof(kSubstRows[0]); r++) {
        memcpy(&b[3668 + 32 * r], kSubstRows[r].face, strlen(kSubstRows[r].face));
        memcpy(&b[4559 + 32 * r], kSubstRows[r].printerFont, strlen(kSubstRows[r].printerFont));
        b[4532 + r] = (BYTE)kSubstRows[r].family;
        Put(b, 5428 + 4 * (DWORD)r, 4, kSubstRows[r].number);
    }
    return b;
}

std::unique_ptr<OEMDEV> Template()
{
    std::unique_ptr<OEMDEV> p(new OEMDEV);
    memset(p.get(), 0xA5, sizeof(OEMDEV));
    BuildOEMDevTemplate(p.get());
    return p;
}

TEST(OemDevTemplate, GoldenBytes)
{
    const std::vector<BYTE> want = ExpectedTemplate();
    auto p = Template();
    const BYTE *got = reinterpret_cast<const BYTE *>(p.get());
    int mismatches = 0;
    for (DWORD i = 0; i < OEMDEV_SIZE && mismatches < 20; i++)
        if (got[i] != want[i]) {
            ADD_FAILURE() << "byte " << i << ": got " << (int)got[i] << ", want " << (int)want[i];
            mismatches++;
        }
    EXPECT_EQ(mismatches, 0);
    // A fresh template is the header plus values; its checksum is stored by
    // whoever hands it on.
    EXPECT_EQ(p->dwCheckSum, 0u);
}

// The checksum of the template, summed by a separate script over the
// bytes above: 0xE1F4F563.  A second known record: every byte 0xFF sums
// 2,643 times 0xFFFFFFFF, which wraps to 0xFFFFF5AD.
TEST(OemDevChecksum, KnownRecords)
{
    auto p = Template();
    EXPECT_EQ(CalcOEMDevChecksum(p.get()), 0xE1F4F563u);

    memset(p.get(), 0xFF, sizeof(OEMDEV));
    EXPECT_EQ(CalcOEMDevChecksum(p.get()), 0xFFFFF5ADu);
    EXPECT_EQ(CalcOEMDevChecksum(nullptr), 0u);
}

// Any of the first 10,572 bytes counts, at any position in its word; the
// checksum's own bytes do not.
TEST(OemDevChecksum, CoversEveryByteButItsOwn)
{
    auto p = Template();
    const DWORD base = CalcOEMDevChecksum(p.get());
    BYTE *b = reinterpret_cast<BYTE *>(p.get());
    for (DWORD off : {0u, 1u, 2u, 3u, 81u, 5001u, 10570u, 10571u}) {
        SCOPED_TRACE(off);
        b[off] ^= 0x01;
        EXPECT_NE(CalcOEMDevChecksum(p.get()), base);
        b[off] ^= 0x01;
    }
    for (DWORD off = 10572; off < 10576; off++) {
        SCOPED_TRACE(off);
        b[off] ^= 0xFF;
        EXPECT_EQ(CalcOEMDevChecksum(p.get()), base);
        b[off] ^= 0xFF;
    }
}

TEST(OemDevValidity, FlippedByteFails)
{
    auto p = Template();
    SetOEMDevChecksum(p.get());
    ASSERT_TRUE(IsValidOEMDev(p.get()));
    BYTE *b = reinterpret_cast<BYTE *>(p.get());
    for (DWORD off : {0u, 5u, 13u, 20u, 40u, 64u, 3668u, 6013u, 10471u, 10571u, 10572u, 10575u}) {
        SCOPED_TRACE(off);
        b[off] ^= 0x10;
        EXPECT_FALSE(IsValidOEMDev(p.get()));
        b[off] ^= 0x10;
    }
    EXPECT_TRUE(IsValidOEMDev(p.get()));
    EXPECT_FALSE(IsValidOEMDev(nullptr));
}

// Header faults with a matching checksum: the identity words fail the
// record test but not the header test the DEVMODE validators use.
TEST(OemDevValidity, HeaderChecks)
{
    struct Row {
        const char *why;
        void (*damage)(OEMDEV *);
        bool identity, header;
    } rows[] = {
        {"intact", [](OEMDEV *) {}, true, true},
        {"size 10575", [](OEMDEV *p) { p->dwSize = 10575; }, false, true},
        {"signature SPLY", [](OEMDEV *p) { p->dwSignature[3] = 'Y'; }, false, true},
        {"version 2", [](OEMDEV *p) { p->dwVersion = 2; }, false, true},
        {"second size 0", [](OEMDEV *p) { p->dwSize2 = 0; }, true, false},
        {"owner ZUDR", [](OEMDEV *p) { p->szOwner[4] = 0; }, true, false},
        {"owner ZUDROX", [](OEMDEV *p) { p->szOwner[5] = 'X'; }, true, false},
        {"owner lower case", [](OEMDEV *p) { p->szOwner[0] = 'z'; }, true, false},
        {"bytes after the owner's terminator", [](OEMDEV *p) { p->szOwner[9] = 'Q'; }, true, true},
        {"PDL PCLX", [](OEMDEV *p) { p->szPDL[4] = 0; }, true, false},
        {"PDL without terminator", [](OEMDEV *p) { memset(p->szPDL, 'P', sizeof(p->szPDL)); }, true, false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.why);
        auto p = Template();
        r.damage(p.get());
        SetOEMDevChecksum(p.get());
        EXPECT_EQ(!!IsOEMDevIdentity(p.get()), r.identity);
        EXPECT_EQ(!!OEMDevHeaderValid(p.get()), r.header);
        EXPECT_TRUE(OEMDevChecksumValid(p.get()));
        EXPECT_EQ(!!IsValidOEMDev(p.get()), r.identity && r.header);
    }
}

// ---- identity scan ----------------------------------------------------------

// A DEVMODE of exactly dmSize + dmDriverExtra bytes on the heap, so that a
// read past it shows under the address sanitizer.
struct DevModeBuf {
    std::vector<BYTE> bytes;
    DEVMODEW *dm() { return reinterpret_cast<DEVMODEW *>(bytes.data()); }
    BYTE *extra() { return bytes.data() + 220; }
    explicit DevModeBuf(DWORD cbExtra) : bytes(220 + cbExtra, 0)
    {
        dm()->dmSpecVersion = 0x401;
        dm()->dmSize = 220;
        dm()->dmDriverExtra = (WORD)cbExtra;
    }
    void PutRecord(DWORD pos)
    {
        auto p = Template();
        SetOEMDevChecksum(p.get());
        memcpy(extra() + pos, p.get(), OEMDEV_SIZE);
    }
};

TEST(OemDevScan, FindsTheRecord)
{
    struct Row {
        const char *why;
        DWORD cbExtra;
        std::vector<DWORD> records; // positions of whole records
        long found;                 // expected position, -1 none
    } rows[] = {
        {"driver DEVMODE: record at 4", DRVDM_DRIVER_EXTRA, {4}, 4},
        {"record at an odd position", 10576 + 9, {7}, 7},
        {"record fills the driver-extra bytes", 10576, {0}, 0},
        {"the first of two records", 10576 + 40, {0, 33}, 0},
        {"no record", 10576, {}, -1},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.why);
        DevModeBuf d(r.cbExtra);
        for (DWORD pos : r.records) d.PutRecord(pos);
        SetLastError(0);
        OEMDEV *p = FindOEMDevInDevMode(d.dm(), d.bytes.size());
        EXPECT_EQ(FindOEMDevPtr(d.dm()), p);
        if (r.found < 0) {
            EXPECT_EQ(p, nullptr);
            EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_DATA);
        } else {
            EXPECT_EQ(reinterpret_cast<BYTE *>(p), d.extra() + r.found);
        }
    }
}

// A version-2 header is not the record; the scan goes on past it.
TEST(OemDevScan, VersionTwoIsNotTheRecord)
{
    DevModeBuf d(10576 + 20);
    d.PutRecord(16);
    const BYTE v2[12] = {0x50, 0x29, 0, 0, 'S', 'P', 'L', 'X', 2, 0, 0, 0};
    memcpy(d.extra() + 1, v2, sizeof(v2));
    EXPECT_EQ(reinterpret_cast<BYTE *>(FindOEMDevPtr(d.dm())), d.extra() + 16);

    DevModeBuf alone(10576);
    alone.PutRecord(0);
    alone.extra()[8] = 2;
    EXPECT_EQ(FindOEMDevPtr(alone.dm()), nullptr);
}

// Driver-extra counts and buffers that leave no room for a whole record.
TEST(OemDevScan, RefusesWhatDoesNotFit)
{
    SetLastError(0);
    EXPECT_EQ(FindOEMDevPtr(nullptr), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);

    const BYTE id[12] = {0x50, 0x29, 0, 0, 'S', 'P', 'L', 'X', 1, 0, 0, 0};
    for (DWORD cbExtra : {0u, 12u}) {
        SCOPED_TRACE(cbExtra);
        DevModeBuf d(cbExtra);
        memcpy(d.extra(), id, cbExtra < 12 ? cbExtra : 12);
        SetLastError(0);
        EXPECT_EQ(FindOEMDevPtr(d.dm()), nullptr);
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_DATA);
    }
    // The identity words in the last scanned position, the record cut short.
    DevModeBuf cut(100);
    memcpy(cut.extra() + 100 - 13, id, 12);
    EXPECT_EQ(FindOEMDevPtr(cut.dm()), nullptr);
    // A whole record whose DEVMODE claims more bytes than the caller holds.
    DevModeBuf d(10576);
    d.PutRecord(0);
    EXPECT_EQ(FindOEMDevInDevMode(d.dm(), d.bytes.size() - 1), nullptr);
    EXPECT_NE(FindOEMDevInDevMode(d.dm(), d.bytes.size()), nullptr);

    // A caller holding fewer bytes than reach dmDriverExtra: the size fields
    // themselves are not read (the sanitizer build sees any read past the
    // eight bytes).
    for (SIZE_T cb : {(SIZE_T)8, offsetof(DEVMODEW, dmDriverExtra) + 1}) {
        SCOPED_TRACE(cb);
        std::unique_ptr<BYTE[]> small(new BYTE[cb]);
        memset(small.get(), 0, cb);
        SetLastError(0);
        EXPECT_EQ(FindOEMDevInDevMode(reinterpret_cast<const DEVMODEW *>(small.get()), cb), nullptr);
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_DATA);
    }
}

// ---- bounded counts, indexes and lengths of untrusted records -------------
TEST(OemDevBounds, CountsAndIndexesStayInTheirTables)
{
    auto p = Template();
    struct {
        WORD stored;
        UINT used;
    } rows[] = {{0, 0}, {9, 9}, {27, 27}, {28, 27}, {65535, 27}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.stored);
        p->SubFontEntryNum = r.stored;
        EXPECT_EQ(OEMDevSubstRows(p.get()), r.used);
    }
    struct {
        BYTE stored;
        UINT family;
    } fam[] = {{0, 0}, {1, 1}, {32, 32}, {33, 0}, {255, 0}};
    for (const auto &r : fam) {
        SCOPED_TRACE((int)r.stored);
        p->bySubPrnFontIndex[26] = r.stored;
        EXPECT_EQ(OEMDevSubstFamily(p.get(), 26), r.family);
    }
    EXPECT_EQ(OEMDevSubstFamily(p.get(), 27), 0u);
    for (BYTE n : {(BYTE)0, (BYTE)128, (BYTE)129, (BYTE)255}) {
        SCOPED_TRACE((int)n);
        p->byDevFontNum = n;
        EXPECT_EQ(OEMDevDeviceFonts(p.get()), n > 128 ? 128u : n);
    }

    EXPECT_EQ(OEMDevCipherLen(-1, 73), 0u);
    EXPECT_EQ(OEMDevCipherLen(73, 73), 73u);
    EXPECT_EQ(OEMDevCipherLen(74, 73), 0u);
    EXPECT_EQ(OEMDevCipherLen(81, 81), 81u);

    for (SHORT n : {(SHORT)-5, (SHORT)0, (SHORT)10, (SHORT)11}) {
        SCOPED_TRACE(n);
        p->MSAuthInput.nItemCount = n;
        EXPECT_EQ(MsAuthItemsInUse(&p->MSAuthInput), n < 0 ? 0u : (n > 10 ? 10u : (UINT)n));
    }

    DEVOPTION o;
    BuildBuiltinDevOption(&o);
    for (DWORD n : {0u, 64u, 65u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(n);
        o.nOptionCount = n;
        EXPECT_EQ(DevOptionCountInUse(&o), n > 64 ? 64u : n);
    }
    o.nEncryptionKeyLen = 80; // longer than the field
    EXPECT_EQ(DevOptionEncryptionKeyLen(&o), 0);
}

}  // namespace
