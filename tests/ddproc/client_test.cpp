// The built-in SNMPv1 client against a scripted agent on loopback: the
// agent's port 161 is mapped to the agent's own port through the
// platform's sockets.  Answers to other requests, foreign communities,
// damaged and oversized datagrams, and an agent that never answers.
#include <gtest/gtest.h>

#include "fakeagent.h"
#include "snmpfuncs.h"
#include "snmpber.h"
#include "pdplat/testapi_winsock.h"


#include <chrono>
#include <cstring>
#include <string>

namespace {

const std::vector<uint32_t> kSysObjectId = {1, 3, 6, 1, 2, 1, 1, 2, 0};

// What one request gave back, copied out so that it outlives the binding list. The starting values
// -1 and 0xFF differ from what the cases expect of an answer, so a field that was never filled
// shows up.
struct Got {
    BOOL ok = FALSE;
    DWORD error = 0;
    AsnInteger status = -1;
    AsnInteger index = -1;
    BYTE type = 0xFF;
    LONG number = 0;
    std::string text;
    std::vector<UINT> ids;
};

// Each test starts a FakeAgent, points port 161 at it with Use, connects with Open and then sends
// with Get. conn_ holds the one open connection. A test that closes it early must set it back to
// null, or TearDown would close it a second time.
class BuiltinClient : public ::testing::Test {
protected:
    void Use(FakeAgent &agent) { PdWinsockMapPort(161, agent.Port()); }
    void TearDown() override
    {
        // The connection is closed while the sockets are still mapped; the reset follows. TearDown
        // also runs after a failed ASSERT, so no mapping leaks into the next test.
        if (conn_)
            SnmpBuiltinClose(conn_);
        PdWinsockReset();
    }
    // Each send waits a fifth of the time-out for its answer: a long one
    // keeps a loaded machine from sending again where a case counts sends.
    void Open(int timeoutMs = 5000, const char *agent = "127.0.0.1")
    {
        conn_ = SnmpBuiltinOpen((LPSTR)agent, community_, timeoutMs, 1);
        // A failed ASSERT returns from Open but not from the test that called it.
        ASSERT_NE(conn_, nullptr) << GetLastError();
    }
    Got Get(const char *oid = ".1.3.6.1.2.1.1.2.0")
    {
        Got g;
        // The binding comes from the client's own allocator because SnmpBuiltinVarBindListFree
        // releases it at the end together with the name.
        SnmpVarBindList list = {(SnmpVarBind *)SnmpBuiltinMemAlloc(sizeof(SnmpVarBind)), 1};
        EXPECT_TRUE(SnmpBuiltinStrToOid((LPSTR)oid, &list.list[0].name));
        // A GET carries no value, so the binding goes out with the null value 05 00.
        list.list[0].value.asnType = ASN_NULL;
        // Clearing the error first means that the code read after the call cannot be left over
        // from an earlier step.
        SetLastError(0);
        g.ok = SnmpBuiltinRequest(conn_, SNMP_PDU_GET, &list, &g.status, &g.index);
        g.error = GetLastError();
        const AsnAny &v = list.list[0].value;
        g.type = v.asnType;
        g.number = v.asnValue.number;
        // The stream is tested before use, as an empty string may come without a buffer. Text and
        // ids are copied here because the list is freed below.
        if (v.asnType == ASN_OCTETSTRING && v.asnValue.string.stream)
            g.text.assign((const char *)v.asnValue.string.stream, v.asnValue.string.length);
        if (v.asnType == ASN_OBJECTIDENTIFIER)
            g.ids.assign(v.asnValue.object.ids, v.asnValue.object.ids + v.asnValue.object.idLength);
        SnmpBuiltinVarBindListFree(&list);
        // Freeing must also clear the pointer, so that the caller is not left with a dangling
        // list.
        EXPECT_TRUE(list.list == nullptr);
        return g;
    }
    char community_[8] = "public";
    LPVOID conn_ = nullptr;
};

// Answers each request with its own id and name.
FakeAgent::Script Echo(uint8_t tag, Bytes value, const char *community = "public", int32_t status = 0)
{
    // The script keeps its own copy of value but just the pointer of community, which must
    // therefore outlive the agent; the string literals passed here do. A status other than 0
    // blames binding 1, and status 0 goes with index 0.
    return [=](const Bytes &r, int) {
        return FakeReply{{SnmpAnswer(community, RequestIdOf(r), status, status ? 1 : 0, RequestNameOf(r), tag, value)}};
    };
}

TEST_F(BuiltinClient, RequestsAreTheirBytesAndAnswersTheirValues)
{
    // The value is the identifier 1.3.6.1.4.1.52107.1; its octets 83 97 0B are the one id 52107.
    FakeAgent agent(Echo(0x06, {0x2B, 0x06, 0x01, 0x04, 0x01, 0x83, 0x97, 0x0B, 0x01}));
    Use(agent);
    Open();
    Got g = Get();
    ASSERT_TRUE(g.ok) << g.error;
    EXPECT_EQ(g.status, 0);
    EXPECT_EQ(g.type, ASN_OBJECTIDENTIFIER);
    EXPECT_EQ(g.ids, (std::vector<UINT>{1, 3, 6, 1, 4, 1, 52107, 1}));
    Got second = Get();
    ASSERT_TRUE(second.ok);
    std::vector<Bytes> sent = agent.Requests();
    // Exactly two datagrams for two calls shows that neither request was sent again.
    ASSERT_EQ(sent.size(), 2u);
    const Bytes expected = {0x30, 0x27, 0x02, 0x01, 0x00, 0x04, 0x06, 0x70, 0x75, 0x62, 0x6C, 0x69, 0x63, 0xA0,
                            0x1A, 0x02, 0x02, 0x01, 0x01, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x30, 0x0E, 0x30,
                            0x0C, 0x06, 0x08, 0x2B, 0x06, 0x01, 0x02, 0x01, 0x01, 0x02, 0x00, 0x05, 0x00};
    EXPECT_EQ(sent[0], expected);
    // The first request carries 257, the 01 01 in the bytes above, and the next one counts on to
    // 258.
    EXPECT_EQ(RequestIdOf(sent[1]), 258);
}

TEST_F(BuiltinClient, ValuesOfEveryKind)
{
    // Each row is a tag with its contents and what must come out. The gauge of 2^31 does not fit a
    // positive LONG, so it is expected as the same 32 bits, 0x80000000. The identifier row has 32
    // octets, the first of which stands for two ids, which makes 33.
    const struct {
        const char *what;
        uint8_t tag;
        Bytes value;
        bool ok;
        BYTE type;
        LONG number;
        std::string text;
    } cases[] = {
        {"integer -3", 0x02, {0xFD}, true, ASN_INTEGER, -3, ""},
        {"gauge 2^31 in five octets", 0x42, {0x00, 0x80, 0, 0, 0}, true, ASN_GAUGE32, (LONG)0x80000000, ""},
        {"counter 200", 0x41, {0x00, 0xC8}, true, ASN_COUNTER32, 200, ""},
        {"text", 0x04, {'A', 'B', 'C'}, true, ASN_OCTETSTRING, 0, "ABC"},
        {"empty text", 0x04, {}, true, ASN_OCTETSTRING, 0, ""},
        {"a negative gauge", 0x42, {0xFF}, false, 0, 0, ""},
        {"an integer of five octets", 0x02, {1, 2, 3, 4, 5}, false, 0, 0, ""},
        {"an unknown type", 0x47, {0x01}, false, 0, 0, ""},
        {"an identifier of 33 arcs", 0x06, Bytes(32, 0x01), false, 0, 0, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has its own agent on its own port, so Use has to map port 161 anew every time.
        FakeAgent agent(Echo(c.tag, c.value));
        Use(agent);
        Open();
        Got g = Get();
        EXPECT_EQ(g.ok, (BOOL)c.ok);
        if (c.ok) {
            EXPECT_EQ(g.type, c.type);
            if (c.type == ASN_OCTETSTRING)
                EXPECT_EQ(g.text, c.text);
            else
                EXPECT_EQ(g.number, c.number);
        } else {
            // Values that cannot be decoded end as a format error and not as a time-out.
            EXPECT_EQ(g.error, (DWORD)ERROR_BAD_FORMAT);
        }
        // The agent goes away at the end of this round, so the connection to it is closed first.
        // The null pointer keeps TearDown from closing it again.
        SnmpBuiltinClose(conn_);
        conn_ = nullptr;
    }
}

TEST_F(BuiltinClient, AnErrorStatusWithANullValueIsAnAnswer)
{
    // The tag 0x05 without contents is the null value, sent with status 2. The call itself
    // succeeds, and the agent's refusal is told through status and index, so a caller has to look
    // at both.
    FakeAgent agent(Echo(0x05, {}, "public", 2));
    Use(agent);
    Open();
    Got g = Get();
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.status, 2);
    EXPECT_EQ(g.index, 1);
    EXPECT_EQ(g.type, ASN_NULL);
}

TEST_F(BuiltinClient, RefusedAnswers)
{
    auto nameOf = [](const Bytes &r) { return RequestNameOf(r); };
    // Each script damages one thing and keeps the rest valid, so the error code belongs to that
    // one fault. The first row differs from the real community in the case of one letter, which
    // shows that the comparison is exact.
    const struct {
        const char *what;
        FakeAgent::Script script;
        DWORD error;
    } cases[] = {
        {"a community in other letters", Echo(0x02, {0x01}, "Public"), ERROR_ACCESS_DENIED},
        {"five answers to other requests",
         [](const Bytes &r, int) {
             // Ids 1000 to 5000 above the real one can never match. Five such answers end the
             // request, while the four of StaleAnswersAreDroppedBeforeTheRightOne do not.
             FakeReply f;
             for (int i = 1; i <= 5; i++)
                 f.datagrams.push_back(SnmpAnswer("public", RequestIdOf(r) + 1000 * i, 0, 0, RequestNameOf(r), 2, {1}));
             return f;
         },
         ERROR_PATH_NOT_FOUND},
        {"an answer naming another object",
         [](const Bytes &r, int) { return FakeReply{{SnmpAnswer("public", RequestIdOf(r), 0, 0, {1, 3, 6, 1}, 2, {1})}}; },
         ERROR_BAD_FORMAT},
        {"a length past the datagram",
         [nameOf](const Bytes &r, int) {
             Bytes a = SnmpAnswer("public", RequestIdOf(r), 0, 0, nameOf(r), 4, {'x'});
             // The value is the last three octets, 04 01 'x', so size - 2 is its length. 0x7F
             // claims 127 octets where one is left, while the outer lengths still fit the
             // datagram.
             a[a.size() - 2] = 0x7F;
             return FakeReply{{a}};
         },
         ERROR_BAD_FORMAT},
        {"no message at all", [](const Bytes &, int) { return FakeReply{{Bytes{0x02, 0x01, 0x00}}}; }, ERROR_BAD_FORMAT},
        {"a datagram longer than the receive buffer",
         [nameOf](const Bytes &r, int) {
             // 5000 octets of text make one oversized datagram. It must be reported as an I/O
             // error and not decoded from its truncated start.
             return FakeReply{{SnmpAnswer("public", RequestIdOf(r), 0, 0, nameOf(r), 4, Bytes(5000, 'x'))}};
         },
         SNMP_ERROR_IO},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        FakeAgent agent(c.script);
        Use(agent);
        Open();
        Got g = Get();
        EXPECT_FALSE(g.ok);
        EXPECT_EQ(g.error, c.error);
        SnmpBuiltinClose(conn_);
        conn_ = nullptr;
    }
}

TEST_F(BuiltinClient, StaleAnswersAreDroppedBeforeTheRightOne)
{
    // Four answers carry ids just below the current one, as late replies to earlier requests
    // would. They hold 9 and the right one holds 7, so the number shows which was taken.
    FakeAgent agent([](const Bytes &r, int) {
        FakeReply f;
        for (int i = 1; i <= 4; i++)
            f.datagrams.push_back(SnmpAnswer("public", RequestIdOf(r) - i, 0, 0, RequestNameOf(r), 2, {9}));
        f.datagrams.push_back(SnmpAnswer("public", RequestIdOf(r), 0, 0, RequestNameOf(r), 2, {7}));
        return f;
    });
    Use(agent);
    Open();
    Got g = Get();
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.number, 7);
}

