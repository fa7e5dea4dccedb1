// The job-start commands over an authored command file whose templates
// print their own group and variant names: which variants each group's
// rule picks, in the order of the file.
#include "jobcmdtest.h"

#include <algorithm>
#include <functional>
#include <map>
#include <sstream>
#include <string.h>

namespace {

using namespace jobtest;

// The groups of the sample command file with their variants ("Group: V1
// V2 ..."), in its order, and a few more: the colour-mode table's own
// variant names, a per-page hook that does nothing and a group nobody knows.
std::vector<std::string> AllGroups()
{
    // The list is taken from the sample's source text, so a group or variant added there reaches
    // these tests without a change here.
    std::istringstream in(ReadText(PD_DATA_DIR "/pdcmdset.zpds"));
    std::vector<std::string> groups;
    std::string line;
    bool inStart = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '[') {
            // Any line that opens with a bracket ends the section before it, so groups of the
            // other sections are left out. The 18 characters compared include both brackets.
            inStart = line.compare(0, 18, "[PJL_StartCommand]") == 0;
            continue;
        }
        if (!inStart)
            continue;
        // A line "group JobName" gives the entry "JobName:". An indented line adds its first word
        // to the latest entry: from "  StartJob = ..." the eight characters between the indent and
        // the next blank are taken. The check for an empty list protects back() from an indented
        // line that comes before any group.
        if (line.compare(0, 6, "group ") == 0)
            groups.push_back(line.substr(6) + ":");
        else if (line.compare(0, 2, "  ") == 0 && !groups.empty())
            groups.back() += " " + line.substr(2, line.find(' ', 2) - 2);
    }
    for (std::string &g : groups) {
        // The colon is part of the comparison, so only the group of exactly this name gets the
        // extra variant. ModeImgProf and ModeImgEdge are the values that Composer puts into its
        // colour-mode rows; without them in the file, a choice made by that table would print
        // nothing.
        if (g.compare(0, 12, "Img_RGBProf:") == 0)
            g += " ModeImgProf";
        if (g.compare(0, 9, "Img_Edge:") == 0)
            g += " ModeImgEdge";
    }
    groups.push_back("Embeded_3: PerPageSet");
    groups.push_back("UnknownGroup: Anything");
    return groups;
}

// Source of a command file with the groups in the given order; each
// template prints "Group.Variant;".
std::string Source(const std::vector<std::string> &groups)
{
    // The entry "JobName: JobNameAuto" becomes the group JobName with the line JobNameAuto =
    // "JobName.JobNameAuto;". The templates hold no placeholder, so what is printed depends only
    // on which variants were picked. The semicolon closes each record, and Composer::Of relies on
    // it to find where records begin and end.
    std::string s = "@file = PDCMDSET\n[PJL_StartCommand]\n";
    for (const std::string &line : groups) {
        // Each entry must hold a colon, since it divides the group name from the variants.
        size_t colon = line.find(':');
        std::string g = line.substr(0, colon);
        s += "group " + g + "\n";
        std::istringstream vs(line.substr(colon + 1));
        std::string v;
        while (vs >> v)
            s += "  " + v + " = \"" + g + "." + v + ";\"\n";
    }
    return s;
}


// Compiles the self-naming command file, loads it and keeps a zeroed job over it, so that a test
// can change settings, call Run and read which variants were picked. The order of the members
// matters: job keeps a pointer to file.set, so file has to be built first and destroyed last.
struct Composer {
    CmdFile file;
    Job job;
    // Two rows are filled by the constructor; the third stays zero and closes the table, like the
    // empty row that SampleColorModes appends. The constructor does not attach the table to the
    // context, so a test that wants it has to set pColorModes itself.
    COLORCMDROW modes[3] = {};
    explicit Composer(const std::vector<std::string> &groups = AllGroups())
        : file(CompileCommands(Source(groups))), job(&file.set)
    {
        strcpy(modes[0].szName, "Img_RGBProf");
        strcpy(modes[0].szValue, "ModeImgProf");
        strcpy(modes[1].szName, "Img_Edge");
        strcpy(modes[1].szValue, "ModeImgEdge");
    }
    // The variants one group emitted, "V1 V2 ...".
    std::string Of(const std::string &group)
    {
        // All output is joined first, so the result does not depend on how the lines were split
        // into writes.
        std::string all = job.All(), got;
        const std::string head = group + ".";
        for (size_t p = 0; (p = all.find(head, p)) != std::string::npos;) {
            // A match counts only at the start of a record. Without this test the group FrontCover
            // would also be found inside "PIFrontCover.PIFTray2;" and report a variant of another
            // group.
            if (p == 0 || all[p - 1] == ';') {
                size_t e = all.find(';', p);
                got += (got.empty() ? "" : " ") + all.substr(p + head.size(), e - p - head.size());
                // The search goes on at the closing semicolon, which is just what the next record
                // needs in front of it.
                p = e;
            } else {
                // A false match has to be stepped over, or find would answer the same place for
                // ever.
                p++;
            }
        }
        return got;
    }
    std::string Run(const std::string &group)
    {
        // Lines of an earlier run are dropped, but the context and the settings keep their state,
        // so one Composer can be run several times with changes in between. The whole job start is
        // written each time; only the answer is narrowed to the group asked for.
        job.out.clear();
        WriteJobStartCommands(&job.ctx);
        return Of(group);
    }
};

// One case of the table: the group to look at, a change to an otherwise zeroed job, and the
// variants expected from that group, in the order they are written and parted by one blank. An
// empty want means that the group must write nothing, which is not the same as writing its OFF
// variant.
struct Golden {
    const char *group;
    std::function<void(Job &)> set;
    const char *want;
};

