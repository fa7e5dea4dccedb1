// The Font Setting dialog opened from a page as a person opens it: the
// TrueType faces, the printer fonts of the font module, the substitution
// table written on OK, the limit of 27 substitutions, Cancel and Default.
#include "wmdlg_host.h"
#include "stampdlg/fontdlg.h"
#include "pdplat/testapi_fonts.h"

#include <string>
#include <vector>

namespace {

class FontSetting : public MarkDialogTest {
protected:
    void SetUp() override
    {
        MarkDialogTest::SetUp();
        g_open = OpenFontSettingDlg;
        // The module is linked into this program: its folder is taken to
        // be the driver folder, where the font module lies.
        savedModule_ = PdModuleKeptHandle();
        PdModuleKeepHandle(dlgRes_);
    }
    void TearDown() override
    {
        PdModuleKeepHandle(savedModule_);
        PdFontResetFaces();
        MarkDialogTest::TearDown();
    }
    HINSTANCE savedModule_ = nullptr;
    // The faces the dialog should list, in enumeration order.
    static std::vector<std::u16string> Faces()
    {
        std::vector<std::u16string> v;
        HDC dc = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
        EnumFontFamiliesW(
            dc, nullptr,
            (FONTENUMPROCW)[](const LOGFONTW *lf, const TEXTMETRICW *, DWORD type, LPARAM p)->int {
                char16_t c = lf->lfFaceName[0];
                if ((type & TRUETYPE_FONTTYPE) && !(type & DEVICE_FONTTYPE) && c != u'@' && c != u'&' && c != u'$')
                    ((std::vector<std::u16string> *)p)->push_back(lf->lfFaceName);
                return 1;
            },
            (LPARAM)&v);
        DeleteDC(dc);
        return v;
    }
    static std::u16string ListText(HWND h, int i)
    {
        WCHAR t[64] = {};
        SendDlgItemMessageW(h, IDC_TTFONT_LIST, LB_GETTEXT, i, (LPARAM)t);
        return t;
    }
    static std::u16string ComboText(HWND h, int id, int i)
    {
        WCHAR t[64] = {};
        SendDlgItemMessageW(h, id, CB_GETLBTEXT, i, (LPARAM)t);
        return t;
    }
    static int ListCount(HWND h) { return (int)SendDlgItemMessageW(h, IDC_TTFONT_LIST, LB_GETCOUNT, 0, 0); }
    // A person selects the list's item i, then the printer font at index k
    // of the combo (0 is "<Not use>").
    static void Substitute(HWND h, int i, int k)
    {
        ASSERT_TRUE(PdTestPickListIndex(GetDlgItem(h, IDC_TTFONT_LIST), i));
        PdTestPump();
        ASSERT_TRUE(PdTestPickComboIndex(GetDlgItem(h, IDC_PRNFONT), k));
        PdTestPump();
    }
    static std::string Stored(const CHAR f[32]) { return std::string(f, strnlen(f, 32)); }
    static std::string Ansi(const std::u16string &s) { return std::string(s.begin(), s.end()); }
    static void Store(OEMDEV *o, int e, const std::string &tt, const std::string &prn)
    {
        memset(o->SubTTFontName[e], 0, 32);
        memset(o->SubPrnFontName[e], 0, 32);
        memcpy(o->SubTTFontName[e], tt.data(), tt.size());
        memcpy(o->SubPrnFontName[e], prn.data(), prn.size());
    }
    static int PrinterFonts()
    {
        int n = 0;
        while (n < PRNFONT_ROWS && GetPrinterFontTable()[n].szName[0])
            n++;
        return n;
    }
};

TEST(FontNameList, UniqueNamesInTheirOrder)
{
    LOGFONTW a = {}, b = {};
    a.lfHeight = 1;
    b.lfHeight = 2;
    FONTNAMELIST *list = new FONTNAMELIST;
    AddFontNameItem(list, u"Arial", &a);
    AddFontNameItem(list, u"arial", &b);
    AddFontNameItem(list, u"Arial", &b);
    std::u16string longName(70, u'x');
    AddFontNameItem(list, longName.c_str(), &b);
    std::vector<std::u16string> names;
    for (FONTNAMEITEM *it = list->pFirst; it; it = it->pNext)
        names.push_back(it->szName);
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], u"Arial");
    EXPECT_EQ(list->pFirst->lf.lfHeight, 1) << "the first of a name stays";
    EXPECT_EQ(names[1], u"arial") << "names are compared with their case";
    EXPECT_EQ(names[2], std::u16string(64, u'x'));
    delete list; // the items go with the list (the sanitizer build sees a leak)
}

