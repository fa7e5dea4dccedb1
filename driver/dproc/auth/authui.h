/* Helpers shared by the Initialize page and its dialogs. */
#pragma once
#include "pdbase.h"
#include "pageframe/pageskel.h"
#include "feature/featureset.h"

#include <stddef.h>

#define FIELD(f) .wOffset = (WORD)offsetof(OEMDEV, f), .cbField = (WORD)sizeof(((OEMDEV *)0)->f)

namespace authui {

void Wipe(void *p, size_t cb);
/* ANSI texts of a control, through its UTF-16 text. */
void SetTextA(HWND hDlg, int id, const CHAR *text);
void GetTextA(HWND hDlg, int id, CHAR *out, int cbOut);
const FEATURECAPS *Caps();
HANDLE PrinterOf(PAGECTX *pCtx);
void Show(HWND hDlg, int id, BOOL show);
/* Enables a control only when it is shown. */
void EnableVisible(HWND hDlg, int id, BOOL enable);
/* A stored secret deciphered (empty when it does not read), and a typed one
 * enciphered into its zero-filled field. */
void Decipher(HANDLE hPrinter, const BYTE *field, size_t cbField, SHORT len, CHAR *out, size_t cbOut);
void Encipher(HANDLE hPrinter, const CHAR *clear, BYTE *field, size_t cbField, SHORT *pLen);
void SetSecretText(HWND hDlg, int id, HANDLE hPrinter, const BYTE *field, size_t cbField, SHORT len);
/* The typed secret of a control (at most cbText - 1 bytes, cbText up to
 * 128) enciphered into its field; the clear text is wiped. */
void StoreSecretText(HWND hDlg, int id, int cbText, HANDLE hPrinter, BYTE *field, size_t cbField, SHORT *pLen);
/* The Help button of a dialog run by its own procedure: with the text-fit
 * keys held, the dialog's text-fit report (pfnClipTest), else its help
 * topic. */
void ShowAuthDlgHelp(HWND hDlg, HANDLE hPrinter, DWORD dwHelpContext, void (*pfnClipTest)(HWND hDlg, DWORD dwMode));
/* What the dialogs run by their own procedure answer alike: the device
 * module's hook for the template first, then the hint icon (IDC_HINTICON)
 * drawn, WM_HELP and WM_CONTEXTMENU with the help table.  TRUE when the
 * message was answered, the answer in *pResult. */
BOOL AuthDlgCommonMsg(LONG nTemplate, const DWORD *pHelpIds, HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam,
                      INT_PTR *pResult);
/* The control table of a dialog without table controls. */
extern const PAGECTRL kNoCtrls[];

}  // namespace authui
