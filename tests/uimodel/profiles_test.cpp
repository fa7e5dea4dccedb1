// The user's colour-profile lists of a printer under HKEY_CURRENT_USER.
#include "uifixture.h"
#include "model/profiles.h"
#include "pdtext.h"

namespace {

// Gives each test an emptied registry and spooler and a freshly set up module model. Tests take a
// handle from Printer, build rows with Profiles, write them through the SetReg functions and read
// them back through the GetReg ones, looking into the registry themselves where a round trip alone
// would prove too little.
class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PdRegistryReset();
        PdSpoolReset();
        InitModel(&PdModule()->Model, TRUE);
    }
    void TearDown() override
    {
        // Handles close before the spooler is reset, while the printers they were opened on still
        // exist.
        for (HANDLE h : handles_)
            ClosePrinter(h);
        FreeModel(&PdModule()->Model);
        PdSpoolReset();
        PdRegistryReset();
    }
    HANDLE Printer(const WCHAR *name)
    {
        EXPECT_TRUE(PdAddPrinter(name, u"USB001", u"PD Driver", TRUE));
        HANDLE h = NULL;
        EXPECT_TRUE(OpenPrinterW((LPWSTR)name, &h, NULL));
        handles_.push_back(h);
        return h;
    }
    // Row i is named by the stem and a letter, and its source type cycles through 3, 4 and 5: with
    // the stem "Sim ", row 4 is "Sim E", "Sim E.icc" and type 4.
    static std::vector<PROFINFO> Profiles(int n, const char16_t *stem)
    {
        std::vector<PROFINFO> v(n);
        for (int i = 0; i < n; i++) {
            // The tests compare whole rows with memcmp, so bytes that nothing below sets need a
            // known value too.
            memset(&v[i], 0, sizeof v[i]);
            std::u16string name = stem + std::u16string(1, (char16_t)(u'A' + i));
            PdCopyText(v[i].szProfileName, 41, name.c_str());
            PdCopyText(v[i].szDownloadName, 41, (name + u".icc").c_str());
            v[i].dwSrcType = (DWORD)(3 + i % 3);
        }
        return v;
    }
    // The printer name "Office" is fixed in the path, so this serves only tests that open that
    // printer.
    static std::u16string Key(const char16_t *list)
    {
        return std::u16string(u"Software\\VARDEN TOLMIRA\\PD Driver\\Office\\Printer Resident\\") + list + u"\\";
    }
    std::vector<HANDLE> handles_;
};

TEST_F(ProfileTest, EachListRoundTripsUnderItsOwnKey)
{
    HANDLE h = Printer(u"Office");
    struct {
        int kind;
        int count;
        const char16_t *key;
    } cases[] = {{PROFLIST_RGBSOURCE, 3, u"RGB Source Profiles"},
                 {PROFLIST_SIMULATION, 12, u"Simulation Profiles"},
                 {PROFLIST_DESTINATION, 1, u"Destination Profiles"}};
    for (auto &c : cases) {
        SCOPED_TRACE(c.kind);
        std::vector<PROFINFO> in = Profiles(c.count, u"Profile ");
        SetRegProfList(h, c.kind, in.data(), c.count);
        PROFINFO *out = nullptr;
        // Starts at a value no list can have, so a count that is never written shows up.
        LONG count = -1;
        ASSERT_EQ(GetRegProfList(h, c.kind, &out, &count), 0u);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(memcmp(out, in.data(), sizeof(PROFINFO) * c.count), 0);
        // The buffer has room for 12 rows of 172 bytes, 2064 in all, even when the list holds one
        // or three. The caller frees it with LocalFree.
        EXPECT_EQ(LocalSize(out), (SIZE_T)2064);
        LocalFree(out);
        // Each list is read back before the next is written, so lists sharing one key would still
        // pass the round trip; opening the key by its path rules that out.
        HKEY k;
        EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, Key(c.key).c_str(), 0, KEY_READ, &k), ERROR_SUCCESS);
        RegCloseKey(k);
    }
}

TEST_F(ProfileTest, TwentyStoredGiveTwelve)
{
    HANDLE h = Printer(u"Office");
    std::vector<PROFINFO> in = Profiles(20, u"Sim ");
    SetRegSimuProfList(h, in.data(), 20);
    PROFINFO *out = nullptr;
    LONG count = 0;
    ASSERT_EQ(GetRegSimuProfList(h, &out, &count), 0u);
    // Rows A to L come back; M to T are cut off without an error.
    EXPECT_EQ(count, 12);
    EXPECT_EQ(memcmp(out, in.data(), sizeof(PROFINFO) * 12), 0);
    LocalFree(out);
}