// Each row runs the complete job start and looks at one group, so a rule is tested with all the
// other groups present in the file. The same group comes back in several rows to show the borders
// of its rule: a valid value, a value outside the range, and a device capability that switches the
// group on or off. A new rule needs a row here, and its variants must exist in the sample file or
// in the additions of AllGroups.
TEST(JobStart, GoldenRowsPerGroupAndValue)
{
    // A row with an empty function shows what a zeroed job gives. Some rows carry arithmetic: the
    // LowDensity level is nMonoDensity plus 6, so -5 gives level 1, 0 gives level 6 and 3 gives
    // level 9. Others show a setting that changes the form of the answer: with nMatchSettings at 2
    // cyan is the one variant ColAdj_Cyan, with 1 it is a text and a photo variant. Values outside
    // a table differ by group: nOutputMethod 9 leaves JobRetention silent, while nPunchNum 13
    // gives HolePunchOFF.
    const Golden rows[] = {
        {"NonUI1", [](Job &) {}, "StartJob Comment UserName VTCOE DriverJobId StringCodeSet DateStamp"},
        {"JobName", [](Job &) {}, "JobNameAuto"},
        {"VtDriver", [](Job &) {}, "VtDriver"},
        {"VtDriver", [](Job &j) { j.fs->caps.nVTPJLVer = 1; }, ""},
        {"JobRetention", [](Job &j) { j.oem->nOutputMethod = 0; }, "NormalPrint"},
        {"JobRetention", [](Job &j) { j.oem->nOutputMethod = 7; }, "SaveBox"},
        {"JobRetention", [](Job &j) { j.oem->nOutputMethod = 8; }, "SaveBoxAndPrint"},
        {"JobRetention", [](Job &j) { j.oem->nOutputMethod = 5; }, "SaveBox"},
        {"JobRetention", [](Job &j) { j.oem->nOutputMethod = 6; }, "SaveBoxAndPrint"},
        {"JobRetention", [](Job &j) { j.oem->nOutputMethod = 9; }, ""},
        {"OutputMethod", [](Job &j) { j.oem->nOutputMethod = 3; }, "SecurePrint SecurePrintId SecPassword"},
        {"OutputMethod", [](Job &j) { j.oem->nOutputMethod = 11; }, "TouchAndPrint"},
        {"OutputMethod", [](Job &j) { j.oem->nOutputMethod = 1; }, ""},
        {"BoxHold", [](Job &j) { j.oem->nOutputMethod = 8; }, "BoxNum BoxFileName"},
        {"BoxHold", [](Job &j) { j.oem->nOutputMethod = 3; }, ""},
        {"EmailNotify", [](Job &j) { j.oem->bEmailNotify = 1; }, "EmailNotifyON"},
        {"AccessNumber", [](Job &j) { j.fs->caps.bAccountTrackSetting = 1; }, "AccessNumber"},
        {"AccessNumber", [](Job &j) { j.fs->caps.bAccountTrackSetting = 1; j.fs->caps.bMultiDepartmentMng = 1; }, ""},
        {"Collate", [](Job &j) { j.oem->bCollate = 1; j.oem->nCopies = 4; }, "CollateON"},
        {"Collate", [](Job &) {}, "CollateOFF"},
        {"AccountTrack", [](Job &) {}, "DepartmentName DepartmentPassword"},
        {"AccountTrack", [](Job &j) { j.ctx.bAccountTrackOff = TRUE; }, ""},
        {"NonUI2", [](Job &j) { j.ctx.nLanguageId = 1041; }, "OsType64bit DrvVersion EnterLang"},
        {"NonUI2", [](Job &j) { j.ctx.nLanguageId = 1028; }, "OsType64bit DrvVersion DrvLanguageChinese_tw EnterLang"},
        // The sample is a 2-colour model: its colour mode is the MFP group's
        // alone, so the job asks for it once.
        {"SelectColor", [](Job &j) { j.oem->nColorMode = 2; }, ""},
        {"SelectColorMFP", [](Job &j) { j.oem->nColorMode = 2; }, "2Color"},
        {"SelectColorMFP", [](Job &j) { j.oem->nColorMode = 1; }, "GrayScale"},
        {"TwoColors", [](Job &j) { j.oem->nColorMode = 2; j.oem->nSelectTwoColors = 4; }, "BlackMagenta"},
        {"TwoColors", [](Job &j) { j.oem->nColorMode = 2; }, "BlackRed"},
        {"TwoColors", [](Job &j) { j.oem->nSelectTwoColors = 4; }, ""},
        {"Resolution", [](Job &j) { j.oem->byResolution = 1; }, "600dpi_1bit"},
        {"TonerSave", [](Job &j) { j.oem->bDraftPrint = 1; }, "DraftPrintON"},
        {"TonerSave", [](Job &j) { j.oem->bDraftPrint = 1; j.oem->bTonerSave = 1; }, "TonerSaveON"},
        {"ColorSetting", [](Job &j) { j.oem->nColorMatch = 9; }, "Color_Disable"},
        {"ColorSetting", [](Job &j) { j.oem->nColorMatch = 10; }, ""},
        {"ColAdj_Brightness", [](Job &j) { j.oem->ColorAdjustMFP.nMatchSettings = 2; }, "ColAdj_BrightnessText ColAdj_BrightnessPhoto"},
        {"ColAdj_Cyan", [](Job &j) { j.oem->ColorAdjustMFP.nMatchSettings = 2; }, "ColAdj_Cyan"},
        {"ColAdj_Cyan", [](Job &j) { j.oem->ColorAdjustMFP.nMatchSettings = 1; }, "ColAdj_CyanText ColAdj_CyanPhoto"},
        {"ColAdj_ColorMatchType", [](Job &j) { j.oem->ColorAdjustMFP.MatchAll.nType = 3; }, "CM_TypeColor"},
        {"ColAdj_ColorMatchType", [](Job &j) { auto &a = j.oem->ColorAdjustMFP; a.nMatchSettings = 1; a.EachPhoto.Match.nType = 2; }, "CM_TypeAuto1 CM_TypePhoto2"},
        {"ColAdj_Smoothing", [](Job &j) { auto &a = j.oem->ColorAdjustMFP; a.nMatchSettings = 1; a.EachPhoto.Others.nSmoothing = 1; }, "OT_Smooth_OFF2"},
        {"HPProfile", [](Job &j) { j.oem->nColorMatch = 8; }, "HPProfile_None"},
        {"HPProfile", [](Job &j) { j.oem->nColorMatch = 5; }, ""},
        {"Img_RGBProf", [](Job &j) { j.oem->nColorMatch = 8; j.oem->nImageRGBColor = 1; }, "Img_sRGB"},
        {"Img_RGBProf", [](Job &j) { j.oem->nColorMatch = 0; }, "ModeImgProf"},
        {"Img_RGBProf", [](Job &j) { j.oem->nColorMatch = 5; j.ctx.pColorModes[0] = nullptr; }, ""},
        {"Img_Edge", [](Job &j) { j.oem->nColorMatch = 5; j.ctx.pColorModes[0] = nullptr; }, "Img_EdgeOFF"},
        {"Text_Edge", [](Job &j) { j.oem->nColorMatch = 5; j.ctx.pColorModes[0] = nullptr; j.oem->bTonerSave = 1; }, "Text_EdgeON"},
        {"Img_Edge", [](Job &j) { j.oem->nColorMatch = 8; j.oem->nImgEdge = 1; }, "Img_EdgeON"},
        {"LowDensity", [](Job &j) { j.oem->nMonoDensity = -5; }, "LowDensityLevel1"},
        {"LowDensity", [](Job &j) { j.oem->nMonoDensity = 0; }, "LowDensityLevel6"},
        {"LowDensity", [](Job &j) { j.oem->nMonoDensity = 1; }, "LowDensityLevel7"},
        {"LowDensity", [](Job &j) { j.oem->nMonoDensity = 2; }, "LowDensityLevel8"},
        {"LowDensity", [](Job &j) { j.oem->nMonoDensity = 3; }, "LowDensityLevel9"},
        // Levels 10 and 0, which the sample's file does not define: level 6.
        {"LowDensity", [](Job &j) { j.oem->nMonoDensity = 4; }, "LowDensityLevel6"},
        {"LowDensity", [](Job &j) { j.oem->nMonoDensity = -6; }, "LowDensityLevel6"},
        {"LowDensity", [](Job &j) { j.oem->nMonoDensity = 127; }, "LowDensityLevel6"},
        {"LowDensity", [](Job &j) { j.oem->nMonoDensity = -128; }, "LowDensityLevel6"},
        {"Smoothing", [](Job &j) { j.oem->nSmoothing = 3; }, "SmoothingOFF"},
        {"Smoothing", [](Job &j) { j.oem->bSmoothing = 1; j.oem->nSmoothing = 3; }, "SmoothingType3"},
        {"TrayChain", [](Job &j) { j.oem->nDefaultSource = 7; }, "TrayChainYES"},
        {"Orientation", [](Job &j) { j.oem->nOrientation = 2; }, "Landscape"},
        {"OutPaperSize", [](Job &j) { j.ctx.nOutPaperId = 9; }, "OutPaperSize"},
        {"OutPaperSize", [](Job &j) { j.ctx.nOutPaperId = 512; j.oem->byUnitInUserDefPaper = 1; }, "OutPaperCustomI"},
        {"OutPaperSize", [](Job &j) { j.ctx.nOutPaperId = 256; j.fs->caps.nDlg_ColorSetting = 2; }, "OutPaperCustomXYI"},
        {"InTray", [](Job &) {}, "InTray"},
        {"Nup", [](Job &j) { j.oem->bNup = 1; j.oem->nNup = 8; }, ""},
        {"Nup", [](Job &j) { j.oem->bNup = 1; j.oem->nNup = 5; }, "16up"},
        {"BindingEdge", [](Job &j) { j.oem->nBinding = 14; j.ctx.nAutoBinding = 17; }, "TopBinding"},
        {"BindingEdge", [](Job &j) { j.oem->nBinding = 5; }, "RightBinding"},
        {"Duplex", [](Job &j) { j.oem->nDuplex = 3; }, "DuplexOFF"},
        {"Duplex", [](Job &j) { j.oem->nDuplex = 3; j.fs->caps.bBookletPrint = 1; }, "DuplexON"},
        {"Layout", [](Job &j) { j.oem->nDuplex = 3; }, "LayoutBooklet4in1"},
        {"Layout", [](Job &j) { j.oem->bMusenToji = 1; }, "LayoutAdhesive"},
        {"Layout", [](Job &j) { j.oem->bLayout = 1; j.oem->nLayoutMode = 1; }, "LayoutRpt2in1"},
        {"Finish", [](Job &j) { j.oem->bStaple = 1; j.oem->nStapleMode = 8; }, "CenterStaple"},
        {"Finish", [](Job &j) { j.oem->bStaple = 1; j.oem->nStapleMode = 6; }, "FinishAny2Point"},
        {"HolePunch", [](Job &j) { j.oem->bPunch = 1; j.oem->nPunchNum = 1; }, "TwoHoles"},
        {"HolePunch", [](Job &j) { j.oem->bPunch = 1; j.oem->nPunchNum = 9; }, "ThreeHoles"},
        {"HolePunch", [](Job &j) { j.oem->bPunch = 1; j.oem->nPunchNum = 12; }, "FourHoles"},
        {"HolePunch", [](Job &j) { j.oem->bPunch = 1; j.oem->nPunchNum = 13; }, "HolePunchOFF"},
        {"OutputOrder", [](Job &j) { j.oem->nOutputMode = 3; }, "FaceUpOneN"},
        {"Folding", [](Job &j) { j.oem->bFolding = 1; j.oem->nFoldingMode = 15; }, "MHalfFold"},
        {"Folding", [](Job &j) { j.oem->bCenterStapleFold = 1; }, "FoldCntrFoldIn"},
        {"FrontCover", [](Job &j) { j.oem->bFrontCover = 1; j.oem->nFrontCoverMode = 5; }, "Print_Fcover_PJL"},
        {"FrontCover", [](Job &j) { j.oem->bFrontCover = 1; j.oem->nFrontCoverMode = 5; j.fs->caps.bFCoverPrint = 1; }, "FrontCoverOFF"},
        {"PIFrontCover", [](Job &j) { j.oem->CoverMFP.bPIFCover = 1; j.oem->CoverMFP.nPIFCoverTray = 1002; }, "PIFTray2"},
        {"Chapter", [](Job &j) { j.oem->bChapterMode = 1; }, "ChapterOFF"},
        {"Chapter", [](Job &j) { j.oem->bChapterMode = 1; SetText(j.oem->szChapterPage, 161, "3"); }, "ChapterON"},
        {"ImageShift", [](Job &j) { j.oem->bImgShift = 1; j.oem->nImgShiftSetting = 1; }, "ImgShiftMFP_Driver"},
        {"ImageShift", [](Job &j) { j.oem->bImgShift = 1; j.oem->nImgShiftSetting = 1; j.fs->caps.bImageShift_SwitchSetup = 1; }, "ImgShiftMFP_Printer"},
        {"ImageShift", [](Job &j) { j.fs->caps.bImageShiftPrint = 1; }, ""},
        {"CopyProtect", [](Job &j) { j.oem->bCopyProtect = 1; }, "CopyProtectOFF"},
        {"CopyProtect", [](Job &j) { j.oem->bCopyProtect = 1; j.oem->bSerialNo = 1; }, "CopyProtectON"},
        {"CPE_CP_Pattern", [](Job &j) { auto &o = *j.oem; o.bCopyProtect = 1; o.bStamp = 1; o.bCompositeMethod = 1; o.nBackPattern = 8; }, "CPE_CP_Pattern8"},
        {"CPE_CP_Pattern", [](Job &j) { auto &o = *j.oem; o.bCopyProtect = 1; o.bStamp = 1; o.bCompositeMethod = 1; o.nBackPattern = 9; }, "CPE_CP_Pattern1"},
        {"DPE_DateTimePosition", [](Job &j) { j.oem->DateTimePageNo.bDateTime = 1; j.oem->DateTimePageNo.nDT_Position = 9; }, "DPE_DateTimeBottomRight"},
        {"HFE_HeadDistNum", [](Job &j) { j.oem->bHeadFooter = 1; j.oem->bHFE_PrintHeader = 1; }, "HFE_HeadDistNumFixed"},
        {"HostName", [](Job &) {}, "HostName"},
        {"ColorSeparation", [](Job &j) { j.oem->bColorSeparation = 1; }, "ColorSeparationON"},
        {"Point4Character", [](Job &) {}, "Point4CharacterOFF"},
        {"DiminBarcode", [](Job &j) { j.oem->bDiminBarcode = 1; }, "DiminBarcodeON"},
        {"ColAdj_Saturation", [](Job &) {}, "ColAdj_Saturation"},
        {"ColAdj_Black", [](Job &j) { j.oem->ColorAdjustMFP.nMatchSettings = 1; }, "ColAdj_BlackText ColAdj_BlackPhoto"},
        {"QualityAdjustMode", [](Job &j) { j.oem->ColorAdjustMFP.nMatchSettings = 1; }, "QAM_Detail"},
        {"QualityAdjustMode", [](Job &j) { j.oem->ColorAdjustMFP.nMatchSettings = 2; }, "QAM_Simple"},
        {"ColAdj_PureBlack", [](Job &j) { j.oem->ColorAdjustMFP.OthersAll.nPureBlack = 2; }, "OT_PureBlack_ON"},
        {"ColAdj_PureBlack", [](Job &j) { auto &a = j.oem->ColorAdjustMFP; a.nMatchSettings = 1; a.EachText.Others.nPureBlack = 1; }, "OT_PureBlack_OFF1 OT_Auto2"},
        {"ColAdj_PureBlack", [](Job &j) { j.oem->ColorAdjustMFP.nMatchSettings = 2; }, ""},
        {"ColAdj_Screen", [](Job &j) { j.oem->ColorAdjustMFP.OthersAll.nScreen = 3; }, "OT_ScreenHiRes"},
        {"ColAdj_MatchBalance", [](Job &j) { j.oem->ColorAdjustMFP.EachEtc.nMatchBalance = 3; }, ""},
        {"ColAdj_MatchBalance", [](Job &j) { auto &a = j.oem->ColorAdjustMFP; a.nMatchSettings = 1; a.EachEtc.nMatchBalance = 3; }, "Each_MB_Photo"},
        {"ColAdj_ScreenSmooth", [](Job &j) { j.oem->ColorAdjustMFP.nMatchSettings = 1; }, "Each_SS_Text"},
        {"Text_RGBColorMatch", [](Job &j) { j.oem->nColorMatch = 8; j.oem->ColorChar.nColorChg = 1; }, "Text_Photographic"},
        {"Graph_RGBGray", [](Job &j) { j.oem->nColorMatch = 8; j.oem->ColorGraphics.nMkBlack = 2; }, "Graph_BlackOnly"},
        {"Img_Halftone", [](Job &j) { j.oem->nColorMatch = 8; j.oem->ColorImage.nScreen = 1; }, "Img_Detail"},
        {"Graphics", [](Job &j) { j.oem->nColorMatch = 8; j.oem->nColorGraphics = 1; }, "Graph_MatchImage"},
        {"Graphics", [](Job &j) { j.oem->nColorMatch = 2; }, ""},
        {"Graph_Edge", [](Job &j) { j.oem->nColorMatch = 8; }, "Graph_EdgeOFF"},
        {"EdgeType_op", [](Job &j) { j.oem->bEdgeType = 1; }, ""},
        {"EdgeType_op", [](Job &j) { j.fs->caps.bEdgeType_op = 1; j.oem->bEdgeType = 1; j.oem->nEdgeType = 2; }, "EdgeD"},
        {"GlossyMode", [](Job &j) { j.fs->caps.bGlossyMode = 1; }, "GlossyModeOFF"},
        {"PaperOption1", [](Job &j) { j.oem->bPaperOption1 = 1; }, ""},
        {"PaperOption1", [](Job &j) { j.fs->caps.bPaperOption1 = 1; j.oem->bPaperOption1 = 1; }, "PaperOption1ON"},
        {"WithHeaderPage", [](Job &) {}, ""},
        {"TrayMapping", [](Job &) {}, "TrayMappingOFF"},
        // A paper that takes no print position.
        {"PrintPositionSetting", [](Job &j) { j.fs->caps.bPrintPosition = 1; j.ctx.bPrintPositionPaper = FALSE; }, ""},
        {"PrintPositionSetting", [](Job &j) { j.fs->caps.bPrintPosition = 1; j.ctx.bPrintPositionPaper = TRUE; j.oem->nPrintPosition = 2; }, "PrnPos_BackEdge"},
        {"MediaWeight", [](Job &) {}, "MediaWeight"},
        {"OutputTray", [](Job &) {}, "OutputTray"},
        {"MediaType_cb", [](Job &j) { static OPTROW240 r[3] = {}; strcpy(r[0].szKeyword, "Plain"); r[0].nId = 257; strcpy(r[1].szKeyword, "Thick"); r[1].nId = 259;
                                      // The variant is named by the keyword of the row whose id
                                      // equals nMediaType: 259 is the second row, so Thick. The
                                      // table is static because the feature set keeps a pointer to
                                      // it after this function has returned, and its third row
                                      // stays zero as the end.
                                      j.fs->pMediaType = r; j.oem->nMediaType = 259; }, "Thick"},
        {"MediaType_cb", [](Job &j) { static OPTROW240 r[3] = {}; strcpy(r[0].szKeyword, "Plain"); r[0].nId = 257;
                                      // With bMediaTypeDetail set and source 7 the type comes from
                                      // PTInfoAuto, not from nMediaType, which is left at 0 here:
                                      // nPaperType2 is 257, the id of Plain.
                                      j.fs->pMediaType = r; j.fs->caps.bMediaTypeDetail = 1; j.oem->nDefaultSource = 7; j.oem->PTInfoAuto.nPaperType2 = 257; }, "Plain"},
        {"MediaType_cb", [](Job &j) { j.oem->nMediaType = 259; }, ""},
        {"MediaPrepunched", [](Job &j) { j.fs->caps.bMediaTypeDetail = 1; j.oem->nDefaultSource = 258; j.oem->PTInfoEach[1].nValue = 258; j.oem->PTInfoEach[1].nPaperPrePunched = 1; }, "Punch_ON"},
        {"MediaPrepunched", [](Job &j) { j.fs->caps.bMediaTypeDetail = 1; j.oem->nDefaultSource = 260; }, "Punch_OFF"},
        {"PaperArrangement", [](Job &j) { j.fs->caps.bPaperArrangement = 1; }, "PaperArrangement"},
        {"Staple", [](Job &j) { static OPTROW288 r[3] = {}; strcpy(r[0].szKeyword, "StapleOFF"); strcpy(r[1].szKeyword, "TwoStaplesTop"); r[1].nId = 7;
                                // Mode 7 is the id of the second row, so its keyword names the
                                // variant. The row after this one asks for the same mode without a
                                // table and gets StapleOFF.
                                j.fs->pStaple = r; j.oem->bStaple = 1; j.oem->nStapleMode = 7; }, "TwoStaplesTop"},
        {"Staple", [](Job &j) { j.oem->bStaple = 1; j.oem->nStapleMode = 7; }, "StapleOFF"},
        {"Trim", [](Job &j) { j.oem->bTrim = 1; }, "TrimON"},
        {"PileMode", [](Job &) {}, "PileModeOFF"},
        {"JobOffset", [](Job &j) { j.oem->bJobOffset = 1; }, "JobOffsetON"},
        {"CenterErase", [](Job &j) { j.oem->bCenterErase = 2; }, "CenterEraseOFF"},
        {"BackCover", [](Job &j) { j.oem->bBackCover = 1; j.oem->nBackCoverMode = 4; }, "Blank_Bcover_PJL"},
        {"PIBackCover", [](Job &j) { j.oem->CoverMFP.bPIBCover = 1; j.oem->CoverMFP.nPIBCoverTray = 1001; }, "PIBTray1"},
        {"OHP_Interleave", [](Job &j) { j.oem->bOHP = 1; j.oem->nOHPMode = 2; }, "Duplicate_OHPInt"},
        {"OHP_Interleave", [](Job &j) { j.oem->bOHP = 1; j.oem->nOHPMode = 2; j.fs->caps.bOHPPrint = 1; }, "OHP_InterleaveOFF"},
        {"Tandem", [](Job &) {}, "TandemOFF"},
        {"DivideFinish", [](Job &j) { j.oem->bPageLoop = 1; }, "DivideFinish"},
        {"DivideFinish", [](Job &) {}, ""},
        {"PerfectBindMode", [](Job &j) { j.oem->bPerfectBinding = 1; }, "PBMode_ON"},
        {"TABImageShift", [](Job &) {}, "TABImageShift_OFF"},
        {"RectOutMode", [](Job &j) { j.oem->bRectOutMode = 1; }, "RectOutModeON"},
        {"DPE_DateTimeDate", [](Job &j) { j.oem->DateTimePageNo.bDateTime = 1; }, "DPE_DateTimeDate"},
        {"DPE_DateTimeTime", [](Job &) {}, ""},
        {"DPE_DateTimePagetoPrint", [](Job &j) { j.oem->DateTimePageNo.bDateTime = 1; j.oem->DateTimePageNo.nDT_PagetoPrint = 2; }, "DPE_DateTime1stPageOnly"},
        {"DPE_DateTimeColor", [](Job &j) { j.oem->DateTimePageNo.bDateTime = 1; j.oem->DateTimePageNo.nDT_Color = 7; }, "DPE_DateTimeCyan"},
        {"DPE_DateTimeColor", [](Job &j) { j.oem->DateTimePageNo.bDateTime = 1; j.oem->DateTimePageNo.nDT_Color = 1; }, "DPE_DateTimeBlack"},
        {"DPE_PageNumPosition", [](Job &j) { j.oem->DateTimePageNo.bPageNo = 1; j.oem->DateTimePageNo.nPN_PrintNumPos = 5; }, "DPE_PageNumCenter"},
        {"DPE_PageNumColor", [](Job &j) { j.oem->DateTimePageNo.bPageNo = 1; j.oem->DateTimePageNo.nPN_PrintNumColor = 2; }, "DPE_PageNumRed"},
        {"DPE_PageNumber", [](Job &j) { auto &d = j.oem->DateTimePageNo; d.bPageNo = 1; d.bPN_PrintCoverCK = 1; d.nPN_PrintCover = 2; }, "DPE_PageNumPrintBCover"},
        {"CPE_CompositeMethod", [](Job &j) { j.oem->bCopyProtect = 1; j.oem->bTimeDate = 1; }, "CPE_Stamp"},
        {"CP_Pattern", [](Job &j) { j.oem->bCopyProtect = 1; j.oem->bJobNumber = 1; }, "CP_PatternON"},
        {"CP_Pattern", [](Job &) {}, ""},
        {"CP_PatternIndex", [](Job &j) { j.oem->bCopyProtect = 1; j.oem->bStamp = 1; }, "CP_PatternIndex"},
        {"StartNumber", [](Job &j) { j.oem->bCopyProtect = 1; j.oem->bDistributionNumber = 1; j.oem->bDigit = 1; }, "StartNumberRequireDigit"},
        {"StartNumber", [](Job &j) { j.oem->bCopyProtect = 1; j.oem->bDistributionNumber = 1; }, "StartNumber8DigitFix"},
        {"CP_StampText", [](Job &j) { j.oem->bCopyProtect = 1; j.oem->bStamp = 1; }, "CP_StampTextON"},
        {"HFE_SelectDevSetting", [](Job &j) { j.oem->bHeadFooter = 1; }, "HFE_SelectDevSetting"},
        {"HFE_HeadStartNum", [](Job &j) { j.oem->bHeadFooter = 1; }, ""},
        {"HFE_FootDistNum", [](Job &j) { j.oem->bHeadFooter = 1; j.oem->bHFE_PrintFooter = 1; j.oem->bHFE_Digit = 1; }, "HFE_FootDistNumNumOnly"},
        {"HFE_FootStartNum", [](Job &j) { j.oem->bHeadFooter = 1; j.oem->bHFE_PrintFooter = 1; }, "HFE_FootStartNum"},
        {"HFE_PagetoPrint", [](Job &j) { j.oem->bHeadFooter = 1; j.oem->nHFE_PagetoPrint = 1; }, "HFE_PagetoPrintFirstPage"},
        {"HFE_TextColor", [](Job &j) { j.oem->bHeadFooter = 1; j.oem->nHFE_TextColor = 4; }, "HFE_TextColorBlue"},
        {"UnknownGroup", [](Job &) {}, ""},
    };
    for (const Golden &r : rows) {
        // Many rows share a group, so the expected text is added to tell them apart when one
        // fails.
        SCOPED_TRACE(std::string(r.group) + " -> " + r.want);
        // A new Composer per row starts from zeroed settings again, so no row can lean on what an
        // earlier one has set.
        Composer c;
        // The table is attached for colour mode 0 before the row's own change runs, because some
        // rows take it away again by setting the pointer to null. That is why nColorMatch 0 gives
        // ModeImgProf, while mode 5 without the table gives nothing for Img_RGBProf.
        c.job.ctx.pColorModes[0] = c.modes;
        r.set(c.job);
        EXPECT_EQ(c.Run(r.group), r.want);
    }
}

