/* The device-link library PDLNKAPI as this module calls it, and the
 * connection built on it.
 *
 * PDLNKAPI is an outside library that talks to the device's web service.  It
 * is loaded from this module's own folder, inside its activation context, for
 * each connection and freed when the connection ends; its 13 functions are
 * resolved by name into one process-wide table, so one connection is open at
 * a time in a process.  Every call but LAPIAccessInit and LAPIGetErrorDetail
 * answers 0 for success, 4 for a failure with an error word (read with
 * LAPIGetErrorDetail) and any other value for a failure without one.
 *
 * What the library writes is outside input: texts in its blocks are read
 * only up to the end of their field, counts are cut to their arrays, and an
 * error word is copied into the connection record, never kept as the
 * library's pointer. */
#pragma once
#include "pdbase.h"
#include "iface/ifacebind.h"
#include "devmode/oemdev.h"
#include "iface/pduiproc_iface.h"

struct _LAPILOGININFO;
struct _MSAUTHLIST;

#define PDLNKAPI_EXPORTS(X)                                                                                    \
    X(LAPIConfigurationCheck, LONG, WINAPI, (double dMin, double dVersion, LPCSTR pszAddress, BYTE * pBlock))  \
    X(LAPIAccessInit, void *, WINAPI,                                                                          \
      (double dMin, LONG nReserved1, LONG nReserved2, LPCSTR pszAddress, WORD wPort, BYTE byAccess))          \
    X(LAPIGetAuthCapability, LONG, WINAPI, (void *hAccess, BYTE * pBlock))                                     \
    X(LAPILogin, LONG, WINAPI,                                                                                 \
      (void *hAccess, const struct _LAPILOGININFO *pLogin, LPCSTR pszLanguage, const struct _MSAUTHLIST *pList)) \
    X(LAPILogout, void, WINAPI, (void *hAccess))                                                               \
    X(LAPIAccessEnd, void, WINAPI, (void *hAccess))                                                            \
    X(LAPIGetErrorDetail, LPCSTR, WINAPI, (void *hAccess))                                                     \
    X(LAPIGetMiddleServerSetting, LONG, WINAPI, (void *hAccess, LPCSTR pszLanguage, BYTE * pOut))              \
    X(LAPIGetDevicePermanentSetting, LONG, WINAPI, (void *hAccess, LONG nKind, BYTE * pOut))                   \
    X(LAPIGetPrinterEncryptionSetting, LONG, WINAPI, (void *hAccess, BYTE * pOut))                             \
    X(LAPIGetFileInfo, LONG, WINAPI,                                                                           \
      (void *hAccess, LONG nKind, DWORD d0, DWORD d1, DWORD d2, DWORD d3, BYTE * pOut))                        \
    X(LAPIGetDeviceInfo, LONG, WINAPI, (void *hAccess, BYTE * pOut))                                           \
    X(LAPIGetDeviceInfoDetail, LONG, WINAPI, (void *hAccess, BYTE * pOut))

PD_IFACE_DECLARE(PDLNKAPI_EXPORTS)
PD_IFACE_BINDER(LnkApi, PDLNKAPI_EXPORTS, WSTR("PDLNKAPI.DLL"))

/* Versions the configuration check is given. */
#define LAPI_MIN_VERSION 0.0
#define LAPI_VERSION 31.09

/* Results of the library. */
#define LAPI_OK 0
#define LAPI_FAIL_TEXT 4

/* Sizes of the library's blocks. */
#define LAPI_CONFIG_BYTES 4
#define LAPI_CAPABILITY_BYTES 768
#define LAPI_CONTROLINFOEX_BYTES 903772
#define LAPI_PERMSET4_BYTES 2828
#define LAPI_PERMSET5_BYTES 20004
#define LAPI_ENCRYPTION_BYTES 64
#define LAPI_FILEINFO_BYTES 388

/* The connection record (816 bytes, LocalAlloc, zero-filled).  PDUICORE
 * reads the result at 800 and the error text at 808. */
#define LAPISESSION_BYTES 816
#define LAPIS_MODULE 0
#define LAPIS_LOGGEDIN 8
#define LAPIS_ACCESS 16
#define LAPIS_CONFIG 24      /* port (16-bit) 24, access flag 26, refusal 27 */
#define LAPIS_CAPABILITY 28  /* 768 bytes */
#define LAPIS_AUTHTYPE 44    /* "None", "Server", "Device", "MiddleServer" */
#define LAPIS_AUTHTYPE_END 76
#define LAPIS_TRACKTYPE 758  /* "None", "AccountPassword", "Password", "OnWithUserAuthentication" */
#define LAPIS_TRACKTYPE_END 790
#define LAPIS_NOUSERNULL 790 /* non-zero: the attempt without a user sends no record */
#define LAPIS_MSSETTINGID 792
#define LAPIS_PORT 796
#define LAPIS_ACCESSFLAG 798
#define LAPIS_RESULT 800
#define LAPIS_ERRTEXT 808
/* The error word is kept in the record's own copy, not as the library's
 * pointer: the record's text pointer names a block of this size owned by
 * the record. */
