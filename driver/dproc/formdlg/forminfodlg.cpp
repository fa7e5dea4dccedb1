// The Overlay Information dialog.
#include "formdlg/formdlgs.h"
#include "formdlg/formfiledlg.h"
#include "stores/formlist.h"
#include "sheet/formlists.h"
#include "devmode/oemdev.h"
#include "feature/featureset.h"
#include "constraints/constrcheck.h"
#include "model/helpers.h"
#include "pageframe/uihelpers.h"
#include "model/uimodel.h"
#include "model/uistart.h"
#include "pageframe/dispstr.h"
#include "pageframe/dlmanager.h"
#include "pageframe/hints.h"
#include "pageframe/pageskel.h"
#include "ui/dlgstate.h"
#include "pageframe/dlgopening.h"
#include "pdmodule.h"
#include "pdtext.h"
#include "res/pdresid.h"

#include <initializer_list>
#include <string.h>

namespace {

// Lets the user pick, import, delete or manage overlay forms and set how they are laid on the
// page, for forms kept as files on the computer or forms listed for a printer. The feature set's
// overlay type picks the template, and IsSoft then tells which entry type hangs behind the sheet's
// untyped form list. The list box holds pointers into that list, so it has to be refilled whenever
// entries are replaced. A selection first changes the sheet's current form; StoreSelection carries
// it into the OEMDEV record. Changes to the list are saved at once, which is why Cancel needs its
// own path after them.
enum { kSoftTemplate = 119, kDevTemplate = 195 };

// Describes a record field by offset and size, so that one table entry is enough to reach it
// inside OEMDEV. The field has to be a direct member for offsetof and sizeof to agree.
#define FIELD(f) .wOffset = (WORD)offsetof(OEMDEV, f), .cbField = (WORD)sizeof(((OEMDEV *)0)->f)

// Ties the two combos to their record fields and option lists. The empty last entry ends the
// table, so new controls go before it.
const PAGECTRL kCtrls[] = {
    {.nCtrlId = IDC_PAGES, .nKind = PAGECTL_COMBO, FIELD(nOverlay), .pszList = "Ovl_Pages", .nCapability = -1,
     .nItemHeight = 16, .pszClipLabel = WSTR("Ovl_Pages Combo")},
    {.nCtrlId = IDC_PLACEMENT, .nKind = PAGECTL_COMBO, FIELD(nFormLaying), .pszList = "Ovl_Placement", .nCapability = -1,
     .nItemHeight = 16, .pszClipLabel = WSTR("Ovl_Placement Combo")},
    {},
};

// Ends with 0. The Manage and Download Manager buttons are left out of this set, so a new control
// has to be added here if it is to be treated like the rest in a read-only sheet.
const LONG kReadOnly[] = {IDC_FORM_LIST_GROUP, IDC_OVERLAY_LIST, IDC_INFORMATION_LABEL, IDC_INFORMATION, IDC_LABEL_1437, IDC_LABEL_1438, IDC_FORM_LIST_DELETE, IDC_IMPORT, IDC_PRINT_SETTINGS_GROUP,
                          IDC_PAGES_LABEL, IDC_PAGES, IDC_PLACEMENT_LABEL, IDC_PLACEMENT, IDC_DEFAULT, 0};

// Pairs of control id and help topic, closed by a pair of zeros. A label shares the topic of the
// control it describes.
const DWORD kHelpIds[] = {IDC_FORM_LIST_GROUP, 4052, IDC_OVERLAY_LIST, 4052, IDC_PRINT_SETTINGS_GROUP, 4022, IDC_INFORMATION_LABEL, 4100, IDC_INFORMATION, 4100,
                          IDC_LABEL_1437, 4110, IDC_LABEL_1438, 4120, IDC_FORM_LIST_DELETE, 4070, IDC_IMPORT, 4060, IDC_PAGES_LABEL, 4030,
                          IDC_PAGES, 4030, IDC_PLACEMENT_LABEL, 4040, IDC_PLACEMENT, 4040, IDC_MANAGE_FORM_FILE, 4142, IDC_FORM_LIST_DOWNLOAD_MANAGER, 4144,
                          IDC_DEFAULT, 4130, IDC_SEPARATOR, (DWORD)-1, 0, 0};

void Init(HWND hDlg, PAGECTX *pCtx);
void Refresh(HWND hDlg, PAGECTX *pCtx);
BOOL Command(HWND hDlg, PAGECTX *pCtx, WPARAM wParam);
BOOL Ok(HWND hDlg, PAGECTX *pCtx);

// Both definitions use the same tables and handlers and differ in the template id alone; the
// handlers tell the kinds apart through IsSoft and pass over controls that a template lacks.
const PAGEDEF kSoftDialog = {
    .nTemplateId = kSoftTemplate, .nKind = PAGEKIND_DIALOG, .nTextTable = CTRLTEXT_OVERLAYINFO, .dwHelpContext = 4010,
    .pHelpIds = kHelpIds, .pReadOnlyIds = kReadOnly, .pCtrls = kCtrls, .pszClipName = WSTR("Overlay Information"),
    .pfnInit = Init, .pfnRefresh = Refresh, .pfnCommand = Command, .pfnOk = Ok,
};
const PAGEDEF kDevDialog = {
    .nTemplateId = kDevTemplate, .nKind = PAGEKIND_DIALOG, .nTextTable = CTRLTEXT_OVERLAYINFO, .dwHelpContext = 4010,
    .pHelpIds = kHelpIds, .pReadOnlyIds = kReadOnly, .pCtrls = kCtrls, .pszClipName = WSTR("Overlay Information"),
    .pfnInit = Init, .pfnRefresh = Refresh, .pfnCommand = Command, .pfnOk = Ok,
};

// What an open dialog keeps: whether the stored list changed while it was
// open (Cancel then answers 1 so the page refreshes).
struct InfoState {
    // Set by a confirmed import, a confirmed delete and an accepted Manage dialog. Command reads
    // it on Cancel to choose between the ordinary closing and OnCancelAfterChange.
    bool bFormsChanged = false;
};
// The dialog's, made on first use (hDlg is the dialog's window).
InfoState &StateOf(HWND hDlg)
{
    // The state is bound to the window, so handlers can call this at any point and get the same
    // object back; Init resets it for a new opening.
    InfoState *p = GetDlgState<InfoState>(hDlg);
    return p ? *p : *NewDlgState<InfoState>(hDlg);
}

bool SoftOverlay()
{
    // Without a feature set the answer is false, so the device template is used.
    const FEATURESET *fs = PdModule()->Model.pFeatureSet;
    return fs && fs->caps.bOverlay_DlgType;
}

bool IsSoft(HWND hDlg)
{
    // Judges the open dialog by its own controls: the Import button marks the form-file kind. The
    // casts of list entries below depend on this answer, so the device template must not gain a
    // control with that id.
    return GetDlgItem(hDlg, IDC_IMPORT) != NULL;
}

// The template follows the model (the controls are not there yet when the
// first messages come).
const PAGEDEF *DefOf(HWND)
{
    return SoftOverlay() ? &kSoftDialog : &kDevDialog;
}

LRESULT Send(HWND hDlg, int id, UINT m, WPARAM w = 0, LPARAM l = 0)
{
    // A missing control makes SendDlgItemMessageW return 0, which callers can't tell from a real 0
    // answer; LB_GETCOUNT then simply reads as an empty list.
    return SendDlgItemMessageW(hDlg, id, m, w, l);
}

void Enable(HWND hDlg, int id, BOOL on)
{
    // The two templates don't share every control, so a missing one is passed over.
    HWND h = GetDlgItem(hDlg, id);
    if (h)
        EnableVisibleWnd(h, on);
}

// The name and extension of a path.
const WCHAR *FileNamePart(const WCHAR *p)
{
    // Moves the start behind each separator it meets, so the last one wins: "C:\forms\a.frm" gives
    // "a.frm" and "C:a.frm" gives "a.frm" too. The result points into the given path and lives as
    // long as it does; a path ending in a separator gives an empty name.
    const WCHAR *n = p;
    for (const WCHAR *q = p; q && *q; q++)
        if (*q == '\\' || *q == '/' || *q == ':')
            n = q + 1;
    return n;
}

void Join(WCHAR *out, size_t cch, std::initializer_list<const WCHAR *> parts)
{
    // Appends the parts in turn and cuts the result to the buffer, keeping one place for the
    // terminator. With cch 4, "ab" and "cd" give "abc". Null parts add nothing, and a buffer of
    // size 0 is left untouched.
    size_t n = 0;
    if (!cch)
        return;
    for (const WCHAR *p : parts)
        for (; p && *p && n + 1 < cch; p++)
            out[n++] = *p;
    out[n] = 0;
}

// ---- the list --------------------------------------------------------------------------

void FillList(HWND hDlg, PAGECTX *pCtx)
{
    // The rows get pointers to the entries themselves, not copies, so this has to run again after
    // entries have been replaced.
    FillFormListBox(GetDlgItem(hDlg, IDC_OVERLAY_LIST), pCtx, IsSoft(hDlg));
}

int Count(HWND hDlg)
{
    LRESULT n = Send(hDlg, IDC_OVERLAY_LIST, LB_GETCOUNT);
    // LB_ERR is negative and counts as no rows, so loops over the list just end.
    return n < 0 ? 0 : (int)n;
}

void *ItemEntry(HWND hDlg, int i)
{
    // The entry belongs to the sheet's list. The type behind the pointer is FORMFILEITEM in the
    // soft dialog and PRNFORMITEM in the other one, and the caller has to cast to match.
    LRESULT d = Send(hDlg, IDC_OVERLAY_LIST, LB_GETITEMDATA, (WPARAM)i);
    return d == LB_ERR ? NULL : (void *)d;
}

// The list shows the sheet's current form; no selection when it is not
// in the list.
void SelectCurrent(HWND hDlg, PAGECTX *pCtx)
{
    SHEETWORK *w = GetPageWork(pCtx);
    int n = Count(hDlg), at = -1;
    // Compares pointers, not names, so it finds the form only if the list box was filled from the
    // same entries that pSelForm points into.
    for (int i = 0; w && i < n; i++)
        if (ItemEntry(hDlg, i) == w->pSelForm) {
            at = i;
            break;
        }
    // An index of -1 makes LB_SETCURSEL clear the selection.
    Send(hDlg, IDC_OVERLAY_LIST, LB_SETCURSEL, (WPARAM)at);
}

// ---- the information text ---------------------------------------------------------------

// A label of the information text: the description's row, else the built-in text.
void InfoLabel(const char *key, const WCHAR *builtin, WCHAR out[64])
{
    // The built-in text goes in first, so a missing table, an unknown key or a row with empty text
    // leaves a usable label.
    PdCopyText(out, 64, builtin);
    PDUIMODEL *pUi = PdModule()->pUi;
    const CTRLTEXTTABLE *rows = pUi ? pUi->pCtrlText[CTRLTEXT_OVERLAYINFO] : NULL;
    // The table ends at a row with neither a first control id nor a key; a row with just one of
    // the two is still a real row.
    for (const CTRLTEXTTABLE *r = rows; r && (r->nCtrlId[0] != 0 || r->szKey[0]); r++) {
        CHAR k[33];
        // The key is cut to 32 characters and terminated in a local copy before it is compared, so
        // a key that fills its field can be compared as well.
        PdCopyText(k, sizeof k, r->szKey, 32);
        if (PdNameEqualI(k, key) && r->szText[0]) {
            WCHAR t[CTRLTEXT_CCH];
            // Takes the row's text as raw bytes into a local array first, so the text copy below
            // works on an ordinary WCHAR buffer.
            memcpy(t, r->szText, sizeof t);
            PdCopyText(out, 64, t, CTRLTEXT_CCH);
            return;
        }
    }
}

struct InfoKey {
    const char *key;
    const WCHAR *text;
};
// The order matters: ShowInfo uses the position in this table as the index of its label, 0 for the
// overlay name up to 6 for the resolution. A new row needs the array sizes and the text in
// ShowInfo changed with it.
const InfoKey kInfoKeys[7] = {
    {"OvlInfo_FormName", WSTR("Overlay Name:")}, {"OvlInfo_FileName", WSTR("File Name:")},
    {"OvlInfo_Folder", WSTR("Folder:")},         {"OvlInfo_Paper", WSTR("Paper Size:")},
    {"OvlInfo_Orientation", WSTR("Orientation:")}, {"OvlInfo_Color", WSTR("Color:")},
    {"OvlInfo_Resolution", WSTR("Resolution:")},
};

// One tab stop after the widest label.
void SetInfoTabStop(HWND hDlg)
{
    HWND h = GetDlgItem(hDlg, IDC_INFORMATION);
    HDC hdc = h ? GetDC(h) : NULL;
    if (!hdc)
        return;
    // A fresh device context holds the system font, so the control's own font has to be selected
    // before anything is measured.
    HGDIOBJ old = SelectObject(hdc, (HFONT)SendMessageW(h, WM_GETFONT, 0, 0));
    LONG widest = 0;
    for (const InfoKey &k : kInfoKeys) {
        WCHAR label[64];
        // Measures the text that ShowInfo will really show, including a replacement from the
        // description, so a longer translation moves the tab stop along.
        InfoLabel(k.key, k.text, label);
        SIZE sz = {0, 0};
        if (GetTextExtentPoint32W(hdc, label, (int)PdTextLen(label, 64), &sz) && sz.cx > widest)
            widest = sz.cx;
    }
    // The field counts its stops in quarters of its own font's average
    // character width (not the system font's): the widest label, rounded
    // up, and a gap of one character.
    TEXTMETRICW tm = {};
    // Read while the control's font is still selected; after the next line the metrics would be
    // those of the system font.
    GetTextMetricsW(hdc, &tm);
    SelectObject(hdc, old);
    ReleaseDC(h, hdc);
    // Keeps the division below from dividing by 0 when the metrics could not be read.
    LONG base = tm.tmAveCharWidth > 0 ? tm.tmAveCharWidth : 1;
    // With a widest label of 90 pixels and an average width of 7, (360 + 6) / 7 gives 52 quarters,
    // and 4 more make 56, which is 98 pixels: the label rounded up to 91 plus one character of 7.
    int stop = (int)((widest * 4 + base - 1) / base + 4);
    SendMessageW(h, EM_SETTABSTOPS, 1, (LPARAM)&stop);
}

// The paper row of a size in 0.1 mm: the first row of that exact size
// other than the user-defined one, else the user-defined row.
void PaperName(LONG width, LONG height, WCHAR out[49])
{
    out[0] = 0;
    const FEATURESET *fs = PdModule()->Model.pFeatureSet;
    const PAPERSIZEITEM *rows = fs ? fs->pPaperSize : NULL;
    const PAPERSIZEITEM *user = NULL;
    // An empty keyword ends the rows. Width and length are compared as given and not swapped, so a
    // form of 2100 by 2970 doesn't match a row of 2970 by 2100.
    for (const PAPERSIZEITEM *r = rows; r && r->szKeyword[0]; r++) {
        // The user-defined row is set aside even if its present size happens to match, because a
        // named paper further down should win. The first such row is the one kept.
        if (r->nId == 256) {
            if (!user)
                user = r;
            continue;
        }
        if (r->nPaperWidth == width && r->nPaperLength == height) {
            PdCopyText(out, 49, r->szName, 48);
            return;
        }
    }
    // With neither a match nor a user-defined row the name stays empty.
    if (user)
        PdCopyText(out, 49, user->szName, 48);
}

void ShowInfo(HWND hDlg, PAGECTX *pCtx)
{
    SHEETWORK *w = GetPageWork(pCtx);
    // This cast holds for the soft dialog alone; the pointer isn't followed before IsSoft has been
    // checked.
    const FORMFILEITEM *it = w ? (const FORMFILEITEM *)w->pSelForm : NULL;
    if (!IsSoft(hDlg))
        return;
    if (!it) {
        // With no form selected the field is cleared, so the details of a previous form don't stay
        // on show.
        SetDlgItemTextW(hDlg, IDC_INFORMATION, WSTR(""));
        return;
    }
    BYTE h[FORMFILE_HEADER_BYTES];
    // A form whose file cannot be opened says so first: its details are
    // blank because nothing of it can be read (nor printed).
    WCHAR why[MSGTABLE_ROW_CCH] = {};
    // Reads the header from the file again instead of using the copy in the entry, so the text
    // reflects the file as it is now, including one that has been moved or deleted since.
    if (!ReadFormFileHeader(it->pszPath, h)) {
        // The zeroed header makes h[0] zero, and the tests of h[0] below then leave the form name,
        // paper and resolution blank.
        memset(h, 0, sizeof h);
        PDUIMODEL *pUi = PdModule()->pUi;
        if (LPCWSTR row = LockMessageRow(pUi, MSGTABLE_HINT, 490)) {
            PdCopyText(why, MSGTABLE_ROW_CCH, row, MSGTABLE_ROW_CCH);
            // A row obtained from LockMessageRow is copied out first and the table unlocked after
            // that; the row pointer must not be used past this point.
            UnlockMessageTable(pUi, MSGTABLE_HINT);
        }
    }
    WCHAR label[7][64];
    for (int i = 0; i < 7; i++)
        InfoLabel(kInfoKeys[i].key, kInfoKeys[i].text, label[i]);
    WCHAR form[65], folder[260], paper[49] = {}, res[16] = {};
    if (h[0])
        FormHeaderName(h, form);
    else
        form[0] = 0;
    const WCHAR *file = FileNamePart(it->pszPath);
    // The length of the path before the file name: for "C:\forms\a.frm" it is 9, so the folder is
    // first "C:\forms\" and loses its last backslash below.
    size_t cut = (size_t)(file - it->pszPath);
    PdCopyText(folder, 260, it->pszPath, cut < 260 ? cut : 259);
    size_t fl = PdTextLen(folder, 260);
    if (fl > 0 && folder[fl - 1] == '\\')
        folder[fl - 1] = 0;
    LONG width, height;
    WORD colour, orient, dpi;
    // The header is a plain byte array, so its numbers are copied out by offset: width and height
    // as 4 bytes each at 80 and 84, then colour, orientation and resolution as 2 bytes each from
    // 88. Copying avoids reading a LONG or WORD through a pointer that may not be aligned.
    memcpy(&width, h + 80, 4);
    memcpy(&height, h + 84, 4);
    memcpy(&colour, h + 88, 2);
    memcpy(&orient, h + 90, 2);
    memcpy(&dpi, h + 92, 2);
    if (h[0])
        PaperName(width, height, paper);
    // Values other than 1 and 2 show as blank; a zeroed header ends up here with 0 for both.
    const WCHAR *o = orient == 1 ? WSTR("Portrait") : orient == 2 ? WSTR("Landscape") : WSTR("");
    const WCHAR *c = colour == 1 ? WSTR("Grayscale") : colour == 2 ? WSTR("Color") : WSTR("");
    // The largest WORD gives "65535 dpi", 9 characters, which fits the 16 of the buffer.
    if (h[0])
        wsprintfW(res, WSTR("%u dpi"), (unsigned)dpi);
    const WCHAR *tab = WSTR("\t"), *nl = WSTR("\r\n");
    WCHAR text[1600];
    // The reason for an unreadable file comes first, with a blank line after it; when there is
    // none, the empty strings in those places add nothing. Join cuts the whole to the buffer.
    Join(text, 1600,
         {why, why[0] ? nl : WSTR(""), why[0] ? nl : WSTR(""), label[0], tab, form, nl, label[1], tab, file, nl,
          label[2], tab, folder, nl, nl, label[3], tab, paper, nl, label[4], tab, o, nl, label[5], tab, c, nl,
          label[6], tab, res});
    SetDlgItemTextW(hDlg, IDC_INFORMATION, text);
}

// ---- the stored choice ------------------------------------------------------------------

// The form the record names must still be a form file: otherwise the
// first form is chosen, or with an empty list the overlay is switched off.
// No form chosen (-1) stays so until the person picks one.
void CheckStoredForm(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    SHEETWORK *w = GetPageWork(pCtx);
    FORMFILELIST *list = w ? (FORMFILELIST *)w->pFormList : NULL;
    if (!pOem || !list)
        return;
    FORMFILEITEM *chosen = NULL;
    int i = 0;
    // The stored position counts entries from the head of the list, so -1 or a number past the end
    // leaves chosen null.
    for (FORMFILEITEM *it = list->pFirst; it; it = it->pNext, i++)
        if (i == pOem->nFormListPos)
            chosen = it;
    BYTE header[FORMFILE_HEADER_BYTES];
    // A stored form that can still be read is kept, and the record isn't touched.
    if (chosen && ReadFormFileHeader(chosen->pszPath, header))
        return;
    // A negative position with forms available means that nothing was chosen, which is a valid
    // state. With an empty list the code goes on and switches the overlay off.
    if (pOem->nFormListPos < 0 && list->pFirst)
        return;
    // The old values are kept to tell afterwards whether anything really changed, so opening the
    // dialog on a sound record doesn't mark the page as changed.
    BYTE wasOverlay = pOem->bOverlay;
    SHORT wasPos = pOem->nFormListPos;
    if (!list->pFirst) {
        pOem->bOverlay = 0;
        // Example: position 5 in a list of 3 forms becomes 0; with no forms at all it becomes -1
        // and bOverlay is cleared.
        pOem->nFormListPos = -1;
    } else if (pOem->nFormListPos != 0)
        pOem->nFormListPos = 0;
    // The form's file name follows the place it now has.
    MakeOvlFormName(list->pFirst ? list->pFirst->pszPath : NULL, pOem->szOvlFname_PS);
    if (wasOverlay != pOem->bOverlay || wasPos != pOem->nFormListPos)
        NotifyPageChanged(hDlg, DefOf(hDlg), pCtx);
}

// The record's form fields from the list's selection.
void StoreSelection(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!pOem)
        return;
    LRESULT sel = Send(hDlg, IDC_OVERLAY_LIST, LB_GETCURSEL);
    // This is the row in the list box. In the soft dialog the rows are the entries in list order;
    // in the other one unregistered entries have no row, so the number counts registered forms and
    // can be smaller than the place in the linked list.
    pOem->nFormListPos = (SHORT)(sel < 0 ? -1 : sel);
    if (IsSoft(hDlg)) {
        // The form's file name goes with its place (the job finds the form
        // by it when the list has changed since).
        const FORMFILEITEM *it = sel < 0 ? NULL : (const FORMFILEITEM *)ItemEntry(hDlg, (int)sel);
        MakeOvlFormName(it ? it->pszPath : NULL, pOem->szOvlFname_PS);
        return;
    }
    const PRNFORMITEM *it = sel < 0 ? NULL : (const PRNFORMITEM *)ItemEntry(hDlg, (int)sel);
    // The whole field is cleared first, so no tail of a longer old name remains in the record and
    // no selection leaves an empty name.
    memset(pOem->szOvlFname_PS, 0, sizeof pOem->szOvlFname_PS);
    if (it) {
        PdCopyText(pOem->szOvlFname_PS, sizeof pOem->szOvlFname_PS, it->szFname);
        pOem->dwOvlSrcType = it->nLocation;
    } else {
        // With no form selected the location goes back to the default record's; without that
        // record the old value stays.
        const OEMDEV *d = GetDefaultOEMDev(pCtx);
        if (d)
            pOem->dwOvlSrcType = d->dwOvlSrcType;
    }
}

