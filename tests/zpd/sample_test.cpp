// The compiled sample model read back with the driver's reader: every
// section of the sources is found, and what the reader gets is what the
// source says.
#include <gtest/gtest.h>

#include "zpdtest.h"

#include <cstring>
#include <map>
#include <set>

using namespace zpdtest;

namespace {

// Checks the compiled sample files in two ways. CheckContainer parses a source again and compares
// each section with what the reader finds in the binary, choosing the comparison by the section's
// form. The remaining tests read typed records, the command file and the constraint file at their
// offsets and compare them with fixed values from the sample. These tests therefore depend on the
// sample sources: a changed value, or a changed order of lines where a slot number is used, must
// be followed here.
std::string Bin(const char *name) { return std::string(PD_BIN_DIR) + "/" + name; }

// Offset 0 means no text, and an unreadable text gives the same empty string, so a comparison with
// a non-empty value fails in both cases.
std::string Text(ZPDFILE *f, DWORD off)
{
    WCHAR w[291];
    return off && ReadZpdStringW(f, off, w, 291) ? Narrow(w) : std::string();
}

// A failed read gives a visible marker instead of an empty string, so it stands out in the test's
// message and does not pass for an empty key.
std::string Ansi(ZPDFILE *f, DWORD off)
{
    CHAR a[291];
    return ReadZpdStringA(f, off, a, sizeof a) ? std::string(a) : std::string("<unreadable>");
}

// Every section of a container source against the compiled file.
void CheckContainer(const std::string &source, const std::string &binary)
{
    zpdc::Source src = zpdc::ParseSource(source);
    Mem m(ReadBytes(binary));
    // Anything not longer than the 8-byte file header holds no section, so the check stops here
    // with the path in the message.
    ASSERT_GT(m.bytes.size(), 8u) << binary;
    for (auto &sec : src.sections) {
        SCOPED_TRACE(sec.name);
        ZPDSECT s;
        ASSERT_TRUE(OpenZpdSection(m.F(), sec.name.c_str(), &s));
        uint32_t form = zpdc::FormCodeOf(sec.form);
        if (form == zpdc::kFormValue) {
            ZPDRANGE r;
            ASSERT_TRUE(ReadZpdRangeItem(m.F(), s.dwOffset + ZPD_SECTION_RANGE_AT, &r));
            for (auto &ln : sec.lines) {
                // Base 0 lets the source write numbers in decimal or with a 0x prefix. The
                // conversion runs only when called, after the test for the word none, which
                // std::stol would reject with an exception.
                auto n = [&]() { return std::stol(ln.words.at(0).text, nullptr, 0); };
                // A bound written as none has no number to compare, so what the file stores for it
                // is not checked here.
                if (zpdc::NameEq(ln.key, "min") && !zpdc::NameEq(ln.words[0].text, "none")) {
                    EXPECT_EQ(r.nMin, n());
                }
                if (zpdc::NameEq(ln.key, "max") && !zpdc::NameEq(ln.words[0].text, "none")) {
                    EXPECT_EQ(r.nMax, n());
                }
                if (zpdc::NameEq(ln.key, "default")) {
                    EXPECT_EQ(r.nDefault, n());
                }
            }
            continue;
        }
        if (form == zpdc::kFormPairs || form == zpdc::kFormLongPairs) {
            for (auto &ln : sec.lines) {
                CHAR v[256];
                bool got = form == zpdc::kFormPairs
                               ? GetZpdPairValue(m.F(), sec.name.c_str(), ln.key.c_str(), v, sizeof v)
                               : GetZpdLongPairValue(m.F(), sec.name.c_str(), ln.key.c_str(), v, sizeof v);
                ASSERT_TRUE(got) << ln.key;
                // A quoted value is kept as the line's display text, a bare one as its first word:
                // "Twelve chars" in quotes would come from the first, 2.1 from the second.
                std::string want = ln.hasDisplay ? ln.display.text : ln.words[0].text;
                EXPECT_EQ(std::string(v), want) << ln.key;
            }
            continue;
        }
        // Lists: the chain in file order, the table in list order, both the
        // same records; the default is the marked record or the first.
        ASSERT_EQ(s.idx.dwCount, sec.lines.size());
        // In these forms the record starts with the offset of its key, or is the entry itself. The
        // range test relies on the numeric order of the form codes from kFormOption to
        // kFormSupply, so a new form placed between them is treated as keyed.
        bool keyed = form == zpdc::kFormEntries || (form >= zpdc::kFormOption && form <= zpdc::kFormSupply);
        ZPDCHAIN ch;
        ZpdChainBegin(&s, &ch);
        ZPDENTRY e;
        DWORD eoff;
        size_t i = 0;
        // The first line is the default until a marked line replaces it during the walk.
        std::string wantDefault = sec.lines[0].key;
        while (ZpdChainNext(m.F(), &ch, &e, &eoff)) {
            // A chain longer than the source would index past sec.lines, so it must stop the test
            // before the line is fetched.
            ASSERT_LT(i, sec.lines.size());
            const zpdc::Line &ln = sec.lines[i];
            if (ln.isDefault)
                wantDefault = ln.key;
            EXPECT_EQ(Ansi(m.F(), e.dwKey), ln.key);
            if (ln.hasDisplay && form != zpdc::kFormFontSub) {
                EXPECT_EQ(Text(m.F(), e.dwText), ln.display.text) << ln.key;
            }
            DWORD rec;
            ASSERT_TRUE(ReadZpdRecordOffset(m.F(), &s.idx, (DWORD)i, &rec));
            if (form == zpdc::kFormEntries) {
                // Plain entries have no separate record: the table slot points at the chain entry
                // itself.
                EXPECT_EQ(rec, eoff);
            } else if (keyed) {
                DWORD key;
                ASSERT_TRUE(ReadZpdDword(m.F(), rec, &key));
                // Offsets are compared, not texts: the typed record and its chain entry must share
                // one stored key string.
                EXPECT_EQ(key, e.dwKey) << ln.key;
                DWORD name;
                // The shared name lies 8 bytes into the record; watermark and supply records are
                // left out of this comparison.
                if (form != zpdc::kFormWatermark && form != zpdc::kFormSupply) {
                    ASSERT_TRUE(ReadZpdDword(m.F(), rec + 8, &name));
                    EXPECT_EQ(name, e.dwText) << ln.key;
                }
            } else {
                // Names are read as raw blocks that may fill their field, so the buffer is zeroed
                // and has one byte more than the longest read of 32. Machine names take 16.
                CHAR name[33] = {};
                ASSERT_TRUE(ReadZpdBlock(m.F(), rec, form == zpdc::kFormMachine ? 16 : 32, name));
                // A country record begins with a language id, so its first bytes are no name to
                // compare.
                if (form != zpdc::kFormCountry) {
                    EXPECT_EQ(std::string(name), ln.key);
                }
            }
            i++;
        }
        // The bound in the loop catches a chain that is too long; this catches one that ends
        // early.
        EXPECT_EQ(i, sec.lines.size());
        if (keyed) {
            CHAR def[128];
            ASSERT_TRUE(GetZpdSectionString(m.F(), sec.name.c_str(), def, sizeof def));
            EXPECT_EQ(std::string(def), wantDefault);
        } else {
            // Without a key in the record, the default offset leads to a chain entry, and the key
            // is read from there.
            ZPDENTRY d;
            ASSERT_TRUE(ReadZpdEntry(m.F(), s.idx.dwDefault, &d));
            EXPECT_EQ(Ansi(m.F(), d.dwKey), wantDefault);
        }
    }
}

TEST(SampleModel, DeviceDescriptionReadsAsWritten)
{
    CheckContainer(std::string(PD_DATA_DIR) + "/pddevdep/pddevdep.zpds", Bin("PDDEVDEP.ZPD"));
}

TEST(SampleModel, CommonDescriptionReadsAsWritten)
{
    CheckContainer(std::string(PD_DATA_DIR) + "/pdcommon.zpds", Bin("PDCOMMON.ZPD"));
    Mem m(ReadBytes(Bin("PDCOMMON.ZPD")));
    ZPDSECT s;
    ASSERT_TRUE(OpenZpdSection(m.F(), "Version", &s));
    ZPDENTRY e;
    // This takes the first entry of the section by its offset in the header, without going through
    // the default or the record table.
    ASSERT_TRUE(ReadZpdEntry(m.F(), s.hdr.dwFirstEntry, &e));
    EXPECT_EQ(Ansi(m.F(), e.dwKey), "Ver_driver");
    EXPECT_EQ(Text(m.F(), e.dwText), "1.2.6");
}

TEST(SampleModel, TypedRecordsCarryTheirFields)
{
    Mem m(ReadBytes(Bin("PDDEVDEP.ZPD")));
    ZPDSECT s;
    DWORD rec;
    // PaperSize: A3 with its layout sheet, UserPaper with the custom limits.
    ASSERT_TRUE(OpenZpdSection(m.F(), "PaperSize", &s));
    ZPDPAPERREC p;
    // Slots follow the order of the source lines, so slot 0 is the first paper.
    ASSERT_TRUE(ReadZpdRecordOffset(m.F(), &s.idx, 0, &rec));
    ASSERT_TRUE(ReadZpdBlock(m.F(), rec, sizeof p, &p));
    EXPECT_EQ(Ansi(m.F(), p.dwKey), "A3");
    EXPECT_EQ(p.nPaperId, 8);
    EXPECT_EQ(p.nWidth, 2970);
    EXPECT_EQ(p.nLength, 4200);
    EXPECT_EQ(p.nMarginLeft, 42);
    EXPECT_EQ(p.bMargins, 1);
    EXPECT_STREQ(p.szDevText, "A3");
    EXPECT_STREQ(p.szLayoutKey, "A4");
    EXPECT_EQ(p.nLayoutId, 9);
    EXPECT_STREQ(p.szLayoutData, "A4 SHEET");
    EXPECT_EQ(Text(m.F(), p.dwName2), "A3 (297 x 420 mm)");
    // The loop checks UserPaper only if it meets it; the flag makes its absence a failure too.
    bool user = false;
    for (DWORD i = 0; i < s.idx.dwCount; i++) {
        ASSERT_TRUE(ReadZpdRecordOffset(m.F(), &s.idx, i, &rec));
        ASSERT_TRUE(ReadZpdBlock(m.F(), rec, sizeof p, &p));
        EXPECT_NE(p.nPaperId, 0);
        if (Ansi(m.F(), p.dwKey) == "UserPaper") {
            user = true;
            EXPECT_EQ(p.nPaperId, 256);
            EXPECT_EQ(p.nMaxWidth, 3200);
            EXPECT_EQ(p.nMaxLength, 4570);
        }
    }
    EXPECT_TRUE(user);
    // InTray: 156-byte records with their device words.
    ASSERT_TRUE(OpenZpdSection(m.F(), "InTray", &s));
    ZPDTRAYREC t;
    ASSERT_TRUE(ReadZpdRecordOffset(m.F(), &s.idx, 1, &rec));
    ASSERT_TRUE(ReadZpdInTrayItem(m.F(), rec, &t));
    EXPECT_EQ(t.nId, 257);
    EXPECT_EQ(t.nValue, 1);
    EXPECT_STREQ(t.szDevText, "TRAY1");
    // Resolution: 32-byte records.
    ASSERT_TRUE(OpenZpdSection(m.F(), "Resolution", &s));
    ZPDRESOREC r;
    ASSERT_TRUE(ReadZpdRecordOffset(m.F(), &s.idx, 0, &rec));
    ASSERT_TRUE(ReadZpdResolutionItem(m.F(), rec, &r));
    EXPECT_EQ(Ansi(m.F(), r.dwKey), "600dpi_4bit");
    EXPECT_EQ(r.nDpiHV, 848);
    // Country: the language id in the first word of the first record.
    ASSERT_TRUE(OpenZpdSection(m.F(), "Country", &s));
    DWORD lang;
    ASSERT_TRUE(ReadZpdRecordOffset(m.F(), &s.idx, 0, &rec));
    ASSERT_TRUE(ReadZpdDword(m.F(), rec, &lang));
    EXPECT_EQ(lang, 9u);
    // MachineInfo: properties behind the record.
    ASSERT_TRUE(OpenZpdSection(m.F(), "MachineInfo", &s));
    ZPDMACHINEREC mr;
    ASSERT_TRUE(ReadZpdRecordOffset(m.F(), &s.idx, 0, &rec));
    ASSERT_TRUE(ReadZpdBlock(m.F(), rec, sizeof mr, &mr));
    EXPECT_STREQ(mr.szName, "OpMachine1");
    ASSERT_EQ(mr.dwCount, 5u);
    ZPDMACHINEPROP mp;
    // The properties lie one after another from dwProps. Reading number 4, the last of five, also
    // proves the record size, since a wrong one would land elsewhere.
    ASSERT_TRUE(ReadZpdBlock(m.F(), mr.dwProps + 4 * sizeof mp, sizeof mp, &mp));
    EXPECT_STREQ(mp.szKey, "EncryptionKey");
    EXPECT_STREQ(mp.szValue, "C45");
    // ColorSettingCommand: groups of 64-byte pairs.
    ASSERT_TRUE(OpenZpdSection(m.F(), "ColorSettingCommand", &s));
    ZPDCOLORCMDREC cc;
    ASSERT_TRUE(ReadZpdRecordOffset(m.F(), &s.idx, 1, &rec));
    ASSERT_TRUE(ReadZpdBlock(m.F(), rec, sizeof cc, &cc));
    EXPECT_STREQ(cc.szName, "Color_Photo");
    ZPDPAIR pr;
    // The record holds only the offset of its pairs; this reads the first of them.
    ASSERT_TRUE(ReadZpdBlock(m.F(), cc.dwPairs, sizeof pr, &pr));
    EXPECT_STREQ(pr.szKey, "Img_RGBProf");
    EXPECT_STREQ(pr.szValue, "Img_sRGB");
    // Watermark: title, text and font by offset.
    ASSERT_TRUE(OpenZpdSection(m.F(), "Watermark", &s));
    ZPDWMARKREC w;
    // The default offset of a watermark section leads directly to the typed record, so no table
    // slot is needed.
    ASSERT_TRUE(ReadZpdBlock(m.F(), s.idx.dwDefault, sizeof w, &w));
    EXPECT_EQ(Ansi(m.F(), w.dwKey), "WM_001");
    EXPECT_EQ(Text(m.F(), w.dwText), "CONFIDENTIAL");
    EXPECT_EQ(Text(m.F(), w.dwFont), "Arial");
    EXPECT_EQ(w.wSize, 72);
    EXPECT_EQ(w.nAngle, 45);
    // Font substitution: 64-byte rows.
    ASSERT_TRUE(OpenZpdSection(m.F(), "XLFontSubList", &s));
    ZPDFONTSUBREC fs;
    ASSERT_TRUE(ReadZpdRecordOffset(m.F(), &s.idx, 1, &rec));
    ASSERT_TRUE(ReadZpdBlock(m.F(), rec, sizeof fs, &fs));
    EXPECT_STREQ(fs.szTrueType, "Times New Roman");
    EXPECT_STREQ(fs.szDevFont, "CG Times");
    // An edit rule behind the range.
    DWORD copies = FindZpdSection(m.F(), "SecurePrintId");
    ZPDEDITRULEHEAD er;
    // The rule begins 64 bytes after the start of the section, and the offset used here is that of
    // SecurePrintId.
    ASSERT_TRUE(ReadZpdBlock(m.F(), copies + 64, sizeof er, &er));
    EXPECT_EQ(er.dwKind, (DWORD)ZPD_EDIT_TEXTA);
    EXPECT_EQ(er.dwMaxLength, 8u);
    EXPECT_EQ(er.nMin, ZPD_NO_BOUND);
    // Every device option has its section of choices.
    ASSERT_TRUE(OpenZpdSection(m.F(), "DeviceOption", &s));
    for (DWORD i = 0; i < s.idx.dwCount; i++) {
        ZPDSHORTREC o;
        ASSERT_TRUE(ReadZpdRecordOffset(m.F(), &s.idx, i, &rec));
        ASSERT_TRUE(ReadZpdBlock(m.F(), rec, sizeof o, &o));
        std::string key = Ansi(m.F(), o.dwKey);
        ZPDSECT choices;
        // The key of an option is also the name of the section that lists its choices, so an
        // option without such a section fails here under its own name.
        EXPECT_TRUE(OpenZpdSection(m.F(), key.c_str(), &choices)) << key;
    }
}

// The command file as the renderer walks it: 40-byte rows, 8-byte index,
// groups with chained variants.
TEST(SampleModel, CommandFileWalks)
{
    Mem m(ReadBytes(Bin("PDCMDSET.ZPD")));
    ZPDFILEHEADER h;
    ASSERT_TRUE(ReadZpdBlock(m.F(), 0, sizeof h, &h));
    // The end offset must equal the file size, because the walk below uses it as its limit.
    EXPECT_EQ(h.dwEndOffset, m.bytes.size());
    // Collected as section name, then group name, then the variants in chain order as pairs of
    // name and template.
    std::map<std::string, std::map<std::string, std::vector<std::pair<std::string, std::string>>>> groups;
    std::string version;
    DWORD enc[2] = {0, 0};
    DWORD off = 8;
    int sections = 0;
    // Sections start right behind the 8-byte file header. The limit of 100 is a second stop beside
    // the check that offsets increase.
    while (off < h.dwEndOffset && sections < 100) {
        CMDSECTIONROW row;
        CMDINDEX idx;
        ASSERT_TRUE(ReadZpdBlock(m.F(), off, sizeof row, &row));
        ASSERT_TRUE(ReadZpdBlock(m.F(), off + 40, sizeof idx, &idx));
        std::string name = row.szName;
        sections++;
        if (name == "Version") {
            ZPDENTRY e;
            ASSERT_TRUE(ReadZpdEntry(m.F(), row.dwFirstEntry, &e));
            EXPECT_EQ(Ansi(m.F(), e.dwKey), "Ver_Command");
            version = Text(m.F(), e.dwText);
        } else if (name == "PJL_Encryption") {
            DWORD y;
            CMDPAIRINDEX pi;
            // This section takes one step more than the others: its first table slot leads to a
            // pair index, and that leads to a run of 64-byte pairs.
            ASSERT_TRUE(ReadZpdDword(m.F(), idx.dwTable, &y));
            ASSERT_TRUE(ReadZpdBlock(m.F(), y, sizeof pi, &pi));
            for (DWORD k = 0; k < pi.dwCount; k++) {
                ZPDPAIR p;
                ASSERT_TRUE(ReadZpdBlock(m.F(), pi.dwPairs + 64 * k, sizeof p, &p));
                // The comparison result serves as the array index: the value of ModelID goes to
                // enc[1], that of any other key to enc[0], where a later one would replace it.
                enc[ZpdNameEqual(p.szKey, "ModelID")] = (DWORD)ParseIntA(p.szValue);
            }
        } else {
            ASSERT_LE(idx.dwCount, (DWORD)CMD_MAX_GROUPS);
            for (DWORD g = 0; g < idx.dwCount; g++) {
                DWORD go;
                CMDGROUPROW gr;
                ASSERT_TRUE(ReadZpdDword(m.F(), idx.dwTable + 4 * g, &go));
                ASSERT_TRUE(ReadZpdBlock(m.F(), go, sizeof gr, &gr));
                DWORD v = gr.dwFirst;
                // The count ends the walk over the variants, not a special value in dwNext, so the
                // link of the last one is fetched but not followed.
                for (DWORD k = 0; k < gr.dwVariants; k++) {
                    CMDVARIANTROW vr;
                    ASSERT_TRUE(ReadZpdBlock(m.F(), v, sizeof vr, &vr));
                    ASSERT_GE(vr.dwLength, 1u);
                    ASSERT_LE(vr.dwLength, 512u);
                    // The stored length is one more than the number of characters: a length of 5
                    // gives a template of 4. Length 1 is an empty template, and then there is
                    // nothing to read.
                    std::string t(vr.dwLength - 1, 0);
                    if (vr.dwLength > 1) {
                        ASSERT_TRUE(ReadZpdBlock(m.F(), vr.dwTemplate, vr.dwLength - 1, &t[0]));
                    }
                    groups[name][gr.szName].push_back({vr.szName, t});
                    v = vr.dwNext;
                }
            }
        }
        // A row that pointed back or to itself would repeat sections; strictly growing offsets
        // also guarantee that the loop ends.
        ASSERT_GT(row.dwNext, off); // rows lie in increasing order
        off = row.dwNext;
    }
    EXPECT_EQ(version, "1.00");
    EXPECT_EQ(enc[0], 1u);
    EXPECT_EQ(enc[1], 12u);
    for (const char *g : {"BP_InTray", "BP_OutPaperSize", "BP_MediaType", "BP_DoubleSides"})
        EXPECT_TRUE(groups["BeginPage"].count(g)) << g;
    // Index 1 is the second variant in chain order, so this checks the order as well as the text.
    EXPECT_EQ(groups["BeginPage"]["BP_InTray"][1], std::make_pair(std::string("InTray1"), std::string("4")));
    auto &nonui = groups["PJL_StartCommand"]["NonUI1"];
    ASSERT_FALSE(nonui.empty());
    EXPECT_EQ(nonui[0].first, "StartJob");
    // The quotes and the backslash sequences are in the file as plain characters: the escape is
    // the four characters \x1B and not a single byte, so whoever uses the template has to decode
    // it.
    EXPECT_EQ(nonui[0].second, "\"\\x1B%-12345X@PJL JOB\\r\\n\""); // stored as written
    auto &trailer = groups["PJL_EndCommand"]["Trailer"];
    ASSERT_EQ(trailer.size(), 1u);
    EXPECT_EQ(trailer[0].first, "EndJob");
}

// The constraint file: header, rules grouped by type in file order, shared arrays.
TEST(SampleModel, ConstraintFileLayout)
{
    Mem m(ReadBytes(Bin("PDUICORE.ZPD")));
    CONSTRHEADER h;
    ASSERT_TRUE(ReadZpdBlock(m.F(), 0, sizeof h, &h));
    EXPECT_STREQ(h.szVerKey, "Ver_Cst");
    EXPECT_STREQ(h.szVerValue, "1.0.0");
    ASSERT_GT(h.nRules, 0);
    // These totals grow with each rule. At the top of a pass, tokens is the number of tokens of
    // all earlier rules, and so the index of this rule's first one in the shared array.
    DWORD conds = 0, tokens = 0, actions = 0, prevType = 0;
    std::set<DWORD> types;
    for (LONG k = 0; k < h.nRules; k++) {
        CONSTRRULEFILE r;
        ASSERT_TRUE(ReadZpdBlock(m.F(), h.dwRules + 292 * k, sizeof r, &r));
        if (r.nType != prevType) {
            // insert reports false for a type already in the set. Types running 1022, 1023, 1022
            // would fail at the third rule, because its type changes back to one whose run has
            // ended.
            EXPECT_TRUE(types.insert(r.nType).second) << "type " << r.nType << " split into two runs";
        }
        prevType = r.nType;
        // The last token of each rule is END.
        DWORD last;
        // With two rules of 3 and 5 tokens, the last ones are words 2 and 7 of the array. The
        // total may grow only after this read, or the index would point into the next rule.
        ASSERT_TRUE(ReadZpdDword(m.F(), h.dwTokens + 4 * (tokens + r.nTokens - 1), &last));
        EXPECT_EQ(last, (DWORD)CONSTR_TOK_END);
        if (r.nType == CONSTR_RULE_PROHIBIT) {
            EXPECT_NE(r.target.szValue[0], 0);
        }
        conds += r.nConds;
        tokens += (DWORD)r.nTokens;
        actions += r.nActions;
    }
    EXPECT_EQ(types, (std::set<DWORD>{1022, 1023, 1024, 1025}));
    // The counts of the single rules must add up to the header's totals; otherwise running offsets
    // like the one for tokens would drift from the arrays.
    EXPECT_EQ(conds, h.nConds);
    EXPECT_EQ(tokens, h.nTokens);
    EXPECT_EQ(actions, h.nActions);
    // Actions take 8 bytes each and are the last array, so their end is the end of the file, with
    // nothing behind it.
    EXPECT_EQ(h.dwActions + 8 * h.nActions, m.bytes.size());
}

} // namespace
