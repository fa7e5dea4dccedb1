// Capability fields: every "FeatureSetting" key with the key absent, with
// each accepted value and with values the rule does not accept.  The table
// below is written out from the field list independently of the reader's
// own key table, so a key bound to the wrong field or rule shows up here.
#include "pdbase.h"
#include "feature/capability.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The rule a key follows, judged by kEnableCases to kTypeCases. E gives 1 for "Enable" and 0 for
// other text; D gives 0 for "Disable" and 1 for other text; DRV gives 1 for "Driver" and 0
// otherwise; T takes the number after "TYPE". SPECIAL is the kind of no row in kKeys, since keys
// with rules of their own are tested in SpecialRules.
enum Kind { E, D, DRV, T, SPECIAL };

struct KeyRow {
    const char *key;
    // Index as GetFeatureCap takes it. It must stay below FEATURE_CAP_COUNT, because the tests use
    // it unchecked to index vectors of that size.
    int field;
    Kind kind;
};

// Every key of the section: its field index and its rule.
const KeyRow kKeys[] = {
    {"Separator_HostName", 2, D}, {"Separator_AccessNum", 3, D}, {"OHP_Interleave", 4, E},
    {"ColorSeparation", 8, E}, {"TonerSave", 9, E}, {"Point4Character", 10, E}, {"DiminBarcode", 11, E},
    {"ImageCompression", 12, E}, {"QualityOption", 13, E}, {"Dnst_TonerSave", 14, E},
    {"Dnst_DraftPrint", 15, E}, {"Smoothing_op", 17, E}, {"Thinning", 18, E}, {"Thinning_op", 19, E},
    {"EdgeType", 20, E}, {"EdgeType_op", 21, E}, {"PatternQuality", 22, E}, {"ColorAdjustIccProf", 24, E},
    {"Dlg_ColorSetting", 25, T}, {"PaperOption1", 26, E}, {"PaperOption2", 27, E}, {"Poster", 28, E},
    {"PerPageSetting", 29, E}, {"PICover", 30, E}, {"MediaTypeDetail", 31, E}, {"MediaWeight", 32, E},
    {"MediaColor", 33, E}, {"MediaPrePunched", 34, E}, {"JobOffset", 35, E}, {"BoxSave", 36, E},
    {"Engine2in1", 37, E}, {"Chapter", 38, E}, {"BookletPrint", 39, DRV}, {"BindingShift", 41, E},
    {"ImageShift", 42, E}, {"ImageShift_SwitchSetup", 43, E}, {"Staple", 47, E}, {"HolePunch", 48, E},
    {"CenterStaple", 49, E}, {"CenterErase", 50, E}, {"Folding", 51, E}, {"AdhesiveBind", 52, E},
    {"Trim", 53, E}, {"DivideOutput", 54, E}, {"OutputTray", 55, E}, {"OutputOrder", 56, E},
    {"PileMode", 57, E}, {"Tandem", 58, E}, {"PerfectBinding", 59, E}, {"TABImageShift", 60, E},
    {"PaperArrangement", 61, E}, {"PPS_PaperSrc", 62, E}, {"PPS_MediaType", 63, E}, {"PPS_Staple", 64, E},
    {"PPS_FinishStapling", 65, E}, {"PPS_HolePunch", 66, E}, {"PPS_TabPaper", 67, E},
    {"PPS_TabPosition", 68, E}, {"PPS_TabPaperSetting", 69, E}, {"Dlg_MediaType_DevStatus", 70, E},
    {"PPS_InsertPage", 71, E}, {"PPS_PunchSetting", 72, E}, {"PPS_StapleSetting", 73, E},
    {"HeaderFooter", 75, E}, {"NumberDlg_Type", 76, E}, {"NumberDlg_Color", 77, E}, {"CopyProtect", 78, E},
    {"Overlay", 79, E}, {"PrinterOverlay_MgrType", 80, T}, {"DateTimePage", 81, E},
    {"CopyProtect_DlgType", 84, T}, {"DateTimePage_DlgType", 85, T}, {"HeaderFooter_DlgType", 86, T},
    {"2Color", 87, E}, {"GlossyMode", 88, E}, {"EMFSpool", 89, E}, {"AccountTrack", 91, E},
    {"PaperSourceTraySetting", 92, E}, {"PrintPosition", 93, E}, {"QrDeckWebConnect", 94, E},
    {"QrDeckDataAdmin", 95, E}, {"QrDeckPrnComplete", 96, E}, {"FirstSheetAll", 97, E},
    {"HardSecurityMode", 98, E}, {"UserData", 99, E}, {"ExcelJobCtrl", 100, E}, {"RectOutMode", 101, E},
    {"EncryptionKey", 102, E}, {"MediaTypeInfo", 103, E}, {"Paper_L_LargerThan_W", 104, E},
    {"VerifyAuthentic", 105, E}, {"CustomPaperType", 106, T}, {"ImageShiftPrint", 107, DRV},
    {"FCoverPrint", 108, DRV}, {"BCoverPrint", 109, DRV}, {"OHPPrint", 110, DRV},
    {"AuthenticationServerSetting", 111, E}, {"AuthenticationVerify", 112, E},
    {"PublicUserAuthentication", 113, D}, {"AccountTrackSetting", 115, E}, {"MultiDepartmentMng", 116, E},
    {"EmailNotify", 117, E}, {"TreeDomainName", 118, E}, {"ExpenseCode", 119, E},
    {"ExpenseCodePassword", 120, E}, {"Watermark_DrawType", 121, T}, {"Dlg_MediaType", 122, T},
    {"InterimAuthenticSetting", 123, E}, {"UseDeviceLinkProfile", 126, E},
};

