// Stored texts: the DES and AES framing, what reading refuses, the wrappers
// for every cipher setting and buffer size, and the settings section.
#include "pdbase.h"
#include "cipher/cipherprim.h"
#include "cipher/uicipher.h"
#include "zpd/zpdfile.h"
#include "cipher_test_util.h"

#include <gtest/gtest.h>

#include <string.h>
#include <string>
#include <vector>

namespace {

// googletest builds a new fixture object for each test, so keys_ is constructed again every time,
// also after the test that ends by removing the key material. A failed ASSERT in SetUp keeps the
// test body from running, so no test reports cipher errors that are really missing keys.
class Framing : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(keys_.ok); }
    CipherKeysFromSourceTree keys_;
};

// ---- DES ------------------------------------------------------------------

TEST_F(Framing, DesTextsAlwaysTake72BytesAndReadBackTheirFirst64)
{
    // The lengths sit on both sides of the 8-byte block and of the 64-character limit. At 70 the
    // text still enciphers, but only its first 64 characters come back.
    for (size_t n : {0, 1, 7, 8, 63, 64, 70}) {
        SCOPED_TRACE(n);
        std::string text;
        for (size_t i = 0; i < n; i++)
            text += (char)('a' + i % 26);
        BYTE buf[81] = {};
        memcpy(buf, text.data(), n);
        ASSERT_EQ(DesEncryptUIStringKey(buf, sizeof(buf), 3, 4), 72u);
        // Only the first block, or the shorter text, is compared with the clear text. With n of 0
        // there is nothing to compare.
        if (n) {
            EXPECT_NE(memcmp(buf, text.data(), n < 8 ? n : 8), 0);
        }
        DWORD len = DesDecryptUIStringKey(buf, 72, sizeof(buf), 3, 4);
        EXPECT_EQ(std::string((char *)buf, len), text.substr(0, 64));
        // Starting at len, this covers the fill up to byte 63, the pad block at 64 to 71 and the
        // unused bytes 72 to 80, which were zero from the start and must still be.
        for (size_t i = len; i < sizeof(buf); i++)
            ASSERT_EQ(buf[i], 0) << i;   // the fill and pad are cleared
    }
}

// Short texts are filled up with '+', and reading strips that character from the end only. A '+'
// at the start or in the middle therefore survives, while "ends+" loses its last character and "+"
// becomes the empty text.
TEST_F(Framing, DesKeepsAPlusInsideThePassword)
{
    struct Row {
        const char *text, *back;
    } rows[] = {
        {"a+b", "a+b"},
        {"+start", "+start"},
        {"p+ss+w+rd", "p+ss+w+rd"},
        {"ends+", "ends"},   // a trailing '+' is indistinguishable from the fill
        {"+", ""},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.text);
        BYTE buf[73] = {};
        strcpy((char *)buf, r.text);
        ASSERT_EQ(DesEncryptUIStringKey(buf, sizeof(buf), 1, 0), 72u);
        DWORD len = DesDecryptUIStringKey(buf, 72, sizeof(buf), 1, 0);
        EXPECT_EQ(std::string((char *)buf, len), r.back);
    }
}

// At this level a refusal returns 0 and leaves the buffer alone, in both directions.
// DecipherUIStringWith differs: it empties the buffer when it refuses.
TEST_F(Framing, DesRefusesShortBuffersAndTamperedLengths)
{
    // One byte short of the 72 that every DES text takes, so even a two-character password is
    // refused.
    BYTE small[71] = "pw";
    EXPECT_EQ(DesEncryptUIStringKey(small, sizeof(small), 1, 0), 0u);
    EXPECT_STREQ((char *)small, "pw");

    BYTE buf[73] = "pw";
    ASSERT_EQ(DesEncryptUIStringKey(buf, sizeof(buf), 1, 0), 72u);
    std::vector<BYTE> stored(buf, buf + sizeof(buf));
    // 9 is one block and a byte. 80 is a whole number of blocks, so only the comparison with the
    // buffer size can refuse it, and the same goes for 72 in a buffer of 64.
    struct Row {
        DWORD cbEnc, cbBuf;
        const char *why;
    } rows[] = {
        {0, 73, "empty"},
        {71, 73, "not whole blocks"},
        {9, 73, "not whole blocks"},
        {80, 73, "longer than the buffer"},
        {72, 64, "buffer smaller than the text"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.why);
        EXPECT_EQ(DesDecryptUIStringKey(buf, r.cbEnc, r.cbBuf, 1, 0), 0u);
        // All 73 bytes are compared, and the rows share buf, so an unchanged buffer is also what
        // gives the next row a valid ciphertext to start from.
        EXPECT_EQ(std::vector<BYTE>(buf, buf + sizeof(buf)), stored);
    }
}

