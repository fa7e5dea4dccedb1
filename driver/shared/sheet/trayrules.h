/* The media that an input tray feeds and the binding answers that depend on
 * the device description: which stored tray entry belongs to a tray, its
 * media type, weight, colour and pre-punch setting, the edge that an
 * automatic binding stands for on a page, whether the sheet is bound on its
 * long edge and whether the output paper takes a print position.
 *
 * The user-interface module and the renderer link this one copy, so both
 * give the same answers.  Nothing here keeps state; a null feature set
 * counts as a description without tables or capabilities. */
#pragma once
#include "pdbase.h"
#include "feature/featureset.h"
#include "devmode/oemdev.h"

/* A tray argument that stands for the settings' nDefaultSource. */
#define TRAY_DEFAULT_SOURCE 0x7FFF
/* GetTrayPaperTypeIndex: the automatic tray, or no stored entry. */
#define TRAY_INDEX_NONE 10

/* The automatic tray's id: the "InTrayAuto" row of the module's tray table
 * (the description may renumber it), 7 when the table has no such row. */
LONG GetAutoTrayId(void);

/* The stored media entry of a tray (0x7FFF: nDefaultSource): PTInfoAuto for
 * the automatic tray, else the first PTInfoEach entry that holds the tray;
 * null when none does. */
const PTINFO *GetTrayMediaEntry(const OEMDEV *p, LONG nTray);

/* The media type a tray feeds: the automatic tray gives PTInfoAuto's type
 * on models that keep media per tray ("MediaTypeDetail"), nMediaType on
 * others; another tray the type of its first PTInfoEach entry; 0 when no
 * entry has the tray. */
SHORT GetTrayMediaType(const FEATURESET *pfs, LONG nTray, const OEMDEV *p);
/* 0-9: the first PTInfoEach entry of the tray; 10 for the automatic tray or
 * when no entry has it.  The feature set is not read. */
int GetTrayPaperTypeIndex(const FEATURESET *pfs, LONG nTray, const OEMDEV *p);

/* Weight, colour and pre-punch setting of a tray's media: PTInfoAuto for
 * the automatic tray, else the first PTInfoEach entry of the tray; 0 when
 * none has it. */
SHORT GetTrayMediaWeight(const FEATURESET *pfs, LONG nTray, const OEMDEV *p);
SHORT GetTrayMediaColor(const FEATURESET *pfs, LONG nTray, const OEMDEV *p);
BYTE GetTrayPrePunched(const FEATURESET *pfs, LONG nTray, const OEMDEV *p);
/* The row of the description's media-type list that holds the media type of
 * nDefaultSource (per tray on "MediaTypeDetail" models, nMediaType on
 * others): TRUE and its index; FALSE with index 0 when the tray has no
 * stored entry or the list has no such type. */
BOOL GetTrayMediaIndex(const FEATURESET *pfs, const OEMDEV *p, int *pIndex);

/* The code that automatic binding stands for on a page: 15 (left) or 17
 * (top), for an output paper and a page orientation (1 portrait, other
 * values landscape); combination printing turns the sheet once. */
int GetPageAutoBindingEdge(const FEATURESET *pfs, LONG nOutPaperId, int nOrientation, const OEMDEV *p);
/* The renderer's long-edge test: the user interface's IsLongEdgeBinding. */
BOOL IsLongEdgeBindingXL(const FEATURESET *pfs, int nOrientation, const OEMDEV *p);
/* TRUE when a print position may be set for the paper printed for a
 * document paper under an output-size code: user-defined, custom and form
 * papers, papers that the table does not know and papers whose row allows
 * it. */
BOOL IsPrintPositionPaper(const FEATURESET *pfs, LONG nDocPaperId, LONG nOutPaperCode);
