// Windows paths on Linux: a table of Windows folder prefixes mapped to Linux
// folders, looked up without regard to case; "C:\" maps to a sandbox folder
// of this process.
#include "kinternal.h"
#include "pdplat/testapi_kernel.h"

#include <dirent.h>
#include <errno.h>
#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>

using namespace pdk;

namespace pdk {
const char16_t kWindowsDir[] = u"C:\\Windows";
const char16_t kSystemDir[] = u"C:\\Windows\\System32";
const char16_t kDriverDir[] = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3";
const char16_t kTempDir[] = u"C:\\Windows\\Temp";
}  // namespace pdk

namespace {

struct Mapping {
    // Compared with the upper-case path. For "c:/Foo/" this is C:\FOO, and shown is C:\Foo.
    std::u16string prefix;  // normalised and upper case, without a trailing '\'
    std::u16string shown;   // the same as it was given
    std::string dir;        // Linux folder without a trailing '/'
};

// Guards the table and the sandbox fields; SetMapping and EnsureSandbox expect the caller to hold
// it.
std::recursive_mutex g_pathLock;
std::vector<Mapping> &g_maps = *new std::vector<Mapping>;
std::string &g_sandbox = *new std::string;
// A forked child inherits the exit handler; its differing process id keeps it from deleting the
// parent's sandbox.
pid_t g_sandboxOwner = 0;

int RemoveEntry(const char *path, const struct stat *, int, struct FTW *)
{
    remove(path);
    return 0;
}

void RemoveTree(const std::string &dir, bool keepTop)
{
    if (dir.empty())
        return;
    if (keepTop) {
        DIR *d = opendir(dir.c_str());
        if (!d)
            return;
        // The names are gathered before anything is deleted, so the folder does not change while
        // it is read.
        std::vector<std::string> names;
        while (struct dirent *e = readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != "..")
                names.push_back(dir + "/" + n);
        }
        closedir(d);
        // FTW_DEPTH visits contents before their folder, which must be empty to be removed;
        // FTW_PHYS removes a symbolic link and leaves its target alone.
        for (auto &n : names)
            nftw(n.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
        return;
    }
    nftw(dir.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

void LayOutSandbox()
{
    mkdir((g_sandbox + "/Windows").c_str(), 0777);
    mkdir((g_sandbox + "/Windows/System32").c_str(), 0777);
    mkdir((g_sandbox + "/Windows/Temp").c_str(), 0777);
}

void RemoveSandboxAtExit()
{
    std::lock_guard<std::recursive_mutex> lock(g_pathLock);
    if (!g_sandbox.empty() && g_sandboxOwner == getpid())
        RemoveTree(g_sandbox, false);
}

std::string StripSlash(std::string d)
{
    while (d.size() > 1 && d.back() == '/')
        d.pop_back();
    return d;
}

// Replaces the mapping of the same prefix, or only removes it when linuxDir is null.
void SetMapping(const std::u16string &winPrefix, const char *linuxDir)
{
    std::u16string shown = NormalizeWinPath(winPrefix);
    if (!shown.empty() && shown.back() == u'\\')
        shown.pop_back();
    std::u16string p = UpperStr(shown);
    for (size_t i = 0; i < g_maps.size(); ++i) {
        if (g_maps[i].prefix == p) {
            g_maps.erase(g_maps.begin() + (long)i);
            break;
        }
    }
    if (linuxDir)
        g_maps.push_back(Mapping{p, shown, StripSlash(linuxDir)});
}

void EnsureSandbox()
{
    if (!g_sandbox.empty())
        return;
    const char *tmp = getenv("TMPDIR");
    std::string base = (tmp && *tmp) ? tmp : "/tmp";
    std::string templ = StripSlash(base) + "/pdplat-XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back(0);
    if (!mkdtemp(buf.data())) {
        perror("pdplat: cannot create the sandbox folder");
        abort();
    }
    g_sandbox = buf.data();
    g_sandboxOwner = getpid();
    LayOutSandbox();
    atexit(RemoveSandboxAtExit);
    // A C: mapping set before the first use wins; the sandbox folder is made all the same.
    bool hasC = false;
    for (auto &m : g_maps)
        hasC = hasC || m.prefix == u"C:";
    if (!hasC)
        g_maps.push_back(Mapping{u"C:", u"C:", g_sandbox});
}

// The name in 'dir' that equals 'name' without regard to case, or 'name'.
std::string FindNoCase(const std::string &dir, const std::string &name)
{
    struct stat st;
    std::string exact = dir + "/" + name;
    // An exact match wins and saves reading the folder; lstat lets a dangling link count as
    // present.
    if (lstat(exact.c_str(), &st) == 0)
        return name;
    DIR *d = opendir(dir.c_str());
    if (!d)
        return name;
    std::u16string want = FromUtf8(name);
    // Kept when nothing matches, so a file yet to be created gets the caller's spelling. Of
    // several names that differ only in case, the first one read is taken.
    std::string found = name;
    while (struct dirent *e = readdir(d)) {
        if (EqualNoCase(FromUtf8(e->d_name), want)) {
            found = e->d_name;
            break;
        }
    }
    closedir(d);
    return found;
}

}  // namespace

namespace pdk {

// Works on the text alone. "c:/a/./b/../x" gives C:\a\x; a path without a drive, or "C:x", counts
// from the root, as no current folder is consulted.
std::u16string NormalizeWinPath(const std::u16string &in)
{
    std::u16string p(in);
    for (auto &c : p)
        if (c == u'/')
            c = u'\\';
    if (p.compare(0, 4, u"\\\\?\\") == 0)
        p.erase(0, 4);
    std::u16string root;
    size_t pos;
    if (p.size() >= 2 && p[1] == u':') {
        root = std::u16string(1, UpperW(p[0])) + u":";
        pos = 2;
    } else if (p.compare(0, 2, u"\\\\") == 0) {
        // \\server\share stays as the root of a UNC path.
        size_t s = p.find(u'\\', 2);
        // For \\srv\share\a, s is 5 and e is 11, so the root is \\srv\share. The npos test keeps s
        // + 1 from wrapping round to 0.
        size_t e = s == std::u16string::npos ? std::u16string::npos : p.find(u'\\', s + 1);
        root = p.substr(0, e);
        pos = e == std::u16string::npos ? p.size() : e;
    } else {
        root = u"C:";
        pos = 0;
    }
    std::vector<std::u16string> parts;
    while (pos < p.size()) {
        size_t e = p.find(u'\\', pos);
        if (e == std::u16string::npos)
            e = p.size();
        std::u16string c = p.substr(pos, e - pos);
        pos = e + 1;
        if (c.empty() || c == u".")
            continue;
        if (c == u"..") {
            // At the root, ".." has no effect: C:\..\x becomes C:\x.
            if (!parts.empty())
                parts.pop_back();
            continue;
        }
        parts.push_back(c);
    }
    std::u16string out = root;
    // Only a bare root gets a backslash at its end; SetMapping and WinToLinux cut it off to match
    // prefixes such as C:.
    if (parts.empty())
        return out + u"\\";
    for (auto &c : parts)
        out += u"\\" + c;
    return out;
}

bool WinToLinux(const std::u16string &winPath, std::string &linuxPath)
{
    std::lock_guard<std::recursive_mutex> lock(g_pathLock);
    EnsureSandbox();
    std::u16string norm = NormalizeWinPath(winPath);
    std::u16string up = UpperStr(norm);
    if (up.size() > 2 && up.back() == u'\\')
        up.pop_back();
    const Mapping *best = nullptr;
    for (auto &m : g_maps) {
        // The next character must be a backslash, so the prefix C:\WIN does not match C:\WINDOWS.
        // The longest prefix wins, whatever the table order.
        if (up == m.prefix || (up.size() > m.prefix.size() && up.compare(0, m.prefix.size(), m.prefix) == 0 &&
                               up[m.prefix.size()] == u'\\')) {
            if (!best || m.prefix.size() > best->prefix.size())
                best = &m;
        }
    }
    if (!best)
        return false;
    std::string cur = best->dir;
    // A length from the upper-case text is used on norm, which relies on UpperStr keeping the
    // length.
    size_t pos = best->prefix.size();
    while (pos < norm.size()) {
        if (norm[pos] == u'\\') {
            ++pos;
            continue;
        }
        size_t e = norm.find(u'\\', pos);
        if (e == std::u16string::npos)
            e = norm.size();
        std::string comp = ToUtf8(norm.substr(pos, e - pos));
        cur += "/" + FindNoCase(cur, comp);
        pos = e;
    }
    linuxPath = cur;
    return true;
}

// Compares text only, with regard to case, and takes the longest matching folder.
bool LinuxToWin(const std::string &linuxPath, std::u16string &winPath)
{
    std::lock_guard<std::recursive_mutex> lock(g_pathLock);
    EnsureSandbox();
    const Mapping *best = nullptr;
    for (auto &m : g_maps) {
        const std::string &d = m.dir;
        // A drive for the whole host ("/") holds every absolute path.
        if (linuxPath == d || (linuxPath.size() > d.size() && linuxPath.compare(0, d.size(), d) == 0 &&
                               (linuxPath[d.size()] == '/' || d == "/"))) {
            if (!best || d.size() > best->dir.size())
                best = &m;
        }
    }
    if (!best)
        return false;
    std::u16string w = best->shown;
    // With Z: on /, the path /etc/x keeps its first slash as the separator and gives Z:\etc\x; for
    // a folder /d, the path /d/b is cut to /b.
    std::u16string rest = FromUtf8(linuxPath.substr(best->dir == "/" ? 0 : best->dir.size()));
    for (auto &c : rest)
        if (c == u'/')
            c = u'\\';
    winPath = w + rest;
    return true;
}

const std::string &SandboxRoot()
{
    std::lock_guard<std::recursive_mutex> lock(g_pathLock);
    EnsureSandbox();
    // Set once and not changed afterwards, so the reference stays good after the lock is released.
    return g_sandbox;
}

// A code not listed gives ERROR_GEN_FAILURE, so the result is an error even for 0.
DWORD ErrnoToError(int e)
{
    switch (e) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES: case EPERM: case EROFS: case EISDIR: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ENOSPC: return ERROR_DISK_FULL;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EMFILE: case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    default: return ERROR_GEN_FAILURE;
    }
}

}  // namespace pdk

PDAPI void PdMapPath(LPCWSTR winPrefix, const char *linuxDir)
{
    if (!winPrefix)
        return;
    std::lock_guard<std::recursive_mutex> lock(g_pathLock);
    if (linuxDir || !EqualNoCase(NormalizeWinPath(WStr(winPrefix)), u"C:\\"))
        SetMapping(WStr(winPrefix), linuxDir);
}

PDAPI void PdSetDriverDir(const char *linuxDir)
{
    std::lock_guard<std::recursive_mutex> lock(g_pathLock);
    // With null the driver folder falls back to the longest remaining prefix, such as C:.
    SetMapping(kDriverDir, linuxDir);
}

PDAPI void PdSandboxReset(void)
{
    std::lock_guard<std::recursive_mutex> lock(g_pathLock);
    EnsureSandbox();
    // The top folder stays, so the path from SandboxRoot remains valid. Mappings are not touched.
    RemoveTree(g_sandbox, true);
    LayOutSandbox();
}

PDAPI const char *PdSandboxRoot(void) { return SandboxRoot().c_str(); }

PDAPI BOOL PdToLinuxPath(LPCWSTR winPath, char *out, size_t cbOut)
{
    std::string l;
    // cbOut must cover the terminator: 10 bytes of path need 11. On failure out is left untouched.
    if (!winPath || !out || !WinToLinux(WStr(winPath), l) || l.size() + 1 > cbOut)
        return FALSE;
    memcpy(out, l.c_str(), l.size() + 1);
    return TRUE;
}
