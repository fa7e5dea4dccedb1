/* Byte layouts of the description files (*.ZPD).  The driver's readers and
 * the description compiler (tools/zpdc) both take the layouts from here, so
 * they have one source.  All numbers are little-endian; every offset is a
 * byte offset from the start of the file.  Nothing here is allocated: these
 * are images of bytes on file. */
#pragma once
#include "pdbase.h"

#pragma pack(push, 1)

/* ---- container of PDDEVDEP.ZPD, PDCOMMON.ZPD (and PDCMDSET.ZPD) ---------- */

/* First word of a file written by the compiler.  The first two bytes are
 * zero, so a string read at offset 0 (an absent string) reads as empty. */
#define ZPD_MAGIC_CONTAINER 0x445A0000u /* 00 00 'Z' 'D' */
#define ZPD_MAGIC_COMMAND 0x435A0000u   /* 00 00 'Z' 'C' */

/* Strings: at most 290 characters before the terminator. */
#define ZPD_MAX_STRING 290

typedef struct _ZPDFILEHEADER {
    DWORD dwMagic;     /* not interpreted by the readers */
    DWORD dwEndOffset; /* a section is valid only below this offset */
} ZPDFILEHEADER;

/* Section header, 52 bytes; the chain starts at offset 8.  The readers do
 * not interpret bytes 36-47: the compiler keeps the section's form and
 * record size there for its listing. */
typedef struct _ZPDSECTION {
    CHAR szName[32];
    DWORD dwFirstEntry; /* first ZPDENTRY of the section's chain */
    DWORD dwForm;       /* compiler's form code */
    DWORD dwRecordSize; /* compiler's record size (value sections: block size) */
    DWORD reserved;
    DWORD dwNext; /* next section header */
} ZPDSECTION;

/* Section index, 12 bytes, at section + 52. */
typedef struct _ZPDINDEX {
    DWORD dwCount;   /* number of records */
    DWORD dwDefault; /* the default record (its first word is a key offset) */
    DWORD dwTable;   /* dwCount record offsets, 4 bytes each */
} ZPDINDEX;

#define ZPD_SECTION_INDEX_AT 52
#define ZPD_SECTION_RANGE_AT 64

/* List entry, 16 bytes. */
typedef struct _ZPDENTRY {
    DWORD dwKey;    /* ANSI key */
    DWORD dwValueA; /* ANSI value text, 0 when none */
    DWORD dwText;   /* UTF-16 display text, 0 when none */
    DWORD dwNext;   /* next entry of the chain */
} ZPDENTRY;

/* Value block at section + 64, 48 bytes.  The third 12-byte field holds the
 * kind and the length limits of an edit rule (see ZPDEDITRULEHEAD). */
typedef struct _ZPDRANGEBLOCK {
    BYTE field[3][12];
    LONG nMin;
    LONG nMax;
    LONG nDefault;
} ZPDRANGEBLOCK;

/* The same block as an edit-field rule sees it; the rule goes on behind it
 * with four filters {mode, n, n bytes} and two 20-byte checks. */
typedef struct _ZPDEDITRULEHEAD {
    BYTE lead[24];
    DWORD dwKind;      /* 101 UTF-16 text, 102 ANSI text, 103 number */
    DWORD dwMinLength;
    DWORD dwMaxLength;
    LONG nMin;         /* 0x80000000: none */
    LONG nMax;         /* 0x80000000: none */
    LONG nDefault;
} ZPDEDITRULEHEAD;

#define ZPD_EDIT_TEXTW 101
#define ZPD_EDIT_TEXTA 102
#define ZPD_EDIT_NUMBER 103
#define ZPD_FILTER_ALLOW 106
#define ZPD_FILTER_DENY 107
#define ZPD_CHECK_FILTER 111
#define ZPD_CHECK_RANGE 112
#define ZPD_CHECK_LENGTH 113
#define ZPD_CHECK_NONE 114
#define ZPD_NO_BOUND ((LONG)0x80000000)

/* Character filter of an edit rule: {mode, n} and n bytes behind it; four
 * of them (letters, digits, symbols, double-byte) follow ZPDEDITRULEHEAD. */
typedef struct _ZPDEDITFILTER {
    DWORD dwMode; /* 0 off, ZPD_FILTER_ALLOW, ZPD_FILTER_DENY */
    DWORD cbChars;
} ZPDEDITFILTER;

