// zpdc: compiles a readable description source (*.zpds) into its binary
// description file, or lists a binary file as readable text.
//
//   zpdc [--strict] [--depfile OUT.d] -o OUT.ZPD SOURCE.zpds
//
// --depfile writes a make-style rule naming the source and every file it
// includes, for the build to rebuild OUT when any of them changes.
//   zpdc --dump FILE.ZPD
#include "compile.h"

#include <cstdio>
#include <cstring>
#include <fstream>

int main(int argc, char **argv)
{
    std::string out, in, dump, depfile;
    zpdc::Options opt;
    for (int i = 1; i < argc; i++) {
        if (!strcmp(argv[i], "-o") && i + 1 < argc)
            out = argv[++i];
        else if (!strcmp(argv[i], "--depfile") && i + 1 < argc)
            depfile = argv[++i];
        else if (!strcmp(argv[i], "--dump") && i + 1 < argc)
            dump = argv[++i];
        else if (!strcmp(argv[i], "--strict"))
            opt.strict = true;
        else if (argv[i][0] != '-' && in.empty())
            in = argv[i];
        else {
            fprintf(stderr, "usage: zpdc [--strict] [--depfile DEP] -o OUT SOURCE | zpdc --dump FILE\n");
            return 2;
        }
    }
    if (!dump.empty()) {
        std::ifstream f(dump, std::ios::binary);
        if (!f) {
            fprintf(stderr, "%s: cannot open the file\n", dump.c_str());
            return 1;
        }
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        std::string text;
        if (!zpdc::Dump(bytes, &text)) {
            fprintf(stderr, "%s: not a description file\n", dump.c_str());
            return 1;
        }
        fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    if (in.empty() || out.empty()) {
        fprintf(stderr, "usage: zpdc [--strict] [--depfile DEP] -o OUT SOURCE | zpdc --dump FILE\n");
        return 2;
    }
    try {
        zpdc::Source src = zpdc::ParseSource(in);
        std::vector<uint8_t> bytes = zpdc::Compile(src, opt);
        for (auto &w : src.warnings)
            fprintf(stderr, "%s\n", w.c_str());
        std::string tmp = out + ".tmp";
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f.write((const char *)bytes.data(), (std::streamsize)bytes.size());
        f.close();
        if (!f || std::rename(tmp.c_str(), out.c_str()) != 0) {
            fprintf(stderr, "%s: cannot write the file\n", out.c_str());
            std::remove(tmp.c_str());
            return 1;
        }
        if (!depfile.empty()) {
            std::ofstream d(depfile, std::ios::binary | std::ios::trunc);
            d << zpdc::DepfileRule(out, src.files);
            d.close();
            if (!d) {
                fprintf(stderr, "%s: cannot write the file\n", depfile.c_str());
                return 1;
            }
        }
    } catch (const zpdc::SourceError &e) {
        fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
