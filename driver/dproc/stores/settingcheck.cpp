// The strict check of a settings file from outside: every line is a known
// key of its section with a value that fits its field.
#include "pdbase.h"
#include "stores/settingrows.h"
#include "devmode/fieldindex.h"
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

BOOL Fail(SETTINGCHECK *c, DWORD nLine, const char *fmt, ...)
{
    c->nLine = nLine;
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(c->szMsg, sizeof(c->szMsg), fmt, ap);
    va_end(ap);
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
}

// A line the reader ignores: counted, and named while the text has room.
void Warn(SETTINGCHECK *c, DWORD nLine, const char *fmt, ...)
{
    char one[160];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(one, sizeof(one), fmt, ap);
    va_end(ap);
    // Must come before the count goes up: a count of 0 is what marks this line as the first one
    // ignored.
    if (!c->nWarnings) c->nWarnLine = nLine;
    c->nWarnings++;
    size_t used = strlen(c->szWarn);
    char entry[200];
    // The entry always fits: at most 2 + 5 + 10 + 2 characters stand before the text, which the
    // buffer above limits to 159, so 178 of 199.
    snprintf(entry, sizeof(entry), "%sline %u: %s", used ? "; " : "", (unsigned)nLine, one);
    // An entry goes in whole or not at all, the 1 being its closing NUL. A short entry may still
    // fit after a longer one was left out, so the lines named need not be the first ones in the
    // file.
    if (used + strlen(entry) + 1 <= sizeof(c->szWarn))
        memcpy(c->szWarn + used, entry, strlen(entry) + 1);
    else
        c->nWarnUnnamed++;
}

// Makes a wide text fit for a message: characters outside printable ASCII become '?', and a text
// that reaches max characters is cut there and marked with "...".
std::string Narrow(const WCHAR *w, size_t max = 60)
{
    std::string s;
    for (size_t i = 0; w[i] && i < max; i++) s += (w[i] >= 0x20 && w[i] < 0x7F) ? (char)w[i] : '?';
    if (w[0] && s.size() == max) s += "...";
    return s;
}

// Compares letter for letter, case included, without converting the text. If w is the shorter one,
// its NUL differs from the next letter of a and ends the loop, so nothing past its end is read.
bool Equals(const WCHAR *w, const char *a)
{
    for (; *a; a++, w++)
        if (*w != (WCHAR)(unsigned char)*a) return false;
    return *w == 0;
}

// "pre" + decimal index from 1 (no leading zero) + "post": the index, else 0.
DWORD MatchIndexed(const WCHAR *key, const char *pre, const char *post)
{
    size_t lp = strlen(pre);
    for (size_t i = 0; i < lp; i++)
        if (key[i] != (WCHAR)(unsigned char)pre[i]) return 0;
    const WCHAR *p = key + lp;
    // A missing digit or a leading zero gives 0, as "InterSheet" and "InterSheet01" do. 0 can mean
    // "no match" because indexes start at 1.
    if (*p < '1' || *p > '9') return 0;
    DWORD v = 0;
    for (; *p >= '0' && *p <= '9'; p++) {
        // Tested before the multiplication, so v reaches 1,000,009 at most and cannot wrap round
        // to a small index that looks valid.
        if (v > 100000) return 0;
        v = v * 10 + (DWORD)(*p - '0');
    }
    // The digits are taken greedily and the rest must equal post exactly: with the prefix
    // "InterSheet" and an empty post, "InterSheet12" gives 12 and "InterSheet12a" gives 0.
    return Equals(p, post) ? v : 0;
}

// The decoded text of a string value (as the reader decodes it); null, or
// what makes the value no well-formed text: an opening quote without its
// closing one (what a file cut short inside a value looks like) or a
// backslash that starts no known escape.
const char *DecodeText(const WCHAR *v, std::u16string *out)
{
    size_t n = 0;
    while (v[n]) n++;
    const WCHAR *b = v, *e = v + n;
    // Only an opening quote makes the value a quoted one. A value without it is decoded as it
    // stands, with the same escapes.
    bool quoted = n && *b == '"';
    if (quoted) {
        b++;
        // A value that is one single quote is its own first and last character; without the length
        // test that quote would pass for its own closing one.
        if (n < 2 || e[-1] != '"') return "the text has no closing quote";
        e--;
    }
    out->clear();
    for (const WCHAR *p = b; p < e; p++) {
        WCHAR c = *p;
        if (c == '\\') {
            // The closing quote is already outside the range. A backslash found last in a quoted
            // value therefore escaped that very quote, as in "abc\", and the text was not closed.
            if (p + 1 >= e) return quoted ? "the text has no closing quote" : "the text ends in a lone backslash";
            WCHAR d = *++p;
            if (d == 'n') c = '\n';
            else if (d == 'r') c = '\r';
            else if (d == '"' || d == '\'' || d == '\\') c = d;
            else return "a backslash starts no known escape (\\\\, \\\", \\', \\n or \\r)";
        }
        // The output holds decoded characters, so an escape such as \n counts as one when
        // CheckValue measures the length.
        out->push_back((char16_t)c);
    }
    return nullptr;
}

