// Clip of a drawing call.
#include "xltest.h"
#include "pdplat/testapi_ddi.h"

#include <random>

namespace {
struct ClipHolder {
    CLIPOBJ *pco;
    ClipHolder(ULONG uniq, BYTE cx, std::vector<RECTL> rects)
        : pco(PdClipCreate(uniq, cx, rects.data(), (ULONG)rects.size())) {}
    ~ClipHolder() { PdClipFree(pco); }
};

}  // namespace

TEST_F(XlTest, RectangularClipIsWrittenOncePerId)
{
    ClipHolder c(42, DC_RECT, {{10, 20, 300, 400}});
    EXPECT_TRUE(ApplyClipObj(pe, c.pco));
    EXPECT_EQ(TakeHex(), "C0 01 F8 54 7F E3 0A 00 14 00 2C 01 90 01 F8 42 C0 00 F8 53 68");
    EXPECT_EQ(pe->gs.dwPageClip, 0u);
    EXPECT_TRUE(ApplyClipObj(pe, c.pco));
    EXPECT_EQ(TakeHex(), "");
    c.pco->rclBounds.right = 301;   // same id, other bounds
    ApplyClipObj(pe, c.pco);
    // The earlier clip took the page clip out of force: the page first.
    EXPECT_EQ(TakeHex(), "69 E3 0A 00 14 00 2D 01 90 01 F8 42 C0 00 F8 53 68");

    // A trivial clip goes back to the page, ClipMode 0.
    ClipHolder t(43, DC_TRIVIAL, {});
    ApplyClipObj(pe, t.pco);
    EXPECT_EQ(TakeHex(), "69 C0 00 F8 54 7F");
    ApplyClipObj(pe, nullptr);
    EXPECT_EQ(TakeHex(), "");
    EXPECT_EQ(pe->gs.dwClipId, 0u);
}

TEST_F(XlTest, RectangularClipWithoutIdIsWrittenEveryTime)
{
    ClipHolder c(0, DC_RECT, {{0, 0, 5, 5}});
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ApplyClipObj(pe, c.pco);
        EXPECT_NE(TakeHex().find("68"), std::string::npos);
    }
    EXPECT_EQ(pe->gs.dwClipId, 0u);
}

TEST_F(XlTest, ComplexClipGoesThroughTheClipPathEveryCall)
{
    ClipHolder c(7, DC_COMPLEX, {{0, 0, 100, 50}, {0, 50, 40, 90}});
    ApplyClipObj(pe, c.pco);
    xlcheck::Result r = TakeChecked();
    ASSERT_TRUE(r.errors.empty()) << Joined(r.errors);
    EXPECT_EQ(Joined(OpNames(r)), Joined({"SetClipMode", "NewPath", "SetCursor", "LineRelPath",
                                        "CloseSubPath", "SetCursor", "LineRelPath", "CloseSubPath",
                                        "SetClipReplace"}));
    EXPECT_EQ(PdClipPathsOutstanding(c.pco), 0u);   // the path was released
    // The same region again: the clip-path copy finds nothing new.
    ApplyClipObj(pe, c.pco);
    EXPECT_EQ(TakeHex(), "");
    // The same id with another region is written in full.
    ClipHolder d(7, DC_COMPLEX, {{0, 0, 100, 50}, {0, 50, 41, 90}});
    ApplyClipObj(pe, d.pco);
    r = TakeChecked();
    EXPECT_EQ(r.ops.back().name, "SetClipReplace");
    // A rectangular clip frees the copy, so the region is written again after it.
    ClipHolder e(8, DC_RECT, {{1, 1, 2, 2}});
    ApplyClipObj(pe, e.pco);
    Take();
    EXPECT_EQ(pe->cClipRecs, 0u);
    ApplyClipObj(pe, d.pco);
    EXPECT_NE(TakeHex(), "");
}

