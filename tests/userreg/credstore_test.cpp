// The credential store: round trips through the user's registry hive, the
// key path of connections, values over their limits, and passwords that
// never stand in the registry in clear.
#include "pdbase.h"
#include "userreg/credstore.h"
#include "userreg/userkey.h"
#include "pdmodule.h"
#include "pdtext.h"
#include "cipher_test_util.h"
#include "pdplat/testapi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Exercises the credential store against a simulated registry, spooler and user, which the fixture
// sets to a known state before each test. A typical test opens a printer, fills the OEMDEV record,
// writes it through the store, then reads it back or looks straight into HKEY_USERS under this
// SID. Going around the store in this way lets a test check the key path, plant values the store
// would not write itself, and search the raw bytes. The module's global model is shared state: it
// supplies the maker name in the path, so it is set up and freed around each test.
const char *kSid = "S-1-5-21-1000-2000-3000-1001";

class CredStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The key object is built with the fixture, before SetUp runs. Without keys no password
        // could be enciphered, so the test stops here.
        ASSERT_TRUE(keys_.ok);
        PdRegistryReset();
        PdSpoolReset();
        PdSetUserSid(kSid, u"pduser");
        PdSetThreadToken(FALSE);
        // The test without a token turns this failure on and does not turn it off; it is cleared
        // here for the test that follows.
        PdSetProcessTokenFails(FALSE);
        InitModel(&PdModule()->Model, FALSE);
        // Zeroed memory means that a length or text a test does not fill counts as empty.
        dev_ = (OEMDEV *)calloc(1, sizeof(OEMDEV));
    }
    void TearDown() override
    {
        // Handles are closed before the spooler reset below takes away the printers they belong
        // to.
        for (HANDLE h : handles_)
            ClosePrinter(h);
        free(dev_);
        FreeModel(&PdModule()->Model);
        SetUIEncryptionSettings(nullptr);
        // Undone here rather than in the SID test, so the export comes back even if that test
        // stops at a failed assertion.
        PdSetExportAbsent(u"ADVAPI32.DLL", "ConvertSidToStringSidW", FALSE);
        PdSpoolReset();
        PdRegistryReset();
    }
    HANDLE Printer(const WCHAR *name)
    {
        // The checks are EXPECT because gtest's ASSERT macros return without a value and so cannot
        // be used in a function that returns a handle.
        EXPECT_TRUE(PdAddPrinter(name, u"USB001", u"PD Driver", TRUE));
        HANDLE h = NULL;
        EXPECT_TRUE(OpenPrinterW((LPWSTR)name, &h, NULL));
        handles_.push_back(h);
        return h;
    }
    // A password enciphered as the driver keeps it (AES, key id 1).
    SHORT Encipher(const char *clear, BYTE *field, UINT cbField)
    {
        UIENCSETTINGS s = {UIENC_AES, 1, 0};
        // Enciphering works in place and is given the whole zeroed buffer of 96 bytes. The clear
        // text goes in without its terminator and must fit in it.
        BYTE buf[96] = {};
        memcpy(buf, clear, strlen(clear));
        DWORD n = EncryptUIStringWith(&s, NULL, buf, sizeof buf);
        EXPECT_GT(n, 0u);
        EXPECT_LE(n, cbField);
        memcpy(field, buf, n);
        return (SHORT)n;
    }
    // User type 1 and server setting 3 differ from the defaults 0 and 1, so a round trip that
    // reads nothing back cannot pass unnoticed.
    void FillDev()
    {
        dev_->nUserType = 1;
        PdCopyText(dev_->szUserName, 81, u"Ada Sample");
        dev_->nUserPassLen = Encipher("user-Secret-1", dev_->byUserPass, sizeof dev_->byUserPass);
        PdCopyText(dev_->szDepartmentName, 9, "Dept0042");
        dev_->nDepartmentPassLen = Encipher("dept-Secret-2", dev_->byDepartmentPass, sizeof dev_->byDepartmentPass);
        dev_->nServerSetting = 3;
        PdCopyText(dev_->szSecurePrintId, 17, "12345678");
        dev_->nSecurePrintPassLen = Encipher("print-Secret-3", dev_->bySecurePrintPass, sizeof dev_->bySecurePrintPass);
    }
    static std::u16string UserKey(const std::u16string &sub)
    {
        std::string sid = kSid;
        // Widening char by char works because the SID is plain ASCII.
        return std::u16string(sid.begin(), sid.end()) + u"\\" + sub;
    }
    static bool KeyExists(const std::u16string &path)
    {
        HKEY k;
        if (RegOpenKeyExW(HKEY_USERS, path.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS)
            return false;
        RegCloseKey(k);
        return true;
    }
    // Writes through the registry API instead of the store, so that over-long or wrongly typed
    // values can be planted. RegCreateKeyExW also makes missing parent keys. A failed ASSERT
    // leaves this helper but not the calling test.
    static void SetValue(const std::u16string &path, const WCHAR *name, DWORD type, const void *data, DWORD cb)
    {
        HKEY k;
        ASSERT_EQ(RegCreateKeyExW(HKEY_USERS, path.c_str(), 0, NULL, 0, KEY_ALL_ACCESS, NULL, &k, NULL), ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExW(k, name, 0, type, (const BYTE *)data, cb), ERROR_SUCCESS);
        RegCloseKey(k);
    }
    // Every value's bytes below a key, depth first.
    static void CollectValues(HKEY k, std::vector<std::vector<BYTE>> &out)
    {
        for (DWORD i = 0;; i++) {
            WCHAR name[256];
            // The sizes are set again on each pass because RegEnumValueW overwrites them with the
            // lengths it found. Names must stay under 256 characters and data within 4096 bytes,
            // since an error of whatever kind ends the loop.
            DWORD cch = 256, type = 0, cb = 4096;
            std::vector<BYTE> data(4096);
            if (RegEnumValueW(k, i, name, &cch, NULL, &type, data.data(), &cb) != ERROR_SUCCESS)
                break;
            data.resize(cb);
            out.push_back(data);
        }
        for (DWORD i = 0;; i++) {
            WCHAR name[256];
            DWORD cch = 256;
            if (RegEnumKeyExW(k, i, name, &cch, NULL, NULL, NULL, NULL) != ERROR_SUCCESS)
                break;
            HKEY sub;
            if (RegOpenKeyExW(k, name, 0, KEY_READ, &sub) == ERROR_SUCCESS) {
                CollectValues(sub, out);
                RegCloseKey(sub);
            }
        }
    }
    static bool Contains(const std::vector<BYTE> &hay, const void *needle, size_t n)
    {
        // Compares plain bytes, so a match is found at odd offsets as well.
        return std::search(hay.begin(), hay.end(), (const BYTE *)needle, (const BYTE *)needle + n) != hay.end();
    }

    CipherKeysFromSourceTree keys_;
    std::vector<HANDLE> handles_;
    // Null until SetUp allocates it: gtest runs TearDown even after a fatal failure in SetUp, and
    // free accepts null.
    OEMDEV *dev_ = nullptr;
};

