// The BER coding of the built-in SNMP client: the request bytes, the
// integer and identifier rules, and answers read from datagrams whose
// every length, count and identifier is checked.
#include <gtest/gtest.h>

#include "snmpber.h"

#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// Gives the ids of a dotted text, or an empty vector when the parser refuses it, so a test can
// check for refusal with empty().
std::vector<UINT> Parse(const char *text)
{
    UINT ids[SNMPBER_MAX_TEXT_IDS];
    UINT n = 0;
    if (!SnmpParseOidText(text, ids, SNMPBER_MAX_TEXT_IDS, &n))
        return {};
    return std::vector<UINT>(ids, ids + n);
}

// Encodes one request with a single binding and returns just the octets written. The binding
// borrows the pointer of name for the length of the call. A refused encoding, reported as 0
// octets, comes back as an empty vector.
Bytes Request(const std::vector<UINT> &name, LONG id, const char *community)
{
    SNMPREQBIND b = {name.data(), (UINT)name.size()};
    BYTE out[4096];
    UINT n = SnmpEncodeRequest(out, sizeof out, 0xA0, id, community, &b, 1);
    return Bytes(out, out + n);
}

TEST(SnmpBer, TheAccessCheckRequestIsItsFortyOneBytes)
{
    // 0x27 is 39, the octets after the two of the outer header, which makes 41. Inside are version
    // 0, the community, and the 0xA0 part with id 257 (01 01), two zero integers and one binding.
    // The name starts with 0x2B because 1 and 3 share an octet: 1 * 40 + 3 = 43. The binding ends
    // with the null value 05 00.
    const Bytes expected = {0x30, 0x27, 0x02, 0x01, 0x00, 0x04, 0x06, 0x70, 0x75, 0x62, 0x6C, 0x69, 0x63, 0xA0,
                            0x1A, 0x02, 0x02, 0x01, 0x01, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x30, 0x0E, 0x30,
                            0x0C, 0x06, 0x08, 0x2B, 0x06, 0x01, 0x02, 0x01, 0x01, 0x02, 0x00, 0x05, 0x00};
    EXPECT_EQ(Request(Parse(".1.3.6.1.2.1.1.2.0"), 257, "public"), expected);
    // Without a community the octet string is left out.
    Bytes bare = Request(Parse(".1.3.6.1.2.1.1.2.0"), 257, nullptr);
    // The community takes 8 octets, a tag, a length and six letters, so 41 becomes 33 and the
    // outer length 0x1F, or 31. The 0xA0 part then follows the version directly, at index 5.
    ASSERT_EQ(bare.size(), 33u);
    EXPECT_EQ(bare[1], 0x1F);
    EXPECT_EQ(bare[5], 0xA0);
}

TEST(SnmpBer, IntegersAreMinimalTwosComplement)
{
    // The top bit of the first octet is the sign. 200 therefore needs a zero in front, as 0xC8
    // alone would read back as -56, while -128 fits in the single octet 0x80 and -129 needs two.
    const struct {
        LONG v;
        Bytes c;
    } cases[] = {{0, {0x00}},         {257, {0x01, 0x01}},       {200, {0x00, 0xC8}},
                 {-1, {0xFF}},        {-129, {0xFF, 0x7F}},      {32768, {0x00, 0x80, 0x00}},
                 {127, {0x7F}},       {-128, {0x80}},            {0x7FFFFFFF, {0x7F, 0xFF, 0xFF, 0xFF}},
                 {(LONG)0x80000000, {0x80, 0x00, 0x00, 0x00}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.v);
        // Four octets hold the longest encoding of a 32-bit value, so the contents cannot outgrow
        // this buffer.
        BYTE out[4];
        UINT n = BerIntegerContents(c.v, out);
        EXPECT_EQ(Bytes(out, out + n), c.c);
        LONG back = 0;
        // Decoding the same octets must give the value back, which checks the sign extension of
        // the short negative forms.
        ASSERT_TRUE(BerDecodeInteger(out, n, &back));
        EXPECT_EQ(back, c.v);
    }
    LONG v;
    // Five octets are refused by their count, although the value they spell is zero.
    EXPECT_FALSE(BerDecodeInteger((const BYTE *)"\0\0\0\0\0", 5, &v));
    // An integer without contents has no value and is refused rather than read as 0.
    EXPECT_FALSE(BerDecodeInteger((const BYTE *)"", 0, &v));
    // Unsigned application numbers: a leading zero octet makes room for
    // 2^31 and above; a negative encoding is refused.
    ULONG u;
    const BYTE big[] = {0x00, 0x80, 0x00, 0x00, 0x00};
    ASSERT_TRUE(BerDecodeUnsigned(big, 5, &u));
    EXPECT_EQ(u, 0x80000000u);
    const BYTE neg[] = {0xFF, 0xFE};
    EXPECT_FALSE(BerDecodeUnsigned(neg, 2, &u));
    // The leading zeros do not help here: six octets are too many even for the value 1.
    const BYTE six[] = {0, 0, 0, 0, 0, 1};
    EXPECT_FALSE(BerDecodeUnsigned(six, 6, &u));
}

