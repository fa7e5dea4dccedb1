// The resident Japanese fonts' repertoire: the characters of code page 932
// less the controls and the user-defined area, as runs searched by
// bisection (the table is generated from the code page by tools/xlfontc).
#include "xltext.h"
#include "xljarep.inc"

BOOL IsResidentJapaneseChar(WCHAR c)
{
    unsigned lo = 0, hi = XL_JA_RUN_COUNT;
    while (lo < hi) {
        unsigned mid = (lo + hi) / 2;
        if (c < g_awJaRuns[mid][0])
            hi = mid;
        else if (c > g_awJaRuns[mid][1])
            lo = mid + 1;
        else
            return TRUE;
    }
    return FALSE;
}
