// The printer-wide device block: the default that Prc_ResetDevDMode writes
// and the default installed options of Prc_ResetDevOption.
#include "pdbase.h"
#include "devmode/devdmode.h"
#include "model/devdmodesvc.h"
#include "pdmodule.h"
#include "pdplat/testapi.h"

#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>
#include <vector>

namespace {

// The module's process attach sets up its context (built-in defaults); this
// program links the module's code and stands in for it.
struct ModuleAttach : ::testing::Environment {
    void SetUp() override { PdModuleAttach(NULL, PDMODULE_UIRULES); }
    void TearDown() override { PdModuleDetach(); }
};
const ::testing::Environment *const kAttach = ::testing::AddGlobalTestEnvironment(new ModuleAttach);

LONG Dword(const BYTE *b, DWORD off)
{
    return (LONG)((DWORD)b[off] | ((DWORD)b[off + 1] << 8) | ((DWORD)b[off + 2] << 16) | ((DWORD)b[off + 3] << 24));
}
SHORT Word(const BYTE *b, DWORD off) { return (SHORT)(b[off] | (b[off + 1] << 8)); }

// The 33 DWORDs of the default halftone description, in record order.
const LONG kHalftone[33] = {
    2, 7, 0,                                                  // flags, pattern, DPI
    6810, 3050, 0, 2260, 6550, 0, 1810, 500, 0,               // red, green, blue
    2000, 2450, 65534, 5210, 2100, 0, 4750, 5100, 0,          // cyan, magenta, yellow
    3324, 3474, 10000,                                        // alignment white
    10000, 10000, 10000,                                      // gammas
    1422, 952, 787, 495, 324, 248,                            // dye mixes
};

// The built-in installed options by raw offset within DEVOPTION.
void ExpectBuiltinDevOption(const BYTE *o)
{
    std::vector<BYTE> want(968, 0);
    for (int t = 0; t < 10; t++) {
        const DWORD r = 48 * t;
        want[r + 36] = 9;                      // A4
        want[r + 38] = 1;                      // portrait
        want[r + 40] = 0x00, want[r + 41] = 1; // media type 256
        want[r + 42] = 0x01, want[r + 43] = 1; // weight 257
        want[r + 44] = 0x01, want[r + 45] = 1; // colour 257
    }
    want[560] = 1; // bAutoAcquisition
    want[954] = 1; // nDisplayConstMsg
    for (DWORD i = 0; i < 968; i++) ASSERT_EQ(o[i], want[i]) << "DEVOPTION byte " << i;
}

TEST(DevDModeReset, WritesExactlyTheDefaultBlock)
{
    // The block sits inside a larger buffer: the bytes around it stay.
    std::vector<BYTE> buf(8 + 1244 + 8, 0xCC);
    BYTE *b = buf.data() + 8;
    ASSERT_EQ(Prc_ResetDevDMode(reinterpret_cast<DEVDMODE *>(b), nullptr, WSTR("Printer")), TRUE);

    for (int i = 0; i < 33; i++) EXPECT_EQ(Dword(b, 4 * i), kHalftone[i]) << "halftone word " << i;
    EXPECT_EQ(Dword(b, 56), 65534); // Cyan.Y
    ExpectBuiltinDevOption(b + 132);
    for (DWORD i = 1100; i < 1244; i++) ASSERT_EQ(b[i], 0) << "reserved byte " << i;
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(buf[i], 0xCC);
        EXPECT_EQ(buf[8 + 1244 + i], 0xCC);
    }
}

TEST(DevDModeReset, NullArguments)
{
    EXPECT_EQ(Prc_ResetDevDMode(nullptr, nullptr, nullptr), FALSE);
    Prc_ResetDevOption(nullptr); // nothing happens
}

TEST(DevDModeReset, ResetDevOptionCopiesTheDefault)
{
    std::vector<BYTE> buf(968, 0x5A);
    Prc_ResetDevOption(reinterpret_cast<DEVOPTION *>(buf.data()));
    ExpectBuiltinDevOption(buf.data());
    EXPECT_EQ(memcmp(buf.data(), DevDModeDefaultDevOption(), 968), 0);
}

// The default block copies the module's default installed options as they
// stand, so description defaults written over them at attach reach it.
TEST(DevDModeReset, BlockTakesTheGivenInstalledOptions)
{
    DEVOPTION o;
    BuildBuiltinDevOption(&o);
    o.nOptionCount = 3;
    o.nOptionValue[2] = 5;
    o.TrayInfo[4].nPaperSize = 1;
    DEVDMODE d;
    BuildDefaultDevDMode(&d, &o);
    EXPECT_EQ(memcmp(&d.DevOption, &o, sizeof(o)), 0);
    const BYTE *b = reinterpret_cast<const BYTE *>(&d);
    EXPECT_EQ(Dword(b, 132 + 692), 3);
    EXPECT_EQ(Dword(b, 132 + 696 + 8), 5);
    EXPECT_EQ(Word(b, 132 + 4 * 48 + 36), 1);
}

// The resets copy the module's default installed options, which the
// description loader fills at attach.
TEST(DevDModeReset, ResetsFollowTheModuleDefault)
{
    DEVOPTION *def = &PdModule()->Model.DefaultDevOption;
    def->nOptionCount = 2;
    def->nOptionValue[1] = 4;
    def->TrayInfo[0].nMediaType = 300;
    DEVDMODE d;
    DEVOPTION o;
    EXPECT_EQ(Prc_ResetDevDMode(&d, nullptr, nullptr), TRUE);
    Prc_ResetDevOption(&o);
    BuildBuiltinDevOption(def);
    for (const DEVOPTION *p : {(const DEVOPTION *)&d.DevOption, (const DEVOPTION *)&o}) {
        EXPECT_EQ(p->nOptionCount, 2u);
        EXPECT_EQ(p->nOptionValue[1], 4);
        EXPECT_EQ(p->TrayInfo[0].nMediaType, 300);
    }
}

// The module itself: its entry sets up the context at process attach, so
// the reset answers the built-in default installed options.
TEST(DevDModeReset, ModuleAnswersItsDefaultFromAttach)
{
    PdSetDriverDir(PD_BIN_DIR);
    HMODULE m = LoadLibraryW(WSTR("C:\\Windows\\System32\\spool\\drivers\\x64\\3\\PDUIPROC.DLL"));
    ASSERT_NE(m, nullptr);
    auto reset = (PFN_Prc_ResetDevOption)(void *)GetProcAddress(m, "Prc_ResetDevOption");
    ASSERT_NE(reset, nullptr);
    DEVOPTION o;
    memset(&o, 0xCC, sizeof o);
    reset(&o);
    // The module read the sample description at attach: its twelve installable
    // options, and the locale's paper (Letter for the default locale) and
    // the description's default media in every tray.
    EXPECT_EQ((DWORD)o.nOptionCount, 12u);
    for (int t = 0; t < 10; t++) {
        EXPECT_EQ((LONG)o.TrayInfo[t].nPaperSize, 1) << t;
        EXPECT_EQ((LONG)o.TrayInfo[t].nMediaType, 257) << t;
    }
    EXPECT_EQ((LONG)o.nDisplayConstMsg, 1);
    FreeLibrary(m);
    PdSetDriverDir(NULL);
}

}  // namespace