TEST_F(Framing, DesReadingKeepsToTheSixtyFourCharacters)
{
    // 72 enciphered bytes that do not hold the fill and pad (another key):
    // the text read back is at most 64 characters and always terminated
    BYTE buf[72];
    // 'q' is neither the fill character nor a zero, so nothing in the deciphered bytes marks an
    // end to the text and only the 64-character limit can stop it.
    memset(buf, 'q', sizeof(buf));
    DWORD out = 0;
    // FALSE leaves out the pad block, so the 72 bytes are enciphered as they are and still fit the
    // 72-byte buffer.
    ASSERT_TRUE(DesEncryptByKeyId(buf, 72, 72, FALSE, &out, 9, 0));
    DWORD len = DesDecryptUIStringKey(buf, 72, sizeof(buf), 9, 0);
    EXPECT_EQ(len, 64u);
    // The terminator goes at index 64, inside the ciphertext's own 72 bytes, so the buffer needs
    // no spare byte behind them.
    EXPECT_EQ(buf[64], 0);
}

TEST_F(Framing, DesPadByteNeverReachesBeforeTheData)
{
    // A last deciphered byte of 8 on a single block clears byte 0; nothing
    // before the buffer is touched whatever the byte says.
    BYTE block[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    DWORD out = 0;
    ASSERT_TRUE(DesEncryptByKeyId(block, 8, 8, FALSE, &out, 2, 0));
    // With TRUE, the last deciphered byte says how far back from the end a zero is written: the
    // byte is 8, and 8 - 8 gives index 0. Byte 1 keeps its 2, so a single byte is cleared and not
    // the whole pad.
    ASSERT_TRUE(DesDecryptByKeyId(block, 8, TRUE, 2, 0));
    EXPECT_EQ(block[0], 0);
    EXPECT_EQ(block[1], 2);

    BYTE tail[3] = {9, 9, 9};   // no whole block: stays as it is
    // Fewer than eight bytes count as success with nothing to do, so the caller gets TRUE and
    // unchanged data.
    ASSERT_TRUE(DesDecryptByKeyId(tail, 3, TRUE, 2, 0));
    EXPECT_EQ(tail[0], 9);
}

TEST_F(Framing, DesPadBlockNeedsRoom)
{
    BYTE buf[16] = "abcdefgh";
    DWORD out = 0;
    // Eight bytes already fill a block, so the pad takes a whole further block and 8 + 8 = 16
    // bytes are needed. A capacity of 15 must be refused before any byte is enciphered.
    EXPECT_FALSE(DesEncryptByKeyId(buf, 8, 15, TRUE, &out, 1, 0));
    EXPECT_STREQ((char *)buf, "abcdefgh");
    ASSERT_TRUE(DesEncryptByKeyId(buf, 8, 16, TRUE, &out, 1, 0));
    EXPECT_EQ(out, 16u);
    ASSERT_TRUE(DesDecryptByKeyId(buf, 16, TRUE, 1, 0));
    EXPECT_STREQ((char *)buf, "abcdefgh");   // the pad block's first byte became 0
}

// ---- AES ------------------------------------------------------------------

const char kKeyText[] = "K3y7ext0fAPr1nter55";   // 19 characters: the 20th counts as 0

// The stored length is (n / 16 + 1) * 16: 15 characters give 16, but 16 characters give 32,
// because at least one pad byte is always added. The empty text also takes a full block here,
// unlike in the sealed form.
TEST_F(Framing, AesLengthsRoundUpWithAtLeastOnePadByte)
{
    struct Row {
        size_t n;
        DWORD enc;
    } rows[] = {{0, 16}, {1, 16}, {15, 16}, {16, 32}, {17, 32}, {31, 32}, {32, 48}, {79, 80}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.n);
        // The vector has one byte more than the ciphertext, but r.enc is passed as the capacity,
        // so each row also proves that an exact fit is accepted.
        std::vector<BYTE> buf(r.enc + 1, 0);
        for (size_t i = 0; i < r.n; i++)
            buf[i] = (BYTE)('A' + i % 26);
        std::string text((char *)buf.data(), r.n);
        ASSERT_EQ(AesEncryptUIString(buf.data(), r.enc, kKeyText, 0, 0), r.enc);
        DWORD len = AesDecryptUIString(buf.data(), r.enc, r.enc, kKeyText, 0, 0);
        EXPECT_EQ(len, r.n);
        EXPECT_EQ(std::string((char *)buf.data(), len), text);
    }
}

TEST_F(Framing, AesCapacityBoundaries)
{
    // last length that fits, first that does not
    struct Row {
        DWORD cbBuf;
        size_t n;
        // 0 stands for a refusal. In a buffer of 17, 16 characters would need 32 bytes; in one of
        // 73, 63 characters take 64 bytes but 64 characters would need 80.
        DWORD enc;
    } rows[] = {{16, 15, 16}, {17, 16, 0}, {32, 31, 32}, {33, 32, 0}, {73, 63, 64}, {73, 64, 0}, {81, 72, 80}};
    for (const Row &r : rows) {
        SCOPED_TRACE(testing::Message() << r.cbBuf << "/" << r.n);
        std::vector<BYTE> buf(r.cbBuf, 0);
        memset(buf.data(), 'x', r.n);
        auto before = buf;
        EXPECT_EQ(AesEncryptUIString(buf.data(), r.cbBuf, kKeyText, 0, 0), r.enc);
        if (!r.enc) {
            // The caller's clear text must survive a refusal, since encryption works in place and
            // there is no other copy.
            EXPECT_EQ(buf, before);
        }
    }
}

