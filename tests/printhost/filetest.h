// Files of the printhost tests: whole-file reads and writes, and a fixture
// with a temporary folder of its own.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

inline std::string Slurp(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

inline void Spit(const std::string &path, const std::string &bytes)
{
    std::ofstream f(path, std::ios::binary);
    f << bytes;
}

// The value of a job's first "@PJL SET <name>=" line, "(none)" when it has
// no such line.
inline std::string PjlSet(const std::vector<std::string> &pjl, const std::string &name)
{
    const std::string key = "@PJL SET " + name + "=";
    for (const std::string &l : pjl)
        if (l.compare(0, key.size(), key) == 0)
            return l.substr(key.size());
    return "(none)";
}

inline bool Exists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// What a command gave: its exit status (-1 when it did not exit), and what
// it wrote to its output and to its errors.
struct Outcome {
    int rc = -1;
    std::string out, err;
};

// Runs cmd through the shell, its output and errors kept in the files given.
inline Outcome RunShell(const std::string &cmd, const std::string &outFile, const std::string &errFile)
{
    Outcome r;
    int st = std::system((cmd + " >'" + outFile + "' 2>'" + errFile + "'").c_str());
    r.rc = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    r.out = Slurp(outFile);
    r.err = Slurp(errFile);
    return r;
}

class TempDirTest : public ::testing::Test {
protected:
    std::string dir;

    void SetUp() override
    {
        char tmpl[] = "/tmp/printhost-test-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

    std::string Path(const std::string &name) const { return dir + "/" + name; }
};
