// Description compiler: values of record lines and the checks every writer
// shares (numbers, texts in their fields, attributes).
#include "compiler.h"

namespace zpdc {

// The display value, when the line has one, comes first and shifts the words by one: with a
// display, words[0] is at index 1, without one at index 0. The values are copies, so the result
// doesn't depend on the line afterwards.
std::vector<Value> Vals(const Line &ln)
{
    std::vector<Value> v;
    if (ln.hasDisplay)
        v.push_back(ln.display);
    v.insert(v.end(), ln.words.begin(), ln.words.end());
    return v;
}

long long Number(const Where &at, const Value &v, const std::string &what)
{
    if (v.kind == Value::kList)
        at.Fail(what + ": a number was expected");
    const std::string &t = v.text;
    if (t.empty())
        at.Fail(what + ": a number was expected");
    char *end = nullptr;
    // Base 0 lets the prefix choose the notation: "0x10" gives 16, "010" is octal and gives 8,
    // "10" gives 10.
    long long n = strtoll(t.c_str(), &end, 0);
    // The whole text must be consumed, so "12x" stops at the x and is refused.
    if (*end)
        at.Fail(what + ": '" + t + "' is not a number");
    // The range joins signed and unsigned 32 bits, so both -1 and 0xFFFFFFFF pass. Text too big
    // even for long long is caught here too, because strtoll then returns its largest or smallest
    // value.
    if (n < -2147483648LL || n > 4294967295LL)
        at.Fail(what + ": " + t + " does not fit in 32 bits");
    return n;
}

long long NumAttr(const Line &ln, const char *name, long long def)
{
    const Value *v = ln.Attr(name);
    return v ? Number(ln.at, *v, name) : def;
}

std::vector<long long> Numbers(const Where &at, const Value &v, size_t n, const std::string &what)
{
    if (v.kind != Value::kList || v.items.size() != n)
        at.Fail(what + ": " + std::to_string(n) + " numbers were expected");
    std::vector<long long> r;
    for (auto &i : v.items)
        r.push_back(Number(at, i, what));
    return r;
}

// Both bounds are inclusive: with a range of 0..255, "0xFF" passes and "256" fails. The 32-bit
// check in Number comes first, so a wider range admits nothing more.
long long NumberIn(const Where &at, const Value &v, const std::string &what, Range r)
{
    long long n = Number(at, v, what);
    if (n < r.lo || n > r.hi)
        at.Fail(what + ": " + v.text + " does not fit its field (" + std::to_string(r.lo) + ".." +
                std::to_string(r.hi) + ")");
    return n;
}

// The default is returned without a range check, so a caller may pass one outside r to mark a
// missing attribute.
long long NumAttrIn(const Line &ln, const char *name, long long def, Range r)
{
    const Value *v = ln.Attr(name);
    return v ? NumberIn(ln.at, *v, name, r) : def;
}

std::vector<long long> NumbersIn(const Where &at, const Value &v, size_t n, const std::string &what, Range r)
{
    std::vector<long long> nums = Numbers(at, v, n, what);
    // Indexing up to n relies on Numbers having refused a list of another length.
    for (size_t i = 0; i < n; i++)
        NumberIn(at, v.items[i], what, r);
    return nums;
}

// In strict mode a warning becomes a failure at the same place; otherwise it is collected in
// src.warnings.
void Ctx::Warn(const Where &at, const std::string &why)
{
    if (opt.strict)
        at.Fail(why);
    src.warnings.push_back(at.file + ":" + std::to_string(at.line) + ": warning: " + why);
}

std::string Ctx::Ansi(const Where &at, const std::string &s, size_t maxLen, const std::string &what)
{
    std::string a = ToAnsi(at, s, src.ansiCodePage);
    // The length is taken after conversion, since the code page may need a different number of
    // bytes than the UTF-8 source.
    if (a.size() > maxLen)
        at.Fail(what + " too long for its field (" + std::to_string(a.size()) + " > " + std::to_string(maxLen) +
                " characters)");
    return a;
}

std::u16string Ctx::Text(const Where &at, const std::string &s, size_t maxLen, const std::string &what)
{
    std::u16string w = Utf8ToUtf16(at, s);
    // Counts UTF-16 units, so a character outside the basic plane takes two of maxLen.
    if (w.size() > maxLen)
        at.Fail(what + " too long for its field (" + std::to_string(w.size()) + " > " + std::to_string(maxLen) +
                " characters)");
    return w;
}

// A missing attribute yields an empty text and not an error; a list is refused.
std::string Ctx::StrAttr(const Line &ln, const char *name, size_t maxLen)
{
    const Value *v = ln.Attr(name);
    if (!v)
        return "";
    if (v->kind == Value::kList)
        ln.at.Fail(std::string(name) + ": a text was expected");
    return Ansi(ln.at, v->text, maxLen, name);
}

std::u16string Ctx::TextAttr(const Line &ln, const char *name, size_t maxLen)
{
    const Value *v = ln.Attr(name);
    if (!v)
        return u"";
    if (v->kind == Value::kList)
        ln.at.Fail(std::string(name) + ": a text was expected");
    return Text(ln.at, v->text, maxLen, name);
}

void Ctx::CheckAttrs(const Line &ln, std::initializer_list<const char *> allowed)
{
    for (auto &a : ln.attrs) {
        bool ok = false;
        for (const char *n : allowed)
            if (NameEq(a.first, n))
                ok = true;
        if (!ok)
            ln.at.Fail("unknown attribute '" + a.first + "'");
    }
    // Each attribute is compared with those before it, so the later one of a pair is reported.
    // Unknown names have been refused by then.
    for (size_t i = 0; i < ln.attrs.size(); i++)
        for (size_t j = 0; j < i; j++)
            if (NameEq(ln.attrs[i].first, ln.attrs[j].first))
                ln.at.Fail("attribute '" + ln.attrs[i].first + "' given twice");
}

bool InList(const std::string &k, const char *const *list, size_t n)
{
    for (size_t i = 0; i < n; i++)
        if (NameEq(k, list[i]))
            return true;
    return false;
}

// Names are tried before numbers, and the first match wins. A negative number wraps in the cast:
// -1 becomes 0xFFFFFFFF.
uint32_t CodeOf(const Line &ln, const Value &v, std::initializer_list<std::pair<const char *, uint32_t>> names)
{
    for (auto &p : names)
        if (NameEq(v.text, p.first))
            return p.second;
    return (uint32_t)Number(ln.at, v, ln.key);
}

// Returns nullptr when the key is new, otherwise the line that already holds it; emplace leaves
// that first entry in place. Only the address of ln is kept, so the line must outlive the index
// and not move.
const Line *KeyIndex::Add(const Line &ln)
{
    auto r = lines.emplace(Upper(ln.key), &ln);
    return r.second ? nullptr : r.first->second;
}

const Line *KeyIndex::Find(const std::string &key) const
{
    // Must fold the key with Upper just as Add does, or stored keys would not be found.
    auto it = lines.find(Upper(key));
    return it == lines.end() ? nullptr : it->second;
}

const zpdc::Section *FindSection(const Source &src, const std::string &name)
{
    for (auto &s : src.sections)
        if (NameEq(s.name, name))
            return &s;
    return nullptr;
}

} // namespace zpdc
