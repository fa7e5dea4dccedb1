// The settings text document: parse, load, save, serialise, get and put.
#include "pdbase.h"
#include "stores/settingdoc.h"
#include "base/pdfile.h"
#include <stddef.h>
#include <string.h>
#include <new>
#include <string_view>
#include <unordered_map>

namespace {

// ---- the key index of a section ----------------------------------------------
//
// A section searched past kIndexAfter lines gets a map from each key to the
// first key line of that key.  Appending a line adds its key when the key is
// new (an earlier line of the key stays the first); replacing a line moves
// the entry to the new line.  Without memory for the map the section goes
// back to the plain walk, which gives the same lines.

typedef std::basic_string_view<WCHAR> KeyView;

struct KeyHash {
    size_t operator()(KeyView k) const
    {
        size_t h = (size_t)1469598103934665603ULL;
        for (WCHAR c : k) h = (h ^ (size_t)c) * (size_t)1099511628211ULL;
        return h;
    }
};

typedef std::unordered_map<KeyView, SETTINGLINE *, KeyHash> LineIndex;

const DWORD kIndexAfter = 24;

// Characters of the stack buffers that spare most writes an allocation.
const SIZE_T kLocalCch = 256;

LineIndex *IndexOf(const SETTINGSECT *s)
{
    return (LineIndex *)s->pIndex;
}

KeyView KeyOf(const SETTINGLINE *l)
{
    return KeyView(l->pszKey, std::char_traits<WCHAR>::length(l->pszKey));
}

void DropIndex(SETTINGSECT *s)
{
    delete IndexOf(s);
    s->pIndex = nullptr;
}

void BuildIndex(SETTINGSECT *s)
{
    try {
        LineIndex *idx = new LineIndex();
        s->pIndex = idx;
        for (SETTINGLINE *l = s->pFirstLine; l; l = l->pNextLine)
            if (l->nKind == SETTINGLINE_KEY) idx->emplace(KeyOf(l), l);
    } catch (const std::bad_alloc &) {
        DropIndex(s);
    }
}

// A line appended at the end of the section.
void IndexAppended(SETTINGSECT *s, SETTINGLINE *l)
{
    if (!s->pIndex || l->nKind != SETTINGLINE_KEY) return;
    try {
        IndexOf(s)->emplace(KeyOf(l), l);
    } catch (const std::bad_alloc &) {
        DropIndex(s);
    }
}

// The first key line of the key by walking the section.
SETTINGLINE *WalkFor(const SETTINGSECT *s, KeyView k)
{
    for (SETTINGLINE *l = s->pFirstLine; l; l = l->pNextLine)
        if (l->nKind == SETTINGLINE_KEY && KeyOf(l) == k) return l;
    return nullptr;
}

// The entry of the key made right after the lines changed.
void IndexRefresh(SETTINGSECT *s, KeyView k)
{
    LineIndex *idx = IndexOf(s);
    idx->erase(k);
    if (SETTINGLINE *first = WalkFor(s, k)) idx->emplace(KeyOf(first), first);
}

// Line l stands where old stood; old is still allocated.
void IndexReplaced(SETTINGSECT *s, SETTINGLINE *old, SETTINGLINE *l)
{
    LineIndex *idx = IndexOf(s);
    if (!idx) return;
    try {
        if (old->nKind == SETTINGLINE_KEY) {
            auto it = idx->find(KeyOf(old));
            if (it != idx->end() && it->second == old) {
                if (l->nKind == SETTINGLINE_KEY && KeyOf(l) == KeyOf(old)) {
                    idx->erase(it);
                    idx->emplace(KeyOf(l), l);
                    return;
                }
                idx->erase(it);
                if (SETTINGLINE *first = WalkFor(s, KeyOf(old))) idx->emplace(KeyOf(first), first);
            }
        }
        if (l->nKind == SETTINGLINE_KEY) IndexRefresh(s, KeyOf(l));
    } catch (const std::bad_alloc &) {
        DropIndex(s);
    }
}

// ---- the section index of a document ------------------------------------------
//
// The document's block holds, behind the record callers see, a map from each
// section name to the first section of that name, made when a lookup walks
// past kSectIndexAfter sections.  Sections are only ever appended, so the
// first section of a name stays the first: an appended section enters the
// map only when its name is new.  Without memory for the map the lookups go
// back to the plain walk, which finds the same sections.

typedef std::unordered_map<KeyView, SETTINGSECT *, KeyHash> SectIndex;

const DWORD kSectIndexAfter = 8;

struct DocBlock {
    SETTINGDOC doc;       // what callers hold: the block's address
    SectIndex *pSects;    // null until made
    SETTINGSECT *pLast;   // the section the last lookup found: the first of its name
};
static_assert(offsetof(DocBlock, doc) == 0, "the document is the start of its block");

DocBlock *BlockOf(const SETTINGDOC *pDoc)
{
    return (DocBlock *)pDoc;
}

KeyView NameOf(const SETTINGSECT *s)
{
    return KeyView(s->pszName, std::char_traits<WCHAR>::length(s->pszName));
}

void DropSectIndex(DocBlock *d)
{
    delete d->pSects;
    d->pSects = nullptr;
}

void BuildSectIndex(DocBlock *d)
{
    try {
        d->pSects = new SectIndex();
        for (SETTINGSECT *s = d->doc.pFirstSect; s; s = s->pNextSect) d->pSects->emplace(NameOf(s), s);
    } catch (const std::bad_alloc &) {
        DropSectIndex(d);
    }
}

// A section appended at the end of the document.
void SectAppended(DocBlock *d, SETTINGSECT *s)
{
    if (!d->pSects) return;
    try {
        d->pSects->emplace(NameOf(s), s);
    } catch (const std::bad_alloc &) {
        DropSectIndex(d);
    }
}

bool IsBlank(WCHAR c)
{
    return c == ' ' || c == '\t';
}

DWORD WLen(const WCHAR *p)
{
    DWORD n = 0;
    while (p[n]) n++;
    return n;
}

bool WEq(const WCHAR *a, const WCHAR *b)
{
    while (*a && *a == *b) a++, b++;
    return *a == *b;
}

// Trims blanks of [*pBegin, *pEnd).
void Trim(const WCHAR **pBegin, const WCHAR **pEnd)
{
    while (*pBegin < *pEnd && IsBlank(**pBegin)) (*pBegin)++;
    while (*pEnd > *pBegin && IsBlank((*pEnd)[-1])) (*pEnd)--;
}

BOOL Refuse()
{
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

// One block: the node, then the texts of the given lengths, each
// NUL-terminated.
void *AllocNode(size_t cbNode, const DWORD *pcch, int nTexts, WCHAR **ppTexts)
{
    size_t cb = cbNode;
    for (int i = 0; i < nTexts; i++) cb += ((size_t)pcch[i] + 1) * sizeof(WCHAR);
    BYTE *p = (BYTE *)GlobalAlloc(GPTR, cb);
    if (!p) return nullptr;
    WCHAR *w = (WCHAR *)(p + cbNode);
    for (int i = 0; i < nTexts; i++) {
        ppTexts[i] = w;
        w += pcch[i] + 1;
    }
    return p;
}

// A line node from one raw line of cch characters.
SETTINGLINE *BuildLine(const WCHAR *pRaw, DWORD cch)
{
    const WCHAR *b = pRaw, *e = pRaw + cch;
    Trim(&b, &e);
    if (b < e && *b == ';') {
        DWORD len[1] = {cch};
        WCHAR *t[1];
        SETTINGLINE *l = (SETTINGLINE *)AllocNode(sizeof(SETTINGLINE), len, 1, t);
        if (!l) return nullptr;
        memcpy(t[0], pRaw, cch * sizeof(WCHAR));
        l->pszText = t[0];
        l->nKind = SETTINGLINE_COMMENT;
        return l;
    }
    const WCHAR *kb, *ke, *vb = nullptr, *ve = nullptr;
    const WCHAR *eq = nullptr;
    for (DWORD i = 0; i < cch; i++)
        if (pRaw[i] == '=') {
            eq = pRaw + i;
            break;
        }
    if (eq) {
        kb = pRaw, ke = eq;
        Trim(&kb, &ke);
        vb = eq + 1, ve = pRaw + cch;
        Trim(&vb, &ve);
    } else {
        kb = pRaw, ke = pRaw + cch;
    }
    DWORD cchKey = (DWORD)(ke - kb), cchVal = eq ? (DWORD)(ve - vb) : 0;
    if (cchKey > SETTINGDOC_MAX_FIELD) cchKey = SETTINGDOC_MAX_FIELD;
    if (cchVal > SETTINGDOC_MAX_FIELD) cchVal = SETTINGDOC_MAX_FIELD;
    DWORD len[3] = {cch, cchKey, cchVal};
    WCHAR *t[3];
    SETTINGLINE *l = (SETTINGLINE *)AllocNode(sizeof(SETTINGLINE), len, 3, t);
    if (!l) return nullptr;
    memcpy(t[0], pRaw, cch * sizeof(WCHAR));
    memcpy(t[1], kb, cchKey * sizeof(WCHAR));
    if (cchVal) memcpy(t[2], vb, cchVal * sizeof(WCHAR));
    l->pszText = t[0];
    l->pszKey = t[1];
    l->pszValue = t[2];
    l->nKind = cchKey ? SETTINGLINE_KEY : SETTINGLINE_NOKEY;
    return l;
}

SETTINGSECT *AppendSect(SETTINGDOC *pDoc, const WCHAR *pName, DWORD cch)
{
    if (cch > SETTINGDOC_MAX_SECTION) cch = SETTINGDOC_MAX_SECTION;
    WCHAR *t[1];
    SETTINGSECT *s = (SETTINGSECT *)AllocNode(sizeof(SETTINGSECT), &cch, 1, t);
    if (!s) return nullptr;
    memcpy(t[0], pName, cch * sizeof(WCHAR));
    s->pszName = t[0];
    s->pPrevSect = pDoc->pLastSect;
    if (pDoc->pLastSect)
        pDoc->pLastSect->pNextSect = s;
    else
        pDoc->pFirstSect = s;
    pDoc->pLastSect = s;
    SectAppended(BlockOf(pDoc), s);
    return s;
}

void AppendLine(SETTINGSECT *s, SETTINGLINE *l)
{
    l->pPrevLine = s->pLastLine;
    if (s->pLastLine)
        s->pLastLine->pNextLine = l;
    else
        s->pFirstLine = l;
    s->pLastLine = l;
    IndexAppended(s, l);
}

// Parses one line into the document.
BOOL ParseLine(SETTINGDOC *pDoc, SETTINGSECT **ppCur, const WCHAR *p, DWORD cch, DWORD nLineNo)
{
    const WCHAR *b = p, *e = p + cch;
    Trim(&b, &e);
    if (b < e && *b == '[') {
        const WCHAR *close = nullptr;
        for (const WCHAR *q = b + 1; q < e; q++)
            if (*q == ']') {
                close = q;
                break;
            }
        if (close && close > b + 1) {
            SETTINGSECT *s = AppendSect(pDoc, b + 1, (DWORD)(close - b - 1));
            if (!s) return FALSE;
            s->nLineNo = nLineNo;
            *ppCur = s;
            return TRUE;
        }
    }
    if (!*ppCur) {
        *ppCur = AppendSect(pDoc, p, 0);
        if (!*ppCur) return FALSE;
    }
    SETTINGLINE *l = BuildLine(p, cch);
    if (!l) return FALSE;
    l->nLineNo = nLineNo;
    AppendLine(*ppCur, l);
    return TRUE;
}

// Writes (or, with pOut null, counts) the document's text.
DWORD WriteText(const SETTINGDOC *pDoc, WCHAR *pOut)
{
    DWORD n = 0;
    auto put = [&](const WCHAR *s, DWORD cch) {
        if (pOut) memcpy(pOut + n, s, cch * sizeof(WCHAR));
        n += cch;
    };
    static const WCHAR crlf[2] = {'\r', '\n'};
    static const WCHAR open[1] = {'['}, close[1] = {']'};
    DWORD lastKind = SETTINGLINE_NOKEY;
    for (const SETTINGSECT *s = pDoc->pFirstSect; s; s = s->pNextSect) {
        if (s->pszName[0]) {
            put(open, 1);
            put(s->pszName, WLen(s->pszName));
            put(close, 1);
            put(crlf, 2);
        }
        for (const SETTINGLINE *l = s->pFirstLine; l; l = l->pNextLine) {
            put(l->pszText, WLen(l->pszText));
            put(crlf, 2);
            lastKind = l->nKind;
        }
        if (s->pNextSect && lastKind == SETTINGLINE_KEY) {
            put(crlf, 2);
            lastKind = SETTINGLINE_NOKEY;
        }
    }
    return n;
}

} // namespace

SETTINGDOC *CreateSettingDoc(void)
{
    DocBlock *d = (DocBlock *)GlobalAlloc(GPTR, sizeof(DocBlock));
    return d ? &d->doc : nullptr;
}

SETTINGDOC *ParseSettingDoc(const WCHAR *pszText, DWORD cchText)
{
    if (!pszText || !cchText) {
        Refuse();
        return nullptr;
    }
    SETTINGDOC *pDoc = CreateSettingDoc();
    if (!pDoc) return nullptr;
    SETTINGSECT *cur = nullptr;
    DWORD start = 0, lineNo = 1;
    for (DWORD i = 0; i <= cchText; i++) {
        bool end = i == cchText;
        if (!end && !(pszText[i] == '\r' && i + 1 < cchText && pszText[i + 1] == '\n')) continue;
        if (end && start == cchText) break; // text ending with CR LF: no empty line after it
        if (!ParseLine(pDoc, &cur, pszText + start, i - start, lineNo)) {
            DWORD err = GetLastError();
            FreeSettingDoc(pDoc);
            SetLastError(err);
            return nullptr;
        }
        lineNo++;
        if (end) break;
        i++; // past the LF
        start = i + 1;
    }
    return pDoc;
}

BYTE *ReadSettingFileBytes(const WCHAR *pszPath, DWORD cbMax, DWORD *pcb)
{
    if (pcb) *pcb = 0;
    if (!pszPath || !pszPath[0] || !pcb || cbMax > 0x7FFFFFF0u) {
        Refuse();
        return nullptr;
    }
    HANDLE h = CreateFileW(pszPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        DWORD err = GetLastError();
        const DWORD attrs = GetFileAttributesW(pszPath);
        SetLastError(attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY) ? ERROR_DIRECTORY : err);
        return nullptr;
    }
    // A file's size is known before it is read; a pipe's or a device's
    // bytes are counted as they come.
    LARGE_INTEGER size = {};
    const bool disk = GetFileType(h) == FILE_TYPE_DISK;
    if (disk && GetFileSizeEx(h, &size) && (unsigned long long)size.QuadPart > cbMax) {
        CloseHandle(h);
        SetLastError(ERROR_FILE_TOO_LARGE);
        return nullptr;
    }
    DWORD cap = disk ? (DWORD)size.QuadPart + 1 : 65536, got = 0;
    if (cap > cbMax + 1) cap = cbMax + 1;
    BYTE *p = (BYTE *)LocalAlloc(LPTR, (SIZE_T)cap + 1);
    DWORD err = p ? NO_ERROR : ERROR_NOT_ENOUGH_MEMORY;
    while (!err) {
        if (got == cap) {
            // Grown by half again, to one byte past the bound at most: a
            // byte past it is a file too large.
            const DWORD want = cap / 2 < 65536 ? 65536 : cap / 2, room = cbMax + 1 - cap;
            const DWORD more = want > room ? room : want;
            BYTE *q = more ? (BYTE *)LocalReAlloc(p, (SIZE_T)cap + more + 1, LMEM_MOVEABLE | LMEM_ZEROINIT) : nullptr;
            if (!q) {
                err = more ? ERROR_NOT_ENOUGH_MEMORY : ERROR_FILE_TOO_LARGE;
                break;
            }
            p = q;
            cap += more;
        }
        DWORD n = 0;
        if (!ReadFile(h, p + got, cap - got, &n, nullptr)) {
            err = GetLastError();
            break;
        }
        if (!n) break;
        got += n;
        if (got > cbMax) err = ERROR_FILE_TOO_LARGE;
    }
    CloseHandle(h);
    if (err) {
        if (p) LocalFree(p);
        SetLastError(err);
        return nullptr;
    }
    p[got] = 0;
    *pcb = got;
    return p;
}

