// Per-page lists in the job header: page ranges, their order, the
// renumbering behind inserted tab sheets (entry texts and chapter pages),
// the 20-character text slot, and the 13 words of "PPSParam2" with the
// second-side word of "PPSMediaPrePrinted".
#include "jobcmdtest.h"
#include "pagerange.h"

#include <algorithm>
#include <functional>
#include <random>

using namespace jobtest;

namespace {

// The page text is widened one character at a time and stops after 33, the same count the tests
// hand to PageTextToSlot. The zero-initialised entry supplies the fields not set here.
PAGELISTENTRY Entry(const char *pages, LONG printType, bool tab = false)
{
    PAGELISTENTRY e = {};
    for (size_t i = 0; pages[i] && i < 33; i++)
        e.szPageNumber[i] = (WCHAR)pages[i];
    e.nPrintType = printType;
    e.bTabSheet = tab;
    return e;
}

// Element i of both vectors belongs to entry i of the input list, including entries that have no
// ranges.
struct Renumbered {
    std::vector<std::string> texts;
    std::vector<LONG> types;
};

Renumbered Renumber(const std::vector<PAGELISTENTRY> &entries)
{
    // Slots are filled with 0x55 and types start at -1, so a missing terminator or an unwritten
    // type shows up instead of passing as a lucky zero.
    std::vector<CHAR[PAGETEXT_SLOT]> texts(entries.size());
    std::vector<LONG> types(entries.size(), -1);
    for (auto &t : texts)
        memset(t, 0x55, PAGETEXT_SLOT);
    RenumberPageListTexts(entries.data(), (LONG)entries.size(), texts.data(), types.data());
    Renumbered r;
    for (auto &t : texts) {
        EXPECT_NE(memchr(t, 0, PAGETEXT_SLOT), nullptr) << "a text ends inside its slot";
        r.texts.emplace_back(t);
    }
    r.types = types;
    return r;
}

// The capacity counts the terminator, so at most cap - 1 characters may come back, and the
// returned length must match the text. The buffer has one character more than the function is told
// about. An empty list goes in as a null pointer with count 0.
std::string Chapter(const std::vector<PAGELISTENTRY> &entries, const char *list, DWORD cap = 512)
{
    std::vector<CHAR> out(cap + 1, 'x');
    DWORD n = RenumberPageListText(entries.empty() ? nullptr : entries.data(), (LONG)entries.size(), list,
                                   out.data(), cap);
    std::string s(out.data());
    EXPECT_EQ(n, s.size());
    EXPECT_LT(s.size(), (size_t)cap);
    return s;
}

}  // namespace

TEST(PageRanges, ItemsSplitAtCommasWithEmptyItemsSkipped)
{
    // Seven comma-separated items give five ranges: the two-comma gap is skipped, blanks around 7
    // are ignored, and "x" still yields a range, 0 to 0.
    PAGELISTENTRY e = Entry("3,,1-2, 7 ,x,-4", 2, true);
    LONG n = 0;
    // The 5 is the entry's index, which each range carries back in nEntry.
    PAGERANGE *r = ParsePageRanges(&e, 5, &n);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(n, 5);
    // A leading hyphen is no sign: "-4" runs from page 0 (none) to 4.
    const LONG want[5][2] = {{3, 3}, {1, 2}, {7, 7}, {0, 0}, {0, 4}};
    for (LONG i = 0; i < n; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r[i].nFirst, want[i][0]);
        EXPECT_EQ(r[i].nLast, want[i][1]);
        // Before any renumbering the new first page equals the old one, and nOrdinal numbers the
        // kept ranges only, so the skipped item leaves no gap.
        EXPECT_EQ(r[i].nNewFirst, want[i][0]);
        EXPECT_EQ(r[i].nOrdinal, i);
        EXPECT_EQ(r[i].nEntry, 5);
        EXPECT_EQ(r[i].nPrintType, 2);
        EXPECT_EQ(r[i].nEffectivePrintType, 2);
        EXPECT_EQ(r[i].bTabSheet, 1);
    }
    // The ranges come as one block that the caller releases with free.
    free(r);
    // An entry without ranges returns null. The count still holds 5 from the call above, so
    // reading 0 proves that it is written on this path too.
    PAGELISTENTRY empty = Entry("", 1);
    EXPECT_EQ(ParsePageRanges(&empty, 0, &n), nullptr);
    EXPECT_EQ(n, 0);
    // A number beyond 32 bits is held at the largest page number.
    PAGELISTENTRY big = Entry("1-99999999999", 1);
    r = ParsePageRanges(&big, 0, &n);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(r[0].nLast, 0x7FFFFFFF);
    free(r);
}

