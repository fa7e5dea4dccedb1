/* Defaults of the printer-wide device block. */
#include "pdbase.h"
#include "devmode/devdmode.h"
#include <string.h>

// Fills caller-owned blocks with fixed defaults. Each builder returns at once on a null
// destination and zeroes its block first, so a field it does not assign stays 0.
// BuildDefaultDevDMode joins the other two, using the built-in options only when the caller passes
// none.
void BuildBuiltinDevOption(DEVOPTION *p)
{
    if (!p) return;
    memset(p, 0, sizeof(*p));
    // Iterates by reference; a plain copy would lose the writes.
    for (TRAYINFO &t : p->TrayInfo) {
        t.nPaperSize = 9;
        t.nOrientation = 1;
        t.nMediaType = 256;
        t.nMediaWeight = 257;
        t.nMediaColor = 257;
    }
    p->bAutoAcquisition = 1;
    p->nDisplayConstMsg = 1;
}

// The engine reads these as integers with four implied decimals: x = 6810 means 0.6810.
static void SetChroma(HTCHROMA *c, LONG x, LONG y, LONG Y)
{
    c->x = x;
    c->y = y;
    c->Y = Y;
}

void BuildDefaultHTInfo(HTINFO *p)
{
    if (!p) return;
    memset(p, 0, sizeof(*p));
    p->HTFlags = 2;       /* the device has a black dye */
    p->HTPatternSize = 7; /* 8 x 8, modified */
    p->DevPelsDPI = 0;
    HTCOLORINFO *c = &p->ColorInfo;
    SetChroma(&c->Red, 6810, 3050, 0);
    SetChroma(&c->Green, 2260, 6550, 0);
    SetChroma(&c->Blue, 1810, 500, 0);
    SetChroma(&c->Cyan, 2000, 2450, 65534);
    SetChroma(&c->Magenta, 5210, 2100, 0);
    SetChroma(&c->Yellow, 4750, 5100, 0);
    SetChroma(&c->AlignmentWhite, 3324, 3474, 10000);
    c->RedGamma = c->GreenGamma = c->BlueGamma = 10000;
    c->MagentaInCyanDye = 1422;
    c->YellowInCyanDye = 952;
    c->CyanInMagentaDye = 787;
    c->YellowInMagentaDye = 495;
    c->CyanInYellowDye = 324;
    c->MagentaInYellowDye = 248;
}

void BuildDefaultDevDMode(DEVDMODE *p, const DEVOPTION *pDevOption)
{
    if (!p) return;
    // Also clears the reserved tail, which nothing below sets. pDevOption must not point into p,
    // since it would be zeroed before being copied.
    memset(p, 0, sizeof(*p));
    BuildDefaultHTInfo(&p->HTInfo);
    if (pDevOption)
        memcpy(&p->DevOption, pDevOption, sizeof(p->DevOption));
    else
        BuildBuiltinDevOption(&p->DevOption);
}
