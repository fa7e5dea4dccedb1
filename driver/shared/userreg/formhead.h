/* Overlay form files: a printed page kept in a file (extension ZFO) that the
 * renderer lays under later jobs: a header, then the PCL XL operators of the
 * page's content (without BeginPage and EndPage).  The header is
 * FORMFILEHEADER, little-endian: "ZFO1", version 2 and 224 bytes; an older
 * version-1 header is its first 96 bytes alone, and says so (version 1,
 * size 96).  A user's forms are listed per printer under the user's key
 * (userkey.h), "FormCount" and "Form<n>".
 *
 * Every module reads a form's header here, so that a file the overlay
 * dialogs list is one the renderer prints: a header whose size word is not
 * its version's is damaged (where its page begins is not known).
 *
 * The core writes the header with the bytes at 8 zero; the renderer, once
 * it has written the page behind it, records the page's length there and
 * its complement behind it, so that a page cut short on the disk (even
 * where one of its operators ends) is told from a whole one.  A form
 * without the two agreeing (an older one, whose bytes there are zero, or a
 * version-1 header) is read as before: its page alone tells. */
#pragma once
#include "pdbase.h"

#define FORMFILE_MAGIC "ZFO1"
#define FORMFILE_VERSION 2
#define FORMFILE_HEADER_SIZE 224
#define FORMFILE_HEADER_V1_SIZE 96
#define FORMFILE_NAME_CCH 64
#define FORMFILE_PAGE_LENGTH_AT 8

#pragma pack(push, 1)
typedef struct _FORMFILEHEADER {
    CHAR achMagic[4];                     /*   0: "ZFO1" */
    WORD wVersion;                        /*   4: 2 */
    WORD wHeaderSize;                     /*   6: 224 */
    DWORD cbPage;                         /*   8: the page's length, written after the page */
    DWORD cbPageCheck;                    /*  12: ~cbPage; any other value: no length recorded */
    CHAR szFormName[FORMFILE_NAME_CCH];   /*  16: ANSI, all zero when the name needs another code page */
    LONG nPaperWidth;                     /*  80: 0.1 mm, the paper the page is drawn on */
    LONG nPaperHeight;                    /*  84: 0.1 mm */
    WORD wColor;                          /*  88: 1 grey, 2 colour */
    WORD wOrientation;                    /*  90: 1 portrait, 2 landscape */
    WORD wResolution;                     /*  92: dpi */
    WORD wReserved2;                      /*  94 */
    WCHAR szFormNameW[FORMFILE_NAME_CCH]; /*  96: UTF-16, only when the ANSI name could not hold it */
} FORMFILEHEADER;
#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(FORMFILEHEADER) == FORMFILE_HEADER_SIZE, "form file header");
#endif

/* What the check of a form file's header found. */
typedef enum _FORMHEADCHECK {
    FORMHEAD_OK = 0,
    FORMHEAD_NOFILE,   /* the file cannot be opened */
    FORMHEAD_NOTFORM,  /* it does not begin with "ZFO1" (an empty file too) */
    FORMHEAD_DAMAGED,  /* "ZFO1", but another version or size, or cut inside the header */
    FORMHEAD_READFAIL  /* a read failed */
} FORMHEADCHECK;

/* The header size of a version and size word: 96 for version 1 with size
 * 96, 224 for version 2 with size 224, else 0. */
DWORD FormHeaderSizeOf(WORD wVersion, WORD wSize);

/* The header at the start of cbData bytes: FORMHEAD_OK when they begin
 * with "ZFO1", a version and size of FormHeaderSizeOf and the whole header.
 * *pHeader gets the header (what a version-1 header lacks zero, both names
 * ended inside their fields), *pcbHeader where the page begins; either may
 * be null. */
FORMHEADCHECK ParseFormFileHeader(const BYTE *pData, DWORD cbData, FORMFILEHEADER *pHeader, DWORD *pcbHeader);

/* Whether a version-2 header's bytes (cbHeader 224) record the page's
 * length (it and its complement agree): its length in *pcbPage.  FALSE for
 * a header of version 1 and one that records none. */
BOOL FormHeaderPageLength(const BYTE *pHeader, DWORD cbHeader, DWORD *pcbPage);
/* The bytes at FORMFILE_PAGE_LENGTH_AT that record a page's length. */
void FormPageLengthBytes(DWORD cbPage, BYTE abOut[8]);

/* The same from the start of a file: pBytes gets the header's bytes as the
 * file holds them (224 bytes; a version-1 header's last 128 zero);
 * *pcbHeader, where the page begins, may be null.  Unless the result is
 * FORMHEAD_OK, pBytes holds no header (only what was read of one). */
FORMHEADCHECK ReadFormFileHead(LPCWSTR pszPath, BYTE pBytes[FORMFILE_HEADER_SIZE], DWORD *pcbHeader);

/* A form's name from its header's bytes (at least 96, the UTF-16 name read
 * only from 224): the ANSI name at 16 converted with the ANSI code page when
 * it is not empty, else the UTF-16 name at 96; empty when neither holds
 * one. */
void FormHeaderNameOf(const BYTE *pHeader, DWORD cbHeader, WCHAR szOut[FORMFILE_NAME_CCH + 1]);
