/*
 * Compares what a job's PJL header says of paper, tray, media type, orientation, sides and copies
 * with what its BeginPage and EndPage operators carry. FactWords::Load must run first: it reads
 * the page-start words and header line patterns from the command file and the device words from
 * the description sources, then pairs header groups with page-start groups. FindFactClashes finds
 * the header line in force for each group, turns it into the values a page may carry and reports
 * the pages that carry another. The page's attributes and the command file's words both become a
 * Word, so the two can be compared directly.
 */
#include "jobfacts.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

namespace xlcheck {

namespace {

const uint8_t kMediaSize = 0x25, kMediaSource = 0x26, kMediaType = 0x27, kOrientation = 0x28,
              kCustomMediaSize = 0x2F, kPageCopies = 0x31, kSimplexPageMode = 0x34, kDuplexPageMode = 0x35;

// The carriage return is stripped too, so files with CR LF line ends read the same as those with
// LF alone.
std::string Trim(const std::string &s)
{
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos)
        return "";
    return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    // tolower takes only values an unsigned char can hold, so a char above 127 is cast before the
    // call.
    c = (char)tolower((unsigned char)c);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

bool EndsWith(const std::string &s, const std::string &tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string Lower(std::string s)
{
    for (char &c : s)
        c = (char)tolower((unsigned char)c);
    return s;
}

bool IsNumber(const std::string &s)
{
    // At most nine digits, so the std::stoll calls that follow this test cannot overflow. Signs,
    // blanks and decimals are refused.
    return !s.empty() && s.size() < 10 && s.find_first_not_of("0123456789") == std::string::npos;
}

// What a page says of one attribute: a number or a text (a ubyte array).
struct Word {
    bool known = false, text = false;
    int64_t n = 0;
    std::string s;
    // The text flag takes part, so the number 1 and the text "1" are different words.
    bool operator==(const Word &o) const { return known == o.known && text == o.text && n == o.n && s == o.s; }
};

Word NumberWord(int64_t n)
{
    Word w;
    w.known = true;
    w.n = n;
    return w;
}

Word TextWord(const std::string &s)
{
    Word w;
    w.known = w.text = true;
    w.s = s;
    return w;
}

// A missing or empty attribute, or an array of several values that is not a ubyte array, comes
// back as unknown, which the checks do not take for a clash in itself.
Word AttrWord(const Attr *a)
{
    if (!a || a->v.size() == 0)
        return Word();
    if (a->v.tag == 0xC8) {  // ubyte_array
        std::string s;
        for (size_t k = 0; k < a->v.size(); k++)
            s += (char)a->v.integer(k);
        return TextWord(s);
    }
    return a->v.size() == 1 ? NumberWord(a->v.integer(0)) : Word();
}

std::string Show(uint8_t attr, const Word &w)
{
    if (!w.known)
        return "nothing";
    if (w.text)
        return "\"" + w.s + "\"";
    const char *name = ValueName(attr, w.n);
    return std::to_string(w.n) + (name ? std::string(" (") + name + ")" : "");
}

// The protocol value a command file's page word stands for on an
// attribute: a quoted text, a number, or a name of the reader's.
bool PageWordValue(uint8_t attr, const std::string &word, bool quoted, Word *out)
{
    // Quotes are tested first, so a quoted "12" stays a text and is not turned into the number 12.
    if (quoted) {
        *out = TextWord(word);
        return true;
    }
    if (IsNumber(word)) {
        *out = NumberWord(std::stoll(word));
        return true;
    }
    // The reader gives names for values only, so the value is found by trying each one from 0; the
    // lowest value with that name wins.
    for (int v = 0; v < 256; v++)
        if (const char *name = ValueName(attr, v))
            if (word == name) {
                *out = NumberWord(v);
                return true;
            }
    return false;
}

// The attribute a page-start group's words set: a quoted word is a text
// (the media type is the one text BeginPage takes); a name tells its
// attribute by the reader's names.  0 when the words tell none.
uint8_t PageGroupAttr(const std::map<std::string, std::string> &words)
{
    // Words are tried in the order of their keywords, and the first one that is quoted or known by
    // name settles the attribute for the whole group.
    for (const auto &kw : words) {
        const std::string &w = kw.second;
        if (!w.empty() && w[0] == '"')
            return kMediaType;
        // The media size is tried before the source, so a name that both share counts as a size.
        for (uint8_t attr : {kMediaSize, kMediaSource})
            for (int v = 0; v < 256; v++)
                if (const char *name = ValueName(attr, v))
                    if (w == name)
                        return attr;
    }
    return 0;
}

// The three attributes PageGroupAttr can return have a name; any other gives an empty text.
const char *FactOf(uint8_t attr)
{
    switch (attr) {
    case kMediaSize: return "paper";
    case kMediaSource: return "tray";
    case kMediaType: return "media type";
    }
    return "";
}

// A header line of a variant's first line: its placeholder's value, or ""
// for a fixed line.
bool LineMatches(const FactWords::Line &l, const std::string &line, std::string *value)
{
    // A fixed line must match whole, and value is left untouched.
    if (l.fixed)
        return line == l.before;
    // The length test keeps the two fixed parts from sharing characters: with "ab" before and "bc"
    // after, the line "abc" is too short to match. The value may be empty.
    if (line.size() < l.before.size() + l.after.size() || line.compare(0, l.before.size(), l.before) != 0 ||
        !EndsWith(line, l.after))
        return false;
    *value = line.substr(l.before.size(), line.size() - l.before.size() - l.after.size());
    return true;
}

// The variant of a header group the header shows last (the device takes
// the last word), with its line and value: a fixed line names its own
// variant before any placeholder line that starts as it does.
struct Shown {
    // Points into the header group, so it is good only as long as the FactWords it came from.
    const FactWords::HeaderVariant *variant = nullptr;
    std::string line, value;
};

// Goes through every header line and lets each hit overwrite the one before, which leaves the
// last. Lines that match no variant change nothing; if none matches, variant stays null.
Shown ShownVariant(const FactWords::HeaderGroup &g, const std::vector<std::string> &pjl)
{
    Shown out;
    for (const std::string &line : pjl) {
        const FactWords::HeaderVariant *hit = nullptr;
        std::string value;
        // Fixed variants get a pass of their own first, since a placeholder variant could match
        // the same line whatever the order of the list.
        for (const FactWords::HeaderVariant &v : g.variants)
            if (v.first.fixed && LineMatches(v.first, line, &value)) {
                hit = &v;
                break;
            }
        for (size_t k = 0; !hit && k < g.variants.size(); k++)
            if (!g.variants[k].first.fixed && LineMatches(g.variants[k].first, line, &value))
                hit = &g.variants[k];
        if (hit) {
            out.variant = hit;
            out.line = line;
            out.value = hit->first.fixed ? "" : value;
        }
    }
    return out;
}

// The ON or OFF a variant's name ends in: 1, 0, or -1 for neither.
int OnOff(const std::string &name)
{
    // The test is on the end of the name and minds case: a name ending in "Off" gives -1 and its
    // group is not judged.
    if (EndsWith(name, "OFF"))
        return 0;
    return EndsWith(name, "ON") ? 1 : -1;
}

// One page's reading: its BeginPage and EndPage.
struct Page {
    // Both point into the job's operator list, which must stay alive and unchanged. The end is
    // null for a page that was never closed.
    const Op *begin = nullptr, *end = nullptr;
};

}  // namespace

// Reads the quoted text that starts at position at, undoing its escapes. Characters are added to
// out, so callers pass an empty string. Without a closing quote it returns false, and out may
// already hold part of the text.
bool ReadQuoted(const std::string &s, size_t at, std::string &out)
{
    if (at >= s.size() || s[at] != '"')
        return false;
    for (size_t i = at + 1; i < s.size(); i++) {
        char c = s[i];
        if (c == '"')
            return true;
        // A backslash that is the last character has nothing to escape and is kept as it is.
        if (c != '\\' || i + 1 >= s.size()) {
            out += c;
            continue;
        }
        char e = s[++i];
        if (e == 'r') {
            out += '\r';
        } else if (e == 'n') {
            out += '\n';
        } else if (e == 't') {
            out += '\t';
        } else if (e == 'x') {
            int v = 0, n = 0;
            // Takes two hex digits at most: \x1B gives the byte 27, and \x414 gives "A" followed
            // by a plain 4. With no digit at all the byte is 0.
            while (n < 2 && i + 1 < s.size() && HexDigit(s[i + 1]) >= 0) {
                v = v * 16 + HexDigit(s[++i]);
                n++;
            }
            out += (char)v;
        } else {
            // Any other escaped character stands for itself, which is how a quote or a backslash
            // gets into the text.
            out += e;
        }
    }
    return false;
}

// ---- the words of the files --------------------------------------------------------------

bool FactWords::Load(const std::string &cmdFile, const std::string &descDir, std::string *err)
{
    std::ifstream f(cmdFile);
    if (!f) {
        *err = "cannot read " + cmdFile;
        return false;
    }
    std::string raw, section, group;
    while (std::getline(f, raw)) {
        const std::string line = Trim(raw);
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '[') {
            // Without a closing bracket the count is so large that the rest of the line becomes
            // the name.
            section = line.substr(1, line.find(']') - 1);
            // A group ends with its section, so entries of the next section are skipped until a
            // group line names a new one.
            group.clear();
            continue;
        }
        if (line.rfind("group ", 0) == 0) {
            group = Trim(line.substr(6));
            continue;
        }
        const size_t eq = line.find('=');
        if (group.empty() || eq == std::string::npos)
            continue;
        const std::string name = Trim(line.substr(0, eq));
        const std::string rest = Trim(line.substr(eq + 1));
        if (section == "BeginPage") {
            std::string text;
            // A quoted word keeps its quotes: they make it a text on the page.
            pageGroups_[group][name] =
                !rest.empty() && rest[0] == '"' && ReadQuoted(rest, 0, text) ? "\"" + text + "\"" : rest;
        } else if (section == "PJL_StartCommand") {
            std::string text;
            // Only a quoted text can be a header command; other entries are passed over.
            if (rest.empty() || !ReadQuoted(rest, 0, text))
                continue;
            HeaderVariant v;
            v.name = name;
            // Only the command's first line identifies the variant. Without a CR LF the whole text
            // is that line.
            const std::string first = text.substr(0, text.find("\r\n"));
            const size_t ph = first.find("%s{");
            // Splits the line around its one placeholder: "A=%s{X};" gives "A=" before and ";"
            // after, so the header line "A=7;" has the value 7. A placeholder that is never closed
            // is dropped with the lines of several.
            const size_t close = ph == std::string::npos ? ph : first.find('}', ph);
            if (ph == std::string::npos) {
                v.first.before = first;
            } else if (close != std::string::npos && first.find("%s{", close) == std::string::npos) {
                v.first.fixed = false;
                v.first.before = first.substr(0, ph);
                v.first.after = first.substr(close + 1);
            } else {
                continue;  // a line of several values names no one fact
            }
            headerGroups_[group].variants.push_back(v);
        }
    }
    // Page-start groups are required, but header groups are not: without them there is simply
    // nothing to compare.
    if (pageGroups_.empty()) {
        *err = cmdFile + " has no page-start group";
        return false;
    }

