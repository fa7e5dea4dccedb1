// The five colour-setting panels of the colour-adjust frame.  A panel keeps
// nothing of its own: every value lives in the sheet's live private record,
// read when the frame asks for a refresh and written on every change and
// when the frame asks for a store.
#include "colordlg/colorpanel.h"
#include "colordlg/colorfield.h"
#include "colordlg/colorprev.h"
#include "pageframe/dispstr.h"
#include "drawitem.h"
#include "pageframe/hints.h"
#include "pageframe/pageskel.h"
#include "constraints/constrcheck.h"
#include "constraints/constrctl.h"
#include "model/helpers.h"
#include "pageframe/uihelpers.h"
#include "model/uimodel.h"
#include "pdmodule.h"
#include "pdtext.h"
#include "res/pdresid.h"
#include <commctrl.h>
#include <prsht.h>
#include <stdio.h>
#include <string.h>
#include <initializer_list>

namespace {

// ---- option rows -----------------------------------------------------------------

// The panel lists are the model's built-in option lists (the description
// gives their display names).  An item's data is its row in the model's
// list; rows of 145 and 241 bytes may start at odd addresses, so the id is
// copied out, never read in place.
typedef const BYTE *PanelRow;

const OPTLIST *ModelList(int nList)
{
    PDUIMODEL *pUi = PdModule()->pUi;
    return pUi && nList >= 0 && nList < OPTLIST_COUNT ? &pUi->OptList[nList] : nullptr;
}

// The list's row r, or null past its end (the first row with an empty keyword).
PanelRow ListRow(const OPTLIST *l, DWORD r)
{
    if (!l || !l->pRows || r >= l->nCapacity)
        return nullptr;
    PanelRow p = l->pRows + (SIZE_T)l->cbRow * r;
    return p[offsetof(OPTIONITEM, szKeyword)] ? p : nullptr;
}

LONG RowId(PanelRow row)
{
    LONG id;
    memcpy(&id, row + offsetof(OPTIONITEM, nId), sizeof id);
    return id;
}

// The row's display name (at most 48 characters with the terminator).
void RowName(PanelRow row, WCHAR *out)
{
    WCHAR name[49] = {};
    GetRowName(row, name);
    PdCopyText(out, 49, name);
}

LONG FirstRowId(int nList)
{
    PanelRow p = ListRow(ModelList(nList), 0);
    return p ? RowId(p) : -1000;
}

PanelRow FindRow(int nList, LONG id)
{
    const OPTLIST *l = ModelList(nList);
    for (DWORD r = 0; PanelRow p = ListRow(l, r); r++)
        if (RowId(p) == id)
            return p;
    return nullptr;
}

// A profile row that stands for a downloaded profile: it names the number
// for the rules, and the sheet's registered profiles are listed instead.
bool IsHiddenRow(const OPTLIST *l, PanelRow row)
{
    return l->cbRow == sizeof(OPTROW241) && row[offsetof(OPTROW241, byHidden)] == 1;
}

void FillList(HWND hDlg, int id, int nList)
{
    HWND h = GetDlgItem(hDlg, id);
    if (!h)
        return;
    SendMessageW(h, CB_RESETCONTENT, 0, 0);
    const OPTLIST *l = ModelList(nList);
    for (DWORD r = 0; PanelRow p = ListRow(l, r); r++) {
        if (IsHiddenRow(l, p))
            continue;
        WCHAR name[49];
        RowName(p, name);
        LRESULT at = SendMessageW(h, CB_ADDSTRING, 0, (LPARAM)name);
        if (at >= 0)
            SendMessageW(h, CB_SETITEMDATA, (WPARAM)at, (LPARAM)p);
    }
}

// The first item whose row has the id; no selection when none has.
void SelectRow(HWND hDlg, int id, LONG value)
{
    HWND h = GetDlgItem(hDlg, id);
    if (!h)
        return;
    LRESULT n = SendMessageW(h, CB_GETCOUNT, 0, 0), pick = -1;
    for (LRESULT i = 0; i < n && pick < 0; i++) {
        LRESULT d = SendMessageW(h, CB_GETITEMDATA, (WPARAM)i, 0);
        if (d && d != CB_ERR && RowId((PanelRow)d) == value)
            pick = i;
    }
    SendMessageW(h, CB_SETCURSEL, (WPARAM)pick, 0);
}

PanelRow ChosenRow(HWND hDlg, int id)
{
    HWND h = GetDlgItem(hDlg, id);
    LRESULT sel = h ? SendMessageW(h, CB_GETCURSEL, 0, 0) : -1;
    if (sel < 0)
        return nullptr;
    LRESULT d = SendMessageW(h, CB_GETITEMDATA, (WPARAM)sel, 0);
    return d && d != CB_ERR ? (PanelRow)d : nullptr;
}

// TRUE while the sheet's constraint check marks the row's choice as
// unavailable: the marks are kept per sheet under the keyword of the list
// the row belongs to, never in the shared rows.
bool RowMarked(const PAGECTX *pCtx, PanelRow row)
{
    const uintptr_t at = (uintptr_t)row;
    for (int n = 0; n < OPTLIST_COUNT; n++) {
        const OPTLIST *l = ModelList(n);
        if (!l || !l->pRows || !l->cbRow)
            continue;
        const uintptr_t first = (uintptr_t)l->pRows;
        if (at < first || at >= first + (uintptr_t)l->cbRow * l->nCapacity || (at - first) % l->cbRow)
            continue;
        CHAR key[33] = {};
        memcpy(key, row + offsetof(OPTIONITEM, szKeyword), 32);
        return IsSheetOptionKeyMarked(pCtx, OptListName(n), key) != FALSE;
    }
    return false;
}

// An owner-drawn item of a panel list: the background, the text with the
// icon (0: none), the focus rectangle; an item id of -1 draws only the
// focus rectangle.  The text is drawn up to nTries times until it succeeds.
void DrawPanelItem(const DRAWITEMSTRUCT *pdis, UINT nIcon, LPCWSTR pszText, int nTries)
{
    if (pdis->itemID != (UINT)-1 && (pdis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) {
        DrawItemBackground(pdis);
        if (nTries <= 1)
            DrawItemSysIconText(pdis, nIcon, pszText);
        else
            for (int i = 0; i < nTries && !DrawItemSysIconTextEx(pdis, nIcon, pszText); i++)
                ;
    }
    if (pdis->itemAction == ODA_FOCUS || ((pdis->itemState & ODS_FOCUS) && GetFocus() == pdis->hwndItem) ||
        pdis->itemID == (UINT)-1)
        DrawItemFocusRect(pdis);
}

// An item whose data is its option row: the row's display name, with the
// row's system icon while its choice is marked on the sheet.
void DrawListItem(const PAGECTX *pCtx, const DRAWITEMSTRUCT *pdis, int nTries = 1)
{
    PanelRow row = nullptr;
    if (pdis->itemID != (UINT)-1 && pdis->itemData && pdis->itemData != (ULONG_PTR)CB_ERR)
        row = (PanelRow)pdis->itemData;
    WCHAR name[49] = {};
    UINT icon = 0;
    if (row) {
        RowName(row, name);
        if (RowMarked(pCtx, row)) {
            WORD w;
            memcpy(&w, row + offsetof(OPTIONITEM, wMarker), sizeof w);
            icon = w;
        }
    }
    DrawPanelItem(pdis, icon, name, nTries);
}

// The items of the panels' owner-drawn lists are 16 pixels high.
BOOL MeasureListItem(LPARAM lParam)
{
    MEASUREITEMSTRUCT *mis = (MEASUREITEMSTRUCT *)lParam;
    if (!mis || mis->CtlType != ODT_COMBOBOX)
        return FALSE;
    mis->itemHeight = 16;
    return TRUE;
}

// ---- shared steps ------------------------------------------------------------------

PAGECTX *Ctx(HWND hDlg)
{
    return (PAGECTX *)GetWindowLongPtrW(hDlg, DWLP_USER);
}

OEMDEV *Oem(HWND hDlg)
{
    PAGECTX *p = Ctx(hDlg);
    return p ? GetPageOEMDev(p) : nullptr;
}

HWND Frame(PAGECTX *pCtx)
{
    SHEETWORK *w = GetPageWork(pCtx);
    return w ? w->hColorPanelHost : NULL;
}

bool IsHostLayout(const PAGECTX *pCtx)
{
    const SHEETSTATE *s = pCtx ? (const SHEETSTATE *)pCtx->lParam : nullptr;
    return s && s->byLayout != 0;
}

// Where the sheet keeps the window of a panel: Match, Balance, Others,
// EachEtc in the four slots, Profile in its own.  The work area is packed,
// so the slots are copied, never used in place.
BYTE *PanelSlot(PAGECTX *pCtx, int nPanel)
{
    SHEETWORK *w = GetPageWork(pCtx);
    if (!w)
        return nullptr;
    BYTE *base = (BYTE *)w;
    switch (nPanel) {
    case COLORPANEL_MATCH: return base + offsetof(SHEETWORK, hColorPanel);
    case COLORPANEL_BALANCE: return base + offsetof(SHEETWORK, hColorPanel) + sizeof(HWND);
    case COLORPANEL_OTHERS: return base + offsetof(SHEETWORK, hColorPanel) + 2 * sizeof(HWND);
    case COLORPANEL_EACHETC: return base + offsetof(SHEETWORK, hColorPanel) + 3 * sizeof(HWND);
    case COLORPANEL_PROFILE: return base + offsetof(SHEETWORK, hColorPanel5);
    default: return nullptr;
    }
}

HWND ReadSlot(const BYTE *slot)
{
    HWND h = NULL;
    if (slot)
        memcpy(&h, slot, sizeof h);
    return h;
}

void WriteSlot(BYTE *slot, HWND h)
{
    if (slot)
        memcpy(slot, &h, sizeof h);
}

LONG FrameObject(PAGECTX *pCtx)
{
    return GetColorFrameObject(pCtx);
}

// The group a Default restores: all objects, else the frame's object.
BYTE *DefaultGroup(PAGECTX *pCtx, OEMDEV *p)
{
    BYTE *adj = (BYTE *)p + offsetof(OEMDEV, ColorAdjustMFP);
    if (adj[0] != 1)
        return adj + 2;
    LONG obj = FrameObject(pCtx);
    return obj == 0 ? adj + 13 : obj == 1 ? adj + 24 : nullptr;
}

HWND TipWnd(HWND hDlg)
{
    (void)hDlg;
    return NULL;
}

void Changed(HWND hPanel, PAGECTX *pCtx)
{
    SendMessageW(GetParent(hPanel), PSM_CHANGED, (WPARAM)hPanel, 0);
    if (g_PageFlowSteps.pfnSetEasySetUntitled)
        g_PageFlowSteps.pfnSetEasySetUntitled(hPanel, GetPageOEMDev(pCtx));
}

// After a check run from one panel: the rules may have changed fields that
// the other tabs show, and each panel stores what its controls show when
// the frame closes with OK, so every panel shows the record again.
void ShowRecordInPanels(PAGECTX *pCtx)
{
    for (int i = 0; i < COLORPANEL_COUNT; i++) {
        HWND h = GetColorPanelWnd(pCtx, i);
        if (h)
            SendMessageW(h, PANELMSG_SHOWVALUES, 0, 0);
    }
}

// The change steps of a one-byte field: store, check, undo on refusal, hint,
// report.  Answers TRUE when the field kept a new value.
BOOL ChangeByte(HWND hDlg, PAGECTX *pCtx, BYTE *pField, BYTE value, int nCtrlId, LONG nTemplate, bool bHint)
{
    BYTE old = *pField;
    *pField = value;
    LONG r = DoConstraints(0, hDlg, TipWnd(hDlg), nCtrlId, -1);
    if (IsConstraintUndone(r))
        *pField = old;
    ShowRecordInPanels(pCtx);
    if (bHint)
        DispHintControl(hDlg, pCtx, nTemplate);
    if (*pField != old)
        Changed(hDlg, pCtx);
    return *pField != old;
}

void CommonTexts(HWND hDlg, int nTable)
{
    PDUIMODEL *pUi = PdModule()->pUi;
    if (!pUi)
        return;
    ReplaceDlgDispStringCmnItem(hDlg, pUi->pCtrlText[CTRLTEXT_COMMON]);
    ReplaceDlgDispString(hDlg, pUi->pCtrlText[nTable]);
}

void InitPanel(HWND hDlg, PAGECTX *pCtx, int nPanel, LONG nTemplate, std::initializer_list<int> icons, bool bCheck)
{
    SetWindowLongPtrW(hDlg, DWLP_USER, (LONG_PTR)pCtx);
    // The constraint check finds the panel's rules by the window's id.
    SetWindowLongPtrW(hDlg, GWLP_ID, nTemplate);
    WriteSlot(PanelSlot(pCtx, nPanel), hDlg);
    if (icons.size()) {
        StoreStopIconRect(hDlg);
        for (int id : icons)
            RecreateStopIconToolWnd(hDlg, id);
    }
    if (bCheck)
        DoConstraints(0, hDlg, TipWnd(hDlg), 0, -1);
}

void ForgetPanel(HWND hDlg, int nPanel)
{
    PAGECTX *pCtx = Ctx(hDlg);
    BYTE *slot = pCtx ? PanelSlot(pCtx, nPanel) : nullptr;
    if (ReadSlot(slot) == hDlg)
        WriteSlot(slot, NULL);
}

BOOL Help(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam, const DWORD *pHelp)
{
    (void)hDlg;
    return AnswerDlgHelp(uMsg, wParam, lParam, pHelp);
}

void Answer(HWND hDlg, LONG_PTR v)
{
    SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, v);
}

void DisableAll(HWND hDlg, std::initializer_list<int> ids)
{
    DisableDlgItems(hDlg, ids.begin(), ids.size());
}

// ---- the slider panels ---------------------------------------------------------------

// Every slider value of the two panels runs from -9 to 9.
const LONG kMemberMin = -9, kMemberMax = 9;

struct Member {
    int nOffset; // in the group {match 0-3, balance 4-7, others 8-10}
    int caption;
    ADJFIELD f; // slider, edit, spin, low and high labels
    int picture, percent;
    UINT nImage, nMask; // preview picture or balance icon (mask 0)
    int nMsgRow;
    DWORD dwHelp;
};

// The byte a member of a group stores into.  For all objects at once the
// brightness and the contrast are those of the whole job (nMonoBrightness and
// nMonoContrast), the fields their keywords, the constraint rules, the
// settings viewer and the job's brightness and contrast words use; the
// per-object groups keep their own.
BYTE *MemberByte(OEMDEV *p, BYTE *g, int nOffset)
{
    if (!p || !g)
        return nullptr;
    if (g == (BYTE *)p + offsetof(OEMDEV, ColorAdjustMFP) + 2) {
        if (nOffset == 1)
            return (BYTE *)&p->nMonoBrightness;
        if (nOffset == 2)
            return (BYTE *)&p->nMonoContrast;
    }
    return g + nOffset;
}

const Member kMatchMembers[] = {
    {1, 1452, {1733, 1453, 1454, 1456, 1457}, 2024, 1455, ADJPREV_BRIGHTNESS_IMAGE, ADJPREV_BRIGHTNESS_MASK, 80, 6190},
    {2, 1458, {1734, 1459, 1460, 1462, 1463}, 2025, 1461, ADJPREV_CONTRAST_IMAGE, ADJPREV_CONTRAST_MASK, 81, 6310},
    {3, 1470, {1472, 1478, 1479, 1474, 1476}, 2026, 1480, ADJPREV_CHROMA_IMAGE, ADJPREV_CHROMA_MASK, 82, 6320},
};
const Member kBalanceMembers[] = {
    {4, 1754, {1755, 1756, 1757, 1774, 1775}, 1778, 1758, 457, 0, 85, 6220},
    {5, 1759, {1760, 1761, 1762, 1764, 1765}, 1593, 1763, 459, 0, 84, 6230},
    {6, 1766, {1767, 1771, 1772, 1768, 1770}, 1596, 1773, 461, 0, 83, 6240},
    {7, 1481, {1483, 1487, 1488, 1484, 1485}, 1598, 1489, 455, 0, 86, 6250},
};

const DWORD kMatchHelp[] = {
    IDC_COLADJ_COLORMATCHTYPE, 6180, IDC_COLOR_MATCHING_TYPE, 6180, IDC_COLOR_MATCHING_TYPE_ICON, 6180, IDC_BRIGHTNESS_LABEL, 6190, IDC_BRIGHTNESS_SLIDER, 6190, IDC_BRIGHTNESS, 6190, IDC_BRIGHTNESS_SPIN, 6190, IDC_MIN_LABEL, 6190, IDC_MAX_LABEL, 6190,
    IDC_BRIGHTNESS_ICON, 6190, IDC_BRIGHTNESS_UNIT_ICON, 6190, IDC_BRIGHTNESS_UNIT, 6190, IDC_ADJUST_CONTRAST_LABEL, 6310, IDC_CONTRAST_SLIDER, 6310, IDC_CONTRAST, 6310, IDC_CONTRAST_SPIN, 6310, IDC_CONTRAST_MIN_LABEL, 6310, IDC_CONTRAST_MAX_LABEL, 6310,
    IDC_CONTRAST_ICON, 6310, IDC_CONTRAST_UNIT_ICON, 6310, IDC_CONTRAST_UNIT, 6310, IDC_SATURATION_LABEL, 6320, IDC_SATURATION, 6320, IDC_SATURATION_MAX_EDIT, 6320, IDC_SATURATION_SPIN, 6320, IDC_SATURATION_MIN_LABEL, 6320, IDC_SATURATION_MAX_LABEL, 6320,
    IDC_SATURATION_ICON, 6320, IDC_SATURATION_UNIT_ICON, 6320, IDC_SATURATION_UNIT, 6320, IDC_DEFAULT, 9510, 0, 0};
const DWORD kBalanceHelp[] = {
    IDC_CYAN_LABEL, 6220, IDC_CYAN_SLIDER, 6220, IDC_CYAN, 6220, IDC_CYAN_SPIN, 6220, IDC_CYAN_MIN_LABEL, 6220, IDC_CYAN_MAX_LABEL, 6220, IDC_CYAN_ICON, 6220, IDC_CYAN_UNIT, 6220,
    IDC_MAGENTA_LABEL, 6230, IDC_MAGENTA_SLIDER, 6230, IDC_MAGENTA, 6230, IDC_MAGENTA_SPIN, 6230, IDC_MAGENTA_MIN_LABEL, 6230, IDC_MAGENTA_MAX_LABEL, 6230, IDC_MAGENTA_ICON, 6230, IDC_MAGENTA_UNIT, 6230,
    IDC_YELLOW_LABEL, 6240, IDC_YELLOW_SLIDER, 6240, IDC_YELLOW, 6240, IDC_YELLOW_SPIN, 6240, IDC_YELLOW_MIN_LABEL, 6240, IDC_YELLOW_MAX_LABEL, 6240, IDC_YELLOW_ICON, 6240, IDC_YELLOW_UNIT, 6240,
    IDC_BLACK_LABEL, 6250, IDC_BLACK, 6250, IDC_BLACK_EDIT, 6250, IDC_BLACK_SPIN, 6250, IDC_BLACK_MIN_LABEL, 6250, IDC_BLACK_MAX_LABEL, 6250, IDC_BLACK_ICON, 6250, IDC_BLACK_UNIT, 6250,
    IDC_DEFAULT, 9510, 0, 0};

struct SliderPanel {
    int nPanel;
    LONG nTemplate;
    int nTable;
    const Member *members;
    int nMembers;
};
const SliderPanel kMatch = {COLORPANEL_MATCH, IDD_COLORMATCHPANEL, CTRLTEXT_COLADJ_MATCHING, kMatchMembers, 3};
const SliderPanel kBalance = {COLORPANEL_BALANCE, IDD_COLORBALANCEPANEL, CTRLTEXT_COLADJ_BALANCE, kBalanceMembers, 4};

// The edit of a member read, filtered when asked; TRUE with a value of
// -9..9 in *pValue.
BOOL ReadMember(HWND hDlg, const Member &m, bool bFilter, LONG *pValue)
{
    return ReadAdjField(hDlg, m.f, bFilter, kMemberMin, kMemberMax, pValue);
}

void StoreMember(HWND hDlg, const SliderPanel &sp, const Member &m)
{
    LONG v;
    if (!ReadMember(hDlg, m, true, &v))
        return;
    OEMDEV *p = Oem(hDlg);
    BYTE *f = MemberByte(p, p ? GetColorAdjustGroup(p) : nullptr, m.nOffset);
    if (f)
        *f = (BYTE)(CHAR)v;
    SendDlgItemMessageW(hDlg, m.f.nSlider, TBM_SETPOS, TRUE, v);
    if (sp.nPanel == COLORPANEL_MATCH) {
        HWND pic = GetDlgItem(hDlg, m.picture);
        if (pic)
            InvalidateRect(pic, NULL, FALSE);
    }
}

void ShowSliderValues(HWND hDlg, const SliderPanel &sp)
{
    OEMDEV *p = Oem(hDlg);
    BYTE *g = p ? GetColorAdjustGroup(p) : nullptr;
    if (sp.nPanel == COLORPANEL_MATCH)
        SelectRow(hDlg, IDC_COLOR_MATCHING_TYPE, g ? g[0] : -1);
    if (!g)
        return;
    for (int i = 0; i < sp.nMembers; i++) {
        const Member &m = sp.members[i];
        ShowAdjFieldValue(hDlg, m.f, (CHAR)*MemberByte(p, g, m.nOffset));
    }
}

// The values the record holds now, where the panel shows another: the
// matching type, and each member whose edit holds a value (an edit holding
// text out of range keeps it for the store's message).
void ShowChangedSliderValues(HWND hDlg, const SliderPanel &sp)
{
    OEMDEV *p = Oem(hDlg);
    BYTE *g = p ? GetColorAdjustGroup(p) : nullptr;
    if (!g)
        return;
    if (sp.nPanel == COLORPANEL_MATCH) {
        PanelRow r = ChosenRow(hDlg, IDC_COLOR_MATCHING_TYPE);
        if (!r || RowId(r) != g[0])
            SelectRow(hDlg, IDC_COLOR_MATCHING_TYPE, g[0]);
    }
    for (int i = 0; i < sp.nMembers; i++) {
        const Member &m = sp.members[i];
        const LONG v = (CHAR)*MemberByte(p, g, m.nOffset);
        LONG shown;
        if (ReadMember(hDlg, m, false, &shown) && shown != v)
            ShowAdjFieldValue(hDlg, m.f, v);
    }
}

void FillSliderPanel(HWND hDlg, const SliderPanel &sp)
{
    for (int i = 0; i < sp.nMembers; i++)
        SetupAdjField(hDlg, sp.members[i].f, kMemberMin, kMemberMax);
    if (sp.nPanel == COLORPANEL_MATCH)
        FillList(hDlg, IDC_COLOR_MATCHING_TYPE, OPTLIST_COLADJ_COLORMATCHTYPE);
    ShowSliderValues(hDlg, sp);
}

// Every member in table order; on the first out of range the message, the
// focus on its edit and FALSE.
BOOL CheckMembers(HWND hDlg, const SliderPanel &sp)
{
    for (int i = 0; i < sp.nMembers; i++) {
        LONG v;
        if (ReadMember(hDlg, sp.members[i], false, &v))
            continue;
        MyMessageBox(hDlg, 1, 2, sp.members[i].nMsgRow, MB_ICONWARNING, (DWORD)kMemberMin, kMemberMax);
        FocusDlgItem(hDlg, sp.members[i].f.nEdit);
        return FALSE;
    }
    return TRUE;
}

BOOL StoreSliderPanel(HWND hDlg, const SliderPanel &sp)
{
    if (!CheckMembers(hDlg, sp))
        return FALSE;
    OEMDEV *p = Oem(hDlg);
    BYTE *g = p ? GetColorAdjustGroup(p) : nullptr;
    if (!g)
        return TRUE;
    if (sp.nPanel == COLORPANEL_MATCH) {
        PanelRow r = ChosenRow(hDlg, IDC_COLOR_MATCHING_TYPE);
        if (r)
            g[0] = (BYTE)RowId(r);
    }
    for (int i = 0; i < sp.nMembers; i++) {
        LONG v;
        if (ReadMember(hDlg, sp.members[i], false, &v))
            *MemberByte(p, g, sp.members[i].nOffset) = (BYTE)(CHAR)v;
    }
    return TRUE;
}

// The matching type chosen: the values checked first, then the change
// steps; the rules test the all-objects type, which holds the object's
// type for the check and gets its own back after the hint.
void MatchTypeChanged(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *p = GetPageOEMDev(pCtx);
    BYTE *g = p ? GetColorAdjustGroup(p) : nullptr;
    if (!g) {
        ShowColorAdjustPanel(GetParent(hDlg), pCtx);
        return;
    }
    if (!CheckMembers(hDlg, kMatch)) {
        SelectRow(hDlg, IDC_COLOR_MATCHING_TYPE, g[0]);
        return;
    }
    PanelRow r = ChosenRow(hDlg, IDC_COLOR_MATCHING_TYPE);
    if (r) {
        BYTE *adj = (BYTE *)p + offsetof(OEMDEV, ColorAdjustMFP);
        BYTE old = g[0], allType = adj[2];
        g[0] = (BYTE)RowId(r);
        adj[2] = g[0];
        LONG res = DoConstraints(0, hDlg, TipWnd(hDlg), IDC_COLOR_MATCHING_TYPE, -1);
        DispHintControl(hDlg, pCtx, IDD_COLORMATCHPANEL);
        if (g != adj + 2)
            adj[2] = allType;
        if (IsConstraintUndone(res)) {
            g[0] = old;
            SelectRow(hDlg, IDC_COLOR_MATCHING_TYPE, old);
        }
        ShowRecordInPanels(pCtx);
        if (g[0] != old)
            Changed(hDlg, pCtx);
    }
    ShowColorAdjustPanel(GetParent(hDlg), pCtx);
}

// One byte of a group copied from the sheet's defaults; true when it differed.
bool CopyDefaultByte(BYTE *base, const BYTE *dbase, int k)
{
    if (base[k] == dbase[k])
        return false;
    base[k] = dbase[k];
    return true;
}

// The end of a Default of the slider and list panels: the frame's choices
// and the panel's values shown again, the change steps when anything
// changed, the panel chosen and repainted.
template <typename ShowValues>
void FinishDefault(HWND hDlg, PAGECTX *pCtx, LONG nTemplate, bool changed, ShowValues show)
{
    HWND frame = Frame(pCtx);
    SelectMatchSettingsRadio(frame, pCtx);
    SelectMatchTypeList(frame, pCtx);
    show();
    if (changed) {
        DoConstraints(0, hDlg, TipWnd(hDlg), 0, -1);
        ShowRecordInPanels(pCtx);
        DispHintControl(hDlg, pCtx, nTemplate);
        Changed(hDlg, pCtx);
    }
    ShowColorAdjustPanel(hDlg, pCtx);
    InvalidateRect(hDlg, NULL, FALSE);
}

void SliderDefault(HWND hDlg, PAGECTX *pCtx, const SliderPanel &sp)
{
    FocusDlgItem(hDlg, IDC_DEFAULT);
    OEMDEV *p = GetPageOEMDev(pCtx), *d = GetDefaultOEMDev(pCtx);
    bool changed = false;
    BYTE *g = p ? DefaultGroup(pCtx, p) : nullptr;
    if (g && d) {
        int first = sp.nPanel == COLORPANEL_MATCH ? 0 : 4;
        for (int k = first; k < first + 4; k++) {
            BYTE *f = MemberByte(p, g, k);
            const BYTE *df = (const BYTE *)d + (f - (BYTE *)p);
            changed |= *f != *df;
            *f = *df;
        }
    }
    FinishDefault(hDlg, pCtx, sp.nTemplate, changed, [&] { ShowSliderValues(hDlg, sp); });
}

void DrawBalanceIcon(const DRAWITEMSTRUCT *pdis, UINT nBitmapId)
{
    PDUIMODEL *pUi = PdModule()->pUi;
    HBITMAP bmp = pUi ? (HBITMAP)LoadImageW(pUi->hImgRes, MAKEINTRESOURCEW(nBitmapId), IMAGE_BITMAP, 0, 0, 0) : NULL;
    if (!bmp)
        return;
    BITMAP bm = {};
    GetObjectW(bmp, sizeof bm, &bm);
    HDC mem = CreateCompatibleDC(pdis->hDC);
    HGDIOBJ old = SelectObject(mem, bmp);
    const RECT &rc = pdis->rcItem;
    BitBlt(pdis->hDC, rc.left + (rc.right - rc.left) / 2 - bm.bmWidth / 2, rc.top, bm.bmWidth, bm.bmHeight, mem, 0,
           0, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(bmp);
}

INT_PTR SliderPanelProc(const SliderPanel &sp, HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    PAGECTX *pCtx = Ctx(hDlg);
    switch (uMsg) {
    case WM_INITDIALOG:
        if (sp.nPanel == COLORPANEL_MATCH) {
            InitPanel(hDlg, (PAGECTX *)lParam, sp.nPanel, sp.nTemplate, {2231, 2232, 2233, 2281}, true);
            if (IsHostLayout((PAGECTX *)lParam))
                for (int id : {IDC_BRIGHTNESS_ICON, IDC_BRIGHTNESS_UNIT_ICON, IDC_BRIGHTNESS_LABEL, IDC_BRIGHTNESS_SLIDER, IDC_MIN_LABEL, IDC_MAX_LABEL, IDC_BRIGHTNESS, IDC_BRIGHTNESS_SPIN, IDC_BRIGHTNESS_UNIT, IDC_CONTRAST_ICON, IDC_CONTRAST_UNIT_ICON, IDC_ADJUST_CONTRAST_LABEL, IDC_CONTRAST_SLIDER, IDC_CONTRAST_MIN_LABEL,
                               IDC_CONTRAST_MAX_LABEL, IDC_CONTRAST, IDC_CONTRAST_SPIN, IDC_CONTRAST_UNIT, IDC_SATURATION_ICON, IDC_SATURATION_UNIT_ICON, IDC_SATURATION_LABEL, IDC_SATURATION, IDC_SATURATION_MIN_LABEL, IDC_SATURATION_MAX_LABEL, IDC_SATURATION_MAX_EDIT, IDC_SATURATION_SPIN, IDC_SATURATION_UNIT})
                    ShowDlgItem(hDlg, id, FALSE);
        } else {
            InitPanel(hDlg, (PAGECTX *)lParam, sp.nPanel, sp.nTemplate, {2226}, false);
        }
        return FALSE;
    case WM_DESTROY:
        ForgetPanel(hDlg, sp.nPanel);
        return FALSE;
    case PANELMSG_REFRESH:
        if (!pCtx || (sp.nPanel == COLORPANEL_BALANCE && IsHostLayout(pCtx)))
            return TRUE;
        CommonTexts(hDlg, sp.nTable);
        DispHintControl(hDlg, pCtx, sp.nTemplate);
        FillSliderPanel(hDlg, sp);
        return TRUE;
    case PANELMSG_SHOWVALUES:
        if (pCtx && !(sp.nPanel == COLORPANEL_BALANCE && IsHostLayout(pCtx)))
            ShowChangedSliderValues(hDlg, sp);
        return TRUE;
    case PANELMSG_STORE:
        // A Balance panel the plug-in host layout never filled has nothing
        // to check or store.
        Answer(hDlg, !pCtx || (sp.nPanel == COLORPANEL_BALANCE && IsHostLayout(pCtx)) ? 1
                                                                                       : StoreSliderPanel(hDlg, sp));
        return TRUE;
    case WM_COMMAND: {
        if (!pCtx)
            return FALSE;
        int id = LOWORD(wParam);
        UINT code = HIWORD(wParam);
        if (code == EN_CHANGE) {
            for (int i = 0; i < sp.nMembers; i++)
                if (sp.members[i].f.nEdit == id) {
                    StoreMember(hDlg, sp, sp.members[i]);
                    return TRUE;
                }
            return FALSE;
        }
        if (sp.nPanel == COLORPANEL_MATCH && id == IDC_COLOR_MATCHING_TYPE && code == CBN_SELENDOK) {
            MatchTypeChanged(hDlg, pCtx);
            return TRUE;
        }
        if (id == IDC_DEFAULT && code == BN_CLICKED) {
            SliderDefault(hDlg, pCtx, sp);
            return TRUE;
        }
        return FALSE;
    }
    case WM_HSCROLL:
        if (!pCtx)
            return FALSE;
        for (int i = 0; i < sp.nMembers; i++)
            if (AdjSliderMoved(hDlg, sp.members[i].f, (HWND)lParam)) {
                StoreMember(hDlg, sp, sp.members[i]);
                return TRUE;
            }
        return FALSE;
    case WM_MEASUREITEM:
        if (sp.nPanel == COLORPANEL_MATCH && lParam && ((MEASUREITEMSTRUCT *)lParam)->CtlID == IDC_COLOR_MATCHING_TYPE) {
            ((MEASUREITEMSTRUCT *)lParam)->itemHeight = 16;
            return TRUE;
        }
        return FALSE;
    case WM_DRAWITEM: {
        const DRAWITEMSTRUCT *pdis = (const DRAWITEMSTRUCT *)lParam;
        if (!pdis)
            return FALSE;
        int id = (int)pdis->CtlID;
        if (sp.nPanel == COLORPANEL_MATCH && id == IDC_COLOR_MATCHING_TYPE) {
            DrawListItem(Ctx(hDlg), pdis);
            return TRUE;
        }
        for (int i = 0; i < sp.nMembers; i++) {
            const Member &m = sp.members[i];
            if (m.picture != id)
                continue;
            FillRect(pdis->hDC, &pdis->rcItem, GetSysColorBrush(COLOR_BTNFACE));
            if (sp.nPanel == COLORPANEL_BALANCE) {
                DrawBalanceIcon(pdis, m.nImage);
                return TRUE;
            }
            OEMDEV *p = Oem(hDlg);
            BYTE *g = p ? GetColorAdjustGroup(p) : nullptr;
            if (g) {
                LONG v = (CHAR)*MemberByte(p, g, m.nOffset);
                DrawAdjustPreview(hDlg, pdis, m.nImage, m.nMask, m.nOffset == 1 ? v : 0, m.nOffset == 2 ? v : 0,
                                  m.nOffset == 3 ? v : 0);
            }
            return TRUE;
        }
        return ReqDrawStopInfoIcon(hDlg, id, pdis);
    }
    case WM_HELP:
    case WM_CONTEXTMENU:
        return Help(hDlg, uMsg, wParam, lParam, sp.nPanel == COLORPANEL_MATCH ? kMatchHelp : kBalanceHelp);
    default:
        return FALSE;
    }
}

// ---- the list panels -------------------------------------------------------------

struct ListCtrl {
    int label, list;
    int nOptList;
    int nOffset; // in the group (Others) or in the colour adjustment (EachEtc)
};
const ListCtrl kOthersLists[] = {
    {IDC_GRAY_COMPENSATION_LABEL, IDC_GRAY_COMPENSATION, OPTLIST_COLADJ_PUREBLACK, 8}, {IDC_SCREEN_LABEL, IDC_SCREEN, OPTLIST_COLADJ_SCREEN, 9}, {IDC_SMOOTHING_LABEL, IDC_SMOOTHING_COMBO, OPTLIST_COLADJ_SMOOTHING, 10}};
const ListCtrl kEachEtcLists[] = {{IDC_COLOR_MATCHING_AND_BALANCE_LABEL, IDC_COLOR_MATCHING_AND_BALANCE, OPTLIST_COLADJ_MATCHBALANCE, 35}, {IDC_SCREEN_AND_SMOOTHING_LABEL, IDC_SCREEN_AND_SMOOTHING, OPTLIST_COLADJ_SCREENSMOOTH, 36}};

const DWORD kOthersHelp[] = {IDC_GRAY_COMPENSATION_LABEL, 6260, IDC_GRAY_COMPENSATION, 6260, IDC_GRAY_COMPENSATION_ICON, 6260, IDC_SCREEN_LABEL, 6270, IDC_SCREEN, 6270,
                             IDC_SMOOTHING_LABEL, 6280, IDC_SMOOTHING_COMBO, 6280, IDC_DEFAULT, 9510, 0, 0};
const DWORD kEachEtcHelp[] = {IDC_COLOR_MATCHING_AND_BALANCE_LABEL, 6290, IDC_COLOR_MATCHING_AND_BALANCE, 6290, IDC_SCREEN_AND_SMOOTHING_LABEL, 6300, IDC_SCREEN_AND_SMOOTHING, 6300, IDC_DEFAULT, 9510, 0, 0};

struct ListPanel {
    int nPanel;
    LONG nTemplate;
    int nTable;
    const ListCtrl *lists;
    int nLists;
};
const ListPanel kOthers = {COLORPANEL_OTHERS, IDD_COLOROTHERSPANEL, CTRLTEXT_COLADJ_OTHER, kOthersLists, 3};
const ListPanel kEachEtc = {COLORPANEL_EACHETC, IDD_COLOREACHETCPANEL, CTRLTEXT_COLADJ_EACH, kEachEtcLists, 2};

// The byte a list of a panel stores into; null without a group.
BYTE *ListField(const ListPanel &lp, const ListCtrl &l, OEMDEV *p)
{
    if (!p)
        return nullptr;
    if (lp.nPanel == COLORPANEL_EACHETC)
        return (BYTE *)p + offsetof(OEMDEV, ColorAdjustMFP) + l.nOffset;
    BYTE *g = GetColorAdjustGroup(p);
    return g ? g + l.nOffset : nullptr;
}

void ShowListValues(HWND hDlg, const ListPanel &lp)
{
    OEMDEV *p = Oem(hDlg);
    for (int i = 0; i < lp.nLists; i++) {
        const BYTE *f = ListField(lp, lp.lists[i], p);
        SelectRow(hDlg, lp.lists[i].list, f ? (LONG)(CHAR)*f : -1000);
    }
}

void ListDefault(HWND hDlg, PAGECTX *pCtx, const ListPanel &lp)
{
    FocusDlgItem(hDlg, IDC_DEFAULT);
    OEMDEV *p = GetPageOEMDev(pCtx), *d = GetDefaultOEMDev(pCtx);
    bool changed = false;
    BYTE *base = nullptr;
    if (p && lp.nPanel == COLORPANEL_OTHERS) {
        base = DefaultGroup(pCtx, p);
    } else if (p) {
        LONG obj = FrameObject(pCtx);
        if (p->ColorAdjustMFP.nMatchSettings == 1 && obj >= 0 && obj != 0 && obj != 1)
            base = (BYTE *)p + offsetof(OEMDEV, ColorAdjustMFP);
    }
    if (base && d) {
        const BYTE *dbase = (const BYTE *)d + (base - (BYTE *)p);
        for (int i = 0; i < lp.nLists; i++)
            changed |= CopyDefaultByte(base, dbase, lp.lists[i].nOffset);
    }
    FinishDefault(hDlg, pCtx, lp.nTemplate, changed, [&] { ShowListValues(hDlg, lp); });
}

INT_PTR ListPanelProc(const ListPanel &lp, HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    PAGECTX *pCtx = Ctx(hDlg);
    switch (uMsg) {
    case WM_INITDIALOG:
        if (lp.nPanel == COLORPANEL_OTHERS)
            InitPanel(hDlg, (PAGECTX *)lParam, lp.nPanel, lp.nTemplate, {2221, 2282}, true);
        else
            InitPanel(hDlg, (PAGECTX *)lParam, lp.nPanel, lp.nTemplate, {}, true);
        return FALSE;
    case WM_DESTROY:
        ForgetPanel(hDlg, lp.nPanel);
        return FALSE;
    case PANELMSG_REFRESH:
        if (!pCtx)
            return TRUE;
        CommonTexts(hDlg, lp.nTable);
        DispHintControl(hDlg, pCtx, lp.nTemplate);
        for (int i = 0; i < lp.nLists; i++)
            FillList(hDlg, lp.lists[i].list, lp.lists[i].nOptList);
        ShowListValues(hDlg, lp);
        if (lp.nPanel == COLORPANEL_EACHETC && !IsDocSheetEditable(pCtx))
            DisableAll(hDlg, {IDC_COLOR_MATCHING_AND_BALANCE_LABEL, IDC_SCREEN_AND_SMOOTHING_LABEL,
                              IDC_COLOR_MATCHING_AND_BALANCE, IDC_SCREEN_AND_SMOOTHING, IDC_DEFAULT});
        return TRUE;
    case PANELMSG_SHOWVALUES:
        if (pCtx)
            ShowListValues(hDlg, lp);
        return TRUE;
    case PANELMSG_STORE:
        for (int i = 0; pCtx && i < lp.nLists; i++) {
            PanelRow r = ChosenRow(hDlg, lp.lists[i].list);
            BYTE *f = ListField(lp, lp.lists[i], GetPageOEMDev(pCtx));
            if (r && f)
                *f = (BYTE)RowId(r);
        }
        Answer(hDlg, 1);
        return TRUE;
    case WM_COMMAND: {
        if (!pCtx)
            return FALSE;
        int id = LOWORD(wParam);
        UINT code = HIWORD(wParam);
        if (id == IDC_DEFAULT && code == BN_CLICKED) {
            ListDefault(hDlg, pCtx, lp);
            return TRUE;
        }
        if (code != CBN_SELENDOK)
            return FALSE;
        for (int i = 0; i < lp.nLists; i++) {
            const ListCtrl &l = lp.lists[i];
            if (l.list != id)
                continue;
            BYTE *f = ListField(lp, l, GetPageOEMDev(pCtx));
            PanelRow r = ChosenRow(hDlg, id);
            if (f && r) {
                ChangeByte(hDlg, pCtx, f, (BYTE)RowId(r), id, lp.nTemplate, true);
                SelectRow(hDlg, id, (CHAR)*f);
            }
            ShowColorAdjustPanel(GetParent(hDlg), pCtx);
            return TRUE;
        }
        return FALSE;
    }
    case WM_MEASUREITEM:
        return MeasureListItem(lParam);
    case WM_DRAWITEM: {
        const DRAWITEMSTRUCT *pdis = (const DRAWITEMSTRUCT *)lParam;
        if (!pdis)
            return FALSE;
        if (pdis->CtlType == ODT_COMBOBOX) {
            DrawListItem(Ctx(hDlg), pdis);
            return TRUE;
        }
        return ReqDrawStopInfoIcon(hDlg, (LONG)pdis->CtlID, pdis);
    }
    case WM_HELP:
    case WM_CONTEXTMENU:
        return Help(hDlg, uMsg, wParam, lParam, lp.nPanel == COLORPANEL_OTHERS ? kOthersHelp : kEachEtcHelp);
    default:
        return FALSE;
    }
}

// ---- the profile panel ---------------------------------------------------------------

const LONG kProfileTemplate = IDD_COLORPROFILEPANEL;
// The frame, whose rules name the profile controls.
const LONG kFrameTemplate = 146;

const DWORD kProfileHelp[] = {IDC_COLADJ_RGBPROF, 6330, IDC_RGB_SOURCE_PROFILE, 6330, IDC_COLADJ_DESTINATIONPROF, 6331, IDC_COLADJ_DESTINATIONPROF_COMBO, 6331, IDC_COLADJ_SIMULATIONPROF, 6332, IDC_COLADJ_SIMULATIONPROF_COMBO, 6332,
                              IDC_COLADJ_MATCHPAPERCOLOR, 6333, IDC_COLADJ_SIMU_CMYKGRAY, 6334, IDC_CMYK_GRAY, 6334, IDC_SEPARATOR, (DWORD)-1,
                              IDC_DEFAULT, 9510, 0, 0};

// The three profile lists: control, built-in rows, first registered number,
// the sheet's registered list.
struct ProfileList {
    int list;
    int nOptList;
    LONG nFirstRegistered;
    int nKind; // 0 RGB source, 1 destination, 2 simulation
};
const ProfileList kProfileLists[] = {
    {IDC_RGB_SOURCE_PROFILE, OPTLIST_COLADJ_RGBPROF, 256, 0}, {IDC_COLADJ_DESTINATIONPROF_COMBO, OPTLIST_COLADJ_DESTPROF, 128, 1}, {IDC_COLADJ_SIMULATIONPROF_COMBO, OPTLIST_COLADJ_SIMUPROF, 128, 2}};

// The number of built-in items of profile list k (copied: the work area is
// packed).
LONG FixedItems(const SHEETWORK *w, int k)
{
    LONG n = 0;
    if (w)
        memcpy(&n, (const BYTE *)w + offsetof(SHEETWORK, nProfileFixedItems) + k * sizeof(LONG), sizeof n);
    return n;
}

void SetFixedItems(SHEETWORK *w, int k, LONG n)
{
    if (w)
        memcpy((BYTE *)w + offsetof(SHEETWORK, nProfileFixedItems) + k * sizeof(LONG), &n, sizeof n);
}

void Registered(PAGECTX *pCtx, int nKind, const PROFINFO **ppList, LONG *pnCount)
{
    *ppList = nullptr;
    *pnCount = 0;
    SHEETWORK *w = GetPageWork(pCtx);
    if (!w)
        return;
    BYTE *p = nKind == 0 ? w->pRgbProfiles : nKind == 1 ? w->pDestProfiles : w->pSimProfiles;
    LONG n = nKind == 0 ? w->nRgbProfiles : nKind == 1 ? w->nDestProfiles : w->nSimProfiles;
    if (p && n > 0) {
        *ppList = (const PROFINFO *)p;
        *pnCount = n;
    }
}

// The mode field and the profile record of a list for the frame's object
// (the simulation is one for all objects).
void ProfileFields(OEMDEV *p, int nKind, size_t *pMode, size_t *pRecord)
{
    BYTE type = p->ColorAdjustMFP.nMatchType;
    if (nKind == 2) {
        *pMode = offsetof(OEMDEV, nSimProfileMode);
        *pRecord = offsetof(OEMDEV, SimProfile);
    } else if (nKind == 0) {
        *pMode = type == 1 ? offsetof(OEMDEV, nImageRGBColor)
                 : type == 2 ? offsetof(OEMDEV, nGraphicsRGBColor)
                             : offsetof(OEMDEV, nCharRGBColor);
        *pRecord = type == 1 ? offsetof(OEMDEV, ImageRGBSc) : type == 2 ? offsetof(OEMDEV, GraphRGBSc)
                                                                        : offsetof(OEMDEV, CharRGBSc);
    } else {
        *pMode = type == 1 ? offsetof(OEMDEV, nImageDestColor)
                 : type == 2 ? offsetof(OEMDEV, nGraphDestColor)
                             : offsetof(OEMDEV, nCharDestColor);
        *pRecord = type == 1 ? offsetof(OEMDEV, ImageDestSc) : type == 2 ? offsetof(OEMDEV, GraphDestSc)
                                                                         : offsetof(OEMDEV, CharDestSc);
    }
}

SHORT ReadShort(const OEMDEV *p, size_t off)
{
    SHORT v;
    memcpy(&v, (const BYTE *)p + off, sizeof v);
    return v;
}

void WriteShort(OEMDEV *p, size_t off, SHORT v)
{
    memcpy((BYTE *)p + off, &v, sizeof v);
}

bool PerObject(const OEMDEV *p)
{
    return p && p->ColorAdjustMFP.nMatchSettings == 1;
}

// The number of a list item: the built-in row's id, or the item data.
LONG ItemNumber(HWND hDlg, PAGECTX *pCtx, int k, LRESULT i)
{
    SHEETWORK *w = GetPageWork(pCtx);
    LRESULT d = SendDlgItemMessageW(hDlg, kProfileLists[k].list, CB_GETITEMDATA, (WPARAM)i, 0);
    if (d == CB_ERR)
        return -1;
    if (w && i < FixedItems(w, k))
        return d ? RowId((PanelRow)d) : -1;
    return (LONG)d;
}

// Writes a profile number and its record: a built-in row's name, or the
// registered entry.  A number that names no registered entry leaves the
// record clear: nothing past the sheet's list is read.
void StoreProfileNumber(PAGECTX *pCtx, OEMDEV *p, int k, LONG number)
{
    const ProfileList &pl = kProfileLists[k];
    size_t mode, rec;
    ProfileFields(p, pl.nKind, &mode, &rec);
    WriteShort(p, mode, (SHORT)number);
    PROFINFO info;
    memset(&info, 0, sizeof info);
    if (number < pl.nFirstRegistered) {
        PanelRow r = FindRow(pl.nOptList, number);
        if (r) {
            WCHAR name[49];
            RowName(r, name);
            PdCopyText(info.szProfileName, 41, name);
        }
    } else {
        const PROFINFO *list;
        LONG n;
        Registered(pCtx, pl.nKind, &list, &n);
        LONG at = number - pl.nFirstRegistered;
        if (list && at < n)
            memcpy(&info, list + at, sizeof info);
    }
    memcpy((BYTE *)p + rec, &info, sizeof info);
}

// TRUE when profile list k offers the number its field holds for the
// frame's object.
BOOL ListOffersField(HWND hDlg, PAGECTX *pCtx, OEMDEV *p, int k)
{
    size_t mode, rec;
    ProfileFields(p, kProfileLists[k].nKind, &mode, &rec);
    const LONG want = ReadShort(p, mode);
    const LRESULT n = SendDlgItemMessageW(hDlg, kProfileLists[k].list, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; i++)
        if (ItemNumber(hDlg, pCtx, k, i) == want)
            return TRUE;
    return FALSE;
}

void ShowProfileValues(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *p = GetPageOEMDev(pCtx);
    if (!p)
        return;
    for (int k = 0; k < 3; k++) {
        HWND h = GetDlgItem(hDlg, kProfileLists[k].list);
        if (!h)
            continue;
        LRESULT pick = -1;
        if (p->ColorAdjustMFP.nMatchSettings == 0) {
            pick = 0;
        } else if (PerObject(p)) {
            size_t mode, rec;
            ProfileFields(p, kProfileLists[k].nKind, &mode, &rec);
            LONG want = ReadShort(p, mode);
            LRESULT n = SendMessageW(h, CB_GETCOUNT, 0, 0);
            for (LRESULT i = 0; i < n && pick < 0; i++)
                if (ItemNumber(hDlg, pCtx, k, i) == want)
                    pick = i;
            // A number the list does not offer (a downloaded profile the
            // sheet does not list, or one no longer registered) shows no
            // choice rather than one that would not print; the record
            // keeps its number until the person changes the list.
        }
        SendMessageW(h, CB_SETCURSEL, (WPARAM)pick, 0);
    }
    SelectRow(hDlg, IDC_CMYK_GRAY, PerObject(p) ? ReadShort(p, offsetof(OEMDEV, nSimCMYKGray))
                                       : (p->ColorAdjustMFP.nMatchSettings == 0 ? FirstRowId(OPTLIST_COLADJ_SIMU_CMYKGRAY) : -1000));
    CheckDlgButton(hDlg, IDC_COLADJ_MATCHPAPERCOLOR, p->bMatchPaperColor ? BST_CHECKED : BST_UNCHECKED);
}

void FillProfileLists(HWND hDlg, PAGECTX *pCtx)
{
    SHEETWORK *w = GetPageWork(pCtx);
    for (int k = 0; k < 3; k++) {
        const ProfileList &pl = kProfileLists[k];
        FillList(hDlg, pl.list, pl.nOptList);
        LRESULT fixed = SendDlgItemMessageW(hDlg, pl.list, CB_GETCOUNT, 0, 0);
        SetFixedItems(w, k, (LONG)(fixed < 0 ? 0 : fixed));
        if (!IsHostLayout(pCtx))
            continue;
        const PROFINFO *list;
        LONG n;
        Registered(pCtx, pl.nKind, &list, &n);
        for (LONG i = 0; list && i < n; i++) {
            PROFINFO entry;
            memcpy(&entry, list + i, sizeof entry);
            WCHAR text[200];
            if (!FormatProfileDispName(&entry, text, 200))
                continue;
            LRESULT at = SendDlgItemMessageW(hDlg, pl.list, CB_ADDSTRING, 0, (LPARAM)text);
            if (at >= 0)
                SendDlgItemMessageW(hDlg, pl.list, CB_SETITEMDATA, (WPARAM)at, pl.nFirstRegistered + i);
        }
    }
    FillList(hDlg, IDC_CMYK_GRAY, OPTLIST_COLADJ_SIMU_CMYKGRAY);
}

// Stores one control of the panel (per-object only); FALSE when nothing
// was stored.
BOOL StoreProfileCtrl(HWND hDlg, PAGECTX *pCtx, int id)
{
    OEMDEV *p = GetPageOEMDev(pCtx);
    if (!PerObject(p))
        return FALSE;
    if (id == IDC_COLADJ_MATCHPAPERCOLOR) {
        p->bMatchPaperColor = IsDlgButtonChecked(hDlg, IDC_COLADJ_MATCHPAPERCOLOR) == BST_CHECKED ? 1 : 0;
        return TRUE;
    }
    if (id == IDC_CMYK_GRAY) {
        PanelRow r = ChosenRow(hDlg, IDC_CMYK_GRAY);
        if (r)
            WriteShort(p, offsetof(OEMDEV, nSimCMYKGray), (SHORT)(RowId(r) & 0xFFFF));
        return r != nullptr;
    }
    for (int k = 0; k < 3; k++) {
        if (kProfileLists[k].list != id)
            continue;
        LRESULT sel = SendDlgItemMessageW(hDlg, id, CB_GETCURSEL, 0, 0);
        if (sel < 0)
            return FALSE;
        LONG number = ItemNumber(hDlg, pCtx, k, sel);
        if (number < 0)
            return FALSE;
        StoreProfileNumber(pCtx, p, k, number);
        return TRUE;
    }
    return FALSE;
}

void ProfileChanged(HWND hDlg, PAGECTX *pCtx, int id)
{
    OEMDEV *p = GetPageOEMDev(pCtx);
    if (PerObject(p)) {
        OEMDEV before;
        memcpy(&before, p, sizeof before);
        if (StoreProfileCtrl(hDlg, pCtx, id)) {
            LONG r = DoConstraints(0, hDlg, TipWnd(hDlg), id, -1);
            if (IsConstraintUndone(r)) {
                memcpy(p, &before, sizeof before);
                ShowProfileValues(hDlg, pCtx);
            }
            ShowRecordInPanels(pCtx);
            if (memcmp(p, &before, sizeof before) != 0)
                Changed(hDlg, pCtx);
        }
    }
    ShowColorAdjustPanel(GetParent(hDlg), pCtx);
}

void ProfileDefault(HWND hDlg, PAGECTX *pCtx)
{
    FocusDlgItem(hDlg, IDC_DEFAULT);
    OEMDEV *p = GetPageOEMDev(pCtx), *d = GetDefaultOEMDev(pCtx);
    bool changed = false;
    LONG obj = FrameObject(pCtx);
    if (PerObject(p) && d && obj >= 0) {
        // The object of the frame's list decides which fields are looked at.
        BYTE keep = p->ColorAdjustMFP.nMatchType;
        p->ColorAdjustMFP.nMatchType = (BYTE)(obj == 0 || obj == 1 ? obj : 2);
        for (int k = 0; k < 3; k++) {
            size_t mode, rec;
            ProfileFields(p, kProfileLists[k].nKind, &mode, &rec);
            SHORT want = ReadShort(d, mode);
            if (ReadShort(p, mode) != want) {
                StoreProfileNumber(pCtx, p, k, want);
                changed = true;
            }
        }
        p->ColorAdjustMFP.nMatchType = keep;
        if (p->bMatchPaperColor != d->bMatchPaperColor) {
            p->bMatchPaperColor = d->bMatchPaperColor;
            changed = true;
        }
        SHORT gray = ReadShort(d, offsetof(OEMDEV, nSimCMYKGray));
        if (ReadShort(p, offsetof(OEMDEV, nSimCMYKGray)) != gray) {
            WriteShort(p, offsetof(OEMDEV, nSimCMYKGray), gray);
            changed = true;
        }
    }
    ShowProfileValues(hDlg, pCtx);
    if (changed) {
        DoConstraints(0, hDlg, TipWnd(hDlg), 0, -1);
        Changed(hDlg, pCtx);
    }
    ShowColorAdjustPanel(hDlg, pCtx);
}

// A profile list's item: a built-in item as in the other lists; a
// registered profile by its display text (none when it cannot be made),
// without icon.  The RGB source list tries its text up to five times.
void DrawProfileItem(PAGECTX *pCtx, const DRAWITEMSTRUCT *pdis, int k)
{
    const ProfileList &pl = kProfileLists[k];
    const int tries = pl.nKind == 0 ? 5 : 1;
    SHEETWORK *w = GetPageWork(pCtx);
    if (!w || pdis->itemID == (UINT)-1 || (LONG)pdis->itemID < FixedItems(w, k)) {
        DrawListItem(pCtx, pdis, tries);
        return;
    }
    WCHAR text[200] = {};
    const PROFINFO *list;
    LONG n;
    Registered(pCtx, pl.nKind, &list, &n);
    const LONG at = (LONG)(LONG_PTR)pdis->itemData - pl.nFirstRegistered;
    if (list && at >= 0 && at < n) {
        PROFINFO entry;
        memcpy(&entry, list + at, sizeof entry);
        if (!FormatProfileDispName(&entry, text, 200))
            text[0] = 0;
    }
    DrawPanelItem(pdis, 0, text, tries);
}

} // namespace

// ---- exported steps ------------------------------------------------------------------

const COLORPANELDEF ColorPanelTable[COLORPANEL_COUNT] = {
    {IDD_COLORMATCHPANEL, MatchPanelDlgProc, 0},     {IDD_COLORPROFILEPANEL, ProfilePanelDlgProc, 0},
    {IDD_COLORBALANCEPANEL, BalancePanelDlgProc, 0}, {IDD_COLOROTHERSPANEL, OthersPanelDlgProc, 0},
    {IDD_COLOREACHETCPANEL, EachEtcPanelDlgProc, 0},
};

HWND GetColorPanelWnd(PAGECTX *pCtx, int nPanel)
{
    HWND h = ReadSlot(PanelSlot(pCtx, nPanel));
    return h && IsWindow(h) ? h : NULL;
}

BYTE *GetColorAdjustGroup(OEMDEV *pOem)
{
    if (!pOem)
        return nullptr;
    BYTE *adj = (BYTE *)pOem + offsetof(OEMDEV, ColorAdjustMFP);
    if (adj[0] == 0)
        return adj + 2;
    if (adj[0] == 1 && adj[1] == 0)
        return adj + 13;
    if (adj[0] == 1 && adj[1] == 1)
        return adj + 24;
    return nullptr;
}

BOOL FormatProfileDispName(const PROFINFO *pProf, WCHAR *pszOut, size_t cchOut)
{
    if (!pProf || !pszOut || cchOut == 0)
        return FALSE;
    WCHAR where[49] = {};
    const FEATURESET *fs = PdModule()->Model.pFeatureSet;
    const BYTE *rows = fs ? (const BYTE *)fs->pProfLocation : nullptr;
    for (const BYTE *r = rows; r;) {
        DWORD cb;
        memcpy(&cb, r, sizeof cb);
        const CHAR *key = (const CHAR *)r + offsetof(OPTIONITEM, szKeyword);
        if (cb < sizeof(OPTIONITEM) || !key[0])
            break;
        LONG id;
        memcpy(&id, r + offsetof(OPTIONITEM, nId), sizeof id);
        if ((DWORD)id == pProf->dwSrcType) {
            GetRowName(r, where);
            break;
        }
        r += cb;
    }
    WCHAR name[42], down[42];
    PdCopyText(name, 42, pProf->szProfileName);
    PdCopyText(down, 42, pProf->szDownloadName);
    size_t at = 0;
    bool fits = true;
    auto add = [&](const WCHAR *t) {
        for (; *t && fits; t++) {
            if (at + 1 >= cchOut)
                fits = false;
            else
                pszOut[at++] = *t;
        }
    };
    add(down);
    if (name[0]) {
        add(WSTR(" ("));
        add(name);
        add(WSTR(")"));
    }
    add(WSTR(" "));
    add(where);
    pszOut[at] = 0;
    if (!fits)
        return FALSE;
    return TRUE;
}

void UpdateMatchPanelCtrls(HWND hWnd, PAGECTX *pCtx, int nShow)
{
    for (int id : {IDC_BRIGHTNESS_UNIT_ICON, IDC_CONTRAST_UNIT_ICON, IDC_SATURATION_UNIT_ICON})
        ShowDlgItem(hWnd, id, nShow == SW_SHOW);
    if (!IsDocSheetEditable(pCtx))
        DisableAll(GetColorPanelWnd(pCtx, COLORPANEL_MATCH),
                   {IDC_COLADJ_COLORMATCHTYPE, IDC_COLOR_MATCHING_TYPE, IDC_BRIGHTNESS_LABEL, IDC_BRIGHTNESS_SLIDER,
                    IDC_MIN_LABEL, IDC_MAX_LABEL, IDC_BRIGHTNESS, IDC_BRIGHTNESS_SPIN, IDC_ADJUST_CONTRAST_LABEL,
                    IDC_CONTRAST_SLIDER, IDC_CONTRAST_MIN_LABEL, IDC_CONTRAST_MAX_LABEL, IDC_CONTRAST, IDC_CONTRAST_SPIN,
                    IDC_SATURATION_LABEL,
                    IDC_SATURATION, IDC_SATURATION_MIN_LABEL, IDC_SATURATION_MAX_LABEL, IDC_SATURATION_MAX_EDIT,
                    IDC_SATURATION_SPIN, IDC_DEFAULT});
}

void UpdateOthersPanelCtrls(HWND hWnd, PAGECTX *pCtx, int nShow)
{
    HWND panel = GetColorPanelWnd(pCtx, COLORPANEL_OTHERS);
    if (nShow == SW_SHOW) {
        ShowDlgItem(hWnd, IDC_SMOOTHING_ICON, TRUE);
        const OEMDEV *p = GetPageOEMDev(pCtx);
        CTRLTABLE *t = GetSheetCtrlTable(pCtx);
        LONG row = t ? t->nSpecial[CTRLROW_COLADJ_SMOOTHING] : -1;
        BOOL ruled = row >= 0 && row < t->nRows && t->pRows[row].bDisabled;
        bool decide = true;
        BOOL enable = !ruled;
        if (p && p->ColorAdjustMFP.nMatchSettings == 1) {
            // The frame's object decides; without one the two stay as they are.
            LONG obj = FrameObject(pCtx);
            decide = obj >= 0;
            enable = obj != 0 && !ruled;
        }
        if (decide && panel)
            for (int id : {IDC_SMOOTHING_LABEL, IDC_SMOOTHING_COMBO})
                EnableVisibleWnd(GetDlgItem(panel, id), enable);
    } else {
        ShowDlgItem(hWnd, IDC_SMOOTHING_ICON, FALSE);
    }
    if (!IsDocSheetEditable(pCtx))
        DisableAll(panel, {IDC_GRAY_COMPENSATION_LABEL, IDC_GRAY_COMPENSATION, IDC_SCREEN_LABEL, IDC_SCREEN,
                           IDC_SMOOTHING_LABEL, IDC_SMOOTHING_COMBO, IDC_DEFAULT});
}

void UpdateEachEtcPanelCtrls(HWND hWnd, PAGECTX *pCtx, int nShow)
{
    (void)hWnd;
    (void)nShow;
    if (!IsDocSheetEditable(pCtx))
        DisableAll(GetColorPanelWnd(pCtx, COLORPANEL_EACHETC), {IDC_COLOR_MATCHING_AND_BALANCE_LABEL,
                                                                IDC_SCREEN_AND_SMOOTHING_LABEL,
                                                                IDC_COLOR_MATCHING_AND_BALANCE, IDC_SCREEN_AND_SMOOTHING,
                                                                IDC_DEFAULT});
}

void UpdateProfilePanelCtrls(HWND hWnd, PAGECTX *pCtx, int nShow)
{
    for (int id : {IDC_COLADJ_MATCHPAPERCOLOR_ICON, IDC_RGB_SOURCE_PROFILE_ICON, IDC_COLADJ_SIMULATIONPROF_ICON, IDC_COLADJ_SIMU_CMYKGRAY_ICON, IDC_CMYK_GRAY_ICON})
        ShowDlgItem(hWnd, id, nShow == SW_SHOW);
    HWND panel = GetColorPanelWnd(pCtx, COLORPANEL_PROFILE);
    if (!panel)
        return;
    const OEMDEV *p = GetPageOEMDev(pCtx);
    bool per = PerObject(p);
    // A control the rules disable stays disabled; the others follow the
    // setting, so they come back when the setting is per object again.
    const int pairs[][2] = {{IDC_COLADJ_RGBPROF, IDC_RGB_SOURCE_PROFILE}, {IDC_COLADJ_DESTINATIONPROF, IDC_COLADJ_DESTINATIONPROF_COMBO}, {IDC_COLADJ_SIMULATIONPROF, IDC_COLADJ_SIMULATIONPROF_COMBO}, {IDC_COLADJ_SIMU_CMYKGRAY, IDC_CMYK_GRAY}, {IDC_COLADJ_MATCHPAPERCOLOR, IDC_COLADJ_MATCHPAPERCOLOR}};
    for (const auto &pr : pairs) {
        BOOL e = EnableCtrlByConstraint(panel, kFrameTemplate, pr[1], 0, per);
        EnableVisibleWnd(GetDlgItem(panel, pr[0]), e);
    }
    EnableVisibleWnd(GetDlgItem(panel, IDC_DEFAULT), per);
    if (!IsDocSheetEditable(pCtx))
        DisableAll(panel, {IDC_COLADJ_RGBPROF, IDC_RGB_SOURCE_PROFILE, IDC_COLADJ_DESTINATIONPROF,
                           IDC_COLADJ_DESTINATIONPROF_COMBO, IDC_COLADJ_SIMULATIONPROF, IDC_COLADJ_SIMULATIONPROF_COMBO,
                           IDC_COLADJ_MATCHPAPERCOLOR, IDC_COLADJ_SIMU_CMYKGRAY, IDC_CMYK_GRAY, IDC_DEFAULT});
}

// A procedure of its own: a child panel of the colour frame, refreshed and stored when the frame asks.
INT_PTR CALLBACK MatchPanelDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return SliderPanelProc(kMatch, hDlg, uMsg, wParam, lParam);
}

