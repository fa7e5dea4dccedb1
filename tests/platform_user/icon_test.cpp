// Icons and cursors of a module's own resources: the image a group gives
// for a size, the mask and the hot spot, damaged groups, the icon of a
// picture static and a picture of the image module's icons.
#include <windows.h>
#include "pdplat/testapi.h"
#include "pdplat/testapi_gdi.h"
#include "pdplat/testapi_user.h"

#include <gtest/gtest.h>

#include <stdio.h>

#include <string>
#include <vector>

namespace {

HMODULE Load(const char *dir, const char16_t *name)
{
    PdSetDriverDir(dir);
    return LoadLibraryW(name);
}

SIZE IconSize(HICON h)
{
    ICONINFO ii;
    SIZE s = {0, 0};
    if (!GetIconInfo(h, &ii))
        return s;
    BITMAP bm = {};
    GetObjectW(ii.hbmMask, sizeof bm, &bm);
    s.cx = bm.bmWidth;
    s.cy = ii.hbmColor ? bm.bmHeight : bm.bmHeight / 2;
    if (ii.hbmColor)
        DeleteObject(ii.hbmColor);
    DeleteObject(ii.hbmMask);
    return s;
}

// A 96x96 bitmap filled grey with the icon drawn at (8, 8) at its own size.
struct Drawn {
    HDC dc = CreateCompatibleDC(NULL);
    HBITMAP bm = NULL;
    explicit Drawn(HICON icon)
    {
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = 96;
        bi.bmiHeader.biHeight = -96;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        void *bits = NULL;
        bm = CreateDIBSection(NULL, &bi, DIB_RGB_COLORS, &bits, NULL, 0);
        SelectObject(dc, bm);
        RECT r = {0, 0, 96, 96};
        HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
        FillRect(dc, &r, grey);
        DeleteObject(grey);
        ok = DrawIconEx(dc, 8, 8, icon, 0, 0, 0, NULL, DI_NORMAL) != FALSE;
    }
    ~Drawn()
    {
        DeleteDC(dc);
        DeleteObject(bm);
    }
    COLORREF At(int x, int y) const { return PdGdiGetPixel(bm, 8 + x, 8 + y); }
    bool ok = false;
};

class ModuleIconTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mod_ = Load(UIT_MOD_DIR, u"ICOTMOD.DLL");
        ASSERT_NE(mod_, nullptr);
    }
    void TearDown() override { FreeLibrary(mod_); }
    HMODULE mod_ = NULL;
};

const COLORREF kIconGreen = RGB(0, 160, 0), kIconRed = RGB(200, 0, 0), kIconBlue = RGB(0, 0, 200),
               kGrey = RGB(128, 128, 128);

TEST_F(ModuleIconTest, TheGroupGivesTheImageThatFitsBest)
{
    // Group 300: green 16x16 at 1 bpp, red 16x16 at 4 bpp, blue 32x32.
    struct Case {
        int cx, cy;
        UINT flags;
        int wantCx;
        COLORREF colour;
    } cases[] = {
        {16, 16, 0, 16, kIconRed},              // exact size; the deeper of two
        {32, 32, 0, 32, kIconBlue},             // exact size
        {20, 20, 0, 20, kIconRed},              // closest, stretched to the size asked
        {24, 24, 0, 24, kIconRed},              // as close to both: the deeper one
        {0, 0, 0, 32, kIconBlue},               // chosen for the system's size, at its own size
        {0, 0, LR_DEFAULTSIZE, 32, kIconBlue},  // the system's size
        {64, 64, 0, 64, kIconBlue},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.cx << "x" << c.cy << " flags " << c.flags);
        HICON h = (HICON)LoadImageW(mod_, MAKEINTRESOURCEW(300), IMAGE_ICON, c.cx, c.cy, c.flags);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(IconSize(h).cx, c.wantCx);
        EXPECT_EQ(IconSize(h).cy, c.wantCx);
        Drawn d(h);
        ASSERT_TRUE(d.ok);
        // The top-left quarter is transparent, the rest the image's colour.
        EXPECT_EQ(d.At(1, 1), kGrey);
        EXPECT_EQ(d.At(c.wantCx - 2, c.wantCx - 2), c.colour);
        EXPECT_EQ(d.At(1, c.wantCx - 2), c.colour);
        EXPECT_TRUE(DestroyIcon(h));
    }
    // The same image by name string and by "#id".
    HICON byName = (HICON)LoadImageW(mod_, u"#300", IMAGE_ICON, 16, 16, 0);
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(Drawn(byName).At(10, 10), kIconRed);
    DestroyIcon(byName);
}

