// netapi32's Netbios, answered from the adapters a test sets: NCBENUM
// lists their LANA numbers in the order they were set, NCBRESET and
// NCBASTAT answer as told, and a status fills the adapter's address into
// the caller's ADAPTER_STATUS.  Every other command is refused.
#include <nb30.h>
#include "pdplat/testapi_netbios.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Plays the network adapters behind Netbios from a list set by the test. Netbios dispatches on the
// command, finds the adapter by LANA number and stores the outcome through Answer, while Note
// records enumerations, resets and status queries in a text log. One mutex guards both list and
// log; the helpers do not take it themselves, so their callers must hold it.
struct Adapter {
    BYTE lana;
    BYTE address[6];
    BYTE resetAnswer;
    BYTE statusAnswer;
};

std::mutex g_lock;
std::vector<Adapter> &Adapters()
{
    static std::vector<Adapter> *a = new std::vector<Adapter>;
    return *a;
}
std::string &Log()
{
    static std::string *s = new std::string;
    return *s;
}

// Entries are separated by spaces and a negative lana leaves the number out: an enumeration, then
// a reset and a status of adapter 0, read "E R0 S0".
void Note(char what, int lana)
{
    std::string &l = Log();
    if (!l.empty())
        l += ' ';
    l += what;
    if (lana >= 0)
        l += std::to_string(lana);
}

// The pointer leads into the vector, which a later push_back may move, so it is good only while
// g_lock is held.
const Adapter *Find(BYTE lana)
{
    for (const Adapter &a : Adapters())
        if (a.lana == lana)
            return &a;
    return nullptr;
}

UCHAR Answer(PNCB p, UCHAR r)
{
    p->ncb_retcode = r;
    p->ncb_cmd_cplt = r;
    return r;
}

}  // namespace

PDAPI UCHAR APIENTRY Netbios(PNCB p)
{
    if (!p)
        return NRC_ILLCMD;
    std::lock_guard<std::mutex> lock(g_lock);
    switch (p->ncb_command) {
    case NCBENUM: {
        // Logged before the buffer checks, so a refused enumeration is recorded too.
        Note('E', -1);
        if (!p->ncb_buffer || p->ncb_length < 1)
            return Answer(p, NRC_BUFLEN);
        LANA_ENUM e = {};
        for (const Adapter &a : Adapters())
            if (e.length < MAX_LANA + 1)
                e.lana[e.length++] = a.lana;
        // Only the length byte and the used entries are copied: two adapters need 3 bytes.
        size_t cb = 1 + (size_t)e.length;
        if (cb > p->ncb_length)
            return Answer(p, NRC_BUFLEN);
        std::memcpy(p->ncb_buffer, &e, cb);
        return Answer(p, NRC_GOODRET);
    }
    case NCBRESET: {
        Note('R', p->ncb_lana_num);
        const Adapter *a = Find(p->ncb_lana_num);
        return Answer(p, a ? a->resetAnswer : NRC_BRIDGE);
    }
    case NCBASTAT: {
        Note('S', p->ncb_lana_num);
        const Adapter *a = Find(p->ncb_lana_num);
        if (!a)
            return Answer(p, NRC_BRIDGE);
        // An error set by the test is returned before the buffer is looked at.
        if (a->statusAnswer != NRC_GOODRET)
            return Answer(p, a->statusAnswer);
        if (!p->ncb_buffer || p->ncb_length < sizeof(ADAPTER_STATUS))
            return Answer(p, NRC_BUFLEN);
        ADAPTER_STATUS st = {};
        std::memcpy(st.adapter_address, a->address, 6);
        st.rev_major = 3;
        st.adapter_type = 0xFE;  // Ethernet
        std::memcpy(p->ncb_buffer, &st, sizeof st);
        return Answer(p, NRC_GOODRET);
    }
    default:
        return Answer(p, NRC_ILLCMD);
    }
}

PDAPI void PdNetbiosSetAdapter(BYTE lana, const BYTE address[6], BYTE resetAnswer, BYTE statusAnswer)
{
    std::lock_guard<std::mutex> lock(g_lock);
    Adapter n = {lana, {0}, resetAnswer, statusAnswer};
    if (address)
        std::memcpy(n.address, address, 6);
    for (Adapter &a : Adapters())
        if (a.lana == lana) {
            // Replacing in place keeps the adapter's position in the enumeration.
            a = n;
            return;
        }
    Adapters().push_back(n);
}

PDAPI void PdNetbiosReset(void)
{
    std::lock_guard<std::mutex> lock(g_lock);
    Adapters().clear();
    Log().clear();
}

PDAPI DWORD PdNetbiosGetLog(char *out, DWORD cch)
{
    std::lock_guard<std::mutex> lock(g_lock);
    const std::string &l = Log();
    if (out && cch) {
        // Cuts the text to fit and terminates it, but the full length is returned: "E R0" with cch
        // 3 gives "E " and 4.
        size_t n = l.size() < cch - 1 ? l.size() : cch - 1;
        std::memcpy(out, l.data(), n);
        out[n] = 0;
    }
    return (DWORD)l.size();
}
