// PDUICORE's print-time pieces on their own: the driver job id, the overlay
// form file header, the tab geometry and page ranges, and the watermark's
// integer geometry.
#include "pdbase.h"
#include "jobid.h"
#include "formfile.h"
#include "formseeds.h"
#include "tabsheet.h"
#include "watermark.h"
#include "uicore.h"
#include "pdplat/testapi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

const BYTE kMac[6] = {0x00, 0x1B, 0x21, 0x0A, 0xBC, 0xDE};
const BYTE kMac2[6] = {0x02, 0x00, 0x5E, 0x10, 0x00, 0x01};

SYSTEMTIME Noon()
{
    SYSTEMTIME st = {};
    st.wYear = 2026;
    st.wMonth = 12;
    st.wDay = 15;
    st.wHour = 9;
    st.wMinute = 7;
    st.wSecond = 5;
    st.wMilliseconds = 42;
    return st;
}

std::string NetbiosLog()
{
    char buf[256];
    PdNetbiosGetLog(buf, sizeof buf);
    return buf;
}

class JobId : public ::testing::Test {
protected:
    void SetUp() override
    {
        PdNetbiosReset();
        SYSTEMTIME st = Noon();
        PdSetLocalTime(&st);
    }
    void TearDown() override
    {
        PdNetbiosReset();
        PdSetLocalTime(nullptr);
    }
};

}  // namespace

