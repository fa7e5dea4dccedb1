// gdi32 objects: handle lifetimes, stock objects, object records, device
// capabilities, the call log and bad input.
#include "gdi_fixture.h"

#include <cstring>

// Checks how GDI handles live and die, what GetObjectW reports for each kind of object, which
// creation arguments are refused, what display and memory DCs report, and how calls are logged.
// The tests work on DCs of their own instead of the canvas class and free what they create. Order
// matters within them: an object has to be selected out of its DC, or the DC deleted, before
// DeleteObject accepts it.
TEST(GdiHandles, SelectedObjectsCannotBeDeleted)
{
    // Taken before anything is created and compared at the end, so objects already alive from
    // elsewhere do not affect the result.
    DWORD before = PdGdiObjectCount(0);
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    HBRUSH brush = CreateSolidBrush(RGB(4, 5, 6));
    HBITMAP bm = CreateCompatibleBitmap(dc, 4, 4);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldBm = SelectObject(dc, bm);
    EXPECT_EQ(oldPen, GetStockObject(BLACK_PEN));
    EXPECT_EQ(oldBrush, GetStockObject(WHITE_BRUSH));
    EXPECT_NE(oldBm, nullptr);
    // A refused delete must leave the handle usable, since the same three are selected out and
    // deleted for real below.
    for (HGDIOBJ h : {(HGDIOBJ)pen, (HGDIOBJ)brush, (HGDIOBJ)bm})
        EXPECT_FALSE(DeleteObject(h));
    // A bitmap lives in one DC at a time.
    HDC dc2 = CreateCompatibleDC(nullptr);
    EXPECT_EQ(SelectObject(dc2, bm), nullptr);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldBm);
    EXPECT_NE(SelectObject(dc2, bm), nullptr);
    EXPECT_TRUE(DeleteDC(dc2));  // deleting the DC lets go of its bitmap
    for (HGDIOBJ h : {(HGDIOBJ)pen, (HGDIOBJ)brush, (HGDIOBJ)bm})
        EXPECT_TRUE(DeleteObject(h));
    // The refusal must not harm the DC either: the DeleteDC that follows still has to succeed.
    EXPECT_FALSE(DeleteObject(dc));  // a DC goes with DeleteDC
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_EQ(PdGdiObjectCount(0), before);
}

TEST(GdiHandles, StaleHandlesFailCleanly)
{
    HBRUSH b = CreateSolidBrush(RGB(1, 1, 1));
    ASSERT_TRUE(DeleteObject(b));
    // The freed slot is used again by the next objects; the old handle stays dead.
    std::vector<HBRUSH> more;
    // Sixty-four new brushes give the freed slot a chance to be reused; even then no new handle
    // may equal b.
    for (int i = 0; i < 64; ++i)
        more.push_back(CreateSolidBrush(RGB(i, i, i)));
    for (HBRUSH m : more)
        EXPECT_NE(m, b);
    // This DC is live, so the failures of SelectObject and FillRect below come from the dead brush
    // alone.
    HDC dc = CreateCompatibleDC(nullptr);
    LOGBRUSH lb;
    // Cleared so that the error read below can only have been set by GetObjectW.
    SetLastError(0);
    EXPECT_EQ(GetObjectW(b, sizeof lb, &lb), 0);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
    EXPECT_EQ(SelectObject(dc, b), nullptr);
    EXPECT_FALSE(DeleteObject(b));
    EXPECT_EQ(GetObjectType(b), 0u);
    RECT r = {0, 0, 1, 1};
    EXPECT_EQ(FillRect(dc, &r, b), 0);
    for (HBRUSH m : more)
        DeleteObject(m);
    ASSERT_TRUE(DeleteDC(dc));
    // A deleted DC is as dead as any other handle.
    EXPECT_FALSE(DeleteDC(dc));
    EXPECT_EQ(SetBkMode(dc, OPAQUE), 0);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 0);
    // WHITENESS needs no source, so the null source DC is not the cause of this failure; the dead
    // destination is.
    EXPECT_FALSE(BitBlt(dc, 0, 0, 1, 1, nullptr, 0, 0, WHITENESS));
    EXPECT_EQ(SaveDC(dc), 0);
    // Values that were never handles.
    for (uintptr_t v : {(uintptr_t)0, (uintptr_t)1, (uintptr_t)0xDEADBEEF, (uintptr_t)0x123456789ABCULL}) {
        EXPECT_FALSE(DeleteObject((HGDIOBJ)v));
        // For a valid handle, a null buffer asks for the size of the record, so 0 means that the
        // handle itself was refused.
        EXPECT_EQ(GetObjectW((HGDIOBJ)v, 0, nullptr), 0);
        EXPECT_EQ(SelectObject((HDC)v, GetStockObject(BLACK_PEN)), nullptr);
    }
}

