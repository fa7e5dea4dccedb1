// Placement of pages on the sheet: cell orders, grid and zoom, the turns of
// a page whose orientation differs from its sheet's first page, the 180
// degree turn, the binding and image shifts, the binding zoom, and what the
// encoder writes for them as the stream checker reads it.
//
// The geometry throughout: A4 (2,100 x 2,970 tenths of a millimetre) at
// 600 dpi without margins, so a sheet is 4,960 x 7,015 dots (2,100 x 600 /
// 254 and 2,970 x 600 / 254, truncated). The expected values below are
// worked out by hand from those sizes.
#include "xlrtest.h"
#include "control/nuplayout.h"
#include "feature/paperid.h"
#include "xlcheck.h"

#include <cstring>
#include <vector>

namespace {

PAPERSIZEITEM Paper(const char *kw, LONG id, LONG cx, LONG cy)
{
    PAPERSIZEITEM r = {};
    r.cbSize = sizeof(PAPERSIZEITEM);
    strncpy(r.szKeyword, kw, sizeof r.szKeyword - 1);
    r.nId = id;
    r.nPaperWidth = cx;
    r.nPaperLength = cy;
    return r;
}

struct Step {
    LONG kind, x, y;
    bool operator==(const Step &o) const { return kind == o.kind && x == o.x && y == o.y; }
};
std::ostream &operator<<(std::ostream &os, const Step &s)
{
    static const char *const names[] = {"?", "CTM", "Origin", "Rotation", "Scale", "Clip"};
    return os << names[s.kind >= 1 && s.kind <= 5 ? s.kind : 0] << "(" << s.x << "," << s.y << ")";
}
std::vector<Step> StepsOf(const NUPSTEPS &s)
{
    std::vector<Step> v;
    for (LONG i = 0; i < s.n; i++)
        v.push_back({s.a[i].nKind, s.a[i].x, s.a[i].y});
    return v;
}
const Step kCtm = {NUPSTEP_DEFAULTCTM, 0, 0}, kClip = {NUPSTEP_PAGECLIP, 0, 0}, kUnit = {NUPSTEP_SCALE, 1000000, 1000000};
Step Origin(LONG x, LONG y) { return {NUPSTEP_ORIGIN, x, y}; }
Step Rot(LONG a) { return {NUPSTEP_ROTATION, a, 0}; }
Step Scale(LONG z) { return {NUPSTEP_SCALE, z, z}; }

class NupTest : public XlPdevTest {
protected:
    std::vector<PAPERSIZEITEM> papers = {Paper("A4", 9, 2100, 2970), Paper("", 0, 0, 0)};
    FEATURESET fs = {};
    NUPSTATE st = {};
    OEMDEV *o = nullptr;

    void SetUp() override
    {
        XlPdevTest::SetUp();
        fs.pPaperSize = papers.data();
        pdev->pRun->pFeatureSet = &fs;
        o = PdevOem(pdev);
        o->nPaperSize = 9;
        o->sizPaper.cx = 2100;
        o->sizPaper.cy = 2970;
        memset(&o->rcMargin, 0, sizeof o->rcMargin);
        o->nOutPaperSize = OEMDEV_OUTSIZE_SAME1;
        o->nPageLayout = 0;
    }
    // N-up code n; the sheet of a page in orientation `page`, as the
    // sequencer sets it up at job start: the settings keep the page's
    // orientation, the geometry is the sheet's.
    void UseNup(LONG n, LONG page)
    {
        o->bNup = 1;
        o->nNup = (BYTE)n;
        st.nSheetOrientation = NupSheetOrientation(GetNupLayoutRow(pdev), page);
        o->nOrientation = (BYTE)page;
        SetPdevGeometry(pdev, st.nSheetOrientation);
        EXPECT_EQ(LaidOrientation(pdev), st.nSheetOrientation);
    }
    // The document orientation of a page that lies in orientation `laid`
    // on the sheets of the layout in force.
    BYTE DocOrientation(LONG laid) { return (BYTE)NupSheetOrientation(GetNupLayoutRow(pdev), laid); }
    std::vector<Step> Place(LONG cell)
    {
        NUPSTEPS s = {};
        PlaceNupCell(pdev, &st, cell, &s);
        return StepsOf(s);
    }
};

}  // namespace

