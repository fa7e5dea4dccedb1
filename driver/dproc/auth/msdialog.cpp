// The middle-server authentication dialog: its template built in memory
// from the cached items, the controls placed in columns at start, "Public
// user", OK and Cancel.
#include "pdbase.h"
#include "auth/msdialog.h"
#include "stores/lnkcache.h"
#include "pdmodule.h"
#include "pdtext.h"
#include "model/helpers.h"
#include "pageframe/uihelpers.h"
#include "model/uimodel.h"
#include "pageframe/dispstr.h"

#include <string.h>

namespace {

// Class atoms of the template.
const WORD kButton = 0x0080, kEdit = 0x0081, kStatic = 0x0082, kCombo = 0x0085;

// Converts at most max bytes of an item's UTF-8 text. The source field may lack a terminator, so
// the text first goes into a zeroed buffer, which ends it before the conversion. If the conversion
// fails, the buffer gives an empty string.
WStr Wide(const BYTE *utf8, size_t max)
{
    char text[512] = {};
    memcpy(text, utf8, PdTextLen((const char *)utf8, max < 511 ? max : 511));
    WCHAR buf[512] = {};
    MultiByteToWideChar(CP_UTF8, 0, text, -1, buf, 511);
    return WStr(buf, buf + PdTextLen(buf, 511));
}

// Writes the template, or only counts its bytes when the block is null.
struct Writer {
    // p is the output block or null, n the bytes written or counted so far, and count the controls
    // added. n advances the same way in both modes, so a counting pass gives exactly the size a
    // writing pass fills.
    BYTE *p;
    size_t n;
    WORD count;
    void Bytes(const void *src, size_t cb)
    {
        if (p)
            memcpy(p + n, src, cb);
        n += cb;
    }
    void Word(WORD w) { Bytes(&w, 2); }
    void Dword(DWORD d) { Bytes(&d, 4); }
    void Text(const WStr &s)
    {
        Bytes(s.c_str(), s.size() * sizeof(WCHAR));
        Word(0);
    }
    // Pads with zeros to the next multiple of four, for example from offset 70 to 72. Windows
    // expects every control entry of a dialog template to start on a DWORD boundary, so Item calls
    // this before its first field.
    void Align()
    {
        while (n & 3) {
            if (p)
                p[n] = 0;
            n++;
        }
    }
    // Appends one control in the field order of DLGITEMTEMPLATE: style, extended style, position,
    // size and id. The 0xFFFF word announces a class atom instead of a class name, and the last
    // zero word says that no creation data follows. Changing the order or a field's width makes
    // the rest of the template unreadable to Windows.
    void Item(DWORD style, int x, int y, int cx, int cy, LONG id, WORD atom, const WStr &text)
    {
        Align();
        Dword(style | WS_CHILD);
        Dword(0);
        Word((WORD)x);
        Word((WORD)y);
        Word((WORD)cx);
        Word((WORD)cy);
        Word((WORD)id);
        Word(0xFFFF);
        Word(atom);
        Text(text);
        Word(0);
        count++;
    }
};

// Only kinds 1 and 2 carry a style byte of their own; other kinds count as style 1. Style 2 makes
// the edit a password field, and for kinds 1 and 2 a style other than 1 or 2 means a label without
// an input.
BYTE InputStyle(const MSNODE &n)
{
    return n.nKind == 1 ? n.pItem[CII_K1_STYLE] : n.nKind == 2 ? n.pItem[CII_K2_STYLE] : 1;
}

// The dialog in dialog units; its width for the buttons.
const int kTemplateWidth = 180;

// Runs twice, once to count and once to write, so its output may depend only on the nodes. Only
// kind 6 advances v and wy, so many controls overlap here; LayOut gives them their real places in
// pixels before the dialog is shown.
void WriteTemplate(Writer &w, const std::vector<MSNODE> &nodes)
{
    int v = 28, wy = 44;
    // The running positions first, for the dialog's height.
    for (const MSNODE &n : nodes)
        if (n.nKind == 6)
            v += 12;
    // The height follows the number of lists: without one v is 28 and cy is 55, with two v is 52
    // and cy is 79. LayOut replaces this height as well.
    int cy = 23 < v + 22 ? v + 27 : 23;
    v = 28;
    w.Dword(WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT);
    w.Dword(0);
    // The number of controls is known only after the loop, so its place in the header is
    // remembered, filled with zero and patched at the end.
    size_t countAt = w.n;
    w.Word(0);
    w.Word(22);
    w.Word(17);
    w.Word(kTemplateWidth);
    w.Word((WORD)cy);
    w.Word(0);
    w.Word(0);
    // A placeholder title; Init replaces it when the text table has a title.
    w.Text(WSTR("???"));
    // Point size and face name belong here because DS_SETFONT is set. Dropping only one of the two
    // sides would shift everything read after them.
    w.Word(9);
    w.Text(WSTR("MS Shell Dlg"));
    w.Item(BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP | WS_VISIBLE, 9, 13, 168, 10, MSDLG_PUBLICUSER, kButton,
           WSTR("Public user"));
    for (const MSNODE &n : nodes) {
        int len = (int)n.label.size();
        DWORD edit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
        switch (n.nKind) {
        case 1:
        case 2:
        case 9:
        case 10: {
            w.Item(SS_LEFT, 5, v, len * 5, 8, n.nLabelId, kStatic, n.label);
            // Without an input id the item is a label alone. Input controls are created without
            // WS_VISIBLE, and ApplyVisibility decides later which of them appear.
            if (n.nInputId)
                w.Item(edit | (InputStyle(n) == 2 ? ES_PASSWORD : 0), 5, wy - 6, 118, 10, n.nInputId, kEdit, WStr());
            break;
        }
        case 3: {
            WStr a = Wide(n.pItem + CII_K3_FIRST, 31), b = Wide(n.pItem + CII_K3_SECOND, 31);
            w.Item(BS_GROUPBOX, 5, v, len * 14 + 5, 38, n.nGroupId, kButton, WStr());
            w.Item(SS_LEFT, 7, wy - 11, len * 5, 8, n.nLabelId, kStatic, n.label);
            // WS_GROUP stands on the first radio button only, so the two form one group for the
            // arrow keys. The second id must be the first plus one, as the click handling derives
            // one from the other.
            w.Item(BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 9, wy - 1, (int)a.size() * 14, 10, n.nInputId, kButton, a);
            w.Item(BS_AUTORADIOBUTTON | WS_TABSTOP, 9, wy + 9, (int)b.size() * 14, 10, n.nInputId + 1, kButton, b);
            break;
        }
        case 4: {
            // Offsets and widths of the seven fields: 0 to 2 the date, 3 and 4 the time, 5 and 6
            // the zone pair. DateFieldActive and PlaceItem rely on the same numbering.
            static const int fx[7] = {7, 32, 49, 32, 49, 70, 86}, fy[7] = {0, 0, 0, 10, 10, 0, 0},
                             fw[7] = {20, 12, 12, 12, 12, 12, 12};
            w.Item(SS_LEFT, 7, wy - 10, len * 5, 8, n.nLabelId, kStatic, n.label);
            for (int k = 0; k < 7; k++)
                w.Item(edit, fx[k], wy + fy[k], fw[k], 10, n.nInputId + k, kEdit, WStr());
            w.Item(SS_CENTER | SS_CENTERIMAGE, 27, wy + 2, 5, 10, n.nSepId[0], kStatic, WSTR("/"));
            w.Item(SS_CENTER | SS_CENTERIMAGE, 44, wy + 2, 5, 10, n.nSepId[1], kStatic, WSTR("/"));
            w.Item(SS_CENTER | SS_CENTERIMAGE, 44, wy + 12, 5, 10, n.nSepId[2], kStatic, WSTR(":"));
            w.Item(BS_GROUPBOX, 5, v, 105, 38, n.nGroupId, kButton, WStr());
            break;
        }
        case 5:
            w.Item(SS_LEFT | WS_VISIBLE, 5, v, len * 5, 8, n.nLabelId, kStatic, n.label);
            break;
        case 6: {
            // The count byte comes from the cached item and is capped at 20 before it is used to
            // step through the entries. The longest entry sets the provisional width: 9 characters
            // give 9 / 2 * 14 = 56 units.
            int longest = 0, count = n.pItem[CII_K6_COUNT] > 20 ? 20 : n.pItem[CII_K6_COUNT];
            for (int e = 0; e < count; e++) {
                int l = (int)Wide(n.pItem + CII_K6_ENTRIES + e * CII_ENTRY_BYTES + CII_ENTRY_TEXT, 135).size();
                longest = l > longest ? l : longest;
            }
            w.Item(SS_LEFT, 7, v + 6, len * 5, 8, n.nLabelId, kStatic, n.label);
            w.Item(CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 9, wy - 1, longest / 2 * 14, 10, n.nInputId, kCombo,
                   WStr());
            v += 12;
            wy += 12;
            break;
        }
        default:
            break;
        }
    }
    w.Item(BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP | WS_VISIBLE, kTemplateWidth - 100, v + 2, 42, 10, IDOK, kButton,
           WSTR("OK"));
    w.Item(BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP | WS_VISIBLE, kTemplateWidth - 50, v + 2, 42, 10, IDCANCEL, kButton,
           WSTR("CANCEL"));
    if (w.p)
        memcpy(w.p + countAt, &w.count, 2);
}

// ---- the running dialog --------------------------------------------------------

MSDLGCTX *Ctx(HWND hDlg) { return (MSDLGCTX *)GetWindowLongPtrW(hDlg, DWLP_USER); }

// Takes pixels in client coordinates. An id without a control is skipped, so callers may place an
// item's controls without checking which exist. Repainting is left to the final MoveWindow of the
// dialog.
void Place(HWND hDlg, LONG id, int x, int y, int cx, int cy)
{
    HWND h = GetDlgItem(hDlg, id);
    if (h)
        MoveWindow(h, x, y, cx, cy, FALSE);
}

// Tells whether field k of a kind 4 item is in use. shown 1 gives date and time, 2 the date only,
// 3 the time only, and other values give date, time and zone. With shown 2, fields 0 to 2 are
// active and 3 to 6 are not.
bool DateFieldActive(BYTE shown, int k)
{
    bool date = shown != 3, time = shown != 2, zone = shown != 1 && shown != 2 && shown != 3;
    return k < 3 ? date : k < 5 ? time : zone;
}

struct Extent {
    int right, bottom;
};

// Places one item from (h, d); answers the next d and widens the extent.
int PlaceItem(HWND hDlg, const MSNODE &n, int h, int d, Extent *e)
{
    // Widths are estimated at 13 pixels a character from the label as shown, so the mark behind a
    // required label is counted too.
    int len = (int)n.label.size();
    auto grow = [&](int r, int b) {
        e->right = r > e->right ? r : e->right;
        e->bottom = b > e->bottom ? b : e->bottom;
    };
    switch (n.nKind) {
    case 1:
    case 2:
    case 9:
    case 10:
        Place(hDlg, n.nLabelId, h, d, 13 * len + 10, 15);
        grow(h + 13 * len + 10, d + 15);
        if (n.nInputId) {
            Place(hDlg, n.nInputId, h, d + 16, 118, 19);
            grow(h + 118, d + 35);
        }
        // 15 pixels of label, a gap of 1, 19 of edit and a gap of 5 make 40. A label without an
        // input takes the same step, which keeps the rows even.
        return d + 40;
    case 6: {
        Place(hDlg, n.nLabelId, h, d, 13 * len + 10, 15);
        // The height is read back from the combo box, so only its place and width change. The
        // item's own height therefore depends on the control having been created already.
        RECT r;
        GetWindowRect(GetDlgItem(hDlg, n.nInputId), &r);
        int cy = r.bottom - r.top;
        Place(hDlg, n.nInputId, h, d + 16, 118, cy);
        grow(h + (13 * len + 10 > 118 ? 13 * len + 10 : 118), d + 16 + cy);
        return d + 16 + cy + 5;
    }
    case 5:
        Place(hDlg, n.nLabelId, h, d, 13 * (len + 1) + 10, 15);
        grow(h + 13 * (len + 1) + 10, d + 15);
        return d + 20;
    case 3: {
        int a = (int)Wide(n.pItem + CII_K3_FIRST, 31).size(), b = (int)Wide(n.pItem + CII_K3_SECOND, 31).size();
        int m = a > b ? a : b;
        // The frame fits the wider of the label and the longest choice plus one character for the
        // button. With a label of 4 and choices of 3 and 6 characters, gw is 13 * 7 + 24 = 115.
        int gw = 13 * (len > m + 1 ? len : m + 1) + 24;
        Place(hDlg, n.nGroupId, h, d, gw, 83);
        Place(hDlg, n.nLabelId, h + 6, d + 15, 13 * len + 5, 17);
        Place(hDlg, n.nInputId, h + 15, d + 34, 13 * (a + 1) + 5, 17);
        Place(hDlg, n.nInputId + 1, h + 15, d + 53, 13 * (b + 1) + 5, 17);
        grow(h + gw, d + 83);
        return d + 88;
    }
    case 4: {
        BYTE shown = n.pItem[CII_K4_SHOWN];
        bool date = DateFieldActive(shown, 0);
        // Without a date the first row has no fields, so the zone pair starts 16 pixels behind the
        // label's right edge and the time row starts at the left margin. With a date, the time is
        // aligned under the second date field.
        int labelRight = h + 6 + 13 * len + 4;
        Place(hDlg, n.nLabelId, h + 6, d + 15, 13 * len + 4, 15);
        int y = d + 32, y2 = y + 19 + 2;
        int x = h + 6;
        int monthX = h + 6, rowEnd = labelRight;
        if (date) {
            Place(hDlg, n.nInputId, x, y, 54, 19);
            x += 54 + 2;
            Place(hDlg, n.nSepId[0], x, y, 14, 19);
            x += 14;
            monthX = x;
            Place(hDlg, n.nInputId + 1, x, y, 28, 19);
            x += 28 + 2;
            Place(hDlg, n.nSepId[1], x, y, 14, 19);
            x += 14;
            Place(hDlg, n.nInputId + 2, x, y, 28, 19);
            rowEnd = x + 28;
        }
        int tx = monthX;
        Place(hDlg, n.nInputId + 3, tx, y2, 28, 19);
        tx += 28 + 2;
        Place(hDlg, n.nSepId[2], tx, y2, 14, 19);
        tx += 14;
        Place(hDlg, n.nInputId + 4, tx, y2, 28, 19);
        int zx = rowEnd + 16;
        Place(hDlg, n.nInputId + 5, zx, y, 28, 19);
        Place(hDlg, n.nInputId + 6, zx + 28 + 6, y, 28, 19);
        // The zone's room is counted even when the zone is not shown. With a date at h = 10 and d
        // = 37, rowEnd is 158, zx 174, right 246 and bottom 122, and the next item starts at 127.
        int right = zx + 28 + 6 + 28 + 10, bottom = y2 + 19 + 13;
        Place(hDlg, n.nGroupId, h, d, right - h, bottom - d);
        grow(right, bottom);
        return bottom + 5;
    }
    default:
        return d;
    }
}

// Every control of an item: inputs, label, separators and group.
void ItemControls(const MSNODE &n, std::vector<LONG> *ids)
{
    // The list is cleared first because ApplyVisibility reuses one vector for all items. For kind
    // 4 it holds only the fields and separators in use, so a caller that needs the unused ones
    // must go to the ids itself.
    ids->clear();
    if (n.nLabelId)
        ids->push_back(n.nLabelId);
    if (n.nGroupId)
        ids->push_back(n.nGroupId);
    if (!n.nInputId)
        return;
    if (n.nKind == 3) {
        ids->push_back(n.nInputId);
        ids->push_back(n.nInputId + 1);
    } else if (n.nKind == 4) {
        BYTE shown = n.pItem[CII_K4_SHOWN];
        for (int k = 0; k < 7; k++)
            if (DateFieldActive(shown, k))
                ids->push_back(n.nInputId + k);
        if (DateFieldActive(shown, 0)) {
            ids->push_back(n.nSepId[0]);
            ids->push_back(n.nSepId[1]);
        }
        if (DateFieldActive(shown, 3))
            ids->push_back(n.nSepId[2]);
    } else {
        ids->push_back(n.nInputId);
    }
}

void ApplyVisibility(HWND hDlg, MSDLGCTX *c)
{
    BOOL pub = IsDlgButtonChecked(hDlg, MSDLG_PUBLICUSER) == BST_CHECKED;
    std::vector<LONG> ids;
    for (const MSNODE &n : c->nodes) {
        const BYTE *it = n.pItem;
        // Either byte with the value 2 hides the item. An input byte of 4 shows it but keeps it
        // disabled, and a ticked "Public user" disables every item, labels included.
        bool hidden = it[CII_DISPLAY] == 2 || it[CII_INPUT] == 2;
        bool enabled = !hidden && it[CII_INPUT] != 4 && !pub;
        if (n.nKind == 4) {
            // Fields the item does not show stay hidden.
            for (int k = 0; k < 7; k++)
                ShowWindow(GetDlgItem(hDlg, n.nInputId + k), SW_HIDE);
            for (LONG s : n.nSepId)
                ShowWindow(GetDlgItem(hDlg, s), SW_HIDE);
        }
        ItemControls(n, &ids);
        for (LONG id : ids) {
            HWND h = GetDlgItem(hDlg, id);
            ShowWindow(h, hidden ? SW_HIDE : SW_SHOW);
            EnableWindow(h, enabled);
        }
    }
}

void LayOut(HWND hDlg, MSDLGCTX *c)
{
    // The box is placed before it is measured: the distance from the window's top to the box is
    // then the caption and frame plus 17, which gives the allowance for turning client heights
    // into window heights.
    Place(hDlg, MSDLG_PUBLICUSER, 10, 17, 260, 15);
    RECT win, box;
    GetWindowRect(hDlg, &win);
    GetWindowRect(GetDlgItem(hDlg, MSDLG_PUBLICUSER), &box);
    int allowance = box.top - win.top + 10;
    int screen = GetSystemMetrics(SM_CYSCREEN);
    Extent e = {0, 0};
    int h = 10, d = 37;
    for (const MSNODE &n : c->nodes) {
        Extent before = e;
        int next = PlaceItem(hDlg, n, h, d, &e);
        // Too low for the screen: the item starts a new column (once; an
        // item taller than the screen stays in its column).
        if (next + allowance + 24 > screen && d != 37) {
            // The first placement was a trial, so the extent it widened is put back before the new
            // column's left edge is taken from it. Otherwise the item would push its own column
            // further to the right.
            e = before;
            h = e.right + 20;
            d = 37;
            next = PlaceItem(hDlg, n, h, d, &e);
        }
        d = next;
    }
    // W and D keep a minimum size, so the buttons have room when the items are small. One text
    // item with a 4 character label gives right 128 and bottom 72, so W is 250, D is 72 and OK
    // stands at 65, 77.
    int W = e.right + 20 > 250 ? e.right + 20 : 250;
    int D = e.bottom > 37 ? e.bottom : 37;
    Place(hDlg, IDOK, W - 185, D + 5, 80, 19);
    Place(hDlg, IDCANCEL, W - 95, D + 5, 80, 19);
    int cx = W, cy = D + 24 + allowance;
    int sx = GetSystemMetrics(SM_CXSCREEN);
    MoveWindow(hDlg, (sx - cx) / 2, (screen - cy) / 2, cx, cy, TRUE);
}

void Init(HWND hDlg, MSDLGCTX *c)
{
    // Must come first: filling the controls below sends WM_COMMAND messages, and their handler
    // finds the context through this slot.
    SetWindowLongPtrW(hDlg, DWLP_USER, (LONG_PTR)c);
    DWORD flag = 0;
    HKEY key;
    if (OpenMiddleServerKey(c->hPrinter, &key)) {
        DWORD type = 0, cb = sizeof flag;
        // A value that is absent, of another type or of another size counts as 0, which leads to a
        // reset of the answers.
        if (RegQueryValueExW(key, WSTR("ResetFlag"), NULL, &type, (BYTE *)&flag, &cb) != ERROR_SUCCESS ||
            type != REG_DWORD || cb != 4)
            flag = 0;
        RegCloseKey(key);
    }
    // Stored answers are kept only when they belong to the same setting id and the flag is set.
    // ShowMiddleServerAuthenticDlg sets that flag after a confirmed dialog, so a later opening can
    // reuse them.
    if (c->pOem->MSAuthInput.nSettingId == c->nSettingId && flag)
        c->bReuse = TRUE;
    else
        ResetMiddleServerAnswers(c);
    LayOut(hDlg, c);
    PDUIMODEL *ui = PdModule()->pUi;
    CTRLTEXTTABLE *t = ui ? FindCtrlTextTable(ui, "Dlg_InterimAuthenticSetting") : NULL;
    if (t) {
        ReplaceDlgDispString(hDlg, t);
        if (t->szText[0])
            SetWindowTextW(hDlg, t->szText);
    }
    // Set before ApplyVisibility, which reads the box to decide whether the items are enabled.
    CheckDlgButton(hDlg, MSDLG_PUBLICUSER, c->pOem->nUserType == 0 ? BST_CHECKED : BST_UNCHECKED);
    FillMiddleServerControls(hDlg, c);
    ApplyVisibility(hDlg, c);
    EnableWindow(GetDlgItem(hDlg, IDOK), TRUE);
}

INT_PTR CALLBACK MiddleServerDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg) {
    case WM_INITDIALOG:
        Init(hDlg, (MSDLGCTX *)lParam);
        return TRUE;
    case WM_ACTIVATE:
        ShowWindow(hDlg, SW_SHOW);
        EnableWindow(hDlg, TRUE);
        return FALSE;
    case WM_COMMAND: {
        MSDLGCTX *c = Ctx(hDlg);
        if (!c)
            return FALSE;
        WORD id = LOWORD(wParam), code = HIWORD(wParam);
        // Comparing the whole wParam also requires a notification code of 0, which is BN_CLICKED.
        if (wParam == IDOK) {
            BOOL pub = IsDlgButtonChecked(hDlg, MSDLG_PUBLICUSER) == BST_CHECKED;
            // "Public user" skips both checks but not the collecting. The answers are first
            // collected with bStore FALSE, and only when that succeeds are they collected for
            // storing and the dialog closed; otherwise it stays open.
            if ((pub || (CheckMiddleServerItems(hDlg, c) && CheckMiddleServerLists(hDlg, c))) &&
                CollectMiddleServerAnswers(hDlg, c, FALSE)) {
                CollectMiddleServerAnswers(hDlg, c, TRUE);
                EndDialog(hDlg, 1);
            }
            return TRUE;
        }
        if (wParam == IDCANCEL) {
            // Init may already have reset the answers in the caller's OEMDEV, so cancelling puts
            // back the whole copy taken before the dialog opened.
            memcpy(c->pOem, c->pSaved, sizeof(OEMDEV));
            EndDialog(hDlg, 2);
            return TRUE;
        }
        // The box is an automatic one and has changed its state before this message arrives, so
        // the code reads the new state.
        if (wParam == MSDLG_PUBLICUSER) {
            if (IsDlgButtonChecked(hDlg, MSDLG_PUBLICUSER) == BST_CHECKED &&
                !(CheckMiddleServerItems(hDlg, c) && CheckMiddleServerLists(hDlg, c) &&
                  CollectMiddleServerAnswers(hDlg, c, FALSE)))
                CheckDlgButton(hDlg, MSDLG_PUBLICUSER, BST_UNCHECKED);
            ApplyVisibility(hDlg, c);
            return TRUE;
        }
        if (code == BN_CLICKED && id >= MSDLG_CHOICE_FIRST && id < MSDLG_DATE_FIRST) {
            // Each pair starts at an even id, because the range starts at 2500 and grows by two.
            // Id 2503 gives first = 2502, and the pair 2502 and 2503 is switched.
            LONG first = id & ~1;
            CheckRadioButton(hDlg, first, first + 1, id);
            return TRUE;
        }
        if (code == EN_CHANGE || code == CBN_SELENDOK) {
            HWND ok = GetDlgItem(hDlg, IDOK);
            if (IsWindowVisible(ok))
                EnableWindow(ok, TRUE);
        }
        return FALSE;
    }
    default:
        return FALSE;
    }
}

}  // namespace

