/* The two tables built after the feature set: the media-type lists of the
 * per-tray media dialog and the device-option table (installable options
 * with their choices), plus the default installed options. */
#pragma once
#include "pdbase.h"
#include "zpd/zpdfile.h"
#include "feature/featureset.h"
#include "devmode/devoption.h"

#pragma pack(push, 1)

/* Six arrays of 144-byte rows, each ending in a row with an empty keyword;
 * every column but the orientations carries an Unknown row behind the
 * choices (id -1, pre-punched 255). */
typedef struct tagMEDIATYPELIST {
    POPTROW144 pPaperSize;
    POPTROW144 pOrientation;
    POPTROW144 pMediaType;
    POPTROW144 pMediaWeight;
    POPTROW144 pMediaColor;
    POPTROW144 pPrePunched;
} MEDIATYPELIST, *PMEDIATYPELIST;

/* One installable option, 152 bytes; nIndex is its slot in
 * DEVOPTION.nOptionValue (options from 64 on have none). */
typedef struct tagDEVOPTIONITEM {
    DWORD cbSize;
    CHAR szKeyword[32];
    LONG nIndex;
    BYTE byReserved[8];
    WCHAR szName[48];
    POPTROW144 pChoices;
} DEVOPTIONITEM, *PDEVOPTIONITEM;

#pragma pack(pop)

static_assert(sizeof(MEDIATYPELIST) == 48, "MEDIATYPELIST");
static_assert(sizeof(DEVOPTIONITEM) == 152 && offsetof(DEVOPTIONITEM, nIndex) == 36 &&
              offsetof(DEVOPTIONITEM, szName) == 48 && offsetof(DEVOPTIONITEM, pChoices) == 144,
              "DEVOPTIONITEM");

/* ---- media-type lists --------------------------------------------------- */
/* The six columns from the feature set's rows and the description's
 * Unknown rows; null without a file or feature set, or when memory ran out. */
PMEDIATYPELIST CreateMediaTypeLists(ZPDFILE *pFile, PFEATURESET pFs);
void FreeMediaTypeLists(PMEDIATYPELIST pList);
/* Display text (at most 47 characters) of the first entry of pszSection whose
 * key is pszKey; TRUE when the text is not empty.  pszOut holds 48 units and
 * is cleared first. */
BOOL GetZpdEntryText(ZPDFILE *pFile, LPCSTR pszSection, LPCSTR pszKey, LPWSTR pszOut);
/* One 144-byte row from a source option row and a name. */
void SetMediaTypeListRow(POPTROW144 pRow, const OPTIONITEM *pSource, LPCWSTR pszName);
/* The orientation column: portrait, landscape, unknown, each only when its
 * name exists in "MediaTypeList_Orient". */
void ReadMediaTypeListOrient(ZPDFILE *pFile, PFEATURESET pFs, POPTROW144 pRows);

/* ---- device options ----------------------------------------------------- */
/* Table of section "DeviceOption" and the choices of each option; fills the
 * count and default choices of the given default installed options (pDefault
 * may be null).  Null when the section is missing or memory ran out.  An
 * option whose choice section is missing keeps its place with no choices. */
PDEVOPTIONITEM CreateDevOptionTable(ZPDFILE *pFile, PFEATURESET pFs, DEVOPTION *pDefault);
void FreeDevOptionTable(PDEVOPTIONITEM pTable);
/* Choice rows of one option (its own section); *pnDefault, when given,
 * receives the position of the section's default choice.  Null when the
 * section is missing or memory ran out. */
POPTROW144 ReadDevOptionChoices(ZPDFILE *pFile, PFEATURESET pFs, LPCSTR pszOption, LONG *pnDefault);
/* The "PaperSize" record of the entry with keyword pszKeyword (any letter
 * case); with no keyword, or when no entry has it, the section's default
 * entry.  Outputs only when given and found.  FALSE only when the section
 * is missing. */
BOOL GetZpdPaperSizeRecord(ZPDFILE *pFile, LPCSTR pszKeyword, LONG *pnPaperId, ZPDPAPERREC *pRecord);
/* Paper, media and switch defaults of the description into the given
 * default installed options; pszPaperKey null: the "PaperSize" default
 * entry. */
void InitDefaultDevOption(ZPDFILE *pFile, LPCSTR pszPaperKey, DEVOPTION *pDefault);
/* TRUE when option pszOption of the table has installed (by pDevOption) the
 * choice pszChoice.  Both keywords compare exactly. */
BOOL IsDevOptionChoice(const DEVOPTION *pDevOption, const DEVOPTIONITEM *pTable, LPCSTR pszOption,
                       LPCSTR pszChoice);
/* Stores in pDevOption the position of choice pszChoice of option pszOption
 * of the table (callers pass the module's table; exact comparison); TRUE
 * when anything was stored, FALSE without a table. */
BOOL SetDevOptionChoice(DEVOPTION *pDevOption, const DEVOPTIONITEM *pTable, LPCSTR pszOption, LPCSTR pszChoice);
/* Number of rows of the table before its end row. */
int CountDevOptions(const DEVOPTIONITEM *pTable);
