// The Configure page's reading of the installed options, the trays' paper,
// the authentication types and the encryption setting from the device, and
// the three sequences that run it.
#include "pdbase.h"
#include "pages/configure.h"
#include "auth/lnkdevopt.h"
#include "stores/lnkcache.h"
#include "cipher/uicipher.h"
#include "feature/optiontable.h"
#include "sheet/trayrules.h"
#include "model/helpers.h"
#include "pageframe/uihelpers.h"
#include "constraints/constrcheck.h"
#include "pageframe/hints.h"
#include "pageframe/dispstr.h"
#include "system/prnquery.h"
#include "res/pdresid.h"
#include "pdmodule.h"
#include "pdtext.h"
#include "devaddr/devreach.h"
#include <prsht.h>
#include <string.h>

namespace {

const int kCaptionDevice = 7;
// The Yes/No questions stand under the question caption, as every other
// question of the driver (the information caption is for notices).
const int kCaptionQuestion = 5;
const int kMsgNoBidiLib = 152;
const int kMsgNotSupported = 153;
// Doubles as the fallback row of DeviceConnectionMessage for a code outside its table.
const int kMsgNoAnswer = 154;
const int kMsgRefresh = 155;
const int kMsgOtherMachine = 438;

PDUIMODEL *Ui()
{
    return PdModule()->pUi;
}

// NULL while there is no UI model, so callers test the result before they use an export. Each
// export pointer is tested on its own as well, because a device library may lack some of them.
const DDPROCTABLE *Dev()
{
    PDUIMODEL *ui = Ui();
    return ui ? &ui->DDProc : NULL;
}

// Lets the silent sequences and the one started by the user share the same checks: with bReport
// FALSE a failure shows in the return value alone.
void Report(HWND hPage, BOOL bReport, int nRow)
{
    if (bReport)
        MyMessageBox(hPage, kCaptionDevice, nRow, 0, MB_ICONWARNING, 0, 0);
}

// A table keyword may fill all 32 bytes with no terminator, so it is copied to a 33-byte buffer
// before any string function sees it. The array references make the compiler reject buffers of
// another size.
void Keyword(const CHAR (&in)[32], CHAR (&out)[33])
{
    memcpy(out, in, 32);
    out[32] = 0;
}

// The reverse of Keyword: the field is cleared first and takes at most 31 characters, so the
// unused tail is zero and the last byte stays a terminator.
void CopyKeyword(CHAR (&out)[32], LPCSTR in)
{
    memset(out, 0, sizeof out);
    PdCopyText(out, sizeof out, in, 31);
}

// The keyword of the choice an option has now, or empty.
void CurrentChoice(const DEVOPTIONITEM &row, const DEVOPTION *pdo, CHAR (&out)[33])
{
    out[0] = 0;
    if (row.nIndex < 0 || row.nIndex >= DEVOPTION_MAX_OPTIONS || !row.pChoices)
        return;
    // The stored value is a row number in the choice list. The list is walked instead of indexed,
    // so a value past its end leaves the text empty: with two choices, a value of 2 finds nothing.
    LONG v = pdo->nOptionValue[row.nIndex];
    for (LONG k = 0; row.pChoices[k].szKeyword[0]; k++)
        if (k == v) {
            Keyword(row.pChoices[k].szKeyword, out);
            return;
        }
}

// The value the device's text gives a tray field through its list: an
// empty text stands for the list's unknown row, else the tray's default,
// else the first row.  FALSE when the text names no row.
BOOL MapTrayText(const CHAR (&answer)[32], const OPTROW144 *rows, LONG nUnknownId, LONG nDefault, LONG *pnId)
{
    if (!rows || !rows[0].szKeyword[0])
        return FALSE;
    CHAR text[33];
    Keyword(answer, text);
    // An empty answer is turned into the keyword of a substitute row, and the search below then
    // finds its id. With nUnknownId -1 and nDefault 3, a list without a -1 row gives row 3; if
    // that is missing too, the first row is taken.
    if (!text[0]) {
        const OPTROW144 *unknown = NULL, *def = NULL;
        for (const OPTROW144 *r = rows; r->szKeyword[0]; r++) {
            if (r->nId == nUnknownId)
                unknown = r;
            if (r->nId == nDefault)
                def = r;
        }
        const OPTROW144 *pick = unknown ? unknown : def ? def : rows;
        Keyword(pick->szKeyword, text);
    }
    for (const OPTROW144 *r = rows; r->szKeyword[0]; r++) {
        CHAR key[33];
        Keyword(r->szKeyword, key);
        if (PdNameEqualI(key, text)) {
            *pnId = r->nId;
            return TRUE;
        }
    }
    // *pnId is untouched here, so the caller may use it only after TRUE.
    return FALSE;
}

// The list is filled before the choices, and the constraint check comes after both because it
// works on the option selected in the list.
void RefreshOptionsShown(HWND hPage, PAGECTX *pCtx)
{
    FillDevOptionList(hPage, pCtx);
    FillDevOptionChoices(hPage, pCtx);
    CheckConfigConstraints(hPage, 0, SelectedDevOptionIndex(hPage));
    DispHintControl(hPage, pCtx, IDD_CONFIGUREPAGE);
}

}  // namespace

