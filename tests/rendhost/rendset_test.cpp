// The renderer's settings image (validation, loading from the printer, the
// merge of the application's public fields with the binding rules, the
// write-back) and what it reads from the job owner's registry hive.  This
// program has no PDUICORE or PDUIPROC beside it, so it also shows how the
// renderer does without them.
#include "pdbase.h"
#include "control/rendsettings.h"
#include "devmode/devdmode.h"
#include "pdmodule.h"
#include "pdtext.h"
#include "pdplat/testapi.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Names the job owner's hive under HKEY_USERS. SetUp gives the same text to PdSetUserSid and
// OwnerKey builds its paths from it, so the two must stay equal or the stored values will not be
// found.
const char *kSid = "S-1-5-21-1000-2000-3000-1001";

// Widens char by char without decoding, so only ASCII text comes through correctly.
std::u16string U16(const char *s)
{
    return std::u16string(s, s + strlen(s));
}

// A small model: two papers, two media types, two trays, two resolutions.
struct Model {
    // Holds pointers to the arrays below, which live in the same object. A copied Model would
    // still point at the arrays of the one it came from, so pass it by reference only.
    FEATURESET fs = {};
    // The row tables are handed over as bare pointers without a count, and each keeps one zeroed
    // row after the filled ones. Leave that spare row when adding entries.
    alignas(8) PAPERSIZEITEM papers[3] = {};
    alignas(8) OPTROW240 media[3] = {};
    alignas(8) INTRAYITEM trays[3] = {};
    alignas(8) RESOLUTIONITEM resos[3] = {};
    alignas(8) OPTROW144 machines[3] = {};
    alignas(8) DEVOPTIONITEM options[2] = {};
    alignas(8) MACHINEINFO machineInfo[1] = {};
    alignas(8) MACHINEPAIR pairs[2] = {};

    Model()
    {
        Paper(0, "A4", 9, 2100, 2970, 42);
        // The user size has no dimensions of its own. They come from the application's
        // dmPaperWidth and dmPaperLength, while the margin of 50 still comes from this row.
        Paper(1, "UserSize", 256, 0, 0, 50);
        for (int i = 0; i < 2; i++) {
            // Gives Plain id 1 and Thick id 2; the trays below become Auto 7 and Tray1 257. The
            // merge looks for these ids, not for positions in the table.
            Row(media[i], i ? "Thick" : "Plain", i + 1);
            Row(trays[i], i ? "Tray1" : "Auto", i ? 257 : 7);
        }
        Row(resos[0], "Res600", 0);
        resos[0].nResoH = resos[0].nResoV = 600;
        // The diagonal of the two resolutions, cut to a whole number: 600 times the square root of
        // 2 is 848.5, giving 848; for 1200 it is 1697.06, giving 1697.
        resos[0].nResoHV = 848;
        Row(resos[1], "Res1200", 1);
        resos[1].nResoH = resos[1].nResoV = 1200;
        resos[1].nResoHV = 1697;
        fs.pPaperSize = papers;
        fs.pMediaType = media;
        fs.pInTray = trays;
        fs.pResolution = resos;
        fs.nCopiesMax = 99;
        // The device option "OpMachine" and the machine it names.
        Row(machines[0], "OpMachine1", 0);
        Row(machines[1], "OpMachine2", 1);
        options[0].cbSize = sizeof(DEVOPTIONITEM);
        strcpy(options[0].szKeyword, "OpMachine");
        // The place of this option's choice in DevOption.nOptionValue. The paper test therefore
        // sets nOptionValue[3] to 1 to choose the machine row whose id is 1.
        options[0].nIndex = 3;
        options[0].pChoices = machines;
        // Written in capitals although the choice's keyword is "OpMachine2". The printable-width
        // check passes only when the two are matched without regard to case.
        strcpy(machineInfo[0].szName, "OPMACHINE2");
        strcpy(pairs[0].szKey, "PrintableWidth");
        strcpy(pairs[0].szValue, "2970");
        machineInfo[0].nPairs = 2;
        machineInfo[0].pPairs = pairs;
        fs.pMachineInfo = machineInfo;
        fs.nMachineInfo = 1;
    }
    // Fills the head that all the row types share. The size is that of the actual row type, so one
    // helper serves rows of different lengths; the key must fit szKeyword, since strcpy does not
    // check.
    template <class R> static void Row(R &r, const char *key, LONG id)
    {
        r.cbSize = sizeof(R);
        strcpy(r.szKeyword, key);
        r.nId = id;
    }
    void Paper(int i, const char *key, LONG id, LONG w, LONG l, LONG margin)
    {
        PAPERSIZEITEM &p = papers[i];
        Row(p, key, id);
        // Copies no terminator: the array started zeroed, so the character after the name is
        // already 0. Filling the same row again with a shorter name would leave the old tail.
        for (size_t k = 0; key[k]; k++)
            p.szName[k] = (WCHAR)key[k];
        p.nPaperWidth = w;
        p.nPaperLength = l;
        // Four different values, so that swapped sides would show. A4 with margin 42 gets left 42,
        // top 43, right 44 and bottom 45.
        p.rcPaperMargin = {margin, margin + 1, margin + 2, margin + 3};
    }
};

// A valid image: the template, A4 portrait, one copy.
std::unique_ptr<DRVDEVMODE> ValidImage()
{
    std::unique_ptr<DRVDEVMODE> img(new DRVDEVMODE());
    memset(img.get(), 0, sizeof(DRVDEVMODE));
    DEVMODEW &d = img->dm.dmPublic;
    d.dmSpecVersion = DRVDM_SPECVERSION;
    d.dmSize = DRVDM_PUBLIC_SIZE;
    d.dmDriverExtra = DRVDM_DRIVER_EXTRA;
    // The template comes first because it fills the whole record; the assignments after it then
    // override single fields.
    BuildOEMDevTemplate(&img->dm.oem);
    img->dm.oem.nPaperSize = 9;
    img->dm.oem.nOrientation = 1;
    img->dm.oem.nDuplex = 1;
    img->dm.oem.nBinding = OEMDEV_BIND_AUTO;
    img->dm.oem.nResoH = img->dm.oem.nResoV = 600;
    // Must follow the last change to the private record, since any later change makes the stored
    // sum stale. The signature below lies outside that record and can be set afterwards.
    SetOEMDevChecksum(&img->dm.oem);
    img->dm.dwSignature = DRVDEVMODE_SIGNATURE;
    return img;
}

