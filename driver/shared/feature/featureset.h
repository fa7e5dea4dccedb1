/* The feature set: the in-memory picture of the device description
 * PDDEVDEP.ZPD (capability fields, value limits, device facts and one array
 * of option rows per selectable feature), its option rows and the machine
 * table.  Every record here is byte-packed; many fields stand at odd
 * offsets. */
#pragma once
#include "pdbase.h"
#include <stddef.h>

#pragma pack(push, 1)

/* ---- option rows --------------------------------------------------------
 * Every option row starts with the same 48-byte head:
 *   0 cbSize (the stride of its array), 4 keyword (ANSI, at most 31
 *   characters), 36 option id, 40 unavailable flag (set by the constraint
 *   code, 0 as built), 44 row marker 0x7F03, 46 reserved, 48 display name.
 * An array ends at the first row whose keyword is empty. */
#define OPTIONITEM_MARKER 0x7F03
/* The members land directly in each row type, so code writes row->nId with no inner struct name.
   Because the row types here all begin with these same 48 bytes, one routine can walk any list
   through POPTIONITEM. A member added or resized here shifts every later field of every row type
   at once and trips the size checks at the end of the header. */
#define OPTIONITEM_HEAD   \
    DWORD cbSize;         \
    CHAR szKeyword[32];   \
    LONG nId;             \
    LONG nUnavailable;    \
    WORD wMarker;         \
    WORD wReserved;

/* This is a view of a row's head, not an array element. To reach the next row, add cbSize bytes to
   the row's address; p + 1 on a POPTIONITEM moves only 48 bytes and lands in the display name or
   value of the same row. Test szKeyword[0] before using a row, since the end row carries no
   option. */
typedef struct tagOPTIONITEM {
    OPTIONITEM_HEAD
} OPTIONITEM, *POPTIONITEM;

/* 144 bytes: NME_Density, Smoothing_op, Thinning_op, BindingEdge_MFP, the
 * special tray lists, the media-type list and the device-option choices. */
typedef struct tagOPTROW144 {
    /* The head and a 48-character name make 48 + 96 = 144 bytes. There is no ANSI text field, so
       code that needs szText cannot take these rows. */
    OPTIONITEM_HEAD
    WCHAR szName[48];
} OPTROW144, *POPTROW144;

/* 240 bytes: MediaType, MediaWeight, MediaColor, Combination, Folding,
 * OutputOrder, PerPageListPrintType, MediaPrePunched, PerPageListStaple. */
typedef struct tagOPTROW240 {
    /* The name holds 32 characters here but 48 in OPTROW272, terminator included, so a copy must
       be bounded by the row type at hand. */
    OPTIONITEM_HEAD
    WCHAR szName[32];
    /* Starts at 48 + 64 = 112. In an OPTROW272 the same offset is still inside szName, so a row
       read through the wrong type yields part of a name instead of the text. */
    CHAR szText[128];
} OPTROW240, *POPTROW240;

/* 272 bytes: OutputTray, OutputMethod, OvlForm_Location, Prof_Location,
 * OHP_Interleave, PaperArrangement. */
typedef struct tagOPTROW272 {
    OPTIONITEM_HEAD
    WCHAR szName[48];
    /* Starts at 48 + 96 = 144, behind the longer name. */
    CHAR szText[128];
} OPTROW272, *POPTROW272;

/* 288 bytes: Staple and HolePunch; the twelve positions are filled after
 * the build by the display-text loader. */
typedef struct tagOPTROW288 {
    OPTIONITEM_HEAD
    WCHAR szName[32];
    CHAR szText[128];
    /* The layout matches OPTROW240 up to this point, so the head, name and text can be read the
       same way in both. The stride still differs, 288 against 240, and stepping must follow
       cbSize. The positions are not valid until the display-text loader has run. */
    LONG nPosition[12];
} OPTROW288, *POPTROW288;

/* 256 bytes: input trays. */
typedef struct tagINTRAYITEM {
    OPTIONITEM_HEAD
    WCHAR szName[32];
    CHAR szText[128];
    /* Keeps the stride at 256 bytes; the fields before it end at 240. Without it the row would
       have the size of an OPTROW240. */
    BYTE byReserved[16];
} INTRAYITEM, *PINTRAYITEM;

