// Common helpers: fixed-point texts, strings, the watermark order, the
// language tag, the exports, message texts and message boxes answered by
// the platform's script.
#include "uifixture.h"
#include "model/helpers.h"
#include "pageframe/uihelpers.h"
#include "drawitem.h"
#include "pdtext.h"

namespace {

TEST(FixedPoint, TextToNumber)
{
    struct {
        const char16_t *text;
        LONG two, three;
    } cases[] = {
        {u"1.5", 150, 1500},     {u"-0.05", -5, -50},     {u"2", 200, 2000},        {u"1.234", 123, 1234},
        {u"  +3.7x", 370, 3700}, {u"-.5", -50, -500},     {u"abc", 0, 0},           {u"", 0, 0},
        {u"0.999", 99, 999},     {u"12.", 1200, 12000},   {u"7.1 ", 710, 7100},     {u"-3", -300, -3000},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(std::string(c.text, c.text + PdTextLen(c.text, 32)));
        EXPECT_EQ(StrToFixed2(c.text), c.two);
        EXPECT_EQ(StrToFixed3(c.text), c.three);
    }
    EXPECT_EQ(StrToFixed2(NULL), 0);
    // Digits beyond what the value holds stay at its largest.
    EXPECT_EQ(StrToFixed2(u"99999999999999"), 0x7FFFFFFF);
}

TEST(FixedPoint, NumberToText)
{
    WCHAR out[16];
    EXPECT_EQ(std::u16string(Fixed1ToStr(15, out, 16)), u"1.5");
    EXPECT_EQ(std::u16string(Fixed1ToStr(0, out, 16)), u"0.0");
    EXPECT_EQ(std::u16string(Fixed2ToStr(-5, out, 16)), u"-0.05");
    EXPECT_EQ(std::u16string(Fixed2ToStr(12345, out, 16)), u"123.45");
    EXPECT_EQ(std::u16string(Fixed3ToStr(-1005, out, 16)), u"-1.005");
    EXPECT_EQ(std::u16string(Fixed3ToStr((LONG)0x80000000, out, 16)), u"-2147483.648");
    EXPECT_EQ(std::u16string(Fixed2ToStr(12345, out, 4)), u"123");
    EXPECT_EQ(GetMaxDigits(-5, 100), 3);
    EXPECT_EQ(GetMaxDigits(-1000, 99), 5);
}

TEST(Strings, NumericCutDuplicateJoinSplit)
{
    WCHAR t[16];
    PdCopyText(t, 16, u"12.5mm");
    EXPECT_EQ(CutNumericText(t, FALSE, TRUE), 4);
    EXPECT_EQ(std::u16string(t), u"12.5");
    PdCopyText(t, 16, u"12.5mm");
    CutNumericText(t, FALSE, FALSE);
    EXPECT_EQ(std::u16string(t), u"12");
    PdCopyText(t, 16, u"-3-4x");
    CutNumericText(t, TRUE, FALSE);
    EXPECT_EQ(std::u16string(t), u"-3-4");

    WCHAR *d = LocalStrDup(u"abc");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(LocalSize(d), (SIZE_T)10);
    WCHAR *j = LocalStrCat(d, u"def"); // frees d
    EXPECT_EQ(std::u16string(j), u"abcdef");
    EXPECT_EQ(LocalStrCat(j, NULL), nullptr); // j is kept
    EXPECT_EQ(std::u16string(j), u"abcdef");
    LocalFree(j);
    EXPECT_EQ(LocalStrDup(NULL), nullptr);

    WCHAR a[260], b[96];
    SplitAtComma(u"Arial,Bold,Italic", a, NULL, b);
    EXPECT_EQ(std::u16string(a), u"Arial");
    EXPECT_EQ(std::u16string(b), u"Bold,Italic");
    SplitAtComma(u"no comma", a, NULL, b);
    EXPECT_EQ(a[0], 0);
    EXPECT_EQ(b[0], 0);
    std::u16string longer = u"x," + std::u16string(200, u'y');
    SplitAtComma(longer.c_str(), NULL, NULL, b);
    EXPECT_EQ(std::u16string(b), std::u16string(95, u'y'));
}

TEST(Strings, WatermarkOrderEntries)
{
    WMARKINFO w = {};
    strcpy(w.szKey, "WM_001");
    PdCopyText(w.szWmkTitle, 32, u"Confidential");
    WMORDER e = {};
    SetWMarkOrderEntry(&e, &w, TRUE);
    EXPECT_EQ(e.bPublic, 1u);
    EXPECT_TRUE(IsWMarkOrderMatch(&e, &w));
    strcpy(w.szKey, "WM_002");
    EXPECT_FALSE(IsWMarkOrderMatch(&e, &w));
    // Without keys the titles decide.
    w.szKey[0] = 0;
    e.szKey[0] = 0;
    EXPECT_TRUE(IsWMarkOrderMatch(&e, &w));
    PdCopyText(w.szWmkTitle, 32, u"confidential");
    EXPECT_FALSE(IsWMarkOrderMatch(&e, &w));
    // One key only: no match.
    strcpy(e.szKey, "WM_001");
    PdCopyText(w.szWmkTitle, 32, u"Confidential");
    EXPECT_FALSE(IsWMarkOrderMatch(&e, &w));
}

class HelperTest : public UiModelTest {
protected:
    void SetUp() override
    {
        UiModelTest::SetUp();
        PdMessageBoxReset();
        PdModule()->pUi = ui_;
        saved_ = PdModule()->Model;
        PdModule()->Model = model_;
    }
    void TearDown() override
    {
        model_ = PdModule()->Model;
        PdModule()->Model = saved_;
        PdModule()->pUi = nullptr;
        PdMessageBoxReset();
        PdSpoolReset();
        UiModelTest::TearDown();
    }
    void LoadSampleShared()
    {
        LoadSample();
        PdModule()->Model = model_;
    }
    static PDMESSAGEBOXLOG Box(DWORD i)
    {
        PDMESSAGEBOXLOG log = {};
        EXPECT_TRUE(PdGetMessageBox(i, &log));
        return log;
    }
    // Puts a text into row r of "MessageStr".
    void SetRow(int r, const std::u16string &text)
    {
        WCHAR *rows = (WCHAR *)GlobalLock(ui_->hMsgTable[MSGTABLE_MESSAGE]);
        PdCopyText(rows + (SIZE_T)r * MSGTABLE_ROW_CCH, MSGTABLE_ROW_CCH, text.c_str());
        GlobalUnlock(ui_->hMsgTable[MSGTABLE_MESSAGE]);
    }
    PDMODEL saved_;
};

TEST_F(HelperTest, MessageBoxOfRowsWithNumbersFilledIn)
{
    LoadSampleShared();
    PdQueueMessageBoxAnswer(IDCANCEL);
    EXPECT_EQ(MyMessageBox(NULL, 1, 2, 11, MB_OKCANCEL | MB_ICONWARNING, 1, 999), IDCANCEL);
    PDMESSAGEBOXLOG b = Box(0);
    EXPECT_EQ(std::u16string(b.pCaption), u"Warning");
    // Row 2 ends in "\n": it is shown as a line break before row 11.
    EXPECT_EQ(std::u16string(b.pText), u"Enter a value within the following range. \nCopies: 1 to 999");
    EXPECT_EQ(b.uType, (UINT)(MB_OKCANCEL | MB_ICONWARNING));
    // Without an answer queued the default button.
    EXPECT_EQ(MyMessageBox(NULL, 5, 41, 0, MB_YESNO, 0, 5), IDYES);
    EXPECT_EQ(std::u16string(Box(1).pText), u"Binding margin: 0.05 to 0.00 inch");
}

TEST_F(HelperTest, MessageBoxOfRowsWithTextsFilledIn)
{
    LoadSampleShared();
    PdQueueMessageBoxAnswer(IDNO);
    // The delete question of a favourite setting, as its dialog asks it:
    // the question, then the item on a line of its own.
    EXPECT_EQ(MyMessageBoxStr(NULL, 5, 6, 300, MB_YESNO | MB_ICONQUESTION, u"Draft A4", u"unused"), IDNO);
    EXPECT_EQ(std::u16string(Box(0).pCaption), u"Question");
    EXPECT_EQ(std::u16string(Box(0).pText), u"Do you want to delete the selected item? \nFavourite setting \"Draft A4\"");
    // An overlay form names its file and its form.
    PdQueueMessageBoxAnswer(IDNO);
    MyMessageBoxStr(NULL, 5, 6, 310, MB_YESNO | MB_ICONQUESTION, u"FORM1.OVL", u"Letterhead");
    EXPECT_EQ(std::u16string(Box(1).pText),
              u"Do you want to delete the selected item? \nOverlay form file \"FORM1.OVL\" (form \"Letterhead\")");
}

TEST_F(HelperTest, MessageTextIsCutTo289Characters)
{
    SetRow(1, u"Caption");
    SetRow(20, std::u16string(200, u'a') + u" %d");
    SetRow(21, std::u16string(200, u'b'));
    MyMessageBox(NULL, 1, 20, 21, MB_OK, 7, 0);
    // Row 20 and row 21 together are cut to 289 before they are filled.
    std::u16string want = std::u16string(200, u'a') + u" 7" + std::u16string(86, u'b');
    EXPECT_EQ(std::u16string(Box(0).pText), want);
    // A text argument that makes the text long is cut after filling.
    SetRow(22, u"Name: %s");
    MyMessageBoxStr(NULL, 1, 22, 0, MB_OK, std::u16string(1000, u'n').c_str(), NULL);
    EXPECT_EQ(std::u16string(Box(1).pText), u"Name: " + std::u16string(283, u'n'));
}

TEST_F(HelperTest, ARowWhoseConversionsDoNotTakeWhatIsPassedIsShownAsItStands)
{
    SetRow(1, u"Caption");
    struct {
        const char16_t *row;
        bool texts;
        const char16_t *shown;
    } cases[] = {
        {u"Value %s", false, u"Value %s"},            // a text where a number goes
        {u"Value %d", true, u"Value %d"},             // a number where a text goes
        {u"Pointer %p", false, u"Pointer %p"},
        {u"%d %d %d %d %d", false, u"%d %d %d %d %d"}, // more than four
        {u"Wide %I64d", false, u"Wide %I64d"},
        {u"%d%%", false, u"3%"},
        {u"%d.%02d to %d.%02d", false, u"3.04 to 0.00"},
        {u"%-5d|%x|%X", false, u"3    |4|0"},
        {u"[%s] [%ls]", true, u"[one] [two]"},
        {u"Trailing %", false, u"Trailing %"},
    };
    int i = 0;
    for (auto &c : cases) {
        SCOPED_TRACE(std::string(c.row, c.row + PdTextLen(c.row, 64)));
        SetRow(30, c.row);
        if (c.texts)
            MyMessageBoxStr(NULL, 1, 30, 0, MB_OK, u"one", u"two");
        else
            MyMessageBox(NULL, 1, 30, 0, MB_OK, 3, 4);
        EXPECT_EQ(std::u16string(Box(i++).pText), c.shown);
    }
}

TEST_F(HelperTest, WithoutMessageTablesTheBoxHasNoTexts)
{
    FreeMessageTables(ui_);
    PdQueueMessageBoxAnswer(IDRETRY);
    EXPECT_EQ(MyMessageBox(NULL, 1, 2, 0, MB_RETRYCANCEL, 0, 0), IDRETRY);
    EXPECT_EQ(std::u16string(Box(0).pText), u"");
    EXPECT_EQ(std::u16string(Box(0).pCaption), u"");
}

TEST_F(HelperTest, MessageStringTurnsBackslashNIntoALineBreak)
{
    SetRow(40, u"First\\nSecond\\n");
    WCHAR out[32];
    LoadMsgString(40, out, 32);
    EXPECT_EQ(std::u16string(out), u"First \nSecond \n");
    LoadMsgString(40, out, 7);
    EXPECT_EQ(std::u16string(out), u"First\\"); // the pair was cut: nothing turned
    LoadMsgString(40, out, 0);
    LoadMsgString(40, NULL, 10);
    LoadMsgString(1000, out, 32);
    EXPECT_EQ(std::u16string(out), u"");
}

TEST_F(HelperTest, LanguageTagOfTheDescriptionsLanguage)
{
    struct {
        LONG id;
        const char16_t *tag;
    } cases[] = {{0x0409, u"EN-US"}, {0x0009, u"EN"}, {0x0011, u"JA"}, {0x0c0a, u"0C0A"},
                 {0x0804, u"ZH-CN"}, {0x003a, u"MT"}, {0x0000, u"0000"}, {0x0abc, u"0ABC"}};
    LoadSampleShared();
    ASSERT_NE(PdModule()->Model.pFeatureSet, nullptr);
    for (auto &c : cases) {
        PdModule()->Model.pFeatureSet->nCountry = c.id;
        EXPECT_EQ(std::u16string(GetUILangTag()), c.tag) << c.id;
    }
}

TEST_F(HelperTest, DefaultPaperKeyAndCompanyName)
{
    LoadSampleShared();
    EXPECT_EQ(Prc_GetDefaultInPaperKey(NULL, 0), 3u); // "A4" and its terminator
    CHAR key[8];
    memset(key, 'x', sizeof key);
    EXPECT_EQ(Prc_GetDefaultInPaperKey(key, 2), 3u);
    EXPECT_STREQ(key, "A");
    PdSetLocaleInfo(LOCALE_ICOUNTRY, u"1");
    EXPECT_EQ(Prc_GetDefaultInPaperKey(key, sizeof key), 8u);
    EXPECT_STREQ(key, "8half11");

    WCHAR name[8];
    memset(name, 0x55, sizeof name);
    GetCompanyName(name, 8);
    EXPECT_EQ(std::u16string(name), u"VARDEN ");
    GetCompanyName(name, 0);
    GetCompanyName(NULL, 8);
    SetModelMakerNameA(&PdModule()->Model, "Acme Imaging");
    WCHAR full[256];
    GetCompanyName(full, 256);
    EXPECT_EQ(std::u16string(full), u"Acme Imaging");
}

TEST_F(HelperTest, PrinterAccessAndDriverName)
{
    PdSpoolReset();
    ASSERT_TRUE(PdAddPrinter(u"Admin", u"USB001", u"PD Color Driver", TRUE));
    ASSERT_TRUE(PdAddPrinter(u"User", u"USB002", u"PD Mono Driver", FALSE));
    EXPECT_TRUE(HasPrinterAdminAccess(u"Admin"));
    EXPECT_FALSE(HasPrinterAdminAccess(u"User"));
    EXPECT_FALSE(HasPrinterAdminAccess(u"Missing"));
    HANDLE a = NULL, u = NULL;
    ASSERT_TRUE(OpenPrinterW((LPWSTR)u"Admin", &a, NULL));
    ASSERT_TRUE(OpenPrinterW((LPWSTR)u"User", &u, NULL));
    const WCHAR *first = GetPrnDriverName(a);
    EXPECT_EQ(std::u16string(first), u"PD Color Driver");
    EXPECT_EQ(std::u16string(GetPrnDriverName(u)), u"PD Mono Driver");
    EXPECT_EQ(std::u16string(GetPrnDriverName(NULL)), u"");
    ClosePrinter(a);
    ClosePrinter(u);
}

} // namespace

