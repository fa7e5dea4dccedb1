// Description compiler: the command file PDCMDSET.ZPD.
#include "compiler.h"

namespace zpdc {

namespace {

// Checks a stored template: "..." with escapes, then blanks and /OMIT.
void CheckTemplate(const Where &at, const std::string &t)
{
    if (t.empty() || t[0] != '"')
        at.Fail("a command template must be written in quotes");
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
                i += 3;
            } else {
                i++;
            }
            body += '?';
            continue;
        }
        body += c;
    }
    std::string rest = t.substr(i + 1);
    size_t p = rest.find_first_not_of(" \t");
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
        if (parts[0].size() > 3)
            at.Fail("placeholder maximum longer than 3 characters");
        if (!parts[2].empty() && parts[2] != "DES" && parts[2] != "AES")
            at.Fail("placeholder cipher must be DES, AES or empty, not '" + parts[2] + "'");
    }
}

} // namespace

void Ctx::CommandFile()
{
    for (size_t i = 0; i < src.sections.size(); i++) {
        auto &s = src.sections[i];
        if (s.name.empty() || s.name.size() > 31)
            s.at.Fail("section name must have 1 to 31 characters");
        for (size_t j = 0; j < i; j++)
            if (NameEq(src.sections[j].name, s.name))
                s.at.Fail("duplicate section [" + s.name + "]");
        if (s.form.empty())
            s.at.Fail("unknown section form: [" + s.name + "] needs ': form'");
        if (s.form != "commands" && s.form != "entries" && s.form != "pairs")
            s.at.Fail("unknown section form '" + s.form + "' in PDCMDSET");
        std::string known = SchemaForm(src.kind, s.name);
        if (!known.empty() && known != s.form)
            s.at.Fail("[" + s.name + "] is read as '" + known + "', not '" + s.form + "'");
        if (known.empty())
            Warn(s.at, "section [" + s.name + "] is read by nobody");
    }
    img.Alloc(8);
    img.U32(0, ZPD_MAGIC_COMMAND);
    std::vector<size_t> hdrs;
    for (size_t si = 0; si < src.sections.size(); si++) {
        auto &s = src.sections[si];
        size_t hdr = img.Alloc(40 + 8);
        hdrs.push_back(hdr);
        img.Chars(hdr, s.name);
        if (si > 0)
            img.U32(hdrs[si - 1] + 36, (uint32_t)hdr);
        if (s.form == "entries") {
            size_t n = s.lines.size();
            std::vector<size_t> e(n);
            for (size_t i = 0; i < n; i++)
                e[i] = img.Alloc(16);
            size_t table = img.Alloc(4 * n);
            for (size_t i = 0; i < n; i++) {
                auto &ln = s.lines[i];
                for (size_t j = 0; j < i; j++)
                    if (NameEq(s.lines[j].key, ln.key))
                        ln.at.Fail("duplicate keyword '" + ln.key + "'");
                img.StrA(e[i], Ansi(ln.at, ln.key, 31, "keyword"));
                if (ln.key == "Ver_Command" && ln.hasDisplay &&
                    Utf8ToUtf16(ln.at, ln.display.text).size() > 31)
                    Warn(ln.at, "version text longer than 31 characters is cut");
                img.StrW(e[i] + 8, Text(ln.at, ln.hasDisplay ? ln.display.text : "", ZPD_MAX_STRING, "text"));
                if (i + 1 < n)
                    img.U32(e[i] + 12, (uint32_t)e[i + 1]);
                img.U32(table + 4 * i, (uint32_t)e[i]);
            }
            img.U32(hdr + 32, n ? (uint32_t)e[0] : 0);
            img.U32(hdr + 40, (uint32_t)n);
            img.U32(hdr + 44, (uint32_t)table);
        } else if (s.form == "pairs") {
            size_t n = s.lines.size();
            size_t x = img.Alloc(4);
            size_t y = img.Alloc(8);
            size_t pairs = img.Alloc(64 * n);
            img.U32(hdr + 40, 1);
            img.U32(hdr + 44, (uint32_t)x);
            img.U32(x, (uint32_t)y);
            img.U32(y, (uint32_t)n);
            img.U32(y + 4, (uint32_t)pairs);
            for (size_t i = 0; i < n; i++) {
                auto &ln = s.lines[i];
                for (size_t j = 0; j < i; j++)
                    if (NameEq(s.lines[j].key, ln.key))
                        ln.at.Fail("duplicate keyword '" + ln.key + "'");
                auto vals = Vals(ln);
                if (vals.size() != 1 || vals[0].kind == Value::kList)
                    ln.at.Fail("one value was expected for '" + ln.key + "'");
                img.Chars(pairs + 64 * i, Ansi(ln.at, ln.key, 31, "pair key"));
                img.Chars(pairs + 64 * i + 32, Ansi(ln.at, vals[0].text, 31, "pair value"));
            }
        } else {
            if (!s.lines.empty())
                s.lines[0].at.Fail("variant outside a group");
            size_t n = s.groups.size();
            if (n > CMD_MAX_GROUPS)
                s.at.Fail("more than 512 groups");
            bool raw = NameEq(s.name, "BeginPage");
            size_t table = img.Alloc(4 * n);
            img.U32(hdr + 40, (uint32_t)n);
            img.U32(hdr + 44, (uint32_t)table);
            for (size_t g = 0; g < n; g++) {
                auto &gr = s.groups[g];
                if (gr.name.size() > 31)
                    gr.at.Fail("group name longer than 31 characters");
                for (size_t j = 0; j < g; j++)
                    if (s.groups[j].name == gr.name)
                        gr.at.Fail("duplicate group '" + gr.name + "' (first at line " +
                                   std::to_string(s.groups[j].at.line) + ")");
                size_t row = img.Alloc(40);
                img.U32(table + 4 * g, (uint32_t)row);
                img.Chars(row, gr.name);
                img.U32(row + 32, (uint32_t)gr.variants.size());
                size_t prev = 0;
                for (size_t v = 0; v < gr.variants.size(); v++) {
                    auto &ln = gr.variants[v];
                    if (ln.key.size() > 31)
                        ln.at.Fail("variant name longer than 31 characters");
                    for (size_t j = 0; j < v; j++)
                        if (gr.variants[j].key == ln.key)
                            ln.at.Fail("duplicate variant '" + ln.key + "' in group '" + gr.name + "'");
                    std::string text;
                    if (raw) {
                        // Page-start words are stored as they read, unquoted.
                        std::string r = ln.rawRest;
                        if (!r.empty() && r[0] == '"') {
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
                        text = ln.rawRest;
                    }
                    text = ToAnsi(ln.at, text, src.ansiCodePage);
                    if (text.size() > CMD_MAX_TEMPLATE)
                        ln.at.Fail("template too long for its field (" + std::to_string(text.size()) + " > 511 bytes)");
                    size_t vr = img.Alloc(44);
                    img.Chars(vr, ln.key);
                    img.U32(vr + 32, (uint32_t)text.size() + 1);
                    img.StrA(vr + 36, text);
                    if (v == 0)
                        img.U32(row + 36, (uint32_t)vr);
                    else
                        img.U32(prev + 40, (uint32_t)vr);
                    prev = vr;
                }
            }
        }
    }
    img.Pool();
    uint32_t end = (uint32_t)img.b.size();
    if (!hdrs.empty())
        img.U32(hdrs.back() + 36, end);
    img.U32(4, end);
}

} // namespace zpdc