// Turns a connection code into a message row: code 0 gives 0, codes 1 to 4 give 154, and code 5
// gives 290. Negative codes and those past the table also give 154.
int DeviceConnectionMessage(int nCode)
{
    static const int rows[] = {0, 154, 154, 154, 154, 290, 291, 292, 293};
    return nCode >= 0 && nCode < (int)(sizeof rows / sizeof rows[0]) ? rows[nCode] : kMsgNoAnswer;
}

int QueryDeviceConnection(HMODULE hDevDep, LPCWSTR pszPrinterName, DEVOPTION *pDevOption, LONG *pbUsb,
                          CHAR szAddress[SHEETWORK_DEVADDR_BYTES])
{
    // Indexed directly by the DEVREACH answer, so the entries must stand in that enum's order. The
    // first and the last are both DEVCONN_OK: a network address was found, or a USB printer is
    // ready.
    static const int kCode[] = {DEVCONN_OK,          DEVCONN_NO_ARGUMENT, DEVCONN_NO_EXPORT,
                                DEVCONN_NO_PRINTER,  DEVCONN_NO_ADDRESS,  DEVCONN_USB_NO_BIDI,
                                DEVCONN_USB_OFFLINE, DEVCONN_USB_PAUSED,  DEVCONN_USB_JOBS,
                                DEVCONN_OK};
    // Catches an answer added to or removed from the enum, but not a change of order; that has to
    // be checked by hand.
    static_assert(sizeof kCode / sizeof kCode[0] == DEVREACH_USB_READY + 1, "one code per answer");
    *pbUsb = 0;
    CHAR address[DEVREACH_ADDRESS_BYTES];
    DEVREACH r = QueryDeviceAddress(hDevDep, pszPrinterName, pDevOption, TRUE, address);
    // The sheet's address changes only when the device can be asked: the
    // network address cut to 62 characters, or none for a USB printer.
    if (r == DEVREACH_ADDRESS || r == DEVREACH_USB_READY) {
        memset(szAddress, 0, SHEETWORK_DEVADDR_BYTES);
        PdCopyText(szAddress, SHEETWORK_DEVADDR_BYTES, address, 62);
        *pbUsb = r == DEVREACH_USB_READY;
    }
    return kCode[r];
}

