/* The whole model of PDUIPROC with its constraint rules, built at the
 * module's start-up and freed at its shut-down (uiproc.cpp calls them). */
#pragma once
#include "pdbase.h"
#include "model/uimodel.h"
#include "feature/model.h"

/* The whole model of the module, in the order of the start-up: resource
 * modules, message tables, hint lists, the description, the constraint
 * rules, PDDEVDEP's exports, the per-page pool, the control table with its
 * keyword binding and rule index, the version texts.  Nothing depends on an
 * earlier piece having been had. */
void BuildUiModel(HMODULE hModule, PDMODEL *pModel, PDUIMODEL *pUi);
/* The shut-down: every sheet's control table and every table the start-up
 * built, PDDEVDEP last (the dialogs' icon tables are the module root's). */
void FreeUiModelTables(PDMODEL *pModel, PDUIMODEL *pUi);
/* The constraint version text from the rule file's header when its key is
 * "Ver_Cst" (any case). */
void SetConstraintVersion(PDUIMODEL *pUi);