// Ciphertexts whose padding is wrong, made with the stored form's own key
// derivation (checked against OpenSSL in cipher_openssl_test).
std::vector<BYTE> EncipherRaw(const char *keyText, std::vector<BYTE> plain)
{
    // The zeroed array makes a 19-character key text count as 20 bytes with a zero at the end, and
    // the copy below cuts longer texts at 20.
    BYTE text[20] = {};
    memcpy(text, keyText, strlen(keyText) < 20 ? strlen(keyText) : 20);
    BYTE d[32];
    // The first ten bytes of the key text are hashed into the 32 bytes that AES-256 takes as its
    // key.
    Sha256Digest(text, 10, d);
    AES256KEY k;
    Aes256ExpandKey(&k, d);
    // The digest of the last ten bytes becomes the CBC start vector. d can be reused only because
    // the key has already been expanded into k, so these calls must keep their order.
    Sha256Digest(text + 10, 10, d);
    // No padding is added here, so plain must already be whole blocks. That lets a test choose the
    // pad bytes itself, wrong ones included.
    AesCbcEncrypt(&k, d, plain.data(), plain.size());
    return plain;
}

TEST_F(Framing, AesRefusesBadPaddingAndLengthsWithoutTouchingTheBuffer)
{
    // Builds two enciphered blocks whose last byte is chosen freely. A last byte of p means p + 1
    // bytes to remove, so 15 is the largest valid value (a whole block) and 16 would ask for 17.
    auto withLast = [](BYTE last, BYTE fill) {
        std::vector<BYTE> p(32, fill);
        p[31] = last;
        return EncipherRaw(kKeyText, p);
    };
    struct Row {
        std::vector<BYTE> data;
        DWORD cbEnc, cbBuf;
        const char *why;
    } rows[] = {
        {withLast(16, 16), 32, 40, "pad of 17 bytes"},
        {withLast(255, 255), 32, 40, "pad far beyond the data"},
        {withLast(0x80, 'a'), 32, 40, "pad byte 128"},
        {withLast(3, 3), 17, 40, "length not whole blocks"},
        {withLast(3, 3), 0, 40, "empty"},
        {withLast(3, 3), 32, 31, "longer than the buffer"},
        {withLast(15, 15), 16, 40, "a first block of sixteen 15s is an empty text"},
    };
    for (Row &r : rows) {
        SCOPED_TRACE(r.why);
        std::vector<BYTE> buf = r.data;
        // The 0xEE bytes lie behind the 32 bytes of ciphertext, so the later comparison also shows
        // a write past the end of the data.
        buf.resize(40, 0xEE);
        auto before = buf;
        EXPECT_EQ(AesDecryptUIString(buf.data(), r.cbEnc, r.cbBuf, kKeyText, 0, 0), 0u);
        // The row of 16 is not a refusal. In CBC the first block deciphers without the second and
        // gives sixteen 15s, so 16 - 16 leaves a text of length 0, and a successful read may
        // change the buffer.
        if (r.cbEnc != 16) {
            EXPECT_EQ(buf, before);
        }
    }
}

TEST_F(Framing, StrictReadingChecksEveryPadByte)
{
    std::vector<BYTE> p(32, 'a');
    p[31] = 3;
    p[30] = 3;   // p[29] and p[28] are not 3
    auto enc = EncipherRaw(kKeyText, p);
    auto buf = enc;
    DWORD len = 0;
    // The last byte 3 announces four pad bytes, at 28 to 31, but 28 and 29 hold 'a'. Strict
    // reading refuses that and must leave the ciphertext whole, because the next call deciphers
    // the same buffer.
    EXPECT_FALSE(AesDecryptByKeyText(buf.data(), 32, kKeyText, TRUE, &len));
    EXPECT_EQ(buf, enc);
    ASSERT_TRUE(AesDecryptByKeyText(buf.data(), 32, kKeyText, FALSE, &len));
    // Without the strict check only the last byte counts: 32 - (3 + 1) = 28.
    EXPECT_EQ(len, 28u);
}

TEST_F(Framing, AesKeyChoice)
{
    // Enciphers under one key choice and deciphers under another. "the text" has eight characters
    // and so takes one block, which is why any stored length but 16 counts as a failure.
    auto roundTrip = [](LPCSTR encKey, LONG encId, LPCSTR decKey, LONG decId, LONG model = 0) {
        BYTE buf[33] = "the text";
        if (AesEncryptUIString(buf, sizeof(buf), encKey, encId, model) != 16)
            return std::string("<enc failed>");
        DWORD n = AesDecryptUIString(buf, 16, sizeof(buf), decKey, decId, model);
        return std::string((char *)buf, n);
    };
    // key id 0: the given text counts; null is the default key text
    EXPECT_EQ(roundTrip(kKeyText, 0, kKeyText, 0), "the text");
    // A wrong key may end in a refused pad, giving an empty string, or in stray characters. Either
    // outcome differs from the text, so only inequality is asked for.
    EXPECT_NE(roundTrip(kKeyText, 0, "another-printer-key!", 0), "the text");
    EXPECT_EQ(roundTrip(NULL, 0, "73920586147305928461", 0), "the text");
    // a table key id ignores the given text
    EXPECT_EQ(roundTrip(kKeyText, 3, "another-printer-key!", 3), "the text");
    EXPECT_NE(roundTrip(NULL, 3, NULL, 4), "the text");
    // the table text is rearranged before use
    CHAR table[21], permuted[21];
    ASSERT_TRUE(GetAesKeyTextById(3, 0, table));
    PermuteAesKeyText(permuted, table);
    // Key id 3 and the rearranged text given directly must be the same key. The next check shows
    // that the table text as stored is not, so a key text passed by the caller is used without
    // rearranging.
    EXPECT_EQ(roundTrip(NULL, 3, permuted, 0), "the text");
    EXPECT_NE(roundTrip(NULL, 3, table, 0), "the text");
}

