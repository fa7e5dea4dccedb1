// xlcheck: lists a PCL XL print job and reports every grammar error.
//   xlcheck [--stream] [--quiet] FILE
// --stream reads a bare binary stream without PJL and stream header.
// Exit status 0 when the job is well formed, 1 when it is not, 2 on usage.
#include "xlcheck.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

int main(int argc, char **argv)
{
    bool stream = false, quiet = false;
    const char *file = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (!strcmp(argv[i], "--stream"))
            stream = true;
        else if (!strcmp(argv[i], "--quiet"))
            quiet = true;
        else
            file = argv[i];
    }
    if (!file) {
        fprintf(stderr, "usage: xlcheck [--stream] [--quiet] FILE\n");
        return 2;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        fprintf(stderr, "xlcheck: cannot open %s\n", file);
        return 2;
    }
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    xlcheck::Result r = stream ? xlcheck::CheckStream(data.data(), data.size(), false)
                               : xlcheck::CheckJob(data.data(), data.size());
    if (!quiet) {
        for (const std::string &l : r.pjl)
            printf("PJL  %s\n", l.c_str());
        if (!r.header.empty())
            printf("HDR  %s (class %d.%d)\n", r.header.c_str(), r.protocolClass, r.protocolRevision);
        fputs(r.listing.c_str(), stdout);
        for (const xlcheck::Raster &ra : r.rasters)
            printf("%s %lldx%lld, %d bits a pixel, %zu rows decoded\n", ra.pattern ? "pattern" : "image",
                   (long long)ra.width, (long long)ra.height, ra.bitsPerPixel, ra.rows.size());
    }
    printf("%zu operators, %d pages, %zu errors\n", r.ops.size(), r.pages, r.errors.size());
    for (const std::string &e : r.errors)
        printf("error: %s\n", e.c_str());
    return r.errors.empty() ? 0 : 1;
}
