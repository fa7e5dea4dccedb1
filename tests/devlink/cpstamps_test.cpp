// The copy-protect dialog asks the device for its registered stamps over the
// device link at each opening, with the step the module wires at start-up:
// a printer on a network port, the scripted stand-in of the library, the
// dialog opened as the Overlay tab opens it and read as a person reads it.
#include "lnkfixture.h"
#include "copyprot/copyprot.h"
#include "copyprot/copyprotlists.h"
#include "pages/overlaypage.h"
#include "pageframe/devhfstate.h"
#include "res/pdresid.h"
#include "pdplat/testapi_spool.h"
#include <commctrl.h>

#include <functional>
#include <memory>

namespace cpstamps_test {

// The least a property sheet needs to open the dialog: ctx.lParam points to the state, and the
// state points to the image. Both buffers belong to this object, so it must outlive the dialog.
// The printer handle is only borrowed; the fixture closes it.
struct Sheet {
    std::vector<BYTE> state = std::vector<BYTE>(SHEETSTATE_SIZE);
    std::unique_ptr<DRVDEVMODE> image{new DRVDEVMODE()};
    explicit Sheet(HANDLE hPrinter)
    {
        memset(image.get(), 0, sizeof(DRVDEVMODE));
        // The private parts start from the loaded model's own template and default options.
        memcpy(&image->dm.oem, &PdModule()->Model.Template, sizeof(OEMDEV));
        memcpy(&image->devDMode.DevOption, &PdModule()->Model.DefaultDevOption, sizeof(DEVOPTION));
        // The device is reached at the address of the printer's port.
        image->devDMode.DevOption.byDestCustomize = DEVOPTION_DEST_PORT;
        SHEETSTATE *s = (SHEETSTATE *)state.data();
        s->hPrinter = hPrinter;
        s->nSheetMode = SHEETMODE_USERDEFAULT;
        s->bEditable = TRUE;
        s->pImage = image.get();
        ctx.lParam = (LPARAM)state.data();
    }
    PAGECTX *Ctx() { return &ctx; }
    PAGECTX ctx = {};
};

// The first tab keeps its page's window handle in its item parameter. If the tab cannot be read,
// the zeroed item makes the result NULL.
HWND TextPage(HWND hFrame)
{
    TCITEMW item = {};
    item.mask = TCIF_PARAM;
    SendDlgItemMessageW(hFrame, IDC_SEPARATOR_TAB, TCM_GETITEMW, 0, (LPARAM)&item);
    return (HWND)item.lParam;
}

// Gives one string for each list entry, in list order, so an index in the result is the index in
// the combo box.
std::vector<std::u16string> StampNames(HWND hPage)
{
    std::vector<std::u16string> v;
    const int n = (int)SendDlgItemMessageW(hPage, IDC_CPE_STRINGCOMBO, CB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; i++) {
        WCHAR buf[64] = {};
        // The length leaves out the terminator, so up to 62 characters are read into the 64. A
        // longer text is added as an empty string, which keeps the later indexes right.
        if (SendDlgItemMessageW(hPage, IDC_CPE_STRINGCOMBO, CB_GETLBTEXTLEN, i, 0) < 63)
            SendDlgItemMessageW(hPage, IDC_CPE_STRINGCOMBO, CB_GETLBTEXT, i, (LPARAM)buf);
        v.push_back((const char16_t *)buf);
    }
    return v;
}

class CopyProtectDevice : public DevLink {
protected:
    void SetUp() override
    {
        DevLink::SetUp();
        PdTestDialogReset();
        // The port comes first, since the printer set up below names it.
        ASSERT_TRUE(PdAddPort(u"IP_192.0.2.9", u"Standard TCP/IP Port", u"192.0.2.9", nullptr));
        PDPRINTERSETUP setup = {};
        setup.pName = u"Stamp Printer";
        setup.pPortName = u"IP_192.0.2.9";
        setup.pDriverName = u"PD Driver";
        setup.Attributes = PRINTER_ATTRIBUTE_LOCAL;
        setup.bAdminAllowed = TRUE;
        ASSERT_TRUE(PdAddPrinterEx(&setup));
        PRINTER_DEFAULTSW all = {NULL, NULL, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW((LPWSTR)u"Stamp Printer", &net_, &all));
        // The feature set belongs to the module and outlasts the test, so its caps are saved
        // before the change and put back in TearDown.
        caps_ = PdModule()->Model.pFeatureSet->caps;
        PdModule()->Model.pFeatureSet->caps.nCopyProtect_DlgType = 1;
    }
    void TearDown() override
    {
        PdModule()->Model.pFeatureSet->caps = caps_;
        ApplyDevRegisteredStamps(nullptr);
        ClosePrinter(net_);
        PdTestDialogReset();
        DevLink::TearDown();
    }
    // The names the text page's string list shows at an opening.
    std::vector<std::u16string> OpenAndRead(Sheet &sheet)
    {
        // The handler is a lambda without captures, passed as a plain function, so it can reach
        // only a static. Clearing it keeps the names of an earlier opening from being returned if
        // the handler does not run.
        static std::vector<std::u16string> seen;
        seen.clear();
        // Registered before the opening, because OpenCopyProtectDlg returns only once the dialog
        // is closed. The handler must read the list first and cancel afterwards, while the windows
        // still exist.
        PdTestOnNextDialog(
            [](HWND d, void *) {
                seen = StampNames(TextPage(d));
                PdTestClickControl(GetDlgItem(d, IDCANCEL));
            },
            nullptr);
        // EXPECT and not ASSERT, which cannot be used in a function that returns a value.
        EXPECT_EQ(OpenCopyProtectDlg(NULL, sheet.Ctx()), IDCANCEL);
        return seen;
    }
    HANDLE net_ = NULL;
    FEATURECAPS caps_{};
};

TEST_F(CopyProtectDevice, TheDevicesStampsAreAskedAtOpeningAndNamed)
{
    ASSERT_NE(g_pfnQueryDevStamps, nullptr) << "the module wires the device question at start-up";
    Sheet sheet(net_);
    Script("anonymous 0\n");
    // The names without any registered stamp, kept as the reference for the unregistered slot.
    const std::vector<std::u16string> plain = OpenAndRead(sheet);
    ASSERT_EQ(plain.size(), 16u);

    struct Case {
        const char *name;
        std::string script;
        // Slot 3 is entry 10 of the sixteen. A registered name gets a star in front that does not
        // count towards the 31 characters: 26 capitals and "abcde", 32 with the star.
        std::u16string slot3;  // what the list shows for the device's third slot
    } cases[] = {
        {"a registered stamp", "stamp 3 1 Confidential\n", u"*Confidential"},
        {"a long name is cut to 31 characters", "stamp 3 1 ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnop\n",
         u"*ABCDEFGHIJKLMNOPQRSTUVWXYZabcde"},
        {"an unregistered slot keeps its name", "stamp 3 0 Ignored\n", plain[10]},
        {"a failed read answers what the block holds", "fileinfo 4\nstamp 3 1 Partial\n", u"*Partial"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Script("anonymous 0\n" + c.script);
        // The same sheet is opened again for each case. The unregistered case follows the long
        // name and must show the plain name, so an earlier answer may not linger.
        const std::vector<std::u16string> items = OpenAndRead(sheet);
        ASSERT_EQ(items.size(), 16u);
        EXPECT_EQ(items[10], c.slot3);
        const std::string log = Log();
        EXPECT_NE(log.find("LAPIGetFileInfo 6 0 1 8 0"), std::string::npos) << log;
        // This must hold after the failed read too.
        EXPECT_NE(log.find("LAPIAccessEnd"), std::string::npos) << "the connection is closed again";
    }
}

TEST_F(CopyProtectDevice, WithoutADeviceAddressNothingIsAsked)
{
    Sheet sheet(h_);  // a USB printer without a network address
    Script("anonymous 0\nstamp 3 1 Confidential\n");
    const std::vector<std::u16string> items = OpenAndRead(sheet);
    ASSERT_EQ(items.size(), 16u);
    // The script offers the stamp all the same, so a question sent by mistake would show here as
    // well as in the log.
    EXPECT_NE(items[10], u"*Confidential");
    EXPECT_EQ(Log().find("LAPIGetFileInfo"), std::string::npos);
}

// The Overlay page's device read: the stamp settings (kind 4) and the
// header/footer settings (kind 5) on one connection; it answers TRUE only
// when both reads succeeded.
TEST_F(CopyProtectDevice, TheOverlayPagesReadTakesStampsAndHeaderFooterOnOneConnection)
{
    Sheet sheet(net_);
    struct Case {
        const char *name;
        // The first number after perm is the kind of setting whose read fails.
        std::string script;
        BOOL ok;
    } const cases[] = {
        {"both succeed", "", TRUE},
        {"the stamps fail", "perm 4 4\n", FALSE},
        {"the header/footer read fails", "perm 5 1\n", FALSE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Script("anonymous 0\n" + c.script);
        EXPECT_EQ(LoadDevStampSettings(NULL, sheet.Ctx()), c.ok);
        const std::string log = Log();
        const size_t open = log.find("LAPIAccessInit"), k4 = log.find("LAPIGetDevicePermanentSetting 4"),
                     k5 = log.find("LAPIGetDevicePermanentSetting 5"), end = log.find("LAPIAccessEnd");
        // Both reads must be in the log even when the first one fails, so a failure does not stop
        // the second. The asserts come before the order checks because npos is the largest size_t
        // and would pass as "later".
        ASSERT_NE(k4, std::string::npos) << log;
        ASSERT_NE(k5, std::string::npos) << log;
        EXPECT_LT(open, k4);
        EXPECT_LT(k4, k5);
        EXPECT_LT(k5, end) << "one connection";
        // Searching from just behind the first hit finds a second connection. This needs a log
        // that holds the current case alone.
        EXPECT_EQ(log.find("LAPIAccessInit", open + 1), std::string::npos);
    }
}

}  // namespace cpstamps_test
