// The SNMP function table and the built-in SNMPv1 client over a connected
// UDP socket.
#include <winsock2.h>
#include "pdbase.h"
#include "snmpfuncs.h"
#include "snmpber.h"
#include "system/sysquery.h"

#include <cstring>

namespace {

// One table for the whole module. DDSnmpFuncs hands out its address, and UnbindSnmpMgrApi clears
// it in place, so a function pointer copied out of it must not be kept across an unbind.
SNMPFUNCS g_snmp;
HMODULE g_hMgmtApi;
HMODULE g_hSnmpApi;

const WORD kAgentPort = 161;
// Sends per request. SnmpBuiltinOpen divides the time-out by the same number, so a change here
// alters both the number of sends and the wait after each.
const int kSends = 5;
// Foreign request ids counted over one whole request, not per send: four are dropped and the fifth
// ends the request.
const int kStaleAnswers = 5;

struct SNMPCONN {
    SOCKET s;
    sockaddr_in addr;
    LPSTR pszCommunity;
    INT nTimeOut;
    INT nRetries;
    // Raised before each request is encoded, so the first request after open carries 257.
    LONG nRequestId;
    BYTE buffer[SNMPCONN_BUFFER];
};
// Holds for a 64-bit build: 8 + 16 + 8 + 4 + 4 + 4 = 44 octets before the buffer, 4,140 with it,
// rounded up to 4,144 by the 8-byte alignment.
static_assert(sizeof(SNMPCONN) == 4144, "the connection record is 4,144 bytes");

// Loads by the full path in the system directory, so the DLL search order plays no part.
HMODULE LoadSystemLibrary(LPCWSTR pszName)
{
    WCHAR path[MAX_PATH];
    UINT n = GetSystemDirectoryW(path, MAX_PATH);
    // A result of MAX_PATH or more is the size that would have been needed, and the buffer then
    // holds no usable path.
    if (!n || n >= MAX_PATH)
        return NULL;
    size_t len = lstrlenW(pszName);
    // The backslash, the name and the closing null must fit. A directory of 19 characters and a
    // name of 11 give 19 + 1 + 11 = 31, with the null at index 31.
    if (n + 1 + len >= MAX_PATH)
        return NULL;
    path[n] = '\\';
    memcpy(path + n + 1, pszName, (len + 1) * sizeof(WCHAR));
    return LoadLibraryW(path);
}

// Leaves the slots of g_snmp pointing into the freed libraries, so both callers clear the table
// straight afterwards.
void FreeSystemLibraries()
{
    if (g_hMgmtApi)
        FreeLibrary(g_hMgmtApi);
    if (g_hSnmpApi)
        FreeLibrary(g_hSnmpApi);
    g_hMgmtApi = g_hSnmpApi = NULL;
}

// Writes the slot even on failure, as NULL, so a partly resolved table can hold a mix of set and
// empty slots until the caller clears it.
template <class T> bool Resolve(HMODULE h, LPCSTR name, T *slot)
{
    *slot = (T)(void *)GetProcAddress(h, name);
    return *slot != nullptr;
}

void BindBuiltin()
{
    g_snmp.pfnMemAlloc = SnmpBuiltinMemAlloc;
    g_snmp.pfnMemFree = SnmpBuiltinMemFree;
    g_snmp.pfnOidFree = SnmpBuiltinOidFree;
    g_snmp.pfnVarBindFree = SnmpBuiltinVarBindFree;
    g_snmp.pfnVarBindListFree = SnmpBuiltinVarBindListFree;
    g_snmp.pfnMgrOpen = SnmpBuiltinOpen;
    g_snmp.pfnMgrClose = SnmpBuiltinClose;
    g_snmp.pfnMgrRequest = SnmpBuiltinRequest;
    g_snmp.pfnMgrStrToOid = SnmpBuiltinStrToOid;
}

// Frees what a value holds and leaves it NULL.
void FreeValue(AsnAny *v)
{
    // The type decides which union member is live, so a binding must have a valid asnType before
    // it gets here. Numbers own no memory and take the default branch.
    switch (v->asnType) {
    case ASN_OCTETSTRING: case ASN_SEQUENCE: case ASN_IPADDRESS: case ASN_OPAQUE: case ASN_NULL: case ASN_BITS:
        // Content that is not marked dynamic belongs to someone else and is only forgotten, not
        // freed.
        if (v->asnValue.string.dynamic && v->asnValue.string.stream)
            LocalFree(v->asnValue.string.stream);
        v->asnValue.string.stream = NULL;
        v->asnValue.string.length = 0;
        v->asnValue.string.dynamic = FALSE;
        break;
    case ASN_OBJECTIDENTIFIER:
        SnmpBuiltinOidFree(&v->asnValue.object);
        break;
    default:
        break;
    }
    // With the type set to ASN_NULL and the pointers cleared, freeing the same value again does
    // nothing.
    v->asnType = ASN_NULL;
}

// The answer's value into the caller's binding: numbers, copies of the
// content octets, or an identifier.  FALSE for any other type or contents
// that are not a value of their type.
BOOL StoreValue(const SNMPANSWER &a, AsnAny *v)
{
    // The new value is built here first, so every failure return leaves the caller's old value as
    // it was.
    AsnAny out;
    memset(&out, 0, sizeof out);
    switch (a.bValueTag) {
    case ASN_INTEGER: {
        LONG n;
        if (!BerDecodeInteger(a.pValue, a.cbValue, &n))
            return FALSE;
        out.asnValue.number = n;
        break;
    }
    case ASN_COUNTER32: case ASN_GAUGE32: case ASN_TIMETICKS: {
        ULONG n;
        if (!BerDecodeUnsigned(a.pValue, a.cbValue, &n))
            return FALSE;
        out.asnValue.unsigned32 = n;
        break;
    }
    case ASN_OCTETSTRING: case ASN_NULL: case ASN_SEQUENCE: case ASN_IPADDRESS: case ASN_OPAQUE:
        // Empty contents keep the zeroed record: no stream, length 0, not dynamic.
        if (a.cbValue) {
            BYTE *copy = (BYTE *)LocalAlloc(LPTR, a.cbValue);
            if (!copy)
                return FALSE;
            // The answer points into the session's receive buffer, which the next datagram
            // overwrites, so the octets must be copied.
            memcpy(copy, a.pValue, a.cbValue);
            out.asnValue.string.stream = copy;
            out.asnValue.string.length = a.cbValue;
            out.asnValue.string.dynamic = TRUE;
        }
        break;
    case ASN_OBJECTIDENTIFIER: {
        UINT ids[SNMPBER_MAX_OID_IDS];
        UINT n;
        if (!BerDecodeOid(a.pValue, a.cbValue, ids, SNMPBER_MAX_OID_IDS, &n))
            return FALSE;
        UINT *copy = (UINT *)LocalAlloc(LPTR, n * sizeof(UINT));
        if (!copy)
            return FALSE;
        memcpy(copy, ids, n * sizeof(UINT));
        out.asnValue.object.ids = copy;
        out.asnValue.object.idLength = n;
        break;
    }
    default:
        return FALSE;
    }
    out.asnType = a.bValueTag;
    // The old value is released only now that the new one is complete. The binding then owns the
    // copy, to be freed through SnmpBuiltinVarBindFree.
    FreeValue(v);
    *v = out;
    return TRUE;
}

// The answer names the binding that was asked for.
bool SameName(const SNMPANSWER &a, const AsnObjectIdentifier &name)
{
    UINT ids[SNMPBER_MAX_OID_IDS];
    UINT n;
    if (!BerDecodeOid(a.pName, a.cbName, ids, SNMPBER_MAX_OID_IDS, &n))
        return false;
    // The lengths are compared first, so memcmp does not read past the shorter identifier.
    return n == name.idLength && name.ids && memcmp(ids, name.ids, n * sizeof(UINT)) == 0;
}

}  // namespace

