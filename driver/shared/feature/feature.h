/* Building and freeing the feature set from an open PDDEVDEP.ZPD, and the
 * readers it is made of.  Every reader takes the open file and the block
 * under construction; a null block does nothing. */
#pragma once
#include "pdbase.h"
#include "zpd/zpdfile.h"
#include "feature/featureset.h"
#include "feature/capability.h"

/* A new feature set (global heap, zero-filled) filled from the file; null
 * only when the block itself cannot be allocated. */
PFEATURESET CreateFeatureSet(ZPDFILE *pFile);
/* Frees every option-row array, the machine table with its pair arrays and
 * the block; null does nothing. */
void FreeFeatureSet(PFEATURESET pFs);

/* Capability fields from "FeatureSetting" (defaults first). */
void ReadFeature_FeatureSetting(ZPDFILE *pFile, PFEATURESET pFs);

/* {maximum, minimum, default} of a value section; FALSE with the output
 * zeroed when the section is missing. */
BOOL ReadFeatureRange(ZPDFILE *pFile, LPCSTR pszSection, ZPDRANGE *pOut);

/* Builds one special tray list ("FCoverTray" ...) into the slot of its bit
 * (1, 2, 4, 8, 16, 32, 64); another bit stores nothing. */
void ReadSpecialTrayList(ZPDFILE *pFile, PFEATURESET pFs, LPCSTR pszList, DWORD dwBit);

/* The tray id of the built-in tray row whose column of list pszList holds
 * the keyword; FALSE (output untouched) for another list name or keyword. */
BOOL FindTrayIdByListKey(LPCSTR pszList, LPCSTR pszKeyword, LONG *pnTrayId);

/* The module's built-in input-tray table (TRAYKEYINFO_ROWS rows and an
 * all-zero end row); "ALL_InTray" changes its ids and texts. */
const TRAYKEYINFO *GetTrayKeyInfo(void);
/* Puts the built-in ids and texts back (for a second description in one
 * process). */
void ResetTrayKeyInfo(void);

/* The module's built-in binding rows "AutoBinding" 14, "LeftBinding" 15,
 * "RightBinding" 16, "TopBinding" 17 and an end row. */
const OPTROW144 *GetAutoBindingTable(void);

/* Number of rows of an option array before its end row (first empty
 * keyword); cbRow is the array's row size.  0 for a null array. */
int CountOptionRows(const void *pRows, DWORD cbRow);

/* Allocation of the model tables: global heap, zero-filled; null when the
 * size overflows or memory ran out. */
void *FeatureAlloc(SIZE_T nCount, SIZE_T cbEach);
void FeatureFree(void *p);

/* The country code (LOCALE_ICOUNTRY) of the user's default locale, 0 when
 * it cannot be read. */
LONG GetUserLocaleCountry(void);
