// Description compiler: reading the readable source.
#include "source.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace zpdc {

// Searches in source order and ignores case, so of two attributes with the same name the earlier
// one is returned. The pointer leads into attrs and is valid only until that vector changes; null
// means that the attribute was not written.
const Value *Line::Attr(const std::string &name) const
{
    for (auto &a : attrs)
        if (NameEq(a.first, name))
            return &a.second;
    return nullptr;
}

// Folds only the ASCII letters, by hand, so the result does not depend on the locale. Bytes from
// 0x80 up must be identical.
bool NameEq(const std::string &a, const std::string &b)
{
    // Equal lengths are also what allows the loop to index b with the positions of a.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); i++) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x -= 32;
        if (y >= 'a' && y <= 'z')
            y -= 32;
        if (x != y)
            return false;
    }
    return true;
}

// Same ASCII folding as NameEq; UTF-8 bytes beyond ASCII pass through unchanged.
std::string Upper(const std::string &s)
{
    std::string r = s;
    for (auto &c : r)
        if (c >= 'a' && c <= 'z')
            c -= 32;
    return r;
}

// Returns -1 for anything that is not a digit, so callers must test the sign before they use the
// value.
static int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The size of the code point selects one to four bytes. For example 0x20AC falls in the third
// range and becomes E2 82 AC. Surrogate values are not singled out; they take the three-byte
// branch like their neighbours.
static void PutUtf8(std::string &out, uint32_t cp)
{
    if (cp < 0x80) {
        out += (char)cp;
    } else if (cp < 0x800) {
        out += (char)(0xC0 | (cp >> 6));
        out += (char)(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += (char)(0xE0 | (cp >> 12));
        out += (char)(0x80 | ((cp >> 6) & 0x3F));
        out += (char)(0x80 | (cp & 0x3F));
    } else {
        out += (char)(0xF0 | (cp >> 18));
        out += (char)(0x80 | ((cp >> 12) & 0x3F));
        out += (char)(0x80 | ((cp >> 6) & 0x3F));
        out += (char)(0x80 | (cp & 0x3F));
    }
}

// Expects the text between the quotes, with its escapes still in place. An unknown or incomplete
// escape ends the parse with a SourceError at the given place.
std::string DecodeQuoted(const Where &at, const std::string &body, bool keepNewline)
{
    std::string out;
    for (size_t i = 0; i < body.size(); i++) {
        char c = body[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        // Must come before the increment below, which would otherwise step past the last
        // character.
        if (i + 1 >= body.size())
            at.Fail("bad escape at the end of a string");
        char e = body[++i];
        switch (e) {
        case 'n':
            // With keepNewline the escape stays as the two characters backslash and n. LineText
            // asks for this in record values, but not in keys or directives, where a real line
            // feed is stored.
            if (keepNewline)
                out += "\\n";
            else
                out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case '"':
            out += '"';
            break;
        case '\\':
            out += '\\';
            break;
        case 'x': {
            if (i + 2 >= body.size() || HexDigit(body[i + 1]) < 0 || HexDigit(body[i + 2]) < 0)
                at.Fail("bad escape: \\x needs two hex digits");
            out += (char)(HexDigit(body[i + 1]) * 16 + HexDigit(body[i + 2]));
            i += 2;
            break;
        }
        case 'u': {
            if (i + 4 >= body.size())
                at.Fail("bad escape: \\u needs four hex digits");
            uint32_t cp = 0;
            for (int k = 1; k <= 4; k++) {
                int h = HexDigit(body[i + k]);
                if (h < 0)
                    at.Fail("bad escape: \\u needs four hex digits");
                cp = cp * 16 + (uint32_t)h;
            }
            PutUtf8(out, cp);
            i += 4;
            break;
        }
        default:
            at.Fail(std::string("bad escape \\") + e);
        }
    }
    return out;
}

std::u16string Utf8ToUtf16(const Where &at, const std::string &s)
{
    std::u16string out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = (unsigned char)s[i];
        uint32_t cp;
        int n;
        // The lead byte gives both the length of the sequence and the first bits of the code
        // point. A byte that fits no pattern, such as a stray continuation byte, is refused; Fail
        // does not return, so cp and n are set from here on.
        if (c < 0x80) {
            cp = c;
            n = 1;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            n = 2;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            n = 3;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            n = 4;
        } else {
            at.Fail("text is not UTF-8");
        }
        // Checked before the continuation bytes are read, so a sequence cut off at the end of the
        // text is refused and not read beyond it.
        if (i + n > s.size())
            at.Fail("text is not UTF-8");
        for (int k = 1; k < n; k++) {
            unsigned char d = (unsigned char)s[i + k];
            if ((d & 0xC0) != 0x80)
                at.Fail("text is not UTF-8");
            cp = (cp << 6) | (d & 0x3F);
        }
        i += n;
        if (cp >= 0x10000) {
            // Splits the code point into a surrogate pair. U+1F600 leaves 0xF600, whose upper bits
            // 0x3D give 0xD83D and whose lower ten bits 0x200 give 0xDE00.
            cp -= 0x10000;
            out += (char16_t)(0xD800 + (cp >> 10));
            out += (char16_t)(0xDC00 + (cp & 0x3FF));
        } else {
            out += (char16_t)cp;
        }
    }
    return out;
}

std::string Utf16ToUtf8(const std::u16string &s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); i++) {
        uint32_t cp = s[i];
        // Joins a high surrogate only with a low one directly behind it; the extra increment then
        // skips that second unit. A surrogate without its partner is passed on as it is and comes
        // out as three bytes.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            i++;
        }
        PutUtf8(out, cp);
    }
    return out;
}

