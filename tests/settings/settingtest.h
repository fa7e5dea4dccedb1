// Helpers of the settings document tests.
#pragma once
#include "pdbase.h"
#include "sandboxfile.h"
#include "stores/settingdoc.h"

namespace settingtest {

// The document serialised as UTF-16 text.
inline W Text(const SETTINGDOC *d)
{
    DWORD cb = 0;
    HGLOBAL h = SerializeSettingDoc(d, &cb);
    EXPECT_NE(h, nullptr);
    if (!h) return W();
    // cb counts bytes, so cb / 2 is the length in UTF-16 units; the copy relies on no terminator.
    W w((const char16_t *)h, cb / 2);
    GlobalFree(h);
    return w;
}

inline SETTINGDOC *Parse(const W &t)
{
    return ParseSettingDoc((const WCHAR *)t.data(), (DWORD)t.size());
}

// Owns the document and frees it at the end of the scope. Copying is deleted because two owners
// would free it twice.
struct DocPtr {
    SETTINGDOC *p;
    explicit DocPtr(SETTINGDOC *d) : p(d) {}
    ~DocPtr() { FreeSettingDoc(p); }
    DocPtr(const DocPtr &) = delete;
    DocPtr &operator=(const DocPtr &) = delete;
    SETTINGDOC *operator->() const { return p; }
    operator SETTINGDOC *() const { return p; }
};

} // namespace settingtest
