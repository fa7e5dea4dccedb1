// Helpers of the cipher tests.
#pragma once
#include "pdbase.h"
#include "cipher/uicipher.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline std::vector<BYTE> Hex(const std::string &s)
{
    std::vector<BYTE> out;
    for (size_t i = 0; i + 1 < s.size(); i += 2)
        out.push_back((BYTE)std::stoi(s.substr(i, 2), nullptr, 16));
    return out;
}

inline std::string ToHex(const BYTE *p, size_t n)
{
    static const char d[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; i++) {
        s += d[p[i] >> 4];
        s += d[p[i] & 15];
    }
    return s;
}

inline std::string ToHex(const std::vector<BYTE> &v) { return ToHex(v.data(), v.size()); }

inline std::string ReadFileText(const char *path)
{
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Installs the key file of the source tree as the module's key material for
// the life of the object.
struct CipherKeysFromSourceTree {
    CIPHERKEYS keys{};
    bool ok = false;
    CipherKeysFromSourceTree()
    {
        std::string text = ReadFileText(PD_CIPHER_KEYFILE);
        ok = ParseCipherKeys(text.data(), text.size(), &keys) != FALSE;
        if (ok)
            SetCipherKeys(&keys);
    }
    ~CipherKeysFromSourceTree() { SetCipherKeys(nullptr); }
};

// Sets the module's cipher settings for the life of the object.
struct UISettingsScope {
    explicit UISettingsScope(LONG mode, LONG keyId = 0, LONG modelId = 0)
    {
        UIENCSETTINGS s = {mode, keyId, modelId};
        SetUIEncryptionSettings(&s);
    }
    ~UISettingsScope() { SetUIEncryptionSettings(nullptr); }
};
