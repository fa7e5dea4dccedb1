// The normalisers over their whole small domains: N-up on or off with every
// code, every orientation code, every binding, booklet order and
// combination mode, on both binding schemes and both booklet kinds.
#include "pdbase.h"
#include "devmode/sheetrules.h"

#include <gtest/gtest.h>

#include <string.h>

namespace {

struct Rec {
    alignas(8) OEMDEV o;
    Rec()
    {
        BuildOEMDevTemplate(&o);
    }
};

FEATURESET Model(bool fourBind, bool driverBooklet)
{
    FEATURESET fs;
    memset(&fs, 0, sizeof fs);
    fs.caps.bBindingEdge = fourBind;
    fs.caps.bBookletPrint = driverBooklet;
    fs.nZoomMin = 25;
    fs.nZoomMax = 400;
    return fs;
}

// Every N-up setting: off, and on with codes 0 to 10.
template <class F> void ForEachNup(F f)
{
    f(0, 1);
    for (int n = 0; n <= 10; n++)
        f(1, n);
}

const char *Describe(const OEMDEV &o)
{
    static char buf[96];
    snprintf(buf, sizeof buf, "bNup %d nNup %d orient %d duplex %d layout %d binding %d", o.bNup, o.nNup,
             o.nOrientation, o.nDuplex, o.bLayout, o.nBinding);
    return buf;
}

} // namespace

TEST(Normalisers, SheetDirectionAndStyleGroupOverEveryNupAndOrientation)
{
    // Expected sheet direction and style group per N-up kind and
    // orientation (1 portrait; 2 and 3 landscape).
    ForEachNup([](int on, int n) {
        for (int orient = 1; orient <= 3; orient++) {
            Rec r;
            r.o.bNup = (BYTE)on;
            r.o.nNup = (BYTE)n;
            r.o.nOrientation = (BYTE)orient;
            bool portrait = orient == 1;
            bool turned = on && (n == 1 || n == 3);
            // N-up on with code 0 lays the page as no N-up does.
            bool unknown = on && (n == 6 || n >= 10);
            int dir = unknown ? -1 : ((turned == portrait) ? 1 : 0);
            EXPECT_EQ(GetNupSheetDirection(&r.o), dir) << Describe(r.o);
            int group = !on ? -1 : (n == 1 ? (portrait ? 0 : 1) : ((n >= 2 && n <= 5) ? 2 : -1));
            EXPECT_EQ(GetNupStyleGroup(&r.o), group) << Describe(r.o);
        }
    });
}

TEST(Normalisers, BindingPositionOverItsWholeDomain)
{
    for (bool four : {false, true}) {
        FEATURESET fs = Model(four, false);
        ForEachNup([&](int on, int n) {
            for (int orient = 1; orient <= 3; orient++)
                for (int b = 0; b <= 20; b++) {
                    Rec r;
                    r.o.bNup = (BYTE)on;
                    r.o.nNup = (BYTE)n;
                    r.o.nOrientation = (BYTE)orient;
                    r.o.nBinding = (BYTE)b;
                    int changed = ConvertBindingPos(&fs, &r.o);
                    int got = r.o.nBinding;
                    EXPECT_EQ(changed, got != b) << Describe(r.o);
                    if (!four) {
                        EXPECT_EQ(got, (b >= 14 && b <= 17) ? b : 14) << Describe(r.o);
                    } else {
                        Rec q;
                        q.o.bNup = (BYTE)on;
                        q.o.nNup = (BYTE)n;
                        q.o.nOrientation = (BYTE)orient;
                        int dir = GetNupSheetDirection(&q.o);
                        static const int toPortrait[8] = {0, 1, 0, 1, 6, 7, 6, 7};
                        static const int toLandscape[8] = {2, 3, 2, 3, 4, 5, 4, 5};
                        int want = dir < 0 ? b : (dir == 0 ? (b < 8 ? toPortrait[b] : 0) : (b < 8 ? toLandscape[b] : 2));
                        EXPECT_EQ(got, want) << Describe(r.o);
                    }
                    // A normalised record stays as it is.
                    EXPECT_EQ(ConvertBindingPos(&fs, &r.o), 0) << Describe(r.o);
                }
        });
    }
}

