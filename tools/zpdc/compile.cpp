// Description compiler: the binary layouts of the four description files.
#include "compile.h"

#include "zpd/zpdlayout.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace zpdc {

namespace {

const struct {
    const char *name;
    uint32_t code;
} kForms[] = {
    {"entries", kFormEntries}, {"pairs", kFormPairs},         {"longpairs", kFormLongPairs},
    {"value", kFormValue},     {"option", kFormOption},       {"traytype", kFormTrayType},
    {"outsize", kFormOutSize}, {"paper", kFormPaper},         {"resolution", kFormResolution},
    {"short", kFormShort},     {"watermark", kFormWatermark}, {"supply", kFormSupply},
    {"machine", kFormMachine}, {"fontfilter", kFormFontFilter}, {"fontsub", kFormFontSub},
    {"colorcmd", kFormColorCmd}, {"country", kFormCountry},   {"commands", kFormCommands},
};

// Sections whose form is fixed by the readers.  A source may leave the form
// out for these; naming another form is an error.
const struct {
    const char *name;
    const char *form;
} kSchema[] = {
    {"FeatureSetting", "pairs"}, {"DevInfo", "pairs"}, {"PaperSizeFigure", "pairs"}, {"UI_Encryption", "pairs"},
    {"RegistryKeySetting", "longpairs"}, {"ConsumSetting", "longpairs"}, {"DLManagerSetting", "longpairs"},
    {"Country", "country"}, {"MachineInfo", "machine"}, {"Version", "entries"}, {"SupplySite", "supply"},
    {"ColorSettingCommand", "colorcmd"}, {"XLUserDeviceFont", "fontfilter"}, {"XLFontSubList", "fontsub"},
    {"DDBEX_ErrMsg", "entries"}, {"EasySet", "entries"}, {"Easy_ShowSetting", "entries"},
    {"PaperSize", "paper"}, {"OutPaperSize", "outsize"}, {"InTray", "traytype"}, {"ALL_InTray", "traytype"},
    {"MediaType", "traytype"}, {"Collate", "traytype"}, {"MediaWeight", "option"}, {"MediaColor", "option"},
    {"MediaPrePunched", "option"}, {"OutputTray", "option"}, {"OutputMethod", "option"},
    {"Resolution", "resolution"}, {"Staple", "option"}, {"HolePunch", "option"}, {"Folding", "option"},
    {"Combination", "option"}, {"OutputOrder", "option"}, {"OHP_Interleave", "option"},
    {"PaperArrangement", "option"}, {"PerPageListPrintType", "option"}, {"PerPageListStaple", "option"},
    {"OvlForm_Location", "option"}, {"Prof_Location", "option"}, {"TabPaperPaperSize", "short"},
    {"DeviceOption", "short"}, {"Watermark", "watermark"}, {"WM_Font", "entries"},
    {"MessageStr", "entries"}, {"ChgMessageStr", "entries"}, {"CstMessageStr", "entries"},
    {"ToolChipStr", "entries"}, {"ViewTipsStr", "entries"}, {"HintStr", "entries"},
    {"Copies", "value"}, {"Zoom", "value"}, {"UserPaper_Width", "value"}, {"UserPaper_Length", "value"},
    {"NME_StartNumber", "value"}, {"Dnst_Density", "value"}, {"ColAdj_Brightness", "value"},
    {"ColAdj_Contrast", "value"}, {"DivideFinish", "value"}, {"BindShift_Front", "value"},
    {"BindShift_Back", "value"}, {"WM_TextDensity", "value"}, {"PBSpinWidth", "value"},
    {"TABImageShift", "value"}, {"TABImageShiftValue", "value"},
    {"PaperOption1", "short"}, {"PaperOption2", "short"}, {"Img_Edge", "short"}, {"Text_Edge", "short"},
    {"Graph_Edge", "short"}, {"EdgeType", "short"}, {"RectOutMode", "short"}, {"AutoAcquisition", "short"},
    {"EMFSpool", "short"}, {"EncryptionKey", "short"}, {"Graphics", "short"}, {"MatchPaperColor", "short"},
};

// Further sections read by name: texts, option texts, lists and value rules.
const struct {
    const char *name;
    const char *form;
} kSchemaTexts[] = {
    {"Property_0", "entries"},
    {"Dlg_SaveEasySet", "entries"},
    {"Dlg_EditEasySet", "entries"},
    {"Dlg_EasySetOpt", "entries"},
    {"Dlg_ImportEasySet", "entries"},
    {"Dlg_ExportEasySet", "entries"},
    {"Property_1", "entries"},
    {"Dlg_UserPaper", "entries"},
    {"Dlg_MediaTypeAuto", "entries"},
    {"Dlg_MediaType", "entries"},
    {"Dlg_UserSetting", "entries"},
    {"Dlg_AuthenticationSetting", "entries"},
    {"Dlg_AuthenticationSVSetting", "entries"},
    {"Dlg_InterimAuthenticSetting", "entries"},
    {"Property_2", "entries"},
    {"Dlg_SetNupStyle", "entries"},
    {"Dlg_SetBookletStyle", "entries"},
    {"Dlg_SetBindShift", "entries"},
    {"Dlg_SetImgShiftMFP", "entries"},
    {"Dlg_PrintPosition", "entries"},
    {"Property_12", "entries"},
    {"Dlg_PerfectBinding", "entries"},
    {"Dlg_TABImageShift", "entries"},
    {"Property_3", "entries"},
    {"Dlg_PerPageSetting", "entries"},
    {"Dlg_PerPageEditListName", "entries"},
    {"Dlg_PerPagePunch", "entries"},
    {"Dlg_PerPageStaple", "entries"},
    {"Dlg_TabPaperSettings", "entries"},
    {"Dlg_TabTextDetails", "entries"},
    {"Property_4", "entries"},
    {"Dlg_HeaderFooter", "entries"},
    {"Dlg_HeaderFooterEdit", "entries"},
    {"Dlg_NumberingEdit", "entries"},
    {"Dlg_CopyProtect", "entries"},
    {"Dlg_CopyProtectEdit", "entries"},
    {"Dlg_CreateOvlForm", "entries"},
    {"Dlg_ImportOvlForm", "entries"},
    {"Dlg_ManageOvlForm", "entries"},
    {"Dlg_OverlayInfo", "entries"},
    {"Dlg_Watermark", "entries"},
    {"Dlg_DateTimeFormat", "entries"},
    {"Dlg_DateTimePageEdit", "entries"},
    {"Dlg_CPE_CP_ColorSetting", "entries"},
    {"Dlg_CPE_SS_ColorSetting", "entries"},
    {"Dlg_DistributionNumEdit", "entries"},
    {"Property_6", "entries"},
    {"Dlg_ColorAdjust", "entries"},
    {"Dlg_ColorAdjust_T1", "entries"},
    {"Dlg_ICM", "entries"},
    {"Dlg_ColorSetting", "entries"},
    {"Dlg_ManageProfile", "entries"},
    {"Dlg_FontSetting", "entries"},
    {"Property_Other", "entries"},
    {"Dlg_VersionInfo", "entries"},
    {"Property_13", "entries"},
    {"Dlg_UserAuthenticationSetting", "entries"},
    {"Dlg_AccountTrackSetting", "entries"},
    {"Dlg_EmailAddressSetting", "entries"},
    {"Property_10", "entries"},
    {"Dlg_PaperSourceTraySetting", "entries"},
    {"Dlg_AcquisitionSetting", "entries"},
    {"Property_11", "entries"},
    {"Dlg_CustomPaper", "entries"},
    {"Tab_Prop_Basic", "entries"},
    {"Tab_Prop_Layout", "entries"},
    {"Tab_Prop_FinishingPage", "entries"},
    {"Tab_Prop_CoverPage", "entries"},
    {"Tab_Prop_WatermarksForms", "entries"},
    {"Tab_Prop_Quality", "entries"},
    {"Tab_Prop_Other", "entries"},
    {"Tab_Prop_Initialize", "entries"},
    {"ServerSetting", "entries"},
    {"Nup", "entries"},
    {"NupStyle", "entries"},
    {"DoubleSides", "entries"},
    {"BindingEdge_PRN_Portrait", "entries"},
    {"BindingEdge_PRN_Landscape", "entries"},
    {"BindingEdge_MFP", "entries"},
    {"BorderLine", "entries"},
    {"BookletBinding_Port", "entries"},
    {"BookletBinding_Land", "entries"},
    {"PBCoverMode", "entries"},
    {"PBCoverTray", "entries"},
    {"FrontCover", "entries"},
    {"BackCover", "entries"},
    {"SeparatePage", "entries"},
    {"PerPageSetting", "entries"},
    {"PerPageListStapleEnd", "entries"},
    {"PerPageListHolePunch", "entries"},
    {"PerPageListTabPaper", "entries"},
    {"TabPaperNumofTab", "entries"},
    {"PerPageTabPosition", "entries"},
    {"TabTextOrientation", "entries"},
    {"TabTextPositionV", "entries"},
    {"TabTextPositionH", "entries"},
    {"TabTextFontStyle", "entries"},
    {"HFE_SelectDevSetting", "entries"},
    {"HFE_PagetoPrint", "entries"},
    {"HFE_TextColor", "entries"},
    {"Ovl_Pages", "entries"},
    {"Ovl_Placement", "entries"},
    {"WM_Style", "entries"},
    {"WM_Color", "entries"},
    {"WM_Box", "entries"},
    {"HF_Type", "entries"},
    {"HF_PagetoPrint", "entries"},
    {"HF_Color", "entries"},
    {"HF_DatePagetoPrint", "entries"},
    {"HF_PrintPage", "entries"},
    {"NME_Type", "entries"},
    {"NME_PagetoPrint", "entries"},
    {"NME_Color", "entries"},
    {"CP_FixedStamp", "entries"},
    {"CP_RecordStamp", "entries"},
    {"CP_Date", "entries"},
    {"CP_Time", "entries"},
    {"CP_Color", "entries"},
    {"CP_Pattern", "entries"},
    {"CP_PatternSize", "entries"},
    {"CP_PatternOverWrite", "entries"},
    {"CP_Angle", "entries"},
    {"DateFormat", "entries"},
    {"TimeFormat", "entries"},
    {"DPE_DateTimePagetoPrint", "entries"},
    {"DPE_DateTimeColor", "entries"},
    {"DPE_DateTimePosition", "entries"},
    {"DPE_PageNumPrintCover", "entries"},
    {"DPE_PageNumColor", "entries"},
    {"DPE_PageNumPosition", "entries"},
    {"CPE_CP_Color", "entries"},
    {"CPE_SS_Color", "entries"},
    {"CPE_String", "entries"},
    {"CPE_TextSize", "entries"},
    {"CPE_TextAngle", "entries"},
    {"CPE_CP_Effect", "entries"},
    {"CPE_CP_Placement", "entries"},
    {"CPE_SS_Placement", "entries"},
    {"ColAdj_RGBProf", "entries"},
    {"ColAdj_DestinationProf", "entries"},
    {"ColAdj_SimulationProf", "entries"},
    {"ColAdj_Simu_CMYKGray", "entries"},
    {"ColAdj_EachObject", "entries"},
    {"ColAdj_ColorMatchType", "entries"},
    {"ColAdj_PureBlack", "entries"},
    {"ColAdj_Screen", "entries"},
    {"ColAdj_Smoothing", "entries"},
    {"ColAdj_MatchBalance", "entries"},
    {"ColAdj_ScreenSmooth", "entries"},
    {"SelectColor", "entries"},
    {"TwoColors", "entries"},
    {"Pattern", "entries"},
    {"PrintWithBlack_op", "entries"},
    {"FontDownload", "entries"},
    {"Quorideck", "entries"},
    {"CPE_StringTYPE3_op", "entries"},
    {"CPE_CP_Pattern", "entries"},
    {"EdgeType_op", "entries"},
    {"Overlay", "entries"},
    {"ColorSetting", "entries"},
    {"RGBProf", "entries"},
    {"Text_RGBProf", "entries"},
    {"Img_RGBProf", "entries"},
    {"Graph_RGBProf", "entries"},
    {"Text_RGBColorMatch", "entries"},
    {"Img_RGBColorMatch", "entries"},
    {"Graph_RGBColorMatch", "entries"},
    {"Text_RGBGray", "entries"},
    {"Img_RGBGray", "entries"},
    {"Graph_RGBGray", "entries"},
    {"Text_Halftone", "entries"},
    {"Img_Halftone", "entries"},
    {"Graph_Halftone", "entries"},
    {"SimulationProf", "entries"},
    {"DestinationProf", "entries"},
    {"Simu_CMYKGray", "entries"},
    {"Text_Destination", "entries"},
    {"Img_Destination", "entries"},
    {"Graph_Destination", "entries"},
    {"FCoverTray", "entries"},
    {"BCoverTray", "entries"},
    {"SeparatePageTray", "entries"},
    {"OHPIntTray", "entries"},
    {"PIFrontCover", "entries"},
    {"PIBackCover", "entries"},
    {"PerPageListPaperSrc", "entries"},
    {"MediaTypeList_Tray", "entries"},
    {"MediaTypeList_Size", "entries"},
    {"MediaTypeList_Type", "entries"},
    {"MediaTypeList_Weight", "entries"},
    {"MediaTypeList_Color", "entries"},
    {"MediaTypeList_Hole", "entries"},
    {"MediaTypeList_Orient", "entries"},
    {"NME_Density", "entries"},
    {"Smoothing_op", "entries"},
    {"Thinning_op", "entries"},
    {"ImgShiftPrn_FrontH", "value"},
    {"ImgShiftPrn_FrontV", "value"},
    {"ImgShiftPrn_BackH", "value"},
    {"ImgShiftPrn_BackV", "value"},
    {"ImgShiftMFP_FrontH", "value"},
    {"ImgShiftMFP_FrontV", "value"},
    {"ImgShiftMFP_FrontI", "value"},
    {"ImgShiftMFP_FrontO", "value"},
    {"ImgShiftMFP_BackH", "value"},
    {"ImgShiftMFP_BackV", "value"},
    {"ImgShiftMFP_BackI", "value"},
    {"ImgShiftMFP_BackO", "value"},
    {"PIFInsertPage", "value"},
    {"PIBInsertPage", "value"},
    {"PPSInsertPage", "value"},
    {"Paper_Name", "value"},
    {"SecurePrintId", "value"},
    {"SecPassword", "value"},
    {"BoxFileName", "value"},
    {"BoxNum", "value"},
    {"OvlForm_FileName", "value"},
    {"RecipientUserName", "value"},
    {"RecipientPassword", "value"},
    {"DepartmentName", "value"},
    {"DepartmentPassword", "value"},
    {"PerPageEditListName", "value"},
    {"PerPageNumber", "value"},
    {"PerPageCaption", "value"},
    {"WM_String", "value"},
    {"SaveEasy_Name", "value"},
    {"SaveEasy_Comment", "value"},
    {"DestPrinterName", "value"},
    {"EncryptionKey_op", "value"},
    {"Prof_FileName", "value"},
    {"Prof_ProfName", "value"},
    {"OvlForm_FormName", "value"},
};

const char *kCmdSchema[][2] = {
    {"Version", "entries"}, {"BeginPage", "commands"}, {"PJL_StartCommand", "commands"},
    {"PJL_EndCommand", "commands"}, {"PJL_Encryption", "pairs"},
};

const char *kMessageTables[] = {"MessageStr", "ChgMessageStr", "CstMessageStr", "ToolChipStr", "ViewTipsStr", "HintStr"};

// FeatureSetting keys whose value is Enable/Disable, and the TYPEn keys.
const char *kEnableKeys[] = {
    "OHP_Interleave", "ColorSeparation", "TonerSave", "Point4Character", "DiminBarcode", "ImageCompression",
    "QualityOption", "Dnst_TonerSave", "Dnst_DraftPrint", "Smoothing_op", "Thinning", "Thinning_op", "EdgeType",
    "EdgeType_op", "PatternQuality", "ColorAdjustIccProf", "PaperOption1", "PaperOption2", "Poster",
    "PerPageSetting", "PICover", "MediaTypeDetail", "MediaWeight", "MediaColor", "MediaPrePunched", "JobOffset",
    "BoxSave", "Engine2in1", "Chapter", "BindingShift", "ImageShift", "ImageShift_SwitchSetup", "Staple",
    "HolePunch", "CenterStaple", "CenterErase", "Folding", "AdhesiveBind", "Trim", "DivideOutput", "OutputTray",
    "OutputOrder", "PileMode", "Tandem", "PerfectBinding", "TABImageShift", "PaperArrangement", "PPS_PaperSrc",
    "PPS_MediaType", "PPS_Staple", "PPS_FinishStapling", "PPS_HolePunch", "PPS_TabPaper", "PPS_TabPosition",
    "PPS_TabPaperSetting", "PPS_InsertPage", "PPS_PunchSetting", "PPS_StapleSetting", "HeaderFooter",
    "NumberDlg_Type", "NumberDlg_Color", "CopyProtect", "Overlay", "DateTimePage", "2Color", "GlossyMode",
    "EMFSpool", "UserAuthentication", "AccountTrack", "PaperSourceTraySetting", "PrintPosition",
    "QrDeckWebConnect", "QrDeckDataAdmin", "QrDeckPrnComplete", "FirstSheetAll", "HardSecurityMode", "UserData",
    "ExcelJobCtrl", "RectOutMode", "EncryptionKey", "Paper_L_LargerThan_W", "AuthenticationServerSetting",
    "AuthenticationVerify", "AccountTrackSetting", "MultiDepartmentMng", "EmailNotify", "TreeDomainName",
    "ExpenseCode", "ExpenseCodePassword", "InterimAuthenticSetting", "UseDeviceLinkProfile",
    "Dlg_MediaType_DevStatus", "MediaTypeInfo", "VerifyAuthentic", "Separator_HostName", "Separator_AccessNum",
    "PublicUserAuthentication",
};
const char *kTypeKeys[] = {"Dlg_ColorSetting", "PrinterOverlay_MgrType", "CopyProtect_DlgType", "DateTimePage_DlgType",
                           "HeaderFooter_DlgType", "CustomPaperType", "Watermark_DrawType", "Dlg_MediaType"};

// Staple keywords whose ids the position table fixes.
const struct {
    const char *key;
    int id;
} kStapleIds[] = {{"OneStapleLeftTop", 3}, {"OneStapleRightTop", 4}, {"TwoStaplesLeft", 5},
                  {"TwoStaplesRight", 6},  {"TwoStaplesTop", 7},     {"TwoStaplesCenter", 8}};

// Punch keywords whose ids the position table fixes.
const struct {
    const char *key;
    int id;
} kPunchIds[] = {{"TwoHolesLeft", 4},    {"TwoHolesRight", 5},  {"TwoHolesTop", 6},
                 {"ThreeHolesLeft", 7},  {"ThreeHolesRight", 8}, {"ThreeHolesTop", 9},
                 {"FourHolesLeft", 10},  {"FourHolesRight", 11}, {"FourHolesTop", 12}};

// Sections whose keywords the program's tables fix: a keyword outside the
// table would be read with no id at all.
std::vector<std::string> FixedKeywords(const std::string &section)
{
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
    static const char *prof[] = {"DeviceRGB", "sRGB",   "AdobeRGB1998", "AppleRGB", "CIERGB",     "ColorMatchRGB",
                                 "NTSC1953",  "PAL",    "SMPTE_C",      "sRGB_MS",  "WideGamutRGB", "SMPTE_240M",
                                 "EFIRGB",    "sRGB_Standard", "ProPhotoRGB", "BlueAdjust"};
#define N(a) a, sizeof(a) / sizeof(a[0])
    if (NameEq(section, "InTray") || NameEq(section, "ALL_InTray"))
        return kinds(N(trays), "");
    if (NameEq(section, "BindingEdge_MFP"))
        return kinds(N(binding), "");
    if (NameEq(section, "ColorSetting"))
        return kinds(N(colour), "");
    for (const char *obj : {"Text_", "Img_", "Graph_"}) {
        std::string o = obj;
        if (NameEq(section, o + "RGBColorMatch"))
            return kinds(N(match), o);
        if (NameEq(section, o + "RGBGray"))
            return kinds(N(gray), o);
        if (NameEq(section, o + "RGBProf"))
            return kinds(N(prof), o);
        if (NameEq(section, o + "Halftone"))
            return o == "Graph_" ? kinds(N(halftoneG), o) : kinds(N(halftone), o);
    }
#undef N
    return {};
}

// Lists whose capacity the program fixes (rows without the closing row).
const struct {
    const char *name;
    size_t max;
} kCapacity[] = {{"ColorSetting", 9}, {"RGBProf", 2}, {"Text_RGBProf", 16}, {"Img_RGBProf", 16},
                 {"Graph_RGBProf", 16}, {"Text_RGBColorMatch", 4}, {"Img_RGBColorMatch", 4},
                 {"Graph_RGBColorMatch", 4}, {"Text_RGBGray", 3}, {"Img_RGBGray", 3}, {"Graph_RGBGray", 3},
                 {"Text_Halftone", 3}, {"Img_Halftone", 3}, {"Graph_Halftone", 5}, {"SimulationProf", 6},
                 {"DestinationProf", 1}, {"Simu_CMYKGray", 3}, {"WM_Font", 32}, {"XLFontSubList", 27},
                 {"DeviceOption", 64}, {"MediaTypeList_Tray", 10}};

// ---- the byte image with its string pool ---------------------------------

struct Image {
    std::vector<uint8_t> b;
    struct Fix {
        size_t pos;
        bool wide;
        std::string a;
        std::u16string w;
    };
    std::vector<Fix> fixes;

