// The tables of the pages and dialogs as the device description fills them:
// without a description every table keeps its built-in contents, and the
// loading rules shown by a counter-model.  What every table must be in any
// case is checked in properties_test.cpp.
#include "uifixture.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

TEST_F(UiModelTest, WithoutADescriptionEveryTableKeepsItsBuiltInContents)
{
    // The module's folder holds no PDDEVDEP.ZPD.
    PdSetDriverDir(UIMODEL_MOD_DIR);
    HMODULE h = LoadLibraryW(u"UIHOST.DLL");
    ASSERT_NE(h, nullptr);
    LoadDeviceZpd(h, &model_, ui_);
    FreeLibrary(h);
    PdSetDriverDir(PD_BIN_DIR);
    EXPECT_EQ(model_.pFeatureSet, nullptr);
    EXPECT_EQ(std::u16string(model_.szMakerName), u"VARDEN TOLMIRA");
    // Every table as CreateUiModel built it.
    PDUIMODEL *fresh = CreateUiModel();
    ASSERT_NE(fresh, nullptr);
    for (int t = 0; t < CTRLTEXT_COUNT; t++) {
        int n = 0;
        while (fresh->pCtrlText[t][n].szKey[0] || fresh->pCtrlText[t][n].nCtrlId[0])
            n++;
        EXPECT_EQ(memcmp(Table(t), fresh->pCtrlText[t], sizeof(CTRLTEXTTABLE) * (n + 1)), 0) << CtrlTextTableName(t);
    }
    for (int l = 0; l < OPTLIST_COUNT; l++) {
        const OPTLIST &a = ui_->OptList[l], &b = fresh->OptList[l];
        ASSERT_EQ(a.cbRow, b.cbRow);
        EXPECT_EQ(memcmp(a.pRows, b.pRows, (size_t)a.cbRow * a.nCapacity), 0) << OptListName(l);
    }
    EXPECT_EQ(memcmp(ui_->WmkTable, fresh->WmkTable, sizeof ui_->WmkTable), 0);
    EXPECT_EQ(memcmp(ui_->Limit, fresh->Limit, sizeof ui_->Limit), 0);
    EXPECT_EQ(memcmp(ui_->PerPageColumn, fresh->PerPageColumn, sizeof ui_->PerPageColumn), 0);
    EXPECT_EQ(memcmp(ui_->szWmkFont, fresh->szWmkFont, sizeof ui_->szWmkFont), 0);
    FreeUiModel(fresh);
    // No row for the locale's paper: A4 tab paper whose tab strip starts
    // 186 mm from the left edge, inside the 210 mm sheet.
    const TABPAPER &t = ui_->DefTabPaper;
    const std::vector<LONG> tab = {t.nPaperSize,   t.sizPaper.cx, t.sizPaper.cy, t.ofsHorzTab,   t.nNumberOfTab,
                                   t.nSpaceAbove,  t.nSpaceBelow, t.nGap,        t.nTextPosition};
    EXPECT_EQ(tab, (std::vector<LONG>{9, 2100, 2970, 1860, 5, 34, 34, 10, 0}));
}

TEST_F(UiModelTest, TheSampleIsReadBesideTheModule)
{
    PdSetDriverDir(PD_BIN_DIR);
    HMODULE h = LoadLibraryW(u"PDUIPROC.DLL");
    ASSERT_NE(h, nullptr);
    LoadDeviceZpd(h, &model_, ui_);
    FreeLibrary(h);
    ASSERT_NE(model_.pFeatureSet, nullptr);
    EXPECT_EQ(RowText(CTRLTEXT_BASIC, "Prop_Basic"), u"Basic");
}