SETTINGDOC *ParseSettingBytes(const BYTE *p, DWORD cb)
{
    if (!p && cb) {
        Refuse();
        return nullptr;
    }
    DWORD skip = (cb >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) ? 3 : 0;
    if (cb <= skip) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    SETTINGDOC *pDoc = nullptr;
    int cch = MultiByteToWideChar(CP_UTF8, 0, (const char *)p + skip, (int)(cb - skip), nullptr, 0);
    WCHAR *w = cch > 0 ? (WCHAR *)LocalAlloc(LPTR, ((SIZE_T)cch + 1) * sizeof(WCHAR)) : nullptr;
    if (w && MultiByteToWideChar(CP_UTF8, 0, (const char *)p + skip, (int)(cb - skip), w, cch) == cch) {
        DWORD n = 0;
        while (n < (DWORD)cch && w[n]) n++;
        pDoc = ParseSettingDoc(w, n);
    }
    DWORD err = GetLastError();
    if (w) LocalFree(w);
    SetLastError(err);
    return pDoc;
}

SETTINGDOC *LoadSettingDoc(const WCHAR *pszPath)
{
    if (!pszPath || !pszPath[0]) {
        Refuse();
        return nullptr;
    }
    DWORD cb = 0;
    BYTE *p = ReadSettingFileBytes(pszPath, 0x7FFFFFF0u, &cb);
    if (!p) return nullptr;
    SETTINGDOC *pDoc = ParseSettingBytes(p, cb);
    DWORD err = GetLastError();
    LocalFree(p);
    SetLastError(err);
    return pDoc;
}

