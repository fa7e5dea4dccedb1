// Files and folders under Windows paths: CreateFile with its dispositions
// and sharing modes, reads, writes, seeks, folder operations, temporary
// files and FindFirstFile.
#include "kinternal.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>

using namespace pdk;

namespace {

// The state behind one file handle. canRead and canWrite hold what the caller asked for, which can
// be less than the descriptor allows, since a write-only open of a regular file uses O_RDWR. dev
// and ino identify the file for the sharing checks, so two names of one file count as the same
// file.
struct FileObj {
    int fd;
    bool canRead, canWrite;
    DWORD share;
    dev_t dev;
    ino_t ino;
    std::string path;
    // CloseFile unlinks path when this is set.
    bool deleteOnClose;
};

// Guards g_open. The calls that check sharing also hold it while they act on the answer, so
// another open through CreateFileW cannot slip in between the check and the change.
std::mutex g_filesLock;
// The open file objects that SharingConflict searches. The vector is made with new and not freed,
// so it outlives static destructors and a handle closed late in process exit still finds it.
std::vector<FileObj *> &g_open = *new std::vector<FileObj *>;

// Takes the object off the list before anything else, so that no sharing check running on another
// thread can meet a freed object. The path is needed for the unlink, so the object is deleted
// last.
void CloseFile(void *o)
{
    FileObj *f = (FileObj *)o;
    {
        std::lock_guard<std::mutex> lock(g_filesLock);
        g_open.erase(std::remove(g_open.begin(), g_open.end(), f), g_open.end());
    }
    close(f->fd);
    if (f->deleteOnClose)
        unlink(f->path.c_str());
    delete f;
}

// CreateFileW registers its objects under this kind and GetFile looks them up by the same address,
// which keeps the cast in GetFile valid.
const HandleKind kFileKind = {"file", CloseFile};

// Null means the handle is not a file handle. Callers then return failure at once and set no error
// of their own.
FileObj *GetFile(HANDLE h) { return (FileObj *)HandleGet(h, &kFileKind); }

// Follows symbolic links, so a link to a folder counts as a folder. Any stat failure counts as no
// folder.
bool IsDir(const std::string &p)
{
    struct stat st;
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Cuts at the last slash: "/a/b" gives "/a". Both "/a" and a name without a slash give "/", so the
// result is not empty for such names.
std::string Parent(const std::string &p)
{
    size_t s = p.rfind('/');
    return s == std::string::npos || s == 0 ? std::string("/") : p.substr(0, s);
}

// The error for a path that does not exist: the file or a folder above it.
DWORD MissingError(const std::string &lpath)
{
    return IsDir(Parent(lpath)) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

// Turns a Windows name into a Linux path for the calls below. A null name, an empty one and one
// that cannot be mapped all end in ERROR_PATH_NOT_FOUND, and lpath is to be used only after true.
bool MapOrFail(LPCWSTR win, std::string &lpath)
{
    if (!win || !*win) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    if (!WinToLinux(WStr(win), lpath)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    return true;
}

// Does an open of the file with this access and share mode conflict with the
// handles already open on it?  Caller holds g_filesLock.
bool SharingConflict(dev_t dev, ino_t ino, bool rd, bool wr, DWORD share, bool del)
{
    // Opens without data access (attributes only) take no part in sharing.
    if (!rd && !wr && !del)
        return false;
    // The test runs both ways: what is asked now must be shared by each earlier handle, and what
    // each earlier handle may do must be shared by the new one. For example, a reader that gave
    // only FILE_SHARE_READ blocks a new open for writing, even if that one shares everything.
    // Handles without data access are passed over.
    for (FileObj *o : g_open) {
        if (o->dev != dev || o->ino != ino || (!o->canRead && !o->canWrite))
            continue;
        if ((rd && !(o->share & FILE_SHARE_READ)) || (wr && !(o->share & FILE_SHARE_WRITE)) ||
            (del && !(o->share & FILE_SHARE_DELETE)) || (o->canRead && !(share & FILE_SHARE_READ)) ||
            (o->canWrite && !(share & FILE_SHARE_WRITE)))
            return true;
    }
    return false;
}

// The owner's write bit alone stands for the read-only attribute: mode 0444 is read-only and 0644
// is not. SetFileAttributesW changes the same bit.
bool ReadOnly(const struct stat &st) { return (st.st_mode & S_IWUSR) == 0; }

// A symbolic link that leads to no file: a file made by its name is made
// where it leads (CREATE_NEW alone refuses the name, which is there).
bool Dangling(const std::string &p)
{
    struct stat st;
    return lstat(p.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && stat(p.c_str(), &st) != 0;
}

// A write's error: a full disk, or a file-size limit reached (SIGXFSZ
// ignored), as the system names them.
DWORD WriteError(int e)
{
    switch (e) {
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case EFBIG: return ERROR_FILE_TOO_LARGE;
    default: return ERROR_WRITE_FAULT;
    }
}

// Copies in pieces of up to 64 KB through descriptors of its own, which are not entered in g_open,
// so callers make their sharing checks first and keep the lock during the copy. A new target takes
// the source's permission bits, less the umask; an existing one keeps its mode.
bool CopyContents(const std::string &from, const std::string &to, bool failIfExists)
{
    int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        SetLastError(ErrnoToError(errno));
        return false;
    }
    struct stat st;
    fstat(in, &st);
    // With O_EXCL the kernel itself refuses an existing target, which also covers a file that
    // appeared after the caller looked.
    int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (failIfExists ? O_EXCL : 0),
                   st.st_mode & 0777);
    if (out < 0) {
        // The error is worked out before close(in), which may change errno.
        DWORD e = errno == EEXIST ? ERROR_FILE_EXISTS : ErrnoToError(errno);
        close(in);
        SetLastError(e);
        return false;
    }
    char buf[65536];
    ssize_t n;
    bool ok = true;
    while ((n = read(in, buf, sizeof buf)) > 0) {
        if (write(out, buf, (size_t)n) != n) {
            ok = false;
            break;
        }
    }
    if (n < 0)
        ok = false;
    close(in);
    close(out);
    if (!ok)
        SetLastError(ERROR_WRITE_FAULT);
    return ok;
}

// FILETIME counts steps of 100 ns, so a second adds 10000000 and 250 ns add 2, the rest being
// dropped. The constant moves the start of the count from the Unix epoch to that of FILETIME, and
// the sum is then split into two 32-bit halves.
void ToFileTime(const struct timespec &ts, FILETIME *ft)
{
    ULONGLONG v = (ULONGLONG)((long long)ts.tv_sec * 10000000LL + ts.tv_nsec / 100) + 116444736000000000ull;
    ft->dwLowDateTime = (DWORD)v;
    ft->dwHighDateTime = (DWORD)(v >> 32);
}

// Builds the attributes from the mode alone: a folder or an archive file, with the read-only flag
// added to either. A file of mode 0444 gives ARCHIVE and READONLY.
DWORD AttributesOf(const struct stat &st)
{
    if (S_ISDIR(st.st_mode))
        return FILE_ATTRIBUTE_DIRECTORY | (ReadOnly(st) ? FILE_ATTRIBUTE_READONLY : 0);
    return FILE_ATTRIBUTE_ARCHIVE | (ReadOnly(st) ? FILE_ATTRIBUTE_READONLY : 0);
}

}  // namespace

// Checks the arguments, looks at what the path holds now, turns the disposition into open flags,
// checks read-only and sharing, then opens the file and registers the handle. Failure gives
// INVALID_HANDLE_VALUE with the last error set. A folder is refused with ERROR_ACCESS_DENIED.
PDAPI HANDLE WINAPI CreateFileW(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES,
                                DWORD disposition, DWORD flags, HANDLE)
{
    if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::string path;
    if (!MapOrFail(name, path))
        return INVALID_HANDLE_VALUE;
    bool rd = (access & (GENERIC_READ | GENERIC_ALL | FILE_READ_DATA)) != 0;
    bool wr = (access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA)) != 0;
    // Append access without any wider write right. FILE_WRITE_DATA or GENERIC_WRITE beside it
    // allows writing anywhere, so O_APPEND is then left out.
    bool appendOnly = (access & FILE_APPEND_DATA) && !(access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA));
    // Cutting a file is a write, so this disposition needs write access.
    if (disposition == TRUNCATE_EXISTING && !wr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }

