/* Internals of PDJPEGLB, shared by its four parts:
 *   jpegentry.cpp  - Jpeg_EncodeStart, parameter checks, the error word,
 *                    the marker segments and the MCU loop;
 *   jpegfetch.cpp  - pixel fetch, colour conversion, edge fill and sampling
 *                    of one MCU into its 8 x 8 blocks;
 *   jpegdct.cpp    - quantisation tables, forward DCT and quantiser;
 *   jpeghuff.cpp   - Huffman code tables and the entropy coder of a block;
 *   jpegsink.cpp   - the byte stream record: memory sink, counting sink and
 *                    the source stream.
 * Everything of one call lives in one JPEGENC on the caller's stack. */
#pragma once
#include "pdbase.h"
#include "jpegparam.h"
#include <stdint.h>

/* ---- error word (one per thread) ---------------------------------------- */
void JpegErrorReset(void);
void JpegErrorAdd(WORD wBits);
WORD JpegErrorGet(void);

/* ---- byte stream record -------------------------------------------------- */
struct JPEGSTREAM;

/* The operations of a stream, in slot order.  The counting sink answers every
 * read with failure; the memory record serves both the encode pass's output
 * and the source of the 8-bit path. */
typedef struct tagJPEGSTREAMOPS {
    void (*pfnSetReadOrder)(JPEGSTREAM *s, BOOL bBigEndian);
    void (*pfnSetWriteOrder)(JPEGSTREAM *s, BOOL bBigEndian);
    SIZE_T (*pfnTell)(JPEGSTREAM *s);
    BOOL (*pfnSeek)(JPEGSTREAM *s, SIZE_T nPos);
    BOOL (*pfnReadBit)(JPEGSTREAM *s, DWORD *pdwBit);
    BOOL (*pfnReadByte)(JPEGSTREAM *s, BYTE *pb);
    BOOL (*pfnRead16)(JPEGSTREAM *s, WORD *pw);
    BOOL (*pfnRead32)(JPEGSTREAM *s, DWORD *pdw);
    BOOL (*pfnWriteBit)(JPEGSTREAM *s, DWORD dwBit);
    BOOL (*pfnWriteByte)(JPEGSTREAM *s, BYTE b);
    BOOL (*pfnWrite16)(JPEGSTREAM *s, WORD w);
    BOOL (*pfnWrite32)(JPEGSTREAM *s, DWORD dw);
    BOOL (*pfnFlushBits)(JPEGSTREAM *s);
    BOOL (*pfnWriteBits)(JPEGSTREAM *s, DWORD dwValue, int nBits);
} JPEGSTREAMOPS;

typedef struct JPEGSTREAM {
    const JPEGSTREAMOPS *pOps;
    BYTE *pData;        /* memory record: the bytes; counting sink: null */
    SIZE_T cbSize;      /* capacity (memory record) */
    SIZE_T nPos;        /* position */
    uint64_t qwBits;    /* pending bits, the last nBits bits of it */
    int nBits;          /* 0-7 between calls of the scan coder */
    SIZE_T nHigh;       /* highest position reached (counting sink) */
    BOOL bReadBigEndian;
    BOOL bWriteBigEndian;
} JPEGSTREAM;

void JpegMemoryStreamInit(JPEGSTREAM *s, BYTE *pData, SIZE_T cbSize);
void JpegCountingStreamInit(JPEGSTREAM *s);
/* Bytes of the stream so far (counting sink: the highest position). */
SIZE_T JpegStreamLength(const JPEGSTREAM *s);
/* Writes n already-stuffed scan bytes at once; fails without touching the
 * stream (and without an error bit) when they do not fit. */
BOOL JpegStreamPutBlock(JPEGSTREAM *s, const BYTE *pb, SIZE_T n);

/* ---- tables --------------------------------------------------------------- */
extern const BYTE g_abyJpegZigzag[64];          /* zigzag position -> natural index */
extern const BYTE g_abyJpegStdLumQuant[64];     /* Annex K.1, natural order */
extern const BYTE g_abyJpegStdChromQuant[64];

typedef struct tagJPEGHUFFSPEC {
    BYTE abyCounts[16];  /* number of codes of length 1..16 */
    const BYTE *pbyValues;
    int nValues;
} JPEGHUFFSPEC;
extern const JPEGHUFFSPEC g_aJpegStdHuff[4];    /* lum DC, lum AC, chrom DC, chrom AC */

/* Code table of one Huffman table: code and length of every symbol. */
typedef struct tagJPEGHUFFCODE {
    WORD awCode[256];
    BYTE abyLen[256];   /* 0: symbol has no code */
} JPEGHUFFCODE;