TEST_F(CredStoreTest, WrittenCredentialsReadBackAsTheRecordHoldsThem)
{
    HANDLE h = Printer(u"Office");
    FillDev();
    ASSERT_TRUE(WriteAuthRegValues(h, dev_));
    AUTHINFO want, got;
    // memcmp below compares whole structures, including padding and what follows each terminator,
    // so the expected side starts from zeros.
    memset(&want, 0, sizeof want);
    FillAuthInfoFromOEMDev(&want, dev_);
    InitAuthInfo(&got);
    ReadAuthRegValues(h, &got);
    EXPECT_EQ(memcmp(&want, &got, sizeof want), 0);
    EXPECT_EQ(got.nUserType, 1);
    EXPECT_EQ(std::u16string(got.szUserName), u"Ada Sample");
    EXPECT_EQ(got.nServerSetting, 3);
    EXPECT_STREQ(got.szSecurePrintId, "12345678");
    EXPECT_TRUE(KeyExists(UserKey(u"Software\\VARDEN TOLMIRA\\PD Driver\\Office\\Authentication")));
    EXPECT_TRUE(KeyExists(UserKey(u"Software\\VARDEN TOLMIRA\\PD Driver\\Office\\AccountTrack")));
    EXPECT_TRUE(KeyExists(UserKey(u"Software\\VARDEN TOLMIRA\\PD Driver\\Office\\SecurePrint")));
}

