// A model of another capability for the page tests: the sample description
// with its source lines edited, compiled by zpdc into a folder of its own
// (in the test process's own temporary folder) beside links to the built
// modules, and the sample printer added on that
// folder in a fresh registry and spooler.  Constraint rules given as text
// are added to the sample's rule file, compiled into the folder as well.
//
// A test program using it defines PD_BIN_DIR, PD_SOURCE_DIR and ZPDC_PATH.
#pragma once
#include <windows.h>

#include "pdplat/testapi.h"
#include "prefsheet.h"
#include "proctemp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace modelvariant {

// Called for each source line of the sample's description folder; it may
// change the line, and it writes what follows it (the line itself is
// written by the caller).
typedef std::function<void(std::string &line, std::ostream &after)> LineEdit;

// The folder of the variant, or an empty path when it cannot be made.
inline std::filesystem::path Install(const std::string &name, const LineEdit &edit, const std::string &extraRules = {})
{
    namespace fsys = std::filesystem;
    const fsys::path src = fsys::path(PD_SOURCE_DIR) / "data" / "pddevdep";
    const fsys::path dir = proctemp::Dir() / name;
    std::error_code ec;
    fsys::remove_all(dir, ec);
    fsys::create_directories(dir);
    for (const auto &e : fsys::directory_iterator(src)) {
        std::ifstream in(e.path(), std::ios::binary);
        std::ofstream out(dir / e.path().filename(), std::ios::binary);
        std::string line;
        while (std::getline(in, line)) {
            std::ostringstream after;
            edit(line, after);
            out << line << '\n' << after.str();
        }
    }
    const std::string cmd =
        std::string(ZPDC_PATH) + " -o '" + (dir / "PDDEVDEP.ZPD").string() + "' '" + (dir / "pddevdep.zpds").string() + "'";
    if (std::system(cmd.c_str()) != 0)
        return {};
    if (!extraRules.empty()) {
        // Each added rule goes after the last rule of its kind, so the
        // kinds stay together in their order.
        std::vector<std::string> lines;
        {
            std::ifstream in(fsys::path(PD_SOURCE_DIR) / "data" / "pduicore.zpds", std::ios::binary);
            for (std::string line; std::getline(in, line);)
                lines.push_back(line);
        }
        auto kindOf = [](const std::string &line) {
            std::istringstream words(line);
            std::string rule, kind;
            words >> rule >> kind;
            return rule == "rule" ? kind : std::string();
        };
        std::istringstream added(extraRules);
        for (std::string rule; std::getline(added, rule);) {
            const std::string kind = kindOf(rule);
            size_t at = lines.size();
            for (size_t i = 0; i < lines.size(); i++)
                if (!kind.empty() && kindOf(lines[i]) == kind)
                    at = i + 1;
            lines.insert(lines.begin() + (std::ptrdiff_t)at, rule);
        }
        {
            std::ofstream out(dir / "pduicore.zpds", std::ios::binary);
            for (const std::string &line : lines)
                out << line << '\n';
        }
        const std::string rules = std::string(ZPDC_PATH) + " -o '" + (dir / "PDUICORE.ZPD").string() + "' '" +
                                  (dir / "pduicore.zpds").string() + "'";
        if (std::system(rules.c_str()) != 0)
            return {};
    }
    for (const auto &e : fsys::directory_iterator(PD_BIN_DIR))
        if (!fsys::exists(dir / e.path().filename()))
            fsys::create_symlink(e.path(), dir / e.path().filename());
    PdSetDriverDir(dir.c_str());
    PdRegistryReset();
    PdSpoolReset();
    PdTestDialogReset();
    PdMessageBoxReset();
    PdTestSheetLogReset();
    if (!PdAddPrinter(prefsheet::PrinterName(), (LPCWSTR)u"FILE:", (LPCWSTR)u"PCL XL Driver", TRUE))
        return {};
    return dir;
}

}  // namespace modelvariant