/* 120 bytes: resolutions; the id is the row's index. */
typedef struct tagRESOLUTIONITEM {
    /* Because the id equals the index, a resolution id can select its row directly, with id 0 as
       the first row. That shortcut does not carry over to lists whose ids come from elsewhere,
       such as the paper sizes. Inserting or moving a row changes the ids of the rows behind it. */
    OPTIONITEM_HEAD
    WCHAR szName[32];
    /* The four values are 16-bit and fill bytes 112 to 119, so each is limited to 32767. */
    SHORT nResoH;
    SHORT nResoV;
    SHORT nResoHV;
    SHORT nResoBit;
} RESOLUTIONITEM, *PRESOLUTIONITEM;

/* 156 bytes: tab paper sizes. */
typedef struct tagTABPAPERITEM {
    OPTIONITEM_HEAD
    WCHAR szName[48];
    /* Begins at byte 144, where OPTROW272 has its text; the two row types share only the head and
       the name. */
    LONG nValue[3];
} TABPAPERITEM, *PTABPAPERITEM;

/* 180 bytes: collation; no display name. */
typedef struct tagCOLLATEITEM {
    /* The value takes the place of the display name right behind the head, at byte 48. Generic
       code that shows a name for any row must leave this type out, or it would read the number and
       the texts as wide characters. */
    OPTIONITEM_HEAD
    LONG nValue;
    CHAR szText1[64];
    CHAR szText2[64];
} COLLATEITEM, *PCOLLATEITEM;

/* 440 bytes: output paper sizes; both names are kept twice. */
typedef struct tagOUTPAPERITEM {
    OPTIONITEM_HEAD
    WCHAR szName[48];
    /* Second copy of szName, as szSecondName2 is of szSecondName. Code that changes a name has two
       fields to write, or the copies drift apart. */
    WCHAR szName2[48];
    WCHAR szSecondName[48];
    WCHAR szSecondName2[48];
    /* Follows four names of 96 bytes each: 48 + 4 * 96 = 432. */
    LONG nValue[2];
} OUTPAPERITEM, *POUTPAPERITEM;

/* 112 bytes: the trays of the media-type list. */
typedef struct tagMTLTRAYITEM {
    /* The name is 32 characters long, unlike the 48 of the special tray lists in OPTROW144, and
       there is no text as in INTRAYITEM. The three kinds of tray row are therefore not
       interchangeable, though their heads are. */
    OPTIONITEM_HEAD
    WCHAR szName[32];
} MTLTRAYITEM, *PMTLTRAYITEM;

typedef struct tagPAPERDOTSIZE {
    /* A reader must also stop after the last array element: a row has room for six entries, and
       when all six are used no zero entry follows. */
    LONG nResolution; /* dpi; 0 ends the list */
    LONG nWidth;      /* dots */
    LONG nLength;     /* dots */
} PAPERDOTSIZE;

typedef struct tagPAPERRESMARGIN {
    LONG nResolution; /* dpi */
    /* The unit depends on nResolution, so margins of two entries cannot be compared directly. A
       margin of 5.0 mm is 50 in units of 0.1 mm, but about 118 dots at 600 dpi and about 59 at 300
       dpi. */
    RECT rcMargin;    /* dots at that resolution */
} PAPERRESMARGIN;

