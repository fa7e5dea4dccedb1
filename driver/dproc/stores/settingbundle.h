/* Everything one settings text carries (SETTINGBUNDLE), and the section
 * serialisers that write it into a settings document or read it back.
 *
 * One function per section serves both directions (1 write, 0 read) with
 * one key table, so writer and reader always agree.  Reading is tolerant as
 * the format asks (an absent integer reads 0, an absent ANSI text empty, an
 * absent UTF-16 text leaves the field), but a count read from a text never
 * sizes more than the record or list can hold: a larger count is cut to the
 * capacity and the section reports failure (ERROR_INVALID_DATA).
 *
 * CheckSettingSections is the strict check of a document that comes from
 * outside before anything of it is stored: it names the first line that is
 * not a well-formed, in-range value of a known key. */
#pragma once
#include "pdbase.h"
#include "devmode/oemdev.h"
#include "devmode/devoption.h"
#include "devmode/perpage.h"
#include "devmode/custompaper.h"
#include "model/helpers.h" /* WMORDER */
#include "stores/settingdoc.h"

#define SETTING_DIR_READ 0
#define SETTING_DIR_WRITE 1

/* Restore flags of a preset: what reading a preset may change. */
#define RESTORE_PAPER PDKEY_GROUP_PAPER         /* original size and orientation */
#define RESTORE_COPIES PDKEY_GROUP_COPIES
#define RESTORE_PAPERTYPE PDKEY_GROUP_PAPERTYPE /* the paper-type list of the trays */
#define RESTORE_OVERLAY 3
#define RESTORE_PERPAGE 4
#define RESTORE_WATERMARK 5    /* private watermarks and the order */
#define RESTORE_WM_PUBLIC 6    /* with RESTORE_WATERMARK: the shared ones too */
#define RESTORE_FLAGS 8

/* Capacities of the lists a text may fill. */
#define SETTING_MAX_PERPAGE_LISTS 10
#define SETTING_MAX_PERPAGE_ENTRIES 9999 /* pages are numbered 1 to 9999 */
#define SETTING_MAX_FORMS 1000
#define SETTING_MAX_WM_PUBLIC 30
#define SETTING_MAX_WM_PRIVATE 20
#define SETTING_MAX_WM_ORDER 50

#define EASYSET_MAGIC "VTES"
#define EASYSET_FORMAT 1

#pragma pack(push, 1)
/* The header of a stored preset and of a settings file (780 bytes). */
typedef struct tagEASYSETHEADER {
    BYTE byMagic[4];        /* "VTES" */
    DWORD dwVersion;        /* format number, 1 */
    WCHAR szName[32];
    WCHAR szComment[256];
    WCHAR szModel[32];      /* the printer's driver name */
    WCHAR szVersion[16];    /* the driver version text */
    WCHAR szSystem[32];     /* "Windows NT x64" */
    WCHAR szLanguage[8];    /* the user-interface language tag */
    BYTE byRestore[RESTORE_FLAGS];
    WORD wBuiltIn;
    WORD wIconShown;
    WORD wIconIndex;
    WORD wReserved;
    DWORD cbText;           /* bytes of the UTF-16 text that follows */
} EASYSETHEADER;

/* An overlay form of the list: a path of a form file on this computer, or a
 * form held by the printer (1,040 bytes). */
typedef struct tagFORMENTRY {
    union {
        WCHAR szPath[520];
        struct {
            CHAR szFname[41];
            CHAR szFormName[64];
            BYTE byReserved[3];
            LONG nFormNumber;
        } Prn;
    };
} FORMENTRY;
#pragma pack(pop)
static_assert(sizeof(EASYSETHEADER) == 780 && offsetof(EASYSETHEADER, byRestore) == 760 &&
                  offsetof(EASYSETHEADER, cbText) == 776, "EASYSETHEADER");
static_assert(sizeof(FORMENTRY) == 1040 && offsetof(FORMENTRY, Prn.szFormName) == 41 &&
                  offsetof(FORMENTRY, Prn.nFormNumber) == 108, "FORMENTRY");