HGLOBAL SerializeSettingDoc(const SETTINGDOC *pDoc, DWORD *pcb)
{
    if (!pDoc) {
        Refuse();
        return nullptr;
    }
    DWORD cch = WriteText(pDoc, nullptr);
    HGLOBAL h = GlobalAlloc(GPTR, (SIZE_T)cch * sizeof(WCHAR) + sizeof(WCHAR));
    if (!h) return nullptr;
    WriteText(pDoc, (WCHAR *)h);
    if (pcb) *pcb = cch * (DWORD)sizeof(WCHAR);
    return h;
}

BOOL SaveSettingDoc(const SETTINGDOC *pDoc, const WCHAR *pszPath)
{
    if (!pDoc || !pszPath || !pszPath[0]) return Refuse();
    DWORD cb = 0;
    HGLOBAL hText = SerializeSettingDoc(pDoc, &cb);
    if (!hText) return FALSE;
    const WCHAR *w = (const WCHAR *)hText;
    int cch = (int)(cb / sizeof(WCHAR));
    BOOL ok = FALSE;
    char *u = nullptr;
    int cbU = cch ? WideCharToMultiByte(CP_UTF8, 0, w, cch, nullptr, 0, nullptr, nullptr) : 0;
    if (!cch) SetLastError(ERROR_INVALID_PARAMETER); // an empty document is no text to convert
    if (cbU > 0 && (u = (char *)LocalAlloc(LPTR, (SIZE_T)cbU + 3)) != nullptr &&
        WideCharToMultiByte(CP_UTF8, 0, w, cch, u + 3, cbU, nullptr, nullptr) == cbU) {
        u[0] = (char)0xEF, u[1] = (char)0xBB, u[2] = (char)0xBF;
        // Whole in its place, as the person's other files are written (see
        // pdfile.h): the earlier file's mode and links kept, a link followed,
        // a device written into.
        ok = PdWriteWholeFile(pszPath, u, (DWORD)cbU + 3);
    }
    DWORD err = GetLastError();
    if (u) LocalFree(u);
    GlobalFree(hText);
    SetLastError(err);
    return ok;
}

