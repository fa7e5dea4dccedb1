// Capability fields of the feature set from section "FeatureSetting".
#include "pdbase.h"
#include "feature/capability.h"
#include "pdtext.h"
#include "zpd/zpdfile.h"
#include <string.h>

// Index of the fields that the special rules and the defaults name.
enum {
    CAP_SEPARATEPAGE = 0,
    // This number and the one for PPS_LVEditLines must equal the nField of their rows in the key
    // table: the OHPOP rule reads field 4 through this name, and InitFeatureCaps writes field 125
    // through the other. Renumbering a row alone would make them act on the wrong field.
    CAP_OHP_INTERLEAVE = 4,
    CAP_OHP_INTERLEAVE_OP = 5,
    CAP_COLORADJUST = 6,
    CAP_HFNUMBER = 82,
    CAP_LVEDITLINES = 125
};

// Fields 1, 7 and 83 have no row because the two-field rules of the rows for 0, 6 and 82 fill them
// as nField + 1. Fields 44 to 46 have neither a row nor a default of 1, so they stay 0. A new row
// must keep its index, and the one after it for a two-field rule, within 0..126.
const FEATURECAPKEY g_FeatureCapKeys[] = {
    {"SeparatePagePrint", CAPRULE_SEPARATEPAGE, 0},
    {"Separator_HostName", CAPRULE_DISABLE, 2},
    {"Separator_AccessNum", CAPRULE_DISABLE, 3},
    {"OHP_Interleave", CAPRULE_ENABLE, 4},
    {"OHP_Interleave_op", CAPRULE_OHPOP, 5},
    {"Dlg_ColorAdjust", CAPRULE_COLORADJUST, 6},
    {"ColorSeparation", CAPRULE_ENABLE, 8},
    {"TonerSave", CAPRULE_ENABLE, 9},
    {"Point4Character", CAPRULE_ENABLE, 10},
    {"DiminBarcode", CAPRULE_ENABLE, 11},
    {"ImageCompression", CAPRULE_ENABLE, 12},
    {"QualityOption", CAPRULE_ENABLE, 13},
    {"Dnst_TonerSave", CAPRULE_ENABLE, 14},
    {"Dnst_DraftPrint", CAPRULE_ENABLE, 15},
    {"Smoothing", CAPRULE_SMOOTHING, 16},
    {"Smoothing_op", CAPRULE_ENABLE, 17},
    {"Thinning", CAPRULE_ENABLE, 18},
    {"Thinning_op", CAPRULE_ENABLE, 19},
    {"EdgeType", CAPRULE_ENABLE, 20},
    {"EdgeType_op", CAPRULE_ENABLE, 21},
    {"PatternQuality", CAPRULE_ENABLE, 22},
    {"ColorProfileSource", CAPRULE_LINKAPI, 23},
    {"ColorAdjustIccProf", CAPRULE_ENABLE, 24},
    {"Dlg_ColorSetting", CAPRULE_TYPE, 25},
    {"PaperOption1", CAPRULE_ENABLE, 26},
    {"PaperOption2", CAPRULE_ENABLE, 27},
    {"Poster", CAPRULE_ENABLE, 28},
    {"PerPageSetting", CAPRULE_ENABLE, 29},
    {"PICover", CAPRULE_ENABLE, 30},
    {"MediaTypeDetail", CAPRULE_ENABLE, 31},
    {"MediaWeight", CAPRULE_ENABLE, 32},
    {"MediaColor", CAPRULE_ENABLE, 33},
    {"MediaPrePunched", CAPRULE_ENABLE, 34},
    {"JobOffset", CAPRULE_ENABLE, 35},
    {"BoxSave", CAPRULE_ENABLE, 36},
    {"Engine2in1", CAPRULE_ENABLE, 37},
    {"Chapter", CAPRULE_ENABLE, 38},
    {"BookletPrint", CAPRULE_DRIVER, 39},
    {"BindingEdge", CAPRULE_4BIND, 40},
    {"BindingShift", CAPRULE_ENABLE, 41},
    {"ImageShift", CAPRULE_ENABLE, 42},
    {"ImageShift_SwitchSetup", CAPRULE_ENABLE, 43},
    {"Staple", CAPRULE_ENABLE, 47},
    {"HolePunch", CAPRULE_ENABLE, 48},
    {"CenterStaple", CAPRULE_ENABLE, 49},
    {"CenterErase", CAPRULE_ENABLE, 50},
    {"Folding", CAPRULE_ENABLE, 51},
    {"AdhesiveBind", CAPRULE_ENABLE, 52},
    {"Trim", CAPRULE_ENABLE, 53},
    {"DivideOutput", CAPRULE_ENABLE, 54},
    {"OutputTray", CAPRULE_ENABLE, 55},
    {"OutputOrder", CAPRULE_ENABLE, 56},
    {"PileMode", CAPRULE_ENABLE, 57},
    {"Tandem", CAPRULE_ENABLE, 58},
    {"PerfectBinding", CAPRULE_ENABLE, 59},
    {"TABImageShift", CAPRULE_ENABLE, 60},
    {"PaperArrangement", CAPRULE_ENABLE, 61},
    {"PPS_PaperSrc", CAPRULE_ENABLE, 62},
    {"PPS_MediaType", CAPRULE_ENABLE, 63},
    {"PPS_Staple", CAPRULE_ENABLE, 64},
    {"PPS_FinishStapling", CAPRULE_ENABLE, 65},
    {"PPS_HolePunch", CAPRULE_ENABLE, 66},
    {"PPS_TabPaper", CAPRULE_ENABLE, 67},
    {"PPS_TabPosition", CAPRULE_ENABLE, 68},
    {"PPS_TabPaperSetting", CAPRULE_ENABLE, 69},
    {"Dlg_MediaType_DevStatus", CAPRULE_ENABLE, 70},
    {"PPS_InsertPage", CAPRULE_ENABLE, 71},
    {"PPS_PunchSetting", CAPRULE_ENABLE, 72},
    {"PPS_StapleSetting", CAPRULE_ENABLE, 73},
    {"Overlay_DlgType", CAPRULE_SOFTOVERLAY, 74},
    {"HeaderFooter", CAPRULE_ENABLE, 75},
    {"NumberDlg_Type", CAPRULE_ENABLE, 76},
    {"NumberDlg_Color", CAPRULE_ENABLE, 77},
    {"CopyProtect", CAPRULE_ENABLE, 78},
    {"Overlay", CAPRULE_ENABLE, 79},
    {"PrinterOverlay_MgrType", CAPRULE_TYPE, 80},
    {"DateTimePage", CAPRULE_ENABLE, 81},
    {"HeaderFooterNumber", CAPRULE_HFNUMBER, 82},
    {"CopyProtect_DlgType", CAPRULE_TYPE, 84},
    {"DateTimePage_DlgType", CAPRULE_TYPE, 85},
    {"HeaderFooter_DlgType", CAPRULE_TYPE, 86},
    {"2Color", CAPRULE_ENABLE, 87},
    {"GlossyMode", CAPRULE_ENABLE, 88},
    {"EMFSpool", CAPRULE_ENABLE, 89},
    {"UserAuthentication", CAPRULE_ENABLE, 90},
    {"AccountTrack", CAPRULE_ENABLE, 91},
    {"PaperSourceTraySetting", CAPRULE_ENABLE, 92},
    {"PrintPosition", CAPRULE_ENABLE, 93},
    {"QrDeckWebConnect", CAPRULE_ENABLE, 94},
    {"QrDeckDataAdmin", CAPRULE_ENABLE, 95},
    {"QrDeckPrnComplete", CAPRULE_ENABLE, 96},
    {"FirstSheetAll", CAPRULE_ENABLE, 97},
    {"HardSecurityMode", CAPRULE_ENABLE, 98},
    {"UserData", CAPRULE_ENABLE, 99},
    {"ExcelJobCtrl", CAPRULE_ENABLE, 100},
    {"RectOutMode", CAPRULE_ENABLE, 101},
    {"EncryptionKey", CAPRULE_ENABLE, 102},
    {"MediaTypeInfo", CAPRULE_ENABLE, 103},
    {"Paper_L_LargerThan_W", CAPRULE_ENABLE, 104},
    {"VerifyAuthentic", CAPRULE_ENABLE, 105},
    {"CustomPaperType", CAPRULE_TYPE, 106},
    {"ImageShiftPrint", CAPRULE_DRIVER, 107},
    {"FCoverPrint", CAPRULE_DRIVER, 108},
    {"BCoverPrint", CAPRULE_DRIVER, 109},
    {"OHPPrint", CAPRULE_DRIVER, 110},
    {"AuthenticationServerSetting", CAPRULE_ENABLE, 111},
    {"AuthenticationVerify", CAPRULE_ENABLE, 112},
    {"PublicUserAuthentication", CAPRULE_DISABLE, 113},
    {"UserAuthentication", CAPRULE_ENABLE, 114},
    {"AccountTrackSetting", CAPRULE_ENABLE, 115},
    {"MultiDepartmentMng", CAPRULE_ENABLE, 116},
    {"EmailNotify", CAPRULE_ENABLE, 117},
    {"TreeDomainName", CAPRULE_ENABLE, 118},
    {"ExpenseCode", CAPRULE_ENABLE, 119},
    {"ExpenseCodePassword", CAPRULE_ENABLE, 120},
    {"Watermark_DrawType", CAPRULE_TYPE, 121},
    {"Dlg_MediaType", CAPRULE_TYPE, 122},
    {"InterimAuthenticSetting", CAPRULE_ENABLE, 123},
    {"VTPJLVer", CAPRULE_VTPJLVER, 124},
    {"PPS_LVEditLines", CAPRULE_LVEDITLINES, 125},
    {"UseDeviceLinkProfile", CAPRULE_ENABLE, 126},
};
// Counted here because the header declares the array without a size, so other files cannot apply
// sizeof to it. A row added to the table is picked up by the search without further change.
const int g_nFeatureCapKeys = (int)(sizeof g_FeatureCapKeys / sizeof g_FeatureCapKeys[0]);