namespace {

TEST_F(HelperTest, CheckBoxStatesFromTheImageModule)
{
    PdSetDriverDir(PD_BIN_DIR);
    HMODULE img = LoadLibraryW(u"PDIMGRES.DLL");
    ASSERT_NE(img, nullptr);
    ui_->hImgRes = img;
    HIMAGELIST list = CreateCheckImageList();
    ui_->hImgRes = NULL;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(ImageList_GetImageCount(list), 3);
    int cx = 0, cy = 0;
    ImageList_GetIconSize(list, &cx, &cy);
    EXPECT_EQ(cx, 15);
    EXPECT_EQ(cy, 15);
    // The ticked box over a green page: the margin shows the page, the
    // frame is grey, the mark black, the box white.
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = 15;
    bi.bmiHeader.biHeight = -15;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    DWORD *bits = nullptr;
    HBITMAP page = CreateDIBSection(NULL, &bi, DIB_RGB_COLORS, (void **)&bits, NULL, 0);
    for (int i = 0; i < 15 * 15; i++)
        bits[i] = 0x00FF00;
    HDC dc = CreateCompatibleDC(NULL);
    HGDIOBJ old = SelectObject(dc, page);
    ASSERT_TRUE(ImageList_Draw(list, 2, dc, 0, 0, ILD_NORMAL));
    EXPECT_EQ(PdGdiGetPixel(dc, 0, 0), RGB(0, 255, 0));
    EXPECT_EQ(PdGdiGetPixel(dc, 1, 5), RGB(128, 128, 128));
    EXPECT_EQ(PdGdiGetPixel(dc, 4, 7), RGB(0, 0, 0));
    EXPECT_EQ(PdGdiGetPixel(dc, 3, 3), RGB(255, 255, 255));
    // The empty box has no mark; the blank picture leaves the page as it is.
    ASSERT_TRUE(ImageList_Draw(list, 1, dc, 0, 0, ILD_NORMAL));
    EXPECT_EQ(PdGdiGetPixel(dc, 4, 7), RGB(255, 255, 255));
    for (int i = 0; i < 15 * 15; i++)
        bits[i] = 0x00FF00;
    ASSERT_TRUE(ImageList_Draw(list, 0, dc, 0, 0, ILD_NORMAL));
    EXPECT_EQ(PdGdiGetPixel(dc, 4, 7), RGB(0, 255, 0));
    EXPECT_EQ(PdGdiGetPixel(dc, 1, 5), RGB(0, 255, 0));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(page);
    ImageList_Destroy(list);
    FreeLibrary(img);
    // Without the image module the list is empty.
    HIMAGELIST empty = CreateCheckImageList();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(ImageList_GetImageCount(empty), 0);
    ImageList_Destroy(empty);
}

// A 32-bit DIB section of w x h selected into a memory DC, filled with one
// colour.
struct Canvas {
    HDC dc = NULL;
    HBITMAP bm = NULL;
    HGDIOBJ old = NULL;
    Canvas(int w, int h, COLORREF fill)
    {
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        void *bits = nullptr;
        bm = CreateDIBSection(NULL, &bi, DIB_RGB_COLORS, &bits, NULL, 0);
        dc = CreateCompatibleDC(NULL);
        old = SelectObject(dc, bm);
        RECT r = {0, 0, w, h};
        HBRUSH b = CreateSolidBrush(fill);
        FillRect(dc, &r, b);
        DeleteObject(b);
    }
    ~Canvas()
    {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bm);
    }
};

