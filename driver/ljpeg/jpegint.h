/* Internals of PDJPEGLB:
 *   jpegentry.cpp  - Jpeg_EncodeStart, parameter checks, the error word and
 *                    the marker segments;
 *   jpegfetch.cpp  - locating an MCU, the source lines it reads (checked
 *                    against the source, edges filled), the grey fetch and
 *                    the choice of the routines of a call;
 *   jpegdct.cpp    - quantisation tables, the plain forward DCT and
 *                    quantiser (the reference the vector code is held to);
 *   jpeghuff.cpp   - Huffman code tables and the block coder of a stream;
 *   jpegsink.cpp   - the byte stream record: memory sink, counting sink and
 *                    the source stream;
 *   jpegcpu.cpp    - the instruction set, chosen once when the module loads;
 *   jpegsse2.cpp,
 *   jpegavx2.cpp   - the colour fetch, DCT, quantiser and the scan loop in
 *                    SSE2 (every x86-64 processor) and AVX2 lanes, from the
 *                    common code of jpegvec.h and jpegcoder.h.
 * Everything of one call lives in one JPEGENC on the caller's stack. */
#pragma once
#include "pdbase.h"
#include "jpegparam.h"
#include <stddef.h>
#include <stdint.h>

/* The small functions of the vector code and the coder are inlined into
 * their loops whatever their size: their values must stay in registers. */
#define JPEG_INLINE inline __attribute__((always_inline))

/* ---- error word (one per thread) ---------------------------------------- */
void JpegErrorReset(void);
void JpegErrorAdd(WORD wBits);
WORD JpegErrorGet(void);

/* ---- instruction set ------------------------------------------------------ */
#define JPEG_ISA_SSE2 0 /* the baseline of every x86-64 processor */
#define JPEG_ISA_AVX2 1 /* AVX2 with BMI1, BMI2, LZCNT and POPCNT */
#define JPEG_ISA_COUNT 2

/* The set the encoder runs, chosen when the module is loaded. */
int JpegIsa(void);
BOOL JpegIsaSupported(int nIsa);
/* Switches the set (tests); FALSE when the processor lacks it. */
BOOL JpegUseIsa(int nIsa);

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
BOOL JpegStreamIsCounting(const JPEGSTREAM *s);
/* Bytes of the stream so far (counting sink: the highest position). */
SIZE_T JpegStreamLength(const JPEGSTREAM *s);
/* Writes n already-stuffed scan bytes at once; fails without touching the
 * stream (and without an error bit) when they do not fit. */
BOOL JpegStreamPutBlock(JPEGSTREAM *s, const BYTE *pb, SIZE_T n);

/* ---- tables --------------------------------------------------------------- */
extern const BYTE g_abyJpegZigzag[64];          /* zigzag position -> natural index */
extern const BYTE g_abyJpegZigzagOf[64];        /* natural index -> zigzag position */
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
    BYTE abyLen[256];       /* 0: symbol has no code */
    uint32_t adwCodeLen[256]; /* (length << 16) | code, as the coder reads them */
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

/* The quantiser's tables for a pair of blocks as the vector lanes read them:
 * row u of the first block's table in [u][0..7], of the second's in
 * [u][8..15]; the reciprocal split into its bits 16-19 and 0-15. */
typedef struct tagJPEGQPAIR {
    uint16_t awHalf[8][16];
    uint16_t awRecipHi[8][16];
    uint16_t awRecipLo[8][16];
} JPEGQPAIR;

void JpegPairQuant(const JPEGQUANT *pA, const JPEGQUANT *pB, JPEGQPAIR *pPair);

/* ---- block coding --------------------------------------------------------- */
/* The plain forward DCT and quantiser: the reference the vector lanes are
 * held to, result for result. */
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

/* Codes one block into the scan (DC difference, AC runs, EOB) from its
 * quantised coefficients in zigzag order and the mask of the non-zero AC
 * ones.  The block's bytes are gathered and stuffed in a work area and
 * handed to the stream at once; FALSE when they do not fit. */
BOOL JpegCodeBlock(JPEGSTREAM *s, JPEGCOMP *pComp, const int16_t *psZigzag, uint64_t qwMask);
/* Completes the last byte of the scan with 1-bits and writes it. */
BOOL JpegFinishScan(JPEGSTREAM *s);

/* ---- the encoder of one call --------------------------------------------- */
#define JPEG_MAX_BLOCKS 6   /* blocks of one MCU, or of two MCUs of 3 or 1 */
#define JPEG_EDGE_LINE 96   /* a line of 16 pixels of 4 bytes and slack */

#define JPEG_SHAPE_GREY 0   /* 8 x 8, Y */
#define JPEG_SHAPE_420 1    /* 16 x 16, Y Y Y Y Cb Cr */
#define JPEG_SHAPE_422 2    /* 16 x 8, Y Y Cb Cr */
#define JPEG_SHAPE_444 3    /* 8 x 8, Y Cb Cr */

struct JPEGENC;
/* Locates MCU nMcu and fetches it into pEnc->abyBlocks (tests). */
typedef BOOL (*PFNJPEGFETCH)(JPEGENC *pEnc, DWORD nMcu);
/* Fetches the MCU at (x0, y0) with nCols valid columns and nRows valid rows
 * into its 8 x 8 blocks at pBlocks, colour converted and sampled. */
