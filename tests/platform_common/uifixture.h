// What the tests of the user-interface platform share: a parent window
// that records what its controls tell it, the way they create children,
// a person's input through the test API, and the comparison of a window's
// capture with a reference picture kept beside the tests.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <pdplat/testapi_user.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace uifx {

// One message the parent heard from a control.
struct Heard {
    UINT msg;
    UINT id;   // control id (wParam's low word, NMHDR.idFrom or CtlID)
    UINT code; // notification or scroll code, the owner-draw itemID, the key of WM_VKEYTOITEM
    UINT action = 0, state = 0; // owner draw: itemAction, itemState; WM_VKEYTOITEM: the caret
    UINT type = 0;              // owner draw: CtlType
    ULONG_PTR data = 0;         // owner draw: itemData; WM_COMMAND: what the probe answered
    HWND from = NULL;           // lParam's control, hwndItem or NMHDR.hwndFrom
    // The item a notification names (NMLISTVIEW.iItem, a list view's
    // NM_CLICK, NMUPDOWN.iPos, LVN_KEYDOWN's key) or a scroll position.
    int item = -1;
    UINT oldState = 0, newState = 0, changed = 0; // NMLISTVIEW; NMUPDOWN.iDelta in newState
    std::u16string text;                          // WM_SETTEXT of a buddy: its new text
    bool operator==(const Heard &o) const { return msg == o.msg && id == o.id && code == o.code; }
};

// Shorthand for the expected tables.
inline Heard Cmd(UINT id, UINT code)
{
    return Heard{WM_COMMAND, id, code};
}

// A top-level window that keeps what its children report (WM_COMMAND,
// WM_NOTIFY, WM_HSCROLL/WM_VSCROLL, the owner-draw messages, WM_VKEYTOITEM
// and, when asked, WM_CTLCOLOR*) and answers as its members say.
class RecordingParent {
public:
    explicit RecordingParent(DWORD style = WS_POPUP | WS_VISIBLE, int cx = 400, int cy = 300);
    ~RecordingParent();
    RecordingParent(const RecordingParent &) = delete;
    RecordingParent &operator=(const RecordingParent &) = delete;

    HWND hwnd() const { return hwnd_; }
    // A visible child window.
    HWND Child(LPCWSTR cls, LPCWSTR text, DWORD style, int x, int y, int cx, int cy, UINT id, DWORD exStyle = 0);
    // A child of the test's own class ("PdTestBuddy") that keeps its text;
    // each WM_SETTEXT it gets is heard here.  Starts with text, heard
    // cleared.
    HWND Buddy(UINT id, LPCWSTR text);

    std::vector<Heard> heard;
    // What the parent answers.
    UINT measureHeight = 0;    // WM_MEASUREITEM itemHeight when not 0
    LRESULT vkeyAnswer = -1;   // WM_VKEYTOITEM
    HBRUSH ctlBrush = NULL;    // WM_CTLCOLOR*
    bool recordColors = false; // WM_CTLCOLOR* go into heard
    bool recordDraw = true;    // WM_DRAWITEM goes into heard
    // Asked on each WM_COMMAND; its answer is kept as the entry's data.
    LRESULT (*probe)(HWND from) = nullptr;
    // Answers WM_NOTIFY (a veto, a display text); 0 when not set.
    std::function<LRESULT(NMHDR *)> onNotify;

    // Only the messages of one kind, in order.
    std::vector<Heard> Of(UINT msg) const;
    // The WM_COMMAND codes from one control, in order.
    std::vector<UINT> Codes(UINT id) const;
    void Clear() { heard.clear(); }

private:
    static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
    static LRESULT CALLBACK BuddyProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
    static void Register();
    HWND hwnd_ = NULL;
};

// A test with a fresh parent for its controls (P()).
class ControlTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // A visible child control of the parent.
    HWND Make(LPCWSTR cls, LPCWSTR text, DWORD style, int x, int y, int cx, int cy, UINT id, DWORD exStyle = 0);
};
// The parent of the running ControlTest.
RecordingParent &P();

// ---- a person's input, through the test API -----------------------------------
// A left click at a point of a window's client area (MK_SHIFT in keys holds
// Shift down).
void Click(HWND h, int x, int y, WPARAM keys = 0);
void DoubleClick(HWND h, int x, int y);
// A key pressed and released (PDKEY_* modifiers) on a window, which takes
// the keyboard focus first; Alt with the key.
void Key(HWND h, UINT vk, UINT modifiers = 0);
void SysKey(HWND h, UINT vk);
// Characters typed into a window, which takes the focus first.
void Type(HWND h, const std::u16string &text);
// Moves the keyboard focus to a window (as the Tab key would).
void FocusTo(HWND h);
// A press, a release or a move with the button down, sent to the window
// itself (the window manager gives them to the capture window the same way).
void Press(HWND h, int x, int y);
void Release(HWND h, int x, int y);
void MoveTo(HWND h, int x, int y);

// A window's text (WM_GETTEXT).
std::u16string Text(HWND h);

