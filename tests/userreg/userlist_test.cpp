// The per-user key of an impersonating thread, the printer part of the key
// (connections, client-side-rendering queues, lengths) and the per-page
// lists stored under it.
#include "pdbase.h"
#include "userreg/perpagelist.h"
#include "userreg/userkey.h"
#include "pdmodule.h"
#include "pdtext.h"
#include "pdplat/testapi.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// SetUp makes this SID the process user, so a thread without a token of its own is expected to
// work under this hive. The other SID enters only through the token the impersonation test
// creates.
const char *kProcessSid = "S-1-5-21-1000-2000-3000-1001";
const char *kOtherSid = "S-1-5-21-1000-2000-3000-2002";
// A CSR name is looked up below this key as server, then Printers, then queue: "CSR|PrintSrv\Queue
// 1" reads PrintSrv\Printers\Queue 1.
const char16_t kCsrBase[] = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Print\\Providers\\"
                            u"Client Side Rendering Print Provider\\Servers\\";

// Each byte becomes one UTF-16 unit with no decoding, so this suits ASCII text only, such as SIDs
// and numbers.
std::u16string U16(const char *s)
{
    return std::u16string(s, s + strlen(s));
}

// Opens instead of creating, so that the probe itself can never bring about the key a test expects
// to be absent.
bool KeyExists(HKEY root, const std::u16string &path)
{
    HKEY k = NULL;
    if (RegOpenKeyExW(root, (LPCWSTR)path.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS)
        return false;
    RegCloseKey(k);
    return true;
}

class UserListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PdRegistryReset();
        PdSetUserSid(kProcessSid, u"pduser");
        PdSetThreadToken(FALSE);
        PdSetProcessTokenFails(FALSE);
        RevertToSelf();
        InitModel(&PdModule()->Model, FALSE);
        // Set after InitModel so that this name is the one in force. ListKey spells the same
        // "Maker" into its path, so the two must change together.
        PdCopyText(PdModule()->Model.szMakerName, PDMODEL_MAKER_CCH, WSTR("Maker"));
    }
    void TearDown() override
    {
        // A failed ASSERT leaves a test body early, so the shared thread, model and registry state
        // is undone here and not in the tests.
        RevertToSelf();
        FreeModel(&PdModule()->Model);
        PdRegistryReset();
    }
    // The list key as the store names it, under a user's hive.
    static std::u16string ListKey(const char *sid, const std::u16string &printerPart, int n)
    {
        // For the process user, "Q" and 1 this gives <sid>\Software\Maker\Drv\Q\InterSheetList1.
        // "Drv" must match the driver name the tests pass to the list functions.
        return U16(sid) + u"\\Software\\Maker\\Drv\\" + printerPart + u"\\InterSheetList" +
               U16(std::to_string(n).c_str());
    }
    // Writes straight to the registry, without the code under test, so a reader can be checked
    // against data its own writer did not produce. The caller closes the handle.
    static HKEY CreateKey(const std::u16string &path)
    {
        HKEY k = NULL;
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot
        // stand in a function that returns one.
        EXPECT_EQ(RegCreateKeyExW(HKEY_USERS, (LPCWSTR)path.c_str(), 0, NULL, 0, KEY_ALL_ACCESS, NULL, &k, NULL),
                  ERROR_SUCCESS);
        return k;
    }
    // The mark in the first byte tells entries apart when they are read back; every other byte is
    // zero except the hidden word. That word is copied with memcpy, so its offset need not be
    // aligned.
    static std::vector<BYTE> Entry(BYTE mark, WORD hidden = 0)
    {
        std::vector<BYTE> e(PERPAGE_ENTRY_SIZE, 0);
        e[0] = mark;
        memcpy(&e[PERPAGE_ENTRY_HIDDEN], &hidden, 2);
        return e;
    }
    // Entry numbers start at 1, so the first value is ISPageListData1. The stored size is that of
    // the vector, which lets a test store an entry of the wrong size.
    static void SetEntry(HKEY k, int u, const std::vector<BYTE> &e)
    {
        std::u16string name = u"ISPageListData" + U16(std::to_string(u).c_str());
        ASSERT_EQ(RegSetValueExW(k, (LPCWSTR)name.c_str(), 0, REG_BINARY, e.data(), (DWORD)e.size()),
                  ERROR_SUCCESS);
    }
    static void SetCount(HKEY k, DWORD n)
    {
        ASSERT_EQ(RegSetValueExW(k, WSTR("ISPageListNum"), 0, REG_DWORD, (const BYTE *)&n, 4), ERROR_SUCCESS);
    }
};