// ---- wrappers ---------------------------------------------------------------

struct Setting {
    // For the AES and the sealed form, a keyId of 0 means that the key text comes from printerKey;
    // another id picks it from the table together with modelId.
    LONG mode, keyId, modelId;
    // NULL selects the default key text when keyId is 0.
    const char *printerKey;
    const char *name;
};
// Several tests walk this table. The one without key material derives from these fields whether a
// row needs the key file, so a new row must fit that condition too.
const Setting kSettings[] = {
    {UIENC_NONE, 0, 0, NULL, "none named, default key text"},
    {UIENC_NONE, 0, 0, "1A2B3C4D5E6F708192A3", "none named, printer key"},
    {UIENC_DES, 0, 0, NULL, "DES, terminator key"},
    {UIENC_DES, 2, 1, NULL, "DES, key 2 model 1"},
    {UIENC_AES, 0, 0, NULL, "AES, default key text"},
    {UIENC_AES, 0, 0, "1A2B3C4D5E6F708192A3", "AES, printer key"},
    {UIENC_AES, 7, 1, NULL, "AES, key 7 model 1"},
};
// the enciphered fields the driver keeps, by size
const DWORD kBufSizes[] = {17, 33, 73, 81, 401};

// Works out the expected limit apart from UIStringLongestText, so that the two can be checked
// against each other.
DWORD LongestText(const Setting &s, DWORD cbBuf, bool aesForm)
{
    // DES has one fixed stored size: 72 bytes or more hold 64 characters however large the buffer
    // is, and a smaller buffer holds none.
    if (s.mode == UIENC_DES && !aesForm)
        return cbBuf >= 72 ? 64 : 0;
    if (s.mode == UIENC_NONE)
        return cbBuf - 4;   // the sealed form: four bytes of check
    // The largest whole number of blocks less one pad byte: 73 gives 4 * 16 - 1 = 63 and 17 gives
    // 15. DES settings get here too when the AES form is asked for.
    return (cbBuf / 16) * 16 - 1;
}

TEST_F(Framing, WrappersRoundTripEverySettingAndLimit)
{
    for (bool aesForm : {false, true}) {
        for (const Setting &s : kSettings) {
            UIENCSETTINGS set = {s.mode, s.keyId, s.modelId};
            for (DWORD cbBuf : kBufSizes) {
                DWORD longest = LongestText(s, cbBuf, aesForm);
                for (DWORD n : {0u, 1u, longest}) {
                    SCOPED_TRACE(testing::Message() << s.name << (aesForm ? " (AES form)" : "") << ", buffer "
                                                    << cbBuf << ", length " << n);
                    // With DES and a buffer of 17 or 33 the longest text is 0. Length 1 is then
                    // above the limit, and length 0 is skipped as well, because even the empty
                    // text needs 72 bytes.
                    if (n > longest || (n == 0 && longest == 0 && s.mode == UIENC_DES && !aesForm))
                        continue;
                    std::vector<BYTE> buf(cbBuf, 0);
                    // Gives characters from 33 to 122, so no zero ends the text early. The last of
                    // 64 is 33 + 441 % 90 = 114, an 'r', and not the '+' that DES reading would
                    // strip.
                    for (DWORD i = 0; i < n; i++)
                        buf[i] = (BYTE)('!' + (i * 7) % 90);
                    std::string text((char *)buf.data(), n);
                    DWORD enc = aesForm ? EncryptUIStringAesWith(&set, s.printerKey, buf.data(), cbBuf)
                                        : EncryptUIStringWith(&set, s.printerKey, buf.data(), cbBuf);
                    EXPECT_EQ(UIStringLongestText(&set, aesForm, cbBuf), longest);
                    if (s.mode == UIENC_NONE && n == 0) {
                        EXPECT_EQ(enc, 0u);   // the sealed form stores the empty text as nothing
                    } else {
                        ASSERT_GT(enc, 0u);
                    }
                    ASSERT_LE(enc, cbBuf);
                    // The sealed form can fill the buffer completely: in 73 bytes the longest text
                    // is 69, and 69 + 4 = 73 leaves no byte for a terminator.
                    if (enc < cbBuf) {
                        EXPECT_EQ(buf[enc], 0);
                    }
                    // Fewer than four characters could turn up in the ciphertext by chance, so
                    // only longer texts are searched for.
                    if (n >= 4) {
                        EXPECT_EQ(std::string((char *)buf.data(), enc).find(text.substr(0, 4)), std::string::npos)
                            << "text kept in clear";
                    }
                    DWORD len = aesForm ? DecryptUIStringAesWith(&set, s.printerKey, buf.data(), enc, cbBuf)
                                        : DecryptUIStringWith(&set, s.printerKey, buf.data(), enc, cbBuf);
                    EXPECT_EQ(std::string((char *)buf.data(), len), text);
                    if (len < cbBuf) {
                        EXPECT_EQ(buf[len], 0);
                    }
                }
                // the first length too long for the buffer is refused
                if (s.mode != UIENC_DES || aesForm) {
                    // DES is left out above because it cuts a long text at 64 characters and does
                    // not refuse it.
                    std::vector<BYTE> buf(cbBuf, 0);
                    memset(buf.data(), 'y', longest + 1 < cbBuf ? longest + 1 : cbBuf);
                    EXPECT_EQ(aesForm ? EncryptUIStringAesWith(&set, s.printerKey, buf.data(), cbBuf)
                                      : EncryptUIStringWith(&set, s.printerKey, buf.data(), cbBuf),
                              0u);
                }
            }
        }
    }
}

