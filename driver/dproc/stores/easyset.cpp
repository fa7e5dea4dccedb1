/* EasySet preset records, the preset list and their chunked stores. */
#include "stores/easyset.h"
#include "pdtext.h"
#include "pdmodule.h"
#include "model/helpers.h"
#include "model/uimodel.h"
#include "system/prnquery.h"

#include <winspool.h>

#include <string.h>
#include <vector>

namespace {

// Each count is a DWORD value beside its numbered values. The personal presets and the order share
// one registry key, so the two sets of names must stay distinct.
const WCHAR kDataCnt[] = WSTR("EasySetDataCnt");
const WCHAR kOrderCnt[] = WSTR("EasySetOrderCnt");

/* "EasySetData0001" and "EasySetOrder01": the prefix, then the number with
 * at least nDigits digits. */
void NumberedName(const char *pszPrefix, DWORD nNumber, int nDigits, WCHAR szOut[32])
{
    DWORD n = 0;
    szOut[0] = 0;
    PdAppendText(szOut, 32, &n, pszPrefix);
    char digits[12];
    int k = 0;
    // Digits are collected backwards and written out reversed: 7 with four digits is gathered as
    // 7, 0, 0, 0 and comes out as "0007". The do loop lets 0 give a digit too, and a number longer
    // than nDigits is not cut.
    do {
        digits[k++] = (char)('0' + nNumber % 10);
        nNumber /= 10;
    } while (nNumber);
    while (k < nDigits)
        digits[k++] = '0';
    // Stops at 31 characters so that the terminator fits in szOut.
    while (k > 0 && n < 31)
        szOut[n++] = (WCHAR)digits[--k];
    szOut[n] = 0;
}

// NewEasySetPreset, AppendEasySet and ParseEasySetStream all ask this, so a header of another
// format version gets into no list.
BOOL IsPresetHeader(const EASYSETHEADER *pHeader)
{
    return memcmp(pHeader->byMagic, EASYSET_MAGIC, 4) == 0 && pHeader->dwVersion == EASYSET_FORMAT;
}

// Exact, case-sensitive comparison over at most 32 characters; two names that fill all 32 without
// a terminator still compare as equal.
BOOL SameName(const WCHAR *a, const WCHAR *b)
{
    for (int i = 0; i < 32; i++) {
        if (a[i] != b[i])
            return FALSE;
        if (!a[i])
            return TRUE;
    }
    return TRUE;
}

// Cuts to cchOut - 1 characters and always terminates, so cchOut must be at least 1. NULL gives an
// empty text. What lies behind the terminator is left as it was; CopyText clears it.
void CopyName(WCHAR *pszOut, DWORD cchOut, const WCHAR *pszIn)
{
    DWORD i = 0;
    for (; pszIn && pszIn[i] && i + 1 < cchOut; i++)
        pszOut[i] = pszIn[i];
    pszOut[i] = 0;
}

/* The stream of the presets the filter takes, header and text each: the
 * list's in its order, then the held ones as they were read. */
std::vector<BYTE> BuildStream(const EASYSETLIST *pList, BOOL bPersonal)
{
    std::vector<BYTE> out;
    for (const EASYSETPRESET *first : {pList ? pList->pFirst : NULL, pList ? pList->pHeld : NULL}) {
        for (const EASYSETPRESET *p = first; p; p = p->pNext) {
            // The default preset never enters a stored stream. The stored flag is brought to TRUE
            // or FALSE before the comparison, so bPersonal must be exactly one of these.
            if (p->bDefault || (p->bPersonal ? TRUE : FALSE) != bPersonal)
                continue;
            // The header goes out as its plain memory layout, which ParseEasySetStream copies
            // straight back. Its cbText must match the text behind it, since only that tells the
            // reader where the next preset starts.
            const BYTE *h = (const BYTE *)&p->Header;
            out.insert(out.end(), h, h + sizeof(EASYSETHEADER));
            const BYTE *t = (const BYTE *)p->pText;
            out.insert(out.end(), t, t + p->Header.cbText);
        }
    }
    return out;
}

/* Where the chunks go: the printer's data or an opened registry key. */
struct ChunkStore {
    // When set, it decides that all calls go to the printer and hKey is ignored. The store owns
    // neither handle; whoever opened it closes it.
    HANDLE hPrinter;
    HKEY hKey;