TEST_F(BuiltinClient, ASilentDeviceCostsTheTimeOutAfterFiveSends)
{
    FakeAgent agent([](const Bytes &, int) { return FakeReply{}; });
    Use(agent);
    // A time-out of 500 gives five waits of 100 ms.
    Open(500);
    auto t0 = std::chrono::steady_clock::now();
    Got g = Get();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_FALSE(g.ok);
    EXPECT_EQ(g.error, (DWORD)SNMP_ERROR_NO_ANSWER);
    EXPECT_EQ(agent.Requests().size(), 5u);
    // Five waits of a fifth of the time-out each, not a busy loop of no
    // length.
    EXPECT_GE(ms, 450);
    EXPECT_LT(ms, 5000);
}

TEST_F(BuiltinClient, ALateAnswerIsTakenAfterTheNextSend)
{
    // The answer to the first send comes only once the second send has
    // arrived, so it is late however slowly the machine runs.
    FakeAgent agent([](const Bytes &r, int n) {
        // The agent counts requests from 1, so just the first one goes unanswered.
        if (n == 1)
            return FakeReply{};
        return FakeReply{{SnmpAnswer("public", RequestIdOf(r), 0, 0, RequestNameOf(r), 2, {5})}};
    });
    Use(agent);
    Open(500);
    Got g = Get();
    ASSERT_TRUE(g.ok) << g.error;
    EXPECT_EQ(g.number, 5);
    // At least two and not exactly two: a slow machine may send a third time before the answer is
    // read.
    EXPECT_GE(agent.Requests().size(), 2u);
}

