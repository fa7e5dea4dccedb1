// Text output: the substitution table (face x code page x characters ->
// resident font, TrueType soft font or bitmap glyphs), character
// attributes, the codes of the text, advances and angles; and a text page
// read by the stream checker.
#include "xltexttest.h"

using namespace xltext;

namespace {

class TextOut : public TextTest {
protected:
    void SetUp() override
    {
        TextTest::SetUp();
        ASSERT_TRUE(PdFontAddFile(u"DejaVu Sans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0));
        ASSERT_TRUE(PdFontAddFile(u"DejaVu Serif", "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", 0));
        ASSERT_TRUE(PdFontAddFile(u"Liberation Serif",
                                  "/usr/share/fonts/truetype/liberation2/LiberationSerif-Bold.ttf", 0));
        LoadResidentFonts();
        DefaultSubstitutions();
    }

    // What a text call wrote, read back.
    struct Outcome {
        xlcheck::Result r;
        std::string font;           // the SetFont name, "" without SetFont
        int64_t symbolSet = -1;
        std::string header;         // "GT", "BR" or "" (no download)
        const xlcheck::Op *text = nullptr;
    };
    Outcome Run(FONTOBJ *pfo, const std::u16string &text, DWORD cp = 1252, FLONG extra = 0)
    {
        STROBJ *s = Str(pfo, text, 600, 1200, extra, cp);
        EXPECT_TRUE(Render(s, pfo));
        Outcome o;
        o.r = TakeChecked();
        EXPECT_TRUE(o.r.errors.empty()) << Joined(o.r.errors);
        if (const xlcheck::Op *sf = FindOp(o.r, "SetFont")) {
            o.font = FontNameOf(*sf);
            o.symbolSet = sf->find(XLA_SymbolSet)->v.i[0];
        }
        for (const auto &op : o.r.ops)
            if (op.name == "ReadFontHeader" && op.data.size() >= 2 && (op.data[0] == 'G' || op.data[0] == 'B') &&
                o.header.empty())
                o.header = std::string((const char *)op.data.data(), 2);
        o.text = FindOp(o.r, "Text");
        return o;
    }
};

TEST_F(TextOut, TheSubstitutionTable)
{
    struct Case {
        const char *what;
        const char16_t *face;
        LONG weight;
        BYTE italic;
        BYTE charset;
        std::u16string text;
        DWORD cp;
        const char *font;      // resident name; "BP" for a soft font
        int64_t symbolSet;
        const char *header;
    } cases[] = {
        {"Arial in 1252", u"Arial", 400, 0, 0, u"Hello", 1252, "Arial           ", 629, ""},
        {"Arial bold", u"Arial", 700, 0, 0, u"Hello", 1252, "Arial         Bd", 629, ""},
        {"Arial italic", u"Arial", 400, 1, 0, u"Hello", 1252, "Arial         It", 629, ""},
        {"Arial bold italic", u"Arial", 700, 1, 0, u"Hello", 1252, "Arial       BdIt", 629, ""},
        {"above U+00FF but in 1252", u"Arial", 400, 0, 0, u"€ 5", 1252, "Arial           ", 629, ""},
        {"not in 1252: downloaded", u"Arial", 400, 0, 0, u"Ωmega", 1252, "BP", 0, "GT"},
        // Runs longer than one stretch of the check, the odd character late.
        {"long run in 1252", u"Arial", 400, 0, 0, std::u16string(300, u'é'), 1252, "Arial           ", 629, ""},
        {"long run, one not in 1252", u"Arial", 400, 0, 0, std::u16string(200, u'a') + u"Ω" + std::u16string(99, u'b'),
         1252, "BP", 0, "GT"},
        {"code page 0, Latin-1", u"Arial", 400, 0, 0, u"Aé", 0, "Arial           ", 629, ""},
        {"code page 0, above U+00FF", u"Arial", 400, 0, 0, u"€", 0, "BP", 0, "GT"},
        {"code page 1250: no substitution", u"Arial", 400, 0, 0, u"Hello", 1250, "BP", 0, "GT"},
        {"Times New Roman", u"Times New Roman", 400, 0, 0, u"Hi", 1252, "CG Times        ", 629, ""},
        {"Courier New", u"Courier New", 400, 0, 0, u"Hi", 1252, "Courier         ", 629, ""},
        {"no row", u"DejaVu Sans", 400, 0, 0, u"Hi", 1252, "BP", 0, "GT"},
        {"Shift-JIS, repertoire", u"MS Gothic", 400, 0, 128, u"AB\uFF71\u3042\u4E9C", 932, "HGGothicB       ", 619, ""},
        {"Shift-JIS, outside", u"MS Gothic", 400, 0, 128, u"A\u4E02", 932, "BP", 0, "GT"},
        {"vertical, substituted", u"@MS Gothic", 400, 0, 128, u"\u3042", 932, "@HGGothicB      ", 619, ""},
        {"vertical, not substituted", u"@MS Gothic", 400, 0, 128, u"\u4E02", 932, "BP", 0, "BR"},
        {"Shift-JIS proportional", u"MS PMincho", 400, 0, 128, u"\u3042", 932, "HGPMinchoL      ", 619, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        XL_CreateSoftFontList(pe);
        FONTOBJ *pfo = Font(Lf(c.face, -100, c.weight, c.italic, c.charset));
        Outcome o = Run(pfo, c.text, c.cp);
        if (std::string(c.font) == "BP")
            EXPECT_EQ(o.font.substr(0, 2), "BP");
        else
            EXPECT_EQ(o.font, c.font);
        EXPECT_EQ(o.symbolSet, c.symbolSet);
        EXPECT_EQ(o.header, c.header);
        ASSERT_NE(o.text, nullptr);
    }
}

TEST_F(TextOut, SettingsAndBadRowsTurnSubstitutionOff)
{
    FONTOBJ *pfo = Font(Lf(u"Arial", -100));
    set.nTTFont = 1;
    EXPECT_EQ(Run(pfo, u"Hello").header, "GT");
    set.nTTFont = 0;
    // Glyph-index text is never substituted.
    FONTOBJ *other = Font(Lf(u"Arial", -90));
    Outcome o = Run(other, u"\x24\x25", 1252, SO_GLYPHINDEX_TEXTOUT);
    EXPECT_EQ(o.font.substr(0, 2), "BP");
    // A row naming no family (0) or one beyond 32 substitutes nothing.
    for (BYTE family : {(BYTE)0, (BYTE)33, (BYTE)200}) {
        set.abySubFamily[0] = family;
        XL_CreateSoftFontList(pe);
        FONTOBJ *f = Font(Lf(u"Arial", -100 - family));
        EXPECT_EQ(Run(f, u"Hello").header, "GT") << (int)family;
    }
    set.abySubFamily[0] = 5;
    // Downloads as bitmaps when the settings ask for them.
    set.nFontDownLoad = 2;
    FONTOBJ *bm = Font(Lf(u"DejaVu Sans", -100));
    o = Run(bm, u"Hi");
    EXPECT_EQ(o.header, "BR");
    EXPECT_EQ(CountOps(o.r, "ReadChar"), 2u);
}

TEST_F(TextOut, TheCodesOfTheText)
{
    // ANSI: one byte each in code page 1252.
    FONTOBJ *arial = Font(Lf(u"Arial", -100));
    Outcome o = Run(arial, u"A€");
    const xlcheck::Attr *td = o.text->find(XLA_TextData);
    ASSERT_NE(td, nullptr);
    EXPECT_EQ(td->v.tag, 0xC8);
    EXPECT_EQ(td->v.i, (std::vector<int64_t>{0x41, 0x80}));
    // Shift-JIS: ASCII and half-width katakana as single bytes...
    FONTOBJ *jp = Font(Lf(u"MS Gothic", -100, 400, 0, 128));
    o = Run(jp, u"A\uFF71", 932);
    td = o.text->find(XLA_TextData);
    EXPECT_EQ(td->v.tag, 0xC8);
    EXPECT_EQ(td->v.i, (std::vector<int64_t>{0x41, 0xB1}));
    // ...anything else as 16-bit codes.
    o = Run(jp, u"A\u3042", 932);
    td = o.text->find(XLA_TextData);
    EXPECT_EQ(td->v.tag, 0xC9);
    EXPECT_EQ(td->v.i, (std::vector<int64_t>{0x41, 0x82A0}));
    // A soft font: the Unicode characters.
    FONTOBJ *dv = Font(Lf(u"DejaVu Sans", -100));
    o = Run(dv, u"Aé");
    td = o.text->find(XLA_TextData);
    EXPECT_EQ(td->v.tag, 0xC9);
    EXPECT_EQ(td->v.i, (std::vector<int64_t>{0x41, 0xE9}));
}

TEST_F(TextOut, SetFontOnlyWhenTheFontChanges)
{
    FONTOBJ *pfo = Font(Lf(u"Arial", -100));
    Outcome o = Run(pfo, u"One");
    ASSERT_EQ(o.font, "Arial           ");
    const xlcheck::Op *sf = FindOp(o.r, "SetFont");
    EXPECT_EQ(sf->find(XLA_CharSize)->v.i[0], 100);
    o = Run(pfo, u"Two");
    EXPECT_EQ(o.font, "");
    // The cursor and the advances of the second text.
    const xlcheck::Op *cur = FindOp(o.r, "SetCursor");
    ASSERT_NE(cur, nullptr);
    EXPECT_EQ(cur->find(XLA_Point)->v.i, (std::vector<int64_t>{600, 1200}));
    const xlcheck::Attr *xs = o.text->find(XLA_XSpacingData);
    ASSERT_NE(xs, nullptr);
    EXPECT_EQ(xs->v.size(), 3u);
    EXPECT_GT(xs->v.i[0], 0);
    EXPECT_EQ(xs->v.i[2], 0);                     // the last character's advance
    EXPECT_EQ(o.text->find(XLA_YSpacingData), nullptr);
}

// One font used for text and then for glyph-index text: the font is
// removed and sent again under its name, and selected again before the
// text that uses it; so is the text after that, back in the first kind.
TEST_F(TextOut, AFontSentAgainUnderItsNameIsSelectedAgain)
{
    FONTOBJ *pfo = Font(Lf(u"DejaVu Sans", -100));
    Outcome first = Run(pfo, u"Hi");
    ASSERT_EQ(first.header, "GT");
    ASSERT_EQ(first.font.substr(0, 2), "BP");
    for (FLONG kind : {(FLONG)SO_GLYPHINDEX_TEXTOUT, (FLONG)0}) {
        SCOPED_TRACE(kind);
        Outcome o = Run(pfo, kind ? u"\x2B\x4C" : u"Hi", 1252, kind);
        EXPECT_EQ(CountOps(o.r, "RemoveFont"), 1u);
        EXPECT_EQ(o.font, first.font) << "the text names the font the device has just been sent";
        // RemoveFont, the new font, SetFont, then the text.
        std::vector<std::string> order;
        for (const auto &op : o.r.ops)
            if (op.name == "RemoveFont" || op.name == "BeginFontHeader" || op.name == "SetFont" || op.name == "Text")
                order.push_back(op.name);
        EXPECT_EQ(order, (std::vector<std::string>{"RemoveFont", "BeginFontHeader", "SetFont", "Text"}));
    }
}

TEST_F(TextOut, AnglesBoldShearAndScale)
{
    // 90 degrees.
    FONTOBJ *up = Font(Lf(u"Arial", -100, 400, 0, 0, 900));
    Outcome o = Run(up, u"Up");
    const xlcheck::Op *angle = FindOp(o.r, "SetCharAngle");
    ASSERT_NE(angle, nullptr);
    EXPECT_EQ(angle->find(XLA_CharAngle)->v.i[0], 90);
    const xlcheck::Attr *ys = o.text->find(XLA_YSpacingData);
    ASSERT_NE(ys, nullptr);
    EXPECT_LT(ys->v.i[0], 0);
    // The other right angles come from the transform's signs.
    FONTOBJ *down = Font(Lf(u"Arial", -100, 400, 0, 0, 2700));
    o = Run(down, u"Down");
    EXPECT_EQ(FindOp(o.r, "SetCharAngle")->find(XLA_CharAngle)->v.i[0], 270);
    FONTOBJ *flip = Font(Lf(u"Arial", -100, 400, 0, 0, 1800));
    o = Run(flip, u"Flip");
    EXPECT_EQ(FindOp(o.r, "SetCharAngle")->find(XLA_CharAngle)->v.i[0], 180);
    // 30 degrees through the continued fraction.
    FONTOBJ *tilt = Font(Lf(u"Arial", -100, 400, 0, 0, 300));
    EXPECT_EQ(GetTextAngle(tilt, FONTOBJ_pxoGetXform(tilt), 2048), 30);
    // A substituted style the printer emboldens: Albertus Extra bold.
    AddSubstitution("DejaVu Sans", 2);
    FONTOBJ *bold = Font(Lf(u"DejaVu Sans", -100, 700));
    o = Run(bold, u"Bold");
    EXPECT_EQ(o.font, "Albertus      Xb");
    const xlcheck::Op *bv = FindOp(o.r, "SetCharBoldValue");
    ASSERT_NE(bv, nullptr);
    EXPECT_NEAR(bv->find(XLA_CharBoldValue)->v.f[0], 0.015, 1e-6);
    // A simulated italic soft font is slanted.
    set.wSubFontEntryNum = 0;
    FONTOBJ *slant = Font(Lf(u"DejaVu Serif", -100), FO_SIM_ITALIC);
    o = Run(slant, u"Slant");
    const xlcheck::Op *sh = FindOp(o.r, "SetCharShear");
    ASSERT_NE(sh, nullptr);
    EXPECT_NEAR(sh->find(XLA_CharShear)->v.f[0], 0.31623, 1e-5);
}

// Underline and strike-out: every extra rectangle is filled, over the
// opaque background, before the text.
TEST_F(TextOut, UnderlineAndStrikeOutLieOverTheBackground)
{
    FONTOBJ *pfo = Font(Lf(u"Arial", -100));
    STROBJ *s = Str(pfo, u"Hi");
    RECTL extra[3] = {{600, 1210, 700, 1215}, {600, 1180, 700, 1185}, {0, 0, 0, 0}};
    RECTL opaque = {590, 1100, 710, 1220};
    ASSERT_TRUE(RenderTextOut(&ctx, nullptr, s, pfo, nullptr, extra, &opaque, nullptr, nullptr, nullptr, 0x0D0D));
    xlcheck::Result r = TakeChecked();
    EXPECT_TRUE(r.errors.empty()) << Joined(r.errors);
    std::vector<std::vector<int64_t>> boxes;
    bool textSeen = false;
    for (const auto &op : r.ops) {
        if (op.name == "Text")
            textSeen = true;
        if (op.name == "Rectangle") {
            EXPECT_FALSE(textSeen) << "the rectangles come before the text";
            boxes.push_back(op.find(XLA_BoundingBox)->v.i);
        }
    }
    EXPECT_TRUE(textSeen);
    EXPECT_EQ(boxes, (std::vector<std::vector<int64_t>>{{590, 1100, 710, 1220}, {600, 1210, 700, 1215},
                                                       {600, 1180, 700, 1185}}));
}

// Text sent as bitmap glyphs takes no character attribute of an earlier,
// emboldened text: the bold value goes back to none.
TEST_F(TextOut, BitmapGlyphsDoNotInheritTheCharacterAttributes)
{
    AddSubstitution("DejaVu Sans", 2);
    Outcome o = Run(Font(Lf(u"DejaVu Sans", -100, 700)), u"Bold");
    ASSERT_NE(FindOp(o.r, "SetCharBoldValue"), nullptr);
    set.nFontDownLoad = 2;
    o = Run(Font(Lf(u"DejaVu Serif", -100)), u"Plain");
    ASSERT_EQ(o.header, "BR");
    const xlcheck::Op *bv = FindOp(o.r, "SetCharBoldValue");
    ASSERT_NE(bv, nullptr) << "the bold value of the earlier text is taken back";
    EXPECT_EQ(bv->find(XLA_CharBoldValue)->v.f[0], 0.0);
}

TEST_F(TextOut, TextAngleTable)
{
    struct Case {
        XFORML m;
        SHORT angle;
    } cases[] = {
        {{0.8660254f, -0.5f, 0.5f, 0.8660254f, 0, 0}, 30},
        {{0.7071068f, 0.7071068f, -0.7071068f, 0.7071068f, 0, 0}, 315},
        {{-0.7071068f, -0.7071068f, 0.7071068f, -0.7071068f, 0, 0}, 135},
        {{-0.9396926f, 0.3420201f, -0.3420201f, -0.9396926f, 0, 0}, 200},
    };
    for (const Case &c : cases) {
        XFORMOBJ *pxo = PdXformCreate(&c.m);
        ASSERT_NE(pxo, nullptr);
        EXPECT_EQ(GetTextAngle(nullptr, pxo, 2048), c.angle) << c.angle;
        EXPECT_EQ(GetXformedFontHeight(nullptr, pxo, 2048), 2048);
        PdXformFree(pxo);
    }
}

// A page of text: resident fonts, a downloaded TrueType face, a Japanese
// line, rotated and bold text, bitmap glyphs of a vertical face; the stream
// checker reads it without an error.
TEST_F(TextOut, ATextPageReadsBackWithoutAnError)
{
    struct Line {
        LOGFONTW lf;
        std::u16string text;
        DWORD cp;
    } lines[] = {
        {Lf(u"Arial", -100), u"Resident Arial, plain", 1252},
        {Lf(u"Times New Roman", -80, 700), u"Resident CG Times, bold", 1252},
        {Lf(u"DejaVu Sans", -90), u"Downloaded DejaVu Sans: é ñ Å", 1252},
        {Lf(u"MS Gothic", -100, 400, 0, 128), u"日本語のテキスト ｱｲｳ", 932},
        {Lf(u"Arial", -100, 400, 0, 0, 450), u"Rotated 45 degrees", 1252},
        {Lf(u"Liberation Serif", -100, 700), u"Bold downloaded", 1252},
        {Lf(u"@MS Gothic", -100, 400, 0, 128), u"縦書き", 932},
    };
    LONG y = 600;
    for (auto &l : lines) {
        FONTOBJ *pfo = Font(l.lf);
        STROBJ *s = Str(pfo, l.text, 300, y, 0, l.cp);
        ASSERT_TRUE(Render(s, pfo));
        y += 300;
    }
    RemoveAllSoftFonts(pe);
    Bytes b = Take();
    xlcheck::Result r = xlcheck::CheckStream(b.data(), b.size(), false);
    EXPECT_TRUE(r.errors.empty()) << Joined(r.errors);
    EXPECT_EQ(CountOps(r, "Text"), 7u);
    EXPECT_EQ(CountOps(r, "BeginFontHeader"), 2u);    // DejaVu Sans, Liberation Serif
    EXPECT_EQ(CountOps(r, "BeginFontHeader"), CountOps(r, "RemoveFont"));
}

}  // namespace
