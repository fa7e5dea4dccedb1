// Image lists over the raster core, and bitmaps loaded from resources.
#include <windows.h>
#include <commctrl.h>
#include "pdplat/testapi.h"

#include <gtest/gtest.h>

#include <string.h>

namespace {

// A top-down 32-bit bitmap whose pixels a test writes (0x00RRGGBB).
HBITMAP Dib(int w, int h, DWORD **bits)
{
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    return CreateDIBSection(NULL, &bi, DIB_RGB_COLORS, (void **)bits, NULL, 0);
}

// A memory DC on a w x h bitmap filled with one colour.
struct Canvas {
    HDC dc;
    HBITMAP bm, old;
    Canvas(int w, int h, DWORD rgb)
    {
        DWORD *bits = nullptr;
        bm = Dib(w, h, &bits);
        for (int i = 0; i < w * h; i++)
            bits[i] = rgb;
        dc = CreateCompatibleDC(NULL);
        old = (HBITMAP)SelectObject(dc, bm);
    }
    ~Canvas()
    {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bm);
    }
    COLORREF At(int x, int y) const { return PdGdiGetPixel(dc, x, y); }
};

const DWORD kMagenta = 0xFF00FF, kRed = 0xFF0000, kBlue = 0x0000FF, kGreen = 0x00FF00;

class ImageListTest : public ::testing::Test {
protected:
    void SetUp() override { objects_ = PdGdiObjectCount(0); }
    void TearDown() override { EXPECT_EQ(PdGdiObjectCount(0), objects_) << "GDI objects left"; }
    DWORD objects_ = 0;
};

