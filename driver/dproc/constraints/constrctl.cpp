// The control table: building, binding, bound values.
#include "pdbase.h"
#include "constraints/constrctl.h"
#include "constraints/constreval.h"
#include "devmode/sheetrules.h"
#include "pdtext.h"
#include "pdmodule.h"
#include <string.h>
#include <initializer_list>
#include <new>
#include <string>
#include <unordered_map>
#include <type_traits>
#include "res/pdresid.h"

namespace {

// ---- the keyword table ---------------------------------------------------------

// The value type of a field: by its width and sign; a 32-bit field keeps the
// 32-bit code its listing gives.
template <class T> constexpr LONG FieldType(LONG listed)
{
    // The listed code counts only for a four-byte field; narrower fields take their code from
    // width and sign alone. A signed one-byte field listed as 9 becomes CTRLV_CHAR, and a LONG
    // listed as 5 becomes CTRLV_LONG, because 5 is not among the 32-bit codes. Any other width
    // gives 0. The six codes tested here are the ones ReadBoundValue and WriteBoundValue move as
    // 32-bit values, so the three lists must change together.
    return sizeof(T) == 1   ? (std::is_signed<T>::value ? (LONG)CTRLV_CHAR : (LONG)CTRLV_BYTE)
           : sizeof(T) == 2 ? (std::is_signed<T>::value ? (LONG)CTRLV_SHORT : (LONG)CTRLV_WORD)
           : sizeof(T) == 4 ? ((listed == 1 || listed == 2 || listed == 3 || listed == 7 || listed == 8 || listed == 10)
                                   ? listed
                                   : (LONG)CTRLV_LONG)
                            : 0;
}

// The bare type of an OEMDEV field. The null pointer is never followed, since decltype does not
// evaluate its operand. An array element such as szTreeDomainName[0] yields a reference type,
// which has to be stripped before sizeof and is_signed describe the field itself.
#define PD_FT(field) std::remove_cv_t<std::remove_reference_t<decltype(((OEMDEV *)0)->field)>>
// One CTRLBINDING row: the keyword, the field's path as text, its offset, width and sign, the
// value type worked out by FieldType, and the listed code as given. The text of the path is what
// SettingDisplayName compares, so renaming a field in OEMDEV also changes the key it is found by.
// The macro stays defined because FindCondBinding builds three more rows with it.
#define B(kw, field, listed)                                                                                    \
    {                                                                                                          \
        kw, #field, (DWORD)offsetof(OEMDEV, field), (BYTE)sizeof(PD_FT(field)),                                \
            (BYTE)std::is_signed<PD_FT(field)>::value, FieldType<PD_FT(field)>(listed), listed                 \
    }

} // namespace

// These bindings hold whatever the model or the other settings are. Several keywords may share a
// field: Staple_op and PerPageStaple both reach nStapleMode, and NME_Type and HF_Type both reach
// nNumberingType. Row order matters in two ways: FindOemBinding takes the last row of a keyword,
// while SettingDisplayName takes the first row of a field and so names nStapleMode by Staple_op.
const CTRLBINDING g_CtrlBindings[] = {
    B("Orientation", nOrientation, 4), B("PaperSize", nPaperSize, 5), B("OutPaperSize", nOutPaperSize, 5),
    B("Zoom", bScaleAuto, 4), B("ZoomValue", nScale, 5), B("InTray", nDefaultSource, 5), B("Copies", nCopies, 6),
    B("Collate", bCollate, 4), B("JobOffset", bJobOffset, 4), B("OutputMethod", nOutputMethod, 4),
    B("PaperOption1", bPaperOption1, 4), B("PaperOption2", bPaperOption2, 4),
    B("UserPaper_Width", sizInUserDefPaperMM.cx, 5), B("UserPaper_Length", sizInUserDefPaperMM.cy, 5),
    B("OutUserPaper_Width", sizOutUserDefPaperMM.cx, 5), B("OutUserPaper_Length", sizOutUserDefPaperMM.cy, 5),
    B("ServerSetting", nServerSetting, 5), B("Nup", bNup, 4), B("Nup_op", nNup, 4), B("Combination", bLayout, 4),
    B("Combination_op", nLayoutMode, 4), B("Rotate180", bRotate180, 4), B("SaveBlankPaper", bStopBlankPaper, 4),
    B("Chapter", bChapterMode, 4), B("DoubleSides", nDuplex, 4), B("AdhesiveBind", bMusenToji, 4),
    B("BindingShift", bBinding, 4), B("ImageShift", bImgShift, 4), B("NupStyle", nPageLayout, 4),
    B("BorderLine", bNupBorder_ui, 4), B("BorderLine_op", bPageBorder, 4),
    B("PosterMarginLine", nPosterMarginLine, 4), B("BookletBinding", nBookletOrder, 4),
    B("BookletBorder", bBookletBorder, 4), B("BindShift_Mode", nBindingMode, 4),
    B("BindShift_Unit", byBindingUnit, 4), B("BindShift_Same", bBindingSame, 4),
    B("ImgShiftMFP_Unit", byImageShiftUnit, 4), B("ImgShiftMFP_Setup", nImgShiftSetting, 4),
    B("ImgShiftMFP_FrontH_op", ImgShiftFronSide.byHShift, 4), B("ImgShiftMFP_FrontV_op", ImgShiftFronSide.byVShift, 4),
    B("ImgShiftMFP_BackH_op", ImgShiftBackSide.byHShift, 4), B("ImgShiftMFP_BackV_op", ImgShiftBackSide.byVShift, 4),
    B("ImgShiftMFP_Auto", bImgShiftBackAuto, 4), B("PrintPosition", nPrintPosition, 4), B("Staple", bStaple, 4),
    B("Staple_op", nStapleMode, 4), B("HolePunch", bPunch, 4), B("HolePunch_op", nPunchNum, 4),
    B("CenterStaple", bCenterStapleFold, 4), B("CenterErase", bCenterErase, 4), B("OutputTray", nOutBin, 5),
    B("OutputOrder", nOutputMode, 4), B("Folding", bFolding, 4), B("Folding_op", nFoldingMode, 4),
    B("Trim", bTrim, 4), B("DivideOutput", bPageLoop, 4), B("DivideFinish", nPageLoopNum, 5),
    B("PileMode", bPileMode, 4), B("Tandem", bTandem, 4), B("PerfectBinding", bPerfectBinding, 4),
    B("TABImageShift", bTabImageShift, 4), B("PaperArrangement", bPaperArrangement, 4),
    B("PBCoverMode", nPBCoverMode, 4), B("PBCoverTray", nPBCoverTray, 4), B("PBCoverDuplex", bPBCoverDuplex, 4),
    B("PBCoverTriming", bPBCoverTriming, 4), B("PerfectBinding_Unit", byPBUnit, 4),
    B("TABImageShift_Unit", byTABImageShiftUnit, 4), B("FrontCover", bFrontCover, 4),
    B("FrontCover_op", nFrontCoverMode, 4), B("FCoverTray", nFrontCoverTray, 5), B("BackCover", bBackCover, 4),
    B("BackCover_op", nBackCoverMode, 4), B("BCoverTray", nBackCoverTray, 5), B("OHP_Interleave", bOHP, 4),
    B("OHP_Interleave_op", nOHPMode, 4), B("OHPIntTray", nOHPTray, 5),
    B("PerPageSetting", CoverMFP.bUsePerPageSet, 4), B("PerPageSetting_op", CoverMFP.nPerPageList, 5),
    B("PerPageListName", CoverMFP.nPerPageList, 5), B("PerPagePunch", nPunchNum, 4),
    B("PerPageStaple", nStapleMode, 4), B("Watermark", bWmk, 4), B("Watermark_op", wWmkListPos, 6),
    B("HeaderFooter", bHeadFooter, 4), B("CopyProtect", bCopyProtect, 4), B("Overlay", bOverlay, 4),
    B("Overlay_op", nFormListPos, 5), B("Ovl_Create", bCreateForm, 4), B("Ovl_Pages", nOverlay, 4),
    B("Ovl_Placement", nFormLaying, 4), B("DateTime", DateTimePageNo.bDateTime, 4),
    B("DPE_DateTime", DateTimePageNo.bDateTime, 4), B("PageNumber", DateTimePageNo.bPageNo, 4),
    B("DPE_PageNumber", DateTimePageNo.bPageNo, 4), B("DPE_DateTimeColor", DateTimePageNo.nDT_Color, 4),
    B("DPE_DateTimePagetoPrint", DateTimePageNo.nDT_PagetoPrint, 5),
    B("DPE_PageNumStartPage", DateTimePageNo.nPN_StartPage, 8),
    B("DPE_PageNumStartNum", DateTimePageNo.nPN_StartNum, 8),
    B("DPE_PageNumColor", DateTimePageNo.nPN_PrintNumColor, 4), B("Numbering", bNumbering, 4),
    B("HF_Numbering", bNumbering, 4), B("WM_Style", WmkInfo.nStyle, 5), B("WM_Color", WmkInfo.crColor, 10),
    B("WM_Size", WmkInfo.wSize, 6), B("WM_Box", WmkInfo.wFrame, 6), B("WM_Pos_X", WmkInfo.ptWmkPos.x, 8),
    B("WM_Pos_Y", WmkInfo.ptWmkPos.y, 8), B("WM_Angle", WmkInfo.nAngle, 5),
    B("WM_Transparent", WmkInfo.bBkGrnd, 4), B("WM_FirstPage", WmkInfo.bFstPg, 4),
    B("WM_Repeat", WmkInfo.bMultiStamp, 4), B("NME_Type", nNumberingType, 4), B("HF_Type", nNumberingType, 4),
    B("NME_PagetoPrint", nNumberingMode, 4), B("HF_PagetoPrint", nNumberingMode, 4),
    B("NME_StartNumber", nNumberingStartNum, 5), B("HF_StartNumber", nNumberingStartNum, 5),
    B("NME_Color", nNumberingColor, 4), B("HF_Color", nNumberingColor, 4), B("NME_Density", nNumberingDensity, 4),
    B("HF_DateTime", bDateStamp, 4), B("HF_DatePagetoPrint", nDateStampMode, 4), B("HF_PageNumber", bPageStamp, 4),
    B("HF_PrintPage", nPageStampMode, 4), B("HF_StartPage", nPageStampStartPage, 5),
    B("HF_PageStartNumber", nPageStampStartNum, 5), B("CP_StampText", bStamp, 4), B("CP_StampType", nStampType, 4),
    B("CP_FixedStamp_op", nFixedStamp, 4), B("CP_RegistStamp_op", nRecordStamp, 4), B("CP_DateTime", bTimeDate, 4),
    B("CP_SerialNumber", bSerialNo, 4), B("CP_Pattern", nPattern, 4), B("CP_PatternSize", nPatternSize, 4),
    B("CP_Angle", nAngle, 4), B("CPE_DistributionNumber", bDistributionNumber, 4),
    B("CPE_JobNumber", bJobNumber, 4), B("CPE_CompositeMethod", bCompositeMethod, 4),
    B("CPE_CP_Pattern", nBackPattern, 4), B("CPE_CP_Placement", nCPE_CP_Placement, 4),
    B("CPE_CP_Color", nCPE_CP_Color, 4), B("CPE_CP_Density", nCPE_CP_Density, 9),
    B("CPE_SS_Placement", nCPE_SS_Placement, 4), B("CPE_SS_Color", nCPE_SS_Color, 4),
    B("CPE_SS_Density", nCPE_SS_Density, 9), B("ColorSetting", nColorMatch, 4), B("Resolution", byResolution, 4),
    B("Pattern", nColorPattern, 4), B("ImageCompression", nCompressMode, 4), B("GlossyMode", bGlossyMode, 4),
    B("Point4Character", bPoint4Char, 4), B("DiminBarcode", bDiminBarcode, 4),
    B("ColorSeparation", bColorSeparation, 4), B("Dnst_TonerSave", bTonerSave, 4), B("Smoothing", bSmoothing, 4),
    B("Smoothing_op", nSmoothing, 4), B("Dnst_DraftPrint", bDraftPrint, 4), B("Thinning", bThinning, 4),
    B("Thinning_op", nThinning, 4), B("PrintWithBlack", bPrintBlack, 4), B("PrintWithBlack_op", nPrintBlack, 4),
    B("ColAdj_Object", ColorAdjustMFP.nMatchSettings, 4), B("ColAdj_EachObject_op", ColorAdjustMFP.nMatchType, 4),
    B("ColAdj_MatchBalance", ColorAdjustMFP.EachEtc.nMatchBalance, 4),
    B("ColAdj_ScreenSmooth", ColorAdjustMFP.EachEtc.nScreenSmooth, 4), B("Dnst_Density", nMonoDensity, 9),
    B("ColAdj_Brightness", nMonoBrightness, 9), B("ColAdj_Contrast", nMonoContrast, 9),
    B("RGBProf", nCommonRGBColor, 5), B("Img_RGBColorMatch", ColorImage.nColorChg, 4),
    B("Img_RGBGray", ColorImage.nMkBlack, 4), B("Img_Halftone", ColorImage.nScreen, 4),
    B("Text_RGBColorMatch", ColorChar.nColorChg, 4), B("Text_RGBGray", ColorChar.nMkBlack, 4),
    B("Text_Halftone", ColorChar.nScreen, 4), B("Graphics", nColorGraphics, 4),
    B("Graph_RGBColorMatch", ColorGraphics.nColorChg, 4), B("Graph_RGBGray", ColorGraphics.nMkBlack, 4),
    B("Graph_Halftone", ColorGraphics.nScreen, 4), B("ICM_Method", ColorICM.nMethod, 4),
    B("ICM_Intent", ColorICM.nIntent, 4), B("FontDownload", nFontDownLoad, 4), B("FontSubstitute", nTTFont, 4),
    B("UserAuthentication", bUserAuthentication, 4), B("AccountTrack", bAccountTracking, 4),
    B("EmailNotify", bEmailNotify, 4), B("UserAuthentication_RB", nUserType, 4),
    B("OverlayForPPT", bPPTRmvWhiteBkg, 3), B("RectOutMode", bRectOutMode, 4),
};
// Derived from the array, so a row added above is searched without a second edit.
const int g_nCtrlBindings = (int)(sizeof g_CtrlBindings / sizeof g_CtrlBindings[0]);

