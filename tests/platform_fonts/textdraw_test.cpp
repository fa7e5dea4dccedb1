// Text geometry in device space drawn through the raster core: glyph masks
// at their origins, alignment, underline and the opaque box.
#include "pf_util.h"
#include "textdraw.h"

using namespace pf;

namespace {

const raster::Rgb kWhitePx = 0xFFFFFF, kBlackPx = 0, kRedPx = 0xFF0000;

class TextDrawTest : public FontTest {
protected:
    void Page(int32_t w, int32_t h)
    {
        ASSERT_TRUE(page_.Create(w, h, raster::Format::Xrgb32()));
        RECTL all = {0, 0, w, h};
        raster::Brush white;
        white.color = kWhitePx;
        raster::FillRects(page_.view, &all, 1, white, 0xF0, nullptr);
    }
    raster::Rgb At(int32_t x, int32_t y) const { return raster::PixelColor(page_.view, x, y); }
    // Bounds of the pixels that are not white; all -1 when none.
    RECTL Ink() const
    {
        RECTL r = {-1, -1, -1, -1};
        for (int32_t y = 0; y < page_.view.height; ++y)
            for (int32_t x = 0; x < page_.view.width; ++x)
                if (At(x, y) != kWhitePx) {
                    if (r.left < 0) {
                        r = {x, y, x + 1, y + 1};
                    } else {
                        r.left = std::min(r.left, x), r.right = std::max(r.right, x + 1);
                        r.top = std::min(r.top, y), r.bottom = std::max(r.bottom, y + 1);
                    }
                }
        return r;
    }

    // Draws the line's glyphs and bars in a colour, as gdi32 does.
    void Draw(const pdfont::GlyphLine &line, raster::Rgb color, bool antialias, const raster::Region *clip)
    {
        pdfont::ForEachGlyphMask(line, antialias, [&](int32_t x, int32_t y, const raster::MaskView &mask) {
            raster::DrawMask(page_.view, x, y, mask, color, clip);
        });
        Fill(pdfont::DecorationPath(line), color, clip);
    }
    void Fill(const raster::Path &path, raster::Rgb color, const raster::Region *clip)
    {
        raster::Brush brush;
        brush.color = color;
        raster::FillPath(page_.view, path, raster::FillRule::Winding, brush, 0xF0, clip);
    }

    raster::BitmapStore page_;
};

TEST_F(TextDrawTest, GlyphsLandAtTheirOriginsAsTheirBitmaps)
{
    Page(400, 200);
    auto f = pdfont::Realize(Lf(u"Arial", -100));
    std::u16string text = u"AV";
    pdfont::TextRun run = pdfont::Layout(*f, text.data(), text.size());
    pdfont::GlyphLine line{f.get(), run.glyphs.data(), run.advances.data(), run.glyphs.size(), {50, 150}};
    Draw(line, kBlackPx, false, nullptr);

    pdfont::GlyphBitmap a, v;
    ASSERT_TRUE(f->Bitmap(run.glyphs[0], 1, a));
    ASSERT_TRUE(f->Bitmap(run.glyphs[1], 1, v));
    // Every pixel of A's mask is drawn where its origin puts it.
    for (LONG y = 0; y < a.height; ++y)
        for (LONG x = 0; x < a.width; ++x) {
            bool set = (a.bits[(size_t)y * a.stride + x / 8] >> (7 - x % 8)) & 1;
            if (set) {
                ASSERT_EQ(kBlackPx, At(50 + a.left + x, 150 + a.top + y)) << x << "," << y;
            }
        }
    RECTL ink = Ink();
    EXPECT_EQ(50 + a.left, ink.left);
    EXPECT_EQ(150 + std::min(a.top, v.top), ink.top);
    EXPECT_EQ(150, ink.bottom);  // both sit on the baseline
    EXPECT_EQ(50 + run.advances[0] + v.left + v.width, ink.right);

    // Clipped to a region: nothing outside it.
    Page(400, 200);
    raster::Region clip(RECTL{0, 0, 80, 200});
    Draw(line, kRedPx, true, &clip);
    ink = Ink();
    EXPECT_EQ(80, ink.right);
    EXPECT_EQ(kRedPx, At(70, 120));  // inside the A's right leg at full coverage
}

TEST_F(TextDrawTest, AlignmentMovesTheOriginAlongTheBaselineAndAscent)
{
    auto f = pdfont::Realize(Lf(u"Arial", -100));
    TEXTMETRICW tm;
    f->TextMetrics(tm);
    struct Row {
        UINT align;
        LONG dx, dy;
    } rows[] = {
        {TA_LEFT | TA_TOP, 0, tm.tmAscent},       {TA_LEFT | TA_BASELINE, 0, 0},
        {TA_RIGHT | TA_BOTTOM, -300, -tm.tmDescent}, {TA_CENTER | TA_TOP, -150, tm.tmAscent},
    };
    for (const Row &row : rows) {
        POINT o = pdfont::AlignedOrigin(*f, row.align, {1000, 1000}, 300);
        EXPECT_EQ(1000 + row.dx, o.x) << row.align;
        EXPECT_EQ(1000 + row.dy, o.y) << row.align;
    }
    // Turned a quarter counter-clockwise the baseline runs up the page and
    // the ascent lies to its left.
    LOGFONTW lf = Lf(u"Arial", -100);
    lf.lfEscapement = 900;
    auto up = pdfont::Realize(lf);
    POINT o = pdfont::AlignedOrigin(*up, TA_RIGHT | TA_TOP, {1000, 1000}, 300);
    EXPECT_EQ(1000 + tm.tmAscent, o.x);
    EXPECT_EQ(1000 + 300, o.y);
}

TEST_F(TextDrawTest, UnderlineAndOpaqueBoxCoverTheLine)
{
    Page(300, 100);
    LOGFONTW lf = Lf(u"Arial", -40);
    lf.lfUnderline = 1;
    auto f = pdfont::Realize(lf);
    TEXTMETRICW tm;
    f->TextMetrics(tm);
    std::u16string text = u"ab";
    pdfont::TextRun run = pdfont::Layout(*f, text.data(), text.size());
    pdfont::GlyphLine line{f.get(), run.glyphs.data(), run.advances.data(), run.glyphs.size(), {10, 60}};

    Fill(pdfont::LineBoxPath(line), kRedPx, nullptr);
    RECTL box = Ink();
    EXPECT_EQ(10, box.left);
    EXPECT_EQ(60 - tm.tmAscent, box.top);
    EXPECT_EQ(10 + run.width, box.right);
    EXPECT_EQ(60 + tm.tmDescent, box.bottom);

    Page(300, 100);
    Draw(line, kBlackPx, false, nullptr);
    // The bar runs under the whole line, below the baseline.
    std::vector<BYTE> buf(f->OutlineMetrics(0, nullptr));
    auto *otm = reinterpret_cast<OUTLINETEXTMETRICW *>(buf.data());
    f->OutlineMetrics((UINT)buf.size(), otm);
    LONG barTop = 60 - otm->otmsUnderscorePosition;
    ASSERT_GT(barTop, 60);
    for (LONG x = 10; x < 10 + run.width; ++x)
        EXPECT_EQ(kBlackPx, At(x, barTop)) << x;
    EXPECT_EQ(kWhitePx, At(10 + run.width, barTop));
    EXPECT_EQ(kWhitePx, At(9, barTop));
    lf.lfUnderline = 0;
    EXPECT_TRUE(pdfont::DecorationPath({pdfont::Realize(lf).get(), run.glyphs.data(), run.advances.data(), 2, {0, 0}}).Empty());
}

}  // namespace
