// The Font Setting dialog.
#include "stampdlg/fontdlg.h"
#include "devmode/oemdev.h"
#include "iface/pdxlfont_iface.h"
#include "constraints/constrcheck.h"
#include "model/uimodel.h"
#include "pageframe/dispstr.h"
#include "pageframe/hints.h"
#include "pageframe/pageskel.h"
#include "ui/dlgstate.h"
#include "pdmodule.h"
#include "pdtext.h"

#include <new>
#include <string.h>
#include <vector>
#include "res/pdresid.h"

// Runs the dialog that pairs the computer's TrueType faces with the printer's resident fonts, and
// builds lists of unique font names. Opening it reads the resident fonts into one process-wide
// table, then fills an owner-drawn list with the faces; each list item carries its printer font as
// the table row plus one. Choosing a font in the combo box changes that item data alone, and OK
// rebuilds the record's substitution entries from the list, while the Default button writes to the
// record at once. The table has to be read before the list is filled, because the stored names are
// looked up in it.
FONTNAMELIST::~FONTNAMELIST()
{
    while (pFirst) {
        // The link is read before the delete, because the item that holds it is gone afterwards.
        FONTNAMEITEM *next = pFirst->pNext;
        delete pFirst;
        pFirst = next;
    }
}

// Walks the list by the address of each link instead of by item. When no equal name turns up, that
// address is the link that ends the list, so appending to an empty list needs no case of its own.
void AddFontNameItem(FONTNAMELIST *pList, LPCWSTR pszName, const LOGFONTW *plf)
{
    if (!pList || !pszName || !plf)
        return;
    WCHAR name[65];
    // Cutting comes before the search, so names are compared in the form in which they are stored:
    // two names that share their first 64 characters count as one, and the LOGFONTW of the first
    // stays.
    PdCopyText(name, 65, pszName);
    FONTNAMEITEM **at = &pList->pFirst;
    for (; *at; at = &(*at)->pNext)
        if (PdTextLen((*at)->szName, 65) == PdTextLen(name, 65) &&
            memcmp((*at)->szName, name, PdTextLen(name, 65) * sizeof(WCHAR)) == 0)
            return;
    // A failed allocation gives NULL here, so no exception travels out through the GDI enumeration
    // whose callbacks add the names.
    FONTNAMEITEM *item = new (std::nothrow) FONTNAMEITEM();
    if (!item)
        return;
    memcpy(item->szName, name, sizeof name);
    item->lf = *plf;
    item->pNext = NULL;
    *at = item;
}

