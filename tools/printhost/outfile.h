// The files printhost and printprefs write (a job, a settings file, a
// DEVMODE, pictures): the bytes reach their place whole, or the run says
// why and the file that was there stays as it was.  Header only: both tools
// include it.
//
// A plain file, or one not there yet, is written beside its place and
// renamed over it once it is whole and on the disk: a write that fails or
// is stopped leaves the earlier file.  A symbolic link is followed to the
// file it leads to, which is written so (the link stays a link).  A FIFO or
// a device (the null device, a terminal) is not replaced: the bytes are
// written into it once they are whole.
#pragma once
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace outfile {

// The temporary file being written, removed by RemoveTemp (from a signal
// handler as well).
inline char g_temp[4096];

inline void RemoveTemp()
{
    if (g_temp[0])
        unlink(g_temp);
    g_temp[0] = 0;
}

// Why a write failed (the system's error), as a person reads it, and what
// to do.
inline std::string Reason(int err)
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

inline std::string Why(const std::string &path, int err)
{
    return "cannot write " + path + ": " + Reason(err);
}

// Where the bytes of a file named path go.
struct Output {
    std::string path;   // as named
    std::string place;  // where a symbolic link of that name leads (else path)
    bool node = false;  // a FIFO or a device: written into, never replaced
    bool earlier = false;  // a plain file is there: kept until the new one is whole
    std::string temp;   // where the bytes are made
};

// The folder of a path ("." for a bare name).
inline std::string FolderOf(const std::string &path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Follows path's symbolic links to where they lead and says what is there;
// false with a message for what no bytes can be written to (a folder, a
// socket).
inline bool Resolve(const std::string &path, Output &o, std::string &err)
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
        if (o.earlier) {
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

// Makes the file the bytes are written into: beside the place of a plain
// file, in the temporary folder for a FIFO or a device.  False with a
// message.
inline bool Begin(const std::string &path, Output &o, std::string &err)
{
    if (!Resolve(path, o, err))
        return false;
    std::string tmpl;
    if (o.node) {
        const char *tmp = std::getenv("TMPDIR");
        tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/output-XXXXXX";
    } else {
        tmpl = o.place + ".XXXXXX";
    }
    if (tmpl.size() >= sizeof g_temp) {
        err = path + ": the name is too long";
        return false;
    }
    std::strcpy(g_temp, tmpl.c_str());
    int fd = mkstemp(g_temp);
    if (fd < 0) {
        int e = errno;
        g_temp[0] = 0;
        err = o.node ? Why(tmpl.substr(0, tmpl.rfind('/')), e) : Why(path, e);
        return false;
    }
    // The file gets the permissions the user's umask gives new files.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    close(fd);
    o.temp = g_temp;
    return true;
}

// Writes all of bytes to fd; the system's error, or 0.
inline int WriteAll(int fd, const char *p, size_t n)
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

// Writes bytes into the FIFO or device at place (a FIFO waits for its
// reader); the system's error, or 0.  A reader that goes away fails the
// write (EPIPE) in place of ending the program.
inline int WriteInto(const std::string &place, const char *p, size_t n, int from = -1)
{
    struct sigaction ignore = {}, old = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &old);
    int e = 0;
    int fd = open(place.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        e = errno;
    } else {
        if (from < 0) {
            e = WriteAll(fd, p, n);
        } else {
            std::vector<char> buf(65536);
            for (;;) {
                ssize_t r = read(from, buf.data(), buf.size());
                if (r < 0 && errno == EINTR)
                    continue;
                if (r <= 0) {
                    e = r < 0 ? errno : 0;
                    break;
                }
                if ((e = WriteAll(fd, buf.data(), (size_t)r)) != 0)
                    break;
            }
        }
        if (close(fd) != 0 && !e && errno != EINTR)
            e = errno;
    }
    sigaction(SIGPIPE, &old, nullptr);
    return e;
}

// Puts the whole bytes of the temporary file in their place: a plain file
// is put on the disk and renamed over the place, a FIFO or device gets the
// bytes.  The temporary file is gone afterwards.  False with a message (the
// earlier file is then as it was).
inline bool Commit(Output &o, std::string &err)
{
    int e = 0;
    int fd = open(o.temp.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        e = errno;
    } else if (o.node) {
        e = WriteInto(o.place, nullptr, 0, fd);
    } else if (fsync(fd) != 0) {
        e = errno;
    }
    if (fd >= 0)
        close(fd);
    if (!e && !o.node && std::rename(o.temp.c_str(), o.place.c_str()) != 0)
        e = errno;
    if (e || o.node)
        unlink(o.temp.c_str());
    g_temp[0] = 0;
    o.temp.clear();
    if (e) {
        err = Why(o.path, e);
        return false;
    }
    return true;
}

inline void Abandon(Output &o)
{
    if (!o.temp.empty())
        unlink(o.temp.c_str());
    g_temp[0] = 0;
    o.temp.clear();
}

// Why bytes another writer (the spooler, the driver) was to put into the
// output did not get there, when its folder shows it: a write where that
// writer stopped (the end of the temporary file it left, else a new file
// beside the place) fails with the disk's or the limit's error.  0 when such
// a write succeeds.
inline int Probe(const Output &o)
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
    struct sigaction ignore = {}, old = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &old);
    int e = 0;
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
    sigaction(SIGXFSZ, &old, nullptr);
    if (ftruncate(fd, end) != 0) {
        // The file goes with the run's end (or is the probe's own).
    }
    close(fd);
    if (made)
        unlink(file.c_str());
    return e;
}

// Writes bytes to the file named path as above.  False with a message.
inline bool WriteWhole(const std::string &path, const std::string &bytes, std::string &err)
{
    Output o;
    if (!Resolve(path, o, err))
        return false;
    if (o.node) {
        int e = WriteInto(o.place, bytes.data(), bytes.size());
        if (e)
            err = Why(path, e);
        return !e;
    }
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
    return Commit(o, err);
}

}  // namespace outfile
