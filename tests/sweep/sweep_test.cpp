// The sweep from each control to the job.  On the sample printer, installed
// as the spooler installs it, every document page of the printing
// preferences is read as it is shown: each visible combo box, check box and
// number field with an up-down (a combo box or button that a check box of
// the page enables is reached through that check box), and the same in each
// dialog a button of the page opens.  Each row of each list, the other state
// of each check box and both ends of each number's range is then chosen as a
// person chooses it (in the dialog, then its OK), the sheet's OK is pressed
// and a short document is printed through the build's rendering module; the
// job's header is read against the command file:
//   - a row whose keyword names variants of the command file must show that
//     variant in each of their groups the job writes, not another's; a row
//     whose keyword ends as variants of a group end ("DPE_DTPos_BottomRight",
//     "DPE_DateTimeBottomRight") must show one of them where the choice
//     changed that group;
//   - a row of a list whose group prints the list's value must print the
//     description's device word of the row;
//   - a check box whose field names a group with ON and OFF variants must
//     show the one of its state;
//   - a choice the settings keep must change the job, and a row that does
//     not show its own words must not print another row's job;
//   - a dialog left with OK untouched must leave the job as it was, and the
//     settings byte for byte, and must take its own values;
//   - a length field (its range label reads "<unit> [<low>...<high>]") is
//     typed at both ends in each unit its window offers: the two ends print
//     two jobs, the same end in mm and in inches one;
//   - for each rule of the constraint file that ties a list to a row of
//     another list, the two rows are chosen one after the other, in both
//     orders, and the sheet opened again on the result must show rows whose
//     words the job prints;
//   - each row of the per-page Staple and Punch Setting dialogs (reached
//     through Per Page Setting, its entry made with Add and its pages typed)
//     prints in the per-page entry the position the job prints, and the
//     sheet opened again shows it;
//   - each row of the per-page entry's own Staple and Punch lists prints
//     what it says: Off, the job's position, or the position of the same
//     name that the job prints from the Finishing page.
// Settings only the preview or the device uses, and faults not mended yet,
// stand in one reviewed table (kExceptions).  The counts of pages, dialogs,
// controls and rows are printed; PD_SWEEP_VERBOSE=1 lists every choice with
// the lines its job adds.
#include <gtest/gtest.h>

#include "cmdwords.h"
#include "prefsheet.h"
#include "modelvariant.h"
#include "res/pdresid.h"
#include "pdplat/testapi_controls.h"
#include "pdplat/testapi_psheet.h"
#include "pdplat/testapi_spool.h"
#include "pdplat/testapi_user.h"
#include "pdplat/winddiui.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>

namespace {

using namespace sweep;

// ---- what the sweep covers and what it leaves -----------------------------------

// A choice the sweep does not hold against the job, with its reason.  A
// reason starting "fault:" is a fault not mended yet: the sweep expects that
// case to fail and fails when it passes, so that its row is taken out here
// once the fault is mended.  Page null: any page; keyword null: any row of
// the control; a number field's rows are the typed texts, and the keyword
// "untouched" with a dialog's button stands for the dialog left with OK
// untouched.
struct Exception {
    const char16_t *page;
    int ctrl;
    const char *keyword;
    const char *reason;
};

const Exception kExceptions[] = {
    {nullptr, IDC_EASYSETLIST, nullptr,
     "a preset sets many controls at once; each of them is swept on its own and the presets have their own tests"},
    {u"Basic", IDC_OUTPAPERSIZE, "8half11",
     "the untouched settings print on Letter, so an output size of Letter prints the same job"},
    {u"Basic", IDC_OUTPAPERSIZE, "DoubleSize",
     "the untouched Letter's double-size sheet is Ledger, so Double Size prints the Ledger row's job; "
     "pages/printedpaper_test.cpp holds each double-size sheet against the sheet chosen by its name"},
    {u"Layout", IDC_BINDING_MARGIN, nullptr, "ticked alone its width is 0, which moves nothing on the page"},
    {u"Layout", IDC_STOPBLANKPAPER, nullptr, "acts on blank pages only, and the short document has none"},
    {u"Layout", IDC_CHAPTERMODE, nullptr,
     "ticked alone it needs its page list typed, and the page keeps the sheet open on OK until it is"},
    {u"Other", IDC_EMAILNOTIFY, nullptr,
     "ticked alone it needs an address typed, and the page keeps the sheet open on OK until it is"},
    {u"Watermark/Overlay", IDC_CREATE_NEW_OVERLAY, nullptr,
     "the print makes the document an overlay form instead of a job; the overlay tests follow that path"},
    {u"Cover Page", IDC_PERPAGESETTING_COMBO, nullptr,
     "the sample's per-page lists hold no entry until one is made in the Per Page Setting dialog, and an empty "
     "list prints nothing"},
    {u"Quality", IDC_COMPRESSMODE, "Comp_DeltaRow",
     "not a fault found yet: Quality Priority (delta-row) prints the sweep's picture as the default does; "
     "to be looked at with a picture the two compressions write differently"},
    {u"Quality", IDC_PRINTBLACK_COMBO, nullptr,
     "not a fault found yet: the renderer turns colours black in its greyscale path, and the sweep prints the "
     "untouched colour settings"},
    {u"Basic", IDC_PAPER_SELECT, nullptr,
     "Paper Settings per Tray sets the media of the tray selected in its own list, and the untouched settings "
     "feed from Auto Select, whose own entry stays on Plain"},
    {u"Cover Page", IDC_PERPAGELISTNAME_COMBO, nullptr,
     "the sample's per-page lists hold no entry until one is made, and an empty list prints nothing"},
    {u"Watermark/Overlay", IDC_DPE_DATETIME, nullptr,
     "cleared with the page's Date/Time box ticked no date prints, as with the untouched settings"},
    {u"Quality", IDC_PRNFONT, nullptr,
     "a printer font substitutes only text in the TrueType face chosen in the dialog's table, which the short "
     "document does not use"},
    {u"Quality", IDC_SUBSTPRINTERFONT, nullptr,
     "substitution acts only on text in the faces of the table, which the short document does not use"},
    {u"Finishing", IDC_PUNCH, nullptr,
     "the sample has no punch kit: the rules keep the punch list disabled and its position Off, so Punch ticked "
     "prints no holes"},
    {u"Quality", IDC_FONTDOWNLOAD, nullptr,
     "the download form acts on TrueType text the device does not substitute, which the short document does not "
     "print"},
};

const Exception *FindException(const std::u16string &page, int ctrl, const std::string &keyword)
{
    for (const Exception &e : kExceptions)
        if ((!e.page || page == e.page) && e.ctrl == ctrl && (!e.keyword || keyword == e.keyword))
            return &e;
    return nullptr;
}

// ---- the printer and its jobs ---------------------------------------------------------

std::string Narrow(const std::u16string &s)
{
    std::string out;
    for (char16_t c : s)
        out += c < 128 ? (char)c : '?';
    return out;
}


// A one-page document printed with that DEVMODE; the job's bytes.
std::string PrintShortDocument(const std::vector<BYTE> &dm)
{
    HDC hdc = CreateDCW(nullptr, prefsheet::PrinterName(), nullptr, (const DEVMODEW *)dm.data());
    if (!hdc)
        return "";
    DOCINFOW di = {sizeof di, (LPCWSTR)u"sweep", nullptr, nullptr, 0};
    int job = StartDocW(hdc, &di);
    if (job > 0) {
        // Black and coloured text, a coloured shape and a small picture, so
        // that the colour, black-print and picture settings have something
        // to act on.
        StartPage(hdc);
        Rectangle(hdc, 300, 300, 1500, 900);
        TextOutW(hdc, 400, 500, (LPCWSTR)u"Sweep", 5);
        SetTextColor(hdc, RGB(200, 30, 30));
        TextOutW(hdc, 400, 700, (LPCWSTR)u"Colour", 6);
        HBRUSH blue = CreateSolidBrush(RGB(40, 60, 220));
        HGDIOBJ old = SelectObject(hdc, blue);
        Ellipse(hdc, 1600, 300, 2200, 900);
        SelectObject(hdc, old);
        DeleteObject(blue);
        const int w = 128, hgt = 128;
        std::vector<BYTE> bits((size_t)w * hgt * 3);
        for (int y = 0; y < hgt; y++)
            for (int x = 0; x < w; x++) {
                BYTE *px = &bits[((size_t)y * w + x) * 3];
                px[0] = (BYTE)(x * 2);
                px[1] = (BYTE)(y * 2);
                px[2] = (BYTE)((x * 7 + y * 13) % 256);
            }
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = hgt;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 24;
        bi.bmiHeader.biCompression = BI_RGB;
        StretchDIBits(hdc, 300, 1000, w, hgt, 0, 0, w, hgt, bits.data(), &bi, DIB_RGB_COLORS, SRCCOPY);
        EndPage(hdc);
        EndDoc(hdc);
    }
    DeleteDC(hdc);
    const BYTE *data = nullptr;
    size_t cb = 0;
    if (job <= 0 || !PdGetJobBytes((DWORD)job, &data, &cb))
        return "";
    return std::string((const char *)data, cb);
}

bool InstallInitialised(std::string &err)
{
    if (!prefsheet::InstallSamplePrinter()) {
        err = "the sample printer cannot be added";
        return false;
    }
    return prefsheet::InitialiseSamplePrinter(&err);
}

// ---- the pages as they are shown -------------------------------------------------------

struct Row {
    std::u16string text;
    std::string keyword;  // the option row's keyword, when the row is one of the model's option rows
    int unit = 0;         // a typed length: the unit button clicked before typing (0: none)
    int end = -1;         // a number: 0 the low end of its range, 1 the high end
};

struct Control {
    std::u16string page;
    int id = 0;
    bool combo = false;   // rows are the list's rows
    bool number = false;  // rows are the two ends of the field's range, as typed
    bool length = false;  // a number typed as a length, in each unit the window offers
    int gate = 0;      // a check box of the page to tick first (combo boxes it enables)
    int gateList = -1, gateRow = -1;  // a number field: a list and its row that enable the field
    int current = -1;  // combo: the row shown; check box: 1 when ticked
    std::vector<Row> rows;
    // A control of a dialog: the page's button that opens it (with a check
    // box of the page ticked first when it enables the button), and the
    // dialog's caption.
    int button = 0, buttonGate = 0;
    std::u16string dialog;
};

std::u16string ClassOf(HWND h)
{
    WCHAR buf[64] = {};
    GetClassNameW(h, buf, 64);
    return (const char16_t *)buf;
}

bool IsCheckBox(HWND h)
{
    LONG style = GetWindowLongW(h, GWL_STYLE) & 0x0F;
    return ClassOf(h) == u"Button" && (style == BS_CHECKBOX || style == BS_AUTOCHECKBOX);
}

bool IsCombo(HWND h)
{
    return ClassOf(h) == u"ComboBox";
}

bool IsUpDown(HWND h)
{
    return ClassOf(h) == u"msctls_updown32";
}

bool Usable(HWND h)
{
    return IsWindowVisible(h) && IsWindowEnabled(h);
}

// The keyword of a combo row whose data is one of the model's option rows
// (their record starts with its size and the keyword).
std::string RowKeyword(HWND combo, int i)
{
    LRESULT data = SendMessageW(combo, CB_GETITEMDATA, (WPARAM)i, 0);
    if (data == CB_ERR || (ULONG_PTR)data < 0x10000)
        return "";
    const BYTE *p = (const BYTE *)data;
    DWORD cb = 0;
    memcpy(&cb, p, sizeof cb);
    if (cb < 64 || cb > 1024)
        return "";
    std::string k;
    for (int n = 0; n < 32 && p[4 + n]; n++) {
        char c = (char)p[4 + n];
        if (c < 0x21 || c > 0x7E)
            return "";
        k += c;
    }
    return k;
}

std::vector<Row> RowsOf(HWND combo)
{
    std::vector<Row> rows;
    int n = (int)SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; i++) {
        WCHAR t[256] = {};
        if (SendMessageW(combo, CB_GETLBTEXTLEN, (WPARAM)i, 0) < 255)
            SendMessageW(combo, CB_GETLBTEXT, (WPARAM)i, (LPARAM)t);
        rows.push_back({(const char16_t *)t, RowKeyword(combo, i)});
    }
    return rows;
}

