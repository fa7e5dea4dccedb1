// Graphics-state cache: the two reset tables and the skip rules.
#include "xltest.h"

#include <functional>

// Exercises the cache that remembers which graphics state has already gone into the output, so
// that writers can skip repeats. The cache lives in pe->gs: a reset brings it to a known state, a
// writer or cache call changes it, and the test then checks the fields, a compare call or the
// bytes from Take or TakeHex. Taking also empties the output, so a check sees just what was
// written since the one before. Order matters for that reason: leftover bytes or an older cached
// value would change the next result.
TEST_F(XlTest, ResetTables)
{
    XLGSCACHE &gs = pe->gs;
    // Fill with values a reset must replace or keep.
    gs.dwLastPatColor = 0x123456;
    gs.fCharShearX = 0.5f;
    gs.fCharBold = 0.25f;
    gs.byBrushWhite = 1;
    gs.dwClipId = 77;
    gs.rclClip[2] = 9;
    BYTE grey = 10;
    pe->bGreyOutput = TRUE;
    XL_SetPenSource(pe, &grey, FALSE);
    UpdateBlankPatternList(pe, 5, TRUE);
    // Drops whatever the setup calls wrote; from here on the test looks at fields, not bytes.
    Take();

    struct Check { const char *field; std::function<bool(const XLGSCACHE &)> ok; };
    // Fields that both resets bring to the same values. Fill mode and clip mode go to 0, which is
    // also a mode the writers accept, while kinds and transfer modes go to 255, which matches no
    // value written in these tests.
    auto common = [](const XLGSCACHE &g) {
        return g.byPaintTxMode == 255 && g.bySourceTxMode == 255 && g.sPenWidth == -1 &&
               g.byLineCapSent == 255 && g.byLineJoinSent == 255 && g.byFillMode == 0 &&
               g.byClipMode == 0 && g.dwPageClip == 0xFFFF && g.sPatternId == 1 &&
               g.dwNewPattern == 1 && g.dwTextState == 0 && g.szFontName[0] == 0 &&
               g.byBrushKind == 255 && g.pBrushData == nullptr && g.byPenKind == 255 &&
               g.pPenData == nullptr && g.byDashKind == 255 && g.pDash == nullptr &&
               g.byPenWhite == 0 && g.byCSKind == 255 && g.byColorSpace == 255 &&
               g.pPalette == nullptr && g.cWhitePatterns == 0 && g.pWhitePatterns == nullptr;
    };

    XL_ResetGSCacheForPage(&pe->gs, FALSE);
    EXPECT_TRUE(common(gs));
    EXPECT_EQ(gs.dwRop3, 0xFFFFFFFFu);
    EXPECT_EQ(gs.dwLastPatColor, 0xFFFFFFu);
    EXPECT_EQ(gs.dwLastPatBkColor, 0xFFFFFFu);
    EXPECT_EQ(gs.fCharScaleX, 0.0f);
    EXPECT_EQ(gs.fCharShearX, 0.0f);
    EXPECT_EQ(gs.fCharBold, 0.0f);
    EXPECT_EQ(gs.sCharAngle, 0);
    EXPECT_EQ(gs.byBrushWhite, 1);    // kept
    EXPECT_EQ(gs.dwClipId, 77u);      // kept
    EXPECT_EQ(gs.rclClip[2], 9);

    // With an N-up layout every character attribute is sent again.
    XL_ResetGSCacheForPage(&pe->gs, TRUE);
    EXPECT_EQ(gs.fCharScaleX, -1.0f);
    EXPECT_EQ(gs.fCharScaleY, -1.0f);
    EXPECT_EQ(gs.fCharShearY, -1.0f);
    EXPECT_EQ(gs.fCharBold, -1.0f);
    EXPECT_EQ(gs.sCharAngle, -1);

    // The page resets overwrote both fields, so they need fresh values before the test can show
    // that the PDEV reset leaves them alone.
    gs.dwLastPatColor = 0x123456;
    gs.fCharShearX = 0.5f;
    XL_ResetGSCacheForPdev(&pe->gs);
    EXPECT_TRUE(common(gs));
    EXPECT_EQ(gs.dwRop3, 0x00FC008Au);
    EXPECT_EQ(gs.dwLastPatColor, 0x123456u);   // kept
    EXPECT_EQ(gs.fCharShearX, 0.5f);           // kept
    // Still -1 from the N-up reset above, so reading 0 shows that the PDEV reset writes this field
    // itself.
    EXPECT_EQ(gs.fCharScaleX, 0.0f);
    EXPECT_EQ(gs.byBrushWhite, 0);
    EXPECT_EQ(gs.dwClipId, 0u);
    EXPECT_EQ(gs.rclClip[2], 0);
    EXPECT_EQ(gs.sFoundFont, -1);
    EXPECT_EQ(gs.sFoundGlyph, -1);
}

