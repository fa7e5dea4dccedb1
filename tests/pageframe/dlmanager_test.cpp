// The download manager found through the App Paths key and started with
// its path quoted, and addresses opened through the shell.
#include "pfixture.h"
#include "pageframe/dlmanager.h"
#include "iface/pduiproc_iface.h"
#include "pdplat/testapi_shell.h"
#include "pdplat/testapi_spool.h"
#include <string.h>

namespace {

// The 32-bit view of the registry on 64-bit Windows, written out in the key's path.
const char16_t kKeyBase[] = u"Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";

class DLManagerTest : public PageFrameTest {
protected:
    // Registry, files and recorded shell calls outlive a single test, so each one starts from an
    // empty state.
    void SetUp() override
    {
        PageFrameTest::SetUp();
        PdRegistryReset();
        PdSandboxReset();
        PdShellReset();
    }
    void TearDown() override
    {
        PdShellReset();
        PdRegistryReset();
        PageFrameTest::TearDown();
    }
    // The program's App Paths key with its "Path" value.
    static void Register(const char16_t *file, const char16_t *dir)
    {
        // An existing key is opened, not refused, so a test can register the same program again
        // and replace its folder.
        std::u16string key = std::u16string(kKeyBase) + file;
        HKEY h = NULL;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, NULL, 0, KEY_WRITE, NULL, &h, NULL),
                  ERROR_SUCCESS);
        std::u16string v = dir;
        // The size is in bytes and includes the terminating null: "C:\DL\" has 6 characters and
        // takes 14 bytes.
        ASSERT_EQ(RegSetValueExW(h, u"Path", 0, REG_SZ, (const BYTE *)v.c_str(), (DWORD)(v.size() + 1) * 2),
                  ERROR_SUCCESS);
        RegCloseKey(h);
    }
    // An empty file is enough for the installed check. CreateFileW makes no folders, so the folder
    // must be there before.
    static void MakeFile(const char16_t *path)
    {
        HANDLE h = CreateFileW(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        CloseHandle(h);
    }
    static std::u16string Path()
    {
        WCHAR buf[DLMANAGER_PATH_CCH];
        // Filled with junk, so the call has to write a terminated string even when it finds no
        // program.
        memset(buf, 0xCC, sizeof buf);
        GetDLManagerPath(buf);
        return buf;
    }
};

// A backslash is added only where the folder lacks one. An empty folder value gives the bare file
// name, not a path from the root.
TEST_F(DLManagerTest, PathIsTheFolderValueWithOneBackslashBeforeTheFileName)
{
    struct Case {
        const char16_t *dir;
        const char16_t *path;
    } cases[] = {
        {u"C:\\Program Files\\DL Manager", u"C:\\Program Files\\DL Manager\\DLMANAGR.EXE"},
        {u"C:\\DL\\", u"C:\\DL\\DLMANAGR.EXE"},
        {u"", u"DLMANAGR.EXE"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.path, c.path + std::char_traits<char16_t>::length(c.path)));
        Register(u"DLMANAGR.EXE", c.dir);
        EXPECT_EQ(Path(), c.path);
    }
}

TEST_F(DLManagerTest, MissingKeyOrFileMeansNotInstalledAndNothingStarts)
{
    // Without the key the path is empty, and that alone already means not installed.
    EXPECT_EQ(Path(), u"");
    EXPECT_FALSE(IsInstalledDLManager());
    // Registered, but no program in the folder.
    Register(u"DLMANAGR.EXE", u"C:\\Program Files\\DL Manager");
    // Now the path can be built, but the file is missing. StartDLManager must stop before it
    // reaches the system, so no call is recorded.
    EXPECT_FALSE(IsInstalledDLManager());
    EXPECT_FALSE(StartDLManager());
    EXPECT_EQ(PdGetShellCallCount(), 0u);
}

TEST_F(DLManagerTest, InstalledProgramStartsWithItsPathQuoted)
{
    Register(u"DLMANAGR.EXE", u"C:\\Program Files\\DL Manager");
    // CreateDirectoryW makes one level at a time, so the parent folder comes first.
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Program Files", NULL));
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Program Files\\DL Manager", NULL));
    MakeFile(u"C:\\Program Files\\DL Manager\\DLMANAGR.EXE");
    EXPECT_TRUE(IsInstalledDLManager());
    EXPECT_TRUE(StartDLManager());
    ASSERT_EQ(PdGetShellCallCount(), 1u);
    PDSHELLCALL call;
    ASSERT_TRUE(PdGetShellCall(0, &call));
    EXPECT_EQ(call.kind, PD_CREATE_PROCESS);
    // No application name: the command line names the program.
    EXPECT_TRUE(!call.pFile || !call.pFile[0]);
    // Unquoted, "C:\Program" would be the program the system looks for.
    EXPECT_EQ(std::u16string(call.pParameters), u"\"C:\\Program Files\\DL Manager\\DLMANAGR.EXE\"");
    // A refused start is the call's answer.
    PdSetCreateProcessError(ERROR_ACCESS_DENIED);
    // The program is still installed here, so the FALSE can only come from the refused start.
    EXPECT_FALSE(StartDLManager());
}

TEST_F(DLManagerTest, DescriptionNamesAnotherProgram)
{
    // Both programs are registered in different folders, so the path shows which name was looked
    // up and that the folder belongs to it.
    strcpy(ui_->szDLManagerFile, "OTHERDL.EXE");
    Register(u"DLMANAGR.EXE", u"C:\\A");
    Register(u"OTHERDL.EXE", u"C:\\B");
    EXPECT_EQ(Path(), u"C:\\B\\OTHERDL.EXE");
    // An empty name in the description is the usual program.
    ui_->szDLManagerFile[0] = 0;
    // The same two keys are still registered. Only the emptied name switches the lookup back.
    EXPECT_EQ(Path(), u"C:\\A\\DLMANAGR.EXE");
}

TEST_F(DLManagerTest, AddressOpensThroughTheShell)
{
    // The window handle is made up and only has to arrive unchanged in the recorded call.
    EXPECT_TRUE(ShellOpenUrl((HWND)0x1234, u"http://192.168.0.10/"));
    PdSetShellExecuteResult(32);
    // ShellExecute reports success with a value above 32, so 32 is the highest one that still
    // means failure.
    EXPECT_FALSE(ShellOpenUrl(NULL, u"http://192.168.0.10/"));
    // The failed opening is recorded as well, so the successful one is call 0.
    ASSERT_EQ(PdGetShellCallCount(), 2u);
    PDSHELLCALL call;
    ASSERT_TRUE(PdGetShellCall(0, &call));
    EXPECT_EQ(call.kind, PD_SHELL_EXECUTE);
    EXPECT_EQ(call.hwnd, (HWND)0x1234);
    EXPECT_EQ(std::u16string(call.pVerb), u"open");
    EXPECT_EQ(std::u16string(call.pFile), u"http://192.168.0.10/");
    // The working folder is given explicitly, so the opened program does not inherit the current
    // folder of the calling process.
    EXPECT_EQ(std::u16string(call.pDirectory), u"C:\\Windows\\System32");
    EXPECT_EQ(call.nShow, SW_SHOW);
}

} // namespace
