/* The printer's installed options and device settings (DEVOPTION, 968
 * bytes) with its tray rows (TRAYINFO, 48 bytes).  The record is the middle
 * part of the printer-wide device block (devmode/devdmode.h) and is stored
 * on its own as printer data "DefaultDevOption".  Byte-packed, little-endian;
 * every offset below is checked at compile time. */
#pragma once
#include "pdbase.h"
#include "devmode/pdrecord.h"

#define DEVOPTION_TRAYS 10        /* rows of TrayInfo */
#define DEVOPTION_MAX_OPTIONS 64  /* entries of nOptionValue */
#define DEVOPTION_KEY_BYTES 73    /* byEncryptionKey */
#define DEVOPTION_DEST_CHARS 64   /* szAcquisitionDest, with its terminator */

/* byDestCustomize: where the device address comes from. */
#define DEVOPTION_DEST_PORT 0     /* the printer's port */
#define DEVOPTION_DEST_TYPED 2    /* szAcquisitionDest */

/* One tray: the paper loaded in it.  Settings section "SourceTraySetting"
 * carries tray n (1-10) as "PaperSize%d", "PaperDir%d", "PaperType%d",
 * "PaperWeight%d", "PaperColor%d" and "PaperPrePunched%d". */
#define PD_TRAYINFO_FIELDS(F, R)                \
    F(R, CHAR, szKey, [32], 0, 32, 0)           \
    F(R, LONG, nTrayId, , 32, 4, 0)             \
    F(R, SHORT, nPaperSize, , 36, 2, 0)         \
    F(R, SHORT, nOrientation, , 38, 2, 0)       \
    F(R, SHORT, nMediaType, , 40, 2, 0)         \
    F(R, SHORT, nMediaWeight, , 42, 2, 0)       \
    F(R, SHORT, nMediaColor, , 44, 2, 0)        \
    F(R, BYTE, nPrePunched, , 46, 1, 0)         \
    F(R, BYTE, byReserved, , 47, 1, 0)

/* The seven printer-wide switches at 952-964; the first five are also the
 * keys of settings section "InitialSetting". */
#define PD_DEVOPTION_FIELDS(F, R)                          \
    F(R, TRAYINFO, TrayInfo, [10], 0, 480, 0)              \
    F(R, SHORT, nEncryptionKey, , 480, 2, 0)               \
    F(R, BYTE, byEncryptionKey, [73], 482, 73, 0)          \
    F(R, BYTE, byReserved1, , 555, 1, 0)                   \
    F(R, SHORT, nEncryptionKeyLen, , 556, 2, 0)            \
    F(R, BYTE, byQuorideck, , 558, 1, 0)                   \
    F(R, BYTE, byReserved2, , 559, 1, 0)                   \
    F(R, SHORT, bAutoAcquisition, , 560, 2, 0)             \
    F(R, BYTE, byDestCustomize, , 562, 1, 0)               \
    F(R, BYTE, byReserved3, , 563, 1, 0)                   \
    F(R, WCHAR, szAcquisitionDest, [64], 564, 128, 0)      \
    F(R, DWORD, nOptionCount, , 692, 4, 0)                 \
    F(R, LONG, nOptionValue, [64], 696, 256, 0)            \
    F(R, SHORT, nEMFSpool, , 952, 2, 0)                    \
    F(R, SHORT, nDisplayConstMsg, , 954, 2, 0)             \
    F(R, SHORT, nUseServerForm, , 956, 2, 0)               \
    F(R, SHORT, nFirstSheetAll, , 958, 2, 0)               \
    F(R, SHORT, nHardSecurityMode, , 960, 2, 0)            \
    F(R, SHORT, nVerifyAuthentic, , 962, 2, 0)             \
    F(R, SHORT, nPopupAuthenticDlg, , 964, 2, 0)           \
    F(R, BYTE, byReserved4, [2], 966, 2, 0)

#pragma pack(push, 1)
PD_DECLARE_RECORD(TRAYINFO, PD_TRAYINFO_FIELDS)
PD_DECLARE_RECORD(DEVOPTION, PD_DEVOPTION_FIELDS)
#pragma pack(pop)

PD_CHECK_RECORD(TRAYINFO, PD_TRAYINFO_FIELDS, 48)
PD_CHECK_RECORD(DEVOPTION, PD_DEVOPTION_FIELDS, 968)

/* The built-in default installed options: every tray row with an empty key,
 * tray id 0, paper 9 (A4), portrait, media type 256, weight and colour 257,
 * not pre-punched; automatic acquisition on; constraint messages shown;
 * everything else 0.  pOut null: nothing. */
void BuildBuiltinDevOption(DEVOPTION *pOut);

/* Number of nOptionValue entries that may be used: nOptionCount, at most 64.
 * The count comes from stored data and must not be used as a bound as it
 * stands. */
static inline DWORD DevOptionCountInUse(const DEVOPTION *p)
{
    return p->nOptionCount < DEVOPTION_MAX_OPTIONS ? p->nOptionCount : DEVOPTION_MAX_OPTIONS;
}

/* Enciphered length of byEncryptionKey that may be used: 0 when the stored
 * length is negative or longer than the field. */
static inline int DevOptionEncryptionKeyLen(const DEVOPTION *p)
{
    return (p->nEncryptionKeyLen >= 0 && p->nEncryptionKeyLen <= DEVOPTION_KEY_BYTES) ? p->nEncryptionKeyLen : 0;
}