typedef BOOL (*PFNJPEGFETCHAT)(JPEGENC *pEnc, DWORD x0, DWORD y0, int nCols, int nRows, BYTE (*pBlocks)[64]);
/* Encodes the MCUs of the scan into the stream (without its last byte). */
typedef BOOL (*PFNJPEGSCAN)(JPEGENC *pEnc);

typedef struct JPEGENC {
    const BYTE *pSrc;
    uint64_t cbSrc;             /* bytes of the source that may be read */
    DWORD nWidth, nHeight;
    DWORD nStride;              /* padded row length derived from width and bit count */
    WORD wBitCount;
    BYTE bySampling;
    BYTE bPixelOrder;
    int nShape;                 /* JPEG_SHAPE_* */
    int nMcuW, nMcuH;
    DWORD nMcusPerRow, nMcuRows;
    int nComps;
    int nBlocks;                /* blocks per MCU */
    BYTE abyBlockComp[JPEG_MAX_BLOCKS]; /* component of each block of the MCU (of two MCUs when
                                           an MCU has 1 or 3) */
    int nBytesPerPixel;
    int nReadSlack;             /* bytes the fetch may read past a line's last pixel */
    PFNJPEGFETCH pfnFetch;
    PFNJPEGFETCHAT pfnFetchAt;
    PFNJPEGSCAN pfnScan;
    JPEGSTREAM *pOut;
    JPEGCOMP aComp[3];
    JPEGQUANT aQuant[2];
    JPEGQPAIR aQPair[JPEG_MAX_BLOCKS / 2]; /* the block pairs of abyBlockComp */
    JPEGHUFFCODE aHuff[4];      /* lum DC, lum AC, chrom DC, chrom AC */
    BYTE abyBlocks[JPEG_MAX_BLOCKS][64];
    int16_t asCoef[JPEG_MAX_BLOCKS / 2][8][16]; /* quantised, in block pairs: row u of block
                                                   2p in asCoef[p][u][0..7], of 2p + 1 in [8..15] */
    uint64_t aqwMask[JPEG_MAX_BLOCKS];      /* non-zero coefficients, bit k = zigzag position k */
    BYTE abyEdge[16][JPEG_EDGE_LINE];       /* lines of an MCU at the image's edge */
} JPEGENC;

/* Chooses the MCU shape and the fetch and scan routines of the chosen
 * instruction set. */
void JpegSelectFetch(JPEGENC *pEnc);
/* The quantiser's pair tables and the block list of a group; after the
 * quantisation tables are scaled. */
void JpegPrepareBlocks(JPEGENC *pEnc);

/* Source bytes the encoder may read for a parameter block: the one place
 * that settles what cbSrc means when lStride is negative. */
uint64_t JpegSourceExtent(const JPEGPARAM *pParam);

/* The lines of the MCU at (x0, y0): checks the source (a line past it fails,
 * with the bounds bit where it starts inside), then answers the address of
 * line 0 and in *pnStep the distance from each line to the next; each line
 * is good for MCU width x bytes per pixel + nReadSlack bytes.  The lines
 * are the source's where the MCU lies wholly inside the image and the
 * source (the step is then negative: rows are bottom-up), else copies in
 * pEnc->abyEdge with the last valid pixel of each line repeated and the
 * last valid line repeated below the image.  Null on failure. */
const BYTE *JpegMcuLines(JPEGENC *pEnc, DWORD x0, DWORD y0, int nCols, int nRows, ptrdiff_t *pnStep);
/* Whether fetching the MCU at (x0, y0) with nCols valid columns succeeds. */
BOOL JpegMcuReadable(const JPEGENC *pEnc, DWORD x0, DWORD y0, int nCols);

/* The routines of each instruction set. */
PFNJPEGFETCHAT JpegFetchSse2(int nBits, BOOL bBlueFirst, int nShape);
PFNJPEGFETCHAT JpegFetchAvx2(int nBits, BOOL bBlueFirst, int nShape);
BOOL JpegFetchGrey(JPEGENC *pEnc, DWORD x0, DWORD y0, int nCols, int nRows, BYTE (*pBlocks)[64]);
BOOL JpegScanSse2(JPEGENC *pEnc);
BOOL JpegScanAvx2(JPEGENC *pEnc);

/* For tests, the parts of each set on their own: the colour conversion of
 * 16 pixels of R, G, B bytes (52 bytes readable); the DCT of two blocks;
 * DCT and quantiser of the first nBlocks blocks of pEnc->abyBlocks into
 * asCoef and aqwMask with the tables of aQPair. */
void JpegConvertSse2(const BYTE *pRgb, BYTE *pY, BYTE *pCb, BYTE *pCr);
void JpegConvertAvx2(const BYTE *pRgb, BYTE *pY, BYTE *pCb, BYTE *pCr);
void JpegFdctPairSse2(const BYTE *pA, const BYTE *pB, int16_t *psA, int16_t *psB);
void JpegFdctPairAvx2(const BYTE *pA, const BYTE *pB, int16_t *psA, int16_t *psB);
void JpegTransformSse2(JPEGENC *pEnc, int nBlocks);
void JpegTransformAvx2(JPEGENC *pEnc, int nBlocks);
