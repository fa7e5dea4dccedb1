/* The media-type information list: which of its columns a model shows, and
 * which media settings the media dialogs let the user edit. */
#pragma once
#include "pdbase.h"

/* Column positions of the list. */
enum {
    MEDIACOL_TRAY, MEDIACOL_SIZE, MEDIACOL_ORIENT, MEDIACOL_TYPE, MEDIACOL_WEIGHT, MEDIACOL_COLOR, MEDIACOL_HOLE,
    MEDIACOL_COUNT
};
/* The column keys, by position ("MediaTypeList_Tray" ...). */
extern const char *const g_MediaColumnKeys[MEDIACOL_COUNT];

/* Whether the list shows the column at a position, by the model's media
 * dialog type and its weight, colour and pre-punched capabilities. */
BOOL IsMediaColumnShown(int nColumn);
/* Whether the media dialogs show and let the user edit the setting of a
 * column key (compared case-sensitively); every setting is hidden for a
 * type other than 1 to 3. */
BOOL IsMediaSettingShown(LPCSTR pszKey);