// The controls of a window and of the dialogs inside it (the pages of a
// dialog made as a property sheet, a page's panels), in order.
void AddDescendants(HWND w, std::vector<HWND> &out)
{
    for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        out.push_back(c);
        if (ClassOf(c) == u"#32770" || ClassOf(c) == u"SysTabControl32")
            AddDescendants(c, out);
    }
}
std::vector<HWND> Descendants(HWND w)
{
    std::vector<HWND> out;
    AddDescendants(w, out);
    return out;
}

// A shown control of that id in the window or a dialog inside it.
HWND FindControl(HWND w, int id)
{
    HWND hidden = nullptr;
    for (HWND c : Descendants(w))
        if (GetDlgCtrlID(c) == id) {
            if (IsWindowVisible(c))
                return c;
            hidden = hidden ? hidden : c;
        }
    return hidden;
}

// The range label of an edit: a static text of the window, on the edit's
// row and to its right, that reads "<unit> [<low>...<high>]"; the nearest
// one gives the two ends as the window shows them.
bool RangeLabel(HWND w, HWND edit, std::u16string &lo, std::u16string &hi)
{
    RECT re = {};
    GetWindowRect(edit, &re);
    LONG best = -1;
    for (HWND c : Descendants(w)) {
        if (ClassOf(c) != u"Static" || !IsWindowVisible(c))
            continue;
        RECT rc = {};
        GetWindowRect(c, &rc);
        if (rc.top >= re.bottom || rc.bottom <= re.top || rc.left < re.right)
            continue;
        WCHAR t[128] = {};
        GetWindowTextW(c, t, 128);
        const std::u16string s = (const char16_t *)t;
        const size_t a = s.find(u'['), d = s.find(u"..."), b = s.find(u']');
        if (a == std::u16string::npos || d == std::u16string::npos || b == std::u16string::npos || a > d || d > b)
            continue;
        if (best >= 0 && rc.left - re.right >= best)
            continue;
        best = rc.left - re.right;
        lo = s.substr(a + 1, d - a - 1);
        hi = s.substr(d + 3, b - d - 3);
    }
    return best >= 0;
}

// The controls of a page or dialog (a combo box that a check box of the
// window enables is read with that box ticked, then the box is cleared
// again), appended to out with that page and opener.
void ReadControls(HWND w, const Control &where, std::vector<Control> &out)
{
    std::vector<HWND> combos, checks, spins;
    for (HWND c : Descendants(w)) {
        if (!IsWindowVisible(c) || GetDlgCtrlID(c) <= 0)
            continue;
        if (IsCombo(c))
            combos.push_back(c);
        else if (IsCheckBox(c))
            checks.push_back(c);
        else if (IsUpDown(c))
            spins.push_back(c);
    }
    // The unit buttons of a window that shows lengths in mm or in inches.
    HWND mm = FindControl(w, IDC_MM), inch = FindControl(w, IDC_INCH);
    const bool units = mm && inch && Usable(mm) && Usable(inch);
    for (HWND sp : spins) {
        HWND edit = (HWND)SendMessageW(sp, UDM_GETBUDDY, 0, 0);
        if (!edit || !IsWindowVisible(edit) || GetDlgCtrlID(edit) <= 0)
            continue;
        // A field of a dialog that a row of a list of the dialog enables is
        // read with that row chosen, and the list put back afterwards.
        HWND gateList = nullptr;
        int gateRow = -1, gateWas = -1;
        for (size_t i = 0; where.button && i < combos.size() && !(Usable(edit) && Usable(sp)); i++) {
            if (!Usable(combos[i]))
                continue;
            const int was = (int)SendMessageW(combos[i], CB_GETCURSEL, 0, 0);
            const int n = (int)SendMessageW(combos[i], CB_GETCOUNT, 0, 0);
            for (int r = 0; r < n && !(Usable(edit) && Usable(sp)); r++) {
                PdTestPickComboIndex(combos[i], r);
                PdTestPump();
                if (Usable(edit) && Usable(sp)) {
                    gateList = combos[i];
                    gateRow = r;
                    gateWas = was;
                }
            }
            if (!gateList && was >= 0) {
                PdTestPickComboIndex(combos[i], was);
                PdTestPump();
            }
        }
        if (!Usable(edit) || !Usable(sp))
            continue;
        Control k = where;
        if (gateList) {
            k.gateList = GetDlgCtrlID(gateList);
            k.gateRow = gateRow;
        }
        k.id = GetDlgCtrlID(edit);
        k.number = true;
        std::u16string lo16, hi16;
        const bool buddyInt = (GetWindowLongW(sp, GWL_STYLE) & UDS_SETBUDDYINT) != 0;
        if (RangeLabel(w, edit, lo16, hi16) && (units || !buddyInt)) {
            // A length: the ends its range label shows, typed in each unit.
            k.length = true;
            if (!units) {
                k.rows.push_back({lo16, "", 0, 0});
                k.rows.push_back({hi16, "", 0, 1});
            } else {
                const HWND was = SendMessageW(inch, BM_GETCHECK, 0, 0) == BST_CHECKED ? inch : mm;
                for (HWND u : {mm, inch}) {
                    PdTestClickControl(u);
                    PdTestPump();
                    if (RangeLabel(w, edit, lo16, hi16)) {
                        k.rows.push_back({lo16, "", GetDlgCtrlID(u), 0});
                        k.rows.push_back({hi16, "", GetDlgCtrlID(u), 1});
                    }
                }
                PdTestClickControl(was);
                PdTestPump();
            }
            out.push_back(k);
            if (gateList && gateWas >= 0) {
                PdTestPickComboIndex(gateList, gateWas);
                PdTestPump();
            }
            continue;
        }
        // Otherwise only a field whose text is the up-down's number: where
        // the window writes the text itself the up-down counts in units of
        // its own.
        if (!buddyInt)
            continue;
        int lo = 0, hi = 0;
        SendMessageW(sp, UDM_GETRANGE32, (WPARAM)&lo, (LPARAM)&hi);
        if (lo == hi)
            continue;
        int end = 0;
        for (int v : {lo < hi ? lo : hi, lo < hi ? hi : lo}) {
            std::string t = std::to_string(v);
            k.rows.push_back({std::u16string(t.begin(), t.end()), "", 0, end++});
        }
        out.push_back(k);
        if (gateList && gateWas >= 0) {
            PdTestPickComboIndex(gateList, gateWas);
            PdTestPump();
        }
    }
    for (HWND c : checks) {
        if (!IsWindowEnabled(c))
            continue;
        Control k = where;
        k.id = GetDlgCtrlID(c);
        k.current = SendMessageW(c, BM_GETCHECK, 0, 0) == BST_CHECKED;
        out.push_back(k);
    }
    for (HWND c : combos) {
        Control k = where;
        k.id = GetDlgCtrlID(c);
        k.combo = true;
        if (!IsWindowEnabled(c)) {
            for (HWND g : checks) {
                if (!Usable(g) || SendMessageW(g, BM_GETCHECK, 0, 0) == BST_CHECKED)
                    continue;
                PdTestToggleCheck(g, nullptr);
                PdTestPump();
                bool opens = IsWindowEnabled(c);
                if (opens) {
                    k.gate = GetDlgCtrlID(g);
                    k.rows = RowsOf(c);
                    k.current = (int)SendMessageW(c, CB_GETCURSEL, 0, 0);
                }
                if (SendMessageW(g, BM_GETCHECK, 0, 0) == BST_CHECKED)
                    PdTestToggleCheck(g, nullptr);
                PdTestPump();
                if (opens)
                    break;
            }
            if (!k.gate)
                continue;
        } else {
            k.rows = RowsOf(c);
            k.current = (int)SendMessageW(c, CB_GETCURSEL, 0, 0);
        }
        if (k.rows.size() >= 2)
            out.push_back(k);
    }
}

bool IsPushButton(HWND h)
{
    LONG style = GetWindowLongW(h, GWL_STYLE) & 0x0F;
    return ClassOf(h) == u"Button" && (style == BS_PUSHBUTTON || style == BS_DEFPUSHBUTTON);
}

// Buttons of a page that open no settings dialog of their own: the sheet's
// and the preset group's, the page's Default, the web link and the view
// switch.
bool OpensNoSettings(int id)
{
    static const int kIds[] = {IDOK, IDCANCEL, 9, IDC_DEFAULT, IDC_EASYSETSAVE, IDC_EASYSETEDIT, IDC_WEBBUTTON,
                               IDC_VIEWTOGGLE};
    return std::find(std::begin(kIds), std::end(kIds), id) != std::end(kIds);
}

// A modal script's context: the function it runs and whether it ran.
struct DialogRun {
    std::function<void(HWND)> fn;
    bool ran = false;
};
void RunDialog(HWND dlg, void *p)
{
    DialogRun *r = (DialogRun *)p;
    r->ran = true;
    r->fn(dlg);
}

// Clicks the per-page entry an earlier choice saved: the list's row between
// the two document rows.
void ClickSavedEntry(HWND lv)
{
    RECT rc = {};
    rc.left = LVIR_BOUNDS;
    SendMessageW(lv, LVM_GETITEMRECT, 1, (LPARAM)&rc);
    PdTestClick(lv, rc.left + 30, (rc.top + rc.bottom) / 2);
}

// Clicks a button of the page with a script for the dialog it opens;
// whether a dialog ran it.  A script no dialog took is forgotten.
bool ClickIntoDialog(HWND page, int button, std::function<void(HWND)> fn)
{
    DialogRun run{std::move(fn)};
    PdTestOnNextDialog(RunDialog, &run);
    PdTestClickControl(GetDlgItem(page, button));
    PdTestPump();
    if (!run.ran)
        PdTestDialogReset();
    return run.ran;
}

void Tick(HWND w, int id, bool on)
{
    HWND g = FindControl(w, id);
    if (g && (SendMessageW(g, BM_GETCHECK, 0, 0) == BST_CHECKED) != on)
        PdTestToggleCheck(g, nullptr);
    PdTestPump();
}

