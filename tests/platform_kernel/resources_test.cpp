// Resources read from the modules' compiled .rc files: string tables, the
// version resource, named types and names, and language matching.
#include "kt_util.h"

#include <string.h>

namespace {

class KernelResources : public ::testing::Test {
protected:
    HMODULE img = nullptr;
    HMODULE kt = nullptr;
    void SetUp() override
    {
        PdMapPath(u"C:\\PdBin", PD_BIN_DIR);
        PdMapPath(u"C:\\KTest", KT_MOD_DIR);
        PdSetLocale(0x0409, 0x0409);
        img = LoadLibraryW(u"C:\\PdBin\\PDIMGRES.DLL");
        kt = LoadLibraryW(u"C:\\KTest\\KTMODA.DLL");
        ASSERT_NE(nullptr, img);
        ASSERT_NE(nullptr, kt);
    }
    void TearDown() override
    {
        FreeLibrary(img);
        FreeLibrary(kt);
        PdSetLocale(0x0409, 0x0409);
    }
};

TEST_F(KernelResources, LoadStringFromTheImageModule)
{
    struct Row {
        UINT id;
        const char16_t *text;  // nullptr: no such string
    } rows[] = {
        {9016, u"DuplexNoTumble"}, {9017, u"DuplexTumble"}, {9002, u"InstalledMemory"},
        {9004, u"OptionalDuplexer"}, {9015, u"None"},       {9003, nullptr},  // a gap in an existing block
        {12345, nullptr},  // a block that does not exist
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.id);
        WCHAR buf[64];
        buf[0] = u'X';
        int n = LoadStringW(img, r.id, buf, 64);
        if (r.text) {
            EXPECT_EQ((int)W(r.text).size(), n);
            EXPECT_WSTREQ(r.text, buf);
        } else {
            EXPECT_EQ(0, n);
            EXPECT_EQ(0, buf[0]);
        }
    }
}

TEST_F(KernelResources, LoadStringBufferRules)
{
    WCHAR buf[7];
    EXPECT_EQ(6, LoadStringW(img, 9016, buf, 7));  // cut to the buffer, terminated
    EXPECT_WSTREQ(u"Duplex", buf);

    // cchBufferMax 0: a read-only pointer into the resource and the length.
    const WCHAR *p = nullptr;
    EXPECT_EQ(14, LoadStringW(img, 9016, (LPWSTR)&p, 0));
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(0, memcmp(p, u"DuplexNoTumble", 14 * sizeof(WCHAR)));

    char a[32];
    EXPECT_EQ(12, LoadStringA(img, 9017, a, sizeof a));
    EXPECT_STREQ("DuplexTumble", a);
    EXPECT_EQ(4, LoadStringA(img, 9016, a, 5));
    EXPECT_STREQ("Dupl", a);

    // Strings of other blocks of another module.
    WCHAR s[32];
    EXPECT_EQ(3, LoadStringW(kt, 1, s, 32));
    EXPECT_WSTREQ(u"one", s);
    EXPECT_EQ(9, LoadStringW(kt, 17, s, 32));
    EXPECT_EQ(10, LoadStringW(kt, 31, s, 32));
    EXPECT_WSTREQ(u"thirty-one", s);
}

TEST_F(KernelResources, VersionResource)
{
    HRSRC r = FindResourceW(img, MAKEINTRESOURCEW(1), RT_VERSION);
    ASSERT_NE(nullptr, r);
    DWORD size = SizeofResource(img, r);
    ASSERT_GT(size, 92u);
    const BYTE *v = (const BYTE *)LockResource(LoadResource(img, r));
    ASSERT_NE(nullptr, v);
    WORD wLength;
    memcpy(&wLength, v, 2);
    EXPECT_EQ(size, wLength);
    EXPECT_EQ(0, memcmp(v + 6, u"VS_VERSION_INFO", 16 * sizeof(WCHAR)));
    DWORD sig;
    memcpy(&sig, v + 40, 4);  // the fixed file information follows the key
    EXPECT_EQ(0xFEEF04BDu, sig);

    SetLastError(0);
    EXPECT_EQ(nullptr, FindResourceW(img, MAKEINTRESOURCEW(2), RT_VERSION));
    EXPECT_EQ((DWORD)ERROR_RESOURCE_NAME_NOT_FOUND, GetLastError());
    SetLastError(0);
    EXPECT_EQ(nullptr, FindResourceW(img, MAKEINTRESOURCEW(100), RT_DIALOG));
    EXPECT_EQ((DWORD)ERROR_RESOURCE_TYPE_NOT_FOUND, GetLastError());
    // The program itself has no resources.
    SetLastError(0);
    EXPECT_EQ(nullptr, FindResourceW(NULL, MAKEINTRESOURCEW(1), RT_VERSION));
    EXPECT_EQ((DWORD)ERROR_RESOURCE_DATA_NOT_FOUND, GetLastError());
    WCHAR buf[8];
    EXPECT_EQ(0, LoadStringW(NULL, 9016, buf, 8));
    // A resource handle of one module is not one of another.
    EXPECT_EQ(0u, SizeofResource(kt, r));
}

TEST_F(KernelResources, LanguageMatchingAndNames)
{
    struct Row {
        WORD lang;
        const char *data;
    } rows[] = {
        {0x0411, "japanese"},  // exact
        {0x0409, "english"},   // exact
        {0x0809, "english"},   // no exact, primary-neutral or neutral: the first of any
        {0x0000, "english"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.lang);
        HRSRC h = FindResourceExW(kt, RT_RCDATA, u"testdata", r.lang);
        ASSERT_NE(nullptr, h);
        EXPECT_EQ(strlen(r.data) + 1, SizeofResource(kt, h));
        EXPECT_STREQ(r.data, (const char *)LockResource(LoadResource(kt, h)));
    }
    // FindResourceW follows the user interface language.
    PdSetLocale(0x0411, 0x0411);
    HRSRC h = FindResourceW(kt, u"TestData", MAKEINTRESOURCEW(10));
    ASSERT_NE(nullptr, h);
    EXPECT_STREQ("japanese", (const char *)LockResource(LoadResource(kt, h)));
    // A named type, "#n" for a numeric id, and the neutral language.
    h = FindResourceW(kt, u"#7", u"glyphset");
    ASSERT_NE(nullptr, h);
    EXPECT_STREQ("neutral", (const char *)LockResource(LoadResource(NULL, h)));
    // The string table has English only: any language is taken.
    WCHAR s[16];
    EXPECT_EQ(3, LoadStringW(kt, 1, s, 16));

    struct Seen {
        int count = 0;
        std::u16string name;
    } seen;
    ASSERT_TRUE(EnumResourceNamesW(
        kt, RT_RCDATA,
        [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR p) -> BOOL {
            Seen *s = (Seen *)p;
            ++s->count;
            s->name = IS_INTRESOURCE(name) ? u"#" : W(name);
            return TRUE;
        },
        (LONG_PTR)&seen));
    EXPECT_EQ(1, seen.count);
    EXPECT_WSTREQ(u"TESTDATA", seen.name.c_str());
}

}  // namespace
