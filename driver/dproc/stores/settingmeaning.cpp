// The meaning of a settings record's fields on this model.
#include "pdbase.h"
#include "stores/settingmeaning.h"
#include "stores/settingbundle.h"
#include "stores/perpagelist.h"
#include "stores/wmstore.h"
#include "feature/optiontable.h"
#include "devmode/devmodecheck.h"
#include "devmode/fielddesc.h"
#include "feature/paperid.h"
#include "sheet/pagegeom.h"
#include "pdmodule.h"
#include "model/uimodel.h"
#include "model/profiles.h"
#include "model/pagelist.h"
#include "model/helpers.h"
#include "model/paperindex.h"
#include "userreg/perpagelist.h"
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <set>
#include <string>
#include <vector>

namespace {

BOOL Fault(SETTINGFAULT *f, const char *key, const char *fmt, ...)
{
    if (f) {
        snprintf(f->szKey, sizeof(f->szKey), "%s", key);
        va_list ap;
        va_start(ap, fmt);
        vsnprintf(f->szMsg, sizeof(f->szMsg), fmt, ap);
        va_end(ap);
    }
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
}

// The value of an integer field of the record, by its settings key.
bool FieldValue(const OEMDEV *p, const char *key, long long *out)
{
    DWORD n = 0;
    const OEMDEVKEY *rows = GetOEMDevKeyTable(&n);
    for (DWORD i = 0; i < n; i++) {
        if (strcmp(rows[i].szKey, key)) continue;
        const BYTE *at = (const BYTE *)p + rows[i].dwOffset;
        switch (rows[i].byKind) {
        case PDFK_BYTE: *out = *at; return true;
        case PDFK_CHAR: *out = (signed char)*at; return true;
        case PDFK_WORD: { WORD v; memcpy(&v, at, 2); *out = v; return true; }
        case PDFK_SHORT: { SHORT v; memcpy(&v, at, 2); *out = v; return true; }
        case PDFK_DWORD: { DWORD v; memcpy(&v, at, 4); *out = v; return true; }
        case PDFK_LONG: { LONG v; memcpy(&v, at, 4); *out = v; return true; }
        default: return false;
        }
    }
    return false;
}

// A field with a fixed set of codes: the codes, then what they mean.
struct CodeRule {
    const char *key;
    signed char codes[20]; // ends at -1
    const char *meaning;
};
const CodeRule kCodeRules[] = {
    {"nOrientation", {1, 2, -1}, "1 portrait, 2 landscape"},
    {"bNup", {0, 1, -1}, "0 off, 1 on"},
    {"nNup", {1, 2, 3, 4, 5, 7, 8, 9, -1}, "1 2-up, 2 4-up, 3 6-up, 4 9-up, 5 16-up, 7-9 posters 2x2, 3x3, 4x4"},
    {"nPageLayout", {0, 1, 2, 3, 4, 5, 6, 7, -1}, "0 to 7, the eight page orders"},
    {"bPageBorder", {1, 2, -1}, "1 frame, 2 line"},
    {"bRotate180", {0, 1, -1}, "0 off, 1 on"},
    {"bStopBlankPaper", {0, 1, -1}, "0 off, 1 on"},
    {"nDuplex", {1, 2, 3, -1}, "1 simplex, 2 duplex, 3 booklet"},
    {"nBookletOrder", {1, 2, 3, 4, -1}, "1 left, 2 right, 3 top, 4 bottom"},
    {"nBinding", {0, 1, 2, 3, 4, 5, 6, 7, 12, 13, 14, 15, 16, 17, -1},
     "0-7 the long- and short-edge positions, 12 long edge, 13 short edge, 14 automatic, 15 left, 16 right, 17 top"},
    {"bScaleAuto", {0, 1, -1}, "0 manual, 1 automatic"},
    {"nColorMode", {0, 1, 2, -1}, "0 full colour, 1 greyscale, 2 two colours"},
    {"nOverlay", {0, 2, 3, 4, 5, -1}, "0 none, 2 all pages, 3 first page, 4 even pages, 5 odd pages"},
    {"nTTFont", {0, 1, -1}, "0 substitute printer fonts, 1 never substitute"},
    {"nPrintPosition", {0, 1, 2, -1}, "0 top edge, 1 centre, 2 back edge"},
    {"nFrontCoverMode", {1, 2, 3, 4, 5, -1},
     "1 blank, 2 printed one side, 3 printed both sides, 4 blank by the printer, 5 printed by the printer"},
    {"byUnitInUserDefPaper", {0, 1, -1}, "0 mm, 1 inch"},
    {"byUnitOutUserDefPaper", {0, 1, -1}, "0 mm, 1 inch"},
    {"byBindingUnit", {0, 1, -1}, "0 mm, 1 inch"},
    {"byImageShiftUnit", {0, 1, -1}, "0 mm, 1 inch"},
    {"nBindingMode", {0, 1, -1}, "0 parallel, 1 automatic"},
    {"bMusenToji", {0, 1, -1}, "0 off, 1 on"},
    {"bBookletBorder", {0, 1, -1}, "0 off, 1 on"},
    {"nPosterMarginLine", {0, 1, -1}, "0 off, 1 on"},
    {"bNupBorder_ui", {0, 1, -1}, "0 off, 1 on"},
    {"nBackCoverMode", {1, 2, 3, 4, 5, -1},
     "1 blank, 2 printed one side, 3 printed both sides, 4 blank by the printer, 5 printed by the printer"},
    {"nImgShiftSetting", {0, 1, -1}, "0 by the driver, 1 by the printer"},
    {"ImgShiftFronSide.byHShift", {0, 1, -1}, "0 left, 1 right"},
    {"ImgShiftFronSide.byVShift", {0, 1, -1}, "0 top, 1 bottom"},
    {"ImgShiftBackSide.byHShift", {0, 1, -1}, "0 left, 1 right"},
    {"ImgShiftBackSide.byVShift", {0, 1, -1}, "0 top, 1 bottom"},
    {"nStampType", {0, 1, -1}, "0 fixed stamp, 1 registered stamp"},
    {"nFixedStamp", {1, 2, 3, 4, 5, 6, 7, 8, -1}, "the fixed stamps 1 to 8"},
    {"nRecordStamp", {1, 2, 3, 4, 5, 6, 7, 8, -1}, "the printer's stamp slots 1 to 8"},
    {"nCPE_CP_Placement", {0, 1, -1}, "0 front, 1 back"},
    {"nCPE_SS_Placement", {0, 1, -1}, "0 front, 1 back"},
    {"nBackPattern", {1, 2, 3, 4, 5, 6, 7, 8, -1}, "the background patterns 1 to 8"},
    {"nDateFormat", {0, 1, 2, 3, 4, -1}, "0 YY/MM/DD, 1 MMM DD, YYYY, 2 MM/DD/YY, 3 DD MMM YYYY, 4 DD/MM/YY"},
    {"nTimeFormat", {0, 1, 2, -1}, "0 none, 1 H:MM, 2 HH:MM"},
    {"ColorICM.nMethod", {1, 2, 3, 4, -1}, "1 none, 2 host, 3 printer, 4 printer calibration"},
    {"ColorICM.nIntent", {1, 2, 3, 4, -1}, "1 graphics, 2 pictures, 3 proof, 4 match"},
    {"ColorAdjustMFP.nMatchSettings", {0, 1, -1}, "0 one setting for all objects, 1 a setting per object"},
    {"ColorAdjustMFP.nMatchType", {0, 1, 2, -1}, "0 text, 1 photo, 2 graphics"},
    {"ColorAdjustMFP.EachEtc.nMatchBalance", {1, 2, 3, -1}, "1 auto, 2 as text, 3 as photo"},
    {"ColorAdjustMFP.EachEtc.nScreenSmooth", {1, 2, 3, -1}, "1 auto, 2 as text, 3 as photo"},
};

// The colour-adjustment groups (all objects, text, photos) share their codes.
const char *const kColorAdjustGroups[] = {"ColorAdjustMFP.MatchAll.", "ColorAdjustMFP.EachText.Match.",
                                          "ColorAdjustMFP.EachPhoto.Match."};
const char *const kColorOthersGroups[] = {"ColorAdjustMFP.OthersAll.", "ColorAdjustMFP.EachText.Others.",
                                          "ColorAdjustMFP.EachPhoto.Others."};
const CodeRule kColorAdjustRules[] = {
    {"nType", {0, 1, 2, 3, -1}, "0 auto, 1 vivid, 2 photo, 3 colour"},
};
const CodeRule kColorOthersRules[] = {
    {"nPureBlack", {0, 1, 2, -1}, "0 auto, 1 off, 2 on"},
    {"nScreen", {0, 1, 2, 3, -1}, "0 auto, 1 gradation, 2 resolution, 3 high resolution"},
    {"nSmoothing", {0, 1, 2, 3, 4, -1}, "0 auto, 1 off, 2 dark, 3 medium, 4 light"},
};

// Switches: 0 off, 1 on.
const char *const kSwitches[] = {
    "bCollate", "bJobOffset", "bPaperOption1", "bPaperOption2", "bChapterMode", "bBinding", "bBindingSame",
    "bImgShift", "bImgShiftBackAuto", "bStaple", "bPunch", "bCenterStapleFold", "bCenterErase", "bFolding",
    "bTrim", "bLayout", "bPageLoop", "bPileMode", "bTandem", "bPaperArrangement", "bFrontCover", "bBackCover",
    "bOHP", "CoverMFP.bPIFCover", "CoverMFP.bPIBCover", "CoverMFP.bUsePerPageSet", "bWmk", "WmkInfo.bBkGrnd",
    "WmkInfo.bFstPg", "WmkInfo.bMultiStamp", "bHeadFooter", "bNumbering", "bDateStamp", "bPageStamp",
    "bHFE_PrintHeader", "bHFE_PrintFooter", "bCopyProtect", "bStamp", "bTimeDate", "bSerialNo",
    "bDistributionNumber", "bJobNumber", "bCompositeMethod", "DateTimePageNo.bDateTime", "DateTimePageNo.bPageNo",
    "DateTimePageNo.bPN_PrintCoverCK", "bOverlay", "bCreateForm", "bGlossyMode", "bTonerSave", "bPoint4Char",
    "bDiminBarcode", "bColorSeparation", "bSmoothing", "bDraftPrint", "bThinning", "bPrintBlack",
    "bMatchPaperColor", "bRectOutMode", "PTInfoAuto.nPaperPrePunched", "bEmailNotify",
};

// Fields whose choices are the rows of one of the sheet's option lists (as
// the description leaves them): the list's ids are the values.
struct SheetListRule {
    const char *key;
    int list; // OPTLIST_*
};
const SheetListRule kSheetLists[] = {
    {"nNumberingType", OPTLIST_NME_TYPE},
    {"nNumberingMode", OPTLIST_NME_PAGETOPRINT},
    {"nNumberingColor", OPTLIST_NME_COLOR},
    {"nDateStampMode", OPTLIST_HF_DATEPAGETOPRINT},
    {"nPageStampMode", OPTLIST_HF_PRINTPAGE},
    {"nHFE_DevSetting", OPTLIST_HFE_SELECTDEV},
    {"nHFE_PagetoPrint", OPTLIST_HFE_PAGETOPRINT},
    {"nHFE_TextColor", OPTLIST_HFE_TEXTCOLOR},
    {"nPattern", OPTLIST_CP_PATTERN},
    {"nPatternSize", OPTLIST_CP_PATTERNSIZE},
    {"nAngle", OPTLIST_CP_ANGLE},
    {"nCPE_CP_Color", OPTLIST_CPE_CP_COLOR},
    {"nCPE_SS_Color", OPTLIST_CPE_SS_COLOR},
    {"DateTimePageNo.nDT_PagetoPrint", OPTLIST_DPE_DT_PAGETOPRINT},
    {"DateTimePageNo.nDT_Color", OPTLIST_DPE_DT_COLOR},
    {"DateTimePageNo.nDT_Position", OPTLIST_DPE_DT_POSITION},
    {"DateTimePageNo.nPN_PrintCover", OPTLIST_DPE_PN_PRINTCOVER},
    {"DateTimePageNo.nPN_PrintNumColor", OPTLIST_DPE_PN_COLOR},
    {"DateTimePageNo.nPN_PrintNumPos", OPTLIST_DPE_PN_POSITION},
    {"nFormLaying", OPTLIST_OVL_PLACEMENT},
    {"WmkInfo.nStyle", OPTLIST_WM_STYLE},
    {"WmkInfo.wFrame", OPTLIST_WM_BOX},
    {"nColorMatch", OPTLIST_COLORSETTING},
    {"nSelectTwoColors", OPTLIST_TWOCOLORS},
    {"nColorPattern", OPTLIST_PATTERN},
    {"nCompressMode", OPTLIST_IMAGECOMPRESSION},
    {"nPrintBlack", OPTLIST_PRINTWITHBLACK_OP},
    {"nColorGraphics", OPTLIST_GRAPHICS},
    {"nSimCMYKGray", OPTLIST_SIMU_CMYKGRAY},
    {"nEdgeType", OPTLIST_EDGETYPE_OP},
};

// Colour fields whose choices are the rows of the sheet's colour lists (by
// their ids), a fixed code the colour boxes store without a row, and the
// numbers of the registered profiles (first + index).
struct ColourRule {
    const char *key;
    int lists[3]; // OPTLIST_*, -1 none
    int fixed;    // -1 none
    int firstRegistered; // 0 none
};
const ColourRule kColourRules[] = {
    {"ColorImage.nColorChg", {OPTLIST_IMG_RGBCOLORMATCH, -1, -1}, -1, 0},
    {"ColorImage.nScreen", {OPTLIST_IMG_HALFTONE, -1, -1}, -1, 0},
    {"ColorImage.nMkBlack", {OPTLIST_IMG_RGBGRAY, -1, -1}, -1, 0},
    {"ColorChar.nColorChg", {OPTLIST_TEXT_RGBCOLORMATCH, -1, -1}, -1, 0},
    {"ColorChar.nScreen", {OPTLIST_TEXT_HALFTONE, -1, -1}, -1, 0},
    {"ColorChar.nMkBlack", {OPTLIST_TEXT_RGBGRAY, -1, -1}, -1, 0},
    {"ColorGraphics.nColorChg", {OPTLIST_GRAPH_RGBCOLORMATCH, -1, -1}, -1, 0},
    {"ColorGraphics.nScreen", {OPTLIST_GRAPH_HALFTONE, -1, -1}, -1, 0},
    {"ColorGraphics.nMkBlack", {OPTLIST_GRAPH_RGBGRAY, -1, -1}, -1, 0},
    {"nCommonRGBColor", {OPTLIST_RGBPROF, -1, -1}, -1, 0},
    {"nImageRGBColor", {OPTLIST_IMG_RGBPROF_FULL, OPTLIST_IMG_RGBPROF, OPTLIST_COLADJ_RGBPROF}, -1, 256},
    {"nCharRGBColor", {OPTLIST_TEXT_RGBPROF_FULL, OPTLIST_TEXT_RGBPROF, OPTLIST_COLADJ_RGBPROF}, -1, 256},
    {"nGraphicsRGBColor", {OPTLIST_GRAPH_RGBPROF_FULL, OPTLIST_GRAPH_RGBPROF, OPTLIST_COLADJ_RGBPROF}, -1, 256},
    {"nSimProfileMode", {OPTLIST_SIMULATIONPROF, OPTLIST_COLADJ_SIMUPROF, -1}, -1, 128},
    {"nDestProfileMode", {OPTLIST_DESTINATIONPROF, OPTLIST_COLADJ_DESTPROF, -1}, 0, 128},
    {"nImageDestColor", {OPTLIST_COLADJ_DESTPROF, -1, -1}, 0, 128},
    {"nCharDestColor", {OPTLIST_COLADJ_DESTPROF, -1, -1}, 0, 128},
    {"nGraphDestColor", {OPTLIST_COLADJ_DESTPROF, -1, -1}, 0, 128},
};

// A choice of the list, and the list's choices for the message ("1 COPY,
// 2 CONFIDENTIAL").
bool SheetListHas(const OPTLIST &l, long long v, std::string *choices)
{
    bool found = false;
    for (DWORD i = 0; l.pRows && l.cbRow >= sizeof(OPTIONITEM) && i < l.nCapacity; i++) {
        const BYTE *row = l.pRows + (size_t)i * l.cbRow;
        OPTIONITEM head;
        memcpy(&head, row, sizeof head);
        if (!head.szKeyword[0]) break;
        found = found || head.nId == v;
        WCHAR name[48];
        GetRowName(row, name);
        std::string text = std::to_string(head.nId), shown;
        for (int k = 0; k < 48 && name[k]; k++) shown += name[k] < 0x80 ? (char)name[k] : '?';
        // A row named by its number ("5" tabs) is not named twice.
        if (!shown.empty() && shown != text) text += " " + shown;
        if (choices->size() + text.size() < 140) *choices += (choices->empty() ? "" : ", ") + text;
    }
    return found;
}

// A field that names an option of one of the description's finishing or
// quality lists, checked while its switch is on (the job reads it then), or
// always when the sheet shows the choice while the switch is off.
struct FeatureListRule {
    const char *key;
    const char *onKey; // null: always read or shown
    const void *rows;
    const char *what;
    bool noneToo; // the cover trays' "no tray" code stands beside the rows
};

// The option row of that id in a description list.
bool HasRow(const void *rows, long long id)
{
    return id >= -2147483647LL - 1 && id <= 2147483647LL && FindOptionRowById(rows, (LONG)id) != nullptr;
}

// The resolution rows: the pair of a row, and the pairs for the message.
bool HasResolution(const FEATURESET *pfs, long long h, long long v, std::string *pairs)
{
    bool found = false;
    for (const BYTE *r = (const BYTE *)pfs->pResolution; r;) {
        const RESOLUTIONITEM *row = (const RESOLUTIONITEM *)r;
        if (!row->szKeyword[0]) break;
        found = found || (row->nResoH == h && row->nResoV == v);
        // Two rows may share their dots and differ in depth: each is named.
        std::string name;
        for (int k = 0; k < 32 && row->szName[k]; k++) name += row->szName[k] < 0x80 ? (char)row->szName[k] : '?';
        std::string text = std::to_string(row->nResoH) + " x " + std::to_string(row->nResoV);
        if (!name.empty()) text += " \"" + name + "\"";
        if (pairs->size() + text.size() < 150) *pairs += (pairs->empty() ? "" : ", ") + text;
        if (row->cbSize < sizeof(OPTIONITEM)) break;
        r += row->cbSize;
    }
    return found;
}

bool CodesHave(const signed char *codes, long long v)
{
    for (const signed char *c = codes; *c >= 0; c++)
        if (v == *c) return true;
    return false;
}

// The switches, the fixed code sets of the groups, the sheet's option lists
// and the description's finishing and quality lists.
BOOL CheckChoices(const OEMDEV *p, const FEATURESET *pfs, SETTINGFAULT *f)
{
    long long v = 0;
    for (const char *key : kSwitches)
        if (FieldValue(p, key, &v) && v != 0 && v != 1)
            return Fault(f, key, "%s: %lld is not a value of this setting (0 off, 1 on)", key, v);
    for (int i = 0; i < OEMDEV_TRAYS; i++) {
        char key[48];
        snprintf(key, sizeof key, "PTInfoEach[%d].nPaperPrePunched", i);
        if (FieldValue(p, key, &v) && v != 0 && v != 1)
            return Fault(f, key, "%s: %lld is not a value of this setting (0 no, 1 pre-punched)", key, v);
    }
    auto groups = [&](const char *const *prefixes, const CodeRule *rules, size_t n) -> BOOL {
        for (size_t g = 0; g < 3; g++)
            for (size_t r = 0; r < n; r++) {
                std::string key = std::string(prefixes[g]) + rules[r].key;
                if (FieldValue(p, key.c_str(), &v) && !CodesHave(rules[r].codes, v))
                    return Fault(f, key.c_str(), "%s: %lld is not a value of this setting (%s)", key.c_str(), v,
                                 rules[r].meaning);
            }
        return TRUE;
    };
    if (!groups(kColorAdjustGroups, kColorAdjustRules, sizeof kColorAdjustRules / sizeof kColorAdjustRules[0]) ||
        !groups(kColorOthersGroups, kColorOthersRules, sizeof kColorOthersRules / sizeof kColorOthersRules[0]))
        return FALSE;
    const PDUIMODEL *ui = PdModule()->pUi;
    for (const SheetListRule &r : kSheetLists) {
        if (!ui || !FieldValue(p, r.key, &v)) continue;
        const OPTLIST &l = ui->OptList[r.list];
        std::string choices;
        if (!SheetListHas(l, v, &choices) && !choices.empty())
            return Fault(f, r.key, "%s: %lld is not a choice of this setting (%s)", r.key, v, choices.c_str());
    }
    // The download methods the Font Setting dialog offers.
    DWORD cbRow = 0;
    const BYTE *download = FindIndexedOptList(ui, "FontDownload", &cbRow);
    if (download && FieldValue(p, "nFontDownLoad", &v)) {
        std::string choices;
        bool found = false;
        int k = 0;
        for (const BYTE *row = download; row[offsetof(OPTIONITEM, szKeyword)]; row += cbRow, k++) {
            if (!IsOfferedFontDownloadRow(row, k)) continue;
            OPTIONITEM head;
            memcpy(&head, row, sizeof head);
            found = found || head.nId == v;
            WCHAR name[48];
            GetRowName(row, name);
            choices += (choices.empty() ? "" : ", ") + std::to_string(head.nId);
            if (name[0]) choices += " ";
            for (int c = 0; c < 48 && name[c]; c++) choices += name[c] < 0x80 ? (char)name[c] : '?';
        }
        if (!found && !choices.empty())
            return Fault(f, "nFontDownLoad", "nFontDownLoad: %lld is not a choice of this setting (%s)", v,
                         choices.c_str());
    }
    for (const ColourRule &r : kColourRules) {
        if (!ui || !FieldValue(p, r.key, &v)) continue;
        // The lists' rows once each by id; the rows of registered profiles
        // are named by their range.
        std::string choices;
        std::set<LONG> ids;
        for (int l : r.lists) {
            const OPTLIST *list = l >= 0 ? &ui->OptList[l] : nullptr;
            for (DWORD i = 0; list && list->pRows && list->cbRow >= sizeof(OPTIONITEM) && i < list->nCapacity; i++) {
                const BYTE *row = list->pRows + (size_t)i * list->cbRow;
                OPTIONITEM head;
                memcpy(&head, row, sizeof head);
                if (!head.szKeyword[0]) break;
                if (!ids.insert(head.nId).second) continue;
                if (r.firstRegistered && head.nId >= r.firstRegistered &&
                    head.nId < r.firstRegistered + PROFLIST_MAX)
                    continue;
                WCHAR name[48];
                GetRowName(row, name);
                std::string text = std::to_string(head.nId);
                if (name[0]) text += " ";
                for (int k = 0; k < 48 && name[k]; k++) text += name[k] < 0x80 ? (char)name[k] : '?';
                if (choices.size() + text.size() < 110) choices += (choices.empty() ? "" : ", ") + text;
            }
        }
        if (ids.empty()) continue; // the description offers no list
        bool found = v >= -2147483647LL - 1 && v <= 2147483647LL && ids.count((LONG)v);
        if (r.fixed >= 0 && !ids.count(r.fixed)) {
            found = found || v == r.fixed;
            choices = std::to_string(r.fixed) + " automatic" + (choices.empty() ? "" : ", ") + choices;
        }
        if (r.firstRegistered) {
            found = found || (v >= r.firstRegistered && v < r.firstRegistered + PROFLIST_MAX);
            choices += ", " + std::to_string(r.firstRegistered) + "-" +
                       std::to_string(r.firstRegistered + PROFLIST_MAX - 1) + " a registered profile";
        }
        if (!found)
            return Fault(f, r.key, "%s: %lld is not a choice of this setting (%s)", r.key, v, choices.c_str());
    }
    if (!pfs) return TRUE;
    const FeatureListRule kFeatureLists[] = {
        {"nOutBin", nullptr, pfs->pOutputTray, "output tray"},
        {"nOutputMode", nullptr, pfs->pOutputOrder, "output order"},
        {"nStapleMode", "bStaple", pfs->pStaple, "staple position"},
        {"nPunchNum", "bPunch", pfs->pHolePunch, "hole punch"},
        {"nFoldingMode", "bFolding", pfs->pFolding, "fold"},
        {"nLayoutMode", "bLayout", pfs->pCombination, "combination"},
        {"nOHPMode", "bOHP", pfs->pOHPInterleave, "interleave choice"},
        // The Quality page shows the smoothing choice while smoothing is off.
        {"nSmoothing", nullptr, pfs->pSmoothingOp, "smoothing choice"},
        {"nThinning", "bThinning", pfs->pThinningOp, "thinning choice"},
        {"nFrontCoverTray", "bFrontCover", pfs->pFCoverTray, "cover tray", true},
        {"nBackCoverTray", "bBackCover", pfs->pBCoverTray, "cover tray", true},
        {"CoverMFP.nPIFCoverTray", "CoverMFP.bPIFCover", pfs->pPIFrontCover, "cover tray"},
        {"CoverMFP.nPIBCoverTray", "CoverMFP.bPIBCover", pfs->pPIBackCover, "cover tray"},
        {"nOHPTray", "bOHP", pfs->pOHPIntTray, "interleave tray"},
    };
    for (const FeatureListRule &r : kFeatureLists) {
        const void *rows = r.rows;
        long long on = 1;
        if (!rows || (r.onKey && (!FieldValue(p, r.onKey, &on) || !on)) || !FieldValue(p, r.key, &v)) continue;
        if (r.noneToo && v == OEMDEV_COVER_TRAY_NONE) continue;
        if (!HasRow(rows, v))
            return Fault(f, r.key, "%s: %lld is no %s of this printer's list", r.key, v, r.what);
    }
    return TRUE;
}

// The binding margins as the sheet converts them (mm whole, inch in
// hundredths), in 64 bits: a description's limit may be any LONG.
long long MMToInch(long long mm) { return (mm * 1000 + 127) / 254; }
long long InchToMM(long long inch) { return ((inch * 254 + 50) / 100 + 5) / 10; }
// The shifts: tenths of a millimetre from thousandths of an inch.
long long ShiftInchToMM(long long inch) { return (inch * 254 + 500) / 1000; }

// The values the sheet lets one type: the zoom while it is not fitted, the
// binding margins and image shifts in both units (the unit typed in and the
// other one it converts to, so a unit switched afterwards keeps both in
// range), the division number.
BOOL CheckRanges(const OEMDEV *p, const FEATURESET *pfs, SETTINGFAULT *f)
{
    long long v = 0, autoZoom = 1;
    if (FieldValue(p, "bScaleAuto", &autoZoom) && !autoZoom && FieldValue(p, "nScale", &v)) {
        LONG lo = pfs && pfs->nZoomMin > 0 ? pfs->nZoomMin : 25, hi = pfs && pfs->nZoomMax > 0 ? pfs->nZoomMax : 400;
        if (v < lo || v > hi)
            return Fault(f, "nScale", "nScale: a zoom of %lld%% is outside what the sheet takes (%ld to %ld)", v,
                         (long)lo, (long)hi);
    }
    const PDUIMODEL *ui = PdModule()->pUi;
    if (!ui) return TRUE;
    // Each pair: the range in mm units, the inch range the sheet derives
    // from it, and the conversions it stores the other unit with.
    struct Pair {
        const char *mm, *inch, *what;
        int range;
        bool shift; // tenths of a mm and thousandths of an inch, else mm and hundredths
    } const kPairs[] = {
        {"nBindingUp", "nBindingUp_Inch", "a binding margin", RANGE_BINDSHIFT_FRONT, false},
        {"nBindingDown", "nBindingDown_Inch", "a binding margin", RANGE_BINDSHIFT_BACK, false},
        {"ImgShiftFronSide.nX", "ImgShiftFronSide.nX_Inch", "an image shift", RANGE_IMGSHIFTMFP_FRONTH, true},
        {"ImgShiftFronSide.nY", "ImgShiftFronSide.nY_Inch", "an image shift", RANGE_IMGSHIFTMFP_FRONTV, true},
        {"ImgShiftBackSide.nX", "ImgShiftBackSide.nX_Inch", "an image shift", RANGE_IMGSHIFTMFP_BACKH, true},
        {"ImgShiftBackSide.nY", "ImgShiftBackSide.nY_Inch", "an image shift", RANGE_IMGSHIFTMFP_BACKV, true},
    };
    for (const Pair &m : kPairs) {
        long long mn = ui->Limit[m.range].nMin, mx = ui->Limit[m.range].nMax;
        if (mn > mx) continue;
        long long inMin, inMax;
        if (m.shift) {
            long long aMin = mn < 0 ? -mn : mn, aMax = mx < 0 ? -mx : mx;
            inMin = aMin == aMax ? -(aMax * 1000 / 254) : (mn * 1000 + 253) / 254;
            inMax = aMin == aMax ? aMax * 1000 / 254 : mx * 1000 / 254;
        } else {
            inMin = (mn * 1000 + 253) / 254;
            inMax = mx * 1000 / 254;
        }
        auto toMM = [&](long long x) { return m.shift ? ShiftInchToMM(x) : InchToMM(x); };
        long long mmLo = mn < toMM(inMin) ? mn : toMM(inMin), mmHi = mx > toMM(inMax) ? mx : toMM(inMax);
        long long inLo = inMin < MMToInch(mn) ? inMin : MMToInch(mn);
        long long inHi = inMax > MMToInch(mx) ? inMax : MMToInch(mx);
        const char *mmUnit = m.shift ? "tenths of a millimetre" : "mm";
        const char *inUnit = m.shift ? "thousandths of an inch" : "hundredths of an inch";
        if (FieldValue(p, m.mm, &v) && (v < mmLo || v > mmHi))
            return Fault(f, m.mm, "%s: %s of %lld %s is outside what the sheet takes (%lld to %lld)", m.mm, m.what,
                         v, mmUnit, mmLo, mmHi);
        if (FieldValue(p, m.inch, &v) && (v < inLo || v > inHi))
            return Fault(f, m.inch, "%s: %s of %lld %s is outside what the sheet takes (%lld to %lld)", m.inch,
                         m.what, v, inUnit, inLo, inHi);
    }
    // The division number, while output is divided.
    long long divide = 0;
    const VALUELIMIT &d = ui->Limit[RANGE_DIVIDEFINISH];
    if (FieldValue(p, "bPageLoop", &divide) && divide && d.nMin <= d.nMax && FieldValue(p, "nPageLoopNum", &v) &&
        (v < d.nMin || v > d.nMax))
        return Fault(f, "nPageLoopNum",
                     "nPageLoopNum: %lld is outside the division numbers the sheet takes (%ld to %ld)", v,
                     (long)d.nMin, (long)d.nMax);
    return TRUE;
}

// A row's text as a message shows it (ASCII, others as '?').
template <size_t N> std::string Shown(const WCHAR (&w)[N])
{
    std::string s;
    for (size_t i = 0; i < N && w[i]; i++) s += w[i] >= 0x20 && w[i] < 0x7F ? (char)w[i] : '?';
    return s;
}

// A length in both units of a dialog that keeps the two in step: the
// metric member within the dialog's range, or what a length typed in the
// other unit within its range converts to, and the inch twin the same way
// round (a length typed at a bound converts to a twin a step beyond the
// other unit's bound).
struct TwinRange {
    long long mmLo, mmHi, inLo, inHi;
};
template <class ToInch, class ToMM>
TwinRange BothUnits(long long mn, long long mx, long long inMin, long long inMax, ToInch toInch, ToMM toMM)
{
    TwinRange r;
    r.mmLo = mn < toMM(inMin) ? mn : toMM(inMin);
    r.mmHi = mx > toMM(inMax) ? mx : toMM(inMax);
    r.inLo = inMin < toInch(mn) ? inMin : toInch(mn);
    r.inHi = inMax > toInch(mx) ? inMax : toInch(mx);
    return r;
}

// The sizes of the paper as the dialogs that make them hold them.  A paper
// of the printer's list has its own size and margins (the sheet takes both
// from its row: a record whose size differs would print every page laid on
// another sheet than the one it asks for); the user-defined sizes, in and
// out, stand within what the Custom Size dialog takes in either unit; a
// custom paper of the printer within what its Custom Paper Sizes dialog
// takes; the output size follows the paper, or is its own paper's.
BOOL CheckPaperSizes(const OEMDEV *p, const FEATURESET *pfs, SETTINGFAULT *f)
{
    if (!pfs || !pfs->pPaperSize) return TRUE;
    const char *const kDims[2] = {"width", "length"};
    // The user-defined sizes, in and out.
    const LONG unit = UserPaperInchUnit();
    const char *inchName = unit == 1000 ? "thousandths of an inch" : "hundredths of an inch";
    for (int d = 0; d < 2; d++) {
        LONG mn, mx, inMin, inMax;
        GetUserPaperRange(d, &mn, &mx);
        GetUserPaperInchRange(d, &inMin, &inMax);
        if (mn <= 0 || mn > mx) continue;
        const TwinRange r = BothUnits(
            mn, mx, inMin, inMax, [](long long v) { return (long long)UserPaperMMToInch((LONG)v); },
            [](long long v) { return (long long)UserPaperInchToMM((LONG)v); });
        const SIZE16 inMM = p->sizInUserDefPaperMM, outMM = p->sizOutUserDefPaperMM;
        const SIZE32 inIN = p->sizInUserDefPaperIN, outIN = p->sizOutUserDefPaperIN;
        const struct {
            const char *key;
            long long v, lo, hi;
            const char *unitName;
        } sizes[] = {
            {d ? "sizInUserDefPaperMM.cy" : "sizInUserDefPaperMM.cx", d ? inMM.cy : inMM.cx, r.mmLo, r.mmHi,
             "tenths of a millimetre"},
            {d ? "sizInUserDefPaperIN.cy" : "sizInUserDefPaperIN.cx", d ? inIN.cy : inIN.cx, r.inLo, r.inHi, inchName},
            {d ? "sizOutUserDefPaperMM.cy" : "sizOutUserDefPaperMM.cx", d ? outMM.cy : outMM.cx, r.mmLo, r.mmHi,
             "tenths of a millimetre"},
            {d ? "sizOutUserDefPaperIN.cy" : "sizOutUserDefPaperIN.cx", d ? outIN.cy : outIN.cx, r.inLo, r.inHi,
             inchName},
        };
        for (const auto &z : sizes)
            if (z.v < z.lo || z.v > z.hi)
                return Fault(f, z.key, "%s: a custom %s of %lld %s is outside what the Custom Size dialog takes "
                                       "(%lld to %lld)", z.key, kDims[d], z.v, z.unitName, z.lo, z.hi);
    }
    const SIZE16 paper = p->sizPaper;
    const RECT16 margin = p->rcMargin;
    const LONG id = p->nPaperSize;
    auto sizeOf = [](const PAPERSIZEITEM *row, int d) { return d ? row->nPaperLength : row->nPaperWidth; };
    // The margins of the paper: its row's, or the user-defined paper's.
    RECT want = pfs->rcUserPaperMargin;
    const char *marginOf = "a paper the person sizes";
    std::string rowName;
    const PAPERSIZEITEM *row = id == PAPERID_USER ? nullptr : FindPaperRow(pfs, id);
    if (row) {
        for (int d = 0; d < 2; d++) {
            const long long have = d ? paper.cy : paper.cx;
            if (have != sizeOf(row, d)) {
                const char *key = d ? "sizPaper.cy" : "sizPaper.cx";
                return Fault(f, key, "%s: %lld is not the %s of the paper %ld \"%s\" (%ld tenths of a millimetre): a "
                                     "paper of the printer's list has its own size", key, have, kDims[d], (long)id,
                             Shown(row->szName).c_str(), (long)sizeOf(row, d));
            }
        }
        memcpy(&want, &row->rcPaperMargin, sizeof want);
        rowName = "the paper \"" + Shown(row->szName) + "\"";
        marginOf = rowName.c_str();
    } else if (id == PAPERID_USER || (id >= PAPERID_CUSTOM_FIRST && id <= PAPERID_CUSTOM_LAST)) {
        // A custom size, or a custom paper of the printer: the range of the
        // dialog that sizes it.
        const bool user = id == PAPERID_USER;
        for (int d = 0; d < 2; d++) {
            LONG mn, mx;
            if (user)
                GetUserPaperRange(d, &mn, &mx);
            else
                GetCustomPaperRange(d, &mn, &mx);
            const long long have = d ? paper.cy : paper.cx;
            if (mn > 0 && mn <= mx && (have < mn || have > mx)) {
                const char *key = d ? "sizPaper.cy" : "sizPaper.cx";
                return Fault(f, key, "%s: a %s of %lld tenths of a millimetre is outside what the %s dialog takes for "
                                     "the paper %ld (%ld to %ld)", key, kDims[d], have,
                             user ? "Custom Size" : "Custom Paper Sizes", (long)id, (long)mn, (long)mx);
            }
        }
    }
    // The margins, as the sheet takes them with the paper.
    const struct {
        const char *key;
        long long have, want;
        const char *side;
    } margins[] = {
        {"rcMargin.left", margin.left, want.left, "left"},
        {"rcMargin.top", margin.top, want.top, "top"},
        {"rcMargin.right", margin.right, want.right, "right"},
        {"rcMargin.bottom", margin.bottom, want.bottom, "bottom"},
    };
    for (const auto &m : margins)
        if (m.have != m.want)
            return Fault(f, m.key, "%s: %lld is not the %s margin of %s (%lld tenths of a millimetre): the margins "
                                   "come with the paper", m.key, m.have, m.side, marginOf, m.want);
    // The output size: the paper's while it follows the paper, else a paper
    // of the list its own, or a custom paper within its dialog's range.
    const LONG out = p->nOutPaperSize;
    const SIZE16 outSize = p->sizOutPaper;
    const PAPERSIZEITEM *outRow = out == PAPERID_USER ? nullptr : FindPaperRow(pfs, out);
    for (int d = 0; d < 2; d++) {
        const char *key = d ? "sizOutPaper.cy" : "sizOutPaper.cx";
        const long long have = d ? outSize.cy : outSize.cx;
        if (out == OEMDEV_OUTSIZE_SAME1 || out == OEMDEV_OUTSIZE_SAME2) {
            const long long same = d ? paper.cy : paper.cx;
            if (have != same)
                return Fault(f, key, "%s: %lld is not the %s of the paper (%lld tenths of a millimetre), which the "
                                     "output size %ld follows", key, have, kDims[d], same, (long)out);
        } else if (outRow && have != sizeOf(outRow, d)) {
            return Fault(f, key, "%s: %lld is not the %s of the output paper %ld \"%s\" (%ld tenths of a "
                                 "millimetre): a paper of the printer's list has its own size", key, have, kDims[d],
                         (long)out, Shown(outRow->szName).c_str(), (long)sizeOf(outRow, d));
        } else if (out >= PAPERID_CUSTOM_FIRST && out <= PAPERID_CUSTOM_LAST) {
            LONG mn, mx;
            GetCustomPaperRange(d, &mn, &mx);
            if (mn > 0 && mn <= mx && (have < mn || have > mx))
                return Fault(f, key, "%s: a %s of %lld tenths of a millimetre is outside what the Custom Paper Sizes "
                                     "dialog takes for the output paper %ld (%ld to %ld)", key, kDims[d], have,
                             (long)out, (long)mn, (long)mx);
        }
    }
    // The size of a chosen custom paper of the printer.
    if ((id >= PAPERID_CUSTOM_FIRST && id <= PAPERID_CUSTOM_LAST) ||
        (out >= PAPERID_CUSTOM_FIRST && out <= PAPERID_CUSTOM_LAST))
        for (int d = 0; d < 2; d++) {
            LONG mn, mx;
            GetCustomPaperRange(d, &mn, &mx);
            const long long have = d ? p->sizServerPaper.cy : p->sizServerPaper.cx;
            const char *key = d ? "sizServerPaper.cy" : "sizServerPaper.cx";
            if (mn > 0 && mn <= mx && (have < mn || have > mx))
                return Fault(f, key, "%s: a custom paper %s of %lld tenths of a millimetre is outside what the Custom "
                                     "Paper Sizes dialog takes (%ld to %ld)", key, kDims[d], have, (long)mn, (long)mx);
        }
    return TRUE;
}

// A watermark as the watermark dialog takes it: its size, angle and
// position (the record's chosen one, and each of the lists' entries).
BOOL CheckWatermark(const WMARKINFO &w, const char *prefix, SETTINGFAULT *f)
{
    const struct {
        const char *field;
        long long v, lo, hi;
        const char *what;
    } values[] = {
        {"wSize", w.wSize, WMARK_SIZE_MIN, WMARK_SIZE_MAX, "a size of %lld points"},
        {"nAngle", w.nAngle, WMARK_ANGLE_MIN, WMARK_ANGLE_MAX, "an angle of %lld degrees"},
        {"ptWmkPos.x", w.ptWmkPos.x, WMARK_POS_MIN, WMARK_POS_MAX, "a position of %lld"},
        {"ptWmkPos.y", w.ptWmkPos.y, WMARK_POS_MIN, WMARK_POS_MAX, "a position of %lld"},
    };
    for (const auto &v : values) {
        if (v.v >= v.lo && v.v <= v.hi) continue;
        char key[64], what[48];
        snprintf(key, sizeof key, "%s%s", prefix, v.field);
        snprintf(what, sizeof what, v.what, v.v);
        return Fault(f, key, "%s: %s is outside what the watermark dialog takes (%lld to %lld)", key, what, v.lo,
                     v.hi);
    }
    return TRUE;
}

// The ids of an option list of the sheet as a message text ("2 2, 3 3, ...")
// and whether the value is one of them; true when the model has no list.
bool OptListOffers(int list, long long v, std::string *choices)
{
    const PDUIMODEL *ui = PdModule()->pUi;
    if (!ui) return true;
    return SheetListHas(ui->OptList[list], v, choices) || choices->empty();
}

// A per-page list by the rules of the Per Page Setting dialog and the
// dialogs it opens: every entry names its pages (numbers from 1 to 9999
// without a leading 0, ranges as 3-5, commas between, no page named twice,
// at most 9999 pages in all) and takes its print type, staple, punch and
// stapling from their lists; a list with an entry on tab paper has a tab
// paper the Index Paper Setting dialog could make (one of its papers, one
// of its numbers of tabs, spaces, gap and text position within its
// ranges), and each such entry a caption the Caption Detail dialog could
// make (a tab position of the paper, a direction, placement and style of
// their lists, a size within its range).  An entry the dialogs would refuse
// is refused with its key.  The page texts are checked as the dialog
// checks them, on the list's own entries: a text the dialog would turn
// round or join ("5-3", "3,1,2") is left in the form the dialog writes
// ("3-5", "1-3").
template <class FaultFn> BOOL CheckPerPageLists(PERPAGELIST *pl, int k, const FEATURESET *pfs, FaultFn fault)
{
    char sect[24];
    snprintf(sect, sizeof sect, "InterSheet%d", k + 1);
    auto words = [](LONG r) {
        switch (r) {
        case PAGELIST_TOOLARGE: return "a page above 9999";
        case PAGELIST_TOTAL: return "more than 9999 pages in all";
        case PAGELIST_NOMEMORY: return "not enough memory to read it";
        default: return "give page numbers from 1 on, separated by commas, and ranges as 3-5";
        }
    };
    bool tabPaper = false;
    for (DWORD i = 0; i < pl->nCount; i++) {
        PERPAGEENTRY one;
        memcpy(&one, PerPageEntryAt(pl, i), sizeof one);
        char key[64];
        auto entryKey = [&](const char *field) {
            snprintf(key, sizeof key, "ISPerPage%lu.%s", (unsigned long)i + 1, field);
            return key;
        };
        WCHAR text[PERPAGE_PAGENUMBER_CCH + 1] = {};
        memcpy(text, one.szPageNumber, sizeof one.szPageNumber);
        if (!text[0])
            return fault(sect, entryKey("szPageNumber"),
                         "%s: the entry names no pages: give its page numbers, as 2,4 or 3-5", key);
        LPWSTR overlap = nullptr;
        PageListMaxPage = 9999;
        PageListMaxTotal = 9999;
        LONG r = NormalizePerPageListPages(&one, 1, &overlap);
        if (overlap) GlobalFree(overlap);
        if (r != PAGELIST_OK && r != PAGELIST_OVERLAP) {
            std::string shown;
            for (int c = 0; c < PERPAGE_PAGENUMBER_CCH && text[c]; c++) shown += text[c] < 0x80 ? (char)text[c] : '?';
            return fault(sect, entryKey("szPageNumber"), "%s: the page list \"%s\" is not valid: %s", key,
                         shown.c_str(), words(r));
        }
        std::string choices;
        if (pfs && pfs->pPerPageListPrintType && !HasRow(pfs->pPerPageListPrintType, one.nPrintType))
            return fault(sect, entryKey("nPrintType"), "%s: %ld is no print type of this printer's per-page list", key,
                         (long)one.nPrintType);
        if (pfs && pfs->pPerPageListStaple && !HasRow(pfs->pPerPageListStaple, one.nStaple))
            return fault(sect, entryKey("nStaple"), "%s: %d is no staple choice of this printer's per-page list", key,
                         (int)one.nStaple);
        const struct {
            const char *field;
            long long v;
            int list;
            const char *what;
        } lists[] = {
            {"nHolePunch", one.nHolePunch, OPTLIST_PPL_HOLEPUNCH, "punch choice"},
            {"fgStapleEnd", one.fgStapleEnd, OPTLIST_PPL_STAPLEEND, "stapling choice"},
            {"fgUseTabPaper", one.fgUseTabPaper, OPTLIST_PPL_TABPAPER, "tab paper choice"},
        };
        for (const auto &l : lists) {
            choices.clear();
            if (!OptListOffers(l.list, l.v, &choices))
                return fault(sect, entryKey(l.field), "%s: %lld is no %s of the Per Page Setting dialog (%s)", key,
                             l.v, l.what, choices.c_str());
        }
        tabPaper = tabPaper || one.fgUseTabPaper;
    }
    // The tab paper and the captions, when the list prints on tab paper.
    TABPAPER tab;
    memcpy(&tab, pl->TabPaper, sizeof tab);
    if (tabPaper) {
        const FEATURESET *fs = pfs;
        const TABPAPERITEM *row = fs && fs->pTabPaperPaperSize ? FindTabPaperSize(tab.nPaperSize) : nullptr;
        if (fs && fs->pTabPaperPaperSize && !row)
            return fault(sect, "TabPaper.nPaperSize", "TabPaper.nPaperSize: %ld is no tab paper of this printer",
                         (long)tab.nPaperSize);
        // A tab paper's size and tab offset are its row's, as the Index
        // Paper Setting dialog takes them with the paper.
        const struct {
            const char *key;
            LONG have;
            int value;
            const char *what;
        } sizes[] = {
            {"TabPaper.sizPaper.cx", tab.sizPaper.cx, 0, "width"},
            {"TabPaper.sizPaper.cy", tab.sizPaper.cy, 1, "length"},
            {"TabPaper.ofsHorzTab", tab.ofsHorzTab, 2, "tab offset"},
        };
        for (const auto &z : sizes)
            if (row && z.have != row->nValue[z.value])
                return fault(sect, z.key, "%s: %ld is not the %s of the tab paper %ld \"%s\" (%ld tenths of a "
                                          "millimetre): a tab paper has its own size", z.key, (long)z.have, z.what,
                             (long)tab.nPaperSize, Shown(row->szName).c_str(), (long)row->nValue[z.value]);
        std::string choices;
        if (!OptListOffers(OPTLIST_TABPAPER_NUMOFTAB, tab.nNumberOfTab, &choices))
            return fault(sect, "TabPaper.nNumberOfTab",
                         "TabPaper.nNumberOfTab: %ld tabs is not a number of tabs the Index Paper Setting dialog "
                         "offers (%s)", (long)tab.nNumberOfTab, choices.c_str());
        for (const TABPAPERLIMIT &lim : g_TabPaperLimits) {
            LONG v;
            memcpy(&v, (const BYTE *)&tab + lim.nOffset, sizeof v);
            const LONG hi = lim.nMax < 0 ? TabPaperMaxGap(&tab) : lim.nMax;
            if (v < lim.nMin || v > hi) {
                char key[48];
                snprintf(key, sizeof key, "TabPaper.%s", lim.pszKey);
                return fault(sect, key, "%s: %ld mm is outside what the Index Paper Setting dialog takes for this "
                                        "paper and number of tabs (%ld to %ld mm)", key, (long)v, (long)lim.nMin,
                             (long)hi);
            }
        }
    }
    for (DWORD i = 0; tabPaper && i < pl->nCount; i++) {
        const PERPAGEENTRY *e = PerPageEntryAt(pl, i);
        if (!e->fgUseTabPaper) continue;
        TABTEXT t;
        memcpy(&t, &e->TabText, sizeof t);
        char key[64];
        auto entryKey = [&](const char *field) {
            snprintf(key, sizeof key, "ISPerPage%lu.TabText.%s", (unsigned long)i + 1, field);
            return key;
        };
        if ((LONG)t.dwSize < TABTEXT_SIZE_MIN || (LONG)t.dwSize > TABTEXT_SIZE_MAX)
            return fault(sect, entryKey("dwSize"), "%s: a caption of %ld points is outside what the Caption Detail "
                                                    "dialog takes (%d to %d points)", key, (long)(LONG)t.dwSize,
                         TABTEXT_SIZE_MIN, TABTEXT_SIZE_MAX);
        if (t.nTabPos < 0 || t.nTabPos > tab.nNumberOfTab)
            return fault(sect, entryKey("nTabPos"), "%s: tab position %ld is not one of this tab paper's (0 the next "
                                                    "tab, 1 to %ld)", key, (long)t.nTabPos, (long)tab.nNumberOfTab);
        const struct {
            const char *field;
            LONG v;
            int list;
            const char *what;
        } lists[] = {
            {"nOrient", t.nOrient, OPTLIST_TABTEXT_ORIENT, "direction"},
            {"nPositionV", t.nPositionV, OPTLIST_TABTEXT_POSV, "vertical position"},
            {"nPositionH", t.nPositionH, OPTLIST_TABTEXT_POSH, "horizontal position"},
            {"nStyle", t.nStyle, OPTLIST_TABTEXT_FONTSTYLE, "style"},
        };
        for (const auto &l : lists) {
            std::string choices;
            if (!OptListOffers(l.list, l.v, &choices))
                return fault(sect, entryKey(l.field), "%s: %ld is no caption %s of the Caption Detail dialog (%s)", key,
                             (long)l.v, l.what, choices.c_str());
        }
    }
    // The pages of the whole list, each named once; the texts then stand
    // in the form the dialog writes.
    std::vector<PERPAGEENTRY> entries(pl->nCount);
    memcpy(entries.data(), pl->pEntries, sizeof(PERPAGEENTRY) * pl->nCount);
    LPWSTR overlap = nullptr;
    PageListMaxPage = 9999;
    PageListMaxTotal = 9999;
    LONG r = NormalizePerPageListPages(entries.data(), pl->nCount, &overlap);
    std::string pages;
    for (LPCWSTR c = overlap; c && *c && pages.size() < 60; c++) pages += *c < 0x80 ? (char)*c : '?';
    if (overlap) GlobalFree(overlap);
    if (r == PAGELIST_OVERLAP)
        return fault(sect, "ISPerPageNum", "ISPerPageNum: more than one entry of the list names %s %s; a page may "
                                           "stand in one entry only",
                     strpbrk(pages.c_str(), ",-") ? "the pages" : "page", pages.c_str());
    if (r != PAGELIST_OK)
        return fault(sect, "ISPerPageNum", "ISPerPageNum: the page lists are not valid: %s", words(r));
    for (DWORD i = 0; i < pl->nCount; i++)
        memcpy(PerPageEntryAt(pl, i)->szPageNumber, entries[i].szPageNumber, sizeof entries[i].szPageNumber);
    return TRUE;
}

} // namespace

