// MGMTAPI.DLL of the stand-in system: a manager session to one agent over
// net-snmp, with the time-out per attempt and the retry count given to
// open.  The agent's port is 161, mapped as the platform's sockets map it
// for tests (testapi_winsock.h).
#include <mgmtapi.h>
#include "pdplat/testapi_winsock.h"

#include "netsnmpside.h"
#include "snmprecords.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// The block behind the LPSNMP_MGR_SESSION handle. SnmpMgrOpen allocates it and SnmpMgrClose frees
// it; in between it owns net, the connection made by pdsnmp::Open.
struct Session {
    void *net;
};

// Numbers separated by dots; text not starting with a dot is below mib-2.
bool ParseOid(const char *text, std::vector<unsigned> *out)
{
    const char *p = text;
    // ".1.3.6" gives {1, 3, 6}, while "1.0" gives {1, 3, 6, 1, 2, 1, 1, 0}.
    if (*p == '.') {
        p++;
    } else {
        *out = {1, 3, 6, 1, 2, 1};
    }
    while (*p) {
        if (*p < '0' || *p > '9')
            return false;
        unsigned long long v = 0;
        while (*p >= '0' && *p <= '9') {
            v = v * 10 + (unsigned)(*p++ - '0');
            // Checked after each digit, so v stays far below the 64-bit limit however long the
            // number is.
            if (v > 0xFFFFFFFFull)
                return false;
        }
        out->push_back((unsigned)v);
        // One dot at the end of the text is accepted; two in a row fail, because the next round
        // must start with a digit.
        if (*p == '.')
            p++;
        else if (*p)
            return false;
    }
    // Only text with a leading dot can fail here, as the default prefix already has six numbers.
    // Empty text yields that prefix alone.
    return out->size() >= 2;
}

// The copy belongs to the caller. An empty list still gets a one-byte block, so NULL always means
// that the allocation failed.
UINT *CopyIds(const std::vector<unsigned> &ids)
{
    UINT *p = (UINT *)LocalAlloc(LPTR, ids.empty() ? 1 : ids.size() * sizeof(UINT));
    if (p && !ids.empty())
        memcpy(p, ids.data(), ids.size() * sizeof(UINT));
    return p;
}

// Overwrites the record without releasing what it held, so SnmpMgrRequest frees the old binding
// first.
void StoreValue(const pdsnmp::Value &v, AsnAny *out)
{
    memset(out, 0, sizeof *out);
    out->asnType = (BYTE)v.type;
    switch (v.type) {
    case ASN_INTEGER: out->asnValue.number = (AsnInteger32)v.number; break;
    case ASN_COUNTER32: case ASN_GAUGE32: case ASN_TIMETICKS: case ASN_UINTEGER32:
        out->asnValue.unsigned32 = (AsnUnsigned32)v.number;
        break;
    case ASN_OBJECTIDENTIFIER:
        out->asnValue.object.ids = CopyIds(v.oid);
        out->asnValue.object.idLength = (UINT)v.oid.size();
        break;
    // These types share one record layout, AsnOctetString, so filling the string member of the
    // union serves them all.
    case ASN_OCTETSTRING: case ASN_BITS: case ASN_SEQUENCE: case ASN_IPADDRESS: case ASN_OPAQUE:
        if (!v.bytes.empty()) {
            out->asnValue.string.stream = (BYTE *)LocalAlloc(LPTR, v.bytes.size());
            // Length and dynamic are set only once the buffer exists; empty data or a failed
            // allocation leaves a NULL stream of length 0.
            if (out->asnValue.string.stream) {
                memcpy(out->asnValue.string.stream, v.bytes.data(), v.bytes.size());
                out->asnValue.string.length = (UINT)v.bytes.size();
                out->asnValue.string.dynamic = TRUE;
            }
        }
        break;
    // A type without a case above is handed over as ASN_NULL with a zeroed value.
    default:
        out->asnType = ASN_NULL;
        break;
    }
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

extern "C" LPSNMP_MGR_SESSION WINAPI SnmpMgrOpen(LPSTR lpAgentAddress, LPSTR lpAgentCommunity, INT nTimeOut,
                                                 INT nRetries)
{
    // An empty community is accepted, an empty address is not.
    if (!lpAgentAddress || !*lpAgentAddress || !lpAgentCommunity) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return NULL;
    }
    void *net = pdsnmp::Open(lpAgentAddress, PdWinsockMappedPort(161), lpAgentCommunity, nTimeOut, nRetries);
    if (!net) {
        SetLastError(ERROR_BAD_NETPATH);
        return NULL;
    }
    Session *s = (Session *)LocalAlloc(LPTR, sizeof(Session));
    if (!s) {
        // No session exists yet to own the connection, so it has to be closed here.
        pdsnmp::Close(net);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return NULL;
    }
    s->net = net;
    return s;
}