// One value text and what the field must hold afterwards. The expected number is the final
// content, not a difference from the default, so a refused value can still change a field:
// MediaTypeInfo starts at 1 and "Enabled" takes it to 0.
struct ValueCase {
    const char *value;
    LONG expected;
};

// Accepted values (in several letter cases) and values the rule refuses.
const std::vector<ValueCase> kEnableCases = {
    {"Enable", 1}, {"enable", 1}, {"ENABLE", 1}, {"Enabled", 0}, {"Enabl", 0}, {"Disable", 0}, {"", 0}};
// The inverse of the Enable rule: only the exact word, in whatever letter case, turns the field
// off, and even an empty value leaves it at 1.
const std::vector<ValueCase> kDisableCases = {
    {"Disable", 0}, {"disable", 0}, {"Disabled", 1}, {"Enable", 1}, {"", 1}};
// "Enable" is refused here, which tells this rule from the plain one.
const std::vector<ValueCase> kDriverCases = {
    {"Driver", 1}, {"DRIVER", 1}, {"Drivers", 0}, {"Enable", 0}, {"", 0}};
// Accepted numbers run from 1 to 255, written without sign, space, leading zero or trailing text;
// everything else falls back to 1. "TYPE02" therefore gives 1 and not 2, and "TYPE256" gives 1 and
// not 255, so an overlarge number is not clamped.
const std::vector<ValueCase> kTypeCases = {
    {"TYPE1", 1},  {"TYPE2", 2},   {"type7", 7},   {"Type255", 255}, {"TYPE256", 1}, {"TYPE02", 1},
    {"TYPE0", 1},  {"TYPE", 1},    {"TYPE2x", 1},  {"TYPE 2", 1},    {"TYPE-2", 1},  {"Enable", 1},
    {"", 1},       {"TYPE1000", 1}};

// The expected state of a block that no key has touched. It is written by hand and not taken from
// InitFeatureCaps, so that a wrong default there shows up.
std::vector<LONG> Defaults()
{
    std::vector<LONG> v(FEATURE_CAP_COUNT, 0);
    // Fields 2, 3 and 113 follow the Disable rule, where 1 is also the result of a refused value.
    // Fields 70, 103 and 105 follow the Enable rule yet start at 1, so for them an absent key and
    // a refused value differ: 1 against 0. The type fields start at 0, although a refused type
    // gives 1.
    for (int f : {2, 3, 70, 103, 105, 113})
        v[f] = 1;
    // PPS_LVEditLines starts at 20, the lower end of its 20 to 256 range.
    v[125] = 20;
    return v;
}

// Reads through GetFeatureCap and not through the named members, so that the tests compare by
// index; NamedFieldsMatchIndexes ties the two views together.
std::vector<LONG> Fields(const FEATURECAPS &c)
{
    std::vector<LONG> v(FEATURE_CAP_COUNT);
    for (int i = 0; i < FEATURE_CAP_COUNT; i++)
        v[i] = GetFeatureCap(&c, i);
    return v;
}

