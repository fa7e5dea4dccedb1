// The printhost program, run as a user runs it, over the recording driver
// (built under the renderer's and the printer-interface DLL's file names in
// a folder of its own, given with --driver-dir): jobs of text, pictures and
// page scripts, the DEVMODE options, --list, and bad input.
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <csignal>
#include <unistd.h>
#include "raster/raster.h"
#include "filetest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

int Count(const std::string &s, const std::string &what)
{
    int n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1))
        ++n;
    return n;
}

// A binary PPM of w x h pixels in one colour.
std::string Ppm(int w, int h, unsigned char r, unsigned char g, unsigned char b)
{
    std::string s = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    for (int i = 0; i < w * h; ++i)
        s += std::string{(char)r, (char)g, (char)b};
    return s;
}

uint32_t Crc32(const std::string &bytes)
{
    uint32_t c = 0xFFFFFFFF;
    for (unsigned char b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

std::string Be32(uint32_t v)
{
    return std::string{(char)(v >> 24), (char)(v >> 16), (char)(v >> 8), (char)v};
}

class PrintHost : public TempDirTest {
protected:
    // The first page of one file printed with no margins over the recording
    // driver, and the box of its ink (every pixel that is not white).
    struct Ink {
        int left, top, right, bottom;
    };
    void PrintedPage(const std::string &file, raster::BitmapStore &page, Ink &ink)
    {
        std::string pngDir = Path("pages");
        std::system(("rm -rf '" + pngDir + "' && mkdir '" + pngDir + "'").c_str());
        ASSERT_EQ(setenv("RECDRV_PNG_DIR", pngDir.c_str(), 1), 0);
        Outcome r = Print("-o '" + Path("job.prn") + "' --margins 0 '" + file + "'");
        unsetenv("RECDRV_PNG_DIR");
        ASSERT_EQ(r.rc, 0) << r.err;
        ASSERT_TRUE(raster::ReadPng((pngDir + "/page-1.png").c_str(), page));
        ink = Ink{page.view.width, page.view.height, -1, -1};
        for (int y = 0; y < page.view.height; ++y)
            for (int x = 0; x < page.view.width; ++x)
                if ((raster::PixelColor(page.view, x, y) & 0xFFFFFF) != 0xFFFFFF) {
                    ink.left = std::min(ink.left, x);
                    ink.right = std::max(ink.right, x);
                    ink.top = std::min(ink.top, y);
                    ink.bottom = std::max(ink.bottom, y);
                }
        ASSERT_GT(ink.right, ink.left);
        ASSERT_GT(ink.bottom, ink.top);
    }
    // The vector paths printhost takes with PRINTHOST_VECTORS set to vectors
    // (null: not set), as its --list says them: "avx512 vbmi (processor:
    // avx2 avx512f avx512bw avx512vbmi; PRINTHOST_VECTORS not set)".
    std::string VectorsSaid(const char *vectors)
    {
        Spit(Path("dot.ppm"), Ppm(1, 1, 0, 0, 0));
        if (vectors)
            setenv("PRINTHOST_VECTORS", vectors, 1);
        Outcome r = Print("--list -q '" + Path("dot.ppm") + "'");
        unsetenv("PRINTHOST_VECTORS");
        EXPECT_EQ(r.rc, 0) << r.err;
        const size_t at = r.out.find("vectors: ");
        return at == std::string::npos ? "(not said)" : r.out.substr(at + 9, r.out.find('\n', at) - at - 9);
    }
    // The paths alone of what VectorsSaid answers ("avx512 vbmi").
    static std::string PathsOf(const std::string &said) { return said.substr(0, said.find(" (")); }
    // A picture larger than the page (w x w / 2 pixels, colour or grey,
    // never white so that its box shows on the page), as a PNM or a JPEG
    // file: the file's path, px the pixels it decodes to.
    std::string BigPicture(int w, bool grey, bool jpeg, std::vector<unsigned char> &px)
    {
        const int h = w / 2, ch = grey ? 1 : 3;
        px.assign((size_t)w * h * ch, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < ch; ++c) {
                    int v = c == 0 ? x * 7 + y * 3 : c == 1 ? (x * 13) ^ (y * 5) : x * x / 3 + y;
                    px[((size_t)y * w + x) * ch + c] = (unsigned char)(v % 241);
                }
        std::string file = Path(jpeg ? "big.jpg" : "big.pnm");
        if (!jpeg) {
            std::string ppm = std::string(grey ? "P5\n" : "P6\n") + std::to_string(w) + " " + std::to_string(h) +
                              "\n255\n";
            Spit(file, ppm + std::string(px.begin(), px.end()));
            return file;
        }
        // The file, and the pixels it decodes to.
        std::string bytes = Jpeg(w, h, &px);
        Spit(file, bytes);
        jpeg_decompress_struct d;
        jpeg_error_mgr e;
        d.err = jpeg_std_error(&e);
        jpeg_create_decompress(&d);
        jpeg_mem_src(&d, (const unsigned char *)bytes.data(), (unsigned long)bytes.size());
        jpeg_read_header(&d, TRUE);
        d.out_color_space = JCS_RGB;
        jpeg_start_decompress(&d);
        while (d.output_scanline < d.output_height) {
            JSAMPROW r = px.data() + (size_t)d.output_scanline * w * 3;
            jpeg_read_scanlines(&d, &r, 1);
        }
        jpeg_finish_decompress(&d);
        jpeg_destroy_decompress(&d);
        return file;
    }
    // The pixels of the page's ink box that differ when the same file is
    // printed with PRINTHOST_VECTORS set to vectors.
    int DifferingPixels(const std::string &file, const char *vectors, const raster::BitmapStore &page, const Ink &ink)
    {
        raster::BitmapStore other;
        Ink inkOther;
        EXPECT_EQ(setenv("PRINTHOST_VECTORS", vectors, 1), 0);
        PrintedPage(file, other, inkOther);
        unsetenv("PRINTHOST_VECTORS");
        if (other.view.width != page.view.width || other.view.height != page.view.height)
            return -1;
        int differ = 0;
        for (int y = ink.top; y <= ink.bottom; ++y)
            for (int x = ink.left; x <= ink.right; ++x)
                differ += raster::PixelColor(other.view, x, y) != raster::PixelColor(page.view, x, y);
        return differ;
    }
    Outcome Print(const std::string &args)
    {
        return RunShell(std::string("'") + PRINTHOST_PATH + "' --driver-dir '" + FAKE_BIN_DIR + "' " + args,
                        Path("stdout"), Path("stderr"));
    }
    // Files in the folder other than the given ones and the captured output.
    std::vector<std::string> Leftovers(const std::vector<std::string> &inputs)
    {
        std::vector<std::string> out;
        DIR *d = opendir(dir.c_str());
        while (dirent *e = readdir(d)) {
            std::string n = e->d_name;
            if (n == "." || n == ".." || n == "stdout" || n == "stderr")
                continue;
            bool input = false;
            for (const std::string &i : inputs)
                input = input || i == n;
            if (!input)
                out.push_back(n);
        }
        closedir(d);
        return out;
    }
    std::string Png(int w, int h)
    {
        raster::BitmapStore bm;
        EXPECT_TRUE(bm.Create(w, h, raster::Format::Bgr24()));
        std::string p = Path("tmp.png");
        EXPECT_TRUE(raster::WritePng(bm.view, p.c_str()));
        std::string bytes = Slurp(p);
        unlink(p.c_str());
        return bytes;
    }
    // A colour JPEG of w x h pixels (the red-green-blue rows given, else a
    // pattern).
    std::string Jpeg(int w, int h, const std::vector<unsigned char> *rgb = nullptr, int restart = 0,
                     bool progressive = false)
    {
        jpeg_compress_struct c;
        jpeg_error_mgr e;
        c.err = jpeg_std_error(&e);
        jpeg_create_compress(&c);
        unsigned char *buf = nullptr;
        unsigned long size = 0;
        jpeg_mem_dest(&c, &buf, &size);
        c.image_width = (JDIMENSION)w;
        c.image_height = (JDIMENSION)h;
        c.input_components = 3;
        c.in_color_space = JCS_RGB;
        jpeg_set_defaults(&c);
        c.restart_interval = (unsigned)restart;
        if (progressive)
            jpeg_simple_progression(&c);
        jpeg_start_compress(&c, TRUE);
        std::vector<unsigned char> row((size_t)w * 3);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w * 3; ++x)
                row[(size_t)x] = rgb ? (*rgb)[(size_t)y * w * 3 + x] : (unsigned char)(x * 7 + y * 13);
            JSAMPROW r = row.data();
            jpeg_write_scanlines(&c, &r, 1);
        }
        jpeg_finish_compress(&c);
        jpeg_destroy_compress(&c);
        std::string bytes((const char *)buf, size);
        free(buf);
        return bytes;
    }
};

}  // namespace