TEST_F(FontSetting, FacesPrinterFontsAndTheTableOnOk)
{
    NewSheet();
    std::vector<std::u16string> faces = Faces();
    ASSERT_GE(faces.size(), 2u);
    Oem()->SubFontEntryNum = 0;
    Oem()->nTTFont = 1;
    INT_PTR r = RunDialog([&](HWND h) {
        // Each TrueType family once, never a vertical or device face.
        ASSERT_EQ(ListCount(h), (int)faces.size());
        for (int i = 0; i < ListCount(h); i++) {
            EXPECT_EQ(ListText(h, i), faces[i]);
            EXPECT_NE(ListText(h, i)[0], u'@');
        }
        // "<Not use>" first, then the font module's fonts.
        ASSERT_GT(PrinterFonts(), 2);
        ASSERT_EQ(SendDlgItemMessageW(h, IDC_PRNFONT, CB_GETCOUNT, 0, 0), 1 + PrinterFonts());
        EXPECT_EQ(ComboText(h, IDC_PRNFONT, 0), u"<Do not substitute>") << "the description's text of the first row";
        // The switch, the download label and the table's frame carry the
        // description's texts.
        EXPECT_EQ(Text(h, IDC_SUBSTPRINTERFONT), u"Substitute Device Fonts");
        EXPECT_EQ(Text(h, IDC_FONTDOWNLOAD_LABEL), u"Download Font");
        EXPECT_EQ(Text(h, IDC_SUBSTTABLE_GROUP), u"Substitution Table");
        EXPECT_EQ(ComboText(h, IDC_PRNFONT, 1), std::u16string(GetPrinterFontTable()[0].szName));
        EXPECT_EQ(SendDlgItemMessageW(h, IDC_PRNFONT, CB_GETCURSEL, 0, 0), 0);
        EXPECT_EQ(IsDlgButtonChecked(h, IDC_SUBSTPRINTERFONT), (UINT)BST_UNCHECKED);
        // The second face first: the table keeps the list's order.
        Substitute(h, 1, 2);
        EXPECT_EQ(Text(h, IDC_TTFACE), faces[1]);
        Substitute(h, 0, 1);
        Press(h, IDC_SUBSTPRINTERFONT);
        EXPECT_TRUE(PdTestCaptureWindow(h, WMDLG_PICTURE_DIR "/dlg121.png"));
        Press(h, IDOK);
    });
    EXPECT_EQ(r, 1);
    EXPECT_EQ(Oem()->nTTFont, 0);
    ASSERT_EQ(Oem()->SubFontEntryNum, 2);
    const PRNFONTROW *t = GetPrinterFontTable();
    EXPECT_EQ(Stored(Oem()->SubTTFontName[0]), Ansi(faces[0]));
    EXPECT_EQ(Stored(Oem()->SubPrnFontName[0]), Ansi(t[0].szName));
    EXPECT_EQ(Oem()->bySubPrnFontIndex[0], t[0].byFamily);
    EXPECT_EQ(Stored(Oem()->SubTTFontName[1]), Ansi(faces[1]));
    EXPECT_EQ(Stored(Oem()->SubPrnFontName[1]), Ansi(t[1].szName));
    EXPECT_EQ(Oem()->bySubPrnFontIndex[1], t[1].byFamily);
    for (int e = 0; e < 2; e++) {
        LONG sum = 0;
        for (int k = 0; k < 32; k++)
            sum += (BYTE)Oem()->SubTTFontName[e][k];
        EXPECT_EQ(Oem()->SubTTFontNameNumber[e], sum);
    }
    CHAR arial[32] = "Arial";
    EXPECT_EQ(OEMDevFontNameNumber(arial), 489);
}

// A stored substitution shows on its face; "<Not use>" drops out on OK, and
// the entry of a face not installed on this computer is kept as stored
// (after the list's entries); Cancel puts back every byte.
TEST_F(FontSetting, StoredEntriesNotUseAndCancel)
{
    NewSheet();
    std::vector<std::u16string> faces = Faces();
    ASSERT_GE(faces.size(), 2u);
    RunDialog([&](HWND h) { Press(h, IDCANCEL); }); // reads the printer's fonts
    const PRNFONTROW *t = GetPrinterFontTable();
    ASSERT_GT(PrinterFonts(), 2);
    Store(Oem(), 0, "No Such Face", Ansi(t[0].szName));
    Store(Oem(), 1, Ansi(faces[1]), Ansi(t[2].szName));
    Store(Oem(), 2, Ansi(faces[0]), Ansi(t[1].szName));
    Oem()->SubFontEntryNum = 3;
    Oem()->nFontDownLoad = 3;
    OEMDEV before = *Oem();
    INT_PTR r = RunDialog([&](HWND h) {
        EXPECT_EQ(SendDlgItemMessageW(h, IDC_FONTDOWNLOAD, CB_GETCURSEL, 0, 0), CB_ERR)
            << "native TrueType is not offered";
        EXPECT_EQ(SendDlgItemMessageW(h, IDC_FONTDOWNLOAD, CB_GETCOUNT, 0, 0), 2);
        EXPECT_EQ(ComboText(h, IDC_PRNFONT, (int)SendDlgItemMessageW(h, IDC_PRNFONT, CB_GETCURSEL, 0, 0)),
                  std::u16string(t[1].szName));
        Substitute(h, 1, 0);
        Pick(h, IDC_FONTDOWNLOAD, 2);
        Press(h, IDC_SUBSTPRINTERFONT);
        Press(h, IDCANCEL);
    });
    EXPECT_EQ(r, 2);
    EXPECT_EQ(memcmp(Oem(), &before, sizeof before), 0);
    r = RunDialog([&](HWND h) {
        Substitute(h, 1, 0);
        Press(h, IDOK);
    });
    EXPECT_EQ(r, 1);
    EXPECT_EQ(Oem()->nFontDownLoad, 3) << "no method chosen keeps the stored one";
    ASSERT_EQ(Oem()->SubFontEntryNum, 2);
    EXPECT_EQ(Stored(Oem()->SubTTFontName[0]), Ansi(faces[0]));
    EXPECT_EQ(Stored(Oem()->SubPrnFontName[0]), Ansi(t[1].szName));
    EXPECT_EQ(Stored(Oem()->SubTTFontName[1]), "No Such Face");
    EXPECT_EQ(Stored(Oem()->SubPrnFontName[1]), Ansi(t[0].szName));
    EXPECT_EQ(Oem()->SubTTFontNameNumber[1], before.SubTTFontNameNumber[0]);
}