TEST(Normalisers, NupOrderBookletOrderAndCombinationModeOverTheirDomains)
{
    ForEachNup([](int on, int n) {
        for (int orient = 1; orient <= 3; orient++)
            for (int v = 0; v <= 9; v++) {
                Rec r;
                r.o.bNup = (BYTE)on;
                r.o.nNup = (BYTE)n;
                r.o.nOrientation = (BYTE)orient;
                r.o.nPageLayout = (BYTE)v;
                int group = GetNupStyleGroup(&r.o);
                int changed = AdjustNupLayout(&r.o);
                int want = v;
                if (group == 0)
                    want = v <= 1 ? v : (v == 3 ? 1 : 0);
                else if (group == 1)
                    want = (v == 2 || v == 3) ? v : (v == 1 ? 3 : 2);
                else if (group == 2)
                    want = (v >= 4 && v <= 7) ? v : 4;
                EXPECT_EQ(+r.o.nPageLayout, want) << Describe(r.o) << " order " << v;
                EXPECT_EQ(changed, want != v);
            }
    });
    // Booklet order: {order 0..5} x {portrait, landscape, other}.
    static const int portrait[6] = {1, 1, 2, 1, 2, 1}, landscape[6] = {3, 3, 4, 3, 4, 3};
    for (int orient = 1; orient <= 3; orient++)
        for (int v = 0; v <= 5; v++) {
            Rec r;
            r.o.nOrientation = (BYTE)orient;
            r.o.nBookletOrder = (BYTE)v;
            int changed = AdjustBookletOrder(&r.o);
            int want = orient == 1 ? portrait[v] : landscape[v];
            EXPECT_EQ(+r.o.nBookletOrder, want) << orient << " " << v;
            EXPECT_EQ(changed, want != v);
        }
    // Combination mode by the sheet orientation: N-up, booklet and the
    // combination itself turn the sheet.
    for (bool driverBooklet : {false, true}) {
        FEATURESET fs = Model(false, driverBooklet);
        ForEachNup([&](int on, int n) {
            for (int orient = 1; orient <= 2; orient++)
                for (int duplex = 1; duplex <= 3; duplex++)
                    for (int layout = 0; layout <= 1; layout++)
                        for (int v = 0; v <= 6; v++) {
                            Rec r;
                            r.o.bNup = (BYTE)on;
                            r.o.nNup = (BYTE)n;
                            r.o.nOrientation = (BYTE)orient;
                            r.o.nDuplex = (BYTE)duplex;
                            r.o.bLayout = (BYTE)layout;
                            r.o.nLayoutMode = (BYTE)v;
                            bool turned = on && (n == 1 || n == 3);
                            bool unknown = on && (n == 6 || n >= 10);
                            int sheet;
                            if (duplex == 3 && driverBooklet)
                                sheet = 3 - orient;
                            else if (unknown)
                                sheet = orient;
                            else
                                sheet = ((orient == 1) != turned) != (layout == 1) ? 1 : 2;
                            EXPECT_EQ(GetSheetOrientation(&fs, orient, &r.o), sheet) << Describe(r.o);
                            int changed = AdjustLayoutMode(&fs, &r.o);
                            int want = v;
                            if (sheet == 1 && (v == 2 || v == 3))
                                want = v + 2;
                            if (sheet == 2 && (v == 4 || v == 5))
                                want = v - 2;
                            EXPECT_EQ(+r.o.nLayoutMode, want) << Describe(r.o);
                            EXPECT_EQ(changed, want != v);
                        }
        });
    }
}

TEST(Normalisers, BindingFollowsOrientationWhileTheDeviceBinds)
{
    ForEachNup([](int on, int n) {
        for (int orient = 1; orient <= 3; orient++)
            for (int b : {14, 15, 16, 17, 0, 5}) {
                Rec r;
                r.o.bNup = (BYTE)on;
                r.o.nNup = (BYTE)n;
                r.o.nBinding = (BYTE)b;
                int changed = AdjustBindingForOrientation(&r.o, orient);
                bool turned = on && (n == 1 || n == 3);
                bool upright = !on || (n == 2 || n == 4 || n == 5) || (n >= 7 && n <= 9);
                bool portrait = orient == 1;
                int want = b;
                if (upright && portrait && b == 17)
                    want = 15;
                if (upright && !portrait && (b == 15 || b == 16))
                    want = 17;
                if (turned && portrait && (b == 15 || b == 16))
                    want = 17;
                if (turned && !portrait && b == 17)
                    want = 15;
                EXPECT_EQ(+r.o.nBinding, want) << Describe(r.o) << " to " << orient;
                EXPECT_EQ(changed, want != b);
            }
    });
}

