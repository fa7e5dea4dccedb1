/* The section readers that fill PDUIPROC's message, control-text and option
 * tables from an open device description, and the loader that runs them
 * all at attach.
 *
 * A reader returns FALSE only when its section is missing (or, where said,
 * when its arguments are not ones it takes); a missing section leaves the
 * target as it was.  Keys compare without regard to ASCII letter case, over
 * their whole length.  Every text is cut to its field: 289 characters in a
 * message row, 47 in a control-text row or a display name of 48 units, 31
 * in one of 32 units. */
#pragma once
#include "pdbase.h"
#include "zpd/zpdfile.h"
#include "model/uimodel.h"
#include "iface/pduiproc_iface.h"
#include "feature/model.h"
#include "system/sysquery.h"

/* The message-table row an entry key names: its first number (the key cut
 * to 31 characters), 0 without digits; -1 for a number of 999 or more,
 * which names no row. */
int MessageRowOfKey(LPCSTR pszKey);

/* Fills the rows of a message table (999 rows of 290 units, locked by the
 * caller) from a section; a later entry of one row number replaces an
 * earlier one. */
BOOL ReadMessageTable(ZPDFILE *pFile, LPCSTR pszSection, WCHAR *pRows);
/* Texts of a control-text table by key: each entry's text goes to the first
 * row of its key (the table ends at the first row with an empty key). */
BOOL SetDispStringTable(ZPDFILE *pFile, LPCSTR pszSection, CTRLTEXTTABLE *pTable);
/* Display names of an option list by keyword. */
BOOL ReadOptionListText(ZPDFILE *pFile, LPCSTR pszSection, BYTE *pRows, DWORD cbRow, int nKind);
/* Rebuilds an option list in the order of the section's record table,
 * keeping only the rows it names (at most as many entries as the list has
 * rows are looked at), with their display names; an empty row follows.
 * Without memory the list stays as it was (TRUE). */
BOOL ReadOptionListOrder(ZPDFILE *pFile, LPCSTR pszSection, BYTE *pRows, DWORD cbRow, int nKind);
/* The entry's display text into the row's name, for list kinds 1-13, 15-31,
 * 33-39, 41-49 and 51-59; FALSE (nothing copied) for any other kind. */
BOOL SetOptionRowText(ZPDFILE *pFile, const ZPDENTRY *pEntry, BYTE *pRow, int nKind);
/* Minimum and maximum of a value section. */
BOOL ReadValueRange(ZPDFILE *pFile, LPCSTR pszSection, LONG *pnMin, LONG *pnMax);
/* Rebuilds the destination-profile list of object kind 1 (text), 2 (image)
 * or 4 (graphics) from "Text_Destination", "Img_Destination" or
 * "Graph_Destination"; FALSE for another kind.  The list keeps its closing
 * row: entries beyond the first are not written. */
BOOL ReadDestinationList(ZPDFILE *pFile, PDUIMODEL *pUi, int nObjectKind);
/* The binding-edge positions of the built-in staple and punch tables into
 * the feature set's "Staple" and "HolePunch" rows (keywords compared
 * exactly); nothing when the model binds with the printer's eight codes
 * ("BindingEdge" "4Bind").  TRUE. */
BOOL ApplyStaplePunchPos(PFEATURESET pFs);
/* The three notice lines ("Copyright1" to "Copyright3" of
 * "Dlg_VersionInfo"), at most 90 characters each. */
void ReadVersionInfoText(ZPDFILE *pFile, PDUIMODEL *pUi);

/* The version texts of the description ("Version": "Ver_Basic",
 * "Ver_UISetup", "Ver_Localize"), of PDCOMMON.ZPD ("Ver_driver", built-in
 * "1.2.6") and of PDCMDSET.ZPD ("Ver_Command"), each at most 31
 * characters. */
void ReadZpdVersion(ZPDFILE *pFile, PDUIMODEL *pUi);
void ReadCommonZpdVersion(HMODULE hModule, PDUIMODEL *pUi);
void ReadCmdZpdVersion(HMODULE hModule, PDUIMODEL *pUi);

/* The settings-file messages of "DDBEX_ErrMsg" ("ERMSG_00" to "ERMSG_14"
 * and "ERMSG_XX"): each row not yet holding a text gets the entry's ANSI
 * value in a 290-byte block; freed row by row. */
void LoadSprinstErrorMsg(ZPDFILE *pFile, PDUIMODEL *pUi);
void FreeSprinstErrorMsg(PDUIMODEL *pUi);
/* The key of settings-file message row i (i below SPRINST_ERRMSG_ROWS). */
LPCSTR SprinstErrorMsgKey(int i);

/* PDUIPROC's export: the text of key pszKey of section pszSection of the
 * PDDEVDEP.ZPD beside hModule into pszOut (291 units, cut to 290).  TRUE
 * when the key was found, also when its text is empty (pszOut is then left
 * as it was); FALSE when the file, the section or the key is missing. */

/* ---- the device description read into the model ------------------------ */
/* Reads PDDEVDEP.ZPD beside the module into the module's settings model
 * (feature set, default installed options, device-option table, media-type
 * lists, maker name, cipher settings) and into PDUIPROC's tables.  Without
 * the file every table keeps its built-in contents. */
void LoadDeviceZpd(HMODULE hModule, PDMODEL *pModel, PDUIMODEL *pUi);
/* The same from a file already open (the tests' way in). */
void LoadDeviceZpdFile(ZPDFILE *pFile, PDMODEL *pModel, PDUIMODEL *pUi);
/* The description's maker name ("RegistryKeySetting"/"VendorName") in the
 * form the model keeps it; FALSE (szOut untouched) when it names none. */
BOOL ReadDescriptionMakerName(ZPDFILE *pFile, WCHAR szOut[PDMODEL_MAKER_CCH]);
/* Frees what LoadDeviceZpd built: the model's tables and the settings-file
 * messages. */
void FreeDeviceZpdData(PDMODEL *pModel, PDUIMODEL *pUi);
