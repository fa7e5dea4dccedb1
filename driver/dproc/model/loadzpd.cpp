// The device description read into the module's model: the settings model,
// then every table of the pages and dialogs that the description changes.
#include "pdbase.h"
#include "feature/localepaper.h"
#include "model/uitexts.h"
#include "model/uibuiltin.h"
#include "feature/feature.h"
#include "devmode/installed.h"
#include "cipher/uicipher.h"
#include "devmode/defoemdev.h"
#include "pdmodule.h"
#include "pdtext.h"
#include "loginmsg.h"
#include "model/editrules.h"
#include <string.h>

namespace {

// Lays the contents of the device description over a settings model and a UI model whose tables
// already carry keys and rows of their own. LoadDeviceZpd opens the description, LoadDeviceZpdFile
// runs the readers in a fixed order, and FreeDeviceZpdData releases what they created. The feature
// set is built first, because later steps take rows, capability values and the locale's paper from
// it. A section that cannot be opened usually leaves the present contents standing, so the readers
// clear a table only after its section is open. The option index and the per-page columns point
// into the feature set instead of copying it, so they are good only as long as it lives.
const DWORD kKeyChars = ZPD_MAX_STRING + 1;

// ---- control texts and the labels taken from them -------------------------

struct CtrlSection {
    // The section's name in the description. The same name may stand in several rows to fill
    // several tables, as "Dlg_HeaderFooter" does.
    const char *section;
    // A CTRLTEXT_ index into pUi->pCtrlText. CopyLabelsOf switches on the same number to find the
    // labels that depend on the table.
    int table;
};

// The control-text sections in loading order, before the device-option
// table is built.
const CtrlSection kCtrlBefore[] = {
    {"Property_0", CTRLTEXT_COMMON},
    {"Dlg_SaveEasySet", CTRLTEXT_SAVEEASYSET},
    {"Dlg_EditEasySet", CTRLTEXT_EDITEASYSET},
    {"Dlg_EasySetOpt", CTRLTEXT_EASYSETOPT},
    {"Dlg_ImportEasySet", CTRLTEXT_IMPORTEASYSET},
    {"Dlg_ExportEasySet", CTRLTEXT_EXPORTEASYSET},
    {"Property_1", CTRLTEXT_BASIC},
    {"Dlg_UserPaper", CTRLTEXT_USERPAPER},
    {"Dlg_MediaTypeAuto", CTRLTEXT_MEDIATYPEAUTO},
    {"Dlg_MediaType", CTRLTEXT_MEDIATYPE},
    {"Dlg_UserSetting", CTRLTEXT_USERSETTING},
    {"Dlg_AuthenticationSetting", CTRLTEXT_AUTHENTICATION},
    {"Dlg_AuthenticationSVSetting", CTRLTEXT_AUTHSERVER},
    {"Dlg_InterimAuthenticSetting", CTRLTEXT_INTERIMAUTH},
    {"Property_2", CTRLTEXT_LAYOUT},
    // The N-up style dialog takes the layout page's texts of its keys too.
    {"Dlg_SetNupStyle", CTRLTEXT_NUPSTYLE},
    {"Property_2", CTRLTEXT_NUPSTYLE},
    {"Dlg_SetBookletStyle", CTRLTEXT_BOOKLETSTYLE},
    {"Dlg_SetBindShift", CTRLTEXT_BINDSHIFT},
    {"Dlg_SetImgShiftMFP", CTRLTEXT_IMGSHIFTMFP},
    {"Dlg_PrintPosition", CTRLTEXT_PRINTPOSITION},
    {"Property_12", CTRLTEXT_FINISHING},
    {"Dlg_PerfectBinding", CTRLTEXT_PERFECTBINDING},
    {"Dlg_TABImageShift", CTRLTEXT_TABIMAGESHIFT},
    {"Property_3", CTRLTEXT_COVERPAGE},
    {"Dlg_PerPageSetting", CTRLTEXT_PERPAGE},
    {"Dlg_PerPageEditListName", CTRLTEXT_PERPAGELISTNAME},
    {"Dlg_PerPagePunch", CTRLTEXT_PERPAGEPUNCH},
    {"Dlg_PerPageStaple", CTRLTEXT_PERPAGESTAPLE},
    {"Dlg_TabPaperSettings", CTRLTEXT_TABPAPER},
    {"Dlg_TabTextDetails", CTRLTEXT_TABTEXT},
    {"Property_4", CTRLTEXT_WATERMARKSFORMS},
    {"Dlg_HeaderFooter", CTRLTEXT_HEADERFOOTER},
    {"Dlg_HeaderFooter", CTRLTEXT_HEADERFOOTER2},
    {"Dlg_HeaderFooterEdit", CTRLTEXT_HEADERFOOTEREDIT},
    {"Dlg_NumberingEdit", CTRLTEXT_NUMBERINGEDIT},
    {"Dlg_CopyProtect", CTRLTEXT_COPYPROTECT},
    {"Dlg_CopyProtectEdit", CTRLTEXT_COPYPROTECTEDIT},
    {"Dlg_CopyProtectEdit", CTRLTEXT_COPYPROTECTEDIT2},
    {"Dlg_CreateOvlForm", CTRLTEXT_CREATEOVLFORM},
    {"Dlg_ImportOvlForm", CTRLTEXT_IMPORTOVLFORM},
    {"Dlg_ManageOvlForm", CTRLTEXT_MANAGEOVLFORM},
    {"Dlg_OverlayInfo", CTRLTEXT_OVERLAYINFO},
    {"Dlg_Watermark", CTRLTEXT_WATERMARK},
    {"Dlg_DateTimeFormat", CTRLTEXT_DATETIMEFORMAT},
    {"Dlg_DateTimePageEdit", CTRLTEXT_DATETIMEPAGEEDIT},
    {"Dlg_CPE_CP_ColorSetting", CTRLTEXT_CPE_CP_COLOR},
    {"Dlg_CPE_SS_ColorSetting", CTRLTEXT_CPE_SS_COLOR},
    {"Dlg_DistributionNumEdit", CTRLTEXT_DISTRIBUTIONNUM},
    {"Property_6", CTRLTEXT_QUALITY},
};

// Read after the colour-adjustment dialogs, which LoadDeviceZpdFile handles by itself because
// their tables depend on the capabilities. It includes CTRLTEXT_VERSIONINFO, which must be filled
// before the version label is copied from it.
const CtrlSection kCtrlColour[] = {
    {"Dlg_ICM", CTRLTEXT_ICM},
    {"Dlg_ColorSetting", CTRLTEXT_COLORSETTING},
    {"Dlg_ManageProfile", CTRLTEXT_MANAGEPROFILE},
    {"Dlg_FontSetting", CTRLTEXT_FONTSETTING},
    {"Property_Other", CTRLTEXT_OTHER},
    {"Dlg_VersionInfo", CTRLTEXT_VERSIONINFO},
    {"Property_13", CTRLTEXT_INITIALIZE},
    {"Dlg_UserAuthenticationSetting", CTRLTEXT_USERAUTHSETTING},
    {"Dlg_AccountTrackSetting", CTRLTEXT_ACCOUNTTRACKSETTING},
    {"Dlg_EmailAddressSetting", CTRLTEXT_EMAILADDRESS},
    {"Property_10", CTRLTEXT_CONFIGURE},
    {"Dlg_PaperSourceTraySetting", CTRLTEXT_PAPERSOURCETRAY},
    {"Dlg_PaperSourceTraySetting", CTRLTEXT_PAPERSOURCETRAY},
    {"Dlg_AcquisitionSetting", CTRLTEXT_ACQUISITION},
};

// Read once the device-option table and the installed units have been created.
const CtrlSection kCtrlAfter[] = {
    {"Property_11", CTRLTEXT_SETTINGS},
    {"Dlg_CustomPaper", CTRLTEXT_CUSTOMPAPER},
    {"Property_Version", CTRLTEXT_VERSION},
};

// The text of the first row of a control-text table with that key (no
// control only, when bTextRow), when it is not empty.
const WCHAR *RowText(const CTRLTEXTTABLE *pTable, LPCSTR pszKey, BOOL bTextRow)
{
    // The table ends at the first row with an empty key, and a null table counts as an empty one.
    for (const CTRLTEXTTABLE *row = pTable; row && row->szKey[0]; row++) {
        // A row counts as text alone when its first control id is -1. With bTextRow set, a row of
        // the same key that belongs to a control is passed over and the search goes on.
        if (bTextRow && row->nCtrlId[0] != -1)
            continue;
        // The first match decides. If its text is empty the answer is NULL, even when a later row
        // of the same key has a text.
        if (PdTextEqualI(row->szKey, PdTextLen(row->szKey, 32), pszKey, PdTextLen(pszKey, 32)))
            return row->szText[0] ? row->szText : NULL;
    }
    return NULL;
}

// Writes nothing when RowText finds no text, so the caller's buffer keeps what it held, such as a
// built-in label.
void CopyRowText(const CTRLTEXTTABLE *pTable, LPCSTR pszKey, BOOL bTextRow, WCHAR *pOut, size_t cch)
{
    if (const WCHAR *t = RowText(pTable, pszKey, bTextRow))
        PdCopyText(pOut, cch, t, CTRLTEXT_CCH);
}

// Each label carries the key it is looked up by, so szKey must be set in the model before the
// description is read. A label whose key the table lacks keeps its present text.
void CopyLabels(const CTRLTEXTTABLE *pTable, TEXTLABEL *pLabels, int n, BOOL bTextRow)
{
    for (int i = 0; i < n; i++)
        CopyRowText(pTable, pLabels[i].szKey, bTextRow, pLabels[i].szText, CTRLTEXT_CCH);
}

// Labels taken from the rows of the table just read.
void CopyLabelsOf(PDUIMODEL *pUi, int table)
{
    // The labels are copies, not pointers into the table, so this has to run again whenever the
    // table is read again. Tables without a case here have no labels to pass on.
    const CTRLTEXTTABLE *t = pUi->pCtrlText[table];
    switch (table) {
    case CTRLTEXT_COMMON:
        CopyRowText(t, "EasySetDefaults", FALSE, pUi->szEasySetDefault, 32);
        CopyRowText(t, "EasySetUntitled", FALSE, pUi->szEasySetUntitled, 32);
        break;
    case CTRLTEXT_PERPAGE:
        for (PERPAGECOLUMN &c : pUi->PerPageColumn)
            if (c.szKey[0])
                CopyRowText(t, c.szKey, TRUE, c.szText, CTRLTEXT_CCH);
        CopyLabels(t, pUi->PerPagePrintType, PERPAGE_PRINTTYPES, TRUE);
        // LABEL_PPVIEW_TABPOSNUM serves as a count here: the labels in front of it come from this
        // table, while that one label is taken from the tab paper dialog below. A label added to
        // the enumeration must go on the right side of it.
        CopyLabels(t, pUi->PerPageLabel, LABEL_PPVIEW_TABPOSNUM, TRUE);
        break;
    case CTRLTEXT_TABPAPER:
        CopyLabels(t, pUi->TabPaperView, TABVIEW_LABELS, TRUE);
        // The one per-page label whose text stands in the tab paper dialog's section, hence a
        // count of 1 from its own address.
        CopyLabels(t, &pUi->PerPageLabel[LABEL_PPVIEW_TABPOSNUM], 1, TRUE);
        break;
    case CTRLTEXT_CREATEOVLFORM:
        CopyRowText(t, "Dlg_CreateOvlForm", FALSE, pUi->szCreateFormTitle, CTRLTEXT_CCH);
        break;
    case CTRLTEXT_IMPORTOVLFORM:
        CopyRowText(t, "Dlg_ImportOvlForm", FALSE, pUi->szImportFormTitle, CTRLTEXT_CCH);
        break;
    case CTRLTEXT_MANAGEOVLFORM:
        CopyLabels(t, pUi->OvlFormColumn, OVLFORM_COLUMNS, TRUE);
        break;
    case CTRLTEXT_OVERLAYINFO:
        CopyLabels(t, pUi->OvlInfoLabel, OVLINFO_LABELS, FALSE);
        break;
    case CTRLTEXT_MANAGEPROFILE:
        CopyLabels(t, pUi->ProfRgbColumn, PROFLIST_COLUMNS, TRUE);
        CopyLabels(t, pUi->ProfFileColumn, PROFLIST_COLUMNS, TRUE);
        break;
    case CTRLTEXT_FONTSETTING:
        CopyRowText(t, "PrinterFontNotUse", FALSE, pUi->szPrinterFontNotUse, CTRLTEXT_CCH);
        break;
    case CTRLTEXT_PAPERSOURCETRAY:
        CopyLabels(t, pUi->TrayColumn, TRAY_COLUMNS, TRUE);
        break;
    }
}

void ReadCtrlSections(ZPDFILE *pFile, PDUIMODEL *pUi, const CtrlSection *list, size_t n)
{
    // Labels are renewed only when SetDispStringTable reports success. The order of the list
    // matters where two sections fill one table, as "Dlg_SetNupStyle" and then "Property_2" do for
    // the N-up style dialog.
    for (size_t i = 0; i < n; i++)
        if (SetDispStringTable(pFile, list[i].section, pUi->pCtrlText[list[i].table]))
            CopyLabelsOf(pUi, list[i].table);
}

// ---- option lists ----------------------------------------------------------

struct ListSection {
    // The section's name in the description.
    const char *section;
    // An OPTLIST_ index into pUi->OptList, which supplies the rows and their size.
    int list;
    // Handed on unchanged to ReadOptionListText, so it has to suit the section it stands beside.
    int kind;
};

// Sections whose texts go to a built-in list by keyword, in loading order
// (the special ones are read by the code around this table).
const ListSection kTextLists[] = {
    {"DoubleSides", OPTLIST_DOUBLESIDES, 3},
    {"BindingEdge_PRN_Portrait", OPTLIST_BINDING_PRN_PORT, 4},
    {"BindingEdge_PRN_Landscape", OPTLIST_BINDING_PRN_LAND, 4},
    {"BindingEdge_MFP", OPTLIST_BINDING_MFP, 4},
    {"BorderLine", OPTLIST_BORDERLINE, 20},
    {"BookletBinding_Port", OPTLIST_BOOKLET_PORT, 20},
    {"BookletBinding_Land", OPTLIST_BOOKLET_LAND, 20},
};

// The two cover sections are each read into a driver list and a device list. UiBindCoverLists
// later puts one of the two into the option index, so both must hold the description's texts.
const ListSection kTextListsCovers[] = {
    {"PBCoverMode", OPTLIST_PBCOVERMODE, 56},
    {"PBCoverTray", OPTLIST_PBCOVERTRAY, 57},
    {"FrontCover", OPTLIST_FCOVER_DRIVER, 5},
    {"FrontCover", OPTLIST_FCOVER_DEVICE, 5},
    {"BackCover", OPTLIST_BCOVER_DRIVER, 5},
    {"BackCover", OPTLIST_BCOVER_DEVICE, 5},
    {"SeparatePage", OPTLIST_SEPARATEPAGE, 5},
};

// Read after "PerPageSetting", whose success also decides whether the per-page columns are bound
// to the feature set.
const ListSection kTextListsPerPage[] = {
    {"PerPageListStapleEnd", OPTLIST_PPL_STAPLEEND, 23},
    {"PerPageListHolePunch", OPTLIST_PPL_HOLEPUNCH, 23},
    {"PerPageListTabPaper", OPTLIST_PPL_TABPAPER, 23},
    {"TabPaperNumofTab", OPTLIST_TABPAPER_NUMOFTAB, 23},
    {"PerPageTabPosition", OPTLIST_PP_TABPOSITION, 23},
    {"TabTextOrientation", OPTLIST_TABTEXT_ORIENT, 23},
    {"TabTextPositionV", OPTLIST_TABTEXT_POSV, 23},
    {"TabTextPositionH", OPTLIST_TABTEXT_POSH, 23},
    {"TabTextFontStyle", OPTLIST_TABTEXT_FONTSTYLE, 23},
};

// Read before the stamp texts of the copy-protection dialog, which need a choice between two
// sections and so stand in ReadOptionLists itself.
const ListSection kTextListsStamps[] = {
    {"HFE_PagetoPrint", OPTLIST_HFE_PAGETOPRINT, 20},
    {"HFE_TextColor", OPTLIST_HFE_TEXTCOLOR, 20},
    {"Ovl_Pages", OPTLIST_OVL_PAGES, 7},
    {"Ovl_Placement", OPTLIST_OVL_PLACEMENT, 7},
    {"WM_Style", OPTLIST_WM_STYLE, 8},
    {"WM_Color", OPTLIST_WM_COLOR, 9},
    {"WM_Box", OPTLIST_WM_BOX, 10},
    {"HF_Type", OPTLIST_HF_TYPE, 15},
    {"HF_PagetoPrint", OPTLIST_HF_PAGETOPRINT, 16},
    {"HF_Color", OPTLIST_HF_COLOR, 17},
    {"HF_DatePagetoPrint", OPTLIST_HF_DATEPAGETOPRINT, 18},
    {"HF_PrintPage", OPTLIST_HF_PRINTPAGE, 19},
    {"NME_Type", OPTLIST_NME_TYPE, 17},
    {"NME_PagetoPrint", OPTLIST_NME_PAGETOPRINT, 17},
    {"NME_Color", OPTLIST_NME_COLOR, 17},
    {"CP_FixedStamp", OPTLIST_CP_FIXEDSTAMP, 39},
    {"CP_RecordStamp", OPTLIST_CP_RECORDSTAMP, 39},
    {"CP_Date", OPTLIST_CP_DATE, 41},
    {"CP_Time", OPTLIST_CP_TIME, 41},
    {"CP_Color", OPTLIST_CP_COLOR, 42},
    {"CP_Pattern", OPTLIST_CP_PATTERN, 43},
    {"CP_PatternSize", OPTLIST_CP_PATTERNSIZE, 44},
    {"CP_PatternOverWrite", OPTLIST_CP_PATTERNOVERWRITE, 45},
    {"CP_Angle", OPTLIST_CP_ANGLE, 46},
    {"DateFormat", OPTLIST_DATEFORMAT, 20},
    {"TimeFormat", OPTLIST_TIMEFORMAT, 20},
    {"DPE_DateTimePagetoPrint", OPTLIST_DPE_DT_PAGETOPRINT, 20},
    {"DPE_DateTimeColor", OPTLIST_DPE_DT_COLOR, 20},
    {"DPE_DateTimePosition", OPTLIST_DPE_DT_POSITION, 20},
    {"DPE_PageNumPrintCover", OPTLIST_DPE_PN_PRINTCOVER, 20},
    {"DPE_PageNumColor", OPTLIST_DPE_PN_COLOR, 20},
    {"DPE_PageNumPosition", OPTLIST_DPE_PN_POSITION, 20},
    {"CPE_CP_Color", OPTLIST_CPE_CP_COLOR, 20},
    {"CPE_SS_Color", OPTLIST_CPE_SS_COLOR, 20},
};

// Read after the stamp texts have been loaded and their pristine copy taken.
const ListSection kTextListsCopyProtect[] = {
    {"CPE_TextSize", OPTLIST_CPE_TEXTSIZE, 20},
    {"CPE_TextAngle", OPTLIST_CPE_TEXTANGLE, 20},
    {"CPE_CP_Effect", OPTLIST_CPE_CP_EFFECT, 20},
    {"CPE_CP_Placement", OPTLIST_CPE_CP_PLACEMENT, 20},
    {"CPE_CP_Color", OPTLIST_CPE_CP_COLOR, 20},
    {"CPE_SS_Placement", OPTLIST_CPE_SS_PLACEMENT, 20},
    {"CPE_SS_Color", OPTLIST_CPE_SS_COLOR, 20},
    {"ColAdj_RGBProf", OPTLIST_COLADJ_RGBPROF, 55},
    {"ColAdj_DestinationProf", OPTLIST_COLADJ_DESTPROF, 55},
    {"ColAdj_SimulationProf", OPTLIST_COLADJ_SIMUPROF, 55},
    {"ColAdj_Simu_CMYKGray", OPTLIST_COLADJ_SIMU_CMYKGRAY, 20},
    {"ColAdj_EachObject", OPTLIST_COLADJ_EACHOBJECT, 34},
    {"ColAdj_ColorMatchType", OPTLIST_COLADJ_COLORMATCHTYPE, 35},
    {"ColAdj_PureBlack", OPTLIST_COLADJ_PUREBLACK, 36},
    {"ColAdj_Screen", OPTLIST_COLADJ_SCREEN, 37},
    {"ColAdj_Smoothing", OPTLIST_COLADJ_SMOOTHING, 38},
    {"ColAdj_MatchBalance", OPTLIST_COLADJ_MATCHBALANCE, 48},
    {"ColAdj_ScreenSmooth", OPTLIST_COLADJ_SCREENSMOOTH, 49},
    {"SelectColor", OPTLIST_SELECTCOLOR, 30},
    {"TwoColors", OPTLIST_TWOCOLORS, 31},
    {"Pattern", OPTLIST_PATTERN, 33},
    {"PrintWithBlack_op", OPTLIST_PRINTWITHBLACK_OP, 59},
    {"ImageCompression", OPTLIST_IMAGECOMPRESSION, 11},
    {"FontDownload", OPTLIST_FONTDOWNLOAD, 12},
    {"Quorideck", OPTLIST_QUORIDECK, 47},
};

BOOL ReadListText(ZPDFILE *pFile, PDUIMODEL *pUi, const ListSection &ls)
{
    // The row size comes from the list itself, because the lists differ in row type. The result
    // tells ReadOptionLists whether lists derived from this one should be renewed as well.
    OPTLIST &l = pUi->OptList[ls.list];
    return ReadOptionListText(pFile, ls.section, l.pRows, l.cbRow, ls.kind);
}

void ReadListTexts(ZPDFILE *pFile, PDUIMODEL *pUi, const ListSection *list, size_t n)
{
    // The results are dropped on purpose: a section that fails does not keep the ones after it
    // from being read.
    for (size_t i = 0; i < n; i++)
        ReadListText(pFile, pUi, list[i]);
}

// Copies the rows of one list over another, row by row, as far as the
// target reaches (up to its first empty keyword) and the source holds rows.
void OverwriteRows(const OPTLIST &from, int first, OPTLIST &to)
{
    // With first = 1 and a source of 5 rows, source rows 1 to 4 go to target rows 0 to 3, and r =
    // 4 ends the loop because 1 + 4 is not below 5.
    int n = CountListRows(from.pRows, from.cbRow);
    for (int r = 0; first + r < n; r++) {
        BYTE *dst = to.pRows + (SIZE_T)to.cbRow * r;
        // Tested before the copy, while the target's own keyword is still there. The target
        // therefore never grows, and its closing empty row is not overwritten.
        if (!((OPTIONITEM *)dst)->szKeyword[0])
            break;
        // The smaller of the two row sizes limits the copy, so a shorter target row does not spill
        // into the next one and a shorter source row is not read past its end. The keyword and id
        // are replaced together with the text.
        memcpy(dst, from.pRows + (SIZE_T)from.cbRow * (first + r), to.cbRow < from.cbRow ? to.cbRow : from.cbRow);
    }
}

// Each row's name also goes to the row of the same keyword of another list.
void CopyNamesByKeyword(const OPTLIST &from, OPTLIST &to)
{
    // Both lists are read as OPTROW144 rows below, so this may be used only for lists that have
    // that layout.
    int n = CountListRows(from.pRows, from.cbRow), m = CountListRows(to.pRows, to.cbRow);
    for (int r = 0; r < n; r++) {
        const OPTROW144 *src = (const OPTROW144 *)(from.pRows + (SIZE_T)from.cbRow * r);
        for (int k = 0; k < m; k++) {
            OPTROW144 *dst = (OPTROW144 *)(to.pRows + (SIZE_T)to.cbRow * k);
            // The comparison is case-sensitive, unlike the PdNameEqualI lookups elsewhere here.
            if (strncmp(src->szKeyword, dst->szKeyword, sizeof dst->szKeyword) == 0) {
                // Only the name changes. The target keeps its own order, ids and choice of rows,
                // which a row-by-row copy would destroy.
                memcpy(dst->szName, src->szName, sizeof dst->szName);
                break;
            }
        }
    }
}

void CopyWholeList(const OPTLIST &from, OPTLIST &to)
{
    // The whole capacity is copied, closing and spare rows included. Lists that differ in row size
    // or capacity are left alone, since a block copy would then shift the rows or run past the
    // target.
    SIZE_T cb = (SIZE_T)from.cbRow * from.nCapacity;
    if (from.cbRow == to.cbRow && to.nCapacity == from.nCapacity)
        memcpy(to.pRows, from.pRows, cb);
}

void ReadOptionLists(ZPDFILE *pFile, PFEATURESET pFs, PDUIMODEL *pUi)
{
    OPTLIST *L = pUi->OptList;
    // The order of the calls below matters where one list is derived from another: the source has
    // to be read before its rows or names are copied on.
    ReadListText(pFile, pUi, {"ServerSetting", OPTLIST_SERVERSETTING, 53});
    if (ReadListText(pFile, pUi, {"Nup", OPTLIST_NUP, 1})) {
        OverwriteRows(L[OPTLIST_NUP], 0, L[OPTLIST_NUP_NOPOSTER]);
        // Starting at 1 leaves out the N-up list's first row, which the combination and booklet
        // lists do not take. The list without poster above starts at row 0 and is cut short by its
        // own length instead.
        OverwriteRows(L[OPTLIST_NUP], 1, L[OPTLIST_NUP_COMBINATION]);
        OverwriteRows(L[OPTLIST_NUP], 1, L[OPTLIST_NUP_BOOKLET]);
    }
    if (ReadListText(pFile, pUi, {"NupStyle", OPTLIST_NUPSTYLE, 2})) {
        // The order lists hold styles in an arrangement of their own, so the names are matched by
        // keyword and not by row number.
        CopyNamesByKeyword(L[OPTLIST_NUPSTYLE], L[OPTLIST_NUPORDER_2UPPORT]);
        CopyNamesByKeyword(L[OPTLIST_NUPSTYLE], L[OPTLIST_NUPORDER_2UPLAND]);
        CopyNamesByKeyword(L[OPTLIST_NUPSTYLE], L[OPTLIST_NUPORDER_MULTI]);
    }
    ReadListTexts(pFile, pUi, kTextLists, sizeof kTextLists / sizeof kTextLists[0]);
    // The finishing lists are the feature set's own rows.
    ReadOptionListText(pFile, "HolePunch", (BYTE *)pFs->pHolePunch, sizeof(OPTROW288), 25);
    // These calls bypass OptList and write straight into the feature set, so the row size given
    // must be that of each array. BindIndexToFeatureSet enters the same sizes in the option index.
    ReadOptionListText(pFile, "Folding", (BYTE *)pFs->pFolding, sizeof(OPTROW240), 26);
    ReadOptionListText(pFile, "Combination", (BYTE *)pFs->pCombination, sizeof(OPTROW240), 27);
    ReadOptionListText(pFile, "OutputOrder", (BYTE *)pFs->pOutputOrder, sizeof(OPTROW240), 28);
    ReadListTexts(pFile, pUi, kTextListsCovers, sizeof kTextListsCovers / sizeof kTextListsCovers[0]);
    if (ReadListText(pFile, pUi, {"PerPageSetting", OPTLIST_PERPAGESETTING, 21})) {
        // The per-page columns of print type, paper source and staple take
        // their choices from the feature set.
        for (PERPAGECOLUMN &c : pUi->PerPageColumn) {
            // Columns of other kinds keep the choices they have. The three bound here receive
            // pointers, so a new feature set requires binding them again.
            if (c.nKind == 1) {
                c.pChoices = (const OPTIONITEM *)pFs->pPerPageListPrintType;
                c.cbChoiceRow = sizeof(OPTROW240);
            } else if (c.nKind == 2) {
                c.pChoices = (const OPTIONITEM *)pFs->pPerPageListPaperSrc;
                c.cbChoiceRow = sizeof(OPTROW144);
            } else if (c.nKind == 3) {
                c.pChoices = (const OPTIONITEM *)pFs->pPerPageListStaple;
                c.cbChoiceRow = sizeof(OPTROW240);
            }
        }
    }
    ReadListTexts(pFile, pUi, kTextListsPerPage, sizeof kTextListsPerPage / sizeof kTextListsPerPage[0]);
    // The second list is a full duplicate of the first and is renewed only when the first was
    // read.
    if (ReadListText(pFile, pUi, {"HFE_SelectDevSetting", OPTLIST_HFE_SELECTDEV, 54}))
        CopyWholeList(L[OPTLIST_HFE_SELECTDEV], L[OPTLIST_HFE_SELECTDEV2]);
    ReadListTexts(pFile, pUi, kTextListsStamps, sizeof kTextListsStamps / sizeof kTextListsStamps[0]);
    // The stamp texts: in the order of "CPE_StringTYPE3_op" with the third
    // dialog type, else by keyword; then kept whole as the pristine copy.
    OPTLIST &str = L[OPTLIST_CPE_STRING];
    // The capability selects both the section and the way it is applied: one reader goes by the
    // order of the entries, the other by keyword.
    BOOL read = pFs->caps.nCopyProtect_DlgType == 3
                    ? ReadOptionListOrder(pFile, "CPE_StringTYPE3_op", str.pRows, str.cbRow, 51)
                    : ReadOptionListText(pFile, "CPE_String", str.pRows, str.cbRow, 51);
    // The copy is taken at once, so that it holds the description's texts and not later changes to
    // the working list. After a failed read both lists stay as they were.
    if (read)
        CopyWholeList(str, L[OPTLIST_CPE_STRING_COPY]);
    ReadListTexts(pFile, pUi, kTextListsCopyProtect, sizeof kTextListsCopyProtect / sizeof kTextListsCopyProtect[0]);
    OPTLIST &pat = L[OPTLIST_CPE_CP_PATTERN];
    ReadOptionListOrder(pFile, "CPE_CP_Pattern", pat.pRows, pat.cbRow, 52);
    OPTLIST &edge = L[OPTLIST_EDGETYPE_OP];
    ReadOptionListOrder(pFile, "EdgeType_op", edge.pRows, edge.cbRow, 58);
}

// ---- value limits -----------------------------------------------------------

LONG Scale10(LONG v)
{
    // The product is formed in 64 bits, where it cannot overflow, and then clamped to the range of
    // LONG. For example, 300000000 gives 3000000000, which is above 2147483647 and comes back as
    // 2147483647.
    long long s = (long long)v * 10;
    return s > 0x7FFFFFFFLL ? 0x7FFFFFFF : s < -0x7FFFFFFFLL - 1 ? (LONG)(-0x7FFFFFFFLL - 1) : (LONG)s;
}

void ReadLimits(ZPDFILE *pFile, PDUIMODEL *pUi)
{
    // Limit and g_RangeSections share one index, so their order must stay the same. A range that
    // cannot be read keeps the limits already in the model.
    for (int i = 0; i < RANGE_COUNT; i++) {
        LONG mn, mx;
        if (!ReadValueRange(pFile, g_RangeSections[i], &mn, &mx))
            continue;
        // The image shifts are kept in tenths of a millimetre.
        if (i >= RANGE_IMGSHIFTPRN_FRONTH && i <= RANGE_IMGSHIFTMFP_BACKO) {
            // A range of -250 to 250 millimetres is stored as -2500 to 2500. The test above relies
            // on the image-shift ranges standing together in the enumeration; a range of another
            // unit placed among them would be scaled too.
            mn = Scale10(mn);
            mx = Scale10(mx);
        }
        pUi->Limit[i].nMin = mn;
        pUi->Limit[i].nMax = mx;
    }
}

// ---- single values and records ----------------------------------------------

void ReadOverlayNone(ZPDFILE *pFile, PDUIMODEL *pUi)
{
    // The callback writes into the same buffer for each entry it is given, so with several entries
    // the text of the last one visited remains.
    WalkZpdSection(pFile, "Overlay", kKeyChars, [&](const ZPDENTRY &e, LPCSTR) {
        ReadZpdStringW(pFile, e.dwText, pUi->szOverlayNone, CTRLTEXT_CCH);
        return TRUE;
    });
}

void ReadWatermarkFonts(ZPDFILE *pFile, PDUIMODEL *pUi)
{
    // Without the section the font names already in the model stay, since the table is cleared
    // only after the section has opened.
    ZPDSECT s;
    if (!OpenZpdSection(pFile, "WM_Font", &s))
        return;
    memset(pUi->szWmkFont, 0, sizeof pUi->szWmkFont);
    // Stays empty when the default entry cannot be read. The loop then matches no font as the
    // default, and the new watermark keeps its present font name.
    CHAR defKey[kKeyChars] = "";
    ZPDENTRY def;
    if (ReadZpdEntry(pFile, s.idx.dwDefault, &def))
        ReadZpdStringA(pFile, def.dwKey, defKey, kKeyChars);
    // Font i goes to row i, so an entry that fails leaves its own row empty and does not move the
    // ones after it. Entries beyond WMARK_FONTS are ignored.
    for (DWORD i = 0; i < s.idx.dwCount && i < WMARK_FONTS; i++) {
        DWORD at;
        ZPDENTRY e;
        if (!ReadZpdRecordOffset(pFile, &s.idx, i, &at) || !ReadZpdEntry(pFile, at, &e))
            continue;
        ReadZpdStringW(pFile, e.dwText, pUi->szWmkFont[i], 32);
        CHAR key[kKeyChars];
        // The default is recognised by its key, ignoring case, and its text becomes the font of
        // the new watermark.
        if (defKey[0] && ReadZpdStringA(pFile, e.dwKey, key, kKeyChars) && PdNameEqualI(key, defKey))
            ReadZpdStringW(pFile, e.dwText, pUi->NewWmk.szFontName, 32);
    }
}

void ReadWatermarks(ZPDFILE *pFile, PDUIMODEL *pUi)
{
    ZPDSECT s;
    // Every watermark and the new one take the default settings' colour.
    pUi->nWmkColor = (LONG)DefaultWatermarkColor(pFile);
    // Set before the section is opened, so the new watermark receives the colour even when the
    // description has no watermarks.
    pUi->NewWmk.crColor = pUi->nWmkColor;
    if (!OpenZpdSection(pFile, "Watermark", &s))
        return;
    memset(pUi->WmkTable, 0, sizeof pUi->WmkTable);
    // Counts the rows filled, apart from the entry number, so the table has no gaps. With the
    // entries WM_None, A and B, A goes to row 0 and B to row 1. It never exceeds i, which keeps it
    // inside the table.
    int next = 0;
    for (DWORD i = 0; i < s.idx.dwCount && i < WMARK_TABLE_ROWS; i++) {
        DWORD at;
        ZPDWMARKREC r;
        CHAR key[kKeyChars];
        if (!ReadZpdRecordOffset(pFile, &s.idx, i, &at) || !ReadZpdBlock(pFile, at, sizeof r, &r) ||
            !ReadZpdStringA(pFile, r.dwKey, key, kKeyChars))
            continue;
        // This entry is the text for choosing no watermark and not a watermark itself, so it goes
        // to a field of its own and takes no row.
        if (PdNameEqualI(key, "WM_None")) {
            ReadZpdStringW(pFile, r.dwTitle, pUi->szWmkNone, CTRLTEXT_CCH);
            continue;
        }
        // The record is put together in an aligned local and copied over as bytes, so the table
        // row itself need not have 8-byte alignment. Clearing it first leaves no stray bytes in
        // fields that are not set.
        alignas(8) WMARKINFO w;
        memset(&w, 0, sizeof w);
        PdCopyText(w.szKey, sizeof w.szKey, key);
        ReadWmarkRecord(pFile, &r, &w);
        // Set after ReadWmarkRecord, so these values stand whatever that call has put in the same
        // fields.
        w.bBkGrnd = r.bBkGrnd;
        w.bFstPg = r.bFstPg;
        w.bMultiStamp = r.bMultiStamp;
        w.crColor = pUi->nWmkColor;
        memcpy(&pUi->WmkTable[next++], &w, sizeof w);
    }
}

void ReadSupplies(ZPDFILE *pFile, PDUIMODEL *pUi)
{
    ZPDSECT s;
    DWORD at;
    ZPDSUPPLYREC r;
    if (!OpenZpdSection(pFile, "SupplySite", &s))
        return;
    // Cleared once the section is open, so a section whose first record cannot be read gives 0,
    // while a missing section keeps the earlier value.
    pUi->bSupplies = 0;
    if (ReadZpdRecordOffset(pFile, &s.idx, 0, &at) && ReadZpdBlock(pFile, at, sizeof r, &r))
        pUi->bSupplies = r.bSupplies;
}

void ReadLongPairs(ZPDFILE *pFile, PDMODEL *pModel, PDUIMODEL *pUi)
{
    // Shared by both lookups, each of which copies it only after success. A pair that is absent
    // leaves its string in the model unchanged.
    CHAR value[256];
    if (GetZpdLongPairValue(pFile, "ConsumSetting", "URL", value, sizeof value))
        PdCopyText(pUi->szConsumablesUrl, CONSUMABLES_URL_CHARS, value);
    if (GetZpdLongPairValue(pFile, "DLManagerSetting", "DLFileName", value, sizeof value))
        PdCopyText(pUi->szDLManagerFile, CONSUMABLES_URL_CHARS, value);
    // ReadJobFacts uses this same reader, so the maker name given before the model is built agrees
    // with the model's own.
    ReadDescriptionMakerName(pFile, pModel->szMakerName);
}

void ReadMessageTables(ZPDFILE *pFile, PDUIMODEL *pUi)
{
    // The tables are kept as global memory handles and must be locked to be written. One with no
    // handle or whose lock fails is skipped, and the others are still read.
    for (int t = 0; t < MSGTABLE_COUNT; t++) {
        if (!pUi->hMsgTable[t])
            continue;
        WCHAR *rows = (WCHAR *)GlobalLock(pUi->hMsgTable[t]);
        if (!rows)
            continue;
        // The section names run parallel to the handles by index t. The unlock that follows pairs
        // with the lock above.
        ReadMessageTable(pFile, g_MsgTableSections[t], rows);
        GlobalUnlock(pUi->hMsgTable[t]);
    }
}

// ---- colour lists -----------------------------------------------------------

enum { ID_TABLE, ID_SETTING, ID_POSITION };

// The option id of a keyword: by the id table's column of the object kind,
// by the colour-setting table, or the entry's position; 0 for a keyword the
// table lacks.
LONG ColourId(const ColourIdTable *pTable, int kind, int mode, LPCSTR pszKey, DWORD i)
{
    // In this mode the keyword plays no part: the third entry, i = 2, gets id 2. Reordering the
    // section therefore changes the ids.
    if (mode == ID_POSITION)
        return (LONG)i;
    if (mode == ID_SETTING) {
        // The id is the keyword's index in g_ColorSettingIds, whose 10 entries bound the loop. An
        // unknown keyword gives 0 as well, the same value as the first setting, so the caller
        // cannot tell the two apart.
        for (LONG id = 0; id < 10; id++)
            if (PdNameEqualI(pszKey, g_ColorSettingIds[id]))
                return id;
        return 0;
    }
    for (int r = 0; r < pTable->count; r++) {
        // The column of the object kind may be null where a row has no keyword for that kind, and
        // such rows are passed over.
        const char *k = pTable->rows[r].key[kind];
        if (k && PdNameEqualI(pszKey, k))
            return pTable->rows[r].id;
    }
    return 0;
}

// Rebuilds a colour list from the record table: cleared to its room, row i
// from entry i, entries beyond the room less the closing row ignored.
void FillColourList(ZPDFILE *pFile, const ZPDSECT &s, OPTLIST &list, const ColourIdTable *pTable, int kind, int mode,
                    DWORD maxEntries)
{
    // Clearing the full capacity removes the previous rows and leaves zeroed ones behind the new
    // rows, which close the list.
    memset(list.pRows, 0, (SIZE_T)list.cbRow * list.nCapacity);
    DWORD n = s.idx.dwCount < maxEntries ? s.idx.dwCount : maxEntries;
    // One row is held back for the closing row. With a capacity of 8 and 10 entries, 11 exceeds 8
    // and n becomes 7: rows 0 to 6 are filled and row 7 stays zero.
    if (n + 1 > list.nCapacity)
        n = list.nCapacity - 1;
    for (DWORD i = 0; i < n; i++) {
        DWORD at;
        ZPDENTRY e;
        CHAR key[kKeyChars];
        // An entry that cannot be read leaves its row zeroed, and those after it still go to the
        // row of their own number, so position ids and rows keep agreeing.
        if (!ReadZpdRecordOffset(pFile, &s.idx, i, &at) || !ReadZpdEntry(pFile, at, &e) ||
            !ReadZpdStringA(pFile, e.dwKey, key, kKeyChars))
            continue;
        OPTROW144 *row = (OPTROW144 *)(list.pRows + (SIZE_T)list.cbRow * i);
        // The row was cleared, so its size and marker have to be written anew along with the
        // keyword and id. The size is the list's own, although the fields are reached through the
        // OPTROW144 layout.
        row->cbSize = list.cbRow;
        PdCopyText(row->szKeyword, sizeof row->szKeyword, key);
        row->nId = ColourId(pTable, kind, mode, key, i);
        row->wMarker = OPTIONITEM_MARKER;
        ReadZpdStringW(pFile, e.dwText, row->szName, 48);
    }
}

BOOL RebuildColourList(ZPDFILE *pFile, LPCSTR pszSection, OPTLIST &list, const ColourIdTable *pTable, int kind,
                       int mode)
{
    ZPDSECT s;
    // The list is cleared inside FillColourList, so returning here leaves the present rows
    // untouched.
    if (!OpenZpdSection(pFile, pszSection, &s))
        return FALSE;
    // The highest DWORD means no limit of its own, so just the section's count and the list's room
    // bound the rows.
    FillColourList(pFile, s, list, pTable, kind, mode, 0xFFFFFFFF);
    return TRUE;
}

void ReadColourLists(ZPDFILE *pFile, PDUIMODEL *pUi)
{
    OPTLIST *L = pUi->OptList;
    // These two lists belong to no object kind and need no id table, hence the null pointer and
    // the unused kind 0.
    RebuildColourList(pFile, "ColorSetting", L[OPTLIST_COLORSETTING], NULL, 0, ID_SETTING);
    RebuildColourList(pFile, "RGBProf", L[OPTLIST_RGBPROF], NULL, 0, ID_POSITION);
    static const struct {
        const char *section;
        int shortList, fullList;
    } prof[3] = {{"Text_RGBProf", OPTLIST_TEXT_RGBPROF, OPTLIST_TEXT_RGBPROF_FULL},
                 {"Img_RGBProf", OPTLIST_IMG_RGBPROF, OPTLIST_IMG_RGBPROF_FULL},
                 {"Graph_RGBProf", OPTLIST_GRAPH_RGBPROF, OPTLIST_GRAPH_RGBPROF_FULL}};
    // k selects the section here and also the key column in g_RgbProfIds, so the order text,
    // image, graphics must be the same in both.
    for (int k = 0; k < 3; k++) {
        ZPDSECT s;
        OPTLIST &sl = L[prof[k].shortList], &fl = L[prof[k].fullList];
        if (OpenZpdSection(pFile, prof[k].section, &s)) {
            // The short list takes the first two entries at most, the full list as many as fit.
            // Both read the same open section, so a section of 5 entries gives 2 rows and, room
            // allowing, 5.
            FillColourList(pFile, s, sl, &g_RgbProfIds, k, ID_TABLE, 2);
            FillColourList(pFile, s, fl, &g_RgbProfIds, k, ID_TABLE, 0xFFFFFFFF);
        } else if (k == 2) {
            // The graphics lists are emptied even without their section.
            memset(sl.pRows, 0, (SIZE_T)sl.cbRow * sl.nCapacity);
            memset(fl.pRows, 0, (SIZE_T)fl.cbRow * fl.nCapacity);
        }
    }
    static const struct {
        const char *section;
        int list;
        const ColourIdTable *ids;
        // The key column of the id table: 0 for text, 1 for image, 2 for graphics, as with k
        // above.
        int kind;
    } lists[] = {
        {"Text_RGBColorMatch", OPTLIST_TEXT_RGBCOLORMATCH, &g_ColorMatchIds, 0},
        {"Img_RGBColorMatch", OPTLIST_IMG_RGBCOLORMATCH, &g_ColorMatchIds, 1},
        {"Graph_RGBColorMatch", OPTLIST_GRAPH_RGBCOLORMATCH, &g_ColorMatchIds, 2},
        {"Text_RGBGray", OPTLIST_TEXT_RGBGRAY, &g_GrayIds, 0},
        {"Img_RGBGray", OPTLIST_IMG_RGBGRAY, &g_GrayIds, 1},
        {"Graph_RGBGray", OPTLIST_GRAPH_RGBGRAY, &g_GrayIds, 2},
        {"Text_Halftone", OPTLIST_TEXT_HALFTONE, &g_HalftoneIds, 0},
        {"Img_Halftone", OPTLIST_IMG_HALFTONE, &g_HalftoneIds, 1},
        {"Graph_Halftone", OPTLIST_GRAPH_HALFTONE, &g_HalftoneIds, 2},
    };
    for (auto &l : lists)
        RebuildColourList(pFile, l.section, L[l.list], l.ids, l.kind, ID_TABLE);
    // These three take the entry's position as the id, so the order of the entries in the
    // description is significant.
    RebuildColourList(pFile, "SimulationProf", L[OPTLIST_SIMULATIONPROF], NULL, 0, ID_POSITION);
    RebuildColourList(pFile, "DestinationProf", L[OPTLIST_DESTINATIONPROF], NULL, 0, ID_POSITION);
    RebuildColourList(pFile, "Simu_CMYKGray", L[OPTLIST_SIMU_CMYKGRAY], NULL, 0, ID_POSITION);
}

// ---- the tab paper ------------------------------------------------------------

void SetDefaultTabPaper(PFEATURESET pFs, PDUIMODEL *pUi)
{
    // Written as UTF-16 code units, so the name does not depend on the encoding the source is
    // compiled with.
    static const WCHAR kJapaneseFont[] = {0xFF2D, 0xFF33, 0x0020, 0xFF30, 0x30B4, 0x30B7, 0x30C3, 0x30AF, 0};
    PdCopyText(pUi->szTabFontName, 32, pFs->nCountry == 17 ? kJapaneseFont : WSTR("Arial"));
    // Looks for the tab paper that matches the locale's paper, so nLocalePaperId must be final
    // before this runs. If no row matches, DefTabPaper keeps its earlier contents.
    for (PTABPAPERITEM row = pFs->pTabPaperPaperSize; row && row->szKeyword[0]; row++) {
        if (row->nId != pUi->nLocalePaperId)
            continue;
        TABPAPER &t = pUi->DefTabPaper;
        t.nPaperSize = row->nId;
        t.sizPaper.cx = row->nValue[0];
        t.sizPaper.cy = row->nValue[1];
        t.ofsHorzTab = row->nValue[2];
        t.nNumberOfTab = 5;
        t.nTextPosition = 0;
        BOOL letter = row->nId == 1;
        // The row with id 1 gets 15 above and below and a gap of 5; another paper gets 34, 34 and
        // 10.
        t.nSpaceAbove = t.nSpaceBelow = letter ? 15 : 34;
        t.nGap = letter ? 5 : 10;
        break;
    }
}

// The feature set's rows that the index names.
void BindIndexToFeatureSet(PFEATURESET pFs, PDUIMODEL *pUi)
{
    // OptIndex and g_OptIndexDefs share one index. Rows of other sources keep their lists, and the
    // bound ones point at the feature set's arrays, which is why FreeDeviceZpdData clears them
    // again.
    for (int i = 0; i < OPTINDEX_ROWS; i++) {
        OPTLISTINDEX &row = pUi->OptIndex[i];
        switch (g_OptIndexDefs[i].source) {
        case OPTSRC_STAPLE: row.pList = (const BYTE *)pFs->pStaple; row.cbRow = sizeof(OPTROW288); break;
        case OPTSRC_HOLEPUNCH: row.pList = (const BYTE *)pFs->pHolePunch; row.cbRow = sizeof(OPTROW288); break;
        case OPTSRC_FOLDING: row.pList = (const BYTE *)pFs->pFolding; row.cbRow = sizeof(OPTROW240); break;
        case OPTSRC_COMBINATION: row.pList = (const BYTE *)pFs->pCombination; row.cbRow = sizeof(OPTROW240); break;
        default: break;
        }
    }
}

// The builder of the default private record asks for PDUIPROC's built-in
// lists by name and binds the cover lists in the index.
const BYTE *UiBuiltinList(void *ctx, LPCSTR pszName, DWORD *pcbRow)
{
    // The context is the UI model that LoadDeviceZpdFile put in the hooks. The destination lists
    // are held apart from OptList and so are tried by name first. For an unknown name the result
    // is NULL and *pcbRow is left unset.
    PDUIMODEL *pUi = (PDUIMODEL *)ctx;
    static const char *const dest[3] = {"Text_Destination", "Img_Destination", "Graph_Destination"};
    for (int k = 0; k < 3; k++)
        if (PdNameEqualI(pszName, dest[k])) {
            *pcbRow = sizeof(OPTROW144);
            return (const BYTE *)pUi->DestList[k];
        }
    // A list without rows is treated as not found, so the caller does not get a row size with a
    // null pointer.
    for (int i = 0; i < OPTLIST_COUNT; i++)
        if (PdNameEqualI(pszName, OptListName(i)) && pUi->OptList[i].pRows) {
            *pcbRow = pUi->OptList[i].cbRow;
            return pUi->OptList[i].pRows;
        }
    return NULL;
}

void UiBindCoverLists(void *ctx, BOOL bFrontPrint, BOOL bBackPrint)
{
    PDUIMODEL *pUi = (PDUIMODEL *)ctx;
    // A cover that is printed on takes its choices from the driver's list, an unprinted one from
    // the device's. Front and back are decided separately.
    const OPTLIST &front = pUi->OptList[bFrontPrint ? OPTLIST_FCOVER_DRIVER : OPTLIST_FCOVER_DEVICE];
    const OPTLIST &back = pUi->OptList[bBackPrint ? OPTLIST_BCOVER_DRIVER : OPTLIST_BCOVER_DEVICE];
    BOOL doneFront = FALSE, doneBack = FALSE;
    // Stops at the first row without a keyword or as soon as both covers are bound, and binds just
    // the first row of each keyword. The index receives pointers, so texts read into these lists
    // afterwards show through it.
    for (int i = 0; i < OPTINDEX_ROWS && !(doneFront && doneBack); i++) {
        OPTLISTINDEX &row = pUi->OptIndex[i];
        if (!row.pszKeyword || !row.pszKeyword[0])
            break;
        if (!doneFront && PdNameEqualI(row.pszKeyword, "FrontCover_op")) {
            row.pList = front.pRows;
            row.cbRow = front.cbRow;
            doneFront = TRUE;
        } else if (!doneBack && PdNameEqualI(row.pszKeyword, "BackCover_op")) {
            row.pList = back.pRows;
            row.cbRow = back.cbRow;
            doneBack = TRUE;
        }
    }
}

} // namespace

