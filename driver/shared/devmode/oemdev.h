/* The private settings record OEMDEV (10,576 bytes) and its companion
 * records, and the driver DEVMODE that carries it.
 *
 * The driver's DEVMODE is 10,808 bytes: the 220-byte public DEVMODEW
 * (dmSpecVersion 0x401, dmSize 220, dmDriverExtra 10,588), 4 zero bytes, the
 * OEMDEV at byte 224, the signature 0x28116119 at byte 10,800 and 4 zero
 * bytes.  Every record here is byte-packed and little-endian, so 16- and
 * 32-bit fields stand at odd offsets (sizInUserDefPaperMM.cx at 81).  Stored
 * copies (printer data, presets, settings files, the spooler's DEVMODE, the
 * renderer's image) hold these bytes as they stand: nothing here may move.
 *
 * The member names are the keys of the settings text (section "OEMDEV"): a
 * row whose last column is not 0 is written under its name, a group member
 * as "group.member", an array element as "name[index]".  The column says
 * too what a favourite does with the field (PDKEYRULE, devmode/pdrecord.h):
 * PDK_PAPER, PDK_COPIES and PDK_PAPERTYPE are set only when the favourite
 * restores their group; PDK_PERSONAL is the person's own and never set by a
 * favourite; PDK_FULL travels only in a full settings text; PDK_EMPTY is
 * written empty and never read.
 *
 * A record that comes from an application or from stored data is untrusted:
 * check it with IsValidOEMDev (or the DEVMODE validator) first, and take the
 * fields that count or index something through the accessors at the end of
 * this file, which bound them by the arrays they index. */
#pragma once
#include "pdbase.h"
#include "devmode/pdrecord.h"

/* ---- identity ------------------------------------------------------------ */
#define OEMDEV_SIZE 10576u
#define OEMDEV_SIGNATURE 0x584C5053u /* the bytes "SPLX" */
#define OEMDEV_VERSION 1u
#define OEMDEV_OWNER "ZUDRO"
#define OEMDEV_PDL "PCLXL"
#define OEMDEV_CHECKSUM_WORDS 2643u /* DWORDs before dwCheckSum */

/* ---- the driver DEVMODE around it ----------------------------------------- */
#define DRVDM_SPECVERSION 0x0401
#define DRVDM_PUBLIC_SIZE 220
#define DRVDM_DRIVER_EXTRA 10588
#define DRVDM_OEMDEV_OFFSET 224
#define DRVDM_SIGNATURE_OFFSET 10800
#define DRVDM_SIZE 10808 /* dmSize + dmDriverExtra */
#define DRVDEVMODE_SIGNATURE 0x28116119u

/* ---- value codes used across modules -------------------------------------- */
#define OEMDEV_PAPER_USER 256          /* user-defined input size */
#define OEMDEV_PAPER_CUSTOM_FIRST 512  /* custom papers 512-522 */
#define OEMDEV_PAPER_CUSTOM_LAST 522
#define OEMDEV_PAPER_FORM 0x1000       /* OR the 1-based spooler form position */
#define OEMDEV_OUTSIZE_SAME1 356       /* output size follows the input paper */
#define OEMDEV_OUTSIZE_SAME2 357
#define OEMDEV_OUTSIZE_DOUBLE 358      /* the input paper's double-size sheet */
#define OEMDEV_TRAY_AUTO 7             /* nDefaultSource: the automatic tray */
#define OEMDEV_COVER_TRAY_NONE 32767   /* nFrontCoverTray/nBackCoverTray */
#define OEMDEV_TRAY_EACH_FIRST 257     /* tray of PTInfoEach[0]; the others follow */
#define OEMDEV_ORIENT_PORTRAIT 1       /* nOrientation */
#define OEMDEV_ORIENT_LANDSCAPE 2
#define OEMDEV_DUPLEX_SIMPLEX 1        /* nDuplex */
#define OEMDEV_DUPLEX_DUPLEX 2
#define OEMDEV_DUPLEX_BOOKLET 3
#define OEMDEV_NUP_2UP 1               /* nNup (bNup set) */
#define OEMDEV_NUP_6UP 3
#define OEMDEV_NUP_POSTER_FIRST 7      /* posters 2x2, 3x3, 4x4 */
#define OEMDEV_NUP_POSTER_LAST 9
#define OEMDEV_BIND_LONG_LEFT 0        /* nBinding: 0-3 long edge, 4-7 short edge */
#define OEMDEV_BIND_LONG_RIGHT 1
#define OEMDEV_BIND_LONG_TOP 2
#define OEMDEV_BIND_LONG_BOTTOM 3
#define OEMDEV_BIND_SHORT_LEFT 4
#define OEMDEV_BIND_SHORT_RIGHT 5
#define OEMDEV_BIND_SHORT_TOP 6
#define OEMDEV_BIND_SHORT_BOTTOM 7
#define OEMDEV_BIND_LONG 12
#define OEMDEV_BIND_SHORT 13
#define OEMDEV_BIND_AUTO 14
#define OEMDEV_BIND_LEFT 15
#define OEMDEV_BIND_RIGHT 16
#define OEMDEV_BIND_TOP 17
#define OEMDEV_COLOR_GREY 1            /* nColorMode */
#define OEMDEV_COMPRESS_NONE 0         /* nCompressMode */
#define OEMDEV_COMPRESS_RUNLENGTH 2
#define OEMDEV_COMPRESS_DELTAROW 3
#define OEMDEV_COMPRESS_JPEG 4
#define OEMDEV_JPEGRATE_FINE 0         /* nJpegSamplingRate: no subsampling */
#define OEMDEV_JPEGRATE_MEDIUM 1       /* colour halved across */

#define OEMDEV_TRAYS 10           /* PTInfoEach */
#define OEMDEV_SUBST_ROWS 27      /* rows of the font substitution table */
#define OEMDEV_FONTNAME_BYTES 32  /* SubTTFontName / SubPrnFontName entries */
#define OEMDEV_FONT_FAMILIES 32   /* bySubPrnFontIndex: family number 1-32 */
#define OEMDEV_DEVICE_FONTS 128   /* resident fonts: 32 families of 4 styles */
#define MSAUTH_MAX_ITEMS 10       /* MSAUTHINPUT.Item */

/* ---- small groups --------------------------------------------------------- */

/* A pair of SHORT sizes (0.1 mm unless the field says otherwise). */
#define PD_SIZE16_FIELDS(F, R)   \
    F(R, SHORT, cx, , 0, 2, 1)   \
    F(R, SHORT, cy, , 2, 2, 1)
/* A pair of LONG sizes (0.01 inch). */
#define PD_SIZE32_FIELDS(F, R)   \
    F(R, LONG, cx, , 0, 4, 1)    \
    F(R, LONG, cy, , 4, 4, 1)
/* Four SHORT margins. */
#define PD_RECT16_FIELDS(F, R)        \
    F(R, SHORT, left, , 0, 2, 1)      \
    F(R, SHORT, top, , 2, 2, 1)       \
    F(R, SHORT, right, , 4, 2, 1)     \
    F(R, SHORT, bottom, , 6, 2, 1)
/* A LONG point. */
#define PD_POINT32_FIELDS(F, R)  \
    F(R, LONG, x, , 0, 4, 1)     \
    F(R, LONG, y, , 4, 4, 1)
/* ICM method and intent: the public dmICMMethod and dmICMIntent codes. */
#define PD_COLORICMSET_FIELDS(F, R)   \
    F(R, BYTE, nMethod, , 0, 1, 1)    \
    F(R, BYTE, nIntent, , 1, 1, 1)
