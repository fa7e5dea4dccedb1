// Small helpers of the authentication pages and dialogs.
#include "pdbase.h"
#include "auth/authui.h"
#include "auth/authrules.h"
#include "pageframe/pageskel.h"
#include "pageframe/dispstr.h"
#include "pageframe/editrule.h"
#include "pageframe/cliptest.h"
#include "pdtext.h"
#include "res/pdresid.h"
#include "cipher/uicipher.h"
#include "feature/featureset.h"
#include "model/helpers.h"
#include "pageframe/uihelpers.h"
#include "pdmodule.h"

#include <initializer_list>
#include <stddef.h>
#include <string.h>

namespace authui {


// Moves dialog texts and secrets between controls and the settings record. Control text passes
// through a zeroed UTF-16 buffer and the ANSI code page. Stored secrets are deciphered on the way
// into a control and enciphered on the way back, and the stack copies of their clear text are
// overwritten afterwards through a volatile pointer, so that the stores are not dropped as dead.
// The remaining helpers look up the feature set and printer, switch controls, and answer the
// messages that dialogs with their own procedure share.
void Wipe(void *p, size_t cb)
{
    volatile BYTE *q = (volatile BYTE *)p;
    while (cb--)
        *q++ = 0;
}

// ANSI texts of a control, through the control's UTF-16 text.
void SetTextA(HWND hDlg, int id, const CHAR *text)
{
    WCHAR wide[261] = {};
    // The conversion gets 260 of the 261 characters, so the last one stays zero and ends the text
    // even when a longer text does not fit.
    MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 260);
    SetDlgItemTextW(hDlg, id, wide);
    Wipe(wide, sizeof wide);
}

void GetTextA(HWND hDlg, int id, CHAR *out, int cbOut)
{
    WCHAR wide[261] = {};
    GetDlgItemTextW(hDlg, id, wide, 261);
    memset(out, 0, (size_t)cbOut);
    // A text that does not fit with its terminator is dropped, not cut: with cbOut 5, "1234" needs
    // exactly 5 bytes and passes, while "12345" fails and gives an empty string.
    if (!WideCharToMultiByte(CP_ACP, 0, wide, -1, out, cbOut, NULL, NULL))
        out[0] = 0;
    out[cbOut - 1] = 0;
    Wipe(wide, sizeof wide);
}

const FEATURECAPS *Caps()
{
    PFEATURESET fs = PdModule()->Model.pFeatureSet;
    return fs ? &fs->caps : NULL;
}

HANDLE PrinterOf(PAGECTX *pCtx)
{
    SHEETSTATE *s = pCtx ? (SHEETSTATE *)pCtx->lParam : NULL;
    return s ? s->hPrinter : NULL;
}

void Show(HWND hDlg, int id, BOOL show) { ShowWindow(GetDlgItem(hDlg, id), show ? SW_SHOW : SW_HIDE); }

// Enables a control only when it is shown.
void EnableVisible(HWND hDlg, int id, BOOL enable)
{
    HWND h = GetDlgItem(hDlg, id);
    // A hidden control is disabled even when enable is TRUE. IsWindowVisible also takes the
    // visibility of the parent windows into account.
    if (h)
        EnableWindow(h, enable && IsWindowVisible(h));
}

// The deciphered text of a stored secret (empty when it does not read).
void Decipher(HANDLE hPrinter, const BYTE *field, size_t cbField, SHORT len, CHAR *out, size_t cbOut)
{
    memset(out, 0, cbOut);
    // The whole field is copied and deciphered in place, so the buffer must be larger than the
    // field. A length of 0, a negative one or one beyond the field leaves the text empty.
    if (len <= 0 || (size_t)len > cbField || cbField >= cbOut)
        return;
    memcpy(out, field, cbField);
    DecryptUIString(hPrinter, (BYTE *)out, (DWORD)len, (DWORD)cbField);
    // Failure is read from the thread's last error, so no other API call may come between the
    // decryption and this test.
    if (GetLastError() == ERROR_INVALID_DATA)
        memset(out, 0, cbOut);
    out[cbField - 1] = 0;
}

// Enciphers a typed secret into its zero-filled field.
void Encipher(HANDLE hPrinter, const CHAR *clear, BYTE *field, size_t cbField, SHORT *pLen)
{
    BYTE work[128] = {};
    PdCopyText((CHAR *)work, cbField, clear, cbField - 1);
    // An empty text is not enciphered: n stays 0, which leaves the field zeroed and the stored
    // length 0.
    DWORD n = work[0] ? EncryptUIString(hPrinter, work, (DWORD)cbField) : 0;
    memset(field, 0, cbField);
    // A result longer than the field is not cut, since part of a cipher text is of no use; nothing
    // is stored and the length becomes 0.
    if (n <= cbField)
        memcpy(field, work, n);
    *pLen = (SHORT)(n <= cbField ? n : 0);
    Wipe(work, sizeof work);
}

void SetSecretText(HWND hDlg, int id, HANDLE hPrinter, const BYTE *field, size_t cbField, SHORT len)
{
    CHAR clear[128];
    Decipher(hPrinter, field, cbField, len, clear, sizeof clear);
    SetTextA(hDlg, id, clear);
    Wipe(clear, sizeof clear);
}

void StoreSecretText(HWND hDlg, int id, int cbText, HANDLE hPrinter, BYTE *field, size_t cbField, SHORT *pLen)
{
    CHAR clear[128] = {};
    GetTextA(hDlg, id, clear, cbText < (int)sizeof clear ? cbText : (int)sizeof clear);
    Encipher(hPrinter, clear, field, cbField, pLen);
    Wipe(clear, sizeof clear);
}

void ShowAuthDlgHelp(HWND hDlg, HANDLE hPrinter, DWORD dwHelpContext, void (*pfnClipTest)(HWND hDlg, DWORD dwMode))
{
    DWORD mode = IsClipTestOn(NULL, hPrinter);
    if (!mode)
        ShowDrvHelp(hDlg, HELP_CONTEXT, dwHelpContext);
    else
        pfnClipTest(hDlg, mode);
}

BOOL AuthDlgCommonMsg(LONG nTemplate, const DWORD *pHelpIds, HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam,
                      INT_PTR *pResult)
{
    if (OfferToDeviceHook(nTemplate, hDlg, uMsg, wParam, lParam, pResult))
        return TRUE;
    *pResult = TRUE;
    switch (uMsg) {
    case WM_DRAWITEM: {
        const DRAWITEMSTRUCT *pdis = (const DRAWITEMSTRUCT *)lParam;
        // Other owner-drawn controls are left to the dialog's own procedure.
        if (!pdis || pdis->CtlID != IDC_HINTICON)
            return FALSE;
        DrawHintIcon(NULL, pdis);
        return TRUE;
    }
    case WM_HELP: {
        const HELPINFO *hi = (const HELPINFO *)lParam;
        if (hi)
            ShowDrvHelp((HWND)hi->hItemHandle, HELP_WM_HELP, (ULONG_PTR)pHelpIds);
        return TRUE;
    }
    case WM_CONTEXTMENU:
        ShowDrvHelp((HWND)wParam, HELP_CONTEXTMENU, (ULONG_PTR)pHelpIds);
        return TRUE;
    default:
        return FALSE;
    }
}

// The single zeroed entry is the end mark: a loop over a control table stops at nCtrlId 0.
extern const PAGECTRL kNoCtrls[] = {{}};

}  // namespace authui
