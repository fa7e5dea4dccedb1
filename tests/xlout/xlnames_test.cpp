// The encoder's names of operators, attributes and attribute values agree
// with the checker's reading of the protocol (tables written apart from the
// encoder's): every row of the operator table, every attribute id and every
// enumerated value the encoder has a name for.
#include "xltest.h"

#include <cstring>
#include <set>

namespace {

struct Named {
    int code;
    const char *name;
};

#define OP(n) {XLOP_##n, #n}
// Every operator of the encoder's enumeration, by the name it gives it.
const Named kOperators[] = {
    OP(BeginSession), OP(EndSession), OP(BeginPage), OP(EndPage), OP(Comment),
    OP(OpenDataSource), OP(CloseDataSource), OP(EchoComment), OP(Query), OP(Diagnostic3),
    OP(BeginFontHeader), OP(ReadFontHeader), OP(EndFontHeader), OP(BeginChar), OP(ReadChar),
    OP(EndChar), OP(RemoveFont), OP(BeginStream), OP(ReadStream), OP(EndStream),
    OP(ExecStream), OP(PopGS), OP(PushGS), OP(SetClipReplace), OP(SetBrushSource),
    OP(SetCharAngle), OP(SetCharScale), OP(SetCharAttributes), OP(SetCharShear),
    OP(SetClipIntersect), OP(SetClipRectangle), OP(SetClipToPage), OP(SetColorSpace),
    OP(SetCursor), OP(SetCursorRel), OP(SetHalftoneMethod), OP(SetFillMode), OP(SetFont),
    OP(SetLineDash), OP(SetLineCap), OP(SetLineJoin), OP(SetMiterLimit), OP(SetPageDefaultCTM),
    OP(SetPageOrigin), OP(SetPageRotation), OP(SetPageScale), OP(SetPaintTxMode),
    OP(SetPenSource), OP(SetPenWidth), OP(SetROP), OP(SetSourceTxMode), OP(SetCharBoldValue),
    OP(SetClipMode), OP(SetPathToClip), OP(SetCharSubMode), OP(CloseSubPath), OP(NewPath),
    OP(PaintPath), OP(ArcPath), OP(BezierPath), OP(BezierRelPath), OP(Chord), OP(ChordPath),
    OP(Ellipse), OP(EllipsePath), OP(LinePath), OP(LineRelPath), OP(Pie), OP(PiePath),
    OP(Rectangle), OP(RectanglePath), OP(RoundRectangle), OP(RoundRectanglePath), OP(Text),
    OP(TextPath), OP(BeginImage), OP(ReadImage), OP(EndImage), OP(BeginRastPattern),
    OP(ReadRastPattern), OP(EndRastPattern), OP(BeginScan), OP(EndScan), OP(ScanLineRel),
    OP(RemoveStream), OP(VendorUnique),
    {XLOP_VendorUniqueOld, "VendorUnique"},   // the operator stands twice in the table
};
#undef OP

#define ATTR(n) {XLA_##n, #n}
const Named kAttributes[] = {
    ATTR(PaletteDepth), ATTR(ColorSpace), ATTR(NullBrush), ATTR(NullPen), ATTR(PaletteData),
    ATTR(PatternSelectID), ATTR(GrayLevel), ATTR(RGBColor), ATTR(MediaSize), ATTR(MediaSource),
    ATTR(MediaType), ATTR(Orientation), ATTR(PageAngle), ATTR(PageOrigin), ATTR(PageScale),
    ATTR(ROP3), ATTR(TxMode), ATTR(PageCopies), ATTR(SimplexPageMode), ATTR(DuplexPageMode),
    ATTR(BoundingBox), ATTR(DashOffset), ATTR(EndPoint), ATTR(FillMode), ATTR(LineDashStyle),
    ATTR(PenWidth), ATTR(Point), ATTR(NumberOfPoints), ATTR(SolidLine), ATTR(PointType),
    ATTR(ClipRegion), ATTR(ClipMode), ATTR(ColorDepth), ATTR(BlockHeight), ATTR(ColorMapping),
    ATTR(CompressMode), ATTR(DestinationSize), ATTR(SourceHeight), ATTR(SourceWidth),
    ATTR(StartLine), ATTR(DataOrg), ATTR(Measure), ATTR(SourceType), ATTR(UnitsPerMeasure),
    ATTR(StreamName), ATTR(ErrorReport),
};
#undef ATTR

struct NamedValue {
    BYTE attr;
    int value;
    const char *name;
};

#define VAL(a, v) {XLA_##a, v, #v}
// Every enumerated value of the encoder, under each attribute that takes it.
const NamedValue kValues[] = {
    VAL(Measure, eInch), VAL(Measure, eMillimeter), VAL(Measure, eTenthsOfAMillimeter),
    VAL(ErrorReport, eNoReporting), VAL(ErrorReport, eBackChannel), VAL(ErrorReport, eErrorPage),
    VAL(ErrorReport, eBackChAndErrPage), VAL(ErrorReport, eNWBackChannel),
    VAL(ErrorReport, eNWErrorPage), VAL(ErrorReport, eNWBackChAndErrPage),
    VAL(SourceType, eDefaultDataSource),
    VAL(DataOrg, eBinaryHighByteFirst), VAL(DataOrg, eBinaryLowByteFirst),
    VAL(ColorSpace, eBiLevel), VAL(ColorSpace, eGray), VAL(ColorSpace, eRGB), VAL(ColorSpace, eSRGB),
    VAL(ColorDepth, e1Bit), VAL(ColorDepth, e4Bit), VAL(ColorDepth, e8Bit),
    VAL(PaletteDepth, e1Bit), VAL(PaletteDepth, e4Bit), VAL(PaletteDepth, e8Bit),
    VAL(ColorMapping, eDirectPixel), VAL(ColorMapping, eIndexedPixel),
    VAL(CompressMode, eNoCompression), VAL(CompressMode, eRLECompression),
    VAL(CompressMode, eJPEGCompression), VAL(CompressMode, eDeltaRowCompression),
    VAL(FillMode, eNonZeroWinding), VAL(FillMode, eEvenOdd),
    VAL(ClipMode, eNonZeroWinding), VAL(ClipMode, eEvenOdd),
    VAL(ClipRegion, eInterior), VAL(ClipRegion, eExterior),
    VAL(TxMode, eOpaque), VAL(TxMode, eTransparent),
    VAL(PointType, eUByte), VAL(PointType, eSByte), VAL(PointType, eUInt16), VAL(PointType, eSInt16),
    VAL(Orientation, ePortraitOrientation), VAL(Orientation, eLandscapeOrientation),
    VAL(Orientation, eReversePortrait), VAL(Orientation, eReverseLandscape),
    VAL(SimplexPageMode, eSimplexFrontSide),
    VAL(DuplexPageMode, eDuplexHorizontalBinding), VAL(DuplexPageMode, eDuplexVerticalBinding),
    VAL(MediaSource, eDefaultSource), VAL(MediaSource, eAutoSelect), VAL(MediaSource, eManualFeed),
    VAL(MediaSource, eMultiPurposeTray), VAL(MediaSource, eUpperCassette),
    VAL(MediaSource, eLowerCassette), VAL(MediaSource, eEnvelopeTray), VAL(MediaSource, eThirdCassette),
};
#undef VAL

}  // namespace

