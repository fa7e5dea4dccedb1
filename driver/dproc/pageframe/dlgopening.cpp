// What a modal dialog opened with, held by the dialog runner for its Cancel.
#include "pageframe/dlgopening.h"
#include "model/helpers.h"
#include <new>
#include <string.h>

namespace {

// The innermost open dialog's copy on this thread: modal dialogs open one
// inside the other, each from its opener's code, so the dialog whose code
// runs is the innermost one.
thread_local DialogOpening *t_innermost = NULL;

// A list of the sheet and what it held: the list object itself (the one a
// dialog may still point at) and a copy of its header and entries.
struct ListCopy {
    PERPAGELIST *pLive;
    PERPAGELIST *pCopy;
};

// A watermark list's bytes as they were, by the pointer and count the sheet
// held.
struct BlockCopy {
    void *pLive;
    LONG nCount;
    BYTE *pBytes;
    size_t cb;
};

void FreeBlock(BlockCopy &b)
{
    if (b.pBytes)
        LocalFree(b.pBytes);
    b = BlockCopy();
}

bool TakeBlock(BlockCopy &b, void *pLive, LONG nCount, size_t cbItem)
{
    FreeBlock(b);
    b.pLive = pLive;
    b.nCount = nCount;
    if (!pLive || nCount <= 0)
        return true;
    b.cb = (size_t)nCount * cbItem;
    b.pBytes = (BYTE *)LocalAlloc(LPTR, b.cb + cbItem);
    if (!b.pBytes)
        return false;
    memcpy(b.pBytes, pLive, b.cb);
    return true;
}

// Puts a watermark list back: left as it is when it still holds the same
// bytes, else replaced by a block of the copied ones (the sheet frees it
// as it frees its lists, with LocalFree).
template <typename T> void PutBackBlock(const BlockCopy &b, T *&pLive, LONG &nLive)
{
    if ((void *)pLive == b.pLive && nLive == b.nCount && (!b.cb || memcmp(pLive, b.pBytes, b.cb) == 0))
        return;
    T *restored = NULL;
    if (b.pLive) {
        restored = (T *)LocalAlloc(LPTR, b.cb + sizeof(T));
        if (!restored)
            return;
        if (b.cb)
            memcpy(restored, b.pBytes, b.cb);
    }
    if (pLive)
        LocalFree(pLive);
    pLive = restored;
    nLive = b.nCount;
}

void FreeList(ListCopy &l)
{
    FreePerPageList(l.pCopy);
    l = ListCopy();
}

void TakeList(ListCopy &l, BYTE *pLive)
{
    FreeList(l);
    l.pLive = (PERPAGELIST *)pLive;
    l.pCopy = l.pLive ? DupPerPageList(l.pLive) : NULL;
}

// The list object keeps its address (a dialog may hold it): its header and
// entries are put back into it; the entry block keeps its address too when
// the number of entries is the same.
void PutBackListInPlace(PERPAGELIST *pLive, const PERPAGELIST *pCopy)
{
    const size_t cb = (size_t)pCopy->nCount * PERPAGE_ENTRY_SIZE;
    BYTE *entries = pLive->pEntries;
    if (!entries || pLive->nCount != pCopy->nCount) {
        entries = (BYTE *)GlobalAlloc(GPTR, cb ? cb : 1);
        if (!entries)
            return;
        if (pLive->pEntries)
            GlobalFree(pLive->pEntries);
    }
    if (cb && pCopy->pEntries)
        memcpy(entries, pCopy->pEntries, cb);
    memcpy(pLive, pCopy, sizeof *pLive);
    pLive->pEntries = entries;
}

// A list slot of the sheet put back: the list it held, as it was.  A list
// put in its place since is freed; a dialog's working list (the slot's
// owner is the dialog) is only put back in place.  The slot's new value (a
// slot of the sheet's packed work area is not bound by reference).
BYTE *PutBackSlot(const ListCopy &l, BYTE *slot, bool owned)
{
    PERPAGELIST *now = (PERPAGELIST *)slot;
    if (!l.pLive) {
        if (now && owned) {
            FreePerPageList(now);
            return NULL;
        }
        return slot;
    }
    if (!l.pCopy)
        return slot;
    if (now == l.pLive) {
        PutBackListInPlace(now, l.pCopy);
        return slot;
    }
    if (!owned)
        return slot;
    PERPAGELIST *copy = DupPerPageList(l.pCopy);
    if (!copy)
        return slot;
    FreePerPageList(now);
    return (BYTE *)copy;
}

} // namespace

