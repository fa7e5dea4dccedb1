// Page-list texts: the canonical form, every refusal with its code, the
// overlap text, the page total, and a per-page list whose ranges of
// different classes may share pages.
#include "narrow.h"
#include <gtest/gtest.h>
#include "paperdlg/pagelist.h"
#include "pdmodule.h"
#include <string.h>
#include <string>

namespace {

std::u16string W(const char *s)
{
    return std::u16string(s, s + strlen(s));
}

class PageListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!PdModule()->Model.TrayKeyInfo[0].szKeyword[0])
            InitTrayKeyInfo(PdModule()->Model.TrayKeyInfo);
        PageListMaxPage = 9999;
        PageListMaxTotal = 9999;
    }
    // The result, the text afterwards and the overlap text.
    LONG Run(const char *in, std::string *out, std::string *overlap)
    {
        WCHAR buf[PAGELIST_TEXT_CCH + 1] = {};
        std::u16string w = W(in);
        memcpy(buf, w.c_str(), (w.size() + 1) * sizeof(WCHAR));
        LPWSTR ov = (LPWSTR)1;
        LONG r = NormalizePageListText(buf, &ov);
        *out = A(buf);
        *overlap = A(ov);
        if (r != PAGELIST_OVERLAP) {
            EXPECT_EQ(ov, nullptr) << in;
        }
        if (ov)
            GlobalFree(ov);
        return r;
    }
};

struct Case {
    const char *in;
    LONG result;
    const char *after;   // the buffer afterwards
    const char *overlap; // on 5
};

TEST_F(PageListTest, TextTable)
{
    const Case cases[] = {
        // accepted, canonical form written back
        {"2,4,6-10", 0, "2,4,6-10", ""},
        {"10-6", 0, "6-10", ""},
        {"5-5", 0, "5", ""},
        {"3,1,2", 0, "1-3", ""},
        {"7,5", 0, "5,7", ""},
        {"1-3,4-6", 0, "1-6", ""},
        {"1,2,", 0, "1-2", ""},
        {"9999", 0, "9999", ""},
        // empty: nothing to do, the text stays
        {"", 2, "", ""},
        // overlaps with the pages named twice
        {"1-5,3-7", 5, "1-5,3-7", "3-5"},
        {"3,3", 5, "3,3", "3"},
        {"1-5,2-3,3-4", 5, "1-5,2-3,3-4", "2-4"},
        {"1-2,8,2,8-9", 5, "1-2,8,2,8-9", "2,8"},
        // page above the maximum, also too long to convert
        {"10000", 6, "10000", ""},
        {"12345678901", 6, "12345678901", ""},
        // zero and leading zero
        {"0", 7, "0", ""},
        {"05", 7, "05", ""},
        {"3-07", 7, "3-07", ""},
        // a number missing around '-'
        {"-3", 8, "-3", ""},
        {"3-", 8, "3-", ""},
        {"-", 8, "-", ""},
        // characters outside the set, checked over the whole text first
        {"1 ,2", 9, "1 ,2", ""},
        {"a", 9, "a", ""},
        {"x,-3", 9, "x,-3", ""},
        // commas
        {"1,,2", 10, "1,,2", ""},
        {",1", 10, ",1", ""},
        {",", 10, ",", ""},
        // a second hyphen
        {"1-2-3", 11, "1-2-3", ""},
    };
    for (const Case &c : cases) {
        std::string out, ov;
        EXPECT_EQ(Run(c.in, &out, &ov), c.result) << c.in;
        EXPECT_EQ(out, c.after) << c.in;
        EXPECT_EQ(ov, c.overlap) << c.in;
    }
}

TEST_F(PageListTest, TotalLimitAndNullArguments)
{
    // The chapter pages' limits: 30 pages in all.
    const Case cases[] = {{"1-30", 0, "1-30", ""}, {"1-31", 12, "1-31", ""}, {"1-20,25-35", 12, "1-20,25-35", ""}};
    for (const Case &c : cases) {
        PageListMaxTotal = 30;
        std::string out, ov;
        EXPECT_EQ(Run(c.in, &out, &ov), c.result) << c.in;
        EXPECT_EQ(out, c.after) << c.in;
    }
    WCHAR buf[PAGELIST_TEXT_CCH + 1] = u"1";
    EXPECT_EQ(NormalizePageListText(buf, nullptr), PAGELIST_NONE);
}