// Every row of the operator table: an index the encoder names holds the
// byte the checker reads as that operator; every other index holds none.
TEST(XlNames, EveryOperatorRowAgreesWithTheProtocol)
{
    std::set<int> named;
    for (const Named &r : kOperators) {
        SCOPED_TRACE(r.name);
        ASSERT_GE(r.code, 0);
        ASSERT_LT(r.code, XLOP_COUNT);
        const char *name = xlcheck::OperatorName(g_abXLOpCode[r.code]);
        ASSERT_NE(name, nullptr) << "byte " << (int)g_abXLOpCode[r.code];
        EXPECT_STREQ(name, r.name);
        named.insert(r.code);
    }
    // The one byte of the table that is no operator of the protocol.
    EXPECT_EQ(g_abXLOpCode[XLOP_Op0xAA], 0xAA);
    EXPECT_EQ(xlcheck::OperatorName(0xAA), nullptr);
    named.insert(XLOP_Op0xAA);
    for (int i = 0; i < XLOP_COUNT; ++i)
        if (!named.count(i)) {
            EXPECT_EQ(g_abXLOpCode[i], XLOP_NONE) << "index " << i;
        }
    EXPECT_EQ(named.size(), 88u);
}

TEST(XlNames, EveryAttributeIdAgreesWithTheProtocol)
{
    for (const Named &r : kAttributes) {
        SCOPED_TRACE(r.name);
        const char *name = xlcheck::AttributeName((uint8_t)r.code);
        ASSERT_NE(name, nullptr);
        EXPECT_STREQ(name, r.name);
    }
}

