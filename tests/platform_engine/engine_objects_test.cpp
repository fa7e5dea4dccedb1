// The engine's objects: surfaces, palettes, colour translation, transforms,
// brushes realized through the driver, clip regions and resource modules.
#include "eng_util.h"

#include <algorithm>

using namespace engtest;

namespace engtest {
// Creates surfaces, palettes, translations, transforms, brushes, clips and modules through the
// engine's calls and compares their public fields and results with worked values. Several tests
// follow an object through its whole life: create, use, free, then use once more, when the stale
// object must give a failure value. g_rec is the shared state: the device carries its address, the
// driver's realize call leaves the target, pattern, hatch and colour table there, and the brush
// test steers that call through realizeResult. The calls are counted in order, so one more
// realization in the middle of that test shifts the later counts.
Recorder g_rec;
}

namespace {

// One bitmap request and the row size it must lead to. An lWidth of 0 leaves the stride to the
// engine, which rounds the row up to 4 bytes; another value is taken as it stands.
struct Layout {
    LONG cx, cy;
    ULONG fmt;
    bool topDown;
    LONG lWidth;
    LONG stride;  // expected bytes a row
};

}  // namespace

TEST(EngSurface, EngineBitmapsLayTheirRowsOutAsAsked)
{
    // Worked rows: 9 pixels at 1 bit need 2 bytes and get 4, 3 pixels at 4 bits need 2 and get 4,
    // 5 pixels at 16 bits need 10 and get 12. The given strides of 30 and 64 are not rounded,
    // though 30 is no multiple of 4.
    const Layout cases[] = {
        {10, 3, BMF_24BPP, true, 0, 32},   // the width rounded up to 4 bytes
        {10, 3, BMF_24BPP, false, 0, 32},  // bottom-up: the first row is the last in memory
        {10, 3, BMF_24BPP, true, 30, 30},  // a stride as given
        {9, 2, BMF_1BPP, true, 0, 4},
        {3, 2, BMF_4BPP, false, 0, 4},
        {5, 5, BMF_16BPP, true, 0, 12},
        {5, 5, BMF_32BPP, true, 64, 64},
    };
    for (const Layout &c : cases) {
        SCOPED_TRACE(c.fmt * 100 + c.cx);
        Bmp b(c.cx, c.cy, c.fmt, c.topDown, c.lWidth);
        ASSERT_NE(b.so, nullptr);
        EXPECT_EQ(b.so->hsurf, b.h);
        EXPECT_EQ(b.so->iType, STYPE_BITMAP);
        EXPECT_EQ(b.so->iBitmapFormat, c.fmt);
        EXPECT_EQ(b.so->sizlBitmap.cx, c.cx);
        EXPECT_EQ(b.so->cjBits, (ULONG)(c.stride * c.cy));
        // lDelta is the step from one row to the row below it in the picture, so it is negative
        // when the top row lies last in memory.
        EXPECT_EQ(b.so->lDelta, c.topDown ? c.stride : -c.stride);
        EXPECT_EQ(b.so->fjBitmap & BMF_TOPDOWN, c.topDown ? BMF_TOPDOWN : 0);
        // For the bottom-up 10 by 3 case the top row starts at 32 * 2 = 64, while pvBits stays at
        // the lowest address.
        BYTE *first = (BYTE *)b.so->pvBits + (c.topDown ? 0 : c.stride * (c.cy - 1));
        EXPECT_EQ(b.so->pvScan0, first);
        // By the DDI's convention an iUniq of zero marks a surface that must not be cached, so a
        // new bitmap has to carry another value.
        EXPECT_NE(b.so->iUniq, 0u);
        // Zero-filled.
        for (ULONG i = 0; i < b.so->cjBits; ++i)
            ASSERT_EQ(((BYTE *)b.so->pvBits)[i], 0);
    }
}

