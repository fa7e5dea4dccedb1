// An exporter's definition whose result differs from its list row (int for
// WORD): a conflicting declaration of a C function, so no build.
#include "iface/pdxlfont_iface.h"

PDEXPORT int WINAPI GetXLFontCount(void)
{
    return 0;
}