// The document pages' controls and those of the dialogs their buttons open,
// read in one session of the sheet (Cancel at its end).
std::vector<Control> ReadPages(std::vector<std::u16string> &titles, const char16_t *onlyPage,
                               std::vector<Control> &dialogsOut)
{
    std::vector<Control> out;
    prefsheet::OpenPrintingPreferences([&](HWND sheet) {
        titles = prefsheet::PageTitles(sheet);
        for (const std::u16string &title : titles) {
            if (onlyPage && title != onlyPage)
                continue;
            HWND page = prefsheet::ShowPage(sheet, title.c_str());
            if (!page)
                continue;
            Control where;
            where.page = title;
            ReadControls(page, where, out);
            std::vector<HWND> buttons, checks;
            for (HWND c = GetWindow(page, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
                if (!IsWindowVisible(c) || GetDlgCtrlID(c) <= 0)
                    continue;
                if (IsPushButton(c) && !OpensNoSettings(GetDlgCtrlID(c)))
                    buttons.push_back(c);
                else if (IsCheckBox(c) && Usable(c) && SendMessageW(c, BM_GETCHECK, 0, 0) != BST_CHECKED)
                    checks.push_back(c);
            }
            for (HWND b : buttons) {
                Control in = where;
                in.button = GetDlgCtrlID(b);
                if (!IsWindowEnabled(b)) {
                    // The check box of the page that enables the button.
                    for (HWND g : checks) {
                        Tick(page, GetDlgCtrlID(g), true);
                        const bool opens = IsWindowEnabled(b);
                        Tick(page, GetDlgCtrlID(g), false);
                        if (opens) {
                            in.buttonGate = GetDlgCtrlID(g);
                            break;
                        }
                    }
                    if (!in.buttonGate)
                        continue;
                }
                if (in.buttonGate)
                    Tick(page, in.buttonGate, true);
                ClickIntoDialog(page, in.button, [&](HWND dlg) {
                    WCHAR caption[128] = {};
                    GetWindowTextW(dlg, caption, 128);
                    in.dialog = (const char16_t *)caption;
                    // A dialog without OK (a version box) holds no settings.
                    if (FindControl(dlg, IDOK)) {
                        dialogsOut.push_back(in);
                        ReadControls(dlg, in, out);
                    }
                    PdTestClickControl(GetDlgItem(dlg, IDCANCEL));
                    PdTestPump();
                });
                if (in.buttonGate)
                    Tick(page, in.buttonGate, false);
            }
        }
    });
    return out;
}

// ---- one choice -------------------------------------------------------------------------

struct Outcome {
    bool shown = false;   // the sheet and page were shown and the control took the choice
    bool ok = false;      // the sheet answered OK
    std::vector<BYTE> devmode;
    std::string job;
    std::vector<std::string> lines;
    std::string body;     // the job after the language switch
    int checked = -1;     // check box: its state after the click
    bool refused = false; // the dialog stayed open on its OK
    bool asked = false;   // the choice opened a dialog asking for input, answered with kTypedInput
};

std::string BodyOf(const std::string &job)
{
    size_t at = job.find("@PJL ENTER LANGUAGE");
    return at == std::string::npos ? job : job.substr(at);
}

// The sheet's answer kept in the outcome and, after OK, the short document
// printed with the DEVMODE it gave.
Outcome &Printed(Outcome &o, const prefsheet::Result &r)
{
    o.ok = r.rc == IDOK;
    o.devmode = r.devmode;
    if (o.ok) {
        o.job = PrintShortDocument(o.devmode);
        o.lines = JobHeaderLines(o.job);
        o.body = BodyOf(o.job);
    }
    return o;
}

// The choice made in the page or dialog w as a person makes it; whether the
// control took it.
bool Act(HWND w, const Control &c, int row, Outcome &o)
{
    HWND h = FindControl(w, c.id);
    if (!h)
        return false;
    if (c.gate)
        Tick(w, c.gate, true);
    bool took = false;
    if (c.combo) {
        took = PdTestPickComboIndex(h, row) != FALSE;
    } else if (c.number) {
        // The row that enables the field, the unit, then the field's text
        // replaced with keys.
        if (c.gateList >= 0) {
            HWND g = FindControl(w, c.gateList);
            if (!g || !PdTestPickComboIndex(g, c.gateRow))
                return false;
            PdTestPump();
        }
        if (c.rows[row].unit) {
            HWND u = FindControl(w, c.rows[row].unit);
            if (!u || !Usable(u))
                return false;
            PdTestClickControl(u);
            PdTestPump();
        }
        took = Usable(h) && PdTestClickControl(h);
        PdTestKey(VK_END, 0);
        for (int i = 0; i < 12; i++)
            PdTestKey(VK_BACK, 0);
        PdTestType((LPCWSTR)c.rows[row].text.c_str());
    } else {
        UINT st = 0;
        took = PdTestToggleCheck(h, &st) != FALSE;
        o.checked = st == BST_CHECKED;
    }
    PdTestPump();
    return took;
}

// What a person answers a dialog that a choice opens to ask for input (an
// ID, a box number): each empty field gets the sweep's number, then OK.
const char16_t kTypedInput[] = u"1357";
struct AskedRun {
    bool ran = false;
};
void AnswerAsked(HWND dlg, void *p)
{
    ((AskedRun *)p)->ran = true;
    for (HWND c : Descendants(dlg)) {
        if (ClassOf(c) != u"Edit" || !Usable(c) || (GetWindowLongW(c, GWL_STYLE) & ES_READONLY) ||
            GetWindowTextLengthW(c) != 0)
            continue;
        PdTestClickControl(c);
        PdTestType((LPCWSTR)kTypedInput);
    }
    PdTestPump();
    PdTestClickControl(GetDlgItem(dlg, IDOK));
    PdTestPump();
}

// Chooses a row (or, for a check box, clicks it) as a person does, in its
// page or in the dialog its page's button opens (then OK there), presses the
// sheet's OK and prints with the sheet's DEVMODE.
Outcome Choose(const Control &c, int row)
{
    Outcome o;
    PdMessageBoxReset();
    prefsheet::Result r = prefsheet::OpenPrintingPreferences([&](HWND sheet) {
        HWND page = prefsheet::ShowPage(sheet, c.page.c_str());
        if (!page)
            return;
        if (!c.button) {
            AskedRun asked;
            PdTestOnNextDialog(AnswerAsked, &asked);
            o.shown = Act(page, c, row, o);
            if (!asked.ran)
                PdTestDialogReset();
            o.asked = asked.ran;
        } else {
            if (c.buttonGate)
                Tick(page, c.buttonGate, true);
            ClickIntoDialog(page, c.button, [&](HWND dlg) {
                o.shown = Act(dlg, c, row, o);
                PdTestClickControl(GetDlgItem(dlg, IDOK));
                PdTestPump();
                o.refused = IsWindow(dlg) && IsWindowVisible(dlg);
            });
        }
        PdTestSheetPressButton(sheet, IDOK);
    });
    return Printed(o, r);
}

// Two rows of lists of the pages chosen one after the other in one session
// of the sheet, as a person changes one setting and then another; then OK
// and the print.
Outcome ChoosePair(const Control &a, int ra, const Control &b, int rb)
{
    Outcome o;
    PdMessageBoxReset();
    prefsheet::Result r = prefsheet::OpenPrintingPreferences([&](HWND sheet) {
        o.shown = true;
        for (const auto &step : {std::make_pair(&a, ra), std::make_pair(&b, rb)}) {
            HWND page = prefsheet::ShowPage(sheet, step.first->page.c_str());
            AskedRun asked;
            PdTestOnNextDialog(AnswerAsked, &asked);
            Outcome ignored;
            o.shown = page && Act(page, *step.first, step.second, ignored) && o.shown;
            if (!asked.ran)
                PdTestDialogReset();
        }
        PdTestSheetPressButton(sheet, IDOK);
    });
    return Printed(o, r);
}

// The row each list shows when the sheet opens on those settings (-1: no
// row, or the list's check box is clear, so that the list is not in force).
std::vector<int> ShownRows(const std::vector<BYTE> &devmode, const std::vector<const Control *> &lists)
{
    std::vector<int> out(lists.size(), -1);
    prefsheet::OpenPrintingPreferences(
        [&](HWND sheet) {
            for (size_t i = 0; i < lists.size(); i++) {
                HWND page = prefsheet::ShowPage(sheet, lists[i]->page.c_str());
                HWND h = page ? FindControl(page, lists[i]->id) : nullptr;
                HWND g = page && lists[i]->gate ? FindControl(page, lists[i]->gate) : nullptr;
                if (h && (!lists[i]->gate || (g && SendMessageW(g, BM_GETCHECK, 0, 0) == BST_CHECKED)))
                    out[i] = (int)SendMessageW(h, CB_GETCURSEL, 0, 0);
            }
            PdTestSheetPressButton(sheet, IDCANCEL);
        },
        &devmode);
    return out;
}

// A dialog's button clicked (its page's check box ticked first) and the
// dialog left with OK untouched, or, with open false, the check box alone;
// then the sheet's OK and the print.
Outcome OpenUntouched(const Control &c, bool open)
{
    Outcome o;
    PdMessageBoxReset();
    prefsheet::Result r = prefsheet::OpenPrintingPreferences([&](HWND sheet) {
        HWND page = prefsheet::ShowPage(sheet, c.page.c_str());
        if (!page)
            return;
        if (c.buttonGate)
            Tick(page, c.buttonGate, true);
        o.shown = !open || ClickIntoDialog(page, c.button, [&](HWND dlg) {
            PdTestClickControl(GetDlgItem(dlg, IDOK));
            PdTestPump();
            o.refused = IsWindow(dlg) && IsWindowVisible(dlg);
        });
        PdTestSheetPressButton(sheet, IDOK);
    });
    return Printed(o, r);
}

std::string Describe(const Control &c, int row)
{
    std::ostringstream s;
    s << "page \"" << Narrow(c.page) << "\"";
    if (c.button)
        s << ", dialog \"" << Narrow(c.dialog) << "\" (button " << c.button
          << (c.buttonGate ? " with " + std::to_string(c.buttonGate) + " ticked" : std::string()) << ")";
    s << ", control " << c.id;
    if (c.number)
        s << ", typed " << Narrow(c.rows[row].text)
          << (c.rows[row].unit == IDC_MM ? " in mm" : c.rows[row].unit == IDC_INCH ? " in inches" : "");
    else if (c.combo && row >= 0 && row < (int)c.rows.size())
        s << ", row " << row << " \"" << Narrow(c.rows[row].text) << "\""
          << (c.rows[row].keyword.empty() ? "" : " (" + c.rows[row].keyword + ")");
    else if (!c.combo)
        s << ", check box " << (c.current ? "cleared" : "ticked");
    if (c.gate)
        s << " (with " << c.gate << " ticked)";
    if (c.gateList >= 0)
        s << " (with row " << c.gateRow << " of " << c.gateList << ")";
    return s.str();
}

std::u16string Id16(int id)
{
    std::string s = std::to_string(id);
    return std::u16string(s.begin(), s.end());
}

std::string JoinLines(const std::vector<std::string> &v)
{
    std::string s;
    for (const std::string &l : v)
        s += (s.empty() ? "" : " | ") + l;
    return s.empty() ? "(none)" : s;
}

std::vector<std::string> Added(const std::vector<std::string> &a, const std::vector<std::string> &base)
{
    std::vector<std::string> out;
    for (const std::string &l : a)
        if (std::find(base.begin(), base.end(), l) == base.end())
            out.push_back(l);
    return out;
}

// The faults of one choice against the command file; empty when it reaches
// the job as the control shows it.
// Whether a job line gives that word as a value ("=WORD" or ",WORD", ended
// by the line's end or a comma).
bool GivesWord(const std::string &line, const std::string &word)
{
    for (size_t at = line.find(word); at != std::string::npos; at = line.find(word, at + 1)) {
        const size_t end = at + word.size();
        if (at > 0 && (line[at - 1] == '=' || line[at - 1] == ',') &&
            (end == line.size() || line[end] == ',' || line[end] == '"'))
            return true;
    }
    return false;
}

// The names of the private record's fields two DEVMODEs differ in.
std::string ChangedFields(const std::vector<BYTE> &a, const std::vector<BYTE> &b)
{
    std::string out;
    for (const std::string &f :
         prefsheet::ChangedOemFields(((const OEMDEVMODE *)a.data())->oem, ((const OEMDEVMODE *)b.data())->oem))
        out += (out.empty() ? "" : ",") + f;
    if (memcmp(a.data(), b.data(), sizeof(DEVMODEW) - sizeof(WCHAR) * CCHDEVICENAME) != 0 && out.empty())
        out = "public";
    return out.empty() ? "(none)" : out;
}

// Two DEVMODEs hold the same settings byte for byte: only the sheet's
// printer handle, which every session opens anew, the checksum over it and
// the preset selection (a dialog's OK marks the preset "Untitled") may
// differ.
bool SameSettings(const std::vector<BYTE> &a, const std::vector<BYTE> &b)
{
    if (a.size() != b.size())
        return false;
    const size_t oem = offsetof(OEMDEVMODE, oem);
    for (size_t i = 0; i < a.size(); i++) {
        if (a[i] == b[i])
            continue;
        const size_t o = i - oem;
        if (i < oem || !((o >= offsetof(OEMDEV, hPrinter) && o < offsetof(OEMDEV, nOrientation)) ||
                         prefsheet::IsPresetSelection(o) ||
                         (o >= offsetof(OEMDEV, dwCheckSum) && o < offsetof(OEMDEV, dwCheckSum) + sizeof(DWORD))))
            return false;
    }
    return true;
}

// What a choice verified of its job against the command file.
struct Verdict {
    std::vector<std::string> faults;
    bool ownWords = false;  // the job shows the words the command file gives the choice
};

// The variants of each group whose name ends with the last part of a row's
// keyword ("DPE_DTPos_BottomRight": "...BottomRight"), for groups the choice
// changed against a reference job: the job must show one of them.
void CheckKeywordTail(const CmdWords &words, const std::string &k, const Outcome &o, const Outcome &ref, Verdict &v)
{
    const size_t us = k.rfind('_');
    const std::string tail = us == std::string::npos ? "" : k.substr(us + 1);
    if (tail.size() < 4)
        return;
    for (const std::string &g : words.Groups()) {
        std::vector<std::string> cand;
        for (const Variant *var : words.Group(g))
            if (var->name.size() > tail.size() &&
                var->name.compare(var->name.size() - tail.size(), tail.size(), tail) == 0)
                cand.push_back(var->name);
        if (cand.empty())
            continue;
        std::vector<std::string> lines;
        const std::set<std::string> shown = words.Shown(g, o.lines, &lines);
        if (shown.empty() || shown == words.Shown(g, ref.lines))
            continue;
        bool hit = false;
        for (const std::string &n : cand)
            hit = hit || shown.count(n);
        if (hit) {
            v.ownWords = true;
        } else {
            std::string want;
            for (const std::string &n : cand)
                want += (want.empty() ? "" : " or ") + words.Group(g).front()->group + "." + n;
            v.faults.push_back("group " + g + " prints " + JoinLines(lines) + " where the row names " + want);
        }
    }
}

Verdict Check(const CmdWords &words, const std::map<std::string, DeviceWord> &devWords, const Control &c, int row,
              bool isGate, const Outcome &o, const Outcome &base, const Outcome *ref)
{
    Verdict v;
    if (o.refused) {
        v.faults.push_back("the dialog refused the choice on OK");
        return v;
    }
    if (!o.ok || o.job.empty()) {
        v.faults.push_back(o.ok ? "nothing was printed" : "the sheet did not end with OK");
        return v;
    }
    if (!c.combo && !c.number && o.checked >= 0) {
        // The check box's field names a group of the command file with ON
        // and OFF variants.  A check box that opens a list leaves the words
        // to the list's row when ticked.
        const OEMDEV &a = ((const OEMDEVMODE *)base.devmode.data())->oem;
        const OEMDEV &b = ((const OEMDEVMODE *)o.devmode.data())->oem;
        for (const std::string &f : prefsheet::ChangedOemFields(a, b)) {
            if (f.size() < 2 || f[0] != 'b' || !words.HasGroup(f.substr(1)))
                continue;
            const std::string g = f.substr(1);
            std::vector<std::string> lines;
            std::set<std::string> shown = words.Shown(g, o.lines, &lines);
            const std::string on = g + "ON", off = g + "OFF";
            const bool hasOn = !words.Named(on).empty(), hasOff = !words.Named(off).empty();
            if (o.checked && !isGate) {
                if (shown.count(off) || (hasOn && !shown.count(on) && !shown.empty()))
                    v.faults.push_back("ticked, the job says " + JoinLines(lines));
                else if (shown.count(on))
                    v.ownWords = true;
            }
            if (!o.checked && hasOff) {
                if (!shown.count(off) && !shown.empty())
                    v.faults.push_back("cleared, the job says " + JoinLines(lines));
                else if (shown.count(off))
                    v.ownWords = true;
            }
        }
        if (o.checked && isGate)
            v.ownWords = true;  // its list's rows are swept with it ticked
    }
    if (c.combo) {
        const std::string &k = c.rows[row].keyword;
        for (const Variant *var : k.empty() ? std::vector<const Variant *>() : words.Named(k)) {
            std::vector<std::string> lines;
            std::set<std::string> shown = words.Shown(var->group, o.lines, &lines);
            if (shown.empty()) {
                // The group the untouched job writes must not vanish.
                if (ref && !words.Shown(var->group, ref->lines).empty())
                    v.faults.push_back("group " + var->group + " vanishes from the job (the command file gives " +
                                       var->line + ")");
                continue;
            }
            if (!shown.count(k))
                v.faults.push_back("group " + var->group + " prints another value: " + JoinLines(lines) +
                                   " (the command file gives " + var->line + ")");
            else
                v.ownWords = true;
        }
        if (ref && !k.empty() && words.Named(k).empty())
            CheckKeywordTail(words, k, o, *ref, v);
        // A group that prints its own single variant with the value of a
        // list (its template carries the placeholder) prints the
        // description's device word of the row chosen.
        auto dw = k.empty() ? devWords.end() : devWords.find(k);
        if (dw != devWords.end()) {
            const std::string &g = dw->second.section;
            std::vector<const Variant *> own = words.Group(g);
            if (own.size() == 1 && own[0]->name == g && !own[0]->fixed) {
                std::vector<std::string> lines;
                words.Shown(g, o.lines, &lines);
                bool gives = false;
                for (const std::string &l : lines)
                    gives = gives || GivesWord(l, dw->second.word);
                if (!lines.empty() && !gives)
                    v.faults.push_back("group " + g + " prints " + JoinLines(lines) + " where the description's word is " +
                                       dw->second.word);
                else if (gives)
                    v.ownWords = true;
            }
        }
    }
    // A choice the settings keep reaches the job, unless the job already
    // shows the choice's own words.
    const bool kept = !prefsheet::ChangedDevModeParts(base.devmode, o.devmode, {}).empty();
    // A length typed in another unit keeps the unit too, which no job word
    // shows: its ends are held against each other instead (RunSweep).
    if (kept && !v.ownWords && !c.length && o.lines == base.lines && o.body == base.body)
        v.faults.push_back("the settings changed (" + ChangedFields(base.devmode, o.devmode) + ") but the job did not");
    return v;
}

// A rule of the description's constraint file that ties a list to another
// list's row: its subject list, the row it moves the subject to or forbids
// there, and the rows "Feature == Row" its condition names.
struct PairRule {
    std::string text, target;
    std::vector<std::string> condRows;
};

std::vector<PairRule> ReadPairRules(const std::string &path)
{
    std::vector<PairRule> out;
    std::ifstream f(path);
    std::string line;
    while (std::getline(f, line)) {
        if (line.rfind("rule depend", 0) != 0 && line.rfind("rule prohibit", 0) != 0)
            continue;
        PairRule r;
        r.text = line;
        const size_t t = line.find(" target="), c = line.find(" if "), d = line.find(" do ");
        if (t == std::string::npos || c == std::string::npos || d == std::string::npos)
            continue;
        r.target = line.substr(t + 8, line.find(' ', t + 8) - t - 8);
        std::istringstream cond(line.substr(c + 4, d - c - 4));
        std::vector<std::string> w{std::istream_iterator<std::string>(cond), std::istream_iterator<std::string>()};
        for (size_t i = 1; i + 1 < w.size(); i++)
            if (w[i] == "==") {
                std::string v = w[i + 1];
                while (!v.empty() && v.back() == ')')
                    v.pop_back();
                r.condRows.push_back(v);
            }
        out.push_back(r);
    }
    return out;
}

// The row of a list with that keyword, or -1.
int RowOf(const Control &c, const std::string &keyword)
{
    for (size_t i = 0; i < c.rows.size(); i++)
        if (c.rows[i].keyword == keyword)
            return (int)i;
    return -1;
}

class Sweep : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string err;
        ASSERT_TRUE(InstallInitialised(err)) << err;
        ASSERT_TRUE(words.Load(PD_DATA_DIR "/pdcmdset.zpds", err)) << err;
        devWords = ReadDeviceWords(PD_DATA_DIR "/pddevdep");
        ASSERT_FALSE(devWords.empty());
    }
    void TearDown() override
    {
        PdSpoolReset();
        PdSetDriverDir(PD_BIN_DIR);
    }
    CmdWords words;
    std::map<std::string, DeviceWord> devWords;
};

