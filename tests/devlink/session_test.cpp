// Connections to the scripted device: the library's binding, the login
// attempts in their order, the results and error words, the middle-server
// cache kept current, and the answer list sent at login.
#include "lnkfixture.h"
#include "loginmsg.h"
#include "userreg/userkey.h"

#include <algorithm>
#include <memory>

namespace {

// No config line is given, so the device answers with port 443 and access flag 1. It looks at the
// lock before the password, so bob is denied even with the right one.
const char kAccounts[] =
    "authtype Device\n"
    "account alice Secret-1\n"
    "account bob Other-2 locked\n";

// Owns the login record on the heap and can be moved but not copied. The pointer from get() is
// only lent and dies with the block, so the block has to outlive the connect call that takes it.
struct OemBlock {
    std::unique_ptr<OEMDEV> p{new OEMDEV()};
    OEMDEV *operator->() { return p.get(); }
    OEMDEV *get() { return p.get(); }
};

// Builds a login record the way the connect calls expect it: names in plain text, both passwords
// enciphered, each with the length Encipher returned beside it. Fields not set here stay zero,
// including the answer list.
OemBlock User(BYTE type, const char16_t *name, const char *pass)
{
    OemBlock o;
    memset(o.get(), 0, sizeof(OEMDEV));
    o->nUserType = type;
    // The loop copies no terminator; the zeroed block supplies it.
    for (size_t i = 0; name[i] && i < 80; i++)
        o->szUserName[i] = name[i];
    o->nUserPassLen = DevLink::Encipher(pass, o->byUserPass, sizeof o->byUserPass);
    strcpy(o->szDepartmentName, "D042");
    o->nDepartmentPassLen = DevLink::Encipher("dept-pw", o->byDepartmentPass, sizeof o->byDepartmentPass);
    o->nServerSetting = 3;
    return o;
}

// Widens the text unit by unit so that gtest can compare and print it. Null becomes an empty
// string, so two missing messages would compare equal; ResultMessageLookup asserts separately that
// text 420 exists.
std::wstring W(const WCHAR *t)
{
    std::wstring s;
    for (; t && *t; t++)
        s += (wchar_t)*t;
    return s;
}

using LinkSession = DevLink;

// One attempt of the hidden connect against the device's accounts: the
// result, the error word and the message it turns into.
TEST_F(LinkSession, HiddenLoginResultsAndTheirMessages)
{
    // Alice's two passwords differ only in the case of one letter, which is enough for a refusal.
    // Result 4 covers all three refusals, so only the error word tells messages 425, 426 and 427
    // apart.
    struct Case {
        const char16_t *user;
        const char *pass;
        LONG result;
        const char *word;
        LONG msg;
    } cases[] = {
        {u"alice", "Secret-1", 0, "", 420},
        {u"alice", "secret-1", 4, "AuthIllegalPassword", 427},
        {u"bob", "Other-2", 4, "AuthAccessDenied", 426},
        {u"carol", "x", 4, "AuthIllegalAccount", 425},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pass);
        Script(kAccounts);
        OemBlock o = User(1, c.user, c.pass);
        BYTE *s = LAPI_Hidden_StartupAndConnect(h_, o.get(), "192.0.2.7", FALSE);
        // A refused login still gives a session, because the caller needs its result and error
        // word. Null is kept for connections that never got as far as a login.
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(Result(s), c.result);
        EXPECT_EQ(ErrorText(s), c.word);
        LONG logged;
        // The session is a plain byte block with fields at fixed offsets, so values are copied out
        // instead of being read through a cast pointer that would assume alignment.
        memcpy(&logged, s + LAPIS_LOGGEDIN, 4);
        EXPECT_EQ(logged, c.result == 0 ? 1 : 0);
        EXPECT_EQ(W(FindMessageStr(Result(s), ErrorText(s).c_str())), W(GetLoginMessageText(c.msg)));
        // Cleanup has to come after the last read of the session and before the call list is
        // compared, since ending the session is what adds the closing calls.
        LAPI_Cleanup(s);
        std::vector<std::string> want = {"LAPIConfigurationCheck", "LAPIAccessInit", "LAPIGetAuthCapability",
                                         "LAPILogin"};
        // The library is asked for its error word only after result 4, and a logout follows only a
        // login that succeeded. The access is closed in both cases.
        if (c.result == 4)
            want.push_back("LAPIGetErrorDetail");
        if (c.result == 0)
            want.push_back("LAPILogout");
        want.push_back("LAPIAccessEnd");
        EXPECT_EQ(Calls(), want);
        EXPECT_EQ(GetLAPITable()->hModule, nullptr);
        // The device saw the user and the deciphered password; the log keeps
        // only whether it matched.
        EXPECT_EQ(Log().find(c.pass), std::string::npos);
    }
}