TEST_F(UserListTest, AnImpersonatingThreadUsesItsUsersHiveAndOthersTheProcesss)
{
    HANDLE token = PdCreateUserToken(kOtherSid);
    ASSERT_NE(token, nullptr);
    // Starts as a failure, so a worker that stops before the call cannot pass the check below.
    DWORD errThread = 1;
    // Impersonation belongs to a thread, so a worker takes the other user's token while the main
    // thread keeps none. The join comes before errThread is read and before the token is closed.
    std::thread worker([&] {
        ASSERT_TRUE(ImpersonateLoggedOnUser(token));
        HKEY k = NULL;
        errThread = CreateUserRegKey(WSTR("Software\\Maker\\T"), &k);
        if (k)
            RegCloseKey(k);
        RevertToSelf();
    });
    worker.join();
    CloseHandle(token);
    EXPECT_EQ(errThread, 0u);
    EXPECT_TRUE(KeyExists(HKEY_USERS, U16(kOtherSid) + u"\\Software\\Maker\\T"));
    EXPECT_FALSE(KeyExists(HKEY_USERS, U16(kProcessSid) + u"\\Software\\Maker\\T"));

    // This thread never impersonated: the process token's user.
    HKEY k = NULL;
    ASSERT_EQ(CreateUserRegKey(WSTR("Software\\Maker\\P"), &k), 0u);
    RegCloseKey(k);
    EXPECT_TRUE(KeyExists(HKEY_USERS, U16(kProcessSid) + u"\\Software\\Maker\\P"));
    EXPECT_FALSE(KeyExists(HKEY_USERS, U16(kOtherSid) + u"\\Software\\Maker\\P"));
}

TEST_F(UserListTest, OpeningForReadingNeverCreatesAndCannotWrite)
{
    HKEY k = NULL;
    EXPECT_EQ(OpenUserRegKey(WSTR("Software\\Maker\\R"), KEY_READ, &k), (DWORD)ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(KeyExists(HKEY_USERS, U16(kProcessSid) + u"\\Software\\Maker\\R"));
    ASSERT_EQ(CreateUserRegKey(WSTR("Software\\Maker\\R"), &k), 0u);
    RegCloseKey(k);
    ASSERT_EQ(OpenUserRegKey(WSTR("Software\\Maker\\R"), KEY_READ, &k), 0u);
    DWORD v = 1;
    // The key exists by now, so the refusal comes from the read-only handle alone.
    EXPECT_EQ(RegSetValueExW(k, WSTR("x"), 0, REG_DWORD, (const BYTE *)&v, 4), ERROR_ACCESS_DENIED);
    RegCloseKey(k);
    EXPECT_EQ(OpenUserRegKey(NULL, KEY_READ, NULL), (DWORD)ERROR_INVALID_PARAMETER);
}

TEST_F(UserListTest, PrinterPartOfNamesServersAndLengths)
{
    // With its terminator the first name takes 260 units and must still fit. The second, joined to
    // HOST12345, takes 250 + 1 + 9 + 1 = 261 and must be refused.
    const std::u16string long259(259, u'q'), long250(250, u'q');
    // The server is matched as a whole component: HOSTX\Queue does not count as naming HOST and
    // gets it put in front. Where the name already has the server, the name's own letter case is
    // kept.
    struct Row {
        std::u16string name;
        const char16_t *server;
        DWORD err;
        std::u16string part;
    } rows[] = {
        {u"Queue", nullptr, 0, u"Queue"},
        {u"\\\\Server\\Queue", nullptr, 0, u"Server\\Queue"},
        {u"Queue", u"HOST", 0, u"HOST\\Queue"},
        // The name already names the server, in any letter case.
        {u"host\\Queue", u"HOST", 0, u"host\\Queue"},
        {u"\\\\HOST\\Queue", u"host", 0, u"HOST\\Queue"},
        {u"HOSTX\\Queue", u"HOST", 0, u"HOST\\HOSTX\\Queue"},
        {long259, nullptr, 0, long259},
        {long250, u"HOST12345", ERROR_INSUFFICIENT_BUFFER, u""},
        {u"CSR|Server", nullptr, ERROR_INVALID_PARAMETER, u""},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.name.begin(), r.name.begin() + std::min<size_t>(r.name.size(), 30)));
        WCHAR out[REG_PRINTER_NAME_CCH];
        // The error rows expect an empty string, so this mark shows up if a failing call leaves
        // the buffer untouched.
        out[0] = 'x';
        EXPECT_EQ(GetRegPrinterName((LPCWSTR)r.name.c_str(), (LPCWSTR)r.server, out), r.err);
        EXPECT_EQ(std::u16string((const char16_t *)out), r.part);
    }
}