void FreeSettingDoc(SETTINGDOC *pDoc)
{
    if (!pDoc) return;
    for (SETTINGSECT *s = pDoc->pFirstSect; s;) {
        for (SETTINGLINE *l = s->pFirstLine; l;) {
            SETTINGLINE *next = l->pNextLine;
            GlobalFree(l);
            l = next;
        }
        SETTINGSECT *next = s->pNextSect;
        DropIndex(s);
        GlobalFree(s);
        s = next;
    }
    DropSectIndex(BlockOf(pDoc));
    GlobalFree(pDoc);
}

namespace {

SETTINGSECT *LookUpSect(DocBlock *d, const WCHAR *pszSection)
{
    if (!d->pSects) {
        DWORD n = 0;
        SETTINGSECT *s = d->doc.pFirstSect;
        for (; s && n < kSectIndexAfter; s = s->pNextSect, n++)
            if (WEq(s->pszName, pszSection)) return s;
        if (!s) return nullptr;
        // Many sections: the rest is looked up through the document's
        // index, its cache rather than part of what it holds.
        BuildSectIndex(d);
        if (!d->pSects) {
            for (; s; s = s->pNextSect)
                if (WEq(s->pszName, pszSection)) return s;
            return nullptr;
        }
    }
    auto it = d->pSects->find(KeyView(pszSection, WLen(pszSection)));
    return it == d->pSects->end() ? nullptr : it->second;
}

} // namespace

