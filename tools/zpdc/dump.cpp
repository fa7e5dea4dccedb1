// Description compiler: readable listing of a compiled file.  The container
// is walked with the driver's own reader, so the listing shows what the
// driver reads.
#include "compile.h"

#include "zpd/zpdfile.h"

#include <cstdio>
#include <cstring>

namespace zpdc {

namespace {

std::string Quote(const std::string &s)
{
    std::string r = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            r += '\\';
            r += (char)c;
        } else if (c < 0x20) {
            char b[8];
            snprintf(b, sizeof b, "\\x%02X", c);
            r += b;
        } else {
            r += (char)c;
        }
    }
    return r + "\"";
}

std::string Fixed(const char *p, size_t n)
{
    size_t k = 0;
    while (k < n && p[k])
        k++;
    return std::string(p, k);
}

struct Dumper {
    ZPDFILE f;
    std::string &o;
    const std::vector<uint8_t> &b;

    uint32_t U32(size_t at)
    {
        DWORD v = 0;
        ReadZpdDword(&f, (DWORD)at, &v);
        return v;
    }
    std::string A(DWORD off)
    {
        CHAR s[ZPD_MAX_STRING + 1];
        if (!off || !ReadZpdStringA(&f, off, s, sizeof s))
            return "";
        return s;
    }
    std::string W(DWORD off)
    {
        WCHAR s[ZPD_MAX_STRING + 1];
        if (!off || !ReadZpdStringW(&f, off, s, ZPD_MAX_STRING + 1))
            return "";
        std::u16string u;
        for (int i = 0; s[i]; i++)
            u += (char16_t)s[i];
        // \n is stored as backslash + n and stays so; other backslashes,
        // quotes and control characters are escaped as the source writes them.
        std::string t = Utf16ToUtf8(u), r = "\"";
        for (size_t i = 0; i < t.size(); i++) {
            char c = t[i];
            if (c == '\\' && i + 1 < t.size() && t[i + 1] == 'n') {
                r += "\\n";
                i++;
            } else if (c == '\\' || c == '"') {
                r += '\\';
                r += c;
            } else if ((unsigned char)c < 0x20) {
                char hex[8];
                snprintf(hex, sizeof hex, "\\x%02X", (unsigned char)c);
                r += hex;
            } else {
                r += c;
            }
        }
        return r + "\"";
    }
    void Line(const std::string &s) { o += s + "\n"; }
    void Printf(const char *fmt, ...) __attribute__((format(printf, 2, 3)))
    {
        char buf[1024];
        va_list ap;
        va_start(ap, fmt);
        vsnprintf(buf, sizeof buf, fmt, ap);
        va_end(ap);
        o += buf;
    }

    // " First:Second" for each text pair of the array whose count and place
    // stand at rCount, rCount + 4 (each half `half` bytes); pairs past the
    // end of the file are left out.
    void ColonPairs(size_t rCount, size_t half)
    {
        DWORD n = U32(rCount), arr = U32(rCount + 4);
        for (DWORD k = 0; k < n && (size_t)arr + 2 * half * ((size_t)k + 1) <= b.size(); k++)
            Printf(" %s:%s", Fixed((const char *)&b[arr + 2 * half * k], half).c_str(),
                   Fixed((const char *)&b[arr + 2 * half * k + half], half).c_str());
    }

    void Container();
    void Section(const ZPDSECT &s);
    void Command();
    void Constraint();
};

