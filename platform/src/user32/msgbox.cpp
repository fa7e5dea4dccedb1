// Message boxes of the stand-in platform.  Nobody can see or press them:
// each box is logged and answered from the queue that tests fill, or with
// its default button, which is what pressing Enter would give.
#include <windows.h>
#include "pdplat/testapi_user.h"
#include "../kernel32/kinternal.h"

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