TEST(GdiHandles, StockObjects)
{
    for (int i : {WHITE_BRUSH, BLACK_BRUSH, NULL_BRUSH, WHITE_PEN, NULL_PEN, DEFAULT_PALETTE, SYSTEM_FONT,
                  DEFAULT_GUI_FONT, DC_BRUSH, DC_PEN}) {
        HGDIOBJ h = GetStockObject(i);
        ASSERT_NE(h, nullptr) << i;
        EXPECT_EQ(GetStockObject(i), h);
        EXPECT_TRUE(DeleteObject(h));  // a no-op
        // DeleteObject reported success, yet the shared stock object must live on.
        EXPECT_NE(GetObjectType(h), 0u);
    }
    // 9 is a gap in the stock numbering; -1 and 20 lie just outside it.
    EXPECT_EQ(GetStockObject(9), nullptr);
    EXPECT_EQ(GetStockObject(-1), nullptr);
    EXPECT_EQ(GetStockObject(20), nullptr);
    EXPECT_EQ(GetObjectType(GetStockObject(DEFAULT_GUI_FONT)), (DWORD)OBJ_FONT);
    EXPECT_EQ(GetObjectType(GetStockObject(DEFAULT_PALETTE)), (DWORD)OBJ_PAL);
    // Zero-sized bitmaps are the stock 1x1 monochrome bitmap.
    HBITMAP z = CreateBitmap(0, 5, 1, 8, nullptr);
    BITMAP bm;
    // The zero width overrides the other arguments: z reports 1 bit per pixel although 8 were
    // asked for. Being a stock object, it also outlives the DeleteObject below.
    ASSERT_EQ(GetObjectW(z, sizeof bm, &bm), (int)sizeof bm);
    EXPECT_EQ(bm.bmWidth, 1);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    EXPECT_TRUE(DeleteObject(z));
    EXPECT_EQ(GetObjectType(z), (DWORD)OBJ_BITMAP);
}

TEST(GdiHandles, ObjectRecords)
{
    HPEN pen = CreatePen(PS_DASH, 0, RGB(10, 20, 30));
    LOGPEN lp;
    EXPECT_EQ(GetObjectW(pen, 0, nullptr), (int)sizeof(LOGPEN));
    ASSERT_EQ(GetObjectW(pen, sizeof lp, &lp), (int)sizeof lp);
    EXPECT_EQ(lp.lopnStyle, (UINT)PS_DASH);
    EXPECT_EQ(lp.lopnColor, RGB(10, 20, 30));
    EXPECT_EQ(GetObjectType(pen), (DWORD)OBJ_PEN);

    LOGBRUSH lb = {BS_SOLID, RGB(255, 0, 0), 0};
    DWORD style[3] = {4, 2, 1};
    HPEN ext = ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT | PS_JOIN_MITER, 5, &lb, 3, style);
    ASSERT_NE(ext, nullptr);
    EXPECT_EQ(GetObjectType(ext), (DWORD)OBJ_EXTPEN);
    // The record grows with the style array: the fixed part up to elpStyleEntry plus three DWORDs,
    // 3 * 4 = 12 bytes. With a larger buffer the result is still the record's size, not the
    // buffer's.
    EXPECT_EQ(GetObjectW(ext, 0, nullptr), (int)(offsetof(EXTLOGPEN, elpStyleEntry) + 12));
    std::vector<uint8_t> buf(64);
    ASSERT_EQ(GetObjectW(ext, (int)buf.size(), buf.data()), (int)(offsetof(EXTLOGPEN, elpStyleEntry) + 12));
    EXTLOGPEN *e = reinterpret_cast<EXTLOGPEN *>(buf.data());
    EXPECT_EQ(e->elpWidth, 5u);
    EXPECT_EQ(e->elpNumEntries, 3u);
    EXPECT_EQ(e->elpStyleEntry[2], 1u);

    HBRUSH hb = CreateHatchBrush(HS_CROSS, RGB(0, 0, 9));
    LOGBRUSH got;
    ASSERT_EQ(GetObjectW(hb, sizeof got, &got), (int)sizeof got);
    EXPECT_EQ(got.lbStyle, (UINT)BS_HATCHED);
    EXPECT_EQ(got.lbHatch, (ULONG_PTR)HS_CROSS);

    // A palette's record is only its entry count, a 16-bit WORD, hence the 2 bytes returned.
    WORD n = 0;
    EXPECT_EQ(GetObjectW(GetStockObject(DEFAULT_PALETTE), sizeof n, &n), 2);
    EXPECT_EQ(n, 20);
    LOGFONTW lf;
    ASSERT_EQ(GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf), (int)sizeof lf);
    // A negative height asks for a character height, a positive one for a cell height.
    EXPECT_LT(lf.lfHeight, 0);
    EXPECT_NE(lf.lfFaceName[0], 0);
    // A DDB's rows are WORD-aligned; a bitmap record needs the whole record.
    HBITMAP ddb = CreateBitmap(3, 2, 1, 1, nullptr);
    BITMAP bm;
    EXPECT_EQ(GetObjectW(ddb, sizeof bm - 1, &bm), 0);
    ASSERT_EQ(GetObjectW(ddb, sizeof bm, &bm), (int)sizeof bm);
    // Three 1-bit pixels take 3 bits, rounded up to one 16-bit word, so 2 bytes a row.
    EXPECT_EQ(bm.bmWidthBytes, 2);
    EXPECT_EQ(bm.bmBits, nullptr);
    HRGN rgn = CreateRectRgn(0, 0, 1, 1);
    EXPECT_EQ(GetObjectW(rgn, sizeof bm, &bm), 0);  // regions have no record
    for (HGDIOBJ h : {(HGDIOBJ)pen, (HGDIOBJ)ext, (HGDIOBJ)hb, (HGDIOBJ)ddb, (HGDIOBJ)rgn})
        EXPECT_TRUE(DeleteObject(h));
}

