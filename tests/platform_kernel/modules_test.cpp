// The loader: reference counts and entry-point calls, sibling lookup through
// the module's own path, exports, switches that make modules or exports
// absent, and the system pseudo-modules.
#include "kt_util.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace {

// This path and the next work once SetUp has mapped C:\KTest to KT_MOD_DIR; before that no load by
// them can succeed.
const WCHAR kA[] = u"C:\\KTest\\KTMODA.DLL";
const WCHAR kB[] = u"C:\\KTest\\KTMODB.DLL";

typedef int (*IntFn)(void);
typedef HINSTANCE (*InstFn)(void);
typedef HMODULE (*SiblingFn)(LPCWSTR);

// An export as a function of the given type.
template <typename F>
F Fn(HMODULE h, const char *name)
{
    // GetProcAddress gives null for a name that is not exported, and the casts pass that null on,
    // so a caller checks the result before calling it unless the export is already known to be
    // there.
    return reinterpret_cast<F>(reinterpret_cast<void *>(GetProcAddress(h, name)));
}

// The loader's counts, the absence switches and the environment belong to the whole process, not
// to a test. The fixture therefore sets a known state before each test and puts the switches back
// after it; a test that changes other settings, such as the driver folder or the program name, has
// to restore them itself.
class KernelModules : public ::testing::Test {
protected:
    void SetUp() override
    {
        PdMapPath(u"C:\\KTest", KT_MOD_DIR);
        // Attach and detach counts go on adding up over loads and unloads, so a test that expects
        // exactly 1 has to start from zero.
        PdResetModuleCounts();
        // These variables steer the entry points of the test modules. One left set would make a
        // later test's load fail or pull in a second module.
        unsetenv("KTMOD_FAIL_ATTACH");
        unsetenv("KTMOD_LOAD_AT_ATTACH");
    }
    void TearDown() override
    {
        unsetenv("KTMOD_FAIL_ATTACH");
        unsetenv("KTMOD_LOAD_AT_ATTACH");
        unsetenv("KTMOD_DETACH_MARK");
        // Switching back here rather than in the test bodies matters because a failed ASSERT
        // leaves the body at once, while TearDown still runs.
        PdSetModuleAbsent(u"KTMODA.DLL", FALSE);
        PdSetModuleAbsent(u"WINSPOOL.DRV", FALSE);
        PdSetExportAbsent(u"KTMODA.DLL", "KtHello", FALSE);
        // Nothing may stay loaded from one test to the next.
        EXPECT_EQ(0, PdGetModuleRefCount(u"KTMODA.DLL"));
        // A test that returns early from an ASSERT skips its own FreeLibrary calls and so reports
        // leftover references here as well.
        EXPECT_EQ(0, PdGetModuleRefCount(u"KTMODB.DLL"));
    }
};