#define LAPI_ERRTEXT_BYTES 260

/* The login record (56 bytes). */
#pragma pack(push, 8)
typedef struct _LAPILOGININFO {
    LONG nMode;            /* 0 registered user, 2 otherwise */
    LPCSTR pszUser;        /* UTF-8 */
    LPCSTR pszUserPass;    /* UTF-8, deciphered */
    LPCSTR pszDept;        /* UTF-8 */
    LPCSTR pszDeptPass;    /* UTF-8, deciphered */
    SHORT nServer;
    LPCSTR pszEmpty;
} LAPILOGININFO;

#define MSAUTHLIST_ITEMS 10
#define MSAUTHLIST_VALUES 20
typedef struct _MSAUTHLISTITEM {
    LPSTR pszControlId;
    WORD nValues;          /* 1, or 0 for a kind without a value */
    LPSTR apszValue[MSAUTHLIST_VALUES];
} MSAUTHLISTITEM;
typedef struct _MSAUTHLIST {
    LPSTR pszInterimId;
    WORD nItems;
    MSAUTHLISTITEM Item[MSAUTHLIST_ITEMS];
} MSAUTHLIST;
#pragma pack(pop)
static_assert(sizeof(LAPILOGININFO) == 56, "the login record is 56 bytes");
static_assert(sizeof(MSAUTHLISTITEM) == 176, "an answer of the list is 176 bytes");
static_assert(sizeof(MSAUTHLIST) == 1776, "the answer list is 1,776 bytes");

/* Authentication types (LAPI_GetAuthType) and account-track types. */
#define LAPI_AUTH_OTHER 0
#define LAPI_AUTH_NONE 1
#define LAPI_AUTH_SERVER 2
#define LAPI_AUTH_DEVICE 3
#define LAPI_AUTH_MIDDLESERVER 4
#define LAPI_TRACK_OTHER 0
#define LAPI_TRACK_NONE 1
#define LAPI_TRACK_ACCOUNTPASSWORD 2
#define LAPI_TRACK_PASSWORD 3
#define LAPI_TRACK_WITHUSERAUTH 4

/* The exports of this module that PDUICORE binds (declared in
 * iface/pduiproc_iface.h) and the rest of the connection. */
/* Logged in, or null after the message box "login failed". */
PDEXPORT BYTE *WINAPI LAPI_StartupAndConnect(HWND hOwner, HANDLE hPrinter, const OEMDEV *pOem, LPCSTR pszAddress, BOOL bMiddle);
LONG LAPI_GetAccountTrackType(const BYTE *pSession);

/* The library's table for the connection being opened: null, or the module
 * with all 13 functions resolved.  The table is kept while any connection
 * is open (connections of several threads share it); the last
 * FreeLAPILibrary clears it. */
HMODULE LoadLAPILibrary(void);
void FreeLAPILibrary(HMODULE hModule);
/* The process-wide table (every slot null while no connection is open). */
const LnkApi *GetLAPITable(void);

BOOL LoginDevLink(BYTE *pSession, BOOL bNoUser, BYTE nUserKind, LPCSTR pszUser, LPCSTR pszUserPass,
                  LPCSTR pszDept, LPCSTR pszDeptPass, SHORT nServer, LPCSTR pszLanguage, const MSAUTHLIST *pList);
/* A permanent-settings read of the given kind into pOut; the result and its
 * error word go into the record. */
BOOL ReadDevPermanentSetting(BYTE *pSession, LONG nKind, BYTE *pOut);
/* A file-info read of the given kind and four request values into pOut
 * (LAPI_FILEINFO_BYTES); the result and its error word go into the record. */
BOOL ReadDevFileInfo(BYTE *pSession, LONG nKind, DWORD d0, DWORD d1, DWORD d2, DWORD d3, BYTE *pOut);
/* pBuffer: LAPI_CONTROLINFOEX_BYTES. */
BOOL FetchMiddleServerSetting(BYTE *pSession, BYTE *pBuffer);
/* The language code sent for a UI language tag (ANSI): "ZH-TW" -> "Zh_Tw",
 * "ZH-CN" -> "Zh_Cn", an entry of the table in its own letter case, other
 * tags unchanged; at most 31 characters into a zero-filled 32-byte code. */
void MiddleServerLanguageCode(LPCSTR pszTag, CHAR szCode[32]);
#define MS_LANGUAGE_CODES 141
extern const char *const g_MsLanguageCodes[MS_LANGUAGE_CODES];

/* The answers of the private DEVMODE as the library takes them: null on
 * failure; FreeMiddleServerItemList frees every text and the list. */
MSAUTHLIST *BuildMiddleServerItemList(HANDLE hPrinter, const MSAUTHINPUT *pInput);
void FreeMiddleServerItemList(MSAUTHLIST *pList);
/* The value text sent for a date and time answer (fields-shown byte and the
 * seven deciphered number texts; year, month, day, hour, minute, offset
 * hours, offset minutes). */
void FormatDateTimeAnswer(BYTE nShown, const char *const apszField[7], char *pszOut, size_t cbOut);
