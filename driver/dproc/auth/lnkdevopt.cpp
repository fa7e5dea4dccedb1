// The device's authentication, account-track and encryption settings over
// a device-link connection: the two exports PDUICORE binds and the forms
// the Configure page calls with its window.
#include "pdbase.h"
#include "auth/lnkdevopt.h"
#include "auth/lnkapi.h"
#include "iface/pduiproc_iface.h"
#include "feature/optiontable.h"
#include "pdmodule.h"
#include "pdtext.h"
#include <string.h>

namespace {

// The choice keyword of "DevUserAuthentication" for an authentication type;
// null: no change.
LPCSTR AuthChoice(LONG type, const FEATURESET *pfs)
{
    switch (type) {
    case LAPI_AUTH_NONE:
        return "DevUserAuthentic_Dis";
    case LAPI_AUTH_SERVER:
        return "DevUserAuthentic_GeneralSV";
    case LAPI_AUTH_DEVICE:
        return "DevUserAuthentic_Engin";
    case LAPI_AUTH_MIDDLESERVER:
        return pfs && pfs->caps.bInterimAuthenticSetting ? "DevUserAuthentic_InterSV" : "DevUserAuthentic_Dis";
    default:
        return NULL;
    }
}

LPCSTR TrackChoice(LONG type)
{
    switch (type) {
    case LAPI_TRACK_NONE:
        return "DevAccountTrack_Dis";
    case LAPI_TRACK_ACCOUNTPASSWORD:
    case LAPI_TRACK_PASSWORD:
    case LAPI_TRACK_WITHUSERAUTH:
        return "DevAccountTrack_Ena";
    default:
        return NULL;
    }
}

// A keyword field of a row (32 bytes, perhaps without a terminator).
void RowKeyword(const CHAR (&in)[32], CHAR (&out)[33])
{
    memcpy(out, in, 32);
    out[32] = 0;
}

// Sets option pszOption to its choice pszChoice when the option has it;
// TRUE when the value changed.
BOOL SetChoice(DEVOPTION *pdo, const DEVOPTIONITEM &row, LPCSTR pszChoice)
{
    if (row.nIndex < 0 || row.nIndex >= DEVOPTION_MAX_OPTIONS || !row.pChoices)
        return FALSE;
    for (LONG k = 0; row.pChoices[k].szKeyword[0]; k++) {
        CHAR key[33];
        RowKeyword(row.pChoices[k].szKeyword, key);
        if (!PdNameEqualI(key, pszChoice))
            continue;
        if (pdo->nOptionValue[row.nIndex] == k)
            return FALSE;
        pdo->nOptionValue[row.nIndex] = k;
        return TRUE;
    }
    return FALSE;
}

// The device uses a middle server for its users' authentication, and the
// model knows the middle server.
BOOL IsMiddleServerAuth(const DEVOPTION *pdo)
{
    const PDMODEL &m = PdModule()->Model;
    return m.pFeatureSet && m.pFeatureSet->caps.bInterimAuthenticSetting && m.pDevOptionTable &&
           IsDevOptionChoice(pdo, m.pDevOptionTable, "DevUserAuthentication", "DevUserAuthentic_InterSV");
}

}  // namespace

BOOL ReadDevAuthOptions(HANDLE hPrinter, LPCSTR pszAddress, DEVOPTION *pDevOption, INT *pbChanged)
{
    if (pbChanged)
        *pbChanged = 0;
    if (!pszAddress || !pDevOption)
        return FALSE;
    BYTE *s = LAPI_StartupAndGetAuth(hPrinter, pszAddress);
    if (!s)
        return FALSE;
    const PDMODEL &m = PdModule()->Model;
    LPCSTR auth = AuthChoice(LAPI_GetAuthType(s), m.pFeatureSet);
    LPCSTR track = TrackChoice(LAPI_GetAccountTrackType(s));
    LAPI_Cleanup(s);
    if (!auth && !track)
        return FALSE;
    INT changed = 0;
    for (const DEVOPTIONITEM *r = m.pDevOptionTable; r && r->szKeyword[0]; r++) {
        CHAR key[33];
        RowKeyword(r->szKeyword, key);
        if (auth && PdNameEqualI(key, "DevUserAuthentication")) {
            if (SetChoice(pDevOption, *r, auth))
                changed = 1;
        } else if (track && PdNameEqualI(key, "DevAccountTrack")) {
            if (SetChoice(pDevOption, *r, track))
                changed = 1;
        }
    }
    if (pbChanged)
        *pbChanged = changed;
    return TRUE;
}

BOOL ReadDevEncryption(HWND hOwner, HANDLE hPrinter, LPCSTR pszAddress, DEVOPTION *pDevOption, OEMDEV *pOem,
                       INT *pbGot, BYTE *pRecord)
{
    if (pbGot)
        *pbGot = 0;
    if (!pszAddress || !pDevOption || !pRecord)
        return FALSE;
    BOOL middle = IsMiddleServerAuth(pDevOption);
    BYTE *s = hOwner ? LAPI_StartupAndConnect(hOwner, hPrinter, pOem, pszAddress, middle)
                     : LAPI_Hidden_StartupAndConnect(hPrinter, pOem, pszAddress, middle);
    if (!s)
        return FALSE;
    BOOL ok = FALSE;
    BYTE *buf = (BYTE *)LocalAlloc(LPTR, DEVENC_RECORD_BYTES);
    const LnkApi *api = GetLAPITable();
    void *access = NULL;
    memcpy(&access, s + LAPIS_ACCESS, sizeof access);
    if (buf && api && api->LAPIGetPrinterEncryptionSetting && access &&
        api->LAPIGetPrinterEncryptionSetting(access, buf) == LAPI_OK) {
        memcpy(pRecord, buf, DEVENC_RECORD_BYTES);
        if (pbGot)
            *pbGot = 1;
        ok = TRUE;
    }
    if (buf) {
        SecureZeroMemory(buf, DEVENC_RECORD_BYTES);
        LocalFree(buf);
    }
    LAPI_Cleanup(s);
    return ok;
}

BOOL WINAPI LAPI_GetAuthDevOption(HANDLE hPrinter, LPCSTR pszAddress, DEVOPTION *pDevOption, INT *pbChanged)
{
    return ReadDevAuthOptions(hPrinter, pszAddress, pDevOption, pbChanged);
}

// With an owner window a login the device refuses is said in a message box
// and nothing is read; without one the login is silent.
BOOL WINAPI LAPI_GetEncryption(HWND hOwner, HANDLE hPrinter, LPCSTR pszAddress, DEVOPTION *pDevOption, OEMDEV *pOem,
                               INT *pOk, BYTE *pRecord)
{
    return ReadDevEncryption(hOwner, hPrinter, pszAddress, pDevOption, pOem, pOk, pRecord);
}
