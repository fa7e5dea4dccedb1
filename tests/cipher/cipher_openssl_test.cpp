// The primitives and the stored-text framing against OpenSSL run as a
// separate program on the same inputs: the bytes must be the same.
#include "pdbase.h"
#include "cipher/cipherprim.h"
#include "cipher/uicipher.h"
#include "cipher_test_util.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

const size_t kLengths[] = {0, 1, 15, 16, 17, 31, 32, 63, 64, 72, 80};

// Runs openssl on files in a private temporary folder.
class OpenSsl : public ::testing::Test {
protected:
    void SetUp() override
    {
        // the comparison is the test: without openssl it fails (the setup
        // script installs it)
        ASSERT_EQ(access("/usr/bin/openssl", X_OK), 0) << "openssl is not installed";
        char tmpl[] = "/tmp/cipher_ossl_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override
    {
        if (!dir_.empty()) {
            unlink((dir_ + "/in").c_str());
            unlink((dir_ + "/out").c_str());
            rmdir(dir_.c_str());
        }
    }

    // openssl <args> -in <input> -out <output> (the input as the last
    // argument for dgst); the output bytes.
    std::vector<BYTE> Run(const std::string &args, const std::vector<BYTE> &input, bool inputLast = false)
    {
        std::string in = dir_ + "/in", out = dir_ + "/out";
        {
            std::ofstream f(in, std::ios::binary | std::ios::trunc);
            f.write((const char *)input.data(), (std::streamsize)input.size());
        }
        unlink(out.c_str());
        std::string cmd = "/usr/bin/openssl " + args +
                          (inputLast ? " -out " + out + " " + in : " -in " + in + " -out " + out) + " 2>&1";
        FILE *p = popen(cmd.c_str(), "r");
        EXPECT_NE(p, nullptr);
        std::string msg;
        char buf[256];
        while (p && fgets(buf, sizeof(buf), p))
            msg += buf;
        int rc = p ? pclose(p) : -1;
        EXPECT_EQ(rc, 0) << cmd << "\n" << msg;
        std::ifstream f(out, std::ios::binary);
        return std::vector<BYTE>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }

    // The SHA-256 digest as openssl prints it.
    std::string Digest(const std::vector<BYTE> &input)
    {
        auto out = Run("dgst -sha256 -r", input, true);
        std::string s(out.begin(), out.end());
        return s.substr(0, 64);
    }

    std::string dir_;
};

std::vector<BYTE> RandomBytes(std::mt19937 &rng, size_t n)
{
    std::vector<BYTE> v(n);
    for (auto &b : v)
        b = (BYTE)rng();
    return v;
}

TEST_F(OpenSsl, Sha256OnTheLengthTable)
{
    std::mt19937 rng(11);
    for (size_t n : kLengths) {
        SCOPED_TRACE(n);
        auto data = RandomBytes(rng, n);
        BYTE d[32];
        Sha256Digest(data.data(), data.size(), d);
        EXPECT_EQ(ToHex(d, 32), Digest(data));
    }
}

TEST_F(OpenSsl, AesCbcOnWholeBlocks)
{
    std::mt19937 rng(12);
    for (size_t n : kLengths) {
        if (n % 16)
            continue;   // CBC without padding takes whole blocks
        SCOPED_TRACE(n);
        auto key = RandomBytes(rng, 32), iv = RandomBytes(rng, 16), data = RandomBytes(rng, n);
        auto expect = Run("enc -aes-256-cbc -nopad -K " + ToHex(key) + " -iv " + ToHex(iv), data);

        AES256KEY k;
        Aes256ExpandKey(&k, key.data());
        auto mine = data;
        BYTE chain[16];
        memcpy(chain, iv.data(), 16);
        AesCbcEncrypt(&k, chain, mine.data(), mine.size());
        EXPECT_EQ(ToHex(mine), ToHex(expect));

        auto back = Run("enc -d -aes-256-cbc -nopad -K " + ToHex(key) + " -iv " + ToHex(iv), mine);
        EXPECT_EQ(ToHex(back), ToHex(data));
    }
}

TEST_F(OpenSsl, DesEcbOnWholeBlocks)
{
    std::mt19937 rng(13);
    for (size_t n : kLengths) {
        if (n % 8)
            continue;
        SCOPED_TRACE(n);
        auto key = RandomBytes(rng, 8), data = RandomBytes(rng, n);
        auto expect = Run("enc -des-ecb -nopad -provider legacy -provider default -K " + ToHex(key), data);
        DESKEY k;
        DesSetKey(&k, key.data(), FALSE);
        auto mine = data;
        for (size_t i = 0; i < n; i += 8)
            DesCryptBlock(&k, mine.data() + i, mine.data() + i);
        EXPECT_EQ(ToHex(mine), ToHex(expect));
    }
}

// The stored AES form: key = SHA-256 of key-text characters 1-10, IV = the
// first half of SHA-256 of characters 11-20, the text padded with P - n
// bytes of value P - n - 1, CBC.  Everything on the OpenSSL side is derived
// by OpenSSL from the key text alone.
TEST_F(OpenSsl, StoredAesFormOnTheLengthTable)
{
    std::mt19937 rng(14);
    const std::string keyText = "Q7m2X9v4K1p8Z3w6R0t5";
    std::vector<BYTE> first(keyText.begin(), keyText.begin() + 10), second(keyText.begin() + 10, keyText.end());
    std::string key = Digest(first), iv = Digest(second).substr(0, 32);

    for (size_t n : kLengths) {
        SCOPED_TRACE(n);
        auto text = RandomBytes(rng, n);
        size_t p = (n / 16 + 1) * 16;
        std::vector<BYTE> padded = text;
        padded.resize(p, (BYTE)(p - n - 1));
        auto expect = Run("enc -aes-256-cbc -nopad -K " + key + " -iv " + iv, padded);

        std::vector<BYTE> buf = text;
        buf.resize(p);
        DWORD out = 0;
        ASSERT_TRUE(AesEncryptByKeyText(buf.data(), (DWORD)n, (DWORD)buf.size(), keyText.c_str(), &out));
        EXPECT_EQ(out, p);
        EXPECT_EQ(ToHex(buf), ToHex(expect));

        DWORD len = 0;
        ASSERT_TRUE(AesDecryptByKeyText(buf.data(), out, keyText.c_str(), TRUE, &len));
        EXPECT_EQ(len, n);
        EXPECT_EQ(ToHex(buf.data(), n), ToHex(text));
    }
}

// The sealed form kept when no cipher is named: the check is the first four
// bytes of HMAC-SHA-256 of the text, under SHA-256 of 'M' and the key text;
// the text is enciphered with AES-256-CTR under SHA-256 of 'E' and the key
// text, the counter starting at the check followed by zeros.
TEST_F(OpenSsl, SealedFormOnTheLengthTable)
{
    std::mt19937 rng(15);
    const std::string keyText = "Q7m2X9v4K1p8Z3w6R0t5";
    std::vector<BYTE> e(1, 'E'), m(1, 'M');
    e.insert(e.end(), keyText.begin(), keyText.end());
    m.insert(m.end(), keyText.begin(), keyText.end());
    std::string encKey = Digest(e), macKey = Digest(m);

    for (size_t n : kLengths) {
        if (n == 0)
            continue;   // the empty text is stored as nothing
        SCOPED_TRACE(n);
        std::vector<BYTE> text(n);
        for (auto &b : text)
            b = (BYTE)(1 + rng() % 255);   // a stored text holds no zero byte
        auto mac = Run("dgst -sha256 -mac HMAC -macopt hexkey:" + macKey + " -binary", text, true);
        ASSERT_EQ(mac.size(), 32u);
        std::string check = ToHex(mac.data(), 4);
        auto body = Run("enc -aes-256-ctr -K " + encKey + " -iv " + check + std::string(24, '0'), text);

        std::vector<BYTE> buf = text;
        buf.resize(n + 4, 0);
        DWORD out = SealUIString(buf.data(), (DWORD)buf.size(), keyText.c_str(), 0, 0);
        ASSERT_EQ(out, n + 4);
        EXPECT_EQ(ToHex(buf.data(), 4), check);
        EXPECT_EQ(ToHex(buf.data() + 4, n), ToHex(body));

        DWORD len = 0;
        ASSERT_TRUE(UnsealUIString(buf.data(), out, (DWORD)buf.size(), keyText.c_str(), 0, 0, &len));
        EXPECT_EQ(ToHex(buf.data(), len), ToHex(text));
    }
}

// The stored DES form: 64 characters filled with '+', then a block of eight
// 8s, DES-ECB with the key of the table row in the driver's byte order.
TEST_F(OpenSsl, StoredDesFormMatchesEcbOfTheFilledText)
{
    CipherKeysFromSourceTree keys;
    ASSERT_TRUE(keys.ok);
    BYTE key[8];
    ASSERT_TRUE(GetDesKeyById(2, 1, key));
    const std::string texts[] = {"", "a", "pass+word", std::string(63, 'k'), std::string(64, 'k')};
    for (const std::string &s : texts) {
        SCOPED_TRACE(s);
        const char *t = s.c_str();
        std::vector<BYTE> plain(72, 0);
        memset(plain.data(), '+', 64);
        memcpy(plain.data(), t, strlen(t));
        memset(plain.data() + 64, 8, 8);
        auto expect = Run("enc -des-ecb -nopad -provider legacy -provider default -K " + ToHex(key, 8), plain);

        BYTE buf[73] = {};
        memcpy(buf, t, strlen(t));
        ASSERT_EQ(DesEncryptUIStringKey(buf, sizeof(buf), 2, 1), 72u);
        EXPECT_EQ(ToHex(buf, 72), ToHex(expect));
    }
}

} // namespace
