/* The module's own state, one per module: its handle and the settings model
 * it builds from its description.  The entry glue (entry/pdentry.cpp) sets
 * it up at process attach and frees it at process detach; in between it is
 * written only by the module's start-up and read by everything else, so it
 * needs no lock.  Also the paths of the files beside the module. */
#pragma once
#include "pdbase.h"
#include "feature/model.h"

struct tagPDUIMODEL;

typedef struct tagPDMODULECTX {
    HINSTANCE hModule; /* the module's own handle (null before attach) */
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

/* The module's context. */
PDMODULECTX *PdModule(void);
/* Process attach: keeps the handle and puts the built-in contents into the
 * model.  Process detach: frees the model's tables and forgets the handle. */
void PdModuleAttach(HINSTANCE hModule, DWORD dwFlags);
void PdModuleDetach(void);

/* The module holding this code: the handle kept at attach, else (a program
 * that links the shared code itself, or before attach) the module that
 * contains it. */
HMODULE PdModuleHandle(void);

/* Full path of the file pszName in the folder of module hModule (null: the
 * program's own file): the module's full file name with its file name
 * replaced.  Serves the description files, the key file and the sibling
 * modules.  FALSE when it does not fit cchOut characters with its
 * terminator. */
BOOL BuildSiblingPath(HMODULE hModule, LPCWSTR pszName, LPWSTR pszOut, DWORD cchOut);

/* Loads the sibling module pszName from the folder of module hModule inside
 * hModule's side-by-side activation context (when it has one), so the
 * common-controls version of its manifest applies.  Null when it cannot be
 * loaded. */
HMODULE LoadSiblingLibrary(HMODULE hModule, LPCWSTR pszName);
/* Activates the context of the module's own manifest; INVALID_HANDLE_VALUE
 * when it has none (the caller's context stays).  LeaveModuleActCtx undoes
 * it. */
HANDLE EnterModuleActCtx(HMODULE hModule, ULONG_PTR *pCookie);
void LeaveModuleActCtx(HANDLE hCtx, ULONG_PTR cookie);
