// PDUICORE's start-up, description tables and sibling loaders.
#include "pdbase.h"
#include "uicore.h"
#include <stdarg.h>
#include "feature/feature.h"
#include "devmode/installed.h"
#include "cipher/uicipher.h"
#include "pdmodule.h"
#include "pdtext.h"
#include "loginmsg.h"
#include "system/sysquery.h"
#include <commctrl.h>
#include <atomic>
#include <mutex>
#include <string.h>

namespace {

// One binding of PDUIPROC for the process: made at the first use, freed at
// detach.  Jobs and sheets on several threads ask for it at once: one binds
// while the others wait, and the record is read only once it is whole.
PduiprocApi s_UIProc;
std::mutex s_UIProcLock;
std::atomic<bool> s_bUIProcBound{false};

} // namespace

void LoadDescriptionTablesFile(ZPDFILE *pFile, PDMODEL *m)
{
    if (!pFile || !m)
        return;
    FreeDevOptionTable(m->pDevOptionTable);
    m->pDevOptionTable = NULL;
    FreeFeatureSet(m->pFeatureSet);
    m->pFeatureSet = CreateFeatureSet(pFile, m);
    if (!m->pFeatureSet)
        return;
    m->pDevOptionTable = CreateDevOptionTable(pFile, m->pFeatureSet, &m->DefaultDevOption);
    FreeInstalledUnits(m->pUnits);
    m->pUnits = CreateInstalledUnits(pFile);
    // The installed-option defaults always take the default paper size.
    InitDefaultDevOption(pFile, NULL, &m->DefaultDevOption);
    LoadUIEncryptionInfo(pFile);
    // The Excel job control default is 0 whatever the description says.
    m->pFeatureSet->nExcelJobCtrl = 0;
    // The vendor word: the last "VendorName" pair, at most 127 characters.
    CHAR value[256];
    if (GetZpdLongPairValue(pFile, "RegistryKeySetting", "VendorName", value, sizeof value)) {
        value[127] = 0;
        SetModelMakerNameA(m, value);
    }
    FreeMediaTypeLists(m->pMediaTypeLists);
    m->pMediaTypeLists = CreateMediaTypeLists(pFile, m->pFeatureSet);
    LoadMessageStrTable(pFile);
}

void LoadDescriptionTables(HMODULE hModule, PDMODEL *m)
{
    ZPDFILE *f = OpenModuleZpdFile(hModule, WSTR("PDDEVDEP.ZPD"));
    if (!f)
        return;
    LoadDescriptionTablesFile(f, m);
    CloseZpdFile(f);
}

void FreeDescriptionTables(PDMODEL *m)
{
    if (!m)
        return;
    FreeDevOptionTable(m->pDevOptionTable);
    m->pDevOptionTable = NULL;
    FreeFeatureSet(m->pFeatureSet);
    m->pFeatureSet = NULL;
    FreeMediaTypeLists(m->pMediaTypeLists);
    m->pMediaTypeLists = NULL;
    FreeInstalledUnits(m->pUnits);
    m->pUnits = NULL;
    FreeMessageStrTable();
}

HMODULE LoadUIProc(void)
{
    if (!s_bUIProcBound.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> lock(s_UIProcLock);
        if (!s_bUIProcBound.load(std::memory_order_relaxed)) {
            // A module that cannot be loaded is tried again at the next use.
            PduiprocApi api;
            if (!PdIfaceBind(&api, PdModuleHandle()))
                return NULL;
            s_UIProc = api;
            s_bUIProcBound.store(true, std::memory_order_release);
        }
    }
    return s_UIProc.hModule;
}

const PduiprocApi *UIProc(void)
{
    static const PduiprocApi kUnbound = {};
    return LoadUIProc() ? &s_UIProc : &kUnbound;
}

HMODULE LoadDevDep(void)
{
    return LoadSiblingLibrary(PdModuleHandle(), WSTR("PDDEVDEP.DLL"));
}

int FormatStringW(LPWSTR pszOut, LPCWSTR pszFormat, ...)
{
    if (!pszOut || !pszFormat)
        return 0;
    va_list args;
    va_start(args, pszFormat);
    int n = wvsprintfW(pszOut, pszFormat, args);
    va_end(args);
    return n;
}

int GetOSVersionCode(void)
{
    OSVERSIONINFOW vi;
    if (!GetSystemVersion(&vi))
        return -1;
    if (vi.dwMajorVersion == 4)
        return vi.dwPlatformId == VER_PLATFORM_WIN32_NT ? 102 : (vi.dwMinorVersion == 0 ? 2 : 3);
    if (vi.dwMajorVersion == 5)
        return vi.dwMinorVersion == 0 ? 103 : (vi.dwMinorVersion == 2 ? 105 : 104);
    return -1;
}

void InitUiControls(HMODULE hModule)
{
    // The pages get the common controls of the module's manifest.
    ULONG_PTR cookie;
    HANDLE ctx = EnterModuleActCtx(hModule, &cookie);
    InitCommonControls();
    INITCOMMONCONTROLSEX icc;
    icc.dwSize = sizeof icc;
    icc.dwICC = ICC_STANDARD_CLASSES;
    InitCommonControlsEx(&icc);
    // Themed non-client area, controls and web content, where the system
    // has themes.
    HMODULE theme = LoadLibraryW(WSTR("UxTheme.dll"));
    if (theme) {
        typedef void(WINAPI * PFN_SetThemeAppProperties)(DWORD);
        PFN_SetThemeAppProperties set =
            (PFN_SetThemeAppProperties)(void *)GetProcAddress(theme, "SetThemeAppProperties");
        if (set)
            set(7);
        FreeLibrary(theme);
    }
    LeaveModuleActCtx(ctx, cookie);
}

BOOL UiCoreAttach(void)
{
    InitUiControls(PdModuleHandle());
    LoadDescriptionTables(PdModuleHandle(), &PdModule()->Model);
    return TRUE;
}

void UiCoreDetach(void)
{
    FreeDescriptionTables(&PdModule()->Model);
    // Detach runs with no other thread in the module: the binding is
    // dropped without its lock (which is held while PDUIPROC is loaded, so
    // under the loader's lock it would be taken the other way round).
    PdIfaceFree(&s_UIProc);
    s_bUIProcBound.store(false, std::memory_order_release);
}