// Sweeps the document pages of the printer installed now (or one page).
void RunSweep(const CmdWords &words, const std::map<std::string, DeviceWord> &devWords, const char16_t *onlyPage)
{
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<std::u16string> titles;
    std::vector<Control> dialogList;
    const std::vector<Control> controls = ReadPages(titles, onlyPage, dialogList);
    ASSERT_FALSE(titles.empty());
    ASSERT_FALSE(controls.empty());

    // The untouched settings, pressed OK and printed.
    Outcome base;
    {
        prefsheet::Result r = prefsheet::OpenPrintingPreferences(
            [](HWND sheet) { PdTestSheetPressButton(sheet, IDOK); });
        ASSERT_EQ(r.rc, IDOK);
        Printed(base, r);
        ASSERT_FALSE(base.lines.empty());
        // The same settings print the same bytes (the sweep compares jobs).
        ASSERT_EQ(BodyOf(PrintShortDocument(base.devmode)), base.body);
    }

    // The check boxes that open a list of their page.
    std::set<std::u16string> gates;
    for (const Control &c : controls)
        if (c.gate)
            gates.insert(c.page + u"#" + Id16(c.button) + u"#" + Id16(c.gate));

    // Each dialog left with OK untouched: the job its choices are read
    // against.
    // Each is read before any choice is made, with the page's check box
    // alone first: the choices below keep watermarks, credentials and
    // lists in the user's settings, which the next sheet reads.
    std::map<std::u16string, Outcome> dialogRef, dialogBefore;
    for (const Control &d : dialogList) {
        dialogBefore[d.page + u"#" + Id16(d.button)] = OpenUntouched(d, false);
        dialogRef[d.page + u"#" + Id16(d.button)] = OpenUntouched(d, true);
    }

    // PD_SWEEP_VERBOSE=1 lists every choice with what its job adds.
    const bool verbose = getenv("PD_SWEEP_VERBOSE") != nullptr;
    size_t rows = 0, excepted = 0, refused = 0;
    std::set<std::u16string> pages;
    std::vector<std::string> failures, mended;
    for (const Control &c : controls) {
        pages.insert(c.page);
        const int n = c.combo || c.number ? (int)c.rows.size() : 1;
        // A list's printed headers, with the row that printed each and its settings.
        std::map<std::string, std::pair<int, std::vector<BYTE>>> jobs;
        // A length's jobs by row (empty: not printed).
        std::vector<std::string> printed(n);
        for (int i = 0; i < n; i++) {
            if (c.combo && i == c.current && !c.gate)
                continue;
            rows++;
            const std::string keyword = c.combo ? c.rows[i].keyword : c.number ? Narrow(c.rows[i].text) : "";
            const Exception *e = FindException(c.page, c.id, keyword);
            if (e && strncmp(e->reason, "fault:", 6) != 0) {
                excepted++;
                continue;
            }
            Outcome o = Choose(c, i);
            std::vector<std::string> faults;
            if (!o.shown) {
                // A row the list offers disabled (a rule of the model forbids
                // it with the untouched settings), or one whose choice opens a
                // dialog asking for input (an ID, a box, a size), which the
                // sweep leaves with its default answer.
                refused++;
                if (verbose)
                    printf("sweep: %s: not taken\n", Describe(c, i).c_str());
                continue;
            }
            const Outcome *ref = c.button ? &dialogRef[c.page + u"#" + Id16(c.button)] : c.gate ? nullptr : &base;
            const Verdict v = Check(words, devWords, c, i,
                                    gates.count(c.page + u"#" + Id16(c.button) + u"#" + Id16(c.id)) != 0, o, base, ref);
            faults = v.faults;
            if (c.combo && o.ok && prefsheet::ChangedDevModeParts(base.devmode, o.devmode, {}).size()) {
                // A row that does not show its own words must not print
                // another row's job.
                std::string key = JoinLines(o.lines) + "#" + o.body;
                auto it = jobs.find(key);
                if (it == jobs.end())
                    jobs[key] = {i, o.devmode};
                else if (!v.ownWords && prefsheet::ChangedDevModeParts(o.devmode, it->second.second, {}).size())
                    faults.push_back("prints the same job as row " + std::to_string(it->second.first));
            }
            if (c.length && o.ok && !o.refused) {
                // The two ends of a length's range print two jobs, and the same
                // end typed in mm and in inches prints one.
                printed[i] = JoinLines(o.lines) + "#" + o.body;
                for (int j = 0; j < i; j++) {
                    if (printed[j].empty())
                        continue;
                    const Row &a = c.rows[j], &b = c.rows[i];
                    if (a.unit == b.unit && a.end != b.end && printed[j] == printed[i])
                        faults.push_back("prints the same job as the other end of its range (" +
                                         Narrow(a.text) + ")");
                    if (a.unit != b.unit && a.end == b.end && printed[j] != printed[i])
                        faults.push_back("prints another job than the same end typed in the other unit (" +
                                         Narrow(a.text) + "): " + JoinLines(Added(o.lines, base.lines)));
                }
            }
            if (verbose)
                printf("sweep: %s: %s\n", Describe(c, i).c_str(),
                       faults.empty() ? JoinLines(Added(o.lines, base.lines)).c_str() : faults[0].c_str());
            if (e) {
                excepted++;
                if (faults.empty())
                    mended.push_back(Describe(c, i) + ": passes now; take its row out of the exceptions (" +
                                     e->reason + ")");
                continue;
            }
            for (const std::string &f : faults)
                failures.push_back(Describe(c, i) + ": " + f + "; job adds " + JoinLines(Added(o.lines, base.lines)));
        }
    }
    // Paired choices.  For each rule of the constraint file that moves a
    // list of the pages to a row of its own (or forbids one) when another
    // list shows a row: that row chosen first and the subject list changed
    // after it, and the subject list chosen first and the condition's row
    // after it.  The sheet opened again on the settings must show rows
    // whose words the job prints.
    size_t pairs = 0;
    for (const PairRule &rule : ReadPairRules(PD_DATA_DIR "/pduicore.zpds")) {
        for (const std::string &cond : rule.condRows) {
            for (const Control &a : controls) {
                const int ra = a.combo && !a.button ? RowOf(a, cond) : -1;
                if (ra < 0 || FindException(a.page, a.id, cond))
                    continue;
                for (const Control &b : controls) {
                    if (!b.combo || b.button || (b.page == a.page && b.id == a.id) || RowOf(b, rule.target) < 0)
                        continue;
                    // The subject's row: one the condition names, else the
                    // first that is not the rule's own.
                    int rb = -1;
                    for (const std::string &k : rule.condRows)
                        rb = rb < 0 ? RowOf(b, k) : rb;
                    for (size_t i = 0; rb < 0 && i < b.rows.size(); i++)
                        if (b.rows[i].keyword != rule.target && (int)i != b.current)
                            rb = (int)i;
                    if (rb < 0 || FindException(b.page, b.id, b.rows[rb].keyword))
                        continue;
                    for (bool condFirst : {true, false}) {
                        rows++;
                        pairs++;
                        const Outcome o = condFirst ? ChoosePair(a, ra, b, rb) : ChoosePair(b, rb, a, ra);
                        const std::string what = "pair: " + (condFirst ? Describe(a, ra) + " then " + Describe(b, rb)
                                                                        : Describe(b, rb) + " then " + Describe(a, ra)) +
                                                 " (" + rule.text + ")";
                        // A second row the rule forbids is not taken; the sheet
                        // must still show what prints.
                        std::vector<std::string> faults;
                        if (!o.ok || o.job.empty()) {
                            faults.push_back("the sheet did not end with OK or nothing printed");
                        } else {
                            const std::vector<int> shown = ShownRows(o.devmode, {&a, &b});
                            for (size_t k = 0; k < 2; k++) {
                                const Control &x = k ? b : a;
                                if (shown[k] < 0 || shown[k] >= (int)x.rows.size())
                                    continue;
                                for (const std::string &f : Check(words, devWords, x, shown[k], false, o, base, &base).faults)
                                    faults.push_back("the sheet shows " + Describe(x, shown[k]) + ", but " + f);
                            }
                        }
                        if (verbose)
                            printf("sweep: %s: %s\n", what.c_str(),
                                   faults.empty() ? JoinLines(Added(o.lines, base.lines)).c_str() : faults[0].c_str());
                        // A pair's exception: the second list with "after:" and
                        // the first row's keyword.
                        const Control &second = condFirst ? b : a;
                        const Exception *e = FindException(
                            second.page, second.id, "after:" + (condFirst ? a.rows[ra] : b.rows[rb]).keyword);
                        if (e) {
                            excepted++;
                            if (faults.empty())
                                mended.push_back(what + ": passes now; take its row out of the exceptions (" +
                                                 e->reason + ")");
                            continue;
                        }
                        for (const std::string &f : faults)
                            failures.push_back(what + ": " + f);
                    }
                }
            }
        }
    }
    // A dialog left with OK untouched changes nothing that prints.
    for (const Control &c : dialogList) {
        rows++;
        const Exception *e = FindException(c.page, c.button, "untouched");
        if (e && strncmp(e->reason, "fault:", 6) != 0) {
            excepted++;
            continue;
        }
        const Outcome &before = dialogBefore[c.page + u"#" + Id16(c.button)];
        const Outcome &after = dialogRef[c.page + u"#" + Id16(c.button)];
        std::string fault;
        if (after.refused)
            fault = "the dialog refuses its own untouched values on OK";
        else if (!after.shown || !after.ok || !before.ok)
            fault = "the dialog or the sheet did not end with OK";
        else if (!SameSettings(after.devmode, before.devmode) || after.lines != before.lines || after.body != before.body)
            fault = "OK untouched changes the settings (" + ChangedFields(before.devmode, after.devmode) +
                    ") and the job: it adds " + JoinLines(Added(after.lines, before.lines)) + " and drops " +
                    JoinLines(Added(before.lines, after.lines));
        const std::string what = "page \"" + Narrow(c.page) + "\", dialog \"" + Narrow(c.dialog) + "\" (button " +
                                 std::to_string(c.button) + "), OK untouched";
        if (verbose)
            printf("sweep: %s: %s\n", what.c_str(), fault.empty() ? "(same job)" : fault.c_str());
        if (e) {
            excepted++;
            if (fault.empty())
                mended.push_back(what + ": passes now; take its row out of the exceptions (" + e->reason + ")");
        } else if (!fault.empty()) {
            failures.push_back(what + ": " + fault);
        }
    }

    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    size_t dialogControls = 0;
    std::set<std::u16string> dialogs;
    for (const Control &c : controls)
        dialogControls += c.button != 0;
    for (const Control &c : dialogList)
        dialogs.insert(c.page + u"#" + c.dialog);
    printf("sweep: %zu pages, %zu dialogs, %zu controls (%zu of them in dialogs), %zu rows chosen (%zu of them "
           "paired choices, %zu in the exceptions, %zu not taken: disabled, or opening a dialog that asks for input), "
           "%.1f s\n",
           pages.size(), dialogs.size(), controls.size(), dialogControls, rows, pairs, excepted, refused, secs);
    for (const std::u16string &d : dialogs)
        printf("sweep: dialog %s\n", Narrow(d).c_str());
    for (const std::string &f : failures)
        ADD_FAILURE() << f;
    for (const std::string &m : mended)
        ADD_FAILURE() << m;
}

