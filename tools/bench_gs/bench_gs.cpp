// bench_gs: the same documents printed by printhost and by Ghostscript's
// PCL XL devices (gs -sDEVICE=pxlmono / pxlcolor -r600, from a PostScript
// twin of each document), interleaved, with the ratios printhost / gs of
// wall time, pages per second, job bytes per page and peak memory.
//
//   bench_gs [--runs N] [--printhost PATH] [--gs PATH] [--keep DIR] [--jpeg-quality Q] [SET...]
//
// --jpeg-quality sets the JPEG quality of printhost's colour settings (the
// driver's own default otherwise) in the photo sets but photos10jpeg; gs
// writes its JPEG at quality 75.
//
// Sets (default: text100 photos10 photos10jpeg shapes text1000):
//   text100    100 pages of text (Courier 10 pt, 20 mm margins, A4)
//   photos10   ten generated landscape photos: nine 1600 x 1200 and one
//              A4 at 600 dpi (4960 x 7016), JPEG files, printed in colour,
//              against gs's default compression
//   photos10jpeg  the same photos like for like: printhost's JPEG at gs's
//              quality (75) against gs's JPEG (-dCompressMode=2)
//   shapes     one page of shapes (rectangles, an ellipse, a polygon, a
//              Bezier path, lines, text) in colour
//   text1000   1,000 pages of text
//   photos50   fifty 4000 x 3000 photos (peak memory the point)
//   photoA4    one photo of A4 at 600 dpi (4960 x 7016, a JPEG file) drawn
//              at its size over the whole page by a page script (units px),
//              so that the driver gets it whole, in colour (peak memory the
//              point: its pixels are 104 MB)
//   pages3000  3,000 pages of text through printhost alone: the time of
//              each page (from one page's start to the next), first pages
//              against last, and the longest
//   psnr       one photo printed and its image read back from the job: the
//              PSNR against the input resampled to the printed raster
//
// printhost prints on a printer of its own state folder, installed afresh
// before the first run (the driver's defaults).
//
// Every run is a child process; its peak memory is its maximum resident
// set, its peak address space the most it had mapped (VmPeak, read while it
// runs: memory asked for but never touched counts here, as it counts
// against a Windows process's commit), and its processor time its user and
// system time (steadier than the wall time on a machine others load).
// Medians over the runs are reported.
#include "pdbase.h"
#include "devmode/oemdev.h"
#include "xlcheck.h"

#include <jpeglib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

std::string g_dir;
std::string g_printhost = PRINTHOST_PATH;
std::string g_gs = "gs";
int g_jpegQuality = 0;  // 0: the settings' own
// The quality of gs's JPEG (its pxlcolor device's tables).
const int kGsJpegQuality = 75;

std::string Path(const std::string &name) { return g_dir + "/" + name; }

void Spit(const std::string &path, const std::string &bytes)
{
    std::ofstream f(path, std::ios::binary);
    f << bytes;
}

std::string Slurp(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

long long FileSize(const std::string &path)
{
    struct stat sb;
    return stat(path.c_str(), &sb) == 0 ? (long long)sb.st_size : -1;
}

// ---- pictures -------------------------------------------------------------

struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
};