// The id is twelve digits of the machine part and fourteen of the UTC time:
// month, day, hour, minute, second (two digits each) and milliseconds (four).
TEST_F(JobId, FormatOfEachMachinePart)
{
    struct Row {
        const char *what;
        void (*setup)();
        const char *expected;  // null: the random form, "ACDE4800" and four digits
        const char *netbios;   // the NetBIOS commands made
    } rows[] = {
        {"adapters on LANA 3 and 1: the lower LANA answers",
         [] {
             PdNetbiosSetAdapter(3, kMac2, 0, 0);
             PdNetbiosSetAdapter(1, kMac, 0, 0);
         },
         "001B210ABCDE0C0F090705002A", "E R1 S1"},
        {"the first LANA has no status: the next one's address",
         [] {
             PdNetbiosSetAdapter(0, kMac2, 0, 0x23);
             PdNetbiosSetAdapter(2, kMac, 0, 0);
         },
         "001B210ABCDE0C0F090705002A", "E R0 S0 R2 S2"},
        {"a reset refused ends the adapter path", [] { PdNetbiosSetAdapter(0, kMac, 0x34, 0); }, nullptr, "E R0"},
        {"no adapter", [] {}, nullptr, "E"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        PdNetbiosReset();
        r.setup();
        CHAR id[DRIVERJOBID_SIZE];
        ASSERT_TRUE(BuildDriverJobId(id));
        EXPECT_EQ(strlen(id), 26u);
        if (r.expected) {
            EXPECT_STREQ(id, r.expected);
        } else {
            EXPECT_EQ(std::string(id, 8), "ACDE4800");
            EXPECT_EQ(std::string(id + 12), "0C0F090705002A");
            for (int i = 8; i < 12; ++i)
                EXPECT_TRUE(isxdigit((unsigned char)id[i]) && !islower((unsigned char)id[i])) << id;
        }
        // Characters 13 and 14 are the month.
        EXPECT_EQ(std::string(id + 12, 2), "0C");
        EXPECT_EQ(NetbiosLog(), r.netbios);
    }
}

// A process that holds netapi32 itself gets the random form, and NetBIOS is
// not asked at all; once it lets the module go the adapter answers again.
TEST_F(JobId, ProcessHoldingNetapi)
{
    PdNetbiosSetAdapter(0, kMac, 0, 0);
    HMODULE net = LoadLibraryW(WSTR("netapi32.dll"));
    ASSERT_NE(net, nullptr);
    CHAR id[DRIVERJOBID_SIZE];
    ASSERT_TRUE(BuildDriverJobId(id));
    EXPECT_EQ(std::string(id, 6), "ACDE48");
    EXPECT_EQ(NetbiosLog(), "");
    FreeLibrary(net);
    EXPECT_EQ(GetModuleHandleW(WSTR("netapi32.dll")), nullptr);
    ASSERT_TRUE(BuildDriverJobId(id));
    EXPECT_EQ(std::string(id, 12), "001B210ABCDE");
    // Two jobs in the same millisecond on one machine share the id.
    CHAR again[DRIVERJOBID_SIZE];
    ASSERT_TRUE(BuildDriverJobId(again));
    EXPECT_STREQ(id, again);
}

// Without netapi32 there is no time part and so no id.
TEST_F(JobId, NoNetapiNoId)
{
    PdSetModuleAbsent(WSTR("netapi32.dll"), TRUE);
    CHAR id[DRIVERJOBID_SIZE] = "unchanged";
    EXPECT_FALSE(BuildDriverJobId(id));
    EXPECT_STREQ(id, "unchanged");
    PdSetModuleAbsent(WSTR("netapi32.dll"), FALSE);
}

TEST(JobIdParts, Formatting)
{
    WCHAR m[JOBID_MACHINE_CCH], t[JOBID_TIME_CCH];
    FormatAdapterText(kMac, m);
    EXPECT_EQ(std::u16string((const char16_t *)m), u"001B210ABCDE");
    FormatRandomMachineText(0x7FFF, m);
    EXPECT_EQ(std::u16string((const char16_t *)m), u"ACDE48007FFF");
    SYSTEMTIME st = Noon();
    st.wMilliseconds = 999;
    FormatTimeStampText(&st, t);
    EXPECT_EQ(std::u16string((const char16_t *)t), u"0C0F09070503E7");
    for (int i = 0; i < 1000; ++i)
        ASSERT_LE(NextJobIdRandom(), 0x7FFFu);
}

// ---- overlay form file header ------------------------------------------------------

namespace {

OEMDEV FormJob()
{
    OEMDEV o;
    memset(&o, 0, sizeof o);
    o.sizPaper.cx = 2100;
    o.sizPaper.cy = 2970;
    // An output paper of another size chosen while the form is made: the
    // header keeps the paper the page is drawn on.
    o.sizOutPaper.cx = 1480;
    o.sizOutPaper.cy = 2100;
    o.nColorMode = 1;
    o.nOrientation = 2;
    o.nResoH = 600;
    return o;
}

}  // namespace

// Version 2, 224 bytes: magic, version, size, the ANSI name at 16, paper
// size at 80 and 84, colour, orientation and resolution at 88 to 93.
TEST(FormFileHeader, Version2Bytes)
{
    PdSetAnsiCodePage(1252);
    OEMDEV o = FormJob();
    FORMFILEHEADER h;
    BuildFormFileHeader(&h, WSTR("Letterhead"), &o);
    std::vector<BYTE> want(224, 0);
    const BYTE head[] = {'Z', 'F', 'O', '1', 2, 0, 224, 0};
    memcpy(want.data(), head, sizeof head);
    memcpy(want.data() + 16, "Letterhead", 10);
    const BYTE tail[] = {0x34, 0x08, 0, 0, 0x9A, 0x0B, 0, 0, 1, 0, 2, 0, 0x58, 0x02, 0, 0};
    memcpy(want.data() + 80, tail, sizeof tail);
    EXPECT_EQ(std::vector<BYTE>((BYTE *)&h, (BYTE *)&h + 224), want);

    // Colour, portrait: 2 and 1.
    o.nColorMode = 0;
    o.nOrientation = 1;
    BuildFormFileHeader(&h, WSTR("Letterhead"), &o);
    EXPECT_EQ(h.wColor, 2);
    EXPECT_EQ(h.wOrientation, 1);

    // A name outside the code page: UTF-16 at 96, nothing at 16.
    BuildFormFileHeader(&h, WSTR("Form \x793E"), &o);
    for (int i = 16; i < 80; ++i)
        EXPECT_EQ(((BYTE *)&h)[i], 0) << i;
    EXPECT_EQ(std::u16string((const char16_t *)h.szFormNameW), u"Form \x793E");

    // A long name keeps 63 characters and its terminator.
    BuildFormFileHeader(&h, WSTR("0123456789012345678901234567890123456789012345678901234567890123456789"), &o);
    EXPECT_EQ(strlen(h.szFormName), 63u);

    // In the Japanese code page a name's characters take two bytes: one of
    // 31 fits the ANSI field whole, one of 32 or more goes whole into the
    // UTF-16 field; a name with a character the code page has only a best
    // fit for (the yen sign becomes a backslash) goes there too; each reads
    // back as it was written.
    PdSetAnsiCodePage(932);
    for (size_t n : {31u, 32u, 40u, 0u}) {
        SCOPED_TRACE(n);
        std::u16string name;
        for (size_t i = 0; i < n; ++i)
            name += (char16_t)(i % 2 ? 0x30EC : 0x30BF);
        if (!n)
            name = u"\u30D5\u30A9\u30FC\u30E0 \u00A5500";
        BuildFormFileHeader(&h, (LPCWSTR)name.c_str(), &o);
        EXPECT_EQ(h.szFormName[0] != 0, n == 31);
        WCHAR back[FORMFILE_NAME_CCH + 1];
        FormHeaderNameOf((const BYTE *)&h, sizeof h, back);
        EXPECT_EQ(std::u16string((const char16_t *)back), name);
    }
    PdSetAnsiCodePage(1252);
}

// Readers take version 1 (the first 96 bytes alone) and version 2.
TEST(FormFileHeader, ReadingBothVersions)
{
    OEMDEV o = FormJob();
    FORMFILEHEADER h, r;
    BuildFormFileHeader(&h, WSTR("Letterhead"), &o);
    DWORD cb = 0;
    ASSERT_TRUE(ReadFormFileHeader((const BYTE *)&h, 224, &r, &cb));
    EXPECT_EQ(cb, 224u);
    EXPECT_EQ(memcmp(&h, &r, 224), 0);

    std::vector<BYTE> v1((BYTE *)&h, (BYTE *)&h + 96);
    v1[4] = 1;
    v1[6] = 96;
    v1.push_back(0xC0);  // the page begins here
    ASSERT_TRUE(ReadFormFileHeader(v1.data(), (DWORD)v1.size(), &r, &cb));
    EXPECT_EQ(cb, 96u);
    EXPECT_STREQ(r.szFormName, "Letterhead");
    EXPECT_EQ(r.nPaperWidth, 2100);
    EXPECT_EQ(r.wResolution, 600);
    EXPECT_EQ(r.szFormNameW[0], 0);

    // The table every module's reader is held to.
    for (const formseeds::HeaderCase &c : formseeds::HeaderCases()) {
        SCOPED_TRACE(c.what);
        cb = 0;
        EXPECT_EQ(ReadFormFileHeader(c.file.empty() ? nullptr : c.file.data(), (DWORD)c.file.size(), &r, &cb) != FALSE,
                  c.header != 0);
        EXPECT_EQ(cb, (DWORD)c.header);
    }
}

// ---- tab sheets -------------------------------------------------------------------------

namespace {

// A4 tab paper: 223 x 297 mm, tabs from 210 mm, five tabs, 10 mm above and
// below them, 2 mm between.
TABPAPER TabA4()
{
    TABPAPER tp;
    memset(&tp, 0, sizeof tp);
    tp.nPaperSize = 9;
    tp.sizPaper.cx = 2230;
    tp.sizPaper.cy = 2970;
    tp.ofsHorzTab = 2100;
    tp.nNumberOfTab = 5;
    tp.nSpaceAbove = 10;
    tp.nSpaceBelow = 10;
    tp.nGap = 2;
    return tp;
}

}  // namespace

// Strip width 130, tab length (2970 - (4 x 2 + 10 + 10) x 10) / 5 = 538; the
// anchor of each tab for the three paper turns and both text directions.
TEST(TabSheet, GeometryTable)
{
    TABPAPER tp = TabA4();
    TABGEOMETRY g;
    ASSERT_TRUE(ComputeTabGeometry(&tp, &g));
    EXPECT_EQ(g.nStripWidth, 130);
    EXPECT_EQ(g.nTabLength, 538);
    EXPECT_EQ(g.nSpaceAbove, 100);
    EXPECT_EQ(g.nGap, 20);
    struct Row {
        LONG pos;
        BOOL portrait, not270, orient1;
        LONG x, y;
    } rows[] = {
        // portrait: across at the strip's edge, down by 558 a tab
        {1, TRUE, TRUE, TRUE, 2100, 638},
        {1, TRUE, TRUE, FALSE, 2230, 100},
        {3, TRUE, TRUE, TRUE, 2100, 1754},
        {3, TRUE, TRUE, FALSE, 2230, 1216},
        // landscape: along the long side from its far end
        {1, FALSE, TRUE, TRUE, 2332, 2100},
        {1, FALSE, TRUE, FALSE, 2870, 2230},
        {3, FALSE, TRUE, TRUE, 1216, 2100},
        // landscape turned the other way (270)
        {1, FALSE, FALSE, TRUE, 638, 130},
        {1, FALSE, FALSE, FALSE, 100, 0},
        {3, FALSE, FALSE, TRUE, 1754, 130},
        // a position past the last tab stops at the last step
        {9, TRUE, TRUE, FALSE, 2230, 100 + 5 * 558},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(testing::Message() << "tab " << r.pos << (r.portrait ? " portrait" : r.not270 ? " landscape"
                                                                                                    : " landscape 270")
                                        << (r.orient1 ? " orientation 1" : " other"));
        POINT p = GetTabAnchor(&tp, g.nStripWidth, g.nTabLength, r.pos, r.portrait, r.not270, r.orient1);
        EXPECT_EQ(p.x, r.x);
        EXPECT_EQ(p.y, r.y);
    }
    // The offset of tab 3 along the strip.
    EXPECT_EQ(GetTabOffset(&tp, &g, 3, TRUE, FALSE).y, 2 * 558);
    EXPECT_EQ(GetTabOffset(&tp, &g, 3, FALSE, FALSE).x, 3 * 558);
    EXPECT_EQ(GetTabOffset(&tp, &g, 3, FALSE, TRUE).x, 2 * 558);
}

// Tab paper without tabs (a list stored without its tab paper) or without
// room for them has no geometry: nothing is divided by a zero count.
TEST(TabSheet, NoTabsNoGeometry)
{
    TABPAPER tp;
    memset(&tp, 0, sizeof tp);
    TABGEOMETRY g;
    EXPECT_FALSE(ComputeTabGeometry(&tp, &g));
    tp = TabA4();
    tp.nSpaceAbove = 400;
    EXPECT_FALSE(ComputeTabGeometry(&tp, &g));
    EXPECT_EQ(NextTabPosition(0, 7, 0), 1);
}

// Tabs of position 0 cycle 1, 2, ..., count, 1, ... after the last one used.
TEST(TabSheet, TabPositionsCycle)
{
    LONG last = 3, seen[6];
    for (LONG &s : seen)
        last = s = NextTabPosition(0, last, 5);
    EXPECT_EQ(std::vector<LONG>(seen, seen + 6), (std::vector<LONG>{4, 5, 1, 2, 3, 4}));
    EXPECT_EQ(NextTabPosition(2, 3, 5), 2);
}

TEST(TabSheet, PageRanges)
{
    struct Row {
        const char16_t *text;
        LONG page;
        int covers;
    } rows[] = {
        {u"1-3,5", 1, 1}, {u"1-3,5", 3, 1}, {u"1-3,5", 4, 0}, {u"1-3,5", 5, 1}, {u"1-3,5", 6, 0},
        {u"7", 7, 1},     {u" 2 - 4", 3, 1}, {u"1-2-3", 2, -1}, {u"4,1-2-3", 4, -1}, {u"", 0, 1}, {u"3-1", 2, 0},
    };
    for (const Row &r : rows) {
        WCHAR text[PERPAGE_PAGENUMBER_CCH] = {0};
        memcpy(text, r.text, std::char_traits<char16_t>::length(r.text) * 2);
        EXPECT_EQ(PageTextCovers(text, r.page), r.covers) << "page " << r.page;
    }
    // In a list, a part of three numbers ends every lookup.
    std::vector<BYTE> entries(3 * PERPAGE_ENTRY_SIZE, 0);
    const char16_t *texts[] = {u"2", u"1-2-3", u"4"};
    for (int i = 0; i < 3; ++i)
        memcpy(entries.data() + i * PERPAGE_ENTRY_SIZE, texts[i], std::char_traits<char16_t>::length(texts[i]) * 2);
    PERPAGELIST list;
    memset(&list, 0, sizeof list);
    list.nCount = 3;
    list.pEntries = entries.data();
    DWORD at = 99;
    EXPECT_NE(FindPageEntry(&list, 0, 2, &at), nullptr);
    EXPECT_EQ(at, 0u);
    EXPECT_EQ(FindPageEntry(&list, 0, 4, &at), nullptr);
}

// ---- watermark geometry -------------------------------------------------------------

TEST(Watermark, TrigTables)
{
    for (int deg = -180; deg < 180; ++deg) {
        double r = deg * 3.14159265358979323846 / 180.0;
        EXPECT_NEAR(WmkCos(deg), std::trunc(std::cos(r) * 1e6), 1.0) << deg;
        EXPECT_NEAR(WmkSin(deg), std::trunc(std::sin(r) * 1e6), 1.0) << deg;
    }
    EXPECT_EQ(WmkCos(-180), -1000000);
    EXPECT_EQ(WmkCos(0), 1000000);
    EXPECT_EQ(WmkSin(90), 1000000);
    EXPECT_EQ(WmkCos(90), 0);
    EXPECT_EQ(WmkCos(360 + 45), WmkCos(45));
}

TEST(Watermark, Geometry)
{
    // 90 degrees: a point right of the centre goes above it.
    POINT p = RotateAbout(1000, 1000, 300, 0, 90);
    EXPECT_EQ(p.x, 1000);
    EXPECT_EQ(p.y, 700);
    p = RotateAbout(1000, 1000, 300, 0, 45);
    EXPECT_EQ(p.x, 1000 + 300 * 7071 / 10000);
    EXPECT_EQ(p.y, 1000 - 300 * 7071 / 10000);

    OEMDEV o;
    memset(&o, 0, sizeof o);
    POINT c = WatermarkCentre(&o, 4960, 7016);
    EXPECT_EQ(c.x, 2480);
    EXPECT_EQ(c.y, 3508);
    o.WmkInfo.ptWmkPos.x = 100;
    o.WmkInfo.ptWmkPos.y = 100;
    c = WatermarkCentre(&o, 4960, 7016);
    EXPECT_EQ(c.x, 4960);
    EXPECT_EQ(c.y, 0);

    // Pure red prints as grey 76 in grey mode; the top byte is dropped.
    o.WmkInfo.crColor = 0x120000FF;
    EXPECT_EQ(WatermarkColor(&o), RGB(255, 0, 0));
    o.nColorMode = 1;
    EXPECT_EQ(WatermarkColor(&o), RGB(76, 76, 76));

    o.nResoH = 600;
    o.WmkInfo.wSize = 72;
    EXPECT_EQ(WatermarkPenWidth(&o), 72);  // 600 x 0.00167 x 72 = 72.1
}

// Tiles: about a sixth of an inch on each side of a tile, rows from above
// the page, columns from left of it.
TEST(Watermark, Tiles)
{
    OEMDEV o;
    memset(&o, 0, sizeof o);
    o.nResoH = o.nResoV = 600;
    WMKTILES t;
    ComputeWatermarkTiles(&o, 2000, 400, 0, 4960, 7016, &t);
    EXPECT_EQ(t.nStepX, 2000 + 2 * 100);
    EXPECT_EQ(t.nStepY, 400 + 2 * 100);
    EXPECT_LE(t.x0, 0);
    EXPECT_GT(t.x0, -t.nStepX);
    EXPECT_LE(t.y0, 0);
    // The centre of the page lies on the grid.
    EXPECT_EQ((4960 / 2 - t.x0) % t.nStepX, 0);
    EXPECT_EQ((7016 / 2 - t.y0) % t.nStepY, 0);
}

namespace {

// The module's own formatter: the Win32 conversions of a UTF-16 text.
TEST(FormatString, WritesTheFormattedTextAndItsLength)
{
    WCHAR out[1024];
    EXPECT_EQ(FormatStringW(out, WSTR("Form%d"), 12), 6);
    EXPECT_EQ(std::u16string((const char16_t *)out), u"Form12");
    EXPECT_EQ(FormatStringW(out, WSTR("Software\\%s\\%s"), WSTR("Maker"), WSTR("Driver")), 21);
    EXPECT_EQ(std::u16string((const char16_t *)out), u"Software\\Maker\\Driver");
    EXPECT_EQ(FormatStringW(out, WSTR("%05u|%-3d|%X"), 42u, 7, 255), 12);
    EXPECT_EQ(std::u16string((const char16_t *)out), u"00042|7  |FF");
    EXPECT_EQ(FormatStringW(nullptr, WSTR("x")), 0);
}

} // namespace
