// A wide text of the per-page tests as plain characters (the texts are ASCII).
#pragma once

#include <windows.h>

#include <string>

inline std::string A(LPCWSTR s)
{
    std::string r;
    for (; s && *s; s++)
        r += (char)*s;
    return r;
}