TEST(EngSurface, CallersMemoryIsUsedInPlace)
{
    // Three rows of 8 bytes: two 24-bit pixels take 6 bytes and the stride adds 2. The vector is
    // declared before the bitmap, so it is destroyed after it and the memory outlives its user.
    std::vector<BYTE> mem(3 * 8, 0x55);
    Bmp b(2, 3, BMF_24BPP, false, 8, mem.data());
    ASSERT_NE(b.so, nullptr);
    EXPECT_EQ(b.so->pvBits, mem.data());
    // Bottom-up with three rows, so the top one starts at 2 * 8 = 16.
    EXPECT_EQ(b.so->pvScan0, mem.data() + 16);
    b.Set(0, 0, 0x123456);
    // The low byte of a 24-bit pixel comes first, so 0x123456 puts 0x56 at the start of the top
    // row. Byte 0 belongs to the bottom row and keeps its 0x55.
    EXPECT_EQ(mem[16], 0x56);
    EXPECT_EQ(mem[0], 0x55);
}

TEST(EngSurface, BadSizesFormatsAndStridesGiveNoBitmap)
{
    struct Bad {
        LONG cx, cy, lWidth;
        ULONG fmt;
    };
    // The stride cases sit just under the need: 10 pixels at 24 bits take 30 bytes and 29 are
    // offered, 9 pixels at 1 bit take 2 and 1 is offered. A negative stride is refused too, since
    // direction comes from the flag. 65536 * 65536 * 4 is 2^34 bytes, and one row of 0x7FFFFFFF
    // pixels at 32 bits alone passes 32 bits.
    const Bad cases[] = {
        {0, 5, 0, BMF_8BPP},         {5, 0, 0, BMF_8BPP},       {-3, 5, 0, BMF_8BPP},
        {5, -1, 0, BMF_8BPP},        {5, 5, 0, 0},              {5, 5, 0, BMF_4RLE},
        {5, 5, 0, 77},               {10, 5, 29, BMF_24BPP},    {10, 5, -32, BMF_24BPP},
        {9, 2, 1, BMF_1BPP},         {65536, 65536, 0, BMF_32BPP},  // the bits would not fit 32 bits
        {0x7FFFFFFF, 1, 0, BMF_32BPP},
    };
    for (const Bad &c : cases) {
        SCOPED_TRACE(testing::Message() << c.cx << "x" << c.cy << " stride " << c.lWidth << " format " << c.fmt);
        EXPECT_EQ(EngCreateBitmap(SIZEL{c.cx, c.cy}, c.lWidth, c.fmt, BMF_TOPDOWN, nullptr), nullptr);
    }
    // Device surfaces have no bits to lay out, yet an empty size and a format of 0 are refused for
    // them as well.
    EXPECT_EQ(EngCreateDeviceSurface(nullptr, SIZEL{0, 10}, BMF_24BPP), nullptr);
    EXPECT_EQ(EngCreateDeviceSurface(nullptr, SIZEL{10, 10}, 0), nullptr);
}

TEST(EngSurface, LockCountsAndStaleHandles)
{
    HSURF h = (HSURF)EngCreateBitmap(SIZEL{4, 4}, 0, BMF_8BPP, BMF_TOPDOWN, nullptr);
    ASSERT_NE(h, nullptr);
    SURFOBJ *a = EngLockSurface(h), *b = EngLockSurface(h);
    // A second lock hands out the same SURFOBJ and only raises the count.
    EXPECT_EQ(a, b);
    EXPECT_EQ(PdEngSurfaceLocks(h), 2u);
    EngUnlockSurface(a);
    EngUnlockSurface(b);
    // Both names point to one object, so this is the third unlock against two locks. The count
    // must stop at 0; if it wrapped, the surface would look locked for good.
    EngUnlockSurface(b);  // one unlock too many changes nothing
    EXPECT_EQ(PdEngSurfaceLocks(h), 0u);
    ASSERT_TRUE(EngDeleteSurface(h));

    // Everything on the deleted surface fails cleanly.
    EXPECT_FALSE(EngDeleteSurface(h));
    EXPECT_EQ(EngLockSurface(h), nullptr);
    EXPECT_FALSE(EngAssociateSurface(h, nullptr, 0));
    EXPECT_FALSE(EngMarkBandingSurface(h));
    // There is no result to check here: unlocking through the stale pointer just has to return.
    EngUnlockSurface(a);
    RECTL r = {0, 0, 2, 2};
    EXPECT_FALSE(EngEraseSurface(a, &r, 1));
    EXPECT_FALSE(EngDeleteSurface(nullptr));
    // A number that was never handed out as a handle is refused like a deleted one.
    EXPECT_EQ(EngLockSurface((HSURF)(ULONG_PTR)0x1234), nullptr);
}

