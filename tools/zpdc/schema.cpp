// Description compiler: the section forms and the sections the readers know
// by name, with the form each is read as.
#include "compiler.h"
#include "zpd/zpdsections.h"

namespace zpdc {

namespace {

// Spelling of each form in the source against its numeric code. FormName and FormCodeOf search
// this one table in opposite directions, so a new form needs a single row here to be known both
// ways. A code of 0 must not be used in a row, because FormCodeOf returns 0 for a spelling it does
// not find.
const struct {
    const char *name;
    uint32_t code;
} kForms[] = {
    {"entries", kFormEntries}, {"pairs", kFormPairs},         {"longpairs", kFormLongPairs},
    {"value", kFormValue},     {"option", kFormOption},       {"traytype", kFormTrayType},
    {"outsize", kFormOutSize}, {"paper", kFormPaper},         {"resolution", kFormResolution},
    {"short", kFormShort},     {"watermark", kFormWatermark}, {"supply", kFormSupply},
    {"machine", kFormMachine}, {"fontfilter", kFormFontFilter}, {"fontsub", kFormFontSub},
    {"colorcmd", kFormColorCmd}, {"country", kFormCountry},   {"units", kFormUnits},
    {"commands", kFormCommands},
};

// Sections whose form is fixed by the readers: the description's section
// list.  A source may leave the form out for these; naming another form is
// an error.
#define FORM_OF_STEP(name, form, reader, member) {name, #form},
// The entries of the section list carry different numbers of arguments, hence one macro for each
// shape. All three keep just the name and the form and drop the reader details. #form turns the
// bare token into text, so an entry whose form is written value yields the string "value", which
// has to be spelled as in kForms.
#define FORM_OF_MODEL_STEP(name, form, reader) {name, #form},
#define FORM_OF_SECTION(name, form) {name, #form},
// Filled by expanding the shared section list, so a section added there gets its form here without
// a second edit. SchemaForm searches this table before kSchemaTexts; a name present in both takes
// the form given here.
const struct {
    const char *name;
    const char *form;
} kSchema[] = {ZPD_DEVDEP_SECTIONS(FORM_OF_STEP, FORM_OF_MODEL_STEP, FORM_OF_SECTION)};
#undef FORM_OF_STEP
#undef FORM_OF_MODEL_STEP
#undef FORM_OF_SECTION

// Further sections read by name: texts, option texts, lists and value rules.
const struct {
    // Compared with NameEq, so the case of ASCII letters does not matter. If a name is listed
    // twice, the earlier row decides.
    const char *name;
    // Plain text that is not checked against kForms when this is built. FormCodeOf compares
    // exactly, so a misspelling or a capital letter here gives a form that it answers with 0.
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
    {"ImageCompression", "entries"},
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
    {"MediaTypeList_Size", "entries"},
    {"MediaTypeList_Type", "entries"},
    {"MediaTypeList_Weight", "entries"},
    {"MediaTypeList_Color", "entries"},
    {"MediaTypeList_Hole", "entries"},
    {"MediaTypeList_Orient", "entries"},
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

// Name and form of the sections of a PDCMDSET source, used for that kind alone. The form has an
// effect during parsing too: under "commands" the reader expects variants inside groups and keeps
// their text unsplit, while "entries" and "pairs" lines are cut into values.
const char *kCmdSchema[][2] = {
    {"Version", "entries"}, {"BeginPage", "commands"}, {"PJL_StartCommand", "commands"},
    {"PJL_EndCommand", "commands"}, {"PJL_Encryption", "pairs"},
};

// Kept apart from kSchemaTexts because IsMessageTable also has to answer whether a name is one of
// these. SchemaForm gives them the form "entries" through that call, so a name added here needs no
// row in the other table.
const char *kMessageTables[] = {"MessageStr", "ChgMessageStr", "CstMessageStr", "ToolChipStr", "ViewTipsStr", "HintStr"};

} // namespace

// Goes through the short list with NameEq, so "messagestr" is accepted as well as "MessageStr".
// The whole name has to match; a longer name that merely begins with a listed one is refused.
bool IsMessageTable(const std::string &name)
{
    for (const char *m : kMessageTables)
        if (NameEq(name, m))
            return true;
    return false;
}

// Returns the literal held in kForms, which stays valid for the whole run and must not be freed.
// The result is null for a code without a row, so test it before making a std::string from it.
const char *FormName(uint32_t code)
{
    for (auto &f : kForms)
        if (f.code == code)
            return f.name;
    return nullptr;
}

// The comparison is exact, unlike that of section names: "entries" gives kFormEntries, but
// "Entries" gives 0. Callers have to treat 0 as an unknown form.
uint32_t FormCodeOf(const std::string &name)
{
    for (auto &f : kForms)
        if (name == f.name)
            return f.code;
    return 0;
}

// Tries the sources of knowledge in a fixed order: the command table for command sets, otherwise
// the section list, the text table, the message tables and last the preset prefix. The first hit
// wins, and an empty string says that the name has no fixed form.
std::string SchemaForm(const std::string &fileKind, const std::string &section)
{
    // The kind is compared exactly, which works for the parser because it stores the kind in upper
    // case. While no @file line has been read the kind is empty and the search goes on to the
    // general tables, so a command set must state its kind before its first section.
    if (fileKind == "PDCMDSET") {
        for (auto &e : kCmdSchema)
            if (NameEq(section, e[0]))
                return e[1];
        // Ends the search for command sets here. A name such as "Nup" is known in other kinds but
        // has no form in a PDCMDSET source.
        return "";
    }
    for (auto &e : kSchema)
        if (NameEq(section, e.name))
            return e.form;
    for (auto &e : kSchemaTexts)
        if (NameEq(section, e.name))
            return e.form;
    // Placed behind both tables, so a row for the same name in either of them would take
    // precedence over this answer.
    if (IsMessageTable(section))
        return "entries";
    // The name and comment of each factory preset: "EasySetName_" and the
    // preset's key.
    const std::string presetNames = "EasySetName_";
    // The prefix is 12 characters long and the name must be longer, so "EasySetName_1" is read as
    // entries while a bare "EasySetName_" without a key stays unknown. The prefix ignores case
    // like other section names, and what follows it is not examined.
    if (section.size() > presetNames.size() && NameEq(section.substr(0, presetNames.size()), presetNames.c_str()))
        return "entries";
    // Not an error at this point: the parser stores the empty form in the section and goes on,
    // which leaves the decision to whoever uses the section.
    return "";
}

} // namespace zpdc
