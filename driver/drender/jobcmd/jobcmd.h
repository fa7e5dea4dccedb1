/* The PJL job header: the command description file PDCMDSET.ZPD as the
 * renderer reads it, the expansion of one command template into one line,
 * the device-side encipherment of secrets, the placeholder values and the
 * composer of the job-start commands.
 *
 * Everything here reads the job through one record, JOBCMDCTX: the settings
 * image, the description's feature set, the command groups and the few
 * values of the system and the job that the placeholders stand for, and
 * writes through the output function it names.  The caller fills it at the
 * start of a job; nothing here keeps state of its own between calls. */
#pragma once
#include "pdbase.h"
#include "devmode/oemdev.h"
#include "devmode/devoption.h"
#include "feature/featureset.h"
#include "zpd/zpdfile.h"

/* ---- the command file ------------------------------------------------------ */

#define CMDSET_FILE_NAME "PDCMDSET.ZPD"
#define CMD_TEMPLATE_BYTES 512       /* a template keeps at most 511 bytes */
#define CMD_NAME_BYTES 32            /* names keep at most 31 characters */

/* One variant (a named template) and one group of variants.  Each array
 * ends with an all-zero row; an empty name ends it wherever it is walked. */
typedef struct _CMDVARIANT {
    CHAR szName[CMD_NAME_BYTES];
    CHAR szText[CMD_TEMPLATE_BYTES];
} CMDVARIANT;

typedef struct _CMDGROUP {
    CHAR szName[CMD_NAME_BYTES];
    CMDVARIANT *pVariants;            /* null: the group emits nothing */
} CMDGROUP;

/* A colour-mode row of the device description: a start-command group name
 * and the variant to use for it. */
typedef struct _COLORCMDROW {
    CHAR szName[32];
    CHAR szValue[32];
} COLORCMDROW;

/* What one PDEV keeps of the command file.  A missing section leaves its
 * array null.  The key pair of "PJL_Encryption" starts as key id 1, model
 * id 0 and takes the values the file names. */
typedef struct _CMDSET {
    CMDGROUP *pBeginPage;
    CMDGROUP *pStart;                 /* "PJL_StartCommand" */
    CMDGROUP *pEnd;                   /* "PJL_EndCommand" */
    LONG nEncKeyId;
    LONG nEncModelId;
} CMDSET;

/* Builds the three group arrays and reads the key pair from an open command
 * file; every failure leaves the affected array null.  FreeCommandSet frees
 * the arrays and nulls them. */
void LoadCommandSet(ZPDFILE *pFile, CMDSET *pSet);
/* The same from the file beside the module; all arrays null when it cannot
 * be opened. */
void LoadCommandFile(HMODULE hModule, CMDSET *pSet);
void FreeCommandSet(CMDSET *pSet);
void FreeCommandGroups(CMDGROUP *pGroups);

/* Offset of the 40-byte section header of that name (ASCII case ignored,
 * whole names), 0 when absent or at or beyond the header's end offset. */
DWORD FindCommandSection(ZPDFILE *pFile, LPCSTR pszName);
/* Reads "PJL_Encryption": "EncKeyID" and "ModelID" (keys in any case);
 * leaves the values as they are when the section is absent. */
void ReadPjlEncryption(ZPDFILE *pFile, LONG *pnKeyId, LONG *pnModelId);

/* Index of the first variant whose name equals pszName exactly, else of the
 * end row (whose empty template emits nothing).  -1 for a null array. */
int FindCommandVariant(const CMDVARIANT *pVariants, LPCSTR pszName);
/* The variants of the group of that name (exact), or null. */
const CMDVARIANT *FindCommandGroup(const CMDGROUP *pGroups, LPCSTR pszName);
/* Index of the colour-mode row of that name (exact), else of the end row;
 * -1 for a null array. */
int FindColorSettingRow(const COLORCMDROW *pRows, LPCSTR pszName);