    // Held from the first look at the file until the new object is in g_open. Otherwise two opens
    // that exclude each other could both pass the sharing check.
    std::unique_lock<std::mutex> lock(g_filesLock);
    struct stat st;
    // stat follows links, so a link that leads nowhere counts as not existing here; Dangling tells
    // it apart later.
    bool exists = stat(path.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    if (!exists && !IsDir(Parent(path))) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    int oflags = O_CLOEXEC;
    switch (disposition) {
    case CREATE_NEW:
        if (exists) {
            SetLastError(ERROR_FILE_EXISTS);
            return INVALID_HANDLE_VALUE;
        }
        oflags |= O_CREAT | O_EXCL;
        break;
    case CREATE_ALWAYS:
        // An existing file is emptied. For a dangling link plain O_CREAT makes the file the link
        // points to, because O_EXCL fails on any link. Where nothing exists, O_EXCL makes the open
        // fail if another process creates the file after the stat above.
        oflags |= O_CREAT | (exists ? O_TRUNC : Dangling(path) ? 0 : O_EXCL);
        break;
    case OPEN_EXISTING:
        if (!exists) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return INVALID_HANDLE_VALUE;
        }
        break;
    case OPEN_ALWAYS:
        if (!exists)
            oflags |= O_CREAT | (Dangling(path) ? 0 : O_EXCL);
        break;
    case TRUNCATE_EXISTING:
        if (!exists) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return INVALID_HANDLE_VALUE;
        }
        oflags |= O_TRUNC;
        break;
    }
    // CREATE_ALWAYS may empty a file although only read access was asked. That counts as writing
    // in the read-only and sharing checks and in the choice of O_RDWR, while the handle itself
    // still gets no write right.
    bool truncates = (oflags & O_TRUNC) != 0;
    // A pipe or a device is opened for what is asked of it (a FIFO opened
    // for writing waits for its reader, as a pipe's client connects to its
    // server); it has no length to cut.
    const bool node = exists && !S_ISREG(st.st_mode);
    if (node) {
        oflags &= ~(O_TRUNC | O_CREAT | O_EXCL);
        truncates = false;
    }
    if (exists && !node) {
        if ((wr || truncates) && ReadOnly(st)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return INVALID_HANDLE_VALUE;
        }
        // Deletion is not asked for here, so the last argument is false; a file just being created
        // has no earlier handles and skips the check.
        if (SharingConflict(st.st_dev, st.st_ino, rd, wr || truncates, share, false)) {
            SetLastError(ERROR_SHARING_VIOLATION);
            return INVALID_HANDLE_VALUE;
        }
    }
    // The descriptor is always opened for both directions the file allows;
    // the handle's own access decides what ReadFile and WriteFile may do.
    oflags |= node ? (rd && wr ? O_RDWR : wr ? O_WRONLY : O_RDONLY) : (wr || truncates) ? O_RDWR : O_RDONLY;
    // The kernel then puts each write at the end of the file, wherever the file position is.
    if (appendOnly)
        oflags |= O_APPEND;
    // Used by open only when it creates the file, so FILE_ATTRIBUTE_READONLY has no effect on the
    // mode of one that exists.
    mode_t mode = (flags & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    // An open without data access only asks what the file is: the file is
    // not opened (a FIFO waits for no one).
    if (exists && !rd && !wr && !truncates)
        oflags = O_PATH | O_CLOEXEC;
    // Opening a FIFO can block until the other end is opened. The lock is let go for that time, or
    // a thread of this process opening the other end would wait for it forever. It is taken again
    // before g_open is changed.
    const bool waits = node && S_ISFIFO(st.st_mode) && !(oflags & O_PATH);
    if (waits)
        lock.unlock();
    // O_NOCTTY keeps a terminal opened as a device from becoming the controlling terminal of the
    // process.
    int fd = open(path.c_str(), oflags | (node ? O_NOCTTY : 0), mode);
    if (waits)
        lock.lock();
    if (fd < 0) {
        DWORD e = errno == EEXIST ? ERROR_FILE_EXISTS : ErrnoToError(errno);
        SetLastError(e);
        return INVALID_HANDLE_VALUE;
    }
    struct stat nst;
    // Identity is read from the descriptor, because st holds nothing for a file that has just been
    // created.
    fstat(fd, &nst);
    // From HandleAdd on the handle owns this object, and CloseFile frees it. g_open holds a plain
    // pointer beside it.
    FileObj *f = new FileObj{fd, rd, wr, share, nst.st_dev, nst.st_ino, path,
                             (flags & FILE_FLAG_DELETE_ON_CLOSE) != 0};
    g_open.push_back(f);
    HANDLE h = HandleAdd(&kFileKind, f);
    // Success also reports through the last error: OPEN_ALWAYS or CREATE_ALWAYS on an existing
    // file returns a good handle with ERROR_ALREADY_EXISTS. Other successful opens clear it.
    bool existed = exists && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS);
    SetLastError(existed ? ERROR_ALREADY_EXISTS : NO_ERROR);
    return h;
}

