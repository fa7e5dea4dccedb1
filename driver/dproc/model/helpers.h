/* Small helpers of PDUIPROC that the pages, dialogs, settings code and the
 * other modules share: fixed-point number texts, strings, the watermark
 * display order, printer and language queries, the maker-name and
 * default-paper exports and message texts.  None makes a window call: the
 * message boxes, the edit filter, the list checks and the pictures are
 * pageframe/uihelpers.h. */
#pragma once
#include "pdbase.h"
#include <commctrl.h>
#include "devmode/oemdev.h"
#include "model/uimodel.h"
#include "iface/pduiproc_iface.h"
#include "sheet/wmlists.h"

/* ---- fixed-point texts ----------------------------------------------------
 * Values are integers scaled by 10, 100 or 1000. */
/* Leading blanks, an optional sign, the integer digits, then after a '.'
 * two (three) fraction positions: 1.5 gives 150, -0.05 gives -5, 1.234
 * gives 123. */
LONG StrToFixed2(const WCHAR *pszText);
LONG StrToFixed3(const WCHAR *pszText);
/* "%d.%01d" (two, three fraction digits) of the magnitude, '-' before a
 * negative value, into at most cchMax - 1 characters; answers pszOut. */
WCHAR *Fixed1ToStr(LONG nValue, WCHAR *pszOut, int cchMax);
WCHAR *Fixed2ToStr(LONG nValue, WCHAR *pszOut, int cchMax);
WCHAR *Fixed3ToStr(LONG nValue, WCHAR *pszOut, int cchMax);
/* Characters of the longer of the decimal texts of a and b. */
int GetMaxDigits(int a, int b);

/* ---- strings ------------------------------------------------------------- */
/* Cuts the text at its first character that is not a decimal digit ('-'
 * allowed with bAllowMinus, '.' with bAllowPoint, anywhere); answers the new
 * length.  The edit-field filter writes this back to its control. */
int CutNumericText(WCHAR *pszText, BOOL bAllowMinus, BOOL bAllowPoint);
/* A zero-filled LocalAlloc copy with room for one more character; null for
 * a null text or without memory. */
WCHAR *LocalStrDup(const WCHAR *s);
/* A new LocalAlloc text s1 followed by s2 (room for one more character);
 * s1 is freed whenever both are given (also when the allocation fails, the
 * result being null then); either null: null and nothing freed. */
WCHAR *LocalStrCat(WCHAR *s1, const WCHAR *s2);
/* Clears both outputs; at the first comma, out1 (260 units) receives the
 * text before it and out2 (96 units) the text after it, each cut to its
 * field; without a comma both stay empty.  Either output may be null. */
void SplitAtComma(const WCHAR *pszText, WCHAR *pszOut1, void *pReserved, WCHAR *pszOut2);

/* ---- watermark display order: sheet/wmlists.h ----------------------------- */
/* A settings text gives an order entry by its list and title alone, not by
 * the key a standard watermark carries: each entry without a key takes the
 * key of the first keyed watermark of its list with that title that no
 * other entry names, so that it names that watermark again. */
void ResolveWMarkOrderKeys(WMORDER *pOrder, int nOrder, const WMARKINFO *pPublic, int nPublic,
                           const WMARKINFO *pPrivate, int nPrivate);

/* ---- printer and system ----------------------------------------------------- */
/* TRUE when the printer opens with PRINTER_ACCESS_ADMINISTER. */
BOOL HasPrinterAdminAccess(const WCHAR *pszPrinter);
/* The printer's driver name (at most 259 characters; empty when it cannot
 * be read) in a buffer of the calling thread, valid until its next call on
 * that thread. */
const WCHAR *GetPrnDriverName(HANDLE hPrinter);
/* The UI language tag of the description's language id ("EN-US", or the id
 * as four upper-case hex digits when the table lacks it), in a buffer of the
 * calling thread. */
const WCHAR *GetUILangTag(void);
/* The tag of a language id, or null. */
const WCHAR *FindLangTag(LONG nLangId);

/* PDUIPROC's exports: the locale's default paper keyword (strlen + 1; copied
 * and terminated when dst and size are given) and the maker name (count
 * characters cleared, at most count - 1 copied). */

/* ---- messages -------------------------------------------------------------- */
/* Whether a wsprintfW format's conversions (at most four; "%%" a literal)
 * all take what is passed: after flags "-0#", a width and a precision, an
 * optional size of pszSizes and a type of pszTypes, or of pszUnsizedTypes
 * when no size is given. */
BOOL FormatTakesOnly(const WCHAR *p, const char *pszSizes, const char *pszTypes, const char *pszUnsizedTypes);
/* Row r of "MessageStr" into count characters (cleared first, cut), each
 * backslash-n turned into a blank and a line feed; nothing for a null out or
 * a count of 0. */
void LoadMsgString(int nRow, WCHAR *pszOut, size_t cchCount);
/* The same from a given model (the exports use the module's). */
void LoadMsgStringOf(PDUIMODEL *pUi, int nRow, WCHAR *pszOut, size_t cchCount);
/* Row r as LoadMsgString gives it, its "%s" conversions filled in order by
 * a and b (a missing text fills nothing), cut to count characters. */
void LoadMsgStringWith(int nRow, WCHAR *pszOut, size_t cchCount, const WCHAR *a, const WCHAR *b = NULL);
