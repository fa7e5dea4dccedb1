// The side of the SNMP library stand-in that talks to the network through
// the net-snmp library.  Kept apart from snmp.h, whose names overlap
// net-snmp's.
#pragma once
#include <string>
#include <vector>

namespace pdsnmp {

struct Value {
    int type = 5;  // the SNMP tag of the value; 5 (NULL) when none
    long long number = 0;
    std::vector<unsigned char> bytes;
    std::vector<unsigned> oid;
};

enum Result { kOk, kTimeout, kFailed };

// A session to agent `host` on UDP port `port` with a community, a time-out
// per attempt (ms) and the number of retries.  Null when it cannot open.
void *Open(const std::string &host, unsigned port, const std::string &community, int timeoutMs, int retries);
void Close(void *session);
// One request of the given PDU type (0xA0 get, 0xA1 get-next) for the
// names; the answer's status, index and values in order.
Result Request(void *session, int pduType, const std::vector<std::vector<unsigned>> &names, long *status,
               long *index, std::vector<std::vector<unsigned>> *answerNames, std::vector<Value> *values);

}  // namespace pdsnmp
