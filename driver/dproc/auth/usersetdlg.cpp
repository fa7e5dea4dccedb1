// The User Setting dialog: the secret print's ID and password and the box's
// file name and number, the fields the stored-job output methods need.
#include "pdbase.h"
#include "auth/authdlgs.h"
#include "auth/authui.h"
#include "pageframe/pageskel.h"
#include "pageframe/dispstr.h"
#include "pageframe/editrule.h"
#include "pdtext.h"
#include "res/pdresid.h"
#include "model/helpers.h"
#include "pageframe/uihelpers.h"
#include "pdmodule.h"

#include <initializer_list>
#include <limits.h>
#include <string.h>

using namespace authui;

namespace {

// Output methods that store the job on the device.
const BYTE kMethodSecure = 3;
const BYTE kMethodBox1 = 7;
const BYTE kMethodBox2 = 8;

// Control ids closed by 0, so a new id belongs before the last entry.
const LONG kReadOnly[] = {IDC_SECUREPRINTSETTING, IDC_SECUREPRINTID, IDC_ID, IDC_SECUREPRINTRANGE,
                          IDC_SECPASSWORD, IDC_SECPASSWORD_EDIT, IDC_SECPASSWORDRANGE, IDC_BOXSAVE,
                          IDC_BOXFILENAME, IDC_FILE_NAME, IDC_BOXFILERANGE, IDC_BOXNUM, IDC_BOX_NUMBER,
                          IDC_BOXNUMRANGE, IDC_DEFAULT, 0};
// Pairs of control id and help id, closed by a pair of zeros. A label, its edit and its range text
// share one help id, such as 1350 for the ID; the hint controls and the separator carry -1.
const DWORD kHelp[] = {IDC_SECUREPRINTSETTING, 1340, IDC_SECUREPRINTID, 1350, IDC_ID, 1350,
                       IDC_SECUREPRINTRANGE, 1350, IDC_SECPASSWORD, 1360, IDC_SECPASSWORD_EDIT, 1360,
                       IDC_SECPASSWORDRANGE, 1360, IDC_BOXSAVE, 1370, IDC_BOXFILENAME, 1380,
                       IDC_FILE_NAME, 1380, IDC_BOXFILERANGE, 1380, IDC_BOXNUM, 1390, IDC_BOX_NUMBER, 1390,
                       IDC_BOXNUMRANGE, 1390, IDC_HINTICON, (DWORD)-1, IDC_HINTTEXT, (DWORD)-1,
                       IDC_SEPARATOR, (DWORD)-1, IDC_DEFAULT, 9510, 0, 0};

// Limits in characters, without the terminator. The box file name, for example, has 30 characters
// in a buffer of 31. UserOk uses the same constants as the edit table, so typing and storing
// agree.
const int kLimitId = 16, kLimitPass = 16, kLimitFile = 30, kLimitBoxNum = 16;
// The text edits, limited and filtered by the engine; OK stores them.  The
// labels and frames are measured by the text-fit report.
#define LABEL(id) {.nCtrlId = id, .nKind = PAGECTL_LABEL, .nCapability = -1}
// The empty entry at the end closes the table. Only the four edits have a character limit; the
// label entries carry just their id and kind.
const PAGECTRL kEdits[] = {
    {.nCtrlId = IDC_ID, .nKind = PAGECTL_EDIT, .nCapability = -1, .nMaxChars = kLimitId},
    {.nCtrlId = IDC_SECPASSWORD_EDIT, .nKind = PAGECTL_EDIT, .nCapability = -1, .nMaxChars = kLimitPass},
    {.nCtrlId = IDC_FILE_NAME, .nKind = PAGECTL_EDIT, .nCapability = -1, .nMaxChars = kLimitFile},
    {.nCtrlId = IDC_BOX_NUMBER, .nKind = PAGECTL_EDIT, .nCapability = -1, .nMaxChars = kLimitBoxNum},
    LABEL(IDC_SECUREPRINTSETTING), LABEL(IDC_SECUREPRINTID), LABEL(IDC_SECUREPRINTRANGE), LABEL(IDC_SECPASSWORD),
    LABEL(IDC_SECPASSWORDRANGE), LABEL(IDC_BOXSAVE), LABEL(IDC_BOXFILENAME), LABEL(IDC_BOXFILERANGE),
    LABEL(IDC_BOXNUM), LABEL(IDC_BOXNUMRANGE),
    {},
};
#undef LABEL

BOOL HasBoxSave()
{
    // Missing capabilities count as no box saving, which hides the box part and leaves the secret
    // print's part in use.
    const FEATURECAPS *c = Caps();
    return c && c->bBoxSave;
}

// The output method asks only for the secret print's fields.
BOOL SecretOnly(const OEMDEV *pOem)
{
    // This is not the opposite of BoxMethod. With box saving, a method other than 3, 7 and 8 makes
    // both FALSE; UserInit then leaves both parts enabled and UserOk stores both.
    return pOem->nOutputMethod == kMethodSecure || !HasBoxSave();
}

// Saving into a box: only on a model with box saving, so a model without it
// always keeps the secret print's part usable.
BOOL BoxMethod(const OEMDEV *pOem)
{
    return (pOem->nOutputMethod == kMethodBox1 || pOem->nOutputMethod == kMethodBox2) && HasBoxSave();
}

// A control that does not exist has a text length of 0 and so counts as empty.
BOOL EditEmpty(HWND hDlg, int id)
{
    return GetWindowTextLengthW(GetDlgItem(hDlg, id)) == 0;
}

void ShowBoxFileName(HWND hDlg, const OEMDEV *pOem)
{
    // The stored name may fill all 31 characters without a terminator, so a local copy is ended at
    // index 30 before it is shown.
    WCHAR name[31];
    memcpy(name, pOem->szBoxFileName, sizeof name);
    name[30] = 0;
    SetDlgItemTextW(hDlg, IDC_FILE_NAME, name);
}

void ShowAnsi(HWND hDlg, int id, const CHAR *field, size_t cb)
{
    CHAR text[32] = {};
    // Takes at most cb - 1 characters into a zeroed buffer, so the last byte of the field is not
    // shown. For the 17 bytes of the box number this gives up to 16 characters.
    PdCopyText(text, sizeof text, field, cb - 1);
    SetTextA(hDlg, id, text);
}

// Without box saving the dialog loses the box group's height: the box
// controls are hidden and everything below them moves up.
void DropBoxPart(HWND hDlg)
{
    for (int id : {IDC_BOXSAVE, IDC_BOXFILENAME, IDC_FILE_NAME, IDC_BOXFILERANGE, IDC_BOXNUM,
                   IDC_BOX_NUMBER, IDC_BOXNUMRANGE, IDC_BOXFILERANGE_ICON, IDC_BOXNUMRANGE_ICON})
        ShowDlgItem(hDlg, id, FALSE);
    RECT group;
    // A hidden window keeps its rectangle, so the group can still be measured after the loop
    // above. Without a group there is no height to remove, and the rest stays where it is.
    if (!GetWindowRect(GetDlgItem(hDlg, IDC_BOXSAVE), &group))
        return;
    const int dy = group.bottom - group.top;
    RECT wnd;
    GetWindowRect(hDlg, &wnd);
    // The dialog shrinks by the group's height and the controls below rise by the same amount.
    // With a group of 120 pixels, a dialog of 400 becomes 280 high and a button at 350 moves to
    // 230.
    MoveWindow(hDlg, wnd.left, wnd.top, wnd.right - wnd.left, wnd.bottom - wnd.top - dy, TRUE);
    for (int id : {IDC_HINTICON, IDC_HINTTEXT, IDC_SEPARATOR, IDOK, IDCANCEL, IDC_DEFAULT, IDC_HELPBUTTON}) {
        RECT rc;
        if (!GetDlgItemRect(hDlg, id, &rc))
            continue;
        MoveWindow(GetDlgItem(hDlg, id), rc.left, rc.top - dy, rc.right - rc.left, rc.bottom - rc.top, TRUE);
    }
}

void UserInit(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!pOem)
        return;
    ShowAnsi(hDlg, IDC_ID, pOem->szSecurePrintId, sizeof pOem->szSecurePrintId);
    // The password is stored enciphered, so the bytes go in together with their length and the
    // printer handle instead of being shown as text.
    SetSecretText(hDlg, IDC_SECPASSWORD_EDIT, PrinterOf(pCtx), pOem->bySecurePrintPass,
                  sizeof pOem->bySecurePrintPass, pOem->nSecurePrintPassLen);
    ShowBoxFileName(hDlg, pOem);
    ShowAnsi(hDlg, IDC_BOX_NUMBER, pOem->szBoxNum, sizeof pOem->szBoxNum);
    if (!HasBoxSave())
        DropBoxPart(hDlg);
    // For secret print, or without box saving, the box fields are disabled; for a box method the
    // secret print's fields are. With another method on a model with box saving neither branch
    // runs and all fields can be edited.
    if (SecretOnly(pOem)) {
        for (int id : {IDC_BOXSAVE, IDC_BOXFILENAME, IDC_BOXNUM, IDC_BOXNUMRANGE, IDC_FILE_NAME,
                       IDC_BOXFILERANGE, IDC_BOX_NUMBER})
            EnableWindow(GetDlgItem(hDlg, id), FALSE);
    } else if (BoxMethod(pOem)) {
        for (int id : {IDC_SECUREPRINTSETTING, IDC_SECUREPRINTID, IDC_SECUREPRINTRANGE, IDC_SECPASSWORD,
                       IDC_SECPASSWORDRANGE, IDC_ID, IDC_SECPASSWORD_EDIT})
            EnableWindow(GetDlgItem(hDlg, id), FALSE);
    }
}