    DWORD Get(const WCHAR *pszName, DWORD *pType, BYTE *pb, DWORD cb, DWORD *pcbNeeded) const
    {
        if (hPrinter)
            return GetPrinterDataW(hPrinter, const_cast<LPWSTR>(pszName), pType, pb, cb, pcbNeeded);
        *pcbNeeded = cb;
        // The registry call uses the size both ways, buffer size in and stored size out, which is
        // why it is set to cb first. The printer call takes the two separately.
        DWORD r = RegQueryValueExW(hKey, pszName, NULL, pType, pb, pcbNeeded);
        return r;
    }
    DWORD Set(const WCHAR *pszName, DWORD dwType, const BYTE *pb, DWORD cb) const
    {
        if (hPrinter)
            return SetPrinterDataW(hPrinter, const_cast<LPWSTR>(pszName), dwType, const_cast<LPBYTE>(pb), cb);
        return RegSetValueExW(hKey, pszName, 0, dwType, pb, cb);
    }
    // The error for a value that does not exist is how WriteChunks learns that it has removed the
    // last old chunk.
    DWORD Delete(const WCHAR *pszName) const
    {
        if (hPrinter)
            return DeletePrinterDataW(hPrinter, const_cast<LPWSTR>(pszName));
        return RegDeleteValueW(hKey, pszName);
    }
};

// Writes the chunks, then their count, then removes leftovers. With chunks of 16,384 bytes, 40,000
// bytes become three values of 16,384, 16,384 and 7,232 bytes. If a write fails, the error code is
// left in the last error and the stored count is not touched.
BOOL WriteChunks(const ChunkStore &store, const BYTE *pb, DWORD cb)
{
    // No bytes at all is valid: the count becomes 0 and the old chunks are deleted, which is how
    // an emptied list is saved.
    if (!pb && cb)
        return FALSE;
    DWORD nChunks = 0;
    WCHAR name[32];
    for (DWORD off = 0; off < cb; off += EASYSET_CHUNK) {
        DWORD n = cb - off < EASYSET_CHUNK ? cb - off : EASYSET_CHUNK;
        NumberedName("EasySetData", ++nChunks, 4, name);
        DWORD r = store.Set(name, REG_BINARY, pb + off, n);
        if (r != ERROR_SUCCESS) {
            SetLastError(r);
            return FALSE;
        }
    }
    DWORD r = store.Set(kDataCnt, REG_DWORD, (const BYTE *)&nChunks, sizeof(nChunks));
    if (r != ERROR_SUCCESS) {
        SetLastError(r);
        return FALSE;
    }
    // A shorter stream leaves chunks of the longer one behind. Going from five chunks to three
    // deletes 0004 and 0005 and stops when 0006 is not found.
    for (DWORD i = nChunks + 1; i <= 9999; i++) {
        NumberedName("EasySetData", i, 4, name);
        if (store.Delete(name) != ERROR_SUCCESS)
            break;
    }
    // The failed delete that ends the loop is expected, so success is reported with a last error
    // of 0.
    SetLastError(0);
    return TRUE;
}

/* Reads the chunks named by the count into one stream; the first chunk that
 * cannot be read ends it.  The count is outside input: no buffer is sized
 * from it, each chunk is read at its own stored size, at most 16,384 bytes. */
std::vector<BYTE> ReadChunks(const ChunkStore &store)
{
    std::vector<BYTE> out;
    DWORD nCount = 0, dwType = 0, cbNeeded = 0;
    // A missing count, or one of another type, means an empty store and not a failure.
    if (store.Get(kDataCnt, &dwType, (BYTE *)&nCount, sizeof(nCount), &cbNeeded) != ERROR_SUCCESS ||
        dwType != REG_DWORD)
        return out;
    if (nCount > EASYSET_MAX_CHUNKS)
        nCount = EASYSET_MAX_CHUNKS;
    WCHAR name[32];
    std::vector<BYTE> chunk(EASYSET_CHUNK);
    for (DWORD i = 1; i <= nCount; i++) {
        NumberedName("EasySetData", i, 4, name);
        cbNeeded = 0;
        if (store.Get(name, &dwType, chunk.data(), EASYSET_CHUNK, &cbNeeded) != ERROR_SUCCESS)
            break;
        // Checked before the size is used to step through the buffer, which holds only
        // EASYSET_CHUNK bytes.
        if (cbNeeded > EASYSET_CHUNK)
            break;
        // Only the stored size is taken, as the last chunk is usually shorter. If a chunk is
        // missing the stream ends in the middle of a preset, and ParseEasySetStream then keeps the
        // complete ones before it.
        out.insert(out.end(), chunk.begin(), chunk.begin() + cbNeeded);
    }
    return out;
}

// Creates the key when it is not there, for loading as well as saving, so a first load finds an
// empty key and succeeds. The caller closes the key.
HKEY CreateUserKey(LPCWSTR pszVendor, LPCWSTR pszPrinter, LPCWSTR pszDriver)
{
    WCHAR path[520];
    if (!BuildEasySetUserPath(pszVendor, pszPrinter, pszDriver, path, 520))
        return NULL;
    HKEY hKey = NULL;
    if (RegCreateKeyW(HKEY_CURRENT_USER, path, &hKey) != ERROR_SUCCESS)
        return NULL;
    return hKey;
}

// Clears the whole field first, so nothing left over from an earlier, longer text is written out
// with the header.
void CopyText(WCHAR *pszOut, DWORD cchOut, const WCHAR *pszIn)
{
    memset(pszOut, 0, cchOut * sizeof(WCHAR));
    CopyName(pszOut, cchOut, pszIn);
}

/* The header fields read from [DriverInfo] and [EasySetName], with the
 * restore flags, built-in and icon at their defaults. */
BOOL ReadDocHeader(SETTINGDOC *pDoc, EASYSETHEADER *pHeader)
{
    memset(pHeader, 0, sizeof(*pHeader));
    memcpy(pHeader->byMagic, EASYSET_MAGIC, 4);
    if (!ExchangeDriverInfoSection(SETTING_DIR_READ, pDoc, pHeader))
        return FALSE;
    // Whatever the exchange left in these fields is overwritten, so the document cannot set them.
    // dwVersion stays as read; callers that need a usable preset compare it with EASYSET_FORMAT.
    memcpy(pHeader->byMagic, EASYSET_MAGIC, 4);
    memset(pHeader->byRestore, 0, sizeof(pHeader->byRestore));
    pHeader->wBuiltIn = pHeader->wIconShown = pHeader->wIconIndex = pHeader->wReserved = 0;
    // Ends both texts even if the document filled the fields completely.
    pHeader->szName[31] = pHeader->szComment[255] = 0;
    return TRUE;
}

EASYSETPRESET *PresetFromDoc(const EASYSETHEADER *pHeader, const SETTINGDOC *pDoc)
{
    DWORD cb = 0;
    HGLOBAL h = SerializeSettingDoc(pDoc, &cb);
    if (!h)
        return NULL;
    // The handle itself is passed as the text's address, which needs a fixed memory block. The
    // preset takes its own copy, so the block is freed whether or not that worked.
    EASYSETPRESET *p = NewEasySetPreset(pHeader, h, cb);
    GlobalFree(h);
    return p;
}

} // namespace