// Checks a value for a field of the kind and size.
BOOL CheckValue(SETTINGCHECK *c, const SETTINGLINE *l, BYTE kind, DWORD cb, LONG *pInt)
{
    const WCHAR *v = l->pszValue;
    std::string key = Narrow(l->pszKey);
    if (kind == PDFK_TEXTW || kind == PDFK_TEXTA) {
        std::u16string s;
        if (const char *why = DecodeText(v, &s)) return Fail(c, l->nLineNo, "%s: %s", key.c_str(), why);
        DWORD n = (DWORD)s.size();
        // One place is kept for the closing NUL: a UTF-16 field of 64 bytes takes 31 characters,
        // an ANSI field of 41 bytes takes 40.
        DWORD max = kind == PDFK_TEXTW ? cb / 2 - 1 : cb - 1;
        // An ANSI field is measured in bytes of the system code page, where one character may need
        // more than one. An empty text skips this, because WideCharToMultiByte fails for a length
        // of 0, and that would refuse a value that fits.
        if (kind == PDFK_TEXTA && n) {
            int cbA = WideCharToMultiByte(CP_ACP, 0, (const WCHAR *)s.data(), (int)n, nullptr, 0, nullptr, nullptr);
            if (cbA <= 0) return Fail(c, l->nLineNo, "%s: the text cannot be written in the system code page", key.c_str());
            n = (DWORD)cbA;
        }
        if (n > max)
            return Fail(c, l->nLineNo, "%s: the text is longer than the field allows (%u %s at most)", key.c_str(),
                        (unsigned)max, kind == PDFK_TEXTW ? "characters" : "bytes");
        return TRUE;
    }
    const WCHAR *p = v;
    bool neg = false;
    if (*p == '+' || *p == '-') neg = *p++ == '-';
    // At least one digit must follow the optional sign, so an empty value and a lone "-" are
    // refused here.
    if (*p < '0' || *p > '9') return Fail(c, l->nLineNo, "%s: \"%s\" is not a whole number", key.c_str(), Narrow(v).c_str());
    long long x = 0;
    for (; *p >= '0' && *p <= '9'; p++) {
        x = x * 10 + (*p - '0');
        // Holds x at 2^32, which is outside the range of each kind below even after the sign is
        // applied. However many digits follow, x * 10 + 9 still fits in 64 bits, so a long number
        // ends as out of range instead of wrapping to a valid one.
        if (x > 0xFFFFFFFFLL) x = 0x100000000LL;
    }
    if (*p) return Fail(c, l->nLineNo, "%s: \"%s\" is not a whole number", key.c_str(), Narrow(v).c_str());
    if (neg) x = -x;
    long long lo, hi;
    switch (kind) {
    case PDFK_BYTE: lo = 0, hi = 255; break;
    case PDFK_CHAR: lo = -128, hi = 127; break;
    case PDFK_WORD: lo = 0, hi = 65535; break;
    case PDFK_SHORT: lo = -32768, hi = 32767; break;
    // Every kind without a case of its own is held to a signed 32-bit number: 2147483647 passes,
    // 2147483648 does not.
    default: lo = -2147483648LL, hi = 2147483647LL; break;
    }
    if (x < lo || x > hi)
        return Fail(c, l->nLineNo, "%s: %s is out of range (%lld to %lld)", key.c_str(), Narrow(v).c_str(), lo, hi);
    // Written only when the value has passed, so the caller's number stays as it was after a
    // failure.
    if (pInt) *pInt = (LONG)x;
    return TRUE;
}

// A list's count key and entry rows inside a section.
struct ListCheck {
    // Null for a section without a list; the list checks are then skipped.
    const SETTINGLISTDESC *desc;
    // Set together with a valid count. A count above 0 therefore means that this is not null,
    // which the message about a missing entry relies on.
    const SETTINGLINE *countLine = nullptr;
    LONG count = 0;
    // Element i is the first line seen of entry i + 1, or null where the numbering has a gap. It
    // serves to find gaps and to name a line in the messages.
    std::vector<const SETTINGLINE *> firstOfEntry; // per index - 1
};

// What a section may hold.
struct SectRules {
    // Keys of these rows and of rows2 are compared with pszPre alone; pszPost matters only for
    // indexed rows.
    const SETTINGROW *rows = nullptr; // plain keys
    DWORD nRows = 0;
    const SETTINGROW *rows2 = nullptr;
    DWORD nRows2 = 0;
    const SETTINGLISTDESC *list = nullptr;
    const SETTINGROW *fixedIndexed = nullptr; // indexed keys 1..fixedMax without a count
    DWORD nFixed = 0, fixedMax = 0;
    bool oemdev = false;
};

