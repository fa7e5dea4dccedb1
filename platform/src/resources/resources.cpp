// Resources of a module, read from its compiled resource image.
//
// The image is a run of records, each DWORD-aligned: DataSize, HeaderSize,
// TYPE and NAME (0xFFFF followed by a 16-bit id, or a zero-terminated UTF-16
// string), padding to a DWORD, DataVersion, MemoryFlags, LanguageId,
// Version, Characteristics, then DataSize bytes of data.  The first record of
// the file is an empty one (type 0).
#include "resimage.h"
#include "../kernel32/kinternal.h"
#include "../kernel32/module.h"

#include <algorithm>
#include <string.h>

using namespace pdk;

namespace {

// Copies through memcpy, so p need not be aligned.
DWORD Rd32(const BYTE *p)
{
    DWORD v;
    memcpy(&v, p, 4);
    return v;
}

WORD Rd16(const BYTE *p)
{
    WORD v;
    memcpy(&v, p, 2);
    return v;
}

// Reads a TYPE or NAME field at p (within end); returns the bytes it takes.
size_t ReadId(const BYTE *p, const BYTE *end, ResId &id)
{
    // A return of 0 means the field is cut short, and ParseResImage treats that as a malformed
    // record. An id takes 4 bytes; the string AB takes 6, its terminator included.
    if (end - p < 2)
        return 0;
    if (Rd16(p) == 0xFFFF) {
        if (end - p < 4)
            return 0;
        id.isId = true;
        id.id = Rd16(p + 2);
        return 4;
    }
    id.isId = false;
    id.name.clear();
    const BYTE *q = p;
    while (end - q >= 2) {
        WORD c = Rd16(q);
        q += 2;
        if (!c)
            return (size_t)(q - p);
        // Names are folded to upper case here and in ArgId, so look-ups ignore case although
        // SameId and CompareId compare exactly.
        id.name += (char16_t)UpperW(c);
    }
    return 0;
}

// A resource name or type argument: MAKEINTRESOURCE id, "#123" or a string.
ResId ArgId(LPCWSTR s)
{
    ResId id;
    if (IS_INTRESOURCE(s)) {
        id.isId = true;
        id.id = (WORD)(ULONG_PTR)s;
        return id;
    }
    // Digits are read up to the first other character, so "#12x" means id 12, the same entry as
    // MAKEINTRESOURCE(12).
    if (s[0] == u'#') {
        id.isId = true;
        unsigned v = 0;
        for (const WCHAR *p = s + 1; *p >= '0' && *p <= '9'; ++p)
            v = v * 10 + (unsigned)(*p - '0');
        id.id = (WORD)v;
        return id;
    }
    id.isId = false;
    id.name = UpperStr(WStr(s));
    return id;
}

// Must agree with CompareId: true exactly when that gives 0. Find searches with one and checks
// what it found with the other.
bool SameId(const ResId &a, const ResId &b)
{
    return a.isId == b.isId && (a.isId ? a.id == b.id : a.name == b.name);
}

// An order of ids: numbers before names.
int CompareId(const ResId &a, const ResId &b)
{
    if (a.isId != b.isId)
        return a.isId ? -1 : 1;
    if (a.isId)
        return a.id < b.id ? -1 : a.id > b.id ? 1 : 0;
    return a.name.compare(b.name);
}

// The module's entries by type, then name, then place in the image.
const std::vector<uint32_t> &IndexOf(ResImage &r)
{
    const std::vector<ResEntry> &entries = EntriesOf(r);
    // ParseResImage and SetResImage both clear byId, so a size that differs from the entries marks
    // an index still to be built. The index holds positions, not pointers.
    if (r.byId.size() != entries.size()) {
        r.byId.resize(entries.size());
        for (uint32_t i = 0; i < (uint32_t)entries.size(); ++i)
            r.byId[i] = i;
        std::sort(r.byId.begin(), r.byId.end(), [&](uint32_t a, uint32_t b) {
            int t = CompareId(entries[a].type, entries[b].type);
            if (t)
                return t < 0;
            int n = CompareId(entries[a].name, entries[b].name);
            // Equal type and name fall back to the place in the image. std::sort does not keep the
            // order of equal elements by itself, and Find relies on that order to take the first
            // match.
            return n ? n < 0 : a < b;
        });
    }
    return r.byId;
}

// Exact language, then the neutral form of its primary language, then the
// neutral language, then any; among entries of one kind the first in the
// image.
const ResEntry *Find(Module *m, const ResId &type, const ResId &name, WORD lang, DWORD *err)
{
    // The result points into this vector, so it holds only until the entries are cleared or read
    // again.
    const std::vector<ResEntry> &entries = EntriesOf(m->res);
    const std::vector<uint32_t> &index = IndexOf(m->res);
    auto typeFirst = std::lower_bound(index.begin(), index.end(), type, [&](uint32_t i, const ResId &t) {
        return CompareId(entries[i].type, t) < 0;
    });
    bool typeSeen = typeFirst != index.end() && SameId(entries[*typeFirst].type, type);
    // Starts at the type's first entry. The type test makes the predicate false for everything
    // after that type's group, so the rest of the index stays properly divided for the binary
    // search. When the type is absent, first equals typeFirst and the loop below does not run.
    auto first = std::lower_bound(typeFirst, index.end(), name, [&](uint32_t i, const ResId &n) {
        return SameId(entries[i].type, type) && CompareId(entries[i].name, n) < 0;
    });
    const ResEntry *exact = nullptr, *primary = nullptr, *neutral = nullptr, *any = nullptr;
    for (auto it = first; it != index.end() && SameId(entries[*it].type, type) && SameId(entries[*it].name, name);
         ++it) {
        const ResEntry &e = entries[*it];
        // For lang 0x0409 the choices are 0x0409, then 0x0009, then 0, then whichever other
        // language comes first. A repeated language may fall through to a later slot, which does
        // no harm because the better slot is already filled.
        if (e.language == lang && !exact)
            exact = &e;
        else if (e.language == MAKELANGID(PRIMARYLANGID(lang), SUBLANG_NEUTRAL) && !primary)
            primary = &e;
        else if (e.language == 0 && !neutral)
            neutral = &e;
        else if (!any)
            any = &e;
    }
    const ResEntry *r = exact ? exact : primary ? primary : neutral ? neutral : any;
    // err is written only on failure; typeSeen tells a missing name from a missing type.
    if (!r)
        *err = !m->res.present ? ERROR_RESOURCE_DATA_NOT_FOUND
               : typeSeen      ? ERROR_RESOURCE_NAME_NOT_FOUND
                               : ERROR_RESOURCE_TYPE_NOT_FOUND;
    return r;
}

// The module that holds a resource entry; caller holds the loader lock.
Module *OwnerOf(HMODULE h, HRSRC r)
{
    // An HRSRC is the address of a ResEntry, so ownership is a range test on the module's entries
    // and r is never dereferenced. Entries not yet read cannot have given out a handle, so nothing
    // is parsed here.
    auto owns = [r](Module *m) {
        const ResEntry *e = (const ResEntry *)r;
        return !m->res.entries.empty() && e >= m->res.entries.data() &&
               e < m->res.entries.data() + m->res.entries.size();
    };
    // With a module given, an entry of another module is refused; a null handle accepts an entry
    // of any module.
    if (h) {
        Module *m = ModuleOf(h);
        return m && owns(m) ? m : nullptr;
    }
    for (Module *m : AllModules())
        if (owns(m))
            return m;
    return nullptr;
}

// The string of a string table, as a pointer into the resource and its length.
bool FindString(HINSTANCE h, UINT id, const WCHAR **str, int *len)
{
    std::lock_guard<std::recursive_mutex> lock(LoaderLock());
    Module *m = ModuleOf(h);
    if (!m)
        return false;
    ResId type, name;
    type.id = 6;  // RT_STRING
    // Strings are stored in blocks of 16, numbered from 1. String 100 is in block (100 >> 4) + 1 =
    // 7, at slot 100 & 15 = 4.
    name.id = (WORD)((id >> 4) + 1);
    DWORD err = 0;
    const ResEntry *e = Find(m, type, name, GetUserDefaultUILanguage(), &err);
    if (!e) {
        SetLastError(err);
        return false;
    }
    const BYTE *p = e->data, *end = e->data + e->size;
    for (UINT i = 0; i < 16; ++i) {
        if (end - p < 2)
            break;
        // Each slot is a length in characters followed by that many characters, without a
        // terminator, so the slots before the wanted one must be walked. An empty slot counts as
        // found, with length 0.
        WORD n = Rd16(p);
        p += 2;
        if ((size_t)(end - p) < (size_t)n * 2)
            break;
        if (i == (id & 15)) {
            *str = (const WCHAR *)p;
            *len = n;
            return true;
        }
        p += (size_t)n * 2;
    }
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return false;
}

}  // namespace

