// The Authentication / Department Setting dialog: public or registered
// user, the user's name and password, the department's name and password,
// with the device asked which of them it needs and a check of the typed
// credentials against the device.  Page mode edits the sheet's record,
// popup mode the job's at print time.
#include "pdbase.h"
#include "auth/authdlgs.h"
#include "auth/authui.h"
#include "auth/lnkapi.h"
#include "auth/lnkdevopt.h"
#include "auth/msdialog.h"
#include "pageframe/pageskel.h"
#include "pageframe/dispstr.h"
#include "pageframe/editrule.h"
#include "pageframe/hints.h"
#include "pageframe/cliptest.h"
#include "constraints/constrcheck.h"
#include "model/helpers.h"
#include "feature/optiontable.h"
#include "system/sysquery.h"
#include "loginmsg.h"
#include "system/prnquery.h"
#include "pdtext.h"
#include "res/pdresid.h"
#include "pdmodule.h"
#include "ui/dlgstate.h"

#include <initializer_list>
#include <limits.h>
#include <string.h>

using namespace authui;

namespace {

// What the dialog keeps on its window; bPopup: opened at print time with
// the job's record, not from a sheet.
struct AuthState {
    // Run sets this right after the state is created and before OnInit runs, because OnInit needs
    // it to know which type lParam points to.
    BOOL bPopup = FALSE;
    // Stays NULL in popup mode. Calls that need a sheet, such as DoConstraints and
    // DispHintControl, are therefore made behind a test of bPopup.
    PAGECTX *pCtx = NULL;
    // Points at the caller's own record, not at a copy. The radio buttons, Verify and the server
    // dialog write to it while this dialog is still open, which is why Cancel has to put the old
    // bytes back.
    OEMDEV *pOem = NULL;
    DEVOPTION *pOpt = NULL;
    HANDLE hPrinter = NULL;
    // Tells a device that reported no authentication from one that could not be reached: both
    // leave 0 in nDevAuth and nDevTrack.
    BOOL bAnswered = FALSE;
    // The device's codes as LAPI_GetAuthType and LAPI_GetAccountTrackType gave them. AuthKind and
    // TrackKind look at them only when DeviceAnswerUsed agrees.
    LONG nDevAuth = 0, nDevTrack = 0;
    HWND hTip = NULL;
    // Byte image of the record, taken once in OnInit and copied back by IDCANCEL.
    OEMDEV saved;
};

// The same limits apply while typing, through kEdits, and again in CheckFields. The local buffers
// are sized to match: 81 characters for a user name of 80 and its terminator, 9 bytes for a
// department name of 8. Raising a limit means enlarging these buffers and checking the record's
// fields.
const int kLimitUser = 80, kLimitUserPass = 64, kLimitDept = 8, kLimitDeptPass = 8;
// The text edits: limited and filtered by their edit rules while typed.
const PAGECTRL kEdits[] = {
    {.nCtrlId = IDC_USER_NAME, .nKind = PAGECTL_EDIT, .nCapability = -1, .nMaxChars = kLimitUser},
    {.nCtrlId = IDC_RECIPIENTPASSWORD, .nKind = PAGECTL_EDIT, .nCapability = -1, .nMaxChars = kLimitUserPass},
    {.nCtrlId = IDC_DEPARTMENTNAME, .nKind = PAGECTL_EDIT, .nCapability = -1, .nMaxChars = kLimitDept},
    {.nCtrlId = IDC_PASSWORD, .nKind = PAGECTL_EDIT, .nCapability = -1, .nMaxChars = kLimitDeptPass},
    {},
};

// The server setting button is left out on purpose of this list's effect: on a read-only sheet it
// can still open the server dialog, which disables its own controls by the same test of the sheet.
const LONG kReadOnly[] = {IDC_USERAUTHENTICATION_M, IDC_PUBLICUSER, IDC_RECIPIENTUSER, IDC_RECIPIENTUSERNAME,
                          IDC_USER_NAME, IDC_RECIPIENTPASSWORD_LABEL, IDC_RECIPIENTPASSWORD,
                          IDC_ACCOUNTTRACK_M, IDC_DEPARTMENTNAME_LABEL, IDC_DEPARTMENTNAME,
                          IDC_PASSWORD_LABEL, IDC_PASSWORD, IDC_VERIFY};
// Pairs of control id and help number, starting with the dialog itself and closed by a pair of
// zeros. A label and its edit carry the same number, so both lead to the same help.
const DWORD kHelp[] = {IDD_AUTHENTICATIONDEPARTMENTSETTING, 13002, IDC_USERAUTHENTICATION_M, 13012,
                       IDC_PUBLICUSER, 13100, IDC_RECIPIENTUSER, 13110, IDC_RECIPIENTUSERNAME, 13120,
                       IDC_USER_NAME, 13120, IDC_RECIPIENTPASSWORD_LABEL, 13130,
                       IDC_RECIPIENTPASSWORD, 13130, IDC_AUTHENTICATIONSVSETTING, 13132, IDC_ACCOUNTTRACK_M, 13032,
                       IDC_DEPARTMENTNAME_LABEL, 13150, IDC_DEPARTMENTNAME, 13150, IDC_PASSWORD_LABEL, 13160,
                       IDC_PASSWORD, 13160, IDC_VERIFY, 13180, IDC_SEPARATOR, (DWORD)-1, 0, 0};

const FEATURECAPS kNoCaps = {};
// With no capability table the zero-filled kNoCaps is returned, so callers read a capability as
// off and need no null test.
const FEATURECAPS &C()
{
    const FEATURECAPS *c = Caps();
    return c ? *c : kNoCaps;
}

// A missing option record or option table gives FALSE, the same answer as a different choice.
// Callers that negate the result must keep that in mind.
BOOL IsChoice(const DEVOPTION *pOpt, LPCSTR option, LPCSTR choice)
{
    const PDMODEL &m = PdModule()->Model;
    return pOpt && m.pDevOptionTable && IsDevOptionChoice(pOpt, m.pDevOptionTable, option, choice);
}

// Both kinds go through this one test, so authentication and account track come from the same
// source: the device's answer when automatic acquisition is on and the device replied, else the
// installed options.
BOOL DeviceAnswerUsed(AuthState &st)
{
    return st.pOpt && st.pOpt->bAutoAcquisition && st.bAnswered;
}

// 1 device, 2 external server, 3 middle server, 0 none.
LONG AuthKind(AuthState &st)
{
    // Codes other than the two known ones count as none. The device's answer cannot produce kind
    // 3; that comes from the installed options alone.
    if (DeviceAnswerUsed(st))
        return st.nDevAuth == LAPI_AUTH_SERVER ? 2 : st.nDevAuth == LAPI_AUTH_DEVICE ? 1 : 0;
    const DEVOPTION *o = st.pOpt;
    if (IsChoice(o, "DevUserAuthentication", "DevUserAuthentic_Engin"))
        return 1;
    if (IsChoice(o, "DevUserAuthentication", "DevUserAuthentic_GeneralSV"))
        return 2;
    // The middle server counts only on a model with the matching capability. Without it the choice
    // is treated as no authentication, which leaves the user fields disabled.
    if (IsChoice(o, "DevUserAuthentication", "DevUserAuthentic_InterSV"))
        return C().bInterimAuthenticSetting ? 3 : 0;
    return 0;
}

// From the device the result is its own track code, with unknown codes turned into 0. From the
// installed options it can only be 0 or 1.
LONG TrackKind(AuthState &st)
{
    if (DeviceAnswerUsed(st)) {
        LONG t = st.nDevTrack;
        return (t == LAPI_TRACK_ACCOUNTPASSWORD || t == LAPI_TRACK_PASSWORD || t == LAPI_TRACK_WITHUSERAUTH) ? t : 0;
    }
    if (!st.pOpt)
        return 0;
    // The test is negative: whatever is not the disabled choice counts as track 1, and so does a
    // missing option table, for which IsChoice answers FALSE.
    return IsChoice(st.pOpt, "DevAccountTrack", "DevAccountTrack_Dis") ? 0 : 1;
}

// Tracks 1 and 2 need the department fields in either case; 3 needs them only without user
// authentication and 4 only with it. Track 3 gives TRUE for auth 0 but FALSE for auth 1. Refresh
// and CheckFields share this rule, so a field is checked under the same condition that enables it.
BOOL DeptNeeded(LONG auth, LONG track)
{
    if (auth != 0)
        return track == 1 || track == 2 || track == 4;
    return track == 1 || track == 2 || track == 3;
}

BOOL ReadOnlySheet(AuthState &st)
{
    // bPopup is tested first, so the sheet is not asked when there is none and pCtx is NULL.
    return !st.bPopup && !IsDocSheetEditable(st.pCtx);
}

// Has to come after any code that enables controls, or the controls would become usable again on a
// read-only sheet.
void DisableReadOnly(HWND hDlg)
{
    for (int id : kReadOnly)
        EnableWindow(GetDlgItem(hDlg, id), FALSE);
}

// Enabled only when shown (by style: the dialog itself may not be shown yet).
void EnableShown(HWND hDlg, int id, BOOL enable)
{
    EnableVisibleWnd(GetDlgItem(hDlg, id), enable);
}

// Works out the whole enabled state anew from the record, the device's answer and the
// capabilities. It keeps no state of its own, so it can be called after any change: at the end of
// OnInit, after a radio click and after the server dialog closes.
void Refresh(HWND hDlg)
{
    AuthState &st = *GetDlgState<AuthState>(hDlg);
    const LONG auth = AuthKind(st), track = TrackKind(st);
    const BOOL on = auth != 0;
    EnableShown(hDlg, IDC_PUBLICUSER, on);
    EnableShown(hDlg, IDC_RECIPIENTUSER, on);
    // The user type is read from the record, not from the radio buttons. A caller must therefore
    // have written nUserType before it calls Refresh.
    const BOOL user = on && st.pOem && st.pOem->nUserType == 1;
    for (int id : {IDC_RECIPIENTUSERNAME, IDC_USER_NAME, IDC_RECIPIENTPASSWORD_LABEL,
                   IDC_RECIPIENTPASSWORD})
        EnableShown(hDlg, id, user);
    // A model without the capability loses the button altogether; with it the button stays visible
    // and is merely disabled while no server kind is in use.
    if (C().bAuthenticationServerSetting)
        EnableShown(hDlg, IDC_AUTHENTICATIONSVSETTING, auth == 2 || auth == 3);
    else
        ShowDlgItem(hDlg, IDC_AUTHENTICATIONSVSETTING, FALSE);
    const BOOL dept = DeptNeeded(auth, track);
    for (int id : {IDC_DEPARTMENTNAME_LABEL, IDC_DEPARTMENTNAME, IDC_PASSWORD_LABEL,
                   IDC_PASSWORD})
        EnableShown(hDlg, id, dept);
    // Verify needs a device that answered when the dialog opened, even if the kinds themselves
    // come from the installed options, and something to log in with.
    if (C().bAuthenticationVerify)
        EnableShown(hDlg, IDC_VERIFY, st.bAnswered && (auth != 0 || track != 0));
    else
        ShowDlgItem(hDlg, IDC_VERIFY, FALSE);
    // Last, because the steps above have just enabled controls without regard to the sheet.
    if (ReadOnlySheet(st))
        DisableReadOnly(hDlg);
}

void SetRadios(HWND hDlg, BYTE type)
{
    // Another value in the record leaves both buttons as they are instead of picking one for the
    // user.
    if (type == 0 || type == 1) {
        CheckDlgButton(hDlg, IDC_PUBLICUSER, type == 0 ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(hDlg, IDC_RECIPIENTUSER, type == 1 ? BST_CHECKED : BST_UNCHECKED);
    }
}

// Without public users the user column moves up to the department's
// height and the two radio buttons go.
void DropPublicUser(HWND hDlg)
{
    const int ids[] = {IDC_RECIPIENTUSERNAME, IDC_USER_NAME, IDC_RECIPIENTPASSWORD_LABEL,
                       IDC_RECIPIENTPASSWORD};
    RECT rc, label, dept, userGroup, deptGroup;
    // The user name label takes the department name label's place in its
    // own group; the other three move with it.
    if (!GetDlgItemRect(hDlg, IDC_RECIPIENTUSERNAME, &label) || !GetDlgItemRect(hDlg, IDC_DEPARTMENTNAME_LABEL, &dept) ||
        !GetDlgItemRect(hDlg, IDC_USERAUTHENTICATION_M, &userGroup) ||
        !GetDlgItemRect(hDlg, IDC_ACCOUNTTRACK_M, &deptGroup))
        return;
    // A positive shift moves up. With label.top 60, userGroup.top 20, dept.top 130 and
    // deptGroup.top 110, the target is 20 + (130 - 110) = 40 and the shift is 20. All four
    // rectangles were read before the first move, so moving the label does not change the distance
    // for the others.
    const LONG shift = label.top - (userGroup.top + (dept.top - deptGroup.top));
    for (int id : ids)
        if (GetDlgItemRect(hDlg, id, &rc))
            MoveWindow(GetDlgItem(hDlg, id), rc.left, rc.top - shift, rc.right - rc.left, rc.bottom - rc.top, FALSE);
    ShowDlgItem(hDlg, IDC_PUBLICUSER, FALSE);
    ShowDlgItem(hDlg, IDC_RECIPIENTUSER, FALSE);
}

void CenterOnDesktop(HWND hDlg)
{
    RECT desk, wnd;
    GetClientRect(GetDesktopWindow(), &desk);
    GetWindowRect(hDlg, &wnd);
    const int w = wnd.right - wnd.left, h = wnd.bottom - wnd.top;
    // Half of the free space goes on each side: a dialog 400 wide on a desktop 1920 wide starts at
    // (1920 - 400) / 2 = 760. The size arguments are 0 and ignored because of SWP_NOSIZE.
    SetWindowPos(hDlg, NULL, desk.left + (desk.right - desk.left - w) / 2, desk.top + (desk.bottom - desk.top - h) / 2,
                 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void PopupTitle(HWND hDlg)
{
    AuthState &st = *GetDlgState<AuthState>(hDlg);
    WCHAR title[600] = {}, driver[260] = {};
    QueryPrnDriverName(st.hPrinter, driver);
    // Ends the name inside the buffer whatever the query wrote, since the loop below stops at the
    // first zero.
    driver[259] = 0;
    PDUIMODEL *pUi = PdModule()->pUi;
    const CTRLTEXTTABLE *rows = pUi ? pUi->pCtrlText[CTRLTEXT_AUTHENTICATION] : NULL;
    // Joins the driver's name, a space and the first row of the dialog's text table. The name
    // gives at most 259 characters and the second loop writes no further than index 597, so the
    // zero-filled title of 600 stays terminated.
    size_t n = 0;
    for (size_t i = 0; driver[i] && n < 300; i++)
        title[n++] = driver[i];
    title[n++] = ' ';
    for (size_t i = 0; rows && rows[0].szText[i] && i < CTRLTEXT_CCH && n < 598; i++)
        title[n++] = rows[0].szText[i];
    SetWindowTextW(hDlg, title);
}

// Clears the old answer first, so an early return leaves the dialog in the state of a device that
// did not reply. The session is needed just long enough to read the two types and is then released
// by LAPI_Cleanup.
void AskDevice(HWND hDlg)
{
    AuthState &st = *GetDlgState<AuthState>(hDlg);
    st.bAnswered = FALSE;
    st.nDevAuth = st.nDevTrack = 0;
    CHAR address[DEVADDR_TEXT_BYTES + 1] = {};
    GetDevAddressText(st.hPrinter, st.pOpt, address);
    BYTE *s = LAPI_StartupAndGetAuth(st.hPrinter, address);
    if (!s)
        return;
    st.bAnswered = TRUE;
    st.nDevAuth = LAPI_GetAuthType(s);
    st.nDevTrack = LAPI_GetAccountTrackType(s);
    LAPI_Cleanup(s);
}

BOOL OnInit(HWND hDlg, LPARAM lParam)
{
    AuthState &st = *GetDlgState<AuthState>(hDlg);
    // Kept so the server setting button can hand the very same parameter to the dialog it opens.
    SetWindowLongPtrW(hDlg, DWLP_USER, lParam);
    // The constraint check finds the dialog's rows by the window's id.
    SetWindowLongPtrW(hDlg, GWLP_ID, IDD_AUTHENTICATIONDEPARTMENTSETTING);
    // The parameter is an AUTHPOPUPPARAM at print time and a PAGECTX from a sheet. Both branches
    // fill the same four fields, so the code after them seldom needs to know the mode. phPrinter
    // is a pointer to the handle and may itself be null.
    if (st.bPopup) {
        const AUTHPOPUPPARAM *p = (const AUTHPOPUPPARAM *)lParam;
        st.pCtx = NULL;
        st.pOem = p ? p->pOemDev : NULL;
        st.pOpt = p ? p->pDevOption : NULL;
        st.hPrinter = p && p->phPrinter ? *p->phPrinter : NULL;
    } else {
        st.pCtx = (PAGECTX *)lParam;
        st.pOem = GetPageOEMDev(st.pCtx);
        st.pOpt = GetPageDevOption(st.pCtx);
        st.hPrinter = GetPagePrinter(st.pCtx);
    }
    // The device is asked once, at opening; Refresh, CheckFields and the Verify button work from
    // this stored answer afterwards.
    AskDevice(hDlg);
    PDUIMODEL *pUi = PdModule()->pUi;
    if (pUi) {
        ReplaceDlgDispStringCmnItem(hDlg, pUi->pCtrlText[CTRLTEXT_COMMON]);
        ReplaceDlgDispString(hDlg, pUi->pCtrlText[CTRLTEXT_AUTHENTICATION]);
    }
    if (st.bPopup) {
        // No sheet, so no hints.
        PopupTitle(hDlg);
        ShowDlgItem(hDlg, IDC_HINTICON, FALSE);
        ShowDlgItem(hDlg, IDC_HINTTEXT, FALSE);
    }
    st.hTip = CreateToolWnd(hDlg);
    StoreStopIconRect(hDlg);
    if (!st.bPopup) {
        DoConstraints(0, hDlg, st.hTip, 0, -1);
        DispHintControl(hDlg, st.pCtx, IDD_AUTHENTICATIONDEPARTMENTSETTING);
    }
    LimitPageTextEdits(hDlg, st.pCtx, kEdits);
    OEMDEV *pOem = st.pOem;
    // Taken before nUserType is forced to 1 below, so Cancel also brings back the user type the
    // record came with.
    if (pOem)
        memcpy(&st.saved, pOem, sizeof st.saved);
    const BOOL noPublic = !C().bPublicUserAuthentication;
    if (noPublic && pOem)
        pOem->nUserType = 1;
    if (pOem) {
        SetRadios(hDlg, pOem->nUserType);
        WCHAR name[81];
        // Reads a full 81 characters, so szUserName must be at least that long. The last one is
        // then set to zero in case the stored name fills the field.
        memcpy(name, pOem->szUserName, sizeof name);
        name[80] = 0;
        SetDlgItemTextW(hDlg, IDC_USER_NAME, name);
        CHAR dept[9] = {};
        PdCopyText(dept, sizeof dept, pOem->szDepartmentName, 8);
        SetTextA(hDlg, IDC_DEPARTMENTNAME, dept);
        // At print time the passwords are typed again.
        if (!st.bPopup) {
            SetSecretText(hDlg, IDC_RECIPIENTPASSWORD, st.hPrinter, pOem->byUserPass, sizeof pOem->byUserPass,
                          pOem->nUserPassLen);
            SetSecretText(hDlg, IDC_PASSWORD, st.hPrinter, pOem->byDepartmentPass,
                          sizeof pOem->byDepartmentPass, pOem->nDepartmentPassLen);
        }
    }
    // The radio buttons are hidden once their checks are set: setting a
    // check rewrites the button's style.
    if (noPublic)
        DropPublicUser(hDlg);
    if (ReadOnlySheet(st))
        DisableReadOnly(hDlg);
    Refresh(hDlg);
    if (st.bPopup)
        CenterOnDesktop(hDlg);
    // FALSE from WM_INITDIALOG tells Windows not to set the keyboard focus itself.
    return FALSE;
}

BOOL Check(HWND hDlg, int id, int limit)
{
    AuthState &st = *GetDlgState<AuthState>(hDlg);
    return CheckEditOnKillFocus(hDlg, st.pCtx, id, 0, 0, 0, limit);
}

// Looks just at fields the current kinds and user type put to use, under the conditions Refresh
// enables them by. The first field that fails ends the check, so later ones are not examined in
// that pass.
BOOL CheckFields(HWND hDlg)
{
    AuthState &st = *GetDlgState<AuthState>(hDlg);
    const LONG auth = AuthKind(st), track = TrackKind(st);
    if (auth != 0 && st.pOem && st.pOem->nUserType == 1 &&
        (!Check(hDlg, IDC_USER_NAME, kLimitUser) || !Check(hDlg, IDC_RECIPIENTPASSWORD, kLimitUserPass)))
        return FALSE;
    if (DeptNeeded(auth, track) &&
        (!Check(hDlg, IDC_DEPARTMENTNAME, kLimitDept) || !Check(hDlg, IDC_PASSWORD, kLimitDeptPass)))
        return FALSE;
    return TRUE;
}

// The typed credentials into the record.  At print time a field the user
// could not reach keeps what is stored: its password was never shown, so
// storing the empty control would wipe it.
void StoreFields(HWND hDlg)
{
    AuthState &st = *GetDlgState<AuthState>(hDlg);
    OEMDEV *pOem = st.pOem;
    if (!pOem)
        return;
    // In page mode every field is taken. In popup mode with a public user, for instance, the user
    // name and password are disabled, so both keep their stored values while an enabled department
    // name is still replaced.
    auto take = [&](int id) { return !st.bPopup || IsWindowEnabled(GetDlgItem(hDlg, id)); };
    if (take(IDC_USER_NAME)) {
        WCHAR name[81] = {};
        GetDlgItemTextW(hDlg, IDC_USER_NAME, name, 81);
        // The whole field is cleared first, so nothing of a longer earlier name remains behind the
        // new one.
        memset(pOem->szUserName, 0, sizeof pOem->szUserName);
        memcpy(pOem->szUserName, name, sizeof name);
    }
    if (take(IDC_RECIPIENTPASSWORD))
        StoreSecretText(hDlg, IDC_RECIPIENTPASSWORD, sizeof pOem->byUserPass, st.hPrinter, pOem->byUserPass,
                        sizeof pOem->byUserPass, &pOem->nUserPassLen);
    if (take(IDC_DEPARTMENTNAME)) {
        CHAR dept[sizeof pOem->szDepartmentName] = {};
        GetTextA(hDlg, IDC_DEPARTMENTNAME, dept, sizeof dept);
        memset(pOem->szDepartmentName, 0, sizeof pOem->szDepartmentName);
        PdCopyText(pOem->szDepartmentName, sizeof pOem->szDepartmentName, dept, kLimitDept);
    }
    if (take(IDC_PASSWORD))
        StoreSecretText(hDlg, IDC_PASSWORD, sizeof pOem->byDepartmentPass, st.hPrinter,
                        pOem->byDepartmentPass, sizeof pOem->byDepartmentPass, &pOem->nDepartmentPassLen);
}

// One silent login with the stored credentials: the result code, 1 without
// an address or a connection; the device's error word into pszWord.
LONG VerifyLogin(AuthState &st, LPCSTR pszAddress, LPSTR pszWord)
{
    // Emptied before the first return, so the caller can use the word after a failed connection
    // too. The buffer must hold 260 bytes: up to 259 of text and the terminator.
    pszWord[0] = 0;
    if (!pszAddress[0])
        return 1;
    BYTE *s = LAPI_Hidden_StartupAndConnect(st.hPrinter, st.pOem, pszAddress, 0);
    if (!s)
        return 1;
    LONG result;
    // The session is a plain byte block, so the values at these offsets are copied out with memcpy
    // and no alignment is assumed. The error text is copied as well before LAPI_Cleanup ends the
    // session its pointer came from.
    memcpy(&result, s + LAPIS_RESULT, sizeof result);
    const CHAR *text = NULL;
    memcpy(&text, s + LAPIS_ERRTEXT, sizeof text);
    if (text)
        PdCopyText(pszWord, 260, text, 259);
    LAPI_Cleanup(s);
    return result;
}

void OnVerify(HWND hDlg)
{
    AuthState &st = *GetDlgState<AuthState>(hDlg);
    if (!CheckFields(hDlg))
        return;
    // VerifyLogin logs in with the record and not with the controls, so the typed values must be
    // stored first. They stay there after the test; Cancel still undoes them through the saved
    // copy.
    StoreFields(hDlg);
    CHAR address[DEVADDR_TEXT_BYTES + 1] = {};
    GetDevAddressText(st.hPrinter, st.pOpt, address);
    if (address[0] && st.pOpt) {
        // The device's authentication options are read into a scratch copy:
        // the dialog's own installed options do not change.
        DEVOPTION scratch;
        memcpy(&scratch, st.pOpt, sizeof scratch);
        INT changed = 0;
        LAPI_GetAuthDevOption(st.hPrinter, address, &scratch, &changed);
    }
    CHAR word[260];
    // The result only selects a message. It is not remembered, and a failed login does not keep
    // the user from pressing OK.
    LONG r = VerifyLogin(st, address, word);
    const WCHAR *text = FindMessageStr(r, word);
    if (text && text[0]) {
        const WCHAR *caption = GetMessageStrCaption();
        MessageBoxW(GetActiveWindow(), text, caption ? caption : WSTR(""), MB_ICONINFORMATION);
    }
}

void OnRadio(HWND hDlg)
{
    AuthState &st = *GetDlgState<AuthState>(hDlg);
    OEMDEV *pOem = st.pOem;
    if (!pOem)
        return;
    // The new type goes into the record before DoConstraints runs. If the constraint is undone,
    // the old value returns to both the record and the buttons, so the two stay in step for the
    // Refresh below. A popup has no sheet and skips this part.
    const BYTE old = pOem->nUserType;
    pOem->nUserType = IsDlgButtonChecked(hDlg, IDC_PUBLICUSER) == BST_CHECKED ? 0 : 1;
    if (!st.bPopup) {
        LONG r = DoConstraints(0, hDlg, st.hTip, IsDlgButtonChecked(hDlg, IDC_PUBLICUSER) ? IDC_PUBLICUSER
                                                                                             : IDC_RECIPIENTUSER,
                               -1);
        if (IsConstraintUndone(r)) {
            pOem->nUserType = old;
            SetRadios(hDlg, old);
        }
        DispHintControl(hDlg, st.pCtx, IDD_AUTHENTICATIONDEPARTMENTSETTING);
    }
    Refresh(hDlg);
}

// Handed to ShowAuthDlgHelp as a callback. The two mark calls enclose the dialog's entries, and
// the edits are not listed because they hold typed text rather than fixed captions.
void ClipTest(HWND hDlg, DWORD mode)
{
    const LPCWSTR name = WSTR("User Authentication/Account Track Dialog");
    ClipTestMarkDialog(name, TRUE);
    const struct {
        int id, kind;
    } rows[] = {{IDC_USERAUTHENTICATION_M, CLIPKIND_GROUP},  {IDC_PUBLICUSER, CLIPKIND_RADIO},
                {IDC_RECIPIENTUSER, CLIPKIND_RADIO},         {IDC_RECIPIENTUSERNAME, CLIPKIND_STATIC},
                {IDC_RECIPIENTPASSWORD_LABEL, CLIPKIND_STATIC}, {IDC_AUTHENTICATIONSVSETTING, CLIPKIND_BUTTON},
                {IDC_ACCOUNTTRACK_M, CLIPKIND_GROUP},        {IDC_DEPARTMENTNAME_LABEL, CLIPKIND_STATIC},
                {IDC_PASSWORD_LABEL, CLIPKIND_STATIC}, {IDC_VERIFY, CLIPKIND_BUTTON},
                {IDOK, CLIPKIND_BUTTON},                     {IDCANCEL, CLIPKIND_BUTTON},
                {IDC_HELPBUTTON, CLIPKIND_BUTTON}};
    for (const auto &r : rows)
        ClipTestCtrlText(hDlg, r.id, r.kind, NULL, mode);
    ClipTestMarkDialog(name, FALSE);
}

BOOL OnCommand(HWND hDlg, WPARAM wParam)
{
    AuthState &st = *GetDlgState<AuthState>(hDlg);
    const int id = LOWORD(wParam);
    // EN_UPDATE arrives before the edit redraws its changed text, so a correction by the filter is
    // made before the user sees the rejected characters.
    if (HIWORD(wParam) == EN_UPDATE) {
        FilterPageTextEdit(hDlg, st.pCtx, kEdits, id);
        return FALSE;
    }
    // The switch is on the whole wParam, not on id. A case matches only with a zero high word,
    // which is a plain button click; other notifications from the same control go to default.
    switch (wParam) {
    case IDOK:
        if (!CheckFields(hDlg))
            return TRUE;
        // Without public users the buttons are hidden but keep the checks SetRadios gave them: the
        // public one is unchecked, so the type is stored as 1 here too.
        if (st.pOem)
            st.pOem->nUserType = IsDlgButtonChecked(hDlg, IDC_PUBLICUSER) == BST_CHECKED ? 0 : 1;
        StoreFields(hDlg);
        // The dialog ends with 1 for OK and 2 for Cancel. OK relies on CheckFields alone; a login
        // to the device is made by the Verify button.
        EndDialog(hDlg, 1);
        return TRUE;
    case IDCANCEL:
        if (st.pOem)
            memcpy(st.pOem, &st.saved, sizeof st.saved);
        EndDialog(hDlg, 2);
        return TRUE;
    case IDC_PUBLICUSER:
    case IDC_RECIPIENTUSER:
        OnRadio(hDlg);
        return TRUE;
    // The server dialog edits the same record and takes its own saved copy. Storing the typed
    // fields first puts them into that copy, so a Cancel over there does not lose them. The
    // procedure must match the mode, because it decides how the passed parameter is read.
    case IDC_AUTHENTICATIONSVSETTING: {
        StoreFields(hDlg);
        PDUIMODEL *pUi = PdModule()->pUi;
        MyDialogBox(pUi ? pUi->hDlgRes : NULL, hDlg, IDD_AUTHENTICATIONSERVERSETTING,
                    st.bPopup ? PopupAuthServerSettingDlgProc : AuthServerSettingDlgProc,
                    GetWindowLongPtrW(hDlg, DWLP_USER));
        Refresh(hDlg);
        return TRUE;
    }
    case IDC_VERIFY:
        OnVerify(hDlg);
        return TRUE;
    case IDC_HELPBUTTON:
        ShowAuthDlgHelp(hDlg, st.hPrinter, 13002, ClipTest);
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace

namespace {

// The state is created before any handler sees WM_INITDIALOG and freed at WM_NCDESTROY. Messages
// outside that span find no state and return FALSE, so OnInit and OnCommand may use the state
// without a test.
INT_PTR Run(BOOL bPopup, HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_INITDIALOG) {
        if (AuthState *st = NewDlgState<AuthState>(hDlg))
            st->bPopup = bPopup;
    } else if (uMsg == WM_NCDESTROY) {
        FreeDlgStates(hDlg);
    }
    INT_PTR r;
    // The shared handler goes first: when it takes a message, its result is final and the switch
    // below is not reached.
    if (AuthDlgCommonMsg(IDD_AUTHENTICATIONDEPARTMENTSETTING, kHelp, hDlg, uMsg, wParam, lParam, &r))
        return r;
    AuthState *st = GetDlgState<AuthState>(hDlg);
    if (!st)
        return FALSE;
    switch (uMsg) {
    case WM_INITDIALOG:
        return OnInit(hDlg, lParam);
    case WM_COMMAND:
        return OnCommand(hDlg, wParam);
    case WM_DESTROY:
        st->hTip = NULL;
        return FALSE;
    default:
        return FALSE;
    }
}

// A procedure of its own: the print-time login: no sheet and no saved copy, its credentials checked with the device before OK.
INT_PTR CALLBACK PopupAuthenticationSettingDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return Run(TRUE, hDlg, uMsg, wParam, lParam);
}

} // namespace

// A procedure of its own: it also opens at print time without a sheet, and its texts are credentials stored only at OK after the device checked them.
INT_PTR CALLBACK AuthenticationSettingDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return Run(FALSE, hDlg, uMsg, wParam, lParam);
}

INT_PTR OpenAuthenticationSettingDlg(HWND hPage, PAGECTX *pCtx)
{
    PDUIMODEL *pUi = PdModule()->pUi;
    return MyPageDialogBox(pUi ? pUi->hDlgRes : NULL, hPage, IDD_AUTHENTICATIONDEPARTMENTSETTING,
                       AuthenticationSettingDlgProc, pCtx);
}

// With no sheet page to serve as owner, the window active at the time of the call is used. pParam
// becomes the lParam that OnInit reads, and that the server dialog later receives as well.
INT_PTR WINAPI Popup_UserAuthenticDlg(AUTHPOPUPPARAM *pParam)
{
    PDUIMODEL *pUi = PdModule()->pUi;
    return MyDialogBox(pUi ? pUi->hDlgRes : NULL, GetActiveWindow(), IDD_AUTHENTICATIONDEPARTMENTSETTING,
                       PopupAuthenticationSettingDlgProc, (LPARAM)pParam);
}

INT_PTR WINAPI Popup_MiddleServerAuthenticDlg(AUTHPOPUPPARAM *pParam)
{
    // Without a record there is nothing to log in with, so the caller gets 2, the value Cancel
    // ends the setting dialog with.
    if (!pParam || !pParam->pOemDev)
        return 2;
    HANDLE hPrinter = pParam->phPrinter ? *pParam->phPrinter : NULL;
    return ShowMiddleServerAuthenticDlg(GetActiveWindow(), pParam->pOemDev, pParam->pDevOption, hPrinter);
}