TEST_F(CredStoreTest, AUserWithoutStoredCredentialsKeepsTheDefaults)
{
    // Nothing is written before the read, so the values checked below are those InitAuthInfo set;
    // note that the server setting starts at 1, not 0.
    HANDLE h = Printer(u"Office");
    AUTHINFO a;
    InitAuthInfo(&a);
    ReadAuthRegValues(h, &a);
    EXPECT_EQ(a.nUserType, 0);
    EXPECT_EQ(a.nServerSetting, 1);
    EXPECT_EQ(a.nUserPassLen, 0);
    EXPECT_EQ(a.nDepartmentPassLen, 0);
    EXPECT_EQ(a.nSecurePrintPassLen, 0);
    EXPECT_EQ(a.szUserName[0], 0);
}

TEST_F(CredStoreTest, AConnectionAndItsNameWithoutBackslashesShareOneKey)
{
    // The two leading backslashes are dropped and the one in the middle splits the name into two
    // key levels, print-srv and Lab.
    HANDLE h = Printer(u"\\\\print-srv\\Lab");
    FillDev();
    ASSERT_TRUE(WriteAuthRegValues(h, dev_));
    std::u16string base = u"Software\\VARDEN TOLMIRA\\PD Driver\\";
    EXPECT_TRUE(KeyExists(UserKey(base + u"print-srv\\Lab\\Authentication")));
    // No key with an empty name in the path.
    HKEY k;
    ASSERT_EQ(RegOpenKeyExW(HKEY_USERS, UserKey(base).c_str(), 0, KEY_READ, &k), ERROR_SUCCESS);
    WCHAR name[64];
    DWORD cch = 64;
    ASSERT_EQ(RegEnumKeyExW(k, 0, name, &cch, NULL, NULL, NULL, NULL), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(name), u"print-srv");
    // The first call left 9 here, the length of print-srv, so the buffer size has to be restored.
    // Index 1 must find nothing: an extra key with an empty name would show up as a second entry.
    cch = 64;
    EXPECT_EQ(RegEnumKeyExW(k, 1, name, &cch, NULL, NULL, NULL, NULL), ERROR_NO_MORE_ITEMS);
    RegCloseKey(k);
    WCHAR path[260];
    ASSERT_TRUE(BuildUserRegPath(h, path));
    EXPECT_EQ(std::u16string(path), u"Software\\VARDEN TOLMIRA\\PD Driver\\print-srv\\Lab");
}

TEST_F(CredStoreTest, ValuesOverTheirLimitsAreNotRead)
{
    HANDLE h = Printer(u"Office");
    std::u16string base = UserKey(u"Software\\VARDEN TOLMIRA\\PD Driver\\Office\\");
    // Each value once at its limit (read) and once beyond it (left alone).
    std::u16string name80(80, u'n'), name81(81, u'n');
    std::vector<BYTE> pass81(81, 0xA5), pass82(82, 0xA5), pass73(73, 0x5A), pass74(74, 0x5A);
    std::u16string dept8 = u"Dept0008", dept9 = u"Dept00009", id16(16, u'7'), id17(17, u'7');
    // Sizes are in bytes with the terminator: 80 characters make 81 * 2 = 162 and are read, 81
    // make 164 and are not. Likewise 8 characters of a department name take 18 bytes and 16 of an
    // ID take 34. Passwords are binary and have no terminator, so 81 and 73 are the limits
    // themselves.
    struct Case {
        const WCHAR *sub, *value;
        DWORD type;
        const void *data;
        DWORD cb;
        bool read;
    } cases[] = {
        {u"Authentication", u"UserName", REG_SZ, name80.c_str(), 162, true},
        {u"Authentication", u"UserName", REG_SZ, name81.c_str(), 164, false},
        {u"Authentication", u"UserPass", REG_BINARY, pass81.data(), 81, true},
        {u"Authentication", u"UserPass", REG_BINARY, pass82.data(), 82, false},
        {u"AccountTrack", u"DepartmentName", REG_SZ, dept8.c_str(), 18, true},
        {u"AccountTrack", u"DepartmentName", REG_SZ, dept9.c_str(), 20, false},
        {u"AccountTrack", u"DepartmentPass", REG_BINARY, pass73.data(), 73, true},
        {u"AccountTrack", u"DepartmentPass", REG_BINARY, pass74.data(), 74, false},
        {u"SecurePrint", u"ID", REG_SZ, id16.c_str(), 34, true},
        {u"SecurePrint", u"ID", REG_SZ, id17.c_str(), 36, false},
        {u"SecurePrint", u"Pass", REG_BINARY, pass73.data(), 73, true},
        {u"SecurePrint", u"Pass", REG_BINARY, pass74.data(), 74, false},
        // Another type than the value has is not read either.
        {u"Authentication", u"UserType", REG_SZ, u"1", 4, false},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(std::string(c.value, c.value + PdTextLen(c.value, 64)) + " " + std::to_string(c.cb));
        // Starting from an empty registry leaves the planted value as the only one the read can
        // find.
        PdRegistryReset();
        PdSetUserSid(kSid, u"pduser");
        SetValue(base + c.sub, c.value, c.type, c.data, c.cb);
        AUTHINFO a, before;
        InitAuthInfo(&a);
        // The fields get marks that differ from the planted data, such as type 7 against the text
        // 1 and fill 0x11 against 0xA5. A value that is read therefore changes the structure, and
        // one that is refused leaves it as it was.
        memset(a.szUserName, 0, sizeof a.szUserName);
        a.szUserName[0] = u'?';
        a.nUserType = 7;
        a.szDepartmentName[0] = '?';
        a.szSecurePrintId[0] = '?';
        memset(a.byUserPass, 0x11, sizeof a.byUserPass);
        memset(a.byDepartmentPass, 0x22, sizeof a.byDepartmentPass);
        memset(a.bySecurePrintPass, 0x33, sizeof a.bySecurePrintPass);
        before = a;
        ReadAuthRegValues(h, &a);
        EXPECT_EQ(memcmp(&a, &before, sizeof a) != 0, c.read);
        if (c.read && c.type == REG_BINARY) {
            // The subkey decides which of the three lengths belongs to the case; the length read
            // must equal the number of bytes planted.
            SHORT len = std::u16string(c.sub) == u"Authentication" ? a.nUserPassLen
                        : std::u16string(c.sub) == u"AccountTrack" ? a.nDepartmentPassLen
                                                                   : a.nSecurePrintPassLen;
            EXPECT_EQ((DWORD)len, c.cb);
        }
    }
}

