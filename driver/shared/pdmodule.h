/* The module's own settings model, one per module, built from its
 * description.  The entry glue (entry/pdentry.cpp) sets it up at process
 * attach and frees it at process detach; in between it is written only by
 * the module's start-up (or, in a module that builds its model at the first
 * use, by that build) and read by everything else, so it needs no lock.
 * The module's handle, the paths beside it and the maker name the lower
 * layers read are in base/pdmodbase.h. */
#pragma once
#include "pdbase.h"
#include "base/pdmodbase.h"
#include "feature/model.h"

struct tagPDUIMODEL;

typedef struct tagPDMODULECTX {
    PDMODEL Model;     /* built-in contents from attach on */
    /* A module that shares its description among its users (the renderer:
     * one reference for the module and one per PDEV) counts the references
     * here; the description's tables live while there are any.  The
     * default input paper id (0xFFFF: none) comes with the description. */
    LONG nModelRefs;
    WORD wDefaultPaperId;
    /* The user-interface module's own tables (its start-up builds them;
     * null in the other modules). */
    struct tagPDUIMODEL *pUi;
} PDMODULECTX;

/* Flags of PdModuleAttach. */
#define PDMODULE_UIRULES 0x1 /* the user-interface module's reading rules */

/* The module's context.  In a module whose model is built at its first use
 * (PdSetModelBuilder, base/pdmodbase.h) the first call builds it. */
PDMODULECTX *PdModule(void);
/* Process attach: keeps the handle (PdModuleKeepHandle) and puts the
 * built-in contents into the model.  Process detach: frees the model's
 * tables and forgets the handle. */
void PdModuleAttach(HINSTANCE hModule, DWORD dwFlags);
void PdModuleDetach(void);