namespace pdk {

bool ParseResImage(const void *image, size_t cb, ResImage &out)
{
    out.entries.clear();
    out.byId.clear();
    const BYTE *p = (const BYTE *)image, *end = p + cb;
    if (!image)
        return cb == 0;
    while (end - p >= 8) {
        DWORD dataSize = Rd32(p);
        DWORD headerSize = Rd32(p + 4);
        // The sizes are compared with the bytes left instead of being added to p, so huge values
        // cannot wrap round. headerSize is checked first, which keeps the subtraction for dataSize
        // from going below zero.
        if (headerSize < 16 || headerSize > (size_t)(end - p) || dataSize > (size_t)(end - p) - headerSize)
            return false;
        const BYTE *hdrEnd = p + headerSize;
        const BYTE *q = p + 8;
        ResEntry e;
        size_t n = ReadId(q, hdrEnd, e.type);
        if (!n)
            return false;
        q += n;
        n = ReadId(q, hdrEnd, e.name);
        if (!n)
            return false;
        q += n;
        // Rounds up the offset from the start of the image, not the address. With a record at 32,
        // an id type and the name AB, q is at 32 + 8 + 4 + 6 = 50 and moves to 52. It may pass
        // hdrEnd; the signed difference below catches that.
        q = (const BYTE *)(((uintptr_t)(q - (const BYTE *)image) + 3) / 4 * 4 + (uintptr_t)image);
        if (hdrEnd - q < 16)
            return false;
        // DataVersion (4), MemoryFlags (2), LanguageId (2), Version, Characteristics.
        e.language = Rd16(q + 6);
        // The data is not copied, so the image must outlive the entries.
        e.data = hdrEnd;
        e.size = dataSize;
        if (!(e.type.isId && e.type.id == 0))
            out.entries.push_back(e);
        size_t next = (size_t)(hdrEnd - (const BYTE *)image) + dataSize;
        next = (next + 3) / 4 * 4;
        // Tested as an offset before a pointer is made: the last record may lack its padding,
        // which puts next beyond cb.
        if (next >= cb)
            break;
        p = (const BYTE *)image + next;
    }
    return true;
}

// Only records where the image is; EntriesOf does the parsing. Clearing the entries ends the
// validity of every HRSRC given out from them.
void SetResImage(const void *image, size_t cb, ResImage &out)
{
    out.entries.clear();
    out.byId.clear();
    out.image = image;
    out.cb = cb;
    out.present = cb != 0;
    out.parsed = false;
}

const std::vector<ResEntry> &EntriesOf(ResImage &r)
{
    if (!r.parsed) {
        // Set whatever the parse returns: a malformed image keeps the records read before the
        // fault and is not parsed again at each look-up.
        r.parsed = true;
        ParseResImage(r.image, r.cb, r);
    }
    return r.entries;
}

}  // namespace pdk

