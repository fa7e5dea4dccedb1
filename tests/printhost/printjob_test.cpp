// Whole jobs of the real driver: printhost prints through the platform's
// printer DC, which loads PDXLREND and drives its function table, and the
// stream checker reads each job file without an error: the bundled sample
// document, a text file of ten pages, a photo, and a page script of shapes
// in colour.
#include "pdbase.h"
#include "devmode/oemdev.h"
#include "raster/raster.h"
#include "xlcheck.h"
#include "filetest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

size_t CountOps(const xlcheck::Result &r, const char *name)
{
    size_t n = 0;
    for (const auto &op : r.ops)
        n += op.name == name;
    return n;
}

size_t Images(const xlcheck::Result &r)
{
    size_t n = 0;
    for (const auto &ra : r.rasters)
        n += !ra.pattern;
    return n;
}

class PrintJob : public TempDirTest {
protected:
    static int Run(const std::string &cmd)
    {
        int st = std::system(cmd.c_str());
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    // printhost on the sample printer with the modules of the build; the
    // job's bytes.
    std::string Print(const std::string &args)
    {
        std::string out = Path("job.prn");
        std::string cmd = std::string("'") + PRINTHOST_PATH + "' -q -o '" + out + "' " + args + " 2>'" +
                          Path("stderr") + "'";
        EXPECT_EQ(Run(cmd), 0) << Slurp(Path("stderr"));
        return Slurp(out);
    }
    // The stream checker's verdict on the job file (its exit status), and
    // the job as it reads it.
    xlcheck::Result Check()
    {
        EXPECT_EQ(Run(std::string("'") + XLCHECK_PATH + "' --quiet '" + Path("job.prn") + "' >'" + Path("check") +
                      "' 2>&1"),
                  0)
            << Slurp(Path("check"));
        std::string job = Slurp(Path("job.prn"));
        xlcheck::Result r = xlcheck::CheckJob((const uint8_t *)job.data(), job.size());
        EXPECT_TRUE(r.errors.empty()) << r.errors.front();
        EXPECT_EQ(r.header.compare(0, 10, ") HP-PCL X"), 0) << r.header;
        return r;
    }
    // A DEVMODE file of the sample driver: the public part and the private
    // settings, with colour output or grey, TrueType fonts substituted by
    // resident ones or always downloaded.
    std::string DevModeFile(bool colour, bool downloadFonts, void (*change)(OEMDEV &) = nullptr)
    {
        std::vector<BYTE> buf(sizeof(OEMDEVMODE), 0);
        OEMDEVMODE *dm = (OEMDEVMODE *)buf.data();
        dm->dmPublic.dmSpecVersion = 0x401;
        dm->dmPublic.dmDriverVersion = 0x0100;
        dm->dmPublic.dmCopies = 1;
        dm->dmPublic.dmSize = sizeof(DEVMODEW);
        dm->dmPublic.dmDriverExtra = (WORD)(sizeof(OEMDEVMODE) - sizeof(DEVMODEW));
        memcpy(dm->dmPublic.dmDeviceName, u"XL Sample", 20);
        dm->dmPublic.dmFields = DM_COLOR;
        dm->dmPublic.dmColor = colour ? DMCOLOR_COLOR : DMCOLOR_MONOCHROME;
        BuildOEMDevTemplate(&dm->oem);
        // The text's screen and black codes as the sample defaults them: the
        // built-in template's are no choices of the sample, and printhost
        // takes a DEVMODE only with settings the printer offers.
        dm->oem.ColorChar.nScreen = 1;
        dm->oem.ColorChar.nMkBlack = 2;
        dm->oem.nColorMode = colour ? 0 : 1;
        dm->oem.nTTFont = downloadFonts ? 1 : 0;
        // A4's margins and the custom size's inch twins in the sample's unit
        // (thousandths), as the sample's defaults hold them: the template's are
        // no values of its paper and unit.
        dm->oem.rcMargin.left = dm->oem.rcMargin.top = dm->oem.rcMargin.right = dm->oem.rcMargin.bottom = 42;
        dm->oem.sizInUserDefPaperIN.cx = dm->oem.sizOutUserDefPaperIN.cx = 8268;
        dm->oem.sizInUserDefPaperIN.cy = dm->oem.sizOutUserDefPaperIN.cy = 11693;
        if (change)
            change(dm->oem);
        SetOEMDevChecksum(&dm->oem);
        dm->dwSignature = DRVDEVMODE_SIGNATURE;
        std::string p = Path("settings.dm");
        Spit(p, std::string((const char *)buf.data(), buf.size()));
        return p;
    }
    std::string ColourDevMode() { return DevModeFile(true, false); }
};

}  // namespace

// The README's example: two pages of text, shapes, a picture, a gradient,
// a path, turned text and a clip.
TEST_F(PrintJob, TheSampleDocument)
{
    Print("'" SAMPLE_PAGE "'");
    xlcheck::Result r = Check();
    EXPECT_EQ(r.pages, 2);
    EXPECT_GT(CountOps(r, "Text"), 0u);
    EXPECT_GT(CountOps(r, "PaintPath"), 0u);
    EXPECT_GE(Images(r), 2u);   // the picture and the gradient
    EXPECT_GT(CountOps(r, "SetClipRectangle") + CountOps(r, "SetClipReplace"), 0u);
}

