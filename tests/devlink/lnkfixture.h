// The settings code attached to a module in the device-link library's
// folder, a printer of the platform, and the stand-in's script and log.
#pragma once
#include "pdbase.h"
#include "auth/lnkapi.h"
#include "stores/lnkcache.h"
#include "cipher/uicipher.h"
#include "model/uistart.h"
#include "uiproc.h"
#include "pageframe/pageskel.h"
#include "pdmodule.h"
#include "pdplat/testapi.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

class DevLink : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        PdSetDriverDir(DEVLINK_DRV);
        s_anchor = LoadLibraryW(WSTR("C:\\Windows\\System32\\spool\\drivers\\x64\\3\\PDJPEGLB.DLL"));
        PdModuleAttach(s_anchor, PDMODULE_UIRULES);
        // The module's own wiring, page-flow steps included.
        UiProcAttach();
    }
    static void TearDownTestSuite()
    {
        // Taken down in the reverse order of attaching, with the library freed only after the
        // module has let go of it.
        UiProcDetach();
        PdModuleDetach();
        FreeLibrary(s_anchor);
        PdSetDriverDir(NULL);
    }
    void SetUp() override
    {
        ASSERT_NE(s_anchor, nullptr);
        ASSERT_NE(PdModule()->Model.pFeatureSet, nullptr);
        // The process id keeps test processes running at the same time out of each other's files.
        dir_ = std::filesystem::temp_directory_path() / ("devlink-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
        script_ = (dir_ / "script.txt").string();
        log_ = (dir_ / "log.txt").string();
        setenv("PDLNKAPI_SCRIPT", script_.c_str(), 1);
        setenv("PDLNKAPI_LOG", log_.c_str(), 1);
        Script("");
        PdSpoolReset();
        PdRegistryReset();
        PdMessageBoxReset();
        PdSetUserSid("S-1-5-21-1000-2000-3000-1001", u"pduser");
        UIENCSETTINGS aes = {UIENC_AES, 1, 0};
        SetUIEncryptionSettings(&aes);
        // Saved because the capabilities outlive the test; TearDown puts the value back.
        interim_ = PdModule()->Model.pFeatureSet->caps.bInterimAuthenticSetting;
        ASSERT_TRUE(PdAddPrinter(u"Link Printer", u"USB001", u"PD Driver", TRUE));
        PRINTER_DEFAULTSW all = {NULL, NULL, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW((LPWSTR)u"Link Printer", &h_, &all));
    }
    void TearDown() override
    {
        PdModule()->Model.pFeatureSet->caps.bInterimAuthenticSetting = interim_;
        ClosePrinter(h_);
        PdSetModuleAbsent(u"PDLNKAPI.DLL", FALSE);
        PdSetExportAbsent(u"PDLNKAPI.DLL", "LAPIGetFileInfo", FALSE);
        SetUIEncryptionSettings(nullptr);
        PdMessageBoxReset();
        PdSpoolReset();
        PdRegistryReset();
        unsetenv("PDLNKAPI_SCRIPT");
        unsetenv("PDLNKAPI_LOG");
        std::filesystem::remove_all(dir_);
    }
    void Script(const std::string &text)
    {
        // Replaces the previous script and drops the old log, so Log shows only calls made since.
        std::ofstream(script_) << text;
        std::filesystem::remove(log_);
    }
    std::string Log()
    {
        // Without a log file, as when nothing was called, the result is an empty string.
        std::ifstream f(log_);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    // The functions the stand-in was called with, in order.
    std::vector<std::string> Calls()
    {
        std::vector<std::string> out;
        std::istringstream in(Log());
        std::string line;
        // Keeps the text before the first space; a line without a space is kept whole.
        while (std::getline(in, line))
            out.push_back(line.substr(0, line.find(' ')));
        return out;
    }
public:
    // A stored secret as the driver keeps it.
    static SHORT Encipher(const char *clear, BYTE *field, size_t cbField)
    {
        // At most 127 characters are copied, which leaves a terminator. The text is enciphered in
        // place, so cbField must not exceed these 512 bytes.
        BYTE buf[512] = {};
        strncpy((char *)buf, clear, 127);
        DWORD n = EncryptUIString(NULL, buf, (DWORD)cbField);
        memcpy(field, buf, cbField);
        return (SHORT)n;
    }
protected:
    static LONG Result(const BYTE *s)
    {
        LONG r;
        memcpy(&r, s + LAPIS_RESULT, 4);
        return r;
    }
    static std::string ErrorText(const BYTE *s)
    {
        const char *t;
        memcpy(&t, s + LAPIS_ERRTEXT, sizeof t);
        return t ? t : "(null)";
    }
    static HMODULE s_anchor;
    HANDLE h_ = NULL;
    LONG interim_ = 0;
    std::filesystem::path dir_;
    std::string script_, log_;
};
// Inline, so several test files can include this header and still share one definition.
inline HMODULE DevLink::s_anchor;
