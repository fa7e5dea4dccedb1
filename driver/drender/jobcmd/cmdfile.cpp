// The command description file as the renderer reads it: 40-byte section
// headers chained from offset 8, each with an 8-byte index {group count,
// group offset table}; 40-byte group rows; 44-byte variant rows chained
// from the group's first variant; the templates.
#include "jobcmd.h"
#include "pdmodule.h"
#include "pdtext.h"

#include <string.h>

namespace {

// Copies the command sections of an open file into zero-filled heap arrays and searches them by
// name. LoadCommandSet is the centre: LoadSection finds each section's header, reads its group
// rows and has LoadVariants follow each group's chain, and ReadPjlEncryption then adds two ids.
// The arrays carry no count; a row with an empty name ends them, and both the searches and
// FreeCommandGroups rely on it. The templates are copied out, so the file can be closed after
// loading, and FreeCommandSet must later release the arrays.
const DWORD kFileHeader = 8;
const DWORD kSectionHeader = 40;

// Bytes the file may hold (its size; the largest offset when not known).
DWORD FileBytes(const ZPDFILE *f)
{
    // With an unknown size the limits derived from this are very loose, and a failing read is then
    // what normally ends a walk.
    return f->cbSize ? f->cbSize : 0xFFFFFFFFu;
}

#pragma pack(push, 1)
// Read straight from the file, so the packing and the 40 bytes must stay. dwNext is an offset from
// the start of the file.
struct CmdSectionHead {
    CHAR szName[32];
    DWORD dwUnused;
    DWORD dwNext;
};
#pragma pack(pop)
static_assert(sizeof(CmdSectionHead) == 40, "section header");

CMDVARIANT *LoadVariants(ZPDFILE *f, const CMDGROUPROW &row)
{
    // Each variant row takes 44 bytes of the file: a count beyond what the
    // file can hold is cut to it (the chain is walked that many steps only,
    // so a chain that turns back on itself still ends).
    DWORD n = row.dwVariants;
    DWORD most = FileBytes(f) / (DWORD)sizeof(CMDVARIANTROW);
    if (n > most)
        n = most;
    // One zeroed row more than needed, so an empty name ends the list even when n is 0 or a read
    // fails early.
    CMDVARIANT *v = (CMDVARIANT *)GlobalAlloc(GPTR, ((SIZE_T)n + 1) * sizeof(CMDVARIANT));
    if (!v)
        return NULL;
    DWORD at = row.dwFirst;
    for (DWORD i = 0; i < n; i++) {
        CMDVARIANTROW vr;
        if (!ReadZpdBlock(f, at, sizeof vr, &vr))
            break;
        PdCopyText(v[i].szName, sizeof v[i].szName, vr.szName, CMD_NAME_BYTES - 1);
        DWORD len = vr.dwLength < CMD_TEMPLATE_BYTES ? vr.dwLength : CMD_TEMPLATE_BYTES;
        // One byte less than the stored length is read, so the last byte of szText stays zero.
        // Lengths 0 and 1 leave the template empty.
        if (len > 1) {
            LONG got = ReadZpdData(f, v[i].szText, len - 1, vr.dwTemplate);
            if (got < 0)
                got = 0;
            // Clears whatever a short or failed read left behind the bytes it reports.
            memset(v[i].szText + got, 0, CMD_TEMPLATE_BYTES - (DWORD)got);
        }
        at = vr.dwNext;
    }
    return v;
}

CMDGROUP *LoadSection(ZPDFILE *f, LPCSTR pszName)
{
    DWORD sect = FindCommandSection(f, pszName);
    if (!sect)
        return NULL;
    CMDINDEX idx;
    if (!ReadZpdBlock(f, sect + kSectionHeader, sizeof idx, &idx))
        return NULL;
    DWORD n = idx.dwCount < CMD_MAX_GROUPS ? idx.dwCount : CMD_MAX_GROUPS;
    CMDGROUP *g = (CMDGROUP *)GlobalAlloc(GPTR, ((SIZE_T)n + 1) * sizeof(CMDGROUP));
    if (!g)
        return NULL;
    DWORD out = 0;
    for (DWORD i = 0; i < n; i++) {
        DWORD off;
        CMDGROUPROW row;
        // The table holds one 4-byte file offset per group: group 3 has its offset at dwTable +
        // 12.
        if (!ReadZpdDword(f, idx.dwTable + 4 * i, &off) || !ReadZpdBlock(f, off, sizeof row, &row))
            break;
        CMDGROUP &grp = g[out];
        PdCopyText(grp.szName, sizeof grp.szName, row.szName, CMD_NAME_BYTES - 1);
        if (!grp.szName[0])
            break;  // an empty name would end the array here anyway
        // May be null when memory runs out. The group stays in the array, and FindCommandGroup
        // then answers as for an unknown name.
        grp.pVariants = LoadVariants(f, row);
        out++;
    }
    return g;
}

} // namespace