    std::error_code ec;
    std::vector<std::filesystem::path> files;
    // With the error code passed in, a directory that cannot be opened sets ec instead of
    // throwing, and the loop body does not run.
    for (const auto &e : std::filesystem::directory_iterator(descDir, ec))
        if (e.path().extension() == ".zpds")
            files.push_back(e.path());
    if (ec || files.empty()) {
        *err = "no description source in " + descDir;
        return false;
    }
    // Directory order is not fixed. Where two files give the same section and key the later one
    // wins, so sorting makes the result the same on each run.
    std::sort(files.begin(), files.end());
    for (const auto &path : files) {
        std::ifstream d(path);
        std::string sec;
        while (std::getline(d, raw)) {
            const std::string line = Trim(raw);
            if (line.empty() || line[0] == ';')
                continue;
            if (line[0] == '[') {
                sec = line.substr(1, line.find(']') - 1);
                continue;
            }
            const size_t eq = line.find('='), dev = line.find(" dev=\"");
            // The device word has to stand after the equals sign, as part of the entry's value and
            // not of its key.
            if (sec.empty() || eq == std::string::npos || dev == std::string::npos || dev < eq)
                continue;
            std::string key = Trim(line.substr(0, eq)), word;
            // The leading star is dropped so that the key can equal the command file's keyword,
            // which is how the two are matched below.
            if (!key.empty() && key[0] == '*')
                key = key.substr(1);
            // The quote is the sixth character of the searched text, hence dev + 5.
            if (ReadQuoted(line, dev + 5, word))
                devWords_[sec][key] = word;
        }
    }

