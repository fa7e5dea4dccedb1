// The colour keyword rows, the media-type column headings and the readers
// that fill PDDEVDEP's tables from its description.
#include "ddtables.h"
#include "pdtext.h"
#include "pdmodule.h"
#include "feature/feature.h"
#include "feature/optiontable.h"
#include "devmode/defoemdev.h"
#include "res/pdresid.h"

#include <cstring>

// Supplies the last three members of a COLORKEYROW by joining string literals: KEYS("sRGB")
// becomes "Text_sRGB", "Img_sRGB", "Graph_sRGB". The order must stay that of szTextKey, szImgKey
// and szGraphKey.
#define KEYS(n) "Text_" n, "Img_" n, "Graph_" n
// The ids jump from 1 to 128, so an id is not a row index and has to be looked up by key through
// IdOfKey.
const COLORKEYROW g_ColorSpaceKeys[] = {
    {0, KEYS("DeviceRGB")},     {1, KEYS("sRGB")},          {128, KEYS("AdobeRGB1998")}, {129, KEYS("AppleRGB")},
    {130, KEYS("CIERGB")},      {131, KEYS("ColorMatchRGB")}, {132, KEYS("NTSC1953")},   {133, KEYS("PAL")},
    {134, KEYS("SMPTE_C")},     {135, KEYS("sRGB_MS")},     {136, KEYS("WideGamutRGB")}, {137, KEYS("SMPTE_240M")},
    {138, KEYS("EFIRGB")},      {139, KEYS("sRGB_Standard")}, {140, KEYS("ProPhotoRGB")}, {141, KEYS("BlueAdjust")},
    {-1, "", "", ""}};
const COLORKEYROW g_ColorMatchKeys[] = {
    {0, KEYS("Vivid")}, {1, KEYS("Photographic")}, {2, KEYS("Proof")}, {3, KEYS("Match")}, {-1, "", "", ""}};
const COLORKEYROW g_GrayKeys[] = {{0, KEYS("4Color")}, {1, KEYS("BandG")}, {2, KEYS("BlackOnly")}, {-1, "", "", ""}};
// Ids 3 and 4 exist for graphics only. Their empty text and image keys are passed over by IdOfKey,
// so a text or image entry cannot get these ids.
const COLORKEYROW g_HalftoneKeys[] = {{0, KEYS("UltraDetail")},
                                      {1, KEYS("Detail")},
                                      {2, KEYS("Smooth")},
                                      {3, "", "", "Graph_HalftoneText"},
                                      {4, "", "", "Graph_HalftoneImage"},
                                      {-1, "", "", ""}};
#undef KEYS

