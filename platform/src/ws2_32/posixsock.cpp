// The C library's side of the Windows Sockets names (see posixsock.h).
#include "posixsock.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <sys/time.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>


namespace pdws {
namespace {

// errno to the Windows Sockets code of the same meaning.  A datagram socket
// told by the network that nobody listens reports a reset on Windows.
int WsaCode(int e)
{
    // The results are Windows Sockets numbers written out, because winsock2.h cannot be included
    // beside the C library's headers.
    switch (e) {
    case 0: return 0;
    case EINTR: return 10004;
    case EBADF: return 10038;  // not a socket
    case EACCES: return 10013;
    case EFAULT: return 10014;
    case EINVAL: return 10022;
    case EMFILE: case ENFILE: return 10024;
    case EAGAIN: return 10035;
    case ENOTSOCK: return 10038;
    case EMSGSIZE: return 10040;
    case EPROTONOSUPPORT: return 10043;
    case ESOCKTNOSUPPORT: return 10044;
    case EAFNOSUPPORT: return 10047;
    case EADDRINUSE: return 10048;
    case EADDRNOTAVAIL: return 10049;
    case ENETDOWN: return 10050;
    case ENETUNREACH: return 10051;
    case ECONNRESET: case ECONNREFUSED: return 10054;
    case ENOBUFS: case ENOMEM: return 10055;
    case EISCONN: return 10056;
    case ENOTCONN: return 10057;
    case ETIMEDOUT: return 10060;
    case EHOSTUNREACH: return 10065;
    // An errno without a case of its own gets the same code as EINVAL.
    default: return 10022;
    }
}

// Reads errno straight after the call whose result is passed in, so no other library call may come
// between the two.
int Done(int r, int *err)
{
    *err = r < 0 ? WsaCode(errno) : 0;
    return r;
}

// Both values are already in network order and are stored unchanged; swapping them here would undo
// the caller's order.
sockaddr_in Sin(uint32_t addr, uint16_t port)
{
    sockaddr_in sa = {};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = addr;
    sa.sin_port = port;
    return sa;
}

// A failed receive: on a blocking socket "would block" means its time-out
// passed.
int TimedOut(int fd, int *err)
{
    // Saved first, because the fcntl below can overwrite errno.
    int e = errno;
    int fl = ::fcntl(fd, F_GETFL);
    if ((e == EAGAIN || e == EWOULDBLOCK) && fl >= 0 && !(fl & O_NONBLOCK)) {
        *err = 10060;
        return -1;
    }
    *err = WsaCode(e);
    return -1;
}

}  // namespace

int OpenSocket(int af, int type, int protocol, int *err)
{
    // The family is judged before the type, so a wrong family answers 10047 even when the type is
    // wrong too.
    if (af != AF_INET || (type != SOCK_DGRAM && type != SOCK_STREAM)) {
        *err = af != AF_INET ? 10047 : 10044;
        return -1;
    }
    // SOCK_CLOEXEC keeps the descriptor from passing to a program started with exec.
    return Done(::socket(AF_INET, type | SOCK_CLOEXEC, protocol), err);
}

int CloseSocket(int fd, int *err) { return Done(::close(fd), err); }

int Connect(int fd, uint32_t addr, uint16_t port, int *err)
{
    sockaddr_in sa = Sin(addr, port);
    return Done(::connect(fd, (sockaddr *)&sa, sizeof sa), err);
}

int Bind(int fd, uint32_t addr, uint16_t port, int *err)
{
    sockaddr_in sa = Sin(addr, port);
    return Done(::bind(fd, (sockaddr *)&sa, sizeof sa), err);
}

// Without MSG_NOSIGNAL, sending on a stream the other side has closed would raise SIGPIPE and by
// default end the process. With it the call just fails.
int Send(int fd, const void *buf, int len, int *err) { return Done((int)::send(fd, buf, (size_t)len, MSG_NOSIGNAL), err); }

int SendTo(int fd, const void *buf, int len, uint32_t addr, uint16_t port, int *err)
{
    sockaddr_in sa = Sin(addr, port);
    return Done((int)::sendto(fd, buf, (size_t)len, MSG_NOSIGNAL, (sockaddr *)&sa, sizeof sa), err);
}

// The socket type is asked for first because MSG_TRUNC differs by type on Linux: for a datagram it
// makes recv answer the full length, for a TCP stream it throws the data away.
int Recv(int fd, void *buf, int len, bool peek, int *err)
{
    int type = 0;
    socklen_t tl = sizeof type;
    ::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &tl);
    int flags = peek ? MSG_PEEK : 0;
    if (type == SOCK_DGRAM)
        flags |= MSG_TRUNC;
    ssize_t n = ::recv(fd, buf, (size_t)len, flags);
    if (n < 0)
        return TimedOut(fd, err);
    // A 1500-byte datagram read into 512 bytes gives n = 1500, so the cut is noticed and reported
    // as 10040. Without MSG_TRUNC n would be 512 and look like a complete read.
    if (type == SOCK_DGRAM && n > len) {
        *err = 10040;
        return -1;
    }
    *err = 0;
    return (int)n;
}

