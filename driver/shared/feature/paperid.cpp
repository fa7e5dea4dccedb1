// Paper lookups by id over the paper table of the feature set.
#include "pdbase.h"
#include "feature/paperid.h"
#include "pdtext.h"

// Finds rows by id and maps a document paper to the paper it is printed on. Rows are stepped by
// their own cbSize, so one walk serves arrays of different row widths, and a size too small for an
// option row ends it instead of looping in place. GetOutPaperId relies on GetDoublePaperId, whose
// 0 means that there is no partner.
const OPTIONITEM *FindOptionRowById(const void *pRows, LONG id)
{
    const BYTE *p = (const BYTE *)pRows;
    while (p) {
        const OPTIONITEM *r = (const OPTIONITEM *)p;
        if (!r->szKeyword[0])
            break;
        if (r->nId == id)
            return r;
        if (r->cbSize < sizeof(OPTIONITEM))
            break;
        p += r->cbSize;
    }
    return NULL;
}

const PAPERSIZEITEM *FindPaperRow(const FEATURESET *pfs, LONG id)
{
    return pfs ? (const PAPERSIZEITEM *)FindOptionRowById(pfs->pPaperSize, id) : NULL;
}

LONG GetDoublePaperId(const FEATURESET *pfs, LONG id)
{
    if (IsCustomOrFormPaperId(id) || id == PAPERID_USER)
        return id;
    const PAPERSIZEITEM *row = FindPaperRow(pfs, id);
    if (!row)
        return 0;
    for (const BYTE *p = (const BYTE *)pfs->pPaperSize; p;) {
        const PAPERSIZEITEM *r = (const PAPERSIZEITEM *)p;
        if (!r->szKeyword[0])
            break;
        CHAR key[sizeof r->szLayoutKey + 1];
        PdCopyText(key, sizeof key, r->szLayoutKey, sizeof r->szLayoutKey);
        // The link runs from the larger sheet back: if custom-defined row 8 has the keyword of
        // paper 9 as its layout key, asking for 9 gives 8.
        if (r->bCustomDefined && PdNameEqualI(key, row->szKeyword))
            return r->nId;
        if (r->cbSize < sizeof(OPTIONITEM))
            break;
        p += r->cbSize;
    }
    return 0;
}

LONG GetOutPaperId(const FEATURESET *pfs, LONG id, LONG code)
{
    if (code == OUTSIZE_SAME1 || code == OUTSIZE_SAME2)
        return id;
    if (code == OUTSIZE_DOUBLE) {
        LONG d = GetDoublePaperId(pfs, id);
        return d ? d : id;
    }
    return code;
}
