// The watermark lists of a printer as the sheet and the job read them, and
// the record's watermark resolved against them.
#include "pdbase.h"
#include "sheet/wmlists.h"
#include "pdmodule.h"
#include "pdtext.h"

#include <initializer_list>
#include <string.h>
#include <winspool.h>

namespace {

const WCHAR kCount[] = WSTR("WMInfoCnt");

// A value name: the prefix, then n in decimal with at least nDigits digits
// (n is 0..999 here).
void NumberedName(WCHAR *out, const char *pszPrefix, int n, int nDigits)
{
    size_t len = 0;
    while (*pszPrefix)
        out[len++] = (WCHAR)*pszPrefix++;
    WCHAR digits[12];
    int nd = 0;
    do {
        digits[nd++] = (WCHAR)('0' + n % 10);
        n /= 10;
    } while (n > 0 && nd < 11);
    while (nd < nDigits)
        digits[nd++] = '0';
    while (nd)
        out[len++] = digits[--nd];
    out[len] = 0;
}

void RecordName(WCHAR *out, int n)
{
    NumberedName(out, "WaterMark", n, 1);
}

void OrderName(WCHAR *out, int n)
{
    NumberedName(out, "WMOrder", n, 2);
}

WMARKINFO *AllocRecords(DWORD n)
{
    return (WMARKINFO *)LocalAlloc(LPTR, ((SIZE_T)n + 1) * sizeof(WMARKINFO));
}

// A stored watermark list: its count, then each record by its numbered
// name, read through read(name, buffer, size) wherever the list is kept.
// 0 (and *ppList untouched) when the count or a record cannot be read.
template <class Read> int ReadWMarkRecords(WMARKINFO **ppList, Read read)
{
    if (!ppList)
        return 0;
    DWORD n = 0;
    if (!read(kCount, &n, sizeof n))
        return 0;
    if (n > WMSTORE_MAX_RECORDS)
        n = WMSTORE_MAX_RECORDS;
    WMARKINFO *list = AllocRecords(n);
    if (!list)
        return 0;
    for (DWORD i = 0; i < n; i++) {
        WCHAR name[32];
        RecordName(name, (int)i + 1);
        if (!read(name, &list[i], sizeof(WMARKINFO))) {
            LocalFree(list);
            return 0;
        }
        TerminateWMarkTexts(&list[i]);
    }
    *ppList = list;
    return (int)n;
}

// A watermark is drawn scaled and turned: only a face the display can scale
// counts (a raster face does not).
int CALLBACK FaceFound(const LOGFONTW *, const TEXTMETRICW *, DWORD dwType, LPARAM lParam)
{
    if (dwType & RASTER_FONTTYPE)
        return 1;
    *(BOOL *)lParam = TRUE;
    return 0;
}

template <size_t N> bool SameText(const WCHAR (&a)[N], const WCHAR (&b)[N])
{
    size_t n = PdTextLen(a, N), m = PdTextLen(b, N);
    return n == m && memcmp(a, b, n * sizeof(WCHAR)) == 0;
}

// The fields by which a watermark is recognised in the lists (the
// background, first-page and multi-stamp flags are not among them).
bool SameWatermark(const WMARKINFO &a, const WMARKINFO &b)
{
    return strncmp(a.szKey, b.szKey, sizeof a.szKey) == 0 && SameText(a.szWmkTitle, b.szWmkTitle) &&
           SameText(a.szWmkStr, b.szWmkStr) && SameText(a.szFontName, b.szFontName) && a.nStyle == b.nStyle &&
           a.wSize == b.wSize && a.crColor == b.crColor && a.nAngle == b.nAngle &&
           memcmp(&a.ptWmkPos, &b.ptWmkPos, sizeof a.ptWmkPos) == 0 &&
           memcmp(&a.ptStrPOS, &b.ptStrPOS, sizeof a.ptStrPOS) == 0 && a.wFrame == b.wFrame;
}

// The same watermark however it was edited since: the same key, or without
// a key the same name (the name is what the lists show and what the
// watermark dialog keeps unique among them).
bool SameIdentity(const WMARKINFO &a, const WMARKINFO &b)
{
    if (a.szKey[0] || b.szKey[0])
        return strncmp(a.szKey, b.szKey, sizeof a.szKey) == 0;
    return a.szWmkTitle[0] && SameText(a.szWmkTitle, b.szWmkTitle);
}

// The list an order entry points into.
const WMARKINFO *ListOf(const WMARKLISTS *l, const WMORDER &e, int *pn)
{
    *pn = e.bPublic ? l->nPublic : l->nPrivate;
    const WMARKINFO *list = e.bPublic ? l->pPublic : l->pPrivate;
    if (!list || *pn < 0)
        *pn = 0;
    return list;
}

// The watermark an order entry names, copied out (the records are
// byte-packed and lie anywhere in their lists); FALSE when none.
BOOL EntryWatermark(const WMARKLISTS *l, int i, WMARKINFO *pOut)
{
    alignas(8) WMORDER entry;
    memcpy(&entry, &l->pOrder[i], sizeof entry);
    int n;
    const WMARKINFO *list = ListOf(l, entry, &n);
    for (int j = 0; j < n; j++) {
        memcpy(pOut, &list[j], sizeof *pOut);
        if (IsWMarkOrderMatch(&entry, pOut))
            return TRUE;
    }
    return FALSE;
}

} // namespace