// The capability block is 127 LONGs in a row; the record is byte-packed, so
// fields are reached by copying rather than through a LONG pointer.
LONG GetFeatureCap(const FEATURECAPS *pCaps, int nField)
{
    // The index is checked before any byte is read, so a null block and a field outside the block
    // both read as 0, which cannot be told from a stored 0.
    if (!pCaps || nField < 0 || nField >= FEATURE_CAP_COUNT)
        return 0;
    LONG v;
    memcpy(&v, (const BYTE *)pCaps + 4 * nField, sizeof v);
    return v;
}

// Unlike GetFeatureCap this checks neither pointer nor index; callers test pCaps first and take
// the index from the table or a constant. The highest field, 126, covers bytes 504 to 507 of the
// 508-byte block.
static void SetCap(FEATURECAPS *pCaps, int nField, LONG v)
{
    memcpy((BYTE *)pCaps + 4 * nField, &v, sizeof v);
}

// Must run before the first ApplyFeatureCap, which touches only the fields of keys that occur. An
// absent key can differ from an unrecognised value: a TYPE field is 0 when absent but 1 for an
// unknown word.
void InitFeatureCaps(FEATURECAPS *pCaps)
{
    if (!pCaps)
        return;
    memset(pCaps, 0, sizeof *pCaps);
    // Fields 2, 3 and 113 follow the DISABLE rule, so absence counts like any word but "Disable".
    // Fields 70, 103 and 105 follow the ENABLE rule: absent gives 1, yet a pair with any value
    // other than "Enable" gives 0.
    static const int ones[] = {2, 3, 70, 103, 105, 113};
    for (int f : ones)
        SetCap(pCaps, f, 1);
    // The same value as the lower bound of the LVEDITLINES clamp, so the field lies in 20..256
    // with or without its pair.
    SetCap(pCaps, CAP_LVEDITLINES, 20);
}