    size_t Alloc(size_t n)
    {
        while (b.size() % 4)
            b.push_back(0);
        size_t at = b.size();
        b.resize(at + n, 0);
        return at;
    }
    void U32(size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; i++)
            b[at + i] = (uint8_t)(v >> (8 * i));
    }
    void U16(size_t at, uint32_t v)
    {
        b[at] = (uint8_t)v;
        b[at + 1] = (uint8_t)(v >> 8);
    }
    void Chars(size_t at, const std::string &s) { memcpy(&b[at], s.data(), s.size()); }
    void Wide(size_t at, const std::u16string &s)
    {
        for (size_t i = 0; i < s.size(); i++)
            U16(at + 2 * i, s[i]);
    }
    void StrA(size_t at, const std::string &s) { fixes.push_back({at, false, s, {}}); }
    void StrW(size_t at, const std::u16string &s)
    {
        if (!s.empty())
            fixes.push_back({at, true, {}, s});
    }
    // Places the pooled strings (each once) behind everything else.
    void Pool()
    {
        std::map<std::string, size_t> pa;
        std::map<std::u16string, size_t> pw;
        for (auto &f : fixes) {
            size_t off;
            if (f.wide) {
                auto it = pw.find(f.w);
                if (it == pw.end()) {
                    if (b.size() % 2)
                        b.push_back(0);
                    off = b.size();
                    for (char16_t c : f.w) {
                        b.push_back((uint8_t)c);
                        b.push_back((uint8_t)(c >> 8));
                    }
                    b.push_back(0);
                    b.push_back(0);
                    pw[f.w] = off;
                } else {
                    off = it->second;
                }
            } else {
                auto it = pa.find(f.a);
                if (it == pa.end()) {
                    off = b.size();
                    b.insert(b.end(), f.a.begin(), f.a.end());
                    b.push_back(0);
                    pa[f.a] = off;
                } else {
                    off = it->second;
                }
            }
            U32(f.pos, (uint32_t)off);
        }
        fixes.clear();
        while (b.size() % 4)
            b.push_back(0);
    }
};

