// The resident font module's four exports: the family list built from the
// module's own resources, filtered by "XLUserDeviceFont" of PDDEVDEP.ZPD.
#include "xlfont.h"
#include "pdmodule.h"
#include "zpd/zpdfile.h"

#include <string.h>

namespace {

// The state from InitXLFontData to TermXLFontData, one for each thread:
// callers on several threads at once (a print job's settings module
// building its defaults, a font dialog) each read and free their own list.
thread_local XLUSERFONTENTRY *s_pFilter;     // null: no section, every family accepted
thread_local DWORD s_cFilter;
thread_local XLFONTREC *s_pFonts;
thread_local WORD s_cFonts;

const char kZpdName[] = "PDDEVDEP.ZPD";
const char kSection[] = "XLUserDeviceFont";

// Reads the filter list from the description beside the module. FALSE when
// the file cannot be opened or the list cannot be allocated.
BOOL ReadFilter(void)
{
    char path[MAX_PATH + 1];
    DWORD n = GetModuleFileNameA(PdModuleHandle(), path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return FALSE;
    path[n] = 0;
    char *cut = strrchr(path, '\\');
    char *slash = strrchr(path, '/');
    if (slash && (!cut || slash > cut))
        cut = slash;
    size_t dir = cut ? (size_t)(cut - path) + 1 : 0;
    if (dir + sizeof kZpdName > sizeof path)
        return FALSE;
    memcpy(path + dir, kZpdName, sizeof kZpdName);
    ZPDFILE *f = OpenZpdFileA(path);
    if (!f)
        return FALSE;
    ZPDSECT sect;
    BOOL ok = TRUE;
    // An absent section (or one whose header cannot be read) is no filter.
    if (OpenZpdSection(f, kSection, &sect)) {
        // Entries that cannot be read are left out; a count beyond what a
        // description can hold is not believed.
        DWORD count = sect.idx.dwCount < 0x10000 ? sect.idx.dwCount : 0x10000;
        XLUSERFONTENTRY *list =
            (XLUSERFONTENTRY *)GlobalAlloc(GPTR, (SIZE_T)(count ? count : 1) * sizeof(XLUSERFONTENTRY));
        if (!list) {
            ok = FALSE;
        } else {
            DWORD got = 0;
            for (DWORD i = 0; i < count; ++i) {
                DWORD at;
                if (!ReadZpdRecordOffset(f, &sect.idx, i, &at) ||
                    !ReadZpdBlock(f, at, sizeof(XLUSERFONTENTRY), &list[got]))
                    continue;
                list[got].szFontName[sizeof list[got].szFontName - 1] = 0;
                ++got;
            }
            s_pFilter = list;
            s_cFilter = got;
        }
    }
    CloseZpdFile(f);
    return ok;
}

// A resource of the module, locked; null when missing.
const BYTE *Resource(int id, int type, DWORD *pcb)
{
    HMODULE h = PdModuleHandle();
    HRSRC r = FindResourceW(h, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(type));
    if (!r)
        return NULL;
    *pcb = SizeofResource(h, r);
    HGLOBAL g = LoadResource(h, r);
    return g ? (const BYTE *)LockResource(g) : NULL;
}

bool HasResource(int id, int type)
{
    return FindResourceW(PdModuleHandle(), MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(type)) != NULL;
}

DWORD ReadDword(const BYTE *pb)
{
    DWORD v;
    memcpy(&v, pb, 4);
    return v;
}

void FreeList(void)
{
    if (s_pFonts)
        GlobalFree(s_pFonts);
    s_pFonts = NULL;
    s_cFonts = 0;
}

// Name, charset and length of the name of one family's first style, or
// FALSE when the resource cannot be used. The name is copied into name[64].
enum Read { kReadOk, kReadMissing, kReadFailed, kReadSkip };

Read ReadFamily(int id, BOOL bAnsi, BYTE (&name)[64], WORD *pCharSet, char (&ansi)[33])
{
    DWORD cb = 0;
    int type = bAnsi ? XLFONT_RT_PFM : XLFONT_RT_IFI;
    if (!HasResource(id, type))
        return kReadMissing;
    const BYTE *pb = Resource(id, type, &cb);
    if (!pb)
        return kReadFailed;
    memset(name, 0, sizeof name);
    memset(ansi, 0, sizeof ansi);
    if (bAnsi) {
        // The face name at the offset stored at byte 39; the charset at 19.
        if (cb < 52)
            return kReadSkip;
        DWORD at = ReadDword(pb + XLPFM_FACE_AT);
        if (at >= cb)
            return kReadSkip;
        size_t len = 0;
        while (at + len < cb && pb[at + len] && len < 32)
            ++len;
        memcpy(name, pb + at, len);
        memcpy(ansi, pb + at, len < 31 ? len : 31);
        *pCharSet = pb[XLPFM_CHARSET_AT];
        return kReadOk;
    }
    // The IFIMETRICS at the offset stored at byte 8, copied with its strings.
    if (cb < 12)
        return kReadSkip;
    DWORD at = ReadDword(pb + XLIFI_IFI_AT);
    if (at >= cb || cb - at < offsetof(IFIMETRICS, Align))
        return kReadSkip;
    DWORD cjThis = ReadDword(pb + at);
    if (cjThis < offsetof(IFIMETRICS, Align) || cjThis > cb - at)
        return kReadSkip;
    BYTE *copy = (BYTE *)GlobalAlloc(GPTR, cjThis + 2);
    if (!copy)
        return kReadFailed;
    memcpy(copy, pb + at, cjThis);
    IFIMETRICS ifi;
    memcpy(&ifi, copy, offsetof(IFIMETRICS, Align));
    WCHAR wname[33] = {0};
    size_t len = 0;
    if (ifi.dpwszFamilyName >= 0 && (DWORD)ifi.dpwszFamilyName < cjThis) {
        for (DWORD o = (DWORD)ifi.dpwszFamilyName; o + 1 < cjThis && len < 32; o += 2) {
            WORD w = (WORD)(copy[o] | copy[o + 1] << 8);
            if (!w)
                break;
            // Symbol fonts store their names in the 0xF000 area.
            wname[len++] = (WCHAR)(ifi.jWinCharSet == SYMBOL_CHARSET ? (w & 0x0FFF) : w);
        }
    }
    GlobalFree(copy);
    memcpy(name, wname, len * sizeof(WCHAR));
    WideCharToMultiByte(CP_ACP, 0, wname, (int)len, ansi, 32, NULL, NULL);
    ansi[32] = 0;
    *pCharSet = ifi.jWinCharSet;
    return kReadOk;
}

}  // namespace

BOOL XLFontNameAccepted(LPCSTR pszName)
{
    if (!pszName)
        return FALSE;
    if (!s_pFilter)
        return TRUE;
    for (DWORD i = 0; i < s_cFilter; ++i) {
        if (ZpdNameEqual(s_pFilter[i].szFontName, pszName))
            return s_pFilter[i].bEnable != 0;
    }
    return TRUE;
}

PDEXPORT BOOL WINAPI InitXLFontData(int nKind)
{
    BOOL bAnsi = nKind != 0;
    if (!s_pFilter && !ReadFilter())
        return FALSE;
    // A second call replaces the family list.
    FreeList();
    int type = bAnsi ? XLFONT_RT_PFM : XLFONT_RT_IFI;
    DWORD n = 0;
    while (n < 0xFFFF && HasResource((int)n + 1, type))
        ++n;
    DWORD groups = (n + 3) / 4;
    if (groups == 0)
        return TRUE;
    XLFONTREC *list = (XLFONTREC *)GlobalAlloc(GPTR, groups * sizeof(XLFONTREC));
    if (!list)
        return FALSE;
    WORD count = 0;
    for (DWORD g = 1; g <= groups; ++g) {
        BYTE name[64];
        char ansi[33];
        WORD charset = 0;
        Read r = ReadFamily((int)(4 * (g - 1) + 1), bAnsi, name, &charset, ansi);
        if (r == kReadMissing)
            break;
        if (r == kReadFailed) {
            GlobalFree(list);
            return FALSE;
        }
        if (r == kReadSkip || !XLFontNameAccepted(ansi))
            continue;
        XLFONTREC &rec = list[count++];
        rec.wFamily = (WORD)g;
        memcpy(rec.name, name, sizeof rec.name);
        rec.wCharSet = charset;
    }
    s_pFonts = list;
    s_cFonts = count;
    return TRUE;
}

PDEXPORT WORD WINAPI GetXLFontCount(void)
{
    return s_cFonts;
}

PDEXPORT BOOL WINAPI GetXLFontData(WORD index, WORD *pFamily, void *pName, WORD cbName, WORD *pCharSet)
{
    if (index >= s_cFonts || !s_pFonts)
        return FALSE;
    const XLFONTREC &rec = s_pFonts[index];
    if (pFamily)
        *pFamily = rec.wFamily;
    if (pCharSet)
        *pCharSet = rec.wCharSet;
    if (pName && cbName)
        memcpy(pName, rec.name, cbName < sizeof rec.name ? cbName : sizeof rec.name);
    return TRUE;
}

PDEXPORT void WINAPI TermXLFontData(void)
{
    if (s_pFilter)
        GlobalFree(s_pFilter);
    s_pFilter = NULL;
    s_cFilter = 0;
    FreeList();
}