// Each row damages one thing in a fresh valid image. The rows that change the private record seal
// it again with a new checksum, so the refusal must come from the field itself; the last row
// leaves the sum stale on purpose.
TEST(RenderSettings, TheImageCheckRefusesEveryDamagedPart)
{
    struct Row {
        const char *what;
        void (*damage)(DRVDEVMODE *);
    } rows[] = {
        {"DEVMODE version 0x400", [](DRVDEVMODE *i) { i->dm.dmPublic.dmSpecVersion = 0x400; }},
        {"dmSize", [](DRVDEVMODE *i) { i->dm.dmPublic.dmSize = 218; }},
        {"dmDriverExtra", [](DRVDEVMODE *i) { i->dm.dmPublic.dmDriverExtra = 10000; }},
        {"signature", [](DRVDEVMODE *i) { i->dm.dwSignature = 0; }},
        {"record size", [](DRVDEVMODE *i) { i->dm.oem.dwSize2 = 10000; SetOEMDevChecksum(&i->dm.oem); }},
        {"owner", [](DRVDEVMODE *i) { i->dm.oem.szOwner[1] = 'X'; SetOEMDevChecksum(&i->dm.oem); }},
        {"PDL", [](DRVDEVMODE *i) { i->dm.oem.szPDL[0] = 'Q'; SetOEMDevChecksum(&i->dm.oem); }},
        {"checksum", [](DRVDEVMODE *i) { i->dm.oem.nCopies++; }},
    };
    // The temporary image lives until the end of the whole expression, so the pointer into it is
    // still good during the check. Without this positive case, a check that refused everything
    // would pass the loop below.
    EXPECT_TRUE(CheckDevModeImage(&ValidImage()->dm.dmPublic));
    EXPECT_FALSE(CheckDevModeImage(NULL));
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        auto img = ValidImage();
        r.damage(img.get());
        EXPECT_FALSE(CheckDevModeImage(&img->dm.dmPublic));
    }
}

// ---- the merge -------------------------------------------------------------

struct Caps {
    LONG fourBind, driverBooklet, adhesive;
};
// In the order of Caps: four binding positions, booklet made by the driver, adhesive binding. The
// loop copies them into bBindingEdge, bBookletPrint and bAdhesiveBind.
const Caps kTwoPos = {0, 0, 0}, kFourPos = {1, 0, 0}, kDriverBooklet = {0, 1, 0}, kAdhesive = {0, 0, 1};

// One merge, as input and result. In the rows nDuplex is 1 for simplex, 2 for duplex and 3 for a
// booklet. nBinding is 14 for automatic, 15 for left and 17 for top on two-position models, and 0
// to 7 on four-position ones.
struct DuplexCase {
    const char *what;
    Caps caps;
    // private settings before
    BYTE nOrientation, nDuplex, nBinding, bNup, nNup, bLayout, bMusenToji;
    // the application's DEVMODE (dmFields: DM_DUPLEX | DM_ORIENTATION unless 0)
    SHORT dmOrientation, dmDuplex;
    // after
    BYTE nDuplexAfter, nBindingAfter;
    // The public value written back follows the resulting edge, not the request. In "a fixed edge
    // stays" the application asks for 3, but the kept left edge of a portrait sheet turns it into
    // 2.
    SHORT dmDuplexAfter;
};

