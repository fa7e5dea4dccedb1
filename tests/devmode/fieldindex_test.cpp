// The private record's fields found by name through the index: each leaf
// the walk gives is found as the walk gives it, FindOemNumberField answers
// for the whole numbers of at most 32 bits with their sign and key flag,
// and a name the walk does not give is not found.
#include "pdbase.h"
#include "devmode/fieldindex.h"
#include "devmode/installed.h"

#include <gtest/gtest.h>
#include <cctype>
#include <set>
#include <string>
#include <vector>

namespace {

struct WalkedLeaf {
    std::string name;
    PDFIELDLEAF leaf;
};

std::vector<WalkedLeaf> WalkOemdev()
{
    std::vector<WalkedLeaf> out;
    PdWalkFields(
        PdRecordDesc<OEMDEV>(),
        [](void *ctx, const PDFIELDLEAF *l) {
            static_cast<std::vector<WalkedLeaf> *>(ctx)->push_back({l->pszName, *l});
        },
        &out);
    return out;
}

bool IsWholeNumberLeaf(const PDFIELDLEAF &l)
{
    switch (l.byKind) {
    case PDFK_BYTE:
    case PDFK_CHAR:
    case PDFK_WORD:
    case PDFK_SHORT:
    case PDFK_DWORD:
    case PDFK_LONG: return !l.wCount && l.cbSize <= 4;
    default: return false;
    }
}

TEST(FieldIndex, FindsEveryLeafAsTheWalkGivesIt)
{
    const std::vector<WalkedLeaf> leaves = WalkOemdev();
    ASSERT_GT(leaves.size(), 500u);
    size_t numbers = 0, signedNumbers = 0, keyed = 0;
    for (const WalkedLeaf &w : leaves) {
        SCOPED_TRACE(w.name);
        PDFIELDLEAF l = {};
        ASSERT_TRUE(PdFindOemField(w.name.c_str(), &l));
        EXPECT_STREQ(l.pszName, w.name.c_str());
        EXPECT_EQ(l.dwOffset, w.leaf.dwOffset);
        EXPECT_EQ(l.cbSize, w.leaf.cbSize);
        EXPECT_EQ(l.byKind, w.leaf.byKind);
        EXPECT_EQ(l.rule.byUse, w.leaf.rule.byUse);
        EXPECT_EQ(l.rule.nGroup, w.leaf.rule.nGroup);
        EXPECT_EQ(l.rule.bLater, w.leaf.rule.bLater);
        EXPECT_EQ(l.rule.pszAfter, w.leaf.rule.pszAfter);
        EXPECT_EQ(l.wCount, w.leaf.wCount);

        DWORD offset = 0xEEEE, size = 0xEEEE;
        BOOL isSigned = 2, key = 2;
        const BOOL number = FindOemNumberField(w.name.c_str(), &offset, &size, &isSigned, &key);
        ASSERT_EQ(number != FALSE, IsWholeNumberLeaf(w.leaf));
        if (!number)
            continue;
        const bool wantSigned =
            w.leaf.byKind == PDFK_CHAR || w.leaf.byKind == PDFK_SHORT || w.leaf.byKind == PDFK_LONG;
        EXPECT_EQ(offset, w.leaf.dwOffset);
        EXPECT_EQ(size, w.leaf.cbSize);
        EXPECT_EQ(isSigned, wantSigned ? TRUE : FALSE);
        EXPECT_EQ(key, w.leaf.rule.Carried() ? TRUE : FALSE);
        numbers++;
        signedNumbers += wantSigned;
        keyed += w.leaf.rule.Carried();
    }
    // Numbers of both signs, with and without a settings key, are among them.
    EXPECT_GT(numbers, 100u);
    EXPECT_GT(signedNumbers, 10u);
    EXPECT_GT(keyed, 10u);
    EXPECT_LT(keyed, numbers);
}

// The names next to the walk's: a record the walk enters, an array it
// splits into elements, an element past the end, and each name with a
// letter of another case, a character more or one fewer.
TEST(FieldIndex, NamesTheWalkDoesNotGiveAreNotFound)
{
    const std::vector<WalkedLeaf> leaves = WalkOemdev();
    std::set<std::string> given;
    for (const WalkedLeaf &w : leaves)
        given.insert(w.name);
    std::set<std::string> near = {"", "nOutBin.", ".nOutBin", "PTInfoEach[10].nPaperColor",
                                  "PTInfoEach[-1].nPaperColor"};
    for (const WalkedLeaf &w : leaves) {
        const std::string &n = w.name;
        if (size_t dot = n.rfind('.'); dot != std::string::npos)
            near.insert(n.substr(0, dot));
        if (size_t open = n.rfind('['); open != std::string::npos && n.back() == ']')
            near.insert(n.substr(0, open));
        std::string other = n;
        for (char &c : other) {
            const unsigned char u = (unsigned char)c;
            if (std::isalpha(u)) {
                c = (char)(std::islower(u) ? std::toupper(u) : std::tolower(u));
                break;
            }
        }
        near.insert(other);
        near.insert(n + "x");
        near.insert(n.substr(0, n.size() - 1));
    }
    size_t tried = 0;
    for (const std::string &n : near) {
        if (given.count(n))
            continue;
        SCOPED_TRACE(n);
        PDFIELDLEAF l;
        EXPECT_FALSE(PdFindOemField(n.c_str(), &l));
        EXPECT_FALSE(FindOemNumberField(n.c_str(), NULL, NULL, NULL, NULL));
        tried++;
    }
    EXPECT_GT(tried, 3 * leaves.size());
    PDFIELDLEAF l;
    EXPECT_FALSE(PdFindOemField(NULL, &l));
    EXPECT_FALSE(PdFindOemField(leaves[0].name.c_str(), NULL));
    EXPECT_FALSE(FindOemNumberField(NULL, NULL, NULL, NULL, NULL));
}

} // namespace