// Gives the file offset of the section's header, or 0 for none; 0 is free for that because the
// chain starts at 8.
DWORD FindCommandSection(ZPDFILE *pFile, LPCSTR pszName)
{
    DWORD head[2];
    if (!pFile || !pszName || !ReadZpdBlock(pFile, 0, sizeof head, head))
        return 0;
    DWORD end = head[1];
    DWORD at = kFileHeader;
    // No file holds more headers than 40-byte slots: a chain that turns
    // back on itself ends there.
    for (DWORD steps = FileBytes(pFile) / kSectionHeader + 1; steps; steps--) {
        CmdSectionHead h;
        if (!ReadZpdBlock(pFile, at, sizeof h, &h))
            return 0;
        // The 32-byte name field may be full without a terminator, hence the extra byte.
        CHAR name[33];
        PdCopyText(name, sizeof name, h.szName, 32);
        // The first header is read before any test against end, so a match is tested here.
        if (PdNameEqualI(name, pszName))
            return at < end ? at : 0;
        if (h.dwNext >= end)
            return 0;
        at = h.dwNext;
    }
    return 0;
}

// Leaves the ids untouched when something is missing, so the caller sets defaults first. When a
// key occurs twice, the later pair wins.
void ReadPjlEncryption(ZPDFILE *pFile, LONG *pnKeyId, LONG *pnModelId)
{
    DWORD sect = FindCommandSection(pFile, "PJL_Encryption");
    if (!sect)
        return;
    CMDINDEX idx;
    DWORD y;
    CMDPAIRINDEX pi;
    // Three hops: the section's index, the first entry of its table, and the pair index that entry
    // points to.
    if (!ReadZpdBlock(pFile, sect + kSectionHeader, sizeof idx, &idx) || !ReadZpdDword(pFile, idx.dwTable, &y) ||
        !ReadZpdBlock(pFile, y, sizeof pi, &pi))
        return;
    DWORD most = FileBytes(pFile) / (DWORD)sizeof(ZPDPAIR);
    DWORD n = pi.dwCount < most ? pi.dwCount : most;
    for (DWORD i = 0; i < n; i++) {
        ZPDPAIR p;
        if (!ReadZpdBlock(pFile, pi.dwPairs + i * (DWORD)sizeof p, sizeof p, &p))
            break;
        CHAR key[33], val[33];
        PdCopyText(key, sizeof key, p.szKey, 32);
        PdCopyText(val, sizeof val, p.szValue, 32);
        if (PdNameEqualI(key, "EncKeyID") && pnKeyId)
            *pnKeyId = ParseIntA(val);
        else if (PdNameEqualI(key, "ModelID") && pnModelId)
            *pnModelId = ParseIntA(val);
    }
}

// Overwrites the set without freeing it, so a loaded set must go through FreeCommandSet first.
void LoadCommandSet(ZPDFILE *pFile, CMDSET *pSet)
{
    if (!pSet)
        return;
    memset(pSet, 0, sizeof *pSet);
    pSet->nEncKeyId = 1;
    pSet->nEncModelId = 0;
    if (!pFile)
        return;
    pSet->pBeginPage = LoadSection(pFile, "BeginPage");
    pSet->pStart = LoadSection(pFile, "PJL_StartCommand");
    pSet->pEnd = LoadSection(pFile, "PJL_EndCommand");
    ReadPjlEncryption(pFile, &pSet->nEncKeyId, &pSet->nEncModelId);
}