// Chooses the tables that a section's keys are matched against. CheckSection and MergeSettingDoc
// both ask it, so a section added here is checked and merged alike. Only the fields a section
// needs are set, hence r must come in fresh. False means that the name is not known.
bool RulesFor(const WCHAR *name, BOOL bSoft, SectRules *r)
{
    if (Equals(name, "DriverInfo")) {
        // The row counts in this function must agree with the tables: a lower number turns the
        // rows past it into unknown keys, a higher one reads beyond the table's end.
        r->rows = g_DriverInfoRows, r->nRows = 5;
    } else if (Equals(name, "EasySetName")) {
        r->rows = g_EasySetNameRows, r->nRows = 2;
    } else if (Equals(name, "OEMDEV")) {
        r->oemdev = true;
    } else if (MatchIndexed(name, "InterSheet", "") && MatchIndexed(name, "InterSheet", "") <= 10) {
        // Sections 1 to 10, as many as apPerPageList has places. "InterSheet11" is no failure: it
        // falls through to false and is reported as an unknown section.
        r->rows = g_PerPageHeadRows, r->nRows = 1;
        r->rows2 = g_TabPaperRows, r->nRows2 = 9;
        r->list = &g_PerPageListDesc;
    } else if (Equals(name, "Overlay")) {
        // The two kinds of form have different keys, so a text written for one kind must be
        // checked and merged with the same bSoft it was written under.
        r->list = bSoft ? &g_SoftFormListDesc : &g_PrnFormListDesc;
    } else if (Equals(name, "Watermark_Private")) {
        r->list = &g_WmPrivateListDesc;
    } else if (Equals(name, "Watermark_Public")) {
        r->list = &g_WmPublicListDesc;
    } else if (Equals(name, "Watermark_Order")) {
        r->list = &g_WmOrderListDesc;
    } else if (Equals(name, "DeviceOption")) {
        r->list = &g_OptionListDesc;
    } else if (Equals(name, "SourceTraySetting")) {
        r->fixedIndexed = g_SourceTrayRows, r->nFixed = 6, r->fixedMax = DEVOPTION_TRAYS;
    } else if (Equals(name, "AcquistionSetting")) {
        r->rows = g_AcquisitionRows, r->nRows = 3;
    } else if (Equals(name, "InitialSetting")) {
        r->rows = g_InitialSettingRows, r->nRows = 5;
    } else if (Equals(name, "Quorideck")) {
        r->rows = g_QuorideckRows, r->nRows = 1;
    } else if (Equals(name, "CustomPaper")) {
        r->list = &g_CustomPaperListDesc;
    } else {
        return false;
    }
    return true;
}

// The [OEMDEV] row of a key, looked up by name (a file may hold many
// lines the record does not know).
const OEMDEVKEY *FindOemKey(const WCHAR *key)
{
    // Built on the first call and kept. The map points into the rows of GetOEMDevKeyTable, so that
    // table must stay in place for as long as the process uses the index. If two rows had the same
    // name, emplace would keep the first.
    static const std::unordered_map<std::u16string, const OEMDEVKEY *> index = [] {
        std::unordered_map<std::u16string, const OEMDEVKEY *> m;
        DWORD n = 0;
        const OEMDEVKEY *rows = GetOEMDevKeyTable(&n);
        for (DWORD i = 0; i < n; i++)
            m.emplace(std::u16string(rows[i].szKey, rows[i].szKey + strlen(rows[i].szKey)), &rows[i]);
        return m;
    }();
    auto it = index.find(std::u16string((const char16_t *)key));
    return it == index.end() ? nullptr : it->second;
}

