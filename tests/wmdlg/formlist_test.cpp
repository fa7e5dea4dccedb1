// The overlay form lists: form-file headers as files hold them, the host
// list as the printing side registers new forms (a path value without its
// terminator), and the printer-form texts.
#include "wmdlg_fixture.h"
#include "stores/formlist.h"
#include "formseeds.h"
#include "pdplat/testapi_kernel.h"

#include <cstdio>

namespace {

// Runs the two form lists through their whole life: a test writes form files or registry values,
// loads a list, walks and edits its linked items, saves it and looks at which values remain. The
// helpers write below the key that UserKey() builds from WM_PRINTER and WM_DRIVER, the same two
// names the loads are given, so what a test plants is what the list reads. A list is freed before
// the next load replaces its pointer.
class FormLists : public MarkWmTest {
protected:
    void SetUp() override
    {
        MarkWmTest::SetUp();
        PdSandboxReset();
        // Made after the sandbox reset, because WriteBytes uses fopen, which creates no
        // directories.
        CreateDirectoryW(u"C:\\MarkForms", nullptr);
    }
    static void WriteBytes(const char16_t *winPath, const std::string &bytes)
    {
        char path[1024];
        // The Windows path is turned into a host path so that plain stdio can write it. A failed
        // ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(PdToLinuxPath((LPCWSTR)winPath, path, sizeof path));
        FILE *f = fopen(path, "wb");
        ASSERT_NE(f, nullptr);
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
    // A form file of the size given: magic, version, the version's header
    // size, then bytes 0x5A.
    static std::string Form(int version, size_t size, const char *magic = "ZFO1")
    {
        std::string b(size, '\x5A');
        // Copies no more than the file holds: a size of 3 gets just "ZFO".
        memcpy(&b[0], magic, 4 < size ? 4 : size);
        if (size > 7) {
            b[4] = (char)version;
            b[5] = 0;
            // Low byte of a little-endian 16-bit size, with b[7] as its zero high byte. 224 is
            // stored as 0xE0 even where char is signed.
            b[6] = (char)(version == 1 ? 96 : 224);
            b[7] = 0;
        }
        return b;
    }
    HKEY Key()
    {
        HKEY k = nullptr;
        // Opens the key or creates it, so HasValue also works before anything was stored. The
        // caller closes the handle.
        EXPECT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, UserKey().c_str(), &k), ERROR_SUCCESS);
        return k;
    }
    void SetCount(DWORD n)
    {
        HKEY k = Key();
        RegSetValueExW(k, u"FormCount", 0, REG_DWORD, (BYTE *)&n, 4);
        RegCloseKey(k);
    }
    // A value as the printing side stores it: without a terminator.
    void SetText(int i, const std::u16string &t, bool terminated = false)
    {
        HKEY k = Key();
        // One digit only, so i must stay within 1 to 9.
        std::u16string name = u"Form" + std::u16string(1, (char16_t)(u'0' + i));
        // The flag adds 0 or 1 character: the 18 characters of C:\MarkForms\a.zfo are stored as 36
        // bytes, or 38 with the terminator that c_str() supplies.
        RegSetValueExW(k, name.c_str(), 0, REG_SZ, (BYTE *)t.c_str(), (DWORD)((t.size() + terminated) * 2));
        RegCloseKey(k);
    }
    bool HasValue(const char16_t *name)
    {
        HKEY k = Key();
        DWORD type, cb = 0;
        // With no data buffer the query asks only for the size, so it succeeds for a value of
        // whatever length.
        bool r = RegQueryValueExW(k, name, nullptr, &type, nullptr, &cb) == ERROR_SUCCESS;
        RegCloseKey(k);
        return r;
    }
};