// The fields of the conditional bindings (the keyword of each is the one
// that chooses it; the table test checks their widths too).
namespace {
// Positions in g_CtrlCondBindings, in the same order as its rows. FindCondBinding also does
// arithmetic on them, so some runs must stay unbroken and in order: six from CB_PIFCOVER, three
// from CB_IMGRGB, three from CB_IMGDEST, six from CB_IMGRGB2 and nine from CB_MATCHALL_TYPE.
enum {
    CB_MEDIATYPE, CB_TREEDOMAIN, CB_EXPENSECODE, CB_BINDING, CB_BINDUP, CB_BINDDOWN, CB_BINDUP_INCH,
    CB_BINDDOWN_INCH, CB_FRONT_X, CB_FRONT_Y, CB_BACK_X, CB_BACK_Y, CB_FRONT_X_INCH, CB_FRONT_Y_INCH,
    CB_BACK_X_INCH, CB_BACK_Y_INCH, CB_PBSPINE, CB_PBSPINE_INCH, CB_TABSHIFT_INCH, CB_TABSHIFT,
    CB_PIFCOVER, CB_PIFTRAY, CB_PIFINSERT, CB_PIBCOVER, CB_PIBTRAY, CB_PIBINSERT, CB_COLORMODE,
    CB_TWOCOLORS, CB_COLORMODE_RB, CB_IMGRGB, CB_GRAPHRGB, CB_CHARRGB, CB_IMGDEST, CB_GRAPHDEST,
    CB_CHARDEST, CB_IMGRGB2, CB_IMGDEST2, CB_CHARRGB2, CB_CHARDEST2, CB_GRAPHRGB2, CB_GRAPHDEST2,
    CB_MATCHALL_TYPE, CB_MATCHALL_SAT, CB_BALALL_C, CB_BALALL_M, CB_BALALL_Y, CB_BALALL_K, CB_OTHALL_PB,
    CB_OTHALL_SCR, CB_OTHALL_SM, CB_COUNT
};
} // namespace

// A keyword can stand here more than once with different fields, such as BindShift_Front with a
// millimetre and an inch field. A search by keyword alone would therefore not do: FindCondBinding
// picks the row by its CB_ position after looking at the model's capabilities and the current
// settings.
const CTRLBINDING g_CtrlCondBindings[] = {
    B("MediaType", nMediaType, 5), B("TreeDomainName", szTreeDomainName[0], 9),
    B("ExpenseCode", szExpenseCode[0], 9), B("BindingEdge_MFP", nBinding, 4),
    B("BindShift_Front", nBindingUp, 5), B("BindShift_Back", nBindingDown, 5),
    B("BindShift_Front", nBindingUp_Inch, 5), B("BindShift_Back", nBindingDown_Inch, 5),
    B("ImgShiftMFP_FrontH", ImgShiftFronSide.nX, 5), B("ImgShiftMFP_FrontV", ImgShiftFronSide.nY, 5),
    B("ImgShiftMFP_BackH", ImgShiftBackSide.nX, 5), B("ImgShiftMFP_BackV", ImgShiftBackSide.nY, 5),
    B("ImgShiftMFP_FrontH", ImgShiftFronSide.nX_Inch, 5), B("ImgShiftMFP_FrontV", ImgShiftFronSide.nY_Inch, 5),
    B("ImgShiftMFP_BackH", ImgShiftBackSide.nX_Inch, 5), B("ImgShiftMFP_BackV", ImgShiftBackSide.nY_Inch, 5),
    B("PBSpinWidth", nPBSpineWidth, 5), B("PBSpinWidth", nPBSpineWidth_Inch, 5),
    B("TABImageShift_Inch", nTabImageShift_Inch, 5), B("TABImageShift_MM", nTabImageShift, 5),
    B("PIFrontCover", CoverMFP.bPIFCover, 4), B("PIFrontCover_op", CoverMFP.nPIFCoverTray, 5),
    B("PIFInsertPage", CoverMFP.nPIFInsertPage, 5), B("PIBackCover", CoverMFP.bPIBCover, 4),
    B("PIBackCover_op", CoverMFP.nPIBCoverTray, 5), B("PIBInsertPage", CoverMFP.nPIBInsertPage, 5),
    B("SelectColor", nColorMode, 4), B("TwoColors", nSelectTwoColors, 4), B("SelectColor_RB", nColorMode, 4),
    B("ColAdj_RGBProf", nImageRGBColor, 5), B("ColAdj_RGBProf", nGraphicsRGBColor, 5),
    B("ColAdj_RGBProf", nCharRGBColor, 5), B("ColAdj_DestinationProf", nImageDestColor, 5),
    B("ColAdj_DestinationProf", nGraphDestColor, 5), B("ColAdj_DestinationProf", nCharDestColor, 5),
    B("Img_RGBProf", nImageRGBColor, 5), B("Img_Destination", nImageDestColor, 5),
    B("Text_RGBProf", nCharRGBColor, 5), B("Text_Destination", nCharDestColor, 5),
    B("Graph_RGBProf", nGraphicsRGBColor, 5), B("Graph_Destination", nGraphDestColor, 5),
    B("ColAdj_ColorMatchType", ColorAdjustMFP.MatchAll.nType, 4),
    B("ColAdj_Saturation", ColorAdjustMFP.MatchAll.nSaturation, 9),
    B("ColAdj_Cyan", ColorAdjustMFP.BalanceAll.nCyan, 9), B("ColAdj_Magenta", ColorAdjustMFP.BalanceAll.nMagenta, 9),
    B("ColAdj_Yellow", ColorAdjustMFP.BalanceAll.nYellow, 9), B("ColAdj_Black", ColorAdjustMFP.BalanceAll.nBlack, 9),
    B("ColAdj_PureBlack", ColorAdjustMFP.OthersAll.nPureBlack, 4),
    B("ColAdj_Screen", ColorAdjustMFP.OthersAll.nScreen, 4),
    B("ColAdj_Smoothing", ColorAdjustMFP.OthersAll.nSmoothing, 4),
};
const int g_nCtrlCondBindings = (int)(sizeof g_CtrlCondBindings / sizeof g_CtrlCondBindings[0]);
// Catches a row or an enumerator added on one side only. It compares counts, not order: two
// swapped rows still compile and would bind a control to the wrong field.
static_assert(sizeof g_CtrlCondBindings / sizeof g_CtrlCondBindings[0] == CB_COUNT, "conditional bindings");