void LoadCommandFile(HMODULE hModule, CMDSET *pSet)
{
    // The sizeof counts the terminator, so the loop copies that too.
    WCHAR name[sizeof CMDSET_FILE_NAME];
    for (size_t i = 0; i < sizeof name / sizeof name[0]; i++)
        name[i] = (WCHAR)(BYTE)CMDSET_FILE_NAME[i];
    ZPDFILE *f = OpenModuleZpdFile(hModule, name);
    LoadCommandSet(f, pSet);
    if (f)
        CloseZpdFile(f);
}

void FreeCommandGroups(CMDGROUP *pGroups)
{
    if (!pGroups)
        return;
    for (CMDGROUP *g = pGroups; g->szName[0]; g++)
        if (g->pVariants)
            GlobalFree(g->pVariants);
    GlobalFree(pGroups);
}

void FreeCommandSet(CMDSET *pSet)
{
    if (!pSet)
        return;
    FreeCommandGroups(pSet->pBeginPage);
    FreeCommandGroups(pSet->pStart);
    FreeCommandGroups(pSet->pEnd);
    pSet->pBeginPage = pSet->pStart = pSet->pEnd = NULL;
}

// A name not found gives the index of the end row, not -1: with three variants, 3. Callers must
// therefore test szName[0] of the result, as EmitCommandVariant does.
int FindCommandVariant(const CMDVARIANT *pVariants, LPCSTR pszName)
{
    if (!pVariants)
        return -1;
    int i = 0;
    for (; pVariants[i].szName[0]; i++)
        if (pszName && strcmp(pVariants[i].szName, pszName) == 0)
            return i;
    return i;
}

const CMDVARIANT *FindCommandGroup(const CMDGROUP *pGroups, LPCSTR pszName)
{
    if (!pGroups || !pszName)
        return NULL;
    for (const CMDGROUP *g = pGroups; g->szName[0]; g++)
        if (strcmp(g->szName, pszName) == 0)
            return g->pVariants;
    return NULL;
}

int FindColorSettingRow(const COLORCMDROW *pRows, LPCSTR pszName)
{
    if (!pRows)
        return -1;
    int i = 0;
    for (; pRows[i].szName[0]; i++)
        if (pszName && strncmp(pRows[i].szName, pszName, sizeof pRows[i].szName) == 0)
            return i;
    return i;
}

BOOL PutCommandValue(LPCSTR pszText, BOOL bUtf8, BYTE *pDst, DWORD cbCap)
{
    if (!pDst || cbCap == 0)
        return TRUE;
    const char *s = pszText ? pszText : "";
    DWORD n = 0;
    if (bUtf8) {
        WCHAR wide[512];
        // A text that does not fit makes the conversion fail, so it becomes an empty value instead
        // of a shortened one.
        int w = MultiByteToWideChar(GetACP(), 0, s, -1, wide, 511);
        if (w <= 0) {
            pDst[0] = 0;
            return TRUE;
        }
        wide[511] = 0;
        char utf8[512 * 3 + 1];
        int u = WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8, sizeof utf8, NULL, NULL);
        if (u <= 0) {
            pDst[0] = 0;
            return TRUE;
        }
        n = (DWORD)strlen(utf8);
        if (n > cbCap)
            n = cbCap;
        memcpy(pDst, utf8, n);
    } else {
        while (n < cbCap && s[n])
            n++;
        memcpy(pDst, s, n);
    }
    if (n < cbCap)
        pDst[n] = 0;
    // Backslash pairs become CR LF, left to right without overlap.
    for (DWORD i = 0; i + 1 < n; i++)
        if (pDst[i] == '\\' && pDst[i + 1] == '\\') {
            // Two bytes replace two, so n stays right. Three backslashes become CR LF and one
            // backslash.
            pDst[i] = '\r';
            pDst[i + 1] = '\n';
            i++;
        }
    return TRUE;
}
