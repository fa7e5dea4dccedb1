// gdi32's fonts and text on memory DCs: metrics, extents, outline metrics
// and drawn pixels agree; ExtTextOutW's opaque box, clip and spacing on
// small exact cases; map modes; enumeration, font data and DrawTextW.
#include "pf_util.h"

#include <cmath>
#include <fstream>
#include <iterator>

using namespace pf;

namespace {

const COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0), kRed = RGB(255, 0, 0);

// The fixture owns one memory DC, the page bitmap selected into it and the fonts a test creates.
// Tests draw through the DC and then read the page's pixels directly through bits_.
class GdiTextTest : public FontTest {
protected:
    void SetUp() override
    {
        FontTest::SetUp();
        dc_ = CreateCompatibleDC(nullptr);
        ASSERT_TRUE(dc_);
    }
    void TearDown() override
    {
        if (dc_) {
            // A font cannot be deleted while a DC holds it, so the DC lets go of the test's font
            // and is itself deleted before the bitmap and the fonts are freed.
            SelectObject(dc_, GetStockObject(SYSTEM_FONT));
            DeleteDC(dc_);
        }
        if (bm_)
            DeleteObject(bm_);
        for (HFONT f : fonts_)
            DeleteObject(f);
        FontTest::TearDown();
    }

