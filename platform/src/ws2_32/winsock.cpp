// Windows Sockets over the C library's sockets: IPv4 datagram and stream
// sockets, name lookup, the pending-byte count and select.  A socket handle
// is the descriptor; only descriptors made by socket() count as sockets, so
// a stray handle never closes a file of the process.  WSAStartup and
// WSACleanup are counted: no call but WSAStartup works while the count is
// zero.  Ports can be mapped for tests (testapi_winsock.h).
#include <winsock2.h>
#include "pdplat/testapi_winsock.h"
#include "posixsock.h"

#include <cctype>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

// Guards the start count, the socket set and the port map. It is not recursive: Started,
// CheckSocket and MapPort take it themselves and must not be called while it is held. It is
// released before any call into pdws, so a receive that blocks does not stop other threads.
std::mutex g_lock;
int g_started = 0;
// Made on first use and never freed, so it still works for calls made while the process runs its
// static destructors. Callers must hold g_lock; the same goes for PortMap.
std::set<SOCKET> &Sockets()
{
    static std::set<SOCKET> *s = new std::set<SOCKET>;
    return *s;
}
// Keys and values are in host order, as tests give them, so MapPort has to swap on the way in and
// out.
std::map<WORD, WORD> &PortMap()
{
    static std::map<WORD, WORD> *m = new std::map<WORD, WORD>;
    return *m;
}

// Swapping twice gives the value back, so one function serves both directions: 80 is 0x0050 and
// becomes 0x5000.
WORD Swap16(WORD v) { return (WORD)((v >> 8) | (v << 8)); }
u_long Swap32(u_long v)
{
    return ((v & 0xFF) << 24) | ((v & 0xFF00) << 8) | ((v >> 8) & 0xFF00) | (v >> 24);
}

// Port in network order, mapped as a test asked.
u_short MapPort(u_short portNet)
{
    std::lock_guard<std::mutex> lock(g_lock);
    // With 53 mapped to 5353, the network-order 0x3500 is swapped to 53, found, and answered as
    // 5353 swapped again. A port without a mapping is returned untouched.
    auto it = PortMap().find(Swap16(portNet));
    return it == PortMap().end() ? portNet : Swap16(it->second);
}

// Sets the thread's last error, which is also what WSAGetLastError reads.
int Fail(int code)
{
    SetLastError((DWORD)code);
    return SOCKET_ERROR;
}

// err is taken by reference on purpose. Callers fill it in the same argument list that passes it,
// and a copy could be made before the pdws call has written it.
int Result(int r, const int &err)
{
    if (r < 0)
        return Fail(err);
    return r;
}

// Checks the library is started and the handle is one of its sockets;
// the Windows Sockets code when not.
int CheckSocket(SOCKET s)
{
    std::lock_guard<std::mutex> lock(g_lock);
    // Tested before the handle, so after the last WSACleanup even a handle still in the set
    // answers WSANOTINITIALISED.
    if (g_started <= 0)
        return WSANOTINITIALISED;
    if (!Sockets().count(s))
        return WSAENOTSOCK;
    return 0;
}

bool Started()
{
    std::lock_guard<std::mutex> lock(g_lock);
    return g_started > 0;
}

// An IPv4 socket address out of a caller's record.
bool ReadAddress(const struct sockaddr *name, int namelen, u_long *addr, u_short *port)
{
    // A null record, a short one and a foreign family all answer false and leave the outputs
    // unset. connect looks again to tell them apart.
    if (!name || namelen < (int)sizeof(sockaddr_in))
        return false;
    const sockaddr_in *sin = (const sockaddr_in *)name;
    if (sin->sin_family != AF_INET)
        return false;
    *addr = sin->sin_addr.s_addr;
    *port = MapPort(sin->sin_port);
    return true;
}

