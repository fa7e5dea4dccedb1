/* The byte sink of the PCL XL encoder and the rendering core's memory.
 *
 * How the encoder (xlout) and the rendering control (control) meet:
 *   - The encoder is a one-way layer. It writes into an XLSINK it is given
 *     and never calls into the control side, includes none of its headers
 *     and links without it.
 *   - The control side owns the sink behind the record: it embeds an XLSINK
 *     as the first member of its own output record (spool buffer, page
 *     capture, discarded output) and fills in the operations. The encoder
 *     only ever calls pfnWrite through XlSinkWrite.
 *   - Per PDEV the control side holds one encoder state record (XLENC, in
 *     xlout.h). It sets what the encoder is told about the job (resolution,
 *     grey output, blank-page skip, watermark and tab-sheet drawing, image
 *     compression) and, before each page, the page's answers that need the
 *     description and the private settings: the input tray, paper and media
 *     type texts of the command file, the binding edge (XLPAGEINFO, given to
 *     XL_WriteBeginPage) and the clip of the page's area (XLPAGECLIP). The
 *     encoder keeps its own state (graphics-state cache, page counters,
 *     clip-path copy) in the same record; the control side reads it.
 *   - Errors are carried up. The sink keeps the first error with its
 *     reason; once it has one, nothing more is written. Every writer of the
 *     encoder answers FALSE when the sink has an error after it ran.
 *   - The page sequencer calls XL_ForgetClip at the start of each page so
 *     that the clip of the page before is not taken as still in force.
 * Memory of both sides comes from XlAllocMem and goes back with XlFreeMem. */
#pragma once
#include "pdbase.h"

/* Memory of the rendering core: fixed global blocks, zero-filled on request;
 * freed with XlFreeMem (null is allowed). */
void *XlAllocMem(SIZE_T cb, BOOL bZero);
void XlFreeMem(void *pv);

/* Why a sink stopped taking bytes: the first error is kept. */
typedef enum _XLERROR {
    XLERR_NONE = 0,
    XLERR_WRITE = 1,       /* the sink's write failed (spooler, capture store) */
    XLERR_OPERATOR = 2,    /* a writer asked for an operator the code table does not have */
    XLERR_LENGTH = 3,      /* a value's length does not fit its field in the stream */
    XLERR_ALLOC = 4        /* the encoder could not allocate what a writer needed */
} XLERROR;

typedef struct _XLSINK XLSINK;

/* The operations of a sink. pfnWrite takes cb (> 0) bytes in order and
 * answers FALSE when they could not be taken. */
typedef struct _XLSINKOPS {
    BOOL (*pfnWrite)(XLSINK *s, const void *pv, DWORD cb);
} XLSINKOPS;

struct _XLSINK {
    const XLSINKOPS *pOps;
    DWORD dwError;         /* XLERROR: the first error, XLERR_NONE while there is none */
};

void XlSinkInit(XLSINK *s, const XLSINKOPS *pOps);
/* Hands bytes to the sink's write; FALSE without writing once the sink has
 * an error, and FALSE (recording XLERR_WRITE) when the write fails. */
BOOL XlSinkWrite(XLSINK *s, const void *pv, DWORD cb);
/* Records an error unless one is already kept. */
void XlSinkFail(XLSINK *s, XLERROR reason);
/* The kept error; XLERR_NONE when there is none. */
XLERROR XlSinkError(const XLSINK *s);
/* Forgets the kept error (a new job on the same sink). */
void XlSinkClearError(XLSINK *s);
