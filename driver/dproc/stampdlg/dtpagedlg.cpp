// The Date / Time / Page Edit dialog.
#include "stampdlg/dtpagedlg.h"
#include "stampdlg/dtfmtdlg.h"
#include "devmode/oemdev.h"
#include "feature/featureset.h"
#include "constraints/constrcheck.h"
#include "model/helpers.h"
#include "pageframe/uihelpers.h"
#include "model/uimodel.h"
#include "pageframe/dispstr.h"
#include "pageframe/hints.h"
#include "pageframe/pageskel.h"
#include "pdmodule.h"
#include "pdtext.h"

#include <initializer_list>
#include <string.h>
#include "res/pdresid.h"

namespace {

// Edits the date/time and page number stamps in DateTimePageNo of the live private record, in a
// full or a short layout. Two PAGEDEF tables give RunPageProc the same controls and callbacks, and
// the callbacks ask IsFull where the layouts differ. Command stores changes as they are made and
// has the page refreshed from the record; Ok reads the controls once more and refuses when a
// needed choice or number is missing. The date format itself is edited in the Date/Time format
// dialog, opened from here for this stamp and for the copy-protect text.
enum { kFull = 2055, kShort = 191, kMaxNumber = 99999 };

// Describes a DATETIMEPAGENO field by its byte offset from the start of OEMDEV and its size, so
// that table-driven code can reach it without knowing its type. The null pointer is only an
// operand of sizeof and is not read.
#define DTP(f) .wOffset = (WORD)(offsetof(OEMDEV, DateTimePageNo) + offsetof(DATETIMEPAGENO, f)), \
               .cbField = (WORD)sizeof(((DATETIMEPAGENO *)0)->f)

PDUIMODEL *Ui()
{
    return PdModule() ? PdModule()->pUi : NULL;
}

// The rows of one of the model's lists.
template <int L> const BYTE *ListRows(HWND, const PAGECTX *, DWORD *pcb)
{
    // The list number is a template argument because a row callback has no parameter for it; each
    // list thus gets a function of its own. Rows are returned only together with a step that is
    // not zero.
    PDUIMODEL *pUi = Ui();
    *pcb = pUi && pUi->OptList[L].pRows ? pUi->OptList[L].cbRow : 0;
    return *pcb ? pUi->OptList[L].pRows : NULL;
}

// The two switches carry the rules of the Overlay tab's boxes; the lists
// (the colour lists are kept hidden; the short template has only the date
// pages and the cover list).
const PAGECTRL kCtrls[] = {
    {.nCtrlId = IDC_DPE_DATETIME, .nKind = PAGECTL_CHECK, DTP(bDateTime), .nCapability = -1,
     .nConstrCtrlId = IDC_DATE_TIME},
    {.nCtrlId = IDC_DPE_PAGENUMBER, .nKind = PAGECTL_CHECK, DTP(bPageNo), .nCapability = -1,
     .nConstrCtrlId = IDC_PAGENUMBER},
    {.nCtrlId = IDC_DPE_DATETIMEPAGETOPRINT, .nKind = PAGECTL_COMBO, DTP(nDT_PagetoPrint),
     .pfnRows = ListRows<OPTLIST_DPE_DT_PAGETOPRINT>, .nCapability = -1,
     .pszClipLabel = WSTR("DPE_DateTimePagetoPrint Combo")},
    {.nCtrlId = IDC_DPE_DATETIMECOLORLIST, .nKind = PAGECTL_COMBO, DTP(nDT_Color), .pfnRows = ListRows<OPTLIST_DPE_DT_COLOR>,
     .nCapability = -1, .nItemHeight = 20},
    {.nCtrlId = IDC_DPE_DATETIMEPOSITIONLIST, .nKind = PAGECTL_COMBO, DTP(nDT_Position), .pfnRows = ListRows<OPTLIST_DPE_DT_POSITION>,
     .nCapability = -1, .nItemHeight = 32, .pszClipLabel = WSTR("DPE_DateTimePosition Combo")},
    {.nCtrlId = IDC_PAGE_NUMBER_PRINT_PAGE, .nKind = PAGECTL_COMBO, DTP(nPN_PrintCover), .pfnRows = ListRows<OPTLIST_DPE_PN_PRINTCOVER>,
     .nCapability = -1, .pszClipLabel = WSTR("DPE_PageNumPrintCover Combo")},
    {.nCtrlId = IDC_DPE_PAGENUMCOLORLIST, .nKind = PAGECTL_COMBO, DTP(nPN_PrintNumColor), .pfnRows = ListRows<OPTLIST_DPE_PN_COLOR>,
     .nCapability = -1, .nItemHeight = 20},
    {.nCtrlId = IDC_DPE_PAGENUMPOSITIONLIST, .nKind = PAGECTL_COMBO, DTP(nPN_PrintNumPos), .pfnRows = ListRows<OPTLIST_DPE_PN_POSITION>,
     .nCapability = -1, .nItemHeight = 32, .pszClipLabel = WSTR("DPE_PageNumPosition Combo")},
    {},
};

// Control ids closed by 0. The Edit button is not among them; the format dialog it opens disables
// its own controls when the sheet cannot be edited.
const LONG kReadOnly[] = {IDC_DATE_AREA, IDC_DPE_DATETIME, IDC_DPE_DATETIMEFORMAT, IDC_DPE_DATETIMESAMPLE, IDC_DATESTAMPMODE, IDC_DPE_DATETIMEPAGETOPRINT, IDC_DPE_DATETIMECOLOR, IDC_DPE_DATETIMECOLORLIST,
                          IDC_DPE_DATETIMEPOSITION, IDC_DPE_DATETIMEPOSITIONLIST, IDC_PAGE_NUMBER_AREA, IDC_DPE_PAGENUMBER, IDC_PAGESTAMPSTARTPAGE_LABEL, IDC_START_PAGE, IDC_PAGESTAMPSTARTPAGE_SPIN, IDC_PAGESTAMPSTARTPAGE_RANGE,
                          IDC_PAGESTAMPSTARTNUM_LABEL, IDC_PAGE_NUMBER_START_NUMBER, IDC_PAGESTAMPSTARTNUM_SPIN, IDC_PAGESTAMPSTARTNUM_RANGE, IDC_DPE_PAGENUMPRINTCOVER, IDC_PAGE_NUMBER_PRINT_PAGE, IDC_DPE_PAGENUMCOLOR, IDC_DPE_PAGENUMCOLORLIST,
                          IDC_DPE_PAGENUMPOSITION, IDC_DPE_PAGENUMPOSITIONLIST, IDC_DEFAULT, 0};
// Pairs of control id and help topic, closed by 0, 0. A start field shares its topic with its
// label, spin and range text.
const DWORD kHelpIds[] = {IDC_DPE_DATETIME, 4410, IDC_DATE_AREA, (DWORD)-1, IDC_PAGE_NUMBER_AREA, (DWORD)-1, IDC_DPE_DATETIMEFORMAT, 4420,
                          IDC_DPE_DATETIMEEDIT, 4430, IDC_DATESTAMPMODE, 4440, IDC_DPE_DATETIMEPAGETOPRINT, 4440, IDC_DPE_DATETIMECOLOR, 4450,
                          IDC_DPE_DATETIMECOLORLIST, 4450, IDC_DPE_DATETIMEPOSITION, 4460, IDC_DPE_DATETIMEPOSITIONLIST, 4460, IDC_DPE_PAGENUMBER, 4500, IDC_PAGESTAMPSTARTPAGE_LABEL, 4510,
                          IDC_START_PAGE, 4510, IDC_PAGESTAMPSTARTPAGE_SPIN, 4510, IDC_PAGESTAMPSTARTPAGE_RANGE, 4510, IDC_PAGESTAMPSTARTNUM_LABEL, 4520, IDC_PAGE_NUMBER_START_NUMBER, 4520,
                          IDC_PAGESTAMPSTARTNUM_SPIN, 4520, IDC_PAGESTAMPSTARTNUM_RANGE, 4520, IDC_DPE_PAGENUMPRINTCOVER, 4530, IDC_PAGE_NUMBER_PRINT_PAGE, 4530, IDC_DPE_PAGENUMCOLOR, 4540,
                          IDC_DPE_PAGENUMCOLORLIST, 4540, IDC_DPE_PAGENUMPOSITION, 4550, IDC_DPE_PAGENUMPOSITIONLIST, 4550, IDC_DEFAULT, 9510, 0, 0};

// Declared ahead because the PAGEDEF tables take these addresses, while Command and Ok in turn
// reach the tables through Def.
void Init(HWND hDlg, PAGECTX *pCtx);
void Refresh(HWND hDlg, PAGECTX *pCtx);
BOOL Command(HWND hDlg, PAGECTX *pCtx, WPARAM wParam);
BOOL Ok(HWND hDlg, PAGECTX *pCtx);

// The colour swatch of a colour id: 1 black, 2 red, 3 green, 4 blue,
// 5 yellow, 6 magenta, 7 cyan; black for any other.
UINT Swatch(LONG id)
{
    static const UINT kSwatches[] = {1068, 1072, 1070, 1067, 1073, 1071, 1069};
    // Ids count from 1 and the table from 0: id 3 takes kSwatches[2], which is 1070.
    return id >= 1 && id <= 7 ? kSwatches[id - 1] : 1068;
}

// The colour lists show a swatch before each name, the position lists a
// picture of the place on the page (row 2 x id - 2 of the position strip).
BOOL DrawItem(HWND, PAGECTX *, const DRAWITEMSTRUCT *pdis)
{
    const LONG ctl = (LONG)pdis->CtlID;
    const bool colour = ctl == IDC_DPE_DATETIMECOLORLIST || ctl == IDC_DPE_PAGENUMCOLORLIST;
    const bool position = ctl == IDC_DPE_DATETIMEPOSITIONLIST || ctl == IDC_DPE_PAGENUMPOSITIONLIST;
    // FALSE leaves any other control's item undrawn by this callback.
    if (!colour && !position)
        return FALSE;
    // An itemID of -1 comes from a list without items; there is no row to draw then, only the
    // focus rectangle below.
    if (pdis->itemID != (UINT)-1 && (pdis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) {
        const BOOL sel = (pdis->itemState & ODS_SELECTED) != 0;
        FillRect(pdis->hDC, &pdis->rcItem, GetSysColorBrush(sel ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        const LRESULT d = SendMessageW(pdis->hwndItem, CB_GETITEMDATA, pdis->itemID, 0);
        // The item data is the model row set when the list was filled; 0 and CB_ERR both mean
        // there is none.
        const OPTIONITEM *row = d && d != CB_ERR ? (const OPTIONITEM *)d : NULL;
        const LONG id = row ? row->nId : -1;
        WCHAR text[64] = {};
        // Only a text that fits the buffer with its terminator is fetched; a longer one is drawn
        // as an empty name.
        if (SendMessageW(pdis->hwndItem, CB_GETLBTEXTLEN, pdis->itemID, 0) < 63)
            SendMessageW(pdis->hwndItem, CB_GETLBTEXT, pdis->itemID, (LPARAM)text);
        // A colour row marked unavailable shows the icon named by its wMarker in place of its
        // swatch. Position pictures are two strip rows apart: id 1 takes row 0, id 2 row 2, id 3
        // row 4.
        if (colour && row && row->nUnavailable)
            DrawItemSysIconText(pdis, row->wMarker, text);
        else if (colour)
            DrawItemStripBitmapText(pdis, Swatch(id), 1063, 0, text, 16, 16);
        else
            DrawItemStripBitmapText(pdis, 1064, 1065, 2 * id - 2, text, 32, 32);
    }
    // DrawFocusRect works by XOR, so on ODA_FOCUS a second call in the same place removes the
    // rectangle. After a redraw the background is fresh, and the rectangle is drawn only if the
    // item really has the focus.
    if (pdis->itemAction == ODA_FOCUS || ((pdis->itemState & ODS_FOCUS) && GetFocus() == pdis->hwndItem) ||
        pdis->itemID == (UINT)-1)
        DrawFocusRect(pdis->hDC, &pdis->rcItem);
    return TRUE;
}

// The two definitions differ only in the template id, so a change to one is needed in the other as
// well. Both use the full control table, though the short template has only some of those
// controls.
const PAGEDEF kFullDialog = {
    .nTemplateId = kFull, .nKind = PAGEKIND_DIALOG, .nTextTable = CTRLTEXT_DATETIMEPAGEEDIT, .dwHelpContext = 4400,
    .pHelpIds = kHelpIds, .pReadOnlyIds = kReadOnly, .pCtrls = kCtrls, .pszClipName = WSTR("Date Time Page Edit"),
    .pfnInit = Init, .pfnRefresh = Refresh, .pfnCommand = Command, .pfnDrawItem = DrawItem, .pfnOk = Ok,
};
const PAGEDEF kShortDialog = {
    .nTemplateId = kShort, .nKind = PAGEKIND_DIALOG, .nTextTable = CTRLTEXT_DATETIMEPAGEEDIT, .dwHelpContext = 4400,
    .pHelpIds = kHelpIds, .pReadOnlyIds = kReadOnly, .pCtrls = kCtrls, .pszClipName = WSTR("Date Time Page Edit"),
    .pfnInit = Init, .pfnRefresh = Refresh, .pfnCommand = Command, .pfnDrawItem = DrawItem, .pfnOk = Ok,
};

// The skeleton keeps the template id as the window's id.
bool IsFull(HWND hDlg)
{
    return GetWindowLongPtrW(hDlg, GWLP_ID) == kFull;
}
// Works only once the window's id is set; before that, the dialog procedure tells the layouts
// apart by a control.
const PAGEDEF *Def(HWND hDlg)
{
    return IsFull(hDlg) ? &kFullDialog : &kShortDialog;
}

// The display text of the row of an id in one of the model's lists; FALSE
// when no row carries it.
BOOL RowText(int nList, LONG id, WCHAR *out, size_t cch)
{
    PDUIMODEL *pUi = Ui();
    if (!pUi || !pUi->OptList[nList].pRows)
        return FALSE;
    DWORD cb = pUi->OptList[nList].cbRow;
    // The walk ends at a row whose keyword starts with a zero byte, and the first row with the id
    // wins. When FALSE is returned, out has not been touched.
    for (const BYTE *r = pUi->OptList[nList].pRows; cb && r[offsetof(OPTIONITEM, szKeyword)]; r += cb) {
        LONG v;
        memcpy(&v, r + offsetof(OPTIONITEM, nId), sizeof v);
        if (v != id)
            continue;
        UINT n = OptionNameCch(cb);
        // Zeroed and one longer than the 48 characters copied at most, so the name is always
        // terminated.
        WCHAR name[49] = {};
        memcpy(name, r + sizeof(OPTIONITEM), (n < 48 ? n : 48) * sizeof(WCHAR)); // the name follows the head
        PdCopyText(out, cch, name);
        return TRUE;
    }
    return FALSE;
}

// Setting the text makes an edit field send EN_CHANGE, so Command runs from inside these calls. It
// reads back the number just taken from the record, which is why the record must be up to date
// first.
void ShowNumbers(HWND hDlg, const OEMDEV *pOem)
{
    WCHAR t[16];
    wsprintfW(t, WSTR("%d"), (int)pOem->DateTimePageNo.nPN_StartPage);
    SetDlgItemTextW(hDlg, IDC_START_PAGE, t);
    wsprintfW(t, WSTR("%d"), (int)pOem->DateTimePageNo.nPN_StartNum);
    SetDlgItemTextW(hDlg, IDC_PAGE_NUMBER_START_NUMBER, t);
}

// Shows the switches and start numbers only. The lists are the work of FillPageControls, so
// Default calls both.
void ShowAll(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!pOem)
        return;
    const DATETIMEPAGENO &d = pOem->DateTimePageNo;
    CheckDlgButton(hDlg, IDC_DPE_DATETIME, d.bDateTime ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(hDlg, IDC_DPE_PAGENUMBER, d.bPageNo ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(hDlg, IDC_DPE_PAGENUMPRINTCOVER, d.bPN_PrintCoverCK ? BST_CHECKED : BST_UNCHECKED);
    ShowNumbers(hDlg, pOem);
}

void Init(HWND hDlg, PAGECTX *pCtx)
{
    // Five digits are enough for the highest number, 99999.
    for (int id : {(int)IDC_START_PAGE, (int)IDC_PAGE_NUMBER_START_NUMBER})
        SendDlgItemMessageW(hDlg, id, EM_LIMITTEXT, 5, 0);
    // The 32-bit range message is needed because 99999 does not fit the 16-bit limits of
    // UDM_SETRANGE.
    for (int id : {(int)IDC_PAGESTAMPSTARTPAGE_SPIN, (int)IDC_PAGESTAMPSTARTNUM_SPIN}) {
        if (SendDlgItemMessageW(hDlg, id, UDM_GETBASE, 0, 0) != 10)
            SendDlgItemMessageW(hDlg, id, UDM_SETBASE, 10, 0);
        SendDlgItemMessageW(hDlg, id, UDM_SETRANGE32, 1, kMaxNumber);
    }
    ShowAll(hDlg, pCtx);
}

// The controls' states from the stored switches.
void Refresh(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!pOem)
        return;
    const DATETIMEPAGENO &s = pOem->DateTimePageNo;
    const LONG page = IsFull(hDlg) ? kFull : kShort;
    // Taken from the record, not from the check boxes, so a changed switch has to be stored before
    // the refresh.
    const BOOL D = s.bDateTime != 0, P = s.bPageNo != 0;
    // Gives a label, spin or range text the enabled state its control has now; it must therefore
    // run after that control has been set.
    auto follow = [&](int label, int ctrl) {
        EnableVisibleWnd(GetDlgItem(hDlg, label), IsWindowEnabled(GetDlgItem(hDlg, ctrl)));
    };
    if (IsFull(hDlg)) {
        WCHAR date[64], time[64], sample[140];
        const DATETIMEFORMAT &f = pOem->DPE_DateTime;
        // Both ids need a row in the model's lists; otherwise the sample keeps the text it had.
        if (RowText(OPTLIST_DATEFORMAT, f.wDateFormat, date, 64) && RowText(OPTLIST_TIMEFORMAT, f.wTimeFormat, time, 64)) {
            MakeDateTimeSample(date, time, f.bTimeFormat != 0, sample, 140);
            SetDlgItemTextW(hDlg, IDC_DPE_DATETIMESAMPLE, sample);
        }
        for (int id : {(int)IDC_DPE_DATETIMESAMPLE, (int)IDC_DPE_DATETIMEEDIT, (int)IDC_DPE_DATETIMEPAGETOPRINT, (int)IDC_DPE_DATETIMECOLORLIST, (int)IDC_DPE_DATETIMEPOSITIONLIST})
            EnableCtrlByConstraint(hDlg, page, id, 0, D);
        follow(IDC_DPE_DATETIMEFORMAT, IDC_DPE_DATETIMESAMPLE);
        follow(IDC_DATESTAMPMODE, IDC_DPE_DATETIMEPAGETOPRINT);
        follow(IDC_DPE_DATETIMECOLOR, IDC_DPE_DATETIMECOLORLIST);
        follow(IDC_DPE_DATETIMEPOSITION, IDC_DPE_DATETIMEPOSITIONLIST);
    } else {
        EnableCtrlByConstraint(hDlg, page, IDC_DPE_DATETIMEPAGETOPRINT, 0, D);
        follow(IDC_DATESTAMPMODE, IDC_DPE_DATETIMEPAGETOPRINT);
    }
    EnableCtrlByConstraint(hDlg, page, IDC_START_PAGE, 0, P);
    for (int id : {(int)IDC_PAGESTAMPSTARTPAGE_LABEL, (int)IDC_PAGESTAMPSTARTPAGE_SPIN, (int)IDC_PAGESTAMPSTARTPAGE_RANGE})
        follow(id, IDC_START_PAGE);
    EnableCtrlByConstraint(hDlg, page, IDC_PAGE_NUMBER_START_NUMBER, 0, P);
    for (int id : {(int)IDC_PAGESTAMPSTARTNUM_LABEL, (int)IDC_PAGESTAMPSTARTNUM_SPIN, (int)IDC_PAGESTAMPSTARTNUM_RANGE})
        follow(id, IDC_PAGE_NUMBER_START_NUMBER);
    EnableCtrlByConstraint(hDlg, page, IDC_DPE_PAGENUMPRINTCOVER, 0, P);
    // The cover list depends on two things. With page numbering off its box is disabled and the
    // list with it, whatever the tick says; with the box enabled the list follows the tick, read
    // from the control because Command does not store it.
    if (!IsWindowEnabled(GetDlgItem(hDlg, IDC_DPE_PAGENUMPRINTCOVER)))
        EnableWindow(GetDlgItem(hDlg, IDC_PAGE_NUMBER_PRINT_PAGE), FALSE);
    else
        EnableVisibleWnd(GetDlgItem(hDlg, IDC_PAGE_NUMBER_PRINT_PAGE), IsDlgButtonChecked(hDlg, IDC_DPE_PAGENUMPRINTCOVER) == BST_CHECKED);
    if (IsFull(hDlg)) {
        EnableCtrlByConstraint(hDlg, page, IDC_DPE_PAGENUMCOLORLIST, 0, P);
        EnableCtrlByConstraint(hDlg, page, IDC_DPE_PAGENUMPOSITIONLIST, 0, P);
        follow(IDC_DPE_PAGENUMCOLOR, IDC_DPE_PAGENUMCOLORLIST);
        follow(IDC_DPE_PAGENUMPOSITION, IDC_DPE_PAGENUMPOSITIONLIST);
    }
    // Done after all the enabling above, so that the colour controls end each refresh hidden in
    // either layout.
    for (int id : {(int)IDC_DPE_DATETIMECOLOR, (int)IDC_DPE_DATETIMECOLORLIST, (int)IDC_DPE_PAGENUMCOLOR, (int)IDC_DPE_PAGENUMCOLORLIST})
        ShowDlgItem(hDlg, id, FALSE);
}

// A start field as a number from 1 to 99999; FALSE for any other text.
BOOL ReadStart(HWND hDlg, int id, LONG *pv)
{
    WCHAR t[64] = {};
    GetDlgItemTextW(hDlg, id, t, 64);
    int k = 0;
    // A sign is stepped over here, but a minus is refused at the end: "+12" gives 12, "-12" fails.
    if (t[k] == '+' || t[k] == '-')
        k++;
    if (!(t[k] >= '0' && t[k] <= '9'))
        return FALSE;
    long v = 0;
    // The limit is tested after each digit. Before a step v is at most 99999, so it can reach no
    // more than 999999 and cannot overflow, however long the text.
    for (; t[k] >= '0' && t[k] <= '9'; k++)
        if ((v = v * 10 + (t[k] - '0')) > kMaxNumber)
            return FALSE;
    // Anything after the digits fails, as in "12a", and so does "0"; "007" gives 7. The caller's
    // value is written only on success.
    if (t[k] || t[0] == '-' || v < 1)
        return FALSE;
    *pv = v;
    return TRUE;
}

// The record is packed: its numbers are read and written by value.
LONG StartField(const DATETIMEPAGENO &s, int id)
{
    // Any id other than IDC_START_PAGE means the start number, so callers must pass one of the two
    // start fields.
    return id == IDC_START_PAGE ? s.nPN_StartPage : s.nPN_StartNum;
}
void SetStartField(DATETIMEPAGENO &s, int id, LONG v)
{
    if (id == IDC_START_PAGE)
        s.nPN_StartPage = v;
    else
        s.nPN_StartNum = v;
}

BOOL Command(HWND hDlg, PAGECTX *pCtx, WPARAM wParam)
{
    int id = LOWORD(wParam);
    UINT code = HIWORD(wParam);
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    const PAGEDEF *def = Def(hDlg);
    if (!pOem)
        return FALSE;
    DATETIMEPAGENO &s = pOem->DateTimePageNo;
    // A click on the cover box stores the row its list shows. The tick itself is not stored here:
    // Refresh reads it from the box, and Ok puts it into the record.
    if (id == IDC_DPE_PAGENUMPRINTCOVER && code == BN_CLICKED) {
        LRESULT sel = SendDlgItemMessageW(hDlg, IDC_PAGE_NUMBER_PRINT_PAGE, CB_GETCURSEL, 0, 0);
        LRESULT d = sel == CB_ERR ? CB_ERR : SendDlgItemMessageW(hDlg, IDC_PAGE_NUMBER_PRINT_PAGE, CB_GETITEMDATA, (WPARAM)sel, 0);
        // Without a selected row the stored cover choice stays as it is.
        if (d != CB_ERR && d) {
            LONG v;
            memcpy(&v, (const BYTE *)d + offsetof(OPTIONITEM, nId), sizeof v);
            s.nPN_PrintCover = (SHORT)v;
        }
        RefreshPage(hDlg, def, pCtx);
        return TRUE;
    }
    if ((id == IDC_START_PAGE || id == IDC_PAGE_NUMBER_START_NUMBER) && code == EN_CHANGE) {
        WCHAR t[64] = {};
        GetDlgItemTextW(hDlg, id, t, 64);
        // The cut is tried on a copy. Only if its length differs from that of the typed text is
        // the field itself filtered, so that valid typing is not disturbed.
        WCHAR c[64];
        memcpy(c, t, sizeof c);
        if (CutNumericText(c, FALSE, FALSE) != (int)PdTextLen(t, 64))
            FilterNumericEditText(hDlg, id, t, FALSE, FALSE);
        LONG old = StartField(s, id), v;
        // Text that is no valid number, such as a field emptied while typing, leaves the last good
        // number in the record.
        if (ReadStart(hDlg, id, &v)) {
            SetStartField(s, id, v);
            LONG r = CheckPageConstraints(hDlg, id);
            // The test against old stops a loop. Say 5 is stored, 7 is typed and the change is
            // undone: ShowNumbers writes 5 back, which sends EN_CHANGE again, but now v and old
            // are both 5 and no further text is set.
            if (IsConstraintUndone(r) && v != old) {
                SetStartField(s, id, old);
                ShowNumbers(hDlg, pOem);
            }
        }
        RefreshPage(hDlg, def, pCtx);
        return TRUE;
    }
    if (id == IDC_DPE_DATETIMEEDIT && code == BN_CLICKED) {
        // After any other answer the page is left as it is, with no refresh.
        if (OpenDateTimeFormatDlg(hDlg, pCtx, DTFORMAT_TARGET_DATEPAGE) == IDOK)
            RefreshPage(hDlg, def, pCtx);
        return TRUE;
    }
    if (id == IDC_DEFAULT && code == BN_CLICKED) {
        FocusDlgItem(hDlg, IDC_DEFAULT);
        OEMDEV *pDef = GetDefaultOEMDev(pCtx);
        if (!pDef)
            return TRUE;
        // Copies the whole stamp block. The date format lies outside it, in DPE_DateTime, and is
        // not reset by this button.
        s = pDef->DateTimePageNo;
        // The lists come first, then the boxes and numbers, and the refresh last, since it reads
        // the cover box as well as the record.
        FillPageControls(hDlg, def, pCtx);
        ShowAll(hDlg, pCtx);
        RefreshPage(hDlg, def, pCtx);
        return TRUE;
    }
    return FALSE;
}

// OK in its order; the first list without a row or start field out of range
// keeps the dialog open with the focus on it.  A list that is hidden or
// empty (the colour lists are never shown) holds nothing up, and a start
// field holds OK only while page numbering is on.
BOOL Ok(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!pOem)
        return TRUE;
    DATETIMEPAGENO &s = pOem->DateTimePageNo;
    const PAGEDEF *def = Def(hDlg);
    // Stores the selected row's id in the field that the control table names for this list; an id
    // passed here therefore needs an entry in kCtrls. FALSE means the user still has to choose,
    // and the focus is already on the list.
    auto list = [&](int id) -> BOOL {
        HWND h = GetDlgItem(hDlg, id);
        // A control the template does not have counts as settled.
        if (!h)
            return TRUE;
        LRESULT sel = SendMessageW(h, CB_GETCURSEL, 0, 0);
        LRESULT d = sel == CB_ERR ? CB_ERR : SendMessageW(h, CB_GETITEMDATA, (WPARAM)sel, 0);
        // No selection, or an item without a row, holds OK up only if the list is visible and has
        // items to choose from.
        if (d == CB_ERR || !d) {
            if (!IsWindowVisible(h) || SendMessageW(h, CB_GETCOUNT, 0, 0) <= 0)
                return TRUE;
            FocusDlgItem(hDlg, id);
            return FALSE;
        }
        LONG v;
        memcpy(&v, (const BYTE *)d + offsetof(OPTIONITEM, nId), sizeof v);
        SetPageField(pOem, FindPageCtrl(def, id), v);
        return TRUE;
    };
    // Values are stored step by step, so when a later check refuses OK the earlier ones are
    // already in the record.
    s.bDateTime = IsDlgButtonChecked(hDlg, IDC_DPE_DATETIME) == BST_CHECKED ? 1 : 0;
    if (!list(IDC_DPE_DATETIMEPAGETOPRINT))
        return FALSE;
    if (IsFull(hDlg) && (!list(IDC_DPE_DATETIMECOLORLIST) || !list(IDC_DPE_DATETIMEPOSITIONLIST)))
        return FALSE;
    s.bPageNo = IsDlgButtonChecked(hDlg, IDC_DPE_PAGENUMBER) == BST_CHECKED ? 1 : 0;
    // With numbering off, a start field that reads "0" is passed over and the record keeps its
    // former number; with numbering on, the same text stops OK.
    for (int id : {(int)IDC_START_PAGE, (int)IDC_PAGE_NUMBER_START_NUMBER}) {
        LONG v;
        if (ReadStart(hDlg, id, &v))
            SetStartField(s, id, v);
        else if (s.bPageNo) {
            FocusDlgItem(hDlg, id);
            return FALSE;
        }
    }
    s.bPN_PrintCoverCK = IsDlgButtonChecked(hDlg, IDC_DPE_PAGENUMPRINTCOVER) == BST_CHECKED ? 1 : 0;
    if (!list(IDC_PAGE_NUMBER_PRINT_PAGE))
        return FALSE;
    if (IsFull(hDlg) && (!list(IDC_DPE_PAGENUMCOLORLIST) || !list(IDC_DPE_PAGENUMPOSITIONLIST)))
        return FALSE;
    return TRUE;
}

} // namespace

// Type 1 selects the full template; every other value, 0 included, selects the short one.
int DateTimePageTemplate(LONG nDlgType)
{
    return nDlgType == 1 ? kFull : kShort;
}

INT_PTR CALLBACK DateTimePageEditDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // Before WM_INITDIALOG the window's id is the template's, not yet set
    // by the skeleton; the two layouts differ in the sample line.
    const PAGEDEF *def = GetDlgItem(hDlg, IDC_DPE_DATETIMESAMPLE) ? &kFullDialog : &kShortDialog;
    return RunPageProc(def, hDlg, uMsg, wParam, lParam);
}

INT_PTR OpenDateTimePageDlg(HWND hPage, PAGECTX *pCtx)
{
    PDUIMODEL *pUi = Ui();
    FEATURESET *fs = PdModule() ? PdModule()->Model.pFeatureSet : NULL;
    // Without a module or feature set the type counts as 0, which opens the short layout.
    int tmpl = DateTimePageTemplate(fs ? fs->caps.nDateTimePage_DlgType : 0);
    return MyPageDialogBox(pUi ? pUi->hDlgRes : NULL, hPage, tmpl, DateTimePageEditDlgProc, pCtx);
}

// Works from the stored ids, with no dialog open. Both rows must be found, the time row too when
// the time is not printed; if either is missing, pszOut is left untouched.
BOOL CopyProtectDateSample(const PAGECTX *pCtx, WCHAR *pszOut, int cchOut)
{
    const OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!pOem || !pszOut || cchOut <= 0)
        return FALSE;
    const DATETIMEFORMAT &f = pOem->CP_DateTime;
    WCHAR date[64], time[64];
    if (!RowText(OPTLIST_DATEFORMAT, f.wDateFormat, date, 64) || !RowText(OPTLIST_TIMEFORMAT, f.wTimeFormat, time, 64))
        return FALSE;
    MakeDateTimeSample(date, time, f.bTimeFormat != 0, pszOut, (size_t)cchOut);
    return TRUE;
}

INT_PTR OpenCopyProtectDateDlg(HWND hOwner, PAGECTX *pCtx)
{
    return OpenDateTimeFormatDlg(hOwner, pCtx, DTFORMAT_TARGET_COPYPROTECT);
}