TEST(GdiHandles, BadArguments)
{
    // Each row: a call that must fail without touching anything.
    LOGBRUSH solid = {BS_SOLID, 0, 0};
    DWORD zeros[2] = {0, 0};
    EXPECT_EQ(CreatePen(PS_USERSTYLE, 1, 0), nullptr);           // user styles need ExtCreatePen
    EXPECT_EQ(CreatePen(42, 1, 0), nullptr);                     // no such style
    EXPECT_EQ(ExtCreatePen(PS_COSMETIC | PS_SOLID, 3, &solid, 0, nullptr), nullptr);  // cosmetic pens are 1 wide
    EXPECT_EQ(ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE, 3, &solid, 2, zeros), nullptr);  // all-zero style
    EXPECT_EQ(ExtCreatePen(PS_GEOMETRIC | PS_SOLID, 3, &solid, 2, zeros), nullptr);      // style without USERSTYLE
    EXPECT_EQ(ExtCreatePen(PS_GEOMETRIC | PS_SOLID, 3, nullptr, 0, nullptr), nullptr);   // no brush
    EXPECT_EQ(CreateHatchBrush(6, 0), nullptr);
    EXPECT_EQ(CreatePatternBrush(nullptr), nullptr);
    EXPECT_EQ(CreateBrushIndirect(nullptr), nullptr);
    EXPECT_EQ(CreateBitmap(-1, 4, 1, 8, nullptr), nullptr);
    EXPECT_EQ(CreateBitmap(4, 4, 2, 8, nullptr), nullptr);       // planes
    EXPECT_EQ(CreateBitmap(4, 4, 1, 7, nullptr), nullptr);       // depth
    // A row is nearly 2^33 bytes and there are nearly 2^31 rows, about 2^64 bytes in all. That is
    // past a signed 64-bit count, so the size check must not rely on a plain product.
    EXPECT_EQ(CreateBitmap(0x7FFFFFFF, 0x7FFFFFFF, 1, 32, nullptr), nullptr);  // too big
    EXPECT_EQ(CreateCompatibleBitmap(nullptr, 4, 4), nullptr);
    EXPECT_EQ(CreateCompatibleDC((HDC)(uintptr_t)0x7777), nullptr);
    EXPECT_EQ(CreateDCW(u"NOSUCHDEVICE", nullptr, nullptr, nullptr), nullptr);
    LOGPALETTE lp = {0x200, 1, {{0, 0, 0, 0}}};
    EXPECT_EQ(CreatePalette(&lp), nullptr);  // version
    // With the version now accepted, the next failure is down to the zero entry count alone.
    lp.palVersion = 0x300;
    lp.palNumEntries = 0;
    EXPECT_EQ(CreatePalette(&lp), nullptr);
    EXPECT_EQ(CreatePalette(nullptr), nullptr);
    EXPECT_EQ(CreatePolygonRgn(nullptr, 3, ALTERNATE), nullptr);
    POINT one = {0, 0};
    EXPECT_EQ(CreatePolygonRgn(&one, 1, ALTERNATE), nullptr);
    EXPECT_EQ(CreatePolygonRgn(&one, 1, 3), nullptr);
    // ERROR is 0 and differs from NULLREGION, which reports a valid but empty region.
    EXPECT_EQ(CombineRgn(nullptr, nullptr, nullptr, RGN_OR), ERROR);
}

