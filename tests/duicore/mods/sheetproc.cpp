// A stand-in for PDUIPROC behind the property sheets: the DEVMODE services
// in their simplest form (the template private record, copies and collation
// as the public fields), the page titles, and three page procedures over
// the real templates of PDDLGRES: Basics (100) edits the copies and the
// collation, Other (187) the e-mail notification, Setting (157) the
// printer's "DisplayConstMsg" switch.  Each page works on the sheet it is given
// through its page context, as the real pages do; the messages the pages
// see are logged for the test.
#include "pdbase.h"
#include "ui/pagectx.h"
#include "devmode/oemdev.h"
#include "devmode/devdmode.h"
#include "res/pdresid.h"

#include <commctrl.h>
#include <string.h>
#include <string>

namespace {

// Serves a property sheet with minimal DEVMODE services and three page procedures that edit the
// sheet's records in place. A page gets its context from lParam at WM_INITDIALOG; later messages
// fetch it from DWLP_USER, which no procedure here sets, so the caller must have done so. Clicks
// and typing go straight into the OEMDEV or DEVOPTION, which leaves Notify nothing to save on
// apply. Prc_MergeDMode brings the public copies into the private record, and
// Prc_UpdateCmnDModeArea carries copies and collation the other way.
std::string g_log;
// What the last page to open saw of its sheet: mode, permission, layout word.
LONG g_sheet[3] = {-1, -1, -1};

void NoteSheet(LPARAM lParam)
{
    const PAGECTX *ctx = (const PAGECTX *)lParam;
    const SHEETSTATE *s = ctx ? (const SHEETSTATE *)ctx->lParam : NULL;
    // Without a sheet the values of the previous page stay in g_sheet.
    if (!s)
        return;
    WORD layout = 0;
    // Reads the first two bytes of the sheet state as one little-endian word, whatever fields lie
    // there: bytes 00 01 give 0x100, which the tests expect of the printer sheet.
    memcpy(&layout, s, sizeof layout);
    g_sheet[0] = s->nSheetMode;
    g_sheet[1] = s->bEditable;
    g_sheet[2] = layout;
}

void Log(const char *what, HWND)
{
    if (!g_log.empty())
        g_log += ' ';
    g_log += what;
}

const PAGECTX *Ctx(HWND hDlg)
{
    return (const PAGECTX *)GetWindowLongPtrW(hDlg, DWLP_USER);
}

INT_PTR Notify(HWND hDlg, LPARAM lParam, const char *page)
{
    const NMHDR *nm = (const NMHDR *)lParam;
    // Other notifications, such as those of the page's own controls, fall to the default and count
    // as not handled.
    switch (nm->code) {
    case PSN_APPLY:
        Log((std::string(page) + ":apply").c_str(), hDlg);
        // The sheet takes its answer from DWLP_MSGRESULT; PSNRET_NOERROR lets OK go on to close
        // it.
        SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, PSNRET_NOERROR);
        return TRUE;
    case PSN_KILLACTIVE:
        // FALSE allows the page change. Nothing is logged, so leaving a page does not show in the
        // expected logs.
        SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, FALSE);
        return TRUE;
    case PSN_SETACTIVE:
        Log((std::string(page) + ":active").c_str(), hDlg);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

PDEXPORT WORD Prc_GetDriverVersion(void)
{
    return 0x0100;
}

PDEXPORT BOOL Prc_ResetDocDMode(DEVMODEW *pdm, OEMDEV *poem, LPVOID, LPCWSTR)
{
    // The template has to be built first, because the public copies are read from it on the next
    // line.
    BuildOEMDevTemplate(poem);
    pdm->dmCopies = (short)poem->nCopies;
    pdm->dmOrientation = DMORIENT_PORTRAIT;
    return TRUE;
}

PDEXPORT BOOL Prc_ResetDevDMode(DEVDMODE *pBlock, LPVOID, LPCWSTR)
{
    BuildDefaultDevDMode(pBlock, NULL);
    return TRUE;
}

PDEXPORT int Prc_MergeDMode(DEVMODEW *pdmOut, OEMDEV *poem, LPVOID, const DEVMODEW *pdmIn, LPCWSTR, const DEVOPTION *)
{
    // dmCopies counts only when its field bit is set, and it is signed: without the test for a
    // positive value, -1 would become 65535 in the WORD nCopies. Otherwise both records keep what
    // they had.
    if (pdmIn && (pdmIn->dmFields & DM_COPIES) && pdmIn->dmCopies > 0) {
        pdmOut->dmCopies = pdmIn->dmCopies;
        poem->nCopies = (WORD)pdmIn->dmCopies;
    }
    return 1;
}

PDEXPORT void Prc_NormalizeDMode(DEVMODEW *, OEMDEV *, LPVOID, LPCWSTR)
{
}

PDEXPORT int Prc_UpdateCmnDModeArea(DEVMODEW *pdm, OEMDEV *poem, DEVDMODE *, LPVOID, LPCWSTR)
{
    pdm->dmCopies = (short)poem->nCopies;
    // Any nonzero bCollate becomes DMCOLLATE_TRUE.
    pdm->dmCollate = poem->bCollate ? DMCOLLATE_TRUE : DMCOLLATE_FALSE;
    return 1;
}

// The titles of the description: the printer's Setting page has one too
// long for a tab.
PDEXPORT BOOL WINAPI SetDispStringSingle(HMODULE, LPCSTR pszSection, LPCSTR pszKey, LPWSTR pszOut)
{
    (void)pszSection;
    static const struct {
        const char *key;
        const char16_t *text;
    } kTitles[] = {
        {"Prop_Basic", u"Basics"},
        {"Prop_Layout", u"Layout"},
        {"Prop_Other", u"Other"},
        {"Prop_Settings", u"Settings of the printer and of its connection to the net"},
    };
    for (const auto &t : kTitles) {
        if (strcmp(t.key, pszKey) == 0) {
            // The extra character is the terminator. The longest title has 56 characters, so
            // pszOut needs room for 57.
            memcpy(pszOut, t.text, (std::char_traits<char16_t>::length(t.text) + 1) * sizeof(WCHAR));
            return TRUE;
        }
    }
    // An unknown key leaves pszOut unwritten, so the caller must look at the result.
    return FALSE;
}

PDEXPORT INT_PTR CALLBACK Prc_DocPaper1Proc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg) {
    case WM_INITDIALOG: {
        NoteSheet(lParam);
        // The context comes from lParam here, not through Ctx as in the later messages.
        OEMDEV *o = GetPageOEMDev((const PAGECTX *)lParam);
        Log(o ? "basics:init" : "basics:init-without-sheet", hDlg);
        if (o) {
            SetDlgItemInt(hDlg, IDC_COPIES, o->nCopies, FALSE);
            CheckDlgButton(hDlg, IDC_COLLATE, o->bCollate ? BST_CHECKED : BST_UNCHECKED);
        }
        return TRUE;
    }
    case WM_COMMAND: {
        OEMDEV *o = GetPageOEMDev(Ctx(hDlg));
        if (!o)
            return FALSE;
        if (LOWORD(wParam) == IDC_COPIES && HIWORD(wParam) == EN_CHANGE) {
            BOOL ok = FALSE;
            UINT n = GetDlgItemInt(hDlg, IDC_COPIES, &ok, FALSE);
            // An emptied field makes ok FALSE and keeps the last valid count: replacing 1 by 12
            // passes through an empty field and 1 before 12 is stored. The comparison with nCopies
            // also keeps the EN_CHANGE raised by SetDlgItemInt at opening from marking the sheet
            // as changed.
            if (ok && n >= 1 && n <= 999 && n != o->nCopies) {
                o->nCopies = (WORD)n;
                // The page's parent is the sheet, which enables its Apply button on this message.
                PropSheet_Changed(GetParent(hDlg), hDlg);
            }
            return TRUE;
        }
        if (LOWORD(wParam) == IDC_COLLATE && HIWORD(wParam) == BN_CLICKED) {
            // Reads the state the box now shows instead of flipping the stored flag, so the two
            // cannot drift apart.
            o->bCollate = IsDlgButtonChecked(hDlg, IDC_COLLATE) == BST_CHECKED;
            PropSheet_Changed(GetParent(hDlg), hDlg);
            return TRUE;
        }
        return FALSE;
    }
    case WM_NOTIFY:
        return Notify(hDlg, lParam, "basics");
    default:
        return FALSE;
    }
}