PDAPI HRSRC WINAPI FindResourceExW(HMODULE h, LPCWSTR type, LPCWSTR name, WORD lang)
{
    if (!type || !name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return NULL;
    }
    // Held over the whole look-up, since the first one also fills the entries and the index.
    std::lock_guard<std::recursive_mutex> lock(LoaderLock());
    Module *m = ModuleOf(h);
    if (!m)
        return NULL;
    DWORD err = 0;
    const ResEntry *e = Find(m, ArgId(type), ArgId(name), lang, &err);
    if (!e) {
        SetLastError(err);
        return NULL;
    }
    return (HRSRC)e;
}

PDAPI HRSRC WINAPI FindResourceW(HMODULE h, LPCWSTR name, LPCWSTR type)
{
    // Type and name change places between the two functions.
    return FindResourceExW(h, type, name, GetUserDefaultUILanguage());
}

PDAPI HGLOBAL WINAPI LoadResource(HMODULE h, HRSRC r)
{
    std::lock_guard<std::recursive_mutex> lock(LoaderLock());
    if (!r || !OwnerOf(h, r)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return NULL;
    }
    // The handle is the data's own address in the image. Nothing is allocated, so LockResource
    // returns it unchanged and FreeResource has nothing to release.
    return (HGLOBAL)((const ResEntry *)r)->data;
}

