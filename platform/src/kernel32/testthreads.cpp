// Test threads that stand for components outside the program (the device at
// a printer port): they take their work through boxes and wait for times of
// the virtual clock, and the program's thread waits for them to finish what
// it handed them.
//
// Every piece of work handed to a test thread (a post to its box, a time of
// the virtual clock it waits for) is one turn.  The thread holds the turn
// from the moment its wait returns until it waits again or ends; the
// program's call that handed the work out returns once no turn is held.
#include "kinternal.h"
#include "pdplat/testapi_kernel.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <list>
#include <map>
#include <mutex>

namespace {

// A program never waits longer than this for a test thread.
const auto kSettleLimit = std::chrono::seconds(20);

struct Alarm {
    ULONGLONG at;
    bool fired;
};

struct State {
    std::mutex mu;
    std::condition_variable cv;
    int turnsOut = 0;
    std::map<std::u16string, std::deque<DWORD>> boxes;
    std::list<Alarm> alarms;
};

State &St()
{
    static State *s = new State;
    return *s;
}

// The turns the calling thread holds, given back when it waits again or
// ends.
struct Held {
    int n = 0;
    ~Held()
    {
        if (n) {
            State &s = St();
            std::lock_guard<std::mutex> l(s.mu);
            s.turnsOut -= n;
            n = 0;
            s.cv.notify_all();
        }
    }
};
thread_local Held t_held;

void GiveBackLocked(State &s)
{
    if (t_held.n) {
        s.turnsOut -= t_held.n;
        t_held.n = 0;
        s.cv.notify_all();
    }
}

void SettleLocked(State &s, std::unique_lock<std::mutex> &l)
{
    GiveBackLocked(s);
    s.cv.wait_for(l, kSettleLimit, [&] { return s.turnsOut <= 0; });
}

}  // namespace

namespace pdk {

void VirtualAdvance(ULONGLONG target)
{
    State &s = St();
    std::unique_lock<std::mutex> l(s.mu);
    for (;;) {
        // The earliest time a thread waits for on the way.
        ULONGLONG next = target;
        bool found = false;
        for (const Alarm &a : s.alarms)
            if (!a.fired && a.at <= next) {
                next = a.at;
                found = true;
            }
        if (!found)
            break;
        SetVirtualTicks(next);
        for (Alarm &a : s.alarms)
            if (!a.fired && a.at == next) {
                a.fired = true;
                s.turnsOut++;
            }
        s.cv.notify_all();
        SettleLocked(s, l);
    }
    SetVirtualTicks(target);
}

void TestThreadPost(const std::u16string &box, DWORD value)
{
    State &s = St();
    std::lock_guard<std::mutex> l(s.mu);
    s.boxes[UpperStr(box)].push_back(value);
    s.turnsOut++;
    s.cv.notify_all();
}

void TestThreadsSettle()
{
    State &s = St();
    std::unique_lock<std::mutex> l(s.mu);
    SettleLocked(s, l);
}

}  // namespace pdk

PDAPI BOOL PdTestThreadWaitPost(LPCWSTR box, DWORD *pValue, DWORD realTimeoutMs)
{
    if (!box)
        return FALSE;
    std::u16string name = pdk::UpperStr(pdk::WStr(box));
    State &s = St();
    std::unique_lock<std::mutex> l(s.mu);
    GiveBackLocked(s);
    std::deque<DWORD> &q = s.boxes[name];
    if (!s.cv.wait_for(l, std::chrono::milliseconds(realTimeoutMs), [&] { return !q.empty(); }))
        return FALSE;
    if (pValue)
        *pValue = q.front();
    q.pop_front();
    t_held.n++;
    return TRUE;
}

PDAPI BOOL PdTestThreadWaitClock(ULONGLONG ms, DWORD realTimeoutMs)
{
    State &s = St();
    std::unique_lock<std::mutex> l(s.mu);
    GiveBackLocked(s);
    ULONGLONG now;
    if (!pdk::VirtualClockNow(&now))
        return FALSE;
    if (now >= ms)
        return TRUE;
    auto it = s.alarms.insert(s.alarms.end(), Alarm{ms, false});
    bool fired = s.cv.wait_for(l, std::chrono::milliseconds(realTimeoutMs), [&] { return it->fired; });
    s.alarms.erase(it);
    if (fired)
        t_held.n++;
    return fired;
}

PDAPI void PdTestThreadDone(void)
{
    State &s = St();
    std::lock_guard<std::mutex> l(s.mu);
    GiveBackLocked(s);
}