// Ten pages of text (form feeds end the pages).
TEST_F(PrintJob, TenPagesOfText)
{
    std::string text;
    for (int page = 1; page <= 10; ++page) {
        for (int line = 1; line <= 20; ++line)
            text += "Page " + std::to_string(page) + ", line " + std::to_string(line) +
                    ": the quick brown fox jumps over the lazy dog.\n";
        if (page < 10)
            text += "\f";
    }
    Spit(Path("ten.txt"), text);
    // In a resident font that stands for the face, and with the face
    // downloaded (once for the whole job).
    for (bool download : {false, true}) {
        SCOPED_TRACE(download ? "downloaded" : "resident");
        Print("--devmode '" + DevModeFile(false, download) + "' --font 'Arial' '" + Path("ten.txt") + "'");
        xlcheck::Result r = Check();
        EXPECT_EQ(r.pages, 10);
        EXPECT_GE(CountOps(r, "Text"), 200u);
        EXPECT_EQ(CountOps(r, "BeginFontHeader"), download ? 1u : 0u);
    }
}

// A photo: smooth colours with grain, in colour and in grey.  A new
// printer's settings are its default preset, "Standard colour", so the photo
// goes out in colour as it is; the "Greyscale" preset chosen in the printing
// preferences prints it in grey.  printhost hands a picture over bottom-up,
// as programs do, and so a colour photo wide enough for the printer's JPEG
// (1,280 pixels and more) goes out as JPEG; a narrower one as rows.
TEST_F(PrintJob, APhoto)
{
    ASSERT_EQ(Run(std::string("'") + PRINTPREFS_PATH + "' -e 'page \"Layout\"; select 1132 \"Greyscale\"' -o '" +
                  Path("grey.dm") + "' --png-dir '" + dir + "' >/dev/null 2>'" + Path("prefs.err") + "'"),
              0)
        << Slurp(Path("prefs.err"));
    {
        std::string dm = Slurp(Path("grey.dm"));
        ASSERT_GE(dm.size(), sizeof(OEMDEVMODE));
        EXPECT_EQ(((const OEMDEVMODE *)dm.data())->oem.nColorMode, 1);
    }
    for (int w : {1200, 1600}) {
        const int h = w * 2 / 3;
        raster::BitmapStore bm;
        ASSERT_TRUE(bm.Create(w, h, raster::Format::Bgr24()));
        uint32_t seed = 12345;
        for (int y = 0; y < h; ++y) {
            uint8_t *row = bm.view.Row(y);
            for (int x = 0; x < w; ++x) {
                seed = seed * 1103515245u + 12345u;
                int grain = (int)((seed >> 16) % 17) - 8;
                double u = (double)x / w, v = (double)y / h;
                int r = (int)(128 + 100 * std::sin(6.0 * u + 1.0) * v) + grain;
                int g = (int)(90 + 120 * u * (1 - v)) + grain;
                int b = (int)(200 - 150 * v + 30 * std::cos(9.0 * u)) + grain;
                row[3 * x] = (uint8_t)std::min(255, std::max(0, b));
                row[3 * x + 1] = (uint8_t)std::min(255, std::max(0, g));
                row[3 * x + 2] = (uint8_t)std::min(255, std::max(0, r));
            }
        }
        ASSERT_TRUE(raster::WritePng(bm.view, Path("photo.png").c_str()));
        for (bool colour : {true, false}) {
            SCOPED_TRACE(std::to_string(w) + (colour ? " colour" : " grey"));
            Print((colour ? std::string() : "--devmode '" + Path("grey.dm") + "' ") + "'" + Path("photo.png") + "'");
            xlcheck::Result r = Check();
            EXPECT_EQ(r.pages, 1);
            ASSERT_EQ(Images(r), 1u);
            for (const auto &ra : r.rasters) {
                if (ra.pattern)
                    continue;
                EXPECT_EQ(ra.components, colour ? 3 : 1);
                EXPECT_GT(ra.destWidth, 1000);
                bool jpeg = (ra.compressions & (1u << 2)) != 0;
                EXPECT_EQ(jpeg, colour && w >= 1280) << ra.compressions;
            }
        }
    }
}

