// The Basics page of the document sheet (template 100): its lists, set-up,
// set-active fill, readers, kill-active, apply, state refresher and
// drawing.  The control handlers are in basicscmd.cpp.
#include "pdbase.h"
#include "pages/basics.h"
#include "ui/dlgstate.h"
#include "iface/pduiproc_iface.h"
#include "pageframe/dispstr.h"
#include "pageframe/hints.h"
#include "pages/pageflow.h"
#include "pageframe/preview.h"
#include "pageframe/cliptest.h"
#include "model/helpers.h"
#include "pageframe/uihelpers.h"
#include "model/dmservices.h"
#include "model/pagesync.h"
#include "devmode/sheetrules.h"
#include "feature/paperid.h"
#include "res/pdresid.h"
#include "pdmodule.h"
#include "pdtext.h"
#include "pages/otherpage.h"
#include "constraints/constrcheck.h"
#include <commctrl.h>
#include <prsht.h>
#include <string.h>

namespace basics {

namespace {

// Controls whose field the user cannot change on a read-only sheet.
const LONG kReadOnly[] = {IDC_PREVIEW, IDC_SETTING_ICON_PANEL, IDC_VIEWTOGGLE, IDC_FAVOURITE_SETTINGS_GROUP, IDC_EASYSETLIST, IDC_EASYSETSAVE, IDC_EASYSETEDIT, IDC_PAPERSIZE_LABEL, IDC_PAPERSIZE, IDC_OUTPAPERSIZE_LABEL, IDC_OUTPAPERSIZE, IDC_ORIENTATION_LABEL, IDC_ORIENTATION,
                          IDC_LANDSCAPE, IDC_PAPER_SELECT_LABEL, IDC_PAPER_SELECT, IDC_DEFAULTSOURCE_LABEL, IDC_DEFAULTSOURCE, IDC_COPIES_LABEL, IDC_COPIES, IDC_COPIES_SPIN, IDC_COPIES_RANGE, IDC_COLLATE, IDC_JOBOFFSET, IDC_ZOOM_GROUP, IDC_SCALEAUTO,
                          IDC_MANUAL, IDC_SCALE, IDC_SCALE_SPIN, IDC_PAPER_SETTING_LABEL, IDC_OUTPUTMETHOD_LABEL, IDC_OUTPUTMETHOD, IDC_DEFAULT, 0};

// Pairs of control id and help topic, closed by the 0, 0 pair, so an entry must always add two
// numbers. Labels, icons and panes carry the topic of the control they belong to: the copies
// label, field, spin and range text all give 1090. By the WinHelp convention, -1 marks a control
// without help.
const DWORD kHelp[] = {
    IDC_PREVIEW_FRAME, (DWORD)-1, IDC_PREVIEW, (DWORD)-1, IDC_SETTING_ICON_PANEL, (DWORD)-1, IDC_SEPARATOR, (DWORD)-1, IDC_EASYSETEDIT_LINE, (DWORD)-1, IDC_SEPARATOR_LINE, (DWORD)-1,
    IDC_HINTICON, (DWORD)-1, IDC_HINTTEXT, (DWORD)-1, IDC_FAVOURITE_SETTINGS_GROUP, 9570, IDC_EASYSETLIST, 9570, IDC_EASYSETSAVE, 9580, IDC_EASYSETEDIT, 9590, IDC_ORIENTATION_LABEL, 1010, IDC_ORIENTATION_PANE, 1010,
    IDC_ORIENTATION, 1020, IDC_LANDSCAPE, 1030, IDC_PAPERSIZE_LABEL, 1040, IDC_PAPERSIZE, 1040, IDC_OUTPUT_SIZE_PANE, 1050, IDC_OUTPAPERSIZE_LABEL, 1050, IDC_OUTPAPERSIZE, 1050, IDC_ZOOM_GROUP, 1060, IDC_SCALEAUTO_ICON, 1060,
    IDC_SCALEAUTO, 1060, IDC_MANUAL, 1060, IDC_SCALE, 1060, IDC_SCALE_SPIN, 1060, IDC_PAPER_SETTING_LABEL, 1060, IDC_DEFAULTSOURCE_ICON, 1070, IDC_DEFAULTSOURCE_LABEL, 1070, IDC_DEFAULTSOURCE, 1070, IDC_PAPER_SELECT_LABEL, 1080,
    IDC_PAPER_SELECT, 1080, IDC_MEDIATYPEDETAIL_ICON, 1080, IDC_COPIES_LABEL, 1090, IDC_COPIES, 1090, IDC_COPIES_SPIN, 1090, IDC_COPIES_RANGE, 1090, IDC_COLLATE_ICON, 1100, IDC_COLLATE_PANE, 1100, IDC_COLLATE, 1100,
    IDC_OUTPUTMETHOD_ICON, 1110, IDC_OUTPUTMETHOD_LABEL, 1110, IDC_OUTPUTMETHOD, 1110, IDC_USER_SETTING, 1130, IDC_AUTHENTICATION_DEPARTMENT, 1132, IDC_AUTHENTICATION_DEPARTMENT_ICON, 1132, IDC_PAPEROPTION1_ICON, 1135, IDC_PAPEROPTION1, 1135, IDC_PAPEROPTION2_ICON, 1136,
    IDC_PAPEROPTION2, 1136, IDC_DIVIDE_PANE, 1140, IDC_JOBOFFSET, 1140, IDC_JOBOFFSET_ICON, 1140, IDC_PAPER_SETTING, 1150, IDC_MEDIATYPEDETAIL, 1160, IDC_DEFAULT, 9510, IDC_WEBBUTTON, 9520, IDC_VIEWTOGGLE, 11000,
    0, 0};

// The position of a FEATURECAPS field when the structure is read as an array of LONG: a field at
// byte offset 12 gives 3. This holds only while the fields in front of it fill whole LONGs. Rows
// that depend on no capability carry -1 instead.
#define CAP(f) (LONG)(offsetof(FEATURECAPS, f) / sizeof(LONG))
// Offset and width of a record field, so that a table row can name a BYTE flag and a SHORT code in
// the same way. The width comes from the field's own type and follows it when that type changes.
#define FIELD(f) .wOffset = (WORD)offsetof(OEMDEV, f), .cbField = (WORD)sizeof(((OEMDEV *)0)->f)

// Collation kept in step in the public DEVMODE once its change stands.
BOOL CollateToPublic(HWND, PAGECTX *pCtx)
{
    // The collate row in kCtrls names no public DEVMODE field, so this hook makes the copy and
    // turns the record's flag into one of the DMCOLLATE constants.
    const OEMDEV *pOem = GetPageOEMDev(pCtx);
    DEVMODEW *pdm = GetPagePublicDM(pCtx);
    // Without a record or a public DEVMODE there is nothing to copy, and the change still stands,
    // because the answer is TRUE either way.
    if (pOem && pdm)
        pdm->dmCollate = pOem->bCollate ? DMCOLLATE_TRUE : DMCOLLATE_FALSE;
    return TRUE;
}

// The rows of the engine's change sequence (the orientation, the output
// method, the check boxes and the dialog buttons; the tray and the paper
// type are rows the page's own command hands to it, basicscmd.cpp); the
// sizes, zoom and copies are the page's own (basicscmd.cpp).
#define DMFIELD(f) .wDmOffset = (WORD)offsetof(DEVMODEW, f), .cbDmField = (WORD)sizeof(((DEVMODEW *)0)->f)
// The two orientation rows share one field and one picture and differ in nValue, the value their
// radio button stands for. Rows with a CAP index belong to options that only some models have, and
// Init hides those controls by the same flags. The empty row at the end closes the table and must
// stay last.
const PAGECTRL kCtrls[] = {
    {.nCtrlId = IDC_ORIENTATION, .nKind = PAGECTL_RADIO, FIELD(nOrientation), .nCapability = -1,
     .nPictureId = IDC_ORIENTATION_PANE, .nValue = OEMDEV_ORIENT_PORTRAIT, .pfnAfterChange = OrientationStands,
     .pfnBeforeSet = HoldOrientationView, .pfnAfterRules = ReleaseOrientationView, DMFIELD(dmOrientation)},
    {.nCtrlId = IDC_LANDSCAPE, .nKind = PAGECTL_RADIO, FIELD(nOrientation), .nCapability = -1,
     .nPictureId = IDC_ORIENTATION_PANE, .nValue = OEMDEV_ORIENT_LANDSCAPE, .pfnAfterChange = OrientationStands,
     .pfnBeforeSet = HoldOrientationView, .pfnAfterRules = ReleaseOrientationView, DMFIELD(dmOrientation)},
    {.nCtrlId = IDC_OUTPUTMETHOD, .nKind = PAGECTL_COMBO, FIELD(nOutputMethod), .pfnRows = OutputMethodRows,
     .nCapability = -1, .pfnBeforeSet = NoteOutputMethod, .pfnAfterRules = AskForTheMethodsFields},
    {.nCtrlId = IDC_COLLATE, .nKind = PAGECTL_CHECK, FIELD(bCollate), .nCapability = -1,
     .nPictureId = IDC_COLLATE_PANE, .pfnAfterChange = CollateToPublic},
    {.nCtrlId = IDC_USER_SETTING, .nKind = PAGECTL_OPENER, .nCapability = -1, .pfnOpen = OpenUserSettingButton},
    // The login is no preset setting: the sheet is told, the preset
    // selection stays.
    {.nCtrlId = IDC_AUTHENTICATION_DEPARTMENT, .nKind = PAGECTL_OPENER, .nCapability = -1,
     .pfnOpen = OpenAuthenticationButton, .bKeepPreset = TRUE},
    {.nCtrlId = IDC_JOBOFFSET, .nKind = PAGECTL_CHECK, FIELD(bJobOffset), .nCapability = CAP(bJobOffset),
     .nPictureId = IDC_DIVIDE_PANE},
    {.nCtrlId = IDC_PAPEROPTION1, .nKind = PAGECTL_CHECK, FIELD(bPaperOption1), .nCapability = CAP(bPaperOption1),
     .nPictureId = IDC_COLLATE_PANE},
    {.nCtrlId = IDC_PAPEROPTION2, .nKind = PAGECTL_CHECK, FIELD(bPaperOption2), .nCapability = CAP(bPaperOption2),
     .nPictureId = IDC_COLLATE_PANE},
    {},
};
#undef DMFIELD

// Item heights of the owner-drawn combo boxes.
int ItemHeightOf(UINT id)
{
    // Zero stands for a control that is not one of the page's owner-drawn combo boxes, and
    // MeasureItem then declines the message. The output methods get twice the height of the others
    // because DrawItem puts a picture beside their text.
    switch (id) {
    case IDC_PAPERSIZE:
    case IDC_PAPER_SELECT:
    case IDC_DEFAULTSOURCE:
    case IDC_OUTPAPERSIZE:
        return 16;
    case IDC_OUTPUTMETHOD:
        return 32;
    default:
        return 0;
    }
}

PDUIMODEL *Ui()
{
    return PdModule()->pUi;
}

// The model's option rows (cb bytes each, ended by an empty keyword) into
// a combo box, each item's data its row.
void FillRowCombo(HWND hDlg, int nCtrlId, const void *pRows, DWORD cb)
{
    // Serves tables of different row sizes: cb is the whole row, and the rows need only share the
    // OPTIONITEM head with the name right behind it. A cb that doesn't match the table would make
    // the walk read keywords from the middle of rows.
    HWND h = GetDlgItem(hDlg, nCtrlId);
    if (!h)
        return;
    // The list is emptied before the table is looked at, so a model without such a table ends with
    // an empty combo box, not with the rows of an earlier fill.
    SendMessageW(h, CB_RESETCONTENT, 0, 0);
    const BYTE *rows = (const BYTE *)pRows;
    for (const BYTE *r = rows; r && cb && r[offsetof(OPTIONITEM, szKeyword)]; r += cb) {
        WCHAR name[49] = {};
        // The name length depends on the row size. It must not exceed 48, because the buffer holds
        // 49 characters and the terminator is written at name[cch].
        UINT cch = OptionNameCch(cb);
        memcpy(name, r + sizeof(OPTIONITEM), cch * sizeof(WCHAR)); // the name follows the head
        name[cch] = 0;
        // The index the combo box returns is used for the item data, since a sorted list may place
        // the text elsewhere than at the end. A negative answer means the item was not added, and
        // it gets no data.
        LRESULT at = SendMessageW(h, CB_ADDSTRING, 0, (LPARAM)name);
        // The item data is the address of the row itself and no copy, so the table must live as
        // long as the combo box holds its items.
        if (at >= 0)
            SendMessageW(h, CB_SETITEMDATA, (WPARAM)at, (LPARAM)r);
    }
}

void AddPaperItem(HWND h, const PAPERLISTITEM *p)
{
    WCHAR name[49] = {};
    // The whole name field is copied, and the zeroed buffer supplies the terminator, which holds
    // as long as szName has at most 48 characters.
    memcpy(name, p->szName, sizeof p->szName);
    LRESULT at = SendMessageW(h, CB_ADDSTRING, 0, (LPARAM)name);
    if (at >= 0)
        SendMessageW(h, CB_SETITEMDATA, (WPARAM)at, (LPARAM)p);
}

// A size list into its combo box: every row but the user size, then the
// user size last.
void FillPaperCombo(HWND hDlg, int nCtrlId, const PAPERLISTITEM *pList, LONG nCount)
{
    HWND h = GetDlgItem(hDlg, nCtrlId);
    // A missing or empty list returns before the reset, so the combo box keeps what it showed.
    // FillRowCombo differs here and empties its list first.
    if (!h || !pList || nCount <= 0)
        return;
    SendMessageW(h, CB_RESETCONTENT, 0, 0);
    const PAPERLISTITEM *user = nullptr;
    // The list ends at its count or at the first empty keyword, whichever comes first.
    for (LONG i = 0; i < nCount && pList[i].szKeyword[0]; i++) {
        if (pList[i].nPaperId == PAPERID_USER) {
            // Only the first user-size row is kept, and further ones are dropped. With rows A4,
            // user, A3 the combo box shows A4, A3, user.
            if (!user)
                user = &pList[i];
            continue;
        }
        AddPaperItem(h, &pList[i]);
    }
    if (user)
        AddPaperItem(h, user);
}

// The combo item whose row has that paper code, or -1.
LRESULT FindPaperItem(HWND h, LONG nCode)
{
    // A position in the paper list can't serve as a combo index, because FillPaperCombo moves the
    // user size to the end. The search therefore goes through the item data and compares paper
    // codes.
    LRESULT n = SendMessageW(h, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; i++) {
        LRESULT d = SendMessageW(h, CB_GETITEMDATA, (WPARAM)i, 0);
        if (d != CB_ERR && d && ((const PAPERLISTITEM *)d)->nPaperId == nCode)
            return i;
    }
    return -1;
}

void SetIntField(HWND hDlg, int nEdit, int nSpin, LONG nValue)
{
    // Shared by the zoom and the copies field. Both calls below can raise EN_CHANGE, and
    // OnZoomChange and OnCopiesChange ignore it while nFilling is above zero. It is a counter and
    // no flag because FillPage has already raised it when it calls in here: 1 becomes 2 and goes
    // back to 1, and the page still counts as being filled.
    PageState &s = StateOf(hDlg);
    s.nFilling++;
    HWND hSpin = GetDlgItem(hDlg, nSpin);
    if (hSpin)
        SendMessageW(hSpin, UDM_SETPOS32, 0, (LPARAM)nValue);
    // The text is written after the spin. The spin holds its position within its range, so a value
    // outside it is still shown as it stands in the record.
    SetDlgItemInt(hDlg, nEdit, (UINT)nValue, FALSE);
    s.nFilling--;
}

void DrawPicture(const DRAWITEMSTRUCT *pdis, int nImage, int nMask)
{
    // The bitmap is loaded here only for its width and released at once, as the drawing below
    // works from the resource ids. If loading fails, the width counts as 0.
    HBITMAP hbm = LoadPreviewBitmap(nImage);
    BITMAP bm = {};
    if (hbm) {
        GetObjectW(hbm, sizeof bm, &bm);
        DeleteObject(hbm);
    }
    FillRect(pdis->hDC, &pdis->rcItem, GetSysColorBrush(COLOR_BTNFACE));
    // Centred across the item and flush with its top: an item 60 wide with a picture 32 wide
    // starts it 14 from the left edge.
    int x = pdis->rcItem.left + ((pdis->rcItem.right - pdis->rcItem.left) - bm.bmWidth) / 2;
    DrawMaskedBitmap(pdis->hDC, nImage, nMask, x, pdis->rcItem.top);
}

// The output-method picture of an option id: image and mask.
void OutputMethodPicture(LONG nId, UINT *pImage, UINT *pMask)
{
    // Each picture has its mask under the next number: id 7 gives image 771 and mask 772. An id
    // without a case of its own, including the 0 that DrawItem passes for an item without a row,
    // gets 767 and 768.
    switch (nId) {
    case 3: *pImage = 769; break;
    case 7: *pImage = 771; break;
    case 8: *pImage = 773; break;
    case 9: *pImage = 775; break;
    case 10: *pImage = 777; break;
    case 11: *pImage = 781; break;
    default: *pImage = 767; break;
    }
    *pMask = *pImage + 1;
}

// Paints the owner-drawn combo items and the picture panes. FALSE means the control is none of
// them. The panes show the record as it is now, so a handler that changes a field must invalidate
// its pane to have the picture follow.
BOOL DrawItem(HWND hDlg, PAGECTX *pCtx, const DRAWITEMSTRUCT *pdis)
{
    const OEMDEV *pOem = GetPageOEMDev(pCtx);
    switch (pdis->CtlID) {
    case IDC_PAPERSIZE:
    case IDC_OUTPAPERSIZE:
    case IDC_PAPER_SELECT:
    case IDC_DEFAULTSOURCE:
    case IDC_OUTPUTMETHOD: {
        if (pdis->CtlType != ODT_COMBOBOX)
            return FALSE;
        BOOL sel = (pdis->itemState & ODS_SELECTED) != 0;
        FillRect(pdis->hDC, &pdis->rcItem, GetSysColorBrush(sel ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        // An item number of -1 comes for a combo box with nothing to show, so only the background
        // is painted.
        if (pdis->itemID == (UINT)-1)
            return TRUE;
        WCHAR text[CTRLTEXT_CCH + 1] = {};
        // The text is fetched only when it fits the buffer with its terminator. A longer one
        // leaves the item without text.
        if (SendMessageW(pdis->hwndItem, CB_GETLBTEXTLEN, pdis->itemID, 0) < CTRLTEXT_CCH)
            SendMessageW(pdis->hwndItem, CB_GETLBTEXT, pdis->itemID, (LPARAM)text);
        const BYTE *row = (const BYTE *)pdis->itemData;
        LONG marked = 0;
        WORD icon = 0;
        // An item without a row can report 0 or CB_ERR as its data, and neither may be followed as
        // a pointer.
        if (row && row != (const BYTE *)(LONG_PTR)CB_ERR) {
            // The flag and the icon are read through OPTIONITEM offsets for the paper lists too,
            // so PAPERLISTITEM must keep the same head. Copying byte by byte avoids any demand on
            // how the rows are aligned.
            memcpy(&marked, row + offsetof(OPTIONITEM, nUnavailable), sizeof marked);
            memcpy(&icon, row + offsetof(OPTIONITEM, wMarker), sizeof icon);
            // The tray, media type and output method lists hold the model's
            // option rows: a choice the rules forbid on this sheet is marked
            // in the sheet's own table.
            const char *kw = pdis->CtlID == IDC_DEFAULTSOURCE  ? "InTray"
                             : pdis->CtlID == IDC_PAPER_SELECT ? "MediaType"
                             : pdis->CtlID == IDC_OUTPUTMETHOD ? "OutputMethod"
                                                               : nullptr;
            CHAR key[33] = {};
            PdCopyText(key, sizeof key, (const CHAR *)row + offsetof(OPTIONITEM, szKeyword), 32);
            // For the two paper lists kw is null, so only the row's own nUnavailable can mark
            // them.
            if (kw && key[0] && IsSheetOptionKeyMarked(pCtx, kw, key)) {
                marked = 1;
                // An icon the row brings itself takes precedence, and the warning sign fills in
                // only where the row has none.
                if (!icon)
                    icon = (WORD)(ULONG_PTR)IDI_WARNING;
            }
        } else {
            // CB_ERR is turned into null here so that the plain test of row before RowIdOf is
            // enough.
            row = nullptr;
        }
        if (pdis->CtlID == IDC_OUTPUTMETHOD) {
            UINT image, mask;
            OutputMethodPicture(row ? RowIdOf(row) : 0, &image, &mask);
            DrawItemIconOverlayText(pdis, image, mask, 0, text, marked ? 779 : 0, marked ? 780 : 0);
        } else {
            DrawItemSysIconText(pdis, marked ? icon : 0, text);
        }
        if (pdis->itemState & ODS_FOCUS)
            DrawFocusRect(pdis->hDC, &pdis->rcItem);
        return TRUE;
    }
    case IDC_ORIENTATION_PANE:
        // Without a record the panes fall to their second picture, here the one for landscape.
        if (pOem && pOem->nOrientation == OEMDEV_ORIENT_PORTRAIT)
            DrawPicture(pdis, 192, 193);
        else
            DrawPicture(pdis, 408, 409);
        return TRUE;
    case IDC_COLLATE_PANE:
        if (pOem && pOem->bCollate)
            DrawPicture(pdis, 194, 195);
        else
            DrawPicture(pdis, 196, 197);
        return TRUE;
    case IDC_DIVIDE_PANE:
        if (pOem && pOem->bJobOffset)
            DrawPicture(pdis, 6073, 6074);
        else
            DrawPicture(pdis, 6075, 6076);
        return TRUE;
    case IDC_OUTPUT_SIZE_PANE:
        DrawPicture(pdis, 431, 432);
        return TRUE;
    case IDC_MEDIATYPEDETAIL_ICON:
        FillRect(pdis->hDC, &pdis->rcItem, GetSysColorBrush(COLOR_BTNFACE));
        DrawMaskedBitmap(pdis->hDC, 198, 199, pdis->rcItem.left, pdis->rcItem.top);
        return TRUE;
    default:
        return FALSE;
    }
}

// ---- set-up -----------------------------------------------------------------

void Init(HWND hDlg, PAGECTX *pCtx)
{
    (void)pCtx;
    const FEATURESET *fs = Features();
    LONG zmin = fs ? fs->nZoomMin : 25, zmax = fs ? fs->nZoomMax : 400;
    // A limit of zero or less in the feature set counts as not given, and the bounds 25 and 400
    // used without a feature set take its place.
    if (zmax <= 0)
        zmax = 400;
    if (zmin <= 0)
        zmin = 25;
    SendDlgItemMessageW(hDlg, IDC_SCALE, EM_LIMITTEXT, (WPARAM)GetMaxDigits(zmin, zmax), 0);
    HWND hZoomSpin = GetDlgItem(hDlg, IDC_SCALE_SPIN);
    if (hZoomSpin) {
        SendMessageW(hZoomSpin, UDM_SETBUDDY, (WPARAM)GetDlgItem(hDlg, IDC_SCALE), 0);
        // UDM_SETRANGE takes the maximum in the low word and the minimum in the high word, each as
        // a 16-bit number, hence the order zmax, zmin.
        SendMessageW(hZoomSpin, UDM_SETRANGE, 0, MAKELPARAM(zmax, zmin));
    }
    WCHAR fmt[49] = {}, text[128] = {};
    GetDlgItemTextW(hDlg, IDC_ZOOM_GROUP, fmt, 49);
    // The caption of the group serves as the format for the two limits, so its text in the dialog
    // needs two integer places in the order minimum, maximum. An empty caption is left alone.
    if (fmt[0]) {
        wsprintfW(text, fmt, (int)zmin, (int)zmax);
        SetDlgItemTextW(hDlg, IDC_ZOOM_GROUP, text);
    }

    LONG cmin = fs ? fs->nCopiesMin : 1, cmax = fs ? fs->nCopiesMax : 999;
    SendDlgItemMessageW(hDlg, IDC_COPIES, EM_LIMITTEXT, (WPARAM)GetMaxDigits(cmin, cmax), 0);
    HWND hCopySpin = GetDlgItem(hDlg, IDC_COPIES_SPIN);
    if (hCopySpin) {
        // The copies count must be read and shown as decimal, so a spin set to another base is put
        // back to 10.
        if (SendMessageW(hCopySpin, UDM_GETBASE, 0, 0) != 10)
            SendMessageW(hCopySpin, UDM_SETBASE, 10, 0);
        SendMessageW(hCopySpin, UDM_SETRANGE, 0, MAKELPARAM(cmax, cmin));
    }
    const WCHAR *rangeFmt = WSTR("[%d...%d]");
    PDUIMODEL *pUi = Ui();
    if (pUi) {
        // Rows with control id -1 are texts found by their key. The table ends at a row that has
        // neither an id nor a key. A "CopiesRange" row with an empty text is passed over and the
        // search goes on.
        for (const CTRLTEXTTABLE *r = pUi->pCtrlText[CTRLTEXT_BASIC]; r && (r->nCtrlId[0] || r->szKey[0]); r++)
            if (r->nCtrlId[0] == -1 && strcmp(r->szKey, "CopiesRange") == 0 && r->szText[0]) {
                rangeFmt = r->szText;
                break;
            }
        // The common table is consulted only while the format still starts with '[', as the
        // built-in one does. A Basics text that starts with another character is final.
        if (rangeFmt[0] == '[')
            for (const CTRLTEXTTABLE *r = pUi->pCtrlText[CTRLTEXT_COMMON]; r && (r->nCtrlId[0] || r->szKey[0]);
                 r++)
                if (r->nCtrlId[0] == -1 && strcmp(r->szKey, "CopiesRange") == 0 && r->szText[0]) {
                    rangeFmt = r->szText;
                    break;
                }
    }
    WCHAR range[CTRLTEXT_CCH + 1] = {};
    PdCopyText(range, CTRLTEXT_CCH + 1, rangeFmt);
    // With the built-in format and the limits 1 and 999 the field reads "[1...999]". A format from
    // the text tables must likewise take exactly these two integers.
    wsprintfW(text, range, (int)cmin, (int)cmax);
    SetDlgItemTextW(hDlg, IDC_COPIES_RANGE, text);

    // Without capabilities each option below counts as absent, and its controls are hidden.
    const FEATURECAPS *caps = Caps();
    BOOL opt1 = caps && caps->bPaperOption1, opt2 = caps && caps->bPaperOption2;
    BOOL detail = caps && caps->bMediaTypeDetail, perTray = caps && caps->bPaperSourceTraySetting;
    if (!opt1) {
        ShowDlgItem(hDlg, IDC_PAPEROPTION1, FALSE);
        ShowDlgItem(hDlg, IDC_PAPEROPTION1_ICON, FALSE);
    }
    if (!opt2) {
        ShowDlgItem(hDlg, IDC_PAPEROPTION2, FALSE);
        ShowDlgItem(hDlg, IDC_PAPEROPTION2_ICON, FALSE);
    }
    // The detail button and the paper type list exclude each other: a model shows the one or the
    // other, and ReadMediaType goes by the same flag.
    ShowDlgItem(hDlg, IDC_MEDIATYPEDETAIL, detail);
    ShowDlgItem(hDlg, IDC_PAPER_SELECT_LABEL, !detail);
    ShowDlgItem(hDlg, IDC_PAPER_SELECT, !detail);
    if (!(caps && caps->bJobOffset)) {
        ShowDlgItem(hDlg, IDC_JOBOFFSET_ICON, FALSE);
        ShowDlgItem(hDlg, IDC_DIVIDE_PANE, FALSE);
        ShowDlgItem(hDlg, IDC_JOBOFFSET, FALSE);
    }
    if (!perTray)
        ShowDlgItem(hDlg, IDC_PAPER_SETTING, FALSE);
    // The icon serves the detail button as well as the per-tray settings, so it goes only when the
    // model has neither. With per-tray settings RefreshStep later shows or hides it by the chosen
    // tray.
    if (!detail && !perTray)
        ShowDlgItem(hDlg, IDC_MEDIATYPEDETAIL_ICON, FALSE);
}

void RefreshStep(HWND hDlg, PAGECTX *pCtx)
{
    // Brings the enabled and visible state of the controls in line with the record. It writes
    // nothing to the record, so it can run after any change, and the handlers call Refresh last
    // for that reason.
    const OEMDEV *pOem = GetPageOEMDev(pCtx);
    const FEATURECAPS *caps = Caps();
    BOOL manual = pOem && !pOem->bScaleAuto;
    // The zoom field follows Manual, but a field the rules disabled (the
    // zoom fixed at 100 % under a poster) stays disabled, its arrows too.
    EnableCtrlByConstraint(hDlg, IDD_BASICSPAGE, IDC_SCALE, 0, manual);
    // This asks whether the zoom field is enabled and so must come after the call above, which
    // settles that state by the rules.
    EnableVisibleWnd(GetDlgItem(hDlg, IDC_SCALE_SPIN), manual && IsWindowEnabled(GetDlgItem(hDlg, IDC_SCALE)));
    if (caps && caps->bPaperSourceTraySetting && pOem) {
        // The paper type is the user's choice only with the automatic tray, since any other tray
        // brings its own type. Disabling the list also matters on leaving: ReadMediaType takes a
        // disabled list as a sign not to store the type shown in it.
        BOOL autoTray = pOem->nDefaultSource == AutoTrayId();
        int typeCtrl = caps->bMediaTypeDetail ? IDC_MEDIATYPEDETAIL : IDC_PAPER_SELECT;
        ShowDlgItem(hDlg, IDC_MEDIATYPEDETAIL_ICON, !autoTray);
        EnableVisibleWnd(GetDlgItem(hDlg, typeCtrl), autoTray);
    }
    EnableDevWebPageButton(hDlg, pCtx);
    // The button and its icon are only hidden here and not shown again, which is enough because
    // the test rests on the model's capabilities and not on a setting.
    if (!(caps && (caps->bUserAuthentication || caps->bAccountTrackSetting))) {
        ShowDlgItem(hDlg, IDC_AUTHENTICATION_DEPARTMENT_ICON, FALSE);
        ShowDlgItem(hDlg, IDC_AUTHENTICATION_DEPARTMENT, FALSE);
    }
}

// Leaving the page: every reader in order; the failing one's control gets
// the focus.  Controls that are hidden, disabled or have nothing to choose
// never hold the user on the page.
BOOL KillActive(HWND hDlg, PAGECTX *pCtx, LONG *pnFail)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!pOem)
        return TRUE;
    PageState &s = StateOf(hDlg);
    // While this is set, RangeRefused reports numbers outside their range, which it lets pass
    // during typing. The steps below therefore note a failure in ok and run on to the single exit,
    // where the mark is taken off; an early return would leave it on.
    s.bValidating = TRUE;
    BOOL ok = TRUE;
    LONG n = 0;
    // Only a size list with rows and nothing chosen in it holds the user here. A page without
    // papers could otherwise not be left at all.
    if (InPaperList(pCtx, &n) && n > 0 && !ReadPaperSize(hDlg, pCtx) &&
        SendDlgItemMessageW(hDlg, IDC_PAPERSIZE, CB_GETCOUNT, 0, 0) > 0) {
        *pnFail = IDC_PAPERSIZE;
        ok = FALSE;
    }
    if (ok) {
        // The result is not looked at: without a chosen output size the record keeps the one it
        // has.
        ReadOutPaperSize(hDlg, pCtx);
        pOem->bScaleAuto = IsDlgButtonChecked(hDlg, IDC_SCALEAUTO) == BST_CHECKED ? 1 : 0;
        if (!ReadZoom(hDlg, pCtx)) {
            *pnFail = IDC_SCALE;
            ok = FALSE;
        }
    }
    if (ok) {
        // TRUE tells the reader that the page is being left, so a changed orientation also has the
        // binding, N-up, booklet and layout fields adjusted.
        ReadOrientation(hDlg, pCtx, TRUE);
        const FEATURECAPS *caps = Caps();
        // The paper type and the tray can't fail the page. A list with nothing chosen leaves its
        // field in the record as it was.
        if (!(caps && caps->bMediaTypeDetail))
            ReadMediaType(hDlg, pCtx);
        ReadTray(hDlg, pCtx);
        if (!ReadCopies(hDlg, pCtx)) {
            *pnFail = IDC_COPIES;
            ok = FALSE;
        }
    }
    if (ok) {
        ReadCollate(hDlg, pCtx);
        HWND hMethod = GetDlgItem(hDlg, IDC_OUTPUTMETHOD);
        // The reader stands first in the condition and so runs in every case. Its failure counts
        // only when the user could see the list, use it and pick something from it.
        if (!ReadOutputMethod(hDlg, pCtx) && hMethod && IsWindowVisible(hMethod) && IsWindowEnabled(hMethod) &&
            SendMessageW(hMethod, CB_GETCOUNT, 0, 0) > 0) {
            *pnFail = IDC_OUTPUTMETHOD;
            ok = FALSE;
        }
    }
    s.bValidating = FALSE;
    // The caller may use *pnFail only after FALSE. What the readers stored before the failing one
    // stays in the record, as nothing is rolled back here.
    return ok;
}

void Apply(HWND, PAGECTX *pCtx)
{
    // The handlers and readers have already written the choices into the record, so only the
    // dimensions that follow from them are worked out once more.
    RecalcPaperDimensions(pCtx);
}

void ClipTest(HWND hDlg, DWORD dwMode)
{
    // The controls whose texts are measured are listed by kind, as each kind is tested in its own
    // way. A new label, radio button or list on the page is tested only when its id is added here.
    static const int kLabels[] = {IDC_PAPERSIZE_LABEL, IDC_OUTPAPERSIZE_LABEL, IDC_DEFAULTSOURCE_LABEL, IDC_PAPER_SELECT_LABEL,
                                  IDC_OUTPUTMETHOD_LABEL, IDC_ORIENTATION_LABEL, IDC_COPIES_LABEL, IDC_COPIES_RANGE};
    for (int id : kLabels)
        ClipTestCtrlText(hDlg, id, CLIPKIND_STATIC, NULL, dwMode);
    static const int kRadios[] = {IDC_ORIENTATION, IDC_LANDSCAPE, IDC_SCALEAUTO, IDC_MANUAL};
    for (int id : kRadios)
        ClipTestCtrlText(hDlg, id, CLIPKIND_RADIO, NULL, dwMode);
    static const int kCombos[] = {IDC_PAPERSIZE, IDC_OUTPAPERSIZE, IDC_DEFAULTSOURCE, IDC_PAPER_SELECT,
                                  IDC_OUTPUTMETHOD};
    for (int id : kCombos)
        ClipTestComboItems(hDlg, id, NULL, 0, dwMode);
}

}  // namespace

// The page's own built-in icon rule: the information icon while the
// spreadsheet program's job control is on.
static BOOL BasicsConstrIcons(HWND, CONSTRCALL *c, STOPICONINFO *s)
{
    // TRUE is the answer for the orientation icon whether or not anything is shown, and FALSE for
    // each other icon.
    if (s->nCtrlId != IDC_ORIENTATION_ICON)
        return FALSE;
    if (IsExcelJobCtrlOn(c->pWork))
        ShowBuiltinIcon(c, s, 41, FALSE, FALSE);
    return TRUE;
}

// The one definition of the page: RunPageProc gets it with each message, and the handlers pass it
// along when they report a change or refresh. The help ids, the read-only list and the control
// rows reach the page frame through it, so it must outlive each dialog made from it.
const PAGEDEF kPage = {
    .nTemplateId = IDD_BASICSPAGE, .nKind = PAGEKIND_DOCUMENT, .nTextTable = CTRLTEXT_BASIC, .nLogoIndex = 1,
    .dwHelpContext = 1000, .pHelpIds = kHelp, .pReadOnlyIds = kReadOnly, .pCtrls = kCtrls,
    .pszClipName = WSTR("Basics"), .pfnInit = Init, .pfnRefresh = RefreshStep, .pfnCommand = HandleCommand,
    .pfnKillActive = KillActive, .pfnApply = Apply, .pfnDrawItem = DrawItem, .pfnClipTest = ClipTest,
    .pfnConstrIcons = BasicsConstrIcons, .pfnSetActive = SetActive, .pfnMeasureItem = MeasureItem,
};

PageState &StateOf(HWND hDlg)
{
    // Makes the state on first use, so callers get a reference without any test. The same window
    // gets the same state back, which is what lets nFilling count across nested calls.
    PageState *p = GetDlgState<PageState>(hDlg);
    return p ? *p : *NewDlgState<PageState>(hDlg);
}

void ForgetState(HWND hDlg)
{
    // Puts an existing state back to its defaults and makes none when the window has none, which
    // StateOf would do.
    if (PageState *p = GetDlgState<PageState>(hDlg))
        *p = PageState();
}

const FEATURESET *Features()
{
    // Null when the model has no feature set, so callers test the result or fall back on fixed
    // limits such as 25 to 400 for the zoom.
    return PdModule()->Model.pFeatureSet;
}

const FEATURECAPS *Caps()
{
    const FEATURESET *fs = Features();
    // Points into the feature set and copies nothing, so it is null exactly when Features() is.
    return fs ? &fs->caps : nullptr;
}

const PAPERLISTITEM *InPaperList(const PAGECTX *pCtx, LONG *pnCount)
{
    // The list belongs to the work of the sheet, and the combo items point into it. Without that
    // work the answer is null and the count 0, so *pnCount is set in either case.
    SHEETWORK *w = GetPageWork(pCtx);
    *pnCount = w ? w->nInPaperList : 0;
    return w ? (const PAPERLISTITEM *)w->pInPaperList : nullptr;
}

const PAPERLISTITEM *OutPaperList(const PAGECTX *pCtx, LONG *pnCount)
{
    SHEETWORK *w = GetPageWork(pCtx);
    *pnCount = w ? w->nOutPaperList : 0;
    return w ? (const PAPERLISTITEM *)w->pOutPaperList : nullptr;
}

LONG AutoTrayId()
{
    // The tray number that means automatic differs by model and is looked up by its keyword. The
    // table ends at its full size or at the first empty keyword, and without a match
    // OEMDEV_TRAY_AUTO serves.
    const TRAYKEYINFO *t = PdModule()->Model.TrayKeyInfo;
    for (int i = 0; i < TRAYKEYINFO_ROWS && t[i].szKeyword[0]; i++)
        if (strcmp(t[i].szKeyword, "InTrayAuto") == 0)
            return t[i].nTrayId;
    return OEMDEV_TRAY_AUTO;
}

BOOL TrayPaperType(const OEMDEV *pOem, LONG nTray, LONG *pnType)
{
    // The match is on the tray number stored in the entry and not on its position. *pnType is
    // written only when TRUE comes back, so callers must not read it after FALSE.
    for (int i = 0; i < OEMDEV_TRAYS; i++)
        if (pOem->PTInfoEach[i].nValue == nTray) {
            *pnType = pOem->PTInfoEach[i].nPaperType2;
            return TRUE;
        }
    return FALSE;
}

LONG RowIdOf(const BYTE *pRow)
{
    LONG id;
    // Rows are addressed as plain bytes, so the id is copied out and no LONG is read in place.
    memcpy(&id, pRow + offsetof(OPTIONITEM, nId), sizeof id);
    return id;
}

const BYTE *SelectedRow(HWND hDlg, int nCtrlId)
{
    HWND h = GetDlgItem(hDlg, nCtrlId);
    if (!h)
        return nullptr;
    // Null covers a missing control, no selection and an item without data alike. The result
    // points into the table the list was filled from, and the caller must cast it to the row type
    // of that list.
    LRESULT sel = SendMessageW(h, CB_GETCURSEL, 0, 0);
    if (sel < 0)
        return nullptr;
    LRESULT d = SendMessageW(h, CB_GETITEMDATA, (WPARAM)sel, 0);
    return (d == CB_ERR || !d) ? nullptr : (const BYTE *)d;
}

void SelectRowCombo(HWND hDlg, int nCtrlId, LONG nValue)
{
    HWND h = GetDlgItem(hDlg, nCtrlId);
    if (!h)
        return;
    // The value is looked for by row id. When no row has it, pick stays -1, which clears the
    // selection instead of leaving an old one that no longer matches the record.
    LRESULT n = SendMessageW(h, CB_GETCOUNT, 0, 0), pick = -1;
    for (LRESULT i = 0; i < n && pick < 0; i++) {
        LRESULT d = SendMessageW(h, CB_GETITEMDATA, (WPARAM)i, 0);
        if (d != CB_ERR && d && RowIdOf((const BYTE *)d) == nValue)
            pick = i;
    }
    // CB_SETCURSEL sends the parent no selection notification, so setting the list from code
    // doesn't start the command handler again.
    SendMessageW(h, CB_SETCURSEL, (WPARAM)pick, 0);
}

void SelectPaperCombo(HWND hDlg, PAGECTX *pCtx, BOOL bOutput)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    HWND h = GetDlgItem(hDlg, bOutput ? IDC_OUTPAPERSIZE : IDC_PAPERSIZE);
    if (!pOem || !h)
        return;
    // The paper of the record's id as the printer's papers and forms stand
    // now, else the default paper: what every job of the record prints.
    LONG n = 0;
    const PAPERLISTITEM *list = bOutput ? OutPaperList(pCtx, &n) : InPaperList(pCtx, &n);
    // Taken before the lookup below, which is given the record itself and may put another paper id
    // into it. Showing the selection can therefore change the record.
    const LONG was = bOutput ? pOem->nOutPaperSize : pOem->nPaperSize;
    const PAPERLISTITEM *row = ResolveListedPaper(pOem, GetDefaultOEMDev(pCtx), list, n, bOutput);
    // A paper the lists no longer hold gave way to the default paper: the
    // record's sizes and margins become that paper's, as when it is chosen.
    if (was != (bOutput ? pOem->nOutPaperSize : pOem->nPaperSize))
        RecalcPaperDimensions(pCtx);
    // The item is found by the code of the row and not by its place in the list. Without a row the
    // selection is cleared.
    SendMessageW(h, CB_SETCURSEL, (WPARAM)(row ? FindPaperItem(h, row->nPaperId) : -1), 0);
}

