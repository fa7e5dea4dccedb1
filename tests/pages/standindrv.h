// A copy of the build's modules and descriptions whose PDDEVDEP is the
// scripted stand-in of the acquisition tests (tests/duicore/mods/acqdev.h:
// the device's answers and its dialog hook), or (real) the build's own
// device module beside the stand-in of the outside bidirectional library it
// asks a network device through; the device link is the stand-in library
// in both.  The folder is made once per test program.
#pragma once
#include <filesystem>
#include <string>

namespace standindrv {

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
        fs::copy_file(e.path(), out / e.path().filename(), fs::copy_options::overwrite_existing);
    }
    if (real)
        fs::copy_file(fs::path(BIDICM_DIR) / "PDBIDICM.DLL", out / "PDBIDICM.DLL", fs::copy_options::overwrite_existing);
    else
        fs::copy_file(fs::path(ACQDEV_DIR) / "PDDEVDEP.DLL", out / "PDDEVDEP.DLL", fs::copy_options::overwrite_existing);
    fs::copy_file(fs::path(LNKAPI_DIR) / "PDLNKAPI.DLL", out / "PDLNKAPI.DLL", fs::copy_options::overwrite_existing);
    dir = out.string();
    return dir;
}

}  // namespace standindrv