TEST_F(NupTest, LayoutTableAndCellOrders)
{
    // Four pages, layout 5: the second page bottom left, the third top right.
    UseNup(2, 1);
    Place(0);
    const BYTE *order = NupCellOrder(2, 5, 1);
    EXPECT_EQ(st.aptCell[order[1]].x, 0);
    EXPECT_EQ(st.aptCell[order[1]].y, 3507);
    EXPECT_EQ(st.aptCell[order[2]].x, 2480);
    EXPECT_EQ(st.aptCell[order[2]].y, 0);

    // Six pages on a landscape sheet (3 x 2), layout 6: the first page top right.
    UseNup(3, 2);
    ASSERT_EQ(st.nSheetOrientation, 1) << "six landscape pages go on a portrait sheet";
    st.nSheetOrientation = 2;
    o->nPageLayout = 6;
    Place(0);
    LONG cols, rows;
    NupGrid(3, 2, &cols, &rows);
    EXPECT_EQ(cols, 3);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(st.pOrder[0], 2);
    EXPECT_EQ(st.aptCell[2].x, 2 * st.cxCell);
    EXPECT_EQ(st.aptCell[2].y, 0);

    // Two pages: layouts 1 and 3 reverse the order.
    const struct {
        LONG layout;
        BYTE first;
    } two[] = {{0, 0}, {1, 1}, {2, 0}, {3, 1}, {5, 0}};
    for (auto &t : two) {
        SCOPED_TRACE(t.layout);
        EXPECT_EQ(NupCellOrder(1, t.layout, 2)[0], t.first);
        EXPECT_EQ(NupCellOrder(NUPROW_BOOKLET, t.layout, 2)[0], t.first);
    }
    // Sixteen pages, layout 7, and an unknown layout.
    EXPECT_EQ(NupCellOrder(5, 7, 1)[0], 3);
    EXPECT_EQ(NupCellOrder(5, 7, 1)[15], 12);
    EXPECT_EQ(NupCellOrder(4, 9, 1)[8], 8);
}

TEST_F(NupTest, GridAndZoom)
{
    // Two portrait pages on a landscape sheet of 7,015 x 4,960 dots: cells
    // of 3,507 x 4,960; the page lies turned, zoom 3,507 x 10,000 / 4,960 x
    // 100 = 707,000 (the other axis gives the same), scaled 3,506 x 4,959.
    UseNup(1, 1);
    EXPECT_EQ(st.nSheetOrientation, 2);
    Place(0);
    EXPECT_EQ(st.cxCell, 3507);
    EXPECT_EQ(st.cyCell, 4960);
    EXPECT_EQ(st.nZoomX, 707000);
    EXPECT_EQ(st.nZoomY, 707000);
    EXPECT_EQ(st.cxScaled, 3506);
    EXPECT_EQ(st.cyScaled, 4959);
    EXPECT_EQ(st.aptCell[1].x, 3507);

    // Four portrait pages on a portrait sheet: 2,480 x 3,507 cells, zoom
    // min(500,000, 499,900).
    UseNup(2, 1);
    Place(0);
    EXPECT_EQ(st.nZoomX, 499900);
    EXPECT_EQ(st.cxScaled, 2479);
    EXPECT_EQ(st.cyScaled, 3506);

    // A page without cells gets nothing.
    o->bNup = 0;
    EXPECT_TRUE(Place(0).empty());
}

