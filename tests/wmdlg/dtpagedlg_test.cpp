// The Date / Time / Page Edit dialog opened from a page: the layout chosen
// by the feature set, the start fields, OK's checks (hidden colour lists and
// the start fields of a switched-off stamp hold nothing up), "Date Edit"
// and Default.
#include "wmdlg_host.h"
#include "stampdlg/dtpagedlg.h"
#include "stampdlg/dtfmtdlg.h"
#include "feature/featureset.h"
#include "../platform_common/uifixture.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

class DateTimePage : public MarkDialogTest {
protected:
    void SetUp() override
    {
        MarkDialogTest::SetUp();
        g_open = OpenDateTimePageDlg;
        saved_ = PdModule()->Model.pFeatureSet->caps.nDateTimePage_DlgType;
    }
    void TearDown() override
    {
        PdModule()->Model.pFeatureSet->caps.nDateTimePage_DlgType = saved_;
        MarkDialogTest::TearDown();
    }
    static void SetType(LONG t) { PdModule()->Model.pFeatureSet->caps.nDateTimePage_DlgType = t; }
    DATETIMEPAGENO &Dtp() { return Oem()->DateTimePageNo; }
    LONG saved_ = 0;
};

TEST(DateTimePageLayout, TypeOneIsTheFullTemplate)
{
    EXPECT_EQ(DateTimePageTemplate(1), 2055);
    for (LONG t : {0L, 2L, 3L, 255L, -1L})
        EXPECT_EQ(DateTimePageTemplate(t), 191) << t;
}

TEST_F(DateTimePage, FullLayoutStartFieldsHiddenColoursAndDateEdit)
{
    NewSheet();
    SetType(1);
    Dtp().bDateTime = 1;
    Dtp().bPageNo = 1;
    Dtp().nDT_Color = 0; // no row: the hidden list has no selection
    Dtp().nPN_PrintNumColor = 0;
    Dtp().nDT_Position = 5;
    Dtp().nPN_StartPage = 3;
    Oem()->DPE_DateTime.wDateFormat = 0;
    INT_PTR r = RunDialog([&](HWND h) {
        ASSERT_NE(GetDlgItem(h, IDC_DPE_DATETIMESAMPLE), nullptr) << "template 2055";
        for (int id : {IDC_DPE_DATETIMECOLORLIST, IDC_DPE_PAGENUMCOLORLIST})
            EXPECT_FALSE(IsWindowVisible(GetDlgItem(h, id)));
        EXPECT_EQ(SendDlgItemMessageW(h, IDC_START_PAGE, EM_GETLIMITTEXT, 0, 0), 5);
        EXPECT_EQ(Text(h, IDC_START_PAGE), u"3");
        EXPECT_EQ(ComboIndexOfValue(h, IDC_DPE_DATETIMEPOSITIONLIST, 5),
                  (int)SendDlgItemMessageW(h, IDC_DPE_DATETIMEPOSITIONLIST, CB_GETCURSEL, 0, 0));
        // Letters go as they are typed.
        Retype(h, IDC_START_PAGE, u"12a3");
        EXPECT_EQ(Text(h, IDC_START_PAGE), u"123");
        EXPECT_EQ(Dtp().nPN_StartPage, 123);
        // "Date Edit" changes the format and the sample line follows.
        std::u16string before = Text(h, IDC_DPE_DATETIMESAMPLE);
        EXPECT_FALSE(before.empty());
        PdTestOnNextDialog(
            [](HWND d, void *) {
                Pick(d, IDC_DATE_FORMAT, 4);
                Press(d, IDOK);
            },
            nullptr);
        Press(h, IDC_DPE_DATETIMEEDIT);
        EXPECT_NE(Text(h, IDC_DPE_DATETIMESAMPLE), before);
        // The cover list follows its box.
        EXPECT_EQ(On(h, IDC_PAGE_NUMBER_PRINT_PAGE), IsDlgButtonChecked(h, IDC_DPE_PAGENUMPRINTCOVER) == BST_CHECKED);
        // Switching the date off disables its lists.
        Press(h, IDC_DPE_DATETIME);
        EXPECT_EQ(Dtp().bDateTime, 0);
        EXPECT_FALSE(On(h, IDC_DPE_DATETIMEPAGETOPRINT));
        EXPECT_FALSE(On(h, IDC_DPE_DATETIMEPOSITIONLIST));
        EXPECT_TRUE(PdTestCaptureWindow(h, WMDLG_PICTURE_DIR "/dlg2055.png"));
        Press(h, IDOK);
    });
    EXPECT_EQ(r, IDOK) << "hidden colour lists hold nothing up";
    EXPECT_EQ(Dtp().nPN_StartPage, 123);
    EXPECT_EQ(Dtp().bDateTime, 0);
    EXPECT_EQ(Dtp().nDT_Position, 5);
    EXPECT_EQ(Oem()->DPE_DateTime.wDateFormat, 4);
}