typedef struct _ZPDEDITCHECK {
    DWORD dwMode;
    DWORD dwCaption; /* MessageStr rows */
    DWORD dwText;
    DWORD dwFormat1;
    DWORD dwFormat2; /* typing check: inch format row; length check: unused */
} ZPDEDITCHECK;

/* Pair, 64 bytes, and long pair, 288 bytes.  A pair section's record table
 * holds in its first word the offset of a nested ZPDINDEX {count, -, array}. */
typedef struct _ZPDPAIR {
    CHAR szKey[32];
    CHAR szValue[32];
} ZPDPAIR;

typedef struct _ZPDLONGPAIR {
    CHAR szKey[32];
    CHAR szValue[256];
} ZPDLONGPAIR;

/* ---- typed records of the record tables ---------------------------------- */
/* Where a record has a key and a display name they sit at +0 and +8, as in a
 * ZPDENTRY, so a default record reads as an entry. */

/* Option record, 148 bytes. */
typedef struct _ZPDOPTIONREC {
    DWORD dwKey;
    DWORD reserved1;
    DWORD dwName;
    LONG nId;
    CHAR szDevText[128];
    DWORD reserved2;
} ZPDOPTIONREC;

/* Input-tray / tray-form record, 156 bytes. */
typedef struct _ZPDTRAYREC {
    DWORD dwKey;
    DWORD reserved1;
    DWORD dwName;
    LONG nId;
    BYTE reserved2[8];
    LONG nValue; /* InTray: 0 = not in use, ends the list; Collate: value */
    CHAR szDevText[128]; /* Collate: two texts of 64 */
} ZPDTRAYREC;

/* Output-paper record, 320 bytes. */
typedef struct _ZPDOUTPAPERREC {
    DWORD dwKey;
    DWORD reserved1;
    DWORD dwName;
    DWORD reserved2;
    LONG nId;
    DWORD reserved3;
    LONG nWidth;  /* 0.1 mm */
    LONG nLength;
    BYTE reserved4[276];
    DWORD dwName2;
    LONG nValue1;
    LONG nValue2;
} ZPDOUTPAPERREC;

typedef struct _ZPDPAPERDOTS {
    LONG nDpi; /* 0 ends the list */
    LONG nWidth;
    LONG nLength;
} ZPDPAPERDOTS;

typedef struct _ZPDPAPERMARGINDOTS {
    LONG nDpi;
    LONG nLeft, nTop, nRight, nBottom;
} ZPDPAPERMARGINDOTS;

/* Paper-size record, 620 bytes. */
typedef struct _ZPDPAPERREC {
    DWORD dwKey;
    DWORD reserved1;
    DWORD dwName;
    DWORD reserved2;
    LONG nPaperId;
    DWORD reserved3;
    LONG nWidth;  /* 0.1 mm; UserPaper: minimum width */
    LONG nLength; /* UserPaper: minimum length */
    LONG nMaxWidth;  /* UserPaper only */
    LONG nMaxLength;
    LONG bDots;
    ZPDPAPERDOTS dots[6];
    BYTE reserved4[8];
    LONG bOpaque;
    LONG nOpaque1;
    LONG nOpaque2;
    LONG nMarginLeft; /* 0.1 mm */
    LONG nMarginTop;
    LONG nMarginRight;
    LONG nMarginBottom;
    ZPDPAPERMARGINDOTS marginDots[6];
    LONG nOpaque4[4];
    LONG bMargins;
    LONG bMarginDots;
    LONG bOpaque4;
    DWORD reserved5[2];
    DWORD dwName2;     /* caption text */
    CHAR szDevText[128];
    LONG bAutoBindingReversed;
    LONG bPrintPosition;
    CHAR szLayoutKey[32];
    LONG nLayoutId;
    LONG nLayoutWidth;
    LONG nLayoutLength;
    CHAR szLayoutData[128];
} ZPDPAPERREC;

/* Resolution record, 32 bytes; the id is the row index. */
typedef struct _ZPDRESOREC {
    DWORD dwKey;
    DWORD reserved1;
    DWORD dwName;
    DWORD reserved2[2];
    LONG nDpiH;
    LONG nDpiV;
    LONG nDpiHV;
} ZPDRESOREC;

/* Short record, 28 bytes (device options, default-only sections, tab sizes). */
typedef struct _ZPDSHORTREC {
    DWORD dwKey;
    DWORD reserved1;
    DWORD dwName;
    LONG nId;
    LONG nValue[3];
} ZPDSHORTREC;

