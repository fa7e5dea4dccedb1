#include "ddfixture.h"
#include "pdplat/testapi.h"
#include "pdplat/testapi_shell.h"

#include <string.h>

namespace {

HMODULE g_hFake;
FAKEUISTATE *g_fake;

// The module's code takes the stand-in's handle as its own, so every file
// it looks for beside itself is in the test's folder.
class DeviceModuleEnv : public ::testing::Environment {
public:
    void SetUp() override
    {
        PdSetDriverDir(DDCOLOR_DRV);
        g_hFake = LoadLibraryW(u"PDUIPROC.DLL");
        ASSERT_NE(g_hFake, nullptr);
        FARPROC f = GetProcAddress(g_hFake, "FakeUi_State");
        ASSERT_NE(f, nullptr);
        PFN_FakeUi_State get;
        // Copying the pointer's bytes avoids a cast between unrelated function pointer types.
        memcpy(&get, &f, sizeof get);
        g_fake = get();
        PdModuleAttach(g_hFake, 0);
        ASSERT_TRUE(DDProcAttach());
        ASSERT_NE(DDProcDlgResModule(), nullptr);
        ASSERT_NE(PdModule()->Model.pFeatureSet, nullptr);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse; the library goes last because the attached code was given its
        // handle.
        DDProcDetach();
        PdModuleDetach();
        FreeLibrary(g_hFake);
        PdSetDriverDir(PD_BIN_DIR);
    }
};
::testing::Environment *const g_env = ::testing::AddGlobalTestEnvironment(new DeviceModuleEnv);

}  // namespace

FAKEUISTATE *FakeUi() { return g_fake; }
FEATURESET *Features() { return PdModule()->Model.pFeatureSet; }

TestSheet::TestSheet(BOOL editable) : state_(sizeof(SHEETSTATE)), image_(sizeof(DRVDEVMODE)), ctx_()
{
    SHEETSTATE *s = State();
    s->byLayout = 0;
    s->bEditable = editable;
    s->pImage = (DRVDEVMODE *)image_.data();
    ctx_.lParam = (LPARAM)s;
    // Oem() finds its record through ctx_, so the context is filled in first.
    memcpy(Oem(), &PdModule()->Model.Template, sizeof(OEMDEV));
}

void TestSheet::SetProfiles(int which, const std::vector<PROFINFO> &list)
{
    // The work record gets a raw pointer into this member copy, so the sheet must outlive its use.
    // An empty list gives null and 0.
    profiles_[which] = list;
    BYTE *p = list.empty() ? nullptr : (BYTE *)profiles_[which].data();
    LONG n = (LONG)list.size();
    SHEETWORK *w = Work();
    switch (which) {
    case 0: w->pRgbProfiles = p; w->nRgbProfiles = n; break;
    case 1: w->pSimProfiles = p; w->nSimProfiles = n; break;
    default: w->pDestProfiles = p; w->nDestProfiles = n; break;
    }
}

PROFINFO Profile(const char16_t *name, const char16_t *download, DWORD location)
{
    PROFINFO p = {};
    std::u16string a(name), b(download);
    // Counts the terminator at two bytes a character: "abc" copies 8 bytes. The field must have
    // room for it.
    memcpy(p.szProfileName, a.c_str(), (a.size() + 1) * 2);
    memcpy(p.szDownloadName, b.c_str(), (b.size() + 1) * 2);
    p.dwSrcType = location;
    return p;
}

void DDDialogTest::SetUp()
{
    caps_ = Features()->caps;
    fake_ = *FakeUi();
    PdShellReset();
    PdTestDialogReset();
}

void DDDialogTest::TearDown()
{
    Features()->caps = caps_;
    *FakeUi() = fake_;
    PdSetModuleAbsent(u"PDUIPROC.DLL", FALSE);
    PdSetExportAbsent(u"PDUIPROC.DLL", "MyDialogBox", FALSE);
    PdShellReset();
}

int ComboCount(HWND h, int id) { return (int)SendDlgItemMessageW(h, id, CB_GETCOUNT, 0, 0); }
int ComboSel(HWND h, int id) { return (int)SendDlgItemMessageW(h, id, CB_GETCURSEL, 0, 0); }
LONG_PTR ComboData(HWND h, int id, int index)
{
    return (LONG_PTR)SendDlgItemMessageW(h, id, CB_GETITEMDATA, (WPARAM)index, 0);
}
int ComboIndexOfData(HWND h, int id, LONG_PTR data)
{
    // With duplicate data the lowest index wins.
    for (int i = 0; i < ComboCount(h, id); i++)
        if (ComboData(h, id, i) == data)
            return i;
    return -1;
}
std::u16string ComboText(HWND h, int id, int index)
{
    // CB_GETLBTEXT takes no buffer size, so an entry may have at most 299 characters.
    WCHAR buf[300] = {};
    SendDlgItemMessageW(h, id, CB_GETLBTEXT, (WPARAM)index, (LPARAM)buf);
    return buf;
}
bool Enabled(HWND h, int id) { return IsWindowEnabled(GetDlgItem(h, id)) != FALSE; }
// Also false while a parent window is hidden.
bool Visible(HWND h, int id) { return IsWindowVisible(GetDlgItem(h, id)) != FALSE; }
std::vector<BYTE> Bytes(const void *p, size_t n) { return std::vector<BYTE>((const BYTE *)p, (const BYTE *)p + n); }