// Requires all three pointers and does nothing otherwise. It may run again on a model that is
// already loaded: what it creates is freed before being replaced, and the edit-key and tab-hint
// tables are reused.
void LoadDeviceZpdFile(ZPDFILE *pFile, PDMODEL *pModel, PDUIMODEL *pUi)
{
    if (!pFile || !pModel || !pUi)
        return;
    FreeFeatureSet(pModel->pFeatureSet);
    pModel->pFeatureSet = CreateFeatureSet(pFile, pModel);
    PFEATURESET fs = pModel->pFeatureSet;
    // Without a feature set nothing below can work, so the UI model is left as it was and
    // pFeatureSet stays null.
    if (!fs)
        return;
    ReadZpdVersion(pFile, pUi);
    // Allocated at the first load and kept for later ones. The extra row is zeroed by GPTR and
    // lies behind the EDITKEY_ROWS rows. InitEditKeyTable has to run before LoadEditRules gets the
    // table.
    if (!pUi->pEditKeys) {
        pUi->pEditKeys = (EDITKEYROW *)GlobalAlloc(GPTR, sizeof(EDITKEYROW) * (EDITKEY_ROWS + 1));
        InitEditKeyTable(pUi->pEditKeys);
    }
    LoadEditRules(pFile, pUi->pEditKeys);

    CHAR paperKey[32];
    // Both results are needed: the key goes to the default settings right below, the id to the tab
    // paper at the very end. An empty key is passed on as NULL.
    LONG localeId = GetLocaleDefaultPaperKey(fs, paperKey, sizeof paperKey);
    // Lets InitDefaultOEMDev reach the UI model's lists without knowing its type. At that point
    // ReadOptionLists has not run, so the hooks hand out the lists without the description's
    // texts.
    const DEFOEMDEVHOOKS hooks = {pUi, UiBuiltinList, UiBindCoverLists};
    InitDefaultOEMDev(pFile, pModel, 1, paperKey[0] ? paperKey : NULL, PdModuleHandle(), WSTR("PDXLFONT.DLL"),
                      &pModel->Template, &hooks);
    // Has to come before CreateDevOptionTable, which is given this DefaultDevOption.
    InitDefaultDevOption(pFile, paperKey[0] ? paperKey : NULL, &pModel->DefaultDevOption);
    ApplyStaplePunchPos(fs);

    ReadCtrlSections(pFile, pUi, kCtrlBefore, sizeof kCtrlBefore / sizeof kCtrlBefore[0]);
    if (fs->caps.bDlg_ColorAdjust) {
        // Type 1 has one table for the whole dialog; otherwise the one section is read into each
        // table from CTRLTEXT_COLADJ_FRAME to CTRLTEXT_COLADJ_EACH, which must stay consecutive.
        if (fs->caps.nDlg_ColorAdjustType == 1) {
            SetDispStringTable(pFile, "Dlg_ColorAdjust", pUi->pCtrlText[CTRLTEXT_COLORADJUST]);
        } else {
            for (int t = CTRLTEXT_COLADJ_FRAME; t <= CTRLTEXT_COLADJ_EACH; t++)
                SetDispStringTable(pFile, "Dlg_ColorAdjust", pUi->pCtrlText[t]);
        }
        // Read for both types, as long as the dialog exists at all.
        SetDispStringTable(pFile, "Dlg_ColorAdjust_T1", pUi->pCtrlText[CTRLTEXT_COLORADJUST_T1]);
    }
    ReadCtrlSections(pFile, pUi, kCtrlColour, sizeof kCtrlColour / sizeof kCtrlColour[0]);
    // Works on the table that the kCtrlColour pass just filled; earlier it would pick up the text
    // from before the description.
    CopyRowText(pUi->pCtrlText[CTRLTEXT_VERSIONINFO], "Version_Driver", FALSE, pUi->szVersionLabel, CTRLTEXT_CCH);
    ReadVersionInfoText(pFile, pUi);
    // The old table goes before the new one is stored, so repeated loads do not leak. The
    // installed units and media-type lists follow the same pattern.
    FreeDevOptionTable(pModel->pDevOptionTable);
    pModel->pDevOptionTable = CreateDevOptionTable(pFile, fs, &pModel->DefaultDevOption);
    FreeInstalledUnits(pModel->pUnits);
    pModel->pUnits = CreateInstalledUnits(pFile);
    ReadCtrlSections(pFile, pUi, kCtrlAfter, sizeof kCtrlAfter / sizeof kCtrlAfter[0]);

    // Writes into the feature set's rows as well as the UI model's, so it needs the new feature
    // set. The index is bound to that set right after.
    ReadOptionLists(pFile, fs, pUi);
    BindIndexToFeatureSet(fs, pUi);
    ReadLimits(pFile, pUi);
    ReadOverlayNone(pFile, pUi);
    ReadWatermarkFonts(pFile, pUi);
    ReadWatermarks(pFile, pUi);
    ReadColourLists(pFile, pUi);
    ReadSupplies(pFile, pUi);
    ReadLongPairs(pFile, pModel, pUi);
    ReadMessageTables(pFile, pUi);

    // With another value the destination lists in the model are left as they are.
    if (fs->caps.nDlg_ColorSetting == 3) {
        ReadDestinationList(pFile, pUi, 1);
        ReadDestinationList(pFile, pUi, 2);
        ReadDestinationList(pFile, pUi, 4);
    }
    // Handled like the edit keys: allocated and initialised once, with one zeroed row at the end,
    // then filled from the description at each load.
    if (!pUi->pTabHints) {
        pUi->pTabHints = (TABHINTROW *)GlobalAlloc(GPTR, sizeof(TABHINTROW) * (TABHINT_ROWS + 1));
        InitTabHintTable(pUi->pTabHints);
    }
    LoadPropTabHints(pFile, pUi->pTabHints);
    LoadSprinstErrorMsg(pFile, pUi);
    LoadUIEncryptionInfo(pFile);
    FreeMediaTypeLists(pModel->pMediaTypeLists);
    pModel->pMediaTypeLists = CreateMediaTypeLists(pFile, fs);
    LoadMessageStrTable(pFile);

    // The locale's paper, when the model has it, is the tab paper's too.
    if (paperKey[0])
        pUi->nLocalePaperId = localeId;
    // Must come last, because it searches by nLocalePaperId, which has only just been set. Without
    // a paper key it uses the id the model already had.
    SetDefaultTabPaper(fs, pUi);
}