void Dumper::Section(const ZPDSECT &s)
{
    uint32_t form = U32(s.dwOffset + 36);
    const char *fn = FormName(form);
    Printf("\n[%s]", Fixed(s.hdr.szName, 32).c_str());
    if (fn)
        Printf(" : %s", fn);
    Printf("    ; at %u, %u records\n", s.dwOffset, s.idx.dwCount);
    if (form == kFormValue) {
        ZPDRANGE r;
        if (ReadZpdRangeItem(&f, s.dwOffset + ZPD_SECTION_RANGE_AT, &r)) {
            ZPDEDITRULEHEAD h;
            ReadZpdBlock(&f, s.dwOffset + 64, sizeof h, &h);
            auto bound = [](LONG v) { return v == ZPD_NO_BOUND ? std::string("none") : std::to_string(v); };
            auto code = [](DWORD v, std::initializer_list<std::pair<DWORD, const char *>> names) {
                for (auto &n : names)
                    if (n.first == v)
                        return std::string(n.second);
                return std::to_string(v);
            };
            Printf("min = %s\nmax = %s\ndefault = %d\nkind = %s\nminlen = %u\nmaxlen = %u\n", bound(r.nMin).c_str(),
                   bound(r.nMax).c_str(), r.nDefault,
                   code(h.dwKind, {{ZPD_EDIT_TEXTW, "textw"}, {ZPD_EDIT_TEXTA, "texta"}, {ZPD_EDIT_NUMBER, "number"}}).c_str(),
                   h.dwMinLength, h.dwMaxLength);
            DWORD p = s.dwOffset + 112;
            static const char *names[4] = {"letters", "digits", "symbols", "dbcs"};
            for (int k = 0; k < 4; k++) {
                DWORD mode = U32(p), n = U32(p + 4);
                if (n > 4096 || p + 8 + n > b.size())
                    return;
                if (mode) {
                    std::string bytes;
                    for (DWORD q = 0; q < n; q++)
                        bytes += (char)b[p + 8 + q];
                    Printf("%s = %s %s\n", names[k],
                           code(mode, {{ZPD_FILTER_ALLOW, "allow"}, {ZPD_FILTER_DENY, "deny"}}).c_str(),
                           Quote(bytes).c_str());
                }
                p += 8 + n;
            }
            Printf("typing = %s", code(U32(p), {{ZPD_CHECK_FILTER, "filter"}, {ZPD_CHECK_RANGE, "range"},
                                                {ZPD_CHECK_NONE, "none"}}).c_str());
            int last = 4;
            while (last > 0 && !U32(p + 4 * last))
                last--;
            for (int k = 1; k <= last; k++)
                Printf(" %u", U32(p + 4 * k));
            Printf("\n");
            if (U32(p + 20)) {
                Printf("length = %s", code(U32(p + 20), {{ZPD_CHECK_LENGTH, "check"}}).c_str());
                int lastL = 4;
                while (lastL > 0 && !U32(p + 20 + 4 * lastL))
                    lastL--;
                for (int k = 1; k <= lastL; k++)
                    Printf(" %u", U32(p + 20 + 4 * k));
                Printf("\n");
            }
        }
        return;
    }
    if (form == kFormPairs || form == kFormLongPairs) {
        ZPDINDEX pairs;
        if (!ReadZpdPairIndex(&f, &s, &pairs))
            return;
        for (DWORD i = 0; i < pairs.dwCount; i++) {
            if (form == kFormPairs) {
                ZPDPAIR p;
                if (!ReadZpdPair(&f, &pairs, i, &p))
                    break;
                Printf("%s = %s\n", p.szKey, Quote(p.szValue).c_str());
            } else {
                ZPDLONGPAIR p;
                if (!ReadZpdLongPair(&f, &pairs, i, &p))
                    break;
                if (p.szKey[0])
                    Printf("%s = %s\n", p.szKey, Quote(p.szValue).c_str());
            }
        }
        return;
    }
    // Lists: the chain gives keys and texts, the table the typed records.
    ZPDCHAIN ch;
    ZpdChainBegin(&s, &ch);
    ZPDENTRY e;
    DWORD eoff;
    DWORD i = 0;
    while (ZpdChainNext(&f, &ch, &e, &eoff)) {
        DWORD rec = 0;
        ReadZpdRecordOffset(&f, &s.idx, i, &rec);
        bool def = rec == s.idx.dwDefault || eoff == s.idx.dwDefault;
        std::string key = A(e.dwKey);
        bool plain = true;
        for (char c : key)
            if (c == ' ' || c == '"' || c == '=' || c == ';')
                plain = false;
        Printf("%s%s =", def ? "*" : "", plain ? key.c_str() : Quote(key).c_str());
        if (e.dwText)
            Printf(" %s", W(e.dwText).c_str());
        if (e.dwValueA)
            Printf(" ansi:%s", Quote(A(e.dwValueA)).c_str());
        static const size_t kNeed[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 148, 156, 320, 620, 32, 28, 80, 20, 24, 36, 64, 40, 16};
        size_t need = form < sizeof(kNeed) / sizeof(kNeed[0]) ? kNeed[form] : 0;
        // Typed fields only of a record that lies wholly inside the file.
        const BYTE *r = need && rec && (size_t)rec + need <= b.size() ? &b[rec] : nullptr;
        auto I = [&](size_t at) { return (int32_t)U32(rec + at); };
        auto C = [&](size_t at, size_t n) { return (size_t)rec + at + n <= b.size() ? Fixed((const char *)&b[rec + at], n) : std::string(); };
        switch (r ? form : 0) {
        case kFormOption:
            Printf(" id=%d", I(12));
            if (!C(16, 128).empty())
                Printf(" dev=%s", Quote(C(16, 128)).c_str());
            break;
        case kFormTrayType:
            Printf(" id=%d value=%d", I(12), I(24));
            if (!C(92, 64).empty()) // two texts of 64
                Printf(" dev=%s dev2=%s", Quote(C(28, 64)).c_str(), Quote(C(92, 64)).c_str());
            else if (!C(28, 128).empty())
                Printf(" dev=%s", Quote(C(28, 128)).c_str());
            break;
        case kFormOutSize:
            Printf(" id=%d w=%d l=%d", I(16), I(24), I(28));
            if (U32(rec + 308))
                Printf(" name2=%s", W(U32(rec + 308)).c_str());
            if (I(312) || I(316))
                Printf(" v1=%d v2=%d", I(312), I(316));
            break;
        case kFormPaper:
            Printf(" id=%d w=%d l=%d", I(16), I(24), I(28));
            if (I(32) || I(36))
                Printf(" maxw=%d maxl=%d", I(32), I(36));
            if (I(288))
                Printf(" margins=(%d,%d,%d,%d)", I(136), I(140), I(144), I(148));
            if (I(40)) {
                Printf(" dots=(");
                for (int k = 0; k < 6 && I(44 + 12 * k); k++)
                    Printf("%s(%d,%d,%d)", k ? "," : "", I(44 + 12 * k), I(48 + 12 * k), I(52 + 12 * k));
                Printf(")");
            }
            if (U32(rec + 308))
                Printf(" caption=%s", W(U32(rec + 308)).c_str());
            if (!C(312, 128).empty())
                Printf(" dev=%s", Quote(C(312, 128)).c_str());
            if (I(440))
                Printf(" autobindrev=%d", I(440));
            if (I(444))
                Printf(" printpos=%d", I(444));
            if (!C(448, 32).empty())
                Printf(" layout=(%s,%d,%d,%d,%s)", C(448, 32).c_str(), I(480), I(484), I(488),
                       Quote(C(492, 128)).c_str());
            break;
        case kFormResolution:
            Printf(" h=%d v=%d hv=%d", I(20), I(24), I(28));
            break;
        case kFormShort:
            Printf(" id=%d", I(12));
            if (I(16) || I(20) || I(24))
                Printf(" v=(%d,%d,%d)", I(16), I(20), I(24));
            break;
        case kFormWatermark:
            if (U32(rec + 32))
                Printf(" text=%s", W(U32(rec + 32)).c_str());
            if (U32(rec + 44))
                Printf(" font=%s", W(U32(rec + 44)).c_str());
            Printf(" style=%d size=%d angle=%d x=%d y=%d frame=%d bk=%d first=%d repeat=%d", (int16_t)U32(rec + 48),
                   (uint16_t)U32(rec + 52), (int16_t)U32(rec + 60), I(64), I(68), (uint16_t)U32(rec + 72), b[rec + 76],
                   b[rec + 77], b[rec + 78]);
            break;
        case kFormSupply:
            Printf(" flag=%d", b[rec + 16]);
            break;
        case kFormMachine:
            ColonPairs(rec + 16, 16);
            break;
        case kFormFontFilter:
            Printf(" %u", U32(rec + 32));
            break;
        case kFormFontSub:
            Printf(" %s", Quote(C(32, 32)).c_str());
            break;
        case kFormColorCmd:
            ColonPairs(rec + 32, 32);
            break;
        case kFormCountry:
            Printf(" %u", U32(rec));
            break;
        default:
            break;
        }
        Printf("\n");
        i++;
    }
    if (i != s.idx.dwCount)
        Printf("; the chain ends after %u of %u records\n", i, s.idx.dwCount);
}