namespace {

// How ReadDDColourLists numbers a row: by its position in the section, or by looking its key up in
// a keyword table.
enum { IDS_INDEX, IDS_KEYS };
enum { KIND_TEXT, KIND_IMG, KIND_GRAPH };

// Describes how one colour section is read into DDTABLES::Colour. For an IDS_INDEX list, keys is
// null and kind is not used.
struct ColourList {
    LPCSTR section;
    int capacity;
    int rule;               // IDS_INDEX: the row's index; IDS_KEYS: the key table's id
    const COLORKEYROW *keys;
    int kind;               // which key of the key table
    int shortList;          // -1, or the short list the first two entries also go to
};

// One index serves this table and DDTABLES::Colour, so the order must match the DDCOLOR_ enum. A
// capacity may not exceed DDCOLOR_MAXROWS (17), or the closing empty row would be lost.
const ColourList kLists[DDCOLOR_LISTS] = {
    {"RGBProf", 3, IDS_INDEX, nullptr, 0, -1},
    {"Text_RGBProf", 17, IDS_KEYS, g_ColorSpaceKeys, KIND_TEXT, DDSHORT_TEXT},
    {"Text_RGBColorMatch", 5, IDS_KEYS, g_ColorMatchKeys, KIND_TEXT, -1},
    {"Text_RGBGray", 4, IDS_KEYS, g_GrayKeys, KIND_TEXT, -1},
    {"Text_Halftone", 4, IDS_KEYS, g_HalftoneKeys, KIND_TEXT, -1},
    {"Img_RGBProf", 17, IDS_KEYS, g_ColorSpaceKeys, KIND_IMG, DDSHORT_IMG},
    {"Img_RGBColorMatch", 5, IDS_KEYS, g_ColorMatchKeys, KIND_IMG, -1},
    {"Img_RGBGray", 4, IDS_KEYS, g_GrayKeys, KIND_IMG, -1},
    {"Img_Halftone", 4, IDS_KEYS, g_HalftoneKeys, KIND_IMG, -1},
    {"Graph_RGBProf", 17, IDS_KEYS, g_ColorSpaceKeys, KIND_GRAPH, DDSHORT_GRAPH},
    {"Graph_RGBColorMatch", 5, IDS_KEYS, g_ColorMatchKeys, KIND_GRAPH, -1},
    {"Graph_RGBGray", 4, IDS_KEYS, g_GrayKeys, KIND_GRAPH, -1},
    {"Graph_Halftone", 6, IDS_KEYS, g_HalftoneKeys, KIND_GRAPH, -1},
    {"SimulationProf", 7, IDS_INDEX, nullptr, 0, -1},
    {"DestinationProf", 2, IDS_INDEX, nullptr, 0, -1},
    {"Simu_CMYKGray", 4, IDS_INDEX, nullptr, 0, -1},
};

// The short lists hold the first two entries of their section.
const int kShortEntries = 2;

LPCSTR KeyOf(const COLORKEYROW &r, int kind)
{
    return kind == KIND_TEXT ? r.szTextKey : kind == KIND_IMG ? r.szImgKey : r.szGraphKey;
}

// Equal without regard to case over the longer length: only equal keys
// match, never a key that merely begins with another.
LONG IdOfKey(const COLORKEYROW *keys, int kind, LPCSTR key)
{
    // The walk ends at nId -1, so a keyword table without that row would be read past its end.
    // Empty keys are skipped before the comparison, as they mean the row does not exist for this
    // kind.
    for (const COLORKEYROW *r = keys; r->nId != -1; r++) {
        LPCSTR k = KeyOf(*r, kind);
        if (k[0] && PdNameEqualI(k, key))
            return r->nId;
    }
    // An unknown key gets id 0, the same id as the first row of each keyword table; callers cannot
    // tell the two cases apart.
    return 0;
}

void FillRow(OPTROW144 *row, LPCSTR key, LONG id, const WCHAR *name)
{
    // The whole row is wiped first, so key and name must not point into the row being filled.
    // ReadDDDestinationList keeps its built-in row in a local for that reason.
    memset(row, 0, sizeof *row);
    row->cbSize = sizeof(OPTROW144);
    PdCopyText(row->szKeyword, sizeof row->szKeyword, key);
    row->nId = id;
    row->nUnavailable = 0;
    row->wMarker = OPTIONITEM_MARKER;
    PdCopyText(row->szName, 48, name);
}

// Entry i of a section through its record table: key and display text.
BOOL ReadEntryAt(ZPDFILE *pFile, const ZPDSECT &s, DWORD i, CHAR (&key)[32], WCHAR (&text)[48])
{
    // FALSE means that the record offset, the entry or its key could not be read, and the caller
    // then skips the entry.
    DWORD at;
    ZPDENTRY e;
    if (!ReadZpdRecordOffset(pFile, &s.idx, i, &at) || !ReadZpdEntry(pFile, at, &e))
        return FALSE;
    key[0] = 0;
    text[0] = 0;
    if (!ReadZpdStringA(pFile, e.dwKey, key, sizeof key))
        return FALSE;
    // The result is not checked: an entry without a readable text still counts, and
    // ReadDDDestinationList puts the built-in name in place of an empty one.
    ReadZpdStringW(pFile, e.dwText, text, 48);
    return TRUE;
}

// Source form of a DDCTRLTEXT row with a single control; id -1 marks a text that belongs to no
// control.
struct CtrlRowDef {
    LONG id;
    LPCSTR key;
    const WCHAR *text;
};

const CtrlRowDef kProperty0[] = {
    {-1, "Property_0", WSTR("")}, {IDOK, "OK", WSTR("OK")}, {IDCANCEL, "Cancel", WSTR("Cancel")},
    {IDC_HELPBUTTON, "Help", WSTR("Help")}, {-1, "Default", WSTR("Restore Defaults")},
};
// After the first two rows the keys are the section names of kLists, all but "RGBProf". An entry
// of section "Dlg_ColorSetting" with such a key replaces the label here, while the section of that
// name supplies the options.
const CtrlRowDef kColorSetting[] = {
    {IDD_COLORSETTING, "Dlg_ColorSetting", WSTR("Color Setting")},
    {1530, "ColorSetting", WSTR("Color Setting")},
    {1531, "Text_RGBProf", WSTR("Text: RGB Source")},
    {1532, "Img_RGBProf", WSTR("Image: RGB Source")},
    {1533, "Graph_RGBProf", WSTR("Graphics: RGB Source")},
    {1534, "Text_RGBColorMatch", WSTR("Text: Color Matching")},
    {1535, "Img_RGBColorMatch", WSTR("Image: Color Matching")},
    {1536, "Graph_RGBColorMatch", WSTR("Graphics: Color Matching")},
    {1537, "Text_RGBGray", WSTR("Text: Gray Treatment")},
    {1539, "Img_RGBGray", WSTR("Image: Gray Treatment")},
    {1540, "Graph_RGBGray", WSTR("Graphics: Gray Treatment")},
    {1541, "Text_Halftone", WSTR("Text: Halftone")},
    {1542, "Img_Halftone", WSTR("Image: Halftone")},
    {1544, "Graph_Halftone", WSTR("Graphics: Halftone")},
    {1545, "SimulationProf", WSTR("Simulation Profile")},
    {1548, "DestinationProf", WSTR("Destination Profile")},
    {1553, "Simu_CMYKGray", WSTR("CMYK Gray")},
};
// The rows with id -1 repeat the keys of kMediaHeads and start with empty texts. They only carry
// heading texts from the description to ReadDDMediaHeads, which ignores those still empty.
const CtrlRowDef kPaperSourceTray[] = {
    {IDD_PAPERSOURCESETTING, "Dlg_PaperSourceTraySetting", WSTR("Paper Source Setting")},
    {IDC_MEDIA_TYPE_INFO, "MediaTypeInfo", WSTR("Media Type Info")},
    {IDC_TRAY_PAPER_SIZE_LABEL, "PaperSize", WSTR("Paper Size")},
    {IDC_PAPER_DIRECTION, "PaperDirection", WSTR("Paper Direction")},
    {IDC_PAPER_SELECT_LABEL, "MediaType", WSTR("Media Type")},
    {IDC_BASIC_WEIGHT, "MediaWeight", WSTR("Paper Weight")},
    {IDC_PAPER_COLOR, "MediaColor", WSTR("Paper Color")},
    {IDC_MEDIA_OPENING_LABEL, "MediaPrePunched", WSTR("Pre-punched")},
    {-1, "MediaTypeList_Tray", WSTR("")},
    {-1, "MediaTypeList_Size", WSTR("")},
    {-1, "MediaTypeList_Orient", WSTR("")},
    {-1, "MediaTypeList_Type", WSTR("")},
    {-1, "MediaTypeList_Weight", WSTR("")},
    {-1, "MediaTypeList_Color", WSTR("")},
    {-1, "MediaTypeList_Hole", WSTR("")},
};

// Takes the array by reference so that its length is checked when compiling. At most DDCTRL_ROWS
// (24) definitions fit into the 25 rows, so at least one zeroed row with an empty key remains to
// end the table.
template <size_t N> void SetCtrlRows(DDCTRLTEXT *rows, const CtrlRowDef (&defs)[N])
{
    static_assert(N <= DDCTRL_ROWS, "control-text rows");
    memset(rows, 0, sizeof(DDCTRLTEXT) * (DDCTRL_ROWS + 1));
    for (size_t i = 0; i < N; i++) {
        // Only the first of the 15 control ids is set; the others stay 0 from the memset.
        rows[i].nCtrlId[0] = defs[i].id;
        PdCopyText(rows[i].szText, 48, defs[i].text);
        PdCopyText(rows[i].szKey, sizeof rows[i].szKey, defs[i].key);
    }
}

// Copied as a block into DDTABLES::MediaHead, so it must have exactly eight rows: seven headings
// and the empty one that ends the walk in ReadDDMediaHeads.
const MEDIAHEADROW kMediaHeads[] = {
    {WSTR("Tray"), "MediaTypeList_Tray"},     {WSTR("Size"), "MediaTypeList_Size"},
    {WSTR("Orientation"), "MediaTypeList_Orient"}, {WSTR("Type"), "MediaTypeList_Type"},
    {WSTR("Weight"), "MediaTypeList_Weight"}, {WSTR("Color"), "MediaTypeList_Color"},
    {WSTR("Hole"), "MediaTypeList_Hole"},     {WSTR(""), ""},
};

// Indexed like DDTABLES::Dest: 0 text, 1 image, 2 graphics.
const char *const kDestKeys[3] = {"Text_DestAuto", "Img_DestAuto", "Graph_DestAuto"};

// Texts of a control-text table by key: each entry's text goes to the first
// row of its key.
void SetDispStrings(ZPDFILE *pFile, LPCSTR pszSection, DDCTRLTEXT *rows)
{
    WalkZpdSection(pFile, pszSection, 32, [&](const ZPDENTRY &e, LPCSTR key) {
        // Rows are matched by key alone, so entries may come in any order, and an entry whose key
        // has no row is ignored.
        for (DDCTRLTEXT *row = rows; row->szKey[0]; row++)
            if (PdNameEqualI(key, row->szKey)) {
                ReadZpdStringW(pFile, e.dwText, row->szText, 48);
                break;
            }
        return TRUE;
    });
}

}  // namespace