// Works in two steps. Each line is first matched against the section's tables, the first match
// deciding, and its value is checked. The list is then judged as a whole, because the count key
// may stand after the entries it counts.
BOOL CheckSection(const SETTINGSECT *s, BOOL bSoft, SETTINGCHECK *c)
{
    SectRules r;
    std::string name = Narrow(s->pszName);
    if (!RulesFor(s->pszName, bSoft, &r)) {
        // None of the section's lines is looked at, so even ill-formed ones in it do not fail the
        // file.
        Warn(c, s->nLineNo, "unknown section [%s] ignored", name.c_str());
        return TRUE;
    }
    ListCheck lc;
    lc.desc = r.list;
    // The views point at the keys inside the document and copy nothing, so the document must stay
    // unchanged while the section is checked.
    std::unordered_set<std::u16string_view> seen; // keys of the section so far
    for (const SETTINGLINE *l = s->pFirstLine; l; l = l->pNextLine) {
        if (l->nKind == SETTINGLINE_COMMENT) continue;
        // A line without a key passes only when it is blank, that is, holds nothing but spaces and
        // tabs.
        if (l->nKind == SETTINGLINE_NOKEY) {
            const WCHAR *t = l->pszText;
            while (*t == ' ' || *t == '\t') t++;
            if (*t) return Fail(c, l->nLineNo, "[%s]: a line without a key", name.c_str());
            continue;
        }
        // The raw line must not have been cut when it was read.
        const WCHAR *eq = l->pszText;
        while (*eq && *eq != '=') eq++;
        if (!*eq) return Fail(c, l->nLineNo, "[%s]: \"%s\" is not a key=value line", name.c_str(), Narrow(l->pszText).c_str());
        size_t cchVal = 0;
        while (eq[1 + cchVal]) cchVal++;
        // Measured on the raw line, since the length of a key or value that was already cut would
        // tell nothing. The limit holds for each side of the first '=' separately.
        if (cchVal > SETTINGDOC_MAX_FIELD || (size_t)(eq - l->pszText) > SETTINGDOC_MAX_FIELD)
            return Fail(c, l->nLineNo, "[%s]: the line is longer than %u characters a side", name.c_str(),
                        (unsigned)SETTINGDOC_MAX_FIELD);
        // The check comes before the value is looked at: a repeated key with a bad value is a
        // warning, because its value is not read.
        if (!seen.insert(std::u16string_view((const char16_t *)l->pszKey)).second) {
            Warn(c, l->nLineNo, "[%s]: %s is given twice: the first is read, this one ignored", name.c_str(),
                 Narrow(l->pszKey).c_str());
            continue;
        }
        std::string key = Narrow(l->pszKey);
        if (r.oemdev) {
            const OEMDEVKEY *k = FindOemKey(l->pszKey);
            if (!k) {
                Warn(c, l->nLineNo, "[OEMDEV]: unknown key %s ignored", key.c_str());
                continue;
            }
            if (!CheckValue(c, l, k->byKind, k->cbSize, nullptr)) return FALSE;
            continue;
        }
        bool found = false;
        for (DWORD i = 0; i < r.nRows && !found; i++)
            if (Equals(l->pszKey, r.rows[i].pszPre)) {
                found = true;
                if (!CheckValue(c, l, r.rows[i].byKind, r.rows[i].cbSize, nullptr)) return FALSE;
            }
        for (DWORD i = 0; i < r.nRows2 && !found; i++)
            if (Equals(l->pszKey, r.rows2[i].pszPre)) {
                found = true;
                if (!CheckValue(c, l, r.rows2[i].byKind, r.rows2[i].cbSize, nullptr)) return FALSE;
            }
        for (DWORD i = 0; i < r.nFixed && !found; i++) {
            DWORD idx = MatchIndexed(l->pszKey, r.fixedIndexed[i].pszPre, r.fixedIndexed[i].pszPost);
            if (!idx) continue;
            // An index past the last tray is a failure, not an unknown key: the name is a known
            // one, but there is no place to store the value.
            if (idx > r.fixedMax) return Fail(c, l->nLineNo, "[%s]: %s: there are %u at most", name.c_str(), key.c_str(), (unsigned)r.fixedMax);
            found = true;
            if (!CheckValue(c, l, r.fixedIndexed[i].byKind, r.fixedIndexed[i].cbSize, nullptr)) return FALSE;
        }
        if (!found && lc.desc && Equals(l->pszKey, lc.desc->pszCountKey)) {
            found = true;
            if (!CheckValue(c, l, PDFK_LONG, 4, &lc.count)) return FALSE;
            // Negative counts are caught first because the next test compares as DWORD, where -1
            // would be reported as more entries than the list holds.
            if (lc.count < 0)
                return Fail(c, l->nLineNo, "[%s]: %s %ld is no number of entries (0 to %u)", name.c_str(),
                            key.c_str(), (long)lc.count, (unsigned)lc.desc->nMax);
            if ((DWORD)lc.count > lc.desc->nMax)
                return Fail(c, l->nLineNo, "[%s]: %s %ld is more than the %u entries the list can hold", name.c_str(),
                            key.c_str(), (long)lc.count, (unsigned)lc.desc->nMax);
            lc.countLine = l;
        }
        for (DWORD i = 0; lc.desc && i < lc.desc->nRows && !found; i++) {
            DWORD idx = MatchIndexed(l->pszKey, lc.desc->pRows[i].pszPre, lc.desc->pRows[i].pszPost);
            if (!idx) continue;
            found = true;
            // Must stand before the resize below: the index comes from the file, and this test
            // keeps the vector to nMax elements.
            if (idx > lc.desc->nMax)
                return Fail(c, l->nLineNo, "[%s]: %s: the list holds %u entries at most", name.c_str(), key.c_str(),
                            (unsigned)lc.desc->nMax);
            if (!CheckValue(c, l, lc.desc->pRows[i].byKind, lc.desc->pRows[i].cbSize, nullptr)) return FALSE;
            if (lc.firstOfEntry.size() < idx) lc.firstOfEntry.resize(idx, nullptr);
            if (!lc.firstOfEntry[idx - 1]) lc.firstOfEntry[idx - 1] = l;
        }
        if (!found) Warn(c, l->nLineNo, "[%s]: unknown key %s ignored", name.c_str(), key.c_str());
    }
    if (lc.desc) {
        // Looks for entries past the count: with a count of 2, a key of entry 3 is the fault. A
        // section with entries but no count key fails here too, as its count is still 0.
        for (size_t i = 0; i < lc.firstOfEntry.size(); i++)
            if (lc.firstOfEntry[i] && (LONG)(i + 1) > lc.count)
                return Fail(c, lc.firstOfEntry[i]->nLineNo, "[%s]: %s is beyond the count %s=%ld", name.c_str(),
                            Narrow(lc.firstOfEntry[i]->pszKey).c_str(), lc.desc->pszCountKey, (long)lc.count);
        // Looks for gaps: with a count of 3 and keys for entries 1 and 3 only, entry 2 is missing.
        // There is no line of its own to point at, so the count's line is named.
        for (LONG i = 0; i < lc.count; i++)
            if ((size_t)i >= lc.firstOfEntry.size() || !lc.firstOfEntry[(size_t)i])
                return Fail(c, lc.countLine->nLineNo, "[%s]: %s says %ld entries but entry %ld has no keys",
                            name.c_str(), lc.desc->pszCountKey, (long)lc.count, (long)(i + 1));
        // An entry is taken whole: a key it lacks has no stored value to
        // keep (a file cut inside its last entry looks so).
        for (LONG i = 0; i < lc.count; i++)
            for (DWORD r = 0; r < lc.desc->nRows; r++) {
                // Both tests are needed, since a row of another list may lie at the same offset.
                // In this loop r is a row number and hides the section's rules of the same name.
                if (lc.desc->pRows[r].dwOffset == offsetof(FORMENTRY, Prn.nFormNumber) && lc.desc == &g_PrnFormListDesc)
                    continue; // older files carry the form number in the name's key
                char key[128];
                // Builds the key from row and index, the reverse of MatchIndexed, and looks it up
                // in the section. The loop before has shown that each counted entry has a line, so
                // firstOfEntry is not null in the message below.
                FormatSettingKey(&lc.desc->pRows[r], (DWORD)(i + 1), key, sizeof key);
                WCHAR wkey[128];
                SettingKeyW(key, wkey, 128);
                if (!FindSettingLine(s, wkey))
                    return Fail(c, lc.firstOfEntry[(size_t)i]->nLineNo,
                                "[%s]: entry %ld has no %s (a file cut short?): an entry is read whole",
                                name.c_str(), (long)(i + 1), key);
            }
    }
    return TRUE;
}