TEST_F(Sweep, EveryChoiceOfEveryDocumentPageReachesTheJob)
{
    RunSweep(words, devWords, nullptr);
}

// The Finishing page of a model with every finishing feature the sample
// leaves out (perfect binding, tab image shift and the rest) and the punch
// kit installed.
TEST_F(Sweep, EveryFinishingChoiceOfAFullyEquippedModelReachesTheJob)
{
    const std::filesystem::path dir =
        modelvariant::Install("sweep-all-finishing", [](std::string &line, std::ostream &after) {
            if (line.rfind("*DisOpPunchKit", 0) == 0)
                line = line.substr(1);
            else if (line.rfind("EnaOpPunchKit", 0) == 0)
                line = "*" + line;
            if (line == "[FeatureSetting] : pairs")
                after << "CenterErase = Enable\nTrim = Enable\nDivideOutput = Enable\nPileMode = Enable\n"
                         "Tandem = Enable\nPerfectBinding = Enable\nTABImageShift = Enable\n";
        });
    ASSERT_FALSE(dir.empty());
    std::string err;
    ASSERT_TRUE(prefsheet::InitialiseSamplePrinter(&err)) << err;
    RunSweep(words, devWords, u"Finishing");
}


// ---- the per-page Staple and Punch Setting dialogs ----------------------------------

