// Runs printprefs with the arguments given and keeps what it said.
#pragma once

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace printprefs_run {

struct Result {
    int status;
    std::string out;
};

// printprefs with the arguments given: its exit status, and its standard
// output and error together.
inline Result RunTool(const std::string &args)
{
    std::string cmd = std::string(PRINTPREFS_PATH) + " " + args + " 2>&1";
    Result r{-1, ""};
    FILE *p = popen(cmd.c_str(), "r");
    if (!p)
        return r;
    char buf[512];
    while (fgets(buf, sizeof buf, p))
        r.out += buf;
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

}  // namespace printprefs_run
