// Test API of the installed fonts.
#include "fontsvc.h"
#include "pdplat/testapi_fonts.h"
#include "../kernel32/kinternal.h"

// Exported entry points that turn wide-string arguments into std::u16string and forward to
// pdfont's face list; a null names array sets an empty list, whatever count says.
PDAPI void PdFontSetFaceList(const LPCWSTR *names, ULONG count)
{
    std::vector<std::u16string> keep;
    for (ULONG i = 0; names && i < count; ++i)
        keep.push_back(pdk::WStr(names[i]));
    pdfont::SetFaceList(keep);
}

PDAPI void PdFontResetFaces(void)
{
    pdfont::ResetFaces();
}

PDAPI BOOL PdFontAddFile(LPCWSTR face, const char *linuxPath, ULONG index)
{
    // Both strings are dereferenced below, so null is refused first.
    if (!face || !linuxPath)
        return FALSE;
    return pdfont::AddFaceFile(pdk::WStr(face), linuxPath, index) ? TRUE : FALSE;
}
