/* The settings-file exports (export, import, personal-information import,
 * default setting, message text of a result code) and the services they
 * share.  Every export opens the printer itself and closes it, frees what
 * it allocated and returns a result code (SPRINST_*). */
#pragma once
#include "pdbase.h"
#include "stores/settingbundle.h"
#include "stores/settingmeaning.h"
#include "devmode/devdmode.h"
#include "iface/pduiproc_iface.h"

#define SPRINST_OK 0
#define SPRINST_ERR_OPENPRINTER 1
#define SPRINST_ERR_DEVMODE 2
#define SPRINST_ERR_STOREDEVMODE 3
#define SPRINST_ERR_READDEVBLOCK 4
#define SPRINST_ERR_DEVBLOCK 5
#define SPRINST_ERR_MEMORY 6
#define SPRINST_ERR_READFILE 7
#define SPRINST_ERR_WRITEFILE 8
#define SPRINST_ERR_STOREDEFAULT 9
#define SPRINST_ERR_MODEL 10
#define SPRINST_ERR_LANGUAGE 11
#define SPRINST_ERR_FORMAT 13
#define SPRINST_ERR_PERSONALVALUE 14

/* The printer-wide device block: 0, or 4 with the spooler's error in
 * *pdwError (ERROR_FILE_NOT_FOUND when it was never stored). */
DWORD ReadPrivateDevMode(HANDLE hPrinter, DEVDMODE *pBlock, DWORD *pdwError);
/* 0, or 5 when a part cannot be written. */
DWORD WritePrivateDevMode(HANDLE hPrinter, const DEVDMODE *pBlock);
/* The stored block's installed options, the built-in defaults when none is
 * stored: 0; 4 on another read failure. */
DWORD GetPrinterDevOption(HANDLE hPrinter, DEVOPTION *pOut);
/* The header of a file read into a bundle: 13 a format other than 1, 10
 * another model, 11 another user-interface language, else 0. */
DWORD CheckSettingFileHeader(HANDLE hPrinter, const SETTINGBUNDLE *pBundle);
/* The message text of a result code; never null. */
LPCSTR SprinstMessage(DWORD dwCode);
/* The check a settings file passes before the tools import it: read once,
 * line by line, laid over the driver's defaults and checked by meaning as a
 * printer DC checks it (a favourite is checked by CheckPresetRecord on the
 * record it makes).
 * 0 with pszMsg empty or "ignored: line N: ..." for what the reader
 * ignores, after a note of what it leaves out for a favourite's file ("the
 * favourite setting "Team" is taken as choosing it takes it: ..."); 7 with
 * "line N: ..." or a fault of the whole file. */
DWORD CheckSettingFileAt(LPCWSTR pszPath, LPSTR pszMsg, DWORD cbMsg);
/* The line checks of a favourite's text (cch UTF-16 characters) or file:
 * whole lines ended by CR LF, known keys whose values fit their fields,
 * whole list entries, a [DriverInfo] and an [OEMDEV] section.  0, with the
 * parsed document in *ppDoc when asked for (FreeSettingDoc); 7 with "line
 * N: ..." or a fault of the whole text in pszWhy. */
DWORD CheckPresetTextLines(const WCHAR *pText, DWORD cch, SETTINGDOC **ppDoc, LPSTR pszWhy, DWORD cbWhy);
DWORD CheckPresetFileLines(LPCWSTR pszPath, SETTINGDOC **ppDoc, LPSTR pszWhy, DWORD cbWhy);
/* What a favourite's check found: the key at fault (its section, the value
 * and what the model allows), its line in the text (0 when the text lacks
 * it), and whether the text lacks it. */
typedef struct tagPRESETFAULT {
    SETTINGFAULT Fault;
    DWORD nLine;
    BOOL bMissing;
} PRESETFAULT;
/* The same of a favourite file's bytes, read once (ReadSettingFileBytes). */
DWORD CheckPresetBytesLines(const BYTE *pBytes, DWORD cbBytes, SETTINGDOC **ppDoc, LPSTR pszWhy, DWORD cbWhy);
/* The one check of a favourite's settings, run on the record (and lists,
 * pBundle, may be null) that applying it makes: its text (pLines, the text
 * or file the favourite came from) holds every [OEMDEV] key that applying
 * reads under the restore flags (null: all), as the favourite writer always
 * writes them, and every field holds a value the model offers.  0, or 7
 * with the reason in pszWhy: "line N: ..." for a key of pLines, or for a
 * key the text lacks "line N (the last): the <pszWhat> has no KEY; ...";
 * and in *pFault when asked.  On 0 the lists' page texts stand in their
 * canonical form (CheckCompanionMeaning). */
DWORD CheckPresetRecord(const OEMDEV *pRecord, SETTINGBUNDLE *pBundle, const BYTE *pbyRestore,
                        const SETTINGDOC *pLines, LPCSTR pszWhat, LPSTR pszWhy, DWORD cbWhy,
                        PRESETFAULT *pFault = NULL);
