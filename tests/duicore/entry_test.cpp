// PDUICORE's entry points that need no property page, called as the system
// calls them: DocumentPropertiesW and DeviceCapabilitiesW through the
// platform's spooler, which loads the sample printer's printer-interface
// DLL; DrvPrinterEvent and DrvConvertDevMode as the spooler looks them up in
// that DLL.
#include "pdbase.h"
#include "devmode/oemdev.h"
#include "devmode/devdmode.h"
#include "pdplat/testapi.h"

#include <compstui.h>
#include <winddiui.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <algorithm>
#include <vector>

namespace {

const WCHAR kPrinter[] = WSTR("XL Sample");
const LONG kDevModeSize = 10808;

// The application's DEVMODE of the sample driver with a watermark chosen.
std::vector<BYTE> AppDevMode()
{
    std::vector<BYTE> buf(sizeof(OEMDEVMODE), 0);
    OEMDEVMODE *dm = (OEMDEVMODE *)buf.data();
    dm->dmPublic.dmSpecVersion = 0x401;
    dm->dmPublic.dmDriverVersion = 0x0100;
    dm->dmPublic.dmSize = sizeof(DEVMODEW);
    dm->dmPublic.dmDriverExtra = (WORD)(sizeof(OEMDEVMODE) - sizeof(DEVMODEW));
    dm->dmPublic.dmCopies = 1;
    memcpy(dm->dmPublic.dmDeviceName, kPrinter, sizeof kPrinter);
    BuildOEMDevTemplate(&dm->oem);
    dm->oem.bWmk = 1;
    memcpy(dm->oem.WmkInfo.szWmkStr, u"DRAFT", 12);
    SetOEMDevChecksum(&dm->oem);
    dm->dwSignature = DRVDEVMODE_SIGNATURE;
    return buf;
}

OEMDEVMODE *Dm(std::vector<BYTE> &b)
{
    return (OEMDEVMODE *)b.data();
}

class Entry : public ::testing::Test {
protected:
    HANDLE hPrinter = nullptr;
    HMODULE hUi = nullptr;