    // A white 32 bpp top-down page selected into the DC.
    void Page(LONG w, LONG h)
    {
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = w;
        // The negative height puts row 0 at the start of the memory. With 32 bits per pixel the
        // rows need no padding, so pixel (x, y) is bits_[y * w + x].
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        void *bits = nullptr;
        HBITMAP bm = CreateDIBSection(dc_, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_TRUE(bm);
        // The new page replaces the old one in the DC before the old one is deleted, since a
        // selected bitmap cannot be freed. Font, colours and background mode belong to the DC and
        // carry over when a test calls Page again.
        SelectObject(dc_, bm);
        if (bm_)
            DeleteObject(bm_);
        bm_ = bm;
        bits_ = static_cast<DWORD *>(bits);
        w_ = w, h_ = h;
        for (LONG i = 0; i < w * h; ++i)
            bits_[i] = 0xFFFFFF;
    }
    COLORREF At(LONG x, LONG y) const
    {
        // The DIB keeps red in bits 16 to 23 while a COLORREF keeps it in the lowest byte: the
        // pixel 0xFF0000 becomes RGB(255, 0, 0), which is 0x0000FF. The unused top byte is masked
        // off. The position must lie within the page; it is not checked.
        DWORD v = bits_[y * w_ + x] & 0xFFFFFF;
        return RGB(v >> 16, (v >> 8) & 255, v & 255);
    }
    // Bounds of the pixels that are not white (all -1 when none).
    RECTL Ink(COLORREF paper = RGB(255, 255, 255)) const
    {
        RECTL r = {-1, -1, -1, -1};
        for (LONG y = 0; y < h_; ++y)
            for (LONG x = 0; x < w_; ++x)
                if (At(x, y) != paper) {
                    // The first ink pixel sets all four edges, because the starting -1 would
                    // otherwise win each min. Right and bottom are exclusive: a single pixel at
                    // (3, 4) gives {3, 4, 4, 5}.
                    if (r.left < 0)
                        r = {x, y, x + 1, y + 1};
                    r.left = std::min(r.left, x), r.right = std::max(r.right, x + 1);
                    r.top = std::min(r.top, y), r.bottom = std::max(r.bottom, y + 1);
                }
        return r;
    }
    HFONT Select(const LOGFONTW &lf)
    {
        HFONT f = CreateFontIndirectW(&lf);
        EXPECT_TRUE(f);
        // Fonts replaced by a later Select stay alive until TearDown, so a test may select several
        // without freeing them.
        fonts_.push_back(f);
        SelectObject(dc_, f);
        return f;
    }

    HDC dc_ = nullptr;
    HBITMAP bm_ = nullptr;
    // Points into the memory of bm_ and is valid only as long as that bitmap lives.
    DWORD *bits_ = nullptr;
    LONG w_ = 0, h_ = 0;
    std::vector<HFONT> fonts_;
};

TEST_F(GdiTextTest, MetricsExtentsOutlineMetricsAndPixelsAgree)
{
    Page(400, 120);
    // A negative height asks for the character height without internal leading. In the default map
    // mode that is 40 pixels, so the DC's font matches the one realized directly below.
    Select(Lf(u"Arial", -40));
    TEXTMETRICW tm;
    ASSERT_TRUE(GetTextMetricsW(dc_, &tm));
    TEXTMETRICW direct;
    auto font = pdfont::Realize(Lf(u"Arial", -40));
    font->TextMetrics(direct);
    EXPECT_EQ(0, memcmp(&direct, &tm, sizeof(tm)));

    // Without a buffer the call returns the size needed. That exceeds the record because the
    // font's name strings follow it.
    UINT size = GetOutlineTextMetricsW(dc_, 0, nullptr);
    ASSERT_GT(size, sizeof(OUTLINETEXTMETRICW));
    std::vector<BYTE> buf(size);
    auto *otm = reinterpret_cast<OUTLINETEXTMETRICW *>(buf.data());
    ASSERT_EQ(size, GetOutlineTextMetricsW(dc_, size, otm));
    EXPECT_EQ(0, memcmp(&tm, &otm->otmTextMetrics, sizeof(tm)));
    // A buffer of the bare record gets the record.
    OUTLINETEXTMETRICW bare;
    EXPECT_EQ(sizeof(bare), GetOutlineTextMetricsW(dc_, sizeof(bare), &bare));
    EXPECT_EQ(otm->otmrcFontBox.top, bare.otmrcFontBox.top);

    std::u16string text = u"Hxl";
    SIZE ext;
    ASSERT_TRUE(GetTextExtentPoint32W(dc_, text.data(), (int)text.size(), &ext));
    EXPECT_EQ(pdfont::Layout(*font, text.data(), text.size()).width, ext.cx);
    EXPECT_EQ(tm.tmHeight, ext.cy);
    SIZE ext2;
    ASSERT_TRUE(GetTextExtentPointW(dc_, text.data(), (int)text.size(), &ext2));
    EXPECT_EQ(ext.cx, ext2.cx);
    // An empty string has no width but still reports the full line height.
    ASSERT_TRUE(GetTextExtentPoint32W(dc_, u"", 0, &ext2));
    EXPECT_EQ(0, ext2.cx);
    EXPECT_EQ(tm.tmHeight, ext2.cy);

    // Drawn from the top-left of its cell: the ink lies in the cell and the
    // letters (none with a descender) stand on the baseline.
    SetBkMode(dc_, TRANSPARENT);
    ASSERT_TRUE(TextOutW(dc_, 10, 20, text.data(), (int)text.size()));
    RECTL ink = Ink();
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.right, 10 + ext.cx);
    EXPECT_GE(ink.top, 20 + tm.tmInternalLeading);
    // The bottom of the ink is exclusive, so it equals the baseline itself: the cell's top at 20
    // plus the ascent.
    EXPECT_EQ(20 + tm.tmAscent, ink.bottom);
    EXPECT_EQ(kBlack, At(ink.left, ink.bottom - 1));

    // On the baseline, centred: the same ink moved by the ascent and half the width.
    Page(400, 120);
    SetTextAlign(dc_, TA_CENTER | TA_BASELINE);
    EXPECT_EQ((UINT)(TA_CENTER | TA_BASELINE), GetTextAlign(dc_));
    // Centring takes half the width off x and the baseline alignment takes the ascent off y, which
    // leads back to the cell at (10, 20) used before.
    ASSERT_TRUE(TextOutW(dc_, 10 + ext.cx / 2, 20 + tm.tmAscent, text.data(), (int)text.size()));
    RECTL ink2 = Ink();
    EXPECT_EQ(ink.left, ink2.left);
    EXPECT_EQ(ink.bottom, ink2.bottom);
}