// The collate rule has a side result besides its line: it leaves the number of copies in the
// context. The second run uses the same context and still has four copies set, so the 0 shows that
// the field is written anew when collating is off and does not keep the old 4.
TEST(JobStart, CollateRecordsTheDeviceCopyCount)
{
    Composer c;
    c.job.oem->bCollate = 1;
    c.job.oem->nCopies = 4;
    c.Run("Collate");
    EXPECT_EQ(c.job.ctx.nCollatedCopies, 4);
    c.job.oem->bCollate = 0;
    c.Run("Collate");
    EXPECT_EQ(c.job.ctx.nCollatedCopies, 0);
}

TEST(JobStart, FileOrderDecides)
{
    // The file puts NonUI2 in front of NonUI1 and holds only some of their variants. The golden
    // rows show that NonUI2 also picks DrvVersion and NonUI1 also Comment and others; variants
    // that the file lacks are passed over without a trace, and so is the group Unlisted.
    Composer c({"NonUI2: OsType64bit EnterLang", "NonUI1: StartJob", "Unlisted: X", "JobName: JobNameAuto"});
    // The empty group name is only a way to run the job start; the check reads the complete output
    // instead.
    c.Run("");
    EXPECT_EQ(c.job.All(), "NonUI2.OsType64bit;NonUI2.EnterLang;NonUI1.StartJob;JobName.JobNameAuto;");
}

