/*
 * Reads the message rows of a description and judges a message box's text against them.
 * MessageRows::Load turns each matching line of the file into a row with its whole text and its
 * trimmed lines, and the lookups scan those rows in file order. BoxFaults cuts a box's text into
 * lines the same way, asks Leads about the last one and, for the two rule captions, asks Holds
 * about each line after the first. Load must succeed first: without rows Text gives an empty
 * string and no box is held to the rules about reasons.
 */
#include <windows.h>

#include "boxwords.h"

#include <fstream>
#include <functional>
#include <regex>

namespace sweep {

namespace {

std::u16string FromUtf8(const std::string &s)
{
    // The byte count is passed rather than -1, so no terminator is counted into the result. An
    // empty string measures 0 and skips the second call.
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), (int)s.size(), nullptr, 0);
    std::u16string out((size_t)(n > 0 ? n : 0), u'\0');
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, s.data(), (int)s.size(), (LPWSTR)&out[0], n);
    return out;
}

// Used for the fault messages. A character beyond ASCII shows as "?", one for each UTF-16 unit.
std::string Narrow(const std::u16string &s)
{
    std::string out;
    for (char16_t c : s)
        out += c < 128 ? (char)c : '?';
    return out;
}

std::u16string Trim(const std::u16string &s)
{
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == u' ' || s[a] == u'\t'))
        a++;
    while (b > a && (s[b - 1] == u' ' || s[b - 1] == u'\t'))
        b--;
    return s.substr(a, b - a);
}

// The lines of a text whose line breaks are `brk` (a box's CR LF or LF, a
// row's backslash-n), each trimmed.
std::vector<std::u16string> Lines(const std::u16string &text, const std::u16string &brk)
{
    std::vector<std::u16string> out;
    size_t at = 0;
    // A text that ends in a break gives a last, empty line ("a", break gives "a" and ""), and an
    // empty text gives one empty line. Leads depends on that last empty line to know a leading
    // row.
    for (;;) {
        size_t next = text.find(brk, at);
        out.push_back(Trim(text.substr(at, next == std::u16string::npos ? std::u16string::npos : next - at)));
        if (next == std::u16string::npos)
            break;
        at = next + brk.size();
    }
    return out;
}

// A row's line against a shown line: a %-item ("%d", "%s", "%02d") stands
// for any text, "%%" for a percent sign.
bool Matches(const std::u16string &pattern, const std::u16string &line)
{
    // Tells whether the pattern from p on matches the line from s on, to the end of both. It calls
    // itself only at a %-item, where the length of the filled-in text is unknown.
    std::function<bool(size_t, size_t)> at = [&](size_t p, size_t s) -> bool {
        while (p < pattern.size()) {
            if (pattern[p] == u'%' && p + 1 < pattern.size() && pattern[p + 1] == u'%') {
                if (s >= line.size() || line[s] != u'%')
                    return false;
                p += 2, s++;
                continue;
            }
            if (pattern[p] == u'%') {
                // Steps over flags, width and length, so "%02d" is read as an item ending at "d".
                // If no known conversion letter follows, the percent sign is compared as a plain
                // character below.
                size_t q = p + 1;
                while (q < pattern.size() && std::u16string(u"-+#0123456789.lh").find(pattern[q]) != std::u16string::npos)
                    q++;
                if (q < pattern.size() && std::u16string(u"dsuxXcf").find(pattern[q]) != std::u16string::npos) {
                    // Tries each length for the item, the empty one first. With "%d to %d %%"
                    // against "25 to 400 %", the first item fails as "" and "2" and holds as "25",
                    // where " to " follows. The recursive call has tested the whole rest of the
                    // pattern, so when no length fits the answer is final.
                    for (size_t k = s; k <= line.size(); k++)
                        if (at(q + 1, k))
                            return true;
                    return false;
                }
            }
            if (s >= line.size() || line[s] != pattern[p])
                return false;
            p++, s++;
        }
        return s == line.size();
    };
    return at(0, 0);
}

}  // namespace

