// Small deterministic fuzzing driver for targets written against the
// LLVMFuzzerTestOneInput interface.  It runs every seed, then a fixed number
// of mutated inputs (bit flips, byte sets, interesting values, inserts,
// erasures, truncation, splices of two seeds) from a fixed random seed, so a
// CI run is repeatable and bounded.  Under the sanitizer build any
// out-of-bounds access or undefined behaviour aborts the run.
//
// With a time budget (--seconds N, or PD_FUZZ_SECONDS in the environment
// when no --seconds is given) it goes on after the fixed inputs until N
// seconds have passed since the start, now and then mutating the previous
// input again rather than a seed, so that changes pile up.  The random
// sequence is the same on every run with the same fixed count: input number
// k of a longer run is input number k of a shorter one.
//
// When an input brings the program down (a sanitizer report, a trap, a
// signal), the input is written to fuzz-crash-<pid>.bin in the working
// folder and its number is printed; "--only K" with the same fixed count
// runs input K alone (and the seeds not at all).
//
// With a dictionary (--dict FILE, libFuzzer's format: one "token" a line,
// \\, \" and \xNN inside; # starts a comment) a mutation may also put one
// of its tokens into the input; without one the sequence is as it was.
//
//   fuzz_<name> [iterations] [--seconds N] [--only K] [--dict FILE] [seed-file-or-folder ...]
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
extern "C" __attribute__((weak)) void PdFuzzSeeds(std::vector<std::vector<uint8_t>> *seeds);
// Present in the sanitizer build: called before a sanitizer ends the program.
extern "C" __attribute__((weak)) void __sanitizer_set_death_callback(void (*callback)(void));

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

// The dictionary's tokens.
std::vector<std::vector<uint8_t>> g_dict;

