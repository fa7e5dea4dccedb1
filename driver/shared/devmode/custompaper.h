/* The printer's custom papers: printer data "CustomPaperData" (682 bytes,
 * REG_BINARY), a count and ten 68-byte records.  Sizes in 0.001 mm. */
#pragma once
#include "pdbase.h"

#define CUSTOMPAPER_MAX 10
#define CUSTOMPAPERDATA_SIZE 682u

#pragma pack(push, 1)
typedef struct tagCUSTOMPAPER {
    WCHAR szName[20];
    DWORD nWidth;    /* 0.001 mm */
    DWORD nLength;
    DWORD rcImage[4]; /* unprintable margins left, top, right, bottom */
    SHORT nPaperId;   /* 512-522 */
    SHORT nUnit;      /* 0 mm, 1 inch */
} CUSTOMPAPER;

typedef struct tagCUSTOMPAPERDATA {
    SHORT PaperCount;
    CUSTOMPAPER Paper[CUSTOMPAPER_MAX];
} CUSTOMPAPERDATA;
#pragma pack(pop)

static_assert(sizeof(CUSTOMPAPER) == 68 && offsetof(CUSTOMPAPER, nWidth) == 40 &&
                  offsetof(CUSTOMPAPER, rcImage) == 48 && offsetof(CUSTOMPAPER, nPaperId) == 64,
              "CUSTOMPAPER");
static_assert(sizeof(CUSTOMPAPERDATA) == CUSTOMPAPERDATA_SIZE, "CUSTOMPAPERDATA");

/* The papers in use: PaperCount, 0 to 10 (the count comes from printer data
 * and is never used as it stands). */
static inline UINT CustomPapersInUse(const CUSTOMPAPERDATA *p)
{
    return p->PaperCount <= 0 ? 0 : (p->PaperCount < CUSTOMPAPER_MAX ? (UINT)p->PaperCount : CUSTOMPAPER_MAX);
}

/* Reads "CustomPaperData" of the printer into pOut (zeroed first in every
 * case); TRUE when the spooler gave the value. */
BOOL GetCustomPaperData(HANDLE hPrinter, CUSTOMPAPERDATA *pOut);