// Converts the name and leaves the work to the wide call. w must live until that call returns,
// since only a pointer into it is passed; the other A functions follow the same pattern.
PDAPI HANDLE WINAPI CreateFileA(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES sa,
                                DWORD disposition, DWORD flags, HANDLE tmpl)
{
    std::u16string w = MbToWide(CP_ACP, name, -1);
    return CreateFileW(name ? w.c_str() : nullptr, access, share, sa, disposition, flags, tmpl);
}

namespace {

// The checks ReadFile and WriteFile share: the count is cleared, and a
// handle without the right (read or write) or a missing buffer fails.
FileObj *BeginIo(HANDLE h, bool write, LPCVOID buf, DWORD n, LPDWORD done, LPOVERLAPPED ov)
{
    FileObj *f = GetFile(h);
    if (!f)
        return nullptr;
    // Cleared before the remaining checks, so a refused call reports 0 bytes and not an old count.
    if (done)
        *done = 0;
    // The result needs somewhere to go: a count, an overlapped structure or both.
    if (!done && !ov) {
        SetLastError(ERROR_INVALID_USER_BUFFER);
        return nullptr;
    }
    if (!(write ? f->canWrite : f->canRead)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    // A null buffer is accepted when the count is 0.
    if (n && !buf) {
        SetLastError(ERROR_NOACCESS);
        return nullptr;
    }
    return f;
}

// A file handle opened for writing; ERROR_ACCESS_DENIED for any other.
FileObj *WritableFile(HANDLE h)
{
    FileObj *f = GetFile(h);
    if (f && !f->canWrite) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return f;
}

// The file offset of the byte at position done of an overlapped transfer.
off_t IoOffset(const OVERLAPPED *ov, DWORD done)
{
    // Joins the two halves before adding: OffsetHigh 1, Offset 16 and done 4 give 4294967316.
    // Widening OffsetHigh first is needed, as a 32-bit value cannot be shifted by 32.
    return (off_t)((((ULONGLONG)ov->OffsetHigh) << 32 | ov->Offset) + done);
}

}  // namespace

// Loops over short reads until n bytes are in or the file ends. With ov the offset comes from the
// structure and pread leaves the file position alone; without it the position moves on. The
// transfer is finished before the call returns in both cases.
PDAPI BOOL WINAPI ReadFile(HANDLE h, LPVOID buf, DWORD n, LPDWORD nRead, LPOVERLAPPED ov)
{
    FileObj *f = BeginIo(h, false, buf, n, nRead, ov);
    if (!f)
        return FALSE;
    DWORD total = 0;
    while (total < n) {
        ssize_t r = ov ? pread(f->fd, (char *)buf + total, n - total, IoOffset(ov, total))
                       : read(f->fd, (char *)buf + total, n - total);
        if (r < 0) {
            // A signal interrupted the call before any data came, so the same piece is asked for
            // again.
            if (errno == EINTR)
                continue;
            // *nRead keeps the 0 from BeginIo here, even if earlier rounds brought some bytes.
            SetLastError(ERROR_READ_FAULT);
            return FALSE;
        }
        if (r == 0)
            break;
        total += (DWORD)r;
    }
    if (nRead)
        *nRead = total;
    if (ov) {
        ov->InternalHigh = total;
        // The end of the file shows in two ways. An overlapped read that gets nothing fails with
        // ERROR_HANDLE_EOF; a plain read succeeds with a count of 0. A request for 0 bytes
        // succeeds either way.
        if (total == 0 && n) {
            SetLastError(ERROR_HANDLE_EOF);
            return FALSE;
        }
    }
    return TRUE;
}

// The counterpart of ReadFile: short writes are continued until n bytes are out, at ov's offset or
// at the file position.
PDAPI BOOL WINAPI WriteFile(HANDLE h, LPCVOID buf, DWORD n, LPDWORD nWritten, LPOVERLAPPED ov)
{
    FileObj *f = BeginIo(h, true, buf, n, nWritten, ov);
    if (!f)
        return FALSE;
    DWORD total = 0;
    while (total < n) {
        ssize_t r = ov ? pwrite(f->fd, (const char *)buf + total, n - total, IoOffset(ov, total))
                       : write(f->fd, (const char *)buf + total, n - total);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            SetLastError(WriteError(errno));
            // Unlike a failed read, a failed write reports what did reach the file: if 60 of 100
            // bytes fit before the disk filled, the count is 60 and the error ERROR_DISK_FULL.
            if (nWritten)
                *nWritten = total;
            return FALSE;
        }
        total += (DWORD)r;
    }
    if (nWritten)
        *nWritten = total;
    if (ov)
        ov->InternalHigh = total;
    return TRUE;
}