PDAPI LPVOID WINAPI LockResource(HGLOBAL res) { return res; }

PDAPI DWORD WINAPI SizeofResource(HMODULE h, HRSRC r)
{
    std::lock_guard<std::recursive_mutex> lock(LoaderLock());
    if (!r || !OwnerOf(h, r)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return ((const ResEntry *)r)->size;
}

PDAPI BOOL WINAPI FreeResource(HGLOBAL) { return FALSE; }

PDAPI int WINAPI LoadStringW(HINSTANCE h, UINT id, LPWSTR buf, int cch)
{
    if (!buf) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const WCHAR *s = nullptr;
    int len = 0;
    bool found = FindString(h, id, &s, &len);
    if (cch < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (cch == 0) {
        // The caller gets a read-only pointer into the resource (the string
        // is not terminated there) and its length.
        *(const WCHAR **)buf = found ? s : nullptr;
        return found ? len : 0;
    }
    if (!found) {
        buf[0] = 0;
        return 0;
    }
    // cch counts the terminator: with cch 5, a string of 10 characters gives 4 and a zero.
    int n = len < cch - 1 ? len : cch - 1;
    memcpy(buf, s, (size_t)n * sizeof(WCHAR));
    buf[n] = 0;
    return n;
}

PDAPI int WINAPI LoadStringA(HINSTANCE h, UINT id, LPSTR buf, int cch)
{
    if (!buf || cch <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const WCHAR *s = nullptr;
    int len = 0;
    if (!FindString(h, id, &s, &len)) {
        buf[0] = 0;
        return 0;
    }
    std::string a = len ? WideToMb(CP_ACP, s, len) : std::string();
    size_t n = a.size() < (size_t)cch - 1 ? a.size() : (size_t)cch - 1;
    // Never cut a double-byte character in half.
    if (n < a.size()) {
        // Walks from the start because a trail byte cannot be told from a single byte on its own.
        // For a single byte and then a pair, with cch 3, n starts at 2; the pair would end at 3,
        // so n becomes 1.
        size_t i = 0;
        while (i < n) {
            size_t step = (IsDBCSLeadByte((BYTE)a[i]) && i + 1 < a.size()) ? 2 : 1;
            if (i + step > n)
                break;
            i += step;
        }
        n = i;
    }
    memcpy(buf, a.data(), n);
    buf[n] = 0;
    return (int)n;
}

PDAPI BOOL WINAPI EnumResourceNamesW(HMODULE h, LPCWSTR type, ENUMRESNAMEPROCW fn, LONG_PTR param)
{
    if (!type || !fn) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The names are copied under the lock and the callback runs after its release, so it does not
    // hold up other threads' look-ups or depend on the entries staying put.
    std::vector<ResId> names;
    {
        std::lock_guard<std::recursive_mutex> lock(LoaderLock());
        Module *m = ModuleOf(h);
        if (!m)
            return FALSE;
        if (!m->res.present) {
            SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
            return FALSE;
        }
        ResId t = ArgId(type);
        for (const ResEntry &e : EntriesOf(m->res)) {
            if (!SameId(e.type, t))
                continue;
            bool dup = false;
            // A name present in several languages is reported once, at its first place in the
            // image.
            for (auto &n : names)
                dup = dup || SameId(n, e.name);
            if (!dup)
                names.push_back(e.name);
        }
        if (names.empty()) {
            SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
            return FALSE;
        }
    }
    for (auto &n : names) {
        std::u16string s = n.name;
        LPWSTR arg = n.isId ? MAKEINTRESOURCEW(n.id) : (LPWSTR)s.c_str();
        if (!fn(h, type, arg, param))
            break;
    }
    return TRUE;
}