// An index out of range gives an empty name here and capacity 0 below, so neither function reads
// outside kLists.
LPCSTR DDColourSection(int i) { return i >= 0 && i < DDCOLOR_LISTS ? kLists[i].section : ""; }
int DDColourCapacity(int i) { return i >= 0 && i < DDCOLOR_LISTS ? kLists[i].capacity : 0; }

void InitDDTables(DDTABLES *t)
{
    // Zeroing everything makes each colour and short list an empty, properly ended list before any
    // section is read. It also leaves row 1 of each destination list as the closing row after
    // "Auto".
    memset(t, 0, sizeof *t);
    SetCtrlRows(t->CtrlText[DDCTRL_PROPERTY0], kProperty0);
    SetCtrlRows(t->CtrlText[DDCTRL_COLORSETTING], kColorSetting);
    SetCtrlRows(t->CtrlText[DDCTRL_PAPERSOURCETRAY], kPaperSourceTray);
    // The memcpy below takes its size from kMediaHeads, so adding a heading without enlarging
    // MediaHead must stop the build.
    static_assert(sizeof kMediaHeads == sizeof t->MediaHead, "eight heading rows");
    memcpy(t->MediaHead, kMediaHeads, sizeof kMediaHeads);
    for (int k = 0; k < 3; k++)
        FillRow(&t->Dest[k][0], kDestKeys[k], 0, WSTR("Auto"));
}