// Every node keeps a pointer into pSet, so the set must outlive the list. An earlier content of
// the list is dropped.
void BuildMiddleServerNodes(BYTE *pSet, std::vector<MSNODE> *pNodes)
{
    pNodes->clear();
    WORD count;
    memcpy(&count, pSet + CIX_COUNT, 2);
    int n = count > 10 ? 10 : count;
    LONG label = MSDLG_LABEL_FIRST;
    // The next free input id for each kind, indexed by the kind. With at most ten items of at most
    // seven inputs, the ranges cannot run into each other.
    LONG next[11] = {0, MSDLG_TEXT_FIRST, MSDLG_NUMBER_FIRST, MSDLG_CHOICE_FIRST, MSDLG_DATE_FIRST, 0,
                     MSDLG_LIST_FIRST, 0, 0, MSDLG_REC9_FIRST, MSDLG_REC10_FIRST};
    for (int i = 0; i < n; i++) {
        MSNODE node = {};
        node.pItem = pSet + CIX_ITEMS + (size_t)i * CIX_ITEM_BYTES;
        BYTE kind = node.pItem[CII_KIND];
        node.nKind = kind;
        node.label = Wide(node.pItem + CII_LABEL, 63);
        if (node.pItem[CII_INPUT] == 3 && kind != 5)
            node.label += WSTR(" *");
        switch (kind) {
        case 1:
        case 2:
        case 9:
        case 10: {
            node.nLabelId = label++;
            BYTE style = InputStyle(node);
            // nInputId stays 0 when no input is made; the template, the layout and ItemControls
            // all test for that.
            if (kind >= 9 || style == 1 || style == 2)
                node.nInputId = next[kind]++;
            break;
        }
        case 3:
            node.nLabelId = label++;
            node.nGroupId = label++;
            node.nInputId = next[3];
            next[3] += 2;
            break;
        case 4:
            node.nLabelId = label++;
            // A kind 4 item takes five label ids and seven input ids. As the first item it gets
            // label 1000, separators 1001 to 1003, group 1004 and inputs 3000 to 3006.
            for (LONG &s : node.nSepId)
                s = label++;
            node.nGroupId = label++;
            node.nInputId = next[4];
            next[4] += 7;
            break;
        case 5:
            node.nLabelId = label++;
            break;
        case 6:
            node.nLabelId = label++;
            node.nInputId = next[6]++;
            break;
        // An unknown kind gets no ids but still enters the list, so list positions match item
        // positions.
        default:
            break;
        }
        pNodes->push_back(node);
    }
}

