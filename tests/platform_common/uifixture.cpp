// The recording parent, the control test and a person's input (see
// uifixture.h).
#include "uifixture.h"

#include <map>

namespace uifx {

namespace {

// The live parents by window, and the texts of the buddies.
std::map<HWND, RecordingParent *> &Parents()
{
    // The map doesn't own its parents: the constructor adds an entry once the window exists and
    // the destructor takes it out, so a found pointer is to a live object.
    static std::map<HWND, RecordingParent *> m;
    return m;
}

std::map<HWND, std::u16string> &BuddyTexts()
{
    static std::map<HWND, std::u16string> m;
    return m;
}

RecordingParent *ParentOf(HWND h)
{
    auto it = Parents().find(h);
    return it == Parents().end() ? nullptr : it->second;
}

bool IsListView(HWND h)
{
    // When the class name can't be read the answer is false, and NM_CLICK then leaves item at -1.
    WCHAR cls[32] = {};
    return GetClassNameW(h, cls, 32) && std::u16string(cls) == WC_LISTVIEWW;
}

// What a notification says about its item.
void ReadNotify(const NMHDR *hdr, Heard &e)
{
    switch (hdr->code) {
    case LVN_ITEMCHANGING:
    case LVN_ITEMCHANGED:
    case LVN_INSERTITEM:
    case LVN_DELETEITEM:
    case LVN_DELETEALLITEMS:
    case LVN_COLUMNCLICK: {
        // These codes all carry an NMLISTVIEW, so one cast serves them; the remaining fields of
        // the entry keep their defaults.
        const NMLISTVIEW *nm = (const NMLISTVIEW *)hdr;
        e.item = nm->iItem;
        e.oldState = nm->uOldState;
        e.newState = nm->uNewState;
        e.changed = nm->uChanged;
        break;
    }
    case UDN_DELTAPOS: {
        const NMUPDOWN *nm = (const NMUPDOWN *)hdr;
        e.item = nm->iPos;
        // iDelta is signed and newState is not: a step of -1 is kept as 0xFFFFFFFF, so cast it
        // back to int before comparing.
        e.newState = (UINT)nm->iDelta;
        break;
    }
    case LVN_KEYDOWN:
        e.item = ((const NMLVKEYDOWN *)hdr)->wVKey;
        break;
    case NM_CLICK:
    case NM_DBLCLK:
    case NM_RCLICK:
        // A list view's carry NMITEMACTIVATE, other controls' a bare NMHDR.
        if (IsListView(hdr->hwndFrom))
            e.item = ((const NMITEMACTIVATE *)hdr)->iItem;
        break;
    default:
        break;
    }
}

RecordingParent *g_current = nullptr;

} // namespace

LRESULT CALLBACK RecordingParent::Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    RecordingParent *p = ParentOf(h);
    // Messages sent while CreateWindowExW is still running arrive before the constructor has
    // entered the window in the map, and get default handling.
    if (!p)
        return DefWindowProcW(h, msg, wp, lp);
    switch (msg) {
    case WM_COMMAND:
        p->heard.push_back(Heard{msg, LOWORD(wp), HIWORD(wp), 0, 0, 0, 0, (HWND)lp});
        if (p->probe)
            p->heard.back().data = (ULONG_PTR)p->probe((HWND)lp);
        return 0;
    case WM_NOTIFY: {
        NMHDR *hdr = (NMHDR *)lp;
        Heard e{msg, (UINT)hdr->idFrom, hdr->code, 0, 0, 0, 0, hdr->hwndFrom};
        ReadNotify(hdr, e);
        // Recorded before onNotify runs, so a vetoed notification is still in heard, ahead of any
        // that the callback itself sets off.
        p->heard.push_back(e);
        return p->onNotify ? p->onNotify(hdr) : 0;
    }
    case WM_HSCROLL:
    case WM_VSCROLL: {
        // A scroll message carries no control id, only the window, so the id is read from the
        // control.
        Heard e{msg, (UINT)GetWindowLongPtrW((HWND)lp, GWLP_ID), LOWORD(wp), 0, 0, 0, 0, (HWND)lp};
        // The cast to short keeps the sign of a 16-bit position: 0xFFFF becomes -1, not 65535.
        e.item = (int)(short)HIWORD(wp);
        p->heard.push_back(e);
        return 0;
    }
    case WM_DRAWITEM: {
        const DRAWITEMSTRUCT *d = (const DRAWITEMSTRUCT *)lp;
        if (p->recordDraw)
            p->heard.push_back(Heard{msg, d->CtlID, d->itemID, d->itemAction, d->itemState, d->CtlType, d->itemData,
                                     d->hwndItem});
        return TRUE;
    }
    case WM_MEASUREITEM: {
        MEASUREITEMSTRUCT *m = (MEASUREITEMSTRUCT *)lp;
        p->heard.push_back(Heard{msg, m->CtlID, m->itemID, 0, 0, m->CtlType, m->itemData, NULL});
        // Heights vary with the item data so that rows can differ: with measureHeight 20, data 9
        // gives 20 + 9 % 7 = 22. An itemID of -1 names no list item and gets the plain 20.
        if (p->measureHeight)
            m->itemHeight = p->measureHeight + (m->itemID == (UINT)-1 ? 0 : (UINT)(m->itemData % 7));
        return TRUE;
    }
    case WM_DELETEITEM: {
        const DELETEITEMSTRUCT *d = (const DELETEITEMSTRUCT *)lp;
        p->heard.push_back(Heard{msg, d->CtlID, d->itemID, 0, 0, d->CtlType, d->itemData, d->hwndItem});
        return TRUE;
    }
    case WM_COMPAREITEM: {
        const COMPAREITEMSTRUCT *c = (const COMPAREITEMSTRUCT *)lp;
        p->heard.push_back(Heard{msg, c->CtlID, c->itemID1, 0, 0, c->CtlType, c->itemData2, c->hwndItem});
        // The order comes from the item data alone, compared as unsigned numbers: 3 against 5
        // gives -1. The entry above keeps only the first item's index and the second one's data.
        return c->itemData1 < c->itemData2 ? -1 : c->itemData1 > c->itemData2 ? 1 : 0;
    }
    case WM_VKEYTOITEM:
        p->heard.push_back(Heard{msg, 0, LOWORD(wp), 0, HIWORD(wp), 0, 0, (HWND)lp});
        // The default of -1 leaves the key to the list box's own handling.
        return p->vkeyAnswer;
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSCROLLBAR:
        if (p->recordColors)
            p->heard.push_back(Heard{msg, (UINT)GetWindowLongPtrW((HWND)lp, GWLP_ID), 0, 0, 0, 0, 0, (HWND)lp});
        return (LRESULT)p->ctlBrush;
    default:
        return DefWindowProcW(h, msg, wp, lp);
    }
}

