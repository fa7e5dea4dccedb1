// The settings module loaded as the printer-interface module loads it: by
// file name from its folder, its process attach run by the loader, and then
// asked through its exports.  The folder holds the built module, its
// resource modules and description files and a stand-in PDDEVDEP whose
// capability hook answers the copies query only when given a feature set.
// The module builds its model at the first call that needs it: the
// questions of a print job (driver version, maker name, default paper) are
// answered without it, as the built model answers them.
#include <gtest/gtest.h>

#include "pdbase.h"
#include "iface/pduiproc_iface.h"
#include "pdplat/testapi.h"
#include "../support/proctemp.h"
#include "../support/threadsdone.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

const WCHAR kModule[] = u"PDUIPROC.DLL";

class SettingsModuleStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        PdSetDriverDir(DPROCSTART_DIR);
        PdResetModuleCounts();
    }
    void TearDown() override
    {
        PdSetModuleAbsent(u"PDDEVDEP.DLL", FALSE);
        PdSetModuleAbsent(u"PDIMGRES.DLL", FALSE);
        PdSetExportAbsent(u"PDDEVDEP.DLL", "DDProc_DeviceCapabilities", FALSE);
        PdSetExportAbsent(u"PDDEVDEP.DLL", "MIB_ProfileRequest", FALSE);
        PdSetDriverDir(PD_BIN_DIR);
    }
    // Loads the module by name and binds its exports from the loaded module.
    bool Load()
    {
        h_ = LoadLibraryW(kModule);
        if (!h_)
            return false;
        api_.missing = PdBindExports(h_, PduiprocApi::Names(), PduiprocApi::kCount, &api_);
        api_.hModule = h_;
        return true;
    }
    void Unload()
    {
        if (h_)
            FreeLibrary(h_);
        h_ = NULL;
    }
    ~SettingsModuleStart() override { Unload(); }

    // The copies answer for a DEVMODE of the module's own defaults.
    LONG Copies()
    {
        alignas(8) static BYTE dm[16384];
        memset(dm, 0, sizeof dm);
        DEVMODEW *pdm = (DEVMODEW *)dm;
        OEMDEV *poem = (OEMDEV *)(dm + sizeof(DEVMODEW));
        EXPECT_TRUE(api_.Prc_ResetDocDMode(pdm, poem, NULL, NULL));
        return api_.Prc_DeviceCapabilities(pdm, poem, NULL, NULL, DC_COPIES, NULL);
    }
    LONG PaperCount()
    {
        alignas(8) static BYTE dm[16384];
        memset(dm, 0, sizeof dm);
        DEVMODEW *pdm = (DEVMODEW *)dm;
        OEMDEV *poem = (OEMDEV *)(dm + sizeof(DEVMODEW));
        api_.Prc_ResetDocDMode(pdm, poem, NULL, NULL);
        return api_.Prc_DeviceCapabilities(pdm, poem, NULL, NULL, DC_PAPERS, NULL);
    }
    std::string PaperKey()
    {
        CHAR key[32] = {};
        api_.Prc_GetDefaultInPaperKey(key, sizeof key);
        return key;
    }
    std::u16string Maker()
    {
        WCHAR maker[300] = {};
        api_.GetCompanyName(maker, 300);
        return std::u16string((const char16_t *)maker);
    }
    // Whether the model was built: its build loads the resource modules and
    // binds PDDEVDEP first of all.
    static bool ModelBuilt()
    {
        int n = 0;
        for (const WCHAR *m : {u"PDIMGRES.DLL", u"PDDLGRES.DLL", u"PDDEVDEP.DLL"})
            n += PdGetModuleAttachCount(m);
        EXPECT_TRUE(n == 0 || n == 3) << n;
        return n == 3;
    }

    HMODULE h_ = NULL;
    PduiprocApi api_ = {};
};