TEST(SnmpBer, IdentifierTexts)
{
    EXPECT_EQ(Parse(".1.3.6.1.2.1.1.2.0").size(), 9u);
    EXPECT_EQ(Parse("1.3.6.1.2.1.1.2.0"), Parse(".1.3.6.1.2.1.1.2.0"));
    // Nothing between two dots counts as the id 0, whereas a text with no ids at all is refused
    // below.
    EXPECT_EQ(Parse("1.3..5"), (std::vector<UINT>{1, 3, 0, 5}));
    // 4294967295 is 2^32 - 1, the largest id a UINT holds; the list below has the next number,
    // which must not wrap to 0.
    EXPECT_EQ(Parse("1.3.4294967295"), (std::vector<UINT>{1, 3, 4294967295u}));
    // 1.40 is refused because 1 * 40 + 40 = 80 is also the octet of 2.0. The last text has the
    // small value 1 but spells it with eleven digits, one more than the largest id needs.
    for (const char *bad : {"3.1", "1.40", "1.3.6a", "1", "", ".", "1.3.4294967296", "1.3.-1", "1.3.00000000001"}) {
        SCOPED_TRACE(bad);
        EXPECT_TRUE(Parse(bad).empty());
    }
    std::string many = "1.3";
    // The two ids of "1.3" and 126 more make 128, which still parse; the 129th is refused and not
    // cut off.
    for (int i = 0; i < 126; i++)
        many += ".1";
    EXPECT_EQ(Parse(many.c_str()).size(), 128u);
    EXPECT_TRUE(Parse((many + ".1").c_str()).empty());
}

