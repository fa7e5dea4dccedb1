// An exporter's definition that matches its list row: compiles.
#include "iface/pdxlfont_iface.h"

PDEXPORT WORD WINAPI GetXLFontCount(void)
{
    return 0;
}
