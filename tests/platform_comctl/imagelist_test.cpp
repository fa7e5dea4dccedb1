// Image lists: replacing, removing, counting, copying and drawing with a
// background, a blend and an overlay.
#include "uifixture.h"

#include <gtest/gtest.h>

using namespace uifx;

namespace {

// Images added with this as the mask colour are transparent wherever it appears; the tests use no
// body colour equal to it.
const COLORREF kKey = RGB(255, 0, 255);

// A strip of n 4x4 images: image k is solid colours[k] with its top-left
// pixel in the key colour.
HBITMAP Strip(const std::vector<COLORREF> &colours)
{
    // Image k covers x from 4k to 4k + 3, because the right edge of a RECT is exclusive. For k = 2
    // that is 8 to 11.
    Canvas c(4 * (int)colours.size(), 4);
    for (size_t k = 0; k < colours.size(); k++) {
        c.Fill(RECT{(LONG)k * 4, 0, (LONG)k * 4 + 4, 4}, colours[k]);
        c.Fill(RECT{(LONG)k * 4, 0, (LONG)k * 4 + 1, 1}, kKey);
    }
    // The bitmap outlives the canvas, and the tests release it with DeleteObject.
    return c.TakeBitmap();
}

TEST(ImageListMore, ReplaceRemoveCountAndDuplicate)
{
    HIMAGELIST il = ImageList_Create(4, 4, ILC_COLOR32 | ILC_MASK, 2, 2);
    HBITMAP three = Strip({RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)});
    // The width of 12 is cut into three images of the list's width 4; the result is the index of
    // the first one.
    ASSERT_EQ(ImageList_AddMasked(il, three, kKey), 0);
    HBITMAP grey = Strip({RGB(9, 9, 9)});
    EXPECT_TRUE(ImageList_Replace(il, 1, grey, NULL));
    EXPECT_FALSE(ImageList_Replace(il, 3, grey, NULL));

    Canvas c(16, 8, RGB(255, 255, 255));
    ASSERT_TRUE(ImageList_Draw(il, 1, c.dc(), 0, 0, ILD_NORMAL));
    EXPECT_EQ(c.At(2, 2), RGB(9, 9, 9));
    EXPECT_EQ(c.At(0, 0), kKey); // no mask given: the replaced image is opaque

    EXPECT_TRUE(ImageList_Remove(il, 0));
    EXPECT_EQ(ImageList_GetImageCount(il), 2);
    // Removing image 0 moved the others down, so blue went from index 2 to 1. Drawn at x = 4, its
    // body is probed at (6, 2) and its transparent corner at (4, 0).
    ASSERT_TRUE(ImageList_Draw(il, 1, c.dc(), 4, 0, ILD_NORMAL));
    EXPECT_EQ(c.At(6, 2), RGB(0, 0, 255));
    EXPECT_EQ(c.At(4, 0), RGB(255, 255, 255)); // its mask moved with it
    EXPECT_FALSE(ImageList_Remove(il, 2));

    IMAGEINFO info = {};
    ASSERT_TRUE(ImageList_GetImageInfo(il, 1, &info));
    EXPECT_EQ(info.rcImage.left, 4);
    EXPECT_EQ(info.rcImage.right, 8);
    EXPECT_NE(info.hbmMask, (HBITMAP)NULL);
    EXPECT_FALSE(ImageList_GetImageInfo(il, 2, &info));
    EXPECT_FALSE(ImageList_GetImageInfo(il, 0, NULL));

    HIMAGELIST copy = ImageList_Duplicate(il);
    ASSERT_NE(copy, (HIMAGELIST)NULL);
    EXPECT_EQ(ImageList_GetImageCount(copy), 2);
    // Index -1 empties the list. The copy must still draw blue afterwards, which shows that it
    // shares no pixels with the original.
    ImageList_Remove(il, -1);
    EXPECT_EQ(ImageList_GetImageCount(il), 0);
    ASSERT_TRUE(ImageList_Draw(copy, 1, c.dc(), 8, 0, ILD_NORMAL));
    EXPECT_EQ(c.At(10, 2), RGB(0, 0, 255));