// A writer sends its value once; a repeat sends nothing; a different value
// is sent again.
TEST_F(XlTest, RepeatsSendNothing)
{
    // The two palettes differ in their last byte, and the two dashes in their last element, so a
    // comparison that stopped early would wrongly skip the third call of those rows.
    const BYTE pal[6] = {0xFF, 0xFF, 0xFF, 0, 0, 0};
    const BYTE pal2[6] = {0xFF, 0xFF, 0xFF, 0, 0, 1};
    const WORD dashA[3] = {10, 20, 30}, dashB[3] = {10, 20, 31};
    const BYTE red[3] = {255, 0, 0}, blue[3] = {0, 0, 255};
    // The three calls run in this order on one cache: the first must write, the second must not,
    // the third must write again.
    struct Row {
        const char *what;
        std::function<void()> first, same, other;
    };
    // Fill mode and clip mode start with 1 because a reset already leaves 0 in the cache. Two rows
    // repeat with different arguments and still count as the same: the null pen ignores its
    // colour, and the brush colour matches although the third argument changes from 0 to 7.
    const Row rows[] = {
        {"ROP", [&] { XL_SetROP(pe, 0xCC); }, [&] { XL_SetROP(pe, 0xCC); }, [&] { XL_SetROP(pe, 0xF0); }},
        {"pen width", [&] { XL_SetPenWidth(pe, 300); }, [&] { XL_SetPenWidth(pe, 300); },
         [&] { XL_SetPenWidth(pe, 301); }},
        {"fill mode", [&] { XL_SetFillMode(pe, 1); }, [&] { XL_SetFillMode(pe, 1); },
         [&] { XL_SetFillMode(pe, 0); }},
        {"colour space", [&] { XL_SetColorSpace(pe, 2, nullptr, 0); },
         [&] { XL_SetColorSpace(pe, 2, nullptr, 0); }, [&] { XL_SetColorSpace(pe, 1, nullptr, 0); }},
        {"palette", [&] { XL_SetColorSpace(pe, 2, pal, 6); }, [&] { XL_SetColorSpace(pe, 2, pal, 6); },
         [&] { XL_SetColorSpace(pe, 2, pal2, 6); }},
        {"pen colour", [&] { XL_SetPenSource(pe, red, FALSE); }, [&] { XL_SetPenSource(pe, red, FALSE); },
         [&] { XL_SetPenSource(pe, blue, FALSE); }},
        {"null pen", [&] { XL_SetPenSource(pe, nullptr, TRUE); }, [&] { XL_SetPenSource(pe, red, TRUE); },
         [&] { XL_SetPenSource(pe, red, FALSE); }},
        {"brush colour", [&] { XL_SetBrushSource(pe, red, 0, FALSE); },
         [&] { XL_SetBrushSource(pe, red, 7, FALSE); }, [&] { XL_SetBrushSource(pe, blue, 0, FALSE); }},
        {"pattern", [&] { XL_SelectPattern(pe, 12); }, [&] { XL_SelectPattern(pe, 12); },
         [&] { XL_SelectPattern(pe, 13); }},
        {"dash", [&] { XL_SetLineDash(pe, dashA, 3); }, [&] { XL_SetLineDash(pe, dashA, 3); },
         [&] { XL_SetLineDash(pe, dashB, 3); }},
        {"solid", [&] { XL_SetLineDash(pe, nullptr, 0xFFFF); }, [&] { XL_SetLineDash(pe, nullptr, 0xFFFF); },
         [&] { XL_SetLineDash(pe, dashA, 3); }},
        {"clip mode", [&] { XL_SetClipMode(pe, 1); }, [&] { XL_SetClipMode(pe, 1); },
         [&] { XL_SetClipMode(pe, 0); }},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        // Gives each row a fresh start; otherwise the pen colour left by one row could decide
        // whether the next pen row writes.
        XL_ResetGSCacheForPage(&pe->gs, FALSE);
        r.first();
        EXPECT_FALSE(Take().empty());
        r.same();
        EXPECT_TRUE(Take().empty());
        r.other();
        EXPECT_FALSE(Take().empty());
    }
}