// The value of a job line "@PJL SET <name>=", or "OFF" when the job has none.
std::string SetValue(const std::vector<std::string> &lines, const std::string &name)
{
    const std::string head = "@PJL SET " + name + "=";
    for (const std::string &l : lines)
        if (l.rfind(head, 0) == 0)
            return l.substr(head.size());
    return "OFF";
}

// The fields of the job's per-page entry for the pages "1" (empty when the
// job has none): index, sheet, binding, sides, tray, media, weight, colour,
// punched, tab, staple, punch, stapling, pages.
std::vector<std::string> PerPageEntry(const std::vector<std::string> &lines)
{
    const std::string head = "@PJL SET PERPAGE=";
    for (const std::string &l : lines) {
        if (l.rfind(head, 0) != 0)
            continue;
        std::vector<std::string> f;
        std::stringstream ss(l.substr(head.size()));
        for (std::string w; std::getline(ss, w, ',');)
            f.push_back(w);
        if (f.size() >= 14 && f.back() == "1")
            return f;
    }
    return {};
}

// One of the two dialogs: the Finishing page's check box that puts the
// setting in the job, the Per Page Setting dialog's button that opens the
// dialog, its list, the job's word for the setting and the entry's field.
struct PerPageFinishing {
    const char *name;
    int check, button, list;
    const char *word;
    size_t field;
};
const PerPageFinishing kPerPageFinishing[] = {
    {"Staple Setting", IDC_STAPLE, IDC_PPS_STAPLESETTING, IDC_STAPLE_POS, "STAPLE", 10},
    {"Punch Setting", IDC_PUNCH, IDC_PPS_PUNCHSETTING, IDC_HOLEPUNCH, "PUNCH", 11},
};

// What one row chosen in a per-page finishing dialog did.
struct PerPageChoice {
    bool added = false;   // the entry was made in this session (else it was there)
    bool button = false;  // the dialog's button was usable once the entry's pages were typed
    bool taken = false;   // the dialog's list was usable and took the row
    std::u16string text;  // the row's text
    int rows = 0;         // the list's row count
    Outcome o;
};

std::u16string ComboText(HWND cb, int i)
{
    WCHAR t[256] = {};
    if (i >= 0 && SendMessageW(cb, CB_GETLBTEXTLEN, (WPARAM)i, 0) < 255)
        SendMessageW(cb, CB_GETLBTEXT, (WPARAM)i, (LPARAM)t);
    return (const char16_t *)t;
}

// As a person does it: the Finishing page's check box ticked, the Cover
// Page's Per Page Setting ticked and its list opened, Add with the pages
// "1" typed, the dialog's button, the row chosen and OK, the Per Page
// Setting dialog's OK, the sheet's OK and the print.
PerPageChoice ChoosePerPage(const PerPageFinishing &k, int row)
{
    PerPageChoice c;
    PdMessageBoxReset();
    prefsheet::Result r = prefsheet::OpenPrintingPreferences([&](HWND sheet) {
        HWND fin = prefsheet::ShowPage(sheet, u"Finishing");
        if (fin)
            Tick(fin, k.check, true);
        HWND cover = prefsheet::ShowPage(sheet, u"Cover Page");
        if (!cover)
            return;
        Tick(cover, IDC_PER_PAGE_SETTING, true);
        ClickIntoDialog(cover, IDC_SET_LIST_EDIT, [&](HWND pps) {
            // The list keeps the entry an earlier choice made (the user's
            // settings hold it): its row, between the two document rows,
            // is clicked; else the entry is made.
            HWND lv = GetDlgItem(pps, IDC_PERPAGE_LIST);
            if (SendMessageW(lv, LVM_GETITEMCOUNT, 0, 0) > 2) {
                ClickSavedEntry(lv);
                c.added = false;
            } else {
                PdTestClickControl(GetDlgItem(pps, IDC_LIST_ADD));
                PdTestPump();
                PdTestClickControl(GetDlgItem(pps, IDC_PAGE_NUMBERS));
                PdTestType((LPCWSTR)u"1");
                c.added = true;
            }
            PdTestPump();
            HWND b = GetDlgItem(pps, k.button);
            c.button = b && Usable(b);
            if (c.button)
                ClickIntoDialog(pps, k.button, [&](HWND d) {
                    HWND cb = GetDlgItem(d, k.list);
                    c.rows = (int)SendMessageW(cb, CB_GETCOUNT, 0, 0);
                    c.text = ComboText(cb, row);
                    c.taken = Usable(cb) && row < c.rows && PdTestPickComboIndex(cb, row) &&
                              SendMessageW(cb, CB_GETCURSEL, 0, 0) == row;
                    PdTestPump();
                    PdTestClickControl(GetDlgItem(d, IDOK));
                    PdTestPump();
                });
            PdTestClickControl(GetDlgItem(pps, IDOK));
            PdTestPump();
        });
        PdTestSheetPressButton(sheet, IDOK);
    });
    Printed(c.o, r);
    return c;
}

// The text the Finishing page's list shows when the sheet opens on those
// settings.
std::u16string ShownOnFinishing(const std::vector<BYTE> &devmode, int list)
{
    std::u16string shown;
    prefsheet::OpenPrintingPreferences(
        [&](HWND sheet) {
            HWND fin = prefsheet::ShowPage(sheet, u"Finishing");
            HWND cb = fin ? FindControl(fin, list) : nullptr;
            if (cb)
                shown = ComboText(cb, (int)SendMessageW(cb, CB_GETCURSEL, 0, 0));
            PdTestSheetPressButton(sheet, IDCANCEL);
        },
        &devmode);
    return shown;
}

// Each row of the per-page Staple and Punch Setting dialogs, reached as a
// person reaches them, reaches the job: the per-page entry prints the
// position the job prints for the same setting (Off for the list's Off
// row, a position for the others), and the sheet opened again shows the
// row on the Finishing page.  Rows the rules forbid with these settings
// (a staple or holes away from the binding edge) or a list the rules
// disable are counted as not taken.
void RunPerPageSweep(const char *model)
{
    const auto t0 = std::chrono::steady_clock::now();
    size_t chosen = 0, notTaken = 0;
    bool made = false;
    const bool verbose = getenv("PD_SWEEP_VERBOSE") != nullptr;
    Outcome base;
    Printed(base, prefsheet::OpenPrintingPreferences([](HWND sheet) { PdTestSheetPressButton(sheet, IDOK); }));
    for (const PerPageFinishing &k : kPerPageFinishing) {
        SCOPED_TRACE(k.name);
        const PerPageChoice first = ChoosePerPage(k, 0);
        ASSERT_TRUE(first.button) << "the dialog's button is not usable once an entry is current";
        ASSERT_GE(first.rows, 2);
        for (int row = 0; row < first.rows; row++) {
            const PerPageChoice c = row ? ChoosePerPage(k, row) : first;
            made = made || c.added;
            const std::string what = std::string(model) + ", " + k.name + ", row " + std::to_string(row) + " \"" +
                                     Narrow(c.text) + "\"";
            if (!c.taken) {
                notTaken++;
                if (verbose)
                    printf("sweep: %s: not taken\n", what.c_str());
                continue;
            }
            chosen++;
            if (verbose)
                printf("sweep: %s: %s\n", what.c_str(), JoinLines(Added(c.o.lines, base.lines)).c_str());
            ASSERT_TRUE(c.o.ok && !c.o.job.empty()) << what << ": the sheet did not end with OK or nothing printed";
            const std::vector<std::string> entry = PerPageEntry(c.o.lines);
            ASSERT_FALSE(entry.empty()) << what << ": the job has no per-page entry for page 1: "
                                        << JoinLines(c.o.lines);
            const std::string job = SetValue(c.o.lines, k.word);
            EXPECT_EQ(entry[k.field], job) << what << ": the entry and the job print different positions";
            EXPECT_EQ(entry[k.field] == "OFF", row == 0) << what << ": the entry prints " << entry[k.field];
            EXPECT_EQ(ShownOnFinishing(c.o.devmode, k.list), c.text)
                << what << ": the Finishing page opened again shows another row";
        }
    }
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    printf("sweep: %s: %zu rows chosen, %zu not taken (forbidden or disabled by the rules), "
           "%.1f s\n",
           model, chosen, notTaken, secs);
    EXPECT_TRUE(made) << "no session made the per-page entry with Add";
}

// ---- the per-page entry's own Staple and Punch rows ---------------------------------

// A setting of the per-page entry: the Per Page Setting dialog's item, the
// Finishing page's check box and list of the same setting, the job's word
// and the entry's field.
struct PerPageItem {
    const char *name;
    const char16_t *item;
    int check, list;
    const char *word;
    size_t field;
};
const PerPageItem kPerPageItems[] = {
    {"entry Staple", u"Staple\t", IDC_STAPLE, IDC_STAPLE_POS, "STAPLE", 10},
    {"entry Punch", u"Punch\t", IDC_PUNCH, IDC_HOLEPUNCH, "PUNCH", 11},
};

// What one row chosen for the entry did.
struct PerPageRowChoice {
    bool taken = false;   // the value list was usable, took the row and the entry kept it
    bool named = false;   // the Finishing page's list has a row of the same text
    bool jobTook = false; // ... and took it
    bool off = false;     // the row says "not at all" (the Finishing list's Off)
    std::u16string text;  // the row's text
    int rows = 0;         // the value list's row count
    Outcome o;
};

// The item of the Per Page Setting dialog's setting list that starts with
// the label, chosen; its value list, or null.
HWND PickPerPageItem(HWND pps, const char16_t *label)
{
    HWND lb = GetDlgItem(pps, IDC_PERPAGEADDEDIT_LIST);
    const int n = (int)SendMessageW(lb, LB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; i++) {
        WCHAR t[128] = {};
        SendMessageW(lb, LB_GETTEXT, (WPARAM)i, (LPARAM)t);
        if (std::u16string((const char16_t *)t).rfind(label, 0) == 0) {
            PdTestPickListIndex(lb, i);
            PdTestPump();
            return GetDlgItem(pps, IDC_PERPAGESETTINGCHANGE_COMBO);
        }
    }
    return nullptr;
}

// The setting item's text as the setting list shows it.
std::u16string PerPageItemText(HWND pps, const char16_t *label)
{
    HWND lb = GetDlgItem(pps, IDC_PERPAGEADDEDIT_LIST);
    const int n = (int)SendMessageW(lb, LB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; i++) {
        WCHAR t[128] = {};
        SendMessageW(lb, LB_GETTEXT, (WPARAM)i, (LPARAM)t);
        if (std::u16string((const char16_t *)t).rfind(label, 0) == 0)
            return (const char16_t *)t;
    }
    return u"";
}