SETTINGSECT *FindSettingSect(const SETTINGDOC *pDoc, const WCHAR *pszSection)
{
    if (!pDoc || !pszSection) return nullptr;
    DocBlock *d = BlockOf(pDoc);
    // Most lookups ask for the section of the one before: a section found
    // stays the first of its name, as sections are only appended.
    if (d->pLast && WEq(d->pLast->pszName, pszSection)) return d->pLast;
    SETTINGSECT *s = LookUpSect(d, pszSection);
    if (s) d->pLast = s;
    return s;
}

SETTINGLINE *FindSettingLine(const SETTINGSECT *pSect, const WCHAR *pszKey)
{
    if (!pSect || !pszKey) return nullptr;
    if (!pSect->pIndex) {
        DWORD n = 0;
        SETTINGLINE *l = pSect->pFirstLine;
        for (; l && n < kIndexAfter; l = l->pNextLine, n++)
            if (l->nKind == SETTINGLINE_KEY && WEq(l->pszKey, pszKey)) return l;
        if (!l) return nullptr;
        // A long section: the rest is looked up through its index.  The
        // index is the document's cache, not part of what it holds.
        BuildIndex(const_cast<SETTINGSECT *>(pSect));
        if (!pSect->pIndex) {
            for (; l; l = l->pNextLine)
                if (l->nKind == SETTINGLINE_KEY && WEq(l->pszKey, pszKey)) return l;
            return nullptr;
        }
    }
    const LineIndex *idx = IndexOf(pSect);
    auto it = idx->find(KeyView(pszKey, WLen(pszKey)));
    return it == idx->end() ? nullptr : it->second;
}