// Value noise on a lattice, smoothly interpolated; octaves summed.
struct Noise {
    uint32_t seed;
    float Lattice(int x, int y) const
    {
        uint32_t h = (uint32_t)x * 374761393u + (uint32_t)y * 668265263u + seed * 2246822519u;
        h = (h ^ (h >> 13)) * 1274126177u;
        return (float)((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
    }
    float Value(float x, float y) const
    {
        int xi = (int)std::floor(x), yi = (int)std::floor(y);
        float fx = x - xi, fy = y - yi;
        fx = fx * fx * (3 - 2 * fx);
        fy = fy * fy * (3 - 2 * fy);
        float a = Lattice(xi, yi), b = Lattice(xi + 1, yi), c = Lattice(xi, yi + 1), d = Lattice(xi + 1, yi + 1);
        return a + (b - a) * fx + (c - a) * fy + (a - b - c + d) * fx * fy;
    }
    float Fbm(float x, float y, int octaves) const
    {
        float sum = 0, amp = 0.5f, f = 1;
        for (int i = 0; i < octaves; ++i) {
            sum += amp * Value(x * f, y * f);
            f *= 2.03f;
            amp *= 0.5f;
        }
        return sum;
    }
};

uint8_t Clamp(float v) { return (uint8_t)std::min(255.0f, std::max(0.0f, v + 0.5f)); }

// A landscape: sky with clouds, three ranges of hills fading with distance,
// a lake that mirrors the sky, meadows with grain.  Smooth areas and
// texture as in a photograph.
Picture Landscape(int w, int h, uint32_t seed)
{
    Picture p;
    p.w = w;
    p.h = h;
    p.rgb.resize((size_t)w * h * 3);
    Noise n{seed};
    float scale = 1.0f / std::min(w, h);
    float horizon = 0.45f + 0.1f * n.Lattice(1, 2);
    // Each range's ridge along x, in picture heights.
    std::vector<float> ridge[3];
    for (int k = 0; k < 3; ++k) {
        ridge[k].resize((size_t)w);
        for (int x = 0; x < w; ++x) {
            float u = x * scale;
            ridge[k][(size_t)x] = horizon - (0.28f - 0.08f * k) * n.Fbm(u * (1.5f + k), 10.0f * k + 3, 6) +
                                  0.04f * k;
        }
    }
    for (int y = 0; y < h; ++y) {
        float v = (float)y / h;
        uint8_t *row = p.rgb.data() + (size_t)y * w * 3;
        for (int x = 0; x < w; ++x) {
            float u = x * scale;
            float r, g, b;
            int range = -1;
            for (int k = 2; k >= 0; --k)
                if (v >= ridge[k][(size_t)x]) {
                    range = k;
                    break;
                }
            if (v >= horizon + 0.12f) {
                // Meadows: green and ochre with grass grain.
                float m = n.Fbm(u * 6, v * 18, 5), grain = n.Value(u * 900, v * 300) - 0.5f;
                r = 70 + 90 * m + 30 * grain;
                g = 110 + 70 * m + 35 * grain;
                b = 40 + 30 * m + 15 * grain;
                float shade = 0.75f + 0.35f * (v - horizon);
                r *= shade;
                g *= shade;
                b *= shade;
            } else if (range >= 0 && v >= horizon && n.Fbm(u * 3, 7, 3) > 0.42f) {
                // The lake, mirroring the sky with ripples.
                float rip = n.Value(u * 40, v * 400) - 0.5f;
                float s = 1 - (v - horizon) * 3;
                r = 90 + 60 * s + 20 * rip;
                g = 130 + 60 * s + 20 * rip;
                b = 170 + 50 * s + 25 * rip;
            } else if (range >= 0) {
                // Hills: rock and forest, bluer and lighter with distance.
                float t = n.Fbm(u * (8 + 6 * range), v * (8 + 6 * range), 6);
                float haze = 0.55f - 0.25f * range;
                r = (60 + 80 * t) * (1 - haze) + 150 * haze;
                g = (80 + 70 * t) * (1 - haze) + 170 * haze;
                b = (50 + 50 * t) * (1 - haze) + 200 * haze;
            } else {
                // Sky and clouds.
                float c = n.Fbm(u * 3 + 5, v * 7, 6);
                float cloud = std::max(0.0f, std::min(1.0f, (c - 0.5f) * 4));
                r = 60 + 120 * v + (235 - 60 - 120 * v) * cloud;
                g = 110 + 100 * v + (238 - 110 - 100 * v) * cloud;
                b = 200 + 40 * v + (240 - 200 - 40 * v) * cloud;
            }
            row[3 * x] = Clamp(r);
            row[3 * x + 1] = Clamp(g);
            row[3 * x + 2] = Clamp(b);
        }
    }
    return p;
}

bool WriteJpeg(const Picture &p, const std::string &path, int quality)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    jpeg_compress_struct c;
    jpeg_error_mgr e;
    c.err = jpeg_std_error(&e);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = (JDIMENSION)p.w;
    c.image_height = (JDIMENSION)p.h;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = (JSAMPROW)(p.rgb.data() + (size_t)c.next_scanline * p.w * 3);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    return std::fclose(f) == 0;
}

struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
};

void OnJpegError(j_common_ptr c)
{
    longjmp(((JpegError *)c->err)->jump, 1);
}

