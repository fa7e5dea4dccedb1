// The printer picture, the logos and the option-dependent capabilities:
// which layers a request draws (the layer log), the pictures drawn through
// the module's export into a memory DC (PNGs beside the test), the logos of
// a page, and DC_BINS, DC_BINNAMES, DC_DUPLEX and DC_STAPLE for the sample
// model with a tray switched off.
#include <gtest/gtest.h>

#include "pdbase.h"
#include "feature/feature.h"
#include "feature/optiontable.h"
#include "iface/pddevdep_iface.h"
#include "pdplat/testapi.h"
#include "prnview.h"

#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// A device-option table of options with their choices, and the installed
// options block choosing among them.
class Options {
public:
    Options(std::initializer_list<std::pair<std::string, std::vector<std::string>>> options)
    {
        memset(&dev_, 0, sizeof dev_);
        for (const auto &o : options) {
            std::vector<OPTROW144> rows(o.second.size() + 1);
            memset(rows.data(), 0, rows.size() * sizeof(OPTROW144));
            for (size_t i = 0; i < o.second.size(); i++) {
                rows[i].cbSize = sizeof(OPTROW144);
                strncpy(rows[i].szKeyword, o.second[i].c_str(), 31);
            }
            choices_.push_back(rows);
        }
        table_.resize(choices_.size() + 1);
        memset(table_.data(), 0, table_.size() * sizeof(DEVOPTIONITEM));
        size_t i = 0;
        for (const auto &o : options) {
            table_[i].cbSize = sizeof(DEVOPTIONITEM);
            strncpy(table_[i].szKeyword, o.first.c_str(), 31);
            table_[i].nIndex = (LONG)i;
            table_[i].pChoices = choices_[i].data();
            i++;
        }
        dev_.nOptionCount = (DWORD)choices_.size();
    }
    // Chooses by position.
    void Choose(const char *option, LONG position)
    {
        for (size_t i = 0; i + 1 < table_.size(); i++)
            if (strcmp(table_[i].szKeyword, option) == 0)
                dev_.nOptionValue[i] = position;
    }
    DEVOPTIONITEM *Table() { return table_.data(); }
    DEVOPTION *Dev() { return &dev_; }

private:
    std::vector<std::vector<OPTROW144>> choices_;
    std::vector<DEVOPTIONITEM> table_;
    DEVOPTION dev_;
};

// The options the picture knows, each installed by choosing position 1.
Options PictureOptions()
{
    return Options({{"OpInTrayUnit", {"DisOpInTrayUnit", "OpInTrayUnit1", "OpInTrayUnit2", "OpInTrayUnit3"}},
                    {"OpOutTrayUnit", {"DisOpOutTrayUnit", "EnaOpOutTrayUnit"}},
                    {"OpDuplex", {"DisOpDuplex", "EnaOpDuplex"}},
                    {"OpMailBinKit", {"DisOpMailBinKit", "EnaOpMailBinKit"}},
                    {"OpSaddleKit", {"DisSaddleKit", "EnaSaddleKit"}}});
}

const int kOutBinCodes[12] = PRNVIEW_OUTBIN_CODES;

// A request: installed options given as "option=position", the page kind,
// the input tray, the destination codes set and the centre staple.
struct Request {
    std::vector<std::pair<const char *, LONG>> chosen;
    BYTE doc;
    const char *tray;
    std::vector<int> outBins;
    bool staple;
};

PRNVIEWINFO MakeInfo(Options &o, const Request &r)
{
    PRNVIEWINFO info;
    memset(&info, 0, sizeof info);
    for (const auto &c : r.chosen)
        o.Choose(c.first, c.second);
    info.bDocPage = r.doc;
    info.pDevOptionTable = o.Table();
    info.pDevOption = o.Dev();
    strncpy(info.szInTrayKey, r.tray, 31);
    for (int code : r.outBins)
        for (int i = 0; i < 12; i++)
            if (kOutBinCodes[i] == code)
                info.bOutBin[i] = 1;
    info.bCenterStaple = r.staple ? 1 : 0;
    return info;
}

