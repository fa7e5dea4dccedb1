/* The text page of the copy-protect dialog (template 2126): the items of
 * the stamp text and its size and angle.  At least one item stays chosen. */
#include "copyprot/copyprot.h"
#include "copyprot/copyprotlists.h"
#include "pageframe/pageskel.h"
#include "pageframe/dispstr.h"
#include "pageframe/hints.h"
#include "constraints/constrcheck.h"
#include "model/helpers.h"
#include "pdmodule.h"
#include "res/pdresid.h"
#include <initializer_list>
#include <stdio.h>
#include <string.h>

// Lets the user pick the items of the copy-protect stamp and its text size and angle. The page is
// described by data: kCtrls ties controls to fields of the OEMDEV record, and kPage hands the
// table and the handlers to the page frame. CopyProtectTextPageProc passes each message to
// RunPageProc, then reloads the controls from the record on entering and stores them back on
// leaving. The check boxes and the record are two copies of one choice, so code that changes one
// outside these two moments has to keep the other in step.
PFN_CPDATETIMESAMPLE g_pfnCopyProtectDateSample = NULL;
// Both pointers start NULL and are tested before each call, so the page works without a date
// provider: the sample text is left alone and the edit button does nothing.
PFN_CPDATETIMEDLG g_pfnCopyProtectDateDlg = NULL;

