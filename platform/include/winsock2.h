/* Windows Sockets 2 names of the stand-in platform: the UDP and TCP calls
 * the driver makes, with the records in the 64-bit Windows layout.
 *
 * The functions carry their Windows names in C and C++, and are linked
 * under names of their own ("pdws_" + the name), so that they never take
 * the place of the C library's functions of the same names in a process. */
#pragma once
#include <windows.h>
/* u_char, u_short, u_int and u_long come from the C library's header, which
 * the C++ library includes anyway.  Its u_long is 64 bits wide: record
 * fields that are 32 bits on Windows are ULONG here. */
#include <sys/types.h>

typedef UINT_PTR SOCKET;

#define INVALID_SOCKET ((SOCKET)(~0))
#define SOCKET_ERROR (-1)

#define AF_UNSPEC 0
#define AF_INET 2
#define PF_INET AF_INET
#define SOCK_STREAM 1
#define SOCK_DGRAM 2
#define IPPROTO_IP 0
#define IPPROTO_TCP 6
#define IPPROTO_UDP 17
#define INADDR_ANY ((ULONG)0x00000000)
#define INADDR_LOOPBACK 0x7f000001
#define INADDR_NONE 0xffffffff

/* ioctlsocket commands. */
#define FIONREAD 0x4004667F
#define FIONBIO 0x8004667E

#define WSADESCRIPTION_LEN 256
#define WSASYS_STATUS_LEN 128

/* The 64-bit layout: the two counts and the vendor pointer come before the
 * texts. */
typedef struct WSAData {
    WORD wVersion;
    WORD wHighVersion;
    unsigned short iMaxSockets;
    unsigned short iMaxUdpDg;
    char *lpVendorInfo;
    char szDescription[WSADESCRIPTION_LEN + 1];
    char szSystemStatus[WSASYS_STATUS_LEN + 1];
} WSADATA, *LPWSADATA;

typedef struct in_addr {
    union {
        struct {
            u_char s_b1, s_b2, s_b3, s_b4;
        } S_un_b;
        struct {
            u_short s_w1, s_w2;
        } S_un_w;
        ULONG S_addr;
    } S_un;
} IN_ADDR, *PIN_ADDR, *LPIN_ADDR;
#define s_addr S_un.S_addr

struct sockaddr {
    u_short sa_family;
    char sa_data[14];
};
typedef struct sockaddr SOCKADDR, *PSOCKADDR, *LPSOCKADDR;

struct sockaddr_in {
    short sin_family;
    u_short sin_port;
    struct in_addr sin_addr;
    char sin_zero[8];
};
typedef struct sockaddr_in SOCKADDR_IN, *PSOCKADDR_IN, *LPSOCKADDR_IN;

/* Windows keeps the address type and length in shorts. */
struct hostent {
    char *h_name;
    char **h_aliases;
    short h_addrtype;
    short h_length;
    char **h_addr_list;
};
#define h_addr h_addr_list[0]
typedef struct hostent HOSTENT, *PHOSTENT, *LPHOSTENT;

/* Socket options (setsockopt, getsockopt).  The time-outs are DWORD
 * milliseconds; a receive that waits longer fails with WSAETIMEDOUT.  (There
 * is no select here: the C library's names of its records are the same.) */
#define SOL_SOCKET 0xffff
#define SO_REUSEADDR 0x0004
#define SO_BROADCAST 0x0020
#define SO_SNDBUF 0x1001
#define SO_RCVBUF 0x1002
#define SO_SNDTIMEO 0x1005
#define SO_RCVTIMEO 0x1006
#define SO_ERROR 0x1007
#define SO_TYPE 0x1008

/* recv flags. */
#define MSG_PEEK 0x2