// TYPEn with n from 1 to 255, written without leading zeros; 0 when the
// value is anything else.
static LONG ParseTypeValue(LPCSTR v)
{
    if (!PdNameEqualNI(v, "TYPE", 4))
        return 0;
    v += 4;
    // Turns away a bare "TYPE" as well as "TYPE0" and "TYPE01", which leaves 0 free to mean "not a
    // valid type".
    if (v[0] < '1' || v[0] > '9')
        return 0;
    LONG n = 0;
    for (int i = 0; v[i]; i++) {
        // A fourth character ends the parse with 0, so n never exceeds 999 and cannot overflow.
        // "TYPE12" gives 12, "TYPE12a" gives 0, and "TYPE300" passes here but fails the 255 limit
        // below.
        if (v[i] < '0' || v[i] > '9' || i >= 3)
            return 0;
        n = n * 10 + (v[i] - '0');
    }
    return n <= 255 ? n : 0;
}

// The rules that compare the value with one word: the field is nMatch for
// that word and the other of 0 and 1 for any other value.
struct WORDRULE {
    BYTE nRule;
    LPCSTR pszWord;
    LONG nMatch;
};
static const WORDRULE kWordRules[] = {
    {CAPRULE_ENABLE, "Enable", 1}, {CAPRULE_DISABLE, "Disable", 0},      {CAPRULE_DRIVER, "Driver", 1},
    {CAPRULE_LINKAPI, "LinkAPI", 1}, {CAPRULE_4BIND, "4Bind", 1}, {CAPRULE_SOFTOVERLAY, "SoftOverlay", 1},
};

// NULL means the rule is not a plain word comparison and must have its own case in the switch of
// ApplyFeatureCap. A rule with neither would leave its field unchanged.
static const WORDRULE *FindWordRule(BYTE nRule)
{
    for (const WORDRULE &w : kWordRules)
        if (w.nRule == nRule)
            return &w;
    return NULL;
}

