// System colours of the default scheme and their brushes.
#include <windows.h>

#include <mutex>

namespace {

// Answers colour requests by index from one fixed table and hands out a matching solid brush on
// demand. Both entry points turn the index into a table position with the same search, so the
// order of the entries carries no meaning. That position also picks the cached brush, which is why
// there is one brush slot for each table entry.
struct SchemeColour {
    int index;
    COLORREF colour;
};

const SchemeColour kScheme[] = {
    {COLOR_SCROLLBAR, RGB(200, 200, 200)},       {COLOR_BACKGROUND, RGB(0, 0, 0)},
    {COLOR_ACTIVECAPTION, RGB(153, 180, 209)},   {COLOR_INACTIVECAPTION, RGB(191, 205, 219)},
    {COLOR_MENU, RGB(240, 240, 240)},            {COLOR_WINDOW, RGB(255, 255, 255)},
    {COLOR_WINDOWFRAME, RGB(100, 100, 100)},     {COLOR_MENUTEXT, RGB(0, 0, 0)},
    {COLOR_WINDOWTEXT, RGB(0, 0, 0)},            {COLOR_CAPTIONTEXT, RGB(0, 0, 0)},
    {COLOR_HIGHLIGHT, RGB(0, 120, 215)},         {COLOR_HIGHLIGHTTEXT, RGB(255, 255, 255)},
    {COLOR_BTNFACE, RGB(240, 240, 240)},         {COLOR_BTNSHADOW, RGB(160, 160, 160)},
    {COLOR_GRAYTEXT, RGB(109, 109, 109)},        {COLOR_BTNTEXT, RGB(0, 0, 0)},
    {COLOR_ACTIVEBORDER, RGB(180, 180, 180)},    {COLOR_INACTIVEBORDER, RGB(244, 247, 252)},
    {COLOR_APPWORKSPACE, RGB(171, 171, 171)},    {COLOR_INACTIVECAPTIONTEXT, RGB(0, 0, 0)},
    {COLOR_BTNHIGHLIGHT, RGB(255, 255, 255)},    {COLOR_3DDKSHADOW, RGB(105, 105, 105)},
    {COLOR_3DLIGHT, RGB(227, 227, 227)},         {COLOR_INFOTEXT, RGB(0, 0, 0)},
    {COLOR_INFOBK, RGB(255, 255, 225)},          {COLOR_HOTLIGHT, RGB(0, 102, 204)},
    {COLOR_GRADIENTACTIVECAPTION, RGB(185, 209, 234)},
    {COLOR_GRADIENTINACTIVECAPTION, RGB(215, 228, 242)},
};
const int kCount = sizeof kScheme / sizeof kScheme[0];

int Find(int index)
{
    for (int i = 0; i < kCount; i++)
        if (kScheme[i].index == index)
            return i;
    return -1;
}

} // namespace

PDAPI DWORD WINAPI GetSysColor(int nIndex)
{
    int i = Find(nIndex);
    // An index outside the table gives 0, the same value as a listed black such as
    // COLOR_WINDOWTEXT, so 0 alone does not tell a failure.
    return i < 0 ? 0 : kScheme[i].colour;
}

PDAPI HBRUSH WINAPI GetSysColorBrush(int nIndex)
{
    static std::mutex lock;
    static HBRUSH brushes[kCount]; // made once, kept for the process
    int i = Find(nIndex);
    if (i < 0)
        return NULL;
    // The test and the creation happen under one lock, so two threads asking at once share one
    // brush. A creation that fails leaves NULL, and the next call tries again.
    std::lock_guard<std::mutex> l(lock);
    if (!brushes[i])
        brushes[i] = CreateSolidBrush(kScheme[i].colour);
    return brushes[i];
}
