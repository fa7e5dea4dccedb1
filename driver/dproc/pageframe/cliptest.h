/* The text-fit check: measures the labels of a page's controls and the
 * items of its combo and list boxes and reports through OutputDebugStringW
 * whether each text fits.  It runs in place of a page's help when the
 * printer data value "ClipTest" is non-zero and the left Shift, Ctrl and Alt
 * keys are held; the value is the report mode:
 *   2 only the texts that do not fit, without figures
 *   3 every text, with figures
 *   4 only the texts that do not fit, with figures
 *   any other non-zero value: every text, without figures. */
#pragma once
#include "pdbase.h"

/* Control kinds and the margins taken off the control's width. */
enum {
    CLIPKIND_BUTTON = 1, /* margin 10 */
    CLIPKIND_STATIC = 2, /* margin 0 */
    CLIPKIND_CHECK = 3,  /* margin 18 */
    CLIPKIND_RADIO = 4,  /* margin 18 */
    CLIPKIND_GROUP = 5,  /* margin 18 */
    CLIPKIND_COMBOITEM = 6,
    CLIPKIND_LISTITEM = 7 /* items: margin 23 and the page's extra margin */
};
#define CLIPTEST_TEXT_CCH 256

/* The report mode, or 0 when a key is up, the keyboard state cannot be
 * read or the printer has no such value. */
DWORD IsClipTestOn(LPVOID pReserved, HANDLE hPrinter);
/* "********** <name> Start  ********************" (bStart) or the Finish
 * line around a page's report. */
void ClipTestMarkDialog(LPCWSTR pszName, BOOL bStart);
/* A visible control's own text (mnemonic marks taken out) measured and
 * reported; 0 for a missing or invisible control, else 1. */
int ClipTestCtrlText(HWND hDlg, int nCtrlId, int nKind, LPVOID pReserved, DWORD dwMode);
/* Every item of a visible combo box or list box measured and reported
 * under the label; 0 for a missing or invisible control, else 1. */
int ClipTestComboItems(HWND hDlg, int nCtrlId, LPCWSTR pszLabel, int nExtraMargin, DWORD dwMode);
int ClipTestListItems(HWND hDlg, int nCtrlId, LPCWSTR pszLabel, int nExtraMargin, DWORD dwMode);
/* Decides one line and writes it when the mode asks for it; TRUE when the
 * text fits.  Allowed width: 95 % of (control - margin - extra margin),
 * truncated, and at least 4 pixels below that usable width. */
BOOL ClipTestReport(int nKind, LPCWSTR pszLabel, int nCtrlWidth, int nTextWidth, int nMargin, int nExtraMargin,
                    LPCWSTR pszText, DWORD dwMode);
/* The margin of a control kind (0 for an unknown kind). */
int ClipTestMargin(int nKind);