TEST(Normalisers, FourPositionDuplexMergeKeepsOrMovesToTheSchemesEdge)
{
    const struct {
        int orient, nup, d, before, after;
    } cases[] = {
        {1, 0, 2, 1, 1}, {1, 0, 2, 5, 0}, {2, 0, 2, 3, 3}, {2, 0, 2, 0, 2}, {1, 0, 3, 7, 7}, {1, 0, 3, 2, 6},
        {2, 0, 3, 5, 5}, {2, 0, 3, 1, 4}, {1, 1, 2, 0, 2}, {2, 1, 3, 7, 7}, {1, 0, 1, 5, 5}, {1, 6, 2, 5, 5},
        {1, 8, 2, 5, 5},
    };
    for (const auto &c : cases) {
        Rec r;
        r.o.nOrientation = (BYTE)c.orient;
        r.o.bNup = c.nup != 0;
        r.o.nNup = (BYTE)c.nup;
        r.o.nBinding = (BYTE)c.before;
        EXPECT_EQ(MergeCmnDuplexFourBind(&r.o, c.d), c.after != c.before);
        EXPECT_EQ(+r.o.nBinding, c.after) << c.orient << " " << c.nup << " " << c.d << " " << c.before;
    }
}

TEST(Normalisers, MulDivRoundsToNearestInSixtyFourBits)
{
    const struct {
        LONG a, b, c, r;
    } cases[] = {
        {2970 - 0, 100, 2100, 141},      {5, 1, 2, 3},     {-5, 1, 2, -3},       {7, 1, 0, -1},
        {2000000000, 100, 3, -1},        {42000, 42000, 42000, 42000},         {0x7FFFFFFF, 2, 2, 0x7FFFFFFF},
        {-2000000000, 3, 4, -1500000000}, {4200, 100, 2970, 141},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PdMulDiv(c.a, c.b, c.c), c.r) << c.a << "*" << c.b << "/" << c.c;
}

namespace {

// A staple or punch option row with variants for left, right and top
// binding (0: none for that edge).
OPTROW288 FinishRow(const char *key, LONG id, LONG left, LONG right, LONG top)
{
    OPTROW288 r;
    memset(&r, 0, sizeof r);
    r.cbSize = sizeof r;
    snprintf(r.szKeyword, sizeof r.szKeyword, "%s", key);
    r.nId = id;
    const LONG v[3] = {left, right, top};
    for (int e = 0; e < 3; e++) {
        r.nPosition[4 * e] = v[e] != 0;
        r.nPosition[4 * e + 2] = v[e];
    }
    return r;
}

} // namespace

// Staple and punch variants follow the effective binding edge: only left,
// right and top binding have variants, and only rows that name one for
// that edge change the field.
TEST(Normalisers, StapleAndPunchVariantsFollowTheBindingEdge)
{
    OPTROW288 rows[4] = {FinishRow("Staple1", 1, 11, 12, 0), FinishRow("Staple2", 2, 21, 0, 23),
                         FinishRow("", 3, 1, 1, 1)};
    rows[3] = OPTROW288();
    FEATURESET fs = Model(false, false);
    fs.pStaple = rows;
    fs.pHolePunch = rows;
    const struct {
        int mode, binding, want;
    } cases[] = {
        {1, 15, 11}, {1, 16, 12}, {1, 17, 1},  // no top variant for row 1
        {2, 15, 21}, {2, 16, 2},  {2, 17, 23},
        {3, 15, 3},                            // behind the end row
        {1, 0, 1},   {1, 14, 11},              // 14 resolves to left binding on a portrait A4 sheet
        {9, 15, 9},                            // no row with that id
    };
    for (const auto &c : cases) {
        Rec r;
        r.o.nOrientation = 1;
        r.o.bNup = 0;
        r.o.nDuplex = 1;
        r.o.nBinding = (BYTE)c.binding;
        r.o.nStapleMode = (BYTE)c.mode;
        r.o.nPunchNum = (BYTE)c.mode;
        EXPECT_EQ(AdjustStaplePos(&fs, &r.o), c.want != c.mode) << c.mode << " " << c.binding;
        EXPECT_EQ(r.o.nStapleMode, c.want) << c.mode << " " << c.binding;
        EXPECT_EQ(AdjustPunchPos(&fs, &r.o), c.want != c.mode);
        EXPECT_EQ(r.o.nPunchNum, c.want);
    }
    fs.pStaple = nullptr;
    Rec r;
    r.o.nBinding = 15;
    r.o.nStapleMode = 1;
    EXPECT_EQ(AdjustStaplePos(&fs, &r.o), 0);
}