// Each LoadLibrary records the activation context active on its thread: the
// module whose manifest made it, or none.
TEST_F(KernelModules, ALoadRecordsTheActiveActivationContext)
{
    // The value 1 is a marker: the null expected after the first load must have been written by
    // the query, not left over from the start.
    HMODULE ctxModule = (HMODULE)1;
    EXPECT_FALSE(PdGetModuleLoadActCtx(u"KTMODB.DLL", &ctxModule));
    HMODULE a = LoadLibraryW(kA);
    ASSERT_NE(nullptr, a);
    ASSERT_TRUE(PdGetModuleLoadActCtx(u"KTMODA.DLL", &ctxModule));
    EXPECT_EQ(nullptr, ctxModule);

    ACTCTXW ac = {};
    ac.cbSize = sizeof ac;
    // The context is made from KTMODA's handle, so KTMODA is the module that the record of a load
    // under this context must name.
    ac.dwFlags = ACTCTX_FLAG_HMODULE_VALID;
    ac.hModule = a;
    HANDLE ctx = CreateActCtxW(&ac);
    ASSERT_NE(INVALID_HANDLE_VALUE, ctx);
    ULONG_PTR cookie;
    ASSERT_TRUE(ActivateActCtx(ctx, &cookie));
    HMODULE b = LoadLibraryW(kB);
    // The context is deactivated and released before the handle is checked; otherwise a failed
    // load would return from the test with the context still active on this thread.
    EXPECT_TRUE(DeactivateActCtx(0, cookie));
    ReleaseActCtx(ctx);
    ASSERT_NE(nullptr, b);
    // The record is read after the context is gone, and by full path in lower case, so it outlives
    // the context and is found by any of these spellings.
    ASSERT_TRUE(PdGetModuleLoadActCtx(u"c:\\ktest\\ktmodb.dll", &ctxModule));
    EXPECT_EQ(a, ctxModule);
    // A failed load is recorded as well; a reset forgets every record.
    PdSetModuleAbsent(u"KTMODA.DLL", TRUE);
    // The switch refuses a new load even though KTMODA is loaded at this moment. The reference
    // taken earlier is not affected and is given back at the end of the test.
    EXPECT_EQ(nullptr, LoadLibraryW(kA));
    EXPECT_TRUE(PdGetModuleLoadActCtx(u"KTMODA.DLL", &ctxModule));
    PdResetModuleCounts();
    EXPECT_FALSE(PdGetModuleLoadActCtx(u"KTMODB.DLL", nullptr));
    // The reset dropped the records but not the references, so both frees still succeed and bring
    // the counts to the zero TearDown expects.
    EXPECT_TRUE(FreeLibrary(b));
    EXPECT_TRUE(FreeLibrary(a));
}

TEST_F(KernelModules, AttachOnceAndDetachAtLastFree)
{
    HMODULE h1 = LoadLibraryW(kA);
    ASSERT_NE(nullptr, h1);
    EXPECT_EQ(1, PdGetModuleAttachCount(u"KTMODA.DLL"));
    // Another spelling of the same file is the same module.
    HMODULE h2 = LoadLibraryW(u"c:/ktest/ktmoda.dll");
    EXPECT_EQ(h1, h2);
    EXPECT_EQ(1, PdGetModuleAttachCount(u"KTMODA.DLL"));
    // The second load added a reference without calling the entry point: two references, one
    // attach.
    EXPECT_EQ(2, PdGetModuleRefCount(u"KTMODA.DLL"));

    // The entry point got the module handle.
    auto inst = Fn<InstFn>(h1, "KtInstance");
    ASSERT_NE(nullptr, inst);
    EXPECT_EQ((HINSTANCE)h1, inst());
    EXPECT_EQ(h1, GetModuleHandleW(u"ktmoda.dll"));
    // A name without an extension is taken as if .DLL followed it. GetModuleHandleW adds no
    // reference, so the two frees below are enough to unload the module.
    EXPECT_EQ(h1, GetModuleHandleW(u"KTMODA"));

    // The first free takes the count from 2 to 1 and calls nothing; the second takes it to 0,
    // which runs the detach call and makes the name unknown.
    EXPECT_TRUE(FreeLibrary(h1));
    EXPECT_EQ(0, PdGetModuleDetachCount(u"KTMODA.DLL"));
    EXPECT_EQ(h2, GetModuleHandleW(u"KTMODA.DLL"));
    EXPECT_TRUE(FreeLibrary(h2));
    EXPECT_EQ(1, PdGetModuleDetachCount(u"KTMODA.DLL"));
    SetLastError(0);
    EXPECT_EQ(nullptr, GetModuleHandleW(u"KTMODA.DLL"));
    EXPECT_EQ((DWORD)ERROR_MOD_NOT_FOUND, GetLastError());

    // Loaded again, the module starts afresh.
    HMODULE h3 = LoadLibraryW(kA);
    ASSERT_NE(nullptr, h3);
    // The loader's attach count runs on across the unload and reaches 2, while the module itself
    // reports 1 below, so its own data did not survive from the first load.
    EXPECT_EQ(2, PdGetModuleAttachCount(u"KTMODA.DLL"));
    auto seen = Fn<IntFn>(h3, "KtAttachSeen");
    ASSERT_NE(nullptr, seen);
    EXPECT_EQ(1, seen());
    EXPECT_TRUE(FreeLibrary(h3));
    // The handle is stale after the last free. The loader has to recognise that and refuse it
    // instead of counting below zero.
    EXPECT_FALSE(FreeLibrary(h3));
    EXPECT_EQ((DWORD)ERROR_INVALID_HANDLE, GetLastError());
}