TEST_F(GdiTextTest, OpaqueBoxClipAndSpacingOnExactCases)
{
    Page(20, 10);
    SetBkColor(dc_, kRed);
    // The right and bottom edges are not filled: columns 2 to 7 and rows 2 to 5 turn red, 24
    // pixels in all.
    RECT r = {2, 2, 8, 6};
    ASSERT_TRUE(ExtTextOutW(dc_, 0, 0, ETO_OPAQUE, &r, u"", 0, nullptr));
    for (LONG y = 0; y < 10; ++y)
        for (LONG x = 0; x < 20; ++x)
            EXPECT_EQ(x >= 2 && x < 8 && y >= 2 && y < 6 ? kRed : kWhite, At(x, y)) << x << "," << y;

    // Clipped: a large W inside a small box leaves no ink outside it.
    Page(100, 100);
    Select(Lf(u"Arial", -80));
    SetBkMode(dc_, TRANSPARENT);
    RECT box = {20, 30, 45, 60};
    ASSERT_TRUE(ExtTextOutW(dc_, 5, 5, ETO_CLIPPED, &box, u"W", 1, nullptr));
    RECTL ink = Ink();
    // Without ink every edge is -1, which would pass the two upper limits below, so some ink is
    // required first.
    ASSERT_GE(ink.left, 0);
    EXPECT_GE(ink.left, 20);
    EXPECT_GE(ink.top, 30);
    EXPECT_LE(ink.right, 45);
    EXPECT_LE(ink.bottom, 60);

    // Both: the box in the background colour, the glyph clipped to it.
    Page(100, 100);
    SetBkColor(dc_, kRed);
    // ETO_OPAQUE fills the box even though the background mode is still TRANSPARENT. Red counts as
    // ink, so the bounds are exactly the box and say nothing about the glyph; the search for black
    // pixels below proves that it was drawn.
    ASSERT_TRUE(ExtTextOutW(dc_, 5, 5, ETO_CLIPPED | ETO_OPAQUE, &box, u"W", 1, nullptr));
    ink = Ink();
    EXPECT_EQ((RECTL{20, 30, 45, 60}.left), ink.left);
    EXPECT_EQ(30, ink.top);
    EXPECT_EQ(45, ink.right);
    EXPECT_EQ(60, ink.bottom);
    bool black = false;
    for (LONG y = 30; y < 60; ++y)
        for (LONG x = 20; x < 45; ++x)
            black |= At(x, y) == kBlack;
    EXPECT_TRUE(black);

    // A spacing array places every glyph: the second I stands 30 pixels
    // right of the first.
    Page(100, 100);
    Select(Lf(u"Arial", -40));
    INT dx[2] = {30, 30};
    ASSERT_TRUE(ExtTextOutW(dc_, 10, 10, 0, nullptr, u"II", 2, dx));
    // Row 30 lies 20 pixels below the cell's top and crosses both stems. A start is a black pixel
    // whose left neighbour is not black, so each stem counts once however wide it is.
    std::vector<LONG> starts;
    for (LONG x = 0; x < 100; ++x)
        if (At(x, 30) == kBlack && (x == 0 || At(x - 1, 30) != kBlack))
            starts.push_back(x);
    ASSERT_EQ(2u, starts.size());
    EXPECT_EQ(30, starts[1] - starts[0]);
}