TEST_F(Framing, WrappersRefuseNullBuffers)
{
    // The capacity of 73 and the stored length of 16 are acceptable for AES, so the null buffer is
    // the only reason left to refuse.
    UIENCSETTINGS set = {UIENC_AES, 0, 0};
    EXPECT_EQ(EncryptUIStringWith(&set, NULL, NULL, 73), 0u);
    EXPECT_EQ(DecryptUIStringWith(&set, NULL, NULL, 16, 73), 0u);
    EXPECT_EQ(EncryptUIStringAesWith(&set, NULL, NULL, 73), 0u);
    EXPECT_EQ(DecryptUIStringAesWith(&set, NULL, NULL, 16, 73), 0u);
}

// ---- the sealed form (no cipher named) -------------------------------------

const char kPrinterKey[] = "1A2B3C4D5E6F708192A3";
// Differs from kPrinterKey only in the last of the 20 characters, so a key that ignored the end of
// the text would show up as equal results.
const char kOtherPrinterKey[] = "1A2B3C4D5E6F708192A4";

// Enciphers a text without a named cipher and returns just the stored bytes. The result is empty
// for the empty text and also after a refusal. The text must be shorter than cbBuf, since it is
// copied unchecked.
std::vector<BYTE> Sealed(const std::string &text, LPCSTR key, DWORD cbBuf = 73)
{
    UIENCSETTINGS none = {UIENC_NONE, 0, 0};
    std::vector<BYTE> buf(cbBuf, 0);
    memcpy(buf.data(), text.data(), text.size());
    DWORD n = EncryptUIStringWith(&none, key, buf.data(), cbBuf);
    buf.resize(n);
    return buf;
}

// Reads a stored value into a field-sized buffer: the outcome, the text and
// whether anything but zeros is left in the buffer behind the text.
struct Readback {
    // Needed beside the text, because a refused value and a stored empty text both read back with
    // length 0.
    BOOL ok;
    std::string text;
    bool residue;
};
// cbEnc is passed apart from the stored bytes so that a test can claim a wrong length, such as 74
// for a 73-byte buffer. The copy is limited to cbBuf whatever the claim.
Readback Read(const std::vector<BYTE> &stored, LPCSTR key, DWORD cbEnc, DWORD cbBuf = 73, LONG mode = UIENC_NONE)
{
    UIENCSETTINGS set = {mode, 0, 0};
    std::vector<BYTE> buf(cbBuf, 0);
    if (!stored.empty())
        memcpy(buf.data(), stored.data(), stored.size() < cbBuf ? stored.size() : cbBuf);
    // The call has to overwrite this even when it refuses, since the text and the residue loop
    // below both rely on n lying within the buffer.
    DWORD n = 12345;
    Readback r;
    r.ok = DecipherUIStringWith(&set, key, FALSE, buf.data(), cbEnc, cbBuf, &n);
    r.text.assign((char *)buf.data(), n);
    r.residue = false;
    for (DWORD i = n; i < cbBuf; i++)
        r.residue |= buf[i] != 0;
    return r;
}

TEST_F(Framing, SealedFormTakesFourBytesMoreThanTheText)
{
    // every size of field the driver keeps an enciphered text in (number
    // answers, selections, passwords, the user password, text answers), with
    // the longest text it keeps without a cipher: the field less four bytes
    for (DWORD cbField : kBufSizes) {
        SCOPED_TRACE(cbField);
        UIENCSETTINGS none = {UIENC_NONE, 0, 0};
        DWORD longest = UIStringLongestText(&none, FALSE, cbField);
        EXPECT_EQ(longest, cbField - 4);
        for (DWORD n : {1u, 2u, longest}) {
            std::string text(n, 'p');
            auto stored = Sealed(text, kPrinterKey, cbField);
            EXPECT_EQ(stored.size(), n + 4);
            // This says something only for the longest text, 13 characters or more; the texts of
            // one and two characters hold no "pppp" to begin with.
            EXPECT_EQ(std::string(stored.begin(), stored.end()).find("pppp"), std::string::npos);
            Readback r = Read(stored, kPrinterKey, (DWORD)stored.size(), cbField);
            EXPECT_TRUE(r.ok);
            EXPECT_EQ(r.text, text);
            EXPECT_FALSE(r.residue);
        }
        // one character more is refused and the text stays as it was
        std::vector<BYTE> buf(cbField, 0);
        // One above the limit: in a field of 17 that is 14 characters, which with the four check
        // bytes would need 18.
        memset(buf.data(), 'q', longest + 1);
        auto before = buf;
        EXPECT_EQ(EncryptUIStringWith(&none, kPrinterKey, buf.data(), cbField), 0u);
        EXPECT_EQ(buf, before);
    }
    // the same text under the same key gives the same bytes; another text or
    // key gives others
    EXPECT_EQ(Sealed("password1", kPrinterKey), Sealed("password1", kPrinterKey));
    EXPECT_NE(Sealed("password1", kPrinterKey), Sealed("password2", kPrinterKey));
    EXPECT_NE(Sealed("password1", kPrinterKey), Sealed("password1", kOtherPrinterKey));
    // the empty text is stored as nothing and reads back empty
    EXPECT_TRUE(Sealed("", kPrinterKey).empty());
    Readback r = Read({}, kPrinterKey, 0);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.text, "");
}