// The wanted edge depends on the request and on how the sheet finally lies. Portrait with short
// edge gives top (17), but 2-up turns the sheet, so the same request gives left (15). With four
// positions an edge already in the right pair stays (1 stays 1); otherwise the pair's first is
// taken, so 5 becomes 0 and 0 becomes 6 for a portrait short edge.
TEST(RenderSettings, DuplexAndBindingMergeByModelOrientationLayoutAndNup)
{
    const DuplexCase rows[] = {
        // Two-position models: the automatic edge of A4 is left on a portrait sheet.
        {"portrait short edge: top", kTwoPos, 1, 1, 14, 0, 0, 0, 0, 1, 3, 2, 17, 3},
        {"portrait long edge: stays automatic", kTwoPos, 1, 1, 14, 0, 0, 0, 0, 1, 2, 2, 14, 2},
        {"landscape long edge: stays automatic", kTwoPos, 2, 1, 14, 0, 0, 0, 0, 2, 2, 2, 14, 2},
        {"landscape short edge: left", kTwoPos, 2, 1, 14, 0, 0, 0, 0, 2, 3, 2, 15, 3},
        {"portrait long edge, layout: sheet turned", kTwoPos, 1, 1, 14, 0, 0, 1, 0, 1, 2, 2, 14, 2},
        {"portrait short edge, 2-up", kTwoPos, 1, 1, 14, 1, 1, 0, 0, 1, 3, 2, 15, 3},
        {"poster: nothing but duplex", kTwoPos, 1, 1, 14, 1, 8, 0, 0, 1, 3, 2, 14, 2},
        {"simplex", kTwoPos, 1, 2, 14, 0, 0, 0, 0, 1, 1, 1, 14, 1},
        {"a fixed edge stays", kTwoPos, 1, 1, 15, 0, 0, 0, 0, 1, 3, 2, 15, 2},
        // Four-position models: pairs {0,1} {2,3} long edge, {4,5} {6,7} short edge.
        {"4bind portrait long", kFourPos, 1, 1, 5, 0, 0, 0, 0, 1, 2, 2, 0, 2},
        {"4bind portrait long keeps 1", kFourPos, 1, 1, 1, 0, 0, 0, 0, 1, 2, 2, 1, 2},
        {"4bind portrait short", kFourPos, 1, 1, 0, 0, 0, 0, 0, 1, 3, 2, 6, 3},
        {"4bind landscape short", kFourPos, 2, 1, 0, 0, 0, 0, 0, 2, 3, 2, 4, 3},
        {"4bind 2-up turns", kFourPos, 1, 1, 0, 1, 1, 0, 0, 1, 2, 2, 2, 2},
        {"4bind poster counts as none", kFourPos, 1, 1, 5, 1, 8, 0, 0, 1, 2, 2, 0, 2},
        {"4bind 6 changes nothing", kFourPos, 1, 1, 5, 1, 6, 0, 0, 1, 2, 2, 5, 3},
        // A booklet or adhesive binding done by the device.
        {"device booklet, simplex asked", kTwoPos, 1, 3, 15, 0, 0, 0, 0, 1, 1, 1, 15, 1},
        {"device booklet landscape: top", kTwoPos, 2, 3, 15, 0, 0, 0, 0, 2, 2, 3, 17, 2},
        {"device booklet portrait: left", kTwoPos, 1, 3, 17, 0, 0, 0, 0, 1, 2, 3, 15, 2},
        {"device booklet 2-up portrait: top", kTwoPos, 1, 3, 15, 1, 1, 0, 0, 1, 2, 3, 17, 2},
        {"device booklet poster: unchanged", kTwoPos, 2, 3, 15, 1, 8, 0, 0, 2, 2, 3, 15, 2},
        {"driver booklet stays", kDriverBooklet, 1, 3, 14, 0, 0, 0, 0, 1, 1, 3, 14, 2},
        {"adhesive, simplex asked", kAdhesive, 1, 2, 15, 0, 0, 0, 1, 1, 1, 1, 15, 1},
    };
    // Shared by all rows, which is sound only because the loop sets all three capabilities again
    // for each row.
    Model m;
    for (const DuplexCase &r : rows) {
        SCOPED_TRACE(r.what);
        m.fs.caps.bBindingEdge = r.caps.fourBind;
        m.fs.caps.bBookletPrint = r.caps.driverBooklet;
        m.fs.caps.bAdhesiveBind = r.caps.adhesive;
        auto img = ValidImage();
        // Refers into the image, so the checks after the merge see its results without fetching
        // the record again.
        OEMDEV &o = img->dm.oem;
        o.nOrientation = r.nOrientation;
        o.nDuplex = r.nDuplex;
        o.nBinding = r.nBinding;
        o.bNup = r.bNup;
        o.nNup = r.nNup;
        o.bLayout = r.bLayout;
        o.bMusenToji = r.bMusenToji;
        img->dm.dmPublic.dmFields = DM_DUPLEX;
        DEVMODEW app = {};
        app.dmFields = DM_DUPLEX | DM_ORIENTATION;
        app.dmOrientation = r.dmOrientation;
        app.dmDuplex = r.dmDuplex;
        // The NULL stands for the device options, which these cases do not need, and the final 0
        // leaves the spreadsheet control off.
        MergePublicFieldsWith(img.get(), &app, WSTR("P"), &m.fs, NULL, 0);
        EXPECT_EQ(o.nDuplex, r.nDuplexAfter);
        EXPECT_EQ(o.nBinding, r.nBindingAfter);
        EXPECT_EQ(img->dm.dmPublic.dmDuplex, r.dmDuplexAfter);
    }
}

// Runs the same simplex request with the control off and on. Off, the request wins: duplex becomes
// 1 and the left edge stays. On, the booklet stays and its edge is worked out again, from 15 to
// 17, as in the landscape booklet row above.
TEST(RenderSettings, TheSpreadsheetHostKeepsItsDuplexWhenTheControlIsOn)
{
    Model m;
    for (LONG ctrl : {0, 1}) {
        SCOPED_TRACE(ctrl);
        auto img = ValidImage();
        OEMDEV &o = img->dm.oem;
        PdCopyText(o.szAppName, 16, WSTR("excel.exe"));
        // The application sets only DM_DUPLEX, so the orientation that decides the edge can come
        // only from here.
        o.nOrientation = 2;
        o.nDuplex = 3;  // a booklet the device binds
        o.nBinding = 15;
        DEVMODEW app = {};
        app.dmFields = DM_DUPLEX;
        app.dmDuplex = DMDUP_SIMPLEX;
        MergePublicFieldsWith(img.get(), &app, WSTR("P"), &m.fs, NULL, ctrl);
        if (ctrl) {
            // The host's duplex is ignored; the edge follows the settings' landscape.
            EXPECT_EQ(o.nDuplex, 3);
            EXPECT_EQ(o.nBinding, 17);
        } else {
            EXPECT_EQ(o.nDuplex, 1);
            EXPECT_EQ(o.nBinding, 15);
        }
    }
}