TEST_F(UiModelTest, CounterModelShowsTheLoadingRules)
{
    LoadVariant();
    // The maker name of a key in lower case.
    EXPECT_EQ(std::u16string(model_.szMakerName), u"Acme Imaging");
    // "WM_None" gives the text for no watermark; the three others become
    // the table, the rest of the built-in table is gone; the colour is the
    // default settings'.
    EXPECT_EQ(std::u16string(ui_->szWmkNone), u"(No watermark)");
    alignas(8) WMARKINFO w0;
    memcpy(&w0, &ui_->WmkTable[0], sizeof w0);
    EXPECT_STREQ(w0.szKey, "WM_A");
    EXPECT_EQ(std::u16string(w0.szWmkStr), u"DRAFT COPY");
    EXPECT_EQ(w0.ptWmkPos.y, 20);
    EXPECT_EQ(w0.bFstPg, 1);
    // The default settings' grey of "WM_TextDensity" 64 (255 - 64 = 0xBF),
    // not the red of the private record's template.
    EXPECT_EQ(+ui_->nWmkColor, 0xBFBFBF);
    EXPECT_EQ(+w0.crColor, 0xBFBFBFu);
    EXPECT_EQ(+ui_->NewWmk.crColor, 0xBFBFBFu);
    EXPECT_STREQ(ui_->WmkTable[1].szKey, "WM_B");
    EXPECT_STREQ(ui_->WmkTable[2].szKey, "WM_C");
    EXPECT_EQ(ui_->WmkTable[3].szKey[0], 0);
    // The font list and the new watermark's font from the default entry.
    EXPECT_EQ(std::u16string(ui_->szWmkFont[2]), u"Century");
    EXPECT_EQ(ui_->szWmkFont[3][0], 0);
    EXPECT_EQ(std::u16string(ui_->NewWmk.szFontName), u"Courier New");
    // "Text_Proof" then "Text_Vivid": ids 2 and 0, then an empty row.
    EXPECT_EQ(ListRow(OPTLIST_TEXT_RGBCOLORMATCH, 0)->nId, 2);
    EXPECT_EQ(ListRow(OPTLIST_TEXT_RGBCOLORMATCH, 1)->nId, 0);
    EXPECT_EQ(ListRow(OPTLIST_TEXT_RGBCOLORMATCH, 2)->szKeyword[0], 0);
    // Without "Graph_RGBProf" both graphics lists are empty; the other
    // kinds keep their built-in rows.
    EXPECT_EQ(ListRow(OPTLIST_GRAPH_RGBPROF, 0)->szKeyword[0], 0);
    EXPECT_EQ(ListRow(OPTLIST_GRAPH_RGBPROF_FULL, 0)->szKeyword[0], 0);
    EXPECT_STREQ(ListRow(OPTLIST_IMG_RGBPROF, 0)->szKeyword, "Img_DeviceRGB");
    // Country 17: the Japanese tab font.
    const WCHAR jp[] = {0xFF2D, 0xFF33, 0x0020, 0xFF30, 0x30B4, 0x30B7, 0x30C3, 0x30AF, 0};
    EXPECT_EQ(std::u16string(ui_->szTabFontName), std::u16string(jp));
    // The supplies button is hidden.
    EXPECT_EQ(ui_->bSupplies, 0);
    // Colour setting of type 3: the destination lists, a text from the
    // description or, without one, the built-in name.
    EXPECT_EQ(std::u16string(ui_->DestList[0][0].szName), u"Auto");
    EXPECT_EQ(std::u16string(ui_->DestList[1][0].szName), u"Automatic (image)");
    // Copy-protect type 3: the stamp texts in the order of its section,
    // only those named, also in the pristine copy.
    EXPECT_STREQ(ListRow(OPTLIST_CPE_STRING, 0)->szKeyword, "CPE_DRAFT");
    EXPECT_STREQ(ListRow(OPTLIST_CPE_STRING, 2)->szKeyword, "CPE_MachineSetting2");
    EXPECT_EQ(ListRow(OPTLIST_CPE_STRING, 3)->szKeyword[0], 0);
    EXPECT_EQ(memcmp(ui_->OptList[OPTLIST_CPE_STRING].pRows, ui_->OptList[OPTLIST_CPE_STRING_COPY].pRows,
                     146 * 17),
              0);
    // Colour adjustment of type 1 fills one table, the panels keep theirs.
    EXPECT_EQ(RowText(CTRLTEXT_COLORADJUST, "ColAdj_Brightness"), u"Lightness");
    EXPECT_EQ(RowText(CTRLTEXT_COLADJ_MATCHING, "ColAdj_Brightness"), u"Brightness");
    EXPECT_EQ(RowText(CTRLTEXT_COLADJ_FRAME, "ColAdj_ColMatching"), u"Color Matching");
    EXPECT_EQ(RowText(CTRLTEXT_COLORADJUST_T1, "Dlg_ColorAdjust_T1"), u"Density Adjustment");
    // The per-page list's caption and caption-position columns take their
    // titles from the description, each its own.
    std::map<std::string, std::u16string> titles;
    for (int c = 0; c < PERPAGE_COLUMNS; c++)
        titles[ui_->PerPageColumn[c].szKey] = (const char16_t *)ui_->PerPageColumn[c].szText;
    EXPECT_EQ(titles["PerPageListCaption"], u"Tab Text");
    EXPECT_EQ(titles["PerPageListCapPos"], u"Tab Position");
    // The printer's eight binding codes: no staple positions.
    const POPTROW288 staple = model_.pFeatureSet->pStaple;
    ASSERT_NE(staple, nullptr);
    for (const OPTROW288 *r = staple; r->szKeyword[0]; r++)
        for (LONG v : r->nPosition)
            EXPECT_EQ(v, 0) << r->szKeyword;
}