TEST_F(Framing, SealedValueThatDoesNotDecipherReadsAsAnEmptySecret)
{
    const std::string text = "hunter2-secret";
    auto stored = Sealed(text, kPrinterKey);
    ASSERT_EQ(stored.size(), text.size() + 4);
    // Shows that the undamaged value reads well, so the refusals below come from the change made
    // in each case.
    ASSERT_TRUE(Read(stored, kPrinterKey, (DWORD)stored.size()).ok);

    struct Case {
        std::vector<BYTE> bytes;
        DWORD cbEnc;
        LPCSTR key;
        const char *why;
    };
    std::vector<Case> cases = {
        {stored, (DWORD)stored.size(), kOtherPrinterKey, "another printer's key"},
        {stored, (DWORD)stored.size(), NULL, "the default key text"},
        {stored, (DWORD)stored.size() - 1, kPrinterKey, "cut by a byte"},
        {stored, 4, kPrinterKey, "the check alone"},
        {stored, 3, kPrinterKey, "shorter than the check"},
        {stored, 74, kPrinterKey, "longer than the buffer"},
        {std::vector<BYTE>(text.begin(), text.end()), (DWORD)text.size(), kPrinterKey, "a text kept in clear"},
    };
    // every single byte damaged, each bit in turn
    for (size_t i = 0; i < stored.size(); i++) {
        // The 14 characters and four check bytes make 18 stored bytes, so 144 values are tried,
        // each with one bit flipped. Damage to the check must be noticed just like damage to the
        // text.
        for (int bit = 0; bit < 8; bit++) {
            auto bad = stored;
            bad[i] ^= (BYTE)(1 << bit);
            cases.push_back({bad, (DWORD)bad.size(), kPrinterKey, "damaged"});
        }
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        Readback r = Read(c.bytes, c.key, c.cbEnc);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.text, "");
        // The whole field is examined and not just the claimed length. With a claimed length of 3,
        // all 18 stored bytes were copied in and all of them must be gone.
        EXPECT_FALSE(r.residue) << "stored bytes left in the buffer";
    }

    // the plain readers give 0 and the same empty buffer
    UIENCSETTINGS none = {UIENC_NONE, 0, 0};
    for (bool aesForm : {false, true}) {
        BYTE buf[73] = {};
        memcpy(buf, stored.data(), stored.size());
        DWORD n = aesForm ? DecryptUIStringAesWith(&none, kOtherPrinterKey, buf, (DWORD)stored.size(), sizeof(buf))
                          : DecryptUIStringWith(&none, kOtherPrinterKey, buf, (DWORD)stored.size(), sizeof(buf));
        EXPECT_EQ(n, 0u);
        EXPECT_EQ(std::vector<BYTE>(buf, buf + sizeof(buf)), std::vector<BYTE>(sizeof(buf), 0));
    }
}

TEST_F(Framing, SealedFormMatchesAesUnderTheSameKeyChoice)
{
    // key id, model id and the printer's key text choose the key text as for
    // AES: a table key id ignores the printer key, key id 0 without a printer
    // key takes the default key text
    UIENCSETTINGS tableKey = {UIENC_NONE, 7, 1};
    BYTE a[33] = "pw", b[33] = "pw";
    DWORD na = EncryptUIStringWith(&tableKey, kPrinterKey, a, sizeof(a));
    DWORD nb = EncryptUIStringWith(&tableKey, NULL, b, sizeof(b));
    ASSERT_EQ(na, 6u);
    ASSERT_EQ(nb, 6u);
    // The two calls differ only in the printer key, and the result of 2 + 4 = 6 bytes is equal
    // because key id 7 takes its text from the table.
    EXPECT_EQ(memcmp(a, b, 6), 0);
    EXPECT_EQ(Sealed("pw", NULL), Sealed("pw", "73920586147305928461"));
}