TEST(RenderSettings, CopiesPaperMediaSourceAndResolutionMerge)
{
    Model m;
    // With collation a request is held within 1 and the model's maximum of 99, so 0 gives 1 and
    // 150 gives 99. Without collation a request above the maximum falls back to 1 instead: 150
    // gives 1, while 99 is still taken.
    struct Copies {
        BYTE collate;
        SHORT asked, got;
    } copies[] = {{1, 0, 1}, {1, 150, 99}, {1, 5, 5}, {0, 150, 1}, {0, 0, 1}, {0, 99, 99}};
    for (const Copies &c : copies) {
        SCOPED_TRACE(std::to_string(c.collate) + " " + std::to_string(c.asked));
        auto img = ValidImage();
        img->dm.oem.bCollate = c.collate;
        DEVMODEW app = {};
        app.dmFields = DM_COPIES;
        app.dmCopies = c.asked;
        MergePublicFieldsWith(img.get(), &app, WSTR("P"), &m.fs, NULL, 0);
        EXPECT_EQ(img->dm.oem.nCopies, (WORD)c.got);
        EXPECT_EQ(img->dm.dmPublic.dmCopies, c.got);
    }

    // A paper of the table with its size and margins; an unknown id changes nothing.
    auto img = ValidImage();
    // Starts on a paper other than the one asked for, so that merging 9 is a real change and has
    // to bring the size and margins along.
    img->dm.oem.nPaperSize = 256;
    DEVMODEW app = {};
    app.dmFields = DM_PAPERSIZE | DM_MEDIATYPE | DM_DEFAULTSOURCE | DM_PRINTQUALITY | DM_YRESOLUTION;
    app.dmPaperSize = 9;
    app.dmMediaType = 2;
    app.dmDefaultSource = 257;
    app.dmPrintQuality = app.dmYResolution = 1200;
    MergePublicFieldsWith(img.get(), &app, WSTR("P"), &m.fs, NULL, 0);
    OEMDEV &o = img->dm.oem;
    EXPECT_EQ(o.nPaperSize, 9);
    EXPECT_EQ(o.sizPaper.cx, 2100);
    EXPECT_EQ(o.sizPaper.cy, 2970);
    EXPECT_EQ(o.rcMargin.left, 42);
    EXPECT_EQ(o.rcMargin.bottom, 45);
    EXPECT_EQ(o.nMediaType, 2);
    EXPECT_EQ(o.nDefaultSource, 257);
    EXPECT_EQ(o.nResoH, 1200);
    EXPECT_EQ(o.nResoHV, 1697);
    app.dmPaperSize = 77;
    app.dmMediaType = 5;
    app.dmDefaultSource = 300;
    // The vertical resolution still asks for 1200, but no row pairs 700 with 1200, so the pair as
    // a whole is refused and the earlier 1200 stays.
    app.dmPrintQuality = 700;
    MergePublicFieldsWith(img.get(), &app, WSTR("P"), &m.fs, NULL, 0);
    EXPECT_EQ(o.nPaperSize, 9);
    EXPECT_EQ(o.nMediaType, 2);
    EXPECT_EQ(o.nDefaultSource, 257);
    EXPECT_EQ(o.nResoV, 1200);

    // The user size is taken again even when it is already chosen; with the
    // printable-width mode 2 the width is cut to the chosen machine's limit.
    o.nPaperSize = 256;
    app.dmFields = DM_PAPERSIZE;
    app.dmPaperSize = 256;
    app.dmPaperWidth = 2500;
    app.dmPaperLength = 3000;
    MergePublicFieldsWith(img.get(), &app, WSTR("P"), &m.fs, m.options, 0);
    EXPECT_EQ(o.sizPaper.cx, 2500);
    EXPECT_EQ(o.rcMargin.left, 50);
    // From here the merge follows a chain: option value 1 at index 3 names OpMachine2, its machine
    // entry gives PrintableWidth "2970", and the asked width of 4000 is cut to that. The length of
    // 3000 is still in the application's DEVMODE and is not cut.
    m.fs.caps.nCustomPaperType = 2;
    app.dmPaperWidth = 4000;
    img->devDMode.DevOption.nOptionValue[3] = 1;  // OpMachine2
    MergePublicFieldsWith(img.get(), &app, WSTR("P"), &m.fs, m.options, 0);
    // The merge stores the limit it found in the feature set, so the call changes the model as
    // well as the image.
    EXPECT_EQ((LONG)m.fs.nPrintableWidth, 2970);
    EXPECT_EQ(o.sizPaper.cx, 2970);
    EXPECT_EQ(o.sizPaper.cy, 3000);
}

TEST(RenderSettings, TheWriteBackMakesThePublicFieldsAgree)
{
    Model m;
    // This is not a DMCOLOR value passed straight through: DMCOLOR_COLOR is 2 in Windows, yet the
    // result expected here is monochrome. Without a model, at the end of the test, the result is
    // colour.
    m.fs.byDmColor = 2;
    auto img = ValidImage();
    OEMDEV &o = img->dm.oem;
    o.nOrientation = 2;
    o.nPaperSize = 9;
    o.sizPaper.cx = 2100;
    o.sizPaper.cy = 2970;
    o.nCopies = 3;
    o.nDefaultSource = 257;
    o.nMediaType = 2;
    // Different values for the two directions, so that swapping dmPrintQuality and dmYResolution
    // would be noticed.
    o.nResoH = 1200;
    o.nResoV = 600;
    // The device name is cut at the first comma, so the driver and port behind it do not reach
    // dmDeviceName.
    UpdatePublicFieldsWith(img.get(), WSTR("XL Sample,winspool,Ne00:"), &m.fs);
    const DEVMODEW &d = img->dm.dmPublic;
    EXPECT_EQ(std::u16string((const char16_t *)d.dmDeviceName), u"XL Sample");
    // The form name is the display name of the table row with the chosen paper id, here row 0 with
    // id 9.
    EXPECT_EQ(std::u16string((const char16_t *)d.dmFormName), u"A4");
    EXPECT_EQ(d.dmOrientation, 2);
    EXPECT_EQ(d.dmPaperSize, 9);
    EXPECT_EQ(d.dmPaperWidth, 2100);
    EXPECT_EQ(d.dmPaperLength, 2970);
    EXPECT_EQ(d.dmScale, 100);
    EXPECT_EQ(d.dmCopies, 3);
    EXPECT_EQ(d.dmDefaultSource, 257);
    EXPECT_EQ(d.dmPrintQuality, 1200);
    EXPECT_EQ(d.dmYResolution, 600);
    EXPECT_EQ(d.dmColor, DMCOLOR_MONOCHROME);
    EXPECT_EQ(d.dmTTOption, DMTT_BITMAP);
    EXPECT_EQ(d.dmICMMethod, 1u);
    EXPECT_EQ(d.dmICMIntent, 2u);
    EXPECT_EQ(d.dmMediaType, 2u);
    // A long name keeps 31 characters.
    std::u16string longName(40, u'n');
    // dmDeviceName has room for 32 characters including the terminator, so 31 of the 40 remain.
    // The NULL model must be accepted too.
    UpdatePublicFieldsWith(img.get(), (LPCWSTR)longName.c_str(), NULL);
    EXPECT_EQ(std::u16string((const char16_t *)d.dmDeviceName), longName.substr(0, 31));
    EXPECT_EQ(d.dmColor, DMCOLOR_COLOR);
}