PDEXPORT INT_PTR CALLBACK Prc_DocOtherProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg) {
    case WM_INITDIALOG: {
        OEMDEV *o = GetPageOEMDev((const PAGECTX *)lParam);
        // This page does not call NoteSheet, so opening it leaves g_sheet as an earlier page set
        // it.
        Log("other:init", hDlg);
        if (o)
            CheckDlgButton(hDlg, IDC_EMAILNOTIFY, o->bEmailNotify ? BST_CHECKED : BST_UNCHECKED);
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDC_EMAILNOTIFY && HIWORD(wParam) == BN_CLICKED) {
            // The record is fetched anew for each click, and a click without one is still reported
            // as handled.
            OEMDEV *o = GetPageOEMDev(Ctx(hDlg));
            if (o)
                o->bEmailNotify = IsDlgButtonChecked(hDlg, IDC_EMAILNOTIFY) == BST_CHECKED;
            return TRUE;
        }
        return FALSE;
    case WM_NOTIFY:
        return Notify(hDlg, lParam, "other");
    default:
        return FALSE;
    }
}

PDEXPORT INT_PTR CALLBACK Prc_PrnSettingsProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg) {
    case WM_INITDIALOG: {
        NoteSheet(lParam);
        const PAGECTX *ctx = (const PAGECTX *)lParam;
        DEVOPTION *d = GetPageDevOption(ctx);
        // The permission changes only the log entry; the box is filled in the same way for a
        // read-only sheet.
        Log(IsDevSheetEditable(ctx) ? "settings:init" : "settings:init-read-only", hDlg);
        if (d)
            CheckDlgButton(hDlg, IDC_DISPLAY_CONSTRAINT_MESSAGE, d->nDisplayConstMsg ? BST_CHECKED : BST_UNCHECKED);
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDC_DISPLAY_CONSTRAINT_MESSAGE && HIWORD(wParam) == BN_CLICKED) {
            DEVOPTION *d = GetPageDevOption(Ctx(hDlg));
            // The comparison stores exactly 0 or 1.
            if (d)
                d->nDisplayConstMsg = IsDlgButtonChecked(hDlg, IDC_DISPLAY_CONSTRAINT_MESSAGE) == BST_CHECKED;
            return TRUE;
        }
        return FALSE;
    case WM_NOTIFY:
        return Notify(hDlg, lParam, "settings");
    default:
        return FALSE;
    }
}

PDEXPORT void SheetProcGetSheet(LONG *pOut)
{
    // pOut must have room for three LONGs; each is -1 until a page has noted its sheet.
    memcpy(pOut, g_sheet, sizeof g_sheet);
}

PDEXPORT const char *SheetProcGetLog(void)
{
    // Nothing here empties the log, so a second sheet's entries follow the first's for as long as
    // the module stays loaded.
    return g_log.c_str();
}