// A refused stored value reads as an empty secret under every setting: a
// stored length the cipher cannot have written, or no key material.
TEST_F(Framing, RefusedValuesReadEmptyUnderEverySetting)
{
    for (const Setting &s : kSettings) {
        for (bool aesForm : {false, true}) {
            SCOPED_TRACE(testing::Message() << s.name << (aesForm ? " (AES form)" : ""));
            UIENCSETTINGS set = {s.mode, s.keyId, s.modelId};
            BYTE buf[73];
            // A fill that is not zero shows that the refusal itself clears the field, including
            // the bytes behind the claimed length.
            memset(buf, 0x5a, sizeof(buf));
            DWORD n = 99;
            // 3 is refused by all settings at once: it is no multiple of 8 or 16, and it is
            // shorter than the four check bytes of the sealed form.
            EXPECT_FALSE(DecipherUIStringWith(&set, s.printerKey, aesForm, buf, 3, sizeof(buf), &n));
            EXPECT_EQ(n, 0u);
            EXPECT_EQ(std::vector<BYTE>(buf, buf + sizeof(buf)), std::vector<BYTE>(sizeof(buf), 0));
            // nothing stored is the empty text
            memset(buf, 0, sizeof(buf));
            EXPECT_TRUE(DecipherUIStringWith(&set, s.printerKey, aesForm, buf, 0, sizeof(buf), &n));
            EXPECT_EQ(n, 0u);
        }
    }
}

TEST_F(Framing, WithoutKeyMaterialTheClearTextIsKeptAndStoredValuesReadEmpty)
{
    // enciphered with the key file's material, then the material is gone
    struct Stored {
        Setting s;
        bool aesForm;
        std::vector<BYTE> bytes;
    };
    // All values have to be enciphered before the key material is removed; afterwards most of the
    // settings could no longer produce them. The 81-byte buffer is large enough for the 72 bytes
    // of DES.
    std::vector<Stored> stored;
    for (const Setting &s : kSettings) {
        for (bool aesForm : {false, true}) {
            UIENCSETTINGS set = {s.mode, s.keyId, s.modelId};
            std::vector<BYTE> buf(81, 0);
            memcpy(buf.data(), "a password", 10);
            DWORD n = aesForm ? EncryptUIStringAesWith(&set, s.printerKey, buf.data(), 81)
                              : EncryptUIStringWith(&set, s.printerKey, buf.data(), 81);
            ASSERT_GT(n, 0u);
            buf.resize(n);
            stored.push_back({s, aesForm, buf});
        }
    }
    SetCipherKeys(nullptr);   // and no key file beside this program
    // Guards the rest of the test: if keys could still be obtained here, the refusals below would
    // fail for a reason unrelated to the wrappers.
    ASSERT_EQ(GetCipherKeys(), nullptr);

    for (const Stored &st : stored) {
        const Setting &s = st.s;
        SCOPED_TRACE(testing::Message() << s.name << (st.aesForm ? " (AES form)" : ""));
        UIENCSETTINGS set = {s.mode, s.keyId, s.modelId};
        // a key text that comes from the printer's seed needs no key file
        bool needsFile = !(s.printerKey && s.keyId == 0 && !(s.mode == UIENC_DES));
        BYTE buf[81];
        memset(buf, 0, sizeof(buf));
        memcpy(buf, "a new password", 14);
        memset(buf + 20, 'z', 30);   // whatever the caller keeps behind its text
        // Taken after the 'z' bytes are set, so a refused call must also preserve what lies behind
        // the terminator at byte 14.
        std::vector<BYTE> before(buf, buf + sizeof(buf));
        DWORD n = st.aesForm ? EncryptUIStringAesWith(&set, s.printerKey, buf, sizeof(buf))
                             : EncryptUIStringWith(&set, s.printerKey, buf, sizeof(buf));
        if (needsFile) {
            EXPECT_EQ(n, 0u);
            EXPECT_EQ(std::vector<BYTE>(buf, buf + sizeof(buf)), before) << "the clear text was changed";
        } else {
            EXPECT_GT(n, 0u);
        }

        std::vector<BYTE> field(81, 0);
        memcpy(field.data(), st.bytes.data(), st.bytes.size());
        DWORD len = 99;
        BOOL ok = DecipherUIStringWith(&set, s.printerKey, st.aesForm, field.data(), (DWORD)st.bytes.size(), 81, &len);
        // The two directions fail differently. A refused encryption keeps the clear text, while a
        // refused read zeroes the whole field and sets the length to 0, so ciphertext is never
        // taken for a password.
        if (needsFile) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(len, 0u);
            EXPECT_EQ(field, std::vector<BYTE>(81, 0));
        } else {
            EXPECT_TRUE(ok);
            EXPECT_EQ(std::string((char *)field.data(), len), "a password");
        }
    }
}

TEST_F(Framing, AesFormOfADesModelUsesTableKeyOne)
{
    UIENCSETTINGS des = {UIENC_DES, 4, 0};
    BYTE buf[33] = "middle server answer";
    DWORD enc = EncryptUIStringAesWith(&des, "ignored-printer-key!", buf, sizeof(buf));
    // 20 characters need two blocks: (20 / 16 + 1) * 16 = 32.
    ASSERT_EQ(enc, 32u);
    // Deciphering with key id 1 and no key text shows that neither the DES key id 4 nor the
    // printer key passed above took part.
    DWORD len = AesDecryptUIString(buf, enc, sizeof(buf), NULL, 1, 0);
    EXPECT_EQ(std::string((char *)buf, len), "middle server answer");
}