TEST(DrawItems, BitmapSizeAndBackgroundsByStateAndControlKind)
{
    HBITMAP bm = CreateBitmap(20, 10, 1, 1, NULL);
    EXPECT_EQ(GetBitmapSize(bm), 20ull | (10ull << 32));
    DeleteObject(bm);
    HBRUSH brush = CreateSolidBrush(0);
    EXPECT_EQ(GetBitmapSize((HBITMAP)brush), 0ull);
    DeleteObject(brush);
    EXPECT_EQ(GetBitmapSize(NULL), 0ull);

    const struct {
        UINT type, state;
        int colour;
    } cases[] = {
        {ODT_COMBOBOX, 0, COLOR_WINDOW},
        {ODT_COMBOBOX, ODS_SELECTED, COLOR_HIGHLIGHT},
        {ODT_COMBOBOX, ODS_DISABLED, COLOR_BTNFACE},
        // Selected keeps the highlight its highlight-coloured text reads on.
        {ODT_COMBOBOX, ODS_SELECTED | ODS_DISABLED, COLOR_HIGHLIGHT},
        {ODT_LISTBOX, ODS_DISABLED, COLOR_WINDOW},
        {ODT_LISTBOX, ODS_SELECTED | ODS_DISABLED, COLOR_HIGHLIGHT},
    };
    for (const auto &c : cases) {
        Canvas cv(8, 8, RGB(1, 2, 3));
        DRAWITEMSTRUCT dis = {};
        dis.CtlType = c.type;
        dis.itemState = c.state;
        dis.hDC = cv.dc;
        dis.rcItem = RECT{2, 2, 6, 6};
        DrawItemBackground(&dis);
        EXPECT_EQ(PdGdiGetPixel(cv.dc, 3, 3), GetSysColor(c.colour)) << c.type << " " << c.state;
        EXPECT_EQ(PdGdiGetPixel(cv.dc, 1, 1), RGB(1, 2, 3));
    }
    Canvas cv(8, 8, RGB(255, 255, 255));
    DRAWITEMSTRUCT dis = {};
    dis.hDC = cv.dc;
    dis.rcItem = RECT{1, 1, 7, 7};
    DrawItemFocusRect(&dis);
    EXPECT_NE(PdGdiGetPixel(cv.dc, 1, 1), RGB(255, 255, 255));
    EXPECT_EQ(PdGdiGetPixel(cv.dc, 4, 4), RGB(255, 255, 255));
}

