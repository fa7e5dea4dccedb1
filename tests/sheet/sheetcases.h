// The sheet and tray rule table that both module builds run: the same
// cases and answers for the user-interface module and the renderer.
#pragma once
#include "pdbase.h"
#include "devmode/sheetrules.h"
#include "sheet/trayrules.h"

#include <gtest/gtest.h>

#include <string.h>
#include <vector>

namespace sheetcases {

// A small description: A4 (9) binds as usual and takes a print position,
// Letter (1) binds the other way and takes none; a media-type list.
struct Description {
    // fs holds raw pointers into these two vectors, so a Description must outlive each call that
    // is given &fs, and a copy's fs would still point into the original's rows.
    std::vector<PAPERSIZEITEM> papers;
    std::vector<OPTROW240> media;
    FEATURESET fs;

    // The two flags become capability bits in fs: driverBooklet decides how duplex value 3 is
    // answered in the sheet cases, and mediaPerTray whether a tray's own media type or the
    // record's single one counts.
    Description(bool driverBooklet, bool mediaPerTray)
    {
        // Two papers fill three rows, and four media types fill five below. The spare row stays
        // all zero, and since fs is handed pointers and no row counts, that zero row is what can
        // mark the end of a table.
        papers.resize(3);
        memset(papers.data(), 0, papers.size() * sizeof(PAPERSIZEITEM));
        Paper(papers[0], "A4", 9, FALSE, TRUE);
        Paper(papers[1], "Letter", 1, TRUE, FALSE);
        // The ids differ from the row positions on purpose of the lookups: id 5 sits in row 2 and
        // id 13 in row 3, so an answer that mixes up id and index does not pass.
        static const struct { const char *kw; LONG id; } m[] = {{"Plain", 1}, {"Thick", 2}, {"Film", 5}, {"Label", 13}};
        media.resize(5);
        memset(media.data(), 0, media.size() * sizeof(OPTROW240));
        for (int i = 0; i < 4; i++) {
            media[i].cbSize = sizeof(OPTROW240);
            strcpy(media[i].szKeyword, m[i].kw);
            media[i].nId = m[i].id;
        }
        memset(&fs, 0, sizeof fs);
        fs.caps.bBookletPrint = driverBooklet ? 1 : 0;
        fs.caps.bMediaTypeDetail = mediaPerTray ? 1 : 0;
        fs.pPaperSize = papers.data();
        fs.pMediaType = media.data();
    }
    // Fills one row that the caller has already zeroed. The keyword is copied without a length
    // check, so it has to fit szKeyword.
    static void Paper(PAPERSIZEITEM &r, const char *kw, LONG id, BOOL reverse, BOOL position)
    {
        r.cbSize = sizeof(PAPERSIZEITEM);
        strcpy(r.szKeyword, kw);
        r.nId = id;
        r.bAutoBindReverse = reverse;
        r.bPrintPosition = position;
    }
};

// The rows below initialise this by position, so a field added or moved here shifts the meaning of
// each row after that point.
struct SheetCase {
    const char *name;
    // settings
    int orient, bNup, nNup, duplex, layout, binding, paper;
    // Unlike the settings above it, this goes into the description's capabilities through the
    // Description constructor, not into the OEMDEV record that Apply fills.
    bool driverBooklet;
    // answers: sheet orientation, effective binding edge, long-edge test,
    // the page's automatic edge, N-up sheet direction
    int sheet, edge;
    BOOL longEdge;
    int pageAuto, direction;
};

// Output paper follows the document paper (code 357) throughout.
static const SheetCase kSheetCases[] = {
    {"portrait, left binding", 1, 0, 0, 1, 0, 15, 9, false, 1, 15, TRUE, 15, 0},
    {"portrait 2-up: landscape sheet", 1, 1, 1, 1, 0, 14, 9, false, 2, 17, TRUE, 15, 1},
    {"portrait 2-up with combination", 1, 1, 1, 1, 1, 14, 9, false, 1, 15, TRUE, 17, 1},
    {"driver booklet turns whatever N-up says", 1, 1, 1, 3, 0, 14, 9, true, 2, 17, TRUE, 15, 1},
    {"6-up keeps the orientation, even 0", 0, 1, 6, 1, 0, 15, 9, false, 0, 15, FALSE, 17, -1},
    {"reversed paper on a portrait sheet: top", 1, 0, 0, 1, 0, 14, 1, false, 1, 17, FALSE, 17, 0},
    {"reversed paper on a landscape sheet: left", 2, 0, 0, 1, 0, 14, 1, false, 2, 15, FALSE, 15, 1},
    {"landscape with combination: portrait sheet", 2, 0, 0, 1, 1, 14, 9, false, 1, 15, TRUE, 15, 1},
    {"landscape with combination, reversed paper", 2, 0, 0, 1, 1, 14, 1, false, 1, 17, FALSE, 17, 1},
    {"paper the table does not know", 2, 0, 0, 1, 0, 14, 999, false, 2, 15, FALSE, 15, 1},
    {"code 12 is long edge on a portrait sheet", 2, 1, 1, 1, 0, 12, 9, false, 1, 12, TRUE, 17, 0},
    {"code 12 is long edge on a landscape sheet", 1, 1, 1, 1, 0, 12, 9, false, 2, 12, TRUE, 15, 1},
    {"device booklet, portrait", 1, 0, 0, 3, 0, 14, 1, false, 1, 15, TRUE, 15, 0},
    {"device booklet, landscape", 2, 0, 0, 3, 0, 14, 1, false, 2, 17, TRUE, 17, 1},
    {"a poster counts as no N-up", 1, 1, 8, 1, 0, 17, 9, false, 1, 17, FALSE, 15, 0},
    {"N-up on with code 0 counts as no N-up", 1, 1, 0, 1, 0, 14, 9, false, 1, 15, TRUE, 15, 0},
    {"short-edge code", 1, 0, 0, 1, 0, 5, 9, false, 1, 5, FALSE, 15, 0},
    {"16-up on a landscape page, right binding", 2, 1, 5, 1, 0, 16, 9, false, 2, 16, FALSE, 17, 1},
};

// Writes just the settings a case names and leaves the rest of the record alone, so the caller
// decides what the other fields hold. The casts narrow to the record's field sizes; the largest
// paper code in the table, 999, needs the SHORT.
inline void Apply(const SheetCase &c, OEMDEV *p)
{
    p->nOrientation = (BYTE)c.orient;
    p->bNup = (BYTE)c.bNup;
    p->nNup = (BYTE)c.nNup;
    p->nDuplex = (BYTE)c.duplex;
    p->bLayout = (BYTE)c.layout;
    p->nBinding = (BYTE)c.binding;
    p->nPaperSize = (SHORT)c.paper;
    p->nOutPaperSize = 357;
    p->bMusenToji = 0;
}

// The sheet rules of every case; fresh is a zero-filled private record.
inline void RunSheetCases()
{
    for (const SheetCase &c : kSheetCases) {
        SCOPED_TRACE(c.name);
        Description d(c.driverBooklet, false);
        OEMDEV p;
        // Apply does not touch the remaining fields, so without this they would hold stack garbage
        // that the rules might read.
        memset(&p, 0, sizeof p);
        Apply(c, &p);
        // The orientation goes in twice, as an argument and inside the record, with the same value
        // both times.
        EXPECT_EQ(GetSheetOrientation(&d.fs, c.orient, &p), c.sheet);
        EXPECT_EQ(GetBindingEdge(&d.fs, c.orient, &p), c.edge);
        EXPECT_EQ(IsLongEdgeBinding(&d.fs, c.orient, &p), c.longEdge);
        // Both long-edge functions are held to the one expected answer, so they cannot drift apart
        // unnoticed.
        EXPECT_EQ(IsLongEdgeBindingXL(&d.fs, c.orient, &p), c.longEdge);
        EXPECT_EQ(GetPageAutoBindingEdge(&d.fs, c.paper, c.orient, &p), c.pageAuto);
        EXPECT_EQ(GetNupSheetDirection(&p), c.direction);
    }
}

// Trays: the automatic tray (7), 257 and 258 (stored twice: the first
// entry counts), 300 without an entry.
inline void TrayRecord(OEMDEV *p)
{
    memset(p, 0, sizeof *p);
    p->nMediaType = 5;
    p->PTInfoAuto.nValue = 7;
    // The numbers tell where an answer came from: types are in the tens, weights in the twenties
    // and colours in the thirties, and the last digit is 1 for the automatic tray, 2 for tray 257
    // and 3 for tray 258.
    p->PTInfoAuto.nPaperType2 = 11, p->PTInfoAuto.nPaperWeight = 21, p->PTInfoAuto.nPaperColor = 31;
    p->PTInfoAuto.nPaperPrePunched = 1;
    p->PTInfoEach[0].nValue = 257;
    p->PTInfoEach[0].nPaperType2 = 12, p->PTInfoEach[0].nPaperWeight = 22, p->PTInfoEach[0].nPaperColor = 32;
    p->PTInfoEach[1].nValue = 258;
    p->PTInfoEach[1].nPaperType2 = 13, p->PTInfoEach[1].nPaperWeight = 23, p->PTInfoEach[1].nPaperColor = 33;
    p->PTInfoEach[1].nPaperPrePunched = 1;
    p->PTInfoEach[2].nValue = 258;
    // The 99s belong to the second entry for 258 and must not turn up in any answer.
    p->PTInfoEach[2].nPaperType2 = 99, p->PTInfoEach[2].nPaperWeight = 99, p->PTInfoEach[2].nPaperColor = 99;
    // The remaining entries get ids from 1003 up, so none of them matches a tray the tests ask
    // for, including the 1001 of the renumbering test.
    for (int i = 3; i < OEMDEV_TRAYS; i++)
        p->PTInfoEach[i].nValue = 1000 + i;
}

// type to punched are the answers for tray; mediaFound and mediaIndex depend on defaultSource,
// since GetTrayMediaIndex is given no tray.
struct TrayCase {
    const char *name;
    LONG tray, defaultSource;
    bool mediaPerTray;
    int type, index, weight, color, punched;
    BOOL mediaFound;
    int mediaIndex;
};

// With media per tray, source 258 gives type 13, which is row 3 of the media list; source 257
// gives type 12, which has no row, so the answer is FALSE with index 0. Without it the record's
// type 5 counts, row 2. Entry index 10 stands both for the automatic tray and for a tray without
// an entry.
static const TrayCase kTrayCases[] = {
    {"automatic tray, media per tray", 7, 257, true, 11, 10, 21, 31, 1, FALSE, 0},
    {"automatic tray, one media type", 7, 5, false, 5, 10, 21, 31, 1, TRUE, 2},
    {"default source is the automatic tray", 0x7FFF, 7, false, 5, 10, 21, 31, 1, TRUE, 2},
    {"stored twice: the first entry", 258, 258, true, 13, 1, 23, 33, 1, TRUE, 3},
    {"default source 257", 0x7FFF, 257, true, 12, 0, 22, 32, 0, FALSE, 0},
    {"a tray without an entry", 300, 300, true, 0, 10, 0, 0, 0, FALSE, 0},
};

inline void RunTrayCases()
{
    for (const TrayCase &c : kTrayCases) {
        SCOPED_TRACE(c.name);
        Description d(false, c.mediaPerTray);
        OEMDEV p;
        TrayRecord(&p);
        p.nDefaultSource = (SHORT)c.defaultSource;
        EXPECT_EQ(GetTrayMediaType(&d.fs, c.tray, &p), c.type);
        EXPECT_EQ(GetTrayPaperTypeIndex(&d.fs, c.tray, &p), c.index);
        EXPECT_EQ(GetTrayMediaWeight(&d.fs, c.tray, &p), c.weight);
        EXPECT_EQ(GetTrayMediaColor(&d.fs, c.tray, &p), c.color);
        EXPECT_EQ(GetTrayPrePunched(&d.fs, c.tray, &p), c.punched);
        // Starts at a value no case expects, so the check below also shows that the index is
        // written when nothing is found.
        int index = -1;
        EXPECT_EQ(GetTrayMediaIndex(&d.fs, &p, &index), c.mediaFound);
        EXPECT_EQ(index, c.mediaIndex);
    }
}

// Code 357 lets the document paper decide, while another code is judged by its own row: paper 9
// under code 1 is refused although row 9 allows it. Papers without a row are allowed.
inline void RunPrintPositionCases()
{
    static const struct {
        LONG paper, code;
        BOOL want;
    } cases[] = {
        {9, 357, TRUE},      // the row allows it
        {1, 357, FALSE},     // the row does not
        {256, 357, TRUE},    // user-defined
        {515, 357, TRUE},    // custom
        {0x1003, 357, TRUE}, // a form
        {999, 357, TRUE},    // no row
        {9, 1, FALSE},       // printed on Letter
        {1, 9, TRUE},        // printed on A4
    };
    Description d(false, false);
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.paper << " under " << c.code);
        EXPECT_EQ(IsPrintPositionPaper(&d.fs, c.paper, c.code), c.want);
    }
}

} // namespace sheetcases