// Whether a key of the section belongs to its list (the count or an entry
// row), by the rules of the section.
bool IsListKey(const SectRules &r, const WCHAR *key)
{
    if (!r.list) return false;
    if (Equals(key, r.list->pszCountKey)) return true;
    // The index itself is not compared with the list's capacity: a key with a row's form belongs
    // to the list whatever its number.
    for (DWORD i = 0; i < r.list->nRows; i++)
        if (MatchIndexed(key, r.list->pRows[i].pszPre, r.list->pRows[i].pszPost)) return true;
    return false;
}

// The key lines of a section, each key once (the first is read).
template <class F> void EachKey(const SETTINGSECT *s, F f)
{
    // A null section simply gives no lines; MergeSettingDoc relies on this for a section the file
    // does not have.
    std::unordered_set<std::u16string_view> seen;
    for (const SETTINGLINE *l = s ? s->pFirstLine : nullptr; l; l = l->pNextLine)
        if (l->nKind == SETTINGLINE_KEY && l->pszKey && seen.insert(std::u16string_view((const char16_t *)l->pszKey)).second)
            f(l);
}

// Whether choosing a favourite that an import brought (no restore item
// ticked) sets the [OEMDEV] key, by the field's row.
bool FavouriteSetsKey(const WCHAR *key)
{
    static const BYTE kNoRestore[RESTORE_FLAGS] = {};
    const std::string name = Narrow(key);
    PDFIELDLEAF leaf;
    // A name the record does not know gives false, and leaf is read only after it was found. The
    // FALSE asks the row's rule for a favourite's text, not a full one.
    return PdFindOemField(name.c_str(), &leaf) && leaf.rule.Read(FALSE, kNoRestore);
}

} // namespace

