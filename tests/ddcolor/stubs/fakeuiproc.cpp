// A stand-in of the user-interface module with the exports the device
// module's dialogs bind: texts and tool windows do nothing, the constraint
// check answers as the test sets, dialog boxes are the system's.
#include "pdbase.h"
#include "iface/pduiproc_iface.h"
#include "fakeuiproc.h"
#include <string.h>

namespace {
FAKEUISTATE g_state = {0, 0, TRUE, 0, 0, 0, 0, 0, 0, 0, 0};
HMODULE g_hImg;
}  // namespace

PDEXPORT FAKEUISTATE *WINAPI FakeUi_State(void) { return &g_state; }

BOOL WINAPI ReplaceDlgDispString(HWND, const struct tagCTRLTEXTTABLE *)
{
    g_state.nTextCalls++;
    return TRUE;
}
BOOL WINAPI ReplaceDlgDispStringCmnItem(HWND, const struct tagCTRLTEXTTABLE *)
{
    g_state.nTextCalls++;
    return TRUE;
}
INT_PTR WINAPI MyDialogBox(HINSTANCE hRes, HWND hParent, int nTemplateId, DLGPROC pfnDlgProc, LPARAM lInit)
{
    g_state.nDialogs++;
    g_state.nLastTemplate = nTemplateId;
    return DialogBoxParamW(hRes, MAKEINTRESOURCEW(nTemplateId), hParent, pfnDlgProc, lInit);
}
BOOL WINAPI IsInstalledDLManager(void) { return g_state.bDLManager; }
HMODULE WINAPI GetImgResInst(void)
{
    if (!g_hImg)
        g_hImg = LoadLibraryW(WSTR("PDIMGRES.DLL"));
    return g_hImg;
}
LONG WINAPI DoConstraints(LONG, HWND, HWND, LONG nCtrlId, LONG)
{
    g_state.nConstraintCalls++;
    g_state.nLastConstraintCtrl = nCtrlId;
    return nCtrlId != 0 && nCtrlId == g_state.nRefuseCtrl ? g_state.nRefuseResult : 0;
}
LONG WINAPI DispHintControl(HWND, struct _PAGECTX *, LONG nDlgId)
{
    g_state.nHintCalls++;
    g_state.nLastHintId = nDlgId;
    return 0;
}
BOOL WINAPI StoreStopIconRectExp(HWND) { return TRUE; }
HWND WINAPI CreateToolWnd(HWND) { return NULL; }
BOOL WINAPI ReqDrawStopInfoIconExp(HWND, LONG, const DRAWITEMSTRUCT *)
{
    g_state.nIconDraws++;
    return TRUE;
}
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