TEST_F(HelperTest, HintIconCentredThroughItsMask)
{
    PdSetDriverDir(PD_BIN_DIR);
    HMODULE img = LoadLibraryW(u"PDIMGRES.DLL");
    ASSERT_NE(img, nullptr);
    ui_->hImgRes = img;
    EXPECT_EQ(GetImgResInst(), img);
    Canvas cv(40, 30, RGB(0, 255, 0));
    DRAWITEMSTRUCT dis = {};
    dis.hDC = cv.dc;
    dis.rcItem = RECT{0, 0, 40, 30};
    DrawHintIcon(NULL, &dis);
    // The 16 x 16 icon lands at (12, 7): its corners are transparent.
    EXPECT_EQ(PdGdiGetPixel(cv.dc, 12, 7), RGB(0, 255, 0));
    EXPECT_EQ(PdGdiGetPixel(cv.dc, 12 + 3, 7 + 8), RGB(0, 102, 204));
    EXPECT_EQ(PdGdiGetPixel(cv.dc, 12 + 7, 7 + 8), RGB(255, 255, 255));
    EXPECT_EQ(PdGdiGetPixel(cv.dc, 11, 15), RGB(0, 255, 0));
    ui_->hImgRes = NULL;
    FreeLibrary(img);
    // Without the image module nothing is drawn.
    Canvas blank(40, 30, RGB(0, 255, 0));
    dis.hDC = blank.dc;
    DrawHintIcon(NULL, &dis);
    EXPECT_EQ(PdGdiGetPixel(blank.dc, 12 + 3, 7 + 8), RGB(0, 255, 0));
}

} // namespace

