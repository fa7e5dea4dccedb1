/* The ground of the shared layers: the module's handle, the files beside
 * the module and the maker name.  Everything here works without the
 * settings model; the module context (pdmodule.h) keeps the handle here at
 * process attach and binds the maker name of its model. */
#pragma once
#include "pdbase.h"

/* The handle kept at process attach (null before attach and after
 * detach); PdModuleKeepHandle replaces it. */
HINSTANCE PdModuleKeptHandle(void);
void PdModuleKeepHandle(HINSTANCE hModule);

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

/* The maker name of the module ("Software\<maker>\..." of the per-user
 * keys): the text bound by PdBindMakerName, which the module context binds
 * to its model's name; empty while none is bound.  The module's model is
 * built first when it is built at its first use (below). */
LPCWSTR PdMakerName(void);
void PdBindMakerName(const WCHAR *pszMaker);

/* A model built at its first use.  A module that builds its settings model
 * only when something asks for it (the user-interface module: a print job
 * asks it for two facts only) names its builder at attach; PdEnsureModel
 * runs that builder once, at its first call, and every reader of what the
 * build fills calls it before reading: the module context (PdModule), the
 * maker name, the cipher settings of the description and the login
 * messages.  The builder is forgotten before it runs, so reads made during
 * the build see the model as far as it is built, as at attach.  A second
 * thread that asks while the build runs waits until it has finished, as
 * it would have waited for the loader at attach.  A null builder (the other modules; after detach) builds nothing.
 * PdSetModelBuilder is called by attach and detach only (no other thread
 * runs in the module then): it takes no lock.
 * PdModelPending: TRUE until the model is whole (a named builder has not
 * run, or runs now on some thread); it never waits for the build, so code
 * under the loader's lock may ask it (pdmodbase.cpp: the order of the
 * locks). */
void PdSetModelBuilder(void (*pfnBuild)(void));
void PdEnsureModel(void);
BOOL PdModelPending(void);