TEST_F(UserListTest, AClientSideRenderingQueueNamesItsServerAndDriverValue)
{
    HKEY k = NULL;
    std::u16string path = std::u16string(kCsrBase) + u"PrintSrv\\Printers\\Queue 1";
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, (LPCWSTR)path.c_str(), 0, NULL, 0, KEY_ALL_ACCESS, NULL, &k, NULL),
              ERROR_SUCCESS);
    const char16_t value[] = u"Shared XL";
    // The size of the array includes the terminator, which a REG_SZ value should carry.
    ASSERT_EQ(RegSetValueExW(k, WSTR("Printer Driver"), 0, REG_SZ, (const BYTE *)value, sizeof value),
              ERROR_SUCCESS);
    RegCloseKey(k);
    WCHAR out[REG_PRINTER_NAME_CCH];
    EXPECT_EQ(GetRegPrinterName(WSTR("CSR|PrintSrv\\Queue 1"), NULL, out), 0u);
    // The server comes from the name, but the queue is replaced by its "Printer Driver" value.
    EXPECT_EQ(std::u16string((const char16_t *)out), u"PrintSrv\\Shared XL");
    // A queue the client-side-rendering provider does not know.
    EXPECT_EQ(GetRegPrinterName(WSTR("CSR|PrintSrv\\Queue 2"), NULL, out), (DWORD)ERROR_FILE_NOT_FOUND);
    // No room for the value: the registry's answer; no room for the server
    // part: the buffer is too small.
    EXPECT_EQ(BuildRegPrinterPart(WSTR("CSR|PrintSrv\\Queue 1"), NULL, out, 12), (DWORD)ERROR_MORE_DATA);
    // Twelve units take "PrintSrv\" (9) and leave 3, while "Shared XL" needs 10 with its
    // terminator. The server half must not remain after the failure.
    EXPECT_EQ(std::u16string((const char16_t *)out), u"");
    // Six units cannot even hold the eight letters of PrintSrv, so this fails before the value
    // matters.
    EXPECT_EQ(BuildRegPrinterPart(WSTR("CSR|PrintSrv\\Queue 1"), NULL, out, 6), (DWORD)ERROR_INSUFFICIENT_BUFFER);
}

