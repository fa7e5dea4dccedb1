// Fixture of the tests that need printers of the platform.
#pragma once
#include "pdbase.h"
#include "cipher/uicipher.h"
#include "pdplat/testapi.h"
#include "cipher_test_util.h"

#include <gtest/gtest.h>

#include <string.h>
#include <string>
#include <vector>

// Gives each test an emptied spooler and registry, reset encryption settings and loaded key
// tables, with helpers that create printers and return seeds, key texts and stored forms as values
// easy to compare. A test usually starts with Printer(), whose handle feeds KeyText() and
// Stored(), while Seed() goes by printer name. The handles belong to the fixture, so a test must
// not close them itself.
class PrinterKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(keys_.ok);
        PdSpoolReset();
        PdRegistryReset();
        SetUIEncryptionSettings(nullptr);
    }
    void TearDown() override
    {
        // Handles are closed before the spooler behind them is reset.
        for (HANDLE h : handles_)
            ClosePrinter(h);
        SetUIEncryptionSettings(nullptr);
        PdSpoolReset();
    }
    // A printer, optionally with a seed of cb bytes (value i * mul + add).
    HANDLE Printer(LPCWSTR name, DWORD cbSeed = 0, BYTE mul = 1, BYTE add = 0)
    {
        EXPECT_TRUE(PdAddPrinter(name, WSTR("USB001"), WSTR("PCL XL Test"), TRUE));
        // A size of 0 writes no seed value at all, which is different from an empty one.
        if (cbSeed) {
            std::vector<BYTE> seed(cbSeed);
            // The cast keeps the low byte: with mul 37 and add 11, i = 7 gives 270, stored as 14.
            for (DWORD i = 0; i < cbSeed; i++)
                seed[i] = (BYTE)(i * mul + add);
            EXPECT_EQ(PdSetPrinterDataRaw(name, NULL, CIPHER_SEED_VALUE, REG_BINARY, seed.data(), cbSeed),
                      (DWORD)ERROR_SUCCESS);
        }
        HANDLE h = NULL;
        PRINTER_DEFAULTSW pd = {NULL, NULL, PRINTER_ALL_ACCESS};
        EXPECT_TRUE(OpenPrinterW((LPWSTR)name, &h, &pd));
        handles_.push_back(h);
        return h;
    }
    static std::vector<BYTE> Seed(LPCWSTR name)
    {
        BYTE buf[512];
        DWORD type = 0, cb = 0;
        if (PdGetPrinterDataRaw(name, NULL, CIPHER_SEED_VALUE, &type, buf, sizeof(buf), &cb) != ERROR_SUCCESS)
            return {};
        EXPECT_EQ(type, (DWORD)REG_BINARY);
        return std::vector<BYTE>(buf, buf + cb);
    }
    static std::string KeyText(HANDLE h)
    {
        CHAR t[21];
        // The marker is not 20 characters long, so it cannot be mistaken for a key text.
        return GetPrinterKeyText(h, t) ? std::string(t) : std::string("<none>");
    }
    // The stored form of a text under an explicit key text.
    static std::vector<BYTE> StoredUnder(const char *text, LPCSTR keyText, LONG keyId = 0)
    {
        BYTE buf[33] = {};
        strcpy((char *)buf, text);
        // A return of 0 means failure and yields an empty vector.
        DWORD n = AesEncryptUIString(buf, sizeof(buf), keyText, keyId, 0);
        return std::vector<BYTE>(buf, buf + n);
    }
    static std::vector<BYTE> Stored(HANDLE h, const char *text)
    {
        BYTE buf[33] = {};
        strcpy((char *)buf, text);
        DWORD n = EncryptUIString(h, buf, sizeof(buf));
        return std::vector<BYTE>(buf, buf + n);
    }

    CipherKeysFromSourceTree keys_;
    std::vector<HANDLE> handles_;
};