/* Copies a text written in the description files into a value: converted
 * from the ANSI code page to UTF-8 with bUtf8, at most cbCap bytes,
 * terminated when there is room; then every pair of backslashes becomes CR
 * LF.  Always TRUE (a failed conversion gives the empty value). */
BOOL PutCommandValue(LPCSTR pszText, BOOL bUtf8, BYTE *pDst, DWORD cbCap);

/* ---- the job context ---------------------------------------------------------- */

typedef BOOL (*PFN_JOBCMDWRITE)(void *pvOut, const void *pb, DWORD cb);

/* Authentication kinds of the device option "DevUserAuthentication". */
#define JOBAUTH_DISABLED 0            /* "DevUserAuthentic_Dis" */
#define JOBAUTH_DEVICE 1              /* "DevUserAuthentic_Engin" */
#define JOBAUTH_SERVER 2              /* "DevUserAuthentic_GeneralSV" */
#define JOBAUTH_MIDDLE 3              /* "DevUserAuthentic_InterSV" */
#define JOBAUTH_OTHER 4               /* any other choice */

/* Largest per-page list the values read. */
#define JOBCMD_PERPAGE_MAX 256

/* One entry of the per-page list as its values read it. */
typedef struct _JOBPERPAGE {
    LONG nPrintType;                  /* 1, 2, 3 print; other values blank */
    LONG nPaperSource;                /* 0x7FFF: the document's tray */
    LONG fgUseTabPaper;
    LONG nStaple;
    LONG nHolePunch;
    LONG fgStapleEnd;
    CHAR szPages[21];                 /* the page-number text */
} JOBPERPAGE;

typedef struct _JOBCMDCTX {
    /* output of the lines */
    PFN_JOBCMDWRITE pfnWrite;
    void *pvWrite;

    /* the command file and the description */
    const CMDSET *pCmds;
    const COLORCMDROW *pColorModes[4]; /* "Color_Auto", "_Photo", "_Presen", "_Disable"; null when absent */
    const FEATURESET *pfs;
    const TRAYKEYINFO *pTrays;        /* built-in input trays, ended by an empty keyword */
    LONG nLanguageId;                 /* "Country" */

    /* the settings */
    const OEMDEV *pOem;
    const DEVOPTION *pDevOpt;
    LONG nAuthKind;                   /* JOBAUTH_... */
    BOOL bAccountTrackOff;            /* "DevAccountTrack" is "DevAccountTrack_Dis" */
    LONG nAuthUserKind;               /* 1 registered user, else public */
    BOOL bOpMachine;                  /* the model has the "OpMachine" option */
    CHAR szOpMachine[32];             /* keyword of its selected choice */

    /* the system and the job */
    HANDLE hPrinter;
    DWORD nJobId, nJobIdKept;
    const WCHAR *pszDocName;
    const WCHAR *pszHostName;         /* the device block's host-name text, or null */
    CHAR szDriverJobId[27];
    CHAR szDateStamp[27];
    const JOBPERPAGE *pPerPage;       /* the job's per-page list, or null */
    LONG nPerPage;
    LONG nNumberOfTab;                /* tab sheets of the list's tab paper */
    /* the list's entries as written (page texts, print types, tab sheets),
     * against which the chapter pages are renumbered; null: none */
    const struct _PAGELISTENTRY *pPageListEntries;
    LONG nPageListEntries;

    /* answers of the paper geometry and the binding resolver */
    LONG nOutPaperId;                 /* output paper id; 0 when it cannot be resolved */
    LONG cxOutSheet, cyOutSheet;      /* output sheet, 0.1 mm */
    LONG nAutoBinding;                /* binding code that automatic binding (14) stands for */
    BOOL bPrintPositionPaper;         /* the output paper allows a print position */

    /* key pair of the job: taken from the command set once, at job start */
    LONG nEncKeyId;
    LONG nEncModelId;

    /* state of the composer that the values read */
    /* Copies that the header's "CollateON" line asks the device to make
     * of the whole job (0 unless it was emitted).  The job's copies are
     * then sent once, in that line: the page writer gives each page one
     * copy, or the device would make copies of copies. */
    LONG nCollatedCopies;
    LONG nMsItem;                     /* current middle-server item */
    LONG nMsSkipped;
    BOOL bPageListExpanded;           /* the per-page list's lines were written: the
                                       * chapter pages are renumbered against it */
    LONG nPerPageIndex;               /* current per-page entry, -1 outside a list */
} JOBCMDCTX;