/* Colour settings of images, text or graphics. */
#define PD_COLORGROUP_FIELDS(F, R)        \
    F(R, BYTE, nColorChg, , 0, 1, 1)      \
    F(R, BYTE, nScreen, , 1, 1, 1)        \
    F(R, BYTE, nMkBlack, , 2, 1, 1)       \
    F(R, BYTE, nDestProfile, , 3, 1, 1)

/* ---- companion records ------------------------------------------------------ */

/* Paper-type entry of one tray (43 bytes). */
#define PD_PTINFO_FIELDS(F, R)                  \
    F(R, CHAR, szKey, [32], 0, 32, 1)           \
    F(R, LONG, nValue, , 32, 4, 1)              \
    F(R, SHORT, nPaperType2, , 36, 2, 1)        \
    F(R, SHORT, nPaperWeight, , 38, 2, 1)       \
    F(R, SHORT, nPaperColor, , 40, 2, 1)        \
    F(R, BYTE, nPaperPrePunched, , 42, 1, 1)

/* Image shift of one side (18 bytes): mm fields in 0.1 mm, _Inch fields in
 * 0.001 inch. */
#define PD_IMGSHIFTSIDE_FIELDS(F, R)            \
    F(R, BYTE, byHShift, , 0, 1, 1)             \
    F(R, BYTE, byVShift, , 1, 1, 1)             \
    F(R, SHORT, nX, , 2, 2, 1)                  \
    F(R, SHORT, nY, , 4, 2, 1)                  \
    F(R, SHORT, nInterval, , 6, 2, 1)           \
    F(R, SHORT, nOffset, , 8, 2, 1)             \
    F(R, SHORT, nX_Inch, , 10, 2, 1)            \
    F(R, SHORT, nY_Inch, , 12, 2, 1)            \
    F(R, SHORT, nInterval_Inch, , 14, 2, 1)     \
    F(R, SHORT, nOffset_Inch, , 16, 2, 1)

/* Post-inserter covers and the per-page setting (13 bytes). */
#define PD_COVERMFP_FIELDS(F, R)                \
    F(R, BYTE, bPIFCover, , 0, 1, 1)            \
    F(R, SHORT, nPIFCoverTray, , 1, 2, 1)       \
    F(R, SHORT, nPIFInsertPage, , 3, 2, 0)      \
    F(R, BYTE, bPIBCover, , 5, 1, 1)            \
    F(R, SHORT, nPIBCoverTray, , 6, 2, 1)       \
    F(R, SHORT, nPIBInsertPage, , 8, 2, 0)      \
    F(R, BYTE, bUsePerPageSet, , 10, 1, 1)      \
    F(R, SHORT, nPerPageList, , 11, 2, 1)

/* A watermark (449 bytes): the chosen one in OEMDEV, and stored ones. */
#define PD_WMARKINFO_FIELDS(F, R)               \
    F(R, CHAR, szKey, [32], 0, 32, 1)           \
    F(R, WCHAR, szWmkTitle, [32], 32, 64, 1)    \
    F(R, WCHAR, szWmkStr, [129], 96, 258, 1)    \
    F(R, WCHAR, szFontName, [32], 354, 64, 1)   \
    F(R, SHORT, nStyle, , 418, 2, 1)            \
    F(R, WORD, wSize, , 420, 2, 1)              \
    F(R, LONG, crColor, , 422, 4, 1)            \
    F(R, SHORT, nAngle, , 426, 2, 1)            \
    F(R, POINT32, ptWmkPos, , 428, 8, 1)        \
    F(R, POINT32, ptStrPOS, , 436, 8, 1)        \
    F(R, WORD, wFrame, , 444, 2, 1)             \
    F(R, BYTE, bBkGrnd, , 446, 1, 1)            \
    F(R, BYTE, bFstPg, , 447, 1, 1)             \
    F(R, BYTE, bMultiStamp, , 448, 1, 1)

/* Date/time and page-number print (23 bytes). */
#define PD_DATETIMEPAGENO_FIELDS(F, R)              \
    F(R, BYTE, bDateTime, , 0, 1, 1)                \
    F(R, SHORT, nDT_PagetoPrint, , 1, 2, 1)         \
    F(R, SHORT, nDT_Color, , 3, 2, 1)               \
    F(R, SHORT, nDT_Position, , 5, 2, 1)            \
    F(R, BYTE, bPageNo, , 7, 1, 1)                  \
    F(R, LONG, nPN_StartPage, , 8, 4, 1)            \
    F(R, LONG, nPN_StartNum, , 12, 4, 1)            \
    F(R, BYTE, bPN_PrintCoverCK, , 16, 1, 1)        \
    F(R, SHORT, nPN_PrintCover, , 17, 2, 1)         \
    F(R, SHORT, nPN_PrintNumColor, , 19, 2, 1)      \
    F(R, SHORT, nPN_PrintNumPos, , 21, 2, 1)

/* Date/time format of a stamp (8 bytes). */
#define PD_DATETIMEFORMAT_FIELDS(F, R)      \
    F(R, WORD, wDateFormat, , 0, 2, 1)      \
    F(R, LONG, bTimeFormat, , 2, 4, 1)      \
    F(R, WORD, wTimeFormat, , 6, 2, 1)

/* Colour adjustment (37 bytes) and its groups; adjustments are signed. */
#define PD_COLORMATCHMFP_FIELDS(F, R)       \
    F(R, BYTE, nType, , 0, 1, 1)            \
    F(R, CHAR, nBrightness, , 1, 1, 1)      \
    F(R, CHAR, nContrast, , 2, 1, 1)        \
    F(R, CHAR, nSaturation, , 3, 1, 1)
#define PD_COLORBALANCEMFP_FIELDS(F, R)     \
    F(R, CHAR, nCyan, , 0, 1, 1)            \
    F(R, CHAR, nMagenta, , 1, 1, 1)         \
    F(R, CHAR, nYellow, , 2, 1, 1)          \
    F(R, CHAR, nBlack, , 3, 1, 1)
#define PD_COLOROTHERSMFP_FIELDS(F, R)      \
    F(R, BYTE, nPureBlack, , 0, 1, 1)       \
    F(R, BYTE, nScreen, , 1, 1, 1)          \
    F(R, BYTE, nSmoothing, , 2, 1, 1)
#define PD_COLOREACHMFP_FIELDS(F, R)                \
    F(R, COLORMATCHMFP, Match, , 0, 4, 1)           \
    F(R, COLORBALANCEMFP, Balance, , 4, 4, 1)       \
    F(R, COLOROTHERSMFP, Others, , 8, 3, 1)
#define PD_COLORETCMFP_FIELDS(F, R)         \
    F(R, BYTE, nMatchBalance, , 0, 1, 1)    \
    F(R, BYTE, nScreenSmooth, , 1, 1, 1)
#define PD_COLORADJUSTMFP_FIELDS(F, R)                  \
    F(R, BYTE, nMatchSettings, , 0, 1, 1)               \
    F(R, BYTE, nMatchType, , 1, 1, 1)                   \
    F(R, COLORMATCHMFP, MatchAll, , 2, 4, 1)            \
    F(R, COLORBALANCEMFP, BalanceAll, , 6, 4, 1)        \
    F(R, COLOROTHERSMFP, OthersAll, , 10, 3, 1)         \
    F(R, COLOREACHMFP, EachText, , 13, 11, 1)           \
    F(R, COLOREACHMFP, EachPhoto, , 24, 11, 1)          \
    F(R, COLORETCMFP, EachEtc, , 35, 2, 1)