EASYSETPRESET *NewEasySetPreset(const EASYSETHEADER *pHeader, const void *pText, DWORD cbText)
{
    // The upper limit keeps the size sum below from wrapping round to a small allocation that the
    // copy would overrun.
    if (!pHeader || !IsPresetHeader(pHeader) || (cbText && !pText) || cbText > 0x7FFFFFF0u - sizeof(EASYSETPRESET))
        return NULL;
    // One block holds the record, its text and a closing WCHAR. LPTR clears it, so the text is
    // terminated and the flags and links start as zero.
    EASYSETPRESET *p = (EASYSETPRESET *)LocalAlloc(LPTR, sizeof(EASYSETPRESET) + cbText + sizeof(WCHAR));
    if (!p)
        return NULL;
    p->Header = *pHeader;
    // The length given here replaces the one in the header, so the two cannot disagree.
    p->Header.cbText = cbText;
    // Points into the same block: pText is never freed by itself, and a preset copied by
    // assignment needs it set anew.
    p->pText = (WCHAR *)(p + 1);
    if (cbText)
        memcpy(p->pText, pText, cbText);
    return p;
}

// Does not touch the neighbours, so a preset in a list goes through UnlinkEasySet first.
void FreeEasySetPreset(EASYSETPRESET *pPreset)
{
    if (pPreset)
        LocalFree(pPreset);
}

namespace {

// Frees the presets chained from p by their pNext.
void FreeEasySetChain(EASYSETPRESET *p)
{
    while (p) {
        // Read before the free, since the link lies in the block being released.
        EASYSETPRESET *next = p->pNext;
        FreeEasySetPreset(p);
        p = next;
    }
}

} // namespace

// On TRUE the list owns the preset; on FALSE it still belongs to the caller. Both links are
// overwritten, so the preset must not be in another chain at the time.
BOOL AppendEasySet(EASYSETLIST *pList, EASYSETPRESET *pPreset, BOOL bPersonal)
{
    if (!pList || !pPreset || !IsPresetHeader(&pPreset->Header))
        return FALSE;
    pPreset->bPersonal = bPersonal ? TRUE : FALSE;
    pPreset->pNext = NULL;
    pPreset->pPrev = pList->pLast;
    if (pList->pLast)
        pList->pLast->pNext = pPreset;
    else
        pList->pFirst = pPreset;
    pList->pLast = pPreset;
    return TRUE;
}

// Looks only at the list, not at the held presets, and returns the first match. Shared and
// personal presets may bear the same name, so the kind is part of the key.
EASYSETPRESET *FindEasySet(const EASYSETLIST *pList, LPCWSTR pszName, BOOL bPersonal)
{
    if (!pList || !pszName)
        return NULL;
    WCHAR name[32];
    // The wanted name is cut the way stored names are, so a name of 40 characters finds the preset
    // stored under its first 31.
    CopyName(name, 32, pszName);
    for (EASYSETPRESET *p = pList->pFirst; p; p = p->pNext) {
        if ((p->bPersonal ? TRUE : FALSE) == (bPersonal ? TRUE : FALSE) && SameName(p->Header.szName, name))
            return p;
    }
    return NULL;
}

EASYSETPRESET *DuplicateEasySet(const EASYSETPRESET *pPreset)
{
    if (!pPreset)
        return NULL;
    DWORD cb = sizeof(EASYSETPRESET) + pPreset->Header.cbText + sizeof(WCHAR);
    EASYSETPRESET *p = (EASYSETPRESET *)LocalAlloc(LPTR, cb);
    if (!p)
        return NULL;
    *p = *pPreset;
    // Without this the copy would point at the source's text and be left dangling once the source
    // is freed. The copied links still name the source's neighbours until AppendEasySet resets
    // them.
    p->pText = (WCHAR *)(p + 1);
    if (pPreset->Header.cbText)
        memcpy(p->pText, pPreset->pText, pPreset->Header.cbText);
    return p;
}

// Takes the preset out without freeing it, so the caller owns it afterwards. The ends are moved
// only when they really point to this preset, which leaves the list unharmed by one that has no
// links and is not in it.
void UnlinkEasySet(EASYSETLIST *pList, EASYSETPRESET *pPreset)
{
    if (!pList || !pPreset)
        return;
    if (pPreset->pPrev)
        pPreset->pPrev->pNext = pPreset->pNext;
    else if (pList->pFirst == pPreset)
        pList->pFirst = pPreset->pNext;
    if (pPreset->pNext)
        pPreset->pNext->pPrev = pPreset->pPrev;
    else if (pList->pLast == pPreset)
        pList->pLast = pPreset->pPrev;
    // Keeps pCurrent from pointing to a preset the list no longer holds.
    if (pList->pCurrent == pPreset)
        pList->pCurrent = NULL;
    pPreset->pPrev = pPreset->pNext = NULL;
}

