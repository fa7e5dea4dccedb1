// Registry of the stand-in platform: typed values, the two-call size
// protocol, names without regard to case, enumeration order, delete rules
// and access rights of a handle.
#include <windows.h>
#include "pdplat/testapi.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// Exercises the registry calls through HKEY handles and compares the status that each call
// returns. SetUp empties the registry before each test, so a test builds its own keys and cannot
// see those of an earlier one. Create and SetDword do the routine setup, while TypedValues
// supplies the byte patterns for the round-trip test. A handle from Create belongs to the caller
// and has to be closed, but the key behind it stays until it is deleted or the registry is reset.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override { PdRegistryReset(); }

    // EXPECT rather than ASSERT, because a fatal assertion returns void and this function returns
    // a handle. A failed create is recorded and the test goes on with whatever is in h, which
    // starts as NULL. Since root may be an open key, the tests also use this to add subkeys below
    // h.
    HKEY Create(HKEY root, const char16_t *path, REGSAM sam = KEY_ALL_ACCESS)
    {
        HKEY h = NULL;
        EXPECT_EQ(ERROR_SUCCESS, RegCreateKeyExW(root, path, 0, NULL, 0, sam, NULL, &h, NULL));
        return h;
    }
    // A failed ASSERT leaves this helper but not the test that called it, so later checks of the
    // same test still run.
    void SetDword(HKEY h, const char16_t *name, DWORD v)
    {
        ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(h, name, 0, REG_DWORD, (const BYTE *)&v, sizeof v));
    }
};

// Copies the bytes, so the result outlives the local variables that TypedValues passes in.
std::vector<BYTE> Bytes(const void *p, size_t n)
{
    const BYTE *b = static_cast<const BYTE *>(p);
    return std::vector<BYTE>(b, b + n);
}

// One row of the round-trip table. The label serves failure messages; data holds the exact bytes
// to store, string terminators included.
struct TypedValue {
    const char *label;
    DWORD type;
    std::vector<BYTE> data;
};

std::vector<TypedValue> TypedValues()
{
    // The rows use sizeof, which counts the terminator: 14 characters plus one zero make 15 units,
    // stored as 30 bytes.
    static const char16_t sz[] = u"VARDEN TOLMIRA";
    static const char16_t expand[] = u"%SystemRoot%\\System32";
    // The literal adds its own zero after the two written ones, giving 10 units or 20 bytes. The
    // zeros inside mean that the length has to come from sizeof; a string length would stop after
    // "one".
    static const char16_t multi[] = u"one\0two\0\0";
    DWORD dw = 0x12345678;
    ULONGLONG qw = 0x0102030405060708ULL;
    std::vector<BYTE> bin(1024);
    // The cast keeps the low byte, so index 37 gives 259 and is stored as 3. As 7 is odd, every
    // byte value occurs in each run of 256, zeros included.
    for (size_t i = 0; i < bin.size(); ++i) bin[i] = (BYTE)(i * 7);
    return {
        {"REG_SZ", REG_SZ, Bytes(sz, sizeof sz)},
        {"REG_EXPAND_SZ", REG_EXPAND_SZ, Bytes(expand, sizeof expand)},
        {"REG_MULTI_SZ", REG_MULTI_SZ, Bytes(multi, sizeof multi)},
        {"REG_DWORD", REG_DWORD, Bytes(&dw, sizeof dw)},
        {"REG_QWORD", REG_QWORD, Bytes(&qw, sizeof qw)},
        {"REG_BINARY", REG_BINARY, bin},
        {"REG_BINARY with zeros only", REG_BINARY, std::vector<BYTE>(3, 0)},
    };
}