TEST_F(SettingsModuleStart, TheFirstCallThatNeedsTheModelBuildsIt)
{
    ASSERT_TRUE(Load());
    EXPECT_EQ(api_.missing, 0u);
    EXPECT_EQ(PdGetModuleAttachCount(kModule), 1);
    // A print job's questions leave the model unbuilt.
    EXPECT_EQ(api_.Prc_GetDriverVersion(), 0x0100);
    EXPECT_FALSE(PaperKey().empty());
    EXPECT_EQ(Maker(), u"VARDEN TOLMIRA");
    EXPECT_FALSE(ModelBuilt());
    // The resource modules of its folder, loaded by the build.
    EXPECT_NE(api_.GetImgResInst(), nullptr);
    EXPECT_TRUE(ModelBuilt());
    EXPECT_EQ(PdGetModuleRefCount(u"PDIMGRES.DLL"), 1);
    EXPECT_EQ(PdGetModuleRefCount(u"PDDLGRES.DLL"), 1);
    // The description's feature set: its papers and the locale's paper row.
    EXPECT_GT(PaperCount(), 5);
    EXPECT_FALSE(PaperKey().empty());
    WCHAR maker[64] = {};
    api_.GetCompanyName(maker, 64);
    EXPECT_EQ(std::u16string((const char16_t *)maker), u"VARDEN TOLMIRA");
    // PDDEVDEP is bound, once, and its hook was given the feature set.
    EXPECT_EQ(PdGetModuleRefCount(u"PDDEVDEP.DLL"), 1);
    EXPECT_EQ(Copies(), 4242);
    EXPECT_EQ(PdGetModuleAttachCount(u"PDDEVDEP.DLL"), 1);
    Unload();
    // Detach frees every sibling it loaded.
    EXPECT_EQ(PdGetModuleDetachCount(kModule), 1);
    EXPECT_EQ(PdGetModuleRefCount(u"PDDEVDEP.DLL"), 0);
    EXPECT_EQ(PdGetModuleRefCount(u"PDIMGRES.DLL"), 0);
    EXPECT_EQ(PdGetModuleRefCount(u"PDDLGRES.DLL"), 0);
}

TEST_F(SettingsModuleStart, WithoutTheDeviceModuleTheModelStillAnswers)
{
    ASSERT_TRUE(Load());
    const LONG copiesBound = Copies();
    Unload();
    struct Case {
        const char *name;
        const WCHAR *module;
        const char *exportName;
        bool hookBound;
    } cases[] = {
        {"PDDEVDEP missing", u"PDDEVDEP.DLL", nullptr, false},
        {"its capability hook missing", nullptr, "DDProc_DeviceCapabilities", false},
        {"another export missing", nullptr, "MIB_ProfileRequest", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.module)
            PdSetModuleAbsent(c.module, TRUE);
        if (c.exportName)
            PdSetExportAbsent(u"PDDEVDEP.DLL", c.exportName, TRUE);
        ASSERT_TRUE(Load());
        // The model answers itself where the hook is not bound.
        EXPECT_GT(PaperCount(), 5);
        EXPECT_EQ(PdGetModuleRefCount(u"PDDEVDEP.DLL"), c.module ? 0 : 1);
        LONG copies = Copies();
        if (c.hookBound)
            EXPECT_EQ(copies, copiesBound);
        else
            EXPECT_NE(copies, 4242);
        EXPECT_GT(copies, 0);
        Unload();
        if (c.module)
            PdSetModuleAbsent(c.module, FALSE);
        if (c.exportName)
            PdSetExportAbsent(u"PDDEVDEP.DLL", c.exportName, FALSE);
    }
}

TEST_F(SettingsModuleStart, WithoutTheImageModuleOnlyItsHandleIsMissing)
{
    PdSetModuleAbsent(u"PDIMGRES.DLL", TRUE);
    ASSERT_TRUE(Load());
    EXPECT_EQ(api_.GetImgResInst(), nullptr);
    EXPECT_EQ(PdGetModuleRefCount(u"PDDLGRES.DLL"), 1);
    EXPECT_EQ(Copies(), 4242);
}