BOOL IsWMarkOrderMatch(const WMORDER *pEntry, const WMARKINFO *pWmk)
{
    if (!pEntry || !pWmk)
        return FALSE;
    BOOL keyE = pEntry->szKey[0] != 0, keyW = pWmk->szKey[0] != 0;
    if (keyE && keyW)
        return strncmp(pEntry->szKey, pWmk->szKey, sizeof pEntry->szKey) == 0;
    if (keyE || keyW)
        return FALSE;
    size_t n = PdTextLen(pEntry->szName, 32), m = PdTextLen(pWmk->szWmkTitle, 32);
    return n == m && memcmp(pEntry->szName, pWmk->szWmkTitle, n * sizeof(WCHAR)) == 0;
}

void SetWMarkOrderEntry(WMORDER *pEntry, const WMARKINFO *pWmk, BOOL bPublic)
{
    if (!pEntry || !pWmk)
        return;
    pEntry->bPublic = bPublic ? 1 : 0;
    memcpy(pEntry->szKey, pWmk->szKey, sizeof pEntry->szKey);
    memcpy(pEntry->szName, pWmk->szWmkTitle, sizeof pEntry->szName);
}

void TerminateWMarkTexts(WMARKINFO *p)
{
    alignas(8) WMARKINFO w;
    memcpy(&w, p, sizeof w);
    w.szKey[sizeof w.szKey - 1] = 0;
    w.szWmkTitle[31] = 0;
    w.szWmkStr[128] = 0;
    w.szFontName[31] = 0;
    memcpy(p, &w, sizeof w);
}

BOOL HasWMarkTitle(const WMARKINFO *p)
{
    WCHAR c;
    memcpy(&c, (const BYTE *)p + offsetof(WMARKINFO, szWmkTitle), sizeof c);
    return c != 0;
}

void CheckWMarkFont(WMARKINFO *pWmk)
{
    if (!pWmk)
        return;
    BOOL found = FALSE;
    // The record is packed: its name may lie at an odd address.
    WCHAR face[32];
    memcpy(face, pWmk->szFontName, sizeof face);
    size_t n = PdTextLen(face, 32);
    HDC dc = n ? CreateDCW(WSTR("DISPLAY"), NULL, NULL, NULL) : NULL;
    if (dc) {
        LOGFONTW lf;
        memset(&lf, 0, sizeof lf);
        lf.lfCharSet = DEFAULT_CHARSET;
        memcpy(lf.lfFaceName, face, (n < LF_FACESIZE ? n : LF_FACESIZE - 1) * sizeof(WCHAR));
        EnumFontFamiliesExW(dc, &lf, (FONTENUMPROCW)FaceFound, (LPARAM)&found, 0);
        DeleteDC(dc);
    }
    if (!found) {
        memset(pWmk->szFontName, 0, sizeof pWmk->szFontName);
        memcpy(pWmk->szFontName, WSTR("Arial"), 5 * sizeof(WCHAR));
    }
}