// Works out the absolute position first and moves only if it is not negative, so a refused seek
// leaves the position as it was. With FILE_END, a size of 100 and a distance of -30 give 70. A
// position past the end is accepted and does not change the file's length.
PDAPI BOOL WINAPI SetFilePointerEx(HANDLE h, LARGE_INTEGER dist, PLARGE_INTEGER newPos, DWORD method)
{
    FileObj *f = GetFile(h);
    if (!f)
        return FALSE;
    long long base;
    if (method == FILE_BEGIN)
        base = 0;
    else if (method == FILE_CURRENT)
        base = lseek(f->fd, 0, SEEK_CUR);
    else if (method == FILE_END) {
        struct stat st;
        // The size comes from fstat and not from a seek to the end, which would already move the
        // position.
        fstat(f->fd, &st);
        base = st.st_size;
    } else {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    long long pos = base + dist.QuadPart;
    if (pos < 0) {
        SetLastError(ERROR_NEGATIVE_SEEK);
        return FALSE;
    }
    lseek(f->fd, (off_t)pos, SEEK_SET);
    if (newPos)
        newPos->QuadPart = pos;
    return TRUE;
}

// The 32-bit form of SetFilePointerEx, which does the move. It returns the low half of the new
// position and puts the high half in *distHigh if given.
PDAPI DWORD WINAPI SetFilePointer(HANDLE h, LONG dist, PLONG distHigh, DWORD method)
{
    LARGE_INTEGER d, np;
    // The low half is taken as unsigned, or its sign would spill into the high half. High -1 with
    // low 0xFFFFFFF6 makes -10. Without a high part dist itself is signed.
    if (distHigh)
        d.QuadPart = (LONGLONG)(((ULONGLONG)(DWORD)*distHigh << 32) | (DWORD)dist);
    else
        d.QuadPart = dist;
    FileObj *f = GetFile(h);
    if (!f)
        return INVALID_SET_FILE_POINTER;
    if (!distHigh) {
        // Without the high part the new position must fit in 32 bits.
        LARGE_INTEGER cur, zero;
        zero.QuadPart = 0;
        SetFilePointerEx(h, zero, &cur, FILE_CURRENT);
        // An unknown method leaves base at -1, which skips the range check, and SetFilePointerEx
        // then refuses it.
        long long base = method == FILE_BEGIN ? 0 : method == FILE_CURRENT ? cur.QuadPart : -1;
        if (method == FILE_END) {
            struct stat st;
            fstat(f->fd, &st);
            base = st.st_size;
        }
        // 0xFFFFFFFF itself is refused too, because as a return value it would look like
        // INVALID_SET_FILE_POINTER.
        if (base >= 0 && base + d.QuadPart >= 0xFFFFFFFFll) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_SET_FILE_POINTER;
        }
    }
    if (!SetFilePointerEx(h, d, &np, method))
        return INVALID_SET_FILE_POINTER;
    if (distHigh)
        *distHigh = (LONG)(np.QuadPart >> 32);
    // With distHigh the low half may rightly be 0xFFFFFFFF. A cleared error tells the caller that
    // this is a position and not a failure.
    SetLastError(NO_ERROR);
    return (DWORD)np.QuadPart;
}

// Cuts or extends the file to the current file position, so callers seek first.
PDAPI BOOL WINAPI SetEndOfFile(HANDLE h)
{
    FileObj *f = WritableFile(h);
    if (!f)
        return FALSE;
    off_t pos = lseek(f->fd, 0, SEEK_CUR);
    // A file made longer has the room for its new length, as the system
    // gives it (a full disk fails here, not at a later write).
    struct stat st;
    // Only the added part is reserved: a size of 100 and a position of 250 ask for 150 bytes from
    // offset 100. Where the file system cannot reserve space, EOPNOTSUPP or ENOSYS lets ftruncate
    // alone set the length.
    if (fstat(f->fd, &st) == 0 && pos > st.st_size && fallocate(f->fd, 0, st.st_size, pos - st.st_size) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS) {
        SetLastError(errno == EFBIG ? ERROR_FILE_TOO_LARGE : ErrnoToError(errno));
        return FALSE;
    }
    if (ftruncate(f->fd, pos) != 0) {
        SetLastError(errno == EFBIG ? ERROR_FILE_TOO_LARGE : ErrnoToError(errno));
        return FALSE;
    }
    return TRUE;
}

PDAPI DWORD WINAPI GetFileType(HANDLE h)
{
    FileObj *f = GetFile(h);
    struct stat st;
    if (!f || fstat(f->fd, &st) != 0)
        return FILE_TYPE_UNKNOWN;
    // FILE_TYPE_UNKNOWN is the failure value, so the error is cleared on success to keep an old
    // one from being read as the cause.
    SetLastError(NO_ERROR);
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return FILE_TYPE_CHAR;
    if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))
        return FILE_TYPE_PIPE;
    return FILE_TYPE_DISK;
}