TEST_F(LinkSession, ConfigurationAddressAndRecordLayout)
{
    // Result 0, port 8443, access flag 2, no refusal. The port and flag answered by the check must
    // be handed on to LAPIAccessInit, which the second log line proves.
    Script("config 0 8443 2 0\nauthtype MiddleServer\ntracktype Password\n");
    BYTE *s = LAPI_StartupAndGetAuth(h_, "device.example");
    ASSERT_NE(s, nullptr);
    EXPECT_NE(Log().find("LAPIConfigurationCheck 0 31.09 device.example"), std::string::npos);
    EXPECT_NE(Log().find("LAPIAccessInit 0 0 0 device.example 8443 2"), std::string::npos);
    WORD port;
    memcpy(&port, s + LAPIS_PORT, 2);
    EXPECT_EQ(port, 8443);
    EXPECT_EQ(s[LAPIS_ACCESSFLAG], 2);
    EXPECT_EQ(LAPI_GetAuthType(s), LAPI_AUTH_MIDDLESERVER);
    EXPECT_EQ(LAPI_GetAccountTrackType(s), LAPI_TRACK_PASSWORD);
    EXPECT_EQ(ErrorText(s), "");
    HMODULE lib;
    memcpy(&lib, s + LAPIS_MODULE, sizeof lib);
    // The session carries the same module handle as the shared table. This has to be compared
    // before the cleanup, which may release the library.
    EXPECT_EQ(lib, GetLAPITable()->hModule);
    LAPI_Cleanup(s);

    // Types compare whole: a longer or shorter word is no type.
    for (const char *t : {"Devic", "DeviceX", "device", "Server", "None"}) {
        Script(std::string("authtype ") + t + "\n");
        s = LAPI_StartupAndGetAuth(h_, "a");
        ASSERT_NE(s, nullptr);
        LONG want = !strcmp(t, "Server") ? 2 : !strcmp(t, "None") ? 1 : 0;
        EXPECT_EQ(LAPI_GetAuthType(s), want) << t;
        LAPI_Cleanup(s);
    }
}

// Every way the connection cannot be opened gives null, frees the library
// and leaves no access handle open.
TEST_F(LinkSession, ConnectionRefusedEveryWay)
{
    // Result 4 is the one that makes the code ask for an error word; 7 does not. In "refused" the
    // check itself succeeds with 0, but its refusal byte of 1 ends the attempt. LAPIAccessEnd
    // appears only in the last case, the only one where an access handle was given.
    struct Case {
        const char *name;
        const char *script;
        std::vector<std::string> calls;
    } cases[] = {
        {"unreachable", "config 7 0 0 0\n", {"LAPIConfigurationCheck"}},
        {"config word", "config 4 0 0 0\n", {"LAPIConfigurationCheck", "LAPIGetErrorDetail"}},
        {"refused", "config 0 443 1 1\n", {"LAPIConfigurationCheck"}},
        {"no access", "noaccess\n", {"LAPIConfigurationCheck", "LAPIAccessInit"}},
        {"capability", "capability 4\n",
         {"LAPIConfigurationCheck", "LAPIAccessInit", "LAPIGetAuthCapability", "LAPIGetErrorDetail",
          "LAPIAccessEnd"}},
    };
    OemBlock o = User(1, u"alice", "Secret-1");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Script(c.script);
        EXPECT_EQ(LAPI_StartupAndGetAuth(h_, "192.0.2.7"), nullptr);
        EXPECT_EQ(Calls(), c.calls);
        EXPECT_EQ(GetLAPITable()->hModule, nullptr);
        // The script is set again so that the hidden connect is measured from an empty log. It
        // must stop at the same call as the query did, before any login.
        Script(c.script);
        EXPECT_EQ(LAPI_Hidden_StartupAndConnect(h_, o.get(), "192.0.2.7", FALSE), nullptr);
        EXPECT_EQ(Calls(), c.calls);
    }
    EXPECT_EQ(PdGetMessageBoxCount(), 0u);
}