// Moves a preset from the list to the end of the held chain, keeping the order of arrival.
// Unlinking comes first because it also clears pNext, which then ends the chain. Held presets are
// still saved and counted, but FindEasySet no longer sees them.
void HoldEasySet(EASYSETLIST *pList, EASYSETPRESET *pPreset)
{
    if (!pList || !pPreset)
        return;
    UnlinkEasySet(pList, pPreset);
    EASYSETPRESET **tail = &pList->pHeld;
    while (*tail)
        tail = &(*tail)->pNext;
    *tail = pPreset;
}

void ClearHeldEasySets(EASYSETLIST *pList)
{
    if (!pList)
        return;
    FreeEasySetChain(pList->pHeld);
    pList->pHeld = NULL;
}

// Cuts the name as FindEasySet does and needs the same kind, so a shared "Draft" does not clash
// with a personal one.
BOOL IsEasySetNameClash(const EASYSETPRESET *pOther, LPCWSTR pszName, BOOL bPersonal)
{
    if (!pOther || !pszName)
        return FALSE;
    WCHAR name[32];
    CopyName(name, 32, pszName);
    return (pOther->bPersonal ? TRUE : FALSE) == (bPersonal ? TRUE : FALSE) && SameName(pOther->Header.szName, name);
}

BOOL IsEasySetNameTaken(const EASYSETLIST *pList, LPCWSTR pszName, BOOL bPersonal)
{
    if (!pList || !pszName)
        return FALSE;
    // Held presets count as well, because BuildStream writes them into the same store as the
    // listed ones.
    for (const EASYSETPRESET *first : {pList->pFirst, pList->pHeld})
        for (const EASYSETPRESET *p = first; p; p = p->pNext)
            if (IsEasySetNameClash(p, pszName, bPersonal))
                return TRUE;
    return FALSE;
}

// Held presets survive this; ClearHeldEasySets frees those.
void ClearEasySetList(EASYSETLIST *pList)
{
    if (!pList)
        return;
    FreeEasySetChain(pList->pFirst);
    pList->pFirst = pList->pLast = pList->pCurrent = NULL;
}

// Appends to the list and returns how many presets it took. The first bad or incomplete one ends
// the reading, as nothing after it can be located, but those already taken stay.
DWORD ParseEasySetStream(const BYTE *pb, DWORD cb, BOOL bPersonal, EASYSETLIST *pList)
{
    DWORD nTaken = 0;
    DWORD off = 0;
    // off < cb is tested first, so the subtraction cannot wrap below zero.
    while (pb && off < cb && cb - off >= sizeof(EASYSETHEADER)) {
        EASYSETHEADER header;
        memcpy(&header, pb + off, sizeof(header));
        DWORD cbLeft = cb - off - (DWORD)sizeof(EASYSETHEADER);
        /* The length is checked against the bytes read before it sizes
         * anything; a text of odd length is not UTF-16. */
        if (!IsPresetHeader(&header) || header.cbText > cbLeft || (header.cbText & 1))
            break;
        EASYSETPRESET *p = NewEasySetPreset(&header, pb + off + sizeof(EASYSETHEADER), header.cbText);
        if (!p)
            break;
        if (!AppendEasySet(pList, p, bPersonal)) {
            // The list refused the preset, so it is still owned here.
            FreeEasySetPreset(p);
            break;
        }
        nTaken++;
        // The text was checked against cbLeft, so off lands at most on cb.
        off += (DWORD)sizeof(EASYSETHEADER) + header.cbText;
    }
    return nTaken;
}

// Builds Software, vendor, driver, printer in that order, although the printer comes before the
// driver in the arguments.
BOOL BuildEasySetUserPath(LPCWSTR pszVendor, LPCWSTR pszPrinter, LPCWSTR pszDriver, LPWSTR pszOut, DWORD cchOut)
{
    if (!pszOut || !cchOut || !pszVendor || !pszPrinter || !pszDriver)
        return FALSE;
    // Leading backslashes would make empty key names, so "\\server\laser" is used as
    // "server\laser"; the backslash inside stays and adds one more key level.
    while (*pszPrinter == '\\')
        pszPrinter++;
    DWORD n = 0;
    pszOut[0] = 0;
    BOOL ok = PdAppendText(pszOut, cchOut, &n, "Software\\") && PdAppendText(pszOut, cchOut, &n, pszVendor) &&
              PdAppendText(pszOut, cchOut, &n, "\\") && PdAppendText(pszOut, cchOut, &n, pszDriver) &&
              PdAppendText(pszOut, cchOut, &n, "\\") && PdAppendText(pszOut, cchOut, &n, pszPrinter);
    // A path that did not fit is emptied, so no caller can open a key by half a name.
    if (!ok)
        pszOut[0] = 0;
    return ok;
}