TEST(XlNames, EveryAttributeValueAgreesWithTheProtocol)
{
    for (const NamedValue &r : kValues) {
        SCOPED_TRACE(std::string(xlcheck::AttributeName(r.attr)) + " " + r.name);
        const char *name = xlcheck::ValueName(r.attr, r.value);
        ASSERT_NE(name, nullptr);
        EXPECT_STREQ(name, r.name);
    }
}

// The command file names a paper by the protocol's name of its MediaSize:
// every name the encoder takes gives the value the checker reads under
// that name (the checker reads the job's paper by those names).
TEST_F(XlTest, MediaSizeNamesOfTheCommandFile)
{
    const char *names[] = {"eLetterPaper", "eLegalPaper", "eA4Paper", "eExecPaper", "eLedgerPaper", "eA3Paper",
                           "eCOM10Envelope", "eMonarchEnvelope", "eC5Envelope", "eDLEnvelope", "eJB4Paper",
                           "eJB5Paper", "eB5Envelope", "eJPostcard", "eJDoublePostcard", "eA5Paper", "eA6Paper",
                           "eJB6Paper", "JIS16K", "JISExec", "e4x6inchPaper", "e11x14inchPaper", "eDK8Paper",
                           "eYoukei4Paper", "eA3WidePaper", "eSPFolio", "eEnvelopeChou3", "eEnvelopeChou4",
                           "eKAI_32", "eKAI_16", "eKAI_8", "eC6Envelope", "eISOB5Paper", "eStatementPaper",
                           "eFolioPaper", "eFoolscapPaper", "eQuartoPaper", "eUSGovtLetterPaper",
                           "e12x18inchPaper"};
    for (const char *n : names) {
        SCOPED_TRACE(n);
        XLPAGEINFO pi = {};
        pi.nOrientation = 1;
        pi.nDuplex = 1;
        pi.pszPaperText = n;
        ASSERT_TRUE(XL_WriteBeginPage(pe, &pi));
        xlcheck::Result r = TakeChecked();
        ASSERT_EQ(r.ops.size(), 1u);
        const xlcheck::Attr *a = r.ops[0].find(XLA_MediaSize);
        ASSERT_NE(a, nullptr);
        EXPECT_STREQ(xlcheck::ValueName(XLA_MediaSize, a->v.integer(0)), n);
    }
}

// The command file names a tray by the protocol's name of its MediaSource:
// every name of the encoder's table gives the value the checker reads under
// that name.
TEST_F(XlTest, MediaSourceNamesOfTheCommandFile)
{
    const char *names[] = {"eAutoSelect", "eManualFeed", "eMultiPurposeTray", "eUpperCassette",
                           "eLowerCassette", "eEnvelopeTray", "eThirdCassette"};
    LONG tray = 100;
    for (const char *n : names) {
        SCOPED_TRACE(n);
        XLPAGEINFO pi = {};
        pi.nSource = ++tray;
        pi.nOrientation = 1;
        pi.nDuplex = 1;
        pi.pszTrayText = n;
        ASSERT_TRUE(XL_WriteBeginPage(pe, &pi));
        xlcheck::Result r = TakeChecked();
        ASSERT_EQ(r.ops.size(), 1u);
        const xlcheck::Attr *a = r.ops[0].find(XLA_MediaSource);
        ASSERT_NE(a, nullptr);
        EXPECT_STREQ(xlcheck::ValueName(XLA_MediaSource, a->v.integer(0)), n);
    }
}
