/* Building and freeing the feature set from an open PDDEVDEP.ZPD, and the
 * readers it is made of.  Every reader takes the open file and the block
 * under construction; a null block does nothing. */
#pragma once
#include "pdbase.h"
#include "zpd/zpdfile.h"
#include "feature/featureset.h"
#include "feature/capability.h"
#include "feature/model.h"

/* A new feature set (global heap, zero-filled) filled from the file; null
 * only when the block itself cannot be allocated.  The model gives the
 * reading rules and takes what "ALL_InTray" changes in its tray table;
 * without a model the common rules and the built-in trays apply and
 * "ALL_InTray" changes nothing.  The caller keeps the block (in its model). */
PFEATURESET CreateFeatureSet(ZPDFILE *pFile, PDMODEL *pModel);
/* A feature set holding only the rows of one section (every other member
 * zero), each row read as CreateFeatureSet reads it: for a caller that needs
 * one list, such as the paper sizes, without the whole build.  The rows are
 * read by the common rules with the built-in trays, so this is for lists
 * whose rows take nothing from the model (the paper sizes).  Null when no
 * list of the build comes from that section or the block cannot be
 * allocated.  Freed with FreeFeatureSet. */
PFEATURESET CreateFeatureSetOf(ZPDFILE *pFile, LPCSTR pszSection);
/* Frees every option-row array, the machine table with its pair arrays and
 * the block; null does nothing. */
void FreeFeatureSet(PFEATURESET pFs);

/* Capability fields from "FeatureSetting" (defaults first), by the
 * user-interface module's rules or the common ones. */
void ReadFeature_FeatureSetting(ZPDFILE *pFile, PFEATURESET pFs, BOOL bUiRules);

/* {maximum, minimum, default} of a value section; FALSE with the output
 * zeroed when the section is missing. */
BOOL ReadFeatureRange(ZPDFILE *pFile, LPCSTR pszSection, ZPDRANGE *pOut);

/* Builds one special tray list ("FCoverTray" ...) into the slot of its bit
 * (1, 2, 4, 8, 16, 32, 64), the ids from the tray table; another bit stores
 * nothing. */
void ReadSpecialTrayList(ZPDFILE *pFile, PFEATURESET pFs, const TRAYKEYINFO *pTrays, LPCSTR pszList, DWORD dwBit);

/* The tray id of the row of the tray table whose column of list pszList
 * holds the keyword; FALSE (output untouched) for another list name or
 * keyword. */
BOOL FindTrayIdByListKey(const TRAYKEYINFO *pTrays, LPCSTR pszList, LPCSTR pszKeyword, LONG *pnTrayId);

/* The built-in binding rows "AutoBinding" 14, "LeftBinding" 15,
 * "RightBinding" 16, "TopBinding" 17 and an end row. */
const OPTROW144 *GetAutoBindingTable(void);

/* Number of rows of an option array before its end row (first empty
 * keyword); cbRow is the array's row size.  0 for a null array. */
int CountOptionRows(const void *pRows, DWORD cbRow);

/* Allocation of the model tables: global heap, zero-filled; null when the
 * size overflows or memory ran out. */
void *FeatureAlloc(SIZE_T nCount, SIZE_T cbEach);
void FeatureFree(void *p);
