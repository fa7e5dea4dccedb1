// Files under C:\ in the sandbox: dispositions and their errors, reads,
// writes, seeks, sharing, folders, FindFirstFile, temporary files and
// profile files.
#include "kt_util.h"

#include <stdio.h>
#include <string.h>

#include <set>
#include <vector>

namespace {

// Exercises the kernel32 file calls against a sandbox where Windows paths map to Linux files.
// Before each test the fixture resets the sandbox and makes C:\Data, so the tests can reuse the
// same paths without depending on one another. Tests seed files through Put, which goes through
// the API, and check results through Linux, which reads the mapped file with stdio and so shows
// the stored bytes independently of ReadFile. FindAll walks a search to its end for the wildcard
// test. Many checks set the last error to a known value first, so that a code left by an earlier
// call cannot satisfy them.
class KernelFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The reset has to come first: with a Data folder left over, CreateDirectoryW would fail
        // with ERROR_ALREADY_EXISTS and the assertion would stop the test.
        PdSandboxReset();
        ASSERT_TRUE(CreateDirectoryW(u"C:\\Data", nullptr));
    }
    // One test switches the code page to 932. Restoring it here rather than at the end of that
    // test also covers an early return from a failed ASSERT.
    void TearDown() override { PdSetAnsiCodePage(1252); }

    // Replaces whatever the file held. The bytes go out by length, so embedded NULs survive, which
    // the UTF-16 profile test needs. An ASSERT in here returns only from Put, and the calling test
    // carries on.
    static void Put(const WCHAR *path, const std::string &bytes)
    {
        HANDLE h = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, h);
        DWORD n = 0;
        ASSERT_TRUE(WriteFile(h, bytes.data(), (DWORD)bytes.size(), &n, nullptr));
        EXPECT_EQ(bytes.size(), n);
        // The handle shares nothing, so it must be closed before the test opens the same path
        // again.
        CloseHandle(h);
    }
    // The file's bytes as Linux sees them.
    static std::string Linux(const WCHAR *path)
    {
        char lp[4096];
        EXPECT_TRUE(PdToLinuxPath(path, lp, sizeof lp));
        FILE *f = fopen(lp, "rb");
        // A marker is returned instead of an empty string, so that callers can tell a missing file
        // from an empty one.
        if (!f)
            return "<missing>";
        std::string s;
        char buf[256];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0)
            s.append(buf, n);
        fclose(f);
        return s;
    }
};