TEST(PageRanges, SortByLastThenFirstPage)
{
    std::vector<PAGELISTENTRY> es = {Entry("3,1-2", 1)};
    LONG n = 0;
    PAGERANGE *r = CollectPageRanges(es.data(), 1, &n);
    ASSERT_EQ(n, 2);
    // Pointers are sorted here, not records, so the element size is that of a pointer and the
    // records stay where they were parsed.
    PAGERANGE *pp[2] = {&r[0], &r[1]};
    QuickSortElements(pp, 2, sizeof pp[0], CompareRangeRecords);
    EXPECT_EQ(pp[0]->nFirst, 1);   // 1-2 ends first
    EXPECT_EQ(pp[1]->nFirst, 3);
    free(r);

    // The sort against the standard library's over random spans, with many
    // equal keys; unsigned order puts negative pages last.
    std::mt19937 rng(7);
    // The fixed seed repeats the same 200 lists on each run. Lengths run from 0 to 39, so the
    // empty and one-element lists are covered as well.
    for (int round = 0; round < 200; round++) {
        std::vector<PAGESPAN> v(rng() % 40);
        // Both pages fall in -1 to 4, which leaves only 36 different spans and makes ties common.
        // As a DWORD, -1 becomes 0xFFFFFFFF and sorts behind 4.
        for (auto &s : v)
            s = {(LONG)(rng() % 6) - 1, (LONG)(rng() % 6) - 1};
        std::vector<PAGESPAN> want = v;
        std::sort(want.begin(), want.end(), [](const PAGESPAN &a, const PAGESPAN &b) {
            return std::make_pair((DWORD)a.nLast, (DWORD)a.nFirst) < std::make_pair((DWORD)b.nLast, (DWORD)b.nFirst);
        });
        QuickSortElements(v.data(), v.size(), sizeof v[0], CompareSpans);
        // Elements are compared by key. Spans with equal keys are interchangeable, so the sort
        // does not have to be stable.
        for (size_t i = 0; i < v.size(); i++)
            ASSERT_EQ(CompareSpans(&v[i], &want[i]), 0) << "round " << round << " element " << i;
    }
}

