// The common controls' records keep the system's 64-bit layouts: programs
// and the driver exchange them with the controls as raw memory.
#include <windows.h>
#include <commctrl.h>

#include <cstddef>
#include <gtest/gtest.h>

namespace {

// Offsets are checked beside sizes because two swapped fields, or padding in another place, can
// leave the total unchanged. NMHDR takes 24 bytes here (8 + 8 + 4 and 4 of padding), so NMUPDOWN
// has iPos at 24, iDelta at 28 and ends at 32. NMLVKEYDOWN is packed: a WORD at 24 puts flags at
// 26 and the end at 30, where natural alignment would move flags to 28.
TEST(Layouts, RecordSizesAndFieldOffsets)
{
    // The got column is worked out from the headers at compile time and the want column is fixed
    // by hand, so a change to a header shows up as a mismatch.
    struct Case {
        const char *what;
        size_t got, want;
    } cases[] = {
        {"NMCUSTOMDRAW", sizeof(NMCUSTOMDRAW), 80},
        {"NMCUSTOMDRAW.hdc", offsetof(NMCUSTOMDRAW, hdc), 32},
        {"NMCUSTOMDRAW.dwItemSpec", offsetof(NMCUSTOMDRAW, dwItemSpec), 56},
        {"NMLVCUSTOMDRAW", sizeof(NMLVCUSTOMDRAW), 136},
        {"NMLVCUSTOMDRAW.clrText", offsetof(NMLVCUSTOMDRAW, clrText), 80},
        {"LVITEMW", sizeof(LVITEMW), 88},
        {"LVITEMW.pszText", offsetof(LVITEMW, pszText), 24},
        {"LVITEMW.lParam", offsetof(LVITEMW, lParam), 40},
        {"LVITEMW.iIndent", offsetof(LVITEMW, iIndent), 48},
        {"LVCOLUMNW", sizeof(LVCOLUMNW), 56},
        {"LVCOLUMNW.pszText", offsetof(LVCOLUMNW, pszText), 16},
        {"NMLISTVIEW", sizeof(NMLISTVIEW), 64},
        {"NMLISTVIEW.iItem", offsetof(NMLISTVIEW, iItem), 24},
        {"NMLISTVIEW.ptAction", offsetof(NMLISTVIEW, ptAction), 44},
        {"NMLISTVIEW.lParam", offsetof(NMLISTVIEW, lParam), 56},
        {"NMITEMACTIVATE", sizeof(NMITEMACTIVATE), 72},
        {"NMITEMACTIVATE.uKeyFlags", offsetof(NMITEMACTIVATE, uKeyFlags), 64},
        {"NMLVKEYDOWN", sizeof(NMLVKEYDOWN), 30},
        {"NMLVKEYDOWN.flags", offsetof(NMLVKEYDOWN, flags), 26},
        {"NMLVDISPINFOW.item", offsetof(NMLVDISPINFOW, item), 24},
        {"LVHITTESTINFO", sizeof(LVHITTESTINFO), 24},
        {"LVFINDINFOW", sizeof(LVFINDINFOW), 40},
        {"HDITEMW", sizeof(HDITEMW), 72},
        {"HDITEMW.lParam", offsetof(HDITEMW, lParam), 32},
        {"HDITEMW.state", offsetof(HDITEMW, state), 64},
        {"HDLAYOUT", sizeof(HDLAYOUT), 16},
        {"HDHITTESTINFO", sizeof(HDHITTESTINFO), 16},
        {"NMHEADERW", sizeof(NMHEADERW), 40},
        {"NMHEADERW.pitem", offsetof(NMHEADERW, pitem), 32},
        {"NMUPDOWN", sizeof(NMUPDOWN), 32},
        {"NMUPDOWN.iDelta", offsetof(NMUPDOWN, iDelta), 28},
        {"UDACCEL", sizeof(UDACCEL), 8},
        {"PBRANGE", sizeof(PBRANGE), 8},
        {"TOOLINFOW", sizeof(TOOLINFOW), 72},
        {"TOOLINFOW.rect", offsetof(TOOLINFOW, rect), 24},
        {"TOOLINFOW.lpszText", offsetof(TOOLINFOW, lpszText), 48},
        {"NMTTDISPINFOW", sizeof(NMTTDISPINFOW), 216},
        {"NMTTDISPINFOW.szText", offsetof(NMTTDISPINFOW, szText), 32},
        {"NMTTDISPINFOW.hinst", offsetof(NMTTDISPINFOW, hinst), 192},
        {"NMTTDISPINFOW.lParam", offsetof(NMTTDISPINFOW, lParam), 208},
        {"IMAGEINFO", sizeof(IMAGEINFO), 40},
    };
    // EXPECT lets the loop go on after a failure, so one run names each record or field that is
    // off.
    for (const Case &c : cases)
        EXPECT_EQ(c.got, c.want) << c.what;
}

// The notification codes are unsigned constants built from negative numbers. The cast to int
// restores the sign before widening; without it NM_CLICK would widen to 4294967294 instead of -2.
// Messages count up from a base for their control: LVM_INSERTITEMW is 0x1000 + 77 = 0x104D, and
// UDM_GETPOS32 is 0x400 + 114 = 0x472.
TEST(Layouts, NotificationCodesAndMessages)
{
    // A signed 64-bit value holds both the negative codes and the positive message numbers
    // unchanged.
    struct Case {
        const char *what;
        long long got, want;
    } cases[] = {
        {"NM_CLICK", (int)NM_CLICK, -2},           {"NM_CUSTOMDRAW", (int)NM_CUSTOMDRAW, -12},
        {"LVN_ITEMCHANGING", (int)LVN_ITEMCHANGING, -100}, {"LVN_KEYDOWN", (int)LVN_KEYDOWN, -155},
        {"LVN_GETDISPINFOW", (int)LVN_GETDISPINFOW, -177}, {"HDN_ITEMCLICKW", (int)HDN_ITEMCLICKW, -322},
        {"HDN_TRACKW", (int)HDN_TRACKW, -328},     {"TTN_GETDISPINFOW", (int)TTN_GETDISPINFOW, -530},
        {"TTN_SHOW", (int)TTN_SHOW, -521},         {"UDN_DELTAPOS", (int)UDN_DELTAPOS, -722},
        {"LVM_INSERTITEMW", LVM_INSERTITEMW, 0x104D}, {"LVM_GETITEMTEXTW", LVM_GETITEMTEXTW, 0x1073},
        {"HDM_GETBITMAPMARGIN", HDM_GETBITMAPMARGIN, 0x1215}, {"UDM_GETPOS32", UDM_GETPOS32, 0x472},
        {"TBM_SETTICFREQ", TBM_SETTICFREQ, 0x414}, {"PBM_SETBARCOLOR", PBM_SETBARCOLOR, 0x409},
        {"TTM_ADDTOOLW", TTM_ADDTOOLW, 0x432},     {"TTM_SETTITLEW", TTM_SETTITLEW, 0x421},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.got, c.want) << c.what;
}

} // namespace