TEST_F(ModuleIconTest, SharedImagesAreLoadedOnceAndOutliveDestroyIcon)
{
    HICON a = LoadIconW(mod_, MAKEINTRESOURCEW(300));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(IconSize(a).cx, 32);
    EXPECT_EQ(LoadIconW(mod_, MAKEINTRESOURCEW(300)), a);
    EXPECT_TRUE(DestroyIcon(a));
    EXPECT_TRUE(Drawn(a).ok);
    HICON s16 = (HICON)LoadImageW(mod_, MAKEINTRESOURCEW(300), IMAGE_ICON, 16, 16, LR_SHARED);
    EXPECT_NE(s16, a);
    EXPECT_EQ((HICON)LoadImageW(mod_, MAKEINTRESOURCEW(300), IMAGE_ICON, 16, 16, LR_SHARED), s16);
    // Without LR_SHARED every load is an icon of its own, gone once destroyed.
    HICON own = (HICON)LoadImageW(mod_, MAKEINTRESOURCEW(300), IMAGE_ICON, 16, 16, 0);
    EXPECT_NE(own, s16);
    EXPECT_TRUE(DestroyIcon(own));
    EXPECT_FALSE(Drawn(own).ok);
}

TEST_F(ModuleIconTest, ACursorKeepsItsHotSpot)
{
    HCURSOR c = LoadCursorW(mod_, MAKEINTRESOURCEW(400));
    ASSERT_NE(c, nullptr);
    ICONINFO ii;
    ASSERT_TRUE(GetIconInfo(c, &ii));
    EXPECT_FALSE(ii.fIcon);
    EXPECT_EQ(ii.xHotspot, 5u);
    EXPECT_EQ(ii.yHotspot, 7u);
    if (ii.hbmColor)
        DeleteObject(ii.hbmColor);
    DeleteObject(ii.hbmMask);
    // Twice the size: the hot spot scales with the picture.
    HCURSOR big = (HCURSOR)LoadImageW(mod_, MAKEINTRESOURCEW(400), IMAGE_CURSOR, 64, 64, 0);
    ASSERT_NE(big, nullptr);
    ASSERT_TRUE(GetIconInfo(big, &ii));
    EXPECT_EQ(ii.xHotspot, 10u);
    EXPECT_EQ(ii.yHotspot, 14u);
    if (ii.hbmColor)
        DeleteObject(ii.hbmColor);
    DeleteObject(ii.hbmMask);
    DestroyCursor(big);
    // An icon group is no cursor, nor a cursor group an icon.
    EXPECT_EQ(LoadCursorW(mod_, MAKEINTRESOURCEW(300)), nullptr);
    EXPECT_EQ(LoadIconW(mod_, MAKEINTRESOURCEW(400)), nullptr);
}