BOOL CheckOEMDevMeaning(const OEMDEV *p, const FEATURESET *pfs, SETTINGFAULT *f)
{
    if (f) memset(f, 0, sizeof(*f));
    if (!p) return Fault(f, "", "no settings record");
    long long v = 0;
    for (const CodeRule &r : kCodeRules) {
        if (!FieldValue(p, r.key, &v)) continue;
        bool ok = false;
        for (const signed char *c = r.codes; *c >= 0 && !ok; c++) ok = v == *c;
        if (!ok) return Fault(f, r.key, "%s: %lld is not a value of this setting (%s)", r.key, v, r.meaning);
    }
    // Copies: the model's range, and never none.
    LONG lo = pfs && pfs->nCopiesMin > 1 ? pfs->nCopiesMin : 1;
    LONG hi = pfs && pfs->nCopiesMax >= lo ? pfs->nCopiesMax : 9999;
    if (FieldValue(p, "nCopies", &v) && (v < lo || v > hi))
        return Fault(f, "nCopies", "nCopies: %lld copies is outside what the printer makes (%ld to %ld)", v, (long)lo,
                     (long)hi);
    // The paper: a paper of the model, a user-defined or custom size, or a
    // spooler form; its size is never empty.
    if (FieldValue(p, "nPaperSize", &v)) {
        bool ok = v == OEMDEV_PAPER_USER || (v >= OEMDEV_PAPER_CUSTOM_FIRST && v <= OEMDEV_PAPER_CUSTOM_LAST) ||
                  (v > OEMDEV_PAPER_FORM && v < 2 * OEMDEV_PAPER_FORM) || !pfs || !pfs->pPaperSize ||
                  FindPaperRow(pfs, (LONG)v);
        if (!ok)
            return Fault(f, "nPaperSize", "nPaperSize: %lld is no paper of this printer (a paper of its list, 256 "
                                          "user-defined, 512-522 custom, or 4096 + a form's position)", v);
    }
    const char *const kSize[] = {"sizPaper.cx", "sizPaper.cy"};
    for (const char *key : kSize)
        if (FieldValue(p, key, &v) && v <= 0)
            return Fault(f, key, "%s: the paper size %lld is not a size (tenths of a millimetre, above 0)", key, v);
    if (FieldValue(p, "nOutPaperSize", &v)) {
        bool ok = v == OEMDEV_OUTSIZE_SAME1 || v == OEMDEV_OUTSIZE_SAME2 || v == OEMDEV_OUTSIZE_DOUBLE ||
                  v == OEMDEV_PAPER_USER || (v >= OEMDEV_PAPER_CUSTOM_FIRST && v <= OEMDEV_PAPER_CUSTOM_LAST) ||
                  (v > OEMDEV_PAPER_FORM && v < 2 * OEMDEV_PAPER_FORM) || !pfs || !pfs->pPaperSize ||
                  FindPaperRow(pfs, (LONG)v) || (pfs->pOutPaperSize && HasRow(pfs->pOutPaperSize, v));
        if (!ok)
            return Fault(f, "nOutPaperSize", "nOutPaperSize: %lld is no output paper of this printer (356 or 357 the "
                                             "input paper, 358 its double-size sheet, or a paper of its list)", v);
    }
    if (!CheckPaperSizes(p, pfs, f)) return FALSE;
    {
        WMARKINFO w;
        memcpy(&w, &p->WmkInfo, sizeof w);
        if (!CheckWatermark(w, "WmkInfo.", f)) return FALSE;
    }
    // The description's lists.
    long long h = 0;
    if (pfs && pfs->pResolution && FieldValue(p, "nResoH", &h) && FieldValue(p, "nResoV", &v)) {
        std::string pairs;
        if (!HasResolution(pfs, h, v, &pairs)) {
            bool hKnown = false;
            std::string unused;
            for (const BYTE *r = (const BYTE *)pfs->pResolution; r && !hKnown;) {
                const RESOLUTIONITEM *row = (const RESOLUTIONITEM *)r;
                if (!row->szKeyword[0] || row->cbSize < sizeof(OPTIONITEM)) break;
                hKnown = row->nResoH == h;
                r += row->cbSize;
            }
            const char *key = hKnown ? "nResoV" : "nResoH";
            return Fault(f, key, "%s: %lld x %lld dpi is no resolution of this printer (%s)", key, h, v, pairs.c_str());
        }
    }
    // The page must leave something to print inside the printer's margins,
    // as a printer DC asks of it.
    if (!CheckPrintablePage(pfs, p, p->nOrientation, NULL)) {
        PAGEGEOMETRY g;
        CheckPrintablePage(pfs, p, p->nOrientation, &g);
        const bool land = p->nOrientation == OEMDEV_ORIENT_LANDSCAPE;
        // The side across the page (in its orientation) that has no room.
        const bool across = g.cxPrintableDots <= 0;
        const bool cx = across != land;
        const char *key = cx ? "sizPaper.cx" : "sizPaper.cy";
        const long long have = cx ? p->sizPaper.cx : p->sizPaper.cy;
        // The smallest size of that side that leaves room, by the same check.
        OEMDEV t;
        memcpy(&t, p, sizeof t);
        long long least = 0;
        for (long long s2 = have > 0 ? have + 1 : 1; s2 <= 32767 && !least; s2++) {
            if (cx)
                t.sizPaper.cx = (SHORT)s2;
            else
                t.sizPaper.cy = (SHORT)s2;
            PAGEGEOMETRY h;
            CheckPrintablePage(pfs, &t, t.nOrientation, &h);
            if ((across ? h.cxPrintableDots : h.cyPrintableDots) > 0) least = s2;
        }
        if (least)
            return Fault(f, key, "%s: a paper %lld tenths of a millimetre %s leaves nothing to print inside the "
                                 "printer's margins (%lld at least)", key, have, cx ? "wide" : "long", least);
        return Fault(f, key, "%s: the paper leaves nothing to print inside the printer's margins", key);
    }
    struct ListRule {
        const char *key;
        const void *rows;
        const char *what;
    } lists[] = {
        {"nMediaType", pfs ? pfs->pMediaType : nullptr, "media type"},
        {"nDefaultSource", pfs ? pfs->pInTray : nullptr, "input tray"},
        {"nOutputMethod", pfs ? pfs->pOutputMethod : nullptr, "output method"},
    };
    for (const ListRule &l : lists)
        if (l.rows && FieldValue(p, l.key, &v) && !HasRow(l.rows, v))
            return Fault(f, l.key, "%s: %lld is no %s of this printer's list", l.key, v, l.what);
    return CheckChoices(p, pfs, f) && CheckRanges(p, pfs, f);
}