// ---- steps --------------------------------------------------------------------------------

void Init(HWND hDlg, PAGECTX *pCtx)
{
    // Starts from a clean state, so a change flag can't carry over from before.
    StateOf(hDlg) = InfoState();
    if (IsSoft(hDlg)) {
        SetInfoTabStop(hDlg);
        // Comes before the list is filled and selected, so the rest of the opening works on a
        // record that names a usable form or none.
        CheckStoredForm(hDlg, pCtx);
    }
    FillList(hDlg, pCtx);
    SelectCurrent(hDlg, pCtx);
    if (!IsSoft(hDlg)) {
        WCHAR path[DLMANAGER_PATH_CCH];
        // The Download Manager button is greyed when no path to the program is found, instead of
        // failing on the click.
        if (!GetDLManagerPath(path))
            Enable(hDlg, IDC_FORM_LIST_DOWNLOAD_MANAGER, FALSE);
    }
    ShowInfo(hDlg, pCtx);
}

// The list's controls work only while it has forms.  The Form List frame
// stays enabled: Import and Manage lie inside it, and a disabled window
// takes the click meant for what lies under it, so an empty list would
// shut out the only way to add its first form.
void Refresh(HWND hDlg, PAGECTX *)
{
    // Goes by the rows in the list box, so the box must have its final contents before a refresh
    // is asked for.
    BOOL any = Count(hDlg) > 0;
    for (int id : {(int)IDC_OVERLAY_LIST, (int)IDC_FORM_LIST_DELETE, (int)IDC_PAGES_LABEL, (int)IDC_PAGES,
                   (int)IDC_PLACEMENT_LABEL, (int)IDC_PLACEMENT})
        Enable(hDlg, id, any);
}