TEST(EngSurface, DeviceSurfacesTakeTheirDeviceAndHooks)
{
    Dev dev;
    // Only the address matters; it stands in as the driver's own surface handle and must come back
    // unchanged in dhsurf.
    int tag;
    HSURF h = EngCreateDeviceSurface((DHSURF)&tag, SIZEL{4960, 7014}, BMF_24BPP);
    ASSERT_NE(h, nullptr);
    const FLONG hooks = HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_TEXTOUT | HOOK_PAINT | HOOK_STROKEPATH | HOOK_FILLPATH |
                        HOOK_STROKEANDFILLPATH | HOOK_LINETO | HOOK_COPYBITS | HOOK_STRETCHBLTROP | HOOK_GRADIENTFILL;
    // Pins the numeric values of the hook flags, which drivers compile in: the flags from
    // HOOK_BITBLT to HOOK_STROKEANDFILLPATH give 0xFB, LINETO adds 0x100, COPYBITS 0x400,
    // STRETCHBLTROP 0x2000 and GRADIENTFILL 0x20000.
    EXPECT_EQ(hooks, 0x225FBu);
    // An unknown device is refused first, and that failure must not keep the real association
    // below from working.
    EXPECT_FALSE(EngAssociateSurface(h, (HDEV)(ULONG_PTR)0x999, hooks));
    ASSERT_TRUE(EngAssociateSurface(h, dev.hdev, hooks));
    EXPECT_EQ(PdEngSurfaceHooks(h), hooks);
    EXPECT_FALSE(PdEngSurfaceIsBanding(h));
    EXPECT_TRUE(EngMarkBandingSurface(h));
    EXPECT_TRUE(PdEngSurfaceIsBanding(h));
    SURFOBJ *so = EngLockSurface(h);
    ASSERT_NE(so, nullptr);
    EXPECT_EQ(so->iType, STYPE_DEVICE);
    EXPECT_EQ(so->dhsurf, (DHSURF)&tag);
    EXPECT_EQ(so->hdev, dev.hdev);
    // The surface takes over the driver's own device pointer along with hdev; in these tests that
    // pointer is the recorder.
    EXPECT_EQ(so->dhpdev, (DHPDEV)&g_rec);
    // The drawing goes to the driver, so there is no memory behind the surface.
    EXPECT_EQ(so->pvBits, nullptr);
    EXPECT_EQ(so->sizlBitmap.cy, 7014);
    EngUnlockSurface(so);
    EXPECT_TRUE(EngDeleteSurface(h));
}

TEST(EngPalette, ModesAndBadInput)
{
    ULONG colors[3] = {0x0000FF, 0x00FF00, 0xFF0000};
    HPALETTE idx = EngCreatePalette(PAL_INDEXED, 3, colors, 0, 0, 0);
    HPALETTE bf = EngCreatePalette(PAL_BITFIELDS, 0, nullptr, 0xF800, 0x07E0, 0x001F);
    HPALETTE rgb = EngCreatePalette(PAL_RGB, 0, nullptr, 0, 0, 0);
    EXPECT_NE(idx, nullptr);
    EXPECT_NE(bf, nullptr);
    EXPECT_NE(rgb, nullptr);
    // An indexed palette needs both a count above zero and a colour array.
    EXPECT_EQ(EngCreatePalette(PAL_INDEXED, 0, colors, 0, 0, 0), nullptr);
    EXPECT_EQ(EngCreatePalette(PAL_INDEXED, 3, nullptr, 0, 0, 0), nullptr);
    // 0xFF00 and 0x0FF0 share the bits 0x0F00, so a value could not be split into its channels.
    EXPECT_EQ(EngCreatePalette(PAL_BITFIELDS, 0, nullptr, 0xFF00, 0x0FF0, 0x000F), nullptr);  // overlapping
    EXPECT_EQ(EngCreatePalette(0x40, 0, nullptr, 0, 0, 0), nullptr);
    for (HPALETTE p : {idx, bf, rgb}) {
        EXPECT_TRUE(EngDeletePalette(p));
        // The second delete of the same handle must report failure.
        EXPECT_FALSE(EngDeletePalette(p));
    }
}