/* Watermark record, 80 bytes. */
typedef struct _ZPDWMARKREC {
    DWORD dwKey;
    BYTE reserved1[16];
    DWORD dwTitle;
    BYTE reserved2[8];
    DWORD dwText;
    BYTE reserved3[8];
    DWORD dwFont;
    SHORT nStyle;
    WORD reserved4;
    WORD wSize;
    BYTE reserved5[6];
    SHORT nAngle;
    WORD reserved6;
    LONG nPosX;
    LONG nPosY;
    WORD wFrame;
    WORD reserved7;
    BYTE bBkGrnd;
    BYTE bFstPg;
    BYTE bMultiStamp;
    BYTE reserved8;
} ZPDWMARKREC;

/* Supplies record, 20 bytes. */
typedef struct _ZPDSUPPLYREC {
    DWORD dwKey;
    BYTE reserved1[12];
    BYTE bSupplies;
    BYTE reserved2[3];
} ZPDSUPPLYREC;

/* Machine record, 24 bytes, with its property array. */
typedef struct _ZPDMACHINEREC {
    CHAR szName[16];
    DWORD dwCount;
    DWORD dwProps; /* dwCount ZPDMACHINEPROP */
} ZPDMACHINEREC;

typedef struct _ZPDMACHINEPROP {
    CHAR szKey[16];
    CHAR szValue[16];
} ZPDMACHINEPROP;

/* Resident font filter ("XLUserDeviceFont"), 36 bytes. */
typedef struct _ZPDFONTFILTERREC {
    CHAR szFontName[32];
    DWORD bEnable;
} ZPDFONTFILTERREC;

/* Font substitution ("XLFontSubList"), 64 bytes. */
typedef struct _ZPDFONTSUBREC {
    CHAR szTrueType[32];
    CHAR szDevFont[32];
} ZPDFONTSUBREC;

/* Colour-setting command group ("ColorSettingCommand"), 40 bytes, with
 * dwCount ZPDPAIR {group name, variant}. */
typedef struct _ZPDCOLORCMDREC {
    CHAR szName[32];
    DWORD dwCount;
    DWORD dwPairs;
} ZPDCOLORCMDREC;

/* Installable unit ("InstalledUnits"), 48 bytes: the device option whose
 * choice says whether the unit is there, the choices that mean it is
 * (dwThereCount ZPDPAIR {option, choice}: choices of the unit's own option,
 * or of another option that brings the unit with it), and the settings the
 * unit serves (dwSettingCount ZPDUNITSETTING). */
typedef struct _ZPDUNITREC {
    CHAR szOption[32];
    DWORD dwThereCount;
    DWORD dwThere;
    DWORD dwSettingCount;
    DWORD dwSettings;
} ZPDUNITREC;

/* A setting a unit serves, 136 bytes: its settings key (a field of the
 * private record, "bStaple", "CoverMFP.nPIFCoverTray"), the keyword of the
 * control that shows it (its label names the setting, its sheet rule
 * greys it), the value it takes without the unit, and the values that
 * need the unit (none listed: every value but that one). */
#define ZPD_UNIT_NEEDS 8
#define ZPD_UNIT_THERE_MAX 8     /* choices of a unit's "there" */
#define ZPD_UNIT_SETTINGS_MAX 16 /* settings of a unit */
typedef struct _ZPDUNITSETTING {
    CHAR szKey[64];
    CHAR szControl[32];
    LONG nFallback;
    DWORD dwNeedCount;
    LONG nNeed[ZPD_UNIT_NEEDS];
} ZPDUNITSETTING;

/* Country record, 16 bytes: the language id in the first word. */
typedef struct _ZPDCOUNTRYREC {
    DWORD dwLangId;
    DWORD reserved[3];
} ZPDCOUNTRYREC;

/* ---- command file PDCMDSET.ZPD ------------------------------------------ */

/* Section row, 40 bytes, chained from offset 8; the 8-byte index follows. */
typedef struct _CMDSECTIONROW {
    CHAR szName[32];
    DWORD dwFirstEntry; /* "Version": first ZPDENTRY */
    DWORD dwNext;
} CMDSECTIONROW;

typedef struct _CMDINDEX {
    DWORD dwCount; /* groups (at most 512); "Version": entries */
    DWORD dwTable; /* group row offsets; "PJL_Encryption": see below */
} CMDINDEX;

#define CMD_MAX_GROUPS 512
#define CMD_MAX_TEMPLATE 511

/* Group row, 40 bytes. */
typedef struct _CMDGROUPROW {
    CHAR szName[32];
    DWORD dwVariants;
    DWORD dwFirst;
} CMDGROUPROW;