TEST_F(ProfileTest, AShorterListLeavesOldValuesThatAreNotReadBack)
{
    HANDLE h = Printer(u"Office");
    std::vector<PROFINFO> five = Profiles(5, u"Old "), two = Profiles(2, u"New ");
    SetRegDestProfList(h, five.data(), 5);
    SetRegDestProfList(h, two.data(), 2);
    HKEY k;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, Key(u"Destination Profiles").c_str(), 0, KEY_READ, &k),
              ERROR_SUCCESS);
    DWORD type = 0, cb = 0;
    // Values are numbered from 0, so this is the fifth row of the longer list. It outlives the
    // second write, which means the count of 2 cannot come from the number of values present.
    EXPECT_EQ(RegQueryValueExW(k, u"DESTi4", NULL, &type, NULL, &cb), ERROR_SUCCESS);
    RegCloseKey(k);
    PROFINFO *out = nullptr;
    LONG count = 0;
    ASSERT_EQ(GetRegDestProfList(h, &out, &count), 0u);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(memcmp(out, two.data(), sizeof(PROFINFO) * 2), 0);
    // Row 2 lies behind the count but inside the 12-row buffer, and must be zero, not the old
    // third profile.
    PROFINFO zero = {};
    EXPECT_EQ(memcmp(&out[2], &zero, sizeof zero), 0);
    LocalFree(out);
}

TEST_F(ProfileTest, NothingStoredIsAnEmptyListAndTheKeysError)
{
    HANDLE h = Printer(u"Office");
    PROFINFO *out = nullptr;
    // A failed read leaves the caller's count alone, so 7 must survive; callers have to check the
    // result or preset the count.
    LONG count = 7;
    EXPECT_EQ(GetRegRGBSrcProfList(h, &out, &count), (DWORD)ERROR_FILE_NOT_FOUND);
    // A buffer is handed out even with the error, so it must be freed on this path too.
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(count, 7);
    PROFINFO zero = {};
    EXPECT_EQ(memcmp(out, &zero, sizeof zero), 0);
    LocalFree(out);
}

TEST_F(ProfileTest, DamagedValuesReadAsZeroAndEndInsideTheirFields)
{
    HANDLE h = Printer(u"Office");
    std::vector<PROFINFO> in = Profiles(3, u"Rgb ");
    SetRegRGBSrcProfList(h, in.data(), 3);
    HKEY k;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, Key(u"RGB Source Profiles").c_str(), 0, KEY_ALL_ACCESS, &k),
              ERROR_SUCCESS);
    // 172 bytes is exactly one row, so the second block passes for a whole value, while 300 is too
    // long. Filled with 0x41, every character is 0x4141 and neither name has a terminator.
    std::vector<BYTE> big(300, 0x41), names(172, 0x41);
    RegSetValueExW(k, u"RGBSc0", 0, REG_BINARY, big.data(), (DWORD)big.size()); // too long: not read
    RegDeleteValueW(k, u"RGBSc1");                                              // missing
    RegSetValueExW(k, u"RGBSc2", 0, REG_BINARY, names.data(), 172);             // names without an end
    RegCloseKey(k);
    PROFINFO *out = nullptr;
    LONG count = 0;
    ASSERT_EQ(GetRegRGBSrcProfList(h, &out, &count), 0u);
    // Damaged rows keep their places as zeros; the list does not close up over them.
    EXPECT_EQ(count, 3);
    PROFINFO zero = {};
    EXPECT_EQ(memcmp(&out[0], &zero, sizeof zero), 0);
    EXPECT_EQ(memcmp(&out[1], &zero, sizeof zero), 0);
    // Index 40 is the last of the 41 characters, where the read must put the end itself.
    EXPECT_EQ(out[2].szProfileName[40], 0);
    EXPECT_EQ(out[2].szDownloadName[40], 0);
    LocalFree(out);
}

TEST_F(ProfileTest, AConnectionIsStoredUnderItsNameWithoutBackslashes)
{
    // The name is \\srv\Colour. Only the two leading backslashes are dropped; the inner one stays
    // and makes Colour a subkey of srv.
    HANDLE h = Printer(u"\\\\srv\\Colour");
    std::vector<PROFINFO> in = Profiles(1, u"Conn ");
    SetRegRGBSrcProfList(h, in.data(), 1);
    HKEY k;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER,
                            u"Software\\VARDEN TOLMIRA\\PD Driver\\srv\\Colour\\Printer Resident\\RGB Source Profiles",
                            0, KEY_READ, &k),
              ERROR_SUCCESS);
    RegCloseKey(k);
}

} // namespace