TEST_F(Framing, ModuleWrappersUseTheModuleSettings)
{
    // Sets the module settings to the key and model that the explicit call for b names, so equal
    // ciphertexts prove that the short wrapper reads them from there.
    UISettingsScope scope(UIENC_DES, 2, 1);
    BYTE a[73] = "abc", b[73] = "abc";
    ASSERT_EQ(DesEncryptUIString(a, sizeof(a)), 72u);
    ASSERT_EQ(DesEncryptUIStringKey(b, sizeof(b), 2, 1), 72u);
    EXPECT_EQ(memcmp(a, b, 72), 0);
    EXPECT_EQ(DesDecryptUIString(a, 72, sizeof(a)), 3u);
    EXPECT_STREQ((char *)a, "abc");
}

// ---- settings section -------------------------------------------------------

// A description file holding one pair section.
std::vector<BYTE> PairSectionFile(const char *name, const std::vector<std::pair<std::string, std::string>> &pairs)
{
    // The parts lie one behind the other: 8 bytes of file header, a section header of 52, an index
    // entry of 12, a table of 4, a nested header of 12, then 64 bytes for each pair. Unset bytes
    // stay zero.
    std::vector<BYTE> f(8 + 52 + 12 + 4 + 12 + 64 * pairs.size(), 0);
    auto put32 = [&](size_t at, DWORD v) { memcpy(&f[at], &v, 4); };
    // This gives the offsets 8, 60, 72, 76 and 88. All links in the file are counted from its
    // start, so a change to one size shifts everything behind it.
    const DWORD sect = 8, index = sect + 52, table = index + 12, nested = table + 4, arr = nested + 12;
    put32(4, (DWORD)f.size());                 // end of the section chain
    strcpy((char *)&f[sect], name);
    // The name has the first 48 bytes of the section header and the link the last four. A link
    // equal to the file size matches the chain end written at offset 4, which stops the walk after
    // this section.
    put32(sect + 48, (DWORD)f.size());         // next section: none
    put32(index, 1);
    put32(index + 8, table);
    put32(table, nested);
    put32(nested, (DWORD)pairs.size());
    put32(nested + 8, arr);
    for (size_t i = 0; i < pairs.size(); i++) {
        // Key and value have 32 bytes each. Copying at most 31 into the zeroed vector keeps a
        // terminator in both.
        strncpy((char *)&f[arr + 64 * i], pairs[i].first.c_str(), 31);
        strncpy((char *)&f[arr + 64 * i + 32], pairs[i].second.c_str(), 31);
    }
    return f;
}

// Uses no fixture, because reading the settings needs no cipher keys. Number values follow the
// rules shown by "  -7x": leading blanks are skipped and reading stops at the first character that
// is no digit, giving -7.
TEST(UIEncryptionSection, ReadsModeKeyIdAndModelId)
{
    struct Row {
        const char *section;
        // A list of pairs and not a map, since order and repeated keys matter: the row with
        // "Encryption" twice expects the second value.
        std::vector<std::pair<std::string, std::string>> pairs;
        UIENCSETTINGS want;
        const char *why;
    } rows[] = {
        {"UI_Encryption", {{"Encryption", "AES"}, {"EncKeyID", "3"}, {"ModelID", "2"}}, {2, 3, 2}, "all three"},
        {"ui_encryption", {{"ENCRYPTION", "des"}}, {1, 0, 0}, "case of section, key and value"},
        {"UI_Encryption", {{"Encryption", "AES256"}}, {0, 0, 0}, "only whole values"},
        {"UI_Encryption", {{"Encryption", "None"}}, {0, 0, 0}, "another value"},
        {"UI_Encryption", {{"Encryption", "DES"}, {"Encryption", "AES"}}, {2, 0, 0}, "later entry wins"},
        {"UI_Encryption", {{"EncKeyID", "  -7x"}, {"Colour", "AES"}}, {0, -7, 0}, "number rules, unknown key"},
        {"UI_Encryptions", {{"Encryption", "AES"}}, {0, 0, 0}, "another section"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.why);
        auto bytes = PairSectionFile(r.section, r.pairs);
        ZPDFILE file;
        ZpdAttachBuffer(&file, bytes.data(), (DWORD)bytes.size());
        // Loading must reset all three values and not just those it finds. Without the 9s, a row
        // that expects 0 could pass on what an earlier row left behind.
        UIENCSETTINGS junk = {9, 9, 9};
        SetUIEncryptionSettings(&junk);
        LoadUIEncryptionInfo(&file);
        const UIENCSETTINGS *got = GetUIEncryptionSettings();
        EXPECT_EQ(got->nMode, r.want.nMode);
        EXPECT_EQ(got->nKeyId, r.want.nKeyId);
        EXPECT_EQ(got->nModelId, r.want.nModelId);
    }
    UIENCSETTINGS junk = {9, 9, 9};
    SetUIEncryptionSettings(&junk);
    // Having no file counts as having no section: the mode falls back to 0 and does not keep the
    // 9.
    LoadUIEncryptionInfo(NULL);
    EXPECT_EQ(GetUIEncryptionSettings()->nMode, 0);
    SetUIEncryptionSettings(NULL);
}

} // namespace
