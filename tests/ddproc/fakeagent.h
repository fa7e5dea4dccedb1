// A scripted SNMP agent on a loopback UDP port, on a thread of its own: for
// every datagram it receives it keeps the bytes and sends back what the
// test's script answers (any number of datagrams, or none).  It speaks no
// SNMP itself; tests build the answers.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

using Bytes = std::vector<uint8_t>;

struct FakeReply {
    std::vector<Bytes> datagrams;
};

class FakeAgent {
public:
    using Script = std::function<FakeReply(const Bytes &request, int n)>;
    explicit FakeAgent(Script script);
    ~FakeAgent();
    // Host byte order.
    uint16_t Port() const;
    // Every datagram received so far.
    std::vector<Bytes> Requests() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A GetResponse: SEQUENCE { INTEGER 0, OCTET STRING community, [A2] {
// INTEGER id, INTEGER status, INTEGER index, SEQUENCE { SEQUENCE { OID
// name, value } } } } with the value's tag and contents given as bytes.
Bytes SnmpAnswer(const char *community, int32_t requestId, int32_t status, int32_t index,
                 const std::vector<uint32_t> &name, uint8_t valueTag, const Bytes &value);
// The request id of a request the client sent (0 when unreadable).
int32_t RequestIdOf(const Bytes &request);
// The first binding's name of a request.
std::vector<uint32_t> RequestNameOf(const Bytes &request);
