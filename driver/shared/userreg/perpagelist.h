/* The per-page ("InterSheet") lists of a user and a printer, kept under the
 * per-user key (userkey.h) in
 * "Software\<maker>\<driver>\<printer part>\InterSheetList<n>":
 * "InterSheetListName" (REG_SZ, at most 16 characters), "ISPageListNum"
 * (REG_DWORD, the entry count), "ISPageListData<u>" for u = 1 .. count
 * (REG_BINARY, one 574-byte entry each) and "TabSettingData" (REG_BINARY,
 * the list's 36-byte tab paper).  The entries and the tab paper are stored
 * as their byte images. */
#pragma once
#include "pdbase.h"
#include "devmode/perpage.h"

/* Fields of an entry read outside the dialogs. */
#define PERPAGE_ENTRY_TABTEXT 86   /* WCHAR[193]: the text printed on the tab */
#define PERPAGE_ENTRY_TABTEXT_CCH 193
#define PERPAGE_ENTRY_HIDDEN 570   /* 16-bit: non-zero for an entry the job skips */

/* "Software\<maker>\<driver>\<printer part>\InterSheetList<n>" into cchOut
 * units; FALSE when it does not fit. */
BOOL BuildInterSheetListPath(LPCWSTR pszMaker, LPCWSTR pszDriver, LPCWSTR pszPrinterPart, int nList, LPWSTR pszOut,
                             DWORD cchOut);

/* Reads the list of an open key: the name, the count, the entries (only
 * "ISPageListData1" to the stored count, each exactly 574 bytes, stopping
 * at the first one missing or of another size), the tab paper.  With
 * bSkipHidden an entry whose 16-bit word at 570 is set is left out.  The
 * count becomes the number of entries kept.  Null when memory runs out. */
PERPAGELIST *ReadInterSheetListKey(HKEY hKey, BOOL bSkipHidden);
/* Writes the list into an open key: the name, the entries, the count and
 * the tab paper; FALSE at the first write the registry refuses. */
BOOL WriteInterSheetListKey(HKEY hKey, const PERPAGELIST *pList);

/* The list key of the calling user for a printer name (its printer part
 * taken without a server) and driver name under the process's maker name
 * (pszMaker is not used), opened for reading (bWrite FALSE: never created)
 * or created for writing; null on failure. */
HKEY OpenRegInterSheetList(LPCWSTR pszMaker, LPCWSTR pszPrinter, LPCWSTR pszDriver, int nList, BOOL bWrite);
/* A new list read from the calling user's key: empty when the key is
 * missing, null when memory runs out. */
PERPAGELIST *GetRegInterSheetList(LPCWSTR pszMaker, LPCWSTR pszPrinter, LPCWSTR pszDriver, int nList);
/* Stores a list; TRUE when every value was written. */
BOOL SetRegInterSheetList(LPCWSTR pszMaker, LPCWSTR pszPrinter, LPCWSTR pszDriver, int nList,
                          const PERPAGELIST *pList);