// Applies the pairs to a fresh block and returns the 127 fields.
std::vector<LONG> Apply(std::vector<std::pair<const char *, const char *>> pairs, BOOL ui = FALSE,
                        LONG country = 0)
{
    FEATURECAPS c;
    InitFeatureCaps(&c);
    // The order of the pairs matters and is kept: a later pair of the same key overrides an
    // earlier one, and OHP_Interleave_op with "Auto" copies whatever OHP_Interleave holds at that
    // moment.
    for (auto &p : pairs)
        ApplyFeatureCap(&c, p.first, p.second, ui, country);
    return Fields(c);
}

// Compares the whole block with the defaults plus the listed changes. A key that also writes a
// neighbouring field thus fails, even when its own field is right. A change may repeat a default
// value, which lets callers pass a field and its expected value without checking whether they
// differ.
void ExpectOnly(const std::vector<LONG> &got, std::vector<std::pair<int, LONG>> changes)
{
    std::vector<LONG> want = Defaults();
    for (auto &c : changes)
        want[c.first] = c.second;
    for (int i = 0; i < FEATURE_CAP_COUNT; i++)
        EXPECT_EQ(got[i], want[i]) << "field " << i;
}

TEST(CapabilityFlags, AbsentKeysGiveTheDefaults)
{
    ExpectOnly(Apply({}), {});
    // A key of no rule, and a key that merely begins like one, change nothing.
    ExpectOnly(Apply({{"NoSuchKey", "Enable"}, {"TonerSav", "Enable"}, {"TonerSaveX", "Enable"}}), {});
}

TEST(CapabilityFlags, EveryPlainKeyWithEveryValue)
{
    // Each value is applied to a fresh block, so no result can hang over from the value before it.
    for (const KeyRow &k : kKeys) {
        const std::vector<ValueCase> &cases =
            k.kind == E ? kEnableCases : k.kind == D ? kDisableCases : k.kind == DRV ? kDriverCases : kTypeCases;
        for (const ValueCase &vc : cases) {
            SCOPED_TRACE(std::string(k.key) + " = \"" + vc.value + "\"");
            ExpectOnly(Apply({{k.key, vc.value}}), {{k.field, vc.expected}});
        }
        // The key in other letter case is the same key.
        std::string lower(k.key);
        // The cast keeps the argument of tolower in the range it is defined for, since a plain
        // char may be negative.
        for (char &ch : lower)
            ch = (char)tolower((unsigned char)ch);
        SCOPED_TRACE(lower);
        // The values are picked to stand out from a fallback: "TYPE9" gives 9 where a refused type
        // gives 1, and a Disable key gets "Disable" because 1 is already its default. The string
        // lower outlives the call, so the bare pointer in the pair stays valid.
        ExpectOnly(Apply({{lower.c_str(), k.kind == T ? "TYPE9" : k.kind == D ? "Disable" : k.kind == DRV ? "Driver" : "Enable"}}),
                   {{k.field, k.kind == T ? 9 : k.kind == D ? 0 : 1}});
    }
}

// One row of input and outcome. The pairs are applied in the order written, and an empty list of
// changes means that the block must equal the defaults.
struct SpecialCase {
    std::vector<std::pair<const char *, const char *>> pairs;
    std::vector<std::pair<int, LONG>> changes;
    // Selects the user-interface rules. Together with the country it decides Enable_JALocale: the
    // field becomes 1 with TRUE and 81, but stays 0 with TRUE and 1 or with FALSE and 81.
    BOOL ui;
    LONG country;
};