// Reads from the descriptor and not the path, so it still works after the file was renamed or
// unlinked.
PDAPI BOOL WINAPI GetFileInformationByHandle(HANDLE h, LPBY_HANDLE_FILE_INFORMATION info)
{
    FileObj *f = GetFile(h);
    if (!f)
        return FALSE;
    struct stat st;
    if (!info || fstat(f->fd, &st) != 0) {
        SetLastError(info ? ErrnoToError(errno) : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    memset(info, 0, sizeof *info);
    info->dwFileAttributes = AttributesOf(st);
    // struct stat has no creation time, so the last write time stands in for it.
    ToFileTime(st.st_mtim, &info->ftCreationTime);
    ToFileTime(st.st_atim, &info->ftLastAccessTime);
    ToFileTime(st.st_mtim, &info->ftLastWriteTime);
    // The serial number and the file index come from the device and inode numbers, the pair by
    // which SharingConflict knows a file. The device number is cut to 32 bits.
    info->dwVolumeSerialNumber = (DWORD)st.st_dev;
    info->nFileSizeHigh = (DWORD)((ULONGLONG)st.st_size >> 32);
    info->nFileSizeLow = (DWORD)st.st_size;
    info->nNumberOfLinks = (DWORD)st.st_nlink;
    info->nFileIndexHigh = (DWORD)((ULONGLONG)st.st_ino >> 32);
    info->nFileIndexLow = (DWORD)st.st_ino;
    return TRUE;
}

// The return value depends on the room given. For a result of 20 characters, cch of 21 or more
// copies it and returns 20; a smaller cch or a null buffer copies nothing and returns 21, the size
// with the terminator.
PDAPI DWORD WINAPI GetFinalPathNameByHandleW(HANDLE h, LPWSTR out, DWORD cch, DWORD flags)
{
    FileObj *f = GetFile(h);
    if (!f)
        return 0;
    if (flags & ~(DWORD)FILE_NAME_OPENED) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Where the descriptor is now, every link resolved.
    char linkName[64], target[4096];
    // The kernel keeps this link pointing at the open file, so the answer follows a rename made
    // after the open. readlink writes no terminator, so n sets the string's length.
    snprintf(linkName, sizeof linkName, "/proc/self/fd/%d", f->fd);
    ssize_t n = readlink(linkName, target, sizeof target - 1);
    std::u16string win;
    if (n <= 0 || !LinuxToWin(std::string(target, (size_t)n), win)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return 0;
    }
    win = u"\\\\?\\" + win;
    if (!out || cch <= win.size())
        return (DWORD)win.size() + 1;
    memcpy(out, win.c_str(), (win.size() + 1) * sizeof(WCHAR));
    return (DWORD)win.size();
}

PDAPI BOOL WINAPI GetFileSizeEx(HANDLE h, PLARGE_INTEGER size)
{
    FileObj *f = GetFile(h);
    if (!f)
        return FALSE;
    struct stat st;
    fstat(f->fd, &st);
    size->QuadPart = st.st_size;
    return TRUE;
}

PDAPI DWORD WINAPI GetFileSize(HANDLE h, LPDWORD high)
{
    LARGE_INTEGER s;
    if (!GetFileSizeEx(h, &s))
        return INVALID_FILE_SIZE;
    if (high)
        *high = (DWORD)(s.QuadPart >> 32);
    // A size whose low half is 0xFFFFFFFF equals the failure value, so the cleared error marks it
    // as a real size.
    if ((DWORD)s.QuadPart == INVALID_FILE_SIZE)
        SetLastError(NO_ERROR);
    return (DWORD)s.QuadPart;
}

PDAPI BOOL WINAPI FlushFileBuffers(HANDLE h)
{
    // Writes go straight to the file; nothing is buffered here.
    return WritableFile(h) ? TRUE : FALSE;
}

// Removes the name itself: lstat does not follow a link, so deleting a link leaves its target
// alone. Folders and read-only files are refused.
PDAPI BOOL WINAPI DeleteFileW(LPCWSTR name)
{
    std::string path;
    if (!MapOrFail(name, path))
        return FALSE;
    std::lock_guard<std::mutex> lock(g_filesLock);
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) {
        SetLastError(MissingError(path));
        return FALSE;
    }
    if (S_ISDIR(st.st_mode) || ReadOnly(st)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // Only the deletion is being tested. Sharing everything from this side silences the reverse
    // tests, so what remains is whether each open data handle gave FILE_SHARE_DELETE.
    if (SharingConflict(st.st_dev, st.st_ino, false, false, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        true)) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return FALSE;
    }
    // Handles that allowed the deletion stay usable: the name goes at once, the contents when the
    // last descriptor is closed.
    if (unlink(path.c_str()) != 0) {
        SetLastError(ErrnoToError(errno));
        return FALSE;
    }
    return TRUE;
}

PDAPI BOOL WINAPI DeleteFileA(LPCSTR name)
{
    std::u16string w = MbToWide(CP_ACP, name, -1);
    return DeleteFileW(name ? w.c_str() : nullptr);
}

// Checks both files under one lock and leaves the copying to CopyContents. Links are followed on
// both sides, so contents are copied and not the link.
PDAPI BOOL WINAPI CopyFileW(LPCWSTR from, LPCWSTR to, BOOL failIfExists)
{
    std::string src, dst;
    if (!MapOrFail(from, src) || !MapOrFail(to, dst))
        return FALSE;
    std::lock_guard<std::mutex> lock(g_filesLock);
    struct stat st, dt;
    if (stat(src.c_str(), &st) != 0) {
        SetLastError(MissingError(src));
        return FALSE;
    }
    if (S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // Counts as a reader that shares reading and writing, so a file still open for writing can be
    // copied if its handle shares reading.
    if (SharingConflict(st.st_dev, st.st_ino, true, false, FILE_SHARE_READ | FILE_SHARE_WRITE, false)) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return FALSE;
    }
    if (stat(dst.c_str(), &dt) == 0) {
        if (failIfExists) {
            SetLastError(ERROR_FILE_EXISTS);
            return FALSE;
        }
        if (S_ISDIR(dt.st_mode) || ReadOnly(dt)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        // Opening the target empties it, so copying a file onto itself, also through another name,
        // would destroy the source before it was read.
        if (dt.st_dev == st.st_dev && dt.st_ino == st.st_ino) {
            SetLastError(ERROR_SHARING_VIOLATION);
            return FALSE;
        }
        // Sharing nothing means that any data handle already open on the target blocks the copy.
        if (SharingConflict(dt.st_dev, dt.st_ino, false, true, 0, false)) {
            SetLastError(ERROR_SHARING_VIOLATION);
            return FALSE;
        }
    } else if (!IsDir(Parent(dst))) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    return CopyContents(src, dst, failIfExists) ? TRUE : FALSE;
}

// Tries a plain rename, which replaces the target in one step, and falls back to copy and delete
// only between file systems. lstat is used on both names, so a link is moved as a link.
PDAPI BOOL WINAPI MoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags)
{
    std::string src, dst;
    if (!MapOrFail(from, src) || !MapOrFail(to, dst))
        return FALSE;
    std::lock_guard<std::mutex> lock(g_filesLock);
    struct stat st, dt;
    if (lstat(src.c_str(), &st) != 0) {
        SetLastError(MissingError(src));
        return FALSE;
    }
    // A move takes the old name away, so it needs the same FILE_SHARE_DELETE from open handles as
    // a deletion.
    if (SharingConflict(st.st_dev, st.st_ino, false, false, FILE_SHARE_READ | FILE_SHARE_WRITE, true)) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return FALSE;
    }
    bool same = false;
    if (lstat(dst.c_str(), &dt) == 0) {
        same = dt.st_dev == st.st_dev && dt.st_ino == st.st_ino;  // a change of case only
        if (!same) {
            if (!(flags & MOVEFILE_REPLACE_EXISTING)) {
                SetLastError(ERROR_ALREADY_EXISTS);
                return FALSE;
            }
            // Replacement is for a file by a file; a folder on either side or a read-only target
            // is refused, even with the flag.
            if (S_ISDIR(dt.st_mode) || S_ISDIR(st.st_mode) || ReadOnly(dt)) {
                SetLastError(ERROR_ACCESS_DENIED);
                return FALSE;
            }
        }
    } else if (!IsDir(Parent(dst))) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if (rename(src.c_str(), dst.c_str()) == 0)
        return TRUE;
    // Reached when rename failed. A folder is not copied across file systems and ends in
    // ERROR_NOT_SAME_DEVICE below.
    if (errno == EXDEV && (flags & MOVEFILE_COPY_ALLOWED) && !S_ISDIR(st.st_mode)) {
        if (!CopyContents(src, dst, false))
            return FALSE;
        // The source is removed only after the whole copy succeeded; a failed copy leaves it in
        // place.
        unlink(src.c_str());
        return TRUE;
    }
    SetLastError(errno == EXDEV ? ERROR_NOT_SAME_DEVICE : ErrnoToError(errno));
    return FALSE;
}

// May cross file systems but does not replace: another file at the target gives
// ERROR_ALREADY_EXISTS.
PDAPI BOOL WINAPI MoveFileW(LPCWSTR from, LPCWSTR to) { return MoveFileExW(from, to, MOVEFILE_COPY_ALLOWED); }