TEST_F(LinkSession, LibraryOrOneExportMissing)
{
    OemBlock o = User(1, u"alice", "Secret-1");
    Script(kAccounts);
    // LAPIGetFileInfo takes no part in connecting, yet its absence must fail the whole load and
    // leave the table empty. A partly filled table would let a later call go through a null
    // pointer.
    PdSetExportAbsent(u"PDLNKAPI.DLL", "LAPIGetFileInfo", TRUE);
    EXPECT_EQ(LoadLAPILibrary(), nullptr);
    EXPECT_EQ(GetLAPITable()->LAPILogin, nullptr);
    EXPECT_EQ(LAPI_StartupAndGetAuth(h_, "192.0.2.7"), nullptr);
    EXPECT_EQ(LAPI_Hidden_StartupAndConnect(h_, o.get(), "192.0.2.7", FALSE), nullptr);
    EXPECT_EQ(LAPI_StartupAndConnect(NULL, h_, o.get(), "192.0.2.7", FALSE), nullptr);
    EXPECT_EQ(Log(), "");
    // The export is put back before the module is hidden, so that the next failures have one cause
    // only.
    PdSetExportAbsent(u"PDLNKAPI.DLL", "LAPIGetFileInfo", FALSE);

    PdSetModuleAbsent(u"PDLNKAPI.DLL", TRUE);
    EXPECT_EQ(LAPI_StartupAndGetAuth(h_, "192.0.2.7"), nullptr);
    EXPECT_EQ(LAPI_Hidden_StartupAndConnect(h_, o.get(), "192.0.2.7", FALSE), nullptr);
    EXPECT_EQ(Log(), "");
    // The visible connect above is counted too: a missing library is silent there, while a refused
    // login shows a box.
    EXPECT_EQ(PdGetMessageBoxCount(), 0u);
    PdSetModuleAbsent(u"PDLNKAPI.DLL", FALSE);

    HMODULE lib = LoadLAPILibrary();
    ASSERT_NE(lib, nullptr);
    EXPECT_NE(GetLAPITable()->LAPIGetDeviceInfoDetail, nullptr);
    FreeLAPILibrary(lib);
    EXPECT_EQ(GetLAPITable()->LAPILogin, nullptr);
}

// Two connections open at once, as jobs that log in together on two
// threads hold them: the one that ends first leaves the library's table to
// the other, which still logs out and closes its own access; the library
// goes with the last.
TEST_F(LinkSession, TwoConnectionsOpenAtOnceEachEndWhole)
{
    Script(kAccounts);
    OemBlock o = User(1, u"alice", "Secret-1");
    BYTE *first = LAPI_Hidden_StartupAndConnect(h_, o.get(), "192.0.2.7", FALSE);
    ASSERT_NE(first, nullptr);
    BYTE *second = LAPI_Hidden_StartupAndConnect(h_, o.get(), "192.0.2.8", FALSE);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Result(first), 0);
    EXPECT_EQ(Result(second), 0);
    // The later connection ends first. One reference must remain and the table must stay filled,
    // or the first session could no longer log out.
    LAPI_Cleanup(second);
    EXPECT_NE(GetLAPITable()->LAPILogout, nullptr);
    EXPECT_EQ(PdGetModuleRefCount(u"PDLNKAPI.DLL"), 1);
    LAPI_Cleanup(first);
    EXPECT_EQ(GetLAPITable()->hModule, nullptr);
    EXPECT_EQ(PdGetModuleRefCount(u"PDLNKAPI.DLL"), 0);
    // Both sessions get the same handle from the device, so the log cannot tell them apart;
    // counting two logouts and two closed accesses is what shows that each ended.
    const std::vector<std::string> calls = Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "LAPILogout"), 2);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "LAPIAccessEnd"), 2);
}