// ---- value helpers --------------------------------------------------------

std::vector<Value> Vals(const Line &ln)
{
    std::vector<Value> v;
    if (ln.hasDisplay)
        v.push_back(ln.display);
    v.insert(v.end(), ln.words.begin(), ln.words.end());
    return v;
}

long long Number(const Where &at, const Value &v, const std::string &what)
{
    if (v.kind == Value::kList)
        at.Fail(what + ": a number was expected");
    const std::string &t = v.text;
    if (t.empty())
        at.Fail(what + ": a number was expected");
    char *end = nullptr;
    long long n = strtoll(t.c_str(), &end, 0);
    if (*end)
        at.Fail(what + ": '" + t + "' is not a number");
    if (n < -2147483648LL || n > 4294967295LL)
        at.Fail(what + ": " + t + " does not fit in 32 bits");
    return n;
}

long long NumAttr(const Line &ln, const char *name, long long def)
{
    const Value *v = ln.Attr(name);
    return v ? Number(ln.at, *v, name) : def;
}

std::vector<long long> Numbers(const Where &at, const Value &v, size_t n, const std::string &what)
{
    if (v.kind != Value::kList || v.items.size() != n)
        at.Fail(what + ": " + std::to_string(n) + " numbers were expected");
    std::vector<long long> r;
    for (auto &i : v.items)
        r.push_back(Number(at, i, what));
    return r;
}

