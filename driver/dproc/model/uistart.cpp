// Start-up and shut-down pieces of PDUIPROC's model.
#include "pdbase.h"
#include "model/uistart.h"
#include "model/uibuiltin.h"
#include "model/uitexts.h"
#include "model/dmservices.h"
#include "model/constrctl.h"
#include "model/constr.h"
#include "model/constrcheck.h"
#include "pageframe/hints.h"
#include "pages/pageflow.h"
#include "pdmodule.h"
#include "pdtext.h"
#include <string.h>

void LoadResourceModules(HMODULE hModule, PDUIMODEL *pUi)
{
    if (!pUi)
        return;
    if (!pUi->hImgRes)
        pUi->hImgRes = LoadSiblingLibrary(hModule, WSTR("PDIMGRES.DLL"));
    if (!pUi->hDlgRes)
        pUi->hDlgRes = LoadSiblingLibrary(hModule, WSTR("PDDLGRES.DLL"));
}

void FreeResourceModules(PDUIMODEL *pUi)
{
    if (!pUi)
        return;
    HMODULE *mods[] = {&pUi->hImgRes, &pUi->hDlgRes};
    for (HMODULE *h : mods)
        if (*h) {
            FreeLibrary(*h);
            *h = NULL;
        }
}

void AllocMessageTables(PDUIMODEL *pUi)
{
    if (!pUi)
        return;
    for (HGLOBAL &h : pUi->hMsgTable)
        if (!h)
            h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, MSGTABLE_BYTES);
}

void FreeMessageTables(PDUIMODEL *pUi)
{
    if (!pUi)
        return;
    for (HGLOBAL &h : pUi->hMsgTable)
        if (h) {
            GlobalFree(h);
            h = NULL;
        }
}

void AllocHintLists(PDUIMODEL *pUi)
{
    if (!pUi)
        return;
    for (int i = 0; i < HINTLIST_DIALOGS; i++) {
        PAGEHINTROW &row = pUi->HintList[i];
        row.nTemplateId = g_HintListTemplates[i];
        if (!row.hRows)
            row.hRows = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, HINTLIST_ROWS_BYTES);
        if (!row.hState)
            row.hState = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, HINTLIST_STATE_BYTES);
    }
    memset(&pUi->HintList[HINTLIST_DIALOGS], 0, sizeof pUi->HintList[HINTLIST_DIALOGS]);
}

void FreeHintLists(PDUIMODEL *pUi)
{
    if (!pUi)
        return;
    for (PAGEHINTROW &row : pUi->HintList) {
        if (row.hRows)
            GlobalFree(row.hRows);
        if (row.hState)
            GlobalFree(row.hState);
        row.hRows = row.hState = NULL;
        row.nRows = 0;
        row.bActive = 0;
    }
}

void LoadDDProcModule(HMODULE hModule, PDUIMODEL *pUi)
{
    if (!pUi || pUi->DDProc.hModule)
        return;
    // Bound once for the process; FreeDDProcModule frees the load.
    PdIfaceBind(&pUi->DDProc, hModule);
}

void FreeDDProcModule(PDUIMODEL *pUi)
{
    if (!pUi || !pUi->DDProc.hModule)
        return;
    PdIfaceFree(&pUi->DDProc);
}

LPCWSTR LockMessageRow(PDUIMODEL *pUi, int t, int r)
{
    if (!pUi || t < 0 || t >= MSGTABLE_COUNT || r < 0 || r >= MSGTABLE_ROWS || !pUi->hMsgTable[t])
        return NULL;
    WCHAR *rows = (WCHAR *)GlobalLock(pUi->hMsgTable[t]);
    return rows ? rows + (SIZE_T)r * MSGTABLE_ROW_CCH : NULL;
}

void UnlockMessageTable(PDUIMODEL *pUi, int t)
{
    if (pUi && t >= 0 && t < MSGTABLE_COUNT && pUi->hMsgTable[t])
        GlobalUnlock(pUi->hMsgTable[t]);
}