// Every text call is logged as its format says: "ExtTextOutW(%d, %d, %#x,
// \"%s\")" with the text in UTF-8, the text ending at a NUL, the line cut
// after 511 bytes.
TEST_F(GdiTextTest, TextCallsAreLoggedInTheirFormat)
{
    Page(40, 40);
    Select(Lf(u"Arial", -10));
    const std::u16string longText(600, u'x');
    // The text before the x's takes 22 characters, so 489 of the 600 x's fit into 511 and the
    // closing quote and bracket are lost.
    const std::string longLine = ("ExtTextOutW(1, 2, 0, \"" + std::string(600, 'x')).substr(0, 511);
    // The text rows cover a surrogate pair, which becomes one four-byte sequence, and a lone
    // surrogate, which becomes U+FFFD (EF BF BD). In that row the literal is split before the b,
    // as b would otherwise be read as another hex digit of the escape.
    struct Row {
        int x, y;
        // The %#x format writes 0 plainly but puts 0x before other values: ETO_OPAQUE and
        // ETO_CLIPPED together give 0x6.
        UINT options;
        // A string with its own length, so that the row with a NUL inside passes all 5 units to
        // the call while only "ab" is expected in the log.
        std::u16string text;
        std::string logged;
    } rows[] = {
        {10, 20, 0, u"Hello", "ExtTextOutW(10, 20, 0, \"Hello\")"},
        {-7, -2147483647 - 1, ETO_OPAQUE | ETO_CLIPPED, u"a", "ExtTextOutW(-7, -2147483648, 0x6, \"a\")"},
        {0, 0, ETO_GLYPH_INDEX, u"\u00e9\u65e5", "ExtTextOutW(0, 0, 0x10, \"\xc3\xa9\xe6\x97\xa5\")"},
        {3, 4, 0, u"\U0001F600!", "ExtTextOutW(3, 4, 0, \"\xf0\x9f\x98\x80!\")"},
        {5, 6, 0, std::u16string(u"a") + (char16_t)0xD800 + u"b", "ExtTextOutW(5, 6, 0, \"a\xef\xbf\xbd" "b\")"},
        {7, 8, 0, std::u16string(u"ab\0cd", 5), "ExtTextOutW(7, 8, 0, \"ab\")"},
        {9, 9, 0, u"", "ExtTextOutW(9, 9, 0, \"\")"},
        {1, 2, 0, longText, longLine},
    };
    RECT box = {0, 0, 5, 5};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.logged);
        // The log gathers calls, so it is emptied for each row to leave exactly one line to
        // compare.
        PdGdiClearCallLog(dc_);
        ExtTextOutW(dc_, r.x, r.y, r.options, &box, r.text.c_str(), (UINT)r.text.size(), nullptr);
        EXPECT_EQ(r.logged + "\n", std::string(PdGdiCallLog(dc_)));
    }
}

TEST_F(GdiTextTest, BackgroundModeFillsTheCellAndCurrentPositionMoves)
{
    Page(200, 60);
    Select(Lf(u"Arial", -20));
    SetBkColor(dc_, kRed);
    TEXTMETRICW tm;
    GetTextMetricsW(dc_, &tm);
    SIZE ext;
    GetTextExtentPoint32W(dc_, u"ab", 2, &ext);
    ASSERT_TRUE(TextOutW(dc_, 5, 7, u"ab", 2));  // OPAQUE by default
    // The red background differs from the white paper, so the ink bounds measure the whole filled
    // cell and not just the letters.
    RECTL ink = Ink();
    EXPECT_EQ(5, ink.left);
    EXPECT_EQ(7, ink.top);
    EXPECT_EQ(5 + ext.cx, ink.right);
    EXPECT_EQ(7 + tm.tmHeight, ink.bottom);
    EXPECT_EQ(kRed, At(5, 7));

    // With TA_UPDATECP the coordinates given to TextOutW are ignored. The text starts at the
    // current position, which then moves right by the text's width.
    SetTextAlign(dc_, TA_UPDATECP);
    MoveToEx(dc_, 10, 10, nullptr);
    ASSERT_TRUE(TextOutW(dc_, 0, 0, u"ab", 2));
    POINT cp;
    // MoveToEx hands back the position it replaces, which is used here to read where the text
    // ended.
    MoveToEx(dc_, 0, 0, &cp);
    EXPECT_EQ(10 + ext.cx, cp.x);
    EXPECT_EQ(10, cp.y);
}