// Code page 1252: Latin-1 plus the 0x80-0x9F block.
static const uint16_t k1252[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                   0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Goes through UTF-16 so that each character can be compared as a number. A character without a
// place in the code page stops the compile; nothing is replaced by a substitute.
std::string ToAnsi(const Where &at, const std::string &utf8, int codePage)
{
    std::u16string w = Utf8ToUtf16(at, utf8);
    std::string out;
    for (char16_t c : w) {
        if (c < 0x80) {
            out += (char)c;
            continue;
        }
        // Beyond ASCII only page 1252 is handled, so with another page the first such character
        // fails.
        if (codePage == 1252) {
            if (c >= 0xA0 && c <= 0xFF) {
                out += (char)c;
                continue;
            }
            bool found = false;
            // A zero in the table marks a position without a character and is skipped. The index
            // is the distance from 0x80: U+20AC at index 0 becomes 0x80, and U+2122 at index 25
            // becomes 0x99.
            for (int k = 0; k < 32; k++)
                if (k1252[k] && k1252[k] == c) {
                    out += (char)(0x80 + k);
                    found = true;
                    break;
                }
            if (found)
                continue;
        }
        at.Fail("text cannot be written in code page " + std::to_string(codePage));
    }
    return out;
}

namespace {

// The section and command group that lines go to are kept by their place,
// not by address: an included file may add sections or groups, which moves
// the records that hold them.
struct Reader {
    // Not owned. It has to be set before File is called and must outlive the reader.
    Source *src;
    size_t cur = kNone;
    // Index into the groups of the current section, so it has a meaning only together with cur. A
    // new section header resets it.
    size_t group = kNone;
    int depth = 0;
    static const size_t kNone = (size_t)-1;

    // Fetch the pointer anew after anything that can add a section, because growth of the vector
    // moves the records.
    Section *Cur() { return cur == kNone ? nullptr : &src->sections[cur]; }
    Group *CurGroup() { return group == kNone ? nullptr : &Cur()->groups[group]; }

    void File(const std::string &path);
    void LineText(const Where &at, const std::string &text, const std::string &dir);
};

// A colon and a star count as word characters. That is why the prefix "ansi:" arrives as one word,
// and why the default mark has to be removed before a key is read.
bool IsWordChar(char c)
{
    return !(c == ' ' || c == '\t' || c == '=' || c == '(' || c == ')' || c == ',' || c == '"' || c == ';' ||
             c == '\r' || c == '\n');
}

// Cuts a comment (';' outside quotes) and trailing blanks.
std::string StripComment(const std::string &s)
{
    bool q = false;
    size_t end = s.size();
    for (size_t i = 0; i < s.size(); i++) {
        char c = s[i];
        // Inside quotes a backslash protects the next character, so an escaped quote does not end
        // the string. In "a\";b" the semicolon is still part of the text.
        if (q && c == '\\') {
            i++;
            continue;
        }
        if (c == '"')
            q = !q;
        else if (c == ';' && !q) {
            end = i;
            break;
        }
    }
    std::string r = s.substr(0, end);
    // The carriage return is cut too, which lets files with CR LF line ends be read in binary
    // mode.
    while (!r.empty() && (r.back() == ' ' || r.back() == '\t' || r.back() == '\r'))
        r.pop_back();
    return r;
}

// Cursor over one line. It keeps references to the text and the place, so both must outlive it.
// LineText moves the cursor itself to step over '=' and '*'.
struct Lexer {
    const Where &at;
    const std::string &s;
    size_t i = 0;
    Lexer(const Where &a, const std::string &t, size_t from) : at(a), s(t), i(from) {}
    void Blank()
    {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
            i++;
    }
    bool End()
    {
        Blank();
        return i >= s.size();
    }
    char Peek()
    {
        Blank();
        // Skips blanks but leaves the character unread; 0 stands for the end of the line.
        return i < s.size() ? s[i] : 0;
    }
    // A quoted string: returns the body as written (without quotes).
    std::string QuotedBody()
    {
        // The cursor must stand on the opening quote, and it ends behind the closing one. The body
        // still holds its escapes.
        size_t start = ++i;
        while (i < s.size() && s[i] != '"') {
            if (s[i] == '\\')
                i++;
            i++;
        }
        if (i >= s.size())
            at.Fail("missing closing quote");
        std::string body = s.substr(start, i - start);
        i++;
        return body;
    }
    std::string Word()
    {
        Blank();
        size_t start = i;
        while (i < s.size() && IsWordChar(s[i]))
            i++;
        // An empty word is refused. This also guarantees that the loops built on Word move forward
        // when they meet a stray character such as ')'.
        if (i == start)
            at.Fail(std::string("unexpected '") + (i < s.size() ? std::string(1, s[i]) : "end of line") + "'");
        return s.substr(start, i - start);
    }
    // Lists nest at most this deep (the deepest the forms use is two): a
    // deeper one is refused before it can exhaust the stack.
    static const int kMaxNesting = 8;
    int nesting = 0;

    // Reads a string, a parenthesized list, an ansi: string or a word. The flag inList says that a
    // comma belongs to the enclosing list, so a word must not start a list of its own there.
    Value One(bool keepNewline, bool inList = false)
    {
        Value v;
        char c = Peek();
        if (c == '"') {
            size_t q = i;
            std::string body = QuotedBody();
            v.kind = Value::kString;
            v.raw = s.substr(q, i - q);
            v.text = DecodeQuoted(at, body, keepNewline);
            return v;
        }
        if (c == '(') {
            if (nesting >= kMaxNesting)
                at.Fail("lists nested deeper than " + std::to_string(kMaxNesting) + " levels");
            i++;
            nesting++;
            v.kind = Value::kList;
            // Peek gives 0 at the end of the line, which also differs from ')', so the end is
            // tested inside the loop. Commas are optional: (a b) and (a,b) both give two items.
            while (Peek() != ')') {
                if (End())
                    at.Fail("missing ')'");
                v.items.push_back(One(keepNewline, true));
                if (Peek() == ',')
                    i++;
            }
            i++;
            nesting--;
            return v;
        }
        std::string w = Word();
        if ((w == "ansi:" || w == "ANSI:") && Peek() == '"') {
            Value a = One(keepNewline);
            a.ansi = true;
            return a;
        }
        v.text = w;
        // a,b,c written without parentheses
        if (!inList && Peek() == ',') {
            Value list;
            list.kind = Value::kList;
            list.items.push_back(v);
            while (Peek() == ',') {
                i++;
                list.items.push_back(One(keepNewline, true));
            }
            return list;
        }
        return v;
    }
};

} // namespace

// Handles one physical line; there are no continuation lines. The first character decides between
// a directive and a section header. Other lines are rules in PDUICORE and group headers, variants
// or records in the other kinds.
void Reader::LineText(const Where &at, const std::string &rawLine, const std::string &dir)
{
    std::string text = StripComment(rawLine);
    size_t p = 0;
    while (p < text.size() && (text[p] == ' ' || text[p] == '\t'))
        p++;
    if (p >= text.size())
        return;
    std::string t = text.substr(p);
    if (t[0] == '@') {
        Lexer lx(at, t, 1);
        std::string name = lx.Word();
        // Handled ahead of the common '=' test because a key stands between the directive and the
        // '='. A later @version replaces an earlier one.
        if (name == "version") {
            src->versionAt = at;
            src->versionKey = lx.Word();
            if (lx.Peek() != '=')
                at.Fail("'=' expected after the version key");
            lx.i++;
            Value v = lx.One(false);
            src->versionValue = v.text;
            return;
        }
        if (lx.Peek() != '=')
            at.Fail("'=' expected in directive @" + name);
        lx.i++;
        Value v = lx.One(false);
        if (name == "file") {
            std::string k = Upper(v.text);
            if (k != "PDDEVDEP" && k != "PDCOMMON" && k != "PDCMDSET" && k != "PDUICORE")
                at.Fail("unknown file kind '" + v.text + "'");
            // Repeating the same kind is accepted, so an included file may carry its own @file
            // line.
            if (!src->kind.empty() && src->kind != k)
                at.Fail("second @file directive");
            src->kind = k;
        } else if (name == "ansi") {
            if (v.text != "1252")
                at.Fail("unsupported ANSI code page '" + v.text + "'");
            src->ansiCodePage = 1252;
        } else if (name == "include") {
            std::string inc = v.text;
            // A relative path starts from the directory of the file that holds the directive, not
            // from that of the main source.
            if (inc.empty() || inc[0] != '/')
                inc = dir + inc;
            // Eight levels are accepted and the ninth is refused, which also ends a file that
            // includes itself.
            if (++depth > 8)
                at.Fail("includes nested too deep");
            // An included file starts in the section that is current here and may open others.
            // Restoring both indexes lets the lines behind the directive continue where they left
            // off; the indexes stay right because sections and groups are only appended.
            size_t keep = cur, keepG = group;
            File(inc);
            cur = keep;
            group = keepG;
            depth--;
        } else {
            at.Fail("unknown directive @" + name);
        }
        return;
    }
    if (t[0] == '[') {
        size_t close = t.find(']');
        if (close == std::string::npos)
            at.Fail("missing ']' in section header");
        Section s;
        s.at = at;
        s.name = t.substr(1, close - 1);
        std::string rest = t.substr(close + 1);
        size_t q = 0;
        while (q < rest.size() && (rest[q] == ' ' || rest[q] == '\t'))
            q++;
        if (q < rest.size()) {
            if (rest[q] != ':')
                at.Fail("':' expected behind the section name");
            q++;
            while (q < rest.size() && (rest[q] == ' ' || rest[q] == '\t'))
                q++;
            s.form = rest.substr(q);
            if (s.form.empty())
                at.Fail("section form missing behind ':'");
        }
        // A form written in the header is kept as it is, without comparing it with the schema
        // here. The lookup depends on the kind, so @file has to come before sections that omit
        // their form.
        if (s.form.empty())
            s.form = SchemaForm(src->kind, s.name);
        // A repeated name gives a second record; sections are not merged.
        src->sections.push_back(std::move(s));
        cur = src->sections.size() - 1;
        group = kNone;
        return;
    }
    Lexer lx(at, t, 0);
    if (src->kind == "PDUICORE") {
        std::string w = lx.Word();
        if (w != "rule")
            at.Fail("'rule' expected");
        Rule r;
        r.at = at;
        // Kept unparsed, including the blank behind the word "rule".
        r.text = t.substr(lx.i);
        src->rules.push_back(r);
        return;
    }
    if (!Cur())
        at.Fail("line outside a section");
    // The blank is part of the test, so keys that merely begin with these letters, such as
    // "groups", are read as records.
    if (t.compare(0, 6, "group ") == 0 || t.compare(0, 6, "group\t") == 0) {
        lx.i = 5;
        Group g;
        g.at = at;
        g.name = lx.Word();
        if (!lx.End())
            at.Fail("unexpected text behind the group name");
        Cur()->groups.push_back(g);
        group = Cur()->groups.size() - 1;
        return;
    }
    Line ln;
    ln.at = at;
    // The star has to go first, since Word would take it into the key: "*A4 = ..." yields the key
    // A4 with isDefault set.
    if (lx.Peek() == '*') {
        ln.isDefault = true;
        lx.i++;
    }
    if (lx.Peek() == '"') {
        Value k = lx.One(false);
        ln.key = k.text;
    } else {
        ln.key = lx.Word();
    }
    // Runs on the decoded key, so a character written as an escape is refused as well.
    for (char c : ln.key)
        if ((unsigned char)c >= 0x80)
            at.Fail("non-ASCII character in key '" + ln.key + "'");
    if (lx.Peek() != '=')
        at.Fail("'=' expected behind '" + ln.key + "'");
    lx.i++;
    lx.Blank();
    ln.rawRest = t.substr(lx.i);
    // Command templates are not cut into values. Their text stays in rawRest alone, with the
    // comment already removed.
    bool templ = Cur()->form == "commands";
    if (!templ) {
        bool keepNl = true;
        while (!lx.End()) {
            // Only the character behind a word tells an attribute from a plain value. If no '='
            // follows, the cursor returns to the start of the word and One reads it again as a
            // value.
            size_t save = lx.i;
            if (lx.Peek() != '"' && lx.Peek() != '(') {
                std::string w = lx.Word();
                if (lx.Peek() == '=' && w.find(':') == std::string::npos) {
                    lx.i++;
                    ln.attrs.emplace_back(w, lx.One(keepNl));
                    continue;
                }
                lx.i = save;
            }
            Value v = lx.One(keepNl);
            // Only a plain string that comes before all other unnamed values becomes the display
            // text. In a = "Text" x=1 "More" the display is Text, x is an attribute and More goes
            // to words. An ansi: string always goes to words.
            if (v.kind == Value::kString && !v.ansi && !ln.hasDisplay && ln.words.empty()) {
                ln.display = v;
                ln.hasDisplay = true;
            } else {
                ln.words.push_back(v);
            }
        }
    }
    if (templ) {
        if (!CurGroup())
            at.Fail("variant outside a group");
        CurGroup()->variants.push_back(ln);
    } else {
        Cur()->lines.push_back(ln);
    }
}

void Reader::File(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw SourceError(path, 0, "cannot open the file");
    // Entered before the lines are read, so the main source comes first. A file that is included
    // twice is listed twice.
    src->files.push_back(path);
    std::string dir;
    // The slash is kept so that a file name can be appended directly. Without a slash dir stays
    // empty.
    size_t slash = path.rfind('/');
    if (slash != std::string::npos)
        dir = path.substr(0, slash + 1);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        n++;
        // Drops a UTF-8 byte order mark, which would otherwise hide the first character of the
        // line from LineText.
        if (n == 1 && line.size() >= 3 && (unsigned char)line[0] == 0xEF && (unsigned char)line[1] == 0xBB &&
            (unsigned char)line[2] == 0xBF)
            line = line.substr(3);
        Where at{path, n};
        LineText(at, line, dir);
    }
}

Source ParseSource(const std::string &path)
{
    Source src;
    Reader r;
    r.src = &src;
    r.File(path);
    // Tested only after everything is read, because the @file line may stand in an included file.
    if (src.kind.empty())
        throw SourceError(path, 1, "missing @file directive");
    return src;
}

std::string DepfileRule(const std::string &target, const std::vector<std::string> &files)
{
    auto escaped = [](const std::string &p) {
        std::string o;
        for (char c : p) {
            if (c == ' ' || c == '#')
                o += '\\';
            else if (c == '$')
                o += '$';
            o += c;
        }
        return o;
    };
    std::string r = escaped(target) + ":";
    // Searches only the entries before position i. Getting that position back means the name has
    // not occurred yet, so repeated files are written once, in the order of their first reading.
    for (size_t i = 0; i < files.size(); i++)
        if (std::find(files.begin(), files.begin() + (long)i, files[i]) == files.begin() + (long)i)
            r += " \\\n  " + escaped(files[i]);
    return r + "\n";
}

} // namespace zpdc