// A null document, a missing name and an empty one all give FALSE, as does "DD-SETTING"; a name
// such as "Draft" gives TRUE. pszName is filled in each of these cases, so it may hold the
// export's name or be empty.
BOOL IsFavouriteSettingDoc(const SETTINGDOC *pDoc, WCHAR pszName[32])
{
    WCHAR name[32] = {};
    if (!pDoc || !GetDocString(pDoc, WSTR("EasySetName"), WSTR("name"), name, 32)) name[0] = 0;
    if (pszName) memcpy(pszName, name, sizeof name);
    return name[0] && !Equals(name, SETTING_EXPORT_NAME);
}

// Goes through the base's sections first, in their order, then adds the sections only the file
// has. Both inputs stay as they are, and the caller owns the result and frees it with
// FreeSettingDoc. Values are copied without being checked here; that is the work of
// CheckSettingSections.
SETTINGDOC *MergeSettingDoc(const SETTINGDOC *pBase, const SETTINGDOC *pFile, BOOL bSoftOverlay, BOOL bFavourite)
{
    if (!pBase || !pFile) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    SETTINGDOC *out = CreateSettingDoc();
    if (!out) return nullptr;
    bool ok = true;
    auto put = [&](const WCHAR *sect, const SETTINGLINE *l) {
        // After the first failure nothing more is written, so the last error remains that of the
        // call that failed.
        ok = ok && PutDocValue(out, sect, l->pszKey, l->pszValue);
    };
    // Shared by both loops: it drops a second section of the same name and keeps the later loop
    // from writing a section that was already merged.
    std::unordered_set<std::u16string_view> done; // sections written
    for (const SETTINGSECT *b = pBase->pFirstSect; b && ok; b = b->pNextSect) {
        SectRules r;
        if (!b->pszName[0] || !RulesFor(b->pszName, bSoftOverlay, &r)) continue;
        if (!done.insert(std::u16string_view((const char16_t *)b->pszName)).second) continue;
        const SETTINGSECT *f = FindSettingSect(pFile, b->pszName);
        // The file's own identity: its header is its own, never the base's.
        if (Equals(b->pszName, "DriverInfo") || Equals(b->pszName, "EasySetName")) {
            // The base's lines are not used even when the file lacks this section; the result then
            // has none from here.
            EachKey(f, [&](const SETTINGLINE *l) { put(b->pszName, l); });
            continue;
        }
        // A favourite's text gives the record's keys a favourite sets, and
        // nothing of another section.
        const bool record = Equals(b->pszName, "OEMDEV");
        // With f null the code below finds nothing to take from the file, and the base's section
        // is copied unchanged.
        if (bFavourite && !record) f = nullptr;
        auto taken = [&](const WCHAR *key) { return !bFavourite || !record || FavouriteSetsKey(key); };
        // A list the file gives (by its count) replaces the base's whole.
        WCHAR countKey[64] = {};
        if (r.list) SettingKeyW(r.list->pszCountKey, countKey, 64);
        // The count key decides. If the base has 5 entries and the file gives a count of 2, all 5
        // are dropped and the file's 2 written. Merging key by key would leave entries 3 to 5
        // beyond the count, which CheckSection refuses.
        const bool listFromFile = r.list && f && FindSettingLine(f, countKey) != nullptr;
        EachKey(b, [&](const SETTINGLINE *l) {
            if (listFromFile && IsListKey(r, l->pszKey)) return;
            // A key that is not taken counts as absent from the file, so the base's line is
            // written.
            const SETTINGLINE *mine = f && taken(l->pszKey) ? FindSettingLine(f, l->pszKey) : nullptr;
            put(b->pszName, mine ? mine : l);
        });
        if (listFromFile)
            EachKey(f, [&](const SETTINGLINE *l) {
                if (IsListKey(r, l->pszKey)) put(b->pszName, l);
            });
        else if (f)
            // Keys of the file the base does not hold (a list's or a row's).
            EachKey(f, [&](const SETTINGLINE *l) {
                // Looked up anew for each key, because the section may not exist in the output
                // until its first key is put. Keys the pass over the base has already written are
                // found here and skipped.
                const SETTINGSECT *o = FindSettingSect(out, b->pszName);
                if ((!o || !FindSettingLine(o, l->pszKey)) && taken(l->pszKey)) put(b->pszName, l);
            });
    }
    // Sections the file gives and the base does not (none of a favourite's
    // is read).
    for (const SETTINGSECT *f = pFile->pFirstSect; f && ok && !bFavourite; f = f->pNextSect) {
        SectRules r;
        if (!f->pszName[0] || !RulesFor(f->pszName, bSoftOverlay, &r)) continue;
        if (!done.insert(std::u16string_view((const char16_t *)f->pszName)).second) continue;
        EachKey(f, [&](const SETTINGLINE *l) { put(f->pszName, l); });
    }
    if (!ok) {
        // Kept aside because freeing the document may change the last error.
        DWORD err = GetLastError();
        FreeSettingDoc(out);
        SetLastError(err);
        return nullptr;
    }
    return out;
}

