// xlcheck: lists a PCL XL print job and reports every grammar error.
//   xlcheck [--stream] [--quiet] [--digest] [--clips W,H] [--facts DIR] FILE
// --stream reads a bare binary stream without PJL and stream header.
// --digest adds to the listing a digest of each data block and of each
// array it shows in part, so that listings of jobs whose rasters, glyphs
// or texts differ differ too (the reference jobs of tests/refjobs).
// --clips follows the clip in force and reports as an error every mark a
// clip cuts inside the page's printable area, W x H in the units the page
// draws in.
// --facts reports as an error every page whose paper, tray, media type,
// orientation, sides or copies say otherwise than the PJL header, read by
// the command file and description sources of the data folder DIR
// (DIR/pdcmdset.zpds, DIR/pddevdep).
// Exit status 0 when the job is well formed, 1 when it is not, 2 on usage.
// The listing is written as it is read and nothing per operator is kept
// (but with --clips or --facts, which need the operators), so a large job needs little
// more memory than its own size.
#include "clipcheck.h"
#include "jobfacts.h"
#include "xlcheck.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

bool ReadWhole(const char *path, std::vector<uint8_t> *out)
{
    FILE *f = fopen(path, "rb");
    if (!f)
        return false;
    bool ok = fseek(f, 0, SEEK_END) == 0;
    long size = ok ? ftell(f) : -1;
    ok = size >= 0 && fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        out->resize((size_t)size);
        ok = fread(out->data(), 1, out->size(), f) == out->size();
    }
    fclose(f);
    return ok;
}

}  // namespace

int main(int argc, char **argv)
{
    bool stream = false, quiet = false, clips = false, digest = false;
    xlcheck::ClipOptions area;
    const char *file = nullptr, *facts = nullptr;
    bool usage = false;
    for (int i = 1; i < argc; ++i) {
        if (!strcmp(argv[i], "--stream")) {
            stream = true;
        } else if (!strcmp(argv[i], "--quiet")) {
            quiet = true;
        } else if (!strcmp(argv[i], "--digest")) {
            digest = true;
        } else if (!strcmp(argv[i], "--clips") && i + 1 < argc) {
            clips = true;
            double w = 0, h = 0;
            char end = 0;
            usage = usage || sscanf(argv[++i], "%lf,%lf%c", &w, &h, &end) != 2 || w <= 0 || h <= 0;
            area.pageWidth = w;
            area.pageHeight = h;
        } else if (!strcmp(argv[i], "--facts") && i + 1 < argc) {
            facts = argv[++i];
        } else {
            usage = usage || file != nullptr;
            file = argv[i];
        }
    }
    if (!file || usage) {
        fprintf(stderr, "usage: xlcheck [--stream] [--quiet] [--digest] [--clips W,H] [--facts DIR] FILE\n");
        return 2;
    }
    xlcheck::FactWords words;
    std::string err;
    if (facts && !words.LoadData(facts, &err)) {
        fprintf(stderr, "xlcheck: %s\n", err.c_str());
        return 2;
    }
    std::vector<uint8_t> data;
    if (!ReadWhole(file, &data)) {
        fprintf(stderr, "xlcheck: cannot read %s\n", file);
        return 2;
    }
    xlcheck::Options opt;
    opt.keepOps = clips || facts;
    opt.keepPath = opt.keepRasters = opt.keepRows = false;
    opt.digest = digest;
    opt.listing = [quiet](const std::string &line) {
        if (!quiet) {
            fputs(line.c_str(), stdout);
            fputc('\n', stdout);
        }
    };
    xlcheck::Result r = stream ? xlcheck::CheckStream(data.data(), data.size(), false, opt)
                               : xlcheck::CheckJob(data.data(), data.size(), opt);
    printf("%zu operators, %d pages, %zu errors\n", r.opCount, r.pages, r.errorCount);
    for (const std::string &w : r.warnings)
        printf("warning: %s\n", w.c_str());
    for (const std::string &e : r.errors)
        printf("error: %s\n", e.c_str());
    if (r.errorCount > r.errors.size())
        printf("... and %zu errors more\n", r.errorCount - r.errors.size());
    size_t faults = 0;  // cut marks and clashing facts
    if (clips)
        for (const xlcheck::ClipCut &c : xlcheck::FindClipCuts(r, area)) {
            printf("error: cut: %s\n", c.Describe().c_str());
            ++faults;
        }
    if (facts)
        for (const xlcheck::FactClash &c : xlcheck::FindFactClashes(r, words)) {
            printf("error: facts: %s\n", c.Describe().c_str());
            ++faults;
        }
    return r.errorCount == 0 && faults == 0 ? 0 : 1;
}