// Turns the name of a settings field into the label the user sees on its control. The field name
// is mapped to a keyword, first through the per-page names and then through the two binding
// tables, and ControlLabel finds the text. The answer is empty when no keyword fits or the keyword
// has no label. The key must not be null, as it goes straight to strcmp.
std::u16string SettingDisplayName(const char *key)
{
    // Fields shown by one control under another field's keyword.
    static const struct {
        const char *key, *field;
    } kShownAs[] = {{"nResoH", "byResolution"}, {"nResoV", "byResolution"}};
    // Swaps the key for the field that has a keyword. nResoH becomes byResolution, which the
    // binding table lists under Resolution, so both resolution fields get that control's label.
    for (const auto &a : kShownAs)
        if (!strcmp(key, a.key))
            key = a.field;
    // The fields of a per-page list ("TabPaper.nGap", "ISPerPage2.TabText.dwSize")
    // by the keywords of the Per Page Setting dialog and the dialogs it opens.
    static const struct {
        const char *field, *keyword;
    } kPerPage[] = {
        {"TabPaper.nPaperSize", "TabPaperPaperSize"}, {"TabPaper.nNumberOfTab", "TabPaperNumofTab"},
        {"TabPaper.nSpaceAbove", "TabPaperSpaceAbove"}, {"TabPaper.nSpaceBelow", "TabPaperSpaceBelow"},
        {"TabPaper.nGap", "TabPaperGap"}, {"TabPaper.nTextPosition", "TabPaperTextPosition"},
        {"TabText.dwSize", "TabTextFontSize"}, {"TabText.nOrient", "TabTextOrientation"},
        {"TabText.nPositionV", "TabTextPositionV"}, {"TabText.nPositionH", "TabTextPositionH"},
        {"TabText.nStyle", "TabTextFontStyle"}, {"nPrintType", "PerPageListPrintType"},
        {"nStaple", "PerPageListStaple"}, {"nHolePunch", "PerPageListHolePunch"},
        {"fgStapleEnd", "PerPageListStapleEnd"}, {"fgUseTabPaper", "PerPageListTabPaper"},
        {"szPageNumber", "PPView_PageNumber"}, {"ISPerPageNum", "PPView_PageNumber"},
    };
    const char *keyword = NULL;
    // Drops the list prefix when there is one: ISPerPage2.TabText.dwSize is looked up as
    // TabText.dwSize and gives TabTextFontSize. A key without a dot, such as ISPerPageNum, stays
    // whole and matches its own row.
    const char *field = !strncmp(key, "ISPerPage", 9) && strchr(key, '.') ? strchr(key, '.') + 1 : key;
    for (const auto &f : kPerPage)
        if (!strcmp(field, f.field))
            keyword = f.keyword;
    // Searched with the whole key, not the shortened one, and only when the per-page names gave
    // nothing. The unconditional table comes first, so its keyword wins for a field that both
    // tables hold.
    for (const CTRLBINDING *t : {g_CtrlBindings, g_CtrlCondBindings}) {
        if (keyword)
            break;
        const int n = t == g_CtrlBindings ? g_nCtrlBindings : g_nCtrlCondBindings;
        for (int i = 0; i < n && !keyword; i++)
            if (t[i].pszField && !strcmp(t[i].pszField, key))
                keyword = t[i].pszKeyword;
    }
    return keyword ? ControlLabel(keyword) : u"";
}

// The cleaned label of a keyword from the text tables of the process's model, taken from the first
// row that still has text after cleaning. An unknown or null keyword, or a process without a UI
// model, gives an empty string, so callers need no null check.
std::u16string ControlLabel(const char *keyword)
{
    const PDUIMODEL *ui = PdModule()->pUi;
    if (!keyword || !ui)
        return u"";
    for (int k = 0; k < CTRLTEXT_COUNT; k++) {
        // Row 0 of each table is stepped over, and the walk ends at a row with neither a control
        // id nor a key. A row with an id but an empty key does not end it.
        for (const CTRLTEXTTABLE *r = ui->pCtrlText[k] ? ui->pCtrlText[k] + 1 : NULL; r && (r->nCtrlId[0] || r->szKey[0]);
             r++) {
            // The comparison is bounded by the size of the key field, so a key that fills the
            // field without a terminator is still compared correctly. Case matters here, unlike in
            // the binding lookups.
            if (strncmp(r->szKey, keyword, sizeof r->szKey) || !r->szText[0])
                continue;
            std::u16string name;
            // Ampersands are dropped because Windows dialog text uses them to mark the access key.
            // Trailing colons and blanks go next, so "&Staple :" comes out as "Staple".
            for (int c = 0; c < CTRLTEXT_CCH && r->szText[c]; c++)
                if (r->szText[c] != u'&')
                    name += (char16_t)r->szText[c];
            while (!name.empty() && (name.back() == u':' || name.back() == u' '))
                name.pop_back();
            // A label made only of the removed characters counts as none, and the search goes on
            // with later rows and tables.
            if (!name.empty())
                return name;
        }
    }
    return u"";
}