void Dumper::Container()
{
    ZPDFILEHEADER h = {0, 0};
    ReadZpdBlock(&f, 0, sizeof h, &h);
    // The common description holds only its "Version" section.
    ZPDSECTION first;
    bool common = ReadZpdSectionHeader(&f, 8, &first) && ZpdNameEqual(first.szName, "Version") &&
                  first.dwNext >= h.dwEndOffset;
    Printf("@file = %s\n; %zu bytes, end offset %u\n", common ? "PDCOMMON" : "PDDEVDEP", b.size(), h.dwEndOffset);
    DWORD off = 8;
    for (size_t guard = 0; off < h.dwEndOffset && guard < b.size() / 52 + 1; guard++) {
        ZPDSECT s;
        memset(&s, 0, sizeof s);
        s.dwOffset = off;
        if (!ReadZpdSectionHeader(&f, off, &s.hdr))
            break;
        if (ReadZpdSectionIndex(&f, off + ZPD_SECTION_INDEX_AT, &s.idx))
            Section(s);
        else
            Printf("\n[%s]    ; at %u, unreadable index\n", Fixed(s.hdr.szName, 32).c_str(), off);
        off = s.hdr.dwNext;
    }
}

void Dumper::Command()
{
    Printf("@file = PDCMDSET\n; %zu bytes, end offset %u\n", b.size(), U32(4));
    DWORD off = 8, end = U32(4);
    for (size_t guard = 0; off < end && off + 48 <= b.size() && guard < b.size() / 40 + 1; guard++) {
        CMDSECTIONROW row;
        CMDINDEX idx;
        ReadZpdBlock(&f, off, sizeof row, &row);
        ReadZpdBlock(&f, off + 40, sizeof idx, &idx);
        std::string name = Fixed(row.szName, 32);
        if (NameEq(name, "PJL_Encryption")) {
            Printf("\n[%s] : pairs\n", name.c_str());
            DWORD y = U32(idx.dwTable);
            CMDPAIRINDEX pi = {0, 0};
            ReadZpdBlock(&f, y, sizeof pi, &pi);
            for (DWORD k = 0; k < pi.dwCount && k < 256; k++) {
                ZPDPAIR p;
                if (!ReadZpdBlock(&f, pi.dwPairs + 64 * k, sizeof p, &p))
                    break;
                Printf("%s = %s\n", Fixed(p.szKey, 32).c_str(), Fixed(p.szValue, 32).c_str());
            }
        } else if (U32(off + 32)) {
            Printf("\n[%s] : entries\n", name.c_str());
            DWORD e = row.dwFirstEntry;
            for (DWORD k = 0; k < idx.dwCount && k < 4096 && e; k++) {
                ZPDENTRY en;
                if (!ReadZpdEntry(&f, e, &en))
                    break;
                Printf("%s = %s\n", A(en.dwKey).c_str(), W(en.dwText).c_str());
                e = en.dwNext;
            }
        } else {
            Printf("\n[%s] : commands\n", name.c_str());
            for (DWORD g = 0; g < idx.dwCount && g < CMD_MAX_GROUPS; g++) {
                DWORD go = U32(idx.dwTable + 4 * g);
                CMDGROUPROW gr;
                if (!ReadZpdBlock(&f, go, sizeof gr, &gr))
                    break;
                Printf("group %s\n", Fixed(gr.szName, 32).c_str());
                DWORD v = gr.dwFirst;
                for (DWORD k = 0; k < gr.dwVariants && k < 4096; k++) {
                    CMDVARIANTROW vr;
                    if (!ReadZpdBlock(&f, v, sizeof vr, &vr))
                        break;
                    std::string t;
                    for (DWORD q = 0; q + 1 < vr.dwLength && q < 512 && vr.dwTemplate + q < b.size(); q++)
                        t += (char)b[vr.dwTemplate + q];
                    Printf("  %s = %s\n", Fixed(vr.szName, 32).c_str(), t.c_str());
                    v = vr.dwNext;
                }
            }
        }
        DWORD next = row.dwNext;
        if (next <= off)
            break;
        off = next;
    }
}