// One part of a dotted address: decimal, octal (leading 0) or hex (0x).
bool ParsePart(const char *&p, u_long *out)
{
    // On success p stands at the first character after the number, which inet_addr then inspects.
    // On failure p may have moved.
    u_long v = 0;
    int base = 10;
    // The leading zero is not skipped, so the loop reads it as a digit: "0" gives 0 and "010"
    // gives 8.
    if (*p == '0') {
        base = 8;
        // At least one hex digit must follow, or a bare "0x" would pass as zero.
        if (p[1] == 'x' || p[1] == 'X') {
            base = 16;
            p += 2;
            if (!isxdigit((unsigned char)*p))
                return false;
        }
    }
    if (base == 10 && !isdigit((unsigned char)*p))
        return false;
    for (;; p++) {
        int d;
        char c = *p;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            break;
        // An 8 or 9 in an octal part makes the whole address invalid instead of ending the number,
        // so "08" is refused.
        if (d >= base)
            return false;
        v = v * (u_long)base + (u_long)d;
        if (v > 0xFFFFFFFFu)
            return false;
    }
    *out = v;
    return true;
}

// Holds the hostent together with all it points to. The arrays have room for their closing null:
// no aliases, and one address followed by null.
struct HostBuffer {
    hostent h;
    char name[256];
    char *aliases[1];
    char *addrs[2];
    u_long addr;
};

}  // namespace

PDAPI int WINAPI WSAStartup(WORD wVersionRequested, LPWSADATA lpWSAData)
{
    // Versions 1.1 to 2.2 are offered; a request below 1.1 is refused.
    BYTE major = LOBYTE(wVersionRequested), minor = HIBYTE(wVersionRequested);
    // Errors of this call are its return value and do not go through the last error.
    if (!lpWSAData)
        return WSAEFAULT;
    // The low byte is the major version, so 1.1 is 0x0101.
    if (major < 1 || (major == 1 && minor < 1))
        return WSAVERNOTSUPPORTED;
    memset(lpWSAData, 0, sizeof *lpWSAData);
    // A request above 2.2 is answered with 2.2, so asking for 3.0 gives 2.2, while 1.1 is granted
    // as asked.
    WORD version = (major > 2 || (major == 2 && minor > 2)) ? MAKEWORD(2, 2) : wVersionRequested;
    lpWSAData->wVersion = version;
    lpWSAData->wHighVersion = MAKEWORD(2, 2);
    // Filled in for version 1 callers only; others see the zeros from the memset.
    if (major < 2) {
        lpWSAData->iMaxSockets = 32767;
        lpWSAData->iMaxUdpDg = 65467;
    }
    strcpy(lpWSAData->szDescription, "WinSock 2.0");
    strcpy(lpWSAData->szSystemStatus, "Running");
    // Counted last, so a refused request needs no matching WSACleanup.
    std::lock_guard<std::mutex> lock(g_lock);
    g_started++;
    return 0;
}

PDAPI int WINAPI WSACleanup(void)
{
    std::lock_guard<std::mutex> lock(g_lock);
    // The count stops at zero, so a surplus cleanup cannot cancel a later startup.
    if (g_started <= 0) {
        SetLastError(WSANOTINITIALISED);
        return SOCKET_ERROR;
    }
    g_started--;
    return 0;
}

PDAPI int WINAPI WSAGetLastError(void) { return (int)GetLastError(); }
PDAPI void WINAPI WSASetLastError(int iError) { SetLastError((DWORD)iError); }

PDAPI SOCKET WINAPI socket(int af, int type, int protocol)
{
    if (!Started()) {
        SetLastError(WSANOTINITIALISED);
        return INVALID_SOCKET;
    }
    int err;
    int fd = pdws::OpenSocket(af, type, protocol, &err);
    if (fd < 0) {
        SetLastError((DWORD)err);
        return INVALID_SOCKET;
    }
    // Entered only once the descriptor exists. CheckSocket accepts no handle that was not added
    // here.
    std::lock_guard<std::mutex> lock(g_lock);
    Sockets().insert((SOCKET)fd);
    return (SOCKET)fd;
}