void SelectMediaType(HWND hDlg, PAGECTX *pCtx)
{
    const OEMDEV *pOem = GetPageOEMDev(pCtx);
    const FEATURECAPS *caps = Caps();
    if (!pOem)
        return;
    // For a tray of its own the list shows the type kept for that tray and not nMediaType. When
    // the tray has no entry, the selection stays as it was.
    if (caps && caps->bPaperSourceTraySetting && pOem->nDefaultSource != AutoTrayId()) {
        LONG type;
        if (TrayPaperType(pOem, pOem->nDefaultSource, &type))
            SelectRowCombo(hDlg, IDC_PAPER_SELECT, type);
        return;
    }
    SelectRowCombo(hDlg, IDC_PAPER_SELECT, pOem->nMediaType);
}

void SetZoomField(HWND hDlg, LONG nValue)
{
    SetIntField(hDlg, IDC_SCALE, IDC_SCALE_SPIN, nValue);
}

void SetCopiesField(HWND hDlg, LONG nValue)
{
    SetIntField(hDlg, IDC_COPIES, IDC_COPIES_SPIN, nValue);
}

void SetOrientationRadios(HWND hDlg, const OEMDEV *pOem)
{
    // Any value other than portrait shows as landscape, so exactly one of the two buttons is
    // checked.
    BOOL portrait = pOem->nOrientation == OEMDEV_ORIENT_PORTRAIT;
    CheckDlgButton(hDlg, IDC_ORIENTATION, portrait ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(hDlg, IDC_LANDSCAPE, portrait ? BST_UNCHECKED : BST_CHECKED);
}

void SetZoomRadios(HWND hDlg, const OEMDEV *pOem)
{
    // CheckDlgButton raises no BN_CLICKED, so OnZoomMode can call this to put a refused choice
    // back without being entered again.
    CheckDlgButton(hDlg, IDC_SCALEAUTO, pOem->bScaleAuto ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(hDlg, IDC_MANUAL, pOem->bScaleAuto ? BST_UNCHECKED : BST_CHECKED);
}

BOOL NormaliseLayout(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!pOem)
        return FALSE;
    const FEATURESET *fs = Features();
    // The four adjustments run in the order written, as a braced list is evaluated from left to
    // right, and all of them run even when the first has changed something. Chaining them with ||
    // would stop at the first change.
    int changes[4] = {UpdateBindingPos(pCtx), AdjustNupLayout(pOem), AdjustBookletOrder(pOem),
                      AdjustLayoutMode(fs, pOem)};
    BOOL any = FALSE;
    // The sheet is told once for each adjustment that changed the record: two changes give two
    // notices.
    for (int c : changes)
        if (c) {
            NotifyPageChanged(hDlg, &kPage, pCtx);
            any = TRUE;
        }
    return any;
}

void FillPage(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!pOem)
        return;
    PageState &s = StateOf(hDlg);
    // Held up during the whole fill, because the zoom and copies fields would otherwise send their
    // new texts back through OnZoomChange and OnCopiesChange as if the user had typed them.
    s.nFilling++;
    LONG nIn = 0, nOut = 0;
    const PAPERLISTITEM *in = InPaperList(pCtx, &nIn), *out = OutPaperList(pCtx, &nOut);
    FillPaperCombo(hDlg, IDC_PAPERSIZE, in, nIn);
    FillPaperCombo(hDlg, IDC_OUTPAPERSIZE, out, nOut);
    const FEATURESET *fs = Features();
    // Each table goes with the size of its own row type, which FillRowCombo uses as its stride.
    // The fills come before the selections below, as those search the items put in here.
    FillRowCombo(hDlg, IDC_DEFAULTSOURCE, fs ? fs->pInTray : nullptr, sizeof(INTRAYITEM));
    FillRowCombo(hDlg, IDC_PAPER_SELECT, fs ? fs->pMediaType : nullptr, sizeof(OPTROW240));
    FillRowCombo(hDlg, IDC_OUTPUTMETHOD, fs ? fs->pOutputMethod : nullptr, sizeof(OPTROW272));

    SelectPaperCombo(hDlg, pCtx, FALSE);
    SelectPaperCombo(hDlg, pCtx, TRUE);
    SetZoomRadios(hDlg, pOem);
    SetZoomField(hDlg, pOem->nScale);
    SetOrientationRadios(hDlg, pOem);
    SelectRowCombo(hDlg, IDC_DEFAULTSOURCE, pOem->nDefaultSource);
    SelectMediaType(hDlg, pCtx);
    SetCopiesField(hDlg, pOem->nCopies);
    CheckDlgButton(hDlg, IDC_COLLATE, pOem->bCollate ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(hDlg, IDC_JOBOFFSET, pOem->bJobOffset ? BST_CHECKED : BST_UNCHECKED);
    SelectRowCombo(hDlg, IDC_OUTPUTMETHOD, pOem->nOutputMethod);
    CheckDlgButton(hDlg, IDC_PAPEROPTION1, pOem->bPaperOption1 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(hDlg, IDC_PAPEROPTION2, pOem->bPaperOption2 ? BST_CHECKED : BST_UNCHECKED);
    s.nFilling--;
}

void Refresh(HWND hDlg, PAGECTX *pCtx)
{
    RefreshPage(hDlg, &kPage, pCtx);
}

// Shown again: the paper lists and every control from the record, the
// layout brought in line with the orientation another page may have
// changed.
void SetActive(HWND hDlg, PAGECTX *pCtx)
{
    FillPage(hDlg, pCtx);
    // The page shows none of the adjusted layout fields in its controls, so the repaint is enough
    // and no second fill is needed.
    if (NormaliseLayout(hDlg, pCtx))
        InvalidateRect(hDlg, NULL, FALSE);
    // Comes after the layout is settled and before the missing ID or box number is looked for:
    // NoteMissingSecret asks whether the output method list is enabled, which must be up to date
    // by then.
    Refresh(hDlg, pCtx);
    NoteMissingSecret(hDlg, pCtx);
}

// Combo boxes ask for their item height while the page is made.
BOOL MeasureItem(HWND, MEASUREITEMSTRUCT *pmis)
{
    const int h = ItemHeightOf(pmis->CtlID);
    if (!h || pmis->CtlType != ODT_COMBOBOX)
        return FALSE;
    pmis->itemHeight = (UINT)h;
    return TRUE;
}

// ---- readers ----------------------------------------------------------------

BOOL ReadPaperSize(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    LONG n = 0;
    // A page without a size list fails before the record is touched. KillActive makes its own test
    // of the list, so this failure doesn't hold the user on the page.
    if (!pOem || !InPaperList(pCtx, &n) || n <= 0)
        return FALSE;
    const PAPERLISTITEM *p = (const PAPERLISTITEM *)SelectedRow(hDlg, IDC_PAPERSIZE);
    if (!p)
        return FALSE;
    DEVMODEW *pdm = GetPagePublicDM(pCtx);
    pOem->nPaperSize = (SHORT)p->nPaperId;
    if (pdm) {
        pdm->dmPaperSize = (SHORT)p->nPaperId;
        if (p->nPaperId == PAPERID_USER) {
            // For the user size the public DEVMODE takes the millimetre figures of the record,
            // height as length and width as width, and the two extra field bits declare them
            // valid.
            pdm->dmPaperLength = pOem->sizInUserDefPaperMM.cy;
            pdm->dmPaperWidth = pOem->sizInUserDefPaperMM.cx;
            pdm->dmFields |= DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH;
        } else {
            // RecalcPaperDimensions below writes the paper's own measures over these zeros when
            // there is an output list. It is the cleared field bits that say only dmPaperSize
            // counts.
            pdm->dmPaperLength = 0;
            pdm->dmPaperWidth = 0;
            pdm->dmFields |= DM_PAPERSIZE;
            pdm->dmFields &= ~(DWORD)(DM_PAPERLENGTH | DM_PAPERWIDTH);
        }
    }
    // The record takes over the size of the chosen row first, and the dimensions are worked out
    // after that, so the two calls must keep this order.
    TakeListedPaperSize(pOem, p);
    RecalcPaperDimensions(pCtx);
    return TRUE;
}

BOOL ReadOutPaperSize(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    const PAPERLISTITEM *p = (const PAPERLISTITEM *)SelectedRow(hDlg, IDC_OUTPAPERSIZE);
    if (!pOem || !p)
        return FALSE;
    // The output size goes into the record alone. Of the public DEVMODE only the length and width
    // are written, by the recalculation.
    pOem->nOutPaperSize = (SHORT)p->nPaperId;
    RecalcPaperDimensions(pCtx);
    return TRUE;
}

// A number outside its range, while the page is being left: the range
// message, and the reader fails.
BOOL RangeRefused(HWND hDlg, LONG v, LONG lo, LONG hi, int nRow)
{
    // While the user types, each number passes: with the range 25 to 400, the "1" on the way to
    // "100" raises no message. The same 1 is refused when the page is left.
    if (!StateOf(hDlg).bValidating || (v >= lo && v <= hi))
        return FALSE;
    MyMessageBox(hDlg, 1, 2, nRow, MB_ICONWARNING, (DWORD)lo, (DWORD)hi);
    return TRUE;
}

BOOL ReadZoom(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!pOem)
        return FALSE;
    BOOL ok = FALSE;
    UINT v = GetDlgItemInt(hDlg, IDC_SCALE, &ok, FALSE);
    const FEATURESET *fs = Features();
    LONG lo = fs ? fs->nZoomMin : 25, hi = fs ? fs->nZoomMax : 400;
    HWND h = GetDlgItem(hDlg, IDC_SCALE);
    // A field the user cannot edit (fit to paper) holds the page on nothing.
    if (StateOf(hDlg).bValidating && h && !IsWindowEnabled(h))
        return TRUE;
    // Text that is no number is passed on as lo - 1, 24 for a minimum of 25, so an empty field
    // meets the same range message as a number that is too small.
    if (RangeRefused(hDlg, ok ? (LONG)v : lo - 1, lo, hi, 10))
        return FALSE;
    // An empty field during typing is no failure; the record keeps the last zoom.
    if (!ok)
        return StateOf(hDlg).bValidating ? FALSE : TRUE;
    pOem->nScale = (SHORT)v;
    return TRUE;
}

void ReadOrientation(HWND hDlg, PAGECTX *pCtx, BOOL bLeaving)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!pOem)
        return;
    BYTE old = pOem->nOrientation;
    // The values are those of dmOrientation, 1 for portrait and 2 for landscape, so the field goes
    // across unchanged. With the portrait button unchecked the answer is landscape, whatever the
    // other button shows.
    pOem->nOrientation = IsDlgButtonChecked(hDlg, IDC_ORIENTATION) == BST_CHECKED ? 1 : 2;
    DEVMODEW *pdm = GetPagePublicDM(pCtx);
    if (pdm)
        pdm->dmOrientation = pOem->nOrientation;
    // The layout is adjusted only on leaving and only after a real change. The order of the
    // conditions matters, because NormaliseLayout itself alters the record.
    if (bLeaving && old != pOem->nOrientation && NormaliseLayout(hDlg, pCtx))
        InvalidateRect(hDlg, NULL, FALSE);
    Refresh(hDlg, pCtx);
}