namespace {

// ---- text helpers ------------------------------------------------------------------

BOOL EqualWA(LPCWSTR w, LPCSTR a, BOOL bCase)
{
    // Compares a wide keyword with an ASCII one over at most 32 characters, the size of a key
    // field. Two texts that agree in all 32 are equal even without a terminator; shorter ones must
    // end at the same place, so "Nup" does not equal "Nup_op". Null on either side never matches,
    // which lets callers pass unset names.
    if (!w || !a)
        return FALSE;
    size_t i = 0;
    for (; i < 32 && w[i] && a[i]; i++) {
        int x = w[i], y = (BYTE)a[i];
        if (!bCase) {
            x = PdUpperAscii(x);
            y = PdUpperAscii(y);
        }
        if (x != y)
            return FALSE;
    }
    return i == 32 || (!w[i] && !a[i]);
}

// The target must hold 32 characters. It is cleared completely, at most 31 are copied, and so the
// result is terminated; a longer keyword is cut. A null source gives an empty key.
void WidenKey(WCHAR *out, LPCSTR in)
{
    // Keywords are ASCII; the system code page keeps them as they are.
    memset(out, 0, 32 * sizeof(WCHAR));
    // The step through BYTE keeps a character above 0x7F from being sign-extended into a different
    // wide value.
    for (int i = 0; i < 31 && in && in[i]; i++)
        out[i] = (WCHAR)(BYTE)in[i];
}

// The reverse of WidenKey, for the device-dependent interface, which takes narrow keywords. A
// character outside ASCII becomes a question mark, so such a keyword matches no ASCII name instead
// of being converted by the code page.
void NarrowKey(CHAR *out, LPCWSTR in)
{
    memset(out, 0, 32);
    for (int i = 0; i < 31 && in && in[i]; i++)
        out[i] = (CHAR)(in[i] < 0x80 ? in[i] : '?');
}

// An option list starts with the byte size of its rows, held in the first DWORD of the first row.
// A missing list gives 0, and code that steps through rows has to test for that, since a step of 0
// would never reach the end.
DWORD RowSizeOf(const void *pList)
{
    DWORD cb = 0;
    if (pList)
        memcpy(&cb, pList, sizeof cb);
    return cb;
}

// A pointer kept in a byte-packed record, read without assuming its
// alignment.
const BYTE *PointerAt(const void *at)
{
    const void *v;
    memcpy(&v, at, sizeof v);
    return (const BYTE *)v;
}
#define FS_LIST(fs, field) PointerAt((const BYTE *)(fs) + offsetof(FEATURESET, field))
#define OPT_CHOICES(o) PointerAt((const BYTE *)(o) + offsetof(DEVOPTIONITEM, pChoices))

// The feature set's own list of a keyword, or null when the keyword takes a
// built-in list.
const BYTE *FeatureList(const FEATURESET *fs, LPCSTR kw, BOOL *pFound)
{
    *pFound = TRUE;
    // All seven media keywords share one list, so an option position means the same medium for
    // each tray.
    static const char *const media[] = {"MediaType", "MediaType_Tray1", "MediaType_Tray2", "MediaType_Tray3",
                                        "MediaType_Tray4", "MediaType_LCT", "MediaType_Manual"};
    for (const char *m : media)
        if (PdNameEqualI(kw, m))
            return FS_LIST(fs, pMediaType);
    // Built anew at each call because the list pointers come from the feature set passed in. A
    // keyword found here counts as found even when its pointer is null: the model then has no
    // options for it, and OptionListOf does not fall back to a built-in list. PerPagePunch and
    // PerPageStaple reuse the document's punch and staple lists.
    struct {
        const char *kw;
        const BYTE *list;
    } const map[] = {
        {"PaperSize", FS_LIST(fs, pPaperSize)},
        {"OutPaperSize", FS_LIST(fs, pOutPaperSize)},
        {"InTray", FS_LIST(fs, pInTray)},
        {"FCoverTray", FS_LIST(fs, pFCoverTray)},
        {"BCoverTray", FS_LIST(fs, pBCoverTray)},
        {"SeparatePageTray", FS_LIST(fs, pSeparatePageTray)},
        {"OHPIntTray", FS_LIST(fs, pOHPIntTray)},
        {"PIFrontCover_op", FS_LIST(fs, pPIFrontCover)},
        {"PIBackCover_op", FS_LIST(fs, pPIBackCover)},
        {"Resolution", FS_LIST(fs, pResolution)},
        {"Combination_op", FS_LIST(fs, pCombination)},
        {"Staple_op", FS_LIST(fs, pStaple)},
        {"HolePunch_op", FS_LIST(fs, pHolePunch)},
        {"Folding_op", FS_LIST(fs, pFolding)},
        {"OutputTray", FS_LIST(fs, pOutputTray)},
        {"OutputOrder", FS_LIST(fs, pOutputOrder)},
        {"Collate", FS_LIST(fs, pCollate)},
        {"OHP_Interleave_op", FS_LIST(fs, pOHPInterleave)},
        {"PaperArrangement", FS_LIST(fs, pPaperArrangement)},
        {"OutputMethod", FS_LIST(fs, pOutputMethod)},
        {"PerPageListPrintType", FS_LIST(fs, pPerPageListPrintType)},
        {"PerPageListPaperSrc", FS_LIST(fs, pPerPageListPaperSrc)},
        {"PerPageListStaple", FS_LIST(fs, pPerPageListStaple)},
        {"MediaTypeList_Tray", FS_LIST(fs, pMediaTypeListTray)},
        {"NME_Density", FS_LIST(fs, pNMEDensity)},
        {"Smoothing_op", FS_LIST(fs, pSmoothingOp)},
        {"Thinning_op", FS_LIST(fs, pThinningOp)},
        {"PerPagePunch", FS_LIST(fs, pHolePunch)},
        {"PerPageStaple", FS_LIST(fs, pStaple)},
    };
    for (auto &m : map)
        if (PdNameEqualI(kw, m.kw))
            return m.list;
    *pFound = FALSE;
    return NULL;
}

// The built-in lists by keyword (ASCII letters upper-cased): the first row
// of each keyword, as the walk of the rows finds it.
class BuiltinListIndex {
public:
    // Left unready without a UI model or when memory runs out; Find then answers -2. No exception
    // leaves the class, so the table can still be built, only with a slower lookup.
    explicit BuiltinListIndex(const PDUIMODEL *pUi)
    {
        if (!pUi)
            return;
        try {
            // emplace keeps the entry already present, so when a keyword occurs twice the earlier
            // row stays, the same one the plain walk in OptionListOf would find.
            for (int i = 0; i < OPTINDEX_ROWS && pUi->OptIndex[i].pszKeyword; i++)
                m_first.emplace(Upper(pUi->OptIndex[i].pszKeyword), i);
            m_ok = true;
        } catch (const std::bad_alloc &) {
            m_first.clear();
        }
    }
    // The row of the keyword, -1 for none; -2 when the index could not be made.
    int Find(LPCSTR kw) const
    {
        // The two negative answers must stay apart: -1 is a definite "no such list", while -2
        // tells the caller to search the rows itself.
        if (!m_ok)
            return -2;
        try {
            // The keyword must not be null, since it becomes a std::string here; OptionListOf
            // returns before this for a null one.
            auto it = m_first.find(Upper(kw));
            return it == m_first.end() ? -1 : it->second;
        } catch (const std::bad_alloc &) {
            return -2;
        }
    }

private:
    static std::string Upper(LPCSTR s)
    {
        std::string u(s);
        for (char &c : u)
            c = (char)PdUpperAscii((int)(unsigned char)c);
        return u;
    }
    std::unordered_map<std::string, int> m_first;
    bool m_ok = false;
};

// The list of a keyword: the feature set's, else the built-in list of the
// same keyword; null for numbers, texts and buttons.
const BYTE *OptionListOf(const PDMODEL *pModel, const PDUIMODEL *pUi, const BuiltinListIndex &builtin, LPCSTR kw,
                         DWORD *pcbRow)
{
    *pcbRow = 0;
    BOOL found = FALSE;
    // The feature set is asked first, and its answer is final once it knows the keyword, even if
    // the list is null. Only keywords it does not know go on to the built-in lists.
    if (pModel && pModel->pFeatureSet) {
        const BYTE *l = FeatureList(pModel->pFeatureSet, kw, &found);
        if (found) {
            *pcbRow = RowSizeOf(l);
            return l;
        }
    }
    if (!pUi || !kw)
        return NULL;
    int at = builtin.Find(kw);
    if (at >= 0) {
        *pcbRow = pUi->OptIndex[at].cbRow;
        return pUi->OptIndex[at].pList;
    }
    // The index is complete, so -1 ends the search. Only -2 reaches the loop below, which does the
    // same search without needing memory.
    if (at == -1)
        return NULL;
    for (int i = 0; i < OPTINDEX_ROWS && pUi->OptIndex[i].pszKeyword; i++)
        if (PdNameEqualI(pUi->OptIndex[i].pszKeyword, kw)) {
            *pcbRow = pUi->OptIndex[i].cbRow;
            return pUi->OptIndex[i].pList;
        }
    return NULL;
}

// The position is not checked, so callers must pass one of the OPTLIST_ constants. Without a UI
// model both the list and the row size are empty.
const BYTE *BuiltinList(const PDUIMODEL *pUi, int list, DWORD *pcbRow)
{
    *pcbRow = pUi ? pUi->OptList[list].cbRow : 0;
    return pUi ? pUi->OptList[list].pRows : NULL;
}

// Stores the row numbers of keywords needed often, so later code can index instead of comparing
// texts. The names stand in the order of the nSpecial slots. A slot stays -1 when the model has no
// such row, and the last row wins if a keyword repeats. The numbers hold in a clone too, because
// CloneControlTable keeps the row order.
void RememberSpecialRows(CTRLTABLE *t)
{
    static const char *const names[CTRLROW_SPECIAL_COUNT] = {
        "PaperSize", "OutPaperSize", "Resolution", "Staple_op", "HolePunch_op", "UserPaper_Width",
        "UserPaper_Length", "OutUserPaper_Width", "OutUserPaper_Length", "PerPageListStaple",
        "PerPageListHolePunch", "ColAdj_Smoothing", "HeaderFooter"};
    for (LONG &r : t->nSpecial)
        r = -1;
    // Forgets the cached binding-edge row so that SyncBindingEdgeRow searches this table afresh.
    // For that reason this function has to run before the sync, not after it.
    t->nBindingEdgeRow = -1;
    for (LONG i = 0; i < t->nRows; i++)
        for (int k = 0; k < CTRLROW_SPECIAL_COUNT; k++)
            if (EqualWA(t->pRows[i].szKeyword, names[k], TRUE))
                t->nSpecial[k] = i;
}

// Decides which definitions get no row. NME_Color is left out on every model; the other four
// numbering keywords stay only when the feature set has at least one of the two numbering
// capabilities, and a missing feature set counts as having neither.
BOOL SkipRow(const FEATURESET *fs, const CTRLDEF &d)
{
    if (PdNameEqualI(d.szKeyword, "NME_Color"))
        return TRUE;
    static const char *const nme[] = {"NME_Type", "NME_PagetoPrint", "NME_StartNumber", "NME_Density"};
    BOOL hasNumbering = fs && (fs->caps.bHeaderFooterNumber_HF || fs->caps.bHeaderFooterNumber_Num);
    if (!hasNumbering)
        for (const char *k : nme)
            if (PdNameEqualI(d.szKeyword, k))
                return TRUE;
    return FALSE;
}

// Copies up to ten ids and stops at the first 0. The rest of the target is not written, so it must
// already be zero; the rows come from zero-filled memory.
void CopyIds(LONG *out, const LONG *in)
{
    for (int i = 0; i < 10 && in[i]; i++)
        out[i] = in[i];
}

} // namespace