// ---- pictures --------------------------------------------------------------
// A memory DC drawing into a top-down 32-bpp DIB section of w x h (a
// memory DC's own bitmap is monochrome): black, or filled with a colour.
class Canvas {
public:
    Canvas(int w, int h);
    Canvas(int w, int h, COLORREF fill);
    ~Canvas();
    Canvas(const Canvas &) = delete;
    Canvas &operator=(const Canvas &) = delete;

    HDC dc() const { return dc_; }
    void Fill(const RECT &r, COLORREF c);
    // The colour of a pixel (0xFFFFFFFF outside).
    COLORREF At(int x, int y) const;
    // Every pixel as the bitmap holds it (0x00RRGGBB), row by row from the
    // top; none when the bitmap could not be made or was handed over.
    std::vector<uint32_t> Pixels() const;
    // Hands the bitmap over, no longer selected: the canvas is done.
    HBITMAP TakeBitmap();

private:
    HDC dc_ = NULL;
    HBITMAP bm_ = NULL;
    HGDIOBJ old_ = NULL;
    const DWORD *bits_ = nullptr;
    int w_ = 0, h_ = 0;
};

// Compares a capture with the reference picture: their sizes, then each
// pixel, where a channel differing by more than tolerance makes the pixel
// differ; succeeds with at most `allowed` differing pixels.  With
// PD_UPDATE_REFERENCE=1 the capture is first copied over the reference.
::testing::AssertionResult MatchesReference(const std::string &capture, const std::string &reference,
                                            int tolerance = 0, long allowed = 0);
// The colour of one pixel of a PNG file (0xFFFFFFFF when it cannot be read
// or the point is outside).
COLORREF PngPixel(const std::string &path, int x, int y);
// A PNG file read once, for looking at many of its pixels.
class PngImage {
public:
    explicit PngImage(const std::string &path);
    bool Loaded() const { return w_ > 0; }
    int W() const { return w_; }
    int H() const { return h_; }
    // The colour of a pixel (0xFFFFFFFF outside).
    COLORREF At(int x, int y) const;
    // Whether the capture covers the pixel (a window's part hidden by its
    // parent is left transparent).
    bool Covered(int x, int y) const;

private:
    int w_ = 0, h_ = 0;
    std::vector<unsigned char> rgba_;
};

// The box of the white pixels with no black one within `reach` pixels in a
// picture of w x h read through `at`, `inset` pixels of margin left out.
RECT OpenWhiteBoxOf(int w, int h, const std::function<COLORREF(int, int)> &at, int reach = 2, int inset = 5);

// The part of a capture (PdTestCaptureWindow of `captured`, its frame
// included) that shows the window `part`, read for what was drawn there;
// cut to the capture when the window reaches past it.
class PngRegion {
public:
    PngRegion(const std::string &png, HWND captured, HWND part);
    // The part of the capture that shows a rectangle of the screen.
    PngRegion(const std::string &png, HWND captured, const RECT &screen);
    bool Loaded() const { return w_ > 0 && h_ > 0 && image_.Loaded(); }
    int W() const { return w_; }
    int H() const { return h_; }
    // The colour of a pixel of the part (0xFFFFFFFF outside, or where the
    // capture left it transparent).
    COLORREF At(int x, int y) const;
    // How many pixels have the colour.
    long Count(COLORREF c) const;
    // How many different colours show.
    size_t Colours() const;
    // The box of the pixels other than the background colour, a margin of
    // `inset` pixels left out (empty when there are none).
    RECT InkBox(COLORREF background, int inset = 0) const;
    // The box of the pixels of which `pick` holds, inside `within` (the
    // whole part when empty).
    RECT BoxOf(const std::function<bool(COLORREF)> &pick, RECT within = {0, 0, 0, 0}) const;
    // The box of the white pixels with no black one within `reach` pixels
    // (a white sheet in a picture, without the white of outlined text),
    // `inset` pixels of margin left out.
    RECT OpenWhiteBox(int reach = 2, int inset = 5) const;
    // How many pixels differ from the same place of another part.
    long Differing(const PngRegion &other) const;
    // The largest box of one colour (every pixel of it that colour),
    // grown from each pixel row by row: its share of the part in per cent.
    int SolidBoxShare(COLORREF c) const;

private:
    PngImage image_;
    int x0_ = 0, y0_ = 0, w_ = 0, h_ = 0;
};

// What a captured icon place shows: whether a stop sign's red covers half
// its width and height or more, whether any of that red shows, and whether
// half of it or more is black.
struct IconPlace {
    bool sign = false, anyRed = false, black = false;
};
IconPlace ReadIconPlace(const PngRegion &icon);

// The ticks a slider shows beside its channel, read from its picture: of
// the lines along the scale past the channel's middle (rows below it, or
// columns right of a vertical slider's), the one with the most marks of
// `ink`; how many marks it holds and the longest run of ink along it (ticks
// that run together show as one long mark).
struct SliderTicks {
    int marks = 0, longest = 0;
};
SliderTicks ReadSliderTicks(const PngRegion &slider, COLORREF ink, bool vertical);

} // namespace uifx
