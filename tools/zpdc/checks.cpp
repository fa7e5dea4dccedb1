// Description compiler: the model checks, what the program's tables fix
// about the content of a description (keywords, ids, capacities, values).
#include "compiler.h"
#include "model/uimodel.h"
#include "feature/capability.h"

namespace zpdc {

namespace {

// The rule of a FeatureSetting key, from the readers' own capability table
// (0 for a key outside it).
int CapRuleOf(const std::string &k)
{
    // The first matching entry wins. Since 0 also stands for an unknown key, CheckFeatureValue
    // lets the value of such a key pass unchecked.
    for (int i = 0; i < g_nFeatureCapKeys; i++)
        if (NameEq(k, g_FeatureCapKeys[i].pszKey))
            return g_FeatureCapKeys[i].nRule;
    return 0;
}

// Staple keywords whose ids the position table fixes.
const struct {
    // Keywords of [Staple] not listed here may have any id that fits in a byte.
    const char *key;
    int id;
} kStapleIds[] = {{"OneStapleLeftTop", 3}, {"OneStapleRightTop", 4}, {"TwoStaplesLeft", 5},
                  {"TwoStaplesRight", 6},  {"TwoStaplesTop", 7},     {"TwoStaplesCenter", 8}};

// Punch keywords whose ids the position table fixes.
const struct {
    // Handled like the staple table: listed keywords must carry exactly this id, others just need
    // one that fits in a byte.
    const char *key;
    int id;
} kPunchIds[] = {{"TwoHolesLeft", 4},    {"TwoHolesRight", 5},  {"TwoHolesTop", 6},
                 {"ThreeHolesLeft", 7},  {"ThreeHolesRight", 8}, {"ThreeHolesTop", 9},
                 {"FourHolesLeft", 10},  {"FourHolesRight", 11}, {"FourHolesTop", 12}};

// Sections whose keywords the program's tables fix: a keyword outside the
// table would be read with no id at all.
std::vector<std::string> FixedKeywords(const std::string &section)
{
    // Builds the full keywords by putting the prefix before each entry, so one table can serve the
    // text, image and graphics sections.
    auto kinds = [](const char *suffixes[], size_t n, const std::string &prefix) {
        std::vector<std::string> r;
        for (size_t i = 0; i < n; i++)
            r.push_back(prefix + suffixes[i]);
        return r;
    };
    static const char *trays[] = {"InTrayAuto", "InTray1", "InTray2", "InTray3", "InTray4", "InTray5",
                                  "InTrayManual", "InTrayLCT", "PITray1", "PITray2"};
    static const char *binding[] = {"AutoBinding", "LeftBinding", "RightBinding", "TopBinding"};
    static const char *colour[] = {"Color_Auto", "Color_Doc",    "Color_Photo",  "Color_Presen",  "Color_DTP",
                                   "Color_Web",  "Color_CAD",    "Color_ICM",    "Color_Custom",  "Color_Disable"};
    static const char *match[] = {"Vivid", "Photographic", "Proof", "Match"};
    static const char *gray[] = {"4Color", "BandG", "BlackOnly"};
    static const char *halftone[] = {"UltraDetail", "Detail", "Smooth"};
    static const char *halftoneG[] = {"UltraDetail", "Detail", "Smooth", "HalftoneText", "HalftoneImage"};
    static const char *dest[] = {"DestAuto"};
    static const char *prof[] = {"DeviceRGB", "sRGB",   "AdobeRGB1998", "AppleRGB", "CIERGB",     "ColorMatchRGB",
                                 "NTSC1953",  "PAL",    "SMPTE_C",      "sRGB_MS",  "WideGamutRGB", "SMPTE_240M",
                                 "EFIRGB",    "sRGB_Standard", "ProPhotoRGB", "BlueAdjust"};
// Expands to two arguments, the array and its element count. It works on real arrays only, as a
// pointer would give a wrong count.
#define N(a) a, sizeof(a) / sizeof(a[0])
    if (NameEq(section, "InTray") || NameEq(section, "ALL_InTray"))
        return kinds(N(trays), "");
    if (NameEq(section, "BindingEdge_MFP"))
        return kinds(N(binding), "");
    if (NameEq(section, "ColorSetting"))
        return kinds(N(colour), "");
    // The object name prefixes both the section and its keywords: "Img_RGBGray" yields Img_4Color,
    // Img_BandG and Img_BlackOnly.
    for (const char *obj : {"Text_", "Img_", "Graph_"}) {
        std::string o = obj;
        if (NameEq(section, o + "RGBColorMatch"))
            return kinds(N(match), o);
        if (NameEq(section, o + "RGBGray"))
            return kinds(N(gray), o);
        if (NameEq(section, o + "RGBProf"))
            return kinds(N(prof), o);
        if (NameEq(section, o + "Destination"))
            return kinds(N(dest), o);
        // Graphics know two more halftones than text and images, which agrees with the capacities
        // of 5 and 3 in kCapacity.
        if (NameEq(section, o + "Halftone"))
            return o == "Graph_" ? kinds(N(halftoneG), o) : kinds(N(halftone), o);
    }
#undef N
    // An empty list means that the section has no fixed keywords; CheckModel then skips the
    // keyword test and does not take every row for unknown.
    return {};
}

// Lists whose capacity the program fixes (rows without the closing row).
const struct {
    // Sections not named here have no row limit. A keyword added to a table in FixedKeywords may
    // need a larger limit here too: the 16 profiles, for instance, exactly fill the 16 rows of
    // [Text_RGBProf].
    const char *name;
    size_t max;
} kCapacity[] = {{"ColorSetting", 9}, {"RGBProf", 2}, {"Text_RGBProf", 16}, {"Img_RGBProf", 16},
                 {"Graph_RGBProf", 16}, {"Text_RGBColorMatch", 4}, {"Img_RGBColorMatch", 4},
                 {"Graph_RGBColorMatch", 4}, {"Text_RGBGray", 3}, {"Img_RGBGray", 3}, {"Graph_RGBGray", 3},
                 {"Text_Halftone", 3}, {"Img_Halftone", 3}, {"Graph_Halftone", 5}, {"SimulationProf", 6},
                 {"DestinationProf", 1}, {"Simu_CMYKGray", 3}, {"WM_Font", 32}, {"XLFontSubList", 27},
                 {"DeviceOption", 64}, {"MediaTypeList_Tray", 10}, {"Watermark", 20},
                 {"Text_Destination", 1}, {"Img_Destination", 1}, {"Graph_Destination", 1}};

} // namespace

void CheckFeatureValue(const Line &ln, const std::string &k, const std::string &v)
{
    // The comparisons below are exact, so "enable" is refused where "Enable" is accepted.
    const int rule = CapRuleOf(k);
    if ((rule == CAPRULE_ENABLE || rule == CAPRULE_DISABLE) && v != "Enable" && v != "Disable")
        ln.at.Fail("'" + k + "' takes Enable or Disable, not '" + v + "'");
    if (rule == CAPRULE_TYPE) {
        // One to three digits without a leading zero must follow "TYPE". TYPE12 passes and TYPE012
        // does not. The length test comes first so that v[4] exists when it is read.
        bool ok = v.size() > 4 && v.size() <= 7 && v.compare(0, 4, "TYPE") == 0 && v[4] != '0';
        for (size_t q = 4; ok && q < v.size(); q++)
            ok = v[q] >= '0' && v[q] <= '9';
        // The shape is checked before the number, so atoi sees at most three digits. TYPE300 has
        // the right shape and fails on the limit of 255.
        if (!ok || atoi(v.c_str() + 4) > 255)
            ln.at.Fail("'" + k + "' takes TYPE1..TYPE255, not '" + v + "'");
    }
}

// Checks that span records or sections.
void CheckModel(Ctx &c)
{
    Source &src = c.src;
    // Keyed by the upper-case name, so lookups must use Upper as well. If a name occurs twice,
    // emplace keeps the first section. The [DeviceOption] check below uses this map.
    std::map<std::string, const zpdc::Section *> sections;
    for (auto &s : src.sections)
        sections.emplace(Upper(s.name), &s);
    for (auto &s : src.sections) {
        // The limits do not include the closing row, so a section with exactly max rows still
        // passes.
        for (auto &cap : kCapacity)
            if (NameEq(s.name, cap.name) && s.lines.size() > cap.max)
                s.at.Fail("[" + s.name + "] holds " + std::to_string(s.lines.size()) + " rows, at most " +
                          std::to_string(cap.max) + " fit");
        if (NameEq(s.name, "PaperSize")) {
            int users = 0;
            // Indexed in a pass of its own, so a layout may name a paper that stands further down
            // in the section.
            KeyIndex papers;
            for (auto &ln : s.lines)
                papers.Add(ln);
            for (auto &ln : s.lines) {
                // A missing id reads as 0 and therefore fails in the same way as an explicit 0.
                long long id = NumAttr(ln, "id", 0);
                if (id == 0)
                    ln.at.Fail("paper '" + ln.key + "' has id 0, which ends the list");
                if (id > 32767)
                    ln.at.Fail("paper id " + std::to_string(id) + " does not fit in 16 bits");
                if (NameEq(ln.key, "UserPaper")) {
                    if (++users > 1)
                        ln.at.Fail("more than one UserPaper record");
                    // UserPaper may be absent, but if it is there it occurs once and with this id.
                    if (id != 256)
                        ln.at.Fail("UserPaper must have id 256");
                }
                // Just the first item of a list is taken as a sheet name; a layout that is no
                // list, or an empty one, is not examined.
                if (const Value *l = ln.Attr("layout"))
                    if (l->kind == Value::kList && !l->items.empty()) {
                        if (!papers.Find(l->items[0].text))
                            ln.at.Fail("layout sheet '" + l->items[0].text + "' names no paper of [PaperSize]");
                    }
            }
        }
        // The readers keep these in 16 bits: the tray ids of "ALL_InTray",
        // and the limits of the value sections the feature set holds as
        // 16-bit fields.
        if (NameEq(s.name, "ALL_InTray"))
            for (auto &ln : s.lines) {
                // Both signs are allowed here, and a missing id counts as 0, which passes: in this
                // section 0 is not refused.
                long long id = NumAttr(ln, "id", 0);
                if (id < -32768 || id > 32767)
                    ln.at.Fail("tray id " + std::to_string(id) + " does not fit in 16 bits");
            }
        for (const char *v16 : {"Copies", "UserPaper_Width", "UserPaper_Length", "NME_StartNumber"})
            if (NameEq(s.name, v16))
                for (auto &ln : s.lines) {
                    auto vals = Vals(ln);
                    // Rows other than min and max have no 16-bit limit to keep.
                    if (!(NameEq(ln.key, "min") || NameEq(ln.key, "max")) || vals.empty())
                        continue;
                    // "none" is read as the smallest 32-bit number, so for these sections it falls
                    // out of range on purpose and is refused like any other value that does not
                    // fit.
                    long long n = NameEq(vals[0].text, "none") ? -2147483648LL : Number(ln.at, vals[0], ln.key);
                    if (n < -32768 || n > 32767)
                        ln.at.Fail(ln.key + " " + vals[0].text + " of [" + s.name + "] does not fit in 16 bits");
                }
        // The preview names the output paper by its second caption; the
        // caption list ends at the first row without one.
        if (NameEq(s.name, "OutPaperSize"))
            for (auto &ln : s.lines)
                if (!ln.Attr("name2"))
                    c.Warn(ln.at, "output size '" + ln.key + "' has no second caption (name2): the preview names no output paper for it");
        // A tab paper's third value is where its tab strip begins: inside
        // the right half of the paper, or no tab text is ever printed.
        if (NameEq(s.name, "TabPaperPaperSize"))
            for (auto &ln : s.lines)
                if (const Value *v = ln.Attr("v")) {
                    // The values come as a group of three, with the width first and the tab
                    // position last.
                    auto nums = Numbers(ln.at, *v, 3, "v");
                    // Both ends are excluded. For a width of 2100, positions 1051 to 2099 pass,
                    // while 1050 and 2100 give the warning. Doubling the position avoids rounding
                    // when the width is odd.
                    if (nums[2] * 2 <= nums[0] || nums[2] >= nums[0])
                        c.Warn(ln.at, "tab paper '" + ln.key + "': the tab position " + std::to_string(nums[2]) +
                                          " is not inside the right half of its width " + std::to_string(nums[0]));
                }
        // A row without an id is treated as id 0 and fails too.
        for (const char *nz : {"OutPaperSize", "MediaType", "OutputTray"})
            if (NameEq(s.name, nz))
                for (auto &ln : s.lines)
                    if (NumAttr(ln, "id", 0) == 0)
                        ln.at.Fail("'" + ln.key + "' has id 0, which ends the list");
        if (NameEq(s.name, "InTray")) {
            // Trays not in use must stand at the end. The flag stays set once such a tray is seen:
            // inuse values 1, 0, 0 pass, and 1, 0, 1 fail at the third row. A tray without the
            // attribute counts as in use.
            bool ended = false;
            for (auto &ln : s.lines) {
                long long inuse = NumAttr(ln, "inuse", 1);
                if (ended && inuse)
                    ln.at.Fail("tray '" + ln.key + "' follows a tray not in use and would be hidden");
                ended |= inuse == 0;
            }
        }
        for (const char *bn : {"Staple", "HolePunch", "Folding", "OutputMethod", "Combination", "OutputOrder",
                               "Collate", "OHP_Interleave"})
            if (NameEq(s.name, bn))
                for (auto &ln : s.lines) {
                    // A missing id reads as 0, which is in range here; the tables below are
                    // stricter for certain staple and punch keywords.
                    long long id = NumAttr(ln, "id", 0);
                    if (id < 0 || id > 255)
                        ln.at.Fail("id " + std::to_string(id) + " does not fit in a byte");
                }
        // No id in the table is 0, so a listed keyword without an id fails as well.
        if (NameEq(s.name, "Staple"))
            for (auto &ln : s.lines)
                for (auto &st : kStapleIds)
                    if (NameEq(ln.key, st.key) && NumAttr(ln, "id", 0) != st.id)
                        ln.at.Fail("'" + ln.key + "' must have id " + std::to_string(st.id));
        if (NameEq(s.name, "HolePunch"))
            for (auto &ln : s.lines)
                for (auto &ph : kPunchIds)
                    if (NameEq(ln.key, ph.key) && NumAttr(ln, "id", 0) != ph.id)
                        ln.at.Fail("'" + ln.key + "' must have id " + std::to_string(ph.id));
        // Texts set by key into the program's control texts and option
        // lists: a key must name a row, and a longer text is cut.
        if (UINT room = SectionTextRoom(s.name.c_str()))
            for (auto &ln : s.lines) {
                // Sections with fixed keywords are left out because the check further down warns
                // about their unknown rows; otherwise one row could get two warnings.
                if (FixedKeywords(s.name).empty() && !SectionHasKey(s.name.c_str(), ln.key.c_str()))
                    c.Warn(ln.at, "'" + ln.key + "' names no row of [" + s.name + "] and is never shown");
                // The notice lines of the version page keep 90 characters.
                UINT limit = NameEq(s.name, "Dlg_VersionInfo") && Upper(ln.key).compare(0, 9, "COPYRIGHT") == 0
                                 ? 90
                                 : room;
                // The length is measured after conversion to UTF-16, not in UTF-8 bytes, so a
                // character outside the basic plane counts as two. A text of exactly the limit
                // passes.
                if (ln.hasDisplay && Utf8ToUtf16(ln.at, ln.display.text).size() > limit)
                    c.Warn(ln.at, "the text of '" + ln.key + "' is longer than " + std::to_string(limit) +
                                      " characters and is cut when read");
            }
        std::vector<std::string> fixed = FixedKeywords(s.name);
        if (!fixed.empty())
            for (auto &ln : s.lines) {
                // An unknown keyword is a warning and not a failure, unlike the id checks above.
                bool ok = false;
                for (auto &k : fixed)
                    ok |= NameEq(k, ln.key);
                if (!ok)
                    c.Warn(ln.at, "'" + ln.key + "' is not a keyword of [" + s.name + "] and gets no id");
            }
        // Each option's choices live in a section named after the option. The key is upper-cased
        // to match the map, so case does not matter here, in contrast to the exact comparison for
        // [InstalledUnits].
        if (NameEq(s.name, "DeviceOption"))
            for (auto &ln : s.lines)
                if (!sections.count(Upper(ln.key)))
                    ln.at.Fail("device option '" + ln.key + "' has no section of choices (dangling reference)");
        if (NameEq(s.name, "InstalledUnits")) {
            // A unit is a device option of the model, there while an option
            // has one of its choices (compared exactly, as the readers do).
            const zpdc::Section *options = FindSection(src, "DeviceOption");
            // May be null when the model has no such section; isOption then answers false and the
            // units are reported.
            auto isOption = [&](const std::string &k) {
                if (options)
                    for (auto &o : options->lines)
                        if (o.key == k)
                            return true;
                return false;
            };
            for (auto &ln : s.lines) {
                if (!isOption(ln.key))
                    ln.at.Fail("unit '" + ln.key + "' is no device option of [DeviceOption]");
                // The attribute may be one value or a list; both are brought into one vector.
                // Without it the loop has nothing to check.
                const Value *there = ln.Attr("there");
                std::vector<Value> choices;
                if (there)
                    choices = there->kind == Value::kList ? there->items : std::vector<Value>{*there};
                for (const Value &v : choices) {
                    // A choice may name another option before a colon: "Tray:Two" means choice Two
                    // of option Tray, while plain "Two" belongs to the option that has the unit's
                    // own name. The first colon splits, so later ones stay part of the choice.
                    const size_t colon = v.text.find(':');
                    const std::string option = colon == std::string::npos ? ln.key : v.text.substr(0, colon);
                    const std::string choice = colon == std::string::npos ? v.text : v.text.substr(colon + 1);
                    if (!isOption(option))
                        ln.at.Fail("'" + option + "' is no device option of [DeviceOption]");
                    bool found = false;
                    // If the option has no section of choices, found stays false and the choice is
                    // reported.
                    if (const zpdc::Section *list = FindSection(src, option))
                        for (auto &o : list->lines)
                            found = found || o.key == choice;
                    if (!found)
                        ln.at.Fail("'" + choice + "' is no choice of [" + option + "]");
                }
                // Each setting names the control that shows it: its label
                // (a page's or a dialog's control text) names the setting
                // dropped, its sheet rule greys it.
                for (auto &a : ln.attrs) {
                    // "there" was handled above. Other attributes count as settings when they are
                    // non-empty lists, whose first item is the control.
                    if (a.first == "there" || a.second.kind != Value::kList || a.second.items.empty())
                        continue;
                    const std::string &control = a.second.items[0].text;
                    bool labelled = false;
                    // The label may be in any section whose name begins with Property_ or Dlg_;
                    // rfind with position 0 tests just the beginning. The control name must match
                    // the row's key exactly.
                    for (auto &t : src.sections)
                        if (t.name.rfind("Property_", 0) == 0 || t.name.rfind("Dlg_", 0) == 0)
                            for (auto &l : t.lines)
                                labelled = labelled || l.key == control;
                    if (!labelled)
                        ln.at.Fail("'" + a.first + "': control '" + control + "' has no control text to name it");
                }
            }
        }
        if (NameEq(s.name, "MachineInfo")) {
            // A machine is found by the beginning of its name: no name may
            // begin with another one.
            KeyIndex names;
            for (auto &ln : s.lines)
                names.Add(ln);
            // Each proper beginning of a name, up to 31 characters, is looked up among the names.
            // With "ABC 100" and "ABC 1000", the second fails at n = 7. The full length is left
            // out so that a name does not match itself.
            for (auto &ln : s.lines)
                for (size_t n = 1; n < ln.key.size() && n < 32; n++)
                    if (const Line *a = names.Find(ln.key.substr(0, n)))
                        ln.at.Fail("machine name '" + ln.key + "' begins with machine name '" + a->key + "'");
        }
    }
}

} // namespace zpdc
