// The text-fit check of the pages' labels and list items.
#include "pdbase.h"
#include "pageframe/cliptest.h"
#include <winspool.h>
#include <string.h>

namespace {

// The text without its mnemonic marks: "&" alone disappears, "&&" is one
// "&".
void StripMnemonics(WCHAR *s)
{
    // The rewrite happens in place: d never gets ahead of p, so no unread character is
    // overwritten. "&Save && Exit" becomes "Save & Exit".
    WCHAR *d = s;
    for (const WCHAR *p = s; *p; p++) {
        if (*p == '&') {
            // On the last character p[1] is the terminator, so a trailing single "&" is dropped
            // like any other mark.
            if (p[1] == '&')
                *d++ = *++p;
            continue;
        }
        *d++ = *p;
    }
    *d = 0;
}

int ControlWidth(HWND h)
{
    RECT rc;
    // The full window width including borders; it is a difference, so screen coordinates do not
    // matter. A failed call gives 0, which no text fits.
    return GetWindowRect(h, &rc) ? rc.right - rc.left : 0;
}

// The width of a text in the control's font on a DC of the dialog.
int TextWidth(HWND hDlg, HWND hCtrl, LPCWSTR pszText)
{
    HDC hdc = GetDC(hDlg);
    if (!hdc)
        return 0;
    // WM_GETFONT answers NULL for a control that uses the system font; the DC then keeps its
    // default font for the measurement.
    HFONT hFont = (HFONT)SendMessageW(hCtrl, WM_GETFONT, 0, 0);
    HGDIOBJ hOld = hFont ? SelectObject(hdc, hFont) : NULL;
    SIZE sz = {0, 0};
    GetTextExtentPoint32W(hdc, pszText, lstrlenW(pszText), &sz);
    // The control still owns its font, so the font is only taken out of the DC again and not
    // deleted.
    if (hOld)
        SelectObject(hdc, hOld);
    ReleaseDC(hDlg, hdc);
    return sz.cx;
}

HWND VisibleItem(HWND hDlg, int nCtrlId)
{
    HWND h = GetDlgItem(hDlg, nCtrlId);
    return h && IsWindowVisible(h) ? h : NULL;
}

int ItemsOf(HWND hDlg, int nCtrlId, LPCWSTR pszLabel, int nExtraMargin, DWORD dwMode, int nKind)
{
    HWND h = VisibleItem(hDlg, nCtrlId);
    if (!h)
        return 0;
    // Only CLIPKIND_COMBOITEM selects the combo box messages; another kind is asked with the list
    // box ones.
    BOOL bCombo = nKind == CLIPKIND_COMBOITEM;
    LRESULT n = SendMessageW(h, bCombo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
    int width = ControlWidth(h);
    for (LRESULT i = 0; i < n; i++) {
        LRESULT len = SendMessageW(h, bCombo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, (WPARAM)i, 0);
        // A negative length is the control's error answer; that item is passed over and the loop
        // goes on.
        if (len < 0)
            continue;
        // Items are read whole and measured over at most 256 characters.
        WCHAR *buf = (WCHAR *)LocalAlloc(LPTR, ((SIZE_T)len + 1) * sizeof(WCHAR));
        if (!buf)
            continue;
        SendMessageW(h, bCombo ? CB_GETLBTEXT : LB_GETTEXT, (WPARAM)i, (LPARAM)buf);
        // An item of 300 characters ends at index 255, so 255 characters are measured and
        // reported.
        if (len >= CLIPTEST_TEXT_CCH)
            buf[CLIPTEST_TEXT_CCH - 1] = 0;
        ClipTestReport(nKind, pszLabel, width, TextWidth(hDlg, h, buf), ClipTestMargin(nKind), nExtraMargin, buf,
                       dwMode);
        LocalFree(buf);
    }
    return 1;
}

} // namespace

DWORD IsClipTestOn(LPVOID, HANDLE hPrinter)
{
    BYTE keys[256];
    if (!GetKeyboardState(keys))
        return 0;
    // Bit 0x80 of a key's entry means it is down; the low bit only holds the toggle state. All
    // three left-hand keys must be down before the printer is asked.
    if (!(keys[VK_LSHIFT] & 0x80) || !(keys[VK_LCONTROL] & 0x80) || !(keys[VK_LMENU] & 0x80))
        return 0;
    DWORD value = 0, type = 0, need = 0;
    if (GetPrinterDataW(hPrinter, (LPWSTR)WSTR("ClipTest"), &type, (LPBYTE)&value, sizeof value, &need) !=
        ERROR_SUCCESS)
        return 0;
    return value;
}

void ClipTestMarkDialog(LPCWSTR pszName, BOOL bStart)
{
    WCHAR line[400];
    WCHAR name[CLIPTEST_TEXT_CCH];
    // Cutting the name to 255 characters keeps it and the fixed text within the 400 units of line.
    lstrcpynW(name, pszName ? pszName : WSTR(""), CLIPTEST_TEXT_CCH);
    wsprintfW(line, bStart ? WSTR("********** %s Start  ********************\n")
                           : WSTR("********** %s Finish ********************\n"),
              name);
    OutputDebugStringW(line);
}

int ClipTestMargin(int nKind)
{
    switch (nKind) {
    case CLIPKIND_BUTTON:
        return 10;
    case CLIPKIND_CHECK:
    case CLIPKIND_RADIO:
    case CLIPKIND_GROUP:
        return 18;
    case CLIPKIND_COMBOITEM:
    case CLIPKIND_LISTITEM:
        return 23;
    default:
        return 0;
    }
}

BOOL ClipTestReport(int nKind, LPCWSTR pszLabel, int nCtrlWidth, int nTextWidth, int nMargin, int nExtraMargin,
                    LPCWSTR pszText, DWORD dwMode)
{
    // A button 100 wide with margin 10 leaves 90 usable and 85 allowed, a gap of 5. At width 60
    // the 50 usable give 47, a gap of only 3, so 46 is allowed. When the margins exceed the width,
    // allowed is negative and even an empty text does not fit.
    int usable = nCtrlWidth - nMargin - nExtraMargin;
    int allowed = (int)(usable * 0.95);
    if (usable - allowed < 4)
        allowed = usable - 4;
    BOOL fits = nTextWidth <= allowed;
    BOOL onlyMisfits = dwMode == 2 || dwMode == 4;
    BOOL figures = dwMode == 3 || dwMode == 4;
    if (onlyMisfits && fits)
        return fits;

    // Both copies are cut to 255 characters, which keeps the longest format with its five figures
    // inside the 1024 units of line.
    WCHAR text[CLIPTEST_TEXT_CCH], label[CLIPTEST_TEXT_CCH];
    lstrcpynW(text, pszText ? pszText : WSTR(""), CLIPTEST_TEXT_CCH);
    lstrcpynW(label, pszLabel ? pszLabel : WSTR(""), CLIPTEST_TEXT_CCH);
    LPCWSTR status = fits ? WSTR("Ok     ") : WSTR("Check!!");
    BOOL item = nKind == CLIPKIND_COMBOITEM || nKind == CLIPKIND_LISTITEM;
    WCHAR line[1024];
    if (item && figures)
        wsprintfW(line,
                  WSTR("%s   %s -- \"%s\"        #[DisplayWidth: %d, CharWidth: %d, Ctrl: %d, Mrgn: %d, MrgnAdd: "
                       "%d]#\n"),
                  status, label, text, allowed, nTextWidth, nCtrlWidth, nMargin, nExtraMargin);
    else if (item)
        wsprintfW(line, WSTR("%s   %s -- \"%s\"\n"), status, label, text);
    else if (figures)
        wsprintfW(line,
                  WSTR("%s \"%s\"        #[DisplayWidth: %d, CharWidth: %d, Ctrl: %d, Mrgn: %d, MrgnAdd: %d]#\n"),
                  status, text, allowed, nTextWidth, nCtrlWidth, nMargin, nExtraMargin);
    else
        wsprintfW(line, WSTR("%s \"%s\"\n"), status, text);
    OutputDebugStringW(line);
    return fits;
}

int ClipTestCtrlText(HWND hDlg, int nCtrlId, int nKind, LPVOID, DWORD dwMode)
{
    HWND h = VisibleItem(hDlg, nCtrlId);
    if (!h)
        return 0;
    // Zeroed first, so a control without text is measured as an empty string of width 0.
    WCHAR text[CLIPTEST_TEXT_CCH] = {};
    GetWindowTextW(h, text, CLIPTEST_TEXT_CCH);
    StripMnemonics(text);
    ClipTestReport(nKind, WSTR(""), ControlWidth(h), TextWidth(hDlg, h, text), ClipTestMargin(nKind), 0, text,
                   dwMode);
    return 1;
}

int ClipTestComboItems(HWND hDlg, int nCtrlId, LPCWSTR pszLabel, int nExtraMargin, DWORD dwMode)
{
    return ItemsOf(hDlg, nCtrlId, pszLabel, nExtraMargin, dwMode, CLIPKIND_COMBOITEM);
}

int ClipTestListItems(HWND hDlg, int nCtrlId, LPCWSTR pszLabel, int nExtraMargin, DWORD dwMode)
{
    return ItemsOf(hDlg, nCtrlId, pszLabel, nExtraMargin, dwMode, CLIPKIND_LISTITEM);
}