SNMPFUNCS *DDSnmpFuncs(void) { return &g_snmp; }

BOOL SnmpFuncsBound(void)
{
    const SNMPFUNCS &f = g_snmp;
    return f.pfnMemAlloc && f.pfnMemFree && f.pfnOidFree && f.pfnVarBindFree && f.pfnVarBindListFree &&
           f.pfnMgrOpen && f.pfnMgrClose && f.pfnMgrRequest && f.pfnMgrStrToOid;
}

BOOL BindSnmpMgrApi(void)
{
    // A table already bound keeps its first choice; only UnbindSnmpMgrApi lets the choice be made
    // again.
    if (g_snmp.nBound)
        return TRUE;
    OSVERSIONINFOW vi;
    if (GetSystemVersion(&vi) && vi.dwPlatformId == VER_PLATFORM_WIN32_NT) {
        g_hMgmtApi = LoadSystemLibrary(WSTR("MGMTAPI.DLL"));
        g_hSnmpApi = LoadSystemLibrary(WSTR("SNMPAPI.DLL"));
    }
    // Both handles are set only inside the branch where GetSystemVersion succeeded, so vi is
    // filled in whenever this block reads it.
    if (g_hMgmtApi && g_hSnmpApi) {
        SNMPFUNCS &f = g_snmp;
        bool all = Resolve(g_hSnmpApi, "SnmpUtilMemAlloc", &f.pfnMemAlloc) &&
                   Resolve(g_hSnmpApi, "SnmpUtilMemFree", &f.pfnMemFree) &&
                   Resolve(g_hSnmpApi, "SnmpUtilOidFree", &f.pfnOidFree) &&
                   Resolve(g_hSnmpApi, "SnmpUtilVarBindFree", &f.pfnVarBindFree) &&
                   Resolve(g_hSnmpApi, "SnmpUtilVarBindListFree", &f.pfnVarBindListFree) &&
                   Resolve(g_hMgmtApi, "SnmpMgrOpen", &f.pfnMgrOpen) &&
                   Resolve(g_hMgmtApi, "SnmpMgrClose", &f.pfnMgrClose) &&
                   Resolve(g_hMgmtApi, "SnmpMgrRequest", &f.pfnMgrRequest);
        if (all) {
            // Before major version 5 the text conversion comes from the built-in parser while the
            // other eight slots stay with the system.
            if (vi.dwMajorVersion < 5)
                f.pfnMgrStrToOid = SnmpBuiltinStrToOid;
            else
                all = Resolve(g_hMgmtApi, "SnmpMgrStrToOid", &f.pfnMgrStrToOid);
        }
        if (!all) {
            // A system library without one of its functions leaves SNMP
            // unavailable.
            FreeSystemLibraries();
            memset(&g_snmp, 0, sizeof g_snmp);
            return FALSE;
        }
        g_snmp.nBound++;
        return TRUE;
    }
    // If just one library loaded, its handle stays in its global until UnbindSnmpMgrApi frees it.
    BindBuiltin();
    g_snmp.nBound++;
    return TRUE;
}