void AfterListChange(HWND hDlg, PAGECTX *pCtx)
{
    // The change is announced before the controls are brought up to date. Callers finish their
    // work on the record and the list box first, since both steps go by them.
    NotifyPageChanged(hDlg, DefOf(hDlg), pCtx);
    RefreshPage(hDlg, DefOf(hDlg), pCtx);
    InvalidateRect(hDlg, NULL, FALSE);
}

void SaveList(HWND hDlg, PAGECTX *pCtx)
{
    SHEETWORK *w = GetPageWork(pCtx);
    if (!w || !w->pFormList)
        return;
    // pFormList is untyped in the sheet, so the save routine has to be chosen by the dialog's
    // kind.
    if (IsSoft(hDlg))
        SaveFormFileList((FORMFILELIST *)w->pFormList);
    else
        SavePrnFormList((PRNFORMLIST *)w->pFormList);
}

void OnImport(HWND hDlg, PAGECTX *pCtx)
{
    SHEETWORK *w = GetPageWork(pCtx);
    if (!w)
        return;
    FORMFILEREQUEST req;
    memset(&req, 0, sizeof req);
    WCHAR driver[260];
    const WCHAR *d = GetPrnDriverName(GetPagePrinter(pCtx));
    // Copied into a local buffer that lives until the request is done, with an empty string in
    // place of a null name.
    PdCopyText(driver, 260, d ? d : WSTR(""));
    req.bImport = 1;
    req.pszVendor = PdModule()->Model.szMakerName;
    req.pszPrinter = GetPagePrinterName(pCtx);
    req.pszDriver = driver;
    req.hwndOwner = hDlg;
    LRESULT sel = Send(hDlg, IDC_OVERLAY_LIST, LB_GETCURSEL);
    const FORMFILEITEM *cur = sel < 0 ? NULL : (const FORMFILEITEM *)ItemEntry(hDlg, (int)sel);
    // The open dialog starts at the selected form's file; with no selection the zeroed request
    // leaves the path and form name empty.
    if (cur) {
        PdCopyText(req.szPath, 260, cur->pszPath);
        // The request's field holds 63 characters and its terminator.
        WCHAR name[65];
        FormHeaderName(cur->Header, name);
        PdCopyText(req.szFormName, 64, name);
    }
    // From here on szPath holds the file that the user confirmed, no longer the one that was put
    // in above.
    if (GetFormFileName(&req)) {
        StateOf(hDlg).bFormsChanged = true;
        FORMFILELIST *list = (FORMFILELIST *)w->pFormList;
        int n = Count(hDlg), found = -1;
        for (int i = 0; i < n; i++) {
            const FORMFILEITEM *it = (const FORMFILEITEM *)ItemEntry(hDlg, i);
            // Compared without regard to case, so "C:\Forms\A.frm" and "c:\forms\a.frm" are one
            // form. A file already listed is selected instead of being added twice.
            if (it && lstrcmpiW(it->pszPath, req.szPath) == 0) {
                found = i;
                break;
            }
        }
        if (found >= 0) {
            Send(hDlg, IDC_OVERLAY_LIST, LB_SETCURSEL, (WPARAM)found);
            w->pSelForm = ItemEntry(hDlg, found);
            StoreSelection(hDlg, pCtx);
            ShowInfo(hDlg, pCtx);
        } else if (list && AddFormFileItem(req.szPath, list)) {
            FillList(hDlg, pCtx);
            // The new entry is taken to be the last row after the refill. If it couldn't be added,
            // this branch is skipped and the selection stays as it was.
            Send(hDlg, IDC_OVERLAY_LIST, LB_SETCURSEL, (WPARAM)(Count(hDlg) - 1));
            w->pSelForm = ItemEntry(hDlg, Count(hDlg) - 1);
            StoreSelection(hDlg, pCtx);
            ShowInfo(hDlg, pCtx);
        }
        if (list)
            SaveFormFileList(list);
    }
    AfterListChange(hDlg, pCtx);
}

