// Shared pieces of the property-sheet tests: page templates built in
// memory, a recording page procedure with per-page answers, and running a
// modal sheet with a script.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include "pdplat/testapi.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace sheettest {

// A DS_SETFONT child template with one check box (id 500), in "MS Shell
// Dlg" of the given point size.
inline std::vector<BYTE> PageTemplate(const char16_t *caption, short cx, short cy, WORD points = 8)
{
    std::vector<BYTE> t;
    // Values are appended low byte first, and d writes its low word before its high word, which
    // gives the little-endian layout that a dialog template in memory has.
    auto w = [&](WORD v) { t.push_back((BYTE)v); t.push_back((BYTE)(v >> 8)); };
    auto d = [&](DWORD v) { w((WORD)v); w((WORD)(v >> 16)); };
    auto sz = [&](const char16_t *s) { for (; *s; ++s) w(*s); w(0); };
    d(DS_SETFONT | WS_CHILD | WS_CAPTION);
    d(0);
    // The number of controls; it must match the items appended below.
    w(1);
    w(0); w(0); w((WORD)cx); w((WORD)cy);
    // The two zero words mean no menu and the default dialog class.
    w(0); w(0); sz(caption);
    w(points); sz(u"MS Shell Dlg");
    while (t.size() % 4) t.push_back(0);
    // Each control record must start on a 4-byte boundary. The text before it varies in length
    // with the caption, hence the padding loop above.
    d(WS_CHILD | WS_VISIBLE | WS_TABSTOP | 0x0003 /* BS_AUTOCHECKBOX */);
    d(0);
    w(10); w(10); w(100); w(10); w(500);
    // 0xFFFF says that a predefined class number follows instead of a name; 0x0080 is the button
    // class.
    w(0xFFFF); w(0x0080); sz(u"&Option");
    w(0);
    return t;
}

// What each page hears, in order, and how it answers.
struct PageAnswers {
    LRESULT setActive = 0;
    LRESULT killActive = 0;
    LRESULT apply = PSNRET_NOERROR;
    LRESULT queryCancel = 0;
};

struct Recorder {
    std::vector<std::string> log;  // "0 PSN_SETACTIVE", "1 WM_INITDIALOG", ...
    std::vector<PageAnswers> answers;
    std::vector<HWND> hwnds;
    int actCtxDepthAtInit = -1;
};

// A test must point this at a live Recorder before it opens a sheet, since PageProc uses it
// unchecked.
inline Recorder *g_rec = nullptr;

inline const char *Code(UINT c)
{
    switch (c) {
    case PSN_SETACTIVE: return "PSN_SETACTIVE";
    case PSN_KILLACTIVE: return "PSN_KILLACTIVE";
    case PSN_APPLY: return "PSN_APPLY";
    case PSN_RESET: return "PSN_RESET";
    case PSN_HELP: return "PSN_HELP";
    case PSN_QUERYCANCEL: return "PSN_QUERYCANCEL";
    default: return "?";
    }
}

