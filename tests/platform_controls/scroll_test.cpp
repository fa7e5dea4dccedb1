// Scroll bars: the control's range and position messages, the WM_VSCROLL /
// WM_HSCROLL codes its arrows, page areas, thumb and keys send, and the
// scroll-bar state of ordinary windows.
#include "uifixture.h"

namespace {

using namespace uifx;

class Scrolls : public ControlTest {};

std::vector<UINT> ScrollCodes(UINT msg)
{
    std::vector<UINT> out;
    for (const Heard &h : P().Of(msg))
        out.push_back(h.code);
    return out;
}

// Range and position: the position stays within [min, max - page + 1];
// the Set forms answer the previous position (SBM_SETPOS, SBM_SETRANGE)
// or the new one (SBM_SETSCROLLINFO).
TEST_F(Scrolls, RangeAndPositionMessages)
{
    HWND sb = Make(u"ScrollBar", NULL, SBS_VERT, 0, 0, 17, 200, 130);
    EXPECT_EQ(SendMessageW(sb, SBM_SETRANGE, 0, 100), 0);
    struct Case {
        int set;
        LRESULT previous, now;
    };
    const Case cases[] = {{50, 0, 50}, {150, 50, 100}, {-5, 100, 0}, {100, 0, 100}};
    for (const Case &c : cases) {
        EXPECT_EQ(SendMessageW(sb, SBM_SETPOS, (WPARAM)c.set, TRUE), c.previous) << c.set;
        EXPECT_EQ(SendMessageW(sb, SBM_GETPOS, 0, 0), c.now) << c.set;
    }
    SCROLLINFO si = {sizeof si, SIF_PAGE, 0, 0, 10, 0, 0};
    EXPECT_EQ(SendMessageW(sb, SBM_SETSCROLLINFO, TRUE, (LPARAM)&si), 91);
    si = {sizeof si, SIF_ALL};
    EXPECT_EQ(SendMessageW(sb, SBM_GETSCROLLINFO, 0, (LPARAM)&si), TRUE);
    EXPECT_EQ(si.nMin, 0);
    EXPECT_EQ(si.nMax, 100);
    EXPECT_EQ(si.nPage, 10u);
    EXPECT_EQ(si.nPos, 91);
    EXPECT_EQ(si.nTrackPos, 91);
    // A page larger than the range is cut to it.
    si = {sizeof si, SIF_PAGE, 0, 0, 500, 0, 0};
    SendMessageW(sb, SBM_SETSCROLLINFO, FALSE, (LPARAM)&si);
    si = {sizeof si, SIF_PAGE | SIF_POS};
    SendMessageW(sb, SBM_GETSCROLLINFO, 0, (LPARAM)&si);
    EXPECT_EQ(si.nPage, 101u);
    EXPECT_EQ(si.nPos, 0);
    int lo = -1, hi = -1;
    SendMessageW(sb, SBM_GETRANGE, (WPARAM)&lo, (LPARAM)&hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 100);
    // A bad record size is refused; SB_CTL reaches the control.
    si.cbSize = 3;
    EXPECT_EQ(SendMessageW(sb, SBM_GETSCROLLINFO, 0, (LPARAM)&si), FALSE);
    EXPECT_EQ(SetScrollPos(sb, SB_CTL, 7, FALSE), 0);
    EXPECT_EQ(GetScrollPos(sb, SB_CTL), 0); // a page of the whole range leaves no room
    EXPECT_TRUE(SetScrollRange(sb, SB_CTL, 0, 1000, FALSE));
    EXPECT_EQ(SetScrollPos(sb, SB_CTL, 7, FALSE), 0);
    EXPECT_EQ(GetScrollPos(sb, SB_CTL), 7);
}

// The mouse on each part of a vertical bar and the keys: the codes the
// parent hears, each press ending with SB_ENDSCROLL; the thumb reports its
// track position while dragged and its last one on release.
TEST_F(Scrolls, PartsAndKeysSendTheirCodes)
{
    HWND sb = Make(u"ScrollBar", NULL, SBS_VERT, 0, 0, 17, 200, 131);
    SendMessageW(sb, SBM_SETRANGE, 0, 100);
    SendMessageW(sb, SBM_SETPOS, 50, FALSE);
    // The thumb of a bar without a page is as long as the bar is wide, in
    // the middle of the track [17, 183).
    struct Case {
        int y;
        std::vector<UINT> codes;
    };
    const Case cases[] = {
        {5, {SB_LINEUP, SB_ENDSCROLL}},
        {195, {SB_LINEDOWN, SB_ENDSCROLL}},
        {30, {SB_PAGEUP, SB_ENDSCROLL}},
        {170, {SB_PAGEDOWN, SB_ENDSCROLL}},
    };
    for (const Case &c : cases) {
        P().Clear();
        Click(sb, 8, c.y);
        EXPECT_EQ(ScrollCodes(WM_VSCROLL), c.codes) << c.y;
        for (const Heard &h : P().Of(WM_VSCROLL))
            EXPECT_EQ(h.from, sb);
    }
    // Drag the thumb from its middle to the track's end.
    P().Clear();
    Press(sb, 8, 100);
    MoveTo(sb, 8, 120);
    SCROLLINFO si = {sizeof si, SIF_TRACKPOS | SIF_POS};
    SendMessageW(sb, SBM_GETSCROLLINFO, 0, (LPARAM)&si);
    EXPECT_GT(si.nTrackPos, 50);
    EXPECT_EQ(si.nPos, 50); // the parent sets the position, not the bar
    MoveTo(sb, 8, 400);
    Release(sb, 8, 400);
    std::vector<Heard> seen = P().Of(WM_VSCROLL);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].code, (UINT)SB_THUMBTRACK);
    EXPECT_EQ(seen[0].item, si.nTrackPos);
    EXPECT_EQ(seen[1].code, (UINT)SB_THUMBTRACK);
    EXPECT_EQ(seen[1].item, 100);
    EXPECT_EQ(seen[2].code, (UINT)SB_THUMBPOSITION);
    EXPECT_EQ(seen[2].item, 100);
    EXPECT_EQ(seen[3].code, (UINT)SB_ENDSCROLL);

    struct KeyCase {
        UINT vk;
        UINT code;
    };
    const KeyCase keys[] = {{VK_UP, SB_LINEUP},   {VK_DOWN, SB_LINEDOWN}, {VK_PRIOR, SB_PAGEUP},
                            {VK_NEXT, SB_PAGEDOWN}, {VK_HOME, SB_TOP},      {VK_END, SB_BOTTOM}};
    for (const KeyCase &k : keys) {
        P().Clear();
        Key(sb, k.vk);
        EXPECT_EQ(ScrollCodes(WM_VSCROLL), (std::vector<UINT>{k.code, SB_ENDSCROLL})) << k.vk;
    }
    // A horizontal bar speaks WM_HSCROLL.
    HWND hb = Make(u"ScrollBar", NULL, SBS_HORZ, 0, 0, 200, 17, 132);
    SendMessageW(hb, SBM_SETRANGE, 0, 10);
    P().Clear();
    Click(hb, 195, 8);
    EXPECT_EQ(ScrollCodes(WM_HSCROLL), (std::vector<UINT>{SB_LINERIGHT, SB_ENDSCROLL}));
    // Disabled arrows still answer; a disabled bar does not.
    P().Clear();
    SendMessageW(hb, WM_ENABLE, FALSE, 0);
    Click(hb, 195, 8);
    EXPECT_TRUE(P().Of(WM_HSCROLL).empty());
}