void OnDelete(HWND hDlg, PAGECTX *pCtx)
{
    SHEETWORK *w = GetPageWork(pCtx);
    LRESULT sel = Send(hDlg, IDC_OVERLAY_LIST, LB_GETCURSEL);
    // The entry pointer is taken before the question is shown and is used for both the names and
    // the removal.
    void *entry = sel < 0 ? NULL : ItemEntry(hDlg, (int)sel);
    if (!w || !entry)
        return;
    WCHAR file[260] = {}, form[65] = {};
    if (IsSoft(hDlg)) {
        const FORMFILEITEM *it = (const FORMFILEITEM *)entry;
        PdCopyText(file, 260, FileNamePart(it->pszPath));
        FormHeaderName(it->Header, form);
    } else {
        const PRNFORMITEM *it = (const PRNFORMITEM *)entry;
        MultiByteToWideChar(CP_ACP, 0, it->szFname, -1, file, 41);
        MultiByteToWideChar(CP_ACP, 0, it->szFormName, -1, form, 64);
        // At most 41 and 64 characters are converted, and the terminators are set by hand because
        // a text that fills the limit may come without one.
        file[41] = 0;
        form[64] = 0;
    }
    if (MyMessageBoxStr(hDlg, 5, 6, 310, MB_YESNO | MB_ICONQUESTION, file, form) != IDYES)
        return;
    StateOf(hDlg).bFormsChanged = true;
    // The sheet must not keep a pointer to an entry that is about to leave the list.
    if (w->pSelForm == entry)
        w->pSelForm = NULL;
    BOOL removed = IsSoft(hDlg) ? RemoveFormFileItem((FORMFILELIST *)w->pFormList, (FORMFILEITEM *)entry)
                                : RemovePrnFormItem((PRNFORMLIST *)w->pFormList, (PRNFORMITEM *)entry);
    // The row goes only if the entry went, so the list box and the sheet's list stay in step.
    if (removed) {
        Send(hDlg, IDC_OVERLAY_LIST, LB_DELETESTRING, (WPARAM)sel);
        SaveList(hDlg, pCtx);
    }
    if (Count(hDlg) > 0) {
        Send(hDlg, IDC_OVERLAY_LIST, LB_SETCURSEL, 0);
        FocusDlgItem(hDlg, IDC_OVERLAY_LIST);
        // After a delete the first form becomes the current one, whichever row was deleted.
        w->pSelForm = ItemEntry(hDlg, 0);
        ShowInfo(hDlg, pCtx);
    } else {
        w->pSelForm = NULL;
        Send(hDlg, IDC_OVERLAY_LIST, LB_SETCURSEL, (WPARAM)-1);
        if (IsSoft(hDlg))
            SetDlgItemTextW(hDlg, IDC_INFORMATION, WSTR(""));
        // Focus moves to a button that stays usable with an empty list. Refresh disables Delete
        // next, and a disabled button holding the focus would leave the keyboard without a target.
        FocusDlgItem(hDlg, IsSoft(hDlg) ? IDC_IMPORT : IDC_MANAGE_FORM_FILE);
    }
    // Comes after the new selection is set, because it reads the list box to write position and
    // name into the record.
    StoreSelection(hDlg, pCtx);
    AfterListChange(hDlg, pCtx);
}