/* A colour profile (172 bytes); also the row of the per-user profile lists. */
#define PD_PROFINFO_FIELDS(F, R)                        \
    F(R, WCHAR, szProfileName, [41], 0, 82, 1)          \
    F(R, WCHAR, szDownloadName, [41], 82, 82, 1)        \
    F(R, DWORD, dwSrcType, , 164, 4, 1)                 \
    F(R, BYTE, byReserved, [4], 168, 4, 0)

/* Middle-server authentication answers.  Every value of an item is
 * enciphered with the stored-password cipher and followed by its enciphered
 * length; where the value lies depends on the item's kind, so the 404 bytes
 * after byte 33 are one union (MSAUTHVALUE) with a view per kind. */
#define MSAUTH_KIND_TEXT 1          /* typed text */
#define MSAUTH_KIND_NUMBER 2        /* "%ld" number */
#define MSAUTH_KIND_BOOL 3          /* two-way choice, "1" or "0" */
#define MSAUTH_KIND_DATETIME 4
#define MSAUTH_KIND_STATIC 5        /* static text: shown, never sent */
#define MSAUTH_KIND_SELECT 6        /* value of the chosen list entry */
#define MSAUTH_KIND_TABLE 7         /* control id and kind only */
#define MSAUTH_KIND_TEXTREC 9       /* text records, held as kind 1 */
#define MSAUTH_KIND_TEXTREC2 10

/* Kinds 1, 5, 9, 10: text of at most 401 bytes. */
#define PD_MSAUTHTEXT_FIELDS(F, R)              \
    F(R, BYTE, byText, [401], 0, 401, 0)        \
    F(R, BYTE, byReserved, , 401, 1, 0)         \
    F(R, SHORT, nTextLen, , 402, 2, 0)
/* Kinds 2 and 3: text of at most 17 bytes. */
#define PD_MSAUTHSHORT_FIELDS(F, R)             \
    F(R, BYTE, byText, [17], 0, 17, 0)          \
    F(R, BYTE, byReserved, , 17, 1, 0)          \
    F(R, SHORT, nTextLen, , 18, 2, 0)           \
    F(R, BYTE, byUnused, [384], 20, 384, 0)
/* One number text of a date-and-time answer after the first. */
#define PD_MSAUTHNUMTEXT_FIELDS(F, R)           \
    F(R, BYTE, byText, [17], 0, 17, 0)          \
    F(R, BYTE, byReserved, , 17, 1, 0)          \
    F(R, SHORT, nTextLen, , 18, 2, 0)
/* Kind 4: sub-kind (1 date and time, 2 date, 3 time, 4 date, time and
 * time-zone offset) and seven number texts: year, month, day, hour, minute,
 * offset hours, offset minutes. */
#define PD_MSAUTHDATETIME_FIELDS(F, R)              \
    F(R, BYTE, nSubKind, , 0, 1, 0)                 \
    F(R, BYTE, byYear, [17], 1, 17, 0)              \
    F(R, SHORT, nYearLen, , 18, 2, 0)               \
    F(R, MSAUTHNUMTEXT, Month, , 20, 20, 0)         \
    F(R, MSAUTHNUMTEXT, Day, , 40, 20, 0)           \
    F(R, MSAUTHNUMTEXT, Hour, , 60, 20, 0)          \
    F(R, MSAUTHNUMTEXT, Minute, , 80, 20, 0)        \
    F(R, MSAUTHNUMTEXT, ZoneHours, , 100, 20, 0)    \
    F(R, MSAUTHNUMTEXT, ZoneMinutes, , 120, 20, 0)  \
    F(R, BYTE, byUnused, [264], 140, 264, 0)
/* Kind 6: text of at most 33 bytes. */
#define PD_MSAUTHSELECT_FIELDS(F, R)            \
    F(R, BYTE, byText, [33], 0, 33, 0)          \
    F(R, BYTE, byReserved, , 33, 1, 0)          \
    F(R, SHORT, nTextLen, , 34, 2, 0)           \
    F(R, BYTE, byUnused, [368], 36, 368, 0)
/* The union's views, all at its byte 0. */
#define PD_MSAUTHVALUE_FIELDS(F, R)                 \
    F(R, MSAUTHTEXT, Text, , 0, 404, 0)             \
    F(R, MSAUTHSHORT, Number, , 0, 404, 0)          \
    F(R, MSAUTHDATETIME, DateTime, , 0, 404, 0)     \
    F(R, MSAUTHSELECT, Select, , 0, 404, 0)

/* One answered item (438 bytes): kinds 0, 7, 8 and from 11 on are skipped. */
#define PD_MSAUTHITEM_FIELDS(F, R)                  \
    F(R, CHAR, szControlId, [32], 0, 32, 0)         \
    F(R, BYTE, nKind, , 32, 1, 0)                   \
    F(R, BYTE, byReserved, , 33, 1, 0)              \
    F(R, MSAUTHVALUE, Value, , 34, 404, 0)

/* The answers of one middle-server screen (4,452 bytes). */
#define PD_MSAUTHINPUT_FIELDS(F, R)                     \
    F(R, LONG, nSettingId, , 0, 4, 0)                   \
    F(R, CHAR, szLanguage, [32], 4, 32, 0)              \
    F(R, SHORT, nItemCount, , 36, 2, 0)                 \
    F(R, MSAUTHITEM, Item, [10], 38, 4380, 0)           \
    F(R, CHAR, szInterimScreenId, [32], 4418, 32, 0)    \
    F(R, BYTE, byReserved, [2], 4450, 2, 0)