TEST_F(CredStoreTest, PasswordsNeverStandInTheRegistryInClear)
{
    HANDLE h = Printer(u"Office");
    FillDev();
    // A recorded length beyond its field stores nothing past the field.
    dev_->nDepartmentPassLen = 200;
    ASSERT_TRUE(WriteAuthRegValues(h, dev_));
    HKEY users;
    // A null subkey opens HKEY_USERS itself, so the search covers the whole hive and not just the
    // driver's own keys.
    ASSERT_EQ(RegOpenKeyExW(HKEY_USERS, NULL, 0, KEY_READ, &users), ERROR_SUCCESS);
    std::vector<std::vector<BYTE>> values;
    CollectValues(users, values);
    RegCloseKey(users);
    // Keeps the search from passing on an empty list. Eight is the number of settings FillDev
    // makes, not counting the password lengths: type, server setting, two names, an ID and three
    // passwords.
    ASSERT_GE(values.size(), 8u);
    for (const char *clear : {"user-Secret-1", "dept-Secret-2", "print-Secret-3"}) {
        // Registry text is UTF-16, so the wide form is looked for as well: user-Secret-1 has 13
        // characters and is searched as 26 bytes.
        std::u16string wide(clear, clear + strlen(clear));
        for (auto &v : values) {
            EXPECT_FALSE(Contains(v, clear, strlen(clear))) << clear;
            EXPECT_FALSE(Contains(v, wide.data(), wide.size() * 2)) << clear;
        }
    }
    AUTHINFO a;
    InitAuthInfo(&a);
    ReadAuthRegValues(h, &a);
    // The password with the impossible length reads back as empty, while the user password beside
    // it is stored in full: one bad length does not stop the rest.
    EXPECT_EQ(a.nDepartmentPassLen, 0);
    EXPECT_EQ(a.nUserPassLen, dev_->nUserPassLen);
}

TEST_F(CredStoreTest, AnEmptyPasswordIsAValueOfNoBytes)
{
    HANDLE h = Printer(u"Office");
    FillDev();
    dev_->nUserPassLen = 0;
    ASSERT_TRUE(WriteAuthRegValues(h, dev_));
    HKEY k;
    // Opens the key directly to tell a value of zero bytes from a missing one, which a plain read
    // through the store would not show.
    ASSERT_TRUE(OpenAuthenticationRegKey(h, &k));
    DWORD type = 0, cb = 99;
    BYTE buf[8];
    EXPECT_EQ(RegQueryValueExW(k, u"UserPass", NULL, &type, buf, &cb), ERROR_SUCCESS);
    EXPECT_EQ(type, (DWORD)REG_BINARY);
    EXPECT_EQ(cb, 0u);
    BYTE pass[81];
    // Starts at 99 so that the 0 expected below has to come from the read.
    SHORT len = 99;
    EXPECT_TRUE(ReadUserPassRegValue(k, pass, &len));
    EXPECT_EQ(len, 0);
    RegCloseKey(k);
    EXPECT_FALSE(WriteUserNameRegValue(NULL, u"x"));
    EXPECT_FALSE(WriteDepartmentNameRegValue(k, NULL));
}

