/* The credential store: a user's login name and password, department name
 * and password, server setting and secure-print ID and password, kept per
 * user and per printer under the per-user key
 * "Software\<maker name>\<driver name>\<printer name>" (userkey.h) in the
 * subkeys "Authentication", "AccountTrack" and "SecurePrint".  Passwords
 * are kept only as the stored-password cipher gives them (raw bytes, their
 * length being the value's size); nothing here deciphers.
 *
 * The printer name is taken without its leading backslashes, so that a
 * connection "\\server\queue" and the same name written without them share
 * one key (server, then queue). */
#pragma once
#include "pdbase.h"
#include "devmode/oemdev.h"

#pragma pack(push, 1)
/* The credentials as the printer-interface core hands them to the renderer
 * (426 bytes). */
typedef struct _AUTHINFO {
    BYTE nUserType; /* 0 public user, 1 registered user */
    BYTE byReserved1;
    WCHAR szUserName[81];
    BYTE byUserPass[81];
    BYTE byReserved2;
    SHORT nUserPassLen;
    CHAR szDepartmentName[9];
    BYTE byDepartmentPass[73];
    SHORT nDepartmentPassLen;
    SHORT nServerSetting; /* authentication server number */
    CHAR szSecurePrintId[17];
    BYTE bySecurePrintPass[73];
    SHORT nSecurePrintPassLen;
} AUTHINFO, *PAUTHINFO;
#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(AUTHINFO) == 426, "AUTHINFO");
static_assert(offsetof(AUTHINFO, byUserPass) == 164 && offsetof(AUTHINFO, nUserPassLen) == 246 &&
                  offsetof(AUTHINFO, szDepartmentName) == 248 && offsetof(AUTHINFO, nDepartmentPassLen) == 330 &&
                  offsetof(AUTHINFO, nServerSetting) == 332 && offsetof(AUTHINFO, szSecurePrintId) == 334 &&
                  offsetof(AUTHINFO, bySecurePrintPass) == 351 && offsetof(AUTHINFO, nSecurePrintPassLen) == 424,
              "AUTHINFO offsets");
#endif

/* A fresh record as the readers start it: all zero, user kind 0, server
 * setting 1. */
void InitAuthInfo(AUTHINFO *pAuth);
/* Copies the credential fields of the private settings; a password length
 * outside its field counts as no password.  Nothing for a null pointer. */
void FillAuthInfoFromOEMDev(AUTHINFO *pAuth, const OEMDEV *pDev);

/* "Software\<maker>\<driver>\<printer>" of a printer handle into 260
 * characters: the module's maker name, the driver name (DRIVER_INFO_1) and
 * the printer's name (PRINTER_INFO_1) without leading backslashes.  FALSE
 * when a name cannot be read or the path does not fit. */
BOOL BuildUserRegPath(HANDLE hPrinter, LPWSTR pszPath);

/* The three keys below the path, opened or created; the caller closes the
 * key.  FALSE when the path cannot be built or the key opened. */
BOOL OpenAuthenticationRegKey(HANDLE hPrinter, PHKEY phKey);
BOOL OpenAccountTrackRegKey(HANDLE hPrinter, PHKEY phKey);
BOOL OpenSecurePrintRegKey(HANDLE hPrinter, PHKEY phKey);

/* Readers: TRUE when the value was there, of its type and within its limit
 * (which is read whole); otherwise the output is left as it was. */
BOOL ReadUserTypeRegValue(HKEY hKey, AUTHINFO *pAuth);
BOOL ReadUserNameRegValue(HKEY hKey, WCHAR szName[81]);
BOOL ReadUserPassRegValue(HKEY hKey, BYTE byPass[81], SHORT *pnLen);
BOOL ReadUserServerSettingRegValue(HKEY hKey, SHORT *pnValue);
BOOL ReadDepartmentNameRegValue(HKEY hKey, CHAR szName[9]);
BOOL ReadDepartmentPassRegValue(HKEY hKey, BYTE byPass[73], SHORT *pnLen);
BOOL ReadSecurePrintIdRegValue(HKEY hKey, CHAR szId[17]);
BOOL ReadSecurePassRegValue(HKEY hKey, BYTE byPass[73], SHORT *pnLen);

/* Writers of the texts: TRUE when written; a null text gives FALSE. */
BOOL WriteUserNameRegValue(HKEY hKey, LPCWSTR pszName);
BOOL WriteDepartmentNameRegValue(HKEY hKey, LPCSTR pszName);
BOOL WriteSecurePrintIdRegValue(HKEY hKey, LPCSTR pszId);

/* The four values of "Authentication": TRUE when all were written. */
BOOL WriteAuthenticationRegValues(HANDLE hPrinter, const AUTHINFO *pAuth);
/* All eight values from the private settings: TRUE when every one was
 * written.  Every key is opened (and closed) even when an earlier one
 * failed; nothing is rolled back. */
BOOL WriteAuthRegValues(HANDLE hPrinter, const OEMDEV *pDev);
/* Everything stored for the printer, into a record started with
 * InitAuthInfo: what is missing keeps the defaults. */
void ReadAuthRegValues(HANDLE hPrinter, AUTHINFO *pAuth);

/* The per-user "ExcelJobCtrl" of the printer (HKEY_CURRENT_USER, the
 * per-user key of the printer): only a REG_DWORD of exactly 4 bytes counts.
 * TRUE with *pValue when it was read; FALSE (and *pValue untouched)
 * otherwise. */
BOOL ReadUserExcelJobCtrl(HANDLE hPrinter, LONG *pValue);
/* The same, or nDefault when it cannot be read. */
LONG GetUserExcelJobCtrl(HANDLE hPrinter, LONG nDefault);
