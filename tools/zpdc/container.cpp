// Description compiler: the container of PDDEVDEP.ZPD and PDCOMMON.ZPD
// (section chain, list, pair and value sections).
#include "compiler.h"

#include <set>

namespace zpdc {

void Ctx::ListSection(const zpdc::Section &s, size_t hdr, uint32_t form)
{
    const auto &lines = s.lines;
    size_t n = lines.size();
    if (n == 0)
        s.at.Fail("section [" + s.name + "] has no records, so it has no default record");
    size_t defIndex = 0;
    int defaults = 0;
    for (size_t i = 0; i < n; i++)
        if (lines[i].isDefault) {
            if (++defaults > 1)
                lines[i].at.Fail("more than one default record in [" + s.name + "]");
            defIndex = i;
        }
    bool message = IsMessageTable(s.name);
    std::map<long long, int> rows;
    for (size_t i = 0; i < n; i++) {
        const Line &ln = lines[i];
        for (size_t j = 0; j < i; j++)
            if (NameEq(lines[j].key, ln.key))
                ln.at.Fail("duplicate keyword '" + ln.key + "' in [" + s.name + "] (first at line " +
                           std::to_string(lines[j].at.line) + ")");
        if (message) {
            long long row = 0;
            size_t d = ln.key.find_first_of("0123456789");
            if (d != std::string::npos)
                row = strtoll(ln.key.c_str() + d, nullptr, 10);
            if (rows.count(row))
                ln.at.Fail("duplicate message row " + std::to_string(row) + " in [" + s.name + "] (first at line " +
                           std::to_string(rows[row]) + ")");
            if (row >= 999)
                ln.at.Fail("message row " + std::to_string(row) + " is outside 0..998");
            rows[row] = ln.at.line;
        }
    }

    static const size_t kRecSize[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 148, 156, 320, 620, 32, 28, 80, 20, 24, 36, 64, 40, 16};
    size_t recSize = form < sizeof(kRecSize) / sizeof(kRecSize[0]) ? kRecSize[form] : 0;
    bool keyed = form == kFormEntries || (form >= kFormOption && form <= kFormSupply);

    // The entry chain: one entry per record, in file order.
    std::vector<size_t> entries(n);
    for (size_t i = 0; i < n; i++)
        entries[i] = img.Alloc(sizeof(ZPDENTRY));
    size_t table = img.Alloc(4 * n);
    std::vector<size_t> recs(n);
    for (size_t i = 0; i < n; i++)
        recs[i] = recSize ? img.Alloc(recSize) : entries[i];

    size_t maxText = message ? 289 : ZPD_MAX_STRING;
    for (size_t i = 0; i < n; i++) {
        const Line &ln = lines[i];
        std::string key = Ansi(ln.at, ln.key, 31, "keyword");
        if (key.empty())
            ln.at.Fail("empty keyword");
        std::u16string text;
        std::string ansiValue;
        bool hasAnsi = false;
        for (auto &v : ln.words)
            if (v.kind == Value::kString && v.ansi) {
                ansiValue = Ansi(ln.at, v.text, 289, "ANSI text");
                hasAnsi = true;
            }
        if (ln.hasDisplay && form != kFormFontSub)
            text = Text(ln.at, ln.display.text, maxText, "display text");
        size_t e = entries[i];
        img.StrA(e + 0, key);
        if (hasAnsi)
            img.StrA(e + 4, ansiValue);
        img.StrW(e + 8, text);
        if (i + 1 < n)
            img.U32(e + 12, (uint32_t)entries[i + 1]);
        img.U32(table + 4 * i, (uint32_t)recs[i]);
        if (form == kFormEntries) {
            CheckAttrs(ln, {});
            for (auto &v : ln.words)
                if (!(v.kind == Value::kString && v.ansi))
                    ln.at.Fail("unexpected value in an entry line");
            continue;
        }
        size_t r = recs[i];
        if (keyed) {
            img.StrA(r + 0, key);
            if (form != kFormWatermark && form != kFormSupply)
                img.StrW(r + 8, text);
        }
        Record(ln, form, r);
    }
    // The default record: the typed record where it starts with its key,
    // else the entry of the chain.
    size_t def = keyed ? recs[defIndex] : entries[defIndex];
    img.U32(hdr + 32, (uint32_t)entries[0]);
    img.U32(hdr + 52, (uint32_t)n);
    img.U32(hdr + 56, (uint32_t)def);
    img.U32(hdr + 60, (uint32_t)table);
    img.U32(hdr + 40, (uint32_t)recSize);
}

void Ctx::PairSection(const zpdc::Section &s, size_t hdr, bool longPairs)
{
    const auto &lines = s.lines;
    size_t n = lines.size();
    if (n == 0)
        s.at.Fail("section [" + s.name + "] has no pairs");
    size_t valueMax = longPairs ? 255 : 31;
    std::vector<std::pair<std::string, std::string>> kv;
    bool feature = NameEq(s.name, "FeatureSetting");
    for (size_t i = 0; i < n; i++) {
        const Line &ln = lines[i];
        if (ln.isDefault)
            ln.at.Fail("a pair has no default marker");
        CheckAttrs(ln, {});
        for (size_t j = 0; j < i; j++)
            if (NameEq(lines[j].key, ln.key))
                ln.at.Fail("duplicate keyword '" + ln.key + "' in [" + s.name + "] (first at line " +
                           std::to_string(lines[j].at.line) + ")");
        auto vals = Vals(ln);
        if (vals.size() != 1 || vals[0].kind == Value::kList)
            ln.at.Fail("one value was expected for '" + ln.key + "'");
        std::string k = Ansi(ln.at, ln.key, 31, "pair key");
        std::string v = Ansi(ln.at, vals[0].text, valueMax, "pair value");
        if (feature)
            CheckFeatureValue(ln, k, v);
        kv.emplace_back(k, v);
    }
    // Chain entries {key, value} for the chain readers, then the table, whose
    // first slot names the nested index of the pair array.
    std::vector<size_t> entries(n);
    for (size_t i = 0; i < n; i++)
        entries[i] = img.Alloc(16);
    if (!longPairs) {
        size_t table = img.Alloc(4);
        size_t nested = img.Alloc(12);
        size_t array = img.Alloc(64 * n);
        img.U32(table, (uint32_t)nested);
        img.U32(nested, (uint32_t)n);
        img.U32(nested + 8, (uint32_t)array);
        for (size_t i = 0; i < n; i++) {
            img.Chars(array + 64 * i, kv[i].first);
            img.Chars(array + 64 * i + 32, kv[i].second);
        }
        img.U32(hdr + 52, 1);
        img.U32(hdr + 60, (uint32_t)table);
    } else {
        // Long pairs serve two readers: the nested index {n+1, -, array} whose
        // array starts with an empty record, and a table whose slots 1..n
        // name the records themselves.
        size_t table = img.Alloc(4 * (n + 1));
        size_t nested = img.Alloc(12);
        size_t array = img.Alloc(288 * (n + 1));
        img.U32(table, (uint32_t)nested);
        img.U32(nested, (uint32_t)(n + 1));
        img.U32(nested + 8, (uint32_t)array);
        for (size_t i = 0; i < n; i++) {
            size_t rec = array + 288 * (i + 1);
            img.U32(table + 4 * (i + 1), (uint32_t)rec);
            img.Chars(rec, kv[i].first);
            img.Chars(rec + 32, kv[i].second);
        }
        img.U32(hdr + 52, (uint32_t)(n + 1));
        img.U32(hdr + 60, (uint32_t)table);
    }
    for (size_t i = 0; i < n; i++) {
        img.StrA(entries[i], kv[i].first);
        img.StrA(entries[i] + 4, kv[i].second);
        if (i + 1 < n)
            img.U32(entries[i] + 12, (uint32_t)entries[i + 1]);
    }
    img.U32(hdr + 32, (uint32_t)entries[0]);
    img.U32(hdr + 56, (uint32_t)entries[0]);
    img.U32(hdr + 40, longPairs ? 288 : 64);
}

void Ctx::ValueSection(const zpdc::Section &s, size_t hdr)
{
    // Block at section + 64: the range and, behind it, a complete edit rule.
    LONG mn = 0, mx = 0, df = 0;
    bool hasMin = false, hasMax = false, hasDef = false;
    uint32_t kind = ZPD_EDIT_NUMBER, minLen = 0, maxLen = 0;
    uint32_t typing[5] = {ZPD_CHECK_NONE, 0, 0, 0, 0};
    uint32_t length[5] = {0, 0, 0, 0, 0};
    struct Filter {
        uint32_t mode = 0;
        std::string bytes;
    } filters[4];
    static const char *kFilterNames[4] = {"letters", "digits", "symbols", "dbcs"};
    std::set<std::string> seen;
    for (auto &ln : s.lines) {
        CheckAttrs(ln, {});
        if (ln.isDefault)
            ln.at.Fail("a value line has no default marker");
        if (!seen.insert(Upper(ln.key)).second)
            ln.at.Fail("duplicate keyword '" + ln.key + "' in [" + s.name + "]");
        auto vals = Vals(ln);
        if (vals.empty())
            ln.at.Fail("a value was expected for '" + ln.key + "'");
        auto bound = [&](LONG *out, bool *has) {
            if (NameEq(vals[0].text, "none"))
                *out = ZPD_NO_BOUND;
            else
                *out = (LONG)Number(ln.at, vals[0], ln.key);
            *has = *out != ZPD_NO_BOUND;
        };
        const std::string &k = ln.key;
        int fi = -1;
        for (int q = 0; q < 4; q++)
            if (NameEq(k, kFilterNames[q]))
                fi = q;
        if (NameEq(k, "min"))
            bound(&mn, &hasMin);
        else if (NameEq(k, "max"))
            bound(&mx, &hasMax);
        else if (NameEq(k, "default")) {
            df = (LONG)Number(ln.at, vals[0], k);
            hasDef = true;
        } else if (NameEq(k, "kind"))
            kind = CodeOf(ln, vals[0], {{"textw", 101}, {"texta", 102}, {"number", 103}});
        else if (NameEq(k, "minlen"))
            minLen = (uint32_t)Number(ln.at, vals[0], k);
        else if (NameEq(k, "maxlen"))
            maxLen = (uint32_t)Number(ln.at, vals[0], k);
        else if (NameEq(k, "typing") || NameEq(k, "length")) {
            uint32_t *dst = NameEq(k, "typing") ? typing : length;
            dst[0] = CodeOf(ln, vals[0], {{"filter", 111}, {"range", 112}, {"none", 114}, {"check", 113}, {"off", 0}});
            if (vals.size() > 5)
                ln.at.Fail(k + ": mode and at most four message rows were expected");
            for (size_t q = 1; q < vals.size(); q++)
                dst[q] = (uint32_t)Number(ln.at, vals[q], k);
        } else if (fi >= 0) {
            filters[fi].mode = CodeOf(ln, vals[0], {{"allow", 106}, {"deny", 107}, {"off", 0}});
            if (vals.size() > 2)
                ln.at.Fail(k + ": a mode and one string were expected");
            if (vals.size() == 2)
                filters[fi].bytes = ToAnsi(ln.at, vals[1].text, src.ansiCodePage);
        } else {
            ln.at.Fail("unknown value keyword '" + k + "'");
        }
    }
    if (kind < 101 || kind > 103)
        s.at.Fail("edit kind must be 101, 102 or 103");
    if (typing[0] != 111 && typing[0] != 112 && typing[0] != 114)
        s.at.Fail("typing check must be 111, 112 or 114");
    if (length[0] != 0 && length[0] != 113)
        s.at.Fail("length check must be 113 or off");
    for (auto &f : filters)
        if (f.mode != 0 && f.mode != 106 && f.mode != 107)
            s.at.Fail("filter mode must be allow (106) or deny (107)");
    if (hasMin && hasMax && mn > mx)
        s.at.Fail("minimum " + std::to_string(mn) + " is above maximum " + std::to_string(mx));
    if (hasDef && ((hasMin && df < mn) || (hasMax && df > mx)))
        s.at.Fail("default " + std::to_string(df) + " lies outside the range");
    if (minLen > maxLen && maxLen)
        s.at.Fail("minimum length above maximum length");
    size_t size = 48;
    for (auto &f : filters)
        size += 8 + f.bytes.size();
    size += 40;
    size_t at = img.Alloc(size);
    if (at != hdr + 64)
        s.at.Fail("internal: value block misplaced");
    img.U32(at + 24, kind);
    img.U32(at + 28, minLen);
    img.U32(at + 32, maxLen);
    img.U32(at + 36, (uint32_t)mn);
    img.U32(at + 40, (uint32_t)mx);
    img.U32(at + 44, (uint32_t)df);
    size_t p = at + 48;
    for (auto &f : filters) {
        img.U32(p, f.mode);
        img.U32(p + 4, (uint32_t)f.bytes.size());
        img.Chars(p + 8, f.bytes);
        p += 8 + f.bytes.size();
    }
    for (int q = 0; q < 5; q++)
        img.U32(p + 4 * q, typing[q]);
    for (int q = 0; q < 5; q++)
        img.U32(p + 20 + 4 * q, length[q]);
    img.U32(hdr + 40, (uint32_t)size);
}

void Ctx::Section(const zpdc::Section &s, size_t hdr, bool)
{
    uint32_t form = FormCodeOf(s.form);
    img.U32(hdr + 36, form);
    switch (form) {
    case kFormPairs:
        PairSection(s, hdr, false);
        break;
    case kFormLongPairs:
        PairSection(s, hdr, true);
        break;
    case kFormValue:
        ValueSection(s, hdr);
        break;
    case kFormEntries:
    case kFormOption:
    case kFormTrayType:
    case kFormOutSize:
    case kFormPaper:
    case kFormResolution:
    case kFormShort:
    case kFormWatermark:
    case kFormSupply:
    case kFormMachine:
    case kFormFontFilter:
    case kFormFontSub:
    case kFormColorCmd:
    case kFormCountry:
        ListSection(s, hdr, form);
        break;
    default:
        s.at.Fail("form '" + s.form + "' is not allowed in " + src.kind);
    }
}

void Ctx::Container()
{
    // Duplicate sections and forms.
    for (size_t i = 0; i < src.sections.size(); i++) {
        auto &s = src.sections[i];
        if (s.name.empty() || s.name.size() > 31)
            s.at.Fail("section name must have 1 to 31 characters");
        for (char ch : s.name)
            if ((unsigned char)ch >= 0x80 || ch == ' ')
                s.at.Fail("section name must be ASCII without blanks");
        for (size_t j = 0; j < i; j++)
            if (NameEq(src.sections[j].name, s.name))
                s.at.Fail("duplicate section [" + s.name + "] (first at line " +
                          std::to_string(src.sections[j].at.line) + ")");
        if (s.form.empty())
            s.at.Fail("unknown section form: [" + s.name + "] needs ': form'");
        if (!FormCodeOf(s.form) || FormCodeOf(s.form) == kFormCommands)
            s.at.Fail("unknown section form '" + s.form + "'");
        std::string known = SchemaForm(src.kind, s.name);
        if (!known.empty() && known != s.form)
            s.at.Fail("[" + s.name + "] is read as '" + known + "', not '" + s.form + "'");
        if (!s.groups.empty())
            s.at.Fail("command groups belong in PDCMDSET");
        // Every read is by exact name: a name nobody reads is most likely a typo.
        if (known.empty() && src.kind == "PDDEVDEP" && s.name.compare(0, 12, "EasySetName_") != 0) {
            bool choices = false;
            if (const zpdc::Section *opts = FindSection(src, "DeviceOption"))
                for (auto &ln : opts->lines)
                    choices |= NameEq(ln.key, s.name);
            if (!choices)
                Warn(s.at, "section [" + s.name + "] is read by nobody (unknown name)");
        }
    }
    CheckModel(*this);
    img.Alloc(8);
    img.U32(0, ZPD_MAGIC_CONTAINER);
    std::vector<size_t> hdrs;
    for (size_t i = 0; i < src.sections.size(); i++) {
        auto &s = src.sections[i];
        size_t hdr = img.Alloc(52 + 12);
        hdrs.push_back(hdr);
        img.Chars(hdr, s.name);
        Section(s, hdr, i + 1 == src.sections.size());
        if (i > 0)
            img.U32(hdrs[i - 1] + 48, (uint32_t)hdr);
    }
    img.Pool();
    uint32_t end = (uint32_t)img.b.size();
    if (!hdrs.empty())
        img.U32(hdrs.back() + 48, end);
    img.U32(4, end);
}

} // namespace zpdc