/* 1,004 bytes: paper sizes; the id is the DEVMODE paper size. */
typedef struct tagPAPERSIZEITEM {
    /* The id is not an index. DMPAPER_A4 is 9, yet element 9 of the array is simply its tenth row,
       so a paper size has to be found by walking the rows and comparing nId. */
    OPTIONITEM_HEAD
    WCHAR szName[48];
    /* The four names stand at the same offsets as in OUTPAPERITEM, 48, 144, 240 and 336; the rows
       part from byte 432 on. */
    WCHAR szName2[48];
    WCHAR szSecondName[48];
    WCHAR szSecondName2[48];
    CHAR szText[128];
    /* Same unit as dmPaperWidth and dmPaperLength in DEVMODE, so a width of 210.0 mm is stored as
       2100. */
    LONG nPaperWidth;  /* 0.1 mm */
    LONG nPaperLength; /* 0.1 mm */
    LONG bPaperDotSize;
    /* Six entries of 12 bytes fill bytes 572 to 643. */
    PAPERDOTSIZE PaperDotSize[6];
    LONG bPaperValues;
    LONG nPaperValues[2];
    RECT rcPaperMargin; /* 0.1 mm */
    /* Holds margins in dots per resolution, while rcPaperMargin just before it is in 0.1 mm. The
       two must not be mixed without converting by the entry's resolution. */
    PAPERRESMARGIN PaperResMargin[6];
    RECT rcPaperExtra;
    /* This flag and the two after it stand behind the rectangles and margins they are named after,
       whereas bPaperDotSize and bPaperValues stand directly before theirs. Keep that order when
       adding fields, as the offsets are checked. */
    LONG bPaperMargin;
    LONG bPaperResMargin;
    LONG bPaperExtra;
    LONG bAutoBindReverse;
    /* Belongs to one paper size; FEATURECAPS has a field of the same name for the whole device. */
    LONG bPrintPosition;
    LONG bCustomDefined;
    CHAR szLayoutKey[32];
    LONG nLayoutValues[3];
    CHAR szLayoutText[128];
} PAPERSIZEITEM, *PPAPERSIZEITEM;

/* ---- machine table ------------------------------------------------------ */
typedef struct tagMACHINEPAIR {
    /* Key and value are fixed 16-byte fields, so a string that must stay terminated has at most 15
       characters. */
    CHAR szKey[16];
    CHAR szValue[16];
} MACHINEPAIR, *PMACHINEPAIR;

/* One machine; nPairs counts the zero pair that ends pPairs. */
typedef struct tagMACHINEINFO {
    CHAR szName[16];
    /* With three real pairs the count is 4: indexes 0 to 2 hold data and index 3 is the zero pair.
       A loop that uses the count as it stands also visits the end pair. */
    LONG nPairs;
    /* A separate array, so copying a MACHINEINFO copies only the pointer and both records then
       share the same pairs. The pointer stands at byte 20, which is not a multiple of 8. */
    PMACHINEPAIR pPairs;
} MACHINEINFO, *PMACHINEINFO;

/* ---- capability fields --------------------------------------------------
 * 127 signed 32-bit fields from section "FeatureSetting", field i at byte
 * 4 * i, each named after its key. */
#define FEATURE_CAP_COUNT 127

/* The position of a field is part of its meaning, since field i must stay at byte 4 * i. A new
   field can only go at the end, with the count raised, and even then it moves everything behind
   caps in FEATURESET. Fields must stay 32 bits wide; a BYTE or SHORT would shift all later ones. */