// Puts the replacement under the replaced file's name, with that file's mode and, if possible, its
// owner. The checks on both files come before the first change; then come ownership, mode, backup
// and last the rename, so the replaced name always leads to a whole file.
PDAPI BOOL WINAPI ReplaceFileW(LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup, DWORD flags, LPVOID, LPVOID)
{
    std::string dst, src, keep;
    // keep stays empty without a backup name, which later skips the backup step.
    if (!MapOrFail(replaced, dst) || !MapOrFail(replacement, src) || (backup && !MapOrFail(backup, keep)))
        return FALSE;
    if (flags & ~(DWORD)(REPLACEFILE_WRITE_THROUGH | REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(g_filesLock);
    struct stat dt, st;
    if (lstat(dst.c_str(), &dt) != 0) {
        SetLastError(MissingError(dst));
        return FALSE;
    }
    if (stat(src.c_str(), &st) != 0) {
        SetLastError(MissingError(src));
        return FALSE;
    }
    if (S_ISDIR(dt.st_mode) || S_ISDIR(st.st_mode) || ReadOnly(dt)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    const DWORD all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    if (SharingConflict(dt.st_dev, dt.st_ino, false, false, all, true)) {
        SetLastError(ERROR_UNABLE_TO_REMOVE_REPLACED);
        return FALSE;
    }
    if (SharingConflict(st.st_dev, st.st_ino, false, false, all, true)) {
        SetLastError(ERROR_UNABLE_TO_MOVE_REPLACEMENT);
        return FALSE;
    }
    // The replacement takes the replaced file's security: its mode, and
    // its owner and group where this process may give them (the set-id
    // bits only with both).
    bool owned = st.st_uid == dt.st_uid && st.st_gid == dt.st_gid;
    // Ownership comes before the mode, since chown may clear the set-id bits that chmod is to set.
    // If owner and group cannot both be given, the group alone is tried next.
    if (!owned)
        owned = chown(src.c_str(), dt.st_uid, dt.st_gid) == 0;
    if (!owned && st.st_gid != dt.st_gid && chown(src.c_str(), (uid_t)-1, dt.st_gid) != 0) {
        // The group is not this user's to give.
    }
    // Without the same owner and group a set-id bit would lend the rights of the wrong account, so
    // 04755 becomes 0755 in that case.
    if (chmod(src.c_str(), dt.st_mode & (owned ? 07777 : 0777)) != 0 && !(flags & REPLACEFILE_IGNORE_ACL_ERRORS)) {
        SetLastError(ErrnoToError(errno));
        return FALSE;
    }
    if (!keep.empty()) {
        // link does not overwrite, so an old backup goes first; that there was none is no error.
        unlink(keep.c_str());
        // The backup is a second name for the old file, not a copy. The rename below takes away
        // only the first name, so the old contents live on under keep.
        if (link(dst.c_str(), keep.c_str()) != 0) {
            SetLastError(ErrnoToError(errno));
            return FALSE;
        }
    }
    if (rename(src.c_str(), dst.c_str()) != 0) {
        SetLastError(errno == EXDEV ? ERROR_UNABLE_TO_MOVE_REPLACEMENT : ErrnoToError(errno));
        return FALSE;
    }
    return TRUE;
}

PDAPI BOOL WINAPI CreateDirectoryW(LPCWSTR name, LPSECURITY_ATTRIBUTES)
{
    std::string path;
    if (!MapOrFail(name, path))
        return FALSE;
    struct stat st;
    // lstat makes any entry count as taken, also a link that leads nowhere.
    if (lstat(path.c_str(), &st) == 0) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    if (!IsDir(Parent(path))) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if (mkdir(path.c_str(), 0777) != 0) {
        SetLastError(ErrnoToError(errno));
        return FALSE;
    }
    return TRUE;
}

PDAPI BOOL WINAPI CreateDirectoryA(LPCSTR name, LPSECURITY_ATTRIBUTES sa)
{
    std::u16string w = MbToWide(CP_ACP, name, -1);
    return CreateDirectoryW(name ? w.c_str() : nullptr, sa);
}

PDAPI BOOL WINAPI RemoveDirectoryW(LPCWSTR name)
{
    std::string path;
    if (!MapOrFail(name, path))
        return FALSE;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) {
        SetLastError(MissingError(path));
        return FALSE;
    }
    // A link to a folder is not a folder to lstat and is refused here with ERROR_DIRECTORY.
    if (!S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_DIRECTORY);
        return FALSE;
    }
    if (rmdir(path.c_str()) != 0) {
        // POSIX lets rmdir report a folder with contents by either of these codes.
        SetLastError(errno == ENOTEMPTY || errno == EEXIST ? ERROR_DIR_NOT_EMPTY : ErrnoToError(errno));
        return FALSE;
    }
    return TRUE;
}

PDAPI DWORD WINAPI GetFileAttributesW(LPCWSTR name)
{
    std::string path;
    if (!MapOrFail(name, path))
        return INVALID_FILE_ATTRIBUTES;
    // A symbolic link is a reparse point, with the attributes of what it
    // leads to (a link leading nowhere is a file).
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) {
        SetLastError(MissingError(path));
        return INVALID_FILE_ATTRIBUTES;
    }
    if (!S_ISLNK(st.st_mode))
        return AttributesOf(st);
    return (stat(path.c_str(), &st) == 0 ? AttributesOf(st) : (DWORD)FILE_ATTRIBUTE_ARCHIVE) |
           FILE_ATTRIBUTE_REPARSE_POINT;
}

PDAPI DWORD WINAPI GetFileAttributesA(LPCSTR name)
{
    std::u16string w = MbToWide(CP_ACP, name, -1);
    return GetFileAttributesW(name ? w.c_str() : nullptr);
}

// Only the read-only flag has an effect; other attributes are accepted and ignored. A link is
// followed, so its target changes.
PDAPI BOOL WINAPI SetFileAttributesW(LPCWSTR name, DWORD attrs)
{
    std::string path;
    if (!MapOrFail(name, path))
        return FALSE;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        SetLastError(MissingError(path));
        return FALSE;
    }
    mode_t m = st.st_mode & 07777;
    // The two directions are not mirror images: setting the flag on 0664 gives 0444, and clearing
    // it gives 0644, since only the owner's write bit comes back.
    m = (attrs & FILE_ATTRIBUTE_READONLY) ? (m & ~(mode_t)0222) : (m | S_IWUSR);
    if (chmod(path.c_str(), m) != 0) {
        SetLastError(ErrnoToError(errno));
        return FALSE;
    }
    return TRUE;
}

