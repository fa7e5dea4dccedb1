// Global, local and heap memory.  Every block is known to the platform, so a
// wrong handle is an error (ERROR_INVALID_HANDLE) and not a crash.
#include "kinternal.h"
#include "ptrtable.h"

#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

using namespace pdk;

namespace {

// A global/local block.  Fixed blocks are known by their data pointer;
// moveable blocks by a separate handle that points at the record.
struct Block {
    // Owned by the record until MemFree. For a fixed block it is also the key in g_fixed, so both
    // must change together.
    void *data;
    SIZE_T size;
    bool moveable;
    UINT locks;
};

// Guards both block tables, the spare records and the fields of every Block.
std::mutex g_memLock;
// The test's switch: global memory has run out.
std::atomic<bool> g_globalExhausted{false};

bool GlobalExhausted()
{
    if (!g_globalExhausted.load())
        return false;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return true;
}
// The fixed blocks by their data pointer, in a table whose changes take no
// allocation of their own (a driver takes and frees small blocks for every
// line of text it sends).
struct FixedBlocks {
    pdk::PtrTable<Block *> t;
    Block *Find(const void *p) const
    {
        Block *const *b = t.Find(p);
        return b ? *b : nullptr;
    }
    void Put(void *p, Block *b) { t.Put(p, b); }
    void Erase(const void *p) { t.Erase(p); }
};

// Allocated and never deleted, so these tables still work for code that runs during static
// destruction at exit.
FixedBlocks &g_fixed = *new FixedBlocks;                                        // data pointer -> block
std::unordered_set<Block *> &g_moveable = *new std::unordered_set<Block *>;     // handle == record pointer

// Block records are kept for reuse once freed (caller holds the lock).
std::vector<Block *> &g_spareBlocks = *new std::vector<Block *>;

// Caller holds g_memLock. The whole record is assigned, so a reused one keeps no lock count from
// its former block.
Block *NewBlock(void *data, SIZE_T n, bool moveable)
{
    Block *b;
    if (!g_spareBlocks.empty()) {
        b = g_spareBlocks.back();
        g_spareBlocks.pop_back();
    } else {
        b = new Block;
    }
    *b = Block{data, n, moveable, 0};
    return b;
}

// Caller holds g_memLock and has already taken the record out of its table. The data is not freed
// here; MemFree does that. Beyond 4096 spares, records are deleted.
void DropBlock(Block *b)
{
    if (g_spareBlocks.size() < 4096)
        g_spareBlocks.push_back(b);
    else
        delete b;
}

void *AllocData(SIZE_T n, bool zero)
{
    // A zero-byte block still gets a distinct address.
    void *p = zero ? calloc(1, n ? n : 1) : malloc(n ? n : 1);
    return p;
}

// Finds the block of a handle or a fixed pointer; ERROR_INVALID_HANDLE for
// any other.  Caller holds the lock.
Block *FindBlock(HGLOBAL h)
{
    if (h) {
        if (Block *f = g_fixed.Find(h))
            return f;
        // The handle is only looked up as a key and not followed, so a stray value can be tested
        // without reading through it.
        Block *b = (Block *)h;
        if (g_moveable.count(b))
            return b;
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

HGLOBAL MemAlloc(UINT flags, SIZE_T n)
{
    bool zero = (flags & GMEM_ZEROINIT) != 0;
    void *data = AllocData(n, zero);
    if (!data) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return NULL;
    }
    std::lock_guard<std::mutex> lock(g_memLock);
    Block *b = NewBlock(data, n, (flags & GMEM_MOVEABLE) != 0);
    // A moveable handle is the record's address and so survives a move of the data; a fixed handle
    // is the data pointer and changes with it.
    if (b->moveable) {
        g_moveable.insert(b);
        return (HGLOBAL)b;
    }
    g_fixed.Put(data, b);
    return (HGLOBAL)data;
}

// Gives NULL on success and the handle itself on failure. A lock count above zero does not prevent
// the release.
HGLOBAL MemFree(HGLOBAL h)
{
    if (!h)
        return NULL;
    void *data;
    {
        std::lock_guard<std::mutex> lock(g_memLock);
        Block *b = FindBlock(h);
        if (!b)
            return h;
        if (b->moveable)
            g_moveable.erase(b);
        else
            g_fixed.Erase(b->data);
        // Copied out first, as DropBlock may delete the record or leave it for another thread to
        // reuse.
        data = b->data;
        DropBlock(b);
    }
    // The table entry must be gone by now: once freed, the address may be handed to another
    // thread, which would record it as a new key.
    free(data);
    return NULL;
}

// Tries the cases in order: GMEM_MODIFY ignores n, a size not above the recorded one stays in
// place, and only growth calls realloc. A failure leaves the block as it was.
HGLOBAL MemReAlloc(HGLOBAL h, SIZE_T n, UINT flags)
{
    std::lock_guard<std::mutex> lock(g_memLock);
    Block *b = FindBlock(h);
    if (!b)
        return NULL;
    if (flags & GMEM_MODIFY) {
        // Only the block's kind changes (fixed to moveable).
        if ((flags & GMEM_MOVEABLE) && !b->moveable) {
            // The data stays put but the handle changes from data pointer to record address, so
            // the caller must go on with the returned value.
            g_fixed.Erase(b->data);
            b->moveable = true;
            g_moveable.insert(b);
            return (HGLOBAL)b;
        }
        return h;
    }
    // Only the recorded size drops. A block of 100 cut to 40 and then grown to 60 goes through
    // realloc, and GMEM_ZEROINIT clears bytes 40 to 59.
    if (n <= b->size) {
        b->size = n;
        return h;
    }
    // A fixed block may move only when the caller allows it.
    if (!b->moveable && !(flags & GMEM_MOVEABLE)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return NULL;
    }
    if (b->moveable && b->locks && !(flags & GMEM_MOVEABLE)) {
        // A locked moveable block moves only when the caller allows it.
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return NULL;
    }
    void *nd = realloc(b->data, n);
    if (!nd) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return NULL;
    }
    if (flags & GMEM_ZEROINIT)
        memset((char *)nd + b->size, 0, n - b->size);
    if (!b->moveable) {
        // b->data still holds the old key here, so this must come before the assignment below.
        g_fixed.Erase(b->data);
        g_fixed.Put(nd, b);
    }
    b->data = nd;
    b->size = n;
    return b->moveable ? (HGLOBAL)b : (HGLOBAL)nd;
}

LPVOID MemLock(HGLOBAL h)
{
    std::lock_guard<std::mutex> lock(g_memLock);
    Block *b = FindBlock(h);
    if (!b)
        return NULL;
    // At GMEM_LOCKCOUNT the count stays put, yet the pointer is still returned.
    if (b->moveable && b->locks < GMEM_LOCKCOUNT)
        ++b->locks;
    return b->data;
}

// After two locks the first call gives TRUE, the second FALSE with NO_ERROR, and a third FALSE
// with ERROR_NOT_LOCKED; a fixed block gives that last result at once. FALSE alone is therefore no
// sign of failure.
BOOL MemUnlock(HGLOBAL h)
{
    std::lock_guard<std::mutex> lock(g_memLock);
    Block *b = FindBlock(h);
    if (!b)
        return FALSE;
    if (!b->moveable || b->locks == 0) {
        SetLastError(ERROR_NOT_LOCKED);
        return FALSE;
    }
    if (--b->locks)
        return TRUE;
    SetLastError(NO_ERROR);
    return FALSE;
}

SIZE_T MemSize(HGLOBAL h)
{
    std::lock_guard<std::mutex> lock(g_memLock);
    Block *b = FindBlock(h);
    if (!b)
        return 0;
    return b->size;
}

UINT MemFlags(HGLOBAL h)
{
    std::lock_guard<std::mutex> lock(g_memLock);
    Block *b = FindBlock(h);
    if (!b)
        return GMEM_INVALID_HANDLE;
    return b->locks;
}

// The reverse of MemLock. Only the start of a block matches, and a moveable one is found by a scan
// of the moveable blocks, so the cost grows with their number.
HGLOBAL MemHandle(LPCVOID p)
{
    std::lock_guard<std::mutex> lock(g_memLock);
    if (g_fixed.Find(p))
        return (HGLOBAL)p;
    for (Block *b : g_moveable)
        if (b->data == p)
            return (HGLOBAL)b;
    SetLastError(ERROR_INVALID_HANDLE);
    return NULL;
}

}  // namespace