/* Fills the parts of a context that stay at their defaults: output,
 * settings, the description and the command set; the job's key pair is
 * taken from the command set here, once. */
void InitJobCmdContext(JOBCMDCTX *pCtx, const CMDSET *pCmds, const FEATURESET *pfs, const OEMDEV *pOem,
                       const DEVOPTION *pDevOpt, PFN_JOBCMDWRITE pfnWrite, void *pvWrite);

/* ---- expansion --------------------------------------------------------------- */

#define CMD_LINE_BYTES 1024           /* a line keeps at most 1,023 bytes */
#define CMD_VALUE_BYTES 512

/* Unquotes a stored template into pOut (zero-filled by the caller): the
 * number of bytes produced. */
DWORD UnquoteTemplate(LPCSTR pszStored, BYTE *pOut, DWORD cbOut);

/* Expands one template into one line and writes it: 1 when written or
 * dropped by "/OMIT", 0 when dropped for a malformed placeholder, a failing
 * value, or a line that would pass 1,023 bytes. */
int ExpandCommandTemplate(JOBCMDCTX *pCtx, LPCSTR pszTemplate);
/* Expands variant pszVariant of the group's variant array (nothing when
 * either is missing). */
void EmitCommandVariant(JOBCMDCTX *pCtx, const CMDVARIANT *pVariants, LPCSTR pszVariant);

/* The value of one placeholder (text from its '%'): 1 when the line may be
 * written, 0 when it must be dropped; *pcbValue and *pbyMark as the
 * expansion uses them. */
int GetCommandValue(JOBCMDCTX *pCtx, LPCSTR pszPlaceholder, BYTE *pValue, DWORD cbCap, ULONGLONG *pcbValue,
                    BYTE *pbyMark);

/* ---- device-side encipherment ----------------------------------------------- */

#define CMDENC_NONE 0
#define CMDENC_AES 1                  /* AES-256-CBC, sent in hexadecimal */
#define CMDENC_BLOCK 2                /* 64 characters, DES-ECB, 72 bytes */

/* Mode of the device: the description's "MachineEncryption". */
LONG GetDeviceEncryptionMode(const JOBCMDCTX *pCtx);
/* Key id and model id of the device for a mode (CMDENC_AES or
 * CMDENC_BLOCK): the job's pair unless the machine keyword names a row of
 * the mode's machine table.  Answers the model id. */
LONG GetDeviceKeyId(const JOBCMDCTX *pCtx, LONG nMode, LONG *pnKeyId, LONG *pnModelId);
/* Enciphers the terminated clear value in place for the device: the
 * enciphered length, the clear length in mode 0, -1 when the value cannot
 * be enciphered (too long for the framing, no room, no key material). */
LONG EncryptCommandValue(const JOBCMDCTX *pCtx, BYTE *pValue, DWORD cbCap);
/* The 64-byte block form: -1 for a text above 64 bytes or a capacity below
 * 73. */
LONG EncryptCommandValueDes(BYTE *pValue, DWORD cbCap, LONG nKeyId, LONG nModelId);

/* ---- job start ------------------------------------------------------------------ */

/* Writes the job header: the groups of "PJL_StartCommand" in file order. */
void WriteJobStartCommands(JOBCMDCTX *pCtx);
/* Writes the trailer: variant "EndJob" of group "Trailer". */
void WriteJobEndCommands(JOBCMDCTX *pCtx);
