/* The device's own authentication, account-track and encryption settings,
 * read over a device-link connection.  The exports LAPI_GetAuthDevOption
 * and LAPI_GetEncryption (iface/pduiproc_iface.h) answer what the forms
 * below answer; PDUICORE calls them without an owner window, the Configure
 * page calls the forms below with its own. */
#pragma once
#include "pdbase.h"
#include "devmode/devoption.h"
#include "devmode/oemdev.h"

/* The encryption setting record: setting text at 0 ("FactoryDefault",
 * "UserDefined", "Unidentified"), key text at 32, both NUL-terminated. */
#define DEVENC_RECORD_BYTES 64
#define DEVENC_KEY_OFFSET 32

/* Brings "DevUserAuthentication" and "DevAccountTrack" of pDevOption in line
 * with the device's authentication and account-track types.  TRUE when at
 * least one type was known; *pbChanged (may be null) is 1 when a value
 * changed.  Nothing is shown. */
BOOL ReadDevAuthOptions(HANDLE hPrinter, LPCSTR pszAddress, DEVOPTION *pDevOption, INT *pbChanged);

/* Logs in to the device and reads its encryption setting into pRecord (64
 * bytes, left as given unless it was read).  With an owner window a failed
 * login is reported; without one nothing is shown.  TRUE and *pbGot = 1
 * when the record was read. */
BOOL ReadDevEncryption(HWND hOwner, HANDLE hPrinter, LPCSTR pszAddress, DEVOPTION *pDevOption, OEMDEV *pOem,
                       INT *pbGot, BYTE *pRecord);