PDAPI int WINAPI closesocket(SOCKET s)
{
    if (int e = CheckSocket(s))
        return Fail(e);
    {
        // Taken out of the set before the descriptor is closed. The system may hand the same
        // number to another thread's socket() right after the close, and a later erase would
        // remove that new socket.
        std::lock_guard<std::mutex> lock(g_lock);
        Sockets().erase(s);
    }
    int err;
    return Result(pdws::CloseSocket((int)s, &err), err);
}

PDAPI int WINAPI connect(SOCKET s, const struct sockaddr *name, int namelen)
{
    if (int e = CheckSocket(s))
        return Fail(e);
    u_long addr;
    u_short port;
    // ReadAddress gives one answer for every failure, so the pointer and length are tested again:
    // if they are fine, the family was at fault.
    if (!ReadAddress(name, namelen, &addr, &port))
        return Fail(name && namelen >= (int)sizeof(sockaddr_in) ? WSAEAFNOSUPPORT : WSAEFAULT);
    int err;
    return Result(pdws::Connect((int)s, addr, port, &err), err);
}

PDAPI int WINAPI bind(SOCKET s, const struct sockaddr *name, int namelen)
{
    if (int e = CheckSocket(s))
        return Fail(e);
    if (!name || namelen < (int)sizeof(sockaddr_in) || ((const sockaddr_in *)name)->sin_family != AF_INET)
        return Fail(WSAEFAULT);
    const sockaddr_in *sin = (const sockaddr_in *)name;
    int err;
    // The port is not mapped here, unlike in connect and sendto. With 53 mapped to 5353, a test
    // server binds 5353 itself and receives what clients send to 53.
    return Result(pdws::Bind((int)s, sin->sin_addr.s_addr, sin->sin_port, &err), err);
}

PDAPI int WINAPI send(SOCKET s, const char *buf, int len, int flags)
{
    if (int e = CheckSocket(s))
        return Fail(e);
    // A null buffer is allowed with zero length, so an empty datagram can be sent.
    if (len < 0 || (!buf && len))
        return Fail(WSAEFAULT);
    int err;
    return Result(pdws::Send((int)s, buf, len, &err), err);
}

PDAPI int WINAPI sendto(SOCKET s, const char *buf, int len, int flags, const struct sockaddr *to, int tolen)
{
    if (int e = CheckSocket(s))
        return Fail(e);
    if (len < 0 || (!buf && len))
        return Fail(WSAEFAULT);
    u_long addr;
    u_short port;
    // Every bad address answers WSAEFAULT here, a foreign family too, where connect would say
    // WSAEAFNOSUPPORT.
    if (!ReadAddress(to, tolen, &addr, &port))
        return Fail(WSAEFAULT);
    int err;
    return Result(pdws::SendTo((int)s, buf, len, addr, port, &err), err);
}

// MSG_PEEK is the only flag honoured (value 2 on Windows).
PDAPI int WINAPI recv(SOCKET s, char *buf, int len, int flags)
{
    if (int e = CheckSocket(s))
        return Fail(e);
    if (len < 0 || (!buf && len))
        return Fail(WSAEFAULT);
    int err;
    return Result(pdws::Recv((int)s, buf, len, (flags & 2) != 0, &err), err);
}