// A picture larger than the page is shrunk by the host and handed over in
// bands: images of the picture's drawn width, each starting where the one
// above ended, as high as the picture drawn in all, every band but the last
// a whole number of 16-row blocks; dark above, light below, exactly, the
// seam of the two inside a band.
TEST_F(PrintJob, ALargePictureGoesInBands)
{
    // A colour picture printed in grey: its rows go out exactly, in rows.
    const int w = 5200, h = 520, seam = h * 2 / 5;
    std::string ppm = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    ppm += std::string((size_t)w * seam * 3, (char)60) + std::string((size_t)w * (h - seam) * 3, (char)200);
    Spit(Path("large.ppm"), ppm);
    Print("--devmode '" + DevModeFile(false, false) + "' '" + Path("large.ppm") + "'");
    xlcheck::Result r = Check();
    EXPECT_EQ(r.pages, 1);
    std::vector<const xlcheck::Raster *> bands;
    for (const auto &ra : r.rasters)
        if (!ra.pattern)
            bands.push_back(&ra);
    ASSERT_GE(bands.size(), 2u);
    const int64_t width = bands[0]->width;
    EXPECT_LT(width, w);  // shrunk
    int64_t y = bands[0]->y, total = 0;
    std::vector<uint8_t> top, bottom;
    size_t topRows = 0, bottomRows = 0;
    for (size_t b = 0; b < bands.size(); ++b) {
        const xlcheck::Raster &ra = *bands[b];
        SCOPED_TRACE("band " + std::to_string(b));
        EXPECT_EQ(ra.width, width);
        EXPECT_EQ(ra.destWidth, width);
        EXPECT_EQ(ra.destHeight, ra.height);
        EXPECT_EQ(ra.x, bands[0]->x);
        EXPECT_EQ(ra.y, y);
        if (b + 1 < bands.size()) {
            EXPECT_EQ(ra.height % 16, 0);
        }
        EXPECT_GE(ra.height, 16);
        y += ra.height;
        total += ra.height;
        ASSERT_EQ(ra.rows.size(), (size_t)ra.height);
        for (size_t row = 0; row < ra.rows.size(); ++row) {
            std::vector<uint8_t> c = xlcheck::RowColors(ra, row);
            ASSERT_GE(c.size(), (size_t)width);
            size_t px = c.size() / (size_t)width;
            if (top.empty())
                top.assign(c.begin(), c.begin() + (long)px);
            bottom.assign(c.end() - (long)px, c.end());
            bool uniform = true;
            for (size_t i = px; i < c.size() && uniform; ++i)
                uniform = c[i] == c[i % px];
            std::vector<uint8_t> first(c.begin(), c.begin() + (long)px);
            topRows += uniform && first == top;
            bottomRows += uniform && first != top;
        }
    }
    EXPECT_NE(top, bottom);
    // Drawn as large as the page allows, in proportion.
    EXPECT_NEAR((double)total / width, (double)h / w, 0.01);
    // Every row one level but the one or two at the seam.
    EXPECT_GE(topRows + bottomRows + 2, (size_t)total);
    EXPECT_NEAR((double)topRows / total, (double)seam / h, 0.01);
}

// A page script of shapes in colour: fills and outlines in RGB, a hatch, a
// dashed polygon, a gradient and coloured text.
TEST_F(PrintJob, ShapesInColour)
{
    Spit(Path("shapes.page"),
         "units mm\n"
         "pen #C00000 1\nbrush #2060FF\nrect 20 20 100 60\n"
         "brush hatch diagcross green\nellipse 110 20 190 80\n"
         "pen blue 0.5 dash\nbrush orange\nfillmode winding\npolygon 30 100 90 90 70 150 20 140\n"
         "pen magenta 2\nline 20 170 190 170 100 250\n"
         "beginpath\nmoveto 120 100\nlineto 180 100\nbezierto 190 120 190 140 180 150\nclosefigure\n"
         "endpath strokefill\n"
         "gradient 20 200 190 260 red yellow horizontal\n"
         "textcolor #008080\nfont \"Liberation Sans\" 18 bold\ntext 20 280 \"Colour shapes\"\n");
    Print("--devmode '" + ColourDevMode() + "' '" + Path("shapes.page") + "'");
    xlcheck::Result r = Check();
    EXPECT_EQ(r.pages, 1);
    // Colours go out as RGB: the blue fill of the rectangle among them.
    bool blue = false, rgbOnly = true;
    for (const auto &p : r.paints) {
        if (p.brush.kind == xlcheck::Source::Gray)
            rgbOnly = false;
        if (p.brush.kind == xlcheck::Source::Rgb && p.brush.color == std::vector<uint8_t>{0x20, 0x60, 0xFF})
            blue = true;
    }
    EXPECT_TRUE(blue);
    EXPECT_TRUE(rgbOnly);
    EXPECT_GE(CountOps(r, "PaintPath"), 4u);
    EXPECT_GT(CountOps(r, "Text"), 0u);
    EXPECT_GE(Images(r), 1u);   // the gradient
    bool hatch = false;
    for (const auto &ra : r.rasters)
        hatch = hatch || ra.pattern;
    EXPECT_TRUE(hatch);
}

// Wide pens reach a driver that draws no wide lines as their outlines
// filled as paths, not as thousands of rectangles of their pixels: a page of
// wide-pen shapes (round and mitred joins, dashes, curves) stays small and
// reads back whole.
TEST_F(PrintJob, WideLinesAreFilledOutlines)
{
    Spit(Path("wide.page"),
         "units mm\n"
         "pen #C00000 1\nbrush none\nrect 20 20 100 60\nellipse 110 20 190 80\n"
         "pen blue 0.5 dash\npolygon 30 100 90 90 70 150 20 140\n"
         "pen magenta 2\nline 20 170 190 170 100 250\n"
         "pen black 1.5\nbezier 20 265 60 200 140 300 190 265\n"
         "beginpath\nmoveto 120 100\nlineto 180 100\nbezierto 190 120 190 140 180 150\nclosefigure\n"
         "endpath stroke\n");
    std::string job = Print("--devmode '" + ColourDevMode() + "' '" + Path("wide.page") + "'");
    xlcheck::Result r = Check();
    EXPECT_EQ(r.pages, 1);
    EXPECT_GE(CountOps(r, "PaintPath"), 6u);
    // As regions of pixel rows the same page took over 300 KB.
    EXPECT_LT(job.size(), 40000u);
}