typedef struct tagSETTINGBUNDLE {
    EASYSETHEADER Header;
    OEMDEV *pOEMDev; /* not owned */
    PERPAGELIST *apPerPageList[SETTING_MAX_PERPAGE_LISTS];
    FORMENTRY *pFormList;
    DWORD nFormCount;
    WMARKINFO *pWmPublic;
    DWORD nWmPublicCount;
    WMARKINFO *pWmPrivate;
    DWORD nWmPrivateCount;
    WMORDER *pWmOrder;
    DWORD nWmOrderCount;
    PROFINFO *pRGBSrcProf;
    DWORD nRGBSrcProfCount;
    PROFINFO *pSimProf;
    DWORD nSimProfCount;
    PROFINFO *pDestProf;
    DWORD nDestProfCount;
    DEVOPTION DevOption;
    CUSTOMPAPERDATA CustomPaper;
    BOOL bSoftOverlay; /* the model keeps overlay forms as files on this computer */
} SETTINGBUNDLE;

/* ---- the [OEMDEV] key table ------------------------------------------------ */
typedef struct tagOEMDEVKEY {
    CHAR szKey[64];  /* "PTInfoEach[3].nValue" */
    DWORD dwOffset;
    DWORD cbSize;    /* bytes of the field (texts: the whole array) */
    BYTE byKind;     /* PDFK_* of devmode/fielddesc.h, as the file writes it */
    PDKEYRULE rule;  /* the field's row: what a full text and a favourite do with it */
} OEMDEVKEY;

/* Every key a text may hold, in file order, made once from the record's
 * field list: the record's order but for the rows that say where the file
 * holds them, and the keys added later after all the others. */
const OEMDEVKEY *GetOEMDevKeyTable(DWORD *pnRows);

/* Writes the record's keys into [OEMDEV], or reads them back as each row
 * says: bFullText TRUE for a full settings text (export and import, restore
 * bytes all 1), FALSE for a favourite's text under its restore bytes. */
BOOL ExchangeOEMDEVSection(int nDir, SETTINGDOC *pDoc, BOOL bFullText, OEMDEV *pOemDev, const BYTE *pbyRestore);
/* The first [OEMDEV] key that ExchangeOEMDEVSection reads under these
 * restore flags and the document does not hold (its writer writes every
 * one; a text of an older driver lacks the keys added later, which are not
 * asked for); null when it holds them all. */
const char *FindMissingOEMDevKey(const SETTINGDOC *pDoc, BOOL bFullText, const BYTE *pbyRestore);

/* ---- the other sections ------------------------------------------------------ */
BOOL ExchangeDriverInfoSection(int nDir, SETTINGDOC *pDoc, EASYSETHEADER *pHeader);
BOOL ExchangeInterSheetSections(int nDir, SETTINGDOC *pDoc, SETTINGBUNDLE *pBundle, const BYTE *pbyRestore);
BOOL ExchangeOverlaySection(int nDir, SETTINGDOC *pDoc, SETTINGBUNDLE *pBundle, const BYTE *pbyRestore);
BOOL ExchangeWatermarkSection(BOOL bPublic, int nDir, SETTINGDOC *pDoc, SETTINGBUNDLE *pBundle,
                              const BYTE *pbyRestore);
BOOL ExchangeWatermarkOrderSection(int nDir, SETTINGDOC *pDoc, SETTINGBUNDLE *pBundle, const BYTE *pbyRestore);
BOOL ExchangeDeviceOptionSection(int nDir, SETTINGDOC *pDoc, SETTINGBUNDLE *pBundle);
BOOL ExchangeSourceTraySection(int nDir, SETTINGDOC *pDoc, SETTINGBUNDLE *pBundle);
BOOL ExchangeAcquisitionSection(int nDir, SETTINGDOC *pDoc, SETTINGBUNDLE *pBundle);
BOOL ExchangeInitialSettingSection(int nDir, SETTINGDOC *pDoc, SETTINGBUNDLE *pBundle);
BOOL ExchangeQuorideckSection(int nDir, SETTINGDOC *pDoc, SETTINGBUNDLE *pBundle);
BOOL ExchangeCustomPaperSection(int nDir, SETTINGDOC *pDoc, SETTINGBUNDLE *pBundle);

/* The preset subset: [DriverInfo], [EasySetName], [OEMDEV] without the
 * output method, the per-page lists, the forms and the watermarks, gated by
 * the header's restore flags. */
BOOL ExchangePresetSections(int nDir, SETTINGDOC *pDoc, SETTINGBUNDLE *pBundle);
/* Every section of a settings file, nothing gated. */
BOOL ExchangeAllSections(int nDir, SETTINGDOC *pDoc, SETTINGBUNDLE *pBundle);