TEST_F(ImageListTest, KeyColourBecomesTransparentWhenDrawn)
{
    HIMAGELIST l = ImageList_Create(4, 4, ILC_MASK | ILC_COLOR32, 2, 1);
    ASSERT_NE(l, nullptr);
    // Two images: red with a magenta corner, blue with a magenta column.
    DWORD *bits = nullptr;
    HBITMAP bm = Dib(8, 4, &bits);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 8; x++)
            bits[y * 8 + x] = x < 4 ? ((x == 0 && y == 0) ? kMagenta : kRed) : (x == 7 ? kMagenta : kBlue);
    EXPECT_EQ(ImageList_AddMasked(l, bm, RGB(255, 0, 255)), 0);
    DeleteObject(bm);
    EXPECT_EQ(ImageList_GetImageCount(l), 2);

    Canvas c(10, 4, kGreen);
    ASSERT_TRUE(ImageList_Draw(l, 0, c.dc, 0, 0, ILD_NORMAL));
    ASSERT_TRUE(ImageList_Draw(l, 1, c.dc, 5, 0, ILD_TRANSPARENT));
    EXPECT_EQ(c.At(0, 0), RGB(0, 255, 0)); // the corner shows the background
    EXPECT_EQ(c.At(1, 0), RGB(255, 0, 0));
    EXPECT_EQ(c.At(3, 3), RGB(255, 0, 0));
    EXPECT_EQ(c.At(4, 0), RGB(0, 255, 0)); // between the images
    EXPECT_EQ(c.At(5, 2), RGB(0, 0, 255));
    EXPECT_EQ(c.At(8, 2), RGB(0, 255, 0)); // the magenta column
    // The mask alone: black where the image is, white where it is not; the
    // image alone: black where it is transparent.
    Canvas m(4, 4, kGreen);
    ASSERT_TRUE(ImageList_Draw(l, 0, m.dc, 0, 0, ILD_MASK));
    EXPECT_EQ(m.At(0, 0), RGB(255, 255, 255));
    EXPECT_EQ(m.At(1, 1), RGB(0, 0, 0));
    ASSERT_TRUE(ImageList_Draw(l, 0, m.dc, 0, 0, ILD_IMAGE));
    EXPECT_EQ(m.At(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(m.At(2, 2), RGB(255, 0, 0));
    EXPECT_TRUE(ImageList_Destroy(l));
}

TEST_F(ImageListTest, ImagesWithTheirOwnMasksAndGrowth)
{
    HIMAGELIST l = ImageList_Create(2, 2, ILC_MASK, 1, 2);
    ASSERT_NE(l, nullptr);
    DWORD *bits = nullptr;
    HBITMAP image = Dib(10, 2, &bits); // five images
    for (int i = 0; i < 20; i++)
        bits[i] = 0x010101 * (DWORD)(i % 10 + 1);
    // The mask: the left column of each image transparent.
    DWORD *mbits = nullptr;
    HBITMAP mask = Dib(10, 2, &mbits);
    for (int i = 0; i < 20; i++)
        mbits[i] = (i % 2 == 0) ? 0xFFFFFF : 0;
    EXPECT_EQ(ImageList_Add(l, image, mask), 0);
    EXPECT_EQ(ImageList_Add(l, image, mask), 5); // grows again
    EXPECT_EQ(ImageList_GetImageCount(l), 10);
    DeleteObject(image);
    DeleteObject(mask);
    Canvas c(2, 2, kGreen);
    ASSERT_TRUE(ImageList_Draw(l, 8, c.dc, 0, 0, ILD_NORMAL)); // the fourth of the second add
    EXPECT_EQ(c.At(0, 0), RGB(0, 255, 0));
    EXPECT_EQ(c.At(1, 1), RGB(8, 8, 8));
    int cx = 0, cy = 0;
    EXPECT_TRUE(ImageList_GetIconSize(l, &cx, &cy));
    EXPECT_EQ(cx, 2);
    EXPECT_EQ(cy, 2);
    EXPECT_TRUE(ImageList_Destroy(l));
}

TEST_F(ImageListTest, ListsWithoutMaskAndBadArguments)
{
    HIMAGELIST l = ImageList_Create(3, 3, ILC_COLOR24, 0, 0);
    ASSERT_NE(l, nullptr);
    DWORD *bits = nullptr;
    HBITMAP bm = Dib(3, 3, &bits);
    for (int i = 0; i < 9; i++)
        bits[i] = kMagenta;
    EXPECT_EQ(ImageList_AddMasked(l, bm, RGB(255, 0, 255)), 0); // no mask: drawn as it is
    Canvas c(3, 3, kGreen);
    ASSERT_TRUE(ImageList_Draw(l, 0, c.dc, 0, 0, ILD_NORMAL));
    EXPECT_EQ(c.At(1, 1), RGB(255, 0, 255));
    EXPECT_FALSE(ImageList_Draw(l, 0, c.dc, 0, 0, ILD_MASK));
    EXPECT_FALSE(ImageList_Draw(l, 1, c.dc, 0, 0, ILD_NORMAL));
    EXPECT_FALSE(ImageList_Draw(l, -1, c.dc, 0, 0, ILD_NORMAL));
    // A bitmap narrower than one image adds nothing.
    HBITMAP narrow = Dib(2, 3, &bits);
    EXPECT_EQ(ImageList_Add(l, narrow, NULL), -1);
    EXPECT_EQ(ImageList_Add(l, NULL, NULL), -1);
    DeleteObject(narrow);
    DeleteObject(bm);
    EXPECT_TRUE(ImageList_Destroy(l));
    EXPECT_FALSE(ImageList_Destroy(l));
    EXPECT_EQ(ImageList_GetImageCount(l), 0);
    EXPECT_EQ(ImageList_Add(l, NULL, NULL), -1);
    EXPECT_EQ(ImageList_Create(0, 4, 0, 1, 1), nullptr);
    EXPECT_EQ(ImageList_Create(4, 4, 0, -1, 1), nullptr);
}

TEST_F(ImageListTest, BitmapsOfAModulesResources)
{
    PdSetDriverDir(PD_BIN_DIR);
    HMODULE h = LoadLibraryW(u"PDIMGRES.DLL");
    ASSERT_NE(h, nullptr);
    HBITMAP images = LoadBitmapW(h, MAKEINTRESOURCEW(10034));
    HBITMAP masks = LoadBitmapW(h, MAKEINTRESOURCEW(10035));
    ASSERT_NE(images, nullptr);
    ASSERT_NE(masks, nullptr);
    BITMAP bm;
    ASSERT_EQ(GetObjectW(images, sizeof bm, &bm), (int)sizeof bm);
    EXPECT_EQ(bm.bmWidth, 15);
    EXPECT_EQ(bm.bmHeight, 45);
    ASSERT_EQ(GetObjectW(masks, sizeof bm, &bm), (int)sizeof bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    // The first picture is blank: magenta, all of it set in the mask.  The
    // margin of the empty box below it is magenta too, its inside clear.
    EXPECT_EQ(PdGdiGetPixel(images, 0, 0), RGB(255, 0, 255));
    EXPECT_EQ(PdGdiGetPixel(masks, 5, 5), RGB(255, 255, 255));
    EXPECT_EQ(PdGdiGetPixel(images, 0, 15), RGB(255, 0, 255));
    EXPECT_EQ(PdGdiGetPixel(masks, 0, 15), RGB(255, 255, 255));
    EXPECT_EQ(PdGdiGetPixel(masks, 5, 20), RGB(0, 0, 0));
    DeleteObject(images);
    DeleteObject(masks);
    EXPECT_EQ(LoadBitmapW(h, MAKEINTRESOURCEW(10033)), nullptr);
    EXPECT_EQ(LoadBitmapW(NULL, MAKEINTRESOURCEW(10034)), nullptr);
    FreeLibrary(h);
}

} // namespace