LRESULT CALLBACK RecordingParent::BuddyProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_SETTEXT: {
        std::u16string &text = BuddyTexts()[h];
        text = lp ? std::u16string((const char16_t *)lp) : std::u16string();
        // The text is stored whatever the parent is, but an entry is made only when that parent is
        // a live RecordingParent.
        if (RecordingParent *p = ParentOf(GetParent(h))) {
            Heard e{WM_SETTEXT, (UINT)GetWindowLongPtrW(h, GWLP_ID), 0, 0, 0, 0, 0, h};
            e.text = text;
            p->heard.push_back(e);
        }
        return TRUE;
    }
    case WM_GETTEXT: {
        const std::u16string &s = BuddyTexts()[h];
        // A size of 0 must stop here, since wp - 1 below would wrap round to a huge count.
        if (!lp || (int)wp <= 0)
            return 0;
        // The size includes the terminator: with wp 4, "abcdef" gives n = 3, and the zero goes
        // into the fourth place.
        size_t n = s.size() < (size_t)wp - 1 ? s.size() : (size_t)wp - 1;
        s.copy((char16_t *)lp, n);
        ((WCHAR *)lp)[n] = 0;
        return (LRESULT)n;
    }
    case WM_GETTEXTLENGTH:
        return (LRESULT)BuddyTexts()[h].size();
    case WM_NCDESTROY:
        // Dropped with the window's last message, so a later window given the same handle doesn't
        // start with the old text.
        BuddyTexts().erase(h);
        break;
    default:
        break;
    }
    return DefWindowProcW(h, msg, wp, lp);
}

void RecordingParent::Register()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    WNDCLASSW wc = {};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = u"PdTestParent";
    RegisterClassW(&wc);
    // Both classes share the remaining settings, so only the procedure and the name change.
    wc.lpfnWndProc = BuddyProc;
    wc.lpszClassName = u"PdTestBuddy";
    RegisterClassW(&wc);
}

RecordingParent::RecordingParent(DWORD style, int cx, int cy)
{
    Register();
    hwnd_ = CreateWindowExW(0, u"PdTestParent", u"parent", style, 0, 0, cx, cy, NULL, NULL, NULL, NULL);
    if (hwnd_)
        Parents()[hwnd_] = this;
}