TEST_F(RegistryTest, EveryTypeRoundTripsWithTheTwoCallProtocol)
{
    HKEY h = Create(HKEY_CURRENT_USER, u"Software\\Test");
    // All rows write to the same value name, so each pass after the first also proves that a write
    // replaces the type, size and bytes left by the pass before.
    for (const TypedValue &tv : TypedValues()) {
        SCOPED_TRACE(tv.label);
        ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(h, u"Value", 0, tv.type, tv.data.data(), (DWORD)tv.data.size()));

        // No buffer: the size and the type.
        DWORD type = 0xFFFF, cb = 0;
        // type and cb start at 0xFFFF and 0, which match no row, so the checks pass only if the
        // call has written both.
        EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExW(h, u"Value", NULL, &type, NULL, &cb));
        EXPECT_EQ(tv.type, type);
        EXPECT_EQ(tv.data.size(), cb);

        // One byte short: ERROR_MORE_DATA with the needed size, buffer untouched.
        std::vector<BYTE> buf(tv.data.size() + 8, 0xCC);
        cb = (DWORD)tv.data.size() - 1;
        // Cleared so that the type check below proves that the type is reported even when the data
        // does not fit.
        type = 0;
        EXPECT_EQ(ERROR_MORE_DATA, RegQueryValueExW(h, u"Value", NULL, &type, buf.data(), &cb));
        EXPECT_EQ(tv.data.size(), cb);
        EXPECT_EQ(tv.type, type);
        // None of the rows starts with the byte 0xCC, so a partial copy would show here.
        EXPECT_EQ(0xCC, buf[0]);

        // A larger buffer: the bytes exactly and the size written.
        cb = (DWORD)buf.size();
        EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExW(h, u"Value", NULL, &type, buf.data(), &cb));
        EXPECT_EQ(tv.data.size(), cb);
        EXPECT_EQ(tv.data, std::vector<BYTE>(buf.begin(), buf.begin() + cb));
        // The buffer is 8 bytes longer than the data, so index cb is still inside it. The filler
        // there shows that nothing was written past the reported size.
        EXPECT_EQ(0xCC, buf[cb]);
    }
    RegCloseKey(h);
}

TEST_F(RegistryTest, MissingValuesAndKeysGiveFileNotFound)
{
    HKEY h = Create(HKEY_LOCAL_MACHINE, u"Software\\Present");
    DWORD cb = 4, type;
    BYTE buf[4];
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegQueryValueExW(h, u"Absent", NULL, &type, buf, &cb));
    // Asking for the size alone gives the same status as asking for the data, so a caller can
    // detect a missing value in the first of its two calls.
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegQueryValueExW(h, u"Absent", NULL, NULL, NULL, &cb));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegDeleteValueW(h, u"Absent"));

    // Starts as a non-null value so that the NULL check proves that a failed open clears the
    // output handle.
    HKEY other = (HKEY)1;
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Absent", 0, KEY_READ, &other));
    EXPECT_EQ(NULL, other);
    // Here the first part of the path is missing, whereas in the open before it was the last part.
    // Both give the same status.
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Absent\\Present", 0, KEY_READ, &other));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"Software\\Absent"));
    // Hives are separate: the key is not under HKEY_CURRENT_USER.
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Present", 0, KEY_READ, &other));
    RegCloseKey(h);
}

