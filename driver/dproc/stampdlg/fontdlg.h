/* The Font Setting dialog (template 121): the download method, printer
 * fonts in place of TrueType fonts, and the substitution table; and the
 * list of unique font names the font enumerations build. */
#pragma once
#include "pdbase.h"
#include "ui/pagectx.h"

/* One enumerated font: its name (at most 64 characters) and its LOGFONTW. */
struct FONTNAMEITEM {
    WCHAR szName[65];
    LOGFONTW lf;
    FONTNAMEITEM *pNext;
};

/* Names unique by exact comparison, in the order they were added.  The
 * destructor frees every item. */
class FONTNAMELIST {
public:
    FONTNAMELIST() : pFirst(NULL) {}
    virtual ~FONTNAMELIST();
    FONTNAMEITEM *pFirst;

private:
    FONTNAMELIST(const FONTNAMELIST &);
    FONTNAMELIST &operator=(const FONTNAMELIST &);
};

/* Appends the name (cut to 64 characters) with a copy of the LOGFONTW unless
 * the list holds that name; does nothing when memory runs out. */
void AddFontNameItem(FONTNAMELIST *pList, LPCWSTR pszName, const LOGFONTW *plf);

/* The font-enumeration callback of the sheet's font-name list (the page's
 * SHEETWORK pFontNames, lParam the PAGECTX): a TrueType font that is not a
 * device font and whose face does not begin with '@', '&' or '$' is added
 * by its full name (no duplicates).  Always 1. */
int CALLBACK EnumTrueTypeFontProc(const LOGFONTW *plf, const TEXTMETRICW *ptm, DWORD dwType, LPARAM lParam);

/* The printer's resident fonts as the dialog last read them. */
#define PRNFONT_ROWS 50
typedef struct tagPRNFONTROW {
    WCHAR szName[32];
    BYTE byFamily;
} PRNFONTROW;
const PRNFONTROW *GetPrinterFontTable(void);

/* What the Quality page's font button calls: 1 (OK) or 2 (Cancel), -1 when
 * the dialog cannot be shown. */
INT_PTR OpenFontSettingDlg(HWND hPage, PAGECTX *pCtx);
INT_PTR CALLBACK FontSettingDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