bool MessageRows::Load(const std::string &path, std::string &err)
{
    std::ifstream f(path);
    if (!f) {
        err = "cannot read " + path;
        return false;
    }
    rows_.clear();
    // Cst0 = "Conflict" gives table "Cst", number 0 and the text between the first and the last
    // quote. Lines of another shape are skipped without an error.
    static const std::regex row(R"re(^([A-Za-z]+)(\d+)\s*=\s*"(.*)"\s*$)re");
    for (std::string line; std::getline(f, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::smatch m;
        if (!std::regex_match(line, m, row))
            continue;
        // \" is a quote and \\ a backslash; \n stays, to break the lines.
        const std::string raw = m[3];
        std::string text;
        for (size_t i = 0; i < raw.size(); i++) {
            if (raw[i] == '\\' && i + 1 < raw.size() && (raw[i + 1] == '"' || raw[i + 1] == '\\'))
                i++;
            text += raw[i];
        }
        Row r;
        r.table = m[1];
        r.number = std::stoi(m[2]);
        r.text = FromUtf8(text);
        // The break here is two characters, a backslash and an "n", as the file spells it, not a
        // newline.
        r.lines = Lines(r.text, u"\\n");
        rows_.push_back(r);
    }
    if (rows_.empty()) {
        err = path + " holds no message row";
        return false;
    }
    return true;
}

std::u16string MessageRows::Text(const std::string &table, int row) const
{
    for (const Row &r : rows_)
        if (r.table == table && r.number == row)
            return r.text;
    return u"";
}

bool MessageRows::Holds(const std::u16string &line, const std::vector<std::string> &tables) const
{
    for (const Row &r : rows_) {
        bool named = tables.empty();
        for (const std::string &t : tables)
            named |= t == r.table;
        if (!named)
            continue;
        // Empty lines of a row are passed over, since an empty pattern would match an empty shown
        // line and let a gap count as a reason.
        for (const std::u16string &l : r.lines)
            if (!l.empty() && Matches(l, line))
                return true;
    }
    return false;
}

bool MessageRows::Leads(const std::u16string &line) const
{
    // A row split as "Change them?" and "" leads another, and its last line with words, the one
    // before the empty end, is what is compared.
    for (const Row &r : rows_)
        if (r.lines.size() >= 2 && r.lines.back().empty() && Matches(r.lines[r.lines.size() - 2], line))
            return true;
    return false;
}

std::vector<std::string> BoxFaults(const std::u16string &caption, const std::u16string &text, const MessageRows &rows)
{
    std::vector<std::string> faults;
    std::u16string plain;
    // Without the carriage returns, boxes that break lines with CR LF and with LF split alike.
    for (char16_t c : text)
        if (c != u'\r')
            plain += c;
    std::vector<std::u16string> lines = Lines(plain, u"\n");
    // A row may itself end in a break, so empty lines at the end are no fault. Those in the middle
    // stay, for the check of the reasons below. The line left last is not empty, which last.back()
    // needs.
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    if (lines.empty()) {
        faults.push_back("shows no text");
        return faults;
    }
    const std::u16string &last = lines.back();
    if (last.back() == u':')
        faults.push_back("ends on a colon, and no reason follows it");
    else if (rows.Leads(last))
        faults.push_back("ends with \"" + Narrow(last) + "\", and the row it leads is not there");
    // The boxes of the rules: their first line is the refusal's or the
    // question's own row, each line after it one reason.
    const bool ruleBox = (!rows.Text("Cst", 0).empty() && caption == rows.Text("Cst", 0)) ||
                         (!rows.Text("Chg", 0).empty() && caption == rows.Text("Chg", 0));
    // Other boxes are judged by their ending alone. The emptiness tests above keep a box with no
    // caption from matching a row the description lacks.
    if (!ruleBox)
        return faults;
    // A lone first line that already failed for its ending is not reported a second time.
    if (lines.size() < 2 && faults.empty())
        faults.push_back("gives no reason after \"" + Narrow(lines[0]) + "\"");
    for (size_t i = 1; i < lines.size(); i++) {
        if (lines[i].empty())
            faults.push_back("has an empty line where the row of a reason should be (line " + std::to_string(i + 1) +
                             ")");
        else if (!rows.Holds(lines[i], {"Chg", "Cst"}))
            faults.push_back("gives \"" + Narrow(lines[i]) + "\", which is no change or refusal row of the description");
    }
    return faults;
}

}  // namespace sweep