// Each list is cleared when its section is there and filled in file order;
// entries beyond the list's capacity are left out (the list always keeps an
// empty row after its capacity).
void ReadDDColourLists(ZPDFILE *pFile, DDTABLES *t)
{
    for (int l = 0; l < DDCOLOR_LISTS; l++) {
        const ColourList &def = kLists[l];
        ZPDSECT s;
        // A missing section leaves the list as it was, which after InitDDTables is empty.
        if (!OpenZpdSection(pFile, def.section, &s))
            continue;
        memset(t->Colour[l], 0, sizeof t->Colour[l]);
        if (def.shortList >= 0)
            memset(t->Short[def.shortList], 0, sizeof t->Short[def.shortList]);
        // Bounded by the section and by the capacity: if "RGBProf" has five entries, rows 0 to 2
        // are filled, the other two entries are dropped and row 3 stays empty.
        for (DWORD i = 0; i < s.idx.dwCount && i < (DWORD)def.capacity; i++) {
            CHAR key[32];
            WCHAR text[48];
            if (!ReadEntryAt(pFile, s, i, key, text))
                continue;
            // By index, the third entry of "SimulationProf" gets id 2. By key,
            // "Graph_HalftoneText" gets id 3 wherever it stands in "Graph_Halftone".
            LONG id = def.rule == IDS_INDEX ? (LONG)i : IdOfKey(def.keys, def.kind, key);
            FillRow(&t->Colour[l][i], key, id, text);
            // Copied from the finished row, so the short list has the same ids and names as the
            // full one. Its remaining rows stay empty and end it.
            if (def.shortList >= 0 && i < (DWORD)kShortEntries)
                t->Short[def.shortList][i] = t->Colour[l][i];
        }
    }
}