PDAPI HGLOBAL WINAPI GlobalAlloc(UINT f, SIZE_T n) { return GlobalExhausted() ? NULL : MemAlloc(f, n); }
PDAPI HGLOBAL WINAPI GlobalReAlloc(HGLOBAL h, SIZE_T n, UINT f) { return GlobalExhausted() ? NULL : MemReAlloc(h, n, f); }
PDAPI void PdSetGlobalMemoryExhausted(BOOL exhausted) { g_globalExhausted.store(exhausted != FALSE); }
PDAPI HGLOBAL WINAPI GlobalFree(HGLOBAL h) { return MemFree(h); }
PDAPI LPVOID WINAPI GlobalLock(HGLOBAL h) { return MemLock(h); }
PDAPI BOOL WINAPI GlobalUnlock(HGLOBAL h) { return MemUnlock(h); }
PDAPI SIZE_T WINAPI GlobalSize(HGLOBAL h) { return MemSize(h); }
PDAPI UINT WINAPI GlobalFlags(HGLOBAL h) { return MemFlags(h); }
PDAPI HGLOBAL WINAPI GlobalHandle(LPCVOID p) { return MemHandle(p); }
// The Local functions share the tables of the Global ones, so either family takes the other's
// handles, but the exhaustion switch does not reach them.
PDAPI HLOCAL WINAPI LocalAlloc(UINT f, SIZE_T n) { return MemAlloc(f & ~(UINT)LMEM_DISCARDABLE, n); }
PDAPI HLOCAL WINAPI LocalReAlloc(HLOCAL h, SIZE_T n, UINT f) { return MemReAlloc(h, n, f); }
PDAPI HLOCAL WINAPI LocalFree(HLOCAL h) { return MemFree(h); }
PDAPI LPVOID WINAPI LocalLock(HLOCAL h) { return MemLock(h); }
PDAPI BOOL WINAPI LocalUnlock(HLOCAL h) { return MemUnlock(h); }
PDAPI SIZE_T WINAPI LocalSize(HLOCAL h) { return MemSize(h); }
PDAPI UINT WINAPI LocalFlags(HLOCAL h) { return MemFlags(h); }
PDAPI HLOCAL WINAPI LocalHandle(LPCVOID p) { return MemHandle(p); }

