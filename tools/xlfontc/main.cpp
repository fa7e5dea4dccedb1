// xlfontc: builds the resources of the resident font module.
//
//   xlfontc FAMILIES METRICS OUTDIR     resource files and xlfontres.rc
//   xlfontc --repertoire OUT.inc        the Japanese repertoire's runs as C++
#include "xlfontc.h"

#include <cstdio>
#include <cstring>
#include <fstream>

int main(int argc, char **argv)
{
    if (argc == 3 && !strcmp(argv[1], "--repertoire")) {
        std::ofstream f(argv[2], std::ios::binary);
        f << xlfontc::RepertoireTable(xlfontc::JapaneseRepertoire());
        return f ? 0 : 1;
    }
    if (argc != 4) {
        fprintf(stderr, "usage: xlfontc FAMILIES METRICS OUTDIR | xlfontc --repertoire OUT\n");
        return 2;
    }
    std::vector<xlfontc::Font> fonts;
    std::string error;
    if (!xlfontc::ReadFonts(argv[1], argv[2], &fonts, &error) || !xlfontc::WriteResources(fonts, argv[3], &error)) {
        fprintf(stderr, "xlfontc: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