    // Each page-start group takes its device words from the sections that
    // hold most of its keywords.
    for (const auto &pg : pageGroups_) {
        size_t best = 0;
        for (const auto &sec : devWords_) {
            // Counts the group's keywords found in this section. A higher count empties the list
            // and a tie adds to it: counts of 2, 5, 5 and 3 leave the second and third sections.
            // Sections with no keyword are not taken.
            size_t n = 0;
            for (const auto &kw : pg.second)
                n += sec.second.count(kw.first);
            if (n > best)
                wordSections_[pg.first].clear();
            if (n > 0 && n >= best) {
                best = n;
                wordSections_[pg.first].push_back(sec.first);
            }
        }
    }
    // A header group pairs with the page-start group of its name, or with
    // the one whose keywords name all its variants.
    for (auto &hg : headerGroups_) {
        // The pairing by name goes first and needs no look at the variants.
        if (pageGroups_.count("BP_" + hg.first)) {
            hg.second.pageGroup = "BP_" + hg.first;
            continue;
        }
        // A single variant name could turn up in an unrelated group, so at least two are asked
        // for. A header group left without a pair is skipped by the check.
        if (hg.second.variants.size() < 2)
            continue;
        for (const auto &pg : pageGroups_) {
            bool all = true;
            for (const HeaderVariant &v : hg.second.variants)
                all = all && pg.second.count(v.name);
            // The first page-start group in name order that has all the variants is taken.
            if (all) {
                hg.second.pageGroup = pg.first;
                break;
            }
        }
    }
    return true;
}

bool FactWords::LoadData(const std::string &dataDir, std::string *err)
{
    return Load(dataDir + "/pdcmdset.zpds", dataDir + "/pddevdep", err);
}

std::set<std::string> FactWords::KeywordsOfWord(const std::string &pageGroup, const std::string &word) const
{
    std::set<std::string> out;
    auto pg = pageGroups_.find(pageGroup);
    auto secs = wordSections_.find(pageGroup);
    // An unknown group, or one that no section shares a keyword with, has no keywords for any
    // word.
    if (pg == pageGroups_.end() || secs == wordSections_.end())
        return out;
    for (const auto &kw : pg->second)
        for (const std::string &sec : secs->second) {
            // Cannot throw: wordSections_ is filled only with names taken from devWords_.
            const auto &rows = devWords_.at(sec);
            auto it = rows.find(kw.first);
            // Several keywords can share one device word, so each of them is returned and the page
            // may carry the value of any.
            if (it != rows.end() && it->second == word)
                out.insert(kw.first);
        }
    return out;
}

// ---- the check ---------------------------------------------------------------------------

std::string FactClash::Describe() const
{
    return "page " + std::to_string(page) + ": the header says " + header + " but the page's " + fact + " is " +
           said + " (" + want + ")";
}

std::vector<FactClash> FindFactClashes(const Result &r, const FactWords &w)
{
    std::vector<Page> pages;
    for (const Op &op : r.ops) {
        // An EndPage closes the page begun last. One that comes before any page, or after that
        // page is already closed, is ignored.
        if (op.name == "BeginPage")
            pages.push_back({&op, nullptr});
        else if (op.name == "EndPage" && !pages.empty() && !pages.back().end)
            pages.back().end = &op;
    }
    std::vector<FactClash> out;
    // Pages are counted from 0 here and from 1 in the report.
    auto clash = [&](size_t page, const char *fact, const std::string &header, const std::string &said,
                     const std::string &want) { out.push_back({(int)page + 1, fact, header, said, want}); };

    // The paper, the tray and the media type: a header word whose keyword
    // the page-start group gives a word.
    for (const auto &hg : w.HeaderGroups()) {
        if (hg.second.pageGroup.empty())
            continue;
        const std::map<std::string, std::string> &words = w.PageGroups().at(hg.second.pageGroup);
        const uint8_t attr = PageGroupAttr(words);
        const Shown shown = ShownVariant(hg.second, r.pjl);
        // The group's words tell no attribute, or the header shows none of its lines: there is
        // nothing to compare.
        if (!attr || !shown.variant)
            continue;
        // A fixed line names its keyword by the variant's own name. A placeholder line carries the
        // device's word instead, which is looked up in the description sources and may lead to
        // several keywords or none.
        const std::set<std::string> keys = shown.variant->first.fixed
                                               ? (words.count(shown.variant->name)
                                                      ? std::set<std::string>{shown.variant->name}
                                                      : std::set<std::string>())
                                               : w.KeywordsOfWord(hg.second.pageGroup, shown.value);
        // What the page may say: the words of the keywords; without a
        // keyword, none of the group's words.  A vendor-unique word is no
        // value of the attribute: its page is not judged.
        std::vector<Word> want, none;
        std::string wantText, unknown;
        bool vendor = false;
        for (const auto &kw : words) {
            const bool quoted = kw.second.size() >= 2 && kw.second[0] == '"';
            const std::string text = quoted ? kw.second.substr(1, kw.second.size() - 2) : kw.second;
            const bool named = keys.count(kw.first) != 0;
            Word v;
            if (text.rfind("VDU/", 0) == 0) {
                vendor = vendor || named;
                continue;
            }
            // A word that is no value of the attribute matters only when the header asks for it;
            // for other keywords it is left out of the comparison.
            if (!PageWordValue(attr, text, quoted, &v)) {
                if (named)
                    unknown = hg.second.pageGroup + "." + kw.first + " = " + kw.second;
                continue;
            }
            if (named) {
                want.push_back(v);
                wantText += (wantText.empty() ? "" : " or ") + hg.second.pageGroup + "." + kw.first + " = " +
                            kw.second;
            } else {
                none.push_back(v);
            }
        }
        // Every page would give the same answer, so this is reported once, on the first page. If
        // another keyword the header names did give a value, the pages are judged by that one.
        if (want.empty() && !unknown.empty()) {
            if (!pages.empty())
                clash(0, FactOf(attr), shown.line, "not judged",
                      "the command file gives " + unknown + ", which is no value of the protocol's");
            continue;
        }
        if (want.empty() && vendor)
            continue;
        // What the last page said, carried on for the attributes that stand. If only page 1 names
        // a tray, pages 2 and 3 are judged by that tray too. A paper missing from a page stays
        // unknown.
        Word last;
        for (size_t p = 0; p < pages.size(); p++) {
            Word said = AttrWord(pages[p].begin->find(attr));
            // The paper is given on every page; the tray and the media type
            // stand until a page gives another.
            if (!said.known && attr != kMediaSize)
                said = last;
            last = said;
            // A page with a custom size and no media size says no word, yet it cannot be the named
            // paper the header asks for, so it counts as a clash.
            const bool custom = attr == kMediaSize && !said.known && pages[p].begin->find(kCustomMediaSize);
            if (!want.empty()) {
                // Any one of the wanted words will do. A page that says nothing, and has no custom
                // size, is not reported.
                if ((said.known && std::find(want.begin(), want.end(), said) == want.end()) || custom)
                    clash(p, FactOf(attr), shown.line, custom ? "a custom size" : Show(attr, said),
                          "the command file gives " + wantText);
            } else if (said.known && std::find(none.begin(), none.end(), said) != none.end()) {
                clash(p, FactOf(attr), shown.line, Show(attr, said),
                      "the header's word is no keyword of " + hg.second.pageGroup);
            }
        }
    }

    auto group = [&](const char *name) -> const FactWords::HeaderGroup * {
        auto it = w.HeaderGroups().find(name);
        return it == w.HeaderGroups().end() ? nullptr : &it->second;
    };

    // The orientation: the variant's name stands in the name of the page's.
    if (const FactWords::HeaderGroup *g = group("Orientation")) {
        const Shown shown = ShownVariant(*g, r.pjl);
        const std::string name = shown.variant ? Lower(shown.variant->name) : "";
        // Stays false when no orientation the reader knows has the variant's name in it; the pages
        // are then not judged at all.
        bool named = false;
        for (int v = 0; v < 256 && !name.empty(); v++)
            if (const char *n = ValueName(kOrientation, v))
                named = named || Lower(n).find(name) != std::string::npos;
        for (size_t p = 0; named && p < pages.size(); p++) {
            const Word said = AttrWord(pages[p].begin->find(kOrientation));
            const char *n = said.known && !said.text ? ValueName(kOrientation, said.n) : nullptr;
            // The names are compared in lower case and by containment, so a variant named
            // Landscape is met by each orientation with that word in its name. A value the reader
            // has no name for is a clash.
            if (said.known && (!n || Lower(n).find(name) == std::string::npos))
                clash(p, "orientation", shown.line, Show(kOrientation, said),
                      "an orientation named " + shown.variant->name);
        }
    }

    // One or two sides: the variant's ON or OFF, the page's sides mode.
    if (const FactWords::HeaderGroup *g = group("Duplex")) {
        const Shown shown = ShownVariant(*g, r.pjl);
        const int on = shown.variant ? OnOff(shown.variant->name) : -1;
        // The mode stands until a page gives another. It is -1 until the first page that gives
        // one, and pages before that are not judged.
        int last = -1;
        for (size_t p = 0; on >= 0 && p < pages.size(); p++) {
            if (pages[p].begin->find(kSimplexPageMode))
                last = 0;
            else if (pages[p].begin->find(kDuplexPageMode))
                last = 1;
            if (last >= 0 && last != on)
                clash(p, "sides", shown.line, last ? "DuplexPageMode" : "SimplexPageMode",
                      std::string(on ? "two" : "one") + " sides, as " + shown.variant->name + " names");
        }
    }

    // The copies: collated by the device (ON), each page once; not (OFF),
    // each page as many times as the header's number.
    if (const FactWords::HeaderGroup *g = group("Collate")) {
        const Shown shown = ShownVariant(*g, r.pjl);
        const int on = shown.variant ? OnOff(shown.variant->name) : -1;
        // With ON each page must be printed once, whatever number the header gives. With OFF the
        // number comes from the header line; a line that carries none makes this -1 and skips the
        // check.
        const int64_t want = on == 1 ? 1 : IsNumber(shown.value) ? std::stoll(shown.value) : -1;
        for (size_t p = 0; on >= 0 && want >= 0 && p < pages.size(); p++) {
            // The copies are read from EndPage, so a page that was never closed has nothing to
            // judge.
            if (!pages[p].end)
                continue;
            const Word said = AttrWord(pages[p].end->find(kPageCopies));
            // A page that gives no number of copies is taken as printed once.
            const int64_t n = said.known && !said.text ? said.n : 1;
            if (n != want)
                clash(p, "copies", shown.line, std::to_string(n),
                      std::to_string(want) + (on == 1 ? ", the device collating the job's copies"
                                                      : ", each page printed as often as the header says"));
        }
    }
    // Clashes were gathered one fact at a time over all pages. Sorting by page alone, and stably,
    // puts each page's clashes together while keeping the order of the facts within it.
    std::stable_sort(out.begin(), out.end(), [](const FactClash &a, const FactClash &b) { return a.page < b.page; });
    return out;
}

}  // namespace xlcheck