TEST_F(KernelFiles, CreateReadWriteSeekDelete)
{
    SetLastError(0);
    // The missing folder decides the error: CREATE_ALWAYS makes the file but not its parent
    // folder, so the code is the path error and not the file error.
    EXPECT_EQ(INVALID_HANDLE_VALUE, CreateFileW(u"C:\\Nope\\a.bin", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    EXPECT_EQ((DWORD)ERROR_PATH_NOT_FOUND, GetLastError());

    HANDLE h = CreateFileW(u"C:\\Data\\a.bin", GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    DWORD n;
    ASSERT_TRUE(WriteFile(h, "hello world", 11, &n, nullptr));
    EXPECT_EQ(11u, n);
    // The write left the position at 11. Going back to 6 leaves 11 - 6 = 5 bytes, so the 16-byte
    // read below succeeds with n = 5, and the zeroed buffer ends the text.
    EXPECT_EQ(6u, SetFilePointer(h, 6, nullptr, FILE_BEGIN));
    char buf[16] = {};
    ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));
    EXPECT_EQ(5u, n);
    EXPECT_STREQ("world", buf);
    ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));  // end of file: success, nothing read
    EXPECT_EQ(0u, n);
    // Offsets from the end are added to the size: 11 - 5 = 6. The next seek starts from there, and
    // 6 - 100 is below zero, so it must fail.
    EXPECT_EQ(6u, SetFilePointer(h, -5, nullptr, FILE_END));
    // INVALID_SET_FILE_POINTER can also be the low half of a valid position, so the last error is
    // what identifies a failure.
    SetLastError(0);
    EXPECT_EQ(INVALID_SET_FILE_POINTER, SetFilePointer(h, -100, nullptr, FILE_CURRENT));
    EXPECT_EQ((DWORD)ERROR_NEGATIVE_SEEK, GetLastError());
    LONG high = 0;
    EXPECT_EQ(20u, SetFilePointer(h, 20, &high, FILE_BEGIN));  // past the end is allowed
    EXPECT_EQ(0, high);
    // SetEndOfFile cuts at the current position, so this seek must come first. From position 20,
    // where the previous seek left it, the file would grow instead of shrinking to "hello".
    EXPECT_EQ(5u, SetFilePointer(h, 5, nullptr, FILE_BEGIN));
    ASSERT_TRUE(SetEndOfFile(h));
    // Starts at 1 so that the zero check proves the call stored the high half.
    DWORD sizeHigh = 1;
    EXPECT_EQ(5u, GetFileSize(h, &sizeHigh));
    EXPECT_EQ(0u, sizeHigh);
    LARGE_INTEGER li;
    ASSERT_TRUE(GetFileSizeEx(h, &li));
    EXPECT_EQ(5, li.QuadPart);
    EXPECT_TRUE(FlushFileBuffers(h));
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_EQ("hello", Linux(u"C:\\Data\\a.bin"));

    // Another spelling of the same path.
    h = CreateFileW(u"c:/data/A.BIN", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    SetLastError(0);
    EXPECT_FALSE(WriteFile(h, "x", 1, &n, nullptr));  // opened for reading only
    EXPECT_EQ((DWORD)ERROR_ACCESS_DENIED, GetLastError());
    CloseHandle(h);
    SetLastError(0);
    EXPECT_FALSE(CloseHandle(h));
    EXPECT_EQ((DWORD)ERROR_INVALID_HANDLE, GetLastError());
    EXPECT_FALSE(ReadFile(h, buf, 1, &n, nullptr));
    EXPECT_EQ((DWORD)ERROR_INVALID_HANDLE, GetLastError());

    // The file was created with FILE_ATTRIBUTE_NORMAL, yet a new file reports the archive bit.
    EXPECT_EQ((DWORD)FILE_ATTRIBUTE_ARCHIVE, GetFileAttributesW(u"C:\\Data\\a.bin"));
    EXPECT_TRUE(DeleteFileW(u"C:\\DATA\\a.bin"));
    SetLastError(0);
    // With the folder present and only the file gone, the error is ERROR_FILE_NOT_FOUND. The last
    // deletion below names a missing folder and gets ERROR_PATH_NOT_FOUND.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(u"C:\\Data\\a.bin"));
    EXPECT_EQ((DWORD)ERROR_FILE_NOT_FOUND, GetLastError());
    EXPECT_FALSE(DeleteFileW(u"C:\\Data\\a.bin"));
    EXPECT_EQ((DWORD)ERROR_FILE_NOT_FOUND, GetLastError());
    EXPECT_FALSE(DeleteFileW(u"C:\\Nope\\a.bin"));
    EXPECT_EQ((DWORD)ERROR_PATH_NOT_FOUND, GetLastError());
}

