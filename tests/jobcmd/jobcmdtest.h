// Helpers of the job-header tests: a job context over a zeroed settings
// record, feature set and device options, whose lines are collected.
#pragma once
#include "pdbase.h"
#include "jobcmd.h"
#include "cipher/uicipher.h"
#include "compile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace jobtest {

inline std::string ReadText(const char *path)
{
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Compiles command-file source text.
inline std::vector<uint8_t> CompileCommands(const std::string &text)
{
    const char *t = getenv("TMPDIR");
    std::string dir = std::string(t ? t : "/tmp") + "/jobcmd_tests_" + std::to_string(getpid());
    mkdir(dir.c_str(), 0700);
    std::string path = dir + "/cmd.zpds";
    std::ofstream(path, std::ios::binary) << text;
    struct Cleanup {
        std::string path, dir;
        ~Cleanup()
        {
            unlink(path.c_str());
            rmdir(dir.c_str());
        }
    } cleanup{path, dir};
    zpdc::Source src = zpdc::ParseSource(path);
    return zpdc::Compile(src, zpdc::Options());
}

// A command set read from bytes in memory.
struct CmdFile {
    std::vector<uint8_t> bytes;
    CMDSET set{};
    explicit CmdFile(std::vector<uint8_t> b) : bytes(std::move(b))
    {
        ZPDFILE f;
        ZpdAttachBuffer(&f, bytes.data(), (DWORD)bytes.size());
        LoadCommandSet(&f, &set);
    }
    ~CmdFile() { FreeCommandSet(&set); }
};

// The job: settings, description and device options, all zero; the lines
// written go to `out`, one entry per write.
struct Job {
    std::unique_ptr<OEMDEV> oem{new OEMDEV()};
    std::unique_ptr<DEVOPTION> dev{new DEVOPTION()};
    std::unique_ptr<FEATURESET> fs{new FEATURESET()};
    CMDSET noCmds{};
    JOBCMDCTX ctx{};
    std::vector<std::string> out;
    std::u16string docName;

    static BOOL Collect(void *pv, const void *pb, DWORD cb)
    {
        static_cast<Job *>(pv)->out.emplace_back((const char *)pb, cb);
        return TRUE;
    }
    explicit Job(const CMDSET *cmds = nullptr)
    {
        noCmds.nEncKeyId = 1;
        InitJobCmdContext(&ctx, cmds ? cmds : &noCmds, fs.get(), oem.get(), dev.get(), Collect, this);
    }
    void SetDocName(const std::u16string &s)
    {
        docName = s;
        ctx.pszDocName = (const WCHAR *)docName.c_str();
    }
    // Expands one template: its result, the line (empty when none).
    std::pair<int, std::string> Expand(const std::string &tpl)
    {
        out.clear();
        int r = ExpandCommandTemplate(&ctx, tpl.c_str());
        EXPECT_LE(out.size(), 1u);
        return {r, out.empty() ? std::string() : out[0]};
    }
    std::string All() const
    {
        std::string s;
        for (auto &l : out)
            s += l;
        return s;
    }
};

// The key file of the source tree as the module's key material, and the
// stored-password cipher settings, for the life of the object.
struct CipherScope {
    CIPHERKEYS keys{};
    bool ok = false;
    explicit CipherScope(LONG mode = UIENC_AES, LONG keyId = 3, LONG modelId = 0)
    {
        std::string text = ReadText(PD_CIPHER_KEYFILE);
        ok = ParseCipherKeys(text.data(), text.size(), &keys) != FALSE;
        if (ok)
            SetCipherKeys(&keys);
        UIENCSETTINGS s = {mode, keyId, modelId};
        SetUIEncryptionSettings(&s);
    }
    ~CipherScope()
    {
        SetCipherKeys(nullptr);
        SetUIEncryptionSettings(nullptr);
    }
};

// Stores a secret as the settings hold it: enciphered with the
// stored-password cipher into a field, its length beside it.
template <size_t N> void StoreSecret(BYTE (&field)[N], SHORT *pLen, const std::string &clear)
{
    BYTE buf[N] = {};
    memcpy(buf, clear.data(), clear.size() < N ? clear.size() : N);
    DWORD n = EncryptUIString(NULL, buf, N);
    ASSERT_GT(n, 0u) << "the secret could not be stored";
    memcpy(field, buf, N);
    *pLen = (SHORT)n;
}

inline void SetText(CHAR *dst, size_t cb, const std::string &s)
{
    memset(dst, 0, cb);
    memcpy(dst, s.data(), s.size() < cb ? s.size() : cb);
}

inline void SetWide(WCHAR *dst, size_t cch, const std::u16string &s)
{
    memset(dst, 0, cch * sizeof(WCHAR));
    for (size_t i = 0; i < s.size() && i < cch; i++)
        dst[i] = (WCHAR)s[i];
}

} // namespace jobtest