TEST_F(GdiTextTest, MapModesScaleFontsMetricsAndPixels)
{
    Page(300, 200);
    // The extents take effect only in a mode that allows them, so the mode is set first. One
    // logical unit then covers two device pixels.
    SetMapMode(dc_, MM_ANISOTROPIC);
    SetWindowExtEx(dc_, 1, 1, nullptr);
    SetViewportExtEx(dc_, 2, 2, nullptr);
    Select(Lf(u"Arial", -20));  // 40 device pixels
    TEXTMETRICW tm;
    ASSERT_TRUE(GetTextMetricsW(dc_, &tm));
    TEXTMETRICW dev;
    pdfont::Realize(Lf(u"Arial", -40))->TextMetrics(dev);
    // Metrics come from the font at its device size and are scaled back with halves rounded up: a
    // device height of 45 would be reported as 23.
    EXPECT_EQ(std::lround(dev.tmHeight / 2.0), tm.tmHeight);
    EXPECT_EQ(std::lround(dev.tmAscent / 2.0), tm.tmAscent);
    SIZE ext;
    ASSERT_TRUE(GetTextExtentPoint32W(dc_, u"Hxl", 3, &ext));
    auto f40 = pdfont::Realize(Lf(u"Arial", -40));
    EXPECT_EQ(std::lround(pdfont::Layout(*f40, u"Hxl", 3).width / 2.0), ext.cx);

    SetBkMode(dc_, TRANSPARENT);
    ASSERT_TRUE(TextOutW(dc_, 10, 10, u"Hxl", 3));
    // Ink counts device pixels, so the text placed at logical (10, 10) is looked for from pixel 20
    // on.
    RECTL ink = Ink();
    EXPECT_GE(ink.left, 20);
    EXPECT_EQ(20 + dev.tmAscent, ink.bottom);  // the baseline in device pixels
}

int CALLBACK Collect(const LOGFONTW *lf, const TEXTMETRICW *tm, DWORD type, LPARAM lp)
{
    auto *out = reinterpret_cast<std::vector<std::pair<ENUMLOGFONTEXW, DWORD>> *>(lp);
    // The LOGFONTW is the first member of a larger ENUMLOGFONTEXW, which the enumeration passes by
    // its start. The whole record is copied because the pointer belongs to the enumeration.
    out->push_back({*reinterpret_cast<const ENUMLOGFONTEXW *>(lf), type});
    EXPECT_EQ(tm->tmCharSet, lf->lfCharSet);
    return std::u16string(lf->lfFaceName) == u"Stop here" ? 0 : 1;
}

int CALLBACK StopAtFirst(const LOGFONTW *, const TEXTMETRICW *, DWORD, LPARAM lp)
{
    ++*reinterpret_cast<int *>(lp);
    return 0;
}

TEST_F(GdiTextTest, EnumerationFollowsTheInstalledFaces)
{
    std::vector<std::pair<ENUMLOGFONTEXW, DWORD>> got;
    LOGFONTW want = Lf(u"Arial", 0, 0, false, DEFAULT_CHARSET);
    // The enumeration returns what its callback returned last: 1 from Collect, which lets it run
    // to the end, and 0 from StopAtFirst further down.
    EXPECT_EQ(1, EnumFontFamiliesExW(dc_, &want, Collect, (LPARAM)&got, 0));
    ASSERT_GE(got.size(), 4u);
    for (const auto &e : got) {
        EXPECT_EQ(u"Arial", std::u16string(e.first.elfLogFont.lfFaceName));
        EXPECT_EQ((DWORD)TRUETYPE_FONTTYPE, e.second);
    }
    int calls = 0;
    EXPECT_EQ(0, EnumFontFamiliesExW(dc_, &want, StopAtFirst, (LPARAM)&calls, 0));
    EXPECT_EQ(1, calls);

    // All families: one entry each, in the system's set where the face has it.
    got.clear();
    EnumFontFamiliesW(dc_, nullptr, Collect, (LPARAM)&got);
    std::vector<std::u16string> names;
    for (const auto &e : got)
        names.push_back(e.first.elfLogFont.lfFaceName);
    EXPECT_EQ(std::count(names.begin(), names.end(), u"Arial"), 1);
    auto courier = std::find(names.begin(), names.end(), u"Courier");
    ASSERT_NE(names.end(), courier);
    // Courier must be listed as a raster font, unlike the Arial entries above.
    EXPECT_EQ((DWORD)RASTER_FONTTYPE, got[courier - names.begin()].second);
    // Code page 932 makes Shift-JIS the system's character set, so the single entry for this
    // family is expected to carry that set.
    PdSetAnsiCodePage(932);
    got.clear();
    EnumFontFamiliesW(dc_, u"ＭＳ 明朝", Collect, (LPARAM)&got);
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(SHIFTJIS_CHARSET, got[0].first.elfLogFont.lfCharSet);
    EXPECT_EQ(u"ＭＳ 明朝", std::u16string(got[0].first.elfFullName));

    // No face installed: nothing is enumerated.
    PdFontSetFaceList(nullptr, 0);
    calls = 0;
    EnumFontFamiliesExW(dc_, &want, StopAtFirst, (LPARAM)&calls, 0);
    EnumFontFamiliesW(dc_, nullptr, StopAtFirst, (LPARAM)&calls);
    // Both calls above share the counter, so 0 shows that neither of them reached the callback.
    EXPECT_EQ(0, calls);
    EXPECT_EQ(0, EnumFontFamiliesExW(nullptr, &want, StopAtFirst, (LPARAM)&calls, 0));
}

