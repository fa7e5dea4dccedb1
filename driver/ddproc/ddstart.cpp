// PDDEVDEP's process attach and detach and the device hook DDProc_DlgProc.
#include "ddstart.h"
#include "pdmodule.h"
#include "iface/pddevdep_iface.h"
#include "snmpfuncs.h"
#include "colordlg.h"
#include "mediadlg.h"
#include "res/pdresid.h"

namespace {

// Static storage starts out zeroed; DDProcAttach then writes the built-in contents and lays those
// of the description over them. Detach leaves this data as it is.
DDTABLES g_tables;
HMODULE g_hDlgRes;

}  // namespace

DDTABLES *DDProcTables(void) { return &g_tables; }
HMODULE DDProcDlgResModule(void) { return g_hDlgRes; }

BOOL DDProcAttach(void)
{
    BindSnmpMgrApi();
    HMODULE self = PdModuleHandle();
    WCHAR path[MAX_PATH];
    g_hDlgRes = BuildSiblingPath(self, WSTR("PDDLGRES.DLL"), path, MAX_PATH) ? LoadLibraryW(path) : NULL;
    // The built-in contents go in before the description is opened, so a missing PDDEVDEP.ZPD
    // still leaves control texts, column headings and the Auto destinations in place. Neither that
    // nor a missing template module fails the attach, which returns TRUE in each case.
    InitDDTables(&g_tables);
    ZPDFILE *f = OpenModuleZpdFile(self, WSTR("PDDEVDEP.ZPD"));
    if (f) {
        LoadDDProcTablesFrom(f, &PdModule()->Model, &g_tables);
        CloseZpdFile(f);
    }
    return TRUE;
}

// The model's feature set and media-type lists are freed by the module
// context after this.
void DDProcDetach(void)
{
    UnbindSnmpMgrApi();
    if (g_hDlgRes)
        FreeLibrary(g_hDlgRes);
    // Cleared so that DDProcDlgResModule does not hand out a handle already released.
    g_hDlgRes = NULL;
}

DDROUTE DDProcRouteOf(UINT nTemplateId, HWND hDlg, UINT uMsg, WPARAM wParam, LONG nColorDialogType)
{
    switch (nTemplateId) {
    case 122: return DDROUTE_COLOR_122;
    case 123: return nColorDialogType == 3 ? DDROUTE_COLORSETTING_1 : DDROUTE_COLORSETTING_2;
    case 124: return DDROUTE_COLOR_124;
    case 125: return DDROUTE_COLOR_125;
    case 128: return DDROUTE_COLOR_128;
    case 2505: return DDROUTE_COLOR_2505;
    case 2506: return DDROUTE_COLOR_2506;
    case 2507: return DDROUTE_COLOR_2507;
    case 2508: return DDROUTE_COLOR_2508;
    case 2529: return DDROUTE_COLOR_2529;
    case 2530: return DDROUTE_COLOR_2530;
    case 156:
        // Both words of wParam: control IDC_MEDIA_TYPE_SETTING, BN_CLICKED.
        if (uMsg == WM_COMMAND && wParam == (WPARAM)MAKELONG(IDC_MEDIA_TYPE_SETTING, BN_CLICKED) && hDlg &&
            GetWindowLongPtrW(hDlg, DWLP_USER) != 0)
            return DDROUTE_MEDIATYPE;
        return DDROUTE_NONE;
    default: return DDROUTE_NONE;
    }
}

INT_PTR WINAPI DDProc_DlgProc(UINT nTemplateId, HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL *pbHandled)
{
    // The feature set can be null, for instance after CreateFeatureSet failed. Colour type 0 then
    // sends template 123 to DDROUTE_COLORSETTING_2, as does every type but 3.
    const PFEATURESET fs = PdModule()->Model.pFeatureSet;
    DDROUTE r = DDProcRouteOf(nTemplateId, hDlg, uMsg, wParam, fs ? fs->caps.nDlg_ColorSetting : 0);
    // Button IDC_MEDIA_TYPE_SETTING of the Configure page opens the media-type setting.
    if (r == DDROUTE_MEDIATYPE)
        return (INT_PTR)OpenMediaTypeDialogHook(hDlg, (LPVOID)GetWindowLongPtrW(hDlg, DWLP_USER), pbHandled);
    DDDLGPROC proc = ColorSettingProcOf(r);
    // A route without a procedure returns 0 and does not touch pbHandled here, so the flag keeps
    // the value the caller gave it.
    return proc ? proc(hDlg, uMsg, wParam, lParam, pbHandled) : 0;
}