BOOL CheckDevModeForPrinting(const DEVMODEW *pdm, SIZE_T cbAvail, const FEATURESET *pfs, SETTINGFAULT *f)
{
    if (f) memset(f, 0, sizeof(*f));
    if (!CheckDrvDevModeForRenderer(pdm, cbAvail))
        return Fault(f, "", "the settings do not make a DEVMODE of this driver");
    if (pdm->dmCopies == 0) return Fault(f, "nCopies", "nCopies: a printer DC takes no settings without copies");
    return CheckOEMDevMeaning(&((const OEMDEVMODE *)pdm)->oem, pfs, f);
}

LONG PerPageListLimit(const FEATURESET *pfs)
{
    LONG n = pfs ? pfs->caps.nPPS_LVEditLines : 20;
    return n < 20 ? 20 : n > 256 ? 256 : n;
}

BOOL CheckPerPageListMeaning(PERPAGELIST *pl, int nList, const FEATURESET *pfs, SETTINGFAULT *f)
{
    if (f) memset(f, 0, sizeof(*f));
    auto fault = [&](const char *sect, const char *key, const char *fmt, auto... args) {
        Fault(f, key, fmt, args...);
        if (f) snprintf(f->szSection, sizeof f->szSection, "%s", sect);
        return FALSE;
    };
    if (!pl) return TRUE;
    const LONG limit = PerPageListLimit(pfs);
    if ((LONG)pl->nCount > limit) {
        char sect[24];
        snprintf(sect, sizeof sect, "InterSheet%d", nList);
        return fault(sect, "ISPerPageNum", "ISPerPageNum: %lu entries are more than a per-page list holds on "
                                           "this printer (%ld at most)", (unsigned long)pl->nCount, (long)limit);
    }
    return !pl->nCount || !pl->pEntries || CheckPerPageLists(pl, nList - 1, pfs, fault);
}