BOOL ReadMediaType(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    const FEATURECAPS *caps = Caps();
    if (!pOem)
        return FALSE;
    // With the detail button the list is hidden and holds no choice of the user, so nothing is
    // read and the reader still succeeds.
    if (caps && caps->bMediaTypeDetail)
        return TRUE;
    HWND h = GetDlgItem(hDlg, IDC_PAPER_SELECT);
    // While a tray of its own is chosen the combo shows that tray's type.
    if (h && !IsWindowEnabled(h))
        return TRUE;
    const BYTE *row = SelectedRow(hDlg, IDC_PAPER_SELECT);
    if (!row)
        return FALSE;
    pOem->nMediaType = (SHORT)RowIdOf(row);
    DEVMODEW *pdm = GetPagePublicDM(pCtx);
    if (pdm)
        pdm->dmMediaType = (DWORD)(LONG)pOem->nMediaType;
    return TRUE;
}

BOOL ReadTray(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    const BYTE *row = SelectedRow(hDlg, IDC_DEFAULTSOURCE);
    if (!pOem || !row)
        return FALSE;
    // Only the tray is stored. The type that comes with a tray of its own is set when the tray is
    // chosen, by TakeTrayPaperType, and not here.
    pOem->nDefaultSource = (SHORT)RowIdOf(row);
    DEVMODEW *pdm = GetPagePublicDM(pCtx);
    if (pdm)
        pdm->dmDefaultSource = pOem->nDefaultSource;
    return TRUE;
}