// ---- heaps ----

namespace {

struct Heap {
    std::mutex lock;
    std::unordered_map<void *, SIZE_T> blocks;
    bool process = false;
};

std::mutex g_heapsLock;
std::unordered_set<Heap *> &g_heaps = *new std::unordered_set<Heap *>;

// The first call takes g_heapsLock itself, so this must not be called with that lock held;
// FindHeap calls it before locking.
Heap *ProcessHeap()
{
    static Heap *h = [] {
        Heap *p = new Heap;
        p->process = true;
        std::lock_guard<std::mutex> lock(g_heapsLock);
        g_heaps.insert(p);
        return p;
    }();
    return h;
}

Heap *FindHeap(HANDLE h)
{
    ProcessHeap();
    std::lock_guard<std::mutex> lock(g_heapsLock);
    Heap *p = (Heap *)h;
    if (g_heaps.count(p))
        return p;
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

}  // namespace

// All three arguments are ignored: the heap has no size limit of its own and its calls always
// lock.
PDAPI HANDLE WINAPI HeapCreate(DWORD, SIZE_T, SIZE_T)
{
    Heap *p = new Heap;
    std::lock_guard<std::mutex> lock(g_heapsLock);
    g_heaps.insert(p);
    return (HANDLE)p;
}

// Blocks still allocated are freed with the heap. p->lock is not taken, so no other call may be
// using the heap by then.
PDAPI BOOL WINAPI HeapDestroy(HANDLE h)
{
    Heap *p = FindHeap(h);
    if (!p || p->process) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    {
        std::lock_guard<std::mutex> lock(g_heapsLock);
        g_heaps.erase(p);
    }
    for (auto &b : p->blocks)
        free(b.first);
    delete p;
    return TRUE;
}

PDAPI HANDLE WINAPI GetProcessHeap(void) { return (HANDLE)ProcessHeap(); }

PDAPI LPVOID WINAPI HeapAlloc(HANDLE h, DWORD flags, SIZE_T n)
{
    Heap *p = FindHeap(h);
    if (!p)
        return NULL;
    void *d = AllocData(n, (flags & HEAP_ZERO_MEMORY) != 0);
    if (!d) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return NULL;
    }
    std::lock_guard<std::mutex> lock(p->lock);
    p->blocks[d] = n;
    return d;
}

PDAPI LPVOID WINAPI HeapReAlloc(HANDLE h, DWORD flags, LPVOID mem, SIZE_T n)
{
    Heap *p = FindHeap(h);
    if (!p)
        return NULL;
    // Held across realloc and the table update: another thread could otherwise be given the old
    // address and have its new entry erased.
    std::lock_guard<std::mutex> lock(p->lock);
    auto it = p->blocks.find(mem);
    if (it == p->blocks.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return NULL;
    }
    SIZE_T old = it->second;
    if (n <= old) {
        it->second = n;
        return mem;
    }
    if (flags & HEAP_REALLOC_IN_PLACE_ONLY) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return NULL;
    }
    void *d = realloc(mem, n);
    if (!d) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return NULL;
    }
    if (flags & HEAP_ZERO_MEMORY)
        memset((char *)d + old, 0, n - old);
    p->blocks.erase(it);
    p->blocks[d] = n;
    return d;
}

PDAPI BOOL WINAPI HeapFree(HANDLE h, DWORD, LPVOID mem)
{
    // A null block succeeds even with an unknown heap handle.
    if (!mem)
        return TRUE;
    Heap *p = FindHeap(h);
    if (!p)
        return FALSE;
    std::lock_guard<std::mutex> lock(p->lock);
    auto it = p->blocks.find(mem);
    if (it == p->blocks.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    p->blocks.erase(it);
    free(mem);
    return TRUE;
}

// Failure is (SIZE_T)-1, since 0 is the true size of an empty block.
PDAPI SIZE_T WINAPI HeapSize(HANDLE h, DWORD, LPCVOID mem)
{
    Heap *p = FindHeap(h);
    if (!p)
        return (SIZE_T)-1;
    std::lock_guard<std::mutex> lock(p->lock);
    auto it = p->blocks.find((void *)mem);
    if (it == p->blocks.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return (SIZE_T)-1;
    }
    return it->second;
}