TEST(PageRanges, RenumberBehindTabSheets)
{
    // An inserted sheet takes the number of the first page of its entry, and that page and all
    // later ones move up. With tab sheets before 1 and 3, page 1 becomes 2, 2 becomes 3, 3 becomes
    // 5 and 4-5 becomes 6-7. Print type 0 turns into 1 for an entry with a tab sheet but stays 0
    // without one.
    struct Case {
        const char *what;
        std::vector<PAGELISTENTRY> entries;
        std::vector<std::string> texts;
        std::vector<LONG> types;
    } cases[] = {
        {"a tab sheet before 1-3 moves every later page up by one",
         {Entry("1-3", 0, true), Entry("4-6", 1)}, {"2-4", "5-7"}, {1, 1}},
        {"a blank sheet without a tab text inserts nothing",
         {Entry("1-3", 0, false), Entry("4-6", 2)}, {"1-3", "4-6"}, {0, 2}},
        {"an entry's ranges keep the order of its text",
         {Entry("9,2", 3), Entry("5", 0, true)}, {"10,2", "6"}, {3, 1}},
        {"two tab sheets",
         {Entry("1", 0, true), Entry("3", 0, true), Entry("2,4-5", 1)}, {"2", "5", "3,6-7"}, {1, 1, 1}},
        {"an entry without ranges keeps an empty text", {Entry("", 1), Entry("2", 2)}, {"", "2"}, {-1, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Renumbered r = Renumber(c.entries);
        EXPECT_EQ(r.texts, c.texts);
        EXPECT_EQ(r.types, c.types);
    }
}

TEST(PageRanges, TextsNeverPassTheirSlot)
{
    // 24 characters: the text keeps the whole ranges that fit 20.
    Renumbered r = Renumber({Entry("1,3,5,7,9,11,13,15,17,19", 1)});
    // Up to 15 the text has 18 characters; adding ",17" would make 21, so 17 and 19 are both left
    // out.
    EXPECT_EQ(r.texts[0], "1,3,5,7,9,11,13,15");
    // Renumbering lengthens a text that fitted before: 18 characters become 22.
    r = Renumber({Entry("1", 0, true), Entry("2-8,9-98,99-100,101", 1)});
    // The tab sheet before page 1 moves every page up by one. The first three ranges then take 17
    // characters, and ",102" would bring the text to 21, so the last range is dropped whole.
    EXPECT_EQ(r.texts[1], "3-9,10-99,100-101");
    EXPECT_LE(r.texts[1].size(), 20u);

    // Without renumbering the text is cut after its last whole item too.
    const struct {
        const char *in, *want;
    } slots[] = {
        {"1,3,5,7,9,11,13,15,17,19", "1,3,5,7,9,11,13,15"},
        {"1-100000,200000-300000", "1-100000"},
        {"12345678901234567890", "12345678901234567890"},
        {"1234567890123456789012", ""},
        {"12345678901234567890,5", "12345678901234567890"},
    };
    // Cutting inside a number would name a different page, so only whole items are kept. A first
    // item of 22 digits therefore leaves an empty text, while one of exactly 20 digits still fits
    // beside the terminator.
    for (auto &s : slots) {
        SCOPED_TRACE(s.in);
        PAGELISTENTRY e = Entry(s.in, 1);
        CHAR out[PAGETEXT_SLOT];
        PageTextToSlot(e.szPageNumber, 33, out);
        EXPECT_EQ(std::string(out), s.want);
    }
}

TEST(PageRanges, ChapterPagesRenumbered)
{
    std::vector<PAGELISTENTRY> tabAt3 = {Entry("3", 0, true)};
    // The sheet goes in before page 3, so 2 keeps its number and 5 becomes 6.
    EXPECT_EQ(Chapter(tabAt3, "2,5"), "2,6");
    // Ranges are written out page by page in ascending order, and page 2, named twice, appears
    // once.
    EXPECT_EQ(Chapter({}, "5,2,2-3"), "2,3,5");
    // A range that runs backwards contributes no pages; its ends are not swapped.
    EXPECT_EQ(Chapter({}, "5-3"), "");
    EXPECT_EQ(Chapter({}, ""), "");
    // Page 0 is never written. "-2" covers 0 to 2 and so gives 1 and 2, and the separate 1 adds
    // nothing new.
    EXPECT_EQ(Chapter({}, "0,-2,1"), "1,2");
    // "+5" contributes no page, so a plus sign is not accepted in front of a number.
    EXPECT_EQ(Chapter({}, "-3,+5"), "1,2,3");
    // A huge range costs what is written: the text stops at the capacity.
    std::string big = Chapter({}, "1-2000000000", 32);
    // The pages up to 13 take 29 characters. ",14" would make 32 and leave no room for the
    // terminator within the capacity of 32.
    EXPECT_EQ(big, "1,2,3,4,5,6,7,8,9,10,11,12,13");
    // The last page is the largest LONG, so counting must end there without stepping past it, and
    // its repetition is dropped.
    EXPECT_EQ(Chapter({}, "2147483646-2147483647,2147483647"), "2147483646,2147483647");
}

// The "Chapter" value of the job header takes the tab sheets of the
// per-page list whose lines the header holds.
TEST(PageRanges, ChapterValueBehindTabSheets)
{
    // A maximum of -1 leaves the text unbounded here, while 3 counts the terminator: "2,6" would
    // need four characters, so the last check gets only "2".
    Job j;
    SetText(j.oem->szChapterPage, 161, "5,2");
    EXPECT_EQ(j.Expand("\"%s{Set(Chapter),-1,,}\"").second, "2,5");
    std::vector<PAGELISTENTRY> tabAt3 = {Entry("3", 0, true)};
    j.ctx.pPageListEntries = tabAt3.data();
    j.ctx.nPageListEntries = 1;
    EXPECT_EQ(j.Expand("\"%s{Set(Chapter),-1,,}\"").second, "2,5") << "a list not written moves nothing";
    // Setting the list alone has no effect; this flag makes its tab sheets count, and page 5 then
    // becomes 6.
    j.ctx.bPageListExpanded = TRUE;
    EXPECT_EQ(j.Expand("\"%s{Set(Chapter),-1,,}\"").second, "2,6");
    // The placeholder's maximum bounds the text.
    EXPECT_EQ(j.Expand("\"%s{Set(Chapter),3,,}\"").second, "2");
}

// ---- the words of "PPSParam2" and "PPSMediaPrePrinted" --------------------------

namespace {

// The context and fs point straight into these vectors. Tests may change elements in place, but
// growing a vector or copying the object would leave those pointers aimed at the wrong storage.
struct PpsJob : Job {
    std::vector<TRAYKEYINFO> trays;
    std::vector<OPTROW240> media;
    std::vector<JOBPERPAGE> entries;
    PpsJob()
    {
        // Only two trays are filled in. The third stays zeroed and closes the list, as the row
        // with the empty keyword closes media, since neither pointer is set together with a count.
        trays.resize(3);
        strcpy(trays[0].szKeyword, "Tray1");
        trays[0].nTrayId = 257;
        strcpy(trays[0].szText, "TRAY1");
        strcpy(trays[1].szKeyword, "Tray2");
        trays[1].nTrayId = 258;
        strcpy(trays[1].szText, "TRAY2");
        ctx.pTrays = trays.data();
        auto row = [](const char *kw, LONG id) {
            OPTROW240 r = {};
            strncpy(r.szKeyword, kw, sizeof r.szKeyword - 1);
            r.nId = id;
            return r;
        };
        // The same id twice: the first row the built-in table knows wins.
        media = {row("Custom5", 5), row("Thick2", 5), row("Thick1_2nd", 6), row("Odd", 7), row("", 0)};
        fs->pMediaType = media.data();
        // Tray 258 is the document's own source, used when an entry's source is 0x7FFF. The
        // PTInfoEach rows tie a tray id to a media id: 257 to 6 and 258 to 5.
        oem->nDefaultSource = 258;
        oem->PTInfoEach[0].nValue = 257;
        oem->PTInfoEach[0].nPaperType2 = 6;
        oem->PTInfoEach[1].nValue = 258;
        oem->PTInfoEach[1].nPaperType2 = 5;
        oem->nDuplex = 1;
        JOBPERPAGE e = {};
        e.nPrintType = 1;
        e.nPaperSource = 257;
        strcpy(e.szPages, "2-4");
        entries.push_back(e);
        ctx.pPerPage = entries.data();
        ctx.nPerPage = 1;
        ctx.nPerPageIndex = 0;
    }
    std::string Value(const char *name)
    {
        auto got = Expand(std::string("\"%s{Set(") + name + "),-1,,}\"");
        EXPECT_EQ(got.first, 1);
        return got.second;
    }
};

}  // namespace

TEST(PerPageValues, ThirteenWords)
{
    PpsJob j;
    // Source 257 gives TRAY1, and its media id 6 leads to the row "Thick1_2nd". That one row
    // supplies both THICK here and the ON of the second-side value below.
    EXPECT_EQ(j.Value("PPSParam2"), "PRINT,LEFT,OFF,TRAY1,PAPER,THICK,NONE,OFF,NONE,OFF,OFF,CONT,2-4");
    EXPECT_EQ(j.Value("PPSMediaPrePrinted"), "ON");
    // The document's tray (0x7FFF) feeds Thick2.
    j.entries[0].nPaperSource = 0x7FFF;
    j.entries[0].nPrintType = 0;
    // Binding 17 changes the second word from LEFT to TOP.
    j.oem->nBinding = 17;
    EXPECT_EQ(j.Value("PPSParam2"), "BLANK,TOP,OFF,TRAY2,PAPER,THICK2,NONE,OFF,NONE,OFF,OFF,CONT,2-4");
    EXPECT_EQ(j.Value("PPSMediaPrePrinted"), "OFF");
    // A media type the built-in table does not know.
    j.oem->PTInfoEach[1].nPaperType2 = 7;
    // Tray 258 now leads to the row "Odd". The media word falls back to NORMAL, so the value keeps
    // its 13 words.
    EXPECT_EQ(j.Value("PPSParam2"), "BLANK,TOP,OFF,TRAY2,PAPER,NORMAL,NONE,OFF,NONE,OFF,OFF,CONT,2-4");
    // Under the "API" source the value drops its line.
    EXPECT_EQ(j.Expand("\"%s{API(PPSParam2),-1,,}\"").second, "");
}

TEST(PerPageValues, SidesTabStapleAndPunchCodes)
{
    // Code 255 follows the job, so staple and punch also need the job's own switch, whereas code 1
    // uses the job's mode or hole code without it. Staple codes 261 to 266 name their position
    // directly. Without bPPS_HolePunch the punch word is OFF whatever the entry asks for.
    struct Row {
        const char *what;
        std::function<void(PpsJob &)> set;
        // The words under test are 2 for sides, 8 for tab, 9 for staple, 10 for punch and 11 for
        // the staple end.
        int word;   // 0-based word of the 13
        const char *want;
    } rows[] = {
        {"two-sided", [](PpsJob &j) { j.entries[0].nPrintType = 2; }, 2, "ON"},
        {"as the document, simplex", [](PpsJob &j) { j.entries[0].nPrintType = 3; }, 2, "OFF"},
        {"as the document, duplex", [](PpsJob &j) { j.entries[0].nPrintType = 3; j.oem->nDuplex = 2; }, 2, "ON"},
        {"tab count 1", [](PpsJob &j) { j.entries[0].fgUseTabPaper = 1; j.ctx.nNumberOfTab = 1; }, 8, "TAB"},
        {"tab count 15", [](PpsJob &j) { j.entries[0].fgUseTabPaper = 1; j.ctx.nNumberOfTab = 15; }, 8, "TAB15"},
        {"tab count 16", [](PpsJob &j) { j.entries[0].fgUseTabPaper = 1; j.ctx.nNumberOfTab = 16; }, 8, "NONE"},
        {"tab count without tab paper", [](PpsJob &j) { j.ctx.nNumberOfTab = 3; }, 8, "NONE"},
        {"staple 255 with centre fold", [](PpsJob &j) { j.entries[0].nStaple = 255; j.oem->bCenterStapleFold = 1; }, 9, "CENTER"},
        {"staple 255 as the job", [](PpsJob &j) { j.entries[0].nStaple = 255; j.oem->bStaple = 1; j.oem->nStapleMode = 3; }, 9, "LEFT1POINT"},
        {"staple 255, job without staple", [](PpsJob &j) { j.entries[0].nStaple = 255; j.oem->nStapleMode = 3; }, 9, "OFF"},
        {"staple 1 takes the mode", [](PpsJob &j) { j.entries[0].nStaple = 1; j.oem->nStapleMode = 6; }, 9, "ANY2POINT"},
        {"staple 1, mode 2", [](PpsJob &j) { j.entries[0].nStaple = 1; j.oem->nStapleMode = 2; }, 9, "OFF"},
        {"staple 261", [](PpsJob &j) { j.entries[0].nStaple = 261; }, 9, "LEFT1POINT"},
        {"staple 262", [](PpsJob &j) { j.entries[0].nStaple = 262; }, 9, "RIGHT1POINT"},
        {"staple 265", [](PpsJob &j) { j.entries[0].nStaple = 265; }, 9, "ANY2POINT"},
        {"staple 266", [](PpsJob &j) { j.entries[0].nStaple = 266; }, 9, "CENTER"},
        {"staple 267", [](PpsJob &j) { j.entries[0].nStaple = 267; }, 9, "OFF"},
        {"punch without the capability", [](PpsJob &j) { j.entries[0].nHolePunch = 1; j.oem->nPunchNum = 4; }, 10, "OFF"},
        {"punch 1, 4 holes code", [](PpsJob &j) { j.fs->caps.bPPS_HolePunch = 1; j.entries[0].nHolePunch = 1; j.oem->nPunchNum = 10; }, 10, "4"},
        {"punch 1, code 6", [](PpsJob &j) { j.fs->caps.bPPS_HolePunch = 1; j.entries[0].nHolePunch = 1; j.oem->nPunchNum = 6; }, 10, "2"},
        {"punch 1, code 3", [](PpsJob &j) { j.fs->caps.bPPS_HolePunch = 1; j.entries[0].nHolePunch = 1; j.oem->nPunchNum = 3; }, 10, "4"},
        {"punch 255 as the job", [](PpsJob &j) { j.fs->caps.bPPS_HolePunch = 1; j.entries[0].nHolePunch = 255; j.oem->bPunch = 1; j.oem->nPunchNum = 8; }, 10, "3"},
        {"punch 255, job without punch", [](PpsJob &j) { j.fs->caps.bPPS_HolePunch = 1; j.entries[0].nHolePunch = 255; j.oem->nPunchNum = 8; }, 10, "OFF"},
        {"punch 2", [](PpsJob &j) { j.fs->caps.bPPS_HolePunch = 1; j.entries[0].nHolePunch = 2; j.oem->nPunchNum = 8; }, 10, "OFF"},
        {"staple end", [](PpsJob &j) { j.entries[0].fgStapleEnd = 1; }, 11, "END"},
        {"staple end 2", [](PpsJob &j) { j.entries[0].fgStapleEnd = 2; }, 11, "CONT"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        // Each row starts from a fresh job, so its changes cannot reach the next row.
        PpsJob j;
        r.set(j);
        std::string v = j.Value("PPSParam2");
        std::vector<std::string> words;
        size_t a = 0;
        // Each pass takes the text before a comma, and the rest after the last comma is added
        // below. Empty words are kept and counted. The page text "2-4" has no comma of its own;
        // one like "2,4" would raise the count to 14.
        for (size_t b; (b = v.find(',', a)) != std::string::npos; a = b + 1)
            words.push_back(v.substr(a, b - a));
        words.push_back(v.substr(a));
        // The count is asserted first because the row's word index is used on the vector right
        // after.
        ASSERT_EQ(words.size(), 13u) << v;
        EXPECT_EQ(words[r.word], r.want) << v;
    }
}