BOOL ReadCopies(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!pOem)
        return FALSE;
    BOOL ok = FALSE;
    // Read as a signed number, so that "-3" is seen as below the minimum and not as text that
    // can't be read.
    INT v = (INT)GetDlgItemInt(hDlg, IDC_COPIES, &ok, TRUE);
    const FEATURESET *fs = Features();
    LONG lo = fs ? fs->nCopiesMin : 1, hi = fs ? fs->nCopiesMax : 999;
    if (RangeRefused(hDlg, ok ? v : lo - 1, lo, hi, 11))
        return FALSE;
    LRESULT pos = SendDlgItemMessageW(hDlg, IDC_COPIES_SPIN, UDM_GETPOS, 0, 0);
    // What is stored is the position of the spin, in the low word of the answer, and not v, which
    // serves only the range test. The spin brings its position up to date from the text of its
    // edit field when it is asked.
    pOem->nCopies = (WORD)LOWORD(pos);
    DEVMODEW *pdm = GetPagePublicDM(pCtx);
    if (pdm)
        pdm->dmCopies = (SHORT)pOem->nCopies;
    return TRUE;
}

void ReadCollate(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    // Without the check box the flag must stay as it is, since IsDlgButtonChecked would report a
    // missing box as unchecked and turn collation off.
    if (!pOem || !GetDlgItem(hDlg, IDC_COLLATE))
        return;
    pOem->bCollate = IsDlgButtonChecked(hDlg, IDC_COLLATE) == BST_CHECKED ? 1 : 0;
    DEVMODEW *pdm = GetPagePublicDM(pCtx);
    if (pdm)
        pdm->dmCollate = pOem->bCollate ? DMCOLLATE_TRUE : DMCOLLATE_FALSE;
}