/* ---- the private settings record ------------------------------------------ */
/* Field kinds and codes: see the notes after the list. */
#define PD_OEMDEV_FIELDS(F, R)                                  \
    F(R, DWORD, dwSize, , 0, 4, 0)                              \
    F(R, CHAR, dwSignature, [4], 4, 4, 0)                       \
    F(R, DWORD, dwVersion, , 8, 4, 0)                           \
    F(R, DWORD, dwSize2, , 12, 4, 0)                            \
    F(R, CHAR, szOwner, [16], 16, 16, 0)                        \
    F(R, CHAR, szPDL, [16], 32, 16, 0)                          \
    F(R, LONG, bPassthruOff, , 48, 4, 1)                        \
    F(R, BYTE, byReserved1, [4], 52, 4, 0)                      \
    F(R, HANDLE, hPrinter, , 56, 8, 0)                          \
    F(R, BYTE, nOrientation, , 64, 1, PDK_PAPER)                \
    F(R, BYTE, byReserved2, , 65, 1, 0)                         \
    F(R, SHORT, nPaperSize, , 66, 2, PDK_PAPER)                 \
    F(R, SIZE16, sizPaper, , 68, 4, PDK_PAPER)                  \
    F(R, RECT16, rcMargin, , 72, 8, PDK_PAPER)                  \
    F(R, BYTE, byUnitInUserDefPaper, , 80, 1, PDK_PAPER)        \
    F(R, SIZE16, sizInUserDefPaperMM, , 81, 4, PDK_PAPER)       \
    F(R, BYTE, byReserved3, [3], 85, 3, 0)                      \
    F(R, SIZE32, sizInUserDefPaperIN, , 88, 8, PDK_PAPER)       \
    F(R, SHORT, nOutPaperSize, , 96, 2, 1)                      \
    F(R, SIZE16, sizOutPaper, , 98, 4, 1)                       \
    F(R, BYTE, byUnitOutUserDefPaper, , 102, 1, 1)              \
    F(R, SIZE16, sizOutUserDefPaperMM, , 103, 4, 1)             \
    F(R, BYTE, byReserved4, , 107, 1, 0)                        \
    F(R, SIZE32, sizOutUserDefPaperIN, , 108, 8, 1)             \
    F(R, BYTE, bScaleAuto, , 116, 1, 1)                         \
    F(R, BYTE, byReserved5, , 117, 1, 0)                        \
    F(R, SHORT, nScale, , 118, 2, 1)                            \
    F(R, SHORT, nDefaultSource, , 120, 2, 1)                    \
    F(R, SHORT, nMediaType, , 122, 2, 1)                        \
    F(R, PTINFO, PTInfoAuto, , 124, 43, PDK_PAPERTYPE)          \
    F(R, PTINFO, PTInfoEach, [10], 167, 430, PDK_PAPERTYPE)     \
    F(R, BYTE, byReserved6, , 597, 1, 0)                        \
    F(R, WORD, nCopies, , 598, 2, PDK_COPIES)                   \
    F(R, BYTE, bCollate, , 600, 1, 1)                           \
    F(R, BYTE, bJobOffset, , 601, 1, 1)                         \
    F(R, BYTE, nPrintPosition, , 602, 1, 1)                     \
    F(R, BYTE, nOutputMethod, , 603, 1, PDK_FULL)               \
    F(R, CHAR, szSecurePrintId, [17], 604, 17, 0)               \
    F(R, BYTE, bySecurePrintPass, [73], 621, 73, 0)             \
    F(R, SHORT, nSecurePrintPassLen, , 694, 2, 0)               \
    F(R, WCHAR, szBoxFileName, [31], 696, 62, 0)                \
    F(R, CHAR, szBoxNum, [17], 758, 17, 0)                      \
    F(R, BYTE, bPaperOption1, , 775, 1, 1)                      \
    F(R, BYTE, bPaperOption2, , 776, 1, 1)                      \
    F(R, BYTE, bUserAuth, , 777, 1, 1)                          \
    F(R, BYTE, nBoxHoldType, , 778, 1, 1)                       \
    F(R, CHAR, szVTUserName, [193], 779, 193, PDK_PERSONAL)     \
    F(R, CHAR, szVTUserKey, [73], 972, 73, PDK_EMPTY)           \
    F(R, BYTE, bAccountTrack, , 1045, 1, 1)                     \
    F(R, CHAR, szVTSectionName, [9], 1046, 9, PDK_PERSONAL)     \
    F(R, CHAR, szVTSectionKey, [17], 1055, 17, PDK_EMPTY)       \
    F(R, SHORT, nServerSetting, , 1072, 2, 0)                   \
    F(R, CHAR, szTreeDomainName, [81], 1074, 81, 0)             \
    F(R, CHAR, szExpenseCode, [9], 1155, 9, 0)                  \
    F(R, BYTE, byExpenseCodePass, [73], 1164, 73, 0)            \
    F(R, BYTE, byReserved7, , 1237, 1, 0)                       \
    F(R, SHORT, nExpenseCodePassLen, , 1238, 2, 0)              \
    F(R, SHORT, nFullBleed, , 1240, 2, 0)                       \
    F(R, BYTE, bNup, , 1242, 1, 1)                              \
    F(R, BYTE, nNup, , 1243, 1, 1)                              \
    F(R, BYTE, nPageLayout, , 1244, 1, 1)                       \
    F(R, BYTE, bNupBorder_ui, , 1245, 1, 1)                     \
    F(R, BYTE, bPageBorder, , 1246, 1, 1)                       \
    F(R, BYTE, nPosterMarginLine, , 1247, 1, 1)                 \
    F(R, BYTE, bRotate180, , 1248, 1, 1)                        \
    F(R, BYTE, bStopBlankPaper, , 1249, 1, 1)                   \
    F(R, BYTE, bChapterMode, , 1250, 1, 1)                      \
    F(R, CHAR, szChapterPage, [161], 1251, 161, 1)              \
    F(R, BYTE, nDuplex, , 1412, 1, 1)                           \
    F(R, BYTE, bMusenToji, , 1413, 1, PDK_EVERY.After("nFoldingMode")) \
    F(R, BYTE, nBookletOrder, , 1414, 1, 1)                     \
    F(R, BYTE, bBookletBorder, , 1415, 1, 1)                    \
    F(R, BYTE, bPrintOrder, , 1416, 1, 1)                       \
    F(R, BYTE, byNupPages, , 1417, 1, 1)                        \
    F(R, BYTE, byNupOrder, , 1418, 1, 1)                        \
    F(R, BYTE, bNupBorder, , 1419, 1, 1)                        \
    F(R, BYTE, byPosterPages, , 1420, 1, 1)                     \
    F(R, BYTE, bPosterBorder, , 1421, 1, 1)                     \
    F(R, BYTE, byBookletOrder, , 1422, 1, 1)                    \
    F(R, BYTE, byReserved8, , 1423, 1, 0)                       \
    F(R, WORD, wBookletSheets, , 1424, 2, 1)                    \
    F(R, WORD, wBookletMargin, , 1426, 2, 1)                    \
    F(R, BYTE, bBinding, , 1428, 1, 1)                          \
    F(R, BYTE, nBinding, , 1429, 1, 1)                          \
    F(R, BYTE, bBindingSame, , 1430, 1, 1)                      \
    F(R, BYTE, byBindingUnit, , 1431, 1, 1)                     \
    F(R, SHORT, nBindingUp, , 1432, 2, 1)                       \
    F(R, SHORT, nBindingDown, , 1434, 2, 1)                     \
    F(R, SHORT, nBindingUp_Inch, , 1436, 2, 1)                  \
    F(R, SHORT, nBindingDown_Inch, , 1438, 2, 1)                \
    F(R, BYTE, nBindingMode, , 1440, 1, 1)                      \
    F(R, BYTE, bImgShift, , 1441, 1, 1)                         \
    F(R, BYTE, byImageShiftUnit, , 1442, 1, 1)                  \
    F(R, BYTE, nImgShiftSetting, , 1443, 1, 1)                  \
    F(R, IMGSHIFTSIDE, ImgShiftFronSide, , 1444, 18, 1)         \
    F(R, IMGSHIFTSIDE, ImgShiftBackSide, , 1462, 18, 1)         \
    F(R, BYTE, bImgShiftBackAuto, , 1480, 1, 1)                 \
    F(R, BYTE, byReserved9, , 1481, 1, 0)                       \
    F(R, SHORT, nFrontImgShiftGap, , 1482, 2, 1)                \
    F(R, SHORT, nFrontImgShiftOutOfs, , 1484, 2, 1)             \
    F(R, SHORT, nBackImgShiftGap, , 1486, 2, 1)                 \
    F(R, SHORT, nBackImgShiftOutOfs, , 1488, 2, 1)              \
    F(R, BYTE, bStaple, , 1490, 1, 1)                           \
    F(R, BYTE, nStapleMode, , 1491, 1, 1)                       \
    F(R, BYTE, bPunch, , 1492, 1, 1)                            \
    F(R, BYTE, nPunchNum, , 1493, 1, 1)                         \
    F(R, SHORT, nOutBin, , 1494, 2, 1)                          \
    F(R, BYTE, nOutputMode, , 1496, 1, 1)                       \
    F(R, BYTE, bCenterStapleFold, , 1497, 1, 1)                 \
    F(R, BYTE, bCenterErase, , 1498, 1, 1)                      \
    F(R, BYTE, bFolding, , 1499, 1, 1)                          \
    F(R, BYTE, nFoldingMode, , 1500, 1, 1)                      \
    F(R, BYTE, bTrim, , 1501, 1, 1)                             \
    F(R, BYTE, bLayout, , 1502, 1, 1)                           \
    F(R, BYTE, nLayoutMode, , 1503, 1, 1)                       \
    F(R, BYTE, bPageLoop, , 1504, 1, 1)                         \
    F(R, BYTE, byReserved10, , 1505, 1, 0)                      \
    F(R, SHORT, nPageLoopNum, , 1506, 2, 1)                     \
    F(R, BYTE, bPileMode, , 1508, 1, 1)                         \
    F(R, BYTE, bTandem, , 1509, 1, 1)                           \
    F(R, BYTE, bPerfectBinding, , 1510, 1, 0)                   \
    F(R, BYTE, bTabImageShift, , 1511, 1, 0)                    \
    F(R, BYTE, bPaperArrangement, , 1512, 1, 1)                 \
    F(R, BYTE, nPBCoverMode, , 1513, 1, 0)                      \
    F(R, BYTE, nPBCoverTray, , 1514, 1, 0)                      \
    F(R, BYTE, bPBCoverDuplex, , 1515, 1, 0)                    \
    F(R, BYTE, bPBCoverTriming, , 1516, 1, 0)                   \
    F(R, BYTE, byPBUnit, , 1517, 1, 0)                          \
    F(R, SHORT, nPBSpineWidth, , 1518, 2, 0)                    \
    F(R, SHORT, nPBSpineWidth_Inch, , 1520, 2, 0)               \
    F(R, BYTE, byTABImageShiftUnit, , 1522, 1, 0)               \
    F(R, BYTE, byReserved11, , 1523, 1, 0)                      \
    F(R, SHORT, nTabImageShift, , 1524, 2, 0)                   \
    F(R, SHORT, nTabImageShift_Inch, , 1526, 2, 0)              \
    F(R, BYTE, bFrontCover, , 1528, 1, 1)                       \
    F(R, BYTE, nFrontCoverMode, , 1529, 1, 1)                   \
    F(R, SHORT, nFrontCoverTray, , 1530, 2, 1)                  \
    F(R, BYTE, bBackCover, , 1532, 1, 1)                        \
    F(R, BYTE, nBackCoverMode, , 1533, 1, 1)                    \
    F(R, SHORT, nBackCoverTray, , 1534, 2, 1)                   \
    F(R, BYTE, bOHP, , 1536, 1, 1)                              \
    F(R, BYTE, nOHPMode, , 1537, 1, 1)                          \
    F(R, SHORT, nOHPTray, , 1538, 2, 1)                         \
    F(R, COVERMFP, CoverMFP, , 1540, 13, 1)                     \
    F(R, BYTE, bWmk, , 1553, 1, 1)                              \
    F(R, WORD, wWmkListPos, , 1554, 2, 1)                       \
    F(R, WMARKINFO, WmkInfo, , 1556, 449, 1)                    \
    F(R, BYTE, bHeadFooter, , 2005, 1, 1)                       \
    F(R, BYTE, bNumbering, , 2006, 1, 1)                        \
    F(R, BYTE, nNumberingType, , 2007, 1, 1)                    \
    F(R, BYTE, nNumberingDensity, , 2008, 1, 1)                 \
    F(R, BYTE, nNumberingColor, , 2009, 1, 1)                   \
    F(R, BYTE, nNumberingMode, , 2010, 1, 1)                    \
    F(R, BYTE, byReserved12, , 2011, 1, 0)                      \
    F(R, SHORT, nNumberingStartNum, , 2012, 2, 1)               \
    F(R, BYTE, bDateStamp, , 2014, 1, 1)                        \
    F(R, BYTE, nDateStampType, , 2015, 1, 1)                    \
    F(R, BYTE, nDateStampMode, , 2016, 1, 1)                    \
    F(R, BYTE, bPageStamp, , 2017, 1, 1)                        \
    F(R, BYTE, nPageStampMode, , 2018, 1, 1)                    \
    F(R, BYTE, byReserved13, , 2019, 1, 0)                      \
    F(R, SHORT, nPageStampStartPage, , 2020, 2, 1)              \
    F(R, SHORT, nPageStampStartNum, , 2022, 2, 1)               \
    F(R, SHORT, nHFE_DevSetting, , 2024, 2, 1)                  \
    F(R, BYTE, bHFE_PrintHeader, , 2026, 1, 1)                  \
    F(R, BYTE, bHFE_PrintFooter, , 2027, 1, 1)                  \
    F(R, LONG, dwHFE_StartNumber, , 2028, 4, 1)                 \
    F(R, BYTE, bHFE_Digit, , 2032, 1, 1)                        \
    F(R, BYTE, nHFE_PagetoPrint, , 2033, 1, 1)                  \
    F(R, SHORT, nHFE_TextColor, , 2034, 2, 1)                   \
    F(R, BYTE, bCopyProtect, , 2036, 1, 1)                      \
    F(R, BYTE, bStamp, , 2037, 1, 1)                            \
    F(R, BYTE, nStampType, , 2038, 1, 1)                        \
    F(R, BYTE, nFixedStamp, , 2039, 1, 1)                       \
    F(R, BYTE, nRecordStamp, , 2040, 1, 1)                      \
    F(R, BYTE, bTimeDate, , 2041, 1, 1)                         \
    F(R, BYTE, nDateFormat, , 2042, 1, 1)                       \
    F(R, BYTE, nTimeFormat, , 2043, 1, 1)                       \
    F(R, BYTE, nPattern, , 2044, 1, 1)                          \
    F(R, BYTE, nPatternSize, , 2045, 1, 1)                      \
    F(R, SHORT, nAngle, , 2046, 2, 1)                           \
    F(R, BYTE, bSerialNo, , 2048, 1, 1)                         \
    F(R, BYTE, bDistributionNumber, , 2049, 1, 1)               \
    F(R, BYTE, bJobNumber, , 2050, 1, 1)                        \
    F(R, BYTE, bCompositeMethod, , 2051, 1, 1)                  \
    F(R, BYTE, nCPE_CP_Placement, , 2052, 1, 1)                 \
    F(R, BYTE, nCPE_SS_Placement, , 2053, 1, 1)                 \
    F(R, BYTE, nBackPattern, , 2054, 1, 1)                      \
    F(R, BYTE, byReserved14, , 2055, 1, 0)                      \
    F(R, SHORT, nCPE_CP_Color, , 2056, 2, 1)                    \
    F(R, SHORT, nCPE_CP_Density, , 2058, 2, 1)                  \
    F(R, SHORT, nCPE_CP_Contrast, , 2060, 2, 1)                 \
    F(R, SHORT, nCPE_SS_Color, , 2062, 2, 1)                    \
    F(R, SHORT, nCPE_SS_Density, , 2064, 2, 1)                  \
    F(R, DATETIMEPAGENO, DateTimePageNo, , 2066, 23, 1)         \
    F(R, DATETIMEFORMAT, CP_DateTime, , 2089, 8, 1)             \
    F(R, DATETIMEFORMAT, DPE_DateTime, , 2097, 8, 1)            \
    F(R, BYTE, byReserved15, [3], 2105, 3, 0)                   \
    F(R, LONG, dwStartNumber, , 2108, 4, 1)                     \
    F(R, LONG, bDigit, , 2112, 4, 1)                            \
    F(R, BYTE, bOverlay, , 2116, 1, 1)                          \
    F(R, BYTE, byReserved16, , 2117, 1, 0)                      \
    F(R, SHORT, nFormListPos, , 2118, 2, 1)                     \
    F(R, BYTE, bCreateForm, , 2120, 1, 1)                       \
    F(R, CHAR, szOvlFname_PS, [41], 2121, 41, 1)                \
    F(R, BYTE, byReserved17, [2], 2162, 2, 0)                   \
    F(R, LONG, dwOvlSrcType, , 2164, 4, 1)                      \
    F(R, BYTE, nOverlay, , 2168, 1, 1)                          \
    F(R, BYTE, nFormLaying, , 2169, 1, 1)                       \
    F(R, BYTE, nColorMode, , 2170, 1, 1)                        \
    F(R, BYTE, nColorMatch, , 2171, 1, 1)                       \
    F(R, BYTE, byReserved18, [4], 2172, 4, 0)                   \
    F(R, COLORADJUSTMFP, ColorAdjustMFP, , 2176, 37, 1)         \
    F(R, CHAR, nMonoDensity, , 2213, 1, 1)                      \
    F(R, CHAR, nMonoBrightness, , 2214, 1, 1)                   \
    F(R, CHAR, nMonoContrast, , 2215, 1, 1)                     \
    F(R, BYTE, nSelectTwoColors, , 2216, 1, 1)                  \
    F(R, COLORICMSET, ColorICM, , 2217, 2, 1)                   \
    F(R, BYTE, byResolution, , 2219, 1, 1)                      \
    F(R, SHORT, nResoH, , 2220, 2, 1)                           \
    F(R, SHORT, nResoV, , 2222, 2, 1)                           \
    F(R, SHORT, nResoHV, , 2224, 2, 1)                          \
    F(R, SHORT, nResoBit, , 2226, 2, 1)                         \
    F(R, BYTE, nColorPattern, , 2228, 1, 1)                     \
    F(R, BYTE, nCompressMode, , 2229, 1, 1)                     \
    F(R, BYTE, bGlossyMode, , 2230, 1, 1)                       \
    F(R, BYTE, bTonerSave, , 2231, 1, 1)                        \
    F(R, BYTE, bPoint4Char, , 2232, 1, 1)                       \
    F(R, BYTE, bDiminBarcode, , 2233, 1, 1)                     \
    F(R, BYTE, bColorSeparation, , 2234, 1, 1)                  \
    F(R, BYTE, bSmoothing, , 2235, 1, 1)                        \
    F(R, BYTE, nSmoothing, , 2236, 1, PDK_EVERY.After("nLowDensity")) \
    F(R, BYTE, bDraftPrint, , 2237, 1, PDK_EVERY.After("bRectOutMode")) \
    F(R, BYTE, bThinning, , 2238, 1, 1)                         \
    F(R, BYTE, nThinning, , 2239, 1, 1)                         \
    F(R, BYTE, bPrintBlack, , 2240, 1, 1)                       \
    F(R, BYTE, nPrintBlack, , 2241, 1, 1)                       \
    F(R, BYTE, bEdgeType, , 2242, 1, 1)                         \
    F(R, BYTE, nEdgeType, , 2243, 1, 1)                         \
    F(R, COLORGROUP, ColorImage, , 2244, 4, 1)                  \
    F(R, COLORGROUP, ColorChar, , 2248, 4, 1)                   \
    F(R, COLORGROUP, ColorGraphics, , 2252, 4, 1)               \
    F(R, BYTE, nColorGraphics, , 2256, 1, 1)                    \
    F(R, BYTE, byReserved19, , 2257, 1, 0)                      \
    F(R, SHORT, nSimProfileMode, , 2258, 2, 1)                  \
    F(R, PROFINFO, SimProfile, , 2260, 172, 1)                  \
    F(R, SHORT, nDestProfileMode, , 2432, 2, 1)                 \
    F(R, PROFINFO, DestProfile, , 2434, 172, 1)                 \
    F(R, BYTE, byReserved20, [2], 2606, 2, 0)                   \
    F(R, LONG, dwProfSrcType, , 2608, 4, 1)                     \
    F(R, SHORT, nCommonRGBColor, , 2612, 2, 1)                  \
    F(R, SHORT, nImageRGBColor, , 2614, 2, 1)                   \
    F(R, SHORT, nCharRGBColor, , 2616, 2, 1)                    \
    F(R, SHORT, nGraphicsRGBColor, , 2618, 2, 1)                \
    F(R, PROFINFO, CharRGBSc, , 2620, 172, 1)                   \
    F(R, PROFINFO, ImageRGBSc, , 2792, 172, 1)                  \
    F(R, PROFINFO, GraphRGBSc, , 2964, 172, 1)                  \
    F(R, SHORT, nCharDestColor, , 3136, 2, 1)                   \
    F(R, SHORT, nImageDestColor, , 3138, 2, 1)                  \
    F(R, SHORT, nGraphDestColor, , 3140, 2, 1)                  \
    F(R, PROFINFO, CharDestSc, , 3142, 172, 1)                  \
    F(R, PROFINFO, ImageDestSc, , 3314, 172, 1)                 \
    F(R, PROFINFO, GraphDestSc, , 3486, 172, 1)                 \
    F(R, BYTE, nImgEdge, , 3658, 1, 0)                          \
    F(R, BYTE, nTextEdge, , 3659, 1, 0)                         \
    F(R, BYTE, nGraphEdge, , 3660, 1, 0)                        \
    F(R, BYTE, bMatchPaperColor, , 3661, 1, 1)                  \
    F(R, SHORT, nSimCMYKGray, , 3662, 2, 1)                     \
    F(R, BYTE, nJpegCompressRatio, , 3664, 1, 1)                \
    F(R, BYTE, nJpegSamplingRate, , 3665, 1, 1)                 \
    F(R, BYTE, nTTFont, , 3666, 1, 1)                           \
    F(R, BYTE, nFontDownLoad, , 3667, 1, 1)                     \
    F(R, CHAR, SubTTFontName, [27][32], 3668, 864, 1)           \
    F(R, BYTE, bySubPrnFontIndex, [27], 4532, 27, 1)            \
    F(R, CHAR, SubPrnFontName, [27][32], 4559, 864, 1)          \
    F(R, BYTE, byReserved21, , 5423, 1, 0)                      \
    F(R, WORD, SubFontEntryNum, , 5424, 2, 1)                   \
    F(R, BYTE, byReserved22, [2], 5426, 2, 0)                   \
    F(R, LONG, SubTTFontNameNumber, [27], 5428, 108, 1)         \
    F(R, LONG, bPPTRmvWhiteBkg, , 5536, 4, 1)                   \
    F(R, BYTE, bRectOutMode, , 5540, 1, 1)                      \
    F(R, BYTE, bUserAuthentication, , 5541, 1, 0)               \
    F(R, BYTE, bAccountTracking, , 5542, 1, 0)                  \
    F(R, BYTE, bEmailNotify, , 5543, 1, PDK_PERSONAL.Later())   \
    F(R, CHAR, szEmailAddress, [128], 5544, 128, PDK_PERSONAL.Later()) \
    F(R, BYTE, byReserved23, , 5672, 1, 0)                      \
    F(R, BYTE, nUserType, , 5673, 1, 0)                         \
    F(R, WCHAR, szUserName, [81], 5674, 162, 0)                 \
    F(R, BYTE, byUserPass, [81], 5836, 81, 0)                   \
    F(R, BYTE, byReserved24, , 5917, 1, 0)                      \
    F(R, SHORT, nUserPassLen, , 5918, 2, 0)                     \
    F(R, CHAR, szDepartmentName, [9], 5920, 9, 0)               \
    F(R, BYTE, byDepartmentPass, [73], 5929, 73, 0)             \
    F(R, SHORT, nDepartmentPassLen, , 6002, 2, 0)               \
    F(R, CHAR, szAccessNumber, [5], 6004, 5, 0)                 \
    F(R, BYTE, byReserved25, [3], 6009, 3, 0)                   \
    F(R, MSAUTHINPUT, MSAuthInput, , 6012, 4452, 0)             \
    F(R, BYTE, nLowDensity, , 10464, 1, 1)                      \
    F(R, SIZE16, sizServerPaper, , 10465, 4, PDK_PAPER)         \
    F(R, BYTE, bLandscape270, , 10469, 1, 0)                    \
    F(R, BYTE, byDevFontNum, , 10470, 1, 0)                     \
    F(R, BYTE, nEasySetKind, , 10471, 1, 0)                     \
    F(R, WCHAR, szEasySetName, [32], 10472, 64, 0)              \
    F(R, WCHAR, szAppName, [16], 10536, 32, 0)                  \
    F(R, DWORD, dwAppVersion, , 10568, 4, 0)                    \
    F(R, DWORD, dwCheckSum, , 10572, 4, 0)