BOOL BuildWMarkUserKeyPath(LPCWSTR pszPrinter, LPCWSTR pszDriver, LPWSTR pszOut, DWORD cchOut)
{
    if (!pszPrinter || !pszDriver || !pszOut)
        return FALSE;
    while (*pszPrinter == '\\')
        pszPrinter++;
    const WCHAR *maker = PdModule() ? PdModule()->Model.szMakerName : WSTR("");
    size_t need = 9 + PdTextLen(maker, 0x7FFF) + 1 + PdTextLen(pszDriver, 0x7FFF) + 1 + PdTextLen(pszPrinter, 0x7FFF);
    if (need + 1 > cchOut)
        return FALSE;
    PdCopyText(pszOut, cchOut, WSTR("Software\\"));
    lstrcatW(pszOut, maker);
    lstrcatW(pszOut, WSTR("\\"));
    lstrcatW(pszOut, pszDriver);
    lstrcatW(pszOut, WSTR("\\"));
    lstrcatW(pszOut, pszPrinter);
    return TRUE;
}

int LoadPublicWMarkList(HANDLE hPrinter, WMARKINFO **ppList)
{
    return ReadWMarkRecords(ppList, [hPrinter](const WCHAR *name, void *p, DWORD cbWant) {
        DWORD type = 0, cb = 0;
        return GetPrinterDataW(hPrinter, (LPWSTR)name, &type, (BYTE *)p, cbWant, &cb) == ERROR_SUCCESS &&
               cb == cbWant;
    });
}

int ReadPrivateWMarkList(HKEY k, WMARKINFO **ppList)
{
    if (!k)
        return 0;
    // The count is read at its own size; a record may be stored shorter
    // (the rest of it stays zero).
    return ReadWMarkRecords(ppList, [k](const WCHAR *name, void *p, DWORD cbWant) {
        DWORD type = 0, cb = cbWant;
        return RegQueryValueExW(k, name, NULL, &type, (BYTE *)p, &cb) == ERROR_SUCCESS &&
               (name != kCount || cb == cbWant);
    });
}

int ReadWMarkOrder(HKEY k, int nPublic, const WMARKINFO *pPublic, int nPrivate, const WMARKINFO *pPrivate,
                   WMORDER **ppOrder)
{
    if (!ppOrder)
        return 0;
    if (nPublic < 0 || !pPublic)
        nPublic = 0;
    if (nPrivate < 0 || !pPrivate)
        nPrivate = 0;
    int total = nPublic + nPrivate;
    if (total <= 0)
        return 0;
    WMORDER *order = (WMORDER *)LocalAlloc(LPTR, (SIZE_T)total * sizeof(WMORDER));
    if (!order)
        return 0;
    int taken = 0;
    for (int n = 0; k && taken < total && n < 100; n++) {
        WCHAR name[32];
        OrderName(name, n);
        alignas(8) WMORDER e;
        memset(&e, 0, sizeof e);
        DWORD type = 0, cb = sizeof e;
        if (RegQueryValueExW(k, name, NULL, &type, (BYTE *)&e, &cb) != ERROR_SUCCESS)
            break;
        e.szKey[sizeof e.szKey - 1] = 0;
        e.szName[31] = 0;
        const WMARKINFO *list = e.bPublic ? pPublic : pPrivate;
        int count = e.bPublic ? nPublic : nPrivate;
        bool found = false;
        for (int i = 0; i < count && !found; i++) {
            alignas(8) WMARKINFO w;
            memcpy(&w, &list[i], sizeof w);
            found = IsWMarkOrderMatch(&e, &w) != FALSE;
        }
        // An entry that names the same watermark as a taken one is
        // dropped: each watermark shows once.
        for (int t = 0; found && t < taken; t++)
            if ((order[t].bPublic != 0) == (e.bPublic != 0) && memcmp(order[t].szKey, e.szKey, 32) == 0 &&
                memcmp(order[t].szName, e.szName, sizeof e.szName) == 0)
                found = false;
        if (found)
            memcpy(&order[taken++], &e, sizeof e);
    }
    for (int pass = 0; pass < 2 && taken < total; pass++) {
        const WMARKINFO *list = pass == 0 ? pPublic : pPrivate;
        int count = pass == 0 ? nPublic : nPrivate;
        for (int i = 0; i < count && taken < total; i++) {
            alignas(8) WMARKINFO w;
            memcpy(&w, &list[i], sizeof w);
            bool named = false;
            for (int t = 0; t < taken && !named; t++) {
                alignas(8) WMORDER o;
                memcpy(&o, &order[t], sizeof o);
                named = (o.bPublic != 0) == (pass == 0) && IsWMarkOrderMatch(&o, &w);
            }
            if (!named)
                SetWMarkOrderEntry(&order[taken++], &w, pass == 0);
        }
    }
    if (!taken) {
        LocalFree(order);
        return 0;
    }
    *ppOrder = order;
    return taken;
}