// The icon id for a control, or 0 when the control depends on a capability the model lacks.
// PaperOption1, for example, keeps its icon only if bPaperOption1 is set, and without a feature
// set it gets none. Keywords outside the table keep the id of their definition.
LONG GetCtrlIconId(const FEATURESET *fs, const CTRLDEF *d)
{
    if (!d)
        return 0;
    struct {
        const char *kw;
        LONG FEATURECAPS::*cap;
    } const needs[] = {
        {"PaperOption1", &FEATURECAPS::bPaperOption1}, {"PaperOption2", &FEATURECAPS::bPaperOption2},
        {"OHP_Interleave", &FEATURECAPS::bOHP_Interleave}, {"OHP_Interleave_op", &FEATURECAPS::bOHP_Interleave},
        {"OHPIntTray", &FEATURECAPS::bOHP_Interleave}, {"TonerSave", &FEATURECAPS::bTonerSave},
        {"ColorSeparation", &FEATURECAPS::bColorSeparation},
    };
    for (auto &n : needs)
        if (PdNameEqualI(d->szKeyword, n.kw)) {
            LONG v = 0;
            // Copied bytewise because the capability may lie unaligned in the packed feature set.
            if (fs)
                memcpy(&v, &(fs->caps.*n.cap), sizeof v);
            return v ? d->nIconCtrlId : 0;
        }
    return d->nIconCtrlId;
}

// The keyword the binding-edge row should carry now. Models without the bBindingEdge capability
// use the MFP keyword; with it, sheet direction 1 gives the landscape keyword and other directions
// the portrait one. Without a settings record the direction counts as 0, hence portrait.
LPCSTR BindingEdgeKeyword(const FEATURESET *fs, const OEMDEV *poem)
{
    if (!fs || !fs->caps.bBindingEdge)
        return "BindingEdge_MFP";
    int dir = poem ? GetNupSheetDirection(poem) : 0;
    return dir == 1 ? "BindingEdge_PRN_Landscape" : "BindingEdge_PRN_Portrait";
}

// Makes the process's table from the static definitions: one row per definition that SkipRow
// keeps, except that OptionSetting is replaced by one row for each device option of the model. The
// rows point at option lists they do not own. No marks are allocated here, so the mark functions
// do nothing on this table; a sheet gets its marks from CloneControlTable.
CTRLTABLE *BuildControlTable(const PDMODEL *pModel, const PDUIMODEL *pUi)
{
    const FEATURESET *fs = pModel ? pModel->pFeatureSet : NULL;
    const DEVOPTIONITEM *opts = pModel ? pModel->pDevOptionTable : NULL;
    LONG nOpts = 0;
    for (const DEVOPTIONITEM *o = opts; o && o->szKeyword[0]; o++)
        nOpts++;
    LONG n = 0;
    // Counts an upper limit, since rows that SkipRow will drop are included. With 100 definitions,
    // one of them OptionSetting, and 6 device options the result is 99 + 6 = 105. The real number
    // is stored in nRows after filling. If the two loops treated OptionSetting differently, the
    // second could write past the array.
    for (const CTRLDEF *d = g_CtrlDefs; d->szKeyword[0]; d++)
        n += PdNameEqualI(d->szKeyword, "OptionSetting") ? nOpts : 1;
    CTRLTABLE *t = (CTRLTABLE *)GlobalAlloc(GPTR, sizeof(CTRLTABLE));
    if (!t)
        return NULL;
    // The extra row stays zero, and GPTR also clears all the others, so CopyIds and the fields not
    // set below can rely on starting from 0.
    t->pRows = (CTRLITEM *)GlobalAlloc(GPTR, sizeof(CTRLITEM) * ((SIZE_T)n + 1));
    if (!t->pRows) {
        GlobalFree(t);
        return NULL;
    }
    const BuiltinListIndex builtin(pUi);
    LONG r = 0;
    for (const CTRLDEF *d = g_CtrlDefs; d->szKeyword[0]; d++) {
        if (SkipRow(fs, *d))
            continue;
        if (PdNameEqualI(d->szKeyword, "OptionSetting")) {
            for (const DEVOPTIONITEM *o = opts; o && o->szKeyword[0]; o++) {
                // Each option row repeats the control ids of the OptionSetting definition, so
                // these rows share one control id and differ by keyword. bDevOption is what later
                // sends BindControlValues to the option's value slot.
                CTRLITEM &row = t->pRows[r++];
                row.nCtrlId = d->nCtrlId;
                CopyIds(row.nSubCtrlId, d->nSubCtrlId);
                row.nIconCtrlId = GetCtrlIconId(fs, d);
                CopyIds(row.nTemplateIds, d->nTemplateIds);
                row.nKind = CTRL_COMBO;
                WidenKey(row.szKeyword, o->szKeyword);
                row.bDevOption = TRUE;
                row.nPending = -1;
                row.pOptions = OPT_CHOICES(o);
                row.cbOptionRow = RowSizeOf(row.pOptions);
            }
            continue;
        }
        CTRLITEM &row = t->pRows[r++];
        row.nCtrlId = d->nCtrlId;
        CopyIds(row.nSubCtrlId, d->nSubCtrlId);
        row.nIconCtrlId = GetCtrlIconId(fs, d);
        CopyIds(row.nTemplateIds, d->nTemplateIds);
        row.nKind = d->nKind;
        WidenKey(row.szKeyword, d->szKeyword);
        WidenKey(row.szOption, d->szOption);
        row.bDevDepend = d->bDevDepend != 0;
        // Rows start with -1 in nPending, the same value a cloned row is given; the zero from the
        // allocation would not do, as 0 can be a real value.
        row.nPending = -1;
        if (row.bDevDepend) {
            // A device-dependent row asks PDDEVDEP for its list.
            if (pUi && pUi->DDProc.DDProc_FeatureNameItemTable) {
                // The list belongs to PDDEVDEP, and the row only points at it. When the entry
                // point is absent, both the list and the row size stay zero, and such a row has no
                // options.
                row.pOptions = (const BYTE *)pUi->DDProc.DDProc_FeatureNameItemTable(d->szKeyword);
                row.cbOptionRow = RowSizeOf(row.pOptions);
            }
        } else {
            row.pOptions = OptionListOf(pModel, pUi, builtin, d->szKeyword, &row.cbOptionRow);
        }
    }
    // nRows has to be set first, because the functions that follow walk the table by it.
    t->nRows = r;
    RememberSpecialRows(t);
    // The binding-edge row takes the keyword and list of the model's
    // default record.
    if (pModel)
        SyncBindingEdgeRow(t, pModel, pUi, &pModel->Template);
    return t;
}

// Makes a sheet's private copy: own rows and own option marks, but option lists shared with the
// source, so those lists must outlive the copy. It answers null without a usable source or when
// any allocation fails, after releasing what was already made. The caller owns the result and
// frees it with DestroyControlTable.
CTRLTABLE *CloneControlTable(const CTRLTABLE *src)
{
    if (!src || !src->pRows)
        return NULL;
    CTRLTABLE *t = (CTRLTABLE *)GlobalAlloc(GPTR, sizeof(CTRLTABLE));
    if (!t)
        return NULL;
    *t = *src;
    // The structure copy brought the source's pointers along. All four are replaced before any
    // failure path, because DestroyControlTable would otherwise free memory that belongs to the
    // source.
    t->pMarks = NULL;
    t->pRows = (CTRLITEM *)GlobalAlloc(GPTR, sizeof(CTRLITEM) * ((SIZE_T)src->nRows + 1));
    t->pMarkFirst = (LONG *)GlobalAlloc(GPTR, sizeof(LONG) * ((SIZE_T)src->nRows + 1));
    t->pMarkCount = (LONG *)GlobalAlloc(GPTR, sizeof(LONG) * ((SIZE_T)src->nRows + 1));
    LONG marks = 0;
    // The marks of all rows lie in one byte array. For rows with 3, 0 and 2 options, pMarkFirst
    // becomes 0, 3, 3, pMarkCount becomes 3, 0, 2, and 5 bytes are needed. A list ends at the row
    // with an empty keyword, and a row size of 0 counts as no options, as stepping by 0 would not
    // end.
    for (LONG i = 0; t->pMarkFirst && t->pMarkCount && i < src->nRows; i++) {
        const CTRLITEM &row = src->pRows[i];
        LONG n = 0;
        for (const BYTE *p = row.pOptions; p && row.cbOptionRow && p[offsetof(OPTIONITEM, szKeyword)];
             p += row.cbOptionRow)
            n++;
        t->pMarkFirst[i] = marks;
        t->pMarkCount[i] = n;
        marks += n;
    }
    // At least one byte is requested, so a table without options still gets an array and a null
    // pMarks stands for a failure. It also stays null when either index array could not be made,
    // so the single test below covers all the allocations.
    if (t->pMarkFirst && t->pMarkCount)
        t->pMarks = (BYTE *)GlobalAlloc(GPTR, (SIZE_T)(marks ? marks : 1));
    if (!t->pRows || !t->pMarks) {
        DestroyControlTable(t);
        return NULL;
    }
    memcpy(t->pRows, src->pRows, sizeof(CTRLITEM) * ((SIZE_T)src->nRows + 1));
    // The copied rows still carry the source's state. Bindings, pending values and disabled flags
    // belong to one sheet, and a value pointer left here would write into whatever record the
    // source was bound to. The copy is unbound until BindControlValues runs on it.
    for (LONG i = 0; i < t->nRows; i++) {
        CTRLITEM &row = t->pRows[i];
        row.pValue = NULL;
        row.nValueType = 0;
        row.nPending = -1;
        row.bDisabled = FALSE;
        row.nStateDlgId = 0;
    }
    return t;
}

// Frees the arrays the table owns and then the table, but not the option lists, which belong to
// the model or PDDEVDEP. It accepts null and half-built tables, which is how CloneControlTable
// cleans up after a failed allocation.
void DestroyControlTable(CTRLTABLE *t)
{
    if (!t)
        return;
    for (void *p : {(void *)t->pRows, (void *)t->pMarks, (void *)t->pMarkFirst, (void *)t->pMarkCount})
        if (p)
            GlobalFree(p);
    GlobalFree(t);
}

