/* EasySet presets: the in-memory preset record and list of a property
 * sheet, and their stores.
 *
 * Shared presets live in the printer's data, personal ones under the user's
 * key HKEY_CURRENT_USER\Software\<vendor>\<driver>\<printer>.  Both stores
 * hold one byte stream, every preset as its 780-byte header followed by its
 * UTF-16 text, cut into REG_BINARY chunks "EasySetData0001", ... of at most
 * 16,384 bytes, with their number in "EasySetDataCnt".  The display order is
 * kept per user in "EasySetOrder01", ... ("%d," personal flag and name) and
 * "EasySetOrderCnt".
 *
 * A stored stream comes from outside: a record is taken only when its magic
 * and format number are right and its text lies wholly inside the bytes
 * read; reading stops at the first record that is not. */
#pragma once
#include "pdbase.h"
#include "stores/settingbundle.h"

#define EASYSET_CHUNK 16384
#define EASYSET_MAX_SHARED 30   /* the Default preset included */
#define EASYSET_MAX_PERSONAL 20
#define EASYSET_MAX_ALL 50
#define EASYSET_NAME_CHARS 31
#define EASYSET_COMMENT_CHARS 255
/* The most chunks a reader looks at: far more than 50 presets need. */
#define EASYSET_MAX_CHUNKS 4096

typedef struct tagEASYSETPRESET {
    BOOL bDefault;
    BOOL bPersonal;
    EASYSETHEADER Header; /* Header.cbText: the text's length */
    WCHAR *pText;         /* the bytes right behind this record */
    struct tagEASYSETPRESET *pPrev;
    struct tagEASYSETPRESET *pNext;
} EASYSETPRESET;

/* The comment tip of the preset combo while its list is dropped: the
 * tooltip window, the last selection it saw (-1 after a reset), the page
 * and combo, and the polling timer. */
typedef struct tagEASYSETCOMBOTIP {
    HWND hTip;
    int nItem;
    HWND hPage;
    HWND hCombo;
    UINT_PTR nTimer;
} EASYSETCOMBOTIP;

typedef struct tagEASYSETLIST {
    EASYSETPRESET *pFirst;
    EASYSETPRESET *pLast;
    EASYSETPRESET *pCurrent;
    EASYSETCOMBOTIP Tip;
    /* Stored presets the sheet does not offer (their settings are refused):
     * linked by pNext, kept as they were read and written back behind the
     * others of their store, so that saving the list loses none of them. */
    EASYSETPRESET *pHeld;
} EASYSETLIST;

typedef struct tagEASYSETORDERENTRY {
    WCHAR szName[32];
    BOOL bPersonal;
} EASYSETORDERENTRY;

typedef struct tagEASYSETORDER {
    DWORD nCount;
    EASYSETORDERENTRY Entry[EASYSET_MAX_ALL];
} EASYSETORDER;

/* A new record (LocalAlloc, zero-filled) of the header and cbText bytes of
 * text; null when the header is not a preset's or the text is missing. */
EASYSETPRESET *NewEasySetPreset(const EASYSETHEADER *pHeader, const void *pText, DWORD cbText);
void FreeEasySetPreset(EASYSETPRESET *pPreset);

BOOL AppendEasySet(EASYSETLIST *pList, EASYSETPRESET *pPreset, BOOL bPersonal);
EASYSETPRESET *FindEasySet(const EASYSETLIST *pList, LPCWSTR pszName, BOOL bPersonal);
EASYSETPRESET *DuplicateEasySet(const EASYSETPRESET *pPreset);
/* Frees every preset of the list (not the held ones); first, last and
 * current become null. */
void ClearEasySetList(EASYSETLIST *pList);
/* Takes a preset of the list out of it into its held presets. */
void HoldEasySet(EASYSETLIST *pList, EASYSETPRESET *pPreset);
/* Frees the held presets. */
void ClearHeldEasySets(EASYSETLIST *pList);
/* The naming rule of every dialog that names a favourite (Save, Import,
 * a rename in Edit Favourites): a favourite may not take the name of
 * another favourite of its own kind, personal or shared, offered or held.
 * The stores keep the two kinds apart, so a personal and a shared
 * favourite of one name stay two favourites.  TRUE when pOther is of that
 * kind and has that name (compared exactly, as far as a header holds it). */
BOOL IsEasySetNameClash(const EASYSETPRESET *pOther, LPCWSTR pszName, BOOL bPersonal);
/* TRUE when a preset of the list, or a held one, clashes with the name for
 * a favourite of that kind (IsEasySetNameClash). */
BOOL IsEasySetNameTaken(const EASYSETLIST *pList, LPCWSTR pszName, BOOL bPersonal);
/* Takes the preset out of the list without freeing it. */
void UnlinkEasySet(EASYSETLIST *pList, EASYSETPRESET *pPreset);