// The pure red pixels of a captured control: how many, and the top-left
// corner of their box.
struct RedMark {
    int count = 0, left = 1 << 20, top = 1 << 20;
};
RedMark RedIn(const std::string &png, HWND dlg, HWND ctl)
{
    // The capture holds the whole window, its caption included.
    RECT r = {}, win = {};
    GetWindowRect(ctl, &r);
    GetWindowRect(dlg, &win);
    r.left -= win.left;
    r.right -= win.left;
    r.top -= win.top;
    r.bottom -= win.top;
    RedMark m;
    const uifx::PngImage pic(png);
    for (int y = r.top; y < r.bottom; y++)
        for (int x = r.left; x < r.right; x++)
            if (pic.At(x, y) == RGB(255, 0, 0)) {
                m.count++;
                m.left = std::min(m.left, x - (int)r.left);
                m.top = std::min(m.top, y - (int)r.top);
            }
    return m;
}

// The position lists show, before each name, the sheet with a red mark
// where the stamp goes (row 2 x id - 2 of the position strip: a 3 x 3 grid
// of places, left to right and top to bottom, 3 and 9 pixels apart).
TEST_F(DateTimePage, PositionListsShowWhereTheStampGoes)
{
    NewSheet();
    SetType(1);
    Dtp().bDateTime = 1;
    Dtp().bPageNo = 1;
    INT_PTR r = RunDialog([&](HWND h) {
        for (int list : {IDC_DPE_DATETIMEPOSITIONLIST, IDC_DPE_PAGENUMPOSITIONLIST}) {
            HWND combo = GetDlgItem(h, list);
            ASSERT_TRUE(combo && IsWindowVisible(combo)) << list;
            const int n = (int)SendMessageW(combo, CB_GETCOUNT, 0, 0);
            ASSERT_GE(n, 2) << list;
            std::vector<std::pair<LONG, RedMark>> seen;
            for (int i : {0, n - 1}) {
                LONG id;
                memcpy(&id, (const BYTE *)SendMessageW(combo, CB_GETITEMDATA, i, 0) + offsetof(OPTIONITEM, nId),
                       sizeof id);
                Pick(h, list, id);
                const std::string png =
                    std::string(WMDLG_PICTURE_DIR) + "/dlg2055_pos" + std::to_string(list) + "_" + std::to_string(id) + ".png";
                ASSERT_TRUE(PdTestCaptureWindow(h, png.c_str()));
                seen.push_back({id, RedIn(png, h, combo)});
            }
            for (auto &[id, m] : seen)
                EXPECT_EQ(m.count, 24) << "one 6 x 4 mark, list " << list << " id " << id;
            // The place of an id: column (id - 1) % 3, row (id - 1) / 3.
            auto place = [](LONG id) { return std::make_pair(3 * ((id - 1) % 3), 9 * ((id - 1) / 3)); };
            const auto a = place(seen[0].first), b = place(seen[1].first);
            EXPECT_EQ(seen[1].second.left - seen[0].second.left, b.first - a.first) << list;
            EXPECT_EQ(seen[1].second.top - seen[0].second.top, b.second - a.second) << list;
        }
        Press(h, IDCANCEL);
    });
    EXPECT_EQ(r, IDCANCEL);
}