BOOL ReadOutputMethod(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    const BYTE *row = SelectedRow(hDlg, IDC_OUTPUTMETHOD);
    if (!pOem || !row)
        return FALSE;
    // Stores the method alone. Whether it still needs an ID or a box number is asked by
    // AskForTheMethodsFields once the rules have answered.
    pOem->nOutputMethod = (BYTE)RowIdOf(row);
    return TRUE;
}

void RecalcPaperDimensions(PAGECTX *pCtx)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    LONG nOut = 0;
    const PAPERLISTITEM *out = OutPaperList(pCtx, &nOut);
    // The calculation needs the output list, so without one neither the record nor the public
    // DEVMODE changes.
    if (!pOem || !out || nOut <= 0)
        return;
    RecalcRecordPaper(&PdModule()->Model, pOem, out, nOut);
    DEVMODEW *pdm = GetPagePublicDM(pCtx);
    if (pdm) {
        // The public length and width follow the record's result, height to length and width to
        // width. dmFields is not touched: whether the two figures count was settled by
        // ReadPaperSize or SyncPublic.
        pdm->dmPaperLength = pOem->sizPaper.cy;
        pdm->dmPaperWidth = pOem->sizPaper.cx;
    }
}

}  // namespace basics

// Hands the messages to the page frame together with kPage and adds only what concerns the page
// state: a fresh one around set-up, its reset at the end, and the delayed question for a missing
// ID, password or box number.
INT_PTR CALLBACK Prc_DocPaper1Proc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    using namespace basics;
    if (uMsg == WM_INITDIALOG) {
        // The texts put in at set-up are no input of the user.
        PageState &s = StateOf(hDlg);
        // Set-up starts from a clean state, so bSecretAsked is off and the question can come once
        // for each new dialog.
        s = PageState();
        s.nFilling++;
        INT_PTR r = RunPageProc(&kPage, hDlg, uMsg, wParam, lParam);
        StateOf(hDlg).nFilling--;
        return r;
    }
    if (uMsg == WM_DESTROY) {
        // The frame handles the message first, as its clean-up may still call into the page, and
        // only then is the state reset.
        INT_PTR r = RunPageProc(&kPage, hDlg, uMsg, wParam, lParam);
        ForgetState(hDlg);
        return r;
    }
    if (uMsg == WM_PD_ASKSECRET) {
        // The message was posted by NoteMissingSecret and arrives later, so the context is fetched
        // again and nothing is asked when there is none.
        if (PAGECTX *pCtx = GetStoredPageCtx(hDlg))
            AskForMissingSecret(hDlg, pCtx);
        return TRUE;
    }
    return RunPageProc(&kPage, hDlg, uMsg, wParam, lParam);
}

void RegisterBasicsPageConstrIcons(void)
{
    // Makes the page's icon rule known through kPage, whose pfnConstrIcons is BasicsConstrIcons.
    RegisterPageConstrIcons(&basics::kPage);
}