// Stops at the first fault, while warnings add up along the way. TRUE can therefore come with
// nWarnings above 0, and after a failure the warnings cover only the lines before the fault.
BOOL CheckSettingSections(const SETTINGDOC *pDoc, BOOL bSoftOverlay, SETTINGCHECK *c)
{
    SETTINGCHECK dummy;
    if (!c) c = &dummy;
    memset(c, 0, sizeof(*c));
    if (!pDoc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    bool bRecord = false;
    std::unordered_set<std::u16string_view> sections; // names so far
    for (const SETTINGSECT *s = pDoc->pFirstSect; s; s = s->pNextSect) {
        // The section without a name holds what stands before the first header; only blank lines
        // and comments may be there.
        if (!s->pszName[0]) {
            for (const SETTINGLINE *l = s->pFirstLine; l; l = l->pNextLine) {
                const WCHAR *t = l->pszText;
                while (*t == ' ' || *t == '\t') t++;
                if (l->nKind != SETTINGLINE_COMMENT && *t)
                    return Fail(c, l->nLineNo, "a line before the first [section]");
            }
            continue;
        }
        if (!sections.insert(std::u16string_view((const char16_t *)s->pszName)).second) {
            Warn(c, s->nLineNo, "section [%s] is given twice: the first is read, this one ignored",
                 Narrow(s->pszName).c_str());
            continue;
        }
        if (!CheckSection(s, bSoftOverlay, c)) return FALSE;
        bRecord = bRecord || Equals(s->pszName, "OEMDEV");
    }
    // Without the record's own section every setting would read as 0.
    if (!bRecord) return Fail(c, 0, "the file has no [OEMDEV] section: it holds no printing settings");
    return TRUE;
}

namespace {
// A settings file is at most this long.
const DWORD kMaxSettingBytes = 64u << 20;
} // namespace

BOOL LoadSettingDocChecked(const WCHAR *pszPath, SETTINGDOC **ppDoc, SETTINGCHECK *c)
{
    SETTINGCHECK dummy;
    if (!c) c = &dummy;
    memset(c, 0, sizeof(*c));
    *ppDoc = nullptr;
    // Read once; an over-size file is refused before any of it is read.
    DWORD cb = 0;
    BYTE *p = ReadSettingFileBytes(pszPath, kMaxSettingBytes, &cb);
    if (!p) {
        const DWORD err = GetLastError();
        // This case goes through Fail and ends as ERROR_INVALID_DATA; the others below keep the
        // error of the read.
        if (err == ERROR_FILE_TOO_LARGE) return Fail(c, 0, "the file is larger than 64 MiB");
        if (err == ERROR_DIRECTORY)
            snprintf(c->szMsg, sizeof(c->szMsg), "the name is a folder, not a settings file");
        else if (err == ERROR_NOT_ENOUGH_MEMORY)
            snprintf(c->szMsg, sizeof(c->szMsg), "not enough memory to read the file");
        else
            snprintf(c->szMsg, sizeof(c->szMsg), "the file cannot be opened (error %u)", (unsigned)err);
        SetLastError(err);
        return FALSE;
    }
    BOOL ok = LoadSettingBytesChecked(p, cb, ppDoc, c);
    // Taken before LocalFree, which may change it, so the caller sees the error of the check.
    const DWORD err = GetLastError();
    LocalFree(p);
    SetLastError(err);
    return ok;
}

BOOL LoadSettingBytesChecked(const BYTE *pBytes, DWORD cbBytes, SETTINGDOC **ppDoc, SETTINGCHECK *c)
{
    SETTINGCHECK dummy;
    if (!c) c = &dummy;
    memset(c, 0, sizeof(*c));
    *ppDoc = nullptr;
    // Tested here too for callers that bring their own bytes. It also keeps the length, at most
    // 67,108,864, within the int that the conversion below takes.
    if (cbBytes > kMaxSettingBytes) return Fail(c, 0, "the file is larger than 64 MiB");
    // A null pointer gives an empty view whatever cbBytes says, and is then reported as a file
    // without settings.
    const std::basic_string_view<unsigned char> bytes(pBytes, pBytes ? cbBytes : 0);
    DWORD err = 0;
    // Well-formed UTF-8 (no overlong forms, surrogates or NUL), line by line.
    const size_t bom = (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) ? 3 : 0;
    size_t i = bom;
    DWORD line = 1;
    if (i == bytes.size()) return Fail(c, 0, "the file holds no settings");
    while (i < bytes.size()) {
        unsigned char b = bytes[i];
        // Comes before the line count goes up, so the message names the line that this LF ends.
        if (b == '\n' && (i == 0 || bytes[i - 1] != '\r'))
            return Fail(c, line, "the line ends with LF alone: lines of a settings file end with CR LF");
        if (b == '\n') line++;
        if (b == 0) return Fail(c, line, "a NUL character in the text");
        if (b < 0x80) {
            i++;
            continue;
        }
        // The bytes 0x80 to 0xC1 give 0: they are continuation bytes, or leads that could only
        // start an overlong two-byte form. The test below refuses those above 0xF4, which would
        // lie past U+10FFFF.
        size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
        if (!len || b > 0xF4) return Fail(c, line, "the text is not UTF-8 (byte 0x%02X)", b);
        if (i + len > bytes.size()) return Fail(c, line, "the text ends inside a UTF-8 character");
        // Keeps the payload bits of the lead byte: 5, 4 or 3 of them for a length of 2, 3 or 4. E2
        // 82 AC gives 0x2, then 0x82, then 0x20AC.
        unsigned cp = b & (0xFF >> (len + 1));
        for (size_t k = 1; k < len; k++) {
            if ((bytes[i + k] & 0xC0) != 0x80) return Fail(c, line, "a broken UTF-8 character");
            cp = (cp << 6) | (bytes[i + k] & 0x3F);
        }
        // Refuses what is well formed byte by byte but not allowed: E0 80 AF is an overlong 0x2F,
        // and ED A0 80 is the surrogate 0xD800.
        if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
            return Fail(c, line, "a malformed UTF-8 character");
        i += len;
    }
    // Every line of a settings file ends with CR LF, the last one too: a
    // file that ends inside a line was cut short.
    if (bytes.size() < bom + 2 || bytes[bytes.size() - 2] != '\r' || bytes.back() != '\n')
        return Fail(c, line, "the file ends inside this line (each line of a settings file ends with CR LF): "
                             "it looks cut short");
    // The bytes already read become the document: the text is converted
    // once, as a whole.
    const char *text = (const char *)bytes.data() + bom;
    const int cb = (int)(bytes.size() - bom);
    int cch = MultiByteToWideChar(CP_UTF8, 0, text, cb, nullptr, 0);
    std::vector<WCHAR> w;
    SETTINGDOC *doc = nullptr;
    try {
        w.resize(cch > 0 ? (size_t)cch : 0);
    } catch (...) {
        // A failed allocation must not leave as an exception; a length of 0 skips the conversion,
        // and the missing document is reported below.
        cch = 0;
    }
    if (cch > 0 && MultiByteToWideChar(CP_UTF8, 0, text, cb, w.data(), cch) == cch)
        doc = ParseSettingDoc(w.data(), (DWORD)cch);
    if (!doc) {
        err = GetLastError();
        snprintf(c->szMsg, sizeof(c->szMsg), "the file cannot be read as settings (error %u)", (unsigned)err);
        SetLastError(err);
        return FALSE;
    }
    *ppDoc = doc;
    return TRUE;
}

BOOL LoadSettingTextChecked(const WCHAR *pText, DWORD cch, SETTINGDOC **ppDoc, SETTINGCHECK *c)
{
    SETTINGCHECK dummy;
    if (!c) c = &dummy;
    memset(c, 0, sizeof(*c));
    *ppDoc = nullptr;
    if (!pText && cch) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return Fail(c, 0, "the text cannot be read as settings");
    }
    // The same rules as a file's, on the characters: whole lines ended by
    // CR LF, no NUL, every surrogate with its pair.
    DWORD line = 1;
    if (!cch) return Fail(c, 0, "the text holds no settings");
    for (DWORD i = 0; i < cch; i++) {
        const WCHAR w = pText[i];
        if (w == '\n' && (i == 0 || pText[i - 1] != '\r'))
            return Fail(c, line, "the line ends with LF alone: lines of a settings file end with CR LF");
        if (w == '\n') line++;
        if (w == 0) return Fail(c, line, "a NUL character in the text");
        if (w >= 0xD800 && w <= 0xDBFF) {
            // The test for the end comes first, so a high half that is the last character is
            // refused without reading past the text.
            if (i + 1 >= cch || pText[i + 1] < 0xDC00 || pText[i + 1] > 0xDFFF)
                return Fail(c, line, "a malformed character (half of a surrogate pair)");
            // Steps over the low half, which the next round would otherwise refuse as one without
            // its pair.
            i++;
        } else if (w >= 0xDC00 && w <= 0xDFFF) {
            return Fail(c, line, "a malformed character (half of a surrogate pair)");
        }
    }
    if (cch < 2 || pText[cch - 2] != '\r' || pText[cch - 1] != '\n')
        return Fail(c, line, "the text ends inside this line (each line of a settings file ends with CR LF): "
                             "it looks cut short");
    SETTINGDOC *doc = ParseSettingDoc(pText, cch);
    if (!doc) {
        DWORD err = GetLastError();
        snprintf(c->szMsg, sizeof(c->szMsg), "the text cannot be read as settings (error %u)", (unsigned)err);
        SetLastError(err);
        return FALSE;
    }
    *ppDoc = doc;
    return TRUE;
}
