// bench_codepage [megabytes] [rounds]
//
// Times MultiByteToWideChar and WideCharToMultiByte with CP_UTF8 on a text
// of the given size (10 MB by default) shaped like a large settings file:
// key=value lines, mostly ASCII, with accented and Japanese values and now
// and then a character outside the basic plane.  Each figure is the best of
// the rounds (3 by default) of the two-call protocol: the size, then the
// conversion into a buffer of that size (made once, before the rounds).
#include <windows.h>

#include <chrono>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <vector>

namespace {

double Seconds(std::chrono::steady_clock::time_point a)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
}

} // namespace

int main(int argc, char **argv)
{
    const double mb = argc > 1 ? atof(argv[1]) : 10.0;
    const int rounds = argc > 2 ? atoi(argv[2]) : 3;
    const size_t target = (size_t)(mb * 1024 * 1024);
    std::string text;
    text.reserve(target + 128);
    const char *values[] = {"\"Confidential\"", "\"caf\xc3\xa9 cr\xc3\xa8me\"", "\"\xe7\xa4\xbe\xe5\x86\x85\xe7\xa7\x98\"",
                            "\"\xf0\x9f\x96\xa8 printer\"", "1", "2100"};
    for (unsigned i = 0; text.size() < target; i++) {
        char line[96];
        snprintf(line, sizeof line, "nSetting%u=%s\r\n", i, values[i % 6]);
        text += line;
    }
    const int cb = (int)text.size();
    // The buffers are made (and their pages touched) once, outside the
    // timed calls: the figures are the conversions' own.
    int cch = MultiByteToWideChar(CP_UTF8, 0, text.data(), cb, nullptr, 0);
    std::vector<WCHAR> w((size_t)cch);
    MultiByteToWideChar(CP_UTF8, 0, text.data(), cb, w.data(), cch);
    int back = WideCharToMultiByte(CP_UTF8, 0, w.data(), cch, nullptr, 0, nullptr, nullptr);
    std::vector<char> b((size_t)back);
    double bestDecode = 1e9, bestEncode = 1e9;
    for (int r = 0; r < rounds; r++) {
        auto t = std::chrono::steady_clock::now();
        int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), cb, nullptr, 0);
        if (n != cch || MultiByteToWideChar(CP_UTF8, 0, text.data(), cb, w.data(), n) != cch) {
            fprintf(stderr, "decode failed\n");
            return 1;
        }
        double d = Seconds(t);
        t = std::chrono::steady_clock::now();
        n = WideCharToMultiByte(CP_UTF8, 0, w.data(), cch, nullptr, 0, nullptr, nullptr);
        if (n != back || WideCharToMultiByte(CP_UTF8, 0, w.data(), cch, b.data(), n, nullptr, nullptr) != back) {
            fprintf(stderr, "encode failed\n");
            return 1;
        }
        double e = Seconds(t);
        if (std::string(b.begin(), b.end()) != text) {
            fprintf(stderr, "the text did not come back\n");
            return 1;
        }
        bestDecode = d < bestDecode ? d : bestDecode;
        bestEncode = e < bestEncode ? e : bestEncode;
    }
    printf("UTF-8 text of %.1f MB (%d bytes, %d UTF-16 units), best of %d\n", cb / 1048576.0, cb, cch, rounds);
    printf("  MultiByteToWideChar  size + convert  %8.1f ms  %7.1f MB/s\n", bestDecode * 1e3,
           cb / 1048576.0 / bestDecode);
    printf("  WideCharToMultiByte  size + convert  %8.1f ms  %7.1f MB/s\n", bestEncode * 1e3,
           back / 1048576.0 / bestEncode);
    return 0;
}