// Adds to what the list already holds. TRUE means only that the arguments were usable: a printer
// without stored presets gives TRUE and adds nothing.
BOOL LoadSharedEasySets(HANDLE hPrinter, EASYSETLIST *pList)
{
    if (!hPrinter || !pList)
        return FALSE;
    ChunkStore store = {hPrinter, NULL};
    std::vector<BYTE> stream = ReadChunks(store);
    ParseEasySetStream(stream.data(), (DWORD)stream.size(), FALSE, pList);
    return TRUE;
}

BOOL LoadPersonalEasySets(LPCWSTR pszVendor, LPCWSTR pszPrinter, LPCWSTR pszDriver, EASYSETLIST *pList)
{
    if (!pList)
        return FALSE;
    HKEY hKey = CreateUserKey(pszVendor, pszPrinter, pszDriver);
    if (!hKey)
        return FALSE;
    ChunkStore store = {NULL, hKey};
    std::vector<BYTE> stream = ReadChunks(store);
    // The stream holds its own copy of the bytes, so the key can be closed before parsing.
    RegCloseKey(hKey);
    ParseEasySetStream(stream.data(), (DWORD)stream.size(), TRUE, pList);
    return TRUE;
}

BOOL WriteEasySetPrinterData(HANDLE hPrinter, const BYTE *pb, DWORD cb)
{
    if (!hPrinter)
        return FALSE;
    ChunkStore store = {hPrinter, NULL};
    return WriteChunks(store, pb, cb);
}

BOOL WriteEasySetRegistry(LPCWSTR pszVendor, LPCWSTR pszPrinter, LPCWSTR pszDriver, const BYTE *pb, DWORD cb)
{
    HKEY hKey = CreateUserKey(pszVendor, pszPrinter, pszDriver);
    if (!hKey)
        return FALSE;
    ChunkStore store = {NULL, hKey};
    BOOL ok = WriteChunks(store, pb, cb);
    // Kept across RegCloseKey so that the caller sees the outcome of the write and not of the
    // clean-up.
    DWORD err = GetLastError();
    RegCloseKey(hKey);
    SetLastError(err);
    return ok;
}

BOOL SaveSharedEasySets(const EASYSETLIST *pList, HANDLE hPrinter)
{
    if (!pList)
        return FALSE;
    std::vector<BYTE> stream = BuildStream(pList, FALSE);
    return WriteEasySetPrinterData(hPrinter, stream.data(), (DWORD)stream.size());
}

BOOL SaveSharedEasySetsByName(const EASYSETLIST *pList, LPCWSTR pszPrinter)
{
    // Writing printer data needs administer access; the default access of an opened printer is not
    // enough.
    PRINTER_DEFAULTSW pd = {NULL, NULL, PRINTER_ACCESS_ADMINISTER};
    HANDLE hPrinter = NULL;
    if (!pList || !pszPrinter || !OpenPrinterW(const_cast<LPWSTR>(pszPrinter), &hPrinter, &pd))
        return FALSE;
    BOOL ok = SaveSharedEasySets(pList, hPrinter);
    DWORD err = GetLastError();
    ClosePrinter(hPrinter);
    SetLastError(err);
    return ok;
}

BOOL SavePersonalEasySets(const EASYSETLIST *pList, LPCWSTR pszVendor, LPCWSTR pszPrinter, LPCWSTR pszDriver)
{
    if (!pList)
        return FALSE;
    std::vector<BYTE> stream = BuildStream(pList, TRUE);
    return WriteEasySetRegistry(pszVendor, pszPrinter, pszDriver, stream.data(), (DWORD)stream.size());
}

// Entries that are missing, of another type, too long or without a comma are skipped and leave no
// gap. FALSE comes only without a key or without pOrder; a key with no stored order gives TRUE and
// an empty one.
BOOL LoadEasySetOrder(LPCWSTR pszVendor, LPCWSTR pszPrinter, LPCWSTR pszDriver, EASYSETORDER *pOrder)
{
    if (!pOrder)
        return FALSE;
    // Cleared before anything can fail, so the caller gets an empty order even on FALSE.
    memset(pOrder, 0, sizeof(*pOrder));
    HKEY hKey = CreateUserKey(pszVendor, pszPrinter, pszDriver);
    if (!hKey)
        return FALSE;
    DWORD nCount = 0, dwType = 0, cb = sizeof(nCount);
    if (RegQueryValueExW(hKey, kOrderCnt, NULL, &dwType, (BYTE *)&nCount, &cb) != ERROR_SUCCESS ||
        dwType != REG_DWORD)
        nCount = 0;
    WCHAR name[32];
    for (DWORD i = 1; i <= nCount && pOrder->nCount < EASYSET_MAX_ALL; i++) {
        NumberedName("EasySetOrder", i, 2, name);
        WCHAR text[96 + 1] = {0};
        cb = 96 * sizeof(WCHAR);
        if (RegQueryValueExW(hKey, name, NULL, &dwType, (BYTE *)text, &cb) != ERROR_SUCCESS || dwType != REG_SZ)
            continue;
        // Registry text need not be stored with a terminator, so one is set at the stored length:
        // 10 bytes put it at index 5. The buffer's 97th place takes it when the text fills all 96.
        text[cb / sizeof(WCHAR) < 96 ? cb / sizeof(WCHAR) : 96] = 0;
        const WCHAR *comma = text;
        while (*comma && *comma != ',')
            comma++;
        if (!*comma)
            continue;
        LONG value = 0;
        // Reads the number before the comma, after spaces, tabs and one sign: "1,Draft" is a
        // personal preset and "0,Draft" a shared one.
        const WCHAR *d = text;
        while (d < comma && (*d == ' ' || *d == '\t'))
            d++;
        if (d < comma && (*d == '-' || *d == '+'))
            d++;
        // Only zero or not zero matters, so the value stops growing once it reaches 100,000 and
        // cannot overflow.
        for (; d < comma && *d >= '0' && *d <= '9'; d++)
            value = value < 100000 ? value * 10 + (*d - '0') : value;
        EASYSETORDERENTRY *e = &pOrder->Entry[pOrder->nCount++];
        e->bPersonal = value != 0;
        // Only the first comma separates, so "1,A,B" keeps the name "A,B".
        CopyName(e->szName, 32, comma + 1);
    }
    RegCloseKey(hKey);
    return TRUE;
}