std::string LayerLog(const PRNVIEWINFO &info)
{
    int ids[PRNVIEW_MAX_LAYERS];
    int n = PrnViewLayers(&info, ids, PRNVIEW_MAX_LAYERS);
    std::string s;
    for (int i = 0; i < n; i++)
        s += (i ? " " : "") + std::to_string(ids[i]);
    return s;
}

TEST(PrinterViewLayers, OptionsTrayAndDestinationChooseTheLayers)
{
    const struct {
        const char *what;
        Request request;
        const char *layers;
    } cases[] = {
        {"printer page: options only", {{{"OpOutTrayUnit", 1}, {"OpDuplex", 1}}, 0, "InTray1", {272}, true},
         "108 105 161 107"},
        {"nothing installed", {{}, 1, "", {}, false}, "101 105"},
        {"feed unit 2, path from tray 3", {{{"OpInTrayUnit", 2}}, 1, "InTray3", {}, false}, "101 105 103 115"},
        {"large-capacity unit, tray key in other case", {{{"OpInTrayUnit", 3}}, 1, "intraylct", {}, false},
         "101 105 104 121"},
        {"manual feed", {{{"OpInTrayUnit", 1}}, 1, "InTrayManual", {}, false}, "101 105 106 119"},
        {"a tray without a path", {{}, 1, "InTray9", {}, false}, "101 105"},
        {"output unit tray", {{{"OpOutTrayUnit", 1}}, 1, "", {272}, false}, "108 105 161 165"},
        {"output unit tray without the unit", {{}, 1, "", {272}, false}, "101 105"},
        {"258 is not a destination of the picture", {{{"OpOutTrayUnit", 1}}, 1, "", {258, 272}, false},
         "108 105 161 165"},
        {"mail bin 1", {{{"OpOutTrayUnit", 1}, {"OpMailBinKit", 1}}, 1, "", {277}, false}, "108 105 162 182"},
        {"mail bin 4", {{{"OpOutTrayUnit", 1}, {"OpMailBinKit", 1}}, 1, "", {280}, false}, "108 105 162 185"},
        {"274 comes before 277 and draws nothing",
         {{{"OpOutTrayUnit", 1}, {"OpMailBinKit", 1}}, 1, "", {274, 277}, false},
         "108 105 162"},
        {"a mail bin without the kit", {{{"OpOutTrayUnit", 1}}, 1, "", {277}, false}, "108 105 161"},
        {"centre staple with the saddle kit", {{{"OpOutTrayUnit", 1}, {"OpSaddleKit", 1}}, 1, "", {}, true},
         "108 105 163 179"},
        {"centre staple without it", {{{"OpOutTrayUnit", 1}}, 1, "", {}, true}, "108 105 161"},
        {"the mail bin is drawn before the saddle kit",
         {{{"OpOutTrayUnit", 1}, {"OpMailBinKit", 1}, {"OpSaddleKit", 1}}, 1, "", {}, true},
         "108 105 162 179"},
        {"a kit without the output unit", {{{"OpMailBinKit", 1}, {"OpSaddleKit", 1}}, 1, "", {}, false}, "101 105"},
        {"a stored position beyond the choices", {{{"OpDuplex", 7}, {"OpInTrayUnit", -1}}, 1, "", {}, false},
         "101 105"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Options o = PictureOptions();
        PRNVIEWINFO info = MakeInfo(o, c.request);
        EXPECT_EQ(LayerLog(info), c.layers);
    }

    // Keywords of the description in another letter case.
    Options upper({{"OPDUPLEX", {"DISOPDUPLEX", "enaopduplex"}}});
    PRNVIEWINFO info = MakeInfo(upper, {{{"OPDUPLEX", 1}}, 1, "", {}, false});
    EXPECT_EQ(LayerLog(info), "101 105 107");
    // No installed-options block: the plain printer.
    info.pDevOption = nullptr;
    EXPECT_EQ(LayerLog(info), "101 105");
}

// ---- pictures drawn through the module ---------------------------------------

class PrinterPicture : public ::testing::Test {
protected:
    void SetUp() override
    {
        PdSetDriverDir(DDPROC2_DRV);
        h_ = LoadLibraryW(u"PDDEVDEP.DLL");
        ASSERT_NE(h_, nullptr);
        api_.missing = PdBindExports(h_, PddevdepApi::Names(), PddevdepApi::kCount, &api_);
        ASSERT_NE(api_.DrawPrinterView, nullptr);
    }
    void TearDown() override
    {
        if (h_)
            FreeLibrary(h_);
        PdSetDriverDir(PD_BIN_DIR);
    }
    HMODULE h_ = NULL;
    PddevdepApi api_{};
};

// A memory DC of w x h 32-bit pixels filled with grey.
struct Canvas {
    HDC dc;
    HBITMAP bm;
    HGDIOBJ old;
    Canvas(int w, int h)
    {
        HDC screen = GetDC(NULL);
        dc = CreateCompatibleDC(screen);
        bm = CreateCompatibleBitmap(screen, w, h);
        ReleaseDC(NULL, screen);
        old = SelectObject(dc, bm);
        RECT r = {0, 0, w, h};
        HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
        FillRect(dc, &r, grey);
        DeleteObject(grey);
    }
    ~Canvas()
    {
        SelectObject(dc, old);
        DeleteObject(bm);
        DeleteDC(dc);
    }
    COLORREF At(int x, int y) { return PdGdiGetPixel(dc, x, y); }
};

bool White(COLORREF c) { return c == RGB(255, 255, 255); }
bool Black(COLORREF c) { return c == RGB(0, 0, 0); }
bool Reddish(COLORREF c) { return GetRValue(c) > 150 && GetGValue(c) < 80 && GetBValue(c) < 80; }
bool Bluish(COLORREF c) { return GetBValue(c) > 150 && GetRValue(c) < 80; }
bool Orange(COLORREF c) { return GetRValue(c) > 150 && GetGValue(c) > 60 && GetGValue(c) < 170 && GetBValue(c) < 60; }

TEST_F(PrinterPicture, ThreeOptionSetsAreDrawnLayerOnLayer)
{
    // The pane is 204 x 154; the picture's rectangle is inset by 2 pixels,
    // so layer pixel (x, y) lands at (x + 2, y + 2).
    struct Set {
        const char *name;
        Request request;
        const char *layers;
    } sets[] = {
        {"printer_page", {{{"OpDuplex", 1}}, 0, "InTray2", {}, false}, "101 105 107"},
        {"mailbin_tray3",
         {{{"OpInTrayUnit", 2}, {"OpOutTrayUnit", 1}, {"OpMailBinKit", 1}, {"OpDuplex", 1}}, 1, "InTray3", {278}, false},
         "108 105 103 162 107 115 183"},
        {"saddle_lct",
         {{{"OpInTrayUnit", 3}, {"OpOutTrayUnit", 1}, {"OpSaddleKit", 1}}, 1, "InTrayLCT", {272}, true},
         "108 105 104 163 121 165 179"},
    };
    std::ofstream log(std::string(DDPROC2_OUT) + "/prnview_layers.txt");
    DWORD objects = PdGdiObjectCount(0);
    for (const Set &s : sets) {
        SCOPED_TRACE(s.name);
        Options o = PictureOptions();
        PRNVIEWINFO info = MakeInfo(o, s.request);
        EXPECT_EQ(LayerLog(info), s.layers);
        log << s.name << ": " << LayerLog(info) << "\n";
        {
            Canvas c(204, 154);
            RECT r = {2, 2, 202, 152};
            EXPECT_NE(api_.DrawPrinterView(c.dc, &r, &info), 0);
            EXPECT_TRUE(PdGdiWritePng(c.dc, (std::string(DDPROC2_OUT) + "/prnview_" + s.name + ".png").c_str()));
            auto at = [&](int x, int y) { return c.At(x + 2, y + 2); };
            // White where no layer draws, the body's frame, the scanner.
            EXPECT_TRUE(White(at(190, 5)));
            EXPECT_TRUE(Black(at(70, 80)));
            EXPECT_TRUE(Black(at(72, 40)));
            // The duplex unit's grey where it is installed.
            if (std::string(s.name) != "saddle_lct")
                EXPECT_EQ(at(162, 64), RGB(160, 160, 160));
            else
                EXPECT_TRUE(White(at(162, 64)));
            if (std::string(s.name) == "printer_page") {
                EXPECT_TRUE(White(at(40, 90)));   // no output unit
                EXPECT_TRUE(White(at(130, 130))); // no feed unit
                EXPECT_EQ(at(130, 90), RGB(214, 214, 214)); // tray 1 without its path
            } else if (std::string(s.name) == "mailbin_tray3") {
                EXPECT_TRUE(Reddish(at(130, 119)));
                EXPECT_TRUE(Bluish(at(45, 27)));
                EXPECT_TRUE(Black(at(20, 24)));   // the mail bins
            } else {
                EXPECT_TRUE(Reddish(at(130, 138)));
                EXPECT_TRUE(Bluish(at(30, 70)));
                EXPECT_TRUE(Orange(at(41, 95)));
            }
            // The picture reaches the DC in one copy at its origin.
            std::string calls = PdGdiCallLog(c.dc);
            EXPECT_NE(calls.find("Blt(0,0,200,150,"), std::string::npos) << calls;
        }
    }
    EXPECT_EQ(PdGdiObjectCount(0), objects);

    // No request or no rectangle: nothing drawn.
    Canvas c(10, 10);
    RECT r = {0, 0, 10, 10};
    EXPECT_EQ(api_.DrawPrinterView(c.dc, &r, nullptr), 0);
    EXPECT_EQ(c.At(5, 5), RGB(128, 128, 128));
}

// A page with the controls the logos are placed by.
struct Page {
    HWND page, version, group, anchor;
    Page()
    {
        page = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 400, 300, NULL, NULL, NULL, NULL);
        version = Child(1301, 10, 10, 100, 20);
        group = Child(1007, 10, 200, 200, 50);
        anchor = Child(1074, 250, 150, 100, 30);
    }
    ~Page() { DestroyWindow(page); }
    HWND Child(int id, int x, int y, int w, int h)
    {
        return CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE, x, y, w, h, page, (HMENU)(INT_PTR)id, NULL,
                               NULL);
    }
    RECT Where(HWND h)
    {
        RECT r;
        GetWindowRect(h, &r);
        MapWindowPoints(NULL, page, (POINT *)&r, 2);
        return r;
    }
};