typedef struct tagFEATURECAPS {
    LONG bSeparatePagePrint;        /*   0 */
    LONG bSeparatePagePrintDriver;  /*   1 */
    LONG bSeparator_HostName;       /*   2 */
    LONG bSeparator_AccessNum;      /*   3 */
    LONG bOHP_Interleave;           /*   4 */
    LONG bOHP_Interleave_op;        /*   5 */
    LONG bDlg_ColorAdjust;          /*   6 */
    LONG nDlg_ColorAdjustType;      /*   7 */
    LONG bColorSeparation;          /*   8 */
    LONG bTonerSave;                /*   9 */
    LONG bPoint4Character;          /*  10 */
    LONG bDiminBarcode;             /*  11 */
    LONG bImageCompression;         /*  12 */
    LONG bQualityOption;            /*  13 */
    LONG bDnst_TonerSave;           /*  14 */
    LONG bDnst_DraftPrint;          /*  15 */
    LONG bSmoothing;                /*  16 */
    LONG bSmoothing_op;             /*  17 */
    LONG bThinning;                 /*  18 */
    LONG bThinning_op;              /*  19 */
    LONG bEdgeType;                 /*  20 */
    LONG bEdgeType_op;              /*  21 */
    LONG bPatternQuality;           /*  22 */
    LONG bColorProfileSource;       /*  23 */
    LONG bColorAdjustIccProf;       /*  24 */
    LONG nDlg_ColorSetting;         /*  25 */
    LONG bPaperOption1;             /*  26 */
    LONG bPaperOption2;             /*  27 */
    LONG bPoster;                   /*  28 */
    LONG bPerPageSetting;           /*  29 */
    LONG bPICover;                  /*  30 */
    LONG bMediaTypeDetail;          /*  31 */
    LONG bMediaWeight;              /*  32 */
    LONG bMediaColor;               /*  33 */
    LONG bMediaPrePunched;          /*  34 */
    LONG bJobOffset;                /*  35 */
    LONG bBoxSave;                  /*  36 */
    LONG bEngine2in1;               /*  37 */
    LONG bChapter;                  /*  38 */
    LONG bBookletPrint;             /*  39 */
    LONG bBindingEdge;              /*  40 */
    LONG bBindingShift;             /*  41 */
    LONG bImageShift;               /*  42 */
    LONG bImageShift_SwitchSetup;   /*  43 */
    /* Fills three positions so that bStaple stays field 47, at byte 188. Removing it would move
       every later capability down by 12 bytes. */
    LONG nReserved44[3];            /*  44-46 */
    LONG bStaple;                   /*  47 */
    LONG bHolePunch;                /*  48 */
    LONG bCenterStaple;             /*  49 */
    LONG bCenterErase;              /*  50 */
    LONG bFolding;                  /*  51 */
    LONG bAdhesiveBind;             /*  52 */
    LONG bTrim;                     /*  53 */
    LONG bDivideOutput;             /*  54 */
    LONG bOutputTray;               /*  55 */
    LONG bOutputOrder;              /*  56 */
    LONG bPileMode;                 /*  57 */
    LONG bTandem;                   /*  58 */
    LONG bPerfectBinding;           /*  59 */
    LONG bTABImageShift;            /*  60 */
    LONG bPaperArrangement;         /*  61 */
    LONG bPPS_PaperSrc;             /*  62 */
    LONG bPPS_MediaType;            /*  63 */
    LONG bPPS_Staple;               /*  64 */
    LONG bPPS_FinishStapling;       /*  65 */
    LONG bPPS_HolePunch;            /*  66 */
    LONG bPPS_TabPaper;             /*  67 */
    LONG bPPS_TabPosition;          /*  68 */
    LONG bPPS_TabPaperSetting;      /*  69 */
    LONG bDlg_MediaType_DevStatus;  /*  70 */
    LONG bPPS_InsertPage;           /*  71 */
    LONG bPPS_PunchSetting;         /*  72 */
    LONG bPPS_StapleSetting;        /*  73 */
    LONG bOverlay_DlgType;          /*  74 */
    LONG bHeaderFooter;             /*  75 */
    LONG bNumberDlg_Type;           /*  76 */
    LONG bNumberDlg_Color;          /*  77 */
    LONG bCopyProtect;              /*  78 */
    LONG bOverlay;                  /*  79 */
    LONG nPrinterOverlay_MgrType;   /*  80 */
    LONG bDateTimePage;             /*  81 */
    LONG bHeaderFooterNumber_HF;    /*  82 */
    LONG bHeaderFooterNumber_Num;   /*  83 */
    LONG nCopyProtect_DlgType;      /*  84 */
    LONG nDateTimePage_DlgType;     /*  85 */
    LONG nHeaderFooter_DlgType;     /*  86 */
    LONG b2Color;                   /*  87 */
    LONG bGlossyMode;               /*  88 */
    LONG bEMFSpool;                 /*  89 */
    LONG bUserAuthentication;       /*  90 */
    LONG bAccountTrack;             /*  91 */
    LONG bPaperSourceTraySetting;   /*  92 */
    LONG bPrintPosition;            /*  93 */
    LONG bQrDeckWebConnect;         /*  94 */
    LONG bQrDeckDataAdmin;          /*  95 */
    LONG bQrDeckPrnComplete;        /*  96 */
    LONG bFirstSheetAll;            /*  97 */
    LONG bHardSecurityMode;         /*  98 */
    LONG bUserData;                 /*  99 */
    LONG bExcelJobCtrl;             /* 100 */
    LONG bRectOutMode;              /* 101 */
    LONG bEncryptionKey;            /* 102 */
    LONG bMediaTypeInfo;            /* 103 */
    LONG bPaper_L_LargerThan_W;     /* 104 */
    LONG bVerifyAuthentic;          /* 105 */
    LONG nCustomPaperType;          /* 106 */
    LONG bImageShiftPrint;          /* 107 */
    LONG bFCoverPrint;              /* 108 */
    LONG bBCoverPrint;              /* 109 */
    LONG bOHPPrint;                 /* 110 */
    LONG bAuthenticationServerSetting; /* 111 */
    LONG bAuthenticationVerify;     /* 112 */
    LONG bPublicUserAuthentication; /* 113 */
    LONG bUserAuthentication2;      /* 114 */
    LONG bAccountTrackSetting;      /* 115 */
    LONG bMultiDepartmentMng;       /* 116 */
    LONG bEmailNotify;              /* 117 */
    LONG bTreeDomainName;           /* 118 */
    LONG bExpenseCode;              /* 119 */
    LONG bExpenseCodePassword;      /* 120 */
    LONG nWatermark_DrawType;       /* 121 */
    LONG nDlg_MediaType;            /* 122 */
    LONG bInterimAuthenticSetting;  /* 123 */
    LONG nVTPJLVer;                 /* 124 */
    LONG nPPS_LVEditLines;          /* 125 */
    LONG bUseDeviceLinkProfile;     /* 126 */
} FEATURECAPS;