// ---- the module's start-up and shut-down -------------------------------------

void SetConstraintVersion(PDUIMODEL *pUi)
{
    if (!pUi || !pUi->pConstr)
        return;
    const CONSTRHEADER &h = pUi->pConstr->Header;
    CHAR key[sizeof h.szVerKey + 1], value[sizeof h.szVerValue + 1];
    PdCopyText(key, sizeof key, h.szVerKey, sizeof h.szVerKey);
    if (!PdNameEqualI(key, "Ver_Cst"))
        return;
    PdCopyText(value, sizeof value, h.szVerValue, sizeof h.szVerValue);
    WCHAR text[VERSION_TEXT_CCH];
    memset(text, 0, sizeof text);
    // The text is cut to the field: at most 31 units and the terminator.
    int n = MultiByteToWideChar(CP_ACP, 0, value, -1, text, VERSION_TEXT_CCH);
    if (n == 0 && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
        WCHAR *all = (WCHAR *)GlobalAlloc(GPTR, sizeof(WCHAR) * (sizeof value + 1));
        if (all) {
            MultiByteToWideChar(CP_ACP, 0, value, -1, all, (int)sizeof value + 1);
            PdCopyText(text, VERSION_TEXT_CCH, all);
            GlobalFree(all);
        }
    }
    text[VERSION_TEXT_CCH - 1] = 0;
    memcpy(pUi->szCstVersion, text, sizeof text);
}

void BuildUiModel(HMODULE hModule, PDMODEL *pModel, PDUIMODEL *pUi)
{
    if (!pModel || !pUi)
        return;
    LoadResourceModules(hModule, pUi);
    AllocMessageTables(pUi);
    AllocHintLists(pUi);
    memset(pUi->ConstrState, 0, sizeof pUi->ConstrState);
    LoadDeviceZpd(hModule, pModel, pUi);
    if (!pUi->pConstr)
        pUi->pConstr = (CONSTRFILE *)GlobalAlloc(GPTR, sizeof(CONSTRFILE));
    LoadConstraintZpd(hModule, pUi->pConstr);
    LoadDDProcModule(hModule, pUi);
    const LONG nRules = pUi->pConstr ? pUi->pConstr->Header.nRules : 0;
    AllocPerPagePool(pModel, nRules > 0 ? (DWORD)nRules : 0);
    BuildConstraintTables(pModel, pUi);
    ReadCommonZpdVersion(hModule, pUi);
    ReadCmdZpdVersion(hModule, pUi);
    SetConstraintVersion(pUi);
}

void FreeUiModelTables(PDMODEL *pModel, PDUIMODEL *pUi)
{
    if (!pUi)
        return;
    FreeStopIconTables();
    FreeSheetCtrlTables();
    FreeMessageTables(pUi);
    FreeHintLists(pUi);
    FreePerPagePool();
    FreeResourceModules(pUi);
    FreeConstraintIndex(pUi);
    if (pUi->pConstr) {
        FreeConstraintFile(pUi->pConstr);
        GlobalFree(pUi->pConstr);
        pUi->pConstr = NULL;
    }
    FreeDeviceZpdData(pModel, pUi);
    FreeControlTable(pUi);
    FreeDDProcModule(pUi);
}

BOOL UiProcAttach(void)
{
    PDMODULECTX *ctx = PdModule();
    // Without memory for the model the module answers from the built-in
    // contents of the settings model; attach never fails.
    ctx->pUi = CreateUiModel();
    if (ctx->pUi)
        BuildUiModel(PdModuleKeptHandle(), &ctx->Model, ctx->pUi);
    InstallPageFlowSteps();
    return TRUE;
}

void UiProcDetach(void)
{
    PDMODULECTX *ctx = PdModule();
    if (!ctx->pUi)
        return;
    FreeUiModelTables(&ctx->Model, ctx->pUi);
    FreeUiModel(ctx->pUi);
    ctx->pUi = NULL;
}