/* Variant row, 44 bytes; the variants of a group form a chain. */
typedef struct _CMDVARIANTROW {
    CHAR szName[32];
    DWORD dwLength; /* template bytes including the NUL */
    DWORD dwTemplate;
    DWORD dwNext;
} CMDVARIANTROW;

/* "PJL_Encryption": index.dwTable = X; at X a word Y; at Y a
 * CMDPAIRINDEX; then dwCount ZPDPAIR. */
typedef struct _CMDPAIRINDEX {
    DWORD dwCount;
    DWORD dwPairs;
} CMDPAIRINDEX;

/* ---- constraint file PDUICORE.ZPD --------------------------------------- */

typedef struct _CONSTRHEADER {
    LONG nRules;
    DWORD dwRules;
    DWORD reserved1;
    DWORD nConds;
    DWORD dwConds;
    DWORD reserved2;
    DWORD nTokens;
    DWORD dwTokens;
    DWORD reserved3;
    DWORD nActions;
    DWORD dwActions;
    DWORD reserved4;
    CHAR szVerKey[64];    /* "Ver_Cst" */
    CHAR szVerValue[128]; /* ANSI version text */
} CONSTRHEADER;

typedef struct _CONSTRCOND {
    WCHAR szFeature[32];
    WCHAR szValue[32];
    DWORD nOperator; /* conditions only */
} CONSTRCOND;

/* Rule as stored on file, 292 bytes. */
typedef struct _CONSTRRULEFILE {
    DWORD nType;
    BYTE nConds;
    BYTE pad1[3];
    DWORD reserved1;
    LONG nTokens;
    DWORD reserved2;
    CONSTRCOND subject;
    CONSTRCOND target;
    BYTE nActions;
    BYTE pad2[3];
    DWORD reserved3;
} CONSTRRULEFILE;

typedef struct _CONSTRACTION {
    DWORD nAction;
    DWORD nParam;
} CONSTRACTION;

#define CONSTR_TOK_AND 1003
#define CONSTR_TOK_OR 1004
#define CONSTR_OP_EQ 1005
#define CONSTR_OP_NE 1006
#define CONSTR_OP_LT 1009
#define CONSTR_OP_GT 1010
#define CONSTR_OP_LE 1011
#define CONSTR_OP_LE_ALT 1012 /* a second code of "at most" that rule files may carry */
#define CONSTR_OP_GE 1013
#define CONSTR_OP_GE_ALT 1014 /* a second code of "at least" */
#define CONSTR_TOK_END 1017
#define CONSTR_RULE_DEPEND 1022
#define CONSTR_RULE_PROHIBIT 1023
#define CONSTR_RULE_HINT 1024
#define CONSTR_RULE_PERPAGE 1025
#define CONSTR_ACT_DISABLE 1028
#define CONSTR_ACT_CHANGEMSG 1029
#define CONSTR_ACT_PROHIBIT 1030
#define CONSTR_ACT_STOPICON 1031
#define CONSTR_ACT_EVALUATE 1032

#pragma pack(pop)