namespace {

// Gives a table row the offset and size of an OEMDEV member, so generic code can reach the field
// without knowing its name. The null pointer is only an operand of sizeof and is not dereferenced.
#define FIELD(f) .wOffset = (WORD)offsetof(OEMDEV, f), .cbField = (WORD)sizeof(((OEMDEV *)0)->f)

const BYTE *SizeRows(HWND, const PAGECTX *, DWORD *pcb)
{
    return CopyProtectListRows(OPTLIST_CPE_TEXTSIZE, pcb);
}
// The ids of these rows matter beyond storage: DrawItem picks the picture of an angle by its id.
const BYTE *AngleRows(HWND, const PAGECTX *, DWORD *pcb)
{
    return CopyProtectListRows(OPTLIST_CPE_TEXTANGLE, pcb);
}

// The empty last row ends the table: the loops here stop at a control id of 0. The item height of
// 32 goes with the 32 by 32 that DrawItem passes for the picture.
const PAGECTRL kCtrls[] = {
    {.nCtrlId = IDC_CPE_STRING, .nKind = PAGECTL_CHECK, FIELD(bStamp), .nCapability = -1},
    {.nCtrlId = IDC_CPE_DATETIME, .nKind = PAGECTL_CHECK, FIELD(bTimeDate), .nCapability = -1},
    {.nCtrlId = IDC_CPE_SERIALNUMBER, .nKind = PAGECTL_CHECK, FIELD(bSerialNo), .nCapability = -1},
    {.nCtrlId = IDC_CPE_DISTRIBUTIONNUMBER, .nKind = PAGECTL_CHECK, FIELD(bDistributionNumber), .nCapability = -1},
    {.nCtrlId = IDC_CPE_JOBNUMBER, .nKind = PAGECTL_CHECK, FIELD(bJobNumber), .nCapability = -1},
    {.nCtrlId = IDC_CPE_TEXTSIZELIST, .nKind = PAGECTL_COMBO, FIELD(nPatternSize), .pfnRows = SizeRows, .nCapability = -1,
     .pszClipLabel = WSTR("Text Size")},
    {.nCtrlId = IDC_CPE_TEXTANGLELIST, .nKind = PAGECTL_COMBO, FIELD(nAngle), .pfnRows = AngleRows, .nCapability = -1,
     .nItemHeight = 32, .pszClipLabel = WSTR("Text Angle")},
    {},
};
// A list ended by 0. The two edit buttons, for the date and for the distribution number, are not
// in it, though the help table has them.
const LONG kReadOnly[] = {IDC_CPE_TYPE, IDC_CPE_STRING, IDC_CPE_STRINGCOMBO, IDC_CPE_DATETIME, IDC_CPE_DATETIMEFORMAT, IDC_CPE_DATETIMESAMPLE, IDC_CPE_SERIALNUMBER, IDC_CPE_DISTRIBUTIONNUMBER, IDC_CPE_STARTNUMBER, IDC_CPE_STARTNUMBERTEXT,
                          IDC_CPE_JOBNUMBER, IDC_CPE_TEXTSETTING, IDC_CPE_TEXTSIZE, IDC_CPE_TEXTSIZELIST, IDC_CPE_TEXTANGLE, IDC_CPE_TEXTANGLELIST, IDC_DEFAULT, 0};
// Pairs of control id and help number, ended by 0, 0. A label and its list share a number, as 4830
// for the text size.
const DWORD kHelp[] = {IDC_CPE_TYPE, 4720, IDC_CPE_STRING, 4730, IDC_CPE_STRINGCOMBO, 4730, IDC_CPE_DATETIME, 4740, IDC_CPE_DATETIMEFORMAT, 4750, IDC_CPE_DATETIMESAMPLE, 4750, IDC_CPE_DATETIMEEDIT, 4760,
                       IDC_CPE_SERIALNUMBER, 4770, IDC_CPE_DISTRIBUTIONNUMBER, 4780, IDC_CPE_STARTNUMBER, 4790, IDC_CPE_STARTNUMBERTEXT, 4790, IDC_CPE_DISTRIBUTIONNUMEDIT, 4800, IDC_CPE_JOBNUMBER, 4810, IDC_CPE_TEXTSETTING, 4820,
                       IDC_CPE_TEXTSIZE, 4830, IDC_CPE_TEXTSIZELIST, 4830, IDC_CPE_TEXTANGLE, 4840, IDC_CPE_TEXTANGLELIST, 4840, IDC_DEFAULT, 9510, 0, 0};

// Declared ahead because ShowAll and Command use the page definition, while the definition itself
// needs the handlers and so has to come last.
extern const PAGEDEF kPage;

// Without a feature set the type is 0. Refresh reacts only to 2, so the number controls then stay
// shown.
LONG DlgType()
{
    const FEATURESET *pfs = PdModule()->Model.pFeatureSet;
    return pfs ? pfs->caps.nCopyProtect_DlgType : 0;
}

/* The Overlay tab's tool tip is the page's own here: the page is reached
 * only through the copy-protect dialog. */
LONG Check(HWND hDlg, LONG nCtrlId)
{
    // The signature is the one StoreStampStringChecked takes as its callback; Command also calls
    // it directly, with control 0, once the defaults are in the record.
    return DoConstraints(0, hDlg, GetPageToolTip(hDlg), nCtrlId, -1);
}

void ShowSample(HWND hDlg, PAGECTX *pCtx)
{
    WCHAR text[64] = {};
    if (g_pfnCopyProtectDateSample && g_pfnCopyProtectDateSample(pCtx, text, 64))
        SetDlgItemTextW(hDlg, IDC_CPE_DATETIMESAMPLE, text);
}

// A nonzero bDigit prints the number as it is, zero pads it to eight digits: 42 becomes "42" or
// "00000042".
void ShowStartNumber(HWND hDlg, const OEMDEV *pOem)
{
    char a[24];
    snprintf(a, sizeof a, pOem->bDigit ? "%d" : "%08d", (int)pOem->dwStartNumber);
    WCHAR w[24] = {};
    // Widening character by character is enough, as the text holds only ASCII digits and perhaps a
    // minus sign. The zeroed buffer and the limit of 23 keep the terminator.
    for (int i = 0; a[i] && i < 23; i++)
        w[i] = (WCHAR)a[i];
    SetDlgItemTextW(hDlg, IDC_CPE_STARTNUMBERTEXT, w);
}

// Asks the check boxes, not the record, so a tick not yet stored already counts.
bool NoneChosen(HWND hDlg)
{
    for (int id : {IDC_CPE_STRING, IDC_CPE_DATETIME, IDC_CPE_SERIALNUMBER, IDC_CPE_DISTRIBUTIONNUMBER, IDC_CPE_JOBNUMBER})
        if (IsDlgButtonChecked(hDlg, id) == BST_CHECKED)
            return false;
    return true;
}

/* The warning that at least one item must be chosen, then the stamp
 * string chosen.  Without the warning's texts the string is chosen all the
 * same: a stamp with no item is never left behind. */
void RequireOneItem(HWND hDlg, PAGECTX *pCtx)
{
    // A warning about the page's own choice: the warning caption, not the
    // device communication's.
    ShowMessageStrBox(hDlg, 1 * MSGTABLE_ROW_CCH, 260 * MSGTABLE_ROW_CCH);
    FocusDlgItem(hDlg, IDC_CPE_STRING);
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    // Record and box are both set: Refresh enables the string list by the record, while NoneChosen
    // reads the box and would raise the warning again if it stayed empty.
    if (pOem)
        pOem->bStamp = 1;
    CheckDlgButton(hDlg, IDC_CPE_STRING, BST_CHECKED);
}

void Refresh(HWND hDlg, PAGECTX *pCtx)
{
    const OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!pOem)
        return;
    // Comes first because it may set bStamp, and the enabling below follows the record's flags.
    if (NoneChosen(hDlg))
        RequireOneItem(hDlg, pCtx);
    EnableVisibleWnd(GetDlgItem(hDlg, IDC_CPE_STRINGCOMBO), pOem->bStamp != 0);
    for (int id : {IDC_CPE_DATETIMEFORMAT, IDC_CPE_DATETIMESAMPLE, IDC_CPE_DATETIMEEDIT})
        EnableVisibleWnd(GetDlgItem(hDlg, id), pOem->bTimeDate != 0);
    for (int id : {IDC_CPE_STARTNUMBER, IDC_CPE_STARTNUMBERTEXT, IDC_CPE_DISTRIBUTIONNUMEDIT})
        EnableVisibleWnd(GetDlgItem(hDlg, id), pOem->bDistributionNumber != 0);
    // Hiding comes after the enabling above, so that type 2 has the last word on the distribution
    // and job number controls.
    if (DlgType() == 2)
        for (int id : {IDC_CPE_DISTRIBUTIONNUMBER_ICON, IDC_CPE_DISTRIBUTIONNUMBER, IDC_CPE_STARTNUMBER, IDC_CPE_STARTNUMBERTEXT, IDC_CPE_DISTRIBUTIONNUMEDIT, IDC_CPE_JOBNUMBER})
            ShowDlgItem(hDlg, id, FALSE);
}