TEST_F(BuiltinClient, AHostNameIsLookedUp)
{
    FakeAgent agent(Echo(0x02, {0x2A}));
    Use(agent);
    Open(500, "localhost");
    Got g = Get();
    ASSERT_TRUE(g.ok) << g.error;
    EXPECT_EQ(g.number, 42);
}

TEST(BuiltinClientRecords, IdentifierTextsAndFreeing)
{
    // The record starts with a made-up length and pointer. A failed parse must overwrite both
    // without reading or freeing what was there.
    AsnObjectIdentifier oid = {7, (UINT *)1};
    EXPECT_FALSE(SnmpBuiltinStrToOid((LPSTR) "3.1", &oid));
    EXPECT_EQ(oid.idLength, 0u);
    EXPECT_TRUE(oid.ids == nullptr);
    EXPECT_FALSE(SnmpBuiltinStrToOid((LPSTR) "1.3.x", &oid));
    ASSERT_TRUE(SnmpBuiltinStrToOid((LPSTR) ".1.3.6.1.2.1.1.2.0", &oid));
    EXPECT_EQ(oid.idLength, 9u);
    SnmpBuiltinOidFree(&oid);
    EXPECT_TRUE(oid.ids == nullptr);

    SnmpVarBind vb = {};
    ASSERT_TRUE(SnmpBuiltinStrToOid((LPSTR) "1.3.6", &vb.name));
    vb.value.asnType = ASN_OCTETSTRING;
    vb.value.asnValue.string.stream = (BYTE *)SnmpBuiltinMemAlloc(4);
    vb.value.asnValue.string.length = 4;
    // The flag marks the stream as allocated, so freeing the binding is to release it along with
    // the name. The buffer comes from the client's allocator for that reason.
    vb.value.asnValue.string.dynamic = TRUE;
    SnmpBuiltinVarBindFree(&vb);
    // A freed binding is left as a null value without pointers.
    EXPECT_EQ(vb.value.asnType, ASN_NULL);
    EXPECT_TRUE(vb.value.asnValue.string.stream == nullptr);
    EXPECT_TRUE(vb.name.ids == nullptr);
    // Closing a null connection counts as success.
    EXPECT_TRUE(SnmpBuiltinClose(nullptr));
}

}  // namespace