/* ---- the feature set ----------------------------------------------------
 * Many fields stand at odd offsets: read and assign them, never take their
 * address (a pointer to such a field is misaligned). */
typedef struct tagFEATURESET {
    /* Placed first, so a pointer to the feature set is also the address of capability 0, and field
       i can be reached at byte 4 * i of the set. Its 127 fields end at byte 508, where the value
       limits begin. */
    FEATURECAPS caps;                  /*    0 */
    /* The maximum comes before the minimum here and for the start number, density, brightness,
       contrast and zoom, but after it for the user paper widths and lengths. Use the names, not an
       assumed order. */
    SHORT nCopiesMax;                  /*  508 */
    SHORT nCopiesMin;                  /*  510 */
    SHORT nUserWidthMin;               /*  512 */
    SHORT nUserWidthMax;               /*  514 */
    SHORT nUserLengthMin;              /*  516 */
    SHORT nUserLengthMax;              /*  518 */
    SHORT nStartNumberMax;             /*  520 */
    SHORT nStartNumberMin;             /*  522 */
    LONG nPrintRatePPM;                /*  524 */
    LONG nPrintRate;                   /*  528 */
    /* This single byte ends the natural alignment: the LONG after it stands at 533 instead of 536.
       Widening it to a LONG would move every later field by three bytes. */
    BYTE byPrintRateUnit;              /*  532 */
    LONG nPrintableWidth;              /*  533 */
    LONG bDevStaple;                   /*  537 */
    LONG bColorDevice;                 /*  541 */
    SHORT nPDLTypeMajor;               /*  545 */
    SHORT nPDLTypeMinor;               /*  547 */
    BYTE byMachineEncryption;          /*  549 */
    LONG nMachineInfo;                 /*  550 */
    /* Points to records of 28 bytes without a cbSize head, so the stepping rule of the option rows
       does not apply to them. */
    PMACHINEINFO pMachineInfo;         /*  554 */
    /* Moves the fields from here on back to odd offsets; bPaperSizeFigureMFP follows at 563, and
       the pointers behind it stay odd to the end of the record. */
    BYTE byDmColor;                    /*  562 */
    LONG bPaperSizeFigureMFP;          /*  563 */
    /* This and the other list pointers refer to arrays outside the record. A byte copy of the
       feature set shares those arrays with the original, including the nUnavailable flags that the
       constraint code writes into the rows. */
    PPAPERSIZEITEM pPaperSize;         /*  567 */
    LONG nUserPaperMinWidth;           /*  575 */
    LONG nUserPaperMaxWidth;           /*  579 */
    LONG nUserPaperMinLength;          /*  583 */
    LONG nUserPaperMaxLength;          /*  587 */
    RECT rcUserPaperMargin;            /*  591 */
    /* Same entry type and count as PaperResMargin in a paper row. With the rectangles on either
       side of it, it follows the order of margin, per-resolution margins and extra used there. Six
       entries of 20 bytes run from 607 to 726. */
    PAPERRESMARGIN UserPaperResMargin[6]; /* 607 */
    RECT rcUserPaperExtra;             /*  727 */
    POUTPAPERITEM pOutPaperSize;       /*  743 */
    /* The declared type sets the row layout. Lists that look alike can differ, as this one has
       240-byte rows and pOutputTray has 272-byte rows, so a pointer must not be assigned across
       types even though the heads match. */
    POPTROW240 pMediaType;             /*  751 */
    PINTRAYITEM pInTray;               /*  759 */
    POPTROW272 pOutputTray;            /*  767 */
    POPTROW240 pMediaWeight;           /*  775 */
    POPTROW240 pMediaColor;            /*  783 */
    PRESOLUTIONITEM pResolution;       /*  791 */
    /* Holds the four bytes that keep nCountry at 803. */
    LONG nReserved799;                 /*  799 */
    LONG nCountry;                     /*  803 */
    LONG nExcelJobCtrl;                /*  807 */
    POPTROW240 pCombination;           /*  811 */
    POPTROW240 pFolding;               /*  819 */
    POPTROW288 pHolePunch;             /*  827 */
    POPTROW240 pOutputOrder;           /*  835 */
    POPTROW240 pPerPageListPrintType;  /*  843 */
    POPTROW240 pMediaPrePunched;       /*  851 */
    POPTROW288 pStaple;                /*  859 */
    POPTROW240 pPerPageListStaple;     /*  867 */
    POPTROW272 pOutputMethod;          /*  875 */
    POPTROW272 pOvlFormLocation;       /*  883 */
    POPTROW272 pProfLocation;          /*  891 */
    /* The seven tray lists from here to pPerPageListPaperSrc stand in the same order as the
       columns of szListKey in TRAYKEYINFO. Reordering one side calls for the same change on the
       other if code relies on that match. */
    POPTROW144 pFCoverTray;            /*  899 */
    POPTROW144 pBCoverTray;            /*  907 */
    POPTROW144 pSeparatePageTray;      /*  915 */
    POPTROW144 pOHPIntTray;            /*  923 */
    POPTROW144 pPIFrontCover;          /*  931 */
    POPTROW144 pPIBackCover;           /*  939 */
    POPTROW144 pPerPageListPaperSrc;   /*  947 */
    PTABPAPERITEM pTabPaperPaperSize;  /*  955 */
    PCOLLATEITEM pCollate;             /*  963 */
    POPTROW272 pOHPInterleave;         /*  971 */
    POPTROW272 pPaperArrangement;      /*  979 */
    PMTLTRAYITEM pMediaTypeListTray;   /*  987 */
    POPTROW144 pNMEDensity;            /*  995 */
    POPTROW144 pSmoothingOp;           /* 1003 */
    POPTROW144 pThinningOp;            /* 1011 */
    POPTROW144 pBindingEdgeMFP;        /* 1019 */
    LONG nDensityMax;                  /* 1027 */
    LONG nDensityMin;                  /* 1031 */
    LONG nBrightnessMax;               /* 1035 */
    LONG nBrightnessMin;               /* 1039 */
    LONG nContrastMax;                 /* 1043 */
    LONG nContrastMin;                 /* 1047 */
    LONG nZoomMax;                     /* 1051 */
    LONG nZoomMin;                     /* 1055 */
} FEATURESET, *PFEATURESET;

