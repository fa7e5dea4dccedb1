// The locale's default paper in the description's paper table.
#include "pdbase.h"
#include "feature/localepaper.h"
#include "system/sysquery.h"
#include "pdtext.h"
#include <string.h>

// Turns the locale's country code into a paper id, 1 or 9, and finds that id's row in the feature
// set's paper table. SetDefaultPaperByLocale goes by the keyword it gets back, not by the returned
// id. A table without that paper therefore yields an empty keyword and leaves the record's paper
// id, size and margins as they were, while its unit bytes are set either way.
LONG GetLocaleDefaultPaperKey(const FEATURESET *pfs, LPSTR pszOut, DWORD cbOut)
{
    LONG country = GetLocaleCountryCode();
    LONG id = (country == 1 || country == 2) ? 1 : 9;
    if (pszOut && cbOut)
        pszOut[0] = 0;
    for (const PAPERSIZEITEM *row = pfs ? pfs->pPaperSize : NULL; row && row->szKeyword[0]; row++)
        if (row->nId == id) {
            if (pszOut && cbOut)
                PdCopyText(pszOut, cbOut, row->szKeyword, sizeof row->szKeyword);
            break;
        }
    return id;
}

void SetDefaultPaperByLocale(const FEATURESET *pfs, OEMDEV *t)
{
    if (!t)
        return;
    CHAR key[33];
    GetLocaleDefaultPaperKey(pfs, key, sizeof key);
    for (const PAPERSIZEITEM *row = pfs ? pfs->pPaperSize : NULL; key[0] && row && row->szKeyword[0]; row++) {
        // Bounded by the field width, so a keyword that fills its field without a terminator is
        // not read past its end.
        if (strncmp(row->szKeyword, key, sizeof row->szKeyword) != 0)
            continue;
        t->nPaperSize = (SHORT)row->nId;
        t->sizPaper.cx = (SHORT)row->nPaperWidth;
        t->sizPaper.cy = (SHORT)row->nPaperLength;
        t->rcMargin.left = (SHORT)row->rcPaperMargin.left;
        t->rcMargin.top = (SHORT)row->rcPaperMargin.top;
        t->rcMargin.right = (SHORT)row->rcPaperMargin.right;
        t->rcMargin.bottom = (SHORT)row->rcPaperMargin.bottom;
        break;
    }
    BYTE unit = IsLocaleInchUnit() ? 1 : 0;
    t->byUnitInUserDefPaper = t->byUnitOutUserDefPaper = unit;
    t->byBindingUnit = t->byImageShiftUnit = t->byPBUnit = t->byTABImageShiftUnit = unit;
}