struct Ctx {
    Source &src;
    const Options &opt;
    Image img;

    void Warn(const Where &at, const std::string &why)
    {
        if (opt.strict)
            at.Fail(why);
        src.warnings.push_back(at.file + ":" + std::to_string(at.line) + ": warning: " + why);
    }
    std::string Ansi(const Where &at, const std::string &s, size_t maxLen, const std::string &what)
    {
        std::string a = ToAnsi(at, s, src.ansiCodePage);
        if (a.size() > maxLen)
            at.Fail(what + " too long for its field (" + std::to_string(a.size()) + " > " + std::to_string(maxLen) +
                    " characters)");
        return a;
    }
    // Writes the "First:Second" words of a line as an array of text pairs
    // (each half `half` bytes) and stores its count and place at rCount and
    // rCount + 4.
    void ColonPairs(const Line &ln, size_t rCount, size_t half, const char *expected, const char *firstWhat,
                    const char *secondWhat)
    {
        auto vals = Vals(ln);
        size_t arr = img.Alloc(2 * half * vals.size());
        img.U32(rCount, (uint32_t)vals.size());
        img.U32(rCount + 4, vals.empty() ? 0 : (uint32_t)arr);
        for (size_t k = 0; k < vals.size(); k++) {
            size_t c = vals[k].text.find(':');
            if (vals[k].kind != Value::kWord || c == std::string::npos)
                ln.at.Fail(expected);
            img.Chars(arr + 2 * half * k, Ansi(ln.at, vals[k].text.substr(0, c), half - 1, firstWhat));
            img.Chars(arr + 2 * half * k + half, Ansi(ln.at, vals[k].text.substr(c + 1), half - 1, secondWhat));
        }
    }
    std::u16string Text(const Where &at, const std::string &s, size_t maxLen, const std::string &what)
    {
        std::u16string w = Utf8ToUtf16(at, s);
        if (w.size() > maxLen)
            at.Fail(what + " too long for its field (" + std::to_string(w.size()) + " > " + std::to_string(maxLen) +
                    " characters)");
        return w;
    }
    std::string StrAttr(const Line &ln, const char *name, size_t maxLen)
    {
        const Value *v = ln.Attr(name);
        if (!v)
            return "";
        if (v->kind == Value::kList)
            ln.at.Fail(std::string(name) + ": a text was expected");
        return Ansi(ln.at, v->text, maxLen, name);
    }
    std::u16string TextAttr(const Line &ln, const char *name, size_t maxLen)
    {
        const Value *v = ln.Attr(name);
        if (!v)
            return u"";
        if (v->kind == Value::kList)
            ln.at.Fail(std::string(name) + ": a text was expected");
        return Text(ln.at, v->text, maxLen, name);
    }
    void CheckAttrs(const Line &ln, std::initializer_list<const char *> allowed)
    {
        for (auto &a : ln.attrs) {
            bool ok = false;
            for (const char *n : allowed)
                if (NameEq(a.first, n))
                    ok = true;
            if (!ok)
                ln.at.Fail("unknown attribute '" + a.first + "'");
        }
        for (size_t i = 0; i < ln.attrs.size(); i++)
            for (size_t j = 0; j < i; j++)
                if (NameEq(ln.attrs[i].first, ln.attrs[j].first))
                    ln.at.Fail("attribute '" + ln.attrs[i].first + "' given twice");
    }

