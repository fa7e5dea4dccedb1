// Module records of the loader, shared with the resource functions.
#pragma once
#include <windows.h>
#include "pdplat/modglue.h"
#include "../resources/resimage.h"

#include <mutex>
#include <string>

namespace pdk {

struct Module {
    std::u16string winPath;    // full Windows path, as GetModuleFileNameW gives it
    std::u16string baseUpper;  // file name in upper case
    std::string linuxPath;     // real Linux path ("" for pseudo-modules)
    std::string dlName;        // the object's name as the dynamic linker knows it
    void *dl = nullptr;
    int refs = 0;
    PD_DLLENTRY entry = nullptr;
    ResImage res;
    bool pseudo = false;       // system module or the program itself
    bool attached = false;     // the entry point has had DLL_PROCESS_ATTACH
    bool detached = false;     // DLL_PROCESS_DETACH already delivered
};

// The loader lock: held while modules are loaded, freed and their entry
// points run (recursive, so an entry point may load other modules).
std::recursive_mutex &LoaderLock();
// The record of a module handle (NULL handle: the program); nullptr with
// ERROR_INVALID_HANDLE when unknown.  Caller holds the loader lock.
Module *ModuleOf(HMODULE h);
// Every loaded module record.  Caller holds the loader lock.
std::vector<Module *> AllModules();

}  // namespace pdk