void OnManage(HWND hDlg, PAGECTX *pCtx)
{
    // Any answer other than 1 leaves the list box as it is.
    if (OpenManageOvlFormDlg(hDlg, pCtx) != 1)
        return;
    StateOf(hDlg).bFormsChanged = true;
    // The Manage dialog builds the sheet's list again on OK, so the pointers held by the old rows
    // are no longer good. They have to be replaced before anything reads an entry through them.
    FillList(hDlg, pCtx);
    SelectCurrent(hDlg, pCtx);
    // Sets the pages combo again from the record as it now stands.
    SetPageControl(hDlg, FindPageCtrl(DefOf(hDlg), IDC_PAGES), GetPageOEMDev(pCtx));
    SaveList(hDlg, pCtx);
    AfterListChange(hDlg, pCtx);
}

void OnDlManager(HWND hDlg)
{
    if (!StartDLManager())
        MyMessageBox(hDlg, 8, 410, 0, MB_ICONWARNING, 0, 0);
    InvalidateRect(hDlg, NULL, FALSE);
}

// Cancel after the stored list changed: the record goes back to what the
// dialog opened with, but its form follows the list as it is now, and the
// page is told to refresh.
void OnCancelAfterChange(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    const OEMDEV *pSaved = GetDialogOpeningRecord(hDlg);
    if (pOem && pSaved) {
        // Taken by value before the opening record is copied over it; a pointer would see the
        // values already overwritten.
        OEMDEV now = *pOem;
        memcpy(pOem, pSaved, sizeof *pOem);
        // Four things follow the list and are kept: the overlay switch, the position, the file
        // name and the location. The opening values could name a form that has been deleted. Pages
        // and placement go back to what they were.
        pOem->bOverlay = now.bOverlay;
        pOem->nFormListPos = now.nFormListPos;
        memcpy(pOem->szOvlFname_PS, now.szOvlFname_PS, sizeof now.szOvlFname_PS);
        pOem->dwOvlSrcType = now.dwOvlSrcType;
    }
    EndDialog(hDlg, 1);
}

