// The C library's sockets behind the Windows Sockets names.  Kept apart from
// winsock2.h, whose names are the same as the C library's.
#pragma once
#include <stdint.h>

namespace pdws {

// Every call answers the C library's result and leaves its error number in
// *err (0 on success), already turned into a Windows Sockets code.
int OpenSocket(int af, int type, int protocol, int *err);
int CloseSocket(int fd, int *err);
// Addresses are IPv4 in network order.
int Connect(int fd, uint32_t addr, uint16_t port, int *err);
int Bind(int fd, uint32_t addr, uint16_t port, int *err);
int Send(int fd, const void *buf, int len, int *err);
int SendTo(int fd, const void *buf, int len, uint32_t addr, uint16_t port, int *err);
// A datagram longer than len is cut to len and answers -1, WSAEMSGSIZE.
int Recv(int fd, void *buf, int len, bool peek, int *err);
int RecvFrom(int fd, void *buf, int len, uint32_t *addr, uint16_t *port, int *err);
int Pending(int fd, uint32_t *count, int *err);
int SetNonBlocking(int fd, bool on, int *err);
// Time-out of receives or sends in milliseconds (0: none).  A receive that
// times out answers WSAETIMEDOUT.
int SetTimeout(int fd, bool receive, uint32_t ms, int *err);
// SO_RCVBUF, SO_SNDBUF, SO_REUSEADDR, SO_BROADCAST by their Windows numbers;
// SO_TYPE and SO_ERROR can be read.
int SetIntOption(int fd, int winName, int value, int *err);
int GetIntOption(int fd, int winName, int *value, int *err);
bool IsSocket(int fd);
// IPv4 address of a host name (the first one), network order.
bool Resolve(const char *name, uint32_t *addr, char *canon, int cbCanon, int *err);

}  // namespace pdws