void ShowAll(HWND hDlg, PAGECTX *pCtx)
{
    FillPageControls(hDlg, &kPage, pCtx);
    FillStampStringCombo(hDlg);
    SelectStampStringCombo(hDlg, pCtx);
    ShowSample(hDlg, pCtx);
    if (const OEMDEV *pOem = GetPageOEMDev(pCtx))
        ShowStartNumber(hDlg, pOem);
}

void Init(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    // Done before the string list is selected below, so that the selection can follow the new
    // stamp type and number.
    if (pOem && !pOem->bStamp && !pOem->bTimeDate && !pOem->bSerialNo && !pOem->bDistributionNumber &&
        !pOem->bJobNumber) {
        // Nothing chosen: the first fixed string, without a word.
        pOem->bStamp = 1;
        pOem->nStampType = 0;
        pOem->nFixedStamp = 1;
    }
    FillStampStringCombo(hDlg);
    SelectStampStringCombo(hDlg, pCtx);
    ShowSample(hDlg, pCtx);
    if (pOem)
        ShowStartNumber(hDlg, pOem);
}

void Leave(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!pOem)
        return;
    // With no box ticked only the stamp string is set and nothing else is stored, so size and
    // angle keep their values in the record.
    if (NoneChosen(hDlg)) {
        RequireOneItem(hDlg, pCtx);
        return;
    }
    auto ticked = [&](int id) { return (BYTE)(IsDlgButtonChecked(hDlg, id) == BST_CHECKED); };
    pOem->bStamp = ticked(IDC_CPE_STRING);
    StoreStampStringCombo(hDlg, pCtx);
    pOem->bTimeDate = ticked(IDC_CPE_DATETIME);
    pOem->bSerialNo = ticked(IDC_CPE_SERIALNUMBER);
    pOem->bDistributionNumber = ticked(IDC_CPE_DISTRIBUTIONNUMBER);
    pOem->bJobNumber = ticked(IDC_CPE_JOBNUMBER);
    // The check rows were stored above. A list's rows carry a pointer to their OPTIONITEM as item
    // data, and its nId is what goes into the field.
    for (const PAGECTRL *c = kCtrls; c->nCtrlId; c++) {
        if (c->nKind != PAGECTL_COMBO)
            continue;
        HWND h = GetDlgItem(hDlg, c->nCtrlId);
        // A missing list counts like one without a selection, and the field then keeps its old
        // value.
        LRESULT sel = h ? SendMessageW(h, CB_GETCURSEL, 0, 0) : -1;
        LRESULT d = sel >= 0 ? SendMessageW(h, CB_GETITEMDATA, (WPARAM)sel, 0) : 0;
        // 0 and CB_ERR are not row pointers and must not be dereferenced.
        if (sel >= 0 && d && d != CB_ERR)
            SetPageField(pOem, c, ((const OPTIONITEM *)d)->nId);
    }
}