// Finds out how the device is reached and, with bAcquire, whether it answers and is supported. It
// leaves szDevAddress, bUsbDevice and hUsbStatus behind for the Acquire functions, so it must
// succeed before they run.
BOOL CheckDeviceLink(HWND hPage, PAGECTX *pCtx, BOOL bAcquire, BOOL bReport)
{
    CONFIGWORK *cw = GetConfigWork(pCtx);
    SHEETWORK *w = GetPageWork(pCtx);
    const DDPROCTABLE *dd = Dev();
    if (!cw || !w)
        return FALSE;
    // Cleared before the first test, so every failure past this point leaves the device marked as
    // not answering. It is set again only at the very end.
    cw->bDevAnswered = 0;
    WCHAR name[260] = {};
    QueryPrnName(GetPagePrinter(pCtx), name, 260);
    LONG usb = 0;
    int code = QueryDeviceConnection(dd ? dd->hModule : NULL, name, GetPageDevOption(pCtx), &usb, w->szDevAddress);
    if (code != DEVCONN_OK) {
        Report(hPage, bReport, DeviceConnectionMessage(code));
        return FALSE;
    }
    cw->bUsbDevice = usb;
    // The library check concerns network devices alone; a USB printer is asked through its own set
    // of exports.
    if (!usb && (!dd->DDProc_IsEnableBdcLib || !dd->DDProc_IsEnableBdcLib())) {
        Report(hPage, bReport, kMsgNoBidiLib);
        return FALSE;
    }
    // Without bAcquire the device itself is not asked, so TRUE here means a usable connection
    // while bDevAnswered stays 0.
    if (!bAcquire)
        return TRUE;
    // The status handle of an earlier check is given up before a new one is fetched. The new one
    // stays in cw, even when the model proves unsupported, since the tray and option requests pass
    // it on and the next check releases it.
    if (usb) {
        if (cw->hUsbStatus && dd->DDProc_DeletePrinterStatus_USB)
            dd->DDProc_DeletePrinterStatus_USB(cw->hUsbStatus);
        cw->hUsbStatus = NULL;
        if (dd->DDProc_GetPrinterStatus_USB)
            cw->hUsbStatus = dd->DDProc_GetPrinterStatus_USB(GetPagePrinter(pCtx));
        if (!cw->hUsbStatus) {
            Report(hPage, bReport, kMsgNoAnswer);
            return FALSE;
        }
        if (!dd->DDProc_IsSupportModel_USB || !dd->DDProc_IsSupportModel_USB(GetPagePrinter(pCtx), cw->hUsbStatus)) {
            Report(hPage, bReport, kMsgNotSupported);
            return FALSE;
        }
    } else {
        INT supported = 0;
        if (!dd->DDProc_IsCommunicateDevice || !dd->DDProc_IsCommunicateDevice(w->szDevAddress, &supported)) {
            Report(hPage, bReport, kMsgNoAnswer);
            return FALSE;
        }
        if (!supported) {
            Report(hPage, bReport, kMsgNotSupported);
            return FALSE;
        }
    }
    cw->bDevAnswered = 1;
    return TRUE;
}

