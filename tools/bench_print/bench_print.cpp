// bench_print: whole documents printed by printhost through the platform's
// printer DC over the built driver.
//   bench_print [--callgrind] [runs] [printhost]
// Two documents, made in a temporary folder: 100 pages of text and vector
// drawing (a page script: a heading, a table of rules and boxes, filled
// shapes, a Bezier path and 40 lines of text a page) and 10 pages of
// photos (1,600 x 1,200 colour pictures, one a page, printed in colour). Each is
// printed `runs` times (default 3); reported are the best run's pages per
// second (the whole program's run: start-up, the printer DC, the driver,
// the job file) and the job's bytes per page; then a text file of one
// 200 KB line, whose wrapping must cost what its pages cost; then the
// README's sample job (tools/printhost/samples/sample.page, two pages), a
// run of the kind every plain print is, whose start-up and settings steps
// weigh most.  Every run prints on a printer of the benchmark's own state
// folder, installed by a first run that is not timed.  With --callgrind
// the sample job is counted under valgrind's callgrind as the README's
// command counts it (Instructions below), and the instructions it took
// are reported: a figure that repeats exactly whatever the load on the
// machine.
#include "pdbase.h"
#include "raster/raster.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string g_dir;

std::string Path(const std::string &name) { return g_dir + "/" + name; }

void Spit(const std::string &path, const std::string &bytes)
{
    std::ofstream f(path, std::ios::binary);
    f << bytes;
}

// 100 pages of text and vector drawing.
std::string TextAndVectorScript()
{
    std::string s = "units mm\n";
    for (int page = 1; page <= 100; ++page) {
        s += "page\n";
        s += "font \"Liberation Sans\" 16 bold\ntextcolor black\ntext 20 20 \"Report page " + std::to_string(page) +
             "\"\n";
        s += "pen black 0.3\nbrush none\n";
        for (int r = 0; r <= 6; ++r)
            s += "line 20 " + std::to_string(30 + r * 8) + " 190 " + std::to_string(30 + r * 8) + "\n";
        for (int c = 0; c <= 4; ++c)
            s += "line " + std::to_string(20 + c * 42) + " 30 " + std::to_string(20 + c * 42) + " 78\n";
        s += "pen #204080 0.5\nbrush #C0D0F0\nrect 20 85 90 120\nbrush hatch cross #806040\nellipse 100 85 190 120\n";
        s += "brush #F0A040\npolygon 20 130 60 125 80 150 40 160\n";
        s += "beginpath\nmoveto 100 130\nbezierto 120 120 160 170 190 130\nlineto 190 160\nclosefigure\n"
             "endpath strokefill\n";
        s += "font \"Liberation Serif\" 10\n";
        for (int l = 0; l < 40; ++l)
            s += "text 20 " + std::to_string(170 + l * 3) + " \"Line " + std::to_string(l + 1) +
                 " of the page: figures 12,345.67 and 89.01 per cent, the quick brown fox.\"\n";
    }
    return s;
}

bool WritePhoto(const std::string &path, int seed)
{
    raster::BitmapStore bm;
    const int w = 1600, h = 1200;
    if (!bm.Create(w, h, raster::Format::Bgr24()))
        return false;
    uint32_t rnd = (uint32_t)seed * 2654435761u + 1;
    for (int y = 0; y < h; ++y) {
        uint8_t *row = bm.view.Row(y);
        for (int x = 0; x < w; ++x) {
            rnd = rnd * 1103515245u + 12345u;
            int grain = (int)((rnd >> 16) % 13) - 6;
            double u = (double)x / w, v = (double)y / h;
            int r = (int)(128 + 110 * std::sin(5.0 * u + seed) * v) + grain;
            int g = (int)(100 + 100 * std::cos(4.0 * v + u * seed)) + grain;
            int b = (int)(180 - 120 * v + 40 * std::sin(11.0 * u)) + grain;
            row[3 * x] = (uint8_t)std::min(255, std::max(0, b));
            row[3 * x + 1] = (uint8_t)std::min(255, std::max(0, g));
            row[3 * x + 2] = (uint8_t)std::min(255, std::max(0, r));
        }
    }
    return raster::WritePng(bm.view, path.c_str());
}

struct Run {
    double seconds = 0;
    long long bytes = 0;
    bool ok = false;
};

// A state folder of the benchmark's own.
std::string StateOption(const std::string &folder = "state")
{
    return " --state '" + Path(folder) + "'";
}

Run PrintOnce(const std::string &printhost, const std::string &args)
{
    Run r;
    std::string out = Path("job.prn");
    std::string cmd = "'" + printhost + "'" + StateOption() + " -q -o '" + out + "' " + args;
    auto t0 = std::chrono::steady_clock::now();
    int st = std::system(cmd.c_str());
    auto t1 = std::chrono::steady_clock::now();
    r.seconds = std::chrono::duration<double>(t1 - t0).count();
    struct stat sb;
    r.ok = WIFEXITED(st) && WEXITSTATUS(st) == 0 && stat(out.c_str(), &sb) == 0;
    r.bytes = r.ok ? (long long)sb.st_size : 0;
    unlink(out.c_str());
    return r;
}