TEST_F(PrinterPicture, ThePackageDrawsNoPageLogoAndTheVersionLogoWhole)
{
    // Bitmaps 500 and 501 are not in the package: nothing drawn, nothing moved.
    Page p;
    Canvas c(400, 300);
    EXPECT_EQ(api_.DrawLogoImage(c.dc, p.page, nullptr, 6), 0);
    RECT r = p.Where(p.version);
    EXPECT_EQ(r.top, 10);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(c.At(340, 130), RGB(128, 128, 128));

    // The version logo without a mask is copied whole, centred on the point.
    EXPECT_NE(api_.DrawLogoVersionTab(c.dc, nullptr, 100, 50), 0);
    EXPECT_TRUE(White(c.At(100 - 48, 50 - 20)));      // its top-left corner
    EXPECT_TRUE(Bluish(c.At(100 - 48 + 10, 50 - 20 + 10)));
    EXPECT_EQ(c.At(100 - 49, 50), RGB(128, 128, 128)); // just outside
    PdGdiWritePng(c.dc, (std::string(DDPROC2_OUT) + "/logo_version.png").c_str());
}

TEST_F(PrinterPicture, LogosWithTheirMasksAreDrawnThroughThem)
{
    // A module with the printer-picture code and the logos the package
    // lacks.
    PdSetDriverDir(DDPROC2_LOGO);
    HMODULE m = LoadLibraryW(u"LOGOMOD.DLL");
    ASSERT_NE(m, nullptr);
    PddevdepApi logo;
    PdBindExports(m, PddevdepApi::Names(), PddevdepApi::kCount, &logo);
    auto drawLogo = logo.DrawLogoImage;
    auto drawVersion = logo.DrawLogoVersionTab;
    ASSERT_TRUE(drawLogo && drawVersion);

    {
        Page p;
        Canvas c(400, 300);
        // Not the version page: the version text stays.
        EXPECT_NE(drawLogo(c.dc, p.page, nullptr, 7), 0);
        EXPECT_EQ(p.Where(p.version).top, 10);
        // The logo (24 x 20) ends at the anchor's right edge, 8 pixels above
        // it: left 326, top 122.  The disc is red, the corners let the page
        // show through.
        EXPECT_TRUE(Reddish(c.At(326 + 12, 122 + 10)));
        EXPECT_EQ(c.At(326, 122), RGB(128, 128, 128));
        EXPECT_EQ(c.At(325, 132), RGB(128, 128, 128));
        PdGdiWritePng(c.dc, (std::string(DDPROC2_OUT) + "/logo_page.png").c_str());

        // The version page (low word 6): the version text moves its own
        // height above the group below it, left and size kept.
        EXPECT_NE(drawLogo(c.dc, p.page, nullptr, 0x10006), 0);
        RECT r = p.Where(p.version);
        EXPECT_EQ(r.top, 180);
        EXPECT_EQ(r.left, 10);
        EXPECT_EQ(r.right - r.left, 100);
        EXPECT_EQ(r.bottom - r.top, 20);
    }
    {
        // The version logo through its mask: the margin shows the page.
        Canvas c(200, 100);
        EXPECT_NE(drawVersion(c.dc, nullptr, 100, 50), 0);
        EXPECT_EQ(c.At(100 - 48 + 1, 50 - 20 + 1), RGB(128, 128, 128));
        EXPECT_TRUE(Bluish(c.At(100 - 48 + 10, 50 - 20 + 10)));
    }
    FreeLibrary(m);
}

