/* The pieces of PDUIPROC's start-up and shut-down that build and free its
 * process-wide model: the resource modules, the six message tables, the
 * per-dialog hint lists and the binding of PDDEVDEP's exports (the whole
 * model with its rules: constraints/constrstart.h; the module's attach and
 * detach: uiproc.h).  Each works
 * on the model it is given and may run alone; a piece that cannot be had
 * leaves its part empty (null handles and slots) and the rest works on. */
#pragma once
#include "pdbase.h"
#include "model/uimodel.h"
#include "feature/model.h"

/* PDIMGRES.DLL, then PDDLGRES.DLL, from the module's folder. */
void LoadResourceModules(HMODULE hModule, PDUIMODEL *pUi);
void FreeResourceModules(PDUIMODEL *pUi);

/* The six tables of 579,420 bytes, movable and zero-filled, in the order
 * "MessageStr", "ChgMessageStr", "CstMessageStr", "ToolChipStr",
 * "ViewTipsStr", "HintStr" (a table that cannot be had stays null). */
void AllocMessageTables(PDUIMODEL *pUi);
void FreeMessageTables(PDUIMODEL *pUi);

/* The 23 dialogs' rows with their 400-byte and 36-byte movable blocks. */
void AllocHintLists(PDUIMODEL *pUi);
void FreeHintLists(PDUIMODEL *pUi);

/* Binds PDDEVDEP.DLL of the module's folder once: its 26 exports by name
 * into the slots (null for a missing export; all null without the
 * module).  Nothing when it is bound already. */
void LoadDDProcModule(HMODULE hModule, PDUIMODEL *pUi);
/* Frees the module and clears every slot. */
void FreeDDProcModule(PDUIMODEL *pUi);

/* Row r of message table t, or null (no table, no row). */
LPCWSTR LockMessageRow(PDUIMODEL *pUi, int t, int r);
void UnlockMessageTable(PDUIMODEL *pUi, int t);
