// The wrappers that take a printer handle: each printer's key text comes
// from its own seed in the printer data.
#include "pdbase.h"
#include "cipher/uicipher.h"
#include "pdplat/testapi.h"
#include "cipher_test_util.h"
#include "cipher_printer_fixture.h"

#include <gtest/gtest.h>

#include <string.h>
#include <string>
#include <vector>

namespace {

// Stores short texts through printer handles and checks the result against a key text worked out
// separately, either derived from the printer's seed or given as a literal. The fixture supplies
// printers with chosen seeds, and a UISettingsScope fixes the cipher mode and key id while it
// lives. Enciphering and deciphering both work in place, so the tests save the stored bytes before
// a read that overwrites them and copy them back for the next one.
TEST_F(PrinterKeys, EachPrinterHasTheKeyTextOfItsOwnSeed)
{
    HANDLE a = Printer(WSTR("Printer A"), 64, 3, 1);
    HANDLE b = Printer(WSTR("Printer B"), 64, 5, 7);
    std::vector<BYTE> sa = Seed(WSTR("Printer A")), sb = Seed(WSTR("Printer B"));
    CHAR ta[21], tb[21];
    ASSERT_TRUE(DerivePrinterKeyText(sa.data(), 64, ta));
    ASSERT_TRUE(DerivePrinterKeyText(sb.data(), 64, tb));
    // asked in either order, each printer gets its own text
    EXPECT_EQ(KeyText(b), tb);
    EXPECT_EQ(KeyText(a), ta);
    EXPECT_EQ(KeyText(b), tb);

    UISettingsScope aes(UIENC_AES);
    EXPECT_EQ(Stored(a, "pw"), StoredUnder("pw", ta));
    EXPECT_EQ(Stored(b, "pw"), StoredUnder("pw", tb));
    BYTE buf[33] = "secret";
    DWORD n = EncryptUIString(a, buf, sizeof(buf));
    std::vector<BYTE> stored(buf, buf + sizeof(buf));
    // The length argument is evaluated before the string constructor copies from buf, so the
    // string sees the bytes after deciphering.
    EXPECT_NE(std::string((char *)buf, DecryptUIString(b, buf, n, sizeof(buf))), "secret");
    memcpy(buf, stored.data(), sizeof(buf));
    EXPECT_EQ(std::string((char *)buf, DecryptUIString(a, buf, n, sizeof(buf))), "secret");
}

TEST_F(PrinterKeys, WithoutAUsableSeedTheDefaultKeyTextServes)
{
    HANDLE none = Printer(WSTR("No seed"));
    HANDLE shortSeed = Printer(WSTR("Short seed"), 41);
    // 41 and 42 bytes straddle the limit: a seed of 42 is the shortest that yields a key text of
    // its own.
    HANDLE minSeed = Printer(WSTR("Shortest seed"), 42);
    EXPECT_EQ(KeyText(none), "<none>");
    EXPECT_EQ(KeyText(shortSeed), "<none>");
    EXPECT_NE(KeyText(minSeed), "<none>");
    EXPECT_EQ(KeyText(NULL), "<none>");

    UISettingsScope aes(UIENC_AES);
    auto dflt = StoredUnder("pw", "73920586147305928461");
    EXPECT_EQ(Stored(none, "pw"), dflt);
    EXPECT_EQ(Stored(shortSeed, "pw"), dflt);
    EXPECT_NE(Stored(minSeed, "pw"), dflt);
}

TEST_F(PrinterKeys, ATableKeyIdIgnoresTheSeed)
{
    // The seed is long enough to be usable, so the missing key text below can only come from key
    // id 3.
    HANDLE a = Printer(WSTR("Seeded"), 64, 3, 1);
    UISettingsScope aes(UIENC_AES, 3, 0);
    EXPECT_EQ(KeyText(a), "<none>");
    EXPECT_EQ(Stored(a, "pw"), StoredUnder("pw", NULL, 3));
}

TEST_F(PrinterKeys, AesFormWrappersFollowTheSameKeys)
{
    HANDLE a = Printer(WSTR("Seeded"), 64, 9, 2);
    CHAR ta[21];
    ASSERT_TRUE(GetPrinterKeyText(a, ta));
    for (LONG mode : {UIENC_NONE, UIENC_AES, UIENC_DES}) {
        SCOPED_TRACE(mode);
        UISettingsScope s(mode);
        BYTE buf[33] = "answer";
        DWORD n = EncryptUIStringAes(a, buf, sizeof(buf));
        // With UIENC_NONE the sealed text is 4 bytes longer than the plain one, 6 + 4 = 10; the
        // other two modes fill one 16-byte AES block.
        ASSERT_EQ(n, mode == UIENC_NONE ? 10u : 16u);
        BYTE copy[33];
        // The copy is opened with explicit keys and buf through the wrapper, which shows which key
        // the wrapper chose: the printer's text, or key id 1 without a text under UIENC_DES.
        memcpy(copy, buf, sizeof(buf));
        DWORD len = 0;
        if (mode == UIENC_NONE)
            EXPECT_TRUE(UnsealUIString(copy, n, sizeof(copy), ta, 0, 0, &len));
        else
            EXPECT_TRUE(AesDecryptUIText(copy, n, sizeof(copy), mode == UIENC_DES ? NULL : ta,
                                         mode == UIENC_DES ? 1 : 0, 0, &len));
        EXPECT_EQ(len, 6u);
        EXPECT_EQ(DecryptUIStringAes(a, buf, n, sizeof(buf)), 6u);
        EXPECT_STREQ((char *)buf, "answer");
    }
    EXPECT_EQ(EncryptUIStringAes(a, NULL, 33), 0u);
    EXPECT_EQ(DecryptUIString(a, NULL, 16, 33), 0u);
}

// A value stored for one printer read through another printer: an error and
// an empty secret, never the stored bytes; the empty text reads without one.
TEST_F(PrinterKeys, AnotherPrintersValueReadsAsAnErrorAndAnEmptySecret)
{
    HANDLE a = Printer(WSTR("Printer A"), 64, 3, 1);
    HANDLE b = Printer(WSTR("Printer B"), 64, 5, 7);
    HANDLE none = Printer(WSTR("No seed"));
    UISettingsScope s(UIENC_NONE);
    for (bool aesForm : {false, true}) {
        SCOPED_TRACE(aesForm);
        BYTE buf[73] = "department-pw";
        DWORD n = aesForm ? EncryptUIStringAes(a, buf, sizeof(buf)) : EncryptUIString(a, buf, sizeof(buf));
        ASSERT_EQ(n, 17u);
        std::vector<BYTE> stored(buf, buf + n);
        for (HANDLE other : {b, none}) {
            // The failed read before this one cleared the buffer, so the 17 stored bytes (13 + 4)
            // are put back for the next handle.
            memcpy(buf, stored.data(), n);
            SetLastError(ERROR_SUCCESS);
            DWORD len = aesForm ? DecryptUIStringAes(other, buf, n, sizeof(buf))
                                : DecryptUIString(other, buf, n, sizeof(buf));
            EXPECT_EQ(len, 0u);
            EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_DATA);
            // All 73 bytes must be zero, not just the 17 that held the stored value.
            EXPECT_EQ(std::vector<BYTE>(buf, buf + sizeof(buf)), std::vector<BYTE>(sizeof(buf), 0));
        }
        memcpy(buf, stored.data(), n);
        // The error is preset so that the check below proves a good read resets it to
        // ERROR_SUCCESS.
        SetLastError(ERROR_INVALID_DATA);
        DWORD len = aesForm ? DecryptUIStringAes(a, buf, n, sizeof(buf)) : DecryptUIString(a, buf, n, sizeof(buf));
        EXPECT_EQ(std::string((char *)buf, len), "department-pw");
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_SUCCESS);
        // nothing stored: the empty text, and no error
        memset(buf, 0, sizeof(buf));
        SetLastError(ERROR_INVALID_DATA);
        EXPECT_EQ(DecryptUIString(b, buf, 0, sizeof(buf)), 0u);
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_SUCCESS);
    }
}

} // namespace