// The attempts of the visible connect, by user type, middle-server flag and
// the device's byte that asks for no record without a user.
TEST_F(LinkSession, VisibleConnectAttemptOrder)
{
    // A public user is first tried without a name, then with the record's name, here alice, whose
    // account accepts the second try. A registered user goes from mode 2 to mode 0. Unlike the
    // hidden connect, this one returns null when the last attempt is refused.
    struct Case {
        const char *name;
        const char *script;
        BYTE type;
        BOOL middle;
        bool connected;
        std::vector<std::string> logins;  // the login lines' second words
    } cases[] = {
        {"public, device lets anyone in", "anonymous 0\n", 0, FALSE, true, {"mode=2"}},
        {"public refused, registered retry", "anonymous 4 AuthIllegalAccount\naccount alice Secret-1\n", 0, FALSE,
         true, {"mode=2", "mode=2"}},
        {"registered with middle server", "authtype MiddleServer\nmslogin 0\n", 1, TRUE, true, {"list"}},
        {"no record without a user", "nouser 1\nanonymous 0\n", 0, FALSE, true, {"null"}},
        {"both refused", "anonymous 4 AuthIllegalAccount\n", 1, FALSE, false, {"mode=2", "mode=0"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Script(c.script);
        // Boxes are counted per case, and index 0 below must mean this case's box.
        PdMessageBoxReset();
        OemBlock o = User(c.type, c.type ? u"nobody" : u"alice", "Secret-1");
        BYTE *s = LAPI_StartupAndConnect(NULL, h_, o.get(), "192.0.2.7", c.middle);
        EXPECT_EQ(s != nullptr, c.connected);
        std::vector<std::string> logins;
        std::istringstream in(Log());
        std::string line;
        // The word after "LAPILogin " starts at position 10. For "LAPILogin mode=2 user=" the next
        // space ends it, giving "mode=2"; "LAPILogin null" has no further space, so the huge count
        // is clamped and "null" is taken to the end of the line.
        while (std::getline(in, line))
            if (line.rfind("LAPILogin ", 0) == 0)
                logins.push_back(line.substr(10, line.find(' ', 10) - 10));
        EXPECT_EQ(logins, c.logins);
        EXPECT_EQ(PdGetMessageBoxCount(), c.connected ? 0u : 1u);
        if (!c.connected) {
            PDMESSAGEBOXLOG box;
            ASSERT_TRUE(PdGetMessageBox(0, &box));
            EXPECT_EQ(box.uType & MB_ICONMASK, (UINT)MB_ICONINFORMATION);
        }
        // For the refused case this passes null, which the cleanup has to accept.
        LAPI_Cleanup(s);
    }
}

TEST_F(LinkSession, ErrorWordIsCopiedAndBounded)
{
    // No account exists, so the login fails with a word of 5000 letters. The session keeps what
    // fits with a terminator, and a word that matches nothing gives message 422.
    Script("authtype Device\nlongword 5000\n");
    OemBlock o = User(1, u"nobody", "x");
    BYTE *s = LAPI_Hidden_StartupAndConnect(h_, o.get(), "a", FALSE);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(ErrorText(s), std::string(LAPI_ERRTEXT_BYTES - 1, 'x'));
    EXPECT_EQ(W(FindMessageStr(Result(s), ErrorText(s).c_str())), W(GetLoginMessageText(422)));
    LAPI_Cleanup(s);
}

TEST_F(LinkSession, ResultMessageLookup)
{
    ASSERT_NE(GetLoginMessageText(420), nullptr);
    // Result 0 ignores the word, and 1 and 6 give 424 whatever it is, even null. Results 4 and 9
    // go by the word, compared whole but without regard to case: "AuthServe" and "AuthServerBusyX"
    // both fall to 422.
    struct Case {
        LONG result;
        const char *word;
        LONG msg;
    } cases[] = {
        {0, "AuthIllegalPassword", 420}, {1, NULL, 424},   {6, "AuthServerBusy", 424},
        {4, "authillegalpassword", 427}, {4, "AUTHSERVERBUSY", 433}, {4, "AuthServe", 422},
        {4, "AuthServerBusyX", 422},     {4, NULL, 422},   {4, "AuthServerError", 431},
        {9, "AuthNotFoundTrack", 435},
    };
    for (const Case &c : cases)
        EXPECT_EQ(W(FindMessageStr(c.result, c.word)), W(GetLoginMessageText(c.msg)))
            << c.result << " " << (c.word ? c.word : "-");
    EXPECT_EQ(W(GetMessageStrCaption()), W(GetLoginMessageText(8)));
}

TEST_F(LinkSession, LanguageCodes)
{
    // Known tags are matched without regard to case and rewritten in the table's spelling, so "XH"
    // becomes "xh". The last tag has 36 characters and is cut to 31: 26 letters and "01234".
    struct Case {
        const char *tag, *code;
    } cases[] = {{"ZH-TW", "Zh_Tw"}, {"zh-cn", "Zh_Cn"}, {"FR", "Fr"},     {"EN", "En"},
                 {"EN-GB", "EN-GB"}, {"EN-US", "EN-US"}, {"XH", "xh"},   {"other", "Other"},
                 {"", ""},           {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234"}};
    for (const Case &c : cases) {
        CHAR code[32];
        // Filling the buffer first means the zero expected in the last byte must have been written
        // by the call, even for a short code.
        memset(code, 'x', sizeof code);
        MiddleServerLanguageCode(c.tag, code);
        EXPECT_STREQ(code, c.code);
        EXPECT_EQ(code[31], 0);
    }
    EXPECT_STREQ(g_MsLanguageCodes[0], "Ja");
    EXPECT_STREQ(g_MsLanguageCodes[27], "Pl");
    EXPECT_STREQ(g_MsLanguageCodes[MS_LANGUAGE_CODES - 1], "Other");
}

// The middle-server cache follows the device's setting id.
TEST_F(LinkSession, MiddleServerCacheRefresh)
{
    // The cache is kept only while this feature is on; the last step switches it off again.
    PdModule()->Model.pFeatureSet->caps.bInterimAuthenticSetting = TRUE;
    const std::string device = "authtype MiddleServer\nsettingid 7\nmsinterim SCR1\nmsitem 1 ctl01 Name dflt\n";
    LONG id = 0;

    Script(device);
    // Opening the connection is enough to fill the cache; no login is involved.
    BYTE *s = LAPI_StartupAndGetAuth(h_, "a");
    ASSERT_NE(s, nullptr);
    LAPI_Cleanup(s);
    EXPECT_NE(Log().find("LAPIGetMiddleServerSetting"), std::string::npos);
    ASSERT_TRUE(LoadControlInfo(h_, &id, NULL));
    EXPECT_EQ(id, 7);
    HKEY key;
    ASSERT_TRUE(OpenMiddleServerKey(h_, &key));
    DWORD type = 0, cb = 0;
    EXPECT_EQ(RegQueryValueExW(key, u"ControlInfo", NULL, &type, NULL, &cb), (LONG)ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(type, (DWORD)REG_BINARY);
    EXPECT_EQ(cb, (DWORD)CONTROLINFO_BYTES);

    // The same id: nothing fetched.
    Script(device);
    s = LAPI_StartupAndGetAuth(h_, "a");
    LAPI_Cleanup(s);
    EXPECT_EQ(Log().find("LAPIGetMiddleServerSetting"), std::string::npos);

    // A new id whose set cannot be read: the stale cache goes.
    Script("authtype MiddleServer\nsettingid 8\nmsfail 4 MsError\n");
    // Id 8 differs from the cached 7, so a fetch is tried and fails. The connection survives with
    // the error word, but the items of setting 7 must not be kept for setting 8.
    s = LAPI_StartupAndGetAuth(h_, "a");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(ErrorText(s), "MsError");
    LAPI_Cleanup(s);
    EXPECT_FALSE(LoadControlInfo(h_, &id, NULL));

    // Another authentication type deletes the cache.
    Script(device);
    // The previous step removed the cache, so it is filled again. The next script keeps id 7,
    // which leaves the changed type as the only reason for deletion.
    LAPI_Cleanup(LAPI_StartupAndGetAuth(h_, "a"));
    ASSERT_TRUE(LoadControlInfo(h_, &id, NULL));
    Script("authtype Device\nsettingid 7\n");
    LAPI_Cleanup(LAPI_StartupAndGetAuth(h_, "a"));
    EXPECT_FALSE(LoadControlInfo(h_, &id, NULL));

    // Without the feature the cache is left alone.
    Script(device);
    LAPI_Cleanup(LAPI_StartupAndGetAuth(h_, "a"));
    PdModule()->Model.pFeatureSet->caps.bInterimAuthenticSetting = FALSE;
    Script("authtype Device\n");
    LAPI_Cleanup(LAPI_StartupAndGetAuth(h_, "a"));
    EXPECT_TRUE(LoadControlInfo(h_, &id, NULL));
}

// The answers of the private DEVMODE, deciphered into the list the library
// takes: one value per answer, by kind.
TEST_F(LinkSession, AnswerListByKind)
{
    MSAUTHINPUT in;
    memset(&in, 0, sizeof in);
    strcpy(in.szInterimScreenId, "SCREEN-1");
    strcpy(in.szLanguage, "En");
    auto item = [&](int i) { return (BYTE *)&in.Item[i]; };
    // Writes one answer: control id at 0, kind at 32, enciphered text at the given place, its
    // 16-bit length at the next even offset after the field. For kind 1 the field ends at 34 + 401
    // = 435, so the length sits at 436.
    auto put = [&](int i, int kind, size_t at, size_t cap, size_t lenAt, const char *text) {
        BYTE *it = item(i);
        snprintf((char *)it, 32, "ctl%02d", i);
        it[32] = (BYTE)kind;
        SHORT n = Encipher(text, it + at, cap);
        memcpy(it + lenAt, &n, 2);
    };
    put(0, 1, 34, 401, 436, "typed text");
    // A number answer keeps its leading number only, so "-42abc" is sent as "-42". For kind 3
    // below, "5" becomes "true" and "0" becomes "false".
    put(1, 2, 34, 17, 52, "-42abc");
    put(2, 3, 34, 17, 52, "5");
    put(3, 3, 34, 17, 52, "0");
    put(4, 6, 34, 33, 68, "choice-b");
    put(5, 5, 34, 401, 436, "static");
    item(6)[32] = 7;
    strcpy((char *)item(6), "table");
    put(7, 9, 34, 401, 436, "record nine");
    // A date and time with offset -9:30.
    BYTE *dt = item(8);
    strcpy((char *)dt, "when");
    dt[32] = 4;
    dt[34] = 4;
    const char *f[7] = {"2026", "3", "4", "5", "6", "-9", "30"};
    // Seven fields of 17 bytes, each length at the next even offset: 35 + 17 = 52, and 54 + 17 =
    // 71 gives 72.
    const size_t at[7] = {35, 54, 74, 94, 114, 134, 154}, len[7] = {52, 72, 92, 112, 132, 152, 172};
    for (int k = 0; k < 7; k++) {
        SHORT n = Encipher(f[k], dt + at[k], 17);
        memcpy(dt + len[k], &n, 2);
    }
    put(9, 10, 34, 401, 436, "record ten");
    in.nItemCount = 12;  // more than the list holds: cut to 10

    MSAUTHLIST *list = BuildMiddleServerItemList(h_, &in);
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list->pszInterimId, "SCREEN-1");
    ASSERT_EQ(list->nItems, 10);
    const char *want[10] = {"typed text", "-42",    "true",        "false", "choice-b",
                            "static",     nullptr,  "record nine", "2026,03,04,05,06,-09,-30", "record ten"};
    for (int i = 0; i < 10; i++) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(list->Item[i].pszControlId, i == 6 ? "table" : i == 8 ? "when" : ("ctl0" + std::to_string(i)).c_str());
        if (!want[i]) {
            EXPECT_EQ(list->Item[i].nValues, 0);
            EXPECT_EQ(list->Item[i].apszValue[0], nullptr);
        } else {
            EXPECT_EQ(list->Item[i].nValues, 1);
            EXPECT_STREQ(list->Item[i].apszValue[0], want[i]);
        }
    }
    FreeMiddleServerItemList(list);

    // A damaged enciphered length is an empty answer, never a read past the
    // field.
    SHORT bad = 30000;
    memcpy(item(0) + 436, &bad, 2);
    in.nItemCount = 1;
    list = BuildMiddleServerItemList(h_, &in);
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list->Item[0].apszValue[0], "");
    FreeMiddleServerItemList(list);
}

TEST_F(LinkSession, DateTimeAnswerForms)
{
    // The first value picks the parts: 1 date and time, 2 date, 3 time, 4 all with the offset;
    // others give an empty text. Left-out parts keep their commas, so positions stay fixed. A
    // minus on the hours also applies to the minutes: "-0" and "30" give "00,-30", while zero
    // minutes stay "00".
    struct Case {
        BYTE shown;
        const char *zh, *zm, *want;
    } cases[] = {
        {4, "-9", "30", "2026,03,04,05,06,-09,-30"}, {4, "-5", "0", "2026,03,04,05,06,-05,00"},
        {4, "-0", "30", "2026,03,04,05,06,00,-30"},  {4, "0", "30", "2026,03,04,05,06,00,30"},
        {4, "9", "0", "2026,03,04,05,06,09,00"},     {1, "-9", "30", "2026,03,04,05,06,,"},
        {2, "1", "1", "2026,03,04,,,,"},             {3, "1", "1", ",,,05,06,,"},
        {0, "1", "1", ""},                           {7, "1", "1", ""},
    };
    for (const Case &c : cases) {
        const char *f[7] = {"2026", "3", "4", "5", "6", c.zh, c.zm};
        char out[64];
        FormatDateTimeAnswer(c.shown, f, out, sizeof out);
        EXPECT_STREQ(out, c.want) << (int)c.shown << " " << c.zh << " " << c.zm;
    }
}

// With the middle-server flag, the login sends the answer list and the
// answers' language instead of a login record.
TEST_F(LinkSession, MiddleServerLoginSendsTheList)
{
    Script("authtype MiddleServer\nmslogin 0\n");
    OemBlock o = User(1, u"alice", "Secret-1");
    strcpy(o->MSAuthInput.szLanguage, "Fr");
    strcpy(o->MSAuthInput.szInterimScreenId, "S9");
    o->MSAuthInput.nItemCount = 1;
    BYTE *it = (BYTE *)&o->MSAuthInput.Item[0];
    strcpy((char *)it, "pin");
    it[32] = 2;
    SHORT n = Encipher("1234", it + 34, 17);
    memcpy(it + 52, &n, 2);
    BYTE *s = LAPI_Hidden_StartupAndConnect(h_, o.get(), "a", TRUE);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Result(s), 0);
    EXPECT_NE(Log().find("LAPILogin list lang=Fr interim=S9 n=1 [pin values=1 len=4]"), std::string::npos);
    EXPECT_EQ(Log().find("1234"), std::string::npos);
    LAPI_Cleanup(s);

    // A public user with the flag: the attempt without a user, no list.
    Script("authtype MiddleServer\nanonymous 0\n");
    // The record still holds its answers and only the user type changes, which shows that the flag
    // alone does not select the list.
    o->nUserType = 0;
    s = LAPI_Hidden_StartupAndConnect(h_, o.get(), "a", TRUE);
    ASSERT_NE(s, nullptr);
    EXPECT_NE(Log().find("LAPILogin mode=2 user= "), std::string::npos);
    EXPECT_EQ(Log().find("list"), std::string::npos);
    LAPI_Cleanup(s);
}

}  // namespace
