// Presets made from settings texts: a preset file imported under a new name,
// a file's header, and the Default preset from the printer's data.
#include "stores/easyset.h"

#include <winspool.h>
#include "pdplat/testapi_spool.h"
#include "sandboxfile.h"

#include <gtest/gtest.h>

#include <string.h>
#include <string>

namespace {

using settingtest::PutFile;
using settingtest::W;

// Takes the length from the header's byte count, two bytes to a character, and does not rely on a
// terminator after the text.
W Text(const EASYSETPRESET *p)
{
    return W((const char16_t *)p->pText, p->Header.cbText / 2);
}

const char kFile[] = "[DriverInfo]\r\nmodel=\"PD Driver\"\r\nversion=\"1.2.6\"\r\nversionnum=1\r\nlanguage=\"en\"\r\n"
                     "\r\n[EasySetName]\r\nname=\"Office\"\r\ncomment=\"Two-sided\"\r\n\r\n[OEMDEV]\r\nnCopies=2\r\n";

TEST(EasySetDoc, ImportTakesTheFileAndANewName)
{
    const WCHAR *path = WSTR("C:\\office.txt");
    PutFile(path, kFile);
    EASYSETHEADER h;
    ASSERT_TRUE(ReadEasySetFileHeader(path, &h));
    EXPECT_EQ(0, memcmp(h.byMagic, "VTES", 4));
    EXPECT_EQ(W(u"Office"), W((const char16_t *)h.szName));
    EXPECT_EQ(W(u"PD Driver"), W((const char16_t *)h.szModel));

    // NULL for name and comment keeps those in the file.
    EASYSETPRESET *p = ImportEasySetFile(path, NULL, NULL);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(W(u"Two-sided"), W((const char16_t *)p->Header.szComment));
    EXPECT_EQ(0, p->Header.wBuiltIn);
    for (BYTE b : p->Header.byRestore) EXPECT_EQ(0, b);
    EXPECT_NE(W::npos, Text(p).find(u"nCopies=2"));
    FreeEasySetPreset(p);

    // A new name of 40 characters: its first 31 in the header and the text.
    W longName(40, u'n');
    // A name and comment passed in replace the file's own, in the header and in the text alike;
    // the old name must not remain anywhere in the text.
    p = ImportEasySetFile(path, (LPCWSTR)longName.c_str(), (LPCWSTR)u"New");
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(W(31, u'n'), W((const char16_t *)p->Header.szName));
    EXPECT_NE(W::npos, Text(p).find(u"name=\"" + W(31, u'n') + u"\"\r\n"));
    EXPECT_EQ(W::npos, Text(p).find(u"Office"));
    EXPECT_NE(W::npos, Text(p).find(u"comment=\"New\""));
    EXPECT_EQ(p->Header.cbText, Text(p).size() * 2);
    FreeEasySetPreset(p);

    // Another format number, and no file at all, give no preset.
    std::string other = kFile;
    // Both strings are 12 characters long, so only the digit changes and the rest of the file
    // stays valid.
    other.replace(other.find("versionnum=1"), 12, "versionnum=2");
    PutFile(WSTR("C:\\other.txt"), other);
    EXPECT_EQ(nullptr, ImportEasySetFile(WSTR("C:\\other.txt"), NULL, NULL));
    EXPECT_EQ(nullptr, ImportEasySetFile(WSTR("C:\\missing.txt"), NULL, NULL));
    EXPECT_FALSE(ReadEasySetFileHeader(WSTR("C:\\missing.txt"), &h));
}

TEST(EasySetDoc, DefaultPresetFromThePrinterData)
{
    PdRegistryReset();
    PdSpoolReset();
    ASSERT_TRUE(PdAddPrinter((LPCWSTR)u"PD Printer", (LPCWSTR)u"USB001", (LPCWSTR)u"PD Driver", TRUE));
    // Writing printer data further down needs administer access on the handle.
    PRINTER_DEFAULTSW pd = {NULL, NULL, PRINTER_ACCESS_ADMINISTER};
    HANDLE h = NULL;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>((LPCWSTR)u"PD Printer"), &h, &pd));
    // The printer has no DefaultEasySet value yet, and that gives no preset.
    EXPECT_EQ(nullptr, LoadDefaultEasySet(h));

    W text = u"[OEMDEV]\r\nnCopies=3\r\n";
    // The value is stored without a terminating null, so the loader has to go by the value's size.
    ASSERT_EQ((DWORD)ERROR_SUCCESS, SetPrinterDataW(h, const_cast<LPWSTR>((LPCWSTR)u"DefaultEasySet"), REG_BINARY,
                                                    (BYTE *)text.data(), (DWORD)text.size() * 2));
    EASYSETPRESET *p = LoadDefaultEasySet(h);
    ASSERT_NE(nullptr, p);
    EXPECT_TRUE(p->bDefault);
    EXPECT_FALSE(p->bPersonal);
    EXPECT_EQ(1, p->Header.wBuiltIn);
    // None of these come from the stored text, which holds just an [OEMDEV] section: the name is
    // fixed, the model is the printer's driver name, and the comment is empty.
    EXPECT_EQ(W(u"Default"), W((const char16_t *)p->Header.szName));
    EXPECT_EQ(W(u"PD Driver"), W((const char16_t *)p->Header.szModel));
    EXPECT_EQ(W(u"Windows NT x64"), W((const char16_t *)p->Header.szSystem));
    EXPECT_EQ(W(), W((const char16_t *)p->Header.szComment));
    EXPECT_NE(W::npos, Text(p).find(u"nCopies=3"));
    // The section was not in the stored value, so loading has added it to the text.
    EXPECT_NE(W::npos, Text(p).find(u"[EasySetName]"));
    EASYSETLIST l = {};
    // From here the list owns the preset, and clearing the list frees it; a separate
    // FreeEasySetPreset would free it twice.
    EXPECT_TRUE(AppendEasySet(&l, p, FALSE));
    ClearEasySetList(&l);
    ClosePrinter(h);
    PdSpoolReset();
}

} // namespace
