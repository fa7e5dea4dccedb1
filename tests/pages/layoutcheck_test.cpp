// What a person sees on the sample printer's real sheets, measured: every
// page of the printing preferences and of the printer properties, and every
// dialog they open (tests/support/layoutwalk.h).  The other models the
// description makes are walked by the sweep's program (tests/sweep), which
// the optimised build runs.
#include "layoutcheck.h"
#include "layoutwalk.h"
#include "prefsheet.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

namespace {

using layoutwalk::Report;
using layoutwalk::Walk;
using layoutwalk::WalkSheet;

// The check itself, on a small window of its own: each rule finds its
// fault, and the same window laid out right passes.
INT_PTR CALLBACK Quiet(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}

// Draws the rows of an owner-drawn list as an owner may: a navy picture,
// then the text; the selected row on the selection colour, its text white
// or, with `g_greySelected`, grey.
bool g_greySelected = false;

INT_PTR CALLBACK DrawsRows(HWND, UINT msg, WPARAM, LPARAM lp)
{
    if (msg != WM_DRAWITEM)
        return FALSE;
    const DRAWITEMSTRUCT *d = reinterpret_cast<const DRAWITEMSTRUCT *>(lp);
    const bool sel = (d->itemState & ODS_SELECTED) != 0;
    FillRect(d->hDC, &d->rcItem, GetSysColorBrush(sel ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    HDC mem = CreateCompatibleDC(d->hDC);
    HBITMAP pic = CreateCompatibleBitmap(d->hDC, 12, 12);
    HGDIOBJ was = SelectObject(mem, pic);
    RECT all = {0, 0, 12, 12};
    HBRUSH navy = CreateSolidBrush(RGB(0, 0, 128));
    FillRect(mem, &all, navy);
    BitBlt(d->hDC, d->rcItem.left + 1, d->rcItem.top + 1, 12, 12, mem, 0, 0, SRCCOPY);
    SelectObject(mem, was);
    DeleteObject(navy);
    DeleteObject(pic);
    DeleteDC(mem);
    SetTextColor(d->hDC, GetSysColor(!sel ? COLOR_WINDOWTEXT : g_greySelected ? COLOR_GRAYTEXT : COLOR_HIGHLIGHTTEXT));
    SetBkMode(d->hDC, TRANSPARENT);
    WCHAR text[64] = {};
    SendMessageW(d->hwndItem, LB_GETTEXT, d->itemID, (LPARAM)text);
    TextOutW(d->hDC, d->rcItem.left + 16, d->rcItem.top, text, lstrlenW(text));
    return TRUE;
}

HWND Window200x150(DLGPROC proc = Quiet)
{
    // A dialog template without controls, 200 x 150 units, 9-point font.
    alignas(4) static WORD t[64] = {};
    DLGTEMPLATE *d = reinterpret_cast<DLGTEMPLATE *>(t);
    d->style = WS_POPUP | WS_VISIBLE | DS_SETFONT;
    d->cx = 200;
    d->cy = 150;
    WORD *w = reinterpret_cast<WORD *>(d + 1);
    *w++ = 0;  // menu
    *w++ = 0;  // class
    *w++ = 0;  // caption
    *w++ = 9;
    for (const char16_t *f = u"MS Shell Dlg"; *f; ++f)
        *w++ = (WORD)*f;
    *w++ = 0;
    return CreateDialogIndirectParamW(nullptr, d, nullptr, proc, 0);
}

HWND Child(HWND dlg, const char16_t *cls, const char16_t *text, DWORD style, int id, RECT units)
{
    MapDialogRect(dlg, &units);
    HWND w = CreateWindowExW(0, (LPCWSTR)cls, (LPCWSTR)text, WS_CHILD | WS_VISIBLE | style, units.left, units.top,
                             units.right - units.left, units.bottom - units.top, dlg, (HMENU)(INT_PTR)id, nullptr,
                             nullptr);
    SendMessageW(w, WM_SETFONT, SendMessageW(dlg, WM_GETFONT, 0, 0), FALSE);
    return w;
}

std::string Faults(HWND dlg)
{
    layoutcheck::Counts counts;
    std::string all;
    for (const std::string &f : layoutcheck::Check(dlg, "w", true, nullptr, &counts))
        all += f + "\n";
    return all;
}

TEST(LayoutCheck, EachRuleFindsItsFault)
{
    const struct {
        const char *what;
        bool bad;
        const char *fault;  // nullptr: none
    } cases[] = {
        {"tab list", false, nullptr},
        {"tab list", true, "column 1 of a row runs into the next column"},
        {"tab list last column", true, "last column of a row is cut at the list's right edge"},
        {"label", true, "is shown at no size (0 x 0)"},
        {"hint at the top", false, nullptr},
        {"hint at the top", true, "with the hint area away, an empty band from y 0"},
        {"hint area", true, "hint area holds less than two lines"},
        {"wide list view", false, nullptr},
        {"wide list view", true, "columns run past the list's right edge"},
        {"list view header", true, "\"Paper Feed Direction\" column header is cut"},
        {"list view cell", false, nullptr},
        {"list view cell", true, "\"Same as Document\" cell is cut"},
        {"check box", false, nullptr},
        {"check box", true, "\"Front Cover from Inserter\" text is cut"},
        {"side by side", false, nullptr},
        {"side by side", true, "control 100 \"Copies\" overlaps control 101"},
        // A label whose field starts where it ends: its text a pixel short
        // of the field, or clear of it.
        {"label against its field", false, nullptr},
        {"label against its field", true, "control 100 \"Copies\" runs up against control 101 at its right"},
        {"button in a frame", false, nullptr},
        {"button in a frame", true, "control 101 \"Import...\" cannot be clicked"},
        {"group box", false, nullptr},
        {"group box", true, "control 101 \"Copies\" runs over group box 100"},
        // An up-down control lies on its buddy's edge by design.
        {"up-down on its buddy", false, nullptr},
        // The selected row of a disabled list whose owner draws it grey on
        // the selection colour; a picture on the row is not its text.
        {"selected row", false, nullptr},
        {"selected row", true, "control 100 \"CONFIDENTIAL\" selected row reads at 1.2 : 1, text (109, 109, 109) on (0, 120, 215) (the list disabled)"},
        // A slider over -100..+100 with a tick every tenth step, and with
        // one at every step; one that draws no ticks of its own passes.
        {"slider", false, nullptr},
        {"slider", true, "control 100 \"\" slider draws its ticks 200 intervals along its scale (at most 20)"},
        {"slider without ticks", false, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.what) + (c.bad ? " (bad)" : " (good)"));
        const std::string what = c.what;
        HWND dlg = Window200x150(what == "selected row" ? DrawsRows : Quiet);
        ASSERT_NE(dlg, nullptr);
        if (what.rfind("tab list", 0) == 0) {
            HWND list = Child(dlg, u"ListBox", u"", LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT | WS_BORDER | WS_VSCROLL,
                              100, {7, 7, 107, 60});
            INT stop = 40;
            SendMessageW(list, LB_SETTABSTOPS, 1, (LPARAM)&stop);
            const char16_t *row = !c.bad ? u"Tray\tOn" : what == "tab list" ? u"Paper Feed Direction\tOn"
                                                                            : u"Tray\tA long value that is cut";
            SendMessageW(list, LB_ADDSTRING, 0, (LPARAM)row);
        } else if (what == "wide list view" || what == "list view header") {
            // Two columns of 100 pixels in a list 100 units (about 150
            // pixels) wide: it scrolls sideways unless told not to.
            const bool header = what == "list view header";
            DWORD style = LVS_REPORT | WS_BORDER | (c.bad && !header ? LVS_NOSCROLL : 0);
            HWND list = Child(dlg, WC_LISTVIEWW, u"", style, 100, {7, 7, 107, 60});
            const char16_t *titles[] = {header ? u"Paper Feed Direction" : u"Tray", u"Paper"};
            for (int k = 0; k < 2; ++k) {
                LVCOLUMNW col = {};
                col.mask = LVCF_TEXT | LVCF_WIDTH;
                col.pszText = (LPWSTR)titles[k];
                col.cx = header && k == 0 ? 60 : 100;
                SendMessageW(list, LVM_INSERTCOLUMNW, (WPARAM)k, (LPARAM)&col);
            }
            LVITEMW row = {};
            row.mask = LVIF_TEXT;
            row.pszText = (LPWSTR)u"Tray 1";
            SendMessageW(list, LVM_INSERTITEMW, 0, (LPARAM)&row);
        } else if (what == "list view cell") {
            // An owner-drawn report list whose cells are held by the list
            // (LVM_SETITEMTEXT on the row's second column).
            HWND list = Child(dlg, WC_LISTVIEWW, u"", LVS_REPORT | LVS_OWNERDRAWFIXED | WS_BORDER, 100, {7, 7, 140, 60});
            const char16_t *titles[] = {u"Page", u"Tray"};
            for (int k = 0; k < 2; ++k) {
                LVCOLUMNW col = {};
                col.mask = LVCF_TEXT | LVCF_WIDTH;
                col.pszText = (LPWSTR)titles[k];
                col.cx = k == 0 ? 50 : c.bad ? 50 : 160;
                SendMessageW(list, LVM_INSERTCOLUMNW, (WPARAM)k, (LPARAM)&col);
            }
            LVITEMW row = {};
            row.mask = LVIF_TEXT;
            row.pszText = (LPWSTR)u"5-7";
            SendMessageW(list, LVM_INSERTITEMW, 0, (LPARAM)&row);
            LVITEMW cell = {};
            cell.iSubItem = 1;
            cell.pszText = (LPWSTR)u"Same as Document";
            SendMessageW(list, LVM_SETITEMTEXTW, 0, (LPARAM)&cell);
        } else if (what == "check box") {
            Child(dlg, u"Button", u"Front Cover from Inserter", BS_AUTOCHECKBOX, 100, {7, 7, c.bad ? 60 : 120, 17});
        } else if (what == "button in a frame") {
            // A group box drawn over its button; disabled, it takes the
            // button's click.
            HWND frame = Child(dlg, u"Button", u"Form List", BS_GROUPBOX, 100, {7, 7, 150, 60});
            Child(dlg, u"Button", u"Import...", BS_PUSHBUTTON, 101, {14, 30, 74, 44});
            EnableWindow(frame, !c.bad);
        } else if (what == "side by side") {
            Child(dlg, u"Static", u"Copies", SS_LEFT, 100, {7, 9, c.bad ? 52 : 47, 17});
            Child(dlg, u"Edit", u"1", WS_BORDER, 101, {50, 7, 80, 19});
        } else if (what == "label against its field") {
            HWND label = Child(dlg, u"Static", u"Copies", SS_LEFT, 100, {7, 9, 60, 17});
            HWND edit = Child(dlg, u"Edit", u"1", WS_BORDER, 101, {60, 7, 90, 19});
            // In pixels: the label as wide as its text and one pixel more
            // (bad) or ten (good), the field from the label's right edge.
            HDC dc = GetDC(dlg);
            HGDIOBJ old = SelectObject(dc, (HFONT)SendMessageW(dlg, WM_GETFONT, 0, 0));
            SIZE e = {};
            GetTextExtentPoint32W(dc, (LPCWSTR)u"Copies", 6, &e);
            SelectObject(dc, old);
            ReleaseDC(dlg, dc);
            RECT lr = {}, er = {};
            GetWindowRect(label, &lr);
            GetWindowRect(edit, &er);
            MapWindowPoints(nullptr, dlg, (POINT *)&lr, 2);
            MapWindowPoints(nullptr, dlg, (POINT *)&er, 2);
            const int w = e.cx + (c.bad ? 1 : 10);
            MoveWindow(label, lr.left, lr.top, w, lr.bottom - lr.top, FALSE);
            MoveWindow(edit, lr.left + w, er.top, er.right - er.left, er.bottom - er.top, FALSE);
        } else if (what == "group box") {
            Child(dlg, u"Button", u"Print", BS_GROUPBOX, 100, {7, 7, 100, 40});
            Child(dlg, u"Static", u"Copies", SS_LEFT, 101, {13, 20, c.bad ? 120 : 60, 28});
        } else if (what == "up-down on its buddy") {
            HWND edit = Child(dlg, u"Edit", u"1", WS_BORDER, 100, {7, 7, 50, 19});
            // Over the edit's right edge, as the system places it.
            HWND spin = Child(dlg, UPDOWN_CLASSW, u"", 0, 101, {48, 7, 58, 19});
            SendMessageW(spin, UDM_SETBUDDY, (WPARAM)edit, 0);
        } else if (what == "selected row") {
            g_greySelected = c.bad;
            HWND list = Child(dlg, u"ListBox", u"", LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | WS_BORDER, 100, {7, 7, 107, 60});
            for (const char16_t *row : {u"COPY", u"CONFIDENTIAL", u"DRAFT"})
                SendMessageW(list, LB_ADDSTRING, 0, (LPARAM)row);
            SendMessageW(list, LB_SETCURSEL, 1, 0);
            EnableWindow(list, FALSE);
        } else if (what.rfind("slider", 0) == 0) {
            const DWORD ticks = what == "slider" ? TBS_AUTOTICKS : TBS_NOTICKS;
            HWND slider = Child(dlg, TRACKBAR_CLASSW, u"", TBS_HORZ | ticks, 100, {7, 7, 107, 22});
            SendMessageW(slider, TBM_SETRANGEMIN, FALSE, -100);
            SendMessageW(slider, TBM_SETRANGEMAX, TRUE, 100);
            SendMessageW(slider, TBM_SETTICFREQ, c.bad || what != "slider" ? 1 : 10, 0);
        } else if (what == "label") {
            Child(dlg, u"Static", u"Label", SS_LEFT, 100, {0, 0, 0, 0});
        } else if (what == "hint at the top") {
            // The hint is put away; the first control below its place.
            Child(dlg, u"Edit", u"", ES_MULTILINE | ES_READONLY, IDC_HINTTEXT, {0, 0, 0, 0});
            int top = c.bad ? 40 : 7;
            Child(dlg, u"Button", u"OK", BS_PUSHBUTTON, IDOK, {7, top, 57, top + 14});
        } else {
            Child(dlg, u"Edit", u"", ES_MULTILINE | ES_READONLY, IDC_HINTTEXT, {23, 7, 190, 19});
        }
        std::string found = Faults(dlg);
        if (c.fault)
            EXPECT_NE(found.find(c.fault), std::string::npos) << found;
        else
            EXPECT_EQ(found, "");
        DestroyWindow(dlg);
    }
}

TEST(SheetLayout, EveryPrintingPreferencesPageAndDialogFits)
{
    ASSERT_TRUE(prefsheet::InstallSamplePrinter());
    Walk walk;
    auto r = prefsheet::OpenPrintingPreferences([&](HWND sheet) { WalkSheet(walk, sheet, "preferences"); });
    ASSERT_TRUE(r.scriptRan);
    Report(walk, "printing preferences");
    EXPECT_GE(walk.seen.size(), 8u);
}

TEST(SheetLayout, EveryPrinterPropertiesPageAndDialogFits)
{
    ASSERT_TRUE(prefsheet::InstallSamplePrinter());
    Walk walk;
    auto r = prefsheet::OpenPrinterProperties([&](HWND sheet) { WalkSheet(walk, sheet, "properties"); });
    ASSERT_TRUE(r.scriptRan);
    Report(walk, "printer properties");
    EXPECT_GE(walk.seen.size(), 2u);
}

}  // namespace