BOOL Command(HWND hDlg, PAGECTX *pCtx, WPARAM wParam)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!pOem)
        return FALSE;
    LONG id = LOWORD(wParam);
    UINT code = HIWORD(wParam);
    // CBN_SELENDOK comes when the user accepts a row, not when the list is closed without a
    // choice.
    if (id == IDC_CPE_STRINGCOMBO && code == CBN_SELENDOK) {
        StoreStampStringChecked(hDlg, pCtx, Check);
        RefreshPage(hDlg, &kPage, pCtx);
        return TRUE;
    }
    if (code != BN_CLICKED)
        return FALSE;
    switch (id) {
    case IDC_DEFAULT: {
        FocusDlgItem(hDlg, IDC_DEFAULT);
        const OEMDEV *d = GetDefaultOEMDev(pCtx);
        // Only this page's fields are copied, so the settings of other pages in the same record
        // survive. Without a default record the controls are just shown again from the present
        // values.
        if (d) {
            pOem->bStamp = d->bStamp;
            pOem->nStampType = d->nStampType;
            pOem->nFixedStamp = d->nFixedStamp;
            pOem->nRecordStamp = d->nRecordStamp;
            pOem->bTimeDate = d->bTimeDate;
            memcpy(&pOem->CP_DateTime, &d->CP_DateTime, sizeof pOem->CP_DateTime);
            pOem->bSerialNo = d->bSerialNo;
            pOem->bDistributionNumber = d->bDistributionNumber;
            pOem->dwStartNumber = d->dwStartNumber;
            pOem->bDigit = d->bDigit;
            pOem->bJobNumber = d->bJobNumber;
            pOem->nPatternSize = d->nPatternSize;
            pOem->nAngle = d->nAngle;
        }
        // The boxes have to follow the record before the page is refreshed, since Refresh judges
        // by the boxes whether an item is chosen.
        for (const PAGECTRL *c = kCtrls; c->nCtrlId; c++)
            SetPageControl(hDlg, c, pOem);
        SelectStampStringCombo(hDlg, pCtx);
        ShowSample(hDlg, pCtx);
        ShowStartNumber(hDlg, pOem);
        Check(hDlg, 0);
        RefreshPage(hDlg, &kPage, pCtx);
        return TRUE;
    }
    case IDC_CPE_DATETIMEEDIT:
        if (g_pfnCopyProtectDateDlg && g_pfnCopyProtectDateDlg(hDlg, pCtx) == IDOK)
            ShowSample(hDlg, pCtx);
        return TRUE;
    case IDC_CPE_DISTRIBUTIONNUMEDIT:
        // The dialog writes the number and its format into the record itself; only the text here
        // has to catch up.
        if (OpenShareNumberDlg(hDlg, pCtx) == IDOK)
            ShowStartNumber(hDlg, pOem);
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL DrawItem(HWND hDlg, PAGECTX *pCtx, const DRAWITEMSTRUCT *pdis)
{
    if (pdis->CtlID != (UINT)IDC_CPE_TEXTANGLELIST)
        return FALSE;
    // Item -1 means a list with no row to draw, which gets the focus rectangle alone. A pure focus
    // change skips the painting too.
    if (pdis->itemID != (UINT)-1 && (pdis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) {
        BOOL sel = (pdis->itemState & ODS_SELECTED) != 0;
        FillRect(pdis->hDC, &pdis->rcItem, GetSysColorBrush(sel ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        LRESULT d = SendMessageW(pdis->hwndItem, CB_GETITEMDATA, pdis->itemID, 0);
        LONG optId = d && d != CB_ERR ? ((const OPTIONITEM *)d)->nId : -1;
        WCHAR text[64] = {};
        // Up to 62 characters fit the buffer with their terminator; a longer row is drawn with its
        // picture but no text.
        if (SendMessageW(pdis->hwndItem, CB_GETLBTEXTLEN, pdis->itemID, 0) < 63)
            SendMessageW(pdis->hwndItem, CB_GETLBTEXT, pdis->itemID, (LPARAM)text);
        // Option 0 takes picture 2, option 1 picture 1, and any other id, also the -1 of a row
        // without data, picture 0.
        DrawItemStripBitmapText(pdis, 11100, 11101, optId == 0 ? 2 : optId == 1 ? 1 : 0, text, 32, 32);
    }
    // DrawFocusRect inverts, so a second call on the same spot removes the rectangle. A focus
    // change thus toggles it, while a full repaint has wiped it and must draw it again if the list
    // has the focus.
    if (pdis->itemAction == ODA_FOCUS || ((pdis->itemState & ODS_FOCUS) && GetFocus() == pdis->hwndItem) ||
        pdis->itemID == (UINT)-1)
        DrawFocusRect(pdis->hDC, &pdis->rcItem);
    return TRUE;
}

const PAGEDEF kPage = {
    .nTemplateId = IDD_COPYPROTECTTEXTPAGE, .nKind = PAGEKIND_DIALOG, .nTextTable = CTRLTEXT_COPYPROTECTEDIT,
    .dwHelpContext = 4700, .pHelpIds = kHelp, .pReadOnlyIds = kReadOnly, .pCtrls = kCtrls,
    .pszClipName = WSTR("Copy Protect: Print Items"), .pfnInit = Init, .pfnRefresh = Refresh, .pfnCommand = Command,
    .pfnDrawItem = DrawItem,
};

} // namespace

INT_PTR CALLBACK CopyProtectTextPageProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    INT_PTR r = RunPageProc(&kPage, hDlg, uMsg, wParam, lParam);
    PAGECTX *pCtx = GetStoredPageCtx(hDlg);
    if (uMsg == CPM_ENTERPAGE && pCtx) {
        // The constraints run before the controls are loaded, so the page shows the record as the
        // check leaves it.
        DoConstraints(0, hDlg, NULL, 0, -1);
        ShowAll(hDlg, pCtx);
        RefreshPage(hDlg, &kPage, pCtx);
        return TRUE;
    }
    if (uMsg == CPM_LEAVEPAGE && pCtx) {
        Leave(hDlg, pCtx);
        // A dialog procedure hands back a message's result through DWLP_MSGRESULT, with TRUE to
        // say it was handled. It is 0 even when Leave had to choose the string.
        SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, 0);
        return TRUE;
    }
    return r;
}
