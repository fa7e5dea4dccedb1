// Secrets: stored with the stored-password cipher, sent in the job header
// enciphered for the device, and read back by OpenSSL from the key file
// alone.
#include "jobcmdtest.h"

#include <stdio.h>
#include <string.h>
#include <strings.h>

namespace {

using namespace jobtest;

// The loop variable is unsigned so that bytes from 0x80 up index the table with 0 to 15 instead of
// a negative number. Byte 0x4B becomes "4b".
std::string Hex(const std::string &s)
{
    static const char d[] = "0123456789abcdef";
    std::string h;
    for (unsigned char c : s) {
        h += d[c >> 4];
        h += d[c & 15];
    }
    return h;
}

// Reads the digits in pairs and takes either case, so "4B" gives the byte 0x4B. An odd last digit
// is dropped, and a pair such as "zz" makes std::stoi throw.
std::string Unhex(const std::string &h)
{
    std::string s;
    for (size_t i = 0; i + 1 < h.size(); i += 2)
        s += (char)std::stoi(h.substr(i, 2), nullptr, 16);
    return s;
}

// Deciphering goes through the openssl program instead of the tested code, so a mistake made alike
// in both directions would still show. The key material does come from the tested code's own table
// lookups.
class Secrets : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp keeps the test body from running, so the tests can rely on the
        // program, the cipher and the directory being there.
        ASSERT_EQ(access("/usr/bin/openssl", X_OK), 0) << "openssl is not installed";
        ASSERT_TRUE(cipher.ok);
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/jobcmd_ossl_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    // rmdir removes an empty directory only, so both work files go first. A file that was not made
    // just makes its unlink fail, which is ignored.
    void TearDown() override
    {
        unlink((dir + "/in").c_str());
        unlink((dir + "/out").c_str());
        rmdir(dir.c_str());
    }
    // Passes input and output through files, since the data is binary, and keeps the pipe for
    // messages. With inputLast the input file is a trailing operand, the form dgst takes; enc
    // takes it after -in.
    std::string OpenSsl(const std::string &args, const std::string &input, bool inputLast = false)
    {
        std::string in = dir + "/in", out = dir + "/out";
        std::ofstream(in, std::ios::binary | std::ios::trunc) << input;
        // Without this, a run that fails before writing would hand back the result of the previous
        // call.
        unlink(out.c_str());
        std::string cmd = "/usr/bin/openssl " + args +
                          (inputLast ? " -out " + out + " " + in : " -in " + in + " -out " + out) + " 2>&1";
        FILE *p = popen(cmd.c_str(), "r");
        std::string msg;
        char buf[256];
        // Reading to the end before pclose lets the program finish its messages; a null p skips
        // the loop and is reported by the check below.
        while (p && fgets(buf, sizeof buf, p))
            msg += buf;
        EXPECT_EQ(p ? pclose(p) : -1, 0) << cmd << "\n" << msg;
        return ReadText(out.c_str());
    }
    // With -r the digest comes first on the line and the file name after it; the first 64
    // characters are the 32 digest bytes in hexadecimal.
    std::string Sha256Hex(const std::string &s) { return OpenSsl("dgst -sha256 -r", s, true).substr(0, 64); }