BOOL TakeStoredPerPageList(PERPAGELIST *pl, int nList, const FEATURESET *pfs, SETTINGFAULT *f)
{
    if (pl) SetPerPageListDefaults(pl, nList);
    return CheckPerPageListMeaning(pl, nList, pfs, f);
}

void LoadStoredPerPageLists(LPCWSTR pszPrinter, LPCWSTR pszDriver, BYTE **ppSlots, std::u16string *pSay)
{
    if (pSay) pSay->clear();
    std::u16string lines;
    for (int n = 1; n <= PERPAGE_LISTS; n++) {
        if (ppSlots[n - 1]) continue;
        PERPAGELIST *pl = pszPrinter ? GetRegInterSheetList(nullptr, pszPrinter, pszDriver, n) : nullptr;
        if (!pl) pl = (PERPAGELIST *)GlobalAlloc(GPTR, sizeof(PERPAGELIST));
        if (!pl) continue;
        SETTINGFAULT fault;
        if (!TakeStoredPerPageList(pl, n, PdModule()->Model.pFeatureSet, &fault)) {
            // Shown as a new list of its name: no entries, the default tab
            // paper.
            if (pl->pEntries) GlobalFree(pl->pEntries);
            pl->pEntries = nullptr;
            pl->nCount = 0;
            WCHAR name[PERPAGE_NAME_CCH];
            memcpy(name, pl->szName, sizeof name);
            memset(pl->szName, 0, sizeof pl->szName);
            SetPerPageListDefaults(pl, n);
            memcpy(pl->szName, name, sizeof name);
            char head[24];
            snprintf(head, sizeof head, "List %d \"", n);
            lines += lines.empty() ? u"" : u"\r\n";
            for (const char *c = head; *c; c++) lines += (char16_t)*c;
            for (int i = 0; i < PERPAGE_NAME_CCH && name[i]; i++) lines += (char16_t)name[i];
            lines += u"\": ";
            for (const char *c = fault.szMsg; *c; c++) lines += (char16_t)(unsigned char)*c;
        }
        ppSlots[n - 1] = (BYTE *)pl;
    }
    if (lines.empty() || !pSay) return;
    WCHAR fmt[MSGTABLE_ROW_CCH] = {};
    LoadMsgString(PERPAGE_MSG_STORED_REFUSED, fmt, MSGTABLE_ROW_CCH);
    for (size_t i = 0; fmt[i]; i++) {
        if (fmt[i] == u'%' && fmt[i + 1] == u's') {
            *pSay += lines;
            i++;
        } else {
            *pSay += (char16_t)fmt[i];
        }
    }
}