TEST_F(DateTimePage, ShortLayoutOkChecksDefaultAndCancel)
{
    NewSheet();
    SetType(2);
    Dtp().bPageNo = 0;
    Dtp().nPN_StartPage = 7;
    Oem()->DPE_DateTime.wDateFormat = 4;
    INT_PTR r = RunDialog([&](HWND h) {
        EXPECT_EQ(GetDlgItem(h, IDC_DPE_DATETIMESAMPLE), nullptr) << "template 191";
        EXPECT_FALSE(On(h, IDC_START_PAGE));
        EXPECT_TRUE(PdTestCaptureWindow(h, WMDLG_PICTURE_DIR "/dlg191.png"));
        Press(h, IDC_DPE_PAGENUMBER);
        EXPECT_TRUE(On(h, IDC_START_PAGE));
        // An empty start field with numbering on: OK stays on it.
        Retype(h, IDC_START_PAGE, u"");
        PdTestKey(VK_DELETE, 0);
        PdTestPump();
        ASSERT_EQ(Text(h, IDC_START_PAGE), u"");
        Press(h, IDOK);
        EXPECT_TRUE(IsWindow(h));
        EXPECT_EQ(GetFocus(), GetDlgItem(h, IDC_START_PAGE));
        // Numbering off again: the empty field no longer holds OK.
        Press(h, IDC_DPE_PAGENUMBER);
        Press(h, IDOK);
    });
    EXPECT_EQ(r, IDOK);
    EXPECT_EQ(Dtp().bPageNo, 0);
    EXPECT_EQ(Dtp().nPN_StartPage, 7);

    // Default brings back the stamps but not the date format; Cancel all.
    Dtp().nPN_StartNum = 444;
    OEMDEV before = *Oem();
    const DATETIMEPAGENO def = GetDefaultOEMDev(&sheet_->ctx)->DateTimePageNo;
    r = RunDialog([&](HWND h) {
        Press(h, IDC_DEFAULT);
        EXPECT_EQ(Dtp().nPN_StartNum, def.nPN_StartNum);
        EXPECT_EQ(Oem()->DPE_DateTime.wDateFormat, 4);
        Press(h, IDCANCEL);
    });
    EXPECT_EQ(r, IDCANCEL);
    EXPECT_EQ(memcmp(Oem(), &before, sizeof before), 0);
}

} // namespace

namespace dtpagedlg_test {

INT_PTR OpenFormatForStamps(HWND h, PAGECTX *pCtx)
{
    return OpenDateTimeFormatDlg(h, pCtx, DTFORMAT_TARGET_DATEPAGE);
}

// The Date/Time format dialog's table: the date and time rows in their
// order with their option ids and the description's texts, and the sample
// line each choice makes, with and without the time.
TEST_F(DateTimePage, TheFormatTableAndItsSampleLine)
{
    NewSheet();
    g_open = OpenFormatForStamps;
    Oem()->DPE_DateTime.wDateFormat = 0;
    Oem()->DPE_DateTime.bTimeFormat = 0;
    Oem()->DPE_DateTime.wTimeFormat = 1;
    struct Row {
        LONG id;
        const char16_t *text;
    };
    static const Row dates[] = {{0, u"YY/MM/DD"}, {3, u"DD MMM YYYY"}, {1, u"MMM DD, YYYY"}, {4, u"DD/MM/YY"},
                                {2, u"MM/DD/YY"}};
    static const Row times[] = {{1, u"H:MM"}, {2, u"HH:MM"}};
    INT_PTR r = RunDialog([](HWND h) {
        auto items = [h](int id) {
            std::vector<std::pair<LONG, std::u16string>> out;
            int n = (int)SendDlgItemMessageW(h, id, CB_GETCOUNT, 0, 0);
            for (int i = 0; i < n; i++) {
                WCHAR t[64] = {};
                SendDlgItemMessageW(h, id, CB_GETLBTEXT, i, (LPARAM)t);
                LRESULT d = SendDlgItemMessageW(h, id, CB_GETITEMDATA, i, 0);
                LONG v;
                memcpy(&v, (const BYTE *)d + offsetof(OPTIONITEM, nId), sizeof v);
                out.push_back({v, t});
            }
            return out;
        };
        auto dateItems = items(2085), timeItems = items(2087);
        ASSERT_EQ(dateItems.size(), 5u);
        ASSERT_EQ(timeItems.size(), 2u);
        for (int i = 0; i < 5; i++)
            EXPECT_EQ(dateItems[i], std::make_pair(dates[i].id, std::u16string(dates[i].text))) << i;
        for (int i = 0; i < 2; i++)
            EXPECT_EQ(timeItems[i], std::make_pair(times[i].id, std::u16string(times[i].text))) << i;
        EXPECT_FALSE(On(h, IDC_PRINT_THE_TIME_COMBO)) << "the time list waits for its box";
        for (const Row &d : dates) {
            Pick(h, IDC_DATE_FORMAT, d.id);
            EXPECT_EQ(Text(h, IDC_SAMPLE_LINE), d.text);
        }
        Press(h, IDC_PRINT_THE_TIME);
        Pick(h, IDC_PRINT_THE_TIME_COMBO, 2);
        Pick(h, IDC_DATE_FORMAT, 3);
        EXPECT_EQ(Text(h, IDC_SAMPLE_LINE), u"DD MMM YYYY HH:MM");
        Press(h, IDOK);
    });
    EXPECT_EQ(r, IDOK);
    EXPECT_EQ(Oem()->DPE_DateTime.wDateFormat, 3);
    EXPECT_EQ(Oem()->DPE_DateTime.bTimeFormat, 1);
    EXPECT_EQ(Oem()->DPE_DateTime.wTimeFormat, 2);
}

} // namespace dtpagedlg_test