    // AES-256-CBC with key = SHA-256 of key-text characters 1-10 and IV the
    // first half of SHA-256 of characters 11-20; the pad removed.
    std::string AesOpen(const std::string &keyText, const std::string &cipherText)
    {
        // The IV is cut to 32 hexadecimal digits, which is 16 bytes, one AES block. The key keeps
        // all 64 digits for its 256 bits.
        std::string key = Sha256Hex(keyText.substr(0, 10)), iv = Sha256Hex(keyText.substr(10, 10)).substr(0, 32);
        // The pad differs from the one OpenSSL checks for, so -nopad leaves it in the output and
        // the code below takes it off.
        std::string padded = OpenSsl("enc -d -aes-256-cbc -nopad -K " + key + " -iv " + iv, cipherText);
        EXPECT_FALSE(padded.empty());
        if (padded.empty())
            return "";
        // A pad byte holds the pad length less one: 10 characters are followed by 6 pad bytes, the
        // last being 5, and 5 + 1 = 6 bytes come off.
        size_t pad = (unsigned char)padded.back() + 1;
        EXPECT_LE(pad, 16u);
        // A pad longer than the text removes nothing; the subtraction would otherwise wrap around.
        return padded.substr(0, padded.size() - (pad <= padded.size() ? pad : 0));
    }
    // DES-ECB with the table key; the '+' fill and the pad block removed.
    std::string DesOpen(LONG keyId, LONG modelId, const std::string &cipherText)
    {
        BYTE key[8];
        EXPECT_TRUE(GetDesKeyById(keyId, modelId, key));
        // OpenSSL keeps single DES in its legacy provider. Naming a provider stops the default one
        // from loading by itself, so both are named.
        std::string plain = OpenSsl("enc -d -des-ecb -nopad -provider legacy -provider default -K " +
                                        Hex(std::string((char *)key, 8)),
                                    cipherText);
        EXPECT_EQ(plain.size(), 72u);
        EXPECT_EQ(plain.substr(64), std::string(8, '\x08')) << "the pad block";
        std::string text = plain.substr(0, 64);
        // Clear text that itself ends in '+' cannot be told from the fill, so secrets checked
        // through DesOpen must not end in that character.
        while (!text.empty() && text.back() == '+')
            text.pop_back();
        return text;
    }
    // Gives the key text in the order AesOpen expects: the table holds it permuted, and
    // PermuteAesKeyText writes the usable order into its first argument.
    std::string TableKeyText(LONG keyId, LONG modelId)
    {
        CHAR raw[CIPHER_KEYTEXT_LEN + 1], text[CIPHER_KEYTEXT_LEN + 1];
        EXPECT_TRUE(GetAesKeyTextById(keyId, modelId, raw));
        PermuteAesKeyText(text, raw);
        return text;
    }

    CipherScope cipher;
    std::string dir;
};

// The doubled backslashes reach the template as \" and \r\n and are resolved there. The fields
// after the source are the maximum length, the character code and the cipher word.
const char kSecTpl[] = "\"@PJL SET HOLDPASSWORD=\\\"%s{Set(SecPassword),-1,,AES}\\\"\\r\\n\"";

TEST_F(Secrets, AesDeviceGetsHexThatOpenSslReadsBack)
{
    Job j;
    j.fs->byMachineEncryption = 1;
    j.ctx.bOpMachine = TRUE;
    SetText(j.ctx.szOpMachine, 32, "MERLIN-35");  // key id 3, model id 2 in the key file
    // Lengths 10, 12 and 63 give one, one and four AES blocks. The second holds a blank, a plus
    // and a quote; in a value sent without cipher the quote would turn into an apostrophe.
    for (const std::string &clear : std::vector<std::string>{"0123456789", "pass word+\"x", std::string(63, 'z')}) {
        SCOPED_TRACE(clear);
        StoreSecret(j.oem->bySecurePrintPass, &j.oem->nSecurePrintPassLen, clear);
        auto got = j.Expand(kSecTpl);
        ASSERT_EQ(got.first, 1);
        const std::string head = "@PJL SET HOLDPASSWORD=\"";
        ASSERT_EQ(got.second.compare(0, head.size(), head), 0);
        // The 3 stands for the closing quote, CR and LF.
        std::string hex = got.second.substr(head.size(), got.second.size() - head.size() - 3);
        // A pad of at least one byte is added, so 63 characters make 63 / 16 + 1 = 4 blocks, or
        // 128 digits.
        EXPECT_EQ(hex.size(), (clear.size() / 16 + 1) * 32);
        EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos) << "upper-case hexadecimal";
        EXPECT_EQ(AesOpen(TableKeyText(3, 2), Unhex(hex)), clear) << "the secret is enciphered whole, never made safe";
    }
}