// The paper-source texts; then the texts of its text rows rename the column
// headings of the same key (compared exactly).
void ReadDDMediaHeads(ZPDFILE *pFile, DDTABLES *t)
{
    // Must run before the loop below, which takes the heading texts from these rows.
    SetDispStrings(pFile, "Dlg_PaperSourceTraySetting", t->CtrlText[DDCTRL_PAPERSOURCETRAY]);
    for (const DDCTRLTEXT *row = t->CtrlText[DDCTRL_PAPERSOURCETRAY]; row->szKey[0]; row++) {
        // Rows of real controls are no headings, and an empty text would blank a built-in heading,
        // so both are passed over.
        if (row->nCtrlId[0] != -1 || !row->szText[0])
            continue;
        for (MEDIAHEADROW *h = t->MediaHead; h->szKey[0]; h++)
            if (strncmp(h->szKey, row->szKey, sizeof h->szKey) == 0) {
                // Both arrays hold 48 characters, so the whole field is copied with its
                // terminator. The heading keeps its key: a description text "Punch" for
                // "MediaTypeList_Hole" replaces "Hole" and nothing else.
                memcpy(h->szText, row->szText, sizeof h->szText);
                break;
            }
    }
}

// The destination list of object kind 1 (text), 2 (image) or 4 (graphics):
// rebuilt from its section in file order, keeping only the rows whose key is
// a built-in one and its closing row.
void ReadDDDestinationList(ZPDFILE *pFile, DDTABLES *t, int nObjectKind)
{
    // The object kinds are 1, 2 and 4, while Dest is indexed 0 to 2, hence the mapping. Another
    // value, such as 3, changes nothing.
    int k;
    LPCSTR section;
    switch (nObjectKind) {
    case 1: k = 0; section = "Text_Destination"; break;
    case 2: k = 1; section = "Img_Destination"; break;
    case 4: k = 2; section = "Graph_Destination"; break;
    default: return;
    }
    ZPDSECT s;
    if (!OpenZpdSection(pFile, section, &s))
        return;
    // A separate copy of the built-in row, needed because the list itself is wiped next.
    OPTROW144 builtin = {};
    FillRow(&builtin, kDestKeys[k], 0, WSTR("Auto"));
    memset(t->Dest[k], 0, sizeof t->Dest[k]);
    // The last row is held back as the closing one. With DDDEST_ROWS at 2, only entry 0 is looked
    // at and row 1 stays empty.
    for (DWORD i = 0; i < s.idx.dwCount && i + 1 < DDDEST_ROWS; i++) {
        CHAR key[32];
        WCHAR text[48];
        if (!ReadEntryAt(pFile, s, i, key, text) || !PdNameEqualI(key, builtin.szKeyword))
            continue;
        // Keyword and id come from the built-in row; the description can change only the name, and
        // an empty text keeps "Auto".
        FillRow(&t->Dest[k][i], builtin.szKeyword, builtin.nId, text[0] ? text : builtin.szName);
    }
}

