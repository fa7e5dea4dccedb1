// One comparison of a built text with its checked-in expectation: on a
// difference the built text is written to actualPath (for review and for
// replacing the expectation) and the failure names both files; on a match
// any old actualPath is removed.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

inline ::testing::AssertionResult MatchesGolden(const std::string &got, const std::string &expectedPath,
                                                const std::string &actualPath)
{
    std::ifstream in(expectedPath, std::ios::binary);
    std::stringstream want;
    want << in.rdbuf();
    std::remove(actualPath.c_str());
    if (in && got == want.str())
        return ::testing::AssertionSuccess();
    std::ofstream(actualPath, std::ios::binary) << got;
    return ::testing::AssertionFailure() << (in ? "the built text differs from " : "there is no ") << expectedPath
                                         << "; the built text is in " << actualPath;
}