#ifdef __cplusplus
#define ZPD_LAYOUT_SIZE(t, n) static_assert(sizeof(t) == (n), #t " size")
#define ZPD_LAYOUT_AT(t, f, n) static_assert(offsetof(t, f) == (n), #t "." #f)
ZPD_LAYOUT_SIZE(ZPDFILEHEADER, 8);
ZPD_LAYOUT_SIZE(ZPDSECTION, 52);
ZPD_LAYOUT_AT(ZPDSECTION, dwForm, 36);
ZPD_LAYOUT_AT(ZPDSECTION, dwNext, 48);
ZPD_LAYOUT_SIZE(ZPDINDEX, 12);
ZPD_LAYOUT_SIZE(ZPDENTRY, 16);
ZPD_LAYOUT_SIZE(ZPDRANGEBLOCK, 48);
ZPD_LAYOUT_SIZE(ZPDEDITRULEHEAD, 48);
ZPD_LAYOUT_SIZE(ZPDEDITFILTER, 8);
ZPD_LAYOUT_SIZE(ZPDEDITCHECK, 20);
ZPD_LAYOUT_SIZE(ZPDPAIR, 64);
ZPD_LAYOUT_SIZE(ZPDLONGPAIR, 288);
ZPD_LAYOUT_SIZE(ZPDOPTIONREC, 148);
ZPD_LAYOUT_SIZE(ZPDTRAYREC, 156);
ZPD_LAYOUT_AT(ZPDTRAYREC, nValue, 24);
ZPD_LAYOUT_SIZE(ZPDOUTPAPERREC, 320);
ZPD_LAYOUT_AT(ZPDOUTPAPERREC, dwName2, 308);
ZPD_LAYOUT_SIZE(ZPDPAPERREC, 620);
ZPD_LAYOUT_AT(ZPDPAPERREC, dots, 44);
ZPD_LAYOUT_AT(ZPDPAPERREC, bOpaque, 124);
ZPD_LAYOUT_AT(ZPDPAPERREC, nMarginLeft, 136);
ZPD_LAYOUT_AT(ZPDPAPERREC, marginDots, 152);
ZPD_LAYOUT_AT(ZPDPAPERREC, nOpaque4, 272);
ZPD_LAYOUT_AT(ZPDPAPERREC, bMargins, 288);
ZPD_LAYOUT_AT(ZPDPAPERREC, dwName2, 308);
ZPD_LAYOUT_AT(ZPDPAPERREC, szDevText, 312);
ZPD_LAYOUT_AT(ZPDPAPERREC, bAutoBindingReversed, 440);
ZPD_LAYOUT_AT(ZPDPAPERREC, szLayoutKey, 448);
ZPD_LAYOUT_AT(ZPDPAPERREC, nLayoutId, 480);
ZPD_LAYOUT_AT(ZPDPAPERREC, szLayoutData, 492);
ZPD_LAYOUT_SIZE(ZPDRESOREC, 32);
ZPD_LAYOUT_AT(ZPDRESOREC, nDpiH, 20);
ZPD_LAYOUT_SIZE(ZPDSHORTREC, 28);
ZPD_LAYOUT_SIZE(ZPDWMARKREC, 80);
ZPD_LAYOUT_AT(ZPDWMARKREC, dwTitle, 20);
ZPD_LAYOUT_AT(ZPDWMARKREC, dwText, 32);
ZPD_LAYOUT_AT(ZPDWMARKREC, dwFont, 44);
ZPD_LAYOUT_AT(ZPDWMARKREC, wSize, 52);
ZPD_LAYOUT_AT(ZPDWMARKREC, nAngle, 60);
ZPD_LAYOUT_AT(ZPDWMARKREC, nPosX, 64);
ZPD_LAYOUT_AT(ZPDWMARKREC, wFrame, 72);
ZPD_LAYOUT_AT(ZPDWMARKREC, bBkGrnd, 76);
ZPD_LAYOUT_SIZE(ZPDSUPPLYREC, 20);
ZPD_LAYOUT_SIZE(ZPDMACHINEREC, 24);
ZPD_LAYOUT_SIZE(ZPDMACHINEPROP, 32);
ZPD_LAYOUT_SIZE(ZPDFONTFILTERREC, 36);
ZPD_LAYOUT_SIZE(ZPDFONTSUBREC, 64);
ZPD_LAYOUT_SIZE(ZPDCOLORCMDREC, 40);
ZPD_LAYOUT_SIZE(ZPDCOUNTRYREC, 16);
ZPD_LAYOUT_SIZE(ZPDUNITREC, 48);
ZPD_LAYOUT_SIZE(ZPDUNITSETTING, 136);
ZPD_LAYOUT_SIZE(CMDSECTIONROW, 40);
ZPD_LAYOUT_SIZE(CMDINDEX, 8);
ZPD_LAYOUT_SIZE(CMDGROUPROW, 40);
ZPD_LAYOUT_SIZE(CMDVARIANTROW, 44);
ZPD_LAYOUT_SIZE(CONSTRHEADER, 240);
ZPD_LAYOUT_AT(CONSTRHEADER, szVerKey, 48);
ZPD_LAYOUT_AT(CONSTRHEADER, szVerValue, 112);
ZPD_LAYOUT_SIZE(CONSTRCOND, 132);
ZPD_LAYOUT_SIZE(CONSTRRULEFILE, 292);
ZPD_LAYOUT_AT(CONSTRRULEFILE, nTokens, 12);
ZPD_LAYOUT_AT(CONSTRRULEFILE, subject, 20);
ZPD_LAYOUT_AT(CONSTRRULEFILE, target, 152);
ZPD_LAYOUT_AT(CONSTRRULEFILE, nActions, 284);
ZPD_LAYOUT_SIZE(CONSTRACTION, 8);
#undef ZPD_LAYOUT_SIZE
#undef ZPD_LAYOUT_AT
#endif