TEST(JobStart, StampGenerationsFollowVTPJLVer)
{
    // All settings stay zero, so a group that is active for the version answers with its OFF or
    // None variant, and one that is not answers with nothing. DPE_DateTime, HeaderFooter,
    // PageStamp and DPE_PageNumber need version 2, CP_DateTime is written for version 1 only, and
    // DateStamp and Numbering for both.
    struct Row {
        LONG ver;
        const char *group;
        const char *want;
    } rows[] = {
        {1, "DPE_DateTime", ""},
        {2, "DPE_DateTime", "DPE_DateTimeOFF"},
        {1, "HeaderFooter", ""},
        {2, "HeaderFooter", "HeaderFooterOFF"},
        // the date stamp and numbering of the header/footer dialog print in
        // both generations, as its page stamp does
        {1, "DateStamp", "DateStampNone"},
        {2, "DateStamp", "DateStampNone"},
        {1, "Numbering", "NumberingNone"},
        {2, "Numbering", "NumberingNone"},
        {1, "CP_DateTime", "CP_DateTimeOFF"},
        {2, "CP_DateTime", ""},
        {1, "PageStamp", ""},
        {2, "PageStamp", "PageStampNone"},
        {1, "DPE_PageNumber", ""},
        {2, "DPE_PageNumber", "DPE_PageNumberOFF"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.group) + " VTPJLVer " + std::to_string(r.ver));
        Composer c;
        // The version has to be set before Run, since the groups are chosen while the job start is
        // written.
        c.job.fs->caps.nVTPJLVer = r.ver;
        EXPECT_EQ(c.Run(r.group), r.want);
    }
    // with the header and footer on, the date stamp and the numbering pick
    // their modes in either generation
    for (LONG ver : {1, 2}) {
        SCOPED_TRACE(ver);
        Composer c;
        c.job.fs->caps.nVTPJLVer = ver;
        // This capability is set together with bHeadFooter, so that the two groups leave their
        // None variants and follow the modes below.
        c.job.fs->caps.bHeaderFooterNumber_HF = 1;
        c.job.oem->bHeadFooter = 1;
        c.job.oem->bDateStamp = 1;
        // The two modes are counted differently: 2 for the date stamp and 1 for the numbering both
        // lead to the variant ending in FrntCvr.
        c.job.oem->nDateStampMode = 2;
        c.job.oem->bNumbering = 1;
        c.job.oem->nNumberingMode = 1;
        // Both groups are read from the same Composer; Run clears the output in between, and the
        // settings stay as they are.
        EXPECT_EQ(c.Run("DateStamp"), "DateStampFrntCvr");
        EXPECT_EQ(c.Run("Numbering"), "NumberingFrntCvr");
    }
}

