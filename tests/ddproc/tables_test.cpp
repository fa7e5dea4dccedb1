// PDDEVDEP's tables from a description: the colour lists with their ids,
// capacities and short forms, the column headings the paper-source texts
// rename, the destination lists, and the routing of the device hook.
#include <gtest/gtest.h>

#include "ddtables.h"
#include "ddstart.h"
#include "zpdbuild.h"
#include "iface/pddevdep_iface.h"

#include <string>

namespace {

std::string Key(const OPTROW144 &r) { return std::string(r.szKeyword); }
std::u16string Name(const OPTROW144 &r) { return std::u16string(r.szName); }

class DDTablesTest : public ::testing::Test {
protected:
    void Load(const ZpdBuilder &b)
    {
        bytes_ = b.Build();
        ZpdAttachBuffer(&file_, bytes_.data(), (DWORD)bytes_.size());
        InitDDTables(&t_);
        ReadDDColourLists(&file_, &t_);
        ReadDDMediaHeads(&file_, &t_);
        ReadDDDestinationList(&file_, &t_, 1);
        ReadDDDestinationList(&file_, &t_, 2);
        ReadDDDestinationList(&file_, &t_, 4);
    }
    std::vector<BYTE> bytes_;
    ZPDFILE file_ = {};
    DDTABLES t_;
};

TEST_F(DDTablesTest, ProfileListsTakeTheirIdsFromTheKeyTables)
{
    ZpdBuilder b;
    b.Entries("Text_RGBProf", {{"Text_DeviceRGB", u"Device RGB"}, {"text_srgb", u"sRGB"}, {"Text_sRGBx", u"Other"}});
    b.Entries("Img_RGBProf", {{"Img_AdobeRGB1998", u"Adobe"}});
    b.Entries("Graph_Halftone", {{"Graph_HalftoneText", u"Text"}, {"Graph_HalftoneImage", u"Image"}, {"Graph_Smooth", u"S"}});
    b.Entries("Text_Halftone", {{"Graph_HalftoneText", u"Text"}, {"Text_Detail", u"D"}});
    b.Entries("SimulationProf", {{"Simu_None", u"None"}, {"Simu_SWOP", u"SWOP"}});
    Load(b);
    const OPTROW144 *text = t_.Colour[DDCOLOR_TEXT_RGBPROF];
    ASSERT_EQ(Key(text[0]), "Text_DeviceRGB");
    EXPECT_EQ(text[0].nId, 0);
    EXPECT_EQ(text[1].nId, 1);  // another letter case still names sRGB
    EXPECT_EQ(text[2].nId, 0);  // a key that only begins with one names none
    EXPECT_EQ(Name(text[2]), u"Other");
    EXPECT_EQ(text[0].cbSize, 144u);
    EXPECT_EQ(text[0].wMarker, 0x7F03);
    EXPECT_EQ(text[0].nUnavailable, 0);
    EXPECT_EQ(Key(text[3]), "");
    // The short list holds the first two entries and an empty third row.
    const OPTROW144 *shortText = t_.Short[DDSHORT_TEXT];
    EXPECT_EQ(Key(shortText[0]), "Text_DeviceRGB");
    EXPECT_EQ(Key(shortText[1]), "text_srgb");
    EXPECT_EQ(Key(shortText[2]), "");
    EXPECT_EQ(t_.Colour[DDCOLOR_IMG_RGBPROF][0].nId, 128);
    // Halftone: rows 3 and 4 have only a graphics key.
    EXPECT_EQ(t_.Colour[DDCOLOR_GRAPH_HALFTONE][0].nId, 3);
    EXPECT_EQ(t_.Colour[DDCOLOR_GRAPH_HALFTONE][1].nId, 4);
    EXPECT_EQ(t_.Colour[DDCOLOR_GRAPH_HALFTONE][2].nId, 2);
    EXPECT_EQ(t_.Colour[DDCOLOR_TEXT_HALFTONE][0].nId, 0);
    EXPECT_EQ(t_.Colour[DDCOLOR_TEXT_HALFTONE][1].nId, 1);
    // Lists without a key table number their rows.
    EXPECT_EQ(t_.Colour[DDCOLOR_SIMULATION][1].nId, 1);
    // A list whose section is missing stays empty.
    EXPECT_EQ(Key(t_.Colour[DDCOLOR_RGBPROF][0]), "");
}

TEST_F(DDTablesTest, ASectionLongerThanItsListIsCutAtTheCapacity)
{
    std::vector<ZpdBuilder::Entry> many;
    for (int i = 0; i < 30; i++)
        many.push_back({"Simu_" + std::to_string(i), u"x"});
    ZpdBuilder b;
    b.Entries("SimulationProf", many);
    b.Entries("DestinationProf", many);
    Load(b);
    for (int l : {DDCOLOR_SIMULATION, DDCOLOR_DESTINATION}) {
        SCOPED_TRACE(DDColourSection(l));
        int cap = DDColourCapacity(l);
        EXPECT_EQ(Key(t_.Colour[l][cap - 1]), "Simu_" + std::to_string(cap - 1));
        EXPECT_EQ(Key(t_.Colour[l][cap]), "");  // the list still ends
    }
    EXPECT_EQ(DDColourCapacity(DDCOLOR_SIMULATION), 7);
    EXPECT_EQ(DDColourCapacity(DDCOLOR_GRAPH_HALFTONE), 6);
}

TEST_F(DDTablesTest, PaperSourceTextsRenameTheColumnHeadings)
{
    ZpdBuilder b;
    b.Entries("Dlg_PaperSourceTraySetting", {{"MediaTypeList_Weight", u"Paper Weight"},
                                             {"MediaTypeList_size", u"Paper Size"},
                                             {"MediaTypeListSetting", u"Set..."}});
    Load(b);
    EXPECT_EQ(std::u16string(t_.MediaHead[4].szText), u"Paper Weight");
    // The text rows match keys without regard to case, the headings only
    // exactly: "MediaTypeList_size" fills the row of "MediaTypeList_Size",
    // whose key then renames its heading.
    EXPECT_EQ(std::u16string(t_.MediaHead[1].szText), u"Paper Size");
    EXPECT_EQ(std::u16string(t_.MediaHead[0].szText), u"Tray");
    EXPECT_EQ(std::u16string(t_.MediaHead[6].szText), u"Hole");
    EXPECT_EQ(std::string(t_.MediaHead[7].szKey), "");
}

TEST_F(DDTablesTest, HeadingsAreRenamedOnlyByTextRowsOfTheirExactKey)
{
    DDTABLES t;
    InitDDTables(&t);
    // A text row whose key differs from the heading's in case renames
    // nothing.
    DDCTRLTEXT *rows = t.CtrlText[DDCTRL_PAPERSOURCETRAY];
    int i = 0;
    while (std::string(rows[i].szKey) != "MediaTypeList_Weight")
        i++;
    strcpy(rows[i].szKey, "MediaTypeList_weight");
    std::vector<BYTE> bytes;
    ZpdBuilder b;
    b.Entries("Dlg_PaperSourceTraySetting", {{"MediaTypeList_weight", u"Basis"}});
    bytes = b.Build();
    ZPDFILE f = {};
    ZpdAttachBuffer(&f, bytes.data(), (DWORD)bytes.size());
    ReadDDMediaHeads(&f, &t);
    EXPECT_EQ(std::u16string(rows[i].szText), u"Basis");
    EXPECT_EQ(std::u16string(t.MediaHead[4].szText), u"Weight");
}

TEST_F(DDTablesTest, DestinationListsKeepTheirBuiltInRows)
{
    ZpdBuilder b;
    b.Entries("Text_Destination", {{"Text_DestAuto", u"Auto (Text)"}, {"Text_Other", u"Other"}});
    b.Entries("Img_Destination", {{"Img_Unknown", u"?"}});
    Load(b);
    EXPECT_EQ(Name(t_.Dest[0][0]), u"Auto (Text)");
    EXPECT_EQ(Key(t_.Dest[0][1]), "");
    EXPECT_EQ(Key(t_.Dest[1][0]), "");  // rebuilt without a known row
    EXPECT_EQ(Name(t_.Dest[2][0]), u"Auto");  // no section: the built-in row
}

TEST(DDProcRoute, TemplatesReachTheirDialogs)
{
    EXPECT_EQ(DDProcRouteOf(122, NULL, WM_INITDIALOG, 0, 1), DDROUTE_COLOR_122);
    EXPECT_EQ(DDProcRouteOf(2530, NULL, WM_COMMAND, 0, 1), DDROUTE_COLOR_2530);
    EXPECT_EQ(DDProcRouteOf(123, NULL, WM_INITDIALOG, 0, 3), DDROUTE_COLORSETTING_1);
    EXPECT_EQ(DDProcRouteOf(123, NULL, WM_INITDIALOG, 0, 1), DDROUTE_COLORSETTING_2);
    EXPECT_EQ(DDProcRouteOf(155, NULL, WM_COMMAND, 1847, 1), DDROUTE_NONE);
    EXPECT_EQ(DDProcRouteOf(156, NULL, WM_COMMAND, 1847, 1), DDROUTE_NONE);  // no window, no context

    // Button IDC_MEDIA_TYPE_SETTING on a page whose context is set: only BN_CLICKED.
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"DDProcRoutePage";
    wc.cbWndExtra = DLGWINDOWEXTRA;
    RegisterClassW(&wc);
    HWND page = CreateWindowExW(0, u"DDProcRoutePage", u"", WS_POPUP, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(DDProcRouteOf(156, page, WM_COMMAND, 1847, 1), DDROUTE_NONE);
    static int context;
    SetWindowLongPtrW(page, DWLP_USER, (LONG_PTR)&context);
    EXPECT_EQ(DDProcRouteOf(156, page, WM_COMMAND, 1847, 1), DDROUTE_MEDIATYPE);
    EXPECT_EQ(DDProcRouteOf(156, page, WM_COMMAND, MAKELONG(1847, BN_DOUBLECLICKED), 1), DDROUTE_NONE);
    EXPECT_EQ(DDProcRouteOf(156, page, WM_NOTIFY, 1847, 1), DDROUTE_NONE);
    BOOL handled = FALSE;
    EXPECT_EQ(DDProc_DlgProc(156, page, WM_COMMAND, MAKELONG(1847, BN_DOUBLECLICKED), 0, &handled), 0);
    EXPECT_FALSE(handled);
    DestroyWindow(page);
}

}  // namespace