WMSYNC SyncWMarkInfoLists(OEMDEV *poem, const WMARKLISTS *l, BOOL bCheckFaces)
{
    auto checkFace = [bCheckFaces](WMARKINFO *w) {
        if (bCheckFaces)
            CheckWMarkFont(w);
    };
    if (!poem || !l || !l->pOrder || l->nOrder <= 0)
        return WMSYNC_NOLISTS;
    alignas(8) WMARKINFO theirs;
    alignas(8) WMARKINFO mine;
    memcpy(&mine, &poem->WmkInfo, sizeof mine);
    if (poem->bWmk) {
        checkFace(&mine);
        for (int i = 0; i < l->nOrder; i++) {
            if (!EntryWatermark(l, i, &theirs))
                continue;
            checkFace(&theirs);
            if (SameWatermark(mine, theirs)) {
                poem->wWmkListPos = (WORD)i;
                memcpy(&poem->WmkInfo, &mine, sizeof mine);
                return WMSYNC_SAME;
            }
        }
    }
    // Edited or moved since the record was made: the list's watermark of
    // the same identity, as the list holds it now.
    for (int i = 0; i < l->nOrder; i++) {
        if (!EntryWatermark(l, i, &theirs) || !SameIdentity(mine, theirs))
            continue;
        checkFace(&theirs);
        poem->wWmkListPos = (WORD)i;
        memcpy(&poem->WmkInfo, &theirs, sizeof theirs);
        return WMSYNC_TAKEN;
    }
    // Deleted (or renamed): another watermark is never printed in place of
    // it; the choice of the list falls back as for a watermark that is off.
    const WMSYNC result = poem->bWmk ? WMSYNC_GONE : WMSYNC_TAKEN;
    poem->bWmk = 0;
    int c = poem->wWmkListPos < l->nOrder ? poem->wWmkListPos : 0;
    if (EntryWatermark(l, c, &theirs)) {
        checkFace(&theirs);
        memcpy(&poem->WmkInfo, &theirs, sizeof theirs);
    }
    poem->wWmkListPos = (WORD)c;
    return result;
}

BOOL KeepToPrinterWatermarks(OEMDEV *pOem, HANDLE hPrinter, HKEY hUserKey)
{
    if (!pOem || !pOem->bWmk)
        return FALSE;
    WMARKINFO *pub = NULL, *priv = NULL;
    WMORDER *order = NULL;
    int np = hPrinter ? LoadPublicWMarkList(hPrinter, &pub) : 0;
    int nq = hUserKey ? ReadPrivateWMarkList(hUserKey, &priv) : 0;
    // The sheet's bounds (LoadSheetWMarkLists).
    if (np > WMARK_PUBLIC_MAX)
        np = WMARK_PUBLIC_MAX;
    if (nq > WMARK_PRIVATE_MAX)
        nq = WMARK_PRIVATE_MAX;
    HKEY hOrder = NULL;
    if (hUserKey && RegOpenKeyExW(hUserKey, WMORDER_SUBKEY, 0, KEY_READ, &hOrder) != ERROR_SUCCESS)
        hOrder = NULL;
    int no = ReadWMarkOrder(hOrder, np, pub, nq, priv, &order);
    if (hOrder)
        RegCloseKey(hOrder);
    if (no > WMARK_ORDER_MAX)
        no = WMARK_ORDER_MAX;
    BOOL changed = FALSE;
    if (no > 0) {
        const WMARKLISTS lists = {order, no, pub, pub ? np : 0, priv, priv ? nq : 0};
        const BYTE wasOn = pOem->bWmk;
        const WORD wasPos = pOem->wWmkListPos;
        alignas(8) WMARKINFO was;
        memcpy(&was, &pOem->WmkInfo, sizeof was);
        SyncWMarkInfoLists(pOem, &lists, FALSE);
        changed = wasOn != pOem->bWmk || wasPos != pOem->wWmkListPos ||
                  memcmp(&was, &pOem->WmkInfo, sizeof was) != 0;
    }
    for (void *p : {(void *)pub, (void *)priv, (void *)order})
        if (p)
            LocalFree(p);
    return changed;
}
