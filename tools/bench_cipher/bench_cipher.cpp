// bench_cipher [seconds per figure]
//
// Times SHA-256, AES-256-CBC (both ways) and DES-ECB of the driver on the
// block sizes `openssl speed` uses, runs `openssl speed -evp sha256` and
// `openssl speed -evp aes-256-cbc` (with and without -decrypt) on the same
// machine, and prints both figures and their ratio (driver / OpenSSL).
#include "pdbase.h"
#include "cipher/cipherprim.h"

#include <chrono>
#include <map>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

const int kSizes[] = {16, 64, 256, 1024, 8192, 16384};
const int kNumSizes = sizeof(kSizes) / sizeof(kSizes[0]);

typedef void (*WorkFn)(BYTE *buf, size_t n);

AES256KEY g_aes;
DESKEY g_des;
BYTE g_iv[16];
BYTE g_digest[32];

void DoSha(BYTE *buf, size_t n) { Sha256Digest(buf, n, g_digest); }
void DoAesEnc(BYTE *buf, size_t n) { AesCbcEncrypt(&g_aes, g_iv, buf, n); }
void DoAesDec(BYTE *buf, size_t n) { AesCbcDecrypt(&g_aes, g_iv, buf, n); }
void DoDes(BYTE *buf, size_t n)
{
    for (size_t i = 0; i + 8 <= n; i += 8)
        DesCryptBlock(&g_des, buf + i, buf + i);
}

// Bytes per second of fn on blocks of n bytes, run for about `seconds`.
double Throughput(WorkFn fn, size_t n, double seconds)
{
    std::vector<BYTE> buf(n, 0x5A);
    using Clock = std::chrono::steady_clock;
    long long calls = 0;
    auto start = Clock::now();
    double elapsed = 0;
    long long batch = 1;
    while (elapsed < seconds) {
        for (long long i = 0; i < batch; i++)
            fn(buf.data(), n);
        calls += batch;
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        if (batch < (1 << 20))
            batch *= 2;
    }
    return (double)calls * (double)n / elapsed;
}

// The "+F:" line of `openssl speed -mr`: bytes per second for each size.
bool OpenSslSpeed(const std::string &args, double out[kNumSizes], int seconds)
{
    std::string cmd = "openssl speed -mr -seconds " + std::to_string(seconds) + " " + args + " 2>/dev/null";
    FILE *p = popen(cmd.c_str(), "r");
    if (!p)
        return false;
    char line[1024];
    bool found = false;
    while (fgets(line, sizeof(line), p)) {
        if (strncmp(line, "+F:", 3) != 0)
            continue;
        // +F:<index>:<name>:<v16>:<v64>:...
        char *s = line;
        for (int colons = 0; colons < 3 && s; colons++)
            s = strchr(s + 1, ':');
        for (int i = 0; i < kNumSizes && s; i++) {
            out[i] = strtod(s + 1, NULL);
            s = strchr(s + 1, ':');
            found = i == kNumSizes - 1;
        }
    }
    pclose(p);
    return found;
}

void Report(const char *name, WorkFn fn, const char *opensslArgs, double seconds)
{
    double theirs[kNumSizes] = {};
    bool have = opensslArgs && OpenSslSpeed(opensslArgs, theirs, seconds < 1 ? 1 : (int)seconds);
    printf("\n%s\n%8s %14s %14s %8s\n", name, "bytes", "driver MB/s", "openssl MB/s", "ratio");
    for (int i = 0; i < kNumSizes; i++) {
        double mine = Throughput(fn, (size_t)kSizes[i], seconds);
        if (have)
            printf("%8d %14.1f %14.1f %8.3f\n", kSizes[i], mine / 1e6, theirs[i] / 1e6, mine / theirs[i]);
        else
            printf("%8d %14.1f %14s %8s\n", kSizes[i], mine / 1e6, "-", "-");
    }
}

} // namespace

int main(int argc, char **argv)
{
    double seconds = argc > 1 ? atof(argv[1]) : 1.0;
    if (seconds <= 0)
        seconds = 1.0;
    BYTE key[32];
    for (int i = 0; i < 32; i++)
        key[i] = (BYTE)(i * 11 + 3);
    Aes256ExpandKey(&g_aes, key);
    DesSetKey(&g_des, key, FALSE);

    printf("Throughput of the driver's primitives and of OpenSSL (%.1f s per figure)\n", seconds);
    Report("SHA-256", DoSha, "-evp sha256", seconds);
    Report("AES-256-CBC encipher", DoAesEnc, "-evp aes-256-cbc", seconds);
    Report("AES-256-CBC decipher", DoAesDec, "-evp aes-256-cbc -decrypt", seconds);
    Report("DES-ECB (driver only)", DoDes, NULL, seconds);
    return 0;
}