// Writes the keyword and id of each physical tray into TrayInfo, asks the device about them in one
// request, and maps the returned texts to ids through the model's media lists.
void AcquireTrayStatus(HWND, PAGECTX *pCtx, LPCSTR pszAddress)
{
    const PDMODEL &m = PdModule()->Model;
    DEVOPTION *pdo = GetPageDevOption(pCtx);
    CONFIGWORK *cw = GetConfigWork(pCtx);
    const DDPROCTABLE *dd = Dev();
    if (!pdo || !cw || !dd || !m.pFeatureSet || !m.pFeatureSet->pInTray)
        return;
    // LPTR gives zeroed memory, so a field the device does not fill reads as an empty text and
    // MapTrayText picks the substitute row for it.
    TRAYSTATUS *items = (TRAYSTATUS *)LocalAlloc(LPTR, DEVOPTION_TRAYS * sizeof(TRAYSTATUS));
    if (!items)
        return;
    const LONG autoId = GetAutoTrayId();
    UINT n = 0;
    for (const INTRAYITEM *r = m.pFeatureSet->pInTray; r->szKeyword[0] && n < DEVOPTION_TRAYS; r++) {
        // The automatic choice is no physical tray and takes no slot. With the rows Auto, A, B,
        // tray A gets slot 0 and B slot 1, in TrayInfo and items alike, so one index serves both.
        if (r->nId == autoId)
            continue;
        CHAR key[33];
        Keyword(r->szKeyword, key);
        CopyKeyword(pdo->TrayInfo[n].szKey, key);
        pdo->TrayInfo[n].nTrayId = r->nId;
        CopyKeyword(items[n].szTray, key);
        n++;
    }
    BOOL ok = FALSE;
    if (n > 0) {
        if (cw->bUsbDevice)
            ok = dd->DDProc_InputTrayStatus_USB &&
                 dd->DDProc_InputTrayStatus_USB(GetPagePrinter(pCtx), cw->hUsbStatus, n, items);
        else
            ok = dd->DDProc_InputTrayStatus && pszAddress &&
                 dd->DDProc_InputTrayStatus((char *)pszAddress, n, items);
    }
    const MEDIATYPELIST *lists = m.pMediaTypeLists;
    const LONG type = m.pFeatureSet->caps.nDlg_MediaType;
    // When the request failed the loop does not run: the trays keep their former paper settings,
    // though their keywords and ids have been written already.
    for (UINT b = 0; ok && lists && b < n; b++) {
        TRAYINFO &t = pdo->TrayInfo[b];
        const TRAYINFO &d = m.DefaultDevOption.TrayInfo[b < DEVOPTION_TRAYS ? b : 0];
        const TRAYSTATUS &a = items[b];
        LONG id;
        // A text that names no row makes MapTrayText return FALSE, and the field keeps its old
        // value. The same holds for the fields below.
        if (MapTrayText(a.szPaperSize, lists->pPaperSize, -1, d.nPaperSize, &id))
            t.nPaperSize = (SHORT)id;
        if (MapTrayText(a.szOrientation, lists->pOrientation, -1, d.nOrientation, &id))
            t.nOrientation = (SHORT)id;
        if (MapTrayText(a.szMediaType, lists->pMediaType, -1, d.nMediaType, &id))
            t.nMediaType = (SHORT)id;
        // The model's media type dialog decides which fields count: weight is taken for type 1
        // alone, colour and punching for every type but 3.
        if (type == 1 && MapTrayText(a.szMediaWeight, lists->pMediaWeight, -1, d.nMediaWeight, &id))
            t.nMediaWeight = (SHORT)id;
        if (type != 3 && MapTrayText(a.szMediaColor, lists->pMediaColor, -1, d.nMediaColor, &id))
            t.nMediaColor = (SHORT)id;
        // The unknown row has the id 255 in this list instead of -1, and the result is narrowed to
        // a BYTE.
        if (type != 3 && MapTrayText(a.szPrePunched, lists->pPrePunched, 255, d.nPrePunched, &id))
            t.nPrePunched = (BYTE)id;
    }
    LocalFree(items);
}

