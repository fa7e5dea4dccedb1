// Runs one of the build's tools in a folder, with no shell between: a
// script's quotes reach the program as they are written.  What it wrote to
// its output and its errors is kept.
#pragma once
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace toolrun {

inline std::string ReadAll(const std::filesystem::path &p)
{
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

inline bool WriteAll(const std::filesystem::path &p, const std::string &bytes)
{
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f << bytes;
    return (bool)f;
}

struct Ran {
    int rc = -1;  // the exit status; -1 when the program did not exit
    std::string out, err;
};

// argv[0] is the program's path; it runs in the folder cwd, its output and
// errors kept in two files there.
inline Ran Run(const std::filesystem::path &cwd, const std::vector<std::string> &argv)
{
    const std::filesystem::path outFile = cwd / ".run.out", errFile = cwd / ".run.err";
    Ran r;
    const pid_t pid = fork();
    if (pid == 0) {
        const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || chdir(cwd.c_str()) != 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
            _exit(127);
        std::vector<char *> args;
        for (const std::string &a : argv)
            args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    int st = 0;
    if (pid > 0 && waitpid(pid, &st, 0) == pid && WIFEXITED(st))
        r.rc = WEXITSTATUS(st);
    r.out = ReadAll(outFile);
    r.err = ReadAll(errFile);
    return r;
}

// A command line as a person would type it.
inline std::string Shown(const std::vector<std::string> &argv)
{
    std::string s;
    for (const std::string &a : argv) {
        const bool plain = !a.empty() && a.find_first_of(" \t\"'$;&|<>()*?\\") == std::string::npos;
        std::string q = a;
        if (!plain) {
            q = "'";
            for (char c : a)
                q += c == '\'' ? std::string("'\\''") : std::string(1, c);
            q += "'";
        }
        s += (s.empty() ? "" : " ") + (a == argv.front() ? std::filesystem::path(a).filename().string() : q);
    }
    return s;
}

}  // namespace toolrun