TEST_F(SettingsModuleStart, WithoutItsDescriptionAttachStillSucceeds)
{
    // A folder with the modules but no description files.
    PdSetDriverDir(DPROCSTART_NODESC_DIR);
    ASSERT_TRUE(Load());
    EXPECT_NE(api_.GetImgResInst(), nullptr);
    EXPECT_EQ(PaperKey(), "");
    WCHAR maker[64] = {};
    api_.GetCompanyName(maker, 64);
    EXPECT_EQ(std::u16string((const char16_t *)maker), u"VARDEN TOLMIRA");
    // PDDEVDEP is bound, but without a feature set its hook does not answer.
    EXPECT_EQ(PdGetModuleRefCount(u"PDDEVDEP.DLL"), 1);
    EXPECT_NE(Copies(), 4242);
}

// The maker name and the default paper a print job asks for come from the
// description before the model is built and from the model after, and the
// two agree: on the sample description, on one whose maker name and papers
// of the locale's default ids differ from the built-in ones (a paper row
// placed before the sample's rows of ids 1 and 9 is the first of its id),
// and without a description, in both locales' paper ids.
TEST_F(SettingsModuleStart, AJobsQuestionsAreAnsweredAsTheBuiltModelAnswersThem)
{
    namespace fs = std::filesystem;
    const fs::path variant = proctemp::Dir() / "variant";
    fs::create_directories(variant);
    for (const auto &e : fs::directory_iterator(DPROCSTART_DIR))
        fs::copy_file(e.path(), variant / e.path().filename(), fs::copy_options::overwrite_existing);
    const fs::path src = fs::path(PD_SOURCE_DIR) / "data" / "pddevdep";
    for (const auto &e : fs::directory_iterator(src)) {
        std::ifstream in(e.path(), std::ios::binary);
        std::ofstream out(variant / e.path().filename(), std::ios::binary);
        std::string section;
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("[", 0) == 0)
                section = line.substr(0, line.find(']') + 1);
            if (line.rfind("VendorName = ", 0) == 0)
                line = "VendorName = \"NORDHAVN SYSTEMS\"";
            if (section == "[PaperSize]" && line.rfind("A3 = ", 0) == 0)
                out << "A4Wide = \"A4 wide\" id=9 w=2150 l=2970 margins=(42,42,42,42) dev=\"A4\"\n"
                    << "LetterWide = \"Letter wide\" id=1 w=2200 l=2794 margins=(42,42,42,42) dev=\"LETTER\"\n";
            out << line << '\n';
        }
    }
    const std::string zpdc = std::string(ZPDC_PATH) + " -o '" + (variant / "PDDEVDEP.ZPD").string() + "' '" +
                             (variant / "pddevdep.zpds").string() + "'";
    ASSERT_EQ(std::system(zpdc.c_str()), 0);

    struct Case {
        const char *name;
        std::string dir;
        const char *country;
        std::string key;
        std::u16string maker;
    } cases[] = {
        {"sample, A4 country", DPROCSTART_DIR, "44", "A4", u"VARDEN TOLMIRA"},
        {"sample, letter country", DPROCSTART_DIR, "1", "8half11", u"VARDEN TOLMIRA"},
        {"variant, A4 country", variant.string(), "44", "A4Wide", u"NORDHAVN SYSTEMS"},
        {"variant, letter country", variant.string(), "1", "LetterWide", u"NORDHAVN SYSTEMS"},
        {"no description", DPROCSTART_NODESC_DIR, "1", "", u"VARDEN TOLMIRA"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PdSetDriverDir(c.dir.c_str());
        PdSetLocaleInfo(LOCALE_ICOUNTRY, (LPCWSTR)std::u16string(c.country, c.country + strlen(c.country)).c_str());
        PdResetModuleCounts();
        ASSERT_TRUE(Load());
        EXPECT_EQ(PaperKey(), c.key);
        EXPECT_EQ(Maker(), c.maker);
        EXPECT_FALSE(ModelBuilt());
        EXPECT_NE(api_.GetImgResInst(), nullptr);
        EXPECT_TRUE(ModelBuilt());
        EXPECT_EQ(PaperKey(), c.key);
        EXPECT_EQ(Maker(), c.maker);
        Unload();
    }
    PdSetLocaleInfo(LOCALE_ICOUNTRY, NULL);
}

