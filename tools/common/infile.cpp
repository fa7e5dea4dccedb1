/*
 * Reads a whole file into a string through one descriptor, so the folder and size checks and the
 * bytes returned concern the same open file. On failure the reason is left in why and out is
 * empty.
 */
#include "infile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace infile {

namespace {

std::string Bound(size_t limit)
{
    // A limit of 64 << 20 gives "64 MiB"; one that is no whole number of MiB, such as 1536 << 10,
    // gives "1536 KiB".
    return limit % ((size_t)1 << 20) == 0 ? std::to_string(limit >> 20) + " MiB" : std::to_string(limit >> 10) + " KiB";
}

}  // namespace

bool ReadOnce(const std::string &path, std::string &out, std::string &why, size_t limit)
{
    out.clear();
    struct stat st;
    // Opening a socket by its path fails with ENXIO, whose system text would not tell the user
    // what is wrong.
    if (stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) {
        why = "is a socket, not a file to read";
        return false;
    }
    int fd;
    do
        fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        close(fd);
        why = "is a folder";
        return false;
    }
    if (S_ISREG(st.st_mode) && (unsigned long long)st.st_size > limit) {
        close(fd);
        why = "is larger than " + Bound(limit);
        return false;
    }
    bool ok = true;
    try {
        if (S_ISREG(st.st_mode))
            out.reserve((size_t)st.st_size);
        char buf[65536];
        for (;;) {
            ssize_t n = read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                why = std::string("cannot be read (") + std::strerror(errno) + ")";
                ok = false;
                break;
            }
            if (n == 0)
                break;
            // Pipes and devices meet the limit only here, as does a regular file that grows after
            // fstat. Exactly limit bytes still pass.
            if (out.size() + (size_t)n > limit) {
                why = "is larger than " + Bound(limit);
                ok = false;
                break;
            }
            out.append(buf, (size_t)n);
        }
    } catch (const std::bad_alloc &) {
        why = "is more than the memory left can hold";
        ok = false;
    }
    close(fd);
    if (!ok)
        out.clear();
    return ok;
}

}  // namespace infile
