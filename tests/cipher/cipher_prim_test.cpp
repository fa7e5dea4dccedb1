// Known answers of the three primitives: FIPS 180-2 (SHA-256), FIPS-197
// appendix C.3 (AES-256), SP 800-38A F.2.5/F.2.6 (CBC-AES256) and DES.
#include "pdbase.h"
#include "cipher/cipherprim.h"
#include "cipher_test_util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Sha256, Fips180Vectors)
{
    struct Row {
        std::string msg;
        const char *digest;
    } rows[] = {
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.msg);
        BYTE d[32];
        Sha256Digest(r.msg.data(), r.msg.size(), d);
        EXPECT_EQ(ToHex(d, 32), r.digest);
    }
}

TEST(Sha256, MillionAInPiecesOfEveryAlignment)
{
    // FIPS 180-2 appendix B.3, fed in uneven pieces so that every path of
    // the block buffer is taken.
    const std::string chunk(1024, 'a');
    SHA256CTX ctx;
    Sha256Init(&ctx);
    size_t left = 1000000, piece = 1;
    while (left) {
        size_t n = piece < left ? piece : left;
        Sha256Update(&ctx, chunk.data(), n);
        left -= n;
        piece = piece % 997 + 7;
    }
    BYTE d[32];
    Sha256Final(&ctx, d);
    EXPECT_EQ(ToHex(d, 32), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(Sha256, PaddingBoundaries)
{
    // Lengths where the length field just fits (55) or spills into a second
    // block (56, 64); digests from `openssl dgst -sha256`.
    struct Row {
        size_t n;
        const char *digest;
    } rows[] = {
        {55, "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {56, "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {64, "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.n);
        std::string m(r.n, 'a');
        BYTE d[32];
        Sha256Digest(m.data(), m.size(), d);
        EXPECT_EQ(ToHex(d, 32), r.digest);
    }
}

TEST(HmacSha256, PublishedVectors)
{
    // RFC 4231 cases 1, 2 and 6 (a key longer than the block is hashed
    // first), and the empty key and message.
    struct Row {
        std::vector<BYTE> key;
        std::string data;
        const char *mac;
    } rows[] = {
        {std::vector<BYTE>(20, 0x0b), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {{'J', 'e', 'f', 'e'}, "what do ya want for nothing?",
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {std::vector<BYTE>(131, 0xaa), "Test Using Larger Than Block-Size Key - Hash Key First",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {{}, "", "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.data);
        BYTE mac[32];
        HmacSha256(r.key.data(), r.key.size(), r.data.data(), r.data.size(), mac);
        EXPECT_EQ(ToHex(mac, 32), r.mac);
    }
}

TEST(Aes256, Fips197AppendixC3)
{
    auto key = Hex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    auto pt = Hex("00112233445566778899aabbccddeeff");
    AES256KEY k;
    Aes256ExpandKey(&k, key.data());
    BYTE ct[16], back[16];
    Aes256EncryptBlock(&k, pt.data(), ct);
    EXPECT_EQ(ToHex(ct, 16), "8ea2b7ca516745bfeafc49904b496089");
    Aes256DecryptBlock(&k, ct, back);
    EXPECT_EQ(ToHex(back, 16), "00112233445566778899aabbccddeeff");
}

TEST(Aes256, Sp80038aCbcBothWays)
{
    auto key = Hex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    auto iv = Hex("000102030405060708090a0b0c0d0e0f");
    const std::string pt = "6bc1bee22e409f96e93d7e117393172a"
                           "ae2d8a571e03ac9c9eb76fac45af8e51"
                           "30c81c46a35ce411e5fbc1191a0a52ef"
                           "f69f2445df4f9b17ad2b417be66c3710";
    const std::string ct = "f58c4c04d6e5f1ba779eabfb5f7bfbd6"
                           "9cfc4e967edb808d679f777bc6702c7d"
                           "39f23369a9d9bacfa530e26304231461"
                           "b2eb05e2c39be9fcda6c19078c6a9d1b";
    AES256KEY k;
    Aes256ExpandKey(&k, key.data());
    // first and last words of the expansion of this key (FIPS-197 appendix A.3)
    EXPECT_EQ(k.ek[8], 0x9ba35411u);
    EXPECT_EQ(k.ek[59], 0x706c631eu);

    auto data = Hex(pt);
    BYTE chain[16];
    memcpy(chain, iv.data(), 16);
    AesCbcEncrypt(&k, chain, data.data(), data.size());
    EXPECT_EQ(ToHex(data.data(), data.size()), ct);

    // deciphering in two pieces continues the chain
    memcpy(chain, iv.data(), 16);
    AesCbcDecrypt(&k, chain, data.data(), 16);
    AesCbcDecrypt(&k, chain, data.data() + 16, 48);
    EXPECT_EQ(ToHex(data.data(), data.size()), pt);
}

TEST(Des, KnownAnswers)
{
    struct Row {
        const char *key, *pt, *ct;
    } rows[] = {
        // the worked example usually used to teach DES
        {"133457799bbcdff1", "0123456789abcdef", "85e813540f0ab405"},
        // SP 800-17 variable-plaintext and variable-key tests
        {"0101010101010101", "8000000000000000", "95f8a5e5dd31d900"},
        {"0101010101010101", "0000000000000001", "166b40b44aba4bd6"},
        {"8001010101010101", "0000000000000000", "95a8d72813daa94d"},
        {"0101010101010100", "0000000000000000", "8ca64de9c1b123a7"},  // parity bits are ignored: the all-zero key
        // SP 800-17 permutation and substitution tests
        {"1046913489980131", "0000000000000000", "88d55e54f54c97b4"},
        {"7ca110454a1a6e57", "01a1d6d039776742", "690f5b0d9a26939b"},
        {"0131d9619dc1376e", "5cd54ca83def57da", "7a389d10354bd271"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.key);
        auto key = Hex(r.key), pt = Hex(r.pt);
        DESKEY enc, dec;
        DesSetKey(&enc, key.data(), FALSE);
        DesSetKey(&dec, key.data(), TRUE);
        BYTE ct[8], back[8];
        DesCryptBlock(&enc, pt.data(), ct);
        EXPECT_EQ(ToHex(ct, 8), r.ct);
        DesCryptBlock(&dec, ct, back);
        EXPECT_EQ(ToHex(back, 8), r.pt);
    }
}

} // namespace
