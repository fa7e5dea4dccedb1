#include "outfile.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace outfile {

namespace {

// The temporary files being written, removed by RemoveTemp (from a signal
// handler as well): a printhost run has its job file and its settings
// export on the way at most.
const int kSlots = 4;
char g_temps[kSlots][4096];

// A temporary file made from tmpl (ending in XXXXXX) in a free slot; the
// descriptor, or -1 with errno (ENAMETOOLONG for a name too long, EMFILE
// for no free slot).
int MakeTemp(const std::string &tmpl, Output &o)
{
    if (tmpl.size() >= sizeof g_temps[0]) {
        errno = ENAMETOOLONG;
        return -1;
    }
    int slot = 0;
    while (slot < kSlots && g_temps[slot][0])
        ++slot;
    if (slot == kSlots) {
        errno = EMFILE;
        return -1;
    }
    std::strcpy(g_temps[slot], tmpl.c_str());
    int fd = mkstemp(g_temps[slot]);
    if (fd < 0) {
        int e = errno;
        g_temps[slot][0] = 0;
        errno = e;
        return -1;
    }
    o.temp = g_temps[slot];
    o.slot = slot;
    return fd;
}

void DropTemp(Output &o)
{
    if (!o.temp.empty())
        unlink(o.temp.c_str());
    if (o.slot >= 0)
        g_temps[o.slot][0] = 0;
    o.temp.clear();
    o.slot = -1;
}

std::string TempFolder()
{
    const char *tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

// Whether this process may write the file at place (its folder aside).
bool Writable(const std::string &place)
{
    return faccessat(AT_FDCWD, place.c_str(), W_OK, AT_EACCESS) == 0;
}

// Ignores a signal while an object of this lives: a file-size limit then
// fails the write (EFBIG), a reader that went away fails it (EPIPE), in
// place of ending the program.
struct Ignored {
    int sig;
    struct sigaction old = {};
    explicit Ignored(int s) : sig(s)
    {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigaction(sig, &ignore, &old);
    }
    ~Ignored() { sigaction(sig, &old, nullptr); }
};

}  // namespace

void RemoveTemp()
{
    for (int i = 0; i < kSlots; ++i) {
        if (g_temps[i][0])
            unlink(g_temps[i]);
        g_temps[i][0] = 0;
    }
}

std::string Reason(int err)
{
    const std::string said = std::strerror(err);
    switch (err) {
    case ENOSPC:
    case EDQUOT: return "the disk is full (" + said + "): make room on it, or name a file on another disk, and run again";
    case EFBIG:
        return "the file-size limit of this process is reached (" + said + "): raise it (ulimit -f), and run again";
    case EROFS:
    case EACCES:
    case EPERM: return "its folder cannot be written (" + said + "): name a file in a folder you can write";
    default: return said;
    }
}

std::string Why(const std::string &path, int err)
{
    return "cannot write " + path + ": " + Reason(err);
}

namespace {

// The same of a write into the file itself (in place, or into a FIFO or a
// device): a refusal is the file's, not its folder's.
std::string WhyInto(const std::string &path, int err)
{
    if (err == EACCES || err == EPERM || err == EROFS)
        return "cannot write " + path + ": the file cannot be written (" + std::strerror(err) + ")";
    return Why(path, err);
}

}  // namespace

std::string FolderOf(const std::string &path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

bool Resolve(const std::string &path, Output &o, std::string &err)
{
    o = Output();
    o.path = o.place = path;
    struct stat st;
    if (stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            err = path + ": is a folder";
            return false;
        }
        // A FIFO or a device is opened by its name, whatever leads to it
        // (/dev/stdout as well).
        o.node = S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode);
        o.earlier = S_ISREG(st.st_mode);
        if (!o.node && !o.earlier) {
            err = path + ": is neither a file nor a FIFO or device to write into";
            return false;
        }
        if (o.node)
            o.way = Way::Into;
        if (o.earlier) {
            o.links = st.st_nlink;
            if (char *real = realpath(path.c_str(), nullptr)) {
                o.place = real;
                std::free(real);
            }
        }
        return true;
    }
    // Not there, or a link to a file not there yet: made where the links
    // lead.
    for (int hops = 0; hops < 40 && lstat(o.place.c_str(), &st) == 0 && S_ISLNK(st.st_mode); ++hops) {
        std::vector<char> to((size_t)st.st_size + 4096);
        ssize_t n = readlink(o.place.c_str(), to.data(), to.size() - 1);
        if (n <= 0)
            break;
        std::string target(to.data(), (size_t)n);
        o.place = target[0] == '/' ? target : FolderOf(o.place) + "/" + target;
    }
    return true;
}