BOOL Command(HWND hDlg, PAGECTX *pCtx, WPARAM wParam)
{
    int id = LOWORD(wParam);
    UINT code = HIWORD(wParam);
    // Handled before the test for BN_CLICKED, because list box notifications carry codes of their
    // own.
    if (id == IDC_OVERLAY_LIST) {
        if (code == LBN_SELCHANGE) {
            SHEETWORK *w = GetPageWork(pCtx);
            LRESULT sel = Send(hDlg, IDC_OVERLAY_LIST, LB_GETCURSEL);
            // Updates the sheet's current form only; the record gets the choice from
            // StoreSelection on OK or after a change to the list.
            if (w)
                w->pSelForm = sel < 0 ? NULL : ItemEntry(hDlg, (int)sel);
            ShowInfo(hDlg, pCtx);
        }
        return TRUE;
    }
    if (code != BN_CLICKED)
        return FALSE;
    switch (id) {
    case IDC_IMPORT:
        OnImport(hDlg, pCtx);
        return TRUE;
    case IDC_FORM_LIST_DELETE:
        OnDelete(hDlg, pCtx);
        return TRUE;
    case IDC_MANAGE_FORM_FILE:
        OnManage(hDlg, pCtx);
        return TRUE;
    case IDC_FORM_LIST_DOWNLOAD_MANAGER:
        OnDlManager(hDlg);
        return TRUE;
    case IDCANCEL:
        // Without a change to the list the click is left unhandled here, so the ordinary Cancel
        // takes place.
        if (!StateOf(hDlg).bFormsChanged)
            return FALSE;
        OnCancelAfterChange(hDlg, pCtx);
        return TRUE;
    default:
        return FALSE;
    }
}

