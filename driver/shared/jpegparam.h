/* JPEGPARAM: the parameter block of PDJPEGLB's one export, Jpeg_EncodeStart.
 * Filled by PDXLREND's raster writer, read and partly written by PDJPEGLB.
 * 48 bytes, natural alignment of the 64-bit build. */
#pragma once
#include "pdbase.h"
#include <stddef.h>

typedef struct tagJPEGPARAM {
    const BYTE *pSrc;   /*  0: source pixels, rows bottom-up (first row in memory = bottom row) */
    DWORD cbSrc;        /*  8: source size in bytes; reads beyond it fail.  With a negative
                               lStride it holds height x lStride (a negative count): see
                               JpegSourceExtent in PDJPEGLB */
    BYTE *pDst;         /* 16: output buffer (encode pass only) */
    DWORD cbDst;        /* 24: in: capacity of pDst (encode pass); out: size of the result */
    DWORD nWidth;       /* 28: width in pixels, 1-65,535 */
    DWORD nHeight;      /* 32: height in pixels, 1-65,535 */
    LONG lStride;       /* 36: row stride as the caller knows it; negative when pSrc is a
                               bottom-up surface's own bits.  The row distance the encoder
                               uses is always the padded row length of nWidth x wBitCount */
    WORD wBitCount;     /* 40: 8 (grey), 16 (5-5-5), 24 or 32 */
    BYTE byQuality;     /* 42: 1-100 */
    BYTE bySampling;    /* 43: JPEG_SAMPLING_* (colour only) */
    BYTE bPixelOrder;   /* 44: 1 = blue in the lowest bits / first byte, else red there */
} JPEGPARAM, *PJPEGPARAM;

#ifdef __cplusplus
static_assert(sizeof(JPEGPARAM) == 48, "JPEGPARAM is 48 bytes");
static_assert(offsetof(JPEGPARAM, pSrc) == 0, "pSrc");
static_assert(offsetof(JPEGPARAM, cbSrc) == 8, "cbSrc");
static_assert(offsetof(JPEGPARAM, pDst) == 16, "pDst");
static_assert(offsetof(JPEGPARAM, cbDst) == 24, "cbDst");
static_assert(offsetof(JPEGPARAM, nWidth) == 28, "nWidth");
static_assert(offsetof(JPEGPARAM, nHeight) == 32, "nHeight");
static_assert(offsetof(JPEGPARAM, lStride) == 36, "lStride");
static_assert(offsetof(JPEGPARAM, wBitCount) == 40, "wBitCount");
static_assert(offsetof(JPEGPARAM, byQuality) == 42, "byQuality");
static_assert(offsetof(JPEGPARAM, bySampling) == 43, "bySampling");
static_assert(offsetof(JPEGPARAM, bPixelOrder) == 44, "bPixelOrder");
#endif

/* bySampling */
#define JPEG_SAMPLING_420 0 /* 16 x 16 MCU */
#define JPEG_SAMPLING_422 1 /* 16 wide x 8 high */
#define JPEG_SAMPLING_444 2 /* 8 x 8 */

/* Modes of Jpeg_EncodeStart */
#define JPEG_MODE_SIZE   0 /* count the bytes of the stream into cbDst */
#define JPEG_MODE_ENCODE 1 /* encode into pDst (cbDst bytes), length into cbDst */

/* Results: 0 is success.  An encoding failure is JPEGERR_BASE or-ed with the
 * failure bits below. */
#define JPEGERR_SIZE       0x2030 /* nWidth or nHeight is 0 (or above 65,535) */
#define JPEGERR_PARAM      0x2F00 /* quality, sampling or mode out of range */
#define JPEGERR_BITCOUNT   0x21A0 /* wBitCount not 8, 16, 24 or 32 */
#define JPEGERR_BASE       0x2000
#define JPEGERR_APP0       0x0090 /* writing APP0 failed */
#define JPEGERR_DHT        0x0040 /* building or writing the Huffman tables failed */
#define JPEGERR_DQT        0x0050 /* writing the quantisation tables failed */
#define JPEGERR_SOF        0x0070 /* writing SOF0 failed */
#define JPEGERR_SCAN       0x0080 /* the scan failed */
#define JPEGERR_BOUNDS     0x0005 /* a read beyond cbSrc or a write beyond cbDst */

typedef WORD(WINAPI *PFN_JPEG_ENCODESTART)(JPEGPARAM *pParam, DWORD dwMode);
