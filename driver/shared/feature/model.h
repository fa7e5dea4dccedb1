/* The settings model that a module builds from its device description: the
 * feature set, the device-option table and the default installed options,
 * with the module's input-tray table (which "ALL_InTray" rewrites during the
 * build) and the module's choice of reading rules.
 *
 * Each module has one, in its module context (pdmodule.h), set up at process
 * attach and freed at detach; it is written only while the module builds it
 * and read-only afterwards.  The readers write only into the model and the
 * records they are given, so two models never share state. */
#pragma once
#include "pdbase.h"
#include "feature/featureset.h"
#include "feature/optiontable.h"
#include "devmode/devoption.h"
#include "devmode/oemdev.h"
#include "devmode/perpage.h"

/* The built-in maker name; "RegistryKeySetting"/"VendorName" of the
 * description replaces it.  It is the vendor word of every per-user
 * registry path. */
#define PDMODEL_MAKER_NAME "VARDEN TOLMIRA"
#define PDMODEL_MAKER_CCH 256

typedef struct tagPDMODEL {
    /* The user-interface module's rules ("Enable_JALocale" of "Smoothing",
     * the ids of the "BindingEdge_MFP" rows); the other modules read by the
     * common rules. */
    BOOL bUiRules;
    /* The input trays: built-in ids and texts, then those of "ALL_InTray". */
    TRAYKEYINFO TrayKeyInfo[TRAYKEYINFO_ROWS + 1];
    /* The default installed options: built-in contents, then the
     * description's defaults. */
    DEVOPTION DefaultDevOption;
    PFEATURESET pFeatureSet;        /* null until built, or without a description */
    PDEVOPTIONITEM pDevOptionTable; /* null without installable options */
    PMEDIATYPELIST pMediaTypeLists; /* null until built, or without a description */
    /* The installable units and the settings each serves (devmode/installed.h);
     * null without a unit table. */
    struct tagINSTALLEDUNIT *pUnits;
    /* The maker name (at most 255 characters): built-in, then the
     * description's. */
    WCHAR szMakerName[PDMODEL_MAKER_CCH];
    /* The template of every fresh private record: built-in contents, then
     * the description's defaults (InitDefaultOEMDev).  Byte-packed: copy it
     * whole, never take the address of a member. */
    OEMDEV Template;
    /* The entry from which a new per-page entry takes its values: zero,
     * then the description's print type, paper source, staple and insert
     * page (InitDefaultOEMDev). */
    PERPAGEENTRY DefaultPerPage;
} PDMODEL, *PPDMODEL;

/* Puts the built-in contents into a model (tray table, default installed
 * options, the maker name, the built-in template, no tables) with the given rules; a null model does nothing. */
void InitModel(PDMODEL *pModel, BOOL bUiRules);
/* Replaces the maker name by an ANSI text (the ANSI code page), cut to the
 * field. */
void SetModelMakerNameA(PDMODEL *pModel, LPCSTR pszName);
/* The same conversion into a maker-name field of its own. */
void MakerNameFromA(WCHAR szOut[PDMODEL_MAKER_CCH], LPCSTR pszName);
/* Frees the model's tables; the model is empty (all zero) afterwards. */
void FreeModel(PDMODEL *pModel);

/* The built-in input-tray table (TRAYKEYINFO_ROWS rows and the end row). */
void InitTrayKeyInfo(TRAYKEYINFO *pTrays);