TEST_F(CredStoreTest, TheMakerNameOfTheModelNamesTheKey)
{
    HANDLE h = Printer(u"Office");
    // Set after the printer is opened but before the write, which shows that the path takes the
    // maker name from the model at the time of writing. The next SetUp initializes the model anew.
    SetModelMakerNameA(&PdModule()->Model, "Acme Office Systems");
    FillDev();
    ASSERT_TRUE(WriteAuthRegValues(h, dev_));
    EXPECT_TRUE(KeyExists(UserKey(u"Software\\Acme Office Systems\\PD Driver\\Office\\Authentication")));
}

TEST_F(CredStoreTest, SidTextBuiltByHandMatchesTheSystemsAndSizesItsBuffer)
{
    // The last two cases stand on either side of the 32-bit limit for the authority: 4294967295 is
    // the largest written in decimal, and a larger one is written as 0x with twelve hex digits.
    struct {
        const char16_t *sid;
        const char16_t *text;
    } cases[] = {
        {u"S-1-5-18", u"S-1-5-18"},
        {u"S-1-5-21-1000-2000-3000-1001", u"S-1-5-21-1000-2000-3000-1001"},
        {u"S-1-0x0123456789ab-7", u"S-1-0x0123456789ab-7"},
        {u"S-1-4294967295-1", u"S-1-4294967295-1"},
    };
    for (auto &c : cases) {
        PSID sid = NULL;
        ASSERT_TRUE(ConvertStringSidToSidW(c.sid, &sid));
        WCHAR out[128];
        // The result is the length without the terminator, so S-1-5-18 gives 8 and needs a buffer
        // of 9.
        EXPECT_EQ(FormatSidString(sid, out, 128), PdTextLen(c.text, 128));
        EXPECT_EQ(std::u16string(out), c.text);
        EXPECT_EQ(FormatSidString(sid, out, (DWORD)PdTextLen(c.text, 128)), 0u); // no room for the terminator
        // ConvertStringSidToSidW allocates the SID, and the caller must release it with LocalFree.
        LocalFree(sid);
    }
    HANDLE tok;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &tok));
    EXPECT_EQ(GetTokenSidString(tok, NULL, NULL), (DWORD)ERROR_INVALID_PARAMETER);
    DWORD cch = 0;
    // A null buffer with a count of 0 asks for the size: 28 characters of SID text and the
    // terminator make 29.
    EXPECT_EQ(GetTokenSidString(tok, NULL, &cch), (DWORD)ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(cch, 29u);
    WCHAR text[29];
    EXPECT_EQ(GetTokenSidString(tok, text, &cch), (DWORD)ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(text), u"S-1-5-21-1000-2000-3000-1001");
    // Without the system's conversion the text is built by hand.
    PdSetExportAbsent(u"ADVAPI32.DLL", "ConvertSidToStringSidW", TRUE);
    // The count is both input and output, so it is set again before the second conversion.
    cch = 29;
    EXPECT_EQ(GetTokenSidString(tok, text, &cch), (DWORD)ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(text), u"S-1-5-21-1000-2000-3000-1001");
    CloseHandle(tok);
}

TEST_F(CredStoreTest, WithoutATokenTheCurrentUsersKeyServes)
{
    // SetUp has already taken away the thread token, so with this there is no token to read a SID
    // from and the key must land under HKEY_CURRENT_USER.
    PdSetProcessTokenFails(TRUE);
    HKEY k;
    ASSERT_EQ(CreateUserRegKey(u"Software\\Probe", &k), (DWORD)ERROR_SUCCESS);
    RegCloseKey(k);
    HKEY cu;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Probe", 0, KEY_READ, &cu), ERROR_SUCCESS);
    RegCloseKey(cu);
    EXPECT_EQ(CreateUserRegKey(u"x", NULL), (DWORD)ERROR_INVALID_PARAMETER);
}

} // namespace
