// Small deterministic fuzzing driver for targets written against the
// LLVMFuzzerTestOneInput interface.  It runs every seed, then a fixed number
// of mutated inputs (bit flips, byte sets, interesting values, inserts,
// erasures, truncation, splices of two seeds) from a fixed random seed, so a
// CI run is repeatable and bounded.  Under the sanitizer build any
// out-of-bounds access or undefined behaviour aborts the run.
//
//   fuzz_<name> [iterations] [seed-file-or-folder ...]
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
extern "C" __attribute__((weak)) void PdFuzzSeeds(std::vector<std::vector<uint8_t>> *seeds);

namespace {

bool ReadFile(const std::string &path, std::vector<uint8_t> *out)
{
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out->insert(out->end(), buf, buf + n);
    std::fclose(f);
    return true;
}

void AddSeeds(const std::string &path, std::vector<std::vector<uint8_t>> *seeds)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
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
        for (auto &n : names)
            AddSeeds(n, seeds);
        return;
    }
    std::vector<uint8_t> v;
    if (ReadFile(path, &v))
        seeds->push_back(std::move(v));
}

void Mutate(std::vector<uint8_t> &v, std::mt19937 &rng, const std::vector<std::vector<uint8_t>> &seeds)
{
    static const uint32_t kInteresting[] = {0, 1, 0x7f, 0x80, 0xff, 0x100, 0x7fff, 0x8000, 0xffff,
                                            0x10000, 0x7fffffff, 0x80000000u, 0xffffffffu};
    int rounds = 1 + (int)(rng() % 8);
    for (int r = 0; r < rounds; r++) {
        switch (rng() % 8) {
        case 0:
            if (!v.empty())
                v[rng() % v.size()] ^= (uint8_t)(1u << (rng() % 8));
            break;
        case 1:
            if (!v.empty())
                v[rng() % v.size()] = (uint8_t)rng();
            break;
        case 2:
            if (v.size() >= 4) {
                uint32_t x = kInteresting[rng() % (sizeof kInteresting / sizeof kInteresting[0])];
                size_t at = rng() % (v.size() - 3);
                size_t width = (rng() % 2) ? 4 : 2;
                for (size_t i = 0; i < width; i++)
                    v[at + i] = (uint8_t)(x >> (8 * i));
            }
            break;
        case 3: {
            size_t at = v.empty() ? 0 : rng() % (v.size() + 1);
            size_t n = 1 + rng() % 16;
            v.insert(v.begin() + (long)at, n, (uint8_t)rng());
            break;
        }
        case 4:
            if (!v.empty()) {
                size_t at = rng() % v.size();
                size_t n = 1 + rng() % std::min<size_t>(16, v.size() - at);
                v.erase(v.begin() + (long)at, v.begin() + (long)(at + n));
            }
            break;
        case 5:
            if (!v.empty())
                v.resize(rng() % v.size());
            break;
        case 6:
            if (!seeds.empty()) {
                const auto &o = seeds[rng() % seeds.size()];
                if (!o.empty() && !v.empty()) {
                    size_t from = rng() % o.size();
                    size_t n = 1 + rng() % std::min<size_t>(64, o.size() - from);
                    size_t at = rng() % v.size();
                    for (size_t i = 0; i < n && at + i < v.size(); i++)
                        v[at + i] = o[from + i];
                }
            }
            break;
        default:
            if (v.size() >= 2) {
                size_t a = rng() % v.size(), b = rng() % v.size();
                std::swap(v[a], v[b]);
            }
            break;
        }
    }
}

}  // namespace

int main(int argc, char **argv)
{
    long iterations = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 10000;
    std::vector<std::vector<uint8_t>> seeds;
    for (int i = 2; i < argc; i++)
        AddSeeds(argv[i], &seeds);
    if (PdFuzzSeeds)
        PdFuzzSeeds(&seeds);
    if (seeds.empty())
        seeds.push_back({});
    for (auto &s : seeds)
        LLVMFuzzerTestOneInput(s.data(), s.size());
    std::mt19937 rng(12345);
    for (long i = 0; i < iterations; i++) {
        std::vector<uint8_t> v = seeds[rng() % seeds.size()];
        Mutate(v, rng, seeds);
        LLVMFuzzerTestOneInput(v.data(), v.size());
    }
    std::printf("fuzz: %zu seeds, %ld mutated inputs, no fault\n", seeds.size(), iterations);
    return 0;
}