TEST(JobStart, AuthenticationKindsAndOptions)
{
    // The three variants that a user of kind 1 gets for device, server and other authentication.
    // The rows add what follows them: a server type for the first two, and ServerSetting for the
    // server alone.
    const char *kRegistered = "RecipientUser RecipientUserName RecipientPassword";
    // A row joins the kind of authentication, the kind of user, the output method and the interim
    // capability. Disabled authentication writes its OFF variant for output method 0 but nothing
    // for methods 3 and 10. Middle authentication counts as disabled until the interim capability
    // is there. A user kind of 0 or 2 gives PublicUser with server type None, even under server
    // authentication.
    struct Row {
        LONG kind;
        LONG userKind;
        LONG outputMethod;
        bool interim;
        std::string want;
    } rows[] = {
        {JOBAUTH_DISABLED, 1, 0, false, "UserAuthenticationOFF"},
        {JOBAUTH_DISABLED, 1, 3, false, ""},
        {JOBAUTH_DISABLED, 1, 10, false, ""},
        {JOBAUTH_MIDDLE, 1, 0, false, "UserAuthenticationOFF"},
        {JOBAUTH_DEVICE, 1, 0, false, std::string(kRegistered) + " UserAuthSVType_None"},
        {JOBAUTH_SERVER, 1, 0, false, std::string(kRegistered) + " UserAuthSVType_Numb ServerSetting"},
        {JOBAUTH_OTHER, 1, 0, false, kRegistered},
        {JOBAUTH_DEVICE, 0, 0, false, "PublicUser UserAuthSVType_None"},
        {JOBAUTH_SERVER, 2, 0, false, "PublicUser UserAuthSVType_None"},
        {JOBAUTH_MIDDLE, 0, 0, true, "PublicUser UserAuthSVType_None"},
        {JOBAUTH_MIDDLE, 1, 0, true,
         "RecipientUser Interim_SelectType_Flex Interim_ControlCount "
         "Interim_ControlID Interim_ControlType Interim_String "
         "Interim_ControlID Interim_ControlType Interim_Year Interim_Month Interim_Day "
         "Interim_ControlID Interim_ControlType Interim_Year Interim_Month Interim_Day Interim_Hour Interim_Minute "
         "Interim_TimeZoneHour Interim_TimeZoneMinute "
         "Interim_ControlID Interim_ControlType Interim_Select "
         "Interim_ControlID Interim_ControlType "
         "Interim_ScreenID"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.want);
        Composer c;
        c.job.ctx.nAuthKind = r.kind;
        c.job.ctx.nAuthUserKind = r.userKind;
        c.job.oem->nOutputMethod = (BYTE)r.outputMethod;
        c.job.fs->caps.bInterimAuthenticSetting = r.interim;
        // The items are filled for all rows, but only the middle authentication with the interim
        // capability and user kind 1 prints them, so the other rows also show that they are left
        // alone.
        MSAUTHINPUT &in = c.job.oem->MSAuthInput;
        in.nItemCount = 12;  // more than the ten items there are: ten are read
        // Kinds by item: 9 prints a string, 4 a date, 6 a selection and 0 just its id and type,
        // while 5 prints nothing. Kind 5 stands five times among the ten items, so five items are
        // written and five are counted as skipped.
        const BYTE kinds[] = {9, 5, 4, 4, 6, 0, 5, 5, 5, 5};
        // The form matters for the two items of kind 4: form 2 prints year, month and day, and
        // form 4 adds hour, minute and the two time zone parts.
        const BYTE forms[] = {0, 0, 2, 4, 0, 0, 0, 0, 0, 0};
        for (int i = 0; i < 10; i++) {
            in.Item[i].nKind = kinds[i];
            in.Item[i].Value.DateTime.nSubKind = forms[i];
        }
        EXPECT_EQ(c.Run("UserAuthentication"), r.want);
        // The count of skipped items is checked only for the row that walks through the items.
        if (r.kind == JOBAUTH_MIDDLE && r.interim && r.userKind == 1) {
            EXPECT_EQ(c.job.ctx.nMsSkipped, 5);
        }
    }
}