// ---- standard folders and temporary files ----

PDAPI UINT WINAPI GetWindowsDirectoryW(LPWSTR buf, UINT n) { return CopyOutSized(kWindowsDir, buf, n); }
PDAPI UINT WINAPI GetSystemDirectoryW(LPWSTR buf, UINT n) { return CopyOutSized(kSystemDir, buf, n); }
PDAPI UINT WINAPI GetWindowsDirectoryA(LPSTR buf, UINT n) { return CopyOutSizedA(WideToMb(CP_ACP, kWindowsDir, -1), buf, n); }
PDAPI UINT WINAPI GetSystemDirectoryA(LPSTR buf, UINT n) { return CopyOutSizedA(WideToMb(CP_ACP, kSystemDir, -1), buf, n); }
// The process never changes its folder: it stays in the system folder, as
// a spooler or host process does.
PDAPI DWORD WINAPI GetCurrentDirectoryW(DWORD n, LPWSTR buf) { return CopyOutSized(kSystemDir, buf, n); }

namespace {
// Guards g_tempPath, which PdSetTempPath may replace while another thread reads it.
std::mutex g_tempLock;
std::u16string g_tempPath;   // empty: the default

// Gives the temporary folder with a closing backslash. The string is copied under the lock and
// used after it is released.
std::u16string TempPath()
{
    std::u16string t;
    {
        std::lock_guard<std::mutex> lock(g_tempLock);
        t = g_tempPath;
    }
    if (!t.empty())
        return t;
    t = std::u16string(kTempDir) + u"\\";
    std::string l;
    // The default folder is made on demand. The result is ignored because the folder usually
    // exists already. A path set by PdSetTempPath is returned as it is and not created.
    if (WinToLinux(t, l))
        mkdir(l.c_str(), 0777);
    return t;
}
}  // namespace

PDAPI DWORD WINAPI GetTempPathW(DWORD n, LPWSTR buf) { return CopyOutSized(TempPath(), buf, n); }

// Replaces the temporary folder for the whole process; null or an empty string brings back the
// default. A missing closing backslash is added, as callers join names directly to the path.
PDAPI void PdSetTempPath(LPCWSTR winPath)
{
    std::u16string t = winPath ? WStr(winPath) : std::u16string();
    if (!t.empty() && t.back() != u'\\')
        t += u'\\';
    std::lock_guard<std::mutex> lock(g_tempLock);
    g_tempPath = t;
}
PDAPI DWORD WINAPI GetTempPathA(DWORD n, LPSTR buf) { return CopyOutSizedA(WideToMb(CP_ACP, TempPath().c_str(), -1), buf, n); }

// Builds dir, up to three characters of prefix, a hexadecimal number and ".TMP". A nonzero unique
// only forms the name; with 0 a free number is searched and an empty file is left behind to hold
// the name.
PDAPI UINT WINAPI GetTempFileNameW(LPCWSTR dir, LPCWSTR prefix, UINT unique, LPWSTR out)
{
    if (!dir || !out) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string base = WStr(dir);
    std::string ldir;
    if (!WinToLinux(base, ldir) || !IsDir(ldir)) {
        SetLastError(ERROR_DIRECTORY);
        return 0;
    }
    if (base.empty() || (base.back() != u'\\' && base.back() != u'/'))
        base += u'\\';
    base += WStr(prefix).substr(0, 3);
    // Only the low 16 bits go into the name, at most four digits, so the buffer is large enough.
    // 0x1A2B gives "1A2B.TMP" after the prefix.
    auto nameOf = [&](UINT u) {
        char hex[8];
        snprintf(hex, sizeof hex, "%X", u & 0xFFFF);
        return base + FromUtf8(hex) + u".TMP";
    };
    // The 8 stands for four digits and ".TMP"; the terminator must still fit within MAX_PATH.
    if (base.size() + 8 >= MAX_PATH) {
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return 0;
    }
    if (unique) {
        std::u16string n = nameOf(unique);
        memcpy(out, n.c_str(), (n.size() + 1) * sizeof(WCHAR));
        return unique;
    }
    // The clock spreads the starting points, so calls at different times seldom try the same
    // numbers. 0 is skipped because it is the failure result.
    UINT start = GetTickCount() & 0xFFFF;
    if (!start)
        start = 1;
    UINT u = start;
    do {
        std::u16string n = nameOf(u);
        // CREATE_NEW makes the test for a free name and the taking of it one step, so two callers
        // cannot get the same file.
        HANDLE h = CreateFileW(n.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            CloseHandle(h);
            memcpy(out, n.c_str(), (n.size() + 1) * sizeof(WCHAR));
            SetLastError(NO_ERROR);
            return u;
        }
        // These two errors mean the name may be taken, by a file or by a folder, so the next
        // number is tried. Anything else would fail for other numbers too and is passed on.
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ACCESS_DENIED)
            return 0;
        // Runs through 1 to 0xFFFF and wraps past 0, so the loop ends after each number was tried
        // once.
        u = (u & 0xFFFF) + 1;
        if (u > 0xFFFF)
            u = 1;
    } while (u != start);
    SetLastError(ERROR_FILE_EXISTS);
    return 0;
}

PDAPI UINT WINAPI GetTempFileNameA(LPCSTR dir, LPCSTR prefix, UINT unique, LPSTR out)
{
    if (!dir || !out) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string wd = MbToWide(CP_ACP, dir, -1), wp = MbToWide(CP_ACP, prefix, -1);
    WCHAR w[MAX_PATH];
    UINT r = GetTempFileNameW(wd.c_str(), prefix ? wp.c_str() : nullptr, unique, w);
    if (r) {
        std::string a = WideToMb(CP_ACP, w, -1);
        // The converted name can be longer than the wide one, as a character may take several
        // bytes, so the copy is limited. out must have room for MAX_PATH bytes, since the last of
        // them is written even for a short name.
        memcpy(out, a.c_str(), std::min(a.size() + 1, (size_t)MAX_PATH));
        out[MAX_PATH - 1] = 0;
    }
    return r;
}

// ---- FindFirstFile ----