TEST(SnmpBer, IdentifierCodingAndItsLimits)
{
    BYTE out[SNMPBER_MAX_OID_OCTETS];
    UINT n;
    UINT ids[] = {1, 3, 6, 1, 4, 1, 52107, 1};
    ASSERT_TRUE(BerOidContents(ids, 8, out, &n));
    // 52107 splits into the 7-bit groups 3, 23 and 11, since 3 * 16384 + 23 * 128 + 11 = 52107.
    // The groups before the last carry the top bit, which gives 83 97 0B.
    EXPECT_EQ(Bytes(out, out + n), (Bytes{0x2B, 0x06, 0x01, 0x04, 0x01, 0x83, 0x97, 0x0B, 0x01}));
    UINT back[SNMPBER_MAX_OID_IDS], nb;
    ASSERT_TRUE(BerDecodeOid(out, n, back, SNMPBER_MAX_OID_IDS, &nb));
    EXPECT_EQ(std::vector<UINT>(back, back + nb), std::vector<UINT>(ids, ids + 8));
    // 0x2B alone is 1.3; first octets of 40 and above give 1.x and 2.x.
    const BYTE one[] = {0x2B}, two[] = {0x58};
    ASSERT_TRUE(BerDecodeOid(one, 1, back, SNMPBER_MAX_OID_IDS, &nb));
    EXPECT_EQ(std::vector<UINT>(back, back + nb), (std::vector<UINT>{1, 3}));
    // 0x58 is 88. The first id stops at 2, which takes 80 away and leaves 8 for the second.
    ASSERT_TRUE(BerDecodeOid(two, 1, back, SNMPBER_MAX_OID_IDS, &nb));
    EXPECT_EQ(std::vector<UINT>(back, back + nb), (std::vector<UINT>{2, 8}));
    // Refused: more than 128 octets to encode, fewer than two ids, first
    // arc 3; 33 sub-identifiers, a value past 32 bits, an unfinished one.
    std::vector<UINT> longName = {1, 3};
    // The first two ids share an octet, so 130 ids take 129 octets, one too many. Dropping one id
    // lands exactly on the limit of 128.
    for (int i = 0; i < 128; i++)
        longName.push_back(1);
    EXPECT_FALSE(BerOidContents(longName.data(), (UINT)longName.size(), out, &n));
    longName.pop_back();
    EXPECT_TRUE(BerOidContents(longName.data(), (UINT)longName.size(), out, &n));
    EXPECT_EQ(n, 128u);
    UINT bad[] = {3, 1};
    // The first call fails on the leading 3, the second on having a single id.
    EXPECT_FALSE(BerOidContents(bad, 2, out, &n));
    EXPECT_FALSE(BerOidContents(bad, 1, out, &n));
    Bytes arcs(32, 0x01);  // 1 octet for two ids, then 31 more: 33 ids
    EXPECT_FALSE(BerDecodeOid(arcs.data(), (UINT)arcs.size(), back, SNMPBER_MAX_OID_IDS, &nb));
    arcs.pop_back();
    EXPECT_TRUE(BerDecodeOid(arcs.data(), (UINT)arcs.size(), back, SNMPBER_MAX_OID_IDS, &nb));
    EXPECT_EQ(nb, 32u);
    // The first group is 0x10 and four more groups follow it, so the value is 16 * 2^28 = 2^32,
    // one past what a UINT holds.
    const BYTE huge[] = {0x2B, 0x90, 0x80, 0x80, 0x80, 0x00};  // 2^32
    EXPECT_FALSE(BerDecodeOid(huge, sizeof huge, back, SNMPBER_MAX_OID_IDS, &nb));
    // Here the first group is 0x0F and the 28 bits below it are ones, which is the largest value
    // that fits.
    const BYTE max32[] = {0x2B, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F};
    ASSERT_TRUE(BerDecodeOid(max32, sizeof max32, back, SNMPBER_MAX_OID_IDS, &nb));
    EXPECT_EQ(back[2], 0xFFFFFFFFu);
    // The top bit of 0x86 promises another octet, but the contents end there.
    const BYTE open[] = {0x2B, 0x86};
    EXPECT_FALSE(BerDecodeOid(open, sizeof open, back, SNMPBER_MAX_OID_IDS, &nb));
    // 129 octets of one id each would also be 130 ids, so this input is past the id limit as well.
    Bytes tooLong(129, 0x01);
    EXPECT_FALSE(BerDecodeOid(tooLong.data(), 129, back, SNMPBER_MAX_OID_IDS, &nb));
}

TEST(SnmpBer, ALongRequestCarriesATwoOctetLength)
{
    // 122 ids make 121 octets of name, enough to push the whole request past the 127 that a single
    // length octet can state.
    std::vector<UINT> name = {1, 3};
    for (int i = 0; i < 120; i++)
        name.push_back(1);
    Bytes r = Request(name, 257, "public");
    ASSERT_GE(r.size(), 128u);
    EXPECT_EQ(r[0], 0x30);
    // The contents are shorter than 256 octets, yet the encoder is held to the form with two
    // length octets, 0x82, and not to 0x81.
    EXPECT_EQ(r[1], 0x82);
    // Four octets, the tag, 0x82 and the two of the length, stand before the contents and are not
    // counted in it.
    EXPECT_EQ((size_t)((r[2] << 8) | r[3]), r.size() - 4);
    BYTE len[5];
    // The result counts the octets written, the leading one included: one up to 127, three at
    // 65535, four at 65536 and five at 2^24.
    EXPECT_EQ(BerPutLength(len, 5, 127), 1u);
    EXPECT_EQ(BerPutLength(len, 5, 65535), 3u);
    EXPECT_EQ(BerPutLength(len, 5, 65536), 4u);
    EXPECT_EQ(BerPutLength(len, 5, 0x1000000), 5u);
    // The buffer still holds the last call's output; 0x84 announces four length octets.
    EXPECT_EQ(len[0], 0x84);
    // A request that does not fit its buffer is not written.
    SNMPREQBIND b = {name.data(), (UINT)name.size()};
    BYTE small[64];
    // The name alone takes 121 octets, so 64 cannot hold the request and the encoder reports 0.
    EXPECT_EQ(SnmpEncodeRequest(small, sizeof small, 0xA0, 1, "public", &b, 1), 0u);
}