/* Error codes (WSAGetLastError). */
#define WSABASEERR 10000
#define WSAEINTR 10004
#define WSAEBADF 10009
#define WSAEACCES 10013
#define WSAEFAULT 10014
#define WSAEINVAL 10022
#define WSAEMFILE 10024
#define WSAEWOULDBLOCK 10035
#define WSAENOTSOCK 10038
#define WSAEMSGSIZE 10040
#define WSAEPROTONOSUPPORT 10043
#define WSAESOCKTNOSUPPORT 10044
#define WSAEAFNOSUPPORT 10047
#define WSAEADDRINUSE 10048
#define WSAEADDRNOTAVAIL 10049
#define WSAENETDOWN 10050
#define WSAENETUNREACH 10051
#define WSAECONNRESET 10054
#define WSAENOBUFS 10055
#define WSAEISCONN 10056
#define WSAENOTCONN 10057
#define WSAETIMEDOUT 10060
#define WSAECONNREFUSED 10061
#define WSAEHOSTUNREACH 10065
#define WSASYSNOTREADY 10091
#define WSAVERNOTSUPPORTED 10092
#define WSANOTINITIALISED 10093
#define WSAHOST_NOT_FOUND 11001
#define WSATRY_AGAIN 11002
#define WSANO_RECOVERY 11003
#define WSANO_DATA 11004

#define PD_WSNAME(n) __asm__("pdws_" #n)

PD_EXTERN_C int WINAPI WSAStartup(WORD wVersionRequested, LPWSADATA lpWSAData) PD_WSNAME(WSAStartup);
PD_EXTERN_C int WINAPI WSACleanup(void) PD_WSNAME(WSACleanup);
PD_EXTERN_C int WINAPI WSAGetLastError(void) PD_WSNAME(WSAGetLastError);
PD_EXTERN_C void WINAPI WSASetLastError(int iError) PD_WSNAME(WSASetLastError);
PD_EXTERN_C SOCKET WINAPI socket(int af, int type, int protocol) PD_WSNAME(socket);
PD_EXTERN_C int WINAPI closesocket(SOCKET s) PD_WSNAME(closesocket);
PD_EXTERN_C int WINAPI connect(SOCKET s, const struct sockaddr *name, int namelen) PD_WSNAME(connect);
PD_EXTERN_C int WINAPI bind(SOCKET s, const struct sockaddr *name, int namelen) PD_WSNAME(bind);
PD_EXTERN_C int WINAPI send(SOCKET s, const char *buf, int len, int flags) PD_WSNAME(send);
PD_EXTERN_C int WINAPI recv(SOCKET s, char *buf, int len, int flags) PD_WSNAME(recv);
PD_EXTERN_C int WINAPI sendto(SOCKET s, const char *buf, int len, int flags, const struct sockaddr *to, int tolen)
    PD_WSNAME(sendto);
PD_EXTERN_C int WINAPI recvfrom(SOCKET s, char *buf, int len, int flags, struct sockaddr *from, int *fromlen)
    PD_WSNAME(recvfrom);
PD_EXTERN_C int WINAPI ioctlsocket(SOCKET s, LONG cmd, u_long *argp) PD_WSNAME(ioctlsocket);
PD_EXTERN_C int WINAPI setsockopt(SOCKET s, int level, int optname, const char *optval, int optlen)
    PD_WSNAME(setsockopt);
PD_EXTERN_C int WINAPI getsockopt(SOCKET s, int level, int optname, char *optval, int *optlen) PD_WSNAME(getsockopt);
PD_EXTERN_C u_long WINAPI inet_addr(const char *cp) PD_WSNAME(inet_addr);
PD_EXTERN_C struct hostent *WINAPI gethostbyname(const char *name) PD_WSNAME(gethostbyname);
PD_EXTERN_C u_short WINAPI htons(u_short hostshort) PD_WSNAME(htons);
PD_EXTERN_C u_short WINAPI ntohs(u_short netshort) PD_WSNAME(ntohs);
PD_EXTERN_C u_long WINAPI htonl(u_long hostlong) PD_WSNAME(htonl);
PD_EXTERN_C u_long WINAPI ntohl(u_long netlong) PD_WSNAME(ntohl);