TEST(EngXlate, TranslationsBetweenPalettes)
{
    ULONG colors[4] = {0x000000, 0xFFFFFF, 0x0000FF, 0xFF8000};  // black, white, red, a blue
    HPALETTE idx = EngCreatePalette(PAL_INDEXED, 4, colors, 0, 0, 0);
    HPALETTE rgb = EngCreatePalette(PAL_RGB, 0, nullptr, 0, 0, 0);
    HPALETTE bgr = EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
    HPALETTE bf = EngCreatePalette(PAL_BITFIELDS, 0, nullptr, 0xF800, 0x07E0, 0x001F);

    // Indexed to RGB words: a table of the colours as 0x00BBGGRR.
    XLATEOBJ *toRgb = PdXlateCreate(idx, rgb);
    ASSERT_NE(toRgb, nullptr);
    // XO_TABLE tells a driver that it may index pulXlate directly; XO_TRIVIAL would tell it to
    // skip translation altogether.
    EXPECT_EQ(toRgb->flXlate & (XO_TABLE | XO_TRIVIAL), (FLONG)XO_TABLE);
    ASSERT_EQ(toRgb->cEntries, 4u);
    EXPECT_EQ(std::vector<ULONG>(toRgb->pulXlate, toRgb->pulXlate + 4),
              (std::vector<ULONG>{0x000000, 0xFFFFFF, 0x0000FF, 0xFF8000}));
    EXPECT_EQ(XLATEOBJ_iXlate(toRgb, 2), 0x0000FFu);
    EXPECT_EQ(XLATEOBJ_iXlate(toRgb, 9), 0xFF8000u);  // past the table: its last entry
    ULONG pal[4] = {};
    // With no room and no buffer the call still returns the number of entries, so a caller can
    // size its array first.
    EXPECT_EQ(XLATEOBJ_cGetPalette(toRgb, XO_SRCPALETTE, 0, nullptr), 4u);
    EXPECT_EQ(XLATEOBJ_cGetPalette(toRgb, XO_SRCPALETTE, 4, pal), 4u);
    EXPECT_EQ(pal[3], 0xFF8000u);
    EXPECT_EQ(XLATEOBJ_cGetPalette(toRgb, XO_DESTPALETTE, 4, pal), 0u);  // not indexed

    // Indexed to 0x00RRGGBB words and to 5-6-5 values.
    XLATEOBJ *toBgr = PdXlateCreate(idx, bgr);
    // Red is 0x0000FF in the source table and lands in the top byte of a 0x00RRGGBB word.
    EXPECT_EQ(XLATEOBJ_iXlate(toBgr, 2), 0xFF0000u);
    XLATEOBJ *to565 = PdXlateCreate(idx, bf);
    // White fills the three masks, 0xF800 | 0x07E0 | 0x001F = 0xFFFF; red fills just the first.
    EXPECT_EQ(XLATEOBJ_iXlate(to565, 1), 0xFFFFu);
    EXPECT_EQ(XLATEOBJ_iXlate(to565, 2), 0xF800u);

    // Direct to direct: value by value.
    XLATEOBJ *swap = PdXlateCreate(rgb, bgr);
    // Neither flag is set, so there is no table to read and a driver has to call XLATEOBJ_iXlate
    // for its values.
    EXPECT_EQ(swap->flXlate & (XO_TABLE | XO_TRIVIAL), 0u);
    EXPECT_EQ(XLATEOBJ_iXlate(swap, 0x0000FF), 0xFF0000u);
    // Red and blue change places and green stays: 0x12, 0x34, 0x56 becomes 0x56, 0x34, 0x12.
    EXPECT_EQ(XLATEOBJ_iXlate(swap, 0x123456), 0x563412u);

    // The same colours: nothing to do.
    XLATEOBJ *same = PdXlateCreate(rgb, rgb);
    EXPECT_TRUE(same->flXlate & XO_TRIVIAL);
    EXPECT_EQ(XLATEOBJ_iXlate(same, 0x123456), 0x123456u);
    // No translation object means no change, whereas the freed object below yields 0.
    EXPECT_EQ(XLATEOBJ_iXlate(nullptr, 77), 77u);

    // An explicit table, and a stale object.
    ULONG t[2] = {5, 6};
    XLATEOBJ *tab = PdXlateCreateTable(t, 2);
    EXPECT_EQ(XLATEOBJ_iXlate(tab, 1), 6u);
    PdXlateFree(tab);
    EXPECT_EQ(XLATEOBJ_iXlate(tab, 1), 0u);
    EXPECT_EQ(PdXlateCreateTable(t, 0), nullptr);
    EXPECT_EQ(PdXlateCreate(idx, nullptr), nullptr);

    for (XLATEOBJ *x : {toRgb, toBgr, to565, swap, same})
        PdXlateFree(x);
    for (HPALETTE p : {idx, rgb, bgr, bf})
        EngDeletePalette(p);
}

