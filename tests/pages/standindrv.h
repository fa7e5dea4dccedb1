// A copy of the build's modules and descriptions whose PDDEVDEP is the
// scripted stand-in of the acquisition tests (tests/duicore/mods/acqdev.h:
// the device's answers and its dialog hook), or (real) the build's own
// device module beside the stand-in of the outside bidirectional library it
// asks a network device through; the device link is the stand-in library
// in both.  The folder is made once per test program.
#pragma once
#include <filesystem>
#include <string>
#include <unistd.h>

namespace standindrv {

// Test programs running at once share the folder: a file is copied beside
// its place and renamed over it, so a program that has the old module
// loaded keeps it whole (a copy in place cuts the file a loaded module is
// mapped from).
inline void PutFile(const std::filesystem::path &from, const std::filesystem::path &to)
{
    std::filesystem::path part = to;
    part += "." + std::to_string(getpid()) + ".part";
    std::filesystem::copy_file(from, part, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::rename(part, to);
}

inline std::string DriverFolder(bool real = false)
{
    namespace fs = std::filesystem;
    static std::string dirs[2];
    std::string &dir = dirs[real];
    if (!dir.empty())
        return dir;
    fs::path out = fs::path(PAGES_PICTURE_DIR).parent_path() / (real ? "acqreal" : "acqdrv");
    fs::create_directories(out);
    for (const fs::directory_entry &e : fs::directory_iterator(PD_BIN_DIR)) {
        if (!e.is_regular_file() || (!real && e.path().filename() == "PDDEVDEP.DLL"))
            continue;
        PutFile(e.path(), out / e.path().filename());
    }
    if (real)
        PutFile(fs::path(BIDICM_DIR) / "PDBIDICM.DLL", out / "PDBIDICM.DLL");
    else
        PutFile(fs::path(ACQDEV_DIR) / "PDDEVDEP.DLL", out / "PDDEVDEP.DLL");
    PutFile(fs::path(LNKAPI_DIR) / "PDLNKAPI.DLL", out / "PDLNKAPI.DLL");
    dir = out.string();
    return dir;
}

}  // namespace standindrv