// Asks the device for all options of the model's table in one request and stores the answers as
// choice numbers. If it names another machine than the current one, the old settings are first put
// back to the defaults, after a question where one is needed.
void AcquireDeviceOptions(HWND hPage, PAGECTX *pCtx, LPCSTR pszAddress, BOOL bAsk, BOOL *pbCancelled)
{
    const PDMODEL &m = PdModule()->Model;
    DEVOPTION *pdo = GetPageDevOption(pCtx);
    CONFIGWORK *cw = GetConfigWork(pCtx);
    const DDPROCTABLE *dd = Dev();
    if (pbCancelled)
        *pbCancelled = FALSE;
    const DEVOPTIONITEM *table = m.pDevOptionTable;
    if (!pdo || !cw || !dd || !table)
        return;
    // Stays empty when the table has no OpMachine row or its value matches no choice; the
    // comparison of machines is then skipped altogether.
    CHAR machine[33] = {};
    for (const DEVOPTIONITEM *r = table; r->szKeyword[0]; r++) {
        CHAR key[33];
        Keyword(r->szKeyword, key);
        if (PdNameEqualI(key, "OpMachine")) {
            CurrentChoice(*r, pdo, machine);
            break;
        }
    }
    UINT n = (UINT)CountDevOptions(table);
    if (n == 0)
        return;
    OPTREQITEM *items = (OPTREQITEM *)LocalAlloc(LPTR, n * sizeof(OPTREQITEM));
    if (!items)
        return;
    // Items are filled in table order, so items[i] answers table[i] when the results are stored
    // further down.
    for (UINT i = 0; i < n; i++) {
        CHAR key[33];
        Keyword(table[i].szKeyword, key);
        CopyKeyword(items[i].szKeyword, key);
    }
    BOOL ok = cw->bUsbDevice ? dd->DDProc_OptionRequest_USB &&
                                   dd->DDProc_OptionRequest_USB(GetPagePrinter(pCtx), cw->hUsbStatus, n, items)
                             : dd->DDProc_OptionRequest && pszAddress &&
                                   dd->DDProc_OptionRequest((char *)pszAddress, n, items);
    // A failed request changes no option and redraws nothing.
    if (!ok) {
        LocalFree(items);
        return;
    }
    for (UINT i = 0; machine[0] && i < n; i++) {
        CHAR key[33], answer[33];
        Keyword(items[i].szKeyword, key);
        Keyword(items[i].szAnswer, answer);
        // A device that names no machine has not changed it.
        if (!PdNameEqualI(key, "OpMachine") || !answer[0] || PdNameEqualNI(answer, machine, 31))
            continue;
        // With automatic acquisition the new machine is accepted without a question. The callers
        // in this file that pass bAsk FALSE do so only in that mode, so the question belongs to
        // the refresh started by the user.
        if (!pdo->bAutoAcquisition) {
            if (!bAsk)
                continue;
            if (MyMessageBox(hPage, kCaptionQuestion, kMsgOtherMachine, 0, MB_YESNO | MB_ICONQUESTION, 0, 0) !=
                IDYES) {
                // Leaves before any option is written, so a No keeps the old configuration whole.
                // The flag tells the caller to skip its remaining steps too.
                LocalFree(items);
                if (pbCancelled)
                    *pbCancelled = TRUE;
                return;
            }
        }
        // Another machine: what was known of the old one no longer holds.
        const DEVOPTION &d = m.DefaultDevOption;
        // The defaults must go in before the answers are stored below, or they would overwrite
        // them. An option the new machine does not report thus ends at its default, not at the old
        // machine's value.
        memcpy(pdo->TrayInfo, d.TrayInfo, sizeof pdo->TrayInfo);
        pdo->nEncryptionKey = d.nEncryptionKey;
        memcpy(pdo->byEncryptionKey, d.byEncryptionKey, sizeof pdo->byEncryptionKey);
        pdo->nEncryptionKeyLen = d.nEncryptionKeyLen;
        pdo->nOptionCount = d.nOptionCount;
        memcpy(pdo->nOptionValue, d.nOptionValue, sizeof pdo->nOptionValue);
        NotifyConfigChanged(hPage);
    }
    BOOL changed = FALSE;
    for (UINT i = 0; i < n; i++) {
        const DEVOPTIONITEM &row = table[i];
        CHAR answer[33];
        Keyword(items[i].szAnswer, answer);
        // An option without an answer keeps its value, and the index test keeps the write inside
        // nOptionValue.
        if (!answer[0] || row.nIndex < 0 || row.nIndex >= DEVOPTION_MAX_OPTIONS || !row.pChoices)
            continue;
        for (LONG k = 0; row.pChoices[k].szKeyword[0]; k++) {
            CHAR key[33];
            Keyword(row.pChoices[k].szKeyword, key);
            if (!PdNameEqualI(key, answer))
                continue;
            // The row number in the choice list is what gets stored: for the choices A, B, C an
            // answer of B stores 1. An answer that matches no row changes nothing.
            if (pdo->nOptionValue[row.nIndex] != k) {
                pdo->nOptionValue[row.nIndex] = k;
                changed = TRUE;
            }
            break;
        }
    }
    if (changed)
        NotifyConfigChanged(hPage);
    RefreshOptionsShown(hPage, pCtx);
    RefreshConfigurePage(hPage, pCtx);
    LocalFree(items);
}

