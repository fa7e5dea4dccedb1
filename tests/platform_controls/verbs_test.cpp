// The person-level test verbs (pdplat/testapi_controls.h): each picks or
// toggles through real clicks, so the parent hears what a user's choice
// gives.
#include "uifixture.h"

#include <pdplat/testapi_controls.h>

namespace {

using namespace uifx;

// Checks three groups of test verbs against real combo box, list box and button controls. The
// controls get distinct ids, and the test compares both the state a verb leaves and the exact
// notification codes recorded for that id. Out-of-range, unmatched and disabled targets must make
// a verb return FALSE.
class Verbs : public ControlTest {};

TEST_F(Verbs, PickAndToggleThroughClicks)
{
    HWND combo = Make(u"ComboBox", NULL, CBS_DROPDOWNLIST | WS_VSCROLL, 10, 10, 150, 120, 150);
    for (int i = 0; i < 40; i++) {
        char16_t s[] = u"Size 00";
        s[5] = (char16_t)(u'0' + i / 10);
        s[6] = (char16_t)(u'0' + i % 10);
        SendMessageW(combo, CB_ADDSTRING, 0, (LPARAM)s);
    }
    P().Clear();
    // An item far down the list: scrolled into view, then clicked.
    EXPECT_TRUE(PdTestPickComboText(combo, u"size 33"));
    // The item was added as "Size 33", so the text match ignores case.
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 33);
    EXPECT_EQ(P().Codes(150), (std::vector<UINT>{CBN_SETFOCUS, CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}));
    EXPECT_TRUE(PdTestPickComboIndex(combo, 0));
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 0);
    // Forty items give indices 0 to 39, so 40 is the first one past the end.
    EXPECT_FALSE(PdTestPickComboIndex(combo, 40));
    EXPECT_FALSE(PdTestPickComboText(combo, u"none"));

    HWND list = Make(u"ListBox", NULL, LBS_NOTIFY | WS_VSCROLL, 200, 10, 120, 80, 151);
    for (int i = 0; i < 20; i++) {
        char16_t s[] = u"Row 00";
        s[4] = (char16_t)(u'0' + i / 10);
        s[5] = (char16_t)(u'0' + i % 10);
        SendMessageW(list, LB_ADDSTRING, 0, (LPARAM)s);
    }
    P().Clear();
    EXPECT_TRUE(PdTestPickListIndex(list, 17));
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 17);
    EXPECT_EQ(P().Codes(151), (std::vector<UINT>{LBN_SETFOCUS, LBN_SELCHANGE}));

    HWND box = Make(u"Button", u"&Duplex", BS_AUTOCHECKBOX, 10, 150, 100, 16, 152);
    // 99 is neither check state, so a verb that left the output unwritten would be noticed.
    UINT check = 99;
    EXPECT_TRUE(PdTestToggleCheck(box, &check));
    EXPECT_EQ(check, (UINT)BST_CHECKED);
    EXPECT_TRUE(PdTestToggleCheck(box, &check));
    EXPECT_EQ(check, (UINT)BST_UNCHECKED);
    // A disabled button takes no clicks.
    EnableWindow(box, FALSE);
    EXPECT_FALSE(PdTestToggleCheck(box, &check));
}

} // namespace