struct DialogOpening::Copy {
    bool hasOem = false, hasDm = false;
    OEMDEV oem;
    DEVMODEW dm;
    ListCopy lists[PERPAGE_LISTS] = {};
    ListCopy working[PERPAGE_LISTS] = {};
    BlockCopy wmPublic = {}, wmPrivate = {}, wmOrder = {};

    void Free()
    {
        for (int k = 0; k < PERPAGE_LISTS; k++) {
            FreeList(lists[k]);
            FreeList(working[k]);
        }
        FreeBlock(wmPublic);
        FreeBlock(wmPrivate);
        FreeBlock(wmOrder);
    }

    void Take(const PAGECTX *pCtx)
    {
        const OEMDEV *live = GetPageOEMDev(pCtx);
        hasOem = live != NULL;
        if (live)
            memcpy(&oem, live, sizeof oem);
        const DEVMODEW *pdm = GetPagePublicDM(pCtx);
        hasDm = pdm != NULL;
        if (pdm)
            memcpy(&dm, pdm, sizeof dm);
        SHEETWORK *w = GetPageWork(pCtx);
        if (!w)
            return;
        for (int k = 0; k < PERPAGE_LISTS; k++) {
            TakeList(lists[k], w->pPerPageList[k]);
            TakeList(working[k], w->pPerPageEdit[k]);
        }
        TakeBlock(wmPublic, w->pPublicWmarks, w->nPublicWmarks, sizeof(WMARKINFO));
        TakeBlock(wmPrivate, w->pPrivateWmarks, w->nPrivateWmarks, sizeof(WMARKINFO));
        TakeBlock(wmOrder, w->pWmOrder, w->nWmOrder, sizeof(WMORDER));
    }

    void PutBack(PAGECTX *pCtx) const
    {
        if (OEMDEV *live = hasOem ? GetPageOEMDev(pCtx) : NULL)
            memcpy(live, &oem, sizeof oem);
        if (DEVMODEW *pdm = hasDm ? GetPagePublicDM(pCtx) : NULL)
            memcpy(pdm, &dm, sizeof dm);
        SHEETWORK *w = GetPageWork(pCtx);
        if (!w)
            return;
        for (int k = 0; k < PERPAGE_LISTS; k++) {
            w->pPerPageList[k] = PutBackSlot(lists[k], w->pPerPageList[k], true);
            w->pPerPageEdit[k] = PutBackSlot(working[k], w->pPerPageEdit[k], false);
        }
        // The work area is packed: its members are put back through copies.
        auto pub = w->pPublicWmarks;
        auto priv = w->pPrivateWmarks;
        BYTE *order = w->pWmOrder;
        LONG nPub = w->nPublicWmarks, nPriv = w->nPrivateWmarks, nOrder = w->nWmOrder;
        PutBackBlock(wmPublic, pub, nPub);
        PutBackBlock(wmPrivate, priv, nPriv);
        PutBackBlock(wmOrder, order, nOrder);
        w->pPublicWmarks = pub;
        w->pPrivateWmarks = priv;
        w->pWmOrder = order;
        w->nPublicWmarks = nPub;
        w->nPrivateWmarks = nPriv;
        w->nWmOrder = nOrder;
    }
};

DialogOpening::DialogOpening(PAGECTX *pCtx) : m_pCtx(pCtx), m_pCopy(new (std::nothrow) Copy), m_pOuter(t_innermost)
{
    if (m_pCopy && pCtx)
        m_pCopy->Take(pCtx);
    t_innermost = this;
}

DialogOpening::~DialogOpening()
{
    t_innermost = m_pOuter;
    if (m_pCopy) {
        m_pCopy->Free();
        delete m_pCopy;
    }
}

void DialogOpening::PutBack()
{
    if (m_pCopy && m_pCtx)
        m_pCopy->PutBack(m_pCtx);
}

void DialogOpening::Retake()
{
    if (!m_pCopy || !m_pCtx)
        return;
    m_pCopy->Free();
    m_pCopy->Take(m_pCtx);
}

const OEMDEV *DialogOpening::Record() const
{
    return m_pCopy && m_pCopy->hasOem ? &m_pCopy->oem : NULL;
}

void RetakeDialogOpeningRecord(HWND)
{
    if (t_innermost)
        t_innermost->Retake();
}

const OEMDEV *GetDialogOpeningRecord(HWND)
{
    return t_innermost ? t_innermost->Record() : NULL;
}

BOOL PutBackDialogOpeningRecord(HWND)
{
    if (!t_innermost || !t_innermost->Record())
        return FALSE;
    t_innermost->PutBack();
    return TRUE;
}