void Dumper::Constraint()
{
    CONSTRHEADER h;
    memset(&h, 0, sizeof h);
    ReadZpdBlock(&f, 0, sizeof h, &h);
    Printf("@file = PDUICORE\n; %zu bytes, %d rules, %u conditions, %u tokens, %u actions\n", b.size(), h.nRules,
           h.nConds, h.nTokens, h.nActions);
    if (h.szVerKey[0])
        Printf("@version %s = %s\n", Fixed(h.szVerKey, 64).c_str(), Quote(Fixed(h.szVerValue, 128)).c_str());
    auto w = [](const WCHAR *p) {
        std::u16string u;
        for (int i = 0; i < 32 && p[i]; i++)
            u += (char16_t)p[i];
        return Utf16ToUtf8(u);
    };
    DWORD ci = 0, ti = 0, ai = 0;
    for (LONG k = 0; k < h.nRules && k < 100000; k++) {
        CONSTRRULEFILE r;
        if (!ReadZpdBlock(&f, h.dwRules + 292 * (DWORD)k, sizeof r, &r))
            break;
        static const char *types[] = {"depend", "prohibit", "hint", "perpage"};
        const char *t = r.nType >= 1022 && r.nType <= 1025 ? types[r.nType - 1022] : "?";
        Printf("rule %s subject=%s", t, w(r.subject.szFeature).c_str());
        if (r.subject.szValue[0])
            Printf("=%s", w(r.subject.szValue).c_str());
        if (r.target.szValue[0])
            Printf(" target=%s", w(r.target.szValue).c_str());
        // Postfix back to infix.
        std::vector<std::string> st;
        for (LONG q = 0; q < r.nTokens && q < 4096; q++) {
            DWORD tok = U32(h.dwTokens + 4 * (ti + (DWORD)q));
            if (tok == CONSTR_TOK_END)
                break;
            if ((tok == CONSTR_TOK_AND || tok == CONSTR_TOK_OR) && st.size() >= 2) {
                std::string b2 = st.back();
                st.pop_back();
                std::string a2 = st.back();
                st.pop_back();
                st.push_back("(" + a2 + (tok == CONSTR_TOK_AND ? " && " : " || ") + b2 + ")");
                continue;
            }
            CONSTRCOND c;
            memset(&c, 0, sizeof c);
            ReadZpdBlock(&f, h.dwConds + 132 * (ci + tok), sizeof c, &c);
            const char *op = c.nOperator == CONSTR_OP_EQ ? "==" : c.nOperator == CONSTR_OP_NE ? "!=" :
                             c.nOperator == CONSTR_OP_LT ? "<" : c.nOperator == CONSTR_OP_GT ? ">" :
                             c.nOperator == CONSTR_OP_LE || c.nOperator == 1012 ? "<=" :
                             c.nOperator == CONSTR_OP_GE || c.nOperator == 1014 ? ">=" : "??";
            st.push_back(w(c.szFeature) + " " + op + " " + w(c.szValue));
        }
        std::string e = st.empty() ? "" : st.back();
        if (e.size() > 2 && e[0] == '(' && e.back() == ')')
            e = e.substr(1, e.size() - 2);
        Printf(" if %s do ", e.c_str());
        for (BYTE q = 0; q < r.nActions; q++) {
            CONSTRACTION a = {0, 0};
            ReadZpdBlock(&f, h.dwActions + 8 * (ai + q), sizeof a, &a);
            static const char *names[] = {"disable", "change", "prohibit", "stopicon", "evaluate"};
            const char *n = a.nAction >= 1028 && a.nAction <= 1032 ? names[a.nAction - 1028] : "?";
            if (a.nAction == CONSTR_ACT_DISABLE)
                Printf("%s%s", q ? ", " : "", n);
            else
                Printf("%s%s(%u)", q ? ", " : "", n, a.nParam);
        }
        Printf("\n");
        ci += r.nConds;
        ti += (DWORD)r.nTokens;
        ai += r.nActions;
    }
}

} // namespace

bool Dump(const std::vector<uint8_t> &bytes, std::string *out)
{
    out->clear();
    Dumper d{{}, *out, bytes};
    ZpdAttachBuffer(&d.f, bytes.data(), (DWORD)bytes.size());
    if (bytes.size() < 8)
        return false;
    uint32_t magic = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | (uint32_t)bytes[3] << 24;
    if (magic == ZPD_MAGIC_CONTAINER)
        d.Container();
    else if (magic == ZPD_MAGIC_COMMAND)
        d.Command();
    else if (bytes.size() >= 240)
        d.Constraint();
    else
        return false;
    return true;
}

} // namespace zpdc