TEST_F(NupTest, TurnsAndRotationPerCase)
{
    struct Case {
        const char *what;
        LONG nup;           // N-up code, 0 with the booklet
        bool booklet;
        LONG firstPage;     // orientation of the sheet's first page (R)
        LONG page;          // orientation of the second page (P)
        LONG binding;       // K
        bool rotate180;     // the second page's
        std::vector<Step> want;   // steps of the second page
    } cases[] = {
        {"2-up, no turn", 1, false, 2, 2, 0, false, {kCtm, kUnit, Origin(3507, 0), Scale(707000), kClip}},
        {"2-up, portrait page on a landscape first page, K 0: right turn", 1, false, 2, 1, 0, false,
         {kCtm, kUnit, Origin(3507, 0), Origin(0, 4959), Rot(90), Scale(707000), kClip}},
        {"2-up, K 2: left turn", 1, false, 2, 1, 2, false,
         {kCtm, kUnit, Origin(3507, 0), Origin(3506, 0), Rot(-90), Scale(707000), kClip}},
        {"2-up, K 16: left turn", 1, false, 2, 1, 16, false,
         {kCtm, kUnit, Origin(3507, 0), Origin(3506, 0), Rot(-90), Scale(707000), kClip}},
        {"2-up, rotate 180", 1, false, 2, 2, 0, true,
         {kCtm, kUnit, Origin(3507, 0), Origin(3506, 4959), Rot(180), Scale(707000), kClip}},
        {"2-up, right turn and rotate 180 (sizes exchanged)", 1, false, 2, 1, 0, true,
         {kCtm, kUnit, Origin(3507, 0), Origin(0, 4959), Rot(90), Origin(4959, 3506), Rot(180), Scale(707000), kClip}},
        {"4-up, portrait sheet, landscape page, K 1: left turn", 2, false, 1, 2, 1, false,
         {kCtm, kUnit, Origin(2480, 0), Origin(2479, 0), Rot(-90), Scale(499900), kClip}},
        {"4-up, portrait sheet, landscape page, K 0: right turn", 2, false, 1, 2, 0, false,
         {kCtm, kUnit, Origin(2480, 0), Origin(0, 3506), Rot(90), Scale(499900), kClip}},
        {"4-up, landscape sheet, portrait page, K 4: right turn", 2, false, 2, 1, 4, false,
         {kCtm, kUnit, Origin(3507, 0), Origin(0, 2479), Rot(90), Scale(499900), kClip}},
        {"4-up, landscape sheet, portrait page, K 0: left turn", 2, false, 2, 1, 0, false,
         {kCtm, kUnit, Origin(3507, 0), Origin(3506, 0), Rot(-90), Scale(499900), kClip}},
        {"booklet, portrait page on a landscape first page: right turn whatever K", 0, true, 2, 1, 2, false,
         {kCtm, kUnit, Origin(3507, 0), Origin(0, 4959), Rot(90), Scale(707000), kClip}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        st = NUPSTATE{};
        o->bRotate180 = 0;
        if (c.booklet) {
            o->bNup = 0;
            o->nDuplex = OEMDEV_DUPLEX_BOOKLET;
            fs.caps.bBookletPrint = 1;
            st.nSheetOrientation = c.firstPage;
        } else {
            o->nDuplex = OEMDEV_DUPLEX_SIMPLEX;
            fs.caps.bBookletPrint = 0;
            o->bNup = 1;
            o->nNup = (BYTE)c.nup;
            st.nSheetOrientation = c.firstPage;
        }
        SetPdevGeometry(pdev, st.nSheetOrientation);
        o->nOrientation = DocOrientation(c.firstPage);
        o->nBinding = (BYTE)c.binding;
        std::vector<Step> first = Place(0);
        ASSERT_FALSE(first.empty());
        EXPECT_EQ(first.front(), Origin(0, 0)) << "the first cell begins the sheet without a reset";
        o->nOrientation = DocOrientation(c.page);
        o->bRotate180 = c.rotate180;
        EXPECT_EQ(Place(1), c.want);
    }
    o->nDuplex = OEMDEV_DUPLEX_SIMPLEX;
}

// The fit zoom of an N-up job reads a user-sized document paper at the
// user's size, never at the paper table's row for user sizes.
TEST_F(NupTest, TheFitZoomOfAUserSizedPageTakesTheUsersSize)
{
    papers.insert(papers.end() - 1, Paper("CustomSize", PAPERID_USER, 4400, 6200));
    fs.pPaperSize = papers.data();
    o->bNup = 1;
    o->nNup = 2;
    o->nOutPaperSize = 9;   // A4
    o->nPaperSize = PAPERID_USER;
    const struct {
        SHORT cx, cy;
        LONG want;
    } rows[] = {{2100, 2970, 100}, {1050, 1485, 200}, {4200, 2970, 50}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.cx);
        o->sizInUserDefPaperMM.cx = r.cx;
        o->sizInUserDefPaperMM.cy = r.cy;
        EXPECT_EQ(CalcFitOutputZoom(pdev), r.want);
    }
    o->nPaperSize = 9;   // a table paper keeps its row
    EXPECT_EQ(CalcFitOutputZoom(pdev), 100);
}

