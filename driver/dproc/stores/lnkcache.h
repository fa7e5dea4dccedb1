/* The middle-server control items of a device, kept per user and printer.
 *
 * The device describes up to 10 questions (texts, numbers, choices, dates,
 * lists) the user answers before printing; the set carries a setting id
 * that changes with it.  The library hands over the set unpacked
 * (CONTROLINFOEX, 903,772 bytes); it is stored packed, every text
 * enciphered, as the 54,752-byte REG_BINARY "ControlInfo" under the
 * subkey "Middle Server Setting" of the user's key of the printer. */
#pragma once
#include "pdbase.h"

/* The unpacked set. */
#define CIX_BYTES 903772
#define CIX_LANGUAGE 0        /* 32 */
#define CIX_COUNT 32          /* 16-bit */
#define CIX_ITEMS 36
#define CIX_ITEM_BYTES 9028
#define CIX_ITEM_SLOTS 100
#define CIX_INTERIM 902836    /* 936; the first 32 bytes are used */
#define CIX_INTERIM_BYTES 936

/* An unpacked item. */
#define CII_FLAG 0
#define CII_LABEL 1           /* 64 */
#define CII_DESC 65           /* 256 */
#define CII_CTRLID 321        /* 32 */
#define CII_DISPLAY 353       /* 2 hidden */
#define CII_INPUT 354         /* 1 empty refused, 2 hidden, 3 required, 4 disabled */
#define CII_SHORT 355         /* 8 */
#define CII_KIND 363
#define CII_K1_DEFAULT 364    /* 256 */
#define CII_K1_STYLE 620
#define CII_K1_CLASS 621
#define CII_K1_MINLEN 622
#define CII_K2_DEFAULT 624    /* 32-bit */
#define CII_K2_STYLE 628
#define CII_K2_MIN 632
#define CII_K2_MAX 636
#define CII_K3_DEFAULT 640
#define CII_K3_FIRST 641      /* 32 */
#define CII_K3_SECOND 673     /* 32 */
#define CII_K4_YEAR 706       /* 16-bit */
#define CII_K4_FIELDS 708     /* month, day, hour, minute: 8 each */
#define CII_K4_ZONEH 740      /* 8 */
#define CII_K4_ZONEM 748      /* 8 */
#define CII_K4_SHOWN 756
#define CII_K4_ANSWERFLAG 757
#define CII_K5_TEXT 758       /* 256 */
#define CII_K6_DEFAULT 1014   /* 32 */
#define CII_K6_COUNT 1047
#define CII_K6_ENTRIES 1048   /* 20 x {value 32; text 136} */
#define CII_ENTRY_BYTES 168
#define CII_ENTRY_TEXT 32
#define CII_ENTRY_TEXT_BYTES 136
#define CII_LIST_ENTRIES 20
#define CII_K7_COLUMNS 4408
#define CII_K7_COLTEXT 4409   /* 20 x 32 */
#define CII_K7_LIST 5050      /* count, then entries as kind 6 */
#define CII_K9_RECORD 8411    /* 308 */
#define CII_K10_RECORD 8719   /* 308 */

/* The stored record. */
#define CONTROLINFO_BYTES 54752
#define CONTROLINFO_MAGIC "VTCI"
#define CONTROLINFO_VERSION 31.09
#define CONTROLINFO_ITEMS 10
#define CONTROLINFO_ITEM_BYTES 5464

/* Packs the set into a zero-filled record of CONTROLINFO_BYTES (texts
 * enciphered with the printer's stored-password cipher).  FALSE when a
 * text could not be enciphered (the record is then zeroed). */
BOOL PackControlInfo(HANDLE hPrinter, LONG nSettingId, const BYTE *pInfoEx, BYTE *pRecord);
/* Checks a stored record (size, magic, version) and, with pInfoEx, unpacks
 * it into the set.  FALSE for a refused record; pInfoEx is then untouched. */
BOOL UnpackControlInfo(HANDLE hPrinter, const BYTE *pRecord, DWORD cbRecord, LONG *pnSettingId, BYTE *pInfoEx);

/* The registry side. */
BOOL OpenMiddleServerKey(HANDLE hPrinter, HKEY *phKey);
void SaveControlInfo(HANDLE hPrinter, LONG nSettingId, const BYTE *pInfoEx);
BOOL LoadControlInfo(HANDLE hPrinter, LONG *pnSettingId, BYTE *pInfoEx);
void DeleteControlInfo(HANDLE hPrinter);
void SetControlInfoResetFlag(HANDLE hPrinter, DWORD dwValue);