PDAPI int WINAPI recvfrom(SOCKET s, char *buf, int len, int flags, struct sockaddr *from, int *fromlen)
{
    if (int e = CheckSocket(s))
        return Fail(e);
    // The address buffer is checked before receiving, because a datagram taken from the queue
    // could not be put back. A caller that does not want the sender passes a null from, and
    // fromlen is then ignored.
    if (len < 0 || (!buf && len) || (from && (!fromlen || *fromlen < (int)sizeof(sockaddr_in))))
        return Fail(WSAEFAULT);
    uint32_t addr = 0;
    uint16_t port = 0;
    int err;
    int n = pdws::RecvFrom((int)s, buf, len, &addr, &port, &err);
    // Zero counts as success, since a datagram may be empty. The port given is the sender's real
    // one and is not translated back through the map.
    if (from && n >= 0) {
        sockaddr_in *sin = (sockaddr_in *)from;
        memset(sin, 0, sizeof *sin);
        sin->sin_family = AF_INET;
        sin->sin_addr.s_addr = addr;
        sin->sin_port = port;
        *fromlen = sizeof(sockaddr_in);
    }
    return Result(n, err);
}

PDAPI int WINAPI ioctlsocket(SOCKET s, LONG cmd, u_long *argp)
{
    if (int e = CheckSocket(s))
        return Fail(e);
    if (!argp)
        return Fail(WSAEFAULT);
    int err;
    // The cast matters: FIONREAD and FIONBIO have their top bit set and would be negative as a
    // signed LONG.
    switch ((DWORD)cmd) {
    case FIONREAD: {
        uint32_t n = 0;
        int r = pdws::Pending((int)s, &n, &err);
        if (r == 0)
            *argp = n;
        return Result(r, err);
    }
    case FIONBIO:
        // For this command *argp is read, not written: any value but zero turns non-blocking mode
        // on.
        return Result(pdws::SetNonBlocking((int)s, *argp != 0, &err), err);
    default:
        return Fail(WSAEINVAL);
    }
}

// The options a datagram client sets: the two time-outs, the buffer sizes,
// address reuse and broadcast; SO_TYPE and SO_ERROR can be read.
PDAPI int WINAPI setsockopt(SOCKET s, int level, int optname, const char *optval, int optlen)
{
    if (int e = CheckSocket(s))
        return Fail(e);
    if (level != SOL_SOCKET)
        return Fail(WSAEINVAL);
    if (!optval || optlen < (int)sizeof(DWORD))
        return Fail(WSAEFAULT);
    DWORD v;
    // Copied byte by byte because optval is a char pointer and need not be aligned for a DWORD.
    memcpy(&v, optval, sizeof v);
    int err;
    switch (optname) {
    // Windows passes time-outs as a DWORD of milliseconds, where the C library wants a timeval;
    // SetTimeout converts it.
    case SO_RCVTIMEO: return Result(pdws::SetTimeout((int)s, true, v, &err), err);
    case SO_SNDTIMEO: return Result(pdws::SetTimeout((int)s, false, v, &err), err);
    case SO_RCVBUF: case SO_SNDBUF: case SO_REUSEADDR: case SO_BROADCAST:
        return Result(pdws::SetIntOption((int)s, optname, (int)v, &err), err);
    default: return Fail(WSAEINVAL);
    }
}

PDAPI int WINAPI getsockopt(SOCKET s, int level, int optname, char *optval, int *optlen)
{
    if (int e = CheckSocket(s))
        return Fail(e);
    if (level != SOL_SOCKET)
        return Fail(WSAEINVAL);
    if (!optval || !optlen || *optlen < (int)sizeof(DWORD))
        return Fail(WSAEFAULT);
    int err;
    int v = 0;
    // Option names go through unfiltered, and GetIntOption refuses those it does not know. An
    // SO_ERROR value arrives already as a Windows Sockets code.
    if (pdws::GetIntOption((int)s, optname, &v, &err) < 0)
        return Fail(err);
    DWORD d = (DWORD)v;
    memcpy(optval, &d, sizeof d);
    *optlen = sizeof d;
    return 0;
}