// Sessions must be closed first, because the close function is cleared along with the rest of the
// table.
void UnbindSnmpMgrApi(void)
{
    FreeSystemLibraries();
    memset(&g_snmp, 0, sizeof g_snmp);
}

/* ---- the built-in client ------------------------------------------------ */

LPVOID WINAPI SnmpBuiltinMemAlloc(UINT nBytes) { return LocalAlloc(LPTR, nBytes); }

VOID WINAPI SnmpBuiltinMemFree(LPVOID pMem)
{
    if (pMem)
        LocalFree(pMem);
}

VOID WINAPI SnmpBuiltinOidFree(AsnObjectIdentifier *pOid)
{
    if (!pOid)
        return;
    if (pOid->ids)
        LocalFree(pOid->ids);
    pOid->ids = NULL;
    pOid->idLength = 0;
}

VOID WINAPI SnmpBuiltinVarBindFree(SnmpVarBind *pVb)
{
    if (!pVb)
        return;
    SnmpBuiltinOidFree(&pVb->name);
    FreeValue(&pVb->value);
}

// Frees the array and what its bindings hold, but not the list record itself. The array must come
// from LocalAlloc.
VOID WINAPI SnmpBuiltinVarBindListFree(SnmpVarBindList *pVbl)
{
    if (!pVbl)
        return;
    if (pVbl->list) {
        for (UINT i = 0; i < pVbl->len; i++)
            SnmpBuiltinVarBindFree(&pVbl->list[i]);
        LocalFree(pVbl->list);
    }
    pVbl->list = NULL;
    pVbl->len = 0;
}

