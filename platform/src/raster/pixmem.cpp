// Memory for pixels.  A page of a printer at 600 dpi is a hundred megabytes
// and more, and every fresh page of memory costs a fault on first touch:
// large blocks are mapped whole, aligned to the system's large page size and
// offered for transparent huge pages, which cuts those faults by hundreds.
// Small blocks come from the ordinary heap.  The last large block freed is
// kept for the next of the same size (pictures of one size, page after
// page), so that its pages are not faulted in and cleared again.
#include "raster/raster.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sys/mman.h>

namespace raster {

namespace {

const size_t kHuge = (size_t)2 << 20;   // the large page size of x86-64
const size_t kMapped = (size_t)4 << 20;  // blocks from this size on are mapped

size_t MappedLength(size_t cb)
{
    return (cb + kHuge - 1) & ~(kHuge - 1);
}

// The block kept for reuse.
std::mutex g_keptLock;
void *g_kept = nullptr;
size_t g_keptLength = 0;

}  // namespace

void *AllocPixels(size_t cb, bool zero)
{
    if (cb < kMapped)
        return zero ? std::calloc(1, cb ? cb : 1) : std::malloc(cb ? cb : 1);
    size_t len = MappedLength(cb);
    if (len < cb)
        return nullptr;
    {
        std::lock_guard<std::mutex> lock(g_keptLock);
        if (g_kept && g_keptLength == len) {
            void *p = g_kept;
            g_kept = nullptr;
            g_keptLength = 0;
            if (zero)
                std::memset(p, 0, cb);
            return p;
        }
    }
    // Mapped with room to align, then trimmed to an aligned block (mapped
    // memory reads as zeros: zero is always met).
    void *p = mmap(nullptr, len + kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    uintptr_t start = (uintptr_t)p, aligned = (start + kHuge - 1) & ~(uintptr_t)(kHuge - 1);
    if (aligned > start)
        munmap(p, aligned - start);
    if (start + kHuge > aligned)
        munmap((void *)(aligned + len), start + kHuge - aligned);
#ifdef MADV_HUGEPAGE
    madvise((void *)aligned, len, MADV_HUGEPAGE);
#endif
    return (void *)aligned;
}

void FreePixels(void *p, size_t cb)
{
    if (!p)
        return;
    if (cb < kMapped) {
        std::free(p);
        return;
    }
    size_t len = MappedLength(cb);
    void *drop = p;
    size_t dropLength = len;
    {
        std::lock_guard<std::mutex> lock(g_keptLock);
        std::swap(drop, g_kept);
        std::swap(dropLength, g_keptLength);
    }
    if (drop)
        munmap(drop, dropLength);
}

}  // namespace raster