// OK: the list's choice and both combos; a combo without a choice keeps
// the dialog open.
BOOL Ok(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!pOem)
        return TRUE;
    for (int id : {(int)IDC_PAGES, (int)IDC_PLACEMENT}) {
        HWND h = GetDlgItem(hDlg, id);
        if (!h)
            continue;
        LRESULT sel = SendMessageW(h, CB_GETCURSEL, 0, 0);
        LRESULT d = sel == CB_ERR ? CB_ERR : SendMessageW(h, CB_GETITEMDATA, (WPARAM)sel, 0);
        // Item data of 0 counts as no option, just like a combo without a selection. The focus
        // goes to the combo that needs a choice.
        if (d == CB_ERR || !d) {
            FocusDlgItem(hDlg, id);
            return FALSE;
        }
        // Keeps the low 8 bits of the option id: 0x0103 would be stored as 3.
        SetPageField(pOem, FindPageCtrl(DefOf(hDlg), id), ItemDataOptionId(d) & 0xFF);
    }
    StoreSelection(hDlg, pCtx);
    return TRUE;
}

} // namespace

void FormHeaderName(const BYTE *h, WCHAR out[65])
{
    // States the header's size along with the pointer, so h has to point to a full header and not
    // just to its name.
    FormHeaderNameOf(h, FORMFILE_HEADER_SIZE, out);
}

