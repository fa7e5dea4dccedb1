/* The factory EasySet presets: preset files named by the description's
 * "EasySet" section, installed once per printer as shared presets, the
 * description's default one also as the printer's starting settings
 * ("EasySetFirstOEMDev"). */
#pragma once
#include "pdbase.h"
#include "zpd/zpdfile.h"
#include "stores/easyset.h"

/* One row per entry of "EasySet": the preset's key and the name and
 * comment of its "EasySetName_<key>" section. */
typedef struct tagEASYSETNAMEROW {
    CHAR szKey[260];
    WCHAR szName[32];
    WCHAR szComment[256];
} EASYSETNAMEROW;

typedef struct tagEASYSETNAMETABLE {
    DWORD nCount;
    EASYSETNAMEROW *pRows; /* GlobalAlloc, zero-filled */
} EASYSETNAMETABLE;

/* The name table of a description; null without memory (an empty table
 * without the section). */
EASYSETNAMETABLE *LoadEasySetNameTable(ZPDFILE *pDesc);
void FreeEasySetNameTable(EASYSETNAMETABLE *pTable);
/* A description comment with its escapes: backslash-n a line break (CR LF),
 * two backslashes one, backslash-r nothing, a backslash before another
 * character that character; at most cchOut - 1 characters, a line break
 * that does not fit ends the text. */
void ConvertEasySetComment(LPCWSTR pszIn, LPWSTR pszOut, DWORD cchOut);
/* A factory preset from a preset file: the file's [DriverInfo],
 * [EasySetName] (an empty name or comment taken from the table) and
 * [OEMDEV] over the built-in default record.  Null when unreadable. */
EASYSETPRESET *BuildFactoryEasySet(LPCWSTR pszPath, const EASYSETNAMETABLE *pTable, LPCSTR pszKey);
/* The built-in default record with the preset's ungated [OEMDEV] values,
 * marked with the preset, written as "EasySetFirstOEMDev". */
BOOL StoreFirstEasySetOEMDev(HANDLE hPrinter, const EASYSETPRESET *pPreset);
/* The installation on an open printer from a description and the folder of
 * its preset files (ends without a backslash). */
BOOL InstallFactoryEasySets(HANDLE hPrinter, ZPDFILE *pDesc, LPCWSTR pszDir);
/* The export's work on an open printer, with the module's description. */
PDEXPORT BOOL WINAPI SetEasySetPresetByHandle(HANDLE hPrinter);