bool Report(const char *name, int pages, int runs, const std::string &printhost, const std::string &args)
{
    Run best;
    for (int i = 0; i < runs; ++i) {
        Run r = PrintOnce(printhost, args);
        if (!r.ok) {
            fprintf(stderr, "%s: printhost failed\n", name);
            return false;
        }
        if (i == 0 || r.seconds < best.seconds)
            best = r;
    }
    if (pages > 0)
        printf("%-22s %4d pages  %8.3f s  %8.1f pages/s  %10.0f bytes/page\n", name, pages, best.seconds,
               pages / best.seconds, (double)best.bytes / pages);
    else
        printf("%-22s one job     %8.3f s  %10lld bytes\n", name, best.seconds, best.bytes);
    return true;
}

// The instructions of the README's job under callgrind, counted as the
// README's command counts it, in the source folder:
//   valgrind --tool=callgrind printhost --state DIR -q -o r.prn tools/printhost/samples/sample.page
// the whole printhost process, its second run on a state folder of its own
// (the first installs the printer).  The arguments are those words (the
// run is in a folder where the sample's relative name leads to it): a
// longer output name is kept in a heap block of its own and moves later
// blocks, which changes what the allocator zeroes by about 0.4 %.  -1 when
// valgrind is not there or a run failed.
long long Instructions(const std::string &printhost)
{
    const std::string page = SAMPLE_PAGE, samples = page.substr(0, page.rfind('/'));
    const std::string here = Path("readme");
    for (const std::string &d : {here, here + "/tools", here + "/tools/printhost"})
        mkdir(d.c_str(), 0700);
    if (symlink(samples.c_str(), (here + "/tools/printhost/samples").c_str()) != 0)
        return -1;
    const std::string job = "'" + printhost + "'" + StateOption("callgrind-state") +
                            " -q -o r.prn tools/printhost/samples/sample.page";
    const std::string out = Path("callgrind.out"), log = Path("callgrind.log");
    for (const std::string &cmd :
         {"cd '" + here + "' && " + job + " 2>'" + log + "'",
          "cd '" + here + "' && valgrind --tool=callgrind --callgrind-out-file='" + out + "' " + job + " 2>'" + log +
              "'"}) {
        const int st = std::system(cmd.c_str());
        unlink((here + "/r.prn").c_str());
        if (!WIFEXITED(st) || WEXITSTATUS(st) != 0)
            return -1;
    }
    std::ifstream f(log);
    for (std::string line; std::getline(f, line);) {
        const size_t at = line.find("Collected : ");
        if (at != std::string::npos)
            return atoll(line.c_str() + at + 12);
    }
    return -1;
}

}  // namespace

int main(int argc, char **argv)
{
    bool callgrind = argc > 1 && std::string(argv[1]) == "--callgrind";
    if (callgrind) {
        --argc;
        ++argv;
    }
    int runs = argc > 1 ? atoi(argv[1]) : 3;
    std::string printhost = argc > 2 ? argv[2] : PRINTHOST_PATH;
    // The counted run starts in a folder of its own.
    if (char *whole = realpath(printhost.c_str(), nullptr)) {
        printhost = whole;
        free(whole);
    }
    if (runs < 1)
        runs = 1;
    char tmpl[] = "/tmp/bench_print-XXXXXX";
    if (!mkdtemp(tmpl)) {
        perror("mkdtemp");
        return 1;
    }
    g_dir = tmpl;

    Spit(Path("report.page"), TextAndVectorScript());
    std::string photos;
    for (int i = 0; i < 10; ++i) {
        std::string p = Path("photo" + std::to_string(i) + ".png");
        if (!WritePhoto(p, i + 1)) {
            fprintf(stderr, "cannot write %s\n", p.c_str());
            return 1;
        }
        photos += " '" + p + "'";
    }
    // The photos in colour, asked for as an application asks for it.
    std::string photoArgs = "--color color" + photos;

    // A text file of one 200 KB line (words and blanks, no line break):
    // wrapped into some sixty pages.
    std::string longLine;
    while (longLine.size() < 200000)
        longLine += "wrapped words of one long line ";
    Spit(Path("longline.txt"), longLine);

    // The printer installed in the benchmark's state folder, untimed.
    const std::string sample = "'" SAMPLE_PAGE "'";
    PrintOnce(printhost, sample);

    bool ok = Report("text + vector document", 100, runs, printhost, "'" + Path("report.page") + "'") &&
              Report("photo document", 10, runs, printhost, photoArgs) &&
              Report("one 200 KB text line", 0, runs, printhost, "'" + Path("longline.txt") + "'") &&
              Report("README's sample job", 2, runs, printhost, sample);
    if (ok && callgrind) {
        const long long n = Instructions(printhost);
        if (n < 0) {
            fprintf(stderr, "README's sample job: no instruction count (is valgrind installed?)\n");
            ok = false;
        } else {
            printf("%-22s one job     %lld instructions (callgrind, as the README counts it)\n",
                   "README's sample job", n);
        }
    }
    std::system(("rm -rf '" + g_dir + "'").c_str());
    return ok ? 0 : 1;
}
