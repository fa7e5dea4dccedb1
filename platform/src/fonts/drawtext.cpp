// user32's DrawTextW: formatted text in a rectangle, laid out with the DC's
// font through the gdi32 text functions.
#include <windows.h>

#include <string>
#include <vector>

namespace {

// The text with mnemonic marks taken out: a single '&' disappears, "&&"
// becomes one '&'.
std::u16string WithoutPrefixes(const std::u16string &s)
{
    std::u16string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == u'&') {
            // Only a pair leaves a mark, and its second half is skipped so that it can't start
            // another pair: "&&&x" gives "&x". A lone '&' at the very end is dropped as well.
            if (i + 1 < s.size() && s[i + 1] == u'&')
                out += u'&', ++i;
            continue;
        }
        out += s[i];
    }
    return out;
}

LONG Width(HDC hdc, const std::u16string &s)
{
    // Starting from zero gives a width of 0 when the call fails without filling in the size.
    SIZE sz = {0, 0};
    GetTextExtentPoint32W(hdc, s.data(), (int)s.size(), &sz);
    return sz.cx;
}

// Lines of the text: broken at CR, LF and CR LF (not on a single line), and,
// with DT_WORDBREAK, after the last space that keeps a line within 'width'
// (a word longer than the width stands on a line of its own).
std::vector<std::u16string> BreakLines(HDC hdc, const std::u16string &text, UINT format, LONG width)
{
    std::vector<std::u16string> hard;
    if (format & DT_SINGLELINE) {
        hard.push_back(text);
    } else {
        std::u16string cur;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == u'\r' || text[i] == u'\n') {
                // CR LF is one break, while LF CR counts as two and leaves an empty line between
                // them.
                if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                    ++i;
                hard.push_back(cur);
                cur.clear();
            } else {
                cur += text[i];
            }
        }
        // The rest is added even when empty, so empty text still makes one line and "a\n" makes
        // two; the height is counted from these.
        hard.push_back(cur);
    }
    if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE))
        return hard;
    std::vector<std::u16string> lines;
    for (const std::u16string &line : hard) {
        size_t start = 0;
        while (start < line.size()) {
            size_t end = line.size();
            if (Width(hdc, line.substr(start)) > width) {
                size_t fit = std::u16string::npos;
                // Each space is tried as the break, measuring the text before it. With characters
                // 10 wide and a width of 75, "one two three" fits at index 3 (30) and at index 7
                // (70), so the lines are "one two" and "three".
                for (size_t sp = line.find(u' ', start); sp != std::u16string::npos; sp = line.find(u' ', sp + 1)) {
                    if (Width(hdc, line.substr(start, sp - start)) > width)
                        break;
                    fit = sp;
                }
                if (fit == std::u16string::npos) {
                    size_t sp = line.find(u' ', start);
                    end = sp == std::u16string::npos ? line.size() : sp;
                } else {
                    end = fit;
                }
            }
            lines.push_back(line.substr(start, end - start));
            start = end;
            // Spaces at a break belong to neither line. The skip also keeps the loop moving: a
            // line that begins with a space can break at 'start' itself, and then only this step
            // advances.
            while (start < line.size() && line[start] == u' ')
                ++start;
        }
        // An empty line never enters the loop above, so it is added here to keep its height.
        if (line.empty())
            lines.push_back(line);
    }
    return lines;
}

}  // namespace

PDAPI int WINAPI DrawTextW(HDC hdc, LPCWSTR lpchText, int cchText, LPRECT lprc, UINT format)
{
    if (!lprc || (!lpchText && cchText != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    TEXTMETRICW tm;
    if (!GetTextMetricsW(hdc, &tm))
        return 0;
    std::u16string text;
    if (lpchText)
        text.assign(lpchText, cchText < 0 ? std::char_traits<char16_t>::length(lpchText) : (size_t)cchText);
    if (!(format & DT_NOPREFIX))
        text = WithoutPrefixes(text);
    if (format & DT_EXPANDTABS) {
        // With DT_TABSTOP the count sits in bits 8 to 15: a format of 0x04C0 puts 4 spaces for
        // each tab. A count of 0 simply removes the tabs.
        std::u16string spaces((format & DT_TABSTOP) ? ((format >> 8) & 0xFF) : 8, u' ');
        for (size_t p = text.find(u'\t'); p != std::u16string::npos; p = text.find(u'\t', p + spaces.size()))
            text.replace(p, 1, spaces);
    }
    LONG lineHeight = tm.tmHeight + ((format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
    std::vector<std::u16string> lines = BreakLines(hdc, text, format, lprc->right - lprc->left);
    LONG widest = 0;
    for (const std::u16string &l : lines)
        widest = std::max(widest, Width(hdc, l));
    LONG height = lineHeight * (LONG)lines.size();

    LONG top = lprc->top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            top = lprc->top + (lprc->bottom - lprc->top - height) / 2;
        else if (format & DT_BOTTOM)
            top = lprc->bottom - height;
    }
    // Measuring returns before the DC is touched. The rectangle's top stays put even when
    // DT_VCENTER or DT_BOTTOM is given.
    if (format & DT_CALCRECT) {
        lprc->right = lprc->left + widest;
        lprc->bottom = lprc->top + height;
        return height;
    }
    // The x and y worked out below are top left corners, so the DC's own alignment is set aside
    // while drawing and put back afterwards.
    UINT oldAlign = SetTextAlign(hdc, TA_LEFT | TA_TOP);
    UINT options = (format & DT_NOCLIP) ? 0 : ETO_CLIPPED;
    LONG y = top;
    for (const std::u16string &l : lines) {
        LONG x = lprc->left;
        if (format & DT_CENTER)
            x = lprc->left + (lprc->right - lprc->left - Width(hdc, l)) / 2;
        else if (format & DT_RIGHT)
            x = lprc->right - Width(hdc, l);
        ExtTextOutW(hdc, x, y, options, lprc, l.data(), (UINT)l.size(), nullptr);
        y += lineHeight;
    }
    if (oldAlign != GDI_ERROR)
        SetTextAlign(hdc, oldAlign);
    // For a line placed by DT_VCENTER or DT_BOTTOM the result runs from the rectangle's top to the
    // text's bottom: 20 high, centred in 100, gives 40 + 20 = 60.
    return (format & (DT_VCENTER | DT_BOTTOM)) && (format & DT_SINGLELINE) ? top - lprc->top + height : height;
}
