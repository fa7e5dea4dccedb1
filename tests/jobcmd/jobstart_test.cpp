// The job-start commands over an authored command file whose templates
// print their own group and variant names: which variants each group's
// rule picks, in the order of the file.
#include "jobcmdtest.h"

#include <algorithm>
#include <functional>
#include <sstream>
#include <string.h>

namespace {

using namespace jobtest;

// Every group the composer knows with every variant its rule can pick.
const char *const kGroups[] = {
    "NonUI1: StartJob Comment UserName VTCOE DriverJobId StringCodeSet DateStamp",
    "JobName: JobNameAuto",
    "VtDriver: VtDriver",
    "JobRetention: NormalPrint StoreJob PrintHold SecurePrint ProofPrint SaveBox SaveBoxAndPrint",
    "OutputMethod: NormalPrint SecurePrint SecurePrintId SecPassword SaveBox SaveBoxAndPrint WaitMode ProofAndPrint TouchAndPrint",
    "BoxHold: BoxNum BoxFileName",
    "HostName: HostName",
    "EmailNotify: EmailNotifyON EmailNotifyOFF",
    "AccessNumber: AccessNumber",
    "Collate: CollateON CollateOFF",
    "UserAuthentication: UserAuthenticationOFF RecipientUser RecipientUserName RecipientPassword UserAuthSVType_None "
    "UserAuthSVType_Numb ServerSetting Interim_SelectType_Flex Interim_ControlCount Interim_ControlID Interim_ControlType "
    "Interim_String Interim_Numeric Interim_Toggle Interim_Select Interim_Year Interim_Month Interim_Day Interim_Hour "
    "Interim_Minute Interim_TimeZoneHour Interim_TimeZoneMinute Interim_ScreenID PublicUser",
    "AccountTrack: DepartmentName DepartmentPassword",
    "NonUI2: OsType64bit DrvVersion DrvLanguageCzech DrvLanguageGerman DrvLanguageUSA DrvLanguageSpanish "
    "DrvLanguageFrench DrvLanguageItalian DrvLanguageJapanese DrvLanguageKorean DrvLanguageDutch DrvLanguagePortuguese "
    "DrvLanguageRussian DrvLanguageChinese_tw DrvLanguageChinese EnterLang",
    "SelectColor: FullColor GrayScale",
    "SelectColorMFP: FullColor 2Color GrayScale",
    "TwoColors: BlackRed BlackGreen BlackBlue BlackCyan BlackMagenta BlackYellow",
    "Resolution: 600dpi_1bit 600dpi_4bit",
    "TonerSave: TonerSaveON DraftPrintON TonerSaveOFF",
    "ColorSetting: Color_Auto Color_Doc Color_Photo Color_Presen Color_DTP Color_Web Color_CAD Color_ICM Color_Custom Color_Disable",
    "ColAdj_Brightness: ColAdj_Brightness ColAdj_BrightnessText ColAdj_BrightnessPhoto",
    "ColAdj_Cyan: ColAdj_Cyan ColAdj_CyanText ColAdj_CyanPhoto",
    "ColAdj_ColorMatchType: CM_TypeAuto CM_TypeVivid CM_TypePhoto CM_TypeColor CM_TypeAuto1 CM_TypeVivid1 CM_TypePhoto2 CM_TypeColor2",
    "ColAdj_Smoothing: OT_SmoothAuto OT_SmoothDark OT_SmoothLight2 OT_Smooth_OFF2",
    "HPProfile: HPProfile_sRGB HPProfile_None",
    "Img_RGBProf: Img_sRGB Img_DeviceRGB ModeImgProf",
    "Img_Edge: Img_EdgeON Img_EdgeOFF ModeImgEdge",
    "Text_Edge: Text_EdgeON Text_EdgeOFF",
    "LowDensity: LowDensityLevel1 LowDensityLevel5 LowDensityLevel6 LowDensityLevel7",
    "Smoothing: SmoothingType1 SmoothingType3 SmoothingOFF",
    "TrayChain: TrayChainYES TrayChainNO",
    "Orientation: Portrait Landscape",
    "OutPaperSize: OutPaperSize OutPaperCustomXYI OutPaperCustomI OutPaperCustomM",
    "InTray: InTray",
    "MediaType_cb: Plain Thick",
    "Nup: 2up 4up 6up 9up 16up",
    "BindingEdge: LeftBinding RightBinding TopBinding",
    "Duplex: DuplexON DuplexOFF",
    "Layout: LayoutNormal2in1 LayoutRpt2in1 LayoutBooklet4in1 LayoutAdhesive LayoutNormal",
    "Staple: OneStapleLeftTop TwoStaplesLeft StapleOFF",
    "Finish: FinishLeft1Point FinishAny2Point CenterStaple FinishNone",
    "HolePunch: TwoHoles ThreeHoles FourHoles HolePunchOFF",
    "OutputOrder: FaceDownOneN FaceDownNOne FaceUpNOne FaceUpOneN",
    "Folding: HalfFoldIn Z_Fold2 MHalfFold FoldCntrFoldIn FoldingOFF",
    "FrontCover: FrontCoverOFF Blank_Fcover_PJL Print_Fcover_PJL",
    "PIFrontCover: PIFTray1 PIFTray2 PIFrontCoverOFF",
    "Chapter: ChapterON ChapterOFF",
    "ImageShift: ImageShiftOFF ImgShiftMFP_Printer ImgShiftMFP_Driver",
    "DateStamp: DateStampNone DateStampFrntCvr DateStampAllPages",
    "Numbering: NumberingNone WatermarkNumber NumberingFrntCvr NumberingAllPages",
    "PageStamp: PageStampNone PageStampAllPages",
    "DPE_DateTime: DPE_DateTimeON DPE_DateTimeOFF",
    "DPE_DateTimePosition: DPE_DateTimeTopLeft DPE_DateTimeBottomRight",
    "DPE_PageNumber: DPE_PageNumPrintNotCover DPE_PageNumberOFF",
    "CopyProtect: CopyProtectON CopyProtectOFF",
    "CP_DateTime: CP_DateTimeON CP_DateTimeOFF",
    "CPE_CP_Pattern: CPE_CP_Pattern1 CPE_CP_Pattern8",
    "HeaderFooter: HeaderFooterON HeaderFooterOFF",
    "HFE_HeadDistNum: HFE_HeadDistNumNumOnly HFE_HeadDistNumFixed HFE_HeadDistNumOFF",
    "Embeded_1: PerPageSet",
    "Embeded_3: PerPageSet",
    "UnknownGroup: Anything",
};

// Source of a command file with the groups in the given order; each
// template prints "Group.Variant;".
std::string Source(const std::vector<std::string> &groups)
{
    std::string s = "@file = PDCMDSET\n[PJL_StartCommand]\n";
    for (const std::string &line : groups) {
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

std::vector<std::string> AllGroups() { return std::vector<std::string>(std::begin(kGroups), std::end(kGroups)); }

struct Composer {
    CmdFile file;
    Job job;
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
        std::string all = job.All(), got;
        const std::string head = group + ".";
        for (size_t p = 0; (p = all.find(head, p)) != std::string::npos;) {
            if (p == 0 || all[p - 1] == ';') {
                size_t e = all.find(';', p);
                got += (got.empty() ? "" : " ") + all.substr(p + head.size(), e - p - head.size());
                p = e;
            } else {
                p++;
            }
        }
        return got;
    }
    std::string Run(const std::string &group)
    {
        job.out.clear();
        WriteJobStartCommands(&job.ctx);
        return Of(group);
    }
};

struct Golden {
    const char *group;
    std::function<void(Job &)> set;
    const char *want;
};

TEST(JobStart, GoldenRowsPerGroupAndValue)
{
    const Golden rows[] = {
        {"NonUI1", [](Job &) {}, "StartJob Comment UserName VTCOE DriverJobId StringCodeSet DateStamp"},
        {"JobName", [](Job &) {}, "JobNameAuto"},
        {"VtDriver", [](Job &) {}, "VtDriver"},
        {"VtDriver", [](Job &j) { j.fs->caps.nVTPJLVer = 1; }, ""},
        {"JobRetention", [](Job &j) { j.oem->nOutputMethod = 0; }, "NormalPrint"},
        {"JobRetention", [](Job &j) { j.oem->nOutputMethod = 6; }, "SaveBoxAndPrint"},
        {"JobRetention", [](Job &j) { j.oem->nOutputMethod = 7; }, ""},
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
        {"SelectColor", [](Job &j) { j.oem->nColorMode = 2; }, "FullColor"},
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
        {"LowDensity", [](Job &j) { j.oem->nMonoDensity = 1; }, "LowDensityLevel7"},
        {"LowDensity", [](Job &j) { j.oem->nMonoDensity = 4; }, "LowDensityLevel6"},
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
        {"UnknownGroup", [](Job &) {}, ""},
    };
    for (const Golden &r : rows) {
        SCOPED_TRACE(std::string(r.group) + " -> " + r.want);
        Composer c;
        c.job.ctx.pColorModes[0] = c.modes;
        r.set(c.job);
        EXPECT_EQ(c.Run(r.group), r.want);
    }
}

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
    Composer c({"NonUI2: OsType64bit EnterLang", "NonUI1: StartJob", "Unlisted: X", "JobName: JobNameAuto"});
    c.Run("");
    EXPECT_EQ(c.job.All(), "NonUI2.OsType64bit;NonUI2.EnterLang;NonUI1.StartJob;JobName.JobNameAuto;");
}

TEST(JobStart, StampGenerationsFollowVTPJLVer)
{
    struct Row {
        LONG ver;
        const char *group;
        const char *want;
    } rows[] = {
        {1, "DPE_DateTime", ""},
        {2, "DPE_DateTime", "DPE_DateTimeOFF"},
        {1, "HeaderFooter", ""},
        {2, "HeaderFooter", "HeaderFooterOFF"},
        {1, "DateStamp", "DateStampNone"},
        {2, "DateStamp", ""},
        {1, "Numbering", "NumberingNone"},
        {2, "Numbering", ""},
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
        c.job.fs->caps.nVTPJLVer = r.ver;
        EXPECT_EQ(c.Run(r.group), r.want);
    }
    // with the header and footer on, the version-1 date stamp picks its mode
    Composer c;
    c.job.fs->caps.nVTPJLVer = 1;
    c.job.fs->caps.bHeaderFooterNumber_HF = 1;
    c.job.oem->bHeadFooter = 1;
    c.job.oem->bDateStamp = 1;
    c.job.oem->nDateStampMode = 2;
    EXPECT_EQ(c.Run("DateStamp"), "DateStampFrntCvr");
}

TEST(JobStart, AuthenticationKindsAndOptions)
{
    const char *kRegistered = "RecipientUser RecipientUserName RecipientPassword";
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
        MSAUTHINPUT &in = c.job.oem->MSAuthInput;
        in.nItemCount = 12;  // more than the ten items there are: ten are read
        const BYTE kinds[] = {9, 5, 4, 4, 6, 0, 5, 5, 5, 5};
        const BYTE forms[] = {0, 0, 2, 4, 0, 0, 0, 0, 0, 0};
        for (int i = 0; i < 10; i++) {
            in.Item[i].nKind = kinds[i];
            in.Item[i].Value.DateTime.nSubKind = forms[i];
        }
        EXPECT_EQ(c.Run("UserAuthentication"), r.want);
        if (r.kind == JOBAUTH_MIDDLE && r.interim && r.userKind == 1) {
            EXPECT_EQ(c.job.ctx.nMsSkipped, 5);
        }
    }
}