TEST(CapabilityFlags, SpecialRules)
{
    const SpecialCase cases[] = {
        // SeparatePagePrint fills fields 0 and 1.
        {{{"SeparatePagePrint", "Driver"}}, {{0, 1}, {1, 1}}, FALSE, 0},
        {{{"SeparatePagePrint", "Enable"}}, {{0, 1}, {1, 0}}, FALSE, 0},
        {{{"SeparatePagePrint", "Disable"}}, {}, FALSE, 0},
        {{{"SeparatePagePrint", "whatever"}}, {{0, 1}}, FALSE, 0},
        // OHP_Interleave_op starts from OHP_Interleave as read so far.
        {{{"OHP_Interleave_op", "Auto"}, {"OHP_Interleave", "Enable"}}, {{4, 1}}, FALSE, 0},
        {{{"OHP_Interleave", "Enable"}, {"OHP_Interleave_op", "Auto"}}, {{4, 1}, {5, 1}}, FALSE, 0},
        {{{"OHP_Interleave", "Enable"}, {"OHP_Interleave_op", "Disable"}}, {{4, 1}}, FALSE, 0},
        {{{"OHP_Interleave_op", "Enable"}}, {{5, 1}}, FALSE, 0},
        {{{"OHP_Interleave_op", "disable"}}, {}, FALSE, 0},
        // Dlg_ColorAdjust: offered and dialog type.
        {{{"Dlg_ColorAdjust", "Disable"}}, {{6, 0}, {7, 1}}, FALSE, 0},
        {{{"Dlg_ColorAdjust", "TYPE3"}}, {{6, 1}, {7, 3}}, FALSE, 0},
        {{{"Dlg_ColorAdjust", "Enable"}}, {{6, 1}, {7, 1}}, FALSE, 0},
        {{{"Dlg_ColorAdjust", "TYPE256"}}, {{6, 1}, {7, 1}}, FALSE, 0},
        // Smoothing: Enable_JALocale only in the user-interface rules, by country.
        {{{"Smoothing", "Enable"}}, {{16, 1}}, FALSE, 0},
        {{{"Smoothing", "enable"}}, {{16, 1}}, TRUE, 1},
        {{{"Smoothing", "Disable"}}, {}, TRUE, 81},
        {{{"Smoothing", "Enable_JALocale"}}, {{16, 1}}, TRUE, 81},
        {{{"Smoothing", "enable_jalocale"}}, {{16, 1}}, TRUE, 81},
        {{{"Smoothing", "Enable_JALocale"}}, {}, TRUE, 1},
        {{{"Smoothing", "Enable_JALocale"}}, {}, FALSE, 81},
        // Value keys of their own.
        {{{"ColorProfileSource", "LinkAPI"}}, {{23, 1}}, FALSE, 0},
        {{{"ColorProfileSource", "linkapi"}}, {{23, 1}}, FALSE, 0},
        {{{"ColorProfileSource", "Enable"}}, {}, FALSE, 0},
        {{{"BindingEdge", "4Bind"}}, {{40, 1}}, FALSE, 0},
        {{{"BindingEdge", "4bind"}}, {{40, 1}}, FALSE, 0},
        {{{"BindingEdge", "Enable"}}, {}, FALSE, 0},
        {{{"Overlay_DlgType", "SoftOverlay"}}, {{74, 1}}, FALSE, 0},
        {{{"Overlay_DlgType", "HardOverlay"}}, {}, FALSE, 0},
        // HeaderFooterNumber fills fields 82 and 83.
        {{{"HeaderFooterNumber", "HeaderFooter"}}, {{82, 1}}, FALSE, 0},
        {{{"HeaderFooterNumber", "number"}}, {{83, 1}}, FALSE, 0},
        {{{"HeaderFooterNumber", "Number"}, {"HeaderFooterNumber", "Both"}}, {}, FALSE, 0},
        // VTPJLVer: a positive number, else 0.
        {{{"VTPJLVer", "2"}}, {{124, 2}}, FALSE, 0},
        {{{"VTPJLVer", "  +4"}}, {{124, 4}}, FALSE, 0},
        {{{"VTPJLVer", "-3"}}, {}, FALSE, 0},
        {{{"VTPJLVer", ""}}, {}, FALSE, 0},
        {{{"VTPJLVer", "7abc"}}, {{124, 7}}, FALSE, 0},
        {{{"VTPJLVer", "abc"}}, {}, FALSE, 0},
        {{{"VTPJLVer", "5"}, {"VTPJLVer", "0"}}, {}, FALSE, 0},
        // PPS_LVEditLines: clamped to 20..256.
        {{{"PPS_LVEditLines", "5"}}, {{125, 20}}, FALSE, 0},
        {{{"PPS_LVEditLines", "300"}}, {{125, 256}}, FALSE, 0},
        {{{"PPS_LVEditLines", "64"}}, {{125, 64}}, FALSE, 0},
        {{{"PPS_LVEditLines", "256"}}, {{125, 256}}, FALSE, 0},
        {{{"PPS_LVEditLines", "257"}}, {{125, 256}}, FALSE, 0},
        {{{"PPS_LVEditLines", "21"}}, {{125, 21}}, FALSE, 0},
        {{{"PPS_LVEditLines", "lines"}}, {{125, 20}}, FALSE, 0},
        // One key, two fields.
        {{{"UserAuthentication", "Enable"}}, {{90, 1}, {114, 1}}, FALSE, 0},
        {{{"UserAuthentication", "Driver"}}, {}, FALSE, 0},
        // The last pair of a key wins.
        {{{"TonerSave", "Enable"}, {"TonerSave", "Disable"}}, {}, FALSE, 0},
        {{{"MediaTypeInfo", "Disable"}, {"MediaTypeInfo", "Enable"}}, {}, FALSE, 0},
        {{{"MediaTypeInfo", "Enable"}, {"MediaTypeInfo", "Off"}}, {{103, 0}}, FALSE, 0},
    };
    int row = 0;
    for (const SpecialCase &c : cases) {
        // Rows are numbered from 0 in table order, and the pairs are spelled out too, so a failure
        // can be found even after rows are inserted.
        std::string trace = "row " + std::to_string(row++) + ":";
        for (auto &p : c.pairs)
            trace += std::string(" ") + p.first + "=\"" + p.second + "\"";
        SCOPED_TRACE(trace);
        ExpectOnly(Apply(c.pairs, c.ui, c.country), c.changes);
    }
}