namespace {

enum { kTemplate = 121, kMaxEntries = 27 };

// The printer's fonts; kept for the process, read again at each opening.
PRNFONTROW g_prnFonts[PRNFONT_ROWS];

PDUIMODEL *Ui()
{
    return PdModule() ? PdModule()->pUi : NULL;
}

// The download methods offered (IsOfferedFontDownloadRow): the
// description's rows but the automatic and the native TrueType ones, built
// for each dialog and kept on its window (its combo box points into them).
struct DownloadRowsOf {
    std::vector<BYTE> rows;
};

// Copies the offered rows into a buffer that belongs to the dialog and returns it, with the size
// of one row in *pcb. NULL with *pcb at 0 means that there is nothing to list.
const BYTE *DownloadRows(HWND hDlg, const PAGECTX *, DWORD *pcb)
{
    *pcb = 0;
    DownloadRowsOf *st = GetDlgState<DownloadRowsOf>(hDlg);
    if (!st)
        st = NewDlgState<DownloadRowsOf>(hDlg);
    if (!st)
        return NULL;
    std::vector<BYTE> &download = st->rows;
    // Clearing keeps the vector's capacity, so filling it again with the same rows does not move
    // the block that the combo box's item data points into.
    download.clear();
    DWORD cb = 0;
    const BYTE *rows = FindIndexedOptList(Ui(), "FontDownload", &cb);
    if (!rows)
        return NULL;
    // k counts every row of the description, including those left out, because the test is given
    // the row's place in the full list.
    int k = 0;
    for (const BYTE *p = rows; p[offsetof(OPTIONITEM, szKeyword)]; p += cb, k++)
        if (IsOfferedFontDownloadRow(p, k))
            download.insert(download.end(), p, p + cb);
    if (download.empty())
        return NULL;
    // A row of zeros has an empty keyword, which is what ends a row list, as in the loop above.
    // Three offered rows of 40 bytes would give a buffer of 160 bytes, the last 40 of them zero.
    download.insert(download.end(), cb, 0);
    *pcb = cb;
    return download.data();
}

// Gives the place and width of an OEMDEV field, so that code working from the control table can
// reach the field without naming it.
#define FIELD(f) .wOffset = (WORD)offsetof(OEMDEV, f), .cbField = (WORD)sizeof(((OEMDEV *)0)->f)

// The download combo box takes its rows from a function because it offers only part of the
// description's list. The empty entry ends the table.
const PAGECTRL kCtrls[] = {
    {.nCtrlId = IDC_FONTDOWNLOAD, .nKind = PAGECTL_COMBO, FIELD(nFontDownLoad), .pfnRows = DownloadRows, .nCapability = -1,
     .nItemHeight = 16, .pszClipLabel = WSTR("FontDownload Combo")},
    // Checked: TrueType faces are printed with the printer's fonts (0).
    {.nCtrlId = IDC_SUBSTPRINTERFONT, .nKind = PAGECTL_CHECK, FIELD(nTTFont), .nCapability = -1, .bInverse = TRUE},
    {.nCtrlId = IDC_FONTDOWNLOAD_LABEL, .nKind = PAGECTL_LABEL, .nCapability = -1},
    {.nCtrlId = IDC_TTFONT_TITLE, .nKind = PAGECTL_LABEL, .nCapability = -1},
    {.nCtrlId = IDC_PRNFONT_TITLE, .nKind = PAGECTL_LABEL, .nCapability = -1},
    {},
};

// Ends at 0. The face list itself is not among these controls, although the edit and the combo box
// that belong to it are.
const LONG kReadOnly[] = {IDC_FONTDOWNLOAD_LABEL, IDC_FONTDOWNLOAD, IDC_SUBSTPRINTERFONT, IDC_SUBSTTABLE_GROUP, IDC_TTFONT_TITLE, IDC_PRNFONT_TITLE, IDC_FONTEDIT_GROUP,
                          IDC_TTFACE_LABEL, IDC_TTFACE, IDC_PRNFONT_LABEL, IDC_PRNFONT, IDC_DEFAULT, 0};
// Pairs of control id and help context; (DWORD)-1 marks a control without help, and the pair 0, 0
// ends the array.
const DWORD kHelpIds[] = {IDC_FONTDOWNLOAD_LABEL, 6400, IDC_FONTDOWNLOAD, 6400, IDC_SUBSTPRINTERFONT, 6410, IDC_SUBSTTABLE_GROUP, 6420, IDC_TTFONT_TITLE, 6430,
                          IDC_PRNFONT_TITLE, 6440, IDC_TTFONT_LIST, 6450, IDC_FONTEDIT_GROUP, 6460, IDC_TTFACE_LABEL, 6460, IDC_TTFACE, 6460,
                          IDC_PRNFONT_LABEL, 6460, IDC_PRNFONT, 6460, IDC_DEFAULT, 9510, IDC_SEPARATOR, (DWORD)-1, 0, 0};

void Init(HWND hDlg, PAGECTX *pCtx);
void Refresh(HWND hDlg, PAGECTX *pCtx);
BOOL Command(HWND hDlg, PAGECTX *pCtx, WPARAM wParam);
BOOL DrawItem(HWND hDlg, PAGECTX *pCtx, const DRAWITEMSTRUCT *pdis);
BOOL Ok(HWND hDlg, PAGECTX *pCtx);

const PAGEDEF kDialog = {
    .nTemplateId = kTemplate, .nKind = PAGEKIND_DIALOG, .nTextTable = CTRLTEXT_FONTSETTING, .dwHelpContext = 6350,
    .pHelpIds = kHelpIds, .pReadOnlyIds = kReadOnly, .pCtrls = kCtrls, .pszClipName = WSTR("Font Setting"),
    .pfnInit = Init, .pfnRefresh = Refresh, .pfnCommand = Command, .pfnDrawItem = DrawItem, .pfnOk = Ok,
};

LRESULT Send(HWND hDlg, int id, UINT m, WPARAM w = 0, LPARAM l = 0)
{
    return SendDlgItemMessageW(hDlg, id, m, w, l);
}

// The "<Not use>" text: the description's row when it has one.
void NotUseText(WCHAR *out, size_t cch)
{
    // The built-in text goes in first, so it stands when there is no model, no such key, or a row
    // whose text is empty.
    PdCopyText(out, cch, WSTR("<Not use>"));
    PDUIMODEL *pUi = Ui();
    for (const CTRLTEXTTABLE *t = pUi ? pUi->pCtrlText[CTRLTEXT_FONTSETTING] : NULL;
         t && (t->nCtrlId[0] || t->szKey[0]); t++) {
        CHAR key[33];
        // The stored key is read only up to the size of its array and copied to a terminated
        // buffer, which strcmp needs.
        PdCopyText(key, sizeof key, t->szKey, sizeof t->szKey);
        if (strcmp(key, "PrinterFontNotUse") == 0 && t->szText[0]) {
            PdCopyText(out, cch, t->szText, CTRLTEXT_CCH);
            return;
        }
    }
}

// The resident fonts from the font module beside this one; the table keeps
// what it held when the module or one of its functions is missing.
void ReadPrinterFonts()
{
    PdSiblingCall<PdxlfontApi> font(PdModuleHandle());
    if (!font || font->missing || !font->InitXLFontData(0))
        return;
    // Cleared only once the module has started, so that a failed start leaves the earlier table in
    // place. The zeros also mark the end: loops over the table stop at the first empty name.
    memset(g_prnFonts, 0, sizeof g_prnFonts);
    WORD n = font->GetXLFontCount();
    // The table has room for 50 fonts; of 60 reported fonts the first 50 are read.
    if (n > PRNFONT_ROWS)
        n = PRNFONT_ROWS;
    for (WORD i = 0; i < n; i++) {
        WORD family = 0;
        WCHAR name[33] = {};
        if (!font->GetXLFontData(i, &family, name, 64, NULL))
            continue;
        PdCopyText(g_prnFonts[i].szName, 32, name, 32);
        g_prnFonts[i].byFamily = (BYTE)(family & 0xFF);
    }
    // Balances InitXLFontData; the early return above is taken only when that call was not made or
    // did not succeed.
    font->TermXLFontData();
}

// Converts to the system's ANSI code page. A text that does not fit gives an empty string, not a
// cut one, because the conversion then returns 0. In a double-byte code page a face of 32
// characters needs at most 64 bytes and a terminator, which fits the 70-byte buffers of the
// callers.
void ToAnsi(LPCWSTR w, CHAR *out, int cb)
{
    memset(out, 0, (size_t)cb);
    if (WideCharToMultiByte(CP_ACP, 0, w, -1, out, cb - 1, NULL, NULL) <= 0)
        out[0] = 0;
    out[cb - 1] = 0;
}

// A stored name field of 32 bytes as a terminated string.
void StoredName(const CHAR field[32], CHAR out[33])
{
    // A name may fill all 32 bytes with no terminator, hence the 33rd byte of the result.
    PdCopyText(out, 33, field, 32);
}

// The number of valid entries of the record; a count above the table's
// size is taken as the table's size.
UINT EntryCount(const OEMDEV *pOem)
{
    return pOem->SubFontEntryNum < (UINT)kMaxEntries ? (UINT)pOem->SubFontEntryNum : (UINT)kMaxEntries;
}

// The table row of a printer font stored in the record; -1 when none.
int RowOfStoredName(const CHAR field[32])
{
    CHAR want[33];
    StoredName(field, want);
    for (int r = 0; r < PRNFONT_ROWS && g_prnFonts[r].szName[0]; r++) {
        CHAR a[70];
        // The record holds ANSI names and the table wide ones, so each row is converted before the
        // comparison, which is exact in case.
        ToAnsi(g_prnFonts[r].szName, a, sizeof a);
        if (strcmp(a, want) == 0)
            return r;
    }
    return -1;
}

// GDI callback behind FillList. It passes over device fonts and faces that are not TrueType, and
// by first character also the '@' faces, which are the rotated variants for vertical text. It
// returns 1 for skipped faces too, since 0 would stop the enumeration.
int CALLBACK FaceFound(const LOGFONTW *plf, const TEXTMETRICW *, DWORD type, LPARAM lParam)
{
    WCHAR c = plf->lfFaceName[0];
    if (!(type & TRUETYPE_FONTTYPE) || (type & DEVICE_FONTTYPE) || c == '@' || c == '&' || c == '$')
        return 1;
    const ENUMLOGFONTW *e = (const ENUMLOGFONTW *)plf;
    WCHAR full[LF_FULLFACESIZE + 1];
    // The full name decides whether a font is a duplicate, whereas FillList shows and matches the
    // shorter lfFaceName of the LOGFONTW.
    PdCopyText(full, LF_FULLFACESIZE + 1, e->elfFullName, LF_FULLFACESIZE);
    AddFontNameItem((FONTNAMELIST *)lParam, full, plf);
    return 1;
}

// The list's item data: the printer font's table row plus one, 0 for none.
LONG_PTR ItemFont(HWND hDlg, int i)
{
    // Values out of range count as no font, so a result other than 0 lies between 1 and 50 and,
    // less one, can index the font table directly.
    LRESULT d = Send(hDlg, IDC_TTFONT_LIST, LB_GETITEMDATA, (WPARAM)i);
    return d == LB_ERR || d < 0 || d > PRNFONT_ROWS ? 0 : d;
}

// Rebuilds the list from the installed faces and finds each face's printer font in the record. The
// reset drops the selection, so callers have to set it again; without a record every face starts
// with no font.
void FillList(HWND hDlg, const OEMDEV *pOem)
{
    HWND hList = GetDlgItem(hDlg, IDC_TTFONT_LIST);
    SendMessageW(hList, WM_SETREDRAW, FALSE, 0);
    SendMessageW(hList, LB_RESETCONTENT, 0, 0);
    FONTNAMELIST fonts;
    HDC dc = GetDC(hDlg);
    if (dc) {
        EnumFontFamiliesW(dc, NULL, (FONTENUMPROCW)FaceFound, (LPARAM)&fonts);
        ReleaseDC(hDlg, dc);
    }
    UINT entries = pOem ? EntryCount(pOem) : 0;
    for (const FONTNAMEITEM *it = fonts.pFirst; it; it = it->pNext) {
        WCHAR face[LF_FACESIZE + 1];
        PdCopyText(face, LF_FACESIZE + 1, it->lf.lfFaceName, LF_FACESIZE);
        // The item data goes to the index this call returns, because a sorted list need not put
        // the new string last. Negative results are LB_ERR and LB_ERRSPACE.
        LRESULT at = SendMessageW(hList, LB_ADDSTRING, 0, (LPARAM)face);
        if (at < 0)
            continue;
        LONG_PTR data = 0;
        CHAR a[70];
        ToAnsi(face, a, sizeof a);
        // The first entry for a face wins. If its printer font is found in row 4 the item gets 5;
        // if the table does not hold that font the item gets 0.
        for (UINT e = 0; e < entries; e++) {
            CHAR stored[33];
            StoredName(pOem->SubTTFontName[e], stored);
            if (strcmp(stored, a) != 0)
                continue;
            int r = RowOfStoredName(pOem->SubPrnFontName[e]);
            data = r >= 0 ? r + 1 : 0;
            break;
        }
        SendMessageW(hList, LB_SETITEMDATA, (WPARAM)at, data);
    }
    SendMessageW(hList, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(hList, NULL, TRUE);
}

// The selected face in the edit, its printer font in the combo.
void ShowSelection(HWND hDlg)
{
    int sel = (int)Send(hDlg, IDC_TTFONT_LIST, LB_GETCURSEL);
    WCHAR face[LF_FACESIZE + 1] = {};
    // A text of 32 characters and its terminator just fill the 33-character buffer; a longer one
    // is not fetched and the edit stays empty.
    if (sel >= 0 && Send(hDlg, IDC_TTFONT_LIST, LB_GETTEXTLEN, (WPARAM)sel) <= LF_FACESIZE)
        Send(hDlg, IDC_TTFONT_LIST, LB_GETTEXT, (WPARAM)sel, (LPARAM)face);
    SetDlgItemTextW(hDlg, IDC_TTFACE, face);
    LONG_PTR f = sel >= 0 ? ItemFont(hDlg, sel) : 0;
    // Index 0 is the "<Not use>" entry, so a face without a font selects it with no search. A font
    // that the combo box does not hold gives CB_ERR, which becomes -1 and clears the selection.
    LRESULT at = 0;
    if (f)
        at = Send(hDlg, IDC_PRNFONT, CB_FINDSTRINGEXACT, 0, (LPARAM)g_prnFonts[f - 1].szName);
    Send(hDlg, IDC_PRNFONT, CB_SETCURSEL, (WPARAM)(at == CB_ERR ? -1 : at));
}

void Init(HWND hDlg, PAGECTX *)
{
    // Has to come first: FillList looks up stored names in this table, and the combo box is filled
    // from it.
    ReadPrinterFonts();
    OEMDEV *pOem = GetPageOEMDev(GetStoredPageCtx(hDlg));
    FillList(hDlg, pOem);
    Send(hDlg, IDC_PRNFONT, CB_RESETCONTENT);
    for (int r = 0; r < PRNFONT_ROWS && g_prnFonts[r].szName[0]; r++) {
        LRESULT at = Send(hDlg, IDC_PRNFONT, CB_ADDSTRING, 0, (LPARAM)g_prnFonts[r].szName);
        // The combo box stores the plain row number, unlike the face list, which stores the row
        // plus one.
        if (at >= 0)
            Send(hDlg, IDC_PRNFONT, CB_SETITEMDATA, (WPARAM)at, r);
    }
    WCHAR notUse[CTRLTEXT_CCH + 1];
    NotUseText(notUse, CTRLTEXT_CCH + 1);
    // Inserted after the fonts at a fixed place, since CB_INSERTSTRING does not sort.
    // ShowSelection and Command both rely on this entry being index 0.
    Send(hDlg, IDC_PRNFONT, CB_INSERTSTRING, 0, (LPARAM)notUse);
    Send(hDlg, IDC_PRNFONT, CB_SETITEMDATA, 0, (LPARAM)-1);
    // Setting the selection by message sends no LBN_SELCHANGE, so ShowSelection is called directly
    // below.
    Send(hDlg, IDC_TTFONT_LIST, LB_SETCURSEL, 0);
    CheckDlgButton(hDlg, IDC_SUBSTPRINTERFONT, pOem && pOem->nTTFont == 0 ? BST_CHECKED : BST_UNCHECKED);
    ShowSelection(hDlg);
}

// At most 27 faces take a printer font: at 27 only a face that has one may
// change it.
void Refresh(HWND hDlg, PAGECTX *)
{
    int n = (int)Send(hDlg, IDC_TTFONT_LIST, LB_GETCOUNT), used = 0;
    for (int i = 0; i < n; i++)
        used += ItemFont(hDlg, i) != 0;
    int sel = (int)Send(hDlg, IDC_TTFONT_LIST, LB_GETCURSEL);
    // With 26 faces in use the combo box is open to any face. With 27 it is open only if the
    // selected face is one of them, and setting that face to "<Not use>" opens it again for the
    // others.
    BOOL on = used < kMaxEntries || (sel >= 0 && ItemFont(hDlg, sel) != 0);
    EnableWindow(GetDlgItem(hDlg, IDC_PRNFONT), on);
}

void Recheck(HWND hDlg, PAGECTX *pCtx)
{
    DispHintControl(hDlg, pCtx, kTemplate);
    RefreshPage(hDlg, &kDialog, pCtx);
}

BOOL Command(HWND hDlg, PAGECTX *pCtx, WPARAM wParam)
{
    int id = LOWORD(wParam);
    UINT code = HIWORD(wParam);
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (id == IDC_TTFONT_LIST && code == LBN_SELCHANGE) {
        ShowSelection(hDlg);
        RefreshPage(hDlg, &kDialog, pCtx);
        return TRUE;
    }
    if (id == IDC_PRNFONT && code == CBN_SELENDOK) {
        int sel = (int)Send(hDlg, IDC_TTFONT_LIST, LB_GETCURSEL);
        LRESULT at = Send(hDlg, IDC_PRNFONT, CB_GETCURSEL);
        if (sel < 0 || at == CB_ERR)
            return TRUE;
        LONG_PTR data = 0;
        // Index 0 clears the face's font. For the others the row is stored plus one, so that row 0
        // becomes 1 and stays distinct from none.
        if (at > 0) {
            LRESULT r = Send(hDlg, IDC_PRNFONT, CB_GETITEMDATA, (WPARAM)at);
            data = r >= 0 && r < PRNFONT_ROWS ? r + 1 : 0;
        }
        // Only the list remembers the choice at this point; Ok writes it to the record. The
        // refresh that follows counts the faces in use again, as this choice may reach or leave
        // the limit.
        Send(hDlg, IDC_TTFONT_LIST, LB_SETITEMDATA, (WPARAM)sel, data);
        InvalidateRect(GetDlgItem(hDlg, IDC_TTFONT_LIST), NULL, TRUE);
        RefreshPage(hDlg, &kDialog, pCtx);
        return TRUE;
    }
    if (id == IDC_DEFAULT && code == BN_CLICKED && pOem) {
        FocusDlgItem(hDlg, IDC_DEFAULT);
        OEMDEV *pDef = GetDefaultOEMDev(pCtx);
        if (!pDef)
            return TRUE;
        pOem->nTTFont = pDef->nTTFont;
        pOem->nFontDownLoad = pDef->nFontDownLoad;
        // Only the counted entries are copied. Older names beyond n stay in the arrays, but the
        // new count hides them.
        UINT n = EntryCount(pDef);
        memcpy(pOem->SubTTFontName, pDef->SubTTFontName, n * sizeof pOem->SubTTFontName[0]);
        memcpy(pOem->SubPrnFontName, pDef->SubPrnFontName, n * sizeof pOem->SubPrnFontName[0]);
        pOem->SubFontEntryNum = (WORD)n;
        // Saved here because FillList empties the list and loses the selection.
        int sel = (int)Send(hDlg, IDC_TTFONT_LIST, LB_GETCURSEL);
        FillList(hDlg, pOem);
        if (sel < 0 || sel >= (int)Send(hDlg, IDC_TTFONT_LIST, LB_GETCOUNT))
            sel = 0;
        Send(hDlg, IDC_TTFONT_LIST, LB_SETCURSEL, (WPARAM)sel);
        // Runs before the controls below are loaded from the record, so that they show whatever
        // the check leaves there.
        CheckPageConstraints(hDlg, 0);
        SetPageControl(hDlg, FindPageCtrl(&kDialog, IDC_FONTDOWNLOAD), pOem);
        CheckDlgButton(hDlg, IDC_SUBSTPRINTERFONT, pOem->nTTFont == 0 ? BST_CHECKED : BST_UNCHECKED);
        ShowSelection(hDlg);
        Recheck(hDlg, pCtx);
        return TRUE;
    }
    return FALSE;
}

BOOL DrawItem(HWND hDlg, PAGECTX *, const DRAWITEMSTRUCT *pdis)
{
    if (pdis->CtlID != (UINT)IDC_TTFONT_LIST)
        return FALSE;
    // An empty list box asks for drawing with item -1; there is only the focus to show and no text
    // to fetch.
    if (pdis->itemID == (UINT)-1) {
        if (pdis->itemAction & ODA_FOCUS)
            DrawFocusRect(pdis->hDC, &pdis->rcItem);
        return TRUE;
    }
    BOOL sel = (pdis->itemState & ODS_SELECTED) != 0;
    BOOL off = (pdis->itemState & ODS_DISABLED) != 0;
    // DrawFocusRect inverts pixels, so the same call draws the rectangle when focus comes and
    // removes it when focus goes. The item must not be repainted in between.
    if (pdis->itemAction == ODA_FOCUS) {
        DrawFocusRect(pdis->hDC, &pdis->rcItem);
        return TRUE;
    }
    FillRect(pdis->hDC, &pdis->rcItem, GetSysColorBrush(sel ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    SetBkMode(pdis->hDC, TRANSPARENT);
    SetTextColor(pdis->hDC, GetSysColor(sel ? COLOR_HIGHLIGHTTEXT : (off ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT)));
    // The low word is the horizontal base unit, and a quarter of it is one dialog unit: a base of
    // 8 pixels gives a margin of 2.
    int quarter = LOWORD(GetDialogBaseUnits()) / 4;
    WCHAR face[LF_FACESIZE + 1] = {};
    if (SendMessageW(pdis->hwndItem, LB_GETTEXTLEN, pdis->itemID, 0) <= LF_FACESIZE)
        SendMessageW(pdis->hwndItem, LB_GETTEXT, pdis->itemID, (LPARAM)face);
    RECT rc = pdis->rcItem;
    // The printer font's column starts where its title does.
    RECT title = {};
    HWND hTitle = GetDlgItem(hDlg, IDC_PRNFONT_TITLE);
    if (hTitle)
        GetWindowRect(hTitle, &title);
    POINT pt = {title.left, title.top};
    // The title's position comes in screen coordinates, while the item rectangle is in those of
    // the list. Without a title the column starts in the middle of the item.
    ScreenToClient(pdis->hwndItem, &pt);
    int column = hTitle ? pt.x : (rc.left + rc.right) / 2;
    RECT left = rc;
    left.left = rc.left + quarter;
    left.right = column;
    DrawTextW(pdis->hDC, face, -1, &left, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    LONG_PTR f = (LONG_PTR)pdis->itemData;
    WCHAR prn[CTRLTEXT_CCH + 1];
    if (f > 0 && f <= PRNFONT_ROWS)
        PdCopyText(prn, CTRLTEXT_CCH + 1, g_prnFonts[f - 1].szName, 32);
    else
        NotUseText(prn, CTRLTEXT_CCH + 1);
    RECT right = rc;
    right.left = column + quarter;
    DrawTextW(pdis->hDC, prn, -1, &right, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if ((pdis->itemState & ODS_FOCUS) && (pdis->itemAction & ODA_FOCUS))
        DrawFocusRect(pdis->hDC, &pdis->rcItem);
    return TRUE;
}

// OK: the download method when one is chosen, the check box, and the table
// rebuilt from the list in its order.
BOOL Ok(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!pOem)
        return TRUE;
    LRESULT d = Send(hDlg, IDC_FONTDOWNLOAD, CB_GETCURSEL);
    if (d != CB_ERR) {
        LRESULT row = Send(hDlg, IDC_FONTDOWNLOAD, CB_GETITEMDATA, (WPARAM)d);
        if (row && row != CB_ERR) {
            LONG id;
            // The item data points to a row inside the byte buffer that DownloadRows built; memcpy
            // reads the id without requiring that row to be aligned.
            memcpy(&id, (const BYTE *)row + offsetof(OPTIONITEM, nId), sizeof id);
            pOem->nFontDownLoad = (BYTE)id;
        }
    }
    pOem->nTTFont = IsDlgButtonChecked(hDlg, IDC_SUBSTPRINTERFONT) == BST_CHECKED ? 0 : 1;
    // The entries of faces this computer does not have are not in the list:
    // they are kept as stored, after the list's entries.
    struct Kept {
        CHAR tt[OEMDEV_FONTNAME_BYTES], prn[OEMDEV_FONTNAME_BYTES];
        LONG number;
        BYTE family;
    } kept[kMaxEntries];
    UINT nKept = 0;
    // This pass has to finish before the next loop, which overwrites the same arrays from index 0.
    // EntryCount limits it to 27 rounds, so kept cannot overflow.
    for (UINT i = 0; i < EntryCount(pOem); i++) {
        CHAR name[33];
        StoredName(pOem->SubTTFontName[i], name);
        WCHAR face[LF_FACESIZE + 1] = {};
        if (!name[0] || MultiByteToWideChar(CP_ACP, 0, name, -1, face, LF_FACESIZE) <= 0)
            continue;
        if (Send(hDlg, IDC_TTFONT_LIST, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)face) != LB_ERR)
            continue;
        Kept &k = kept[nKept++];
        memcpy(k.tt, pOem->SubTTFontName[i], sizeof k.tt);
        memcpy(k.prn, pOem->SubPrnFontName[i], sizeof k.prn);
        k.number = pOem->SubTTFontNameNumber[i];
        k.family = pOem->bySubPrnFontIndex[i];
    }
    int count = (int)Send(hDlg, IDC_TTFONT_LIST, LB_GETCOUNT);
    UINT n = 0;
    for (int i = 0; i < count && n < kMaxEntries; i++) {
        LONG_PTR f = ItemFont(hDlg, i);
        // A face is passed over when it has no printer font or when the combo box does not offer
        // that font.
        if (!f || !g_prnFonts[f - 1].szName[0] ||
            Send(hDlg, IDC_PRNFONT, CB_FINDSTRINGEXACT, 0, (LPARAM)g_prnFonts[f - 1].szName) == CB_ERR)
            continue;
        WCHAR face[LF_FACESIZE + 1] = {};
        if (Send(hDlg, IDC_TTFONT_LIST, LB_GETTEXTLEN, (WPARAM)i) > LF_FACESIZE)
            continue;
        Send(hDlg, IDC_TTFONT_LIST, LB_GETTEXT, (WPARAM)i, (LPARAM)face);
        CHAR a[70];
        // Both fields are zeroed first, so that nothing of a longer earlier name remains behind
        // the new one.
        memset(pOem->SubTTFontName[n], 0, OEMDEV_FONTNAME_BYTES);
        memset(pOem->SubPrnFontName[n], 0, OEMDEV_FONTNAME_BYTES);
        ToAnsi(face, a, sizeof a);
        PdCopyText(pOem->SubTTFontName[n], OEMDEV_FONTNAME_BYTES, a);
        ToAnsi(g_prnFonts[f - 1].szName, a, sizeof a);
        PdCopyText(pOem->SubPrnFontName[n], OEMDEV_FONTNAME_BYTES, a);
        // Computed from the name as stored in the record, so it has to follow the copy above.
        pOem->SubTTFontNameNumber[n] = OEMDevFontNameNumber(pOem->SubTTFontName[n]);
        BYTE family = 0;
        // Takes the family of the first row with this name, so a font listed twice gets the same
        // family whichever row was chosen.
        for (int r = 0; r < PRNFONT_ROWS && g_prnFonts[r].szName[0]; r++)
            if (memcmp(g_prnFonts[r].szName, g_prnFonts[f - 1].szName, sizeof g_prnFonts[r].szName) == 0) {
                family = g_prnFonts[r].byFamily;
                break;
            }
        pOem->bySubPrnFontIndex[n] = family;
        n++;
    }
    // Kept entries take only the room that is left: with 25 entries from the list and 4 kept, two
    // are added at 25 and 26 and the other two are dropped.
    for (UINT i = 0; i < nKept && n < kMaxEntries; i++, n++) {
        memcpy(pOem->SubTTFontName[n], kept[i].tt, OEMDEV_FONTNAME_BYTES);
        memcpy(pOem->SubPrnFontName[n], kept[i].prn, OEMDEV_FONTNAME_BYTES);
        pOem->SubTTFontNameNumber[n] = kept[i].number;
        pOem->bySubPrnFontIndex[n] = kept[i].family;
    }
    pOem->SubFontEntryNum = (WORD)n;
    return TRUE;
}

} // namespace

// Returns the shared table itself, not a copy; it is all zeros until the dialog has read it.
// Readers need the limit of PRNFONT_ROWS as well as the empty name, since 50 fonts leave no empty
// row.
const PRNFONTROW *GetPrinterFontTable(void)
{
    return g_prnFonts;
}

INT_PTR CALLBACK FontSettingDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // Answered ahead of the page code, because a fixed-height owner-drawn list asks for its item
    // height while it is being created, before WM_INITDIALOG.
    if (uMsg == WM_MEASUREITEM) {
        MEASUREITEMSTRUCT *mis = (MEASUREITEMSTRUCT *)lParam;
        if (mis && mis->CtlID == (UINT)IDC_TTFONT_LIST) {
            mis->itemHeight = 16;
            return TRUE;
        }
    }
    return RunPageProc(&kDialog, hDlg, uMsg, wParam, lParam);
}

INT_PTR OpenFontSettingDlg(HWND hPage, PAGECTX *pCtx)
{
    PDUIMODEL *pUi = Ui();
    return MyPageDialogBox(pUi ? pUi->hDlgRes : NULL, hPage, kTemplate, FontSettingDlgProc, pCtx);
}

// Applies the same filter as FaceFound but adds to the list held in the sheet's work data, found
// through the page context. With no such list it adds nothing and still returns 1, so the
// enumeration runs on.
int CALLBACK EnumTrueTypeFontProc(const LOGFONTW *plf, const TEXTMETRICW *, DWORD dwType, LPARAM lParam)
{
    const ENUMLOGFONTW *elf = (const ENUMLOGFONTW *)plf;
    SHEETWORK *w = GetPageWork((const PAGECTX *)lParam);
    if (!elf || !w || !w->pFontNames)
        return 1;
    WCHAR first = elf->elfLogFont.lfFaceName[0];
    if ((dwType & TRUETYPE_FONTTYPE) && !(dwType & DEVICE_FONTTYPE) && first != '@' && first != '&' && first != '$')
        AddFontNameItem((FONTNAMELIST *)w->pFontNames, elf->elfFullName, &elf->elfLogFont);
    return 1;
}
