// Static controls: SS_NOTIFY clicks, pictures and their messages, owner
// drawing and the colour message.
#include "uifixture.h"

#include <pdplat/testapi_kernel.h>

namespace {

using namespace uifx;

class Statics : public ControlTest {};

TEST_F(Statics, NotifyStyleReportsClicks)
{
    HWND loud = Make(u"Static", u"&Label", SS_LEFT | SS_NOTIFY, 0, 0, 80, 16, 140);
    // Differs from the first control only in lacking SS_NOTIFY, and sits below it so that neither
    // covers the other.
    HWND quiet = Make(u"Static", u"&Label", SS_LEFT, 0, 20, 80, 16, 141);
    EXPECT_EQ(SendMessageW(loud, WM_NCHITTEST, 0, 0), HTCLIENT);
    // HTTRANSPARENT passes the mouse on to the window underneath, which is why the click on this
    // control further down yields no code.
    EXPECT_EQ(SendMessageW(quiet, WM_NCHITTEST, 0, 0), HTTRANSPARENT);
    EXPECT_EQ(SendMessageW(quiet, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
    P().Clear();
    // One double click accounts for two of the expected codes: the first press gives STN_CLICKED
    // and the second STN_DBLCLK. STN_DISABLE comes from the WM_ENABLE sent afterwards.
    DoubleClick(loud, 3, 3);
    Click(quiet, 3, 3);
    SendMessageW(loud, WM_ENABLE, FALSE, 0);
    EXPECT_EQ(P().Codes(140), (std::vector<UINT>{STN_CLICKED, STN_DBLCLK, STN_DISABLE}));
    EXPECT_TRUE(P().Codes(141).empty());
    // The ampersand is a drawing prefix only, so the stored text keeps it.
    EXPECT_EQ(Text(loud), u"&Label");
}

// Images go only to the kind that shows them; the previous one comes
// back.
TEST_F(Statics, ImageMessages)
{
    HBITMAP a = CreateBitmap(10, 6, 1, 32, NULL), b = CreateBitmap(4, 4, 1, 32, NULL);
    HWND bmp = Make(u"Static", NULL, SS_BITMAP, 0, 0, 50, 50, 142);
    HWND icon = Make(u"Static", NULL, SS_ICON, 0, 0, 50, 50, 143);
    HWND text = Make(u"Static", u"t", SS_LEFT, 0, 0, 50, 50, 144);
    EXPECT_EQ(SendMessageW(bmp, STM_SETIMAGE, IMAGE_BITMAP, (LPARAM)a), 0);
    EXPECT_EQ((HBITMAP)SendMessageW(bmp, STM_SETIMAGE, IMAGE_BITMAP, (LPARAM)b), a);
    EXPECT_EQ((HBITMAP)SendMessageW(bmp, STM_GETIMAGE, IMAGE_BITMAP, 0), b);
    // The control holds b by now, so 0 here means the wrong image type was refused, not that there
    // was no previous image.
    EXPECT_EQ(SendMessageW(bmp, STM_SETIMAGE, IMAGE_ICON, (LPARAM)a), 0);
    EXPECT_EQ(SendMessageW(text, STM_SETIMAGE, IMAGE_BITMAP, (LPARAM)a), 0);
    // The 0 from the set above could also mean "nothing before", so reading back shows that the
    // text control kept nothing.
    EXPECT_EQ(SendMessageW(text, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
    // Any non-null value will do, since the checks only compare the handle that comes back.
    // STM_SETICON and STM_GETIMAGE must reach the same stored image.
    HICON fake = (HICON)(ULONG_PTR)0x1234;
    EXPECT_EQ(SendMessageW(icon, STM_SETICON, (WPARAM)fake, 0), 0);
    EXPECT_EQ((HICON)SendMessageW(icon, STM_GETICON, 0, 0), fake);
    EXPECT_EQ((HICON)SendMessageW(icon, STM_GETIMAGE, IMAGE_ICON, 0), fake);
    EXPECT_EQ(SendMessageW(bmp, STM_SETICON, (WPARAM)fake, 0), 0);
    // A picture keeps no text.
    SendMessageW(bmp, WM_SETTEXT, 0, (LPARAM)u"ignored");
    EXPECT_EQ(Text(bmp), u"");
    DestroyWindow(bmp);
    // The test still owns both bitmaps and frees them once the control showing one is gone.
    DeleteObject(a);
    DeleteObject(b);
}

// A picture's text names a bitmap of the module the control is made for:
// "\xFFFF" and the ordinal, or a name.  A missing one leaves it empty.
TEST_F(Statics, PictureFromTheModulesResources)
{
    PdSetDriverDir(PD_BIN_DIR);
    HMODULE mod = LoadLibraryW(u"PDIMGRES.DLL");
    ASSERT_NE(mod, nullptr);
    struct Case {
        const char16_t *name;
        bool found;
    };
    // Written as an array because the ordinal is a single character after the 0xFFFF marker.
    // "#10034" below spells the same ordinal in decimal, so both cases must find the same 15 by 45
    // bitmap.
    const char16_t byOrdinal[] = {0xFFFF, 10034, 0};
    const char16_t missing[] = {0xFFFF, 10033, 0};
    const Case cases[] = {{byOrdinal, true}, {missing, false}, {u"#10034", true}, {u"NOSUCHBITMAP", false}};
    for (const Case &c : cases) {
        // The module goes in as the instance, which is where the control looks up the name.
        HWND s = CreateWindowExW(0, u"Static", c.name, WS_CHILD | WS_VISIBLE | SS_BITMAP, 0, 0, 5, 5, P().hwnd(),
                                 (HMENU)147, (HINSTANCE)mod, NULL);
        // A name that is not found must not make creation fail.
        ASSERT_NE(s, (HWND)NULL);
        HBITMAP b = (HBITMAP)SendMessageW(s, STM_GETIMAGE, IMAGE_BITMAP, 0);
        EXPECT_EQ(b != NULL, c.found);
        if (b) {
            BITMAP bm = {};
            GetObjectW(b, sizeof bm, &bm);
            EXPECT_EQ(bm.bmWidth, 15);
            EXPECT_EQ(bm.bmHeight, 45);
        }
        EXPECT_EQ(Text(s), u"");
        DestroyWindow(s);
    }
    FreeLibrary(mod);
}

// Painting: WM_CTLCOLORSTATIC for every kind that paints; SS_OWNERDRAW
// gets WM_DRAWITEM instead.
TEST_F(Statics, PaintingAsksTheParent)
{
    HDC dc = CreateCompatibleDC(NULL);
    HBITMAP surface = CreateBitmap(100, 40, 1, 32, NULL);
    HGDIOBJ old = SelectObject(dc, surface);
    P().recordColors = true;
    const DWORD kinds[] = {SS_LEFT, SS_CENTER, SS_RIGHT, SS_LEFTNOWORDWRAP | SS_NOPREFIX, SS_ETCHEDHORZ,
                           SS_GRAYRECT, SS_BLACKFRAME, SS_LEFT | SS_ENDELLIPSIS, SS_LEFT | SS_PATHELLIPSIS | SS_SUNKEN};
    for (DWORD k : kinds) {
        HWND s = Make(u"Static", u"C:\\a long folder name\\file.txt", k, 0, 0, 100, 40, 145);
        // Clearing after creation leaves just the messages of the paint, so a count of one also
        // rules out a stray WM_DRAWITEM.
        P().Clear();
        SendMessageW(s, WM_PRINTCLIENT, (WPARAM)dc, 0);
        ASSERT_EQ(P().heard.size(), 1u) << k;
        EXPECT_EQ(P().heard[0].msg, (UINT)WM_CTLCOLORSTATIC);
        DestroyWindow(s);
    }
    P().recordColors = false;
    HWND od = Make(u"Static", NULL, SS_OWNERDRAW, 0, 0, 100, 40, 146);
    P().Clear();
    SendMessageW(od, WM_PRINTCLIENT, (WPARAM)dc, 0);
    ASSERT_EQ(P().Of(WM_DRAWITEM).size(), 1u);
    EXPECT_EQ(P().Of(WM_DRAWITEM)[0].type, (UINT)ODT_STATIC);
    EXPECT_EQ(P().Of(WM_DRAWITEM)[0].from, od);
    // A bitmap cannot be deleted while selected into a DC, so the old one goes back first.
    SelectObject(dc, old);
    DeleteObject(surface);
    DeleteDC(dc);
}

} // namespace