// Dotted addresses of one to four parts, each decimal, octal or hex; the
// last part fills the remaining bytes.  INADDR_NONE when the text is not
// one.
PDAPI u_long WINAPI inet_addr(const char *cp)
{
    if (!cp || !*cp)
        return INADDR_NONE;
    u_long parts[4];
    int n = 0;
    const char *p = cp;
    for (;;) {
        // The count is tested first, so a fifth part is refused before it could be written past
        // the array. An empty part, as in "1..2" or after a final dot, fails in ParsePart.
        if (n == 4 || !ParsePart(p, &parts[n]))
            return INADDR_NONE;
        n++;
        if (*p == '.') {
            p++;
            continue;
        }
        break;
    }
    if (*p && *p != ' ' && *p != '\t')
        return INADDR_NONE;
    u_long v;
    switch (n) {
    case 1: v = parts[0]; break;
    case 2:
        // The second part covers three bytes: "10.1" gives 0x0A000001, which is 10.0.0.1.
        if (parts[0] > 0xFF || parts[1] > 0xFFFFFF)
            return INADDR_NONE;
        v = (parts[0] << 24) | parts[1];
        break;
    case 3:
        // The third part covers two bytes: in "10.1.258" the 258 is 0x0102, so the result is
        // 10.1.1.2.
        if (parts[0] > 0xFF || parts[1] > 0xFF || parts[2] > 0xFFFF)
            return INADDR_NONE;
        v = (parts[0] << 24) | (parts[1] << 16) | parts[2];
        break;
    default:
        for (int i = 0; i < 4; i++)
            if (parts[i] > 0xFF)
                return INADDR_NONE;
        v = (parts[0] << 24) | (parts[1] << 16) | (parts[2] << 8) | parts[3];
        break;
    }
    return Swap32(v);
}

// The record lives in storage of the calling thread until its next call.
PDAPI struct hostent *WINAPI gethostbyname(const char *name)
{
    if (!Started()) {
        SetLastError(WSANOTINITIALISED);
        return nullptr;
    }
    if (!name) {
        SetLastError(WSAEFAULT);
        return nullptr;
    }
    thread_local HostBuffer hb;
    // Clears the thread's previous answer, even if this lookup then fails, and supplies the nulls
    // that end the alias and address lists.
    memset(&hb, 0, sizeof hb);
    uint32_t addr;
    int err;
    if (!pdws::Resolve(name, &addr, hb.name, sizeof hb.name, &err)) {
        SetLastError((DWORD)err);
        return nullptr;
    }
    // Kept in the buffer because the address list points at it; a pointer to the local addr would
    // dangle after the return.
    hb.addr = addr;
    hb.addrs[0] = (char *)&hb.addr;
    hb.h.h_name = hb.name;
    hb.h.h_aliases = hb.aliases;
    hb.h.h_addrtype = AF_INET;
    hb.h.h_length = 4;
    hb.h.h_addr_list = hb.addrs;
    return &hb.h;
}

PDAPI u_short WINAPI htons(u_short v) { return Swap16(v); }
PDAPI u_short WINAPI ntohs(u_short v) { return Swap16(v); }
PDAPI u_long WINAPI htonl(u_long v) { return Swap32(v); }
PDAPI u_long WINAPI ntohl(u_long v) { return Swap32(v); }

// Both ports are in host order. A zero toPort removes the mapping, and a later call for the same
// port replaces the earlier one.
PDAPI void PdWinsockMapPort(WORD port, WORD toPort)
{
    std::lock_guard<std::mutex> lock(g_lock);
    if (toPort)
        PortMap()[port] = toPort;
    else
        PortMap().erase(port);
}

PDAPI WORD PdWinsockMappedPort(WORD port)
{
    std::lock_guard<std::mutex> lock(g_lock);
    // Looks up one step only: with 53 to 5353 and 5353 to 6000, port 53 answers 5353. MapPort does
    // the same.
    auto it = PortMap().find(port);
    return it == PortMap().end() ? port : it->second;
}

// Forgets the port mappings only; the start count and the open sockets stay as they are.
PDAPI void PdWinsockReset(void)
{
    std::lock_guard<std::mutex> lock(g_lock);
    PortMap().clear();
}
