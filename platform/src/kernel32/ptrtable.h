// A table from addresses to values, open-addressed: finding, adding and
// removing an entry take no allocation (the slots grow by doubling, the
// removed marks dropped then).  For the platform's registries of live
// objects, which change at every line of text a driver draws.  Not locked:
// its owner's lock guards it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pdk {

template <class V> class PtrTable {
public:
    // The value of a key; null when absent.
    V *Find(const void *p)
    {
        if (!p || p == Gone() || slots_.empty())
            return nullptr;
        for (size_t i = Home(p);; i = (i + 1) & (slots_.size() - 1)) {
            Slot &s = slots_[i];
            if (s.key == p)
                return &s.value;
            if (!s.key)
                return nullptr;
        }
    }
    const V *Find(const void *p) const { return const_cast<PtrTable *>(this)->Find(p); }
    // Adds the key or replaces its value.
    void Put(const void *p, const V &v)
    {
        if (!p || p == Gone())
            return;
        if (V *have = Find(p)) {
            *have = v;
            return;
        }
        if ((used_ + 1) * 2 > slots_.size())
            Grow();
        size_t i = Home(p);
        while (slots_[i].key && slots_[i].key != Gone())
            i = (i + 1) & (slots_.size() - 1);
        if (!slots_[i].key)
            ++used_;
        slots_[i].key = p;
        slots_[i].value = v;
        ++live_;
    }
    void Erase(const void *p)
    {
        if (!p || p == Gone() || slots_.empty())
            return;
        for (size_t i = Home(p);; i = (i + 1) & (slots_.size() - 1)) {
            Slot &s = slots_[i];
            if (!s.key)
                return;
            if (s.key == p) {
                s.key = Gone();  // the probe chains run on through it
                s.value = V();
                --live_;
                return;
            }
        }
    }
    size_t Size() const { return live_; }
    // Every entry, in no particular order.
    template <class F> void ForEach(F f) const
    {
        for (const Slot &s : slots_)
            if (s.key && s.key != Gone())
                f(s.key, s.value);
    }

private:
    struct Slot {
        const void *key = nullptr;
        V value = V();
    };
    // The mark of a removed entry (no object lies at address 1).
    static const void *Gone() { return reinterpret_cast<const void *>(uintptr_t(1)); }
    size_t Home(const void *p) const
    {
        uint64_t v = (uint64_t)(uintptr_t)p >> 4;
        return (size_t)((v * 0x9E3779B97F4A7C15ull) >> 20) & (slots_.size() - 1);
    }
    void Grow()
    {
        std::vector<Slot> old;
        old.swap(slots_);
        size_t cap = 1024;
        while (cap < live_ * 4)
            cap *= 2;
        slots_.assign(cap, Slot());
        used_ = live_ = 0;
        for (const Slot &s : old)
            if (s.key && s.key != Gone())
                Put(s.key, s.value);
    }
    std::vector<Slot> slots_;
    size_t used_ = 0;  // slots in use or marked removed
    size_t live_ = 0;  // entries
};

}  // namespace pdk