// A JPEG (file bytes or a job's block) as RGB or grey rows.
bool DecodeJpeg(const uint8_t *data, size_t n, int &w, int &h, int &comps, std::vector<uint8_t> &out)
{
    jpeg_decompress_struct d;
    JpegError e;
    d.err = jpeg_std_error(&e.mgr);
    e.mgr.error_exit = OnJpegError;
    jpeg_create_decompress(&d);
    if (setjmp(e.jump)) {
        jpeg_destroy_decompress(&d);
        return false;
    }
    jpeg_mem_src(&d, data, (unsigned long)n);
    jpeg_read_header(&d, TRUE);
    jpeg_start_decompress(&d);
    w = (int)d.output_width;
    h = (int)d.output_height;
    comps = d.output_components;
    out.resize((size_t)w * h * comps);
    while (d.output_scanline < d.output_height) {
        JSAMPROW row = (JSAMPROW)(out.data() + (size_t)d.output_scanline * w * comps);
        jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    return true;
}

// ---- documents --------------------------------------------------------------

const double kPageW = 595.276, kPageH = 841.89;  // A4 in points
const double kMargin = 20 / 25.4 * 72;           // 20 mm
const double kLeading = 11.33;                   // Courier New 10 pt: its line height

std::string PsString(const std::string &s)
{
    std::string o = "(";
    for (char c : s) {
        if (c == '(' || c == ')' || c == '\\')
            o += '\\';
        o += c;
    }
    return o + ")";
}

// A text of `pages` pages of 60 lines each, form feeds between them, and
// its PostScript twin: the same lines in Courier 10 pt at the same places.
void TextDocument(int pages, const std::string &name)
{
    std::string txt, ps = "%!PS-Adobe-3.0\n/Courier findfont 10 scalefont setfont\n";
    char buf[64];
    for (int p = 1; p <= pages; ++p) {
        for (int l = 1; l <= 60; ++l) {
            // At most 70 characters: the line fits the 170 mm line unwrapped.
            std::string line = "Page " + std::to_string(p) + ", line " + std::to_string(l) +
                               ": the quick brown fox jumps (12,345.67) over the dog.";
            txt += line + "\n";
            double y = kPageH - kMargin - 8.3 - (l - 1) * kLeading;
            std::snprintf(buf, sizeof buf, "%.2f %.2f moveto ", kMargin, y);
            ps += buf + PsString(line) + " show\n";
        }
        if (p < pages)
            txt += "\f";
        ps += "showpage\n";
    }
    Spit(Path(name + ".txt"), txt);
    Spit(Path(name + ".ps"), ps);
}

// Photos as JPEG files and the PostScript that places each as printhost
// does: as large as the 20 mm margins allow, in proportion, centred.
struct PhotoSet {
    std::vector<std::string> files;  // in print order
    std::vector<std::pair<int, int>> sizes;
};

void PhotoDocument(const PhotoSet &set, const std::string &name)
{
    std::string ps = "%!PS-Adobe-3.0\n";
    char buf[512];
    for (size_t i = 0; i < set.files.size(); ++i) {
        double bw = kPageW - 2 * kMargin, bh = kPageH - 2 * kMargin;
        int iw = set.sizes[i].first, ih = set.sizes[i].second;
        double s = std::min(bw / iw, bh / ih), w = iw * s, h = ih * s;
        double x = kMargin + (bw - w) / 2, y = kMargin + (bh - h) / 2;
        std::snprintf(buf, sizeof buf,
                      "gsave %.3f %.3f translate %.3f %.3f scale /DeviceRGB setcolorspace\n"
                      "<< /ImageType 1 /Width %d /Height %d /BitsPerComponent 8 /Decode [0 1 0 1 0 1]\n"
                      "   /ImageMatrix [%d 0 0 %d 0 %d] /DataSource ",
                      x, y, w, h, iw, ih, iw, -ih, ih);
        ps += buf + PsString(set.files[i]) + " (r) file /DCTDecode filter >> image grestore showpage\n";
    }
    Spit(Path(name + ".ps"), ps);
}

// One page of shapes in colour as a printhost page script and in
// PostScript (millimetres from the top-left corner in the script).
void ShapesDocument()
{
    std::string page =
        "units mm\npage\n"
        "pen black 0.5\nbrush #C0D0F0\nrect 20 20 100 60\n"
        "pen #204080 1\nbrush #F0A040\nellipse 110 20 190 60\n"
        "pen #008000 0.8\nbrush #80E080\npolygon 20 80 60 70 90 110 40 130\n"
        "pen #800000 0.6\nbrush #FFD0D0\nbeginpath\nmoveto 100 80\nbezierto 130 60 160 140 190 90\n"
        "lineto 190 130\nlineto 100 130\nclosefigure\nendpath strokefill\n"
        "pen blue 0.3\nbrush none\n";
    std::string ps = "%!PS-Adobe-3.0\n/mm { 72 mul 25.4 div } def\n/Y { mm 841.89 exch sub } def\n"
                     "/X { mm } def\n";
    auto rgb = [](int c) {
        char b[64];
        std::snprintf(b, sizeof b, "%.4f %.4f %.4f setrgbcolor ", (c >> 16 & 255) / 255.0, (c >> 8 & 255) / 255.0,
                      (c & 255) / 255.0);
        return std::string(b);
    };
    ps += "newpath 20 X 20 Y moveto 100 X 20 Y lineto 100 X 60 Y lineto 20 X 60 Y lineto closepath gsave " +
          rgb(0xC0D0F0) + "fill grestore 0.5 mm setlinewidth " + rgb(0) + "stroke\n";
    ps += "gsave 150 X 40 Y translate 40 mm 20 mm scale newpath 0 0 1 0 360 arc closepath grestore gsave " +
          rgb(0xF0A040) + "fill grestore 1 mm setlinewidth " + rgb(0x204080) + "stroke\n";
    ps += "newpath 20 X 80 Y moveto 60 X 70 Y lineto 90 X 110 Y lineto 40 X 130 Y lineto closepath gsave " +
          rgb(0x80E080) + "fill grestore 0.8 mm setlinewidth " + rgb(0x008000) + "stroke\n";
    ps += "newpath 100 X 80 Y moveto 130 X 60 Y 160 X 140 Y 190 X 90 Y curveto 190 X 130 Y lineto 100 X 130 Y "
          "lineto closepath gsave " +
          rgb(0xFFD0D0) + "fill grestore 0.6 mm setlinewidth " + rgb(0x800000) + "stroke\n";
    ps += "0.3 mm setlinewidth " + rgb(0x0000FF) + "\n";
    for (int i = 0; i < 20; ++i) {
        int y = 140 + i * 3;
        page += "line 20 " + std::to_string(y) + " 190 " + std::to_string(y + 10) + "\n";
        ps += "newpath 20 X " + std::to_string(y) + " Y moveto 190 X " + std::to_string(y + 10) +
              " Y lineto stroke\n";
    }
    page += "textcolor black\nfont \"Courier New\" 12\n";
    ps += rgb(0) + "/Courier findfont 12 scalefont setfont\n";
    for (int i = 0; i < 25; ++i) {
        int y = 210 + i * 2.5;
        std::string t = "Shapes page, line " + std::to_string(i + 1) + ": figures and words in colour";
        page += "text 20 " + std::to_string(y) + " \"" + t + "\"\n";
        ps += "20 X " + std::to_string(y) + " Y 8.5 sub moveto " + PsString(t) + " show\n";
    }
    ps += "showpage\n";
    Spit(Path("shapes.page"), page);
    Spit(Path("shapes.ps"), ps);
}

// A DEVMODE file of the sample driver with colour output in its private
// settings.
void WriteColourDevMode(const std::string &path, int quality)
{
    std::string buf(sizeof(OEMDEVMODE), '\0');
    OEMDEVMODE *dm = (OEMDEVMODE *)&buf[0];
    dm->dmPublic.dmSpecVersion = 0x401;
    dm->dmPublic.dmDriverVersion = 0x0100;
    dm->dmPublic.dmCopies = 1;
    memcpy(dm->dmPublic.dmDeviceName, u"XL Sample", 20);
    dm->dmPublic.dmSize = sizeof(DEVMODEW);
    dm->dmPublic.dmDriverExtra = (WORD)(sizeof(OEMDEVMODE) - sizeof(DEVMODEW));
    dm->dmPublic.dmFields = DM_COLOR;
    dm->dmPublic.dmColor = DMCOLOR_COLOR;
    BuildOEMDevTemplate(&dm->oem);
    // The screen and black codes as the sample defaults them: the built-in
    // template's are no choices of the sample, and printhost takes a DEVMODE
    // only with settings the printer offers.
    dm->oem.ColorChar.nScreen = 1;
    dm->oem.ColorChar.nMkBlack = 2;
    dm->oem.nColorMode = 0;
    // A4's margins and the custom size's inch twins in the sample's unit
    // (thousandths), as the sample's defaults hold them: the template's are
    // no values of its paper and unit.
    dm->oem.rcMargin.left = dm->oem.rcMargin.top = dm->oem.rcMargin.right = dm->oem.rcMargin.bottom = 42;
    dm->oem.sizInUserDefPaperIN.cx = dm->oem.sizOutUserDefPaperIN.cx = 8268;
    dm->oem.sizInUserDefPaperIN.cy = dm->oem.sizOutUserDefPaperIN.cy = 11693;
    if (quality)
        dm->oem.nJpegCompressRatio = (BYTE)quality;
    SetOEMDevChecksum(&dm->oem);
    dm->dwSignature = DRVDEVMODE_SIGNATURE;
    Spit(path, buf);
}

// ---- runs ---------------------------------------------------------------------

struct Run {
    double seconds = 0;
    double cpu = 0;  // user and system time of the child
    long long bytes = 0;
    long long peakKiB = 0;
    long long vmPeakKiB = 0;
    bool ok = false;
};

// Runs argv as a child (stdout to outPath when given, else nowhere) and
// measures it.
Run Exec(const std::vector<std::string> &argv, const std::string &job, const std::string &outPath = "")
{
    Run r;
    unlink(job.c_str());
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        int out = open(outPath.empty() ? "/dev/null" : outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(Path("stderr.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(err, 2);
        execvp(args[0], args.data());
        _exit(127);
    }
    int st = 0;
    struct rusage ru = {};
    if (pid < 0)
        return r;
    // The child's peak address space, read every millisecond until it ends
    // (the kernel keeps the peak, so the last reading holds all but the
    // last instants).
    const std::string status = "/proc/" + std::to_string(pid) + "/status";
    for (;;) {
        pid_t w = wait4(pid, &st, WNOHANG, &ru);
        if (w == pid)
            break;
        if (w < 0)
            return r;
        std::ifstream f(status);
        std::string line;
        while (std::getline(f, line))
            if (line.compare(0, 7, "VmPeak:") == 0)
                r.vmPeakKiB = std::max(r.vmPeakKiB, std::atoll(line.c_str() + 7));
        usleep(1000);
    }
    auto t1 = std::chrono::steady_clock::now();
    r.seconds = std::chrono::duration<double>(t1 - t0).count();
    r.peakKiB = ru.ru_maxrss;
    r.cpu = ru.ru_utime.tv_sec + ru.ru_utime.tv_usec / 1e6 + ru.ru_stime.tv_sec + ru.ru_stime.tv_usec / 1e6;
    r.bytes = FileSize(job);
    r.ok = WIFEXITED(st) && WEXITSTATUS(st) == 0 && r.bytes > 0;
    if (!r.ok)
        std::fprintf(stderr, "%s failed: %s\n", argv[0].c_str(), Slurp(Path("stderr.log")).c_str());
    return r;
}

// printhost's printer lives in a state folder of the benchmark's own, made
// afresh at the start: every run prints with the driver's defaults, whatever
// the person running the benchmark has chosen for the printer, and on a
// state no other run of the machine has grown.
std::string StateDir() { return Path("state"); }

std::vector<std::string> PrinthostArgs(const std::vector<std::string> &inputs, bool colour)
{
    std::vector<std::string> a = {g_printhost, "-q", "--state", StateDir(), "-o", Path("ph.prn"), "--paper", "a4",
                                  "--resolution", "600"};
    if (colour) {
        a.push_back("--devmode");
        a.push_back(Path("colour.dm"));
    }
    a.insert(a.end(), inputs.begin(), inputs.end());
    return a;
}

std::vector<std::string> GsArgs(const std::string &ps, bool colour, int compressMode)
{
    std::vector<std::string> a = {g_gs, "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "--permit-file-read=" + g_dir + "/",
                                  std::string("-sDEVICE=") + (colour ? "pxlcolor" : "pxlmono"), "-r600",
                                  "-sPAPERSIZE=a4", "-dFIXEDMEDIA", "-sOutputFile=" + Path("gs.prn")};
    if (compressMode)
        a.push_back("-dCompressMode=" + std::to_string(compressMode));
    a.push_back(ps);
    return a;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

struct Side {
    std::string name;
    std::vector<std::string> argv;
    std::string job;
    std::vector<double> secs, bytes, peak, vmPeak, cpu;
};

void Line(const char *name, int pages, double s, double cpu, double bytes, double peakKiB, double vmPeakKiB)
{
    std::printf("  %-22s %8.3f s %9.2f pages/s %8.3f s cpu %12.0f bytes/page %8.1f MiB peak %8.1f MiB peak vm\n",
                name, s, pages / s, cpu, bytes / pages, peakKiB / 1024, vmPeakKiB / 1024);
}

// Runs the sides interleaved `runs` times; medians and the ratios of the
// first side to each other one.
bool Compare(const char *title, int pages, int runs, std::vector<Side> sides)
{
    std::printf("%s (%d pages, %d runs, medians)\n", title, pages, runs);
    std::fflush(stdout);
    for (int i = 0; i < runs; ++i)
        for (Side &s : sides) {
            Run r = Exec(s.argv, s.job);
            if (!r.ok)
                return false;
            s.secs.push_back(r.seconds);
            s.bytes.push_back((double)r.bytes);
            s.peak.push_back((double)r.peakKiB);
            s.vmPeak.push_back((double)r.vmPeakKiB);
            s.cpu.push_back(r.cpu);
        }
    for (Side &s : sides)
        Line(s.name.c_str(), pages, Median(s.secs), Median(s.cpu), Median(s.bytes), Median(s.peak),
             Median(s.vmPeak));
    // Every printhost side against every gs side.
    for (const Side &a : sides) {
        if (a.name.compare(0, 9, "printhost") != 0)
            continue;
        for (const Side &b : sides) {
            if (b.name.compare(0, 3, "gs ") != 0)
                continue;
            std::printf("  ratio %s / %-12s time %.3f  pages/s %.3f  cpu time %.3f  bytes/page %.3f  peak memory "
                        "%.3f\n",
                        a.name.c_str(), b.name.c_str(), Median(a.secs) / Median(b.secs),
                        Median(b.secs) / Median(a.secs), Median(a.cpu) / Median(b.cpu),
                        Median(a.bytes) / Median(b.bytes), Median(a.peak) / Median(b.peak));
        }
    }
    std::fflush(stdout);
    return true;
}

PhotoSet MakePhotos(int count, int w, int h, int distinct, int bigW, int bigH, const std::string &stem)
{
    PhotoSet set;
    std::vector<std::string> made;
    for (int i = 0; i < count; ++i) {
        bool big = bigW && i == count / 2;
        int pw = big ? bigW : w, ph = big ? bigH : h;
        std::string file;
        if (!big && (int)made.size() >= distinct) {
            file = made[(size_t)i % made.size()];
        } else {
            file = Path(stem + std::to_string(i) + ".jpg");
            WriteJpeg(Landscape(pw, ph, (uint32_t)(i * 7 + 3)), file, 90);
            if (!big)
                made.push_back(file);
        }
        set.files.push_back(file);
        set.sizes.emplace_back(pw, ph);
    }
    return set;
}

// 3,000 pages through printhost, each page's start timed from its line of
// --list on a line-buffered pipe.
bool PageTimes()
{
    TextDocument(3000, "text3000");
    std::vector<std::string> argv = {"stdbuf", "-oL"};
    std::vector<std::string> ph = PrinthostArgs({Path("text3000.txt")}, false);
    ph.insert(ph.begin() + 1, "--list");
    argv.insert(argv.end(), ph.begin(), ph.end());
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        execvp(args[0], args.data());
        _exit(127);
    }
    close(fds[1]);
    FILE *in = fdopen(fds[0], "r");
    std::vector<double> starts;
    char line[4096];
    while (std::fgets(line, sizeof line, in))
        if (!std::strncmp(line, "page ", 5))
            starts.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    std::fclose(in);
    int st = 0;
    waitpid(pid, &st, 0);
    double end = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (starts.size() < 200) {
        std::fprintf(stderr, "pages3000: %zu pages seen\n", starts.size());
        return false;
    }
    std::vector<double> cost;
    for (size_t i = 1; i < starts.size(); ++i)
        cost.push_back(starts[i] - starts[i - 1]);
    auto mean = [](const std::vector<double> &v, size_t a, size_t b) {
        double s = 0;
        for (size_t i = a; i < b; ++i)
            s += v[i];
        return s / (double)(b - a);
    };
    size_t worst = (size_t)(std::max_element(cost.begin(), cost.end()) - cost.begin());
    std::vector<double> sorted = cost;
    std::sort(sorted.begin(), sorted.end());
    std::printf("pages3000 (printhost --list, %zu pages, %.2f s)\n", starts.size(), end);
    std::printf("  per page: pages 1-100 %.3f ms, last 100 %.3f ms, median %.3f ms, 99.9th %.3f ms, longest %.3f ms "
                "(page %zu)\n",
                1000 * mean(cost, 0, 100), 1000 * mean(cost, cost.size() - 100, cost.size()),
                1000 * sorted[sorted.size() / 2], 1000 * sorted[sorted.size() * 999 / 1000], 1000 * cost[worst],
                worst + 2);
    std::fflush(stdout);
    return true;
}

// The input resampled to w x h by area averaging.
std::vector<double> Resample(const std::vector<uint8_t> &src, int sw, int sh, int w, int h)
{
    std::vector<double> out((size_t)w * h * 3, 0);
    for (int y = 0; y < h; ++y) {
        double y0 = (double)y * sh / h, y1 = (double)(y + 1) * sh / h;
        for (int x = 0; x < w; ++x) {
            double x0 = (double)x * sw / w, x1 = (double)(x + 1) * sw / w;
            double acc[3] = {0, 0, 0}, area = 0;
            for (int sy = (int)y0; sy < std::min(sh, (int)std::ceil(y1)); ++sy) {
                double oy = std::min(y1, sy + 1.0) - std::max(y0, (double)sy);
                for (int sx = (int)x0; sx < std::min(sw, (int)std::ceil(x1)); ++sx) {
                    double o = oy * (std::min(x1, sx + 1.0) - std::max(x0, (double)sx));
                    const uint8_t *p = &src[((size_t)sy * sw + sx) * 3];
                    for (int c = 0; c < 3; ++c)
                        acc[c] += o * p[c];
                    area += o;
                }
            }
            for (int c = 0; c < 3; ++c)
                out[((size_t)y * w + x) * 3 + c] = area > 0 ? acc[c] / area : 0;
        }
    }
    return out;
}

// One photo (1600 x 1200, or A4 at 600 dpi) printed; its image read back
// from the job and compared with the input.
bool Psnr()
{
    for (int big = 0; big < 2; ++big) {
        int w = big ? 4960 : 1600, h = big ? 7016 : 1200;
        Picture pic = Landscape(w, h, 11);
        std::string file = Path(big ? "psnr-a4.jpg" : "psnr.jpg");
        WriteJpeg(pic, file, 90);
        std::vector<uint8_t> data = std::vector<uint8_t>();
        {
            std::string bytes = Slurp(file);
            int jw, jh, jc;
            if (!DecodeJpeg((const uint8_t *)bytes.data(), bytes.size(), jw, jh, jc, data) || jc != 3)
                return false;
        }
        Run r = Exec(PrinthostArgs({file}, true), Path("ph.prn"));
        if (!r.ok)
            return false;
        std::string job = Slurp(Path("ph.prn"));
        xlcheck::Options opt;
        opt.keepOps = false;
        opt.keepPath = false;
        xlcheck::Result res = xlcheck::CheckJob((const uint8_t *)job.data(), job.size(), opt);
        // The image's bands, stacked in order.
        int rw = 0, rh = 0;
        std::vector<uint8_t> got;
        unsigned modes = 0;
        for (const xlcheck::Raster &ra : res.rasters) {
            if (ra.pattern)
                continue;
            if (rw && ra.width != rw)
                continue;
            rw = (int)ra.width;
            modes |= ra.compressions;
            for (size_t b = 0; b < ra.jpeg.size(); ++b) {
                int jw, jh, jc;
                std::vector<uint8_t> px;
                if (!DecodeJpeg(ra.jpeg[b].data(), ra.jpeg[b].size(), jw, jh, jc, px) || jw != rw || jc != 3)
                    return false;
                got.insert(got.end(), px.begin(), px.end());
                rh += jh;
            }
            for (size_t row = 0; row < ra.rows.size(); ++row) {
                std::vector<uint8_t> c = xlcheck::RowColors(ra, row);
                if (c.size() != (size_t)rw * 3)
                    continue;
                got.insert(got.end(), c.begin(), c.end());
                ++rh;
            }
        }
        if (!rw || !rh) {
            std::fprintf(stderr, "psnr: no image in the job\n");
            return false;
        }
        std::vector<double> ref = Resample(data, w, h, rw, rh);
        double se = 0;
        for (size_t i = 0; i < ref.size(); ++i) {
            double d = ref[i] - got[i];
            se += d * d;
        }
        double mse = se / (double)ref.size();
        std::printf("psnr %s %dx%d: printed as %dx%d (compression modes 0x%x), %lld bytes, PSNR %.2f dB\n",
                    big ? "A4 photo" : "photo", w, h, rw, rh, modes, r.bytes, 10 * std::log10(255.0 * 255.0 / mse));
    }
    std::fflush(stdout);
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    int runs = 3;
    std::string keep;
    std::vector<std::string> sets;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc)
            runs = std::max(1, atoi(argv[++i]));
        else if (a == "--printhost" && i + 1 < argc)
            g_printhost = argv[++i];
        else if (a == "--gs" && i + 1 < argc)
            g_gs = argv[++i];
        else if (a == "--keep" && i + 1 < argc)
            keep = argv[++i];
        else if (a == "--jpeg-quality" && i + 1 < argc && atoi(argv[i + 1]) >= 1 && atoi(argv[i + 1]) <= 100)
            g_jpegQuality = atoi(argv[++i]);
        else if (!a.empty() && a[0] != '-')
            sets.push_back(a);
        else {
            std::fprintf(stderr, "usage: bench_gs [--runs N] [--printhost PATH] [--gs PATH] [--keep DIR] "
                                 "[--jpeg-quality Q] [SET...]\n");
            return 2;
        }
    }
    if (sets.empty())
        sets = {"text100", "photos10", "photos10jpeg", "shapes", "text1000"};
    if (!keep.empty()) {
        mkdir(keep.c_str(), 0755);
        g_dir = keep;
    } else {
        char tmpl[] = "/tmp/bench_gs-XXXXXX";
        if (!mkdtemp(tmpl)) {
            perror("mkdtemp");
            return 1;
        }
        g_dir = tmpl;
    }
    // The printer installed before the first timed run.
    if (std::system(("'" + g_printhost + "' -q --state '" + StateDir() + "' --reset-printer").c_str()) != 0)
        std::fprintf(stderr, "printhost could not install its printer in %s\n", StateDir().c_str());
    WriteColourDevMode(Path("colour.dm"), g_jpegQuality);
    WriteColourDevMode(Path("colour75.dm"), kGsJpegQuality);
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) > 0)
        std::printf("load average at start: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    if (g_jpegQuality)
        std::printf("printhost's JPEG quality: %d\n", g_jpegQuality);
    bool ok = true;
    for (const std::string &set : sets) {
        if (!ok)
            break;
        if (set == "text100" || set == "text1000") {
            int pages = set == "text100" ? 100 : 1000;
            TextDocument(pages, set);
            ok = Compare(set.c_str(), pages, runs,
                         {{"printhost", PrinthostArgs({Path(set + ".txt")}, false), Path("ph.prn")},
                          {"gs pxlmono", GsArgs(Path(set + ".ps"), false, 0), Path("gs.prn")}});
        } else if (set == "photos10" || set == "photos10jpeg" || set == "photos50") {
            bool ten = set != "photos50", jpeg = set == "photos10jpeg";
            // The ten photos are made once for both sets.
            static PhotoSet s_ten;
            if (ten && s_ten.files.empty())
                s_ten = MakePhotos(10, 1600, 1200, 9, 4960, 7016, "photo");
            PhotoSet photos = ten ? s_ten : MakePhotos(50, 4000, 3000, 5, 0, 0, "large");
            std::string doc = ten ? "photos10" : set;
            PhotoDocument(photos, doc);
            std::vector<Side> sides;
            if (jpeg) {
                // Like for like: the driver's JPEG at gs's quality against
                // gs's JPEG.
                std::vector<std::string> q75 = PrinthostArgs(photos.files, true);
                std::replace(q75.begin(), q75.end(), Path("colour.dm"), Path("colour75.dm"));
                sides = {{"printhost q75", q75, Path("ph.prn")},
                         {"gs JPEG", GsArgs(Path(doc + ".ps"), true, 2), Path("gs.prn")}};
            } else {
                sides = {{"printhost", PrinthostArgs(photos.files, true), Path("ph.prn")},
                         {"gs pxlcolor", GsArgs(Path(doc + ".ps"), true, 0), Path("gs.prn")}};
            }
            ok = Compare(set.c_str(), (int)photos.files.size(), runs, sides);
        } else if (set == "photoA4") {
            // One photo of the page's size at 600 dpi, drawn at that size
            // from the paper's corner (its margins clipped) by printhost's
            // page script and by gs.
            const int w = 4960, h = 7016;
            const std::string file = Path("a4page.jpg");
            WriteJpeg(Landscape(w, h, 21), file, 90);
            Spit(Path("a4page.page"), "units px\nimage \"" + file + "\" 0 0 " + std::to_string(w) + " " +
                                          std::to_string(h) + "\n");
            char buf[512];
            std::snprintf(buf, sizeof buf,
                          "%%!PS-Adobe-3.0\ngsave 0 0 translate %.3f %.3f scale /DeviceRGB setcolorspace\n"
                          "<< /ImageType 1 /Width %d /Height %d /BitsPerComponent 8 /Decode [0 1 0 1 0 1]\n"
                          "   /ImageMatrix [%d 0 0 %d 0 %d] /DataSource ",
                          kPageW, kPageH, w, h, w, -h, h);
            Spit(Path("a4page.ps"),
                 buf + PsString(file) + " (r) file /DCTDecode filter >> image grestore showpage\n");
            ok = Compare("photoA4", 1, runs,
                         {{"printhost", PrinthostArgs({Path("a4page.page")}, true), Path("ph.prn")},
                          {"gs pxlcolor", GsArgs(Path("a4page.ps"), true, 0), Path("gs.prn")}});
        } else if (set == "shapes") {
            ShapesDocument();
            ok = Compare("shapes", 1, runs,
                         {{"printhost", PrinthostArgs({Path("shapes.page")}, true), Path("ph.prn")},
                          {"gs pxlcolor", GsArgs(Path("shapes.ps"), true, 0), Path("gs.prn")}});
        } else if (set == "pages3000") {
            ok = PageTimes();
        } else if (set == "psnr") {
            ok = Psnr();
        } else {
            std::fprintf(stderr, "unknown set %s\n", set.c_str());
            ok = false;
        }
    }
    if (getloadavg(load, 3) > 0)
        std::printf("load average at end: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    if (keep.empty())
        std::system(("rm -rf '" + g_dir + "'").c_str());
    return ok ? 0 : 1;
}