TEST(JobStart, PerPageHooks)
{
    // The entries are all zero, since only their number is tested: three entries must give three
    // lines.
    static const JOBPERPAGE entries[3] = {};
    // Embeded_1 needs both the list and bUsePerPageSet; if either is missing it writes nothing.
    // Embeded_3 stays silent even with both, although its variant PerPageSet is in the file.
    struct Row {
        bool list;
        bool use;
        const char *group;
        int lines;
    } rows[] = {
        {true, true, "Embeded_1", 3},
        {true, false, "Embeded_1", 0},
        {false, true, "Embeded_1", 0},
        {true, true, "Embeded_3", 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.group) + (r.list ? " list" : "") + (r.use ? " used" : ""));
        Composer c;
        if (r.list) {
            c.job.ctx.pPerPage = entries;
            c.job.ctx.nPerPage = 3;
        }
        c.job.oem->CoverMFP.bUsePerPageSet = r.use;
        std::string got = c.Run(r.group);
        // Of parts the variants by one blank, so three variants hold two blanks and the count is
        // blanks plus one. An empty answer is taken apart first, as it would otherwise count as
        // one.
        int n = got.empty() ? 0 : 1 + (int)std::count(got.begin(), got.end(), ' ');
        EXPECT_EQ(n, r.lines);
        // The index of the current page must be back at -1 when the job start is done, in the rows
        // that print lines as well as in those that print none.
        EXPECT_EQ(c.job.ctx.nPerPageIndex, -1);
    }
}