// The spool rules undo the driver's poster and booklet when the host
// spools, the printer is raw-only or the model lacks the poster; the whole
// normaliser runs them first and reports any change.
TEST(Normalisers, SpoolRulesAndTheWholeNormaliser)
{
    Rec tmpl;
    tmpl.o.nNup = 2;
    tmpl.o.nDuplex = 1;
    for (int poster : {0, 1})
        for (int asks : {0, 1})
            for (int raw : {0, 1}) {
                FEATURESET fs = Model(false, true);
                fs.caps.bPoster = poster;
                DEVMODEW dm;
                memset(&dm, 0, sizeof dm);
                dm.dmDuplex = 3;
                SPOOLSHEETINFO s = {&tmpl.o, &dm, asks, raw};
                bool undo = !poster || asks || raw;
                Rec r;
                r.o.bNup = 1;
                r.o.nNup = 8;
                r.o.nDuplex = 3;
                EXPECT_EQ(ResetPosterNupForSpool(&fs, &r.o, &s), undo ? 1 : 0);
                EXPECT_EQ(r.o.nNup, undo ? 2 : 8);
                bool undoBooklet = asks || raw;
                EXPECT_EQ(ResetDriverBookletForSpool(&fs, &r.o, &s), undoBooklet ? 1 : 0);
                EXPECT_EQ(r.o.nDuplex, undoBooklet ? 1 : 3);
                EXPECT_EQ(dm.dmDuplex, undoBooklet ? 1 : 3);
                // A printer booklet is not the driver's: left alone.
                fs.caps.bBookletPrint = 0;
                r.o.nDuplex = 3;
                EXPECT_EQ(ResetDriverBookletForSpool(&fs, &r.o, &s), 0);
            }

    FEATURESET fs = Model(false, true);
    SPOOLSHEETINFO s = {&tmpl.o, nullptr, TRUE, FALSE};
    Rec r;
    r.o.bNup = 1;
    r.o.nNup = 7;
    r.o.nOrientation = 1;
    r.o.nPageLayout = 0;
    r.o.nColorMode = 0;
    EXPECT_NE(NormalizeOEMDevRecord(&fs, &r.o, &s, TRUE), 0);
    // The poster gave way to the template's 4-up before the N-up order was
    // checked.
    EXPECT_EQ(r.o.nNup, 2);
    EXPECT_EQ(r.o.nPageLayout, 4);
    EXPECT_EQ(r.o.nColorMode, 1);
    // A second run finds nothing to change; the colour mode is not reported.
    r.o.nColorMode = 0;
    EXPECT_EQ(NormalizeOEMDevRecord(&fs, &r.o, &s, TRUE), 0);
    EXPECT_EQ(r.o.nColorMode, 1);
    // Without a sheet of the plug-in layout the poster stays.
    r.o.nNup = 7;
    NormalizeOEMDevRecord(&fs, &r.o, nullptr, FALSE);
    EXPECT_EQ(r.o.nNup, 7);
}

// The binding position after a change: the four-position scheme converts,
// the two-position scheme follows the orientation only while the device
// binds.
TEST(Normalisers, UpdateBindingPosBySchemeAndBinder)
{
    Rec r;
    r.o.bNup = 0;
    r.o.nOrientation = 2;
    r.o.nBinding = 0;
    FEATURESET four = Model(true, false);
    EXPECT_EQ(UpdateBindingPos(&four, &r.o), 1);
    EXPECT_EQ(r.o.nBinding, 2);
    FEATURESET two = Model(false, false);
    r.o.nBinding = 15;
    r.o.nDuplex = 1;
    EXPECT_EQ(UpdateBindingPos(&two, &r.o), 0);
    EXPECT_EQ(r.o.nBinding, 15);
    r.o.nDuplex = 3; // booklet on the device
    EXPECT_EQ(UpdateBindingPos(&two, &r.o), 1);
    EXPECT_EQ(r.o.nBinding, 17);
    FEATURESET driverBooklet = Model(false, true);
    r.o.nBinding = 15;
    EXPECT_EQ(UpdateBindingPos(&driverBooklet, &r.o), 0);
}