/* Codes (ids of trays, media, papers and options are the description's):
 *  nOrientation 1 portrait, 2 landscape; nDuplex 1 simplex, 2 duplex,
 *  3 booklet; nNup (bNup set) 1 2-up, 2 4-up, 3 6-up, 4 9-up, 5 16-up,
 *  7-9 posters 2x2, 3x3, 4x4; nBinding 0-7 long-edge left, right, top,
 *  bottom and short-edge left, right, top, bottom, 12 long edge, 13 short
 *  edge, 14 automatic, 15 left, 16 right, 17 top; nColorMode 0 full colour,
 *  1 greyscale, 2 two colours; nTTFont 0 substitute printer fonts (public
 *  DMTT_SUBDEV), 1 never (DMTT_DOWNLOAD); nFontDownLoad 0 automatic,
 *  1 outline, 2 bitmap, 3 native TrueType; nCompressMode 3 delta row, 4 JPEG;
 *  nFormListPos -1 none; nEasySetKind 0 defaults, 1 shared, 2 personal,
 *  3 changed by hand.  Enciphered fields (by...Pass, MSAUTHITEM values) hold
 *  stored-password cipher output with the length in the SHORT after them.
 *  nFullBleed (byte 1,240) is the full-bleed flag of the output paper: with
 *  1 the job's output-size word is the size's full-bleed name ("FB" before
 *  the name, "WFB" in place of a leading "WIDE").  No page sets it (the
 *  Basics template has no check box for it) and the settings text does not
 *  carry it, so it keeps what the stored record holds. */

