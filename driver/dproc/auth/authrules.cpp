// Input rules of the Initialize page and its dialogs.
#include "pdbase.h"
#include "auth/authrules.h"

#include <stdlib.h>
#include <string.h>

BOOL IsValidMailAddress(LPCSTR psz)
{
    if (!psz || !*psz)
        return TRUE;
    size_t n = strlen(psz);
    int ats = 0;
    for (size_t i = 0; i < n; i++) {
        BYTE c = (BYTE)psz[i];
        if (IsDBCSLeadByte(c)) {
            if (i + 1 < n)
                i++;
            continue;
        }
        if (c != '@')
            continue;
        if (i == 0 || i == n - 1 || ++ats > 1)
            return FALSE;
    }
    return ats == 1;
}

size_t CutMailAddressLength(LPCSTR psz, size_t cb)
{
    const size_t kMax = 127;
    if (!psz || cb <= kMax)
        return cb;
    // Walk the characters: the cut falls before a double-byte character
    // whose lead byte would be the last byte kept.
    size_t i = 0;
    while (i < kMax) {
        if (IsDBCSLeadByte((BYTE)psz[i])) {
            if (i + 1 >= kMax)
                break;
            i += 2;
        } else {
            i++;
        }
    }
    return i;
}

BOOL IsValidAccessNumber(LPCSTR psz)
{
    if (!psz || !*psz)
        return TRUE;
    if (strlen(psz) != 4)
        return FALSE;
    int v = atoi(psz);
    return v >= 2 && v <= 9999;
}