HGLOBAL BuildMiddleServerTemplate(const std::vector<MSNODE> &nodes, DWORD *pcb)
{
    Writer count = {NULL, 0, 0};
    WriteTemplate(count, nodes);
    // GPTR gives fixed, zeroed memory, so the handle is itself the pointer used below. The caller
    // releases it with GlobalFree.
    HGLOBAL h = GlobalAlloc(GPTR, count.n);
    if (!h)
        return NULL;
    Writer w = {(BYTE *)h, 0, 0};
    WriteTemplate(w, nodes);
    if (pcb)
        *pcb = (DWORD)w.n;
    return h;
}

INT_PTR ShowMiddleServerAuthenticDlg(HWND hOwner, OEMDEV *pOem, const DEVOPTION *pDevOption, HANDLE hPrinter)
{
    (void)pDevOption;
    if (!pOem)
        return 2;
    BYTE *set = (BYTE *)GlobalAlloc(GPTR, CIX_BYTES);
    if (!set)
        return 2;
    MSDLGCTX ctx;
    ctx.hPrinter = hPrinter;
    ctx.pOem = pOem;
    ctx.pSaved = NULL;
    ctx.pSet = set;
    ctx.bReuse = hOwner != NULL;
    ctx.bOwner = hOwner != NULL;
    ctx.nSettingId = 0;
    INT_PTR result = 2;
    if (!LoadControlInfo(hPrinter, &ctx.nSettingId, set)) {
        MyMessageBox(hOwner, 7, 423, 0, MB_ICONWARNING, 0, 0);
        GlobalFree(set);
        return 2;
    }
    WORD count;
    memcpy(&count, set + CIX_COUNT, 2);
    // A set without items or with more than ten opens no dialog and counts as not confirmed.
    if (count == 0 || count > 10) {
        GlobalFree(set);
        return 2;
    }
    BuildMiddleServerNodes(set, &ctx.nodes);
    ctx.pSaved = (OEMDEV *)LocalAlloc(LPTR, sizeof(OEMDEV));
    HGLOBAL tmpl = ctx.pSaved ? BuildMiddleServerTemplate(ctx.nodes, NULL) : NULL;
    if (tmpl) {
        // The copy must be complete before the dialog runs, because Cancel restores from it.
        memcpy(ctx.pSaved, pOem, sizeof(OEMDEV));
        ULONG_PTR cookie = 0;
        HANDLE act = EnterModuleActCtx(PdModuleHandle(), &cookie);
        INT_PTR r = DialogBoxIndirectParamW(PdModuleHandle(), (LPCDLGTEMPLATEW)tmpl, hOwner, MiddleServerDlgProc,
                                            (LPARAM)&ctx);
        LeaveModuleActCtx(act, cookie);
        // Only 1 counts as confirmed. Cancel returns 2 and a dialog that could not be created
        // returns -1; both leave result at 2.
        if (r == 1) {
            SetControlInfoResetFlag(hPrinter, 1);
            result = 1;
        }
        GlobalFree(tmpl);
    }
    if (ctx.pSaved) {
        // The copy holds authentication data, so it is cleared before its memory goes back to the
        // heap.
        memset(ctx.pSaved, 0, sizeof(OEMDEV));
        LocalFree(ctx.pSaved);
    }
    GlobalFree(set);
    return result;
}