// Marks or unmarks one option by row and position in the row's list. A table without marks or a
// position outside the counted options is ignored, so callers may pass the -1 of a failed lookup.
void SetOptionMark(CTRLTABLE *t, LONG nRow, LONG nPos, BOOL bOn)
{
    if (!t || !t->pMarks || nRow < 0 || nRow >= t->nRows || nPos < 0 || nPos >= t->pMarkCount[nRow])
        return;
    t->pMarks[t->pMarkFirst[nRow] + nPos] = bOn ? 1 : 0;
}

// Reads a mark with the same limits as SetOptionMark; anything outside them counts as not marked.
BOOL IsOptionMarked(const CTRLTABLE *t, LONG nRow, LONG nPos)
{
    if (!t || !t->pMarks || nRow < 0 || nRow >= t->nRows || nPos < 0 || nPos >= t->pMarkCount[nRow])
        return FALSE;
    return t->pMarks[t->pMarkFirst[nRow] + nPos] != 0;
}

void ClearOptionMarks(CTRLTABLE *t)
{
    if (!t || !t->pMarks || t->nRows <= 0)
        return;
    // The rows' marks are packed in order, so the start plus the count of the last row is the
    // total. With starts 0, 3, 3 and counts 3, 0, 2 that is 3 + 2 = 5 bytes. The early return on
    // an empty table keeps this index from being -1.
    LONG last = t->nRows - 1;
    memset(t->pMarks, 0, (SIZE_T)(t->pMarkFirst[last] + t->pMarkCount[last]));
}

// Gives the binding-edge row the keyword and option list that fit the sheet's present direction.
// It answers FALSE only without a settings record; a missing table or row is no failure and leaves
// nothing to change. The keyword is what FindCondBinding compares, so this has to run before the
// row is bound.
BOOL SyncBindingEdgeRow(CTRLTABLE *t, const PDMODEL *pModel, const PDUIMODEL *pUi, const OEMDEV *poem)
{
    if (!poem)
        return FALSE;
    const FEATURESET *fs = pModel ? pModel->pFeatureSet : NULL;
    LPCSTR kw = BindingEdgeKeyword(fs, poem);
    if (!t || !t->pRows)
        return TRUE;
    // The row is found by its control id because this very function rewrites its keyword. The
    // position is kept in the table, so the search succeeds at most once.
    if (t->nBindingEdgeRow < 0)
        for (LONG i = 0; i < t->nRows; i++)
            if (t->pRows[i].nCtrlId == IDC_BINDING) {
                t->nBindingEdgeRow = i;
                break;
            }
    if (t->nBindingEdgeRow < 0)
        return TRUE;
    CTRLITEM &row = t->pRows[t->nBindingEdgeRow];
    WidenKey(row.szKeyword, kw);
    if (PdNameEqualI(kw, "BindingEdge_PRN_Portrait"))
        row.pOptions = BuiltinList(pUi, OPTLIST_BINDING_PRN_PORT, &row.cbOptionRow);
    else if (PdNameEqualI(kw, "BindingEdge_PRN_Landscape"))
        row.pOptions = BuiltinList(pUi, OPTLIST_BINDING_PRN_LAND, &row.cbOptionRow);
    else if (fs && FS_LIST(fs, pBindingEdgeMFP)) {
        row.pOptions = FS_LIST(fs, pBindingEdgeMFP);
        row.cbOptionRow = RowSizeOf(row.pOptions);
    } else
        row.pOptions = BuiltinList(pUi, OPTLIST_BINDING_MFP, &row.cbOptionRow);
    return TRUE;
}