namespace {

// The colour lists the default builder looks the description's default
// keywords up in: the rows this module's dialogs offer, so the default
// record (and with it the dialogs' Default) holds only values they show.
const BYTE *ColourListOf(void *pContext, LPCSTR pszName, DWORD *pcbRow)
{
    // The context is the DDTABLES pointer that LoadDDProcTablesFrom puts into its hooks.
    DDTABLES *t = (DDTABLES *)pContext;
    const OPTROW144 *rows = NULL;
    for (int i = 0; i < DDCOLOR_LISTS && !rows; i++)
        if (PdNameEqualI(pszName, kLists[i].section))
            rows = t->Colour[i];
    static const char *const kDest[3] = {"Text_Destination", "Img_Destination", "Graph_Destination"};
    for (int k = 0; k < 3 && !rows; k++)
        if (PdNameEqualI(pszName, kDest[k]))
            rows = t->Dest[k];
    // An unknown name and an empty list both give NULL, and the row size is then left unwritten.
    if (!rows || !rows[0].szKeyword[0])
        return NULL;
    *pcbRow = sizeof(OPTROW144);
    // Points into the tables, which keep ownership; the caller steps through the rows by the size
    // returned in pcbRow.
    return (const BYTE *)rows;
}

} // namespace

// Replaces what the model and the tables hold. The order matters: the media-type lists are built
// from the new feature set, and the default record looks its keywords up in the finished colour
// and destination lists.
void LoadDDProcTablesFrom(ZPDFILE *pFile, PDMODEL *pModel, DDTABLES *t)
{
    if (!pFile || !pModel || !t)
        return;
    FreeFeatureSet(pModel->pFeatureSet);
    pModel->pFeatureSet = CreateFeatureSet(pFile, pModel);
    // Without a feature set the tables keep their built-in contents, and the model's media-type
    // lists and default settings are not touched.
    if (!pModel->pFeatureSet)
        return;
    InitDefaultDevOption(pFile, NULL, &pModel->DefaultDevOption);
    SetDispStrings(pFile, "Property_0", t->CtrlText[DDCTRL_PROPERTY0]);
    SetDispStrings(pFile, "Dlg_ColorSetting", t->CtrlText[DDCTRL_COLORSETTING]);
    ReadDDColourLists(pFile, t);
    ReadDDMediaHeads(pFile, t);
    // The previous lists are released before the pointer is overwritten, as with the feature set
    // above.
    FreeMediaTypeLists(pModel->pMediaTypeLists);
    pModel->pMediaTypeLists = CreateMediaTypeLists(pFile, pModel->pFeatureSet);
    ReadDDDestinationList(pFile, t, 1);
    ReadDDDestinationList(pFile, t, 2);
    ReadDDDestinationList(pFile, t, 4);
    // The default record last, over the colour lists just read.
    const DEFOEMDEVHOOKS hooks = {t, ColourListOf, NULL};
    // The hooks are a local variable, so they are valid only during this call. Through
    // ColourListOf the builder sees the rows just read, which is why this step cannot move ahead
    // of the list readers.
    InitDefaultOEMDev(pFile, pModel, 1, NULL, PdModuleHandle(), WSTR("PDXLFONT.DLL"), &pModel->Template, &hooks);
}