// As a person does it: the Finishing page's check box ticked and, when its
// list has a row of the same text, that row chosen (else its first
// position the rules allow); the Cover Page's Per
// Page Setting ticked and its list opened; the entry for the pages "1"
// (made with Add when the list has none) printed as the document, its
// setting item chosen and the row picked in the value list; OK, the
// sheet's OK and the print.  With a binding, the Layout page's binding
// edge is chosen first.
PerPageRowChoice ChoosePerPageRow(const PerPageItem &k, int row, const char16_t *binding = nullptr)
{
    PerPageRowChoice c;
    PdMessageBoxReset();
    prefsheet::Result r = prefsheet::OpenPrintingPreferences([&](HWND sheet) {
        if (binding) {
            HWND layout = prefsheet::ShowPage(sheet, u"Layout");
            HWND be = layout ? FindControl(layout, IDC_BINDING) : nullptr;
            if (!be || !PdTestPickComboText(be, (LPCWSTR)binding))
                return;
            PdTestPump();
        }
        HWND fin = prefsheet::ShowPage(sheet, u"Finishing");
        HWND cover = prefsheet::ShowPage(sheet, u"Cover Page");
        if (!fin || !cover)
            return;
        Tick(cover, IDC_PER_PAGE_SETTING, true);
        ClickIntoDialog(cover, IDC_SET_LIST_EDIT, [&](HWND pps) {
            // Only the row's text is read here: the Finishing page is set
            // first, as the rules of the entry read it.
            HWND lv = GetDlgItem(pps, IDC_PERPAGE_LIST);
            if (SendMessageW(lv, LVM_GETITEMCOUNT, 0, 0) > 2) {
                ClickSavedEntry(lv);
                PdTestPump();
                HWND cb = PickPerPageItem(pps, k.item);
                if (cb) {
                    c.rows = (int)SendMessageW(cb, CB_GETCOUNT, 0, 0);
                    c.text = ComboText(cb, row);
                }
            }
            PdTestClickControl(GetDlgItem(pps, IDCANCEL));
            PdTestPump();
        });
        prefsheet::ShowPage(sheet, u"Finishing");
        Tick(fin, k.check, true);
        HWND fl = FindControl(fin, k.list);
        const int frows = fl ? (int)SendMessageW(fl, CB_GETCOUNT, 0, 0) : 0;
        // Its row 0 is its own "Off": the entry's row of that text says
        // "not at all".
        c.off = frows > 0 && !c.text.empty() && ComboText(fl, 0) == c.text;
        for (int i = 1; i < frows && !c.text.empty(); i++)
            if (ComboText(fl, i) == c.text) {
                c.named = true;
                c.jobTook = Usable(fl) && PdTestPickComboIndex(fl, i) && SendMessageW(fl, CB_GETCURSEL, 0, 0) == i;
                PdTestPump();
            }
        // Else the job's first position the rules allow, so that "as the
        // job" has a position to print.
        for (int i = 1; i < frows && !c.named; i++)
            if (Usable(fl) && PdTestPickComboIndex(fl, i) && SendMessageW(fl, CB_GETCURSEL, 0, 0) == i)
                break;
        PdTestPump();
        prefsheet::ShowPage(sheet, u"Cover Page");
        ClickIntoDialog(cover, IDC_SET_LIST_EDIT, [&](HWND pps) {
            HWND lv = GetDlgItem(pps, IDC_PERPAGE_LIST);
            if (SendMessageW(lv, LVM_GETITEMCOUNT, 0, 0) > 2) {
                ClickSavedEntry(lv);
            } else {
                PdTestClickControl(GetDlgItem(pps, IDC_LIST_ADD));
                PdTestPump();
                PdTestClickControl(GetDlgItem(pps, IDC_PAGE_NUMBERS));
                PdTestType((LPCWSTR)u"1");
            }
            PdTestPump();
            // A new entry is a blank sheet, which the rules keep unstapled:
            // the entry prints its page as the document does.
            if (HWND pt = PickPerPageItem(pps, u"Print Type\t")) {
                const int n = (int)SendMessageW(pt, CB_GETCOUNT, 0, 0);
                for (int i = 0; i < n; i++)
                    if (SendMessageW(pt, CB_GETITEMDATA, (WPARAM)i, 0) == 3)
                        PdTestPickComboIndex(pt, i);
                PdTestPump();
            }
            HWND cb = PickPerPageItem(pps, k.item);
            if (cb) {
                c.rows = (int)SendMessageW(cb, CB_GETCOUNT, 0, 0);
                c.text = ComboText(cb, row);
                c.taken = Usable(cb) && row < c.rows && PdTestPickComboIndex(cb, row);
                PdTestPump();
                c.taken = c.taken && PerPageItemText(pps, k.item) == std::u16string(k.item) + c.text;
            }
            PdTestClickControl(GetDlgItem(pps, IDOK));
            PdTestPump();
        });
        PdTestSheetPressButton(sheet, IDOK);
    });
    Printed(c.o, r);
    return c;
}

// Each row of the entry's own Staple and Punch lists prints what it says:
// "Off" prints OFF, "Same as Job" (and the punch's "On") the job's own
// position, and a position the word the job prints when the Finishing
// page chooses the position of the same name.  A row the rules refuse
// with the left binding is tried with the right and the top binding; one
// refused with all three (on the entry or on the Finishing page) is
// counted as not taken.
void RunPerPageEntrySweep(const char *model)
{
    const auto t0 = std::chrono::steady_clock::now();
    size_t chosen = 0, notTaken = 0, positions = 0;
    const bool verbose = getenv("PD_SWEEP_VERBOSE") != nullptr;
    for (const PerPageItem &k : kPerPageItems) {
        SCOPED_TRACE(k.name);
        const PerPageRowChoice first = ChoosePerPageRow(k, 0);
        ASSERT_GE(first.rows, 3) << "the entry's list offers too few rows";
        for (int row = 0; row < first.rows; row++) {
            PerPageRowChoice c = row ? ChoosePerPageRow(k, row) : first;
            // A position away from the binding edge, tried with the other
            // bindings.
            for (const char16_t *binding : {u"Right Binding", u"Top Binding"})
                if (!c.taken || (c.named && !c.jobTook))
                    c = ChoosePerPageRow(k, row, binding);
            const std::string what =
                std::string(model) + ", " + k.name + ", row " + std::to_string(row) + " \"" + Narrow(c.text) + "\"";
            if (!c.taken || (c.named && !c.jobTook)) {
                notTaken++;
                if (verbose)
                    printf("sweep: %s: not taken\n", what.c_str());
                continue;
            }
            chosen++;
            ASSERT_TRUE(c.o.ok && !c.o.job.empty()) << what << ": the sheet did not end with OK or nothing printed";
            const std::vector<std::string> entry = PerPageEntry(c.o.lines);
            ASSERT_FALSE(entry.empty()) << what << ": the job has no per-page entry for page 1";
            const std::string job = SetValue(c.o.lines, k.word);
            if (verbose)
                printf("sweep: %s: entry %s, job %s\n", what.c_str(), entry[k.field].c_str(), job.c_str());
            EXPECT_NE(job, "OFF") << what << ": the job's own setting is off";
            if (c.off) {
                EXPECT_EQ(entry[k.field], "OFF") << what << ": the entry prints a position";
                continue;
            }
            EXPECT_EQ(entry[k.field], job) << what << ": the entry and the job print different positions";
            positions += c.named;
        }
    }
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    printf("sweep: %s: %zu entry rows chosen (%zu positions of the same name as the job's), %zu not taken, %.1f s\n",
           model, chosen, positions, notTaken, secs);
    EXPECT_GE(positions, 1u) << "no staple position of the entry was compared with the job's";
}

// The sample leaves both dialogs out; a model that offers them, with the
// punch kit installed.
TEST_F(Sweep, EveryRowOfThePerPageStapleAndPunchDialogsReachesTheEntryInTheJob)
{
    const std::filesystem::path dir =
        modelvariant::Install("sweep-perpage-finishing", [](std::string &line, std::ostream &after) {
            if (line.rfind("*DisOpPunchKit", 0) == 0)
                line = line.substr(1);
            else if (line.rfind("EnaOpPunchKit", 0) == 0)
                line = "*" + line;
            if (line == "[FeatureSetting] : pairs")
                after << "PPS_StapleSetting = Enable\nPPS_PunchSetting = Enable\n";
        });
    ASSERT_FALSE(dir.empty());
    std::string err;
    ASSERT_TRUE(prefsheet::InitialiseSamplePrinter(&err)) << err;
    RunPerPageSweep("per-page finishing dialogs");
    RunPerPageEntrySweep("per-page finishing dialogs");
}

// ---- paired choices in the dialogs ----------------------------------------------

// A rule on a control of a dialog acts in that dialog, where the control
// lives: the rule file's rules that tie a list of a page to a list of a
// dialog a page's button opens (or one dialog's list to another's) are
// chosen as a person chooses them, each list in its own page or dialog.
// A forbidden row chosen in its dialog after the condition's row is
// refused there with the rule's reason and not kept; a row the rule moves
// is moved (after Yes to its question), in either order.  The sheet
// opened again shows what the job prints, as for the pages' pairs.

// What a pair session saw: its outcome (shown: the first row was taken),
// whether the second row was taken, and the texts of the boxes shown.
struct PairSession {
    Outcome o;
    bool secondTaken = false;
    std::vector<std::u16string> boxes;
};

// The choice made where the control lives: in its page, or in the dialog
// its page's button opens (that dialog left with OK, or Cancel when it
// keeps itself open).
bool ActWhereItLives(HWND sheet, const Control &c, int row, Outcome &o)
{
    HWND page = prefsheet::ShowPage(sheet, c.page.c_str());
    if (!page)
        return false;
    if (!c.button)
        return Act(page, c, row, o);
    if (c.buttonGate)
        Tick(page, c.buttonGate, true);
    bool took = false;
    ClickIntoDialog(page, c.button, [&](HWND dlg) {
        took = Act(dlg, c, row, o);
        PdTestClickControl(GetDlgItem(dlg, IDOK));
        PdTestPump();
        if (IsWindow(dlg) && IsWindowVisible(dlg)) {
            PdTestClickControl(GetDlgItem(dlg, IDCANCEL));
            PdTestPump();
        }
    });
    return took;
}

// Two rows chosen one after the other in one session of the sheet, each
// where its control lives; every question answered Yes; OK and the print.
PairSession ChoosePairAnywhere(const Control &a, int ra, const Control &b, int rb)
{
    PairSession p;
    PdMessageBoxReset();
    for (int i = 0; i < 8; i++)
        PdQueueMessageBoxAnswer(IDYES);
    prefsheet::Result r = prefsheet::OpenPrintingPreferences([&](HWND sheet) {
        Outcome ignored;
        p.o.shown = ActWhereItLives(sheet, a, ra, ignored);
        p.secondTaken = ActWhereItLives(sheet, b, rb, ignored);
        PdTestSheetPressButton(sheet, IDOK);
    });
    for (DWORD i = 0; i < PdGetMessageBoxCount(); i++) {
        PDMESSAGEBOXLOG box = {};
        if (PdGetMessageBox(i, &box) && box.pText)
            p.boxes.push_back((const char16_t *)box.pText);
    }
    PdMessageBoxReset();
    Printed(p.o, r);
    return p;
}

