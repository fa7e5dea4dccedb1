/* PDUICORE's start-up and its loaders of the sibling modules.  At process
 * attach it reads PDDEVDEP.ZPD beside it into its own settings model (the
 * feature set, the device-option table, the default installed options, the
 * cipher selection, the vendor word, the media-type lists, the login-result
 * messages); at detach it frees them and PDUIPROC. */
#pragma once
#include "pdbase.h"
#include "iface/pduiproc_iface.h"
#include "zpd/zpdfile.h"
#include "feature/model.h"

/* Reads the description into the model (the tests' way in); an unreadable
 * file or feature set leaves every table empty. */
void LoadDescriptionTablesFile(ZPDFILE *pFile, PDMODEL *pModel);
void LoadDescriptionTables(HMODULE hModule, PDMODEL *pModel);
void FreeDescriptionTables(PDMODEL *pModel);

/* PDUIPROC.DLL beside this module, loaded on first use and kept until
 * detach; a failed load is tried again at the next call. */
HMODULE LoadUIProc(void);
/* PDUIPROC's exports, bound with the load of LoadUIProc (every pointer
 * null while the module cannot be loaded). */
const PduiprocApi *UIProc(void);
/* PDDEVDEP.DLL beside this module; the caller frees it. */
HMODULE LoadDevDep(void);

/* A UTF-16 text formatted into pszOut (at most 1,024 characters with its
 * terminator, as wvsprintfW writes); answers the characters written. */
int FormatStringW(LPWSTR pszOut, LPCWSTR pszFormat, ...);

/* 102 NT 4; 2 Windows 95, 3 the later 4.x systems of that family; 103
 * Windows 2000, 104 XP, 105 5.2, 104 any other 5.x; -1 otherwise. */
int GetOSVersionCode(void);

/* The common controls (standard classes) and the themes under the
 * module's activation context. */
void InitUiControls(HMODULE hModule);

/* The module's entry steps (run by the entry glue). */
BOOL UiCoreAttach(void);
void UiCoreDetach(void);
