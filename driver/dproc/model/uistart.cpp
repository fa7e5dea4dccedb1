// Start-up and shut-down pieces of PDUIPROC's model.
#include "pdbase.h"
#include "model/uistart.h"
#include "model/uibuiltin.h"
#include "model/uitexts.h"
#include "model/dmservices.h"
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
    // Each handle goes back to null once its module is freed, so a second call frees nothing twice
    // and LoadResourceModules can load the pair again.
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
    // A table that already has its block keeps it with its contents; a later call tries again just
    // for the ones left null.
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
    // The row after the 23 dialogs must have template id 0, since that is what ends the table for
    // a reader.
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
        // The template ids stay; with the handles null, AllocHintLists can give the rows new
        // blocks.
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

// Locks the movable block and steps r rows of 290 characters into it: row 2 starts at unit 580. A
// non-null result holds one lock, so pair it with UnlockMessageTable for the same t and drop the
// pointer after that. A null result holds no lock.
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