TEST_F(GdiTextTest, FontDataIsTheFilesTables)
{
    Select(Lf(u"Times New Roman", -12));
    auto font = pdfont::Realize(Lf(u"Times New Roman", -12));
    std::ifstream in(font->file().path, std::ios::binary);
    std::vector<BYTE> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Table 0 stands for the whole file, and a null buffer asks only for the size.
    EXPECT_EQ((DWORD)file.size(), GetFontData(dc_, 0, 0, nullptr, 0));
    std::vector<BYTE> all(file.size());
    ASSERT_EQ((DWORD)file.size(), GetFontData(dc_, 0, 0, all.data(), (DWORD)all.size()));
    EXPECT_EQ(file, all);

    // The tag is its four characters in memory order, so on a little-endian machine the h is the
    // lowest byte, 0x68.
    const DWORD head = 0x64616568;  // "head"
    DWORD n = GetFontData(dc_, head, 0, nullptr, 0);
    ASSERT_EQ(54u, n);
    std::vector<BYTE> table(n);
    ASSERT_EQ(n, GetFontData(dc_, head, 0, table.data(), n));
    // Font files are big-endian, so the value at offset 12 is put together byte by byte. The cast
    // keeps the shift by 24 out of signed arithmetic.
    EXPECT_EQ(0x5F0F3CF5u, (DWORD)table[12] << 24 | table[13] << 16 | table[14] << 8 | table[15]);  // magic
    BYTE two[2];
    EXPECT_EQ(2u, GetFontData(dc_, head, 18, two, 2));  // unitsPerEm
    // The two bytes are 08 and 00, which read high byte first give 2048.
    EXPECT_EQ(2048, two[0] << 8 | two[1]);
    // The table is 54 bytes long, so offset 55 lies beyond its end and the call fails instead of
    // returning 0.
    EXPECT_EQ(GDI_ERROR, GetFontData(dc_, head, 55, nullptr, 0));
    EXPECT_EQ(GDI_ERROR, GetFontData(dc_, 0x78787878, 0, nullptr, 0));
    EXPECT_EQ(GDI_ERROR, GetFontData(dc_, 0x66637474, 0, nullptr, 0));  // no collection
    EXPECT_EQ(GDI_ERROR, GetFontData(nullptr, 0, 0, nullptr, 0));
}

