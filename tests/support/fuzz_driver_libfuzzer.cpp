// The seed hook of a fuzz target under clang's libFuzzer (-DPD_LIBFUZZER=ON).
// libFuzzer has its own main and never calls PdFuzzSeeds; here, before it
// reads its arguments, the target's built-in seeds and the seeds named in
// PD_FUZZ_SEED_FILES (files or folders, separated by ';'; a folder gives
// every file in it and below, in name order, as the project's own driver
// reads it) are written into a fresh folder that is added to the command
// line as a corpus folder, so fuzzing starts from them as it does under the
// project's own driver.  A run of given input files (no folder named) gets
// no seed folder.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

extern "C" __attribute__((weak)) void PdFuzzSeeds(std::vector<std::vector<uint8_t>> *seeds);

namespace {

std::vector<char *> g_args;
std::string g_corpus;

void Write(const std::string &path, const std::vector<uint8_t> &bytes)
{
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char *>(bytes.data()), (std::streamsize)bytes.size());
}

// The seed folder goes when the run ends (libFuzzer ends by exit).
void RemoveCorpus()
{
    for (size_t i = 0;; ++i)
        if (std::remove((g_corpus + "/seed-" + std::to_string(i)).c_str()) != 0)
            break;
    rmdir(g_corpus.c_str());
}

// The seeds of a file, or of every file in a folder and below (in name
// order); what cannot be read gives none.
void AddSeeds(const std::string &path, std::vector<std::vector<uint8_t>> *seeds)
{
    struct stat st;
    if (path.empty() || stat(path.c_str(), &st) != 0)
        return;
    if (S_ISDIR(st.st_mode)) {
        DIR *d = opendir(path.c_str());
        if (!d)
            return;
        std::vector<std::string> names;
        while (dirent *e = readdir(d))
            if (e->d_name[0] != '.')
                names.push_back(path + "/" + e->d_name);
        closedir(d);
        std::sort(names.begin(), names.end());
        for (const std::string &n : names)
            AddSeeds(n, seeds);
        return;
    }
    if (!S_ISREG(st.st_mode))
        return;
    std::ifstream f(path, std::ios::binary);
    if (f)
        seeds->emplace_back(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

}  // namespace

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// libFuzzer's own link puts the C++ library before the shared sanitizer
// runtime in the program's list of libraries, which the runtime would
// refuse at start; the runtime is still the first to intercept.
extern "C" const char *__asan_default_options()
{
    return "verify_asan_link_order=0";
}
#endif
#endif

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    std::vector<std::vector<uint8_t>> seeds;
    if (PdFuzzSeeds)
        PdFuzzSeeds(&seeds);
    if (const char *files = std::getenv("PD_FUZZ_SEED_FILES")) {
        std::string list = files;
        size_t at = 0;
        while (at <= list.size()) {
            size_t end = list.find(';', at);
            if (end == std::string::npos)
                end = list.size();
            AddSeeds(list.substr(at, end - at), &seeds);
            at = end + 1;
        }
    }
    // Files named on the command line are inputs to run once each, which
    // libFuzzer does only when no folder stands beside them.
    for (int i = 1; i < *argc; ++i) {
        struct stat st;
        if ((*argv)[i][0] != '-' && stat((*argv)[i], &st) == 0 && S_ISREG(st.st_mode))
            return 0;
    }
    if (seeds.empty())
        return 0;
    const char *tmp = std::getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/pdfuzz-seeds-XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back(0);
    if (!mkdtemp(buf.data()))
        return 0;
    g_corpus = buf.data();
    for (size_t i = 0; i < seeds.size(); ++i)
        Write(g_corpus + "/seed-" + std::to_string(i), seeds[i]);
    std::atexit(RemoveCorpus);
    g_args.assign(*argv, *argv + *argc);
    g_args.push_back(&g_corpus[0]);
    g_args.push_back(nullptr);
    *argc = (int)g_args.size() - 1;
    *argv = g_args.data();
    return 0;
}