// With 27 faces substituted a 28th cannot take a printer font; one of the
// 27 can change its own.  A count above 27 in the record reads as 27.
TEST_F(FontSetting, AtMostTwentySevenSubstitutions)
{
    NewSheet();
    // Thirty more families from one font file, and a vertical one.
    for (int k = 0; k < 30; k++) {
        std::string n = "Face " + std::to_string(k);
        ASSERT_TRUE(PdFontAddFile(std::u16string(n.begin(), n.end()).c_str(),
                                  "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0));
    }
    PdFontAddFile(u"@Face 0", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0);
    std::vector<std::u16string> faces = Faces();
    ASSERT_GE(faces.size(), 28u);
    RunDialog([&](HWND h) { Press(h, IDCANCEL); });
    const PRNFONTROW *t = GetPrinterFontTable();
    for (int e = 0; e < 27; e++)
        Store(Oem(), e, Ansi(faces[e]), Ansi(t[0].szName));
    Oem()->SubFontEntryNum = 0xFFFF;
    INT_PTR r = RunDialog([&](HWND h) {
        EXPECT_TRUE(On(h, IDC_PRNFONT));
        ASSERT_EQ(ListCount(h), (int)faces.size());
        for (int i = 0; i < ListCount(h); i++)
            EXPECT_NE(ListText(h, i)[0], u'@');
        ASSERT_TRUE(PdTestPickListIndex(GetDlgItem(h, IDC_TTFONT_LIST), 27));
        PdTestPump();
        EXPECT_FALSE(On(h, IDC_PRNFONT));
        Substitute(h, 26, 2);
        Press(h, IDOK);
    });
    EXPECT_EQ(r, 1);
    ASSERT_EQ(Oem()->SubFontEntryNum, 27);
    EXPECT_EQ(Stored(Oem()->SubPrnFontName[26]), Ansi(t[1].szName));
}

// Without the right to change the settings only the list stays usable;
// Default brings back the printer's table and methods.
TEST_F(FontSetting, ReadOnlyAndDefault)
{
    NewSheet().Sheet()->bEditable = FALSE;
    RunDialog([&](HWND h) {
        EXPECT_TRUE(On(h, IDC_TTFONT_LIST));
        for (int id : {IDC_FONTDOWNLOAD, IDC_SUBSTPRINTERFONT, IDC_PRNFONT, IDC_TTFACE, IDC_DEFAULT})
            EXPECT_FALSE(On(h, id)) << id;
        Press(h, IDCANCEL);
    });
    sheet_->Sheet()->bEditable = TRUE;
    OEMDEV *def = GetDefaultOEMDev(&sheet_->ctx);
    ASSERT_NE(def, nullptr);
    Oem()->nTTFont = def->nTTFont ? 0 : 1;
    Oem()->nFontDownLoad = def->nFontDownLoad == 1 ? 2 : 1;
    Oem()->SubFontEntryNum = 0;
    INT_PTR r = RunDialog([&](HWND h) {
        Press(h, IDC_DEFAULT);
        EXPECT_EQ(IsDlgButtonChecked(h, IDC_SUBSTPRINTERFONT) == BST_CHECKED, def->nTTFont == 0);
        Press(h, IDOK);
    });
    EXPECT_EQ(r, 1);
    EXPECT_EQ(Oem()->nTTFont, def->nTTFont);
    EXPECT_EQ(Oem()->nFontDownLoad, def->nFontDownLoad);
}

} // namespace