#pragma pack(push, 1)
PD_DECLARE_RECORD(SIZE16, PD_SIZE16_FIELDS)
PD_DECLARE_RECORD(SIZE32, PD_SIZE32_FIELDS)
PD_DECLARE_RECORD(RECT16, PD_RECT16_FIELDS)
PD_DECLARE_RECORD(POINT32, PD_POINT32_FIELDS)
PD_DECLARE_RECORD(COLORICMSET, PD_COLORICMSET_FIELDS)
PD_DECLARE_RECORD(COLORGROUP, PD_COLORGROUP_FIELDS)
PD_DECLARE_RECORD(PTINFO, PD_PTINFO_FIELDS)
PD_DECLARE_RECORD(IMGSHIFTSIDE, PD_IMGSHIFTSIDE_FIELDS)
PD_DECLARE_RECORD(COVERMFP, PD_COVERMFP_FIELDS)
PD_DECLARE_RECORD(WMARKINFO, PD_WMARKINFO_FIELDS)
PD_DECLARE_RECORD(DATETIMEPAGENO, PD_DATETIMEPAGENO_FIELDS)
PD_DECLARE_RECORD(DATETIMEFORMAT, PD_DATETIMEFORMAT_FIELDS)
PD_DECLARE_RECORD(COLORMATCHMFP, PD_COLORMATCHMFP_FIELDS)
PD_DECLARE_RECORD(COLORBALANCEMFP, PD_COLORBALANCEMFP_FIELDS)
PD_DECLARE_RECORD(COLOROTHERSMFP, PD_COLOROTHERSMFP_FIELDS)
PD_DECLARE_RECORD(COLOREACHMFP, PD_COLOREACHMFP_FIELDS)
PD_DECLARE_RECORD(COLORETCMFP, PD_COLORETCMFP_FIELDS)
PD_DECLARE_RECORD(COLORADJUSTMFP, PD_COLORADJUSTMFP_FIELDS)
PD_DECLARE_RECORD(PROFINFO, PD_PROFINFO_FIELDS)
PD_DECLARE_RECORD(MSAUTHTEXT, PD_MSAUTHTEXT_FIELDS)
PD_DECLARE_RECORD(MSAUTHSHORT, PD_MSAUTHSHORT_FIELDS)
PD_DECLARE_RECORD(MSAUTHNUMTEXT, PD_MSAUTHNUMTEXT_FIELDS)
PD_DECLARE_RECORD(MSAUTHDATETIME, PD_MSAUTHDATETIME_FIELDS)
PD_DECLARE_RECORD(MSAUTHSELECT, PD_MSAUTHSELECT_FIELDS)
typedef union _MSAUTHVALUE {
    PD_MSAUTHVALUE_FIELDS(PD_FIELD_DECL, MSAUTHVALUE)
} MSAUTHVALUE, *PMSAUTHVALUE;
PD_DECLARE_RECORD(MSAUTHITEM, PD_MSAUTHITEM_FIELDS)
PD_DECLARE_RECORD(MSAUTHINPUT, PD_MSAUTHINPUT_FIELDS)
PD_DECLARE_RECORD(OEMDEV, PD_OEMDEV_FIELDS)