void OvlLocationName(LONG nLocation, WCHAR out[49])
{
    // A location that isn't in the table, or a missing table, gives an empty name instead of an
    // error.
    out[0] = 0;
    const FEATURESET *fs = PdModule()->Model.pFeatureSet;
    const OPTROW272 *r = fs ? fs->pOvlFormLocation : NULL;
    for (; r && r->szKeyword[0]; r++)
        if (r->nId == nLocation) {
            PdCopyText(out, 49, r->szName, 48);
            return;
        }
}

void FormEntryText(const void *pEntry, BOOL bSoft, WCHAR *out, size_t cch)
{
    if (!out || !cch)
        return;
    out[0] = 0;
    if (!pEntry)
        return;
    // pEntry is untyped, so bSoft has to match the list it came from; the wrong value would read
    // one struct as the other.
    if (bSoft) {
        const FORMFILEITEM *it = (const FORMFILEITEM *)pEntry;
        WCHAR form[65];
        FormHeaderName(it->Header, form);
        const WCHAR *file = FileNamePart(it->pszPath);
        // Gives "a.frm (Invoice)", or "a.frm" alone when the header has no form name. The device
        // form below has the location's name added at the end.
        if (form[0])
            Join(out, cch, {file, WSTR(" ("), form, WSTR(")")});
        else
            Join(out, cch, {file});
        return;
    }
    const PRNFORMITEM *it = (const PRNFORMITEM *)pEntry;
    WCHAR file[42] = {}, form[65] = {}, where[49];
    MultiByteToWideChar(CP_ACP, 0, it->szFname, -1, file, 41);
    MultiByteToWideChar(CP_ACP, 0, it->szFormName, -1, form, 64);
    file[41] = 0;
    form[64] = 0;
    OvlLocationName(it->nLocation, where);
    if (form[0])
        Join(out, cch, {file, WSTR(" ("), form, WSTR(") "), where});
    else
        Join(out, cch, {file, WSTR(" "), where});
}

void FillFormListBox(HWND hList, PAGECTX *pCtx, BOOL bSoft)
{
    SHEETWORK *w = GetPageWork(pCtx);
    if (!hList || !w)
        return;
    // Painting is held back during the refill, so the box doesn't flicker with each added row.
    // Both branches have to reach the switch back on at the end.
    SendMessageW(hList, WM_SETREDRAW, FALSE, 0);
    SendMessageW(hList, LB_RESETCONTENT, 0, 0);
    WCHAR text[400];
    if (bSoft) {
        FORMFILELIST *list = (FORMFILELIST *)w->pFormList;
        for (FORMFILEITEM *it = list ? list->pFirst : NULL; it; it = it->pNext) {
            FormEntryText(it, TRUE, text, 400);
            // The entry is attached at the index that the box returns, which also holds for a box
            // that sorts its rows.
            LRESULT at = SendMessageW(hList, LB_ADDSTRING, 0, (LPARAM)text);
            if (at >= 0)
                SendMessageW(hList, LB_SETITEMDATA, (WPARAM)at, (LPARAM)it);
        }
    } else {
        PRNFORMLIST *list = (PRNFORMLIST *)w->pFormList;
        for (PRNFORMITEM *it = list ? list->pFirst : NULL; it; it = it->pNext) {
            // Forms known only from the device stay out of this list until they are registered in
            // the Manage dialog.
            if (!it->bRegistered)
                continue;
            FormEntryText(it, FALSE, text, 400);
            LRESULT at = SendMessageW(hList, LB_ADDSTRING, 0, (LPARAM)text);
            if (at >= 0)
                SendMessageW(hList, LB_SETITEMDATA, (WPARAM)at, (LPARAM)it);
        }
    }
    SendMessageW(hList, WM_SETREDRAW, TRUE, 0);
    // Switching redraw on again doesn't paint what was missed, so the box is invalidated as a
    // whole.
    InvalidateRect(hList, NULL, TRUE);
}

INT_PTR CALLBACK OverlayInfoDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // The frame handles the message first, and its answer is kept and returned after the state has
    // been reset on WM_DESTROY.
    INT_PTR r = RunPageProc(DefOf(hDlg), hDlg, uMsg, wParam, lParam);
    if (uMsg == WM_DESTROY) {
        if (InfoState *p = GetDlgState<InfoState>(hDlg))
            *p = InfoState();
    }
    return r;
}

INT_PTR OpenOverlayInfoDlg(HWND hOwner, PAGECTX *pCtx)
{
    PDUIMODEL *pUi = PdModule() ? PdModule()->pUi : NULL;
    // The template is chosen by the same test as in DefOf; the two must agree, or the frame would
    // work with the definition of the other template.
    return MyPageDialogBox(pUi ? pUi->hDlgRes : NULL, hOwner, SoftOverlay() ? kSoftTemplate : kDevTemplate,
                       OverlayInfoDlgProc, pCtx);
}
