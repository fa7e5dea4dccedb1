/* The window-free half of the edit fields' input rules: the rule of a field
 * by its control or its keyword, the character filters and length limits on
 * a text, and the check of a text that comes from a settings file.  The
 * fields' own checks while typing and on leaving (pageframe/editrule.h) use
 * the same filters and limits. */
#pragma once
#include "pdbase.h"
#include "model/editrules.h"
#include <vector>

/* The rule of the first keyword row of that edit control in the module's
 * model, or null. */
const EDITRULE *FindEditRule(int nCtrlId);

/* The settings import: TRUE when the text suits the field of that keyword
 * (keywords compare whole, letter case ignored; no rule: TRUE). */
BOOL CheckTextByEditRule(LPCSTR pszKeyword, LPCWSTR pszText, int nMaxLength);

namespace editcheck {

/* The longest text a field is read with. */
const int kTextCch = 1024;

/* One character of a field with its ANSI form: a code unit up to 0xFF is
 * one byte, above it two (the code page's double-byte form, else the code
 * unit high byte first).  Filters and byte lengths work on this form, the
 * field always gets its UTF-16 characters back. */
struct FieldChar {
    WCHAR w;
    BYTE b[2];
    int nb;
};
typedef std::vector<FieldChar> FieldText;

/* The first cchMax characters of p (up to its end) in that form. */
FieldText MakeText(LPCWSTR p, size_t cchMax);
/* The text's length in ANSI bytes. */
size_t AnsiLength(const FieldText &t);
/* Removes what the rule's filters refuse; answers the number removed. */
int ApplyEditFilters(const EDITRULE *pRule, FieldText &t);
/* The limit of a text field: the caller's (kTextCch when 0 or less), and no
 * more than the rule's maximum length when it has one. */
size_t TextLimit(const EDITRULE *pRule, int nLimit);
/* TRUE for a rule of a text (UTF-16 or ANSI) rather than a number. */
BOOL IsText(const EDITRULE *pRule);

} // namespace editcheck
