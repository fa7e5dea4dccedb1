/* The private printer escapes of the rendering core: the codes that the
 * printer-interface core and applications send with ExtEscape on a printer
 * DC, and the sizes of their input and output blocks.  Blocks are
 * little-endian and byte-packed; every size is a minimum. */
#pragma once

/* Settings-file escapes for applications (input: settings-file path and
 * printer name, ANSI, 4,096 bytes each; output: the 32-bit result code). */
#define XLESC_SETTINGEXPORT 10000
#define XLESC_SETTINGIMPORT 10001
#define XLESC_PERSONALINFOIMPORT 10002
#define XLESC_DEFAULTSETTING 10003
/* Input: a 32-bit result code; output: its ANSI message text. */
#define XLESC_GETERRORMSG 10004

#define XLESC_GETPDEV 0x10001u            /* out: the whole PDEV record (32,856 bytes) */
#define XLESC_GETSETTINGSNOTE 0x10002u    /* out: what the job's settings could not have (UTF-16 lines) */
#define XLESC_SETWMKDRAW 0x20001u         /* in: 32-bit flag */
#define XLESC_SETTABDRAW 0x20002u         /* in: 32-bit flag */
#define XLESC_SETTABINDEX 0x20004u        /* in: 32-bit value */
#define XLESC_SETPAGEORIGIN 0x20009u      /* in: 16-bit signed x and y */
#define XLESC_SETPERPAGELIST 0x2000Au     /* in: per-page list header and its entries */
#define XLESC_SETTABAFTERPAGE 0x2000Bu    /* in: 32-bit flag */
#define XLESC_SETTABDEFINED 0x2000Cu      /* in: 32-bit flag */
#define XLESC_SETPAGESNAPFLAG 0x2000Du    /* in: 32-bit page index, 8-bit tab mark */
#define XLESC_FREEPERPAGELIST 0x2000Eu
#define XLESC_SETAUTHINFO 0x2000Fu        /* in: AUTHINFO (426 bytes) */
#define XLESC_HASPERPAGELIST 0x20010u     /* out: 32-bit flag */
#define XLESC_SETPAGEDEFAULTCTM 0x30002u
#define XLESC_SETCLIPTOPAGE 0x30003u
#define XLESC_BEGINTABCAPTURE 0x30004u
#define XLESC_ENDTABCAPTURE 0x30005u
#define XLESC_INSERTTABSHEET 0x30006u
#define XLESC_SETDRIVERJOBID 0x30007u     /* in: driver job id (27 bytes) */
#define XLESC_RESETPAGEDRAWSTATE 0x3000Bu
#define XLESC_RESETPAGEGS 0x3000Cu
#define XLESC_REMOVESOFTFONTS 0x3000Du
#define XLESC_MERGECAPTURE 0x3000Eu
#define XLESC_SETDATESTAMP 0x30011u       /* in: "%04d%02d%02d" and NUL (9 bytes) */
#define XLESC_SETFORMFILE 0x40001u        /* in: 64-bit file handle */
#define XLESC_DISCARDOUTPUT 0x40002u
#define XLESC_QUERYDISCARD 0x40003u       /* out: 32-bit flag */
#define XLESC_SETOEMDEV 0x40004u          /* in: the private settings (10,576 bytes) */
#define XLESC_SETDEVOPTION 0x40020u       /* in: DEVOPTION (968 bytes) */

/* Codes that are answered with 1 and do nothing. */
#define XLESC_NOOP_30008 0x30008u
#define XLESC_NOOP_30009 0x30009u
#define XLESC_NOOP_3000A 0x3000Au
#define XLESC_NOOP_3000F 0x3000Fu
#define XLESC_NOOP_30010 0x30010u

/* Sizes of the blocks. */
#define XLESC_SETTINGS_FIELD 4096u        /* each of the two fields of a settings-file escape */
#define XLESC_SETTINGS_IN (2u * XLESC_SETTINGS_FIELD)
#define XLESC_DRIVERJOBID_SIZE 27u
#define XLESC_DATESTAMP_SIZE 9u
#define XLESC_PAGESNAPFLAG_SIZE 5u

/* The per-page list: an 82-byte header with the entry count (32-bit) at
 * byte 34 and the entries pointer (8 bytes) at byte 38, followed by the
 * entries of 574 bytes each. */
#define PERPAGELIST_HEADER_SIZE 82u
#define PERPAGELIST_COUNT_AT 34u
#define PERPAGELIST_ENTRIES_AT 38u
#define PERPAGEENTRY_SIZE 574u
