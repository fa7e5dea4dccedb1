// Key material: the key file, the choice of a row by key id and model id,
// the key-text rearrangement and the per-printer key text.
#include "pdbase.h"
#include "cipher/uicipher.h"
#include "cipher_test_util.h"

#include <gtest/gtest.h>

#include <set>
#include <stdio.h>
#include <string>

namespace {

// Follows key material from file text to use: ParseCipherKeys fills a CIPHERKEYS, the row choosers
// return an index into its des or aes table, and the ById calls work on the tables that
// SetCipherKeys installed. The small file below serves three tests, and its line order is part of
// what they expect: moving or inserting a DesKey line shifts the row numbers they compare with.
// The installed keys are state of the whole process, so the tests that depend on them call
// SetCipherKeys themselves.
const char kSmallFile[] =
    "; test tables\r\n"
    "DefaultKeyText = 01234567890123456789\r\n"
    "DesKey=1,0,0101010101010101\r\n"      // row 0
    "DesKey=1,1,0202020202020202\r\n"      // row 1
    "DesKey=1,2,0303030303030303\r\n"      // row 2
    "DesKey=2,0,0404040404040404\r\n"      // row 3
    "DesKey=5,1,0505050505050505\r\n"      // row 4
    "DesKey=5,2,0606060606060606\r\n"      // row 5
    "DesKey=3,4,0707070707070707\r\n"      // row 6
    "DesKey=1,5,0808080808080808\r\n"      // row 7: key id 1 again, after a gap
    "desdefaultkey=FFEEDDCCBBAA9988\n"     // terminator, row 8
    "AesKeyText=1,0,AAAAAAAAAAAAAAAAAAAA\n"
    "AesDefaultKeyText=ZZZZZZZZZZZZZZZZZZZZ\n";

TEST(CipherKeys, ShippedFileHasTheFullTables)
{
    std::string text = ReadFileText(PD_CIPHER_KEYFILE);
    CIPHERKEYS k;
    ASSERT_TRUE(ParseCipherKeys(text.data(), text.size(), &k));
    EXPECT_STREQ(k.szDefaultKeyText, "73920586147305928461");
    // Rows 0 to CIPHER_DES_ROWS - 1 must hold real key ids and the terminator, id -1, must sit
    // right behind them. A file with fewer rows brings the -1 forward and fails here, with the row
    // index printed.
    for (int i = 0; i < CIPHER_DES_ROWS; i++)
        EXPECT_GE(k.des[i].nKeyId, 1) << i;
    EXPECT_EQ(k.des[CIPHER_DES_ROWS].nKeyId, -1);
    for (int i = 0; i < CIPHER_AES_ROWS; i++)
        EXPECT_GE(k.aes[i].nKeyId, 1) << i;
    EXPECT_EQ(k.aes[CIPHER_AES_ROWS].nKeyId, -1);
    // key id 1 with model id 0 is what the AES form of a DES-configured
    // model uses; it must exist
    EXPECT_EQ(ChooseAesKeyRow(&k, 1, 0), 0u);
}

TEST(CipherKeys, ParseToleratesLayoutAndCase)
{
    CIPHERKEYS k;
    // The - 1 drops the literal's closing zero, which is not part of the file text.
    ASSERT_TRUE(ParseCipherKeys(kSmallFile, sizeof(kSmallFile) - 1, &k));
    EXPECT_STREQ(k.szDefaultKeyText, "01234567890123456789");
    // The eight DesKey lines fill rows 0 to 7, so the default key lands in row 8 under id -1
    // although its line gives no id.
    EXPECT_EQ(k.des[8].nKeyId, -1);
    EXPECT_EQ(k.des[8].key[0], 0xFF);
    EXPECT_EQ(k.aes[1].nKeyId, -1);
    // The explicit length keeps the comparison from relying on a zero after the 20 characters.
    EXPECT_EQ(std::string(k.aes[1].text, 20), "ZZZZZZZZZZZZZZZZZZZZ");
}

TEST(CipherKeys, ParseRefusesDamagedFiles)
{
    // Holds the three required entries, so a row that appends one line to it is refused because of
    // that line. The last row swaps the first entry for a short one instead.
    const std::string base = "DefaultKeyText=01234567890123456789\n"
                             "DesDefaultKey=0011223344556677\n"
                             "AesDefaultKeyText=ZZZZZZZZZZZZZZZZZZZZ\n";
    // Model ids run from 0 to 18, so no two rows are alike and only their number can be the cause
    // of the refusal.
    std::string nineteenDes;
    for (int i = 0; i < 19; i++)
        nineteenDes += "DesKey=1," + std::to_string(i) + ",0011223344556677\n";
    struct Row {
        std::string text;
        const char *why;
    } rows[] = {
        {"DesDefaultKey=0011223344556677\nAesDefaultKeyText=ZZZZZZZZZZZZZZZZZZZZ\n", "no default key text"},
        {"DefaultKeyText=01234567890123456789\nAesDefaultKeyText=ZZZZZZZZZZZZZZZZZZZZ\n", "no DES default"},
        {"DefaultKeyText=01234567890123456789\nDesDefaultKey=0011223344556677\n", "no AES default"},
        {base + "DesKey=1,0,00112233445566\n", "DES key of seven bytes"},
        {base + "DesKey=1,0,00112233445566GG\n", "DES key not hexadecimal"},
        {base + "DesKey=1,0\n", "DES row without key"},
        {base + "DesKey=1,0,0011223344556677,9\n", "DES row with a field too many"},
        {base + "DesKey=-1,0,0011223344556677\n", "negative key id (the terminator's)"},
        {base + "AesKeyText=1,0,ABCDEFGHIJKLMNOPQRS\n", "key text of 19 characters"},
        {base + "AesKeyText=1,0,ABCDEFGHIJ LMNOPQRST\n", "blank inside a key text"},
        {base + nineteenDes, "19 DES rows"},
        {base + "KeyOrder=1\n", "unknown name"},
        {base + "DesKey 1,0,0011223344556677\n", "line without '='"},
        {"DefaultKeyText=0123456789012345678\n" + base.substr(base.find('\n') + 1), "default key text short"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.why);
        CIPHERKEYS k;
        // The pattern makes a write to the output visible when parsing is refused.
        memset(&k, 0x5A, sizeof(k));
        EXPECT_FALSE(ParseCipherKeys(r.text.data(), r.text.size(), &k));
        EXPECT_EQ(((BYTE *)&k)[0], 0x5A);   // output untouched
    }
}

TEST(CipherKeys, RowChoiceByKeyIdAndModelId)
{
    CIPHERKEYS k;
    ASSERT_TRUE(ParseCipherKeys(kSmallFile, sizeof(kSmallFile) - 1, &k));
    // Index of the terminator, equal to the number of DesKey lines in kSmallFile. A choice that
    // finds nothing returns this row, which carries the default key, and not an error code.
    const DWORD term = 8;
    struct Row {
        LONG keyId, modelId;
        DWORD row;
        const char *why;
    } rows[] = {
        {1, 0, 0, "model 0 takes the first row of the key id"},
        {1, 2, 2, "model found in the key id's run"},
        {1, 7, term, "model not in the run"},
        {1, 5, term, "the model is listed for key id 1 only after another key id"},
        {5, 9, term, "key id 5 has models 1 and 2 only"},
        {5, 0, 4, "model 0 takes key id 5's first row whatever its model"},
        {5, 2, 5, "second row of key id 5"},
        {3, 0, 6, "model 0 with a run whose only model is 4"},
        {2, 1, term, "key id 2 has model 0 only"},
        {4, 0, term, "key id not listed"},
        {0, 0, term, "key id 0 is not a table key"},
        {-1, 0, term, "the terminator's id"},
    };
    // The search stays inside the first unbroken run of a key id. For key id 1 that is rows 0 to
    // 2; row 3 has key id 2 and ends it, so model 5 in row 7 is not reached and the result is 8.
    for (const Row &r : rows) {
        SCOPED_TRACE(r.why);
        EXPECT_EQ(ChooseDesKeyRow(&k, r.keyId, r.modelId), r.row);
    }
    EXPECT_EQ(ChooseAesKeyRow(&k, 1, 3), 1u);   // AES terminator after one row
}

TEST(CipherKeys, TableTextsAndDesKeysFollowTheChoice)
{
    CIPHERKEYS k;
    ASSERT_TRUE(ParseCipherKeys(kSmallFile, sizeof(kSmallFile) - 1, &k));
    SetCipherKeys(&k);
    CHAR text[21];
    // Key id 9 is not listed, so the call succeeds with the terminator's text.
    ASSERT_TRUE(GetAesKeyTextById(9, 0, text));
    EXPECT_STREQ(text, "ZZZZZZZZZZZZZZZZZZZZ");
    ASSERT_TRUE(GetAesKeyTextById(1, 0, text));
    EXPECT_STREQ(text, "AAAAAAAAAAAAAAAAAAAA");
    BYTE key[8];
    ASSERT_TRUE(GetDesKeyById(5, 9, key));
    // Model 9 is not in key id 5's run, rows 4 and 5, so the key comes from row 8. Multisets
    // compare the bytes without regard to order.
    std::multiset<BYTE> got(key, key + 8), want({0xFF, 0xEE, 0xDD, 0xCC, 0xBB, 0xAA, 0x99, 0x88});
    EXPECT_EQ(got, want);                        // the terminator's bytes, in the driver's order
    EXPECT_NE(ToHex(key, 8), "ffeeddccbbaa9988"); // ... which is not the file's order
    SetCipherKeys(nullptr);
}

TEST(CipherKeys, PermutationRearrangesEveryPosition)
{
    // Twenty different letters: a repeated one could look unmoved after a real move, and equal
    // multisets then prove that none was lost or doubled.
    const char in[] = "ABCDEFGHIJKLMNOPQRST";
    CHAR out[21];
    PermuteAesKeyText(out, in);
    EXPECT_EQ(strlen(out), 20u);
    EXPECT_EQ(std::multiset<char>(out, out + 20), std::multiset<char>(in, in + 20));
    int fixed = 0;
    for (int i = 0; i < 20; i++)
        fixed += out[i] == in[i];
    EXPECT_EQ(fixed, 0);
}

TEST(CipherKeys, PrinterKeyTextFromSeed)
{
    BYTE seed[64];
    for (int i = 0; i < 64; i++)
        seed[i] = (BYTE)(i * 37 + 11);
    // 42 is the shortest length accepted here, as 41 is refused below. The length matters to the
    // result because the second byte of each sum is counted back from the seed's end.
    for (DWORD len : {42u, 50u, 64u}) {
        SCOPED_TRACE(len);
        std::string want;
        for (DWORD i = 0; i < 10; i++) {
            char h[3];
            // For len 42 and i 0, seed[0] is 11 and seed[41] is 1528 & 0xFF = 248; the sum 259 is
            // cut to 3 and printed as 03. Ten such pairs give the 20 characters.
            snprintf(h, sizeof(h), "%02X", (seed[i] + seed[len - 1 - i]) & 0xFF);
            want += h;
        }
        CHAR out[21];
        ASSERT_TRUE(DerivePrinterKeyText(seed, len, out));
        EXPECT_EQ(std::string(out), want);
    }
    CHAR out[21] = "unchanged";
    EXPECT_FALSE(DerivePrinterKeyText(seed, 41, out));
    EXPECT_STREQ(out, "unchanged");
}

TEST(CipherKeys, WithoutKeyMaterialEveryTableOperationFails)
{
    // The test program has no key file beside it.
    SetCipherKeys(nullptr);
    ASSERT_EQ(GetCipherKeys(), nullptr);
    BYTE buf[80] = "secret";
    EXPECT_EQ(DesEncryptUIStringKey(buf, sizeof(buf), 0, 0), 0u);
    EXPECT_STREQ((char *)buf, "secret");   // the caller's text is neither filled nor wiped
    // Byte 6 is the closing zero that the string comparison covers; byte 7 is the first one behind
    // it, where filling would show.
    EXPECT_EQ(buf[7], 0);
    EXPECT_EQ(AesEncryptUIString(buf, sizeof(buf), NULL, 0, 0), 0u);   // default key text needed
    EXPECT_EQ(AesEncryptUIString(buf, sizeof(buf), NULL, 3, 0), 0u);   // table text needed
    EXPECT_STREQ((char *)buf, "secret");
    // a printer's own key text needs no key material
    EXPECT_EQ(AesEncryptUIString(buf, sizeof(buf), "0123456789ABCDEF0123", 0, 0), 16u);
    SetCipherKeys(nullptr);
}

} // namespace
