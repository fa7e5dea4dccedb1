// The one validation of a driver DEVMODE in its two variants: the
// printer-interface core's and the renderer's.
#include "pdbase.h"
#include "devmode/devmodecheck.h"

#include <gtest/gtest.h>
#include <string.h>

namespace {

// Builds one driver DEVMODE image that both validators accept, then spoils it in one way per table
// row and compares each validator's answer with the row. The two answers differ in two rows: the
// core check takes the driver version to expect and refuses another, while the renderer check
// refuses the newer public record version. A null pointer is refused by both.
void ValidImage(OEMDEVMODE *dm)
{
    memset(dm, 0, sizeof *dm);
    dm->dmPublic.dmSpecVersion = DRVDM_SPECVERSION;
    dm->dmPublic.dmDriverVersion = 0x0100;
    dm->dmPublic.dmSize = DRVDM_PUBLIC_SIZE;
    dm->dmPublic.dmDriverExtra = DRVDM_DRIVER_EXTRA;
    BuildOEMDevTemplate(&dm->oem);
    // Comes after the template is built, because a field changed afterwards, as nCopies is in the
    // stale checksum row, gets the image refused.
    SetOEMDevChecksum(&dm->oem);
    dm->dwSignature = DRVDEVMODE_SIGNATURE;
}

TEST(DevModeCheck, CoreAndRendererVariantsOverOneBody)
{
    struct Case {
        const char *what;
        void (*change)(OEMDEVMODE *);
        SIZE_T cb;
        bool core, renderer;
    };
    // The dwSize2 row recomputes the checksum, so the size is the only thing left to refuse. The
    // two header rows lie on either side of the last byte of the two-byte dmDriverExtra.
    const Case cases[] = {
        {"valid", [](OEMDEVMODE *) {}, DRVDM_SIZE, true, true},
        {"a newer public record version", [](OEMDEVMODE *d) { d->dmPublic.dmSpecVersion = 0x0400; }, DRVDM_SIZE, true, false},
        {"other driver version", [](OEMDEVMODE *d) { d->dmPublic.dmDriverVersion = 0x0200; }, DRVDM_SIZE, false,
         true},
        {"one byte short", [](OEMDEVMODE *) {}, DRVDM_SIZE - 1, false, false},
        {"only the header held", [](OEMDEVMODE *) {}, offsetof(DEVMODEW, dmDriverExtra) + 2, false, false},
        {"less than the header", [](OEMDEVMODE *) {}, offsetof(DEVMODEW, dmDriverExtra) + 1, false, false},
        {"other dmSize", [](OEMDEVMODE *d) { d->dmPublic.dmSize = 156; }, DRVDM_SIZE, false, false},
        {"other dmDriverExtra", [](OEMDEVMODE *d) { d->dmPublic.dmDriverExtra = 100; }, DRVDM_SIZE, false, false},
        {"no signature", [](OEMDEVMODE *d) { d->dwSignature = 0; }, DRVDM_SIZE, false, false},
        {"stale checksum", [](OEMDEVMODE *d) { d->oem.nCopies++; }, DRVDM_SIZE, false, false},
        {"other dwSize2", [](OEMDEVMODE *d) { d->oem.dwSize2 = 1; SetOEMDevChecksum(&d->oem); }, DRVDM_SIZE, false,
         false},
    };
    alignas(8) static OEMDEVMODE dm;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // dm is static and shared by the rows, so it is rebuilt each time or the changes would
        // pile up.
        ValidImage(&dm);
        c.change(&dm);
        EXPECT_EQ(!!CheckDrvDevModeForCore(&dm.dmPublic, c.cb, 0x0100), c.core);
        EXPECT_EQ(!!CheckDrvDevModeForRenderer(&dm.dmPublic, c.cb), c.renderer);
    }
    EXPECT_FALSE(CheckDrvDevModeForCore(NULL, DRVDM_SIZE, 0x0100));
    EXPECT_FALSE(CheckDrvDevModeForRenderer(NULL, DRVDM_SIZE));
}

} // namespace