TEST_F(Secrets, BlockDeviceGets72BytesThatOpenSslReadsBack)
{
    Job j;
    j.fs->byMachineEncryption = 2;
    // the machine table of the description names the family
    MACHINEPAIR pairs[2] = {};
    strcpy(pairs[0].szKey, "EncryptionKey");
    strcpy(pairs[0].szValue, "CURLEW-34");  // key id 3, model id 4
    MACHINEINFO machines[2] = {};
    strcpy(machines[0].szName, "OpMachine2");
    machines[0].nPairs = 2;
    machines[0].pPairs = pairs;
    j.fs->pMachineInfo = machines;
    j.fs->nMachineInfo = 2;
    j.ctx.bOpMachine = TRUE;
    SetText(j.ctx.szOpMachine, 32, "opmachine2");
    const std::string clear = "0123456789";
    StoreSecret(j.oem->bySecurePrintPass, &j.oem->nSecurePrintPassLen, clear);
    // The maximum of 10 equals the length of the secret, while the 72 bytes sent exceed it.
    auto got = j.Expand("\"@PJL SET HOLDPASSWORD=%s{Set(SecPassword),10,,DES}\\r\\n\"");
    ASSERT_EQ(got.first, 1);
    const std::string head = "@PJL SET HOLDPASSWORD=";
    ASSERT_EQ(got.second.size(), head.size() + 72 + 2);
    EXPECT_EQ(DesOpen(3, 4, got.second.substr(head.size(), 72)), clear);
}

TEST_F(Secrets, LimitAppliesToTheClearValueAndCipherTextIsNeverCut)
{
    Job j;
    j.fs->byMachineEncryption = 1;
    StoreSecret(j.oem->bySecurePrintPass, &j.oem->nSecurePrintPassLen, "abcdefgh");
    auto got = j.Expand("\"%s{Set(SecPassword),4,,AES}\"");
    ASSERT_EQ(got.first, 1);
    EXPECT_EQ(got.second.size(), 32u);
    // no machine keyword: the job's pair of the command set (key id 1, model 0)
    EXPECT_EQ(AesOpen(TableKeyText(1, 0), Unhex(got.second)), "abcd");

    // "DES" fixes max at 72 but the AES device's hex of a 40-character
    // secret (96 characters) is sent whole
    StoreSecret(j.oem->bySecurePrintPass, &j.oem->nSecurePrintPassLen, std::string(40, 'k'));
    // The device's encryption kind decides the cipher, not the word in the placeholder. 40
    // characters make 3 blocks, 48 bytes, 96 digits.
    got = j.Expand("\"%s{Set(SecPassword),-1,,DES}\"");
    EXPECT_EQ(got.second.size(), 96u);
    EXPECT_EQ(AesOpen(TableKeyText(1, 0), Unhex(got.second)), std::string(40, 'k'));
}

TEST_F(Secrets, ASecretTooLongForTheBlockFailsItsLine)
{
    Job j;
    j.fs->byMachineEncryption = 2;
    StoreSecret(j.oem->byUserPass, &j.oem->nUserPassLen, std::string(70, 'p'));
    auto got = j.Expand("\"[%s{Set(RecipientPassword),-1,,DES}]\"");
    EXPECT_EQ(got.first, 0);
    EXPECT_TRUE(j.out.empty()) << "never a cut secret";
    // 64 characters fill the text part of the block exactly, with no '+' fill, so this is the
    // longest secret that passes.
    StoreSecret(j.oem->byUserPass, &j.oem->nUserPassLen, std::string(64, 'p'));
    got = j.Expand("\"[%s{Set(RecipientPassword),-1,,DES}]\"");
    EXPECT_EQ(got.first, 1);
    EXPECT_EQ(DesOpen(1, 0, got.second.substr(1, 72)), std::string(64, 'p'));
}