void SortEasySetList(const EASYSETORDER *pOrder, EASYSETLIST *pList)
{
    if (!pOrder || !pList)
        return;
    // Presets are moved, not copied, into a temporary list, and only its two ends are handed back.
    // The held chain is not touched.
    EASYSETLIST sorted = {};
    DWORD nCount = pOrder->nCount < EASYSET_MAX_ALL ? pOrder->nCount : EASYSET_MAX_ALL;
    for (DWORD i = 0; i < nCount; i++) {
        const EASYSETORDERENTRY *e = &pOrder->Entry[i];
        // An entry whose preset no longer exists is passed over. A preset already moved is no
        // longer in pList, so a repeated entry cannot place it twice.
        EASYSETPRESET *p = FindEasySet(pList, e->szName, e->bPersonal);
        if (!p)
            continue;
        UnlinkEasySet(pList, p);
        BOOL bPersonal = p->bPersonal;
        AppendEasySet(&sorted, p, bPersonal);
    }
    // Presets the order does not name follow behind the named ones in their old sequence.
    while (EASYSETPRESET *p = pList->pFirst) {
        UnlinkEasySet(pList, p);
        BOOL bPersonal = p->bPersonal;
        AppendEasySet(&sorted, p, bPersonal);
    }
    EASYSETPRESET *pCurrent = pList->pCurrent;
    pList->pFirst = sorted.pFirst;
    pList->pLast = sorted.pLast;
    pList->pCurrent = pCurrent;
}

BOOL SaveEasySetOrder(const EASYSETLIST *pList, LPCWSTR pszVendor, LPCWSTR pszPrinter, LPCWSTR pszDriver)
{
    if (!pList)
        return FALSE;
    HKEY hKey = CreateUserKey(pszVendor, pszPrinter, pszDriver);
    if (!hKey)
        return FALSE;
    DWORD nCount = 0;
    WCHAR name[32];
    BOOL ok = TRUE;
    for (const EASYSETPRESET *p = pList->pFirst; p && nCount < EASYSET_MAX_ALL; p = p->pNext) {
        // Flag, comma, a name of at most 31 characters and the terminator need 34 places, so
        // nothing is cut here.
        WCHAR text[96];
        DWORD n = 0;
        text[0] = 0;
        PdAppendText(text, 96, &n, p->bPersonal ? "1," : "0,");
        WCHAR presetName[32];
        CopyName(presetName, 32, p->Header.szName);
        PdAppendText(text, 96, &n, presetName);
        NumberedName("EasySetOrder", ++nCount, 2, name);
        // The size is in bytes and includes the terminator: "1,Draft" has 7 characters and is
        // stored as 16 bytes.
        if (RegSetValueExW(hKey, name, 0, REG_SZ, (const BYTE *)text, (n + 1) * sizeof(WCHAR)) != ERROR_SUCCESS) {
            ok = FALSE;
            break;
        }
    }
    if (ok) {
        // Removes the entries of a longer earlier order, up to the first number that is missing.
        for (DWORD i = nCount + 1; i <= 99; i++) {
            NumberedName("EasySetOrder", i, 2, name);
            if (RegDeleteValueW(hKey, name) != ERROR_SUCCESS)
                break;
        }
        // The count comes last, so after a failed entry the old count stays.
        ok = RegSetValueExW(hKey, kOrderCnt, 0, REG_DWORD, (const BYTE *)&nCount, sizeof(nCount)) == ERROR_SUCCESS;
    }
    RegCloseKey(hKey);
    return ok;
}

namespace {

// Takes over the document and frees it whether or not the header could be read. pHeader is filled
// only on success and may be NULL for a mere test. The format version is not checked here, so a
// header of another version is still returned.
BOOL DocHeader(SETTINGDOC *doc, EASYSETHEADER *pHeader)
{
    if (!doc)
        return FALSE;
    EASYSETHEADER h;
    BOOL ok = ReadDocHeader(doc, &h);
    FreeSettingDoc(doc);
    if (ok && pHeader)
        *pHeader = h;
    return ok;
}

// Frees the document like DocHeader, but refuses any version other than EASYSET_FORMAT. A NULL
// name or comment keeps the one in the document.
EASYSETPRESET *DocPreset(SETTINGDOC *doc, LPCWSTR pszName, LPCWSTR pszComment)
{
    if (!doc)
        return NULL;
    EASYSETHEADER h;
    EASYSETPRESET *p = NULL;
    if (ReadDocHeader(doc, &h) && h.dwVersion == EASYSET_FORMAT) {
        if (pszName)
            CopyText(h.szName, 32, pszName);
        if (pszComment)
            CopyText(h.szComment, 256, pszComment);
        // The changed name and comment are written back before the text is made, so the preset's
        // text and its header say the same.
        if (ExchangeDriverInfoSection(SETTING_DIR_WRITE, doc, &h))
            p = PresetFromDoc(&h, doc);
    }
    FreeSettingDoc(doc);
    return p;
}

} // namespace