// The plain table and the special rows together name every field but the
// three reserved ones, so no key of the section is left untested.
TEST(CapabilityFlags, TablesCoverEveryField)
{
    // Counts how often each field is claimed. The count must be exactly 1: 0 means a field without
    // a test, 2 means two rows naming the same index.
    std::vector<int> seen(FEATURE_CAP_COUNT, 0);
    for (const KeyRow &k : kKeys)
        seen[k.field]++;
    // The fields filled by the keys in SpecialRules, listed by hand. A new key with a rule of its
    // own needs its fields added here as well as its rows there.
    for (int f : {0, 1, 5, 6, 7, 16, 23, 40, 74, 82, 83, 90, 114, 124, 125})
        seen[f]++;
    for (int i = 0; i < FEATURE_CAP_COUNT; i++)
        EXPECT_EQ(seen[i], (i >= 44 && i <= 46) ? 0 : 1) << "field " << i;
}

// The reserved words 44-46 are never written, whatever the section holds.
TEST(CapabilityFlags, ReservedFieldsStayZero)
{
    FEATURECAPS c;
    InitFeatureCaps(&c);
    // Walks the reader's own key table, unlike the tests above, so a key added there is covered
    // without a change here. One block takes all the writes without being reset, so a stray write
    // remains visible unless a later one clears it.
    for (int k = 0; k < g_nFeatureCapKeys; k++)
        for (const char *v : {"Enable", "Disable", "Driver", "TYPE9", "300", "HeaderFooter"})
            ApplyFeatureCap(&c, g_FeatureCapKeys[k].pszKey, v, TRUE, 81);
    EXPECT_EQ(GetFeatureCap(&c, 44), 0);
    EXPECT_EQ(GetFeatureCap(&c, 45), 0);
    EXPECT_EQ(GetFeatureCap(&c, 46), 0);
    // The same three words by member name; the OR is 0 only if each of them is 0.
    EXPECT_EQ(c.nReserved44[0] | c.nReserved44[1] | c.nReserved44[2], 0);
}

// Named fields and field indexes agree (field i at byte 4 * i).
TEST(CapabilityFlags, NamedFieldsMatchIndexes)
{
    // The other tests find fields by index, while this one reads the members directly. By kKeys
    // the three keys set here have indexes 122, 126 and 87, and 126 is the last one, at byte 504.
    FEATURECAPS c;
    InitFeatureCaps(&c);
    ApplyFeatureCap(&c, "Dlg_MediaType", "TYPE3", FALSE, 0);
    ApplyFeatureCap(&c, "UseDeviceLinkProfile", "Enable", FALSE, 0);
    ApplyFeatureCap(&c, "2Color", "Enable", FALSE, 0);
    EXPECT_EQ(c.nDlg_MediaType, 3);
    EXPECT_EQ(c.bUseDeviceLinkProfile, 1);
    EXPECT_EQ(c.b2Color, 1);
    // This member and the next are not set above, so they show the defaults of fields 125 and 113
    // by name.
    EXPECT_EQ(c.nPPS_LVEditLines, 20);
    EXPECT_EQ(c.bPublicUserAuthentication, 1);
}

} // namespace