// A procedure of its own: a child panel of the colour frame, refreshed and stored when the frame asks, its values on sliders.
INT_PTR CALLBACK BalancePanelDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return SliderPanelProc(kBalance, hDlg, uMsg, wParam, lParam);
}

// A procedure of its own: a child panel of the colour frame, refreshed and stored when the frame asks.
INT_PTR CALLBACK OthersPanelDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return ListPanelProc(kOthers, hDlg, uMsg, wParam, lParam);
}

// A procedure of its own: a child panel of the colour frame, refreshed and stored when the frame asks.
INT_PTR CALLBACK EachEtcPanelDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return ListPanelProc(kEachEtc, hDlg, uMsg, wParam, lParam);
}

// A procedure of its own: a child panel of the colour frame, refreshed and stored when the frame asks.
INT_PTR CALLBACK ProfilePanelDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    PAGECTX *pCtx = Ctx(hDlg);
    switch (uMsg) {
    case WM_INITDIALOG:
        InitPanel(hDlg, (PAGECTX *)lParam, COLORPANEL_PROFILE, kProfileTemplate, {2271, 2518, 2519, 2520, 2521},
                  true);
        return FALSE;
    case WM_DESTROY:
        ForgetPanel(hDlg, COLORPANEL_PROFILE);
        return FALSE;
    case PANELMSG_REFRESH:
        if (!pCtx)
            return TRUE;
        CommonTexts(hDlg, CTRLTEXT_COLADJ_ICCPROF);
        FillProfileLists(hDlg, pCtx);
        ShowProfileValues(hDlg, pCtx);
        return TRUE;
    case PANELMSG_SHOWVALUES:
        if (pCtx)
            ShowProfileValues(hDlg, pCtx);
        return TRUE;
    case PANELMSG_STORE: {
        // A profile list stores only a choice other than the number its
        // field holds.  One that shows its first choice because it does
        // not offer the stored number (a downloaded profile this sheet
        // does not list) was not chosen from: the number and its record
        // stay, as they do for a list that shows the stored number.
        OEMDEV *p = pCtx ? GetPageOEMDev(pCtx) : nullptr;
        for (int id : {IDC_RGB_SOURCE_PROFILE, IDC_COLADJ_DESTINATIONPROF_COMBO, IDC_COLADJ_SIMULATIONPROF_COMBO, IDC_COLADJ_MATCHPAPERCOLOR, IDC_CMYK_GRAY}) {
            if (!pCtx)
                continue;
            bool keep = false;
            for (int k = 0; k < 3 && p && PerObject(p); k++)
                if (kProfileLists[k].list == id) {
                    size_t mode, rec;
                    ProfileFields(p, kProfileLists[k].nKind, &mode, &rec);
                    const LRESULT sel = SendDlgItemMessageW(hDlg, id, CB_GETCURSEL, 0, 0);
                    keep = !ListOffersField(hDlg, pCtx, p, k) ||
                           (sel >= 0 && ItemNumber(hDlg, pCtx, k, sel) == ReadShort(p, mode));
                }
            if (!keep)
                StoreProfileCtrl(hDlg, pCtx, id);
        }
        Answer(hDlg, 1);
        return TRUE;
    }
    case WM_COMMAND: {
        if (!pCtx)
            return FALSE;
        int id = LOWORD(wParam);
        UINT code = HIWORD(wParam);
        if (id == IDC_DEFAULT && code == BN_CLICKED) {
            ProfileDefault(hDlg, pCtx);
            return TRUE;
        }
        if ((id == IDC_COLADJ_MATCHPAPERCOLOR && code == BN_CLICKED) ||
            ((id == IDC_RGB_SOURCE_PROFILE || id == IDC_COLADJ_DESTINATIONPROF_COMBO || id == IDC_COLADJ_SIMULATIONPROF_COMBO || id == IDC_CMYK_GRAY) && code == CBN_SELENDOK)) {
            ProfileChanged(hDlg, pCtx, id);
            return TRUE;
        }
        return FALSE;
    }
    case WM_MEASUREITEM:
        return MeasureListItem(lParam);
    case WM_DRAWITEM: {
        const DRAWITEMSTRUCT *pdis = (const DRAWITEMSTRUCT *)lParam;
        if (!pdis || !pCtx)
            return FALSE;
        for (int k = 0; k < 3; k++)
            if ((int)pdis->CtlID == kProfileLists[k].list) {
                DrawProfileItem(pCtx, pdis, k);
                return TRUE;
            }
        if (pdis->CtlType == ODT_COMBOBOX) {
            DrawListItem(Ctx(hDlg), pdis);
            return TRUE;
        }
        return ReqDrawStopInfoIcon(hDlg, (LONG)pdis->CtlID, pdis);
    }
    case WM_HELP:
    case WM_CONTEXTMENU:
        return Help(hDlg, uMsg, wParam, lParam, kProfileHelp);
    default:
        return FALSE;
    }
}