/* The driver's DEVMODE as the spooler and applications see it (10,808
 * bytes). */
typedef struct _OEMDEVMODE {
    DEVMODEW dmPublic;
    BYTE dmReserved1[4];
    OEMDEV oem;
    DWORD dwSignature; /* DRVDEVMODE_SIGNATURE */
    BYTE dmReserved2[4];
} OEMDEVMODE, *POEMDEVMODE;
#pragma pack(pop)

PD_CHECK_RECORD(SIZE16, PD_SIZE16_FIELDS, 4)
PD_CHECK_RECORD(SIZE32, PD_SIZE32_FIELDS, 8)
PD_CHECK_RECORD(RECT16, PD_RECT16_FIELDS, 8)
PD_CHECK_RECORD(POINT32, PD_POINT32_FIELDS, 8)
PD_CHECK_RECORD(COLORICMSET, PD_COLORICMSET_FIELDS, 2)
PD_CHECK_RECORD(COLORGROUP, PD_COLORGROUP_FIELDS, 4)
PD_CHECK_RECORD(PTINFO, PD_PTINFO_FIELDS, 43)
PD_CHECK_RECORD(IMGSHIFTSIDE, PD_IMGSHIFTSIDE_FIELDS, 18)
PD_CHECK_RECORD(COVERMFP, PD_COVERMFP_FIELDS, 13)
PD_CHECK_RECORD(WMARKINFO, PD_WMARKINFO_FIELDS, 449)
PD_CHECK_RECORD(DATETIMEPAGENO, PD_DATETIMEPAGENO_FIELDS, 23)
PD_CHECK_RECORD(DATETIMEFORMAT, PD_DATETIMEFORMAT_FIELDS, 8)
PD_CHECK_RECORD(COLORMATCHMFP, PD_COLORMATCHMFP_FIELDS, 4)
PD_CHECK_RECORD(COLORBALANCEMFP, PD_COLORBALANCEMFP_FIELDS, 4)
PD_CHECK_RECORD(COLOROTHERSMFP, PD_COLOROTHERSMFP_FIELDS, 3)
PD_CHECK_RECORD(COLOREACHMFP, PD_COLOREACHMFP_FIELDS, 11)
PD_CHECK_RECORD(COLORETCMFP, PD_COLORETCMFP_FIELDS, 2)
PD_CHECK_RECORD(COLORADJUSTMFP, PD_COLORADJUSTMFP_FIELDS, 37)
PD_CHECK_RECORD(PROFINFO, PD_PROFINFO_FIELDS, 172)
PD_CHECK_RECORD(MSAUTHTEXT, PD_MSAUTHTEXT_FIELDS, 404)
PD_CHECK_RECORD(MSAUTHSHORT, PD_MSAUTHSHORT_FIELDS, 404)
PD_CHECK_RECORD(MSAUTHNUMTEXT, PD_MSAUTHNUMTEXT_FIELDS, 20)
PD_CHECK_RECORD(MSAUTHDATETIME, PD_MSAUTHDATETIME_FIELDS, 404)
PD_CHECK_RECORD(MSAUTHSELECT, PD_MSAUTHSELECT_FIELDS, 404)
PD_CHECK_RECORD(MSAUTHVALUE, PD_MSAUTHVALUE_FIELDS, 404)
PD_CHECK_RECORD(MSAUTHITEM, PD_MSAUTHITEM_FIELDS, 438)
PD_CHECK_RECORD(MSAUTHINPUT, PD_MSAUTHINPUT_FIELDS, 4452)
PD_CHECK_RECORD(OEMDEV, PD_OEMDEV_FIELDS, OEMDEV_SIZE)