// Default: each field that differs from the defaults takes the default.
// Nothing else changes and no constraint is checked.
void UserDefault(HWND hDlg, PAGECTX *pCtx)
{
    FocusDlgItem(hDlg, IDC_DEFAULT);
    OEMDEV *pOem = GetPageOEMDev(pCtx), *pDef = GetDefaultOEMDev(pCtx);
    if (!pOem || !pDef)
        return;
    HANDLE hPrinter = PrinterOf(pCtx);
    CHAR text[128];
    // What is compared with the default is the text in the edit, not the stored field, so typing
    // that has not been stored yet is replaced too. A field that differs is written to the OEMDEV
    // at once, before OK.
    GetTextA(hDlg, IDC_ID, text, sizeof pOem->szSecurePrintId);
    if (strncmp(text, pDef->szSecurePrintId, sizeof pOem->szSecurePrintId) != 0) {
        memcpy(pOem->szSecurePrintId, pDef->szSecurePrintId, sizeof pOem->szSecurePrintId);
        ShowAnsi(hDlg, IDC_ID, pOem->szSecurePrintId, sizeof pOem->szSecurePrintId);
    }
    CHAR clear[128];
    GetTextA(hDlg, IDC_SECPASSWORD_EDIT, text, sizeof pOem->bySecurePrintPass);
    // The comparison needs clear text on both sides, so the default password is deciphered into a
    // local buffer.
    Decipher(hPrinter, pDef->bySecurePrintPass, sizeof pDef->bySecurePrintPass, pDef->nSecurePrintPassLen, clear,
             sizeof clear);
    if (strncmp(text, clear, sizeof pOem->bySecurePrintPass - 1) != 0) {
        // The enciphered bytes and their length are copied as a pair, because the length is needed
        // to decipher exactly these bytes.
        memcpy(pOem->bySecurePrintPass, pDef->bySecurePrintPass, sizeof pOem->bySecurePrintPass);
        pOem->nSecurePrintPassLen = pDef->nSecurePrintPassLen;
        SetSecretText(hDlg, IDC_SECPASSWORD_EDIT, hPrinter, pOem->bySecurePrintPass, sizeof pOem->bySecurePrintPass,
                      pOem->nSecurePrintPassLen);
    }
    // Both buffers held a password in clear text and are wiped whether or not the password was
    // replaced.
    Wipe(text, sizeof text);
    Wipe(clear, sizeof clear);
    WCHAR name[31] = {}, defName[31];
    GetDlgItemTextW(hDlg, IDC_FILE_NAME, name, 31);
    memcpy(defName, pDef->szBoxFileName, sizeof defName);
    defName[30] = 0;
    // Compares all 31 characters, including those behind the terminator, which is why name starts
    // zeroed. Leftover characters behind the default's terminator would only cause the default to
    // be written again.
    if (memcmp(name, defName, sizeof name) != 0) {
        memcpy(pOem->szBoxFileName, pDef->szBoxFileName, sizeof pOem->szBoxFileName);
        ShowBoxFileName(hDlg, pOem);
    }
    // The box number field is 17 bytes; the comparison stays inside it.
    CHAR num[32] = {};
    GetTextA(hDlg, IDC_BOX_NUMBER, num, sizeof pOem->szBoxNum);
    if (strncmp(num, pDef->szBoxNum, sizeof pOem->szBoxNum) != 0) {
        memcpy(pOem->szBoxNum, pDef->szBoxNum, sizeof pOem->szBoxNum);
        ShowAnsi(hDlg, IDC_BOX_NUMBER, pOem->szBoxNum, sizeof pOem->szBoxNum);
    }
}