extern "C" BOOL WINAPI SnmpMgrClose(LPSNMP_MGR_SESSION session)
{
    Session *s = (Session *)session;
    if (!s) {
        SetLastError(SNMP_MGMTAPI_INVALID_SESSION);
        return FALSE;
    }
    // The connection is closed first, since its pointer is stored in the block freed next.
    pdsnmp::Close(s->net);
    LocalFree(s);
    return TRUE;
}

// The answer's bindings replace the request's, names and values.
extern "C" SNMPAPI WINAPI SnmpMgrRequest(LPSNMP_MGR_SESSION session, BYTE requestType,
                                         SnmpVarBindList *variableBindings, AsnInteger *errorStatus,
                                         AsnInteger *errorIndex)
{
    Session *s = (Session *)session;
    if (!s) {
        SetLastError(SNMP_MGMTAPI_INVALID_SESSION);
        return SNMPAPI_ERROR;
    }
    // A NULL list passes when len is 0. Request types other than GET and GETNEXT are refused.
    if (!variableBindings || (!variableBindings->list && variableBindings->len) ||
        (requestType != SNMP_PDU_GET && requestType != SNMP_PDU_GETNEXT)) {
        SetLastError(SNMP_MGMTAPI_INVALID_BUFFER);
        return SNMPAPI_ERROR;
    }
    // The request works on copies of the names, so a failed one leaves the caller's bindings as
    // they were.
    std::vector<std::vector<unsigned>> names;
    for (UINT i = 0; i < variableBindings->len; i++) {
        // The records are 4-byte packed: the pointer is read by value.
        const UINT *ids = variableBindings->list[i].name.ids;
        UINT n = variableBindings->list[i].name.idLength;
        names.push_back(std::vector<unsigned>(ids, ids + n));
    }
    long status = 0, index = 0;
    std::vector<std::vector<unsigned>> answerNames;
    std::vector<pdsnmp::Value> values;
    pdsnmp::Result r = pdsnmp::Request(s->net, requestType, names, &status, &index, &answerNames, &values);
    if (r != pdsnmp::kOk) {
        SetLastError(r == pdsnmp::kTimeout ? SNMP_MGMTAPI_TIMEOUT : ERROR_BAD_NETPATH);
        return SNMPAPI_ERROR;
    }
    // If fewer values than bindings come back, the remaining bindings keep their request contents.
    for (UINT i = 0; i < variableBindings->len && i < values.size(); i++) {
        SnmpVarBind &vb = variableBindings->list[i];
        // Releases the caller's old name and value, so pointers into them are invalid after a
        // successful request.
        pdsnmp::FreeVarBind(&vb);
        vb.name.ids = CopyIds(answerNames[i]);
        vb.name.idLength = (UINT)answerNames[i].size();
        StoreValue(values[i], &vb.value);
    }
    // An error status reported by the agent still returns SNMPAPI_NOERROR; the caller learns of it
    // only through these optional outputs.
    if (errorStatus)
        *errorStatus = (AsnInteger)status;
    if (errorIndex)
        *errorIndex = (AsnInteger)index;
    return SNMPAPI_NOERROR;
}

// On success the caller owns oid->ids. Text that does not parse leaves oid untouched, while a
// failed allocation sets it to NULL with length 0.
extern "C" BOOL WINAPI SnmpMgrStrToOid(LPSTR string, AsnObjectIdentifier *oid)
{
    if (!string || !oid)
        return FALSE;
    std::vector<unsigned> ids;
    if (!ParseOid(string, &ids))
        return FALSE;
    oid->ids = CopyIds(ids);
    oid->idLength = oid->ids ? (UINT)ids.size() : 0;
    return oid->ids != NULL;
}