static_assert(sizeof(DEVMODEW) == DRVDM_PUBLIC_SIZE, "public DEVMODE");
static_assert(offsetof(OEMDEVMODE, oem) == DRVDM_OEMDEV_OFFSET, "OEMDEV in the DEVMODE");
static_assert(offsetof(OEMDEVMODE, dwSignature) == DRVDM_SIGNATURE_OFFSET, "DEVMODE signature");
static_assert(sizeof(OEMDEVMODE) == DRVDM_SIZE, "driver DEVMODE");
static_assert(DRVDM_PUBLIC_SIZE + DRVDM_DRIVER_EXTRA == DRVDM_SIZE, "dmSize + dmDriverExtra");
static_assert(offsetof(OEMDEV, dwCheckSum) == OEMDEV_CHECKSUM_WORDS * 4, "checksum words");
/* Where each kind keeps its length, counted from the start of the item. */
static_assert(offsetof(MSAUTHITEM, Value) + offsetof(MSAUTHTEXT, nTextLen) == 436, "text length");
static_assert(offsetof(MSAUTHITEM, Value) + offsetof(MSAUTHSHORT, nTextLen) == 52, "number length");
static_assert(offsetof(MSAUTHITEM, Value) + offsetof(MSAUTHSELECT, nTextLen) == 68, "selection length");
static_assert(offsetof(MSAUTHITEM, Value) + offsetof(MSAUTHDATETIME, ZoneMinutes) +
                  offsetof(MSAUTHNUMTEXT, nTextLen) == 172, "last date length");

/* ---- identity, checksum, validity --------------------------------------- */

/* The wrapping 32-bit sum of the 2,643 little-endian DWORDs at offsets 0 to
 * 10,571 of the record; 0 for a null record.  Reads exactly 10,572 bytes. */
DWORD CalcOEMDevChecksum(const OEMDEV *pOemDev);

/* TRUE when the 12 bytes at p are the identity words 10576, "SPLX" and 1
 * (read unaligned, little-endian).  p must hold 12 bytes. */
BOOL IsOEMDevIdentity(const void *p);

/* The OEMDEV inside a DEVMODE's driver-extra bytes: the first byte position
 * 0 .. dmDriverExtra - 13 (counted from dmSize) at which the identity words
 * stand.  A match counts only when the whole 10,576-byte record lies inside
 * the driver-extra bytes, so the result can be read whole.  cbAvail is the
 * number of bytes the caller holds at pdm; (SIZE_T)-1 trusts dmSize +
 * dmDriverExtra as the spooler does; a DEVMODE whose dmSize + dmDriverExtra
 * exceed cbAvail holds no record.  Null with ERROR_INVALID_PARAMETER for a
 * null DEVMODE, with ERROR_INVALID_DATA when there is no record. */
OEMDEV *FindOEMDevInDevMode(const DEVMODEW *pdm, SIZE_T cbAvail);

/* PDUIPROC's export: FindOEMDevInDevMode(pdm, (SIZE_T)-1).  Other modules
 * call FindOEMDevInDevMode. */
PDEXPORT OEMDEV *FindOEMDevPtr(const DEVMODEW *pdm);

/* Header checks of a record, separately (the DEVMODE validators check
 * dwSize2, owner and PDL but not the identity words). */
BOOL OEMDevHeaderValid(const OEMDEV *p);   /* dwSize2, szOwner, szPDL */
BOOL OEMDevChecksumValid(const OEMDEV *p); /* dwCheckSum */

/* A whole record read from an application or stored data: identity words,
 * dwSize2, owner "ZUDRO" and PDL "PCLXL" (compared with their terminators)
 * and the checksum.  Null gives FALSE. */
BOOL IsValidOEMDev(const OEMDEV *p);

/* Stores the checksum of the record in dwCheckSum. */
void SetOEMDevChecksum(OEMDEV *p);

/* ---- the template -------------------------------------------------------- */

/* Writes the built-in template into pOut: the header words, zero everywhere
 * else but the template's values (A4 portrait, automatic tray, one copy, the
 * nine-row font substitution table, ...).  The checksum is left 0; callers
 * that store or hand on the record set it.  pOut null: nothing. */
void BuildOEMDevTemplate(OEMDEV *pOut);

/* Clears the substitution table and writes the five built-in rows (Arial,
 * Courier New, Times New Roman, Symbol, Wingdings), then with bJapanese the
 * four Japanese faces (code page 932); SubFontEntryNum 5 or 9. */
void SetBuiltinSubstRows(OEMDEV *p, BOOL bJapanese);

/* Sum of the 32 bytes of a substitution entry (unsigned, zeros add nothing). */
LONG OEMDevFontNameNumber(const CHAR szName[OEMDEV_FONTNAME_BYTES]);

/* ---- bounded use of counts, indexes and lengths -------------------------- */

/* Rows of the substitution table in use: SubFontEntryNum, at most 27. */
static inline UINT OEMDevSubstRows(const OEMDEV *p)
{
    return p->SubFontEntryNum < OEMDEV_SUBST_ROWS ? p->SubFontEntryNum : OEMDEV_SUBST_ROWS;
}

/* Resident family number of substitution row i (1-32), or 0 when the row is
 * outside the table or its index is not a family number. */
static inline UINT OEMDevSubstFamily(const OEMDEV *p, UINT i)
{
    if (i >= OEMDEV_SUBST_ROWS) return 0;
    BYTE b = p->bySubPrnFontIndex[i];
    return (b >= 1 && b <= OEMDEV_FONT_FAMILIES) ? b : 0;
}

/* Resident device fonts offered: byDevFontNum, at most 128. */
static inline UINT OEMDevDeviceFonts(const OEMDEV *p)
{
    return p->byDevFontNum < OEMDEV_DEVICE_FONTS ? p->byDevFontNum : OEMDEV_DEVICE_FONTS;
}

/* An enciphered length that may be used with a field of cbField bytes: the
 * stored length when 0 <= len <= cbField, else 0. */
static inline UINT OEMDevCipherLen(SHORT len, UINT cbField)
{
    return (len >= 0 && (UINT)len <= cbField) ? (UINT)len : 0;
}

/* Middle-server items in use: nItemCount, 0 to 10. */
static inline UINT MsAuthItemsInUse(const MSAUTHINPUT *p)
{
    return (p->nItemCount > 0) ? (p->nItemCount < MSAUTH_MAX_ITEMS ? (UINT)p->nItemCount : MSAUTH_MAX_ITEMS) : 0;
}