TEST_F(XlTest, RopAfterEitherResetSendsTransferModesFirst)
{
    // Both resets set the two transfer modes to 255, so mode 0 counts as new after either one.
    for (int pdevReset = 0; pdevReset < 2; ++pdevReset) {
        SCOPED_TRACE(pdevReset);
        if (pdevReset)
            XL_ResetGSCacheForPdev(&pe->gs);
        else
            XL_ResetGSCacheForPage(&pe->gs, FALSE);
        XL_SetROP(pe, 0xCC);
        // Three groups of value, attribute and operator: paint mode 0 (operator 78), source mode 0
        // (7C), then ROP CC (7B).
        EXPECT_EQ(TakeHex(), "C0 00 F8 2D 78 C0 00 F8 2D 7C C0 CC F8 2C 7B");
        XL_SetROP(pe, 0xCC);
        EXPECT_EQ(TakeHex(), "");
    }
    // The plain transfer-mode writers do not tell the cache.
    XL_SetPaintTxMode(pe, 1);
    XL_SetSourceTxMode(pe, 1);
    EXPECT_EQ(TakeHex(), "C0 01 F8 2D 78 C0 01 F8 2D 7C");
    // Nothing goes out although the stream now says mode 1: the cache still holds the modes and
    // the ROP from the earlier XL_SetROP calls, and a repeated 0xCC matches them.
    XL_SetROP(pe, 0xCC);
    EXPECT_EQ(TakeHex(), "");
    // The PDEV reset's ROP 0x00FC008A: a ROP3 0x8A written through the
    // 32-bit value of the reset is still sent, since the values differ.
    XL_ResetGSCacheForPdev(&pe->gs);
    XL_SetROP(pe, 0x8A);
    EXPECT_EQ(TakeHex(), "C0 00 F8 2D 78 C0 00 F8 2D 7C C0 8A F8 2C 7B");
}

TEST_F(XlTest, CompareOperationsNeedBothCopies)
{
    const BYTE g[1] = {5};
    EXPECT_FALSE(XL_IsBrushSourceCached(pe, 0, nullptr, 0));   // kind 0 never matches
    XL_CacheBrushSource(pe, XLSRC_GRAY, g, 1);
    EXPECT_TRUE(XL_IsBrushSourceCached(pe, XLSRC_GRAY, g, 1));
    // Kind and length match, but without bytes to compare the answer must be no.
    EXPECT_FALSE(XL_IsBrushSourceCached(pe, XLSRC_GRAY, nullptr, 1));
    // g holds a single byte, so the length has to be rejected before any bytes are compared, or
    // the comparison would read past it.
    EXPECT_FALSE(XL_IsBrushSourceCached(pe, XLSRC_GRAY, g, 2));
    XL_CacheBrushSource(pe, XLSRC_NULL, nullptr, 0);
    // The null kind carries no data, so the bytes and length passed here play no part in the
    // match.
    EXPECT_TRUE(XL_IsBrushSourceCached(pe, XLSRC_NULL, g, 1));
    const BYTE pal[3] = {1, 2, 3};
    XL_CacheColorSpace(pe, XLCS_PALETTE, eRGB, pal, 3);
    EXPECT_TRUE(XL_IsColorSpaceCached(pe, XLCS_PALETTE, eRGB, pal, 3));
    EXPECT_FALSE(XL_IsColorSpaceCached(pe, XLCS_PALETTE, eRGB, nullptr, 3));
    // The colour space is the same eRGB; the different kind alone prevents the match.
    EXPECT_FALSE(XL_IsColorSpaceCached(pe, XLCS_PLAIN, eRGB, nullptr, 0));
    XL_ResetColorSpaceCache(pe);
    EXPECT_FALSE(XL_IsColorSpaceCached(pe, XLCS_PALETTE, eRGB, pal, 3));
    const WORD d[2] = {1, 2};
    XL_CacheLineDash(pe, XLDASH_ARRAY, d, 2);
    EXPECT_TRUE(XL_IsLineDashCached(pe, XLDASH_ARRAY, d, 2));
    // The cached dash begins with the same element, but a matching prefix is not enough: the
    // counts must agree.
    EXPECT_FALSE(XL_IsLineDashCached(pe, XLDASH_ARRAY, d, 1));
    EXPECT_FALSE(XL_IsLineDashCached(pe, XLDASH_SOLID, nullptr, 0));
}

// The PDEV reset also takes the image compression of the job's settings.