// The sample document arranged: four pages to a sheet, as a booklet the
// driver composes (two pages padded to four, on the two sides of a sheet),
// and as a 2 x 2 poster (each page a stream printed on four sheets).
TEST_F(PrintJob, TheSampleDocumentArranged)
{
    struct Row {
        const char *name;
        void (*change)(OEMDEV &);
        int sheets;
        size_t streams;
    };
    const Row rows[] = {
        {"4-up",
         [](OEMDEV &o) {
             o.bNup = 1;
             o.nNup = 2;
         },
         1, 0},
        {"booklet", [](OEMDEV &o) { o.nDuplex = OEMDEV_DUPLEX_BOOKLET; }, 2, 0},
        {"2 x 2 poster",
         [](OEMDEV &o) {
             o.bNup = 1;
             o.nNup = OEMDEV_NUP_POSTER_FIRST;
         },
         8, 2},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Print("--devmode '" + DevModeFile(false, false, row.change) + "' '" SAMPLE_PAGE "'");
        xlcheck::Result r = Check();
        EXPECT_EQ(r.pages, row.sheets);
        // A poster's pages are inside its streams, executed once per tile.
        if (row.streams)
            EXPECT_EQ(CountOps(r, "ExecStream"), (size_t)row.sheets);
        else
            EXPECT_GT(CountOps(r, "Text"), 0u);
        EXPECT_EQ(CountOps(r, "BeginStream"), row.streams);
        EXPECT_EQ(CountOps(r, "RemoveStream"), row.streams);
    }
}

// An overlay form made by printing, as a person makes it with the tools:
// "Create..." ticked on the Overlay page with printprefs; printhost prints
// a document with those settings, answering the file and name the driver
// asks for (--form-file, --form-name), so the document's first page goes
// into the form file and nothing to the printer.  The next printprefs
// lists the form on the Overlay page, where Overlay is chosen in place of
// Create..., and a later job carries the form's page as a stream run on
// each page.  Without the answer nothing is made, and printhost says how
// to give it.
TEST_F(PrintJob, AnOverlayFormMadeByPrintingIsListedAndPrintedUnderALaterJob)
{
    const std::string state = " --state '" + Path("state") + "'";
    const std::string prefs = std::string("'") + PRINTPREFS_PATH + "'" + state + " --png-dir '" + dir + "'";
    const std::string host = std::string("'") + PRINTHOST_PATH + "'" + state;
    ASSERT_EQ(Run(prefs + " -e 'page \"Watermark/Overlay\"; check \"Create...\"' >/dev/null 2>'" + Path("err") + "'"),
              0)
        << Slurp(Path("err"));

    // Not answered: no form, no job, and the way to answer.
    EXPECT_EQ(Run(host + " -q -o '" + Path("none.prn") + "' '" + SAMPLE_PAGE + "' 2>'" + Path("err") + "'"), 1);
    EXPECT_NE(Slurp(Path("err")).find("--form-file FILE --form-name NAME"), std::string::npos) << Slurp(Path("err"));
    EXPECT_NE(access(Path("none.prn").c_str(), F_OK), 0);

    // A name without a file, and a file in a folder that is not there, are
    // refused before anything is printed.
    EXPECT_EQ(Run(host + " --form-name Letterhead '" + std::string(SAMPLE_PAGE) + "' 2>/dev/null"), 2);
    EXPECT_EQ(Run(host + " --form-file '" + Path("no/such/letter.zfo") + "' --form-name Letterhead '" + SAMPLE_PAGE +
                  "' 2>'" + Path("err") + "'"),
              1);
    EXPECT_NE(Slurp(Path("err")).find("is not there"), std::string::npos) << Slurp(Path("err"));

    // Answered: the form file with its header and the page behind it.
    ASSERT_EQ(Run(host + " --form-file '" + Path("letter.zfo") + "' --form-name Letterhead '" + SAMPLE_PAGE + "' 2>'" +
                  Path("err") + "'"),
              0)
        << Slurp(Path("err"));
    EXPECT_NE(Slurp(Path("err")).find("overlay form \"Letterhead\""), std::string::npos) << Slurp(Path("err"));
    const std::string form = Slurp(Path("letter.zfo"));
    ASSERT_GT(form.size(), 224u);
    EXPECT_EQ(form.substr(0, 4), "ZFO1");
    EXPECT_EQ(std::string(form.c_str() + 16), "Letterhead");

    // Listed on the Overlay page; Overlay chosen there in place of Create....
    ASSERT_EQ(Run(prefs + " --list -e 'page \"Watermark/Overlay\"; uncheck \"Create...\"; check \"Overlay\"' >'" +
                  Path("list") + "' 2>'" + Path("err") + "'"),
              0)
        << Slurp(Path("err"));
    const std::string list = Slurp(Path("list"));
    EXPECT_NE(list.find("check \"Overlay\" checked\n"), std::string::npos) << list;
    EXPECT_NE(list.find("list \"Overlay\" = \"letter.zfo (Letterhead)\"\n"), std::string::npos) << list;

    // A later job: the form defined once as a stream and run on each page.
    Print(state + " '" + SAMPLE_PAGE + "'");
    xlcheck::Result r = Check();
    EXPECT_EQ(CountOps(r, "BeginStream"), 1u);
    EXPECT_EQ(CountOps(r, "ExecStream"), (size_t)r.pages);
    EXPECT_EQ(r.pages, 2);
}