TEST_F(UiModelTest, TheLocalesLetterGivesTheLetterTabPaper)
{
    PdSetLocaleInfo(LOCALE_ICOUNTRY, u"1");
    LoadVariant();
    EXPECT_EQ(ui_->nLocalePaperId, 1);
    const TABPAPER &t = ui_->DefTabPaper;
    EXPECT_EQ(t.nPaperSize, 1);
    EXPECT_EQ(t.sizPaper.cx, 2222);
    EXPECT_EQ(t.ofsHorzTab, 127);
    EXPECT_EQ(t.nNumberOfTab, 5);
    EXPECT_EQ(t.nSpaceAbove, 15);
    EXPECT_EQ(t.nSpaceBelow, 15);
    EXPECT_EQ(t.nGap, 5);
}

TEST_F(UiModelTest, TheLocalesA4GivesTheA4TabPaper)
{
    LoadVariant();
    const TABPAPER &t = ui_->DefTabPaper;
    EXPECT_EQ(t.nPaperSize, 9);
    EXPECT_EQ(t.sizPaper.cy, 2970);
    EXPECT_EQ(t.nSpaceAbove, 34);
    EXPECT_EQ(t.nGap, 10);
}

TEST_F(UiModelTest, BuiltInTablesAreWhole)
{
    // Every table ends, every list keeps its closing row, every index row
    // has a keyword and the index ends.
    for (int t = 0; t < CTRLTEXT_COUNT; t++) {
        SCOPED_TRACE(CtrlTextTableName(t));
        ASSERT_NE(Table(t), nullptr);
        EXPECT_NE(Table(t)[0].nCtrlId[0], 0) << "row 0 carries the template id or -1";
        EXPECT_NE(Table(t)[0].szKey[0], 0);
    }
    for (int l = 0; l < OPTLIST_COUNT; l++) {
        SCOPED_TRACE(OptListName(l));
        const OPTLIST &list = ui_->OptList[l];
        EXPECT_GT(CountListRows(list.pRows, list.cbRow), 0);
        EXPECT_LT(CountListRows(list.pRows, list.cbRow), (int)list.nCapacity);
    }
    for (int i = 0; i < OPTINDEX_ROWS; i++)
        EXPECT_NE(ui_->OptIndex[i].pszKeyword[0], 0) << i;
    EXPECT_EQ(ui_->OptIndex[OPTINDEX_ROWS].pszKeyword[0], 0);
    EXPECT_EQ(FindCtrlTextTable(ui_, "dlg_userpaper"), Table(CTRLTEXT_USERPAPER));
    EXPECT_EQ(FindCtrlTextTable(ui_, "Dlg_UserPape"), nullptr);
}

} // namespace

