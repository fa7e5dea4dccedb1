// The recorders of ShellExecuteW, CreateProcessW, WinHelpW and HtmlHelpW:
// every call logged with its arguments, answers as configured.
#include <windows.h>
#include <htmlhelp.h>
#include <shellapi.h>

#include "pdplat/testapi.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Null gets its own text, so the comparisons below can tell a null string from an empty one.
std::u16string S(LPCWSTR s) { return s ? std::u16string(s) : std::u16string(u"(null)"); }

TEST(ShellRecorders, EachCallIsLoggedWithItsArguments)
{
    // Empties the log; the count and the indexes checked below rely on starting from nothing.
    PdShellReset();
    HWND owner = (HWND)(ULONG_PTR)0x1234;
    // ShellExecuteW reports success by a value above 32.
    EXPECT_GT((INT_PTR)ShellExecuteW(owner, u"open", u"https://example.com/driver", nullptr, u"C:\\", SW_SHOWNORMAL),
              32);
    EXPECT_TRUE(WinHelpW(owner, u"C:\\Help\\driver.hlp", HELP_CONTEXT, 1024));
    EXPECT_NE(nullptr, HtmlHelpW(owner, u"C:\\Help\\driver.chm", HH_HELP_CONTEXT, 77));
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION pi = {};
    // A writable array, because CreateProcessW may modify the command line it is given.
    WCHAR cmd[] = u"tool.exe /q";
    EXPECT_TRUE(CreateProcessW(nullptr, cmd, nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, u"C:\\Temp", &si, &pi));
    EXPECT_NE(nullptr, pi.hProcess);
    EXPECT_TRUE(CloseHandle(pi.hProcess));
    EXPECT_TRUE(CloseHandle(pi.hThread));

    // One row per call, in the order made above. Strings the caller left out are expected as
    // empty, except the verb, which is null for all but ShellExecuteW. For CreateProcessW, show
    // comes from the startup info and data holds the creation flags.
    struct Expect {
        PDSHELLKIND kind;
        const char16_t *verb, *file, *params, *dir;
        int show;
        UINT command;
        ULONG_PTR data;
    } expect[] = {
        {PD_SHELL_EXECUTE, u"open", u"https://example.com/driver", u"", u"C:\\", SW_SHOWNORMAL, 0, 0},
        {PD_WINHELP, u"(null)", u"C:\\Help\\driver.hlp", u"", u"", 0, HELP_CONTEXT, 1024},
        {PD_HTMLHELP, u"(null)", u"C:\\Help\\driver.chm", u"", u"", 0, HH_HELP_CONTEXT, 77},
        {PD_CREATE_PROCESS, u"(null)", u"", u"tool.exe /q", u"C:\\Temp", SW_HIDE, 0, CREATE_NO_WINDOW},
    };
    ASSERT_EQ(4u, PdGetShellCallCount());
    for (DWORD i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        PDSHELLCALL c;
        ASSERT_TRUE(PdGetShellCall(i, &c));
        EXPECT_EQ(expect[i].kind, c.kind);
        EXPECT_EQ(std::u16string(expect[i].verb), S(c.pVerb));
        EXPECT_EQ(std::u16string(expect[i].file), S(c.pFile));
        EXPECT_EQ(std::u16string(expect[i].params), S(c.pParameters));
        EXPECT_EQ(std::u16string(expect[i].dir), S(c.pDirectory));
        EXPECT_EQ(expect[i].show, c.nShow);
        EXPECT_EQ(expect[i].command, c.nCommand);
        EXPECT_EQ(expect[i].data, c.dwData);
        // CreateProcessW takes no owner window, so there is none to compare.
        if (c.kind != PD_CREATE_PROCESS) {
            EXPECT_EQ(owner, c.hwnd);
        }
    }
    // Four calls have indexes 0 to 3, so 4 is the first one past the end.
    EXPECT_FALSE(PdGetShellCall(4, nullptr));
}

TEST(ShellRecorders, ConfiguredFailures)
{
    PdShellReset();
    // SE_ERR_NOASSOC is 31, within the range up to 32 that ShellExecuteW uses for errors.
    PdSetShellExecuteResult(SE_ERR_NOASSOC);
    PdSetWinHelpResult(FALSE);
    PdSetHtmlHelpResult(nullptr);
    PdSetCreateProcessError(ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(SE_ERR_NOASSOC, (INT_PTR)ShellExecuteW(nullptr, nullptr, u"x.pdf", nullptr, nullptr, SW_SHOW));
    EXPECT_FALSE(WinHelpW(nullptr, u"a.hlp", HELP_QUIT, 0));
    EXPECT_EQ(nullptr, HtmlHelpW(nullptr, u"a.chm", HH_DISPLAY_TOPIC, 0));
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    EXPECT_FALSE(CreateProcessW(u"C:\\x.exe", nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    // Read directly after the failed call, before another call can replace the error.
    EXPECT_EQ((DWORD)ERROR_FILE_NOT_FOUND, GetLastError());
    EXPECT_EQ(4u, PdGetShellCallCount());  // failures are recorded too
    // A call without what it needs is refused before it is recorded.
    EXPECT_FALSE(CreateProcessW(nullptr, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    // Still four: the refused call left no entry.
    EXPECT_EQ(4u, PdGetShellCallCount());
    PdShellReset();
    // The reset also drops the configured answers: the call that gave SE_ERR_NOASSOC above
    // succeeds again.
    EXPECT_GT((INT_PTR)ShellExecuteW(nullptr, nullptr, u"x", nullptr, nullptr, SW_SHOW), 32);
}

}  // namespace