    EXPECT_TRUE(ImageList_SetImageCount(copy, 5));
    EXPECT_EQ(ImageList_GetImageCount(copy), 5);
    EXPECT_TRUE(ImageList_SetImageCount(copy, 1));
    EXPECT_EQ(ImageList_GetImageCount(copy), 1);
    ImageList_Destroy(copy);
    ImageList_Destroy(il);
    DeleteObject(three);
    DeleteObject(grey);
}

TEST(ImageListMore, DrawExBackgroundBlendAndOverlay)
{
    HIMAGELIST il = ImageList_Create(4, 4, ILC_COLOR32 | ILC_MASK, 2, 2);
    HBITMAP two = Strip({RGB(200, 0, 0), RGB(0, 0, 0)});
    ASSERT_EQ(ImageList_AddMasked(il, two, kKey), 0);
    EXPECT_EQ(ImageList_GetBkColor(il), CLR_NONE);
    EXPECT_EQ(ImageList_SetBkColor(il, RGB(0, 200, 0)), CLR_NONE);

    // The corner is the transparent pixel and shows what lies behind the image; inside is its
    // opaque body. The blends mix red 200 with blue 200: half and half gives (100, 0, 100), a
    // quarter of blue gives (150, 0, 50).
    struct Case {
        COLORREF bk, fg;
        UINT style;
        COLORREF corner, inside;
    } cases[] = {
        {CLR_NONE, CLR_NONE, ILD_NORMAL, RGB(255, 255, 255), RGB(200, 0, 0)},
        {CLR_DEFAULT, CLR_NONE, ILD_NORMAL, RGB(0, 200, 0), RGB(200, 0, 0)},
        {RGB(0, 0, 100), CLR_NONE, ILD_NORMAL, RGB(0, 0, 100), RGB(200, 0, 0)},
        {CLR_DEFAULT, CLR_NONE, ILD_TRANSPARENT, RGB(255, 255, 255), RGB(200, 0, 0)},
        {CLR_NONE, RGB(0, 0, 200), ILD_BLEND50, RGB(255, 255, 255), RGB(100, 0, 100)},
        {CLR_NONE, RGB(0, 0, 200), ILD_BLEND25, RGB(255, 255, 255), RGB(150, 0, 50)},
    };
    for (const Case &k : cases) {
        // A fresh white canvas for each case, so that no earlier drawing shows through the
        // transparent corner.
        Canvas c(16, 8, RGB(255, 255, 255));
        ASSERT_TRUE(ImageList_DrawEx(il, 0, c.dc(), 2, 2, 0, 0, k.bk, k.fg, k.style));
        // The image is drawn at (2, 2), so its own pixel (0, 0) lands there and its pixel (2, 2)
        // lands at (4, 4).
        EXPECT_EQ(c.At(2, 2), k.corner) << k.style;
        EXPECT_EQ(c.At(4, 4), k.inside) << k.style;
    }

    // image 1 as overlay 1 covers image 0 except where it is transparent
    EXPECT_TRUE(ImageList_SetOverlayImage(il, 1, 1));
    // The overlay number sits in four bits of the draw style, so 16 does not fit.
    EXPECT_FALSE(ImageList_SetOverlayImage(il, 1, 16));
    Canvas c(16, 8, RGB(255, 255, 255));
    ASSERT_TRUE(ImageList_DrawEx(il, 0, c.dc(), 0, 0, 0, 0, CLR_NONE, CLR_NONE, INDEXTOOVERLAYMASK(1)));
    EXPECT_EQ(c.At(2, 2), RGB(0, 0, 0));
    // a smaller size draws a part
    Canvas d(16, 8, RGB(255, 255, 255));
    // With a size of 2 by 2, pixel (1, 1) is painted and (3, 3) keeps the white of the canvas.
    ASSERT_TRUE(ImageList_DrawEx(il, 0, d.dc(), 0, 0, 2, 2, CLR_NONE, CLR_NONE, ILD_NORMAL));
    EXPECT_EQ(d.At(1, 1), RGB(200, 0, 0));
    EXPECT_EQ(d.At(3, 3), RGB(255, 255, 255));
    EXPECT_FALSE(ImageList_DrawEx(il, 2, d.dc(), 0, 0, 0, 0, CLR_NONE, CLR_NONE, 0));
    ImageList_Destroy(il);
    DeleteObject(two);
}

} // namespace
