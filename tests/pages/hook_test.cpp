// The device module's hook before every document page of the printing
// preferences: a message it marks handled goes no further, so the page's
// own work of being shown and of being left stays out, and the hook's
// answer is the page's.  The device module is the scripted stand-in
// (tests/duicore/mods/acqdev.h), whose hook takes one page's activation
// and leaving, as a device module with a page of its own would.
#include "prefsheet.h"
#include "standindrv.h"
#include "../duicore/mods/acqdev.h"
#include "pdplat/testapi_controls.h"
#include "pdplat/testapi_psheet.h"
#include "pdplat/testapi_spool.h"
#include "pdplat/testapi_user.h"
#include "res/pdresid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hook_test {

struct DocPage {
    const char16_t *title;
    UINT id;
};
const DocPage kPages[] = {
    {u"Basic", IDD_BASICSPAGE},        {u"Layout", IDD_LAYOUTPAGE},     {u"Finishing", IDD_FINISHPAGE},
    {u"Cover Page", IDD_COVERPAGEPAGE}, {u"Watermark/Overlay", IDD_OVERLAYPAGE},
    {u"Quality", IDD_QUALITYPAGE},     {u"Other", IDD_OTHERPAGE},
};

// The hook's lines of the device module's log.
std::string HookLines(const char *log)
{
    std::string out, all = log;
    for (size_t at = all.find("hook("); at != std::string::npos; at = all.find("hook(", at + 1)) {
        size_t end = all.find(')', at);
        out += (out.empty() ? "" : " ") + all.substr(at, end - at + 1);
    }
    return out;
}

std::string Narrow(const char16_t *s)
{
    std::string out;
    for (; *s; s++)
        out += (char)*s;
    return out;
}

class DeviceHook : public ::testing::Test {
protected:
    HMODULE dev = nullptr;
    PFN_AcqDevSetHook setHook = nullptr;
    PFN_AcqDevPageAsLeft asLeft = nullptr;
    PFN_AcqDevGetLog getLog = nullptr;
    PFN_AcqDevSetScript setScript = nullptr;

    void SetUp() override
    {
        PdSetDriverDir(standindrv::DriverFolder().c_str());
        PdRegistryReset();
        PdSpoolReset();
        PdTestDialogReset();
        PdMessageBoxReset();
        PdTestSheetLogReset();
        ASSERT_TRUE(PdAddPrinter(prefsheet::PrinterName(), WSTR("FILE:"), WSTR("PCL XL Driver"), TRUE));
        dev = LoadLibraryW(WSTR("C:\\Windows\\System32\\spool\\drivers\\x64\\3\\PDDEVDEP.DLL"));
        ASSERT_NE(dev, nullptr);
        setHook = (PFN_AcqDevSetHook)(void *)GetProcAddress(dev, "AcqDevSetHook");
        asLeft = (PFN_AcqDevPageAsLeft)(void *)GetProcAddress(dev, "AcqDevPageAsLeft");
        getLog = (PFN_AcqDevGetLog)(void *)GetProcAddress(dev, "AcqDevGetLog");
        setScript = (PFN_AcqDevSetScript)(void *)GetProcAddress(dev, "AcqDevSetScript");
        ASSERT_TRUE(setHook && asLeft && getLog && setScript);
    }
    void TearDown() override
    {
        if (setHook)
            setHook(nullptr);
        if (dev)
            FreeLibrary(dev);
        PdSpoolReset();
    }
    // The hook takes the page's activation and leaving from now on; the
    // log starts empty.
    void Take(UINT id, bool keepOnPage, bool unsettle)
    {
        setScript(nullptr);
        ACQDEVHOOK h = {};
        h.nTemplate = id;
        h.bSetActive = !keepOnPage;
        h.bKillActive = TRUE;
        h.bKeepOnPage = keepOnPage;
        h.bUnsettle = unsettle;
        setHook(&h);
    }
};

// The hook takes a page's activation and leaving and leaves the page's
// controls unsettled (all enabled, check boxes checked, lists without a
// choice): shown, left and shown again, the page stays as the hook left it
// each time (no list refilled, nothing set from the record, nothing
// enabled by the page's rules, no row picked as it is left) and the sheet
// is told of no change.
TEST_F(DeviceHook, ATakenActivationOrLeavingKeepsThePagesOwnWorkOut)
{
    for (const DocPage &p : kPages) {
        SCOPED_TRACE(Narrow(p.title));
        Take(p.id, false, true);
        const DocPage &other = p.id == IDD_BASICSPAGE ? kPages[1] : kPages[0];
        bool stayed = false;
        DWORD changes = 99;
        prefsheet::Result r = prefsheet::OpenPrintingPreferences([&](HWND sheet) {
            HWND page = prefsheet::ShowPage(sheet, p.title);
            ASSERT_NE(page, nullptr);
            PdTestSheetLogReset();
            ASSERT_NE(prefsheet::ShowPage(sheet, other.title), nullptr);
            ASSERT_EQ(prefsheet::ShowPage(sheet, p.title), page);
            changes = PdTestSheetGetChangedCount();
            stayed = asLeft(page) != FALSE;
            PdTestSheetPressButton(sheet, IDCANCEL);
        });
        ASSERT_TRUE(r.scriptRan);
        const std::string id = std::to_string(p.id);
        EXPECT_EQ(HookLines(getLog()),
                  "hook(" + id + ":set:first) hook(" + id + ":kill:same) hook(" + id + ":set:same)");
        EXPECT_TRUE(stayed) << "the page's own set-active work ran after the hook";
        EXPECT_EQ(changes, 0u);
    }
}

// The hook keeps the sheet on the page when it is left: a click on another
// tab leaves every page where it was.
TEST_F(DeviceHook, TheHooksAnswerToLeavingIsThePages)
{
    for (const DocPage &p : kPages) {
        SCOPED_TRACE(Narrow(p.title));
        Take(p.id, true, false);
        const DocPage &other = p.id == IDD_BASICSPAGE ? kPages[1] : kPages[0];
        HWND page = nullptr, after = nullptr;
        prefsheet::OpenPrintingPreferences([&](HWND sheet) {
            page = prefsheet::ShowPage(sheet, p.title);
            ASSERT_NE(page, nullptr);
            PdTestSheetClickTabTitle(sheet, (LPCWSTR)other.title);
            after = prefsheet::CurrentPage(sheet);
            PdTestSheetPressButton(sheet, IDCANCEL);
        });
        EXPECT_EQ(after, page);
        EXPECT_EQ(HookLines(getLog()), "hook(" + std::to_string(p.id) + ":kill:first)");
    }
}

}  // namespace hook_test