TEST_F(FormLists, HeadersAreCheckedBeforeUse)
{
    // The table every module's reader is held to: a form listed here is one
    // the renderer prints.
    for (const formseeds::HeaderCase &c : formseeds::HeaderCases()) {
        SCOPED_TRACE(c.what);
        WriteBytes(u"C:\\MarkForms\\f.zfo", std::string(c.file.begin(), c.file.end()));
        BYTE h[FORMFILE_HEADER_BYTES];
        // Filled with a non-zero byte so that the zero tail checked below must have been written
        // by the reader.
        memset(h, 0xEE, sizeof h);
        // A header size of 0 in the table marks a file that must be refused.
        EXPECT_EQ(ReadFormFileHeader(u"C:\\MarkForms\\f.zfo", h) != FALSE, c.header != 0);
        if (c.header) {
            EXPECT_EQ(memcmp(h, c.file.data(), c.header), 0);
            for (size_t i = c.header; i < sizeof h; i++)
                ASSERT_EQ(h[i], 0) << "a version-1 header's tail is zero";
        }
    }
    BYTE h[FORMFILE_HEADER_BYTES];
    EXPECT_FALSE(ReadFormFileHeader(u"C:\\MarkForms\\missing.zfo", h));
    EXPECT_FALSE(ReadFormFileHeader(u"C:\\MarkForms\\f.zfo", nullptr));
}

TEST_F(FormLists, HostFormFilesKeepTheirPlaces)
{
    WriteBytes(u"C:\\MarkForms\\a.zfo", Form(2, 224));
    WriteBytes(u"C:\\MarkForms\\bad.zfo", Form(1, 224, "XXXX"));
    WriteBytes(u"C:\\MarkForms\\c.zfo", Form(1, 96));
    SetCount(4);
    SetText(1, u"C:\\MarkForms\\a.zfo");
    SetText(2, u"C:\\MarkForms\\bad.zfo", true);
    // This directory is never created, so the file cannot be opened, which is a different case
    // from bad.zfo, which opens but has the wrong magic.
    SetText(3, u"C:\\Offline\\gone.zfo");
    SetText(4, u"C:\\MarkForms\\c.zfo");
    FORMFILELIST *l = LoadFormFileList(nullptr, WM_PRINTER, WM_DRIVER);
    ASSERT_NE(l, nullptr);
    std::vector<std::u16string> paths;
    std::vector<bool> available;
    for (FORMFILEITEM *it = l->pFirst; it; it = it->pNext) {
        paths.push_back(it->pszPath);
        available.push_back(it->bAvailable != 0);
    }
    // The file that is no form goes; the one that cannot be opened now stays.
    EXPECT_EQ(paths, (std::vector<std::u16string>{u"C:\\MarkForms\\a.zfo", u"C:\\Offline\\gone.zfo",
                                                  u"C:\\MarkForms\\c.zfo"}));
    EXPECT_EQ(available, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(memcmp(l->pFirst->Header, "ZFO1", 4), 0);
    // The refusal must leave the list alone: the next step counts on the second item still being
    // gone.zfo.
    EXPECT_EQ(AddFormFileItem(u"C:\\MarkForms\\bad.zfo", l), nullptr);
    ASSERT_TRUE(RemoveFormFileItem(l, l->pFirst->pNext));
    ASSERT_TRUE(SaveFormFileList(l));
    // Two items are left, so c.zfo moves from Form4 to Form2 and the values past the new count are
    // deleted.
    EXPECT_TRUE(HasValue(u"Form2"));
    EXPECT_FALSE(HasValue(u"Form3"));
    EXPECT_FALSE(HasValue(u"Form4"));
    FreeFormFileList(l);
    l = LoadFormFileList(nullptr, WM_PRINTER, WM_DRIVER);
    ASSERT_NE(l, nullptr);
    ASSERT_NE(l->pLast, nullptr);
    EXPECT_EQ(std::u16string(l->pLast->pszPath), u"C:\\MarkForms\\c.zfo");
    // Removing every entry leaves an empty list, and saving it a count of 0.
    while (l->pFirst)
        RemoveFormFileItem(l, l->pFirst);
    EXPECT_EQ(l->pLast, nullptr);
    ASSERT_TRUE(SaveFormFileList(l));
    EXPECT_FALSE(HasValue(u"Form1"));
    FreeFormFileList(l);

    // A count beyond any list is bounded, not followed.
    SetCount(0xFFFFFFFFu);
    l = LoadFormFileList(nullptr, WM_PRINTER, WM_DRIVER);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->pFirst, nullptr);
    FreeFormFileList(l);
}