// The row a list shows in the sheet opened on the settings, in its page or
// in its dialog (-1: none, or its check box is clear), and that row's
// keyword (a list whose rows follow another setting may hold other rows
// then than when it was read).
int ShownRowAnywhere(const std::vector<BYTE> &devmode, const Control &c, std::string *keyword = nullptr)
{
    int shown = -1;
    if (keyword)
        keyword->clear();
    prefsheet::OpenPrintingPreferences(
        [&](HWND sheet) {
            HWND page = prefsheet::ShowPage(sheet, c.page.c_str());
            auto read = [&](HWND w) {
                HWND h = FindControl(w, c.id);
                HWND g = c.gate ? FindControl(w, c.gate) : nullptr;
                if (h && (!c.gate || (g && SendMessageW(g, BM_GETCHECK, 0, 0) == BST_CHECKED))) {
                    shown = (int)SendMessageW(h, CB_GETCURSEL, 0, 0);
                    if (keyword && shown >= 0)
                        *keyword = RowKeyword(h, shown);
                }
            };
            if (page && !c.button) {
                read(page);
            } else if (page) {
                if (c.buttonGate)
                    Tick(page, c.buttonGate, true);
                ClickIntoDialog(page, c.button, [&](HWND dlg) {
                    read(dlg);
                    PdTestClickControl(GetDlgItem(dlg, IDCANCEL));
                    PdTestPump();
                });
            }
            PdTestSheetPressButton(sheet, IDCANCEL);
        },
        &devmode);
    return shown;
}

// A rule's message rows as its actions name them: "Chg131" for change(131),
// "Cst30" for prohibit(30).
std::vector<std::string> RuleRows(const std::string &text)
{
    std::vector<std::string> rows;
    for (const auto &act : {std::make_pair("change(", "Chg"), std::make_pair("prohibit(", "Cst")})
        for (size_t at = text.find(act.first); at != std::string::npos; at = text.find(act.first, at + 1))
            rows.push_back(act.second + std::to_string(atoi(text.c_str() + at + strlen(act.first))));
    return rows;
}

// The change and refusal rows of a description's messages ("Chg131" its
// text up to a line break).
std::map<std::string, std::u16string> ReadRuleRowTexts(const std::string &path)
{
    std::map<std::string, std::u16string> out;
    std::ifstream f(path);
    for (std::string line; std::getline(f, line);) {
        if (line.size() < 4 || (line.compare(0, 3, "Chg") != 0 && line.compare(0, 3, "Cst") != 0))
            continue;
        const size_t eq = line.find(" = \""), end = line.rfind('"');
        if (eq == std::string::npos || end <= eq + 4)
            continue;
        std::string text = line.substr(eq + 4, end - eq - 4);
        text = text.substr(0, text.find('\\'));
        out[line.substr(0, 3) + std::to_string(atoi(line.c_str() + 3))] = std::u16string(text.begin(), text.end());
    }
    return out;
}

// A list the dialog pairs leave out: the exceptions' lists, and the lists
// of Paper Settings per Tray, which set the media of the tray the dialog's
// own list selects while the rules read the media of the tray the
// document feeds from; but the automatic tray's dialog is in, whose lists
// set the media Auto Select feeds from, which the rules read.
bool LeftOutOfDialogPairs(const Control &c, const std::string &keyword)
{
    if (c.button && c.dialog == u"Paper Settings - auto tray")
        return false;
    if (c.button && c.dialog == u"Paper Settings per Tray")
        return true;
    return FindException(c.page, c.id, keyword) != nullptr;
}

// The pairs of the rule file at rulesPath that have a list in a dialog, on
// the printer installed now; the message texts of the rules' rows from
// the description folder's messages.
void RunDialogPairs(const CmdWords &words, const std::map<std::string, DeviceWord> &devWords,
                    const std::string &rulesPath, const std::string &messagesPath)
{
    const std::map<std::string, std::u16string> rowTexts = ReadRuleRowTexts(messagesPath);
    const auto t0 = std::chrono::steady_clock::now();
    const bool verbose = getenv("PD_SWEEP_VERBOSE") != nullptr;
    std::vector<std::u16string> titles;
    std::vector<Control> dialogList;
    const std::vector<Control> controls = ReadPages(titles, nullptr, dialogList);
    ASSERT_FALSE(controls.empty());
    if (verbose)
        for (const Control &c : controls)
            if (c.combo) {
                std::string keys;
                for (const Row &r : c.rows)
                    keys += " " + (r.keyword.empty() ? "-" : r.keyword);
                printf("sweep: dialog pairs: list %s:%s\n", Describe(c, -1).c_str(), keys.c_str());
            }
    Outcome base;
    {
        prefsheet::Result r = prefsheet::OpenPrintingPreferences([](HWND sheet) { PdTestSheetPressButton(sheet, IDOK); });
        ASSERT_EQ(r.rc, IDOK);
        Printed(base, r);
    }
    size_t pairs = 0;
    std::set<std::string> rulesSeen;
    std::set<std::u16string> dialogsUsed;
    std::vector<std::string> failures;
    for (const PairRule &rule : ReadPairRules(rulesPath)) {
        const bool prohibit = rule.text.rfind("rule prohibit", 0) == 0;
        const std::vector<std::string> msgRows = RuleRows(rule.text);
        for (const std::string &cond : rule.condRows)
            for (const Control &a : controls) {
                const int ra = a.combo ? RowOf(a, cond) : -1;
                if (ra < 0 || LeftOutOfDialogPairs(a, cond))
                    continue;
                for (const Control &b : controls) {
                    if (!b.combo || (b.page == a.page && b.id == a.id && b.button == a.button) ||
                        (!a.button && !b.button))
                        continue;
                    const int target = RowOf(b, rule.target);
                    if (target < 0)
                        continue;
                    // The subject's row: the forbidden one, or for a rule
                    // that moves the list, a row other than the rule's own.
                    int rb = prohibit ? target : -1;
                    for (size_t i = 0; rb < 0 && i < b.rows.size(); i++)
                        if ((int)i != target)
                            rb = (int)i;
                    if (rb < 0 || LeftOutOfDialogPairs(b, b.rows[rb].keyword))
                        continue;
                    rulesSeen.insert(rule.text);
                    for (const Control *x : {&a, &b})
                        if (x->button)
                            dialogsUsed.insert(x->page + u"#" + x->dialog);
                    // A forbidden row is tried after the condition only: a
                    // prohibition holds against a choice, not against the
                    // setting already made.
                    for (bool condFirst : prohibit ? std::vector<bool>{true} : std::vector<bool>{true, false}) {
                        pairs++;
                        const PairSession ps = condFirst ? ChoosePairAnywhere(a, ra, b, rb) : ChoosePairAnywhere(b, rb, a, ra);
                        const std::string what = "dialog pair: " +
                                                 (condFirst ? Describe(a, ra) + " then " + Describe(b, rb)
                                                            : Describe(b, rb) + " then " + Describe(a, ra)) +
                                                 " (" + rule.text + ")";
                        std::vector<std::string> faults;
                        // The second row is refused when it is the forbidden
                        // one, or a row the rule would only move back: in its
                        // own dialog, as the choice is made.
                        if (!ps.o.shown || (!condFirst && !ps.secondTaken))
                            faults.push_back("a control did not take its row");
                        if (condFirst && ps.secondTaken)
                            faults.push_back("the list took the row the rule refuses: the rule did not act where the "
                                             "list lives");
                        if (!ps.o.ok || ps.o.job.empty()) {
                            faults.push_back("the sheet did not end with OK or nothing printed");
                        } else {
                            std::string shownKey;
                            const int shownB = ShownRowAnywhere(ps.o.devmode, b, &shownKey);
                            // The rule acted where its list lives.
                            if (prohibit && shownKey == rule.target)
                                faults.push_back("the forbidden row is kept: the rule did not act in its dialog");
                            if (!prohibit && shownKey != rule.target)
                                faults.push_back("the list shows " + (shownKey.empty() ? std::string("no row") : shownKey) +
                                                 ", not the rule's row: the rule did not act where the list lives");
                            // The rule's own reason, where the rule decides; a
                            // row the rule would move back may be refused
                            // first by another rule on the same list.
                            bool said = !prohibit && condFirst && !ps.boxes.empty();
                            for (const std::u16string &box : ps.boxes)
                                for (const std::string &row : msgRows)
                                    said = said || (rowTexts.count(row) && box.find(rowTexts.at(row)) != std::u16string::npos);
                            if (!said)
                                faults.push_back("no box gave the rule's reason (" + std::to_string(ps.boxes.size()) +
                                                 " boxes)");
                            // The sheet shows what prints.
                            for (const Control *x : {&a, &b}) {
                                std::string key;
                                const int shown = x == &b ? shownB : ShownRowAnywhere(ps.o.devmode, *x, &key);
                                if (x == &b)
                                    key = shownKey;
                                // A list that now holds other rows than when it
                                // was read is held to its row by keyword.
                                if (shown < 0 || shown >= (int)x->rows.size() || x->rows[shown].keyword != key)
                                    continue;
                                for (const std::string &f : Check(words, devWords, *x, shown, false, ps.o, base, &base).faults)
                                    faults.push_back("the sheet shows " + Describe(*x, shown) + ", but " + f);
                            }
                        }
                        if (verbose)
                            printf("sweep: %s: %s\n", what.c_str(),
                                   faults.empty() ? JoinLines(Added(ps.o.lines, base.lines)).c_str() : faults[0].c_str());
                        for (const std::string &f : faults)
                            failures.push_back(what + ": " + f);
                    }
                }
            }
    }
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    printf("sweep: dialog pairs: %zu rules with a list in a dialog, %zu paired choices, %zu dialogs, %.1f s\n",
           rulesSeen.size(), pairs, dialogsUsed.size(), secs);
    for (const std::u16string &d : dialogsUsed)
        printf("sweep: dialog pairs: dialog %s\n", Narrow(d).c_str());
    for (const std::string &f : failures)
        ADD_FAILURE() << f;
    EXPECT_GT(pairs, 0u);
}

// The rules of the sample (the automatic tray's media) and of one list in
// each dialog whose constraint rows name that dialog (Page Layout,
// Watermarks, Header / Footer Detail), tied to the lists of the pages:
// each acts in the dialog that holds its list, and the Page Layout
// dialog's own pages-per-sheet list is the one the rules read.
TEST_F(Sweep, EveryRuleOnADialogsListActsInThatDialog)
{
    const std::filesystem::path dir = modelvariant::Install(
        "sweep-dialog-rules",
        [](std::string &line, std::ostream &after) {
            if (line.rfind("Cst130 = ", 0) == 0)
                after << "Cst140 = \"Right to left cannot be used with 2 pages per sheet.\"\n"
                         "Cst141 = \"A circle cannot frame a watermark in a booklet.\"\n"
                         "Cst142 = \"The date on the front cover only cannot be used with 2-sided printing.\"\n";
            if (line.rfind("Chg133 = ", 0) == 0)
                after << "Chg143 = \"The border becomes a line for 6 pages per sheet.\"\n"
                         "Chg144 = \"Page numbers leave out the front cover of a booklet.\"\n";
        },
        "rule prohibit subject=NupStyle target=RightToLeft if Nup_op == 2up do prohibit(140)\n"
        "rule prohibit subject=WM_Box target=WM_Circle if DoubleSides == Booklet do prohibit(141)\n"
        "rule prohibit subject=HF_DatePagetoPrint target=DateFCoverOnly if DoubleSides == Duplex do prohibit(142)\n"
        "rule depend subject=BorderLine_op target=BorderLine_Line if Nup_op == 6up do change(143)\n"
        "rule depend subject=HF_PrintPage target=PageNotFCover if DoubleSides == Booklet do change(144)\n");
    ASSERT_FALSE(dir.empty());
    std::string err;
    ASSERT_TRUE(prefsheet::InitialiseSamplePrinter(&err)) << err;
    RunDialogPairs(words, devWords, (dir / "pduicore.zpds").string(), (dir / "messages.zpds").string());
}

}  // namespace