// Threads whose first calls come together all wait for the one build and
// read the whole model: the papers of its feature set and PDDEVDEP bound
// once.  A thread that went on while another built would count no papers.
TEST_F(SettingsModuleStart, ThreadsAskingAtOnceAllSeeTheBuiltModel)
{
    for (int round = 0; round < 5; round++) {
        SCOPED_TRACE(round);
        PdResetModuleCounts();
        ASSERT_TRUE(Load());
        ASSERT_FALSE(ModelBuilt());
        const int kThreads = 6;
        std::vector<LONG> papers(kThreads, -1);
        std::atomic<int> waiting{kThreads};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; t++)
            threads.emplace_back([&, t] {
                std::vector<BYTE> buf(16384);
                DEVMODEW *pdm = (DEVMODEW *)buf.data();
                OEMDEV *poem = (OEMDEV *)(buf.data() + sizeof(DEVMODEW));
                if (--waiting > 0)
                    while (waiting.load() > 0)
                        std::this_thread::yield();
                api_.Prc_ResetDocDMode(pdm, poem, NULL, NULL);
                papers[t] = api_.Prc_DeviceCapabilities(pdm, poem, NULL, NULL, DC_PAPERS, NULL);
            });
        for (std::thread &th : threads)
            th.join();
        const LONG whole = PaperCount();
        EXPECT_GT(whole, 5);
        for (int t = 0; t < kThreads; t++)
            EXPECT_EQ(papers[t], whole) << "thread " << t;
        EXPECT_EQ(PdGetModuleAttachCount(u"PDDEVDEP.DLL"), 1);
        Unload();
    }
}

// A print job's two questions asked at once by threads of one process, as
// jobs that start together ask them: every thread gets the description's
// maker name and the locale's paper key, whichever question it asks first,
// and none of them builds the model.  A module loaded afresh each round,
// as the renderer loads it for each question.
TEST_F(SettingsModuleStart, AJobsQuestionsAskedAtOnceAllGetTheWholeAnswer)
{
    ASSERT_TRUE(Load());
    const std::string wantKey = PaperKey();
    const std::u16string wantMaker = Maker();
    Unload();
    ASSERT_FALSE(wantKey.empty());
    ASSERT_EQ(wantMaker, u"VARDEN TOLMIRA");

    struct Case {
        int threads;
        bool makerFirst;
    } cases[] = {{2, true}, {2, false}, {8, true}, {8, false}};
    const int kRounds = 30;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.threads) + (c.makerFirst ? " threads, maker first" : " threads, key first"));
        int wrong = 0;
        std::string example;
        for (int round = 0; round < kRounds; round++) {
            PdResetModuleCounts();
            ASSERT_TRUE(Load());
            std::vector<std::string> keys(c.threads);
            std::vector<std::u16string> makers(c.threads);
            std::atomic<int> waiting{c.threads};
            std::vector<std::thread> threads;
            for (int t = 0; t < c.threads; t++)
                threads.emplace_back([&, t] {
                    if (--waiting > 0)
                        while (waiting.load() > 0)
                            std::this_thread::yield();
                    if (c.makerFirst)
                        makers[t] = Maker();
                    keys[t] = PaperKey();
                    if (!c.makerFirst)
                        makers[t] = Maker();
                });
            for (std::thread &th : threads)
                th.join();
            EXPECT_FALSE(ModelBuilt());
            Unload();
            for (int t = 0; t < c.threads; t++)
                if (keys[t] != wantKey || makers[t] != wantMaker) {
                    if (!wrong++)
                        example = "round " + std::to_string(round) + " thread " + std::to_string(t) + ": key '" +
                                  keys[t] + "', maker of " + std::to_string(makers[t].size()) + " characters";
                }
        }
        EXPECT_EQ(wrong, 0) << "of " << kRounds * c.threads << " answers, e.g. " << example;
    }
}

