// Requests through net-snmp's single-session interface.
#include "netsnmpside.h"

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace pdsnmp {
namespace {

// The library is set up once per process: no configuration files, no MIB
// files, nothing saved.
void Init()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The last argument 0 keeps a MIBS value that is already in the environment. This line and
        // the options below must come before init_snmp, which is the call that acts on them.
        setenv("MIBS", "", 0);
        netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_READ_CONFIGS, 1);
        netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_LOAD, 1);
        netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_SAVE, 1);
        netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_QUICK_PRINT, 1);
        init_snmp("pdsnmpapi");
    });
}

}  // namespace

void *Open(const std::string &host, unsigned port, const std::string &community, int timeoutMs, int retries)
{
    Init();
    netsnmp_session s;
    snmp_sess_init(&s);
    // Must outlive the snmp_sess_open call, because s.peername points into it. Host "printer" with
    // port 161 gives "udp:printer:161".
    std::string peer = "udp:" + host + ":" + std::to_string(port);
    s.peername = const_cast<char *>(peer.c_str());
    s.version = SNMP_VERSION_1;
    s.community = (u_char *)const_cast<char *>(community.c_str());
    s.community_len = community.size();
    // net-snmp takes microseconds: 1500 ms becomes 1500000. Zero or a negative time-out falls back
    // to 1000 ms.
    s.timeout = (long)(timeoutMs > 0 ? timeoutMs : 1000) * 1000L;
    s.retries = retries >= 0 ? retries : 0;
    // The result is the opaque handle of the single-session interface, not a netsnmp_session. The
    // caller owns it and gives it back through Close.
    return snmp_sess_open(&s);
}

void Close(void *session)
{
    if (session)
        snmp_sess_close(session);
}

// kOk means that an answer arrived, not that the agent accepted the request, so the caller must
// still look at *status. On any other result nothing is written. Names and values are appended in
// step, one of each per variable, without clearing the vectors first.
Result Request(void *session, int pduType, const std::vector<std::vector<unsigned>> &names, long *status,
               long *index, std::vector<std::vector<unsigned>> *answerNames, std::vector<Value> *values)
{
    // Any type other than 0xA1 is sent as a plain get.
    netsnmp_pdu *pdu = snmp_pdu_create(pduType == 0xA1 ? SNMP_MSG_GETNEXT : SNMP_MSG_GET);
    if (!pdu)
        return kFailed;
    for (const std::vector<unsigned> &n : names) {
        // The library's oid type may be wider than unsigned, so the parts are converted one by
        // one. The variable added to the PDU has its own copy of the name.
        std::vector<oid> o(n.begin(), n.end());
        snmp_add_null_var(pdu, o.data(), o.size());
    }
    netsnmp_pdu *resp = nullptr;
    // The library takes over pdu here whether or not the call succeeds. Only resp is left to free.
    int r = snmp_sess_synch_response(session, pdu, &resp);
    if (r != STAT_SUCCESS || !resp) {
        if (resp)
            snmp_free_pdu(resp);
        return r == STAT_TIMEOUT ? kTimeout : kFailed;
    }
    *status = resp->errstat;
    *index = resp->errindex;
    for (netsnmp_variable_list *v = resp->variables; v; v = v->next_variable) {
        answerNames->emplace_back(v->name, v->name + v->name_length);
        Value out;
        out.type = v->type;
        switch (v->type) {
        case ASN_INTEGER:
            out.number = *v->val.integer;
            break;
        case ASN_COUNTER: case ASN_GAUGE: case ASN_TIMETICKS: case ASN_UINTEGER:
            // These types are unsigned 32-bit numbers held in a long. The mask undoes a sign
            // extension: a stored -1 is reported as 4294967295.
            out.number = (long long)(unsigned long)*v->val.integer & 0xFFFFFFFFll;
            break;
        case ASN_OBJECT_ID:
            // val_len counts bytes, not parts: with an 8-byte oid, 40 bytes are 5 parts.
            for (size_t i = 0; i < v->val_len / sizeof(oid); i++)
                out.oid.push_back((unsigned)v->val.objid[i]);
            break;
        default:
            // Strings, addresses and other types are passed on as raw bytes. A value without
            // content leaves bytes empty, and only its type tells what it was.
            if (v->val.string && v->val_len)
                out.bytes.assign(v->val.string, v->val.string + v->val_len);
            break;
        }
        values->push_back(std::move(out));
    }
    snmp_free_pdu(resp);
    return kOk;
}

}  // namespace pdsnmp
