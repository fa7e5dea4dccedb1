/* The per-user settings key: HKEY_USERS\<SID text of the user of the calling
 * thread's token, else of the process token>\<subkey>, with
 * HKEY_CURRENT_USER\<subkey> as the fallback, so the thread's impersonation
 * decides whose hive is used.  The credential store and the per-user lists
 * open their keys through it. */
#pragma once
#include "pdbase.h"

/* The SID text of a token's user into pszOut (*pcchOut UTF-16 units with the
 * terminator): 0; ERROR_INVALID_PARAMETER (87) without pcchOut;
 * ERROR_INSUFFICIENT_BUFFER (122) when the buffer is too short (or null);
 * else the system error.  *pcchOut receives the text's length plus one on 0
 * and on 122. */
DWORD GetTokenSidString(HANDLE hToken, LPWSTR pszOut, LPDWORD pcchOut);

/* ConvertSidToStringSidW of ADVAPI32.DLL loaded by its full path from the
 * system folder: non-zero on success, *ppszText then to be freed with
 * LocalFree.  pWork is a 520-byte work buffer from LocalAlloc, which this
 * function frees in every case.  The last error of the conversion is
 * restored before it returns. */
BOOL ConvertSidToStringSidByName(PSID pSid, LPWSTR *ppszText, LPWSTR pWork);

/* The SID text built by hand: "S-1-", the identifier authority in decimal
 * (or "0x" and twelve hex digits when its two top bytes are not zero), then
 * "-" and each sub-authority in decimal.  Characters written (the
 * terminator not counted); 0 when it does not fit cchOut. */
DWORD FormatSidString(PSID pSid, LPWSTR pszOut, DWORD cchOut);

/* Creates or opens the per-user key of pszSubKey (null: empty) with
 * KEY_ALL_ACCESS: 0 or the registry or system error; 87 without phKey.  The
 * caller closes the key. */
DWORD CreateUserRegKey(LPCWSTR pszSubKey, PHKEY phKey);
/* Opens the same key with samDesired, never creating it: a reader passes
 * KEY_READ and finds ERROR_FILE_NOT_FOUND when nothing was ever stored. */
DWORD OpenUserRegKey(LPCWSTR pszSubKey, REGSAM samDesired, PHKEY phKey);

/* ---- the printer part of a per-user key ------------------------------------- */
#define REG_PRINTER_NAME_CCH 260

/* The printer part of the key for pszName as seen from pszServer (null: no
 * server) into cchOut units: leading backslashes skipped; a client-side
 * rendering name "CSR|<server>\<queue>" gives the server, a backslash and
 * the value "Printer Driver" of that queue's client-side-rendering key; any
 * other name is taken as it is without a server, or when it already begins
 * with the server and a backslash (the server's name in any letter case),
 * else becomes "<server>\<name>".  0; 87 without a name or for a "CSR|"
 * name without a backslash; 122 when the result does not fit; else the
 * registry's error. */
DWORD BuildRegPrinterPart(LPCWSTR pszName, LPCWSTR pszServer, LPWSTR pszOut, DWORD cchOut);
/* The same into a buffer of REG_PRINTER_NAME_CCH units. */
DWORD GetRegPrinterName(LPCWSTR pszName, LPCWSTR pszServer, LPWSTR pszOut);