TEST_F(RegistryTest, NamesIgnoreCaseAndKeepTheirFirstSpelling)
{
    HKEY h = Create(HKEY_CURRENT_USER, u"Software\\Vendor\\Driver");
    SetDword(h, u"ExcelJobCtrl", 1);
    SetDword(h, u"EXCELJOBCTRL", 2);  // the same value
    RegCloseKey(h);

    HKEY r = NULL;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\vendor\\DRIVER", 0, KEY_READ, &r));
    DWORD v = 0, cb = sizeof v;
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExW(r, u"exceljobctrl", NULL, NULL, (BYTE *)&v, &cb));
    // The second write went to the existing value, so its data wins although the name was spelled
    // differently.
    EXPECT_EQ(2u, v);

    WCHAR name[64];
    // On input cch is the room in characters, terminator included; on success it is the length
    // without the terminator. That is why it can serve as the string length below.
    DWORD cch = 64;
    ASSERT_EQ(ERROR_SUCCESS, RegEnumValueW(r, 0, name, &cch, NULL, NULL, NULL, NULL));
    EXPECT_EQ(std::u16string(u"ExcelJobCtrl"), std::u16string(name, cch));
    // Index 1 is already past the end, which proves that the second spelling did not add a value
    // of its own.
    EXPECT_EQ(ERROR_NO_MORE_ITEMS, RegEnumValueW(r, 1, name, &cch, NULL, NULL, NULL, NULL));
    RegCloseKey(r);

    DWORD disposition = 0;
    HKEY again = NULL;
    // Opens the middle key of the path, which came into being as a parent of Driver. KEY_READ is
    // enough, as the handle is used just to enumerate.
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, u"software\\VENDOR", 0, NULL, 0, KEY_READ, NULL,
                                             &again, &disposition));
    EXPECT_EQ((DWORD)REG_OPENED_EXISTING_KEY, disposition);
    cch = 64;
    ASSERT_EQ(ERROR_SUCCESS, RegEnumKeyExW(again, 0, name, &cch, NULL, NULL, NULL, NULL));
    EXPECT_EQ(std::u16string(u"Driver"), std::u16string(name, cch));
    RegCloseKey(again);
}

TEST_F(RegistryTest, CreateReportsTheDisposition)
{
    HKEY h = NULL;
    DWORD disposition = 0;
    // After the reset no part of this path exists, so one call creates the whole chain of keys.
    // The identical call that follows then finds the last one present.
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_USERS, u"S-1-5-21-1\\Software\\A\\B", 0, NULL, 0, KEY_ALL_ACCESS,
                                             NULL, &h, &disposition));
    EXPECT_EQ((DWORD)REG_CREATED_NEW_KEY, disposition);
    RegCloseKey(h);
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_USERS, u"S-1-5-21-1\\Software\\A\\B", 0, NULL, 0, KEY_ALL_ACCESS,
                                             NULL, &h, &disposition));
    EXPECT_EQ((DWORD)REG_OPENED_EXISTING_KEY, disposition);
    RegCloseKey(h);
    // Only the last part new still counts as created.
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_USERS, u"S-1-5-21-1\\Software\\A\\C", 0, NULL, 0, KEY_ALL_ACCESS,
                                             NULL, &h, &disposition));
    EXPECT_EQ((DWORD)REG_CREATED_NEW_KEY, disposition);
    RegCloseKey(h);
    EXPECT_EQ(ERROR_BAD_PATHNAME,
              RegCreateKeyExW(HKEY_USERS, u"\\Leading", 0, NULL, 0, KEY_ALL_ACCESS, NULL, &h, &disposition));
}