BOOL UserCommand(HWND hDlg, PAGECTX *pCtx, WPARAM wParam)
{
    if (HIWORD(wParam) == EN_UPDATE)
        return FALSE;
    // The whole wParam is compared, so only a notification code of 0, a click, starts the reset.
    if (wParam == IDC_DEFAULT) {
        UserDefault(hDlg, pCtx);
        return TRUE;
    }
    return FALSE;
}

// OK: a field the output method needs is checked even when empty; any
// other one only when it holds text.  Then the method's fields are stored.
BOOL UserOk(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    // Without an OEMDEV there is nothing to check or store, and OK counts as done.
    if (!pOem)
        return TRUE;
    const BOOL secretOnly = SecretOnly(pOem), box = BoxMethod(pOem);
    auto check = [&](int id, int limit) { return CheckEditOnKillFocus(hDlg, pCtx, id, 0, 0, 0, limit); };
    auto enabled = [&](int id) { return IsWindowEnabled(GetDlgItem(hDlg, id)); };
    // All four checks come before the first store, so a rejected field leaves the OEMDEV
    // unchanged. Method 7 with box saving skips the ID and the password but checks file name and
    // box number even when empty; a method without special needs checks only the fields that hold
    // text.
    if (!box && (secretOnly || !EditEmpty(hDlg, IDC_ID)) && !check(IDC_ID, kLimitId))
        return FALSE;
    if (!box && (secretOnly || !EditEmpty(hDlg, IDC_SECPASSWORD_EDIT)) && !check(IDC_SECPASSWORD_EDIT, kLimitPass))
        return FALSE;
    if (!secretOnly && enabled(IDC_FILE_NAME) && (box || !EditEmpty(hDlg, IDC_FILE_NAME)) &&
        !check(IDC_FILE_NAME, kLimitFile))
        return FALSE;
    if (!secretOnly && enabled(IDC_BOX_NUMBER) && (box || !EditEmpty(hDlg, IDC_BOX_NUMBER)) &&
        !check(IDC_BOX_NUMBER, kLimitBoxNum))
        return FALSE;
    const BOOL boxSave = HasBoxSave();
    // A box method leaves the stored ID and password as they were, since their edits were disabled
    // and not checked.
    if (!box) {
        CHAR id[sizeof pOem->szSecurePrintId] = {};
        GetTextA(hDlg, IDC_ID, id, sizeof id);
        // The field is zeroed first so that a shorter ID leaves no rest of a longer old one behind
        // it.
        memset(pOem->szSecurePrintId, 0, sizeof pOem->szSecurePrintId);
        PdCopyText(pOem->szSecurePrintId, sizeof pOem->szSecurePrintId, id, kLimitId);
        StoreSecretText(hDlg, IDC_SECPASSWORD_EDIT, sizeof pOem->bySecurePrintPass, PrinterOf(pCtx),
                        pOem->bySecurePrintPass, sizeof pOem->bySecurePrintPass, &pOem->nSecurePrintPassLen);
    }
    // The box fields are stored for box methods and for other methods except secret print. Without
    // box saving the stored values stay, although their hidden edits still exist.
    if (boxSave && pOem->nOutputMethod != kMethodSecure) {
        WCHAR name[31] = {};
        GetDlgItemTextW(hDlg, IDC_FILE_NAME, name, 31);
        memset(pOem->szBoxFileName, 0, sizeof pOem->szBoxFileName);
        // The buffer was zeroed and the read leaves room for the terminator, so the stored name is
        // terminated and has zeros up to its end.
        memcpy(pOem->szBoxFileName, name, sizeof name);
        CHAR num[sizeof pOem->szBoxNum] = {};
        GetTextA(hDlg, IDC_BOX_NUMBER, num, sizeof num);
        memset(pOem->szBoxNum, 0, sizeof pOem->szBoxNum);
        PdCopyText(pOem->szBoxNum, sizeof pOem->szBoxNum, num, kLimitBoxNum);
    }
    return TRUE;
}

