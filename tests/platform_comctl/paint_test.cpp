// The controls' classic look: a test dialog holding one of each, painted
// through WM_PRINTCLIENT and compared pixel by pixel with the reference
// picture kept beside this test (PD_UPDATE_REFERENCE=1 rewrites it).
#include "uifixture.h"

#include <gtest/gtest.h>
#include <pdplat/testapi_gdi.h>

#include <string>
#include <vector>

using namespace uifx;

namespace {

// Builds one of each control as a child of a recording parent, puts it in a fixed state by
// messages, and notes its rectangle in a list. The list is then painted in order onto one canvas,
// with the tooltip last, and the result is written to a PNG for the comparison. Later entries
// paint over earlier ones, so the order of the list is part of the picture.
const int kWidth = 360, kHeight = 240;

// The rectangle repeats the numbers given at creation, in canvas pixels; change both together or
// the control is painted in the wrong place or cut off.
struct Placed {
    HWND hwnd;
    int x, y, cx, cy;
};

void PaintAt(HDC dc, const Placed &p)
{
    int saved = SaveDC(dc);
    // The origin moves first because the clip below is in logical units: for the progress bar at
    // 10,175 sized 200 by 18, 0,0 to 200,18 then covers canvas pixels 10,175 to 210,193. RestoreDC
    // undoes both for the next control.
    SetViewportOrgEx(dc, p.x, p.y, NULL);
    IntersectClipRect(dc, 0, 0, p.cx, p.cy);
    SendMessageW(p.hwnd, WM_PRINTCLIENT, (WPARAM)dc, 0);
    RestoreDC(dc, saved);
}

TEST(Painting, TestDialogMatchesTheReferencePicture)
{
    RecordingParent parent;
    std::vector<Placed> placed;

    HWND lv = parent.Child(WC_LISTVIEWW, u"", LVS_REPORT | LVS_SHOWSELALWAYS, 10, 10, 200, 110, 1);
    SendMessageW(lv, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_CHECKBOXES | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    const char16_t *cols[] = {u"Name", u"Value"};
    for (int c = 0; c < 2; c++) {
        LVCOLUMNW col = {};
        col.mask = LVCF_TEXT | LVCF_WIDTH;
        col.pszText = (LPWSTR)cols[c];
        col.cx = c == 0 ? 110 : 80;
        SendMessageW(lv, LVM_INSERTCOLUMNW, c, (LPARAM)&col);
    }
    const char16_t *names[] = {u"Copies", u"Collate", u"Duplex", u"Staple"};
    const char16_t *values[] = {u"2", u"On", u"Long edge", u"Off"};
    for (int i = 0; i < 4; i++) {
        LVITEMW it = {};
        it.mask = LVIF_TEXT;
        it.iItem = i;
        it.pszText = (LPWSTR)names[i];
        SendMessageW(lv, LVM_INSERTITEMW, 0, (LPARAM)&it);
        // The same structure is reused for the second column; the row now travels in wParam.
        it.iSubItem = 1;
        it.pszText = (LPWSTR)values[i];
        SendMessageW(lv, LVM_SETITEMTEXTW, i, (LPARAM)&it);
    }
    LVITEMW st = {};
    st.state = st.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(lv, LVM_SETITEMSTATE, 1, (LPARAM)&st);
    // State image 2 is the ticked box, so row 0 shows a check while row 1 carries the selection
    // and focus.
    st.state = INDEXTOSTATEIMAGEMASK(2);
    st.stateMask = LVIS_STATEIMAGEMASK;
    SendMessageW(lv, LVM_SETITEMSTATE, 0, (LPARAM)&st);
    SendMessageW(lv, WM_SETFOCUS, 0, 0);
    placed.push_back({lv, 10, 10, 200, 110});
    HWND header = (HWND)SendMessageW(lv, LVM_GETHEADER, 0, 0);
    RECT hr = {};
    SendMessageW(header, HDM_GETITEMRECT, 0, (LPARAM)&hr);
    // The header is a window of its own, so it needs its own entry, after the list view whose top
    // strip it covers. Its height comes from the first column's rectangle.
    placed.push_back({header, 10, 10, 200, hr.bottom});

    // Its left edge, 290, meets the right edge of the white field filled in later, and both are 22
    // high.
    HWND ud = parent.Child(UPDOWN_CLASSW, u"", 0, 290, 10, 16, 22, 2);
    placed.push_back({ud, 290, 10, 16, 22});
    HWND ud2 = parent.Child(UPDOWN_CLASSW, u"", UDS_HORZ, 230, 40, 32, 16, 3);
    placed.push_back({ud2, 230, 40, 32, 16});

    HWND tb = parent.Child(TRACKBAR_CLASSW, u"", TBS_AUTOTICKS, 10, 130, 200, 32, 4);
    // No range is set, so the default 0 to 100 applies: a tick every 10, thumb at 30.
    SendMessageW(tb, TBM_SETTICFREQ, 10, 0);
    SendMessageW(tb, TBM_SETPOS, TRUE, 30);
    placed.push_back({tb, 10, 130, 200, 32});
    HWND tbv = parent.Child(TRACKBAR_CLASSW, u"", TBS_VERT | TBS_AUTOTICKS | TBS_BOTH, 320, 60, 32, 120, 5);
    SendMessageW(tbv, TBM_SETTICFREQ, 20, 0);
    SendMessageW(tbv, TBM_SETPOS, TRUE, 70);
    placed.push_back({tbv, 320, 60, 32, 120});

    HWND pb = parent.Child(PROGRESS_CLASSW, u"", 0, 10, 175, 200, 18, 6);
    SendMessageW(pb, PBM_SETPOS, 60, 0);
    placed.push_back({pb, 10, 175, 200, 18});
    HWND pbs = parent.Child(PROGRESS_CLASSW, u"", PBS_SMOOTH, 10, 200, 200, 18, 7);
    SendMessageW(pbs, PBM_SETPOS, 35, 0);
    SendMessageW(pbs, PBM_SETBARCOLOR, 0, RGB(0, 160, 0));
    placed.push_back({pbs, 10, 200, 200, 18});

    HWND tip = CreateWindowExW(0, TOOLTIPS_CLASSW, u"", WS_POPUP, 0, 0, 0, 0, parent.hwnd(), NULL, NULL, NULL);
    SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, 110);
    TOOLINFOW ti = {};
    ti.cbSize = sizeof ti;
    // A tracked tip appears on TTM_TRACKACTIVATE instead of waiting for the mouse to hover.
    ti.uFlags = TTF_TRACK | TTF_ABSOLUTE;
    ti.hwnd = parent.hwnd();
    ti.uId = 1;
    ti.lpszText = (LPWSTR)u"Prints both sides of each sheet";
    SendMessageW(tip, TTM_ADDTOOLW, 0, (LPARAM)&ti);
    SendMessageW(tip, TTM_TRACKACTIVATE, TRUE, (LPARAM)&ti);
    // With a null lParam the answer only tells whether a tool is current, which proves the tip is
    // active before it is painted.
    ASSERT_TRUE(SendMessageW(tip, TTM_GETCURRENTTOOLW, 0, 0));

    Canvas canvas(kWidth, kHeight, GetSysColor(COLOR_BTNFACE));
    HDC dc = canvas.dc();
    // the up-down's buddy: a plain white field
    canvas.Fill(RECT{230, 10, 290, 32}, RGB(255, 255, 255));
    for (const Placed &p : placed)
        PaintAt(dc, p);
    // the tip over the dialog; it draws its own frame at the size it chose
    PaintAt(dc, Placed{tip, 225, 185, 130, 50});

    std::string out = ::testing::TempDir() + "comctl_controls.png";
    ASSERT_TRUE(PdGdiWritePng(dc, out.c_str()));
    std::string ref = std::string(PD_SOURCE_DIR) + "/tests/platform_comctl/reference/controls.png";
    EXPECT_TRUE(MatchesReference(out, ref));

    DestroyWindow(tip);
}

} // namespace