// lParam of each page record: its index.
inline INT_PTR CALLBACK PageProc(HWND hwnd, UINT msg, WPARAM, LPARAM lp)
{
    if (msg == WM_INITDIALOG) {
        const PROPSHEETPAGEW *p = (const PROPSHEETPAGEW *)lp;
        // Keeps the page index itself, not a pointer to the record; WM_NOTIFY reads it back from
        // here.
        SetWindowLongPtrW(hwnd, DWLP_USER, p->lParam);
        int i = (int)p->lParam;
        g_rec->log.push_back(std::to_string(i) + " WM_INITDIALOG");
        // Pages may be initialised out of order. If page 2 comes first, the list grows to three
        // entries and 0 and 1 stay null until those pages are created.
        if ((int)g_rec->hwnds.size() <= i)
            g_rec->hwnds.resize(i + 1);
        g_rec->hwnds[i] = hwnd;
        g_rec->actCtxDepthAtInit = PdGetActCtxDepth();
        return TRUE;
    }
    if (msg == WM_NOTIFY) {
        int i = (int)GetWindowLongPtrW(hwnd, DWLP_USER);
        const PSHNOTIFY *n = (const PSHNOTIFY *)lp;
        std::string line = std::to_string(i) + " " + Code(n->hdr.code);
        // For these two codes lParam tells how the sheet was closed: TRUE is OK for PSN_APPLY and
        // the close button for PSN_RESET.
        if (n->hdr.code == PSN_APPLY || n->hdr.code == PSN_RESET)
            line += n->lParam ? " TRUE" : " FALSE";
        g_rec->log.push_back(line);
        // Pages without an entry get the default answers, which let everything proceed, so a test
        // lists answers only up to the last page it cares about.
        PageAnswers a = i < (int)g_rec->answers.size() ? g_rec->answers[i] : PageAnswers();
        LRESULT r = 0;
        switch (n->hdr.code) {
        case PSN_SETACTIVE: r = a.setActive; break;
        case PSN_KILLACTIVE: r = a.killActive; break;
        case PSN_APPLY: r = a.apply; break;
        case PSN_QUERYCANCEL: r = a.queryCancel; break;
        default: break;
        }
        SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, r);
        return TRUE;
    }
    return FALSE;
}

// Pages from templates in memory, with their titles.
struct Pages {
    // The records point into these buffers, so a Pages object has to stay alive while its sheet is
    // in use.
    std::vector<std::vector<BYTE>> templates;
    std::vector<PROPSHEETPAGEW> records;

    explicit Pages(const std::vector<std::u16string> &titles, DWORD extraFlags = 0)
    {
        for (size_t i = 0; i < titles.size(); ++i)
            templates.push_back(PageTemplate(titles[i].c_str(), (short)(180 + 20 * i), (short)(80 + 10 * i)));
        // A second loop, so that the data pointers are taken once templates has stopped growing.
        // Page sizes differ on purpose of index: page 0 is 180 by 80, page 1 is 200 by 90.
        for (size_t i = 0; i < titles.size(); ++i) {
            PROPSHEETPAGEW p = {};
            p.dwSize = sizeof p;
            p.dwFlags = PSP_DLGINDIRECT | extraFlags;
            p.pResource = (LPCDLGTEMPLATEW)templates[i].data();
            p.pfnDlgProc = PageProc;
            p.lParam = (LPARAM)i;
            records.push_back(p);
        }
    }
};

// Runs a modal sheet; the script gets the sheet once it is shown.
inline INT_PTR RunSheet(PROPSHEETHEADERW &h, std::function<void(HWND)> script)
{
    // Static because the callback below is a plain function pointer and cannot capture. It points
    // at the script parameter, which lives until the modal call returns; a nested RunSheet would
    // replace it.
    static std::function<void(HWND)> *pending;
    pending = &script;
    // Has to be registered before PropertySheetW, which does not return until the sheet is closed.
    PdTestOnNextDialog([](HWND dlg, void *) { (*pending)(dlg); }, nullptr);
    return PropertySheetW(&h);
}

inline PROPSHEETHEADERW Header(Pages &pages, DWORD flags = 0, const char16_t *caption = u"Sheet")
{
    PROPSHEETHEADERW h = {};
    h.dwSize = sizeof h;
    h.dwFlags = PSH_PROPSHEETPAGE | flags;
    h.pszCaption = caption;
    h.nPages = (UINT)pages.records.size();
    // Borrowed from pages, which must outlive the header.
    h.ppsp = pages.records.data();
    return h;
}

inline std::vector<std::string> Since(const std::vector<std::string> &log, size_t from)
{
    // A start beyond the end is cut to the log's size and gives an empty list.
    return std::vector<std::string>(log.begin() + (long)std::min(from, log.size()), log.end());
}

}  // namespace sheettest
