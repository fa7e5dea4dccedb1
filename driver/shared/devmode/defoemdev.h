/* The default private record: the built-in template with the defaults of
 * the device description written over it, once, right after the feature set
 * has been built.  The user-interface module and the device module each run
 * it on their own template.
 *
 * A step whose section is missing, whose default entry is missing or whose
 * keyword names no row leaves the template's built-in value. */
#pragma once
#include "pdbase.h"
#include "zpd/zpdfile.h"
#include "feature/featureset.h"
#include "devmode/oemdev.h"
#include "feature/model.h"

/* What the builder asks of the module that runs it: its built-in option
 * lists by name ("ColorSetting", "Text_RGBColorMatch", "Img_RGBProf",
 * "Text_Destination", "CPE_String", ...; null: the module has none, and the
 * steps that look keywords up in them do nothing) and the binding of the
 * cover lists ("FrontCover_op" to the list of the front cover printed by the
 * driver or by the device, the same for the back). */
typedef struct tagDEFOEMDEVHOOKS {
    void *pContext;
    const BYTE *(*pfnBuiltinList)(void *pContext, LPCSTR pszName, DWORD *pcbRow);
    void (*pfnBindCoverLists)(void *pContext, BOOL bFrontPrint, BOOL bBackPrint);
} DEFOEMDEVHOOKS;

/* Writes the description's defaults over pTemplate (steps of mode 1; other
 * modes do nothing), from the file and the model's feature set and tray
 * table.  pszPaperKey: the locale's default paper keyword, or null; hModule:
 * the module beside which the font module pszFontModule lies; pHooks may be
 * null.  Sets the feature set's nExcelJobCtrl to 0. */
void InitDefaultOEMDev(ZPDFILE *pFile, PDMODEL *pModel, int nMode, LPCSTR pszPaperKey, HMODULE hModule,
                       LPCWSTR pszFontModule, OEMDEV *pTemplate, const DEFOEMDEVHOOKS *pHooks);

/* Steps 1 and 2 of the builder alone: the description's default paper (the
 * row of pszPaperKey, the locale's paper, when it names one; else the
 * section's default) with its size and margins, and its default output size
 * (its own size, or the paper's for "same as the original").  The renderer
 * runs them on its template, whose other fields it does not use. */
void SetDefaultPapersFromZpd(ZPDFILE *pFile, LPCSTR pszPaperKey, OEMDEV *pTemplate);

/* The printer's default document record, as the pages take a default value
 * from it: the stored defaults of exactly one private record (printer data
 * "DefaultOEMDEV"), else the model's template with the locale's paper and
 * units (grey on a monochrome model).  Returns pOut. */
OEMDEV *FillPrinterDefaultOEMDev(const PDMODEL *pModel, HANDLE hPrinter, OEMDEV *pOut);

/* ---- the small readers ------------------------------------------------------ */
/* The default of a value section; FALSE when the section is missing. */
BOOL GetZpdDefaultValue(ZPDFILE *pFile, LPCSTR pszSection, LONG *pnValue);
/* The watermark colour of the default private settings: grey of
 * 255 - "WM_TextDensity" (clamped to 0...255) in red, green and blue;
 * 0x808080 without the section or without a description (null). */
COLORREF DefaultWatermarkColor(ZPDFILE *pFile);
/* The default special tray of a tray list ("FCoverTray", ...) as a tray id
 * of the module's tray table; FALSE when the section is missing, its default
 * keyword has 127 characters or more, or no tray row holds it. */
BOOL GetZpdDefaultTrayId(ZPDFILE *pFile, const TRAYKEYINFO *pTrays, LPCSTR pszList, LONG *pnTrayId);
/* The low byte of the id of the first 144-byte row of pRows whose keyword
 * equals the section's default keyword. */
BOOL GetZpdDefaultOptionByte(ZPDFILE *pFile, LPCSTR pszSection, const BYTE *pRows, DWORD cbRow, BYTE *pbyValue);
/* The same with the 16-bit id and, when pszName is given, the row's display
 * name (at most 40 characters, 41 units with the terminator). */
BOOL GetZpdDefaultOption(ZPDFILE *pFile, LPCSTR pszSection, const BYTE *pRows, DWORD cbRow, SHORT *pnId,
                         WCHAR *pszName);

/* ---- the font substitution list from the resident-font module ---------------- */
/* Replaces the template's substitution table by the rows of section
 * "XLFontSubList" whose printer family the font module lists; leaves the
 * table as it is when the module or one of its exports is missing. */
void LoadXLFontSubList(HMODULE hModule, ZPDFILE *pFile, LPCWSTR pszFontModule, OEMDEV *pTemplate);

/* The per-tray paper-type entries from the feature set's input trays (the
 * first ten besides the automatic tray). */
void InitDefaultPTInfoEach(const FEATURESET *pFs, const TRAYKEYINFO *pTrays, OEMDEV *pTemplate);
/* Cover modes 1 or 4 by the "FCoverPrint" / "BCoverPrint" capabilities and
 * the binding of the cover lists. */
void SelectCoverOpLists(const FEATURESET *pFs, OEMDEV *pTemplate, const DEFOEMDEVHOOKS *pHooks);

/* The texts, style, size, angle, position and frame of a "Watermark"
 * record into *pw; its other fields are left as they are. */
void ReadWmarkRecord(ZPDFILE *pFile, const ZPDWMARKREC *pRec, WMARKINFO *pw);