// A lock-order run: the asking thread is stopped at its first call into the
// loader (before it takes the loader's lock) until the renderer's start-up
// runs on another thread, under the loader's lock.
struct LoaderStop {
    std::atomic<bool> askerStopped{false};
    std::atomic<bool> rendererStarting{false};
};
thread_local bool t_isAsker = false;

void StopTheAskerUntilTheRendererStarts(int event, LPCWSTR module, void *ctx)
{
    LoaderStop *run = (LoaderStop *)ctx;
    if (event == PD_LOADER_ATTACH && std::u16string((const char16_t *)module) == u"PDXLREND.DLL") {
        run->rendererStarting.store(true);
    } else if (event == PD_LOADER_CALL && t_isAsker && !run->askerStopped.exchange(true)) {
        while (!run->rendererStarting.load())
            std::this_thread::yield();
    }
}

// A module's start-up runs under the loader's lock, and PDXLREND's asks
// PDUIPROC for a job's default paper.  Meanwhile another thread asks
// PDUIPROC something first: the model (its build holds the build lock while
// it loads PDUIPROC's siblings), or a print job's maker name (what the job
// asks without the model).  That thread stops at its first call into the
// loader, holding whatever PDUIPROC holds then, until the renderer's
// start-up runs.  Had the start-up waited for a lock the other thread
// holds, each would wait for the other for good (the test then ends the
// program after 60 s).  Both finish, the renderer loaded and the answer
// whole.
TEST_F(SettingsModuleStart, TheRendererStartingWhileAnotherThreadAsksWaitsForNoLockOfIt)
{
    struct Case {
        const char *name;
        bool builds;
    } cases[] = {{"the model's build", true}, {"a job's maker name asked first", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PdResetModuleCounts();
        ASSERT_TRUE(Load());
        ASSERT_FALSE(ModelBuilt());
        LoaderStop run;
        PdSetLoadListener(StopTheAskerUntilTheRendererStarts, &run);
        ThreadsDone done;
        HINSTANCE hImgRes = NULL;
        std::u16string maker;
        std::thread asker([&] {
            t_isAsker = true;
            if (c.builds)
                hImgRes = api_.GetImgResInst();
            else
                maker = Maker();
            done.Finished();
        });
        // The renderer starts once the asker is stopped (or has finished
        // without a call into the loader).
        while (!run.askerStopped.load() && done.Count() == 0)
            std::this_thread::yield();
        HMODULE hRenderer = NULL;
        std::thread renderer([&] {
            hRenderer = LoadLibraryW(u"PDXLREND.DLL");
            done.Finished();
        });
        done.WaitOrEnd(2, 60, std::string(c.name) + ": the renderer's start-up waits for a lock of PDUIPROC, "
                                                    "whose holder waits for the loader");
        asker.join();
        renderer.join();
        PdSetLoadListener(NULL, NULL);
        EXPECT_NE(hRenderer, nullptr);
        EXPECT_EQ(PdGetModuleAttachCount(u"PDXLREND.DLL"), 1);
        if (c.builds) {
            EXPECT_NE(hImgRes, nullptr);
            EXPECT_TRUE(ModelBuilt());
        } else {
            EXPECT_EQ(maker, u"VARDEN TOLMIRA");
            EXPECT_FALSE(ModelBuilt());
        }
        if (hRenderer)
            FreeLibrary(hRenderer);
        Unload();
    }
}

TEST_F(SettingsModuleStart, HundredLoadsAndFreesLeaveNothingBehind)
{
    for (int i = 0; i < 100; i++) {
        ASSERT_TRUE(Load()) << i;
        ASSERT_EQ(Copies(), 4242) << i;
        Unload();
    }
    EXPECT_EQ(PdGetModuleAttachCount(kModule), 100);
    EXPECT_EQ(PdGetModuleDetachCount(kModule), 100);
    EXPECT_EQ(PdGetModuleRefCount(u"PDDEVDEP.DLL"), 0);
    EXPECT_EQ(PdGetModuleRefCount(u"PDIMGRES.DLL"), 0);
}

} // namespace