/* ---- the built-in input-tray table ---------------------------------------
 * Eleven trays and an all-zero end row; "ALL_InTray" may replace the ids
 * and texts.  Columns of szListKey, in list-bit order: FCoverTray (1),
 * BCoverTray (2), SeparatePageTray (4), OHPIntTray (8), PIFrontCover (16),
 * PIBackCover (32), PerPageListPaperSrc (64). */
#define TRAYKEYINFO_ROWS 11
/* Column i goes with list bit 1 << i: column 0 is 1, column 3 is 8 and column 6 is 64. One more
   list needs a new last column and the bit 128. */
#define TRAYKEYINFO_LISTS 7

/* One row describes a tray and its key in each of the seven lists. Unlike the option rows it has
   no cbSize, so rows are stepped by sizeof, 386 bytes. TRAYKEYINFO_ROWS leaves out the end row, so
   a table with all trays and its end needs 12 elements. */
typedef struct tagTRAYKEYINFO {
    CHAR szKeyword[32];
    /* Only 16 bits wide, whereas nId in the option rows is a LONG. With packing the text starts
       right behind it at byte 34. */
    SHORT nTrayId;
    CHAR szText[128];
    CHAR szListKey[TRAYKEYINFO_LISTS][32];
} TRAYKEYINFO, *PTRAYKEYINFO;