TEST(EngXform, ComplexityAndPointMapping)
{
    struct Case {
        XFORML m;
        ULONG kind;
    };
    // Each matrix needs one more degree of freedom than the last, and the kind must be the
    // simplest that describes it. The last has only off-diagonal terms, a quarter turn, and so is
    // general.
    const Case cases[] = {
        {{1, 0, 0, 1, 0, 0}, GX_IDENTITY},
        {{1, 0, 0, 1, 5, -3}, GX_OFFSET},
        {{2, 0, 0, 0.5f, 0, 0}, GX_SCALE},
        {{0, -1, 1, 0, 0, 0}, GX_GENERAL},
    };
    for (const Case &c : cases) {
        XFORMOBJ *pxo = PdXformCreate(&c.m);
        XFORML got;
        EXPECT_EQ(XFORMOBJ_iGetXform(pxo, &got), c.kind);
        EXPECT_EQ(got.eM22, c.m.eM22);
        EXPECT_EQ(XFORMOBJ_iGetXform(pxo, nullptr), c.kind);
        PdXformFree(pxo);
    }

    XFORML m = {2, 0, 0, 3, 10, 20};  // x' = 2x + 10, y' = 3y + 20
    XFORMOBJ *pxo = PdXformCreate(&m);
    POINTL in[2] = {{1, 1}, {-4, 5}}, out[2];
    // The second point shows scale before offset: 2 * -4 + 10 = 2 and 3 * 5 + 20 = 35.
    ASSERT_TRUE(XFORMOBJ_bApplyXform(pxo, XF_LTOL, 2, in, out));
    EXPECT_EQ(out[1].x, 2);
    EXPECT_EQ(out[1].y, 35);
    POINTFIX fx[2];
    ASSERT_TRUE(XFORMOBJ_bApplyXform(pxo, XF_LTOFX, 2, in, fx));
    // XF_LTOFX returns 28.4 fixed point, sixteen units to a pixel, so x = 2 * 1 + 10 = 12 becomes
    // 192.
    EXPECT_EQ(fx[0].x, 12 * 16);
    EXPECT_EQ(fx[0].y, 23 * 16);
    POINTL back[2];
    // The inverse takes the offset off before it divides: (2 - 10) / 2 = -4 and (35 - 20) / 3 = 5.
    ASSERT_TRUE(XFORMOBJ_bApplyXform(pxo, XF_INV_LTOL, 2, out, back));
    EXPECT_EQ(back[1].x, -4);
    EXPECT_EQ(back[1].y, 5);
    ASSERT_TRUE(XFORMOBJ_bApplyXform(pxo, XF_INV_FXTOL, 2, fx, back));
    EXPECT_EQ(back[0].x, 1);
    // In place, as callers often do.
    ASSERT_TRUE(XFORMOBJ_bApplyXform(pxo, XF_LTOL, 2, in, in));
    // Input and output are the same array, so a point's x and y must both be read before either is
    // written.
    EXPECT_EQ(in[0].x, 12);
    EXPECT_FALSE(XFORMOBJ_bApplyXform(pxo, 9, 1, in, out));
    EXPECT_FALSE(XFORMOBJ_bApplyXform(pxo, XF_LTOL, 1, nullptr, out));
    PdXformFree(pxo);

    // The determinant is 1 * 0 - 0 * 0 = 0: y is lost on the way forward, so the inverse modes
    // must fail.
    XFORML flat = {1, 0, 0, 0, 0, 0};
    XFORMOBJ *sing = PdXformCreate(&flat);
    EXPECT_FALSE(XFORMOBJ_bApplyXform(sing, XF_INV_LTOL, 1, out, back));
    PdXformFree(sing);
    EXPECT_EQ(XFORMOBJ_iGetXform(sing, nullptr), DDI_ERROR);
    EXPECT_EQ(XFORMOBJ_iGetXform(nullptr, nullptr), DDI_ERROR);
}