    void Container();
    void Section(const zpdc::Section &s, size_t hdr, bool last);
    void ListSection(const zpdc::Section &s, size_t hdr, uint32_t form);
    void PairSection(const zpdc::Section &s, size_t hdr, bool longPairs);
    void ValueSection(const zpdc::Section &s, size_t hdr);
    void CommandFile();
    void ConstraintFile();
};

bool IsMessageTable(const std::string &name)
{
    for (const char *m : kMessageTables)
        if (NameEq(name, m))
            return true;
    return false;
}

bool InList(const std::string &k, const char *const *list, size_t n)
{
    for (size_t i = 0; i < n; i++)
        if (NameEq(k, list[i]))
            return true;
    return false;
}

// ---- PDDEVDEP / PDCOMMON --------------------------------------------------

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
        switch (form) {
        case kFormOption: {
            CheckAttrs(ln, {"id", "dev"});
            img.U32(r + 12, (uint32_t)NumAttr(ln, "id", 0));
            img.Chars(r + 16, StrAttr(ln, "dev", 127));
            break;
        }
        case kFormTrayType: {
            CheckAttrs(ln, {"id", "inuse", "value", "dev", "dev2"});
            img.U32(r + 12, (uint32_t)NumAttr(ln, "id", 0));
            img.U32(r + 24, (uint32_t)NumAttr(ln, "value", NumAttr(ln, "inuse", 1)));
            if (ln.Attr("dev2")) {
                img.Chars(r + 28, StrAttr(ln, "dev", 63));
                img.Chars(r + 92, StrAttr(ln, "dev2", 63));
            } else {
                img.Chars(r + 28, StrAttr(ln, "dev", 127));
            }
            break;
        }
        case kFormOutSize: {
            CheckAttrs(ln, {"id", "w", "l", "name2", "v1", "v2"});
            img.U32(r + 16, (uint32_t)NumAttr(ln, "id", 0));
            img.U32(r + 24, (uint32_t)NumAttr(ln, "w", 0));
            img.U32(r + 28, (uint32_t)NumAttr(ln, "l", 0));
            img.StrW(r + 308, TextAttr(ln, "name2", ZPD_MAX_STRING));
            img.U32(r + 312, (uint32_t)NumAttr(ln, "v1", 0));
            img.U32(r + 316, (uint32_t)NumAttr(ln, "v2", 0));
            break;
        }
        case kFormPaper: {
            CheckAttrs(ln, {"id", "w", "l", "maxw", "maxl", "margins", "dots", "margindots", "caption", "dev",
                            "autobindrev", "printpos", "layout"});
            img.U32(r + 16, (uint32_t)NumAttr(ln, "id", 0));
            img.U32(r + 24, (uint32_t)NumAttr(ln, "w", 0));
            img.U32(r + 28, (uint32_t)NumAttr(ln, "l", 0));
            img.U32(r + 32, (uint32_t)NumAttr(ln, "maxw", 0));
            img.U32(r + 36, (uint32_t)NumAttr(ln, "maxl", 0));
            if (const Value *d = ln.Attr("dots")) {
                if (d->kind != Value::kList || d->items.empty() || d->items.size() > 6)
                    ln.at.Fail("dots: one to six (dpi,width,length) groups were expected");
                img.U32(r + 40, 1);
                for (size_t k = 0; k < d->items.size(); k++) {
                    auto v = Numbers(ln.at, d->items[k], 3, "dots");
                    for (int m = 0; m < 3; m++)
                        img.U32(r + 44 + 12 * k + 4 * m, (uint32_t)v[m]);
                }
            }
            if (const Value *m = ln.Attr("margins")) {
                auto v = Numbers(ln.at, *m, 4, "margins");
                for (int k = 0; k < 4; k++)
                    img.U32(r + 136 + 4 * k, (uint32_t)v[k]);
                img.U32(r + 288, 1);
            }
            if (const Value *d = ln.Attr("margindots")) {
                if (d->kind != Value::kList || d->items.empty() || d->items.size() > 6)
                    ln.at.Fail("margindots: one to six (dpi,left,top,right,bottom) groups were expected");
                img.U32(r + 292, 1);
                for (size_t k = 0; k < d->items.size(); k++) {
                    auto v = Numbers(ln.at, d->items[k], 5, "margindots");
                    for (int q = 0; q < 5; q++)
                        img.U32(r + 152 + 20 * k + 4 * q, (uint32_t)v[q]);
                }
            }
            img.StrW(r + 308, TextAttr(ln, "caption", ZPD_MAX_STRING));
            img.Chars(r + 312, StrAttr(ln, "dev", 127));
            img.U32(r + 440, (uint32_t)NumAttr(ln, "autobindrev", 0));
            img.U32(r + 444, (uint32_t)NumAttr(ln, "printpos", 0));
            if (const Value *l = ln.Attr("layout")) {
                if (l->kind != Value::kList || l->items.size() != 5)
                    ln.at.Fail("layout: (keyword,id,width,length,\"data\") was expected");
                img.Chars(r + 448, Ansi(ln.at, l->items[0].text, 31, "layout keyword"));
                for (int k = 0; k < 3; k++)
                    img.U32(r + 480 + 4 * k, (uint32_t)Number(ln.at, l->items[1 + k], "layout"));
                img.Chars(r + 492, Ansi(ln.at, l->items[4].text, 127, "layout data"));
            }
            break;
        }
        case kFormResolution: {
            CheckAttrs(ln, {"h", "v", "hv"});
            img.U32(r + 20, (uint32_t)NumAttr(ln, "h", 0));
            img.U32(r + 24, (uint32_t)NumAttr(ln, "v", 0));
            img.U32(r + 28, (uint32_t)NumAttr(ln, "hv", 0));
            break;
        }
        case kFormShort: {
            CheckAttrs(ln, {"id", "v"});
            img.U32(r + 12, (uint32_t)NumAttr(ln, "id", 0));
            if (const Value *v = ln.Attr("v")) {
                auto nums = Numbers(ln.at, *v, 3, "v");
                for (int k = 0; k < 3; k++)
                    img.U32(r + 16 + 4 * k, (uint32_t)nums[k]);
            }
            break;
        }
        case kFormWatermark: {
            CheckAttrs(ln, {"text", "font", "style", "size", "angle", "x", "y", "frame", "bk", "first", "repeat"});
            img.StrW(r + 20, Text(ln.at, ln.hasDisplay ? ln.display.text : "", 31, "watermark title"));
            img.StrW(r + 32, TextAttr(ln, "text", 128));
            img.StrW(r + 44, TextAttr(ln, "font", 31));
            img.U16(r + 48, (uint32_t)NumAttr(ln, "style", 0));
            img.U16(r + 52, (uint32_t)NumAttr(ln, "size", 0));
            img.U16(r + 60, (uint32_t)NumAttr(ln, "angle", 0));
            img.U32(r + 64, (uint32_t)NumAttr(ln, "x", 0));
            img.U32(r + 68, (uint32_t)NumAttr(ln, "y", 0));
            img.U16(r + 72, (uint32_t)NumAttr(ln, "frame", 0));
            img.b[r + 76] = (uint8_t)NumAttr(ln, "bk", 0);
            img.b[r + 77] = (uint8_t)NumAttr(ln, "first", 0);
            img.b[r + 78] = (uint8_t)NumAttr(ln, "repeat", 0);
            break;
        }
        case kFormSupply: {
            CheckAttrs(ln, {"flag"});
            img.b[r + 16] = (uint8_t)NumAttr(ln, "flag", 1);
            break;
        }
        case kFormMachine: {
            CheckAttrs(ln, {});
            img.Chars(r, Ansi(ln.at, ln.key, 15, "machine name"));
            ColonPairs(ln, r + 16, 16, "machine property 'Key:Value' was expected", "machine property key",
                       "machine property value");
            break;
        }
        case kFormFontFilter: {
            CheckAttrs(ln, {});
            auto vals = Vals(ln);
            img.Chars(r, Ansi(ln.at, ln.key, 31, "font family name"));
            img.U32(r + 32, vals.size() == 1 ? (uint32_t)Number(ln.at, vals[0], "enable") : 1);
            break;
        }
        case kFormFontSub: {
            CheckAttrs(ln, {});
            auto vals = Vals(ln);
            if (vals.size() != 1)
                ln.at.Fail("one printer family name was expected");
            img.Chars(r, Ansi(ln.at, ln.key, 31, "TrueType face name"));
            img.Chars(r + 32, Ansi(ln.at, vals[0].text, 31, "printer family name"));
            break;
        }
        case kFormColorCmd: {
            CheckAttrs(ln, {});
            img.Chars(r, Ansi(ln.at, ln.key, 31, "colour group name"));
            ColonPairs(ln, r + 32, 32, "'Group:Variant' was expected", "command group name", "variant name");
            break;
        }
        case kFormCountry: {
            CheckAttrs(ln, {});
            auto vals = Vals(ln);
            if (vals.size() != 1)
                ln.at.Fail("a language id was expected");
            img.U32(r, (uint32_t)Number(ln.at, vals[0], "language id"));
            break;
        }
        default:
            s.at.Fail("unknown section form");
        }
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
        if (feature) {
            if (InList(k, kEnableKeys, sizeof(kEnableKeys) / sizeof(kEnableKeys[0])) && v != "Enable" &&
                v != "Disable")
                ln.at.Fail("'" + k + "' takes Enable or Disable, not '" + v + "'");
            if (InList(k, kTypeKeys, sizeof(kTypeKeys) / sizeof(kTypeKeys[0]))) {
                bool ok = v.size() > 4 && v.size() <= 7 && v.compare(0, 4, "TYPE") == 0 && v[4] != '0';
                for (size_t q = 4; ok && q < v.size(); q++)
                    ok = v[q] >= '0' && v[q] <= '9';
                if (!ok || atoi(v.c_str() + 4) > 255)
                    ln.at.Fail("'" + k + "' takes TYPE1..TYPE255, not '" + v + "'");
            }
        }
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

