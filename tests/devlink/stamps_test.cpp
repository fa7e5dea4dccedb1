// The device's own stamps as the Overlay page reads them from the device's
// kind-4 permanent settings: four places of the 2,828-byte answer, each
// taken only with its exact value.
#include "pdbase.h"
#include "auth/lnkapi.h"
#include "constraints/constrcheck.h"
#include "pages/overlaypage.h"

#include <gtest/gtest.h>

#include <string.h>
#include <vector>

namespace stamps_test {

TEST(DevStamps, EachFlagComesFromItsPlaceWithItsExactValue)
{
    // Each row writes its bytes at one offset of a zeroed answer. The two text settings need "On"
    // with its terminator, so 'O', 'n', 'x' is not accepted; the two byte settings need exactly 1.
    // The last row sets the byte just before the date's, which catches a place that is off by one.
    struct Row {
        const char *name;
        size_t at;
        std::vector<BYTE> bytes;
        DEVSTAMPFLAGS want;
    } const rows[] = {
        {"nothing set", 0, {}, {FALSE, FALSE, FALSE, FALSE}},
        {"date stamp", 348, {1}, {TRUE, FALSE, FALSE, FALSE}},
        {"date stamp other value", 348, {2}, {FALSE, FALSE, FALSE, FALSE}},
        {"page number", 624, {1}, {FALSE, TRUE, FALSE, FALSE}},
        {"copy protection", 1088, {'O', 'n', 0}, {FALSE, FALSE, TRUE, FALSE}},
        {"copy protection without its end", 1088, {'O', 'n', 'x'}, {FALSE, FALSE, FALSE, FALSE}},
        {"copy protection off", 1088, {'O', 'f', 'f'}, {FALSE, FALSE, FALSE, FALSE}},
        {"header/footer", 1652, {'O', 'n', 0}, {FALSE, FALSE, FALSE, TRUE}},
        {"a neighbour of the date", 347, {1}, {FALSE, FALSE, FALSE, FALSE}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<BYTE> reply(LAPI_PERMSET4_BYTES, 0);
        // An empty vector may have a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (!r.bytes.empty())
            memcpy(&reply[r.at], r.bytes.data(), r.bytes.size());
        // All flags start as TRUE, so the read has to clear the unset ones as well.
        g_DevStampFlags = DEVSTAMPFLAGS{TRUE, TRUE, TRUE, TRUE};
        ReadDevStampReply(reply.data());
        EXPECT_EQ(g_DevStampFlags.bDate, r.want.bDate);
        EXPECT_EQ(g_DevStampFlags.bPageNo, r.want.bPageNo);
        EXPECT_EQ(g_DevStampFlags.bCopyProtect, r.want.bCopyProtect);
        EXPECT_EQ(g_DevStampFlags.bHeaderFooter, r.want.bHeaderFooter);
    }
    // The flags are global, so they are cleared for whatever runs next.
    g_DevStampFlags = DEVSTAMPFLAGS();
}

}  // namespace stamps_test