TEST(JobStart, TheSampleFileWritesWellFormedHeadersAndTrailer)
{
    // Loads the key material and the stored-password cipher for the whole test. It must exist
    // before StoreSecret enciphers a password and must last until the commands are written; its
    // destructor takes both settings back.
    CipherScope cipher;
    ASSERT_TRUE(cipher.ok);
    CmdFile f(CompileCommands(ReadText(PD_DATA_DIR "/pdcmdset.zpds")));
    // The jobs cover a zeroed record, one with secure print and many finishing options, and one
    // with middle authentication and a custom sheet. They are functions, so that each is applied
    // to a fresh Job in the loop below.
    const std::function<void(Job &)> jobs[] = {
        [](Job &) {},
        [](Job &j) {  // secure print on an AES device, authentication, finishing
            j.fs->byMachineEncryption = 1;
            j.oem->nOutputMethod = 3;
            SetText(j.oem->szSecurePrintId, 17, "1234");
            // The password goes in enciphered with its length beside it, as the settings hold it,
            // so writing the job has to decipher it first.
            StoreSecret(j.oem->bySecurePrintPass, &j.oem->nSecurePrintPassLen, "s3cret");
            j.ctx.nAuthKind = JOBAUTH_SERVER;
            j.ctx.nAuthUserKind = 1;
            SetWide(j.oem->szUserName, 81, u"Ada \"L\"");
            j.oem->bStaple = 1;
            j.oem->nStapleMode = 3;
            j.oem->bPunch = 1;
            j.oem->nPunchNum = 10;
            j.oem->bCollate = 1;
            j.oem->bCopyProtect = 1;
            j.oem->bStamp = 1;
            j.oem->bTimeDate = 1;
            j.oem->bHeadFooter = 1;
            j.oem->bHFE_PrintHeader = 1;
            j.oem->bChapterMode = 1;
            SetText(j.oem->szChapterPage, 161, "2,5-6");
            j.oem->bImgShift = 1;
            j.oem->bPerfectBinding = 1;
        },
        [](Job &j) {  // a block-cipher device, middle-server answers, custom paper
            j.fs->byMachineEncryption = 2;
            j.fs->caps.bInterimAuthenticSetting = 1;
            j.ctx.nAuthKind = JOBAUTH_MIDDLE;
            j.ctx.nAuthUserKind = 1;
            // Two items of kinds 3 and 1, which the table of authentication kinds above does not
            // use.
            j.oem->MSAuthInput.nItemCount = 2;
            j.oem->MSAuthInput.Item[0].nKind = 3;
            j.oem->MSAuthInput.Item[1].nKind = 1;
            // Paper 512 takes the custom-size path, so the sheet's width and height have to be
            // given in the context.
            j.ctx.nOutPaperId = 512;
            j.ctx.cxOutSheet = 2100;
            j.ctx.cyOutSheet = 2970;
            j.oem->nColorMatch = 8;
            j.oem->nOutputMethod = 7;
            SetText(j.oem->szBoxNum, 17, "12");
        },
    };
    for (size_t k = 0; k < sizeof jobs / sizeof jobs[0]; k++) {
        SCOPED_TRACE("job " + std::to_string(k));
        Job j(&f.set);
        // The name tries to break out of its line: it holds quotes, a line end and a text that
        // looks like a command. In the output the quotes must have become apostrophes, and the
        // carriage return and the line feed one blank each, so that everything stays inside the
        // JOBNAME value.
        j.SetDocName(u"Report \"Q3\"\r\n@PJL SET COPIES=99");
        j.oem->nCopies = 2;
        jobs[k](j);
        WriteJobStartCommands(&j.ctx);
        WriteJobEndCommands(&j.ctx);
        std::string all = j.All();
        // Nine bytes that must open the job and also be its very last bytes.
        const std::string uel = "\x1B%-12345X";
        ASSERT_EQ(all.compare(0, uel.size(), uel), 0);
        // With less than two sequences the first and the last could be the same bytes, and the
        // length computed for body would wrap below zero.
        ASSERT_GE(all.size(), 2 * uel.size());
        EXPECT_EQ(all.compare(all.size() - uel.size(), uel.size(), uel), 0);
        std::string body = all.substr(uel.size(), all.size() - 2 * uel.size());
        EXPECT_NE(body.find("@PJL SET JOBNAME=\"Report 'Q3'  @PJL SET COPIES=99\"\r\n"), std::string::npos);
        // Inside the JOBNAME line the text is followed by a closing quote, so this search would
        // hit only if the name had made a command of its own. The job asks for 2 copies, so a real
        // copies line cannot match either.
        EXPECT_EQ(body.find("@PJL SET COPIES=99\r\n"), std::string::npos);
        EXPECT_NE(body.find("@PJL ENTER LANGUAGE=PCLXL\r\n"), std::string::npos);
        // every line is one PJL command; a block cipher's bytes stand only
        // behind a password keyword
        size_t at = 0;
        while (at < body.size()) {
            size_t end = body.find("\r\n", at);
            // The test has to stop here when a line end is missing: npos plus 2 wraps to 1, and
            // the loop would start over near the beginning.
            ASSERT_NE(end, std::string::npos) << body.substr(at);
            std::string line = body.substr(at, end - at);
            // The position moves on before the checks, because the password case leaves the round
            // early and would otherwise read the same line again.
            at = end + 2;
            // Enciphered bytes may have any value, so they cannot be held to the printable range.
            // Only the job with byMachineEncryption 2 is let off; passwords of the other two jobs
            // must pass the checks like any other line.
            if (line.find("PASSWORD=") != std::string::npos && j.fs->byMachineEncryption == 2)
                continue;
            // The first and last sequences were cut off with body, but the trailer opens with one
            // of its own in front of its first command.
            if (line.compare(0, uel.size(), uel) == 0)
                line = line.substr(uel.size());  // the trailer's

            EXPECT_EQ(line.compare(0, 5, "@PJL "), 0) << line;
            // The characters are taken as unsigned, so bytes from 0x80 up pass as 128 to 255 and
            // do not turn negative; control characters and 0x7F fail.
            for (unsigned char c : line)
                EXPECT_TRUE(c >= 0x20 && c != 0x7F) << line;
        }
    }
}

