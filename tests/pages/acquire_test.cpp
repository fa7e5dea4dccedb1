// The Configure page reading the device: the real printer properties over
// a copy of the build's modules whose PDDEVDEP is the scripted stand-in of
// the acquisition tests, so that the device answers what each case says
// (options, trays, no answer, another machine, a USB queue's state).
#include "panepicture.h"
#include "prefsheet.h"
#include "pdplat/testapi_setup.h"
#include "pdplat/testapi_user.h"
#include "pdplat/testapi_controls.h"
#include "pdplat/testapi_psheet.h"
#include "pdplat/testapi_spool.h"
#include "pdplat/testapi_kernel.h"
#include "devmode/devdmode.h"
#include "res/pdresid.h"
#include "../duicore/mods/acqdev.h"
#include "standindrv.h"
#include "modelvariant.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace acquire_test {

const WCHAR kDevDep[] = WSTR("C:\\Windows\\System32\\spool\\drivers\\x64\\3\\PDDEVDEP.DLL");

using standindrv::DriverFolder;

// Option rows of the sample description, by position.
enum { kMachine = 0, kTray3 = 1, kTray4 = 2, kDuplex = 3, kHdd = 4, kUserAuth = 8, kAccountTrack = 9 };

// The device link's script (the stand-in reads it at every call).
void DeviceLinkScript(const std::string &text)
{
    std::string path = DriverFolder() + "/lnkapi-script.txt";
    FILE *f = fopen(path.c_str(), "w");
    if (f) {
        fputs(text.c_str(), f);
        fclose(f);
    }
    setenv("PDLNKAPI_SCRIPT", path.c_str(), 1);
}

std::u16string BoxText(DWORD i, bool caption = false)
{
    PDMESSAGEBOXLOG b = {};
    if (!PdGetMessageBox(i, &b))
        return u"<none>";
    LPCWSTR t = caption ? b.pCaption : b.pText;
    return t ? (const char16_t *)t : u"";
}

bool StoredDevOption(DEVOPTION *out)
{
    HANDLE h = prefsheet::OpenSamplePrinter();
    if (!h)
        return false;
    DEVDMODE block = {};
    bool ok = ReadPrinterDevDMode(h, &block) == ERROR_SUCCESS;
    ClosePrinter(h);
    if (ok)
        *out = block.DevOption;
    return ok;
}

bool WriteDevOption(const DEVOPTION &d)
{
    HANDLE h = prefsheet::OpenSamplePrinter();
    if (!h)
        return false;
    DEVDMODE block = {};
    bool ok = ReadPrinterDevDMode(h, &block) == ERROR_SUCCESS;
    block.DevOption = d;
    ok = ok && WritePrinterDevDMode(h, &block) == ERROR_SUCCESS;
    ClosePrinter(h);
    return ok;
}

std::u16string LineOf(HWND page, const std::u16string &name)
{
    HWND list = GetDlgItem(page, IDC_DEVICE_OPTION_LIST);
    int n = (int)SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; i++) {
        WCHAR buf[256] = {};
        SendMessageW(list, LB_GETTEXT, i, (LPARAM)buf);
        std::u16string l = (const char16_t *)buf;
        if (l.substr(0, l.find(u'\t')) == name)
            return l;
    }
    return u"";
}

class Acquisition : public ::testing::Test {
protected:
    HMODULE dev = nullptr;
    PFN_AcqDevSetScript setScript = nullptr;
    PFN_AcqDevGetLog getLog = nullptr;

