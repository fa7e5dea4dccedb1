// SetUIAesKeyInfo, PDUIPROC's export that gives a printer the seed of its
// cipher key text when it is first initialised.
#include "pdbase.h"
#include "cipher/uicipher.h"
#include "pdplat/testapi.h"
#include "cipher_test_util.h"
#include "cipher_printer_fixture.h"

#include <gtest/gtest.h>

// Runs the seed-creating export on printers with no seed, a short one and a usable one, then reads
// the seed back and checks the key text and stored values that follow from it. The rule under test
// is that a usable seed is never replaced, since values already stored depend on it. The last test
// makes the same call through the loaded module.
PDEXPORT BOOL WINAPI SetUIAesKeyInfo(HANDLE hPrinter);

namespace {

using SeedKeys = PrinterKeys;

TEST_F(SeedKeys, SetUIAesKeyInfoCreatesASeedOnce)
{
    HANDLE h = Printer(WSTR("New printer"));
    UISettingsScope aes(UIENC_AES);
    auto before = Stored(h, "pw");   // the default key text

    EXPECT_TRUE(SetUIAesKeyInfo(h));
    std::vector<BYTE> seed = Seed(WSTR("New printer"));
    ASSERT_EQ(seed.size(), 64u);
    CHAR t[21];
    ASSERT_TRUE(DerivePrinterKeyText(seed.data(), 64, t));
    EXPECT_EQ(KeyText(h), t);
    auto after = Stored(h, "pw");
    EXPECT_NE(after, before);
    EXPECT_EQ(after, StoredUnder("pw", t));

    // a second initialisation keeps the seed, so stored texts stay readable
    EXPECT_TRUE(SetUIAesKeyInfo(h));
    EXPECT_EQ(Seed(WSTR("New printer")), seed);
    BYTE buf[33] = {};
    memcpy(buf, after.data(), after.size());
    // Two is the length of "pw": the text stored before the second call still deciphers after it.
    EXPECT_EQ(DecryptUIString(h, buf, (DWORD)after.size(), sizeof(buf)), 2u);

    // another printer gets another seed
    HANDLE h2 = Printer(WSTR("Second printer"));
    EXPECT_TRUE(SetUIAesKeyInfo(h2));
    EXPECT_EQ(Seed(WSTR("Second printer")).size(), 64u);
    EXPECT_NE(Seed(WSTR("Second printer")), seed);
}

TEST_F(SeedKeys, SetUIAesKeyInfoReplacesOnlyAnUnusableSeed)
{
    HANDLE shortSeed = Printer(WSTR("Short"), 20);
    EXPECT_TRUE(SetUIAesKeyInfo(shortSeed));
    EXPECT_EQ(Seed(WSTR("Short")).size(), 64u);

    // 50 bytes is not the 64 that the export writes, yet it is above the 42-byte minimum, so the
    // seed is kept.
    HANDLE odd = Printer(WSTR("Odd length"), 50, 7, 7);
    auto kept = Seed(WSTR("Odd length"));
    EXPECT_TRUE(SetUIAesKeyInfo(odd));
    EXPECT_EQ(Seed(WSTR("Odd length")), kept);

    EXPECT_FALSE(SetUIAesKeyInfo(NULL));
}

TEST_F(SeedKeys, SetUIAesKeyInfoWritesNothingForATableKeyId)
{
    HANDLE h = Printer(WSTR("Table key"));
    UISettingsScope aes(UIENC_AES, 2, 0);
    // Success is reported although no seed is written, because key id 2 takes its key from the
    // table.
    EXPECT_TRUE(SetUIAesKeyInfo(h));
    EXPECT_TRUE(Seed(WSTR("Table key")).empty());
}

TEST_F(SeedKeys, ExportOfTheModule)
{
    PdSetDriverDir(PD_BIN_DIR);
    HMODULE m = LoadLibraryW(WSTR("C:\\Windows\\System32\\spool\\drivers\\x64\\3\\PDUIPROC.DLL"));
    ASSERT_NE(m, nullptr);
    auto fn = (PFN_SETUIAESKEYINFO)(void *)GetProcAddress(m, "SetUIAesKeyInfo");
    ASSERT_NE(fn, nullptr);
    HANDLE h = Printer(WSTR("Through the module"));
    EXPECT_TRUE(fn(h));
    EXPECT_EQ(Seed(WSTR("Through the module")).size(), 64u);
    // The module is released last, as fn points into it.
    FreeLibrary(m);
}

} // namespace