bool Begin(const std::string &path, Output &o, std::string &err)
{
    if (!Resolve(path, o, err))
        return false;
    // A file of several names is written in place: each of them is the
    // person's file.  One that cannot be written says so before anything
    // is made.
    if (o.earlier && o.links > 1) {
        if (!Writable(o.place)) {
            err = "cannot write " + path + ": the file cannot be written (" + std::strerror(errno) + ")";
            return false;
        }
        o.way = Way::InPlace;
    }
    int fd = -1;
    if (o.way == Way::Replace) {
        fd = MakeTemp(o.place + ".XXXXXX", o);
        const int e = errno;
        // A folder that takes no new file, holding a file the person may
        // write: the file is written in place, as any program writes it.
        if (fd < 0 && (e == EACCES || e == EPERM || e == EROFS) && o.earlier && Writable(o.place)) {
            o.way = Way::InPlace;
        } else if (fd < 0) {
            err = e == ENAMETOOLONG || e == EMFILE ? path + ": the name is too long" : Why(path, e);
            return false;
        }
    }
    if (fd < 0) {
        const std::string folder = TempFolder();
        fd = MakeTemp(folder + "/output-XXXXXX", o);
        if (fd < 0) {
            err = errno == ENAMETOOLONG || errno == EMFILE ? folder + ": the name is too long" : Why(folder, errno);
            return false;
        }
    }
    // Private until it is whole; put in its place with the mode it is
    // to have.
    close(fd);
    return true;
}