TEST_F(RegistryTest, EnumerationFollowsInsertionOrder)
{
    HKEY h = Create(HKEY_LOCAL_MACHINE, u"Software\\Order");
    // The order is deliberately not alphabetical: sorting without regard to case would put Alpha
    // first, insertion order puts zeta first.
    const char16_t *values[] = {u"zeta", u"Alpha", u"mid", u"beta"};
    for (DWORD i = 0; i < 4; ++i) SetDword(h, values[i], i);
    const char16_t *keys[] = {u"Zulu", u"alpha", u"Mike"};
    // The handle is closed at once; the subkey remains under h and can be enumerated.
    for (auto k : keys) RegCloseKey(Create(h, k));
    // Rewriting a value keeps its place.
    SetDword(h, u"ZETA", 99);

    WCHAR name[32];
    DWORD cch, type, data, cb;
    for (DWORD i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // Both sizes are set again in each pass because the call overwrites them with its results.
        // Left alone, cch would be 4 after "zeta", too little for "Alpha", which needs 6 with its
        // terminator.
        cch = 32;
        cb = sizeof data;
        ASSERT_EQ(ERROR_SUCCESS, RegEnumValueW(h, i, name, &cch, NULL, &type, (BYTE *)&data, &cb));
        EXPECT_EQ(std::u16string(values[i]), std::u16string(name, cch));
        EXPECT_EQ((DWORD)REG_DWORD, type);
        // Each value was stored with its own index as data, except that zeta was rewritten with
        // 99.
        EXPECT_EQ(i == 0 ? 99u : i, data);
    }
    cch = 32;
    EXPECT_EQ(ERROR_NO_MORE_ITEMS, RegEnumValueW(h, 4, name, &cch, NULL, NULL, NULL, NULL));
    for (DWORD i = 0; i < 3; ++i) {
        cch = 32;
        ASSERT_EQ(ERROR_SUCCESS, RegEnumKeyExW(h, i, name, &cch, NULL, NULL, NULL, NULL));
        EXPECT_EQ(std::u16string(keys[i]), std::u16string(name, cch));
    }
    cch = 32;
    EXPECT_EQ(ERROR_NO_MORE_ITEMS, RegEnumKeyExW(h, 3, name, &cch, NULL, NULL, NULL, NULL));

    // Every other index, as a caller that deletes while it walks would see it.
    ASSERT_EQ(ERROR_SUCCESS, RegDeleteValueW(h, u"Alpha"));
    cch = 32;
    // With Alpha gone, mid moves from index 2 to index 1. A loop that deletes index 1 and then
    // steps to index 2 would therefore pass over mid.
    ASSERT_EQ(ERROR_SUCCESS, RegEnumValueW(h, 1, name, &cch, NULL, NULL, NULL, NULL));
    EXPECT_EQ(std::u16string(u"mid"), std::u16string(name, cch));

    // Too small a name or data buffer: ERROR_MORE_DATA, data with the size.
    cch = 3;
    // "Zulu" needs 5 characters with its terminator and gets room for 3.
    EXPECT_EQ(ERROR_MORE_DATA, RegEnumKeyExW(h, 0, name, &cch, NULL, NULL, NULL, NULL));
    // Room for the name again, so that the next error can come from the data buffer alone.
    cch = 32;
    BYTE small[2];
    cb = sizeof small;
    EXPECT_EQ(ERROR_MORE_DATA, RegEnumValueW(h, 0, name, &cch, NULL, NULL, small, &cb));
    // The size of the stored DWORD comes back although 2 bytes were offered, so a caller can
    // allocate and ask again.
    EXPECT_EQ(4u, cb);
    RegCloseKey(h);
}

TEST_F(RegistryTest, DeleteKeyRefusesKeysWithSubkeysAndTreeDeleteDoesNot)
{
    HKEY h = Create(HKEY_CURRENT_USER, u"Software\\Del\\Child\\Grandchild");
    SetDword(h, u"v", 1);
    RegCloseKey(h);

    EXPECT_EQ(ERROR_ACCESS_DENIED, RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Del"));
    HKEY check = NULL;
    // Opened before the delete, because the check that follows needs a handle that outlives its
    // key.
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Del\\Child\\Grandchild", 0, KEY_READ,
                                           &check));
    // The leaf goes; a handle still open on it then reports the deletion.
    EXPECT_EQ(ERROR_SUCCESS, RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Del\\Child\\Grandchild"));
    DWORD cb = 0;
    EXPECT_EQ(ERROR_KEY_DELETED, RegQueryValueExW(check, u"v", NULL, NULL, NULL, &cb));
    RegCloseKey(check);

    // Child is still there but lost its subkey above. Adding one gives the tree delete nested keys
    // to remove, which RegDeleteKeyW would refuse.
    RegCloseKey(Create(HKEY_CURRENT_USER, u"Software\\Del\\Child\\Other"));
    EXPECT_EQ(ERROR_SUCCESS, RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\Del"));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Del", 0, KEY_READ, &check));

    // Without a subkey the tree delete empties the key and keeps it.
    h = Create(HKEY_CURRENT_USER, u"Software\\Keep");
    SetDword(h, u"v", 1);
    RegCloseKey(Create(h, u"Sub"));
    EXPECT_EQ(ERROR_SUCCESS, RegDeleteTreeW(h, NULL));
    // Non-zero start values, so the zeros expected below must have been written by the call.
    DWORD subkeys = 9, values = 9;
    ASSERT_EQ(ERROR_SUCCESS,
              RegQueryInfoKeyW(h, NULL, NULL, NULL, &subkeys, NULL, NULL, &values, NULL, NULL, NULL, NULL));
    EXPECT_EQ(0u, subkeys);
    EXPECT_EQ(0u, values);
    RegCloseKey(h);

    // A hive stays.
    EXPECT_EQ(ERROR_ACCESS_DENIED, RegDeleteKeyW(HKEY_LOCAL_MACHINE, u""));
}