TEST_F(KernelFiles, PathMapping)
{
    std::string root = PdSandboxRoot();
    char lp[4096];
    // Neither x.txt nor y is ever created: mapping a path does not need its last part to exist,
    // and that part keeps the spelling it was given.
    struct Row {
        const char16_t *win;
        std::string linux_;  // "" when the path maps nowhere
    } rows[] = {
        {u"C:\\Data\\x.txt", root + "/Data/x.txt"},
        {u"c:/DATA/x.txt", root + "/Data/x.txt"},            // existing folders found without regard to case
        {u"C:\\windows\\SYSTEM32", root + "/Windows/System32"},
        {u"C:\\Data\\..\\Data\\.\\y", root + "/Data/y"},
        {u"\\\\?\\C:\\Data", root + "/Data"},
        {u"C:\\Mapped\\Deeper\\f.bin", "/tmp/pd-deeper/f.bin"},  // the longest mapped prefix wins
        {u"C:\\Mapped\\g.bin", "/tmp/pd-mapped/g.bin"},
        {u"D:\\x.txt", ""},
        {u"\\\\server\\share\\x.txt", ""},
    };
    // The slash at the end of the target must not be doubled in the result, as the g.bin row
    // shows. The second prefix is given in lower case with forward slashes and still has to match
    // C:\Mapped\Deeper.
    PdMapPath(u"C:\\Mapped", "/tmp/pd-mapped/");
    PdMapPath(u"c:/mapped/deeper", "/tmp/pd-deeper");
    for (const Row &r : rows) {
        SCOPED_TRACE(U8(r.win));
        BOOL ok = PdToLinuxPath(r.win, lp, sizeof lp);
        // An empty expected path means that the mapping must be refused; both sides are reduced to
        // bool before they are compared.
        EXPECT_EQ(!r.linux_.empty(), ok != FALSE);
        if (ok) {
            EXPECT_EQ(r.linux_, std::string(lp));
        }
    }
    // A null target removes a mapping. Both are removed, and g.bin then falls back to its place
    // under the sandbox root even though no Mapped folder exists there.
    PdMapPath(u"C:\\Mapped", nullptr);
    PdMapPath(u"C:\\Mapped\\Deeper", nullptr);
    EXPECT_TRUE(PdToLinuxPath(u"C:\\Mapped\\g.bin", lp, sizeof lp));
    EXPECT_EQ(root + "/Mapped/g.bin", std::string(lp));
    EXPECT_FALSE(PdToLinuxPath(u"C:\\Data\\x.txt", lp, 4));  // does not fit
    SetLastError(0);
    EXPECT_EQ(INVALID_HANDLE_VALUE, CreateFileW(u"D:\\x.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_EQ((DWORD)ERROR_PATH_NOT_FOUND, GetLastError());
}

TEST_F(KernelFiles, Dispositions)
{
    // The error column applies to successes too: CREATE_ALWAYS and OPEN_ALWAYS succeed on an
    // existing file and still report ERROR_ALREADY_EXISTS, which is how a caller learns that the
    // file was there.
    struct Row {
        DWORD disposition;
        bool exists;
        bool ok;
        DWORD error;
        const char *after;  // content afterwards
    } rows[] = {
        {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
        {CREATE_NEW, false, true, 0, ""},
        {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
        {CREATE_ALWAYS, false, true, 0, ""},
        {OPEN_EXISTING, true, true, 0, "old"},
        {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, "<missing>"},
        {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
        {OPEN_ALWAYS, false, true, 0, ""},
        {TRUNCATE_EXISTING, true, true, 0, ""},
        {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, "<missing>"},
        {0, true, false, ERROR_INVALID_PARAMETER, "old"},
    };
    const WCHAR *path = u"C:\\Data\\d.txt";
    for (const Row &r : rows) {
        SCOPED_TRACE(::testing::Message() << "disposition " << r.disposition << (r.exists ? " on a file" : " on nothing"));
        // The result is not checked because there may be nothing to delete, as on the first row.
        DeleteFileW(path);
        if (r.exists)
            Put(path, "old");
        // A nonzero value, so that the rows expecting 0 prove that CreateFileW clears the last
        // error itself on success.
        SetLastError(12345);
        HANDLE h = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, r.disposition, 0, nullptr);
        EXPECT_EQ(r.ok, h != INVALID_HANDLE_VALUE);
        EXPECT_EQ(r.error, GetLastError());
        // Left open, this unshared handle would make the next row's DeleteFileW fail and carry the
        // old file over.
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
        EXPECT_EQ(r.after, Linux(path));
    }
    // A folder cannot be opened as a file.
    SetLastError(0);
    EXPECT_EQ(INVALID_HANDLE_VALUE, CreateFileW(u"C:\\Data", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_EQ((DWORD)ERROR_ACCESS_DENIED, GetLastError());
}

TEST_F(KernelFiles, SharingModes)
{
    const WCHAR *path = u"C:\\Data\\s.txt";
    Put(path, "abc");
    // This handle stays open through the whole table. Each row is checked both ways: its access
    // must be allowed by this handle's share mode, and its own share mode must allow writing, the
    // access held here. The second row asks only to read, but shares only reading, so it is
    // refused.
    HANDLE w = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, w);
    struct Row {
        DWORD access, share;
        bool ok;
    } rows[] = {
        {GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, true},  // allows the writer, is allowed
        {GENERIC_READ, FILE_SHARE_READ, false},                    // would not allow the writer
        {GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, false},  // the writer allows no other writer
        {0, 0, true},                                              // attributes only
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(::testing::Message() << std::hex << r.access << " share " << r.share);
        SetLastError(0);
        HANDLE h = CreateFileW(path, r.access, r.share, nullptr, OPEN_EXISTING, 0, nullptr);
        EXPECT_EQ(r.ok, h != INVALID_HANDLE_VALUE);
        // Closed at once so that each row meets only the writer above and not an earlier row's
        // handle.
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
        else
            EXPECT_EQ((DWORD)ERROR_SHARING_VIOLATION, GetLastError());
    }
    SetLastError(0);
    // The open handle does not share deletion, so the file cannot be deleted until that handle is
    // closed.
    EXPECT_FALSE(DeleteFileW(path));
    EXPECT_EQ((DWORD)ERROR_SHARING_VIOLATION, GetLastError());
    CloseHandle(w);
    EXPECT_TRUE(DeleteFileW(path));
}

TEST_F(KernelFiles, FoldersCopyAndMove)
{
    Put(u"C:\\Data\\a.txt", "A");
    Put(u"C:\\Data\\b.txt", "B");
    // The last argument set to TRUE forbids replacing the target; with FALSE the same copy
    // overwrites b.txt.
    EXPECT_FALSE(CopyFileW(u"C:\\Data\\a.txt", u"C:\\Data\\b.txt", TRUE));
    EXPECT_EQ((DWORD)ERROR_FILE_EXISTS, GetLastError());
    EXPECT_TRUE(CopyFileW(u"C:\\Data\\a.txt", u"C:\\Data\\b.txt", FALSE));
    EXPECT_EQ("A", Linux(u"C:\\Data\\b.txt"));
    EXPECT_FALSE(CopyFileW(u"C:\\Data\\none.txt", u"C:\\Data\\c.txt", FALSE));
    EXPECT_EQ((DWORD)ERROR_FILE_NOT_FOUND, GetLastError());

    // A move does not replace an existing target, and it reports ERROR_ALREADY_EXISTS where the
    // refused copy above reported ERROR_FILE_EXISTS.
    EXPECT_FALSE(MoveFileW(u"C:\\Data\\a.txt", u"C:\\Data\\b.txt"));
    EXPECT_EQ((DWORD)ERROR_ALREADY_EXISTS, GetLastError());
    EXPECT_TRUE(MoveFileW(u"C:\\Data\\a.txt", u"C:\\Data\\c.txt"));
    EXPECT_EQ("<missing>", Linux(u"C:\\Data\\a.txt"));
    EXPECT_EQ("A", Linux(u"C:\\Data\\c.txt"));

    EXPECT_FALSE(CreateDirectoryW(u"C:\\Data", nullptr));
    EXPECT_EQ((DWORD)ERROR_ALREADY_EXISTS, GetLastError());
    EXPECT_FALSE(CreateDirectoryW(u"C:\\No\\Sub", nullptr));
    EXPECT_EQ((DWORD)ERROR_PATH_NOT_FOUND, GetLastError());
    // b.txt and c.txt are still in the folder at this point, which is what makes the removal fail.
    EXPECT_FALSE(RemoveDirectoryW(u"C:\\Data"));
    EXPECT_EQ((DWORD)ERROR_DIR_NOT_EMPTY, GetLastError());
    EXPECT_FALSE(RemoveDirectoryW(u"C:\\Data\\c.txt"));
    EXPECT_EQ((DWORD)ERROR_DIRECTORY, GetLastError());
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Data\\Sub", nullptr));
    EXPECT_EQ((DWORD)FILE_ATTRIBUTE_DIRECTORY, GetFileAttributesW(u"c:\\data\\sub"));
    EXPECT_TRUE(RemoveDirectoryW(u"C:\\Data\\SUB"));

    // Read-only files refuse writers and deletion.
    ASSERT_TRUE(SetFileAttributesW(u"C:\\Data\\c.txt", FILE_ATTRIBUTE_READONLY));
    // Only the read-only bit was set, yet the archive bit is still reported beside it.
    EXPECT_EQ((DWORD)(FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY), GetFileAttributesW(u"C:\\Data\\c.txt"));
    EXPECT_EQ(INVALID_HANDLE_VALUE, CreateFileW(u"C:\\Data\\c.txt", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_EQ((DWORD)ERROR_ACCESS_DENIED, GetLastError());
    EXPECT_FALSE(DeleteFileW(u"C:\\Data\\c.txt"));
    EXPECT_EQ((DWORD)ERROR_ACCESS_DENIED, GetLastError());
    // Clears the read-only bit; without this the deletion below would be refused like the one
    // above.
    ASSERT_TRUE(SetFileAttributesW(u"C:\\Data\\c.txt", FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(DeleteFileW(u"C:\\Data\\c.txt"));

    WCHAR buf[MAX_PATH];
    // On success the length leaves out the terminator: "C:\Windows" is 10 characters. When the
    // buffer is too small, the result counts it, hence 19 + 1 = 20 further down.
    EXPECT_EQ(10u, GetWindowsDirectoryW(buf, MAX_PATH));
    EXPECT_WSTREQ(u"C:\\Windows", buf);
    EXPECT_EQ(19u, GetSystemDirectoryW(buf, MAX_PATH));
    EXPECT_WSTREQ(u"C:\\Windows\\System32", buf);
    EXPECT_EQ(20u, GetSystemDirectoryW(buf, 5));  // the size needed, terminator included
    // Reads buf once more, so the call with the short buffer must have left the full path from the
    // earlier call in place.
    EXPECT_EQ((DWORD)FILE_ATTRIBUTE_DIRECTORY, GetFileAttributesW(buf));
}

// Returns the names in the order the search delivers them, "." and ".." included. The error
// receives the code that ended the search: ERROR_NO_MORE_FILES after a full walk, or the reason
// why FindFirstFileW found nothing, in which case the list is empty.
std::vector<std::u16string> FindAll(const WCHAR *pattern, DWORD *error)
{
    std::vector<std::u16string> names;
    WIN32_FIND_DATAW fd;
    SetLastError(0);
    HANDLE h = FindFirstFileW(pattern, &fd);
    if (h == INVALID_HANDLE_VALUE) {
        *error = GetLastError();
        return names;
    }
    // FindFirstFileW has already filled fd with the first match, so the name is stored before the
    // search moves on.
    do
        names.push_back(fd.cFileName);
    while (FindNextFileW(h, &fd));
    *error = GetLastError();
    // The error was saved before this call, which could change the last error.
    EXPECT_TRUE(FindClose(h));
    return names;
}

TEST_F(KernelFiles, FindFirstFileWildcards)
{
    // The files are made out of order on purpose: the rows expect them sorted without regard to
    // case, so a1.txt, made last, comes first and Beta.TXT follows alpha.txt. The five bytes of
    // content are checked again as the file size below.
    for (const WCHAR *f : {u"C:\\Data\\alpha.txt", u"C:\\Data\\Beta.TXT", u"C:\\Data\\gamma.log", u"C:\\Data\\a1.txt"})
        Put(f, "12345");
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Data\\sub", nullptr));
    struct Row {
        const char16_t *pattern;
        std::vector<std::u16string> names;
        DWORD error;
    } rows[] = {
        {u"C:\\Data\\*.txt", {u"a1.txt", u"alpha.txt", u"Beta.TXT"}, ERROR_NO_MORE_FILES},
        {u"C:\\Data\\?eta.*", {u"Beta.TXT"}, ERROR_NO_MORE_FILES},
        {u"C:\\Data\\a*", {u"a1.txt", u"alpha.txt"}, ERROR_NO_MORE_FILES},
        {u"c:/data/GAMMA.LOG", {u"gamma.log"}, ERROR_NO_MORE_FILES},
        {u"C:\\Data\\*.*",
         {u".", u"..", u"a1.txt", u"alpha.txt", u"Beta.TXT", u"gamma.log", u"sub"},
         ERROR_NO_MORE_FILES},
        {u"C:\\Data\\nomatch*", {}, ERROR_FILE_NOT_FOUND},
        {u"C:\\Nope\\*", {}, ERROR_PATH_NOT_FOUND},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(U8(r.pattern));
        DWORD err = 0;
        auto got = FindAll(r.pattern, &err);
        std::vector<std::string> g, e;
        for (auto &n : got)
            g.push_back(U8(n));
        for (auto &n : r.names)
            e.push_back(U8(n));
        EXPECT_EQ(e, g);
        EXPECT_EQ(r.error, err);
    }
    WIN32_FIND_DATAW fd;
    // Without a wildcard the search finds the folder itself, not what is in it.
    HANDLE h = FindFirstFileW(u"C:\\Data\\sub", &fd);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    EXPECT_TRUE(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    FindClose(h);
    h = FindFirstFileW(u"C:\\Data\\alpha.txt", &fd);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    EXPECT_EQ(5u, fd.nFileSizeLow);
    // FILETIME counts 100-nanosecond steps from 1601, so any present-day time has a nonzero high
    // half.
    EXPECT_NE(0u, fd.ftLastWriteTime.dwHighDateTime);
    FindClose(h);
    // The root of the drive has no "." and "..".
    DWORD err;
    auto root = FindAll(u"C:\\*", &err);
    // Compared as sets, because the order in the root is not under test here.
    EXPECT_EQ(std::set<std::u16string>({u"Data", u"Windows"}), std::set<std::u16string>(root.begin(), root.end()));
}

TEST_F(KernelFiles, TemporaryFiles)
{
    WCHAR temp[MAX_PATH];
    DWORD n = GetTempPathW(MAX_PATH, temp);
    ASSERT_GT(n, 3u);
    EXPECT_EQ(u'\\', temp[n - 1]);
    // With no buffer the call returns the size needed, which is one more than n because it
    // includes the terminator.
    EXPECT_EQ(n + 1, GetTempPathW(0, nullptr));
    EXPECT_EQ((DWORD)FILE_ATTRIBUTE_DIRECTORY, GetFileAttributesW(temp));

    WCHAR name1[MAX_PATH], name2[MAX_PATH];
    // Number 0 makes the call choose a number and create the file, so the second call must come up
    // with a different name.
    UINT u1 = GetTempFileNameW(temp, u"pdxyz", 0, name1);
    UINT u2 = GetTempFileNameW(temp, u"pdxyz", 0, name2);
    ASSERT_NE(0u, u1);
    ASSERT_NE(0u, u2);
    EXPECT_NE(u1, u2);
    // W turns the arrays into strings; compared directly, they would only compare as addresses.
    EXPECT_NE(W(name1), W(name2));
    std::u16string s = name1;
    EXPECT_EQ(W(temp) + u"pdx", s.substr(0, n + 3));  // three characters of the prefix
    EXPECT_EQ(u".TMP", s.substr(s.size() - 4));
    EXPECT_EQ("", Linux(name1));  // created, empty

    // The given number appears in the name as upper-case hexadecimal, and a two-character prefix
    // is used as it is.
    EXPECT_EQ(0x1A2Bu, GetTempFileNameW(temp, u"ab", 0x1A2B, name1));
    EXPECT_EQ(W(temp) + u"ab1A2B.TMP", W(name1));
    EXPECT_EQ("<missing>", Linux(name1));  // a given number creates nothing

    char ta[MAX_PATH], na[MAX_PATH];
    ASSERT_NE(0u, GetTempPathA(MAX_PATH, ta));
    ASSERT_NE(0u, GetTempFileNameA(ta, "sts", 0, na));
    // OPEN_EXISTING succeeds only if the ANSI call really created the file under the name it
    // returned.
    HANDLE h = CreateFileA(na, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(INVALID_HANDLE_VALUE, h);
    CloseHandle(h);

    SetLastError(0);
    EXPECT_EQ(0u, GetTempFileNameW(u"C:\\NoSuchFolder", u"x", 0, name1));
    EXPECT_EQ((DWORD)ERROR_DIRECTORY, GetLastError());
}

TEST_F(KernelFiles, ProfileFiles)
{
    const WCHAR *ini = u"C:\\Data\\t.ini";
    ASSERT_TRUE(WritePrivateProfileStringW(u"Main", u"Key", u"Value", ini));
    ASSERT_TRUE(WritePrivateProfileStringW(u"Main", u"Other", u"\"quoted \"", ini));
    ASSERT_TRUE(WritePrivateProfileStringW(u"Second", u"Num", u"42", ini));
    ASSERT_TRUE(WritePrivateProfileStringW(u"main", u"KEY", u"New", ini));  // replaces, any case
    // Replacing a key keeps its place but takes the new spelling, KEY, while the section header
    // stays Main. Quotes are stored as given and are removed only on reading.
    EXPECT_EQ("[Main]\r\nKEY=New\r\nOther=\"quoted \"\r\n[Second]\r\nNum=42\r\n", Linux(ini));

    WCHAR buf[64];
    EXPECT_EQ(3u, GetPrivateProfileStringW(u"MAIN", u"key", u"d", buf, 64, ini));
    EXPECT_WSTREQ(u"New", buf);
    EXPECT_EQ(7u, GetPrivateProfileStringW(u"Main", u"Other", u"d", buf, 64, ini));
    EXPECT_WSTREQ(u"quoted ", buf);  // surrounding quotes go
    SetLastError(0);
    EXPECT_EQ(3u, GetPrivateProfileStringW(u"Main", u"Missing", u"def  ", buf, 64, ini));
    EXPECT_WSTREQ(u"def", buf);  // trailing blanks of the default go
    EXPECT_EQ((DWORD)ERROR_FILE_NOT_FOUND, GetLastError());
    // Room for three characters holds two and the terminator, so "New" is cut to "Ne" and the
    // result is 3 - 1 = 2.
    EXPECT_EQ(2u, GetPrivateProfileStringW(u"Main", u"Key", u"", buf, 3, ini));
    EXPECT_WSTREQ(u"Ne", buf);

    // NULL key lists the keys, NULL section the sections; cut lists end in
    // two NULs and report size - 2.
    EXPECT_EQ(10u, GetPrivateProfileStringW(u"Main", nullptr, u"", buf, 64, ini));
    // The list is "KEY", NUL, "Other", NUL, which makes 3 + 1 + 5 + 1 = 10, and one more NUL
    // closes it, so 11 characters are compared. memcmp is needed because a string comparison would
    // stop at the first NUL.
    EXPECT_EQ(0, memcmp(buf, u"KEY\0Other\0\0", 11 * sizeof(WCHAR)));
    EXPECT_EQ(12u, GetPrivateProfileStringW(nullptr, nullptr, u"", buf, 64, ini));
    EXPECT_EQ(0, memcmp(buf, u"Main\0Second\0\0", 13 * sizeof(WCHAR)));
    // Six characters cannot hold the whole list: "KEY" and its NUL take four, the last two are the
    // closing NULs, and the result is 6 - 2 = 4.
    EXPECT_EQ(4u, GetPrivateProfileStringW(u"Main", nullptr, u"", buf, 6, ini));
    EXPECT_EQ(0, memcmp(buf, u"KEY\0\0\0", 6 * sizeof(WCHAR)));

    EXPECT_EQ(42u, GetPrivateProfileIntW(u"Second", u"Num", 7, ini));
    EXPECT_EQ(7u, GetPrivateProfileIntW(u"Second", u"None", 7, ini));
    // The default stands in only for a missing key. Here the key exists with the text "New", so
    // the result is 0 and not 7.
    EXPECT_EQ(0u, GetPrivateProfileIntW(u"Main", u"Key", 7, ini));  // not a number

    // A null value deletes the key; a null key, in the next call, deletes the whole section with
    // its header.
    ASSERT_TRUE(WritePrivateProfileStringW(u"Main", u"Other", nullptr, ini));
    ASSERT_TRUE(WritePrivateProfileStringW(u"Second", nullptr, nullptr, ini));
    EXPECT_EQ("[Main]\r\nKEY=New\r\n", Linux(ini));

    char a[64];
    EXPECT_EQ(3u, GetPrivateProfileStringA("Main", "Key", "", a, sizeof a, "C:\\Data\\t.ini"));
    EXPECT_STREQ("New", a);
    // A file name without a folder is in the Windows folder.
    ASSERT_TRUE(WritePrivateProfileStringA("S", "K", "V", "pd.ini"));
    EXPECT_EQ("[S]\r\nK=V\r\n", Linux(u"C:\\Windows\\pd.ini"));
    // A missing file gives the default.
    SetLastError(0);
    EXPECT_EQ(1u, GetPrivateProfileStringW(u"S", u"K", u"x", buf, 64, u"C:\\Data\\none.ini"));
    EXPECT_EQ((DWORD)ERROR_FILE_NOT_FOUND, GetLastError());
}

TEST_F(KernelFiles, ProfileFileInTheAnsiCodePage)
{
    // A file written by another program in Shift-JIS.
    PdSetAnsiCodePage(932);
    Put(u"C:\\Data\\sj.ini", "[Status]\r\nName=\x93\xfa\x96\x7b\r\n");
    WCHAR buf[16];
    // Each of the two characters takes two bytes in Shift-JIS, so the wide call returns 2 and the
    // ANSI call below returns 4.
    EXPECT_EQ(2u, GetPrivateProfileStringW(u"Status", u"Name", u"", buf, 16, u"C:\\Data\\sj.ini"));
    EXPECT_WSTREQ(u"日本", buf);
    char a[16];
    EXPECT_EQ(4u, GetPrivateProfileStringA("Status", "Name", "", a, sizeof a, "C:\\Data\\sj.ini"));
    EXPECT_STREQ("\x93\xfa\x96\x7b", a);
    // Written back in the same code page.
    ASSERT_TRUE(WritePrivateProfileStringW(u"Status", u"Name", u"本", u"C:\\Data\\sj.ini"));
    EXPECT_EQ("[Status]\r\nName=\x96\x7b\r\n", Linux(u"C:\\Data\\sj.ini"));

    // A file with a UTF-16 byte-order mark stays UTF-16.
    Put(u"C:\\Data\\u.ini", std::string("\xff\xfe[\0S\0]\0\r\0\n\0K\0=\0\xe5\x65\r\0\n\0", 22));
    // The bytes E5 65 are U+65E5 in little-endian order. The file was built with an explicit
    // length of 22, since its text contains NUL bytes that would otherwise end the string early.
    EXPECT_EQ(1u, GetPrivateProfileStringW(u"S", u"K", u"", buf, 16, u"C:\\Data\\u.ini"));
    EXPECT_WSTREQ(u"\u65E5", buf);
    // Code page 932 is still active and has no such character, so it can survive only if the file
    // is written back as UTF-16. One unit replaces another, and the size stays at 22 bytes.
    ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"K", u"\u00e9", u"C:\\Data\\u.ini"));
    EXPECT_EQ(std::string("\xff\xfe[\0S\0]\0\r\0\n\0K\0=\0\xe9\0\r\0\n\0", 22), Linux(u"C:\\Data\\u.ini"));
}

}  // namespace