#pragma pack(pop)

/* Sizes and offsets that stored data and other modules rely on. */
static_assert(sizeof(OPTIONITEM) == 48, "OPTIONITEM head");
/* Covers the fields that generic code reaches through the head. These checks stand after the
   pack(pop), but a struct keeps the packing in force where it was defined. */
static_assert(offsetof(OPTIONITEM, nId) == 36 && offsetof(OPTIONITEM, nUnavailable) == 40 &&
              offsetof(OPTIONITEM, wMarker) == 44, "OPTIONITEM offsets");
static_assert(sizeof(OPTROW144) == 144 && sizeof(OPTROW240) == 240 && sizeof(OPTROW272) == 272 &&
              sizeof(OPTROW288) == 288, "option rows");
/* A total size can stay right while fields inside trade places, so the offsets are checked as
   well. */
static_assert(offsetof(OPTROW240, szText) == 112 && offsetof(OPTROW272, szText) == 144 &&
              offsetof(OPTROW288, nPosition) == 240, "option row fields");
static_assert(sizeof(INTRAYITEM) == 256 && offsetof(INTRAYITEM, szText) == 112, "input-tray row");
static_assert(sizeof(RESOLUTIONITEM) == 120 && offsetof(RESOLUTIONITEM, nResoH) == 112 &&
              offsetof(RESOLUTIONITEM, nResoBit) == 118, "resolution row");
static_assert(sizeof(TABPAPERITEM) == 156 && offsetof(TABPAPERITEM, nValue) == 144, "tab paper row");
static_assert(sizeof(COLLATEITEM) == 180 && offsetof(COLLATEITEM, szText1) == 52 &&
              offsetof(COLLATEITEM, szText2) == 116, "collation row");
static_assert(sizeof(OUTPAPERITEM) == 440 && offsetof(OUTPAPERITEM, szName2) == 144 &&
              offsetof(OUTPAPERITEM, szSecondName) == 240 && offsetof(OUTPAPERITEM, szSecondName2) == 336 &&
              offsetof(OUTPAPERITEM, nValue) == 432, "output paper row");
static_assert(sizeof(MTLTRAYITEM) == 112, "media-type list tray row");
static_assert(sizeof(PAPERSIZEITEM) == 1004, "paper-size row");
/* Samples the start of each group of fields. Two neighbours of the same type between the checked
   offsets, such as nPaperWidth and nPaperLength, could be exchanged only at the cost of a failed
   check on the first; other pairs, such as bPaperResMargin and bPaperExtra, are not covered. */
static_assert(offsetof(PAPERSIZEITEM, szText) == 432 && offsetof(PAPERSIZEITEM, nPaperWidth) == 560 &&
              offsetof(PAPERSIZEITEM, PaperDotSize) == 572 && offsetof(PAPERSIZEITEM, bPaperValues) == 644 &&
              offsetof(PAPERSIZEITEM, rcPaperMargin) == 656 && offsetof(PAPERSIZEITEM, PaperResMargin) == 672 &&
              offsetof(PAPERSIZEITEM, rcPaperExtra) == 792 && offsetof(PAPERSIZEITEM, bPaperMargin) == 808 &&
              offsetof(PAPERSIZEITEM, bCustomDefined) == 828 && offsetof(PAPERSIZEITEM, szLayoutKey) == 832 &&
              offsetof(PAPERSIZEITEM, nLayoutValues) == 864 && offsetof(PAPERSIZEITEM, szLayoutText) == 876,
              "paper-size row fields");