BOOL GetDocValue(const SETTINGDOC *pDoc, const WCHAR *pszSection, const WCHAR *pszKey, const WCHAR *pszDefault,
                 WCHAR *pszOut, DWORD cchOut)
{
    if (!pDoc || !pszSection || !pszKey || !pszOut || !cchOut || !pszSection[0] || !pszKey[0]) return Refuse();
    const SETTINGLINE *l = FindSettingLine(FindSettingSect(pDoc, pszSection), pszKey);
    memset(pszOut, 0, (SIZE_T)cchOut * sizeof(WCHAR));
    const WCHAR *src = (l && l->pszValue[0]) ? l->pszValue : (pszDefault ? pszDefault : WSTR(""));
    DWORD n = WLen(src);
    if (n > cchOut - 1) n = cchOut - 1;
    memcpy(pszOut, src, (SIZE_T)n * sizeof(WCHAR));
    return TRUE;
}

BOOL PutDocValue(SETTINGDOC *pDoc, const WCHAR *pszSection, const WCHAR *pszKey, const WCHAR *pszValue)
{
    if (!pDoc || !pszSection || !pszKey || !pszValue || !pszSection[0] || !pszKey[0] || !pszValue[0])
        return Refuse();
    DWORD cchKey = WLen(pszKey), cchVal = WLen(pszValue);
    // Most lines fit the stack buffer.
    WCHAR local[kLocalCch];
    const SIZE_T cchText = (SIZE_T)cchKey + cchVal + 2;
    WCHAR *text = cchText <= kLocalCch ? local : (WCHAR *)LocalAlloc(LPTR, cchText * sizeof(WCHAR));
    if (!text) return FALSE;
    memcpy(text, pszKey, cchKey * sizeof(WCHAR));
    text[cchKey] = '=';
    memcpy(text + cchKey + 1, pszValue, cchVal * sizeof(WCHAR));
    SETTINGLINE *l = BuildLine(text, cchKey + 1 + cchVal);
    DWORD err = GetLastError();
    if (text != local) LocalFree(text);
    if (!l) {
        SetLastError(err);
        return FALSE;
    }
    SETTINGSECT *s = FindSettingSect(pDoc, pszSection);
    if (!s && !(s = AppendSect(pDoc, pszSection, WLen(pszSection)))) {
        err = GetLastError();
        GlobalFree(l);
        SetLastError(err);
        return FALSE;
    }
    SETTINGLINE *old = FindSettingLine(s, pszKey);
    if (!old) {
        AppendLine(s, l);
        return TRUE;
    }
    l->pPrevLine = old->pPrevLine;
    l->pNextLine = old->pNextLine;
    if (old->pPrevLine) old->pPrevLine->pNextLine = l;
    else s->pFirstLine = l;
    if (old->pNextLine) old->pNextLine->pPrevLine = l;
    else s->pLastLine = l;
    IndexReplaced(s, old, l);
    GlobalFree(old);
    return TRUE;
}