    // The sample printer on the copied modules at a port, with the queue's
    // state; the device module loaded for its script.
    void Install(LPCWSTR port, DWORD attributes = 0, DWORD status = 0, bool real = false,
                 const std::string &folder = std::string())
    {
        PdSetDriverDir(folder.empty() ? DriverFolder(real).c_str() : folder.c_str());
        PdRegistryReset();
        PdSpoolReset();
        // The system's devices of the USB printer class on ports USB001 and
        // DOT4_007 (in other letter case), and one of another class on a
        // port named like a USB one.
        PdSetupReset();
        PdSetupAddDevice(WSTR("USBPRINT"), WSTR("USB001"));
        PdSetupAddDevice(WSTR("usbprint"), WSTR("dot4_007"));
        PdSetupAddDevice(WSTR("ROOT"), WSTR("USB002"));
        PdTestDialogReset();
        PdMessageBoxReset();
        PdTestSheetLogReset();
        PDPRINTERSETUP setup = {};
        setup.pName = prefsheet::PrinterName();
        setup.pPortName = port;
        setup.pDriverName = WSTR("PCL XL Driver");
        setup.Attributes = PRINTER_ATTRIBUTE_LOCAL | attributes;
        setup.Status = status;
        setup.bAdminAllowed = TRUE;
        ASSERT_TRUE(PdAddPrinterEx(&setup));
        // A device link that lets the driver in without a user.
        DeviceLinkScript("anonymous 0\n");
        if (real)
            return;
        dev = LoadLibraryW(kDevDep);
        ASSERT_NE(dev, nullptr);
        setScript = (PFN_AcqDevSetScript)(void *)GetProcAddress(dev, "AcqDevSetScript");
        getLog = (PFN_AcqDevGetLog)(void *)GetProcAddress(dev, "AcqDevGetLog");
        ASSERT_TRUE(setScript && getLog);
    }
    void TearDown() override
    {
        PdSetupReset();
        unsetenv("PDLNKAPI_SCRIPT");
        unsetenv("PDBIDICM_SCRIPT");
        unsetenv("PDBIDICM_LOG");
        if (dev)
            FreeLibrary(dev);
        PdSetVersion(10, 0, 19045, VER_PLATFORM_WIN32_NT);
        PdSpoolReset();
    }
    static ACQDEVSCRIPT Answering()
    {
        ACQDEVSCRIPT s = {};
        strcpy(s.szAddress, "192.0.2.7");
        s.bBdcLib = s.bAnswers = s.bTakesPart = s.bOptionsOk = s.bTraysOk = TRUE;
        s.bUsbList = s.bUsbModel = TRUE;
        return s;
    }
    // The stored installed options after the sheet was opened once with a
    // device that is not there and closed with OK.
    DEVOPTION StoreDefaults()
    {
        ACQDEVSCRIPT none = {};
        setScript(&none);
        prefsheet::OpenPrinterProperties([](HWND sheet) { PdTestSheetPressButton(sheet, IDOK); });
        DEVOPTION d = {};
        EXPECT_TRUE(StoredDevOption(&d));
        return d;
    }
    // Refresh on the Configure page with the answers to its questions.
    void Refresh(std::vector<int> answers, bool ok = true)
    {
        prefsheet::OpenPrinterProperties([&](HWND sheet) {
            HWND page = prefsheet::ShowPage(sheet, u"Configure");
            ASSERT_NE(page, nullptr);
            PdMessageBoxReset();
            for (int a : answers)
                PdQueueMessageBoxAnswer(a);
            PdTestClickControl(GetDlgItem(page, IDC_REFRESH_OPTION));
            PdTestSheetPressButton(sheet, ok ? IDOK : IDCANCEL);
        });
    }
};