// ---- device capabilities ---------------------------------------------------

class Capabilities : public PrinterPicture {
protected:
    void SetUp() override
    {
        PrinterPicture::SetUp();
        InitModel(&model_, FALSE);
        ZPDFILE *f = OpenZpdFile(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\PDDEVDEP.ZPD");
        ASSERT_NE(f, nullptr);
        model_.pFeatureSet = CreateFeatureSet(f, &model_);
        model_.pDevOptionTable = CreateDevOptionTable(f, model_.pFeatureSet, &model_.DefaultDevOption);
        InitDefaultDevOption(f, NULL, &model_.DefaultDevOption);
        CloseZpdFile(f);
        ASSERT_NE(model_.pFeatureSet, nullptr);
        ASSERT_NE(model_.pDevOptionTable, nullptr);
        dev_ = model_.DefaultDevOption;
    }
    void TearDown() override
    {
        FreeModel(&model_);
        PrinterPicture::TearDown();
    }
    BOOL Ask(WORD cap, void *out, DWORD *result)
    {
        return api_.DDProc_DeviceCapabilities(model_.pFeatureSet, model_.pDevOptionTable, nullptr, &dev_, cap, out,
                                              result);
    }
    PDMODEL model_;
    DEVOPTION dev_;
};

TEST_F(Capabilities, BinsLeaveOutATraySwitchedOff)
{
    // The sample model: Auto, trays 1-4 and the bypass; trays 3 and 4 are
    // options, installed by default.
    DWORD n = 0;
    ASSERT_TRUE(Ask(DC_BINS, nullptr, &n));
    EXPECT_EQ(n, 6u);
    ASSERT_TRUE(SetDevOptionChoice(&dev_, model_.pDevOptionTable, "OpInTray3", "DisOpInTray3"));
    ASSERT_TRUE(Ask(DC_BINS, nullptr, &n));
    ASSERT_EQ(n, 5u);
    WORD bins[8] = {};
    ASSERT_TRUE(Ask(DC_BINS, bins, &n));
    EXPECT_EQ(std::vector<WORD>(bins, bins + n), (std::vector<WORD>{7, 257, 258, 260, 4}));
    std::vector<WCHAR> names(24 * 8, 0xFFFF);
    ASSERT_TRUE(Ask(DC_BINNAMES, names.data(), &n));
    ASSERT_EQ(n, 5u);
    std::vector<std::u16string> got;
    for (DWORD i = 0; i < n; i++)
        got.push_back(std::u16string(&names[i * 24]));
    EXPECT_EQ(got, (std::vector<std::u16string>{u"Auto", u"Tray 1", u"Tray 2", u"Tray 4", u"Bypass Tray"}));
    EXPECT_EQ(names[24 * 5], 0xFFFF); // nothing written beyond the count
    // Switched on again.
    ASSERT_TRUE(SetDevOptionChoice(&dev_, model_.pDevOptionTable, "OpInTray3", "EnaOpInTray3"));
    ASSERT_TRUE(Ask(DC_BINNAMES, nullptr, &n));
    EXPECT_EQ(n, 6u);
}

TEST_F(Capabilities, ALongTrayNameIsCutToItsSlot)
{
    INTRAYITEM rows[2];
    memset(rows, 0, sizeof rows);
    rows[0].cbSize = sizeof(INTRAYITEM);
    strcpy(rows[0].szKeyword, "InTrayBig");
    rows[0].nId = 300;
    std::u16string name = u"A tray with a very long name indeed";
    memcpy(rows[0].szName, name.c_str(), name.size() * 2);
    PINTRAYITEM saved = model_.pFeatureSet->pInTray;
    model_.pFeatureSet->pInTray = rows;
    WCHAR out[48];
    memset(out, 0xFF, sizeof out);
    DWORD n = 0;
    ASSERT_TRUE(Ask(DC_BINNAMES, out, &n));
    model_.pFeatureSet->pInTray = saved;
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(std::u16string(out), name.substr(0, 23));
    EXPECT_EQ(out[23], 0);
    EXPECT_EQ(out[24], 0xFFFF);
}

TEST_F(Capabilities, DuplexAndStapleFollowTheirOptions)
{
    DWORD r = 9;
    ASSERT_TRUE(Ask(DC_DUPLEX, nullptr, &r));
    EXPECT_EQ(r, 1u);
    ASSERT_TRUE(Ask(DC_STAPLE, nullptr, &r));
    EXPECT_EQ(r, 1u);
    SetDevOptionChoice(&dev_, model_.pDevOptionTable, "OpDuplex", "DisOpDuplex");
    SetDevOptionChoice(&dev_, model_.pDevOptionTable, "OpOutTrayUnit", "DisOpOutTrayUnit");
    ASSERT_TRUE(Ask(DC_DUPLEX, nullptr, &r));
    EXPECT_EQ(r, 0u);
    ASSERT_TRUE(Ask(DC_STAPLE, nullptr, &r));
    EXPECT_EQ(r, 0u);
    // Any output unit other than none staples.
    SetDevOptionChoice(&dev_, model_.pDevOptionTable, "OpOutTrayUnit", "OpOutTrayUnit1");
    ASSERT_TRUE(Ask(DC_STAPLE, nullptr, &r));
    EXPECT_EQ(r, 1u);
    // Without the options: no duplex, no staple.
    Options none({{"OpHDD", {"DisOpHDD", "EnaOpHDD"}}});
    r = 9;
    EXPECT_TRUE(api_.DDProc_DeviceCapabilities(model_.pFeatureSet, none.Table(), nullptr, none.Dev(), DC_STAPLE,
                                               nullptr, &r));
    EXPECT_EQ(r, 0u);
    // The other capabilities are the caller's.
    r = 9;
    EXPECT_FALSE(Ask(DC_PAPERS, nullptr, &r));
    EXPECT_FALSE(Ask(DC_COPIES, nullptr, &r));
    EXPECT_EQ(r, 9u);
}

}  // namespace
