/* The printer-wide device block DEVDMODE (1,244 bytes): the halftone
 * description the renderer gives the graphics engine (132 bytes, laid out as
 * the engine's DEVHTINFO), the installed options DEVOPTION (968 bytes) and
 * 144 reserved bytes.  One block per printer, stored in printer data as
 * "Private DevMode01" (bytes 0-1,023) and "Private DevMode02" (bytes
 * 1,024-1,243); at run time it rides behind the driver DEVMODE in the
 * 12,064-byte image DRVDEVMODE. */
#pragma once
#include "pdbase.h"
#include "devmode/pdrecord.h"
#include "devmode/oemdev.h"
#include "devmode/devoption.h"

#define DEVDMODE_SIZE 1244u
#define DEVDMODE_PART1_SIZE 1024u /* "Private DevMode01" */
#define DEVDMODE_PART2_SIZE 220u  /* "Private DevMode02" */
#define DEVOPTION_SIZE 968u       /* "DefaultDevOption" */

/* Halftone description: the engine's CIECHROMA, COLORINFO and DEVHTINFO
 * (all LONG/DWORD, 132 bytes).  Named here so that the block does not depend
 * on the engine's header. */
#define PD_HTCHROMA_FIELDS(F, R) \
    F(R, LONG, x, , 0, 4, 0)     \
    F(R, LONG, y, , 4, 4, 0)     \
    F(R, LONG, Y, , 8, 4, 0)
#define PD_HTCOLORINFO_FIELDS(F, R)                 \
    F(R, HTCHROMA, Red, , 0, 12, 0)                 \
    F(R, HTCHROMA, Green, , 12, 12, 0)              \
    F(R, HTCHROMA, Blue, , 24, 12, 0)               \
    F(R, HTCHROMA, Cyan, , 36, 12, 0)               \
    F(R, HTCHROMA, Magenta, , 48, 12, 0)            \
    F(R, HTCHROMA, Yellow, , 60, 12, 0)             \
    F(R, HTCHROMA, AlignmentWhite, , 72, 12, 0)     \
    F(R, LONG, RedGamma, , 84, 4, 0)                \
    F(R, LONG, GreenGamma, , 88, 4, 0)              \
    F(R, LONG, BlueGamma, , 92, 4, 0)               \
    F(R, LONG, MagentaInCyanDye, , 96, 4, 0)        \
    F(R, LONG, YellowInCyanDye, , 100, 4, 0)        \
    F(R, LONG, CyanInMagentaDye, , 104, 4, 0)       \
    F(R, LONG, YellowInMagentaDye, , 108, 4, 0)     \
    F(R, LONG, CyanInYellowDye, , 112, 4, 0)        \
    F(R, LONG, MagentaInYellowDye, , 116, 4, 0)
#define PD_HTINFO_FIELDS(F, R)                      \
    F(R, DWORD, HTFlags, , 0, 4, 0)                 \
    F(R, DWORD, HTPatternSize, , 4, 4, 0)           \
    F(R, DWORD, DevPelsDPI, , 8, 4, 0)              \
    F(R, HTCOLORINFO, ColorInfo, , 12, 120, 0)

/* The block.  The reserved tail is written by nothing here; the renderer
 * reads the job header's host name from it (17 UTF-16 characters from byte
 * 1,181 of the block, 81 into the tail) and a colour adjustment in its
 * last 24 bytes. */
#define PD_DEVDMODE_FIELDS(F, R)                    \
    F(R, HTINFO, HTInfo, , 0, 132, 0)               \
    F(R, DEVOPTION, DevOption, , 132, 968, 0)       \
    F(R, BYTE, byReserved, [144], 1100, 144, 0)

#pragma pack(push, 1)
PD_DECLARE_RECORD(HTCHROMA, PD_HTCHROMA_FIELDS)
PD_DECLARE_RECORD(HTCOLORINFO, PD_HTCOLORINFO_FIELDS)
PD_DECLARE_RECORD(HTINFO, PD_HTINFO_FIELDS)
PD_DECLARE_RECORD(DEVDMODE, PD_DEVDMODE_FIELDS)

/* The run-time image (12,064 bytes): the driver DEVMODE, 8 unused bytes, the
 * device block, 4 unused bytes.  The spooler sees the first 10,808. */
typedef struct _DRVDEVMODE {
    OEMDEVMODE dm;
    BYTE byUnused1[8];
    DEVDMODE devDMode;
    BYTE byUnused2[4];
} DRVDEVMODE, *PDRVDEVMODE;
#pragma pack(pop)

PD_CHECK_RECORD(HTCHROMA, PD_HTCHROMA_FIELDS, 12)
PD_CHECK_RECORD(HTCOLORINFO, PD_HTCOLORINFO_FIELDS, 120)
PD_CHECK_RECORD(HTINFO, PD_HTINFO_FIELDS, 132)
PD_CHECK_RECORD(DEVDMODE, PD_DEVDMODE_FIELDS, DEVDMODE_SIZE)
static_assert(sizeof(DEVOPTION) == DEVOPTION_SIZE, "DEVOPTION");
static_assert(DEVDMODE_PART1_SIZE + DEVDMODE_PART2_SIZE == DEVDMODE_SIZE, "stored parts");
static_assert(offsetof(DRVDEVMODE, devDMode) == 10816, "device block in the image");
static_assert(offsetof(DRVDEVMODE, devDMode) + offsetof(DEVDMODE, DevOption) == 10948, "DEVOPTION in the image");
static_assert(sizeof(DRVDEVMODE) == 12064, "run-time image");

/* ---- defaults ------------------------------------------------------------- */

/* The default halftone description (the same for every model): black dye,
 * 8 x 8 modified pattern, the chromaticities and dye mixes of the printer
 * (Cyan.Y 65534). */
void BuildDefaultHTInfo(HTINFO *pOut);

/* The default device block: 1,244 zero bytes, the default halftone
 * description and a copy of pDevOption (the module's default installed
 * options).  pDevOption null: the built-in default installed options. */
void BuildDefaultDevDMode(DEVDMODE *pOut, const DEVOPTION *pDevOption);

/* ---- printer data --------------------------------------------------------- */

/* Writes the block as "Private DevMode01" (1,024 bytes) then "Private
 * DevMode02" (220 bytes), REG_BINARY; stops at the first part the spooler
 * refuses.  ERROR_SUCCESS or the spooler's error. */
DWORD WritePrinterDevDMode(HANDLE hPrinter, const DEVDMODE *pBlock);

/* Reads the two parts in order into one 1,244-byte buffer, each read asking
 * for at most the bytes still missing (at most 1,024), and copies it to
 * pOut only when both parts were read and together gave exactly 1,244
 * bytes: ERROR_SUCCESS.  Otherwise pOut is untouched and the result is the
 * spooler's error (ERROR_FILE_NOT_FOUND for a missing part, ERROR_MORE_DATA
 * for a part too long) or ERROR_INVALID_DATA for a short block. */
DWORD ReadPrinterDevDMode(HANDLE hPrinter, DEVDMODE *pOut);

/* "DefaultDevOption": the installed options stored beside the default
 * settings, exactly 968 bytes.  The reader copies into pOut only a value of
 * exactly that length (ERROR_SUCCESS); otherwise pOut is untouched. */
DWORD WriteDefaultDevOption(HANDLE hPrinter, const DEVOPTION *pDevOption);
DWORD ReadDefaultDevOption(HANDLE hPrinter, DEVOPTION *pOut);