// With automatic acquisition on, showing the page asks the device and the
// page shows its options; the trays' paper comes with them; nothing is
// asked and the media button waits for the device's values.
TEST_F(Acquisition, ActivationTakesTheDevicesOptionsAndTrays)
{
    Install(WSTR("IP_192.0.2.7"));
    ACQDEVSCRIPT s = Answering();
    s.pszOptions = "OpInTray3=DisOpInTray3\nOpDuplex=disopduplex\nOpHDD=NoSuchChoice";
    s.pszTrays = "InTray1=a4,MediaTypeList_Landscape,,,,\nInTray2=8half11,MediaTypeList_Portrait,,,,";
    setScript(&s);
    std::u16string tray3, duplex;
    BOOL mediaEnabled = TRUE;
    prefsheet::Result r = prefsheet::OpenPrinterProperties([&](HWND sheet) {
        HWND page = prefsheet::ShowPage(sheet, u"Configure");
        ASSERT_NE(page, nullptr);
        tray3 = LineOf(page, u"Tray 3");
        duplex = LineOf(page, u"Duplex Unit");
        mediaEnabled = IsWindowEnabled(GetDlgItem(page, IDC_MEDIA_TYPE_SETTING));
        EXPECT_TRUE(PdTestCaptureWindow(sheet, PAGES_PICTURE_DIR "/configure_acquired.png"));
        PdTestSheetPressButton(sheet, IDOK);
    });
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(tray3, u"Tray 3\tNot Installed");
    EXPECT_EQ(duplex, u"Duplex Unit\tNot Installed");
    EXPECT_FALSE(mediaEnabled);
    EXPECT_EQ(PdGetMessageBoxCount(), 0u);
    std::string log = getLog();
    EXPECT_NE(log.find("comm trays(5:InTray1,InTray2,InTray3,InTray4,InTrayManual) options(12)"), std::string::npos)
        << log;
    DEVOPTION d = {};
    ASSERT_TRUE(StoredDevOption(&d));
    EXPECT_EQ(d.nOptionValue[kTray3], 0);
    EXPECT_EQ(d.nOptionValue[kDuplex], 0);
    EXPECT_STREQ(d.TrayInfo[0].szKey, "InTray1");
    EXPECT_EQ(d.TrayInfo[0].nPaperSize, 9);
    EXPECT_EQ(d.TrayInfo[1].nPaperSize, 1);
    EXPECT_NE(d.TrayInfo[0].nOrientation, d.TrayInfo[1].nOrientation);
}

// Refresh against a device that does not answer: the question, then the
// device message, at once (the stand-in answers without waiting); nothing
// changes.
TEST_F(Acquisition, RefreshReportsADeviceThatDoesNotAnswer)
{
    Install(WSTR("IP_192.0.2.7"));
    DEVOPTION before = StoreDefaults();
    ACQDEVSCRIPT s = Answering();
    s.bAnswers = FALSE;
    s.pszOptions = "OpDuplex=DisOpDuplex";
    setScript(&s);
    Refresh({IDYES});
    ASSERT_EQ(PdGetMessageBoxCount(), 2u);
    // A question, under the question caption.
    EXPECT_EQ(BoxText(0, true), u"Question");
    EXPECT_EQ(BoxText(0), u"Do you want to read the settings from the device?");                // row 155
    EXPECT_EQ(BoxText(1, true), u"Device Communication");                                         // row 7
    EXPECT_EQ(BoxText(1), u"The device does not answer. Check that it is switched on and connected.");  // row 154
    DEVOPTION after = {};
    ASSERT_TRUE(StoredDevOption(&after));
    EXPECT_EQ(0, memcmp(after.nOptionValue, before.nOptionValue, sizeof after.nOptionValue));

    // No to the question asks nothing more.
    setScript(&s);
    Refresh({IDNO});
    EXPECT_EQ(PdGetMessageBoxCount(), 1u);
}

void SwitchAutoOn(HWND dlg, void *)
{
    PdTestClickControl(GetDlgItem(dlg, IDC_AUTOACQUISITION));
    PdTestClickControl(GetDlgItem(dlg, IDOK));
}