LPVOID WINAPI SnmpBuiltinOpen(LPSTR pszAgent, LPSTR pszCommunity, INT nTimeOut, INT nRetries)
{
    SNMPCONN *c = (SNMPCONN *)LocalAlloc(LPTR, sizeof(SNMPCONN));
    if (!c) {
        SetLastError(ERROR_INVALID_FUNCTION);
        return NULL;
    }
    WSADATA wsa;
    int r = WSAStartup(MAKEWORD(1, 1), &wsa);
    if (r != 0 || wsa.wVersion != MAKEWORD(1, 1)) {
        // A successful start with the wrong version still counts as a start and has to be
        // balanced.
        if (r == 0)
            WSACleanup();
        LocalFree(c);
        SetLastError(r != 0 ? (DWORD)r : ERROR_READ_FAULT);
        return NULL;
    }
    DWORD err = 0;
    c->s = socket(AF_INET, SOCK_DGRAM, 0);
    if (c->s == INVALID_SOCKET) {
        err = (DWORD)WSAGetLastError();
    } else {
        c->addr.sin_family = AF_INET;
        c->addr.sin_port = htons(kAgentPort);
        // INADDR_NONE marks text that is not a dotted address; such text is then looked up as a
        // host name.
        ULONG a = pszAgent ? (ULONG)inet_addr(pszAgent) : (ULONG)INADDR_NONE;
        if (a == (ULONG)INADDR_NONE && pszAgent && *pszAgent) {
            hostent *h = gethostbyname(pszAgent);
            // The host record belongs to Winsock, so the four address octets are copied out at
            // once.
            if (h && h->h_addrtype == AF_INET && h->h_length == 4 && h->h_addr_list && h->h_addr_list[0])
                memcpy(&a, h->h_addr_list[0], 4);
        }
        if (a == (ULONG)INADDR_NONE) {
            err = (DWORD)WSAGetLastError();
            if (!err)
                err = WSAHOST_NOT_FOUND;
        } else {
            c->addr.sin_addr.s_addr = a;
            // Connecting a UDP socket sends nothing. It fixes the peer, so that send needs no
            // address and recv delivers datagrams from that address and port only.
            if (connect(c->s, (sockaddr *)&c->addr, sizeof c->addr) != 0)
                err = (DWORD)WSAGetLastError();
        }
    }
    // The error was saved before the clean-up, whose own calls could change the last error, and is
    // set again after it.
    if (err) {
        if (c->s != INVALID_SOCKET)
            closesocket(c->s);
        WSACleanup();
        LocalFree(c);
        SetLastError(err);
        return NULL;
    }
    c->pszCommunity = pszCommunity;
    c->nTimeOut = nTimeOut;
    c->nRetries = nRetries;
    c->nRequestId = 256;
    // Each of the five sends waits a fifth of the time-out for its answer.
    DWORD wait = nTimeOut > 0 ? (DWORD)nTimeOut / kSends : SNMP_DEFAULT_WAIT_MS;
    // A receive time-out of 0 would mean waiting for ever. An nTimeOut of 1000 gives 200 ms, while
    // 3 gives 3 / 5 = 0 and is raised to 1.
    if (!wait)
        wait = 1;
    setsockopt(c->s, SOL_SOCKET, SO_RCVTIMEO, (const char *)&wait, sizeof wait);
    return c;
}

// Undoes SnmpBuiltinOpen: socket, Winsock start and record. The community string is left to the
// caller.
BOOL WINAPI SnmpBuiltinClose(LPVOID pSession)
{
    SNMPCONN *c = (SNMPCONN *)pSession;
    if (!c)
        return TRUE;
    if (c->s != INVALID_SOCKET)
        closesocket(c->s);
    WSACleanup();
    LocalFree(c);
    return TRUE;
}

