// Tokens, SIDs and the user of the stand-in platform.
#include <windows.h>
#include "pdplat/testapi.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// Checks how the platform reports the current user through tokens, SID text, the user name and the
// HKEY_CURRENT_USER hive. The PdSet calls change state that lives outside the fixture, so SetUp
// restores the default user and switches before each test and TearDown does so again afterwards.
// Most token checks go through TokenSidText, which reads the user of an open token and returns its
// SID as text. The caller opens and closes the token.
const char kDefaultSid[] = "S-1-5-21-1000-2000-3000-1001";

class SecurityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PdSetUserSid(kDefaultSid, u"pduser");
        PdSetThreadToken(FALSE);
        PdSetProcessTokenFails(FALSE);
        PdRegistryReset();
    }
    // Runs the same reset again so that a changed user or a failing process token does not reach
    // tests of other fixtures in the same process.
    void TearDown() override { SetUp(); }
};

// The token user's SID as text, the way a caller reads it.
std::u16string TokenSidText(HANDLE token)
{
    DWORD need = 0;
    // The first call is meant to fail: it has no buffer and just delivers the needed size.
    // GetLastError must follow directly, before another call can replace the code.
    EXPECT_FALSE(GetTokenInformation(token, TokenUser, NULL, 0, &need));
    EXPECT_EQ((DWORD)ERROR_INSUFFICIENT_BUFFER, GetLastError());
    std::vector<BYTE> buf(need);
    DWORD got = 0;
    // Failures return a marker text that matches no SID, so the comparison in the calling test
    // fails with a readable message.
    if (!GetTokenInformation(token, TokenUser, buf.data(), need, &got)) return u"<failed>";
    EXPECT_EQ(need, got);
    TOKEN_USER *tu = reinterpret_cast<TOKEN_USER *>(buf.data());
    EXPECT_TRUE(IsValidSid(tu->User.Sid));
    // The SID lies inside the caller's buffer.
    EXPECT_GE((BYTE *)tu->User.Sid, buf.data());
    // The end of the SID must not pass the end of the buffer either. As the SID is not a separate
    // allocation, buf has to live until the conversion below is done.
    EXPECT_LE((BYTE *)tu->User.Sid + GetLengthSid(tu->User.Sid), buf.data() + need);
    LPWSTR text = NULL;
    if (!ConvertSidToStringSidW(tu->User.Sid, &text)) return u"<no text>";
    std::u16string out = text;
    // The text is copied to out before it is freed; LocalFree returns NULL on success.
    EXPECT_EQ(NULL, LocalFree(text));
    return out;
}

TEST_F(SecurityTest, ProcessTokenCarriesTheDefaultUser)
{
    HANDLE token = NULL;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    EXPECT_EQ(std::u16string(u"S-1-5-21-1000-2000-3000-1001"), TokenSidText(token));

    DWORD need = 0;
    GetTokenInformation(token, TokenUser, NULL, 0, &need);
    // A SID has 8 fixed bytes (revision, count and a 6-byte authority) and 4 bytes per
    // sub-authority. The default user has five of them, 21, 1000, 2000, 3000 and 1001, so 28 bytes
    // follow the TOKEN_USER.
    EXPECT_EQ(sizeof(TOKEN_USER) + 8 + 5 * 4, need);
    std::vector<BYTE> buf(need);
    ASSERT_TRUE(GetTokenInformation(token, TokenUser, buf.data(), need, &need));
    PSID sid = reinterpret_cast<TOKEN_USER *>(buf.data())->User.Sid;
    EXPECT_EQ(5, *GetSidSubAuthorityCount(sid));
    EXPECT_EQ(21u, *GetSidSubAuthority(sid, 0));
    EXPECT_EQ(1001u, *GetSidSubAuthority(sid, 4));
    // The authority is stored with its highest byte first, so the 5 sits in the last of the six
    // bytes.
    EXPECT_EQ(5, GetSidIdentifierAuthority(sid)->Value[5]);
    EXPECT_TRUE(CloseHandle(token));
    // The buffer is still large enough, so the closed handle is the reason for this failure.
    EXPECT_FALSE(GetTokenInformation(token, TokenUser, buf.data(), need, &need));
    EXPECT_EQ((DWORD)ERROR_INVALID_HANDLE, GetLastError());
}

TEST_F(SecurityTest, ThreadTokenOnlyWhenTheTestGivesOne)
{
    HANDLE token = (HANDLE)1;
    // Clears any earlier code, so ERROR_NO_TOKEN must come from the call below.
    SetLastError(0);
    EXPECT_FALSE(OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, FALSE, &token));
    EXPECT_EQ((DWORD)ERROR_NO_TOKEN, GetLastError());
    EXPECT_EQ(NULL, token);

    PdSetThreadToken(TRUE);
    ASSERT_TRUE(OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, FALSE, &token));
    EXPECT_EQ(std::u16string(u"S-1-5-21-1000-2000-3000-1001"), TokenSidText(token));
    CloseHandle(token);

    // Stays on until TearDown, which switches it off through SetUp.
    PdSetProcessTokenFails(TRUE);
    EXPECT_FALSE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    EXPECT_EQ((DWORD)ERROR_ACCESS_DENIED, GetLastError());
}