TEST_F(Secrets, BinaryValueInANonLastPlaceholderKeepsItsLength)
{
    // find a secret whose block cipher text holds a zero byte
    std::string clear;
    // Key id 1 and model 0 are the pair the job below falls back to, and ECB has no IV, so the
    // cipher text found here is the one the job will send.
    for (int i = 0; i < 400 && clear.empty(); i++) {
        BYTE buf[512] = {};
        std::string s = "pw" + std::to_string(i);
        memcpy(buf, s.data(), s.size());
        ASSERT_EQ(EncryptCommandValueDes(buf, sizeof buf, 1, 0), 72);
        if (memchr(buf, 0, 72))
            clear = s;
    }
    ASSERT_FALSE(clear.empty());
    Job j;
    j.fs->byMachineEncryption = 2;
    j.oem->nCopies = 7;
    StoreSecret(j.oem->bySecurePrintPass, &j.oem->nSecurePrintPassLen, clear);
    auto got = j.Expand("\"%s{Set(SecPassword),-1,,DES}|%s{Set(Copies),-1,,}\"");
    ASSERT_EQ(got.first, 1);
    // Cipher text measured as a C string would end at its zero byte, and the second value would
    // then land too early.
    ASSERT_EQ(got.second.size(), 72u + 2u);
    EXPECT_EQ(got.second.substr(72), "|7");
    EXPECT_EQ(DesOpen(1, 0, got.second.substr(0, 72)), clear);
}

TEST_F(Secrets, DeviceKeyTextOfThePrinter)
{
    Job j;
    j.fs->byMachineEncryption = 1;
    j.fs->caps.bEncryptionKey = 1;
    const std::string deviceKey = "Dk4fR9sT2uV7wX0yZ1aB";
    BYTE buf[DEVOPTION_KEY_BYTES] = {};
    memcpy(buf, deviceKey.data(), deviceKey.size());
    // Enciphers in place and returns the stored length, 0 on failure. The device setting needs
    // both the buffer and that length.
    DWORD n = EncryptUIString(NULL, buf, sizeof buf);
    ASSERT_GT(n, 0u);
    memcpy(j.dev->byEncryptionKey, buf, sizeof buf);
    j.dev->nEncryptionKeyLen = (SHORT)n;
    j.dev->nEncryptionKey = 1;
    StoreSecret(j.oem->bySecurePrintPass, &j.oem->nSecurePrintPassLen, "0123456789");
    auto got = j.Expand("\"%s{Set(SecPassword),-1,,AES}\"");
    // The printer's key text is used as entered, without the permutation that TableKeyText applies
    // to table rows.
    EXPECT_EQ(AesOpen(deviceKey, Unhex(got.second)), "0123456789");
}

