// Description compiler: readable listing of a compiled file.  The container
// is walked with the driver's own reader, so the listing shows what the
// driver reads.  Every record of the file is listed at most once: a damaged
// or crafted file whose offsets name the same records again and again gives
// a listing no longer than what the file holds.
#include "compiler.h"

#include "zpd/zpdfile.h"

#include <cstdarg>
#include <set>

#include <cstdio>
#include <cstring>

namespace zpdc {

namespace {

// Bytes from 0x80 up pass unchanged; the loop variable is unsigned so that they do not fall into
// the control character branch. A tab becomes \x09.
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

// Takes a field of n bytes that may be filled to its end without a terminating zero; the text ends
// at the first zero or at n.
std::string Fixed(const char *p, size_t n)
{
    size_t k = 0;
    while (k < n && p[k])
        k++;
    return std::string(p, k);
}

// The reader state, the output text and the raw bytes that all listing methods share. The output
// and the bytes are held by reference and must outlive the Dumper. `listed` spans the whole file,
// so an offset reached through two sections is still listed once.
struct Dumper {
    ZPDFILE f;
    std::string &o;
    const std::vector<uint8_t> &b;
    std::set<DWORD> listed; // offsets of the records listed so far

    // TRUE the first time a record at `off` is listed.
    bool Once(DWORD off) { return listed.insert(off).second; }
    // A record of type T at `off`, whole inside the file.
    template <class T> bool Rec(DWORD off, T *out) { return off && ReadZpdBlock(&f, off, sizeof *out, out); }