TEST_F(RegistryTest, AccessRightsOfTheHandleAreEnforced)
{
    RegCloseKey(Create(HKEY_LOCAL_MACHINE, u"Software\\Rights"));
    // The sam to open with and the status expected from each call. The columns depend on each
    // other, since all calls of a row use one key: where set is denied, a permitted query finds no
    // value and gives ERROR_FILE_NOT_FOUND, and where createSub is denied, a permitted enumeration
    // gives ERROR_NO_MORE_ITEMS. ERROR_ACCESS_DENIED in those columns means that the right itself
    // is missing.
    struct Row {
        const char *label;
        REGSAM sam;
        LSTATUS set, query, createSub, enumKeys;
    } rows[] = {
        {"KEY_READ", KEY_READ, ERROR_ACCESS_DENIED, ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_NO_MORE_ITEMS},
        {"KEY_WRITE", KEY_WRITE, ERROR_SUCCESS, ERROR_ACCESS_DENIED, ERROR_SUCCESS, ERROR_ACCESS_DENIED},
        {"KEY_ALL_ACCESS", KEY_ALL_ACCESS, ERROR_SUCCESS, ERROR_SUCCESS, ERROR_SUCCESS, ERROR_SUCCESS},
        {"KEY_QUERY_VALUE", KEY_QUERY_VALUE, ERROR_ACCESS_DENIED, ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED,
         ERROR_ACCESS_DENIED},
        {"GENERIC_READ", GENERIC_READ, ERROR_ACCESS_DENIED, ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED,
         ERROR_NO_MORE_ITEMS},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        // Without this the value and subkey written by the KEY_WRITE row would still exist for
        // later rows, and their expected "not found" results would fail.
        PdRegistryReset();
        RegCloseKey(Create(HKEY_LOCAL_MACHINE, u"Software\\Rights"));
        HKEY h = NULL;
        ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Rights", 0, row.sam, &h));
        DWORD v = 5;
        EXPECT_EQ(row.set, RegSetValueExW(h, u"v", 0, REG_DWORD, (const BYTE *)&v, 4));
        DWORD cb = 4;
        EXPECT_EQ(row.query, RegQueryValueExW(h, u"v", NULL, NULL, (BYTE *)&v, &cb));
        HKEY sub = NULL;
        // The right tested is that of the parent handle h; the KEY_READ here is what is asked for
        // on the new subkey. In rows where the call is refused, sub stays NULL and is not closed.
        EXPECT_EQ(row.createSub, RegCreateKeyExW(h, u"Sub", 0, NULL, 0, KEY_READ, NULL, &sub, NULL));
        if (sub) RegCloseKey(sub);
        WCHAR name[8];
        DWORD cch = 8;
        EXPECT_EQ(row.enumKeys, RegEnumKeyExW(h, 0, name, &cch, NULL, NULL, NULL, NULL));
        // Deleting a value is refused by the same handles that may not set one. The value does not
        // exist in these rows, so the status also shows that access is checked before existence.
        if (row.set == ERROR_ACCESS_DENIED) {
            EXPECT_EQ(ERROR_ACCESS_DENIED, RegDeleteValueW(h, u"v"));
        }
        RegCloseKey(h);
    }
}

