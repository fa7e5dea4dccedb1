/* The joins between modules.  A module surface is one list of rows
 *     X(name, result, convention, (parameters))
 * in its header beside this one.  The list gives
 *   - the exporter's declarations (PD_IFACE_DECLARE): the exporting module's
 *     definitions see the same declarations, so a definition whose type
 *     differs from its row is a conflicting declaration of a C function and
 *     does not compile;
 *   - a pointer type PFN_<name> per row;
 *   - a binder record of typed pointers (PD_IFACE_BINDER) that a caller fills
 *     from the sibling module with PdIfaceBind and empties with PdIfaceFree.
 * The export test checks every list against its module's .def file. */
#pragma once
#include "pdbase.h"
#include <stddef.h>
#include <string.h>

#define PD_IFACE_DECLARE_ROW(name, ret, conv, params) PDEXPORT ret conv name params;
#define PD_IFACE_TYPEDEF_ROW(name, ret, conv, params) typedef ret(conv *PFN_##name) params;
#define PD_IFACE_FIELD_ROW(name, ret, conv, params) PFN_##name name;
#define PD_IFACE_NAME_ROW(name, ret, conv, params) #name,
#define PD_IFACE_COUNT_ROW(name, ret, conv, params) +1

/* The exporter's declarations and the pointer types of a list. */
#define PD_IFACE_DECLARE(LIST) LIST(PD_IFACE_DECLARE_ROW) LIST(PD_IFACE_TYPEDEF_ROW)

/* The binder record of a list: one typed pointer per row (null: the export
 * is missing), the module they came from and a mask of the rows not found
 * (bit i for row i).  kFile is the sibling's file name. */
#define PD_IFACE_BINDER(Api, LIST, FILE)                                                                       \
    struct Api {                                                                                               \
        LIST(PD_IFACE_FIELD_ROW)                                                                               \
        HMODULE hModule;                                                                                       \
        ULONGLONG missing;                                                                                     \
        static constexpr int kCount = 0 LIST(PD_IFACE_COUNT_ROW);                                              \
        static LPCWSTR File() { return FILE; }                                                                 \
        static const char *const *Names()                                                                      \
        {                                                                                                      \
            static const char *const names[] = {LIST(PD_IFACE_NAME_ROW)};                                      \
            return names;                                                                                      \
        }                                                                                                      \
    };                                                                                                         \
    static_assert(Api::kCount <= 64, "a surface of more than 64 exports");                                     \
    static_assert(offsetof(Api, hModule) == Api::kCount * sizeof(FARPROC), "the pointers lie side by side");

/* Loads pszFile from the folder of hCaller inside hCaller's activation
 * context and binds every name into the n pointer slots at pSlots (null for
 * a missing export).  *phModule gets the module (null when it cannot be
 * loaded: every slot null), *pMissing the mask of names not found. */
void PdBindSibling(HMODULE hCaller, LPCWSTR pszFile, const char *const *names, int n, void *pSlots,
                   HMODULE *phModule, ULONGLONG *pMissing);
/* Binds the n names from a module already loaded; the mask of the missing. */
ULONGLONG PdBindExports(HMODULE h, const char *const *names, int n, void *pSlots);

/* Fills *api from its sibling beside hCaller.  The record then holds one load
 * of the module: whoever bound it frees it with PdIfaceFree.  FALSE when the
 * module cannot be loaded.  pszFile names a sibling of another file name
 * that has the same exports. */
template <class Api> BOOL PdIfaceBind(Api *api, HMODULE hCaller, LPCWSTR pszFile = Api::File())
{
    memset(api, 0, sizeof *api);
    PdBindSibling(hCaller, pszFile, Api::Names(), Api::kCount, api, &api->hModule, &api->missing);
    return api->hModule != NULL;
}

/* Fills *api from a module the caller has loaded already (null: every
 * pointer null).  The record holds no load of its own: hModule stays null
 * and PdIfaceFree frees nothing. */
template <class Api> void PdIfaceBindLoaded(Api *api, HMODULE h)
{
    memset(api, 0, sizeof *api);
    api->missing = PdBindExports(h, Api::Names(), Api::kCount, api);
}

/* Frees the load of PdIfaceBind and clears every pointer. */
template <class Api> void PdIfaceFree(Api *api)
{
    if (api->hModule)
        FreeLibrary(api->hModule);
    memset(api, 0, sizeof *api);
}

/* The slot of row i as a plain pointer (null when missing or out of range). */
template <class Api> FARPROC PdIfaceSlot(const Api *api, int i)
{
    FARPROC p = NULL;
    if (i >= 0 && i < Api::kCount)
        memcpy(&p, (const BYTE *)api + (size_t)i * sizeof(FARPROC), sizeof p);
    return p;
}

/* A binding for one use: loaded when made, freed when it goes out of scope. */
template <class Api> class PdSiblingCall {
public:
    explicit PdSiblingCall(HMODULE hCaller, LPCWSTR pszFile = Api::File()) { PdIfaceBind(&api_, hCaller, pszFile); }
    ~PdSiblingCall() { PdIfaceFree(&api_); }
    PdSiblingCall(const PdSiblingCall &) = delete;
    PdSiblingCall &operator=(const PdSiblingCall &) = delete;
    const Api *operator->() const { return &api_; }
    explicit operator bool() const { return api_.hModule != NULL; }

private:
    Api api_;
};