int HexDigit(char c)
{
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

void LoadDictionary(const std::string &path)
{
    std::vector<uint8_t> text;
    if (!ReadFile(path, &text)) {
        std::fprintf(stderr, "fuzz: the dictionary %s cannot be read\n", path.c_str());
        std::exit(2);
    }
    std::string all(text.begin(), text.end());
    size_t at = 0;
    while (at < all.size()) {
        size_t end = all.find('\n', at);
        if (end == std::string::npos)
            end = all.size();
        std::string line = all.substr(at, end - at);
        at = end + 1;
        size_t open = line.find('"'), close = line.rfind('"');
        if (line.find_first_not_of(" \t\r") == std::string::npos || line[line.find_first_not_of(" \t")] == '#' ||
            open == std::string::npos || close <= open)
            continue;
        std::vector<uint8_t> token;
        for (size_t i = open + 1; i < close; i++) {
            if (line[i] != '\\' || i + 1 >= close) {
                token.push_back((uint8_t)line[i]);
            } else if (line[i + 1] == 'x' && i + 3 < close && HexDigit(line[i + 2]) >= 0 && HexDigit(line[i + 3]) >= 0) {
                token.push_back((uint8_t)(HexDigit(line[i + 2]) * 16 + HexDigit(line[i + 3])));
                i += 3;
            } else {
                token.push_back((uint8_t)line[++i]);
            }
        }
        if (!token.empty())
            g_dict.push_back(token);
    }
}

void Mutate(std::vector<uint8_t> &v, std::mt19937 &rng, const std::vector<std::vector<uint8_t>> &seeds)
{
    static const uint32_t kInteresting[] = {0, 1, 0x7f, 0x80, 0xff, 0x100, 0x7fff, 0x8000, 0xffff,
                                            0x10000, 0x7fffffff, 0x80000000u, 0xffffffffu};
    int rounds = 1 + (int)(rng() % 8);
    for (int r = 0; r < rounds; r++) {
        switch (rng() % (g_dict.empty() ? 8 : 10)) {
        case 8:
        case 9: {
            // A token of the dictionary, put in (8) or written over (9).
            const auto &t = g_dict[rng() % g_dict.size()];
            size_t at = v.empty() ? 0 : rng() % (v.size() + 1);
            if (at == v.size() || (rng() % 2))
                v.insert(v.begin() + (long)at, t.begin(), t.end());
            else
                for (size_t i = 0; i < t.size() && at + i < v.size(); i++)
                    v[at + i] = t[i];
            break;
        }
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

// The input being run, for the report when it brings the program down.
const std::vector<uint8_t> *g_current = nullptr;
long g_number = -1;

void WriteAll(int fd, const void *p, size_t n)
{
    const char *c = static_cast<const char *>(p);
    while (n) {
        ssize_t w = write(fd, c, n);
        if (w <= 0)
            return;
        c += w;
        n -= (size_t)w;
    }
}

void PutText(const char *s) { WriteAll(2, s, std::strlen(s)); }

// Only async-signal-safe calls from here on.
void SaveCurrent()
{
    char name[64] = "fuzz-crash-";
    char digits[24];
    int n = 0;
    for (unsigned long v = (unsigned long)getpid(); v || !n; v /= 10)
        digits[n++] = (char)('0' + v % 10);
    size_t at = std::strlen(name);
    while (n)
        name[at++] = digits[--n];
    std::memcpy(name + at, ".bin", 5);
    if (g_current) {
        int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            WriteAll(fd, g_current->data(), g_current->size());
            close(fd);
        }
        PutText("fuzz: input ");
        char num[24];
        int k = 0;
        for (unsigned long v = g_number < 0 ? 0 : (unsigned long)g_number; v || !k; v /= 10)
            num[k++] = (char)('0' + v % 10);
        while (k)
            WriteAll(2, &num[--k], 1);
        PutText(g_number < 0 ? " (a seed)" : "");
        PutText(" brought the program down; it is in ");
        PutText(name);
        PutText("\n");
        g_current = nullptr;   // once
    }
}

void OnFatal(int sig)
{
    SaveCurrent();
    std::signal(sig, SIG_DFL);
    raise(sig);
}

void Run(const std::vector<uint8_t> &v, long number)
{
    g_current = &v;
    g_number = number;
    LLVMFuzzerTestOneInput(v.data(), v.size());
    g_current = nullptr;
}

}  // namespace

int main(int argc, char **argv)
{
    long iterations = 10000;
    double seconds = 0;
    long only = -1;
    std::vector<std::vector<uint8_t>> seeds;
    if (const char *env = std::getenv("PD_FUZZ_SECONDS"))
        seconds = std::strtod(env, nullptr);
    bool haveIterations = false;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--seconds" && i + 1 < argc) {
            seconds = std::strtod(argv[++i], nullptr);
        } else if (a == "--dict" && i + 1 < argc) {
            LoadDictionary(argv[++i]);
        } else if (a == "--only" && i + 1 < argc) {
            only = std::strtol(argv[++i], nullptr, 10);
        } else if (!haveIterations && !a.empty() && a.find_first_not_of("0123456789") == std::string::npos) {
            iterations = std::strtol(a.c_str(), nullptr, 10);
            haveIterations = true;
        } else {
            AddSeeds(a, &seeds);
        }
    }
    // Signals a sanitizer already handles keep its handler (and its report);
    // its death callback saves the input then.
    if (__sanitizer_set_death_callback)
        __sanitizer_set_death_callback(SaveCurrent);
    for (int sig : {SIGABRT, SIGSEGV, SIGBUS, SIGILL, SIGFPE}) {
        struct sigaction old = {};
        if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_DFL)
            std::signal(sig, OnFatal);
    }

    if (PdFuzzSeeds)
        PdFuzzSeeds(&seeds);
    if (seeds.empty())
        seeds.push_back({});
    auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    if (only < 0)
        for (auto &s : seeds)
            Run(s, -1);
    std::mt19937 rng(12345);
    std::vector<uint8_t> previous;
    long done = 0;
    for (long i = 0;; i++) {
        bool fixed = i < iterations;
        if (only >= 0 ? i > only : !fixed && elapsed() >= seconds)
            break;
        // the fixed inputs always start from a seed; the budgeted ones now
        // and then from the input before
        std::vector<uint8_t> v = (!fixed && !previous.empty() && rng() % 4 == 0) ? previous
                                                                                  : seeds[rng() % seeds.size()];
        Mutate(v, rng, seeds);
        if (only < 0 || i == only) {
            Run(v, i);
            done++;
        }
        previous.swap(v);
    }
    std::printf("fuzz: %zu seeds, %ld mutated inputs in %.1f s, no fault\n", seeds.size(), done, elapsed());
    return 0;
}
