// A resident-font module that lists the first n of 32 families (n set by
// the test), with the family names the sample description refers to first.
#include "pdbase.h"
#include <string.h>

namespace {
int g_families = 32;
bool g_open;
// Slots past the seven listed names are null, which tells GetXLFontData to make up a name.
const char *const kNames[32] = {"Arial",   "Courier", "Univers", "CG Times", "Symbol", "Wingdings",
                                "Garamond"};
} // namespace

// Keep n from 0 to 32: it is the only upper bound on the index into kNames.
extern "C" PDEXPORT void FakeSetFamilies(int n)
{
    g_families = n;
}

extern "C" PDEXPORT BOOL WINAPI InitXLFontData(int)
{
    g_open = true;
    return TRUE;
}

extern "C" PDEXPORT WORD WINAPI GetXLFontCount(void)
{
    // The count reads 0 before InitXLFontData and again after TermXLFontData.
    return g_open ? (WORD)g_families : 0;
}

extern "C" PDEXPORT BOOL WINAPI GetXLFontData(WORD index, WORD *pFamily, void *pName, WORD cbName, WORD *pCharSet)
{
    if (!g_open || index >= g_families)
        return FALSE;
    if (pFamily)
        *pFamily = (WORD)(index + 1);
    if (pCharSet)
        *pCharSet = 0;
    if (pName && cbName) {
        WCHAR name[32];
        memset(name, 0, sizeof name);
        const char *a = kNames[index] ? kNames[index] : "Family";
        for (int i = 0; a[i] && i < 24; i++)
            name[i] = (WCHAR)a[i];
        // The suffix keeps unnamed families distinct: index 7 gives "FamilyA7", index 12
        // "FamilyB2".
        if (!kNames[index]) {
            name[6] = (WCHAR)('A' + index / 10);
            name[7] = (WCHAR)('0' + index % 10);
        }
        // cbName counts bytes, so a short buffer gets a cut name, perhaps without its terminating
        // zero.
        memcpy(pName, name, cbName < sizeof name ? cbName : sizeof name);
    }
    return TRUE;
}

extern "C" PDEXPORT void WINAPI TermXLFontData(void)
{
    g_open = false;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}