int RecvFrom(int fd, void *buf, int len, uint32_t *addr, uint16_t *port, int *err)
{
    sockaddr_in sa = {};
    socklen_t sl = sizeof sa;
    ssize_t n = ::recvfrom(fd, buf, (size_t)len, MSG_TRUNC, (sockaddr *)&sa, &sl);
    if (n < 0)
        return TimedOut(fd, err);
    // The sender is handed over before the length check, so it is known even when the datagram did
    // not fit. Either pointer may be null.
    if (addr)
        *addr = sa.sin_addr.s_addr;
    if (port)
        *port = sa.sin_port;
    if (n > len) {
        *err = 10040;
        return -1;
    }
    *err = 0;
    return (int)n;
}

int Pending(int fd, uint32_t *count, int *err)
{
    int n = 0;
    int r = Done(::ioctl(fd, FIONREAD, &n), err);
    // On failure *count keeps the caller's value.
    if (r == 0)
        *count = (uint32_t)(n < 0 ? 0 : n);
    return r;
}

int SetNonBlocking(int fd, bool on, int *err)
{
    // The present flags are read first and only O_NONBLOCK is changed, since F_SETFL replaces the
    // whole set.
    int fl = ::fcntl(fd, F_GETFL);
    if (fl < 0)
        return Done(-1, err);
    fl = on ? (fl | O_NONBLOCK) : (fl & ~O_NONBLOCK);
    return Done(::fcntl(fd, F_SETFL, fl), err);
}

int SetTimeout(int fd, bool receive, uint32_t ms, int *err)
{
    // Split into seconds and microseconds, as tv_usec must stay below one million: 2500 ms becomes
    // 2 s and 500000 us.
    timeval tv = {(time_t)(ms / 1000), (suseconds_t)(ms % 1000) * 1000};
    return Done(::setsockopt(fd, SOL_SOCKET, receive ? SO_RCVTIMEO : SO_SNDTIMEO, &tv, sizeof tv), err);
}

namespace {
// Translates the Windows option numbers, which differ from the C library's. -1 marks an option
// that is not supported, and both callers turn it into 10022.
int OptionName(int winName)
{
    switch (winName) {
    case 0x1001: return SO_SNDBUF;
    case 0x1002: return SO_RCVBUF;
    case 0x0004: return SO_REUSEADDR;
    case 0x0020: return SO_BROADCAST;
    case 0x1007: return SO_ERROR;
    case 0x1008: return SO_TYPE;
    default: return -1;
    }
}
}  // namespace

int SetIntOption(int fd, int winName, int value, int *err)
{
    int n = OptionName(winName);
    if (n < 0) {
        *err = 10022;
        return -1;
    }
    return Done(::setsockopt(fd, SOL_SOCKET, n, &value, sizeof value), err);
}

int GetIntOption(int fd, int winName, int *value, int *err)
{
    int n = OptionName(winName);
    if (n < 0) {
        *err = 10022;
        return -1;
    }
    socklen_t l = sizeof *value;
    int r = Done(::getsockopt(fd, SOL_SOCKET, n, value, &l), err);
    // The value read for SO_ERROR is itself an errno, so it needs the same translation as a failed
    // call: ECONNREFUSED comes out as 10054, and 0 stays 0. Reading it also clears the socket's
    // pending error.
    if (r == 0 && n == SO_ERROR)
        *value = WsaCode(*value);
    return r;
}

bool IsSocket(int fd)
{
    struct stat st;
    // A negative or closed descriptor answers false, as does one open on a plain file or pipe.
    return fd >= 0 && ::fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

bool Resolve(const char *name, uint32_t *addr, char *canon, int cbCanon, int *err)
{
    addrinfo hints = {};
    hints.ai_family = AF_INET;
    // Naming one socket type keeps getaddrinfo from listing the same address once for each type.
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = AI_CANONNAME;
    addrinfo *res = nullptr;
    int r = ::getaddrinfo(name, nullptr, &hints, &res);
    // A temporary failure answers 11002 and a permanent one 11003. Anything else, an empty result
    // included, counts as host not found, 11001.
    if (r != 0 || !res) {
        *err = r == EAI_AGAIN ? 11002 : r == EAI_FAIL ? 11003 : 11001;
        return false;
    }
    *addr = ((sockaddr_in *)res->ai_addr)->sin_addr.s_addr;
    // Copied before freeaddrinfo, which releases the canonical name along with the list. strncpy
    // does not end a name that fills the buffer, so the last byte is set to zero by hand.
    if (canon && cbCanon > 0) {
        const char *c = res->ai_canonname ? res->ai_canonname : name;
        strncpy(canon, c, (size_t)cbCanon - 1);
        canon[cbCanon - 1] = 0;
    }
    ::freeaddrinfo(res);
    *err = 0;
    return true;
}

}  // namespace pdws
