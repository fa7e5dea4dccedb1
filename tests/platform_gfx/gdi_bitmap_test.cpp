// gdi32 bitmaps and block transfers: DDBs and DIB sections, DIB bits in and
// out, BitBlt/StretchBlt/PatBlt/StretchDIBits with ROPs and colour rules,
// palettes, PNG pictures.
#include "gdi_fixture.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// A BITMAPINFO with room for 256 colours.
struct Bmi {
    BITMAPINFOHEADER h;
    RGBQUAD colors[256];
};

Bmi Header(int w, int h, int bpp, DWORD compression = BI_RGB)
{
    Bmi b;
    std::memset(&b, 0, sizeof b);
    b.h.biSize = sizeof(BITMAPINFOHEADER);
    b.h.biWidth = w;
    b.h.biHeight = h;
    b.h.biPlanes = 1;
    b.h.biBitCount = (WORD)bpp;
    b.h.biCompression = compression;
    return b;
}

// A memory DC holding a monochrome DDB of 8x1 pixels from one byte.
struct MonoDC {
    HDC dc;
    HBITMAP bm;
    HGDIOBJ old;
    explicit MonoDC(BYTE bits)
    {
        WORD row = (WORD)bits;  // the first byte of the WORD-aligned row
        dc = CreateCompatibleDC(nullptr);
        bm = CreateBitmap(8, 1, 1, 1, &row);
        old = SelectObject(dc, bm);
    }
    ~MonoDC()
    {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bm);
    }
};

}  // namespace

using GdiBlt = GdiCanvas;