namespace {

const xlcheck::Op *FindOp(const xlcheck::Result &r, const char *name, size_t from = 0)
{
    for (size_t i = from; i < r.ops.size(); ++i)
        if (r.ops[i].name == name)
            return &r.ops[i];
    return nullptr;
}

// cos and sin of whole degrees in ten-thousandths, as the watermark's
// tables give them (millionths truncated toward zero, then divided by 100).
LONG Millionths(double v)
{
    double m = v * 1e6;
    return std::fabs(m - std::round(m)) < 1e-6 ? (LONG)std::lround(m) : (LONG)std::trunc(m);
}
LONG Cf(int deg) { return Millionths(std::cos(deg * M_PI / 180.0)) / 100; }
LONG Sf(int deg) { return Millionths(std::sin(deg * M_PI / 180.0)) / 100; }

}  // namespace

// A job with a watermark: printhost prints a page with the driver's
// watermark settings, and the stream holds the watermark's text at the
// angle asked for, its baseline starting where the watermark's rule puts
// it: centred on the point (W/2 + x% of W/2, H/2 - y% of H/2), the text's
// start at half its width left of it and its baseline at half the cell
// height less the descent below it, turned about that point.
TEST_F(PrintJob, WatermarkTextAtItsPlace)
{
    Spit(Path("blank.page"), "page\n");
    // The text's measures at the watermark's size (60 points at 600 dpi).
    HDC mem = CreateCompatibleDC(nullptr);
    ASSERT_NE(mem, nullptr);
    LOGFONTW lf = {};
    lf.lfHeight = -500;
    memcpy(lf.lfFaceName, u"Arial", 12);
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(mem, font);
    SIZE ext = {};
    TEXTMETRICW tm = {};
    ASSERT_TRUE(GetTextExtentPointW(mem, u"CONFIDENTIAL", 12, &ext));
    ASSERT_TRUE(GetTextMetricsW(mem, &tm));
    SelectObject(mem, old);
    DeleteObject(font);
    DeleteDC(mem);

    struct Row {
        int angle;
        POINT pos;
    } rows[] = {{0, {0, 0}}, {30, {0, 0}}, {90, {50, -50}}, {-45, {-20, 40}}};
    // A job prints the watermark its lists hold for the record's identity:
    // the settings file gives the record and the public list's first
    // watermark (the record's) the same text, face, style, size, angle and
    // place, drawn behind the page.
    ASSERT_EQ(Run(std::string("'") + PRINTHOST_PATH + "' -q --export-settings '" + Path("base.txt") + "'"), 0);
    const std::string base = Slurp(Path("base.txt"));
    LONG W = 0, H = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "angle " << row.angle << " at " << row.pos.x << "," << row.pos.y);
        const std::pair<const char *, std::string> values[] = {
            {"szWmkStr", "\"CONFIDENTIAL\""}, {"szFontName", "\"Arial\""},
            {"wSize", "60"},                    {"nAngle", std::to_string(row.angle)},
            {"ptWmkPos.x", std::to_string(row.pos.x)}, {"ptWmkPos.y", std::to_string(row.pos.y)},
            {"crColor", std::to_string(RGB(255, 0, 0))}, {"nStyle", "1"}, {"bBkGrnd", "1"}};
        std::istringstream in(base);
        std::string edited, line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.rfind("bWmk=", 0) == 0)
                line = "bWmk=1";
            for (const auto &v : values)
                for (const char *record : {"WmkInfo.", "WMInfo1."})
                    if (line.rfind(std::string(record) + v.first + "=", 0) == 0)
                        line = std::string(record) + v.first + "=" + v.second;
            edited += line + "\r\n";
        }
        Spit(Path("watermark.txt"), edited);
        Print("--settings '" + Path("watermark.txt") + "' '" + Path("blank.page") + "'");
        xlcheck::Result r = Check();
        ASSERT_EQ(r.pages, 1);
        // The printable area is the page clip's box; a turned text is
        // drawn without one, so the first row's (upright) box stands.
        if (const xlcheck::Op *clip = FindOp(r, "SetClipRectangle")) {
            const xlcheck::Attr *box = clip->find(0x42);
            ASSERT_NE(box, nullptr);
            W = (LONG)box->v.integer(2);
            H = (LONG)box->v.integer(3);
        }
        ASSERT_GT(W, 0) << "no page clip in the job";
        // The text, its angle and its start.
        const xlcheck::Op *text = nullptr;
        for (const xlcheck::Op &op : r.ops) {
            const xlcheck::Attr *data = op.name == "Text" ? op.find(0xAB) : nullptr;
            if (data) {
                std::string s;
                for (size_t k = 0; k < data->v.size(); ++k)
                    s += (char)data->v.integer(k);
                if (s == "CONFIDENTIAL")
                    text = &op;
            }
        }
        ASSERT_NE(text, nullptr) << "the watermark's text is not in the job";
        const xlcheck::Op *angle = nullptr, *cursor = nullptr;
        for (const xlcheck::Op &op : r.ops) {
            if (&op == text)
                break;
            if (op.name == "SetCharAngle")
                angle = &op;
            if (op.name == "SetCursor")
                cursor = &op;
        }
        ASSERT_NE(angle, nullptr);
        ASSERT_NE(cursor, nullptr);
        double a = angle->find(0xA1)->v.at(0);
        EXPECT_NEAR(std::fmod(a + 360.0, 360.0), std::fmod(row.angle + 360.0, 360.0), 0.01);

        LONG cx = W / 2 + row.pos.x * (W / 2) / 100, cy = H / 2 - (H / 2) * row.pos.y / 100;
        LONG dx = -ext.cx / 2, dy = tm.tmHeight / 2 - tm.tmDescent;
        LONG cf = Cf(row.angle), sf = Sf(row.angle);
        LONG x = cx + (cf * dx + sf * dy) / 10000, y = cy + (cf * dy - sf * dx) / 10000;
        const xlcheck::Attr *pt = cursor->find(0x4C);
        ASSERT_NE(pt, nullptr);
        EXPECT_NEAR(pt->v.at(0), x, 2.0);
        EXPECT_NEAR(pt->v.at(1), y, 2.0);
    }
}