BOOL PutDocString(SETTINGDOC *pDoc, const WCHAR *pszSection, const WCHAR *pszKey, const WCHAR *pszText)
{
    if (!pszText) return Refuse();
    DWORD cch = WLen(pszText);
    WCHAR local[kLocalCch];
    const SIZE_T cchV = (SIZE_T)cch * 2 + 3;
    WCHAR *v = cchV <= kLocalCch ? local : (WCHAR *)LocalAlloc(LPTR, cchV * sizeof(WCHAR));
    if (!v) return FALSE;
    DWORD n = 0;
    v[n++] = '"';
    for (DWORD i = 0; i < cch; i++) {
        WCHAR c = pszText[i];
        switch (c) {
        case '\n': v[n++] = '\\', v[n++] = 'n'; break;
        case '\r': v[n++] = '\\', v[n++] = 'r'; break;
        case '"': v[n++] = '\\', v[n++] = '"'; break;
        case '\'': v[n++] = '\\', v[n++] = '\''; break;
        case '\\': v[n++] = '\\', v[n++] = '\\'; break;
        default: v[n++] = c;
        }
    }
    v[n++] = '"';
    v[n] = 0;
    BOOL ok = PutDocValue(pDoc, pszSection, pszKey, v);
    DWORD err = GetLastError();
    if (v != local) LocalFree(v);
    SetLastError(err);
    return ok;
}

BOOL PutDocStringA(SETTINGDOC *pDoc, const WCHAR *pszSection, const WCHAR *pszKey, const CHAR *pszText)
{
    if (!pszText) return Refuse();
    int cch = MultiByteToWideChar(CP_ACP, 0, pszText, -1, nullptr, 0);
    if (cch <= 0) return FALSE;
    WCHAR local[kLocalCch];
    WCHAR *w = (SIZE_T)cch <= kLocalCch ? local : (WCHAR *)LocalAlloc(LPTR, (SIZE_T)cch * sizeof(WCHAR));
    if (!w) return FALSE;
    BOOL ok = MultiByteToWideChar(CP_ACP, 0, pszText, -1, w, cch) == cch &&
              PutDocString(pDoc, pszSection, pszKey, w);
    DWORD err = GetLastError();
    if (w != local) LocalFree(w);
    SetLastError(err);
    return ok;
}