BOOL UserDrawItem(HWND, PAGECTX *, const DRAWITEMSTRUCT *pdis)
{
    // Only the icon beside the password range is drawn here; FALSE reports any other control as
    // not handled.
    if (pdis->CtlID != IDC_SECPASSWORDRANGE_ICON)
        return FALSE;
    DrawHintIcon(NULL, pdis);
    return TRUE;
}

// Connects the tables and functions above with the page engine: RunPageProc receives this
// definition with each message. A new step of the dialog belongs in one of these functions rather
// than in the dialog procedure.
const PAGEDEF kUserSetting = {
    .nTemplateId = IDD_USERSETTING, .nKind = PAGEKIND_DIALOG, .nTextTable = CTRLTEXT_USERSETTING,
    .dwHelpContext = 1291, .pHelpIds = kHelp, .pReadOnlyIds = kReadOnly, .pCtrls = kEdits,
    .pszClipName = WSTR("User Settings Dialog"), .pfnInit = UserInit, .pfnCommand = UserCommand,
    .pfnDrawItem = UserDrawItem, .pfnOk = UserOk,
};

}  // namespace

INT_PTR CALLBACK UserSettingDlgProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    return RunPageProc(&kUserSetting, h, m, w, l);
}

INT_PTR OpenUserSettingDlg(HWND hPage, PAGECTX *pCtx)
{
    // Without a loaded UI model the resource handle is passed as NULL. The template id here must
    // match the one in kUserSetting.
    PDUIMODEL *pUi = PdModule()->pUi;
    return MyPageDialogBox(pUi ? pUi->hDlgRes : NULL, hPage, IDD_USERSETTING, UserSettingDlgProc, pCtx);
}