namespace {

int CALLBACK FirstFace(const LOGFONTW *lf, const TEXTMETRICW *, DWORD, LPARAM lParam)
{
    *(std::u16string *)lParam = (const char16_t *)lf->lfFaceName;
    return 0;
}

// A face the display knows.
std::u16string KnownFace()
{
    std::u16string face;
    HDC dc = CreateDCW(u"DISPLAY", NULL, NULL, NULL);
    LOGFONTW lf = {};
    lf.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesExW(dc, &lf, (FONTENUMPROCW)FirstFace, (LPARAM)&face, 0);
    DeleteDC(dc);
    return face;
}

WMARKINFO Watermark(const char *key, const char16_t *title, const char16_t *face, WORD size)
{
    alignas(8) WMARKINFO w = {};
    strcpy(w.szKey, key);
    PdCopyText(w.szWmkTitle, 32, title);
    PdCopyText(w.szWmkStr, 129, title);
    PdCopyText(w.szFontName, 32, face);
    w.wSize = size;
    w.crColor = 0x808080;
    return w;
}

} // namespace

TEST(Watermarks, FaceUnknownToTheDisplayOrRasterBecomesArial)
{
    std::u16string known = KnownFace();
    ASSERT_FALSE(known.empty());
    alignas(8) WMARKINFO w = Watermark("WM_1", u"T", known.c_str(), 10);
    CheckWMarkFont(&w);
    EXPECT_EQ(std::u16string(w.szFontName), known);
    // The display's raster faces cannot be scaled and turned.
    for (const char16_t *face : {u"No Such Face At All", u"", u"Courier", u"System"}) {
        alignas(8) WMARKINFO u = Watermark("WM_1", u"T", face, 10);
        memset(u.szFontName + 20, 0x55, sizeof u.szFontName - 40); // stale bytes behind the text
        CheckWMarkFont(&u);
        WCHAR arial[32] = {'A', 'r', 'i', 'a', 'l'};
        EXPECT_EQ(memcmp(u.szFontName, arial, sizeof arial), 0);
    }
}