BOOL ReadDescriptionMakerName(ZPDFILE *pFile, WCHAR szOut[PDMODEL_MAKER_CCH])
{
    CHAR value[256];
    // On failure szOut is not touched, so a caller puts its fallback name there first, as
    // ReadJobFacts does.
    if (!GetZpdLongPairValue(pFile, "RegistryKeySetting", "VendorName", value, sizeof value))
        return FALSE;
    MakerNameFromA(szOut, value);
    return TRUE;
}

void LoadDeviceZpd(HMODULE hModule, PDMODEL *pModel, PDUIMODEL *pUi)
{
    // Without the description the function returns with both models unchanged.
    ZPDFILE *f = OpenModuleZpdFile(hModule, WSTR("PDDEVDEP.ZPD"));
    if (!f)
        return;
    // The file is closed right after loading, so nothing put in the models may depend on it
    // staying open.
    LoadDeviceZpdFile(f, pModel, pUi);
    CloseZpdFile(f);
}

void FreeDeviceZpdData(PDMODEL *pModel, PDUIMODEL *pUi)
{
    // Either model may be null, and its part is then skipped. Each pointer is cleared after its
    // release, so the model can be loaded or freed again without touching old memory.
    if (pModel) {
        FreeFeatureSet(pModel->pFeatureSet);
        pModel->pFeatureSet = NULL;
        FreeDevOptionTable(pModel->pDevOptionTable);
        pModel->pDevOptionTable = NULL;
        FreeMediaTypeLists(pModel->pMediaTypeLists);
        pModel->pMediaTypeLists = NULL;
        FreeInstalledUnits(pModel->pUnits);
        pModel->pUnits = NULL;
    }
    // Belongs to neither model, so it is released whichever pointers were given.
    FreeMessageStrTable();
    if (pUi) {
        // Comes before the table itself is freed, because it works on the table's rows.
        FreeEditRules(pUi->pEditKeys);
        if (pUi->pEditKeys)
            GlobalFree(pUi->pEditKeys);
        if (pUi->pTabHints)
            GlobalFree(pUi->pTabHints);
        pUi->pEditKeys = NULL;
        pUi->pTabHints = NULL;
        FreeSprinstErrorMsg(pUi);
        // These rows pointed into the feature set, which is freed above when pModel is given. The
        // test takes the sources as one run of values with OPTSRC_COMBINATION lowest and
        // OPTSRC_STAPLE highest, so a new feature-set source must fall within that run to be
        // cleared here.
        for (int i = 0; i < OPTINDEX_ROWS; i++)
            if (g_OptIndexDefs[i].source <= OPTSRC_STAPLE && g_OptIndexDefs[i].source >= OPTSRC_COMBINATION)
                pUi->OptIndex[i].pList = NULL;
    }
}