namespace {

// One match of a search, with its data as it was when the search began.
struct FindEntry {
    std::u16string name;
    DWORD attrs;
    struct stat st;
};

// A search is a snapshot: FindFirstFileW gathers the whole list, and next is the index of the
// entry to hand out next. Files made or deleted later do not change it.
struct FindObj {
    std::vector<FindEntry> entries;
    size_t next = 0;
};

void CloseFind(void *o) { delete (FindObj *)o; }
const HandleKind kFindKind = {"find", CloseFind};

// '*' any run, '?' one character, without regard to case.
bool Match(const char16_t *p, const char16_t *s)
{
    if (!*p)
        return !*s;
    if (*p == u'*') {
        // A run of stars means the same as one; folding it avoids needless recursion.
        while (p[1] == u'*')
            ++p;
        // Tries the rest of the pattern at each position, the end included, so "a*" also matches
        // "A". For "a*c" and "ABC" the star first takes nothing, then "B", and the "c" fits.
        for (const char16_t *t = s;; ++t) {
            if (Match(p + 1, t))
                return true;
            if (!*t)
                return false;
        }
    }
    // The name is used up while the pattern still wants a character, which '?' does too.
    if (!*s)
        return false;
    if (*p != u'?' && UpperW(*p) != UpperW(*s))
        return false;
    return Match(p + 1, s + 1);
}

void Fill(const FindEntry &e, WIN32_FIND_DATAW *fd)
{
    memset(fd, 0, sizeof *fd);
    fd->dwFileAttributes = e.attrs;
    ToFileTime(e.st.st_mtim, &fd->ftCreationTime);
    ToFileTime(e.st.st_atim, &fd->ftLastAccessTime);
    ToFileTime(e.st.st_mtim, &fd->ftLastWriteTime);
    // A folder's size stays 0 from the memset.
    if (!S_ISDIR(e.st.st_mode)) {
        fd->nFileSizeHigh = (DWORD)((ULONGLONG)e.st.st_size >> 32);
        fd->nFileSizeLow = (DWORD)e.st.st_size;
    }
    // Longer names are cut to leave room for the terminator, which the memset has already put
    // there.
    size_t n = std::min(e.name.size(), (size_t)MAX_PATH - 1);
    memcpy(fd->cFileName, e.name.data(), n * sizeof(WCHAR));
}

void ToAnsi(const WIN32_FIND_DATAW &w, WIN32_FIND_DATAA *a)
{
    memset(a, 0, sizeof *a);
    // The two structures have the same fields in the same places before cFileName, so that part
    // can be copied as bytes; the name needs converting.
    memcpy(a, &w, offsetof(WIN32_FIND_DATAW, cFileName));
    std::string n = WideToMb(CP_ACP, w.cFileName, -1);
    memcpy(a->cFileName, n.c_str(), std::min(n.size(), (size_t)MAX_PATH - 1));
}

}  // namespace

// Splits the pattern into folder and name, gathers the matches, sorts them and returns the first
// one with a handle for the rest. Wildcards work only in the last part: "C:\Temp\*.txt" searches
// "C:\Temp\" for "*.txt".
PDAPI HANDLE WINAPI FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW fd)
{
    if (!pattern || !*pattern || !fd) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    std::u16string p = WStr(pattern);
    for (auto &c : p)
        if (c == u'/')
            c = u'\\';
    // A closing backslash leaves no name to search for.
    if (p.back() == u'\\') {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    std::u16string norm = NormalizeWinPath(p);
    size_t slash = norm.rfind(u'\\');
    std::u16string dirWin = norm.substr(0, slash + 1);
    std::u16string namePattern = norm.substr(slash + 1);
    // By Windows custom "*.*" means all names, but Match would demand a dot in them.
    if (namePattern == u"*.*")
        namePattern = u"*";
    // Three characters with a colon, as in "C:\", are a drive's root, where "." and ".." are not
    // listed.
    bool isRoot = dirWin.size() == 3 && dirWin[1] == u':';
    std::string dir;
    if (!WinToLinux(dirWin, dir) || !IsDir(dir)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    DIR *d = opendir(dir.c_str());
    if (!d) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    auto *obj = new FindObj;
    while (struct dirent *e = readdir(d)) {
        std::string ln = e->d_name;
        if (isRoot && (ln == "." || ln == ".."))
            continue;
        std::u16string wn = FromUtf8(ln);
        if (!Match(namePattern.c_str(), wn.c_str()))
            continue;
        FindEntry fe;
        // Follows links, so a match is described by its target. Links leading nowhere and files
        // that vanished since readdir are left out.
        if (stat((dir + "/" + ln).c_str(), &fe.st) != 0)
            continue;
        fe.name = wn;
        fe.attrs = AttributesOf(fe.st);
        obj->entries.push_back(fe);
    }
    closedir(d);
    if (obj->entries.empty()) {
        delete obj;
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // readdir gives no fixed order; sorting without regard to case makes the results repeatable.
    std::sort(obj->entries.begin(), obj->entries.end(),
              [](const FindEntry &a, const FindEntry &b) { return UpperStr(a.name) < UpperStr(b.name); });
    Fill(obj->entries[0], fd);
    // Entry 0 has just been handed out, so FindNextFileW goes on with the second.
    obj->next = 1;
    return HandleAdd(&kFindKind, obj);
}

PDAPI BOOL WINAPI FindNextFileW(HANDLE h, LPWIN32_FIND_DATAW fd)
{
    FindObj *obj = (FindObj *)HandleGet(h, &kFindKind);
    if (!obj)
        return FALSE;
    // The normal end of a search; the handle stays valid until FindClose.
    if (obj->next >= obj->entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    Fill(obj->entries[obj->next++], fd);
    return TRUE;
}

PDAPI HANDLE WINAPI FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA fd)
{
    std::u16string w = MbToWide(CP_ACP, pattern, -1);
    WIN32_FIND_DATAW wd;
    // A null fd is passed on as null, so the wide call refuses it. Hence ToAnsi, which runs only
    // after success, has a place to write.
    HANDLE h = FindFirstFileW(pattern ? w.c_str() : nullptr, fd ? &wd : nullptr);
    if (h != INVALID_HANDLE_VALUE)
        ToAnsi(wd, fd);
    return h;
}

PDAPI BOOL WINAPI FindNextFileA(HANDLE h, LPWIN32_FIND_DATAA fd)
{
    WIN32_FIND_DATAW wd;
    if (!FindNextFileW(h, &wd))
        return FALSE;
    ToAnsi(wd, fd);
    return TRUE;
}

// Closes only handles of the search kind, whose object CloseFind deletes together with its list.
PDAPI BOOL WINAPI FindClose(HANDLE h) { return HandleClose(h, &kFindKind); }