/* Appends the records of a stored stream; returns how many were taken. */
DWORD ParseEasySetStream(const BYTE *pb, DWORD cb, BOOL bPersonal, EASYSETLIST *pList);

/* The per-user key path "Software\vendor\driver\printer". */
BOOL BuildEasySetUserPath(LPCWSTR pszVendor, LPCWSTR pszPrinter, LPCWSTR pszDriver, LPWSTR pszOut, DWORD cchOut);

BOOL LoadSharedEasySets(HANDLE hPrinter, EASYSETLIST *pList);
BOOL LoadPersonalEasySets(LPCWSTR pszVendor, LPCWSTR pszPrinter, LPCWSTR pszDriver, EASYSETLIST *pList);

BOOL WriteEasySetPrinterData(HANDLE hPrinter, const BYTE *pb, DWORD cb);
BOOL WriteEasySetRegistry(LPCWSTR pszVendor, LPCWSTR pszPrinter, LPCWSTR pszDriver, const BYTE *pb, DWORD cb);

BOOL SaveSharedEasySets(const EASYSETLIST *pList, HANDLE hPrinter);
BOOL SaveSharedEasySetsByName(const EASYSETLIST *pList, LPCWSTR pszPrinter);
BOOL SavePersonalEasySets(const EASYSETLIST *pList, LPCWSTR pszVendor, LPCWSTR pszPrinter, LPCWSTR pszDriver);

BOOL LoadEasySetOrder(LPCWSTR pszVendor, LPCWSTR pszPrinter, LPCWSTR pszDriver, EASYSETORDER *pOrder);
void SortEasySetList(const EASYSETORDER *pOrder, EASYSETLIST *pList);
BOOL SaveEasySetOrder(const EASYSETLIST *pList, LPCWSTR pszVendor, LPCWSTR pszPrinter, LPCWSTR pszDriver);

/* Presets made from settings texts.  A text from a file or from printer data
 * is outside input: it is parsed and checked by the document reader before
 * anything is sized from it. */
BOOL ReadEasySetFileHeader(LPCWSTR pszPath, EASYSETHEADER *pHeader);
EASYSETPRESET *BuildEasySetFromDoc(SETTINGDOC *pDoc);
EASYSETPRESET *ImportEasySetFile(LPCWSTR pszPath, LPCWSTR pszName, LPCWSTR pszComment);
/* The same of a preset file's bytes read once (ReadSettingFileBytes): its
 * check and its import read the same bytes. */
BOOL ReadEasySetBytesHeader(const BYTE *pBytes, DWORD cbBytes, EASYSETHEADER *pHeader);
EASYSETPRESET *ImportEasySetBytes(const BYTE *pBytes, DWORD cbBytes, LPCWSTR pszName, LPCWSTR pszComment);
/* The Default preset from printer data "DefaultEasySet"; null without one. */
EASYSETPRESET *LoadDefaultEasySet(HANDLE hPrinter);

/* The header of a new preset: the name cut to 31 characters, the comment
 * to 255, the driver's model (of the printer's handle), version, system and
 * language, the given restore flags, built-in and icon. */
void InitEasySetHeader(EASYSETHEADER *pHeader, LPCWSTR pszName, LPCWSTR pszComment, const BYTE *pbyRestore,
                       WORD wBuiltIn, WORD wIconShown, WORD wIconIndex, HANDLE hPrinter);
/* A new preset of the bundle's header with the preset's sections written
 * from the bundle's record and the lists it holds.  Null on failure. */
EASYSETPRESET *WriteEasySetPreset(SETTINGBUNDLE *pBundle);
/* A new preset whose text carries the preset's current header (name,
 * comment, restore flags written into [DriverInfo]/[EasySetName]); the
 * personal and default marks are kept.  Null when the text cannot be read
 * back (the caller keeps the old record). */
EASYSETPRESET *RewriteEasySetHeader(const EASYSETPRESET *pPreset);
/* The vendor name of the per-user key. */
LPCWSTR GetEasySetVendor(void);
/* How many presets of the list are personal and how many are not (the
 * Default preset counts as not personal; the held ones count as well: they
 * are kept in their stores). */
void CountEasySets(const EASYSETLIST *pList, DWORD *pnShared, DWORD *pnPersonal);
/* The form and watermark selections inside their lists: TRUE when the
 * watermark selection was reset to 0. */
BOOL ClampOEMDevListSelections(LONG nForms, LONG nPublic, LONG nPrivate, OEMDEV *pOem);
/* The selection of the record set to the preset (kind 0 for the Default
 * preset, 1 shared, 2 personal, with its name). */
void MarkEasySetSelection(OEMDEV *pOem, const EASYSETPRESET *pPreset);