RecordingParent::~RecordingParent()
{
    // The window goes before its map entry, so what the controls report while being destroyed
    // still finds this object. IsWindow covers a test that has already destroyed the parent.
    if (hwnd_ && IsWindow(hwnd_))
        DestroyWindow(hwnd_);
    Parents().erase(hwnd_);
}

HWND RecordingParent::Child(LPCWSTR cls, LPCWSTR text, DWORD style, int x, int y, int cx, int cy, UINT id,
                            DWORD exStyle)
{
    // For a child window the menu argument is the control id, which later comes back in WM_COMMAND
    // and GWLP_ID.
    return CreateWindowExW(exStyle, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, hwnd_,
                           (HMENU)(ULONG_PTR)id, NULL, NULL);
}

HWND RecordingParent::Buddy(UINT id, LPCWSTR text)
{
    HWND b = Child(u"PdTestBuddy", u"", 0, 10, 10, 60, 20, id);
    // BuddyProc keeps the text from this message and also records it, hence the Clear, which
    // empties everything heard so far. Create buddies before the steps whose messages matter.
    SendMessageW(b, WM_SETTEXT, 0, (LPARAM)text);
    Clear();
    return b;
}

std::vector<Heard> RecordingParent::Of(UINT msg) const
{
    std::vector<Heard> out;
    for (const Heard &h : heard)
        if (h.msg == msg)
            out.push_back(h);
    return out;
}

std::vector<UINT> RecordingParent::Codes(UINT id) const
{
    std::vector<UINT> out;
    for (const Heard &h : heard)
        if (h.msg == WM_COMMAND && h.id == id)
            out.push_back(h.code);
    return out;
}

void ControlTest::SetUp()
{
    g_current = new RecordingParent();
    // A fatal failure here skips the test body, but TearDown still runs and frees the parent.
    ASSERT_NE(g_current->hwnd(), (HWND)NULL);
}

void ControlTest::TearDown()
{
    delete g_current;
    g_current = nullptr;
}

HWND ControlTest::Make(LPCWSTR cls, LPCWSTR text, DWORD style, int x, int y, int cx, int cy, UINT id, DWORD exStyle)
{
    return P().Child(cls, text, style, x, y, cx, cy, id, exStyle);
}

RecordingParent &P()
{
    // Valid only between SetUp and TearDown; outside them the pointer is null.
    return *g_current;
}

// ---- input -----------------------------------------------------------------

namespace {

void FocusOn(HWND h)
{
    if (GetFocus() != h)
        SetFocus(h);
}

} // namespace

void Click(HWND h, int x, int y, WPARAM keys)
{
    // 0x80 is the key-down bit. Shift is let go again after the click so that it doesn't affect
    // later input; other flags in keys are ignored.
    if (keys & MK_SHIFT)
        PdTestSetKeyState(VK_SHIFT, 0x80);
    PdTestClick(h, x, y);
    if (keys & MK_SHIFT)
        PdTestSetKeyState(VK_SHIFT, 0);
}

void DoubleClick(HWND h, int x, int y)
{
    PdTestDoubleClick(h, x, y);
}

void Key(HWND h, UINT vk, UINT modifiers)
{
    // PdTestKey takes no window, so the focus decides who gets the key. Focus notifications
    // therefore come before those of the key.
    FocusOn(h);
    PdTestKey(vk, modifiers);
}

void SysKey(HWND h, UINT vk)
{
    Key(h, vk, PDKEY_ALT);
}

void Type(HWND h, const std::u16string &text)
{
    FocusOn(h);
    PdTestType(text.c_str());
}

void FocusTo(HWND h)
{
    SetFocus(h);
    PdTestPump();
}

void Press(HWND h, int x, int y)
{
    // Sent directly, so the window has handled it on return and no hit test is made: the point may
    // lie outside the client area, as when dragging off a button.
    SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(x, y));
}

void Release(HWND h, int x, int y)
{
    SendMessageW(h, WM_LBUTTONUP, 0, MAKELONG(x, y));
}

void MoveTo(HWND h, int x, int y)
{
    SendMessageW(h, WM_MOUSEMOVE, MK_LBUTTON, MAKELONG(x, y));
}

std::u16string Text(HWND h)
{
    WCHAR buf[512] = {};
    // The 512 includes the terminator, so a text longer than 511 characters comes back cut.
    LRESULT n = SendMessageW(h, WM_GETTEXT, 512, (LPARAM)buf);
    return std::u16string(buf, (size_t)n);
}

} // namespace uifx