namespace {

std::string TextOf(const xlcheck::Op &op)
{
    const xlcheck::Attr *data = op.name == "Text" ? op.find(0xAB) : nullptr;
    std::string s;
    for (size_t k = 0; data && k < data->v.size(); ++k)
        s += (char)data->v.integer(k);
    return s;
}

}  // namespace

// From the printing preferences to the job with several choices together:
// printprefs on a new printer (whose settings are its colour preset, chosen
// again in the preset group) sets 4-up, 2-sided, a staple and the watermark,
// and printhost prints eight pages with the saved settings.  (The model's
// rules take a booklet's N-up and staples away, so the booklet is not one of
// them.)  The job has the four-up sides on both faces of one sheet, every
// page's text, RGB colour, the staple and duplex lines and the watermark.
TEST_F(PrintJob, ChoicesOfThePreferencesTogether)
{
    std::string prefs = std::string("'") + PRINTPREFS_PATH + "' -e '" +
                        "page \"Layout\"; select 1132 \"Standard colour\"; check 1779; select 1025 \"4 in 1\"; "
                        "select 1286 \"2-sided\"; page \"Finishing\"; check 1026; select 1047 \"1 Staple (Top Left)\"; "
                        "page \"Watermark/Overlay\"; check 1208' -o '" +
                        Path("prefs.dm") + "' --png-dir '" + dir + "' >/dev/null 2>'" + Path("prefs.err") + "'";
    ASSERT_EQ(Run(prefs), 0) << Slurp(Path("prefs.err"));
    std::string dm = Slurp(Path("prefs.dm"));
    ASSERT_GE(dm.size(), sizeof(OEMDEVMODE));
    OEMDEV oem;
    memcpy(&oem, &((const OEMDEVMODE *)dm.data())->oem, sizeof oem);
    EXPECT_EQ(oem.nColorMode, 0);
    EXPECT_EQ(oem.bNup, 1);
    EXPECT_EQ(oem.nNup, 2);
    EXPECT_EQ(oem.nDuplex, OEMDEV_DUPLEX_DUPLEX);
    EXPECT_EQ(oem.bStaple, 1);
    EXPECT_EQ(oem.bWmk, 1);
    std::string mark;
    for (size_t k = 0; k < 129 && oem.WmkInfo.szWmkStr[k]; k++)
        mark += (char)oem.WmkInfo.szWmkStr[k];
    ASSERT_FALSE(mark.empty());

    std::string script;
    for (int p = 1; p <= 8; ++p)
        script += "page\nfont \"Arial\" 24\ntext 40 60 \"Page " + std::to_string(p) + "\"\n";
    Spit(Path("eight.page"), script);
    Print("--devmode '" + Path("prefs.dm") + "' '" + Path("eight.page") + "'");
    xlcheck::Result r = Check();
    EXPECT_EQ(r.pages, 2);
    std::set<std::string> texts;
    for (const xlcheck::Op &op : r.ops)
        texts.insert(TextOf(op));
    for (int p = 1; p <= 8; ++p)
        EXPECT_EQ(texts.count("Page " + std::to_string(p)), 1u) << p;
    EXPECT_EQ(texts.count(mark), 1u) << "the watermark's text \"" << mark << "\" is not in the job";
    size_t rgb = 0, grey = 0;
    for (const xlcheck::Op &op : r.ops) {
        const xlcheck::Attr *cs = op.name == "SetColorSpace" ? op.find(0x03) : nullptr;
        if (cs) {
            rgb += cs->v.integer(0) == 2 || cs->v.integer(0) == 6;
            grey += cs->v.integer(0) == 1;
        }
    }
    EXPECT_GT(rgb, 0u);
    EXPECT_EQ(grey, 0u);
    std::string pjl;
    for (const std::string &line : r.pjl)
        pjl += line + "\n";
    EXPECT_NE(pjl.find("STAPLE=LEFT1POINT"), std::string::npos) << pjl;
    EXPECT_NE(pjl.find("@PJL SET DUPLEX="), std::string::npos) << pjl;
    EXPECT_EQ(pjl.find("DUPLEX=OFF"), std::string::npos) << pjl;
}