TEST_F(FormLists, PrinterFormTexts)
{
    // Five characters longer than the 40 that the file name keeps.
    std::u16string longName(45, u'N');
    SetCount(6);
    SetText(1, u"FORM01,Invoice,2");
    SetText(2, u"FORM02");
    SetText(3, u"form01,Again,2");
    SetText(4, longName + u",Long,1");
    SetText(5, u"FORM03,Bills, paid,3");
    // The first comma ends the file name and the last one starts the location; what lies between
    // is the form name.
    SetText(6, u"FORM04,Named,Top");
    // A location that is no number is read as 0.
    PRNFORMLIST *l = LoadPrnFormList(WM_PRINTER, WM_DRIVER);
    ASSERT_NE(l, nullptr);
    struct Row {
        std::string file, form;
        LONG loc;
    };
    std::vector<Row> got;
    for (PRNFORMITEM *it = l->pFirst; it; it = it->pNext) {
        got.push_back({it->szFname, it->szFormName, it->nLocation});
        EXPECT_TRUE(it->bRegistered);
    }
    ASSERT_EQ(got.size(), 5u) << "the same file in other letters at the same place is skipped";
    EXPECT_EQ(got[0].file, "FORM01");
    EXPECT_EQ(got[0].form, "Invoice");
    EXPECT_EQ(got[0].loc, 2);
    EXPECT_EQ(got[1].file, "FORM02");
    EXPECT_EQ(got[1].form, "");
    EXPECT_EQ(got[1].loc, 0);
    // Third row but fourth value, since Form3 was skipped as a duplicate of Form1.
    EXPECT_EQ(got[2].file, std::string(40, 'N'));
    EXPECT_EQ(got[3].form, "Bills, paid") << "a comma inside the form name stays";
    EXPECT_EQ(got[3].loc, 3);
    EXPECT_EQ(got[4].loc, 0);

    // File name and location together identify an entry, letter case aside: FORM02 is already
    // listed at 0.
    EXPECT_EQ(AddPrnFormItem(l, "form02", 0), nullptr);
    PRNFORMITEM *dev = AddPrnFormItem(l, "DEVONLY", 1);
    ASSERT_NE(dev, nullptr);
    EXPECT_FALSE(dev->bRegistered);
    // Five loaded, one added, one removed: five items in memory, of which DEVONLY is unregistered,
    // so four are saved.
    ASSERT_TRUE(RemovePrnFormItem(l, l->pFirst));
    ASSERT_TRUE(SavePrnFormList(l));
    FreePrnFormList(l);
    l = LoadPrnFormList(WM_PRINTER, WM_DRIVER);
    int n = 0;
    for (PRNFORMITEM *it = l->pFirst; it; it = it->pNext)
        n++;
    EXPECT_EQ(n, 4) << "only registered entries are saved, numbered without gaps";
    EXPECT_FALSE(HasValue(u"Form5"));
    EXPECT_EQ(FindPrnFormItem(l, "devonly", 1), nullptr);
    ASSERT_NE(FindPrnFormItem(l, "form03", 3), nullptr);
    // The comma separates the stored fields, so saving turns it into a space; with the space
    // already there, two stand between the words.
    EXPECT_STREQ(FindPrnFormItem(l, "form03", 3)->szFormName, "Bills  paid") << "saved without its comma";
    FreePrnFormList(l);
}

} // namespace