TEST(GdiDevice, CapsAndCompatibleBitmaps)
{
    HDC disp = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_NE(disp, nullptr);
    EXPECT_EQ(GetObjectType(disp), (DWORD)OBJ_DC);
    EXPECT_EQ(GetDeviceCaps(disp, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(disp, LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(disp, HORZRES), 1920);
    EXPECT_EQ(GetDeviceCaps(disp, VERTRES), 1080);
    EXPECT_EQ(GetDeviceCaps(disp, BITSPIXEL), 32);
    EXPECT_EQ(GetDeviceCaps(disp, TECHNOLOGY), DT_RASDISPLAY);
    // Millimetres, in step with the values above: 1920 pixels / 96 dpi = 20 inches, and 20 * 25.4
    // = 508.
    EXPECT_EQ(GetDeviceCaps(disp, HORZSIZE), 508);
    EXPECT_TRUE(GetDeviceCaps(disp, RASTERCAPS) & RC_STRETCHDIB);
    EXPECT_FALSE(GetDeviceCaps(disp, RASTERCAPS) & RC_PALETTE);
    EXPECT_EQ(GetDeviceCaps(disp, 5000), 0);
    // A memory DC reports its reference device; its first bitmap is
    // monochrome, and so are bitmaps made compatible with it.
    HDC mem = CreateCompatibleDC(disp);
    EXPECT_EQ(GetObjectType(mem), (DWORD)OBJ_MEMDC);
    EXPECT_EQ(GetDeviceCaps(mem, BITSPIXEL), 32);
    BITMAP bm;
    HBITMAP mono = CreateCompatibleBitmap(mem, 5, 5);
    GetObjectW(mono, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    HBITMAP col = CreateCompatibleBitmap(disp, 5, 5);
    GetObjectW(col, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    // 5 pixels * 4 bytes = 20, already a whole number of WORDs, so there is no padding.
    EXPECT_EQ(bm.bmWidthBytes, 20);
    // A display DC holds no bitmap.
    EXPECT_EQ(SelectObject(disp, col), nullptr);
    // An 8-bit DDB does not fit a 32-bit device's memory DC; 1-bit always does.
    HBITMAP b8 = CreateBitmap(2, 2, 1, 8, nullptr);
    EXPECT_EQ(SelectObject(mem, b8), nullptr);
    HGDIOBJ old = SelectObject(mem, mono);
    EXPECT_NE(old, nullptr);
    // mono has to leave mem before the loop below, or its DeleteObject would return FALSE.
    SelectObject(mem, old);
    for (HGDIOBJ h : {(HGDIOBJ)mono, (HGDIOBJ)col, (HGDIOBJ)b8})
        EXPECT_TRUE(DeleteObject(h));
    DeleteDC(mem);
    DeleteDC(disp);
}

TEST(GdiDevice, CallLog)
{
    HDC dc = CreateCompatibleDC(nullptr);
    // Starts from an empty log, so the exact comparison below covers just the three calls that
    // follow.
    PdGdiClearCallLog(dc);
    SetBkMode(dc, TRANSPARENT);
    PatBlt(dc, 1, 2, 3, 4, PATCOPY);
    MoveToEx(dc, 5, 6, nullptr);
    std::string log = PdGdiCallLog(dc);
    // Calls appear oldest first, one a line, without the DC or MoveToEx's null pointer. The mode
    // is printed as a decimal number (TRANSPARENT is 1), the raster operation as eight hex digits.
    EXPECT_EQ(log, "SetBkMode(1)\nPatBlt(1,2,3,4,0x00F00021)\nMoveToEx(5,6)\n");
    PdGdiClearCallLog(dc);
    EXPECT_STREQ(PdGdiCallLog(dc), "");
    DeleteDC(dc);
    // An empty log is an empty string but a dead DC gives null, so check the result before
    // building a std::string from it.
    EXPECT_EQ(PdGdiCallLog(dc), nullptr);
}