TEST_F(GdiTextTest, FontObjectsFollowHandleRules)
{
    LOGFONTW lf = Lf(u"Helvetica", -15, FW_BOLD);
    HFONT f = CreateFontIndirectW(&lf);
    ASSERT_TRUE(f);
    LOGFONTW back;
    EXPECT_EQ((int)sizeof(LOGFONTW), GetObjectW(f, sizeof(back), &back));
    EXPECT_EQ(0, memcmp(&lf, &back, sizeof(lf)));
    EXPECT_EQ(OBJ_FONT, (int)GetObjectType(f));

    WCHAR face[LF_FACESIZE];
    EXPECT_GT(GetTextFaceW(dc_, LF_FACESIZE, face), 0);
    // A new DC starts with the System font, before anything has been selected.
    EXPECT_EQ(u"System", std::u16string(face));
    HGDIOBJ old = SelectObject(dc_, f);
    ASSERT_TRUE(old);
    // The count includes the closing NUL: nine letters and one. The name is the one asked for,
    // whatever font file stands behind it.
    EXPECT_EQ(10, GetTextFaceW(dc_, LF_FACESIZE, face));
    EXPECT_EQ(u"Helvetica", std::u16string(face));
    EXPECT_EQ(10, GetTextFaceW(dc_, 0, nullptr));
    // A buffer of four units gets three letters and the NUL, and the return value is the number of
    // units written.
    EXPECT_EQ(4, GetTextFaceW(dc_, 4, face));
    EXPECT_EQ(u"Hel", std::u16string(face));
    EXPECT_FALSE(DeleteObject(f));  // selected
    SelectObject(dc_, old);
    EXPECT_TRUE(DeleteObject(f));
    EXPECT_FALSE(SelectObject(dc_, f));  // stale
    TEXTMETRICW tm;
    EXPECT_FALSE(GetTextMetricsW(nullptr, &tm));

    HFONT g = CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0, u"ＭＳ ゴシック");
    ASSERT_TRUE(g);
    // This font was not made through Select, so it is added by hand for TearDown to delete.
    fonts_.push_back(g);
    SelectObject(dc_, g);
    ASSERT_TRUE(GetTextMetricsW(dc_, &tm));
    EXPECT_EQ(SHIFTJIS_CHARSET, tm.tmCharSet);
    EXPECT_EQ(nullptr, CreateFontIndirectW(nullptr));
}

TEST_F(GdiTextTest, DrawTextCentresASingleLine)
{
    Page(200, 60);
    Select(Lf(u"Arial", -16));
    SetBkMode(dc_, TRANSPARENT);
    TEXTMETRICW tm;
    GetTextMetricsW(dc_, &tm);
    RECT r = {10, 0, 190, 60};
    int h = DrawTextW(dc_, u"a&b", -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    LONG top = (60 - tm.tmHeight) / 2;
    // DrawTextW returns the distance from the rectangle's top, here 0, to the bottom of the text.
    // With a line height of 18 the text would start at 21 and the result would be 39.
    EXPECT_EQ(top + tm.tmHeight, h);
    RECTL ink = Ink();
    EXPECT_GE(ink.top, top);
    EXPECT_LE(ink.bottom, top + tm.tmHeight);
    EXPECT_GE(ink.left, 10);

    SIZE withAmp, plain;
    GetTextExtentPoint32W(dc_, u"a&b", 3, &withAmp);
    GetTextExtentPoint32W(dc_, u"ab", 2, &plain);
    RECT calc = {0, 0, 0, 0};
    // DT_CALCRECT draws nothing and stores the measured size in the rectangle, which is why calc
    // is reset before each further call.
    EXPECT_EQ(tm.tmHeight, DrawTextW(dc_, u"a&b", -1, &calc, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX));
    EXPECT_EQ(withAmp.cx, calc.right);
    calc = {0, 0, 0, 0};
    // Without DT_NOPREFIX the ampersand only marks the next letter for underlining and takes no
    // room, so the width is that of "ab".
    DrawTextW(dc_, u"a&b", -1, &calc, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(plain.cx, calc.right);
    calc = {0, 0, 0, 0};
    // Without DT_SINGLELINE the pair \r\n counts as one line break, which gives two lines and not
    // three.
    EXPECT_EQ(2 * tm.tmHeight, DrawTextW(dc_, u"one\r\ntwo", -1, &calc, DT_CALCRECT));
    EXPECT_EQ(0, DrawTextW(dc_, u"x", 1, nullptr, 0));
}

}  // namespace