// The device reports another machine: with automatic acquisition (here
// switched on in the Acquisition Setting dialog, which asks the device at
// once) the stored options fall back to the defaults and take the device's
// answers without a question; without it Refresh asks, No leaves
// everything, Yes resets and applies.
TEST_F(Acquisition, AnotherMachine)
{
    struct Case {
        const char *name;
        SHORT autoAcq;
        std::vector<int> answers;  // empty: no Refresh, the activation asks
        bool applied;
        DWORD boxes;
    };
    const Case cases[] = {
        {"automatic", 0, {}, true, 0},
        {"asked, No", 0, {IDYES, IDNO}, false, 2},
        {"asked, Yes", 0, {IDYES, IDYES}, true, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Install(WSTR("IP_192.0.2.7"));
        DEVOPTION defaults = StoreDefaults();
        DEVOPTION start = defaults;
        start.bAutoAcquisition = c.autoAcq;
        start.nOptionValue[kHdd] = defaults.nOptionValue[kHdd] ? 0 : 1;
        start.TrayInfo[0].nPaperSize = 5;
        ASSERT_TRUE(WriteDevOption(start));
        ACQDEVSCRIPT s = Answering();
        s.pszOptions = "OpMachine=OpMachine2\nOpDuplex=DisOpDuplex";
        setScript(&s);
        PdMessageBoxReset();
        if (c.answers.empty())
            prefsheet::OpenPrinterProperties([](HWND sheet) {
                HWND page = prefsheet::ShowPage(sheet, u"Configure");
                ASSERT_NE(page, nullptr);
                PdTestOnNextDialog(SwitchAutoOn, nullptr);
                PdTestClickControl(GetDlgItem(page, IDC_ACQUISITION_SETTING));
                PdTestSheetPressButton(sheet, IDOK);
            });
        else
            Refresh(c.answers);
        EXPECT_EQ(PdGetMessageBoxCount(), c.boxes);
        if (c.boxes == 2) {
            EXPECT_EQ(BoxText(1), u"The device is another machine than the one set. Do you want to take over the "
                                  u"device's settings?");  // row 438
        }
        DEVOPTION d = {};
        ASSERT_TRUE(StoredDevOption(&d));
        if (c.applied) {
            EXPECT_EQ(d.nOptionValue[kMachine], 1);
            EXPECT_EQ(d.nOptionValue[kDuplex], 0);
            EXPECT_EQ(d.nOptionValue[kHdd], defaults.nOptionValue[kHdd]);
        } else {
            EXPECT_EQ(d.nOptionValue[kMachine], start.nOptionValue[kMachine]);
            EXPECT_EQ(d.nOptionValue[kDuplex], start.nOptionValue[kDuplex]);
            EXPECT_EQ(d.nOptionValue[kHdd], start.nOptionValue[kHdd]);
            EXPECT_EQ(d.TrayInfo[0].nPaperSize, 5);
        }
        TearDown();
        dev = nullptr;
    }
}

// What a tray's answer sets on the Configure page depends on the model's
// paper-settings dialog: the first kind takes the whole answer, the second
// all but the weight, the third (the sample's) only the size, orientation
// and paper type; the rest stays as it was.
TEST_F(Acquisition, TheTrayFieldsTakenFollowTheModelsPaperSettings)
{
    struct Row {
        int type;
        bool weight, colour, punched;
    } const rows[] = {{1, true, true, true}, {2, false, true, true}, {3, false, false, false}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.type);
        namespace fs = std::filesystem;
        const fs::path dir = modelvariant::Install("mediatype" + std::to_string(row.type),
                                                   [&](std::string &line, std::ostream &) {
                                                       if (line == "Dlg_MediaType = TYPE3")
                                                           line = "Dlg_MediaType = TYPE" + std::to_string(row.type);
                                                   });
        ASSERT_FALSE(dir.empty());
        for (const char *name : {"PDDEVDEP.DLL", "PDLNKAPI.DLL"}) {
            fs::remove(dir / name);
            fs::copy_file(fs::path(DriverFolder()) / name, dir / name);
        }
        Install(WSTR("IP_192.0.2.7"), 0, 0, false, dir.string());
        // Without automatic acquisition only Refresh asks the device.
        DEVOPTION before = StoreDefaults();
        before.bAutoAcquisition = 0;
        ASSERT_TRUE(WriteDevOption(before));
        ACQDEVSCRIPT s = Answering();
        s.pszTrays = "InTray1=a4,MediaTypeList_Landscape,Thick,Weight91_163,Blue,Punch_ON";
        setScript(&s);
        Refresh({IDYES});
        DEVOPTION d = {};
        ASSERT_TRUE(StoredDevOption(&d));
        const TRAYINFO &t = d.TrayInfo[0], &b = before.TrayInfo[0];
        EXPECT_EQ(t.nPaperSize, 9);
        EXPECT_EQ(t.nOrientation, 2);
        EXPECT_EQ(t.nMediaType, 259);
        EXPECT_EQ(t.nMediaWeight, row.weight ? 259 : b.nMediaWeight);
        EXPECT_EQ(t.nMediaColor, row.colour ? 260 : b.nMediaColor);
        EXPECT_EQ(t.nPrePunched, row.punched ? 1 : b.nPrePunched);
        EXPECT_NE(b.nMediaWeight, 259);
        EXPECT_NE(b.nMediaColor, 260);
        EXPECT_NE(b.nPrePunched, 1);
        TearDown();
        dev = nullptr;
    }
}