namespace {

// Always TRUE, so that a lookup can write the result and return in one expression, or put a
// capability test in front of it with &&.
BOOL SetFrom(const CTRLBINDING &b, CTRLBINDING *out)
{
    *out = b;
    return TRUE;
}

// A binding at a computed offset (the tray entries and the colour groups).
BOOL SetAt(const CTRLBINDING &like, DWORD off, CTRLBINDING *out)
{
    *out = like;
    // Only the offset is replaced. Type, width and field name stay those of the model binding, so
    // the field at the new offset must have the same type as the one the binding was made for.
    out->dwOffset = off;
    return TRUE;
}

// The conditional bindings of a keyword; FALSE when none applies.
BOOL FindCondBinding(const PDMODEL *pModel, const OEMDEV *poem, LPCWSTR kw, BOOL bAutoTray, CTRLBINDING *out)
{
    // The settings record must be present; FindOemBinding checks it. The output is written only
    // when TRUE is returned. Since the choice reads current settings such as the tray, the units
    // and the adjusted object, a change to one of them can move a keyword to another field, and
    // the table has to be bound again.
    const FEATURESET *fs = pModel ? pModel->pFeatureSet : NULL;
    const CTRLBINDING *C = g_CtrlCondBindings;
    auto is = [&](const char *k) { return EqualWA(kw, k, FALSE); };
    // Media.
    static const char *const trays[6][2] = {{"MediaType_Tray1", "InTray1"}, {"MediaType_Tray2", "InTray2"},
                                            {"MediaType_Tray3", "InTray3"}, {"MediaType_Tray4", "InTray4"},
                                            {"MediaType_LCT", "InTrayLCT"},     {"MediaType_Manual", "InTrayManual"}};
    const BOOL detail = fs && fs->caps.bMediaTypeDetail;
    if (!detail) {
        // Without media details the document has a single media type, and each tray keyword leads
        // to the entry whose stored key names that tray. The entries are searched by key because
        // their order is not assumed here.
        if (is("MediaType"))
            return SetFrom(C[CB_MEDIATYPE], out);
        for (auto &t : trays)
            if (is(t[0]))
                for (int k = 0; k < OEMDEV_TRAYS; k++) {
                    // One byte longer than the stored key, so a key that fills all 32 bytes still
                    // ends with a terminator after the copy.
                    CHAR key[33];
                    PdCopyText(key, sizeof key, poem->PTInfoEach[k].szKey, 32);
                    if (PdNameEqualI(key, t[1]))
                        return SetAt(C[CB_MEDIATYPE],
                                     (DWORD)(offsetof(OEMDEV, PTInfoEach) + sizeof(PTINFO) * k + offsetof(PTINFO, nPaperType2)),
                                     out);
                }
    } else if (is("MediaType") || is("MediaWeight") || is("MediaColor") || is("MediaPrePunched")) {
        // The paper-type entry of the current input tray.
        LONG entry = -1; /* -1: the automatic tray's entry */
        // Finds the entry that belongs to the selected tray. The entries follow the order of the
        // input-tray list without its automatic rows, so the index is the list position less the
        // automatic rows before it. In a list of automatic, tray 1 and tray 2, tray 2 is at
        // position 2 with one automatic row passed, which gives entry 1.
        if (poem->nDefaultSource != OEMDEV_TRAY_AUTO && !bAutoTray) {
            entry = -2;
            LONG pos = 0, autos = 0;
            const BYTE *row = FS_LIST(fs, pInTray);
            DWORD cb = RowSizeOf(row);
            for (; row && cb && ((const OPTIONITEM *)row)->szKeyword[0]; row += cb, pos++) {
                LONG id;
                memcpy(&id, row + offsetof(OPTIONITEM, nId), sizeof id);
                if (id == OEMDEV_TRAY_AUTO)
                    autos++;
                else if (id == poem->nDefaultSource) {
                    entry = pos - autos;
                    break;
                }
            }
            // The value is still -2 when the tray is not in the list, and a list may be longer
            // than the entries in the record. In both cases the media keywords stay unbound rather
            // than reaching past the array.
            if (entry < 0 || entry >= OEMDEV_TRAYS)
                return FALSE;
        }
        const DWORD base = entry < 0 ? (DWORD)offsetof(OEMDEV, PTInfoAuto)
                                     : (DWORD)(offsetof(OEMDEV, PTInfoEach) + sizeof(PTINFO) * entry);
        // These three supply only the value type, width and names. Their offsets point into the
        // automatic entry and are replaced by SetAt with the offset in the chosen entry.
        static const CTRLBINDING weight = B("MediaWeight", PTInfoAuto.nPaperWeight, 5);
        static const CTRLBINDING colour = B("MediaColor", PTInfoAuto.nPaperColor, 5);
        static const CTRLBINDING punched = B("MediaPrePunched", PTInfoAuto.nPaperPrePunched, 4);
        // The media type is bound whenever details exist, while weight, colour and pre-punched
        // each need a capability of their own. A keyword whose capability is off ends at the FALSE
        // below.
        if (is("MediaType"))
            return SetAt(C[CB_MEDIATYPE], base + (DWORD)offsetof(PTINFO, nPaperType2), out);
        if (is("MediaWeight") && fs->caps.bMediaWeight)
            return SetAt(weight, base + (DWORD)offsetof(PTINFO, nPaperWeight), out);
        if (is("MediaColor") && fs->caps.bMediaColor)
            return SetAt(colour, base + (DWORD)offsetof(PTINFO, nPaperColor), out);
        if (is("MediaPrePunched") && fs->caps.bMediaPrePunched)
            return SetAt(punched, base + (DWORD)offsetof(PTINFO, nPaperPrePunched), out);
        return FALSE;
    }
    if (is("TreeDomainName"))
        return fs && fs->caps.bTreeDomainName && SetFrom(C[CB_TREEDOMAIN], out);
    if (is("ExpenseCode"))
        return fs && fs->caps.bExpenseCode && SetFrom(C[CB_EXPENSECODE], out);
    // The binding edge under the keyword that fits the sheet.
    {
        // One field serves all three keywords, but only the one fitting the sheet is bound. With
        // the capability set and direction 1, BindingEdge_PRN_Landscape reaches nBinding and the
        // portrait keyword finds nothing. A row still carrying the old keyword would therefore
        // lose its value.
        LPCSTR edge = "BindingEdge_MFP";
        if (fs && fs->caps.bBindingEdge) {
            int dir = GetNupSheetDirection(poem);
            edge = dir == 0 ? "BindingEdge_PRN_Portrait" : dir == 1 ? "BindingEdge_PRN_Landscape" : "BindingEdge_MFP";
        }
        if (EqualWA(kw, edge, FALSE))
            return SetFrom(C[CB_BINDING], out);
    }
    // Fields that follow a unit choice.
    const BOOL bindInch = poem->byBindingUnit != 0, shiftInch = poem->byImageShiftUnit != 0;
    // The millimetre and inch values are separate fields, and a unit byte other than 0 selects the
    // inch one. With byBindingUnit at 1, BindShift_Front leads to nBindingUp_Inch, with 0 to
    // nBindingUp. Nothing is converted here: the same control simply shows another field once the
    // unit has changed and the table is bound again.
    if (is("BindShift_Front"))
        return SetFrom(C[bindInch ? CB_BINDUP_INCH : CB_BINDUP], out);
    if (is("BindShift_Back"))
        return SetFrom(C[bindInch ? CB_BINDDOWN_INCH : CB_BINDDOWN], out);
    if (is("ImgShiftMFP_FrontH"))
        return SetFrom(C[shiftInch ? CB_FRONT_X_INCH : CB_FRONT_X], out);
    if (is("ImgShiftMFP_FrontV"))
        return SetFrom(C[shiftInch ? CB_FRONT_Y_INCH : CB_FRONT_Y], out);
    if (is("ImgShiftMFP_BackH"))
        return SetFrom(C[shiftInch ? CB_BACK_X_INCH : CB_BACK_X], out);
    if (is("ImgShiftMFP_BackV"))
        return SetFrom(C[shiftInch ? CB_BACK_Y_INCH : CB_BACK_Y], out);
    if (is("PBSpinWidth"))
        return SetFrom(C[poem->byPBUnit ? CB_PBSPINE_INCH : CB_PBSPINE], out);
    // Here each unit has its own keyword. Only the keyword of the current unit is bound, and the
    // other one finds no field.
    if (poem->byTABImageShiftUnit ? is("TABImageShift_Inch") : is("TABImageShift_MM"))
        return SetFrom(C[poem->byTABImageShiftUnit ? CB_TABSHIFT_INCH : CB_TABSHIFT], out);
    // Post-inserter covers.
    if (fs && fs->caps.bPICover) {
        static const char *const pi[] = {"PIFrontCover", "PIFrontCover_op", "PIFInsertPage",
                                         "PIBackCover",  "PIBackCover_op",  "PIBInsertPage"};
        // Position k in the keyword list is also the distance from CB_PIFCOVER, so the list and
        // the enumerators must keep the same order.
        for (int k = 0; k < 6; k++)
            if (is(pi[k]))
                return SetFrom(C[CB_PIFCOVER + k], out);
    }
    // Colour mode: the list's keyword stands for the mode on every model, so
    // that the rules can ask for it where no page shows the list.
    if (is("SelectColor"))
        return SetFrom(C[CB_COLORMODE], out);
    // TwoColors and SelectColor_RB exclude each other: the first is bound only on models with
    // b2Color, the second only on those without.
    if (fs && fs->caps.b2Color) {
        if (is("TwoColors"))
            return SetFrom(C[CB_TWOCOLORS], out);
    } else if (is("SelectColor_RB")) {
        return SetFrom(C[CB_COLORMODE_RB], out);
    }
    // Colour adjustment by object: the photo or text group, or the common one.
    const BYTE ms = poem->ColorAdjustMFP.nMatchSettings, mt = poem->ColorAdjustMFP.nMatchType;
    static const char *const adj[] = {"ColAdj_ColorMatchType", "ColAdj_Saturation", "ColAdj_Cyan", "ColAdj_Magenta",
                                      "ColAdj_Yellow", "ColAdj_Black", "ColAdj_PureBlack", "ColAdj_Screen",
                                      "ColAdj_Smoothing"};
    // Offsets of the per-object groups: row 0 is the photo group, row 1 the text group. The
    // columns follow the order of the keywords above and of the nine enumerators from
    // CB_MATCHALL_TYPE; a column moved in one of the three places would tie a slider to another
    // setting.
    const DWORD each[2][9] = {
        {(DWORD)offsetof(OEMDEV, ColorAdjustMFP.EachPhoto.Match.nType),
         (DWORD)offsetof(OEMDEV, ColorAdjustMFP.EachPhoto.Match.nSaturation),
         (DWORD)offsetof(OEMDEV, ColorAdjustMFP.EachPhoto.Balance.nCyan),
         (DWORD)offsetof(OEMDEV, ColorAdjustMFP.EachPhoto.Balance.nMagenta),
         (DWORD)offsetof(OEMDEV, ColorAdjustMFP.EachPhoto.Balance.nYellow),
         (DWORD)offsetof(OEMDEV, ColorAdjustMFP.EachPhoto.Balance.nBlack),
         (DWORD)offsetof(OEMDEV, ColorAdjustMFP.EachPhoto.Others.nPureBlack),
         (DWORD)offsetof(OEMDEV, ColorAdjustMFP.EachPhoto.Others.nScreen),
         (DWORD)offsetof(OEMDEV, ColorAdjustMFP.EachPhoto.Others.nSmoothing)},
        {(DWORD)offsetof(OEMDEV, ColorAdjustMFP.EachText.Match.nType),
         (DWORD)offsetof(OEMDEV, ColorAdjustMFP.EachText.Match.nSaturation),
         (DWORD)offsetof(OEMDEV, ColorAdjustMFP.EachText.Balance.nCyan),
         (DWORD)offsetof(OEMDEV, ColorAdjustMFP.EachText.Balance.nMagenta),
         (DWORD)offsetof(OEMDEV, ColorAdjustMFP.EachText.Balance.nYellow),
         (DWORD)offsetof(OEMDEV, ColorAdjustMFP.EachText.Balance.nBlack),
         (DWORD)offsetof(OEMDEV, ColorAdjustMFP.EachText.Others.nPureBlack),
         (DWORD)offsetof(OEMDEV, ColorAdjustMFP.EachText.Others.nScreen),
         (DWORD)offsetof(OEMDEV, ColorAdjustMFP.EachText.Others.nSmoothing)}};
    for (int k = 0; k < 9; k++)
        if (is(adj[k])) {
            const CTRLBINDING &all = C[CB_MATCHALL_TYPE + k];
            // With nMatchSettings at 1 each object has its own values: nMatchType 1 selects the
            // photo group and any other value the text group. ColAdj_Cyan with 1 and 1 thus
            // reaches EachPhoto.Balance.nCyan. Otherwise the common group is used through the
            // binding as listed.
            if (ms == 1)
                return SetAt(all, each[mt == 1 ? 0 : 1][k], out);
            return SetFrom(all, out);
        }
    // Colour profiles.
    if (fs && fs->caps.bColorAdjustIccProf) {
        // The distance from the first of three fields: 0 image, 1 graphics, 2 characters. Common
        // adjustment, where nMatchSettings is not 1, also gives 2 and so uses the character
        // profile, whatever nMatchType says.
        const int which = ms == 1 && mt == 1 ? 0 : ms == 1 && mt == 2 ? 1 : 2;
        if (is("ColAdj_RGBProf"))
            return SetFrom(C[CB_IMGRGB + which], out);
        if (is("ColAdj_DestinationProf"))
            return SetFrom(C[CB_IMGDEST + which], out);
    } else {
        static const char *const prof[] = {"Img_RGBProf",  "Img_Destination",  "Text_RGBProf",
                                           "Text_Destination", "Graph_RGBProf", "Graph_Destination"};
        // Models without the capability have a pair of profile keywords for each object, and each
        // leads to its own field. These are the same record fields the ColAdj_ keywords reach on
        // the other models.
        for (int k = 0; k < 6; k++)
            if (is(prof[k]))
                return SetFrom(C[CB_IMGRGB2 + k], out);
    }
    return FALSE;
}

} // namespace

// Tells which field of the settings record a keyword stands for at this moment. FALSE means the
// keyword has none on this model or in this state, and the output is then left as it was. Keywords
// are compared without regard to case.
BOOL FindOemBinding(const PDMODEL *pModel, const OEMDEV *poem, LPCWSTR kw, BOOL bAutoTray, CTRLBINDING *out)
{
    if (!poem || !kw || !out)
        return FALSE;
    // The conditional entries, then the unconditional ones; the last match
    // wins.
    BOOL found = FindCondBinding(pModel, poem, kw, bAutoTray, out);
    // The loop does not stop at a match, which is what makes the last row win. An unconditional
    // row would also replace a conditional result, so a keyword whose field depends on the model
    // or settings must not be added to g_CtrlBindings.
    for (int i = 0; i < g_nCtrlBindings; i++)
        if (EqualWA(kw, g_CtrlBindings[i].pszKeyword, FALSE)) {
            *out = g_CtrlBindings[i];
            found = TRUE;
        }
    return found;
}

