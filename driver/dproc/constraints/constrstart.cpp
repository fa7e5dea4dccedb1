// The whole model of the module with its constraint rules: the start-up's
// and shut-down's order.
#include "pdbase.h"
#include "constraints/constrstart.h"
#include "model/uistart.h"
#include "model/uitexts.h"
#include "model/dmservices.h"
#include "constraints/constrctl.h"
#include "constraints/constr.h"
#include "constraints/constrcheck.h"
#include "pdmodule.h"
#include "pdtext.h"
#include <string.h>

// Leaves szCstVersion as it was when there is no rule file or the header's key is another one. It
// reads the header that LoadConstraintZpd fills, so BuildUiModel calls it after that step.
void SetConstraintVersion(PDUIMODEL *pUi)
{
    if (!pUi || !pUi->pConstr)
        return;
    const CONSTRHEADER &h = pUi->pConstr->Header;
    // The spare element leaves room for a terminator when a header field is filled to its last
    // byte.
    CHAR key[sizeof h.szVerKey + 1], value[sizeof h.szVerValue + 1];
    PdCopyText(key, sizeof key, h.szVerKey, sizeof h.szVerKey);
    if (!PdNameEqualI(key, "Ver_Cst"))
        return;
    PdCopyText(value, sizeof value, h.szVerValue, sizeof h.szVerValue);
    WCHAR text[VERSION_TEXT_CCH];
    memset(text, 0, sizeof text);
    // The text is cut to the field: at most 31 units and the terminator.
    int n = MultiByteToWideChar(CP_ACP, 0, value, -1, text, VERSION_TEXT_CCH);
    // With too small a buffer MultiByteToWideChar fails instead of cutting the text, so the whole
    // text is converted into a temporary block and cut from there.
    if (n == 0 && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
        WCHAR *all = (WCHAR *)GlobalAlloc(GPTR, sizeof(WCHAR) * (sizeof value + 1));
        if (all) {
            MultiByteToWideChar(CP_ACP, 0, value, -1, all, (int)sizeof value + 1);
            PdCopyText(text, VERSION_TEXT_CCH, all);
            GlobalFree(all);
        }
    }
    // Terminates the text even when the conversion failed with the buffer full and no temporary
    // block could be had.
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
    // The pool is sized by the rule count, so the rule file has to be loaded first. A failed
    // allocation or a negative count gives 0.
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
    FreeSheetCtrlTables();
    FreeMessageTables(pUi);
    FreeHintLists(pUi);
    FreePerPagePool();
    FreeResourceModules(pUi);
    FreeConstraintIndex(pUi);
    // FreeConstraintFile releases what the structure holds, GlobalFree the structure itself. The
    // null pointer makes a later BuildUiModel allocate a new one.
    if (pUi->pConstr) {
        FreeConstraintFile(pUi->pConstr);
        GlobalFree(pUi->pConstr);
        pUi->pConstr = NULL;
    }
    FreeDeviceZpdData(pModel, pUi);
    FreeControlTable(pUi);
    FreeDDProcModule(pUi);
}