TEST_F(UserListTest, AListReadsOnlyToItsCountAndStopsAtAMissingOrMisSizedEntry)
{
    struct Row {
        const char *what;
        // Zero means that no count value is stored at all, not that a zero is stored.
        DWORD count;
        std::vector<int> present;  // entry numbers stored (1-based)
        int badSize;               // entry stored with a wrong size (0: none)
        // The length of the unbroken run of well-sized entries from number 1, capped by the count.
        // With count 3 and entries 1 and 3, the gap at 2 ends the list at 1.
        DWORD expect;
    } rows[] = {
        {"all three", 3, {1, 2, 3}, 0, 3},
        {"second missing", 3, {1, 3}, 0, 1},
        {"first missing", 3, {2, 3}, 0, 0},
        {"values beyond the count are not read", 2, {1, 2, 3, 4}, 0, 2},
        {"a count far above the values", 0xFFFFFFF0u, {1, 2}, 0, 2},
        {"a short second entry", 3, {1, 3}, 2, 1},
        {"no count", 0, {1, 2}, 0, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        // Without this, entries of an earlier row would fill the gaps a later row depends on.
        PdRegistryReset();
        HKEY k = CreateKey(ListKey(kProcessSid, u"Q", 1));
        for (int u : r.present)
            SetEntry(k, u, Entry((BYTE)u));
        if (r.badSize) {
            std::vector<BYTE> shortEntry(PERPAGE_ENTRY_SIZE - 1, 9);
            SetEntry(k, r.badSize, shortEntry);
        }
        if (r.count)
            SetCount(k, r.count);
        RegCloseKey(k);
        PERPAGELIST *list = GetRegInterSheetList(NULL, WSTR("Q"), WSTR("Drv"), 1);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ((DWORD)list->nCount, r.expect);
        // The entries lie back to back, and entry number i + 1 was stored with that number as its
        // mark.
        for (DWORD i = 0; i < list->nCount; i++)
            EXPECT_EQ(list->pEntries[i * PERPAGE_ENTRY_SIZE], (BYTE)(i + 1));
        FreePerPageList(list);
    }
}

TEST_F(UserListTest, ListsRoundTripAndAnEmptyListWritesNameCountAndTabPaper)
{
    // The list and its entries are separate zero-filled blocks; FreePerPageList takes the list at
    // the end of its use.
    PERPAGELIST *list = (PERPAGELIST *)GlobalAlloc(GPTR, sizeof(PERPAGELIST));
    PdCopyText(list->szName, PERPAGE_NAME_CCH, WSTR("Chapters"));
    list->nCount = 2;
    list->pEntries = (BYTE *)GlobalAlloc(GPTR, 2 * PERPAGE_ENTRY_SIZE);
    list->pEntries[0] = 1;
    list->pEntries[PERPAGE_ENTRY_SIZE] = 2;
    list->TabPaper[0] = 9;
    // Stored with a first argument and leading backslashes, then read back with NULL and "Srv\Q":
    // both calls must arrive at the same key.
    ASSERT_TRUE(SetRegInterSheetList(WSTR("ignored"), WSTR("\\\\Srv\\Q"), WSTR("Drv"), 3, list));
    PERPAGELIST *back = GetRegInterSheetList(NULL, WSTR("Srv\\Q"), WSTR("Drv"), 3);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::u16string((const char16_t *)back->szName), u"Chapters");
    ASSERT_EQ((DWORD)back->nCount, 2u);
    EXPECT_EQ(back->pEntries[PERPAGE_ENTRY_SIZE], 2);
    EXPECT_EQ(back->TabPaper[0], 9);
    FreePerPageList(back);

    // A shorter list over it: the count decides what is read back.
    list->nCount = 0;
    ASSERT_TRUE(SetRegInterSheetList(NULL, WSTR("Srv\\Q"), WSTR("Drv"), 3, list));
    back = GetRegInterSheetList(NULL, WSTR("Srv\\Q"), WSTR("Drv"), 3);
    EXPECT_EQ((DWORD)back->nCount, 0u);
    // An empty list carries no entry block, so readers must go by the count before touching the
    // pointer.
    EXPECT_EQ((BYTE *)back->pEntries, nullptr);
    FreePerPageList(back);
    FreePerPageList(list);

    HKEY k = NULL;
    std::u16string path = ListKey(kProcessSid, u"Srv\\Q", 3);
    ASSERT_EQ(RegOpenKeyExW(HKEY_USERS, (LPCWSTR)path.c_str(), 0, KEY_READ, &k), ERROR_SUCCESS);
    DWORD values = 0;
    RegQueryInfoKeyW(k, NULL, NULL, NULL, NULL, NULL, NULL, &values, NULL, NULL, NULL, NULL);
    EXPECT_EQ(values, 5u);  // name, count, tab paper and the two older entries
    RegCloseKey(k);

    // Reading a list that was never stored creates nothing.
    PERPAGELIST *none = GetRegInterSheetList(NULL, WSTR("Other"), WSTR("Drv"), 1);
    // A missing key still yields a list object, empty and owned by the caller, not a null pointer.
    ASSERT_NE(none, nullptr);
    EXPECT_EQ((DWORD)none->nCount, 0u);
    FreePerPageList(none);
    // Checks the printer's key, one level above the list key, so a partly created path would be
    // noticed too.
    EXPECT_FALSE(KeyExists(HKEY_USERS, U16(kProcessSid) + u"\\Software\\Maker\\Drv\\Other"));
}

}  // namespace