// Reads the authentication options and, where the model has an encryption key, the device's
// encryption setting. The page counts as changed if either differs from what was held.
void AcquireAuthAndEncryption(HWND hPage, PAGECTX *pCtx)
{
    const PDMODEL &m = PdModule()->Model;
    DEVOPTION *pdo = GetPageDevOption(pCtx);
    CONFIGWORK *cw = GetConfigWork(pCtx);
    SHEETWORK *w = GetPageWork(pCtx);
    if (!pdo || !cw || !w || !m.pFeatureSet)
        return;
    LoadPageDevAddress(pCtx);
    HANDLE hPrinter = GetPagePrinter(pCtx);
    INT changed = 0;
    BOOL gotAuth = ReadDevAuthOptions(hPrinter, w->szDevAddress, pdo, &changed);
    // The control information kept for this printer is dropped only if the authentication options
    // really changed and the model uses the interim setting.
    if (m.pFeatureSet->caps.bInterimAuthenticSetting && changed) {
        DeleteControlInfo(hPrinter);
        SetControlInfoResetFlag(hPrinter, 0);
    }
    INT gotEnc = 0;
    BOOL keyChanged = FALSE;
    if (m.pFeatureSet->caps.bEncryptionKey) {
        BYTE record[DEVENC_RECORD_BYTES] = {};
        // Set again only after a record has arrived, so callers can tell a fresh setting from an
        // old one.
        cw->bEncSettingRead = 0;
        ReadDevEncryption(hPage, hPrinter, w->szDevAddress, pdo, GetPageOEMDev(pCtx), &gotEnc, record);
        if (gotEnc) {
            // The first 32 bytes of the record hold the setting's name; the extra byte terminates
            // it. A name that matches none of the three gives kind 0.
            CHAR setting[33] = {};
            memcpy(setting, record, 32);
            SHORT kind = PdNameEqualI(setting, "FactoryDefault") ? 1
                         : PdNameEqualI(setting, "UserDefined")  ? 2
                         : PdNameEqualI(setting, "Unidentified") ? 3
                                                                 : 0;
            BYTE current[DEVOPTION_KEY_BYTES + 1] = {};
            int len = DevOptionEncryptionKeyLen(pdo);
            // Decryption works on a local copy, so pdo keeps its key in encrypted form. The spare
            // byte of the buffer holds the terminator.
            memcpy(current, pdo->byEncryptionKey, DEVOPTION_KEY_BYTES);
            if (len > 0)
                DecryptUIString(hPrinter, current, (DWORD)len, DEVOPTION_KEY_BYTES);
            else
                current[0] = 0;
            current[DEVOPTION_KEY_BYTES] = 0;
            cw->bEncSettingRead = 1;
            cw->nDevEncKind = kind;
            memset(cw->szDevEncKey, 0, sizeof cw->szDevEncKey);
            memcpy(cw->szDevEncKey, record + DEVENC_KEY_OFFSET, 20);
            // Only UserDefined turns the option on: kind 2 gives 1, while kinds 0, 1 and 3 give 0.
            SHORT want = kind == 2 ? 1 : 0;
            if (pdo->nEncryptionKey != want) {
                pdo->nEncryptionKey = want;
                ShowEncryptionCheck(hPage, pCtx);
                keyChanged = TRUE;
            }
            size_t nDev = strlen(cw->szDevEncKey), nCur = strlen((const char *)current);
            if (nDev != nCur || !PdNameEqualI(cw->szDevEncKey, (const char *)current))
                keyChanged = TRUE;
            // This buffer and the record hold a key in clear text. SecureZeroMemory is used
            // because the compiler may drop a plain memset on a buffer that is not read again.
            SecureZeroMemory(current, sizeof current);
        }
        SecureZeroMemory(record, sizeof record);
    }
    if (gotAuth || gotEnc) {
        if (changed || keyChanged)
            NotifyConfigChanged(hPage);
        RefreshOptionsShown(hPage, pCtx);
    } else {
        // Neither query brought anything, so the option list is left as it is and just the
        // constraints are checked again.
        CheckConfigConstraints(hPage, IDC_REFRESH_OPTION, -1);
    }
    RefreshConfigurePage(hPage, pCtx);
}

// Runs without messages. Without automatic acquisition it checks only the connection and requests
// no settings from the device.
void RunActivationAcquisition(HWND hPage, PAGECTX *pCtx)
{
    CONFIGWORK *cw = GetConfigWork(pCtx);
    DEVOPTION *pdo = GetPageDevOption(pCtx);
    SHEETWORK *w = GetPageWork(pCtx);
    if (!cw || !pdo || !w)
        return;
    cw->bEncSettingRead = 0;
    if (pdo->bAutoAcquisition) {
        if (CheckDeviceLink(hPage, pCtx, TRUE, FALSE)) {
            AcquireTrayStatus(hPage, pCtx, w->szDevAddress);
            FillConfigTrayList(hPage, pCtx);
            AcquireDeviceOptions(hPage, pCtx, w->szDevAddress, FALSE, NULL);
            AcquireAuthAndEncryption(hPage, pCtx);
        }
    } else {
        CheckDeviceLink(hPage, pCtx, FALSE, FALSE);
    }
}