/* The 28 bytes are 16 + 4 + 8, so this check holds only with 8-byte pointers; a 32-bit build stops
   here. */
static_assert(sizeof(MACHINEPAIR) == 32 && sizeof(MACHINEINFO) == 28, "machine table");
/* Catches an added, dropped or resized field, but not two fields that changed places. */
static_assert(sizeof(FEATURECAPS) == FEATURE_CAP_COUNT * 4, "capability fields");
/* Pins chosen fields to 4 times their index, for example field 70 at 280 and field 126 at 504.
   Fields between them are not checked one by one, so their order has to be kept by hand. */
static_assert(offsetof(FEATURECAPS, nReserved44) == 176 && offsetof(FEATURECAPS, bStaple) == 188 &&
              offsetof(FEATURECAPS, bDlg_MediaType_DevStatus) == 280 &&
              offsetof(FEATURECAPS, bHeaderFooterNumber_HF) == 328 && offsetof(FEATURECAPS, b2Color) == 348 &&
              offsetof(FEATURECAPS, bMediaTypeInfo) == 412 &&
              offsetof(FEATURECAPS, bPublicUserAuthentication) == 452 &&
              offsetof(FEATURECAPS, bInterimAuthenticSetting) == 492 &&
              offsetof(FEATURECAPS, nPPS_LVEditLines) == 500 &&
              offsetof(FEATURECAPS, bUseDeviceLinkProfile) == 504, "capability offsets");
/* The odd total comes from the three single-byte fields and the packing, with no padding at the
   end. It also depends on 8-byte pointers. */
static_assert(sizeof(FEATURESET) == 1059, "FEATURESET");
/* When a field is inserted or resized, the first offset that fails lies behind the change.
   Correcting the numbers here is not enough, since stored data and other modules use the same
   layout. */
static_assert(offsetof(FEATURESET, nCopiesMax) == 508 && offsetof(FEATURESET, nStartNumberMin) == 522 &&
              offsetof(FEATURESET, byPrintRateUnit) == 532 && offsetof(FEATURESET, nPrintableWidth) == 533 &&
              offsetof(FEATURESET, nPDLTypeMajor) == 545 && offsetof(FEATURESET, byMachineEncryption) == 549 &&
              offsetof(FEATURESET, nMachineInfo) == 550 && offsetof(FEATURESET, pMachineInfo) == 554 &&
              offsetof(FEATURESET, byDmColor) == 562 && offsetof(FEATURESET, bPaperSizeFigureMFP) == 563 &&
              offsetof(FEATURESET, pPaperSize) == 567 && offsetof(FEATURESET, nUserPaperMinWidth) == 575 &&
              offsetof(FEATURESET, rcUserPaperMargin) == 591 && offsetof(FEATURESET, UserPaperResMargin) == 607 &&
              offsetof(FEATURESET, rcUserPaperExtra) == 727 && offsetof(FEATURESET, pOutPaperSize) == 743 &&
              offsetof(FEATURESET, pResolution) == 791 && offsetof(FEATURESET, nReserved799) == 799 &&
              offsetof(FEATURESET, nCountry) == 803 && offsetof(FEATURESET, nExcelJobCtrl) == 807 &&
              offsetof(FEATURESET, pCombination) == 811 && offsetof(FEATURESET, pOutputMethod) == 875 &&
              offsetof(FEATURESET, pFCoverTray) == 899 && offsetof(FEATURESET, pPerPageListPaperSrc) == 947 &&
              offsetof(FEATURESET, pTabPaperPaperSize) == 955 && offsetof(FEATURESET, pMediaTypeListTray) == 987 &&
              offsetof(FEATURESET, pBindingEdgeMFP) == 1019 && offsetof(FEATURESET, nDensityMax) == 1027 &&
              offsetof(FEATURESET, nZoomMax) == 1051 && offsetof(FEATURESET, nZoomMin) == 1055,
              "FEATURESET offsets");
/* 32 + 2 + 128 + 7 * 32 = 386, so a change to TRAYKEYINFO_LISTS fails here until the size is
   updated too. */
static_assert(sizeof(TRAYKEYINFO) == 386, "TRAYKEYINFO");