// Where the device is and whether it can be asked, through the spooler's
// printer: each state of a USB queue (a job still spooling is a job
// waiting), an old system, a network printer without the bidirectional
// library.  A USB queue is known by the device class of the port's device,
// not by the port's name.  Refresh reports each with its row.
TEST_F(Acquisition, ConnectionCodes)
{
    const DWORD bidi = PRINTER_ATTRIBUTE_ENABLE_BIDI;
    struct Case {
        const char *name;
        LPCWSTR port;
        DWORD attributes, status;
        bool oldSystem, bdcLib, jobWaiting;
        const char16_t *text;
    };
    const char16_t *noAnswer = u"The device does not answer. Check that it is switched on and connected.";
    const Case cases[] = {
        {"USB without bidirectional support", WSTR("USB001"), 0, 0, false, true, false,
         u"Bidirectional support is not enabled for the USB printer."},
        {"USB offline", WSTR("USB001"), bidi | PRINTER_ATTRIBUTE_WORK_OFFLINE, 0, false, true, false,
         u"The USB printer is offline."},
        {"USB status offline", WSTR("USB001"), bidi, PRINTER_STATUS_OFFLINE, false, true, false,
         u"The USB printer is offline."},
        {"USB paused", WSTR("USB001"), bidi, PRINTER_STATUS_PAUSED, false, true, false, u"The USB printer is paused."},
        {"USB with a job waiting", WSTR("USB001"), bidi, 0, false, true, true,
         u"The USB printer has jobs waiting. Try again when they are printed."},
        {"USB before NT 6", WSTR("USB001"), bidi, 0, true, true, false, noAnswer},
        {"USB class on a port of another name", WSTR("DOT4_007"), bidi, PRINTER_STATUS_PAUSED, false, true, false,
         u"The USB printer is paused."},
        {"a port named like USB of another class", WSTR("USB002"), bidi, PRINTER_STATUS_PAUSED, false, true, false,
         noAnswer},
        {"no address", WSTR("FILE:"), 0, 0, false, true, false, noAnswer},
        {"network without the library", WSTR("IP_192.0.2.7"), 0, 0, false, false, false,
         u"The device information cannot be acquired: bidirectional communication is not available."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Install(c.port, c.attributes, c.status);
        ACQDEVSCRIPT s = Answering();
        if (c.port[0] != 'I')
            s.szAddress[0] = 0;
        s.bBdcLib = c.bdcLib;
        setScript(&s);
        if (c.oldSystem)
            PdSetVersion(5, 2, 3790, VER_PLATFORM_WIN32_NT);
        HANDLE job = nullptr;
        if (c.jobWaiting) {
            job = prefsheet::OpenSamplePrinter();
            ASSERT_NE(job, nullptr);
            DOC_INFO_1W doc = {(LPWSTR)WSTR("waiting"), nullptr, nullptr};
            ASSERT_NE(StartDocPrinterW(job, 1, (LPBYTE)&doc), 0u);
        }
        Refresh({IDYES}, false);
        if (job) {
            EndDocPrinter(job);
            ClosePrinter(job);
        }
        ASSERT_EQ(PdGetMessageBoxCount(), 2u);
        EXPECT_EQ(BoxText(1, true), u"Device Communication");
        EXPECT_EQ(BoxText(1), c.text);
        TearDown();
        dev = nullptr;
    }
}

// A ready USB printer is asked through its status list, which the page
// lets go when it closes.
TEST_F(Acquisition, ReadyUsbPrinter)
{
    Install(WSTR("USB001"), PRINTER_ATTRIBUTE_ENABLE_BIDI);
    ACQDEVSCRIPT s = Answering();
    s.szAddress[0] = 0;
    s.pszOptions = "OpDuplex=DisOpDuplex";
    setScript(&s);
    Refresh({IDYES});
    EXPECT_EQ(PdGetMessageBoxCount(), 1u);
    std::string log = getLog();
    EXPECT_NE(log.find("usblist usbmodel"), std::string::npos) << log;
    EXPECT_NE(log.find("usbfree"), std::string::npos) << log;
    DEVOPTION d = {};
    ASSERT_TRUE(StoredDevOption(&d));
    EXPECT_EQ(d.nOptionValue[kDuplex], 0);
}

// Through the build's own device module: a network printer is asked
// through the outside bidirectional library (here its stand-in, which
// answers what its script says).  Refresh puts the device's options into
// the option list and its trays' paper into the tray list, and OK stores
// them.
TEST_F(Acquisition, TheDeviceModuleAsksTheNetworkDevice)
{
    Install(WSTR("IP_192.0.2.7"), 0, 0, true);
    ASSERT_TRUE(PdAddPort(WSTR("IP_192.0.2.7"), WSTR("Standard TCP/IP Port"), WSTR("192.0.2.7"), nullptr));
    std::string script = DriverFolder(true) + "/bidicm-script.txt";
    FILE *f = fopen(script.c_str(), "w");
    ASSERT_NE(f, nullptr);
    // No duplex path, two memory records of the plain kind (no hard disk);
    // tray 1 A4 plain portrait, tray 2 letter plain landscape.
    fputs("model VT-C3520\nmodel2 VT-C3520\nmediapath 0\nmemory 3\nmemory 3\n"
          "tray 1 0x104 1 1 2 0 0 0\ntray 2 0x60F 1 2 3 0 0 0\n",
          f);
    fclose(f);
    setenv("PDBIDICM_SCRIPT", script.c_str(), 1);
    std::string log = DriverFolder(true) + "/bidicm-log.txt";
    remove(log.c_str());
    setenv("PDBIDICM_LOG", log.c_str(), 1);
    std::u16string duplex, hdd, tray1, tray2;
    prefsheet::OpenPrinterProperties([&](HWND sheet) {
        HWND page = prefsheet::ShowPage(sheet, u"Configure");
        ASSERT_NE(page, nullptr);
        PdMessageBoxReset();
        PdQueueMessageBoxAnswer(IDYES);
        PdTestClickControl(GetDlgItem(page, IDC_REFRESH_OPTION));
        duplex = LineOf(page, u"Duplex Unit");
        hdd = LineOf(page, u"Hard Disk");
        HWND trays = GetDlgItem(page, IDC_TRAY_LIST);
        WCHAR buf[64] = {};
        LVITEMW it = {};
        it.iSubItem = 1;
        it.pszText = buf;
        it.cchTextMax = 64;
        SendMessageW(trays, LVM_GETITEMTEXTW, 0, (LPARAM)&it);
        tray1 = (const char16_t *)buf;
        SendMessageW(trays, LVM_GETITEMTEXTW, 1, (LPARAM)&it);
        tray2 = (const char16_t *)buf;
        EXPECT_TRUE(PdTestCaptureWindow(sheet, PAGES_PICTURE_DIR "/configure_device.png"));
        EXPECT_TRUE(panepicture::PaneShowsAPicture(PAGES_PICTURE_DIR "/configure_device.png", sheet, page));
        PdTestSheetPressButton(sheet, IDOK);
    });
    std::u16string box = BoxText(1);
    EXPECT_EQ(PdGetMessageBoxCount(), 1u) << std::string(box.begin(), box.end());  // the question only
    EXPECT_EQ(duplex, u"Duplex Unit\tNot Installed");
    EXPECT_EQ(hdd, u"Hard Disk\tNot Installed");
    EXPECT_EQ(tray1, u"A4");
    EXPECT_EQ(tray2, u"Letter");
    DEVOPTION d = {};
    ASSERT_TRUE(StoredDevOption(&d));
    EXPECT_EQ(d.nOptionValue[kDuplex], 0);
    EXPECT_EQ(d.nOptionValue[kHdd], 0);
    EXPECT_STREQ(d.TrayInfo[0].szKey, "InTray1");
    EXPECT_EQ(d.TrayInfo[0].nPaperSize, 9);
    EXPECT_EQ(d.TrayInfo[1].nPaperSize, 1);
    EXPECT_EQ(d.TrayInfo[0].nOrientation, 1);
    EXPECT_EQ(d.TrayInfo[1].nOrientation, 2);
}

// Refresh also reads the device's authentication and account-track types
// and its encryption setting: a key defined on the device turns the key on
// and shows it, and it is stored enciphered; the factory key turns it off.
TEST_F(Acquisition, DeviceLinkSettings)
{
    Install(WSTR("IP_192.0.2.7"));
    StoreDefaults();
    ACQDEVSCRIPT s = Answering();
    setScript(&s);
    DeviceLinkScript("anonymous 0\nauthtype Device\ntracktype AccountPassword\nencryption UserDefined Key-77\n");
    std::u16string shown;
    BOOL checked = FALSE;
    prefsheet::OpenPrinterProperties([&](HWND sheet) {
        HWND page = prefsheet::ShowPage(sheet, u"Configure");
        ASSERT_NE(page, nullptr);
        PdMessageBoxReset();
        PdQueueMessageBoxAnswer(IDYES);
        PdTestClickControl(GetDlgItem(page, IDC_REFRESH_OPTION));
        WCHAR buf[64] = {};
        GetDlgItemTextW(page, IDC_ENCRYPTION_KEY_EDIT, buf, 64);
        shown = (const char16_t *)buf;
        checked = IsDlgButtonChecked(page, IDC_ENCRYPTION_KEY) == BST_CHECKED;
        PdTestSheetPressButton(sheet, IDOK);
    });
    EXPECT_EQ(PdGetMessageBoxCount(), 1u);
    EXPECT_EQ(shown, u"Key-77");
    EXPECT_TRUE(checked);
    DEVOPTION d = {};
    ASSERT_TRUE(StoredDevOption(&d));
    EXPECT_EQ(d.nOptionValue[kUserAuth], 1);      // DevUserAuthentic_Engin
    EXPECT_EQ(d.nOptionValue[kAccountTrack], 1);  // DevAccountTrack_Ena
    EXPECT_EQ(d.nEncryptionKey, 1);
    EXPECT_GT(d.nEncryptionKeyLen, 0);
    std::string stored((const char *)d.byEncryptionKey, sizeof d.byEncryptionKey);
    EXPECT_EQ(stored.find("Key-77"), std::string::npos);

    DeviceLinkScript("anonymous 0\nauthtype None\ntracktype None\nencryption FactoryDefault\n");
    setScript(&s);
    Refresh({IDYES});
    ASSERT_TRUE(StoredDevOption(&d));
    EXPECT_EQ(d.nOptionValue[kUserAuth], 0);
    EXPECT_EQ(d.nOptionValue[kAccountTrack], 0);
    EXPECT_EQ(d.nEncryptionKey, 0);
}

// The exports PDUICORE binds: the types map to the options' choices and
// the answer says whether a type was known; an unknown type changes
// nothing.  The encryption setting is read without any window when no
// owner is given; with one, a login the device refuses is said and nothing
// is read.
TEST_F(Acquisition, DeviceLinkExports)
{
    Install(WSTR("IP_192.0.2.7"));
    HMODULE ui = LoadLibraryW(WSTR("C:\\Windows\\System32\\spool\\drivers\\x64\\3\\PDUIPROC.DLL"));
    ASSERT_NE(ui, nullptr);
    typedef BOOL(WINAPI * PFN_Auth)(HANDLE, LPCSTR, DEVOPTION *, INT *);
    typedef BOOL(WINAPI * PFN_Enc)(HWND, HANDLE, LPCSTR, DEVOPTION *, OEMDEV *, INT *, BYTE *);
    PFN_Auth getAuth = (PFN_Auth)(void *)GetProcAddress(ui, "LAPI_GetAuthDevOption");
    PFN_Enc getEnc = (PFN_Enc)(void *)GetProcAddress(ui, "LAPI_GetEncryption");
    ASSERT_TRUE(getAuth && getEnc);
    HANDLE h = prefsheet::OpenSamplePrinter();
    struct Case {
        const char *auth, *track;
        LONG wantAuth, wantTrack;  // -1: unchanged (the start value 2 / 1)
        INT changed;
        BOOL known;
    };
    const Case cases[] = {
        {"None", "None", 0, 0, 1, TRUE},
        {"Server", "Password", 2, 1, 0, TRUE},  // both as they were
        {"Device", "OnWithUserAuthentication", 1, 1, 1, TRUE},
        {"MiddleServer", "Other", 0, -1, 1, TRUE},  // no middle server on this model
        {"Other", "AccountPassword", -1, 1, 0, TRUE},
        {"Other", "Other", -1, -1, 0, FALSE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.auth) + "/" + c.track);
        DeviceLinkScript(std::string("authtype ") + c.auth + "\ntracktype " + c.track + "\n");
        DEVOPTION d = {};
        d.nOptionValue[kUserAuth] = 2;
        d.nOptionValue[kAccountTrack] = 1;
        INT changed = 7;
        EXPECT_EQ(getAuth(h, "192.0.2.7", &d, &changed), c.known);
        EXPECT_EQ(d.nOptionValue[kUserAuth], c.wantAuth < 0 ? 2 : c.wantAuth);
        EXPECT_EQ(d.nOptionValue[kAccountTrack], c.wantTrack < 0 ? 1 : c.wantTrack);
        EXPECT_EQ(changed, c.changed);
    }
    // No address: nothing is asked.
    DEVOPTION d = {};
    INT changed = 7;
    EXPECT_FALSE(getAuth(h, nullptr, &d, &changed));
    EXPECT_EQ(changed, 0);

    // A login the device refuses shows nothing without a window; the
    // record is still read.
    DeviceLinkScript("authtype Device\nanonymous 4\nencryption UserDefined abc\n");
    PdMessageBoxReset();
    std::vector<BYTE> oem(sizeof(OEMDEV), 0);
    BYTE record[64] = {};
    INT got = 0;
    EXPECT_TRUE(getEnc(nullptr, h, "192.0.2.7", &d, (OEMDEV *)oem.data(), &got, record));
    EXPECT_EQ(got, 1);
    EXPECT_STREQ((const char *)record, "UserDefined");
    EXPECT_STREQ((const char *)record + 32, "abc");
    EXPECT_EQ(PdGetMessageBoxCount(), 0u);
    // With an owner window the refusal is said over it and nothing is read.
    HWND owner = CreateWindowExW(0, WSTR("STATIC"), WSTR("Owner"), WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                                 nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    memset(record, 0, sizeof record);
    got = 7;
    EXPECT_FALSE(getEnc(owner, h, "192.0.2.7", &d, (OEMDEV *)oem.data(), &got, record));
    EXPECT_EQ(got, 0);
    EXPECT_EQ(record[0], 0);
    ASSERT_EQ(PdGetMessageBoxCount(), 1u);
    PDMESSAGEBOXLOG box = {};
    ASSERT_TRUE(PdGetMessageBox(0, &box));
    EXPECT_EQ(box.hOwner, owner);
    EXPECT_EQ(BoxText(0, true), u"Information");                           // row 8
    EXPECT_EQ(BoxText(0), u"The connection to the device failed.");        // row 441
    DestroyWindow(owner);
    // A device that will not give its setting: FALSE, the record as it was.
    DeviceLinkScript("encryptionfail 3\n");
    memset(record, 0, sizeof record);
    EXPECT_FALSE(getEnc(nullptr, h, "192.0.2.7", &d, (OEMDEV *)oem.data(), &got, record));
    EXPECT_EQ(got, 0);
    EXPECT_EQ(record[0], 0);
    ClosePrinter(h);
    FreeLibrary(ui);
}

}  // namespace acquire_test