TEST_F(RegistryTest, QueryInfoKeyCountsAndMaxima)
{
    HKEY h = Create(HKEY_LOCAL_MACHINE, u"Software\\Info");
    SetDword(h, u"short", 1);
    BYTE big[300] = {};
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(h, u"LongerName", 0, REG_BINARY, big, sizeof big));
    RegCloseKey(Create(h, u"k"));
    RegCloseKey(Create(h, u"SixSix"));
    DWORD subkeys, maxSub, values, maxName, maxData;
    ASSERT_EQ(ERROR_SUCCESS, RegQueryInfoKeyW(h, NULL, NULL, NULL, &subkeys, &maxSub, NULL, &values, &maxName,
                                              &maxData, NULL, NULL));
    EXPECT_EQ(2u, subkeys);
    // Name lengths are in characters without the terminator: "SixSix" gives 6 here and
    // "LongerName" gives 10 below. A caller adds one for its buffer.
    EXPECT_EQ(6u, maxSub);
    EXPECT_EQ(2u, values);
    EXPECT_EQ(10u, maxName);
    // The data maximum is in bytes and comes from the 300-byte binary value, not from the 4-byte
    // DWORD.
    EXPECT_EQ(300u, maxData);
    RegCloseKey(h);
}

TEST_F(RegistryTest, GetValueChecksTypesAndTerminatesStrings)
{
    HKEY h = Create(HKEY_LOCAL_MACHINE, u"Software\\Get");
    // A string stored without its terminator.
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(h, u"Text", 0, REG_SZ, (const BYTE *)u"abc", 6));
    SetDword(h, u"Num", 7);
    BYTE three[3] = {1, 2, 3};
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(h, u"Three", 0, REG_BINARY, three, 3));
    RegCloseKey(h);

    DWORD type = 0, cb = 0;
    ASSERT_EQ(ERROR_SUCCESS,
              RegGetValueW(HKEY_LOCAL_MACHINE, u"Software\\Get", u"Text", RRF_RT_REG_SZ, &type, NULL, &cb));
    // The stored 6 bytes plus the 2-byte terminator that RegGetValueW adds.
    EXPECT_EQ(8u, cb);
    WCHAR text[4];
    // Enough for the bytes as stored but not for the added terminator, so the call must refuse and
    // report 8 again.
    cb = 6;
    EXPECT_EQ(ERROR_MORE_DATA,
              RegGetValueW(HKEY_LOCAL_MACHINE, u"Software\\Get", u"Text", RRF_RT_REG_SZ, &type, text, &cb));
    EXPECT_EQ(8u, cb);
    cb = sizeof text;
    ASSERT_EQ(ERROR_SUCCESS,
              RegGetValueW(HKEY_LOCAL_MACHINE, u"Software\\Get", u"Text", RRF_RT_REG_SZ, &type, text, &cb));
    // Builds the string from a bare pointer, so it relies on the terminator that the call put in
    // text[3].
    EXPECT_EQ(std::u16string(u"abc"), std::u16string(text));

    DWORD v = 0;
    cb = sizeof v;
    EXPECT_EQ(ERROR_UNSUPPORTED_TYPE,
              RegGetValueW(HKEY_LOCAL_MACHINE, u"Software\\Get", u"Text", RRF_RT_REG_DWORD, NULL, &v, &cb));
    cb = sizeof v;
    EXPECT_EQ(ERROR_SUCCESS, RegGetValueW(HKEY_LOCAL_MACHINE, u"Software\\Get", u"Num", RRF_RT_DWORD, NULL, &v, &cb));
    EXPECT_EQ(7u, v);
    v = 0xFFFFFFFF;
    cb = sizeof v;
    // RRF_RT_DWORD accepts a DWORD or 4 bytes of binary data. The type of this value passes but
    // its 3 bytes do not, hence a mismatch and not ERROR_UNSUPPORTED_TYPE. RRF_ZEROONFAILURE then
    // clears v, which was filled with ones to make that visible.
    EXPECT_EQ(ERROR_DATATYPE_MISMATCH, RegGetValueW(HKEY_LOCAL_MACHINE, u"Software\\Get", u"Three",
                                                    RRF_RT_DWORD | RRF_ZEROONFAILURE, NULL, &v, &cb));
    EXPECT_EQ(0u, v);
    cb = sizeof v;
    EXPECT_EQ(ERROR_FILE_NOT_FOUND,
              RegGetValueW(HKEY_LOCAL_MACHINE, u"Software\\Gone", u"Num", RRF_RT_ANY, NULL, &v, &cb));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND,
              RegGetValueW(HKEY_LOCAL_MACHINE, u"Software\\Get", u"Gone", RRF_RT_ANY, NULL, &v, &cb));
}

