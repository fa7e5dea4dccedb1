// The edit fields' input rules without a window: the rule of a field, the
// filters and limits on a text, and the import check.
#include "model/editcheck.h"
#include "model/uimodel.h"
#include "pdmodule.h"
#include "pdtext.h"
#include "zpd/zpdlayout.h"
#include <string.h>

namespace {

using namespace editcheck;

// The edit keyword table of the module's model, or null before it is built.
const EDITKEYROW *EditKeys(void)
{
    // The model may not be built yet, so callers must take a null table; both searches here then
    // find no rule and the text passes.
    PDUIMODEL *ui = PdModule()->pUi;
    return ui ? ui->pEditKeys : NULL;
}

FieldChar MakeChar(WCHAR w)
{
    FieldChar c;
    c.w = w;
    // Units up to 0xFF skip the code page, so 0xE9 counts as one byte even where the code page
    // would encode it as two.
    if (w <= 0xFF) {
        c.nb = 1;
        c.b[0] = (BYTE)w;
        c.b[1] = 0;
        return c;
    }
    char mb[8];
    BOOL lost = FALSE;
    int n = WideCharToMultiByte(CP_ACP, 0, &w, 1, mb, sizeof mb, NULL, &lost);
    // Only a clean two-byte result is used. A lost character or a one-byte substitute falls back
    // to the code unit, so U+3042 becomes 0x30 0x42, still two bytes.
    if (n == 2 && !lost) {
        c.b[0] = (BYTE)mb[0];
        c.b[1] = (BYTE)mb[1];
    } else {
        c.b[0] = (BYTE)(w >> 8);
        c.b[1] = (BYTE)w;
    }
    c.nb = 2;
    return c;
}

// Class of a character: 0 letter, 1 digit, 2 symbol, 3 double-byte.
int ClassOf(const FieldChar &c)
{
    if (c.nb == 2)
        return 3;
    BYTE b = c.b[0];
    if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'))
        return 0;
    if (b >= '0' && b <= '9')
        return 1;
    return 2;
}

// A filter without bytes has no character, so an allow filter then drops its whole class and a
// deny filter drops nothing.
BOOL FilterHas(const EDITFILTER &f, const FieldChar &c, int cls)
{
    if (!f.pChars)
        return FALSE;
    if (cls == 3) {
        // Stepping by pairs keeps the second byte of one character and the first of the next from
        // matching together; an odd last byte is ignored.
        for (DWORD i = 0; i + 1 < f.cbChars; i += 2)
            if (f.pChars[i] == c.b[0] && f.pChars[i + 1] == c.b[1])
                return TRUE;
        return FALSE;
    }
    return memchr(f.pChars, c.b[0], f.cbChars) != NULL;
}

} // namespace

namespace editcheck {

FieldText MakeText(LPCWSTR p, size_t cchMax)
{
    FieldText t;
    for (size_t i = 0; p && i < cchMax && p[i]; i++)
        t.push_back(MakeChar(p[i]));
    return t;
}

size_t AnsiLength(const FieldText &t)
{
    size_t n = 0;
    for (const FieldChar &c : t)
        n += (size_t)c.nb;
    return n;
}

// The filter index is the number ClassOf answers, so each character is judged by the one filter of
// its class, and a class whose mode is neither allow nor deny passes untouched.
int ApplyEditFilters(const EDITRULE *pRule, FieldText &t)
{
    int removed = 0;
    for (int k = 0; k < 4; k++) {
        const EDITFILTER &f = pRule->filter[k];
        if (f.dwMode != ZPD_FILTER_ALLOW && f.dwMode != ZPD_FILTER_DENY)
            continue;
        for (size_t i = 0; i < t.size();) {
            if (ClassOf(t[i]) != k) {
                i++;
                continue;
            }
            BOOL has = FilterHas(f, t[i], k);
            BOOL drop = f.dwMode == ZPD_FILTER_ALLOW ? !has : has;
            if (drop) {
                // The index stays, because the next character has moved into this place.
                t.erase(t.begin() + (long)i);
                removed++;
            } else {
                i++;
            }
        }
    }
    return removed;
}

// With a rule maximum of 8, a caller limit of 5 gives 5 and a caller limit of 0 gives 8; a maximum
// of 0 sets no bound.
size_t TextLimit(const EDITRULE *pRule, int nLimit)
{
    size_t limit = nLimit > 0 ? (size_t)nLimit : (size_t)kTextCch;
    if (pRule->head.dwMaxLength > 0 && pRule->head.dwMaxLength < limit)
        limit = pRule->head.dwMaxLength;
    return limit;
}

BOOL IsText(const EDITRULE *pRule)
{
    return pRule->head.dwKind == ZPD_EDIT_TEXTW || pRule->head.dwKind == ZPD_EDIT_TEXTA;
}

} // namespace editcheck

const EDITRULE *FindEditRule(int nCtrlId)
{
    return FindEditRuleIn(EditKeys(), nCtrlId);
}

BOOL CheckTextByEditRule(LPCSTR pszKeyword, LPCWSTR pszText, int nMaxLength)
{
    if (!pszKeyword)
        return TRUE;
    const EDITRULE *pRule = NULL;
    BOOL found = FALSE;
    size_t n = PdTextLen(pszKeyword, 64);
    for (const EDITKEYROW *k = EditKeys(); k && k->szKeyword[0]; k++)
        if (PdTextEqualI(k->szKeyword, PdTextLen(k->szKeyword, 64), pszKeyword, n)) {
            pRule = k->pRule;
            found = TRUE;
            break;
        }
    // The typing mode switches the whole check: with ZPD_CHECK_NONE the length limits are not
    // applied either.
    if (!found || !pRule || pRule->typing.dwMode == ZPD_CHECK_NONE)
        return TRUE;
    BOOL text = IsText(pRule);
    size_t limit = text ? TextLimit(pRule, nMaxLength) : (size_t)kTextCch;
    size_t minLength = text ? pRule->head.dwMinLength : 0;
    FieldText t = MakeText(pszText, kTextCch);
    if (!t.empty()) {
        // The filters work on a copy, and a single removal refuses the text: an import is never
        // silently shortened to fit.
        FieldText f = t;
        if (ApplyEditFilters(pRule, f))
            return FALSE;
    }
    // UTF-16 fields count characters and ANSI fields count bytes, so three double-byte characters
    // measure 3 here and 6 below. An empty text fails when the rule has a minimum length.
    if (pRule->head.dwKind == ZPD_EDIT_TEXTW)
        return t.size() <= limit && t.size() >= minLength;
    if (pRule->head.dwKind == ZPD_EDIT_TEXTA) {
        size_t bytes = AnsiLength(t);
        return bytes <= limit && bytes >= minLength;
    }
    return TRUE;
}