BOOL JpegBuildHuffCode(const JPEGHUFFSPEC *pSpec, JPEGHUFFCODE *pCode);

/* Quantisation table of one component set, scaled by quality. */
typedef struct tagJPEGQUANT {
    BYTE abyZigzag[64];     /* the values written to DQT, zigzag order */
    WORD awDiv[64];         /* 8 x value, natural order */
    WORD awHalf[64];        /* divisor / 2 */
    uint32_t adwRecip[64];  /* floor(2^19 / value) + 1: exact division for the
                               numerators a block can produce (see jpegdct.cpp) */
} JPEGQUANT;

void JpegScaleQuant(const BYTE *pbyBase, int nQuality, JPEGQUANT *pQuant);

/* ---- block coding --------------------------------------------------------- */
void JpegFdct(const BYTE *pbySamples, int32_t *plCoef);
/* The plain form of the same transform (JpegFdct may run it in vector lanes). */
void JpegFdctScalar(const BYTE *pbySamples, int32_t *plCoef);
/* Quantises 64 coefficients (natural order) into zigzag order; returns the
 * mask of non-zero AC coefficients, bit k for zigzag position k (1-63). */
uint64_t JpegQuantize(const int32_t *plCoef, const JPEGQUANT *pQuant, int16_t *psZigzag);

typedef struct tagJPEGCOMP {
    BYTE byId;
    BYTE byH, byV;
    BYTE byQuantTable;          /* 0 or 1 */
    BYTE byHuffTable;           /* 0 (luminance) or 1 (chrominance) */
    const JPEGHUFFCODE *pDc;
    const JPEGHUFFCODE *pAc;
    const JPEGQUANT *pQuant;
    int16_t sPred;              /* previous quantised DC */
} JPEGCOMP;

/* Codes one block into the scan (DC difference, AC runs, EOB).  The block's
 * bytes are gathered and stuffed in a work area and handed to the stream
 * at once; FALSE when they do not fit. */
BOOL JpegEncodeBlock(JPEGSTREAM *s, JPEGCOMP *pComp, const BYTE *pbySamples);
/* The entropy-coding half of JpegEncodeBlock: quantised coefficients in
 * zigzag order and the mask of the non-zero AC ones. */
BOOL JpegCodeBlock(JPEGSTREAM *s, JPEGCOMP *pComp, const int16_t *psZigzag, uint64_t qwMask);
/* Completes the last byte of the scan with 1-bits and writes it. */
BOOL JpegFinishScan(JPEGSTREAM *s);

/* ---- the encoder of one call --------------------------------------------- */
#define JPEG_MAX_BLOCKS 6

struct JPEGENC;
typedef BOOL (*PFNJPEGFETCH)(JPEGENC *pEnc, DWORD nMcu);
typedef void (*PFNJPEGSAMPLE)(BYTE (*pBlocks)[64], const BYTE *pY, const BYTE *pCb, const BYTE *pCr);

typedef struct JPEGENC {
    const BYTE *pSrc;
    uint64_t cbSrc;             /* bytes of the source that may be read */
    DWORD nWidth, nHeight;
    DWORD nStride;              /* padded row length derived from width and bit count */
    WORD wBitCount;
    BYTE bySampling;
    BYTE bPixelOrder;
    int nMcuW, nMcuH;
    DWORD nMcusPerRow, nMcuRows;
    int nComps;
    int nBlocks;                /* blocks per MCU */
    BYTE abyBlockComp[JPEG_MAX_BLOCKS]; /* component of each block of the MCU */
    PFNJPEGFETCH pfnFetch;
    PFNJPEGSAMPLE pfnSample;
    JPEGSTREAM *pOut;
    JPEGCOMP aComp[3];
    JPEGQUANT aQuant[2];
    JPEGHUFFCODE aHuff[4];      /* lum DC, lum AC, chrom DC, chrom AC */
    BYTE abyY[256], abyCb[256], abyCr[256];   /* MCU sample buffers, row length nMcuW */
    BYTE abyBlocks[JPEG_MAX_BLOCKS][64];
} JPEGENC;

/* Chooses the fetch and sampling routines and the MCU shape. */
void JpegSelectFetch(JPEGENC *pEnc);

/* Source bytes the encoder may read for a parameter block: the one place
 * that settles what cbSrc means when lStride is negative. */
uint64_t JpegSourceExtent(const JPEGPARAM *pParam);

/* Colour conversion of 16 pixels as the fetch routines do it (for tests). */
void JpegConvertLine16(const uint16_t *r, const uint16_t *g, const uint16_t *b, BYTE *pY, BYTE *pCb, BYTE *pCr);
