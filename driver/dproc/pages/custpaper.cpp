// The Custom Paper Setting dialog (template 115): up to ten named papers of
// the printer with size, printable area and display unit, stored in
// printer data "CustomPaperData" and offered to applications as the
// printer's user forms.
#include "pdbase.h"
#include "iface/pduiproc_iface.h"
#include "pageframe/pageskel.h"
#include "ui/dlgstate.h"
#include "pageframe/dispstr.h"
#include "pageframe/editrule.h"
#include "pageframe/hints.h"
#include "pages/custpaper.h"
#include "pages/prndlgs.h"
#include "model/helpers.h"
#include "model/paperindex.h"
#include "pageframe/uihelpers.h"
#include "ui/pagehelp.h"
#include "system/sysquery.h"
#include "pdmodule.h"
#include "pdtext.h"
#include "res/pdresid.h"
#include "constraints/constrcheck.h"
#include <commctrl.h>
#include <winspool.h>
#include <stdio.h>
#include <string.h>

#include <vector>

namespace {
// Characters in a paper's name without the terminator; the name buffers and szName hold 20, one
// more.
const LONG kNameChars = 19;
// Both ends are included, so there are eleven codes for at most ten papers, and OnAdd's search
// finds a free one.
const int kFirstCode = 512, kLastCode = 522;

// Pairs of control id and help topic, closed by 0, 0. A label, its field and its spin control
// share one topic; -1 marks a control without help.
const DWORD kHelp[] = {IDC_CUSTOM_PAPER_LIST, 8100, IDC_CUSTOM_PAPER_LIST_LIST, 8100, IDC_DELETE_ICON, 8110, IDC_ADD, 8110, IDC_DELETE, 8120, IDC_SETTING_GROUP, 8130, IDC_NAME, 8140,
                       IDC_NAME_EDIT, 8140, IDC_SETTING_WIDTH_LABEL, 8150, IDC_SETTING_WIDTH, 8150, IDC_SETTING_WIDTH_SPIN, 8150, IDC_CUSTOM_WIDTH_RANGE, 8150, IDC_SETTING_LENGTH_LABEL, 8160, IDC_SETTING_LENGTH, 8160,
                       IDC_SETTING_LENGTH_SPIN, 8160, IDC_CUSTOM_LENGTH_RANGE, 8160, IDC_UNIT, 8170, IDC_MM, 8170, IDC_INCH, 8170, IDC_HINTICON, (DWORD)-1,
                       IDC_HINTTEXT, (DWORD)-1, IDC_SEPARATOR, (DWORD)-1, 0, 0};

// What the dialog keeps, on its window from WM_INITDIALOG.
struct CustDlg {
    HWND hDlg = NULL;
    // Can differ from the list box's own selection: when LBN_SELCHANGE arrives the list box
    // already stands on the picked line, while this still names the one being left.
    int nCurrent = -1;        /* the line whose fields are shown; -1 none */
    // Set just before the spin handler writes the text and cleared by the EN_CHANGE that this
    // write causes, so it covers one change only.
    bool bSpinWrites = false; /* an up-down control is writing a size field */
    // While set, CustomPaperCommand runs no handler. Code that sets it restores the former value
    // instead of clearing it, so such calls can nest.
    bool bFilling = false;    /* the dialog is putting values into the fields */
    // Owned by the dialog. It tells which spooler forms belong to this printer's custom papers,
    // both for the name check and for the deletion at OK.
    CUSTOMPAPERDATA *pSaved = NULL; /* the printer data as the dialog opened */
};

// Can be null; the callers test it before use.
const FEATURESET *Fs()
{
    return PdModule()->Model.pFeatureSet;
}

// Decides the precision throughout: tenths of a millimetre and thousandths of an inch when TRUE,
// whole millimetres and hundredths of an inch otherwise.
BOOL IsMfp()
{
    const FEATURESET *fs = Fs();
    return fs && fs->bPaperSizeFigureMFP == 1;
}

// A size field's range in 0.1 mm: its edit rule, else the description's
// custom size (the model's, which the settings check reads too).
void RangeOf(LONG nField, LONG *pMin, LONG *pMax)
{
    // The first argument is false for the width and true for the length. The bounds are in 0.1 mm
    // while the records hold 0.001 mm, hence the factor 100 wherever the two meet.
    GetCustomPaperRange(nField != IDC_SETTING_WIDTH, pMin, pMax);
}

// 1 is whole millimetres, 2 tenths of a millimetre, 3 hundredths of an inch, 4 thousandths of an
// inch.
int DispUnit(BOOL bInch)
{
    return (bInch ? 3 : 1) + (IsMfp() ? 1 : 0);
}

// Each line carries a pointer to its own heap record as item data. Null comes back for a negative
// index, a missing line and a line whose record FreeLines has already released.
CUSTOMPAPER *LineRecord(HWND hDlg, int i)
{
    if (i < 0)
        return NULL;
    LRESULT d = SendDlgItemMessageW(hDlg, IDC_CUSTOM_PAPER_LIST_LIST, LB_GETITEMDATA, (WPARAM)i, 0);
    return (d == LB_ERR || !d) ? NULL : (CUSTOMPAPER *)d;
}

// LB_ERR counts as an empty list, so loops over the lines simply do not run.
int LineCount(HWND hDlg)
{
    LRESULT n = SendDlgItemMessageW(hDlg, IDC_CUSTOM_PAPER_LIST_LIST, LB_GETCOUNT, 0, 0);
    return n < 0 ? 0 : (int)n;
}

// No selection comes back as -1, the same value nCurrent uses for none.
int SelectedLine(HWND hDlg)
{
    LRESULT s = SendDlgItemMessageW(hDlg, IDC_CUSTOM_PAPER_LIST_LIST, LB_GETCURSEL, 0, 0);
    return s < 0 ? -1 : (int)s;
}

// The current paper's record.
CUSTOMPAPER *GetSelCustomPaperItem(HWND hDlg)
{
    // Goes by nCurrent and not by the list box's highlight, so during a selection change it still
    // gives the paper being left.
    CustDlg &cd = *GetDlgState<CustDlg>(hDlg);
    return LineRecord(hDlg, cd.nCurrent);
}

// No paper counts as millimetres, so callers may pass null.
BOOL PaperInch(const CUSTOMPAPER *p)
{
    return p && p->nUnit == 1;
}

bool SameName(const WCHAR *a, size_t na, const WCHAR *b, size_t nb)
{
    return PdTextEqualI(a, PdTextLen(a, na), b, PdTextLen(b, nb)) != FALSE;
}

// LB_INSERTSTRING puts the line exactly at the given index without sorting, which keeps the list
// in the order the papers are stored. The line refers to p itself, not to a copy, so p must stay
// allocated as long as the line.
void AddLine(HWND hDlg, int at, CUSTOMPAPER *p)
{
    WCHAR line[260];
    FormatCustomPaperLine(p, IsMfp(), line, 260);
    LRESULT i = SendDlgItemMessageW(hDlg, IDC_CUSTOM_PAPER_LIST_LIST, LB_INSERTSTRING, (WPARAM)at, (LPARAM)line);
    if (i >= 0)
        SendDlgItemMessageW(hDlg, IDC_CUSTOM_PAPER_LIST_LIST, LB_SETITEMDATA, (WPARAM)i, (LPARAM)p);
}

// Setting the text sends EN_UPDATE and EN_CHANGE before the call returns. With bFilling set they
// are swallowed; otherwise merely showing a paper would parse the text back into its record and
// rebuild its line.
void SetField(HWND hDlg, LONG id, const WCHAR *text)
{
    CustDlg &cd = *GetDlgState<CustDlg>(hDlg);
    bool was = cd.bFilling;
    cd.bFilling = true;
    SetDlgItemTextW(hDlg, id, text);
    cd.bFilling = was;
}

// The up-down control's position; the field keeps the dialog's own text
// (an up-down control that writes its buddy would put a bare integer
// there).
void SetSpinPos(HWND hDlg, LONG spin, LONG v)
{
    CustDlg &cd = *GetDlgState<CustDlg>(hDlg);
    LONG field = spin == IDC_SETTING_WIDTH_SPIN ? IDC_SETTING_WIDTH : IDC_SETTING_LENGTH;
    // Both buffers are zeroed because the comparison below covers all 32 characters, including
    // those behind the terminator.
    WCHAR before[32] = {}, after[32] = {};
    GetDlgItemTextW(hDlg, field, before, 32);
    bool was = cd.bFilling;
    cd.bFilling = true;
    SendDlgItemMessageW(hDlg, spin, UDM_SETPOS32, 0, (LPARAM)v);
    GetDlgItemTextW(hDlg, field, after, 32);
    // The text is put back only when the control really changed it. OnSizeChange comes here while
    // the user types, and setting the text again would move the caret to the start.
    if (memcmp(before, after, sizeof before) != 0)
        SetDlgItemTextW(hDlg, field, before);
    cd.bFilling = was;
}

// ShowCustomPaperWidth / ShowCustomPaperLength.
void ShowSize(HWND hDlg, LONG field)
{
    const CUSTOMPAPER *p = GetSelCustomPaperItem(hDlg);
    LONG spin = field == IDC_SETTING_WIDTH ? IDC_SETTING_WIDTH_SPIN : IDC_SETTING_LENGTH_SPIN;
    // Without a current paper the field is emptied and the spin control is left alone.
    if (!p) {
        SetField(hDlg, field, WSTR(""));
        return;
    }
    LONG mn, mx;
    RangeOf(field, &mn, &mx);
    WCHAR text[32];
    LONG size = (LONG)(field == IDC_SETTING_WIDTH ? p->nWidth : p->nLength);
    // The returned value is in the shown precision and serves as the spin position too: 210000 in
    // whole millimetres gives the text "210" and position 210.
    LONG v = CustomPaperShowValue(size, PaperInch(p), IsMfp(), mn, mx, text, 32);
    SetField(hDlg, field, text);
    SetSpinPos(hDlg, spin, v);
}

// An empty field is read as "0", so the parsers get a digit to work on.
void FieldText(HWND hDlg, LONG id, WCHAR *out, int cch)
{
    out[0] = 0;
    GetDlgItemTextW(hDlg, id, out, cch);
    if (!out[0])
        PdCopyText(out, (size_t)cch, WSTR("0"));
}

// ReadCustomPaperWidth / ReadCustomPaperLength: the right (bottom) edge of
// the printable area moves with the size, keeping its margin.
void ReadSize(HWND hDlg, LONG field)
{
    CUSTOMPAPER *p = GetSelCustomPaperItem(hDlg);
    if (!p)
        return;
    LONG mn, mx;
    RangeOf(field, &mn, &mx);
    WCHAR text[32];
    FieldText(hDlg, field, text, 32);
    // The size is not limited to the range here, because a half-typed number may well lie outside
    // it; the edit checks in CheckCustomPaper run before the paper is left.
    LONG s = CustomPaperSizeFromText(text, PaperInch(p), IsMfp(), mn, mx);
    if (field == IDC_SETTING_WIDTH) {
        // The margin has to be taken before nWidth changes. With width 210000 and right edge
        // 205000 it is 5000, so a new width of 200000 puts the edge at 195000.
        LONG margin = (LONG)p->nWidth - (LONG)p->rcImage[2];
        p->nWidth = (DWORD)s;
        p->rcImage[2] = (DWORD)(s - margin);
    } else {
        LONG margin = (LONG)p->nLength - (LONG)p->rcImage[3];
        p->nLength = (DWORD)s;
        p->rcImage[3] = (DWORD)(s - margin);
    }
}

// A list box cannot change an item's text in place, so the line is deleted and inserted again with
// the same record. This works on the list box's selected line, not on nCurrent, and makes that
// line current; a caller that wants another line must select it first.
void RefreshCustomPaperLine(HWND hDlg)
{
    CustDlg &cd = *GetDlgState<CustDlg>(hDlg);
    int i = SelectedLine(hDlg);
    CUSTOMPAPER *p = LineRecord(hDlg, i);
    if (!p)
        return;
    SendDlgItemMessageW(hDlg, IDC_CUSTOM_PAPER_LIST_LIST, LB_DELETESTRING, (WPARAM)i, 0);
    AddLine(hDlg, i, p);
    // Deleting the line dropped the selection. LB_SETCURSEL sends no LBN_SELCHANGE, so this does
    // not lead back into OnSelChange.
    SendDlgItemMessageW(hDlg, IDC_CUSTOM_PAPER_LIST_LIST, LB_SETCURSEL, (WPARAM)i, 0);
    cd.nCurrent = i;
}

void EnableCustomPaperButtons(HWND hDlg, PAGECTX *pCtx)
{
    int count = LineCount(hDlg);
    ShowDlgItem(hDlg, IDC_DELETE_ICON, count >= CUSTOMPAPER_MAX);
    // With no current paper the name counts as given, so an empty list can still be confirmed or
    // added to. With a current paper, an empty name field locks the list, Add and OK until a name
    // is typed; Delete stays open so that the unnamed paper can be dropped.
    BOOL named = TRUE;
    if (GetSelCustomPaperItem(hDlg))
        named = GetWindowTextLengthW(GetDlgItem(hDlg, IDC_NAME_EDIT)) > 0;
    EnableWindow(GetDlgItem(hDlg, IDC_ADD), count < CUSTOMPAPER_MAX && named);
    EnableWindow(GetDlgItem(hDlg, IDC_DELETE), count > 0);
    EnableWindow(GetDlgItem(hDlg, IDOK), named);
    EnableWindow(GetDlgItem(hDlg, IDC_CUSTOM_PAPER_LIST), count > 0 && named);
    EnableWindow(GetDlgItem(hDlg, IDC_CUSTOM_PAPER_LIST_LIST), count > 0 && named);
    DispHintControl(hDlg, pCtx, IDD_CUSTOMPAPERSETTING);
    // The setting fields follow the list box's selection and are of use only while a line is
    // chosen.
    BOOL sel = SelectedLine(hDlg) >= 0;
    static const LONG kSettings[] = {IDC_NAME, IDC_NAME_EDIT, IDC_SETTING_WIDTH_LABEL, IDC_SETTING_WIDTH, IDC_SETTING_WIDTH_SPIN, IDC_SETTING_LENGTH_LABEL, IDC_SETTING_LENGTH, IDC_SETTING_LENGTH_SPIN, IDC_MM, IDC_INCH};
    for (LONG id : kSettings)
        EnableVisibleWnd(GetDlgItem(hDlg, id), sel);
}

void ShowRanges(HWND hDlg, PAGECTX *pCtx)
{
    CustDlg &cd = *GetDlgState<CustDlg>(hDlg);
    const CUSTOMPAPER *p = GetSelCustomPaperItem(hDlg);
    // With no paper to ask, the ranges are shown in the unit of the user's locale.
    BOOL inch = p ? PaperInch(p) : IsLocaleInchUnit();
    bool was = cd.bFilling;
    cd.bFilling = true;
    SetEditRangeText(hDlg, pCtx, IDC_SETTING_WIDTH, IDC_SETTING_WIDTH_SPIN, IDC_CUSTOM_WIDTH_RANGE, 2, DispUnit(inch));
    SetEditRangeText(hDlg, pCtx, IDC_SETTING_LENGTH, IDC_SETTING_LENGTH_SPIN, IDC_CUSTOM_LENGTH_RANGE, 2, DispUnit(inch));
    cd.bFilling = was;
}

// Range texts, radios, name, width, length and the enables of the
// current paper.
void ShowPaper(HWND hDlg, PAGECTX *pCtx)
{
    const CUSTOMPAPER *p = GetSelCustomPaperItem(hDlg);
    ShowRanges(hDlg, pCtx);
    // With no current paper both radio buttons end up clear.
    CheckDlgButton(hDlg, IDC_MM, p && !PaperInch(p) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(hDlg, IDC_INCH, PaperInch(p) ? BST_CHECKED : BST_UNCHECKED);
    WCHAR name[kNameChars + 1] = {};
    if (p)
        PdCopyText(name, kNameChars + 1, p->szName, 20);
    SetField(hDlg, IDC_NAME_EDIT, name);
    ShowSize(hDlg, IDC_SETTING_WIDTH);
    ShowSize(hDlg, IDC_SETTING_LENGTH);
    // Has to come after the name is filled in, since it reads the length of that field to decide
    // which controls are open.
    EnableCustomPaperButtons(hDlg, pCtx);
}

// The constraint check of the current paper, with its size in 0.1 mm;
// answers the check's result.
LONG CheckPaperSize(HWND hDlg, PAGECTX *pCtx)
{
    CUSTOMPAPER *p = GetSelCustomPaperItem(hDlg);
    if (!p)
        return CONSTR_RESULT_KEEP;
    // The records hold 0.001 mm and the check works in 0.1 mm, so the record is converted in place
    // for the call and its exact size kept aside. The division drops the remainder: 8.27 inch is
    // 210058 and becomes 2100.
    DWORD keepW = p->nWidth, keepL = p->nLength;
    DWORD w10 = keepW / 100, l10 = keepL / 100;
    p->nWidth = w10;
    p->nLength = l10;
    SHEETWORK *w = GetPageWork(pCtx);
    void *before = NULL;
    if (w) {
        // The sheet's work pointer is lent to this record for the length of the check, so that the
        // rules can reach the paper. Copying it as bytes works whatever the alignment of the
        // field.
        memcpy(&before, (BYTE *)w + offsetof(SHEETWORK, pCustomPaperWork), sizeof before);
        void *cur = p;
        memcpy((BYTE *)w + offsetof(SHEETWORK, pCustomPaperWork), &cur, sizeof cur);
    }
    LONG r = CheckPageConstraints(hDlg, IDC_SETTING_LENGTH);
    // The old pointer goes back at once; otherwise the sheet would keep pointing to a record that
    // OnDelete or FreeLines can free.
    if (w)
        memcpy((BYTE *)w + offsetof(SHEETWORK, pCustomPaperWork), &before, sizeof before);
    // The check may have written new values into the record, so they are read back before being
    // scaled up.
    DWORD cw = p->nWidth, cl = p->nLength;
    p->nWidth = cw * 100;
    p->nLength = cl * 100;
    // A refusal restores the exact size and sends the user to the width field. The caller then has
    // to stay on this paper.
    if (r == CONSTR_RESULT_REFUSED) {
        p->nWidth = keepW;
        p->nLength = keepL;
        FocusDlgItem(hDlg, IDC_SETTING_WIDTH);
    } else if (r == CONSTR_RESULT_KEEP) {
        // A dimension the rules left alone keeps its exact value.
        if (cw == w10)
            p->nWidth = keepW;
        if (cl == l10)
            p->nLength = keepL;
    }
    return r;
}

// A name is compared with the model's paper names, its output paper names, the other lines and
// last the spooler's forms. nLine is the line being checked and is skipped, or each paper would
// clash with itself.
BOOL IsCustomPaperNameFree(HWND hDlg, PAGECTX *pCtx, int nLine, const WCHAR *name)
{
    CustDlg &cd = *GetDlgState<CustDlg>(hDlg);
    size_t n = PdTextLen(name, 64);
    const FEATURESET *fs = Fs();
    if (fs) {
        // Both tables end with an empty entry: an id of 0 here, an empty keyword in the next one.
        for (const PAPERSIZEITEM *r = fs->pPaperSize; r && r->nId; r++)
            if (SameName(r->szName, 48, name, n))
                return FALSE;
        for (const OUTPAPERITEM *r = fs->pOutPaperSize; r && r->szKeyword[0]; r++)
            if (SameName(r->szName, 48, name, n))
                return FALSE;
    }
    for (int i = 0; i < LineCount(hDlg); i++) {
        const CUSTOMPAPER *p = LineRecord(hDlg, i);
        if (i != nLine && p && SameName(p->szName, 20, name, n))
            return FALSE;
    }
    // A form of the spooler by that name is someone else's unless this
    // dialog made it for a custom paper of the printer.
    HANDLE h = GetPagePrinter(pCtx);
    DWORD need = 0, count = 0;
    // The first call only asks for the buffer size. When nothing is needed, or the second call
    // fails, no form stands in the way and the name counts as free.
    EnumFormsW(h, 1, NULL, 0, &need, &count);
    if (!need)
        return TRUE;
    std::vector<BYTE> buf(need);
    if (!EnumFormsW(h, 1, buf.data(), need, &need, &count))
        return TRUE;
    const FORM_INFO_1W *forms = (const FORM_INFO_1W *)buf.data();
    // Bounded by the buffer's size as well as by the reported count, so the loop cannot run past
    // the buffer.
    for (DWORD i = 0; i < count && i < need / sizeof(FORM_INFO_1W); i++) {
        if (!forms[i].pName || !SameName(forms[i].pName, 64, name, n))
            continue;
        // The forms of the papers as last saved stay in the spooler while the dialog is open.
        // Without this exception an unchanged paper would be refused because of its own form.
        bool ours = false;
        for (const CUSTOMPAPERDATA *d : {(const CUSTOMPAPERDATA *)cd.pSaved})
            for (UINT k = 0; d && k < CustomPapersInUse(d); k++)
                if (SameName(d->Paper[k].szName, 20, name, n))
                    ours = true;
        if (!ours)
            return FALSE;
    }
    return TRUE;
}

// On failure pFail names the control that should get the focus; 0 tells the caller to leave the
// focus alone. With no current paper there is nothing to check and the answer is TRUE.
BOOL CheckCustomPaper(HWND hDlg, PAGECTX *pCtx, LONG *pFail)
{
    CustDlg &cd = *GetDlgState<CustDlg>(hDlg);
    CUSTOMPAPER *p = GetSelCustomPaperItem(hDlg);
    if (!p)
        return TRUE;
    WCHAR name[kNameChars + 1] = {};
    GetDlgItemTextW(hDlg, IDC_NAME_EDIT, name, kNameChars + 1);
    // The name is taken from the field, not from the record. An empty name and a name already in
    // use get the same message.
    if (!name[0] || !IsCustomPaperNameFree(hDlg, pCtx, cd.nCurrent, name)) {
        MyMessageBoxStr(hDlg, 1, 240, 0, MB_ICONWARNING, name, NULL);
        *pFail = IDC_NAME_EDIT;
        return FALSE;
    }
    const FEATURESET *fs = Fs();
    // Applies only to models with this flag and only when the length is below the width; a nonzero
    // answer from the message box keeps the user on the paper.
    if (fs && fs->caps.bPaper_L_LargerThan_W && p->nLength < p->nWidth &&
        ShowMessageStrBox(hDlg, 1 * 290, 220 * 290)) {
        *pFail = IDC_SETTING_WIDTH;
        return FALSE;
    }
    // The unit comes from the radio button, so the edit checks judge the texts in the unit the
    // user sees.
    int unit = DispUnit(IsDlgButtonChecked(hDlg, IDC_MM) != BST_CHECKED);
    if (!CheckEditOnKillFocus(hDlg, pCtx, IDC_NAME_EDIT, 0, 0, 0, 16) ||
        !CheckEditOnKillFocus(hDlg, pCtx, IDC_SETTING_WIDTH, IDC_SETTING_WIDTH_SPIN, 2, unit, 16) ||
        !CheckEditOnKillFocus(hDlg, pCtx, IDC_SETTING_LENGTH, IDC_SETTING_LENGTH_SPIN, 2, unit, 16)) {
        *pFail = 0;
        return FALSE;
    }
    return TRUE;
}

// The checks before the current paper is left; FALSE keeps it.
BOOL LeaveCurrent(HWND hDlg, PAGECTX *pCtx)
{
    CustDlg &cd = *GetDlgState<CustDlg>(hDlg);
    if (!GetSelCustomPaperItem(hDlg))
        return TRUE;
    LONG fail = 0;
    if (!CheckCustomPaper(hDlg, pCtx, &fail)) {
        if (fail)
            FocusDlgItem(hDlg, fail);
        // The list box may already have moved to another line, so its highlight is put back on the
        // paper whose fields are still shown.
        SendDlgItemMessageW(hDlg, IDC_CUSTOM_PAPER_LIST_LIST, LB_SETCURSEL, (WPARAM)cd.nCurrent, 0);
        return FALSE;
    }
    return TRUE;
}

void FreeLines(HWND hDlg)
{
    for (int i = 0; i < LineCount(hDlg); i++) {
        CUSTOMPAPER *p = LineRecord(hDlg, i);
        if (p)
            LocalFree(p);
        // The item data is cleared so that a later LineRecord answers null instead of a freed
        // pointer.
        SendDlgItemMessageW(hDlg, IDC_CUSTOM_PAPER_LIST_LIST, LB_SETITEMDATA, (WPARAM)i, 0);
    }
}

// The sheet's copy of the papers: the lines' records in list order.
void StoreLines(HWND hDlg, PAGECTX *pCtx)
{
    SHEETWORK *w = GetPageWork(pCtx);
    if (!w)
        return;
    CUSTOMPAPERDATA data;
    // Entries behind the last paper, and that of a line without a record, stay zero.
    memset(&data, 0, sizeof data);
    int n = LineCount(hDlg);
    for (int i = 0; i < n && i < CUSTOMPAPER_MAX; i++)
        if (const CUSTOMPAPER *p = LineRecord(hDlg, i))
            data.Paper[i] = *p;
    // Limited in the same way as the loop above, so the count never exceeds the array.
    data.PaperCount = (SHORT)(n < CUSTOMPAPER_MAX ? n : CUSTOMPAPER_MAX);
    memcpy((BYTE *)w + offsetof(SHEETWORK, CustomPaper), &data, sizeof data);
}

// Changes the count alone; the papers in the sheet's copy stay as they were until StoreLines
// writes them. OnAdd needs this so that the constraint check after it sees the new number.
void SetSheetCount(PAGECTX *pCtx, int n)
{
    SHEETWORK *w = GetPageWork(pCtx);
    if (!w)
        return;
    SHORT c = (SHORT)n;
    memcpy((BYTE *)w + offsetof(SHEETWORK, CustomPaper) + offsetof(CUSTOMPAPERDATA, PaperCount), &c, sizeof c);
}

void InitCustomPaper(HWND hDlg, PAGECTX *pCtx)
{
    CustDlg &cd = *GetDlgState<CustDlg>(hDlg);
    cd = CustDlg();
    cd.hDlg = hDlg;
    CUSTOMPAPERDATA data;
    GetCustomPaperData(GetPagePrinter(pCtx), &data);
    // The papers now exist three times: in the sheet, in pSaved as the state at opening, and in
    // one record per line, which is the copy the user edits.
    if (SHEETWORK *w = GetPageWork(pCtx))
        memcpy((BYTE *)w + offsetof(SHEETWORK, CustomPaper), &data, sizeof data);
    cd.pSaved = (CUSTOMPAPERDATA *)LocalAlloc(LPTR, sizeof(CUSTOMPAPERDATA));
    if (cd.pSaved)
        memcpy(cd.pSaved, &data, sizeof data);
    // One tab stop, in dialog units, for the tab FormatCustomPaperLine puts between name and size.
    INT tab = 140;
    SendDlgItemMessageW(hDlg, IDC_CUSTOM_PAPER_LIST_LIST, LB_SETTABSTOPS, 1, (LPARAM)&tab);
    LimitEditText(hDlg, pCtx, IDC_NAME_EDIT, 16);
    SendDlgItemMessageW(hDlg, IDC_SETTING_WIDTH_SPIN, UDM_SETBUDDY, (WPARAM)GetDlgItem(hDlg, IDC_SETTING_WIDTH), 0);
    SendDlgItemMessageW(hDlg, IDC_SETTING_WIDTH_SPIN, UDM_SETBASE, 10, 0);
    SendDlgItemMessageW(hDlg, IDC_SETTING_LENGTH_SPIN, UDM_SETBUDDY, (WPARAM)GetDlgItem(hDlg, IDC_SETTING_LENGTH), 0);
    SendDlgItemMessageW(hDlg, IDC_SETTING_LENGTH_SPIN, UDM_SETBASE, 10, 0);
    // The dialog writes the fields itself: inches and tenths carry a point.
    for (LONG spin : {IDC_SETTING_WIDTH_SPIN, IDC_SETTING_LENGTH_SPIN}) {
        HWND hSpin = GetDlgItem(hDlg, spin);
        LONG_PTR style = hSpin ? GetWindowLongPtrW(hSpin, GWL_STYLE) : 0;
        if (style & UDS_SETBUDDYINT)
            SetWindowLongPtrW(hSpin, GWL_STYLE, style & ~(LONG_PTR)UDS_SETBUDDYINT);
    }
    for (UINT i = 0; i < CustomPapersInUse(&data); i++) {
        // Each line gets a record of its own, released by OnDelete or by FreeLines.
        CUSTOMPAPER *p = (CUSTOMPAPER *)LocalAlloc(LPTR, sizeof(CUSTOMPAPER));
        if (!p)
            break;
        *p = data.Paper[i];
        // The stored name may fill all 20 characters, so the last one is forced to be the
        // terminator.
        p->szName[19] = 0;
        AddLine(hDlg, LineCount(hDlg), p);
    }
    if (LineCount(hDlg) > 0) {
        SendDlgItemMessageW(hDlg, IDC_CUSTOM_PAPER_LIST_LIST, LB_SETCURSEL, 0, 0);
        // Set by hand because LB_SETCURSEL sends no notification.
        cd.nCurrent = 0;
    }
    // The framework's check ran before the lines were read: the ten-paper
    // icon and the hints follow the sheet's list now.
    CheckPageConstraints(hDlg, 0);
    ShowPaper(hDlg, pCtx);
    // At opening the hint says how many papers the printer takes, while it
    // takes more.
    DispHintControl(hDlg, pCtx, HINTID_CUSTOMPAPER);
}

void OnSelChange(HWND hDlg, PAGECTX *pCtx)
{
    CustDlg &cd = *GetDlgState<CustDlg>(hDlg);
    if (GetSelCustomPaperItem(hDlg)) {
        // Read first, since the steps below move the list box's selection.
        int picked = SelectedLine(hDlg);
        if (!LeaveCurrent(hDlg, pCtx))
            return;
        if (CheckPaperSize(hDlg, pCtx) == CONSTR_RESULT_REFUSED) {
            SendDlgItemMessageW(hDlg, IDC_CUSTOM_PAPER_LIST_LIST, LB_SETCURSEL, (WPARAM)cd.nCurrent, 0);
            return;
        }
        // The left paper's line is renewed; the picked line stays chosen.
        SendDlgItemMessageW(hDlg, IDC_CUSTOM_PAPER_LIST_LIST, LB_SETCURSEL, (WPARAM)cd.nCurrent, 0);
        // Works on the selected line, which is why the selection had to go back to the paper being
        // left.
        RefreshCustomPaperLine(hDlg);
        SendDlgItemMessageW(hDlg, IDC_CUSTOM_PAPER_LIST_LIST, LB_SETCURSEL, (WPARAM)picked, 0);
    }
    cd.nCurrent = SelectedLine(hDlg);
    ShowPaper(hDlg, pCtx);
}

void OnAdd(HWND hDlg, PAGECTX *pCtx)
{
    CustDlg &cd = *GetDlgState<CustDlg>(hDlg);
    // The current paper must pass the same checks as on a change of selection before another is
    // added.
    if (GetSelCustomPaperItem(hDlg)) {
        if (!LeaveCurrent(hDlg, pCtx))
            return;
        if (CheckPaperSize(hDlg, pCtx) == CONSTR_RESULT_REFUSED)
            return;
        RefreshCustomPaperLine(hDlg);
    }
    int n = LineCount(hDlg);
    if (n >= CUSTOMPAPER_MAX)
        return;
    CUSTOMPAPER *p = (CUSTOMPAPER *)LocalAlloc(LPTR, sizeof(CUSTOMPAPER));
    if (!p)
        return;
    // A new paper starts as a copy of the selected one, with its size, printable area and unit;
    // only without a selection do the model's defaults apply.
    if (const CUSTOMPAPER *sel = LineRecord(hDlg, SelectedLine(hDlg))) {
        *p = *sel;
    } else {
        const PDMODEL *m = &PdModule()->Model;
        const FEATURESET *fs = Fs();
        SIZE16 user;
        memcpy(&user, (const BYTE *)&m->Template + offsetof(OEMDEV, sizInUserDefPaperMM), sizeof user);
        RECT margin = {};
        if (fs) // the field stands at an odd offset
            memcpy(&margin, (const BYTE *)fs + offsetof(FEATURESET, rcUserPaperMargin), sizeof margin);
        // The model's values are in 0.1 mm and are scaled to the record's 0.001 mm: 2100 becomes
        // 210000.
        p->nWidth = (DWORD)user.cx * 100;
        p->nLength = (DWORD)user.cy * 100;
        p->rcImage[0] = (DWORD)margin.left * 100;
        p->rcImage[1] = (DWORD)margin.top * 100;
        // rcImage holds edges, not margins, so right and bottom are counted back from the size:
        // width 210000 with a right margin of 50 gives 205000.
        p->rcImage[2] = p->nWidth - (DWORD)margin.right * 100;
        p->rcImage[3] = p->nLength - (DWORD)margin.bottom * 100;
        p->nUnit = IsLocaleInchUnit() ? 1 : 0;
    }
    // A copied name would clash with its source. The empty name also keeps OK, Add and the list
    // closed until the user types one.
    memset(p->szName, 0, sizeof p->szName);
    // The lowest code no line uses.
    for (int code = kFirstCode; code <= kLastCode; code++) {
        // With codes 512 and 514 in use the new paper gets 513, so the codes of deleted papers are
        // taken up again.
        bool used = false;
        for (int i = 0; i < n && !used; i++)
            if (const CUSTOMPAPER *o = LineRecord(hDlg, i))
                used = o->nPaperId == code;
        if (!used) {
            p->nPaperId = (SHORT)code;
            break;
        }
    }
    AddLine(hDlg, n, p);
    SendDlgItemMessageW(hDlg, IDC_CUSTOM_PAPER_LIST_LIST, LB_SETCURSEL, (WPARAM)n, 0);
    cd.nCurrent = n;
    // The count must be in the sheet before the constraint check that follows.
    SetSheetCount(pCtx, LineCount(hDlg));
    CheckPageConstraints(hDlg, 0);
    ShowPaper(hDlg, pCtx);
    FocusDlgItem(hDlg, IDC_NAME_EDIT);
}

void OnDelete(HWND hDlg, PAGECTX *pCtx)
{
    CustDlg &cd = *GetDlgState<CustDlg>(hDlg);
    int i = SelectedLine(hDlg);
    CUSTOMPAPER *p = LineRecord(hDlg, i);
    if (!p)
        return;
    WCHAR name[20] = {};
    PdCopyText(name, 20, p->szName, 20);
    if (MyMessageBoxStr(hDlg, 5, 6, 330, MB_YESNO | MB_ICONQUESTION, name, NULL) != IDYES)
        return;
    // The list box does not own the record, so it is freed here; the line goes right after, before
    // anything can read its item data.
    LocalFree(p);
    SendDlgItemMessageW(hDlg, IDC_CUSTOM_PAPER_LIST_LIST, LB_DELETESTRING, (WPARAM)i, 0);
    int n = LineCount(hDlg);
    // The line that moves up into the gap is chosen, or the new last one. Of three lines, deleting
    // index 0 selects 0 and deleting index 2 selects 1; deleting the only line gives -1, which
    // clears the selection.
    int next = n == 0 ? -1 : (i < n ? i : n - 1);
    SendDlgItemMessageW(hDlg, IDC_CUSTOM_PAPER_LIST_LIST, LB_SETCURSEL, (WPARAM)next, 0);
    cd.nCurrent = next;
    // The whole list is stored because the later papers have moved up by one; a new count alone
    // would leave the wrong entries in the sheet.
    StoreLines(hDlg, pCtx);
    CheckPageConstraints(hDlg, 0);
    ShowPaper(hDlg, pCtx);
    // The list is disabled once it is empty, so the focus goes to Add instead.
    FocusDlgItem(hDlg, n == 0 ? IDC_ADD : IDC_CUSTOM_PAPER_LIST_LIST);
}

void OnUnit(HWND hDlg, PAGECTX *pCtx, LONG id)
{
    CUSTOMPAPER *p = GetSelCustomPaperItem(hDlg);
    if (!p || SelectedLine(hDlg) < 0)
        return;
    SHORT old = p->nUnit;
    // The radio button has already changed when the click arrives, so the record follows it and
    // the old unit is kept for going back.
    p->nUnit = IsDlgButtonChecked(hDlg, IDC_MM) == BST_CHECKED ? 0 : 1;
    LONG r = CheckPageConstraints(hDlg, id);
    // When the rules undo the change, both the record and the radio buttons return to the old
    // unit; the steps below then simply renew the display in it.
    if (IsConstraintUndone(r)) {
        p->nUnit = old;
        CheckDlgButton(hDlg, IDC_MM, old ? BST_UNCHECKED : BST_CHECKED);
        CheckDlgButton(hDlg, IDC_INCH, old ? BST_CHECKED : BST_UNCHECKED);
    }
    DispHintControl(hDlg, pCtx, IDD_CUSTOMPAPERSETTING);
    RefreshCustomPaperLine(hDlg);
    ShowRanges(hDlg, pCtx);
    // The fields must be in the new unit before the loop reads them; "210" left over from
    // millimetres would be taken for 210 inches.
    ShowSize(hDlg, IDC_SETTING_WIDTH);
    ShowSize(hDlg, IDC_SETTING_LENGTH);
    // The shown values clamped to the range, in the shown precision.
    BOOL inch = PaperInch(p), mfp = IsMfp();
    for (LONG field : {IDC_SETTING_WIDTH, IDC_SETTING_LENGTH}) {
        LONG mn, mx;
        RangeOf(field, &mn, &mx);
        WCHAR text[32];
        FieldText(hDlg, field, text, 32);
        LONG s = CustomPaperClampText(text, inch, mfp, mn, mx);
        LONG v;
        WCHAR out[32];
        if (inch) {
            // Size to shown value, rounded to nearest; a hundredth of an inch is 254 units. 210058
            // gives 827, shown as 8.27; with the finer precision 210000 gives 8268, shown as
            // 8.268.
            v = mfp ? (10 * s + 127) / 254 : (s + 127) / 254;
            if (mfp)
                Fixed3ToStr(v, out, 32);
            else
                Fixed2ToStr(v, out, 32);
        } else if (mfp) {
            v = (s + 50) / 100;
            char n[24];
            snprintf(n, sizeof n, "%ld.%ld", (long)(v / 10), (long)(v % 10));
            // Widens the digits one by one; the copied terminator ends the loop.
            for (int k = 0; k < 24 && (out[k] = (WCHAR)n[k]); k++) {
            }
        } else {
            v = (s + 500) / 1000;
            char n[24];
            snprintf(n, sizeof n, "%ld", (long)v);
            for (int k = 0; k < 24 && (out[k] = (WCHAR)n[k]); k++) {
            }
        }
        SetField(hDlg, field, out);
        SetSpinPos(hDlg, field == IDC_SETTING_WIDTH ? IDC_SETTING_WIDTH_SPIN : IDC_SETTING_LENGTH_SPIN, v);
    }
    // The record takes over what the fields now show, so a change of unit can alter the size
    // slightly: 210000 shown as 8.27 inch is stored as 210058.
    ReadSize(hDlg, IDC_SETTING_WIDTH);
    ReadSize(hDlg, IDC_SETTING_LENGTH);
    ShowSize(hDlg, IDC_SETTING_WIDTH);
    ShowSize(hDlg, IDC_SETTING_LENGTH);
    RefreshCustomPaperLine(hDlg);
    EnableCustomPaperButtons(hDlg, pCtx);
}

void OnSizeChange(HWND hDlg, PAGECTX *pCtx, LONG field)
{
    CustDlg &cd = *GetDlgState<CustDlg>(hDlg);
    const CUSTOMPAPER *p = GetSelCustomPaperItem(hDlg);
    LONG spin = field == IDC_SETTING_WIDTH ? IDC_SETTING_WIDTH_SPIN : IDC_SETTING_LENGTH_SPIN;
    BOOL inch = PaperInch(p), mfp = IsMfp();
    CheckEditNumOnChange(hDlg, pCtx, field, spin, 2, DispUnit(inch));
    WCHAR text[32] = {};
    GetDlgItemTextW(hDlg, field, text, 32);
    // The position is in the shown precision. "210" is parsed as 21000 hundredths and gives 210,
    // or 2100 with tenths; "8.27" in inches gives 827 directly.
    LONG pos = inch ? (mfp ? StrToFixed3(text) : StrToFixed2(text)) : (StrToFixed2(text) / (mfp ? 10 : 100));
    // When the spin control caused the change it moves to the new position by itself after the
    // notification, so only typed text has to set it.
    if (cd.bSpinWrites)
        cd.bSpinWrites = false;
    else
        SetSpinPos(hDlg, spin, pos);
    // The record and its line follow each change, so the list shows the new size while the user is
    // typing.
    ReadSize(hDlg, field);
    RefreshCustomPaperLine(hDlg);
    EnableCustomPaperButtons(hDlg, pCtx);
}

void OnNameChange(HWND hDlg, PAGECTX *pCtx)
{
    CUSTOMPAPER *p = GetSelCustomPaperItem(hDlg);
    if (p) {
        WCHAR name[kNameChars + 1] = {};
        GetDlgItemTextW(hDlg, IDC_NAME_EDIT, name, kNameChars + 1);
        // Cleared first so that nothing of a longer old name remains behind the new one; the whole
        // record is later written to the printer data.
        memset(p->szName, 0, sizeof p->szName);
        // Whether the name is free is not asked here, only when the paper is left or the dialog is
        // confirmed.
        PdCopyText(p->szName, 20, name, kNameChars);
    }
    RefreshCustomPaperLine(hDlg);
    EnableCustomPaperButtons(hDlg, pCtx);
}

BOOL CustomPaperCommand(HWND hDlg, PAGECTX *pCtx, WPARAM wParam)
{
    CustDlg &cd = *GetDlgState<CustDlg>(hDlg);
    // Notices from the three edit fields are answered as handled without doing anything; all
    // others are passed on as not handled.
    if (cd.bFilling)
        return LOWORD(wParam) == IDC_NAME_EDIT || LOWORD(wParam) == IDC_SETTING_WIDTH || LOWORD(wParam) == IDC_SETTING_LENGTH;
    // The whole wParam is compared. BN_CLICKED is 0, so a bare control id matches just the click,
    // while the list and the edit fields need their notification code in the high word.
    switch (wParam) {
    case MAKEWPARAM(IDC_CUSTOM_PAPER_LIST_LIST, LBN_SELCHANGE):
        OnSelChange(hDlg, pCtx);
        return TRUE;
    case IDC_ADD:
        OnAdd(hDlg, pCtx);
        return TRUE;
    case IDC_DELETE:
        OnDelete(hDlg, pCtx);
        return TRUE;
    case IDC_MM:
    case IDC_INCH:
        OnUnit(hDlg, pCtx, (LONG)wParam);
        return TRUE;
    case MAKEWPARAM(IDC_SETTING_WIDTH, EN_CHANGE):
        OnSizeChange(hDlg, pCtx, IDC_SETTING_WIDTH);
        return TRUE;
    case MAKEWPARAM(IDC_SETTING_LENGTH, EN_CHANGE):
        OnSizeChange(hDlg, pCtx, IDC_SETTING_LENGTH);
        return TRUE;
    // EN_UPDATE arrives before EN_CHANGE, so the edit rule sees the name before OnNameChange
    // stores it.
    case MAKEWPARAM(IDC_NAME_EDIT, EN_UPDATE):
        CheckEditOnChange(hDlg, pCtx, IDC_NAME_EDIT, 0, 0, 0, 16);
        return TRUE;
    case MAKEWPARAM(IDC_NAME_EDIT, EN_CHANGE):
        OnNameChange(hDlg, pCtx);
        return TRUE;
    case IDCANCEL:
        // The printer data and the forms stay as they were.
        if (cd.pSaved)
            LocalFree(cd.pSaved);
        // WM_DESTROY frees this pointer too, so it must be null by then. The lines' records are
        // left for that message.
        cd.pSaved = NULL;
        EndDialog(hDlg, 2);
        return TRUE;
    default:
        return FALSE;
    }
}

// A spooler form of that name exists.
bool HasForm(HANDLE h, const WCHAR *name)
{
    DWORD need = 0;
    // With no buffer the call cannot succeed for an existing form; it fails with
    // ERROR_INSUFFICIENT_BUFFER, and that is the sign that the form exists. Other errors count as
    // no form.
    if (GetFormW(h, (LPWSTR)name, 1, NULL, 0, &need))
        return true;
    return GetLastError() == ERROR_INSUFFICIENT_BUFFER;
}

BOOL CustomPaperOk(HWND hDlg, PAGECTX *pCtx)
{
    CustDlg &cd = *GetDlgState<CustDlg>(hDlg);
    LONG fail = 0;
    if (!CheckCustomPaper(hDlg, pCtx, &fail)) {
        if (fail)
            FocusDlgItem(hDlg, fail);
        if (cd.nCurrent >= 0)
            SendDlgItemMessageW(hDlg, IDC_CUSTOM_PAPER_LIST_LIST, LB_SETCURSEL, (WPARAM)cd.nCurrent, 0);
        return FALSE;
    }
    if (GetSelCustomPaperItem(hDlg)) {
        // Takes the name from the field once more, so that the record holds exactly the text that
        // was checked.
        OnNameChange(hDlg, pCtx);
        if (CheckPaperSize(hDlg, pCtx) == CONSTR_RESULT_REFUSED)
            return FALSE;
        // Showing the size and reading it back brings the record to the shown precision, including
        // whatever the constraint check changed.
        ShowSize(hDlg, IDC_SETTING_WIDTH);
        ShowSize(hDlg, IDC_SETTING_LENGTH);
        ReadSize(hDlg, IDC_SETTING_WIDTH);
        ReadSize(hDlg, IDC_SETTING_LENGTH);
        DispHintControl(hDlg, pCtx, IDD_CUSTOMPAPERSETTING);
    }
    cd.nCurrent = -1;
    StoreLines(hDlg, pCtx);
    SHEETWORK *w = GetPageWork(pCtx);
    CUSTOMPAPERDATA data;
    memset(&data, 0, sizeof data);
    if (w)
        memcpy(&data, (const BYTE *)w + offsetof(SHEETWORK, CustomPaper), sizeof data);
    // The list is stored first: while the printer data cannot be written
    // the printer keeps its old list and the forms that go with it.
    HANDLE h = GetPagePrinter(pCtx);
    DWORD err = SetPrinterDataW(h, (LPWSTR)WSTR("CustomPaperData"), REG_BINARY, (BYTE *)&data, sizeof data);
    if (err != ERROR_SUCCESS) {
        MyMessageBox(hDlg, 1, 340, 0, MB_ICONWARNING, 0, 0);
        return FALSE;
    }
    // The old forms are removed by their saved names, not by the names in the list, so that those
    // of renamed and deleted papers go as well.
    for (UINT i = 0; cd.pSaved && i < CustomPapersInUse(cd.pSaved); i++) {
        WCHAR name[20] = {};
        PdCopyText(name, 20, cd.pSaved->Paper[i].szName, 20);
        if (name[0] && HasForm(h, name))
            DeleteFormW(h, name);
    }
    if (cd.pSaved)
        LocalFree(cd.pSaved);
    cd.pSaved = NULL;
    SetPrintableWidthByMachine(GetPageDevOption(pCtx));
    const FEATURESET *fs = Fs();
    // All forms are made anew from the list just stored. The old ones had to go first, because
    // AddForm refuses a name that already exists.
    for (UINT i = 0; i < CustomPapersInUse(&data); i++) {
        const CUSTOMPAPER &p = data.Paper[i];
        WCHAR name[20] = {};
        PdCopyText(name, 20, p.szName, 20);
        FORM_INFO_1W f = {};
        f.Flags = FORM_USER;
        f.pName = name;
        // FORM_INFO_1 measures in 0.001 mm as the records do, so the values go in unscaled.
        f.Size.cx = (LONG)p.nWidth;
        f.Size.cy = (LONG)p.nLength;
        f.ImageableArea.left = (LONG)p.rcImage[0];
        f.ImageableArea.top = (LONG)p.rcImage[1];
        f.ImageableArea.right = (LONG)p.rcImage[2];
        f.ImageableArea.bottom = (LONG)p.rcImage[3];
        // For this paper type a sheet wider than the printable width gets an area from 0 to that
        // width. With a printable width of 2970 (0.1 mm), a paper of 320000 gets the right edge
        // 297000.
        if (fs && fs->caps.nCustomPaperType == 3 && (LONG)p.nWidth > 100 * fs->nPrintableWidth) {
            f.ImageableArea.left = 0;
            f.ImageableArea.right = 100 * fs->nPrintableWidth;
        }
        AddFormW(h, 1, (BYTE *)&f);
    }
    return TRUE;
}

BOOL CustomPaperDrawItem(HWND hDlg, PAGECTX *, const DRAWITEMSTRUCT *pdis)
{
    if ((LONG)pdis->CtlID != IDC_DELETE_ICON)
        return FALSE;
    ReqDrawStopInfoIcon(hDlg, IDC_DELETE_ICON, pdis);
    return TRUE;
}

const LONG kNoReadOnly[] = {0};
const PAGECTRL kNoCtrls[] = {{}};

// Ties the functions above to the page engine: CustomPaperDlgProc hands this table to RunPageProc.
const PAGEDEF kCustomPaperDlg = {
    .nTemplateId = IDD_CUSTOMPAPERSETTING, .nKind = PAGEKIND_DIALOG, .nTextTable = CTRLTEXT_CUSTOMPAPER,
    .dwHelpContext = 8090, .pHelpIds = kHelp, .pReadOnlyIds = kNoReadOnly, .pCtrls = kNoCtrls,
    .pszClipName = WSTR("Custom Paper Setting"), .pfnInit = InitCustomPaper, .pfnCommand = CustomPaperCommand,
    .pfnDrawItem = CustomPaperDrawItem, .pfnOk = CustomPaperOk,
};

// Takes the value in the shown precision, so 2100 becomes "210.0" with tenths. Unlike SetField it
// leaves bFilling alone, because the EN_CHANGE it causes must reach OnSizeChange, which stores the
// size.
void WriteSpinText(HWND hDlg, LONG field, LONG v)
{
    const CUSTOMPAPER *p = GetSelCustomPaperItem(hDlg);
    BOOL inch = PaperInch(p), mfp = IsMfp();
    WCHAR out[32];
    if (inch) {
        if (mfp)
            Fixed3ToStr(v, out, 32);
        else
            Fixed2ToStr(v, out, 32);
    } else {
        char n[24];
        if (mfp)
            snprintf(n, sizeof n, "%ld.%ld", (long)(v / 10), (long)(v % 10));
        else
            snprintf(n, sizeof n, "%ld", (long)v);
        for (int k = 0; k < 24 && (out[k] = (WCHAR)n[k]); k++) {
        }
    }
    SetDlgItemTextW(hDlg, field, out);
}

}  // namespace

// Turns a size in 0.001 mm into its text and returns the same value as an integer in the shown
// precision. The bounds mn and mx are in 0.1 mm and matter only for inches.
LONG CustomPaperShowValue(LONG size, BOOL bInch, BOOL bMfp, LONG mn, LONG mx, WCHAR *pszText, int cch)
{
    LONG v;
    char n[24];
    if (!bInch) {
        if (bMfp) {
            v = (size + 50) / 100;
            snprintf(n, sizeof n, "%ld.%ld", (long)(v / 10), (long)(v % 10));
        } else {
            v = (size + 500) / 1000;
            snprintf(n, sizeof n, "%ld", (long)v);
        }
        int k = 0;
        for (; k < cch - 1 && n[k]; k++)
            pszText[k] = (WCHAR)n[k];
        if (cch > 0)
            pszText[k] = 0;
        return v;
    }
    LONG scale = bMfp ? 1000 : 100;
    // At the limits, rounding goes inwards so that the shown value stays within the range. A
    // minimum of 900 (90 mm) gives 355, or 3.55 inch; rounding to nearest would give 3.54, which
    // is 89.916 mm. A maximum of 3200 gives 1259 and not 1260, which would be 320.04 mm.
    if (size <= mn * 100)
        v = (scale * mn + 253) / 254;
    else if (size >= mx * 100)
        v = scale * mx / 254;
    else
        v = bMfp ? (10 * size + 127) / 254 : (size + 127) / 254;
    if (bMfp)
        Fixed3ToStr(v, pszText, cch);
    else
        Fixed2ToStr(v, pszText, cch);
    return v;
}

// The reverse of CustomPaperShowValue, answering in 0.001 mm. It does not clamp; the bounds only
// serve to recognise a limit that was rounded for display.
LONG CustomPaperSizeFromText(const WCHAR *pszText, BOOL bInch, BOOL bMfp, LONG mn, LONG mx)
{
    if (bInch)
        return bMfp ? (254 * StrToFixed3(pszText) + 5) / 10 : 254 * StrToFixed2(pszText);
    // Digits beyond the tenths are dropped, not rounded.
    if (bMfp)
        return (StrToFixed2(pszText) / 10) * 100;
    LONG n = StrToFixed2(pszText) / 100;
    // A minimum of 884 (88.4 mm) is shown as 88. Read plainly that would be 88000, below the
    // limit, so the exact 88400 is returned. Likewise a maximum of 2976 is shown as 298 and read
    // back as 297600.
    if (n == (mn + 5) / 10 && 10 * n < mn)
        return 100 * mn;
    if (n == (mx + 5) / 10 && 10 * n > mx)
        return 100 * mx;
    return 1000 * n;
}

// Unlike CustomPaperSizeFromText this forces the result into the range; OnUnit uses it after the
// unit has changed.
LONG CustomPaperClampText(const WCHAR *pszText, BOOL bInch, BOOL bMfp, LONG mn, LONG mx)
{
    if (bInch) {
        LONG scale = bMfp ? 1000 : 100;
        LONG v = bMfp ? StrToFixed3(pszText) : StrToFixed2(pszText);
        // The limits are rounded inwards, as in CustomPaperShowValue, so clamping happens on
        // values that can be shown.
        LONG hi = scale * mx / 254, lo = (scale * mn + 253) / 254;
        if (v > hi)
            v = hi;
        if (v < lo)
            v = lo;
        return bMfp ? (254 * v + 5) / 10 : 254 * v;
    }
    // No special case for rounded limits is needed: "88" with a minimum of 884 gives 88000 and is
    // lifted to 88400 below.
    LONG s = bMfp ? (StrToFixed2(pszText) / 10) * 100 : 1000 * (StrToFixed2(pszText) / 100);
    if (s > 100 * mx)
        s = 100 * mx;
    if (s < 100 * mn)
        s = 100 * mn;
    return s;
}

void FormatCustomPaperLine(const CUSTOMPAPER *p, BOOL bMfp, WCHAR *pszOut, int cchOut)
{
    char size[64];
    LONG w = (LONG)p->nWidth, l = (LONG)p->nLength;
    if (p->nUnit != 1) {
        if (bMfp) {
            LONG a = (w + 50) / 100, b = (l + 50) / 100;
            snprintf(size, sizeof size, "(%ld.%01ld x %ld.%01ld mm)", (long)(a / 10), (long)(a % 10), (long)(b / 10),
                     (long)(b % 10));
        } else {
            snprintf(size, sizeof size, "(%ld x %ld mm)", (long)((w + 500) / 1000), (long)((l + 500) / 1000));
        }
    } else if (bMfp) {
        LONG a = (10 * w + 127) / 254, b = (10 * l + 127) / 254;
        snprintf(size, sizeof size, "(%ld.%03ld x %ld.%03ld inch)", (long)(a / 1000), (long)(a % 1000),
                 (long)(b / 1000), (long)(b % 1000));
    } else {
        // The remainder is padded with zeros when printed; 805 would otherwise read 8.5 instead of
        // 8.05.
        LONG a = (w + 127) / 254, b = (l + 127) / 254;
        snprintf(size, sizeof size, "(%ld.%02ld x %ld.%02ld inch)", (long)(a / 100), (long)(a % 100), (long)(b / 100),
                 (long)(b % 100));
    }
    // Each step stops at cchOut - 1, so a long line is cut short and there is still room for the
    // terminator.
    int k = 0;
    size_t nn = PdTextLen(p->szName, 20);
    for (size_t i = 0; i < nn && k < cchOut - 1; i++)
        pszOut[k++] = p->szName[i];
    if (k < cchOut - 1)
        pszOut[k++] = '\t';
    for (const char *c = size; *c && k < cchOut - 1; c++)
        pszOut[k++] = (WCHAR)*c;
    if (cchOut > 0)
        pszOut[k] = 0;
}

INT_PTR CALLBACK CustomPaperDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // The state must exist before the engine runs InitCustomPaper, which fills it.
    if (uMsg == WM_INITDIALOG)
        NewDlgState<CustDlg>(hDlg);
    CustDlg *pcd = GetDlgState<CustDlg>(hDlg);
    if (!pcd) // before WM_INITDIALOG and at WM_NCDESTROY: the engine's flow only
        return RunPageProc(&kCustomPaperDlg, hDlg, uMsg, wParam, lParam);
    CustDlg &cd = *pcd;
    if (uMsg == WM_NOTIFY && lParam) {
        NMUPDOWN *nm = (NMUPDOWN *)lParam;
        if (nm->hdr.code == (UINT)UDN_DELTAPOS &&
            (nm->hdr.idFrom == (UINT_PTR)IDC_SETTING_WIDTH_SPIN || nm->hdr.idFrom == (UINT_PTR)IDC_SETTING_LENGTH_SPIN) &&
            GetStoredPageCtx(hDlg)) {
            // The new position is worked out here, before the control moves, and held within its
            // range, so the text never runs past the limits.
            LONG lo = 0, hi = 0;
            SendMessageW(nm->hdr.hwndFrom, UDM_GETRANGE32, (WPARAM)&lo, (LPARAM)&hi);
            LONG v = nm->iPos + nm->iDelta;
            if (v > hi)
                v = hi;
            if (v < lo)
                v = lo;
            // Must be set before the text is written, because EN_CHANGE arrives during that call.
            cd.bSpinWrites = true;
            WriteSpinText(hDlg, nm->hdr.idFrom == (UINT_PTR)IDC_SETTING_WIDTH_SPIN ? IDC_SETTING_WIDTH : IDC_SETTING_LENGTH, v);
            // A dialog procedure answers a notification through DWLP_MSGRESULT; 0 allows the
            // change, so the control then moves by itself.
            SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, 0);
            return TRUE;
        }
    }
    if (uMsg == WM_DESTROY) {
        // WM_DESTROY reaches the dialog before its child windows are destroyed, so the list box
        // can still be asked for its records.
        FreeLines(hDlg);
        // Already null after OK or Cancel; this covers the dialog being closed in another way.
        if (cd.pSaved)
            LocalFree(cd.pSaved);
        cd = CustDlg();
    }
    return RunPageProc(&kCustomPaperDlg, hDlg, uMsg, wParam, lParam);
}
