/* Print-time authentication: the user's stored credentials for the
 * renderer, the authentication dialog of PDUIPROC when the printer asks for
 * one (with the login checked against the device and a retry question after
 * a refusal), the device's encryption passphrase, and the record of what
 * the user entered, kept under the user's key for later jobs.  Passwords
 * stay enciphered throughout: the dialog stores them enciphered in the
 * job's settings, and nothing here deciphers them. */
#pragma once
#include "pdbase.h"
#include "devmode/oemdev.h"
#include "devmode/devoption.h"
#include "feature/featureset.h"
#include "feature/optiontable.h"

#define AUTH_PRINT 1
#define AUTH_CANCEL 2
#define AUTH_NO_UIPROC 5

/* Message numbers of the login-result table. */
#define AUTHMSG_CAPTION 8
#define AUTHMSG_RETRY 350
#define AUTHMSG_REFUSED 442

/* The device's authentication kinds (LAPI_GetAuthType). */
#define LAPI_AUTH_MIDDLESERVER 4

/* Offsets in the device-link connection record. */
#define LAPISESSION_RESULT 800
#define LAPISESSION_ERRTEXT 808

#pragma pack(push, 1)
/* "UserAuth" (497 bytes): the job's credentials as the user entered them. */
typedef struct _USERAUTHREC {
    BYTE nUserType;
    WCHAR szUserName[81];
    BYTE byUserPass[81];
    SHORT nUserPassLen;
    CHAR szDepartmentName[9];
    BYTE byDepartmentPass[73];
    SHORT nDepartmentPassLen;
    SHORT nServerSetting;
    CHAR szTreeDomainName[81];
    CHAR szExpenseCode[9];
    BYTE byExpenseCodePass[73];
    SHORT nExpenseCodePassLen;
} USERAUTHREC;

/* The block the two authentication dialogs get. */
typedef struct _AUTHPOPUPPARAM {
    OEMDEV *pOemDev;
    DEVOPTION *pDevOption;
    HANDLE *phPrinter;
} AUTHPOPUPPARAM;
#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(USERAUTHREC) == 497, "UserAuth record");
static_assert(offsetof(USERAUTHREC, byUserPass) == 163 && offsetof(USERAUTHREC, szDepartmentName) == 246 &&
                  offsetof(USERAUTHREC, nServerSetting) == 330 && offsetof(USERAUTHREC, szExpenseCode) == 413 &&
                  offsetof(USERAUTHREC, nExpenseCodePassLen) == 495,
              "UserAuth offsets");
#endif

/* STARTDOC steps: stored credentials to the renderer; the authentication
 * (1 print, 2 cancelled, 5 without PDUIPROC, -1 without the renderer's
 * record); the device's passphrase; the record of the job. */
BOOL SendStoredCredentials(HANDLE hPrinter, HDC hdc);
INT AuthenticateJob(HANDLE hPrinter, HDC hdc);
BOOL RefreshJobEncryption(HANDLE hPrinter, HDC hdc);
/* The device's encryption passphrase through PDUIPROC's device link into
 * the installed options, when the model has one and acquisition is on;
 * TRUE when the device answered and the passphrase was stored. */
BOOL FetchDeviceEncryption(HANDLE hPrinter, OEMDEV *pOem, DEVOPTION *pDevOption);
LONG SaveJobAuthentication(HANDLE hPrinter, HDC hdc);

/* The decision and the dialog loop: 1 print, 2 cancel. */
INT PrintTimeAuthentication(const FEATURESET *pfs, DEVOPTION *pDevOption, const DEVOPTIONITEM *pTable,
                            HMODULE hUIProc, HANDLE hPrinter, OEMDEV *pOem);
/* The device's authentication kind (1 none, 2 server, 3 device, 4 middle
 * server): TRUE when the device answered. */
BOOL GetDeviceAuthType(HMODULE hUIProc, HANDLE hPrinter, LPCSTR pszAddress, LONG *pnType);
/* One login with the settings' credentials, without a window: the result
 * code (0 success), 1 without an address or the device-link exports; the
 * device's error text in pszDetail (260 characters). */
LONG VerifyDevLogin(HMODULE hUIProc, HANDLE hPrinter, LPCSTR pszAddress, const OEMDEV *pOem, LPSTR pszDetail);
/* The address for a login: typed (source 2), the port's (source 0), else
 * empty; 260 characters. */
void GetLoginDevAddress(HANDLE hPrinter, const DEVOPTION *pDevOption, LPSTR pszOut);
/* The device's passphrase into the installed options: at most 20
 * characters, enciphered as the module's settings say (never in clear);
 * nEncryptionKey 1 only for a user-defined passphrase. */
void StoreEncryptionKey(HANDLE hPrinter, LPCSTR pszPass, LONG nLen, LONG nKind, DEVOPTION *pDevOption);
/* The record "UserAuth" of the job's settings. */
void BuildUserAuthRecord(const OEMDEV *pOem, USERAUTHREC *pOut);