TEST_F(PrintHost, PrintsTextPicturesAndScriptsAsOneJob)
{
    std::string text;
    for (int i = 1; i <= 150; ++i)
        text += "Line " + std::to_string(i) + "\twith a tab and words enough to be wrapped at a narrow margin maybe\n";
    text += "\f after a form feed\n";
    Spit(Path("notes.txt"), text);
    Spit(Path("photo.ppm"), Ppm(40, 30, 200, 10, 10));
    Spit(Path("logo.png"), Png(16, 8));
    Spit(Path("card.page"),
         "# a card\nunits mm\npen black 0.5\nbrush #E0E0FF\nrect 20 20 120 80\nfont \"Arial\" 14 bold\n"
         "text 25 30 \"Card title\"\nimage \"photo.ppm\" 25 45 30 20\npage\nbrush hatch cross red\n"
         "ellipse 20 20 60 50\nbeginpath\nmoveto 10 10\nlineto 50 10\nbezierto 60 20 60 40 50 50\nclosefigure\n"
         "endpath strokefill\ngradient 10 100 100 120 blue white horizontal\n");
    Outcome r = Print("-o '" + Path("job.prn") + "' --list '" + Path("notes.txt") + "' '" + Path("photo.ppm") + "' '" +
                  Path("logo.png") + "' '" + Path("card.page") + "'");
    ASSERT_EQ(r.rc, 0) << r.err;
    std::string job = Slurp(Path("job.prn"));
    EXPECT_EQ(job.compare(0, 14, "DOC notes.txt\n"), 0) << job;
    EXPECT_EQ(job.substr(job.size() - 4), "END\n");
    int pages = Count(job, "PAGE ");
    // At least three pages of text (one after the form feed), a page for
    // each picture and two of the script.
    EXPECT_GE(pages, 7) << job;
    EXPECT_EQ(Count(r.out, "\npage ") + (r.out.compare(0, 5, "page ") == 0), pages) << r.out;
    EXPECT_NE(r.out.find(": " + Path("card.page")), std::string::npos);
    EXPECT_NE(r.out.find("  DrvStretchBlt"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  DrvTextOut"), std::string::npos);
    EXPECT_NE(r.out.find("  DrvGradientFill"), std::string::npos);
    EXPECT_NE(r.out.find("  DrvStrokeAndFillPath"), std::string::npos);
    // Every page carries ink.
    EXPECT_EQ(Count(job, " ink 0\n"), 0) << job;
    EXPECT_EQ(Leftovers({"notes.txt", "photo.ppm", "logo.png", "card.page"}), std::vector<std::string>{"job.prn"});
}

// The bundled sample document, the README's example: two pages, each inked.
TEST_F(PrintHost, TheSampleDocumentPrints)
{
    Outcome r = Print("-o '" + Path("sample.prn") + "' --list '" SAMPLE_PAGE "'");
    ASSERT_EQ(r.rc, 0) << r.err;
    std::string job = Slurp(Path("sample.prn"));
    EXPECT_EQ(Count(job, "PAGE "), 2) << job;
    EXPECT_EQ(Count(job, " ink 0\n"), 0) << job;
    for (const char *call : {"DrvTextOut", "DrvStretchBlt", "DrvGradientFill", "DrvStrokeAndFillPath", "DrvFillPath"})
        EXPECT_NE(r.out.find(std::string("  ") + call), std::string::npos) << call;
}

TEST_F(PrintHost, OptionsFillTheDevmode)
{
    Spit(Path("a.txt"), "x\n");
    Outcome r = Print("-o '" + Path("job.prn") +
                  "' --paper a3 --orientation landscape --copies 3 --collate on --duplex long --color mono "
                  "--resolution 600x300 --title 'My doc' '" +
                  Path("a.txt") + "'");
    ASSERT_EQ(r.rc, 0) << r.err;
    std::string job = Slurp(Path("job.prn"));
    EXPECT_NE(job.find("DOC My doc fields 0000BD03 orientation 2 paper 8 copies 3 collate 1 duplex 2 color 1 "
                       "quality 600/300 extra 0\n"),
              std::string::npos)
        << job;
    EXPECT_NE(job.find("PAGE 1 1100x850"), std::string::npos) << job;

    // A DEVMODE file: its driver part goes along; options change its public part.
    std::string dm(220 + 16, '\0');
    uint16_t size = 220, extra = 16;
    memcpy(&dm[68], &size, 2);
    memcpy(&dm[70], &extra, 2);
    dm[220] = 'P';
    Spit(Path("settings.dm"), dm);
    r = Print("-o '" + Path("job2.prn") + "' --devmode '" + Path("settings.dm") + "' --copies 2 '" + Path("a.txt") + "'");
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_NE(Slurp(Path("job2.prn")).find("copies 2 collate 0 duplex 0 color 0 quality 0/0 extra 16"),
              std::string::npos);
}

// Bad input: a clear message, a non-zero exit and no job file (nor any
// half-written one) left behind.
TEST_F(PrintHost, BadInputLeavesNothingBehind)
{
    std::string png = Png(8, 8);
    Spit(Path("empty.txt"), "");
    Spit(Path("cut.png"), png.substr(0, png.size() / 2));
    // A PNG whose header announces 100,000 x 100,000 pixels.
    std::string ihdr = "IHDR" + Be32(100000) + Be32(100000) + std::string{8, 2, 0, 0, 0};
    Spit(Path("huge.png"), std::string("\x89PNG\r\n\x1a\n", 8) + Be32(13) + ihdr + Be32(Crc32(ihdr)));
    Spit(Path("huge.ppm"), "P6 100000 100000 255\n");
    Spit(Path("binary.txt"), std::string("ab\xff\xfe cd", 7));
    Spit(Path("bad.page"), "units mm\nrect 1 2 3\n");
    Spit(Path("far.page"), "units mm\nrect 0 0 1000001 10\n");
    Spit(Path("farneg.page"), "rect -1e7 0 10 10\n");
    Spit(Path("ok.txt"), "fine\n");
    Spit(Path("bom.txt"), "\xEF\xBB\xBF");
    Spit(Path("short.ppm"), "P6\n8000 8000\n255\n");  // 17 bytes announcing 192 MB
    Spit(Path("neg.pgm"), "P2\n2 -2\n255\n");
    Spit(Path("negsample.pgm"), "P2\n2 1\n255\n4 -4\n");
    std::string jpeg = Jpeg(64, 64);
    Spit(Path("cut.jpg"), jpeg.substr(0, jpeg.size() * 2 / 3));
    ASSERT_EQ(mkfifo(Path("pipe.txt").c_str(), 0600), 0);
    struct Case {
        std::string args, message;
        int rc;
    } cases[] = {
        {"'" + Path("empty.txt") + "'", "empty.txt: empty file", 1},
        {"'" + Path("cut.png") + "'", "cut.png: a damaged PNG file", 1},
        {"'" + Path("huge.png") + "'", "huge.png: the picture is too large (100000 x 100000 pixels", 1},
        {"'" + Path("huge.ppm") + "'", "huge.ppm: the picture is too large", 1},
        {"'" + Path("binary.txt") + "'", "binary.txt: not UTF-8 text (byte 2)", 1},
        {"'" + Path("bad.page") + "'", "bad.page:2: \"rect\" takes X1 Y1 X2 Y2", 1},
        {"'" + Path("far.page") + "'", "far.page:2: 1000001: a number beyond what a script takes (-1000000 to 1000000)",
         1},
        {"'" + Path("farneg.page") + "'", "farneg.page:1: -1e7: a number beyond", 1},
        {"'" + Path("missing.txt") + "'", "missing.txt: No such file or directory", 1},
        {"'" + Path("bom.txt") + "'", "bom.txt: empty file (a byte-order mark and no text)", 1},
        {"'" + Path("short.ppm") + "'", "short.ppm: the PNM file ends early", 1},
        {"'" + Path("neg.pgm") + "'", "neg.pgm: a negative number in the PNM header", 1},
        {"'" + Path("negsample.pgm") + "'", "negsample.pgm: a negative sample", 1},
        {"'" + Path("cut.jpg") + "'", "cut.jpg: a damaged JPEG file", 1},
        {"'" + Path("pipe.txt") + "'", "pipe.txt: is not a regular file", 1},
        // Pictures are decoded one at a time as their pages come, yet a
        // damaged one after good inputs still stops the job before it starts.
        {"'" + Path("ok.txt") + "' '" + Path("cut.jpg") + "'", "cut.jpg: a damaged JPEG file", 1},
        {"'" + Path("ok.txt") + "' '" + Path("cut.png") + "'", "cut.png: a damaged PNG file", 1},
        {"/dev/zero", "/dev/zero: is not a regular file", 1},
        {"-p 'Nobody' '" + Path("ok.txt") + "'", "no printer named \"Nobody\"", 1},
        {"--bogus '" + Path("ok.txt") + "'", "unknown option --bogus", 2},
        {"--copies 0 '" + Path("ok.txt") + "'", "bad value for --copies", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args);
        Outcome r = Print("-o '" + Path("job.prn") + "' --list " + c.args);
        EXPECT_EQ(r.rc, c.rc);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out.find("page 1"), std::string::npos) << r.out;  // no page was begun
        EXPECT_FALSE(Exists(Path("job.prn")));
        EXPECT_EQ(Leftovers({"empty.txt", "cut.png", "huge.png", "huge.ppm", "binary.txt", "bad.page", "far.page",
                             "farneg.page", "ok.txt", "bom.txt",
                             "short.ppm", "neg.pgm", "negsample.pgm", "cut.jpg", "pipe.txt"}),
                  std::vector<std::string>());
    }
    // An output path that cannot be written.
    Outcome r = Print("-o '" + Path("no/such/folder/job.prn") + "' '" + Path("ok.txt") + "'");
    EXPECT_EQ(r.rc, 1);
    EXPECT_NE(r.err.find("cannot write " + Path("no/such/folder/job.prn")), std::string::npos) << r.err;
    r = Print("-o '" + dir + "' '" + Path("ok.txt") + "'");
    EXPECT_EQ(r.rc, 1);
    EXPECT_NE(r.err.find("is a folder"), std::string::npos) << r.err;
    // A job file that exists is left as it was when printing fails.
    Spit(Path("old.prn"), "old");
    r = Print("-o '" + Path("old.prn") + "' '" + Path("empty.txt") + "'");
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(Slurp(Path("old.prn")), "old");
}

// A JPEG file's coded data is checked before the job starts.  Whole files
// of every kind pass (baseline colour at each sampling and grey, restart
// markers, progressive; busy pictures whose blocks run to their last
// coefficients and smooth ones of a few codes a block); a file damaged anywhere (bytes of its coded data
// changed, cut short, a byte before a marker, a restart marker out of
// turn, no end marker) is refused before the job starts exactly when the
// library, reading all its rows, warns of the damage or fails.
TEST_F(PrintHost, JpegFilesAreCheckedAsTheLibraryReadsThem)
{
    struct Kind {
        const char *name;
        bool grey;
        int h, v, restart;
        bool progressive, smooth;
    } const kinds[] = {
        {"4:2:0", false, 2, 2, 0, false, false},
        {"grey", true, 1, 1, 0, false, false},
        {"4:2:2, restarts", false, 2, 1, 3, false, false},
        {"4:4:4, restarts", false, 1, 1, 1, false, false},
        {"progressive", false, 2, 2, 0, true, false},
        {"4:2:0, smooth", false, 2, 2, 0, false, true},
        {"grey, smooth, restarts", true, 1, 1, 2, false, true},
    };
    const int w = 96, h = 40;
    auto encode = [&](const Kind &k) {
        jpeg_compress_struct c;
        jpeg_error_mgr e;
        c.err = jpeg_std_error(&e);
        jpeg_create_compress(&c);
        unsigned char *buf = nullptr;
        unsigned long size = 0;
        jpeg_mem_dest(&c, &buf, &size);
        c.image_width = w;
        c.image_height = h;
        c.input_components = k.grey ? 1 : 3;
        c.in_color_space = k.grey ? JCS_GRAYSCALE : JCS_RGB;
        jpeg_set_defaults(&c);
        jpeg_set_quality(&c, 90, TRUE);
        if (!k.grey) {
            c.comp_info[0].h_samp_factor = k.h;
            c.comp_info[0].v_samp_factor = k.v;
        }
        c.restart_interval = (unsigned)k.restart;
        if (k.progressive)
            jpeg_simple_progression(&c);
        jpeg_start_compress(&c, TRUE);
        std::vector<unsigned char> row((size_t)w * c.input_components);
        for (int y = 0; y < h; ++y) {
            for (size_t x = 0; x < row.size(); ++x)
                row[x] = k.smooth ? (unsigned char)(x + 2 * y + (x * y) % 3)
                                  : (unsigned char)((x * 37 + y * 11) ^ (x * y));
            JSAMPROW r = row.data();
            jpeg_write_scanlines(&c, &r, 1);
        }
        jpeg_finish_compress(&c);
        jpeg_destroy_compress(&c);
        std::string bytes((const char *)buf, size);
        free(buf);
        return bytes;
    };
    // The library's word: every row read with no warning and no error.
    struct Quiet {
        jpeg_error_mgr mgr;
        jmp_buf jump;
    };
    auto libraryReads = [](const std::string &bytes) {
        jpeg_decompress_struct d;
        Quiet q;
        d.err = jpeg_std_error(&q.mgr);
        q.mgr.error_exit = [](j_common_ptr c) { longjmp(reinterpret_cast<Quiet *>(c->err)->jump, 1); };
        q.mgr.emit_message = [](j_common_ptr c, int level) {
            if (level < 0)
                c->err->num_warnings++;
        };
        jpeg_create_decompress(&d);
        if (setjmp(q.jump)) {
            jpeg_destroy_decompress(&d);
            return false;
        }
        jpeg_mem_src(&d, (const unsigned char *)bytes.data(), (unsigned long)bytes.size());
        jpeg_read_header(&d, TRUE);
        jpeg_start_decompress(&d);
        std::vector<unsigned char> row((size_t)d.output_width * d.output_components);
        while (d.output_scanline < d.output_height) {
            JSAMPROW r = row.data();
            jpeg_read_scanlines(&d, &r, 1);
        }
        bool ok = q.mgr.num_warnings == 0;
        jpeg_destroy_decompress(&d);
        return ok;
    };
    int refused = 0;
    for (const Kind &k : kinds) {
        SCOPED_TRACE(k.name);
        const std::string good = encode(k);
        // The coded data: from after the (last) scan header to the end marker.
        size_t sos = good.rfind("\xFF\xDA");
        ASSERT_NE(sos, std::string::npos);
        const size_t first = sos + 2 + ((uint8_t)good[sos + 2] << 8 | (uint8_t)good[sos + 3]);
        const size_t eoi = good.size() - 2;
        ASSERT_EQ(good.substr(eoi), "\xFF\xD9");
        std::vector<std::pair<std::string, std::string>> files = {
            {"whole", good}, {"bytes after the end marker", good + "trailing"}};
        for (int i = 1; i <= 5; ++i) {
            std::string bad = good;
            size_t at = first + (eoi - first) * i / 6;
            bad[at] = (char)(bad[at] ^ 0x5A);
            files.push_back({"byte " + std::to_string(at) + " changed", bad});
        }
        for (size_t at : {first + (eoi - first) / 2, eoi - 1})
            files.push_back({"cut at " + std::to_string(at), good.substr(0, at)});
        // Ones no code of the tables begins with (as stuffed bytes).
        const size_t mid = first + (eoi - first) / 2;
        files.push_back({"a run of ones", good.substr(0, mid) + std::string("\xFF\x00\xFF\x00\xFF\x00", 6) +
                                              good.substr(mid + 6)});
        files.push_back({"a byte before the end marker", good.substr(0, eoi) + "\x12" + good.substr(eoi)});
        files.push_back({"no end marker", good.substr(0, eoi)});
        size_t rst = good.find("\xFF\xD0", first);
        if (k.restart) {
            ASSERT_NE(rst, std::string::npos);
            std::string turn = good;
            turn[rst + 1] = (char)0xD3;
            files.push_back({"restart marker out of turn", turn});
            files.push_back({"a byte before a restart marker", good.substr(0, rst) + "\x12" + good.substr(rst)});
        }
        for (const auto &f : files) {
            SCOPED_TRACE(f.first);
            Spit(Path("pic.jpg"), f.second);
            bool reads = libraryReads(f.second);
            Outcome r = Print("-o '" + Path("job.prn") + "' --list '" + Path("pic.jpg") + "'");
            EXPECT_EQ(r.rc == 0, reads) << r.err;
            if (!reads) {
                EXPECT_NE(r.err.find("pic.jpg: a damaged JPEG file"), std::string::npos) << r.err;
                EXPECT_EQ(r.out.find("DrvStartDoc"), std::string::npos) << r.out;  // refused before the job
                ++refused;
            }
            if (f.first == "whole" || f.first == "bytes after the end marker") {
                EXPECT_TRUE(reads);
            }
        }
    }
    // Most of the damage shows.
    EXPECT_GE(refused, 25);
}

// A colour JPEG picture printed at its own size or larger shows the
// library's pixels whatever vectors printhost makes its rows with: 4:2:0
// files of every width and height modulo the MCU's (down to the narrowest
// the library upsamples smoothly), with restart markers, progressive.
TEST_F(PrintHost, AJpegPictureShowsTheSamePixelsWithEveryWidthOfVectors)
{
    // The rows are made from the planes with AVX-512 VBMI only; without it
    // both runs take the library's own path.
    const std::string wide = VectorsSaid(nullptr), none = VectorsSaid("none");
    std::printf("vectors: %s; with PRINTHOST_VECTORS=none: %s\n", wide.c_str(), none.c_str());
    EXPECT_EQ(PathsOf(none), "none");
    if (PathsOf(wide).find("vbmi") == std::string::npos)
        GTEST_SKIP() << "the processor has no AVX-512 VBMI, so both runs take the library's path: " << wide;
    struct Case {
        int w, h, restart;
        bool progressive;
    } const cases[] = {{5, 3, 0, false},   {6, 17, 0, false},   {33, 31, 1, false},
                       {64, 65, 0, true},  {257, 100, 2, false}, {1001, 47, 0, false}};
    for (const Case &k : cases) {
        SCOPED_TRACE(std::to_string(k.w) + " x " + std::to_string(k.h));
        // Detail down to the pixel in every channel, saturated corners.
        std::vector<unsigned char> px((size_t)k.w * k.h * 3);
        for (int y = 0; y < k.h; ++y)
            for (int x = 0; x < k.w; ++x)
                for (int c = 0; c < 3; ++c)
                    px[((size_t)y * k.w + x) * 3 + c] =
                        (unsigned char)(c == 0 ? (x * 37 + y * 11) ^ (x * y) : c == 1 ? (x + y) % 2 * 255 : x * 255 / k.w);
        Spit(Path("pic.jpg"), Jpeg(k.w, k.h, &px, k.restart, k.progressive));
        raster::BitmapStore wide, none;
        Ink inkWide, inkNone;
        PrintedPage(Path("pic.jpg"), wide, inkWide);
        ASSERT_EQ(setenv("PRINTHOST_VECTORS", "none", 1), 0);
        PrintedPage(Path("pic.jpg"), none, inkNone);
        unsetenv("PRINTHOST_VECTORS");
        if (HasFatalFailure())
            return;
        ASSERT_EQ(inkWide.left, inkNone.left);
        ASSERT_EQ(inkWide.right, inkNone.right);
        ASSERT_EQ(inkWide.top, inkNone.top);
        ASSERT_EQ(inkWide.bottom, inkNone.bottom);
        int differ = 0;
        for (int y = inkWide.top; y <= inkWide.bottom; ++y)
            for (int x = inkWide.left; x <= inkWide.right; ++x)
                differ += raster::PixelColor(wide.view, x, y) != raster::PixelColor(none.view, x, y);
        EXPECT_EQ(differ, 0);
    }
}

// A page of text filled exactly and then ended (a form feed, the file's
// end, blank lines) is one page, not one and an empty one; blank lines
// past the page's end that text follows begin the next page; a form feed
// on a page with nothing on it yet (two in a row, one that begins the
// file) still gives that empty page: the file asks for it.
TEST_F(PrintHost, AFullPageOfTextEndsWithoutAnEmptyPage)
{
    // The lines of a page: the text calls of the first page of a long text.
    std::string many;
    for (int i = 1; i <= 200; ++i)
        many += "line " + std::to_string(i) + "\n";
    Spit(Path("many.txt"), many);
    Outcome r = Print("--list -q '" + Path("many.txt") + "'");
    ASSERT_EQ(r.rc, 0) << r.err;
    const size_t page2 = r.out.find("\npage 2:");
    ASSERT_NE(page2, std::string::npos) << r.out;
    const int perPage = Count(r.out.substr(0, page2), "DrvTextOut");
    ASSERT_GT(perPage, 10);
    auto page = [&](const char *tag) {
        std::string p;
        for (int i = 1; i <= perPage; ++i)
            p += std::string(tag) + " " + std::to_string(i) + "\n";
        return p;
    };
    const struct {
        const char *what;
        std::string text;
        const char *inked;  // each page: 'x' inked, '-' empty
    } docs[] = {
        {"two full pages each ended by a form feed", page("a") + "\f" + page("b") + "\f", "xx"},
        {"a full page, then the file's end", page("a"), "x"},
        {"a full page, blank lines and a form feed", page("a") + "\n\n\f" + "after\n", "xx"},
        {"a full page, blank lines and the file's end", page("a") + "\n\n\n", "x"},
        {"a full page, blank lines, then text", page("a") + "\n\nafter\n", "xx"},
        {"a full page, a form feed, blank lines, then text", page("a") + "\f\n\nafter\n", "xx"},
        {"two form feeds in a row", "one\f\ftwo\n", "x-x"},
        {"a form feed that begins the file", "\fone\n", "-x"},
    };
    // One job of them all (each begins on a page of its own): --list says
    // which file each page is of, the job whether it has ink, and the
    // recording driver draws each page.
    std::string files;
    for (size_t i = 0; i < std::size(docs); ++i) {
        Spit(Path("doc" + std::to_string(i) + ".txt"), docs[i].text);
        files += " '" + Path("doc" + std::to_string(i) + ".txt") + "'";
    }
    const std::string pngDir = Path("pages");
    ASSERT_EQ(mkdir(pngDir.c_str(), 0700), 0);
    ASSERT_EQ(setenv("RECDRV_PNG_DIR", pngDir.c_str(), 1), 0);
    r = Print("--list -q -o '" + Path("job.prn") + "'" + files);
    unsetenv("RECDRV_PNG_DIR");
    ASSERT_EQ(r.rc, 0) << r.err;
    std::vector<std::string> inked(std::size(docs));
    std::vector<std::vector<int>> pages(std::size(docs));
    std::stringstream list(r.out), job(Slurp(Path("job.prn")));
    for (std::string line; std::getline(list, line);) {
        int n = 0;
        char path[4096] = {};
        if (std::sscanf(line.c_str(), "page %d: %4095[^\n]", &n, path) != 2)
            continue;
        std::string jobLine;
        do
            ASSERT_TRUE((bool)std::getline(job, jobLine));
        while (jobLine.compare(0, 5, "PAGE ") != 0);
        ASSERT_EQ(jobLine.compare(0, 5 + std::to_string(n).size() + 1, "PAGE " + std::to_string(n) + " "), 0);
        for (size_t i = 0; i < std::size(docs); ++i)
            if (std::string(path) == Path("doc" + std::to_string(i) + ".txt")) {
                inked[i] += jobLine.size() > 6 && jobLine.compare(jobLine.size() - 6, 6, " ink 0") == 0 ? '-' : 'x';
                pages[i].push_back(n);
            }
    }
    for (size_t i = 0; i < std::size(docs); ++i)
        EXPECT_EQ(inked[i], docs[i].inked) << docs[i].what;
    // Blank lines carried over begin the next page above the text, as
    // blank lines after a form feed do: the two second pages are the same.
    ASSERT_EQ(pages[4].size(), 2u);
    ASSERT_EQ(pages[5].size(), 2u);
    const std::string carried = Slurp(pngDir + "/page-" + std::to_string(pages[4][1]) + ".png");
    EXPECT_FALSE(carried.empty());
    EXPECT_TRUE(carried == Slurp(pngDir + "/page-" + std::to_string(pages[5][1]) + ".png"));
}

// What a user expects of a document's small cases: a form feed that ends a
// text file makes no blank page after it; a figure closed twice prints; the
// job file gets the permissions the umask gives; an interrupted run leaves
// nothing in the temporary folder.
TEST_F(PrintHost, EdgesOfDocumentsAndRuns)
{
    Spit(Path("ff.txt"), "one page\f");
    Spit(Path("ffnl.txt"), "one page\f\n");
    Spit(Path("two.txt"), "one page\ftwo\n");
    Spit(Path("close2.page"), "beginpath\nmoveto 10 10\nlineto 50 50\nlineto 10 50\nclosefigure\nclosefigure\n"
                              "endpath stroke\n");
    // A picture whose height rounds to nothing under a transform draws
    // nothing, and the rest of the page prints.
    Spit(Path("pic.png"), Png(8, 8));
    Spit(Path("thin.page"), "transform 1 0 0 100000 0 0\nimage \"pic.png\" 10 0 50 0.001\ntransform none\n"
                            "rect 10 10 50 50\n");
    const struct {
        const char *file;
        int pages;
    } docs[] = {{"ff.txt", 1}, {"ffnl.txt", 1}, {"two.txt", 2}, {"close2.page", 1}, {"thin.page", 1}};
    for (const auto &d : docs) {
        SCOPED_TRACE(d.file);
        Outcome r = Print("-o '" + Path("job.prn") + "' '" + Path(d.file) + "'");
        ASSERT_EQ(r.rc, 0) << r.err;
        EXPECT_EQ(Count(Slurp(Path("job.prn")), "PAGE "), d.pages);
    }
    for (mode_t mask : {(mode_t)022, (mode_t)077}) {
        mode_t old = umask(mask);
        Outcome r = Print("-o '" + Path("perm.prn") + "' '" + Path("ff.txt") + "'");
        umask(old);
        ASSERT_EQ(r.rc, 0) << r.err;
        struct stat st;
        ASSERT_EQ(stat(Path("perm.prn").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
        unlink(Path("perm.prn").c_str());
    }
    // Interrupted while it prints a long text: the temporary folder given is
    // left empty.  The signal goes once the job file has been started (a
    // fixed delay lets a fast or a starved run finish first).
    std::string tmp = Path("tmp");
    ASSERT_EQ(mkdir(tmp.c_str(), 0700), 0);
    std::string text;
    while (text.size() < 3000000)
        text += "words of a long text to keep the printer busy for a while\n";
    Spit(Path("long.txt"), text);
    std::string cmd = "TMPDIR='" + tmp + "' '" + PRINTHOST_PATH + "' -q --driver-dir '" + FAKE_BIN_DIR + "' -o '" +
                      Path("long.prn") + "' '" + Path("long.txt") + "' & pid=$!; " +
                      "while ! ls '" + Path("long.prn") + "'.* >/dev/null 2>&1 && kill -0 $pid 2>/dev/null; do sleep 0.02; done; " +
                      "kill -INT $pid; wait $pid";
    int st = std::system(cmd.c_str());
    EXPECT_NE(st, 0);
    DIR *d = opendir(tmp.c_str());
    ASSERT_NE(d, nullptr);
    std::vector<std::string> left;
    while (dirent *e = readdir(d))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
            left.push_back(e->d_name);
    closedir(d);
    EXPECT_EQ(left, std::vector<std::string>());
    EXPECT_FALSE(Exists(Path("long.prn")));
}

// Pictures reach the printer upright and in their colours whatever their
// file: a picture of four coloured quarters in each format (the page drawn
// by the recording driver, looked at in the middle of each quarter); and one
// larger than the page, which the host shrinks before drawing it, as a PPM
// and as a JPEG file (read a row at a time as it is shrunk).
TEST_F(PrintHost, PicturesKeepTheirOrientationAndColours)
{
    struct Case {
        int w, h;
        std::vector<const char *> files;
    };
    const Case cases[] = {{40, 30, {"q6.ppm", "q3.ppm", "q.png"}}, {1200, 900, {"q6.ppm"}}, {900, 600, {"q.jpg"}}};
    for (const Case &k : cases) {
        const int w = k.w, h = k.h;
        // Top left red, top right green, bottom left blue, bottom right yellow.
        auto colour = [&](int x, int y, int c) {
            static const unsigned char q[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
            return q[(y >= h / 2) * 2 + (x >= w / 2)][c];
        };
        std::string p6 = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
        std::string p3 = "P3\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
        raster::BitmapStore bm;
        ASSERT_TRUE(bm.Create(w, h, raster::Format::Bgr24()));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t *px = bm.view.Row(y) + 3 * x;
                for (int c = 0; c < 3; ++c) {
                    p6 += (char)colour(x, y, c);
                    if (w < 100)
                        p3 += std::to_string(colour(x, y, c)) + " ";
                    px[2 - c] = colour(x, y, c);
                }
            }
        Spit(Path("q6.ppm"), p6);
        Spit(Path("q3.ppm"), p3);
        ASSERT_TRUE(raster::WritePng(bm.view, Path("q.png").c_str()));
        std::vector<unsigned char> rgb(p6.end() - (long)w * h * 3, p6.end());
        Spit(Path("q.jpg"), Jpeg(w, h, &rgb));
        for (const char *file : k.files) {
            // A JPEG file's colours come back within its coding's error.
            const int tol = std::string(file).find(".jpg") != std::string::npos ? 8 : 0;
            SCOPED_TRACE(std::string(file) + " " + std::to_string(w) + "x" + std::to_string(h));
            raster::BitmapStore page;
            Ink ink;
            PrintedPage(Path(file), page, ink);
            if (HasFatalFailure())
                return;
            const int left = ink.left, top = ink.top, right = ink.right, bottom = ink.bottom;
            if (w > page.view.width) {
                EXPECT_LT(right - left, w);  // drawn smaller than it is
            }
            for (int qy = 0; qy < 2; ++qy)
                for (int qx = 0; qx < 2; ++qx) {
                    int x = left + (right - left) * (1 + 2 * qx) / 4, y = top + (bottom - top) * (1 + 2 * qy) / 4;
                    raster::Rgb v = raster::PixelColor(page.view, x, y);
                    int sx = qx ? w - 1 : 0, sy = qy ? h - 1 : 0;
                    EXPECT_NEAR(raster::RedOf(v), colour(sx, sy, 0), tol) << qx << "," << qy;
                    EXPECT_NEAR(raster::GreenOf(v), colour(sx, sy, 1), tol) << qx << "," << qy;
                    EXPECT_NEAR(raster::BlueOf(v), colour(sx, sy, 2), tol) << qx << "," << qy;
                }
        }
    }
}

// A picture larger than the page is shrunk to the area average of the
// source pixels each page pixel covers, channel by channel: at shrink steps
// whose widest output pixel covers 2, 3, 4 and 5 source pixels, in colour
// and in grey, with detail down to the pixel so that a sum taken from the
// wrong pixel, channel or weight shows; a JPEG file (decoded a row at a
// time as it is shrunk) to the average of its decoded pixels; the same
// pixels with the plain loops as with the widest vectors the processor has.
TEST_F(PrintHost, AShrunkPictureIsTheAreaAverageOfItsPixels)
{
    const std::string wide = VectorsSaid(nullptr), none = VectorsSaid("none");
    std::printf("vectors: %s; with PRINTHOST_VECTORS=none: %s\n", wide.c_str(), none.c_str());
    ASSERT_EQ(PathsOf(none), "none");
    struct Case {
        int w;
        bool grey, jpeg;
    } const cases[] = {{1105, false, false}, {1700, false, false}, {2125, false, false}, {3145, false, false},
                       {1105, true, false},  {3145, true, false},  {1105, false, true},  {2125, false, true}};
    for (const Case &k : cases) {
        const int w = k.w, h = w / 2, ch = k.grey ? 1 : 3;
        SCOPED_TRACE(std::to_string(w) + (k.grey ? " grey" : " colour") + (k.jpeg ? " JPEG" : ""));
        std::vector<unsigned char> px;
        const std::string file = BigPicture(w, k.grey, k.jpeg, px);
        auto sample = [&](int x, int y, int c) { return px[((size_t)y * w + x) * ch + c]; };
        raster::BitmapStore page;
        Ink ink;
        PrintedPage(file, page, ink);
        if (HasFatalFailure())
            return;
        const int left = ink.left, top = ink.top, right = ink.right, bottom = ink.bottom;
        const int dw = right - left + 1, dh = bottom - top + 1;
        ASSERT_LT(dw, w);
        ASSERT_NEAR((double)dh / dw, (double)h / w, 0.01);
        // The average over [i * w / dw, (i + 1) * w / dw) across and the
        // same down, each source pixel weighed by the part of it covered.
        auto cover = [](int i, int src, int dst, int j) {
            double a = (double)i * src / dst, b = (double)(i + 1) * src / dst;
            return std::max(0.0, std::min(b, j + 1.0) - std::max(a, (double)j));
        };
        int worst = 0, wrong = 0;
        for (int oy = 0; oy < dh; ++oy)
            for (int ox = 0; ox < dw; ++ox) {
                double sum[3] = {0, 0, 0}, area = 0;
                const int x0 = (int)((double)ox * w / dw), y0 = (int)((double)oy * h / dh);
                for (int sy = y0; sy < h && sy <= (int)((double)(oy + 1) * h / dh); ++sy)
                    for (int sx = x0; sx < w && sx <= (int)((double)(ox + 1) * w / dw); ++sx) {
                        double a = cover(ox, w, dw, sx) * cover(oy, h, dh, sy);
                        area += a;
                        for (int c = 0; c < ch; ++c)
                            sum[c] += a * sample(sx, sy, c);
                    }
                raster::Rgb v = raster::PixelColor(page.view, left + ox, top + oy);
                const int got[3] = {(int)raster::RedOf(v), (int)raster::GreenOf(v), (int)raster::BlueOf(v)};
                for (int c = 0; c < 3; ++c) {
                    int d = std::abs(got[c] - (int)std::lround(sum[k.grey ? 0 : c] / area));
                    worst = std::max(worst, d);
                    wrong += d > 1;
                }
            }
        EXPECT_LE(worst, 1);
        EXPECT_EQ(wrong, 0);
        // The same page, pixel for pixel, with the plain loops.
        if (PathsOf(wide) != "none") {
            EXPECT_EQ(DifferingPixels(file, "none", page, ink), 0);
        }
    }
    if (PathsOf(wide) == "none")
        GTEST_SKIP() << "the processor has no AVX2: the widest paths are the plain loops: " << wide;
}

// The AVX-512 shrink gives the AVX2 shrink's pixels, in colour, in grey and
// from a JPEG file (the plain loops are held to the widest above).
TEST_F(PrintHost, AShrunkPictureIsTheSameWithAvx512AsWithAvx2)
{
    const std::string wide = VectorsSaid(nullptr), avx2 = VectorsSaid("avx2");
    std::printf("vectors: %s; with PRINTHOST_VECTORS=avx2: %s\n", wide.c_str(), avx2.c_str());
    if (PathsOf(wide) == PathsOf(avx2))
        GTEST_SKIP() << "the processor has no AVX-512, so both runs take the same paths: " << wide;
    struct Case {
        int w;
        bool grey, jpeg;
    } const cases[] = {{1105, false, false}, {3145, true, false}, {2125, false, true}};
    for (const Case &k : cases) {
        SCOPED_TRACE(std::to_string(k.w) + (k.grey ? " grey" : " colour") + (k.jpeg ? " JPEG" : ""));
        std::vector<unsigned char> px;
        const std::string file = BigPicture(k.w, k.grey, k.jpeg, px);
        raster::BitmapStore page;
        Ink ink;
        PrintedPage(file, page, ink);
        if (HasFatalFailure())
            return;
        EXPECT_EQ(DifferingPixels(file, "avx2", page, ink), 0);
    }
}
