// Graphics-state cache: the two reset tables and the skip rules.
#include "xltest.h"

#include <functional>

TEST_F(XlTest, ResetTables)
{
    XLGSCACHE &gs = pdev->rs.gs;
    // Fill with values a reset must replace or keep.
    gs.dwLastPatColor = 0x123456;
    gs.fCharShearX = 0.5f;
    gs.fCharBold = 0.25f;
    gs.byBrushWhite = 1;
    gs.dwClipId = 77;
    gs.rclClip[2] = 9;
    BYTE grey = 10;
    pdev->rs.job.nColorMode = 1;
    XL_SetPenSource(pdev, &grey, FALSE);
    UpdateBlankPatternList(pdev, 5, TRUE);
    Take();

    struct Check { const char *field; std::function<bool(const XLGSCACHE &)> ok; };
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

    XL_GraphicsStateReset(pdev);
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
    pdev->rs.job.bNup = 1;
    pdev->rs.job.nNup = 2;
    XL_GraphicsStateReset(pdev);
    EXPECT_EQ(gs.fCharScaleX, -1.0f);
    EXPECT_EQ(gs.fCharScaleY, -1.0f);
    EXPECT_EQ(gs.fCharShearY, -1.0f);
    EXPECT_EQ(gs.fCharBold, -1.0f);
    EXPECT_EQ(gs.sCharAngle, -1);
    pdev->rs.job.nNup = 8;   // a poster is no N-up layout
    XL_GraphicsStateReset(pdev);
    EXPECT_EQ(gs.sCharAngle, 0);

    gs.dwLastPatColor = 0x123456;
    gs.fCharShearX = 0.5f;
    XL_PdevEventReset(pdev);
    EXPECT_TRUE(common(gs));
    EXPECT_EQ(gs.dwRop3, 0x00FC008Au);
    EXPECT_EQ(gs.dwLastPatColor, 0x123456u);   // kept
    EXPECT_EQ(gs.fCharShearX, 0.5f);           // kept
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
    const BYTE pal[6] = {0xFF, 0xFF, 0xFF, 0, 0, 0};
    const BYTE pal2[6] = {0xFF, 0xFF, 0xFF, 0, 0, 1};
    const WORD dashA[3] = {10, 20, 30}, dashB[3] = {10, 20, 31};
    const BYTE red[3] = {255, 0, 0}, blue[3] = {0, 0, 255};
    struct Row {
        const char *what;
        std::function<void()> first, same, other;
    };
    const Row rows[] = {
        {"ROP", [&] { XL_SetROP(pdev, 0xCC); }, [&] { XL_SetROP(pdev, 0xCC); }, [&] { XL_SetROP(pdev, 0xF0); }},
        {"pen width", [&] { XL_SetPenWidth(pdev, 300); }, [&] { XL_SetPenWidth(pdev, 300); },
         [&] { XL_SetPenWidth(pdev, 301); }},
        {"fill mode", [&] { XL_SetFillMode(pdev, 1); }, [&] { XL_SetFillMode(pdev, 1); },
         [&] { XL_SetFillMode(pdev, 0); }},
        {"colour space", [&] { XL_SetColorSpace(pdev, 2, nullptr, 0); },
         [&] { XL_SetColorSpace(pdev, 2, nullptr, 0); }, [&] { XL_SetColorSpace(pdev, 1, nullptr, 0); }},
        {"palette", [&] { XL_SetColorSpace(pdev, 2, pal, 6); }, [&] { XL_SetColorSpace(pdev, 2, pal, 6); },
         [&] { XL_SetColorSpace(pdev, 2, pal2, 6); }},
        {"pen colour", [&] { XL_SetPenSource(pdev, red, FALSE); }, [&] { XL_SetPenSource(pdev, red, FALSE); },
         [&] { XL_SetPenSource(pdev, blue, FALSE); }},
        {"null pen", [&] { XL_SetPenSource(pdev, nullptr, TRUE); }, [&] { XL_SetPenSource(pdev, red, TRUE); },
         [&] { XL_SetPenSource(pdev, red, FALSE); }},
        {"brush colour", [&] { XL_SetBrushSource(pdev, red, 0, FALSE); },
         [&] { XL_SetBrushSource(pdev, red, 7, FALSE); }, [&] { XL_SetBrushSource(pdev, blue, 0, FALSE); }},
        {"pattern", [&] { XL_SelectPattern(pdev, 12); }, [&] { XL_SelectPattern(pdev, 12); },
         [&] { XL_SelectPattern(pdev, 13); }},
        {"dash", [&] { XL_SetLineDash(pdev, dashA, 3); }, [&] { XL_SetLineDash(pdev, dashA, 3); },
         [&] { XL_SetLineDash(pdev, dashB, 3); }},
        {"solid", [&] { XL_SetLineDash(pdev, nullptr, 0xFFFF); }, [&] { XL_SetLineDash(pdev, nullptr, 0xFFFF); },
         [&] { XL_SetLineDash(pdev, dashA, 3); }},
        {"clip mode", [&] { XL_SetClipMode(pdev, 1); }, [&] { XL_SetClipMode(pdev, 1); },
         [&] { XL_SetClipMode(pdev, 0); }},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        XL_GraphicsStateReset(pdev);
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
    for (int pdevReset = 0; pdevReset < 2; ++pdevReset) {
        SCOPED_TRACE(pdevReset);
        if (pdevReset)
            XL_PdevEventReset(pdev);
        else
            XL_GraphicsStateReset(pdev);
        XL_SetROP(pdev, 0xCC);
        EXPECT_EQ(TakeHex(), "C0 00 F8 2D 78 C0 00 F8 2D 7C C0 CC F8 2C 7B");
        XL_SetROP(pdev, 0xCC);
        EXPECT_EQ(TakeHex(), "");
    }
    // The plain transfer-mode writers do not tell the cache.
    XL_SetPaintTxMode(pdev, 1);
    XL_SetSourceTxMode(pdev, 1);
    EXPECT_EQ(TakeHex(), "C0 01 F8 2D 78 C0 01 F8 2D 7C");
    XL_SetROP(pdev, 0xCC);
    EXPECT_EQ(TakeHex(), "");
    // The PDEV reset's ROP 0x00FC008A: a ROP3 0x8A written through the
    // 32-bit value of the reset is still sent, since the values differ.
    XL_PdevEventReset(pdev);
    XL_SetROP(pdev, 0x8A);
    EXPECT_EQ(TakeHex(), "C0 00 F8 2D 78 C0 00 F8 2D 7C C0 8A F8 2C 7B");
}

TEST_F(XlTest, CompareOperationsNeedBothCopies)
{
    const BYTE g[1] = {5};
    EXPECT_FALSE(XL_IsBrushSourceCached(pdev, 0, nullptr, 0));   // kind 0 never matches
    XL_CacheBrushSource(pdev, XLSRC_GRAY, g, 1);
    EXPECT_TRUE(XL_IsBrushSourceCached(pdev, XLSRC_GRAY, g, 1));
    EXPECT_FALSE(XL_IsBrushSourceCached(pdev, XLSRC_GRAY, nullptr, 1));
    EXPECT_FALSE(XL_IsBrushSourceCached(pdev, XLSRC_GRAY, g, 2));
    XL_CacheBrushSource(pdev, XLSRC_NULL, nullptr, 0);
    EXPECT_TRUE(XL_IsBrushSourceCached(pdev, XLSRC_NULL, g, 1));
    const BYTE pal[3] = {1, 2, 3};
    XL_CacheColorSpace(pdev, XLCS_PALETTE, XLCS_RGB, pal, 3);
    EXPECT_TRUE(XL_IsColorSpaceCached(pdev, XLCS_PALETTE, XLCS_RGB, pal, 3));
    EXPECT_FALSE(XL_IsColorSpaceCached(pdev, XLCS_PALETTE, XLCS_RGB, nullptr, 3));
    EXPECT_FALSE(XL_IsColorSpaceCached(pdev, XLCS_PLAIN, XLCS_RGB, nullptr, 0));
    XL_ResetColorSpaceCache(pdev);
    EXPECT_FALSE(XL_IsColorSpaceCached(pdev, XLCS_PALETTE, XLCS_RGB, pal, 3));
    const WORD d[2] = {1, 2};
    XL_CacheLineDash(pdev, XLDASH_ARRAY, d, 2);
    EXPECT_TRUE(XL_IsLineDashCached(pdev, XLDASH_ARRAY, d, 2));
    EXPECT_FALSE(XL_IsLineDashCached(pdev, XLDASH_ARRAY, d, 1));
    EXPECT_FALSE(XL_IsLineDashCached(pdev, XLDASH_SOLID, nullptr, 0));
}

// The PDEV reset also takes the image compression of the job's settings.
TEST_F(XlTest, PdevResetSetsTheImageCompression)
{
    struct Row { LONG mode, sampling, ratio; LONG method, samplingCode, quality; };
    const Row rows[] = {
        {0, 0, 95, 0, 0, 0},     // none
        {2, 0, 95, 1, 0, 0},     // run-length
        {3, 1, 95, 3, 0, 0},     // delta row
        {4, 0, 95, 2, 2, 95},    // JPEG
        {4, 1, 80, 2, 1, 80},
        {4, 2, 50, 2, 0, 50},
        {1, 0, 95, -1, 0, 0},    // anything else: run-length
        {7, 1, 95, -1, 0, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::to_string(r.mode) + "/" + std::to_string(r.sampling));
        pdev->rs.nJpegSampling = pdev->rs.nJpegQuality = 123;
        pdev->rs.job.nCompressMode = r.mode;
        pdev->rs.job.nJpegSamplingRate = r.sampling;
        pdev->rs.job.nJpegCompressRatio = r.ratio;
        XL_PdevEventReset(pdev);
        EXPECT_EQ(pdev->rs.nCompressMethod, r.method);
        EXPECT_EQ(pdev->rs.nJpegSampling, r.samplingCode);
        EXPECT_EQ(pdev->rs.nJpegQuality, r.quality);
    }
    // The graphics-state reset leaves it alone.
    XL_GraphicsStateReset(pdev);
    EXPECT_EQ(pdev->rs.nCompressMethod, -1);
}
