/* The built-in contents of PDUIPROC's tables (uitables.cpp), from which
 * CreateUiModel builds the working copies that the description then
 * changes.  Internal to the model code. */
#pragma once
#include "model/uimodel.h"

/* One control-text row: up to four controls, the key and the English text. */
struct CtrlRowDef {
    LONG ids[4];
    const char *key;
    const WCHAR *text;
};
struct CtrlTableDef {
    const CtrlRowDef *rows;
    int count;
};
extern const CtrlTableDef g_CtrlTableDefs[CTRLTEXT_COUNT];

/* One option row: keyword, id, English name and the two bytes behind the
 * name of 145/146-byte rows (b1 is the hidden flag of a 241-byte row, which
 * also carries the three object keywords). */
struct OptRowDef {
    const char *key;
    LONG id;
    const WCHAR *name;
    BYTE b1, b2;
    const char *textKey, *imageKey, *graphKey;
};
struct OptListDef {
    DWORD cbRow;
    DWORD capacity; /* rows with the closing row */
    const OptRowDef *rows;
    int count;
};
extern const OptListDef g_OptListDefs[OPTLIST_COUNT];

/* Where an index row's list comes from. */
enum {
    OPTSRC_NONE = -1,   /* the control table takes it from elsewhere */
    OPTSRC_SWITCH = -2, /* a generated "<keyword>OFF"/"<keyword>ON" list */
    OPTSRC_STAPLE = -3, /* the feature set's rows */
    OPTSRC_HOLEPUNCH = -4,
    OPTSRC_FOLDING = -5,
    OPTSRC_COMBINATION = -6,
    OPTSRC_DEST_TEXT = -7, /* the destination-profile lists */
    OPTSRC_DEST_IMAGE = -8,
    OPTSRC_DEST_GRAPHICS = -9,
};
struct OptIndexDef {
    const char *keyword;
    int source; /* an option list, or OPTSRC_... */
};
extern const OptIndexDef g_OptIndexDefs[OPTINDEX_ROWS];

extern const VALUELIMIT g_LimitDefaults[RANGE_COUNT];

/* The built-in watermarks (the rest of the 20 rows are empty) and fonts. */
struct WmkDef {
    const char *key;
    const WCHAR *title;
    const WCHAR *text;
    SHORT nStyle;
    WORD wSize;
    SHORT nAngle;
    LONG x, y; /* position */
    WORD wFrame;
};
extern const WmkDef g_WmkDefaults[];
extern const int g_WmkDefaultCount;
extern const WCHAR *const g_WmkFontDefaults[];
extern const int g_WmkFontDefaultCount;

/* Labels: key and built-in text. */
struct LabelDef {
    const char *key;
    const WCHAR *text;
};
extern const LabelDef g_PerPageColumnDefs[PERPAGE_COLUMNS];
extern const LONG g_PerPageColumnKinds[PERPAGE_COLUMNS];
extern const LabelDef g_PerPagePrintTypeDefs[PERPAGE_PRINTTYPES];
extern const LabelDef g_PerPageLabelDefs[LABEL_PERPAGE_COUNT];
extern const LabelDef g_TabPaperViewDefs[TABVIEW_LABELS];
extern const LabelDef g_OvlFormColumnDefs[OVLFORM_COLUMNS];
extern const LabelDef g_OvlInfoLabelDefs[OVLINFO_LABELS];
extern const LabelDef g_ProfRgbColumnDefs[PROFLIST_COLUMNS];
extern const LabelDef g_ProfFileColumnDefs[PROFLIST_COLUMNS];
extern const LabelDef g_TrayColumnDefs[TRAY_COLUMNS];

/* The template ids of the per-dialog hint lists, in table order. */
extern const LONG g_HintListTemplates[HINTLIST_DIALOGS];

/* The staple and punch position tables: keyword and 12 values. */
struct PositionDef {
    const char *key;
    LONG v[12];
};
extern const PositionDef g_StaplePositions[6];
extern const PositionDef g_PunchPositions[9];

/* The colour lists' option ids by keyword; the three-kind tables name a
 * keyword per object kind (text, image, graphics). */
struct ColourIdDef {
    LONG id;
    const char *key[3]; /* null: none for that kind */
};
struct ColourIdTable {
    const ColourIdDef *rows;
    int count;
};
extern const ColourIdTable g_RgbProfIds, g_ColorMatchIds, g_HalftoneIds, g_GrayIds;
extern const char *const g_ColorSettingIds[10]; /* by id, 0 to 9 */
