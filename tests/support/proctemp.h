// A temporary folder of this test process alone, under the test framework's
// temporary folder.  Test processes run side by side (the suite's parallel
// runs, other builds on the same machine), so a fixed name under the shared
// temporary folder would let one process remove or rewrite the files another
// is still reading.  The folder is removed when the process ends.
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace proctemp {

namespace detail {
struct Holder {
    std::filesystem::path dir;
    ~Holder()
    {
        // A child made by fork() leaves its parent's folder alone.
        if (!dir.empty() && owner == getpid()) {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
    }
    pid_t owner = 0;
};
}  // namespace detail

// The process's folder, made on first use.
inline std::filesystem::path Dir()
{
    static detail::Holder h;
    if (h.dir.empty() || h.owner != getpid()) {
        h.dir = std::filesystem::path(::testing::TempDir()) / ("pdtest-" + std::to_string(getpid()));
        h.owner = getpid();
        std::error_code ec;
        std::filesystem::remove_all(h.dir, ec);  // left by an earlier process of the same id
        std::filesystem::create_directories(h.dir, ec);
    }
    return h.dir;
}

}  // namespace proctemp
