/* The settings-file exports (export, import, personal-information import,
 * default setting, message text of a result code) and the services they
 * share.  Every export opens the printer itself and closes it, frees what
 * it allocated and returns a result code (SPRINST_*). */
#pragma once
#include "pdbase.h"
#include "stores/settingbundle.h"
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
/* The check every settings text that comes in passes (a settings file, a
 * preset file imported as a favourite): read once, line by line, laid over
 * the driver's defaults and checked by meaning as a printer DC checks it.
 * 0 with pszMsg empty or "ignored: line N: ..." for what the reader
 * ignores; 7 with "line N: ..." or a fault of the whole file. */
DWORD CheckSettingFileAt(LPCWSTR pszPath, LPSTR pszMsg, DWORD cbMsg);