// The scroll bars of ordinary windows: their state kept per window and
// bar, the page and position rules, the error answers.
TEST_F(Scrolls, WindowScrollBarState)
{
    HWND w = CreateWindowExW(0, u"PdTestParent", u"view", WS_POPUP | WS_VSCROLL, 0, 0, 100, 100, NULL, NULL, NULL,
                             NULL);
    ASSERT_NE(w, (HWND)NULL);
    SCROLLINFO si = {sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 20, 95, 0};
    EXPECT_EQ(SetScrollInfo(w, SB_VERT, &si, TRUE), 80);
    EXPECT_EQ(GetScrollPos(w, SB_VERT), 80);
    EXPECT_EQ(SetScrollPos(w, SB_VERT, 10, TRUE), 80);
    EXPECT_EQ(GetScrollPos(w, SB_VERT), 10);
    int lo = 0, hi = 0;
    EXPECT_TRUE(GetScrollRange(w, SB_VERT, &lo, &hi));
    EXPECT_EQ(hi, 99);
    EXPECT_TRUE(SetScrollRange(w, SB_HORZ, -10, 10, FALSE));
    EXPECT_TRUE(GetScrollRange(w, SB_HORZ, &lo, &hi));
    EXPECT_EQ(lo, -10);
    EXPECT_EQ(hi, 10);
    EXPECT_EQ(GetScrollPos(w, SB_HORZ), 0); // still within the range
    // The bars are apart.
    EXPECT_EQ(GetScrollPos(w, SB_VERT), 10);
    SCROLLINFO all = {sizeof all, SIF_ALL};
    EXPECT_TRUE(GetScrollInfo(w, SB_VERT, &all));
    EXPECT_EQ(all.nPage, 20u);
    EXPECT_EQ(all.nTrackPos, 10);

    EXPECT_TRUE(EnableScrollBar(w, SB_VERT, ESB_DISABLE_UP));
    EXPECT_FALSE(EnableScrollBar(w, SB_VERT, ESB_DISABLE_UP)); // no change
    EXPECT_TRUE(EnableScrollBar(w, SB_BOTH, ESB_ENABLE_BOTH));
    EXPECT_TRUE(ShowScrollBar(w, SB_BOTH, FALSE));

    // Bad arguments.
    SCROLLINFO bad = {5, SIF_POS};
    EXPECT_EQ(SetScrollInfo(w, SB_VERT, &bad, FALSE), 0);
    EXPECT_FALSE(GetScrollInfo(w, SB_VERT, &bad));
    EXPECT_FALSE(GetScrollInfo(w, SB_VERT, NULL));
    EXPECT_EQ(SetScrollInfo(w, 7, &si, FALSE), 0);
    EXPECT_FALSE(GetScrollRange(w, SB_VERT, NULL, &hi));
    EXPECT_FALSE(ShowScrollBar((HWND)(ULONG_PTR)0x7FFFFFF0, SB_VERT, TRUE));
    EXPECT_FALSE(SetScrollRange(w, SB_VERT, -0x7FFFFFFF, 0x7FFFFFFF, FALSE));
    // A window without scroll bars has no state to read.
    HWND plain = CreateWindowExW(0, u"PdTestParent", u"plain", WS_POPUP, 0, 0, 50, 50, NULL, NULL, NULL, NULL);
    SCROLLINFO none = {sizeof none, SIF_ALL};
    EXPECT_FALSE(GetScrollInfo(plain, SB_VERT, &none));
    DestroyWindow(plain);
    DestroyWindow(w);
}

} // namespace
