// The per-page list handed over by the printer-interface core (82-byte
// header, 574-byte entries) prepared for the job header's "PerPageSet"
// lines: tray, finishing and tab values of each entry, page texts
// renumbered behind tab sheets when the description inserts them.
#include "xlrtest.h"
#include "control/perpage.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

struct ListImage {
    std::vector<BYTE> header = std::vector<BYTE>(PERPAGELIST_HEADER);
    std::vector<BYTE> entries;

    void Add(const char *pages, LONG printType, LONG source, SHORT staple, SHORT punch, LONG stapleEnd, LONG useTab,
             const char16_t *tabText)
    {
        std::vector<BYTE> e(PERPAGEENTRY_SIZE);
        for (size_t i = 0; pages[i]; i++)
            e[PERPAGEENTRY_PAGENUMBER + 2 * i] = (BYTE)pages[i];
        memcpy(&e[PERPAGEENTRY_PRINTTYPE], &printType, 4);
        memcpy(&e[PERPAGEENTRY_PAPERSOURCE], &source, 4);
        memcpy(&e[PERPAGEENTRY_STAPLE], &staple, 2);
        memcpy(&e[PERPAGEENTRY_HOLEPUNCH], &punch, 2);
        memcpy(&e[PERPAGEENTRY_STAPLEEND], &stapleEnd, 4);
        memcpy(&e[PERPAGEENTRY_USETAB], &useTab, 4);
        for (size_t i = 0; tabText && tabText[i]; i++)
            memcpy(&e[PERPAGEENTRY_TABTEXT + 2 * i], &tabText[i], 2);
        entries.insert(entries.end(), e.begin(), e.end());
    }
    const BYTE *Finish(LONG numberOfTab, LONG count = -1)
    {
        if (count < 0)
            count = (LONG)(entries.size() / PERPAGEENTRY_SIZE);
        memcpy(&header[PERPAGELIST_COUNT], &count, 4);
        const BYTE *p = entries.data();
        memcpy(&header[PERPAGELIST_ENTRIES], &p, sizeof p);
        memcpy(&header[PERPAGELIST_NUMBEROFTAB], &numberOfTab, 4);
        return header.data();
    }
};

}  // namespace

TEST(PerPageList, EntriesPreparedForTheHeader)
{
    ListImage l;
    l.Add("1-3", 0, 0x7FFF, 255, 1, 1, 1, u"Chapter 1");
    l.Add("4-6,9", 2, 258, 261, 255, 0, 0, nullptr);
    l.Add("7", 0, 257, 0, 0, 0, 1, nullptr);   // tab paper without a text inserts nothing
    const BYTE *img = l.Finish(5);

    LONG n = 0, tabs = 0;
    PAGELISTENTRY *view = nullptr;
    JOBPERPAGE *p = PrepareJobPerPageList(img, TRUE, &n, &tabs, &view);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(n, 3);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view[0].bTabSheet, 1);
    EXPECT_EQ(view[2].bTabSheet, 0) << "tab paper without a text inserts no sheet";
    EXPECT_EQ(view[1].szPageNumber[2], u'6');
    // The chapter pages against the list as written: 5 moves behind the tab sheet.
    CHAR chapter[32];
    RenumberPageListText(view, n, "1,5", chapter, sizeof chapter);
    EXPECT_STREQ(chapter, "1,6");
    free(view);
    EXPECT_EQ(tabs, 5);
    EXPECT_STREQ(p[0].szPages, "2-4");
    EXPECT_EQ(p[0].nPrintType, 1) << "the range behind the inserted tab sheet is printed one-sided";
    EXPECT_EQ(p[0].nPaperSource, 0x7FFF);
    EXPECT_EQ(p[0].nStaple, 255);
    EXPECT_EQ(p[0].nHolePunch, 1);
    EXPECT_EQ(p[0].fgStapleEnd, 1);
    EXPECT_EQ(p[0].fgUseTabPaper, 1);
    EXPECT_STREQ(p[1].szPages, "5-7,10");
    EXPECT_EQ(p[1].nPrintType, 2);
    EXPECT_EQ(p[1].nPaperSource, 258);
    EXPECT_EQ(p[1].nStaple, 261);
    EXPECT_EQ(p[1].nHolePunch, 255);
    EXPECT_STREQ(p[2].szPages, "8");
    EXPECT_EQ(p[2].nPrintType, 0);
    free(p);

    // Without the description's tab-paper insertion the texts stand as typed.
    p = PrepareJobPerPageList(img, FALSE, &n, &tabs, nullptr);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p[0].szPages, "1-3");
    EXPECT_EQ(p[0].nPrintType, 0);
    EXPECT_STREQ(p[1].szPages, "4-6,9");
    free(p);
}

TEST(PerPageList, CountsAndEmptyLists)
{
    LONG n = 7, tabs = 7;
    EXPECT_EQ(PrepareJobPerPageList(nullptr, TRUE, &n, &tabs, nullptr), nullptr);
    EXPECT_EQ(n, 0);
    ListImage empty;
    EXPECT_EQ(PrepareJobPerPageList(empty.Finish(1, 0), TRUE, &n, &tabs, nullptr), nullptr);

    // More entries than the header takes: the first JOBCMD_PERPAGE_MAX.
    ListImage big;
    for (int i = 0; i < JOBCMD_PERPAGE_MAX + 3; i++)
        big.Add(std::to_string(i + 1).c_str(), 1, 257, 0, 0, 0, 0, nullptr);
    JOBPERPAGE *p = PrepareJobPerPageList(big.Finish(0), TRUE, &n, &tabs, nullptr);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(n, JOBCMD_PERPAGE_MAX);
    EXPECT_STREQ(p[JOBCMD_PERPAGE_MAX - 1].szPages, std::to_string(JOBCMD_PERPAGE_MAX).c_str());
    free(p);
}