TEST_F(RegistryTest, HandlesAreCheckedAndResetEmptiesTheHives)
{
    HKEY h = Create(HKEY_LOCAL_MACHINE, u"Software\\Gone");
    SetDword(h, u"v", 1);
    ASSERT_EQ(ERROR_SUCCESS, RegCloseKey(h));
    DWORD cb = 0;
    EXPECT_EQ(ERROR_INVALID_HANDLE, RegQueryValueExW(h, u"v", NULL, NULL, NULL, &cb));
    EXPECT_EQ(ERROR_INVALID_HANDLE, RegCloseKey(h));
    EXPECT_EQ(ERROR_SUCCESS, RegCloseKey(HKEY_LOCAL_MACHINE));  // predefined keys stay

    h = Create(HKEY_LOCAL_MACHINE, u"Software\\Gone");
    PdRegistryReset();
    // A reset acts on open handles like a delete: the handle remains valid and has to be closed,
    // but its key is gone. A closed handle gives ERROR_INVALID_HANDLE instead.
    EXPECT_EQ(ERROR_KEY_DELETED, RegQueryValueExW(h, u"v", NULL, NULL, NULL, &cb));
    RegCloseKey(h);
    HKEY again = NULL;
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Gone", 0, KEY_READ, &again));
}

TEST_F(RegistryTest, ThreadsWritingAtOnceLoseNothing)
{
    const int kThreads = 4, kValues = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value, since the loop changes it while the threads run. Each thread
        // creates or opens the same key through a handle of its own.
        threads.emplace_back([t] {
            HKEY h = NULL;
            RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Threads", 0, NULL, 0, KEY_ALL_ACCESS, NULL, &h, NULL);
            for (int i = 0; i < kValues; ++i) {
                // The thread number keeps the names apart, from v0_0 to v3_199, so no write
                // replaces another and the final count must be 4 * 200 = 800.
                std::string n = "v" + std::to_string(t) + "_" + std::to_string(i);
                std::u16string name(n.begin(), n.end());
                DWORD v = (DWORD)(t * 1000 + i);
                RegSetValueExW(h, name.c_str(), 0, REG_DWORD, (const BYTE *)&v, 4);
            }
            RegCloseKey(h);
        });
    }
    // All writers must have finished before the count. The threads check no status themselves, so
    // a failed or lost write shows up as a total below 800.
    for (auto &th : threads) th.join();
    HKEY h = Create(HKEY_CURRENT_USER, u"Software\\Threads", KEY_READ);
    DWORD values = 0;
    ASSERT_EQ(ERROR_SUCCESS, RegQueryInfoKeyW(h, NULL, NULL, NULL, NULL, NULL, NULL, &values, NULL, NULL, NULL, NULL));
    EXPECT_EQ((DWORD)(kThreads * kValues), values);
    RegCloseKey(h);
}

}  // namespace
