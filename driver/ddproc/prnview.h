/* The printer picture of the preview pane, the logos of the pages and the
 * device capabilities that depend on the installed options.
 *
 * The picture is a stack of layers, bitmaps of this module's resources of
 * one size, each ANDed onto the white rectangle centred on it; which layers
 * is decided by the installed options, the selected input tray and the
 * output destination of the request. */
#pragma once
#include "pdbase.h"
#include "iface/pddevdep_iface.h"

/* Bitmap ids of the layers. */
#define PRNVIEW_BODY 101
#define PRNVIEW_BODY_OUTUNIT 108
#define PRNVIEW_COMMON 105
#define PRNVIEW_INUNIT1 106
#define PRNVIEW_INUNIT2 103
#define PRNVIEW_INUNIT3 104
#define PRNVIEW_OUTUNIT 161
#define PRNVIEW_OUTUNIT_MAILBIN 162
#define PRNVIEW_OUTUNIT_SADDLE 163
#define PRNVIEW_DUPLEX 107
#define PRNVIEW_PATH_TRAY1 111
#define PRNVIEW_PATH_TRAY2 113
#define PRNVIEW_PATH_TRAY3 115
#define PRNVIEW_PATH_TRAY4 117
#define PRNVIEW_PATH_MANUAL 119
#define PRNVIEW_PATH_LCT 121
#define PRNVIEW_DEST_OUTUNIT 165
#define PRNVIEW_DEST_MAILBIN1 182
#define PRNVIEW_DEST_MAILBIN2 183
#define PRNVIEW_DEST_MAILBIN3 184
#define PRNVIEW_DEST_MAILBIN4 185
#define PRNVIEW_CENTRE_STAPLE 179
#define PRNVIEW_LOGO 500
#define PRNVIEW_LOGO_MASK 501
#define PRNVIEW_VERSION_LOGO 502
#define PRNVIEW_VERSION_LOGO_MASK 503

/* The most layers of one picture. */
#define PRNVIEW_MAX_LAYERS 12

/* What the installed options give the picture. */
typedef struct tagPRNVIEWSTATE {
    int nInTrayUnit; /* 0-3 */
    BOOL bOutUnit;
    BOOL bDuplex;
    BOOL bMailBin;
    BOOL bSaddleKit;
} PRNVIEWSTATE;

/* The selected choice of option pszOption (keywords in any letter case):
 * null when the table has no such option, "" when it has but the choice
 * cannot be read. */
LPCSTR PrnViewSelectedChoice(const DEVOPTIONITEM *pTable, const DEVOPTION *pDevOption, LPCSTR pszOption);
/* The installed-option state of a request. */
void PrnViewReadState(const PRNVIEWINFO *pInfo, PRNVIEWSTATE *pState);
/* The layers of a request in drawing order; returns how many. */
int PrnViewLayers(const PRNVIEWINFO *pInfo, int *pIds, int nMax);
