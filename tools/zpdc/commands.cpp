// Description compiler: the command file PDCMDSET.ZPD.
#include "compiler.h"

namespace zpdc {

namespace {

// Checks a stored template: "..." with escapes, then blanks and /OMIT.
void CheckTemplate(const Where &at, const std::string &t)
{
    if (t.empty() || t[0] != '"')
        at.Fail("a command template must be written in quotes");
    // i starts behind the opening quote and stops on the closing one; body gathers the text
    // between them for the placeholder check below.
    size_t i = 1;
    std::string body;
    for (;; i++) {
        if (i >= t.size())
            at.Fail("missing closing quote");
        char c = t[i];
        if (c == '"')
            break;
        if (c == '\\') {
            if (i + 1 >= t.size())
                at.Fail("bad escape at the end of the template");
            char e = t[i + 1];
            if (e == 'x') {
                auto hex = [](char h) { return isxdigit((unsigned char)h) != 0; };
                if (i + 3 >= t.size() || !hex(t[i + 2]) || !hex(t[i + 3]))
                    at.Fail("bad escape: \\x needs two hex digits");
                // Together with the loop's own i++ this passes the four characters of an escape
                // such as \x1B; the other escapes take two characters.
                i += 3;
            } else {
                i++;
            }
            // Each escape leaves a single '?' in body, so an escaped '%' or '}' is not taken for
            // part of a placeholder: \x7D does not close one.
            body += '?';
            continue;
        }
        body += c;
    }
    std::string rest = t.substr(i + 1);
    size_t p = rest.find_first_not_of(" \t");
    // The comparison is exact and runs to the end of the text, so /omit or a second word is
    // refused.
    if (p != std::string::npos && rest.substr(p) != "/OMIT")
        at.Fail("only /OMIT may follow the closing quote");
    // Placeholders %s{SRC(Name),max,CODE,CIPHER}
    for (size_t k = body.find("%s{"); k != std::string::npos; k = body.find("%s{", k + 1)) {
        size_t close = body.find('}', k);
        if (close == std::string::npos)
            at.Fail("placeholder without '}'");
        std::string ph = body.substr(k + 3, close - k - 3);
        size_t lp = ph.find('('), rp = ph.find(')');
        if (lp == std::string::npos || rp == std::string::npos || rp < lp)
            at.Fail("malformed placeholder '%s{" + ph + "}'");
        std::string name = ph.substr(lp + 1, rp - lp - 1);
        if (name.size() > 31)
            at.Fail("placeholder name longer than 31 characters");
        std::vector<std::string> parts;
        std::string rest2 = ph.substr(rp + 1);
        if (rest2.empty() || rest2[0] != ',')
            at.Fail("malformed placeholder '%s{" + ph + "}'");
        // The first comma is skipped and the rest is split at the others. For %s{SRC(Copies),3,X,}
        // rest2 is ",3,X," and gives "3", "X" and "", which passes with an empty cipher; without
        // the last comma there are two parts and the placeholder is refused.
        size_t from = 1;
        for (;;) {
            size_t comma = rest2.find(',', from);
            parts.push_back(rest2.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
            if (comma == std::string::npos)
                break;
            from = comma + 1;
        }
        if (parts.size() != 3)
            at.Fail("placeholder needs max, code and cipher: '%s{" + ph + "}'");
        // Counts characters, not the value: 999 fits, 1000 does not.
        if (parts[0].size() > 3)
            at.Fail("placeholder maximum longer than 3 characters");
        if (!parts[2].empty() && parts[2] != "DES" && parts[2] != "AES")
            at.Fail("placeholder cipher must be DES, AES or empty, not '" + parts[2] + "'");
    }
}

} // namespace

#pragma pack(push, 1)
// A section row with its index, as they stand in the file.
struct CmdSectionHead {
    CMDSECTIONROW row;
    CMDINDEX idx;
};
#pragma pack(pop)

// Checks the names and forms of all sections first, then writes the sections in source order. Each
// section gets its head, then its data; the pooled strings come last. Offsets are handed out by
// img.Alloc as the data is laid down, so the order of the Alloc calls is the layout of the file.
void Ctx::CommandFile()
{
    // Keyed by the upper-case name, so two names that differ only in case are duplicates. The type
    // is written zpdc::Section because Ctx has a method called Section that hides it here.
    std::map<std::string, const zpdc::Section *> names;
    for (auto &s : src.sections) {
        // The length must be checked here, since PutChars cuts a text that is too long for its
        // field without a word.
        if (s.name.empty() || s.name.size() > 31)
            s.at.Fail("section name must have 1 to 31 characters");
        if (!names.emplace(Upper(s.name), &s).second)
            s.at.Fail("duplicate section [" + s.name + "]");
        if (s.form.empty())
            s.at.Fail("unknown section form: [" + s.name + "] needs ': form'");
        if (s.form != "commands" && s.form != "entries" && s.form != "pairs")
            s.at.Fail("unknown section form '" + s.form + "' in PDCMDSET");
        // A name the schema does not know yields an empty form and just a warning below; a known
        // name must have the form it is read as.
        std::string known = SchemaForm(src.kind, s.name);
        if (!known.empty() && known != s.form)
            s.at.Fail("[" + s.name + "] is read as '" + known + "', not '" + s.form + "'");
        if (known.empty())
            Warn(s.at, "section [" + s.name + "] is read by nobody");
    }
    ZPDFILEHEADER file = {ZPD_MAGIC_COMMAND, 0};
    // The first Alloc on the empty image gives offset 0, which is where Finish places the file
    // header. Nothing may be allocated before it.
    img.Alloc(sizeof file);
    SectionChain<CmdSectionHead> chain;
    auto next = [](CmdSectionHead &h) -> DWORD & { return h.row.dwNext; };
    for (auto &s : src.sections) {
        // The space is reserved now, but the head is filled in the local copy h and reaches the
        // image in chain.Finish, when the offset of the next head is known.
        size_t hdr = img.Alloc(sizeof(CmdSectionHead));
        // Must start zeroed: PutChars writes no terminator and relies on the zero bytes behind the
        // text.
        CmdSectionHead h = {};
        PutChars(h.row.szName, s.name);
        if (s.form == "entries") {
            size_t n = s.lines.size();
            // All entries are allocated before any is written, so that entry i can name entry i +
            // 1. With three entries, e[0] names e[1], e[1] names e[2], and e[2] keeps 0 as the end
            // of the chain.
            std::vector<size_t> e(n);
            for (size_t i = 0; i < n; i++)
                e[i] = img.Alloc(sizeof(ZPDENTRY));
            // The table holds the same entry offsets by position, so an entry can be reached
            // through the chain or by its number.
            size_t table = img.Alloc(sizeof(DWORD) * n);
            KeyIndex keys;
            for (size_t i = 0; i < n; i++) {
                auto &ln = s.lines[i];
                // KeyIndex ignores ASCII letter case, unlike the group and variant names of the
                // commands form.
                if (keys.Add(ln))
                    ln.at.Fail("duplicate keyword '" + ln.key + "'");
                ZPDENTRY entry = {};
                if (i + 1 < n)
                    entry.dwNext = (DWORD)e[i + 1];
                // The two string words are still 0 in this copy. StrA and StrW just note their
                // places, and Pool writes the offsets from chain.Finish.
                img.Put(e[i], entry);
                img.StrA(e[i] + offsetof(ZPDENTRY, dwKey), Ansi(ln.at, ln.key, 31, "keyword"));
                // The limit is in UTF-16 units and gives a warning only; the text is still pooled
                // whole if it passes the ZPD_MAX_STRING check.
                if (ln.key == "Ver_Command" && ln.hasDisplay &&
                    Utf8ToUtf16(ln.at, ln.display.text).size() > 31)
                    Warn(ln.at, "version text longer than 31 characters is cut");
                img.StrW(e[i] + offsetof(ZPDENTRY, dwText),
                         Text(ln.at, ln.hasDisplay ? ln.display.text : "", ZPD_MAX_STRING, "text"));
                img.U32(table + sizeof(DWORD) * i, (uint32_t)e[i]);
            }
            h.row.dwFirstEntry = n ? (DWORD)e[0] : 0;
            h.idx.dwCount = (DWORD)n;
            h.idx.dwTable = (DWORD)table;
        } else if (s.form == "pairs") {
            // The index names a word that names the pair index.
            size_t n = s.lines.size();
            size_t x = img.Alloc(sizeof(DWORD));
            size_t y = img.Alloc(sizeof(CMDPAIRINDEX));
            size_t pairs = img.Alloc(sizeof(ZPDPAIR) * n);
            // Counts the single word at x, not the pairs. The way to them is dwTable to x, x to y,
            // and y to the number and offset of the pairs.
            h.idx.dwCount = 1;
            h.idx.dwTable = (DWORD)x;
            img.U32(x, (uint32_t)y);
            CMDPAIRINDEX pi = {(DWORD)n, (DWORD)pairs};
            img.Put(y, pi);
            KeyIndex keys;
            for (size_t i = 0; i < n; i++) {
                auto &ln = s.lines[i];
                if (keys.Add(ln))
                    ln.at.Fail("duplicate keyword '" + ln.key + "'");
                auto vals = Vals(ln);
                // Vals also returns the display text, so a line with both a display text and a
                // word has two values and is refused.
                if (vals.size() != 1 || vals[0].kind == Value::kList)
                    ln.at.Fail("one value was expected for '" + ln.key + "'");
                ZPDPAIR p = {};
                PutChars(p.szKey, Ansi(ln.at, ln.key, 31, "pair key"));
                PutChars(p.szValue, Ansi(ln.at, vals[0].text, 31, "pair value"));
                img.Put(pairs + sizeof(ZPDPAIR) * i, p);
            }
        } else {
            // The first loop has refused other forms, so this branch is "commands". Its lines
            // belong to groups; one left in s.lines stands before or outside them.
            if (!s.lines.empty())
                s.lines[0].at.Fail("variant outside a group");
            size_t n = s.groups.size();
            if (n > CMD_MAX_GROUPS)
                s.at.Fail("more than 512 groups");
            bool raw = NameEq(s.name, "BeginPage");
            size_t table = img.Alloc(sizeof(DWORD) * n);
            h.idx.dwCount = (DWORD)n;
            h.idx.dwTable = (DWORD)table;
            // Group and variant names are compared exactly.
            std::map<std::string, const Group *> groups;
            for (size_t g = 0; g < n; g++) {
                auto &gr = s.groups[g];
                if (gr.name.size() > 31)
                    gr.at.Fail("group name longer than 31 characters");
                // emplace leaves the earlier group in the map, which is how the message can give
                // the line of the first one.
                auto first = groups.emplace(gr.name, &gr);
                if (!first.second)
                    gr.at.Fail("duplicate group '" + gr.name + "' (first at line " +
                               std::to_string(first.first->second->at.line) + ")");
                size_t row = img.Alloc(sizeof(CMDGROUPROW));
                img.U32(table + sizeof(DWORD) * g, (uint32_t)row);
                CMDGROUPROW grow = {};
                PutChars(grow.szName, gr.name);
                grow.dwVariants = (DWORD)gr.variants.size();
                // Variant rows are held back with their offsets until the group is done, because
                // dwNext of a row is known only when the following row is allocated.
                std::vector<std::pair<size_t, CMDVARIANTROW>> rows;
                std::map<std::string, const Line *> variants;
                for (auto &ln : gr.variants) {
                    if (ln.key.size() > 31)
                        ln.at.Fail("variant name longer than 31 characters");
                    if (!variants.emplace(ln.key, &ln).second)
                        ln.at.Fail("duplicate variant '" + ln.key + "' in group '" + gr.name + "'");
                    std::string text;
                    if (raw) {
                        // Page-start words are stored as they read, unquoted.
                        std::string r = ln.rawRest;
                        if (!r.empty() && r[0] == '"') {
                            // A lone quote is both the first and the last character, so it takes
                            // the size test to refuse it.
                            if (r.size() < 2 || r.back() != '"')
                                ln.at.Fail("missing closing quote");
                            text = r.substr(1, r.size() - 2);
                        } else {
                            text = r;
                        }
                        if (text.compare(0, 4, "VDU/") == 0) {
                            size_t a = text.find('/', 4), b2 = a == std::string::npos ? a : text.find('_', 4);
                            if (b2 == std::string::npos || b2 - 4 > 3)
                                ln.at.Fail("vendor-unique word needs 'VDU/tag_value' with a tag of at most 3 characters");
                        }
                    } else {
                        CheckTemplate(ln.at, ln.rawRest);
                        // CheckTemplate changes nothing: quotes, escapes and /OMIT are stored as
                        // written.
                        text = ln.rawRest;
                    }
                    // Converted before the length check, because the limit counts bytes in the
                    // target code page and a character may need more than one.
                    text = ToAnsi(ln.at, text, src.ansiCodePage);
                    if (text.size() > CMD_MAX_TEMPLATE)
                        ln.at.Fail("template too long for its field (" + std::to_string(text.size()) + " > 511 bytes)");
                    size_t vr = img.Alloc(sizeof(CMDVARIANTROW));
                    CMDVARIANTROW v = {};
                    PutChars(v.szName, ln.key);
                    // One more than the bytes of the text: 10 bytes give 11, an empty text gives
                    // 1.
                    v.dwLength = (DWORD)text.size() + 1;
                    img.StrA(vr + offsetof(CMDVARIANTROW, dwTemplate), text);
                    // Links the rows in source order. With rows at 200 and 260, dwFirst becomes
                    // 200 and the first row's dwNext 260; the last row keeps 0, and so does
                    // dwFirst in a group without variants.
                    if (rows.empty())
                        grow.dwFirst = (DWORD)vr;
                    else
                        rows.back().second.dwNext = (DWORD)vr;
                    rows.emplace_back(vr, v);
                }
                img.Put(row, grow);
                for (auto &v : rows)
                    img.Put(v.first, v.second);
            }
        }
        // Add copies h, so its index must be complete by now; later changes to h would be lost.
        chain.Add(hdr, h, next);
    }
    // Must come last: it pools the strings and takes the image size as the end offset, so nothing
    // may be allocated after it.
    chain.Finish(img, file, next);
}

} // namespace zpdc
