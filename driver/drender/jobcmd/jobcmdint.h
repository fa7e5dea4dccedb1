/* Inside the job header code: the fields of one placeholder and what a
 * value function hands back. */
#pragma once
#include "jobcmd.h"
#include "sheet/trayrules.h"

#define CMDMARK_NONE 0
#define CMDMARK_DES 1
#define CMDMARK_AES 2

/* %s{SRC(Name),max,CODE,CIPHER} */
typedef struct _CMDPLACEHOLDER {
    BOOL bApi;                        /* SRC begins "API" */
    CHAR szName[32];
    LONG nMax;                        /* 72 for "DES"; negative: no limit */
    BOOL bUtf8;
    BYTE byMark;                      /* CMDMARK_... */
} CMDPLACEHOLDER;

/* Reads a placeholder from its '%' within n bytes: FALSE when malformed.
 * *pcbUsed: bytes up to and including the first '}' behind the '%'. */
BOOL ParseCommandPlaceholder(const char *p, size_t n, CMDPLACEHOLDER *pOut, size_t *pcbUsed);

/* The value a value function writes: at most cbCap bytes into pb (the
 * working capacity), zero-terminated when there is room.  bOutside marks a
 * text that came from outside the description files (the document, the
 * user, typed or imported settings): it is made safe for a PJL line before
 * it is sent. */
typedef struct _CMDVALUEOUT {
    BYTE *pb;
    DWORD cbCap;
    BOOL bOutside;
} CMDVALUEOUT;

/* Replaces, in n bytes, every byte that could end a PJL line or a quoted
 * value: control characters (below 32, and 127) become blanks, a double
 * quote becomes an apostrophe. */
void MakePjlValueSafe(BYTE *pb, size_t n);

/* A UTF-16 text converted straight into the value: UTF-8 with bUtf8, else
 * the ANSI code page; the number of bytes written (0 for an empty text). */
DWORD PutWideValue(const WCHAR *psz, size_t cchMax, BOOL bUtf8, BYTE *pDst, DWORD cbCap);

/* The unsigned number of a text read from its end (the encoder's reading,
 * shared with the page-start words). */
DWORD ParseUIntA(LPCSTR psz);

/* The value of a placeholder named by the system (neither a setting nor a
 * constant): 1 or 0 as the line may be written. */
int GetNamedValue(JOBCMDCTX *pCtx, const CMDPLACEHOLDER &ph, CMDVALUEOUT &out);

