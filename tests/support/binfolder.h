// A temporary copy of the build's module folder for tests that put stand-in
// modules in place of some of the real ones.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>

// A new folder /tmp/<prefix>.XXXXXX with everything of binDir but the files
// named in leftOut (the caller removes it).  Empty when the folder
// cannot be made.
inline std::string CopyBinFolderWithout(const char *binDir, const char *prefix,
                                        std::initializer_list<const char *> leftOut)
{
    namespace fs = std::filesystem;
    std::string tmpl = std::string("/tmp/") + prefix + ".XXXXXX";
    const char *made = mkdtemp(tmpl.data());
    if (!made)
        return std::string();
    std::string dir = made;
    for (const fs::directory_entry &e : fs::directory_iterator(binDir)) {
        std::string name = e.path().filename().string();
        bool skip = false;
        for (const char *l : leftOut)
            skip = skip || name == l;
        if (!skip)
            fs::copy(e.path(), dir + "/" + name, fs::copy_options::recursive);
    }
    return dir;
}