void ApplyFeatureCap(FEATURECAPS *pCaps, LPCSTR pszKey, LPCSTR pszValue, BOOL bUiRules, LONG nLocaleCountry)
{
    if (!pCaps || !pszKey)
        return;
    // A missing value is handled like an empty one, so it still changes the field: 0 under the
    // ENABLE rule, 1 under the DISABLE rule.
    if (!pszValue)
        pszValue = "";
    // The first letter turns most rows away before a whole key is compared.
    const int first = PdUpperAscii((int)pszKey[0]);
    // The search goes on after a match, since one key may fill several fields:
    // "UserAuthentication" sets both 90 and 114. Stopping at the first hit would leave 114 at its
    // default.
    for (int k = 0; k < g_nFeatureCapKeys; k++) {
        const FEATURECAPKEY &e = g_FeatureCapKeys[k];
        if (PdUpperAscii((int)e.pszKey[0]) != first || !PdNameEqualI(pszKey, e.pszKey))
            continue;
        const int f = e.nField;
        if (const WORDRULE *w = FindWordRule(e.nRule)) {
            // With nMatch 0 for "Disable", that word stores 0 and any other stores 1 - 0 = 1; with
            // nMatch 1 for "Enable" the results are reversed.
            SetCap(pCaps, f, PdNameEqualI(pszValue, w->pszWord) ? w->nMatch : 1 - w->nMatch);
            continue;
        }
        switch (e.nRule) {
        case CAPRULE_TYPE: {
            LONG n = ParseTypeValue(pszValue);
            // Any value that is not a valid type, even "Disable", selects type 1.
            SetCap(pCaps, f, n ? n : 1);
            break;
        }
        case CAPRULE_SEPARATEPAGE:
            if (PdNameEqualI(pszValue, "Disable")) {
                SetCap(pCaps, f, 0);
                SetCap(pCaps, f + 1, 0);
            } else {
                SetCap(pCaps, f, 1);
                SetCap(pCaps, f + 1, PdNameEqualI(pszValue, "Driver") ? 1 : 0);
            }
            break;
        case CAPRULE_OHPOP:
            // Starts from OHP_Interleave as read so far, so the order of the
            // two pairs in the section matters.
            SetCap(pCaps, f, GetFeatureCap(pCaps, CAP_OHP_INTERLEAVE));
            // Only these two words override the copied value. With OHP_Interleave already 1, an
            // unknown word leaves 1 here; had this pair come first, it would have copied the
            // default 0 and kept it.
            if (PdNameEqualI(pszValue, "Enable"))
                SetCap(pCaps, f, 1);
            else if (PdNameEqualI(pszValue, "Disable"))
                SetCap(pCaps, f, 0);
            break;
        case CAPRULE_COLORADJUST:
            SetCap(pCaps, f, 0);
            // The dialog type is 1 even when the value is "Disable", giving 0/1, whereas an absent
            // key leaves 0/0. "TYPE2" gives 1/2 and an unknown word 1/1.
            SetCap(pCaps, f + 1, 1);
            if (!PdNameEqualI(pszValue, "Disable")) {
                LONG n = ParseTypeValue(pszValue);
                SetCap(pCaps, f, 1);
                SetCap(pCaps, f + 1, n ? n : 1);
            }
            break;
        case CAPRULE_SMOOTHING:
            // Without bUiRules, "Enable_JALocale" falls through to the last branch and gives 0
            // whatever the country.
            if (PdNameEqualI(pszValue, "Enable"))
                SetCap(pCaps, f, 1);
            else if (bUiRules && PdNameEqualI(pszValue, "Enable_JALocale"))
                SetCap(pCaps, f, nLocaleCountry == 81 ? 1 : 0);
            else
                SetCap(pCaps, f, 0);
            break;
        case CAPRULE_HFNUMBER:
            SetCap(pCaps, f, PdNameEqualI(pszValue, "HeaderFooter") ? 1 : 0);
            SetCap(pCaps, f + 1, PdNameEqualI(pszValue, "Number") ? 1 : 0);
            break;
        case CAPRULE_VTPJLVER: {
            // An empty value is not parsed at all, and a negative result is stored as 0.
            LONG n = pszValue[0] ? ParseIntA(pszValue) : 0;
            SetCap(pCaps, f, n > 0 ? n : 0);
            break;
        }
        case CAPRULE_LVEDITLINES: {
            LONG n = ParseIntA(pszValue);
            // Applies the lower bound first: 5 becomes 20, 64 stays 64 and 300 becomes 256.
            SetCap(pCaps, f, n < 20 ? 20 : n > 256 ? 256 : n);
            break;
        }
        }
    }
}