// A person's printing preferences last: printprefs with a state folder sets
// the printer up as the spooler does (colour, from its initialise event),
// its OK stores the choice as the user's default, printhost without a
// DEVMODE prints with it, the next printprefs opens on it, an application's
// document properties (--document) store nothing, --reset-printer starts
// the printer afresh, and no run leaves a write-ahead log behind.
TEST_F(PrintJob, PreferencesLastBetweenRuns)
{
    const std::string state = " --state '" + Path("state") + "' --png-dir '" + dir + "'";
    const std::string prefs = std::string("'") + PRINTPREFS_PATH + "'" + state;
    auto oem = [&](const std::string &file) {
        std::string dm = Slurp(Path(file));
        OEMDEV o = {};
        EXPECT_GE(dm.size(), sizeof(OEMDEVMODE)) << file;
        if (dm.size() >= sizeof(OEMDEVMODE))
            memcpy(&o, &((const OEMDEVMODE *)dm.data())->oem, sizeof o);
        return o;
    };
    std::string script;
    for (int p = 1; p <= 8; ++p)
        script += "page\nfont \"Arial\" 24\ntext 40 60 \"Page " + std::to_string(p) + "\"\n";
    Spit(Path("eight.page"), script);
    const std::string eight = " --state '" + Path("state") + "' '" + Path("eight.page") + "'";

    ASSERT_EQ(Run(prefs + " -o '" + Path("fresh.dm") + "' --list -e 'page \"Watermark/Overlay\"' >'" +
                  Path("fresh.list") + "' 2>'" + Path("err") + "'"),
              0)
        << Slurp(Path("err"));
    EXPECT_EQ(oem("fresh.dm").nColorMode, 0);  // the description's default preset: colour
    std::string fresh = Slurp(Path("fresh.list"));
    EXPECT_NE(fresh.find("\"Favourite Settings\" = \"Standard colour\""), std::string::npos) << fresh;
    for (const char *mark : {"CONFIDENTIAL", "COPY", "DRAFT", "URGENT"})
        EXPECT_NE(fresh.find(std::string("\"") + mark + "\"\n"), std::string::npos) << mark << "\n" << fresh;

    ASSERT_EQ(Run(prefs + " -e 'page \"Layout\"; check 1779; select 1025 \"4 in 1\"' >/dev/null 2>'" + Path("err") + "'"), 0)
        << Slurp(Path("err"));
    // Each run closes the store: no write-ahead log is left for the next
    // run to read through.
    auto noLogLeft = [&] {
        struct stat st;
        return stat(Path("state/state.db-wal").c_str(), &st) != 0 || st.st_size == 0;
    };
    EXPECT_TRUE(noLogLeft());
    Print(eight);
    EXPECT_EQ(Check().pages, 2);
    EXPECT_TRUE(noLogLeft());

    ASSERT_EQ(Run(prefs + " -o '" + Path("again.dm") + "' >/dev/null 2>'" + Path("err") + "'"), 0)
        << Slurp(Path("err"));
    EXPECT_EQ(oem("again.dm").bNup, 1);
    EXPECT_EQ(oem("again.dm").nNup, 2);

    ASSERT_EQ(Run(prefs + " --document -e 'page \"Layout\"; uncheck 1779' -o '" + Path("doc.dm") +
                  "' >/dev/null 2>'" + Path("err") + "'"),
              0)
        << Slurp(Path("err"));
    EXPECT_EQ(oem("doc.dm").bNup, 0);
    Print(eight);
    EXPECT_EQ(Check().pages, 2);

    ASSERT_EQ(Run(std::string("'") + PRINTHOST_PATH + "' --reset-printer --state '" + Path("state") + "' 2>'" +
                  Path("err") + "'"),
              0)
        << Slurp(Path("err"));
    Print(eight);
    EXPECT_EQ(Check().pages, 8);
}

// A new printer's stored settings are the ones its sheet would store: the
// settings printhost exports before any sheet has been opened equal, line
// for line, those it exports after an untouched OK of the printing
// preferences (the watermark the record names among them: the list's
// entry, its key and its background as the list holds them).
TEST_F(PrintJob, ANewPrintersSettingsAreTheOnesItsSheetStores)
{
    const std::string state = " --state '" + Path("state") + "'";
    auto exported = [&](const char *name) {
        EXPECT_EQ(Run(std::string("'") + PRINTHOST_PATH + "'" + state + " --export-settings '" + Path(name) +
                      "' 2>'" + Path("err") + "'"),
                  0)
            << Slurp(Path("err"));
        return Slurp(Path(name));
    };
    const std::string first = exported("first.txt");
    ASSERT_EQ(Run(std::string("'") + PRINTPREFS_PATH + "'" + state + " --png-dir '" + dir + "' >/dev/null 2>'" +
                  Path("err") + "'"),
              0)
        << Slurp(Path("err"));
    const std::string stored = exported("stored.txt");
    ASSERT_NE(first.find("WmkInfo.szKey="), std::string::npos) << first;
    std::istringstream a(first), b(stored);
    std::string la, lb;
    int line = 0;
    while (std::getline(a, la) && std::getline(b, lb)) {
        ++line;
        EXPECT_EQ(la, lb) << "line " << line;
    }
    EXPECT_EQ(first.size(), stored.size());
}

