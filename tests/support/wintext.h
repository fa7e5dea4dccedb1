// The text a window shows, whole, as a person reads it: the window's own
// (a caption, a label, an edit's contents, a combo box's chosen entry), or
// that of a dialog's control by its id.
#pragma once
#include <windows.h>

#include <string>

inline std::u16string Text(HWND h)
{
    for (int cch = 512;; cch *= 2) {
        std::u16string s((size_t)cch, u'\0');
        const int n = GetWindowTextW(h, (LPWSTR)s.data(), cch);
        if (n < cch - 1 || cch >= (1 << 20)) {
            s.resize(n > 0 ? (size_t)n : 0);
            return s;
        }
    }
}

inline std::u16string Text(HWND hDlg, int id)
{
    return Text(GetDlgItem(hDlg, id));
}