BOOL GetDocString(const SETTINGDOC *pDoc, const WCHAR *pszSection, const WCHAR *pszKey, WCHAR *pszOut, DWORD cchOut)
{
    if (!pszOut || !cchOut) return Refuse();
    // The value as GetDocValue gives it through a buffer of
    // SETTINGDOC_STRING_CCH characters.
    if (!pDoc || !pszSection || !pszKey || !pszSection[0] || !pszKey[0]) return Refuse();
    const SETTINGLINE *l = FindSettingLine(FindSettingSect(pDoc, pszSection), pszKey);
    const WCHAR *raw = l ? l->pszValue : WSTR("");
    DWORD n = WLen(raw);
    if (n > SETTINGDOC_STRING_CCH - 1) n = SETTINGDOC_STRING_CCH - 1;
    if (!n) return TRUE;
    const WCHAR *b = raw, *e = raw + n;
    if (*b == '"') {
        b++;
        if (n >= 2 && e[-1] == '"') e--;
    }
    memset(pszOut, 0, (SIZE_T)cchOut * sizeof(WCHAR));
    DWORD o = 0;
    for (const WCHAR *p = b; p < e && o < cchOut - 1; p++) {
        WCHAR c = *p;
        if (c == '\\') {
            if (p + 1 >= e) break;
            WCHAR d = *++p;
            switch (d) {
            case '"': case '\'': case '\\': c = d; break;
            case 'n': c = '\n'; break;
            case 'r': c = '\r'; break;
            default: continue;
            }
        }
        pszOut[o++] = c;
    }
    pszOut[cchOut - 1] = 0;
    return TRUE;
}

BOOL GetDocStringA(const SETTINGDOC *pDoc, const WCHAR *pszSection, const WCHAR *pszKey, CHAR *pszOut, DWORD cbOut)
{
    if (!pszOut || !cbOut) return Refuse();
    // GetDocString fills the whole buffer or leaves it: only the first
    // character needs to be empty.
    WCHAR w[SETTINGDOC_STRING_CCH];
    w[0] = 0;
    if (!GetDocString(pDoc, pszSection, pszKey, w, SETTINGDOC_STRING_CCH)) return FALSE;
    return WideCharToMultiByte(CP_ACP, 0, w, -1, pszOut, (int)cbOut, nullptr, nullptr) > 0;
}

BOOL PutDocInt(SETTINGDOC *pDoc, const WCHAR *pszSection, const WCHAR *pszKey, LONG nValue)
{
    WCHAR buf[16];
    DWORD n = 0;
    unsigned long long u = nValue < 0 ? (unsigned long long)(-(long long)nValue) : (unsigned long long)nValue;
    WCHAR digits[12];
    int d = 0;
    do {
        digits[d++] = (WCHAR)('0' + u % 10);
        u /= 10;
    } while (u);
    if (nValue < 0) buf[n++] = '-';
    while (d) buf[n++] = digits[--d];
    buf[n] = 0;
    return PutDocValue(pDoc, pszSection, pszKey, buf);
}

BOOL GetDocInt(const SETTINGDOC *pDoc, const WCHAR *pszSection, const WCHAR *pszKey, LONG *pnValue)
{
    if (!pnValue) return Refuse();
    WCHAR raw[SETTINGDOC_INT_CCH];
    if (!GetDocValue(pDoc, pszSection, pszKey, WSTR("0"), raw, SETTINGDOC_INT_CCH)) return FALSE;
    const WCHAR *p = raw;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) p++;
    bool neg = false;
    if (*p == '+' || *p == '-') neg = *p++ == '-';
    long long v = 0;
    for (; *p >= '0' && *p <= '9'; p++) {
        v = v * 10 + (*p - '0');
        if (v > 0x80000000LL) v = 0x80000000LL; // saturate: the range check sees it
    }
    if (neg) v = -v;
    if (v > 0x7FFFFFFFLL) v = 0x7FFFFFFFLL;
    *pnValue = (LONG)v;
    return TRUE;
}
