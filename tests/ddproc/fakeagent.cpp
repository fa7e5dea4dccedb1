// The scripted agent over the C library's sockets.
#include "fakeagent.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

// The state shared by the test's thread and the agent's thread. script, fd and port are set before
// the thread starts and not changed while it runs, so they need no lock. requests grows while
// tests read it and is guarded by lock; stop is atomic.
struct FakeAgent::Impl {
    Script script;
    int fd = -1;
    uint16_t port = 0;
    std::atomic<bool> stop{false};
    mutable std::mutex lock;
    std::vector<Bytes> requests;
    std::thread thread;

    void Run()
    {
        // No UDP datagram is larger than this, so a request is never cut short.
        uint8_t buf[65536];
        while (!stop) {
            pollfd p = {fd, POLLIN, 0};
            // The wait ends after 20 ms so that stop is noticed soon even when nothing arrives. A
            // time-out and an error both go back to the test of stop.
            if (poll(&p, 1, 20) <= 0)
                continue;
            sockaddr_in from = {};
            socklen_t fl = sizeof from;
            ssize_t n = recvfrom(fd, buf, sizeof buf, 0, (sockaddr *)&from, &fl);
            if (n < 0)
                continue;
            Bytes req(buf, buf + n);
            int count;
            {
                std::lock_guard<std::mutex> g(lock);
                requests.push_back(req);
                // The number is taken under the same lock as the insertion, so the script sees 1
                // for the first request.
                count = (int)requests.size();
            }
            // The script runs without the lock, so a test can call Requests meanwhile. As the
            // request is recorded before it is answered, a test that has its answer also finds the
            // request in the list.
            FakeReply r = script(req, count);
            for (const Bytes &d : r.datagrams)
                sendto(fd, d.data(), d.size(), 0, (sockaddr *)&from, fl);
        }
    }
};

FakeAgent::FakeAgent(Script script) : impl_(new Impl)
{
    impl_->script = std::move(script);
    impl_->fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is left at 0, so the system picks a free one, and getsockname reads back which.
    // Agents in parallel runs therefore do not collide.
    bind(impl_->fd, (sockaddr *)&a, sizeof a);
    socklen_t l = sizeof a;
    getsockname(impl_->fd, (sockaddr *)&a, &l);
    impl_->port = ntohs(a.sin_port);
    // The thread starts last, when the socket is bound and the script is in place.
    impl_->thread = std::thread([this] { impl_->Run(); });
}

FakeAgent::~FakeAgent()
{
    impl_->stop = true;
    // The thread must have ended before the socket is closed, or it could poll a descriptor that
    // is gone or already reused.
    impl_->thread.join();
    close(impl_->fd);
}

uint16_t FakeAgent::Port() const { return impl_->port; }

std::vector<Bytes> FakeAgent::Requests() const
{
    // Returns a copy made under the lock, so later requests do not disturb the caller.
    std::lock_guard<std::mutex> g(impl_->lock);
    return impl_->requests;
}

namespace {

Bytes Tlv(uint8_t tag, const Bytes &c)
{
    Bytes out{tag};
    size_t n = c.size();
    // Picks the shortest length form: 5000 octets give 82 13 88. Two length octets are the most
    // written here, so contents must stay below 65536.
    if (n < 128) {
        out.push_back((uint8_t)n);
    } else if (n < 256) {
        out.push_back(0x81);
        out.push_back((uint8_t)n);
    } else {
        out.push_back(0x82);
        out.push_back((uint8_t)(n >> 8));
        out.push_back((uint8_t)n);
    }
    out.insert(out.end(), c.begin(), c.end());
    return out;
}

Bytes Int(int32_t v)
{
    Bytes c;
    uint32_t u = (uint32_t)v;
    for (int s = 24; s >= 0; s -= 8)
        c.push_back((uint8_t)(u >> s));
    // Drops leading octets for as long as the next one keeps the sign. 257 shrinks from 00 00 01
    // 01 to 01 01, but 200 stays 00 C8.
    while (c.size() > 1 && ((c[0] == 0 && !(c[1] & 0x80)) || (c[0] == 0xFF && (c[1] & 0x80))))
        c.erase(c.begin());
    return Tlv(0x02, c);
}

Bytes Oid(const std::vector<uint32_t> &ids)
{
    Bytes c;
    if (ids.size() >= 2)
        c.push_back((uint8_t)(ids[0] * 40 + ids[1]));
    for (size_t i = 2; i < ids.size(); i++) {
        uint8_t g[5];
        int n = 0;
        uint32_t v = ids[i];
        // The groups of 7 bits come out lowest first and are then written in reverse, with the top
        // bit on all but the last. The do loop gives the id 0 its one octet.
        do {
            g[n++] = v & 0x7F;
            v >>= 7;
        } while (v);
        while (n--)
            c.push_back(g[n] | (n ? 0x80 : 0));
    }
    return Tlv(0x06, c);
}

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Contents of element at *at (moves past it); empty on damage.
bool Read(const Bytes &b, size_t *at, uint8_t tag, Bytes *c)
{
    if (*at + 2 > b.size() || b[*at] != tag)
        return false;
    size_t i = *at + 1;
    size_t len = b[i++];
    // With the top bit set, the low seven bits count the length octets that follow: 82 01 00 means
    // 256.
    if (len & 0x80) {
        int n = len & 0x7F;
        len = 0;
        while (n--) {
            if (i >= b.size())
                return false;
            len = (len << 8) | b[i++];
        }
    }
    if (i + len > b.size())
        return false;
    c->assign(b.begin() + i, b.begin() + i + len);
    *at = i + len;
    // The position moves on success alone, so a failed read leaves *at where it was.
    return true;
}

}  // namespace