// The sample's colour-mode table of a mode ("Color_Auto", ...) as the
// description holds it: each "Group:Variant" of its line.
std::vector<COLORCMDROW> SampleColorModes(const std::string &mode)
{
    // Reads the table from the description's source text, so the test follows the sample when its
    // rows change. A mode that is not found gives a table with nothing but the end row.
    std::istringstream in(ReadText(PD_DATA_DIR "/pddevdep/colour.zpds"));
    std::vector<COLORCMDROW> rows;
    std::string line;
    while (std::getline(in, line)) {
        // The comparison takes in the blank, the equals sign and the blank behind the mode, so a
        // mode whose name merely begins like this one is not taken.
        if (line.compare(0, mode.size() + 3, mode + " = ") != 0)
            continue;
        std::istringstream pairs(line.substr(mode.size() + 3));
        std::string pair;
        while (pairs >> pair) {
            // The row is zeroed first and strncpy gets one byte less than the field, so a name
            // that is too long is cut and still ends with a zero.
            COLORCMDROW r = {};
            size_t colon = pair.find(':');
            strncpy(r.szName, pair.substr(0, colon).c_str(), sizeof r.szName - 1);
            strncpy(r.szValue, pair.substr(colon + 1).c_str(), sizeof r.szValue - 1);
            rows.push_back(r);
        }
    }
    // The context gets a bare pointer without a count, so the table needs an empty row as its end.
    rows.push_back(COLORCMDROW{});
    return rows;
}

// Each setting of the sample command file is one PJL variable that one
// group writes: the device takes a variable's last word, so a second group
// writing it would override the person's choice.  Over the colour settings
// that write the most groups (all objects, the text object's screen of the
// colour adjustment, the custom mode's graphics), in each colour mode of the
// sample's table: no variable twice, and the words are the person's.
TEST(JobStart, TheSampleFileWritesEachVariableOnce)
{
    CmdFile f(CompileCommands(ReadText(PD_DATA_DIR "/pdcmdset.zpds")));
    // The context keeps pointers into these vectors, so they are made once here and outlive all
    // the jobs of the loops.
    const std::vector<COLORCMDROW> modes[3] = {SampleColorModes("Color_Auto"), SampleColorModes("Color_Photo"),
                                               SampleColorModes("Color_Presen")};
    // The end row is always there, so a size above 1 shows that the mode's line was found and had
    // at least one pair.
    ASSERT_GT(modes[0].size(), 1u);
    // A colour setting, and the line that must come out as the person's choice. The function
    // changes the settings record alone, as the tables and the rest of the job are the same for
    // all cases.
    struct Case {
        const char *what;
        std::function<void(OEMDEV &)> set;
        const char *word;  // a line the job must hold ("" none)
    };
    const Case cases[] = {
        {"all objects, screen Resolution", [](OEMDEV &o) { o.ColorAdjustMFP.OthersAll.nScreen = 2; },
         "@PJL SET SCREEN=RESOLUTION"},
        {"per object, text screen Auto", [](OEMDEV &o) { o.ColorAdjustMFP.nMatchSettings = 1; },
         "@PJL SET TEXTSCREEN=AUTO"},
        {"per object, text screen Gradation",
         [](OEMDEV &o) { o.ColorAdjustMFP.nMatchSettings = 1; o.ColorAdjustMFP.EachText.Others.nScreen = 1; },
         "@PJL SET TEXTSCREEN=GRADATION"},
        {"per object, text screen Resolution",
         [](OEMDEV &o) { o.ColorAdjustMFP.nMatchSettings = 1; o.ColorAdjustMFP.EachText.Others.nScreen = 2; },
         "@PJL SET TEXTSCREEN=RESOLUTION"},
        {"per object, text screen High Resolution",
         [](OEMDEV &o) { o.ColorAdjustMFP.nMatchSettings = 1; o.ColorAdjustMFP.EachText.Others.nScreen = 3; },
         "@PJL SET TEXTSCREEN=HIGHRESOLUTION"},
        {"custom, graphics matched as images, photographic",
         [](OEMDEV &o) { o.nColorMatch = 8; o.nColorGraphics = 1; o.ColorGraphics.nColorChg = 1; },
         "@PJL SET GRAPHICSMATCH=PHOTOGRAPHIC"},
        {"custom, graphics matched as text, vivid", [](OEMDEV &o) { o.nColorMatch = 8; },
         "@PJL SET GRAPHICSMATCH=VIVID"},
        {"custom and per object, text screen Resolution",
         [](OEMDEV &o) {
             // The custom mode and the per-object adjustment both deal with the text screen. This
             // case has them on together, which is where a second group could write TEXTSCREEN
             // again.
             o.nColorMatch = 8;
             o.ColorAdjustMFP.nMatchSettings = 1;
             o.ColorAdjustMFP.EachText.Others.nScreen = 2;
         },
         "@PJL SET TEXTSCREEN=RESOLUTION"},
    };
    for (const Case &c : cases) {
        for (BYTE mode : {0, 2, 3}) {  // a custom row sets its own mode
            SCOPED_TRACE(std::string(c.what) + ", colour mode " + std::to_string(mode));
            Job j(&f.set);
            // Set before the case's own change, so that the cases with nColorMatch 8 replace it;
            // those run three times with the same settings.
            j.oem->nColorMatch = mode;
            c.set(*j.oem);
            // All three tables are attached whatever the mode is, so the code under test has to
            // choose the right one itself.
            for (int m = 0; m < 3; m++)
                j.ctx.pColorModes[m] = modes[m].data();
            WriteJobStartCommands(&j.ctx);
            // Keeps all lines per variable, not just the last, so that a failure can show which
            // lines compete.
            std::map<std::string, std::vector<std::string>> set;
            std::istringstream lines(j.All());
            std::string line;
            while (std::getline(lines, line)) {
                // getline splits at the line feed and leaves the carriage return, which has to go
                // before the line is compared with the expected word.
                line = line.substr(0, line.find('\r'));
                size_t eq = line.find('=');
                // The variable is the text between the nine characters of "@PJL SET " and the
                // equals sign: "@PJL SET SCREEN=RESOLUTION" has the sign at 15, so six characters
                // from 9 give SCREEN. Lines of other commands are ignored.
                if (line.compare(0, 9, "@PJL SET ") == 0 && eq != std::string::npos)
                    set[line.substr(9, eq - 9)].push_back(line);
            }
            // A repeat fails even when both lines carry the same value, since it still means that
            // two groups own one variable.
            for (const auto &[name, lines] : set)
                EXPECT_EQ(lines.size(), 1u) << name << " is set by " << ::testing::PrintToString(lines);
            if (*c.word) {
                // Cuts the variable out of the expected line in the same way as above, so the two
                // names can be compared as map keys.
                const std::string name = std::string(c.word).substr(9, std::string(c.word).find('=') - 9);
                EXPECT_EQ(set[name].back(), c.word);
            }
        }
    }
}

} // namespace
