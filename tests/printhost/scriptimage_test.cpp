// A page script's picture drawn smaller than it is: printhost shrinks it to
// the size it prints at, as it does a picture file, so that it reaches the
// driver at the printer's resolution (seen in printhost --list) and the
// printer gets it as JPEG (seen in the job, read by the stream checker).
// Drawn larger, it goes to the driver as it is, to be stretched there.
#include "xlcheck.h"
#include "filetest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

class ScriptPicture : public TempDirTest {
protected:
    static int Run(const std::string &cmd)
    {
        int st = std::system(cmd.c_str());
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
};

// One picture call the driver got: the source's size and the size drawn.
struct Blit {
    long sw = 0, sh = 0, dw = 0, dh = 0;
};

// The picture calls of printhost --list: "DrvCopyBits WxH" (drawn at its
// size) and "DrvStretchBlt WxH to WxH, mode M".
std::vector<Blit> Blits(const std::string &list)
{
    std::vector<Blit> out;
    std::istringstream in(list);
    std::string line;
    while (std::getline(in, line)) {
        Blit b;
        size_t at;
        if ((at = line.find("DrvCopyBits ")) != std::string::npos &&
            std::sscanf(line.c_str() + at, "DrvCopyBits %ldx%ld", &b.sw, &b.sh) == 2) {
            b.dw = b.sw, b.dh = b.sh;
            out.push_back(b);
        } else if ((at = line.find("DrvStretchBlt ")) != std::string::npos &&
                   std::sscanf(line.c_str() + at, "DrvStretchBlt %ldx%ld to %ldx%ld", &b.sw, &b.sh, &b.dw, &b.dh) ==
                       4) {
            out.push_back(b);
        }
    }
    return out;
}

}  // namespace

// A 4,000 x 3,000 photo drawn into 150 x 112.5 mm (3,544 x 2,658 dots at
// 600 dpi) in millimetres, in dots, and at twice that size under a
// transform that halves it: each reaches the driver shrunk to 3,544 x
// 2,658, in bands drawn at their own size, and goes out as JPEG.  Drawn
// into 400 x 300 mm it is not shrunk.
TEST_F(ScriptPicture, DrawnSmallerItReachesTheDriverAtItsPrintedSize)
{
    const int w = 4000, h = 3000;
    std::string ppm = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    ppm.reserve(ppm.size() + (size_t)w * h * 3);
    uint32_t seed = 7;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1103515245u + 12345u;
            int grain = (int)((seed >> 16) % 9) - 4;
            double u = (double)x / w, v = (double)y / h;
            int c[3] = {(int)(128 + 100 * std::sin(6.0 * u + 1.0) * v) + grain, (int)(90 + 120 * u * (1 - v)) + grain,
                        (int)(200 - 150 * v + 30 * std::cos(9.0 * u)) + grain};
            for (int k : c)
                ppm += (char)std::min(255, std::max(0, k));
        }
    Spit(Path("photo.ppm"), ppm);
    const std::string pic = "\"" + Path("photo.ppm") + "\"";
    struct Case {
        const char *what;
        std::string script;
        bool shrunk;
    } const cases[] = {
        {"millimetres", "units mm\nimage " + pic + " 20 20 150 112.5\n", true},
        {"dots", "units px\nimage " + pic + " 472 472 3544 2658\n", true},
        {"halved by a transform", "units mm\ntransform 0.5 0 0 0.5 0 0\nimage " + pic + " 40 40 300 225\n", true},
        {"drawn larger", "units mm\nimage " + pic + " 5 5 400 300\n", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Spit(Path("pic.page"), c.script);
        ASSERT_EQ(Run(std::string("'") + PRINTHOST_PATH + "' -q --state '" + Path("state") + "' --list -o '" +
                      Path("job.prn") + "' '" + Path("pic.page") + "' >'" + Path("list") + "' 2>'" + Path("err") +
                      "'"),
                  0)
            << Slurp(Path("err"));
        std::vector<Blit> blits = Blits(Slurp(Path("list")));
        ASSERT_FALSE(blits.empty()) << Slurp(Path("list"));
        if (!c.shrunk) {
            ASSERT_EQ(blits.size(), 1u);
            EXPECT_EQ(blits[0].sw, w);
            EXPECT_EQ(blits[0].sh, h);
            EXPECT_GT(blits[0].dw, w);
            continue;
        }
        // Bands of the printed width, each drawn at its own size, as high
        // as the picture printed.
        long rows = 0;
        for (const Blit &b : blits) {
            EXPECT_EQ(b.sw, 3544);
            EXPECT_EQ(b.dw, b.sw);
            EXPECT_EQ(b.dh, b.sh);
            rows += b.sh;
        }
        EXPECT_EQ(rows, 2658);
        // In the job: images of that size, every block JPEG.
        const std::string job = Slurp(Path("job.prn"));
        xlcheck::Result r = xlcheck::CheckJob((const uint8_t *)job.data(), job.size());
        ASSERT_TRUE(r.errors.empty()) << r.errors.front();
        long jobRows = 0;
        for (const xlcheck::Raster &ra : r.rasters) {
            if (ra.pattern)
                continue;
            EXPECT_EQ(ra.width, 3544);
            EXPECT_EQ(ra.compressions, 1u << 2) << "compression modes of a band";
            jobRows += (long)ra.height;
        }
        EXPECT_EQ(jobRows, 2658);
        // A few MB, not the 28 MB of the picture's rows.
        EXPECT_LT(job.size(), (size_t)4 << 20);
    }
}