int WriteAll(int fd, const char *p, size_t n)
{
    while (n) {
        ssize_t w = write(fd, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return w < 0 ? errno : EIO;
        p += w;
        n -= (size_t)w;
    }
    return 0;
}

namespace {

// Copies the whole of from (from its current offset) into fd; the system's
// error, or 0.
int CopyAll(int from, int fd)
{
    std::vector<char> buf(65536);
    for (;;) {
        ssize_t r = read(from, buf.data(), buf.size());
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return r < 0 ? errno : 0;
        if (int e = WriteAll(fd, buf.data(), (size_t)r))
            return e;
    }
}

// Writes bytes into the FIFO or device at place (a FIFO waits for its
// reader); the system's error, or 0.
int WriteInto(const std::string &place, const char *p, size_t n, int from = -1)
{
    Ignored pipe(SIGPIPE);
    int e = 0;
    int fd = open(place.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return errno;
    e = from < 0 ? WriteAll(fd, p, n) : CopyAll(from, fd);
    if (close(fd) != 0 && !e && errno != EINTR)
        e = errno;
    return e;
}

}  // namespace

void TakeOwnerAndMode(int fd, const struct stat &st)
{
    struct stat now;
    if (fstat(fd, &now) != 0)
        return;
    bool kept = now.st_uid == st.st_uid && now.st_gid == st.st_gid;
    if (!kept)
        kept = fchown(fd, st.st_uid, st.st_gid) == 0;
    // Not the owner's to give: the group may still be (one of this user's).
    if (!kept && now.st_gid != st.st_gid && fchown(fd, (uid_t)-1, st.st_gid) != 0) {
    }
    fchmod(fd, st.st_mode & (kept ? 07777 : 0777));
}

int WriteInPlace(const std::string &place, const char *p, size_t n, int from)
{
    int fd = open(place.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return errno;
    struct stat st;
    off_t size = (off_t)n;
    if (from >= 0) {
        if (fstat(from, &st) != 0) {
            int e = errno;
            close(fd);
            return e;
        }
        size = st.st_size;
    }
    // The limit and the room are met before a byte of the file changes.
    struct rlimit limit;
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && (rlim_t)size > limit.rlim_cur) {
        close(fd);
        return EFBIG;
    }
    Ignored xfsz(SIGXFSZ);
    if (size > 0 && fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) != 0 &&
        (errno == ENOSPC || errno == EDQUOT || errno == EFBIG)) {
        int e = errno;
        close(fd);
        return e;
    }
    int e = 0;
    if (from >= 0 && lseek(from, 0, SEEK_SET) != 0)
        e = errno;
    if (!e)
        e = from >= 0 ? CopyAll(from, fd) : WriteAll(fd, p, n);
    if (!e && ftruncate(fd, size) != 0)
        e = errno;
    if (!e && fsync(fd) != 0)
        e = errno;
    if (close(fd) != 0 && !e && errno != EINTR)
        e = errno;
    return e;
}

bool Commit(Output &o, std::string &err)
{
    int e = 0;
    int fd = open(o.temp.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        e = errno;
    } else if (o.way == Way::Into) {
        e = WriteInto(o.place, nullptr, 0, fd);
    } else if (o.way == Way::InPlace) {
        e = WriteInPlace(o.place, nullptr, 0, fd);
    } else {
        // The new file takes what the earlier one had, as the earlier one
        // is now (else what the user's umask gives new files).
        struct stat st;
        if (o.earlier && stat(o.place.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            TakeOwnerAndMode(fd, st);
        } else {
            mode_t mask = umask(0);
            umask(mask);
            fchmod(fd, 0666 & ~mask);
        }
        if (fsync(fd) != 0)
            e = errno;
    }
    if (fd >= 0)
        close(fd);
    if (!e && o.way == Way::Replace && std::rename(o.temp.c_str(), o.place.c_str()) != 0)
        e = errno;
    if (!e && o.way == Way::Replace) {
        // Renamed: no longer a temporary file.
        if (o.slot >= 0)
            g_temps[o.slot][0] = 0;
        o.temp.clear();
        o.slot = -1;
    }
    DropTemp(o);
    if (e) {
        err = o.way == Way::Replace ? Why(o.path, e) : WhyInto(o.path, e);
        return false;
    }
    return true;
}

void Abandon(Output &o)
{
    DropTemp(o);
}

int Probe(const Output &o)
{
    const std::string folder = FolderOf(o.temp.empty() ? o.place : o.temp);
    std::string file = o.temp;
    int fd = file.empty() ? -1 : open(file.c_str(), O_WRONLY | O_CLOEXEC);
    bool made = false;
    if (fd < 0) {
        std::string tmpl = folder + "/.probe-XXXXXX";
        std::vector<char> name(tmpl.begin(), tmpl.end());
        name.push_back(0);
        fd = mkstemp(name.data());
        if (fd < 0)
            return errno;
        file = name.data();
        made = true;
    }
    struct stat st;
    const off_t end = fstat(fd, &st) == 0 ? st.st_size : 0;
    std::vector<char> zeros(65536, 0);
    int e = 0;
    {
        Ignored xfsz(SIGXFSZ);
        for (size_t done = 0; done < zeros.size() && !e;) {
            ssize_t w = pwrite(fd, zeros.data() + done, zeros.size() - done, end + (off_t)done);
            if (w < 0 && errno != EINTR)
                e = errno;
            else if (w == 0)
                e = EIO;
            else if (w > 0)
                done += (size_t)w;
        }
        if (!e && fsync(fd) != 0)
            e = errno;
    }
    if (ftruncate(fd, end) != 0) {
        // The file goes with the run's end (or is the probe's own).
    }
    close(fd);
    if (made)
        unlink(file.c_str());
    return e;
}

bool WriteWhole(const std::string &path, const std::string &bytes, std::string &err)
{
    Output o;
    if (!Resolve(path, o, err))
        return false;
    if (o.node) {
        int e = WriteInto(o.place, bytes.data(), bytes.size());
        if (e)
            err = WhyInto(path, e);
        return !e;
    }
    return Stage(path, bytes, o, err) && Commit(o, err);
}

bool Stage(const std::string &path, const std::string &bytes, Output &o, std::string &err)
{
    if (!Begin(path, o, err))
        return false;
    int fd = open(o.temp.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    int e = fd < 0 ? errno : WriteAll(fd, bytes.data(), bytes.size());
    if (fd >= 0 && close(fd) != 0 && !e)
        e = errno;
    if (e) {
        Abandon(o);
        err = Why(path, e);
        return false;
    }
    return true;
}

}  // namespace outfile