TEST_F(XlTest, TabSheetDrawingIgnoresTheClip)
{
    ClipHolder c(5, DC_RECT, {{0, 0, 5, 5}});
    pe->bTabDraw = 1;
    ApplyClipObj(pe, c.pco);
    ApplyClipObj(pe, nullptr);
    EXPECT_EQ(TakeHex(), "");
    EXPECT_EQ(pe->gs.dwClipId, 0u);
}

// Random regions: each rectangle of the region comes back as its outline,
// point for point, and a repeat of the same region writes nothing.
TEST_F(XlTest, RandomClipRegionsReadBackPointForPoint)
{
    std::mt19937 rng(99);
    for (int iter = 0; iter < 100; ++iter) {
        SCOPED_TRACE(iter);
        std::vector<RECTL> rects(1 + rng() % 12);
        for (RECTL &r : rects) {
            r.left = (LONG)(rng() % 9000);
            r.top = (LONG)(rng() % 13000);
            r.right = r.left + 1 + (LONG)(rng() % (iter % 2 ? 100 : 5000));
            r.bottom = r.top + 1 + (LONG)(rng() % (iter % 2 ? 100 : 5000));
        }
        ClipHolder c((ULONG)(1000 + iter), DC_COMPLEX, rects);
        ApplyClipObj(pe, c.pco);
        xlcheck::Result r = TakeChecked();
        ASSERT_TRUE(r.errors.empty()) << Joined(r.errors);
        std::vector<xlcheck::PathElem> outline;
        for (const auto &e : r.path)
            if (e.kind != xlcheck::PathElem::NewPath && e.kind != xlcheck::PathElem::Clip)
                outline.push_back(e);
        ASSERT_EQ(outline.size(), rects.size() * 5);
        for (size_t i = 0; i < rects.size(); ++i) {
            const RECTL &q = rects[i];
            const std::vector<int64_t> pts[4] = {{q.left, q.top}, {q.right, q.top}, {q.right, q.bottom}, {q.left, q.bottom}};
            for (int k = 0; k < 4; ++k) {
                EXPECT_EQ(outline[i * 5 + k].kind, k == 0 ? xlcheck::PathElem::Move : xlcheck::PathElem::Line);
                EXPECT_EQ(outline[i * 5 + k].pts, pts[k]);
            }
            EXPECT_EQ(outline[i * 5 + 4].kind, xlcheck::PathElem::Close);
        }
        EXPECT_EQ(r.path.back().kind, xlcheck::PathElem::Clip);
        ApplyClipObj(pe, c.pco);
        EXPECT_EQ(TakeHex(), "");
    }
}

// XL_ForgetClip: the clip of the last drawing call and the clip-path copy
// are forgotten and the page clip is no longer taken as in force, so the
// same clips are sent again.
TEST_F(XlTest, ForgottenClipsAreSentAgain)
{
    ClipHolder r(42, DC_RECT, {{10, 20, 300, 400}});
    ClipHolder c(7, DC_COMPLEX, {{0, 0, 100, 50}});
    ApplyClipObj(pe, r.pco);
    const std::string rect = TakeHex();
    ApplyClipObj(pe, c.pco);
    Take();
    ApplyClipObj(pe, r.pco);
    Take();
    ApplyClipObj(pe, r.pco);
    EXPECT_EQ(TakeHex(), "");
    XL_ForgetClip(pe);
    EXPECT_EQ(pe->cClipRecs, 0u);
    EXPECT_EQ(pe->gs.dwClipId, 0u);
    ApplyClipObj(pe, r.pco);
    EXPECT_EQ(TakeHex(), "69 " + rect.substr(std::string("C0 01 F8 54 7F ").size()));
    ApplyClipObj(pe, c.pco);
    EXPECT_NE(TakeHex(), "");
    XL_ForgetClip(pe);
    ApplyClipObj(pe, c.pco);
    xlcheck::Result res = TakeChecked();
    EXPECT_EQ(Joined(OpNames(res)), Joined({"SetClipToPage", "NewPath", "SetCursor", "LineRelPath",
                                          "CloseSubPath", "SetClipReplace"}));
}