// ---- loading from the printer --------------------------------------------------

class PrinterSettingsTest : public ::testing::Test {
protected:
    // Opened in SetUp and closed in TearDown. OwnerTest lends the same handle to its device and
    // must not close it.
    HANDLE h = NULL;
    void SetUp() override
    {
        // The simulated registry and spooler outlast a single test, so each test clears them
        // before adding its own printer.
        PdRegistryReset();
        PdSpoolReset();
        PdSetUserSid(kSid, u"pduser");
        PdSetThreadToken(FALSE);
        PdSetComputerName(u"PDTESTPC");
        ASSERT_TRUE(PdAddPrinter(WSTR("XL Sample"), WSTR("USB001"), WSTR("XL Driver"), TRUE));
        // Full access is needed because the tests write printer data through this handle as well
        // as reading it.
        PRINTER_DEFAULTSW all = {NULL, NULL, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW((LPWSTR)WSTR("XL Sample"), &h, &all));
    }
    void TearDown() override
    {
        ClosePrinter(h);
        PdSpoolReset();
        PdRegistryReset();
        // A test may rename the computer, and the name belongs to the whole process, so it is put
        // back for the tests that follow.
        PdSetComputerName(u"PDTESTPC");
    }
    // The printer's DEVMODE with a mark in the private settings, and its
    // printer-wide block with a mark (both parts, or the first only).
    void StorePrinterSettings(bool wholeBlock)
    {
        auto img = ValidImage();
        img->dm.oem.nCopies = 7;
        // The mark changes the record, so it must be sealed again; with a stale checksum the
        // stored image would be refused and the mark would never show.
        SetOEMDevChecksum(&img->dm.oem);
        ASSERT_TRUE(PdSetPrinterDevMode(WSTR("XL Sample"), &img->dm.dmPublic, DRVDM_SIZE));
        DEVDMODE block = {};
        BuildDefaultDevDMode(&block, NULL);
        block.DevOption.nOptionValue[0] = 5;
        if (wholeBlock) {
            // A failing ASSERT leaves only this helper, not the calling test, which would then go
            // on with half-stored settings.
            ASSERT_EQ(WritePrinterDevDMode(h, &block), (DWORD)ERROR_SUCCESS);
        } else {
            // Writes the first value by name and with the first part's length, so the second part
            // stays absent and the block cannot be read as a whole.
            ASSERT_EQ(SetPrinterDataW(h, (LPWSTR)WSTR("Private DevMode01"), REG_BINARY, (LPBYTE)&block,
                                      DEVDMODE_PART1_SIZE),
                      (DWORD)ERROR_SUCCESS);
        }
    }
};

TEST_F(PrinterSettingsTest, ThePrintersSettingsAndTheApplicationsPrivatePart)
{
    StorePrinterSettings(true);
    auto target = ValidImage();
    // Without an application DEVMODE both marks must come from the printer: 7 from its DEVMODE and
    // 5 from its printer-wide block.
    ASSERT_TRUE(BuildRenderSettings(target.get(), NULL, h, WSTR("XL Sample"), RENDSET_PDEV));
    EXPECT_EQ(target->dm.oem.nCopies, 7);
    EXPECT_EQ(target->devDMode.DevOption.nOptionValue[0], 5);
    EXPECT_TRUE(CheckDevModeImage(&target->dm.dmPublic));

    // A valid application DEVMODE brings its private settings.
    auto app = ValidImage();
    app->dm.oem.nCopies = 2;
    SetOEMDevChecksum(&app->dm.oem);
    ASSERT_TRUE(BuildRenderSettings(target.get(), &app->dm.dmPublic, h, WSTR("XL Sample"), RENDSET_PDEV));
    EXPECT_EQ(target->dm.oem.nCopies, 2);
    // The application's image carries a zeroed block, so the 5 shows that the printer-wide block
    // still comes from the printer and not from the application.
    EXPECT_EQ(target->devDMode.DevOption.nOptionValue[0], 5);

    // Version 0x400: its private part is refused, its public fields merged.
    app->dm.dmPublic.dmSpecVersion = 0x400;
    app->dm.dmPublic.dmFields = DM_ORIENTATION;
    app->dm.dmPublic.dmOrientation = DMORIENT_LANDSCAPE;
    ASSERT_TRUE(BuildRenderSettings(target.get(), &app->dm.dmPublic, h, WSTR("XL Sample,x"), RENDSET_PDEV));
    // The copies are back at the printer's 7 although the target held 2 from the call before: the
    // image is built anew each time, and only the orientation is merged from the refused DEVMODE.
    EXPECT_EQ(target->dm.oem.nCopies, 7);
    EXPECT_EQ(target->dm.oem.nOrientation, 2);
    EXPECT_EQ(target->dm.dmPublic.dmOrientation, 2);
    EXPECT_EQ(std::u16string((const char16_t *)target->dm.dmPublic.dmDeviceName), u"XL Sample");
    EXPECT_TRUE(OEMDevChecksumValid(&target->dm.oem));

    // Copying the parts: a refused private part leaves the target's own.
    auto parts = ValidImage();
    // Not sealed after the change. The check at the end therefore also shows that the call
    // computes the checksum again after merging.
    parts->dm.oem.nCopies = 42;
    ASSERT_TRUE(BuildRenderSettings(parts.get(), &app->dm.dmPublic, h, WSTR("XL Sample"),
                                    RENDSET_MERGE_APP | RENDSET_COPY_PARTS));
    EXPECT_EQ(parts->dm.oem.nCopies, 42);
    EXPECT_EQ(parts->dm.dmPublic.dmOrientation, 2);
    EXPECT_TRUE(OEMDevChecksumValid(&parts->dm.oem));
}

