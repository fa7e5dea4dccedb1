// The key file is read from the folder of the module holding the cipher code
// (for this test program: its folder in the sandbox) at the first operation
// that needs it.
#include "pdbase.h"
#include "cipher/uicipher.h"
#include "pdplat/testapi.h"
#include "cipher_test_util.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string.h>
#include <string>
#include <unistd.h>

namespace {

class KeyFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        PdSandboxReset();
        WCHAR exe[MAX_PATH];
        DWORD n = GetModuleFileNameW(NULL, exe, MAX_PATH);
        ASSERT_GT(n, 0u);
        while (n && exe[n - 1] != '\\')
            n--;
        std::u16string path(exe, exe + n);
        path += u"PDCIPHER.DAT";
        char lpath[4096];
        ASSERT_TRUE(PdToLinuxPath((LPCWSTR)path.c_str(), lpath, sizeof(lpath)));
        path_ = lpath;
        std::string dir = path_.substr(0, path_.rfind('/'));
        ASSERT_EQ(system(("mkdir -p '" + dir + "'").c_str()), 0);
        SetCipherKeys(nullptr);
    }
    void TearDown() override
    {
        unlink(path_.c_str());
        SetCipherKeys(nullptr);
    }
    void Write(const std::string &text)
    {
        std::ofstream f(path_, std::ios::binary | std::ios::trunc);
        f << text;
    }
    std::string path_;
};

TEST_F(KeyFile, ReadAtFirstUseFromTheModuleFolder)
{
    std::string text = ReadFileText(PD_CIPHER_KEYFILE);
    Write(text);
    const CIPHERKEYS *k = GetCipherKeys();
    ASSERT_NE(k, nullptr);
    CIPHERKEYS want;
    ASSERT_TRUE(ParseCipherKeys(text.data(), text.size(), &want));
    EXPECT_EQ(memcmp(k, &want, sizeof(want)), 0);

    // read once: a later change of the file is not seen by this process
    Write("damaged");
    EXPECT_EQ(GetCipherKeys(), k);
    BYTE buf[73] = "pw";
    EXPECT_EQ(DesEncryptUIStringKey(buf, sizeof(buf), 1, 0), 72u);
}

TEST_F(KeyFile, MissingOrDamagedFileLeavesNoKeyMaterial)
{
    EXPECT_EQ(GetCipherKeys(), nullptr);
    SetCipherKeys(nullptr);
    Write("DefaultKeyText=73920586147305928461\n");   // tables missing
    EXPECT_EQ(GetCipherKeys(), nullptr);
    BYTE buf[33] = "pw";
    EXPECT_EQ(AesEncryptUIString(buf, sizeof(buf), NULL, 0, 0), 0u);
    EXPECT_STREQ((char *)buf, "pw");
    // no setting changes the caller's text when the file is damaged
    for (LONG mode : {UIENC_NONE, UIENC_DES, UIENC_AES}) {
        SCOPED_TRACE(mode);
        UIENCSETTINGS set = {mode, 0, 0};
        BYTE text[81] = "a password";
        memset(text + 40, 'z', 20);
        BYTE before[81];
        memcpy(before, text, sizeof(text));
        EXPECT_EQ(EncryptUIStringWith(&set, NULL, text, sizeof(text)), 0u);
        EXPECT_EQ(EncryptUIStringAesWith(&set, NULL, text, sizeof(text)), 0u);
        EXPECT_EQ(memcmp(text, before, sizeof(text)), 0);
    }
}

} // namespace
