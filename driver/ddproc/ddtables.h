/* The module-wide tables of PDDEVDEP that its colour-setting and media-type
 * dialogs read: the colour keyword rows, the media-type column headings, the
 * colour option lists, the control texts and the destination lists.  They
 * are filled from PDDEVDEP.ZPD once, at process attach, and read-only
 * afterwards. */
#pragma once
#include "pdbase.h"
#include "zpd/zpdfile.h"
#include "feature/featureset.h"
#include "feature/model.h"

#pragma pack(push, 1)
/* A colour keyword row (100 bytes): the id and the keys that name it in the
 * text, image and graphics lists.  A table ends at a row whose nId is -1. */
typedef struct tagCOLORKEYROW {
    INT nId;
    char szTextKey[32];
    char szImgKey[32];
    char szGraphKey[32];
} COLORKEYROW;

/* A media-type column heading (128 bytes); a row with an empty key ends the
 * table. */
typedef struct tagMEDIAHEADROW {
    WCHAR szText[48];
    char szKey[32];
} MEDIAHEADROW;

/* A control-text row (188 bytes), the layout PDUIPROC's text functions take:
 * the controls showing the text (-1 first: a text of no control), the text
 * and its key.  A row with an empty key ends the table. */
#define DDCTRLTEXT_IDS 15
typedef struct tagDDCTRLTEXT {
    LONG nCtrlId[DDCTRLTEXT_IDS];
    WCHAR szText[48];
    CHAR szKey[32];
} DDCTRLTEXT;
#pragma pack(pop)
static_assert(sizeof(COLORKEYROW) == 100, "COLORKEYROW is 100 bytes");
static_assert(sizeof(MEDIAHEADROW) == 128, "MEDIAHEADROW is 128 bytes");
static_assert(sizeof(DDCTRLTEXT) == 188 && offsetof(DDCTRLTEXT, szText) == 60 && offsetof(DDCTRLTEXT, szKey) == 156,
              "DDCTRLTEXT is 188 bytes");
static_assert(sizeof(OPTROW144) == 144 && offsetof(OPTROW144, nUnavailable) == 40 && offsetof(OPTROW144, wMarker) == 44 &&
                  offsetof(OPTROW144, szName) == 48,
              "colour option rows are 144 bytes");

/* The four built-in keyword tables. */
extern const COLORKEYROW g_ColorSpaceKeys[];
extern const COLORKEYROW g_ColorMatchKeys[];
extern const COLORKEYROW g_GrayKeys[];
extern const COLORKEYROW g_HalftoneKeys[];

/* The colour option lists, in the order they are read.  The three profile
 * lists of the object kinds also have a short form of their first two
 * entries. */
enum {
    DDCOLOR_RGBPROF,
    DDCOLOR_TEXT_RGBPROF,
    DDCOLOR_TEXT_COLORMATCH,
    DDCOLOR_TEXT_GRAY,
    DDCOLOR_TEXT_HALFTONE,
    DDCOLOR_IMG_RGBPROF,
    DDCOLOR_IMG_COLORMATCH,
    DDCOLOR_IMG_GRAY,
    DDCOLOR_IMG_HALFTONE,
    DDCOLOR_GRAPH_RGBPROF,
    DDCOLOR_GRAPH_COLORMATCH,
    DDCOLOR_GRAPH_GRAY,
    DDCOLOR_GRAPH_HALFTONE,
    DDCOLOR_SIMULATION,
    DDCOLOR_DESTINATION,
    DDCOLOR_SIMU_CMYKGRAY,
    DDCOLOR_LISTS
};
enum { DDSHORT_TEXT, DDSHORT_IMG, DDSHORT_GRAPH, DDSHORT_LISTS };

/* Every list has room for its capacity and one more, always empty, row, so
 * a list that its section fills ends all the same. */
#define DDCOLOR_MAXROWS 17
#define DDSHORT_ROWS 3
#define DDCTRL_ROWS 24
#define DDDEST_ROWS 2

enum { DDCTRL_PROPERTY0, DDCTRL_COLORSETTING, DDCTRL_PAPERSOURCETRAY, DDCTRL_TABLES };

typedef struct tagDDTABLES {
    OPTROW144 Colour[DDCOLOR_LISTS][DDCOLOR_MAXROWS + 1];
    OPTROW144 Short[DDSHORT_LISTS][DDSHORT_ROWS + 1];
    DDCTRLTEXT CtrlText[DDCTRL_TABLES][DDCTRL_ROWS + 1];
    MEDIAHEADROW MediaHead[8];
    OPTROW144 Dest[3][DDDEST_ROWS];
} DDTABLES;

/* The section name and capacity of colour list i. */
LPCSTR DDColourSection(int i);
int DDColourCapacity(int i);

/* Puts the built-in contents into the tables: empty colour lists, the
 * built-in control-text rows, column headings and destination rows. */
void InitDDTables(DDTABLES *pTables);
/* Steps of the reading below: the colour lists; the paper-source texts with
 * the column headings they rename; a destination list of object kind 1, 2
 * or 4. */
void ReadDDColourLists(ZPDFILE *pFile, DDTABLES *pTables);
void ReadDDMediaHeads(ZPDFILE *pFile, DDTABLES *pTables);
void ReadDDDestinationList(ZPDFILE *pFile, DDTABLES *pTables, int nObjectKind);

/* The whole reading of PDDEVDEP.ZPD at attach, in its order: the model's
 * feature set, default settings and default installed options, then the
 * control texts, colour lists, column headings, media-type lists and the
 * destination lists.  Nothing is read when the file is missing or the
 * feature set cannot be built. */
void LoadDDProcTablesFrom(ZPDFILE *pFile, PDMODEL *pModel, DDTABLES *pTables);