TEST_F(PageListTest, StepsOnTheirOwn)
{
    EXPECT_EQ(CheckPageListChars(nullptr, u"0"), 2);
    EXPECT_EQ(CheckPageListChars(u"", u"0"), 8);
    EXPECT_EQ(CheckPageListChars(u"12,", u"0123456789"), 10);
    EXPECT_EQ(CheckPageListChars(u"1-", u"0123456789"), 11);
    EXPECT_EQ(CheckPageNumber(u"012"), 7);
    PAGERANGE r[] = {{1, 3, 0, 0}, {4, 6, 1, 2}, {9, 9, 0, 0}, {10, 12, 0, 0}};
    DWORD n = 4;
    MergePageRanges(r, &n);
    ASSERT_EQ(n, 2u);
    EXPECT_EQ(r[0].nLast, 6u);
    EXPECT_EQ(r[1].nFirst, 9u);
    EXPECT_EQ(r[1].nLast, 12u);
    LPWSTR t = nullptr;
    EXPECT_EQ(FormatPageRanges(r, 0, &t), 2);
    // The order as it stands: no sort, no join.
    PAGERANGE u[] = {{7, 7, 0, 0}, {1, 2, 0, 0}, {3, 3, 0, 0}};
    ASSERT_EQ(FormatPageRanges(u, 3, &t), 0);
    EXPECT_EQ(A(t), "7,1-2,3");
    GlobalFree(t);
}

// Entries of a per-page list: print type and paper source of each entry.
struct Entry {
    const char *pages;
    LONG printType;
    LONG paperSource;
};

LONG RunList(const std::initializer_list<Entry> &in, std::vector<std::string> *out, std::string *overlap)
{
    std::vector<PERPAGEENTRY> e(in.size());
    memset(e.data(), 0, e.size() * sizeof(PERPAGEENTRY));
    size_t i = 0;
    for (const Entry &x : in) {
        std::u16string w = W(x.pages);
        memcpy(e[i].szPageNumber, w.c_str(), (w.size() + 1) * 2);
        e[i].nPrintType = x.printType;
        e[i].nPaperSource = x.paperSource;
        i++;
    }
    LPWSTR ov = nullptr;
    LONG r = NormalizePerPageListPages(e.data(), (DWORD)e.size(), &ov);
    out->clear();
    for (auto &x : e)
        out->push_back(A((LPCWSTR)x.szPageNumber));
    *overlap = A(ov);
    if (ov)
        GlobalFree(ov);
    return r;
}

TEST_F(PageListTest, PerPageListClasses)
{
    std::vector<std::string> out;
    std::string ov;
    // Same class: print type 0 both, ordinary trays.
    EXPECT_EQ(RunList({{"1-5", 0, 1}, {"3", 0, 2}}, &out, &ov), 5);
    EXPECT_EQ(ov, "3");
    EXPECT_EQ(out, (std::vector<std::string>{"1-5", "3"}));
    // An inserter tray, or a printed page against a blank sheet: another class.
    EXPECT_EQ(RunList({{"1-5", 0, 1}, {"3", 0, 1001}}, &out, &ov), 0);
    EXPECT_EQ(RunList({{"1-5", 0, 1}, {"3", 1, 1}}, &out, &ov), 0);
    EXPECT_EQ(RunList({{"1-5", 1, 1}, {"3", 2, 1002}, {"3", 3, 1001}}, &out, &ov), 5);
    // Every entry rewritten on its own, never merged with another.
    EXPECT_EQ(RunList({{"3,1,2", 1, 1}, {"4,10-8", 1, 1}}, &out, &ov), 0);
    EXPECT_EQ(out, (std::vector<std::string>{"1-3", "4,8-10"}));
    // An empty entry: 2, the texts stay.
    EXPECT_EQ(RunList({{"3,1", 1, 1}, {"", 1, 1}}, &out, &ov), 2);
    EXPECT_EQ(out, (std::vector<std::string>{"3,1", ""}));
    EXPECT_EQ(RunList({{"1-9000", 1, 1}, {"9001-9999", 0, 1}, {"1-2", 0, 1001}}, &out, &ov), 12);
    LPWSTR p = nullptr;
    EXPECT_EQ(NormalizePerPageListPages(nullptr, 0, &p), 2);
}

} // namespace
