// Description compiler: the container of PDDEVDEP.ZPD and PDCOMMON.ZPD
// (section chain, list, pair and value sections).
#include "compiler.h"

namespace zpdc {

// Size of the typed record of a form; 0 for the forms whose record table
// names the chain's entries.
size_t RecordSize(uint32_t form)
{
    // ListSection takes 0 as the sign to allocate no typed record and to let the table point at
    // the chain entries. A list form with a record of its own needs its size here, or Record()
    // would be handed the chain entry to write into.
    switch (form) {
    case kFormOption: return sizeof(ZPDOPTIONREC);
    case kFormTrayType: return sizeof(ZPDTRAYREC);
    case kFormOutSize: return sizeof(ZPDOUTPAPERREC);
    case kFormPaper: return sizeof(ZPDPAPERREC);
    case kFormResolution: return sizeof(ZPDRESOREC);
    case kFormShort: return sizeof(ZPDSHORTREC);
    case kFormWatermark: return sizeof(ZPDWMARKREC);
    case kFormSupply: return sizeof(ZPDSUPPLYREC);
    case kFormMachine: return sizeof(ZPDMACHINEREC);
    case kFormFontFilter: return sizeof(ZPDFONTFILTERREC);
    case kFormFontSub: return sizeof(ZPDFONTSUBREC);
    case kFormColorCmd: return sizeof(ZPDCOLORCMDREC);
    case kFormCountry: return sizeof(ZPDCOUNTRYREC);
    case kFormUnits: return sizeof(ZPDUNITREC);
    default: return 0;
    }
}

// Works in three passes: check the lines, reserve the space, write. Entries, table and records
// refer to each other by offset, so their places must be known before the first one is filled.
void Ctx::ListSection(const zpdc::Section &s, SectionHead &h, uint32_t form)
{
    const auto &lines = s.lines;
    size_t n = lines.size();
    // The code below takes entries[0] and the entry or record at defIndex, so at least one line
    // must exist.
    if (n == 0)
        s.at.Fail("section [" + s.name + "] has no records, so it has no default record");
    // Stays 0 when no line carries the marker, which makes the first record the default.
    size_t defIndex = 0;
    int defaults = 0;
    for (size_t i = 0; i < n; i++)
        if (lines[i].isDefault) {
            if (++defaults > 1)
                lines[i].at.Fail("more than one default record in [" + s.name + "]");
            defIndex = i;
        }
    bool message = IsMessageTable(s.name);
    KeyIndex keys;
    std::map<long long, int> rows;
    for (size_t i = 0; i < n; i++) {
        const Line &ln = lines[i];
        if (const Line *first = keys.Add(ln))
            ln.at.Fail("duplicate keyword '" + ln.key + "' in [" + s.name + "] (first at line " +
                       std::to_string(first->at.line) + ")");
        if (message) {
            // The row is the first run of digits in the keyword: "Msg12" gives 12 and "A1B2" gives
            // 1. A keyword without digits gives row 0. "Msg7" and "Msg007" differ as keywords but
            // share row 7, hence the separate duplicate check.
            long long row = 0;
            size_t d = ln.key.find_first_of("0123456789");
            if (d != std::string::npos)
                row = strtoll(ln.key.c_str() + d, nullptr, 10);
            if (rows.count(row))
                ln.at.Fail("duplicate message row " + std::to_string(row) + " in [" + s.name + "] (first at line " +
                           std::to_string(rows[row]) + ")");
            // strtoll returns its largest value when the digits overflow, so an overlong number
            // ends here too.
            if (row >= 999)
                ln.at.Fail("message row " + std::to_string(row) + " is outside 0..998");
            rows[row] = ln.at.line;
        }
    }

    size_t recSize = RecordSize(form);
    // Records that begin as an entry does (key at +0, display name at +8).
    bool keyed = form == kFormEntries || (form >= kFormOption && form <= kFormSupply);

    // The entry chain: one entry per record, in file order.
    std::vector<size_t> entries(n);
    // All entries are reserved before one is written, because each stores the offset of the next.
    for (size_t i = 0; i < n; i++)
        entries[i] = img.Alloc(sizeof(ZPDENTRY));
    size_t table = img.Alloc(sizeof(DWORD) * n);
    std::vector<size_t> recs(n);
    // Without a typed record the slot names the entry itself, so the table can be filled the same
    // way for each form.
    for (size_t i = 0; i < n; i++)
        recs[i] = recSize ? img.Alloc(recSize) : entries[i];

    // Message tables have a text limit of their own; other lists use the general string limit.
    size_t maxText = message ? 289 : ZPD_MAX_STRING;
    for (size_t i = 0; i < n; i++) {
        const Line &ln = lines[i];
        std::string key = Ansi(ln.at, ln.key, 31, "keyword");
        if (key.empty())
            ln.at.Fail("empty keyword");
        std::u16string text;
        std::string ansiValue;
        bool hasAnsi = false;
        // With several ANSI strings on a line the last one counts. The flag is kept apart from the
        // text, so that an empty ANSI string still differs from none.
        for (auto &v : ln.words)
            if (v.kind == Value::kString && v.ansi) {
                ansiValue = Ansi(ln.at, v.text, 289, "ANSI text");
                hasAnsi = true;
            }
        // For kFormFontSub the entry's text stays empty even if the line has a display string.
        if (ln.hasDisplay && form != kFormFontSub)
            text = Text(ln.at, ln.display.text, maxText, "display text");
        size_t e = entries[i];
        ZPDENTRY entry = {};
        // The last entry keeps 0 as its successor.
        if (i + 1 < n)
            entry.dwNext = (DWORD)entries[i + 1];
        // The whole structure goes in first and the string fields after it; the other way round,
        // the zeros in `entry` would overwrite the string offsets.
        img.Put(e, entry);
        img.StrA(e + offsetof(ZPDENTRY, dwKey), key);
        if (hasAnsi)
            img.StrA(e + offsetof(ZPDENTRY, dwValueA), ansiValue);
        img.StrW(e + offsetof(ZPDENTRY, dwText), text);
        img.U32(table + sizeof(DWORD) * i, (uint32_t)recs[i]);
        // These lines have no typed record, so attributes and any value but an ANSI string are
        // refused, and Record() is not reached.
        if (form == kFormEntries) {
            CheckAttrs(ln, {});
            for (auto &v : ln.words)
                if (!(v.kind == Value::kString && v.ansi))
                    ln.at.Fail("unexpected value in an entry line");
            continue;
        }
        size_t r = recs[i];
        if (keyed) {
            // The typed record repeats the key at the same offset as the entry, so offsetof on
            // ZPDENTRY serves for both. The text is repeated as well, except for the two forms
            // tested below.
            img.StrA(r + offsetof(ZPDENTRY, dwKey), key);
            if (form != kFormWatermark && form != kFormSupply)
                img.StrW(r + offsetof(ZPDENTRY, dwText), text);
        }
        Record(ln, form, r);
    }
    // The default record: the typed record where it starts with its key,
    // else the entry of the chain.
    h.hdr.dwFirstEntry = (DWORD)entries[0];
    h.hdr.dwRecordSize = (DWORD)recSize;
    h.idx.dwCount = (DWORD)n;
    // If the third line is marked, defIndex is 2 and the field gets recs[2] for a keyed form and
    // entries[2] for the others. Dumper::Section therefore compares the default with both offsets.
    h.idx.dwDefault = (DWORD)(keyed ? recs[defIndex] : entries[defIndex]);
    h.idx.dwTable = (DWORD)table;
}

// One pair record of either size.
template <class T> static void PutPair(Image &img, size_t at, const std::pair<std::string, std::string> &kv)
{
    // Starts from zeros, so the bytes behind a short text are defined. The lengths are not checked
    // here: PairSection has already limited key and value to what the fields hold.
    T p = {};
    PutChars(p.szKey, kv.first);
    PutChars(p.szValue, kv.second);
    img.Put(at, p);
}

// Collects and checks all pairs first, then stores them twice: as a chain of entries and as an
// array of fixed-size records. Both copies come from the same kv, so they agree in order and
// content.
void Ctx::PairSection(const zpdc::Section &s, SectionHead &h, bool longPairs)
{
    const auto &lines = s.lines;
    size_t n = lines.size();
    if (n == 0)
        s.at.Fail("section [" + s.name + "] has no pairs");
    // One byte of the field is kept back for the terminating zero.
    size_t valueMax = (longPairs ? sizeof(ZPDLONGPAIR::szValue) : sizeof(ZPDPAIR::szValue)) - 1;
    std::vector<std::pair<std::string, std::string>> kv;
    bool feature = NameEq(s.name, "FeatureSetting");
    KeyIndex keys;
    for (size_t i = 0; i < n; i++) {
        const Line &ln = lines[i];
        if (ln.isDefault)
            ln.at.Fail("a pair has no default marker");
        CheckAttrs(ln, {});
        if (const Line *first = keys.Add(ln))
            ln.at.Fail("duplicate keyword '" + ln.key + "' in [" + s.name + "] (first at line " +
                       std::to_string(first->at.line) + ")");
        auto vals = Vals(ln);
        // A pair record has a single value field, so a missing value, a second value or a list is
        // refused.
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
        entries[i] = img.Alloc(sizeof(ZPDENTRY));
    ZPDINDEX nested = {};
    // With three short pairs the table has one slot, which names an index {3, array}. The
    // section's own count is then 1, the number of table slots, and not the number of pairs.
    if (!longPairs) {
        size_t table = img.Alloc(sizeof(DWORD));
        size_t at = img.Alloc(sizeof(ZPDINDEX));
        size_t array = img.Alloc(sizeof(ZPDPAIR) * n);
        img.U32(table, (uint32_t)at);
        nested.dwCount = (DWORD)n;
        nested.dwTable = (DWORD)array;
        img.Put(at, nested);
        for (size_t i = 0; i < n; i++)
            PutPair<ZPDPAIR>(img, array + sizeof(ZPDPAIR) * i, kv[i]);
        h.idx.dwCount = 1;
        h.idx.dwTable = (DWORD)table;
    } else {
        // Long pairs serve two readers: the nested index {n+1, -, array} whose
        // array starts with an empty record, and a table whose slots 1..n
        // name the records themselves.
        size_t table = img.Alloc(sizeof(DWORD) * (n + 1));
        size_t at = img.Alloc(sizeof(ZPDINDEX));
        size_t array = img.Alloc(sizeof(ZPDLONGPAIR) * (n + 1));
        img.U32(table, (uint32_t)at);
        // The count includes the empty record at the front: three pairs give 4, both here and in
        // the section's index.
        nested.dwCount = (DWORD)(n + 1);
        nested.dwTable = (DWORD)array;
        img.Put(at, nested);
        for (size_t i = 0; i < n; i++) {
            // Pair i goes one place further back: pair 0 fills record 1 and slot 1, while record 0
            // gets no pair and slot 0 holds the offset of the nested index.
            size_t rec = array + sizeof(ZPDLONGPAIR) * (i + 1);
            img.U32(table + sizeof(DWORD) * (i + 1), (uint32_t)rec);
            PutPair<ZPDLONGPAIR>(img, rec, kv[i]);
        }
        h.idx.dwCount = (DWORD)(n + 1);
        h.idx.dwTable = (DWORD)table;
    }
    // The chain has the same form as the one from ListSection, with the pair's value as the ANSI
    // text.
    for (size_t i = 0; i < n; i++) {
        ZPDENTRY entry = {};
        if (i + 1 < n)
            entry.dwNext = (DWORD)entries[i + 1];
        img.Put(entries[i], entry);
        img.StrA(entries[i] + offsetof(ZPDENTRY, dwKey), kv[i].first);
        img.StrA(entries[i] + offsetof(ZPDENTRY, dwValueA), kv[i].second);
    }
    h.hdr.dwFirstEntry = (DWORD)entries[0];
    h.hdr.dwRecordSize = longPairs ? sizeof(ZPDLONGPAIR) : sizeof(ZPDPAIR);
    // Pairs cannot carry a default marker, so the first entry is named.
    h.idx.dwDefault = (DWORD)entries[0];
}

// Reads all lines into local structures, checks them together, and then writes one block of
// variable length: rule head, four filters, typing check, length check. Dumper::Section walks the
// block in the same order, so both must change together.
void Ctx::ValueSection(const zpdc::Section &s, size_t hdr, SectionHead &h)
{
    // Block at section + 64: the range and, behind it, a complete edit rule.
    ZPDEDITRULEHEAD rule = {};
    // Applies when no "kind" line is given.
    rule.dwKind = ZPD_EDIT_NUMBER;
    // These flags tell a real bound from one that is missing or "none", so that the 0 of an unset
    // field is not compared as a limit.
    bool hasMin = false, hasMax = false, hasDef = false;
    ZPDEDITCHECK typing = {ZPD_CHECK_NONE, 0, 0, 0, 0}, length = {};
    struct Filter {
        uint32_t mode = 0;
        std::string bytes;
    } filters[4];
    // The order of the names is the order of the filters in the file, and the listing has the same
    // order.
    static const char *kFilterNames[4] = {"letters", "digits", "symbols", "dbcs"};
    KeyIndex keys;
    for (auto &ln : s.lines) {
        CheckAttrs(ln, {});
        if (ln.isDefault)
            ln.at.Fail("a value line has no default marker");
        if (keys.Add(ln))
            ln.at.Fail("duplicate keyword '" + ln.key + "' in [" + s.name + "]");
        auto vals = Vals(ln);
        if (vals.empty())
            ln.at.Fail("a value was expected for '" + ln.key + "'");
        auto bound = [&](LONG *out, bool *has) {
            // Writing the value of ZPD_NO_BOUND as a number has the same effect as "none", because
            // the flag is derived from the result.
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
            bound(&rule.nMin, &hasMin);
        else if (NameEq(k, "max"))
            bound(&rule.nMax, &hasMax);
        else if (NameEq(k, "default")) {
            rule.nDefault = (LONG)Number(ln.at, vals[0], k);
            hasDef = true;
        } else if (NameEq(k, "kind"))
            rule.dwKind = CodeOf(ln, vals[0], {{"textw", ZPD_EDIT_TEXTW}, {"texta", ZPD_EDIT_TEXTA},
                                               {"number", ZPD_EDIT_NUMBER}});
        else if (NameEq(k, "minlen"))
            rule.dwMinLength = (DWORD)Number(ln.at, vals[0], k);
        else if (NameEq(k, "maxlen"))
            rule.dwMaxLength = (DWORD)Number(ln.at, vals[0], k);
        else if (NameEq(k, "typing") || NameEq(k, "length")) {
            // Both keywords share one syntax and one table of modes; whether a mode suits the
            // keyword is checked after the loop.
            ZPDEDITCHECK &dst = NameEq(k, "typing") ? typing : length;
            dst.dwMode = CodeOf(ln, vals[0], {{"filter", ZPD_CHECK_FILTER}, {"range", ZPD_CHECK_RANGE},
                                              {"none", ZPD_CHECK_NONE}, {"check", ZPD_CHECK_LENGTH}, {"off", 0}});
            // The message rows behind the mode, in field order.
            DWORD *rows[4] = {&dst.dwCaption, &dst.dwText, &dst.dwFormat1, &dst.dwFormat2};
            // The mode and four rows make five values; more would index past rows[3].
            if (vals.size() > 5)
                ln.at.Fail(k + ": mode and at most four message rows were expected");
            // A mode followed by 5 and 6 sets dwCaption to 5 and dwText to 6; the rows not given
            // stay 0.
            for (size_t q = 1; q < vals.size(); q++)
                *rows[q - 1] = (DWORD)Number(ln.at, vals[q], k);
        } else if (fi >= 0) {
            filters[fi].mode = CodeOf(ln, vals[0], {{"allow", ZPD_FILTER_ALLOW}, {"deny", ZPD_FILTER_DENY}, {"off", 0}});
            if (vals.size() > 2)
                ln.at.Fail(k + ": a mode and one string were expected");
            if (vals.size() == 2)
                filters[fi].bytes = ToAnsi(ln.at, vals[1].text, src.ansiCodePage);
        } else {
            ln.at.Fail("unknown value keyword '" + k + "'");
        }
    }
    if (rule.dwKind < ZPD_EDIT_TEXTW || rule.dwKind > ZPD_EDIT_NUMBER)
        s.at.Fail("edit kind must be 101, 102 or 103");
    // The shared mode table also accepts "check" for typing, and "range" or "filter" for length.
    // Those combinations are refused here and in the next test.
    if (typing.dwMode != ZPD_CHECK_FILTER && typing.dwMode != ZPD_CHECK_RANGE && typing.dwMode != ZPD_CHECK_NONE)
        s.at.Fail("typing check must be 111, 112 or 114");
    if (length.dwMode != 0 && length.dwMode != ZPD_CHECK_LENGTH)
        s.at.Fail("length check must be 113 or off");
    for (auto &f : filters)
        if (f.mode != 0 && f.mode != ZPD_FILTER_ALLOW && f.mode != ZPD_FILTER_DENY)
            s.at.Fail("filter mode must be allow (106) or deny (107)");
    if (hasMin && hasMax && rule.nMin > rule.nMax)
        s.at.Fail("minimum " + std::to_string(rule.nMin) + " is above maximum " + std::to_string(rule.nMax));
    // The default is compared only with bounds that exist: with min 1 and max 99 a default of 100
    // fails, with max "none" it passes.
    if (hasDef && ((hasMin && rule.nDefault < rule.nMin) || (hasMax && rule.nDefault > rule.nMax)))
        s.at.Fail("default " + std::to_string(rule.nDefault) + " lies outside the range");
    // A maximum length of 0 sets no limit here, so minlen 5 with maxlen 0 is accepted.
    if (rule.dwMinLength > rule.dwMaxLength && rule.dwMaxLength)
        s.at.Fail("minimum length above maximum length");
    // The sum must match the steps of p below, including the bytes of each filter.
    size_t size = sizeof rule;
    for (auto &f : filters)
        size += sizeof(ZPDEDITFILTER) + f.bytes.size();
    size += sizeof typing + sizeof length;
    size_t at = img.Alloc(size);
    // The block is found by its fixed distance from the section header, not by a stored offset.
    // Nothing may therefore be allocated between the header in Container() and this block.
    if (at != hdr + ZPD_SECTION_RANGE_AT)
        s.at.Fail("internal: value block misplaced");
    img.Put(at, rule);
    size_t p = at + sizeof rule;
    for (auto &f : filters) {
        ZPDEDITFILTER head = {f.mode, (DWORD)f.bytes.size()};
        img.Put(p, head);
        img.Chars(p + sizeof head, f.bytes);
        // The filters follow each other without padding or terminator: with 3 bytes of text the
        // next head starts 3 bytes behind the end of this one.
        p += sizeof head + f.bytes.size();
    }
    img.Put(p, typing);
    img.Put(p + sizeof typing, length);
    h.hdr.dwRecordSize = (DWORD)size;
}

void Ctx::Section(const zpdc::Section &s, size_t hdr, SectionHead &h)
{
    // Container() has already refused unknown form names and kFormCommands, so the default case is
    // left for codes that have no writer here.
    uint32_t form = FormCodeOf(s.form);
    h.hdr.dwForm = form;
    switch (form) {
    case kFormPairs:
        PairSection(s, h, false);
        break;
    case kFormLongPairs:
        PairSection(s, h, true);
        break;
    case kFormValue:
        ValueSection(s, hdr, h);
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
    case kFormUnits:
        ListSection(s, h, form);
        break;
    default:
        s.at.Fail("form '" + s.form + "' is not allowed in " + src.kind);
    }
}

// Checks all sections before it allocates anything, then writes them in source order.
void Ctx::Container()
{
    // The names of the device options: each has a section of its own choices.
    KeyIndex options;
    if (const zpdc::Section *opts = FindSection(src, "DeviceOption"))
        for (auto &ln : opts->lines)
            options.Add(ln);
    // Duplicate sections and forms.
    std::map<std::string, const zpdc::Section *> names;
    for (auto &s : src.sections) {
        if (s.name.empty() || s.name.size() > 31)
            s.at.Fail("section name must have 1 to 31 characters");
        // The cast is needed because char may be signed, and bytes from 0x80 up would then compare
        // as negative.
        for (char ch : s.name)
            if ((unsigned char)ch >= 0x80 || ch == ' ')
                s.at.Fail("section name must be ASCII without blanks");
        // emplace leaves an existing element alone and returns it, which gives the place of the
        // first section for the message. Upper() makes names that differ only in case count as
        // duplicates.
        auto first = names.emplace(Upper(s.name), &s);
        if (!first.second)
            s.at.Fail("duplicate section [" + s.name + "] (first at line " +
                      std::to_string(first.first->second->at.line) + ")");
        if (s.form.empty())
            s.at.Fail("unknown section form: [" + s.name + "] needs ': form'");
        if (!FormCodeOf(s.form) || FormCodeOf(s.form) == kFormCommands)
            s.at.Fail("unknown section form '" + s.form + "'");
        // An empty result means the schema does not know the name, and the form is then left to
        // the source.
        std::string known = SchemaForm(src.kind, s.name);
        if (!known.empty() && known != s.form)
            s.at.Fail("[" + s.name + "] is read as '" + known + "', not '" + s.form + "'");
        if (!s.groups.empty())
            s.at.Fail("command groups belong in PDCMDSET");
        // Every read is by exact name: a name nobody reads is most likely a typo.
        if (known.empty() && src.kind == "PDDEVDEP" && s.name.compare(0, 12, "EasySetName_") != 0 &&
            !options.Find(s.name))
            Warn(s.at, "section [" + s.name + "] is read by nobody (unknown name)");
    }
    CheckModel(*this);
    ZPDFILEHEADER file = {ZPD_MAGIC_CONTAINER, 0};
    // Reserved before the sections, because the reader expects the file header at offset 0 and the
    // first section right behind it.
    img.Alloc(sizeof file);
    SectionChain<SectionHead> chain;
    auto next = [](SectionHead &h) -> DWORD & { return h.hdr.dwNext; };
    for (auto &s : src.sections) {
        // The header is reserved here but filled in memory, since its offsets and counts are known
        // only after Section() has laid out the content behind it.
        size_t hdr = img.Alloc(sizeof(SectionHead));
        SectionHead h = {};
        PutChars(h.hdr.szName, s.name);
        Section(s, hdr, h);
        chain.Add(hdr, h, next);
    }
    chain.Finish(img, file, next);
}

} // namespace zpdc