// Keywords match the code names without case over the shorter length, so a
// prefix names the first family it begins and the empty keyword the first
// row; without the "OpMachine" option the command file's pair stands.
TEST(DeviceKeys, ShorterLengthMatchesAndOnePairPerJob)
{
    CipherScope cipher;
    ASSERT_TRUE(cipher.ok);
    CMDSET set{};
    // These ids must be set before the Job is built, because the job takes its pair from the set
    // at that moment.
    set.nEncKeyId = 9;
    set.nEncModelId = 12;
    Job j(&set);
    // The empty keyword matches over zero characters, so its expected pair is read from whatever
    // row the key file lists first.
    const MACHINEKEYROW &firstAes = cipher.keys.aesMachine[0];
    struct Row {
        const char *keyword;
        BOOL option;
        LONG mode, key, model;
    } rows[] = {
        {"MERLIN-35", TRUE, CMDENC_AES, 3, 2},
        {"merlin-35", TRUE, CMDENC_AES, 3, 2},
        {"MERLIN-350", TRUE, CMDENC_AES, 3, 2},   // the code name is the shorter
        {"", TRUE, CMDENC_AES, firstAes.nKeyId, firstAes.nModelId},
        {"MERLIN-35", FALSE, CMDENC_AES, 9, 12},  // no option: the command file's pair
        {"CURLEW-34", TRUE, CMDENC_BLOCK, 3, 4},
        {"CURLEW-34", TRUE, CMDENC_AES, 9, 12},   // each mode has its own table
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.keyword) + (r.option ? "" : ", no option"));
        j.ctx.bOpMachine = r.option;
        SetText(j.ctx.szOpMachine, 32, r.keyword);
        // Starting at -1 makes an output that was left unwritten show up as a mismatch.
        LONG key = -1, model = -1;
        GetDeviceKeyId(&j.ctx, r.mode, &key, &model);
        EXPECT_EQ(key, r.key);
        EXPECT_EQ(model, r.model);
    }
    // a prefix takes the first code name it begins
    for (DWORD i = 0; i < cipher.keys.nAesMachines; i++) {
        const MACHINEKEYROW &row = cipher.keys.aesMachine[i];
        if (strncasecmp(row.szCode, "MERLIN", 6) != 0)
            continue;
        j.ctx.bOpMachine = TRUE;
        SetText(j.ctx.szOpMachine, 32, "MERLIN");
        LONG key = -1, model = -1;
        GetDeviceKeyId(&j.ctx, CMDENC_AES, &key, &model);
        EXPECT_EQ(key, row.nKeyId) << row.szCode;
        EXPECT_EQ(model, row.nModelId) << row.szCode;
        break;
    }
    // another PDEV reading its command file later does not change this job
    set.nEncKeyId = 2;
    set.nEncModelId = 0;
    LONG key = -1, model = -1;
    j.ctx.bOpMachine = FALSE;
    GetDeviceKeyId(&j.ctx, CMDENC_AES, &key, &model);
    EXPECT_EQ(key, 9);
    EXPECT_EQ(model, 12);
}

TEST(DeviceKeys, KeyFileMachineTables)
{
    CipherScope cipher;
    ASSERT_TRUE(cipher.ok);
    EXPECT_EQ(cipher.keys.nAesMachines, (DWORD)CIPHER_AES_MACHINES);
    EXPECT_EQ(cipher.keys.nDesMachines, (DWORD)CIPHER_DES_MACHINES);
    // every row names a key the key file has
    for (DWORD i = 0; i < cipher.keys.nAesMachines; i++) {
        const MACHINEKEYROW &r = cipher.keys.aesMachine[i];
        // The choosers return a row index, and an index at or past the row count means that no key
        // fits.
        EXPECT_LT(ChooseAesKeyRow(&cipher.keys, r.nKeyId, r.nModelId), (DWORD)CIPHER_AES_ROWS) << r.szCode;
    }
    for (DWORD i = 0; i < cipher.keys.nDesMachines; i++) {
        const MACHINEKEYROW &r = cipher.keys.desMachine[i];
        EXPECT_LT(ChooseDesKeyRow(&cipher.keys, r.nKeyId, r.nModelId), (DWORD)CIPHER_DES_ROWS) << r.szCode;
    }
    // a table longer than its limit, or a malformed row, refuses the file
    std::string text = ReadText(PD_CIPHER_KEYFILE);
    CIPHERKEYS k;
    // The table is already full, as checked above, so one more row exceeds it. 21 is the length of
    // the added line with its newline; the joined string lives until the call returns.
    EXPECT_FALSE(ParseCipherKeys((text + "AesMachine=EXTRA,1,0\n").data(), text.size() + 21, &k));
    std::string bad = text + "DesMachine=,1,0\n";
    EXPECT_FALSE(ParseCipherKeys(bad.data(), bad.size(), &k));
}

} // namespace