    void SetUp() override
    {
        PdSetDriverDir(PD_BIN_DIR);
        PdRegistryReset();
        PdSpoolReset();
        ASSERT_TRUE(PdAddPrinter(kPrinter, WSTR("FILE:"), WSTR("PCL XL Driver"), TRUE));
        PRINTER_DEFAULTSW pd = {nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW((LPWSTR)kPrinter, &hPrinter, &pd));
        // The printer-interface DLL the spooler loads: the driver's
        // configuration file.
        DWORD need = 0;
        GetPrinterDriverW(hPrinter, nullptr, 2, nullptr, 0, &need);
        std::vector<BYTE> info(need);
        ASSERT_TRUE(GetPrinterDriverW(hPrinter, nullptr, 2, info.data(), need, &need));
        hUi = LoadLibraryW(((DRIVER_INFO_2W *)info.data())->pConfigFile);
        ASSERT_NE(hUi, nullptr);
    }
    void TearDown() override
    {
        if (hUi)
            FreeLibrary(hUi);
        if (hPrinter)
            ClosePrinter(hPrinter);
        PdSpoolReset();
    }
    template <typename F> F Export(const char *name)
    {
        F f = (F)(void *)GetProcAddress(hUi, name);
        EXPECT_NE(f, nullptr) << name;
        return f;
    }
    // The printer's own DEVMODE as DocumentPropertiesW hands it out.
    std::vector<BYTE> PrinterDevMode()
    {
        std::vector<BYTE> out(kDevModeSize, 0);
        EXPECT_EQ(DocumentPropertiesW(nullptr, hPrinter, (LPWSTR)kPrinter, (PDEVMODEW)out.data(), nullptr,
                                      DM_OUT_BUFFER),
                  IDOK);
        return out;
    }
    DWORD Data(LPCWSTR name, std::vector<BYTE> *pOut = nullptr)
    {
        std::vector<BYTE> buf(16384);
        DWORD type = 0, need = 0;
        DWORD err = GetPrinterDataW(hPrinter, (LPWSTR)name, &type, buf.data(), (DWORD)buf.size(), &need);
        if (pOut)
            pOut->assign(buf.begin(), buf.begin() + (err == ERROR_SUCCESS ? need : 0));
        return err;
    }
};

TEST_F(Entry, SizeQueryAnswersTheDriverDevModeSize)
{
    EXPECT_EQ(DocumentPropertiesW(nullptr, hPrinter, (LPWSTR)kPrinter, nullptr, nullptr, 0), kDevModeSize);
    // The driver's own entry answers the same and refuses a copy without an
    // output buffer.
    auto props = Export<PFN_DrvDocumentProperties>("DrvDocumentProperties");
    EXPECT_EQ(props(nullptr, hPrinter, (LPWSTR)kPrinter, nullptr, nullptr, 0), kDevModeSize);
    SetLastError(0);
    std::vector<BYTE> in = AppDevMode();
    EXPECT_EQ(props(nullptr, hPrinter, (LPWSTR)kPrinter, nullptr, (PDEVMODEW)in.data(), DM_COPY | DM_MODIFY), -1);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    SetLastError(0);
    std::vector<BYTE> out(kDevModeSize, 0);
    EXPECT_EQ(props(nullptr, hPrinter, (LPWSTR)kPrinter, (PDEVMODEW)out.data(), nullptr, DM_COPY | DM_MODIFY), -1);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
}

// DM_IN_BUFFER | DM_OUT_BUFFER merges the application's DEVMODE into the
// printer's with no window: its public fields always, its private part only
// when it is this driver's own.
TEST_F(Entry, MergeOfApplicationDevModes)
{
    struct Case {
        const char *name;
        void (*make)(std::vector<BYTE> &);
        bool privateTaken;
    };
    const Case cases[] = {
        {"own", [](std::vector<BYTE> &) {}, true},
        {"public part only",
         [](std::vector<BYTE> &b) {
             Dm(b)->dmPublic.dmDriverExtra = 0;
             b.resize(sizeof(DEVMODEW));
         },
         false},
        {"private part cut short",
         [](std::vector<BYTE> &b) {
             Dm(b)->dmPublic.dmDriverExtra = 1000;
             b.resize(sizeof(DEVMODEW) + 1000);
         },
         false},
        {"foreign version", [](std::vector<BYTE> &b) { Dm(b)->dmPublic.dmSpecVersion = 0x320; }, false},
        {"another driver's private part",
         [](std::vector<BYTE> &b) {
             memcpy(Dm(b)->oem.szOwner, "OTHERDRV", 8);
             SetOEMDevChecksum(&Dm(b)->oem);
         },
         false},
        {"damaged checksum", [](std::vector<BYTE> &b) { Dm(b)->oem.dwCheckSum ^= 0x5A5A; }, false},
    };
    // The output buffer's old bytes never pass for settings: an input that
    // is not the driver's own leaves the printer's private part.
    const std::vector<BYTE> base = PrinterDevMode();
    ASSERT_EQ(Dm(const_cast<std::vector<BYTE> &>(base))->oem.bWmk, 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BYTE> in = AppDevMode();
        DEVMODEW &pub = Dm(in)->dmPublic;
        pub.dmFields |= DM_ORIENTATION;
        pub.dmOrientation = DMORIENT_LANDSCAPE;
        c.make(in);
        std::vector<BYTE> out(kDevModeSize, 0xCC);
        ASSERT_EQ(DocumentPropertiesW(nullptr, hPrinter, (LPWSTR)kPrinter, (PDEVMODEW)out.data(),
                                      (PDEVMODEW)in.data(), DM_IN_BUFFER | DM_OUT_BUFFER),
                  IDOK);
        const OEMDEVMODE *o = Dm(out);
        EXPECT_EQ(o->dmPublic.dmSize, sizeof(DEVMODEW));
        EXPECT_EQ(o->dmPublic.dmDriverExtra, kDevModeSize - sizeof(DEVMODEW));
        EXPECT_EQ(o->dmPublic.dmSpecVersion, 0x401);
        EXPECT_EQ(o->dwSignature, DRVDEVMODE_SIGNATURE);
        EXPECT_EQ(o->dmPublic.dmOrientation, DMORIENT_LANDSCAPE);
        EXPECT_EQ(o->oem.bWmk, c.privateTaken ? 1 : 0);
        // What comes back is a DEVMODE the driver takes again whole.
        std::vector<BYTE> again(kDevModeSize, 0);
        ASSERT_EQ(DocumentPropertiesW(nullptr, hPrinter, (LPWSTR)kPrinter, (PDEVMODEW)again.data(),
                                      (PDEVMODEW)out.data(), DM_IN_BUFFER | DM_OUT_BUFFER),
                  IDOK);
        EXPECT_EQ(Dm(again)->oem.bWmk, o->oem.bWmk);
        EXPECT_EQ(0, memcmp(&Dm(again)->dmPublic, &o->dmPublic, sizeof(DEVMODEW)));
    }
}

TEST_F(Entry, ConvertDevMode)
{
    auto convert = Export<PFN_DrvConvertDevMode>("DrvConvertDevMode");
    std::vector<BYTE> in = AppDevMode();
    std::vector<BYTE> out(kDevModeSize, 0);
    struct Case {
        DWORD mode;
        LONG cbIn;
        BOOL ok;
        DWORD error;
        LONG cbAfter;
    };
    const Case cases[] = {
        {CDM_CONVERT, kDevModeSize - 1, FALSE, ERROR_INSUFFICIENT_BUFFER, kDevModeSize - 1},
        {CDM_DRIVER_DEFAULT, kDevModeSize - 1, FALSE, ERROR_INSUFFICIENT_BUFFER, kDevModeSize},
        {CDM_CONVERT351, kDevModeSize, FALSE, ERROR_INVALID_PARAMETER, kDevModeSize},
        {0x20, kDevModeSize, FALSE, ERROR_INVALID_PARAMETER, kDevModeSize},
        {CDM_CONVERT, kDevModeSize + 100, TRUE, 0, kDevModeSize},
        {CDM_DRIVER_DEFAULT, kDevModeSize + 100, TRUE, 0, kDevModeSize},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        LONG cb = c.cbIn;
        SetLastError(0);
        EXPECT_EQ(convert((LPWSTR)kPrinter, (PDEVMODEW)in.data(), (PDEVMODEW)out.data(), &cb, c.mode), c.ok);
        if (!c.ok) {
            EXPECT_EQ(GetLastError(), c.error);
        }
        EXPECT_EQ(cb, c.cbAfter);
    }
    // The driver default is the printer's: no watermark, a whole DEVMODE.
    EXPECT_EQ(Dm(out)->oem.bWmk, 0);
    EXPECT_EQ(Dm(out)->dwSignature, DRVDEVMODE_SIGNATURE);
    // A conversion takes the application's private part.
    LONG cb = kDevModeSize;
    ASSERT_TRUE(convert((LPWSTR)kPrinter, (PDEVMODEW)in.data(), (PDEVMODEW)out.data(), &cb, CDM_CONVERT));
    EXPECT_EQ(Dm(out)->oem.bWmk, 1);
}

TEST_F(Entry, DriverDefaultConsumesThePresetsFirstPrivatePart)
{
    // Presets already installed: the first private part they left is taken
    // once and shortened to one zero byte.
    DWORD one = 1;
    ASSERT_EQ(SetPrinterDataW(hPrinter, (LPWSTR)WSTR("SetEasySetPreset"), REG_DWORD, (LPBYTE)&one, 4), ERROR_SUCCESS);
    std::vector<BYTE> first(10576, 0x11);
    ASSERT_EQ(SetPrinterDataW(hPrinter, (LPWSTR)WSTR("EasySetFirstOEMDev"), REG_BINARY, first.data(),
                              (DWORD)first.size()),
              ERROR_SUCCESS);
    auto convert = Export<PFN_DrvConvertDevMode>("DrvConvertDevMode");
    std::vector<BYTE> out(kDevModeSize, 0);
    LONG cb = kDevModeSize;
    ASSERT_TRUE(convert((LPWSTR)kPrinter, nullptr, (PDEVMODEW)out.data(), &cb, CDM_DRIVER_DEFAULT));
    std::vector<BYTE> now;
    ASSERT_EQ(Data(WSTR("EasySetFirstOEMDev"), &now), (DWORD)ERROR_SUCCESS);
    EXPECT_EQ(now, std::vector<BYTE>(1, 0));
    // A value of another size is left alone.
    std::vector<BYTE> other(100, 0x22);
    ASSERT_EQ(SetPrinterDataW(hPrinter, (LPWSTR)WSTR("EasySetFirstOEMDev"), REG_BINARY, other.data(), 100),
              ERROR_SUCCESS);
    ASSERT_TRUE(convert((LPWSTR)kPrinter, nullptr, (PDEVMODEW)out.data(), &cb, CDM_DRIVER_DEFAULT));
    ASSERT_EQ(Data(WSTR("EasySetFirstOEMDev"), &now), (DWORD)ERROR_SUCCESS);
    EXPECT_EQ(now, other);
}

// The capabilities answered from the DEVMODE and the fixed answers, as an
// application asks with DeviceCapabilitiesW for the sample printer; the
// answers follow the DEVMODE the application passes.
TEST_F(Entry, DeviceCapabilitiesThroughTheSpooler)
{
    struct Case {
        WORD cap;
        int answer;
    };
    const Case cases[] = {
        {DC_FIELDS, 0x2003F0F}, {DC_DUPLEX, 1},     {DC_SIZE, 220},       {DC_EXTRA, 10588},
        {DC_VERSION, 0x401},    {DC_DRIVER, 0x100}, {DC_TRUETYPE, 4},     {DC_ORIENTATION, 90},
        {DC_COLLATE, 0},        {DC_NUP, -1},
        // The device module counts the trays: Auto, trays 1 to 4 (installed
        // by default) and the bypass tray.
        {DC_BINS, 6},           {DC_BINNAMES, 6},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DeviceCapabilitiesW(kPrinter, WSTR("FILE:"), c.cap, nullptr, nullptr), c.answer) << c.cap;

    std::vector<BYTE> app = AppDevMode();
    Dm(app)->oem.bLandscape270 = 1;
    Dm(app)->oem.nTTFont = 1;
    SetOEMDevChecksum(&Dm(app)->oem);
    const DEVMODEW *pdm = (const DEVMODEW *)app.data();
    EXPECT_EQ(DeviceCapabilitiesW(kPrinter, WSTR("FILE:"), DC_ORIENTATION, nullptr, pdm), 270);
    EXPECT_EQ(DeviceCapabilitiesW(kPrinter, WSTR("FILE:"), DC_TRUETYPE, nullptr, pdm), DCTT_DOWNLOAD);
    // Another driver's private part is not taken.
    memcpy(Dm(app)->oem.szOwner, "OTHERDRV", 8);
    SetOEMDevChecksum(&Dm(app)->oem);
    EXPECT_EQ(DeviceCapabilitiesW(kPrinter, WSTR("FILE:"), DC_ORIENTATION, nullptr, pdm), 90);
}

// The capabilities that come from the description, through the spooler:
// the paper list answered alike by its four queries, extents, resolutions,
// media types, and -1 for an index the driver does not answer.
TEST_F(Entry, DescriptionCapabilitiesThroughTheSpooler)
{
    auto dc = [](WORD cap, void *out) {
        return DeviceCapabilitiesW(kPrinter, WSTR("FILE:"), cap, (LPWSTR)out, nullptr);
    };
    int papers = dc(DC_PAPERS, nullptr);
    ASSERT_GT(papers, 0);
    EXPECT_EQ(dc(DC_PAPERSIZE, nullptr), papers);
    EXPECT_EQ(dc(DC_PAPERNAMES, nullptr), papers);
    EXPECT_EQ(dc(DC_MEDIAREADY, nullptr), papers);
    std::vector<WORD> ids(papers + 1, 0xFFFF);
    std::vector<POINT> sizes(papers + 1, POINT{-1, -1});
    std::vector<WCHAR> names(64 * (papers + 1), 0x7777);
    EXPECT_EQ(dc(DC_PAPERS, ids.data()), papers);
    EXPECT_EQ(dc(DC_PAPERSIZE, sizes.data()), papers);
    EXPECT_EQ(dc(DC_PAPERNAMES, names.data()), papers);
    EXPECT_EQ(ids[papers], 0xFFFF);  // nothing past the count
    EXPECT_EQ(names[64 * papers], 0x7777);
    for (int i = 0; i < papers; i++) {
        EXPECT_NE(ids[i], 0) << i;
        EXPECT_GT(sizes[i].x, 0) << i;
        EXPECT_GT(sizes[i].y, 0) << i;
        EXPECT_NE(names[64 * i], 0) << i;
    }
    // A4 is among the model's papers, 210 x 297 mm.
    auto a4 = std::find(ids.begin(), ids.begin() + papers, (WORD)DMPAPER_A4);
    ASSERT_NE(a4, ids.begin() + papers);
    EXPECT_EQ(sizes[a4 - ids.begin()].x, 2100);
    EXPECT_EQ(sizes[a4 - ids.begin()].y, 2970);

    POINT minExt = {}, maxExt = {};
    int packedMin = dc(DC_MINEXTENT, &minExt), packedMax = dc(DC_MAXEXTENT, &maxExt);
    EXPECT_EQ(packedMin, (int)MAKELONG(minExt.x, minExt.y));
    EXPECT_EQ(packedMax, (int)MAKELONG(maxExt.x, maxExt.y));
    EXPECT_GT(minExt.x, 0);
    EXPECT_LT(minExt.x, maxExt.x);
    EXPECT_LT(minExt.y, maxExt.y);

    int res = dc(DC_ENUMRESOLUTIONS, nullptr);
    ASSERT_GT(res, 0);
    std::vector<LONG> pairs(2 * res);
    EXPECT_EQ(dc(DC_ENUMRESOLUTIONS, pairs.data()), res);
    for (int i = 0; i < res; i++)
        for (int j = i + 1; j < res; j++)
            EXPECT_FALSE(pairs[2 * i] == pairs[2 * j] && pairs[2 * i + 1] == pairs[2 * j + 1]) << i << " " << j;

    int media = dc(DC_MEDIATYPES, nullptr);
    ASSERT_GT(media, 0);
    EXPECT_EQ(dc(DC_MEDIATYPENAMES, nullptr), media);
    std::vector<DWORD> mediaIds(media);
    EXPECT_EQ(dc(DC_MEDIATYPES, mediaIds.data()), media);
    EXPECT_NE(mediaIds[0], 0u);

    EXPECT_GT(dc(DC_COPIES, nullptr), 1);
    EXPECT_EQ(dc(DC_COLORDEVICE, nullptr), 1);  // the sample model prints colour
    EXPECT_GE(dc(DC_PRINTRATE, nullptr), 0);
    EXPECT_GE(dc(DC_PRINTRATEPPM, nullptr), 0);
    EXPECT_GE(dc(DC_PRINTRATEUNIT, nullptr), 1);
    int staple = dc(DC_STAPLE, nullptr);
    EXPECT_TRUE(staple == 0 || staple == 1) << staple;
    EXPECT_EQ(dc(DC_FILEDEPENDENCIES, nullptr), -1);
}

// The spooler's printer events: initialisation once per printer.
TEST_F(Entry, InitializeEventRunsOnce)
{
    auto event = Export<PFN_DrvPrinterEvent>("DrvPrinterEvent");
    EXPECT_EQ(Data(WSTR("InitializeData")), (DWORD)ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Data(WSTR("Private DevMode01")), (DWORD)ERROR_FILE_NOT_FOUND);
    ASSERT_TRUE(event((LPWSTR)kPrinter, PRINTER_EVENT_INITIALIZE, PRINTER_EVENT_FLAG_NO_UI, 0));
    std::vector<BYTE> v;
    ASSERT_EQ(Data(WSTR("InitializeData"), &v), (DWORD)ERROR_SUCCESS);
    EXPECT_EQ(v, std::vector<BYTE>({1, 0, 0, 0}));
    std::vector<BYTE> block1, block2;
    ASSERT_EQ(Data(WSTR("Private DevMode01"), &block1), (DWORD)ERROR_SUCCESS);
    ASSERT_EQ(Data(WSTR("Private DevMode02"), &block2), (DWORD)ERROR_SUCCESS);
    EXPECT_EQ(block1.size(), 1024u);
    EXPECT_EQ(block2.size(), 220u);

    // The user's changes to the device block survive a second event.
    std::vector<BYTE> changed(block1);
    changed[100] ^= 0xFF;
    ASSERT_EQ(SetPrinterDataW(hPrinter, (LPWSTR)WSTR("Private DevMode01"), REG_BINARY, changed.data(),
                              (DWORD)changed.size()),
              ERROR_SUCCESS);
    ASSERT_TRUE(event((LPWSTR)kPrinter, PRINTER_EVENT_INITIALIZE, PRINTER_EVENT_FLAG_NO_UI, 0));
    ASSERT_EQ(Data(WSTR("Private DevMode01"), &v), (DWORD)ERROR_SUCCESS);
    EXPECT_EQ(v, changed);
}

// A printer that missed its installation event is initialised when its
// printer sheet is opened.
TEST_F(Entry, PrinterSheetInitialisesAPrinterThatMissedTheEvent)
{
    PrinterPropertiesW(nullptr, hPrinter);
    std::vector<BYTE> v;
    ASSERT_EQ(Data(WSTR("InitializeData"), &v), (DWORD)ERROR_SUCCESS);
    EXPECT_EQ(v, std::vector<BYTE>({1, 0, 0, 0}));
    EXPECT_EQ(Data(WSTR("Private DevMode01")), (DWORD)ERROR_SUCCESS);
}

TEST_F(Entry, OtherPrinterEvents)
{
    auto event = Export<PFN_DrvPrinterEvent>("DrvPrinterEvent");
    struct Case {
        int event;
        BOOL ok;
        DWORD error;
    };
    const Case cases[] = {
        {PRINTER_EVENT_ADD_CONNECTION, TRUE, 0},  {PRINTER_EVENT_DELETE_CONNECTION, TRUE, 0},
        {PRINTER_EVENT_DELETE, TRUE, 0},          {PRINTER_EVENT_CACHE_REFRESH, TRUE, 0},
        {PRINTER_EVENT_CACHE_DELETE, TRUE, 0},    {PRINTER_EVENT_ATTRIBUTES_CHANGED, FALSE, ERROR_INVALID_PARAMETER},
        {99, FALSE, ERROR_INVALID_PARAMETER},
    };
    for (const Case &c : cases) {
        SetLastError(0);
        EXPECT_EQ(event((LPWSTR)kPrinter, c.event, 0, 0), c.ok) << c.event;
        EXPECT_EQ(GetLastError(), c.error) << c.event;
    }
    // None of them initialises the printer.
    EXPECT_EQ(Data(WSTR("InitializeData")), (DWORD)ERROR_FILE_NOT_FOUND);
}

} // namespace