namespace {

// The option lists whose rows stand for values of the private record: with
// the sample read, each keyword carries the value the record (and the job)
// gives its meaning, and each list ends after its rows.
TEST_F(UiModelTest, OptionRowsCarryTheRecordsValues)
{
    LoadSample();
    struct Row {
        int list;
        std::vector<std::pair<const char *, LONG>> rows; // keyword, id, in order
    } const cases[] = {
        // pattern 0 float, 1 white-out; sizes 0, 1, 3; angles 0 +45, 1 0, 2 -45 degrees
        {OPTLIST_CP_PATTERN, {{"CP_Pattern1", 0}, {"CP_Pattern2", 1}}},
        {OPTLIST_CP_PATTERNSIZE, {{"CP_Size_Small", 0}, {"CP_Size_Normal", 1}, {"CP_Size_Large", 3}}},
        {OPTLIST_CP_ANGLE, {{"CP_Angle_45", 0}, {"CP_Angle_0", 1}, {"CP_Angle_M45", 2}}},
        {OPTLIST_NME_PAGETOPRINT, {{"NME_PTP_AllPages", 0}, {"NME_PTP_1stPageOnly", 1}}},
        {OPTLIST_HF_DATEPAGETOPRINT, {{"DateAllPages", 1}, {"DateFCoverOnly", 2}}},
        {OPTLIST_DPE_DT_PAGETOPRINT, {{"DPE_DateTimeAllPages", 1}, {"DPE_DateTime1stPageOnly", 2}}},
        {OPTLIST_DPE_PN_PRINTCOVER, {{"DPE_PageNumPrintFBCover", 1}, {"DPE_PageNumPrintBCover", 2}}},
        {OPTLIST_DPE_DT_POSITION,
         {{"DPE_DateTimeTopLeft", 1}, {"DPE_DateTimeTop", 2}, {"DPE_DateTimeTopRight", 3}, {"DPE_DateTimeLeft", 4},
          {"DPE_DateTimeCenter", 5}, {"DPE_DateTimeRight", 6}, {"DPE_DateTimeBottomLeft", 7},
          {"DPE_DateTimeBottom", 8}, {"DPE_DateTimeBottomRight", 9}}},
        {OPTLIST_DPE_PN_COLOR,
         {{"DPE_PageNumBlack", 1}, {"DPE_PageNumRed", 2}, {"DPE_PageNumGreen", 3}, {"DPE_PageNumBlue", 4},
          {"DPE_PageNumYellow", 5}, {"DPE_PageNumMagenta", 6}, {"DPE_PageNumCyan", 7}}},
        // header/footer colours 1 black, 2 red, 4 blue
        {OPTLIST_HFE_TEXTCOLOR, {{"HFE_Black", 1}, {"HFE_Red", 2}, {"HFE_Blue", 4}}},
        // 0 text and graphics in black, 1 everything; 3 delta row, 4 JPEG
        {OPTLIST_PRINTWITHBLACK_OP, {{"PrnBk_TextAndGraphics", 0}, {"PrnBk_All", 1}}},
        {OPTLIST_IMAGECOMPRESSION, {{"Comp_DeltaRow", 3}, {"Comp_JPEG", 4}}},
        // the common RGB source: 0 the device's RGB, 1 sRGB
        {OPTLIST_RGBPROF, {{"RGBProf_None", 0}, {"RGBProf_sRGB", 1}}},
        // watermark colours are COLORREFs; the fixed stamps are the device's
        // numbers, as the copy-protect string list gives them
        {OPTLIST_WM_COLOR,
         {{"WM_Color_Black", 0}, {"WM_Color_Red", 0x0000FF}, {"WM_Color_Green", 0x00FF00}, {"WM_Color_Blue", 0xFF0000}}},
        // the objects of a per-object colour adjustment
        {OPTLIST_COLADJ_EACHOBJECT, {{"CM_ObjectText", 0}, {"CM_ObjectPhoto", 1}, {"CM_ObjectFigure", 2}}},
        {OPTLIST_CP_FIXEDSTAMP,
         {{"CP_Fixed_Copy", 2}, {"CP_Fixed_Confidential", 5}, {"CP_Fixed_Invalid", 3}, {"CP_Fixed_InternalUse", 4}}},
    };
    for (const Row &c : cases) {
        SCOPED_TRACE(c.rows.front().first);
        for (size_t i = 0; i < c.rows.size(); i++) {
            const OPTIONITEM *r = ListRow(c.list, (int)i);
            EXPECT_STREQ(r->szKeyword, c.rows[i].first) << i;
            EXPECT_EQ(r->nId, c.rows[i].second) << c.rows[i].first;
            EXPECT_FALSE(NameOf(r).empty()) << c.rows[i].first << " has a text in the sample";
        }
        EXPECT_EQ(ListRow(c.list, (int)c.rows.size())->szKeyword[0], 0) << "the list ends";
    }
}

// What the sample's lists say of a value is what the value means: print with
// black's 0 turns text and graphics black, its 1 everything; the common RGB
// source the sample marks as its default is sRGB, the code the renderer
// prints as the sRGB profile.
TEST_F(UiModelTest, TheSamplesListsNameTheRecordsMeanings)
{
    LoadSample();
    EXPECT_EQ(NameOf(ListRow(OPTLIST_PRINTWITHBLACK_OP, 0)), u"Text/Graphics");
    EXPECT_EQ(NameOf(ListRow(OPTLIST_PRINTWITHBLACK_OP, 1)), u"All");
    EXPECT_EQ(NameOf(ListRow(OPTLIST_RGBPROF, 1)), u"sRGB");
    EXPECT_EQ(model_.Template.nCommonRGBColor, 1);
    // The font substitution's rows are the record's nTTFont values:
    // "FontSubstituteOFF" 0 (printer fonts replace the listed faces, the
    // ticked box) and "FontSubstituteON" 1.
    const OPTLISTINDEX *fs = nullptr;
    for (int i = 0; i < OPTINDEX_ROWS; i++)
        if (strcmp(ui_->OptIndex[i].pszKeyword, "FontSubstitute") == 0)
            fs = &ui_->OptIndex[i];
    ASSERT_NE(fs, nullptr);
    const OPTIONITEM *off = (const OPTIONITEM *)fs->pList, *on = (const OPTIONITEM *)(fs->pList + fs->cbRow);
    EXPECT_STREQ(off->szKeyword, "FontSubstituteOFF");
    EXPECT_EQ(off->nId, 0);
    EXPECT_STREQ(on->szKeyword, "FontSubstituteON");
    EXPECT_EQ(on->nId, 1);
}

// Without a description's watermarks the model offers its own six.
TEST_F(UiModelTest, BuiltInWatermarksAreTheModulesSix)
{
    struct Row {
        const char *key;
        const char16_t *title, *text;
        SHORT style;
        WORD size;
        SHORT angle;
        LONG x, y;
        WORD frame;
    } const rows[] = {
        {"WM_001", u"CONFIDENTIAL", u"Confidential", 1, 200, 0, 0, 0, 2},
        {"WM_002", u"TOP SECRET", u"Top Secret", 3, 48, 0, 28, -36, 3},
        {"WM_003", u"COPY", u"Copy", 3, 48, 0, 28, -36, 3},
        {"WM_004", u"DO NOT COPY", u"Do Not Copy", 3, 48, -45, 50, -50, 3},
        {"WM_005", u"DRAFT", u"Draft", 1, 114, 45, 0, 0, 1},
        {"WM_006", u"FINAL", u"Final", 1, 88, 45, 0, 0, 1},
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; i++) {
        const Row &r = rows[i];
        SCOPED_TRACE(r.key);
        alignas(8) WMARKINFO w;
        memcpy(&w, &ui_->WmkTable[i], sizeof w);
        EXPECT_STREQ(w.szKey, r.key);
        EXPECT_EQ(std::u16string((const char16_t *)w.szWmkTitle), r.title);
        EXPECT_EQ(std::u16string((const char16_t *)w.szWmkStr), r.text);
        EXPECT_EQ(std::u16string((const char16_t *)w.szFontName), u"Arial");
        EXPECT_EQ(w.nStyle, r.style);
        EXPECT_EQ(w.wSize, r.size);
        EXPECT_EQ(w.nAngle, r.angle);
        EXPECT_EQ(w.ptWmkPos.x, r.x);
        EXPECT_EQ(w.ptWmkPos.y, r.y);
        EXPECT_EQ(w.wFrame, r.frame);
    }
    EXPECT_EQ(ui_->WmkTable[6].szWmkTitle[0], 0);
}

} // namespace