TEST(EngBrush, TheDriverRealizesABrushOnceThroughGetRbrush)
{
    Dev dev;
    Bmp target(16, 16, BMF_24BPP);
    // The brush reaches the driver through its target surface's device; without this association
    // nobody would be asked.
    ASSERT_TRUE(EngAssociateSurface(target.h, dev.hdev, 0));

    BRUSHOBJ *hatch = PdBrushCreateHatch(target.so, HS_CROSS, 0x0000FF, 0xFFFFFF);
    ASSERT_NE(hatch, nullptr);
    // All bits set means the brush is not solid, which sends a driver to BRUSHOBJ_pvGetRbrush.
    EXPECT_EQ(hatch->iSolidColor, 0xFFFFFFFFu);
    // Realization is lazy: creating the brush does not call the driver.
    EXPECT_EQ(hatch->pvRbrush, nullptr);
    ULONG *rb = (ULONG *)BRUSHOBJ_pvGetRbrush(hatch);
    ASSERT_NE(rb, nullptr);
    EXPECT_EQ(g_rec.realizeCalls, 1);
    EXPECT_EQ(rb[0], 0x52424B31u);
    EXPECT_EQ(hatch->pvRbrush, rb);
    EXPECT_EQ(g_rec.target, target.so);
    EXPECT_EQ(g_rec.hatch, (ULONG)HS_CROSS);
    ASSERT_NE(g_rec.pattern, nullptr);
    EXPECT_EQ(g_rec.pattern->iBitmapFormat, (ULONG)BMF_1BPP);
    EXPECT_EQ(g_rec.pattern->sizlBitmap.cx, 8);
    // The hatch arrives as a 1-bit mask whose table maps 0 to the background and 1 to the line
    // colour.
    EXPECT_EQ(g_rec.table, (std::vector<ULONG>{0xFFFFFF, 0x0000FF}));  // gaps, then lines
    // A cross: one full row and one column in every row.
    EXPECT_EQ(std::count(g_rec.patternRows.begin(), g_rec.patternRows.end(), 0xFF), 1);
    for (BYTE r : g_rec.patternRows)
        EXPECT_TRUE(r == 0xFF || __builtin_popcount(r) == 1);
    // Kept: the driver is not asked again.
    EXPECT_EQ(BRUSHOBJ_pvGetRbrush(hatch), rb);
    EXPECT_EQ(g_rec.realizeCalls, 1);
    EXPECT_EQ(BRUSHOBJ_ulGetBrushColor(hatch), 0xFFFFFFFFu);
    PdBrushFree(hatch);
    EXPECT_EQ(BRUSHOBJ_pvGetRbrush(hatch), nullptr);  // stale
    EXPECT_EQ(g_rec.realizeCalls, 1);

    // A pattern brush hands over a copy of its bitmap and translation.
    Bmp pat(8, 8, BMF_8BPP);
    // Row y starts with y + 1, so the recorded rows show both the content and the order of the
    // copy.
    for (LONG y = 0; y < 8; ++y)
        pat.Set(0, y, (ULONG)(y + 1));
    ULONG t[3] = {1, 2, 3};
    XLATEOBJ *xlo = PdXlateCreateTable(t, 3);
    BRUSHOBJ *pb = PdBrushCreatePattern(target.so, pat.so, xlo);
    PdXlateFree(xlo);  // the brush keeps its own
    ASSERT_NE(pb, nullptr);
    ASSERT_NE(BRUSHOBJ_pvGetRbrush(pb), nullptr);
    EXPECT_NE(g_rec.pattern, pat.so);
    EXPECT_EQ(g_rec.patternRows, (std::vector<BYTE>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(g_rec.table, (std::vector<ULONG>{1, 2, 3}));
    PdBrushFree(pb);

    // A driver that fails leaves no realization; the next call asks again.
    BRUSHOBJ *solid = PdBrushCreateSolid(target.so, 0x00FF00, 0x00FF00);
    EXPECT_EQ(BRUSHOBJ_ulGetBrushColor(solid), 0x00FF00u);
    // Makes the driver's realize call report failure until it is set back below.
    g_rec.realizeResult = FALSE;
    EXPECT_EQ(BRUSHOBJ_pvGetRbrush(solid), nullptr);
    EXPECT_EQ(solid->pvRbrush, nullptr);
    EXPECT_EQ(g_rec.pattern, nullptr);
    // A solid brush has neither pattern nor hatch, and HS_DDI_MAX, one past the last hatch, is how
    // the driver is told so.
    EXPECT_EQ(g_rec.hatch, (ULONG)HS_DDI_MAX);
    g_rec.realizeResult = TRUE;
    EXPECT_NE(BRUSHOBJ_pvGetRbrush(solid), nullptr);
    // One call for the hatch, one for the pattern and two for the solid brush, the failed one
    // included.
    EXPECT_EQ(g_rec.realizeCalls, 4);
    EXPECT_EQ(BRUSHOBJ_pvAllocRbrush(solid, 0), nullptr);
    PdBrushFree(solid);

    // Without a device nobody realizes; without a target there is no brush.
    Bmp loose(4, 4, BMF_24BPP);
    BRUSHOBJ *lb = PdBrushCreateHatch(loose.so, HS_VERTICAL, 1, 0);
    EXPECT_EQ(BRUSHOBJ_pvGetRbrush(lb), nullptr);
    PdBrushFree(lb);
    EXPECT_EQ(PdBrushCreateSolid(nullptr, 0, 0), nullptr);
    EXPECT_EQ(PdBrushCreateHatch(loose.so, HS_DDI_MAX, 1, 0), nullptr);
    // The engine did not create this record, so it has no target or device to realize for and must
    // be refused.
    BRUSHOBJ own = {0x123, nullptr, 0};  // a driver's own record
    EXPECT_EQ(BRUSHOBJ_pvGetRbrush(&own), nullptr);
    EXPECT_EQ(BRUSHOBJ_pvAllocRbrush(&own, 8), nullptr);
}

namespace {

// The rectangles of a region in an enumeration direction, as the banded
// region gives them.
std::vector<RECTL> Ordered(const raster::Region &rgn, ULONG dir)
{
    // The ordering below relies on this list running top to bottom, with the rectangles of a band
    // next to each other from left to right.
    std::vector<RECTL> all = rgn.RectList();
    std::vector<std::vector<RECTL>> bands;
    for (const RECTL &r : all) {
        // A change of top starts a new band. The empty test comes first because back() needs an
        // element.
        if (bands.empty() || bands.back()[0].top != r.top)
            bands.emplace_back();
        bands.back().push_back(r);
    }
    // Up or down decides the order of the bands, left or right the order inside each band. Bands
    // {a, b} and {c} come out as c, b, a for CD_LEFTUP and as b, a, c for CD_LEFTDOWN.
    if (dir == CD_RIGHTUP || dir == CD_LEFTUP)
        std::reverse(bands.begin(), bands.end());
    std::vector<RECTL> out;
    for (auto &b : bands) {
        if (dir == CD_LEFTDOWN || dir == CD_LEFTUP)
            std::reverse(b.begin(), b.end());
        out.insert(out.end(), b.begin(), b.end());
    }
    return out;
}

bool Same(const RECTL &a, const RECTL &b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

TEST(EngClip, ComplexRegionsEnumerateAsTheirRectanglesInEveryDirection)
{
    // Overlapping rectangles: the clip holds their union as a banded region.
    const RECTL given[] = {{0, 0, 30, 10}, {20, 5, 50, 20}, {5, 15, 12, 40}, {40, 30, 60, 35}, {0, 38, 8, 45}};
    raster::Region rgn(given, 5);
    CLIPOBJ *pco = PdClipCreateRegion(9, given, 5);
    EXPECT_EQ(pco->iDComplexity, DC_COMPLEX);
    ASSERT_NE(pco, nullptr);
    EXPECT_EQ(pco->iFComplexity, FC_COMPLEX);
    EXPECT_EQ(pco->rclBounds.right, 60);
    EXPECT_EQ(pco->rclBounds.bottom, 45);
    // The overlaps split the input into more than the five rectangles given: rows 0 to 5 span
    // 0..30, rows 5 to 10 span 0..50, and rows 15 to 20 hold both 5..12 and 20..50.
    size_t n = rgn.RectCount();
    ASSERT_GT(n, 5u);
    for (ULONG dir : {CD_RIGHTDOWN, CD_LEFTDOWN, CD_RIGHTUP, CD_LEFTUP, CD_ANY}) {
        for (ULONG room : {1u, 3u, 64u}) {
            SCOPED_TRACE(testing::Message() << "direction " << dir << ", room " << room);
            // Starting again resets the position, so one clip object serves every direction and
            // batch size. The limit of 1000 lies above the count, so the true count comes back.
            EXPECT_EQ(CLIPOBJ_cEnumStart(pco, TRUE, CT_RECTANGLES, dir, 1000), n);
            // The buffer size is what limits a batch: a ULONG count followed by the rectangles, so
            // room 1 is 4 + 16 = 20 bytes.
            std::vector<BYTE> buf(sizeof(ULONG) + room * sizeof(RECTL));
            ENUMRECTS *er = (ENUMRECTS *)buf.data();
            std::vector<RECTL> got;
            BOOL more;
            do {
                // FALSE means nothing is left after this batch, not that the batch is empty, so
                // the rectangles are taken before the result is tested.
                more = CLIPOBJ_bEnum(pco, (ULONG)buf.size(), (ULONG *)buf.data());
                ASSERT_LE(er->c, room);
                got.insert(got.end(), er->arcl, er->arcl + er->c);
            } while (more);
            std::vector<RECTL> want = Ordered(rgn, dir == CD_ANY ? CD_RIGHTDOWN : dir);
            ASSERT_EQ(got.size(), want.size());
            for (size_t i = 0; i < got.size(); ++i)
                EXPECT_TRUE(Same(got[i], want[i])) << i;
        }
    }
    // The region as a path: one closed figure per rectangle.
    PATHOBJ *ppo = CLIPOBJ_ppoGetPath(pco);
    ASSERT_NE(ppo, nullptr);
    EXPECT_EQ(PdPathRecordCount(ppo), n);
    // The path is the caller's to delete, separately from the clip.
    EngDeletePath(ppo);
    PdClipFree(pco);
    // A freed clip enumerates nothing.
    EXPECT_EQ(CLIPOBJ_cEnumStart(pco, TRUE, CT_RECTANGLES, CD_ANY, 10), 0xFFFFFFFFu);
    // Twenty bytes, the count and exactly one rectangle, so the refusal comes from the freed clip
    // and not from a short buffer.
    ULONG small[5];
    EXPECT_FALSE(CLIPOBJ_bEnum(pco, sizeof small, small));
}

TEST(EngModule, ResourcesOfANumericTypeAreFoundByNumber)
{
    // Maps the Windows folder to the directory that holds the built test module; the last line of
    // the test takes the mapping away again.
    PdMapPath(u"C:\\EngTest", ENG_MOD_DIR);
    WCHAR path[] = u"C:\\EngTest\\ENGMOD.DLL";
    HANDLE h = EngLoadModule(path);
    ASSERT_NE(h, nullptr);
    // Starts at a wrong size so that a call which fails to write it is noticed.
    ULONG cb = 99;
    const WORD *first = (const WORD *)EngFindResource(h, 1, 259, &cb);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(cb, 6u);
    EXPECT_EQ(first[0], 0x4241);
    EXPECT_EQ(first[2], 0x0045);
    const char *second = (const char *)EngFindResource(h, 2, 259, &cb);
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second, "second");
    // The same number under another type is a different resource.
    EXPECT_NE(EngFindResource(h, 1, 260, &cb), nullptr);
    EXPECT_EQ(cb, 8u);
    EXPECT_EQ(EngFindResource(h, 3, 259, &cb), nullptr);
    // A failed lookup also clears the size, so the 8 of the previous call cannot be mistaken for
    // an answer.
    EXPECT_EQ(cb, 0u);
    EXPECT_EQ(EngFindResource(h, 0, 259, &cb), nullptr);
    EngFreeModule(h);
    EXPECT_EQ(EngFindResource(h, 1, 259, &cb), nullptr);  // stale
    EngFreeModule(h);                                     // twice: nothing happens

    WCHAR missing[] = u"C:\\EngTest\\NOSUCH.DLL";
    EXPECT_EQ(EngLoadModule(missing), nullptr);
    EXPECT_EQ(EngLoadModule(nullptr), nullptr);
    PdMapPath(u"C:\\EngTest", nullptr);
}