BOOL CheckCompanionMeaning(SETTINGBUNDLE *b, const FEATURESET *pfs, SETTINGFAULT *f)
{
    if (f) memset(f, 0, sizeof(*f));
    if (!b) return Fault(f, "", "no settings");
    auto fault = [&](const char *sect, const char *key, const char *fmt, auto... args) {
        Fault(f, key, fmt, args...);
        if (f) snprintf(f->szSection, sizeof f->szSection, "%s", sect);
        return FALSE;
    };
    for (int k = 0; k < SETTING_MAX_PERPAGE_LISTS; k++)
        if (!CheckPerPageListMeaning(b->apPerPageList[k], k + 1, pfs, f))
            return FALSE;
    // The watermarks of the lists, as the watermark dialog takes them.
    const struct {
        const WMARKINFO *list;
        DWORD n;
        const char *sect;
    } marks[] = {{b->pWmPublic, b->nWmPublicCount, "Watermark_Public"},
                 {b->pWmPrivate, b->nWmPrivateCount, "Watermark_Private"}};
    for (const auto &l : marks)
        for (DWORD i = 0; l.list && i < l.n; i++) {
            WMARKINFO w;
            memcpy(&w, &l.list[i], sizeof w);
            char prefix[24];
            snprintf(prefix, sizeof prefix, "WMInfo%lu.", (unsigned long)i + 1);
            if (!CheckWatermark(w, prefix, f)) {
                if (f) snprintf(f->szSection, sizeof f->szSection, "%s", l.sect);
                return FALSE;
            }
        }
    // The printer's custom papers, as its Custom Paper Sizes dialog takes
    // them (their sizes in 0.001 mm).
    for (UINT i = 0; i < CustomPapersInUse(&b->CustomPaper); i++) {
        CUSTOMPAPER c;
        memcpy(&c, &b->CustomPaper.Paper[i], sizeof c);
        for (int d = 0; d < 2; d++) {
            LONG mn, mx;
            GetCustomPaperRange(d, &mn, &mx);
            const long long have = d ? c.nLength : c.nWidth;
            if (mn <= 0 || mn > mx || (have >= mn * 100LL && have <= mx * 100LL)) continue;
            char key[16];
            snprintf(key, sizeof key, "%s%u", d ? "length" : "width", i + 1);
            return fault("CustomPaper", key, "%s: a %s of %lld thousandths of a millimetre is outside what the "
                                             "Custom Paper Sizes dialog takes (%lld to %lld)", key,
                         d ? "length" : "width", have, mn * 100LL, mx * 100LL);
        }
    }
    const PDMODEL &m = PdModule()->Model;
    // The installed options: the position of one of the option's choices.
    const DEVOPTION &o = b->DevOption;
    for (const DEVOPTIONITEM *row = m.pDevOptionTable; row && row->szKeyword[0]; row++) {
        if (row->nIndex < 0 || (DWORD)row->nIndex >= DevOptionCountInUse(&o) || !row->pChoices) continue;
        LONG n = 0;
        while (row->pChoices[n].szKeyword[0]) n++;
        const LONG v = o.nOptionValue[row->nIndex];
        if ((v >= 0 && v < n) || v == -1 || v == 255) continue;
        char key[16];
        snprintf(key, sizeof key, "Option%ld", (long)row->nIndex + 1);
        return fault("DeviceOption", key, "%s: %ld is no choice of this option (0 to %ld, or -1 not reported)", key,
                     (long)v, (long)(n - 1));
    }
    // The trays: rows of the tray lists, their "unknown" rows included, or
    // the model's own start.
    const MEDIATYPELIST *lists = m.pMediaTypeLists;
    if (!lists) return TRUE;
    DEVOPTION builtin;
    BuildBuiltinDevOption(&builtin);
    for (int t = 0; t < DEVOPTION_TRAYS; t++) {
        const TRAYINFO &ti = o.TrayInfo[t];
        struct {
            const char *pre;
            LONG v, def1, def2;
            const OPTROW144 *rows;
        } const fields[] = {
            {"PaperSize", ti.nPaperSize, m.DefaultDevOption.TrayInfo[t].nPaperSize, builtin.TrayInfo[t].nPaperSize,
             lists->pPaperSize},
            {"PaperDir", ti.nOrientation, m.DefaultDevOption.TrayInfo[t].nOrientation,
             builtin.TrayInfo[t].nOrientation, lists->pOrientation},
            {"PaperType", ti.nMediaType, m.DefaultDevOption.TrayInfo[t].nMediaType, builtin.TrayInfo[t].nMediaType,
             lists->pMediaType},
            {"PaperWeight", ti.nMediaWeight, m.DefaultDevOption.TrayInfo[t].nMediaWeight,
             builtin.TrayInfo[t].nMediaWeight, lists->pMediaWeight},
            {"PaperColor", ti.nMediaColor, m.DefaultDevOption.TrayInfo[t].nMediaColor,
             builtin.TrayInfo[t].nMediaColor, lists->pMediaColor},
            {"PaperPrePunched", ti.nPrePunched, m.DefaultDevOption.TrayInfo[t].nPrePunched,
             builtin.TrayInfo[t].nPrePunched, lists->pPrePunched},
        };
        for (const auto &fd : fields) {
            // 255: the device did not report it, as an installed option's.
            if (!fd.rows || fd.v == fd.def1 || fd.v == fd.def2 || fd.v == 255 || HasRow(fd.rows, fd.v)) continue;
            char key[32];
            snprintf(key, sizeof key, "%s%d", fd.pre, t + 1);
            std::string choices;
            for (const OPTROW144 *r = fd.rows; r->szKeyword[0] && choices.size() < 120; r++)
                choices += (choices.empty() ? "" : ", ") + std::to_string(r->nId);
            return fault("SourceTraySetting", key, "%s: %ld is no row of this printer's tray list (%s, or 255 not "
                                                   "reported)", key, (long)fd.v, choices.c_str());
        }
    }
    return TRUE;
}