TEST_F(ModuleIconTest, DamagedGroupsAndImagesAreRefused)
{
    struct Case {
        WORD id;
        UINT type;
        const char *what;
    } cases[] = {
        {301, IMAGE_ICON, "a count past the directory's end"},
        {302, IMAGE_ICON, "an entry naming no image"},
        {303, IMAGE_ICON, "an image cut short"},
        {304, IMAGE_ICON, "an image with a bad header"},
        {305, IMAGE_ICON, "a cursor directory as an icon group"},
        {306, IMAGE_ICON, "a directory too short for its header"},
        {401, IMAGE_CURSOR, "a cursor image without its hot spot"},
        {999, IMAGE_ICON, "no such group"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (int size : {0, 16}) {
            SetLastError(0);
            EXPECT_EQ(LoadImageW(mod_, MAKEINTRESOURCEW(c.id), c.type, size, size, LR_SHARED), nullptr);
            EXPECT_NE(GetLastError(), 0u);
        }
    }
    // An entry may claim any size: the image is read within its own resource.
    HICON bounded = (HICON)LoadImageW(mod_, MAKEINTRESOURCEW(307), IMAGE_ICON, 16, 16, 0);
    ASSERT_NE(bounded, nullptr);
    EXPECT_EQ(Drawn(bounded).At(10, 10), kIconRed);
    DestroyIcon(bounded);
    // Each cut of a good image, through the reader itself.
    HRSRC r = FindResourceW(mod_, MAKEINTRESOURCEW(2), RT_ICON);
    ASSERT_NE(r, nullptr);
    DWORD cb = SizeofResource(mod_, r);
    std::vector<BYTE> bytes((const BYTE *)LockResource(LoadResource(mod_, r)),
                            (const BYTE *)LockResource(LoadResource(mod_, r)) + cb);
    for (DWORD n = 0; n < cb; n++) {
        std::vector<BYTE> cut(bytes.begin(), bytes.begin() + n);
        EXPECT_EQ(CreateIconFromResourceEx(cut.data(), n, TRUE, 0x00030000, 0, 0, 0), nullptr) << n;
    }
    HICON whole = CreateIconFromResourceEx(bytes.data(), cb, TRUE, 0x00030000, 0, 0, 0);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(IconSize(whole).cx, 16);
    DestroyIcon(whole);
}

TEST(ImageModuleIcons, EveryGroupLoadsAndAPictureStaticDrawsIt)
{
    HMODULE img = Load(PD_BIN_DIR, u"PDIMGRES.DLL");
    ASSERT_NE(img, nullptr);
    const WORD groups[] = {135, 136, 137, 138, 140, 142, 143, 144, 145, 146, 147, 148, 149, 150, 151, 152,
                           453, 454, 456, 458, 460, 473, 474, 477, 478, 479, 1054, 1055, 1056, 1057, 1058};
    ASSERT_EQ(sizeof groups / sizeof groups[0], 31u);
    int transparent = 0; // groups whose small image lets the background through
    for (WORD g : groups) {
        SCOPED_TRACE(g);
        HICON small = (HICON)LoadImageW(img, MAKEINTRESOURCEW(g), IMAGE_ICON, 16, 16, 0);
        ASSERT_NE(small, nullptr);
        EXPECT_EQ(IconSize(small).cx, 16);
        // Some pixel shows the picture, some the background.
        Drawn d(small);
        int shown = 0;
        for (int y = 0; y < 16; y++)
            for (int x = 0; x < 16; x++)
                shown += d.At(x, y) != kGrey;
        EXPECT_GT(shown, 0);
        transparent += shown < 256;
        DestroyIcon(small);
        EXPECT_NE(LoadIconW(img, MAKEINTRESOURCEW(g)), nullptr);
    }
    EXPECT_GT(transparent, 20);
    for (WORD g : {10032, 10033}) {
        HCURSOR c = LoadCursorW(img, MAKEINTRESOURCEW(g));
        ASSERT_NE(c, nullptr) << g;
        EXPECT_EQ(IconSize(c).cx, 32);
    }

    // A dialog of the image module with picture statics naming its icons
    // by ordinal: each draws its icon over the dialog's face.
    std::vector<WORD> t;
    auto dw = [&](DWORD v) {
        t.push_back((WORD)v);
        t.push_back((WORD)(v >> 16));
    };
    auto str = [&](const char16_t *s) {
        for (; *s; s++)
            t.push_back(*s);
        t.push_back(0);
    };
    const WORD shown[] = {135, 136, 137, 138, 140, 147, 148, 149, 150, 152, 453, 1054};
    const int n = (int)(sizeof shown / sizeof shown[0]);
    dw(DS_SETFONT | WS_POPUP | WS_CAPTION | WS_VISIBLE);
    dw(0);
    t.push_back((WORD)n);
    t.push_back(0);
    t.push_back(0);
    t.push_back(20 + 24 * 6);
    t.push_back(20 + 24 * 2);
    t.push_back(0); // no menu
    t.push_back(0); // the dialog class
    str(u"Icons");
    t.push_back(9);
    str(u"MS Shell Dlg");
    for (int i = 0; i < n; i++) {
        if (t.size() % 2)
            t.push_back(0);
        dw(WS_CHILD | WS_VISIBLE | SS_ICON);
        dw(0);
        t.push_back((WORD)(10 + 24 * (i % 6)));
        t.push_back((WORD)(8 + 24 * (i / 6)));
        t.push_back(20);
        t.push_back(20);
        t.push_back((WORD)(100 + i));
        t.push_back(0xFFFF);
        t.push_back(0x0082); // Static
        t.push_back(0xFFFF);
        t.push_back(shown[i]);
        t.push_back(0); // no creation data
    }
    HWND dlg = CreateDialogIndirectParamW(img, (LPCDLGTEMPLATEW)t.data(), NULL, NULL, 0);
    ASSERT_NE(dlg, nullptr);
    for (int i = 0; i < n; i++) {
        HWND s = GetDlgItem(dlg, 100 + i);
        ASSERT_NE(s, nullptr);
        HICON icon = (HICON)SendMessageW(s, STM_GETICON, 0, 0);
        EXPECT_EQ(icon, LoadIconW(img, MAKEINTRESOURCEW(shown[i]))) << shown[i];
        // The control takes the icon's size.
        RECT r;
        GetClientRect(s, &r);
        EXPECT_EQ(r.right, 32);
        EXPECT_EQ(r.bottom, 32);
    }
    std::string png = std::string(testing::TempDir()) + "image_module_icons.png";
    ASSERT_TRUE(PdTestCaptureWindow(dlg, png.c_str()));
    printf("picture: %s\n", png.c_str());
    DestroyWindow(dlg);
    FreeLibrary(img);
}

} // namespace