// The record's watermark against the display-ordered lists: a full match
// (faces checked on both sides) gives its position; otherwise the entry at
// the stored position, or the first, supplies the watermark.
TEST(Watermarks, SyncWithTheDisplayOrder)
{
    std::u16string known = KnownFace();
    const WMARKINFO pub[] = {Watermark("P1", u"Public one", known.c_str(), 40),
                             Watermark("P2", u"Public two", u"No Such Face", 50)};
    const WMARKINFO priv[] = {Watermark("", u"Mine", known.c_str(), 60)};
    WMORDER order[3] = {};
    SetWMarkOrderEntry(&order[0], &priv[0], FALSE);
    SetWMarkOrderEntry(&order[1], &pub[1], TRUE);
    SetWMarkOrderEntry(&order[2], &pub[0], TRUE);
    const WMARKLISTS lists = {order, 3, pub, 2, priv, 1};

    alignas(8) OEMDEV o;
    BuildOEMDevTemplate(&o);
    // Public two with its unknown face matches once both faces are checked.
    o.bWmk = 1;
    memcpy(&o.WmkInfo, &pub[1], sizeof o.WmkInfo);
    o.WmkInfo.bBkGrnd = 1; // not compared
    o.wWmkListPos = 0;
    EXPECT_EQ(SyncWMarkInfoLists(&o, &lists), WMSYNC_SAME);
    EXPECT_EQ(o.wWmkListPos, 1);
    EXPECT_EQ(std::u16string(o.WmkInfo.szFontName), u"Arial");
    EXPECT_EQ(o.WmkInfo.bBkGrnd, 1);
    // Edited since (its size) and moved (its position): the watermark of
    // its key as the list holds it, wherever it stands now.
    memcpy(&o.WmkInfo, &pub[0], sizeof o.WmkInfo);
    o.WmkInfo.wSize = 41;
    o.wWmkListPos = 0;
    EXPECT_EQ(SyncWMarkInfoLists(&o, &lists), WMSYNC_TAKEN);
    EXPECT_EQ(o.wWmkListPos, 2);
    EXPECT_EQ(o.WmkInfo.wSize, 40);
    EXPECT_EQ(o.bWmk, 1);
    // Without a key, by its name: Mine with another text.
    memcpy(&o.WmkInfo, &priv[0], sizeof o.WmkInfo);
    o.WmkInfo.szWmkStr[0] = u'X';
    o.wWmkListPos = 2;
    EXPECT_EQ(SyncWMarkInfoLists(&o, &lists), WMSYNC_TAKEN);
    EXPECT_EQ(o.wWmkListPos, 0);
    EXPECT_EQ(std::u16string(o.WmkInfo.szWmkStr), std::u16string(priv[0].szWmkStr));
    // Deleted (no watermark of its name): never another in its place; it
    // is off, and the list's choice falls back as for one that is off.
    WMARKINFO gone = Watermark("", u"Gone", known.c_str(), 60);
    memcpy(&o.WmkInfo, &gone, sizeof o.WmkInfo);
    o.wWmkListPos = 1;
    EXPECT_EQ(SyncWMarkInfoLists(&o, &lists), WMSYNC_GONE);
    EXPECT_EQ(o.bWmk, 0);
    EXPECT_EQ(o.wWmkListPos, 1);
    EXPECT_EQ(std::u16string(o.WmkInfo.szWmkTitle), u"Public two");
    // Watermark off, one the lists do not hold and a position beyond the
    // list: the first entry.
    memcpy(&o.WmkInfo, &gone, sizeof o.WmkInfo);
    o.wWmkListPos = 9;
    EXPECT_EQ(SyncWMarkInfoLists(&o, &lists), WMSYNC_TAKEN);
    EXPECT_EQ(o.wWmkListPos, 0);
    EXPECT_EQ(std::u16string(o.WmkInfo.szWmkTitle), u"Mine");
    // An empty order list leaves the record alone.
    o.wWmkListPos = 9;
    const WMARKLISTS none = {order, 0, pub, 2, priv, 1};
    SyncWMarkInfoLists(&o, &none);
    EXPECT_EQ(o.wWmkListPos, 9);
}