// A GetResponse built by hand: 30 L { 02 01 00, 04 06 "public", A2 L { id,
// status, index, 30 L { 30 L { 06 .. , value } } } }.
Bytes Answer(Bytes id, Bytes value)
{
    Bytes oid = {0x06, 0x03, 0x2B, 0x06, 0x01};
    // Lengths here are written as one octet, so each part given to this helper has to keep its
    // enclosing element below 128 octets.
    Bytes vb = {0x30, (BYTE)(oid.size() + value.size())};
    vb.insert(vb.end(), oid.begin(), oid.end());
    vb.insert(vb.end(), value.begin(), value.end());
    Bytes list = {0x30, (BYTE)vb.size()};
    list.insert(list.end(), vb.begin(), vb.end());
    Bytes pdu = {0x02, (BYTE)id.size()};
    pdu.insert(pdu.end(), id.begin(), id.end());
    Bytes rest = {0x02, 0x01, 0x00, 0x02, 0x01, 0x00};
    pdu.insert(pdu.end(), rest.begin(), rest.end());
    pdu.insert(pdu.end(), list.begin(), list.end());
    Bytes body = {0x02, 0x01, 0x00, 0x04, 0x06, 'p', 'u', 'b', 'l', 'i', 'c', 0xA2, (BYTE)pdu.size()};
    body.insert(body.end(), pdu.begin(), pdu.end());
    Bytes msg = {0x30, (BYTE)body.size()};
    msg.insert(msg.end(), body.begin(), body.end());
    return msg;
}

TEST(SnmpBer, AnswersAreReadInsideTheirDatagram)
{
    SNMPANSWER a;
    // The id 00 80 00 is 32768; the zero in front keeps it positive.
    Bytes good = Answer({0x00, 0x80, 0x00}, {0x02, 0x01, 0x05});
    ASSERT_TRUE(SnmpDecodeAnswer(good.data(), (UINT)good.size(), &a));
    EXPECT_EQ(a.nRequestId, 32768);
    EXPECT_EQ(a.bValueTag, 0x02);
    EXPECT_EQ(a.cbValue, 1u);
    EXPECT_EQ(a.cbCommunity, 6u);
    // The same with a long-form outer length.
    Bytes longForm = good;
    longForm.erase(longForm.begin() + 1);
    // The single length octet is replaced by 82 00 nn. The padded length states the same number
    // and must be accepted, though it is not the shortest form.
    longForm.insert(longForm.begin() + 1, {0x82, 0x00, (BYTE)(good.size() - 2)});
    EXPECT_TRUE(SnmpDecodeAnswer(longForm.data(), (UINT)longForm.size(), &a));

    // Every shortened datagram is refused without reading past its end.
    for (size_t cut = 0; cut < good.size(); cut++) {
        SCOPED_TRACE(cut);
        Bytes part(good.begin(), good.begin() + cut);
        EXPECT_FALSE(SnmpDecodeAnswer(part.data(), (UINT)part.size(), &a));
    }
    struct Damage {
        const char *what;
        size_t at;
        std::vector<BYTE> bytes;
    };
    // Offsets count from the start of the message: 1 is the outer length, 6 the community length,
    // 13 the tag of the response. The value is the last three octets, tag, length and 05, so its
    // length sits at size - 2.
    const Damage damages[] = {
        {"outer length past the datagram", 1, {0x7F}},
        {"indefinite length", 1, {0x80}},
        {"five length octets", 1, {0x85}},
        {"community longer than the message", 6, {0x40}},
        {"not a GetResponse", 13, {0xA0}},
        {"value length past its binding", good.size() - 2, {0x09}},
    };
    for (const Damage &d : damages) {
        SCOPED_TRACE(d.what);
        Bytes b = good;
        // The octet is overwritten in place, so the datagram keeps its size and the one changed
        // octet is what gets it refused.
        std::copy(d.bytes.begin(), d.bytes.end(), b.begin() + d.at);
        EXPECT_FALSE(SnmpDecodeAnswer(b.data(), (UINT)b.size(), &a));
    }
    // A request id of five octets is no INTEGER of ours.
    Bytes wide = Answer({0x00, 0x00, 0x00, 0x01, 0x01}, {0x05, 0x00});
    EXPECT_FALSE(SnmpDecodeAnswer(wide.data(), (UINT)wide.size(), &a));
    // The fields read before the failure stay marked even though the call returns FALSE, so the
    // flags show how far the decoder came.
    EXPECT_TRUE(a.bHasCommunity);
    EXPECT_FALSE(a.bHasRequestId);
}

}  // namespace