TEST_F(PrinterSettingsTest, WithoutTheDefaultsModuleNothingInvalidIsHandedOn)
{
    // A second part missing: the printer's own DEVMODE with the model's block.
    StorePrinterSettings(false);
    auto target = ValidImage();
    ASSERT_TRUE(BuildRenderSettings(target.get(), NULL, h, WSTR("XL Sample"), RENDSET_PDEV));
    EXPECT_TRUE(CheckDevModeImage(&target->dm.dmPublic));
    EXPECT_EQ(target->dm.oem.nCopies, 7);
    EXPECT_EQ(target->dm.oem.nResoH, 600);
    // The stored first part carries a 5. An incomplete block must be replaced as a whole by the
    // model's defaults, not mixed with the part that could be read.
    EXPECT_EQ(target->devDMode.DevOption.nOptionValue[0], PdModule()->Model.DefaultDevOption.nOptionValue[0]);
    EXPECT_NE(target->devDMode.HTInfo.DevPelsDPI + target->devDMode.HTInfo.HTPatternSize, 0u);

    // No printer DEVMODE either: the image cannot be built.
    ASSERT_TRUE(PdSetPrinterDevMode(WSTR("XL Sample"), NULL, 0));
    // Clears the old error, so that the code checked below can only come from the failing call.
    SetLastError(0);
    EXPECT_FALSE(BuildRenderSettings(target.get(), NULL, h, WSTR("XL Sample"), RENDSET_PDEV));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_MOD_NOT_FOUND);
    EXPECT_FALSE(LoadPrinterDevModeImage(NULL, h, NULL));
}

TEST_F(PrinterSettingsTest, TheSaveFlagWritesTheBlockBackInTwoParts)
{
    StorePrinterSettings(true);
    // Makes the stored block incomplete, so the model's defaults take its place. Reading it back
    // successfully afterwards shows that both parts were written, and the first option no longer
    // holds the mark 5.
    DeletePrinterDataW(h, (LPWSTR)WSTR("Private DevMode02"));
    ASSERT_TRUE(BuildRenderSettings(NULL, NULL, h, WSTR("XL Sample"), RENDSET_SAVE_DEVBLOCK));
    DEVDMODE back = {};
    ASSERT_EQ(ReadPrinterDevDMode(h, &back), (DWORD)ERROR_SUCCESS);
    EXPECT_EQ(back.DevOption.nOptionValue[0], PdModule()->Model.DefaultDevOption.nOptionValue[0]);
}

// ---- the job owner's registry -----------------------------------------------------

TEST_F(PrinterSettingsTest, TheJobsMachineDecidesThePrinterPart)
{
    struct Row {
        const char16_t *name, *machine, *part;
    } rows[] = {
        {u"Queue", nullptr, u"Queue"},
        {u"Queue", u"PDTESTPC", u"Queue"},
        {u"Queue", u"pdtestpc", u"Queue"},  // this computer in another case
        {u"Queue", u"OTHERPC", u"OTHERPC\\Queue"},
        {u"\\\\OTHERPC\\Queue", u"otherpc", u"OTHERPC\\Queue"},
    };
    for (const Row &r : rows) {
        WCHAR out[260];
        EXPECT_EQ(GetRealPrinterName((LPCWSTR)r.name, (LPCWSTR)r.machine, out, 260), 0u);
        EXPECT_EQ(std::u16string((const char16_t *)out), r.part);
    }
}