TEST_F(KernelModules, DataFileLoadSkipsTheEntryPoint)
{
    // A data load takes a reference like any other, but the entry point is not called, so the
    // attach count stays at 0.
    HMODULE d = LoadLibraryExW(kA, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, d);
    EXPECT_EQ(0, PdGetModuleAttachCount(u"KTMODA.DLL"));
    WCHAR s[16];
    EXPECT_EQ(3, LoadStringW(d, 1, s, 16));  // resources are there
    // The first ordinary load attaches; the last free detaches.
    HMODULE h = LoadLibraryW(kA);
    // The ordinary load returns the handle the data load already had, and the entry point runs
    // now, late, on the module that is already there.
    EXPECT_EQ(d, h);
    EXPECT_EQ(1, PdGetModuleAttachCount(u"KTMODA.DLL"));
    EXPECT_EQ((HINSTANCE)h, Fn<InstFn>(h, "KtInstance")());
    // Both kinds of load share one reference count, so it takes both frees, in either order,
    // before the module is detached.
    FreeLibrary(h);
    FreeLibrary(d);
    EXPECT_EQ(1, PdGetModuleDetachCount(u"KTMODA.DLL"));

    // Loaded and freed only as data: no entry-point call at all.
    d = LoadLibraryExW(kA, nullptr, LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(nullptr, d);
    FreeLibrary(d);
    // Both counts still show the 1 from the first half of the test; a call made for the data load
    // would have raised them to 2.
    EXPECT_EQ(1, PdGetModuleAttachCount(u"KTMODA.DLL"));
    EXPECT_EQ(1, PdGetModuleDetachCount(u"KTMODA.DLL"));
}

TEST_F(KernelModules, SiblingFoundFromOwnPath)
{
    HMODULE a = LoadLibraryW(kA);
    ASSERT_NE(nullptr, a);
    WCHAR path[MAX_PATH];
    DWORD n = GetModuleFileNameW(a, path, MAX_PATH);
    // The returned length leaves out the terminator, as lstrlenW does.
    EXPECT_EQ((DWORD)lstrlenW(kA), n);
    EXPECT_WSTREQ(kA, path);

    // KtLoadSibling runs inside KTMODA and gets a bare file name. The full path checked below
    // shows that the sibling came from KTMODA's own folder.
    auto loadSibling = Fn<SiblingFn>(a, "KtLoadSibling");
    ASSERT_NE(nullptr, loadSibling);
    HMODULE b = loadSibling(u"KTMODB.DLL");
    ASSERT_NE(nullptr, b);
    EXPECT_NE(a, b);
    EXPECT_EQ(b, GetModuleHandleW(u"KTMODB.DLL"));
    ASSERT_TRUE(GetModuleFileNameW(b, path, MAX_PATH));
    EXPECT_WSTREQ(kB, path);
    auto hello = Fn<IntFn>(b, "KtHello");
    ASSERT_NE(nullptr, hello);
    EXPECT_EQ(2, hello());
    // The same export name resolves in each module to its own code.
    EXPECT_EQ(1, (Fn<IntFn>(a, "KtHello"))());

    SetLastError(0);
    // No KTMODC exists, so the load fails, and its error code must still be readable after the
    // return through KTMODA's code.
    EXPECT_EQ(nullptr, loadSibling(u"KTMODC.DLL"));
    EXPECT_EQ((DWORD)ERROR_MOD_NOT_FOUND, GetLastError());
    FreeLibrary(b);
    FreeLibrary(a);
}

TEST_F(KernelModules, BareNameSearchesTheDriverFolder)
{
    // TearDown does not clear the driver folder, so the test sets it back to null itself before it
    // ends.
    PdSetDriverDir(KT_MOD_DIR);
    HMODULE b = LoadLibraryW(u"ktmodb");  // ".DLL" is added, case does not matter
    ASSERT_NE(nullptr, b);
    WCHAR path[MAX_PATH];
    ASSERT_TRUE(GetModuleFileNameW(b, path, MAX_PATH));
    EXPECT_EQ(0, lstrcmpiW(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\KTMODB.DLL", path)) << U8(path);
    // A bare name of a loaded module gives that module.
    EXPECT_EQ(b, LoadLibraryW(u"KTMODB.DLL"));
    // Loading the bare name of a loaded module added a second reference, hence two frees.
    FreeLibrary(b);
    FreeLibrary(b);
    PdSetDriverDir(nullptr);
    SetLastError(0);
    // This can fail as expected because both references are gone: while KTMODB was loaded, its
    // bare name would have found it even without a driver folder.
    EXPECT_EQ(nullptr, LoadLibraryW(u"ktmodb"));
    EXPECT_EQ((DWORD)ERROR_MOD_NOT_FOUND, GetLastError());
}

TEST_F(KernelModules, MissingExportsAndTheExportSwitch)
{
    HMODULE a = LoadLibraryW(kA);
    ASSERT_NE(nullptr, a);
    // A name that does resolve comes first, so the nulls below say something about the names and
    // not about the handle.
    EXPECT_NE(nullptr, GetProcAddress(a, "KtHello"));
    struct Row {
        const char *name;
    } rows[] = {
        {"KtHidden"},      // defined in the module, not in its .def
        {"NoSuchExport"},
        {"DllMain"},       // the entry point is not exported either
        {"malloc"},        // found only in a library the module uses
        {"LoadLibraryW"},  // likewise
        {"kthello"},       // names are case-sensitive
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // Clearing the error in each round keeps a code left by the previous row from satisfying
        // the check.
        SetLastError(0);
        EXPECT_EQ(nullptr, GetProcAddress(a, r.name));
        EXPECT_EQ((DWORD)ERROR_PROC_NOT_FOUND, GetLastError());
    }
    SetLastError(0);
    // A pointer value below 0x10000 means an ordinal to GetProcAddress, so the 1 is not read as
    // the address of a string.
    EXPECT_EQ(nullptr, GetProcAddress(a, (LPCSTR)1));  // no ordinals
    EXPECT_EQ((DWORD)ERROR_PROC_NOT_FOUND, GetLastError());

    // The switch takes effect on a module that is already loaded, matches the module name without
    // regard to case, and hides this one export while KtInstance stays visible.
    PdSetExportAbsent(u"ktmoda.dll", "KtHello", TRUE);
    SetLastError(0);
    EXPECT_EQ(nullptr, GetProcAddress(a, "KtHello"));
    EXPECT_EQ((DWORD)ERROR_PROC_NOT_FOUND, GetLastError());
    EXPECT_NE(nullptr, GetProcAddress(a, "KtInstance"));
    PdSetExportAbsent(u"KTMODA.DLL", "KtHello", FALSE);
    EXPECT_NE(nullptr, GetProcAddress(a, "KtHello"));
    FreeLibrary(a);
}

TEST_F(KernelModules, AbsentAndMissingModules)
{
    PdSetModuleAbsent(u"ktmoda.dll", TRUE);
    SetLastError(0);
    EXPECT_EQ(nullptr, LoadLibraryW(kA));
    EXPECT_EQ((DWORD)ERROR_MOD_NOT_FOUND, GetLastError());
    // The file is there but the loader must act as if it were not, so the entry point may not have
    // been called either.
    EXPECT_EQ(0, PdGetModuleAttachCount(u"KTMODA.DLL"));
    PdSetModuleAbsent(u"KTMODA.DLL", FALSE);
    HMODULE a = LoadLibraryW(kA);
    EXPECT_NE(nullptr, a);
    FreeLibrary(a);

    // Three ways to be missing: no such file in a mapped folder, a real file name in a folder that
    // does not exist, and a bare name found nowhere. The second must not be satisfied by the
    // KTMODA.DLL of the other folder.
    for (const WCHAR *name : {u"C:\\KTest\\NOPE.DLL", u"C:\\Nowhere\\KTMODA.DLL", u"NOPE.DLL"}) {
        SCOPED_TRACE(U8(name));
        SetLastError(0);
        EXPECT_EQ(nullptr, LoadLibraryW(name));
        EXPECT_EQ((DWORD)ERROR_MOD_NOT_FOUND, GetLastError());
    }
}

TEST_F(KernelModules, RefusedAttachUnloadsTheModule)
{
    // KTMODA refuses its attach call while this variable holds its name.
    setenv("KTMOD_FAIL_ATTACH", "KTMODA", 1);
    SetLastError(0);
    EXPECT_EQ(nullptr, LoadLibraryW(kA));
    EXPECT_EQ((DWORD)ERROR_DLL_INIT_FAILED, GetLastError());
    // The refused call still counts as an attach and is followed by one detach, after which the
    // module is gone and its name no longer resolves.
    EXPECT_EQ(1, PdGetModuleAttachCount(u"KTMODA.DLL"));
    EXPECT_EQ(1, PdGetModuleDetachCount(u"KTMODA.DLL"));
    EXPECT_EQ(nullptr, GetModuleHandleW(u"KTMODA.DLL"));
    unsetenv("KTMOD_FAIL_ATTACH");
    HMODULE a = LoadLibraryW(kA);
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(1, (Fn<IntFn>(a, "KtAttachSeen"))());
    FreeLibrary(a);
}

TEST_F(KernelModules, EntryPointMayLoadAndFreeSiblings)
{
    // KTMODA's entry point loads the module named here, so the loader is entered a second time
    // while the first load is still under way.
    setenv("KTMOD_LOAD_AT_ATTACH", "KTMODB.DLL", 1);
    HMODULE a = LoadLibraryW(kA);
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(1, PdGetModuleAttachCount(u"KTMODB.DLL"));
    // This one reference is held by KTMODA; the test's own load below makes it 2.
    EXPECT_EQ(1, PdGetModuleRefCount(u"KTMODB.DLL"));
    HMODULE b = LoadLibraryW(kB);
    EXPECT_EQ(2, PdGetModuleRefCount(u"KTMODB.DLL"));
    FreeLibrary(b);
    // The test's reference to KTMODB is already gone, so KTMODB's last one goes when KTMODA is
    // detached. One FreeLibrary thus causes two detach calls, one nested in the other.
    FreeLibrary(a);
    EXPECT_EQ(1, PdGetModuleDetachCount(u"KTMODA.DLL"));
    EXPECT_EQ(1, PdGetModuleDetachCount(u"KTMODB.DLL"));
}

TEST_F(KernelModules, ModulesStillLoadedAreDetachedAtExit)
{
    std::string mark = std::string(PdSandboxRoot()) + "/detach-mark.txt";
    // A mark left by an earlier run would otherwise let the test pass without any detach call.
    remove(mark.c_str());
    setenv("KTMOD_DETACH_MARK", mark.c_str(), 1);
    // The child inherits unwritten stdio buffers, and exit() flushes them, so without this the
    // same output would appear twice.
    fflush(nullptr);
    // The detach calls in question happen when a process ends, so a child has to end while the
    // test lives on to read what they wrote.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        HMODULE a = LoadLibraryW(kA);
        HMODULE b = LoadLibraryW(kB);
        HMODULE c = LoadLibraryW(kB);
        FreeLibrary(c);  // still loaded once
        // exit() runs the exit handlers, which _exit() would skip. Status 3 tells the parent that
        // a load failed.
        exit(a && b ? 0 : 3);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal, for instance by a crash in a detach call, stops the test here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
    FILE *f = fopen(mark.c_str(), "r");
    ASSERT_NE(nullptr, f);
    char buf[128] = {};
    size_t n = fread(buf, 1, sizeof buf - 1, f);
    fclose(f);
    // Last loaded first, with the reserved argument of a process exit.
    EXPECT_EQ("KTMODB exit\nKTMODA exit\n", std::string(buf, n));
}

TEST_F(KernelModules, SystemModulesAreThePlatform)
{
    HMODULE k = LoadLibraryW(u"kernel32.dll");
    ASSERT_NE(nullptr, k);
    // The addresses are equal, so the pseudo-module hands out the very function this program is
    // linked with and not a wrapper.
    EXPECT_EQ((void *)&GetLastError, (void *)GetProcAddress(k, "GetLastError"));
    EXPECT_EQ(k, GetModuleHandleW(u"KERNEL32"));
    EXPECT_EQ(k, LoadLibraryW(u"C:\\Windows\\System32\\KERNEL32.DLL"));
    EXPECT_EQ(nullptr, GetProcAddress(k, "malloc"));
    WCHAR path[MAX_PATH];
    ASSERT_TRUE(GetModuleFileNameW(k, path, MAX_PATH));
    EXPECT_EQ(0, lstrcmpiW(u"C:\\Windows\\System32\\kernel32.dll", path));
    // Two loads succeeded above, so these are two matching frees; the handle stays valid even
    // after the second.
    EXPECT_TRUE(FreeLibrary(k));
    EXPECT_TRUE(FreeLibrary(k));
    EXPECT_EQ(k, GetModuleHandleW(u"kernel32.dll"));  // never unloaded

    EXPECT_NE(nullptr, LoadLibraryW(u"WINSPOOL.DRV"));
    // The load just above was not freed, yet the switch hides the module from both LoadLibraryW
    // and GetModuleHandleW.
    PdSetModuleAbsent(u"winspool.drv", TRUE);
    SetLastError(0);
    EXPECT_EQ(nullptr, LoadLibraryW(u"WINSPOOL.DRV"));
    EXPECT_EQ((DWORD)ERROR_MOD_NOT_FOUND, GetLastError());
    EXPECT_EQ(nullptr, GetModuleHandleW(u"WINSPOOL.DRV"));
    // The SNMP manager is not there unless a test provides it.
    EXPECT_EQ(nullptr, LoadLibraryW(u"MGMTAPI.DLL"));
}

TEST_F(KernelModules, ProgramPath)
{
    WCHAR path[MAX_PATH];
    // A null module stands for the program itself, whose path is made up by the platform and does
    // not come from the real executable.
    DWORD n = GetModuleFileNameW(NULL, path, MAX_PATH);
    EXPECT_WSTREQ(u"C:\\Program Files\\PdTest\\platform_kernel_tests", path);
    EXPECT_EQ((DWORD)lstrlenW(path), n);
    EXPECT_EQ(GetModuleHandleW(NULL), GetModuleHandleW(NULL));

    // A bare name replaces the last part of the path and keeps the folder; a full path, as in the
    // next call, replaces the whole.
    PdSetExeName(u"EXCEL.EXE");
    GetModuleFileNameW(NULL, path, MAX_PATH);
    EXPECT_WSTREQ(u"C:\\Program Files\\PdTest\\EXCEL.EXE", path);
    PdSetExeName(u"C:\\Windows\\explorer.exe");
    GetModuleFileNameW(NULL, path, MAX_PATH);
    EXPECT_WSTREQ(u"C:\\Windows\\explorer.exe", path);

    // Too small a buffer: cut, terminated, the buffer size returned.
    WCHAR small[6];
    SetLastError(0);
    // Five characters and the terminator fill the six places. A result equal to the buffer size is
    // what tells the caller that the path was cut.
    EXPECT_EQ(6u, GetModuleFileNameW(NULL, small, 6));
    EXPECT_EQ((DWORD)ERROR_INSUFFICIENT_BUFFER, GetLastError());
    EXPECT_WSTREQ(u"C:\\Wi", small);
    char a[MAX_PATH];
    // 3 for the drive, 8 for the folder with its backslash and 12 for the file name make 23,
    // without the terminator.
    EXPECT_EQ(23u, GetModuleFileNameA(NULL, a, MAX_PATH));
    EXPECT_STREQ("C:\\Windows\\explorer.exe", a);
    // Null brings back the default name, which the first check of this test relies on if it is run
    // again.
    PdSetExeName(NULL);
}

}  // namespace