uint32_t CodeOf(const Line &ln, const Value &v, std::initializer_list<std::pair<const char *, uint32_t>> names)
{
    for (auto &p : names)
        if (NameEq(v.text, p.first))
            return p.second;
    return (uint32_t)Number(ln.at, v, ln.key);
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

const zpdc::Section *FindSection(const Source &src, const std::string &name)
{
    for (auto &s : src.sections)
        if (NameEq(s.name, name))
            return &s;
    return nullptr;
}

// Checks that span records or sections.
void CheckModel(Ctx &c)
{
    Source &src = c.src;
    for (auto &s : src.sections) {
        for (auto &cap : kCapacity)
            if (NameEq(s.name, cap.name) && s.lines.size() > cap.max)
                s.at.Fail("[" + s.name + "] holds " + std::to_string(s.lines.size()) + " rows, at most " +
                          std::to_string(cap.max) + " fit");
        if (NameEq(s.name, "PaperSize")) {
            int users = 0;
            for (auto &ln : s.lines) {
                long long id = NumAttr(ln, "id", 0);
                if (id == 0)
                    ln.at.Fail("paper '" + ln.key + "' has id 0, which ends the list");
                if (id > 32767)
                    ln.at.Fail("paper id " + std::to_string(id) + " does not fit in 16 bits");
                if (NameEq(ln.key, "UserPaper")) {
                    if (++users > 1)
                        ln.at.Fail("more than one UserPaper record");
                    if (id != 256)
                        ln.at.Fail("UserPaper must have id 256");
                }
                if (const Value *l = ln.Attr("layout"))
                    if (l->kind == Value::kList && !l->items.empty()) {
                        bool found = false;
                        for (auto &o : s.lines)
                            found |= NameEq(o.key, l->items[0].text);
                        if (!found)
                            ln.at.Fail("layout sheet '" + l->items[0].text + "' names no paper of [PaperSize]");
                    }
            }
        }
        for (const char *nz : {"OutPaperSize", "MediaType", "OutputTray"})
            if (NameEq(s.name, nz))
                for (auto &ln : s.lines)
                    if (NumAttr(ln, "id", 0) == 0)
                        ln.at.Fail("'" + ln.key + "' has id 0, which ends the list");
        if (NameEq(s.name, "InTray")) {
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
                    long long id = NumAttr(ln, "id", 0);
                    if (id < 0 || id > 255)
                        ln.at.Fail("id " + std::to_string(id) + " does not fit in a byte");
                }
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
        std::vector<std::string> fixed = FixedKeywords(s.name);
        if (!fixed.empty())
            for (auto &ln : s.lines) {
                bool ok = false;
                for (auto &k : fixed)
                    ok |= NameEq(k, ln.key);
                if (!ok)
                    c.Warn(ln.at, "'" + ln.key + "' is not a keyword of [" + s.name + "] and gets no id");
            }
        if (NameEq(s.name, "DeviceOption"))
            for (auto &ln : s.lines)
                if (!FindSection(src, ln.key))
                    ln.at.Fail("device option '" + ln.key + "' has no section of choices (dangling reference)");
        if (NameEq(s.name, "MachineInfo"))
            for (size_t i = 0; i < s.lines.size(); i++)
                for (size_t j = 0; j < s.lines.size(); j++) {
                    const std::string &a = s.lines[i].key, &b = s.lines[j].key;
                    if (i != j && a.size() < b.size() && NameEq(a, b.substr(0, a.size())))
                        s.lines[j].at.Fail("machine name '" + b + "' begins with machine name '" + a + "'");
                }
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

// ---- PDCMDSET ---------------------------------------------------------------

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

// ---- PDUICORE -----------------------------------------------------------------

struct RuleOut {
    uint32_t type = 0;
    std::u16string subjF, subjV, targF, targV;
    std::vector<std::pair<std::u16string, std::pair<std::u16string, uint32_t>>> conds;
    std::vector<int32_t> tokens;
    std::vector<std::pair<uint32_t, uint32_t>> actions;
};

struct ExprParser {
    const Where &at;
    std::string s;
    size_t i = 0;
    RuleOut &r;
    Ctx &c;
    int depth = 0, maxDepth = 0;
    void Blank()
    {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
            i++;
    }
    bool Eat(const char *t)
    {
        Blank();
        size_t n = strlen(t);
        if (s.compare(i, n, t) == 0) {
            i += n;
            return true;
        }
        return false;
    }
    void Push()
    {
        if (++depth > maxDepth)
            maxDepth = depth;
    }
    std::string Token()
    {
        Blank();
        if (i < s.size() && s[i] == '"') {
            size_t from = ++i;
            while (i < s.size() && s[i] != '"')
                i++;
            if (i >= s.size())
                at.Fail("constraint expression does not parse: missing closing quote");
            return s.substr(from, i++ - from);
        }
        size_t from = i;
        while (i < s.size() && !strchr(" \t()=!<>&|", s[i]))
            i++;
        if (from == i)
            at.Fail("constraint expression does not parse: a feature or value was expected at '" + s.substr(i) + "'");
        return s.substr(from, i - from);
    }
    void Cond()
    {
        std::string f = Token();
        uint32_t op;
        if (Eat("=="))
            op = CONSTR_OP_EQ;
        else if (Eat("!="))
            op = CONSTR_OP_NE;
        else if (Eat("<="))
            op = CONSTR_OP_LE;
        else if (Eat(">="))
            op = CONSTR_OP_GE;
        else if (Eat("<"))
            op = CONSTR_OP_LT;
        else if (Eat(">"))
            op = CONSTR_OP_GT;
        else
            at.Fail("constraint expression does not parse: an operator was expected after '" + f + "'");
        std::string v = Token();
        r.conds.push_back({c.Text(at, f, 31, "constraint feature"), {c.Text(at, v, 31, "constraint value"), op}});
        r.tokens.push_back((int32_t)r.conds.size() - 1);
        Push();
    }
    void Factor()
    {
        if (Eat("(")) {
            Or();
            if (!Eat(")"))
                at.Fail("constraint expression does not parse: missing ')'");
        } else {
            Cond();
        }
    }
    void And()
    {
        Factor();
        while (Eat("&&")) {
            Factor();
            r.tokens.push_back(CONSTR_TOK_AND);
            depth--;
        }
    }
    void Or()
    {
        And();
        while (Eat("||")) {
            And();
            r.tokens.push_back(CONSTR_TOK_OR);
            depth--;
        }
    }
};

void Ctx::ConstraintFile()
{
    if (!src.sections.empty())
        src.sections[0].at.Fail("the constraint file has no sections");
    std::vector<RuleOut> groups[4];
    for (auto &rule : src.rules) {
        const Where &at = rule.at;
        RuleOut r;
        std::string t = rule.text;
        // type
        size_t p = t.find_first_not_of(" \t");
        if (p == std::string::npos)
            at.Fail("rule type expected");
        size_t q = t.find_first_of(" \t", p);
        std::string type = t.substr(p, q == std::string::npos ? std::string::npos : q - p);
        int gi;
        if (type == "depend")
            gi = 0;
        else if (type == "prohibit")
            gi = 1;
        else if (type == "hint")
            gi = 2;
        else if (type == "perpage")
            gi = 3;
        else
            at.Fail("unknown rule type '" + type + "'");
        r.type = CONSTR_RULE_DEPEND + gi;
        std::string rest = q == std::string::npos ? "" : t.substr(q);
        size_t ifAt = rest.find(" if ");
        if (ifAt == std::string::npos)
            at.Fail("constraint rule without 'if'");
        std::string head = rest.substr(0, ifAt);
        std::string tail = rest.substr(ifAt + 4);
        size_t doAt = tail.find(" do ");
        if (doAt == std::string::npos)
            at.Fail("constraint rule without 'do'");
        std::string expr = tail.substr(0, doAt);
        std::string acts = tail.substr(doAt + 4);
        // subject= target=
        std::string subj, targ;
        size_t k = 0;
        while (k < head.size()) {
            size_t a = head.find_first_not_of(" \t", k);
            if (a == std::string::npos)
                break;
            size_t b = head.find_first_of(" \t", a);
            std::string w = head.substr(a, b == std::string::npos ? std::string::npos : b - a);
            if (w.compare(0, 8, "subject=") == 0)
                subj = w.substr(8);
            else if (w.compare(0, 7, "target=") == 0)
                targ = w.substr(7);
            else
                at.Fail("unexpected '" + w + "' before 'if'");
            k = b == std::string::npos ? head.size() : b;
        }
        if (subj.empty())
            at.Fail("constraint rule without subject");
        size_t eq = subj.find('=');
        r.subjF = Text(at, subj.substr(0, eq), 31, "subject feature");
        if (eq != std::string::npos)
            r.subjV = Text(at, subj.substr(eq + 1), 31, "subject value");
        r.targF = r.subjF;
        if (!targ.empty()) {
            size_t te = targ.find('=');
            r.targV = Text(at, te == std::string::npos ? targ : targ.substr(te + 1), 31, "target value");
        }
        ExprParser ep{at, expr, 0, r, *this};
        ep.Or();
        ep.Blank();
        if (ep.i != ep.s.size())
            at.Fail("constraint expression does not parse at '" + ep.s.substr(ep.i) + "'");
        if (ep.maxDepth > 20)
            at.Fail("constraint expression needs more than 20 stack slots");
        r.tokens.push_back(CONSTR_TOK_END);
        // actions
        size_t a = 0;
        while (a < acts.size()) {
            size_t b = acts.find(',', a);
            std::string w = acts.substr(a, b == std::string::npos ? std::string::npos : b - a);
            a = b == std::string::npos ? acts.size() : b + 1;
            size_t s0 = w.find_first_not_of(" \t"), s1 = w.find_last_not_of(" \t");
            if (s0 == std::string::npos)
                at.Fail("empty action");
            w = w.substr(s0, s1 - s0 + 1);
            std::string name = w, arg;
            size_t lp = w.find('(');
            if (lp != std::string::npos) {
                if (w.back() != ')')
                    at.Fail("action '" + w + "' does not parse");
                name = w.substr(0, lp);
                arg = w.substr(lp + 1, w.size() - lp - 2);
            }
            uint32_t code;
            if (name == "disable")
                code = CONSTR_ACT_DISABLE;
            else if (name == "change")
                code = CONSTR_ACT_CHANGEMSG;
            else if (name == "prohibit")
                code = CONSTR_ACT_PROHIBIT;
            else if (name == "stopicon")
                code = CONSTR_ACT_STOPICON;
            else if (name == "evaluate")
                code = CONSTR_ACT_EVALUATE;
            else
                at.Fail("unknown action '" + name + "'");
            uint32_t param = 0;
            if (code == CONSTR_ACT_DISABLE) {
                if (!arg.empty())
                    at.Fail("disable takes no message row");
            } else {
                char *end = nullptr;
                long v = strtol(arg.c_str(), &end, 10);
                if (arg.empty() || *end || v < 0 || v > 998)
                    at.Fail("action " + name + " needs a message row 0..998");
                param = (uint32_t)v;
            }
            r.actions.push_back({code, param});
        }
        if (r.conds.size() > 255 || r.actions.size() > 255)
            at.Fail("more than 255 conditions or actions in one rule");
        if (r.type == CONSTR_RULE_PROHIBIT && r.targV.empty())
            at.Fail("prohibit rule without a target option");
        if (r.type == CONSTR_RULE_HINT) {
            bool ev = false;
            for (auto &ac : r.actions)
                ev |= ac.first == CONSTR_ACT_EVALUATE;
            if (!ev)
                at.Fail("hint rule without evaluate");
        }
        groups[gi].push_back(r);
    }
    std::vector<RuleOut> rules;
    for (auto &g : groups)
        rules.insert(rules.end(), g.begin(), g.end());
    size_t nc = 0, nt = 0, na = 0;
    for (auto &r : rules) {
        nc += r.conds.size();
        nt += r.tokens.size();
        na += r.actions.size();
    }
    img.Alloc(240);
    size_t ra = img.Alloc(292 * rules.size());
    size_t ca = img.Alloc(132 * nc);
    size_t ta = img.Alloc(4 * nt);
    size_t aa = img.Alloc(8 * na);
    img.U32(0, (uint32_t)rules.size());
    img.U32(4, (uint32_t)ra);
    img.U32(12, (uint32_t)nc);
    img.U32(16, (uint32_t)ca);
    img.U32(24, (uint32_t)nt);
    img.U32(28, (uint32_t)ta);
    img.U32(36, (uint32_t)na);
    img.U32(40, (uint32_t)aa);
    if (!src.versionKey.empty()) {
        img.Chars(48, Ansi(src.versionAt, src.versionKey, 63, "version key"));
        std::string v = Ansi(src.versionAt, src.versionValue, 127, "version text");
        if (v.size() > 31)
            Warn(src.versionAt, "version text longer than 31 characters is cut");
        img.Chars(112, v);
    }
    size_t ci = 0, ti = 0, ai = 0;
    for (size_t k = 0; k < rules.size(); k++) {
        auto &r = rules[k];
        size_t at = ra + 292 * k;
        img.U32(at, r.type);
        img.b[at + 4] = (uint8_t)r.conds.size();
        img.U32(at + 12, (uint32_t)r.tokens.size());
        img.Wide(at + 20, r.subjF);
        img.Wide(at + 84, r.subjV);
        img.Wide(at + 152, r.targF);
        img.Wide(at + 216, r.targV);
        img.b[at + 284] = (uint8_t)r.actions.size();
        for (auto &cd : r.conds) {
            size_t c = ca + 132 * ci++;
            img.Wide(c, cd.first);
            img.Wide(c + 64, cd.second.first);
            img.U32(c + 128, cd.second.second);
        }
        for (auto tk : r.tokens)
            img.U32(ta + 4 * ti++, (uint32_t)tk);
        for (auto &ac : r.actions) {
            size_t c = aa + 8 * ai++;
            img.U32(c, ac.first);
            img.U32(c + 4, ac.second);
        }
    }
}

} // namespace

const char *FormName(uint32_t code)
{
    for (auto &f : kForms)
        if (f.code == code)
            return f.name;
    return nullptr;
}

uint32_t FormCodeOf(const std::string &name)
{
    for (auto &f : kForms)
        if (name == f.name)
            return f.code;
    return 0;
}

std::string SchemaForm(const std::string &fileKind, const std::string &section)
{
    if (fileKind == "PDCMDSET") {
        for (auto &e : kCmdSchema)
            if (NameEq(section, e[0]))
                return e[1];
        return "";
    }
    for (auto &e : kSchema)
        if (NameEq(section, e.name))
            return e.form;
    for (auto &e : kSchemaTexts)
        if (NameEq(section, e.name))
            return e.form;
    if (IsMessageTable(section))
        return "entries";
    return "";
}

std::vector<uint8_t> Compile(Source &src, const Options &opt)
{
    Ctx c{src, opt, {}};
    if (src.kind == "PDCMDSET")
        c.CommandFile();
    else if (src.kind == "PDUICORE")
        c.ConstraintFile();
    else {
        if (!src.rules.empty())
            src.rules[0].at.Fail("rules belong in PDUICORE");
        if (src.kind == "PDCOMMON")
            for (auto &s : src.sections)
                if (!NameEq(s.name, "Version"))
                    c.Warn(s.at, "section [" + s.name + "] of PDCOMMON is read by nobody");
        c.Container();
    }
    return c.img.b;
}

} // namespace zpdc
