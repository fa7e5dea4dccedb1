/* Resource ids of the image module's bitmaps, icons, cursors and strings
   whose use is known; a mask is the bitmap after its image unless named.
   The full list of bitmaps, with their sizes, is data/rindimg/bitmaps.txt. */
#ifndef PD_RES_PDIMGID_H
#define PD_RES_PDIMGID_H

/* Bitmaps. */
#define IDB_FOLDSTRIP                        183  /* 32 x 96, three 32 x 32 cells */
#define IDB_FOLDSTRIP_MASK                   184
#define IDB_DEVICE                           188  /* overlay form lists, 16 x 16 */
#define IDB_DEVICE_MASK                      189
#define IDB_STOPICON                         198
#define IDB_STOPICON_MASK                    199
#define IDB_INFOICON                         202
#define IDB_INFOICON_MASK                    203
#define IDB_PREVIEWTILE                      204  /* 204 x 200 */
#define IDB_SHEET_PORTRAIT                   213  /* 93 x 121, shadow right and bottom */
#define IDB_SHEET_PORTRAIT_MASK              214
#define IDB_SHEET_LANDSCAPE                  215  /* 121 x 93 */
#define IDB_SHEET_LANDSCAPE_MASK             216
#define IDB_PAGEBORDER_LANDSCAPE             295  /* 95 x 67 */
#define IDB_PAGEBORDER_PORTRAIT              296  /* 67 x 95 */
#define IDB_HALFBORDER_LANDSCAPE             348
#define IDB_HALFBORDER_PORTRAIT              350
#define IDB_QUALITY_FIRST                    371  /* 144 x 135, 8 bits, mask at id + 1 */
#define IDB_SPECIALICON1                     403
#define IDB_SPECIALICON1_MASK                404
#define IDB_SPECIALICON2                     405
#define IDB_SPECIALICON2_MASK                406
#define IDB_HINTICON                         410
#define IDB_HINTICON_MASK                    411
#define IDB_OUTPUTSTRIP_LANDSCAPE            449  /* rows: simplex, duplex, booklet not allowed, booklet */
#define IDB_OUTPUTSTRIP_LANDSCAPE_MASK       450
#define IDB_OUTPUTSTRIP_PORTRAIT             451
#define IDB_OUTPUTSTRIP_PORTRAIT_MASK        452
#define IDB_PRINTTYPE                        462  /* 33 x 46, 4 bits */
#define IDB_TABSHEETS_2                      463  /* 174 x 183, 8 bits */
#define IDB_TABSHEETS_OTHER                  464
#define IDB_TABSHEETS_MASK                   465
#define IDB_TABSHEETS_3                      466
#define IDB_TABSHEETS_4                      467
#define IDB_TABSHEETS_5                      468
#define IDB_PRESETSTRIP                      480  /* 16 x 1,280: 80 icons of 16 x 16 */
#define IDB_PRESETSTRIP_MASK                 481
#define IDB_SHAREMARKS                       482  /* row 0 shared, row 1 personal */
#define IDB_SHAREMARKS_MASK                  483
#define IDB_OUTMETHOD_OTHER                  767  /* 32 x 32, mask at id + 1 */
#define IDB_OUTMETHOD_3                      769
#define IDB_OUTMETHOD_7                      771
#define IDB_OUTMETHOD_8                      773
#define IDB_OUTMETHOD_9                      775
#define IDB_OUTMETHOD_10                     777
#define IDB_OUTMETHOD_CONSTRAINED            779
#define IDB_OUTMETHOD_11                     781
#define IDB_SWATCH_MASK                      1063 /* 16 x 16 */
#define IDB_SWATCH_BLUE                      1067
#define IDB_SWATCH_BLACK                     1068
#define IDB_SWATCH_CYAN                      1069
#define IDB_SWATCH_GREEN                     1070
#define IDB_SWATCH_MAGENTA                   1071
#define IDB_SWATCH_RED                       1072
#define IDB_SWATCH_YELLOW                    1073
#define IDB_NUPDIRSTRIP                      6050 /* 28 cells of 32 x 32 */
#define IDB_NUPDIRSTRIP_MASK                 6051
#define IDB_PRINTTYPE2                       6077
#define IDB_CHECKBOXES                       10034 /* 15 x 45: blank, empty box, ticked box */
#define IDB_CHECKBOXES_MASK                  10035

/* Icon groups and cursors. */
#define IDI_SHEET_PORTRAIT                   473
#define IDI_SHEET_LANDSCAPE                  474
#define IDC_PICKHAND                         10032
#define IDC_DRAGSHEET                        10033

/* Strings. */
#define IDS_CONFLICTNOTICE                   8
#define IDS_KEY_INSTALLEDMEMORY              9002
#define IDS_KEY_OPTIONALDUPLEXER             9004
#define IDS_KEY_MANUALFEEDER                 9005
#define IDS_KEY_HARDDISK                     9006
#define IDS_KEY_NONE                         9015
#define IDS_KEY_DUPLEXNOTUMBLE               9016
#define IDS_KEY_DUPLEXTUMBLE                 9017
#define IDS_DRIVERVERSION                    9020
#define IDS_AUTOCHANGE_HEAD                  9035
#define IDS_AUTOCHANGE_LINE                  9036
#define IDS_AUTOCHANGE_TAIL                  9037
#define IDS_KEY_MEMORYCARD1                  9062
#define IDS_KEY_PAPERCASSETTE1               9950
#define IDS_KEY_PAPERCASSETTE2               9951
#define IDS_KEY_PAPERCASSETTE3               9952
#define IDS_KEY_PAPERCASSETTE4               9953
#define IDS_KEY_PAPERCASSETTE5               9955

#endif