BOOL ReadEasySetFileHeader(LPCWSTR pszPath, EASYSETHEADER *pHeader)
{
    return DocHeader(pszPath ? LoadSettingDoc(pszPath) : NULL, pHeader);
}

BOOL ReadEasySetBytesHeader(const BYTE *pBytes, DWORD cbBytes, EASYSETHEADER *pHeader)
{
    return DocHeader(ParseSettingBytes(pBytes, cbBytes), pHeader);
}

// Unlike the import functions, this leaves the document with the caller, who still has to free it.
EASYSETPRESET *BuildEasySetFromDoc(SETTINGDOC *pDoc)
{
    EASYSETHEADER h;
    if (!pDoc || !ReadDocHeader(pDoc, &h) || h.dwVersion != EASYSET_FORMAT)
        return NULL;
    return PresetFromDoc(&h, pDoc);
}

EASYSETPRESET *ImportEasySetFile(LPCWSTR pszPath, LPCWSTR pszName, LPCWSTR pszComment)
{
    return DocPreset(pszPath ? LoadSettingDoc(pszPath) : NULL, pszName, pszComment);
}

EASYSETPRESET *ImportEasySetBytes(const BYTE *pBytes, DWORD cbBytes, LPCWSTR pszName, LPCWSTR pszComment)
{
    return DocPreset(ParseSettingBytes(pBytes, cbBytes), pszName, pszComment);
}

EASYSETPRESET *LoadDefaultEasySet(HANDLE hPrinter)
{
    if (!hPrinter)
        return NULL;
    DWORD type = 0, cb = 0;
    // Asked without a buffer only to learn the size; ERROR_MORE_DATA is the expected answer, and
    // any other result means there is no usable value.
    if (GetPrinterDataW(hPrinter, const_cast<LPWSTR>(WSTR("DefaultEasySet")), &type, NULL, 0, &cb) !=
            ERROR_MORE_DATA ||
        cb < sizeof(WCHAR))
        return NULL;
    std::vector<BYTE> text(cb);
    // The value may have changed since its size was asked, so the result and the size are checked
    // again.
    if (GetPrinterDataW(hPrinter, const_cast<LPWSTR>(WSTR("DefaultEasySet")), &type, text.data(), cb, &cb) !=
            ERROR_SUCCESS ||
        cb > text.size())
        return NULL;
    // The parser takes a count of characters, hence the division of the byte size.
    SETTINGDOC *doc = ParseSettingDoc((const WCHAR *)text.data(), cb / sizeof(WCHAR));
    if (!doc)
        return NULL;
    EASYSETHEADER h;
    // The header is made here instead of being read from the text, then written into the document
    // so that both match.
    memset(&h, 0, sizeof(h));
    memcpy(h.byMagic, EASYSET_MAGIC, 4);
    h.dwVersion = EASYSET_FORMAT;
    const PDUIMODEL *ui = PdModule()->pUi;
    CopyText(h.szName, 32, ui && ui->szEasySetDefault[0] ? ui->szEasySetDefault : WSTR("Default"));
    CopyText(h.szModel, 32, GetPrnDriverName(hPrinter));
    CopyText(h.szVersion, 16, ui ? ui->szDriverVersion : WSTR("1.2.6"));
    CopyText(h.szSystem, 32, WSTR("Windows NT x64"));
    CopyText(h.szLanguage, 8, GetUILangTag());
    h.wBuiltIn = 1;
    EASYSETPRESET *p = NULL;
    if (ExchangeDriverInfoSection(SETTING_DIR_WRITE, doc, &h))
        p = PresetFromDoc(&h, doc);
    FreeSettingDoc(doc);
    // The mark makes BuildStream leave this preset out, so saving the shared presets never stores
    // it among them.
    if (p)
        p->bDefault = TRUE;
    return p;
}

// The result is a part of the registry path, so loading and saving must use the same vendor name
// to reach the same presets.
LPCWSTR GetEasySetVendor(void)
{
    const WCHAR *v = PdModule()->Model.szMakerName;
    if (v[0])
        return v;
    // The built-in name, made once however many threads ask.
    static const struct BuiltIn {
        WCHAR s[PDMODEL_MAKER_CCH] = {};
        BuiltIn()
        {
            // The cast through BYTE keeps a character above 127 from becoming a negative number
            // and so a wrong WCHAR. The array starts as zeros, which terminates the name.
            for (size_t i = 0; i + 1 < PDMODEL_MAKER_CCH && PDMODEL_MAKER_NAME[i]; i++)
                s[i] = (WCHAR)(BYTE)PDMODEL_MAKER_NAME[i];
        }
    } maker;
    return maker.s;
}