// Monochrome to colour: 0 bits take the destination's text colour, 1 bits
// its background colour.  Colour to monochrome: the source's background
// colour becomes 1 (white), all else 0.
TEST_F(GdiBlt, MonochromeColourRules)
{
    MonoDC mono(0xF0);
    SetTextColor(dc_, RGB(255, 0, 0));
    SetBkColor(dc_, RGB(0, 0, 255));
    ASSERT_TRUE(BitBlt(dc_, 0, 0, 8, 1, mono.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(Px(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(Px(7, 0), RGB(255, 0, 0));

    MonoDC back(0x00);
    RECT r = {2, 0, 4, 1};
    HBRUSH green = CreateSolidBrush(RGB(0, 200, 0));
    FillRect(dc_, &r, green);
    SetBkColor(dc_, RGB(0, 200, 0));
    ASSERT_TRUE(BitBlt(back.dc, 0, 0, 8, 1, dc_, 0, 0, SRCCOPY));
    std::string bits;
    for (int x = 0; x < 8; ++x)
        bits += PdGdiGetPixel(back.bm, x, 0) == RGB(255, 255, 255) ? '1' : '0';
    EXPECT_EQ(bits, "00110000");
    DeleteObject(green);
}

// The masked drawing the dialogs use: the mask with SRCAND, then the image
// with SRCINVERT leaves the background where the mask is white.
TEST_F(GdiBlt, MaskThenImage)
{
    RECT all = {0, 0, 4, 1};
    HBRUSH grey = CreateSolidBrush(RGB(100, 100, 100));
    FillRect(dc_, &all, grey);
    MonoDC mask(0x30);  // pixels 2, 3 transparent
    HDC idc = CreateCompatibleDC(dc_);
    BITMAPINFO bi = {};
    bi.bmiHeader = Header(4, -1, 24).h;
    void *bits = nullptr;
    HBITMAP img = CreateDIBSection(idc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(idc, img);
    const uint8_t px[12] = {0, 0, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0};  // red, blue, black, black
    std::memcpy(bits, px, sizeof px);
    SetTextColor(dc_, RGB(0, 0, 0));
    SetBkColor(dc_, RGB(255, 255, 255));
    ASSERT_TRUE(BitBlt(dc_, 0, 0, 4, 1, mask.dc, 0, 0, SRCAND));
    ASSERT_TRUE(BitBlt(dc_, 0, 0, 4, 1, idc, 0, 0, SRCINVERT));
    EXPECT_EQ(Px(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(Px(1, 0), RGB(0, 0, 255));
    EXPECT_EQ(Px(2, 0), RGB(100, 100, 100));
    EXPECT_EQ(Px(3, 0), RGB(100, 100, 100));
    SelectObject(idc, old);
    DeleteObject(img);
    DeleteDC(idc);
    DeleteObject(grey);
}

TEST_F(GdiBlt, StretchModes)
{
    // A 2x2 source: black, red / green, blue.
    HDC sdc = CreateCompatibleDC(dc_);
    BITMAPINFO bi = {};
    bi.bmiHeader = Header(2, -2, 24).h;
    void *bits = nullptr;
    HBITMAP src = CreateDIBSection(sdc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(sdc, src);
    const uint8_t px[16] = {0, 0, 0, 0, 0, 255, 0, 0, 0, 255, 0, 255, 0, 0, 0, 0};
    std::memcpy(bits, px, sizeof px);
    EXPECT_EQ(SetStretchBltMode(dc_, COLORONCOLOR), BLACKONWHITE);
    ASSERT_TRUE(StretchBlt(dc_, 0, 0, 4, 4, sdc, 0, 0, 2, 2, SRCCOPY));
    EXPECT_EQ(Px(1, 1), RGB(0, 0, 0));
    EXPECT_EQ(Px(2, 1), RGB(255, 0, 0));
    EXPECT_EQ(Px(3, 3), RGB(0, 0, 255));
    // A negative destination width mirrors.
    ASSERT_TRUE(StretchBlt(dc_, 10, 0, -2, 2, sdc, 0, 0, 2, 2, SRCCOPY));
    EXPECT_EQ(Px(8, 0), RGB(255, 0, 0));
    EXPECT_EQ(Px(9, 0), RGB(0, 0, 0));
    // HALFTONE averages the four into one.
    SetStretchBltMode(dc_, HALFTONE);
    ASSERT_TRUE(StretchBlt(dc_, 12, 12, 1, 1, sdc, 0, 0, 2, 2, SRCCOPY));
    EXPECT_EQ(Px(12, 12), RGB(64, 64, 64));
    EXPECT_EQ(SetStretchBltMode(dc_, 0), 0);
    EXPECT_EQ(SetStretchBltMode(dc_, 5), 0);
    // A zero-sized source cannot be stretched; an unknown ROP is refused.
    EXPECT_FALSE(StretchBlt(dc_, 0, 0, 4, 4, sdc, 0, 0, 0, 2, SRCCOPY));
    EXPECT_FALSE(BitBlt(dc_, 0, 0, 2, 2, sdc, 0, 0, 0x12CC0020));
    EXPECT_FALSE(BitBlt(dc_, 0, 0, 2, 2, nullptr, 0, 0, SRCCOPY));  // needs a source
    EXPECT_TRUE(BitBlt(dc_, 0, 0, 2, 2, nullptr, 0, 0, BLACKNESS));
    EXPECT_TRUE(BitBlt(dc_, 0, 0, 2, 2, sdc, 0, 0, SRCCOPY | NOMIRRORBITMAP));
    SelectObject(sdc, old);
    DeleteObject(src);
    DeleteDC(sdc);
}

TEST_F(GdiBlt, PatBlt)
{
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HGDIOBJ old = SelectObject(dc_, red);
    ASSERT_TRUE(PatBlt(dc_, 4, 0, -2, 1, PATCOPY));  // columns 2 and 3
    EXPECT_EQ(Pic(5, 1)[0], "..##.");
    ASSERT_TRUE(PatBlt(dc_, 0, 1, 2, 1, DSTINVERT));
    EXPECT_EQ(Px(0, 1), RGB(0, 0, 0));
    ASSERT_TRUE(PatBlt(dc_, 0, 1, 1, 1, WHITENESS));
    EXPECT_EQ(Px(0, 1), RGB(255, 255, 255));
    ASSERT_TRUE(PatBlt(dc_, 2, 0, 1, 1, PATINVERT));  // red ^ red
    EXPECT_EQ(Px(2, 0), RGB(0, 0, 0));
    EXPECT_FALSE(PatBlt(dc_, 0, 0, 1, 1, SRCCOPY));
    EXPECT_FALSE(PatBlt(dc_, 0, 0, 1, 1, 0xFF000000 | PATCOPY));
    SelectObject(dc_, old);
    DeleteObject(red);
}

// A bottom-up DIB: its first row in memory is the bottom of the picture,
// and StretchDIBits counts source rows from the bottom.
TEST_F(GdiBlt, StretchDIBitsOrientation)
{
    Bmi b = Header(2, 4, 8);
    b.h.biClrUsed = 4;
    b.colors[0] = RGBQUAD{0, 0, 0, 0};
    b.colors[1] = RGBQUAD{0, 0, 255, 0};  // red
    b.colors[2] = RGBQUAD{0, 255, 0, 0};  // green
    b.colors[3] = RGBQUAD{255, 0, 0, 0};  // blue
    // Rows bottom to top: 1 1, 2 2, 3 3, 0 0 (4 bytes a row).
    const uint8_t rows[16] = {1, 1, 0, 0, 2, 2, 0, 0, 3, 3, 0, 0, 0, 0, 0, 0};
    const BITMAPINFO *bi = reinterpret_cast<const BITMAPINFO *>(&b);
    EXPECT_EQ(StretchDIBits(dc_, 0, 0, 2, 4, 0, 0, 2, 4, rows, bi, DIB_RGB_COLORS, SRCCOPY), 4);
    EXPECT_EQ(Px(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(Px(0, 1), RGB(0, 0, 255));
    EXPECT_EQ(Px(0, 3), RGB(255, 0, 0));
    // Source rows 2 and 3 from the bottom are the top half.
    EXPECT_EQ(StretchDIBits(dc_, 4, 0, 2, 2, 0, 2, 2, 2, rows, bi, DIB_RGB_COLORS, SRCCOPY), 2);
    EXPECT_EQ(Px(4, 0), RGB(0, 0, 0));
    EXPECT_EQ(Px(4, 1), RGB(0, 0, 255));
    // Stretched two-fold with SRCAND over red.
    RECT r = {8, 0, 12, 8};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc_, &r, red);
    SetStretchBltMode(dc_, COLORONCOLOR);
    EXPECT_GT(StretchDIBits(dc_, 8, 0, 4, 8, 0, 0, 2, 4, rows, bi, DIB_RGB_COLORS, SRCAND), 0);
    EXPECT_EQ(Px(9, 7), RGB(255, 0, 0));  // red AND red
    EXPECT_EQ(Px(9, 5), RGB(0, 0, 0));    // red AND green
    DeleteObject(red);
    // Bad headers.
    Bmi bad = b;
    bad.h.biPlanes = 2;
    EXPECT_EQ(StretchDIBits(dc_, 0, 0, 2, 4, 0, 0, 2, 4, rows, reinterpret_cast<BITMAPINFO *>(&bad), DIB_RGB_COLORS,
                            SRCCOPY),
              0);
    bad = b;
    bad.h.biCompression = BI_RLE8;
    EXPECT_EQ(StretchDIBits(dc_, 0, 0, 2, 4, 0, 0, 2, 4, rows, reinterpret_cast<BITMAPINFO *>(&bad), DIB_RGB_COLORS,
                            SRCCOPY),
              0);
    EXPECT_EQ(StretchDIBits(dc_, 0, 0, 2, 4, 0, 0, 2, 4, rows, bi, 7, SRCCOPY), 0);
    EXPECT_EQ(StretchDIBits(dc_, 0, 0, 2, 4, 0, 0, 2, 4, nullptr, bi, DIB_RGB_COLORS, SRCCOPY), 0);
}

TEST(GdiDib, SectionsAndBits)
{
    HDC dc = CreateCompatibleDC(nullptr);
    // Bottom-up: the picture's last row comes first in memory.
    Bmi b = Header(3, 2, 24);
    void *bits = nullptr;
    HBITMAP up = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO *>(&b), DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(up, nullptr);
    HGDIOBJ old = SelectObject(dc, up);
    RECT lastRow = {0, 1, 1, 2};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &lastRow, red);
    const uint8_t *p = static_cast<const uint8_t *>(bits);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[2], 255);  // blue, green, red
    DIBSECTION ds;
    ASSERT_EQ(GetObjectW(up, sizeof ds, &ds), (int)sizeof ds);
    EXPECT_EQ(ds.dsBm.bmBits, bits);
    EXPECT_EQ(ds.dsBm.bmWidthBytes, 12);
    EXPECT_EQ(ds.dsBmih.biBitCount, 24);
    EXPECT_EQ(ds.dsBmih.biSizeImage, 24u);
    BITMAP bm;
    EXPECT_EQ(GetObjectW(up, sizeof bm, &bm), (int)sizeof bm);  // a plain BITMAP when that is asked for
    SelectObject(dc, old);

    // 16 bpp with 5-6-5 masks.
    Bmi m = Header(2, -1, 16, BI_BITFIELDS);
    DWORD *masks = reinterpret_cast<DWORD *>(m.colors);
    masks[0] = 0xF800;
    masks[1] = 0x07E0;
    masks[2] = 0x001F;
    HBITMAP bf = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO *>(&m), DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bf, nullptr);
    old = SelectObject(dc, bf);
    RECT px = {0, 0, 1, 1};
    FillRect(dc, &px, red);
    EXPECT_EQ(*static_cast<const uint16_t *>(bits), 0xF800);
    ASSERT_EQ(GetObjectW(bf, sizeof ds, &ds), (int)sizeof ds);
    EXPECT_EQ(ds.dsBitfields[1], 0x07E0u);
    SelectObject(dc, old);

    // Headers that cannot make a section.
    const struct {
        int w, h, bpp;
        DWORD comp;
        UINT usage;
        const char *why;
    } bad[] = {
        {0, 4, 24, BI_RGB, DIB_RGB_COLORS, "no width"},
        {-3, 4, 24, BI_RGB, DIB_RGB_COLORS, "negative width"},
        {3, 0, 24, BI_RGB, DIB_RGB_COLORS, "no height"},
        {3, 4, 7, BI_RGB, DIB_RGB_COLORS, "depth"},
        {3, 4, 24, BI_BITFIELDS, DIB_RGB_COLORS, "masks on 24 bpp"},
        {3, 4, 8, BI_RLE8, DIB_RGB_COLORS, "compressed"},
        {3, 4, 8, BI_RGB, 5, "usage"},
        {0x7FFFFFFF, 0x7FFFFFFF, 32, BI_RGB, DIB_RGB_COLORS, "too big"},
    };
    for (const auto &r : bad) {
        Bmi h = Header(r.w, r.h, r.bpp, r.comp);
        void *out = (void *)1;
        EXPECT_EQ(CreateDIBSection(dc, reinterpret_cast<BITMAPINFO *>(&h), r.usage, &out, nullptr, 0), nullptr)
            << r.why;
        EXPECT_EQ(out, nullptr) << r.why;
    }
    EXPECT_EQ(CreateDIBSection(dc, nullptr, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    DeleteObject(red);
    DeleteObject(up);
    DeleteObject(bf);
    DeleteDC(dc);
}

TEST(GdiDib, GetAndSetDIBits)
{
    HDC disp = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    HBITMAP ddb = CreateCompatibleBitmap(disp, 3, 2);
    // Describe the bitmap.
    Bmi b;
    std::memset(&b, 0, sizeof b);
    b.h.biSize = sizeof(BITMAPINFOHEADER);
    ASSERT_NE(GetDIBits(disp, ddb, 0, 2, nullptr, reinterpret_cast<BITMAPINFO *>(&b), DIB_RGB_COLORS), 0);
    EXPECT_EQ(b.h.biWidth, 3);
    EXPECT_EQ(b.h.biHeight, 2);
    EXPECT_EQ(b.h.biBitCount, 32);
    EXPECT_EQ(b.h.biSizeImage, 24u);
    // Write an 8 bpp bottom-up DIB in, read it back as 24 bpp top-down.
    Bmi in = Header(3, 2, 8);
    in.h.biClrUsed = 2;
    in.colors[1] = RGBQUAD{0x30, 0x20, 0x10, 0};
    const uint8_t rows[8] = {1, 0, 0, 0, 0, 0, 1, 0};  // bottom row: 1 0 0; top row: 0 0 1
    EXPECT_EQ(SetDIBits(disp, ddb, 0, 2, rows, reinterpret_cast<BITMAPINFO *>(&in), DIB_RGB_COLORS), 2);
    Bmi out = Header(3, -2, 24);
    uint8_t px[2 * 12];
    std::memset(px, 0xEE, sizeof px);
    EXPECT_EQ(GetDIBits(disp, ddb, 0, 10, px, reinterpret_cast<BITMAPINFO *>(&out), DIB_RGB_COLORS), 2);
    EXPECT_EQ(px[0], 0);     // top row, first pixel: colour 0
    EXPECT_EQ(px[6], 0x30);  // top row, third pixel: blue byte of colour 1
    EXPECT_EQ(px[12 + 2], 0x10);  // bottom row, first pixel: red byte of colour 1
    EXPECT_EQ(px[9], 0xEE);  // row padding untouched
    // Read one line only: line 0 of a bottom-up DIB is the bottom row.
    Bmi one = Header(3, 2, 24);
    uint8_t line[12];
    EXPECT_EQ(GetDIBits(disp, ddb, 0, 1, line, reinterpret_cast<BITMAPINFO *>(&one), DIB_RGB_COLORS), 1);
    EXPECT_EQ(line[2], 0x10);
    EXPECT_EQ(GetDIBits(disp, ddb, 5, 1, line, reinterpret_cast<BITMAPINFO *>(&one), DIB_RGB_COLORS), 0);
    // A monochrome bitmap reads out black and white.
    HBITMAP mono = CreateBitmap(8, 1, 1, 1, nullptr);
    Bmi m = Header(8, 1, 1);
    uint8_t mb[4];
    EXPECT_EQ(GetDIBits(disp, mono, 0, 1, mb, reinterpret_cast<BITMAPINFO *>(&m), DIB_RGB_COLORS), 1);
    EXPECT_EQ(m.colors[0].rgbRed, 0);
    EXPECT_EQ(m.colors[1].rgbRed, 255);
    EXPECT_EQ(GetDIBits(nullptr, mono, 0, 1, mb, reinterpret_cast<BITMAPINFO *>(&m), DIB_RGB_COLORS), 0);
    EXPECT_EQ(GetDIBits(disp, nullptr, 0, 1, mb, reinterpret_cast<BITMAPINFO *>(&m), DIB_RGB_COLORS), 0);
    EXPECT_EQ(SetDIBits(disp, ddb, 0, 2, nullptr, reinterpret_cast<BITMAPINFO *>(&in), DIB_RGB_COLORS), 0);
    // CreateDIBitmap: a black-and-white DIB makes a monochrome bitmap.
    Bmi bw = Header(8, 1, 1);
    bw.colors[1] = RGBQUAD{255, 255, 255, 0};
    const uint8_t bwBits[4] = {0x0F, 0, 0, 0};
    HBITMAP made = CreateDIBitmap(disp, &bw.h, CBM_INIT, bwBits, reinterpret_cast<BITMAPINFO *>(&bw), DIB_RGB_COLORS);
    BITMAP bm;
    GetObjectW(made, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    EXPECT_EQ(PdGdiGetPixel(made, 7, 0), RGB(255, 255, 255));
    EXPECT_EQ(PdGdiGetPixel(made, 0, 0), RGB(0, 0, 0));
    for (HGDIOBJ h : {(HGDIOBJ)ddb, (HGDIOBJ)mono, (HGDIOBJ)made})
        DeleteObject(h);
    DeleteDC(disp);
}

TEST_F(GdiBlt, Palettes)
{
    struct {
        LOGPALETTE lp;
        PALETTEENTRY more[2];
    } pal = {{0x300, 3, {{0, 0, 0, 0}}}, {{0, 200, 0, 0}, {10, 20, 30, 0}}};
    HPALETTE hp = CreatePalette(&pal.lp);
    ASSERT_NE(hp, nullptr);
    PALETTEENTRY e[3];
    EXPECT_EQ(GetPaletteEntries(hp, 1, 5, e), 2u);
    EXPECT_EQ(e[0].peGreen, 200);
    EXPECT_EQ(GetPaletteEntries(hp, 0, 0, nullptr), 3u);
    EXPECT_EQ(GetNearestPaletteIndex(hp, RGB(12, 18, 33)), 2u);
    HPALETTE old = SelectPalette(dc_, hp, FALSE);
    EXPECT_EQ(old, GetStockObject(DEFAULT_PALETTE));
    EXPECT_FALSE(DeleteObject(hp));  // selected
    // PALETTEINDEX picks the selected palette's entry.
    HBRUSH b = CreateSolidBrush(PALETTEINDEX(1));
    RECT r = {0, 0, 1, 1};
    FillRect(dc_, &r, b);
    EXPECT_EQ(Px(0, 0), RGB(0, 200, 0));
    RealizePalette(dc_);  // nothing to do on a direct-colour surface
    EXPECT_EQ(SelectPalette(dc_, old, FALSE), hp);
    EXPECT_TRUE(DeleteObject(hp));
    DeleteObject(b);
    // DIB_PAL_COLORS: the colour table holds indexes into the DC's palette.
    Bmi pc = Header(2, 1, 8);
    pc.h.biClrUsed = 2;
    WORD *idx = reinterpret_cast<WORD *>(pc.colors);
    idx[0] = 13;  // red in the static colours
    idx[1] = 16;  // blue
    const uint8_t row[4] = {1, 0, 0, 0};
    EXPECT_EQ(StretchDIBits(dc_, 0, 2, 2, 1, 0, 0, 2, 1, row, reinterpret_cast<BITMAPINFO *>(&pc), DIB_PAL_COLORS,
                            SRCCOPY),
              1);
    EXPECT_EQ(Px(0, 2), RGB(0, 0, 255));
    EXPECT_EQ(Px(1, 2), RGB(255, 0, 0));
}

TEST(GdiDisplay, EightBitScreen)
{
    PdGdiSetDisplay(640, 480, 8);
    HDC disp = CreateDCW(u"display", nullptr, nullptr, nullptr);
    EXPECT_EQ(GetDeviceCaps(disp, BITSPIXEL), 8);
    EXPECT_EQ(GetDeviceCaps(disp, SIZEPALETTE), 256);
    EXPECT_EQ(GetDeviceCaps(disp, NUMCOLORS), 20);
    EXPECT_TRUE(GetDeviceCaps(disp, RASTERCAPS) & RC_PALETTE);
    PALETTEENTRY sys[256];
    ASSERT_EQ(GetSystemPaletteEntries(disp, 0, 256, sys), 256u);
    EXPECT_EQ(sys[0].peRed, 0);
    EXPECT_EQ(sys[255].peRed, 255);
    EXPECT_EQ(sys[255].peBlue, 255);
    // Realising a logical palette in the foreground puts its new colours
    // into the system palette; drawing in them is then exact.
    LOGPALETTE lp = {0x300, 1, {{1, 2, 3, 0}}};
    HPALETTE hp = CreatePalette(&lp);
    SelectPalette(disp, hp, FALSE);
    EXPECT_EQ(RealizePalette(disp), 1u);
    GetSystemPaletteEntries(disp, 10, 1, sys);
    EXPECT_EQ(sys[0].peBlue, 3);
    HBRUSH b = CreateSolidBrush(RGB(1, 2, 3));
    RECT r = {0, 0, 2, 2};
    FillRect(disp, &r, b);
    EXPECT_EQ(PdGdiGetPixel(disp, 1, 1), RGB(1, 2, 3));
    SelectPalette(disp, (HPALETTE)GetStockObject(DEFAULT_PALETTE), FALSE);
    DeleteObject(hp);
    DeleteObject(b);
    DeleteDC(disp);
    PdGdiSetDisplay(1920, 1080, 32);
    HDC again = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    EXPECT_EQ(GetDeviceCaps(again, BITSPIXEL), 32);
    EXPECT_EQ(GetSystemPaletteEntries(again, 0, 256, sys), 0u);
    DeleteDC(again);
}

TEST_F(GdiBlt, PngPicture)
{
    RECT r = {1, 1, 3, 3};
    HBRUSH b = CreateSolidBrush(RGB(10, 20, 30));
    FillRect(dc_, &r, b);
    DeleteObject(b);
    char path[] = "/tmp/gdipngXXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    ASSERT_TRUE(PdGdiWritePng(dc_, path));
    FILE *f = std::fopen(path, "rb");
    ASSERT_NE(f, nullptr);
    unsigned char sig[8] = {};
    EXPECT_EQ(std::fread(sig, 1, 8, f), 8u);
    std::fclose(f);
    std::remove(path);
    EXPECT_EQ(sig[1], 'P');
    EXPECT_TRUE(PdGdiWritePng(bm_, "/tmp/gdipng-bitmap-check.png"));
    std::remove("/tmp/gdipng-bitmap-check.png");
    EXPECT_FALSE(PdGdiWritePng(nullptr, "/tmp/x.png"));
    EXPECT_FALSE(PdGdiWritePng(dc_, "/nonexistent-dir/x.png"));
    EXPECT_EQ(PdGdiGetPixel(dc_, 1, 1), RGB(10, 20, 30));
    EXPECT_EQ(PdGdiGetPixel(dc_, 16, 0), CLR_INVALID);
}