TEST_F(NupTest, BindingShiftInDots)
{
    EXPECT_EQ(BindingMmToDots(600, 10), 237);   // (600 x 100 + 253) / 254
    EXPECT_EQ(BindingMmToDots(300, 10), 119);
    EXPECT_EQ(BindingMmToDots(600, 0), 0);
    const struct {
        LONG code, side;
        LONG x, y;
    } rows[] = {
        {0, 0, 237, 0}, {4, 0, 237, 0}, {15, 0, 237, 0}, {1, 0, -237, 0}, {16, 0, -237, 0},
        {2, 0, 0, 237}, {17, 0, 0, 237}, {3, 0, 0, -237}, {7, 0, 0, -237},
        {0, 1, -237, 0}, {1, 1, 237, 0}, {2, 1, 0, -237}, {3, 1, 0, 237}, {10, 0, 0, 0},
    };
    NUPBINDING b = {};
    b.nOrientation = 1;
    b.bBinding = 1;
    b.nBindingUp = 10;
    b.nBindingDown = 10;
    for (auto &r : rows) {
        SCOPED_TRACE(testing::Message() << "code " << r.code << " side " << r.side);
        b.nBinding = r.code;
        pdev->nSideCount = (DWORD)r.side;
        LONG x = 99, y = 99;
        GetBindingShift(pdev, &b, &x, &y);
        EXPECT_EQ(x, r.x);
        EXPECT_EQ(y, r.y);
    }
    b.bBinding = 0;
    LONG x = 99, y = 99;
    GetBindingShift(pdev, &b, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    pdev->nSideCount = 0;

    // The image shift: 10 mm right, 5 mm up (byVShift 0 negates).
    o->bImgShift = 1;
    o->ImgShiftFronSide.nX = 100;
    o->ImgShiftFronSide.byHShift = 1;
    o->ImgShiftFronSide.nY = 50;
    o->ImgShiftFronSide.byVShift = 0;
    GetBindingValues(pdev, nullptr, &b);
    GetImageShift(pdev, &b, &x, &y);
    EXPECT_EQ(x, 0) << "only when the description lets the driver shift images";
    fs.caps.bImageShiftPrint = 1;
    GetImageShift(pdev, &b, &x, &y);
    EXPECT_EQ(x, 237);
    EXPECT_EQ(y, -119);
}

TEST_F(NupTest, BindingZoomOfAnA4PortraitLength)
{
    o->nOrientation = 1;
    SetPdevGeometry(pdev, 1);
    NUPBINDING b = {};
    b.nOrientation = 1;
    b.bBinding = 1;
    b.nBindingMode = 1;
    b.nBindingUp = 10;
    // Top binding takes 10 mm of the 297 mm length: (2,870 x 1,000,000 +
    // 1,485) / 2,970; 2,870 x 1,000,000 does not fit 32 bits.
    b.nBinding = 2;
    EXPECT_EQ(CalcBindingZoom(pdev, &b), 966330);
    // Left binding from the 210 mm width: (2,000 x 1,000,000 + 1,050) / 2,100.
    b.nBinding = 0;
    EXPECT_EQ(CalcBindingZoom(pdev, &b), 952381);
    // Centre shift of mode 1: the width on the binding side, the reduced
    // length centred: (7,015 - 95 x 7,015 / 100) / 2 = 175.
    LONG x, y;
    GetBindingCentreShift(pdev, &b, &x, &y);
    EXPECT_EQ(x, 237);
    EXPECT_EQ(y, 175);
    b.nBindingMode = 0;
    EXPECT_EQ(CalcBindingZoom(pdev, &b), 1000000);
    b.nBindingMode = 1;
    b.bBinding = 0;
    EXPECT_EQ(CalcBindingZoom(pdev, &b), 1000000);

    // Mode 1 without binding writes no extra scale; with it, one more.
    o->bNup = 0;
    o->bBinding = 0;
    o->nBindingMode = 1;
    NUPSTEPS s = {};
    SetPageTransform(pdev, &st, 0, &s);
    EXPECT_EQ(StepsOf(s), (std::vector<Step>{Origin(0, 0), Scale(1000000), kClip}));
    o->bBinding = 1;
    o->nBinding = 2;
    o->nBindingUp = 10;
    s = NUPSTEPS{};
    SetPageTransform(pdev, &st, 0, &s);
    // The origin moves by the centring of the reduced page: x (4,960 - 96 x
    // 4,960 / 100) / 2 = 99, y the binding width.
    EXPECT_EQ(StepsOf(s), (std::vector<Step>{Origin(99, 237), Scale(1000000), Scale(966330), kClip}));
}

TEST_F(NupTest, EffectiveBindingTurnsForTheSheet)
{
    EXPECT_EQ(GetEffectiveBinding(&fs, 1, TRUE, 2), 2) << "unchanged without the capability";
    fs.caps.bBindingEdge = 1;
    const struct {
        LONG orient, code;
        BOOL shortEdge;
        LONG want;
    } rows[] = {
        {1, 2, TRUE, 0}, {1, 2, FALSE, 1}, {1, 3, TRUE, 1}, {1, 3, FALSE, 0}, {1, 4, TRUE, 7}, {1, 4, FALSE, 6},
        {1, 5, TRUE, 6}, {1, 5, FALSE, 7}, {1, 0, TRUE, 0}, {2, 0, TRUE, 2}, {2, 0, FALSE, 3}, {2, 1, TRUE, 3},
        {2, 1, FALSE, 2}, {2, 6, TRUE, 5}, {2, 6, FALSE, 4}, {2, 7, TRUE, 4}, {2, 7, FALSE, 5}, {2, 15, TRUE, 15},
    };
    for (auto &r : rows) {
        SCOPED_TRACE(testing::Message() << r.orient << " " << r.code << " " << r.shortEdge);
        EXPECT_EQ(GetEffectiveBinding(&fs, r.orient, r.shortEdge, r.code), r.want);
    }
}

// The encoder's page-setup writers, read back by the stream checker.
TEST_F(NupTest, StreamCheckerReadsThePageSetup)
{
    UseNup(1, 1);
    o->nBinding = 0;
    Place(0);
    Take();
    o->nOrientation = 2;   // a landscape page: it lies turned in its cell
    o->bRotate180 = 1;
    NUPSTEPS s = {};
    PlaceNupCell(pdev, &st, 1, &s);
    ASSERT_TRUE(WriteNupSteps(pdev, &s));
    Bytes b = Take();
    xlcheck::Result r = xlcheck::CheckStream(b.data(), b.size(), false);
    std::vector<std::string> names;
    for (auto &op : r.ops)
        names.push_back(op.name);
    EXPECT_EQ(names, (std::vector<std::string>{"SetPageDefaultCTM", "SetPageScale", "SetPageOrigin", "SetPageOrigin",
                                               "SetPageRotation", "SetPageOrigin", "SetPageRotation", "SetPageScale",
                                               // the clip of the cell's area
                                               "SetClipRectangle", "RectanglePath", "SetClipIntersect"}));
    ASSERT_EQ(r.ops.size(), 11u);
    auto xy = [&](size_t i, uint8_t attr) {
        const xlcheck::Attr *a = r.ops[i].find(attr);
        EXPECT_NE(a, nullptr) << r.ops[i].name;
        return a ? std::make_pair(a->v.at(0), a->v.size() > 1 ? a->v.at(1) : 0.0) : std::make_pair(-1.0, -1.0);
    };
    EXPECT_EQ(xy(1, XLA_PageScale), std::make_pair(1.0, 1.0));
    EXPECT_EQ(xy(2, XLA_PageOrigin), std::make_pair(3507.0, 0.0));
    EXPECT_EQ(xy(3, XLA_PageOrigin), std::make_pair(0.0, 4959.0));
    EXPECT_EQ(xy(4, XLA_PageAngle).first, 90.0);
    EXPECT_EQ(xy(5, XLA_PageOrigin), std::make_pair(4959.0, 3506.0));
    EXPECT_EQ(xy(6, XLA_PageAngle).first, 180.0);
    EXPECT_NEAR(xy(7, XLA_PageScale).first, 0.707, 1e-6);
}

TEST_F(NupTest, CellBordersReadBack)
{
    UseNup(2, 1);
    struct Case {
        BYTE border;
        LONG cells;     // cells placed so far
        size_t lines;   // LinePath operators
        bool rect;
    } cases[] = {
        {2, 1, 2, false},   // top left: right and bottom edges
        {2, 4, 2, false},   // bottom right: left and top edges
        {1, 1, 0, true},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "border " << (int)c.border << " cells " << c.cells);
        o->bPageBorder = c.border;
        Place(0);
        Take();
        ASSERT_TRUE(DrawCellBorder(pdev, &st, c.cells));
        Bytes b = Take();
        xlcheck::Result r = xlcheck::CheckStream(b.data(), b.size(), false);
        size_t lines = 0, rects = 0, paints = 0;
        for (auto &op : r.ops) {
            lines += op.name == "LinePath";
            rects += op.name == "Rectangle";
            paints += op.name == "PaintPath";
        }
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(rects, c.rect ? 1u : 0u);
        EXPECT_EQ(paints, c.lines ? 1u : 0u);
        if (c.rect) {
            // The cell relative to cell 0: 2,480 x 3,507.
            std::vector<int64_t> box;
            for (auto &op : r.ops)
                if (op.name == "Rectangle")
                    if (const xlcheck::Attr *a = op.find(XLA_BoundingBox))
                        box = a->v.i;
            EXPECT_EQ(box, (std::vector<int64_t>{0, 0, 2480, 3507}));
        }
    }
}