// A person's session, choosing by the labels shown: booklet printing, a
// watermark of their own added in the watermark dialog, and the whole saved
// as a favourite; printhost then prints a booklet with that watermark with
// no DEVMODE given, and the next printprefs opens on those settings with the
// favourite offered.
TEST_F(PrintJob, APersonsChoicesThroughTheDialogsLast)
{
    const std::string state = " --state '" + Path("state") + "'";
    const std::string prefs = std::string("'") + PRINTPREFS_PATH + "'" + state + " --png-dir '" + dir + "'";
    ASSERT_EQ(Run(prefs +
                  " -e 'page \"Layout\"; select \"Print Type\" \"Booklet\"; page \"Watermark/Overlay\"; "
                  "check \"Watermark\"; click \"Add / Edit...\"; click \"New Add\"; "
                  "type \"Watermark Name\" \"PRIVATE\"; type \"String\" \"PRIVATE\"; ok; "
                  "click \"Save...\"; type \"Name\" \"Booklet mark\"; ok' >/dev/null 2>'" +
                  Path("err") + "'"),
              0)
        << Slurp(Path("err"));

    std::string script;
    for (int p = 1; p <= 8; ++p)
        script += "page\nfont \"Arial\" 24\ntext 40 60 \"Page " + std::to_string(p) + "\"\n";
    Spit(Path("eight.page"), script);
    Print(state + " '" + Path("eight.page") + "'");
    xlcheck::Result r = Check();
    EXPECT_EQ(r.pages, 4);  // a booklet: two pages a side
    std::set<std::string> texts;
    for (const xlcheck::Op &op : r.ops)
        texts.insert(TextOf(op));
    EXPECT_EQ(texts.count("PRIVATE"), 1u) << "the watermark added is not in the job";

    ASSERT_EQ(Run(prefs + " --list -e 'page \"Layout\"' >'" + Path("list") + "' 2>'" + Path("err") + "'"), 0)
        << Slurp(Path("err"));
    std::string list = Slurp(Path("list"));
    EXPECT_NE(list.find("\"Print Type\" = \"Booklet\""), std::string::npos) << list;
    EXPECT_NE(list.find("\"Favourite Settings\" = \"Booklet mark\""), std::string::npos) << list;

    // Installed afresh, the printer has none of it.
    ASSERT_EQ(Run(std::string("'") + PRINTHOST_PATH + "'" + state + " --reset-printer 2>'" + Path("err") + "'"), 0)
        << Slurp(Path("err"));
    ASSERT_EQ(Run(prefs + " --list -e 'page \"Watermark/Overlay\"' >'" + Path("list") + "' 2>'" + Path("err") + "'"),
              0)
        << Slurp(Path("err"));
    list = Slurp(Path("list"));
    EXPECT_NE(list.find("\"Favourite Settings\" = \"Standard colour\""), std::string::npos) << list;
    EXPECT_EQ(list.find("Booklet mark"), std::string::npos) << list;
    EXPECT_EQ(list.find("PRIVATE"), std::string::npos) << list;
    // The description's four watermarks, from the initialise event.
    EXPECT_NE(list.find("list \"Watermark\" = \"CONFIDENTIAL\" disabled\n      * \"CONFIDENTIAL\"\n      - \"COPY\"\n"
                        "      - \"DRAFT\"\n      - \"URGENT\"\n"),
              std::string::npos)
        << list;
}

// Three printprefs runs at once on one state folder, each changing its own
// setting and saving it as a favourite: none is lost (a run waits for the
// one before it and reads what it left).
TEST_F(PrintJob, RunsAtOnceLoseNoFavourite)
{
    const std::string prefs = std::string("'") + PRINTPREFS_PATH + "' --state '" + Path("state") + "' --png-dir '" +
                              dir + "'";
    ASSERT_EQ(Run(prefs + " >/dev/null 2>&1"), 0);
    const struct {
        const char *name, *change;
    } runs[] = {{"Fav A", "page \"Layout\"; check \"Rotate 180 Degrees\""},
                {"Fav B", "page \"Layout\"; check \"Skip Blank Pages\""},
                {"Fav C", "page \"Basic\"; type \"Copies\" \"4\""}};
    std::string cmd;
    for (const auto &r : runs)
        cmd += "(" + prefs + " -e '" + r.change + "; click \"Save...\"; type \"Name\" \"" + r.name +
               "\"; ok' >/dev/null 2>'" + Path(r.name) + "'; echo $? >'" + Path(r.name) + ".status') & ";
    ASSERT_EQ(Run("(" + cmd + "wait)"), 0);
    for (const auto &r : runs)
        EXPECT_EQ(Slurp(Path(r.name) + ".status"), "0\n") << Slurp(Path(r.name));
    ASSERT_EQ(Run(prefs + " --list >'" + Path("list") + "' 2>'" + Path("err") + "'"), 0) << Slurp(Path("err"));
    std::string list = Slurp(Path("list"));
    for (const auto &r : runs)
        EXPECT_NE(list.find(std::string("\"") + r.name + "\"\n"), std::string::npos) << r.name << "\n" << list;
}