TEST(JobStart, PerPageHooks)
{
    static const JOBPERPAGE entries[3] = {};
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
        int n = got.empty() ? 0 : 1 + (int)std::count(got.begin(), got.end(), ' ');
        EXPECT_EQ(n, r.lines);
        EXPECT_EQ(c.job.ctx.nPerPageIndex, -1);
    }
}

TEST(JobStart, TheSampleFileWritesAWellFormedHeaderAndTrailer)
{
    CmdFile f(CompileCommands(ReadText(PD_DATA_DIR "/pdcmdset.zpds")));
    Job j(&f.set);
    j.SetDocName(u"Report");
    j.oem->nCopies = 2;
    j.oem->nOrientation = 1;
    WriteJobStartCommands(&j.ctx);
    WriteJobEndCommands(&j.ctx);
    ASSERT_GE(j.out.size(), 3u);
    EXPECT_EQ(j.out.front().compare(0, 9, "\x1B%-12345X"), 0);
    EXPECT_NE(j.All().find("@PJL SET JOBNAME=\"Report\"\r\n"), std::string::npos);
    EXPECT_NE(j.All().find("@PJL ENTER LANGUAGE"), std::string::npos);
    EXPECT_EQ(j.out.back(), "\x1B%-12345X@PJL EOJ\r\n\x1B%-12345X");
    for (size_t i = 1; i + 1 < j.out.size(); i++) {
        SCOPED_TRACE(j.out[i]);
        const std::string &l = j.out[i];
        EXPECT_EQ(l.compare(0, 5, "@PJL "), 0);
        EXPECT_EQ(l.compare(l.size() - 2, 2, "\r\n"), 0);
    }
}

} // namespace