// The sequence the user starts and confirms; it is the one that reports failures and may ask about
// another machine.
void RunRefreshAcquisition(HWND hPage, PAGECTX *pCtx)
{
    CONFIGWORK *cw = GetConfigWork(pCtx);
    SHEETWORK *w = GetPageWork(pCtx);
    if (!cw || !w)
        return;
    if (MyMessageBox(hPage, kCaptionQuestion, kMsgRefresh, 0, MB_YESNO | MB_ICONQUESTION, 0, 0) != IDYES)
        return;
    cw->bDevAnswered = 0;
    if (CheckDeviceLink(hPage, pCtx, TRUE, TRUE)) {
        BOOL cancelled = FALSE;
        AcquireDeviceOptions(hPage, pCtx, w->szDevAddress, TRUE, &cancelled);
        if (!cancelled) {
            cw->bEncSettingRead = 0;
            AcquireAuthAndEncryption(hPage, pCtx);
            // The check box and key text are redrawn only if this run read a setting, which is why
            // the flag is cleared just before the call.
            if (cw->bEncSettingRead) {
                ShowEncryptionCheck(hPage, pCtx);
                ShowEncryptionKeyText(hPage, pCtx);
            }
            LONG option = SelectedDevOptionIndex(hPage);
            if (option >= 0)
                CheckConfigConstraints(hPage, IDC_DEVICE_OPTION_LIST, option);
            RefreshConfigurePage(hPage, pCtx);
            // The trays come after the options here, because a change of machine sets TrayInfo
            // back to the defaults and would wipe out answers read earlier.
            AcquireTrayStatus(hPage, pCtx, w->szDevAddress);
        }
    }
    InvalidateRect(hPage, NULL, FALSE);
    // Filled on failure and on cancel as well, so the list matches TrayInfo however far the
    // sequence came.
    FillConfigTrayList(hPage, pCtx);
}

// Marks the page changed at once, whether or not the device can be reached, then repeats the
// silent acquisition if the automatic mode is on.
void RunAfterSettingAcquisition(HWND hPage, PAGECTX *pCtx)
{
    CONFIGWORK *cw = GetConfigWork(pCtx);
    DEVOPTION *pdo = GetPageDevOption(pCtx);
    SHEETWORK *w = GetPageWork(pCtx);
    if (!cw || !pdo || !w)
        return;
    NotifyConfigChanged(hPage);
    LoadPageDevAddress(pCtx);
    if (pdo->bAutoAcquisition) {
        // SetCursor returns the cursor it replaces; it is put back below whether or not the link
        // check succeeded.
        HCURSOR old = SetCursor(LoadCursorW(NULL, IDC_WAIT));
        if (CheckDeviceLink(hPage, pCtx, TRUE, FALSE)) {
            AcquireTrayStatus(hPage, pCtx, w->szDevAddress);
            FillConfigTrayList(hPage, pCtx);
            AcquireDeviceOptions(hPage, pCtx, w->szDevAddress, FALSE, NULL);
            AcquireAuthAndEncryption(hPage, pCtx);
            if (cw->bEncSettingRead) {
                ShowEncryptionCheck(hPage, pCtx);
                ShowEncryptionKeyText(hPage, pCtx);
            }
        }
        SetCursor(old);
    } else {
        cw->bEncSettingRead = 0;
        CheckDeviceLink(hPage, pCtx, FALSE, FALSE);
    }
    // Both branches end here, so constraints and controls are brought up to date even when nothing
    // was read from the device.
    CheckConfigConstraints(hPage, IDC_REFRESH_OPTION, -1);
    RefreshConfigurePage(hPage, pCtx);
    InvalidateRect(hPage, NULL, FALSE);
}