// Reads the value a row is bound to and widens it to LONG according to the row's type. The byte
// 0xFF reads as 255 for CTRLV_BYTE and as -1 for CTRLV_CHAR. An unbound row and an unknown type
// both read as 0, so a caller that must tell them from a real 0 has to look at pValue and
// nValueType. Wider values are copied bytewise because the records are packed.
LONG ReadBoundValue(const void *p, const CTRLITEM *row)
{
    if (!p || !row)
        return 0;
    switch (row->nValueType) {
    case 1: case 2: case 3: case 7: case 8: case 10: {
        LONG v;
        memcpy(&v, p, sizeof v);
        return v;
    }
    case CTRLV_BYTE:
        return *(const BYTE *)p;
    case CTRLV_SHORT: {
        SHORT v;
        memcpy(&v, p, sizeof v);
        return v;
    }
    case CTRLV_WORD: {
        WORD v;
        memcpy(&v, p, sizeof v);
        return v;
    }
    case CTRLV_CHAR:
        return (signed char)*(const BYTE *)p;
    default:
        return 0;
    }
}

// The counterpart of ReadBoundValue, writing exactly the width of the field so that its neighbours
// stay untouched. The value is cut, not checked: 300 written to a byte field is stored as 44, and
// -1 in a CTRLV_WORD field reads back as 65535. Callers must keep values in range. A null target
// or unknown type writes nothing.
void WriteBoundValue(const CTRLITEM *row, void *p, LONG v)
{
    if (!p || !row)
        return;
    switch (row->nValueType) {
    case 1: case 2: case 3: case 7: case 8: case 10:
        memcpy(p, &v, sizeof v);
        break;
    case CTRLV_BYTE:
    case CTRLV_CHAR:
        *(BYTE *)p = (BYTE)v;
        break;
    case CTRLV_SHORT:
    case CTRLV_WORD: {
        WORD w = (WORD)v;
        memcpy(p, &w, sizeof w);
        break;
    }
    default:
        break;
    }
}

// Points each row at the field holding its value in the records of the context. The rows keep raw
// pointers into those records, so the records must outlive the binding, and the table must be
// bound again for other records or after a setting that moves a field has changed. Within a row,
// later steps replace what earlier ones found.
void BindControlValues(CTRLTABLE *t, const CTRLBINDCTX *c)
{
    if (!t || !t->pRows || !c)
        return;
    // All rows are cleared first, so a keyword that has no field this time does not keep a pointer
    // from the previous binding.
    for (LONG i = 0; i < t->nRows; i++) {
        t->pRows[i].pValue = NULL;
        t->pRows[i].nValueType = 0;
        t->pRows[i].bDevSetting = FALSE;
    }
    const FEATURESET *fs = c->pModel ? c->pModel->pFeatureSet : NULL;
    // Has to come before the loop: the sheet's direction may have changed since the last binding,
    // and FindOemBinding matches only the keyword of the present direction.
    if (fs && fs->caps.bBindingEdge && c->pOem)
        SyncBindingEdgeRow(t, c->pModel, c->pUi, c->pOem);
    static const struct {
        const char *kw;
        DWORD off;
        LONG type;
    } kDevFields[] = {
        {"EncryptionKey", offsetof(DEVOPTION, nEncryptionKey), CTRLV_SHORT},
        {"Quorideck", offsetof(DEVOPTION, byQuorideck), CTRLV_BYTE},
        {"AutoAcquisition", offsetof(DEVOPTION, bAutoAcquisition), CTRLV_SHORT},
        {"DestCustomize", offsetof(DEVOPTION, byDestCustomize), CTRLV_BYTE},
        {"EMFSpool", offsetof(DEVOPTION, nEMFSpool), CTRLV_SHORT},
        {"DisplayConstMsg", offsetof(DEVOPTION, nDisplayConstMsg), CTRLV_SHORT},
        {"UseServerForm", offsetof(DEVOPTION, nUseServerForm), CTRLV_SHORT},
        {"FirstSheetAll", offsetof(DEVOPTION, nFirstSheetAll), CTRLV_SHORT},
        {"HardSecurityMode", offsetof(DEVOPTION, nHardSecurityMode), CTRLV_SHORT},
        {"VerifyAuthentic", offsetof(DEVOPTION, nVerifyAuthentic), CTRLV_SHORT},
        {"PopupAuthenticDlg", offsetof(DEVOPTION, nPopupAuthenticDlg), CTRLV_SHORT},
    };
    // Keywords that belong to the device settings but have no field in this table. They get only
    // the bDevSetting flag, and their rows stay without a value unless another step binds them.
    static const char *const kDevOnly[] = {
        "MediaTypeList_Tray", "MediaTypeInfoSetting", "EncryptionKey_op", "RefreshOption", "AcquisitionSetting",
        "StartUp", "MediaType_Size", "MediaType_Orientation", "MediaType_Paper", "MediaType_Weight",
        "MediaType_Color", "MediaType_Hole", "DestPrinterName_op", "CustomPaperList", "Paper_Add", "Paper_Del",
        "Paper_Name", "Paper_Unit"};
    for (LONG i = 0; i < t->nRows; i++) {
        CTRLITEM &row = t->pRows[i];
        if (c->pOem && !row.bDevDepend) {
            CTRLBINDING b;
            if (FindOemBinding(c->pModel, c->pOem, row.szKeyword, c->bAutoTrayEdited, &b)) {
                row.pValue = (BYTE *)c->pOem + b.dwOffset;
                row.nValueType = b.nValueType;
            }
        }
        if (c->pDevOption) {
            if (row.bDevOption) {
                // The value slot of the installed option of that keyword;
                // options beyond the block's slots have none.
                const DEVOPTIONITEM *o = c->pModel ? c->pModel->pDevOptionTable : NULL;
                for (; o && o->szKeyword[0]; o++)
                    if (EqualWA(row.szKeyword, o->szKeyword, TRUE))
                        break;
                if (o && o->szKeyword[0] && o->nIndex >= 0 && o->nIndex < DEVOPTION_MAX_OPTIONS) {
                    // The slots form an array of LONG, so the option with nIndex 3 lies 12 bytes
                    // after the start of nOptionValue. The index comes from the model's option
                    // table, not from the position of the row.
                    row.pValue = (BYTE *)c->pDevOption + offsetof(DEVOPTION, nOptionValue) + sizeof(LONG) * o->nIndex;
                    row.nValueType = CTRLV_DEVOPT;
                }
                // Set even when no slot was found, so the row still counts as a device setting
                // although it has no value.
                row.bDevSetting = TRUE;
            } else if (!row.bDevDepend) {
                for (auto &f : kDevFields)
                    if (EqualWA(row.szKeyword, f.kw, FALSE)) {
                        row.pValue = (BYTE *)c->pDevOption + f.off;
                        row.nValueType = f.type;
                        row.bDevSetting = TRUE;
                    }
                for (const char *k : kDevOnly)
                    if (EqualWA(row.szKeyword, k, FALSE))
                        row.bDevSetting = TRUE;
            }
        }
        // The custom paper fields are bound only when a control has changed; with 0 as the changed
        // control these two rows keep what the steps above gave them. The width is read at byte 40
        // of the caller's record and the length at byte 44.
        if (c->pCustomPaper && !row.bDevDepend && c->nChangedCtrlId != 0) {
            if (EqualWA(row.szKeyword, "Paper_Width", FALSE) || EqualWA(row.szKeyword, "Paper_Length", FALSE)) {
                row.pValue = c->pCustomPaper + (EqualWA(row.szKeyword, "Paper_Width", FALSE) ? 40 : 44);
                row.nValueType = CTRLV_DEVOPT;
                row.bDevSetting = TRUE;
            }
        }
        if (row.bDevDepend && c->pUi && c->pUi->DDProc.DDProc_FeatureNameValuePtr) {
            // PDDEVDEP resolves its own keywords and reports the value type through the last
            // argument. It gets both records as they are, and either may be null. A null answer
            // leaves the row unbound, as no earlier step binds a dependent row's value.
            CHAR kw[32];
            NarrowKey(kw, row.szKeyword);
            DWORD type = 0;
            void *p = c->pUi->DDProc.DDProc_FeatureNameValuePtr(kw, c->pOem, c->pDevOption, &type);
            if (p) {
                row.pValue = p;
                row.nValueType = (LONG)type;
            }
        }
    }
}

// ---- the process's tables ------------------------------------------------------------

void BuildConstraintTables(PDMODEL *pModel, PDUIMODEL *pUi)
{
    if (!pUi)
        return;
    // The old index goes before the table it was built over, and both before their replacements
    // are made, so this function can run again for the same model without leaking.
    FreeConstraintIndex(pUi);
    FreeControlTable(pUi);
    pUi->pCtrlTable = BuildControlTable(pModel, pUi);
    // The index is built from the finished table and therefore comes last. If the table could not
    // be made or there are no rules, pConstrIndex stays null.
    if (pUi->pCtrlTable && pUi->pConstr)
        pUi->pConstrIndex = BuildConstraintIndex(pUi->pConstr, pUi->pCtrlTable, pModel);
}

// Clearing the pointer makes a second call harmless. Sheets' copies are not touched, since they
// have their own rows and marks.
void FreeControlTable(PDUIMODEL *pUi)
{
    if (!pUi)
        return;
    DestroyControlTable(pUi->pCtrlTable);
    pUi->pCtrlTable = NULL;
}

// Call this before FreeControlTable, as BuildConstraintTables does. The pointer is cleared so that
// nothing reaches the freed index through the UI model.
void FreeConstraintIndex(PDUIMODEL *pUi)
{
    if (!pUi)
        return;
    DestroyConstraintIndex(pUi->pConstrIndex);
    pUi->pConstrIndex = NULL;
}
