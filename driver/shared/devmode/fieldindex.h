/* The private record's fields found by their full settings name
 * ("nOutBin", "CoverMFP.nPIFCoverTray", "PTInfoEach[3].nPaperColor")
 * without walking the record for each name.  The index is made by one walk
 * of the record (PdWalkFields: the same names, offsets, sizes, kinds and
 * settings-text rows) at the first look-up in the module, once however many threads
 * ask at once, and is freed when the module is.  Where its memory cannot be
 * had, a look-up walks the record as before. */
#pragma once
#include "pdbase.h"
#include "devmode/fielddesc.h"

/* The leaf of OEMDEV of that full name: TRUE and *pLeaf filled as the walk
 * gives it (its name is pszName itself); FALSE for a name the walk does
 * not give (a record it enters, an array it splits into elements, a
 * misspelt or null name). */
BOOL PdFindOemField(LPCSTR pszName, PDFIELDLEAF *pLeaf);