class OwnerTest : public PrinterSettingsTest {
protected:
    XLPDEV *pdev = nullptr;
    DWORD job = 0;
    void SetUp() override
    {
        PrinterSettingsTest::SetUp();
        pdev = (XLPDEV *)calloc(1, sizeof(XLPDEV));
        pdev->pRun = (XLRUN *)calloc(1, sizeof(XLRUN));
        // Points into the same allocation, so the device must stay where it is; a byte copy would
        // still use the first one's settings.
        pdev->pSettings = &pdev->dmImage;
        memcpy(pdev->pSettings, ValidImage().get(), sizeof(DRVDEVMODE));
        pdev->hPrinter = h;
        DOC_INFO_1W doc = {};
        doc.pDocName = (LPWSTR)WSTR("owner");
        // Opens a real job, since its owner and machine decide which registry key is read. The
        // spooler notes the machine here, so renaming the computer later does not change the job.
        job = StartDocPrinterW(h, 1, (LPBYTE)&doc);
        ASSERT_NE(job, 0u);
        pdev->nJobId = job;
    }
    void TearDown() override
    {
        // The document must be ended while the handle is still open; the base class closes it
        // afterwards.
        EndDocPrinter(h);
        free(pdev->pRun);
        free(pdev);
        PrinterSettingsTest::TearDown();
    }
    // Creates the key with any missing levels above it, or opens it if it is there. The caller
    // closes the handle. "XL Driver" is the driver name given to PdAddPrinter, and "Vendor" is
    // what the tests pass to the reader.
    static HKEY OwnerKey(const std::u16string &part)
    {
        std::u16string path = U16(kSid) + u"\\Software\\Vendor\\XL Driver\\" + part;
        HKEY k = NULL;
        EXPECT_EQ(RegCreateKeyExW(HKEY_USERS, (LPCWSTR)path.c_str(), 0, NULL, 0, KEY_ALL_ACCESS, NULL, &k, NULL),
                  ERROR_SUCCESS);
        return k;
    }
    static bool OwnerKeyExists(const std::u16string &part)
    {
        std::u16string path = U16(kSid) + u"\\Software\\Vendor\\XL Driver\\" + part;
        HKEY k = NULL;
        // Only opens, never creates, so that looking for the key cannot itself bring it into
        // being.
        if (RegOpenKeyExW(HKEY_USERS, (LPCWSTR)path.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS)
            return false;
        RegCloseKey(k);
        return true;
    }
    static void Set(HKEY k, const char16_t *name, DWORD type, const void *data, DWORD cb)
    {
        ASSERT_EQ(RegSetValueExW(k, (LPCWSTR)name, 0, type, (const BYTE *)data, cb), ERROR_SUCCESS);
    }
};

TEST_F(OwnerTest, StoredCredentialsReachTheirOwnFields)
{
    // The fields are packed without gaps: type at 0, user name 1 to 162 (81 characters), password
    // at 163 with its length at 244, department at 246, 255 and 328, server setting at 330, tree
    // name at 332, expense code at 413, 422 and 495. Together that makes 497 bytes. Many offsets
    // are odd, so the numbers go in by memcpy.
    BYTE rec[497] = {};
    rec[0] = 1;
    const char16_t user[] = u"Ada";
    memcpy(rec + 1, user, sizeof user);
    memset(rec + 163, 0xA1, 81);
    SHORT n = 16;
    memcpy(rec + 244, &n, 2);
    memcpy(rec + 246, "Dept0042X", 9);  // no terminator: cut to 8 characters
    memset(rec + 255, 0xB2, 73);
    n = 500;  // a length beyond its field
    memcpy(rec + 328, &n, 2);
    n = 3;
    memcpy(rec + 330, &n, 2);
    strcpy((char *)rec + 332, "CORP");
    strcpy((char *)rec + 413, "EXP1");
    memset(rec + 422, 0xC3, 73);
    n = 32;
    memcpy(rec + 495, &n, 2);
    // As long as the whole MSAuthInput field; checking byte 4451 below shows that the copy reaches
    // its very end.
    std::vector<BYTE> server(4452, 0x5A);
    HKEY k = OwnerKey(u"XL Sample");
    DWORD one = 1;
    Set(k, u"UserAuthSet", REG_DWORD, &one, 4);
    Set(k, u"UserAuth", REG_BINARY, rec, sizeof rec);
    Set(k, u"UserAuth_MiddleServer", REG_BINARY, server.data(), 4452);
    Set(k, u"DriverJobId", REG_BINARY, "JOB-0001", 9);
    RegCloseKey(k);
    OEMDEV &o = pdev->dmImage.dm.oem;
    // An older value in the field, which the stored "CORP" must replace.
    PdCopyText(o.szTreeDomainName, 81, "old");

    EXPECT_EQ(ReadJobUserAuthFor(pdev, WSTR("Vendor")), 0u);
    EXPECT_EQ(o.nUserType, 1);
    EXPECT_EQ(std::u16string((const char16_t *)o.szUserName), u"Ada");
    EXPECT_EQ(o.byUserPass[80], 0xA1);
    EXPECT_EQ(o.nUserPassLen, 16);
    EXPECT_STREQ(o.szDepartmentName, "Dept0042");
    EXPECT_EQ(o.byDepartmentPass[72], 0xB2);
    // The stored length of 500 does not fit the 73-byte password field and reads as 0, while the
    // bytes themselves are still taken. The expense code's 32 fits and is kept.
    EXPECT_EQ(o.nDepartmentPassLen, 0);
    EXPECT_EQ(o.nServerSetting, 3);
    EXPECT_STREQ(o.szTreeDomainName, "CORP");
    EXPECT_STREQ(o.szExpenseCode, "EXP1");
    EXPECT_EQ(o.byExpenseCodePass[0], 0xC3);
    EXPECT_EQ(o.nExpenseCodePassLen, 32);
    EXPECT_EQ(((const BYTE *)&o.MSAuthInput)[4451], 0x5A);
    EXPECT_STREQ(pdev->szDriverJobId, "JOB-0001");
}

TEST_F(OwnerTest, NothingStoredReadsNothingAndCreatesNoKey)
{
    strcpy(pdev->szDriverJobId, "stale");
    PdCopyText(pdev->dmImage.dm.oem.szTreeDomainName, 81, "kept");
    EXPECT_EQ(ReadJobUserAuthFor(pdev, WSTR("Vendor")), 0u);
    EXPECT_FALSE(OwnerKeyExists(u"XL Sample"));
    EXPECT_STREQ(pdev->dmImage.dm.oem.szTreeDomainName, "kept");

    // Credentials not marked valid stay unread; the job id is read.
    HKEY k = OwnerKey(u"XL Sample");
    DWORD zero = 0;
    // An all-zero record: had it been read, it would have emptied the tree name, so "kept" further
    // down proves that the flag was obeyed.
    BYTE rec[497] = {};
    Set(k, u"UserAuthSet", REG_DWORD, &zero, 4);
    Set(k, u"UserAuth", REG_BINARY, rec, sizeof rec);
    Set(k, u"DriverJobId", REG_BINARY, "ID", 3);
    RegCloseKey(k);
    EXPECT_EQ(ReadJobUserAuthFor(pdev, WSTR("Vendor")), 0u);
    EXPECT_STREQ(pdev->dmImage.dm.oem.szTreeDomainName, "kept");
    EXPECT_STREQ(pdev->szDriverJobId, "ID");

    // Without PDUIPROC beside the renderer there is no vendor name.
    EXPECT_EQ(ReadJobUserAuth(pdev), (DWORD)ERROR_INVALID_HANDLE);
}

// What the job's own escapes gave stays; the stored values fill in only
// what they did not give.
TEST_F(OwnerTest, WhatTheJobsEscapesGaveIsNotReadAgain)
{
    BYTE rec[497] = {};
    rec[0] = 1;
    // Fourteen bytes are the six letters and the terminator in UTF-16.
    memcpy(rec + 1, u"Stored", 14);
    strcpy((char *)rec + 332, "STOREDTREE");
    HKEY k = OwnerKey(u"XL Sample");
    DWORD one = 1;
    Set(k, u"UserAuthSet", REG_DWORD, &one, 4);
    Set(k, u"UserAuth", REG_BINARY, rec, sizeof rec);
    Set(k, u"DriverJobId", REG_BINARY, "STORED-ID", 10);
    RegCloseKey(k);
    OEMDEV &o = pdev->dmImage.dm.oem;
    struct Row {
        DWORD given;
        const char *id;
        const char16_t *user;
        const char *tree;
    } const rows[] = {
        {0, "STORED-ID", u"Stored", "STOREDTREE"},
        {XLCORE_DRIVERJOBID, "OWN-ID", u"Stored", "STOREDTREE"},
        {XLCORE_CREDENTIALS, "STORED-ID", u"Own", "OWNTREE"},
        {XLCORE_DRIVERJOBID | XLCORE_CREDENTIALS, "OWN-ID", u"Own", "OWNTREE"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.given);
        // The job's own values are set again for every row, because the row before may have
        // replaced them with the stored ones.
        strcpy(pdev->szDriverJobId, "OWN-ID");
        memset(o.szUserName, 0, sizeof o.szUserName);
        memcpy(o.szUserName, u"Own", 8);
        PdCopyText(o.szTreeDomainName, 81, "OWNTREE");
        // Each flag holds back its own group only: the job id on one side, all the credentials on
        // the other. The four rows cover every combination.
        pdev->pRun->fFromCore = r.given;
        EXPECT_EQ(ReadJobUserAuthFor(pdev, WSTR("Vendor")), 0u);
        EXPECT_STREQ(pdev->szDriverJobId, r.id);
        EXPECT_EQ(std::u16string((const char16_t *)o.szUserName), r.user);
        EXPECT_STREQ(o.szTreeDomainName, r.tree);
    }
    // Given both, the registry is not asked, not even for the vendor name.
    pdev->pRun->fFromCore = XLCORE_DRIVERJOBID | XLCORE_CREDENTIALS;
    // In the test before, the same call failed with ERROR_INVALID_HANDLE for want of a vendor
    // name. Success here shows that it returns before looking for one.
    EXPECT_EQ(ReadJobUserAuth(pdev), 0u);
}

TEST_F(OwnerTest, AJobFromAnotherMachineReadsThatMachinesKey)
{
    // The job was sent under this computer's name; the computer is renamed
    // in another case, then the job counts as remote.
    PdSetComputerName(u"pdtestpc");
    HKEY k = OwnerKey(u"XL Sample");
    Set(k, u"DriverJobId", REG_BINARY, "LOCAL", 6);
    RegCloseKey(k);
    EXPECT_EQ(ReadJobUserAuthFor(pdev, WSTR("Vendor")), 0u);
    EXPECT_STREQ(pdev->szDriverJobId, "LOCAL");

    // The job still carries PDTESTPC, which is now another machine, so the key moves one level
    // down. The local key with "LOCAL" still exists and must not be chosen.
    PdSetComputerName(u"ELSEWHERE");
    k = OwnerKey(u"PDTESTPC\\XL Sample");
    Set(k, u"DriverJobId", REG_BINARY, "REMOTE", 7);
    RegCloseKey(k);
    EXPECT_EQ(ReadJobUserAuthFor(pdev, WSTR("Vendor")), 0u);
    EXPECT_STREQ(pdev->szDriverJobId, "REMOTE");
}

TEST_F(OwnerTest, TheJournalingTestLooksForATabTextInTheListInUse)
{
    // OwnerPerPageListHasTabText has no parameter for the vendor name, so the test supplies it
    // through the module's model.
    PdCopyText(PdModule()->Model.szMakerName, PDMODEL_MAKER_CCH, WSTR("Vendor"));
    // Selects the list whose number ends the subkey name, here InterSheetList2. The first call
    // comes before that key exists and must simply answer no.
    pdev->dmImage.dm.oem.CoverMFP.nPerPageList = 2;
    EXPECT_FALSE(OwnerPerPageListHasTabText(pdev));

    HKEY k = OwnerKey(u"XL Sample\\InterSheetList2");
    // Builds an entry that is zero except for the tab flag, the first character of the tab text
    // and the hidden mark, the three values the search depends on.
    auto entry = [](DWORD tab, WCHAR text, WORD hidden) {
        std::vector<BYTE> e(PERPAGE_ENTRY_SIZE, 0);
        memcpy(&e[PERPAGE_ENTRY_TABFLAG], &tab, 4);
        memcpy(&e[PERPAGE_ENTRY_TABTEXT], &text, 2);
        memcpy(&e[PERPAGE_ENTRY_HIDDEN], &hidden, 2);
        return e;
    };
    // The number of entries; their value names count from 1, not 0.
    DWORD two = 2;
    Set(k, u"ISPageListNum", REG_DWORD, &two, 4);
    Set(k, u"ISPageListData1", REG_BINARY, entry(1, 0, 0).data(), PERPAGE_ENTRY_SIZE);  // tab, no text
    Set(k, u"ISPageListData2", REG_BINARY, entry(1, 'A', 1).data(), PERPAGE_ENTRY_SIZE);  // skipped by the job
    EXPECT_FALSE(OwnerPerPageListHasTabText(pdev));
    // An entry counts only with the tab flag set, a text present and the hidden mark clear. This
    // one meets all three; the next drops just the flag and the answer is no again.
    Set(k, u"ISPageListData2", REG_BINARY, entry(1, 'A', 0).data(), PERPAGE_ENTRY_SIZE);
    EXPECT_TRUE(OwnerPerPageListHasTabText(pdev));
    Set(k, u"ISPageListData2", REG_BINARY, entry(0, 'A', 0).data(), PERPAGE_ENTRY_SIZE);
    EXPECT_FALSE(OwnerPerPageListHasTabText(pdev));
    RegCloseKey(k);
}

}  // namespace