    uint32_t U32(size_t at)
    {
        // Starts at 0, which Rec() refuses as an offset, so callers can pass the result on without
        // a test of their own.
        DWORD v = 0;
        ReadZpdDword(&f, (DWORD)at, &v);
        return v;
    }
    // Gives the bare text, and callers add quotes where they want them. Offset 0 and an unreadable
    // string both give an empty result.
    std::string A(DWORD off)
    {
        CHAR s[ZPD_MAX_STRING + 1];
        if (!off || !ReadZpdStringA(&f, off, s, sizeof s))
            return "";
        return s;
    }
    // Unlike A(), returns the text already quoted and escaped. Offset 0 or a failed read gives a
    // result without even the quotes.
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
        // Runs over UTF-8 bytes. The parts of a multibyte character are all 0x80 or higher, so
        // none can be mistaken for a quote, backslash or control character.
        for (size_t i = 0; i < t.size(); i++) {
            char c = t[i];
            // The pair is copied as it stands and the n is skipped. A stored a\nb is listed
            // unchanged, while a\b becomes a\\b.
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
    // The attribute lets the compiler check the arguments against the format. The format counts as
    // argument 2 because the hidden `this` is argument 1.
    void Printf(const char *fmt, ...) __attribute__((format(printf, 2, 3)))
    {
        char buf[1024];
        va_list ap;
        va_start(ap, fmt);
        vsnprintf(buf, sizeof buf, fmt, ap);
        va_end(ap);
        o += buf;
    }

    // " First:Second" for each pair record T {szKey, szValue} of an array;
    // pairs past the end of the file are left out, and an array is listed
    // once.
    template <class T> void ColonPairs(DWORD n, DWORD arr)
    {
        // The count is tested first, so an empty array does not mark its offset as listed.
        if (!n || !Once(arr))
            return;
        T p;
        for (DWORD k = 0; k < n && Rec((DWORD)(arr + sizeof p * k), &p); k++)
            Printf(" %s:%s", Fixed(p.szKey, sizeof p.szKey).c_str(), Fixed(p.szValue, sizeof p.szValue).c_str());
    }

    void Container();
    void Section(const ZPDSECT &s);
    void Record(uint32_t form, DWORD rec);
    void Command();
    void Constraint();
};

// Picks one of three layouts by the form code: the value block, the pair array, or the entry chain
// with its record table. A code that is none of the first two, even an unknown one, is walked as a
// list.
void Dumper::Section(const ZPDSECT &s)
{
    uint32_t form = s.hdr.dwForm;
    const char *fn = FormName(form);
    Printf("\n[%s]", Fixed(s.hdr.szName, sizeof s.hdr.szName).c_str());
    if (fn)
        Printf(" : %s", fn);
    Printf("    ; at %u, %u records\n", s.dwOffset, s.idx.dwCount);
    if (form == kFormValue) {
        ZPDRANGE r;
        ZPDEDITRULEHEAD h;
        DWORD at = s.dwOffset + ZPD_SECTION_RANGE_AT;
        // The same bytes are read in two ways: as a range for the bounds and default, and as a
        // rule head for the kind and the lengths.
        if (!ReadZpdRangeItem(&f, at, &r) || !Rec(at, &h))
            return;
        auto bound = [](LONG v) { return v == ZPD_NO_BOUND ? std::string("none") : std::to_string(v); };
        // A code without a name is listed as its number, so an unexpected value stays visible.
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
        // From here p steps over parts of variable length, in the order in which ValueSection
        // writes them.
        DWORD p = at + sizeof h;
        static const char *names[4] = {"letters", "digits", "symbols", "dbcs"};
        for (int k = 0; k < 4; k++) {
            ZPDEDITFILTER fl;
            // The bytes are taken straight from b below, so head and text must first be shown to
            // lie inside the file. After a failure the place of the next part is unknown, and the
            // section ends.
            if (!Rec(p, &fl) || fl.cbChars > 4096 || p + sizeof fl + fl.cbChars > b.size())
                return;
            // A filter that is off gets no line, but p must still move past its head and bytes.
            if (fl.dwMode) {
                std::string bytes((const char *)&b[p + sizeof fl], fl.cbChars);
                Printf("%s = %s %s\n", names[k],
                       code(fl.dwMode, {{ZPD_FILTER_ALLOW, "allow"}, {ZPD_FILTER_DENY, "deny"}}).c_str(),
                       Quote(bytes).c_str());
            }
            p += sizeof fl + fl.cbChars;
        }
        ZPDEDITCHECK checks[2] = {};
        // The two checks lie back to back, so one read into the array fetches typing and length
        // together.
        Rec(p, &checks);
        // The message rows behind a check's mode, up to the last that is set.
        auto rows = [&](const ZPDEDITCHECK &c) {
            DWORD v[4] = {c.dwCaption, c.dwText, c.dwFormat1, c.dwFormat2};
            // Only zeros at the end are dropped: rows {5, 0, 7, 0} give last = 3 and are listed as
            // 5 0 7. The zero in the middle must stay, because the position tells which field a
            // row belongs to.
            int last = 4;
            while (last > 0 && !v[last - 1])
                last--;
            for (int k = 0; k < last; k++)
                Printf(" %u", v[k]);
            Printf("\n");
        };
        Printf("typing = %s", code(checks[0].dwMode, {{ZPD_CHECK_FILTER, "filter"}, {ZPD_CHECK_RANGE, "range"},
                                                       {ZPD_CHECK_NONE, "none"}}).c_str());
        rows(checks[0]);
        // Mode 0 means the length check is off, and the line is left out; the typing line is
        // always written.
        if (checks[1].dwMode) {
            Printf("length = %s", code(checks[1].dwMode, {{ZPD_CHECK_LENGTH, "check"}}).c_str());
            rows(checks[1]);
        }
        return;
    }
    if (form == kFormPairs || form == kFormLongPairs) {
        ZPDINDEX pairs;
        // The array's offset is marked, so two sections that name the same pairs list them once.
        if (!ReadZpdPairIndex(&f, &s, &pairs) || !Once(pairs.dwTable))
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
                // Skips the empty record with which the array of long pairs begins.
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
        // An entry seen before means that the chain loops or joins another one. Stopping here
        // makes the walk end.
        if (!Once(eoff)) {
            Printf("; the chain runs into entries listed before\n");
            return;
        }
        DWORD rec = 0;
        // Entry i of the chain belongs to slot i of the table, as ListSection writes them. rec is
        // set to 0 beforehand for the case that the slot cannot be read.
        ReadZpdRecordOffset(&f, &s.idx, i, &rec);
        // Keyed forms name the typed record as default, the others the chain entry, so a match
        // with either offset sets the star.
        bool def = rec == s.idx.dwDefault || eoff == s.idx.dwDefault;
        std::string key = A(e.dwKey);
        // These characters have a meaning of their own in a source line, so a keyword that
        // contains one is quoted.
        bool plain = true;
        for (char c : key)
            if (c == ' ' || c == '"' || c == '=' || c == ';')
                plain = false;
        Printf("%s%s =", def ? "*" : "", plain ? key.c_str() : Quote(key).c_str());
        if (e.dwText)
            Printf(" %s", W(e.dwText).c_str());
        if (e.dwValueA)
            Printf(" ansi:%s", Quote(A(e.dwValueA)).c_str());
        // Typed fields only of a record that lies wholly inside the file and
        // was not listed before.
        if (RecordSize(form) && rec && rec != eoff && Once(rec))
            Record(form, rec);
        Printf("\n");
        i++;
    }
    // i is the number of entries walked, so it can be held against the count in the index.
    if (i != s.idx.dwCount)
        Printf("; the chain ends after %u of %u records\n", i, s.idx.dwCount);
}

// Appends the typed fields to the line that Section() has begun and later ends. A record that
// cannot be read adds nothing, and many optional fields are left out while they are 0 or empty.
void Dumper::Record(uint32_t form, DWORD rec)
{
    auto C = [](const CHAR *p, size_t n) { return Fixed(p, n); };
    switch (form) {
    case kFormOption: {
        ZPDOPTIONREC r;
        if (!Rec(rec, &r))
            return;
        Printf(" id=%d", r.nId);
        if (r.szDevText[0])
            Printf(" dev=%s", Quote(C(r.szDevText, sizeof r.szDevText)).c_str());
        break;
    }
    case kFormTrayType: {
        ZPDTRAYREC r;
        if (!Rec(rec, &r))
            return;
        Printf(" id=%d value=%d", r.nId, r.nValue);
        // Text at index 64 means the second half is in use. Each half is then read with its own
        // limit of 64, so a first text that fills its half does not run into the second.
        if (r.szDevText[64]) // two texts of 64
            Printf(" dev=%s dev2=%s", Quote(C(r.szDevText, 64)).c_str(), Quote(C(r.szDevText + 64, 64)).c_str());
        else if (r.szDevText[0])
            Printf(" dev=%s", Quote(C(r.szDevText, sizeof r.szDevText)).c_str());
        break;
    }
    case kFormOutSize: {
        ZPDOUTPAPERREC r;
        if (!Rec(rec, &r))
            return;
        Printf(" id=%d w=%d l=%d", r.nId, r.nWidth, r.nLength);
        if (r.dwName2)
            Printf(" name2=%s", W(r.dwName2).c_str());
        // One value that is set brings out both, so that neither can be taken for the other.
        if (r.nValue1 || r.nValue2)
            Printf(" v1=%d v2=%d", r.nValue1, r.nValue2);
        break;
    }
    case kFormPaper: {
        ZPDPAPERREC r;
        if (!Rec(rec, &r))
            return;
        Printf(" id=%d w=%d l=%d", r.nPaperId, r.nWidth, r.nLength);
        if (r.nMaxWidth || r.nMaxLength)
            Printf(" maxw=%d maxl=%d", r.nMaxWidth, r.nMaxLength);
        if (r.bMargins)
            Printf(" margins=(%d,%d,%d,%d)", r.nMarginLeft, r.nMarginTop, r.nMarginRight, r.nMarginBottom);
        if (r.bDots) {
            Printf(" dots=(");
            // The list ends at the first element with a resolution of 0, or after six.
            for (int k = 0; k < 6 && r.dots[k].nDpi; k++)
                Printf("%s(%d,%d,%d)", k ? "," : "", r.dots[k].nDpi, r.dots[k].nWidth, r.dots[k].nLength);
            Printf(")");
        }
        if (r.dwName2)
            Printf(" caption=%s", W(r.dwName2).c_str());
        if (r.szDevText[0])
            Printf(" dev=%s", Quote(C(r.szDevText, sizeof r.szDevText)).c_str());
        if (r.bAutoBindingReversed)
            Printf(" autobindrev=%d", r.bAutoBindingReversed);
        if (r.bPrintPosition)
            Printf(" printpos=%d", r.bPrintPosition);
        // The key decides for the whole group: without it the other layout fields are not listed.
        if (r.szLayoutKey[0])
            Printf(" layout=(%s,%d,%d,%d,%s)", C(r.szLayoutKey, sizeof r.szLayoutKey).c_str(), r.nLayoutId,
                   r.nLayoutWidth, r.nLayoutLength, Quote(C(r.szLayoutData, sizeof r.szLayoutData)).c_str());
        break;
    }
    case kFormResolution: {
        ZPDRESOREC r;
        if (Rec(rec, &r))
            Printf(" h=%d v=%d hv=%d", r.nDpiH, r.nDpiV, r.nDpiHV);
        break;
    }
    case kFormShort: {
        ZPDSHORTREC r;
        if (!Rec(rec, &r))
            return;
        Printf(" id=%d", r.nId);
        if (r.nValue[0] || r.nValue[1] || r.nValue[2])
            Printf(" v=(%d,%d,%d)", r.nValue[0], r.nValue[1], r.nValue[2]);
        break;
    }
    case kFormWatermark: {
        ZPDWMARKREC r;
        if (!Rec(rec, &r))
            return;
        if (r.dwText)
            Printf(" text=%s", W(r.dwText).c_str());
        if (r.dwFont)
            Printf(" font=%s", W(r.dwFont).c_str());
        Printf(" style=%d size=%d angle=%d x=%d y=%d frame=%d bk=%d first=%d repeat=%d", r.nStyle, r.wSize,
               r.nAngle, r.nPosX, r.nPosY, r.wFrame, r.bBkGrnd, r.bFstPg, r.bMultiStamp);
        break;
    }
    case kFormSupply: {
        ZPDSUPPLYREC r;
        if (Rec(rec, &r))
            Printf(" flag=%d", r.bSupplies);
        break;
    }
    case kFormMachine: {
        ZPDMACHINEREC r;
        if (Rec(rec, &r))
            ColonPairs<ZPDMACHINEPROP>(r.dwCount, r.dwProps);
        break;
    }
    case kFormFontFilter: {
        ZPDFONTFILTERREC r;
        if (Rec(rec, &r))
            Printf(" %u", r.bEnable);
        break;
    }
    case kFormFontSub: {
        ZPDFONTSUBREC r;
        if (Rec(rec, &r))
            Printf(" %s", Quote(C(r.szDevFont, sizeof r.szDevFont)).c_str());
        break;
    }
    case kFormColorCmd: {
        ZPDCOLORCMDREC r;
        if (Rec(rec, &r))
            ColonPairs<ZPDPAIR>(r.dwCount, r.dwPairs);
        break;
    }
    case kFormUnits: {
        // As the source writes it: the choices, each with its option, then
        // each setting with its value without the unit and the values that
        // need it.
        ZPDUNITREC r;
        if (!Rec(rec, &r))
            break;
        // A count above the limit hides the list altogether instead of cutting it. Once() is again
        // last, so that a rejected list does not mark its offset.
        if (r.dwThereCount && r.dwThereCount <= ZPD_UNIT_THERE_MAX && Once(r.dwThere)) {
            ZPDPAIR p;
            Printf(" there=(");
            for (DWORD k = 0; k < r.dwThereCount && Rec((DWORD)(r.dwThere + sizeof p * k), &p); k++)
                Printf("%s%s:%s", k ? ", " : "", Fixed(p.szKey, sizeof p.szKey).c_str(),
                       Fixed(p.szValue, sizeof p.szValue).c_str());
            Printf(")");
        }
        if (r.dwSettingCount && r.dwSettingCount <= ZPD_UNIT_SETTINGS_MAX && Once(r.dwSettings)) {
            ZPDUNITSETTING u;
            for (DWORD k = 0; k < r.dwSettingCount && Rec((DWORD)(r.dwSettings + sizeof u * k), &u); k++) {
                // A count larger than the array nNeed is taken as 0, which keeps the loop below
                // inside the array.
                const DWORD n = u.dwNeedCount <= ZPD_UNIT_NEEDS ? u.dwNeedCount : 0;
                Printf(" %s=(%s, %d", Fixed(u.szKey, sizeof u.szKey).c_str(),
                       Fixed(u.szControl, sizeof u.szControl).c_str(), u.nFallback);
                for (DWORD v = 0; v < n; v++)
                    Printf(", %d", u.nNeed[v]);
                Printf(")");
            }
        }
        break;
    }
    case kFormCountry: {
        ZPDCOUNTRYREC r;
        if (Rec(rec, &r))
            Printf(" %u", r.dwLangId);
        break;
    }
    default:
        break;
    }
}

// Follows dwNext from section to section, starting right behind the file header, until an offset
// reaches the end offset.
void Dumper::Container()
{
    ZPDFILEHEADER h = {0, 0};
    ReadZpdBlock(&f, 0, sizeof h, &h);
    // The common description holds only its "Version" section.
    ZPDSECTION first;
    // The file kind is not stored as such. It is taken as common when the first section is named
    // "Version" and its dwNext already reaches the end offset, so that no second section follows.
    bool common = ReadZpdSectionHeader(&f, sizeof(ZPDFILEHEADER), &first) &&
                  ZpdNameEqual(Fixed(first.szName, sizeof first.szName).c_str(), "Version") &&
                  first.dwNext >= h.dwEndOffset;
    Printf("@file = %s\n; %zu bytes, end offset %u\n", common ? "PDCOMMON" : "PDDEVDEP", b.size(), h.dwEndOffset);
    for (DWORD off = sizeof h; off < h.dwEndOffset;) {
        ZPDSECT s;
        memset(&s, 0, sizeof s);
        s.dwOffset = off;
        // Tested before the section is read, so a chain that turns back ends here instead of
        // running forever.
        if (!Once(off)) {
            Printf("\n; the section chain runs back to the section at %u\n", off);
            break;
        }
        if (!ReadZpdSectionHeader(&f, off, &s.hdr))
            break;
        // An unreadable index costs only this section's content, since the header still names the
        // next one. An unreadable header ends the walk above, because the way on is lost with it.
        if (ReadZpdSectionIndex(&f, off + ZPD_SECTION_INDEX_AT, &s.idx))
            Section(s);
        else
            Printf("\n[%s]    ; at %u, unreadable index\n", Fixed(s.hdr.szName, sizeof s.hdr.szName).c_str(), off);
        off = s.hdr.dwNext;
    }
}

#pragma pack(push, 1)
// Packed, so that the index follows the row without padding and one Rec() fetches both.
struct CmdSectionHead {
    CMDSECTIONROW row;
    CMDINDEX idx;
};
#pragma pack(pop)

// Sections here are told apart without a form code: the pair section by its name, entry sections
// by a nonzero first entry, and the rest are read as command groups.
void Dumper::Command()
{
    ZPDFILEHEADER h = {0, 0};
    ReadZpdBlock(&f, 0, sizeof h, &h);
    Printf("@file = PDCMDSET\n; %zu bytes, end offset %u\n", b.size(), h.dwEndOffset);
    CmdSectionHead sect;
    // The walk ends at the end offset, at a section seen before, or at one that does not lie
    // wholly inside the file.
    for (DWORD off = sizeof h; off < h.dwEndOffset && Once(off) && Rec(off, &sect); off = sect.row.dwNext) {
        std::string name = Fixed(sect.row.szName, sizeof sect.row.szName);
        const CMDINDEX &idx = sect.idx;
        if (NameEq(name, "PJL_Encryption")) {
            Printf("\n[%s] : pairs\n", name.c_str());
            // The first table slot names a nested index, which in turn names the pair array.
            DWORD y = U32(idx.dwTable);
            CMDPAIRINDEX pi = {0, 0};
            // `continue` still runs the loop's step, so a bad pair index skips this section and
            // not the ones behind it.
            if (!Rec(y, &pi) || !Once(y))
                continue;
            ZPDPAIR p;
            for (DWORD k = 0; k < pi.dwCount && Rec((DWORD)(pi.dwPairs + sizeof p * k), &p); k++)
                Printf("%s = %s\n", Fixed(p.szKey, sizeof p.szKey).c_str(), Fixed(p.szValue, sizeof p.szValue).c_str());
        } else if (sect.row.dwFirstEntry) {
            Printf("\n[%s] : entries\n", name.c_str());
            DWORD e = sect.row.dwFirstEntry;
            ZPDENTRY en;
            // The count limits the chain, and Once() and Rec() stop it earlier if it loops or
            // leaves the file.
            for (DWORD k = 0; k < idx.dwCount && Once(e) && Rec(e, &en); k++, e = en.dwNext)
                Printf("%s = %s\n", A(en.dwKey).c_str(), W(en.dwText).c_str());
        } else {
            Printf("\n[%s] : commands\n", name.c_str());
            for (DWORD g = 0; g < idx.dwCount && g < CMD_MAX_GROUPS; g++) {
                DWORD go = U32(idx.dwTable + sizeof(DWORD) * g);
                CMDGROUPROW gr;
                // Groups are reached through table slots, while the variants inside a group are
                // chained by dwNext; each path has its own Once() test.
                if (!Once(go) || !Rec(go, &gr))
                    break;
                Printf("group %s\n", Fixed(gr.szName, sizeof gr.szName).c_str());
                DWORD v = gr.dwFirst;
                CMDVARIANTROW vr;
                for (DWORD k = 0; k < gr.dwVariants && Once(v) && Rec(v, &vr); k++, v = vr.dwNext) {
                    std::string t;
                    // The last byte counted by dwLength is left out: a length of 5 lists 4
                    // characters. Written as q + 1 < length, the test also holds for length 0,
                    // where length - 1 would wrap around.
                    for (DWORD q = 0; q + 1 < vr.dwLength && q < CMD_MAX_TEMPLATE && vr.dwTemplate + q < b.size(); q++)
                        t += (char)b[vr.dwTemplate + q];
                    Printf("  %s = %s\n", Fixed(vr.szName, sizeof vr.szName).c_str(), t.c_str());
                }
            }
        }
    }
}

// Lists each rule as one line: type, subject, optional target, condition and actions. Rules store
// counts but no offsets for their parts, so the running totals ci, ti and ai find them.
void Dumper::Constraint()
{
    CONSTRHEADER h;
    memset(&h, 0, sizeof h);
    ReadZpdBlock(&f, 0, sizeof h, &h);
    Printf("@file = PDUICORE\n; %zu bytes, %d rules, %u conditions, %u tokens, %u actions\n", b.size(), h.nRules,
           h.nConds, h.nTokens, h.nActions);
    if (h.szVerKey[0])
        Printf("@version %s = %s\n", Fixed(h.szVerKey, sizeof h.szVerKey).c_str(), Quote(Fixed(h.szVerValue, sizeof h.szVerValue)).c_str());
    // Taking the array by reference keeps its size in the type, so a name that fills all 32 units
    // ends correctly without a zero.
    auto w = [](const WCHAR(&p)[32]) {
        std::u16string u;
        for (size_t i = 0; i < sizeof p / sizeof p[0] && p[i]; i++)
            u += (char16_t)p[i];
        return Utf16ToUtf8(u);
    };
    // The rules share the token and action arrays, each taking the next
    // part of them; a rule, token or action outside the file ends the list.
    unsigned long long ci = 0, ti = 0, ai = 0;
    for (LONG k = 0; k < h.nRules; k++) {
        CONSTRRULEFILE r;
        if (!Rec((DWORD)(h.dwRules + sizeof r * (unsigned long long)k), &r))
            break;
        static const char *types[] = {"depend", "prohibit", "hint", "perpage"};
        // The range test comes before the subscript, and an unknown type is listed as "?". The
        // names must stay in the order of the CONSTR_RULE_ constants.
        const char *t = r.nType >= CONSTR_RULE_DEPEND && r.nType <= CONSTR_RULE_PERPAGE
                            ? types[r.nType - CONSTR_RULE_DEPEND] : "?";
        Printf("rule %s subject=%s", t, w(r.subject.szFeature).c_str());
        if (r.subject.szValue[0])
            Printf("=%s", w(r.subject.szValue).c_str());
        if (r.target.szValue[0])
            Printf(" target=%s", w(r.target.szValue).c_str());
        // Postfix back to infix.
        std::vector<std::string> st;
        // A negative count is taken as no tokens, both for the loop and for the advance of ti
        // below.
        LONG nTokens = r.nTokens > 0 ? r.nTokens : 0;
        // Conditions are pushed and operators join the top two. Tokens 0, 1, AND, 2, OR build c0,
        // then c1, then (c0 && c1), then c2, and at last ((c0 && c1) || c2).
        for (LONG q = 0; q < nTokens; q++) {
            DWORD tok;
            // Computed in 64 bits and compared with the 32-bit limit before the cast, so that a
            // large sum cannot wrap to an offset inside the file.
            unsigned long long at = h.dwTokens + sizeof tok * (ti + (DWORD)q);
            if (at > 0xFFFFFFFFull || !Rec((DWORD)at, &tok) || tok == CONSTR_TOK_END)
                break;
            if ((tok == CONSTR_TOK_AND || tok == CONSTR_TOK_OR) && st.size() >= 2) {
                // The right operand was pushed last, so it comes off first; swapping the two would
                // turn the sides around in the listing.
                std::string b2 = st.back();
                st.pop_back();
                std::string a2 = st.back();
                st.pop_back();
                st.push_back("(" + a2 + (tok == CONSTR_TOK_AND ? " && " : " || ") + b2 + ")");
                continue;
            }
            CONSTRCOND c;
            memset(&c, 0, sizeof c);
            // The token is an index relative to the rule's own conditions. If the two rules before
            // have 2 and 3 conditions, ci is 5, and token 1 names condition 6 of the shared array.
            unsigned long long cat = h.dwConds + sizeof c * (ci + tok);
            if (cat <= 0xFFFFFFFFull)
                Rec((DWORD)cat, &c);
            // "<=" and ">=" each have two codes, which look the same in the listing.
            const char *op = c.nOperator == CONSTR_OP_EQ ? "==" : c.nOperator == CONSTR_OP_NE ? "!=" :
                             c.nOperator == CONSTR_OP_LT ? "<" : c.nOperator == CONSTR_OP_GT ? ">" :
                             c.nOperator == CONSTR_OP_LE || c.nOperator == CONSTR_OP_LE_ALT ? "<=" :
                             c.nOperator == CONSTR_OP_GE || c.nOperator == CONSTR_OP_GE_ALT ? ">=" : "??";
            st.push_back(w(c.szFeature) + " " + op + " " + w(c.szValue));
        }
        std::string e = st.empty() ? "" : st.back();
        // Each join adds its own pair of parentheses, so the outermost pair carries no meaning and
        // is dropped: (a && b) is listed as a && b.
        if (e.size() > 2 && e[0] == '(' && e.back() == ')')
            e = e.substr(1, e.size() - 2);
        Printf(" if %s do ", e.c_str());
        for (BYTE q = 0; q < r.nActions; q++) {
            CONSTRACTION a;
            unsigned long long at = h.dwActions + sizeof a * (ai + q);
            if (at > 0xFFFFFFFFull || !Rec((DWORD)at, &a))
                break;
            static const char *names[] = {"disable", "change", "prohibit", "stopicon", "evaluate"};
            const char *n = a.nAction >= CONSTR_ACT_DISABLE && a.nAction <= CONSTR_ACT_EVALUATE
                                ? names[a.nAction - CONSTR_ACT_DISABLE] : "?";
            // "disable" is listed without its parameter; the other actions show theirs in
            // parentheses.
            if (a.nAction == CONSTR_ACT_DISABLE)
                Printf("%s%s", q ? ", " : "", n);
            else
                Printf("%s%s(%u)", q ? ", " : "", n, a.nParam);
        }
        Printf("\n");
        // The totals advance by the stored counts, not by what was printed, so the next rule finds
        // its parts even if a loop above stopped early.
        ci += r.nConds;
        ti += (DWORD)nTokens;
        ai += r.nActions;
    }
}

} // namespace

// Chooses the walk by the first four bytes and returns false only when the data is too short for a
// header. Damage found later still gives true, with the listing as far as it got.
bool Dump(const std::vector<uint8_t> &bytes, std::string *out)
{
    out->clear();
    Dumper d{{}, *out, bytes};
    ZpdAttachBuffer(&d.f, bytes.data(), (DWORD)bytes.size());
    if (bytes.size() < sizeof(ZPDFILEHEADER))
        return false;
    // Put together byte by byte, lowest first, so the result does not depend on the byte order of
    // the machine. The top byte is cast before the shift, which keeps it out of the sign bit of an
    // int.
    uint32_t magic = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | (uint32_t)bytes[3] << 24;
    if (magic == ZPD_MAGIC_CONTAINER)
        d.Container();
    else if (magic == ZPD_MAGIC_COMMAND)
        d.Command();
    else if (bytes.size() >= sizeof(CONSTRHEADER))
        d.Constraint();
    else
        return false;
    return true;
}

} // namespace zpdc