TEST_F(SecurityTest, ImpersonationGivesOnlyThatThreadAThreadTokenOfTheOtherUser)
{
    HANDLE user = PdCreateUserToken("S-1-5-21-1000-2000-3000-2002");
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(PdCreateUserToken("not a sid"), nullptr);
    ASSERT_TRUE(ImpersonateLoggedOnUser(user));
    HANDLE token = NULL;
    ASSERT_TRUE(OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, FALSE, &token));
    EXPECT_EQ(std::u16string(u"S-1-5-21-1000-2000-3000-2002"), TokenSidText(token));
    CloseHandle(token);
    // Another thread acts as the process.
    DWORD otherErr = 0;
    // The new thread reads its own last error, because that code is kept per thread, and hands it
    // over in otherErr. The join makes the value ready before the check; had the thread found a
    // token, otherErr would still be 0.
    std::thread([&] {
        HANDLE t = NULL;
        if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, FALSE, &t))
            otherErr = GetLastError();
    }).join();
    EXPECT_EQ((DWORD)ERROR_NO_TOKEN, otherErr);
    // Still impersonating here: the process token keeps the default user while the thread token
    // shows the other one.
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    EXPECT_EQ(std::u16string(u"S-1-5-21-1000-2000-3000-1001"), TokenSidText(token));
    CloseHandle(token);

    EXPECT_TRUE(RevertToSelf());
    EXPECT_FALSE(OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, FALSE, &token));
    EXPECT_EQ((DWORD)ERROR_NO_TOKEN, GetLastError());
    // Closed after the revert, so the next call tests a stale handle on a thread that no longer
    // impersonates.
    CloseHandle(user);
    EXPECT_FALSE(ImpersonateLoggedOnUser(user));
    EXPECT_EQ((DWORD)ERROR_INVALID_HANDLE, GetLastError());
}

TEST_F(SecurityTest, UserSetByTheTestReachesTokensNameAndCurrentUserHive)
{
    ASSERT_TRUE(PdSetUserSid("S-1-5-21-7-8-9-500", u"alice"));
    HANDLE token = NULL;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    EXPECT_EQ(std::u16string(u"S-1-5-21-7-8-9-500"), TokenSidText(token));
    CloseHandle(token);

    // "alice" needs 6 characters with its terminator, so 3 are too few and the call reports 6.
    WCHAR name[3];
    DWORD cch = 3;
    EXPECT_FALSE(GetUserNameW(name, &cch));
    EXPECT_EQ((DWORD)ERROR_INSUFFICIENT_BUFFER, GetLastError());
    EXPECT_EQ(6u, cch);
    WCHAR full[16];
    cch = 16;
    ASSERT_TRUE(GetUserNameW(full, &cch));
    // GetUserNameW counts the terminator on success too, unlike the registry enumeration calls,
    // which leave it out.
    EXPECT_EQ(6u, cch);
    EXPECT_EQ(std::u16string(u"alice"), std::u16string(full));

    // HKEY_CURRENT_USER is the user's key under HKEY_USERS.
    HKEY h = NULL;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Mine", 0, NULL, 0, KEY_ALL_ACCESS, NULL,
                                             &h, NULL));
    RegCloseKey(h);
    EXPECT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_USERS, u"S-1-5-21-7-8-9-500\\Software\\Mine", 0, KEY_READ, &h));
    RegCloseKey(h);
    // Changing the user moves HKEY_CURRENT_USER to another key under HKEY_USERS, so the subkey
    // made for the user ending in 500 is not found there.
    ASSERT_TRUE(PdSetUserSid("S-1-5-21-7-8-9-501", NULL));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Mine", 0, KEY_READ, &h));
}

TEST_F(SecurityTest, SidTextsRoundTrip)
{
    // Pairs of input text and the text expected after conversion both ways. Limits covered are 15
    // sub-authorities (16 are refused) and 4294967295 as the largest one (4294967296 is refused).
    // An authority of 2^32 or more comes back in lower-case hex, while 0x000000000005 comes back
    // as plain 5.
    struct Row {
        const char16_t *in;
        const char16_t *out;  // NULL: invalid
    } rows[] = {
        {u"S-1-5-18", u"S-1-5-18"},
        {u"S-1-5-21-1000-2000-3000-1001", u"S-1-5-21-1000-2000-3000-1001"},
        {u"S-1-0", u"S-1-0"},
        {u"s-1-5-4294967295", u"S-1-5-4294967295"},
        {u"S-1-0x123456789ABC-7", u"S-1-0x123456789abc-7"},
        {u"S-1-0x000000000005-32", u"S-1-5-32"},
        {u"S-1-5-1-2-3-4-5-6-7-8-9-10-11-12-13-14-15", u"S-1-5-1-2-3-4-5-6-7-8-9-10-11-12-13-14-15"},
        {u"S-1-5-1-2-3-4-5-6-7-8-9-10-11-12-13-14-15-16", NULL},
        {u"S-2-5-18", NULL},
        {u"S-1-5-4294967296", NULL},
        {u"S-1-5-", NULL},
        {u"X-1-5-18", NULL},
        {u"", NULL},
    };
    for (const Row &row : rows) {
        // Narrows the text one character at a time for the failure message, which works because
        // the rows are plain ASCII.
        SCOPED_TRACE(std::string(row.in, row.in + std::u16string(row.in).size()));
        PSID sid = NULL;
        BOOL ok = ConvertStringSidToSidW(row.in, &sid);
        if (!row.out) {
            EXPECT_FALSE(ok);
            continue;
        }
        ASSERT_TRUE(ok);
        LPWSTR text = NULL;
        ASSERT_TRUE(ConvertSidToStringSidW(sid, &text));
        EXPECT_EQ(std::u16string(row.out), std::u16string(text));
        // Both conversions allocate their result, so the text and the SID are freed separately.
        LocalFree(text);
        LocalFree(sid);
    }
    // The test hook refuses malformed SID text just as the conversion above does.
    EXPECT_FALSE(PdSetUserSid("S-1-5-", NULL));
}

}  // namespace