void CountEasySets(const EASYSETLIST *pList, DWORD *pnShared, DWORD *pnPersonal)
{
    DWORD s = 0, p = 0;
    // Held presets are counted as well as listed ones, and a default preset counts by its
    // bPersonal flag like any other.
    for (const EASYSETPRESET *first : {pList ? pList->pFirst : NULL, pList ? pList->pHeld : NULL})
        for (const EASYSETPRESET *e = first; e; e = e->pNext)
            (e->bPersonal ? p : s)++;
    if (pnShared)
        *pnShared = s;
    if (pnPersonal)
        *pnPersonal = p;
}

void InitEasySetHeader(EASYSETHEADER *pHeader, LPCWSTR pszName, LPCWSTR pszComment, const BYTE *pbyRestore,
                       WORD wBuiltIn, WORD wIconShown, WORD wIconIndex, HANDLE hPrinter)
{
    memset(pHeader, 0, sizeof(*pHeader));
    EASYSETHEADER &h = *pHeader;
    memcpy(h.byMagic, EASYSET_MAGIC, 4);
    h.dwVersion = EASYSET_FORMAT;
    CopyText(h.szName, 32, pszName);
    CopyText(h.szComment, 256, pszComment ? pszComment : WSTR(""));
    const PDUIMODEL *ui = PdModule()->pUi;
    // Both NULL and INVALID_HANDLE_VALUE stand for no printer and leave the model empty.
    CopyText(h.szModel, 32, hPrinter && hPrinter != INVALID_HANDLE_VALUE ? GetPrnDriverName(hPrinter) : WSTR(""));
    CopyText(h.szVersion, 16, ui && ui->szDriverVersion[0] ? ui->szDriverVersion : WSTR("1.2.6"));
    CopyText(h.szSystem, 32, WSTR("Windows NT x64"));
    CopyText(h.szLanguage, 8, GetUILangTag());
    // The caller's array must hold RESTORE_FLAGS bytes; without one every flag stays 0.
    if (pbyRestore)
        memcpy(h.byRestore, pbyRestore, RESTORE_FLAGS);
    h.wBuiltIn = wBuiltIn;
    h.wIconShown = wIconShown;
    h.wIconIndex = wIconIndex;
}

// Returns a preset in no list, owned by the caller. The bundle's header is copied, and the text
// length is set only in that copy.
EASYSETPRESET *WriteEasySetPreset(SETTINGBUNDLE *pBundle)
{
    SETTINGDOC *doc = CreateSettingDoc();
    if (!doc)
        return NULL;
    EASYSETPRESET *p = NULL;
    if (ExchangePresetSections(SETTING_DIR_WRITE, doc, pBundle))
        p = PresetFromDoc(&pBundle->Header, doc);
    FreeSettingDoc(doc);
    return p;
}

// Brings the header part of the text into line with a header that was changed in memory. The
// source stays as it is, and the result is a separate preset that the caller puts in its place.
EASYSETPRESET *RewriteEasySetHeader(const EASYSETPRESET *pPreset)
{
    if (!pPreset || !pPreset->pText)
        return NULL;
    SETTINGDOC *doc = ParseSettingDoc(pPreset->pText, pPreset->Header.cbText / sizeof(WCHAR));
    if (!doc)
        return NULL;
    EASYSETHEADER h = pPreset->Header;
    EASYSETPRESET *p = NULL;
    if (ExchangeDriverInfoSection(SETTING_DIR_WRITE, doc, &h))
        p = PresetFromDoc(&h, doc);
    FreeSettingDoc(doc);
    if (p) {
        // A new preset starts with both flags clear, so they are carried over by hand.
        p->bDefault = pPreset->bDefault;
        p->bPersonal = pPreset->bPersonal;
    }
    return p;
}

// The result tells only whether the watermark position was reset; a corrected form position is not
// reported.
BOOL ClampOEMDevListSelections(LONG nForms, LONG nPublic, LONG nPrivate, OEMDEV *pOem)
{
    if (!pOem)
        return FALSE;
    if (nForms > 0) {
        if (pOem->nFormListPos < 0 || pOem->nFormListPos >= nForms)
            pOem->nFormListPos = 0;
    } else {
        // Without forms nothing can be selected, so the overlay is switched off together with the
        // position.
        pOem->nFormListPos = -1;
        pOem->bOverlay = 0;
    }
    // The watermark list is public and private entries together, and a negative count is taken as
    // none. With 3 and 2 the valid positions are 0 to 4, so 5 becomes 0 and gives TRUE. With no
    // entries even 0 gives TRUE.
    LONG all = (nPublic > 0 ? nPublic : 0) + (nPrivate > 0 ? nPrivate : 0);
    if ((LONG)pOem->wWmkListPos < all)
        return FALSE;
    pOem->wWmkListPos = 0;
    return TRUE;
}

void MarkEasySetSelection(OEMDEV *pOem, const EASYSETPRESET *pPreset)
{
    if (!pOem || !pPreset)
        return;
    // Clearing first removes the rest of a longer old name and supplies the terminator for the
    // copy below.
    memset(pOem->szEasySetName, 0, sizeof(pOem->szEasySetName));
    if (pPreset->bDefault) {
        // Kind 0 is the default preset and leaves the name empty; 1 is a shared preset and 2 a
        // personal one.
        pOem->nEasySetKind = 0;
        return;
    }
    pOem->nEasySetKind = pPreset->bPersonal ? 2 : 1;
    for (int i = 0; i < 31 && pPreset->Header.szName[i]; i++)
        pOem->szEasySetName[i] = pPreset->Header.szName[i];
}