BOOL WINAPI SnmpBuiltinStrToOid(LPSTR pszText, AsnObjectIdentifier *pOid)
{
    if (!pOid)
        return FALSE;
    // Cleared before parsing, so a failed call leaves an empty identifier that can be freed
    // without harm.
    pOid->idLength = 0;
    pOid->ids = NULL;
    UINT ids[SNMPBER_MAX_TEXT_IDS];
    UINT n;
    if (!SnmpParseOidText(pszText, ids, SNMPBER_MAX_TEXT_IDS, &n))
        return FALSE;
    // The copy has the exact size: ".1.3.6" gives three sub-identifiers and 12 octets.
    UINT *copy = (UINT *)LocalAlloc(LPTR, n * sizeof(UINT));
    if (!copy)
        return FALSE;
    memcpy(copy, ids, n * sizeof(UINT));
    pOid->ids = copy;
    pOid->idLength = n;
    return TRUE;
}

// Encodes once, then sends and waits in turn until a matching answer, an error or the last
// time-out. The id counter and receive buffer belong to the session, so a session carries one
// request at a time. TRUE means an answer was stored; the agent's own error is in *pErrorStatus.
INT WINAPI SnmpBuiltinRequest(LPVOID pSession, BYTE bRequestType, SnmpVarBindList *pList, AsnInteger *pErrorStatus,
                              AsnInteger *pErrorIndex)
{
    SNMPCONN *c = (SNMPCONN *)pSession;
    // The limit of 64 is the size of the binds array below.
    if (!c || !pList || !pList->list || !pList->len || pList->len > 64) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    LONG id = ++c->nRequestId;
    SNMPREQBIND binds[64];
    for (UINT i = 0; i < pList->len; i++)
        binds[i] = {pList->list[i].name.ids, pList->list[i].name.idLength};
    BYTE msg[SNMPCONN_BUFFER];
    UINT cbMsg = SnmpEncodeRequest(msg, sizeof msg, bRequestType, id, c->pszCommunity, binds, pList->len);
    if (!cbMsg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    int stale = 0;
    // Each resend carries the same id, so a late answer to an earlier send is still accepted.
    for (int send_ = 0; send_ < kSends; send_++) {
        if (send(c->s, (const char *)msg, (int)cbMsg, 0) != (int)cbMsg) {
            SetLastError(SNMP_ERROR_IO);
            return FALSE;
        }
        for (;;) {
            int n = recv(c->s, (char *)c->buffer, SNMPCONN_BUFFER, 0);
            // A datagram larger than the buffer also arrives here as an error, and ends the
            // request rather than causing a resend.
            if (n < 0) {
                if (WSAGetLastError() == WSAETIMEDOUT)
                    break;  // nothing came in time: send again
                SetLastError(SNMP_ERROR_IO);
                return FALSE;
            }
            SNMPANSWER a;
            BOOL whole = SnmpDecodeAnswer(c->buffer, (UINT)n, &a);
            // The flags are tested in message order and the overall result last, so a foreign
            // community or id gets its own error code even when the rest is damaged.
            if (!a.bHasCommunity) {
                SetLastError(ERROR_BAD_FORMAT);
                return FALSE;
            }
            size_t cbCommunity = c->pszCommunity ? strlen(c->pszCommunity) : 0;
            if (a.cbCommunity != cbCommunity || (cbCommunity && memcmp(a.pCommunity, c->pszCommunity, cbCommunity))) {
                SetLastError(ERROR_ACCESS_DENIED);
                return FALSE;
            }
            if (!a.bHasRequestId) {
                SetLastError(ERROR_BAD_FORMAT);
                return FALSE;
            }
            if (a.nRequestId != id) {
                // An answer to another request: dropped, and the next one
                // is waited for.
                if (++stale >= kStaleAnswers) {
                    SetLastError(ERROR_PATH_NOT_FOUND);
                    return FALSE;
                }
                // Goes back to recv without sending again, and the full wait starts anew.
                continue;
            }
            // Only the first binding is compared and filled in; the others in the list keep their
            // values.
            if (!whole || !SameName(a, pList->list[0].name) || !StoreValue(a, &pList->list[0].value)) {
                SetLastError(ERROR_BAD_FORMAT);
                return FALSE;
            }
            if (pErrorStatus)
                *pErrorStatus = a.nErrorStatus;
            if (pErrorIndex)
                *pErrorIndex = a.nErrorIndex;
            return TRUE;
        }
    }
    SetLastError(SNMP_ERROR_NO_ANSWER);
    return FALSE;
}