/* A new bundle (GlobalAlloc) read from a stored preset's text, the OEMDEV
 * read into pOemDev; null on failure (pOemDev keeps what was read). */
SETTINGBUNDLE *ParsePresetSettings(HANDLE hPrinter, const EASYSETHEADER *pHeader, const WCHAR *pText,
                                   OEMDEV *pOemDev);
/* Frees the lists of the bundle (not the bundle, not pOEMDev). */
void FreeSettingBundle(SETTINGBUNDLE *pBundle);

/* ---- the strict check ---------------------------------------------------------- */
typedef struct tagSETTINGCHECK {
    DWORD nLine;       /* 1-based line of the first fault; 0 when none */
    CHAR szMsg[256];   /* what is wrong, in plain words */
    DWORD nWarnings;   /* lines the reader ignores (unknown or repeated) */
    DWORD nWarnLine;   /* the first of them */
    DWORD nWarnUnnamed; /* how many of them szWarn had no room to name */
    CHAR szWarn[512];  /* "line 12: ...; line 40: ..." */
} SETTINGCHECK;

/* TRUE when the document has an [OEMDEV] section and every line of a known
 * section is a comment, a blank line or a key of its section with a value
 * of the right form that fits its field (a text with its closing quote and
 * only known escapes), and every count is within its list's capacity and is
 * matched by entries.  What the reader ignores is read tolerantly and
 * reported in nWarnings and szWarn: an unknown section, an unknown key, a
 * second section or key of a name already given (the first is read).
 * bSoftOverlay chooses the keys of [Overlay]. */
BOOL CheckSettingSections(const SETTINGDOC *pDoc, BOOL bSoftOverlay, SETTINGCHECK *pCheck);

/* A new document of the base's sections with the file's lines over them:
 * a key the file gives takes the file's value, a key it does not name keeps
 * the base's, and a list the file gives (by its count key) replaces the
 * base's list whole.  [DriverInfo] and [EasySetName] are the file's alone;
 * sections nobody reads are left out.  A favourite's text (bFavourite,
 * IsFavouriteSettingDoc) gives only what choosing a favourite that an
 * import brought reads: the [OEMDEV] keys every favourite sets; the
 * document size, copies and paper types (no restore item is ticked on an
 * imported favourite), the person's own fields and every list keep the
 * base's.  Null when memory is short. */
SETTINGDOC *MergeSettingDoc(const SETTINGDOC *pBase, const SETTINGDOC *pFile, BOOL bSoftOverlay, BOOL bFavourite);

/* The name the settings export writes into [EasySetName]. */
#define SETTING_EXPORT_NAME "DD-SETTING"
#define SETTING_EXPORT_NAME_W WSTR("DD-SETTING")
/* Whether a settings text is a favourite's (the Edit Favourites export
 * writes one): its [EasySetName] names a favourite, where a settings export
 * writes SETTING_EXPORT_NAME.  Its name (at most 31 characters) in
 * pszName when given. */
BOOL IsFavouriteSettingDoc(const SETTINGDOC *pDoc, WCHAR pszName[32]);

/* Loads a settings file for the strict check, reading it once (a pipe as a
 * file): FALSE for a folder, for a file over 64 MiB (a file's before
 * reading it), with the line of the first
 * ill-formed UTF-8 sequence (a truncated one included), or of the last line
 * when the file does not end with CR LF (cut short); else the document in
 * *ppDoc. */
BOOL LoadSettingDocChecked(const WCHAR *pszPath, SETTINGDOC **ppDoc, SETTINGCHECK *pCheck);
/* The same of a file's bytes read once (ReadSettingFileBytes): what is
 * checked and what is taken from them are the same bytes. */
BOOL LoadSettingBytesChecked(const BYTE *pBytes, DWORD cbBytes, SETTINGDOC **ppDoc, SETTINGCHECK *pCheck);
/* The same of a UTF-16 settings text held in memory (a stored favourite's):
 * FALSE with the line of a NUL, of an LF without its CR or of a surrogate
 * without its pair, or of the last line when the text does not end with
 * CR LF; else the document in *ppDoc. */
BOOL LoadSettingTextChecked(const WCHAR *pText, DWORD cch, SETTINGDOC **ppDoc, SETTINGCHECK *pCheck);
