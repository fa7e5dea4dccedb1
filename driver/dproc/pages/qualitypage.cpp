// The Quality page of monochrome models (template 196): smoothing, toner
// save, draft print, resolution, halftone pattern, image compression, line
// thinning and print with black.  The check boxes go through the page
// skeleton's control table; the lists are the page's own, because leaving
// the page never fails and a list without a selection keeps its field.
#include "pdbase.h"
#include "iface/pduiproc_iface.h"
#include "pageframe/pageskel.h"
#include "pageframe/dispstr.h"
#include "pageframe/hints.h"
#include "pages/pageflow.h"
#include "pageframe/preview.h"
#include "colordlg/coloradj.h"
#include "colordlg/colorpanel.h"
#include "stampdlg/fontdlg.h"
#include "model/uimodel.h"
#include "feature/capability.h"
#include "res/pdresid.h"
#include "pdmodule.h"
#include "pages/otherpage.h"
#include "constraints/constrcheck.h"
#include <commctrl.h>
#include <prsht.h>
#include <string.h>
#include <initializer_list>

namespace {

enum : LONG { kPageId = 196 };

// NULL when the model has no feature set; callers test for that before they use it.
const FEATURESET *Fs()
{
    return PdModule()->Model.pFeatureSet;
}

// Without a feature set each capability reads as 0, so the page treats the feature as absent and
// hides its controls.
LONG Cap(int nField)
{
    const FEATURESET *fs = Fs();
    return fs ? GetFeatureCap(&fs->caps, nField) : 0;
}

// Capability fields of "FeatureSetting" the page reads.
enum { CAP_DLGCOLORADJUST = 6, CAP_IMAGECOMPRESSION = 12, CAP_TONERSAVE = 14, CAP_DRAFTPRINT = 15, CAP_SMOOTHING = 16,
       CAP_SMOOTHING_OP = 17, CAP_THINNING = 18, CAP_THINNING_OP = 19, CAP_PATTERN = 22 };

// FIELD expands to two positional initializers, offset and size, in the order of wOffset and
// cbField in QualityList. CTRL_FIELD gives the same pair as named initializers for a PAGECTRL row.
#define FIELD(f) (WORD)offsetof(OEMDEV, f), (WORD)sizeof(((OEMDEV *)0)->f)
#define CTRL_FIELD(f) .wOffset = (WORD)offsetof(OEMDEV, f), .cbField = (WORD)sizeof(((OEMDEV *)0)->f)

INT_PTR OpenColorAdjustment(HWND hDlg, PAGECTX *pCtx);

// The empty row at the end stops loops such as SetChecks, which run until nCtrlId is 0. Capability
// is -1 in each row because QualityInit hides the controls of absent features itself.
const PAGECTRL kCtrls[] = {
    {.nCtrlId = IDC_SMOOTHING, .nKind = PAGECTL_CHECK, CTRL_FIELD(bSmoothing), .nCapability = -1},
    {.nCtrlId = IDC_TONERSAVE, .nKind = PAGECTL_CHECK, CTRL_FIELD(bTonerSave), .nCapability = -1},
    {.nCtrlId = IDC_DRAFTPRINT, .nKind = PAGECTL_CHECK, CTRL_FIELD(bDraftPrint), .nCapability = -1},
    {.nCtrlId = IDC_THINNING, .nKind = PAGECTL_CHECK, CTRL_FIELD(bThinning), .nCapability = -1},
    {.nCtrlId = IDC_PRINTBLACK, .nKind = PAGECTL_CHECK, CTRL_FIELD(bPrintBlack), .nCapability = -1},
    {.nCtrlId = IDC_COLORADJUSTMENT, .nKind = PAGECTL_OPENER, .nCapability = -1, .pfnOpen = OpenColorAdjustment},
    {.nCtrlId = IDC_FONTSETTING_BUTTON, .nKind = PAGECTL_OPENER, .nCapability = -1, .pfnOpen = OpenFontSettingDlg},
    {},
};

const BYTE *FsRows(const void *p)
{
    return (const BYTE *)p;
}

// Looks up an option list by its exact, case-sensitive keyword. The index ends at a null or empty
// keyword. NULL comes back without a UI model or a match, and RowEnds takes that as an empty list.
const BYTE *IndexRows(const char *pszKey)
{
    PDUIMODEL *pUi = PdModule()->pUi;
    if (!pUi)
        return NULL;
    for (const OPTLISTINDEX *x = pUi->OptIndex; x->pszKeyword && x->pszKeyword[0]; x++)
        if (strcmp(x->pszKeyword, pszKey) == 0)
            return x->pList;
    return NULL;
}

// The page's lists: control, field, the capability that offers it (-1
// always), and its rows.
struct QualityList {
    LONG nId;
    WORD wOffset;
    WORD cbField;
    // Both capabilities must be present for the list to be offered; -1 in either place asks for
    // nothing.
    int nCap;
    int nCapOp;
    const BYTE *(*pfnRows)();
};

// The control ids do not tell which field a list edits: IDC_TONERSAVE_COMBO holds the smoothing
// rows and writes nSmoothing, while toner save is a check box only. The row functions run at each
// fill, so they follow the current model.
const QualityList kLists[] = {
    {IDC_TONERSAVE_COMBO, FIELD(nSmoothing), CAP_SMOOTHING, CAP_SMOOTHING_OP,
     [] { return Fs() ? FsRows(Fs()->pSmoothingOp) : (const BYTE *)NULL; }},
    {IDC_SHAPE_LINE, FIELD(nThinning), CAP_THINNING, CAP_THINNING_OP,
     [] { return Fs() ? FsRows(Fs()->pThinningOp) : (const BYTE *)NULL; }},
    {IDC_COLORPATTERN, FIELD(nColorPattern), CAP_PATTERN, -1, [] { return IndexRows("Pattern"); }},
    {IDC_COMPRESSMODE, FIELD(nCompressMode), CAP_IMAGECOMPRESSION, -1, [] { return IndexRows("ImageCompression"); }},
    {IDC_RESOLUTION, FIELD(byResolution), -1, -1, [] { return Fs() ? FsRows(Fs()->pResolution) : (const BYTE *)NULL; }},
    {IDC_PRINTBLACK_COMBO, FIELD(nPrintBlack), -1, -1, [] { return IndexRows("PrintWithBlack_op"); }},
};

bool ListOffered(const QualityList &l)
{
    return (l.nCap < 0 || Cap(l.nCap)) && (l.nCapOp < 0 || Cap(l.nCapOp));
}

// Rows are reached by byte steps of varying size, so the id is copied out instead of read through
// a cast pointer that might not be aligned.
LONG RowId(const BYTE *pRow)
{
    LONG id;
    memcpy(&id, pRow + offsetof(OPTIONITEM, nId), sizeof id);
    return id;
}

// The first DWORD of a row is its own length in bytes, and adding it to the row's address gives
// the next row.
DWORD RowSize(const BYTE *pRow)
{
    DWORD cb;
    memcpy(&cb, pRow, sizeof cb);
    return cb;
}

// A null pointer, an empty keyword or a length below sizeof(OPTIONITEM) ends the list. The length
// test also keeps FillList from looping forever on a row of length 0.
bool RowEnds(const BYTE *pRow)
{
    return !pRow || pRow[offsetof(OPTIONITEM, szKeyword)] == 0 || RowSize(pRow) < sizeof(OPTIONITEM);
}

// One-byte fields are read unsigned and the others as signed 16-bit values: a byte FF gives 255,
// the two bytes FF FF give -1. SelectList compares the result with the row ids, so the sign
// matters.
LONG ReadField(const OEMDEV *p, const QualityList &l)
{
    const BYTE *f = (const BYTE *)p + l.wOffset;
    if (l.cbField == 1)
        return f[0];
    SHORT v;
    memcpy(&v, f, 2);
    return v;
}

// Counterpart of ReadField with the same two widths; the row id is cut down to the width of the
// field.
void WriteField(OEMDEV *p, const QualityList &l, LONG v)
{
    BYTE *f = (BYTE *)p + l.wOffset;
    if (l.cbField == 1) {
        f[0] = (BYTE)v;
    } else {
        SHORT s = (SHORT)v;
        memcpy(f, &s, 2);
    }
}

// Rebuilds the box from the rows. Each item carries the address of its row as item data, so the
// row memory must stay in place as long as the box is filled; SelectList and ChosenRow read ids
// and dimensions through that address.
void FillList(HWND hDlg, const QualityList &l)
{
    HWND h = GetDlgItem(hDlg, l.nId);
    if (!h)
        return;
    SendMessageW(h, CB_RESETCONTENT, 0, 0);
    for (const BYTE *r = l.pfnRows(); !RowEnds(r); r += RowSize(r)) {
        WCHAR name[49] = {};
        GetRowName(r, name);
        LRESULT at = SendMessageW(h, CB_ADDSTRING, 0, (LPARAM)name);
        // The index returned by CB_ADDSTRING is used, not a running count, because a sorted box
        // may put the item elsewhere. A negative index means that the item was not added.
        if (at >= 0)
            SendMessageW(h, CB_SETITEMDATA, (WPARAM)at, (LPARAM)r);
    }
}

// Selects the first item whose row id equals the field. Without a match pick stays -1, which
// clears the selection, and ReadList then leaves the field alone. CB_SETCURSEL sends no selection
// notification, so this cannot run QualityCommand again.
void SelectList(HWND hDlg, const QualityList &l, const OEMDEV *p)
{
    HWND h = GetDlgItem(hDlg, l.nId);
    if (!h)
        return;
    LONG v = ReadField(p, l);
    LRESULT n = SendMessageW(h, CB_GETCOUNT, 0, 0), pick = -1;
    for (LRESULT i = 0; i < n && pick < 0; i++) {
        LRESULT data = SendMessageW(h, CB_GETITEMDATA, (WPARAM)i, 0);
        if (data != CB_ERR && data && RowId((const BYTE *)data) == v)
            pick = i;
    }
    SendMessageW(h, CB_SETCURSEL, (WPARAM)pick, 0);
}

// NULL stands for a missing control, no selection or failed item data, so callers need a single
// test.
const BYTE *ChosenRow(HWND hDlg, LONG nId)
{
    HWND h = GetDlgItem(hDlg, nId);
    if (!h)
        return NULL;
    LRESULT sel = SendMessageW(h, CB_GETCURSEL, 0, 0);
    if (sel < 0)
        return NULL;
    LRESULT data = SendMessageW(h, CB_GETITEMDATA, (WPARAM)sel, 0);
    return data == CB_ERR ? NULL : (const BYTE *)data;
}

// Reads a list into its field; the resolution brings its dimensions.
bool ReadList(HWND hDlg, const QualityList &l, OEMDEV *p)
{
    const BYTE *r = ChosenRow(hDlg, l.nId);
    if (!r)
        return false;
    WriteField(p, l, RowId(r));
    // The record keeps the resolution twice, as the row id and as its dimensions and bit depth.
    // They are written together so that they always describe the same row.
    if (l.nId == IDC_RESOLUTION) {
        RESOLUTIONITEM row;
        memcpy(&row, r, sizeof row);
        p->nResoH = row.nResoH;
        p->nResoV = row.nResoV;
        p->nResoBit = row.nResoBit;
    }
    return true;
}

// With bFill the rows are loaded again before the selection is set; without it the boxes keep
// their rows and only the selection follows the record. Lists that are not offered are passed
// over.
void FillAndSetLists(HWND hDlg, PAGECTX *pCtx, bool bFill)
{
    const OEMDEV *p = GetPageOEMDev(pCtx);
    if (!p)
        return;
    for (const QualityList &l : kLists) {
        if (!ListOffered(l))
            continue;
        if (bFill)
            FillList(hDlg, l);
        SelectList(hDlg, l, p);
    }
}

LRESULT ItemCount(HWND hDlg, LONG nId)
{
    HWND h = GetDlgItem(hDlg, nId);
    return h ? SendMessageW(h, CB_GETCOUNT, 0, 0) : 0;
}

// Tests the control's own WS_VISIBLE style and not IsWindowVisible, which would also be false
// while the page itself is hidden. A control hidden by QualityInit thus stays disabled whatever
// bEnable says.
void EnableIfShown(HWND hDlg, LONG nId, BOOL bEnable)
{
    HWND h = GetDlgItem(hDlg, nId);
    if (h)
        EnableWindow(h, bEnable && (GetWindowLongW(h, GWL_STYLE) & WS_VISIBLE));
}

// Sets the enabled state of the lists from the record and the item counts, so the lists must be
// filled before it runs.
void QualityRefresh(HWND hDlg, PAGECTX *pCtx)
{
    const OEMDEV *p = GetPageOEMDev(pCtx);
    if (!p)
        return;
    // A single resolution leaves nothing to choose, so the box and its label are greyed.
    if (ItemCount(hDlg, IDC_RESOLUTION) == 1) {
        EnableWindow(GetDlgItem(hDlg, IDC_RESOLUTION_LABEL), FALSE);
        EnableWindow(GetDlgItem(hDlg, IDC_RESOLUTION), FALSE);
    }
    // The list follows its check box and also needs a choice: with smoothing on, three rows enable
    // it and one row greys it. With smoothing off it is greyed in any case. Thinning below works
    // the same way.
    if (Cap(CAP_SMOOTHING) && Cap(CAP_SMOOTHING_OP))
        EnableIfShown(hDlg, IDC_TONERSAVE_COMBO, p->bSmoothing && ItemCount(hDlg, IDC_TONERSAVE_COMBO) != 1);
    if (Cap(CAP_THINNING) && Cap(CAP_THINNING_OP))
        EnableIfShown(hDlg, IDC_SHAPE_LINE, p->bThinning && ItemCount(hDlg, IDC_SHAPE_LINE) != 1);
    EnableIfShown(hDlg, IDC_PRINTBLACK_COMBO, p->bPrintBlack != 0);
    EnableDevWebPageButton(hDlg, pCtx);
}

// Hides the controls of features the model lacks, then fills the lists. Hiding has to come before
// the first refresh, because EnableIfShown looks at the visible style.
void QualityInit(HWND hDlg, PAGECTX *pCtx)
{
    auto hide = [&](std::initializer_list<int> ids) {
        for (int id : ids)
            ShowDlgItem(hDlg, id, FALSE);
    };
    if (!Cap(CAP_DLGCOLORADJUST))
        hide({IDC_COLORADJUSTMENT});
    if (!Cap(CAP_TONERSAVE))
        hide({IDC_TONERSAVE, IDC_TONERSAVE_ICON});
    if (!Cap(CAP_DRAFTPRINT))
        hide({IDC_DRAFTPRINT, IDC_DRAFTPRINT_ICON});
    // Two levels: without smoothing the check box, its icon and the list all go; with smoothing
    // but no selectable kinds only the list goes. Thinning follows the same scheme.
    if (!Cap(CAP_SMOOTHING))
        hide({IDC_SMOOTHING, IDC_FAVOURITE_SETTINGS_SMOOTHING_ICON, IDC_TONERSAVE_COMBO});
    else if (!Cap(CAP_SMOOTHING_OP))
        hide({IDC_TONERSAVE_COMBO});
    if (!Cap(CAP_THINNING))
        hide({IDC_THINNING, IDC_THINNING_ICON, IDC_SHAPE_LINE});
    else if (!Cap(CAP_THINNING_OP))
        hide({IDC_SHAPE_LINE});
    if (!Cap(CAP_PATTERN))
        hide({IDC_COLORPATTERN_LABEL, IDC_COLORPATTERN});
    if (!Cap(CAP_IMAGECOMPRESSION))
        hide({IDC_COMPRESSMODE_LABEL, IDC_COMPRESSMODE});
    FillAndSetLists(hDlg, pCtx, true);
}

// Copies only the fields named below from the default record, so settings of other pages in the
// same record survive. The flag is only ever set here, so the caller must start it at false.
void DefaultFields(OEMDEV *p, const OEMDEV *d, bool &changed)
{
// Compares and copies bytes, so one macro serves fields of any type and width.
#define PD_DEFAULT(f)                                                  \
    if (memcmp(&p->f, &d->f, sizeof(p->f)) != 0) {                     \
        memcpy((BYTE *)p + offsetof(OEMDEV, f), (const BYTE *)d + offsetof(OEMDEV, f), sizeof(p->f)); \
        changed = true;                                                \
    }
    PD_DEFAULT(bSmoothing);
    PD_DEFAULT(nSmoothing);
    PD_DEFAULT(bDraftPrint);
    PD_DEFAULT(byResolution);
    // The dimensions and bit depth are reset along with the resolution id, for the same reason
    // ReadList writes them together.
    PD_DEFAULT(nResoH);
    PD_DEFAULT(nResoV);
    PD_DEFAULT(nResoBit);
    PD_DEFAULT(bTonerSave);
    PD_DEFAULT(nCompressMode);
    // The two JPEG fields have no control in this page's tables, yet they return to their defaults
    // with the compression mode.
    PD_DEFAULT(nJpegCompressRatio);
    PD_DEFAULT(nJpegSamplingRate);
    PD_DEFAULT(nColorPattern);
    PD_DEFAULT(bThinning);
    PD_DEFAULT(nThinning);
    PD_DEFAULT(bPrintBlack);
    PD_DEFAULT(nPrintBlack);
#undef PD_DEFAULT
}

// Declared ahead because QualityCommand passes the description on, while the description itself
// names QualityCommand. A const object needs extern for such a declaration.
extern const PAGEDEF kQualityPage;

// Color Adjustment: a colour model printing in colour adjusts its colour
// matching in the colour-adjust frame, whose description gives it that
// frame (any type but the single-dialog one); otherwise the density,
// brightness and contrast dialog of monochrome printing opens.
bool UsesColorFrame(const OEMDEV *p)
{
    const FEATURESET *fs = Fs();
    // A missing feature set or record gives false, and OpenColorAdjustment then takes the
    // monochrome dialog.
    return fs && p && fs->bColorDevice && fs->caps.nDlg_ColorAdjustType != 1 && p->nColorMode != OEMDEV_COLOR_GREY;
}

INT_PTR OpenColorAdjustment(HWND hDlg, PAGECTX *pCtx)
{
    if (UsesColorFrame(GetPageOEMDev(pCtx)))
        return OpenColorAdjustFrameDlg(hDlg, pCtx);
    return OpenColorAdjustDlg(hDlg, pCtx);
}

// Brings the check boxes in line with the record; opener buttons in the same table hold no value
// and are skipped.
void SetChecks(HWND hDlg, const OEMDEV *p)
{
    for (const PAGECTRL *c = kCtrls; c->nCtrlId; c++)
        if (c->nKind == PAGECTL_CHECK)
            SetPageControl(hDlg, c, p);
}

// Handles the page's own lists and the default button. FALSE tells the caller that the command was
// not handled here, as for the check boxes and the opener buttons.
BOOL QualityCommand(HWND hDlg, PAGECTX *pCtx, WPARAM wParam)
{
    LONG id = LOWORD(wParam);
    UINT code = HIWORD(wParam);
    OEMDEV *p = GetPageOEMDev(pCtx);
    if (!p)
        return FALSE;
    // CBN_SELENDOK comes when the user has settled on an item, so browsing through an open list
    // changes nothing.
    if (code == CBN_SELENDOK) {
        for (const QualityList &l : kLists) {
            if (l.nId != id)
                continue;
            // The whole record is saved, not just the one field, because the resolution writes
            // several fields and the constraint check may change others. An undone choice puts all
            // of them back.
            OEMDEV before;
            memcpy(&before, p, sizeof before);
            if (ReadList(hDlg, l, p)) {
                LONG r = CheckPageConstraints(hDlg, id);
                if (IsConstraintUndone(r))
                    memcpy(p, &before, sizeof before);
            }
            // The box is set from the record again, so after an undone choice it shows the old
            // value.
            SelectList(hDlg, l, p);
            DispHintControl(hDlg, pCtx, kPageId);
            // Picking the row that was already chosen, or a choice that was undone, leaves the
            // record as it was and does not mark the page as changed.
            if (memcmp(p, &before, sizeof before) != 0)
                NotifyPageChanged(hDlg, &kQualityPage, pCtx);
            RefreshPage(hDlg, &kQualityPage, pCtx);
            return TRUE;
        }
        return FALSE;
    }
    if (code != BN_CLICKED)
        return FALSE;
    switch (id) {
    case IDC_DEFAULT: {
        FocusDlgItem(hDlg, IDC_DEFAULT);
        const OEMDEV *d = GetDefaultOEMDev(pCtx);
        bool changed = false;
        if (d)
            DefaultFields(p, d, changed);
        // Control id 0 is passed because no single control caused the change. The check runs
        // before the controls are set below, so they show what it left in the record.
        if (changed) {
            CheckPageConstraints(hDlg, 0);
            DispHintControl(hDlg, pCtx, kPageId);
            NotifyPageChanged(hDlg, &kQualityPage, pCtx);
        }
        // Done even when nothing changed, so the controls match the record in every case.
        SetChecks(hDlg, p);
        FillAndSetLists(hDlg, pCtx, false);
        RefreshPage(hDlg, &kQualityPage, pCtx);
        InvalidateRect(hDlg, NULL, FALSE);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

// Leaving the page never fails: each offered list with a selection is read.
BOOL QualityKillActive(HWND hDlg, PAGECTX *pCtx, LONG *pnFail)
{
    (void)pnFail;
    // The record is fetched once and may be NULL, in which case nothing is read. ReadList's answer
    // is ignored because a list without a selection is allowed.
    OEMDEV *p = GetPageOEMDev(pCtx);
    for (const QualityList &l : kLists)
        if (p && ListOffered(l))
            ReadList(hDlg, l, p);
    return TRUE;
}

// Zero-terminated list of control ids.
const LONG kReadOnly[] = {IDC_QUALITY_PREVIEW, IDC_SETTING_ICON_PANEL, IDC_VIEWTOGGLE, IDC_FAVOURITE_SETTINGS_GROUP, IDC_EASYSETLIST, IDC_EASYSETSAVE, IDC_EASYSETEDIT, IDC_SMOOTHING, IDC_TONERSAVE_COMBO, IDC_TONERSAVE, IDC_DRAFTPRINT, IDC_RESOLUTION_LABEL,
                          IDC_RESOLUTION, IDC_COLORPATTERN_LABEL, IDC_COLORPATTERN, IDC_COMPRESSMODE_LABEL, IDC_COMPRESSMODE, IDC_THINNING, IDC_SHAPE_LINE, IDC_PRINTBLACK, IDC_PRINTBLACK_COMBO, IDC_DEFAULT, 0};

// Pairs of control id and help topic, ended by a pair of zeros; (DWORD)-1 marks a control without
// help.
const DWORD kHelpIds[] = {
    IDC_PREVIEW_FRAME, (DWORD)-1, IDC_QUALITY_PREVIEW, (DWORD)-1, IDC_SETTING_ICON_PANEL, (DWORD)-1, IDC_SEPARATOR, (DWORD)-1, IDC_EASYSETEDIT_LINE, (DWORD)-1, IDC_SEPARATOR_LINE, (DWORD)-1,
    IDC_HINTICON, (DWORD)-1, IDC_HINTTEXT, (DWORD)-1, IDC_FAVOURITE_SETTINGS_GROUP, 9570, IDC_EASYSETLIST, 9570, IDC_EASYSETSAVE, 9580, IDC_EASYSETEDIT, 9590, IDC_COLOR_MODE_LABEL, 6010, IDC_FULL_COLOR_LABEL, 6010,
    IDC_GRAYSCALE_LABEL, 6010, IDC_COLORADJUSTMENT, 6020, IDC_COLOR_MODE_ICON, 6030, IDC_COLOR_MATCHING_LABEL, 6030, IDC_COLOR_SETTING_LABEL, 6030, IDC_QUALITY_COLOR_MODE_ICON, 6040, IDC_COLOR_DETAIL_LABEL, 6040, IDC_RESOLUTION_LABEL, 6050, IDC_RESOLUTION_ICON, 6050,
    IDC_RESOLUTION, 6050, IDC_FOUR_POINT_TEXT_ICON, 6061, IDC_FOUR_POINT_TEXT_LABEL, 6061, IDC_MATRIX_BARCODE_ICON, 6062, IDC_MATRIX_BARCODE_LABEL, 6062, IDC_QUALITY_COLOR_COLOR_MODE_ICON, 6070, IDC_COLOR_SEPARATION_LABEL, 6070, IDC_COMPRESSMODE_LABEL, 6080, IDC_COMPRESSMODE, 6080,
    IDC_PRINTBLACK_ICON, 6081, IDC_PRINTBLACK, 6081, IDC_PRINTBLACK_COMBO, 6081, IDC_TONERSAVE_ICON, 6082, IDC_TONERSAVE, 6082, IDC_DRAFTPRINT_ICON, 6083, IDC_DRAFTPRINT, 6083, IDC_FAVOURITE_SETTINGS_SMOOTHING_ICON, 6084, IDC_SMOOTHING, 6084,
    IDC_TONERSAVE_COMBO, 6084, IDC_THINNING_ICON, 6085, IDC_THINNING, 6085, IDC_SHAPE_LINE, 6085, IDC_FONTSETTING_BUTTON, 6090, IDC_PRINT_COLOR_LABEL, 6100, IDC_COLORPATTERN_LABEL, 6110, IDC_COLORPATTERN, 6110, IDC_GLOSSY_MODE_LABEL_ICON, 6120,
    IDC_GLOSSY_MODE_LABEL, 6120, IDC_COLOR_SELECT_LABEL, 6500, IDC_SELECT_COLOR_LABEL, 6500, IDC_TWO_COLOR_MODE_LABEL, 6510, IDC_TWO_COLORS_LABEL, 6510, IDC_DEFAULT, 9510, IDC_WEBBUTTON, 9520, IDC_VIEWTOGGLE, 11000, 0, 0};

// The page's own built-in icon rule: the resolution's stop icon while the
// spreadsheet program's job control is on.
static BOOL QualityConstrIcons(HWND, CONSTRCALL *c, STOPICONINFO *s)
{
    // FALSE leaves other icons to other rules. For the resolution icon the answer is TRUE even
    // when no icon is shown, so the rule has then been settled here.
    if (s->nCtrlId != IDC_RESOLUTION_ICON)
        return FALSE;
    // The built-in icon gives way when the constraint row "Resolution" is disabled, and only then
    // is the job control asked.
    if (!IsConstraintRowDisabled(c, "Resolution") && IsExcelJobCtrlOn(c->pWork))
        ShowBuiltinIcon(c, s, 253, FALSE, FALSE);
    return TRUE;
}

// Declared ahead because the description names it, while its body needs the finished description.
void QualitySetActive(HWND hDlg, PAGECTX *pCtx);

// The page's owner-drawn combo boxes are 16 pixels a row.
BOOL QualityMeasureItem(HWND, MEASUREITEMSTRUCT *pmis)
{
    switch (pmis->CtlID) {
    case IDC_RESOLUTION:
    case IDC_COMPRESSMODE:
    case IDC_COLORPATTERN:
    case IDC_TONERSAVE_COMBO:
    case IDC_SHAPE_LINE:
    case IDC_PRINTBLACK_COMBO:
        pmis->itemHeight = 16;
        return TRUE;
    default:
        return FALSE;
    }
}

// Ties the page together for RunPageProc: check boxes and openers come through pCtrls, the lists
// through the init, refresh, command, set-active and kill-active functions. A new list belongs in
// kLists and in QualityMeasureItem, and if it changes a setting, in kReadOnly and DefaultFields
// too.
const PAGEDEF kQualityPage = {
    .nTemplateId = IDD_QUALITYPAGE, .nKind = PAGEKIND_DOCUMENT, .nTextTable = CTRLTEXT_QUALITY, .nLogoIndex = 6,
    .dwHelpContext = 6000, .pHelpIds = kHelpIds, .pReadOnlyIds = kReadOnly, .pCtrls = kCtrls,
    .pszClipName = WSTR("Quality Tab"), .pfnInit = QualityInit, .pfnRefresh = QualityRefresh,
    .pfnCommand = QualityCommand, .pfnKillActive = QualityKillActive,
    .pfnConstrIcons = QualityConstrIcons, .pfnSetActive = QualitySetActive, .pfnMeasureItem = QualityMeasureItem,
};

// Shown again: the lists filled afresh and set from the record.
void QualitySetActive(HWND hDlg, PAGECTX *pCtx)
{
    // The lists come first, since the refresh decides from their item counts which of them to
    // enable.
    FillAndSetLists(hDlg, pCtx, true);
    RefreshPage(hDlg, &kQualityPage, pCtx);
}

}  // namespace

INT_PTR CALLBACK Prc_DocQualityMonoProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return RunPageProc(&kQualityPage, hDlg, uMsg, wParam, lParam);
}

// Lives in this file because kQualityPage is not visible outside it.
void RegisterQualityPageConstrIcons(void)
{
    RegisterPageConstrIcons(&kQualityPage);
}
