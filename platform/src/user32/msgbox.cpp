// Message boxes of the stand-in platform.  Nobody can see or press them:
// each box is logged and answered from the queue that tests fill, or with
// its default button, which is what pressing Enter would give.  A logged
// box can be put up as a window for a picture of it: the icon its type
// names beside the text, the buttons centred beneath.
#include <windows.h>
#include "pdplat/testapi_user.h"
#include "../kernel32/kinternal.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct Box {
    HWND owner;
    std::u16string caption, text;
    UINT type;
    int answer;
};

struct Boxes {
    std::mutex mu;
    std::deque<int> answers;
    std::deque<Box> log; // a deque: the logged texts never move
};

Boxes &State()
{
    static Boxes *b = new Boxes(); // lives to the end of the process
    return *b;
}

// The buttons of a box type, left to right.
std::vector<int> Buttons(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    case MB_CANCELTRYCONTINUE: return {IDCANCEL, IDTRYAGAIN, IDCONTINUE};
    default: return {IDOK};
    }
}

int DefaultAnswer(UINT type)
{
    std::vector<int> b = Buttons(type);
    size_t n = (type & MB_DEFMASK) >> 8;
    return n < b.size() ? b[n] : b[0];
}

const char16_t *ButtonText(int id)
{
    switch (id) {
    case IDCANCEL: return u"Cancel";
    case IDABORT: return u"&Abort";
    case IDRETRY: return u"&Retry";
    case IDIGNORE: return u"&Ignore";
    case IDYES: return u"&Yes";
    case IDNO: return u"&No";
    case IDTRYAGAIN: return u"&Try Again";
    case IDCONTINUE: return u"&Continue";
    default: return u"OK";
    }
}

// The system icon of a box type, 0 for none.
int IconOf(UINT type)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return 32513;
    case MB_ICONQUESTION: return 32514;
    case MB_ICONEXCLAMATION: return 32515;
    case MB_ICONASTERISK: return 32516;
    default: return 0;
    }
}

// The box as a window: caption, icon, text (broken into lines no wider
// than kTextMax), buttons of kButtonW x kButtonH centred under both.
HWND BuildBoxWindow(const Box &b)
{
    const int kMargin = 12, kIcon = 32, kGap = 12, kTextMax = 420, kButtonW = 75, kButtonH = 23, kButtonGap = 6;
    HFONT font = (HFONT)GetStockObject(DEFAULT_GUI_FONT);
    const UINT measure = DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX;
    RECT text = {0, 0, kTextMax, 0};
    HDC dc = CreateCompatibleDC(NULL);
    HGDIOBJ old = SelectObject(dc, font);
    if (!b.text.empty())
        DrawTextW(dc, b.text.c_str(), (int)b.text.size(), &text, measure);
    SelectObject(dc, old);
    DeleteDC(dc);
    const int icon = IconOf(b.type);
    const int textX = kMargin + (icon ? kIcon + kGap : 0);
    const int textH = (int)(text.bottom - text.top), textW = (int)(text.right - text.left);
    const int top = kMargin + (icon && textH < kIcon ? (kIcon - textH) / 2 : 0);
    const std::vector<int> ids = Buttons(b.type);
    const int buttonsW = (int)ids.size() * kButtonW + ((int)ids.size() - 1) * kButtonGap;
    const int clientW = std::max(textX + textW + kMargin, buttonsW + 2 * kMargin);
    const int buttonY = std::max(top + textH, icon ? kMargin + kIcon : 0) + 2 * kMargin;
    const int clientH = buttonY + kButtonH + kMargin;
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    RECT frame = {0, 0, clientW, clientH};
    AdjustWindowRectEx(&frame, style, FALSE, WS_EX_DLGMODALFRAME);
    HWND w = CreateWindowExW(WS_EX_DLGMODALFRAME, u"#32770", b.caption.c_str(), style, 40, 40,
                             frame.right - frame.left, frame.bottom - frame.top, NULL, NULL, NULL, NULL);
    if (!w)
        return NULL;
    auto child = [&](const char16_t *cls, const char16_t *t, DWORD st, int x, int y, int cx, int cy, int id) {
        HWND c = CreateWindowExW(0, cls, t, WS_CHILD | WS_VISIBLE | st, x, y, cx, cy, w, (HMENU)(INT_PTR)id, NULL,
                                 NULL);
        if (c)
            SendMessageW(c, WM_SETFONT, (WPARAM)font, FALSE);
        return c;
    };
    if (icon)
        if (HWND i = child(u"Static", u"", SS_ICON, kMargin, kMargin, kIcon, kIcon, -1))
            SendMessageW(i, STM_SETICON, (WPARAM)LoadIconW(NULL, MAKEINTRESOURCEW(icon)), 0);
    child(u"Static", b.text.c_str(), SS_LEFT | SS_NOPREFIX, textX, top, textW, textH, 0xFFFF);
    const int def = DefaultAnswer(b.type);
    int x = (clientW - buttonsW) / 2;
    for (int id : ids) {
        child(u"Button", ButtonText(id), id == def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, x, buttonY, kButtonW, kButtonH,
              id);
        x += kButtonW + kButtonGap;
    }
    ShowWindow(w, SW_SHOWNA);
    return w;
}

} // namespace

PDAPI int WINAPI MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType)
{
    Boxes &s = State();
    std::lock_guard<std::mutex> lock(s.mu);
    int answer = DefaultAnswer(uType);
    if (!s.answers.empty()) {
        answer = s.answers.front();
        s.answers.pop_front();
    }
    s.log.push_back({hWnd, lpCaption ? pdk::WStr(lpCaption) : std::u16string(u"Error"), pdk::WStr(lpText), uType,
                     answer});
    return answer;
}

PDAPI void PdQueueMessageBoxAnswer(int answer)
{
    Boxes &s = State();
    std::lock_guard<std::mutex> lock(s.mu);
    s.answers.push_back(answer);
}

PDAPI void PdMessageBoxReset(void)
{
    Boxes &s = State();
    std::lock_guard<std::mutex> lock(s.mu);
    s.answers.clear();
    s.log.clear();
}

PDAPI DWORD PdGetMessageBoxCount(void)
{
    Boxes &s = State();
    std::lock_guard<std::mutex> lock(s.mu);
    return (DWORD)s.log.size();
}

PDAPI BOOL PdGetMessageBox(DWORD index, PDMESSAGEBOXLOG *pOut)
{
    Boxes &s = State();
    std::lock_guard<std::mutex> lock(s.mu);
    if (!pOut || index >= s.log.size())
        return FALSE;
    const Box &b = s.log[index];
    pOut->hOwner = b.owner;
    pOut->pCaption = b.caption.c_str();
    pOut->pText = b.text.c_str();
    pOut->uType = b.type;
    pOut->nAnswer = b.answer;
    return TRUE;
}

PDAPI BOOL PdTestCaptureMessageBox(DWORD index, const char *pngPath)
{
    Box b;
    {
        Boxes &s = State();
        std::lock_guard<std::mutex> lock(s.mu);
        if (!pngPath || index >= s.log.size())
            return FALSE;
        b = s.log[index];
    }
    HWND w = BuildBoxWindow(b);
    if (!w)
        return FALSE;
    BOOL ok = PdTestCaptureWindow(w, pngPath);
    DestroyWindow(w);
    return ok;
}