Bytes SnmpAnswer(const char *community, int32_t requestId, int32_t status, int32_t index,
                 const std::vector<uint32_t> &name, uint8_t valueTag, const Bytes &value)
{
    // Built from the inside out, since each header needs the finished length of its contents.
    Bytes vb = Tlv(0x30, Cat({Oid(name), Tlv(valueTag, value)}));
    Bytes pdu = Tlv(0xA2, Cat({Int(requestId), Int(status), Int(index), Tlv(0x30, vb)}));
    Bytes comm(community, community + strlen(community));
    return Tlv(0x30, Cat({Int(0), Tlv(0x04, comm), pdu}));
}

int32_t RequestIdOf(const Bytes &r)
{
    // Walks message, version, community and the 0xA0 part down to the first integer. Damage gives
    // 0, which looks the same as a real id of 0.
    size_t at = 0;
    Bytes msg, v, comm, pdu, id;
    if (!Read(r, &at, 0x30, &msg))
        return 0;
    at = 0;
    if (!Read(msg, &at, 0x02, &v) || !Read(msg, &at, 0x04, &comm) || !Read(msg, &at, 0xA0, &pdu))
        return 0;
    at = 0;
    if (!Read(pdu, &at, 0x02, &id))
        return 0;
    // Starting from -1 for a set top bit extends the sign, so a lone FF yields -1 and 01 01 yields
    // 257.
    int32_t x = (id[0] & 0x80) ? -1 : 0;
    for (uint8_t c : id)
        x = (int32_t)(((uint32_t)x << 8) | c);
    return x;
}

std::vector<uint32_t> RequestNameOf(const Bytes &r)
{
    size_t at = 0;
    Bytes msg, v, comm, pdu, x, list, vb, oid;
    std::vector<uint32_t> out;
    if (!Read(r, &at, 0x30, &msg))
        return out;
    at = 0;
    if (!Read(msg, &at, 0x02, &v) || !Read(msg, &at, 0x04, &comm) || !Read(msg, &at, 0xA0, &pdu))
        return out;
    at = 0;
    // x is overwritten three times: the id, status and index are read merely to step past them.
    if (!Read(pdu, &at, 0x02, &x) || !Read(pdu, &at, 0x02, &x) || !Read(pdu, &at, 0x02, &x) ||
        !Read(pdu, &at, 0x30, &list))
        return out;
    at = 0;
    if (!Read(list, &at, 0x30, &vb))
        return out;
    at = 0;
    if (!Read(vb, &at, 0x06, &oid) || oid.empty())
        return out;
    // The first id stops at 2, so 0x2B (43) gives 1 and 3, and 0x58 (88) gives 2 and 8.
    out.push_back(oid[0] / 40 < 2 ? oid[0] / 40 : 2);
    out.push_back(oid[0] - out[0] * 40);
    uint32_t v2 = 0;
    for (size_t i = 1; i < oid.size(); i++) {
        v2 = (v2 << 7) | (oid[i] & 0x7F);
        // An octet without the top bit ends an id; the sum is stored and restarts at 0 for the
        // next.
        if (!(oid[i] & 0x80)) {
            out.push_back(v2);
            v2 = 0;
        }
    }
    return out;
}
